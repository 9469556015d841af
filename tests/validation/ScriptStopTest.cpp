// What stops a script's later stages and runs, and what does not. Every
// statement that can fail is given before any stage, between a first stage
// that completes and the next, and inside that next stage before its own
// statements; a valid stage follows. A failed run and a failed
// material-point test that reads its path from a file stop what follows:
// every later stage start, load and run is refused, the first refusal says
// in full which statement stops the script (its line and file), and each
// refusal after it names that statement again; no setting given for what is
// refused is told at the script's end as holding for no run. Everything else
// that fails (a refused statement, an eigen run, the tests that read no
// file, a test whose file holds no step to fail) stops nothing: the valid
// stages run, and a test that completes lifts the stop of one before it.
//
// The model: a truss of E A / L = 200 GPa x 0.01 m^2 / 1 m = 2e9 N/m; the
// first stage pulls its free end with 10 kN (u = 5e-6 m), the second adds
// 5 kN (u = 7.5e-6 m), by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace {

const std::string model =
    "model name \"t\";\n"
    "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\n"
    "add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
    "add material No 1 type uniaxial_elastic elastic_modulus = 200*GPa viscoelastic_modulus = 0*Pa*s;\n"
    "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 0.01*m^2 mass_density = "
    "7850*kg/m^3;\n"
    "fix node No 1 dofs ux uy uz;\n"
    "fix node No 2 dofs uy uz;\n"
    "add material No 3 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa "
    "poisson_ratio = 0.3;\n"
    "add material No 5 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa "
    "poisson_ratio = 0.3;\n";
const std::string pieces = "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-10 "
                           "maximum_iterations = 10;\ndefine algorithm Newton;\ndefine solver UMFPack;\n"
                           "define load factor increment 1;\nsimulate 1 steps using static algorithm;\n";
const std::string stageOne = "new loading stage \"one\";\nadd load No 1 to node No 2 type linear Fx = 10*kN;\n" + pieces;
const std::string stageTwoStart = "new loading stage \"two\";\n";
const std::string stageTwoRest = "add load No 9 to node No 2 type linear Fx = 5*kN;\n" + pieces;

std::string directStrain(const char* file)
{
    return std::string("simulate constitutive testing DIRECT_STRAIN use material No 3 scale_factor = 1 series_file = "
                       "\"") +
           file + "\" sigma0 = (0*Pa, 0*Pa, 0*Pa, 0*Pa, 0*Pa, 0*Pa) verbose_output = 0;\n";
}
std::string bardet(const char* file, const char* scale)
{
    return std::string("simulate constitutive testing DRAINED_TRIAXIAL_LOADING_STRAIN_CONTROL use material No 3 "
                       "scale_factor = ") +
           scale + " series_file = \"" + file +
           "\" sigma0 = (-100*kPa, -100*kPa, -100*kPa, 0*Pa, 0*Pa, 0*Pa) verbose_output = 0;\n";
}

const std::vector<InputFile> files = {
    {"strain_ok.txt", "-1e-4 0 0 0 0 0\n-1e-4 0 0 0 0 0\n"},
    // A stress of about 1.3e315 Pa: no double.
    {"strain_huge.txt", "1e307 0 0 0 0 0\n"},
    {"strain_short.txt", "-1e-4 0 0 0 0\n"},
    {"empty.txt", ""},
    {"series_ok.txt", "1\n1\n"},
    {"series_word.txt", "1 next 1\n"},
    {"series_word_first.txt", "next 1 1\n"},
    // -1e-4 x 1e308: an axial strain of -1e304.
    {"series_huge.txt", "1e308\n"},
};

// Where a statement stands: before any stage, between the first stage and
// the next, inside the next before its own statements.
enum Place { before = 1, between = 2, inside = 4, anywhere = 7 };

struct Failer {
    const char* name;
    std::string text;
    int places;
    // What it stops the script as ("material-point test", "run"), or null
    // where it stops nothing; the line of the text that stops it (from 0).
    const char* stopsAs;
    int stoppingLine = 0;
};

// A strain path test that reads no file, which completes (an elastic
// material).
const std::string pureShear = "simulate constitutive testing strain control pure shear monotonic loading use material "
                              "No 5 confinement_strain = 0 strain_increment_size = 1e-4 number_of_increment = 3;\n";

const std::string failingRun = "define convergence test Absolute_Norm_Displacement_Increment tolerance = 1e-30 "
                               "maximum_iterations = 1;\nsimulate 1 steps using static algorithm;\n";

