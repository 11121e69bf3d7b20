/*
 * Keeps a fixed table of group paths and attaches to each the entry table that a module registers
 * for it. Registering only stores the definition and marks the registry dirty; the next request
 * for a file's root list rebuilds all lists from the stored definitions. The layout, the nodes and
 * the path lookup share one index, so row i of the table describes node i. Lists refer to one
 * another by pointer, which is why a root list must be fetched again after a registration or a
 * clear.
 */
#include "tweak/tweak_registry.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Every group of the seven files, in file order; a nested group follows its
// parent and is written parent.child.
struct LayoutRow {
    // Index into Registry::roots, below TweakFileCount. For a nested group the assembly uses only
    // the top-level ancestor's number, so a child's row must repeat it for TweakFileOfGroup to
    // agree.
    int file;
    const char* path;
};

// Row order is the order of the groups in the assembled lists. A parent has to stand above its
// children: the parent search looks only at earlier rows, and both backward passes of Rebuild
// count on children having the higher index. A child placed first would keep parent -1 and turn up
// as a root group under its leaf name.
constexpr LayoutRow kTweakGroupLayout[] = {
    {0, "save_data_overwrite"},
    {0, "debug"},
    {0, "ranking"},
    {0, "menu"},
    {0, "game"},
    {0, "game_menu"},
    {0, "title"},
    {0, "hovek"},
    {0, "logos"},
    {0, "stageclear"},
    {0, "leveltitle"},
    {0, "ready"},
    {0, "cont_screen"},
    {0, "gameover"},
    {0, "credits"},
    {0, "sfx"},
    {0, "mus"},
    {0, "beam_auflad"},
    {0, "pod_auflad"},
    {0, "pod_auflad2"},
    {0, "player"},
    {0, "pod"},
    {0, "weapons"},
    {0, "level"},
    {0, "enemies"},
    {0, "enemies.bullet"},
    {0, "enemies.bullet_lp2"},
    {0, "enemies.bullet_lp3"},
    {0, "enemies.powerupper"},
    {0, "enemies.star"},
    {0, "enemies.explosion"},
    {0, "enemies.roehre"},
    {0, "enemies.laseroutput_b11"},
    {0, "enemies.laseroutput_b12"},
    {0, "enemies.laseroutput_b2"},
    {0, "enemies.laseroutput_k"},
    {0, "enemies.laseroutput_b31"},
    {0, "enemies.laseroutput_b32"},
    {0, "enemies.laseroutput_b3b"},
    {0, "enemies.laseroutput_b4"},
    {0, "enemies.laseroutput_b61"},
    {0, "enemies.laseroutput_b62"},
    {0, "enemies.laseroutput_b6b"},
    {1, "enemies_l1"},
    {1, "enemies_l1.kiste_l1"},
    {1, "enemies_l1.glada"},
    {1, "enemies_l1.boga"},
    {1, "enemies_l1.cannon"},
    {1, "enemies_l1.flyer"},
    {1, "enemies_l1.bully"},
    {1, "enemies_l1.bully_backshot"},
    {1, "enemies_l1.stosskanister"},
    {1, "enemies_l1.abprallkiste"},
    {1, "enemies_l1.rotatecannon"},
    {1, "enemies_l1.walker"},
    {1, "enemies_l1.blaster"},
    {1, "enemies_l1.lumps"},
    {1, "enemies_l1.balken"},
    {1, "enemies_l1.knubbelshot_rotatecannon"},
    {1, "enemies_l1.fenster_boss"},
    {1, "enemies_l1.boss1"},
    {1, "enemies_l1.boss1_taktik_laserbeam"},
    {1, "enemies_l1.boss1_taktik_homingshots"},
    {1, "enemies_l1.boss1_taktik_zangen"},
    {1, "enemies_l1.boss1_taktik_hominglaser_premove"},
    {1, "enemies_l1.boss1_taktik_hominglaser"},
    {1, "enemies_l1.boss1_laserbeam"},
    {1, "enemies_l1.boss1_hominglaser"},
    {1, "enemies_l1.boss1_knubbelshot"},
    {1, "enemies_l1.boss1_homingshot"},
    {2, "level2"},
    {2, "enemies_l2"},
    {2, "enemies_l2.taumel"},
    {2, "enemies_l2.chuba"},
    {2, "enemies_l2.plumps"},
    {2, "enemies_l2.plumps_bullet"},
    {2, "enemies_l2.blumes"},
    {2, "enemies_l2.lasor"},
    {2, "enemies_l2.lasor_laser"},
    {2, "enemies_l2.buxa"},
    {2, "enemies_l2.gripas"},
    {2, "enemies_l2.big_blumbullet"},
    {2, "enemies_l2.triball"},
    {2, "enemies_l2.small_blumbullet"},
    {2, "enemies_l2.waterfall"},
    {2, "enemies_l2.korallus"},
    {2, "enemies_l2.flix"},
    {2, "enemies_l2.gravity_field"},
    {2, "enemies_l2.galama"},
    {2, "enemies_l2.biggor"},
    {2, "enemies_l2.knubbelshot_korallus"},
    {2, "enemies_l2.knubbelshot_biggor"},
    {2, "enemies_l2.boss2"},
    {2, "enemies_l2.blumdreher"},
    {2, "enemies_l2.blumbigbullet"},
    {2, "enemies_l2.anvisierblume"},
    {2, "enemies_l2.blumbomb"},
    {2, "enemies_l2.blumbullet"},
    {3, "level3"},
    {3, "enemies_l3"},
    {3, "enemies_l3.schmucka"},
    {3, "enemies_l3.schmucku"},
    {3, "enemies_l3.cannon2"},
    {3, "enemies_l3.knubbe"},
    {3, "enemies_l3.dreher"},
    {3, "enemies_l3.barriere"},
    {3, "enemies_l3.walker2"},
    {3, "enemies_l3.walker2_shot"},
    {3, "enemies_l3.klampe"},
    {3, "enemies_l3.schmuckugrube"},
    {3, "enemies_l3.tophanger"},
    {3, "enemies_l3.l3_kiste"},
    {3, "enemies_l3.mine"},
    {3, "enemies_l3.mine_l1"},
    {3, "enemies_l3.funkel"},
    {3, "enemies_l3.hinterklampe"},
    {3, "enemies_l3.boss3"},
    {3, "enemies_l3.boss3_abwehr"},
    {3, "enemies_l3.boss3_brickbeam"},
    {3, "enemies_l3.boss3_knubbe"},
    {3, "enemies_l3.boss3_knubbshot"},
    {3, "enemies_l3.boss3_shortlaser"},
    {4, "level4"},
    {4, "enemies_l4"},
    {4, "enemies_l4.cannon3"},
    {4, "enemies_l4.vogel"},
    {4, "enemies_l4.dimant"},
    {4, "enemies_l4.schmetta"},
    {4, "enemies_l4.hugecannon"},
    {4, "enemies_l4.cannonball"},
    {4, "enemies_l4.schwebmant"},
    {4, "enemies_l4.l4_kiste"},
    {4, "enemies_l4.l4_base"},
    {4, "enemies_l4.d_batterie"},
    {4, "enemies_l4.walker3"},
    {4, "enemies_l4.base_cannon"},
    {4, "enemies_l4.funken"},
    {4, "enemies_l4.bg_dimant"},
    {4, "enemies_l4.bg_schmucka"},
    {4, "enemies_l4.boss4"},
    {4, "enemies_l4.boss4_knubbshot"},
    {4, "enemies_l4.boss4_laser"},
    {4, "enemies_l4.boss4_anvisierblubb"},
    {5, "level5"},
    {5, "enemies_l5"},
    {5, "enemies_l5.babbel"},
    {5, "enemies_l5.bibbel"},
    {5, "enemies_l5.wurm"},
    {5, "enemies_l5.dendate"},
    {5, "enemies_l5.buggel"},
    {5, "enemies_l5.griffel"},
    {5, "enemies_l5.gruenb"},
    {5, "enemies_l5.boss5"},
    {5, "enemies_l5.boss5_babbel"},
    {5, "enemies_l5.boss5_wurm"},
    {5, "enemies_l5.boss5_awurm"},
    {6, "enemies_l6"},
    {6, "enemies_l6.glada_l6"},
    {6, "enemies_l6.boga_l6"},
    {6, "enemies_l6.bully_l6"},
    {6, "enemies_l6.bully_l6_backshot"},
    {6, "enemies_l6.stosskanister_l6"},
    {6, "enemies_l6.abprallkiste_l6"},
    {6, "enemies_l6.lumps_l6"},
    {6, "enemies_l6.taumel_l6"},
    {6, "enemies_l6.chuba_l6"},
    {6, "enemies_l6.lasor_l6"},
    {6, "enemies_l6.lasor_laser_l6"},
    {6, "enemies_l6.galama_l6"},
    {6, "enemies_l6.dendate_l6"},
    {6, "enemies_l6.gruenb_l6"},
    {6, "enemies_l6.mine_l6"},
    {6, "enemies_l6.mine_b6"},
    {6, "enemies_l6.boss6"},
    {6, "enemies_l6.boss6_beam"},
    {6, "enemies_l6.boss6_knubbshot"},
    {6, "enemies_l6.boss6_anvisiblubb"},
    {6, "enemies_l6.boss6_brickbeam"},
};

