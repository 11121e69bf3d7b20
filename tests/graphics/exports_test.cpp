// The shared library's boundary: exactly the interface's 139 names are
// exported, and the game binds only among the 33 it uses.
#include <cxxabi.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// Compares the symbols found in built ELF files with lists of names kept in text files.
// ReadDynamicSymbols parses the dynamic symbol table by hand and demangles each name, and
// ReadLines loads a list as a set. The library test uses the defined symbols and demands equality
// in both directions; the program test uses the undefined ones, which are its imports, and demands
// only that they appear in the game's list.
struct DynamicSymbol {
    std::string name;  // demangled
    bool defined;
    bool function_or_object;
};

std::string Demangle(const char* name)
{
    int status = 0;
    char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    // A name that is not a mangled C++ name, such as a plain C function, is kept as it stands.
    if (status != 0 || text == nullptr) {
        return name;
    }
    std::string out(text);
    // __cxa_demangle allocates its result with malloc, so it is released here once copied.
    std::free(text);
    return out;
}

// Reads the dynamic symbol table of a 64-bit ELF file.
std::vector<DynamicSymbol> ReadDynamicSymbols(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<DynamicSymbol> out;
    if (file.size() < sizeof(Elf64_Ehdr)) {
        ADD_FAILURE() << "not an ELF file: " << path;
        return out;
    }
    Elf64_Ehdr eh;
    std::memcpy(&eh, file.data(), sizeof eh);
    // The section header table must lie wholly within the file before it is copied below.
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64 ||
        eh.e_shoff == 0 || eh.e_shoff + eh.e_shnum * sizeof(Elf64_Shdr) > file.size()) {
        ADD_FAILURE() << "unexpected ELF layout: " << path;
        return out;
    }
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    std::memcpy(sections.data(), file.data() + eh.e_shoff, eh.e_shnum * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& sh : sections) {
        if (sh.sh_type != SHT_DYNSYM || sh.sh_link >= sections.size()) {
            continue;
        }
        // For a symbol table, sh_link is the index of the section that holds its names.
        const Elf64_Shdr& strtab = sections[sh.sh_link];
        const size_t count = sh.sh_size / sizeof(Elf64_Sym);
        // Entry 0 of an ELF symbol table is reserved and names nothing.
        for (size_t i = 1; i < count; ++i) {
            Elf64_Sym sym;
            // Copied out because an offset into a char buffer need not be aligned for the struct.
            std::memcpy(&sym, file.data() + sh.sh_offset + i * sizeof(Elf64_Sym), sizeof sym);
            if (sym.st_name >= strtab.sh_size) {
                continue;
            }
            const char* name = file.data() + strtab.sh_offset + sym.st_name;
            const int type = ELF64_ST_TYPE(sym.st_info);
            const int bind = ELF64_ST_BIND(sym.st_info);
            // Local symbols take no part in linking between modules.
            if (bind != STB_GLOBAL && bind != STB_WEAK) {
                continue;
            }
            out.push_back({Demangle(name), sym.st_shndx != SHN_UNDEF,
                           type == STT_FUNC || type == STT_OBJECT || type == STT_GNU_IFUNC});
        }
    }
    return out;
}

std::set<std::string> ReadLines(const char* path)
{
    std::ifstream in(path);
    std::set<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            lines.insert(line);
        }
    }
    return lines;
}

TEST(Exports, LibraryExportsExactlyTheInterface)
{
    const std::set<std::string> expected = ReadLines(QVD_TEST_EXPORTS_FILE);
    // Stops here if the list could not be read or has changed size; a set also drops repeated
    // lines, so this counts distinct names.
    ASSERT_EQ(expected.size(), 139u);
    std::set<std::string> exported;
    for (const DynamicSymbol& s : ReadDynamicSymbols(QVD_TEST_LIBRARY_FILE)) {
        if (s.defined) {
            exported.insert(s.name);  // constructor and destructor variants share a name
        }
    }
    for (const std::string& name : expected) {
        EXPECT_TRUE(exported.count(name)) << "not exported: " << name;
    }
    for (const std::string& name : exported) {
        EXPECT_TRUE(expected.count(name)) << "exported but not in the interface: " << name;
    }
}

TEST(Exports, GameBindsOnlyTheThirtyThreeItUses)
{
    const std::set<std::string> exported = ReadLines(QVD_TEST_EXPORTS_FILE);
    const std::set<std::string> game = ReadLines(QVD_TEST_GAME_IMPORTS_FILE);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_EQ(game.size(), 33u);
    for (const std::string& name : game) {
        EXPECT_TRUE(exported.count(name)) << "game import not in the interface: " << name;
    }
    const std::string program = std::string(QVD_TEST_PROGRAM_DIR) + "/zarn";
    if (!std::filesystem::exists(program)) {
        // Skipping leaves the test here, after the two lists have already been compared.
        GTEST_SKIP() << "the game program is not built yet";
    }
    for (const DynamicSymbol& s : ReadDynamicSymbols(program)) {
        if (s.defined) {
            continue;
        }
        // rfind with position 0 tests for a prefix, so imports from other libraries are passed
        // over.
        if (s.name.rfind("QVD_", 0) == 0 || s.name.rfind("QVGR::", 0) == 0) {
            EXPECT_TRUE(game.count(s.name)) << "the game binds " << s.name;
        }
    }
}

}  // namespace
