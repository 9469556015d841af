// Records of the classes that no statement builds but a restart file may
// name, written by an earlier build (fixtures/records/KIND_TAG[_VARIANT].rec,
// each one object's record after a few committed steps; tools/
// write_record_fixtures writes them). This build makes each object through
// the broker from its class tag, reads the record, must read every byte of
// it, and must write the same bytes back: the reader copies what it reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FixtureFiles.h"
#include "support/RecordMakers.h"
#include "domain/BeamLoads.h"
#include "domain/BrickSurfaceLoad.h"
#include "domain/Element.h"
#include "domain/ElementalLoad.h"
#include "domain/LoadPattern.h"
#include "domain/MP_Constraint.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/Serialization_Channel.h"
#include "domain/TimeSeries.h"
#include "domain/patterns/GroundMotion.h"
#include "domain/patterns/TimeSeriesIntegrator.h"
#include "materials/cosserat/Cosserat3DMaterial.h"
#include "materials/nd/NDMaterial.h"
#include "materials/nd/NDMaterialLT.h"
#include "materials/nd/NDMaterialST.h"
#include "materials/new_template/NewTemplate3Dep.h"
#include "materials/sections/Fiber.h"
#include "materials/sections/SectionForceDeformation.h"
#include "materials/uniaxial/UniaxialMaterial.h"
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

// The classes of the components a template material's record names: its
// first two items are IDs, the second holding the material's tag, method,
// sub-increments, iterations and law counts, then each component's class tag,
// index count and indices.
std::set<KindTag> templateComponents(const std::vector<unsigned char>& bytes) {
    std::set<KindTag> components;
    std::size_t at = 0;
    auto ids = [&] {
        std::uint64_t n = 0;
        std::vector<std::int32_t> values;
        if (at + sizeof n > bytes.size()) return values;
        std::memcpy(&n, bytes.data() + at, sizeof n);
        at += sizeof n;
        if (at + 4 * n > bytes.size()) return values;
        values.resize(n);
        std::memcpy(values.data(), bytes.data() + at, 4 * n);
        at += 4 * n;
        return values;
    };
    const std::vector<std::int32_t> head = ids();
    const std::vector<std::int32_t> data = ids();
    if (head.size() != 2 || data.size() < 6) {
        ADD_FAILURE() << "not a template material's record";
        return components;
    }
    const std::pair<int, const char*> kinds[] = {{3202, "ES"}, {3206, "YF"}, {3210, "PF"}, {3214, "SE"},
                                                 {3216, "TE"}, {3220, ""}};
    std::size_t k = 6;
    for (int part = 0; part < head[1] && k + 1 < data.size(); ++part) {
        const int tag = data[k];
        for (int i = 0; i + 1 < 6; ++i)
            if (tag >= kinds[i].first && tag < kinds[i + 1].first) components.emplace(kinds[i].second, tag);
        k += 2 + static_cast<std::size_t>(data[k + 1]);
    }
    return components;
}

class RecordFixtureRead : public ::testing::TestWithParam<IndexRow> {
protected:
    static void SetUpTestSuite() { registerRestartClasses(); }
};

// The record files of INDEX, each with the row of its own class (the file
// name starts with its kind and tag; other rows of the file name the parts
// its record holds).
std::vector<IndexRow> recordFiles() {
    std::vector<IndexRow> files;
    for (const IndexRow& row : readIndex()) {
        const std::string own = "records/" + row.kindTag.first + "_" + std::to_string(row.kindTag.second);
        if (row.isRecord() && (row.fixture == own + ".rec" || row.fixture.rfind(own + "_", 0) == 0))
            files.push_back(row);
    }
    return files;
}

TEST_P(RecordFixtureRead, ReadsEveryByteAndWritesTheSameBytes) {
    const KindTag kt = GetParam().kindTag;
    const std::filesystem::path fixture = folder() / GetParam().fixture;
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
    ScratchFolder scratch("record_" + fixture.stem().string());
    const std::filesystem::path again = scratch.path / "again.rec";
    {
        Serialization_output_Channel out(again.string());
        ASSERT_EQ(object->sendSelf(0, out), 0);
        out.close();
    }
    EXPECT_EQ(readBytes(again), readBytes(fixture)) << "the record read back is written with other bytes";
    // The parts INDEX names for a template material are those its record holds.
    if (kt == KindTag{"ND", 32}) {
        std::set<KindTag> named;
        for (const IndexRow& row : readIndex())
            if (row.fixture == GetParam().fixture && row.kindTag != kt) named.insert(row.kindTag);
        EXPECT_EQ(templateComponents(readBytes(fixture)), named);
    }
}

INSTANTIATE_TEST_SUITE_P(Committed, RecordFixtureRead, ::testing::ValuesIn(recordFiles()),
                         [](const ::testing::TestParamInfo<IndexRow>& info) {
                             return std::filesystem::path(info.param.fixture).stem().string();
                         });

// Every record the writer makes is named in INDEX, so that a record added to
// the writer is read back too.
TEST(RecordFixtures, IndexNamesEveryWrittenRecord) {
    std::set<std::pair<std::string, KindTag>> rows;
    for (const IndexRow& row : recordFiles()) rows.emplace(row.fixture, row.kindTag);
    for (const WrittenRecord& w : writtenRecords())
        EXPECT_TRUE(rows.count({w.file(), w.kindTag})) << w.file() << " is written but not named in INDEX";
}

}  // namespace
}  // namespace restart_fixtures

namespace restart_fixtures {
namespace {

// A template material's record written before the records kept the start
// (every fixture of class 32): it reads, knows no start, and its
// revertToStart keeps the internal variables the record holds, as that
// build's did; written again, the record keeps its layout (above).
TEST(RecordFixtures, ATemplateMaterialOfAnOlderRecordKeepsItsInternalVariablesAtRevertToStart) {
    registerRestartClasses();
    for (const IndexRow& row : recordFiles()) {
        if (row.kindTag != KindTag{"ND", 32}) continue;
        SCOPED_TRACE(row.fixture);
        IntegrationSettings::processDefault() = settingsFor(row.kindTag);
        RecordingBroker broker;
        std::unique_ptr<MovableObject> object = makeThroughBroker(broker, row.kindTag);
        auto* material = dynamic_cast<NewTemplate3Dep*>(object.get());
        ASSERT_NE(material, nullptr);
        {
            Serialization_input_Channel in((folder() / row.fixture).string());
            ASSERT_EQ(material->receiveSelf(0, in, broker), 0);
        }
        EXPECT_FALSE(material->knowsStart());
        std::vector<double> held;
        for (int i = 0; i < material->store().getNum_Internal_Scalar(); ++i)
            held.push_back(material->store().committedScalar(i));
        ASSERT_EQ(material->revertToStart(), 0);
        for (int i = 0; i < material->store().getNum_Internal_Scalar(); ++i)
            EXPECT_NEAR(material->store().getInternal_Scalar(i), held[i], 1e-12 * std::fabs(held[i])) << i;
    }
}

}  // namespace
}  // namespace restart_fixtures
