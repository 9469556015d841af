#ifndef VESK_MATERIALS_LEGACY_TEMPLATECOMPONENTS_H
#define VESK_MATERIALS_LEGACY_TEMPLATECOMPONENTS_H

// The exchangeable parts of the template elastoplastic material (Template3Dep):
// a yield surface, a plastic potential surface and the evolution laws of its
// scalar and tensor internal variables. Each reads the state record it is
// given; newObj makes a heap copy that the caller owns. Their restart records
// are empty (MovableObject's). The system provides
// no concrete surface or tensor law; the scalar law's base has no hardening.

#include "materials/legacy/EPState.h"
#include "numerics/MovableObject.h"

class YieldSurface : public MovableObject {
public:
    explicit YieldSurface(int classTag) : MovableObject(classTag) {}
    ~YieldSurface() override = default;
    virtual YieldSurface* newObj() = 0;
    virtual double yieldValue(const EPState* state) const = 0;
    virtual stresstensor dYieldDStress(const EPState* state) const = 0;
    // df/dq of scalar variable i (1 to 4) and df/dalpha of tensor variable i.
    virtual double dYieldDScalarVar(int /*i*/, const EPState* /*state*/) const { return 0.0; }
    virtual stresstensor dYieldDTensorVar(int /*i*/, const EPState* /*state*/) const { return stresstensor(0.0); }
};

class PotentialSurface : public MovableObject {
public:
    explicit PotentialSurface(int classTag) : MovableObject(classTag) {}
    ~PotentialSurface() override = default;
    virtual PotentialSurface* newObj() = 0;
    virtual stresstensor dPotentialDStress(const EPState* state) const = 0;
    virtual ZQtensor d2PotentialDStress2(const EPState* state) const = 0;
    // The mixed derivatives by scalar variable i (rank 2) and tensor variable i (rank 4).
    virtual stresstensor d2PotentialDStressDScalarVar(int /*i*/, const EPState* /*state*/) const {
        return stresstensor(0.0);
    }
    virtual ZQtensor d2PotentialDStressDTensorVar(int /*i*/, const EPState* /*state*/) const {
        return ZQtensor(4, def_dim_4, 0.0);
    }
};

class EvolutionLaw_S : public MovableObject {
public:
    explicit EvolutionLaw_S(int classTag = 0) : MovableObject(classTag) {}
    ~EvolutionLaw_S() override = default;
    virtual EvolutionLaw_S* newObj() { return new EvolutionLaw_S(*this); }
    // The rate of the law's variable per unit plastic multiplier.
    virtual double h_s(EPState* /*state*/, PotentialSurface* /*ps*/) { return 0.0; }
    int getObjectSize() { return 1; }
};

class EvolutionLaw_T : public MovableObject {
public:
    explicit EvolutionLaw_T(int classTag) : MovableObject(classTag) {}
    ~EvolutionLaw_T() override = default;
    virtual EvolutionLaw_T* newObj() = 0;
    // Called on the first tensor law only, with the volume change of a stage
    // of a step and its multiplier (Template3Dep.h says which); the law may
    // change the record it is given. By default a law ignores it.
    virtual void updateForVolumeChange(EPState* /*state*/, double /*dVolume*/, double /*dLambda*/) {}
    // The rate of the law's tensor per unit plastic multiplier.
    virtual stresstensor hardeningTensor(EPState* state, PotentialSurface* ps) = 0;
};

#endif
