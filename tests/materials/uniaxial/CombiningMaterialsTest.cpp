// The uniaxial materials that hold others: min-max and path-independent
// wrappers, parallel and series combinations. Numbers against springs in
// parallel and in series worked by hand and the bilinear steel's closed
// form; records read into the empty objects the broker makes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../../domain/record_checks.h"
#include "../HolderRecords.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "materials/uniaxial/HystereticMaterial.h"
#include "materials/uniaxial/MinMaxMaterial.h"
#include "materials/uniaxial/ParallelMaterial.h"
#include "materials/uniaxial/PathIndependentMaterial.h"
#include "materials/uniaxial/SeriesMaterial.h"
#include "materials/uniaxial/Steel01.h"
#include "materials/uniaxial/Steel02.h"
#include "numerics/ID.h"
#include "numerics/Vector.h"

namespace {

// A linear spring of a class the broker does not know, which can be told to
// refuse its copy or its commit.
class Stub : public UniaxialMaterial {
public:
    explicit Stub(double k, bool copies = true, int commitAnswer = 0)
        : UniaxialMaterial(1, 4242), k(k), copies(copies), commitAnswer(commitAnswer) {}
    int setTrialStrain(double e, double) override {
        strain = e;
        return 0;
    }
    double getStrain() override { return strain; }
    double getStress() override { return k * strain; }
    double getTangent() override { return k; }
    double getInitialTangent() override { return k; }
    int commitState() override {
        // Counted before the answer is given, so a refused commit is counted as well.
        ++commits;
        return commitAnswer;
    }
    int revertToLastCommit() override { return 0; }
    int revertToStart() override { return 0; }
    // The implicit copy constructor carries over the flags, the strain and the commit count, so a
    // refusing stub handed to a holder becomes a refusing component there.
    UniaxialMaterial* getCopy() override { return copies ? new Stub(*this) : nullptr; }
    void Print(std::ostream&, int) override {}
    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

