#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/AnalysisModel.h"
#include "analysis/ConstraintHandler.h"
#include "analysis/ConvergenceTests.h"
#include "analysis/DOF_Group.h"
#include "analysis/DOF_Numberer.h"
#include "analysis/FE_Element.h"
#include "analysis/EquiSolnAlgo.h"
#include "analysis/RCM.h"
#include "analysis/TransientAnalysis.h"
#include "analysis/TransientIntegrators.h"
#include "commands/analysis.h"
#include "commands/continuation.h"
#include "commands/loads.h"
#include "commands/material_integration.h"
#include "commands/model.h"
#include "commands/record_checks.h"
#include "commands/session.h"
#include "commands/contact_checks.h"
#include "commands/run_checks.h"
#include "commands/stage_start.h"
#include "domain/ContactWatch.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "fluid/FluidInterfaceLoads.h"
#include "domain/LoadPattern.h"
#include "domain/patterns/GroundMotion.h"
#include "output/ResultOutput.h"
#include "numerics/BandArpackSOE.h"
#include "numerics/BandArpackSolver.h"
#include "numerics/ProfileSPDLinDirectSolver.h"
#include "numerics/ProfileSPDLinSOE.h"
#include "language/VESKTimer.h"

bool transient_pieces_present(bool print)
{
    if (print) {
        check_line("Creating analysis model");
        std::cout << "Pass!\n";
    }
    stage_analysis_model();
    struct Piece {
        const void* piece;
        const char* label;
        const char* failure;
    } const pieces[] = {
        {theHandler, "Checking constraint handler", " Potential User Input ERROR!: Did you define new loading stage?\n"},
        {theNumberer, "Checking numberer", ""},
        {theAlgorithm, "Checking analysis algorithm", ""},
        {theSOE, "Checking system of equation handler",
         " User Input ERROR!!: \n Sequential VESK Simulation: Please define sequential solver like UMFPack or "
         "ProfileSPD.\n"},
        {theTransientIntegrator, "Checking transient integration handler", ""},
    };
    for (const Piece& p : pieces) {
        const bool present = print ? check_present(p.piece, p.label, p.failure) : p.piece != nullptr;
        if (!present) {
            if (!print) {
                std::cout << "Fail!\n" << p.failure;
                show_missing_piece_hint(p.label);
            }
            set_simulate_result(-1);
            return false;
        }
    }
    return true;
}

