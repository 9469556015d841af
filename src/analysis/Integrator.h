#ifndef VESK_ANALYSIS_INTEGRATOR_H
#define VESK_ANALYSIS_INTEGRATOR_H

#include <iosfwd>

#include "numerics/MovableObject.h"

class AssemblyWork;
class FE_Element;
class DOF_Group;
class Element;
class Matrix;
class Vector;
class ID;

// The factors of mass, damping and stiffness in the tangent that an
// integrator forms from a node's or an element's matrices. A DOF group that
// keeps its nodal tangent between calls (a node with a penalty stiffness),
// and an FE element that keeps its element's (an element whose matrices never
// change), reuse it only while the integrator asks for the same factors; the
// comparison is exact, since any change of a coefficient (a new step size,
// another step kind, another scheme) makes another matrix. An integrator
// that does not declare its factors (known false) has the tangent formed at
// every call.
struct NodalTangentFactors {
    double mass = 0.0;
    double damping = 0.0;
    double stiffness = 0.0;
    bool known = false;

    bool sameAs(const NodalTangentFactors& other) const {
        return known && other.known && mass == other.mass && damping == other.damping &&
               stiffness == other.stiffness;
    }
};

// Root of the integrators. Element and nodal contributions are formed by a
// call and a call-back: an FE element or DOF group asked for its tangent or
// residual with this integrator calls back formEleTangent, formEleResidual,
// formNodTangent or formNodUnbalance, which tell it what to add with which
// factors, in the work storage of the assembling thread it was asked with.
class Integrator : public MovableObject {
public:
    explicit Integrator(int classTag) : MovableObject(classTag) {}
    ~Integrator() override = default;

    virtual int domainChanged() { return 0; }
    virtual int formEleTangent(FE_Element* theEle, AssemblyWork& work) = 0;
    virtual int formNodTangent(DOF_Group* theDof, AssemblyWork& work) = 0;
    virtual int formEleResidual(FE_Element* theEle, AssemblyWork& work) = 0;
    virtual int formNodUnbalance(DOF_Group* theDof, AssemblyWork& work) = 0;
    // What formNodTangent forms the nodal tangent with; see
    // NodalTangentFactors.
    virtual NodalTangentFactors nodalTangentFactors() const { return {}; }
    // What formEleTangent forms an element's tangent with (the stiffness
    // factor is that of the current or the initial stiffness, as the
    // tangent flag says); see NodalTangentFactors.
    virtual NodalTangentFactors tangentFactors() const { return {}; }
    // Which of the element's own matrices formEleTangent would copy unscaled
    // into the tangent (so an FE element may form that matrix straight into
    // its tangent), or Combined where the tangent combines more.
    enum class ElementTangent { Combined, Current, Initial };
    virtual ElementTangent elementTangentAlone() const { return ElementTangent::Combined; }
    // Copies the last solution at the given equation numbers into result.
    virtual int getLastResponse(Vector& result, const ID& equations) = 0;
    virtual void Print(std::ostream& s, int flag = 0) = 0;
};

#endif
