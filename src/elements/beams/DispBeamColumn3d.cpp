/*
 * Models a beam-column whose section deformations are interpolated from six basic deformations of
 * its coordinate transformation. attachNodes() sets up the transformation and then runs update(),
 * which hands each section its deformations. The force and tangent methods call sweepSections(),
 * which integrates the section responses back into the basic forces q and the basic stiffness, and
 * the transformation turns these into global terms. commitState() adds the step's energies and
 * damping work to running sums, which the output methods report until energiesWritten() clears the
 * part since the last output. Several results live in storage shared by the elements of one
 * thread.
 */
#include "elements/beams/DispBeamColumn3d.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <iostream>
#include <string>

#include "domain/BeamLoads.h"
#include "transformations/CorotCrdTransf3d.h"
#include "transformations/SmallDispCrdTransf3d.h"
#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/ElementSelfWeight.h"
#include "domain/ElementWork.h"
#include "domain/ElementalLoad.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Node.h"
#include "elements/DampingRecord.h"
#include "materials/sections/FiberSectionGJ.h"
#include "output/ElementClassTable.h"

VESK_REGISTER_ELEMENT(DispBeamColumn3d, 95,
                      ElementDescription{.family = 1, .nodes = 2, .dofs_per_node = 6, .gauss_points = 0,
                                         .outputs = DispBeamColumn3d::numberOfOutputs});

namespace {

// The row of the strain-displacement matrix b that a section response takes,
// by its code: the basic values it reads (count and columns) and whether it
// is a bending response, whose factors are 6 xi - 4 and 6 xi - 2 (the
// others read one basic value with factor 1). Shear responses read none.
struct CodeRow {
    int count;
    int column[2];
    bool bending;
};
constexpr CodeRow codeRows[7] = {
    {0, {0, 0}, false},  // no such code
    {2, {1, 2}, true},   // SectionCode::MZ
    {1, {0, 0}, false},  // SectionCode::P
    {0, {0, 0}, false},  // SectionCode::VY
    {2, {3, 4}, true},   // SectionCode::MY
    {0, {0, 0}, false},  // SectionCode::VZ
    {1, {5, 0}, false},  // SectionCode::T
};

// One response's row of b at a location: columns and factors.
struct Row {
    int count;
    int column[2];
    double factor[2];
};

// Evaluates the curvature factors of a cubic beam at the fraction xi of the length: -4 and -2 at
// xi = 0, -1 and 1 at 0.5, 2 and 4 at 1. They leave out the division by L, which the callers make.
// A code outside 1 to 6 gets the empty row, so that response has zero deformation and adds no
// force.
inline Row rowOf(int code, double xi) {
    const CodeRow& c = codeRows[code >= 1 && code <= 6 ? code : 0];
    Row r = {c.count, {c.column[0], c.column[1]}, {1.0, 0.0}};
    if (c.bending) {
        r.factor[0] = 6.0 * xi - 4.0;
        r.factor[1] = 6.0 * xi - 2.0;
    }
    return r;
}

// Results and work storage of the beam-columns, one set per thread (in the
// thread's element work); valid until the next call on any of them on that
// thread.
struct Shared {
    Matrix gaussPoints = Matrix(2, 3);
    std::vector<float> output = std::vector<float>(DispBeamColumn3d::numberOfOutputs, 0.0f);
    // The energy outputs write up to index 9 (four pairs of energies and one of damping work), so
    // energyOutputs must be at least 10.
    std::vector<float> energyDensity = std::vector<float>(DispBeamColumn3d::energyOutputs, 0.0f);
    std::vector<float> energy = std::vector<float>(DispBeamColumn3d::energyOutputs, 0.0f);
    std::vector<float> energyTotal = std::vector<float>(5, 0.0f);
};
Shared& shared() { return ElementWork::ofThisThread().scratch<Shared>(); }

}  // namespace

// ---------------------------------------------------------------- construction

DispBeamColumn3d::DispBeamColumn3d(int tag, int nodeI, int nodeJ, int count, SectionForceDeformation** sections,
                                   BeamIntegration& rule, CrdTransf& transformation, double rho, int cMass)
    : SixDofBeam(tag, classTag, nodeI, nodeJ, rho), cMass(cMass) {
    if (count < 1 || count > maxSections) {
        std::cerr << statementType() << " element " << tag << ": " << count
                  << " sections; a beam-column takes 1 to " << maxSections << std::endl;
        return;
    }
    numSections = count;
    for (int i = 0; i < count; ++i) {
        // A null entry in the caller's array leaves the pointer empty and so ends in the same
        // message as a failed copy.
        if (sections[i] != nullptr) theSections[i].reset(sections[i]->getCopy());
        if (!theSections[i]) {
            std::cerr << statementType() << " element " << tag << ": section " << i << " could not be copied" << std::endl;
            return;
        }
        // update() and sweepSections() hold one entry per response in arrays of maxSectionOrder,
        // so a larger section would write past their ends.
        if (theSections[i]->getOrder() > maxSectionOrder) {
            std::cerr << statementType() << " element " << tag << ": section " << i << " has "
                      << theSections[i]->getOrder() << " responses; a beam-column takes at most " << maxSectionOrder
                      << std::endl;
            return;
        }
    }
    beamInt.reset(rule.getCopy());
    if (!beamInt) {
        std::cerr << statementType() << " element " << tag << ": its integration rule could not be copied" << std::endl;
        return;
    }
    crdTransf.reset(transformation.getCopy3d());
    if (!crdTransf) {
        std::cerr << statementType() << " element " << tag << ": its coordinate transformation could not be copied"
                  << std::endl;
        return;
    }
    // Reached only when each part was copied, so this flag stands for all of them.
    complete = true;
}

