#include "domain/ClassRegistry.h"

namespace class_registry {

namespace {

// Made on first use, so that registrations in other files' static
// initialisers find them whatever the order of initialisation.
std::vector<Registered>& classList() {
    static std::vector<Registered> list;
    return list;
}

std::vector<Registered>& clashList() {
    static std::vector<Registered> list;
    return list;
}

}  // namespace

const std::vector<Registered>& registeredClasses() { return classList(); }

const std::vector<Registered>& tagClashes() { return clashList(); }

bool record(const char* kind, int tag, const char* name, bool accepted) {
    (accepted ? classList() : clashList()).push_back(Registered{kind, tag, name});
    return accepted;
}

}  // namespace class_registry
