#include "materials/elastoplastic/LinearHardeningScalar_EV.h"

#include <cmath>
#include <sstream>

// Files written before the start k0 was kept hold H, k and the committed k
// only: their hardening counts from the committed k they were read with,
// and they are written again in their own layout.
void LinearHardeningScalar_EV::record(RecordIO& r) {
    if (r.receiving() && r.ok()) startRecorded = r.channel().nextVectorSize() != 3;
    if (!startRecorded) {
        r.doubles(Wrap::no, H, a, a_committed);
        if (r.receiving() && r.ok()) {
            k0 = a_committed;
            r.channel().noteOlderPlasticEnergies();
        }
    } else {
        r.doubles(Wrap::no, H, a, a_committed, k0);
    }
    // No material starts at a negative yield radius, and the hardening's
    // free energy counts from the start: a record that holds one is damaged.
    // An older record holds no start, only the committed radius, which a
    // softening material may have taken below 0: it is read as it stands.
    if (startRecorded && r.receiving() && r.ok() && !(k0 >= 0.0 && std::isfinite(k0))) {
        std::ostringstream why;
        why << "the record's start yield radius k0 = " << k0
            << (k0 > 0.0 ? " is not finite" : " is below 0") << ", which no material starts at (the plastic free "
            << "energy counts from it)\n";
        r.refuse(why.str().c_str());
    }
}

std::string LinearHardeningScalar_EV::lostStrengthWords() const {
    std::ostringstream said;
    said << "its softening (isotropic_hardening_rate " << H << ") ";
    if (a < 0.0)
        said << "has taken the yield surface's size k from " << k0 << " to " << a << ", below 0";
    else
        said << "leaves the return no state between the step's starting size k = " << a_committed
             << " and 0 (the state it found has k = " << a << ", grown under the softening: a negative plastic "
             << "multiplier)";
    said << "; the size reaches 0, and the material has no strength left, at the equivalent plastic strain k0 / |H| = "
         << k0 / -H;
    return said.str();
}
