#ifndef VESK_MATERIALS_NEW_TEMPLATE_COMPONENTS_H
#define VESK_MATERIALS_NEW_TEMPLATE_COMPONENTS_H

// The five kinds of component of the component-assembled material
// (NewTemplate3Dep): elastic state, yield function, plastic flow, scalar and
// tensor evolution laws. A component holds indices into the material's
// parameter store only (a pair (source, k): source 0 a material constant,
// 1 an internal scalar, 2 an internal tensor, k 1-based; or a plain k naming a
// material constant) and reads every number from the store at every call.
// Results go into storage the caller owns; nothing is shared between
// instances, so any number of materials can be integrated side by side.
//
// Tensors are the engine's fixed-size ones: a second-order tensor is nine
// values in row order (3a + b), a fourth-order tensor T_abcd a 9 x 9 matrix
// with row 3a + b and column 3c + d. Stresses are tension-positive; the mean
// pressure p = -tr(sigma)/3 is positive in compression.
//
// Every component lists its indices in one array (its restart record and its
// copy are those of the array) and checks them against a store in `check`,
// which the material runs when it is made: a bad index or a constant out of
// its range is refused there with the component's message.

#include <array>
#include <ostream>

#include "materials/elastoplastic/SmallTensors.h"
#include "materials/new_template/MaterialParameter.h"

namespace new_template {

using elastoplastic::Mat;
using elastoplastic::Tensor2;
using elastoplastic::Tensor4;
using elastoplastic::Vec;

// Indices of a component, in the order of its constructor's arguments.
struct ComponentIndices {
    static constexpr int capacity = 32;
    std::array<int, capacity> v{};
    int n = 0;
};

class Component {
public:
    Component(int classTag, const char* name) : classTag_(classTag), name_(name) {}
    virtual ~Component() = default;
    int getClassTag() const { return classTag_; }
    const char* name() const { return name_; }
    const ComponentIndices& indices() const { return ix_; }
    // Replaces the indices (a restart record); false when the count differs.
    bool setIndices(const ComponentIndices& ix) {
        if (ix.n != ix_.n) return false;
        ix_ = ix;
        return true;
    }
    // Whether every index names an entry of `store` and every constant lies
    // in its range; says why on `why` when not.
    virtual bool check(const MaterialParameter& store, std::ostream& why) const = 0;

protected:
    template <class... I>
    void setIdx(I... values) {
        ix_.n = 0;
        ((ix_.v[ix_.n++] = values), ...);
    }
    int idx(int i) const { return ix_.v[i]; }

    // Reads of the store through an index pair or a plain constant index.
    static double scalarAt(const MaterialParameter& s, int source, int k) {
        return source == 1 ? s.getInternal_Scalar(k - 1) : s.getMaterial_Constant(k - 1);
    }
    static const Tensor2& tensorAt(const MaterialParameter& s, int k) { return s.getInternal_Tensor(k - 1); }
    static double constant(const MaterialParameter& s, int k) { return s.getMaterial_Constant(k - 1); }

