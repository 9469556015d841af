// The hand-written 3-D laws (the perfectly plastic von Mises model, the two
// Pisano sand models, SANISAND 2004 and the concrete damage model): a restart
// record that ends early is refused, and the material that reads it keeps
// the state it had; the same record read whole continues the writer's state.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#include "MaterialPoint.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Serialization_Channel.h"
#include "materials/elastoplastic/ConcreteDamageModel.h"
#include "materials/elastoplastic/NewPisanoLT.h"
#include "materials/elastoplastic/PisanoLT.h"
#include "materials/elastoplastic/SANISAND2004Independent.h"
#include "materials/elastoplastic/vonMisesPPLT.h"

using namespace testing_ep;

namespace {

struct LawCase {
    const char* name;
    // A material of the law with the given tag and a stiffness scale.
    std::function<NDMaterialLT*(int tag, double scale)> make;
    Tensor2 increment;  // a step the law takes at either scale
    // Whether the steps move the tangent away from the one the law starts
    // with (the concrete damage model hands on its elastic tangent).
    bool tangentMoves = true;
};

void PrintTo(const LawCase& c, std::ostream* os) { *os << c.name; }

Tensor2 shearStep(double e02, double e00) {
    Tensor2 t;
    t[2] = t[6] = e02;
    t[0] = e00;
    return t;
}

const LawCase kLaws[] = {
    {"vonMisesPPLT",
     [](int tag, double s) { return new vonMisesPPLT(tag, s * 2e8, 0.25, 3e5, 1800, 1e5, 50, 1e-12, 0.0); },
     shearStep(2e-3, -1e-3)},
    {"PisanoLT", [](int tag, double s) { return new PisanoLT(tag, s * 1e5, 0.3, 1.2, 0.9, 0.7, 3.0, 2.0, 1800, 100, 1e-6); },
     shearStep(2e-4, -1e-4)},
    {"NewPisanoLT",
     [](int tag, double s) {
         return new NewPisanoLT(tag, s * 5e7, 0.25, 1.25, 0.9, 0.6, 2.0, 1.5, 1800, 1e5, 0.5, 0.5, 0.1);
     },
     shearStep(2e-5, -1e-5)},
    {"SANISAND2004Independent",
     [](int tag, double s) {
         return new SANISAND2004Independent(tag, 2000.0, 100e3, s * 125, 101e3, 0.05, 7.05, 0.968, 0.89, 1.25, 0.934,
                                            0.019, 0.7, 1.1, 0.704, 600, 4, 3.5, 0.01, 0.75, 100.0, settingsFor(1));
     },
     shearStep(2e-5, 0.0)},
    // Compression past the damage threshold with a plastic rate: damage and
    // plastic strain in the state.
    {"ConcreteDamageModel",
     [](int tag, double s) {
         return new ConcreteDamageModel(tag, 2400.0f, static_cast<float>(s * 30e9), 0.2f, 0.3f, 0.1f, 1732.0f, 5000.0f,
                                        0.5f, 0.9f, 0.3f);
     },
     shearStep(1e-4, -4e-4), false},
};

class HandLawRecords : public testing::TestWithParam<LawCase> {
protected:
    void SetUp() override {
        saved = IntegrationSettings::processDefault();
        IntegrationSettings::processDefault() = settingsFor(1);
    }
    void TearDown() override {
        IntegrationSettings::processDefault() = saved;
        std::filesystem::remove(file);
    }
    // Writes the material's record to the scratch file; answers its size.
    std::uintmax_t write(NDMaterialLT& m) {
        Serialization_output_Channel out(file);
        EXPECT_EQ(m.sendSelf(3, out), 0);
        out.close();
        return std::filesystem::file_size(file);
    }
    int read(NDMaterialLT& m) {
        FEM_ObjectBroker broker;
        Serialization_input_Channel in(file);
        testing::internal::CaptureStderr();
        const int rc = m.receiveSelf(3, in, broker);
        messages = testing::internal::GetCapturedStderr();
        in.close();
        return rc;
    }

    IntegrationSettings saved;
    std::string file = (std::filesystem::temp_directory_path() / ("vesk_hand_law_" + std::to_string(::getpid())))
                           .string();
    std::string messages;
};

struct Snapshot {
    int tag;
    double stress[9], strain[9], tangent[81];
    explicit Snapshot(const NDMaterialLT& m) : tag(m.getTag()) {
        for (int i = 0; i < 9; ++i) {
            stress[i] = m.getStressTensor().data()[i];
            strain[i] = m.getStrainTensor().data()[i];
        }
        for (int i = 0; i < 81; ++i) tangent[i] = m.getTangentTensor().data()[i];
    }
};

// The same tag, stress and strain, and (unless told otherwise) tangent.
void expectSame(const Snapshot& a, const Snapshot& b, bool tangent = true) {
    EXPECT_EQ(a.tag, b.tag);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(a.stress[i], b.stress[i]) << "stress " << i;
        EXPECT_EQ(a.strain[i], b.strain[i]) << "strain " << i;
    }
    if (!tangent) return;
    for (int i = 0; i < 81; ++i) EXPECT_EQ(a.tangent[i], b.tangent[i]) << "tangent " << i;
}

}  // namespace

