#ifndef VESK_ELEMENTS_CONTACT_CONTACTPOLICIES_H
#define VESK_ELEMENTS_CONTACT_CONTACTPOLICIES_H

#include <algorithm>
#include <cmath>

#include "elements/contact/ContactData.h"

class Element;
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
// vector; t1 and t2 complete a right-handed orthonormal frame. A normal along
// the global z axis (|n_x| and |n_y| below 1e-5) takes t1 = (0, 1, 0) x n
// (+x or -x to within 1e-5) and t2 = n x t1 ((0, 1, 0) to within 1e-5); any
// other takes t1 = n x (0, 0, 1) and t2 = n x t1. The frame is fixed for the
// life of the element.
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

// A measure says what the laws work on: the gap is the relative displacement
// in the frame divided by gapLength; a local tangent C enters the stiffness
// as stiffnessFactor x B^T C B, a local force t the nodal forces as
// forceFactor x B^T t, dashpot coefficients the damping as dampingFactor x
// B^T diag(ct, ct, cn) B. A measure perArea needs the contact area, which
// the element fixes once (ContactElement::UpdateElement).

// The gap is the relative displacement itself and the law's forces act on the
// nodes as they are: stiffnesses in force per length.
struct ForceMeasure {
    static constexpr bool perArea = false;
    static constexpr double gapLength(const ContactData&) { return 1.0; }
    static constexpr double stiffnessFactor(const ContactData&) { return 1.0; }
    static constexpr double forceFactor(const ContactData&) { return 1.0; }
    static constexpr double dampingFactor(const ContactData&) { return 1.0; }
};

// Laws per unit area of a shear zone of length L: the gap is a gap strain
// (gap / L), the law's forces are stresses (Pa) acting on the contact area A,
// its stiffnesses and dashpots moduli (Pa, Pa s): stiffness (A / L) B^T C B,
// force A B^T t, damping (A / L) B^T diag(ct, ct, cn) B.
struct StressMeasure {
    static constexpr bool perArea = true;
    static double gapLength(const ContactData& d) { return d.shear_zone; }
    static double stiffnessFactor(const ContactData& d) { return d.area / d.shear_zone; }
    static double forceFactor(const ContactData& d) { return d.area; }
    static double dampingFactor(const ContactData& d) { return d.area / d.shear_zone; }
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
    static constexpr bool fluidPenalty = false;

    // Current position of node 2 minus that of node 1 as the contact `from`
    // measures it: their coordinates plus their trial displacements since
    // the contact joined the model (Element::activationDisplacement), so
    // that a contact added where its nodes had moved starts at the offset
    // its nodes were given.
    static Vec3 relativePosition(Node* const (&n)[2], const Element& from);
    static Vec3 relativeVelocity(Node* const (&n)[2]);
    static void placeStiffness(const Mat3& S, Matrix& K);
    static void placeForce(const Vec3& f, Vector& F);
    static void addForce(const Vec3& f, Vector& F);
};

// A u-p-U node (solid displacement 0-2, pore pressure 3, fluid displacement
// 4-6) and a solid node (7-9). The contact acts between node 1's skeleton
// and node 2: a block S enters on DOFs 0-2 and 7-9, a force -f at 0-2 and +f
// at 7-9. A penalty along n ties node 1's fluid to node 2: its block P on
// DOFs 4-6 and 7-9 (summed with the contact's on 7-9), its force -f at 4-6
// and +f at 7-9. The pore pressure (DOF 3) takes no part.
struct UpUCoupling {
    static constexpr int nodes = 2;
    static constexpr int NDOF = 10;
    static constexpr int dofsAtNode[2] = {7, 3};
    static constexpr bool fluidPenalty = true;

    static Vec3 relativePosition(Node* const (&n)[2], const Element& from);
    // Position of node 1's fluid minus that of node 2 (as relativePosition).
    static Vec3 fluidRelativePosition(Node* const (&n)[2], const Element& from);
    static Vec3 relativeVelocity(Node* const (&n)[2]);
    // Zeroes K, then places S on the contact DOFs.
    static void placeStiffness(const Mat3& S, Matrix& K);
    static void addPenaltyStiffness(const Mat3& P, Matrix& K);
    static void placeForce(const Vec3& f, Vector& F);
    static void addForce(const Vec3& f, Vector& F);
    static void addPenaltyForce(const Vec3& f, Vector& F);
};