namespace {

DirectIntegrationAnalysis* new_transient_driver()
{
    return stage_owned(new DirectIntegrationAnalysis(theDomain, *theHandler, *theNumberer, *theAnalysisModel,
                                                     *theAlgorithm, *theSOE, *theTransientIntegrator,
                                                     theConvergenceTest));
}

void start_output(int nsteps)
{
    theResults.setNumberOfOutputSteps(nsteps);
    if (theResults.getAsyncOutputSwitchStatus())
        theResults.startAsyncWriterThread();
}

int finish_run(DirectIntegrationAnalysis& driver, int result)
{
    note_transient_run_ended(driver);
    if (end_of_analysis_run() < 0 && result >= 0)
        result = -1;
    set_simulate_result(result);
    globalVESKTimer.report();
    return result;
}

// The stochastic run's mode (STOCHASTOC_ANALYSIS_TAG, read by the nodes, the
// elements and Newmark's scheme): set for its steps alone and cleared however
// they end, so that a later run of the model takes its ordinary form.
class StochasticMode {
public:
    StochasticMode() { STOCHASTOC_ANALYSIS_TAG = true; }
    ~StochasticMode() { STOCHASTOC_ANALYSIS_TAG = false; }
    StochasticMode(const StochasticMode&) = delete;
    StochasticMode& operator=(const StochasticMode&) = delete;
};

// The clock of a run given a start time of its own (restart_time): set
// before the run's checks, which read it (the records a run from there
// reads, the loads it finds growing), and put back as it was when the run
// is refused, which changes nothing of the model.
class ClockOnTrial {
public:
    explicit ClockOnTrial(const std::optional<double>& start)
        : saved{theDomain.getCurrentTime(), theDomain.getcommittedTime(), theDomain.getStageStartTime()},
          active(start.has_value())
    {
        if (active)
            set(*start, *start, *start);
    }
    ClockOnTrial(const ClockOnTrial&) = delete;
    ClockOnTrial& operator=(const ClockOnTrial&) = delete;
    ~ClockOnTrial()
    {
        if (active)
            set(saved[0], saved[1], saved[2]);
    }
    // The run starts: its clock stays.
    void keep() { active = false; }

private:
    static void set(double current, double committed, double stageStart)
    {
        theDomain.setCurrentTime(current);
        theDomain.setCommittedTime(committed);
        theDomain.setStageStartTime(stageStart);
    }
    const double saved[3];
    bool active;
};

// A transient run of fixed steps, from the stage's clock or from `start`;
// a stochastic one steps in its incremental form from a start solved in the
// ordinary form.
int run_fixed_steps(const char* command, double time_step, int nsteps, bool stochastic,
                    const std::optional<double>& start = std::nullopt)
{
    const RunKind kind = stochastic ? RunKind::stochastic : RunKind::transient;
    ClockOnTrial clock(start);
    if (refused_when_asked(kind, command) || refused_negative_steps(command, nsteps) ||
        refused_time_step(command, time_step, nsteps))
        return -1;
    if (!transient_pieces_present(true) || refused_before_first_step(kind, command, time_step, nsteps))
        return -1;
    clock.keep();
    start_output(nsteps);
    check_line("Setting up the DirectIntegrationAnalysis");
    theTransientAnalysis = new_transient_driver();
    std::cout << "Done!\n";
    start_transient_run(*theTransientAnalysis, time_step);
    check_stable_step(*theTransientAnalysis, time_step);
    if (stochastic && theTransientAnalysis->startIncrementalForm() < 0) {
        std::cerr << "Error: (" << command << ") the forces of the state the run starts from could not be formed; "
                  << "nothing is run." << std::endl;
        return finish_run(*theTransientAnalysis, -1);
    }
    set_up_timing_report();
    std::cout << "\n\n\n"
              << "> Analysis Start " << std::string(77, '-') << "\n";
    contact_watch::restart(theDomain);
    std::optional<StochasticMode> mode;
    if (stochastic)
        mode.emplace();
    const int result = theTransientAnalysis->analyze(nsteps, time_step);
    mode.reset();
    contact_watch::warnOfChatter(theDomain, std::cerr);
    warn_of_contacts_opened_through();
    std::cout << "> Analysis End " << std::string(79, '-') << "\n";
    return finish_run(*theTransientAnalysis, result);
}

} // namespace

namespace {

int run_transient(double time_step, int nsteps, const std::optional<double>& start)
{
    std::cout << "\n"
              << "Starting sequential transient multistep analysis\n"
              << std::string(100, '=') << "\n";
    return run_fixed_steps("simulate steps using transient algorithm", time_step, nsteps, false, start);
}

} // namespace

int simulate_using_transient_multistep(double time_step, int nsteps)
{
    return run_transient(time_step, nsteps, std::nullopt);
}

namespace {

// A run's clock starts at 0 and goes forward: a start before 0 is no time a
// stage or a restart file was at.
bool refused_start_time(const char* command, double startTime)
{
    if (startTime >= 0.0 && std::isfinite(startTime))
        return false;
    std::cerr << "Error: (" << command << ") restart_time = " << startTime
              << " s: the time the run starts at must be a number not below 0 (the time the restart file was "
                 "saved at, which the file's name gives); nothing is run."
              << std::endl;
    return true;
}

int run_stochastic(double time_step, int nsteps, const std::optional<double>& start)
{
    std::cout << "\n Perform stochastic FEM analysis " << std::endl;
    return run_fixed_steps("simulate steps using stochastic transient algorithm", time_step, nsteps, true, start);
}

} // namespace

int simulate_using_transient_multistep_with_start_time(int nsteps, double time_step, double startTime)
{
    if (refused_start_time("simulate steps using transient algorithm", startTime))
        return -1;
    return run_transient(time_step, nsteps, startTime);
}

int simulate_using_transient_multistep_stochastic(double time_step, int nsteps)
{
    return run_stochastic(time_step, nsteps, std::nullopt);
}

