// The fixtures' INDEX against the class tags of the source and against the
// fixtures themselves: every class a restart file can hold has a fixture or a
// stated reason for having none, and each saved model, read back, makes
// through the broker exactly the classes its rows name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FixtureFiles.h"
#include "domain/AccelerationField.h"
#include "domain/Domain.h"
#include "domain/Node.h"
#include "elements/beams/DispBeamColumn3d.h"
#include "elements/beams/Truss.h"
#include "elements/shells/FourNodeQuad.h"
#include "restart/RestartFile.h"
#include "shell/ClassReference.h"
#include "shell/Startup.h"

namespace restart_fixtures {

void registerRestartClasses() {
    // The program's parser names every command function, and they every
    // class a script can build: holding its address links all of them into
    // this test, with their broker entries, as into the program.
    static int (*volatile parser)(int, char**) = &start_parser;
    (void)parser;
}

namespace {

// The kinds of object a restart file holds: the Domain's own tables (nodes,
// elements, constraints, patterns) and what their records carry (loads,
// series, ground motions, materials, sections, fibres, transformations,
// beam integrations, the template material's components).
// The components of the template material are made by the material from its
// own record, not through the broker; the rows that name them are checked by
// the saved models' bytes only.
const std::set<std::string> componentKinds = {"ES", "YF", "PF", "SE", "TE"};
const std::set<std::string> restartKinds = {"ELE", "NOD", "CNSTRNT", "LOAD", "PATTERN", "TSERIES", "GROUND_MOTION",
                                            "TIMESERIES_INTEGRATOR", "MAT", "SEC", "FIBER", "ND", "NDLT", "NDST",
                                            "COSSERAT", "CRDTR", "BEAM_INTEGRATION", "ES", "YF", "PF", "SE", "TE"};
// The kinds whose objects never reach a restart file: dampings and the
// pieces of an analysis.
const std::set<std::string> otherKinds = {"DMP",           "GraphNUMBERER",   "NUMBERER",        "HANDLER",
                                          "AnaMODEL",      "EquiALGORITHM",   "LINESEARCH",      "CONVERGENCE_TEST",
                                          "INTEGRATOR",    "DomDecompALGORITHM"};

struct TagConstant {
    std::string kind;
    int tag;
    std::string name;
};

// Every class tag of the source's reference (src/domain/class_tags.tab):
// kind, tag and class name. The element table's fixed rows of tags 0 and 1
// name no class ("-") and are left out.
std::vector<TagConstant> sourceClassTags() {
    std::vector<TagConstant> constants;
    std::ifstream in(std::filesystem::path(VESK_SOURCE_DIR) / "src/domain/class_tags.tab");
    EXPECT_TRUE(in.good());
    const class_reference::Reference read = class_reference::read(in);
    for (const std::string& error : read.errors) ADD_FAILURE() << "class_tags.tab:" << error;
    for (const class_reference::Row& row : read.rows)
        if (row.name != "-") constants.push_back({row.kind, row.tag, row.name});
    return constants;
}

// Whether the broker has an entry for the kind and tag.
bool brokerMakes(const KindTag& kt) {
    FEM_ObjectBroker broker;
    return makeThroughBroker(broker, kt) != nullptr;
}

std::string describe(const KindTag& kt) { return kt.first + " " + std::to_string(kt.second); }

class FixtureIndex : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerRestartClasses(); }
};

TEST_F(FixtureIndex, EveryClassARestartFileHoldsHasAFixtureOrAReason) {
    const std::vector<TagConstant> constants = sourceClassTags();
    ASSERT_GT(constants.size(), 200u) << "the class tags of src/domain/class_tags.tab were not found";
    std::map<KindTag, std::string> reference;
    for (const TagConstant& c : constants) {
        const bool restart = restartKinds.count(c.kind) != 0;
        EXPECT_TRUE(restart || otherKinds.count(c.kind) != 0)
            << "class tag kind " << c.kind << " (" << c.name << "): say whether restart files hold it";
        if (restart) reference.emplace(KindTag{c.kind, c.tag}, c.name);
    }

    std::set<KindTag> covered;
    std::map<KindTag, const IndexRow*> excepted;
    const std::vector<IndexRow> rows = readIndex();
    for (const IndexRow& row : rows) {
        EXPECT_TRUE(restartKinds.count(row.kindTag.first))
            << "INDEX line " << row.line << ": unknown kind " << row.kindTag.first;
        if (row.fixture == "-")
            excepted.emplace(row.kindTag, &row);
        else
            covered.insert(row.kindTag);
    }
    for (const auto& [kt, name] : reference) {
        if (covered.count(kt)) continue;
        auto found = excepted.find(kt);
        if (found == excepted.end()) {
            ADD_FAILURE() << describe(kt) << " (" << name << ") has no fixture and no reason in INDEX";
            continue;
        }
        const IndexRow& row = *found->second;
        EXPECT_FALSE(row.text.empty()) << "INDEX line " << row.line << " gives no reason";
        // A class said to have no broker entry has none: no file holding
        // one can be read back, so no fixture can hold one.
        if (row.text.rfind("no broker entry", 0) == 0 && !componentKinds.count(kt.first)) {
            EXPECT_FALSE(brokerMakes(kt)) << "INDEX line " << row.line << ": " << describe(kt) << " (" << name
                                          << ") has a broker entry now; give it a fixture";
        }
    }
    for (const auto& [kt, row] : excepted) {
        EXPECT_TRUE(reference.count(kt)) << "INDEX line " << row->line << ": " << describe(kt)
                                         << " is not a class tag of the source";
        EXPECT_FALSE(covered.count(kt)) << "INDEX line " << row->line << ": " << describe(kt)
                                        << " has a fixture; drop the reason";
    }
}