// ============================================================ normal laws
//
// A normal law answers, for a closed contact:
//   tangent(d, gn):   the normal tangent kn at the trial normal gap gn (it may
//                     keep it in d.axial_stiffness);
//   force(d, gn, tAn, delgn): the normal force, from the trial gap, the
//                     committed force and the normal part of the gap
//                     increment after first touch;
//   toStart(d):       the stiffness it keeps back at the contact's start;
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
    static bool prepare(ContactData&, int) { return true; }
    static void toStart(ContactData&) {}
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
    // Starts the tangent at kn0 and fixes delmax from the constants; false, after a message that
    // opens with the contact's statement and names its constants, when no penetration reaches the
    // cap (the contact is then not made).
    template <class Traits>
    static bool prepare(ContactData& d, int tag) {
        return prepareCap(d, tag, Traits::statement);
    }
    // The tangent back at kn0, as prepare starts it.
    static void toStart(ContactData& d) { d.axial_stiffness = d.initial_axial_stiffness; }
    static bool prepareCap(ContactData& d, int tag, const char* statement);
    // The work of the law's force from first touch to the normal gap gn
    // (0 for gn >= 0): (kn0 / beta^2) (1 - e^(-beta gn) (1 + beta gn)) up to
    // delmax, the straight line's on from there.
    static double energy(const ContactData& d, double gn);

    // The penetration x >= 0 at which kn0 e^(beta x) (1 + beta x) reaches
    // kmax, by the recursive bisection getDelmax(0, 1000, 0, u, u/2) on
    // u = kmax/kn0, or on u = ln(kmax/kn0)/beta where that is larger (the
    // root lies below it: e^y (1 + y) > e^y); the search runs once per
    // distinct (kn0, beta, kmax) in the program and its result is reused.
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
    static bool prepare(ContactData&, int) { return true; }
    static void toStart(ContactData&) {}
};

// ============================================================ shear laws
//
// The branch an update of a shear law took, as bits: an update whose
// difference neighbour takes another branch lies at a jump of the law (the
// peak passed, the residual reached, friction without normal force), across
// which the element differentiates from one side only. Open is the
// element's, for a gap that opens.
namespace ShearBranch {
inline constexpr int Elastic = 0;
inline constexpr int Plastic = 1;
inline constexpr int PeakPassed = 2;     // the bound of the back stress reached (pre_peak false)
inline constexpr int SoftenedWhole = 4;  // past the peak: the softening step taken whole
inline constexpr int ResidualReached = 8;
inline constexpr int NoCapacity = 32;    // a slide without normal force: no tangential force
inline constexpr int Open = 16;
}  // namespace ShearBranch
//
// startTangent(d, kn), where a law has it, is the tangent a step starts
// from at a closed committed state that slid, kn the normal law's tangent
// there: the law's elastic one. A Coulomb slide holds nothing along it, and
// its committed state lies on the friction bound, where the law has no
// derivative: a gap increment that carries the slide on meets the bound at
// once, any other (a reversal, a pressure that grows) sticks. From the
// sliding tangent the step's first iteration would go until the elements
// beside the contact alone balance its friction, far past the range in
// which it sticks (twice the friction over the shear stiffness), and the
// next one back past it the other way, for ever. A hardening law's slide
// keeps a stiffness along it, and a step starts from its tangent.
//
// apply(d, kn, p, delg, t, C, slip) completes the law for a closed contact:
// given the normal tangent kn, the normal force p and the gap increment delg
// (after first touch), it writes the local force t (normal component p), the
// local tangent C and the slip of this update, and answers its branch
// (ShearBranch). Every law returns from the
// committed state with the step's whole increment, so that the force of a
// gap is the same whatever the iterations before it. A law whose tangent is
// formed by differences (tangentByDifferences) leaves the elastic moduli in
// C and answers which branch of its corrector it took; the element
// differentiates the law's force over the gap (ContactElement::update).

