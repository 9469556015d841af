/*
 * Builds an eight-node brick of incompressible water whose nodes carry three displacements and a
 * pressure, and enters the two model statements that create it. Once the nodes are attached,
 * formOnce integrates the stiffness, the mass and the body-force integrals a single time, and the
 * tangent, mass and force methods copy from them. Loads gather in Q, while solid-fluid interface
 * loads are registered in implicitLoads and evaluated anew with each resisting force. The tangent,
 * the mass and the resisting force treat a wetted face in the same way, so a change to one has to
 * be carried to the other two. Auxiliary queries answer in storage of the calling thread, which
 * the next query there may overwrite.
 */
#include "fluid/EightNodeBrick_fluid_incompressible_up.h"

#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>

#include "domain/BrickSurfaceLoad.h"
#include "domain/Channel.h"
#include "domain/Domain.h"
#include "domain/ElementSelfWeight.h"
#include "domain/ElementWork.h"
#include "domain/ElementalLoad.h"
#include "domain/Node.h"
#include "domain/ParameterChecks.h"
#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/BrickGeometry.h"
#include "elements/bricks/BrickNodes.h"
#include "fluid/FluidInterfaceLoads.h"

using FluidBrick = EightNodeBrick_fluid_incompressible_up;

// The result file describes the fluid brick as the solid bricks are
// described: its nodes, DOFs per node, Gauss points and element outputs.
VESK_REGISTER_ELEMENT(EightNodeBrick_fluid_incompressible_up, 127,
                      brickDescription<EightNodeBrick_fluid_incompressible_up>());

namespace {
// The statement gives no material: the mixture's densities rho_w and rho_a
// and the water fraction alpha follow the nodes.
// The statement with verbose_level gives the level of the trace lines as a
// fourth number (without it, 0: none).
template <bool withVerbose>
int makeFluidBrick(Domain& domain, const brick_maker::Statement& s) {
    const double rho_w = s.numbers[0], rho_a = s.numbers[1], alpha = s.numbers[2];
    // The fourth number is read only in the verbose variant; the plain statement is entered with
    // three numbers, so s.numbers[3] has no meaning there.
    const double verbose = withVerbose ? s.numbers[3] : 0.0;
    // Each constant refused says why, in a line naming the statement and the element.
    if (!FluidBrick::parametersValid(rho_w, rho_a, alpha, s.label, s.number)) return -1;
    // The floor comparison refuses fractions such as 1.5, and a NaN fails the comparisons too. The
    // upper bound of 1e9 keeps the later cast to int within its range.
    if (!ParameterChecks()
             .require(verbose >= 0.0 && verbose <= 1e9 && verbose == std::floor(verbose), "verbose_level", verbose,
                      "must be a whole number, 0 or more", "",
                      "it is the level of the trace lines the element prints, counted in whole steps: 0 prints "
                      "none, 1 and more print its matrices and forces as it forms them")
             .passed(s.label, s.number, "Element"))
        return -1;
    const int* n = s.nodes;
    // The brick is created only after both checks have passed, so a refused statement leaves
    // nothing to undo. Ownership then moves to addToModel, and a null result from it becomes the
    // -1 of a failed statement.
    auto brick = std::make_unique<FluidBrick>(s.number, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], rho_w,
                                              rho_a, alpha);
    brick->setVerboseLevel(static_cast<int>(verbose));
    return brick_maker::addToModel(domain, s, std::move(brick)) != nullptr ? 0 : -1;
}
// Initialising this constant enters the statement, so it happens during static initialisation,
// before any input is read. Nothing reads the value itself, hence maybe_unused. The 3 is the count
// of numbers makeFluidBrick takes from the statement; the verbose entry below has 4.
[[maybe_unused]] const bool entered = brick_maker::enter("EightNodeBrick_fluid_incompressible_up",
                                                         {FluidBrick::NEN, false, 3}, &makeFluidBrick<false>);
[[maybe_unused]] const bool enteredVerbose =
    brick_maker::enter("EightNodeBrick_fluid_incompressible_up_verbose", {FluidBrick::NEN, false, 4},
                       &makeFluidBrick<true>);

using Fluid = UpFormulation::Fluid<FluidBrick::NEN>;
using Points = brick_detail::ShapeAtGaussPoints<Hex8Shape, FluidBrick::GaussPoints>;

// What the auxiliary queries answer in: storage of the calling thread's
// work, valid until the next such query on that thread.
struct FluidAnswers {
    // The vectors and the zero matrix are sized once here, so one set serves every fluid brick the
    // thread works on.
    FluidAnswers() : face(FluidBrick::NDOF), body(FluidBrick::NDOF), zero(FluidBrick::NDOF, FluidBrick::NDOF) {}
    PorePressureTensors<FluidBrick::NEN> integrals;
    DTensor2 Ms{FluidBrick::NEN, FluidBrick::NEN, 0.0};
    DTensor2 H{FluidBrick::NEN, FluidBrick::NEN, 0.0};
    DTensor3 Qt{FluidBrick::NEN, 3, FluidBrick::NEN, 0.0};
    Vector face;
    Vector body;
    Matrix zero;  // never written: the stiffness of an element that cannot form one
};
// Callers that were handed an ElementWork use this form; the public queries without one use the
// overload below, which takes the calling thread's own.
FluidAnswers& answers(ElementWork& work) { return work.scratch<FluidAnswers>(); }
FluidAnswers& answers() { return answers(ElementWork::ofThisThread()); }

