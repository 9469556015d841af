#ifndef VESK_ELEMENTS_CONTACT_CONTACTELEMENTIMPL_H
#define VESK_ELEMENTS_CONTACT_CONTACTELEMENTIMPL_H

// Member bodies of the contact element template. Included only by the file
// that lists the instantiated contact classes, so that each is compiled once.

#include <algorithm>
#include <cmath>
#include <iostream>

#include "domain/Domain.h"
#include "domain/MissingTags.h"
#include "domain/Node.h"
#include "domain/RecordIO.h"
#include "elements/contact/ContactElement.h"

#define VESK_CONTACT_TEMPLATE \
    template <class Frame, class Measure, class Coupling, class NormalLaw, class ShearLaw, class Traits>
#define VESK_CONTACT ContactElement<Frame, Measure, Coupling, NormalLaw, ShearLaw, Traits>

// ------------------------------------------------------------ class-wide data
VESK_CONTACT_TEMPLATE std::vector<float> VESK_CONTACT::Element_Output_Vector(VESK_CONTACT::elementOutputs, 0.0f);
VESK_CONTACT_TEMPLATE std::vector<float> VESK_CONTACT::Energy_Density_Element_Output_Vector(12, 0.0f);
VESK_CONTACT_TEMPLATE std::vector<float> VESK_CONTACT::Energy_Element_Output_Vector(12, 0.0f);
VESK_CONTACT_TEMPLATE std::vector<float> VESK_CONTACT::Energy_Total_Output_Vector(Traits::energyTotals, 0.0f);

VESK_CONTACT_TEMPLATE
const ID& VESK_CONTACT::dofList() {
    static const ID list = [] {
        ID dofs(Coupling::nodes);
        for (int a = 0; a < Coupling::nodes; ++a) dofs(a) = Coupling::dofsAtNode[a];
        return dofs;
    }();
    return list;
}

// ------------------------------------------------------------ construction
VESK_CONTACT_TEMPLATE
VESK_CONTACT::ContactElement(int tag, int node1, int node2, const double (&numbers)[numArguments])
    : Element(tag, Traits::classTag), connectedExternalNodes(2) {
    for (int i = 0; i < numConstants; ++i) d.*Traits::constants[i] = numbers[i];
    for (int i = 0; i < Frame::vectorArguments; ++i) d.normal_vector[i] = numbers[numConstants + i];
    Traits::settleConstants(d);
    frameBuilt = Frame::build(d);
    d.node1 = connectedExternalNodes(0) = node1;
    d.node2 = connectedExternalNodes(1) = node2;
    lawPrepared = NormalLaw::template prepare<Traits>(d, tag);
    d.C = contact::diagonal(d.shear_stiffness, d.shear_stiffness, d.axial_stiffness);
    d.C_commit = d.C;
}

VESK_CONTACT_TEMPLATE
VESK_CONTACT::ContactElement()
    : Element(0, Traits::classTag), connectedExternalNodes(2) {
    if constexpr (Frame::vectorArguments == 0) frameBuilt = Frame::build(d);
    connectedExternalNodes(0) = connectedExternalNodes(1) = -1;
}

// ------------------------------------------------------------ nodes
VESK_CONTACT_TEMPLATE
int VESK_CONTACT::attachNodes(Domain* domain) {
    Node* found[2] = {domain->getNode(d.node1), domain->getNode(d.node2)};
    if (found[0] == nullptr || found[1] == nullptr) {
        const int tags[2] = {d.node1, d.node2};
        nodesExistOrRefuse(*domain, Traits::statement, getTag(), tags, 2);
        return -1;
    }
    for (int a = 0; a < 2; ++a)
        if (found[a]->getNumberDOF() < Coupling::dofsAtNode[a]) {
            std::string cause = "its node " + std::to_string(a + 1) + " (node " + std::to_string(found[a]->getTag()) +
                                ") has " + std::to_string(found[a]->getNumberDOF()) + " DOFs, where it needs " +
                                std::to_string(Coupling::dofsAtNode[a]);
            if (Coupling::dofsAtNode[0] == 7)
                cause += ": a coupled contact joins a node of a u-p-U brick (node 1: 7 DOFs, the skeleton's "
                         "displacements, the pore pressure and the fluid's displacements) to a solid node (node 2). "
                         "No contact joins the pore pressure of a u-p brick (4 DOFs a node); a dry contact "
                         "(ForceBasedHardContact and the others) joins its displacements";
            else
                cause += ": the three displacements the contact acts on";
            refuseElement(std::string("add element type ") + Traits::statement, getTag(), cause);
            return -1;
        }
    nodes[0] = found[0];
    nodes[1] = found[1];
    attached = true;
    return 0;
}