constexpr size_t kLayoutSize = sizeof(kTweakGroupLayout) / sizeof(kTweakGroupLayout[0]);

// State of one layout row. The parent and leaf are fixed at construction; present and list are
// derived from the registrations by Rebuild and may be out of date while the registry is dirty.
struct Node {
    bool registered = false;            // a module has registered a table
    TweakGroupDef def{};                // a copy of the registration
    int parent = -1;                    // layout index of the parent group
    const char* leaf = nullptr;         // the last part of the path
    bool present = false;               // registered, or a registered group below it
    std::vector<TweakEntry> list;       // own entries, then the present child groups
};

struct Registry {
    // Sized once in the constructor and not resized later, so the nodes stay in place while
    // parents and roots point into their lists.
    std::vector<Node> nodes;
    std::vector<TweakEntry> roots[TweakFileCount];
    bool dirty = true;

    Registry() {
        nodes.resize(kLayoutSize);
        for (size_t i = 0; i < kLayoutSize; ++i) {
            std::string_view path = kTweakGroupLayout[i].path;
            size_t dot = path.rfind('.');
            // The leaf points into the layout's own string, so nothing is allocated. In
            // "enemies.bullet" the dot is at 7 and the leaf starts at 8; a path without a dot is
            // its own leaf.
            nodes[i].leaf = kTweakGroupLayout[i].path + (dot == std::string_view::npos ? 0 : dot + 1);
            if (dot != std::string_view::npos) {
                std::string_view parentPath = path.substr(0, dot);
                // Cutting at the last dot gives the direct parent: "enemies.bullet" in row 25
                // finds "enemies" in row 24.
                for (size_t j = 0; j < i; ++j) {
                    if (parentPath == kTweakGroupLayout[j].path) {
                        nodes[i].parent = static_cast<int>(j);
                        break;
                    }
                }
            }
        }
    }