// An empty element for record() to fill; until then it has no parts to work with.
DispBeamColumn3d::DispBeamColumn3d() : SixDofBeam(0, classTag, 0, 0, 0.0) {}

DispBeamColumn3d::~DispBeamColumn3d() = default;

// Asks the first section alone. The class tag test is what permits the static_cast below. An empty
// result means there is nothing to report, which is also the answer for sections of another class.
std::string DispBeamColumn3d::stiffnessMissing() const {
    // Every integration point holds the same section.
    if (numSections == 0 || !theSections[0] || theSections[0]->getClassTag() != FiberSectionGJ::classTag) return {};
    const std::string missing = static_cast<const FiberSectionGJ&>(*theSections[0]).missingBending();
    return missing.empty() ? missing : "section No " + std::to_string(theSections[0]->getTag()) + ": " + missing;
}

bool DispBeamColumn3d::followsLargeDisplacements() const {
    return crdTransf != nullptr && (crdTransf->getClassTag() == CorotCrdTransf3d::classTag ||
                                    crdTransf->getClassTag() == PDeltaCrdTransf3d::classTag);
}

// Goes from the cheapest requirement to the dearest: parts, nodes, transformation, length. A
// failure after the nodes were found detaches the element again, so that it is not left half
// attached.
int DispBeamColumn3d::attachNodes(Domain* domain) {
    if (!complete) {
        std::cerr << statementType() << " element " << getTag() << " lacks its sections, rule or transformation"
                  << std::endl;
        detach();
        return -1;
    }
    if (findSixDofNodes(domain) != 0) return -1;
    const char* what = "its coordinate transformation cannot be set up (its ends coincide)";
    if (initializeTransformation(*crdTransf, what) != 0) {
        detach();
        return -1;
    }
    // A transformation may accept coincident ends and report a length of 0. That is refused here,
    // because update() and sweepSections() divide by this length.
    if (crdTransf->getInitialLength() == 0.0) {
        std::cerr << statementType() << " element " << getTag() << ": " << what << std::endl;
        detach();
        return -1;
    }
    length = crdTransf->getInitialLength();
    markAttached(domain);
    // Comes last, once the length and the attachment are set, so that the sections start from
    // deformations that match the nodes' present displacements.
    update();
    return 0;
}

// ---------------------------------------------------------------- state

int DispBeamColumn3d::commitState() {
    int result = Element::commitState();
    if (result != 0) std::cerr << "DispBeamColumn3d::commitState () - failed in base class";
    for (int i = 0; i < numSections; ++i) result += theSections[i]->commitState();
    if (crdTransf) result += crdTransf->commitState();
    // The last update() left this step's work here; the next update() replaces it and a revert
    // clears it.
    dampingWorkSum += dampingWorkStep;
    dampingWorkSinceOutput += dampingWorkStep;
    // The step's energy increments, read once the sections took the step.
    double step[3];
    readStepDensities(step);
    for (int k = 0; k < 3; ++k) {
        // The first sum runs from the start of the analysis, the second from the last
        // energiesWritten().
        densitySum[k] += step[k];
        densitySinceOutput[k] += step[k];
    }
    return result;
}

// Averages the sections' energy increments over the length: with weights 0.5 and 0.5, densities of
// 2 and 4 give 3. The order is strain, plastic free and plastic dissipation energy. An inactive
// element, or one whose first section gives no increments, yields zeros.
void DispBeamColumn3d::readStepDensities(double (&step)[3]) {
    for (double& d : step) d = 0.0;
    if (!active() || !theSections[0]->givesEnergyIncrements()) return;
    double wt[maxSections], xi[maxSections];
    locationsAndWeights(xi, wt);
    for (int i = 0; i < numSections; ++i) {
        step[0] += wt[i] * theSections[i]->getSectionEnergyDensity_SE_Incr();
        step[1] += wt[i] * theSections[i]->getSectionEnergyDensity_PF_Incr();
        step[2] += wt[i] * theSections[i]->getSectionEnergyDensity_PD_Incr();
    }
}

// Starts a new output interval. It must follow the energy outputs of the interval, which read
// these values; the running totals stay.
void DispBeamColumn3d::energiesWritten() {
    for (double& d : densitySinceOutput) d = 0.0;
    dampingWorkSinceOutput = 0.0;
}

int DispBeamColumn3d::revertToLastCommit() {
    int result = 0;
    for (int i = 0; i < numSections; ++i) result += theSections[i]->revertToLastCommit();
    if (crdTransf && attached()) result += crdTransf->revertToLastCommit();
    // The abandoned step did no work, so a commit that follows without a new update() adds
    // nothing.
    dampingWorkStep = 0.0;
    return result;
}