VESK_CONTACT_TEMPLATE
void VESK_CONTACT::setDomain(Domain* domain) {
    if (domain == nullptr) {
        nodes[0] = nodes[1] = nullptr;
        attached = false;
        return;
    }
    if (attachNodes(domain) != 0) {
        nodes[0] = nodes[1] = nullptr;
        attached = false;
        return;
    }
    update();
    commitTrial(false);
    startNormal = restored ? 0.0 : d.tA[2];
    DomainComponent::setDomain(domain);
}

// ------------------------------------------------------------ the laws
VESK_CONTACT_TEMPLATE
void VESK_CONTACT::computeGap() {
    const Vec3 rel = Coupling::relativePosition(nodes, *this);
    const double length = Measure::gapLength(d);
    const Vec3 local = contact::times(d.L, rel);
    for (int k = 0; k < 3; ++k) d.g[k] = local[k] / length;
    d.in_contact = d.g[2] <= 0.0;  // a gap that is not a number counts as open
    if constexpr (Coupling::fluidPenalty)
        d.fluid_normal_gap = contact::dot(d.L[2], Coupling::fluidRelativePosition(nodes, *this)) / length;
}

VESK_CONTACT_TEMPLATE
int VESK_CONTACT::update() {
    if (!attached) return -1;
    computeGap();
    if (d.in_contact != d.iteration_in_contact) {
        d.iteration_in_contact = d.in_contact;
        ++d.step_swings;
    }
    constexpr bool history = NormalLaw::incremental || ShearLaw::incremental;
    if constexpr (history) {
        // The gap has not moved since the last evaluation: it stands, slip
        // included.
        if (contact::distance(d.g, d.g_prev) < contact::tol) return 0;
        // Back at the committed gap: the committed state.
        if (contact::distance(d.g, d.g_commit) < contact::tol) {
            d.tC = d.tA;
            d.C = d.C_commit;
            d.g_plastic_incr = Vec3{};
            d.g_prev = d.g;
            restoreCommittedHistory();
            noteShearState(ShearBranch::Elastic);
            return 0;
        }
    }
    d.g_plastic_incr = Vec3{};
    Vec3 force{};
    if (NormalLaw::opens && !d.in_contact) {
        d.C = Mat3{};
        // An open contact carries the committed history on.
        restoreCommittedHistory();
    } else {
        const int branch = closedLaw(d, d.g, force, d.C, d.g_plastic_incr);
        if constexpr (ShearLaw::tangentByDifferences) d.C = differencedTangent(branch, force);
        noteShearState(branch);
    }
    d.tC = force;
    d.g_prev = d.g;
    // A stress or tangent without a value (an overflow, a zero divisor)
    // fails the update; the analysis reports it.
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(d.tC[i])) return -1;
        for (int j = 0; j < 3; ++j)
            if (!std::isfinite(d.C[i][j])) return -1;
    }

    if constexpr (ShearLaw::checksCompatibility) {
        const double s = std::sqrt(d.tC[0] * d.tC[0] + d.tC[1] * d.tC[1]);
        const double capacity = d.friction_ratio * d.tC[2];
        const double utilisation = std::fabs(capacity) > contact::tol ? s / (std::fabs(d.tC[2]) * d.friction_ratio) : s;
        if (utilisation > 1.5)
            std::cout << Traits::compatibilityHead << getTag() << Traits::compatibilityText << d.tC[0] << " "
                      << d.tC[1] << " " << d.tC[2] << " \n"
                      << std::endl;
    }
    return 0;
}

VESK_CONTACT_TEMPLATE
void VESK_CONTACT::noteShearState(int branch) {
    if constexpr (ShearLaw::incremental) {
        const bool slides = branch != ShearBranch::Elastic;
        Vec3 along{d.g_plastic_incr[0], d.g_plastic_incr[1], 0.0};
        const double length = contact::norm(along);
        if (length > 0.0)
            for (double& x : along) x /= length;
        if (slides != d.iteration_slides)
            ++d.step_slide_turns;
        else if (slides && contact::dot(along, d.iteration_slide) < 0.0)
            ++d.step_slide_reversals;
        d.iteration_slides = slides;
        if (slides) d.iteration_slide = along;
    }
}

