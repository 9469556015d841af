#ifndef VESK_ELEMENTS_CONTACT_CONTACTDATA_H
#define VESK_ELEMENTS_CONTACT_CONTACTDATA_H

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

// Everything one node-to-node contact holds besides its Element base: the
// constants of its laws, its local frame, its node tags and its trial and
// committed state, in fixed-size arrays. One flat struct serves every contact
// class, so that the restart record, the laws and the outputs can name the
// same fields in every class (a class uses the fields its laws read and leaves
// the others at zero).
//
// Local vectors hold their components in the order t1, t2, n (index 2 is the
// normal); L is the 3 x 3 rotation whose rows are t1, t2 and n. The
// stress-based contacts keep gaps as gap strains (gap over the shear zone
// length), forces as stresses and stiffnesses per unit area.

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

struct ContactData {
    // ---------------------------------------------------------------- constants
    // The normal stiffness the laws use: the hard and linear laws' constant kn;
    // the soft law's current tangent, rewritten by every update in contact.
    double axial_stiffness = 0.0;
    double initial_axial_stiffness = 0.0;  // soft law: kn0
    double stiffening_rate = 0.0;          // soft law: beta
    double max_axial_stiffness = 0.0;      // soft law: kmax
    double delmax = 0.0;                   // soft law: normal gap where the tangent reaches kmax
    double shear_stiffness = 0.0;          // kt
    double axial_viscous_damping = 0.0;    // cn
    double shear_viscous_damping = 0.0;    // ct
    double friction_ratio = 0.0;           // mu
    double penalty_stiffness = 0.0;        // the isotropic spring of a stick
    // Coupled contacts: the spring along n between node 1's fluid and node 2.
    double axial_penalty_stiffness = 0.0;
    // Stress-based contacts: the shear zone length L that divides the gaps,
    // and the contact area that turns stresses into forces (fixed once).
    double shear_zone = 0.0;
    double area = 0.0;
    bool area_set = false;
    // Hardening-softening shear: softening rate Sb, peak plateau exponent n,
    // upper limit of the peak friction and its decrease per unit ln(stress).
    double softening_rate = 0.0;
    double peak_plateau = 0.0;
    double mu_p_limit = 0.0;
    double mu_p_decay_rate = 0.0;
    // The contact-plane vector as given (not normalised).
    Vec3 normal_vector{};

    // ---------------------------------------------------------------- frame and nodes
    Mat3 L{};
    int node1 = -1;
    int node2 = -1;

    // ---------------------------------------------------------------- trial state
    // Everything from here on is the contact's state (trial, committed,
    // energies): clearState takes it back to a contact just made.
    Vec3 g{};               // gap in the frame
    Vec3 g_prev{};          // gap of the last update that ran to its end
    Vec3 tC{};              // force in the frame
    Vec3 g_plastic_incr{};  // slip of the latest update
    // Coupled contacts: n . (fluid position of node 1 - position of node 2),
    // over the gap length; of opposite sign to g[2].
    double fluid_normal_gap = 0.0;
    Mat3 C{};               // tangent of the force by the gap, in the frame
    bool in_contact = false;
    Vec3 Trial_Alpha{};     // back-stress ratio (tangential stress over normal pressure)
    double mu_p = 0.0;      // current peak friction (the bound of the back-stress ratio)
    double mu_peak = 0.0;   // the peak the softening started from
    bool pre_peak = true;   // not yet past the peak
    Vec3 viscous_force{};   // the dashpots' force in the frame, of the latest velocity
    // Open or closed in the latest iteration of the step, and how many times
    // the step's iterations turned it between the two.
    bool iteration_in_contact = false;
    int step_swings = 0;
    // Sliding in the latest iteration of the step, the direction of that
    // slide (a unit vector in the tangential plane; zero for a slide without
    // friction to carry), and how many times the step's iterations turned the
    // contact between sticking and sliding, and turned its slide back.
    bool iteration_slides = false;
    Vec3 iteration_slide{};
    int step_slide_turns = 0;
    int step_slide_reversals = 0;
    // The tangential work of the latest update's path (the stress along the
    // slide the shear law integrated), per volume of the shear zone: formed
    // only by an update asked for it (path_wanted), which the commit of a
    // step runs once for its energy account; path_known says it was formed.
    bool path_wanted = false;
    bool path_known = false;
    double path_work = 0.0;

