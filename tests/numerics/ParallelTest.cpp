// The program's loop over independent items: every work call once, then()
// calls one at a time in index order on the thread of their work call, the
// console as one thread writes it, the first exception by index, nested
// loops on the calling thread, two pieces of work beside each other, and the
// thread count from the environment; the BLAS's threads sized to the work.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "numerics/Parallel.h"
#include "numerics/ThreadRoom.h"

extern "C" void dgemm_(const char*, const char*, const int*, const int*, const int*, const double*, const double*,
                       const int*, const double*, const int*, const double*, double*, const int*);

namespace {

// Sets the thread count for one test and puts it back.
struct Threads {
    explicit Threads(int n) : before(parallel::threads()) { parallel::setThreads(n); }
    ~Threads() { parallel::setThreads(before); }
    int before;
};

struct Case {
    int threads, n, chunk;
    int maximum = 0;  // the loop's bound on its threads (0: none)
};

class InOrder : public testing::TestWithParam<Case> {};

// Every work call once; the then() calls in index order, on the thread that
// called the loop (libraries that keep state per thread, such as the result
// file's, see one thread), each with the thread number of its work call,
// which stays below the thread count and the loop's own bound.
TEST_P(InOrder, EveryWorkOnceThenInIndexOrderOnTheCallingThread) {
    const Case c = GetParam();
    Threads threads(c.threads);
    std::vector<std::atomic<int>> works(static_cast<std::size_t>(c.n));
    std::vector<int> workThread(static_cast<std::size_t>(c.n), -1), order;
    std::atomic<int> highestThread{0};
    bool sameThread = true, onCaller = true;
    const std::thread::id caller = std::this_thread::get_id();
    parallel::inOrder(
        c.n,
        [&](int i, int thread) {
            ++works[static_cast<std::size_t>(i)];
            workThread[static_cast<std::size_t>(i)] = thread;
            int seen = highestThread.load();
            while (thread > seen && !highestThread.compare_exchange_weak(seen, thread)) {
            }
        },
        [&](int i, int thread) {
            order.push_back(i);
            sameThread = sameThread && workThread[static_cast<std::size_t>(i)] == thread;
            onCaller = onCaller && std::this_thread::get_id() == caller;
        },
        c.chunk, 64, c.maximum);
    for (int i = 0; i < c.n; ++i) EXPECT_EQ(works[static_cast<std::size_t>(i)].load(), 1) << "index " << i;
    EXPECT_TRUE(onCaller) << "a then() call ran on another thread than the loop's caller";
    ASSERT_EQ(static_cast<int>(order.size()), c.n);
    for (int i = 0; i < c.n; ++i) ASSERT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_TRUE(sameThread);
    EXPECT_LT(highestThread.load(), c.maximum > 0 ? std::min(c.threads, c.maximum) : c.threads);
}

INSTANTIATE_TEST_SUITE_P(Parallel, InOrder,
                         testing::Values(Case{1, 100, 32}, Case{4, 1000, 32}, Case{4, 1000, 1}, Case{3, 65, 7},
                                         Case{8, 10, 32},  // fewer than the least that runs on threads
                                         Case{2, 64, 64}, Case{16, 5000, 5},
                                         Case{8, 1000, 1, 3}, Case{16, 5000, 5, 1},
                                         Case{4, 1000, 32, 8}));  // a bound above the count

// Both console streams into one buffer, as the terminal shows them.
struct Console {
    Console() : out(std::cout.rdbuf(text.rdbuf())), err(std::cerr.rdbuf(text.rdbuf())) {}
    ~Console() {
        std::cout.rdbuf(out);
        std::cerr.rdbuf(err);
    }
    std::ostringstream text;
    std::streambuf* out;
    std::streambuf* err;
};

std::string loopText(int threads, int n) {
    Threads count(threads);
    Console console;
    parallel::inOrder(
        n,
        [](int i, int) {
            // Some calls write nothing, some several pieces on both streams.
            if (i % 3 == 0) return;
            std::cout << "work " << i << ";";
            if (i % 5 == 0) std::cerr << " warning " << i << "\n";
            std::cout << " end " << i << "\n";
        },
        [](int i, int) {
            if (i % 7 == 0) std::cout << "then " << i << "\n";
        },
        4);
    return console.text.str();
}

TEST(Parallel, ConsoleShowsWhatOneThreadWrites) {
    const std::string one = loopText(1, 2000);
    ASSERT_EQ(one.rfind("then 0\nwork 1; end 1\nwork 2; end 2\nwork 4; end 4\nwork 5; warning 5\n end 5\n", 0), 0u);
    ASSERT_NE(one.find("work 7; end 7\nthen 7\nwork 8; end 8\n"), std::string::npos);
    for (int threads : {2, 4, 8}) EXPECT_EQ(loopText(threads, 2000), one) << threads << " threads";
}

TEST(Parallel, TheLowestIndexThatThrewIsThrownAfterTheLoop) {
    Threads threads(4);
    std::atomic<int> works{0};
    try {
        parallel::forEach(2000, [&](int i, int) {
            ++works;
            if (i == 1700 || i == 300 || i == 1301) throw std::runtime_error(std::to_string(i));
        });
        FAIL() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "300");
    }
    EXPECT_EQ(works.load(), 2000);
}

