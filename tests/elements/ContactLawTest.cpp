// The contact laws against independent truth: frames of the worked examples,
// the tangent against central differences of the resisting force, the hard
// and soft normal laws in a table of gap steps, and the soft law's cap.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "ContactModel.h"
#include "SpentTest.h"
#include "analysis/EquiSolnAlgo.h"
#include "domain/ContactWatch.h"

namespace {


// ------------------------------------------------------------------ frames

struct FrameCase {
    Vec3 normal, t1, t2, n;
};

TEST(ContactFrame, WorkedExamplesAndTheBranchAtTheZAxis) {
    const double s = 1.0 / std::sqrt(2.0);
    const FrameCase cases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 7}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{1, 1, 0}, {s, -s, 0}, {0, 0, -1}, {s, s, 0}},
        // Below 1e-5 across z: t2 stays (0, 1, 0); at 2e-5 the other branch.
        {{1e-6, 0, 1}, {1, 0, -1e-6}, {0, 1, 0}, {1e-6, 0, 1}},
        {{2e-5, 0, 1}, {0, -1, 0}, {1, 0, -2e-5}, {2e-5, 0, 1}},
    };
    for (const FrameCase& c : cases) {
        HardContact contact(1, 1, 2, 1.0, 1.0, 0.0, 0.0, 0.5, c.normal[0], c.normal[1], c.normal[2]);
        ASSERT_TRUE(contact.hasFrame());
        const Mat3& L = contact.data().L;
        const Vec3* expected[3] = {&c.t1, &c.t2, &c.n};
        for (int r = 0; r < 3; ++r)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(L[r][j], (*expected[r])[j], 1e-9)
                    << "normal (" << c.normal[0] << ", " << c.normal[1] << ", " << c.normal[2] << ") row " << r;
        // Right-handed: t1 x t2 along n.
        const Vec3& a = L[0];
        const Vec3& b = L[1];
        const Vec3 cross{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        EXPECT_GT(contact::dot(cross, L[2]), 0.999999);
    }
}

TEST(ContactFrame, ZeroVectorHasNoFrameAndNoNumbers) {
    HardContact contact(1, 1, 2, 1.0, 1.0, 0.0, 0.0, 0.5, 0.0, 0.0, 0.0);
    EXPECT_FALSE(contact.hasFrame());
    for (const Vec3& row : contact.data().L)
        for (double x : row) EXPECT_EQ(x, 0.0);
}

// ------------------------------------------------------------------ tangent

struct TangentCase {
    const char* state;
    Vec3 committed;  // node 2's displacement at the committed state
    Vec3 trial;      // node 2's displacement at the state examined
    bool slides;
};

// Normal (1, 2, 2)/3: a frame off every axis. Moves are given in the frame
// (t1, t2, n) and turned into global displacements.
const TangentCase tangentCases[] = {
    {"stick", {0.0, 0.0, -1e-3}, {1e-5, -2e-5, -1.2e-3}, false},
    {"slip", {0.0, 0.0, -1e-3}, {8e-3, 5e-3, -1.1e-3}, true},
    {"slip, committed sliding", {6e-3, 0.0, -1e-3}, {9e-3, 2e-3, -0.9e-3}, true},
    {"open", {0.0, 0.0, -1e-3}, {1e-3, 0.0, 2e-3}, false},
};

template <class Contact, class... Numbers>
void tangentTable(const char* name, Numbers... constants) {
    for (const TangentCase& c : tangentCases) {
        ContactPair<Contact> pair({0, 0, 0}, constants..., 1.0, 2.0, 2.0);
        const Mat3& L = pair.contact->data().L;
        auto global = [&](Vec3 local) { return contact::timesTransposed(L, local); };
        pair.move(global(c.committed));
        pair.commit();
        expectTangentMatchesDifferences(pair, global(c.trial), 1e-9, std::string(name) + ", " + c.state);
        pair.move(global(c.trial));
        EXPECT_EQ(contact::norm(pair.contact->data().g_plastic_incr) > 0.0, c.slides) << name << ", " << c.state;
    }
}