int DispBeamColumn3d::revertToStart() {
    // Back at the start the running energies are 0 (an elastic load case
    // counts from the unloaded element).
    keDensityLast = 0.0;
    for (int k = 0; k < 3; ++k) densitySinceOutput[k] = densitySum[k] = 0.0;
    dampingWorkStep = dampingWorkSinceOutput = dampingWorkSum = 0.0;
    // From the start the totals are exactly zero, so they become known even for an element that
    // was read from a record without them.
    totalsKnown = true;
    int result = 0;
    for (int i = 0; i < numSections; ++i) result += theSections[i]->revertToStart();
    if (crdTransf && attached()) result += crdTransf->revertToStart();
    return result;
}

// Fills the section locations, as fractions of the length, and the weights, which are fractions
// too: the integrals below carry no further factor L. Both arguments have the same type, so the
// compiler does not catch a swapped pair. The initial length is used, also when the element
// deforms.
void DispBeamColumn3d::locationsAndWeights(double (&xi)[maxSections], double (&wt)[maxSections]) {
    const double L = crdTransf->getInitialLength();
    beamInt->getSectionLocations(numSections, L, xi);
    beamInt->getSectionWeights(numSections, L, wt);
}

// Takes the nodes' trial displacements to the sections: the transformation gives six basic
// deformations, and each section response combines those its code names.
int DispBeamColumn3d::update() {
    if (!active()) return -1;
    // Must come before basicTrialDisp(), which reads the state this call brings up to date.
    const int transformation = crdTransf->update();
    double ub[6];
    Vector basic(ub, 6);
    crdTransf->basicTrialDisp(basic);
    const double L = crdTransf->getInitialLength();
    // Dividing here once lets rowOf() stay free of the length. With L = 2, a rotation of 0.01 in
    // basic(1) and zero in basic(2), v[1] is 0.005 and the curvature at xi = 0 is -4 x 0.005 =
    // -0.02.
    const double v[6] = {basic(0) / L, basic(1) / L, basic(2) / L, basic(3) / L, basic(4) / L, basic(5) / L};
    double xi[maxSections], wt[maxSections];
    locationsAndWeights(xi, wt);

    int result = 0;
    double work[maxSectionOrder];
    for (int i = 0; i < numSections; ++i) {
        SectionForceDeformation& section = *theSections[i];
        const int n = section.getOrder();
        const ID& code = section.getType();
        for (int j = 0; j < n; ++j) {
            const Row r = rowOf(code(j), xi[i]);
            double e = 0.0;
            for (int a = 0; a < r.count; ++a) e += r.factor[a] * v[r.column[a]];
            work[j] = e;
        }
        Vector e(work, n);
        // The codes are added up rather than returned at once, so each section gets the new
        // deformations even when an earlier one refuses.
        result += section.setTrialSectionDeformation(e);
    }

    // Work of the damping forces over the step's displacement increment; it
    // joins the running sum when the step is committed.
    dampingWorkStep = 0.0;
    // Without damping factors the work is zero, and the damping forces need not be formed.
    if (getDamping_a0() != 0.0 || getDamping_a1() != 0.0 || getDamping_a2() != 0.0 || getDamping_a3() != 0.0)
        dampingWorkStep = stepDampingWork();

    if (result != 0) {
        std::cerr << statementType() << " element " << getTag() << ": a section refused its deformations" << std::endl;
        return result;
    }
    // Only a negative code of the transformation counts as a failure; a positive one is reported
    // as success.
    return transformation < 0 ? transformation : 0;
}

// ---------------------------------------------------------------- sections to basic forces

void DispBeamColumn3d::sweepSections(Matrix* kbOut, bool initialTangents) {
    const double L = crdTransf->getInitialLength();
    double xi[maxSections], wt[maxSections];
    locationsAndWeights(xi, wt);
    double kb[6][6] = {};
    double qs[6] = {};
    Row rows[maxSectionOrder];
    for (int i = 0; i < numSections; ++i) {
        SectionForceDeformation& section = *theSections[i];
        const int n = section.getOrder();
        const ID& code = section.getType();
        // The rows are formed once per section because the force and the stiffness loops both read
        // them.
        for (int j = 0; j < n; ++j) rows[j] = rowOf(code(j), xi[i]);
        // The initial stiffness does not depend on the stresses, so that path neither reads them
        // nor touches q.
        if (!initialTangents) {
            const Vector& s = section.getStressResultant();
            for (int j = 0; j < n; ++j) {
                const double sj = s(j) * wt[i];
                for (int a = 0; a < rows[j].count; ++a) qs[rows[j].column[a]] += rows[j].factor[a] * sj;
            }
        }
        // A caller that wants forces alone passes null and is spared the section tangents.
        if (kbOut == nullptr) continue;
        const Matrix& ks = initialTangents ? section.getInitialTangent() : section.getSectionTangent();
        const double f = wt[i] / L;
        for (int j = 0; j < n; ++j) {
            const Row& rj = rows[j];
            if (rj.count == 0) continue;
            for (int k = 0; k < n; ++k) {
                const Row& rk = rows[k];
                if (rk.count == 0) continue;
                // One section term spreads over up to four entries: two bending responses reach a
                // 2 x 2 block, while axial with bending reaches a 1 x 2 one. Such coupling terms
                // matter for sections whose axial and bending responses interact.
                const double kjk = f * ks(j, k);
                for (int a = 0; a < rj.count; ++a)
                    for (int b = 0; b < rk.count; ++b)
                        kb[rj.column[a]][rk.column[b]] += rj.factor[a] * kjk * rk.factor[b];
            }
        }
    }
    // The result is copied out at the end and overwrites kbOut, so the caller need not clear it.
    if (kbOut != nullptr)
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c) (*kbOut)(r, c) = kb[r][c];
    // Leaves q as the last force sweep set it, so that asking for the initial stiffness does not
    // disturb the current forces.
    if (initialTangents) return;
    // Member loads have five fixed-end basic forces and none in torsion; the test keeps the sixth
    // pass from reading past the end of q0.
    for (int k = 0; k < 6; ++k) q[k] = qs[k] + (k < 5 ? q0[k] : 0.0);
}

