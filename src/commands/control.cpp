#include "commands/control.h"

#include <algorithm>
#include <initializer_list>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "analysis/KeptPrecision.h"
#include "commands/analysis.h"
#include "commands/continuation.h"
#include "commands/helpers.h"
#include "commands/material_integration.h"
#include "commands/session.h"
#include "commands/stage_start.h"
#include "domain/Domain.h"
#include "output/ResultOutput.h"
#include "domain/Element.h"
#include "domain/FEM_ObjectBroker.h"
#include "restart/RestartFile.h"
#include "fluid/SSFI.h"
#include "language/failures.h"
#include "language/list_utilities.h"

namespace {

// Hands the group state to the command, empties it, and passes on what the
// model answered (-1 when the group did nothing).
template <class Action>
int with_group(Action action)
{
    const std::string name = PhyGrpName;
    const std::string type = PhyGrpType;
    const int result = action(name, type);
    PhyGrpName.clear();
    PhyGrpType.clear();
    PhyGrpItems.clear();
    return result < 0 ? -1 : 0;
}

int not_in_this_build(const char* what)
{
    std::cerr << "\nWarning!!! \n "
              << " Failed to " << what << " graph partitioner \n "
              << " VESK was NOT compiled with libscotch! \n"
              << " Using ParMetis as the graph partitioner instead! \n";
    return -1;
}

// The plot commands draw nothing; they say so, and where the motions are.
// Nothing else depends on a plot, so a script that asks for one goes on as
// a success: an older script with a plot line ends with status 0.
// `instead`: where the values the plot would show are found.
int no_plot_drawn(const char* instead)
{
    std::cout << "Notice: VESK draws no plots, so nothing is drawn; " << instead << std::endl;
    return 0;
}

const char* const wave_field_values =
    "\"generate wave propagation results\" writes the motions at a depth as two-column text files (time, value) "
    "for gnuplot or any other tool.";
const char* const result_file_values =
    "the stage's result file holds every node's displacements at every step (docs/results.md, \"Nodes\", says how "
    "to read them, with Python among others).";

// A statement of a feature this build does not have: it says what was not
// done and fails, so that a script asking for it does not end as a success.
int not_done(const char* function, const std::string& what)
{
    std::cerr << "Error: (" << function << ") " << what << std::endl;
    return -1;
}

} // namespace

int define_model_name(std::string name)
{
    std::cout << "\nModel name is being set to \"" << name << "\"" << std::endl;
    ModelName = name;
    theResults.new_stage(ModelName, StageName);
    return 0;
}

int save_model()
{
    // A restart file is named after the analysis state (load factor or time)
    // that a static or transient run leaves; before one there is none, and a
    // file saved then could only be named "___RESTART.vesk".
    if (theDomain.get_analysis_type() == 0) {
        std::cerr << "Error: (save model) no static or transient analysis has run yet, so the model has no analysis "
                     "state to save; nothing was written. Save the model after a \"simulate\" statement."
                  << std::endl;
        return -1;
    }
    warn_of_loads_no_run_applied(StageName, restart_file_name(), LoadsHeldBy::restartFile);
    restart_trailer::NodeRows runDefect;
    const bool transient = transient_run_end_defect(runDefect);
    restart_trailer::SchemeHistory history;
    const bool kept = run_end_history(history);
    return restart::save(theDomain, theResults.currentModelName(), theResults.currentStageName(),
                         transient ? &runDefect : nullptr, kept ? &history : nullptr);
}

std::string restart_file_name()
{
    return restart::fileName(theDomain, theResults.currentModelName(), theResults.currentStageName());
}

int restart_model(std::string File_Name)
{
    if (splitString2(File_Name).size() > 1) {
        std::cerr << "Error: (restart model using file) \"" << File_Name
                  << "\" names more than one file: a model is read from one restart file (the files of a run on "
                     "several processes are not read by this build); give the name of one file."
                  << std::endl;
        return -1;
    }
    const int clearedBefore = theDomain.getClearCount();
    // Integration settings that an earlier restart file brought belong to
    // the model this file replaces.
    const bool settingsOfEarlierFile = Domain::getIntegrationValues() && Domain::integrationValuesFromRestartFile();
    std::string restartedName;
    std::optional<std::vector<int>> stagePatterns;
    std::optional<restart_trailer::NodeRows> runDefect;
    std::optional<restart_trailer::SchemeHistory> history;
    const int result =
        restart::read(theDomain, File_Name, the_serialize_broker, &restartedName, &stagePatterns, &runDefect,
                      &history);
    // A file whose model took the place of the one in use (or emptied it when
    // it was refused part way) ends the result file of the model described.
    if (theDomain.getClearCount() != clearedBefore) {
        theResults.modelCleared();
        fail_statement_of_lost_results();
        // The clearing keeps the sections and physical groups, as restart;
        // does: the statements that meet them say so.
        note_kept_through("restart model using file");
    }
    if (result == 0 && settingsOfEarlierFile && !Domain::getIntegrationValues()) {
        forget_integration_settings();
        std::cout << " The constitutive integration settings of the restart file read before are cleared with its "
                     "model: this file holds none, and materials made from now on integrate by the program's default "
                     "until a define NDMaterial constitutive integration algorithm statement chooses otherwise.\n";
    }
    if (result == 0) {
        close_loading_stage();
        note_state_restored(runDefect ? &*runDefect : nullptr, history ? &*history : nullptr);
        note_model_restored(File_Name, stagePatterns);
    }
    // A run that has not named its model takes the name of the model it
    // restarts from, so its stages' result files are named as before.
    if (result == 0 && ModelName.empty() && !restartedName.empty()) {
        ModelName = restartedName;
        std::cout << "\nModel name \"" << ModelName << "\" is taken from the restart file" << std::endl;
        theResults.new_stage(ModelName, StageName);
    }
    return result;
}

