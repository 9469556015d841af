#ifndef VESK_ELEMENTS_CONTACT_CONTACTPOLICIES_H
#define VESK_ELEMENTS_CONTACT_CONTACTPOLICIES_H

#include <cmath>

#include "elements/contact/ContactData.h"

class Matrix;
class Node;
class Vector;

// The policies the contact element template is built from (ContactElement.h):
//   Frame:     how the local frame L is made;
//   Measure:   how relative displacements become gaps and local forces become
//              nodal forces (here: forces on the relative displacement itself);
//   Coupling:  the nodes' DOFs and how local blocks are placed among them
//              (here: two solid nodes, 3 + 3 DOFs);
//   NormalLaw: the force along n as a function of the normal gap;
//   ShearLaw:  the tangential force, which may be bounded by friction.

// ============================================================ frames

// A frame from the contact normal a user gives, of any length: n is its unit
// vector; t1 and t2 complete a right-handed frame. A normal along the global
// z axis (|n_x| and |n_y| below 1e-5) takes t2 = (0, 1, 0) and t1 = t2 x n;
// any other takes t1 = n x (0, 0, 1) and t2 = n x t1. The frame is fixed for
// the life of the element.
struct NormalVectorFrame {
    static constexpr int vectorArguments = 3;
    // Fills d.L from d.normal_vector. A vector of zero (or not finite) length
    // has no direction: L is left zero and the answer is false.
    static bool build(ContactData& d);
};

// The global axes: t1, t2, n are x, y, z (a stick acts alike in all directions).
struct GlobalFrame {
    static constexpr int vectorArguments = 0;
    static bool build(ContactData& d) {
        d.L = contact::diagonal(1.0, 1.0, 1.0);
        return true;
    }
};

// ============================================================ measures

// The gap is the relative displacement itself and the law's forces act on the
// nodes as they are: stiffnesses in force per length.
struct ForceMeasure {
    static constexpr double gapFactor(const ContactData&) { return 1.0; }
    static constexpr double stiffnessFactor(const ContactData&) { return 1.0; }
    static constexpr double forceFactor(const ContactData&) { return 1.0; }
    static constexpr double dampingFactor(const ContactData&) { return 1.0; }
};

// ============================================================ couplings

// Two solid nodes of three translational DOFs each: element DOFs 0 to 2 are
// node 1's x, y, z, 3 to 5 node 2's. A global 3 x 3 block S between the
// relative displacement and the force enters as [[S, -S], [-S, S]], a global
// force f as -f at node 1 and +f at node 2.
struct SolidPairCoupling {
    static constexpr int nodes = 2;
    static constexpr int NDOF = 6;
    static constexpr int dofsAtNode[2] = {3, 3};

    // Current position of node 2 minus that of node 1: coordinates plus
    // trial displacements.
    static Vec3 relativePosition(Node* const (&n)[2]);
    static Vec3 relativeVelocity(Node* const (&n)[2]);
    static void placeStiffness(const Mat3& S, Matrix& K);
    static void placeForce(const Vec3& f, Vector& F);
    static void addForce(const Vec3& f, Vector& F);
};

// ============================================================ normal laws
//
// A normal law answers, for a closed contact:
//   tangent(d, gn):   the normal tangent kn at the trial normal gap gn (it may
//                     keep it in d.axial_stiffness);
//   force(d, gn, tAn, delgn): the normal force, from the trial gap, the
//                     committed force and the normal part of the gap
//                     increment after first touch;
// and says whether an open gap carries nothing (opens), whether the first
// part of a closing step before first touch is left out (firstTouch), and
// whether the law depends on the committed state (incremental: then an update
// at an unchanged gap is skipped).

// Penalty spring in compression, no tension: the force builds up from the
// committed force with kn, counted from first touch.
struct HardNormalLaw {
    static constexpr bool opens = true;
    static constexpr bool firstTouch = true;
    static constexpr bool incremental = true;
    static double tangent(ContactData& d, double) { return d.axial_stiffness; }
    static double force(const ContactData& d, double, double tAn, double delgn) {
        return tAn + d.axial_stiffness * delgn;
    }
    template <class Traits>
    static void prepare(ContactData&, int) {}
};

