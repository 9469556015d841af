// The sections built from other parts: the aggregator of a section and
// uniaxial materials, the one-material section and the bidirectional
// elastoplastic section. Numbers from hand calculations, the yield circle
// and central differences; records read into the broker's empty objects.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../HolderRecords.h"
#include "FibreSections.h"
#include "materials/sections/Bidirectional.h"
#include "materials/sections/FiberSectionGJ.h"
#include "materials/sections/GenericSection1d.h"
#include "materials/sections/SectionAggregator.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "materials/uniaxial/Steel01.h"
#include "materials/uniaxial/Steel02.h"

namespace {

// The constants are 2.0 and 100.0 for strength and stiffness, so yield comes near a strain of 2 /
// 100 = 0.02, well inside the deformation paths used for the aggregator without a section.
Steel01 steel01(int tag = 5) { return Steel01(tag, 2.0, 100.0, 0.1, 0.0, 1.0, 0.0, 1.0); }

// Resultants and tangent of a section at a trial deformation, copied.
struct Response {
    // Held by value: a section hands out references to storage that its next evaluation may
    // rewrite, and the answers of two sections have to stand side by side.
    Vector s;
    Matrix k;
};
Response respond(SectionForceDeformation& section, const Vector& e) {
    section.setTrialSectionDeformation(e);
    Response r{section.getStressResultant(), Matrix()};
    r.k = section.getSectionTangent();
    return r;
}

// Both sections given the same trials and commits answer the same.
void expectSameFuture(SectionForceDeformation& a, SectionForceDeformation& b, const std::vector<Vector>& path) {
    // The comparison is exact, without a tolerance, because equal state must go through the same
    // arithmetic. A failing ASSERT leaves only this helper, so the caller goes on with its next
    // case.
    for (std::size_t step = 0; step < path.size(); ++step) {
        const Response ra = respond(a, path[step]);
        const Response rb = respond(b, path[step]);
        for (int i = 0; i < a.getOrder(); ++i) {
            ASSERT_EQ(ra.s(i), rb.s(i)) << "step " << step << " resultant " << i;
            for (int j = 0; j < a.getOrder(); ++j) ASSERT_EQ(ra.k(i, j), rb.k(i, j)) << "step " << step;
        }
        // Both commit only after they were compared, so each later step starts from history built
        // on the one before. A history value that differs but does not show at once can still
        // surface when the path turns round.
        a.commitState();
        b.commitState();
    }
}

// A path of n deformations of the given order, cycling with growing size.
std::vector<Vector> deformationPath(int order, int n, double size) {
    std::vector<Vector> out;
    for (int step = 0; step < n; ++step) {
        // The amplitude grows from 0.4 size at step 0 to just under size; with n = 30 the last
        // step has the factor 0.4 + 0.6 * 29 / 30 = 0.98. The sine turns about every seven steps,
        // which gives load reversals, and the shift of 1.3 per component keeps the components from
        // peaking together. The product 0.6 * step is formed first, so the division by n is no
        // integer division.
        Vector e(order);
        for (int i = 0; i < order; ++i)
            e(i) = size * (0.4 + 0.6 * step / n) * std::sin(0.9 * step + 1.3 * i) / (1.0 + 0.3 * i);
        out.push_back(e);
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- one-material section

TEST(GenericSection1d, PresentsOneMaterialUnderItsCode) {
    ElasticMaterial elastic(1, 100.0, 0.0);
    auto section = GenericSection1d::create(4, elastic, SectionCode::P);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->setTrialSectionDeformation(vec({0.02})), 0);
    EXPECT_DOUBLE_EQ(section->getSectionDeformation()(0), 0.02);
    EXPECT_DOUBLE_EQ(section->getStressResultant()(0), 2.0);
    // Kept as a reference on purpose: the flexibility call below overwrites the same matrix, and
    // k(0, 0) goes from 100 to 1 / 100 = 0.01. A caller that needs both must copy the first.
    const Matrix& k = section->getSectionTangent();
    EXPECT_EQ(k(0, 0), 100.0);
    section->getSectionFlexibility();
    EXPECT_EQ(k(0, 0), 0.01) << "tangent and flexibility share one matrix";
    EXPECT_EQ(section->getType()(0), SectionCode::P);
    EXPECT_EQ(section->getOrder(), 1);

    // Each section answers its own code list, whatever another section was asked since.
    auto other = GenericSection1d::create(5, elastic, SectionCode::MZ);
    const ID& codes = other->getType();
    section->getType();
    EXPECT_EQ(codes(0), SectionCode::MZ);

    // With a tangent of zero there is no reciprocal; the section answers the fixed value 1e12 and
    // prints nothing. The aggregator differs here: it answers 1e14 and prints a message.
    ElasticMaterial slack(2, 0.0, 0.0);
    auto zero = GenericSection1d::create(6, slack, SectionCode::P);
    EXPECT_EQ(errorsOf([&] { EXPECT_EQ(zero->getSectionFlexibility()(0, 0), 1e12); }), "");

    // A material that gives no copy: no section, and the run goes on.
    class NoCopy : public ElasticMaterial {
    public:
        NoCopy() : ElasticMaterial(9, 1.0, 0.0) {}
        UniaxialMaterial* getCopy() override { return nullptr; }
    } noCopy;
    std::unique_ptr<GenericSection1d> none;
    // The result is assigned inside the lambda so that the messages of create are caught, while
    // the pointer stays available for the check after it.
    EXPECT_EQ(errorsOf([&] { none = GenericSection1d::create(7, noCopy, SectionCode::P); }),
              "GenericSection1d::GenericSection1d  -- failed to get copy of material model\n");
    EXPECT_EQ(none, nullptr);

    // The flag given to Print makes no difference for this section: 0 and 2 write the same text.
    std::ostringstream a, b;
    section->Print(a, 0);
    section->Print(b, 2);
    EXPECT_EQ(a.str(), b.str());
}

// ---------------------------------------------------------------- bidirectional

TEST(Bidirectional, ElasticAndPlasticCasesWorkedByHand) {
    // E = 10, sigY = 1, no hardening.
    struct Case {
        // The trial deformation, followed by the resultants, tangent entries and alpha expected
        // from it; k01 stands for both off-diagonal entries, since symmetry is checked separately.
        double e0, e1;
        double s0, s1;
        double k00, k11, k01;
        double alpha;
    };
    // Second case traced: E e = (3, 4) has length 5, which is 4 outside the circle of radius 1, so
    // dg = 4 / 10 = 0.4 and the force returns to n = (0.6, 0.8). The tangent is (E - A) I + B n n,
    // so k00 = 10 - 8 - 2 * 0.36 = 1.28 and k01 = -2 * 0.48 = -0.96. The third case fixes the
    // boundary: a force exactly on the circle takes the plastic tangent although nothing flows.
    const Case cases[] = {
        {0.03, 0.04, 0.3, 0.4, 10.0, 10.0, 0.0, 0.0},  // r = 0.5 inside the circle
        // trial (3, 4): r = 5, f = 4, dg = 0.4, n = (0.6, 0.8); A = 8, B = -2
        {0.3, 0.4, 0.6, 0.8, 1.28, 0.72, -0.96, 0.4},
        // trial (0.6, 0.8) on the circle: f = 0, dg = 0, tangent E - E n n
        {0.06, 0.08, 0.6, 0.8, 10.0 - 10.0 * 0.36, 10.0 - 10.0 * 0.64, -10.0 * 0.48, 0.0},
    };
    for (const Case& c : cases) {
        // A new section for each case, so that no plastic history passes from one row to the next.
        Bidirectional b(1, 10.0, 1.0, 0.0, 0.0);
        b.setTrialSectionDeformation(vec({c.e0, c.e1}));
        // The tangent is asked for before the resultants, so it has to evaluate the trial state by
        // itself and may not depend on an earlier getStressResultant.
        const Matrix& k = b.getSectionTangent();
        EXPECT_NEAR(k(0, 0), c.k00, 1e-12) << c.e0;
        EXPECT_NEAR(k(1, 1), c.k11, 1e-12) << c.e0;
        EXPECT_NEAR(k(0, 1), c.k01, 1e-12) << c.e0;
        EXPECT_EQ(k(0, 1), k(1, 0));
        const Vector& s = b.getStressResultant();
        EXPECT_NEAR(s(0), c.s0, 1e-12) << c.e0;
        EXPECT_NEAR(s(1), c.s1, 1e-12) << c.e0;
        // By now both the tangent and the resultants were asked for, and alpha is still 0.4, not
        // 0.8: evaluating a trial again starts from the committed state and does not add up.
        EXPECT_NEAR(b.trialHistory().alpha, c.alpha, 1e-12);
    }
    Bidirectional b(1, 10.0, 1.0, 0.0, 0.0);
    b.setTrialSectionDeformation(vec({0.3, 0.4}));
    b.getStressResultant();
    // The plastic part is dg n = 0.4 * (0.6, 0.8) = (0.24, 0.32). What remains elastic, 0.3 - 0.24
    // = 0.06, times E = 10 gives the resultant 0.6 of the table.
    EXPECT_NEAR(b.trialHistory().plastic[0], 0.24, 1e-12);
    EXPECT_NEAR(b.trialHistory().plastic[1], 0.32, 1e-12);
    EXPECT_EQ(b.getType()(0), SectionCode::VY);
    EXPECT_EQ(b.getType()(1), SectionCode::P);
}

// From committed states with hardening of both kinds: the returned force
// lies on the moved and grown circle, and the tangent is the derivative of
// the resultants.
TEST(Bidirectional, ReturnLandsOnTheYieldCircleAndTheTangentIsItsDerivative) {
    // First yield is at a deformation of length sigY / E = 3 / 200 = 0.015, so the first history
    // point, of length about 0.022, already leaves the elastic range.
    const double E = 200.0, sigY = 3.0, Hiso = 15.0, Hkin = 25.0;
    Bidirectional b(1, E, sigY, Hiso, Hkin);
    const std::vector<Vector> history = {vec({0.02, 0.01}), vec({0.05, -0.03}), vec({-0.04, 0.06})};
    const std::vector<Vector> trials = {vec({0.09, 0.02}), vec({-0.07, -0.05}), vec({0.01, 0.11}),
                                        vec({0.03, -0.002})};
    int plastic = 0;
    // The bound is inclusive: the four trials run from the virgin state and again after each of
    // the three commits, 16 evaluations in all.
    for (std::size_t h = 0; h <= history.size(); ++h) {
        for (const Vector& e : trials) {
            b.setTrialSectionDeformation(e);
            // A copy, because the difference quotients below evaluate the section again. For the
            // same reason the checks on the trial history come before them: after the first
            // shifted trial it no longer belongs to e.
            const Vector s = b.getStressResultant();
            const auto& t = b.trialHistory();
            const auto& c = b.committedHistory();
            const double radius = std::hypot(s(0) - t.back[0], s(1) - t.back[1]);
            // An alpha above the committed one marks a trial that flowed. Its force must lie on
            // the circle around the new back force with the grown radius; otherwise it must stay
            // strictly inside the committed circle.
            if (t.alpha > c.alpha) {
                ++plastic;
                EXPECT_NEAR(radius, sigY + Hiso * t.alpha, 1e-12 * (sigY + Hiso * t.alpha));
            } else {
                EXPECT_LT(radius, sigY + Hiso * c.alpha);
            }
            // Copied as the tangent at e before the trial moves. Column j belongs to the shifted
            // deformation and row i to the resultant. None of the shifted trials is committed, so
            // each quotient is taken from one and the same committed state.
            const Matrix k = b.getSectionTangent();
            const double step = 1e-7;
            for (int j = 0; j < 2; ++j) {
                Vector up = e, down = e;
                up(j) += step;
                down(j) -= step;
                b.setTrialSectionDeformation(up);
                const Vector sUp = b.getStressResultant();
                b.setTrialSectionDeformation(down);
                const Vector sDown = b.getStressResultant();
                for (int i = 0; i < 2; ++i)
                    EXPECT_NEAR(k(i, j), (sUp(i) - sDown(i)) / (2 * step), 1e-6 * E) << i << j;
            }
        }
        // The last pass has nothing left to commit. In the others the resultants are asked for
        // before the commit, because what is committed is the last evaluated state.
        if (h < history.size()) {
            b.setTrialSectionDeformation(history[h]);
            b.getStressResultant();
            b.commitState();
        }
    }
    // Guards the loop against passing without testing the return: more than 6 of the 16 trials
    // must have flowed.
    EXPECT_GT(plastic, 6);
}

TEST(Bidirectional, AZeroRelativeForceOnThePlasticBranchIsTakenAsElastic) {
    // With a radius of zero or below, even a zero force is not inside the circle, yet its
    // direction would be 0 / 0. The elastic answer avoids that division, and the plastic
    // deformation must not turn into NaN, as it would spoil later trials.
    for (double sigY : {0.0, -1.0}) {
        Bidirectional b(1, 10.0, sigY, 0.0, 0.0);
        b.setTrialSectionDeformation(vec({0.0, 0.0}));
        const Matrix& k = b.getSectionTangent();
        EXPECT_EQ(k(0, 0), 10.0);
        EXPECT_EQ(k(0, 1), 0.0);
        EXPECT_EQ(k(1, 1), 10.0);
        const Vector& s = b.getStressResultant();
        EXPECT_EQ(s(0), 0.0);
        EXPECT_EQ(s(1), 0.0);
        EXPECT_EQ(b.trialHistory().alpha, 0.0);
        EXPECT_FALSE(std::isnan(b.trialHistory().plastic[0]));
    }
}

TEST(Bidirectional, OnlyTheLastEvaluationIsCommittedAndRevertToStartForgets) {
    Bidirectional b(1, 10.0, 1.0, 2.0, 3.0);
    b.setTrialSectionDeformation(vec({0.3, 0.4}));
    // A copy, since it is compared with an evaluation made after several others.
    const Vector virgin = b.getStressResultant();
    // The force is about 10 * 0.01 = 0.1, far inside the circle of radius 1. Committing it must
    // drop the yielding trial evaluated before it.
    b.setTrialSectionDeformation(vec({0.01, 0.0}));
    b.getStressResultant();
    b.commitState();
    EXPECT_EQ(b.committedHistory().alpha, 0.0) << "the elastic evaluation came last";

    b.setTrialSectionDeformation(vec({0.3, 0.4}));
    b.getStressResultant();
    b.commitState();
    EXPECT_GT(b.committedHistory().alpha, 0.0);
    // The committed state has flowed, so the circle has grown and moved. Exact agreement with the
    // virgin resultants shows that nothing of this is left.
    b.revertToStart();
    b.setTrialSectionDeformation(vec({0.3, 0.4}));
    const Vector& again = b.getStressResultant();
    EXPECT_EQ(again(0), virgin(0));
    EXPECT_EQ(again(1), virgin(1));
}

// ---------------------------------------------------------------- aggregator

TEST(SectionAggregator, SectionResultantsFirstThenUncoupledMaterials) {
    Bidirectional bidirectional(1, 10.0, 1.0, 0.0, 0.0);
    ElasticMaterial elastic(2, 7.0, 0.0);
    auto agg = SectionAggregator::create(3, bidirectional, elastic, SectionCode::MY);
    ASSERT_NE(agg, nullptr);
    EXPECT_EQ(agg->getOrder(), 3);
    const ID& codes = agg->getType();
    EXPECT_EQ(codes(0), SectionCode::VY);
    EXPECT_EQ(codes(1), SectionCode::P);
    EXPECT_EQ(codes(2), SectionCode::MY);

    // The first two entries go to the section and the third to the material. (0.3, 0.4) is the
    // yielding point worked by hand for the bidirectional section, which gives the upper 2 x 2
    // block; the material adds 7 * 0.5 = 3.5 and no coupling terms.
    agg->setTrialSectionDeformation(vec({0.3, 0.4, 0.5}));
    EXPECT_EQ(agg->material(0).getStrain(), 0.5);
    EXPECT_EQ(agg->material(0).getStrainRate(), 0.0);
    const Matrix& k = agg->getSectionTangent();
    const double expected[3][3] = {{1.28, -0.96, 0.0}, {-0.96, 0.72, 0.0}, {0.0, 0.0, 7.0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(k(i, j), expected[i][j], 1e-12) << i << j;
    const Vector& s = agg->getStressResultant();
    EXPECT_NEAR(s(0), 0.6, 1e-12);
    EXPECT_NEAR(s(1), 0.8, 1e-12);
    EXPECT_NEAR(s(2), 3.5, 1e-12);
    const Vector& e = agg->getSectionDeformation();
    EXPECT_EQ(e(2), 0.5);
    EXPECT_EQ(e(0), 0.3);

    // Without a section, entry i goes to material i.
    ElasticMaterial a(4, 1.0, 0.0), b(5, 2.0, 0.0);
    UniaxialMaterial* const both[] = {&a, &b};
    auto bare = SectionAggregator::create(6, 2, both, ids({SectionCode::T, SectionCode::VZ}));
    bare->setTrialSectionDeformation(vec({0.1, 0.2}));
    EXPECT_EQ(bare->getStressResultant()(0), 0.1);
    EXPECT_EQ(bare->getStressResultant()(1), 0.4);
    EXPECT_EQ(bare->getType()(0), SectionCode::T);
    EXPECT_EQ(bare->getType()(1), SectionCode::VZ);
}

// Each aggregator keeps its results in storage of its own, so one may hold
// another and the references of two aggregators stay apart.
TEST(SectionAggregator, AnAggregatorOfAnAggregatorAddsUp) {
    ElasticMaterial a(1, 1.0, 0.0), b(2, 2.0, 0.0), c(3, 3.0, 0.0);
    UniaxialMaterial* const two[] = {&a, &b};
    auto inner = SectionAggregator::create(4, 2, two, ids({SectionCode::P, SectionCode::MZ}));
    auto outer = SectionAggregator::create(5, *inner, c, SectionCode::MY);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->getOrder(), 3);
    outer->setTrialSectionDeformation(vec({0.1, 0.2, 0.3}));
    // All three references are held and read together in the loop below. This works only because
    // the aggregator keeps tangent and flexibility in separate matrices, unlike the one-material
    // section.
    const Vector& s = outer->getStressResultant();
    const Matrix& k = outer->getSectionTangent();
    const Matrix& f = outer->getSectionFlexibility();
    const double stiffness[3] = {1.0, 2.0, 3.0}, strain[3] = {0.1, 0.2, 0.3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(s(i), stiffness[i] * strain[i]);
        EXPECT_EQ(k(i, i), stiffness[i]);
        EXPECT_DOUBLE_EQ(f(i, i), 1.0 / stiffness[i]);
        for (int j = 0; j < 3; ++j) {
            if (i != j) {
                EXPECT_EQ(k(i, j), 0.0);
            }
        }
    }
    // The first resultant of the inner aggregator becomes 1 * 5 = 5; had the outer one passed on
    // the inner storage, s(0) would follow it.
    inner->setTrialSectionDeformation(vec({5.0, 5.0}));
    inner->getStressResultant();
    EXPECT_DOUBLE_EQ(s(0), 0.1) << "the outer aggregator's results are its own";
}

TEST(SectionAggregator, OrderTenIsTheLimitAndMistakesAreRefused) {
    ElasticMaterial elastic(1, 1.0, 0.0);
    // One material may stand in the array several times; only a null entry is refused.
    std::vector<UniaxialMaterial*> many(11, &elastic);
    ID codes(11);
    auto ten = SectionAggregator::create(1, 10, many.data(), codes);
    ASSERT_NE(ten, nullptr);
    EXPECT_EQ(ten->getOrder(), 10);

    struct Case {
        const char* name;
        // A function and not a finished object, so that create runs while its messages are being
        // caught.
        std::function<std::unique_ptr<SectionAggregator>()> make;
        const char* message;
    };
    Bidirectional two(2, 10.0, 1.0, 0.0, 0.0);
    std::vector<UniaxialMaterial*> withNull = {&elastic, nullptr};
    // The limit holds for the total order: the section's 2 plus 9 materials make 11. A null array
    // is refused even with a count of zero. The lambdas capture the locals above by reference, so
    // the table must not outlive them.
    const Case cases[] = {
        {"order 11", [&] { return SectionAggregator::create(1, 11, many.data(), codes); },
         "SectionAggregator::SectionAggregator -- order too big, need to modify the #define in SectionAggregator to "
         "11\n"},
        {"order 11 with a section", [&] { return SectionAggregator::create(1, two, 9, many.data(), codes); },
         "SectionAggregator::SectionAggregator -- order too big, need to modify the #define in SectionAggregator to "
         "11\n"},
        {"null array", [&] { return SectionAggregator::create(1, 0, nullptr, codes); },
         "SectionAggregator::SectionAggregator -- null uniaxial material array passed\n"},
        {"null pointer", [&] { return SectionAggregator::create(1, 2, withNull.data(), codes); },
         "SectionAggregator::SectionAggregator -- null uniaxial material pointer passed\n"},
        {"negative count", [&] { return SectionAggregator::create(1, -1, many.data(), codes); },
         "SectionAggregator::SectionAggregator -- negative number of uniaxial materials -1\n"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SectionAggregator> made;
        EXPECT_EQ(errorsOf([&] { made = c.make(); }), c.message) << c.name;
        EXPECT_EQ(made, nullptr) << c.name;
    }
}

TEST(SectionAggregator, FlexibilityOfZeroAndTinyTangents) {
    // Only a tangent of exactly zero is replaced, by 1e14 and with a message; 1e-300 is inverted
    // as it stands. The initial flexibility of the same aggregator prints nothing.
    ElasticMaterial zero(1, 0.0, 0.0), tiny(2, 1e-300, 0.0);
    UniaxialMaterial* const both[] = {&zero, &tiny};
    auto agg = SectionAggregator::create(3, 2, both, ids({1, 2}));
    agg->setTrialSectionDeformation(vec({0.1, 0.1}));
    double f0 = 0.0, f1 = 0.0;
    EXPECT_EQ(errorsOf([&] {
                  const Matrix& f = agg->getSectionFlexibility();
                  f0 = f(0, 0);
                  f1 = f(1, 1);
              }),
              "SectionAggregator::getSectionFlexibility -- singular section stiffness\n");
    EXPECT_EQ(f0, 1e14);
    EXPECT_EQ(f1, 1.0 / 1e-300);
    EXPECT_EQ(errorsOf([&] { agg->getInitialFlexibility(); }), "");
}

TEST(SectionAggregator, VariablesSumTheDeformationsOfTheirCode) {
    ElasticMaterial elastic(1, 1.0, 0.0);
    auto inner = GenericSection1d::create(2, elastic, SectionCode::P);
    UniaxialMaterial* const three[] = {&elastic, &elastic, &elastic};
    auto agg = SectionAggregator::create(3, *inner, 3, three, ids({SectionCode::P, SectionCode::MY, SectionCode::P}));
    // The order is 1 + 3 = 4 with the codes P, P, MY, P. The axial strain is the sum of entries 0,
    // 1 and 3: 0.5 + 0.25 + 2.0 = 2.75. These values are exact in binary, so they can be compared
    // without a tolerance. A known variable whose code does not occur gives 0 and still succeeds.
    agg->setTrialSectionDeformation(vec({0.5, 0.25, 0.125, 2.0}));
    struct Case {
        const char* name;
        int id;
        int answer;
        double value;
    };
    for (const Case& c : {Case{"axialStrain", 1, 0, 0.5 + 0.25 + 2.0}, Case{"curvatureZ", 2, 0, 0.0},
                          Case{"curvatureY", 3, 0, 0.125}, Case{"torsion", -1, -1, 0.0}}) {
        EXPECT_EQ(agg->setVariable(c.name), c.id) << c.name;
        // Set to a value that is no answer, to show that getVariable writes its argument each
        // time, with 0.0 also for an id it refuses.
        double value = 99.0;
        EXPECT_EQ(agg->getVariable(c.id, value), c.answer) << c.name;
        EXPECT_EQ(value, c.value) << c.name;
    }
    double value = 99.0;
    EXPECT_EQ(agg->getVariable(7, value), -1);
    EXPECT_EQ(value, 0.0);

    std::ostringstream printed;
    auto bare = SectionAggregator::create(4, 1, three, ids({1}));
    bare->Print(printed, 2);
    EXPECT_EQ(printed.str(), "");
}

// ---------------------------------------------------------------- records

using CombiningSectionRecords = HolderRecords<SectionForceDeformation>;

TEST_F(CombiningSectionRecords, SectionsGoOnWhereTheyWereWritten) {
    Steel01 steel = steel01();
    Steel02 s2(6, 2.0, 100.0, 0.05, 15.0, 0.925, 0.15, 0.1, 1.0, 0.2, 3.0);
    FibreList list;
    list.rectangle(steel, 0.3, 0.5, 4, 3, 0.05, -0.02);
    FiberSectionGJ fibre(7, list.size(), list.data(), 35.0);
    UniaxialMaterial* const two[] = {&s2, &steel};
    auto withFibres = SectionAggregator::create(8, fibre, 2, two, ids({SectionCode::VY, SectionCode::VZ}));
    ASSERT_EQ(withFibres->getOrder(), 6);
    // Both materials carry the same code P; repeated codes are allowed and have to come through
    // the record too.
    auto bare = SectionAggregator::create(9, 2, two, ids({SectionCode::P, SectionCode::P}));
    auto oneD = GenericSection1d::create(10, s2, SectionCode::MZ);
    Bidirectional bidirectional(11, 200.0, 3.0, 15.0, 25.0);

    struct Case {
        const char* name;
        // Not owned: the pointers refer to the sections above, which must live as long as the
        // table.
        SectionForceDeformation* s;
        double size;
    };
    for (const Case& c : {Case{"aggregator of fibres and two materials", withFibres.get(), 0.05},
                          Case{"aggregator without a section", bare.get(), 0.08},
                          Case{"one-material section", oneD.get(), 0.08},
                          Case{"bidirectional", &bidirectional, 0.1}}) {
        SCOPED_TRACE(c.name);
        // Loads the section first, so that the record has to carry yielded history and not just
        // constants.
        for (const Vector& e : deformationPath(c.s->getOrder(), 30, c.size)) {
            c.s->setTrialSectionDeformation(e);
            c.s->getStressResultant();
            c.s->commitState();
        }
        auto back = restored(*c.s);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getTag(), c.s->getTag());
        EXPECT_EQ(back->getOrder(), c.s->getOrder());
        const ID codes = c.s->getType();
        for (int i = 0; i < codes.size(); ++i) EXPECT_EQ(back->getType()(i), codes(i));
        // The original and the restored section now go on side by side. The factor 1.3 takes the
        // path beyond the deformations seen before the record, so the materials reload and then go
        // further than their stored extremes.
        expectSameFuture(*c.s, *back, deformationPath(c.s->getOrder(), 25, 1.3 * c.size));
    }
    EXPECT_GT(bidirectional.committedHistory().alpha, 0.0) << "the bidirectional section was yielded";
}

// The tag ID of an aggregator holds 3m entries without a section, 3m + 2
// with one.
TEST_F(CombiningSectionRecords, TheTagRecordCountsTheSectionTwice) {
    ElasticMaterial elastic(1, 1.0, 0.0);
    UniaxialMaterial* const two[] = {&elastic, &elastic};
    Bidirectional section(2, 10.0, 1.0, 0.0, 0.0);
    struct Case {
        std::unique_ptr<SectionAggregator> agg;
        // The expected integers of the two IDs in the order they are sent: in data, the total
        // order, the section's order and the number of materials stand last; in table, the class
        // tags come first, materials before the section, and the codes last.
        std::vector<int> data, table;
    };
    // With a section the table has class tags for two materials and the section, three zeros and
    // two codes: 3 * 2 + 2 = 8 entries. The section counts in the first two groups but has no code
    // of its own there.
    Case cases[] = {
        {SectionAggregator::create(3, 2, two, ids({4, 5})), {3, 0, 2, 0, 2}, {1, 1, 0, 0, 4, 5}},
        {SectionAggregator::create(3, section, 2, two, ids({4, 5})),
         {3, 0, 4, 2, 2},
         {1, 1, Bidirectional::classTag, 0, 0, 0, 4, 5}},
    };
    for (Case& c : cases) {
        write([&](Channel& out) { ASSERT_EQ(c.agg->sendSelf(0, out), 0); });
        const auto content = bytes();
        ByteReader r{content};
        // Each ID is written as a 64-bit count followed by 32-bit entries. Reading goes in
        // sequence, so a wrong count shifts everything after it. What follows the two IDs is not
        // checked here.
        EXPECT_EQ(r.u64(), c.data.size());
        for (int v : c.data) EXPECT_EQ(r.i32(), v);
        EXPECT_EQ(r.u64(), c.table.size());
        for (int v : c.table) EXPECT_EQ(r.i32(), v);
    }
}

TEST_F(CombiningSectionRecords, RecordsTheyCannotUseAreRefusedAndTheProcessGoesOn) {
    // Each record is written just far enough to reach the check that must refuse it, with
    // everything before that point valid. The message need only be contained in the output.
    const RefusedRecord cases[] = {
        {"aggregator of order 11", SectionAggregator::classTag,
         [](Channel& out) { out.sendID(0, 0, ids({3, 0, 11, 0, 11})); },
         "SectionAggregator::receiveSelf -- the record's order 11 is above 10\n"},
        {"aggregator whose order is not its counts", SectionAggregator::classTag,
         [](Channel& out) { out.sendID(0, 0, ids({3, 0, 5, 0, 3})); }, "is not its section order 0 plus its 3"},
        {"aggregator of a negative count", SectionAggregator::classTag,
         [](Channel& out) { out.sendID(0, 0, ids({3, 0, -1, 0, -1})); }, "uniaxial materials"},
        {"aggregator whose tag ID is short", SectionAggregator::classTag,
         [](Channel& out) {
             // Two materials without a section need 3 * 2 = 6 entries in the second ID; only four
             // are sent.
             out.sendID(0, 0, ids({3, 0, 2, 0, 2}));
             out.sendID(0, 0, ids({1, 1, 0, 0}));
         },
         "SectionAggregator::receiveSelf -- could not receive classTags ID\n"},
        {"aggregator of a material class the broker does not know", SectionAggregator::classTag,
         [](Channel& out) {
             out.sendID(0, 0, ids({3, 0, 1, 0, 1}));
             out.sendID(0, 0, ids({4242, 0, 2}));
         },
         "SectionAggregator::receiveSelf -- could not get UniaxialMaterial, i = 0\n"},
        {"aggregator of a section class the broker does not know", SectionAggregator::classTag,
         [](Channel& out) {
             // Section order 2 and no materials: the second ID has 3 * 0 + 2 = 2 entries, the
             // class tag in the first.
             out.sendID(0, 0, ids({3, 0, 2, 2, 0}));
             out.sendID(0, 0, ids({4242, 0}));
         },
         "SectionAggregator::receiveSelf -- could not get a SectionForceDeformation\n"},
        {"aggregator whose section has another order", SectionAggregator::classTag,
         [](Channel& out) {
             // The record claims a section of order 3, but the class named next has order 2. The
             // Vector of ten gives that section its own record to read, so that the refusal comes
             // from comparing the orders.
             out.sendID(0, 0, ids({3, 0, 3, 3, 0}));
             out.sendID(0, 0, ids({Bidirectional::classTag, 0}));
             Vector data(10);
             out.sendVector(0, 0, data);
         },
         "SectionAggregator::receiveSelf -- the section's order 2 is not the record's 3\n"},
        {"one-material section of a class the broker does not know", GenericSection1d::classTag,
         [](Channel& out) { out.sendID(0, 0, ids({3, 2, 4242, 0})); },
         "GenericSection1d::receiveSelf -- could not get a UniaxialMaterial\n"},
    };
    for (const RefusedRecord& c : cases) {
        std::string messages;
        std::unique_ptr<SectionForceDeformation> back;
        const int answer = readHandMade(c.classTag, c.items, messages, back);
        EXPECT_LT(answer, 0) << c.name;
        EXPECT_NE(messages.find(c.message), std::string::npos) << c.name << ": " << messages;
        // A refused aggregator must be left at order 0, so that a caller still holding it finds no
        // half-read entries to loop over.
        if (c.classTag == SectionAggregator::classTag) {
            EXPECT_EQ(back->getOrder(), 0) << c.name;
        }
    }
}
