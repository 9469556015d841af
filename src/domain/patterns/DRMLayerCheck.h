#ifndef VESK_DOMAIN_PATTERNS_DRMLAYERCHECK_H
#define VESK_DOMAIN_PATTERNS_DRMLAYERCHECK_H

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

#endif