// Exponential stiffening in compression, no tension: F = kn0 g e^(-beta g)
// with tangent kn0 e^(-beta g) (1 - beta g) up to kmax, reached at the gap
// delmax; beyond it the straight line of slope kmax through F(delmax). The
// current tangent is kept in axial_stiffness.
struct SoftNormalLaw {
    static constexpr bool opens = true;
    static constexpr bool firstTouch = true;
    static constexpr bool incremental = true;
    static double tangent(ContactData& d, double gn) {
        const double k = d.initial_axial_stiffness * std::exp(-d.stiffening_rate * gn) * (1.0 - d.stiffening_rate * gn);
        d.axial_stiffness = k < d.max_axial_stiffness ? k : d.max_axial_stiffness;
        return d.axial_stiffness;
    }
    // The branch follows the stored tangent: on the cap, the straight line.
    static double force(const ContactData& d, double gn, double, double) {
        if (d.axial_stiffness == d.max_axial_stiffness)
            return d.max_axial_stiffness * (gn - d.delmax) +
                   d.initial_axial_stiffness * d.delmax * std::exp(-d.stiffening_rate * d.delmax);
        return d.initial_axial_stiffness * gn * std::exp(-d.stiffening_rate * gn);
    }
    // Starts the tangent at kn0, fixes delmax from the constants and writes the construction check's
    // message (on the standard output) when the search missed the cap.
    template <class Traits>
    static void prepare(ContactData& d, int tag) {
        prepareCap(d, tag, Traits::capMessage);
    }
    static void prepareCap(ContactData& d, int tag, const char* message);

    // The penetration x >= 0 at which kn0 e^(beta x) (1 + beta x) reaches
    // kmax, by the recursive bisection getDelmax(0, 1000, 0, kmax/kn0,
    // kmax/(2 kn0)); the search runs once per distinct (kn0, beta, kmax) in
    // the program and its result is reused.
    static double capPenetration(double kn0, double beta, double kmax);
    // The bisection itself (level, max_level, lower, upper, x); res is the
    // residual of the latest point evaluated.
    static double getDelmax(int level, int max_level, double lower, double upper, double x, double kn0, double beta,
                            double kmax, double& res);
};

// A linear spring in tension and compression on the whole gap: nothing
// separates, nothing depends on the committed state.
struct LinearBondedLaw {
    static constexpr bool opens = false;
    static constexpr bool firstTouch = false;
    static constexpr bool incremental = false;
    static double tangent(ContactData& d, double) { return d.axial_stiffness; }
    static double force(const ContactData& d, double gn, double, double) { return d.axial_stiffness * gn; }
    template <class Traits>
    static void prepare(ContactData&, int) {}
};

// ============================================================ shear laws
//
// apply(d, kn, p, delg, t, C, slip) completes the law for a closed contact:
// given the normal tangent kn, the normal force p and the gap increment delg
// (after first touch), it writes the local force t (normal component p), the
// local tangent C and the slip of this update.

// An elastic spring kt from the committed force, bounded by Coulomb friction
// mu |p|: elastic predictor, return along the predictor's tangential
// direction, consistent tangent while sliding. When the cone is exceeded
// with no normal force to carry friction, the tangential force is zero and
// the normal force stays (tangent diag(0, 0, kn)).
struct CoulombShear {
    static constexpr bool incremental = true;
    static constexpr bool checksCompatibility = true;
    static void apply(const ContactData& d, double kn, double p, const Vec3& delg, Vec3& t, Mat3& C, Vec3& slip);
};

// Linear tangential springs on the whole tangential gap, without limit.
struct ElasticShear {
    static constexpr bool incremental = false;
    static constexpr bool checksCompatibility = false;
    static void apply(const ContactData& d, double kn, double p, const Vec3&, Vec3& t, Mat3& C, Vec3&) {
        const double kt = d.shear_stiffness;
        C = contact::diagonal(kt, kt, kn);
        t = {kt * d.g[0], kt * d.g[1], p};
    }
};

#endif
