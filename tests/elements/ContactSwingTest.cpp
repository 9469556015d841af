// What a friction contact keeps of the iterations of a step, and what the
// report of Newton's stalled iterations makes of it: the turns between
// sticking and sliding and the slides turned back are counted until the step
// is committed or reverted, and name the contact; a step that starts from a
// slide starts from the law's elastic tangent; a model in which nothing
// yields is not told of yielding points.
//
// The contact: kn = 1e6 N/m, kt = 1e5 N/m, mu = 0.4, committed at 1 mm
// penetration (p = -1000 N, a bound of 400 N): a sideways move of 5 mm
// (kt 5e-3 = 500 N) slides, one of 1 mm (100 N) sticks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "ContactModel.h"
#include "SpentTest.h"
#include "analysis/EquiSolnAlgo.h"
#include "domain/ContactWatch.h"

namespace {

constexpr double kn = 1e6, kt = 1e5;

struct Pressed {
    ContactPair<HardContact> pair{Vec3{0, 0, 0}, kn, kt, 0.0, 0.0, 0.4, 0.0, 0.0, 1.0};
    Pressed() {
        pair.move({0, 0, -1e-3});
        pair.commit();
    }
};

TEST(ContactSwings, SlidesTurnedBackAreCountedUntilTheStepEnds) {
    Pressed p;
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
    Pressed p;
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
    Pressed p;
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

}  // namespace
