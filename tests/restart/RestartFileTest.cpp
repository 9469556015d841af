#include <gtest/gtest.h>

#include <boost/crc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "../numerics/TestValues.h"
#include "../domain/TestSpring.h"
#include "domain/AccelerationField.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/LoadPattern.h"
#include "domain/MP_Constraint.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/patterns/ConstantSeries.h"
#include "domain/patterns/EarthquakePattern.h"
#include "domain/patterns/ForceTimeHistory.h"
#include "domain/patterns/GroundMotion.h"
#include "domain/patterns/ImposedMotionSP.h"
#include "domain/patterns/PathSeries.h"
#include "domain/patterns/PathTimeSeries.h"
#include "domain/Damping.h"
#include "elements/beams/Truss.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"
#include "restart/RestartFile.h"
#include "../domain/restart_files.h"

namespace {

// The class tag the spring below is saved under: a truss's. The tests of a
// saved spring put its maker in the truss's place in the broker and give the
// truss its place back when they end.
constexpr int savedSpringClass = 88;

// A spring along x between two 3-DOF nodes, stiffness k, lumped mass m/2 per
// node, with a restart record: an ID (tag, node 1, node 2) and a Vector (k, m).
class SavedSpring : public Element {
public:
    SavedSpring() : SavedSpring(0, 0, 0, 0.0, 0.0) {}
    SavedSpring(int tag, int node1, int node2, double k, double m)
        : Element(tag, savedSpringClass), connectivity(ids({node1, node2})), dofs(ids({3, 3})), K(6, 6), M(6, 6),
          force(6), load(6), k(k), m(m) {
        build();
    }

    int getNumExternalNodes() const override { return 2; }
    const ID& getExternalNodes() override { return connectivity; }
    Node** getNodePtrs() override { return nodes; }
    int getNumDOF() override { return 6; }
    const ID& getDofList() override { return dofs; }
    void setDomain(Domain* domain) override {
        Element::setDomain(domain);
        for (int i = 0; i < 2; ++i) nodes[i] = domain->getNode(connectivity(i));
    }
    int revertToLastCommit() override { return 0; }
    const Matrix& getTangentStiff() override { return K; }
    const Matrix& getInitialStiff() override { return K; }
    const Matrix& getMass() override { return M; }
    void zeroLoad() override { load.Zero(); }
    int addLoad(ElementalLoad*, double) override { return -1; }
    int addInertiaLoadToUnbalance(const Vector&) override { return 0; }
    const Vector& getResistingForce() override {
        Vector u(6);
        for (int node = 0; node < 2; ++node)
            for (int i = 0; i < 3; ++i) u(3 * node + i) = nodes[node]->getTrialDisp()(i);
        force.addMatrixVector(0.0, K, u, 1.0);
        return force;
    }

    int sendSelf(int commitTag, Channel& channel) override {
        ID data = ids({getTag(), connectivity(0), connectivity(1)});
        if (channel.sendID(0, commitTag, data) < 0) return -1;
        return channel.sendVector(0, commitTag, vec({k, m})) < 0 ? -1 : 0;
    }
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) override {
        ID data;
        Vector values(2);
        if (channel.receiveID(0, commitTag, data) < 0 || data.size() != 3) return -1;
        if (channel.receiveVector(0, commitTag, values) < 0) return -1;
        setTag(data(0));
        connectivity = ids({data(1), data(2)});
        k = values(0);
        m = values(1);
        build();
        return 0;
    }

private:
    void build() {
        K.Zero();
        M.Zero();
        K(0, 0) = K(3, 3) = k;
        K(0, 3) = K(3, 0) = -k;
        for (int i = 0; i < 6; ++i) M(i, i) = m / 2.0;
    }

    ID connectivity, dofs;
    Node* nodes[2] = {nullptr, nullptr};
    Matrix K, M;
    Vector force, load;
    double k, m;
};

// The model of the round trip: nodes 1, 2, 3 on x, springs 1-2 and 2-3, node 1
// fixed, node 3 tied to node 2 in y, one pattern per kind of series, a
// uniform excitation, an imposed motion of node 3 in z and two force
// histories (linear on node 3 in x, step-based values on node 2 in z), at
// committed time 0.4 of a transient stage.
class DomainRestart : public RestartFileTest {
protected:
    void SetUp() override {
        RestartFileTest::SetUp();
        BrokerEntries<Element>::remove(savedSpringClass);
        BrokerEntries<Element>::add(savedSpringClass, []() -> Element* { return new SavedSpring(); });
    }
    void TearDown() override {
        BrokerEntries<Element>::remove(savedSpringClass);
        BrokerEntries<Element>::add(Truss::classTag, []() -> Element* { return new Truss(); });
        RestartFileTest::TearDown();
    }

    void build(Domain& d) {
        for (int i = 1; i <= 3; ++i) {
            auto* node = new Node(i, 3, i - 1.0, 0.0, 0.0);
            Matrix mass(3, 3);
            for (int j = 0; j < 3; ++j) mass(j, j) = 2.0 * i;
            node->setMass(mass);
            ASSERT_TRUE(d.addNode(node));
        }
        ASSERT_TRUE(d.addElement(new SavedSpring(1, 1, 2, 100.0, 2.0)));
        ASSERT_TRUE(d.addElement(new SavedSpring(2, 2, 3, 50.0, 2.0)));
        for (int dof = 0; dof < 3; ++dof) ASSERT_TRUE(d.addSP_Constraint(new SP_Constraint(0, 1, dof, 0.0, true)));
        ASSERT_TRUE(d.addMP_Constraint(new MP_Constraint(0, 2, 3, Matrix(1, "identity"), ids({1}), ids({1}))));

        TimeSeries* series[4] = {new LinearSeries(2.0), new ConstantSeries(0.5),
                                 new PathSeries(vec({0.0, 1.0, 4.0}), 0.5, 1.0),
                                 new PathTimeSeries(vec({0.0, 2.0, -1.0}), vec({0.0, 0.5, 1.0}), 3.0)};
        for (int p = 0; p < 4; ++p) {
            auto* pattern = new LoadPattern(p + 1);
            pattern->setTimeSeries(series[p]);
            ASSERT_TRUE(d.addLoadPattern(pattern));
            ASSERT_TRUE(d.addNodalLoad(new NodalLoad(p + 1, 2 + p % 2, vec({1.0, 0.5 * p, -1.0}), false), p + 1));
        }
        ASSERT_TRUE(d.addSP_Constraint(new SP_Constraint(0, 2, 2, 0.01, false), 1));
        ASSERT_EQ(d.addAccelerationField(new AccelerationField(4, 0.5, 0.0, -9.81)), 0);
        auto* motion = new GroundMotion(nullptr, nullptr, new PathSeries(vec({0.0, 1.0, -1.0, 0.0}), 0.25, 9.81));
        ASSERT_TRUE(d.addLoadPattern(new UniformExcitation(*motion, 0, 5, 0.0)));
        auto* support = new MultiSupportPattern(6);
        auto* imposed = new GroundMotion(new PathSeries(vec({0.0, 0.01, 0.03}), 0.5, 1.0),
                                         new PathSeries(vec({0.0, 0.1, 0.2}), 0.5, 1.0),
                                         new PathSeries(vec({0.0, 1.0, 0.5}), 0.5, 1.0));
        ASSERT_EQ(support->addMotion(*imposed, 6), 0);
        ASSERT_TRUE(support->addSP_Constraint(new ImposedMotionSP(0, 3, 2, *imposed, 6, false)));
        ASSERT_TRUE(d.addLoadPattern(support));
        ASSERT_TRUE(d.addLoadPattern(new Linear_Force_TimeHistory(7, 3, 1, 5.0)));
        ASSERT_TRUE(d.addLoadPattern(
            new PathSeries_Force_TimeHistory(8, 2, 3, 0.25, 2.0, std::vector<double>{0.0, 1.0, 3.0, 2.0, 5.0})));

        d.applyLoad(0.4);
        d.getNode(2)->setTrialDisp(vec({0.01, 0.02, 0.0}));
        d.getNode(3)->setTrialDisp(vec({0.03, 0.02, 0.0}));
        d.getNode(3)->setTrialVel(vec({0.5, 0.0, 0.0}));
        d.commit();
        d.setCommittedTime(0.4);
        d.setCurrentTime(0.4);
        d.set_analysis_type(2);
    }