    // ---------------------------------------------------------------- committed state
    Vec3 g_commit{};
    Vec3 tA{};
    Mat3 C_commit{};  // the tangent that went with the committed force
    bool committed_in_contact = false;
    Vec3 Alpha{};
    double mu_p_commit = 0.0;
    double mu_peak_commit = 0.0;
    bool pre_peak_commit = true;
    Vec3 g_incr{};  // gap increment of the last committed step
    Vec3 t_avg{};   // mean force of the last committed step
    // Stress-based energy account of the last committed step: the elastic
    // part of g_incr, and the back-stress terms (increment, mean).
    Vec3 g_elastic_incr{};
    Vec3 Alpha_incr{};
    Vec3 Alpha_avg{};

    // ---------------------------------------------------------------- energies
    // Friction work of the steps committed since the element's previous
    // written output and its running sum.
    double dissipation_incr = 0.0;
    double dissipation_cumu = 0.0;
    // Work terms as (increment since the previous written output, running
    // sum): a stick's five terms (0 to 4); a stress-based contact's energy
    // densities, indexed by StressEnergyTerm.
    std::array<double, 6> energy_incr{};
    std::array<double, 6> energy_cumu{};

    // Every field of the state (from g on: the trial and committed state and
    // the energies) back to the value of a contact just made; the constants,
    // the frame, the nodes and the area stay.
    void clearState() {
        static_assert(std::is_standard_layout_v<ContactData> && std::is_trivially_copyable_v<ContactData>);
        const ContactData fresh{};
        constexpr std::size_t from = offsetof(ContactData, g);
        std::memcpy(reinterpret_cast<char*>(this) + from, reinterpret_cast<const char*>(&fresh) + from,
                    sizeof(ContactData) - from);
    }

    // No work done yet: every energy term and its running sum 0.
    void resetEnergies() {
        dissipation_incr = dissipation_cumu = 0.0;
        energy_incr.fill(0.0);
        energy_cumu.fill(0.0);
    }
};

// The energy densities of a stress-based contact (energy per volume of the
// shear zone), as indices of ContactData's energy arrays.
enum StressEnergyTerm { ElasticEnergy, HardeningEnergy, PlasticWork, Dissipation, InputWork, SpareEnergy };

namespace contact {

// 2 to the power -52: the tolerance of the laws' tests.
inline constexpr double tol = 2.220446049250313e-16;
// The pressure (Pa) at which a stress-based contact's shear stiffness is its
// initial_shear_stiffness: the stiffness is normal pressure x kt / this.
inline constexpr double reference_pressure = 100000.0;

inline double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double norm(const Vec3& a) { return std::sqrt(dot(a, a)); }
inline Vec3 minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline double distance(const Vec3& a, const Vec3& b) { return norm(minus(a, b)); }
inline Mat3 diagonal(double a, double b, double c) { return {Vec3{a, 0.0, 0.0}, Vec3{0.0, b, 0.0}, Vec3{0.0, 0.0, c}}; }
inline Vec3 times(const Mat3& A, const Vec3& v) {
    return {dot(A[0], v), dot(A[1], v), dot(A[2], v)};
}
// A^T v
inline Vec3 timesTransposed(const Mat3& A, const Vec3& v) {
    Vec3 r{};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) r[i] += A[k][i] * v[k];
    return r;
}
// L^T C L: a tensor of the local frame in global axes.
inline Mat3 toGlobal(const Mat3& L, const Mat3& C) {
    Mat3 CL{}, S{};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            for (int m = 0; m < 3; ++m) CL[k][j] += C[k][m] * L[m][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) S[i][j] += L[k][i] * CL[k][j];
    return S;
}

}  // namespace contact

#endif
