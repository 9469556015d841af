// What every uniaxial class owes its users, over one table of the classes:
// a restart record read back into an empty object from the broker answers
// the next trials exactly as the object that wrote it; repeated trials in
// one step replace each other; revertToStart gives the virgin response; a
// copy is independent of its source.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../domain/restart_files.h"
#include "materials/uniaxial/CableMaterial.h"
#include "materials/uniaxial/Concrete02.h"
#include "materials/uniaxial/ENTMaterial.h"
#include "materials/uniaxial/EPPGapMaterial.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "materials/uniaxial/ElasticPPMaterial.h"
#include "materials/uniaxial/HardeningMaterial.h"
#include "materials/uniaxial/HystereticMaterial.h"
#include "materials/uniaxial/Steel01.h"
#include "materials/uniaxial/Steel02.h"
#include "materials/uniaxial/ViscousMaterial.h"

namespace {

// One class: how to make a configured material, a cyclic path of committed
// strains that leaves it with history, and two more strains: `probe`, the
// trial compared, and `other`, a trial on another branch (plastic where the
// probe is elastic, or the reverse).
struct Case {
    std::string name;
    std::function<UniaxialMaterial*()> make;
    std::vector<double> path;
    double probe;
    double other;
    bool copyStartsVirgin = false;
    // Energies of the step last committed, which neither records nor copies
    // carry: compared only once the next step is committed.
    bool energiesAtCommit = false;
};

std::vector<Case> cases() {
    return {
        {"Elastic", [] { return new ElasticMaterial(1, 2.0, 0.3, 1.0); }, {0.5, -0.2}, 0.3, -0.6, false, true},
        {"ElasticPP", [] { return new ElasticPPMaterial(2, 100.0, 0.01, -0.02, 0.001); }, {0.02, 0.005, -0.03},
         -0.01, 0.05},
        {"Steel01", [] { return new Steel01(3, 2.0, 100.0, 0.1, 0.5, 2.0, 0.5, 2.0); }, {0.03, -0.02, 0.04}, 0.01,
         -0.05},
        {"Hardening", [] { return new HardeningMaterial(4, 100.0, 1.0, 10.0, 5.0, 0.0); }, {0.03, -0.02}, -0.015,
         0.06},
        {"Hysteretic",
         [] {
             return new HystereticMaterial(5, 1.0, 0.01, 1.5, 0.03, 1.6, 0.08, -1.0, -0.01, -1.5, -0.03, -1.6, -0.08,
                                           0.5, 0.4, 0.1, 0.05, 0.3);
         },
         {0.02, -0.015, 0.025, -0.03}, 0.0, 0.05},
        {"EPPGap", [] { return new EPPGapMaterial(6, 100.0, 1.0, 0.01, 0.1, 0); }, {0.03, 0.015}, 0.025, 0.05},
        {"Viscous", [] { return new ViscousMaterial(7, 3.0, 0.5); }, {0.1, 0.3}, 0.2, 0.5},
        {"Cable", [] { return new CableMaterial(8, 10.0, 1000.0, 0.5, 4.0); }, {0.01, -0.005}, 0.003, -0.02},
        {"ENT", [] { return new ENTMaterial(9, 50.0); }, {-0.01, 0.02}, -0.005, 0.01},
        {"Steel02", [] { return new Steel02(10, 2.0, 100.0, 0.05, 15.0, 0.925, 0.15, 0.1, 1.0, 0.1, 1.0); },
         {0.05, -0.04, 0.03}, -0.01, 0.06, true},
        {"Concrete02", [] { return new Concrete02(11, -30.0, -0.002, -6.0, -0.006, 0.1, 3.0, 1500.0); },
         {-0.003, -0.001, 0.0005, -0.0025}, -0.0015, 0.001, true},
    };
}

// Drives a material with strain rates from the strain steps (time step dt).
struct Driver {
    UniaxialMaterial& m;
    double last = 0.0;
    static constexpr double dt = 0.01;

