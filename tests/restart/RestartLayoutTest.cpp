// The comparison of restart files by what they hold: it takes every saved
// model as it is and its values moved by round-off, and refuses a file whose
// records changed in any of the ways a change of the format changes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FixtureFiles.h"
#include "support/RestartLayout.h"

namespace restart_fixtures {
namespace {

using restart_layout::Bytes;
using restart_layout::Layout;

// The saved models of the fixtures (not the re-saved ones).
std::vector<std::string> savedModels() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder())) {
        const std::string file = entry.path().filename().string();
        if (file.ends_with(".vesk.gz") && !file.ends_with("_resaved.vesk.gz"))
            names.push_back(file.substr(0, file.size() - std::string(".vesk.gz").size()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

class RestartLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerRestartClasses(); }

    RestartLayoutTest() : scratch("restart_layout") {}

    // The layout of these bytes, written to a file of the scratch folder.
    std::optional<Layout> layoutOfBytes(const Bytes& bytes, std::string* why = nullptr) {
        const std::filesystem::path file = scratch.path / ("file" + std::to_string(files++) + ".vesk");
        writeBytes(file, bytes);
        return restart_layout::layoutOf(file.string(), why);
    }

    // Whether a saved file of these bytes is refused against the expected one:
    // it does not read, or it holds other records.
    bool refused(const Bytes& expected, const Layout& expectedLayout, const Bytes& saved, std::string& why) {
        const std::optional<Layout> savedLayout = layoutOfBytes(saved, &why);
        if (!savedLayout) return true;
        const restart_layout::Comparison c = restart_layout::compare(expected, expectedLayout, saved, *savedLayout);
        why = c.differences.empty() ? "" : c.differences.front();
        return !c.differences.empty();
    }

    ScratchFolder scratch;
    int files = 0;
};

// The file's last four bytes made the CRC-32 of the others, as the program
// seals a file it writes.
void seal(Bytes& bytes) {
    const std::uint32_t crc = restart_layout::crc32Of(bytes, bytes.size() - 4);
    std::memcpy(bytes.data() + bytes.size() - 4, &crc, 4);
}

// Every floating-point value of the file that is not a whole number scaled by
// (1 + factor), sealed again. (Records keep counts, indices and flags as
// whole doubles, and bounds such as a fraction of 1: those stay.)
Bytes scaled(Bytes bytes, const Layout& layout, double factor) {
    for (const restart_layout::Span& span : layout.spans) {
        if (!span.real) continue;
        for (std::uint64_t at = span.offset; at < span.offset + span.length; at += 8) {
            double x = 0.0;
            std::memcpy(&x, bytes.data() + at, 8);
            if (std::isfinite(x) && x == std::round(x)) continue;
            x *= 1.0 + factor;
            std::memcpy(bytes.data() + at, &x, 8);
        }
    }
    seal(bytes);
    return bytes;
}

TEST_F(RestartLayoutTest, EverySavedModelHoldsItsOwnRecordsAndRoundOffOfThem) {
    const std::vector<std::string> models = savedModels();
    ASSERT_GT(models.size(), 10u);
    for (const std::string& name : models) {
        SCOPED_TRACE(name);
        const Bytes bytes = gunzip(folder() / (name + ".vesk.gz"));
        std::string why;
        const std::optional<Layout> layout = layoutOfBytes(bytes, &why);
        ASSERT_TRUE(layout) << why;
        EXPECT_TRUE(layout->sealed);
        EXPECT_FALSE(layout->objects.empty());
        // Every byte read, each once, in order.
        std::uint64_t next = 0;
        for (const restart_layout::Span& span : layout->spans) {
            EXPECT_EQ(span.offset, next);
            next = span.offset + span.length;
        }
        EXPECT_EQ(next, bytes.size());

        restart_layout::Comparison same = restart_layout::compare(bytes, *layout, bytes, *layout);
        EXPECT_TRUE(same.differences.empty()) << same.differences.front();
        EXPECT_EQ(same.valuesNotBitForBit, 0u);
        EXPECT_GT(same.values, 0u);

        // Every value moved by a part in 1e11: round-off of another machine.
        const Bytes near = scaled(bytes, *layout, 1e-11);
        EXPECT_FALSE(refused(bytes, *layout, near, why)) << why;
        // A part in 1e6: a changed constant or formula.
        const Bytes far = scaled(bytes, *layout, 1e-6);
        EXPECT_TRUE(refused(bytes, *layout, far, why));
    }
}

// A vector of the file: its header (int32 size, int32 flag) and its entries.
struct VectorItem {
    std::uint64_t offset = 0;  // of the header
    std::uint64_t count = 0;
    std::uint64_t end() const { return offset + 8 + 8 * count; }
};

// The vectors of a layout whose largest entry is at least `least` in
// magnitude: the real stretches with a size header just before them.
std::vector<VectorItem> vectorsOf(const Bytes& bytes, const Layout& layout, double least) {
    std::vector<VectorItem> items;
    for (const restart_layout::Span& span : layout.spans) {
        if (!span.real || span.offset < 8) continue;
        std::int32_t size = 0;
        std::memcpy(&size, bytes.data() + span.offset - 8, 4);
        if (static_cast<std::uint64_t>(size) * 8 != span.length) continue;
        double largest = 0.0;
        for (std::uint64_t at = span.offset; at < span.offset + span.length; at += 8) {
            double x = 0.0;
            std::memcpy(&x, bytes.data() + at, 8);
            largest = std::max(largest, std::abs(x));
        }
        if (largest >= least) items.push_back({span.offset - 8, static_cast<std::uint64_t>(size)});
    }
    return items;
}

// A file and its layout taken byte by byte: what each byte was read as
// (floating-point or other) and where the objects begin. An edit of the file
// made to both is what a build whose format changed so would write and read.
struct Edited {
    Bytes bytes;
    std::vector<char> real;
    std::vector<std::uint64_t> objects;
    std::vector<std::string> objectNames;

    Edited(const Bytes& file, const Layout& layout)
        : bytes(file), real(file.size(), 0), objects(layout.objects), objectNames(layout.objectNames) {
        for (const restart_layout::Span& span : layout.spans)
            std::fill(real.begin() + static_cast<std::ptrdiff_t>(span.offset),
                      real.begin() + static_cast<std::ptrdiff_t>(span.offset + span.length), span.real ? 1 : 0);
    }

    // Bytes [from, to) with what they were read as.
    Edited part(std::uint64_t from, std::uint64_t to) const {
        Edited p = *this;
        p.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to));
        p.real.assign(real.begin() + static_cast<std::ptrdiff_t>(from), real.begin() + static_cast<std::ptrdiff_t>(to));
        return p;
    }
    void insert(std::uint64_t at, const Edited& p) {
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), p.bytes.begin(), p.bytes.end());
        real.insert(real.begin() + static_cast<std::ptrdiff_t>(at), p.real.begin(), p.real.end());
        for (std::uint64_t& o : objects)
            if (o >= at) o += p.bytes.size();
    }
    void erase(std::uint64_t from, std::uint64_t to) {
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to));
        real.erase(real.begin() + static_cast<std::ptrdiff_t>(from), real.begin() + static_cast<std::ptrdiff_t>(to));
        for (std::uint64_t& o : objects)
            if (o >= to) o -= to - from;
    }

    Layout layout() const {
        Layout l;
        l.sealed = true;
        l.objects = objects;
        l.objectNames = objectNames;
        for (std::uint64_t at = 0; at < bytes.size(); ++at) {
            if (!l.spans.empty() && l.spans.back().real == (real[at] != 0))
                ++l.spans.back().length;
            else
                l.spans.push_back({at, 1, real[at] != 0});
        }
        return l;
    }
};