// Gives the global end forces of the current section stresses, less the nodal loads held in Q. An
// inactive element gives zeros and still reports success.
int DispBeamColumn3d::formResistingForce(Vector& P, ElementWork&) {
    if (!active()) {
        P.Zero();
        return 0;
    }
    // Brings q up to date before it is handed to the transformation, since update() changes the
    // sections but not q.
    sweepSections(nullptr, false);
    const Vector basic(q, 6);
    const Vector reactions(p0, 5);
    crdTransf->globalResistingForce(basic, reactions, P);
    // The arguments make this P = P - Q.
    P.addVector(1.0, Q, -1.0);
    return 0;
}

int DispBeamColumn3d::formTangent(Matrix& K, ElementWork&) {
    if (!active()) {
        K.Zero();
        return 0;
    }
    double k[36];
    Matrix kb(k, 6, 6);
    // Fills kb and q from the same section state. The forces are needed as well, because a
    // transformation for large displacements adds a geometric stiffness that depends on them.
    sweepSections(&kb, false);
    const Vector basic(q, 6);
    crdTransf->globalStiffMatrix(kb, basic, K);
    return 0;
}

void DispBeamColumn3d::initialBasicStiff(Matrix& kb) {
    if (!complete) {
        kb.Zero();
        return;
    }
    sweepSections(&kb, true);
}

// Works like formTangent() but from the sections' initial tangents, and passes no basic forces on,
// so the result does not depend on the load reached.
int DispBeamColumn3d::formInitialTangent(Matrix& K, ElementWork&) {
    if (!active()) {
        K.Zero();
        return 0;
    }
    double k[36];
    Matrix kb(k, 6, 6);
    initialBasicStiff(kb);
    crdTransf->initialGlobalStiffMatrix(kb, K);
    return 0;
}

// ---------------------------------------------------------------- mass and loads

double DispBeamColumn3d::getCrossSectionArea() {
    return numSections > 0 ? theSections[0]->getCrossSectionArea() : 0.0;
}

// Takes the mass data from the first section, which stands for the whole element and must exist.
// All four results are zeroed first, so an early return leaves zero for what the section does not
// give.
void DispBeamColumn3d::massProperties(double& A, double& Iz, double& Iy, double& J) {
    A = Iz = Iy = J = 0.0;
    SectionForceDeformation& section = *theSections[0];
    if (!section.givesCrossSectionArea()) {
        static std::atomic<bool> said{false};
        // The flag belongs to all elements together, and exchange() returns its old value, so a
        // single thread prints the message even when several get here at once.
        if (!said.exchange(true))
            std::cerr << statementType() << " element " << getTag() << ": its section No " << section.getTag()
                      << " gives no cross-section area; beam-columns on it have no mass (said once)" << std::endl;
        return;
    }
    A = section.getCrossSectionArea();
    // The lumped mass uses the area alone, so such an element gets no message about missing
    // moments of inertia.
    if (cMass == 0) return;
    if (!section.givesMomentsOfInertia()) {
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            std::cerr << statementType() << " element " << getTag() << ": its section No " << section.getTag()
                      << " gives no moments of inertia; the consistent mass of beam-columns on it has no rotary and"
                         " torsional inertia (said once)"
                      << std::endl;
        return;
    }
    const Vector& I = section.getSectionMomentOfInertia();
    Iz = I(0), Iy = I(1), J = I(2);
}

// Forms a lumped mass when cMass is 0 and a consistent one otherwise. Without density, or while
// inactive, the matrix stays zero.
int DispBeamColumn3d::formMass(Matrix& M, ElementWork&) {
    M.Zero();
    if (rho == 0.0 || !active()) return 0;
    const double L = crdTransf->getInitialLength();
    double A, Iz, Iy, J;
    massProperties(A, Iz, Iy, J);
    if (cMass == 0) {
        // Each end takes half the mass on its three translations and none on its rotations: rho =
        // 2, A = 0.5 and L = 4 give 2 at each end. Equal values in all three directions need no
        // turning into global axes, unlike the consistent matrix below.
        const double m = 0.5 * rho * A * L;
        for (int i : {0, 1, 2, 6, 7, 8}) M(i, i) = m;
        return 0;
    }
    double local[144];
    Matrix ml(local, 12, 12);
    consistentMass(rho * A * L, L, A, Iz, Iy, J, ml);
    crdTransf->globalMatrixFromLocal(ml, M);
    return 0;
}

