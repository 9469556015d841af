#ifndef VESK_DOMAIN_ACCELERATIONFIELD_H
#define VESK_DOMAIN_ACCELERATIONFIELD_H

#include "domain/DomainComponent.h"
#include "numerics/Vector.h"

// A tagged three-component acceleration (global x, y, z) that self-weight
// loads copy when they are made.
class AccelerationField : public DomainComponent {
public:
    static constexpr int classTagAccelerationField = 130000;

    AccelerationField(int tag, double ax, double ay, double az);

    Vector& getAccelerationFieldVector() { return acceleration; }

    void Print(std::ostream&, int = 0) override {}
    // Acceleration fields have no record of their own: a restart file keeps
    // them in a section after the model (restart/RestartTrailer.h).
    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

private:
    Vector acceleration;
};

#endif