// The record fixtures and the saved models named in INDEX exist, and every
// fixture file is named there.
TEST_F(FixtureIndex, NamesEveryFixtureFile) {
    std::set<std::string> named;
    for (const IndexRow& row : readIndex()) {
        if (row.fixture == "-") continue;
        if (row.isRecord())
            named.insert(row.fixture);
        else
            named.insert(row.fixture + ".vesk.gz");
    }
    std::set<std::string> present;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder())) {
        const std::string relative = std::filesystem::relative(entry.path(), folder()).string();
        if (relative.ends_with(".rec") || (relative.ends_with(".vesk.gz") && !relative.ends_with("_resaved.vesk.gz")))
            present.insert(relative);
    }
    for (const std::string& file : named) EXPECT_TRUE(present.count(file)) << "INDEX names " << file << ", which is missing";
    for (const std::string& file : present) EXPECT_TRUE(named.count(file)) << file << " is not named in INDEX";
}

TEST_F(FixtureIndex, EachSavedModelMakesTheClassesItsRowsName) {
    std::map<std::string, std::set<KindTag>> expected;
    for (const IndexRow& row : readIndex())
        if (row.fixture != "-" && !row.isRecord()) expected[row.fixture].insert(row.kindTag);
    ASSERT_FALSE(expected.empty());
    ScratchFolder scratch("restart_fixture_index");
    for (const auto& [fixture, rows] : expected) {
        const std::filesystem::path file = scratch.path / (fixture + ".vesk");
        std::filesystem::create_directories(file.parent_path());  // older/NAME
        writeBytes(file, gunzip(folder() / (fixture + ".vesk.gz")));
        Domain domain;
        RecordingBroker broker;
        ASSERT_EQ(restart::read(domain, file.string(), broker), 0) << fixture;
        EXPECT_GT(domain.getNumElements(), 0) << fixture;
        for (const KindTag& kt : rows)
            EXPECT_TRUE(componentKinds.count(kt.first) || broker.made.count(kt)) << fixture << ": INDEX names " << describe(kt)
                                               << ", which the restart did not make";
        for (const KindTag& kt : broker.made)
            EXPECT_TRUE(rows.count(kt)) << fixture << ": the restart made " << describe(kt)
                                        << ", which INDEX does not name for it";
    }
}

}  // namespace
}  // namespace restart_fixtures

namespace restart_fixtures {
namespace {

// A file of the layout before the acceleration fields and the saving stage's
// load patterns were kept still reads, without either; the same model saved
// by this build brings both back. make_loads.zuv defines field 1 (g down)
// and adds every pattern in its one stage.
TEST_F(FixtureIndex, AFileOfTheEarlierLayoutReadsWithoutTheSectionsItLacks) {
    ScratchFolder scratch("restart_fixture_older");
    struct Case {
        const char* fixture;
        bool sections;
    } const cases[] = {{"older/loads", false}, {"loads", true}};
    for (const Case& c : cases) {
        const std::filesystem::path file = scratch.path / "model.vesk";
        writeBytes(file, gunzip(folder() / (std::string(c.fixture) + ".vesk.gz")));
        Domain domain;
        std::optional<std::vector<int>> stagePatterns = std::vector<int>{-1};
        ASSERT_EQ(restart::read(domain, file.string(), the_serialize_broker, nullptr, &stagePatterns), 0) << c.fixture;
        EXPECT_GT(domain.getNumElements(), 0) << c.fixture;
        AccelerationField* field = domain.getAccelerationField(1);
        EXPECT_EQ(field != nullptr, c.sections) << c.fixture;
        if (field != nullptr) {
            EXPECT_DOUBLE_EQ(field->getAccelerationFieldVector()(2), -9.81);
        }
        EXPECT_EQ(stagePatterns.has_value(), c.sections) << c.fixture;
        if (stagePatterns) {
            EXPECT_EQ(static_cast<int>(stagePatterns->size()), domain.getNumLoadPatterns());
        }
    }
}

}  // namespace
}  // namespace restart_fixtures