// A record cut off at any point after its start: the reader reports it and
// answers -1, and keeps its own tag, constants and state (its next step is
// the step it would have taken).
TEST_P(HandLawRecords, ARecordThatEndsEarlyChangesNothing) {
    const LawCase& law = GetParam();
    std::unique_ptr<NDMaterialLT> writer(law.make(7, 1.0));
    for (int i = 0; i < 3; ++i) ASSERT_EQ(step(*writer, law.increment), 0);
    const std::uintmax_t size = write(*writer);
    ASSERT_GT(size, 16u);

    std::unique_ptr<NDMaterialLT> reader(law.make(9, 2.0)), twin(law.make(9, 2.0));
    ASSERT_EQ(step(*reader, law.increment), 0);
    ASSERT_EQ(step(*twin, law.increment), 0);
    const Snapshot before(*reader);
    for (const double fraction : {0.25, 0.5, 0.9}) {
        std::filesystem::resize_file(file, static_cast<std::uintmax_t>(fraction * double(size)));
        EXPECT_EQ(read(*reader), -1) << fraction;
        EXPECT_NE(messages, "") << fraction;
        expectSame(Snapshot(*reader), before);
        write(*writer);
    }
    ASSERT_EQ(step(*reader, law.increment), 0);
    ASSERT_EQ(step(*twin, law.increment), 0);
    expectSame(Snapshot(*reader), Snapshot(*twin));
}

// The whole record read into a material of other constants makes it the
// writer: the same tag and committed stress and strain, the same tangent
// (the stiffness of the yielded point, which Newton's first iteration and a
// damping on the current stiffness use: SANISAND 2004, vonMisesPPLT and
// PisanoLT keep it in their records, the other laws form it from the state
// read), and the same answers to the next steps.
TEST_P(HandLawRecords, AWholeRecordContinuesTheWriter) {
    const LawCase& law = GetParam();
    std::unique_ptr<NDMaterialLT> writer(law.make(7, 1.0)), reader(law.make(9, 2.0)), fresh(law.make(7, 1.0));
    for (int i = 0; i < 3; ++i) ASSERT_EQ(step(*writer, law.increment), 0);
    // The steps yielded the writer: its tangent is not the one it started with.
    double apart = 0.0;
    for (int i = 0; i < 81; ++i)
        apart = std::max(apart, std::fabs(writer->getTangentTensor().data()[i] - fresh->getTangentTensor().data()[i]));
    if (law.tangentMoves) { ASSERT_GT(apart, 1e-3 * std::fabs(fresh->getTangentTensor().data()[0])); }
    ASSERT_EQ(step(*reader, law.increment), 0);
    write(*writer);
    ASSERT_EQ(read(*reader), 0) << messages;
    expectSame(Snapshot(*reader), Snapshot(*writer));
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(step(*writer, -1.0 * law.increment), 0);
        ASSERT_EQ(step(*reader, -1.0 * law.increment), 0);
        expectSame(Snapshot(*reader), Snapshot(*writer));
    }
}

INSTANTIATE_TEST_SUITE_P(Laws, HandLawRecords, testing::ValuesIn(kLaws),
                         [](const testing::TestParamInfo<LawCase>& info) { return std::string(info.param.name); });

// A revert gives back the tangent of the last commit, bit for bit, whatever
// tangent the trial it ends had (a step the analysis gives up on: the run
// saved at the failure, or its next step, goes on from the committed
// state); the record written after the revert holds that tangent, and so
// does the material that reads it. The trial undoes a tenth of the last
// step: the laws' tangent there is another (elastic for the von Mises
// model, nearly so for the Pisano sands at their reversal).
TEST_P(HandLawRecords, ARevertGivesBackTheTangentOfTheLastCommit) {
    const LawCase& law = GetParam();
    std::unique_ptr<NDMaterialLT> m(law.make(7, 1.0)), reader(law.make(9, 2.0));
    for (int i = 0; i < 3; ++i) ASSERT_EQ(step(*m, law.increment), 0);
    const Snapshot committed(*m);
    ASSERT_EQ(m->setTrialStrainIncr(asDTensor(-0.1 * law.increment)), 0);
    double apart = 0.0;
    for (int i = 0; i < 81; ++i)
        apart = std::max(apart, std::fabs(m->getTangentTensor().data()[i] - committed.tangent[i]));
    if (law.tangentMoves) { ASSERT_GT(apart, 1e-3 * std::fabs(committed.tangent[0])); }
    ASSERT_EQ(m->revertToLastCommit(), 0);
    expectSame(Snapshot(*m), committed);
    write(*m);
    ASSERT_EQ(read(*reader), 0) << messages;
    expectSame(Snapshot(*reader), committed);
}