TEST(ContactTangent, HardContactAgreesWithCentralDifferences) {
    tangentTable<HardContact>("HardContact", 1e9, 1e8, 0.0, 0.0, 0.4);
}

TEST(ContactTangent, SoftContactAgreesWithCentralDifferencesOnBothBranches) {
    // kmax is reached at a penetration of about 1.42e-3 m: the committed gap
    // -1e-3 lies on the exponential, trial gaps beyond -1.42e-3 on the line.
    tangentTable<SoftContact>("SoftContact below the cap", 1e8, 1000.0, 1e9, 1e8, 0.0, 0.0, 0.4);
    tangentTable<SoftContact>("SoftContact on the cap", 1e8, 1000.0, 2e8, 1e8, 0.0, 0.0, 0.4);
}

}  // namespace

namespace {

// ------------------------------------------------------------------ gap table

// Node 2 starts 1 mm above node 1 (normal z): open. Each row moves it from
// rest (committed) to a trial position; the expected local force follows
// from the law written out by hand.
struct GapStep {
    const char* what;
    Vec3 u2;
    double tangential, normal;  // expected local force (t1, n); t2 is 0
};

constexpr double kn = 1e6, kt = 1e5, beta = 100.0;

double softForce(double g) { return kn * g * std::exp(-beta * g); }

TEST(ContactGap, HardAndSoftLawsFromOpenThroughFirstTouch) {
    const GapStep hard[] = {
        {"still open", {3e-4, 0, -5e-4}, 0.0, 0.0},
        // From +1 mm to -1 mm: half the step after first touch.
        {"closes in the step", {2e-4, 0, -2e-3}, kt * 1e-4, -kn * 1e-3},
    };
    const GapStep soft[] = {
        {"still open", {3e-4, 0, -5e-4}, 0.0, 0.0},
        {"closes in the step", {2e-4, 0, -2e-3}, kt * 1e-4, softForce(-1e-3)},
        {"closes deeper", {0, 0, -4e-3}, 0.0, softForce(-3e-3)},
    };
    auto run = [](auto& pair, const GapStep& step) {
        pair.move(step.u2);
        EXPECT_NEAR(pair.local()[0], step.tangential, 1e-9 * kn) << step.what;
        EXPECT_NEAR(pair.local()[1], 0.0, 1e-9 * kn) << step.what;
        EXPECT_NEAR(pair.local()[2], step.normal, 1e-9 * std::fabs(step.normal) + 1e-12) << step.what;
    };
    for (const GapStep& step : hard) {
        ContactPair<HardContact> pair({0, 0, 1e-3}, kn, kt, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0);
        run(pair, step);
    }
    for (const GapStep& step : soft) {
        ContactPair<SoftContact> pair({0, 0, 1e-3}, kn, beta, 1e9, kt, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0);
        run(pair, step);
    }
}

TEST(ContactGap, ReopeningLeavesNoForceAndNoStiffness) {
    ContactPair<HardContact> pair({0, 0, 0}, kn, kt, 0.0, 0.0, 0.5, 0.0, 0.0, 1.0);
    pair.move({1e-4, 0, -1e-3});
    pair.commit();
    EXPECT_LT(pair.local()[2], 0.0);
    pair.move({1e-4, 0, 5e-4});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pair.local()[i], 0.0);
    const Matrix& K = pair.contact->getTangentStiff();
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) EXPECT_EQ(K(i, j), 0.0);
    pair.commit();
    EXPECT_FALSE(pair.contact->data().committed_in_contact);
}

// ------------------------------------------------------------------ soft cap

// The root of e^x (1 + x) = c by Newton's method, independent of the search.
double capRoot(double c) {
    double x = 1.0;
    for (int i = 0; i < 100; ++i) x -= (std::exp(x) * (1 + x) - c) / (std::exp(x) * (2 + x));
    return x;
}