    // Checks used by `check`: a plain constant index; a pair whose source is
    // one of those allowed (bit s of `sources`).
    bool constantOk(const MaterialParameter& s, int k, std::ostream& why) const;
    bool pairOk(const MaterialParameter& s, int source, int k, unsigned sources, std::ostream& why) const;
    // A constant that must lie in [lo, hi] (open ends by the flags).
    bool rangeOk(const MaterialParameter& s, int k, double lo, double hi, bool openLo, bool openHi, const char* what,
                 std::ostream& why) const;

private:
    int classTag_;
    const char* name_;
    ComponentIndices ix_;
};

// Elastic state: the elastic stiffness at a stress and strain. It also keeps
// the initial stress and strain the material starts from.
class ElasticState : public Component {
public:
    ElasticState(int classTag, const char* name, const Tensor2& stress = {}, const Tensor2& strain = {})
        : Component(classTag, name), Stress(stress), Strain(strain) {}
    virtual ElasticState* newObj() const = 0;
    virtual void getElasticStiffness(const Tensor2& sigma, const Tensor2& epsilon, const MaterialParameter& store,
                                     Tensor4& E) const = 0;
    // Whether the elasticity has a stiffness at sigma (a pressure-dependent
    // one has none at a non-positive mean pressure); says why when not.
    virtual bool admissible(const Tensor2&, const MaterialParameter&, std::ostream*) const { return true; }
    // d(E(sigma):m)/dsigma at fixed m; zero for a constant stiffness.
    virtual void stiffnessDerivative(const Tensor2&, const Tensor2&, const Tensor2&, const MaterialParameter&,
                                     Tensor4& D) const {
        D = Tensor4{};
    }
    // The shear modulus at a state, where the elasticity has one to give
    // (0 where it does not say).
    virtual double shearModulus(const Tensor2& /*sigma*/, const Tensor2& /*epsilon*/,
                                const MaterialParameter&) const {
        return 0.0;
    }
    // Why a step from the stress sigma could not be integrated, where the
    // elasticity can tell (a sand's mean stress near zero); nothing where it
    // cannot.
    virtual void explainFailure(const Tensor2& /*sigma*/, const MaterialParameter&, std::ostream& /*why*/) const {}
    const Tensor2& getStress() const { return Stress; }
    const Tensor2& getStrain() const { return Strain; }
    void setStress(const Tensor2& s) { Stress = s; }
    void setStrain(const Tensor2& e) { Strain = e; }

protected:
    Tensor2 Stress, Strain;
};

class YieldFunction : public Component {
public:
    using Component::Component;
    virtual YieldFunction* newObj() const = 0;
    virtual double YieldFunctionValue(const Tensor2& sigma, const MaterialParameter& store) const = 0;
    // The opening m of a sand's narrow yield cone, whose size bounds a stable
    // explicit step; 0 for a surface that has none.
    virtual double coneOpening(const MaterialParameter&) const { return 0.0; }
    virtual void StressDerivative(const Tensor2& sigma, const MaterialParameter& store, Tensor2& n) const = 0;
    // df/dq of internal scalar `which` (1-based).
    virtual double InScalarDerivative(const Tensor2&, const MaterialParameter&, int) const { return 0.0; }
    // df/dalpha of internal tensor `which` (1-based).
    virtual void InTensorDerivative(const Tensor2&, const MaterialParameter&, int, Tensor2& d) const {
        d = Tensor2{};
    }
    // A surface with a sharp apex on the hydrostatic axis (a cone) gives its
    // stress there; false for any other.
    virtual bool apex(const MaterialParameter&, Tensor2&) const { return false; }
};

// Plastic flow: the direction m (the plastic strain increment is the
// multiplier times m) and its derivatives.
class PlasticFlow : public Component {
public:
    using Component::Component;
    virtual PlasticFlow* newObj() const = 0;
    virtual void PlasticFlowTensor(const Tensor2& sigma, const Tensor2& epsilon, const MaterialParameter& store,
                                   Tensor2& m) const = 0;
    virtual void Dm_Ds(const Tensor2&, const Tensor2&, const MaterialParameter&, Tensor4& D) const { D = Tensor4{}; }
    // dm/dq of the internal scalar (the material has at most one).
    virtual void Dm_Diso(const Tensor2&, const Tensor2&, const MaterialParameter&, Tensor2& D) const {
        D = Tensor2{};
    }
    // dm/dalpha of internal tensor `which` (1 or 2).
    virtual void Dm_Dkin(const Tensor2&, const Tensor2&, const MaterialParameter&, int, Tensor4& D) const {
        D = Tensor4{};
    }
};

// Evolution of one internal scalar: dq = dLambda H.
class ScalarEvolution : public Component {
public:
    using Component::Component;
    virtual ScalarEvolution* newObj() const = 0;
    virtual double H(const PlasticFlow&, const Tensor2&, const Tensor2&, const MaterialParameter&) const {
        return 0.0;
    }
    virtual void DH_Ds(const PlasticFlow&, const Tensor2&, const Tensor2&, const MaterialParameter&, Tensor2& d) const {
        d = Tensor2{};
    }
    virtual double DH_Diso(const PlasticFlow&, const Tensor2&, const Tensor2&, const MaterialParameter&) const {
        return 0.0;
    }
    virtual void DH_Dkin(const PlasticFlow&, const Tensor2&, const Tensor2&, const MaterialParameter&, int,
                         Tensor2& d) const {
        d = Tensor2{};
    }
};

// Evolution of one internal tensor: dalpha = dLambda h.
class TensorEvolution : public Component {
public:
    using Component::Component;
    virtual TensorEvolution* newObj() const = 0;
    virtual void Hij(const PlasticFlow&, const Tensor2&, const Tensor2&, const MaterialParameter&, Tensor2& h) const {
        h = Tensor2{};
    }
    virtual void DHij_Ds(const PlasticFlow&, const Tensor2&, const Tensor2&, const MaterialParameter&,
                         Tensor4& d) const {
        d = Tensor4{};
    }
    virtual void DHij_Diso(const PlasticFlow&, const Tensor2&, const Tensor2&, const MaterialParameter&,
                           Tensor2& d) const {
        d = Tensor2{};
    }
    virtual void DHij_Dkin(const PlasticFlow&, const Tensor2&, const Tensor2&, const MaterialParameter&, int,
                           Tensor4& d) const {
        d = Tensor4{};
    }
    // Whether the law still holds at the strain a step reaches (a sand's
    // hardening only up to its loosest void ratio); says why when not.
    virtual bool holdsAt(const Tensor2& /*epsilon*/, const MaterialParameter&, std::ostream& /*why*/) const {
        return true;
    }
    // A law whose state the increment's strain sets (a reversal ratio fixed
    // at load reversal) is told the committed state before each integration.
    virtual void startIncrement(const Tensor2& /*sigma*/, const MaterialParameter&) {}
    // Such state follows the material's commit and revert and its restart
    // record (stateSize values).
    virtual void commitState() {}
    virtual void revertState() {}
    virtual int stateSize() const { return 0; }
    virtual void saveState(double*) const {}
    virtual void loadState(const double*) {}
};

// newObj of a component class: a copy.
template <class Derived, class Base>
class Cloneable : public Base {
public:
    using Base::Base;
    Base* newObj() const override { return new Derived(static_cast<const Derived&>(*this)); }
};

// Shared tensor helpers of the components.
inline Tensor2 delta() { return elastoplastic::kronecker(); }
// Symmetric fourth-order identity 0.5 (d_ik d_jl + d_il d_jk).
Tensor4 symmetricIdentity();
// d_ij d_kl.
Tensor4 deltaDelta();

}  // namespace new_template

#endif
