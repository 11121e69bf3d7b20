/*
 * Keeps one registry from callback address to name and id. Registration hashes the name once;
 * CallbackId then only looks the address up, and counts each non-null address it does not find.
 */
#include "objects/callback_ids.h"

#include <string>
#include <unordered_map>

namespace {

struct Entry {
    std::string name;
    uint64_t id;
};

// Looked up only, never iterated: the map's order cannot reach the hash.
std::unordered_map<const void*, Entry>& Registry()
{
    static std::unordered_map<const void*, Entry> registry;
    return registry;
}

uint32_t g_unregistered = 0;

uint64_t NameHash(const char* name)
{
    uint64_t h = 1469598103934665603ull;
    for (const char* p = name; *p; ++p) {
        // The cast makes bytes above 127 hash alike whether char is signed or not.
        h = (h ^ static_cast<uint8_t>(*p)) * 1099511628211ull;
    }
    return h < 2 ? h + 2 : h; // 0 and 1 are none and unregistered
}

} // namespace

void RegisterCallbackId(const void* fn, const char* name)
{
    if (!fn || !name) {
        return;
    }
    // try_emplace leaves an existing entry alone, so the id stays that of the first name.
    Registry().try_emplace(fn, Entry{name, NameHash(name)});
}

uint64_t CallbackId(const void* fn)
{
    if (!fn) {
        return kNoCallbackId;
    }
    const auto it = Registry().find(fn);
    if (it == Registry().end()) {
        ++g_unregistered;
        return kUnregisteredCallbackId;
    }
    return it->second.id;
}

const char* CallbackName(const void* fn)
{
    const auto it = Registry().find(fn);
    return it == Registry().end() ? nullptr : it->second.name.c_str();
}

uint32_t UnregisteredCallbackCount() { return g_unregistered; }

void ResetUnregisteredCallbackCount() { g_unregistered = 0; }