int simulate_using_transient_multistep_stochastic_with_start_time(int nsteps, double time_step, double startTime)
{
    if (refused_start_time("simulate steps using stochastic transient algorithm", startTime))
        return -1;
    return run_stochastic(time_step, nsteps, startTime);
}

int simulate_using_transient_multistep_SFI(double time_step, int nsteps)
{
    const char* command = "simulate steps using solid fluid interaction transient algorithm";
    if (refused_when_asked(RunKind::transient, command) ||
        refused_negative_steps(command, nsteps) || refused_time_step(command, time_step, nsteps))
        return -1;
    if (!transient_pieces_present(false) || refused_before_first_step(RunKind::transient, command, time_step, nsteps))
        return -1;
    start_output(nsteps);
    theTransientAnalysis = new_transient_driver();
    start_transient_run(*theTransientAnalysis, time_step);
    check_stable_step(*theTransientAnalysis, time_step);
    set_up_timing_report();
    const int result = theTransientAnalysis->analyzeSFI(nsteps, time_step);
    std::cout << "\n\n Start OpenFOAM Updating \n\n"
              << "\n\n";
    return finish_run(*theTransientAnalysis, result);
}

int simulate_using_transient_variable_multistep(double time_step, int nsteps, double minimum_time_step,
                                                double maximum_time_step, int number_of_iterations)
{
    const char* command = "simulate steps using variable transient algorithm";
    if (refused_when_asked(RunKind::variableStep, command) || refused_negative_steps(command, nsteps))
        return -1;
    // Bounds that leave the step size nowhere to go would run without end
    // or divide by zero: they are refused before anything runs.
    std::string why, because;
    // Where the run ends: a step of the minimum size must still move the
    // clock there, or a run held at that size would step without end.
    const double end = std::fabs(theDomain.getCurrentTime()) + nsteps * time_step;
    if (!(time_step > 0.0) || !std::isfinite(time_step)) {
        why = "the time step must be above 0";
        because = ": it is the first step's size, each step moves the clock on by its size and the dynamic "
                  "integrators divide by it, so 0 moves no time and divides by zero, and a negative step would "
                  "run the clock backwards";
    } else if (!(minimum_time_step > 0.0))
        why = "the minimum time step must be above 0: without it a step that keeps failing is halved a thousand "
              "times and more, each time iterated in full, before the run ends";
    else if (!(end + minimum_time_step > end)) {
        std::ostringstream text;
        text << "the minimum time step is too small for the clock: at the run's end, t = " << end
             << " s, a step of that size leaves the time as it is, and a run held at it would step without end";
        why = text.str();
    } else if (!(minimum_time_step <= time_step))
        why = "the minimum time step is larger than the time step";
    else if (!(maximum_time_step > 0.0)) {
        why = "the maximum time step must be above 0";
        because = ": the step size grows after steps of few iterations up to it, and the first step, of "
                  "time_step, above 0, must not be larger";
    }
    else if (!(time_step <= maximum_time_step))
        why = "the time step, the first step's size, is larger than the maximum time step";
    else if (number_of_iterations < 1)
        why = "the number of iterations the step size aims at must be at least 1: the next step's size is the "
              "last one times that number over the iterations the step took, so 0 makes every step after the "
              "first one of the minimum size, and a negative number a size below 0";
    if (!why.empty()) {
        std::cerr << "Error: (" << command << ") " << why << " (time_step = " << time_step
                  << " s, minimum_time_step = " << minimum_time_step << " s, maximum_time_step = "
                  << maximum_time_step << " s, number_of_iterations = " << number_of_iterations << ")" << because
                  << "; nothing is run." << std::endl;
        return -1;
    }
    stage_analysis_model();
    // The first missing piece is named, with what it is and the statement
    // that gives it (the hint of the fixed-step run's check line).
    struct Piece {
        const void* piece;
        const char* what;
        const char* label;
    } const pieces[] = {
        {theHandler, "constraint handler", "Checking constraint handler"},
        {theNumberer, "numberer", "Checking numberer"},
        {theAlgorithm, "analysis algorithm", "Checking analysis algorithm"},
        {theSOE, "solver (system of equations)", "Checking system of equation handler"},
        {theTransientIntegrator, "dynamic integrator", "Checking transient integration handler"},
    };
    for (const Piece& p : pieces) {
        if (p.piece == nullptr) {
            std::cerr << "Error: (" << command << ") the stage has no " << p.what << "; "
                      << missing_piece_hint(p.label) << " Nothing is run." << std::endl;
            set_simulate_result(-1);
            return -1;
        }
    }
    if (refused_before_first_step(RunKind::variableStep, command, std::max(time_step, maximum_time_step), nsteps,
                                  time_step))
        return -1;
    auto* driver = stage_owned(new VariableTimeStepDirectIntegrationAnalysis(
        theDomain, *theHandler, *theNumberer, *theAnalysisModel, *theAlgorithm, *theSOE, *theTransientIntegrator,
        theConvergenceTest));
    start_transient_run(*driver, time_step);
    check_stable_step(*driver, std::max(time_step, maximum_time_step));
    contact_watch::restart(theDomain);
    int result = driver->analyze(nsteps, time_step, minimum_time_step, maximum_time_step, number_of_iterations);
    note_transient_run_ended(*driver);
    contact_watch::warnOfChatter(theDomain, std::cerr);
    warn_of_contacts_opened_through();
    if (end_of_analysis_run() < 0 && result >= 0)
        result = -1;
    set_simulate_result(result);
    return result;
}