// Each way a change of the format changes a record, made in a saved model's
// record by hand and the file sealed again, is refused: read by this build's
// reader (which does not read it), and compared with the layout that a
// reader of the changed format would take of it.
TEST_F(RestartLayoutTest, EachWayAFormatChangesARecordIsRefused) {
    for (const char* name : {"concrete_damage", "line_elements", "stress_contacts"}) {
        SCOPED_TRACE(name);
        const Bytes fixture = gunzip(folder() / (std::string(name) + ".vesk.gz"));
        std::string why;
        const std::optional<Layout> layout = layoutOfBytes(fixture, &why);
        ASSERT_TRUE(layout) << why;
        // Two vectors of the model with values of their own, unlike each other.
        const std::vector<VectorItem> vectors = vectorsOf(fixture, *layout, 1e-6);
        ASSERT_GE(vectors.size(), 4u);
        const VectorItem a = vectors[vectors.size() / 2];
        VectorItem b = vectors[vectors.size() / 2 + 1];
        const Edited file(fixture, *layout);
        for (std::size_t i = vectors.size() / 2 + 1; i < vectors.size(); ++i) {
            b = vectors[i];
            if (file.part(a.offset, a.end()).bytes != file.part(b.offset, b.end()).bytes) break;
        }

        struct Alteration {
            const char* what;
            std::function<void(Edited&)> make;
        };
        const Alteration alterations[] = {
            {"an item added (a vector written twice)", [&](Edited& f) { f.insert(a.end(), f.part(a.offset, a.end())); }},
            {"an item removed", [&](Edited& f) { f.erase(a.offset, a.end()); }},
            {"an item moved (written after the next one instead of before it)",
             [&](Edited& f) {
                 const Edited item = f.part(a.offset, a.end());
                 f.insert(b.end(), item);
                 f.erase(a.offset, a.end());
             }},
            {"an item resized (a vector one entry longer)",
             [&](Edited& f) {
                 const std::int32_t size = static_cast<std::int32_t>(a.count + 1);
                 std::memcpy(f.bytes.data() + a.offset, &size, 4);
                 f.insert(a.end(), f.part(a.end() - 8, a.end()));
             }},
            {"an item retyped (a vector's bytes written as an integer list of the same length)",
             [&](Edited& f) {
                 const std::uint64_t count = 2 * a.count;
                 std::memcpy(f.bytes.data() + a.offset, &count, 8);
                 std::fill(f.real.begin() + static_cast<std::ptrdiff_t>(a.offset),
                           f.real.begin() + static_cast<std::ptrdiff_t>(a.end()), 0);
             }},
            {"the largest value of a record changed by a part in a million",
             [&](Edited& f) {
                 std::uint64_t largestAt = a.offset + 8;
                 double largest = 0.0;
                 for (std::uint64_t at = a.offset + 8; at < a.end(); at += 8) {
                     double x = 0.0;
                     std::memcpy(&x, f.bytes.data() + at, 8);
                     if (std::abs(x) > largest) largest = std::abs(x), largestAt = at;
                 }
                 double x = 0.0;
                 std::memcpy(&x, f.bytes.data() + largestAt, 8);
                 x *= 1.0 + 1e-6;
                 std::memcpy(f.bytes.data() + largestAt, &x, 8);
             }},
        };
        for (const Alteration& alteration : alterations) {
            SCOPED_TRACE(alteration.what);
            Edited altered = file;
            alteration.make(altered);
            seal(altered.bytes);
            EXPECT_TRUE(refused(fixture, *layout, altered.bytes, why));
            const restart_layout::Comparison c =
                restart_layout::compare(fixture, *layout, altered.bytes, altered.layout());
            EXPECT_FALSE(c.differences.empty());
        }

        // The unaltered file taken apart and put together again is the file.
        const restart_layout::Comparison same = restart_layout::compare(fixture, *layout, file.bytes, file.layout());
        EXPECT_TRUE(same.differences.empty()) << same.differences.front();

        // The same file with a checksum that is not its own.
        Bytes broken = fixture;
        broken[broken.size() - 1] ^= 0x5a;
        EXPECT_TRUE(refused(fixture, *layout, broken, why));
        EXPECT_FALSE(restart_layout::compare(fixture, *layout, broken, *layout).differences.empty());
    }
}

}  // namespace
}  // namespace restart_fixtures
