#ifndef VESK_OUTPUT_H5OUTPUTWRITER_H
#define VESK_OUTPUT_H5OUTPUTWRITER_H

#include <sys/stat.h>

#include <array>
#include <cmath>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <memory>
#include <vector>

#include "numerics/FreshArrays.h"
#include "numerics/ID.h"
#include "output/ChunkCompressor.h"
#include "output/ColumnStore.h"
#include "output/OutputWriter.h"
#include "output/StepColumn.h"
#include "output/TagArray.h"

// Writes one HDF5 result file per analysis stage: the mesh once at the first
// output step, then one column per output step in every time history, plus
// iteration, eigen and named-group output. The Domain holds one writer for
// its whole life and drives it; every HDF5 call of the writer that fails ends
// the process through hdf5_check_error.
class H5OutputWriter final : public OutputWriter {
public:
    using handle_t = std::int64_t;   // the HDF5 library's handle type
    using hsize_type = unsigned long long;
    using FloatList = std::vector<float>;

    // Columns that the model fills block by block and hands over with one
    // write per dataset: the iterative datasets, which are written straight
    // into the file, and the support reactions.
    enum ColumnKind {
        DISPLACEMENT_COLUMN,
        ELEMENT_OUTPUT_COLUMN,
        GAUSS_OUTPUT_COLUMN,
        SUPPORT_REACTION_COLUMN,
        COLUMN_KINDS
    };

    H5OutputWriter();
    H5OutputWriter(std::string file_name, std::string model_name, std::string stage_name, int steps);
    ~H5OutputWriter();
    H5OutputWriter(const H5OutputWriter&) = delete;
    H5OutputWriter& operator=(const H5OutputWriter&) = delete;

    // ---- stage lifecycle ----
    // Starts a stage: names the next file and clears the counts. A file of an
    // earlier stage that is still open is finalized first.
    void initialize(std::string file_name, std::string model_name, std::string stage_name, int steps);
    // Writes Date_and_Time_End, closes every object still open in the file and
    // the file itself. Does nothing when no file is open. Where that fails
    // (the memory runs out while the last steps are written), the file is
    // closed as its last flush left it, readable, the failure is told, and
    // the exception goes on to the caller.
    void finalize();
    // Whether a file of this process could not be completed so.
    static bool completionFailed() { return completion_failed; }
    // Whether a result file completed since the last call was found not to
    // be under its name any more (it, or its folder, removed or moved while
    // the run wrote it), said as it was found; the flag is cleared.
    static bool takeResultsLost() { return std::exchange(results_lost, false); }
    void DeleteMeshArrays();

    // Writes every step gathered so far and brings the file to a consistent
    // state on disk (what a reader finds there if the run is killed later).
    void flush();
    // Longest run time between two such flushes while steps are written.
    static double flush_interval_seconds;

    // ---- switches and settings ----
    int EnableDisplacementOutput(bool on) { displacement_output_enabled = on; return 0; }
    int EnableAccelerationOutput(bool on) { acceleration_output_enabled = on; return 0; }
    int EnableReactionOutput(bool on) { reaction_output_enabled = on; return 0; }
    int EnableEnergyOutput(bool on) { energy_output_enabled = on; return 0; }
    int set_zlib_compression_level(int level) { zlib_compression_level = level; return 0; }
    int set_model_has_fiber(bool on) { model_has_fiber = on; return 0; }
    int set_number_of_time_steps(int steps) { number_of_time_steps = steps; return 0; }
    virtual int setNumberOfEigenModes(int n) { number_of_eigen_modes = n; return 0; }
    // Asynchronous output is accepted as a setting, but results are always
    // written synchronously so that no step is lost.
    int switch_async_output(bool on) { async_output_enabled = on; return 0; }
    int set_total_number_of_time_steps(int n) { total_number_of_time_steps += n; return 0; }
    int increase_async_writer_limit(int n) { async_writer_limit += n; return 0; }
    bool send_flag_not_converged() { return not_converged_flag.exchange(true); }
    // The run of the stage ended at a failed step (one that did not converge
    // or whose solution is not finite): closing the file then says that it
    // holds the steps before that one, not that the results were written.
    void noteFailedRun() { run_failed = true; }
    // The statements of the script that had failed when the stage's last
    // run started: how many, and the first ("line L of "FILE": TEXT"). The
    // file holds them as the attributes Failed_Statements and
    // First_Failed_Statement of its root group.
    void setFailedStatements(int count, std::string first) {
        failed_statements = count;
        first_failed_statement = std::move(first);
    }
    // An elastic load case whose response left its start: the root
    // attribute Nonlinear_Response names the first element whose stiffness
    // changed and when; a file without it has none (or is a stage's).
    void setNonlinearResponse(std::string first) { nonlinear_response = std::move(first); }
    int start_async_writer_thread() { not_converged_flag.store(false); return 0; }

