// The cases the watchdog's test runs, one per process (the watchdog ends the
// program at the first hang): waits that never end in a test, in a death
// test's child of either style, in a program the test started, in a suite's
// set-up or tear-down, in the global environment's set-up and at the
// program's end, all asleep in the kernel as a hung parallel loop's threads
// are; and a test that works slowly in a program it started, which must be
// left to end.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::mutex& mutex = *new std::mutex;
std::condition_variable& never = *new std::condition_variable;

[[noreturn]] void waitForEver() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) never.wait(lock);
}

// A helper thread that waits for ever, as a pool's idle helpers do, and the
// calling thread waiting for it to end.
[[noreturn]] void joinAHelperThatNeverEnds() {
    std::thread helper(waitForEver);
    helper.join();
    std::abort();
}

class HungEnvironment : public testing::Environment {
    void SetUp() override { joinAHelperThatNeverEnds(); }
};

}  // namespace

TEST(Hung, FastDeathTestChild) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(joinAHelperThatNeverEnds(), testing::ExitedWithCode(0), "");
}

TEST(Hung, ThreadsafeDeathTestChild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(joinAHelperThatNeverEnds(), testing::ExitedWithCode(0), "");
}

// The test program's one thread waits for a shell whose own child sleeps.
TEST(Hung, ProgramItStarted) {
    FILE* shell = popen("exec sleep 1000 </dev/null >/dev/null 2>&1 & wait", "r");
    ASSERT_NE(shell, nullptr);
    pclose(shell);
}

// A test that polls, asleep between its looks, for what never comes, a
// helper asleep beside it (as a pool's idle helpers are).
TEST(Hung, Polls) {
    std::thread(waitForEver).detach();
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

class HungSetUp : public testing::Test {
protected:
    static void SetUpTestSuite() { joinAHelperThatNeverEnds(); }
};

TEST_F(HungSetUp, NeverRuns) {}

// The suite's tear-down after its two tests.
class HungTearDown : public testing::Test {
protected:
    static void TearDownTestSuite() { joinAHelperThatNeverEnds(); }
};

TEST_F(HungTearDown, First) {}
TEST_F(HungTearDown, Second) {}

// A static object whose destructor, at the program's end, waits for ever.
struct WaitsAtTheEnd {
    bool armed = false;
    ~WaitsAtTheEnd() {
        if (armed) joinAHelperThatNeverEnds();
    }
};
WaitsAtTheEnd waitsAtTheEnd;

TEST(HungAtTheEnd, ArmsADestructorThatNeverEnds) { waitsAtTheEnd.armed = true; }

// The test program's one thread waits for a child that computes for 60 s of
// wall time (on a loaded machine it gets what it gets, and waits for the
// processor the rest): a slow piece of work, not a hang.
TEST(Working, ChildComputesForAMinute) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const auto start = std::chrono::steady_clock::now();
        volatile double sum = 0;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(60))
            for (int i = 0; i < 100000; ++i) sum = sum + 1e-9 * i;
        std::_Exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (std::getenv("HUNG_ENVIRONMENT") != nullptr) testing::AddGlobalTestEnvironment(new HungEnvironment);
    return RUN_ALL_TESTS();
}
