// A transient run forms the inertia and damping forces of the elements that
// keep constant mass and damping matrices as products of their assembled
// matrices: the same results, to round-off, as every element forming its
// own, and none of those elements asked for its forces with inertia. The
// others (an element that does not say so, an element at a support) form
// theirs.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SpringModel.h"
#include "TransientRig.h"
#include "analysis/ConvergenceTests.h"

namespace {

// A spring with a consistent mass (m/3 on the diagonal, m/6 across) whose
// forces with inertia are formed element by element, as an element class
// forms them, and counted; it says that they are its matrices' products when
// told to.
class MassiveSpring : public TestSpring {
public:
    MassiveSpring(int tag, int a, int b, double k, double c, double m, bool sayProducts)
        : TestSpring(tag, a, b, k, c), M(2, 2), F(2), sayProducts(sayProducts) {
        setMass(m);
    }
    void setMass(double m) {
        M(0, 0) = M(1, 1) = m / 3.0;
        M(0, 1) = M(1, 0) = m / 6.0;
    }
    const Matrix& getMass() override { return M; }
    bool inertiaIsMatrixProduct() override { return sayProducts; }
    // Linear springs may say that their resisting force is K u + f0 - q,
    // with f0 a tension held from the start and q loads that grow with time.
    bool resistingForceIsStiffnessProduct() override { return sayStiffness && tangentIsConstant(); }
    const Vector& getAppliedLoads() override {
        const double t = getDomain() != nullptr ? getDomain()->getCurrentTime() : 0.0;
        q(0) = loads * (1.0 + 20.0 * t);
        q(1) = -0.5 * q(0);
        return q;
    }
    const Vector& getResistingForce() override {
        ++forceCalls;
        R = TestSpring::getResistingForce();
        R(0) -= tension;
        R(1) += tension;
        R.addVector(1.0, getAppliedLoads(), -1.0);
        return R;
    }
    const Vector& getResistingForceIncInertia() override {
        ++inertiaCalls;
        F = getResistingForce();
        Vector a(2), v(2);
        for (int i = 0; i < 2; ++i) {
            a(i) = getNodePtrs()[i]->getTrialAccel()(0);
            v(i) = getNodePtrs()[i]->getTrialVel()(0);
        }
        F.addMatrixVector(1.0, M, a, 1.0);
        F.addMatrixVector(1.0, getDamp(), v, 1.0);
        return F;
    }

    int inertiaCalls = 0;
    int forceCalls = 0;
    bool sayStiffness = false;
    double tension = 0.0, loads = 0.0;

private:
    Matrix M;
    Vector F, R{2}, q{2};
    bool sayProducts;
};

// Nodes 1..n+1 on a line, node 1 held, springs of decreasing stiffness and
// mass with Rayleigh damping on the given stiffness, a constant pull on the
// last node. Without hardening the springs say that their tangent is
// constant.
struct DampedChain {
    // sayProducts(i) for spring i (1 to n).
    template <class Say>
    DampedChain(int n, Say sayProducts, double hardening = 0.0, const char* stiffness = "Initial_Stiffness") {
        for (int i = 1; i <= n + 1; ++i) domain.addNode(new Node(i, 1, i - 1.0, 0.0, 0.0));
        for (int i = 1; i <= n; ++i) {
            springs.push_back(new MassiveSpring(i, i, i + 1, 400.0 / i, hardening, 2.0 + 0.5 * i, sayProducts(i)));
            domain.addElement(springs.back());
            if (hardening == 0.0) springs.back()->setElasticMaterialStatus(0);
            springs.back()->setDampingFactors(0.4, 0.003, 0.0, 0.0, stiffness, "Rayleigh");
        }
        domain.addSP_Constraint(new SP_Constraint(0, 1, 0, 0.0, true));
        auto* pattern = new LoadPattern(1);
        pattern->setTimeSeries(new ConstantSeries(1.0));
        domain.addLoadPattern(pattern);
        Vector p(1);
        p(0) = 25.0;
        domain.addNodalLoad(new NodalLoad(1, n + 1, p, false), 1);
    }
    // Displacement, velocity and acceleration of every free node.
    std::vector<double> state() {
        std::vector<double> s;
        for (int i = 2; i <= static_cast<int>(springs.size()) + 1; ++i) {
            Node* node = domain.getNode(i);
            s.push_back(node->getDisp()(0));
            s.push_back(node->getVel()(0));
            s.push_back(node->getAccel()(0));
        }
        return s;
    }
    // Calls for forces with inertia of springs first to last.
    int inertiaCalls(int first, int last) const {
        int calls = 0;
        for (int i = first; i <= last; ++i) calls += springs[static_cast<std::size_t>(i - 1)]->inertiaCalls;
        return calls;
    }