namespace {

// A switch of the result output that a stage start sets back, as given by a
// statement since the last run ended or the last stage began: the statement,
// and what a stage starts with in its place.
struct GivenSwitch {
    std::string statement;
    const char* stageStart;
    // Told only by the script's end: a switch set back to the value a stage
    // starts with, which a stage start makes of no account (the next stage
    // has that value anyway), or a setting a stage start keeps (the
    // compression level, `keptByStage`), which holds for the next stage's
    // runs.
    bool atEndOnly = false;
    bool keptByStage = false;
    // The statement's own place (its file, line and column; empty where it
    // has none), which a loop passes again.
    std::string at;
};

// By switch; a switch given its stage-start value is not held here.
std::map<std::string, GivenSwitch>& given_switches()
{
    static std::map<std::string, GivenSwitch> given;
    return given;
}

// The running statement's own place: its file, line and column, or empty.
std::string statement_own_place()
{
    std::string file;
    StatementSpan span;
    running_statement(file, span);
    return file.empty() ? std::string() : file + '\n' + std::to_string(span.line) + ':' + std::to_string(span.column);
}

// The settings and pieces (by name and the statement's own place) that a run
// took: a statement a loop passes again after the loop's last run held for
// the runs of its earlier passes.
std::set<std::string>& taken_at()
{
    static std::set<std::string> taken;
    return taken;
}

bool taken_by_a_run(const std::string& name, const std::string& at)
{
    return !at.empty() && taken_at().count(name + '\n' + at) != 0;
}

} // namespace

namespace {

// A history switched on once the stage's result file holds columns: the
// file's layout was made without it at its first output step, so it is
// written from the next output step on (the file written anew with it),
// and the columns before have NaN in it. Told at the start of the stage's
// next run, where the switch is still on (a new stage drops it: its file
// is laid out anew).
struct LateHistory {
    const char* statement;
    const char* datasets;
    std::vector<const char*> paths;
    bool (ResultOutput::*isOn)();
};
std::vector<LateHistory>& late_histories()
{
    static std::vector<LateHistory> late;
    return late;
}

// Whether a run of the script has ended (its settings used).
bool any_run_ended = false;
// A compression level set once the stage's file was begun: the level the
// file was laid out with (-1: none set so since the last run's start).
int level_of_begun_file = -1;

void note_history_switched_on(LateHistory history, bool wasOn)
{
    if (wasOn || theResults.stepsInStageFile() == 0)
        return;
    for (const LateHistory& noted : late_histories())
        if (noted.statement == history.statement)
            return;
    late_histories().push_back(std::move(history));
}

} // namespace

void warn_of_histories_begun_late()
{
    const int columns = theResults.stepsInStageFile();
    // The file laid out again at the run's first output step takes the level
    // in force; one that goes on keeps its own.
    const int level = theResults.getOutputCompressionLevel();
    if (level_of_begun_file >= 0 && level != level_of_begun_file && columns > 0 &&
        !theResults.fileLaidOutAgainAtNextStep())
        std::cerr << "WARNING: (set output compression level to " << level << ") this stage's result file "
                  << theResults.currentModelName() << "_" << theResults.currentStageName()
                  << ".h5.zuvoutput was begun at level " << level_of_begun_file
                  << ", which its datasets keep: level " << level
                  << " holds from the next stage's file on. Give set output compression level to " << level
                  << "; before the stage's first simulate for its file to take it." << std::endl;
    level_of_begun_file = -1;
    for (const LateHistory& history : late_histories()) {
        if (columns == 0 || !(theResults.*history.isOn)())
            continue;
        // The columns it holds already (those of the steps before it went
        // off) keep their values.
        int held = 0;
        for (const char* path : history.paths)
            held = std::max(held, theResults.columnsOfHistory(path));
        const int lacking = columns - held;
        if (lacking <= 0)
            continue;
        std::cerr << "WARNING: (" << history.statement << ") given after this stage's result file "
                  << theResults.currentModelName() << "_" << theResults.currentStageName()
                  << ".h5.zuvoutput was begun: it is written from this run's first output step on, and ";
        if (held == 0)
            std::cerr << "the " << columns << (columns == 1 ? " column the file holds has" : " columns the file holds have");
        else
            std::cerr << lacking << " of the " << columns << " columns the file holds (those after its first "
                      << held << ")" << (lacking == 1 ? " has" : " have");
        std::cerr << " NaN in " << history.datasets << ", nothing having been written there for "
                  << (lacking == 1 ? "that step" : "those steps") << ". Give " << history.statement
                  << "; after new loading stage and before the stage's first simulate for every step." << std::endl;
    }
    late_histories().clear();
}

std::string statement_as_written(const std::string& canonical)
{
    std::string file;
    StatementSpan span;
    running_statement(file, span);
    if (file.empty() || span.column <= 0)
        return canonical;
    std::string text = statement_text(file, span);
    if (text.empty())
        return canonical;
    if (text.back() != ';')
        text += ';';
    return text;
}