TEST(SoftContactCap, DelmaxIsTheRootAndBothBranchesMeetThere) {
    SoftContact contact(1, 1, 2, 1e6, 1.0, 1e7, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
    const double x = capRoot(10.0);
    EXPECT_NEAR(x, 1.4191633, 1e-7);
    EXPECT_NEAR(contact.data().delmax, -x, 1e-7);
    ContactData d = contact.data();
    const double at = d.delmax;
    d.axial_stiffness = 0.0;  // the exponential branch
    const double exponential = SoftNormalLaw::force(d, at, 0, 0);
    d.axial_stiffness = d.max_axial_stiffness;  // the straight line
    EXPECT_NEAR(SoftNormalLaw::force(d, at, 0, 0), exponential, 1e-9 * std::fabs(exponential));
    EXPECT_NEAR(exponential, 1e6 * at * std::exp(-at), 1e-9 * std::fabs(exponential));
    // Past the cap the tangent is kmax and the force goes on straight.
    EXPECT_DOUBLE_EQ(SoftNormalLaw::tangent(d, 2 * at), 1e7);
    EXPECT_NEAR(SoftNormalLaw::force(d, 2 * at, 0, 0), exponential + 1e7 * at, 1e-9 * 1e7);
}

TEST(SoftContactCap, TheCapIsFoundForEveryStiffeningRateOrTheContactIsRefused) {
    struct Case {
        double kn0, beta, kmax;
        bool found;
    } cases[] = {
        {1e6, 1.0, 1e7, true},     // well posed
        {1e6, 0.001, 1e7, true},   // the root lies beyond kmax/kn0 = 10: at 1.419/0.001 m
        {1e8, 0.01, 1e9, true},    // likewise, at 141.9 m
        {1e6, 0.0, 1e6, true},     // linear, kmax = kn0
        {1e6, 0.0, 2e6, false},    // linear: no penetration reaches kmax
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        SoftContact contact(3, 1, 2, c.kn0, c.beta, c.kmax, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(contact.hasLaw(), c.found) << c.kn0 << " " << c.beta << " " << c.kmax << ": " << err;
        EXPECT_EQ(err.find("Error: (add element type ForceBasedSoftContact) Element 3: no penetration takes the "
                           "normal stiffness") == std::string::npos,
                  c.found)
            << err;
        EXPECT_EQ(err.find("::"), std::string::npos) << err;
        if (c.found && c.beta > 0.0) {
            const double x = capRoot(c.kmax / c.kn0) / c.beta;
            EXPECT_NEAR(contact.data().delmax, -x, 1e-9 * x);
        }
        if (!c.found) {
            EXPECT_NE(err.find("the element is not made"), std::string::npos) << err;
        }
    }
}

// ------------------------------------------------------------------ mended faults

// Committed at 1 mm penetration (p = -1000 N), then a tangential step past the
// cone: kt 5e-3 = 500 N against mu |p| = 400 N: slip (500 - 400)/kt = 1 mm.
struct Sliding {
    ContactPair<HardContact> pair{Vec3{0, 0, 0}, kn, kt, 0.0, 0.0, 0.4, 0.0, 0.0, 1.0};
    Sliding() {
        pair.move({0, 0, -1e-3});
        pair.commit();
    }
};

TEST(ContactMends, FrictionWorkIsCountedOncePerCommittedStep) {
    Sliding s;
    s.pair.move({5e-3, 0, -1e-3});
    EXPECT_NEAR(s.pair.contact->data().g_plastic_incr[0], 1e-3, 1e-15);
    // Output calls before the commit add nothing.
    s.pair.contact->getEnergyElementOutput();
    s.pair.contact->getEnergyElementOutput();
    EXPECT_EQ(s.pair.contact->data().dissipation_cumu, 0.0);
    s.pair.commit();
    const std::vector<float>& e = s.pair.contact->getEnergyElementOutput();
    ASSERT_EQ(e.size(), 12u);
    EXPECT_NEAR(e[0], 0.4, 1e-6);  // mu |p| times the slip
    EXPECT_NEAR(e[1], 0.4, 1e-6);
    s.pair.contact->getEnergyElementOutput();
    EXPECT_NEAR(s.pair.contact->data().dissipation_cumu, 0.4, 1e-12);
    for (int i = 2; i < 12; ++i) EXPECT_EQ(e[i], 0.0f);
}

TEST(ContactMends, AnUnchangedGapKeepsTheSlipOfTheEvaluationItRepeats) {
    Sliding s;
    s.pair.move({5e-3, 0, -1e-3});
    s.pair.contact->update();
    EXPECT_NEAR(s.pair.contact->data().g_plastic_incr[0], 1e-3, 1e-15);
}

TEST(ContactMends, BackAtTheCommittedGapTheCommittedStateReturns) {
    Sliding s;
    const Vec3 committed = s.pair.local();
    const Matrix committedK = s.pair.contact->getTangentStiff();
    s.pair.move({5e-3, 0, -1e-3});
    const Vec3 sliding = s.pair.local();
    s.pair.move({0, 0, -1e-3});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.pair.local()[i], committed[i]);
    EXPECT_EQ(contact::norm(s.pair.contact->data().g_plastic_incr), 0.0);
    const Matrix& K = s.pair.contact->getTangentStiff();
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) EXPECT_EQ(K(i, j), committedK(i, j));
    // And the sliding state again when the nodes go back.
    s.pair.move({5e-3, 0, -1e-3});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.pair.local()[i], sliding[i]);
    // After a revert, an update at the committed positions gives tC = tA.
    s.pair.contact->revertToLastCommit();
    s.pair.move({0, 0, -1e-3});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.pair.local()[i], committed[i]);
}