    // ---- values beyond single precision ----
    // The first value handed to the file that its 32-bit floats cannot hold:
    // a finite double beyond their range (about 3.4e38), which is stored as
    // an infinity, or an infinity in a list of floats (whoever filled it has
    // converted the value already). Doubles that are infinite as such (the
    // period of a rigid-body mode) are not counted. Kept for the open file;
    // closing it says so in place of "Results written".
    struct BeyondFloatRange {
        bool noted = false;
        int column = -1;          // output step (or iteration) of the file; -1: the mesh; -2: the eigen results
        bool iteration = false;   // column counts the iterations of the iterative datasets
        double time = 0.0;
        std::string dataset;      // its path in the file
        long long row = -1;
        std::string owner;        // the node or element whose block held it, where known
        double value = 0.0;       // the double itself, where known (NaN where not)
    };
    const BeyondFloatRange& valuesBeyondFloatRange() const { return beyond_range; }
    // What the file holds beyond single precision, in a sentence; empty when nothing.
    std::string beyondFloatRangeText() const;
    // True once after the first such value was noted (the run that wrote it
    // has failed), false after that and while there is none.
    bool takeNewValuesBeyondFloatRange() { return std::exchange(beyond_range_new, false); }
    // True right after the step output call that noted the first such value,
    // until the end of the output step: its caller can name the node or
    // element whose values it handed over.
    bool beyondFloatRangeOwnerWanted() const { return beyond_owner_wanted; }
    void setBeyondFloatRangeOwner(std::string owner) {
        beyond_range.owner = std::move(owner);
        beyond_owner_wanted = false;
    }
    // Notes a finite double of the eigen results (a value, frequency, period
    // or mode shape) that the file's floats cannot hold, at a row of one of
    // the eigen datasets, with the mode or node it belongs to.
    void noteEigenBeyondFloatRange(const std::string& dataset, long long row, double value, std::string owner);
    virtual int toggleLibScotchPartition(bool on) { libscotch_partition_enabled = on; return 0; }
    virtual int toggleDynamicDomainPartition(bool on) { dynamic_partition_enabled = on; return 0; }

    // ---- mesh (first output step of a stage) ----
    int writeGlobalMeshData(unsigned int number_of_nodes, unsigned int number_of_elements,
                            unsigned int max_node_tag, unsigned int max_element_tag,
                            unsigned int number_of_dofs, unsigned int number_of_element_outputs,
                            unsigned int number_of_gauss_points, unsigned int connectivity_size) override;
    int writeNodeMeshData(int tag, const Vector& coordinates, int ndofs) override;
    virtual int writeSPConstraintsData(int node_tag, int dof);
    int setFiberDataFormat(int tag, int sections, int fibers, int fiber_outputs,
                           const FloatList& locations, const FloatList& areas);
    int writeElementMeshData(int tag, const ID& nodes, int material_tag,
                             const Matrix& gauss_coordinates, int class_tag) override;
    int writeMaterialMeshData(int index, std::string description) override;
    int reserveSpaceForDatasets(unsigned int n);
    void writeMesh();
    void createEigenDatasets();
    void prepareEigenDatasets();
    void writeVersionInfo(handle_t file);
    virtual int writeLoadPatternData(int, std::string) { return 0; }

