// The checks before an analysis run, kind by kind (the table is in
// run_checks.h). Each check lives with what it checks (contacts, loads,
// materials, records); this file only says which kind of run makes which,
// and in what order.
#include "commands/run_checks.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <span>

#include "analysis/StaticIntegrators.h"
#include "commands/analysis.h"
#include "commands/constraint_checks.h"
#include "commands/contact_checks.h"
#include "commands/control.h"
#include "commands/continuation.h"
#include "commands/load_checks.h"
#include "commands/loads.h"
#include "commands/material_integration.h"
#include "commands/model.h"
#include "commands/motion_starts.h"
#include "commands/record_checks.h"
#include "commands/session.h"
#include "commands/stage_start.h"
#include "commands/stochastic_loads.h"
#include "domain/Domain.h"
#include "domain/LoadPattern.h"
#include "domain/patterns/GroundMotion.h"

namespace {

bool transientKind(RunKind kind)
{
    return kind == RunKind::transient || kind == RunKind::variableStep || kind == RunKind::stochastic;
}

// The load factor increment a static run advances its time by, 0 where the
// integrator finds its own (displacement and arc-length control).
// The load factor increment of load control, with its sign; 0 where the
// integrator finds its own.
double static_increment()
{
    const auto* control = dynamic_cast<const LoadControl*>(theStaticIntegrator);
    return control != nullptr ? control->getDeltaLambda() : 0.0;
}

double static_step()
{
    return std::fabs(static_increment());
}

} // namespace

namespace {

// The pieces of the analysis a run of `kind` takes: the eigen run makes its
// own.
constexpr const char* staticPieces[] = {"the algorithm", "the convergence test", "the solver", "the static integrator"};
constexpr const char* transientPieces[] = {"the algorithm", "the convergence test", "the solver",
                                           "the dynamic integrator"};
std::span<const char* const> pieces_of(RunKind kind)
{
    if (kind == RunKind::staticRun)
        return staticPieces;
    if (kind == RunKind::eigen)
        return {};
    return transientPieces;
}

// A run of `kind` as the messages of the pieces it takes no part of name it.
const char* run_name(RunKind kind)
{
    switch (kind) {
    case RunKind::staticRun:
        return "the static run";
    case RunKind::transient:
        return "the transient run";
    case RunKind::variableStep:
        return "the variable transient run";
    case RunKind::stochastic:
        return "the stochastic transient run";
    case RunKind::eigen:
        return "the eigen run";
    case RunKind::inverseMotion:
        return "the inverse motion search";
    }
    return "the run";
}

} // namespace

void note_run_takes_pieces(RunKind kind, const char* command)
{
    note_pieces_taken_by_run(command, pieces_of(kind), true);
}

bool refused_when_asked(RunKind kind, const char* command)
{
    // The settings given before were given for this run, in their place,
    // whether it runs or is refused: none of them is told afterwards as
    // holding for no run. A piece whose choice was replaced before it is
    // told as the run takes it (a run refused first takes nothing); a
    // failed run or test that refuses it says what stops it instead.
    note_settings_of_refused_run();
    if (VESKGLOBAL_SIMULATE_RETURN_FLAG < 0)
        note_pieces_taken_by_run(command, pieces_of(kind), false);
    else
        note_run_asked(run_name(kind), pieces_of(kind));
    if (refused_after_failed_stage(command))
        return true;
    // The eigen analysis makes its default pieces next: a model without
    // nodes is refused before them.
    if (kind == RunKind::eigen && refused_for_model_without_nodes(command))
        return true;
    if (kind != RunKind::inverseMotion && refused_for_unwritable_folder(command))
        return true;
    return kind != RunKind::eigen && kind != RunKind::inverseMotion && refused_run_before_stage_after_restart(command);
}

