// A block of 4 x 4 x 4 elastic eight-node bricks formed on two threads at
// once, each thread with its own ElementWork and every other element: the
// tangents and resisting forces, assembled in element order, must equal
// those of one thread forming every element, entry for entry. Neighbouring
// bricks (same class, same material class) are formed at the same moment,
// so storage shared by the class or by the material class shows as a
// difference here, and as a report when the test runs under ThreadSanitizer
// (tests/threads builds it so). A static analysis assembles the system of a
// larger plastic block on one to four threads: the same bits each time.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <latch>
#include <thread>
#include <vector>

#include "StaticRig.h"
#include "analysis/ConvergenceTests.h"
#include "analysis/DOF_Group.h"
#include "domain/Domain.h"
#include "domain/ElementWork.h"
#include "domain/Node.h"
#include "elements/beams/Truss.h"
#include "elements/bricks/EightNodeBrick.h"
#include "materials/elastoplastic/VonMisesLinearHardeningIndependent.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "numerics/Parallel.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

namespace {

constexpr int cells = 4;                // bricks along each axis
constexpr int side = cells + 1;         // nodes along each axis
constexpr int nodeCount = side * side * side;
constexpr int equations = 3 * nodeCount;
constexpr double E = 2.0e7, nu = 0.3, rho = 1800.0;


// A unit-spaced grid, every node moved by a smooth field of a tenth of the
// spacing, so that no two bricks have the same shape.
std::array<double, 3> position(int i, int j, int k) {
    return {i + 0.1 * std::sin(1.3 * j + 0.7 * k), j + 0.1 * std::cos(0.9 * i - 0.4 * k),
            k + 0.1 * std::sin(0.5 * i + 1.1 * j)};
}

// A trial displacement that strains every brick differently.
std::array<double, 3> displacement(const Vector& x) {
    return {1e-3 * x(0) * x(1), -2e-3 * x(2) + 5e-4 * x(0) * x(0), 7e-4 * x(1) * x(2) - 1e-4 * x(0)};
}

// A block of Cells x Cells x Cells bricks of one material.
template <class Material = ElasticIsotropic3DLT, int Cells = cells>
struct Block {
    static constexpr int side = Cells + 1;
    static constexpr int nodeCount = side * side * side;
    static int nodeTag(int i, int j, int k) { return 1 + i + side * (j + side * k); }

    template <class... Args>
    explicit Block(Args&&... args) : material(std::forward<Args>(args)...) {
        for (int k = 0; k < side; ++k)
            for (int j = 0; j < side; ++j)
                for (int i = 0; i < side; ++i) {
                    const std::array<double, 3> x = position(i, j, k);
                    Node* node = new Node(nodeTag(i, j, k), 3, x[0], x[1], x[2]);
                    domain.addNode(node);
                    Vector u(3);
                    const std::array<double, 3> d = displacement(node->getCrds());
                    for (int c = 0; c < 3; ++c) u(c) = d[c];
                    node->setTrialDisp(u);
                }
        int tag = 1;
        for (int k = 0; k < Cells; ++k)
            for (int j = 0; j < Cells; ++j)
                for (int i = 0; i < Cells; ++i) {
                    // Node a of a brick sits at the cell's corner given by its
                    // natural coordinates.
                    std::array<int, 8> tags{};
                    for (int a = 0; a < 8; ++a) {
                        const double* r = Hex8Shape::natural[a];
                        tags[a] = nodeTag(i + (r[0] > 0), j + (r[1] > 0), k + (r[2] > 0));
                    }
                    auto* brick = new EightNodeBrick(tag++, tags, &material);
                    domain.addElement(brick);
                    bricks.push_back(brick);
                }
    }

    // The nodes' trial displacements: factor times the field.
    void displace(double factor) {
        for (int t = 1; t <= nodeCount; ++t) {
            Node* node = domain.getNode(t);
            const std::array<double, 3> d = displacement(node->getCrds());
            Vector u(3);
            for (int c = 0; c < 3; ++c) u(c) = factor * d[c];
            node->setTrialDisp(u);
        }
    }