TEST(Parallel, ALoopInsideALoopRunsOnTheCallingThread) {
    Threads threads(4);
    std::atomic<int> wrongThread{0}, inner{0};
    parallel::forEach(400, [&](int, int outer) {
        parallel::forEach(100, [&](int, int thread) {
            ++inner;
            if (thread != outer) ++wrongThread;
        });
    });
    EXPECT_EQ(inner.load(), 400 * 100);
    EXPECT_EQ(wrongThread.load(), 0);
}

// The loops' helpers hold SIGTERM back, so that a request to stop reaches
// another thread and a call that puts a handler of its own in place on its
// calling thread (METIS's) can be made in the process while they live; the
// calling thread lets it through as before.
TEST(Parallel, TheHelpersHoldSigtermBack) {
    Threads threads(4);
    auto holds = [] {
        sigset_t mask;
        sigemptyset(&mask);
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        return sigismember(&mask, SIGTERM) == 1;
    };
    ASSERT_FALSE(holds());
    std::atomic<int> onHelpers{0}, letThrough{0};
    parallel::forEach(
        1000,
        [&](int, int thread) {
            std::this_thread::sleep_for(std::chrono::microseconds(20));
            if (thread == 0) return;
            ++onHelpers;
            if (!holds()) ++letThrough;
        },
        1);
    EXPECT_GT(onHelpers.load(), 0);
    EXPECT_EQ(letThrough.load(), 0);
    EXPECT_FALSE(holds());
}

// beside(): mine() on the calling thread, other() on another thread at the
// same time (each waits to see the other started), every time; on one
// thread, or inside a loop's call, one after the other on the caller.
TEST(Parallel, BesideRunsMineOnTheCallerAndTheOtherAtOnce) {
    const std::thread::id caller = std::this_thread::get_id();
    // Each waits for the other up to 30 s: a bound only for two calls made
    // one after the other (the fault this finds), never reached by two
    // threads that run at once, however busy the machine (and within the
    // 50 s after which the watchdog takes a test for one that never ends).
    auto waitFor = [](const std::atomic<bool>& flag) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!flag.load() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        return flag.load();
    };
    for (int threads : {2, 8}) {
        Threads count(threads);
        for (int round = 0; round < 200; ++round) {
            std::atomic<bool> mineStarted{false}, otherStarted{false};
            bool mineSawOther = false, otherSawMine = false, mineOnCaller = false, otherOnCaller = true;
            parallel::beside(
                [&] {
                    mineOnCaller = std::this_thread::get_id() == caller;
                    mineStarted = true;
                    mineSawOther = waitFor(otherStarted);
                },
                [&] {
                    otherOnCaller = std::this_thread::get_id() == caller;
                    otherStarted = true;
                    otherSawMine = waitFor(mineStarted);
                });
            ASSERT_TRUE(mineSawOther && otherSawMine) << threads << " threads, round " << round;
            ASSERT_TRUE(mineOnCaller);
            ASSERT_FALSE(otherOnCaller);
        }
    }
    for (int threads : {1, 4}) {
        Threads count(threads);
        std::vector<std::string> order;
        std::atomic<int> wrongThread{0};
        // With one thread directly; with four inside a loop's call, whose
        // thread runs both.
        parallel::forEach(threads == 1 ? 1 : 64, [&](int i, int) {
            if (i != 0) return;
            const std::thread::id here = std::this_thread::get_id();
            parallel::beside(
                [&] {
                    order.push_back("mine");
                    if (std::this_thread::get_id() != here) ++wrongThread;
                },
                [&] {
                    order.push_back("other");
                    if (std::this_thread::get_id() != here) ++wrongThread;
                });
        });
        std::sort(order.begin(), order.end());
        EXPECT_EQ(order, (std::vector<std::string>{"mine", "other"})) << threads << " threads";
        EXPECT_EQ(wrongThread.load(), 0);
    }
}