namespace {

bool refused_before_run_starts(RunKind kind, const char* command, double step, int nsteps, double firstStep)
{
    // The model as it is: refused before anything runs.
    if (kind != RunKind::eigen) {
        if (refused_for_model_without_nodes(command) || refused_unsymmetric_for_profile_solver(command) ||
            (kind == RunKind::staticRun && (refused_for_control_dof() || refused_without_reference_load(command))) ||
            refused_for_material_integration(command))
            return true;
    }
    if (refused_for_constraints_at_odds(command) || refused_for_contacts(command))
        return true;
    if (kind == RunKind::eigen) {
        if (refused_eigen_for_unloaded_fluid_faces(command))
            return true;
        check_at_run_start(nullptr, false);
        warn_of_pore_pressure_held_at_impervious_faces();
        return false;
    }
    // A stochastic shear beam's loads are judged once the run has chosen how
    // each of them grows (a load given again at a run's start time goes on
    // from its held copy): an inverse motion chooses none.
    if (refused_for_loads_off_the_model(command) || refused_for_drm_layer_sides(command) ||
        (kind == RunKind::inverseMotion && refused_for_beams_sheared_both_ways(command)) ||
        (kind == RunKind::staticRun && refused_static_drained_upU(command)) ||
        (transientKind(kind) && refused_for_ground_motions(command)) ||
        (kind == RunKind::stochastic && refused_for_stochastic_run(command)))
        return true;
    // A static run carries the u-p-U bricks' load drained: a pressure held
    // where the water's displacement is held gives steady flow there, not
    // the alternating pressures of a transient run.
    if (kind != RunKind::staticRun)
        warn_of_pore_pressure_held_at_impervious_faces();
    if (kind == RunKind::inverseMotion) {
        check_at_run_start(nullptr, false);
        return false;
    }

    // What the run would treat otherwise than the script seems to mean.
    choose_growth_of_stage_loads(kind != RunKind::staticRun);
    if (refused_for_beams_sheared_both_ways(command))
        return true;
    if (kind == RunKind::staticRun) {
        check_continuation_of_restored_run(false, 0.0, nsteps);
        check_at_run_start();
        const double start = theDomain.getCurrentTime();
        warn_of_static_run_after_transient(start, start + nsteps * static_increment());
        warn_of_records_that_end_early(start, start + nsteps * static_step(), RunSteps::loadFactor);
        warn_of_records_read_at_longer_steps(static_step(), RunSteps::loadFactor);
        warn_of_loads_given_twice(false);
        warn_of_loads_on_held_dofs();
        warn_of_motions_away_from_where_the_model_stands(false, 0.0);
        warn_of_records_that_start_off_the_run(start, false);
        note_loads_of_run();
        watch_fluid_tension();
        return false;
    }
    const double start = theDomain.getCurrentTime();
    const double first = kind == RunKind::variableStep ? firstStep : step;
    check_continuation_of_restored_run(true, first, nsteps,
                                       kind == RunKind::variableStep ? ContinuedRun::variableStep
                                       : kind == RunKind::stochastic ? ContinuedRun::stochastic
                                                                     : ContinuedRun::fixedStep);
    warn_of_records_that_end_early(start, start + nsteps * first,
                                   kind == RunKind::variableStep ? RunSteps::variable : RunSteps::transient);
    warn_of_drm_motions_off_the_run(start, start + nsteps * first, first);
    warn_of_damping_given_to_nothing();
    check_at_run_start();
    check_at_transient_run_start(start, start + nsteps * first);
    warn_of_records_read_at_longer_steps(step, kind == RunKind::variableStep ? RunSteps::variable
                                                                              : RunSteps::transient);
    warn_of_loads_given_twice(true);
    warn_of_loads_on_held_dofs();
    warn_of_dashpots_held_at_both_ends();
    warn_of_water_held_where_the_skeleton_moves();
    warn_of_damping_left_out();
    warn_of_motions_away_from_where_the_model_stands(true, first);
    warn_of_records_that_start_off_the_run(start, true);
    note_loads_of_run();
    watch_fluid_tension();
    return false;
}

} // namespace

bool refused_before_first_step(RunKind kind, const char* command, double step, int nsteps, double firstStep)
{
    if (refused_before_run_starts(kind, command, step, nsteps, firstStep))
        return true;
    // The run starts: it takes the pieces given for it. The inverse motion
    // search takes them as its search starts, after checks of its own.
    if (kind != RunKind::inverseMotion)
        note_run_takes_pieces(kind, command);
    return false;
}

bool refused_before_material_point_test(const char* command, const NDMaterialLT* material)
{
    return material != nullptr && refused_material_for_test(*material, command);
}

void tell_before_material_point_test()
{
    check_at_run_start("this material-point test");
}
