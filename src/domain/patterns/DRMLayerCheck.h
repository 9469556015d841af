#ifndef VESK_DOMAIN_PATTERNS_DRMLAYERCHECK_H
#define VESK_DOMAIN_PATTERNS_DRMLAYERCHECK_H

#include <hdf5.h>

#include <string>
#include <vector>

class Domain;

// Whether a DRM layer closes around its region. The layer's elements carry
// the effective forces between its boundary nodes (the region's side) and
// its exterior nodes; the region may meet the rest of the model only
// through them. The layer opens where an element of the model that is not
// in the layer joins a boundary node to the outside: to an exterior node of
// the layer, or to a node that elements outside the layer join to one.
// `elements` are the layer's tags, `nodes` its DRM nodes with `boundary[i]`
// 1 for a boundary node. Empty when the layer closes; otherwise one
// sentence that names the element and the nodes where it opens.
std::string drmLayerOpening(Domain& domain, const std::vector<int>& elements, const std::vector<int>& nodes,
                            const std::vector<int>& boundary);

// Whether a DRM layer's flags mark its faces the wrong way round. The
// boundary nodes are the layer's inner face, which it shares with the region
// it surrounds; the exterior nodes the rest. Told from the model's elements
// and supports (a support in any of ux, uy, uz anchors the part of the model
// it is on):
// - `refusal`: elements outside the layer hold exterior nodes but none holds
//   a boundary node (the region lies on the exterior nodes' side), or every
//   boundary node is held in a direction in which an exterior node is free
//   (the supports lie on the inner face; a direction in which both faces are
//   held whole, as a plane model held across its plane, tells nothing);
// - `warning`: the elements on the boundary nodes' side reach a held node
//   while those on the exterior nodes' side reach none (a region of interest
//   is surrounded by the layer, the model's supports lie outside it), which
//   may be a model of its own.
// `file` names the file in the sentences; both are empty when nothing tells.
// Called on a layer that closes (drmLayerOpening), when its statement is
// read and again as a run starts, for supports given after the statement.
struct DRMLayerSides {
    std::string refusal, warning;
};
DRMLayerSides drmLayerSides(Domain& domain, const std::string& file, const std::vector<int>& elements,
                            const std::vector<int>& nodes, const std::vector<int>& boundary);

// A DRM file lists each of its elements and nodes once: an element listed
// twice would add its forces twice, and a node listed twice would have two
// rows of motions (or forces) of which one is left out. The words that
// follow the dataset's name in a refusal, naming the first tag listed again
// (`kind` "element" or "node") and the entries that list it, counted from 0
// as the file's readers count them ("lists node 1 more than once (entries 0
// and 8, counted from 0)"), with how many other tags are listed more than
// once; "" when each tag is listed once.
std::string drmRepeatedTag(const std::vector<int>& tags, const char* kind);

// drmRepeatedTag() of the tags that the open DRM file lists in `dataset`
// ("Elements" or "DRM Nodes"), for a statement that writes into the file or
// reads it without the DRM load's own read of that dataset: "" as well where
// the file has no such dataset or its values do not read as tags (what reads
// them tells that where it needs them).
std::string drmRepeatedTagIn(hid_t file, const char* dataset);

#endif