    // ---- step output ----
    int setTime(float time) override;
    // setTime with the step's time as the model has it: a time beyond the
    // floats of the file is noted as a value beyond single precision.
    int setStepTime(double time);
    void extendSpaceForNewTimeStep();
    void setHistoryExtents(hsize_type columns);
    int StepOutput(handle_t dataset, const Vector& values, int row, int n) override;
    int StepOutput(handle_t dataset, const FloatList& values, int row, int n) override;
    int writeDisplacements(int node_tag, const Vector& values, int n) override;
    virtual int writeAccelerations(int node_tag, const Vector& values, int n);
    int writeElementOutput(int element_tag, const FloatList& values, int n) override;
    int writeGaussOutput(int element_tag, const FloatList& values, int n) override;
    int writeSupportReactions(int n, const FloatList& values) override;
    virtual int writeDummyDisplacements();
    virtual int writeDummyElementOutput();
    // The end of an output step: its columns leave memory for the column
    // store.
    int flushDatasets();
    // The step begun last, whose values did not all come in, left out.
    void dropUnfinishedStep();
    int syncWriters() { return 0; }
    virtual int sendDisplacement2Buffer(const Vector&) { return 0; }
    int sendSupportReaction2Buffer(const FloatList&) { return 0; }

    // The column of one kind for the step or iteration being written; see StepColumn.
    StepColumn& column(ColumnKind kind) { return columns[kind]; }

    // ---- iteration output ----
    virtual int writeIterationMesh();
    virtual int setGlobalIterationNo(int iteration);
    virtual int IterationOutput(handle_t dataset, const Vector& values, int row, int n);
    virtual int IterationOutput(handle_t dataset, const FloatList& values, int row, int n);
    virtual int writeTrialDisplacements(int node_tag, const Vector& values, int n);
    virtual int writeTrialElementOutput(int element_tag, const FloatList& values, int n);
    virtual int writeTrialGaussOutput(int element_tag, const FloatList& values, int n);

    // ---- eigen output ----
    // data holds d rows of number_of_eigen_modes floats, row-major; row i goes
    // to file row `row` + i, mode j to column j + 1.
    virtual int writeEigenModes(const float* data, int row, int d);
    virtual int writeEigen_Value_Frequency_Period(const FloatList& values, const FloatList& periods,
                                                  const FloatList& frequencies);

    // ---- named groups ----
    virtual int writePhysicalGroupMesh() { return 0; }
    virtual int writePhysicalGroupData(std::string kind, std::string name, const std::vector<int>& tags,
                                       int count);

    // ---- partition tables (kept, never written to the file) ----
    int initializePartitionData(int max_node_tag, int max_element_tag);
    int writeNodePartitionData(int tag, int partition);
    int writeElementPartitionData(int tag, int partition);
    const ID& getNodePartition() const { return node_partition; }
    const ID& getElementPartition() const { return element_partition; }

    // ---- dataset handles ----
    virtual handle_t getDisplacementId() { return id_generalized_displacements; }
    virtual handle_t getAccelerationId() { return id_generalized_accelerations; }
    virtual handle_t getGaussOutputId() { return id_gauss_outputs; }
    virtual handle_t getElementOutputId() { return id_element_outputs; }
    virtual handle_t getTrialDisplacementId() { return id_iterative_displacements; }
    virtual handle_t getTrialElementOutputId() { return id_iterative_element_outputs; }
    virtual handle_t getTrialGaussOutputId() { return id_iterative_gauss_outputs; }
    virtual handle_t getSupportReactionsOutputId() { return id_support_reactions; }
    virtual handle_t getNodalInputEnergyOutputId() { return id_nodal_input_energy; }
    virtual handle_t getEnergyDensityGPOutputId() { return id_energy_density_gp; }
    virtual handle_t getEnergyDensityElementOutputId() { return id_energy_density_element; }
    virtual handle_t getEnergyElementOutputId() { return id_energy_element; }
    virtual handle_t getEnergyTotalOutputId() { return 0; }
    handle_t getFiberOutputId() { return id_fiber_outputs; }

    // ---- state queries ----
    bool isFileOpen() const { return file_open; }
    const std::string& getFileName() const { return file_name; }
    const std::string& getModelName() const { return model_name; }
    const std::string& getStageName() const { return stage_name; }
    const std::string& getPreviousStageName() const { return previous_stage_name; }
    int getCurrentStep() const { return current_step; }
    // The columns the time history at `path` of the open file holds (0 where
    // it has none): fewer than the steps written where its switch went off.
    int columnsOfHistory(const std::string& path) const;
    int getNumberOfTimeSteps() const { return number_of_time_steps; }
    int getNumberOfEigenModes() const { return number_of_eigen_modes; }
    int getNumberOfSupportReactions() const { return number_of_support_reactions; }
    // Row counts of the time histories of the current file.
    int getNumberOfDofs() const { return number_of_dofs; }
    int getNumberOfNodes() const { return number_of_nodes; }
    int getNumberOfElements() const { return number_of_elements; }
    int getNumberOfElementOutputs() const { return number_of_element_outputs; }
    int getNumberOfGaussPoints() const { return number_of_gauss_points; }
    int getGlobalIterationNumber() const { return global_iteration_number; }
    int getCompressionLevel() const { return zlib_compression_level; }
    bool isAsyncOutputEnabled() const { return async_output_enabled; }
    int getTotalNumberOfTimeSteps() const { return total_number_of_time_steps.load(); }
    int getAsyncWriterLimit() const { return async_writer_limit.load(); }

