/*
 * Gathers a copy of each class record as it is constructed, and creates objects by scanning that
 * list for the name.
 */
#include "engine/core/ClassRegistry.h"

#include <cassert>
#include <cstring>

ClassRecord::ClassRecord(const char* name, ClassFactory factory) : name_(name), factory_(factory) {
    assert(name && std::strlen(name) <= 31 && "class names fill a 32-byte field");
    GetClassRegistry().push_back(*this);
}

std::vector<ClassRecord>& GetClassRegistry() {
    static std::vector<ClassRecord> registry;
    return registry;
}

node* CreateObjectByClassName(const char* name) {
    if (!name) return nullptr;
    // The first match decides, even if its factory is null and the result is therefore null.
    for (const ClassRecord& r : GetClassRegistry())
        if (std::strcmp(r.Name(), name) == 0) return r.Factory() ? r.Factory()() : nullptr;
    return nullptr;
}
