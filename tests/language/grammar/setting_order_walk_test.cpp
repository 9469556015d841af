// The statements that set something on what another statement makes, walked
// in the orders a script can give them within a stage: before what they set
// on, after it, between two runs of the stage, and after the stage's last run
// before the next stage starts. In each order the setting is kept (the run
// that follows shows its effect), or the program warns or refuses, naming
// the order that keeps it. Nothing is lost in silence.
//
// The walk is driven by the language itself: every example of the language
// reference that sets something (its statement begins with "define",
// "enable", "disable", "set", "output", "testing" or "add damping"), with
// every spelling of the algorithm, convergence test and solver names the
// keyword table gives, is run in a dry run to find the command functions it
// calls; each of them must be walked below or named among the statements
// that set nothing of a stage, with the reason. A setting statement added to
// the language without its walk fails here.
#include <gtest/gtest.h>

#include <hdf5.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/analysis.h"
#include "commands/control.h"
#include "commands/session.h"
#include "domain/Domain.h"
#include "language/failures.h"
#include "materials/nd/IntegrationSettings.h"
#include "output/ResultOutput.h"
#include "KeywordTableFile.h"
#include "ScriptInProcess.h"

namespace {

namespace fs = std::filesystem;

// ------------------------------------------------------------------ the model

// One brick of von Mises soil (yield at 100 kPa) fixed at its four base
// corners; loads on the four top corners are given by the orders.
const std::string brick = R"(
add material No 1 type VonMises mass_density = 2000*kg/m^3 elastic_modulus = 10*MPa poisson_ratio = 0.3 von_mises_radius = 100*kPa kinematic_hardening_rate = 1*MPa isotropic_hardening_rate = 0*Pa;
add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;
add node No 2 at (1*m, 0*m, 0*m) with 3 dofs;
add node No 3 at (0*m, 1*m, 0*m) with 3 dofs;
add node No 4 at (1*m, 1*m, 0*m) with 3 dofs;
add node No 5 at (0*m, 0*m, 1*m) with 3 dofs;
add node No 6 at (1*m, 0*m, 1*m) with 3 dofs;
add node No 7 at (0*m, 1*m, 1*m) with 3 dofs;
add node No 8 at (1*m, 1*m, 1*m) with 3 dofs;
add element No 1 type 8NodeBrick with nodes (8, 7, 5, 6, 4, 3, 1, 2) use material No 1;
fix node No 1 dofs all; fix node No 2 dofs all; fix node No 3 dofs all; fix node No 4 dofs all;
)";
const std::string integration =
    "define NDMaterial constitutive integration algorithm Backward_Euler yield_function_relative_tolerance = 1e-8 "
    "stress_relative_tolerance = 1e-8 maximum_iterations = 100;\n";

// A stage pushing the top corners sideways by `kN` each: 1 kN stays far
// inside the yield surface (shear of 4 kPa), 30 kN carries the brick past
// yield, a step that 2 Newton iterations do not converge.
// The first stage ("push") numbers its loads 5 to 8, a later one 15 to 18.
std::string stage(const std::string& name, int kN)
{
    std::string text = "new loading stage \"" + name + "\";\n";
    const int first = name == "push" ? 0 : 10;
    for (int node = 5; node <= 8; ++node)
        text += "add load No " + std::to_string(first + node) + " to node No " + std::to_string(node) +
                " type linear Fx = " + std::to_string(kN) + "*kN;\n";
    return text;
}
const std::string test2 = "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 2;\n";
const std::string test50 = "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 50;\n";
const std::string newton = "define algorithm Newton;\n";
const std::string solver = "define solver UMFPack;\n";
const std::string subincrement = "enable subincrement using minimum_time_step = 0.01;\n";
std::string increment(const char* factor) { return std::string("define load factor increment ") + factor + ";\n"; }
std::string run(int steps) { return "simulate " + std::to_string(steps) + " steps using static algorithm;\n"; }
// The pieces of a static stage that converges.
const std::string pieces = test50 + newton + solver + increment("0.25");

// ------------------------------------------------------------------ running an order

struct Ran {
    std::string output;
    std::string model;  // the model name, which names the result files
};

// Runs the brick model with `body` (its stages and settings) as a script of
// its own, in a model named afresh, and closes its result files.
Ran runOrder(const std::string& body, const std::string& beforeModel)
{
    static int made = 0;
    Ran ran;
    ran.model = "w" + std::to_string(++made);
    {
        std::ofstream script("order.zuv");
        script << "model name \"" << ran.model << "\";\n" << beforeModel << brick << body << "bye;\n";
    }
    // The level of a process that has set none.
    theResults.setOutputCompressionLevel(5);
    wipe_model();
    IntegrationSettings::processDefault() = IntegrationSettings{};
    VESKGLOBAL_SIMULATE_RETURN_FLAG = 0;
    note_output_switches_used();
    reset_statement_failures();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    script_in_process::parseFile("order.zuv");
    wipe_model();
    ran.output = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    reset_statement_failures();
    VESKGLOBAL_SIMULATE_RETURN_FLAG = 0;
    return ran;
}

// A float dataset of a result file, with its extents (rows, columns); empty
// where the file or the dataset is missing.
struct Dataset {
    std::vector<hsize_t> dims;
    std::vector<float> values;
    bool present() const { return dims.size() == 2; }
    hsize_t columns() const { return present() ? dims[1] : 0; }
    float at(hsize_t row, hsize_t column) const { return values[row * dims[1] + column]; }
};

Dataset readFloats(const std::string& file, const char* path)
{
    Dataset d;
    if (!fs::exists(file))
        return d;
    const hid_t f = H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    if (f < 0)
        return d;
    if (H5Lexists(f, path, H5P_DEFAULT) > 0) {
        const hid_t set = H5Dopen2(f, path, H5P_DEFAULT);
        const hid_t space = H5Dget_space(set);
        d.dims.resize(static_cast<std::size_t>(H5Sget_simple_extent_ndims(space)));
        H5Sget_simple_extent_dims(space, d.dims.data(), nullptr);
        d.values.resize(static_cast<std::size_t>(H5Sget_simple_extent_npoints(space)));
        if (!d.values.empty())
            H5Dread(set, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, d.values.data());
        H5Sclose(space);
        H5Dclose(set);
        if (d.dims.size() == 1)
            d.dims.push_back(1), std::swap(d.dims[0], d.dims[1]);
    }
    H5Fclose(f);
    return d;
}

// The deflate level of a dataset of a result file: -1 where it has no
// deflate filter, -2 where the file or the dataset is missing.
int deflateLevel(const std::string& file, const char* path)
{
    if (!fs::exists(file))
        return -2;
    const hid_t f = H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    if (f < 0)
        return -2;
    int level = -2;
    if (H5Lexists(f, path, H5P_DEFAULT) > 0) {
        const hid_t set = H5Dopen2(f, path, H5P_DEFAULT);
        const hid_t plist = H5Dget_create_plist(set);
        level = -1;
        for (int i = 0; i < H5Pget_nfilters(plist); ++i) {
            unsigned flags = 0, values[4] = {0, 0, 0, 0};
            std::size_t count = 4;
            unsigned config = 0;
            if (H5Pget_filter2(plist, static_cast<unsigned>(i), &flags, &count, values, 0, nullptr, &config) ==
                H5Z_FILTER_DEFLATE)
                level = count > 0 ? static_cast<int>(values[0]) : -1;
        }
        H5Pclose(plist);
        H5Dclose(set);
    }
    H5Fclose(f);
    return level;
}

// The columns of a history at which every row is NaN, and those at which
// every row is a number.
std::vector<bool> nanColumns(const Dataset& d)
{
    std::vector<bool> nan(d.columns(), true);
    for (hsize_t c = 0; c < d.columns(); ++c)
        for (hsize_t r = 0; r < d.dims[0]; ++r)
            nan[c] = nan[c] && std::isnan(d.at(r, c));
    return nan;
}
bool columnFinite(const Dataset& d, hsize_t c)
{
    for (hsize_t r = 0; r < d.dims[0]; ++r)
        if (!std::isfinite(d.at(r, c)))
            return false;
    return true;
}