    // ---- HDF5 dataset primitives ----
    handle_t createConstantLengthIntegerArray(handle_t location, int rank, const hsize_type* dims,
                                              const hsize_type* maxdims, std::string name,
                                              std::string description);
    handle_t createConstantLengthFloatArray(handle_t location, int rank, const hsize_type* dims,
                                            const hsize_type* maxdims, std::string name,
                                            std::string description);
    handle_t createVariableLengthFloatArray(handle_t location, int rank, const hsize_type* dims,
                                            const hsize_type* maxdims, std::string name,
                                            std::string description, int time_dimension);
    handle_t createVariableLengthIntegerArray(handle_t location, int rank, const hsize_type* dims,
                                              const hsize_type* maxdims, std::string name,
                                              std::string description, int time_dimension);
    // maxdims is the caller's array: its last entry is set to unlimited.
    handle_t createExtendibleFloatArray(handle_t location, int rank, const hsize_type* dims,
                                        hsize_type* maxdims, std::string name, std::string description,
                                        int time_dimension);
    handle_t createExtendibleIntArray(handle_t location, int rank, const hsize_type* dims,
                                      hsize_type* maxdims, std::string name, std::string description,
                                      int time_dimension);
    handle_t createConstantLengthStringArray(handle_t location, int rank, const hsize_type* dims,
                                             const hsize_type* maxdims, std::string name,
                                             std::string description);
    // A rank-1 dataset of variable-length sequences of 32-bit floats.
    handle_t createExtendibleVariableLengthArrayForDynamicPartition(handle_t location, const hsize_type* dims,
                                                                    std::string name);
    handle_t create_group(handle_t location, std::string name);
    int write_string(handle_t location, std::string name, std::string text);
    int setAttribute(handle_t, std::string) { return 0; }
    // The failed statements' attributes of the root group, written anew.
    void writeFailedStatements();
    void writeNonlinearResponse();
    // A negative status says the failure, closes the open result files with
    // what they hold and ends the process with status 1.
    static void hdf5_check_error(int status);
    static void hdf5_check_error(long long status) { hdf5_check_error(status < 0 ? -1 : 0); }

    // ---- HDF5 write primitives ----
    handle_t writeConstantLengthFloatMatrix(handle_t dataset, int rank, const hsize_type* new_dims,
                                            const hsize_type* memdims, const hsize_type* start,
                                            const hsize_type* stride, const hsize_type* count,
                                            const hsize_type* block, const float* data);
    handle_t writeConstantLengthFloatArray(handle_t dataset, int rank, const hsize_type* new_dims,
                                           const hsize_type* memdims, const hsize_type* start,
                                           const hsize_type* stride, const hsize_type* count,
                                           const hsize_type* block, const float* data);
    handle_t writeConstantLengthIntegerArray(handle_t dataset, int rank, const hsize_type* new_dims,
                                             const hsize_type* memdims, const hsize_type* start,
                                             const hsize_type* stride, const hsize_type* count,
                                             const hsize_type* block, const int* data);
    handle_t writeVariableLengthIntegerArray(handle_t dataset, int rank, const hsize_type* new_dims,
                                             const hsize_type* memdims, const hsize_type* start,
                                             const hsize_type* stride, const hsize_type* count,
                                             const hsize_type* block, const int* data);
    handle_t writeVariableLengthFloatArray(handle_t dataset, int rank, const hsize_type* new_dims,
                                           const hsize_type* memdims, const hsize_type* start,
                                           const hsize_type* stride, const hsize_type* count,
                                           const hsize_type* block, const float* data);
    // memdims are the memory dimensions; the last entry of memmaxdims is set
    // to unlimited (the caller's array). The dataset's extent is not changed.
    handle_t writeExtendibleIntegerArray(handle_t dataset, int rank, const hsize_type* memdims,
                                         hsize_type* memmaxdims, const hsize_type* start, const hsize_type* stride,
                                         const hsize_type* count, const hsize_type* block, const int* data);
    handle_t writeConstantLengthStringArray(handle_t dataset, hsize_type position, hsize_type count,
                                            const std::string& text);