TEST(Parallel, BesideThrowsAgainOnceBothRan) {
    for (int threads : {1, 4}) {
        Threads count(threads);
        std::atomic<int> ran{0};
        try {
            parallel::beside(
                [&] {
                    ++ran;
                    throw std::runtime_error("mine");
                },
                [&] {
                    ++ran;
                    throw std::runtime_error("other");
                });
            FAIL() << "nothing thrown";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "mine");
        }
        EXPECT_EQ(ran.load(), 2);
        try {
            parallel::beside([] {}, [] { throw std::runtime_error("other"); });
            FAIL() << "nothing thrown";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "other");
        }
    }
}

// A loop that runs at exit after the helpers were stopped (the result
// files' last writes when a signal ends a run) runs on the calling thread:
// whole and in order, where it waited for helpers that were gone before.
void loopAtExit() {
    std::vector<int> seen;
    std::atomic<int> calls{0};
    parallel::inOrder(
        64, [&](int, int) { calls++; }, [&](int i, int) { seen.push_back(i); }, 1, 2);
    bool inOrder = calls.load() == 64 && seen.size() == 64;
    for (int i = 0; inOrder && i < 64; i++) inOrder = seen[i] == i;
    if (!inOrder) _exit(3);
}

TEST(ParallelDeathTest, ALoopAtExitAfterTheHelpersStoppedRunsOnTheCallingThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // A hang ends by the alarm's signal, not by the exit code.
            alarm(30);
            std::atexit(loopAtExit);
            parallel::setThreads(4);
            std::atomic<int> calls{0};
            parallel::forEach(64, [&](int, int) { calls++; }, 1, 2);
            std::exit(calls.load() == 64 ? 0 : 4);
        },
        testing::ExitedWithCode(0), "");
}

// A call that ends the process from within a loop's work (a fatal error's
// exit), on the calling thread or on a helper, ends it with its status, the
// error's message and the exit's last messages: the helpers then wait for a
// turn that never comes, and are not waited for.
TEST(ParallelDeathTest, AnExitFromWithinALoopEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int exiting : {0, 1}) {
        SCOPED_TRACE(exiting == 0 ? "on the calling thread" : "on a helper");
        EXPECT_EXIT(
            {
                // A hang ends by the alarm's signal, not by the exit code.
                alarm(30);
                parallel::setThreads(4);
                std::atomic<int> started{0};
                parallel::forEach(
                    64,
                    [&](int, int thread) {
                        // Every thread in the loop before one of them exits.
                        started++;
                        while (started.load() < 4) std::this_thread::yield();
                        if (thread == exiting) {
                            std::cerr << "the error's message\n";
                            std::atexit([] { std::cerr << "the exit's last message\n"; });
                            std::exit(7);
                        }
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    },
                    1, 2);
                std::exit(0);
            },
            testing::ExitedWithCode(7), "the error's message\nthe exit's last message");
    }
}