TEST(ContactMends, NoFrictionCapacityKeepsTheNormalForce) {
    // |mu p| below 2^-52 while the cone is exceeded.
    ContactPair<HardContact> pair({0, 0, 0}, kn, kt, 0.0, 0.0, 1e-22, 0.0, 0.0, 1.0);
    pair.move({0, 0, -1e-3});
    pair.commit();
    pair.move({1e-3, 0, -1e-3});
    EXPECT_EQ(pair.local()[0], 0.0);
    EXPECT_EQ(pair.local()[1], 0.0);
    EXPECT_DOUBLE_EQ(pair.local()[2], -kn * 1e-3);
    const Matrix& K = pair.contact->getTangentStiff();
    EXPECT_EQ(K(3, 3), 0.0);
    EXPECT_EQ(K(4, 4), 0.0);
    EXPECT_DOUBLE_EQ(K(5, 5), kn);
    // Its resisting force agrees: the normal pair only.
    const Vector f = pair.force();
    EXPECT_DOUBLE_EQ(f(5), -kn * 1e-3);
    EXPECT_DOUBLE_EQ(f(2), kn * 1e-3);
}

// ------------------------------------------------------------------ a step's iterations
// What a friction contact keeps of the iterations of a step, and what the
// report of Newton's stalled iterations makes of it: the turns between
// sticking and sliding and the slides turned back are counted until the step
// is committed or reverted, and name the contact; a step that starts from a
// slide starts from the law's elastic tangent; a model in which nothing
// yields is not told of yielding points. The contact of Sliding: a
// sideways move of 5 mm slides, one of 1 mm (100 N) sticks.