void note_output_switch(const char* name, bool atStageStart, const std::string& statement, const char* stageStart)
{
    if (atStageStart)
        given_switches().erase(name);
    else
        given_switches()[name] = {statement_as_written(statement), stageStart, false, false, statement_own_place()};
}

void note_setting_kept_by_stage(const char* name, bool unchanged, const std::string& statement)
{
    if (unchanged)
        given_switches().erase(name);
    else
        given_switches()[name] = {statement_as_written(statement), "", true, true, statement_own_place()};
}

namespace {

// A switch set back to the value a stage starts with: one given since the
// last run is undone (the runs see no change); one the last run had
// otherwise (`changes`) holds for no run where the script ends after it.
void note_output_switch_set_back(const char* name, bool changes, const std::string& statement)
{
    if (given_switches().erase(name) == 0 && changes)
        given_switches()[name] = {statement_as_written(statement), "", true, false, statement_own_place()};
}

} // namespace

namespace {

// The switches given so far reached a run (or a run asked for): their
// statements' places are kept as taken.
void note_switches_taken()
{
    for (const auto& [name, given] : given_switches())
        if (!given.at.empty())
            taken_at().insert(name + '\n' + given.at);
    given_switches().clear();
}

} // namespace

void note_output_switches_used(bool byRun)
{
    if (byRun)
        note_switches_taken();
    given_switches().clear();
    any_run_ended = byRun;
}

std::string place_beside(const std::string& earlier, const std::string& place)
{
    std::string shown = earlier;
    if (const auto of = place.find(" of "); of != std::string::npos && shown.size() > place.size() - of &&
                                            shown.compare(shown.size() - (place.size() - of), std::string::npos,
                                                          place, of) == 0)
        shown.resize(shown.size() - (place.size() - of));
    return shown;
}

namespace {

// A choice of a piece of the analysis: the choice (its kind and values,
// exactly), the statement that made it as written and where it stands, and
// the statement's own place (its file, line and column), which a loop passes
// again.
struct ChosenPiece {
    std::string key;
    std::string statement;
    std::string place;
    std::string at;
};

// A slot of the analysis ("the algorithm", "the static integrator", ...):
// its choices since the last run that took it, in the order given; how many
// of them a run that takes the slot was asked for after, and refused before
// it took them (they were given for that run, in their place); and the
// first run asked for since the last choice that takes no piece of the slot
// ("the transient run", and where it stands).
struct PieceSlot {
    std::vector<ChosenPiece> given;
    std::size_t askedFor = 0;
    std::string passedBy;
    std::string passedAt;
};
std::map<std::string, PieceSlot>& piece_slots()
{
    static std::map<std::string, PieceSlot> slots;
    return slots;
}

// The warnings of pieces told so far in the script: a loop that passes the
// same statements again would tell the same warning on every pass.
std::set<std::string>& told_of_pieces()
{
    static std::set<std::string> told;
    return told;
}

void tell_once(const std::string& text)
{
    if (told_of_pieces().insert(text).second)
        std::cerr << text << std::endl;
}

// "algorithm" of "the algorithm".
std::string bare(const std::string& piece)
{
    return piece.rfind("the ", 0) == 0 ? piece.substr(4) : piece;
}

// The choices of `slot` that no run took, where its last choice came after
// every run that takes the slot was asked for: told by `command` (a stage's
// start, `stage` its name, or the script's end, `stage` empty), once each.
void warn_of_slot_for_no_run(const std::string& piece, const PieceSlot& slot, const std::string& command,
                             const std::string& stage)
{
    if (slot.given.size() <= slot.askedFor)
        return;
    const std::string here = running_statement_place();
    const ChosenPiece& last = slot.given.back();
    if (taken_by_a_run(piece, last.at))
        return;
    std::ostringstream text;
    text << "WARNING: (" << command << ") \"" << last.statement << "\"";
    if (slot.passedBy.empty()) {
        // No run of any kind came after it.
        text << (stage.empty() ? ", given after the script's last run, holds for no run: the script ends after it."
                               : ", given before this stage began and after any run, holds for no run: the stage's "
                                 "start sets " + piece + " back (a stage starts with none).");
    } else {
        const std::string lastPlace = place_beside(last.place, here);
        const std::string runPlace = place_beside(slot.passedAt, here);
        text << (lastPlace.empty() ? "" : " at " + lastPlace) << " holds for no run: " << slot.passedBy
             << " after it" << (runPlace.empty() ? "" : " (" + runPlace + ")") << " takes no " << bare(piece)
             << ", and "
             << (stage.empty() ? "the script ends before a run that does."
                               : "the stage's start sets " + piece + " back (a stage starts with none).");
    }
    // The choices it replaced since, distinct from it: none of them reached a
    // run either.
    std::set<std::string> named{last.key};
    for (std::size_t i = slot.askedFor; i + 1 < slot.given.size(); ++i) {
        const ChosenPiece& earlier = slot.given[i];
        if (!named.insert(earlier.key).second)
            continue;
        const std::string earlierPlace = place_beside(earlier.place, here);
        text << " Nor does \"" << earlier.statement << "\"" << (earlierPlace.empty() ? "" : " at " + earlierPlace)
             << ", which it replaced.";
    }
    if (slot.passedBy.empty())
        text << " Give it "
             << (stage.empty() ? "before the run it is meant for."
                               : "after the statement that starts \"" + stage + "\" for it to hold there.");
    else
        text << " Give it before the run it is meant for"
             << (stage.empty() ? std::string() : " (for one of the next stage, after the statement that starts \"" + stage + "\")")
             << ", or delete it.";
    tell_once(text.str());
}

} // namespace