void notImplemented(const FluidBrick& e, const char* operation) {
    std::cerr << e.statementType() << operation << " element " << e.getTag()
              << ",function is not well implemented, check implementation first!!!\n";
}
}  // namespace

// ------------------------------------------------------------ construction
FluidBrick::EightNodeBrick_fluid_incompressible_up(int tag, int node1, int node2, int node3, int node4, int node5,
                                                   int node6, int node7, int node8, double rhoW, double rhoA,
                                                   double waterFraction)
    : RecordedElement(tag, classTag), nodeTags(NEN), rho_w(rhoW), rho_a(rhoA), alpha(waterFraction), Q(NDOF) {
    const int tags[NEN] = {node1, node2, node3, node4, node5, node6, node7, node8};
    for (int a = 0; a < NEN; ++a) nodeTags(a) = tags[a];
    // A face of the brick has four nodes.
    setNumberOfBoundaryNodes(4);
}

// Stores zeros as tag, node tags and densities without checking them; record() fills in the real
// values when the element is received. These densities would not pass parametersValid, which wants
// the water strictly heavier than the air.
FluidBrick::EightNodeBrick_fluid_incompressible_up()
    : EightNodeBrick_fluid_incompressible_up(0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0, 0.0, 1.0) {}

FluidBrick::~EightNodeBrick_fluid_incompressible_up() = default;

// Shared by the model statement and by record(), so a received element meets the same limits as a
// typed one. Every condition is written so that a NaN makes it false and is refused. For example
// rho_w = 1000, rho_a = 1.2, alpha = 1 passes, while rho_w = 1 with rho_a = 1.2 fails the third
// condition.
bool FluidBrick::parametersValid(double rhoW, double rhoA, double waterFraction, const char* command, int number) {
    static const char* const density =
        "the mixture's density (1 - alpha) rho_a + alpha rho_w weighs the element's mass and the weight of its "
        "water, whose pressures rise with depth by it: a negative density turns both round (0, a phase without "
        "mass, is taken)";
    // Water lighter than the air beside it is a unit typed wrong (1*kg/m^3
    // for 1 g/cm^3): every pressure would come out that many times too small.
    std::ostringstream aboveAir;
    // Takes over the number format of std::cerr, so that the air density inside this text is
    // formatted like a number written straight to that stream.
    aboveAir.flags(std::cerr.flags());
    aboveAir.precision(std::cerr.precision());
    aboveAir << "must be above the air density rho_a (" << rhoA << " kg/m^3)";
    ParameterChecks checks;
    checks.require(rhoW >= 0.0 && std::isfinite(rhoW), "rho_w", rhoW, "must not be negative", " kg/m^3", density)
        .require(rhoA >= 0.0 && std::isfinite(rhoA), "rho_a", rhoA, "must not be negative", " kg/m^3", density)
        .require(rhoW > rhoA, "rho_w", rhoW, aboveAir.str(), " kg/m^3",
                 "water is about 1000 kg/m^3 (1 g/cm^3 is 1000*kg/m^3, not 1*kg/m^3) and air 1.2 kg/m^3; water "
                 "lighter than air is a unit typed wrong, which makes every pressure that many times too small")
        .require(waterFraction >= 0.0 && waterFraction <= 1.0, "alpha", waterFraction, "must lie from 0 to 1", "",
                 "alpha is the water's share of the volume, the air's share being 1 - alpha: outside 0 to 1 one of "
                 "the two shares of the mixture's density would be negative");
    return checks.passed(command, number, "Element");
}

const ID& FluidBrick::getDofList() {
    // Filled by the lambda on the first call and shared by all fluid bricks, since each node of
    // each brick has the same NDF unknowns.
    static const ID dofs = [] {
        ID d(NEN);
        for (int a = 0; a < NEN; ++a) d(a) = NDF;
        return d;
    }();
    return dofs;
}

// ------------------------------------------------------------ nodes
void FluidBrick::setDomain(Domain* domain) {
    // Leaving the domain drops the node pointers and clears attached, the flag that the methods
    // below test before they touch theNodes.
    if (domain == nullptr) {
        theNodes.fill(nullptr);
        attached = false;
        return;
    }
    attachNodes(domain);
}

// Attaches all eight nodes or none: the search fills a local array, and theNodes is replaced only
// when it succeeded. On failure the element counts as detached and never reaches the base class's
// setDomain, so the integrals stay unformed.
int FluidBrick::attachNodes(Domain* domain) {
    std::array<Node*, NEN> found{};
    if (!findBrickNodes(*domain, NEN, [&](int a) { return nodeTags(a); }, NDF, true, statementType().c_str(), getTag(), found.data())) {
        theNodes.fill(nullptr);
        attached = false;
        return -1;
    }
    theNodes = found;
    attached = true;
    DomainComponent::setDomain(domain);
    return 0;
}