    // Process-wide flush request, set from a signal handler.
    static std::atomic<bool> call_hdf5_flush;
    // Set while the open result files are completed at process exit.
    static bool process_exiting;

    // Whether element, Gauss and fibre datasets are made (1) or not (0).
    int element_output_mode = 1;

private:
    enum class Layout { Contiguous, Chunked, Extendible };
    handle_t createArray(handle_t location, int rank, const hsize_type* dims, const hsize_type* maxdims,
                         const std::string& name, Layout layout, bool is_float, double fill,
                         int fill_time, int time_dimension);
    handle_t writeBlock(handle_t dataset, handle_t memtype, int rank, const hsize_type* memdims,
                        const hsize_type* start, const hsize_type* stride, const hsize_type* count,
                        const hsize_type* block, const void* data);
    handle_t createTimeHistory(handle_t location, const std::string& name, hsize_type rows,
                               hsize_type time_chunk_source);
    handle_t writeIntBuffer(handle_t location, const std::string& name, const std::vector<int>& values);
    // A per-tag array, written block by block when it is not held whole.
    handle_t writeIntBuffer(handle_t location, const std::string& name, const TagArray& values);
    handle_t writeFloatBuffer(handle_t location, const std::string& name, const FloatList& values,
                              bool chunked);
    handle_t writeIntScalar(handle_t location, const std::string& name, int value);
    void writeIntAt(handle_t dataset, int value);
    int columnWrite(handle_t dataset, const float* values, int row, int n, int column);
    // Notes the first value beyond single precision (see BeyondFloatRange),
    // at a row of the dataset in the open output step or iteration.
    void noteBeyondFloatRange(handle_t dataset, long long row, bool iteration, double value = std::nan(""));
    // The same for the mesh (column -1) or a step, with the dataset's path.
    void noteBeyondFloatRange(const std::string& dataset, long long row, int column, bool iteration, double value);
    double step_time = 0.0;   // the open step's time as the model has it
    BeyondFloatRange beyond_range;
    bool beyond_range_new = false, beyond_owner_wanted = false;
    int readIndexEntry(handle_t dataset, int tag);
    int rowOfTag(handle_t index_dataset, int index_factor, int tag);
    void resetMeshState();
    void forgetDatasetHandles();
    void setExtent(handle_t dataset, hsize_type rows, hsize_type columns);

    // switches
    bool file_open = false;
    // While the library closes the file (its last flush): not open any
    // more, not complete yet.
    bool file_closing = false;
    bool reaction_output_enabled = false;
    bool async_output_enabled = false;
    bool acceleration_output_enabled = false;
    bool displacement_output_enabled = false;
    bool energy_output_enabled = false;
    bool libscotch_partition_enabled = false;
    bool dynamic_partition_enabled = false;
    bool model_has_fiber = false;
    bool run_failed = false;
    int failed_statements = 0;
    std::string nonlinear_response;
    std::string first_failed_statement;

    // sizes and step state
    int number_of_nodes = 0;
    int number_of_elements = 0;
    int number_of_time_steps = 0;
    int max_node_tag = 0;
    int max_element_tag = 0;
    int number_of_dofs = 0;
    int number_of_element_outputs = 0;
    int number_of_support_reactions = 0;
    int number_of_gauss_points = 0;
    int connectivity_size = 0;
    int current_step = 0;
    int global_iteration_number = 0;
    int iteration_columns = 0;   // columns of the iterative datasets
    int number_of_eigen_modes = 0;
    float current_time = 0.0f;
    int zlib_compression_level = 5;

    std::string file_name, model_name, stage_name, previous_stage_name;