    Domain domain;
    std::vector<MassiveSpring*> springs;
};

// Steps of the average-acceleration rule on the chain, by the linear
// algorithm or by Newton (which forms the residual before the tangent); the
// state after each run of runs[r] steps, with `between` called before each
// run after the first.
template <class Between>
std::vector<std::vector<double>> histories(DampedChain& chain, const std::vector<int>& runs, Between between,
                                           bool newton = false, TransientIntegrator* scheme = nullptr) {
    std::vector<std::vector<double>> out;
    ConvergenceTest* test = newton ? new CTestNormDispIncr(1e-12, 10, 0) : nullptr;
    EquiSolnAlgo* algorithm = newton ? static_cast<EquiSolnAlgo*>(new NewtonRaphson(*test))
                                     : static_cast<EquiSolnAlgo*>(new Linear());
    TransientRig<> rig(chain.domain, algorithm, scheme != nullptr ? scheme : new Newmark(0.5, 0.25), test, true);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (r > 0) between(chain);
        ConsoleCapture q;
        EXPECT_EQ(rig.analysis.analyze(runs[r], 0.01), 0) << q.err;
        q.finish();
        out.push_back(chain.state());
    }
    return out;
}

// Commits the held node's displacement u, velocity v and acceleration a.
void moveBase(DampedChain& chain, double u, double v, double a) {
    Node* base = chain.domain.getNode(1);
    Vector value(1);
    value(0) = u;
    base->setTrialDisp(value);
    value(0) = v;
    base->setTrialVel(value);
    value(0) = a;
    base->setTrialAccel(value);
    base->commitState();
}

void expectSame(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t r = 0; r < a.size(); ++r) {
        double scale = 0.0;
        for (double x : a[r]) scale = std::max(scale, std::fabs(x));
        ASSERT_GT(scale, 0.0);
        for (std::size_t i = 0; i < a[r].size(); ++i)
            EXPECT_NEAR(a[r][i], b[r][i], 1e-11 * scale) << "run " << r << ", value " << i;
    }
}

}  // namespace

// Each scheme hands the nodes the displacements, velocities and
// accelerations the elements read (the HHT forms a weighted state).
const struct {
    const char* name;
    std::function<TransientIntegrator*()> make;
} schemes[] = {
    {"Newmark", [] { return new Newmark(0.5, 0.25); }},
    {"HHT alpha", [] { return new HHT_alpha_method(-0.1); }},
    {"older HHT", [] { return new HHT(0.9); }},
    {"TR-BDF2", [] { return new TRBDF2(); }},
};

const auto never = [](int) { return false; };
const auto always = [](int) { return true; };

TEST(SparseInertia, AssembledProductsGiveTheElementsOwnForcesToRoundOff) {
    auto nothing = [](DampedChain&) {};
    for (const auto& scheme : schemes) {
        SCOPED_TRACE(scheme.name);
        // The first spring meets the support, the fourth does not say that
        // its forces are its matrices' products: both form their own.
        DampedChain elementwise(6, never), assembled(6, [](int i) { return i != 4; });
        const auto reference = histories(elementwise, {40}, nothing, false, scheme.make());
        const auto result = histories(assembled, {40}, nothing, false, scheme.make());
        expectSame(reference, result);
        EXPECT_GT(elementwise.inertiaCalls(1, 6), 0);
        EXPECT_GT(assembled.inertiaCalls(1, 1), 0);
        EXPECT_EQ(assembled.inertiaCalls(2, 3), 0);
        EXPECT_GT(assembled.inertiaCalls(4, 4), 0);
        EXPECT_EQ(assembled.inertiaCalls(5, 6), 0);
    }
}

TEST(SparseInertia, ANewRunTakesTheMassAsItIsThen) {
    // Between two runs every element's mass doubles: the second run's
    // inertia comes from the new masses, from its first residual on.
    auto heavier = [](DampedChain& c) {
        for (int i = 0; i < static_cast<int>(c.springs.size()); ++i) c.springs[i]->setMass(2.0 * (2.0 + 0.5 * (i + 1)));
    };
    for (const bool newton : {false, true}) {
        SCOPED_TRACE(newton ? "Newton" : "linear");
        DampedChain elementwise(5, never), assembled(5, always);
        const auto reference = histories(elementwise, {20, 20}, heavier, newton);
        const auto result = histories(assembled, {20, 20}, heavier, newton);
        expectSame(reference, result);
        EXPECT_EQ(assembled.inertiaCalls(2, 5), 0);
    }
}

TEST(SparseInertia, AMovingSupportReachesTheFreeNodesThroughTheElementsAtIt) {
    // The held node accelerates: its motion reaches the free nodes through
    // the first spring's own matrices, which an assembly over the equations
    // alone would miss.
    DampedChain elementwise(4, never), assembled(4, always);
    for (DampedChain* c : {&elementwise, &assembled}) moveBase(*c, 0.0, -0.5, 3.0);
    auto nothing = [](DampedChain&) {};
    const auto reference = histories(elementwise, {30}, nothing);
    const auto result = histories(assembled, {30}, nothing);
    expectSame(reference, result);
    EXPECT_GT(assembled.inertiaCalls(1, 1), 0);
    EXPECT_EQ(assembled.inertiaCalls(2, 4), 0);
}