void note_piece_chosen(const char* piece, const std::string& key, const std::string& canonical)
{
    const std::string at = statement_own_place();
    PieceSlot& slot = piece_slots()[piece];
    // The same statement run again (a loop's pass) chooses anew in its own
    // place: it replaces no other statement's choice.
    if (!at.empty())
        for (std::size_t i = 0; i < slot.given.size(); ++i)
            if (slot.given[i].at == at) {
                slot.given.erase(slot.given.begin() + static_cast<std::ptrdiff_t>(i));
                if (i < slot.askedFor)
                    --slot.askedFor;
                break;
            }
    slot.given.push_back({key, statement_as_written(canonical), running_statement_place(), at});
    slot.passedBy.clear();
}

void note_run_asked(const std::string& run, std::span<const char* const> takes)
{
    const std::string place = running_statement_place();
    for (auto& [piece, slot] : piece_slots()) {
        const bool taken = std::find_if(takes.begin(), takes.end(),
                                        [&piece = piece](const char* p) { return piece == p; }) != takes.end();
        if (taken)
            slot.askedFor = slot.given.size();
        else if (slot.passedBy.empty() && slot.given.size() > slot.askedFor) {
            slot.passedBy = run;
            slot.passedAt = place;
        }
    }
}

void note_pieces_taken_by_run(const char* command, std::span<const char* const> pieces, bool warn)
{
    const std::string place = running_statement_place();
    for (const char* piece : pieces) {
        const auto found = piece_slots().find(piece);
        if (found == piece_slots().end())
            continue;
        const std::vector<ChosenPiece> given = std::move(found->second.given);
        piece_slots().erase(found);
        if (!given.empty() && !given.back().at.empty())
            taken_at().insert(std::string(piece) + '\n' + given.back().at);
        if (!warn || given.empty())
            continue;
        // The run takes the last; each other choice, once, by the first
        // statement that made it and the one that replaced it.
        const ChosenPiece& taken = given.back();
        std::set<std::string> told{taken.key};
        for (std::size_t i = 0; i + 1 < given.size(); ++i) {
            const ChosenPiece& first = given[i];
            if (!told.insert(first.key).second)
                continue;
            std::size_t next = i + 1;
            while (given[next].key == first.key)
                ++next;
            const ChosenPiece& replacing = given[next];
            const std::string firstPlace = place_beside(first.place, place);
            const std::string replacingPlace = place_beside(replacing.place, place);
            std::ostringstream text;
            text << "WARNING: (" << command << ") " << piece << " that \"" << first.statement << "\""
                 << (firstPlace.empty() ? "" : " at " + firstPlace) << " chose holds for no run: \""
                 << replacing.statement << "\"" << (replacingPlace.empty() ? "" : " at " + replacingPlace)
                 << " replaced it before this run" << (place.empty() ? "" : " (" + place + ")") << ", which takes "
                 << (&replacing == &taken ? std::string("the latter") : "\"" + taken.statement + "\"")
                 << ". Keep the statement of the " << bare(piece) << " the run is meant for and delete the other.";
            tell_once(text.str());
        }
    }
}

void forget_pieces_chosen()
{
    piece_slots().clear();
}

void forget_pieces_told()
{
    told_of_pieces().clear();
    taken_at().clear();
}

void note_settings_of_refused_run()
{
    note_switches_taken();
}

void note_analysis_pieces_used()
{
    any_run_ended = true;
}

void warn_of_settings_after_last_run(const std::string& ending)
{
    // While a failed run or material-point test stops the script, no
    // setting after it holds for a run, wherever it stands: the refusals
    // have said what stops them.
    if (any_run_ended && VESKGLOBAL_SIMULATE_RETURN_FLAG >= 0) {
        for (const auto& [name, given] : given_switches())
            if (!taken_by_a_run(name, given.at))
                std::cerr << "WARNING: (" << ending << ") \"" << given.statement
                          << "\", given after the script's last run, holds for no run: the script ends after it. "
                             "Give it before the run it is meant for."
                          << std::endl;
        for (const auto& [piece, slot] : piece_slots())
            warn_of_slot_for_no_run(piece, slot, ending, "");
    }
    given_switches().clear();
    piece_slots().clear();
    told_of_pieces().clear();
    taken_at().clear();
    late_histories().clear();
    level_of_begun_file = -1;
    any_run_ended = false;
}

void warn_of_output_switches_set_back(const char* command, const std::string& stage)
{
    late_histories().clear();
    level_of_begun_file = -1;
    for (auto it = given_switches().begin(); it != given_switches().end();) {
        const auto& [name, given] = *it;
        if (given.keptByStage) {
            ++it;
            continue;
        }
        if (given.atEndOnly) {
            it = given_switches().erase(it);
            continue;
        }
        std::cerr << "WARNING: (" << command << ") \"" << given.statement
                  << "\", given before this stage began and after any run, holds for no run: the stage's start sets "
                  << name << " back (a stage starts with " << given.stageStart
                  << "). Give it after the statement that starts \"" << stage << "\" for it to hold there."
                  << std::endl;
        it = given_switches().erase(it);
    }
    for (const auto& [piece, slot] : piece_slots())
        warn_of_slot_for_no_run(piece, slot, command, stage);
    piece_slots().clear();
}