// Member loads pile up in q0 and p0 with each addLoad(), so both are cleared along with the loads
// of the base class before a new load pattern is summed.
void DispBeamColumn3d::zeroLoad() {
    SixDofBeam::zeroLoad();
    for (int i = 0; i < 5; ++i) q0[i] = p0[i] = 0.0;
}

int DispBeamColumn3d::addLoad(ElementalLoad* load, double loadFactor) {
    int type = 0;
    const Vector& data = load->getData(type, loadFactor);
    const double L = active() ? crdTransf->getInitialLength() : 0.0;
    if (type == Beam3dUniformLoad::classTag) {
        const double wy = data(0) * loadFactor, wz = data(1) * loadFactor, wx = data(2) * loadFactor;
        p0[0] -= wx * L;
        p0[1] -= 0.5 * wy * L;
        p0[2] -= 0.5 * wy * L;
        p0[3] -= 0.5 * wz * L;
        p0[4] -= 0.5 * wz * L;
        q0[0] -= 0.5 * wx * L;
        q0[1] -= wy * L * L / 12.0;
        q0[2] += wy * L * L / 12.0;
        // The signs are the reverse of those for wy, because a positive rotation about y turns the
        // x axis towards -z, where one about z turns it towards +y.
        q0[3] += wz * L * L / 12.0;
        q0[4] -= wz * L * L / 12.0;
        return 0;
    }
    if (type == Beam3dPointLoad::classTag) {
        const double Py = data(0) * loadFactor, Pz = data(1) * loadFactor, N = data(2) * loadFactor;
        const double aOverL = data(3);
        // A point load beyond either end is left out without an error; one exactly at an end is
        // taken.
        if (aOverL < 0.0 || aOverL > 1.0) return 0;
        const double a = aOverL * L, b = L - a;
        p0[0] -= N;
        p0[1] -= (1.0 - aOverL) * Py;
        p0[2] -= aOverL * Py;
        p0[3] -= (1.0 - aOverL) * Pz;
        p0[4] -= aOverL * Pz;
        q0[0] -= aOverL * N;
        q0[1] -= a * b * b * Py / (L * L);
        q0[2] += a * a * b * Py / (L * L);
        q0[3] += a * b * b * Pz / (L * L);
        q0[4] -= a * a * b * Pz / (L * L);
        return 0;
    }
    if (type == ElementSelfWeight::classTag) {
        // The weight comes from the mass density, so an element without one carries none, and this
        // is no error.
        if (rho == 0.0 || !active()) return 0;
        addSelfWeight(data, loadFactor);
        return 0;
    }
    std::cerr << "DispBeamColumn3d::addLoad() -- load type unknown for element with tag: " << getTag() << std::endl;
    return -1;
}

// While the element is inactive it returns the nodal loads alone, since the member loads need the
// transformation.
const Vector& DispBeamColumn3d::getAppliedLoads() {
    if (!active()) return Q;
    return withMemberLoads(*crdTransf, q0, p0);
}

int DispBeamColumn3d::addInertiaLoadToUnbalance(const Vector& accel) {
    if (rho == 0.0 || !active()) return 0;
    return addSupportInertia(accel);
}

// Builds on the static resisting force: P is overwritten first, and then the inertia and damping
// forces are added to it.
int DispBeamColumn3d::formResistingForceIncInertia(Vector& P, ElementWork& work) {
    formResistingForce(P, work);
    if (!active()) return 0;
    // The last three damping factors scale stiffness matrices, so they act on an element without
    // mass as well. The first scales the mass and is counted only where there is density.
    const bool stiffnessTerms = getDamping_a1() != 0.0 || getDamping_a2() != 0.0 || getDamping_a3() != 0.0;
    bool damping = stiffnessTerms;
    if (rho != 0.0) {
        addInertiaForces(P, work);
        damping = damping || getDamping_a0() != 0.0;
    }
    if (damping) {
        const Vector& F = getRayleighDampingForces();
        for (int i = 0; i < 12; ++i) P(i) += F(i);
    }
    return 0;
}

// ---------------------------------------------------------------- outputs

const Matrix& DispBeamColumn3d::getGaussCoordinates() {
    Matrix& X = shared().gaussPoints;
    X.Zero();
    for (int a = 0; a < 2; ++a)
        if (theNodes[a] != nullptr) {
            const Vector& c = theNodes[a]->getCrds();
            for (int k = 0; k < 3; ++k) X(a, k) = c(k);
        }
    return X;
}

const std::vector<float>& DispBeamColumn3d::getElementOutput() {
    std::vector<float>& out = shared().output;
    // The end forces of the sections' state as it is: a run that solves a
    // step once updates the sections after it last formed the forces.
    if (active()) sweepSections(nullptr, false);
    const double L = crdTransf ? crdTransf->getInitialLength() : 0.0;
    // Moment equilibrium gives the shear from the two end moments: 6 and 2 over a length of 4 make
    // 2. A zero length gives zero shear instead of a division by zero.
    const double Vy = L != 0.0 ? (q[1] + q[2]) / L : 0.0;
    const double Vz = L != 0.0 ? (q[3] + q[4]) / L : 0.0;
    const double values[12] = {p0[0] - q[0], Vy + p0[1], p0[3] - Vz, -q[5], q[3], q[1],
                               q[0],         p0[2] - Vy, Vz + p0[4], q[5],  q[4], q[2]};
    for (int i = 0; i < 12; ++i) out[i] = static_cast<float>(values[i]);
    return out;
}

