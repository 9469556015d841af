#ifndef VESK_OUTPUT_RESULTOUTPUT_H
#define VESK_OUTPUT_RESULTOUTPUT_H

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "numerics/Vector.h"

class Domain;
class H5OutputWriter;

// What the result file holds for an eigenvalue lambda: the frequency
// sqrt(lambda) / 2 pi and the period 2 pi / sqrt(lambda); 0 and an infinite
// period for lambda = 0 (a rigid-body mode); for a negative lambda (an
// unstable model) both computed from |lambda| and written negative, marked by
// negative = true. Never NaN.
struct EigenFrequency {
    double frequency;
    double period;
    bool negative;
};
EigenFrequency eigenFrequency(double lambda);

// The results of one model: the result writer (made at first use), the output
// switches that the output commands set and the analysis drivers read, the
// model and stage names, the result files opened, the eigenvalues of the last
// eigen analysis, and the operations that hand the mesh, each output step,
// each iteration and the eigen results of the model to the writer. It reads
// the model it is given and changes nothing in it but the reactions that the
// reaction output forms.
//
// The sizes of the result file (DOFs, element outputs, Gauss points, nodes of
// the connectivity) are counted from the nodes and elements themselves, with
// the element class codes that also place their rows, so that the file's
// datasets and the rows written into them always agree.
class ResultOutput {
public:
    explicit ResultOutput(Domain& model);
    ~ResultOutput();
    ResultOutput(const ResultOutput&) = delete;
    ResultOutput& operator=(const ResultOutput&) = delete;

    // ---------------------------------------------------------- switches
    int setOutputWriter(std::string file, std::string model, std::string stage, int steps);
    int setNumberOfOutputSteps(int steps);
    int setOutputEveryNsteps(int n);
    int enableOutput(bool enable);
    int enableElementOutput(bool enable);
    int switchAsyncOutput(bool enable);
    bool getAsyncOutputSwitchStatus();
    int cutAsyncOutputStep();
    // The run ended at a step that failed: the stage's result file holds the
    // steps before it, and says so when it is closed.
    void noteFailedRun();
    // The statements of the script that had failed when a run of the stage
    // started (count, and the first as "line L of "FILE": TEXT"): the
    // stage's result file records them.
    void setFailedStatements(int count, std::string first);
    // An elastic load case whose response left its start: the first element
    // whose stiffness changed, and when (the attribute Nonlinear_Response).
    void setNonlinearResponse(std::string first);
    int setOutputCompressionLevel(int level);
    int getOutputCompressionLevel();
    int startAsyncWriterThread();
    // Switched on once the stage's result file holds steps, the file is
    // written anew at the next output step with the support reactions (the
    // displacements, the accelerations), its columns so far kept, with NaN in
    // that history's columns before (those of the steps while it was off).
    int enable_reaction_output(bool enable);
    // The output steps the stage's result file holds so far (0 before its
    // first, or where no file is open).
    int stepsInStageFile() const;
    // The columns of those that the time history at `path` holds.
    int columnsOfHistory(const std::string& path) const;
    int enable_acceleration_output(bool enable);
    int enable_displacement_output(bool enable);
    int enable_energy_output(bool enable);
    int enable_non_converged_iterations_output(bool enable);
    int enable_SubStepping(bool enable, double minimumSize);
    bool whether_non_converged_iterations_output_is_enabled();
    bool whether_reaction_output_is_enabled();
    bool whether_acc_output_is_enabled();
    bool whether_disp_output_is_enabled();
    bool whether_energy_output_is_enabled();
    bool whether_ElementOutput_is_enabled();
    bool whether_Output_is_enabled();
    bool whether_have_written_static_mesh_data();
    // Whether the stage's result file, begun already, is laid out again at the
    // next output step (a history switched on, the model's mesh changed).
    bool fileLaidOutAgainAtNextStep();
    int get_output_every_nsteps();
    int get_countdown_til_output();
    bool whether_sub_stepping_is_enabled();
    double get_Minimum_SubStepping_Size();
    int toggleLibScotchPartition(bool enable);
    bool whetherLibScotchPartitionEnabled();
    int toggleDynamicDomainPartition(bool enable);
    bool whetherDynamicDomainPartitionEnabled();
    int resetOutputOptions();
    int printOutputOptions();

    // ---------------------------------------------------------- names, files, eigenvalues
    int new_stage(std::string model, std::string stage);
    std::string getModelName();
    std::string getStageName();
    // The names the writer holds for the current stage; before the writer
    // exists, those the stage was started with.
    std::string currentModelName() const;
    std::string currentStageName() const;
    std::vector<std::string> getH5OutFileNames();
    int setEigenvalues(const Vector& values);
    const Vector& getEigenvalues();
    double getTimeEigenvaluesSet();

    // ---------------------------------------------------------- output
    int output_step();
    // Brings every step gathered so far into the stage's result file on disk
    // (at the end of an analysis run).
    void flushResults();
    // Once after the stage's result file received its first value beyond
    // single-precision range (stored as an infinity): what it holds, in a
    // sentence; empty otherwise. The run that wrote it has failed.
    std::string takeNewValuesBeyondFloatRange();
    // At the end of a run: where the run's last output step fell between
    // two written ones (output every N steps), a note that the state it
    // ended in is not in the result file, with the time of the last column
    // written; empty otherwise. Starts the record of the next run.
    std::string takeLastStepNotWritten();
    // The same for a run ended by a stop request: the time of its last
    // completed step and of the last column it wrote; empty where the last
    // step is written or output is not every N steps.
    std::string takeStoppedStepNotWritten();
    int output_iteration(int iteration);
    int set_Number_of_Eigen_Modes(int modes);
    int Output_Eigen_Analysis();
    // Checks the model and writes its mesh into a file of its own; -1 where
    // that file could not be made or written.
    int CheckModel();
    void add_plot_node(int, int, const std::string&);
    int sendOutputOptionsToSubdomains();
    int receiveOutputOptionsToSubdomains();