namespace restart_fixtures {
namespace {

// A file written before restart files kept the damping that the records of
// the trusses, the lumped-mass and pinned-fixed beams, the shear columns,
// the links and the bearings leave out reads as before, and names, once,
// the elements that come back without damping: those whose records say
// nothing of it (the links' and the bearing's records carry a part, which
// shows they had none in make_line_elements.zuv), and that the damping must
// be defined again (a restart file holds no damping definitions: "add
// damping No 1 to element No 1;" alone is refused after it). The same model
// saved by this build keeps it, and says nothing.
TEST_F(FixtureIndex, AFileOfTheLayoutWithoutElementDampingNamesTheElementsItHoldsNoneFor) {
    ScratchFolder scratch("restart_fixture_older_damping");
    for (const char* fixture : {"older/line_elements", "line_elements"}) {
        SCOPED_TRACE(fixture);
        const std::filesystem::path file = scratch.path / "model.vesk";
        writeBytes(file, gunzip(folder() / (std::string(fixture) + ".vesk.gz")));
        Domain domain;
        testing::internal::CaptureStderr();
        ASSERT_EQ(restart::read(domain, file.string(), the_serialize_broker), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(domain.getNumElements(), 18);
        const std::string named = "elements 1 (truss), 101 (truss), 201 (truss), 301 (truss), 401 (ShearBeam), 901 "
                                  "(beam_elastic_lumped_mass), 1301 (beam_9dof_elastic) come "
                                  "back without damping, and the file holds no damping definitions: define it "
                                  "again and give it to those that had some (add damping No ... type ...; then add "
                                  "damping No ... to element No ...;).";
        if (std::string(fixture) == "line_elements") {
            EXPECT_EQ(said.find("without damping"), std::string::npos) << said;
            continue;
        }
        EXPECT_NE(said.find("was written before restart files kept the damping of every element: " + named),
                  std::string::npos)
            << said;
        EXPECT_EQ(said.find("without damping"), said.rfind("without damping")) << "said more than once:\n" << said;
    }
}

}  // namespace
}  // namespace restart_fixtures

namespace restart_fixtures {
namespace {

// The beam-column on the elastic section (element 1601 of
// make_line_elements.zuv, a cantilever pushed at its tip) read back from a
// file of this layout writes, as its strain energy, 1/2 u' K u of the state
// saved (the sum of its steps before the save); one of the layout before the
// records kept the energies reads as before, its totals not known (NaN).
// Either way the sections count the next step from the state saved: a
// commit that moves nothing adds nothing (a section of the older layout,
// which holds no committed deformation, takes the restored one).
TEST_F(FixtureIndex, ABeamColumnReadBackKeepsItsEnergyTotalsWhereTheFileHoldsThem) {
    ScratchFolder scratch("restart_fixture_beam_energies");
    const struct {
        const char* fixture;
        bool totals;
    } cases[] = {{"older/line_elements_before_beam_energies", false}, {"line_elements", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::filesystem::path file = scratch.path / "model.vesk";
        writeBytes(file, gunzip(folder() / (std::string(c.fixture) + ".vesk.gz")));
        Domain domain;
        ASSERT_EQ(restart::read(domain, file.string(), the_serialize_broker), 0);
        auto* beam = dynamic_cast<DispBeamColumn3d*>(domain.getElement(1601));
        ASSERT_NE(beam, nullptr);
        const Matrix K = beam->getTangentStiff();
        double u[12];
        for (int a = 0; a < 2; ++a) {
            const Vector& d = domain.getNode(1601 + a)->getTrialDisp();
            for (int k = 0; k < 6; ++k) u[6 * a + k] = d(k);
        }
        double U = 0.0;
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j) U += 0.5 * u[i] * K(i, j) * u[j];
        ASSERT_GT(U, 0.0);
        beam->getEnergyDensityElementOutput();
        const std::vector<float> read = beam->getEnergyElementOutput();
        if (c.totals) {
            EXPECT_NEAR(read[3], U, 1e-5 * U);
        } else {
            EXPECT_TRUE(std::isnan(read[3])) << read[3];
            EXPECT_TRUE(std::isnan(read[9])) << read[9];
        }
        ASSERT_EQ(beam->update(), 0);
        beam->commitState();
        beam->getEnergyDensityElementOutput();
        EXPECT_NEAR(beam->getEnergyElementOutput()[2], 0.0, 1e-9 * U) << "a step that moves nothing";
    }
}

}  // namespace
}  // namespace restart_fixtures

namespace restart_fixtures {
namespace {

// Read back from a file of this layout, the plane quadrilateral (element 601
// of make_shells.zuv, a wall pushed within its elastic range) writes as its
// strain energy 1/2 u' K u of the state saved, and the truss of
// uniaxial_steel02 (element 201 of make_line_elements.zuv, 2 m) A L s^2 / (2 E0)
// of the stress s of its material, the elastic energy its law stores; the
// truss of uniaxial_concrete02 (element 301) writes its sums (numbers). Read
// from a file of the layout before their records kept the totals, each reads
// as before: its totals are not known (NaN). The quadrilateral read from a
// file of the layout before its record kept its damping work knows its
// strain energy and not its damping work (NaN; that record's fourth total
// of a point is its material's input work, which is no damping work). A
// commit that moves nothing adds nothing.
TEST_F(FixtureIndex, QuadAndCountingTrussReadBackKeepTheirEnergyTotalsWhereTheFileHoldsThem) {
    ScratchFolder scratch("restart_fixture_quad_truss_energies");
    enum Kind { quad, steelTruss, concreteTruss };
    const struct {
        const char* fixture;
        int element;
        Kind kind;
        bool totals;
        bool dampingWork;  // whether its damping work's total is known
    } cases[] = {{"older/shells_before_quad_energies", 601, quad, false, false},
                 {"older/shells_before_quad_damping", 601, quad, true, false},
                 {"shells", 601, quad, true, true},
                 {"older/line_elements_before_beam_energies", 201, steelTruss, false, true},
                 {"line_elements", 201, steelTruss, true, true},
                 {"older/line_elements_before_beam_energies", 301, concreteTruss, false, true},
                 {"line_elements", 301, concreteTruss, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + ", element " + std::to_string(c.element));
        const std::filesystem::path file = scratch.path / "model.vesk";
        writeBytes(file, gunzip(folder() / (std::string(c.fixture) + ".vesk.gz")));
        Domain domain;
        ASSERT_EQ(restart::read(domain, file.string(), the_serialize_broker), 0);
        Element* element = domain.getElement(c.element);
        ASSERT_NE(element, nullptr);
        double U = 0.0;
        if (c.kind == quad) {
            ASSERT_NE(dynamic_cast<FourNodeQuad*>(element), nullptr);
            const Matrix K = element->getTangentStiff();
            const ID& nodes = element->getExternalNodes();
            std::vector<double> u;
            for (int a = 0; a < nodes.size(); ++a) {
                const Vector& d = domain.getNode(nodes(a))->getTrialDisp();
                for (int k = 0; k < d.size(); ++k) u.push_back(d(k));
            }
            ASSERT_EQ(static_cast<int>(u.size()), K.rowCount());
            for (std::size_t i = 0; i < u.size(); ++i)
                for (std::size_t j = 0; j < u.size(); ++j) U += 0.5 * u[i] * K(i, j) * u[j];
        } else if (c.kind == steelTruss) {
            ASSERT_NE(dynamic_cast<Truss*>(element), nullptr);
            const ID& nodes = element->getExternalNodes();
            const Vector& x1 = domain.getNode(nodes(0))->getCrds();
            const Vector& x2 = domain.getNode(nodes(1))->getCrds();
            double L2 = 0.0;
            for (int k = 0; k < 3; ++k) L2 += (x2(k) - x1(k)) * (x2(k) - x1(k));
            const double A = 1e-4, L = std::sqrt(L2), E0 = 200e9;
            const double s = element->getElementOutput()[1] / A;
            U = A * L * s * s / (2.0 * E0);
        }
        element->getEnergyDensityElementOutput();
        const std::vector<float> read = element->getEnergyElementOutput();
        if (!c.totals) {
            for (int row : {3, 5, 7}) EXPECT_TRUE(std::isnan(read[row])) << "row " << row << ": " << read[row];
        } else if (c.kind == concreteTruss) {
            for (int row : {3, 5, 7}) EXPECT_FALSE(std::isnan(read[row])) << "row " << row;
            EXPECT_GT(read[3], 0.0);
        } else {
            ASSERT_GT(U, 0.0);
            EXPECT_NEAR(read[3], U, 1e-5 * U);
        }
        // The wall is not damped: a damping work it knows is 0.
        if (c.dampingWork)
            EXPECT_EQ(read[9], 0.0f);
        else
            EXPECT_TRUE(std::isnan(read[9])) << read[9];
        element->energiesWritten();
        ASSERT_EQ(element->update(), 0);
        element->commitState();
        element->getEnergyDensityElementOutput();
        EXPECT_NEAR(element->getEnergyElementOutput()[2], 0.0, 1e-9 * std::max(U, 1.0)) << "a step that moves nothing";
    }
}

}  // namespace
}  // namespace restart_fixtures