// One order of one setting: the script, the texts its output must show and
// those it must not, and what its result file must hold.
struct Order {
    const char* name;
    std::string body;
    std::vector<std::string> says;
    std::vector<std::string> never;
    std::function<void(const Ran&)> file;  // may be empty
    // What comes before the model's statements: the integration of its
    // material, unless the order gives its own.
    std::string beforeModel = integration;
};

void walkOrder(const std::string& setting, const Order& order)
{
    SCOPED_TRACE(setting + ", " + order.name);
    const Ran ran = runOrder(order.body, order.beforeModel);
    // The standard output and the error stream are caught apart, so the
    // texts are looked for anywhere.
    for (const std::string& text : order.says)
        EXPECT_NE(ran.output.find(text), std::string::npos) << "missing: " << text << "\n" << ran.output;
    for (const std::string& text : order.never)
        EXPECT_EQ(ran.output.find(text), std::string::npos) << "shown: " << text << "\n" << ran.output;
    if (order.file)
        order.file(ran);
}

// The line a script's statement after `body` stands on, less one: the lines
// runOrder writes before the body (the model's name, the material's
// integration, the brick) and the body's own.
int lineOf(const std::string& body, const std::string& beforeModel = integration)
{
    const std::string before = "model name \"w\";\n" + beforeModel + brick + body;
    return static_cast<int>(std::count(before.begin(), before.end(), '\n'));
}

std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

std::string fileOf(const Ran& ran, const char* stageName)
{
    return ran.model + "_" + stageName + ".h5.zuvoutput";
}

// ------------------------------------------------------------------ the statements

// The command functions each spelling of a token calls in `example` (the
// spelling replacing the example's, as a whole word).
struct Variant {
    std::string statement;
    std::vector<std::string> commands;
};

std::vector<std::string> commandsOf(const std::string& statement)
{
    script_in_process::StatementRun run = script_in_process::runAlone(statement, true);
    std::vector<std::string> names;
    for (const std::string& call : run.commands)
        names.push_back(script_in_process::nameOfCall(call));
    return names;
}

// Every setting statement of the language reference, with the spellings of
// its name tokens.
std::vector<Variant> settingStatements()
{
    const fs::path examples = fs::path(VESK_BINARY_DIR) / "src/language/grammar/language_examples.txt";
    std::ifstream list(examples);
    EXPECT_TRUE(list) << examples;
    static const std::regex setting("^(define|enable|disable|set|output|testing|add damping) ");
    std::vector<std::vector<std::string>> names;
    for (const char* token : {"ALGORITHM_NAME", "CONVERGENCE_TEST_NAME", "SOLVER_NAME"})
        names.push_back(keyword_table::spellings_of(token));
    std::vector<Variant> variants;
    std::string line;
    while (std::getline(list, line)) {
        const std::string example = line.substr(line.find('\t') + 1);
        if (!std::regex_search(example, setting))
            continue;
        std::vector<std::string> statements{example};
        for (const std::vector<std::string>& spellings : names)
            for (const std::string& spelling : spellings) {
                const std::regex word("(^| )" + spelling + "( |;)");
                if (!std::regex_search(example, word))
                    continue;
                statements.clear();
                for (const std::string& other : spellings)
                    statements.push_back(std::regex_replace(example, word, "$1" + other + "$2"));
                break;
            }
        for (const std::string& statement : statements)
            variants.push_back({statement, commandsOf(statement)});
    }
    return variants;
}

// The statements of the reference that set nothing of a stage, by command
// function, with the reason.
const std::map<std::string, const char*> notStageSettings = {
    {"add_damping_rayleigh", "makes a damping, which add damping ... to element / to node gives (walked there)"},
    {"add_damping_caughey3rd", "makes a damping (as Rayleigh)"},
    {"add_damping_caughey4th", "makes a damping (as Rayleigh)"},
    {"define_physical_group", "makes a named group of the model"},
    {"enable_link_openfoam", "names the external fluid solver's case"},
    {"enable_libscotch_graph_partitioner", "this sequential build has no graph partitioner: refused"},
    {"test_libscotch_graph_partitioner", "this sequential build has no graph partitioner: refused"},
    {"enable_dynamic_domain_partition", "this sequential build has no domain partition: refused"},
    {"define_solver_parallel_for_analysis", "this sequential build has no parallel solver: refused"},
    {"define_petsc_solver_options", "this sequential build has no parallel solver: refused"},
    {"define_solid_fluid_interface", "names an interface the coupler does not keep: refused"},
    {"define_solid_fluid_interface_VESK_nodes", "names a file of the coupler, read when an exchange needs it"},
    {"define_solid_fluid_interface_VESK_faces", "names a file of the coupler"},
    {"define_solid_fluid_interface_FOAM_nodes", "names a file of the coupler"},
    {"define_solid_fluid_interface_FOAM_faces", "names a file of the coupler"},
    // Set on a random field that an add random field statement makes: refused
    // before it, naming it (the empty model walk); a model object, kept by
    // stage starts.
    {"define_random_field_Karhunen_Loeve_dimension_as_global_dimension",
     "sets a random field's dimensions: refused before the field"},
    {"define_random_field_Karhunen_Loeve_dimension_from_file",
     "sets a random field's dimensions: refused before the field"},
    {"set_random_field_polynomial_chaos_terms", "sets a random field's terms: refused before the field"},
    {"define_sensitivity_dimension_group_from_random_field", "makes a group of a random field's dimensions"},
    {"define_sensitivity_dimension_group_from_file", "makes a group of dimensions from a file"},
};

// ------------------------------------------------------------------ the walk

// The orders walked, by the command functions they cover.
struct Walked {
    std::vector<std::string> commands;
    std::function<void()> walk;
};

std::vector<Walked> walks();

} // namespace

class SettingOrderWalk : public testing::Test
{
protected:
    void SetUp() override { previous = script_in_process::enterScratch("setting_order_walk"); }
    void TearDown() override
    {
        wipe_model();
        reset_statement_failures();
        note_output_switches_used();
        VESKGLOBAL_SIMULATE_RETURN_FLAG = 0;
        IntegrationSettings::processDefault() = IntegrationSettings{};
        script_in_process::leaveScratch(previous);
    }
    fs::path previous;
};

// Every command a setting statement of the language calls is walked, or named
// among those that set nothing of a stage; and the tables name no command
// that no statement calls.
TEST_F(SettingOrderWalk, EverySettingStatementOfTheLanguageIsWalked)
{
    std::set<std::string> walked;
    for (const Walked& w : walks())
        walked.insert(w.commands.begin(), w.commands.end());
    std::set<std::string> called;
    for (const Variant& v : settingStatements())
        for (const std::string& command : v.commands) {
            called.insert(command);
            EXPECT_TRUE(walked.count(command) != 0 || notStageSettings.count(command) != 0)
                << command << " (" << v.statement << ") sets something and is not walked in its orders";
        }
    EXPECT_GT(called.size(), 40u) << "the reference's examples were not all read";
    for (const std::string& command : walked)
        EXPECT_EQ(called.count(command), 1u) << command << " is walked but no statement of the reference calls it";
    for (const auto& [command, why] : notStageSettings)
        EXPECT_EQ(called.count(command), 1u) << command << " (" << why << ") is listed but no statement calls it";
}

TEST_F(SettingOrderWalk, EverySettingIsKeptOrToldInEveryOrder)
{
    for (const Walked& w : walks())
        w.walk();
}