namespace {

// The pieces an eigen analysis supplies where the stage has none (a linear
// algorithm, Newmark, ProfileSPD, ...) are its own: when it ends, the slots
// it filled are empty again, and so is the driver it made on them, so that a
// later run of the stage asks for its pieces as it does alone.
class EigenDefaults {
public:
    EigenDefaults() = default;
    EigenDefaults(const EigenDefaults&) = delete;
    EigenDefaults& operator=(const EigenDefaults&) = delete;
    ~EigenDefaults()
    {
        if (resets.empty())
            return;
        for (const auto& reset : resets)
            reset();
        if (theTransientAnalysis == driver)
            theTransientAnalysis = nullptr;
    }
    // Fills the slot with `make()` when it is empty.
    template <class Slot, class Make>
    void fill(Slot*& slot, Make make)
    {
        if (slot != nullptr)
            return;
        slot = stage_owned(make());
        resets.push_back([&slot] { slot = nullptr; });
    }
    void madeDriver(DirectIntegrationAnalysis* made) { driver = made; }

private:
    std::vector<std::function<void()>> resets;  // of the global slots filled
    DirectIntegrationAnalysis* driver = nullptr;
};

} // namespace

namespace {

// An eigen run of a model with u-p bricks: their pore pressure couples to
// the skeleton through the pressure's rate (the water's compressibility and
// its flow), which an eigen run leaves out, so the modes are those of the
// drained skeleton carrying the mixture's mass, whatever the permeability.
// Said once a run, naming the bricks and what gives the undrained modes.
void note_drained_modes_of_up_bricks()
{
    std::vector<int> tags;
    std::string type;
    ElementIter& elements = theDomain.getElements();
    while (Element* element = elements())
        if (element->porePressureDof() >= 0 && element->fluidDisplacementDof(0) < 0 &&
            element->condensedInEigenDof() < 0) {
            if (tags.empty())
                type = element->statementType();
            tags.push_back(element->getTag());
        }
    if (tags.empty())
        return;
    std::cout << "Note: simulate using eigen algorithm: the modes of a model with u-p bricks (" << tags.size()
              << (tags.size() == 1 ? ": element " : ", the first element ") << tags.front() << ", " << type
              << ") are those of the drained soil: the bricks' pore pressure acts on the skeleton through its rate (the "
                 "water's flow and compressibility), which an eigen run leaves out, so the water adds its mass but "
                 "no stiffness, whatever the permeability. The undrained modes of a soil of low permeability come "
                 "from a transient run, or from an eigen run of displacement bricks with the undrained soil's "
                 "moduli."
              << std::endl;
}

} // namespace