// A loop asked for on another thread while the team runs a loop of this
// thread's (the stop watchdog completing the result files while the run's
// thread is held inside the factorisation by subtrees) runs whole on its
// own thread, and the team's loop goes on: the team serves one loop at a
// time, where the two shared it and waited for each other for ever.
void loopOnAnotherThreadWhileTheTeamRunsOne() {
    // A hang ends by the alarm's signal, not by the exit code.
    alarm(30);
    parallel::setThreads(4);
    std::atomic<bool> held{false}, otherDone{false};
    std::atomic<int> otherCalls{0}, otherElsewhere{0}, mainCalls{0};
    std::thread other([&] {
        while (!held.load()) std::this_thread::yield();
        const std::thread::id here = std::this_thread::get_id();
        std::vector<int> order;
        parallel::inOrder(
            2000,
            [&](int, int thread) {
                otherCalls++;
                if (thread != 0 || std::this_thread::get_id() != here) otherElsewhere++;
            },
            [&](int i, int) { order.push_back(i); }, 8, 2);
        bool inOrder = order.size() == 2000;
        for (int i = 0; inOrder && i < 2000; i++) inOrder = order[static_cast<std::size_t>(i)] == i;
        if (!inOrder) _exit(5);
        otherDone = true;
    });
    parallel::forEach(
        64,
        [&](int i, int) {
            mainCalls++;
            if (i != 0) return;
            // Held until the other thread's loop ended.
            held = true;
            while (!otherDone.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        1, 2);
    other.join();
    std::exit(otherCalls.load() == 2000 && otherElsewhere.load() == 0 && mainCalls.load() == 64 ? 0 : 4);
}

TEST(ParallelDeathTest, ALoopOnAnotherThreadWhileTheTeamRunsOneRunsThereAlone) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(loopOnAnotherThreadWhileTheTeamRunsOne(), testing::ExitedWithCode(0), "");
}

// A thread kept to its own loops runs every loop it starts alone, under
// thread number 0, whatever the thread count.
TEST(Parallel, AThreadKeptToItsLoopsRunsThemAlone) {
    Threads threads(4);
    std::atomic<int> calls{0}, elsewhere{0};
    std::thread([&] {
        parallel::keepLoopsOnThisThread();
        const std::thread::id here = std::this_thread::get_id();
        parallel::forEach(
            1000,
            [&](int, int thread) {
                calls++;
                if (thread != 0 || std::this_thread::get_id() != here) elsewhere++;
            },
            4, 2);
    }).join();
    EXPECT_EQ(calls.load(), 1000);
    EXPECT_EQ(elsewhere.load(), 0);
    // The other threads' loops are the team's as before.
    std::atomic<int> onHelpers{0};
    parallel::forEach(
        1000,
        [&](int, int thread) {
            if (thread != 0) onHelpers++;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        },
        4, 2);
    EXPECT_GT(onHelpers.load(), 0);
}

// Another thread writes to the console while this one runs loop after loop:
// each line it writes reaches the console whole and in order, through no
// buffer of a loop's (a loop that put its own in the stream's place for its
// length, on its stack, changed the stream under the writer at its end).
TEST(Parallel, AThreadWritingTheConsoleWhileLoopsRunSharesNoLoopsBuffer) {
    Threads threads(4);
    Console console;
    // The console routed as the loops route it before the writer starts, as
    // the run's first loop or long call does before any other thread writes.
    parallel::forEach(64, [](int, int) {}, 1, 2);
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        for (int k = 0; k < 2000; ++k) {
            std::string line = "line " + std::to_string(k) + "\n";
            std::cout.rdbuf()->sputn(line.data(), static_cast<std::streamsize>(line.size()));
        }
        writing = false;
    });
    int loops = 0;
    while (writing.load() || loops < 10) {
        parallel::forEach(256, [](int, int) {}, 4, 2);
        ++loops;
    }
    writer.join();
    std::string expected;
    for (int k = 0; k < 2000; ++k) expected += "line " + std::to_string(k) + "\n";
    EXPECT_EQ(console.text.str(), expected);
}

// What a thread writes while it holds its console back (the run's thread
// inside a call the run cannot interrupt) is written once the outermost
// hold ends, in the order written, with what a loop's work calls wrote
// meanwhile in its place.
TEST(Parallel, AHeldConsoleIsWrittenAsTheOutermostHoldEnds) {
    for (int count : {1, 4}) {
        Threads threads(count);
        Console console;
        parallel::holdConsole();
        std::cout << "before the loop\n";
        parallel::holdConsole();
        parallel::inOrder(
            200,
            [](int i, int) {
                if (i == 150) std::cerr << "work 150\n";
            },
            [](int i, int) {
                if (i == 199) std::cout << "then 199\n";
            },
            4, 2);
        parallel::releaseConsole();
        std::cerr << "after the loop" << std::endl;
        EXPECT_EQ(console.text.str(), "") << count << " threads";
        parallel::releaseConsole();
        EXPECT_EQ(console.text.str(), "before the loop\nwork 150\nthen 199\nafter the loop\n") << count << " threads";
        std::cout << "written through\n";
        EXPECT_EQ(console.text.str().substr(console.text.str().size() - 16), "written through\n");
    }
}

// What a thread held back is written by another thread that asks for it
// (the stop watchdog ending the run inside the call, which never ends): the
// lines come once, in order, and the hold's own end writes nothing again.
TEST(Parallel, AHeldConsoleIsWrittenByTheThreadThatEndsTheRun) {
    Console console;
    parallel::holdConsole();
    std::cout << "inside the call\n";
    std::cerr << "a warning inside it\n";
    std::thread([] { parallel::writeHeldConsole(); }).join();
    EXPECT_EQ(console.text.str(), "inside the call\na warning inside it\n");
    parallel::releaseConsole();
    EXPECT_EQ(console.text.str(), "inside the call\na warning inside it\n");
}

