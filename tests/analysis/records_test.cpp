/*
 * Sends analysis objects through a file and checks what is read back into new objects. In the
 * round-trip tests, objects write themselves with sendSelf; empty counterparts, made by the broker
 * from a class tag or, for the graph, built directly, then fill themselves with receiveSelf, and
 * the getters are compared with the values sent. The write must come before the read, and the
 * receives must follow the order of the sends. The last test needs no file: it asks the broker for
 * objects by tag and checks their types.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include <unistd.h>

#include "analysis/AnalysisModel.h"
#include "analysis/ConstraintHandler.h"
#include "analysis/ConvergenceTests.h"
#include "analysis/DOF_Numberer.h"
#include "analysis/EquiSolnAlgo.h"
#include "numerics/Graph.h"
#include "analysis/RCM.h"
#include "analysis/StaticIntegrators.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Serialization_Channel.h"

namespace {

// Writes with send, then reads into what make() returns with receive.
struct RoundTrip {
    // The process id keeps test programs that run side by side (ctest -j)
    // from writing the same file.
    RoundTrip()
        : file(testing::TempDir() + "analysis_record_" + std::to_string(::getpid()) + "_" +
               std::to_string(++count) + ".bin") {}
    // Runs also when a failed ASSERT returns early from the test, so no file is left behind; the
    // result of remove is ignored, as the file may never have been written.
    ~RoundTrip() { std::remove(file.c_str()); }
    template <class Send>
    void write(Send send) {
        // The channel is local, so it is destroyed before write returns and a later read opens the
        // file with no writer still on it.
        Serialization_output_Channel out(file);
        send(out);
    }
    template <class Receive>
    void read(Receive receive) {
        Serialization_input_Channel in(file);
        receive(in);
    }
    std::string file;
    FEM_ObjectBroker broker;
    // Numbers the trips within one process, since the process id alone would give two trips the
    // same file name.
    static inline int count = 0;
};

TEST(Records, ObjectsComeBackFromTheirClassTagsWithTheirSettings) {
    RoundTrip trip;
    LoadControl load(0.25, 3, 0.1, 0.5);
    ArcLength arc(2.0, 0.5);
    // The third argument is the print flag. It is nonzero in all three tests, so a 0 after the
    // read shows that the flag was not carried over.
    CTestRelativeNormDispIncr relative(1e-5, 17, 1, 1e-9);
    CTestNormUnbalance absolute(1e-7, 12, 2);
    CTestEnergyIncr energy(1e-11, 9, 4);
    NewtonRaphson newton(1);
    trip.write([&](Channel& c) {
        EXPECT_EQ(load.sendSelf(1, c), 0);
        EXPECT_EQ(arc.sendSelf(1, c), 0);
        EXPECT_GE(relative.sendSelf(1, c), 0);
        EXPECT_GE(absolute.sendSelf(1, c), 0);
        EXPECT_GE(energy.sendSelf(1, c), 0);
        EXPECT_GE(newton.sendSelf(1, c), 0);
    });

    // Tags count within a family: 5 gives an integrator here and a convergence test two lines
    // below.
    std::unique_ptr<StaticIntegrator> load2(trip.broker.getNewStaticIntegrator(6));
    std::unique_ptr<IncrementalIntegrator> arc2(trip.broker.getNewIncrementalIntegrator(5));
    std::unique_ptr<ConvergenceTest> relative2(trip.broker.getNewConvergenceTest(5));
    std::unique_ptr<ConvergenceTest> absolute2(trip.broker.getNewConvergenceTest(1));
    std::unique_ptr<ConvergenceTest> energy2(trip.broker.getNewConvergenceTest(3));
    std::unique_ptr<EquiSolnAlgo> newton2(trip.broker.getNewEquiSolnAlgo(2));
    ASSERT_TRUE(load2 && arc2 && relative2 && absolute2 && energy2 && newton2);
    // Same order as the sends. All six calls pass the same first argument, 1, so that number
    // cannot tell one record from another.
    trip.read([&](Channel& c) {
        EXPECT_EQ(load2->receiveSelf(1, c, trip.broker), 0);
        EXPECT_EQ(arc2->receiveSelf(1, c, trip.broker), 0);
        EXPECT_GE(relative2->receiveSelf(1, c, trip.broker), 0);
        EXPECT_GE(absolute2->receiveSelf(1, c, trip.broker), 0);
        EXPECT_GE(energy2->receiveSelf(1, c, trip.broker), 0);
        EXPECT_GE(newton2->receiveSelf(1, c, trip.broker), 0);
    });
    EXPECT_DOUBLE_EQ(load2->getDeltaLambda(), 0.25);
    EXPECT_EQ(arc2->getClassTag(), 5);
    auto& r = dynamic_cast<CTestRelativeNormDispIncr&>(*relative2);
    EXPECT_DOUBLE_EQ(r.getTolerance(), 1e-5);
    EXPECT_EQ(r.getMaxNumTests(), 17);
    // The list of norms has one place for each allowed test, so its size must follow the limit of
    // 17 that was read.
    EXPECT_EQ(r.getNorms().size(), 17);
    // The print flag is not part of the records.
    EXPECT_EQ(r.getPrintFlag(), 0);
    auto& a = dynamic_cast<CTestNormUnbalance&>(*absolute2);
    EXPECT_DOUBLE_EQ(a.getTolerance(), 1e-7);
    EXPECT_EQ(a.getMaxNumTests(), 12);
    EXPECT_EQ(a.getNorms().size(), 12);
    EXPECT_EQ(a.getPrintFlag(), 0);
    EXPECT_EQ(energy2->getMaxNumTests(), 9);
    EXPECT_EQ(dynamic_cast<NewtonRaphson&>(*newton2).getTangentFlag(), 1);
}

TEST(Records, ANumbererBringsItsGraphNumbererAlong) {
    RoundTrip trip;
    DOF_Numberer numberer(*new MyRCM(-1, false));
    trip.write([&](Channel& c) { EXPECT_EQ(numberer.sendSelf(1, c), 0); });
    std::unique_ptr<DOF_Numberer> back(trip.broker.getNewNumberer(1));
    ASSERT_NE(back, nullptr);
    // Empty before the read, so the graph numberer found afterwards can only have come from
    // receiveSelf, which is handed the broker to create it.
    EXPECT_EQ(back->getGraphNumbererPtr(), nullptr);
    trip.read([&](Channel& c) { EXPECT_EQ(back->receiveSelf(1, c, trip.broker), 0); });
    ASSERT_NE(back->getGraphNumbererPtr(), nullptr);
    // Neither of the tags 1 and 2 that stand for RCM and SimpleNumberer in the last test.
    EXPECT_EQ(back->getGraphNumbererPtr()->getClassTag(), 3);
}

TEST(Records, AGraphComesBackWithItsVerticesAndEdges) {
    RoundTrip trip;
    Graph g;
    for (int t : {0, 2, 5}) {
        // Each vertex gets values derived from its tag: 5 gives reference 50, weight 2.5 and
        // colour 6. The vertex lives for one pass only while the graph is used after the loop, so
        // the test relies on addVertex not holding on to this pointer.
        Vertex v(t, 10 * t, 0.5 * t, t + 1);
        g.addVertex(&v);
    }
    g.addEdge(0, 5);
    g.addEdge(2, 5);
    trip.write([&](Channel& c) { EXPECT_EQ(g.sendSelf(1, c), 0); });
    Graph back;
    trip.read([&](Channel& c) { EXPECT_EQ(back.receiveSelf(1, c, trip.broker), 0); });
    EXPECT_EQ(back.getNumVertex(), 3);
    EXPECT_EQ(back.getNumEdge(), 2);
    ASSERT_NE(back.getVertexPtr(5), nullptr);
    EXPECT_EQ(back.getVertexPtr(5)->getRef(), 50);
    EXPECT_DOUBLE_EQ(back.getVertexPtr(5)->getWeight(), 2.5);
    EXPECT_EQ(back.getVertexPtr(2)->getColor(), 3);
    // Vertex 5 is an end of both edges, so its neighbours are 0 and 2.
    const ID& adj = back.getVertexPtr(5)->getAdjacency();
    ASSERT_EQ(adj.size(), 2);
    EXPECT_EQ(adj(0), 0);
    EXPECT_EQ(adj(1), 2);
    // The gaps between the tags 0, 2 and 5 survive: vertices are found by tag, not by position.
    EXPECT_EQ(back.getVertexPtr(1), nullptr);
}

TEST(Records, TheBrokerKnowsTheAnalysisClasses) {
    FEM_ObjectBroker broker;
    std::unique_ptr<GraphNumberer> rcm(broker.getPtrNewGraphNumberer(1));
    std::unique_ptr<GraphNumberer> simple(broker.getPtrNewGraphNumberer(2));
    std::unique_ptr<ConstraintHandler> handler(broker.getNewConstraintHandler(1));
    std::unique_ptr<AnalysisModel> model(broker.getNewAnalysisModel(1));
    std::unique_ptr<DOF_Numberer> plain(broker.getNewNumberer(2));
    std::unique_ptr<EquiSolnAlgo> linear(broker.getNewEquiSolnAlgo(1));
    std::unique_ptr<EquiSolnAlgo> modified(broker.getNewEquiSolnAlgo(3));
    ASSERT_TRUE(rcm && simple && handler && model && plain && linear && modified);
    // The pointers have base class types, so the casts show which class each tag produced.
    EXPECT_NE(dynamic_cast<RCM*>(rcm.get()), nullptr);
    EXPECT_NE(dynamic_cast<SimpleNumberer*>(simple.get()), nullptr);
    EXPECT_NE(dynamic_cast<PlainHandler*>(handler.get()), nullptr);
    EXPECT_NE(dynamic_cast<PlainNumberer*>(plain.get()), nullptr);
    EXPECT_NE(dynamic_cast<Linear*>(linear.get()), nullptr);
    EXPECT_NE(dynamic_cast<ModifiedNewton*>(modified.get()), nullptr);
    for (int tag = 1; tag <= 8; ++tag) {
        std::unique_ptr<ConvergenceTest> t(broker.getNewConvergenceTest(tag));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getClassTag(), tag);
    }
}

}  // namespace