TEST(ContactSwings, SlidesTurnedBackAreCountedUntilTheStepEnds) {
    Sliding p;
    // Iterations that slide one way, the other, and back.
    p.pair.move({5e-3, 0, -1e-3});
    p.pair.move({-5e-3, 0, -1e-3});
    p.pair.move({5e-3, 0, -1e-3});
    ContactStepSwings swings = p.pair.contact->stepSwings();
    EXPECT_EQ(swings.openClosed, 0);
    EXPECT_EQ(swings.stickSlide, 1);
    EXPECT_EQ(swings.reversals, 2);
    contact_watch::ContactSwing swing = contact_watch::swingingAt(p.pair.domain, 2);
    EXPECT_TRUE(swing.slid);
    EXPECT_FALSE(swing.opened);
    EXPECT_EQ(swing.words,
              "contact 7 at node 2 does, turned between sticking and sliding 1 time and reversed the direction of its "
              "slide 2 times in this step's trial states");
    // An iteration that sticks turns it once more; a second evaluation at
    // the same gap changes nothing.
    p.pair.move({1e-3, 0, -1e-3});
    p.pair.move({1e-3, 0, -1e-3});
    swings = p.pair.contact->stepSwings();
    EXPECT_EQ(swings.stickSlide, 2);
    EXPECT_EQ(swings.reversals, 2);

    // A revert, and a commit, start the count afresh.
    p.pair.contact->revertToLastCommit();
    EXPECT_FALSE(p.pair.contact->stepSwings().swung());
    p.pair.move({5e-3, 0, -1e-3});
    p.pair.move({-5e-3, 0, -1e-3});
    EXPECT_TRUE(p.pair.contact->stepSwings().swung());
    p.pair.commit();
    EXPECT_FALSE(p.pair.contact->stepSwings().swung());
    EXPECT_TRUE(contact_watch::swingingAt(p.pair.domain, 2).words.empty());
}

TEST(ContactSwings, AStepAfterASlideStartsFromTheElasticTangent) {
    Sliding p;
    p.pair.move({5e-3, 0, -1e-3});
    // Sliding along x: the tangent holds nothing along the slide.
    EXPECT_NEAR(p.pair.contact->getTangentStiff()(3, 3), 0.0, 1e-9 * kt);
    p.pair.commit();
    // The committed force lies on the bound; the next step's first tangent
    // is the elastic one, and so is the tangent back at the committed gap.
    for (int pass = 0; pass < 2; ++pass) {
        const Matrix& K = p.pair.contact->getTangentStiff();
        EXPECT_DOUBLE_EQ(K(3, 3), kt) << pass;
        EXPECT_DOUBLE_EQ(K(4, 4), kt) << pass;
        EXPECT_DOUBLE_EQ(K(5, 5), kn) << pass;
        EXPECT_EQ(K(3, 5), 0.0) << pass;
        p.pair.move({6e-3, 0, -1e-3});
        p.pair.move({5e-3, 0, -1e-3});
    }
    // A reversal from there sticks on it: kt times the way back.
    p.pair.move({4e-3, 0, -1e-3});
    EXPECT_NEAR(p.pair.local()[0], 400.0 - kt * 1e-3, 1e-9);
}

// A history of the convergence test's measure that swings between two states.
std::vector<double> swingingHistory() {
    std::vector<double> h;
    for (int i = 0; i < 50; ++i) h.push_back(i < 4 ? 4000.0 / (i + 1) : (i % 2 ? 3694.9 : 3806.4));
    return h;
}

std::string stallReport(Domain& domain) {
    SpentTest test(swingingHistory());
    NewtonRaphson newton(test);
    return capturedOutput([&] { StallReport::reportStalledNewton(newton, test, &domain, 2); });
}