// The shear stiffness of a Coulomb law at the start and at the end of a
// step: a constant kt, or kt times the normal pressure over the reference
// pressure, the committed pressure at the start and the normal law's at the
// end. Along the step the pressure moves linearly between the two, as the
// gap does, and so does a stiffness that follows it.
struct ConstantShearStiffness {
    static constexpr bool followsPressure = false;
    static double atStart(const ContactData& d) { return d.shear_stiffness; }
    static double atEnd(const ContactData& d, double) { return d.shear_stiffness; }
};
struct PressureShearStiffness {
    static constexpr bool followsPressure = true;
    static double atStart(const ContactData& d) {
        return std::max(0.0, -d.tA[2]) * d.shear_stiffness / contact::reference_pressure;
    }
    static double atEnd(const ContactData& d, double p) {
        return std::max(0.0, -p) * d.shear_stiffness / contact::reference_pressure;
    }
};

// An elastic spring kt from the committed force, bounded by Coulomb friction
// mu |p|: elastic predictor, return along the predictor's tangential
// direction, consistent tangent while sliding. When the cone is exceeded
// with no normal force to carry friction, the tangential force is zero and
// the normal force stays (tangent diag(0, 0, kn)). Answers the branch.
int coulombReturn(const ContactData& d, double kt, double kn, double p, const Vec3& delg, Vec3& t, Mat3& C,
                  Vec3& slip);

// The tangential work, per volume of the shear zone, of the path a Coulomb
// return of the branch `branch` stands for, from the committed stress d.tA
// over the gap increment delg to the returned force t: the stress moving
// with the gap at the shear stiffness of the path, G0 at the start to G1 at
// the end linearly along it, up to the bound mu sigma, then the slide on the
// bound along the returned stress's direction, the pressure sigma moving
// from the committed one to -p in proportion to the increment, as the gap
// does. False where the return stands for no path (no normal force to carry
// friction, nothing tangential to return along).
bool coulombPathWork(const ContactData& d, double G0, double G1, double p, const Vec3& delg, const Vec3& t, int branch,
                     double& work);

template <class ShearStiffness>
struct CoulombShearOf {
    static constexpr bool incremental = true;
    // A shear stiffness that follows the predicted pressure changes the
    // stress with the normal gap in stick and the slide's direction with it,
    // which the return's own tangent leaves out: that force is differentiated.
    static constexpr bool tangentByDifferences = ShearStiffness::followsPressure;
    static constexpr bool checksCompatibility = true;
    // Forms the tangential work of its path when asked (ContactData::path_wanted).
    static constexpr bool pathWork = true;
    static Mat3 startTangent(const ContactData& d, double kn) {
        const double kt = ShearStiffness::atStart(d);
        return contact::diagonal(kt, kt, kn);
    }
    static int apply(ContactData& d, double kn, double p, const Vec3& delg, Vec3& t, Mat3& C, Vec3& slip) {
        // The elastic stress change is the integral of the shear stiffness
        // over the gap increment: the mean of its ends for a stiffness linear
        // along the step. The return meets the bound where that path does
        // and ends, as the slide on it, at mu |p| along the predictor.
        const double G0 = ShearStiffness::atStart(d), G1 = ShearStiffness::atEnd(d, p);
        const double kt = 0.5 * (G0 + G1);
        const int branch = coulombReturn(d, kt, kn, p, delg, t, C, slip);
        d.path_known = d.path_wanted && coulombPathWork(d, G0, G1, p, delg, t, branch, d.path_work);
        return branch;
    }
};
using CoulombShear = CoulombShearOf<ConstantShearStiffness>;
// Elastic-perfectly-plastic shear of the stress-based contacts.
using StressCoulombShear = CoulombShearOf<PressureShearStiffness>;

