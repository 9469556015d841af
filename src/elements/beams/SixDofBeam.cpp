/*
 * Turns accelerations into nodal forces through the 12x12 mass that a derived class forms. Self
 * weight and support motion gather in Q until zeroLoad, while the inertia of the nodes' own
 * accelerations goes straight into the caller's vector. The nodes must be bound before any of the
 * methods that read them or set up the transformation. withMemberLoads joins Q with the end forces
 * of member loads, and consistentMass supplies a local mass matrix.
 */
#include "elements/beams/SixDofBeam.h"

#include <iostream>

#include "domain/Domain.h"
#include "domain/ElementWork.h"
#include "domain/Node.h"
#include "transformations/CrdTransf.h"

SixDofBeam::SixDofBeam(int tag, int classTag, int nodeI, int nodeJ, double rho)
    : TwoNodeElement(tag, classTag, nodeI, nodeJ, 6), rho(rho) {}

// The two are cleared together because groundLoad describes a part of Q.
void SixDofBeam::zeroLoad() {
    Q.Zero();
    groundLoad.zero();
}

int SixDofBeam::initializeTransformation(CrdTransf& transformation, const char* what) {
    const int code = transformation.initialize(theNodes[0], theNodes[1]);
    if (code == 0) return 0;
    // A code of -3 whose vector and axis cannot be had falls through to the general message.
    double v[3], axis[3];
    if (code == -3 && transformation.planeVectorAndAxis(v, axis))
        reportPlaneVectorAlongAxis(std::cerr, statementType().c_str(), getTag(), connectedExternalNodes(0),
                                   connectedExternalNodes(1), v, axis);
    else if (code == -2)
        std::cerr << statementType() << " element " << getTag() << " has zero length: its two ends coincide, so "
                  << "its coordinate transformation cannot be set up" << std::endl;
    else
        std::cerr << statementType() << " element " << getTag() << ": " << what << std::endl;
    return code;
}

void SixDofBeam::gather(const Vector& (Node::*get)(), double (&out)[12]) const {
    for (int a = 0; a < 2; ++a) {
        const Vector& v = (theNodes[a]->*get)();
        for (int k = 0; k < 6; ++k) out[6 * a + k] = v(k);
    }
}

void SixDofBeam::addSelfWeight(const Vector& acceleration, double factor) {
    double m[144];
    Matrix M(m, 12, 12);
    formMass(M, ElementWork::ofThisThread());
    // Rotational entries stay zero, yet the sum below runs over all twelve rows, so mass terms
    // that couple translation and rotation put end moments into Q.
    double g[12] = {};
    for (int a = 0; a < 2; ++a)
        for (int k = 0; k < 3; ++k) g[6 * a + k] = factor * acceleration(k);
    for (int i = 0; i < 12; ++i) {
        double s = 0.0;
        for (int j = 0; j < 12; ++j) s += M(i, j) * g[j];
        Q(i) += s;
    }
}

int SixDofBeam::addSupportInertia(const Vector& groundAcceleration) {
    double r[12];
    for (int a = 0; a < 2; ++a) {
        // Returns before the mass is formed and before Q or groundLoad changes.
        if (!groundAccelerationAtNode(a, groundAcceleration, 6, r + 6 * a)) return -1;
    }
    double m[144];
    Matrix M(m, 12, 12);
    formMass(M, ElementWork::ofThisThread());
    double values[12];
    Vector load(values, 12);
    for (int i = 0; i < 12; ++i) {
        double s = 0.0;
        for (int j = 0; j < 12; ++j) s += M(i, j) * r[j];
        load(i) = -s;
    }
    groundLoad.add(load, Q);
    return 0;
}

void SixDofBeam::addInertiaForces(Vector& P, ElementWork& work) {
    double a[12];
    gather(&Node::getTrialAccel, a);
    double m[144];
    Matrix M(m, 12, 12);
    formMass(M, work);
    for (int i = 0; i < 12; ++i) {
        double s = 0.0;
        for (int j = 0; j < 12; ++j) s += M(i, j) * a[j];
        P(i) += s;
    }
}