VESK_CONTACT_TEMPLATE
Mat3 VESK_CONTACT::startTangent() {
    if constexpr (requires(const ContactData& c) { ShearLaw::startTangent(c, 0.0); }) {
        if (NormalLaw::opens && !d.in_contact) return Mat3{};
        return ShearLaw::startTangent(d, NormalLaw::tangent(d, d.g[2]));
    } else {
        return d.C;
    }
}

VESK_CONTACT_TEMPLATE
void VESK_CONTACT::clearStepSwings() {
    d.iteration_in_contact = d.in_contact;
    d.step_swings = 0;
    d.iteration_slides = false;
    d.iteration_slide = Vec3{};
    d.step_slide_turns = 0;
    d.step_slide_reversals = 0;
}

VESK_CONTACT_TEMPLATE
int VESK_CONTACT::closedLaw(ContactData& w, const Vec3& g, Vec3& t, Mat3& C, Vec3& slip) {
    Vec3 delg = contact::minus(g, w.g_commit);
    if constexpr (NormalLaw::firstTouch) {
        // Closing within the step: only the part after first touch loads
        // the springs.
        if (!w.committed_in_contact) {
            double lambda = 0.0;
            if (std::fabs(delg[2]) > contact::tol) lambda = -w.g_commit[2] / delg[2];
            for (double& x : delg) x *= 1.0 - lambda;
        }
    }
    const double kn = NormalLaw::tangent(w, g[2]);
    const double p = NormalLaw::force(w, g[2], w.tA[2], delg[2]);
    return ShearLaw::apply(w, kn, p, delg, t, C, slip);
}

VESK_CONTACT_TEMPLATE
Mat3 VESK_CONTACT::differencedTangent(int branch, const Vec3& force) const {
    // The laws are evaluated on a copy: each evaluation returns from the
    // committed state, which the copy shares, and rewrites the trial history.
    ContactData w = d;
    Vec3 slip{};
    Mat3 elastic{};
    auto at = [&](const Vec3& g, Vec3& out) {
        if (NormalLaw::opens && !(g[2] <= 0.0)) {
            out = Vec3{};
            return ShearBranch::Open;
        }
        return closedLaw(w, g, out, elastic, slip);
    };
    // A step of a millionth of the gap increment (differences of the force
    // to about 1e-12 of it, its round-off below 1e-9 of the tangent), never
    // below 1e-11 of gap strain, where the round-off of a stress of 1e6 Pa
    // stays below 1e-7 of a tangent of 1e8 Pa.
    const double h = std::max(1e-6 * contact::distance(d.g, d.g_commit), 1e-11);
    Mat3 C{};
    for (int j = 0; j < 3; ++j) {
        // The steps as the gaps hold them (h on a gap of 1e-3 is some 1e-10
        // off in its last digits).
        Vec3 g = d.g;
        g[j] = d.g[j] + h;
        const double up = g[j] - d.g[j];
        Vec3 plus{}, minus{};
        const int upper = at(g, plus);
        g[j] = d.g[j] - h;
        const double down = d.g[j] - g[j];
        const int lower = at(g, minus);
        // Across a jump of the law (another branch on one side) the
        // difference is taken on the side of the update's own branch.
        for (int i = 0; i < 3; ++i) {
            if (upper == branch && lower != branch)
                C[i][j] = (plus[i] - force[i]) / up;
            else if (lower == branch && upper != branch)
                C[i][j] = (force[i] - minus[i]) / down;
            else
                C[i][j] = (plus[i] - minus[i]) / (up + down);
        }
    }
    return C;
}

// ------------------------------------------------------------ state
VESK_CONTACT_TEMPLATE
void VESK_CONTACT::restoreCommittedHistory() {
    d.Trial_Alpha = d.Alpha;
    d.mu_p = d.mu_p_commit;
    d.mu_peak = d.mu_peak_commit;
    d.pre_peak = d.pre_peak_commit;
}

