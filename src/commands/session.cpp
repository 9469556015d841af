#include "commands/loads.h"
#include "commands/session.h"

#include <exception>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "commands/analysis.h"
#include "commands/continuation.h"
#include "commands/control.h"
#include "commands/material_integration.h"
#include "commands/materials.h"
#include "commands/model.h"
#include "commands/stage_start.h"
#include "domain/Domain.h"
#include "domain/Physical_Group_Container.h"
#include "materials/sections/SectionForceDeformation.h"
#include "output/H5OutputWriter.h"
#include "output/ResultOutput.h"
#include "language/expressions.h"
#include "language/failures.h"

std::string StageName;
std::string ModelName;
std::vector<int> PhyGrpItems;
std::string PhyGrpType;
std::string PhyGrpName;
Domain theDomain;
ResultOutput theResults(theDomain);
std::string profiling_results_filename;
std::vector<Expression*> args;
Signature signature;
std::deque<Expression*> nodes;
std::vector<Expression*> command_arguments;
std::vector<Number*> dofchain_holder;

void set_model_name(char* name)
{
    define_model_name(name);
}

namespace {

// What becomes of the model's objects when the model is cleared.
enum class Objects { Deleted, LeftToExit };

} // namespace

bool fail_statement_of_lost_results()
{
    if (!H5OutputWriter::takeResultsLost())
        return false;
    note_statement_failure();
    return true;
}

namespace {

// True where a result file completed by the clearing was found lost.
bool clear_model(Objects objects)
{
    if (objects == Objects::Deleted)
        theDomain.clearAll();
    else
        theDomain.clearAllAtExit();
    // A result file that cannot be completed (the memory ran out) is closed
    // readable and said so; the model is cleared all the same, and the
    // failure goes on to the statement after that.
    std::exception_ptr unfinished;
    try {
        theResults.modelCleared();
    } catch (...) {
        unfinished = std::current_exception();
    }
    const bool lost = fail_statement_of_lost_results();
    // The stage's pieces (the analysis model with its DOF groups and element
    // wrappers, the handler, the system of equations and its factors, the
    // drivers) free only memory when they go; at the end of the run they stay
    // in the list of the stage's releases, which lives to the end.
    if (objects == Objects::Deleted)
        release_stage_pieces();
    close_loading_stage();
    note_model_cleared();
    forget_restored_model();
    forget_loads_removed_together();
    forget_refused_materials();
    forget_integration_settings();
    reset_equaldof_tags();
    PhyGrpItems.clear();
    PhyGrpType.clear();
    PhyGrpName.clear();
    if (unfinished)
        std::rethrow_exception(unfinished);
    return lost;
}

} // namespace

namespace {

// The objects the last clearing kept, the statement that cleared, and the
// kept objects told already.
std::set<std::string> keptObjects, toldKept;
std::string clearedBy;

} // namespace

std::string kept_section(int number)
{
    return "section " + std::to_string(number);
}

std::string kept_group(const std::string& kind, const std::string& name)
{
    return kind + " group " + name;
}

const char* kept_through(const std::string& object)
{
    return keptObjects.count(object) != 0 ? clearedBy.c_str() : nullptr;
}

bool tell_kept_once(const std::string& object)
{
    return keptObjects.count(object) != 0 && toldKept.insert(object).second;
}

void forget_kept(const std::string& object)
{
    keptObjects.erase(object);
}

void note_kept_through(const std::string& statement)
{
    // What the model keeps through the clearing, told by the statements
    // that meet it.
    keptObjects.clear();
    toldKept.clear();
    clearedBy = statement;
    auto sections = theDomain.getSections();
    while (SectionForceDeformation* section = sections())
        keptObjects.insert(kept_section(section->getTag()));
    for (const auto& [kind, groups] : {std::pair<const char*, Physical_Group_Container*>{"node", &theDomain.getNodeGroups()},
                                       {"element", &theDomain.getElementGroups()}})
        for (const auto& [name, items] : groups->getPhysicalGroupMap())
            keptObjects.insert(kept_group(kind, name));
}

namespace {

// The sections that MITC4 shells made under their own numbers, by number:
// the shell's statement type.
std::map<int, std::string>& shell_sections()
{
    static std::map<int, std::string> sections;
    return sections;
}

} // namespace

void note_shell_section(int number, const std::string& shell)
{
    shell_sections()[number] = shell;
}

std::string shell_of_section(int number)
{
    const auto found = shell_sections().find(number);
    return found != shell_sections().end() ? found->second : std::string();
}

int wipe_model_for(const std::string& statement)
{
    clear_model(Objects::Deleted);
    forget_pieces_told();
    note_kept_through(statement);
    return 0;
}

int wipe_model()
{
    return wipe_model_for("restart;");
}

void end_run_model(const std::string& ending)
{
    warn_of_settings_after_last_run(ending);
    // A result file lost as the end completed it fails the run: counted
    // now, for the end of the input runs no statement that would count it
    // (an exit word's statement is counted once all the same).
    if (clear_model(Objects::LeftToExit))
        end_statement();
}

void clear_stack()
{
    while (!nodes.empty()) {
        Expression* node = nodes.back();
        nodes.pop_back();
        delete node;
    }
    for (Expression* argument : command_arguments)
        delete argument;
    command_arguments.clear();
}

std::pair<std::string, UnitChecker> this_signature(std::string name, UnitChecker check)
{
    return {std::move(name), check};
}

namespace {

struct DofEntry
{
    const char* name;
    int number;
    UnitChecker check;
};

const DofEntry dof_table[] = {
    {"ux", 1, isLength}, {"uy", 2, isLength}, {"uz", 3, isLength},
    {"rx", 4, isAdimensional}, {"ry", 5, isAdimensional}, {"rz", 6, isAdimensional},
    {"Ux", fluid_dof_mark + 5, isLength}, {"Uy", fluid_dof_mark + 6, isLength}, {"Uz", fluid_dof_mark + 7, isLength},
    {"p", fluid_dof_mark + 4, isPressure},
};

const DofEntry* find_dof(const std::string& dof)
{
    for (const auto& entry : dof_table)
        if (dof == entry.name)
            return &entry;
    return nullptr;
}

} // namespace

int dof2number(const std::string& dof)
{
    const DofEntry* entry = find_dof(dof);
    return entry ? entry->number : 0;
}

const char* dof_number_name(int number)
{
    for (const auto& entry : dof_table)
        if (number == entry.number)
            return entry.name;
    return nullptr;
}

UnitChecker dof2signature(const std::string& dof)
{
    const DofEntry* entry = find_dof(dof);
    return entry ? entry->check : nullptr;
}