int enable_output()
{
    note_output_switch_set_back("all output", !theResults.whether_Output_is_enabled(), "enable all output;");
    return theResults.enableOutput(true), 0;
}
int disable_output()
{
    note_output_switch("all output", false, "disable all output;", "every result written");
    note_output_switch("asynchronous output", true, "", "");  // turned off with the output
    return theResults.enableOutput(false), 0;
}
int enable_displacement_output()
{
    note_output_switch_set_back("displacement output", !theResults.whether_disp_output_is_enabled(),
                                "enable displacement output;");
    note_history_switched_on({"enable displacement output", "Model/Nodes/Generalized_Displacements",
                              {"Model/Nodes/Generalized_Displacements"}, &ResultOutput::whether_disp_output_is_enabled},
                             theResults.whether_disp_output_is_enabled());
    return theResults.enable_displacement_output(true), 0;
}
int disable_displacement_output()
{
    note_output_switch("displacement output", false, "disable displacement output;", "the displacements written");
    return theResults.enable_displacement_output(false), 0;
}
int enable_acceleration_output()
{
    note_output_switch_set_back("acceleration output", !theResults.whether_acc_output_is_enabled(),
                                "enable acceleration output;");
    note_history_switched_on({"enable acceleration output", "Model/Nodes/Generalized_Accelerations",
                              {"Model/Nodes/Generalized_Accelerations"}, &ResultOutput::whether_acc_output_is_enabled},
                             theResults.whether_acc_output_is_enabled());
    return theResults.enable_acceleration_output(true), 0;
}
int disable_acceleration_output()
{
    note_output_switch("acceleration output", false, "disable acceleration output;", "the accelerations written");
    return theResults.enable_acceleration_output(false), 0;
}
// This program writes its result files in the foreground: the statement is
// taken (scripts written for a background writer run as they are), and says
// that the file is written as without it.
int enable_asynchronous_output()
{
    std::cerr << "WARNING: (enable asynchronous output) the result file is written in the foreground, each output "
                 "step as the run reaches it, as without this statement: this program has no background writer. "
                 "The run and its result file are the same with or without it."
              << std::endl;
    note_output_switch("asynchronous output", false, "enable asynchronous output;", "the result file written in the foreground");
    return theResults.switchAsyncOutput(true), 0;
}
int disable_asynchronous_output()
{
    note_output_switch_set_back("asynchronous output", theResults.getAsyncOutputSwitchStatus(),
                                "disable asynchronous output;");
    return theResults.switchAsyncOutput(false), 0;
}
int enable_element_output()
{
    note_output_switch_set_back("element output", !theResults.whether_ElementOutput_is_enabled(),
                                "enable element output;");
    note_history_switched_on({"enable element output",
                              "the element outputs (Model/Elements/Element_Outputs, Gauss_Outputs and "
                              "Fibers/Fiber_Outputs, as the elements have them)",
                              {"Model/Elements/Element_Outputs", "Model/Elements/Gauss_Outputs",
                               "Model/Elements/Fibers/Fiber_Outputs"},
                              &ResultOutput::whether_ElementOutput_is_enabled},
                             theResults.whether_ElementOutput_is_enabled());
    return theResults.enableElementOutput(true), 0;
}
int disable_element_output()
{
    note_output_switch("element output", false, "disable element output;", "the element outputs written");
    return theResults.enableElementOutput(false), 0;
}
// Results are written every nsteps-th step: an interval below 1 names no
// step, and is refused rather than taken for every step.
int output_every_nsteps(int nsteps)
{
    if (nsteps < 1) {
        std::cerr << "Error: (output every steps) nsteps = " << nsteps
                  << ": results are written every nsteps steps, so nsteps must be at least 1 (output every 1 "
                     "steps; writes every step); the output interval stays at every "
                  << theResults.get_output_every_nsteps() << " steps." << std::endl;
        return -1;
    }
    const std::string statement = "output every " + std::to_string(nsteps) + " steps;";
    if (nsteps == 1)
        note_output_switch_set_back("the output interval", theResults.get_output_every_nsteps() != 1, statement);
    else
        note_output_switch("the output interval", false, statement, "every step written");
    return theResults.setOutputEveryNsteps(nsteps), 0;
}
// The result file's datasets are compressed at a zlib level of 0 (none) to 9.
int set_output_compression_level(int level)
{
    if (level < 0 || level > 9) {
        std::cerr << "Error: (set output compression level to) level = " << level
                  << ": the compression level runs from 0 (no compression) to 9 (the smallest file); the level "
                     "stays as it was."
                  << std::endl;
        return -1;
    }
    // A file's datasets are made at its first output step with the level in
    // force then; the stage's file, begun already, keeps its own unless it is
    // laid out again (a history switched on, a part added): told at the next
    // run's start, where that is known.
    if (level_of_begun_file < 0 && theResults.stepsInStageFile() > 0 &&
        theResults.whether_have_written_static_mesh_data())
        level_of_begun_file = theResults.getOutputCompressionLevel();
    // Kept by a stage start: only a script that ends after it leaves it
    // unused.
    note_setting_kept_by_stage("the compression level", level == theResults.getOutputCompressionLevel(),
                               "set output compression level to " + std::to_string(level) + ";");
    return theResults.setOutputCompressionLevel(level), 0;
}
int output_non_converged_iterations()
{
    note_output_switch("the output of non-converged iterations", false, "output non_converged_iterations;",
                "no iteration of a step written");
    return theResults.enable_non_converged_iterations_output(true), 0;
}
int output_support_reactions()
{
    note_output_switch("the output of support reactions", false, "output support reactions;", "no support reaction written");
    note_history_switched_on({"output support reactions", "Model/Nodes/Support_Reactions",
                              {"Model/Nodes/Support_Reactions"}, &ResultOutput::whether_reaction_output_is_enabled},
                             theResults.whether_reaction_output_is_enabled());
    return theResults.enable_reaction_output(true), 0;
}

