// The walk of the statements that give a DOF a value (imposed motions of
// every form, single point constraints, supports) or that follow a record on
// the stage's clock (the loads of a series, uniform accelerations, DRM
// loads), as the language reference lists them (its examples): every such
// statement has a row here, and each row's example, turned onto the DOF of a
// small model, runs in the stages and cases where its value or its record
// starts away from where the model stands, and where it starts there. A
// statement that gives a DOF a value away from where it stands is told at
// the run's start (a single point constraint before a transient run alone);
// a record of pairs that begins late, and a record added after the stage's
// clock moved on, are told; nothing is told where the start is where the
// model stands.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ScriptInProcess.h"

namespace {

namespace fs = std::filesystem;

// The statements of the walk: the words an example starts with.
bool inScope(const std::string& example) {
    static const std::regex scope(
        R"(^(add imposed motion|add single point constraint|fix node|add uniform acceleration|add load No \S+ type (imposed|uniform|domain reduction)|add load No \S+ to node No \S+ type (stochastic )?path_))");
    return std::regex_search(example, scope);
}

enum class Kind {
    motion,      // gives the DOF the record's displacement
    value,       // gives the DOF a value (a transient run jumps; a static one is meant to move it)
    hold,        // holds the DOF where it stands
    pairsLoad,   // a load of (time, value) pairs
    stepsRecord, // a load or ground acceleration at equal steps
    leftOut,
};

struct Row {
    Kind kind;
    const char* why = "";  // for a row left out
};

// Every command the statements in scope call.
const std::map<std::string, Row>& rows() {
    static const std::map<std::string, Row> table = {
        {"add_imposed_motion", {Kind::motion}},
        {"add_single_point_constraint_to_node", {Kind::value}},
        {"add_support_to_node", {Kind::hold}},
        {"add_support_to_all_dofs_of_node", {Kind::hold}},
        {"add_force_time_history_path_time_series", {Kind::pairsLoad}},
        {"add_force_time_history_path_series", {Kind::stepsRecord}},
        {"add_time_history_of_ground_motion_for_uniform_excitation", {Kind::stepsRecord}},
        {"add_support_to_node_stochastic",
         {Kind::leftOut, "a node of polynomial-chaos terms; the same support as fix, held where it stands"}},
        {"add_support_to_all_dofs_of_node_stochastic",
         {Kind::leftOut, "a node of polynomial-chaos terms; the same support as fix, held where it stands"}},
        {"add_stochastic_force_time_history_path_series",
         {Kind::leftOut, "a stochastic model's force histories at equal steps, the records walked as path_series"}},
        {"imposed_random_motion_series_default_penalty",
         {Kind::leftOut, "a penalty force toward a path at equal steps on a stochastic model's terms, no value "
                         "written into the DOF"}},
        {"imposed_random_motion_series_usr_specified_penalty",
         {Kind::leftOut, "as the form with the default penalty"}},
        {"imposed_random_motion_process_usr_specified_penalty",
         {Kind::leftOut, "as the form with the default penalty, its paths a random field's"}},
        {"add_load_pattern_domain_reduction_method_hdf5",
         {Kind::leftOut, "needs a DRM layer and its motion file; its record is one of the stage's records, read "
                         "by the same check"}},
        {"add_load_pattern_domain_reduction_method_force_hdf5", {Kind::leftOut, "as the DRM load of motions"}},
        {"add_load_DRM_from_wave_field", {Kind::leftOut, "needs a wave field and a DRM layer; as the DRM load of motions"}},
        {"add_load_DRM_from_wave_field2", {Kind::leftOut, "as the DRM load from one wave field"}},
        {"add_load_DRM_from_wave_field3", {Kind::leftOut, "as the DRM load from one wave field"}},
        {"add_load_DRM_from_wave_field3_scale", {Kind::leftOut, "as the DRM load from one wave field"}},
    };
    return table;
}

class MotionStartsWalk : public script_in_process::ScratchTest {
protected:
    MotionStartsWalk() : ScratchTest("motion_starts_walk") {}
};

// The example on node 2 along ux, under number 3, reading the walk's files.
std::string onTheModel(std::string example) {
    example = std::regex_replace(example, std::regex(R"(node No \d+)"), "node No 2");
    example = std::regex_replace(example, std::regex(R"(^(add (imposed motion|uniform acceleration|load)) No \d+)"),
                                 "$1 No 3");
    example = std::regex_replace(example, std::regex(R"(dof (ux|uy|uz))"), "dof ux");
    example = std::regex_replace(example, std::regex(R"((F[xyz]) = [^ ]+)"), "Fx = 1*kN");
    example = std::regex_replace(example, std::regex(R"((time_step|scale_factor) = [^ ]+)"), "$1 = 0.001*s");
    example = std::regex_replace(example, std::regex(R"(scale_factor = 0.001\*s)"), "scale_factor = 1*m/s^2");
    if (example.back() != ';') example += ";";
    return example;
}

// The files the examples read: a smooth displacement from `from` by D over
// 0.1 s at steps of 1 ms (values alone, or (time, value) pairs from `first`),
// and a load or acceleration series that changes from its first sample on.
void writeFiles(double from, double D, bool pairs, double first = 0.0, bool flat = false) {
    const double pi = std::acos(-1.0), T = 0.1;
    const char* names[] = {"u.txt", "v.txt", "a.txt"};
    for (int what = 0; what < 3; ++what) {
        std::ofstream f(names[what]);
        for (int i = 0; i <= 300; ++i) {
            const double x = std::min(1.0, i * 0.001 / T);
            const double value = what == 0   ? from + D * (1 - std::cos(pi * x)) / 2
                                 : x >= 1.0 ? 0.0
                                 : what == 1 ? D * pi / (2 * T) * std::sin(pi * x)
                                             : D * pi * pi / (2 * T * T) * std::cos(pi * x);
            if (pairs) f << first + i * 0.001 << " ";
            f << value << "\n";
        }
    }
    std::ofstream history("history.txt"), factors("factors.txt"), ground("ground.txt"), step("step.txt");
    step << "0 1\n100 1\n";
    history << first << " 1\n" << first + 0.002 << (flat ? " 1\n" : " 2\n") << first + 10 << (flat ? " 1\n" : " 2\n");
    for (int i = 0; i <= 300; ++i)
        factors << (flat ? 1.0 : 1 + 0.01 * i) << "\n", ground << (flat ? 0.0 : 0.01 * std::sin(0.1 * i)) << "\n";
}

const std::string model =
    "add material No 1 type uniaxial_elastic elastic_modulus = 1e9*Pa viscoelastic_modulus = 0*Pa*s;\n"
    "add node No 1 at (0*m, 0*m, 0*m) with 3 dofs;\nadd node No 2 at (1*m, 0*m, 0*m) with 3 dofs;\n"
    "add element No 1 type truss with nodes (1, 2) use material No 1 cross_section = 1e-3*m^2 mass_density = "
    "0*kg/m^3;\nfix node No 1 dofs all;\nfix node No 2 dofs uy uz;\nadd mass to node No 2 mx = 100*kg my = 100*kg "
    "mz = 100*kg;\n";
const std::string staticRun =
    "define load factor increment 0.001;\ndefine convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 "
    "maximum_iterations = 20;\ndefine algorithm Newton;\ndefine solver UMFPack;\nsimulate 5 steps using static "
    "algorithm;\n";
const std::string transientRun =
    "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 maximum_iterations = 20;\ndefine "
    "algorithm Newton;\ndefine solver UMFPack;\ndefine dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
    "simulate 5 steps using transient algorithm time_step = 0.001*s;\n";
// The push of the first stage: 20 kN on k = 1e6 N/m, node 2 at 0.02 m.
const std::string pushed = "new loading stage \"push\";\n" + model +
                           "add load No 1 to node No 2 type linear Fx = 20*kN;\n"
                           "define load factor increment 1;\ndefine convergence test Absolute_Norm_Unbalanced_Force "
                           "tolerance = 1e-6 maximum_iterations = 20;\ndefine algorithm Newton;\ndefine solver UMFPack;\n"
                           "simulate 1 steps using static algorithm;\n";

// The push as a step of 20 kN for 12 ms of a transient stage: node 2 moves.
const std::string pushedMoving = "new loading stage \"push\";\n" + model +
                                 "add load No 1 to node No 2 type path_time_series Fx = 20*kN series_file = "
                                 "\"step.txt\";\n" +
                                 "define convergence test Absolute_Norm_Unbalanced_Force tolerance = 1e-6 "
                                 "maximum_iterations = 20;\ndefine algorithm Newton;\ndefine solver UMFPack;\n"
                                 "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
                                 "simulate 12 steps using transient algorithm time_step = 0.001*s;\n";

// Where the statement goes in a scenario, and what the run then says.
struct Scenario {
    std::string name;
    std::string before;  // the stages before the statement
    std::string after;   // the run after it
    double from = 0.0;   // where the displacement records start
    bool pairsLateBy = false;
    bool flat = false;  // load and acceleration records that do not change
};

}  // namespace