VESK_CONTACT_TEMPLATE
void VESK_CONTACT::commitTrial(bool countEnergy) {
    if constexpr (Traits::energy == ContactEnergy::StressWork) {
        // The step's split and energies; the restored or initial state's
        // commit keeps the last step's. A shear law that forms the work of
        // its path runs the step's update once more, on a copy, asked for
        // it: the iterations and the tangent's differences need none.
        if constexpr (requires { ShearLaw::pathWork; }) {
            d.path_known = false;
            if (countEnergy && !(NormalLaw::opens && !d.in_contact)) {
                ContactData w = d;
                w.path_wanted = true;
                Vec3 t{}, slip{};
                Mat3 C{};
                closedLaw(w, d.g, t, C, slip);
                d.path_known = w.path_known;
                d.path_work = w.path_work;
            }
        }
        if (countEnergy) accountStressEnergy<Traits::energySplit>(d);
    } else {
        for (int k = 0; k < 3; ++k) {
            d.g_incr[k] = d.g[k] - d.g_commit[k];
            d.t_avg[k] = 0.5 * (d.tC[k] + d.tA[k]);
        }
    }
    if (countEnergy) {
        if constexpr (Traits::energy == ContactEnergy::FrictionWork) {
            const double work = d.tC[0] * d.g_plastic_incr[0] + d.tC[1] * d.g_plastic_incr[1];
            d.dissipation_incr += work;
            d.dissipation_cumu += work;
        } else if constexpr (Traits::energy == ContactEnergy::StickWork) {
            const Vec3 step = contact::minus(d.g, d.g_commit);
            const Vec3 mean{0.5 * (d.tC[0] + d.tA[0]), 0.5 * (d.tC[1] + d.tA[1]), 0.5 * (d.tC[2] + d.tA[2])};
            const double committedForceWork = contact::dot(d.tA, step), meanForceWork = contact::dot(mean, step);
            for (int i = 0; i < 5; ++i) {
                const double work = i == 0 ? committedForceWork : i == 4 ? meanForceWork : 0.0;
                d.energy_incr[i] = i == 0 || i == 4 ? d.energy_incr[i] + work : 0.0;
                d.energy_cumu[i] = i == 0 || i == 4 ? d.energy_cumu[i] + work : 0.0;
            }
        }
    }
    d.tA = d.tC;
    d.g_commit = d.g;
    d.committed_in_contact = d.in_contact;
    // A Coulomb slide that ends a step leaves the next one the law's
    // elastic tangent at the state now committed (ShearLaw::startTangent),
    // not the sliding one of its last iteration.
    if constexpr (requires(const ContactData& c) { ShearLaw::startTangent(c, 0.0); }) {
        if (d.iteration_slides) d.C = startTangent();
    }
    d.C_commit = d.C;
    clearStepSwings();
    d.Alpha = d.Trial_Alpha;
    d.mu_p_commit = d.mu_p;
    d.mu_peak_commit = d.mu_peak;
    d.pre_peak_commit = d.pre_peak;
}

VESK_CONTACT_TEMPLATE
void VESK_CONTACT::notePeakPassage() {
    // A step that started before the peak (on the hardening branch) and ends
    // past it, in contact.
    if (!d.pre_peak_commit || d.pre_peak || !d.in_contact || !(d.mu_peak > 0.0) || !(d.shear_stiffness > 0.0))
        return;
    const double before = std::hypot(d.Alpha[0], d.Alpha[1]), after = std::hypot(d.Trial_Alpha[0], d.Trial_Alpha[1]);
    FrictionPeakPassage passage;
    passage.passed = true;
    passage.peak = d.mu_peak;
    passage.reached = std::max(before, after);
    if (!(passage.shortfall() > FrictionPeakPassage::resolvedShare)) return;
    if (peakPassage.passed && !passage.worseThan(peakPassage)) return;
    const double length = Measure::gapLength(d);
    passage.slide = std::hypot(d.g[0] - d.g_commit[0], d.g[1] - d.g_commit[1]) * length;
    passage.shearZone = length;
    if constexpr (requires { ShearLaw::resolvingSlide(d); }) passage.resolving = ShearLaw::resolvingSlide(d) * length;
    peakPassage = passage;
}

VESK_CONTACT_TEMPLATE
int VESK_CONTACT::commitState() {
    Element::commitState();
    if constexpr (NormalLaw::opens) {
        const Domain* domain = getDomain();
        statusCount.commit(d.committed_in_contact, d.in_contact, domain != nullptr ? domain->getCurrentTime() : 0.0);
    }
    if constexpr (requires { ShearLaw::softening; }) {
        if constexpr (ShearLaw::softening) notePeakPassage();
    }
    commitTrial(true);
    return 0;
}

