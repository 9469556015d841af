#ifndef VESK_SEISMIC_INVERSEMOTION_H
#define VESK_SEISMIC_INVERSEMOTION_H

// The inverse-motion analysis: the effective DRM forces (three directions at
// every DRM node, one column per time step) under which a transient analysis
// reproduces target displacement histories at chosen node DOFs. It minimises
// J = 0.5 dt sum over targets k and steps j of (target(k, j) - u(k, j))^2 by
// nonlinear conjugate gradients (Fletcher-Reeves, steepest descent every
// fifth iteration) along directions scaled to a largest absolute entry of 1,
// with a Newton line search on central differences of J. Every value of J is
// one forward transient run over all steps; every gradient one backward sweep
// of the adjoint integrator.
//
// Row 3k + d of every force-sized table is DRM node k (in the order of the
// file's "DRM Nodes") and direction d (0 x, 1 y, 2 z); column j is forward
// step j: force column j acts during step j, which ends at (j + 1) dt, and
// the computed displacement of column j is that at the end of step j.
#include <string>
#include <vector>
#include "numerics/TextFile.h"

#include "analysis/TransientAnalysis.h"
#include "numerics/Vector.h"

class Node;
class DOF_Group;

// A rows x cols table of doubles stored row after row, allocated once.
struct RowTable {
    int rows = 0, cols = 0;
    std::vector<double> values;

    void assign(int r, int c, double fill = 0.0) {
        rows = r;
        cols = c;
        values.assign(static_cast<std::size_t>(r) * static_cast<std::size_t>(c), fill);
    }
    double& operator()(int r, int c) { return values[static_cast<std::size_t>(r) * cols + c]; }
    double operator()(int r, int c) const { return values[static_cast<std::size_t>(r) * cols + c]; }
    // The largest absolute entry, 0 for an empty table.
    double largestMagnitude() const;
    double sumOfSquares() const;
};

class InverseMotion : public DirectIntegrationAnalysis {
public:
    InverseMotion(Domain& theDomain, ConstraintHandler& theHandler, DOF_Numberer& theNumberer,
                  AnalysisModel& theModel, EquiSolnAlgo& theSolnAlgo, LinearSOE& theSOE,
                  TransientIntegrator& theIntegrator, TransientIntegrator& theAdjointIntegrator,
                  ConvergenceTest* theTest, std::string target_nodes_filename, std::string target_motions_filename,
                  double time_step, double objective_functional_tolerance, int maximum_iterations);
    ~InverseMotion() override = default;

    // Numbers the DOFs and sizes the system, then tells both integrators and
    // the algorithm: 0, or the negative code of the failing piece.
    int domainChanged() override;
    int initialize();

    // Replacing a piece keeps the adjoint integrator linked with the
    // algorithm, the analysis model and the system: the transient driver's
    // replacements, then the adjoint links again. The adjoint integrator
    // given is not owned (the one it replaces is not deleted). 0, or
    // negative after a message when the model cannot be taken.
    int setAlgorithm(EquiSolnAlgo& theAlgorithm);
    int setIntegrator(TransientIntegrator& theIntegrator);
    int setLinearSOE(LinearSOE& theSOE);
    int setAdjointIntegrator(TransientIntegrator& theIntegrator);
    TransientIntegrator* getAdjointIntegrator() const { return theAdjointIntegrator; }

    // ---- targets, DRM nodes and the force file
    // Reads the target nodes file (pairs of a node tag and ux, uy or uz; an
    // unknown DOF name drops its pair with a message), the target motions
    // file (one file name per target entry) and the target motion files (Nt
    // numbers each). 0, or -1 after a message.
    int setTargetNodesMotions();
    // Refuses a target the search cannot move: a node that is not the
    // model's, a DOF the node does not have, and a DOF held or prescribed
    // (a support, a single point constraint, an imposed motion), or tied by
    // equal-DOF ties to one that is, whose motion no DRM force changes. 0,
    // or -1 after a message naming the target nodes file, the line, the node
    // and the DOF. The optimisation checks it before its first run.
    int checkTargetDOFs();
    // Reads "DRM Nodes" and sizes the force, gradient and direction tables
    // (3 nDRM x Nt) and the time axis. 0, or -1 after the HDF5 library's
    // error stack, with nothing changed.
    int getDRMNodesfromHDF5(const std::string& hdf5_file);
    // Adds "DRM Forces" (magnitudes below 1e-15 written as 0) and "Time" to
    // the file: 0, or -1 after a message, with neither dataset left behind.
    // `path`: the file written in its place (a copy of it that takes its
    // place once it reads whole); the messages name `hdf5_file`, and the
    // line that tells the forces saved is then the caller's
    // (tellForcesSaved, once the copy took the file's place).
    int writeOutputtoHDF5(const std::string& hdf5_file, const std::string& path = {});
    static void tellForcesSaved();