    // Loads, constraint values and element forces of a step at time t.
    struct Step {
        std::vector<Vector> loads;
        std::vector<double> spValues;
        std::vector<Vector> forces;
        std::vector<Vector> trialDisps;
    };
    static Step stepAt(Domain& d, double t) {
        Step s;
        d.applyLoad(t);
        for (int i = 1; i <= 3; ++i) s.loads.push_back(d.getNode(i)->getUnbalancedLoadIncInertia());
        SP_ConstraintIter& sps = d.getDomainAndLoadPatternSPs();
        // An imposed motion writes its node's state itself (compared below);
        // the value it reports is a cache of its last application.
        while (SP_Constraint* sp = sps())
            if (sp->getClassTag() == SP_Constraint::classTag) s.spValues.push_back(sp->getValue());
        for (int e = 1; e <= 2; ++e) s.forces.push_back(d.getElement(e)->getResistingForce());
        for (int i = 1; i <= 3; ++i) s.trialDisps.push_back(d.getNode(i)->getTrialDisp());
        return s;
    }

    static void expectSameStep(const Step& a, const Step& b) {
        ASSERT_EQ(a.loads.size(), b.loads.size());
        for (std::size_t i = 0; i < a.loads.size(); ++i)
            for (int j = 0; j < a.loads[i].size(); ++j)
                EXPECT_NEAR(a.loads[i](j), b.loads[i](j), 1e-12) << "node " << i + 1 << " DOF " << j;
        ASSERT_EQ(a.spValues.size(), b.spValues.size());
        for (std::size_t i = 0; i < a.spValues.size(); ++i) EXPECT_DOUBLE_EQ(a.spValues[i], b.spValues[i]);
        for (std::size_t e = 0; e < a.forces.size(); ++e)
            for (int j = 0; j < 6; ++j) EXPECT_NEAR(a.forces[e](j), b.forces[e](j), 1e-12);
        for (std::size_t i = 0; i < a.trialDisps.size(); ++i)
            for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(a.trialDisps[i](j), b.trialDisps[i](j)) << "node " << i + 1;
    }

    std::string saveFile() const { return path("dam") + "_s1_at_time_0.4second_RESTART.vesk"; }

    // The integration settings of the run (process-wide: method 2) and the
    // triple product 3, which a save writes after the model.
    inline static const Domain::ProductTable tripleProduct = {{0, {0, 0, 1, 1, 1, 1}}, {2, {1, 1, 2}}};
    inline static const std::vector<int> tripleProductVariances = {1, 1, 2}, tripleProductBaseSizes = {3, 1, 3};
    static void giveSettingsAndTripleProducts(Domain& d) {
        ASSERT_EQ(d.setConstitutiveIntegrationMethod(2, 1e-8, 1e-9, 30, 0.01, 0, 0.0, 0.0), 0);
        ASSERT_EQ(d.addTripleProduct(3, new Domain::ProductTable(tripleProduct)), 1);
        std::vector<int> variances = tripleProductVariances, sizes = tripleProductBaseSizes;
        ASSERT_EQ(d.addTripleProduct_PC1Variance(3, variances), 1);
        ASSERT_EQ(d.addTripleProduct_basesize(3, sizes), 1);
    }
};