int disable_element_output(int element)
{
    Element* theElement = theDomain.getElement(element);
    if (theElement == nullptr) {
        std::cerr << "disable_element_output : Element with tag " << element << " not found. \n";
        return -1;
    }
    theElement->setProducesOutputFlag(false);
    return 0;
}

int output_of_element_to_screen(int number)
{
    Element* element = theDomain.getElement(number);
    if (element == nullptr) {
        std::cerr << "Error: (print element) element No " << number
                  << " does not exist: give the number of an element of the model; nothing is printed." << std::endl;
        return -1;
    }
    // (An object's printer sets its own digits; the streams are given back
    // as they were, for what the run prints after.)
    const KeptFormat keptOut(std::cout), keptErr(std::cerr);
    element->Print(std::cerr, 0);
    return 0;
}

double query_domain_current_time() { return theDomain.getCurrentTime(); }
double get_pseudo_time() { return theDomain.getCurrentTime(); }

int obtain_pseudo_time()
{
    std::cout << "\ntime:\n" << theDomain.getCurrentTime() << "\n\n";
    return 0;
}

int query_domain_number_of_nodes() { return theDomain.getNumNodes(); }
int query_domain_number_of_sp_constraints() { return theDomain.getNumSPs(); }

namespace {

// A group kept through a clearing of the model (restart;), told by the
// statement that defines it again, or else by the first that adds to it:
// its items from the model before it stay in it, and go to the results
// with those the new model adds.
void tell_of_kept_group(const std::string& name, const std::string& type, bool defining)
{
    const std::string kept = kept_group(type, name);
    const char* by = kept_through(kept);
    if (by == nullptr || (!tell_kept_once(kept) && !defining))
        return;
    const std::set<int> items = theDomain.get_physical_group(name, type);
    const std::string noun = type == "node" ? "node" : "element";
    const std::vector<int> listed(items.begin(), items.end());
    std::cout << "WARNING: the physical " << noun << " group \"" << name << "\" "
              << (defining ? "is defined already: " + std::string(by) + " kept it"
                           : "that " + noun + "s are added to here is one that " + std::string(by) + " kept")
              << " from the model before it (clearing the model keeps its physical groups, with their items, and its "
                 "sections), "
              << (items.empty() ? std::string("empty")
                                : "with " + std::to_string(items.size()) + (items.size() == 1 ? " item (" : " items (") +
                                      noun + (items.size() == 1 ? " " : "s ") + listed_tags(listed) + ")")
              << (defining ? ", and this statement changes nothing: the " : ": the ") << noun
              << "s added to it from here join " << (items.empty() ? "it" : "those")
              << ", and the result files write them as one group (with the items their model has). Where a group of the new model alone is meant, "
                 "remove the kept one first (remove physical_"
              << noun << "_group \"" << name << "\";)." << std::endl;
}

} // namespace

int add_items_to_physical_group()
{
    const std::vector<int> items = PhyGrpItems;
    return with_group([&](const std::string& name, const std::string& type) {
        tell_of_kept_group(name, type, false);
        return theDomain.add_item_to_physical_group(name, type, items);
    });
}

int define_physical_group()
{
    return with_group([](const std::string& name, const std::string& type) {
        // A kept group is told as such, in place of the model's word for a
        // group defined already.
        if (kept_through(kept_group(type, name)) != nullptr) {
            tell_of_kept_group(name, type, true);
            return 0;
        }
        return theDomain.define_physical_group(name, type);
    });
}

int remove_physical_group()
{
    return with_group([](const std::string& name, const std::string& type) {
        const int removed = theDomain.remove_physical_group(name, type);
        if (removed == 0)
            forget_kept(kept_group(type, name));
        return removed;
    });
}

int print_physical_group()
{
    return with_group([](const std::string& name, const std::string& type) {
        return theDomain.print_physical_group(name, type);
    });
}

int check_physical_group_item(std::string type, int tag)
{
    return theDomain.check_physical_group_item(type, tag);
}

int add_element_beam_displacement_based(int number, int, int, int, int, double, std::string, double, double,
                                        double, double, double, double, double, double, double)
{
    std::cerr << "Error: (add element type beam_displacement_based) Element " << number
              << ": the beam_displacement_based element is not available: use BeamColumnDispFiber3d or "
                 "BeamColumnDispFiber3d_Corotational; the element is not made."
              << std::endl;
    return -1;
}
int query_domain_is_parallel() { return 0; }
int restart_parallel_model(int, std::string)
{
    return not_done("restart Parallel model",
                    "this sequential build cannot read the restart files of a parallel run; nothing was read. "
                    "A model saved by this build comes back with \"restart model using file\".");
}
int plot_wave_field_at_depth(int, double, std::string) { return no_plot_drawn(wave_field_values); }
int plot_node(int, int, std::string) { return no_plot_drawn(result_file_values); }
int run_test()
{
    return not_done("runTest", "this build has no built-in test to run; nothing was done.");
}
int plot_minimal_test() { return no_plot_drawn(result_file_values); }

