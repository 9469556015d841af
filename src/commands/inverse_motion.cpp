// The inverse-motion command: the DRM forces under which the stage's
// transient analysis reproduces target displacement histories, found by
// adjoint optimisation and written into the DRM file.
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/AdjointNewmark.h"
#include "analysis/ConstraintHandler.h"
#include "analysis/EquiSolnAlgo.h"
#include "analysis/TransientIntegrators.h"
#include "commands/analysis.h"
#include "commands/control.h"
#include "commands/file_rewrite.h"
#include "commands/run_checks.h"
#include "commands/helpers.h"
#include "commands/seismic.h"
#include "commands/session.h"
#include "commands/stage_start.h"
#include "domain/Domain.h"
#include "domain/HDF5Storage.h"
#include "seismic/InverseMotion.h"

TransientIntegrator* theAdjointIntegrator = nullptr;

namespace {

std::unique_ptr<TransientIntegrator> ownedAdjointIntegrator;

const char* const commandName = "generate domain reduction method motion file from inversed motion";

// The datasets of the DRM file the command reads ("DRM Nodes") and writes.
const std::vector<std::string> inverseDatasets = {"DRM Nodes", "DRM Forces", "Time"};

// A check line of the stage's pieces that the adjoint sweep needs beyond
// those of a transient run.
bool check(bool passes, const char* label, const std::string& failure)
{
    check_line(label);
    if (passes) {
        std::cout << "Pass!\n";
        return true;
    }
    std::cout << "Fail!\n";
    std::cerr << failure;
    return false;
}

int refuse()
{
    set_simulate_result(-1);
    return -1;
}

// The arguments that no analysis can use: 0, or -1 after a message. An
// optimisation of no iteration runs no step and reports the misfit of no
// forces; a negative tolerance can never be met.
bool argumentsAccepted(double time_step, double tolerance, int maximum_iterations)
{
    std::string why;
    if (!(time_step > 0.0) || !std::isfinite(time_step))
        why = "the time step must be a positive time";
    else if (!std::isfinite(tolerance))
        why = "the objective functional tolerance must be a number";
    else if (!(tolerance >= 0.0))
        why = "objective_functional_tolerance must not be negative (objective_functional_tolerance = " +
              to_short_string(tolerance, 6) + ")";
    else if (maximum_iterations < 1)
        why = "maximum_iterations must be at least 1 (maximum_iterations = " + std::to_string(maximum_iterations) +
              "): the optimisation would run no step";
    if (why.empty())
        return true;
    std::cerr << "Error: (" << commandName << ") " << why << "\n";
    return false;
}

// The DRM nodes must be nodes of the model; the DRM file must not
// hold the datasets the command writes. False after a message naming the
// first offender.
bool inputsAccepted(const InverseMotion& inverse, const std::string& hdf5_file)
{
    const std::string head = std::string("Error: (") + commandName + ") ";
    if (inverse.getNumTargetDOFs() == 0) {
        std::cerr << head << "the target nodes file lists no target (node tag and ux, uy or uz): there is no motion "
                  << "to reproduce\n";
        return false;
    }
    if (inverse.getNumTimeSteps() == 0) {
        std::cerr << head << "the target motion files hold no value: there is no time step to analyse\n";
        return false;
    }
    if (inverse.getNumDRMNodes() == 0) {
        std::cerr << head << "\"DRM Nodes\" of " << hdf5_file << " is empty: there is no node to load\n";
        return false;
    }
    for (const int tag : inverse.getDRMNodes())
        if (theDomain.getNode(tag) == nullptr) {
            std::cerr << head << "DRM node # " << tag << " of " << hdf5_file << " is not a node of the model\n";
            return false;
        }
    // The forces are written into the DRM file: it is read whole first (a
    // damaged file that took them would not read).
    // It reads "DRM Nodes" and writes "DRM Forces" and "Time".
    std::string name;
    if (const std::string why = hdf5_storage::firstUnreadableIn(hdf5_file, name, inverseDatasets); !why.empty()) {
        std::cerr << head << name << " of the DRM file " << hdf5_file << " " << why << "; nothing is written\n";
        return false;
    }
    for (const char* dataset : {"DRM Forces", "Time"})
        if (h5cxx::dataset_exist(hdf5_file, dataset)) {
            std::cerr << head << hdf5_file << " already holds \"" << dataset
                      << "\": the forces found would not fit in; remove it or name another DRM file\n";
            return false;
        }
    return true;
}

} // namespace

