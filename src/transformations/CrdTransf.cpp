#include "transformations/CrdTransf.h"

#include "numerics/TaggedRegistry.h"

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
