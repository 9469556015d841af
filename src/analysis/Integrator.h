#ifndef VESK_ANALYSIS_INTEGRATOR_H
#define VESK_ANALYSIS_INTEGRATOR_H

#include <iosfwd>

#include "domain/MovableObject.h"

class FE_Element;
class DOF_Group;
class Vector;
class ID;

// Root of the integrators. Element and nodal contributions are formed by a
// call and a call-back: an FE element or DOF group asked for its tangent or
// residual with this integrator calls back formEleTangent, formEleResidual,
// formNodTangent or formNodUnbalance, which tell it what to add with which
// factors.
class Integrator : public MovableObject {
public:
    explicit Integrator(int classTag) : MovableObject(classTag) {}
    ~Integrator() override = default;

    virtual int domainChanged() { return 0; }
    virtual int formEleTangent(FE_Element* theEle) = 0;
    virtual int formNodTangent(DOF_Group* theDof) = 0;
    virtual int formEleResidual(FE_Element* theEle) = 0;
    virtual int formNodUnbalance(DOF_Group* theDof) = 0;
    // Copies the last solution at the given equation numbers into result.
    virtual int getLastResponse(Vector& result, const ID& equations) = 0;
    virtual void Print(std::ostream& s, int flag = 0) = 0;
};

#endif