// Fills pairs of increment and total: kinetic, strain, plastic free and plastic dissipation energy
// per volume in entries 0 to 7. The entries after them stay zero here.
const std::vector<float>& DispBeamColumn3d::getEnergyDensityElementOutput() {
    Shared& s = shared();
    std::vector<float>& D = s.energyDensity;
    for (float& d : D) d = 0.0f;
    if (!active()) return D;
    const double L = crdTransf->getInitialLength();
    SectionForceDeformation& first = *theSections[0];
    const double A = first.givesCrossSectionArea() ? first.getCrossSectionArea() : 0.0;
    const double V = L * A;

    // The increments of the steps committed since the previous output, and
    // the totals of the committed steps (sections that keep no energies
    // give none).
    const float unknown = std::numeric_limits<float>::quiet_NaN();
    for (int k = 0; k < 3; ++k) {
        D[2 + 2 * k] = static_cast<float>(densitySinceOutput[k]);
        // NaN marks a total that is not known, so that it cannot be mistaken for a small energy.
        D[3 + 2 * k] = totalsKnown ? static_cast<float>(densitySum[k]) : unknown;
    }

    // Kinetic energy of the nodes' velocities through the mass, per volume;
    // without a volume there is no density.
    double k = 0.0;
    if (V != 0.0 && rho != 0.0) {
        double m[144];
        Matrix M(m, 12, 12);
        // The mass is formed in local storage and agrees with the lumped or consistent choice of
        // the element.
        formMass(M, ElementWork::ofThisThread());
        double v[12];
        gather(&Node::getTrialVel, v);
        double KE = 0.0;
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j) KE += v[i] * M(i, j) * v[j];
        // Half of v^T M v, spread over the volume: a sum of 8 on a volume of 2 gives a density of
        // 2.
        k = 0.5 * KE / V;
    }
    D[0] = static_cast<float>(k - keDensityLast);
    D[1] = static_cast<float>(k);
    // The increment counts from the previous call, so this method is meant to run once per output;
    // a second call in the same state would give a kinetic increment of 0.
    keDensityLast = k;
    return D;
}

// Turns densities into energies. It reads the thread's shared density values, so
// getEnergyDensityElementOutput() must have run for this same element on this thread, with no
// other element's call in between.
const std::vector<float>& DispBeamColumn3d::getEnergyElementOutput() {
    Shared& s = shared();
    std::vector<float>& E = s.energy;
    for (float& e : E) e = 0.0f;
    if (!active()) return E;
    SectionForceDeformation& first = *theSections[0];
    const double A = first.givesCrossSectionArea() ? first.getCrossSectionArea() : 0.0;
    const double V = crdTransf->getInitialLength() * A;
    for (int k = 0; k < 8; ++k) E[k] = static_cast<float>(s.energyDensity[k] * V);
    // The damping work is summed as work and not per volume, so it is not multiplied by V.
    E[8] = static_cast<float>(dampingWorkSinceOutput);
    E[9] = totalsKnown ? static_cast<float>(dampingWorkSum) : std::numeric_limits<float>::quiet_NaN();
    return E;
}

// Calls getEnergyElementOutput() and so needs the density output formed first as well. The totals
// sit at the odd indices, each after its increment.
const std::vector<float>& DispBeamColumn3d::getEnergyTotalOutput() {
    Shared& s = shared();
    std::vector<float>& T = s.energyTotal;
    // The totals of the kinetic, strain, plastic free and plastic
    // dissipation energies and of the damping work (J).
    const std::vector<float>& E = getEnergyElementOutput();
    T[0] = E[1];
    T[1] = E[3];
    T[2] = E[5];
    T[3] = E[7];
    T[4] = E[9];
    return T;
}

// Writes warnings for the user and returns 0 in each case, so a bad element does not stop the
// check.
int DispBeamColumn3d::CheckMesh(std::ostream& file) {
    const double L = crdTransf ? crdTransf->getInitialLength() : 0.0;
    if (L <= 0.0)
        file << "\n Warning!!! DispBeamColumn3d number (" << getTag() << "): has zero/negative element length! L = "
             << L << "\n To fix this warning, please check the coordinates of node # " << connectedExternalNodes(0)
             << " and node # " << connectedExternalNodes(1) << "\n";
    if (numSections <= 0)
        file << "\n Warning!!! DispBeamColumn3d number (" << getTag()
             << "): has zero/negative numSections! numSections = " << numSections
             << "\n To fix this warning, please check the number of sections! \n";
    return 0;
}

// ---------------------------------------------------------------- fibres

bool DispBeamColumn3d::check_if_beam_has_fiber() {
    return numSections > 0 && theSections[0] && theSections[0]->getClassTag() == FiberSectionGJ::classTag;
}