// A count the run takes is named as its source alone; one it cannot take is
// named once, with why and what to set, beside the cores the run takes
// instead; an empty or blank value is as none.
TEST(Parallel, ThreadCountFromTheEnvironment) {
    const char* before = std::getenv("OMP_NUM_THREADS");
    const std::string kept = before != nullptr ? before : "";
    const int cores = [] {
        setenv("OMP_NUM_THREADS", "", 1);
        return parallel::threadsFromEnvironment().count;
    }();
    EXPECT_GE(cores, 1);
    EXPECT_EQ(parallel::threadsFromEnvironment().source, "the cores this process may use");
    // Unset, the count is the cores' too, unless this program was started
    // with a count it took out of its environment as it loaded, which is
    // still the user's.
    unsetenv("OMP_NUM_THREADS");
    if (parallel::threadCountEntryAsGiven() == nullptr)
        EXPECT_EQ(parallel::threadsFromEnvironment().source, "the cores this process may use");
    else
        EXPECT_NE(parallel::threadsFromEnvironment().source.find("OMP_NUM_THREADS"), std::string::npos);
    const std::string onCores = "the cores this process may use";
    const std::string notWhole = " not taken, as it is not a positive whole number: set it to the count of threads to "
                                 "run on (such as 4), or unset it to run on every core";
    const std::string aboveMost =
        " not taken, as it is above 4096, the most threads a run takes: set it to 4096 or fewer";
    const auto cut = [](const std::string& value, int to) {
        return "OMP_NUM_THREADS=" + value + " by its first entry; the entries after it not taken, as they are not "
               "all positive whole numbers of at most 4096 (the run opens no nested teams): set it to " +
               std::to_string(to);
    };
    struct Expect {
        const char* value;
        int count;         // 0: the cores the process may use
        std::string says;  // the source named
    };
    for (const Expect& e : {Expect{"1", 1, "OMP_NUM_THREADS"}, Expect{"3", 3, "OMP_NUM_THREADS"},
                            Expect{" 2 ", 2, "OMP_NUM_THREADS"}, Expect{"5,2", 5, "OMP_NUM_THREADS"},
                            Expect{"4096", 4096, "OMP_NUM_THREADS"}, Expect{"+3", 3, "OMP_NUM_THREADS"},
                            Expect{"03", 3, "OMP_NUM_THREADS"}, Expect{"4, 2", 4, "OMP_NUM_THREADS"},
                            Expect{"4,abc", 4, cut("4,abc", 4)}, Expect{"4,", 4, cut("4,", 4)},
                            Expect{"2,3,-1", 2, cut("2,3,-1", 2)}, Expect{"4,100000", 4, cut("4,100000", 4)},
                            Expect{"-0", 0, onCores + "; OMP_NUM_THREADS=-0" + notWhole},
                            Expect{"+0", 0, onCores + "; OMP_NUM_THREADS=+0" + notWhole},
                            Expect{"++3", 0, onCores + "; OMP_NUM_THREADS=++3" + notWhole},
                            Expect{"4 2", 0, onCores + "; OMP_NUM_THREADS=\"4 2\"" + notWhole}, Expect{"", 0, onCores}, Expect{"  ", 0, onCores},
                            Expect{"0", 0, onCores + "; OMP_NUM_THREADS=0" + notWhole},
                            Expect{"-2", 0, onCores + "; OMP_NUM_THREADS=-2" + notWhole},
                            Expect{"abc", 0, onCores + "; OMP_NUM_THREADS=abc" + notWhole},
                            Expect{"4x", 0, onCores + "; OMP_NUM_THREADS=4x" + notWhole},
                            Expect{"2.5", 0, onCores + "; OMP_NUM_THREADS=2.5" + notWhole},
                            Expect{"3 4", 0, onCores + "; OMP_NUM_THREADS=\"3 4\"" + notWhole},
                            Expect{",2", 0, onCores + "; OMP_NUM_THREADS=,2" + notWhole},
                            Expect{"4097", 0, onCores + "; OMP_NUM_THREADS=4097" + aboveMost},
                            Expect{"100000", 0, onCores + "; OMP_NUM_THREADS=100000" + aboveMost},
                            Expect{"99999999999999999999", 0,
                                   onCores + "; OMP_NUM_THREADS=99999999999999999999" + aboveMost}}) {
        setenv("OMP_NUM_THREADS", e.value, 1);
        const parallel::ThreadSetting s = parallel::threadsFromEnvironment();
        EXPECT_EQ(s.count, e.count > 0 ? e.count : cores) << "[" << e.value << "]";
        EXPECT_EQ(s.source, e.says) << "[" << e.value << "]";
    }
    if (before != nullptr)
        setenv("OMP_NUM_THREADS", kept.c_str(), 1);
    else
        unsetenv("OMP_NUM_THREADS");
}

