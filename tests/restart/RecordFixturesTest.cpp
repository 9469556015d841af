// Records of the classes that no statement builds but a restart file may
// name, written by an earlier build (fixtures/records/KIND_TAG.rec, each one
// object's record after a few committed steps). This build makes each object
// through the broker from its class tag, reads the record, must read every
// byte of it, and must write the same bytes back.
//
// With VESK_WRITE_RECORD_FIXTURES=FOLDER set, the writer part writes the
// records into FOLDER instead (run it with the build that is to write them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FixtureFiles.h"
#include "domain/Element.h"
#include "domain/ElementalLoad.h"
#include "domain/MP_Constraint.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/Serialization_Channel.h"
#include "domain/patterns/GroundMotion.h"
#include "domain/patterns/LoadPattern.h"
#include "domain/patterns/TimeSeries.h"
#include "domain/patterns/TimeSeriesIntegrator.h"
#include "materials/cosserat/Cosserat3DMaterial.h"
#include "materials/elastoplastic/DruckerPragerModels.h"
#include "materials/elastoplastic/RoundedMohrCoulombModel.h"
#include "materials/elastoplastic/Sanisand2004Model.h"
#include "materials/elastoplastic/VonMisesArmstrongFrederick.h"
#include "materials/elastoplastic/VonMisesLinearHardening.h"
#include "materials/nd/NDMaterial.h"
#include "materials/nd/NDMaterialLT.h"
#include "materials/nd/NDMaterialST.h"
#include "materials/sections/Fiber.h"
#include "materials/sections/SectionForceDeformation.h"
#include "materials/uniaxial/CableMaterial.h"
#include "materials/uniaxial/ENTMaterial.h"
#include "materials/uniaxial/EPPGapMaterial.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "materials/uniaxial/ElasticPPMaterial.h"
#include "materials/uniaxial/HardeningMaterial.h"
#include "materials/uniaxial/HystereticMaterial.h"
#include "materials/uniaxial/MinMaxMaterial.h"
#include "materials/uniaxial/ParallelMaterial.h"
#include "materials/uniaxial/PathIndependentMaterial.h"
#include "materials/uniaxial/SeriesMaterial.h"
#include "materials/uniaxial/Steel01.h"
#include "materials/uniaxial/ViscousMaterial.h"
#include "tensors/ltensor/Marray/Marray.h"
#include "transformations/BeamIntegration.h"
#include "transformations/CrdTransf.h"