    void trial(double strain) { ASSERT_EQ(m.setTrialStrain(strain, (strain - last) / dt), 0); }
    void commit(double strain) {
        trial(strain);
        ASSERT_EQ(m.commitState(), 0);
        last = strain;
    }
    void follow(const std::vector<double>& path) {
        for (double strain : path) commit(strain);
    }
};

// Everything a user reads after a trial.
struct Response {
    double strain, rate, stress, tangent, damping, SE, PF, PD, IW;
};
Response responseOf(UniaxialMaterial& m) {
    return {m.getStrain(),
            m.getStrainRate(),
            m.getStress(),
            m.getTangent(),
            m.getDampTangent(),
            m.getFiberEnergyDensity_SE_Incr(),
            m.getFiberEnergyDensity_PF_Incr(),
            m.getFiberEnergyDensity_PD_Incr(),
            m.getFiberEnergyDensity_IW_Incr()};
}

void expectSame(const Response& a, const Response& b, const std::string& what, bool withEnergies = true) {
    EXPECT_DOUBLE_EQ(a.strain, b.strain) << what << ": strain";
    EXPECT_DOUBLE_EQ(a.rate, b.rate) << what << ": strain rate";
    EXPECT_DOUBLE_EQ(a.stress, b.stress) << what << ": stress";
    EXPECT_DOUBLE_EQ(a.tangent, b.tangent) << what << ": tangent";
    EXPECT_DOUBLE_EQ(a.damping, b.damping) << what << ": damping tangent";
    if (!withEnergies) return;
    EXPECT_DOUBLE_EQ(a.SE, b.SE) << what << ": SE";
    EXPECT_DOUBLE_EQ(a.PF, b.PF) << what << ": PF";
    EXPECT_DOUBLE_EQ(a.PD, b.PD) << what << ": PD";
    EXPECT_DOUBLE_EQ(a.IW, b.IW) << what << ": IW";
}

// The trial at `strain`, then its commit and a trial at `next`: the answers
// of both trials and the energies of the commit.
std::vector<Response> stepAndNext(Driver& d, double strain, double next) {
    std::vector<Response> out;
    d.trial(strain);
    out.push_back(responseOf(d.m));
    d.commit(strain);
    out.push_back(responseOf(d.m));
    d.trial(next);
    out.push_back(responseOf(d.m));
    return out;
}

void expectSameSteps(const std::vector<Response>& a, const std::vector<Response>& b, const Case& c) {
    const char* stage[] = {"trial", "after commit", "next trial"};
    for (std::size_t i = 0; i < a.size(); ++i)
        expectSame(a[i], b[i], c.name + ", " + stage[i], i > 0 || !c.energiesAtCommit);
}

class UniaxialFamily : public RestartFileTest {};

}  // namespace

TEST_F(UniaxialFamily, RecordReadIntoAnEmptyObjectAnswersTheNextTrialsAlike) {
    for (const Case& c : cases()) {
        std::unique_ptr<UniaxialMaterial> sent(c.make());
        Driver ds{*sent};
        ds.follow(c.path);
        write([&](Channel& out) { ASSERT_EQ(sent->sendSelf(0, out), 0) << c.name; });
        const auto record = bytes();

        std::unique_ptr<UniaxialMaterial> read(the_serialize_broker.getNewUniaxialMaterial(sent->getClassTag()));
        ASSERT_NE(read, nullptr) << c.name;
        EXPECT_EQ(read->getClassTag(), sent->getClassTag()) << c.name;
        this->read([&](Channel& in) { ASSERT_EQ(read->receiveSelf(0, in, the_serialize_broker), 0) << c.name; });
        EXPECT_EQ(read->getTag(), sent->getTag()) << c.name;

        // The restored object writes the same record.
        const std::string again = path("again.bin");
        {
            Serialization_output_Channel out(again);
            ASSERT_EQ(read->sendSelf(0, out), 0) << c.name;
        }
        EXPECT_EQ(bytesOf(again), record) << c.name << ": the restored object writes another record";

        Driver dr{*read, ds.last};
        expectSameSteps(stepAndNext(ds, c.probe, c.other), stepAndNext(dr, c.probe, c.other), c);
    }
}