// Non-linear hardening shear of the stress-based contacts, in stress-ratio
// space: with sigma the normal pressure, the shear stiffness is G = sigma kt /
// 1e5 and the yield surface the point-sized circle |t_s - sigma alpha| =
// sigma 1e-12 mu_r around sigma alpha, alpha the back-stress ratio. A step
// that starts inside the surface finds first yield by bisection; one or more
// corrector passes move alpha by a saturating (Armstrong-Frederick) rule of
// rate ha = kt / 1e5, bounded by mu_r; after a plastic step t_s = sigma alpha,
// so |alpha| is the mobilised friction. With softening, the bound is the
// peak friction P(sigma) = min(mu_lim, max(mu_r, mu_lim - r_d ln(sigma /
// 1e5))), carried from step to step and rescaled with the normal pressure;
// the hardening saturates at a twentieth above it, and once alpha would pass
// it, |alpha| softens from the peak towards mu_r along D(kappa) = Sa
// arctan(Sb kappa)^n, Sa = (mu_peak - mu_r) (2/pi)^n, alpha returned to the
// softened bound along the trial stress, on the softening curve of the
// peak at the step's pressure. Every step follows the law integrated along
// its slide, the tangential gap increment whatever the pressure does (the
// flow direction fixed within the step; a step of no slide moves only a
// back stress above a bound its pressure lowered, onto the bound): the
// hardening within the bound in closed form, the slide on the bound in at
// most 32 sub-steps, so that the peak is met at the slide the law meets it
// whatever the step and whatever back stress lies across the slide, and a
// turned path follows the law before the peak and past it. Past the peak the contact
// stays past it: hardening within the softened bound (a reversal) softens
// on from the kappa reached when it meets the bound again. Each update starts
// from the committed back stress, peak and phase (before or past the peak),
// so that the iterations of a step leave nothing in the state it commits.
//
// What differs between the laws is a Settings type:
//   softening        the peak friction and the softening branch;
//   yieldRatio       the size of the surface (k_y = yieldRatio mu_r);
//   passes, entryTolerance, relativeTolerance: the corrector's repeat rule;
//   slip             how the plastic gap increment is formed;
//   pressureFromLaw  sigma is |normal stress of the normal law| (else the
//                    pressure predicted from tA and kn delg_n).
enum class HardeningSlip {
    BackStressChange,     // the gap increment less (alpha - alpha_commit) / ha
    MultiplierDirection,  // Dlambda times the flow direction
    MultiplierIncrement,  // Dlambda times the gap increment beyond first yield
};

template <class Settings>
struct HardeningShear {
    static constexpr bool incremental = true;
    // The single corrector pass is no return to a surface that a closed
    // tangent could follow: its force is differentiated.
    static constexpr bool tangentByDifferences = true;
    // A peak friction that the back stress softens from.
    static constexpr bool softening = Settings::softening;
    static constexpr bool checksCompatibility = false;
    // Forms the tangential work of its path when asked (ContactData::path_wanted).
    static constexpr bool pathWork = true;
    // Writes t, slip, the trial back stress and peak, C = diag(G, G, kn);
    // returns the branch.
    static int apply(ContactData& d, double kn, double p, const Vec3& delg, Vec3& t, Mat3& C, Vec3& slip);
    // P(s): the peak friction at the normal pressure s; mu_lim at a pressure
    // of 0 or less.
    static double peakFriction(const ContactData& d, double s);
    // The softened friction after a further slide (gap strain) from the
    // friction `from` on the softening branch below d.mu_peak; unit is
    // (2/pi)^n.
    static double softenedFriction(const ContactData& d, double from, double slide, double unit);
    // The largest slide (gap strain) of a straight step through the peak
    // d.mu_peak that leaves one of its ends within FrictionPeakPassage::
    // resolvedShare of it, whatever the peak's place in the step: the slide
    // over which the law hardens by that share up to the peak, and the slide
    // over which it softens by that share past it.
    static double resolvingSlide(const ContactData& d);
};

struct HardHardeningSettings {
    static constexpr bool softening = false;
    static constexpr double yieldRatio = 1e-12;
    static constexpr int passes = 1;
    static constexpr double entryTolerance = contact::tol;
    static constexpr double relativeTolerance = 1e-6;
    static constexpr HardeningSlip slip = HardeningSlip::BackStressChange;
    static constexpr bool pressureFromLaw = false;
};
// One corrector pass, as the hard law: a further pass would take its flow
// direction from the corrected stress relative to the corrected back stress,
// a residual of the point-sized surface that can point anywhere (a sideways
// move of 1e-10 of the gap turned the stress against the move).
struct SoftHardeningSettings : HardHardeningSettings {
    static constexpr HardeningSlip slip = HardeningSlip::MultiplierDirection;
    static constexpr bool pressureFromLaw = true;
};
struct HardSofteningSettings : HardHardeningSettings {
    static constexpr bool softening = true;
    static constexpr HardeningSlip slip = HardeningSlip::MultiplierIncrement;
};
struct SoftSofteningSettings : HardSofteningSettings {
    static constexpr bool pressureFromLaw = true;
};

