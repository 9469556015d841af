#include "domain/Damping.h"

#include "domain/ClassRegistry.h"

// No restart file holds a damping object: the broker makes none.
VESK_REGISTER_TAG(Damping, Rayleigh, 10);
VESK_REGISTER_TAG(Damping, Caughey3rd, 20);
VESK_REGISTER_TAG(Damping, Caughey4th, 21);

std::vector<Damping::Range> Damping::negativeRanges() const {
    return polynomial_sign::negativeRanges({a0, a1, a2, a3});
}