    Domain domain;
    Material material;
    std::vector<Element*> bricks;
};

// What each brick forms, in storage the test owns.
struct Formed {
    Formed() : K(24, 24), F(24) {}
    Matrix K;
    Vector F;
};

// Brings brick e to the nodes' trial state and forms its tangent and force.
void updateAndForm(Element& e, Formed& out, ElementWork& work) {
    EXPECT_EQ(e.update(), 0);
    EXPECT_EQ(e.formTangent(out.K, work), 0);
    EXPECT_EQ(e.formResistingForce(out.F, work), 0);
}

// The bricks' matrices and forces added into the block's equations (node n,
// direction c at 3 (n - 1) + c), brick by brick in order.
struct Assembled {
    std::vector<double> K = std::vector<double>(static_cast<std::size_t>(equations) * equations, 0.0);
    std::vector<double> F = std::vector<double>(equations, 0.0);
};

Assembled assemble(const std::vector<Element*>& bricks, const std::vector<Formed>& formed) {
    Assembled sum;
    for (std::size_t e = 0; e < bricks.size(); ++e) {
        const ID& nodes = bricks[e]->getExternalNodes();
        int eq[24];
        for (int a = 0; a < 8; ++a)
            for (int c = 0; c < 3; ++c) eq[3 * a + c] = 3 * (nodes(a) - 1) + c;
        for (int p = 0; p < 24; ++p) {
            sum.F[eq[p]] += formed[e].F(p);
            for (int q = 0; q < 24; ++q)
                sum.K[static_cast<std::size_t>(eq[p]) * equations + eq[q]] += formed[e].K(p, q);
        }
    }
    return sum;
}

TEST(ThreadedAssembly, TwoThreadsFormWhatOneThreadForms) {
    Block<> block(1, E, nu, rho);
    const std::size_t n = block.bricks.size();
    ASSERT_EQ(n, static_cast<std::size_t>(cells * cells * cells));

    std::vector<Formed> alone(n);
    {
        ElementWork work;
        for (std::size_t e = 0; e < n; ++e) updateAndForm(*block.bricks[e], alone[e], work);
    }
    const Assembled one = assemble(block.bricks, alone);

    // Independent checks of the one-thread assembly: for a linear elastic
    // block the resisting force is K u, and a rigid translation strains
    // nothing.
    std::vector<double> u(equations);
    for (int t = 1; t <= nodeCount; ++t) {
        const Vector& d = block.domain.getNode(t)->getTrialDisp();
        for (int c = 0; c < 3; ++c) u[3 * (t - 1) + c] = d(c);
    }
    double largestK = 0.0, largestF = 0.0;
    for (double v : one.K) largestK = std::fmax(largestK, std::fabs(v));
    for (double v : one.F) largestF = std::fmax(largestF, std::fabs(v));
    ASSERT_GT(largestF, 0.0);
    for (int p = 0; p < equations; ++p) {
        double Ku = 0.0, Kx = 0.0;
        for (int q = 0; q < equations; ++q) {
            const double k = one.K[static_cast<std::size_t>(p) * equations + q];
            Ku += k * u[q];
            if (q % 3 == 0) Kx += k;
        }
        ASSERT_NEAR(Ku, one.F[p], 1e-9 * largestF) << "equation " << p;
        ASSERT_NEAR(Kx, 0.0, 1e-12 * largestK) << "equation " << p;
    }

    // Two threads, each its own work, taking every other brick, so that
    // neighbours are formed at the same time; several rounds.
    for (int round = 0; round < 3; ++round) {
        std::vector<Formed> split(n);
        std::latch start(2);
        auto formShare = [&](std::size_t first) {
            ElementWork work;
            start.arrive_and_wait();
            for (std::size_t e = first; e < n; e += 2) updateAndForm(*block.bricks[e], split[e], work);
        };
        std::thread a(formShare, 0), b(formShare, 1);
        a.join();
        b.join();
        const Assembled two = assemble(block.bricks, split);
        EXPECT_TRUE(two.K == one.K) << "round " << round << ": tangent";
        EXPECT_TRUE(two.F == one.F) << "round " << round << ": resisting force";
    }
}

// The tangents and forces of the bricks after the model's own loops
// (Domain::update and Domain::commit) ran on `threads` threads, and the
// bricks' forming on as many through parallel::forEach, each thread with its
// own work: a von Mises block strained past yield in two steps. Then the
// outputs each brick hands over (its points' strains and stresses, and the
// energies), asked for on as many threads.
struct PlasticRun {
    std::vector<Formed> afterFirst, afterSecond;
    std::vector<std::vector<float>> outputs;
};

// The plastic blocks' integration: backward Euler to tight tolerances.
IntegrationSettings plasticSettings() {
    IntegrationSettings settings;
    settings.method = 2;  // backward Euler
    settings.f_relative_tol = settings.stress_relative_tol = 1e-10;
    settings.n_max_iterations = 100;
    return settings;
}

PlasticRun plasticRun(int threads) {
    const int before = parallel::threads();
    parallel::setThreads(threads);
    // The field strains the bricks by up to about 5e-3: far past the yield
    // strain of 1e-5 (yield stress 200 Pa over E).
    Block<VonMisesLinearHardeningIndependent> block(1, rho, E, nu, 200.0, 1.0e5, 2.0e5, plasticSettings());
    EXPECT_TRUE(block.bricks.front()->runsConcurrently());
    // Their points' states kept in blocks, each thread loading an object of
    // the law of its own.
    EXPECT_TRUE(static_cast<EightNodeBrick&>(*block.bricks.front()).keepsPointStates());
    PlasticRun run;
    std::vector<ElementWork> works(static_cast<std::size_t>(threads));
    auto form = [&](std::vector<Formed>& formed) {
        formed.assign(block.bricks.size(), Formed());
        parallel::forEach(
            static_cast<int>(block.bricks.size()),
            [&](int e, int thread) {
                Element& brick = *block.bricks[static_cast<std::size_t>(e)];
                ElementWork& work = works[static_cast<std::size_t>(thread)];
                EXPECT_EQ(brick.formTangent(formed[static_cast<std::size_t>(e)].K, work), 0);
                EXPECT_EQ(brick.formResistingForce(formed[static_cast<std::size_t>(e)].F, work), 0);
            },
            4, 1);
    };
    EXPECT_EQ(block.domain.update(), 0);
    form(run.afterFirst);
    EXPECT_EQ(block.domain.commit(), 0);
    block.displace(1.5);
    EXPECT_EQ(block.domain.update(), 0);
    form(run.afterSecond);
    EXPECT_EQ(block.domain.commit(), 0);
    run.outputs.assign(block.bricks.size(), {});
    parallel::forEach(
        static_cast<int>(block.bricks.size()),
        [&](int e, int) {
            Element& brick = *block.bricks[static_cast<std::size_t>(e)];
            std::vector<float>& out = run.outputs[static_cast<std::size_t>(e)];
            for (const std::vector<float>* list :
                 {&brick.getGaussOutput(), &brick.getEnergyDensityGPOutput(), &brick.getEnergyDensityElementOutput(),
                  &brick.getEnergyElementOutput()})
                out.insert(out.end(), list->begin(), list->end());
        },
        4, 1);
    parallel::setThreads(before);
    return run;
}

bool same(const std::vector<Formed>& a, const std::vector<Formed>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t e = 0; e < a.size(); ++e)
        if (!(a[e].K == b[e].K) || !(a[e].F == b[e].F)) return false;
    return true;
}