namespace {

// The interface names of the coupler are not kept: its interface comes from
// the four interface files.
int interface_name_not_kept(const char* function, const std::string& name)
{
    return not_done(function, "the solid-fluid interface \"" + name +
                                  "\" is not recorded; the coupler takes its interface from the files named by "
                                  "\"define solid fluid interface VESK nodes\" (VESK faces, Foam nodes, Foam "
                                  "faces). Nothing was done.");
}

} // namespace

int define_solid_fluid_interface(std::string name)
{
    return interface_name_not_kept("define solid fluid interface", name);
}
int add_solid_fluid_interface(std::string name)
{
    return interface_name_not_kept("add solid fluid interface", name);
}

namespace {

// The four interface files of the coupler, in the order of their commands.
enum InterfaceFile { SolidNodes, SolidFaces, FluidNodes, FluidFaces };

// Names a file of the coupler. Each file is read as soon as it can be (a
// nodes file alone, a faces file once the nodes file of its side is named):
// a line that its layout does not take (a count of values, a node or point
// that its nodes file does not define) refuses the command, naming the file,
// the line and why, and the name is not taken. Once all four are named, the
// two meshes they hold must meet: every fluid point must lie on a solid face,
// within a tenth of the face's size; otherwise the command is refused, naming
// the point, its distance and the face. The coupler that reads them here is
// one of its own (its readers' progress lines are not shown). Files that
// cannot be opened are not judged here: the coupler says so when it reads
// them. A tag or coordinate that does not read as a number refuses the
// command too.
int name_interface_file(const char* command, InterfaceFile which, const std::string& name)
{
    std::string names[4] = {theSSFI->getVESKNodesFile(), theSSFI->getVESKSurfacesFile(),
                            theSSFI->getFoamNodesFile(), theSSFI->getFoamSurfacesFile()};
    names[which] = name;
    bool all = true;
    for (const std::string& n : names)
        all = all && !n.empty();
    SSFI probe;
    probe.setQuietLines(true);
    // A face's element is judged where the model has it already; the rest
    // when a run starts (warn_of_interface_faces_off_the_model).
    probe.setModel(&theDomain, false);
    probe.setVESKNodesFile(names[SolidNodes]);
    probe.setVESKSurfacesFile(names[SolidFaces]);
    probe.setFoamNodesFile(names[FluidNodes]);
    probe.setFoamSurfacesFile(names[FluidFaces]);
    SSFI::InterfaceGap gap;
    {
        // Standard output goes back to the console however the reading ends.
        std::ostringstream progress;
        struct Restore {
            std::streambuf* shown;
            ~Restore() { std::cout.rdbuf(shown); }
        } restore{std::cout.rdbuf(progress.rdbuf())};
        try {
            if (!names[SolidNodes].empty())
                probe.setVESKNodes();
            if (!names[SolidNodes].empty() && !names[SolidFaces].empty())
                probe.setVESKSurfaces();
            if (!names[FluidNodes].empty())
                probe.setFoamNodes();
            if (!names[FluidNodes].empty() && !names[FluidFaces].empty())
                probe.setFoamSurfaces();
            if (all && probe.refusedLines().empty())
                gap = probe.interfaceGap();
        } catch (const std::logic_error& e) {
            // A tag or coordinate that does not read as a number, in one of
            // the files named so far.
            std::string named;
            for (const std::string& n : names)
                if (!n.empty())
                    named += (named.empty() ? "\"" : ", \"") + n + "\"";
            std::cerr << "Error: (" << command << ") the interface files (" << named
                      << ") could not be read to check their lines and that their meshes meet: a tag or coordinate "
                         "in them is not a number, or beyond the range of one ("
                      << e.what() << "). Mend the one that holds it; \"" << name << "\" is not taken." << std::endl;
            return -1;
        }
    }
    // A file that is there but cannot be read as text (a folder, a device, a
    // FIFO, one the user may not read): its reader's words go to the output
    // caught above, and are told here.
    if (!probe.fileRefusal().empty()) {
        std::cerr << "Error: (" << command << ") an interface file cannot be read: " << probe.fileRefusal()
                  << "; the file \"" << name << "\" is not taken." << std::endl;
        return -1;
    }
    if (const std::vector<std::string>& refused = probe.refusedLines(); !refused.empty()) {
        std::cerr << "Error: (" << command << ") " << refused.front();
        if (refused.size() > 1)
            std::cerr << " (and " << refused.size() - 1 << " more line" << (refused.size() > 2 ? "s" : "")
                      << " of the interface files refused)";
        std::cerr << ". Mend the line; the file \"" << name << "\" is not taken." << std::endl;
        return -1;
    }
    if (gap.checked && gap.apart > 0) {
        std::cerr << "Error: (" << command << ") the fluid interface (\"" << names[FluidNodes] << "\", \""
                  << names[FluidFaces] << "\") and the solid interface (\"" << names[SolidNodes] << "\", \""
                  << names[SolidFaces] << "\") do not meet: fluid point " << gap.point << " at (" << gap.at[0]
                  << ", " << gap.at[1] << ", " << gap.at[2] << ") lies " << gap.distance
                  << " m from the nearest solid face, face " << gap.face << " of element " << gap.element
                  << ", where it may lie " << gap.allowed << " m off (a tenth of the face's longest edge); "
                  << gap.apart << " of the " << gap.points
                  << " fluid points lie that far off. Give the files of one interface, in the same coordinates; "
                     "the file \""
                  << name << "\" is not taken." << std::endl;
        return -1;
    }
    switch (which) {
    case SolidNodes: theSSFI->setVESKNodesFile(name); break;
    case SolidFaces: theSSFI->setVESKSurfacesFile(name); break;
    case FluidNodes: theSSFI->setFoamNodesFile(name); break;
    case FluidFaces: theSSFI->setFoamSurfacesFile(name); break;
    }
    return 0;
}

} // namespace