    // HDF5 state
    int last_status = 0;
    handle_t file_id = 0;
    handle_t id_group_model = 0, id_group_elements = 0, id_group_fibers = 0, id_group_nodes = 0;
    handle_t id_group_energy = 0, id_group_physical = 0, id_group_physical_nodes = 0,
             id_group_physical_elements = 0;
    handle_t id_time = 0, id_number_of_time_steps = 0, id_number_of_iterations = 0;
    handle_t id_number_of_elements = 0, id_number_of_nodes = 0, id_number_of_gauss_points = 0,
             id_number_of_element_outputs = 0, id_process_number = 0, id_number_of_processes = 0;
    handle_t id_analysis_options = 0, id_element_class_desc = 0;
    handle_t id_number_of_dofs = 0, id_index_to_coordinates = 0, id_index_to_displacements = 0,
             id_coordinates = 0, id_generalized_displacements = 0, id_generalized_accelerations = 0,
             id_constrained_nodes = 0, id_constrained_dofs = 0, id_support_reactions = 0;
    handle_t id_index_to_connectivity = 0, id_index_to_element_outputs = 0,
             id_index_to_gauss_coordinates = 0, id_material_tags = 0, id_class_tags = 0,
             id_index_to_gauss_outputs = 0, id_element_number_of_nodes = 0,
             id_element_number_of_gauss_points = 0, id_gauss_coordinates = 0, id_connectivity = 0,
             id_element_outputs = 0, id_gauss_outputs = 0;
    handle_t id_fiber_outputs = 0;
    std::array<handle_t, 8> id_fiber_arrays{};
    handle_t id_iterative_displacements = 0, id_iterative_element_outputs = 0,
             id_iterative_gauss_outputs = 0;
    int eigen_datasets_modes = 0;  // the modes the open eigen group was sized for
    handle_t id_group_eigen = 0, id_eigen_values = 0, id_eigen_frequencies = 0, id_eigen_periods = 0,
             id_eigen_modes = 0, id_number_of_eigen_modes = 0;
    handle_t id_index_to_nodal_input_energy = 0, id_index_to_energy_density_gp = 0,
             id_index_to_energy_element = 0, id_nodal_input_energy = 0, id_energy_density_gp = 0,
             id_energy_density_element = 0, id_energy_element = 0;
    handle_t group_create_plist = 0;

    // running indices while the mesh is buffered
    int dof_index = 0, coordinate_index = 0, element_output_index = 0, gauss_coordinate_index = 0,
        connectivity_index = 0, element_energy_index = 0, node_energy_index = 0;
    long long fiber_output_index = 0, fiber_location_index = 0, fiber_area_index = 0;

    // mesh buffers; those indexed by node or element tag hold what the
    // existing nodes and elements put there (TagArray)
    TagArray number_of_dofs_per_node, index_to_coordinates, index_to_displacements;
    FloatList coordinates;
    std::vector<int> connectivity;
    TagArray index_to_connectivity, index_to_element_outputs, element_number_of_outputs;
    TagArray index_to_gauss_outputs, element_number_of_nodes, element_number_of_gauss_points;
    FloatList gauss_point_coordinates;
    TagArray index_to_gauss_coordinates, material_tags, class_tags;
    std::vector<int> constrained_nodes, constrained_dofs;
    std::vector<std::string> material_descriptions;
    TagArray index_to_nodal_input_energy, index_to_energy_density_gp, index_to_energy_element;
    // fibre buffers: index to outputs, locations, areas; outputs, sections, fibres per element
    std::array<TagArray, 6> fiber_int_arrays;
    FloatList fiber_local_locations, fiber_cross_section_areas;
    ID element_partition, node_partition;

    // asynchronous counters (no writer thread exists)
    std::atomic<int> async_writer_limit{0};
    std::atomic<int> total_number_of_time_steps{0};
    std::atomic<bool> not_converged_flag{false};
    int async_step = 0;

    std::array<StepColumn, COLUMN_KINDS> columns;