const std::vector<Failer> failers = {
    {"a static run before any stage (no constraint handler)", "simulate 1 steps using static algorithm;\n", before,
     "run"},
    {"a static run whose step does not converge", failingRun, between, "run", 1},
    {"a static run of a stage without its algorithm", "simulate 1 steps using static algorithm;\n", inside, "run"},
    {"a transient run without a dynamic integrator", "simulate 1 steps using transient algorithm time_step = 0.01*s;\n",
     anywhere, "run"},
    {"an eigen run of more modes than the model has", "simulate using eigen algorithm number_of_modes = 5;\n", anywhere,
     nullptr},
    {"a direct strain test of a missing strain file", directStrain("no_strain.txt"), anywhere, "material-point test"},
    {"a direct strain test of a step beyond the doubles", directStrain("strain_huge.txt"), anywhere,
     "material-point test"},
    {"a direct strain test of a line of five strains", directStrain("strain_short.txt"), anywhere,
     "material-point test"},
    {"a direct strain test of an empty file (no step)", directStrain("empty.txt"), anywhere, nullptr},
    {"a series test of a missing series file (no step)", bardet("no_series.txt", "1e-4"), anywhere, nullptr},
    {"a series test whose path a word ends after a number", bardet("series_word.txt", "1e-4"), anywhere, nullptr},
    {"a series test of a word before any number (no step)", bardet("series_word_first.txt", "1e-4"), anywhere,
     nullptr},
    {"a series test of a step beyond the doubles", bardet("series_huge.txt", "-1e-4"), anywhere,
     "material-point test"},
    {"a back-and-forth test of a missing material",
     "simulate constitutive testing constant mean pressure triaxial strain control use material No 99 "
     "strain_increment_size = 1e-5 maximum_strain = 0.001 number_of_times_reaching_maximum_strain = 2;\n",
     anywhere, nullptr},
    {"a strain path test of a step beyond the doubles",
     "simulate constitutive testing strain control pure shear monotonic loading use material No 5 "
     "confinement_strain = 0 strain_increment_size = 1e307 number_of_increment = 20;\n",
     anywhere, nullptr},
    {"a failed test, then a direct strain test that completes", directStrain("no_strain.txt") +
     directStrain("strain_ok.txt"), anywhere, nullptr},
    {"a failed test, then a series test that completes", directStrain("strain_huge.txt") +
     bardet("series_ok.txt", "-1e-5"), anywhere, nullptr},
    {"a failed run, then a direct strain test that completes", failingRun + directStrain("strain_ok.txt"), between,
     nullptr},
    // A word after numbers ends the path there, as the file's end does: the
    // test runs the steps before it and completes.
    {"a failed test, then a series test whose path a word ends after a number", directStrain("strain_huge.txt") +
     bardet("series_word.txt", "-1e-5"), anywhere, nullptr},
    // Refused, it completes nothing; nor does a test that reads no file.
    {"a failed test, then a series test of a word before any number", directStrain("strain_huge.txt") +
     bardet("series_word_first.txt", "-1e-5"), anywhere, "material-point test"},
    {"a failed test, then a pure shear test that completes", directStrain("strain_huge.txt") + pureShear,
     anywhere, "material-point test"},
    {"a material refused for its parameters",
     "add material No 6 type linear_elastic_isotropic_3d mass_density = 2000*kg/m^3 elastic_modulus = 100*MPa "
     "poisson_ratio = 0.7;\n",
     anywhere, nullptr},
    {"an assignment to a unit", "m = 2;\n", anywhere, nullptr},
};

int lineCount(const std::string& text)
{
    int n = 0;
    for (const char c : text)
        n += c == '\n';
    return n;
}

// The lines of the output that hold `text`.
std::vector<std::string> linesWith(const std::string& output, const std::string& text)
{
    std::vector<std::string> found;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line))
        if (line.find(text) != std::string::npos)
            found.push_back(line);
    return found;
}

std::size_t count(const std::string& output, const std::string& text)
{
    std::size_t n = 0;
    for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
        ++n;
    return n;
}

// What the refusal after a failed material-point test says of the tests
// that lift the stop, as the language reference's entries of the two tests
// of a series_file say it.
const std::string liftingTests =
    "later material-point test that reads its path from a series_file (DIRECT_STRAIN, or a test type such as "
    "DRAINED_TRIAXIAL_LOADING_STRAIN_CONTROL) and completes lifts the stop; a material-point test that takes no "
    "series_file does not";

// The examples of the language reference's material-point tests.
std::vector<std::string> materialPointExamples()
{
    std::ifstream file(std::string(VESK_SOURCE_DIR) + "/docs/language.md");
    std::vector<std::string> examples;
    bool inTest = false;
    for (std::string line; std::getline(file, line);) {
        if (line.rfind("- **`", 0) == 0)
            inTest = line.rfind("- **`simulate constitutive testing ", 0) == 0;
        const std::string head = "  Example: `";
        if (inTest && line.rfind(head, 0) == 0)
            examples.push_back(line.substr(head.size(), line.rfind('`') - head.size()));
    }
    return examples;
}

} // namespace

