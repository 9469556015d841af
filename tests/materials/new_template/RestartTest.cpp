// Restart round trip of the component-assembled builders: the material read
// back continues the path exactly as the one written.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "../../domain/record_checks.h"
#include "../RestartRoundTrip.h"
#include "MaterialPointDriver.h"
#include "NewTemplateBuilds.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Serialization_Channel.h"

using namespace new_template_test;

TEST(NewTemplateRestart, EveryBuilderContinuesExactly) {
    for (const Build& b : builds()) {
        SCOPED_TRACE(b.name);
        std::unique_ptr<NewTemplate3Dep> m(b.make());
        ASSERT_NE(m, nullptr);
        // A committed path with plastic flow, then the record.
        for (int i = 1; i <= 4; ++i) {
            ASSERT_EQ(m->setTrialStrainTensor(b.strain(0.25 * i)), 0);
            m->commitState();
        }
        const std::unique_ptr<NDMaterial> back = restartRoundTrip(*m);
        ASSERT_NE(back, nullptr);
        auto* r = dynamic_cast<NewTemplate3Dep*>(back.get());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->getTag(), m->getTag());
        EXPECT_EQ(r->getRho(), m->getRho());
        // Both continue along the path identically.
        for (double x : {1.5, 2.0}) {
            ASSERT_EQ(m->setTrialStrainTensor(b.strain(x)), 0);
            ASSERT_EQ(r->setTrialStrainTensor(b.strain(x)), 0);
            for (int i = 0; i < 9; ++i) {
                EXPECT_EQ(r->trialStress()[i], m->trialStress()[i]) << i;
                EXPECT_EQ(r->trialPlasticStrain()[i], m->trialPlasticStrain()[i]) << i;
            }
            m->commitState();
            r->commitState();
        }
    }
}

// Every builder's record, written after plastic flow, reads whole into the
// broker's empty material and writes the same bytes; a record cut after any
// item (one of its parameter store's included) is refused by a material of
// another tag and state, which keeps what it had. The store alone reads the
// same way into an empty store, and a cut one is refused by the store of
// the next builder, which keeps its own.
TEST(NewTemplateRestart, RecordsReadWholeWriteTheSameBytesAndACutOneChangesNothing) {
    const std::vector<Build> all = builds();
    for (std::size_t k = 0; k < all.size(); ++k) {
        const Build& b = all[k];
        std::unique_ptr<NewTemplate3Dep> writer(b.make()), reader(b.make());
        ASSERT_NE(writer, nullptr) << b.name;
        for (int i = 1; i <= 4; ++i) {
            ASSERT_EQ(writer->setTrialStrainTensor(b.strain(0.25 * i)), 0) << b.name;
            writer->commitState();
        }
        reader->setTag(9);
        ASSERT_EQ(reader->setTrialStrainTensor(b.strain(0.5)), 0) << b.name;
        reader->commitState();
        std::unique_ptr<NDMaterial> fresh(the_serialize_broker.getNewNDMaterial(NewTemplate3Dep::classTag));
        ASSERT_NE(fresh, nullptr);
        record_checks::expectRecordHolds<NDMaterial>(*writer, *fresh, *reader, b.name);

        const std::unique_ptr<NewTemplate3Dep> next(all[(k + 1) % all.size()].make());
        std::unique_ptr<MaterialParameter> storeWriter(writer->store().newObj()), storeReader(next->store().newObj());
        MaterialParameter emptyStore;
        record_checks::expectRecordHolds<MaterialParameter>(*storeWriter, emptyStore, *storeReader, b.name + " store");
    }
}

// A revert gives back the tangent of the last commit, bit for bit, not the
// tangent of the trial it ends (a step further along the path, past yield):
// a step given up on leaves no tangent of its own for the next one.
TEST(NewTemplateRestart, ARevertGivesBackTheTangentOfTheLastCommit) {
    for (const Build& b : builds()) {
        SCOPED_TRACE(b.name);
        std::unique_ptr<NewTemplate3Dep> m(b.make());
        ASSERT_NE(m, nullptr);
        for (int i = 1; i <= 2; ++i) {
            ASSERT_EQ(m->setTrialStrainTensor(b.strain(0.25 * i)), 0);
            m->commitState();
        }
        const elastoplastic::Tensor4 committed = m->tangent();
        ASSERT_EQ(m->setTrialStrainTensor(b.strain(2.0)), 0);
        double apart = 0.0, scale = 0.0;
        for (int i = 0; i < 81; ++i) {
            apart = std::max(apart, std::fabs(m->tangent().a[i] - committed.a[i]));
            scale = std::max(scale, std::fabs(committed.a[i]));
        }
        ASSERT_GT(apart, 1e-6 * scale);
        m->revertToLastCommit();
        for (int i = 0; i < 81; ++i) EXPECT_EQ(m->tangent().a[i], committed.a[i]) << "component " << i;
    }
}

