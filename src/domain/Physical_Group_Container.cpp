/*
 * Keeps named sets of tags in one map and a parallel map of identity numbers, which are filled and
 * erased together, so a name is in both or in neither. Adding, removing, reading and printing all
 * look the name up through find, which warns on the console when it is missing and hands back null
 * for the caller to turn into false or an empty set. A group has to be defined before tags can go
 * in.
 */
#include "domain/Physical_Group_Container.h"

#include <atomic>
#include <cctype>
#include <iostream>


namespace {
// "node" or "element", as the statements write the group's kind.
std::string kindWord(std::string type) {
    // The cast to unsigned char matters because tolower is undefined for negative char values
    // other than EOF.
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type;
}

// The language's own line, then the one that names the statement to give.
void warnMissing(const std::string& kind, const std::string& name) {
    std::cout << "WARNING:: Physical Group \"" << name << "\" not found " << std::endl;
    std::cout << "WARNING: the physical " << kind << " group \"" << name << "\" is not defined: define it first "
              << "(define physical_" << kind << "_group \"" << name << "\";); the statement does nothing with it."
              << std::endl;
}
}  // namespace

// The pointer leads into the map itself, so writes through it change the group; it holds until
// that group is erased, whatever other groups come or go.
std::set<int>* Physical_Group_Container::find(const std::string& name) {
    auto it = physicalGroupMap.find(name);
    if (it == physicalGroupMap.end()) {
        warnMissing(kindWord(groupType), name);
        return nullptr;
    }
    return &it->second;
}

const std::set<int>* Physical_Group_Container::find(const std::string& name) const {
    // Casting const away is sound only while the other overload changes nothing in the object.
    return const_cast<Physical_Group_Container*>(this)->find(name);
}

bool Physical_Group_Container::isValidName(const std::string& name) {
    return !name.empty() && name != "." && name.find('/') == std::string::npos;
}

bool Physical_Group_Container::definePhysicalGroup(std::string name) {
    if (!isValidName(name)) {
        std::cerr << "Error: (define physical_" << kindWord(groupType) << "_group) the name \"" << name
                  << "\" cannot name a result dataset (it must not be empty, \".\" or contain \"/\"): give "
                     "another name; the group is not defined."
                  << std::endl;
        return false;
    }
    // A name defined already keeps its group and its items: the statement
    // changes nothing, which it says, and succeeds.
    const auto [group, added] = physicalGroupMap.emplace(name, std::set<int>{});
    if (added) {
        // One counter serves the containers of both kinds, so numbers differ between them too. It
        // is incremented before use: the first group gets 1, which leaves 0 free to mean no group.
        static std::atomic<std::uint64_t> defined{0};
        identities[name] = ++defined;
    } else {
        std::string kind = groupType;
        for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::size_t items = group->second.size();
        std::cout << "WARNING: the physical " << (kind.empty() ? "" : kind + " ") << "group \"" << name
                  << "\" is defined already ";
        if (items == 0)
            std::cout << "(empty)";
        else
            std::cout << "(with " << items << (items == 1 ? " item); it keeps it" : " items); it keeps them");
        std::cout << ", and this statement changes nothing." << std::endl;
    }
    return true;
}

template <class Tags>
bool Physical_Group_Container::addTags(const std::string& name, const Tags& tags) {
    std::set<int>* group = find(name);
    if (group == nullptr) return false;
    // Tags already present are skipped: {1, 3} given 3, 2, 3 becomes {1, 2, 3}. An empty list
    // still succeeds.
    group->insert(tags.begin(), tags.end());
    return true;
}

bool Physical_Group_Container::addToPhysicalGroup(std::string name, std::vector<int> tags) {
    return addTags(name, tags);
}

bool Physical_Group_Container::addToPhysicalGroup(std::string name, std::set<int> tags) {
    return addTags(name, tags);
}

bool Physical_Group_Container::removePhysicalGroup(std::string name) {
    if (find(name) == nullptr) return false;
    physicalGroupMap.erase(name);
    // Without this, identityOf would go on answering for a removed group.
    identities.erase(name);
    return true;
}

std::uint64_t Physical_Group_Container::identityOf(const std::string& name) const {
    // Looks in the map directly instead of through find, so asking about an unknown name prints no
    // warning.
    const auto it = identities.find(name);
    return it != identities.end() ? it->second : 0;
}

std::set<int> Physical_Group_Container::getPhysicalGroupSet(std::string name) const {
    const std::set<int>* group = find(name);
    // A missing group and an empty one give the same result here; identityOf tells them apart.
    return group != nullptr ? *group : std::set<int>{};
}

bool Physical_Group_Container::printPhysicalGroup(std::string name) const {
    const std::set<int>* group = find(name);
    if (group == nullptr) return false;
    std::cout << "PHYSICAL_" << groupType << "_GROUP " << name << "\n";
    std::cout << "[ ";
    for (int tag : *group) std::cout << tag << " ";
    std::cout << "]\n";
    return true;
}