VESK_CONTACT_TEMPLATE
bool VESK_CONTACT::slides() const {
    if (!d.in_contact || !(d.shear_stiffness > 0.0)) return false;
    const double a = d.C[0][0], b = d.C[1][1];
    const double det = a * b - d.C[0][1] * d.C[1][0];
    return std::fabs(det) <= 1e-9 * std::max(a * a, b * b);
}

VESK_CONTACT_TEMPLATE
void VESK_CONTACT::layout(std::vector<ContactLayout>& out) {
    UpdateElement();
    ContactLayout one;
    one.tag = getTag();
    one.node1 = d.node1;
    one.node2 = d.node2;
    for (int k = 0; k < 3; ++k) one.normal[k] = d.L[2][k];
    one.opens = NormalLaw::opens;
    one.perArea = Measure::perArea;
    one.area = d.area;
    one.friction = d.friction_ratio;
    one.peakFriction = d.mu_p_limit;
    const double factor = Measure::forceFactor(d);
    one.startForce = startNormal * factor;
    one.gap = d.g_commit[2] * Measure::gapLength(d);
    out.push_back(one);
}

VESK_CONTACT_TEMPLATE
int VESK_CONTACT::revertToLastCommit() {
    d.tC = d.tA;
    d.g = d.g_commit;
    d.g_prev = d.g_commit;
    d.C = d.C_commit;
    d.g_plastic_incr = Vec3{};
    d.in_contact = d.committed_in_contact;
    clearStepSwings();
    restoreCommittedHistory();
    return 0;
}

// Back to the contact as it was made: its whole state (gap, force, tangent,
// history, energies; ContactData::clearState) as a contact just made, the
// normal law's stiffness at its start and the elastic tangent, then, joined
// to a model, the first evaluation and commit of setDomain at the nodes'
// positions (the domain sets the nodes back before the elements: their start
// positions). So the next run starts as the same run of a contact just made,
// trial state and tangent included; a contact read from a restart record
// goes back to how it was made as well.
VESK_CONTACT_TEMPLATE
int VESK_CONTACT::revertToStart() {
    d.clearState();
    NormalLaw::toStart(d);
    d.C = contact::diagonal(d.shear_stiffness, d.shear_stiffness, d.axial_stiffness);
    d.C_commit = d.C;
    peakPassage = {};
    if (!attached) return 0;
    update();
    commitTrial(false);
    startNormal = d.tA[2];
    return 0;
}

// ------------------------------------------------------------ matrices and forces
VESK_CONTACT_TEMPLATE
void VESK_CONTACT::assembleLocal(const Mat3& local, double factor, Matrix& M) {
    Mat3 S = contact::toGlobal(d.L, local);
    if (factor != 1.0)
        for (Vec3& row : S)
            for (double& x : row) x *= factor;
    Coupling::placeStiffness(S, M);
}

VESK_CONTACT_TEMPLATE
void VESK_CONTACT::addFluidPenalty(Matrix& M) {
    if constexpr (Coupling::fluidPenalty) {
        // kp n n^T, scaled as the contact's stiffness.
        const double kp = d.axial_penalty_stiffness * Measure::stiffnessFactor(d);
        Mat3 P{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) P[i][j] = kp * d.L[2][i] * d.L[2][j];
        Coupling::addPenaltyStiffness(P, M);
    }
}

VESK_CONTACT_TEMPLATE
int VESK_CONTACT::formTangent(Matrix& out, ElementWork&) {
    UpdateElement();
    assembleLocal(d.C, Measure::stiffnessFactor(d), out);
    addFluidPenalty(out);
    return 0;
}

VESK_CONTACT_TEMPLATE
int VESK_CONTACT::formInitialTangent(Matrix& out, ElementWork&) {
    UpdateElement();
    constexpr double ContactData::*normal = contact::initialNormalStiffness<Traits>();
    assembleLocal(contact::diagonal(d.shear_stiffness, d.shear_stiffness, d.*normal), Measure::stiffnessFactor(d),
                  out);
    addFluidPenalty(out);
    return 0;
}

