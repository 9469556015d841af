#include <gtest/gtest.h>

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