TEST_F(UniaxialFamily, SecondTrialOfAStepReplacesTheFirst) {
    for (const Case& c : cases()) {
        std::unique_ptr<UniaxialMaterial> twice(c.make());
        std::unique_ptr<UniaxialMaterial> once(c.make());
        Driver dt{*twice};
        Driver d1{*once};
        dt.follow(c.path);
        d1.follow(c.path);
        dt.trial(c.other);
        expectSameSteps(stepAndNext(dt, c.probe, c.other), stepAndNext(d1, c.probe, c.other), c);
    }
}

TEST_F(UniaxialFamily, FailedStepRevertedLeavesNoTrace) {
    for (const Case& c : cases()) {
        std::unique_ptr<UniaxialMaterial> reverted(c.make());
        std::unique_ptr<UniaxialMaterial> plain(c.make());
        Driver dr{*reverted};
        Driver dp{*plain};
        dr.follow(c.path);
        dp.follow(c.path);
        dr.trial(c.other);
        ASSERT_EQ(reverted->revertToLastCommit(), 0);
        expectSameSteps(stepAndNext(dr, c.probe, c.other), stepAndNext(dp, c.probe, c.other), c);
    }
}

TEST_F(UniaxialFamily, RevertToStartGivesTheVirginResponse) {
    for (const Case& c : cases()) {
        std::unique_ptr<UniaxialMaterial> cycled(c.make());
        std::unique_ptr<UniaxialMaterial> virgin(c.make());
        Driver dc{*cycled};
        dc.follow(c.path);
        dc.trial(c.other);
        ASSERT_EQ(cycled->revertToStart(), 0);
        dc.last = 0.0;
        Driver dv{*virgin};
        expectSameSteps(stepAndNext(dc, c.probe, c.other), stepAndNext(dv, c.probe, c.other), c);
    }
}

TEST_F(UniaxialFamily, CopyIsIndependentOfItsSource) {
    for (const Case& c : cases()) {
        std::unique_ptr<UniaxialMaterial> source(c.make());
        Driver ds{*source};
        ds.follow(c.path);
        std::unique_ptr<UniaxialMaterial> copy(source->getCopy());
        ASSERT_NE(copy, nullptr) << c.name;
        EXPECT_EQ(copy->getTag(), source->getTag()) << c.name;
        EXPECT_EQ(copy->getClassTag(), source->getClassTag()) << c.name;
        std::unique_ptr<UniaxialMaterial> forSection(source->getCopy(nullptr));
        ASSERT_NE(forSection, nullptr) << c.name;
        EXPECT_EQ(forSection->getClassTag(), source->getClassTag()) << c.name;

        // The source goes on alone; the copy answers as a material with the
        // source's history at the time of copying (or none).
        ds.commit(c.other);
        ds.commit(c.probe);
        std::unique_ptr<UniaxialMaterial> reference(c.make());
        Driver dref{*reference};
        if (!c.copyStartsVirgin) dref.follow(c.path);
        Driver dcopy{*copy, dref.last};
        expectSameSteps(stepAndNext(dcopy, c.probe, c.other), stepAndNext(dref, c.probe, c.other), c);
    }
}

TEST(UniaxialBroker, MakesEveryClassOfTheFamilyAndReportsOtherTags) {
    const std::pair<int, const char*> classes[] = {{1, "Elastic"},  {2, "ElasticPP"},  {5, "Steel01"},
                                                   {6, "Hardening"}, {7, "Hysteretic"}, {8, "EPPGap"},
                                                   {9, "Viscous"},  {13, "Cable"},     {14, "ENT"},
                                                   {1012, "Steel02"}, {1013, "Concrete02"}};
    for (const auto& [classTag, name] : classes) {
        std::unique_ptr<UniaxialMaterial> made(the_serialize_broker.getNewUniaxialMaterial(classTag));
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(made->getClassTag(), classTag) << name;
        EXPECT_EQ(made->getTag(), 0) << name;
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(the_serialize_broker.getNewUniaxialMaterial(4), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "FEM_ObjectBroker::getNewUniaxialMaterial -  - no UniaxialMaterial type exists for class tag 4\n");
}