// revertToStart goes back to the material as built: its internal variables
// (hardened radius, back stress, fabric, the reversal ratio of its laws)
// with its stress, strain and tangent, so that the path from there is the
// path of a new material; straight, and read back from its record. Before,
// the internal variables the path left stayed.
TEST(NewTemplateRestart, RevertToStartGoesBackToTheMaterialAsBuilt) {
    for (const Build& b : builds()) {
        SCOPED_TRACE(b.name);
        std::unique_ptr<NewTemplate3Dep> m(b.make());
        ASSERT_NE(m, nullptr);
        for (int i = 1; i <= 8; ++i) {
            ASSERT_EQ(m->setTrialStrainTensor(b.strain(0.25 * i)), 0);
            m->commitState();
        }
        std::unique_ptr<NewTemplate3Dep> built(b.make());
        bool moved = false;
        for (int i = 0; i < m->store().getNum_Internal_Scalar(); ++i)
            moved = moved || m->store().getInternal_Scalar(i) != built->store().getInternal_Scalar(i);
        for (int i = 0; i < m->store().getNum_Internal_Tensor(); ++i)
            for (int j = 0; j < 9; ++j)
                moved = moved || m->store().getInternal_Tensor(i)[j] != built->store().getInternal_Tensor(i)[j];
        const bool perfectlyPlastic = b.name.find("perfectly plastic") != std::string::npos;
        if (!perfectlyPlastic) {
            EXPECT_TRUE(moved) << "the path must move an internal variable for the check to tell";
        }

        const std::unique_ptr<NDMaterial> read = restartRoundTrip(*m);
        ASSERT_NE(read, nullptr);
        auto* back = dynamic_cast<NewTemplate3Dep*>(read.get());
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->knowsStart());

        for (NewTemplate3Dep* reverted : {m.get(), back}) {
            SCOPED_TRACE(reverted == m.get() ? "straight" : "read back from its record");
            std::unique_ptr<NewTemplate3Dep> fresh(b.make());
            ASSERT_EQ(reverted->revertToStart(), 0);
            auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b)); };
            for (int i = 0; i < fresh->store().getNum_Internal_Scalar(); ++i)
                EXPECT_PRED2(near, reverted->store().getInternal_Scalar(i), fresh->store().getInternal_Scalar(i)) << i;
            for (int i = 0; i < fresh->store().getNum_Internal_Tensor(); ++i)
                for (int j = 0; j < 9; ++j)
                    EXPECT_PRED2(near, reverted->store().getInternal_Tensor(i)[j], fresh->store().getInternal_Tensor(i)[j]);
            double stiffness = 0.0;
            for (int i = 0; i < 81; ++i) stiffness = std::max(stiffness, std::fabs(fresh->tangent().a[i]));
            for (int i = 0; i < 81; ++i)
                EXPECT_NEAR(reverted->tangent().a[i], fresh->tangent().a[i], 1e-12 * stiffness) << i;
            // The path from there is a new material's (to the round-off of its
            // stresses, 1e-9 of their scale).
            for (int i = 1; i <= 8; ++i) {
                ASSERT_EQ(reverted->setTrialStrainTensor(b.strain(0.25 * i)), 0);
                ASSERT_EQ(fresh->setTrialStrainTensor(b.strain(0.25 * i)), 0);
                double scale = 0.0;
                for (int j = 0; j < 9; ++j) scale = std::max(scale, std::fabs(fresh->trialStress()[j]));
                for (int j = 0; j < 9; ++j) {
                    EXPECT_NEAR(reverted->trialStress()[j], fresh->trialStress()[j], 1e-9 * scale)
                        << "step " << i << ", " << j;
                    EXPECT_NEAR(reverted->trialPlasticStrain()[j], fresh->trialPlasticStrain()[j], 1e-12);
                }
                reverted->commitState();
                fresh->commitState();
            }
        }
    }
}