// Reads through theNodes without a test, so the caller must have checked attached first.
void FluidBrick::gatherCoordinates(double (&X)[NEN][3]) const {
    for (int a = 0; a < NEN; ++a) {
        const Vector& c = theNodes[a]->getCrds();
        for (int k = 0; k < 3; ++k) X[a][k] = c(k);
    }
}

// Gives the place 0 to 7 of a node tag within the brick, or -1 for a tag that is not one of its
// nodes. With the same tag at places 2 and 5 the answer is 5.
int FluidBrick::localIndex(int nodeTag) const {
    // From the end, so that a tag given twice keeps its last place.
    for (int a = NEN - 1; a >= 0; --a)
        if (nodeTags(a) == nodeTag) return a;
    return -1;
}

// Turns the four node tags of a load into the face number used by Hex8Shape::faceNode. A foreign
// tag, two tags at the same place or four nodes that share no face give a negative result, which
// callers take as no face of this brick.
int FluidBrick::faceOf(const std::array<int, 4>& tags) const {
    int L[4];
    for (int k = 0; k < 4; ++k) {
        L[k] = localIndex(tags[k]);
        if (L[k] < 0) return -1;
        for (int j = 0; j < k; ++j)
            if (L[j] == L[k]) return -1;
    }
    return brick_detail::faceThrough<Hex8Shape>(L);
}

// Returns the first Gauss point whose Jacobian cannot be inverted or has no positive determinant,
// else -1. A detached brick gives -1 as well, so the result means a good shape only when attached
// is true.
int FluidBrick::geometryFault() const {
    if (!attached) return -1;
    double X[NEN][3];
    gatherCoordinates(X);
    for (int g = 0; g < NGP; ++g) {
        double J[3][3], Jinv[3][3];
        brick_detail::jacobian<NEN>(Points::get().dN[g], X, J);
        const double det = brick_detail::det3(J);
        // The test is negated as a whole so that a NaN determinant, for which det > 0.0 is false,
        // also counts as a fault.
        if (!(brick_detail::inverse3(J, det, Jinv) && det > 0.0)) return g;
    }
    return -1;
}

// ------------------------------------------------------------ integrals
double FluidBrick::integrate(PorePressureTensors<NEN>& T) const {
    // Clearing comes first because T is often the thread's scratch and still holds the sums of the
    // element asked before, onto which T.add would go on adding.
    T = PorePressureTensors<NEN>{};
    double volume = 0.0;
    if (!attached) return volume;
    double X[NEN][3];
    gatherCoordinates(X);
    const Points& tables = Points::get();
    const double unit[3] = {1.0, 1.0, 1.0};
    for (int g = 0; g < NGP; ++g) {
        double J[3][3], Jinv[3][3], dNdx[NEN][3];
        brick_detail::jacobian<NEN>(tables.dN[g], X, J);
        const double det = brick_detail::det3(J);
        // The determinant turns the weight of the parent cube into a share of real volume, so the
        // sum of w over the points is the brick's volume.
        const double w = GaussPoints::weight(g) * det;
        volume += w;
        if (!brick_detail::inverse3(J, det, Jinv)) continue;
        // Chain rule: the inverse Jacobian takes the derivatives along the parent axes to
        // derivatives along x, y and z.
        for (int a = 0; a < NEN; ++a)
            for (int i = 0; i < 3; ++i)
                dNdx[a][i] = Jinv[i][0] * tables.dN[g][a][0] + Jinv[i][1] * tables.dN[g][a][1] +
                             Jinv[i][2] * tables.dN[g][a][2];
        T.add(dNdx, tables.N[g], w, unit);
    }
    return volume;
}

// Runs its body once per element. A call before the nodes are attached returns without setting
// formed, so a later call can still do the work. Everything that needs KFluid, M, intN or intGrad
// calls this first.
void FluidBrick::formOnce() {
    if (formed || !attached) return;
    PorePressureTensors<NEN> T;
    integrate(T);
    KFluid = std::make_unique<Matrix>(NDOF, NDOF);
    Fluid::placeStiffness(1.0, T, KFluid->getData());
    const double rho = density();
    M = std::make_unique<Matrix>(NDOF, NDOF);
    // The mass couples only displacements in the same direction c, with rho times Ms[a][b]; the
    // pressure rows and columns receive nothing.
    for (int a = 0; a < NEN; ++a) {
        intN[a] = 0.0;
        for (int i = 0; i < 3; ++i) intGrad[a][i] = 0.0;
        for (int b = 0; b < NEN; ++b) {
            // The shape functions sum to one at every point, so summing Ms[a][b] over b leaves the
            // integral of N_a alone, and summing Q[a][i][b] over b leaves that of its derivative
            // along i. getBodyForce needs just these two, so no second integration is required.
            intN[a] += T.Ms[a][b];
            for (int i = 0; i < 3; ++i) intGrad[a][i] += T.Q[a][i][b];
            for (int c = 0; c < 3; ++c)
                (*M)(dof(a, BrickField::Displacement, c), dof(b, BrickField::Displacement, c)) = rho * T.Ms[a][b];
        }
    }
    formed = true;
}