int generate_DRM_motion_file_from_inversed_motion(std::string target_nodes_filename,
                                                  std::string target_motions_filename, double time_step,
                                                  std::string hdf5_file, double objective_functional_tolerance,
                                                  int maximum_iterations)
{
    std::cout << "\n"
              << "Starting sequential inverse motion calculation\n"
              << std::string(100, '=') << "\n";
    const char* command = commandName;
    if (refused_when_asked(RunKind::inverseMotion, command))
        return -1;
    if (!transient_pieces_present(true) || refused_before_first_step(RunKind::inverseMotion, command))
        return refuse();
    // The adjoint sweep is a linear solve per step with the forward Newmark
    // tangent, over the elements and nodes of the plain mapping.
    if (!check(theHandler->getClassTag() == PlainHandler::classTag, "Checking plain constraint handler",
               "Error: (generate domain reduction method motion file from inversed motion) the inverse motion analysis needs the plain constraint handler: constraints "
               "of other handlers carry no adjoint\n") ||
        !check(dynamic_cast<Linear*>(theAlgorithm) != nullptr, "Checking adjoint steps of the analysis algorithm",
               "Error: (generate domain reduction method motion file from inversed motion) the inverse motion analysis needs the algorithm with_no_convergence_check "
               "(Linear), the only one with adjoint steps: define algorithm With_no_convergence_check;\n") ||
        !check(dynamic_cast<Newmark*>(theTransientIntegrator) != nullptr, "Checking Newmark transient integrator",
               "Error: (generate domain reduction method motion file from inversed motion) the inverse motion analysis needs the Newmark integrator, whose adjoint it "
               "sweeps: define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"))
        return refuse();
    if (!argumentsAccepted(time_step, objective_functional_tolerance, maximum_iterations))
        return refuse();

    ownedAdjointIntegrator = std::make_unique<AdjointNewmark>(0.5, 0.25, true);
    theAdjointIntegrator = ownedAdjointIntegrator.get();

    InverseMotion inverse(theDomain, *theHandler, *theNumberer, *theAnalysisModel, *theAlgorithm, *theSOE,
                          *theTransientIntegrator, *theAdjointIntegrator, theConvergenceTest, target_nodes_filename,
                          target_motions_filename, time_step, objective_functional_tolerance, maximum_iterations);
    if (inverse.setTargetNodesMotions() < 0 || inverse.getDRMNodesfromHDF5(hdf5_file) < 0)
        return refuse();
    if (inverse.checkTargetDOFs() < 0 || !inputsAccepted(inverse, hdf5_file))
        return refuse();
    // The forces go into a copy of the DRM file, made before the search (a
    // file that cannot take them is told before the search's time is
    // spent), which takes the file's place once it reads whole.
    const FileRewrite::Changes changes{{"DRM Forces", "Time"}, {}, {}, inverseDatasets};
    FileRewrite rewrite(hdf5_file);
    if (const std::string why = rewrite.begin(true, &changes); !why.empty()) {
        std::cerr << "Error: (" << commandName << ") the DRM file " << hdf5_file << " " << why
                  << "; nothing is computed.\n";
        return refuse();
    }
    // The search's forward runs take the stage's pieces of the analysis,
    // and move the model: a later stage starts from the state the last one
    // left.
    note_run_takes_pieces(RunKind::inverseMotion, command);
    note_analysis_pieces_used();
    const bool searched = inverse.iterativeOptimization() >= 0;
    note_model_moved_by_run();
    if (!searched || inverse.writeOutputtoHDF5(hdf5_file, rewrite.path()) < 0)
        return refuse();
    if (const std::string why = rewrite.install(changes); !why.empty()) {
        std::cerr << "Error: (" << commandName << ") " << why << ".\n";
        return refuse();
    }
    InverseMotion::tellForcesSaved();

    std::cout << "Done with generation of DRM motion!! Its forces are written to " << hdf5_file
              << "\n";
    set_simulate_result(0);
    return 0;
}