    double k;
    bool copies;
    int commitAnswer;
    double strain = 0.0;
    int commits = 0;
};

// With the defaults the steel yields at strain 2 / 100 = 0.02 and then hardens with stiffness b E0
// = 10; the stresses worked out below rest on these two numbers.
Steel01 steel01(double fy = 2.0, double E0 = 100.0, double b = 0.1) {
    return Steel01(5, fy, E0, b, 0.0, 1.0, 0.0, 1.0);
}
Steel02 steel02() { return Steel02(6, 2.0, 100.0, 0.05, 15.0, 0.925, 0.15, 0.1, 1.0, 0.2, 3.0); }

// Strains of a few cycles of growing amplitude (in yield strains of 0.02).
std::vector<double> cycles(int steps, double amplitude = 0.08) {
    std::vector<double> path(steps);
    // A sine of period 17 steps under an envelope that grows from 0.3 to just under 1 times the
    // amplitude. The path starts at zero strain; with 45 steps and amplitude 0.08 its first peak,
    // at i = 4, is 0.08 * 0.362 * 0.996, about 0.029, which is already past yield.
    for (int i = 0; i < steps; ++i)
        path[i] = amplitude * (0.3 + 0.7 * i / steps) * std::sin(2.0 * std::acos(-1.0) * i / 17.0);
    return path;
}

// Commits after a single trial per strain and ignores the return codes, so a material that reports
// an error is still taken to the end of the path.
void drive(UniaxialMaterial& m, const std::vector<double>& path) {
    for (double e : path) {
        m.setTrialStrain(e, 0.0);
        m.commitState();
    }
}

// Both materials given the same trials and commits answer the same.
void expectSameFuture(UniaxialMaterial& a, UniaxialMaterial& b, const std::vector<double>& path) {
    // The comparisons are exact because both materials should run the same arithmetic from the
    // same state; a tolerance would hide a value lost on the way. A failed ASSERT leaves this
    // helper only, and the calling test goes on.
    for (std::size_t i = 0; i < path.size(); ++i) {
        a.setTrialStrain(path[i], 0.0);
        b.setTrialStrain(path[i], 0.0);
        ASSERT_EQ(a.getStress(), b.getStress()) << "step " << i;
        ASSERT_EQ(a.getTangent(), b.getTangent()) << "step " << i;
        ASSERT_EQ(a.getStrain(), b.getStrain()) << "step " << i;
        // Commits follow odd steps only, so each even-step trial is replaced by the next one
        // before a commit. A material that lets an uncommitted trial leak into its history drifts
        // apart from the other here.
        if (i % 2 == 1) {
            a.commitState();
            b.commitState();
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- min-max

TEST(MinMaxMaterial, FailsTheTrialExactlyAtEachBound) {
    ElasticMaterial elastic(1, 100.0, 0.0);
    const double lo = -0.01, hi = 0.02;
    struct Case {
        double strain;
        bool fails;
    };
    // nextafter towards zero gives the closest double inside the band, so these pairs pin the
    // comparison down to the last bit: a strain equal to a bound already fails.
    const Case cases[] = {{0.0, false},
                          {std::nextafter(hi, 0.0), false},
                          {hi, true},
                          {0.05, true},
                          {std::nextafter(lo, 0.0), false},
                          {lo, true},
                          {-1.0, true}};
    for (const Case& c : cases) {
        // A new wrapper for each strain, so that no case sees the state left by the one before.
        auto m = MinMaxMaterial::create(3, elastic, lo, hi);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->setTrialStrain(c.strain, 0.0), 0);
        EXPECT_EQ(m->trialFailed(), c.fails) << c.strain;
        EXPECT_EQ(m->getStress(), c.fails ? 0.0 : 100.0 * c.strain) << c.strain;
        // A failed trial has no stress but keeps 1e-8 of the wrapped tangent, here 1e-6, so the
        // stiffness handed to the caller is not exactly zero.
        EXPECT_EQ(m->getTangent(), c.fails ? 100.0 * 1e-8 : 100.0) << c.strain;
        // hasFailed stays false for a failed trial, and in a later test for a committed failure
        // too; trialFailed and committedFailed are the ones that tell the state.
        EXPECT_FALSE(m->hasFailed());
    }
    // A band that is empty fails every strain.
    auto closed = MinMaxMaterial::create(3, elastic, 0.01, 0.01);
    // With both bounds at 0.01 the strains 0 and 0.005 fail at the lower one, 0.02 at the upper
    // one and 0.01 at both.
    for (double e : {0.0, 0.005, 0.01, 0.02}) {
        closed->setTrialStrain(e, 0.0);
        EXPECT_TRUE(closed->trialFailed()) << e;
    }
}

TEST(MinMaxMaterial, AFailedTrialRecoversUntilItIsCommitted) {
    Steel01 steel = steel01();
    auto m = MinMaxMaterial::create(3, steel, -0.05, 0.05);
    m->setTrialStrain(0.01, 0.0);
    m->commitState();
    m->setTrialStrain(0.06, 0.0);
    EXPECT_EQ(m->getStress(), 0.0);
    // The strain 0.06 is outside the band and is not passed on, so the reported strain is that of
    // the last trial inside it.
    EXPECT_EQ(m->getStrain(), 0.01) << "the wrapped material keeps its previous trial";
    m->revertToLastCommit();
    EXPECT_EQ(m->getStress(), 0.0) << "revertToLastCommit keeps the trial failed";
    // The next trial is what clears a failure that was not committed. 0.015 is below the yield
    // strain, so the steel answers elastically with 1.5.
    m->setTrialStrain(0.015, 0.0);
    EXPECT_FALSE(m->trialFailed());
    EXPECT_NEAR(m->getStress(), 100.0 * 0.015, 1e-12);
}

TEST(MinMaxMaterial, ACommittedFailureIsPermanentUntilRevertToStart) {
    Steel01 steel = steel01();
    auto m = MinMaxMaterial::create(3, steel, -0.05, 0.05);
    // The wrapper holds a copy made by the steel's getCopy, so the cast to Steel01 holds, and the
    // state read through it is not that of the local steel.
    auto* wrapped = static_cast<Steel01*>(m->getWrapped());
    m->setTrialStrain(0.03, 0.0);
    m->commitState();
    // Taken by value before the failing commit, as the state it is compared with belongs to the
    // live wrapped material.
    const double committedStrain = wrapped->committedState().strain;
    m->setTrialStrain(0.06, 0.0);
    m->commitState();
    EXPECT_TRUE(m->committedFailed());
    EXPECT_EQ(wrapped->committedState().strain, committedStrain) << "the wrapped material is not committed";

    // Zero strain lies inside the band, yet the wrapper no longer passes it on. The steel
    // committed at 0.03 with stress 2.1 would have answered 2.1 - 3.0 = -0.9, so the zero stress
    // below comes from the failure and not from the steel.
    EXPECT_EQ(m->setTrialStrain(0.0, 0.0), 0);
    EXPECT_EQ(m->getStress(), 0.0);
    EXPECT_EQ(m->getTangent(), 1e-8 * 100.0);
    EXPECT_EQ(m->getDampTangent(), 0.0);
    EXPECT_EQ(m->getStrain(), 0.03) << "the wrapped material's last trial";
    EXPECT_EQ(m->revertToLastCommit(), 0);
    EXPECT_FALSE(m->hasFailed());

    std::unique_ptr<UniaxialMaterial> copy(m->getCopy());
    copy->setTrialStrain(0.0, 0.0);
    EXPECT_EQ(copy->getStress(), 0.0) << "a copy of a failed material is failed";

    m->revertToStart();
    m->setTrialStrain(0.01, 0.0);
    // Distinguishes a virgin steel from one that kept its history: unloaded from the commit at
    // 0.03 to 0.01, the steel would give 2.1 - 100 * 0.02 = 0.1.
    EXPECT_EQ(m->getStress(), 1.0) << "transparent again, the wrapped material virgin";
}

TEST(MinMaxMaterial, AMaterialWithoutACopyIsRefusedWithoutEndingTheProcess) {
    Stub noCopy(1.0, false);
    std::unique_ptr<MinMaxMaterial> m;
    // create reports through the error stream and returns a null pointer, so a caller has to test
    // the result before using it. The holders copy their parts, which is why a part that cannot be
    // copied stops them.
    EXPECT_EQ(errorsOf([&] { m = MinMaxMaterial::create(3, noCopy, -1.0, 1.0); }),
              "MinMaxMaterial::MinMaxMaterial -- failed to get copy of material\n");
    EXPECT_EQ(m, nullptr);
    std::unique_ptr<PathIndependentMaterial> p;
    EXPECT_EQ(errorsOf([&] { p = PathIndependentMaterial::create(3, noCopy); }),
              "PathIndependentMaterial::PathIndependentMaterial -- failed to get copy of material\n");
    EXPECT_EQ(p, nullptr);
    UniaxialMaterial* const parts[] = {&noCopy};
    EXPECT_EQ(ParallelMaterial::create(3, 1, parts), nullptr);
    EXPECT_EQ(SeriesMaterial::create(3, 1, parts, 5, 1e-10), nullptr);
}

// ---------------------------------------------------------------- path-independent

TEST(PathIndependentMaterial, YieldedSteelComesBackToZeroStressAtZeroStrain) {
    Steel01 steel = steel01();
    auto m = PathIndependentMaterial::create(3, steel);
    m->setTrialStrain(0.05, 0.0);
    // Yield at 0.02 with stress 2, then 0.03 of further strain at stiffness 10: 2.3. The wrapper
    // shows the full trial response, plastic part included.
    EXPECT_NEAR(m->getStress(), 2.0 + 10.0 * 0.03, 1e-12);
    EXPECT_EQ(m->commitState(), 0);
    // The commit above did not reach the steel, so this trial starts from the virgin state again
    // and is elastic with tangent E0.
    m->setTrialStrain(0.0, 0.0);
    EXPECT_EQ(m->getStress(), 0.0);
    EXPECT_EQ(m->getTangent(), 100.0);

    // The steel alone, unloaded elastically from 2.3 by E0 0.05, meets its
    // lower yield line b E0 e - (1 - b) fy at -1.8.
    steel.setTrialStrain(0.05, 0.0);
    // The wrapper holds its own copy, so committing this steel leaves m untouched.
    steel.commitState();
    steel.setTrialStrain(0.0, 0.0);
    // Elastic unloading alone would give 2.3 - 100 * 0.05 = -2.7, which is below the yield line
    // and therefore cut off at -1.8.
    EXPECT_NEAR(steel.getStress(), -1.8, 1e-12);

    // A commit that the wrapped material refuses never reaches it.
    Stub refusing(2.0, true, -1);
    auto q = PathIndependentMaterial::create(4, refusing);
    EXPECT_EQ(q->commitState(), 0);
    EXPECT_EQ(q->revertToLastCommit(), 0);
    EXPECT_EQ(static_cast<Stub*>(q->getWrapped())->commits, 0);
}

TEST(PathIndependentMaterial, RevertToStartAndCopiesReachTheWrappedMaterial) {
    Steel01 steel = steel01();
    auto m = PathIndependentMaterial::create(3, steel);
    // Left uncommitted on purpose for the copy below: the trial state itself has to come along,
    // unlike in a SeriesMaterial, whose copy starts with a zero trial.
    m->setTrialStrain(0.04, 0.0);
    std::unique_ptr<UniaxialMaterial> copy(m->getCopy());
    EXPECT_EQ(copy->getStrain(), 0.04) << "a copy of the present trial state";
    EXPECT_EQ(copy->getStress(), m->getStress());
    // Unlike commitState and revertToLastCommit, this call does reach the wrapped material.
    m->revertToStart();
    EXPECT_EQ(m->getStrain(), 0.0);
    EXPECT_EQ(m->getStress(), 0.0);
}

// ---------------------------------------------------------------- parallel

TEST(ParallelMaterial, SumsTheStressesAndStiffnessesOfItsComponents) {
    ElasticMaterial k1(1, 1.0, 0.5), k2(2, 2.0, 0.25);
    UniaxialMaterial* const both[] = {&k1, &k2};
    struct Case {
        int n;
        double stiffness, damping;
    };
    // The count says how many pointers are taken, so one array serves all three cases. A count of
    // 0 is legal and gives a material without stress or stiffness. With both components the stress
    // is 3 * 0.2 + 0.75 * 4 = 3.6.
    for (const Case& c : {Case{0, 0.0, 0.0}, Case{1, 1.0, 0.5}, Case{2, 3.0, 0.75}}) {
        auto m = ParallelMaterial::create(3, c.n, both);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->setTrialStrain(0.2, 4.0), 0);
        // The combination keeps strain and rate itself, so they are right even when it has no
        // component to ask.
        EXPECT_EQ(m->getStrain(), 0.2);
        EXPECT_EQ(m->getStrainRate(), 4.0);
        // Compared to within a few units in the last place, since summing the components' stresses
        // may round differently from multiplying the summed constants.
        EXPECT_DOUBLE_EQ(m->getStress(), c.stiffness * 0.2 + c.damping * 4.0) << c.n;
        EXPECT_EQ(m->getTangent(), c.stiffness) << c.n;
        EXPECT_EQ(m->getInitialTangent(), c.stiffness) << c.n;
        EXPECT_EQ(m->getDampTangent(), c.damping) << c.n;
    }
}

TEST(ParallelMaterial, AComponentThatFailsToCommitIsReportedAndTheOthersGoOn) {
    Stub refusing(1.0, true, -1), fine(2.0);
    UniaxialMaterial* const both[] = {&refusing, &fine};
    auto m = ParallelMaterial::create(3, 2, both);
    // A value that commitState does not return, so the 0 checked below must have come from the
    // call.
    int answer = -5;
    EXPECT_EQ(errorsOf([&] { answer = m->commitState(); }),
              "WARNING ParallelMaterial::commitState() MaterialModel failed to commitState():");
    // The refusal shows in the message alone; the return value does not tell a caller that a
    // component failed to commit.
    EXPECT_EQ(answer, 0);
    // Looks at the component inside the combination, as the local stub is only the source of that
    // copy.
    EXPECT_EQ(static_cast<Stub&>(m->component(1)).commits, 1);

    m->setTrialStrain(0.3, 1.5);
    std::unique_ptr<UniaxialMaterial> copy(m->getCopy());
    EXPECT_EQ(copy->getStrain(), 0.3);
    EXPECT_EQ(copy->getStrainRate(), 1.5);
    m->revertToStart();
    EXPECT_EQ(m->getStrain(), 0.0);
}

// ---------------------------------------------------------------- series

TEST(SeriesMaterial, TheSplitOfTwoSpringsMovesOnTheRepeatedCall) {
    ElasticMaterial k1(1, 1.0, 0.0), k3(2, 3.0, 0.0);
    UniaxialMaterial* const both[] = {&k1, &k3};
    // A pass limit of 1 allows one pass in each setTrialStrain, which makes the two stages of the
    // iteration visible as separate calls.
    auto m = SeriesMaterial::create(3, 2, both, 1, 1e-10);
    ASSERT_NE(m, nullptr);
    // Springs in series: 1 / (1/1 + 1/3) = 0.75.
    struct Call {
        double stress, tangent, strain1, strain2;
    };
    // On the first call the chain's stress is 0.75 * 1.0 while the components still sit at zero
    // strain. The repeated call gives each one its flexibility times that stress: 0.75 / 1 = 0.75
    // and 0.75 / 3 = 0.25, which add up to the imposed strain of 1.
    const Call calls[] = {{0.75, 0.75, 0.0, 0.0}, {0.75, 0.75, 0.75, 0.25}};
    for (const Call& c : calls) {
        EXPECT_EQ(m->setTrialStrain(1.0, 0.0), 0);
        EXPECT_DOUBLE_EQ(m->getStress(), c.stress);
        EXPECT_DOUBLE_EQ(m->getTangent(), c.tangent);
        EXPECT_DOUBLE_EQ(m->component(0).getStrain(), c.strain1);
        EXPECT_DOUBLE_EQ(m->component(1).getStrain(), c.strain2);
        // The first spring has stiffness 1, so its stress and strain are the same number.
        EXPECT_DOUBLE_EQ(m->component(0).getStress(), m->component(0).getStrain());
    }
    EXPECT_DOUBLE_EQ(m->getInitialTangent(), 0.75);

    // After revertToLastCommit no pass corrects the strains: the components
    // get their committed strains again.
    m->revertToLastCommit();
    EXPECT_FALSE(m->correcting());
    m->setTrialStrain(1.0, 0.0);
    // Nothing was ever committed, so the committed strains are zero, although the strain of 1 had
    // been split before the revert.
    EXPECT_EQ(m->component(0).getStrain(), 0.0);
    EXPECT_EQ(m->component(1).getStrain(), 0.0);
}

TEST(SeriesMaterial, InversionRuleAndInitialTangent) {
    struct Inverse {
        double x, inverse;
    };
    // Down to a magnitude of 1e-12 this is the plain reciprocal; below it the result is held at
    // 1e12 with the sign of x. Both zeros and NaN give the positive limit, so a chain never gets
    // an infinite or undefined flexibility from here.
    const Inverse inverses[] = {{2.0, 0.5},       {-4.0, -0.25},        {1e-12, 1e12},
                                {-1e-13, -1e12},  {0.0, 1e12},          {-0.0, 1e12},
                                {2e-12, 0.5e12},  {std::nan(""), 1e12}, {-1e-300, -1e12}};
    for (const Inverse& c : inverses) EXPECT_EQ(SeriesMaterial::invert(c.x), c.inverse) << c.x;

    ElasticMaterial a(1, 2.0, 0.0), b(2, 3.0, 0.0), c(3, 6.0, 0.0), minus(4, -2.0, 0.0), zero(5, 0.0, 0.0);
    struct Chain {
        std::vector<UniaxialMaterial*> parts;
        double initial;
    };
    // The initial tangent does not follow the limit of invert: a component with zero stiffness, or
    // flexibilities that sum to zero as 1/2 - 1/2 does, gives exactly 0. An empty chain gives 0 as
    // well.
    const Chain chains[] = {{{}, 0.0},
                            {{&a}, 2.0},
                            {{&a, &b, &c}, 1.0},  // 1 / (1/2 + 1/3 + 1/6)
                            {{&a, &minus}, 0.0},  // stiffnesses that cancel
                            {{&a, &zero, &b}, 0.0}};
    for (const Chain& ch : chains) {
        // For the empty chain data() may be a null pointer, so create must not read the array when
        // the count is 0.
        auto m = SeriesMaterial::create(1, static_cast<int>(ch.parts.size()), ch.parts.data(), 3, 1e-12);
        EXPECT_NEAR(m->getInitialTangent(), ch.initial, 1e-14) << ch.parts.size();
    }

    // A component without stiffness: flexibility 1e12, chain tangent 1e-12.
    UniaxialMaterial* const soft[] = {&a, &zero};
    auto m = SeriesMaterial::create(1, 2, soft, 2, 1e-12);
    m->setTrialStrain(0.1, 0.0);
    EXPECT_EQ(m->componentFlexibility(1), 1e12);
    // The expected value is about 1e-12, so the tolerance has to be this small to mean anything;
    // the 1e-14 used above would accept an error of one percent.
    EXPECT_NEAR(m->getTangent(), 1.0 / (0.5 + 1e12), 1e-24);
}

// A spring k in series with bilinear steel, driven up a monotonic path and
// called again at each strain until the chain stops changing: both carry
// the same stress s, and the strain is s / k plus the steel's strain for s.
TEST(SeriesMaterial, SpringAndSteelReachTheSplitOfEqualStress) {
    // The chain's stiffness is 1 / (1/150 + 1/100) = 60 until the steel yields at chain strain 2 /
    // 60 = 0.0333, between steps 22 and 23, and 1 / (1/150 + 1/10) = 9.375 afterwards.
    const double k = 150.0, fy = 2.0, E0 = 100.0, b = 0.1;
    ElasticMaterial spring(1, k, 0.0);
    Steel01 steel = steel01(fy, E0, b);
    UniaxialMaterial* const parts[] = {&spring, &steel};
    auto m = SeriesMaterial::create(3, 2, parts, 50, 1e-14);
    // The bilinear law solved for strain, valid for loading in one direction only. For s = 2.25 it
    // gives 0.02 + 0.25 / 10 = 0.045.
    auto steelStrain = [&](double s) { return s <= fy ? s / E0 : fy / E0 + (s - fy) / (b * E0); };
    int calls = 0;
    for (int step = 1; step <= 40; ++step) {
        const double strain = 0.0015 * step;
        // NaN differs from every number, so the loop below makes at least one call whatever stress
        // the last step left.
        double previous = std::numeric_limits<double>::quiet_NaN();
        // Repeats the same strain until two successive calls give identical stress, since one call
        // may stop at its pass limit before the split has settled. The cap of 200 keeps a chain
        // that never settles from hanging the test.
        for (int call = 0; call < 200 && m->getStress() != previous; ++call, ++calls) {
            previous = m->getStress();
            m->setTrialStrain(strain, 0.0);
        }
        const double s = m->getStress();
        EXPECT_NEAR(s / k + steelStrain(s), strain, 1e-8 * strain) << "step " << step;
        EXPECT_NEAR(m->component(0).getStress(), s, 1e-8 * s);
        EXPECT_NEAR(m->component(1).getStress(), s, 1e-8 * s);
        // The small margin counts a stress that the iteration leaves just under fy as yielded.
        const double Et = s < fy * (1 - 1e-9) ? E0 : b * E0;
        EXPECT_NEAR(m->getTangent(), 1.0 / (1.0 / k + 1.0 / Et), 1e-8 * Et) << "step " << step;
        // Committed only after the split has settled, so the next step starts from components in
        // equilibrium.
        m->commitState();
    }
    // The last strain is 0.06, so the stress ends at 2 + 9.375 * (0.06 - 0.0333) = 2.25.
    EXPECT_GT(m->getStress(), 2.2) << "the path goes well past yield (steel strain 0.045, twice its yield strain)";
    // The count reaches 8000 only if every step used up its 200 calls.
    EXPECT_LT(calls, 40 * 200);
}

TEST(SeriesMaterial, ACopyKeepsTheCommittedStateAndTheSplitButNotTheTrial) {
    ElasticMaterial k1(1, 1.0, 0.0), k3(2, 3.0, 0.0);
    UniaxialMaterial* const both[] = {&k1, &k3};
    auto m = SeriesMaterial::create(3, 2, both, 1, 1e-10);
    m->setTrialStrain(1.0, 0.0);
    // The second call is what moves the split to 0.75 and 0.25, as the pass limit is 1; the commit
    // then stores a chain whose components carry equal stress.
    m->setTrialStrain(1.0, 0.0);
    m->commitState();
    m->setTrialStrain(2.0, 0.0);
    std::unique_ptr<SeriesMaterial> copy(static_cast<SeriesMaterial*>(m->getCopy()));
    // The chain's own trial values start at zero in the copy, tangent included, so they mean
    // nothing until a trial is set or the copy is reverted.
    EXPECT_EQ(copy->getStrain(), 0.0);
    EXPECT_EQ(copy->getStress(), 0.0);
    EXPECT_EQ(copy->getTangent(), 0.0);
    EXPECT_TRUE(copy->correcting());
    for (int i = 0; i < 2; ++i) {
        // The per-component values are those the source has now, after its uncommitted trial at
        // 2.0, and not the committed ones.
        EXPECT_EQ(copy->componentStrain(i), m->componentStrain(i));
        EXPECT_EQ(copy->componentStress(i), m->componentStress(i));
        EXPECT_EQ(copy->componentFlexibility(i), m->componentFlexibility(i));
    }
    copy->revertToLastCommit();
    EXPECT_DOUBLE_EQ(copy->getStress(), 0.75) << "the committed values came along";
    EXPECT_DOUBLE_EQ(copy->getStrain(), 1.0);
}

TEST(SeriesMaterial, APassLimitBelowOneIsRefused) {
    ElasticMaterial k1(1, 1.0, 0.0);
    UniaxialMaterial* const one[] = {&k1};
    // The tests above show that 1 is accepted, so these values lie on the refused side of the
    // boundary.
    for (int limit : {0, -3}) {
        std::unique_ptr<SeriesMaterial> m;
        EXPECT_EQ(errorsOf([&] { m = SeriesMaterial::create(3, 1, one, limit, 1e-10); }),
                  "SeriesMaterial::SeriesMaterial -- the pass limit " + std::to_string(limit) + " is below 1\n");
        EXPECT_EQ(m, nullptr);
    }
}

// ---------------------------------------------------------------- records

namespace {
using CombiningRecords = HolderRecords<UniaxialMaterial>;

// The Vector gets its length first and is then filled by index, so the order of the braces is the
// order in the record.
Vector doubles(std::initializer_list<double> values) {
    Vector v(static_cast<int>(values.size()));
    int i = 0;
    for (double x : values) v(i++) = x;
    return v;
}
}  // namespace

TEST_F(CombiningRecords, NestedMaterialsGoOnWhereTheyWereWritten) {
    Steel01 steel = steel01();
    ElasticMaterial elastic(2, 40.0, 0.0);
    Steel02 s2 = steel02();
    HystereticMaterial hysteretic(7, 1.0, 0.01, 1.5, 0.03, 1.6, 0.08, -1.0, -0.01, -1.5, -0.03, -1.6, -0.08, 0.5, 0.4,
                                  0.1, 0.05, 0.3);
    auto inner = MinMaxMaterial::create(11, steel, -0.1, 0.12);
    // Both bands apply, so the effective one is -0.09 to 0.12. The strains used below stay inside
    // it, between about -0.084 and 0.094, so the comparison is about the steel's history through
    // two levels of nesting and not about failure.
    auto minMaxOfMinMax = MinMaxMaterial::create(12, *inner, -0.09, 0.2);
    UniaxialMaterial* const pair[] = {&elastic, &s2};
    auto parallel = ParallelMaterial::create(13, 2, pair);
    // The series takes a copy of the parallel material, so driving one in the loop below does not
    // move the other, and each case starts from its own virgin state.
    UniaxialMaterial* const chain[] = {parallel.get(), &hysteretic};
    auto series = SeriesMaterial::create(14, 2, chain, 10, 1e-12);
    auto pathIndependent = PathIndependentMaterial::create(15, steel);

    struct Case {
        const char* name;
        UniaxialMaterial* m;
    };
    for (const Case& c : {Case{"min-max of min-max", minMaxOfMinMax.get()}, Case{"series", series.get()},
                          Case{"parallel", parallel.get()}, Case{"path-independent", pathIndependent.get()}}) {
        SCOPED_TRACE(c.name);
        // The series gets one call per strain, so its split may still be moving when it is
        // written; the exact comparison that follows needs the record to carry that split too.
        drive(*c.m, cycles(45));
        auto back = restored(*c.m);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getTag(), c.m->getTag());
        // A longer path of larger amplitude than the one before writing, so that it also goes
        // beyond the strains in the recorded history.
        expectSameFuture(*c.m, *back, cycles(60, 0.1));
    }
}

// Every combining class's record, written after cycles of loading, reads
// whole into the broker's empty material and writes the same bytes; a record
// cut after any item (one of a component's included) is refused by a
// material of another tag, other components and another state, which keeps
// what it had.
TEST_F(CombiningRecords, ReadWholeTheSameBytesAndCutShortChangesNothing) {
    struct Case {
        const char* name;
        // The material of a tag over components whose constants are scaled by s.
        std::function<std::unique_ptr<UniaxialMaterial>(int tag, double s)> make;
    };
    const Case cases[] = {
        {"ParallelMaterial",
         [](int tag, double s) -> std::unique_ptr<UniaxialMaterial> {
             // The components are locals that end with the lambda, which works because create
             // copies them. With s = 1.5 the stiffness is 60 and the steel yields at 3, so a
             // constant left over from the wrong material shows up.
             ElasticMaterial elastic(2, 40.0 * s, 0.0);
             Steel01 steel = steel01(2.0 * s);
             UniaxialMaterial* const pair[] = {&elastic, &steel};
             return ParallelMaterial::create(tag, 2, pair);
         }},
        {"SeriesMaterial",
         [](int tag, double s) -> std::unique_ptr<UniaxialMaterial> {
             ElasticMaterial elastic(2, 40.0 * s, 0.0);
             Steel01 steel = steel01(2.0 * s);
             UniaxialMaterial* const chain[] = {&steel, &elastic};
             return SeriesMaterial::create(tag, 2, chain, 10, 1e-12);
         }},
        {"MinMaxMaterial",
         [](int tag, double s) -> std::unique_ptr<UniaxialMaterial> {
             Steel01 steel = steel01(2.0 * s);
             return MinMaxMaterial::create(tag, steel, -0.1 * s, 0.12 * s);
         }},
        {"PathIndependentMaterial",
         [](int tag, double s) -> std::unique_ptr<UniaxialMaterial> {
             Steel01 steel = steel01(2.0 * s);
             return PathIndependentMaterial::create(tag, steel);
         }},
    };
    for (const Case& c : cases) {
        // The reader differs from the writer in tag and in constants, so a value partly taken over
        // from a cut record cannot pass for one it already had.
        auto writer = c.make(14, 1.0), reader = c.make(15, 1.5);
        ASSERT_NE(writer, nullptr) << c.name;
        drive(*writer, cycles(45));
        // A few small committed steps give the reader a state of its own to keep.
        drive(*reader, cycles(7, 0.03));
        // Chosen by class tag alone, so its tag, components and constants have to come out of the
        // record.
        std::unique_ptr<UniaxialMaterial> fresh(make(writer->getClassTag()));
        ASSERT_NE(fresh, nullptr) << c.name;
        record_checks::expectRecordHolds<UniaxialMaterial>(*writer, *fresh, *reader, c.name);
    }
}

TEST_F(CombiningRecords, APermanentlyFailedMinMaxStaysFailed) {
    ElasticMaterial elastic(1, 100.0, 0.0);
    auto m = MinMaxMaterial::create(3, elastic, -0.01, 0.01);
    m->setTrialStrain(0.02, 0.0);
    m->commitState();
    auto back = restored(*m);
    auto* restoredMinMax = static_cast<MinMaxMaterial*>(back.get());
    // The flag belongs to the wrapper and not to the elastic material, so the wrapper's own part
    // of the record has to carry it.
    EXPECT_TRUE(restoredMinMax->committedFailed());
    restoredMinMax->setTrialStrain(0.0, 0.0);
    EXPECT_EQ(restoredMinMax->getStress(), 0.0);
}

// The items of each record in order, as files written by other runs hold
// them: ID entries, then Vector entries, then the part's record.
TEST_F(CombiningRecords, RecordsHoldTheirEntriesInTheDocumentedOrder) {
    ElasticMaterial elastic(9, 100.0, 0.0);
    auto minMax = MinMaxMaterial::create(3, elastic, -0.01, 0.02);
    minMax->setTrialStrain(0.05, 0.0);
    minMax->commitState();
    write([&](Channel& out) { ASSERT_EQ(minMax->sendSelf(0, out), 0); });
    {
        const auto content = bytes();
        ByteReader r{content};
        // An ID is stored as a 64-bit length followed by 32-bit entries: here the wrapper's tag,
        // the class tag of its part and a zero. The reader moves forward with each call, so the
        // checks have to stay in this order.
        EXPECT_EQ(r.u64(), 3u);
        EXPECT_EQ(r.i32(), 3);
        EXPECT_EQ(r.i32(), ElasticMaterial::classTag);
        EXPECT_EQ(r.i32(), 0);
        // A Vector starts with its 32-bit length and a second integer, which is passed over
        // without a check, and then holds its doubles.
        EXPECT_EQ(r.i32(), 3);
        r.i32();
        EXPECT_EQ(r.f64(), -0.01);
        EXPECT_EQ(r.f64(), 0.02);
        // The failure committed above, stored as a number after the two bounds.
        EXPECT_EQ(r.f64(), 1.0);
        EXPECT_EQ(r.i32(), 6) << "then the elastic material's record";
    }

    ElasticMaterial second(8, 50.0, 0.0);
    UniaxialMaterial* const both[] = {&elastic, &second};
    auto parallel = ParallelMaterial::create(4, 2, both);
    write([&](Channel& out) { ASSERT_EQ(parallel->sendSelf(0, out), 0); });
    {
        const auto content = bytes();
        ByteReader r{content};
        EXPECT_EQ(r.u64(), 3u);
        for (int expected : {4, 2, 0}) EXPECT_EQ(r.i32(), expected);
        EXPECT_EQ(r.u64(), 4u);
        // Two entries per component, grouped and not interleaved: first the class tags of all
        // components, then as many zeros.
        for (int expected : {ElasticMaterial::classTag, ElasticMaterial::classTag, 0, 0}) EXPECT_EQ(r.i32(), expected);
    }

    auto path = PathIndependentMaterial::create(5, elastic);
    write([&](Channel& out) { ASSERT_EQ(path->sendSelf(0, out), 0); });
    {
        const auto content = bytes();
        ByteReader r{content};
        EXPECT_EQ(r.u64(), 3u);
        // Here the wrapper's own tag comes last, while the min-max record puts it first.
        for (int expected : {ElasticMaterial::classTag, 0, 5}) EXPECT_EQ(r.i32(), expected);
    }

    UniaxialMaterial* const one[] = {&elastic};
    auto series = SeriesMaterial::create(6, 1, one, 7, 1e-9);
    write([&](Channel& out) { ASSERT_EQ(series->sendSelf(0, out), 0); });
    {
        const auto content = bytes();
        ByteReader r{content};
        // The series header is a Vector and not an ID because it also holds the tolerance; tag,
        // count and pass limit are stored as doubles beside it.
        EXPECT_EQ(r.i32(), 5);
        r.i32();
        for (double expected : {6.0, 1.0, 0.0, 7.0, 1e-9}) EXPECT_EQ(r.f64(), expected);
        EXPECT_EQ(r.u64(), 2u);
        for (int expected : {ElasticMaterial::classTag, 0}) EXPECT_EQ(r.i32(), expected);
        EXPECT_EQ(r.i32(), 6 + 3) << "the chain's state";
    }
}

TEST_F(CombiningRecords, RecordsTheyCannotUseAreRefusedAndTheProcessGoesOn) {
    // The records are written by hand item by item. A message is searched for as a part of the
    // output, so an entry may be just the telling fragment, such as the component count.
    const RefusedRecord cases[] = {
        {"parallel of a class the broker does not know", ParallelMaterial::classTag,
         [](Channel& out) {
             out.sendID(0, 0, ids({3, 1, 0}));
             out.sendID(0, 0, ids({4242, 0}));
         },
         "FATAL ParallelMaterial::receiveSelf()  could not get a UniaxialMaterial \n"},
        {"parallel of a negative count", ParallelMaterial::classTag,
         [](Channel& out) { out.sendID(0, 0, ids({3, -2, 0})); }, "component count -2"},
        {"parallel whose table is short", ParallelMaterial::classTag,
         [](Channel& out) {
             // Two components need a table of four entries, but the one that follows has two.
             out.sendID(0, 0, ids({3, 2, 0}));
             out.sendID(0, 0, ids({1, 0}));
         },
         "ParallelMaterial::receiveSelf() - failed to send data\n"},
        {"parallel whose component record has another size", ParallelMaterial::classTag,
         [](Channel& out) {
             out.sendID(0, 0, ids({3, 1, 0}));
             out.sendID(0, 0, ids({ElasticMaterial::classTag, 0}));
             // The elastic material's record is a Vector of six entries, as the layout test shows,
             // so one of two entries cannot be read into it.
             out.sendVector(0, 0, doubles({1, 2}));
         },
         "ParallelMaterial::receiveSelf() - failed to receive component 0\n"},
        {"series with pass limit 0", SeriesMaterial::classTag,
         [](Channel& out) { out.sendVector(0, 0, doubles({3, 0, 0, 0, 1e-10})); },
         "SeriesMaterial::receiveSelf -- the record's pass limit 0 is below 1\n"},
        {"series of a negative count", SeriesMaterial::classTag,
         [](Channel& out) { out.sendVector(0, 0, doubles({3, -1, 0, 5, 1e-10})); }, "component count -1"},
        {"series of a class the broker does not know", SeriesMaterial::classTag,
         [](Channel& out) {
             out.sendVector(0, 0, doubles({3, 1, 0, 5, 1e-10}));
             out.sendID(0, 0, ids({4242, 0}));
             // A state of the nine entries that a chain of one component has, so that the unknown
             // class is the one thing wrong with this record.
             out.sendVector(0, 0, doubles({0, 0, 0, 0, 0, 0, 0, 0, 0}));
         },
         "SeriesMaterial::receiveSelf -- failed to get a newUniaxialMaterial\n"},
        {"min-max of a class the broker does not know", MinMaxMaterial::classTag,
         [](Channel& out) { out.sendID(0, 0, ids({3, 4242, 0})); },
         "MinMaxMaterial::receiveSelf() - failed to create Material with classTag 4242\n"},
        {"path-independent of a class the broker does not know", PathIndependentMaterial::classTag,
         [](Channel& out) { out.sendID(0, 0, ids({4242, 0, 3})); },
         " PathIndependentMaterial::receiveSelf -- could not get a UniaxialMaterial\n"},
    };
    for (const RefusedRecord& c : cases) {
        std::string messages;
        std::unique_ptr<UniaxialMaterial> back;
        // What is asked for is a negative answer, not a particular code; the message tells which
        // check refused the record.
        EXPECT_LT(readHandMade(c.classTag, c.items, messages, back), 0) << c.name;
        EXPECT_NE(messages.find(c.message), std::string::npos) << c.name << ": " << messages;
    }
}

// A wrapper that already holds a part of another class than its record's
// makes the recorded one; one the broker cannot make fails the read.
TEST_F(CombiningRecords, AHeldPartOfAnotherClassIsReplacedOrRefused) {
    ElasticMaterial elastic(1, 100.0, 0.0);
    Steel01 steel = steel01();
    // Yielded and committed before the wrappers copy it, so the record holds a plastic history
    // that the elastic part in the holder could not imitate.
    steel.setTrialStrain(0.04, 0.0);
    steel.commitState();
    struct Case {
        std::unique_ptr<UniaxialWrapper> written, holder;
    };
    Case cases[] = {{PathIndependentMaterial::create(3, steel), PathIndependentMaterial::create(3, elastic)},
                    {MinMaxMaterial::create(3, steel, -0.2, 0.2), MinMaxMaterial::create(3, elastic, -1.0, 1.0)}};
    // Taken by reference because a case owns its wrappers through unique_ptr and cannot be copied.
    for (Case& c : cases) {
        write([&](Channel& out) { ASSERT_EQ(c.written->sendSelf(0, out), 0); });
        read([&](Channel& in) { ASSERT_EQ(c.holder->receiveSelf(0, in, the_serialize_broker), 0); });
        EXPECT_EQ(c.holder->getWrapped()->getClassTag(), Steel01::classTag);
        // The matching class alone would not show that the replacement received its state; equal
        // answers over further cycles do.
        expectSameFuture(*c.written, *c.holder, cycles(20));
    }

    auto refusing = PathIndependentMaterial::create(3, elastic);
    write([&](Channel& out) {
        out.sendID(0, 0, ids({4242, 0, 3}));
    });
    Serialization_input_Channel in(file);
    int answer = 0;
    const std::string messages = errorsOf([&] { answer = refusing->receiveSelf(0, in, the_serialize_broker); });
    // The leading newline sets this message apart from the one in the test before, which starts
    // with a space and comes from a wrapper the broker made empty.
    EXPECT_NE(messages.find("\nPathIndependentMaterial::receiveSelf -- could not get a UniaxialMaterial\n"),
              std::string::npos)
        << messages;
    EXPECT_EQ(answer, -1);
}