// Copies a table of node pairs of the element's integrals into a tensor.
static const DTensor2& nodePairs(double (PorePressureTensors<FluidBrick::NEN>::*table)[FluidBrick::NEN][FluidBrick::NEN],
                                 const PorePressureTensors<FluidBrick::NEN>& T, DTensor2& tensor) {
    // The table argument is a pointer to a member, so the same loop serves Ms and H.
    for (int a = 0; a < FluidBrick::NEN; ++a)
        for (int b = 0; b < FluidBrick::NEN; ++b) tensor(a, b) = (T.*table)[a][b];
    return tensor;
}

// Integrates afresh at each call and returns the thread's tensor; a caller that needs the values
// past the next call of this query on the same thread, from whichever brick, has to copy them.
const DTensor2& FluidBrick::getMassTensorMs() {
    FluidAnswers& a = answers();
    integrate(a.integrals);
    return nodePairs(&PorePressureTensors<NEN>::Ms, a.integrals, a.Ms);
}

const DTensor2& FluidBrick::getStiffnessTensorH() {
    FluidAnswers& a = answers();
    integrate(a.integrals);
    return nodePairs(&PorePressureTensors<NEN>::H, a.integrals, a.H);
}

const DTensor3& FluidBrick::getStiffnessTensorQ() {
    FluidAnswers& answer = answers();
    integrate(answer.integrals);
    for (int a = 0; a < NEN; ++a)
        for (int i = 0; i < 3; ++i)
            for (int b = 0; b < NEN; ++b) answer.Qt(a, i, b) = answer.integrals.Q[a][i][b];
    return answer.Qt;
}

// The volume is the return value of integrate; the tensors formed along with it go to scratch and
// are not used.
double FluidBrick::ComputeVolume() { return integrate(answers().integrals); }

// Before the nodes are attached there is no stiffness, and the shared zero matrix is returned
// instead, so the reference is valid in either case.
const Matrix& FluidBrick::getKFluid() {
    formOnce();
    return KFluid ? *KFluid : answers().zero;
}

// ------------------------------------------------------------ matrices
int FluidBrick::formTangent(Matrix& out, ElementWork&) {
    formOnce();
    if (KFluid)
        out = *KFluid;
    else
        out.Zero();
    // The displacement rows of a wetted face's nodes take the face's
    // pressure force, -int N_k p n dA, in place of the brick's own rows.
    int faces[6];
    const int count = wettedFaces(faces);
    // All wetted rows are cleared in one go before any face adds its part. Were the clearing
    // inside the loop, a node on the edge between two wetted faces would lose what the first face
    // had written.
    if (count > 0) {
        clearDisplacementRows(out, faceNodeMask(faces, count));
        for (int f = 0; f < count; ++f) {
            double G[4][4][3];
            faceIntegral(faces[f], G);
            // G[k][j][c] is the integral of N_k N_j n_c over the face, so subtracting it in the
            // pressure column of node j gives the derivative of the face force that
            // formResistingForce subtracts.
            for (int k = 0; k < 4; ++k)
                for (int j = 0; j < 4; ++j)
                    for (int c = 0; c < 3; ++c)
                        out(dof(Hex8Shape::faceNode[faces[f]][k], BrickField::Displacement, c),
                            dof(Hex8Shape::faceNode[faces[f]][j], BrickField::PorePressure, 0)) -= G[k][j][c];
        }
    }
    if (verbose > 0) std::cout << "I am verifying tensor K\n" << out << "\n";
    return 0;
}

// The tangent never changes with the state: the initial tangent is the
// tangent, with the interface loads registered at the time it is asked for.
int FluidBrick::formInitialTangent(Matrix& out, ElementWork& work) { return formTangent(out, work); }

// The element contributes no damping.
int FluidBrick::formDamping(Matrix& out, ElementWork&) {
    out.Zero();
    return 0;
}

// Gives the brick's own mass without any change for wetted faces; formMass and
// formResistingForceIncInertia each make that change on their copy or product. The massTraced flag
// keeps the trace to one print per element.
const Matrix& FluidBrick::massOrZero(ElementWork& work) {
    formOnce();
    if (!M) return answers(work).zero;
    if (verbose > 0 && !massTraced) {
        std::cout << "I am verifying tensor M\n" << *M << "\n";
        massTraced = true;
    }
    return *M;
}

int FluidBrick::formMass(Matrix& out, ElementWork& work) {
    // Copies, so that the clearing and the face terms below change only the caller's matrix and
    // never the stored M.
    out = massOrZero(work);
    if (!attached) return 0;
    int faces[6];
    const int count = wettedFaces(faces);
    if (count == 0) return 0;
    // A wetted face's nodes move with the solid, which takes the water's
    // inertia through the face pressure alone: the brick's own mass leaves
    // their displacement rows (it would count the water beside the face a
    // second time).
    clearDisplacementRows(out, faceNodeMask(faces, count));
    // The registered interface loads' face forces are W a on the pressures,
    // a the face nodes' accelerations: W is their derivative, the water's
    // added mass, which the tangent takes with the mass's coefficient.
    const double rho = density();
    for (int f = 0; f < count; ++f) {
        const int face = faces[f];
        double G[4][4][3];
        faceIntegral(face, G);
        // Pressure rows against displacement columns, with the plus sign that formSurfaceForce and
        // formResistingForce give the term rho times G times the acceleration.
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j)
                for (int c = 0; c < 3; ++c)
                    out(dof(Hex8Shape::faceNode[face][k], BrickField::PorePressure, 0),
                        dof(Hex8Shape::faceNode[face][j], BrickField::Displacement, c)) += rho * G[k][j][c];
    }
    return 0;
}