const Vector& SixDofBeam::withMemberLoads(CrdTransf& transformation, const double (&q0)[5], const double (&p0)[5]) {
    thread_local Vector loads(12);
    // The sixth basic force, torsion, is zero: q0 has no entry for it.
    double basic[6] = {q0[0], q0[1], q0[2], q0[3], q0[4], 0.0}, reactions[5];
    for (int i = 0; i < 5; ++i) reactions[i] = p0[i];
    const Vector q(basic, 6), r(reactions, 5);
    transformation.globalResistingForce(q, r, loads);
    // Flips the end forces to the loads the nodes carry and adds Q in one step, so Q keeps its own
    // sign.
    loads.addVector(-1.0, Q, 1.0);
    return loads;
}

// rz, ry and rx are moments over the area; a zero area drops these terms instead of dividing by
// zero. As a check, the y translations give 2 * 13/35 + 2 * 9/70 = 1, the whole mass, with the rz
// parts cancelling. Under a uniform y acceleration, row 5 gives 11 L/210 + 13 L/420 = L/12, the
// fixed-end moment of a uniform load.
void SixDofBeam::consistentMass(double m, double L, double A, double Iz, double Iy, double J, Matrix& ml) {
    ml.Zero();
    // Upper entries (row, column, value per unit m); the lower ones mirror them.
    const double rz = A != 0.0 ? Iz / A : 0.0;
    const double ry = A != 0.0 ? Iy / A : 0.0;
    const double rx = A != 0.0 ? J / A : 0.0;
    const double L2 = L * L;
    const struct {
        int i, j;
        double v;
    } entries[] = {
        {0, 0, 1.0 / 3.0},
        {6, 6, 1.0 / 3.0},
        {0, 6, 1.0 / 6.0},
        {1, 1, 13.0 / 35.0 + 6.0 * rz / (5.0 * L2)},
        {7, 7, 13.0 / 35.0 + 6.0 * rz / (5.0 * L2)},
        {2, 2, 13.0 / 35.0 + 6.0 * ry / (5.0 * L2)},
        {8, 8, 13.0 / 35.0 + 6.0 * ry / (5.0 * L2)},
        {1, 7, 9.0 / 70.0 - 6.0 * rz / (5.0 * L2)},
        {2, 8, 9.0 / 70.0 - 6.0 * ry / (5.0 * L2)},
        {1, 5, 11.0 * L / 210.0 + rz / (10.0 * L)},
        {7, 11, -11.0 * L / 210.0 - rz / (10.0 * L)},
        {2, 4, -11.0 * L / 210.0 - ry / (10.0 * L)},
        {8, 10, 11.0 * L / 210.0 + ry / (10.0 * L)},
        {1, 11, -13.0 * L / 420.0 + rz / (10.0 * L)},
        {5, 7, 13.0 * L / 420.0 - rz / (10.0 * L)},
        {2, 10, 13.0 * L / 420.0 - ry / (10.0 * L)},
        {4, 8, -13.0 * L / 420.0 + ry / (10.0 * L)},
        {3, 3, rx / 3.0},
        {9, 9, rx / 3.0},
        {3, 9, rx / 6.0},
        {4, 4, L2 / 105.0 + 2.0 * ry / 15.0},
        {10, 10, L2 / 105.0 + 2.0 * ry / 15.0},
        {5, 5, L2 / 105.0 + 2.0 * rz / 15.0},
        {11, 11, L2 / 105.0 + 2.0 * rz / 15.0},
        {4, 10, -L2 / 140.0 - ry / 30.0},
        {5, 11, -L2 / 140.0 - rz / 30.0},
    };
    // Writing both places keeps the matrix symmetric; pairs not listed stay zero from the clearing
    // above.
    for (const auto& e : entries) ml(e.i, e.j) = ml(e.j, e.i) = m * e.v;
}
