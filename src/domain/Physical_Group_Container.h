#ifndef VESK_DOMAIN_PHYSICAL_GROUP_CONTAINER_H
#define VESK_DOMAIN_PHYSICAL_GROUP_CONTAINER_H

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// Named groups of tags of one kind (node or element tags). Each group is a
// sorted set without repeats; names are compared exactly.
class Physical_Group_Container {
public:
    Physical_Group_Container() = default;
    explicit Physical_Group_Container(std::string type) : groupType(std::move(type)) {}

    // Each answers false after its message when it does nothing: a name that
    // cannot name a result dataset, a group that does not exist. A name
    // defined already is warned of and keeps its group: true.
    bool definePhysicalGroup(std::string name);
    bool addToPhysicalGroup(std::string name, std::vector<int> tags);
    bool addToPhysicalGroup(std::string name, std::set<int> tags);
    bool removePhysicalGroup(std::string name);
    std::set<int> getPhysicalGroupSet(std::string name) const;
    std::map<std::string, std::set<int>> getPhysicalGroupMap() const { return physicalGroupMap; }
    bool printPhysicalGroup(std::string name) const;
    // The group of that name, told from every group defined before or after
    // under it: a number given at its definition, never given again in the
    // run (a group removed and defined anew is another group); 0 where no
    // group has the name.
    std::uint64_t identityOf(const std::string& name) const;

    // Each group becomes a dataset of the result file, named after the
    // group: a name can be one when it is not empty, not "." and holds no "/".
    static bool isValidName(const std::string& name);

private:
    template <class Tags>
    bool addTags(const std::string& name, const Tags& tags);
    std::set<int>* find(const std::string& name);
    const std::set<int>* find(const std::string& name) const;

    std::map<std::string, std::set<int>> physicalGroupMap;
    std::map<std::string, std::uint64_t> identities;
    std::string groupType;
};

#endif