// Collects the distinct faces declared by interface loads that are still in the model. Each face
// number is entered once, so the six places of the array suffice for a brick.
int FluidBrick::wettedFaces(int (&faces)[6]) const {
    int count = 0;
    for (const auto& [load, serial] : implicitLoads) {
        // This test has to precede any use of load: the key is a bare pointer whose object may
        // have been deleted, and the stored serial tells the registered load from a newer one at
        // the same address.
        if (!BrickSurfaceLoadImplicitSolidFluidInterface::alive(load, serial)) continue;
        const auto* implicit = static_cast<const BrickSurfaceLoadImplicitSolidFluidInterface*>(load);
        const int face = faceOf(implicit->getFaceNodes());
        if (face < 0) continue;
        bool seen = false;
        for (int f = 0; f < count; ++f) seen = seen || faces[f] == face;
        if (!seen) faces[count++] = face;
    }
    return count;
}

// Sets bit a for each local node a that lies on one of the faces; nodes shared by two faces count
// once. Local nodes 0, 1, 4 and 5, for instance, give 1 + 2 + 16 + 32 = 51.
unsigned FluidBrick::faceNodeMask(const int* faces, int count) {
    unsigned mask = 0;
    for (int f = 0; f < count; ++f)
        for (int k = 0; k < 4; ++k) mask |= 1u << Hex8Shape::faceNode[faces[f]][k];
    return mask;
}

// Clears the rows over all columns, the pressure columns included, and leaves the pressure rows of
// the same nodes as they are.
void FluidBrick::clearDisplacementRows(Matrix& m, unsigned nodes) {
    for (int a = 0; a < NEN; ++a)
        if (nodes & (1u << a))
            for (int c = 0; c < 3; ++c)
                for (int col = 0; col < NDOF; ++col) m(dof(a, BrickField::Displacement, c), col) = 0.0;
}

void FluidBrick::clearDisplacementRows(Vector& v, unsigned nodes) {
    for (int a = 0; a < NEN; ++a)
        if (nodes & (1u << a))
            for (int c = 0; c < 3; ++c) v(dof(a, BrickField::Displacement, c)) = 0.0;
}

// Writes at most one line per brick, stopping at the first Gauss point whose determinant is zero
// or negative. The result is 0 either way, so the finding is only in the stream.
int FluidBrick::CheckMesh(std::ostream& checkFile) {
    if (!attached) return 0;
    double X[NEN][3];
    gatherCoordinates(X);
    for (int g = 0; g < NGP; ++g) {
        double J[3][3];
        brick_detail::jacobian<NEN>(Points::get().dN[g], X, J);
        if (brick_detail::det3(J) <= 0.0) {
            checkFile << "ERROR!!! Element number (" << getTag() << "): has negative Jacobian determinant!\n";
            break;
        }
    }
    return 0;
}

// Looks at the Jacobians at the corners, which may be poor even where every Gauss point is
// acceptable.
void FluidBrick::checkShape(std::ostream& checkFile) {
    // A brick its Gauss points refuse is told of by CheckMesh.
    if (!attached || geometryFault() >= 0) return;
    double X[NEN][3];
    gatherCoordinates(X);
    brick_detail::CornerJacobian corners[8];
    brick_detail::cornerJacobians<NodeSet>(
        X, [](double r, double s, double t, double (*dN)[3]) { NodeSet::derivatives(r, s, t, dN); }, corners);
    int tags[8];
    for (int c = 0; c < 8; ++c) tags[c] = theNodes[c]->getTag();
    brick_detail::checkCorners(checkFile, getTag(), corners, tags);
}

const Matrix& FluidBrick::getGaussCoordinates() {
    struct Points3 {
        Matrix points{NGP, 3};
    };
    Matrix& points = ElementWork::ofThisThread().scratch<Points3>().points;
    // The matrix is reused between calls and the loops below add to it, so it must start from
    // zero. Each row becomes the sum over the nodes of N_a times the node's coordinates.
    points.Zero();
    if (!attached) return points;
    double X[NEN][3];
    gatherCoordinates(X);
    for (int g = 0; g < NGP; ++g)
        for (int a = 0; a < NEN; ++a)
            for (int d = 0; d < 3; ++d) points(g, d) += Points::get().N[g][a] * X[a][d];
    return points;
}

// A fluid brick has no Gauss point results of its own; it returns zeros of the full expected
// length, in one table shared by all bricks.
const std::vector<float>& FluidBrick::getGaussOutput() {
    static const std::vector<float> zeros(static_cast<std::size_t>(NGP) * gaussOutputsPerPoint, 0.0f);
    return zeros;
}

// ------------------------------------------------------------ state
int FluidBrick::commitState() {
    const int result = Element::commitState();
    if (result != 0) std::cerr << statementType() << " ::commitState () - failed in base class";
    return result;
}