namespace {

// The algorithms: every spelling of the algorithm names, by the command it
// calls; the iterating ones define the algorithm with the sub-increments off.
std::vector<std::pair<std::string, bool>> algorithmSpellings()
{
    std::vector<std::pair<std::string, bool>> out;
    for (const std::string& spelling : keyword_table::spellings_of("ALGORITHM_NAME")) {
        const std::vector<std::string> called = commandsOf("define algorithm " + spelling + ";");
        const bool iterating =
            !called.empty() && called.front() != "define_algorithm_with_no_convergence_check_for_analysis";
        out.emplace_back(spelling, iterating);
    }
    return out;
}

// Sub-increments against the algorithm that switches them off.
void walkSubincrements()
{
    const std::string halved = "Starting Sub-Increment with Load Factor Increment --> 0.5";
    const std::string switchedOff = "switches off those that \"enable subincrement using minimum_time_step = 0.01;\"";
    const std::string heldForNone = "WARNING: (new loading stage) \"enable subincrement using minimum_time_step = 0.01;\", "
                                    "given before this stage began and after any run, holds for no run";
    const auto spellings = algorithmSpellings();
    ASSERT_TRUE(std::any_of(spellings.begin(), spellings.end(), [](const auto& s) { return s.second; }))
        << "no iterating algorithm among the keyword table's names";
    for (const auto& [spelling, iterating] : spellings) {
        const std::string algorithm = "define algorithm " + spelling + ";\n";
        if (!iterating) {
            // Left as they are: the Newton defined after still finds them on.
            walkOrder(spelling, {"enable subincrement before it", stage("push", 30) + test2 + subincrement + algorithm +
                                 newton + solver + increment("1") + run(1),
                                 {"WARNING: (define algorithm Newton)", switchedOff}, {"(define algorithm " + spelling}, {}});
            continue;
        }
        walkOrder(spelling, {"enable subincrement before it", stage("push", 30) + test2 + solver + increment("1") +
                             subincrement + algorithm + run(1),
                             // Named as the script spells it.
                             {"WARNING: (define algorithm " + spelling + ") " + spelling + " is defined", switchedOff,
                              "after define algorithm " + spelling + "; for the steps",
                              "after define algorithm (which switches it off)"},
                             {halved}, {}});
        walkOrder(spelling, {"after it", stage("push", 30) + test2 + solver + increment("1") + algorithm + subincrement +
                             run(1),
                             {halved}, {"switches off"}, {}});
        walkOrder(spelling, {"given between two runs", stage("push", 30) + test2 + solver + algorithm +
                             increment("0.1") + run(1) + subincrement + increment("0.9") + run(1),
                             {"Starting Sub-Increment with Load Factor Increment --> 0.45"}, {"switches off"}, {}});
        walkOrder(spelling, {"defined again between two runs", stage("push", 30) + test2 + solver + algorithm +
                             subincrement + increment("0.1") + run(1) + algorithm + increment("0.9") + run(1),
                             {"WARNING: (define algorithm ", switchedOff}, {"Starting Sub-Increment"}, {}});
        walkOrder(spelling, {"after the last run, before a new stage", stage("push", 1) + test50 + solver + algorithm +
                             increment("0.5") + run(1) + subincrement + stage("next", 1),
                             {heldForNone}, {}, {}});
    }
    // Newton with its own sub-increments, and one algorithm defined after it.
    walkOrder("Newton_With_Subincrement", {"another algorithm after it", stage("push", 30) + test2 + solver +
                                           increment("1") +
                                           "define algorithm Newton_With_Subincrement using minimum_time_step = 0.01;\n" +
                                           "define algorithm Modified_Newton;\n" + run(1),
                                           {"WARNING: (define algorithm Modified_Newton)",
                                            "switches off those that \"define algorithm Newton_With_Subincrement using "
                                            "minimum_time_step = 0.01;\""},
                                           {halved}, {}});
    walkOrder("Newton_With_Subincrement", {"alone", stage("push", 30) + test2 + solver + increment("1") +
                                           "define algorithm Newton_With_Subincrement using minimum_time_step = 0.01;\n" +
                                           run(1),
                                           {halved}, {"switches off"}, {}});
    walkOrder("Newton_With_Subincrement", {"before a convergence test", stage("push", 30) +
                                           "define algorithm Newton_With_Subincrement using minimum_time_step = 0.01;\n",
                                           {"this stage has none yet", "before define algorithm Newton_With_Subincrement"},
                                           {}, {}});
}

// An iterating algorithm before the stage's convergence test is refused,
// naming the order; each spelling.
void walkAlgorithms()
{
    for (const auto& [spelling, iterating] : algorithmSpellings()) {
        if (iterating)
            walkOrder(spelling, {"before a convergence test", stage("push", 1) + "define algorithm " + spelling + ";\n",
                                 {"this stage has none yet", "write define convergence test ...; before define algorithm"},
                                 {}, {}});
        // Given after the last run, it holds for no run: the new stage's
        // start says so, and its run says what to define.
        walkOrder(spelling, {"after the last run, before a new stage", stage("push", 1) + pieces + run(1) +
                             "define algorithm " + spelling + ";\n" + stage("next", 1) + test50 + solver +
                             increment("0.5") + run(1),
                             // Quoted as the script spells it.
                             {"WARNING: (new loading stage) \"define algorithm " + spelling +
                                  ";\", given before this stage began and after any run, holds for no run: the stage's "
                              "start sets the algorithm back",
                              "Checking analysis algorithm", "Fail!", "this stage has none; define it with"},
                             {}, {}});
        walkOrder(spelling, {"after the script's last run", stage("push", 1) + pieces + run(1) +
                             "define algorithm " + spelling + ";\n",
                             {"WARNING: (bye) \"define algorithm " + spelling + ";\", given after the script's last "
                              "run, holds for no run"},
                             {}, {}});
    }
}

// The convergence tests: each form of the statement with each name it takes.
// One that cannot be met (tolerance 1e-30 after one iteration) shows which
// test the run used: the one in force when the run starts.
void walkConvergenceTests()
{
    for (const Variant& v : settingStatements()) {
        if (v.statement.rfind("define convergence test ", 0) != 0 || v.commands.empty())
            continue;
        // The floor of the relative tests would count the first iteration's
        // round-off as converged: none.
        static const std::regex tolerance("(^| )tolerance = [^ ;]+"), iterations("maximum_iterations = [^ ;]+"),
            floor("minimum_absolute_tolerance = [^ ;]+");
        const std::string unmet =
            std::regex_replace(std::regex_replace(std::regex_replace(v.statement, tolerance, "$1tolerance = 1e-30"),
                                                  iterations, "maximum_iterations = 1"),
                               floor, "minimum_absolute_tolerance = 0") +
            "\n";
        const std::string name = v.statement.substr(24, v.statement.find(' ', 24) - 24);
        const std::string failed = "did not meet the convergence test " + name + " within maximum_iterations = 1";
        walkOrder(v.statement, {"after the algorithm", stage("push", 1) + test50 + newton + unmet + solver +
                                increment("0.5") + run(1),
                                {failed}, {}, {}});
        walkOrder(v.statement, {"between two runs", stage("push", 1) + pieces + run(1) + unmet + run(1),
                                {"Analysis End", failed}, {}, {}});
        walkOrder(v.statement, {"after the last run, before a new stage", stage("push", 1) + pieces + run(1) + unmet +
                                stage("next", 1) + newton,
                                // Quoted as the script wrote it.
                                {"WARNING: (new loading stage) \"" + unmet.substr(0, unmet.size() - 1) + "\", given "
                                 "before this stage began and after any run, holds for no run",
                                 "this stage has none yet"},
                                {}, {}});
    }
}

// The integrators and solvers: each run builds its analysis from the pieces
// in force when it starts; a new stage starts without them, and its run says
// which to define.
void walkIntegratorsAndSolvers()
{
    // Load control between runs: 0.25, then 0.5 from 0.25 to 0.75.
    walkOrder("define load factor increment", {"between two runs", stage("push", 1) + pieces + run(1) +
                                              increment("0.5") + run(1),
                                              {}, {"Error"}, [](const Ran& ran) {
                                                  const Dataset time = readFloats(fileOf(ran, "push"), "time");
                                                  ASSERT_EQ(time.values.size(), 3u);
                                                  EXPECT_FLOAT_EQ(time.values[1], 0.25f);
                                                  EXPECT_FLOAT_EQ(time.values[2], 0.75f);
                                              }});
    // Displacement control between runs: the top corner moves 1 mm more in
    // the second run's step, whatever it moved in the first.
    walkOrder("define static integrator displacement_control",
              {"between two runs", stage("push", 1) + pieces + run(1) +
                   "define static integrator displacement_control using node No 5 dof ux increment 1*mm;\n" + run(1),
               {}, {"Error"}, [](const Ran& ran) {
                   const Dataset u = readFloats(fileOf(ran, "push"), "Model/Nodes/Generalized_Displacements");
                   ASSERT_EQ(u.columns(), 3u);
                   // Node 5's ux: rows of nodes 1 to 4 first, 3 DOFs each.
                   EXPECT_NEAR(u.at(12, 2) - u.at(12, 1), 1e-3, 1e-9);
               }});
    const std::vector<std::pair<std::string, std::string>> others = {
        {"define static integrator arclength_control with arc_length = 1*mm and alpha = 1*s^2/kg;\n", run(1)},
        {"define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n",
         "simulate 2 steps using transient algorithm time_step = 0.01*s;\n"},
        {"define dynamic integrator Hilber_Hughes_Taylor with alpha = -0.1;\n",
         "simulate 2 steps using transient algorithm time_step = 0.01*s;\n"},
        {"define dynamic integrator TRBDF2;\n", "simulate 2 steps using transient algorithm time_step = 0.01*s;\n"},
        {"define solver ProfileSPD;\n", run(1)},
        {"define solver UMFPack;\n", run(1)},
    };
    for (const auto& [piece, itsRun] : others) {
        walkOrder(piece, {"between two runs", stage("push", 1) + pieces + run(1) + piece + itsRun, {}, {"Error", "Fail!"},
                          {}});
        const bool isSolver = piece.find("solver") != std::string::npos;
        const bool isTransient = piece.find("dynamic") != std::string::npos;
        // The next stage defines all but this piece.
        std::string next = stage("next", 1) + test50 + newton;
        if (!isSolver)
            next += solver;
        if (isTransient || isSolver)
            next += increment("0.5");
        walkOrder(piece, {"after the last run, before a new stage",
                          stage("push", 1) + pieces + run(1) + piece + next + (isSolver ? run(1) : itsRun),
                          {"WARNING: (new loading stage) \"define ",
                           "\", given before this stage began and after any run, holds for no run", "Fail!"},
                          {}, {}});
    }
}

// The integration of the materials: the process's, for every material made
// before or after it, kept by stage starts. Without one, the run is refused,
// naming the statement; one the von Mises brick does not take is refused
// where it meets the material, naming those it takes.
void walkMaterialIntegration()
{
    walkOrder("no integration", {"none given", stage("push", 1) + pieces + run(1),
                                 {"no constitutive integration algorithm has been chosen"}, {}, {}, ""});
    for (const Variant& v : settingStatements()) {
        if (v.statement.rfind("define NDMaterial constitutive integration algorithm", 0) != 0)
            continue;
        const std::string choice = v.statement + "\n";
        // The von Mises brick takes all but Forward_Euler_Subincrement.
        if (v.statement.find("Forward_Euler_Subincrement") != std::string::npos) {
            walkOrder(v.statement, {"before the material", "", {"(add material type VonMises) material 1 (type "
                                    "VonMises): Integration method not available", "The material is not made."},
                                    {}, {}, choice});
            walkOrder(v.statement, {"after the material", choice, {"(define NDMaterial constitutive integration "
                                    "algorithm) material 1 (type VonMises): Integration method not available",
                                    "The integration algorithm stays as it was."}, {}, {}, integration});
            continue;
        }
        walkOrder(v.statement, {"before the material, kept by the next stage",
                                stage("push", 1) + pieces + run(1) + stage("next", 1) + pieces + run(1),
                                {"Starting new stage: next"}, {"Error"}, {}, choice});
        walkOrder(v.statement, {"after the material", choice + stage("push", 1) + pieces + run(1), {}, {"Error"}, {},
                                ""});
        walkOrder(v.statement, {"between two runs", stage("push", 1) + pieces + run(1) + choice + run(1), {},
                                {"Error"}, {}, integration});
    }
}

// Damping given to an element or a node: after the damping and the element
// (node) it is given to, refused before either, naming the order.
void walkDamping()
{
    const std::string damping =
        "add damping No 1 type Rayleigh with a0 = 0.2/s a1 = 0.001*s stiffness_to_use = Initial_Stiffness;\n";
    walkOrder("add damping to element", {"before the damping", stage("push", 1) + "add damping No 1 to element No 1;\n",
                                         {"damping No 1 does not exist: add it (add damping No 1 type ...) before"},
                                         {}, {}});
    walkOrder("add damping to element", {"before the element", stage("push", 1) + damping +
                                         "add damping No 1 to element No 9;\n",
                                         {"element 9 does not exist: add it (add element No 9 ...) before its damping"},
                                         {}, {}});
    walkOrder("add damping to node", {"before the node", stage("push", 1) + damping + "add damping No 1 to node No 9;\n",
                                      {"node 9 does not exist: add it (add node No 9 ...) before"}, {}, {}});
    // The pieces the transient runs take (a load factor increment would
    // hold for no run there).
    const std::string transientPieces = test50 + newton + solver;
    for (const char* statement : {"add damping No 1 to element No 1;\n", "add damping No 1 to node No 5;\n"})
        walkOrder(statement, {"between two runs, kept by the next stage",
                              stage("push", 1) + damping + transientPieces +
                                  "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n" +
                                  "simulate 1 steps using transient algorithm time_step = 0.01*s;\n" + statement +
                                  "simulate 1 steps using transient algorithm time_step = 0.01*s;\n" +
                                  stage("next", 1) + transientPieces +
                                  "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n" +
                                  "simulate 1 steps using transient algorithm time_step = 0.01*s;\n",
                              {"Starting new stage: next"}, {"Error", "holds for no run"}, {}});
}

// The output switches against the stage's result file, which its first run
// begins: before it, between two runs, after the last run.
struct Switch {
    const char* statement;       // as written
    const char* dataset;         // the history it writes, or null
    bool on;                     // switches its history on
    const char* offFirst;        // the statement that switches it off before, or null
    bool setBackByStage;         // a new stage sets it back (the stage start warns)
};

void walkOutputSwitches()
{
    const Switch switches[] = {
        {"output support reactions;", "Model/Nodes/Support_Reactions", true, nullptr, true},
        {"enable displacement output;", "Model/Nodes/Generalized_Displacements", true, "disable displacement output;", false},
        {"enable acceleration output;", "Model/Nodes/Generalized_Accelerations", true, "disable acceleration output;", false},
        {"enable element output;", "Model/Elements/Gauss_Outputs", true, "disable element output;", false},
        {"disable displacement output;", "Model/Nodes/Generalized_Displacements", false, nullptr, true},
        {"disable acceleration output;", "Model/Nodes/Generalized_Accelerations", false, nullptr, true},
        {"disable element output;", "Model/Elements/Gauss_Outputs", false, nullptr, true},
    };
    for (const Switch& s : switches) {
        const std::string statement = std::string(s.statement) + "\n";
        const std::string off = s.offFirst != nullptr ? std::string(s.offFirst) + "\n" : std::string();
        const char* path = s.dataset;
        const bool on = s.on;
        // Before the first run: every column as asked.
        walkOrder(s.statement, {"before the first run", stage("push", 1) + pieces + off + statement + run(2) + run(2),
                                {}, {"WARNING"}, [path, on](const Ran& ran) {
                                    const Dataset d = readFloats(fileOf(ran, "push"), path);
                                    ASSERT_EQ(d.present(), on);
                                    if (on) {
                                        ASSERT_EQ(d.columns(), 5u);
                                        for (hsize_t c = 0; c < 5; ++c)
                                            EXPECT_TRUE(columnFinite(d, c)) << c;
                                    }
                                }});
        // Between two runs: a history switched on has NaN in the columns of
        // the first run (warned); one switched off keeps them.
        std::vector<std::string> says;
        if (on)
            says = {"WARNING: (" + std::string(s.statement, std::string(s.statement).size() - 1) +
                    ") given after this stage's result file", "the 3 columns the file holds have NaN in"};
        walkOrder(s.statement, {"between two runs", stage("push", 1) + pieces + off + run(2) + statement + run(2), says,
                                {}, [path, on](const Ran& ran) {
                                    const Dataset d = readFloats(fileOf(ran, "push"), path);
                                    ASSERT_TRUE(d.present());
                                    ASSERT_EQ(d.columns(), on ? 5u : 3u);
                                    for (hsize_t c = 0; c < d.columns(); ++c) {
                                        const bool firstRun = c < 3;
                                        if (on && firstRun)
                                            EXPECT_TRUE(nanColumns(d)[c]) << c;
                                        else
                                            EXPECT_TRUE(columnFinite(d, c)) << c;
                                    }
                                }});
        // Off between runs, the file then written anew in the stage (for the
        // reactions asked later): the columns are kept as they were.
        if (!on)
            walkOrder(s.statement, {"between two runs, the file written anew after", stage("push", 1) + pieces +
                                    run(2) + statement + run(2) + "output support reactions;\n" + run(2),
                                    {}, {"not kept"}, [path](const Ran& ran) {
                                        const Dataset d = readFloats(fileOf(ran, "push"), path);
                                        ASSERT_EQ(d.columns(), 3u);
                                        for (hsize_t c = 0; c < 3; ++c)
                                            EXPECT_TRUE(columnFinite(d, c)) << c;
                                        EXPECT_EQ(readFloats(fileOf(ran, "push"), "time").values.size(), 7u);
                                    }});
        // Off, then on again in the stage: NaN between.
        if (on && s.offFirst != nullptr)
            walkOrder(s.statement, {"off between runs, then on", stage("push", 1) + pieces + run(2) + off + run(2) +
                                    statement + run(2),
                                    {"2 of the 5 columns the file holds (those after its first 3) have NaN"}, {},
                                    [path](const Ran& ran) {
                                        const Dataset d = readFloats(fileOf(ran, "push"), path);
                                        ASSERT_EQ(d.columns(), 7u);
                                        const std::vector<bool> nan = nanColumns(d);
                                        for (hsize_t c = 0; c < 7; ++c)
                                            EXPECT_EQ(nan[c], c == 3 || c == 4) << c;
                                    }});
        // After the last run, before a new stage: the stage sets it back.
        if (s.setBackByStage)
            walkOrder(s.statement, {"after the last run, before a new stage",
                                    stage("push", 1) + pieces + run(1) + statement + stage("next", 1),
                                    {std::string("WARNING: (new loading stage) \"") + s.statement +
                                     "\", given before this stage began and after any run, holds for no run"},
                                    {}, {}});
        else
            walkOrder(s.statement, {"after the last run, before a new stage",
                                    stage("push", 1) + pieces + off + run(1) + statement + stage("next", 1),
                                    {}, {"WARNING"}, {}});
        // After the script's last run: its end says it holds for no run.
        if (s.setBackByStage)
            walkOrder(s.statement, {"after the script's last run", stage("push", 1) + pieces + run(1) + statement,
                                    {std::string("WARNING: (bye) \"") + s.statement +
                                     "\", given after the script's last run, holds for no run"},
                                    {}, {}});
        // Given before an eigen run, which writes no output step: told at the
        // first run after it that writes one, not at the eigen run.
        const std::string eigen = "simulate using eigen algorithm number_of_modes = 2;\n";
        if (on)
            walkOrder(s.statement, {"before an eigen run, the stage's last", stage("push", 1) + pieces + off + run(1) +
                                    statement + eigen,
                                    {"Eigen analysis: 2 modes"}, {"first output step on"}, {}});
        if (on)
            walkOrder(s.statement, {"between a run and an eigen run", stage("push", 1) + pieces + off + run(1) +
                                    statement + eigen + run(1),
                                    {"Eigen analysis: 2 modes", "the 2 columns the file holds have NaN"}, {},
                                    [path](const Ran& ran) {
                                        const Dataset d = readFloats(fileOf(ran, "push"), path);
                                        ASSERT_EQ(d.columns(), 3u);
                                        EXPECT_TRUE(nanColumns(d)[1]);
                                        EXPECT_TRUE(columnFinite(d, 2));
                                    }});
        // After an eigen run that began the file with its first column alone.
        if (on && s.offFirst == nullptr)
            walkOrder(s.statement, {"after an eigen run that began the file", stage("push", 1) + pieces + off + eigen +
                                    statement + run(1),
                                    {"the 1 column the file holds has NaN", "nothing having been written there for "
                                     "that step"},
                                    {}, {}});
    }
    // All output: off between runs, the steps while off are no output steps;
    // on again, the file goes on with the later steps.
    walkOrder("disable all output;", {"between two runs", stage("push", 1) + pieces + run(2) + "disable all output;\n" +
                                      run(2) + "enable all output;\n" + run(2),
                                      {}, {"WARNING"}, [](const Ran& ran) {
                                          const Dataset time = readFloats(fileOf(ran, "push"), "time");
                                          const std::vector<float> expected{0, 0.25f, 0.5f, 1.25f, 1.5f};
                                          ASSERT_EQ(time.values.size(), expected.size());
                                          for (std::size_t i = 0; i < expected.size(); ++i)
                                              EXPECT_FLOAT_EQ(time.values[i], expected[i]) << i;
                                      }});
    walkOrder("disable all output;", {"after the last run, before a new stage", stage("push", 1) + pieces + run(1) +
                                      "disable all output;\n" + stage("next", 1),
                                      {"WARNING: (new loading stage) \"disable all output;\", given before this stage"},
                                      {}, {}});
    walkOrder("enable all output;", {"before the first run", stage("push", 1) + pieces + "enable all output;\n" + run(1),
                                     {}, {"WARNING"}, {}});
    // The interval: the next step is written, then every 2nd.
    walkOrder("output every 2 steps;", {"between two runs", stage("push", 1) + pieces + run(2) +
                                        "output every 2 steps;\n" + run(4),
                                        {}, {"WARNING"}, [](const Ran& ran) {
                                            const Dataset time = readFloats(fileOf(ran, "push"), "time");
                                            const std::vector<float> expected{0, 0.25f, 0.5f, 0.75f, 1.25f};
                                            ASSERT_EQ(time.values.size(), expected.size());
                                            for (std::size_t i = 0; i < expected.size(); ++i)
                                                EXPECT_FLOAT_EQ(time.values[i], expected[i]) << i;
                                        }});
    // The run's note says the rule: the 4 steps after it write their 1st and
    // 3rd (t = 1.25, 1.75), so the end (t = 2) is not in the file.
    walkOrder("output every 2 steps;", {"between two runs, the run ending between written steps",
                                        stage("push", 1) + pieces + run(4) + "output every 2 steps;\n" + run(4),
                                        {"the state this run ended in (time 2) is not in the result file, whose last "
                                         "column written by the run holds time 1.75",
                                         "or, where output every was given between runs, from the first output step "
                                         "after it"},
                                        {}, [](const Ran& ran) {
                                            const Dataset time = readFloats(fileOf(ran, "push"), "time");
                                            const std::vector<float> expected{0, 0.25f, 0.5f, 0.75f, 1, 1.25f, 1.75f};
                                            ASSERT_EQ(time.values.size(), expected.size());
                                            for (std::size_t i = 0; i < expected.size(); ++i)
                                                EXPECT_FLOAT_EQ(time.values[i], expected[i]) << i;
                                        }});
    walkOrder("output every 2 steps;", {"after the last run, before a new stage", stage("push", 1) + pieces + run(1) +
                                        "output every 2 steps;\n" + stage("next", 1),
                                        {"WARNING: (new loading stage) \"output every 2 steps;\", given before"}, {}, {}});
    // The compression level: the file keeps the level it was begun with.
    walkOrder("set output compression level to 0;", {"before the first run", stage("push", 1) + pieces +
                                                      "set output compression level to 0;\n" + run(1),
                                                      {}, {"WARNING"}, {}});
    walkOrder("set output compression level to 0;", {"between two runs", stage("push", 1) + pieces + run(1) +
                                                      "set output compression level to 0;\n" + run(1),
                                                      {"WARNING: (set output compression level to 0) this stage's "
                                                       "result file", "was begun at level 5, which its datasets keep"},
                                                      {}, [](const Ran& ran) {
                                                          EXPECT_EQ(deflateLevel(fileOf(ran, "push"), "time"), 5);
                                                      }});
    // Between two runs with the file laid out again at the next run (a
    // history switched on, a part added): the file takes the new level, so
    // nothing is warned of it.
    const std::string addedBrick =
        "add node No 9 at (0*m, 0*m, 2*m) with 3 dofs;\nadd node No 10 at (1*m, 0*m, 2*m) with 3 dofs;\n"
        "add node No 11 at (0*m, 1*m, 2*m) with 3 dofs;\nadd node No 12 at (1*m, 1*m, 2*m) with 3 dofs;\n"
        "add element No 2 type 8NodeBrick with nodes (12, 11, 9, 10, 8, 7, 5, 6) use material No 1;\n";
    const struct {
        int level;
        std::string after;
    } laidOutAgain[] = {{9, "output support reactions;\n"}, {0, "output support reactions;\n"}, {9, addedBrick}};
    for (const auto& c : laidOutAgain) {
        const std::string statement = "set output compression level to " + std::to_string(c.level) + ";\n";
        const int level = c.level;
        walkOrder(statement, {"between two runs, the file laid out again", stage("push", 1) + pieces + run(1) +
                              statement + c.after + run(1),
                              {}, {"was begun at level"}, [level](const Ran& ran) {
                                  const std::string file = fileOf(ran, "push");
                                  EXPECT_EQ(deflateLevel(file, "time"), level == 0 ? -1 : level);
                                  EXPECT_EQ(deflateLevel(file, "Model/Nodes/Generalized_Displacements"),
                                            level == 0 ? -1 : level);
                                  EXPECT_EQ(readFloats(file, "time").values.size(), 3u);
                              }});
    }
    walkOrder("set output compression level to 0;", {"after the last run, kept by the next stage",
                                                      stage("push", 1) + pieces + run(1) +
                                                          "set output compression level to 0;\n" + stage("next", 1) +
                                                          pieces + run(1),
                                                      {}, {"WARNING: (new loading stage)"}, {}});
    // The iterations of a step that fails, from the next run on.
    const std::string failing = increment("1") + test2;
    walkOrder("output non_converged_iterations;", {"between two runs", stage("push", 30) + pieces + increment("0.01") +
                                                   run(1) + "output non_converged_iterations;\n" + failing + run(1),
                                                   {}, {}, [](const Ran& ran) {
                                                       EXPECT_TRUE(readFloats(fileOf(ran, "push"),
                                                                              "Model/Nodes/Iterative_Generalized_Displacements")
                                                                       .present());
                                                   }});
    walkOrder("output non_converged_iterations;", {"after the last run, before a new stage",
                                                   stage("push", 1) + pieces + run(1) +
                                                       "output non_converged_iterations;\n" + stage("next", 1),
                                                   {"WARNING: (new loading stage) \"output non_converged_iterations;\""},
                                                   {}, {}});
    // Every output statement of the reference after the script's last run:
    // told at the end as holding for no run where it changes what the last
    // run had (from the state a stage starts with, and from the other value
    // given before the run); quiet where it sets what the run had already.
    static const std::regex outputStatement("^(enable|disable|set|output) .*output|^output ");
    static const std::regex stageStartValue("^(enable (displacement|acceleration|element|all) output|disable "
                                            "asynchronous output|output every 1 steps|set output compression "
                                            "level to 5);$");
    std::set<std::string> afterLastRun;
    for (const Variant& v : settingStatements()) {
        if (!std::regex_search(v.statement, outputStatement) || !afterLastRun.insert(v.statement).second)
            continue;
        const std::string told = "WARNING: (bye) \"" + v.statement + "\", given after the script's last run, holds "
                                                                     "for no run: the script ends after it.";
        const bool changes = !std::regex_match(v.statement, stageStartValue);
        walkOrder(v.statement, {"after the script's last run", stage("push", 1) + pieces + run(1) + v.statement + "\n",
                                changes ? std::vector<std::string>{told} : std::vector<std::string>{},
                                changes ? std::vector<std::string>{} : std::vector<std::string>{"holds for no run"},
                                {}});
        // The other value before the run.
        std::string other;
        if (v.statement.rfind("enable ", 0) == 0)
            other = "disable " + v.statement.substr(7);
        else if (v.statement.rfind("disable ", 0) == 0)
            other = "enable " + v.statement.substr(8);
        else if (v.statement.rfind("output every ", 0) == 0)
            other = v.statement == "output every 1 steps;" ? "output every 3 steps;" : "output every 1 steps;";
        else if (v.statement.rfind("set output compression level to ", 0) == 0)
            other = v.statement == "set output compression level to 9;" ? "set output compression level to 5;"
                                                                         : "set output compression level to 9;";
        if (other.empty())
            continue;
        walkOrder(v.statement, {"after the script's last run, the run having had it otherwise",
                                stage("push", 1) + pieces + other + "\n" + run(1) + v.statement + "\n", {told}, {}, {}});
        // Given back after the last run: the value the run had.
        walkOrder(v.statement, {"after the script's last run, given and taken back", stage("push", 1) + pieces +
                                run(1) + v.statement + "\n" + other + "\n",
                                {}, {"(bye) \"" + v.statement}, {}});
    }
    EXPECT_GT(afterLastRun.size(), 10u) << "the reference's output statements were not all read";
    // Given before a run that is refused (no step asked, a failed run before
    // it): given in its place, for that run, and not told at the end.
    const std::pair<const char*, const char*> refusedRuns[] = {
        {"simulate 0 steps using static algorithm;\n", "0 steps run nothing"},
        {"simulate 1 steps using transient algorithm time_step = 0.01*s;\n", "this analysis needs a dynamic integrator"},
    };
    for (const auto& [refused, why] : refusedRuns)
        walkOrder(refused, {"settings before a refused run", stage("push", 1) + pieces + run(1) +
                            "output every 2 steps;\nset output compression level to 9;\n" + increment("0.5") +
                            refused,
                            {why}, {"holds for no run"}, {}});
    walkOrder("a failed run", {"settings before a run refused after a failed one", stage("push", 30) + test2 + newton +
                               solver + increment("1") + run(1) + "output every 2 steps;\n" + increment("0.5") + run(1),
                               {"The last loading stage failed!"}, {"holds for no run"}, {}});
    // The compression level after the script's last run, kept by a stage
    // start: told at the end where no run follows, not at the stage start.
    walkOrder("set output compression level to 9;", {"after the last run, then a stage without a run",
                                                      stage("push", 1) + pieces + run(1) +
                                                          "set output compression level to 9;\n" + stage("next", 1),
                                                      {"WARNING: (bye) \"set output compression level to 9;\""},
                                                      {"WARNING: (new loading stage)"}, {}});
    // Asynchronous output: written as without it, in any order.
    for (const char* statement : {"enable asynchronous output;", "disable asynchronous output;"})
        walkOrder(statement, {"between two runs", stage("push", 1) + pieces + run(1) + statement + "\n" + run(1), {},
                              {"Error"}, [](const Ran& ran) {
                                  EXPECT_EQ(readFloats(fileOf(ran, "push"), "time").values.size(), 3u);
                              }});
}

// A piece of the analysis chosen twice before a run, within one stage: the
// run takes the last (a new piece replaces what its slot held) and says, as
// it starts, that the first holds for no run, naming both statements. Every
// statement of the reference that fills a slot, with every spelling, replaced
// by another choice of its slot and replacing one; quiet where the same
// choice is given twice, where a run comes between, where a new stage comes
// between (it starts without the pieces), and where the other run kind
// (transient after static) is the one between.
struct Slot {
    const char* piece;      // as the warning names it
    std::string other;      // another choice of the slot
    std::string otherStill; // a third, where `other` is the statement walked
};

void walkReplacedBeforeARun()
{
    const std::map<std::string, std::string> slotOf = {
        {"define_algorithm_with_no_convergence_check_for_analysis", "the algorithm"},
        {"define_algorithm_newton_for_analysis", "the algorithm"},
        {"define_algorithm_modifiednewton_for_analysis", "the algorithm"},
        {"define_algorithm_newtonlinesearch_for_analysis", "the algorithm"},
        {"define_algorithm_newtonBisectionlinesearch_for_analysis", "the algorithm"},
        {"define_algorithm_BFGS_for_analysis", "the algorithm"},
        {"enable_newton_with_subincrement", "the algorithm"},
        {"define_convergence_test_energyincrement_for_analysis", "the convergence test"},
        {"define_convergence_test_normdisplacementincrement_for_analysis", "the convergence test"},
        {"define_convergence_test_Absolute_Norm_Displacement_Increment", "the convergence test"},
        {"define_convergence_test_normunbalance_for_analysis", "the convergence test"},
        {"define_convergence_test_Absolute_Norm_Unbalanced_Force", "the convergence test"},
        {"define_convergence_test_RelativeEnergyincrement_for_analysis", "the convergence test"},
        {"define_convergence_test_RelativeNormdisplacementincrement_for_analysis", "the convergence test"},
        {"define_convergence_test_Relative_Norm_Displacement_Increment", "the convergence test"},
        {"define_convergence_test_RelativeNormunbalance_for_analysis", "the convergence test"},
        {"define_convergence_test_Relative_Norm_Unbalanced_Force", "the convergence test"},
        {"define_convergence_test_Average_Norm_Unbalanced_Force", "the convergence test"},
        {"define_convergence_test_Average_Norm_Displacement_Increment", "the convergence test"},
        {"define_static_solution_advancement_integrator_load_control", "the static integrator"},
        {"define_static_solution_advancement_integrator_displacement_control", "the static integrator"},
        {"define_static_solution_advancement_integrator_arc_length", "the static integrator"},
        {"define_dynamic_solution_advancement_integrator_newmark", "the dynamic integrator"},
        {"define_dynamic_solution_advancement_integrator_hilber_hughes_taylor", "the dynamic integrator"},
        {"define_dynamic_solution_advancement_integrator_trbdf2", "the dynamic integrator"},
        {"define_solver_umfpack_for_analysis", "the solver"},
        {"define_solver_profilespd_for_analysis", "the solver"},
    };
    const std::string newmark = "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";
    const std::map<std::string, Slot> slots = {
        {"the algorithm", {"the algorithm", "define algorithm Modified_Newton;\n", "define algorithm BFGS;\n"}},
        {"the convergence test",
         {"the convergence test",
          "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 49;\n",
          "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 48;\n"}},
        {"the solver", {"the solver", "define solver ProfileSPD;\n", "define solver UMFPack;\n"}},
        {"the static integrator", {"the static integrator", increment("0.125"), increment("0.375")}},
        {"the dynamic integrator",
         {"the dynamic integrator", "define dynamic integrator Newmark with gamma = 0.6 beta = 0.3025;\n",
          "define dynamic integrator TRBDF2;\n"}},
    };
    const std::string transientRun = "simulate 2 steps using transient algorithm time_step = 0.01*s;\n";
    // The pieces of a run in the order they are given, `statements` in the
    // place of its piece `piece`.
    auto piecesWith = [&](const std::string& piece, const std::string& statements) {
        const bool transient = piece == "the dynamic integrator";
        const std::pair<const char*, std::string> order[] = {
            {"the convergence test", test50},
            {"the algorithm", newton},
            {"the solver", solver},
            {transient ? "the dynamic integrator" : "the static integrator", transient ? newmark : increment("0.25")},
        };
        std::string text;
        for (const auto& [name, statement] : order)
            text += name == piece ? statements : statement;
        return text + (transient ? transientRun : run(1));
    };
    std::set<std::string> walkedSlots;
    for (const Variant& v : settingStatements()) {
        if (v.commands.size() != 1 || slotOf.count(v.commands.front()) == 0)
            continue;
        const Slot& slot = slots.at(slotOf.at(v.commands.front()));
        walkedSlots.insert(slot.piece);
        // The node the brick's top corner: a displacement-controlled DOF
        // that no support holds.
        const std::string statement =
            std::regex_replace(v.statement, std::regex("node No [0-9]+"), "node No 5") + "\n";
        const std::string written = statement.substr(0, statement.size() - 1);
        // Another choice: another statement, or the same with other values.
        const std::string other = commandsOf(slot.other) == v.commands &&
                                          (std::string(slot.piece) == "the algorithm" ||
                                           std::string(slot.piece) == "the solver" ||
                                           std::string(slot.piece) == "the dynamic integrator")
                                      ? slot.otherStill
                                      : slot.other;
        const std::string otherWritten = other.substr(0, other.size() - 1);
        const bool transient = std::string(slot.piece) == "the dynamic integrator";
        const std::string head = transient ? "WARNING: (simulate steps using transient algorithm) "
                                           : "WARNING: (simulate steps using static algorithm) ";
        const std::string replaced = "replaced it before this run";
        walkOrder(written, {"replaced before a run", stage("push", 1) + piecesWith(slot.piece, statement + other),
                            {head + slot.piece + " that \"" + written + "\" at line ",
                             "chose holds for no run: \"" + otherWritten + "\" at line", replaced + " (line ",
                             "which takes the latter. Keep the statement of the " +
                                 std::string(slot.piece).substr(4) + " the run is meant for and delete the other."},
                            {}, {}});
        walkOrder(written, {"replacing another before a run", stage("push", 1) + piecesWith(slot.piece, other + statement),
                            {head + slot.piece + " that \"" + otherWritten + "\" at line ",
                             "chose holds for no run: \"" + written + "\" at line"},
                            {}, {}});
        // Given again after the other: the run takes this choice, and only the
        // other holds for none.
        walkOrder(written, {"replaced and given again before a run",
                            stage("push", 1) + piecesWith(slot.piece, statement + other + statement),
                            {head + slot.piece + " that \"" + otherWritten + "\" at line "},
                            {slot.piece + std::string(" that \"") + written}, {}});
        walkOrder(written, {"given twice before a run", stage("push", 1) + piecesWith(slot.piece, statement + statement),
                            {}, {replaced, "holds for no run"}, {}});
        walkOrder(written, {"replaced between two runs", stage("push", 1) + piecesWith(slot.piece, statement) +
                            piecesWith(slot.piece, other),
                            {}, {replaced, "holds for no run"}, {}});
        walkOrder(written, {"replaced in the next stage", stage("push", 1) + piecesWith(slot.piece, statement) +
                            stage("next", 1) + piecesWith(slot.piece, other),
                            {}, {replaced, "holds for no run"}, {}});
        // A run of the other kind between takes the algorithm, the test and
        // the solver, but not the integrator of the kind walked: that one
        // still holds for no run when replaced after it.
        const bool integrator = std::string(slot.piece).find("integrator") != std::string::npos;
        std::string across;
        if (transient)
            across = test50 + newton + solver + statement + increment("0.25") + run(1) + other + transientRun;
        else
            across = piecesWith(slot.piece, statement);
        if (!transient) {
            across.resize(across.size() - run(1).size());
            across += newmark + transientRun + other + (integrator ? "" : increment("0.25")) + run(1);
        }
        walkOrder(written, {"replaced across a run of the other kind", stage("push", 1) + across,
                            integrator ? std::vector<std::string>{head + slot.piece + " that \"" + written}
                                       : std::vector<std::string>{},
                            integrator ? std::vector<std::string>{} : std::vector<std::string>{replaced}, {}});

        // The run that takes the piece tells the choice it replaced, not a
        // run refused before it for its steps, which takes nothing.
        const std::string itsRun = transient ? transientRun : run(1);
        const std::string refusedRun = transient ? "simulate 0 steps using transient algorithm time_step = 0.01*s;\n"
                                                 : "simulate 0 steps using static algorithm;\n";
        {
            std::string body = stage("push", 1) + piecesWith(slot.piece, statement + other);
            body.resize(body.size() - itsRun.size());
            body += refusedRun;
            const int takingLine = lineOf(body) + 1;
            walkOrder(written, {"replaced before a run refused for its steps, then a run",
                                body + itsRun,
                                {"0 steps run nothing", head + slot.piece + " that \"" + written + "\" at line ",
                                 replaced + " (line " + std::to_string(takingLine) + " of "},
                                {replaced + " (line " + std::to_string(takingLine - 1) + " of "}, {}});
        }
        // A loop that gives the piece on every pass before one run chooses
        // it anew on each pass (its values changing with the pass): the
        // same statement replaces no other.
        static const std::regex firstValue("(= |increment )([0-9.eE+-]+)");
        const std::string passing = std::regex_replace(written, firstValue, "$1$2*(1 + i/100)",
                                                       std::regex_constants::format_first_only);
        {
            std::string body = stage("push", 1) + piecesWith(slot.piece, "i = 0;\nwhile i < 3 { " + passing +
                                                                            " i += 1; }\n");
            walkOrder(passing, {"given on every pass of a loop before a run", body, {}, {replaced, "holds for no run"},
                                {}});
        }
        // A loop of two choices and a run: the warning of the first comes
        // once, not on every pass.
        {
            // (An algorithm is defined on the stage's convergence test: one
            // stands before it where the loop gives the test.)
            const bool test = std::string(slot.piece) == "the convergence test";
            std::string body =
                stage("push", 1) +
                piecesWith(slot.piece, test ? "define convergence test Absolute_Norm_Unbalanced_Force tolerance = "
                                              "1e-6 maximum_iterations = 47;\n"
                                            : "");
            body.resize(body.size() - itsRun.size());
            body += "i = 0;\nwhile i < 2 {\n";
            const std::string told = head + slot.piece + " that \"" + written + "\" at line " +
                                     std::to_string(lineOf(body) + 1) + " chose";
            body += statement + other + itsRun + "i += 1; }\n";
            walkOrder(written, {"replaced on every pass of a loop with a run", body, {told}, {}, [told](const Ran& ran) {
                                    EXPECT_EQ(occurrences(ran.output, told), 1u) << ran.output;
                                }});
        }
        // Given after the last run that takes it, and followed only by a run
        // that takes no such piece (one of the other kind; for the pieces
        // that both kinds take, the eigen run): it holds for no run, told at
        // the script's end and at a stage's start, naming that run.
        const char* eigenRun = "simulate using eigen algorithm number_of_modes = 2;\n";
        std::string lastTaking, passingRun, runName;
        if (transient) {
            lastTaking = test50 + newton + solver + newmark + transientRun;
            passingRun = increment("0.25") + run(1);
            runName = "the static run after it (line ";
        } else if (integrator) {
            lastTaking = pieces + run(1);
            passingRun = newmark + transientRun;
            runName = "the transient run after it (line ";
        } else {
            lastTaking = pieces + run(1);
            passingRun = eigenRun;
            runName = "the eigen run after it (line ";
        }
        const std::string noRun = "holds for no run: " + runName;
        const std::string takesNo = "takes no " + std::string(slot.piece).substr(4);
        walkOrder(written, {"after the last run that takes it, then only a run that does not",
                            stage("push", 1) + lastTaking + statement + passingRun,
                            {"WARNING: (bye) \"" + written + "\" at line ", noRun, takesNo + ", and the script ends"},
                            {}, {}});
        walkOrder(written, {"after the last run that takes it, then a run that does not and a stage",
                            stage("push", 1) + lastTaking + statement + passingRun + stage("next", 1),
                            {"WARNING: (new loading stage) \"" + written + "\" at line ", noRun,
                             takesNo + ", and the stage's start sets " + slot.piece + " back"},
                            {"WARNING: (bye)"}, {}});
        // Taken by a run of its kind after one that does not take it: quiet.
        walkOrder(written, {"before a run that does not take it, then one that does",
                            stage("push", 1) + piecesWith(slot.piece, statement + passingRun),
                            {}, {"holds for no run"}, {}});
        // An integrator replaced in a stage whose runs are all of the other
        // kind: neither choice reaches a run, both are told.
        if (integrator)
            walkOrder(written, {"replaced in a stage of runs of the other kind",
                                stage("push", 1) + lastTaking + statement + other + passingRun,
                                {"WARNING: (bye) \"" + otherWritten + "\" at line ", noRun,
                                 "Nor does \"" + written + "\" at line "},
                                {}, {}});
    }
    EXPECT_EQ(walkedSlots.size(), slots.size()) << "a slot whose statements the reference does not give";
    // The eigen run takes none of them: told at the run after it.
    walkOrder("define load factor increment", {"replaced across an eigen run",
                                               stage("push", 1) + test50 + newton + solver + increment("0.5") +
                                                   "simulate using eigen algorithm number_of_modes = 2;\n" +
                                                   increment("0.25") + run(1),
                                               {"WARNING: (simulate steps using static algorithm) the static "
                                                "integrator that \"define load factor increment 0.5;\""},
                                               {}, {}});
    // A run refused for a failed one before it says what stops it, not this.
    walkOrder("define load factor increment", {"replaced before a run refused after a failed one",
                                               stage("push", 30) + test2 + newton + solver + increment("1") + run(1) +
                                                   increment("0.5") + increment("0.25") + run(1),
                                               {"did not meet the convergence test", "The last loading stage failed!"},
                                               {"replaced it before this run"}, {}});
}

std::vector<Walked> walks()
{
    return {
        {{"enable_simulation_subincrement", "enable_newton_with_subincrement"}, walkSubincrements},
        {{"define_algorithm_with_no_convergence_check_for_analysis", "define_algorithm_newton_for_analysis",
          "define_algorithm_modifiednewton_for_analysis", "define_algorithm_newtonlinesearch_for_analysis",
          "define_algorithm_newtonBisectionlinesearch_for_analysis", "define_algorithm_BFGS_for_analysis"},
         walkAlgorithms},
        {{"define_convergence_test_energyincrement_for_analysis",
          "define_convergence_test_normdisplacementincrement_for_analysis",
          "define_convergence_test_Absolute_Norm_Displacement_Increment",
          "define_convergence_test_normunbalance_for_analysis", "define_convergence_test_Absolute_Norm_Unbalanced_Force",
          "define_convergence_test_RelativeEnergyincrement_for_analysis",
          "define_convergence_test_RelativeNormdisplacementincrement_for_analysis",
          "define_convergence_test_Relative_Norm_Displacement_Increment",
          "define_convergence_test_RelativeNormunbalance_for_analysis",
          "define_convergence_test_Relative_Norm_Unbalanced_Force",
          "define_convergence_test_Average_Norm_Unbalanced_Force",
          "define_convergence_test_Average_Norm_Displacement_Increment"},
         walkConvergenceTests},
        {{"define_static_solution_advancement_integrator_load_control",
          "define_static_solution_advancement_integrator_displacement_control",
          "define_static_solution_advancement_integrator_arc_length",
          "define_dynamic_solution_advancement_integrator_newmark",
          "define_dynamic_solution_advancement_integrator_hilber_hughes_taylor",
          "define_dynamic_solution_advancement_integrator_trbdf2", "define_solver_umfpack_for_analysis",
          "define_solver_profilespd_for_analysis"},
         walkIntegratorsAndSolvers},
        {{"define_NDMaterialLT_constitutive_integration_algorithm_Forward_Euler",
          "define_NDMaterialLT_constitutive_integration_algorithm_Forward_Euler_Subincrement",
          "define_NDMaterialLT_constitutive_integration_algorithm_Backward",
          "define_NDMaterialLT_constitutive_integration_algorithm_Backward_Subincrement",
          "define_NDMaterialLT_constitutive_integration_algorithm_Backward_Line_Search"},
         walkMaterialIntegration},
        {{"add_damping_to_element", "add_damping_to_node"}, walkDamping},
        {{"define_algorithm_with_no_convergence_check_for_analysis", "define_algorithm_newton_for_analysis",
          "define_algorithm_modifiednewton_for_analysis", "define_algorithm_newtonlinesearch_for_analysis",
          "define_algorithm_newtonBisectionlinesearch_for_analysis", "define_algorithm_BFGS_for_analysis",
          "enable_newton_with_subincrement", "define_convergence_test_energyincrement_for_analysis",
          "define_convergence_test_normdisplacementincrement_for_analysis",
          "define_convergence_test_Absolute_Norm_Displacement_Increment",
          "define_convergence_test_normunbalance_for_analysis", "define_convergence_test_Absolute_Norm_Unbalanced_Force",
          "define_convergence_test_RelativeEnergyincrement_for_analysis",
          "define_convergence_test_RelativeNormdisplacementincrement_for_analysis",
          "define_convergence_test_Relative_Norm_Displacement_Increment",
          "define_convergence_test_RelativeNormunbalance_for_analysis",
          "define_convergence_test_Relative_Norm_Unbalanced_Force",
          "define_convergence_test_Average_Norm_Unbalanced_Force",
          "define_convergence_test_Average_Norm_Displacement_Increment",
          "define_static_solution_advancement_integrator_load_control",
          "define_static_solution_advancement_integrator_displacement_control",
          "define_static_solution_advancement_integrator_arc_length",
          "define_dynamic_solution_advancement_integrator_newmark",
          "define_dynamic_solution_advancement_integrator_hilber_hughes_taylor",
          "define_dynamic_solution_advancement_integrator_trbdf2", "define_solver_umfpack_for_analysis",
          "define_solver_profilespd_for_analysis"},
         walkReplacedBeforeARun},
        {{"output_support_reactions", "enable_displacement_output", "disable_displacement_output",
          "enable_acceleration_output", "disable_acceleration_output", "enable_element_output",
          "disable_element_output", "enable_output", "disable_output", "output_every_nsteps",
          "set_output_compression_level", "output_non_converged_iterations", "enable_asynchronous_output",
          "disable_asynchronous_output"},
         walkOutputSwitches},
    };
}

} // namespace
