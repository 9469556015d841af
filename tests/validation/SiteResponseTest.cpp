// The wave-field statements as a user writes them: the damping unit and the
// monitoring location reach the computation.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "BrickBlock.h"
#include "VeskRun.h"

namespace {

// A file that cannot be opened gives an empty string rather than an error, so a caller has to rule
// out empty text before comparing two results.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns two statements, one defining the field and one writing its results at 5 m. `number` also
// goes into the output name, so each call in a script needs its own. Apart from `number`, just the
// profile, location and damping unit vary between calls.
std::string waveField(int number, const char* profile, const char* location, const char* damping) {
    std::ostringstream s;
    s << "add wave field # " << number
      << " with acceleration_filename = \"acc.txt\" unit_of_acceleration = 1*m/s^2 displacement_filename = "
         "\"acc.txt\" unit_of_displacement = 1*m add_compensation_time = 0*s acceleration_depth = 0*m "
         "monitoring_location = "
      << location << " soil_profile_filename = \"" << profile
      << "\" unit_of_Vs = 1*m/s unit_of_rho = 1*kg/m^3 unit_of_damping = " << damping
      << " unit_of_thickness = 1*m;\n"
      << "generate wave propagation results of wave field # " << number << " at depth 5*m to file \"field"
      << number << "\";\n";
    return s.str();
}

}  // namespace

// Field 1 is the reference: field 2 states the same damping in the other unit, field 3 changes the
// unit alone, and field 4 the location alone.
TEST(SiteResponse, DampingUnitAndMonitoringLocationReachTheComputation)
{
    std::ostringstream record;
    for (int i = 0; i < 128; ++i)
        record << exact(0.01 * i) << " " << exact(std::sin(0.3 * i) * std::exp(-0.05 * i)) << "\n";
    const std::string script = waveField(1, "percent.txt", "within_soil_layer", "percent") +
                               waveField(2, "ratio.txt", "within_soil_layer", "absolute") +
                               waveField(3, "percent.txt", "within_soil_layer", "absolute") +
                               waveField(4, "percent.txt", "equivalent_rock_outcropping", "percent") + "bye;\n";
    // Profile rows hold Vs, rho, damping and thickness; the last row has no thickness.
    const VeskRun run = runVesk("site_response_words", script,
                                {{"acc.txt", record.str()},
                                 {"percent.txt", "150 1800 4 10\n600 2200 2\n"},
                                 {"ratio.txt", "150 1800 0.04 10\n600 2200 0.02\n"}});
    // The per-cent numbers read as ratios are refused: the statement fails.
    ASSERT_EQ(run.status, 1) << run.output;
    // Status 1 alone could come from another failed statement, so the message is matched too.
    EXPECT_NE(run.output.find("has a damping ratio of 4 (400% of critical): a damping ratio is below 1"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(std::filesystem::exists(run.folder / "field3_at_depth_5_acc.txt"));
    const std::string field1 = fileText(run.folder / "field1_at_depth_5_acc.txt");
    // Without this check, two missing files would both read as empty and compare equal below.
    ASSERT_FALSE(field1.empty()) << run.output;
    // 4 per cent is a ratio of 0.04.
    EXPECT_EQ(field1, fileText(run.folder / "field2_at_depth_5_acc.txt"));
    // A rock-outcrop motion is first carried down to the bedrock.
    EXPECT_NE(field1, fileText(run.folder / "field4_at_depth_5_acc.txt"));
}