// The stiffness does not depend on the state, so there is nothing to compute here. The method
// serves to report a face load that formSurfaceForce refused earlier: loadFault stays set until
// zeroLoad clears it, and meanwhile each update returns -1.
int FluidBrick::update() {
    if (!loadFault) return 0;
    std::cerr << statementType() << " element " << getTag() << ": a fluid face load could not be applied (see above); the step fails\n";
    return -1;
}

// ------------------------------------------------------------ loads
void FluidBrick::zeroLoad() {
    // Only the summed load vector and the fault flag start anew. The registered interface loads
    // stay, and formResistingForce drops those that have left the model.
    Q.Zero();
    loadFault = false;
}

// Nodal load of a uniform field b: rho b times the integral of N_a on the displacements, and rho
// times the integral of grad N_a dotted with b on the pressure. For a unit cube with rho = 1000
// and b_z = -9.81, each node gets 0.125 * -9.81 * 1000 = -1226.25 along z, and the pressure entry
// of an upper node is 0.25 * -9.81 * 1000 = -2452.5.
const Vector& FluidBrick::getBodyForce(double loadFactor, const Vector& data) {
    Vector& bforce = answers().body;
    bforce.Zero();
    formOnce();
    const double rho = density();
    const double b[3] = {data(0) * loadFactor, data(1) * loadFactor, data(2) * loadFactor};
    for (int a = 0; a < NEN; ++a) {
        double p = 0.0;
        for (int i = 0; i < 3; ++i) {
            bforce(dof(a, BrickField::Displacement, i)) = intN[a] * b[i] * rho;
            p += intGrad[a][i] * b[i];
        }
        bforce(dof(a, BrickField::PorePressure, 0)) = p * rho;
    }
    return bforce;
}

// Integrates N_k N_j n over one face, with k and j counted in the order of Hex8Shape::faceNode,
// not in the order a load lists its nodes. The one table serves the pressure force on the solid,
// the added mass and the force of a moving face.
void FluidBrick::faceIntegral(int face, double (&W)[4][4][3]) const {
    double x[4][3];
    for (int k = 0; k < 4; ++k) {
        const Vector& c = theNodes[Hex8Shape::faceNode[face][k]]->getCrds();
        for (int d = 0; d < 3; ++d) x[k][d] = c(d);
    }
    for (auto& row : W)
        for (auto& node : row) node[0] = node[1] = node[2] = 0.0;
    using FaceRule = FaceGaussRule<5>;
    for (int g = 0; g < FaceRule::points; ++g) {
        const double xi = FaceRule::coordinate(g, 0), eta = FaceRule::coordinate(g, 1);
        double N[4], n[3];
        QuadFace4::values(xi, eta, N);
        // The vector n is normal to the face and its length is the area per unit of xi and eta, so
        // no further Jacobian factor enters the weight.
        brick_detail::faceAreaVector<QuadFace4>(xi, eta, x, n);
        const double w = FaceRule::weight(g);
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j)
                for (int c = 0; c < 3; ++c) W[k][j][c] += w * N[k] * N[j] * n[c];
    }
}

const Vector& FluidBrick::getSurfaceForceDeformingMotion(double loadFactor, const Vector& data) {
    Vector& F = answers().face;
    formSurfaceForce(loadFactor, data, F);
    return F;
}

// Puts the load of an accelerating face on the pressures: for face node k, rho times the integral
// of N_k times the normal acceleration. The data hold four node tags followed by three components
// for each of those nodes. On a fault F is left zero and loadFault is set, which makes the next
// update fail.
void FluidBrick::formSurfaceForce(double loadFactor, const Vector& data, Vector& F) {
    F.Zero();
    auto fault = [&](const char* what) {
        std::cerr << "\n" << statementType() << what << " (element " << getTag() << "); the step fails\n";
        loadFault = true;
        F.Zero();
    };
    // Four tags and 4 * 3 components make the 16 numbers expected.
    if (data.size() != 16) return fault("::getSurfaceForce  the load gives no face motion: its motion could not be gathered");
    if (!attached) return fault("::getSurfaceForce  the element has no nodes attached");
    int L[4], position[NEN];
    for (int p = 0; p < 4; ++p) {
        L[p] = localIndex(static_cast<int>(data(p)));
        if (L[p] < 0) {
            std::cerr << "\n" << statementType() << "::getSurfaceForce  Node " << data(p)
                      << " defined for the BrickSurfaceLoad does not belong to element \n";
            return fault("::getSurfaceForce  a face node is not a node of the element");
        }
        // Remembers where in the load's list each local node stands, because the face table may
        // name the same four nodes in another order. Only these entries are set, so position may
        // be read only once a face through the nodes has been found.
        position[L[p]] = p;
    }
    const int face = brick_detail::faceThrough<Hex8Shape>(L);
    if (face < 0)
        return fault("::getSurfaceForce  Nodes  defined for the BrickSurfaceLoad does not belong to elements surface  ");
    double V[4][3];
    for (int k = 0; k < 4; ++k) {
        const int n = Hex8Shape::faceNode[face][k];
        // For a node in place 2 of the load's list and direction d = 1 this reads data(4 + 6 + 1),
        // that is data(11).
        for (int d = 0; d < 3; ++d) V[k][d] = data(4 + 3 * position[n] + d) * loadFactor;
    }
    double G[4][4][3];
    faceIntegral(face, G);
    const double rho = density();
    for (int k = 0; k < 4; ++k) {
        double f = 0.0;
        for (int j = 0; j < 4; ++j)
            for (int c = 0; c < 3; ++c) f += G[k][j][c] * V[j][c];
        F(dof(Hex8Shape::faceNode[face][k], BrickField::PorePressure, 0)) += rho * f;
    }
    if (verbose > 0) {
        for (int k = 0; k < 4; ++k) {
            const int n = Hex8Shape::faceNode[face][k];
            std::cout << "I am verifying the equivalent nodal force corresponding to Node ID " << nodeTags(n)
                      << " is " << F(dof(n, BrickField::PorePressure, 0)) << "\n";
        }
        std::cout << "Finish calculating for one boundary deforming force... " << std::endl;
    }
}