int simulate_using_eigen_analysis(int number_of_modes)
{
    const char* command = "simulate using eigen algorithm";
    if (number_of_modes < 1) {
        std::cerr << "Error: (" << command << ") number_of_modes = " << number_of_modes
                  << ": an eigen analysis finds one mode or more; give number_of_modes = 1 or more. Nothing is run."
                  << std::endl;
        return -1;
    }
    if (refused_when_asked(RunKind::eigen, command))
        return -1;
    EigenDefaults defaults;
    if (theTransientAnalysis == nullptr) {
        stage_analysis_model();
        defaults.fill(theConvergenceTest, [] { return new CTestNormUnbalance(1.0e-6, 25, 0); });
        defaults.fill(theAlgorithm, [] { return new Linear(); });
        defaults.fill(theHandler, [] { return new PlainHandler(); });
        defaults.fill(theNumberer, [] { return new DOF_Numberer(theRCM); });
        defaults.fill(theTransientIntegrator, [] { return new Newmark(0.5, 0.25, true); });
        defaults.fill(theSOE, [] { return new ProfileSPDLinSOE(*new ProfileSPDLinDirectSolver(1.0e-12)); });
        theTransientAnalysis = new_transient_driver();
        defaults.madeDriver(theTransientAnalysis);
    }
    if (theEigenSOE == nullptr)
        theEigenSOE = stage_owned(new BandArpackSOE(*new BandArpackSolver(number_of_modes), *theAnalysisModel, 0.0));
    theTransientAnalysis->setEigenSOE(*theEigenSOE);
    if (refused_before_first_step(RunKind::eigen, command))
        return -1;
    // The water's interfaces are part of the model's equations: the eigen
    // run takes those its loads declare as a step would.
    registerImplicitInterfaces(theDomain);
    set_up_timing_report();
    const int eigenResult = theTransientAnalysis->eigen(number_of_modes);
    globalVESKTimer.report();
    // A refused or failed eigen analysis has no modes to write: the run stops
    // at its message, before the result file is sized for the modes asked.
    // It leaves the model's state as it was, so it fails its own statement
    // and holds back no later run or stage: the result of the runs before
    // it stands.
    if (eigenResult < 0) {
        // The analysis said why: the statement says what follows, once.
        std::cerr << "Error: simulate using eigen algorithm: no modes are written.\n";
        return eigenResult;
    }
    set_simulate_result(eigenResult);
    note_drained_modes_of_up_bricks();
    theResults.set_Number_of_Eigen_Modes(number_of_modes);
    theResults.switchAsyncOutput(false);
    if (StageName.empty()) {
        std::cerr << "   ERROR!! User Input ERROR! \n"
                  << "   Please Specify the stage name for the eigen analysis! \n"
                  << "   For example, new loading stage \"eigen_analysis\" ; \n"
                  << std::endl;
        std::cerr << "Error: (simulate using eigen algorithm) the modes are written to the result file of a loading "
                     "stage, and none has begun: begin one before the eigen run, as new loading stage \"eigen\";"
                  << std::endl;
        return -1;
    }
    // The state the modes belong to is written as the stage's first column
    // (the state it began with) when no run of the stage has written one;
    // after a run, the file's columns are that run's steps, and the state
    // is the one its last step left, so the eigen run adds none (a second
    // column at the same time would shift every later column off its
    // output step). The mesh goes with the first column.
    bool written = true;
    if (theResults.write_initial_conditions) {
        theResults.noteInitialColumnWrittenAlone();
        theResults.setNumberOfOutputSteps(0);
        theResults.writing_initial_state = true;
        written = theResults.output_step() >= 0;
        theResults.writing_initial_state = false;
    }
    // The modes follow the rows of the file's mesh: a part added since a run
    // wrote it is written into it first.
    written = written && theResults.bringMeshUpToDate() >= 0;
    // Modes computed but not written are a failure of the command, though
    // the analysis itself succeeded (the result flag stays as it is).
    written = written && theResults.Output_Eigen_Analysis() >= 0;
    theResults.set_Number_of_Eigen_Modes(0);
    if (!written) {
        std::cerr << "   ERROR!! (simulate using eigen algorithm) the modes could not be written to the result file.\n";
        return -1;
    }
    if (end_of_analysis_run() < 0)
        set_simulate_result(-1);
    return VESKGLOBAL_SIMULATE_RETURN_FLAG;
}