// Each OpenMP runtime's reading of the variables of its wait, as GNU's
// (libgomp 12) and LLVM's (libomp 14 and 16) took or warned of each value
// run under them: a refused value leaves the runtime's threads spinning,
// and the program sets its passive wait in its place.
TEST(Parallel, TheOpenMPWaitIsReadAsEachRuntimeReadsIt) {
    struct Value {
        const char* name;
        const char* value;
        bool gnu;   // GNU's runtime takes it
        bool llvm;  // LLVM's
    };
    const char* policy = "OMP_WAIT_POLICY";
    for (const Value& v : {Value{policy, "passive", true, true}, Value{policy, "ACTIVE", true, true},
                           Value{policy, "pAsSiVe", true, true}, Value{policy, " passive\t", true, false},
                           Value{policy, "\vactive\n", true, false}, Value{policy, "passive ", true, true},
                           Value{policy, "p", false, true}, Value{policy, "PASS", false, true},
                           Value{policy, "passives", false, true}, Value{policy, "active x", false, true},
                           Value{policy, "", false, false}, Value{policy, " ", false, false},
                           Value{policy, "bogus", false, false}, Value{policy, "px", false, false},
                           Value{policy, "p a", false, false}, Value{policy, "\xa0passive", false, false},
                           Value{policy, "true", false, false}}) {
        EXPECT_EQ(parallel::openMPWaitTaken(v.name, v.value, false), v.gnu) << "GNU's, [" << v.value << "]";
        EXPECT_EQ(parallel::openMPWaitTaken(v.name, v.value, true), v.llvm) << "LLVM's, [" << v.value << "]";
    }
    struct Own {
        const char* value;
        bool taken;
    };
    // GNU's GOMP_SPINCOUNT (which LLVM's runtime does not read).
    for (const Own& v : {Own{"0", true}, Own{"10k", true}, Own{"10 K ", true}, Own{"\t3M", true}, Own{"2g", true},
                         Own{"1T", true}, Own{"infinite", true}, Own{" INFINITY ", true}, Own{"+5", true},
                         Own{"-5", true}, Own{"010", true}, Own{"18446744073709551615", true},
                         Own{"20000000T", true}, Own{"", false}, Own{" ", false}, Own{"lots", false},
                         Own{"10P", false}, Own{"10kk", false}, Own{"1k0", false}, Own{"1 0", false},
                         Own{"1.5k", false}, Own{"1e3", false}, Own{"0x10", false}, Own{"inf", false},
                         Own{"infinit", false}, Own{"infinitely", false}, Own{"- 5", false}, Own{"k", false},
                         Own{"18446744073709551616", false}}) {
        EXPECT_EQ(parallel::openMPWaitTaken("GOMP_SPINCOUNT", v.value, false), v.taken) << "[" << v.value << "]";
        EXPECT_FALSE(parallel::openMPWaitTaken("GOMP_SPINCOUNT", v.value, true)) << "[" << v.value << "]";
    }
    // LLVM's KMP_BLOCKTIME (which GNU's runtime does not read).
    for (const Own& v : {Own{"0", true}, Own{"50", true}, Own{" 50", true}, Own{"1s", true}, Own{"2M", true},
                         Own{"1h", true}, Own{"1D", true}, Own{"1.5m", true}, Own{"+.5s", true}, Own{"5.", true},
                         Own{"1e3", true}, Own{"1e", true}, Own{"0x10", true}, Own{"-0", true}, Own{"inf", true},
                         Own{"infs", true}, Own{"99999999999", true}, Own{"infinite", true}, Own{"INFINIT", true},
                         Own{"infinitely x", true}, Own{"", false}, Own{" ", false}, Own{"bogus", false},
                         Own{"50 ", false}, Own{"5 s", false}, Own{"5s ", false}, Own{"50ms", false},
                         Own{"50us", false}, Own{"5k", false}, Own{"-1", false}, Own{"-0.5", false},
                         Own{"nan", false}, Own{"in", false}, Own{" infinite", false}, Own{"0x", false}}) {
        EXPECT_EQ(parallel::openMPWaitTaken("KMP_BLOCKTIME", v.value, true), v.taken) << "[" << v.value << "]";
        EXPECT_FALSE(parallel::openMPWaitTaken("KMP_BLOCKTIME", v.value, false)) << "[" << v.value << "]";
    }
}

// OpenBLAS's own count and whether its threads run (0 and false where the
// BLAS is another).
int blasCount() {
    const auto get = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "openblas_get_num_threads"));
    return get != nullptr ? get() : 0;
}
bool blasThreadsRun() {
    const auto* running = static_cast<const int*>(dlsym(RTLD_DEFAULT, "blas_server_avail"));
    return running != nullptr && *running != 0;
}

