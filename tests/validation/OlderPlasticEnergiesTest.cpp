// A restart file whose template materials' yield radius records are of the
// older layout (before the radius kept its start) holds plastic free energy
// and dissipation totals the older rules counted. Nothing in the record
// counts them again: the reader carries them as read and says so once,
// naming the elements that hold such records; a file of the present layout
// gets no such note.
#include <gtest/gtest.h>

#include <string>

#include "FixtureBytes.h"
#include "VeskRun.h"

namespace {

constexpr const char* noteText = "whose material records are of the older layout";

VeskRun readBack(const std::string& name, const std::string& fixture) {
    const std::string bytes = fixtureBytes(fixture);
    EXPECT_FALSE(bytes.empty()) << fixture;
    return runVesk(name, "restart model using file \"model.vesk\";\nbye;\n", {{"model.vesk", bytes}});
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

// The older 3-D materials model: one brick on each material, pressed and
// sheared past yield. Of its template materials, the two hyperbolic
// Drucker-Prager ones (elements 901 and 1001, class tags 5012 and 5014 in
// the fixtures' INDEX) keep their yield radius in a record of its own, of
// the older layout there; the others (4009 to 4012) rebuild theirs from the
// statement's parameters, whose records did not change.
TEST(OlderPlasticEnergies, AnOlderFileOfYieldedTemplateMaterialsSaysItsTotalsAreCarriedAsRead) {
    const VeskRun older = readBack("older_plastic_energies_older", "older/materials_3d.vesk.gz");
    ASSERT_EQ(older.status, 0) << older.output;
    EXPECT_EQ(occurrences(older.output, noteText), 1u) << older.output;
    EXPECT_NE(older.output.find("holds 2 elements (901, 1001) whose material records"), std::string::npos) << older.output;
    EXPECT_NE(older.output.find("plastic free energy and plastic dissipation totals are carried as read"),
              std::string::npos)
        << older.output;
    EXPECT_NE(older.output.find("the steps that follow add to them by the present rules"), std::string::npos)
        << older.output;

    const VeskRun current = readBack("older_plastic_energies_current", "materials_3d.vesk.gz");
    ASSERT_EQ(current.status, 0) << current.output;
    EXPECT_EQ(current.output.find(noteText), std::string::npos) << current.output;
}
