#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include "output/ColumnStore.h"

// The store gives back what was written at each offset, later writes over
// earlier ones, and zeros where nothing was written (between writes and past
// the last one); in a folder where it keeps a temporary file, and in memory
// where it cannot (a folder that does not exist).
TEST(ColumnStore, ReadsBackWhatWasWrittenAndZerosElsewhere) {
    const struct {
        const char* folder;
        bool memory;  // must it keep the columns in memory?
    } cases[] = {{".", false}, {"no/such/folder/", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        ColumnStore store;
        store.open(c.folder);
        if (c.memory) {
            EXPECT_TRUE(store.inMemory());
        }
        const std::vector<float> a = {1, 2, 3, 4}, b = {-5, -6}, later = {9, 9};
        store.write(10, a.data(), a.size());
        store.write(100, b.data(), b.size());
        store.write(12, later.data(), later.size());
        std::vector<float> got(8, -1.0f);
        store.read(8, got.data(), got.size());
        EXPECT_EQ(got, (std::vector<float>{0, 0, 1, 2, 9, 9, 0, 0}));
        got.assign(4, -1.0f);
        store.read(99, got.data(), got.size());
        EXPECT_EQ(got, (std::vector<float>{0, -5, -6, 0}));
        // A fresh store forgets what was stored.
        store.open(c.folder);
        got.assign(2, -1.0f);
        store.read(10, got.data(), got.size());
        EXPECT_EQ(got, (std::vector<float>{0, 0}));
    }
}

// A write to the file that fails (here: past a limit on the size of the
// process's files) sends the store to memory with everything written
// before it and the failed write itself, and the writes after it go there
// too, later ones over earlier ones.
TEST(ColumnStore, AFailedWriteKeepsEveryColumnInMemory) {
    constexpr std::size_t window = 65536;  // floats: 256 KB, a window of a column
    constexpr int windows = 12;
    auto value = [](std::uint64_t at, int round) { return static_cast<float>(at % 1000) + 1000.0f * round; };
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    limited.rlim_cur = 1u << 20;  // four windows fit
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    std::vector<float> expected(window * windows, 0.0f);
    {
        ColumnStore store;
        store.open(".");
        ASSERT_FALSE(store.inMemory());
        std::vector<float> block(window);
        for (int round = 0; round < 2; ++round)
            for (int w = round; w < windows; w += 1 + round) {
                const std::uint64_t at = static_cast<std::uint64_t>(w) * window;
                for (std::size_t i = 0; i < window; ++i) block[i] = value(at + i, round);
                store.write(at, block.data(), window);
                std::copy(block.begin(), block.end(), expected.begin() + static_cast<std::ptrdiff_t>(at));
            }
        EXPECT_TRUE(store.inMemory());
        std::vector<float> got(expected.size(), -1.0f);
        store.read(0, got.data(), got.size());
        EXPECT_EQ(got, expected);
    }
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
}