    // Rebuilds the lists bottom-up: a parent takes pointers into its
    // children's lists, which are final by then.
    void Rebuild() {
        // Without a new registration or a clear, lists already handed out stay untouched, and
        // asking for a root again costs nothing.
        if (!dirty) {
            return;
        }
        for (Node& n : nodes) {
            n.present = n.registered;
            n.list.clear();
        }
        // Goes from the last row to the first, so a child's mark is settled before it is passed on
        // to its parent. With only "enemies_l1.glada" registered, "enemies_l1" becomes present
        // too, although it has no table of its own.
        for (size_t i = kLayoutSize; i-- > 0;) {
            if (nodes[i].present && nodes[i].parent >= 0) {
                nodes[nodes[i].parent].present = true;
            }
        }
        for (size_t i = kLayoutSize; i-- > 0;) {
            Node& n = nodes[i];
            if (!n.present) {
                continue;
            }
            // A parent that is present only because of a child skips this step and holds nothing
            // but child groups.
            if (n.registered) {
                n.list.assign(n.def.entries.begin(), n.def.entries.end());
            }
            // Scans forward, unlike the outer loop, so children are appended in layout order after
            // the parent's own entries. Their lists were finished in earlier rounds of the outer
            // loop; growing one after this point could leave the parent pointing at freed storage.
            for (size_t c = i + 1; c < kLayoutSize; ++c) {
                const Node& child = nodes[c];
                if (child.parent == static_cast<int>(i) && child.present) {
                    n.list.push_back(TwGroup(child.leaf, TweakList(child.list),
                                             child.registered ? child.def.comment : nullptr));
                }
            }
        }
        for (auto& r : roots) {
            r.clear();
        }
        // Only groups without a parent go straight into a file's list. If just "enemies_l1.glada"
        // is registered, file 1 gets the single entry "enemies_l1", whose list holds the single
        // group "glada".
        for (size_t i = 0; i < kLayoutSize; ++i) {
            const Node& n = nodes[i];
            if (n.present && n.parent < 0) {
                roots[kTweakGroupLayout[i].file].push_back(
                    TwGroup(n.leaf, TweakList(n.list), n.registered ? n.def.comment : nullptr));
            }
        }
        dirty = false;
    }
};

