/*
 * One ordered list both writes and restores p0's record.
 */
#include "materials/elastoplastic/CamClay_p0_EV.h"

void CamClay_p0_EV::record(RecordIO& r) {
    // Reordering these would misread existing records.
    r.doubles(Wrap::no, M, lambda, kappa, e0, elastoplastic::reservedZero(), a, a_committed);
}
