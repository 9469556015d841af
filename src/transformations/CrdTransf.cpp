/*
 * Supplies the base class's answers for a transformation that keeps no local axes, writes the
 * message for a beam whose plane vector fixes no plane, and files transformations by tag. These
 * parts share no state; the three OPS_ functions work on one registry object.
 */
#include "transformations/CrdTransf.h"

#include <cmath>
#include <ostream>

#include "numerics/TaggedRegistry.h"

int CrdTransf::getLocalAxes(Vector&, Vector&, Vector&) { return -1; }
bool CrdTransf::planeVectorAndAxis(double (&)[3], double (&)[3]) const { return false; }

namespace {
void writeTriple(std::ostream& s, const double (&v)[3]) {
    s << "(" << v[0] << ", " << v[1] << ", " << v[2] << ")";
}
}  // namespace

void reportPlaneVectorAlongAxis(std::ostream& s, const char* type, int element, int nodeI, int nodeJ,
                                const double (&v)[3], const double (&axis)[3]) {
    // The global axis most nearly across the member.
    int across = 0;
    // The strict comparison keeps the earlier axis on a tie: a member along (1, 0, 0) gets the
    // suggestion (0, 1, 0), and one along (0, 0, 1) gets (1, 0, 0).
    for (int i = 1; i < 3; ++i)
        if (std::abs(axis[i]) < std::abs(axis[across])) across = i;
    double suggestion[3] = {0.0, 0.0, 0.0};
    suggestion[across] = 1.0;
    const bool zero = v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0;
    s << type << " element " << element << ": its xz_plane_vector ";
    writeTriple(s, v);
    s << (zero ? " is zero" : " lies along the member's axis") << ": the axis runs from node " << nodeI << " to node "
      << nodeJ << " along ";
    writeTriple(s, axis);
    s << ", and the vector fixes no local x-z plane; give a vector across the axis, such as xz_plane_vector = ";
    writeTriple(s, suggestion);
    s << " (local y is the vector times the axis, local z the axis times y)" << std::endl;
}

namespace {
// The registry is a function-local static, so it is built at the first call, whichever OPS_
// function makes it.
TaggedRegistry<CrdTransf>& theCrdTransfObjects() {
    static TaggedRegistry<CrdTransf> registry("CrdTransf *getCrdTransf(int tag) - none found with tag: ");
    return registry;
}
}  // namespace

bool OPS_AddCrdTransf(CrdTransf* transformation) { return theCrdTransfObjects().add(transformation); }
CrdTransf* OPS_GetCrdTransf(int tag) { return theCrdTransfObjects().get(tag); }
void OPS_ClearAllCrdTransf() { theCrdTransfObjects().clearAll(); }