TEST_F(DomainRestart, RestoredModelHasTheSameStateAndNextStep) {
    Domain original;
    build(original);
    testing::internal::CaptureStdout();
    ASSERT_EQ(restart::save(original, path("dam"), "s1"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " Saving Model to file " + saveFile() + " \n Model saved. \n");
    EXPECT_EQ(original.getCommitTag(), 0);

    // The file holds every pattern frozen at its factor of the save: byte for
    // byte the file of the same model frozen by hand.
    original.setLoadConstant();
    testing::internal::CaptureStdout();
    ASSERT_EQ(restart::save(original, path("frozen"), "s1"), 0);
    testing::internal::GetCapturedStdout();
    // (Each file ends with its own model name.)
    EXPECT_EQ(modelRecordOf(bytesOf(saveFile())),
              modelRecordOf(bytesOf(path("frozen") + "_s1_at_time_0.4second_RESTART.vesk")));

    Domain restored;
    const int cleared = restored.getClearCount();
    ASSERT_EQ(restart::read(restored, saveFile(), the_serialize_broker), 0);
    EXPECT_GT(restored.getClearCount(), cleared) << "the model replaced is not counted as cleared";
    EXPECT_EQ(restored.get_analysis_type(), 2);
    EXPECT_EQ(restored.getNumNodes(), 3);
    EXPECT_EQ(restored.getNumElements(), 2);
    EXPECT_EQ(restored.getNumSPs(), 3);
    EXPECT_EQ(restored.getNumMPs(), 1);
    EXPECT_EQ(restored.getNumLoadPatterns(), 8);
    EXPECT_DOUBLE_EQ(restored.getCurrentTime(), 0.4);
    EXPECT_DOUBLE_EQ(restored.getcommittedTime(), 0.4);
    EXPECT_EQ(restored.getMaxNodesTag(), original.getMaxNodesTag());
    EXPECT_EQ(restored.getMaxSPsTag(), original.getMaxSPsTag());
    EXPECT_EQ(restored.getMaxLoadPatternsTag(), 8);
    for (int i = 1; i <= 3; ++i) {
        Node* a = original.getNode(i);
        Node* b = restored.getNode(i);
        ASSERT_NE(b, nullptr);
        for (int j = 0; j < 3; ++j) {
            EXPECT_DOUBLE_EQ(b->getDisp()(j), a->getDisp()(j));
            EXPECT_DOUBLE_EQ(b->getVel()(j), a->getVel()(j));
            EXPECT_DOUBLE_EQ(b->getMass()(j, j), a->getMass()(j, j));
        }
    }
    // Node 3 knows again that pattern 6 imposes its motion; no other node has one.
    EXPECT_EQ(restored.getNode(3)->getImposedMotionLoadPattern(), std::vector<int>{6});
    EXPECT_TRUE(restored.getNode(1)->getImposedMotionLoadPattern().empty());
    EXPECT_TRUE(restored.getNode(2)->getImposedMotionLoadPattern().empty());

    // The restored model steps like the model frozen as a new stage freezes
    // it, also once the patterns' own flags are cleared again.
    expectSameStep(stepAt(original, 0.6), stepAt(restored, 0.6));
    for (Domain* d : {&original, &restored}) {
        LoadPatternIter& patterns = d->getLoadPatterns();
        while (LoadPattern* p = patterns()) p->unsetLoadConstant();
    }
    expectSameStep(stepAt(original, 0.6), stepAt(restored, 0.6));
    expectSameStep(stepAt(original, 0.85), stepAt(restored, 0.85));
}

// A save in the middle of a run leaves the model in use stepping as a model
// never saved: growing loads, force histories and imposed motions go on, and
// what was frozen before the save stays frozen.
TEST_F(DomainRestart, SaveInTheMiddleOfARunLeavesTheModelInUseAsItWas) {
    const std::vector<std::vector<int>> frozenBefore = {{}, {1, 6, 7, 8}};
    for (const auto& tags : frozenBefore) {
        SCOPED_TRACE(testing::Message() << tags.size() << " patterns frozen before the save");
        Domain saved, neverSaved;
        for (Domain* d : {&saved, &neverSaved}) {
            build(*d);
            for (int tag : tags) d->getLoadPattern(tag)->setLoadConstant();
        }
        testing::internal::CaptureStdout();
        ASSERT_EQ(restart::save(saved, path("dam"), "s1"), 0);
        testing::internal::GetCapturedStdout();
        for (int tag = 1; tag <= 8; ++tag)
            EXPECT_EQ(saved.getLoadPattern(tag)->isLoadConstant(), neverSaved.getLoadPattern(tag)->isLoadConstant())
                << "pattern " << tag;
        for (double t : {0.6, 0.85, 1.1}) {
            SCOPED_TRACE(t);
            expectSameStep(stepAt(saved, t), stepAt(neverSaved, t));
        }
    }
}

TEST_F(DomainRestart, SecondRecordThroughTheSameChannelUpdatesTheModelInPlace) {
    Domain original;
    build(original);
    {
        Serialization_output_Channel out(file);
        ASSERT_EQ(original.sendSelf(3, out), 3);
        original.getNode(3)->setTrialDisp(vec({0.07, 0.02, 0.0}));
        original.commit();
        original.setCommittedTime(0.5);
        ASSERT_EQ(original.sendSelf(4, out), 4);  // records only, no tables
    }
    Domain restored;
    read([&](Channel& in) {
        ASSERT_EQ(restored.receiveSelf(0, in, the_serialize_broker), 0);
        Node* first = restored.getNode(3);
        EXPECT_DOUBLE_EQ(first->getDisp()(0), 0.03);
        ASSERT_EQ(restored.receiveSelf(0, in, the_serialize_broker), 0);
        EXPECT_EQ(restored.getNode(3), first);  // the same node object, read again
        EXPECT_DOUBLE_EQ(first->getDisp()(0), 0.07);
    });
    EXPECT_DOUBLE_EQ(restored.getcommittedTime(), 0.5);
}

TEST_F(DomainRestart, EmptyModelKeepsItsTimeAndLargestTags) {
    Domain original;
    ASSERT_TRUE(original.addNode(new Node(40, 3, 0.0, 0.0, 0.0)));
    delete original.removeNode(40);
    original.setCommittedTime(2.5);
    original.set_analysis_type(1);
    testing::internal::CaptureStdout();
    ASSERT_EQ(restart::save(original, path("empty"), "s"), 0);
    testing::internal::GetCapturedStdout();
    const std::string name = path("empty") + "_s_at_load_factor_2.5_RESTART.vesk";
    const auto content = bytesOf(name);
    // type, header, time; then the model's name and the other sections, the
    // checksum last: the CRC-32 of every byte before it.
    const std::string model = path("empty");
    EXPECT_EQ(std::string(content.begin(), content.begin() + 8), "VESKSAVE");
    const std::size_t record = 8u + 4u + 8u + 100u + 8u + 8u;
    const auto sections = sectionsOf(content, record);
    ASSERT_GE(sections.size(), 2u);
    EXPECT_EQ(sections.front(), std::make_pair(std::string("MODELNAM"), model));
    EXPECT_EQ(sections.back().first, "CHECKSUM");
    boost::crc_32_type crc;
    crc.process_bytes(content.data(), content.size() - 4);
    const std::uint32_t sum = crc.checksum();
    EXPECT_EQ(sections.back().second, std::string(reinterpret_cast<const char*>(&sum), 4));
    ByteReader r{content};
    r.pos = 8;
    EXPECT_EQ(r.i32(), 1);
    EXPECT_EQ(r.u64(), 25u);
    r.pos += 4;
    for (int k = 0; k < 5; ++k) EXPECT_EQ(r.i32(), 0);

    Domain restored;
    ASSERT_EQ(restart::read(restored, name, the_serialize_broker), 0);
    EXPECT_DOUBLE_EQ(restored.getcommittedTime(), 2.5);
    EXPECT_EQ(restored.getMaxNodesTag(), 40);
    EXPECT_EQ(restored.getNumNodes(), 0);
}

TEST_F(DomainRestart, FileNameTellsTheAnalysisAndTheTime) {
    struct Case {
        int type;
        double time;
        const char* part;
        bool complains;
    };
    const Case cases[] = {{1, 0.75, "_at_load_factor_0.75", false},
                          {2, 12.0, "_at_time_12.second", false},
                          {3, 0.3, "_eigen", false},
                          {5, 0.0, "_at_time_0.second_subdomain_", false},
                          {0, 1.0, "_", true}};
    for (const Case& c : cases) {
        Domain d;
        d.set_analysis_type(c.type);
        d.setCommittedTime(c.time);
        testing::internal::CaptureStderr();
        EXPECT_EQ(restart::fileName(d, "dam", "s1"), std::string("dam_s1") + c.part + "_RESTART.vesk");
        EXPECT_EQ(testing::internal::GetCapturedStderr().empty(), !c.complains) << c.type;
    }
}

TEST_F(DomainRestart, ModelThatCannotBeWrittenWholeLeavesNoFile) {
    Domain d;
    ASSERT_TRUE(d.addNode(new Node(1, 3, 0.0, 0.0, 0.0)));
    ASSERT_TRUE(d.addNode(new Node(2, 3, 1.0, 0.0, 0.0)));
    ASSERT_TRUE(d.addElement(new TestSpring(1, 1, 2, 1.0, 1.0)));  // has no restart record
    auto* pattern = new LoadPattern(1);
    pattern->setTimeSeries(new LinearSeries(1.0));
    ASSERT_TRUE(d.addLoadPattern(pattern));
    d.set_analysis_type(1);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(restart::save(d, path("m"), "s"), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no restart file was kept"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path("m") + "_s_at_load_factor_0._RESTART.vesk"));
    EXPECT_FALSE(pattern->isLoadConstant()) << "the failed save left the pattern frozen";
}

// The file is written under the name FILE.part and takes its name whole: a
// save that fails (as a kill would) leaves the earlier file of the name as
// it was, and no part file.
TEST_F(DomainRestart, FailedSaveKeepsTheEarlierFileWhole) {
    Domain d;
    ASSERT_TRUE(d.addNode(new Node(1, 3, 0.0, 0.0, 0.0)));
    d.set_analysis_type(1);
    const std::string name = path("m") + "_s_at_load_factor_0._RESTART.vesk";
    testing::internal::CaptureStdout();
    ASSERT_EQ(restart::save(d, path("m"), "s"), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(std::filesystem::exists(name + ".part"));
    std::ifstream in(name, std::ios::binary);
    const std::string earlier((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    ASSERT_FALSE(earlier.empty());

    ASSERT_TRUE(d.addNode(new Node(2, 3, 1.0, 0.0, 0.0)));
    ASSERT_TRUE(d.addElement(new TestSpring(1, 1, 2, 1.0, 1.0)));  // has no restart record
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(restart::save(d, path("m"), "s"), -1);
    testing::internal::GetCapturedStdout();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the earlier file of that name is left as it was"), std::string::npos) << said;
    std::ifstream again(name, std::ios::binary);
    const std::string now((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_EQ(now, earlier) << "the failed save changed the earlier file";
    EXPECT_FALSE(std::filesystem::exists(name + ".part"));
}

TEST_F(DomainRestart, UnwritableFileIsReported) {
    Domain d;
    d.set_analysis_type(1);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(restart::save(d, path("no/such/folder/m"), "s"), -1);
    testing::internal::GetCapturedStdout();
    // Named with the folder that is not there, not with the byte counts of
    // writes to a stream that never opened.
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("could not be made: the folder "), std::string::npos) << said;
    EXPECT_NE(said.find("/no does not exist (No such file or directory)"), std::string::npos) << said;
    EXPECT_EQ(said.find("Failed to write"), std::string::npos) << said;
}

// What the records leave out travels after them: the integration settings
// the run gave (restored by a run that gives none, kept by one that gives
// its own) and the triple products, which join a model that lacks their
// tags before its elements, and leave a product the model holds as it is.
TEST_F(DomainRestart, SettingsAndTripleProductsTravelAfterTheModel) {
    Domain original;
    build(original);
    ASSERT_NO_FATAL_FAILURE(giveSettingsAndTripleProducts(original));
    const Domain::ProductTable& table = tripleProduct;
    const std::vector<int> &variances = tripleProductVariances, &sizes = tripleProductBaseSizes;
    testing::internal::CaptureStdout();
    ASSERT_EQ(restart::save(original, path("dam"), "s1"), 0);
    testing::internal::GetCapturedStdout();

    const auto content = bytesOf(saveFile());
    const auto sections = sectionsOf(content, modelRecordOf(content).size());
    ASSERT_EQ(sections.size(), 6u);
    EXPECT_EQ(sections[1].first, "INTEGSET");
    const std::vector<unsigned char> settings(sections[1].second.begin(), sections[1].second.end());
    ByteReader r{settings};
    EXPECT_EQ(r.i32(), 2);
    EXPECT_EQ(r.f64(), 1e-8);
    EXPECT_EQ(r.f64(), 1e-9);
    EXPECT_EQ(r.i32(), 30);
    EXPECT_EQ(sections[2].first, "PCTRIPLE");

    Domain restored;
    testing::internal::CaptureStdout();
    ASSERT_EQ(restart::read(restored, saveFile(), the_serialize_broker), 0);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(restored.getTripleProduct(3), nullptr);
    EXPECT_EQ(*restored.getTripleProduct(3), table);
    EXPECT_EQ(restored.getTripleProduct_PC1Variance(3), variances);
    EXPECT_EQ(restored.getTripleProduct_basesize(3), sizes);

    Domain holding;
    const Domain::ProductTable own = {{0, {0, 0, 7}}};
    ASSERT_EQ(holding.addTripleProduct(3, new Domain::ProductTable(own)), 1);
    ASSERT_EQ(holding.setConstitutiveIntegrationMethod(1, 1e-6, 1e-6, 10, 0.01, 0, 0.0, 0.0), 0);
    testing::internal::CaptureStdout();
    ASSERT_EQ(restart::read(holding, saveFile(), the_serialize_broker), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("integration settings given in this run are kept"),
              std::string::npos);
    EXPECT_EQ(*holding.getTripleProduct(3), own);
    ASSERT_TRUE(Domain::getIntegrationValues());
    EXPECT_EQ(Domain::getIntegrationValues()->method, 1);
}

// The acceleration fields travel after the model, and so do the tags of the
// saving stage's patterns: those that no stage start had held before the
// save recorded every pattern held.
TEST_F(DomainRestart, AccelerationFieldsAndTheSavingStagesPatternsTravelAfterTheModel) {
    Domain original;
    build(original);
    for (int held : {2, 5, 7}) original.getLoadPattern(held)->setLoadConstant();
    testing::internal::CaptureStdout();
    ASSERT_EQ(restart::save(original, path("dam"), "s1"), 0);
    testing::internal::GetCapturedStdout();
    const auto content = bytesOf(saveFile());
    std::map<std::string, std::string> sections;
    for (const auto& [mark, bytes] : sectionsOf(content, modelRecordOf(content).size())) sections[mark] = bytes;
    ASSERT_EQ(sections.count("ACCFIELD"), 1u);
    const std::vector<unsigned char> fields(sections["ACCFIELD"].begin(), sections["ACCFIELD"].end());
    ByteReader f{fields};
    EXPECT_EQ(f.next<std::uint32_t>(), 1u);
    EXPECT_EQ(f.i32(), 4);
    EXPECT_EQ(f.f64(), 0.5);
    EXPECT_EQ(f.f64(), 0.0);
    EXPECT_EQ(f.f64(), -9.81);
    ASSERT_EQ(sections.count("STAGEPAT"), 1u);
    const std::vector<unsigned char> tags(sections["STAGEPAT"].begin(), sections["STAGEPAT"].end());
    ByteReader t{tags};
    ASSERT_EQ(t.next<std::uint32_t>(), 5u);
    for (int tag : {1, 3, 4, 6, 8}) EXPECT_EQ(t.i32(), tag);

    Domain restored;
    std::optional<std::vector<int>> stagePatterns;
    testing::internal::CaptureStdout();
    ASSERT_EQ(restart::read(restored, saveFile(), the_serialize_broker, nullptr, &stagePatterns), 0);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(stagePatterns);
    EXPECT_EQ(*stagePatterns, (std::vector<int>{1, 3, 4, 6, 8}));
    AccelerationField* field = restored.getAccelerationField(4);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getAccelerationFieldVector()(0), 0.5);
    EXPECT_EQ(field->getAccelerationFieldVector()(2), -9.81);
    // The model in use goes on with its patterns as they were.
    EXPECT_TRUE(original.getLoadPattern(1)->captureConstantState().loadConstant == 0);
}

// What a transient run left of its equation of motion travels by node when
// the save is given it, for the nodes the model holds (a node removed after
// the run, here 7, has none to go on with), and a file saved without it
// brings none back.
TEST_F(DomainRestart, TheSavingRunsEndTravelsAfterTheModelWhenGiven) {
    Domain original;
    build(original);
    const restart_trailer::NodeRows rows = {{1, {0.25, -1.5, 0.0}}, {3, {3.0, 0.5, -2.0}}};
    restart_trailer::NodeRows given = rows;
    given.insert(given.begin() + 1, {7, {4.0, 4.0, 4.0}});
    testing::internal::CaptureStdout();
    ASSERT_EQ(restart::save(original, path("dam"), "s1", &given), 0);
    testing::internal::GetCapturedStdout();
    const auto content = bytesOf(saveFile());
    std::map<std::string, std::string> sections;
    for (const auto& [mark, bytes] : sectionsOf(content, modelRecordOf(content).size())) sections[mark] = bytes;
    ASSERT_EQ(sections.count("RUNDEFCT"), 1u);
    const std::vector<unsigned char> payload(sections["RUNDEFCT"].begin(), sections["RUNDEFCT"].end());
    ByteReader r{payload};
    EXPECT_EQ(r.next<std::uint32_t>(), 2u);
    EXPECT_EQ(r.i32(), 1);
    EXPECT_EQ(r.next<std::uint32_t>(), 3u);
    EXPECT_EQ(r.f64(), 0.25);
    EXPECT_EQ(r.f64(), -1.5);
    EXPECT_EQ(r.f64(), 0.0);
    EXPECT_EQ(r.i32(), 3);
    EXPECT_EQ(r.next<std::uint32_t>(), 3u);
    EXPECT_EQ(r.f64(), 3.0);
    EXPECT_EQ(r.f64(), 0.5);
    EXPECT_EQ(r.f64(), -2.0);

    Domain restored;
    std::optional<restart_trailer::NodeRows> read;
    testing::internal::CaptureStdout();
    ASSERT_EQ(restart::read(restored, saveFile(), the_serialize_broker, nullptr, nullptr, &read), 0);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, rows);

    testing::internal::CaptureStdout();
    ASSERT_EQ(restart::save(original, path("dam"), "s1"), 0);
    testing::internal::GetCapturedStdout();
    Domain again;
    testing::internal::CaptureStdout();
    ASSERT_EQ(restart::read(again, saveFile(), the_serialize_broker, nullptr, nullptr, &read), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(read);
}

// ---------------------------------------------------------------- damaged files

class DamagedRestart : public DomainRestart {
protected:
    void SetUp() override {
        DomainRestart::SetUp();
        Domain original;
        build(original);
        testing::internal::CaptureStdout();
        ASSERT_EQ(restart::save(original, path("dam"), "s1"), 0);
        testing::internal::GetCapturedStdout();
        good = bytesOf(saveFile());
        ASSERT_TRUE(inUse.addNode(new Node(99, 2, 5.0, 5.0, 5.0)));
    }

    // Restarts the model in use from the bytes; checks the result and that a
    // refused file left the model as it was. Returns what was printed.
    std::string restartFrom(const std::vector<unsigned char>& content) {
        writeBytes(file, content);
        const int cleared = inUse.getClearCount();
        std::string kept = "the name before";
        testing::internal::CaptureStderr();
        EXPECT_EQ(restart::read(inUse, file, the_serialize_broker, &kept), -1);
        EXPECT_EQ(inUse.getClearCount(), cleared) << "the model in use counts as cleared";
        EXPECT_EQ(kept, "the name before");
        EXPECT_EQ(inUse.getNumNodes(), 1);
        EXPECT_NE(inUse.getNode(99), nullptr);
        EXPECT_EQ(inUse.getNumLoadPatterns(), 0);
        return testing::internal::GetCapturedStderr();
    }

    // The file as the layout before the head mark and the checksum wrote it:
    // the model's record alone, without the mark.
    static std::vector<unsigned char> earlierLayoutOf(const std::vector<unsigned char>& content) {
        const std::vector<unsigned char> record = modelRecordOf(content);
        return {record.begin() + 8, record.end()};
    }

    // The file with `value` written at `at`; `sealed` false: of the model
    // alone (the earlier layout, read unchecked, where the reader's own
    // checks have to find the damage).
    template <class T>
    std::vector<unsigned char> patched(std::size_t at, T value, bool sealed = true) const {
        auto content = sealed ? good : earlierLayoutOf(good);
        std::memcpy(content.data() + at, &value, sizeof value);
        return content;
    }

    Domain inUse;
    std::vector<unsigned char> good;
};

// Offsets in the file: analysis type 0, header count 4, header entries from
// 12, time Vector from 112, node table count from 128, first pair from 136.
// Files of the earlier layouts carry no checksum: the model alone, and the
// model followed by its name. Both are read, unchecked.
TEST_F(DamagedRestart, FilesOfTheEarlierLayoutsAreRead) {
    const std::string name = path("dam");
    for (bool withName : {false, true}) {
        std::vector<unsigned char> old = earlierLayoutOf(good);
        if (withName) {
            const std::string mark = "MODELNAM";
            const auto length = static_cast<std::uint32_t>(name.size());
            old.insert(old.end(), mark.begin(), mark.end());
            old.insert(old.end(), reinterpret_cast<const char*>(&length), reinterpret_cast<const char*>(&length) + 4);
            old.insert(old.end(), name.begin(), name.end());
        }
        writeBytes(file, old);
        Domain restored;
        std::string kept = "none read";
        testing::internal::CaptureStderr();
        std::optional<std::vector<int>> stagePatterns = std::vector<int>{99};
        EXPECT_EQ(restart::read(restored, file, the_serialize_broker, &kept, &stagePatterns), 0) << withName;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(kept, withName ? name : "");
        // They bring back no acceleration field, and do not say which
        // patterns the saving stage had.
        EXPECT_EQ(restored.getAccelerationField(4), nullptr);
        EXPECT_FALSE(stagePatterns);
        EXPECT_EQ(restored.getNumNodes(), 3);
        EXPECT_EQ(restored.getNumLoadPatterns(), 8);
    }
}

// A file that does not match its checksum is refused before anything of it
// is used: a changed bit or byte all over the file (one byte in eleven, and
// every byte of the sections after the model, the checksum's own included).
TEST_F(DamagedRestart, ChangedBytesAreRefused) {
    const std::size_t record = modelRecordOf(good).size();
    for (std::size_t at = 0; at < good.size(); at += at < record ? 11 : 1) {
        auto content = good;
        content[at] ^= at % 2 == 0 ? 0x01 : 0xff;
        const std::string messages = restartFrom(content);
        EXPECT_NE(messages.find("ERROR During Restart"), std::string::npos) << "byte " << at;
    }
    EXPECT_NE(restartFrom(patched<std::int32_t>(200, 7)).find("does not match its checksum"), std::string::npos);
}

// A file cut anywhere after its model has lost its checksum, and it begins
// with the mark of a file that ends with one: it is refused at every length,
// right after its model too (where it would pass for a file of the layout
// before checksums, its name lost and its model unchecked). A file of the
// same bytes without the mark (as the layout after the checksum and before
// the mark wrote it) is refused wherever the cut does not leave a whole file
// of an earlier layout, the model alone or the model and its name. The file
// carries every section, so that some cuts leave whole settings and triple
// products behind the name, which no file of an earlier layout holds
// (whether the settings are written does not depend on what ran before in
// the process: they are given here).
TEST_F(DamagedRestart, AFileCutAfterItsModelIsRefused) {
    Domain original;
    build(original);
    ASSERT_NO_FATAL_FAILURE(giveSettingsAndTripleProducts(original));
    testing::internal::CaptureStdout();
    ASSERT_EQ(restart::save(original, path("dam"), "s1"), 0);
    testing::internal::GetCapturedStdout();
    const auto full = bytesOf(saveFile());
    const std::size_t record = modelRecordOf(full).size();
    std::vector<std::string> marks;
    for (const auto& section : sectionsOf(full, record)) marks.push_back(section.first);
    ASSERT_EQ(marks, (std::vector<std::string>{"MODELNAM", "INTEGSET", "PCTRIPLE", "ACCFIELD", "STAGEPAT", "CHECKSUM"}));
    for (std::size_t length = record; length < full.size(); ++length) {
        const std::vector<unsigned char> cut(full.begin(), full.begin() + static_cast<long>(length));
        const std::string messages = restartFrom(cut);
        EXPECT_NE(messages.find("was cut short after it was written (" + std::to_string(length) + " bytes"),
                  std::string::npos)
            << "length " << length << messages;
    }
    const std::vector<unsigned char> unmarked(full.begin() + 8, full.end());
    const std::size_t unmarkedRecord = record - 8;
    const std::size_t named = unmarkedRecord + 12 + path("dam").size();
    for (std::size_t length = unmarkedRecord + 1; length < unmarked.size(); ++length) {
        if (length == named) continue;
        const std::vector<unsigned char> cut(unmarked.begin(), unmarked.begin() + static_cast<long>(length));
        const std::string messages = restartFrom(cut);
        EXPECT_NE(messages.find("the file is damaged"), std::string::npos) << "length " << length << messages;
    }
}

TEST_F(DamagedRestart, TruncatedFilesAreRefusedAtEveryLength) {
    const std::size_t record = modelRecordOf(good).size();
    for (std::size_t length : {std::size_t(0), std::size_t(3), std::size_t(60), std::size_t(130), good.size() / 3,
                               good.size() / 2, record - 1}) {
        const std::vector<unsigned char> cut(good.begin(), good.begin() + static_cast<long>(length));
        const std::string messages = restartFrom(cut);
        EXPECT_NE(messages.find("ERROR During Restart"), std::string::npos) << "length " << length;
    }
}

// In a file of the earlier layout, which has no checksum, the reader's own
// checks find counts and class tags that cannot be right.
TEST_F(DamagedRestart, WrongCountsAndUnknownClassTagsAreRefused) {
    struct Case {
        std::vector<unsigned char> content;
        const char* message;
    };
    const Case cases[] = {
        {patched<std::int32_t>(16, 1000, false), "Domain::recv - channel failed to recv the node ID"},
        {patched<std::int32_t>(16, -3, false), "announces -3 objects"},
        {patched<std::uint64_t>(4, 24, false), "the header holds 24 entries"},
        {patched<std::uint64_t>(128, 5, false), "the table holds 5 entries where the header announces 3"},
        {patched<std::int32_t>(136, 77, false), "Domain::recv - cannot create node with classTag 77"},
        {patched<std::int32_t>(0, 9, false), "is not a restart file of this program"},
        {patched<std::int32_t>(0, -1, false), "ERROR During Restart, cannot receive the analysis type!"},
    };
    for (const Case& c : cases) {
        const std::string messages = restartFrom(c.content);
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    }
}

// What is not a restart file is told as what it is, naming it: an empty file,
// a file of text, a folder (before, the reader's words: "Failed to read 4
// bytes from input stream! Read 0", "the analysis type 1651663207 ... is not
// one of 0 to 5", "basic_filebuf::underflow error reading the file: Is a
// directory").
TEST_F(DamagedRestart, WhatIsNotARestartFileIsToldAsWhatItIs) {
    const std::string text = "bogus restart text\n";
    struct Case {
        std::vector<unsigned char> content;
        const char* message;
    };
    const Case cases[] = {
        {{}, " is empty: it is not a restart file"},
        {std::vector<unsigned char>(text.begin(), text.end()), " is not a restart file of this program"},
    };
    for (const Case& c : cases) {
        const std::string messages = restartFrom(c.content);
        EXPECT_NE(messages.find("the file " + file + c.message), std::string::npos) << messages;
        EXPECT_EQ(messages.find("Failed to read"), std::string::npos) << messages;
        EXPECT_EQ(messages.find("analysis type"), std::string::npos) << messages;
    }
    const std::string folder = path("a_folder");
    std::filesystem::create_directories(folder);
    testing::internal::CaptureStderr();
    EXPECT_EQ(restart::read(inUse, folder, the_serialize_broker), -1);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find(folder + " is a folder, not a restart file"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("basic_filebuf"), std::string::npos) << messages;
    EXPECT_EQ(inUse.getNumNodes(), 1);
}

// A model name that holds a NUL byte, which no script can give (a script
// holding one is not read) and at which the names of the files made from it
// would end, is refused, in a sealed file (its checksum made again over the
// changed byte) as in one of the earlier layouts, which is read unchecked.
TEST_F(DamagedRestart, AModelNameHoldingANulByteIsRefused) {
    const std::size_t record = modelRecordOf(good).size();
    const std::size_t nameAt = record + 12;
    const std::size_t cut = path("dam").size() - 2;
    std::vector<unsigned char> sealed = good;
    sealed[nameAt + cut] = '\0';
    boost::crc_32_type crc;
    crc.process_bytes(sealed.data(), sealed.size() - 4);
    const std::uint32_t sum = crc.checksum();
    std::memcpy(sealed.data() + sealed.size() - 4, &sum, sizeof sum);
    std::vector<unsigned char> earlier = earlierLayoutOf(good);
    const std::string mark = "MODELNAM";
    std::string name = path("dam");
    name[cut] = '\0';
    const auto length = static_cast<std::uint32_t>(name.size());
    earlier.insert(earlier.end(), mark.begin(), mark.end());
    earlier.insert(earlier.end(), reinterpret_cast<const char*>(&length), reinterpret_cast<const char*>(&length) + 4);
    earlier.insert(earlier.end(), name.begin(), name.end());
    for (const auto* content : {&sealed, &earlier}) {
        const std::string messages = restartFrom(*content);
        EXPECT_NE(messages.find("the model name in " + file + " holds a NUL byte (at byte " + std::to_string(cut + 1) +
                                " of " + std::to_string(name.size()) + ")"),
                  std::string::npos)
            << messages;
    }
}

// A damping rule or stiffness name that no damping gives an element (a
// changed byte in the section that keeps a truss's damping, its checksum
// made again) is refused as the file is read, naming the element and the
// name: the element would otherwise come back undamped (an unknown rule) or
// damped by its mass alone (an unknown stiffness) without a word. The same
// file unchanged is read, its truss damped as before.
TEST_F(DamagedRestart, AnUnknownDampingNameIsRefused) {
    // The fixture's spring stands in for the truss's class: the truss itself here.
    BrokerEntries<Element>::remove(Truss::classTag);
    BrokerEntries<Element>::add(Truss::classTag, []() -> Element* { return new Truss(); });
    Domain original;
    for (int i = 1; i <= 2; ++i) ASSERT_TRUE(original.addNode(new Node(i, 3, i - 1.0, 0.0, 0.0)));
    ElasticMaterial steel(1, 2e11, 0.0);
    ASSERT_TRUE(original.addElement(new Truss(1, 1, 2, steel, 1e-3, 7850.0)));
    ASSERT_EQ(original.addDamping(new Rayleigh(5, 0.1, 0.002, "Initial_Stiffness")), 0);
    ASSERT_EQ(original.setDampingFactorsforElement(1, 5), 0);
    original.commit();
    original.setCommittedTime(0.4);
    original.setCurrentTime(0.4);
    original.set_analysis_type(2);
    testing::internal::CaptureStdout();
    ASSERT_EQ(restart::save(original, path("damp"), "s1"), 0);
    testing::internal::GetCapturedStdout();
    const auto saved = bytesOf(path("damp") + "_s1_at_time_0.4second_RESTART.vesk");
    {
        writeBytes(file, saved);
        Domain restored;
        testing::internal::CaptureStderr();
        const int read = restart::read(restored, file, the_serialize_broker);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(read, 0) << said;
        ASSERT_NE(restored.getElement(1), nullptr);
        EXPECT_EQ(restored.getElement(1)->getDamping_type(), "Rayleigh");
        EXPECT_EQ(restored.getElement(1)->getDamping_stiffnesstype(), "Initial_Stiffness");
    }
    const struct {
        std::string name, changed, said;
    } cases[] = {
        {"Rayleigh", "Rayleigx", "for element 1, the damping rule \"Rayleigx\", which is none of Rayleigh"},
        {"Initial_Stiffness", "Initial\x01Stiffness",
         "for element 1, the damping stiffness \"Initial\\x01Stiffness\", which is none of Initial_Stiffness"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.changed);
        auto content = saved;
        const auto at = std::search(content.begin(), content.end(), c.name.begin(), c.name.end());
        ASSERT_NE(at, content.end());
        std::copy(c.changed.begin(), c.changed.end(), at);
        boost::crc_32_type crc;
        crc.process_bytes(content.data(), content.size() - 4);
        const std::uint32_t sum = crc.checksum();
        std::memcpy(content.data() + content.size() - 4, &sum, sizeof sum);
        const std::string messages = restartFrom(content);
        EXPECT_NE(messages.find(c.said), std::string::npos) << messages;
    }
}

// A scheme history that no run leaves (another scheme, a step kind or size
// out of the scheme's, a node twice, a node's values for another number of
// DOFs than the model gives it) is refused as the file is read, naming what
// is wrong; the continuation would otherwise take another step than the run
// straight through without a word. A history of the model's three nodes of
// 3 DOFs is read, of TR-BDF2 and of arc length (whose load-factor step may be
// negative); one given a node the model no longer holds is saved without it.
TEST_F(DamagedRestart, SchemeHistoriesNoRunLeavesAreRefused) {
    auto history = [](int scheme, int kind, double step, std::vector<int> tags, std::size_t dofs) {
        restart_trailer::SchemeHistory h;
        h.scheme = scheme;
        h.kind = kind;
        h.step = step;
        h.tags = tags;
        for (std::size_t i = 0; i < tags.size(); ++i) {
            h.disp.emplace_back(dofs, 0.001 * static_cast<double>(i + 1));
            h.vel.emplace_back(dofs, -0.1);
        }
        return h;
    };
    const int trbdf2 = restart_trailer::trbdf2SchemeTag, arc = restart_trailer::arcLengthSchemeTag;
    const struct {
        restart_trailer::SchemeHistory h;
        const char* said;  // null: read
    } cases[] = {
        {history(trbdf2, 1, 0.01, {1, 2, 3}, 3), nullptr},
        {history(arc, 0, -0.05, {2, 3}, 3), nullptr},
        {history(trbdf2, 0, 0.01, {2, 40}, 3), nullptr},  // read as {2}
        {history(trbdf2 + 1, 0, 0.01, {2}, 3), "holds the scheme 20, which is none of TR-BDF2 (19)"},
        {history(trbdf2, 5, 0.01, {2}, 3), "holds the step kind 5, which is none of 0 and 1"},
        {history(trbdf2, -7, 0.01, {2}, 3), "holds the step kind -7"},
        {history(arc, 1, 0.01, {2}, 3), "holds the step kind 1, which is none of 0"},
        {history(trbdf2, 0, 0.0, {2}, 3), "holds the step 0, which is not a positive number"},
        {history(trbdf2, 0, std::nan(""), {2}, 3), "holds the step nan, which is not a positive number"},
        {history(arc, 0, std::numeric_limits<double>::infinity(), {2}, 3), "holds the step inf, which is not finite"},
        {history(trbdf2, 0, 0.01, {2, 3, 2}, 3), "holds node 2 twice"},
        {history(trbdf2, 0, 0.01, {2, 3}, 2), "holds values of 2 DOFs for node 2, which has 3"},
    };
    Domain original;
    build(original);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said == nullptr ? "read" : c.said);
        testing::internal::CaptureStdout();
        ASSERT_EQ(restart::save(original, path("dam"), "s1", nullptr, &c.h), 0);
        testing::internal::GetCapturedStdout();
        const auto content = bytesOf(saveFile());
        if (c.said == nullptr) {
            Domain restored;
            std::optional<restart_trailer::SchemeHistory> read;
            testing::internal::CaptureStderr();
            const int result = restart::read(restored, saveFile(), the_serialize_broker, nullptr, nullptr, nullptr, &read);
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(result, 0) << said;
            ASSERT_TRUE(read);
            std::vector<int> held;
            for (int tag : c.h.tags)
                if (tag <= 3) held.push_back(tag);
            EXPECT_EQ(read->tags, held);
            continue;
        }
        const std::string messages = restartFrom(content);
        EXPECT_NE(messages.find("the section of the saving run's scheme history in " + file + " " + c.said),
                  std::string::npos)
            << messages;
    }
}

// The nodes of the two sections a run leaves by node (its scheme history and
// its end) are the model's: a file whose section names a node the model does
// not hold, names one twice or gives one values for another number of DOFs
// than it has is refused as it is read, naming the file and the section,
// where the continuation went on with values by those nodes without a word.
// A save writes neither fault, so the tag of node 3 (its values the last of
// the section) is forged in the bytes, to 40 and to 2, the checksum made
// again; the rest are saved as given.
TEST_F(DamagedRestart, ForgedNodesOfTheSectionsByNodeAreRefused) {
    Domain original;
    build(original);
    restart_trailer::SchemeHistory h;
    h.scheme = restart_trailer::trbdf2SchemeTag;
    h.kind = 0;
    h.step = 0.01;
    h.tags = {2, 3};
    h.disp = {{0.001, 0.001, 0.001}, {0.625, 0.625, 0.625}};
    h.vel = {{-0.1, -0.1, -0.1}, {-0.375, -0.375, -0.375}};
    const restart_trailer::NodeRows rows = {{2, {1.0, 2.0, 3.0}}, {3, {0.625, 0.625, 0.625}}};
    // The bytes of node 3's tag and its first value, in either section.
    std::vector<unsigned char> node3(16);
    const std::int32_t three = 3;
    const std::uint32_t count = 3;
    const double first = 0.625;
    std::memcpy(node3.data(), &three, 4);
    std::memcpy(node3.data() + 4, &count, 4);
    std::memcpy(node3.data() + 8, &first, 8);
    auto saved = [&](const restart_trailer::NodeRows* r, const restart_trailer::SchemeHistory* history) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(restart::save(original, path("dam"), "s1", r, history), 0);
        testing::internal::GetCapturedStdout();
        return bytesOf(saveFile());
    };
    auto forged = [&](std::vector<unsigned char> content, std::int32_t tag) {
        const auto at = std::search(content.begin(), content.end(), node3.begin(), node3.end());
        EXPECT_NE(at, content.end());
        if (at == content.end()) return content;
        std::memcpy(&*at, &tag, 4);
        boost::crc_32_type crc;
        crc.process_bytes(content.data(), content.size() - 4);
        const std::uint32_t sum = crc.checksum();
        std::memcpy(content.data() + content.size() - 4, &sum, sizeof sum);
        return content;
    };
    const std::string history = "the section of the saving run's scheme history in " + file + " holds ",
                      end = "the section of the saving run's end in " + file + " holds ";
    const restart_trailer::NodeRows twice = {{2, {1.0, 2.0, 3.0}}, {2, {1.0, 2.0, 3.0}}},
                                    short_ = {{2, {1.0, 2.0}}};
    const struct {
        std::vector<unsigned char> content;
        std::string said;
    } cases[] = {
        {forged(saved(nullptr, &h), 40), history + "node 40, which the model does not hold"},
        {forged(saved(nullptr, &h), 2), history + "node 2 twice"},
        {forged(saved(&rows, nullptr), 40), end + "node 40, which the model does not hold"},
        {forged(saved(&rows, nullptr), 2), end + "node 2 twice"},
        {saved(&twice, nullptr), end + "node 2 twice"},
        {saved(&short_, nullptr), end + "values of 2 DOFs for node 2, which has 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        const std::string messages = restartFrom(c.content);
        EXPECT_NE(messages.find(c.said), std::string::npos) << messages;
    }
    // Unforged, both are read.
    writeBytes(file, saved(&rows, &h));
    Domain restored;
    std::optional<restart_trailer::NodeRows> readRows;
    std::optional<restart_trailer::SchemeHistory> readHistory;
    testing::internal::CaptureStderr();
    const int result = restart::read(restored, file, the_serialize_broker, nullptr, nullptr, &readRows, &readHistory);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0) << said;
    ASSERT_TRUE(readRows);
    EXPECT_EQ(*readRows, rows);
    ASSERT_TRUE(readHistory);
    EXPECT_EQ(readHistory->tags, h.tags);
}

// What an element added where its nodes had moved counts its deformation
// from travels by element after the model (the section "ELEMFROM"), only
// for such elements, and comes back to it; a row that names an element the
// model does not hold (its tag forged in the bytes, the checksum made
// again), or holds values of another number of DOFs than the element's
// nodes have, is refused as the file is read.
TEST_F(DamagedRestart, TheDisplacementsAnElementCountsFromTravelAndForgedRowsAreRefused) {
    const std::vector<double> from = {0.0, 0.0, 0.0, 0.01, 0.02, -0.005};
    auto saved = [&](const std::vector<int>& counts, const std::vector<double>& values) {
        Domain original;
        build(original);
        EXPECT_TRUE(original.getElement(2)->setActivationDisplacements(counts, values));
        testing::internal::CaptureStdout();
        EXPECT_EQ(restart::save(original, path("dam"), "s1"), 0);
        testing::internal::GetCapturedStdout();
        return bytesOf(saveFile());
    };
    const std::vector<unsigned char> content = saved({3, 3}, from);
    std::map<std::string, std::string> sections;
    for (const auto& [mark, bytes] : sectionsOf(content, modelRecordOf(content).size())) sections[mark] = bytes;
    ASSERT_EQ(sections.count("ELEMFROM"), 1u);
    const std::vector<unsigned char> payload(sections["ELEMFROM"].begin(), sections["ELEMFROM"].end());
    ByteReader r{payload};
    EXPECT_EQ(r.next<std::uint32_t>(), 1u);
    EXPECT_EQ(r.i32(), 2);
    EXPECT_EQ(r.next<std::uint32_t>(), 6u);
    for (double v : from) EXPECT_EQ(r.f64(), v);

    writeBytes(file, content);
    Domain restored;
    testing::internal::CaptureStdout();
    ASSERT_EQ(restart::read(restored, file, the_serialize_broker), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(restored.getElement(2)->activationDisplacements(), from);
    // Element 1 joined the restored model counting from rest, though its
    // nodes stand displaced there.
    EXPECT_TRUE(restored.getElement(1)->activationDisplacements().empty());

    // The element's tag in the section, forged to 7.
    std::vector<unsigned char> forged = content;
    const char mark[] = "ELEMFROM";
    const auto at = std::search(forged.begin(), forged.end(), mark, mark + 8);
    ASSERT_NE(at, forged.end());
    const std::int32_t seven = 7;
    std::memcpy(&*at + 8 + 4 + 4, &seven, sizeof seven);
    boost::crc_32_type crc;
    crc.process_bytes(forged.data(), forged.size() - 4);
    const std::uint32_t sum = crc.checksum();
    std::memcpy(forged.data() + forged.size() - 4, &sum, sizeof sum);
    const std::string section = "the section of the displacements the elements count from in " + file + " holds ";
    std::string said = restartFrom(forged);
    EXPECT_NE(said.find(section + "element 7, which the model does not hold"), std::string::npos) << said;
    said = restartFrom(saved({3, 2}, {0.0, 0.0, 0.0, 0.01, 0.02}));
    EXPECT_NE(said.find(section + "values of 5 DOFs for element 2, whose nodes have 6"), std::string::npos) << said;
}

TEST_F(DamagedRestart, ModelThatTheDomainWouldRefuseIsRefusedWhole) {
    // Two nodes under one tag; then an element on a node the file lacks.
    for (int variant = 0; variant < 2; ++variant) {
        {
            Serialization_output_Channel out(file);
            const std::int32_t type = 1;
            out.writeRaw(&type, sizeof type);
            ID header(25);
            header(1) = 2;
            header(2) = variant;
            out.sendID(0, 0, header);
            out.sendVector(0, 0, vec({0.0}));
            out.sendID(0, 0, ids({Node::classTag, 0, Node::classTag, 0}));
            Node a(1, 3, 0.0, 0.0, 0.0), b(variant == 0 ? 1 : 2, 3, 1.0, 0.0, 0.0);
            a.sendSelf(0, out);
            b.sendSelf(0, out);
            if (variant == 1) {
                out.sendID(0, 0, ids({savedSpringClass, 0}));
                SavedSpring spring(1, 1, 5, 1.0, 1.0);
                spring.sendSelf(0, out);
            }
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(restart::read(inUse, file, the_serialize_broker), -1);
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_NE(messages.find(variant == 0 ? "holds node 1 twice" : "on node 5"), std::string::npos) << messages;
        EXPECT_EQ(inUse.getNumNodes(), 1);
        EXPECT_NE(inUse.getNode(99), nullptr);
    }
}

TEST_F(DamagedRestart, MissingFileIsReported) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(restart::read(inUse, path("nowhere.vesk"), the_serialize_broker), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open the file"), std::string::npos);
    EXPECT_EQ(inUse.getNumNodes(), 1);
}

TEST_F(DamagedRestart, UnregisteredElementClassIsReported) {
    BrokerEntries<Element>::remove(savedSpringClass);
    const std::string messages = restartFrom(good);
    EXPECT_NE(messages.find("Domain::recv - cannot create element with classTag 88"), std::string::npos);
}

}  // namespace
