#include "materials/elastoplastic/LinearHardeningScalar_EV.h"

// Files written before the start k0 was kept hold H, k and the committed k
// only: their hardening counts from the committed k they were read with,
// and they are written again in their own layout.
void LinearHardeningScalar_EV::record(RecordIO& r) {
    if (r.receiving() && r.ok()) startRecorded = r.channel().nextVectorSize() != 3;
    if (!startRecorded) {
        r.doubles(Wrap::no, H, a, a_committed);
        if (r.receiving() && r.ok()) k0 = a_committed;
        return;
    }
    r.doubles(Wrap::no, H, a, a_committed, k0);
}