namespace restart_fixtures {

std::unique_ptr<MovableObject> makeThroughBroker(FEM_ObjectBroker& broker, const KindTag& kt) {
    const auto& [kind, tag] = kt;
    auto own = [](MovableObject* object) { return std::unique_ptr<MovableObject>(object); };
    if (kind == "ELE") return own(broker.getNewElement(tag));
    if (kind == "NOD") return own(broker.getNewNode(tag));
    if (kind == "CNSTRNT") {
        if (SP_Constraint* sp = broker.getNewSP(tag)) return own(sp);
        return own(broker.getNewMP(tag));
    }
    if (kind == "LOAD") {
        if (NodalLoad* load = broker.getNewNodalLoad(tag)) return own(load);
        return own(broker.getNewElementalLoad(tag));
    }
    if (kind == "PATTERN") return own(broker.getNewLoadPattern(tag));
    if (kind == "TSERIES") return own(broker.getNewTimeSeries(tag));
    if (kind == "GROUND_MOTION") return own(broker.getNewGroundMotion(tag));
    if (kind == "TIMESERIES_INTEGRATOR") return own(broker.getNewTimeSeriesIntegrator(tag));
    if (kind == "MAT") return own(broker.getNewUniaxialMaterial(tag));
    if (kind == "SEC") return own(broker.getNewSection(tag));
    if (kind == "FIBER") return own(broker.getNewFiber(tag));
    if (kind == "ND") return own(broker.getNewNDMaterial(tag));
    if (kind == "NDLT") return own(broker.getNewNDMaterialLT(tag));
    if (kind == "NDST") return own(broker.getNewNDMaterialST(tag));
    if (kind == "COSSERAT") return own(broker.getNewCosserat3DMaterial(tag));
    if (kind == "CRDTR") return own(broker.getNewCrdTransf(tag));
    if (kind == "BEAM_INTEGRATION") return own(broker.getNewBeamIntegration(tag));
    ADD_FAILURE() << "no broker operation for kind " << kind;
    return nullptr;
}

namespace {

// ------------------------------------------------------------------ writer

// A uniaxial material taken through tension past yield, back into
// compression and part way back, each step committed.
std::unique_ptr<MovableObject> strained(std::unique_ptr<UniaxialMaterial> material) {
    for (double strain : {0.001, 0.004, -0.002, 0.0005}) {
        material->setTrialStrain(strain, 0.1);
        material->commitState();
    }
    return material;
}

IntegrationSettings backwardEuler() {
    IntegrationSettings s;
    s.method = 2;
    s.f_relative_tol = 1e-8;
    s.stress_relative_tol = 1e-8;
    s.n_max_iterations = 100;
    return s;
}

IntegrationSettings forwardEulerSubincrements() {
    IntegrationSettings s;
    s.method = 4;
    s.n_max_iterations = 20;
    return s;
}

// A 3-D material pressed and sheared in three committed increments.
std::unique_ptr<MovableObject> strained(std::unique_ptr<NDMaterialLT> material) {
    DTensor2 increment(3, 3, 0.0);
    increment(0, 0) = -1e-4;
    increment(1, 1) = -1e-4;
    increment(2, 2) = -4e-4;
    increment(0, 2) = increment(2, 0) = 2e-4;
    for (int step = 0; step < 3; ++step) {
        EXPECT_EQ(material->setTrialStrainIncr(increment), 0) << material->getClassTag();
        material->commitState();
    }
    return material;
}

// The process's integration settings while a record is written and while it
// is read back: a material's record carries them, but reading a record
// leaves the settings of the reading process as they are. SANISAND 2004
// integrates only explicitly.
const IntegrationSettings& settingsFor(const KindTag& kt) {
    static const IntegrationSettings implicit = backwardEuler();
    static const IntegrationSettings explicitSteps = forwardEulerSubincrements();
    return kt == KindTag{"NDLT", 5011} ? explicitSteps : implicit;
}

struct WrittenRecord {
    KindTag kindTag;
    std::function<std::unique_ptr<MovableObject>()> make;
};

std::vector<WrittenRecord> writtenRecords() {
    auto uniaxial = [](int tag, auto make) {
        return WrittenRecord{{"MAT", tag}, [make] { return strained(std::unique_ptr<UniaxialMaterial>(make())); }};
    };
    auto nd = [](int tag, auto make) {
        return WrittenRecord{{"NDLT", tag}, [make] { return strained(std::unique_ptr<NDMaterialLT>(make())); }};
    };
    return {
        uniaxial(2, [] { return new ElasticPPMaterial(1, 200e9, 0.002); }),
        uniaxial(3,
                 [] {
                     ElasticPPMaterial a(1, 200e9, 0.002);
                     ElasticMaterial b(2, 50e9, 0.0);
                     UniaxialMaterial* parts[] = {&a, &b};
                     return ParallelMaterial::create(3, 2, parts).release();
                 }),
        uniaxial(6, [] { return new HardeningMaterial(1, 200e9, 250e6, 2e9, 1e9, 0.0); }),
        uniaxial(7, [] { return new HystereticMaterial(1, 250e6, 0.00125, 300e6, 0.01, -250e6, -0.00125, -300e6,
                                                       -0.01, 0.8, 0.2, 0.0, 0.0, 0.0); }),
        uniaxial(8, [] { return new EPPGapMaterial(1, 200e9, 250e6, 0.0005, 0.01, 1); }),
        uniaxial(9, [] { return new ViscousMaterial(1, 1e6, 0.5); }),
        uniaxial(11,
                 [] {
                     Steel01 steel(2, 250e6, 200e9, 0.01, 0.0, 1.0, 0.0, 1.0);
                     return PathIndependentMaterial::create(1, steel).release();
                 }),
        uniaxial(12,
                 [] {
                     ElasticPPMaterial a(1, 200e9, 0.002);
                     ElasticMaterial b(2, 100e9, 0.0);
                     UniaxialMaterial* parts[] = {&a, &b};
                     return SeriesMaterial::create(3, 2, parts, 20, 1e-10).release();
                 }),
        uniaxial(13, [] { return new CableMaterial(1, 100e6, 200e9, 78.5, 10.0); }),
        uniaxial(14, [] { return new ENTMaterial(1, 200e9); }),
        uniaxial(16,
                 [] {
                     ElasticMaterial elastic(2, 200e9, 0.0);
                     return MinMaxMaterial::create(1, elastic, -0.01, 0.003).release();
                 }),
        nd(5001, [] { return new DruckerPragerLinearHardening(1, 0.5, 1e6, 1e6, 100e6, 0.3, 2000, 50e3); }),
        nd(5002, [] { return new VonMisesLinearHardening(1, 20e3, 1e6, 1e6, 100e6, 0.3, 2000); }),
        nd(5003, [] { return new DruckerPragerVonMisesLinearHardening(1, 0.5, 1e6, 1e6, 100e6, 0.3, 2000, 50e3); }),
        nd(5004, [] { return new DruckerPragerArmstrongFrederickLE(1, 0.5, 10e6, 100, 0, 100e6, 0.3, 2000, 100e3); }),
        nd(5005, [] { return new DruckerPragerNonAssociateLinearHardening(1, 0.5, 1e6, 1e6, 100e6, 0.3, 2000, 50e3, 1, 0.6); }),
        nd(5006,
           [] {
               return new DruckerPragerNonAssociateArmstrongFrederick(1, 0.5, 10e6, 100, 0, 100e6, 0.3, 2000, 100e3, 1,
                                                                      0.6);
           }),
        nd(5007, [] { return new VonMisesArmstrongFrederick(1, 20e3, 10e6, 100, 0, 100e6, 0.3, 2000); }),
        nd(5009, [] { return new RoundedMohrCoulomb(1, 2000, 100e6, 0.3, 0, 50e3, -10e3, 0.7, 1e6, 0.8, 100e3); }),
        nd(5010,
           [] {
               return new DruckerPragerArmstrongFrederickNE(1, 0.5, 10e6, 100, 0, 1000, 100e3, 0.5, -10e3, 0.3, 2000,
                                                            100e3);
           }),
        nd(5011,
           [] {
               return new sanisand2004(1, 2000, 100e3, 125, 101e3, 0.05, 7.05, 0.968, 1.25 * 0.712, 1.25, 0.934,
                                       0.019, 0.7, 1.1, 0.704, 600, 4, 3.5, 0.01, 0.8);
           }),
    };
}

std::filesystem::path recordFile(const std::filesystem::path& dir, const KindTag& kt) {
    return dir / (kt.first + "_" + std::to_string(kt.second) + ".rec");
}

TEST(RecordFixtures, WriteWhenAsked) {
    const char* dir = std::getenv("VESK_WRITE_RECORD_FIXTURES");
    if (dir == nullptr) GTEST_SKIP() << "VESK_WRITE_RECORD_FIXTURES is not set: the committed records are kept";
    std::filesystem::create_directories(dir);
    for (const WrittenRecord& w : writtenRecords()) {
        IntegrationSettings::processDefault() = settingsFor(w.kindTag);
        std::unique_ptr<MovableObject> object = w.make();
        ASSERT_NE(object, nullptr);
        Serialization_output_Channel channel(recordFile(dir, w.kindTag).string());
        ASSERT_EQ(object->sendSelf(0, channel), 0) << w.kindTag.first << " " << w.kindTag.second;
        channel.close();
    }
}

// ------------------------------------------------------------------ reader

class RecordFixtureRead : public ::testing::TestWithParam<KindTag> {
protected:
    static void SetUpTestSuite() { registerRestartClasses(); }
};

std::vector<KindTag> recordRows() {
    std::vector<KindTag> rows;
    for (const IndexRow& row : readIndex())
        if (row.fixture == "records") rows.push_back(row.kindTag);
    return rows;
}

TEST_P(RecordFixtureRead, ReadsEveryByteAndWritesTheSameBytes) {
    const KindTag kt = GetParam();
    const std::filesystem::path fixture = recordFile(folder() / "records", kt);
    ASSERT_TRUE(std::filesystem::exists(fixture)) << fixture;
    IntegrationSettings::processDefault() = settingsFor(kt);
    RecordingBroker broker;
    std::unique_ptr<MovableObject> object = makeThroughBroker(broker, kt);
    ASSERT_NE(object, nullptr) << "the broker makes no " << kt.first << " " << kt.second;
    {
        Serialization_input_Channel in(fixture.string());
        ASSERT_EQ(object->receiveSelf(0, in, broker), 0);
        EXPECT_EQ(in.bytesLeft(), 0u) << "the record was not read to its end";
    }
    ScratchFolder scratch("record_" + kt.first + "_" + std::to_string(kt.second));
    const std::filesystem::path again = scratch.path / "again.rec";
    {
        Serialization_output_Channel out(again.string());
        ASSERT_EQ(object->sendSelf(0, out), 0);
        out.close();
    }
    EXPECT_EQ(readBytes(again), readBytes(fixture)) << "the record read back is written with other bytes";
}

INSTANTIATE_TEST_SUITE_P(Committed, RecordFixtureRead, ::testing::ValuesIn(recordRows()),
                         [](const ::testing::TestParamInfo<KindTag>& info) {
                             return info.param.first + "_" + std::to_string(info.param.second);
                         });

// Every record the writer makes is named in INDEX, so that a record added to
// the writer is read back too.
TEST(RecordFixtures, IndexNamesEveryWrittenRecord) {
    std::set<KindTag> rows;
    for (const KindTag& kt : recordRows()) rows.insert(kt);
    for (const WrittenRecord& w : writtenRecords())
        EXPECT_TRUE(rows.count(w.kindTag)) << w.kindTag.first << " " << w.kindTag.second
                                           << " is written but not named in INDEX as a record";
}

}  // namespace
}  // namespace restart_fixtures
