#include "transformations/CrdTransf.h"

#include "domain/FEM_ObjectBroker.h"
#include "numerics/TaggedRegistry.h"
#include "transformations/CorotCrdTransf3d.h"
#include "transformations/LinearCrdTransf3d.h"
#include "transformations/PDeltaCrdTransf3d.h"

int CrdTransf::getLocalAxes(Vector&, Vector&, Vector&) { return -1; }

namespace {
TaggedRegistry<CrdTransf>& theCrdTransfObjects() {
    static TaggedRegistry<CrdTransf> registry("CrdTransf *getCrdTransf(int tag) - none found with tag: ");
    return registry;
}
}  // namespace

bool OPS_AddCrdTransf(CrdTransf* transformation) { return theCrdTransfObjects().add(transformation); }
CrdTransf* OPS_GetCrdTransf(int tag) { return theCrdTransfObjects().get(tag); }
void OPS_ClearAllCrdTransf() { theCrdTransfObjects().clearAll(); }

// ---------------------------------------------------------------- object broker

// The three transformations come back from restart records through the
// broker. The entries live in the file that every user of a transformation
// links.
namespace {
template <class Transformation>
bool enter() {
    return BrokerEntries<CrdTransf>::add(Transformation::classTag,
                                         []() -> CrdTransf* { return new Transformation(); });
}
const bool registered =
    enter<LinearCrdTransf3d>() && enter<PDeltaCrdTransf3d>() && enter<CorotCrdTransf3d>();
}  // namespace