// The largest difference of the BLAS's product of two n x n matrices from
// the plain loops' (a product large enough for the BLAS to run it on its
// threads).
double productError(int n) {
    std::vector<double> a(static_cast<std::size_t>(n) * n), b(a.size()), c(a.size(), 0.0);
    for (int i = 0; i < n * n; ++i) {
        a[static_cast<std::size_t>(i)] = std::sin(0.37 * i);
        b[static_cast<std::size_t>(i)] = std::cos(0.11 * i);
    }
    const double one = 1.0, zero = 0.0;
    dgemm_("N", "N", &n, &n, &n, &one, a.data(), &n, b.data(), &n, &zero, c.data(), &n);
    double worst = 0.0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            double sum = 0.0;
            for (int k = 0; k < n; ++k)
                sum += a[static_cast<std::size_t>(i + k * n)] * b[static_cast<std::size_t>(k + j * n)];
            worst = std::max(worst, std::fabs(sum - c[static_cast<std::size_t>(i + j * n)]));
        }
    return worst;
}

// Below the limit the BLAS runs on one thread, from it on the thread count
// (a scope inside a serial one stays serial); its threads stop once a scope
// that ran them ends, a serial scope after it starts none of them again (they
// would spin idle), and a product that wants them starts them and is right.
TEST(Parallel, TheBlasThreadsFollowTheWorkAndStopAfterIt) {
    if (blasCount() == 0) GTEST_SKIP() << "the BLAS is not OpenBLAS";
    Threads threads(4);
    const double limit = parallel::blasWorkLimit;
    EXPECT_EQ(blasCount(), 4);
    {
        const parallel::BlasForWork small(0.5 * limit);
        EXPECT_EQ(blasCount(), 1);
        {
            const parallel::BlasForWork large(2.0 * limit);
            EXPECT_EQ(blasCount(), 1);
        }
        EXPECT_EQ(blasCount(), 1);
    }
    EXPECT_EQ(blasCount(), 4);
    {
        const parallel::BlasForWork large(limit);
        EXPECT_EQ(blasCount(), 4);
        EXPECT_LT(productError(300), 1e-10);
    }
    EXPECT_FALSE(blasThreadsRun());
    {
        const parallel::BlasForWork small(0.0);
        EXPECT_EQ(blasCount(), 1);
        const parallel::SerialBlas serial;
    }
    EXPECT_FALSE(blasThreadsRun());
    EXPECT_EQ(blasCount(), 4);
    EXPECT_LT(productError(300), 1e-10);
    EXPECT_TRUE(blasThreadsRun());
    {
        const parallel::BlasForWork large(limit);
    }
    EXPECT_FALSE(blasThreadsRun());
}

// A scope that sizes the BLAS by its work per thread takes one thread for
// every perThread operations (rounded up), one alone below that, at most
// the thread count; a serial scope inside it gives its count back, and the
// count of the scope around it is in force again after it.
TEST(Parallel, AScopeSizedByItsWorkTakesAThreadForEachShare) {
    if (blasCount() == 0) GTEST_SKIP() << "the BLAS is not OpenBLAS";
    Threads threads(4);
    const double per = 1e9;
    {
        const parallel::BlasForWork whole(parallel::blasWorkLimit);
        EXPECT_EQ(blasCount(), 4);
        struct Case {
            double work;
            int count;
        };
        for (const Case& c : {Case{0.0, 1}, Case{0.5 * per, 1}, Case{per, 1}, Case{1.01 * per, 2}, Case{2.5 * per, 3},
                              Case{4.0 * per, 4}, Case{100.0 * per, 4}}) {
            {
                const parallel::BlasForWork part(c.work, 0.0, per);
                EXPECT_EQ(blasCount(), c.count) << c.work;
                {
                    const parallel::SerialBlas serial;
                    EXPECT_EQ(blasCount(), 1);
                }
                EXPECT_EQ(blasCount(), c.count) << c.work;
                EXPECT_LT(productError(300), 1e-10);
            }
            EXPECT_EQ(blasCount(), 4) << c.work;
        }
        {
            // Below the limit it stays on one thread whatever its share.
            const parallel::BlasForWork small(0.5 * parallel::blasWorkLimit, parallel::blasWorkLimit, per);
            EXPECT_EQ(blasCount(), 1);
        }
        EXPECT_EQ(blasCount(), 4);
    }
    EXPECT_FALSE(blasThreadsRun());
    EXPECT_EQ(blasCount(), 4);
}

// The threads of this process other than the calling one that run or
// wait to run (state R in /proc/self/task/TID/stat).
int othersRunnable() {
    const long self = syscall(SYS_gettid);
    int runnable = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return -1;
    while (const dirent* entry = readdir(tasks)) {
        const long tid = std::atol(entry->d_name);
        if (tid <= 0 || tid == self) continue;
        std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const std::size_t close = line.rfind(')');
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'R') ++runnable;
    }
    closedir(tasks);
    return runnable;
}