// The coupled hard contact's hardening: a surface of 1e-9 mu_r, up to 100
// corrector passes until the yield value stops changing (relative change at
// most 2^-52), the slip as the multiplier times the gap increment.
struct CoupledHardHardeningSettings : HardHardeningSettings {
    static constexpr double yieldRatio = 1e-9;
    static constexpr int passes = 100;
    static constexpr double relativeTolerance = contact::tol;
    static constexpr HardeningSlip slip = HardeningSlip::MultiplierIncrement;
};

// The coupled soft contact's hardening: as the soft law's, with the slip as
// the multiplier times the gap increment beyond first yield.
struct CoupledSoftHardeningSettings : SoftHardeningSettings {
    static constexpr HardeningSlip slip = HardeningSlip::MultiplierIncrement;
};

using HardHardeningShear = HardeningShear<HardHardeningSettings>;
using CoupledSoftHardeningShear = HardeningShear<CoupledSoftHardeningSettings>;
using CoupledHardHardeningShear = HardeningShear<CoupledHardHardeningSettings>;
using SoftHardeningShear = HardeningShear<SoftHardeningSettings>;
using HardSofteningShear = HardeningShear<HardSofteningSettings>;
using SoftSofteningShear = HardeningShear<SoftSofteningSettings>;

// ============================================================ energy account
//
// The energy account of the soft stress-based contacts, run when a step is
// committed (before the trial state becomes the committed one), in densities
// per volume of the shear zone, each step counted once whatever the output
// asks. The elastic energy and the energy stored in the back stress are those
// of the state: the normal law's work to the normal gap strain
// (SoftNormalLaw::energy) and |t_s|^2 / (2 G) of the shear stress at the
// shear modulus G = kt p / p_ref of the pressure p; |p alpha|^2 / (2 G) of the
// back stress p alpha. So both are 0 when the contact is open. The input work
// is the work of the laws along the step's path: the normal law's (its energy
// change, the law depending on the normal gap alone) and the tangential
// stress's along the path the shear law took, where the law forms it
// (HardeningShear: the elastic part of the step, then the slide, over which
// the back stress follows the law as the update integrated it, in closed form
// within a bound and by quadrature of the friction on a softening bound, the
// pressure moving along the slide, or along each of its pressure pieces, in
// proportion to it, as the gap does over the step; the Coulomb shear: the
// elastic part up to the bound, then the slide on the bound mu sigma, the
// pressure moving as the gap does); else, and for a step that ends open, the
// step's mean tangential stress times its tangential gap increment. The
// plastic work is the input less the change of the elastic energy, the
// dissipation that less the change of the stored energy. At a held pressure
// the plastic work is the slide's and the dissipation is never negative,
// however large the step and whether or not it reverses the slide. What a
// loaded contact's opening releases, and what a change of pressure changes of
// |t_s|^2 / (2 G) and |p alpha|^2 / (2 G) without work, count in the
// dissipation, so that the energies add up to the work put in (a compression
// at a held slide and friction ratio raises them, and the dissipation falls).
// The split of the step's gap increment into elastic and plastic parts (kept
// for the output and the restart record):
//   BackStress:      the elastic shear increment is the stress increment over
//                    the shear modulus of the committed (else the new)
//                    normal pressure, the rest is plastic;
//   StressIncrement: the plastic increment is the update's slip.
// A contact without shear stiffness (kt = 0) stores nothing in shear and has
// no elastic shear increment.
enum class StressEnergySplit { BackStress, StressIncrement };

template <StressEnergySplit split>
void accountStressEnergy(ContactData& d);

// Linear tangential springs on the whole tangential gap, without limit.
struct ElasticShear {
    static constexpr bool incremental = false;
    static constexpr bool tangentByDifferences = false;
    static constexpr bool checksCompatibility = false;
    static Mat3 startTangent(const ContactData& d, double kn) {
        return contact::diagonal(d.shear_stiffness, d.shear_stiffness, kn);
    }
    static int apply(const ContactData& d, double kn, double p, const Vec3&, Vec3& t, Mat3& C, Vec3&) {
        const double kt = d.shear_stiffness;
        C = contact::diagonal(kt, kt, kn);
        t = {kt * d.g[0], kt * d.g[1], p};
        return ShearBranch::Elastic;
    }
};

#endif