TEST(ContactSwings, TheStallIsTheSwingingContactsAndNoYieldingPointsWhereNothingYields) {
    Sliding p;
    // The contact did not swing: the model has no element that yields, its
    // one nonlinear element is the contact.
    std::string text = stallReport(p.pair.domain);
    EXPECT_NE(text.find("they swing between states, as the model's nonlinear elements can (element 7): no point of "
                        "a material yields"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("define algorithm NewtonLineSearch;"), std::string::npos) << text;
    for (const char* blame : {"yield and unload", "H'", "hardening modulus"})
        EXPECT_EQ(text.find(blame), std::string::npos) << blame << "\n" << text;

    // Swung between slides: the contact, what it went through and how to
    // take such a step.
    p.pair.move({5e-3, 0, -1e-3});
    p.pair.move({-5e-3, 0, -1e-3});
    p.pair.move({5e-3, 0, -1e-3});
    text = stallReport(p.pair.domain);
    for (const char* told : {"they swing between states, as contact 7 at node 2 does, turned between sticking and "
                             "sliding 1 time and reversed the direction of its slide 2 times",
                             "A sliding contact holds nothing along its slide but its friction",
                             "define algorithm NewtonBisectionLineSearch;"})
        EXPECT_NE(text.find(told), std::string::npos) << told << "\n" << text;
    EXPECT_EQ(text.find("yield"), std::string::npos) << text;
    EXPECT_EQ(text.find("closes"), std::string::npos) << text;
}

// ------------------------------------------------------------------ linear springs

TEST(ContactStickLaw, PenaltyOnTheRelativePositionAndItsWork) {
    ContactPair<ContactStick> pair({0, 0, 0}, 200.0);
    pair.move({0.5, 0, -1});
    const Vector f = pair.force();
    const double expected[6] = {-100, 0, 200, 100, 0, -200};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(f(i), expected[i]);
    const Matrix& K = pair.contact->getTangentStiff();
    const Matrix& K0 = pair.contact->getInitialStiff();
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            const double k = i == j ? 200.0 : (std::abs(i - j) == 3 ? -200.0 : 0.0);
            EXPECT_DOUBLE_EQ(K(i, j), k);
            EXPECT_DOUBLE_EQ(K0(i, j), k);
        }
    // The work of the spring: counted at the commits, the running sum of the
    // mean-force term is the spring energy k |u|^2 / 2.
    pair.commit();
    pair.contact->energiesWritten();  // written: the increments count from here
    pair.move({1, 0, -2});
    pair.commit();
    const std::vector<float>& e = pair.contact->getEnergyDensityElementOutput();
    ASSERT_EQ(e.size(), 12u);
    EXPECT_NEAR(e[0], 250.0, 1e-4);  // committed force (100, 0, -200) . (0.5, 0, -1)
    EXPECT_NEAR(e[8], 375.0, 1e-4);  // mean force (150, 0, -300) . (0.5, 0, -1)
    EXPECT_NEAR(e[9], 0.5 * 200 * 5, 1e-4);
    for (int i = 2; i < 8; ++i) EXPECT_EQ(e[i], 0.0f);
    EXPECT_EQ(pair.contact->getEnergyElementOutput(), e);
}

TEST(ContactStickLaw, NodesApartArePulledTogetherFromTheStart) {
    ContactPair<ContactStick> pair({0.5, 0, 0}, 10.0);
    EXPECT_DOUBLE_EQ(pair.contact->data().tA[0], 5.0);
    EXPECT_DOUBLE_EQ(pair.contact->data().t_avg[0], 2.5);
    const std::vector<float>& out = pair.contact->getElementOutput();
    ASSERT_EQ(out.size(), 6u);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[3], 5.0f);
}

TEST(ForceBasedElasticContactLaw, SpringsInTheFrameOfTheNormal) {
    ContactPair<ForceBasedElasticContact> pair({0, 0, 0}, 100.0, 10.0, 1.0, 0.0, 0.0);
    pair.move({1, 2, 3});
    EXPECT_DOUBLE_EQ(pair.local()[0], -20.0);
    EXPECT_DOUBLE_EQ(pair.local()[1], -30.0);
    EXPECT_DOUBLE_EQ(pair.local()[2], 100.0);
    const Vector f = pair.force();
    const double expected[6] = {-100, -20, -30, 100, 20, 30};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(f(i), expected[i], 1e-12);
    const Matrix& K = pair.contact->getTangentStiff();
    EXPECT_NEAR(K(3, 3), 100.0, 1e-12);
    EXPECT_NEAR(K(4, 4), 10.0, 1e-12);
    EXPECT_NEAR(K(5, 5), 10.0, 1e-12);
    // Pulling apart pulls back: no separation.
    pair.move({-1, 0, 0});
    EXPECT_DOUBLE_EQ(pair.local()[2], -100.0);
}