// The times each thread of this process other than the calling one went to
// sleep (voluntary_ctxt_switches in /proc/self/task/TID/status), by thread.
std::vector<std::pair<long, long>> othersSleeps() {
    const long self = syscall(SYS_gettid);
    std::vector<std::pair<long, long>> sleeps;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return sleeps;
    while (const dirent* entry = readdir(tasks)) {
        const long tid = std::atol(entry->d_name);
        if (tid <= 0 || tid == self) continue;
        std::ifstream status(std::string("/proc/self/task/") + entry->d_name + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                sleeps.emplace_back(tid, std::atol(line.c_str() + line.find(':') + 1));
    }
    closedir(tasks);
    std::sort(sleeps.begin(), sleeps.end());
    return sleeps;
}

// A loop wakes only the helpers it takes: loops of two chunks on eight
// threads, once all seven helpers were made, wake one of them each time;
// the other six sleep through them (each used to wake for every loop and go
// back to sleep). Their work is still done once each.
TEST(Parallel, ALoopWakesOnlyTheHelpersItTakes) {
    Threads threads(8);
    // The helpers, by their thread ids (a sanitizer's own thread sleeps and
    // wakes as it likes, and is not one of them).
    std::mutex mutex;
    std::vector<long> helpers;
    parallel::forEach(
        64,
        [&](int, int thread) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (thread == 0) return;
            const long tid = syscall(SYS_gettid);
            std::lock_guard<std::mutex> lock(mutex);
            if (std::find(helpers.begin(), helpers.end(), tid) == helpers.end()) helpers.push_back(tid);
        },
        1);
    ASSERT_GE(helpers.size(), 2u);
    // Counted once every other thread sleeps: a helper that left the loop
    // above may not have gone to sleep yet (nor a thread of the BLAS that a
    // test before this one woke).
    for (int k = 0; k < 1000 && othersRunnable() != 0; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto before = othersSleeps();
    long sum = 0;
    for (int round = 0; round < 50; ++round) {
        std::vector<int> done(64, 0);
        parallel::forEach(64, [&](int i, int) { done[static_cast<std::size_t>(i)] += 1; }, 32);
        for (int d : done) sum += d;
    }
    EXPECT_EQ(sum, 50L * 64);
    const auto after = othersSleeps();
    int woken = 0;
    for (const auto& [tid, count] : after) {
        if (std::find(helpers.begin(), helpers.end(), tid) == helpers.end()) continue;
        const auto was = std::lower_bound(before.begin(), before.end(), std::make_pair(tid, 0L));
        if (was != before.end() && was->first == tid && count > was->second) ++woken;
    }
    EXPECT_LE(woken, 1) << "helpers that slept again during the loops of two chunks, of " << helpers.size();
}

// Once a call on the BLAS's threads ends they sleep, instead of spinning on
// sched_yield for the library's own wait (about a tenth of a second, through
// which such threads stay runnable): within a few milliseconds of a product
// on four threads no other thread of the process runs. A user's setting of
// the wait (OPENBLAS_THREAD_TIMEOUT) is kept, so the test says nothing then.
TEST(Parallel, TheBlasThreadsSleepOnceACallEnds) {
    if (blasCount() == 0) GTEST_SKIP() << "the BLAS is not OpenBLAS";
    if (std::getenv("OPENBLAS_THREAD_TIMEOUT") != nullptr || std::getenv("GOTO_THREAD_TIMEOUT") != nullptr)
        GTEST_SKIP() << "the user set the BLAS threads' wait";
    Threads threads(4);
    const parallel::BlasForWork large(parallel::blasWorkLimit);
    constexpr int n = 400;
    std::vector<double> a(static_cast<std::size_t>(n) * n, 0.5), c(a.size(), 0.0);
    const double one = 1.0, zero = 0.0;
    for (int round = 0; round < 3; ++round) {
        dgemm_("N", "N", &n, &n, &n, &one, a.data(), &n, a.data(), &n, &zero, c.data(), &n);
        ASSERT_TRUE(blasThreadsRun());
        EXPECT_DOUBLE_EQ(c[0], 0.25 * n);
        // Spinning threads stay runnable all this while (some 45 ms; the
        // library's own wait, 2^28 cycles, is 67 ms at 4 GHz); a busy
        // machine may keep a thread that is about to sleep waiting for a
        // processor for a moment.
        bool asleep = false;
        for (int k = 0; k < 40 && !asleep; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            asleep = othersRunnable() == 0;
        }
        EXPECT_TRUE(asleep) << "round " << round;
    }
}

}  // namespace