// After a failed material-point test, each material-point test of the
// language reference (its example, on an elastic material) that completes
// lifts the stop where it reads its path from a series_file, and only there:
// the next stage runs, or is refused in the words the reference gives.
TEST(ScriptStop, EveryMaterialPointTestLiftsTheStopOnlyWhereItReadsASeriesFile)
{
    std::ifstream file(std::string(VESK_SOURCE_DIR) + "/docs/language.md");
    ASSERT_TRUE(file);
    std::stringstream reference;
    reference << file.rdbuf();
    const std::vector<std::string> examples = materialPointExamples();
    std::size_t ofSeries = 0;
    for (const std::string& example : examples)
        ofSeries += example.find("series_file") != std::string::npos;
    ASSERT_EQ(ofSeries, 2u) << "the two tests of a series_file";
    ASSERT_GT(examples.size(), ofSeries);
    // Each entry of a test of a series_file says which tests lift the stop.
    EXPECT_EQ(count(reference.str(), liftingTests), ofSeries);
    std::vector<InputFile> inputs = files;
    inputs.push_back({"steps.txt", "1\n1\n"});
    inputs.push_back({"strain history.txt", "-1e-4 0 0 0 0 0\n"});
    int made = 0;
    for (const std::string& example : examples) {
        SCOPED_TRACE(example);
        const bool lifts = example.find("series_file") != std::string::npos;
        const std::string test = std::regex_replace(example, std::regex("material No 1 "), "material No 5 ");
        const std::string script = model + directStrain("strain_huge.txt") + test + "\n" + stageOne + "bye;\n";
        const std::string name = "lift_" + std::to_string(++made);
        const VeskRun run = runVesk(name, script, inputs);
        const std::string& out = run.output;
        EXPECT_EQ(std::filesystem::exists(run.resultFile("t", "one")), lifts) << out;
        EXPECT_EQ(count(out, "The last loading stage failed!"), lifts ? 0u : 2u) << out;
        EXPECT_EQ(count(out, liftingTests), lifts ? 0u : 1u) << out;
        EXPECT_EQ(run.status, 1) << out;
    }
}

TEST(ScriptStop, EveryFailingStatementBeforeOrInsideAStageStopsWhatFollowsOnlyWhereItShouldAndSaysWhy)
{
    int made = 0;
    for (const Failer& failer : failers)
        for (const Place place : {before, between, inside}) {
            if ((failer.places & place) == 0)
                continue;
            const char* where = place == before ? "before any stage" : place == between ? "between two stages"
                                                                                        : "inside the second stage";
            const std::string what = std::string(failer.name) + ", " + where;
            SCOPED_TRACE(what);
            std::string script = model;
            if (place != before)
                script += stageOne;
            if (place == inside)
                script += stageTwoStart;
            const int failerLine = lineCount(script) + 1 + failer.stoppingLine;
            script += failer.text;
            if (place == before)
                script += stageOne;
            if (place != inside)
                script += stageTwoStart;
            script += stageTwoRest + "bye;\n";
            const std::string name = "stop_" + std::to_string(++made);
            const VeskRun run = runVesk(name, script, files);
            const std::string& out = run.output;
            EXPECT_EQ(count(out, "holds for no run"), 0u) << out;
            EXPECT_EQ(count(out, "comes before the first loading stage"), 0u) << out;
            if (failer.stopsAs == nullptr) {
                EXPECT_EQ(count(out, "The last loading stage failed!"), 0u) << out;
                // (The result file holds single-precision floats.)
                if (place == before) {
                    const StageResults one(run.resultFile("t", "one"));
                    ASSERT_TRUE(one.ok()) << out;
                    EXPECT_NEAR(one.displacement(2, 0), 5e-6, 5e-6 * 1e-6) << out;
                }
                const StageResults two(run.resultFile("t", "two"));
                ASSERT_TRUE(two.ok()) << out;
                EXPECT_NEAR(two.displacement(2, 0), 7.5e-6, 7.5e-6 * 1e-6) << out;
                continue;
            }
            EXPECT_EQ(run.status, 1) << out;
            EXPECT_FALSE(std::filesystem::exists(run.resultFile("t", "two"))) << out;
            const std::string at = "at line " + std::to_string(failerLine) + " of \"" + name + ".zuv\"";
            const std::string fullText = failer.stopsAs == std::string("run")
                                             ? "and what comes after it would go on from a model"
                                             : "a material-point test that fails stops every later stage";
            EXPECT_EQ(count(out, fullText), 1u) << out;
            // A failed test's refusal names the tests that lift the stop and
            // those that do not, as the language reference does.
            if (failer.stopsAs != std::string("run"))
                EXPECT_EQ(count(out, liftingTests), 1u) << out;
            // The refusals in the order they come: the valid stage's start
            // (or its run, inside it), its load where no stage is open, its
            // run; named by the statement that stops them, in full by the
            // first.
            std::vector<std::string> refusals;
            for (const std::string& line : linesWith(out, "Error: ("))
                for (const char* head : {"Error: (new loading stage)", "Error: (simulate steps using static algorithm)",
                                         "Error: (add load to node type linear)"})
                    if (line.rfind(head, 0) == 0)
                        refusals.push_back(line);
            const std::size_t loads = place == before ? 2 : 0;
            ASSERT_EQ(refusals.size(), place == inside ? 1u : place == between ? 2u : 6u) << out;
            for (std::size_t i = 0; i < refusals.size(); ++i) {
                EXPECT_NE(refusals[i].find(at), std::string::npos) << refusals[i];
                EXPECT_EQ(refusals[i].find(fullText) != std::string::npos, i == 0) << refusals[i];
            }
            EXPECT_EQ(count(out, "The last loading stage failed!"), refusals.size() - loads) << out;
        }
}