// Must agree with the length of getFiberSectionOutput(), which also gives each section the first
// one's count.
int DispBeamColumn3d::getNumTotalFiberOutput() {
    if (!check_if_beam_has_fiber()) {
        std::cerr << " Beam does not has fiber when call DispBeamColumn3d::getNumTotalFiberOutput() " << std::endl;
        return 0;
    }
    return numSections * theSections[0]->getNumOutput();
}

std::vector<float> DispBeamColumn3d::getFiberSectionOutput() {
    if (!check_if_beam_has_fiber()) {
        std::cerr << " Beam does not has fiber when call DispBeamColumn3d::getFiberSectionOutput() " << std::endl;
        return {};
    }
    // Each section fills its own share (the first section's count); a
    // section with other fibres is cut or padded with zeros to it.
    const int each = theSections[0]->getNumOutput();
    // With 6 values per section, section 2 starts at index 12; if it brings 4 values, the last two
    // of its share stay zero, and if it brings 8, two are dropped.
    std::vector<float> out(static_cast<size_t>(numSections) * each, 0.0f);
    for (int i = 0; i < numSections; ++i) {
        const std::vector<float> values = theSections[i]->getFiberOutput();
        const size_t n = std::min(values.size(), static_cast<size_t>(each));
        std::copy(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n),
                  out.begin() + static_cast<std::ptrdiff_t>(i) * each);
    }
    return out;
}

// Describes the fibres of the first section alone, so a reader applies the same locations to each
// section.
std::vector<float> DispBeamColumn3d::getFibersLocation() {
    if (!check_if_beam_has_fiber()) {
        std::cerr << " Beam does not has fiber when call DispBeamColumn3d::getFibersLocation() " << std::endl;
        return {};
    }
    return theSections[0]->getFibersLocation();
}

std::vector<float> DispBeamColumn3d::getFibersCrossSectionArea() {
    if (!check_if_beam_has_fiber()) {
        std::cerr << " Beam does not has fiber when call DispBeamColumn3d::getFibersCrossSectionArea() " << std::endl;
        return {};
    }
    return theSections[0]->getFibersCrossSectionArea();
}

int DispBeamColumn3d::getNumFiber() {
    if (!check_if_beam_has_fiber()) {
        std::cerr << " Beam does not has fiber when call DispBeamColumn3d::getNumFiber() " << std::endl;
        return 0;
    }
    return theSections[0]->getNumFibers();
}

// ---------------------------------------------------------------- print and restart

void DispBeamColumn3d::Print(std::ostream& s, int) {
    const double L = crdTransf ? crdTransf->getInitialLength() : 0.0;
    const double Vy = L != 0.0 ? (q[1] + q[2]) / L : 0.0;
    const double Vz = L != 0.0 ? (q[3] + q[4]) / L : 0.0;
    s << "\nDispBeamColumn3d, element id:  " << getTag() << "\n"
      << "\tConnected external nodes:  " << connectedExternalNodes << "\tCoordTransf: "
      << (crdTransf ? crdTransf->getTag() : 0) << "\n"
      << "\tmass density:  " << rho << ", cMass: " << cMass << "\n"
      << "\tEnd 1 Forces (P Mz Vy My Vz T): " << p0[0] - q[0] << " " << q[1] << " " << Vy + p0[1] << " " << q[3]
      << " " << p0[3] - Vz << " " << -q[5] << "\n"
      << "\tEnd 2 Forces (P Mz Vy My Vz T): " << q[0] << " " << q[2] << " " << p0[2] - Vy << " " << q[4] << " "
      << p0[4] + Vz << " " << q[5] << "\n";
}

