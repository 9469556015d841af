#include "domain/patterns/DRMLayerCheck.h"

#include <map>
#include <numeric>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/SP_Constraint.h"
#include "domain/DomainIterators.h"
#include "domain/HDF5Handle.h"
#include "domain/HDF5Storage.h"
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

// The elements of the model outside a DRM layer (those with nodes), and the
// sets of nodes that they join.
struct Outside {
    std::vector<Element*> elements;
    NodeSets sets;
};

Outside outsideOf(Domain& domain, const std::vector<int>& layerElements)
{
    const std::unordered_set<int> layer(layerElements.begin(), layerElements.end());
    Outside rest;
    for (Element* element : domain.elementsInOrder()) {
        if (layer.count(element->getTag()) != 0)
            continue;
        const ID& ends = element->getExternalNodes();
        if (ends.size() == 0)
            continue;
        rest.elements.push_back(element);
        const int first = rest.sets.index(ends(0));
        for (int n = 1; n < ends.size(); ++n)
            rest.sets.join(first, rest.sets.index(ends(n)));
    }
    return rest;
}

// The first element of `elements` that holds node `tag`.
Element* holderOf(const std::vector<Element*>& elements, int tag)
{
    for (Element* element : elements) {
        const ID& ends = element->getExternalNodes();
        for (int n = 0; n < ends.size(); ++n)
            if (ends(n) == tag)
                return element;
    }
    return nullptr;
}

const char* const markInnerFace = "Mark with 1 the nodes of the layer's inner face, which it shares with the region it "
                                  "surrounds, and with 0 the others";

}  // namespace