void warn_of_interface_faces_off_the_model()
{
    const std::string nodes = theSSFI->getVESKNodesFile(), faces = theSSFI->getVESKSurfacesFile();
    static std::set<std::string> told;
    if (nodes.empty() || faces.empty() || told.count(faces) > 0)
        return;
    SSFI probe;
    probe.setQuietLines(true);
    probe.setModel(&theDomain, true);
    probe.setVESKNodesFile(nodes);
    probe.setVESKSurfacesFile(faces);
    {
        std::ostringstream progress;
        struct Restore {
            std::streambuf* shown;
            ~Restore() { std::cout.rdbuf(shown); }
        } restore{std::cout.rdbuf(progress.rdbuf())};
        try {
            probe.setVESKSurfaces();
        } catch (const std::logic_error&) {
            return;  // refused when the file was named; nothing to judge
        }
    }
    const std::vector<std::string>& refused = probe.refusedLines();
    if (refused.empty())
        return;
    told.insert(faces);
    std::cerr << "WARNING: the solid-fluid interface's faces do not fit the model: " << refused.front();
    if (refused.size() > 1)
        std::cerr << " (and " << refused.size() - 1 << " more line" << (refused.size() > 2 ? "s" : "") << ")";
    std::cerr << ". The faces file was named before the model held these elements; mend the line." << std::endl;
}

// The four interface files of the solid-fluid coupler: each command names
// its file; the coupler reads it when an exchange needs it.
int define_solid_fluid_interface_VESK_nodes(std::string VESK_nodes_info)
{
    return name_interface_file("define solid fluid interface VESK nodes", SolidNodes, VESK_nodes_info);
}
int define_solid_fluid_interface_VESK_faces(std::string VESK_faces_info)
{
    return name_interface_file("define solid fluid interface VESK faces", SolidFaces, VESK_faces_info);
}
int define_solid_fluid_interface_FOAM_nodes(std::string FOAM_nodes_info)
{
    return name_interface_file("define solid fluid interface Foam nodes", FluidNodes, FOAM_nodes_info);
}
int define_solid_fluid_interface_FOAM_faces(std::string FOAM_faces_info)
{
    return name_interface_file("define solid fluid interface Foam faces", FluidFaces, FOAM_faces_info);
}

int test_libscotch_graph_partitioner() { return not_in_this_build("test libscotch"); }
int enable_libscotch_graph_partitioner() { return not_in_this_build("enable libscotch"); }

int simulate_using_soild_fluid_interaction_transient_multistep(double, int)
{
    std::cerr << "\nWarning!!! \n "
              << " Failed to launch solid fluid interaction analysis \n "
              << " VESK was NOT compiled with link to OpenFOAM! \n"
              << " Please compile VESK with the OpenFOAM link switched on to run this analysis. \n";
    return -1;
}

int define_solver_parallel_for_analysis()
{
    std::cerr << "Error: (define solver Parallel) this build runs in one process and has no parallel solver: "
              << sequential_solvers_hint() << std::endl;
    return -1;
}

int enable_dynamic_domain_partition()
{
    std::cerr << "Error: (enable DYNAMIC_DOMAIN_PARTITION) this build runs in one process and has no domain "
                 "partition to change as the run goes: the statement does nothing here; leave it out."
              << std::endl;
    return -1;
}

int define_petsc_solver_options(std::string)
{
    std::cerr << "User INPUT ERROR in define parallel solver petsc <[options]>: " << std::endl
              << "Petsc solver is not available in sequential mode." << std::endl;
    std::cerr << "Error: (define solver Parallel petsc) this build runs in one process and has no PETSc solver: "
              << sequential_solvers_hint() << std::endl;
    return -1;
}

int define_petsc_solver_preconditioner(std::string, std::string)
{
    std::cerr << "Error: (define solver Parallel petsc) this build runs in one process and has no PETSc solver: "
              << sequential_solvers_hint() << std::endl;
    return -1;
}

int add_element_super_element(int element, std::string hdf5_file)
{
    std::cerr << "Error: (add element type SuperElementLinearElasticImport) Element " << element
              << ": this build has no super element to read from \"" << hdf5_file
              << "\": give the model its elements, nodes and materials with their own statements; the element is "
                 "not made."
              << std::endl;
    return -1;
}

int define_parallel_numberer_plain_for_analysis()
{
    std::cerr << "Error: (define_parallel_numberer_plain_for_analysis) Not available in sequential mode." << std::endl;
    return -1;
}

std::string OPENFOAM_SOURCE_GLOBAL;

int enable_link_openfoam(std::string openfoam_directory)
{
    std::cout << " starting enable link with OpenFOAM " << std::endl;
    // Only recorded: the coupler takes its environment script from
    // SSFI::setOpenFoamSource.
    OPENFOAM_SOURCE_GLOBAL = openfoam_directory + "/OpenFOAM-v1612+/etc/bashrc";
    return 0;
}