TEST(SparseInertia, NonlinearElementsQualifyWhenTheirDampingCannotChange) {
    // Hardening springs under Newton iterations: damping on the initial
    // stiffness stays what it was, damping on the current stiffness follows
    // the stretch and is left to the springs.
    auto nothing = [](DampedChain&) {};
    for (const char* stiffness : {"Initial_Stiffness", "Current_Stiffness"}) {
        SCOPED_TRACE(stiffness);
        const bool constant = std::string(stiffness) == "Initial_Stiffness";
        DampedChain elementwise(5, never, 3000.0, stiffness), assembled(5, always, 3000.0, stiffness);
        const auto reference = histories(elementwise, {30}, nothing, true);
        const auto result = histories(assembled, {30}, nothing, true);
        expectSame(reference, result);
        if (constant)
            EXPECT_EQ(assembled.inertiaCalls(2, 5), 0);
        else
            EXPECT_GT(assembled.inertiaCalls(2, 5), 0);
        // The hardening is felt: the last spring stretches less than P / k.
        const double stretch = assembled.domain.getNode(6)->getDisp()(0) - assembled.domain.getNode(5)->getDisp()(0);
        EXPECT_LT(stretch, 0.9 * 25.0 / 80.0);
    }
}

namespace {

// Every spring of the chain resists with a tension held from the start and
// loads that grow with time; the ones for which `say` answers true say that
// this is their stiffness product.
template <class Say>
void linearForces(DampedChain& chain, Say say) {
    for (int i = 1; i <= static_cast<int>(chain.springs.size()); ++i) {
        MassiveSpring& s = *chain.springs[static_cast<std::size_t>(i - 1)];
        s.sayStiffness = say(i);
        s.tension = 3.0 + i;
        s.loads = 0.8 * i;
    }
}

int forceCalls(DampedChain& chain, int first, int last) {
    int calls = 0;
    for (int i = first; i <= last; ++i) calls += chain.springs[static_cast<std::size_t>(i - 1)]->forceCalls;
    return calls;
}

}  // namespace

TEST(SparseInertia, LinearElementsResistingForcesComeFromTheAssembledStiffness) {
    auto nothing = [](DampedChain&) {};
    for (const bool newton : {false, true})
        for (const auto& scheme : schemes) {
            SCOPED_TRACE(std::string(scheme.name) + (newton ? ", Newton" : ", linear"));
            // The first spring meets the support, the fourth does not say
            // that its inertia is a product, the fifth that its resisting
            // force is: the three form their own.
            DampedChain elementwise(6, never), assembled(6, [](int i) { return i != 4; });
            linearForces(elementwise, never);
            linearForces(assembled, [](int i) { return i != 5; });
            const auto reference = histories(elementwise, {40}, nothing, newton, scheme.make());
            const auto result = histories(assembled, {40}, nothing, newton, scheme.make());
            expectSame(reference, result);
            // Asked once, when the stiffness is assembled.
            for (int i : {2, 3, 6}) EXPECT_EQ(forceCalls(assembled, i, i), 1) << "spring " << i;
            EXPECT_GE(forceCalls(assembled, 1, 1), 40);
            EXPECT_GE(forceCalls(assembled, 4, 4), 40);
            EXPECT_GE(forceCalls(assembled, 5, 5), 40);
            EXPECT_EQ(assembled.inertiaCalls(5, 5), 0);
        }
}

TEST(SparseInertia, ANewRunSumsTheHeldForcesAgain) {
    // Between two runs the springs' tension changes (as a new stage may set
    // other initial stresses) and so does their stiffness: the second run's
    // forces come from both as they are then.
    auto tighter = [](DampedChain& c) {
        for (MassiveSpring* s : c.springs) s->tension *= -2.5;
    };
    for (const bool newton : {false, true}) {
        SCOPED_TRACE(newton ? "Newton" : "linear");
        DampedChain elementwise(5, never), assembled(5, always);
        linearForces(elementwise, never);
        linearForces(assembled, always);
        const auto reference = histories(elementwise, {20, 20}, tighter, newton);
        const auto result = histories(assembled, {20, 20}, tighter, newton);
        expectSame(reference, result);
        EXPECT_EQ(forceCalls(assembled, 2, 2), 2);
    }
}

TEST(SparseInertia, AMovingSupportReachesTheFreeNodesThroughTheLinearElementsAtIt) {
    // The held node moves and accelerates: the first spring's stretch and
    // inertia reach the free nodes through its own forces.
    DampedChain elementwise(4, never), assembled(4, always);
    linearForces(elementwise, never);
    linearForces(assembled, always);
    for (DampedChain* c : {&elementwise, &assembled}) moveBase(*c, 0.02, -0.5, 3.0);
    auto nothing = [](DampedChain&) {};
    const auto reference = histories(elementwise, {30}, nothing);
    const auto result = histories(assembled, {30}, nothing);
    expectSame(reference, result);
    EXPECT_GE(forceCalls(assembled, 1, 1), 30);
    EXPECT_EQ(forceCalls(assembled, 2, 4), 3);
}