TEST(ThreadedAssembly, ThePlasticModelsLoopsOnThreadsGiveWhatOneThreadGives) {
    const PlasticRun one = plasticRun(1);
    // Past yield: the tangent of a yielded point is not the elastic one, so
    // the first brick's tangent differs from that of a brick on the elastic
    // law with the same constants.
    Block<> elastic(1, E, nu, rho);
    Formed elasticFormed;
    ElementWork work;
    updateAndForm(*elastic.bricks.front(), elasticFormed, work);
    double difference = 0.0, size = 0.0;
    for (int p = 0; p < 24; ++p)
        for (int q = 0; q < 24; ++q) {
            difference = std::fmax(difference, std::fabs(elasticFormed.K(p, q) - one.afterFirst.front().K(p, q)));
            size = std::fmax(size, std::fabs(elasticFormed.K(p, q)));
        }
    ASSERT_GT(difference, 1e-3 * size) << "the block did not yield";
    for (int threads : {2, 4}) {
        const PlasticRun many = plasticRun(threads);
        EXPECT_TRUE(same(many.afterFirst, one.afterFirst)) << threads << " threads, first step";
        EXPECT_TRUE(same(many.afterSecond, one.afterSecond)) << threads << " threads, second step";
        EXPECT_EQ(many.outputs, one.outputs) << threads << " threads, outputs";
    }
}

// The system a static analysis assembles from a block of 10 x 10 x 10 von
// Mises bricks past yield, which form on the threads, and trusses along its
// top edges, which do not: the general sparse system's values (both halves)
// and right-hand side after the first tangent and unbalance on the
// pattern (the threads add too), and after a second pair at a larger strain
// (the threads find where their copies go, the calling thread adds them).
struct AssembledSystem {
    std::vector<double> A1, b1, A2, b2;
    // A times a rigid translation along x and the translation's product
    // with b, and the largest entries of A and b, at the first pair.
    std::vector<double> translated;
    double translatedB = 0.0;
    double largestA = 0.0;
    double largestB = 0.0;
    // The copies the threads' loops still held after each assembly.
    std::size_t copiesHeld = 0;
};

std::vector<double> valuesOf(UmfpackGenLinSOE& soe) {
    const double* values = soe.getValues();
    return std::vector<double>(values, values + soe.getPattern().valueCount());
}

std::vector<double> rhsOf(LinearSOE& soe) {
    const Vector& b = soe.getB();
    return std::vector<double>(b.getData(), b.getData() + b.size());
}

