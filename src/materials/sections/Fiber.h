#ifndef VESK_MATERIALS_SECTIONS_FIBER_H
#define VESK_MATERIALS_SECTIONS_FIBER_H

#include <memory>
#include <ostream>

#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/MovableObject.h"
#include "numerics/TaggedObject.h"
#include "numerics/Vector.h"

class Information;
class NDMaterial;
class UniaxialMaterial;

// One small area of a beam cross-section at a fixed point (y, z) of the
// section's local axes, carrying its own material: it turns the section
// deformations into the strain of its material and returns its share of the
// section's resultants and tangent. A fibre is not a material.
class Fiber : public TaggedObject, public MovableObject {
public:
    Fiber(int tag, int classTag) : TaggedObject(tag), MovableObject(classTag) {}
    ~Fiber() override;

    virtual int setTrialFiberStrain(const Vector& deformation) = 0;
    virtual const Vector& getFiberStressResultants() = 0;
    virtual const Matrix& getFiberTangentStiffContr() = 0;
    virtual int commitState() = 0;
    virtual int revertToLastCommit() = 0;
    virtual int revertToStart() = 0;
    virtual Fiber* getCopy() = 0;
    virtual int getOrder() = 0;
    virtual const ID& getType() = 0;
    virtual int setResponse(const char**, int, std::ostream&) { return 0; }
    virtual int getResponse(int, Information&) { return -1; }
    virtual void getFiberLocation(double& y, double& z) = 0;
    virtual double getArea() = 0;
    virtual UniaxialMaterial* getMaterial() { return nullptr; }
    virtual NDMaterial* getNDMaterial() { return nullptr; }
    // Zeros of the fibre's order, made at the first call; both arguments
    // are ignored.
    virtual const Vector& getFiberSensitivity(int, bool);
    virtual int commitSensitivity(const Vector&, int, int) { return -1; }

private:
    std::unique_ptr<Vector> sensitivity;
};

#endif
