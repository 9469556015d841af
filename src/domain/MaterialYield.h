#ifndef VESK_DOMAIN_MATERIALYIELD_H
#define VESK_DOMAIN_MATERIALYIELD_H

// What the material points of an element (or of a model) tell of their
// elastic range at their trial state: some point is past it (a yield surface
// reached, with a plastic strain; a fibre yielded; a contact sliding in
// friction), none is though some could be, none ever can be (every material
// elastic: a gap that opens or a member that goes slack yields nothing), or
// the class cannot tell. A failed step's account reads it to say only what
// the model did: a collapse and a plateau of the load need materials that
// yielded; an elastic model's stiffness falls by its geometry alone
// (buckling, snapping through) or by a part letting go.
enum class MaterialYield : unsigned char { cannot, elastic, unknown, yielded };

// The answer of several points together: any yielded, else any not known,
// else any that could yield, else none can.
constexpr MaterialYield operator|(MaterialYield a, MaterialYield b) { return a > b ? a : b; }
inline MaterialYield& operator|=(MaterialYield& a, MaterialYield b) { return a = a | b; }

// Whether a point of a material with an initial modulus yielded: its plastic
// strain (the strain less what its stress gives elastically) is above the
// round-off of that difference, a billionth of its yield strain (a bar
// loaded a hair past its yield stress yields through).
inline bool pastYieldStrain(double plasticStrain, double yieldStress, double modulus) {
    const double yieldStrain = modulus > 0.0 ? yieldStress / modulus : 0.0;
    const double floor = 1e-9 * (yieldStrain < 0.0 ? -yieldStrain : yieldStrain);
    return (plasticStrain < 0.0 ? -plasticStrain : plasticStrain) > floor;
}

#endif
