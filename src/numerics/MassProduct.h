#ifndef VESK_NUMERICS_MASSPRODUCT_H
#define VESK_NUMERICS_MASSPRODUCT_H

#include <type_traits>

#include "numerics/Vector.h"

// y = M x with the model's global mass matrix, formed element by element so
// that no global mass matrix is stored.
class MassProduct {
public:
    virtual ~MassProduct() = default;
    virtual void multiply(const Vector& x, Vector& y) = 0;
};

// The mass product of an analysis model: the masses of its FE elements and
// of its DOF groups (nodal masses), each through getM_Force(x, 1.0)
// assembled at its equation numbers. Model needs getFEs() and getDOFs(),
// iterators whose call operator returns the next element or group (null at
// the end), each with getM_Force(const Vector&, double) and getID().
template <class Model>
class ModelMassProduct : public MassProduct {
public:
    explicit ModelMassProduct(Model& theModel) : model(theModel) {}

    void multiply(const Vector& x, Vector& y) override {
        y.Zero();
        auto& elements = model.getFEs();
        while (auto* element = elements()) y.Assemble(element->getM_Force(x, 1.0), element->getID(), 1.0);
        auto& groups = model.getDOFs();
        while (auto* group = groups()) y.Assemble(group->getM_Force(x, 1.0), group->getID(), 1.0);
    }

private:
    Model& model;
};

#endif