int FluidBrick::addLoad(ElementalLoad* load, double loadFactor) {
    int type = 0;
    const Vector& data = load->getData(type, loadFactor);
    if (type == ElementSelfWeight::classTag) {
        Q.addVector(1.0, getBodyForce(loadFactor, data), 1.0);
    } else if (type == BrickSurfaceLoad::classTag) {
        notImplemented(*this, "::getSurfaceForce() - ");
    } else if (type == BrickSurfaceLoadFluidDeformingMotion::classTag) {
        // The sign is negative because Q is subtracted in formResistingForce: the force thus
        // enters the resisting force with a plus, just as the interface loads' forces do there.
        Q.addVector(1.0, getSurfaceForceDeformingMotion(loadFactor, data), -1.0);
    } else if (type == BrickSurfaceLoadImplicitSolidFluidInterface::classTag) {
        // Nothing is added to Q here. The load is only registered, together with its serial, and
        // its force is worked out in formResistingForce whenever that is asked for.
        auto* implicit = dynamic_cast<BrickSurfaceLoadImplicitSolidFluidInterface*>(load);
        // A load at the address of one removed before replaces it.
        if (implicit != nullptr) implicitLoads.insert_or_assign(load, implicit->getSerial());
    } else {
        std::cerr << statementType() << "::addLoad() - " << statementType() << getTag() << ",load type " << type << "unknown\n";
        return -1;
    }
    if (verbose > 0) std::cout << "I am verifying vector Q" << Q << "\n";
    return 0;
}

// The ground's acceleration a_g of a uniform excitation acts on the water as
// the body force -a_g (its inertia in the frame that moves with the ground),
// one over the brick: the load of a self weight under that field, on the
// displacements and, through the pressures, the pressure gradient that
// accelerates the water with the ground (rho a_g d at a depth d below a
// surface of zero pressure, the ground accelerating upwards by a_g).
int FluidBrick::addInertiaLoadToUnbalance(const Vector& accel) {
    if (!attached) return 0;
    double r[3];
    // The acceleration at the first node stands for the whole brick. A ground acceleration of 2
    // upwards becomes a field of -2 along z.
    if (!groundAccelerationAtNode(0, accel, 3, r)) return -1;
    double field[3] = {-r[0], -r[1], -r[2]};
    Q.addVector(1.0, getBodyForce(1.0, Vector(field, 3)), 1.0);
    return 0;
}

// Forms K U - Q from the trial displacements and pressures, then replaces the displacement rows of
// wetted nodes by the face pressure force and adds the interface loads' forces to the pressure
// rows. It reports refused loads through loadFault, not through its return value.
int FluidBrick::formResistingForce(Vector& P, ElementWork& work) {
    P.Zero();
    if (!attached) return 0;
    double values[NDOF];
    Vector U(values, NDOF);
    for (int a = 0; a < NEN; ++a) {
        const Vector& u = theNodes[a]->getTrialDisp();
        for (int d = 0; d < NDF; ++d) U(NDF * a + d) = u(d);
    }
    // The leading 0.0 discards what P held and writes K U in its place.
    P.addMatrixVector(0.0, getKFluid(), U, 1.0);
    P.addVector(1.0, Q, -1.0);
    if (implicitLoads.empty()) return 0;
    // The displacement rows of a wetted face's nodes carry the face's
    // pressure force alone, as the tangent has it.
    int faces[6];
    const int count = wettedFaces(faces);
    // Comes after Q was subtracted, so a self weight on the displacements of wetted nodes is
    // dropped along with the brick's own rows, and before the loop, so the faces' forces are kept.
    clearDisplacementRows(P, faceNodeMask(faces, count));
    for (int f = 0; f < count; ++f) {
        double G[4][4][3];
        faceIntegral(faces[f], G);
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j) {
                // The pressure is interpolated from the face's nodes with N_j, so the force on
                // node k along c is minus the sum over j of G[k][j][c] times p_j.
                const double p = U(dof(Hex8Shape::faceNode[faces[f]][j], BrickField::PorePressure, 0));
                for (int c = 0; c < 3; ++c) P(dof(Hex8Shape::faceNode[faces[f]][k], BrickField::Displacement, c)) -= G[k][j][c] * p;
            }
    }
    Vector& F = answers(work).face;
    // A face is the water's interface once, however many loads declare it
    // (a load added again in a later stage): its force counts once, as the
    // tangent and the mass take it.
    unsigned facesTaken = 0;
    for (auto it = implicitLoads.begin(); it != implicitLoads.end();) {
        // A load removed from the model since it registered acts no more.
        if (!BrickSurfaceLoadImplicitSolidFluidInterface::alive(it->first, it->second)) {
            // Erasing returns the following entry, so the loop carries on without touching the
            // erased one.
            it = implicitLoads.erase(it);
            continue;
        }
        ElementalLoad* load = it->first;
        // The iterator moves on before the entry is used, so the continue for a face already taken
        // cannot repeat the same entry.
        ++it;
        const int face = faceOf(static_cast<const BrickSurfaceLoadImplicitSolidFluidInterface*>(load)->getFaceNodes());
        if (face >= 0) {
            // One bit per face: face 3 sets 8, and a second load on it is skipped. A load that
            // matches no face is not skipped, but goes on to formSurfaceForce, which checks the
            // nodes itself.
            if ((facesTaken & (1u << face)) != 0) continue;
            facesTaken |= 1u << face;
        }
        load->applyLoad(-1.0);
        int type = 0;
        const Vector& data = load->getData(type, 1.0);
        if (type != BrickSurfaceLoadImplicitSolidFluidInterface::classTag)
            std::cerr << statementType()
                      << "::getResistingForce() - Something wrong with implicit solid fluid interaction surface load. "
                      << std::endl;
        // After a fault F is zero, so the addition below changes nothing and the failure shows at
        // the next update.
        formSurfaceForce(1.0, data, F);
        P.addVector(1.0, F, 1.0);
    }
    return 0;
}

