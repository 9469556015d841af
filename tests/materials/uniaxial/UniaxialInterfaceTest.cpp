// The uniaxial interface's defaults, its registry, the material root's
// hooks, and the records that a law cannot work with.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "../../domain/restart_files.h"
#include "domain/Information.h"
#include "materials/uniaxial/EPPGapMaterial.h"
#include "materials/uniaxial/HystereticMaterial.h"
#include "materials/uniaxial/Steel01.h"
#include "numerics/Vector.h"

namespace {

// Checks what the base class, the registry and the material root answer when a law provides
// little, fails its trial or meets a record it cannot use. Minimal is a bare linear law through
// which the inherited answers show, while the record tests store numbers and let a live material
// receive them. Messages are compared word for word: errorsOf runs a callable with stderr captured
// and returns the text, and expectations inside the callable still count. GoogleTest allows one
// stderr capture at a time, so errorsOf calls must not be nested.
std::string errorsOf(const std::function<void()>& run) {
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

// A class that gives only a trial, a stress and a tangent, and can be told
// to fail its trials.
class Minimal : public UniaxialMaterial {
public:
    explicit Minimal(int tag, int code = 0) : UniaxialMaterial(tag, 999), code(code) {}
    int setTrialStrain(double strain, double) override {
        // A failing trial keeps the earlier strain, so getStress() goes on answering for the last
        // accepted one.
        if (code == 0) strain_ = strain;
        return code;
    }
    double getStress() override { return 3.0 * strain_; }
    double getTangent() override { return 3.0; }
    int commitState() override { return 0; }
    int revertToLastCommit() override { return 0; }
    int revertToStart() override { return 0; }
    void Print(std::ostream&, int) override {}
    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

private:
    int code;
    double strain_ = 0.0;
};

}  // namespace

TEST(UniaxialInterface, SetTrialAnswersThroughTheClassOrLeavesTheOutputsOnFailure) {
    Minimal good(1);
    // The stress of this law is never -1 at the strain used, so -1 marks an output that was not
    // written. A trial at 2.0 gives 3.0 * 2.0 = 6.0.
    double stress = -1.0;
    double tangent = -1.0;
    EXPECT_EQ(good.setTrial(2.0, stress, tangent), 0);
    EXPECT_EQ(stress, 6.0);
    EXPECT_EQ(tangent, 3.0);

    Minimal bad(2, -1);
    stress = tangent = -1.0;
    EXPECT_EQ(errorsOf([&] { EXPECT_EQ(bad.setTrial(2.0, stress, tangent), -1); }),
              "UniaxialMaterial::setTrial() - material failed in setTrialStrain()\n");
    EXPECT_EQ(stress, -1.0);
    EXPECT_EQ(tangent, -1.0);
}

TEST(UniaxialInterface, DefaultsReportWhatAClassDoesNotProvide) {
    Minimal m(1);
    EXPECT_EQ(errorsOf([&] { EXPECT_EQ(m.getInitialTangent(), 0.0); }),
              "UniaxialMaterial::getInitialTangent() -- this mehtod \n is not implemented for the selected material. \n");
    EXPECT_EQ(m.getCopy(), nullptr);
    EXPECT_EQ(m.getCopy(nullptr), nullptr);
    EXPECT_FALSE(m.hasFailed());
    EXPECT_EQ(m.getDampTangent(), 0.0);
    EXPECT_EQ(m.getFiberEnergyDensity_PD_Incr(), 0.0);

    Steel01 steel(1, 2.0, 100.0, 0.1, 0.0, 1.0, 0.0, 1.0);
    // A getStress() declared in a derived class hides the base's overloads of that name, so the
    // call with an argument goes through a base reference.
    UniaxialMaterial& asUsed = steel;
    EXPECT_EQ(errorsOf([&] { EXPECT_TRUE(asUsed.getStress(7).empty()); }),
              "Derived class responsibility!! This function is used for probabilistic material!\n");
}

TEST(MaterialRoot, HooksAnswerThatTheyKnowNothing) {
    Minimal m(1);
    double value = 4.5;
    EXPECT_EQ(m.getVariable(1, value), -1);
    EXPECT_EQ(value, 4.5);
    Information info;
    info.theDouble = 2.5;
    EXPECT_EQ(m.setResponse(nullptr, 0, info), 0);
    EXPECT_EQ(m.getResponse(1, info), -1);
    EXPECT_EQ(info.theDouble, 2.5);
    EXPECT_EQ(m.startNewStage(), 0);
    // Another class with other parameters but the same tag 1 compares equal to m, so equality here
    // does not tell laws apart.
    Steel01 sameTag(1, 2.0, 100.0, 0.1, 0.0, 1.0, 0.0, 1.0);
    EXPECT_TRUE(m == sameTag);
}

TEST(UniaxialRegistry, AddFindAndClear) {
    // The test hands this object to the registry and never deletes it; second stays with its
    // unique_ptr because its add is refused.
    auto* first = new Minimal(3);
    auto second = std::make_unique<Minimal>(3);
    EXPECT_TRUE(OPS_addUniaxialMaterial(first));
    EXPECT_EQ(errorsOf([&] { EXPECT_FALSE(OPS_addUniaxialMaterial(second.get())); }),
              "MapOfTaggedObjects::addComponent - not adding as one with similar tag exists, tag: 3\n");
    EXPECT_EQ(OPS_getUniaxialMaterial(3), first);
    EXPECT_EQ(errorsOf([&] { EXPECT_EQ(OPS_getUniaxialMaterial(4), nullptr); }),
              "UniaxialMaterial *getUniaxialMaterial(int tag) - none found with tag: 4\n");
    OPS_clearAllUniaxialMaterial();
    // The captured text is dropped on purpose: the capture only keeps the expected message out of
    // the test output.
    errorsOf([&] { EXPECT_EQ(OPS_getUniaxialMaterial(3), nullptr); });
}

// ---------------------------------------------------------------- records the laws cannot use

namespace {

class UnusableRecords : public RestartFileTest {
protected:
    // Writes a record of the given entries, as a class's sendSelf would.
    void writeRecord(std::initializer_list<double> entries) {
        Vector record(static_cast<int>(entries.size()));
        int i = 0;
        for (double e : entries) record(i++) = e;
        // ASSERT_EQ leaves only the lambda when it fails; the test body that called writeRecord
        // still runs on.
        write([&](Channel& out) { ASSERT_EQ(out.sendVector(0, 0, record), 0); });
    }
    // Reads the record into m; answers its result and what it printed.
    std::string readInto(UniaxialMaterial& m, int& result) {
        // The channel is also opened under capture, so anything printed while opening would be
        // part of the compared text. A record must have been written first.
        return errorsOf([&] {
            Serialization_input_Channel in(file);
            result = m.receiveSelf(0, in, the_serialize_broker);
        });
    }
};

}  // namespace

// A backbone out of order would end the program when the class rebuilt it;
// read from a record it is refused and the object stays as it was.
TEST_F(UnusableRecords, HystereticBackboneOutOfOrderIsRefused) {
    HystereticMaterial m(5, 1.0, 0.01, 1.5, 0.03, 1.6, 0.08, -1.0, -0.01, -1.5, -0.03, -1.6, -0.08, 1, 1, 0, 0, 0);
    // rot2p below rot1p.
    writeRecord({6, 1.0, 0.01, 1.5, 0.005, 1.6, 0.08, -1.0, -0.01, -1.5, -0.03, -1.6, -0.08, 1, 1, 0, 0, 0,
                 0, 0, 0, 0, 0, 0, 0, 0, 100});
    int result = 0;
    EXPECT_EQ(readInto(m, result), "HystereticMaterial::HystereticMaterial -- input backbone is not unique (one-to-one)\n");
    // result started at 0, so a negative value can only come from receiveSelf.
    EXPECT_LT(result, 0);
    // The record carries tag 6, so a tag still at 5 shows that the refused record did not replace
    // it.
    EXPECT_EQ(m.getTag(), 5);
    m.setTrialStrain(0.02, 0.0);
    // The old backbone still answers: 0.02 lies halfway between (0.01, 1.0) and (0.03, 1.5), which
    // gives 1.25.
    EXPECT_DOUBLE_EQ(m.getStress(), 1.25);
}

TEST_F(UnusableRecords, GapMaterialWithoutModulusIsRefused) {
    EPPGapMaterial m(6, 100.0, 1.0, 0.0, 0.0, 0);
    writeRecord({7, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0});
    int result = 0;
    EXPECT_EQ(readInto(m, result), "EPPGapMaterial::EPPGapMaterial -- E and fy are zero\n");
    EXPECT_LT(result, 0);
    EXPECT_EQ(m.getTag(), 6);
}

// An empty object never filled by a record has no backbone to copy.
TEST(UnusableMaterials, CopyOfAnEmptyObjectIsRefusedWithItsMessage) {
    HystereticMaterial hysteretic;
    EXPECT_EQ(errorsOf([&] { EXPECT_EQ(hysteretic.getCopy(), nullptr); }),
              "HystereticMaterial::HystereticMaterial -- input backbone is not unique (one-to-one)\n");
    EPPGapMaterial gap;
    EXPECT_EQ(errorsOf([&] { EXPECT_EQ(gap.getCopy(), nullptr); }),
              "EPPGapMaterial::EPPGapMaterial -- E and fy are zero\n");
    std::unique_ptr<EPPGapMaterial> made;
    // Both messages appear because the fallback modulus is 0.0 / 0.002 = 0, so E is still zero
    // when E and fy are checked together.
    EXPECT_EQ(errorsOf([&] { made = std::make_unique<EPPGapMaterial>(1, 0.0, 0.0, 0.0, 0.0, 0); }),
              "EPPGapMaterial::EPPGapMaterial -- E is zero, continuing with E = fy/0.002\n"
              "EPPGapMaterial::EPPGapMaterial -- E and fy are zero\n");
}
