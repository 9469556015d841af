#include "domain/patterns/DRMLayerCheck.h"

#include <numeric>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "domain/Domain.h"
#include "domain/Element.h"
#include "numerics/ID.h"

namespace {

// Nodes joined by elements into sets, by union and find with path halving.
class NodeSets {
public:
    int index(int tag)
    {
        const auto [entry, added] = indices.try_emplace(tag, static_cast<int>(parent.size()));
        if (added)
            parent.push_back(entry->second);
        return entry->second;
    }
    int find(int i)
    {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    }
    void join(int a, int b) { parent[find(a)] = find(b); }
    bool known(int tag) const { return indices.count(tag) != 0; }
    int at(int tag) const { return indices.at(tag); }

private:
    std::unordered_map<int, int> indices;
    std::vector<int> parent;
};

}  // namespace

std::string drmLayerOpening(Domain& domain, const std::vector<int>& elements, const std::vector<int>& nodes,
                            const std::vector<int>& boundary)
{
    const std::unordered_set<int> layer(elements.begin(), elements.end());
    std::unordered_map<int, int> flag;  // 1 boundary, 0 exterior
    for (std::size_t i = 0; i < nodes.size() && i < boundary.size(); ++i)
        flag.emplace(nodes[i], boundary[i]);
    auto isBoundary = [&](int tag) {
        const auto found = flag.find(tag);
        return found != flag.end() && found->second == 1;
    };
    auto isExterior = [&](int tag) {
        const auto found = flag.find(tag);
        return found != flag.end() && found->second == 0;
    };

    // The nodes joined by the elements outside the layer.
    std::vector<Element*> others;
    NodeSets sets;
    for (Element* element : domain.elementsInOrder()) {
        if (layer.count(element->getTag()) != 0)
            continue;
        const ID& ends = element->getExternalNodes();
        if (ends.size() == 0)
            continue;
        others.push_back(element);
        const int first = sets.index(ends(0));
        for (int n = 1; n < ends.size(); ++n)
            sets.join(first, sets.index(ends(n)));
    }
    // The sets that reach an exterior node are outside the region.
    std::unordered_set<int> outside;
    for (const auto& [tag, value] : flag)
        if (value == 0 && sets.known(tag))
            outside.insert(sets.find(sets.at(tag)));
    if (outside.empty())
        return {};

    // A boundary node in such a set opens the layer. The element named is
    // the first outside the layer that holds it, preferably one that holds
    // an exterior node too.
    const Element* witness = nullptr;
    bool witnessHasOther = false;
    int open = 0, other = 0;
    for (Element* element : others) {
        const ID& ends = element->getExternalNodes();
        int b = 0, e = 0, o = 0;
        for (int n = 0; n < ends.size(); ++n) {
            const int tag = ends(n);
            if (isBoundary(tag)) {
                if (b == 0 && outside.count(sets.find(sets.at(tag))) != 0)
                    b = tag;
            } else if (isExterior(tag)) {
                if (e == 0)
                    e = tag;
            } else if (o == 0) {
                o = tag;
            }
        }
        if (b == 0)
            continue;
        if (e != 0) {
            witness = element;
            open = b;
            other = e;
            break;
        }
        if (witness == nullptr || (!witnessHasOther && o != 0)) {
            witness = element;
            open = b;
            other = o;
            witnessHasOther = o != 0;
        }
    }
    if (witness == nullptr)
        return {};
    std::ostringstream s;
    s << "the DRM layer does not close around its region: element " << witness->getTag()
      << ", which \"Elements\" leaves out, ";
    if (isExterior(other))
        s << "joins boundary node " << open << " to exterior node " << other;
    else if (other != 0)
        s << "joins boundary node " << open << " to node " << other
          << ", which elements outside the layer join to its exterior nodes";
    else
        s << "holds boundary node " << open << ", which elements outside the layer join to its exterior nodes";
    s << ". The layer opens there: the region's motion would leak out and the outside would not get the free "
         "field's forces. Add the elements that join the region to the outside to \"Elements\" (with their nodes "
         "in \"DRM Nodes\")";
    return s.str();
}