int FluidBrick::formResistingForceIncInertia(Vector& P, ElementWork& work) {
    if (verbose > 0) std::cout << "getResistingForceIncInertia I am verifying vector Q" << Q << "\n";
    // Must run first, since it clears P before filling it; the inertia is added on top.
    formResistingForce(P, work);
    if (attached) {
        double values[NDOF];
        Vector a(values, NDOF);
        for (int n = 0; n < NEN; ++n) {
            const Vector& accel = theNodes[n]->getTrialAccel();
            for (int d = 0; d < NDF; ++d) a(NDF * n + d) = accel(d);
        }
        double inertiaValues[NDOF];
        Vector inertia(inertiaValues, NDOF);
        // Uses the brick's own mass, not the matrix of formMass. The added mass of the wetted
        // faces is already in P through the forces formResistingForce took from the interface
        // loads, so using formMass here would count it twice.
        inertia.addMatrixVector(0.0, massOrZero(work), a, 1.0);
        // No inertia of the brick's own on a wetted face's nodes (see formMass).
        int faces[6];
        const int count = wettedFaces(faces);
        clearDisplacementRows(inertia, faceNodeMask(faces, count));
        P.addVector(1.0, inertia, 1.0);
    }
    if (verbose > 0) std::cout << "I am verify resisting force: " << P << "\n";
    return 0;
}

// ------------------------------------------------------------ records
// An ID of the tag and the node tags and a Vector of rho_w, rho_a and alpha;
// a record is taken only once it was read whole and its values make an
// element.
void FluidBrick::record(RecordIO& r) {
    // Sending and receiving go through the same calls in the same order, which keeps the two sides
    // of the record in step; a field added to one is thereby added to the other.
    const bool sending = r.sending();
    const std::string fault = sending ? std::string("WARNING ") + name + "::sendSelf() - " +
                                            std::to_string(getTag()) + " failed to send its record\n"
                                      : std::string("WARNING ") + name +
                                            "::receiveSelf() - failed to receive the element's record\n";
    ID ids(1 + NEN);
    // Filled on both sides; when receiving, the element's present values are only what the
    // incoming record overwrites.
    ids(0) = getTag();
    for (int a = 0; a < NEN; ++a) ids(1 + a) = nodeTags(a);
    double values[3] = {rho_w, rho_a, alpha};
    r.failingWith(fault).id(ids);
    if (!sending && r.ok() && ids.size() != 1 + NEN) r.refuse(fault.c_str());
    r.doubles(Wrap::no, values);
    if (sending || !r.ok()) return;
    // Works on the local copies and names the received tag, as the element still has its old one.
    // The members are assigned only below, so a refused record leaves the element unchanged.
    if (!parametersValid(values[0], values[1], values[2], "EightNodeBrick_fluid_incompressible_up::receiveSelf",
                         ids(0))) {
        r.refuse("");
        return;
    }
    setTag(ids(0));
    for (int a = 0; a < NEN; ++a) nodeTags(a) = ids(1 + a);
    rho_w = values[0];
    rho_a = values[1];
    alpha = values[2];
}

int FluidBrick::getObjectSize() {
    // formOnce creates the stiffness and the mass together, so KFluid alone tells whether both
    // count. With 8 nodes of 4 unknowns they add 2 * 32 * 32 * 8 = 16384 bytes.
    return static_cast<int>(sizeof(*this)) + (KFluid ? 2 : 0) * NDOF * NDOF * static_cast<int>(sizeof(double));
}

void FluidBrick::Print(std::ostream&, int) { notImplemented(*this, "::Print() - "); }