std::string drmLayerOpening(Domain& domain, const std::vector<int>& elements, const std::vector<int>& nodes,
                            const std::vector<int>& boundary)
{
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

    Outside rest = outsideOf(domain, elements);
    std::vector<Element*>& others = rest.elements;
    NodeSets& sets = rest.sets;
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

DRMLayerSides drmLayerSides(Domain& domain, const std::string& file, const std::vector<int>& elements,
                            const std::vector<int>& nodes, const std::vector<int>& boundary)
{
    DRMLayerSides sides;
    Outside rest = outsideOf(domain, elements);
    NodeSets& sets = rest.sets;
    // The nodes the model's supports hold, a bit for each of ux, uy, uz: a
    // support in any of them anchors the part of the model it is on, and
    // tells on which side of the layer the supports lie.
    std::map<int, int> held;
    SP_ConstraintIter& sps = domain.getSPs();
    for (SP_Constraint* sp = sps(); sp != nullptr; sp = sps())
        if (sp->getDOF_Number() >= 0 && sp->getDOF_Number() < 3)
            held[sp->getNodeTag()] |= 1 << sp->getDOF_Number();
    auto heldDofs = [&](int tag) {
        const auto found = held.find(tag);
        return found != held.end() ? found->second : 0;
    };

    std::size_t boundaryCount = 0;
    int heldBoundaryNode = 0, outerNode = 0;
    // The directions in which every boundary node is held, and those in
    // which every exterior node is.
    int boundaryHeldIn = 7, exteriorHeldIn = 7;
    int freeExteriorNode[3] = {0, 0, 0};
    std::unordered_set<int> regionSets, outerSets;  // the sets that hold boundary, exterior nodes
    for (std::size_t i = 0; i < nodes.size() && i < boundary.size(); ++i) {
        const int tag = nodes[i];
        const int dofs = heldDofs(tag);
        if (boundary[i] == 1) {
            ++boundaryCount;
            boundaryHeldIn &= dofs;
            if (heldBoundaryNode == 0 && dofs != 0)
                heldBoundaryNode = tag;
            if (sets.known(tag))
                regionSets.insert(sets.find(sets.at(tag)));
        } else if (boundary[i] == 0) {
            exteriorHeldIn &= dofs;
            for (int d = 0; d < 3; ++d)
                if ((dofs & (1 << d)) == 0 && freeExteriorNode[d] == 0)
                    freeExteriorNode[d] = tag;
            if (sets.known(tag)) {
                if (outerNode == 0)
                    outerNode = tag;
                outerSets.insert(sets.find(sets.at(tag)));
            }
        }
    }
    const std::string flags = "\"Is Boundary Node\" of \"" + file + "\"";

    // The region lies where the elements outside the layer meet it: on the
    // exterior nodes' side when no such element holds a boundary node.
    if (regionSets.empty() && outerNode != 0) {
        std::ostringstream s;
        s << flags << " marks the layer's faces the wrong way round: element "
          << holderOf(rest.elements, outerNode)->getTag() << ", which \"Elements\" leaves out, holds exterior node "
          << outerNode << ", and no element outside the layer holds any of its " << boundaryCount
          << " boundary nodes, so that the region it surrounds lies on the side of its exterior nodes. The forces "
             "would act with the signs of the other face (on a layer whose outer face is held, the region would move "
             "by the free field negated). "
          << markInnerFace;
        sides.refusal = s.str();
        return sides;
    }
    // The layer's inner face held in a direction in which its outer face
    // moves: the supports lie on the inner face. A direction in which both
    // faces are held whole (a plane model held across its plane) tells no
    // side.
    const int tellingHeld = boundaryCount > 0 ? boundaryHeldIn & ~exteriorHeldIn : 0;
    if (tellingHeld != 0) {
        static const char* const names[] = {"ux", "uy", "uz"};
        std::string directions;
        int freeNode = 0;
        for (int d = 0; d < 3; ++d)
            if ((tellingHeld & (1 << d)) != 0) {
                directions += (directions.empty() ? "" : ", ") + std::string(names[d]);
                if (freeNode == 0)
                    freeNode = freeExteriorNode[d];
            }
        std::ostringstream s;
        s << "every one of the " << boundaryCount << " boundary nodes that " << flags
          << " marks is held by supports in " << directions << " (node " << heldBoundaryNode
          << " among them), where exterior node " << freeNode
          << " is free: the layer's forces at them along " << directions
          << " would go into the supports, and the region it surrounds would not move by them. The supports lie "
             "outside a layer's region: if these nodes are the layer's outer face, the flags are the wrong way round "
             "(the region would move by the free field negated). "
          << markInnerFace;
        sides.refusal = s.str();
        return sides;
    }

    // A region of interest lies inside the layer, the model's supports
    // outside it.
    if (regionSets.empty() || outerSets.empty())
        return sides;
    int regionSupport = 0;
    for (const auto& [tag, dofs] : held) {
        if (dofs == 0 || !sets.known(tag))
            continue;
        const int set = sets.find(sets.at(tag));
        if (outerSets.count(set) != 0)
            return sides;
        if (regionSupport == 0 && regionSets.count(set) != 0)
            regionSupport = tag;
    }
    if (regionSupport == 0)
        return sides;
    std::ostringstream s;
    s << flags << " may mark the layer's faces the wrong way round: the elements outside the layer that hold its "
         "boundary nodes reach node "
      << regionSupport
      << ", held by a support, through one another, while those that hold its exterior nodes (exterior node "
      << outerNode
      << " among them) reach no node a support holds. A layer surrounds its region of interest, and the model's "
         "supports lie outside it: if the region is on the side of the exterior nodes, the forces act with the signs "
         "of the other face. "
      << markInnerFace << ".";
    sides.warning = s.str();
    return sides;
}

std::string drmRepeatedTag(const std::vector<int>& tags, const char* kind)
{
    // The entry at which each tag is first listed, and the first entry that
    // lists a tag again.
    std::unordered_map<int, std::size_t> first;
    first.reserve(tags.size());
    std::unordered_set<int> repeated;
    std::size_t again = tags.size();
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const auto [entry, added] = first.try_emplace(tags[i], i);
        if (added)
            continue;
        repeated.insert(tags[i]);
        if (again == tags.size())
            again = i;
    }
    if (again == tags.size())
        return {};
    const int tag = tags[again];
    std::ostringstream s;
    s << "lists " << kind << " " << tag << " more than once (entries " << first.at(tag) << " and " << again
      << ", counted from 0)";
    if (repeated.size() > 1)
        s << ", and " << repeated.size() - 1 << (repeated.size() == 2 ? " other tag" : " other tags")
          << " more than once too";
    return s.str();
}

std::string drmRepeatedTagIn(hid_t file, const char* dataset)
{
    QuietHDF5 quiet;
    if (linkState(file, dataset) != LinkState::present)
        return {};
    HDF5Handle set(hdf5_storage::openDataset(file, dataset), H5Dclose);
    HDF5Handle space(set.valid() ? H5Dget_space(set) : H5I_INVALID_HID, H5Sclose);
    const hssize_t count = space.valid() ? H5Sget_simple_extent_npoints(space) : -1;
    if (count < 2 || !hdf5_storage::fault(set).empty() || !datasetWritten(set))
        return {};
    std::vector<int> tags(static_cast<std::size_t>(count));
    hdf5_storage::Reading reading(set);
    if (H5Dread(set, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, tags.data()) < 0)
        return {};
    return drmRepeatedTag(tags, std::string(dataset) == "Elements" ? "element" : "node");
}