    // ---- forward runs and the objective
    // One forward transient run of numSteps steps of dt under the forces
    // (3 nDRM x numSteps or wider), from the forward integrator's zero
    // state: 0, or -1 (DOF mapping), -2 (step set-up), -3 (solution), -4
    // (commit) after the report of the step.
    int forwardVESKSimulation(const RowTable& forces, int numSteps, double dt);
    void applyTrialDRMForces(const RowTable& forces, int column);
    void getStepTrialDisp(int step);
    double getObjectiveFunctional() const;
    // 100 times the squared misfit over the squared targets; 0 when every
    // target is 0.
    double getDisplacementError() const;

    // ---- adjoint sweep and gradient
    void calculateBd();
    // The backward sweep over numSteps steps of dt, filling the gradient
    // column by column: 0, or -1 (DOF mapping), -2 (step set-up), -3
    // (solution) after the report of the step.
    int solveAdjointProblem(int numSteps, double dt);
    int getObjFuncGradient(int step);

    // ---- optimisation
    int getSearchDirection(int iteration);
    // The Newton line search for the step length along the normalised
    // direction: 0, or the code of a failed forward run.
    int findBestSearchLength();
    // -1 after checkTargetDOFs' message, before any run, for a target it
    // refuses. 0 when the tolerance or the iteration limit was reached or the
    // gradient vanished, the model then standing where a forward run of
    // DRMForces brings it (one more run when the last was not theirs); -1
    // after a message when a forward run or an adjoint sweep failed or the
    // objective is not a finite number.
    int iterativeOptimization();

    int getNumTimeSteps() const { return numTimeSteps; }
    int getNumTargetDOFs() const { return numTargetDOFs; }
    int getNumDRMNodes() const { return numDRMNodes; }
    const std::vector<int>& getTargetNodes() const { return target_nodes; }
    const std::vector<int>& getTargetDOFs() const { return target_dofs; }
    const std::vector<int>& getDRMNodes() const { return DRMNodes; }
    const RowTable& getTargetDisp() const { return targetDisp; }
    const RowTable& getTrialDisp() const { return trialDisp; }
    const RowTable& getGradient() const { return objFuncGradient; }
    const RowTable& getDRMForces() const { return DRMForces; }
    RowTable& forces() { return DRMForces; }
    double getSearchLength() const { return searchLength; }
    const std::vector<double>& getTimeVector() const { return timeVector; }

private:
    // Runs domainChanged when the domain changed since the last look: false
    // when that failed.
    bool stampCheck();
    // "\nInverseMotion Analysis: [ s/N ] " on standard output (or the error
    // stream), the failure text and the domain's time on the error stream.
    void reportStepFailure(int step, int numSteps, const char* text, bool headerToError);
    // The DOF groups of the DRM nodes (first position of a repeated tag) as
    // the current numbering has them.
    void findDRMGroups();
    // The algorithm linked with both integrators and the system again.
    void linkAdjoint();

    TransientIntegrator* theAdjointIntegrator;
    std::string target_nodes_filename;
    std::string target_motions_filename;
    double time_step;
    double objective_functional_tolerance;
    int maximum_iterations;

    std::vector<int> target_nodes;
    std::vector<int> target_dofs;
    std::vector<text_file::LineNumber> target_lines;  // the line of each in the target nodes file
    std::vector<std::string> target_motion_files;
    std::vector<std::vector<double>> target_motions;
    int numTimeSteps = 0;
    int numTargetDOFs = 0;
    RowTable targetDisp, trialDisp, Bd;
    double objectiveFunctional = 0.0;
    RowTable objFuncGradient;
    int numDRMNodes = 0;
    std::vector<int> DRMNodes;
    RowTable searchDirection, normalizedSearchDirection, DRMForces;
    std::vector<double> timeVector;
    double searchLength = 0.0;
    RowTable previousGradient, previousSearchDirection;
    // The forces of each forward run of the line search (a + h, a - h, a in
    // turn): one table serves all three, as each run is done with its forces
    // before the next begins.
    RowTable trialForcesCentre;
    double objectivePlus = 0.0, objectiveMinus = 0.0, objectiveCentre = 0.0;
    // True after a forward run of DRMForces that ended, until the next run
    // begins: the model stands where the forces found bring it.
    bool standsAtForces = false;
    const double zeroThreshold = 1e-15;

    // Work of the steps: one force column, one adjoint load column, the DOF
    // groups of the DRM nodes with their positions.
    Vector stepLoad;
    std::vector<double> adjointLoad;
    std::vector<std::pair<DOF_Group*, int>> drmGroups;
};

#endif