TEST_F(MotionStartsWalk, EveryStatementThatGivesADofAValueOrFollowsARecordIsToldWhereItStartsAwayFromTheModel) {
    const fs::path examples = fs::path(VESK_BINARY_DIR) / "src/language/grammar/language_examples.txt";
    std::ifstream list(examples);
    ASSERT_TRUE(list) << examples;
    std::set<std::string> walked, leftOut;
    std::string line;
    while (std::getline(list, line)) {
        const std::string where = line.substr(0, line.find('\t'));
        std::string example = line.substr(line.find('\t') + 1);
        if (!inScope(example)) continue;
        while (!example.empty() && (example.back() == ';' || example.back() == ' ')) example.pop_back();
        const script_in_process::StatementRun dry = script_in_process::runAlone(example, true);
        // One command (fix: one call for each DOF it names).
        ASSERT_FALSE(dry.commands.empty()) << where << ": " << example << "\n" << dry.output;
        const std::string function = script_in_process::nameOfCall(dry.commands.front());
        for (const std::string& call : dry.commands)
            EXPECT_EQ(script_in_process::nameOfCall(call), function) << where << ": " << example;
        const auto row = rows().find(function);
        if (row == rows().end()) {
            ADD_FAILURE() << where << ": " << function << " gives a DOF a value or follows a record, and the walk "
                          << "has no row for it: " << example;
            continue;
        }
        if (row->second.kind == Kind::leftOut) {
            EXPECT_NE(std::string(row->second.why), "") << function;
            leftOut.insert(function);
            continue;
        }
        walked.insert(function);
        const std::string statement = onTheModel(example);
        const bool pairs = example.find("imposed motion") != std::string::npos &&
                           example.find("time_step") == std::string::npos;
        const Kind kind = row->second.kind;
        SCOPED_TRACE(where + ": " + statement);

        struct Expect {
            Scenario scenario;
            std::string said;  // empty: none of the walk's warnings
        };
        std::vector<Expect> expects;
        const std::string stage2 = "new loading stage \"later\";\n";
        const std::string atRest = "new loading stage \"rest\";\n" + model;
        const std::string caseAfterPush = pushed + "new elastic loading case \"case\";\n";
        const std::string midStage = atRest + transientRun;
        switch (kind) {
        case Kind::motion:
            expects = {
                {{"static stage, node moved", pushed + stage2, staticRun},
                 "gives node 2 ux 0 m at t = 0 s, where this static run starts; the node stands at 0.02 m"},
                {{"transient stage, node moved", pushed + stage2, transientRun},
                 "gives node 2 ux 0 m at t = 0 s, where this transient run starts; the node stands at 0.02 m: the "
                 "run puts the DOF there before its first step, a jump of -0.02 m"},
                {{"transient stage, record from where the node stands", pushed + stage2, transientRun, 0.02}, ""},
                {{"transient load case, record from 5 mm", caseAfterPush, transientRun, 0.005},
                 "gives node 2 ux 0.005 m at t = 0 s, where this transient run starts; the node stands at 0 m"},
                {{"static load case, record from 0", caseAfterPush, staticRun}, ""},
                {{"transient stage, node moving", pushedMoving + stage2, transientRun},
                 "gives node 2 ux 0 m and the velocity 0 m/s at t = 0 s, where this transient run starts; the node "
                 "stands at"},
                {{"added after the stage's first run", midStage, transientRun},
                 "imposed motion No 3 was added after this stage's runs took its clock to t = 0.005 s"},
            };
            if (pairs)
                expects.push_back({{"records of pairs from 0.05 s at 2 mm", atRest, transientRun, 0.002, true},
                                   "the records of imposed motion No 3 begin at t = 0.05 s, the displacement at "
                                   "0.002 m"});
            break;
        case Kind::value:
            expects = {
                {{"static stage, node moved", pushed + stage2, staticRun}, ""},
                {{"transient stage, node moved", pushed + stage2, transientRun},
                 "the single point constraint of node 2 ux holds it at 0.01 m, where the node stands at 0.02 m: this "
                 "transient run puts the DOF there before its first step, a jump of -0.01 m"},
                {{"transient load case, the case's own", caseAfterPush, transientRun},
                 "the single point constraint of node 2 ux holds it at 0.01 m, where the node stands at 0 m"},
                {{"static load case, the case's own", caseAfterPush, staticRun}, ""},
                {{"transient stage, node moving", pushedMoving + stage2, transientRun},
                 "(add single point constraint to node) node 2 moves along ux at"},
            };
            break;
        case Kind::hold:
            // The example's DOFs held: free those the model holds first.
            for (const char* kindOfRun : {"static", "transient"})
                expects.push_back({{std::string(kindOfRun) + " stage, node moved",
                                    pushed + stage2 + "free node No 2 dofs uy uz;\n",
                                    std::string(kindOfRun) == "static" ? staticRun : transientRun},
                                   ""});
            expects.push_back({{"transient stage, node moving", pushedMoving + stage2 + "free node No 2 dofs uy uz;\n",
                                transientRun},
                               "(fix node) node 2 moves along ux at"});
            break;
        case Kind::pairsLoad:
            expects = {
                {{"pairs from 0.05 s", atRest, transientRun, 0.0, true},
                 "the record of load No 3 on node 2 begins at t = 0.05 s at the factor 1 (the load 1000 N there)"},
                {{"pairs from 0.05 s, static", atRest, staticRun, 0.0, true},
                 "the record of load No 3 on node 2 begins at t = 0.05 s"},
                {{"pairs from 0", atRest, transientRun}, ""},
                {{"added after the stage's first run", midStage, transientRun},
                 "load No 3 was added after this stage's runs took its clock to t = 0.005 s"},
                {{"added in a new stage", midStage + stage2, transientRun}, ""},
            };
            break;
        case Kind::stepsRecord: {
            const std::string what =
                function.find("uniform") != std::string::npos ? "uniform acceleration No 3" : "load No 3";
            expects = {
                {{"added after the stage's first run", midStage, transientRun},
                 what + " was added after this stage's runs took its clock to t = 0.005 s"},
                {{"added after a static run of the stage", atRest + staticRun, staticRun},
                 what + " was added after this stage's runs took its clock to t = 0.005 s"},
                {{"added in a new stage", midStage + stage2, transientRun}, ""},
                {{"a record that does not change, added after the stage's first run", midStage, transientRun, 0.0,
                  false, true},
                 ""},
            };
            break;
        }
        case Kind::leftOut:
            break;
        }
        for (const Expect& e : expects) {
            SCOPED_TRACE(e.scenario.name);
            writeFiles(e.scenario.from, 0.004, pairs || kind == Kind::pairsLoad,
                       e.scenario.pairsLateBy ? 0.05 : 0.0, e.scenario.flat);
            if (e.scenario.pairsLateBy && kind == Kind::motion) {
                // The motion from (0.05 s, 2 mm): the displacements alone
                // start away from 0.
                writeFiles(0.002, 0.004, true, 0.05);
            }
            // Each scenario writes its stages' files anew.
            for (const auto& entry : fs::directory_iterator(fs::current_path()))
                if (entry.path().string().find(".h5.zuvoutput") != std::string::npos) fs::remove(entry.path());
            const std::string script = "model name \"starts\";\n" + e.scenario.before + statement + "\n" +
                                       e.scenario.after;
            const script_in_process::StatementRun run = script_in_process::runAlone(script);
            EXPECT_EQ(run.failed, 0) << run.output;
            if (e.said.empty()) {
                for (const char* told : {"where the node stands", "reads 0 before its first time",
                                         "was added after this stage's runs"})
                    EXPECT_EQ(run.output.find(told), std::string::npos) << told << "\n" << run.output;
            } else {
                EXPECT_NE(run.output.find(e.said), std::string::npos) << run.output;
            }
        }
    }
    // Every row of the table is a statement of the reference.
    for (const auto& [function, row] : rows())
        EXPECT_TRUE(walked.count(function) != 0 || leftOut.count(function) != 0)
            << function << " has a row and no statement of the language reference calls it";
}