VESK_CONTACT_TEMPLATE
int VESK_CONTACT::formDamping(Matrix& out, ElementWork&) {
    if constexpr (!Traits::dashpots) {
        out.Zero();
    } else {
        UpdateElement();
        // The dashpots act across a closed contact only: an open one neither
        // pushes nor pulls.
        if (NormalLaw::opens && !d.in_contact)
            out.Zero();
        else
            assembleLocal(
                contact::diagonal(d.shear_viscous_damping, d.shear_viscous_damping, d.axial_viscous_damping),
                Measure::dampingFactor(d), out);
    }
    return 0;
}

VESK_CONTACT_TEMPLATE
int VESK_CONTACT::formMass(Matrix& out, ElementWork&) {
    out.Zero();
    return 0;
}

VESK_CONTACT_TEMPLATE
int VESK_CONTACT::formResistingForce(Vector& out, ElementWork&) {
    UpdateElement();
    Vec3 f = contact::timesTransposed(d.L, d.tC);
    const double factor = Measure::forceFactor(d);
    if (factor != 1.0)
        for (double& x : f) x *= factor;
    Coupling::placeForce(f, out);
    if constexpr (Coupling::fluidPenalty) {
        // The penalty stress -kp (fluid normal gap) along n, on the area.
        const double p = -d.axial_penalty_stiffness * d.fluid_normal_gap * factor;
        Coupling::addPenaltyForce({p * d.L[2][0], p * d.L[2][1], p * d.L[2][2]}, out);
    }
    return 0;
}

VESK_CONTACT_TEMPLATE
int VESK_CONTACT::formResistingForceIncInertia(Vector& out, ElementWork& work) {
    formResistingForce(out, work);
    if constexpr (Traits::dashpots) {
        if (!attached) return 0;
        d.viscous_force = dashpotForce();
        Coupling::addForce(contact::timesTransposed(d.L, d.viscous_force), out);
    }
    return 0;
}

VESK_CONTACT_TEMPLATE
int VESK_CONTACT::addDampingThroughElement(Vector& force) {
    if constexpr (Traits::dashpots) {
        if (attached) Coupling::addForce(contact::timesTransposed(d.L, dashpotForce()), force);
    }
    return 0;
}

VESK_CONTACT_TEMPLATE
Vec3 VESK_CONTACT::dashpotForce() const {
    if (NormalLaw::opens && !d.in_contact) return Vec3{};
    const Vec3 v = contact::times(d.L, Coupling::relativeVelocity(nodes));
    const double factor = Measure::dampingFactor(d);
    return {factor * d.shear_viscous_damping * v[0], factor * d.shear_viscous_damping * v[1],
            factor * d.axial_viscous_damping * v[2]};
}

// ------------------------------------------------------------ checks and output
VESK_CONTACT_TEMPLATE
void VESK_CONTACT::Print(std::ostream& s, int flag) {
    if (flag < 0) return;
    s << " " << Traits::name << ", tag =  " << getTag() << std::endl;
    if constexpr (Measure::perArea) {
        s << " \t Node " << d.node1 << " " << d.node2 << std::endl;
        s << " \t Surface Area = " << d.area << " m^2" << std::endl;
        s << " \t Normal Vector = " << d.normal_vector[0] << " " << d.normal_vector[1] << " " << d.normal_vector[2]
          << " \n"
          << std::endl;
    }
}

// ------------------------------------------------------------ contact area
// The area is fixed once: by setSurfaceArea, or by the first call here that
// finds the element connected to faces that give it one. Node 1 gathers the
// exposed solid faces at it that look along the contact-plane vector, node 2
// those that look against it; the smaller non-zero sum is the area. No area
// is fixed while the sums are zero (a model check before the bricks are
// added, or a restart file that kept such a zero), so that bricks added
// later give it its area; a run is refused while it has none.
VESK_CONTACT_TEMPLATE
void VESK_CONTACT::UpdateElement() {
    if constexpr (Measure::perArea) {
        if ((d.area_set && d.area > 0.0) || !attached) return;
        Domain* domain = getDomain();
        if (domain == nullptr) return;
        // A search needs each node's list of connected elements as they are
        // now: the bricks added since the lists were formed count too.
        if (!domain->elementsSharedPerNodeCurrent()) domain->formElementsSharedPerNode();
        Vector normal(3);
        for (int k = 0; k < 3; ++k) normal(k) = d.normal_vector[k];
        double sums[2] = {0.0, 0.0};
        const int tags[2] = {d.node1, d.node2};
        for (int a = 0; a < 2; ++a) {
            for (int tag : nodes[a]->elementsSharedList())
                if (Element* element = domain->getElement(tag)) sums[a] += element->getSurafceArea(tags[a], normal);
            normal = normal * -1.0;
        }
        const double area1 = sums[0], area2 = sums[1];
        if (area1 != 0.0 && area2 != 0.0)
            d.area = area2 < area1 ? area2 : area1;
        else
            d.area = area1 != 0.0 ? area1 : area2;
        d.area_set = d.area > 0.0;
    }
}