TEST(ForceBasedElasticContactLaw, MeshCheckWarnsBeyondOneNanometre) {
    for (double apart : {1e-10, 1e-8}) {
        ContactPair<ForceBasedElasticContact> pair({0, 0, apart}, 100.0, 10.0, 0.0, 0.0, 1.0);
        std::ostringstream check;
        EXPECT_EQ(pair.contact->CheckMesh(check), 0);
        EXPECT_EQ(check.str().empty(), apart < 1e-9) << check.str();
        if (apart > 1e-9) {
            EXPECT_EQ(check.str(),
                      "Warning!!! ForceBasedElasticContact Element number (7): has non-equal coordinates for the "
                      "contact node pairs!\n");
        }
    }
}

}  // namespace

namespace {

// ------------------------------------------------------------------ dashpots

// Closed, the dashpots' force is the damping matrix times the velocities,
// 300 N s/m along the normal and 20 across it on the relative velocity; the
// reactions take the same force. Open (the nodes 1 m apart along the normal,
// as placed), the dashpots neither push nor pull: no force, no damping.
TEST(ContactDashpots, ForceIncludingInertiaAddsTheDampingMatrixTimesTheVelocitiesWhileClosed) {
    const Vec3 n{1.0 / 3, 2.0 / 3, 2.0 / 3};
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        ContactPair<HardContact> pair(n, kn, kt, 300.0, 20.0, 0.4, n[0], n[1], n[2]);
        // Closed: node 2 moved 1.001 m back along the normal, a gap of -1 mm.
        if (closed) pair.move({-1.001 * n[0], -1.001 * n[1], -1.001 * n[2]});
        Vector v1(3), v2(3);
        v1(0) = 0.5, v1(1) = -1.0, v1(2) = 2.0;
        v2(0) = -1.5, v2(1) = 0.25, v2(2) = 1.0;
        pair.domain.getNode(1)->setTrialVel(v1);
        pair.domain.getNode(2)->setTrialVel(v2);
        pair.contact->update();
        const Vector elastic = pair.force();
        const Vector withDashpots = pair.contact->getResistingForceIncInertia();
        const Matrix& C = pair.contact->getDamp();
        Vector through(6);
        pair.contact->addDampingThroughElement(through);
        Vector v(6);
        for (int k = 0; k < 3; ++k) v(k) = v1(k), v(k + 3) = v2(k);
        Vec3 rel{}, expected{};
        for (int k = 0; k < 3; ++k) rel[k] = v2(k) - v1(k);
        const double along = contact::dot(rel, n);
        for (int k = 0; k < 3; ++k)
            expected[k] = closed ? 300.0 * along * n[k] + 20.0 * (rel[k] - along * n[k]) : 0.0;
        for (int i = 0; i < 6; ++i) {
            double Cv = 0.0;
            for (int j = 0; j < 6; ++j) {
                Cv += C(i, j) * v(j);
                if (!closed) { EXPECT_EQ(C(i, j), 0.0) << i << ", " << j; }
            }
            EXPECT_NEAR(withDashpots(i) - elastic(i), Cv, 1e-9);
            EXPECT_NEAR(withDashpots(i) - elastic(i), (i < 3 ? -1.0 : 1.0) * expected[i % 3], 1e-9);
            EXPECT_NEAR(through(i), withDashpots(i) - elastic(i), 1e-9);
        }
    }
}

}  // namespace
