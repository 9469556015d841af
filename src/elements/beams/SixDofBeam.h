#ifndef VESK_ELEMENTS_BEAMS_SIXDOFBEAM_H
#define VESK_ELEMENTS_BEAMS_SIXDOFBEAM_H

#include "domain/GroundMotionLoad.h"
#include "elements/beams/TwoNodeElement.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

class CrdTransf;
class ElementWork;

// What the beams between two six-DOF nodes share: the binding to nodes with
// six DOFs each, the applied loads that act through the element's mass
// (self weight, support-motion inertia), the inertia forces of the nodes'
// accelerations, and the consistent mass of a straight prismatic member.
// The element's DOFs are node I's three translations and three rotations,
// then node J's, in global axes. A class gives its name (for messages) and
// its 12x12 global mass (formMass); the density rho is mass per volume.
class SixDofBeam : public TwoNodeElement {
public:
    SixDofBeam(int tag, int classTag, int nodeI, int nodeJ, double rho);

    int getNumDOF() override { return 12; }
    void zeroLoad() override;
    // The element's load vector Q, subtracted from the resisting force.
    const Vector& getLoadVector() const { return Q; }
    // Q, for a class that takes no member loads.
    const Vector& getAppliedLoads() override { return Q; }

    // The local consistent mass (12x12, local DOF order) of a member of
    // mass m = rho A L, length L, area A, second moments Iz, Iy about the
    // local axes and polar moment J (rotary and torsional inertia; zero
    // moments give the cubic-interpolation mass without them).
    static void consistentMass(double m, double L, double A, double Iz, double Iy, double J, Matrix& local);

protected:
    // Finds both nodes and checks that each has six DOFs: 0, or -1 after
    // "<type> element <tag>: node <tag> does not exist" (or "has 3 DOFs"),
    // the element left unattached.
    int findSixDofNodes(Domain* domain) { return findBeamNodes(domain, 6, false, 6); }

    // The transformation's initialize, bound to the element's nodes: 0, or
    // its code after a message. A plane vector along the member is named
    // with the element (reportPlaneVectorAlongAxis); any other fault adds
    // "<type> element <tag>: <what>" to the transformation's own words.
    int initializeTransformation(CrdTransf& transformation, const char* what);

    // The mass (formMass, with work) is formed into storage of the call by
    // the three below.
    // Q += M g, g the acceleration (3 global components, times the factor)
    // at every translation: the self weight of the element's mass.
    void addSelfWeight(const Vector& acceleration, double factor);
    // Q -= M r, r the nodes' shares of a ground acceleration, that load
    // kept in groundLoad too; -1 with
    // "<type> element <tag>: a node's share of the ground acceleration has
    // not six entries" when a node's share has not six entries.
    int addSupportInertia(const Vector& groundAcceleration);
    // P += M a with a the nodes' trial accelerations.
    void addInertiaForces(Vector& P, ElementWork& work);
    // The loads of a class that takes member loads, as nodal forces: Q and
    // the end forces of the member loads, those in balance with their
    // fixed-end basic forces q0 (axial, moments about z at I and J, about y
    // at I and J) and their fixed-end reactions p0 (the transformation's
    // order), taken with the opposite sign (the loads the nodes carry). Kept
    // per thread until the next call.
    const Vector& withMemberLoads(CrdTransf& transformation, const double (&q0)[5], const double (&p0)[5]);
    // Entries 6a..6a+5 of out: node a's values of one kind (I then J).
    void gather(const Vector& (Node::*get)(), double (&out)[12]) const;

    double rho = 0.0;
    Vector Q{12};
    // The part of Q that a ground acceleration puts on the mass, which the
    // forces a class writes as its own leave out.
    GroundMotionLoad groundLoad;
};

#endif