// A Vector (tag, nodes, section count, the class and database tags of the
// transformation and the rule, rho, the mass kind, the damping factors, then
// the running totals of the strain, plastic free and plastic dissipation
// energy densities and of the damping work, and whether they are known), the
// damping's stiffness and rule names, the records of the transformation and
// the rule, an ID of the sections' class and database tags and the sections'
// records. A record is read into values of its own and new parts, which the
// element takes once it was read whole. Files written before the record kept
// the totals end the first Vector at the damping factors: an element read
// from one does not know its totals.
void DispBeamColumn3d::record(RecordIO& r) {
    const bool sending = r.sending();
    const char* const who = sending ? "DispBeamColumn3d::sendSelf() - " : "DispBeamColumn3d::receiveSelf() - ";
    if (sending && !complete) {
        r.refuse(("DispBeamColumn3d::sendSelf() - element " + std::to_string(getTag()) +
                  " lacks its sections, rule or transformation\n")
                     .c_str());
        return;
    }
    // These copies hold the element's values when sending and are overwritten when receiving. The
    // element itself stays unchanged until the whole record is in.
    int tag = getTag(), nodes[2] = {connectedExternalNodes(0), connectedExternalNodes(1)}, count = numSections;
    int transfClass = 0, transfDb = 0, ruleClass = 0, ruleDb = 0, massKind = cMass;
    double density = rho;
    if (sending) {
        transfClass = crdTransf->getClassTag();
        transfDb = part_records::dbTagOf(r.channel(), *crdTransf);
        ruleClass = beamInt->getClassTag();
        ruleDb = part_records::dbTagOf(r.channel(), *beamInt);
    }
    DampingRecord damping;
    if (sending) damping = DampingRecord(*this);
    r.failingWith(std::string(who) + (sending ? "failed to send data Vector\n" : "failed to receive data Vector\n"));
    double totals[4] = {densitySum[0], densitySum[1], densitySum[2], dampingWorkSum};
    bool known = totalsKnown;
    // Tag, two nodes, count, four class and database tags, density, mass kind and four damping
    // factors make 14; the totals and their flag bring the newer Vector to 19. A change to the
    // fields must keep the two sizes distinct.
    constexpr int olderSize = 14;
    if (r.receiving() && r.ok() && r.channel().nextVectorSize() == olderSize) {
        r.doubles(Wrap::no, tag, nodes, count, transfClass, transfDb, ruleClass, ruleDb, density, massKind, damping.a);
        known = false;
    } else {
        r.doubles(Wrap::no, tag, nodes, count, transfClass, transfDb, ruleClass, ruleDb, density, massKind, damping.a,
                  totals, known);
    }
    // Checked before the count sizes the ID and runs the loop over the sections, whose array holds
    // maxSections.
    if (r.receiving() && r.ok() && (count < 1 || count > maxSections)) {
        r.refuse(("DispBeamColumn3d::receiveSelf() - element " + std::to_string(tag) + ": the record holds " +
                  std::to_string(count) + " sections; a beam-column takes 1 to " + std::to_string(maxSections) +
                  "\n")
                     .c_str());
        return;
    }
    const std::string could = sending ? "DispBeamColumn3d::sendSelf -- could not send "
                                      : "DispBeamColumn3d::receiveSelf -- could not receive ";
    r.failingWith(could + "stiffness_type\n").string(damping.stiffnessType);
    r.failingWith(could + "damping_type\n").string(damping.dampingType);

    std::unique_ptr<CrdTransf> transf;
    r.failingWith(std::string(who) + (sending ? "failed to send crdTranf\n"
                                                : "failed to receive the coordinate transformation\n"));
    // Sending works on the element's own part, receiving on an empty pointer that the broker fills
    // by class tag.
    r.part(sending ? crdTransf : transf, transfClass, transfDb,
           [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewCrdTransf(classTag); },
           (std::string(who) + "failed to obtain a CrdTrans object with classTag" + std::to_string(transfClass) + "\n")
               .c_str());
    std::unique_ptr<BeamIntegration> rule;
    r.failingWith(std::string(who) + (sending ? "failed to send beamInt\n"
                                                : "failed to receive the beam integration rule\n"));
    r.part(sending ? beamInt : rule, ruleClass, ruleDb,
           [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewBeamIntegration(classTag); },
           (std::string(who) + "failed to obtain the beam integration object with classTag" +
            std::to_string(ruleClass) + "\n")
               .c_str());

    // Section i has its class tag at 2i and its database tag at 2i + 1.
    ID tags(2 * count);
    if (sending)
        for (int i = 0; i < count; ++i) part_records::enterTags(r.channel(), *theSections[i], tags, 2 * i);
    const std::string idFault = std::string(who) + (sending ? "failed to send ID data\n" : "failed to receive ID data\n");
    r.failingWith(idFault).id(tags);
    // An ID of another length would make the reads of tags below run past its end.
    if (r.receiving() && r.ok() && tags.size() != 2 * count) r.refuse(idFault.c_str());
    std::array<std::unique_ptr<SectionForceDeformation>, maxSections> read;
    for (int i = 0; i < count && r.ok(); ++i) {
        r.failingWith(std::string(who) + "section " + std::to_string(i) +
                      (sending ? "failed to send itself\n" : "failed to receive itself\n"));
        r.part(sending ? theSections[i] : read[i], tags(2 * i), tags(2 * i + 1),
               [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewSection(classTag); },
               (std::string(who) + "Broker could not create Section of class type" + std::to_string(tags(2 * i)) +
                "\n")
                   .c_str());
        // The same limit as in the constructor, which a received section does not pass through.
        if (r.receiving() && r.ok() && read[i]->getOrder() > maxSectionOrder)
            r.refuse((std::string(who) + "section " + std::to_string(i) + " has too many responses\n").c_str());
    }
    // Everything that can fail lies above. A failed read therefore leaves the element with its old
    // parts and values.
    if (sending || !r.ok()) return;
    setTag(tag);
    connectedExternalNodes(0) = nodes[0];
    connectedExternalNodes(1) = nodes[1];
    rho = density;
    cMass = massKind;
    crdTransf = std::move(transf);
    beamInt = std::move(rule);
    numSections = count;
    theSections = std::move(read);
    if (damping.given()) damping.give(*this);
    complete = true;
    // The totals go on from those of the record; the increments of the
    // steps before it are not kept.
    keDensityLast = 0.0;
    for (int k = 0; k < 3; ++k) {
        densitySinceOutput[k] = 0.0;
        // Unknown totals restart at zero and are still summed, but the outputs show NaN for them
        // until revertToStart().
        densitySum[k] = known ? totals[k] : 0.0;
    }
    dampingWorkStep = dampingWorkSinceOutput = 0.0;
    dampingWorkSum = known ? totals[3] : 0.0;
    totalsKnown = known;
}