    // The model was cleared: the current stage's result file is complete and
    // closed, and the next output step writes the mesh of the next model.
    void modelCleared();
    // Before results that follow the mesh's rows are written outside an
    // output step (the eigen modes): the stage's file takes the model's
    // mesh where the model changed since it was written (writeMeshIfDue).
    int bringMeshUpToDate();

    // ---------------------------------------------------------- sizes of the result file
    // Counted over the model as it is now, as the mesh output counts them.
    // Each walks the model's nodes or elements with the model's own iterator.
    unsigned getTotalDOFs();
    unsigned getTotalGaussPoints();
    unsigned getTotalConnectivity();
    unsigned getTotalElementOutputs();

    // ---------------------------------------------------------- partitions
    // Sizes the writer's partition tables for the model's largest tags.
    void initializePartitionData();
    int get_Element_Partition_Info(int elementTag);
    int get_Node_Partition_Info(int nodeTag);
    int add_Element_Partition_Info(int elementTag, int partition);
    int add_Node_Partition_Info(int nodeTag, int partition);

    // The next run of a stage writes the initial state first; the analysis
    // drivers clear it after that output step, resetOutputOptions sets it.
    bool write_initial_conditions = true;
    // Set while the initial state is written: that column follows no step
    // of its stage, so its energy increments are written as 0 (the running
    // totals as they stand). An increment an element still holds there is
    // the previous stage's last step, which that stage's file already has.
    bool writing_initial_state = false;
    // An eigen analysis wrote the stage's first column, the state it began
    // with, before any run stepped: the next run writes no first column of
    // its own and counts its steps from that one (with output every N
    // steps, its N-th step is the file's next column).
    void noteInitialColumnWrittenAlone();
    // For a run whose stage has its first column: where an eigen analysis
    // wrote it, the countdown to the next output starts there.
    void countStepsFromInitialColumn();

private:
    // An element's outputs between the thread that forms them and the
    // writer (slots of the step's loop over the elements, given back once
    // the loop ends).
    struct HandedOver {
        std::vector<float> element, gauss, densityGP, densityElement, energyElement;
    };
    std::vector<HandedOver> handedOver;
    bool writeStepValues(H5OutputWriter& w);
    struct Totals {
        unsigned dofs = 0;
        unsigned elementOutputs = 0;
        unsigned gaussPoints = 0;
        unsigned connectivity = 0;
    };
    Totals countTotals();
    unsigned countDOFs();
    int writeMeshIfDue();
    // What the file's layout follows: each node's tag and DOFs, each
    // element's tag and class, each held DOF's node and DOF, in the order the
    // mesh writes them.
    std::vector<int> signatureOfModel();
    // The (node, DOF) of each row of the support reactions: every support
    // and single point constraint of the model, in its order, then each DOF
    // that an imposed motion holds and no row before names, in the order of
    // the load patterns (a motion drives its DOF as a support holds it, and
    // the force it takes to is the push of a push-over).
    std::vector<std::pair<int, int>> heldDofs();
    // Whether the model's layout differs from the one the file's mesh was
    // written with (looked at only when the model changed since).
    bool meshChangedSinceWritten();
    std::vector<int> meshSignature;
    std::uint64_t meshChangeCount = 0;
    H5OutputWriter& writer();

    Domain& domain;
    std::unique_ptr<H5OutputWriter> outputWriter;

    bool async_output_is_enabled = false;
    bool output_is_enabled = true;
    bool element_output_is_enabled = true;
    bool have_written_static_mesh_data = false;
    int output_every_nsteps = 1;
    int countdown_til_output = 0;
    bool reaction_output_is_enabled = false;
    bool energy_output_is_enabled = false;
    bool non_converged_iterations_output_is_enabled = false;
    bool SubStepping_is_enabled = false;
    bool acc_output_is_enabled = false;
    bool disp_output_is_enabled = false;
    bool model_check_in_progress = false;
    bool initial_column_alone = false;
    // The note of a run's last step not written, at its end or at a stop.
    std::string takeStepNotWritten(bool stopped);
    // The output steps of the run so far: whether there was one, whether
    // the last was written, the times of the last and of the last written.
    struct RunOutputSteps {
        bool any = false, lastWritten = false, anyWritten = false;
        double lastTime = 0.0, lastWrittenTime = 0.0;
    } runOutputSteps;
    double Minimum_SubStepping_Size = 0.0;
    bool libScotchPartitionEnabled = false;
    bool dynamicDomainPartitionEnabled = false;
    int numberOfEigenModes = 0;
    std::string modelName;
    std::string stageName;
    std::unique_ptr<Vector> eigenvalues;
    double timeEigenvaluesSet = 0.0;
    bool model_has_fiber_elements = false;
    // The rows of the support reactions as the mesh wrote them.
    std::vector<std::pair<int, int>> heldDofsAtMesh;
    std::unordered_set<std::string> h5OutFileNames;
};

#endif