AssembledSystem assembleOn(int threads) {
    using Big = Block<VonMisesLinearHardeningIndependent, 10>;
    const int before = parallel::threads();
    parallel::setThreads(threads);
    Big block(1, rho, E, nu, 200.0, 1.0e5, 2.0e5, plasticSettings());
    ElasticMaterial steel(1, 2.0e11, 0.0);
    int tag = static_cast<int>(block.bricks.size());
    for (int i = 0; i + 1 < Big::side; ++i)
        for (int j : {0, Big::side - 1}) {
            const int top = Big::side - 1;
            block.domain.addElement(new Truss(++tag, Big::nodeTag(i, j, top), Big::nodeTag(i + 1, j, top), steel, 1e-3, 7800.0));
            block.domain.addElement(new Truss(++tag, Big::nodeTag(j, i, top), Big::nodeTag(j, i + 1, top), steel, 1e-3, 7800.0));
        }
    auto* test = new CTestNormUnbalance(1e-10, 10, 0);
    StaticRig rig(block.domain, new Linear(), new LoadControl(1.0, 1, 1.0, 1.0), test, true);
    auto& soe = dynamic_cast<UmfpackGenLinSOE&>(*rig.soe);
    AssembledSystem out;
    EXPECT_EQ(rig.analysis.domainChanged(), 0);
    EXPECT_EQ(block.domain.update(), 0);
    EXPECT_EQ(rig.integrator->formTangent(0), 0);
    out.copiesHeld = std::max(out.copiesHeld, rig.model->formedCopiesHeld());
    EXPECT_EQ(rig.integrator->formUnbalance(), 0);
    out.copiesHeld = std::max(out.copiesHeld, rig.model->formedCopiesHeld());
    out.A1 = valuesOf(soe);
    out.b1 = rhsOf(soe);
    const int n = soe.getNumEqn();
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    for (int t = 1; t <= Big::nodeCount; ++t) {
        const int eq = block.domain.getNode(t)->getDOF_GroupPtr()->getID()(0);
        if (eq >= 0) x[static_cast<std::size_t>(eq)] = 1.0;
    }
    out.translated.assign(static_cast<std::size_t>(n), 0.0);
    soe.getPattern().multiply(out.A1.data(), x.data(), out.translated.data());
    for (double v : out.A1) out.largestA = std::fmax(out.largestA, std::fabs(v));
    for (int p = 0; p < n; ++p) {
        out.translatedB += x[static_cast<std::size_t>(p)] * out.b1[static_cast<std::size_t>(p)];
        out.largestB = std::fmax(out.largestB, std::fabs(out.b1[static_cast<std::size_t>(p)]));
    }
    block.displace(1.5);
    EXPECT_EQ(block.domain.update(), 0);
    EXPECT_EQ(rig.integrator->formTangent(0), 0);
    out.copiesHeld = std::max(out.copiesHeld, rig.model->formedCopiesHeld());
    EXPECT_EQ(rig.integrator->formUnbalance(), 0);
    out.copiesHeld = std::max(out.copiesHeld, rig.model->formedCopiesHeld());
    out.A2 = valuesOf(soe);
    out.b2 = rhsOf(soe);
    parallel::setThreads(before);
    return out;
}

TEST(ThreadedAssembly, TheSystemAssembledOnThreadsIsTheOneOfOneThread) {
    const AssembledSystem one = assembleOn(1);
    // Independent checks: a rigid translation strains no element, and the
    // forces of every element are in equilibrium, so that A t = 0 and the
    // sum of b's x components is zero; and the second strain changes both.
    ASSERT_GT(one.largestA, 0.0);
    for (double v : one.translated) ASSERT_NEAR(v, 0.0, 1e-10 * one.largestA);
    ASSERT_GT(one.largestB, 0.0);
    ASSERT_NEAR(one.translatedB, 0.0, 1e-10 * one.largestB);
    ASSERT_NE(one.A1, one.A2);
    ASSERT_NE(one.b1, one.b2);
    for (int threads : {2, 3, 4}) {
        const AssembledSystem many = assembleOn(threads);
        EXPECT_TRUE(many.A1 == one.A1) << threads << " threads, first tangent";
        EXPECT_TRUE(many.b1 == one.b1) << threads << " threads, first unbalance";
        EXPECT_TRUE(many.A2 == one.A2) << threads << " threads, second tangent";
        EXPECT_TRUE(many.b2 == one.b2) << threads << " threads, second unbalance";
        // What the threads formed is given back once it is added: kept, a
        // megabyte a thread stayed through the factorisation and output.
        EXPECT_EQ(many.copiesHeld, 0u) << threads << " threads";
    }
}

}  // namespace