VESK_CONTACT_TEMPLATE
void VESK_CONTACT::setSurfaceArea(double area) {
    d.area = area;
    d.area_set = area > 0.0;
}

VESK_CONTACT_TEMPLATE
void VESK_CONTACT::reportZeroArea(std::ostream& out) const {
    out << "\nWARNING: (check model) stress-based contact " << getTag() << " has no contact area yet: no brick face at "
        << "node " << d.node1 << " looks along its normal (" << d.normal_vector[0] << ", " << d.normal_vector[1]
        << ", " << d.normal_vector[2] << "), and none at node " << d.node2
        << " looks against it. A run is refused until a brick gives it one: a brick face at node 1 whose outward "
           "normal is the contact's normal, or one at node 2 whose outward normal is its opposite."
        << std::endl;
}

VESK_CONTACT_TEMPLATE
int VESK_CONTACT::CheckMesh(std::ostream& checkFile) {
    if constexpr (Traits::meshTolerance >= 0.0) {
        if (!attached) return 0;
        const Vector& X1 = nodes[0]->getCrds();
        const Vector& X2 = nodes[1]->getCrds();
        for (int k = 0; k < 3; ++k)
            if (std::fabs(X1(k) - X2(k)) > Traits::meshTolerance) {
                checkFile << Traits::meshWarning << getTag()
                          << "): has non-equal coordinates for the contact node pairs!" << std::endl;
                break;
            }
    }
    // The model check fixes the area, and tells of a contact that has none
    // yet.
    UpdateElement();
    if constexpr (Measure::perArea)
        if (attached && !(d.area > 0.0)) reportZeroArea(checkFile);
    return 0;
}

VESK_CONTACT_TEMPLATE
const std::vector<float>& VESK_CONTACT::getElementOutput() {
    std::vector<float>& out = Element_Output_Vector;
    if constexpr (Traits::output != ContactOutput::PositionForce) {
        // Gaps and slips as lengths, or as the law keeps them.
        const double length = Traits::output == ContactOutput::GapForceSlip ? Measure::gapLength(d) : 1.0;
        for (int k = 0; k < 3; ++k) {
            out[k] = static_cast<float>(length * d.g_commit[k]);
            out[3 + k] = static_cast<float>(d.tA[k]);
        }
        out[6] = static_cast<float>(length * d.g_plastic_incr[0]);
        out[7] = static_cast<float>(length * d.g_plastic_incr[1]);
        out[8] = static_cast<float>(length * d.g[2]);
    } else {
        const Vec3 rel = attached ? Coupling::relativePosition(nodes, *this) : Vec3{};
        for (int k = 0; k < 3; ++k) {
            out[k] = static_cast<float>(rel[k]);
            out[3 + k] = static_cast<float>(d.tA[k]);
        }
    }
    return out;
}

VESK_CONTACT_TEMPLATE
const std::vector<float>& VESK_CONTACT::getEnergyDensityElementOutput() {
    if constexpr (Traits::energy == ContactEnergy::StressWork) {
        std::vector<float>& out = Energy_Density_Element_Output_Vector;
        int position = 0;
        for (int term : {ElasticEnergy, HardeningEnergy, PlasticWork, Dissipation, InputWork}) {
            out[position++] = static_cast<float>(d.energy_incr[term]);
            out[position++] = static_cast<float>(d.energy_cumu[term]);
        }
        return out;
    } else if constexpr (Traits::energy == ContactEnergy::StickWork) {
        for (int i = 0; i < 5; ++i) {
            Energy_Density_Element_Output_Vector[2 * i] = static_cast<float>(d.energy_incr[i]);
            Energy_Density_Element_Output_Vector[2 * i + 1] = static_cast<float>(d.energy_cumu[i]);
        }
        return Energy_Density_Element_Output_Vector;
    } else {
        return Element::getEnergyDensityElementOutput();
    }
}

