#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempFiles.h"
#include "domain/Domain.h"
#include "domain/Node.h"
#include "domain/patterns/ForceTimeHistory.h"

namespace {

// One node of six DOFs (tag 1) in a Domain; a history is added as a pattern
// and the Domain applies the loads of each step.
class ForceHistory : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        domain.addNode(new Node(1, 6, 0.0, 0.0, 0.0));
    }

    template <class History>
    History* add(History* history)
    {
        EXPECT_TRUE(domain.addLoadPattern(history));
        return history;
    }

    // The node's unbalanced load after the Domain applied its loads at t.
    Vector loadAt(double t)
    {
        domain.applyLoad(t);
        return domain.getNode(1)->getUnbalancedLoad();
    }

    Domain domain;
};

TEST_F(ForceHistory, LinearForceOnOneDof)
{
    add(new Linear_Force_TimeHistory(5, 1, 3, 2.0));
    struct Case {
        double t;
        double force;
    };
    for (const Case& c : {Case{1.5, 3.0}, Case{-1.0, -2.0}, Case{2.0, 4.0}}) {
        const Vector load = loadAt(c.t);
        for (int i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(load[i], i == 2 ? c.force : 0.0) << "t = " << c.t << ", entry " << i;
    }
    domain.getLoadPattern(5)->setLoadConstant();
    EXPECT_DOUBLE_EQ(loadAt(0.3)[2], 4.0);
    domain.getLoadPattern(5)->unsetLoadConstant();  // a history stays frozen
    EXPECT_DOUBLE_EQ(loadAt(0.3)[2], 4.0);
}

TEST_F(ForceHistory, MissingNodeOrDofIsReported)
{
    struct Case {
        int node, dof;
        const char* message;
    };
    const Case cases[] = {
        {9, 1, "node that does not exist"},
        {1, 0, "DOF that the node does not have"},
        {1, 7, "DOF that the node does not have"},
    };
    int tag = 10;
    for (const auto& c : cases) {
        auto* history = add(new Linear_Force_TimeHistory(tag++, c.node, c.dof, 1.0));
        testing::internal::CaptureStderr();
        EXPECT_EQ(history->checkNodeAndDof(), -1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_NE(err.find("node " + std::to_string(c.node)), std::string::npos) << err;
    }
    // At run time each history reports once and applies nothing.
    testing::internal::CaptureStderr();
    const Vector load = loadAt(1.0);
    loadAt(2.0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(load.Norm(), 0.0);
    int lines = 0;
    for (char ch : err)
        lines += ch == '\n';
    EXPECT_EQ(lines, 3) << err;

    auto* good = add(new Linear_Force_TimeHistory(20, 1, 6, 1.0));
    EXPECT_EQ(good->checkNodeAndDof(), 0);
}

TEST_F(ForceHistory, StepPathWithItsLastValue)
{
    auto* history = add(new PathSeries_Force_TimeHistory(5, 1, 2, 0.5, 2.0, std::vector<double>{0, 10, 20}));
    struct Case {
        double t, force;
    };
    const Case cases[] = {{0.25, 10.0}, {1.0, 40.0}, {-0.5, 0.0}, {1.2, 0.0}, {0.75, 30.0}, {1.3, 0.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(loadAt(c.t)[1], c.force) << "t = " << c.t;
    // Frozen after a step past the record: the force it last gave there, 0,
    // not its last sample's (which a later stage would apply again).
    history->setLoadConstant();
    EXPECT_DOUBLE_EQ(loadAt(5.0)[1], 0.0);
    EXPECT_DOUBLE_EQ(loadAt(-1.0)[1], 0.0);
    // Frozen after a step inside it: the force of that step.
    auto* running = add(new PathSeries_Force_TimeHistory(6, 1, 3, 0.5, 2.0, std::vector<double>{0, 10, 20}));
    EXPECT_DOUBLE_EQ(loadAt(0.75)[2], 30.0);
    running->setLoadConstant();
    EXPECT_DOUBLE_EQ(loadAt(5.0)[2], 30.0);
}

TEST_F(ForceHistory, StochasticRunReadsTheRecordsValues)
{
    // A stochastic run takes the increments it steps by from the values a
    // history gives at each time, as every other run reads them (it took
    // the record's own step's increments before, a step of the run's other
    // than the record's counted wrong).
    add(new PathSeries_Force_TimeHistory(5, 1, 1, 0.5, 2.0, std::vector<double>{5, 10, 20}));
    struct Case {
        double t, force;
    };
    const Case cases[] = {{0.0, 10.0}, {0.25, 15.0}, {1.0, 40.0}, {10.0, 0.0}};
    for (bool stochastic : {false, true}) {
        STOCHASTOC_ANALYSIS_TAG = stochastic;
        for (const auto& c : cases)
            EXPECT_DOUBLE_EQ(loadAt(c.t)[0], c.force) << "t = " << c.t << (stochastic ? ", stochastic" : "");
    }
    STOCHASTOC_ANALYSIS_TAG = false;
}

TEST_F(ForceHistory, PairsHistoryFrozen)
{
    const std::string file = writeFile("pairs", "0 0\n1 10\n2 20\n");
    auto* history = add(new PathTimeSeries_Force_TimeHistory(5, 1, 1, 1.0, file));
    ASSERT_FALSE(history->inputFailed());
    EXPECT_DOUBLE_EQ(loadAt(0.5)[0], 5.0);
    history->setLoadConstant();
    // Frozen at every time: between samples, past the last time, and on the
    // sample at the remembered index (which answered its own value, 10,
    // and the time past the record 0).
    for (double t : {1.5, 2.5, 1.0, 0.0})
        EXPECT_DOUBLE_EQ(loadAt(t)[0], 5.0) << "t = " << t;
}

TEST_F(ForceHistory, PairsHistoryHeldAtTheSampleItLastReached)
{
    // A run whose time lands on samples (0.1 s, then 0.1 + 0.2 s, which is
    // 0.30000000000000004, on the sample at 0.3 s) and whose load is then
    // held keeps the last sample's force, 1.5 x 4 N: before, a sample's
    // factor was not kept and the held load was 0 (no interpolated factor
    // had been reached).
    const std::string file = writeFile("pairs", "0 0\n0.1 1\n0.3 1.5\n1 2\n");
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which == 0 ? "PathSeries_Force_TimeHistory" : "PathTimeSeries_Force_TimeHistory");
        LoadPattern* history = which == 0
                                   ? static_cast<LoadPattern*>(add(new PathSeries_Force_TimeHistory(5, 1, 1, 4.0, file)))
                                   : add(new PathTimeSeries_Force_TimeHistory(5, 1, 1, 4.0, file));
        EXPECT_DOUBLE_EQ(loadAt(0.1)[0], 4.0);
        const double t = 0.1 + 0.2;
        ASSERT_NE(t, 0.3);
        EXPECT_DOUBLE_EQ(loadAt(t)[0], 6.0);
        history->setLoadConstant();
        EXPECT_DOUBLE_EQ(loadAt(0.2)[0], 6.0);
        EXPECT_DOUBLE_EQ(loadAt(0.65)[0], 6.0);
        delete domain.removeLoadPattern(5);
    }
}

TEST_F(ForceHistory, PairsFileProblemsFailTheHistory)
{
    struct Case {
        const char* name;
        const char* text;  // null: no file
        const char* message;
    };
    const Case cases[] = {
        {"absent", nullptr, "WARNING - PathTimeSeries_Force_TimeHistory::PathTimeSeries_Force_TimeHistory() - could not open file"},
        {"odd", "0 1\n2\n", "odd count"},
        {"comma", "0 1,5\n", "not a comma"},
    };
    for (const auto& c : cases) {
        const std::string file = c.text ? writeFile(c.name, c.text) : path(c.name);
        testing::internal::CaptureStderr();
        PathTimeSeries_Force_TimeHistory history(1, 1, 1, 1.0, file);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(history.inputFailed()) << c.name;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

TEST_F(ForceHistory, CopyKeepsValuesAndState)
{
    auto original = std::make_unique<PathSeries_Force_TimeHistory>(5, 1, 2, 0.5, 1.0, std::vector<double>{0, 10, 20});
    original->getFactor(0.25);
    original->setLoadConstant();
    std::unique_ptr<LoadPattern> copy(original->getCopy());
    original.reset();
    auto* history = dynamic_cast<PathSeries_Force_TimeHistory*>(copy.get());
    ASSERT_NE(history, nullptr);
    EXPECT_DOUBLE_EQ(history->getFactor(3.0), 5.0);
    EXPECT_EQ(history->getNodeTag(), 1);
    EXPECT_EQ(history->getDofNumber(), 2);
}

}  // namespace