    // The columns of a time history that fall into one band of chunks (as
    // many columns as a chunk spans in time) are gathered and written to the
    // file in one block when the steps leave the band, when the file is
    // flushed or closed, and when the process exits. Each chunk is then
    // written whole, once, instead of element by element at every step. A
    // step's column is filled in memory and, at the end of the output step,
    // goes to the column store, which holds the band's columns until then.
    struct HistoryBand {
        handle_t dataset = 0;
        hsize_type rows = 0;
        int width = 1;            // columns per band: the chunk's time extent
        int first_column = 0;     // file column of the band's first column
        int columns = 0;          // columns of the band holding values
        int written = 0;          // of these, columns already in the file
        // The open column's values of rows window_start on: a window of
        // rows, or the whole column once a step writes rows out of order.
        std::vector<float, MappedAllocator<float>> column;
        hsize_type window_start = 0;
        // Rows 0 .. stored_rows - 1 of the open column are in the store.
        hsize_type stored_rows = 0;
        bool whole = false;
        int open = -1;            // the band's column being filled, -1 for none
        std::vector<char> stored; // the band's columns in the column store
        // The slots of the band's room that the store holds writes in (by
        // this band or an earlier one). Until its first write a slot reads
        // zeros: a column of zeros (a model at rest before its first step)
        // is not written there, nor read back.
        std::vector<char> room_written;
        std::uint64_t store_offset = 0;  // of the band's room in the store (width x rows floats)
        // When the dataset's chunks are chunk_rows x width with deflate
        // alone (direct_level its level) or no filter (-1), each chunk of a
        // band is made here and written whole into the file, past the
        // library's chunk cache; otherwise (-2) it goes through a hyperslab
        // write.
        int direct_level = -2;
        hsize_type chunk_rows = 0;
        // Bands from this column on hold columns written straight into the
        // file (a step outside the band): their chunks take hyperslab writes,
        // which keep those columns.
        int foreign_from = 1 << 30;
        // Since the last flush, values of the dataset went through the
        // library's chunk cache (hyperslab writes), which the flush writes.
        bool cached = false;
    };
    ColumnStore column_store;
    std::uint64_t column_store_size = 0;
    // The open column to the store, its memory given back.
    void storeColumn(HistoryBand& band);
    // The open column's window to the store.
    void storeWindow(HistoryBand& band);
    // Zeros into the store for the open column's rows stored_rows .. end - 1.
    void storeZeros(HistoryBand& band, hsize_type end);
    // Rows row .. row + n - 1 of the open column in its window.
    void moveWindow(HistoryBand& band, hsize_type row, hsize_type n);
    // Rows r0 .. r0 + n - 1 of a column of the band (0 where it holds none).
    const float* bandRows(HistoryBand& band, int column, hsize_type r0, hsize_type n);
    // Rows r0 .. r0 + n - 1 of a stored column of the band into out (zeros
    // where it holds none): callable on several threads at once once the
    // band's open column is stored.
    void readBandRows(const HistoryBand& band, int column, hsize_type r0, hsize_type n, float* out);
    FloatList band_rows;          // rows of a stored column
    FloatList band_scratch;       // one block of rows of a band in file order
    // What one thread needs to make whole chunks: the chunk in file order,
    // the rows of one column, its compressor and the chunk's stream (null
    // when stored as it is) and offset.
    struct ChunkWork {
        FloatList chunk, rows;
        ChunkCompressor compressor;
        const std::vector<unsigned char>* stream = nullptr;
        hsize_type offset[2] = {0, 0};
    };
    std::vector<std::unique_ptr<ChunkWork>> chunk_works;
    // The chunks of one dataset's write that are worth a thread of their own.
    static constexpr int chunksPerThread = 8;
    // Gives the threads' chunk work back (a compressor at level 5 takes 670
    // KB a thread) once the file's writes of a step, of the mesh or of the
    // modes are done: the analysis in between goes without it.
    void releaseChunkWorks() { chunk_works.clear(); }
    // Makes `count` whole chunks of the dataset on the program's threads,
    // fill(k, work) putting chunk k (its values and offset) into the thread's
    // work, compresses each at the level wholeChunkLevel gave and writes them
    // into the file one at a time, in order k = 0, 1, ...: the file gets the
    // bytes and order one thread gives.
    template <class Fill>
    void writeWholeChunks(handle_t dataset, int level, int count, std::size_t values, Fill fill);
    std::vector<HistoryBand> bands;
    HistoryBand* bandOf(handle_t dataset);
    // Where rows row .. row + n - 1 of the open step's column of a time
    // history go (valid until the next call), or null.
    float* bandColumn(handle_t dataset, int& row, int& n, int& skipped);
    void registerBand(handle_t dataset, hsize_type rows, int width);
    void writeBand(HistoryBand& band);
    // Whether chunks of the dataset can be made here and written whole: its
    // deflate level when its chunks have the given shape and deflate alone
    // in their pipeline, -1 when they have no filter, -2 otherwise.
    int wholeChunkLevel(handle_t dataset, hsize_type chunk_rows, hsize_type chunk_columns);
    // Writes the whole content of a chunked dataset of rows x columns (rank
    // 2, or rank 1 with one column) as chunks made here and written whole,
    // when its chunks are min(rows, 10000) x min(columns, 10) with deflate
    // alone or no filter; false, and nothing written, otherwise. The data
    // hold data_columns values a row, for the file's columns from
    // first_column on; the file's other columns get the fill value 0.
    bool writeAsWholeChunks(handle_t dataset, const float* data, hsize_type rows, hsize_type columns,
                            hsize_type data_columns, hsize_type first_column);
    // Before the mesh is written again within the stage: the file's steps
    // on disk and the file closed, under its name, without the words and
    // the end date of a completed file.
    void closeForRewrite();
    // Into the new file (its mesh written, under its temporary name): the
    // columns of the stage's file as it was, each time history's rows found
    // by node and element tag in both (NaN for rows the earlier file did not
    // have), and the modes of an eigen analysis; then what changed, said.
    void carryColumnsFrom(const std::string& earlierFile);
    // Has the open file completed (finalized) when the process exits.
    void completeFileAtExit();
    void closeOpenObjects();
    void flushFile();
    // The step count the file holds (raised after each flush of the steps).
    int counted_steps = 0;
    std::uint64_t flushRoom() const;
    void reserveFlushRoom();
    void extendSuperblockOverFlushRoom();
    bool stageFileIsFree() const;
    std::chrono::steady_clock::time_point last_flush = std::chrono::steady_clock::now();
    void completeAndClose();
    void closeForFailedCompletion(const char* because, const char* reason);
    static inline bool completion_failed = false;
    // writeMesh's work, which may stop before the mesh is on disk.
    void writeMeshAndHistories();
    static inline bool results_lost = false;
    // After a failed write: closes the file without writing more into it.
    // True when it is kept, readable with what it held at its last flush;
    // false when it is removed (the failure came before the mesh was on disk).
    bool closeAfterFailure();
    // The files of every writer that has one open, and their closing after a
    // failed write: the names of the files kept and of those removed.
    static std::vector<std::string> openFileNames();
    static void closeFilesAfterFailure(std::vector<std::string>& kept, std::vector<std::string>& removed);
    // The same without the names, taking no memory.
    static void closeFilesAfterFailure();
    // The words of a failed write (they take memory), and the files closed.
    static void reportFailedWrite(int saved_errno);
    // While the mesh of a new file is written: the file's temporary name.
    std::string writing_name;
    // The file's attribute "VESK write guard" is written (see
    // noteUnguardedFile, true when it wrote it at that call).
    bool unguarded_noted = false;
    bool noteUnguardedFile();
    void takeStageFileName();
    bool stillUnderItsName(const struct stat& written);

public:
    // Keeps the HDF5 library from closing files at process exit on its own:
    // the writers complete their files then (before the library is used).
    static void closeFilesOnlyOnce();
    // Completes every open result file as the process's end does (for an end
    // that does not run the handlers of exit).
    static void completeOpenFiles();
    // Calls each(name, data) with the name on disk of every open result
    // file (FILE.part while its mesh is written), taking no memory: for
    // the end of a run whose thread is held where it may hold the memory
    // allocator's lock.
    static void eachOpenFile(void (*each)(const char* name, void* data), void* data);
    // Whether the HDF5 file at `path` is marked open for writing on disk
    // (its superblock's flags): 1 yes, 0 no, -1 not known (another
    // superblock, or the file does not read). Takes no memory.
    static int markedOpenOnDisk(const char* path);
    // Takes the mark of a file open for writing off an HDF5 file's superblock
    // and sets its end to the file's end; false when it is not such a file
    // or cannot be changed.
    static bool clearOpenForWritingMark(const std::string& path);
    // The version-information text of this run, as start-up wrote it into
    // the version-information file: every result file takes its "Version
    // Info" from it, whatever becomes of that file (another run in the same
    // folder writes and removes a file of the same name). Until it is given,
    // the writer reads the file from the working directory.
    static void setVersionInfo(std::string text);

private:

public:
    // Writes every gathered column to the file.
    void flushBands();
};

// Asks the writer to flush its file and pause at the next output step.
void call_hdf5_flush_next_chance();

#endif
