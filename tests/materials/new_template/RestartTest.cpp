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
#include "MaterialPointDriver.h"
#include "NewTemplateBuilds.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Serialization_Channel.h"

using namespace new_template_test;

TEST(NewTemplateRestart, EveryBuilderContinuesExactly) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vesk_new_template_restart_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const Build& b : builds()) {
        SCOPED_TRACE(b.name);
        std::unique_ptr<NewTemplate3Dep> m(b.make());
        ASSERT_NE(m, nullptr);
        // A committed path with plastic flow, then the record.
        for (int i = 1; i <= 4; ++i) {
            ASSERT_EQ(m->setTrialStrainTensor(b.strain(0.25 * i)), 0);
            m->commitState();
        }
        const std::string file = (dir / "record").string();
        {
            Serialization_output_Channel out(file);
            ASSERT_EQ(m->sendSelf(3, out), 0);
            out.close();
        }
        FEM_ObjectBroker broker;
        std::unique_ptr<NDMaterial> back(broker.getNewNDMaterial(NewTemplate3Dep::classTag));
        ASSERT_NE(back, nullptr);
        {
            Serialization_input_Channel in(file);
            ASSERT_EQ(back->receiveSelf(3, in, broker), 0);
            in.close();
        }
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
    std::filesystem::remove_all(dir);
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