// Built on the first call, so a registration made while other static objects are still being
// constructed already finds the nodes set up.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Compares the full path exactly, including case. Null and unknown paths give -1, which callers
// must test before using the result as an index.
int LayoutIndex(const char* path) {
    if (path == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < kLayoutSize; ++i) {
        if (std::strcmp(kTweakGroupLayout[i].path, path) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Adds to the counts without resetting them, so one total can be gathered over many tables. A
// Group entry met inside a table is not counted itself; only its contents are.
void CountList(TweakList list, TweakRegistryCounts& counts) {
    for (const TweakEntry& e : list) {
        switch (e.type) {
        case TweakType::Group:
            CountList(e.Children(), counts);
            break;
        case TweakType::Heading:
            ++counts.headings;
            break;
        case TweakType::Command:
            ++counts.commands;
            break;
        default:
            ++counts.variables;
            break;
        }
    }
}

} // namespace

bool RegisterTweakGroup(const TweakGroupDef& def) {
    Registry& reg = TheRegistry();
    int index = LayoutIndex(def.path);
    if (index < 0) {
        std::printf("Tweak group \"%s\" is not part of any tweak file; not registered.\n",
                    def.path != nullptr ? def.path : "");
        return false;
    }
    Node& node = reg.nodes[index];
    if (node.registered) {
        // Sameness is judged by the address and length of the table, not by its contents, so an
        // equal copy elsewhere is refused. On a match the first registration stands, its comment
        // included.
        if (node.def.entries.data() == def.entries.data() && node.def.entries.size() == def.entries.size()) {
            return true;
        }
        std::printf("Tweak group \"%s\" is already registered with another table.\n", def.path);
        return false;
    }
    node.registered = true;
    node.def = def;
    // The layout's own string replaces the caller's path, which may therefore be temporary. The
    // entry table and the comment are still referred to and have to outlive the registration.
    node.def.path = kTweakGroupLayout[index].path;
    reg.dirty = true;
    return true;
}

// An index outside the seven files gives an empty list. Otherwise the result refers to storage
// that the next rebuild clears and refills.
TweakList TweakFileRoot(int file) {
    Registry& reg = TheRegistry();
    if (file < 0 || file >= TweakFileCount) {
        return {};
    }
    reg.Rebuild();
    return TweakList(reg.roots[file]);
}

// Answers from the layout alone, so it also works for a group that is not registered.
int TweakFileOfGroup(const char* path) {
    int index = LayoutIndex(path);
    return index < 0 ? -1 : kTweakGroupLayout[index].file;
}

bool IsTweakGroupRegistered(const char* path) {
    int index = LayoutIndex(path);
    return index >= 0 && TheRegistry().nodes[index].registered;
}

// Walks the registered definitions, not the assembled lists: there a nested group also appears
// inside its parent, and its entries would be counted twice.
TweakRegistryCounts CountRegisteredTweaks() {
    TweakRegistryCounts counts;
    for (const Node& n : TheRegistry().nodes) {
        if (n.registered) {
            ++counts.groups;
            CountList(n.def.entries, counts);
        }
    }
    return counts;
}

size_t TweakLayoutGroupCount() { return kLayoutSize; }

const char* TweakLayoutGroupPath(size_t index) {
    return index < kLayoutSize ? kTweakGroupLayout[index].path : nullptr;
}

int TweakLayoutGroupFile(size_t index) { return index < kLayoutSize ? kTweakGroupLayout[index].file : -1; }

// Parent links and leaves stay, since they depend on the layout alone. The assembled lists keep
// their old content until the next TweakFileRoot call rebuilds them.
void ClearTweakRegistry() {
    Registry& reg = TheRegistry();
    for (Node& n : reg.nodes) {
        n.registered = false;
        n.def = TweakGroupDef{};
    }
    reg.dirty = true;
}