VESK_CONTACT_TEMPLATE
const std::vector<float>& VESK_CONTACT::getEnergyElementOutput() {
    if constexpr (Traits::energy == ContactEnergy::StressWork) {
        // The densities (as the density output writes them) times the volume
        // of the shear zone.
        if (!d.area_set) UpdateElement();
        const double volume = d.area * d.shear_zone;
        std::vector<float>& out = Energy_Element_Output_Vector;
        int position = 0;
        for (int term : {ElasticEnergy, HardeningEnergy, PlasticWork, Dissipation, InputWork}) {
            out[position++] = static_cast<float>(volume * static_cast<float>(d.energy_incr[term]));
            out[position++] = static_cast<float>(volume * static_cast<float>(d.energy_cumu[term]));
        }
        return out;
    } else if constexpr (Traits::energy == ContactEnergy::FrictionWork) {
        Energy_Element_Output_Vector[0] = static_cast<float>(d.dissipation_incr);
        Energy_Element_Output_Vector[1] = static_cast<float>(d.dissipation_cumu);
        return Energy_Element_Output_Vector;
    } else if constexpr (Traits::energy == ContactEnergy::StickWork) {
        Energy_Element_Output_Vector = getEnergyDensityElementOutput();
        return Energy_Element_Output_Vector;
    } else {
        return Element::getEnergyElementOutput();
    }
}

// The increments written count from this output on.
VESK_CONTACT_TEMPLATE
void VESK_CONTACT::energiesWritten() {
    d.dissipation_incr = 0.0;
    d.energy_incr.fill(0.0);
}

// The class-wide totals gather the element energy vector as last written, at
// every call on any element of the class; they are never reset.
VESK_CONTACT_TEMPLATE
const std::vector<float>& VESK_CONTACT::getEnergyTotalOutput() {
    if constexpr (Traits::energy == ContactEnergy::None || Traits::energyTotals == 0) {
        return Element::getEnergyTotalOutput();
    } else {
        for (std::size_t i = 0; i < Energy_Total_Output_Vector.size(); ++i)
            Energy_Total_Output_Vector[i] += Energy_Element_Output_Vector[2 * i];
        return Energy_Total_Output_Vector;
    }
}

// ------------------------------------------------------------ restart
VESK_CONTACT_TEMPLATE
int VESK_CONTACT::sendSelf(int commitTag, Channel& channel) {
    static constexpr auto slots = recordSlots(Traits::recordConstants);
    ContactRecordState state{getTag(), d, getDamping_stiffnesstype(), getDamping_type()};
    RecordIO r(channel, 0, commitTag, "");
    recordContact(r, state, Traits::record, slots, contact::recordName<Traits>());
    return r.result();
}

// A record that fails anywhere leaves the element as it was.
VESK_CONTACT_TEMPLATE
int VESK_CONTACT::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) {
    static constexpr auto slots = recordSlots(Traits::recordConstants);
    ContactRecordState state{getTag(), d, {}, {}};
    RecordIO r(channel, broker, 0, commitTag, "");
    recordContact(r, state, Traits::record, slots, contact::recordName<Traits>());
    if (!r.ok()) return r.result();
    setTag(state.tag);
    d = state.d;
    restored = true;
    activationFromRecord();
    // The damping names of the element that wrote the record; its factors
    // are not in the record.
    if (!state.dampingType.empty())
        setDampingFactors(getDamping_a0(), getDamping_a1(), getDamping_a2(), getDamping_a3(), state.stiffnessType,
                          state.dampingType);
    // The trial history starts at the committed one, so that the commit of
    // the restored state (when the element joins the model) keeps it.
    restoreCommittedHistory();
    connectedExternalNodes(0) = d.node1;
    connectedExternalNodes(1) = d.node2;
    Traits::settleConstants(d);
    if constexpr (Frame::vectorArguments == 0) {
        frameBuilt = Frame::build(d);
    } else {
        frameBuilt = contact::norm(d.L[2]) > 0.0;
    }
    return 0;
}

#undef VESK_CONTACT
#undef VESK_CONTACT_TEMPLATE

#endif
