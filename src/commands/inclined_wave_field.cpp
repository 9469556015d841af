// The commands of the inclined plane wave fields: an SV or P wave arriving
// from the half-space at an angle, harmonic or driven by a recorded
// acceleration, stored in the model under its number; and the DRM motion
// file such a field writes at the DRM nodes listed in a DRM file.
#include <hdf5.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "commands/control.h"
#include "commands/file_rewrite.h"
#include "commands/parameter_ranges.h"
#include "commands/seismic.h"
#include "commands/session.h"
#include "domain/Domain.h"
#include "domain/MissingTags.h"
#include "domain/HDF5Digest.h"
#include "domain/GuardedFileDriver.h"
#include "domain/HDF5Handle.h"
#include "domain/HDF5Storage.h"
#include "numerics/StopRequest.h"
#include "seismic/InclinePlaneWaveField.h"

namespace {

// Axis numbers reach the commands from the words x, y and z; a transcript
// program can pass any number.
bool axesAccepted(const char* command, int rotationAxis, int surfaceAxis)
{
    auto valid = [](int axis) { return axis >= 1 && axis <= 3; };
    if (valid(rotationAxis) && valid(surfaceAxis))
        return true;
    std::cerr << "Error: (" << command << ") the axis of the plane of incidence (" << rotationAxis
              << ") and the soil surface axis (" << surfaceAxis << ") must be x, y or z (1, 2 or 3)" << std::endl;
    return false;
}

int notStored(const char* command, int number)
{
    std::cerr << "Error: (" << command << ") inclined wave field # " << number << " is not stored" << std::endl;
    return -1;
}

// The amplitudes of a field whose incidence was set up; a field whose
// matrices have no inverse is not stored. Otherwise the model takes the
// field (a number in use was refused before anything was read). A
// field whose profile or incidence could not be set up is stored all the
// same (using it says what it lacks), but the statement fails.
int computeAndStore(const char* command, int number, int profile, int incidence,
                    Domain::Owned<InclinePlaneWaveField>& field)
{
    if (incidence > 0 && field->computation_amplitude() < 0)
        return notStored(command, number);
    if (theDomain.addInclineWaveField(number, field) < 0) return -1;
    if (profile < 0 || incidence < 0) {
        std::cerr << "Error: (" << command << ") inclined wave field # " << number
                  << " is stored, but its input above could not be used; a command that uses it will say what "
                     "it lacks"
                  << std::endl;
        return -1;
    }
    return 0;
}

int add_harmonic(bool sv, const char* command, int number, int anticlockwise_angle_from_axis,
                 double anticlockwise_angle_from_axis_angle, double magnitude, double angle, double frequency,
                 double motion_time_step, int No_time_step, const std::string& soil_profile_filename,
                 int soil_surface_axis, double soil_surface_axis_exp, double unit_of_vs_and_vp, double unit_rho,
                 double unit_damp, double unit_thickness)
{
    if (refused_wave_field_number(command, number, true) ||
        !axesAccepted(command, anticlockwise_angle_from_axis, soil_surface_axis))
        return -1;
    // An angle of 0 is told in the field's own line first.
    if (angle == 0.0) InclinePlaneWaveField::print_missing_angle_line(sv, false);
    if (!ranges_hold(command, "Wave field", number,
                     sv ? "add_wave_field_inclined_plane_wave" : "add_wave_field_inclined_plane_waveP",
                     {anticlockwise_angle_from_axis, anticlockwise_angle_from_axis_angle, magnitude, angle, frequency,
                      motion_time_step, No_time_step, soil_profile_filename, soil_surface_axis,
                      soil_surface_axis_exp, unit_of_vs_and_vp, unit_rho, unit_damp, unit_thickness}))
        return -1;
    Domain::Owned<InclinePlaneWaveField> field =
        InclinePlaneWaveField::create(number, anticlockwise_angle_from_axis, anticlockwise_angle_from_axis_angle,
                                      motion_time_step, No_time_step, soil_surface_axis, soil_surface_axis_exp);
    const int profile = field->set_soil_profile_Vs_and_Vp(soil_profile_filename, unit_of_vs_and_vp,
                                                          unit_of_vs_and_vp, unit_rho, unit_damp, unit_thickness);
    field->set_harmonic_time();
    field->set_harmonic_frequency(frequency);
    // Without a profile the incidence has no column to be set in: the
    // refusal above said why, and a command that uses the field says so.
    const int incidence =
        profile < 0 ? 0
        : sv        ? (field->set_incident_SV_angle(angle), field->set_harmonic_incident_SV_amplitude(magnitude))
                    : (field->set_incident_P_angle(angle), field->set_harmonic_incident_P_amplitude(magnitude));
    return computeAndStore(command, number, profile, incidence, field);
}

int add_input_signal(bool sv, const char* command, int number, int anticlockwise_angle_from_axis,
                     double anticlockwise_angle_from_axis_angle, const std::string& acceleration_filename,
                     double unit_of_acceleration, const std::string& displacement_filename,
                     double unit_of_displacement, double angle, double add_compensation_time,
                     const std::array<double, 3>& source, const std::string& soil_profile_filename,
                     int soil_surface_axis, double soil_surface_axis_exp, double unit_of_vs_and_vp, double unit_rho,
                     double unit_damp, double unit_thickness)
{
    if (refused_wave_field_number(command, number, true) ||
        !axesAccepted(command, anticlockwise_angle_from_axis, soil_surface_axis))
        return -1;
    // An angle of 0 is told in the field's own line first.
    if (angle == 0.0) InclinePlaneWaveField::print_missing_angle_line(sv, true);
    if (!ranges_hold(command, "Wave field", number,
                     sv ? "add_wave_field_inclined_plane_wave_input_signal"
                        : "add_wave_field_inclined_plane_P_wave_input_signal",
                     {anticlockwise_angle_from_axis, anticlockwise_angle_from_axis_angle, acceleration_filename,
                      unit_of_acceleration, displacement_filename, unit_of_displacement, angle,
                      add_compensation_time, source[0], source[1], source[2], soil_profile_filename,
                      soil_surface_axis, soil_surface_axis_exp, unit_of_vs_and_vp, unit_rho, unit_damp,
                      unit_thickness}))
        return -1;
    Domain::Owned<InclinePlaneWaveField> field =
        InclinePlaneWaveField::create(number, anticlockwise_angle_from_axis, anticlockwise_angle_from_axis_angle, 0.0,
                                      0, soil_surface_axis, soil_surface_axis_exp);
    const int profile = field->set_soil_profile_Vs_and_Vp(soil_profile_filename, unit_of_vs_and_vp,
                                                          unit_of_vs_and_vp, unit_rho, unit_damp, unit_thickness);
    if (sv)
        field->set_incident_SV_angle(angle);
    else
        field->set_incident_P_angle(angle);
    // A source above the half-space is refused; without a profile there is
    // no half-space to look for, and the motions report that.
    if (profile > 0 && field->set_source_location(source) < 0)
        return notStored(command, number);
    const int incidence = field->set_motions(acceleration_filename, displacement_filename, unit_of_acceleration,
                                             unit_of_displacement, add_compensation_time, sv ? 1 : 0);
    return computeAndStore(command, number, profile, incidence, field);
}

// ---------------------------------------------------------------- the DRM motion file

const char* const inclinedFileCommand = "generate domain reduction method motion file from inclined wave field";
// Its short form, which writes only "wave field" (and no direction).
const char* const shortFileCommand = "generate domain reduction method motion file from wave field No ... hdf5_file";
// The statement that runs, as its words are written.
const char* fileCommand = inclinedFileCommand;

// The library's error stack, on the error stream (which the run log copies).
void printHDF5Errors()
{
    H5Ewalk2(
        H5E_DEFAULT, H5E_WALK_DOWNWARD,
        [](unsigned n, const H5E_error2_t* e, void*) -> herr_t {
            char major[128] = "", minor[128] = "";
            H5Eget_msg(e->maj_num, nullptr, major, sizeof major);
            H5Eget_msg(e->min_num, nullptr, minor, sizeof minor);
            std::cerr << "  #" << n << ": " << (e->file_name ? e->file_name : "") << " line " << e->line << " in "
                      << (e->func_name ? e->func_name : "") << "(): " << (e->desc ? e->desc : "") << "\n"
                      << "    major: " << major << "\n"
                      << "    minor: " << minor << "\n";
            return 0;
        },
        nullptr);
    std::cerr << std::flush;
}

// The header of every failure of the file command after the field was found.
void fileFailure(const std::string& file, const std::string& what)
{
    std::cerr << "Error: (" << fileCommand << ") " << what << "; no motion written to the DRM file " << file
              << std::endl;
}

// A write into the file that failed, after the library's errors; where it
// failed in the file's own structures (a damage its reads passed over), the
// file is said to be damaged, in place of the library's errors.
void writeFailure(const std::string& file, const std::string& what)
{
    const LibraryFailure failed = libraryFailure();
    if (failed.source == FailureSource::file) {
        fileFailure(file, what + ": " + structureRefusesWrites(file, failed.reason));
        return;
    }
    printHDF5Errors();
    fileFailure(file, what);
}

// The whole "Coordinates" dataset (one-dimensional, finite numbers) of the
// open file; false after a message.
bool readCoordinates(hid_t file, const std::string& name, std::vector<double>& coordinates)
{
    if (const LinkState there = linkState(file, "Coordinates"); there != LinkState::present) {
        fileFailure(name, there == LinkState::absent
                              ? "the file has no dataset \"Coordinates\" (three coordinates per DRM node)"
                              : "its list of datasets cannot be read where it would name \"Coordinates\": the file is "
                                "damaged");
        return false;
    }
    HDF5Handle dataset(hdf5_storage::openDataset(file, "Coordinates"), H5Dclose);
    HDF5Handle space(dataset.valid() ? H5Dget_space(dataset) : H5I_INVALID_HID, H5Sclose);
    if (!space.valid()) {
        printHDF5Errors();
        fileFailure(name, "the dataset \"Coordinates\" cannot be opened");
        return false;
    }
    const int rank = H5Sget_simple_extent_ndims(space);
    if (rank != 1) {
        fileFailure(name, "the dataset \"Coordinates\" has " + std::to_string(rank) +
                              " dimensions; it must be one list of x, y, z of node after node");
        return false;
    }
    if (const std::string why = hdf5_storage::fault(dataset); !why.empty()) {
        fileFailure(name, "the dataset \"Coordinates\" " + why);
        return false;
    }
    if (!datasetWritten(dataset)) {
        fileFailure(name, "the dataset \"Coordinates\" declares more values than the file holds (it was never "
                          "written in full)");
        return false;
    }
    coordinates.resize(static_cast<std::size_t>(H5Sget_simple_extent_npoints(space)));
    hdf5_storage::Reading reading(dataset);
    if (!coordinates.empty() &&
        H5Dread(dataset, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, coordinates.data()) < 0) {
        printHDF5Errors();
        const std::string reason = reading.reason();
        fileFailure(name, "the dataset \"Coordinates\" cannot be read as numbers" +
                              (reason.empty() ? std::string() : " (" + reason + ")"));
        return false;
    }
    for (std::size_t i = 0; i < coordinates.size(); ++i) {
        if (!std::isfinite(coordinates[i])) {
            fileFailure(name, "entry " + std::to_string(i) + " of \"Coordinates\" is not a number");
            return false;
        }
    }
    return true;
}

// The datasets the command makes in the open file; on a failure those made
// so far are taken out of the file again.
class MotionDatasets {
public:
    MotionDatasets(hid_t file, std::string name) : file(file), name(std::move(name)) {}
    MotionDatasets(const MotionDatasets&) = delete;
    MotionDatasets& operator=(const MotionDatasets&) = delete;
    ~MotionDatasets()
    {
        for (const auto& [dataset, path] : made) {
            if (dataset >= 0)
                H5Dclose(dataset);
            if (!kept)
                H5Ldelete(file, path.c_str(), H5P_DEFAULT);
        }
    }

    // The dataset's handle, or an invalid one after the library's errors
    // and the command's message.
    hid_t create(const char* path, int rank, const hsize_t* extent)
    {
        HDF5Handle space(H5Screate_simple(rank, extent, extent), H5Sclose);
        // Checksummed: a chunk damaged on disk is refused when the file is read.
        const HDF5Handle creation = checksummedCreation(rank, extent);
        const hid_t dataset = space.valid() && creation.valid()
                                  ? H5Dcreate2(file, path, H5T_NATIVE_DOUBLE, space, H5P_DEFAULT, creation, H5P_DEFAULT)
                                  : H5I_INVALID_HID;
        if (dataset < 0) {
            writeFailure(name, std::string("the dataset \"") + path + "\" cannot be made");
            return dataset;
        }
        made.emplace_back(dataset, path);
        digests.emplace_back();
        return dataset;
    }

    // Writes rows first .. first + rows - 1 (all columns) of a dataset of
    // `columns` columns; false after the library's errors and a message.
    bool write(hid_t dataset, hsize_t first, hsize_t rows, hsize_t columns, const double* values)
    {
        HDF5Handle fileSpace(H5Dget_space(dataset), H5Sclose);
        const int rank = fileSpace.valid() ? H5Sget_simple_extent_ndims(fileSpace) : -1;
        const hsize_t start[2] = {first, 0}, count[2] = {rows, columns};
        const hsize_t* block = rank == 1 ? count + 1 : count;
        HDF5Handle memory(H5Screate_simple(rank == 1 ? 1 : 2, block, block), H5Sclose);
        const bool written = rank > 0 && memory.valid() &&
                             H5Sselect_hyperslab(fileSpace, H5S_SELECT_SET, rank == 1 ? start + 1 : start, nullptr,
                                                 block, nullptr) >= 0 &&
                             H5Dwrite(dataset, H5T_NATIVE_DOUBLE, memory, fileSpace, H5P_DEFAULT, values) >= 0;
        if (!written)
            writeFailure(name, "a motion cannot be written");
        for (std::size_t k = 0; written && k < made.size(); ++k)
            if (made[k].first == dataset) digests[k].add(values, rank == 1 ? 0 : first * columns, rows * columns);
        return written;
    }

    // The datasets stay in the file, each with the digest of its content,
    // and are closed (a close stores what the library kept of them); false
    // after a message.
    bool keep()
    {
        for (std::size_t k = 0; k < made.size(); ++k)
            if (!digests[k].writeTo(made[k].first)) {
                writeFailure(name, "the digest of \"" + made[k].second + "\" cannot be kept");
                return false;
            }
        kept = true;
        for (auto& entry : made)
            if (H5Dclose(std::exchange(entry.first, H5I_INVALID_HID)) < 0) {
                writeFailure(name, "the dataset \"" + entry.second + "\" cannot be stored");
                return false;
            }
        made.clear();
        return true;
    }

private:
    hid_t file;
    std::string name;
    std::vector<std::pair<hid_t, std::string>> made;
    std::vector<ContentDigest> digests;
    bool kept = false;
};

}  // namespace

int add_wave_field_inclined_plane_wave(int number, int anticlockwise_angle_from_axis,
                                       double anticlockwise_angle_from_axis_angle, double sv_incident_magnitude,
                                       double sv_incident_angle, double sv_incident_frequency,
                                       double motion_time_step, int No_time_step, std::string soil_profile_filename,
                                       int soil_surface_axis, double soil_surface_axis_exp, double unit_of_vs_and_vp,
                                       double unit_rho, double unit_damp, double unit_thickness)
{
    return add_harmonic(true, "add wave field type Inclined_Plane_Wave", number, anticlockwise_angle_from_axis,
                        anticlockwise_angle_from_axis_angle, sv_incident_magnitude, sv_incident_angle,
                        sv_incident_frequency, motion_time_step, No_time_step, soil_profile_filename,
                        soil_surface_axis, soil_surface_axis_exp, unit_of_vs_and_vp, unit_rho, unit_damp,
                        unit_thickness);
}

int add_wave_field_inclined_plane_waveP(int number, int anticlockwise_angle_from_axis,
                                        double anticlockwise_angle_from_axis_angle, double p_incident_magnitude,
                                        double p_incident_angle, double p_incident_frequency, double motion_time_step,
                                        int No_time_step, std::string soil_profile_filename, int soil_surface_axis,
                                        double soil_surface_axis_exp, double unit_of_vs_and_vp, double unit_rho,
                                        double unit_damp, double unit_thickness)
{
    return add_harmonic(false, "add wave field type Inclined_Plane_Wave", number, anticlockwise_angle_from_axis,
                        anticlockwise_angle_from_axis_angle, p_incident_magnitude, p_incident_angle,
                        p_incident_frequency, motion_time_step, No_time_step, soil_profile_filename,
                        soil_surface_axis, soil_surface_axis_exp, unit_of_vs_and_vp, unit_rho, unit_damp,
                        unit_thickness);
}

int add_wave_field_inclined_plane_wave_input_signal(
    int number, int anticlockwise_angle_from_axis, double anticlockwise_angle_from_axis_angle,
    std::string acceleration_filename, double unit_of_acceleration, std::string displacement_filename,
    double unit_of_displacement, double sv_incident_angle, double add_compensation_time, double source_global_x,
    double source_global_y, double source_global_z, std::string soil_profile_filename, int soil_surface_axis,
    double soil_surface_axis_exp, double unit_of_vs_and_vp, double unit_rho, double unit_damp, double unit_thickness)
{
    return add_input_signal(true, "add wave field type Inclined_Plane_Wave", number,
                            anticlockwise_angle_from_axis, anticlockwise_angle_from_axis_angle, acceleration_filename,
                            unit_of_acceleration, displacement_filename, unit_of_displacement, sv_incident_angle,
                            add_compensation_time, {source_global_x, source_global_y, source_global_z},
                            soil_profile_filename, soil_surface_axis, soil_surface_axis_exp, unit_of_vs_and_vp,
                            unit_rho, unit_damp, unit_thickness);
}

int add_wave_field_inclined_plane_P_wave_input_signal(
    int number, int anticlockwise_angle_from_axis, double anticlockwise_angle_from_axis_angle,
    std::string acceleration_filename, double unit_of_acceleration, std::string displacement_filename,
    double unit_of_displacement, double p_incident_angle, double add_compensation_time, double source_global_x,
    double source_global_y, double source_global_z, std::string soil_profile_filename, int soil_surface_axis,
    double soil_surface_axis_exp, double unit_of_vs_and_vp, double unit_rho, double unit_damp, double unit_thickness)
{
    return add_input_signal(false, "add wave field type Inclined_Plane_Wave", number,
                            anticlockwise_angle_from_axis, anticlockwise_angle_from_axis_angle, acceleration_filename,
                            unit_of_acceleration, displacement_filename, unit_of_displacement, p_incident_angle,
                            add_compensation_time, {source_global_x, source_global_y, source_global_z},
                            soil_profile_filename, soil_surface_axis, soil_surface_axis_exp, unit_of_vs_and_vp,
                            unit_rho, unit_damp, unit_thickness);
}

namespace {
// The motions of the field at the nodes of the DRM file `hdf5_file`,
// written into `writing` (its copy, or itself); 0, or -1 after a message.
// `checkOnly`: `writing` is read only, and the checks of its layer made
// (its coordinates and lists of nodes, each node below the soil surface),
// the refusals that cost little, before the statement's other work.
int writeMotions(InclinePlaneWaveField& field, int InclinedWaveField_tag, const std::string& hdf5_file,
                 const std::string& writing, bool checkOnly = false);
}  // namespace

int generate_DRM_motion_file_from_inclined_wave_field(int InclinedWaveField_tag, std::string hdf5_file)
{
    // The wave field first, then the file: a statement with neither names
    // the wave field it lacks.
    // Looked up without the store's own line, which names the store.
    const bool shortForm =
        statement_as_written(inclinedFileCommand).find("inclined wave field") == std::string::npos;
    fileCommand = shortForm ? shortFileCommand : inclinedFileCommand;
    const auto* stored = theDomain.getInclineWaveFields();
    const auto found = stored->find(InclinedWaveField_tag);
    InclinePlaneWaveField* field = found == stored->end() ? nullptr : found->second.get();
    if (field == nullptr) {
        std::cerr << " Inclined wave field # " << InclinedWaveField_tag << " is not defined!" << std::endl;
        const std::string other = otherKindWaveFieldLine(theDomain, InclinedWaveField_tag, true);
        std::cerr << "Error: (" << fileCommand << ") ";
        if (!other.empty())
            std::cerr << other
                      << (shortForm ? " (written without a direction, it is the short form of " +
                                          std::string(inclinedFileCommand) + ", which takes"
                                    : std::string(" (it takes"))
                      << " the inclined plane waves of type Inclined_Plane_Wave): write the "
                      << "motions of a vertically travelling field at the nodes of the DRM file with generate domain "
                         "reduction method motion file from wave field No "
                      << InclinedWaveField_tag << " in direction ux soil_surface at z = ...*m hdf5_file = \""
                      << hdf5_file << "\"; (its direction and soil surface given)";
        else
            std::cerr << "inclined wave field No " << InclinedWaveField_tag << " does not exist"
                      << (shortForm ? " (written without a direction, this statement is the short form of " +
                                          std::string(inclinedFileCommand) + ")"
                                    : std::string())
                      << ": add it (add wave "
                      << "field No " << InclinedWaveField_tag << " type Inclined_Plane_Wave ...) before this statement";
        std::cerr << "; nothing is written." << std::endl;
        note_wave_field_not_restored(InclinedWaveField_tag);
        return -1;
    }
    bool replace = false;
    if (!check_hdf5_file_validity(hdf5_file, fileCommand, replace))
        return -1;
    if (!field->ready_for_motions(fileCommand)) {
        fileFailure(hdf5_file, "inclined wave field # " + std::to_string(InclinedWaveField_tag) + " has no motions");
        return -1;
    }
    // The motions go into a copy of the file, which takes its place once it
    // reads whole.
    const FileRewrite::Changes changes{{"Displacements", "Accelerations", "Time"},
                                       {},
                                       {"Accelerations", "Displacements", "Time", "DRM Forces"},
                                       drm_file_datasets()};
    // The layer's own refusals first: they cost little, where the read of
    // every other dataset before the work costs as much as the file.
    if (writeMotions(*field, InclinedWaveField_tag, hdf5_file, hdf5_file, true) < 0)
        return -1;
    FileRewrite rewrite(hdf5_file);
    if (const std::string why = rewrite.begin(true, &changes); !why.empty()) {
        fileFailure(hdf5_file, "the DRM file " + hdf5_file + " " + why);
        return -1;
    }
    if (replace)
        delete_motion_datasets(rewrite.path());
    if (writeMotions(*field, InclinedWaveField_tag, hdf5_file, rewrite.path()) < 0)
        return -1;
    if (const std::string why = rewrite.install(changes); !why.empty()) {
        std::cerr << "Error: (" << fileCommand << ") " << why << "." << std::endl;
        return -1;
    }
    std::cout << "Done with generation of DRM motion!! The motions of wave field No " << InclinedWaveField_tag
              << " are written to " << hdf5_file << std::endl;
    return 1;
}

namespace {

// The motions of the inclined field at every node of the DRM file `name`,
// written into `writing` (the file itself, or its copy): 1, or -1 after a
// message. Every handle is closed when it returns.
int writeMotions(InclinePlaneWaveField& fieldRef, int InclinedWaveField_tag, const std::string& hdf5_file,
                 const std::string& writing, bool checkOnly)
{
    InclinePlaneWaveField* field = &fieldRef;
    const hsize_t Nt = static_cast<hsize_t>(field->get_Ntime());
    const std::vector<double> times = field->get_times();
    const bool harmonic = field->getTagWaveType() == -1;

    QuietHDF5 quiet;
    HDF5Handle access(checkOnly ? H5Pcreate(H5P_FILE_ACCESS) : guardedFileAccess(), H5Pclose);
    HDF5Handle file(openHdf5File(writing.c_str(), checkOnly ? H5F_ACC_RDONLY : H5F_ACC_RDWR, access), H5Fclose);
    if (!file.valid()) {
        printHDF5Errors();
        fileFailure(hdf5_file, checkOnly ? "the file cannot be opened" : "the file cannot be opened for writing");
        return -1;
    }
    std::vector<double> coordinates;
    if (!readCoordinates(file, hdf5_file, coordinates))
        return -1;
    const hsize_t M = coordinates.size() / 3;
    // The DRM patterns take the motions of the nodes of "DRM Nodes" row by
    // row: a file listing another count of nodes would be refused there.
    std::vector<int> tags;
    const LinkState listsNodes = linkState(file, "DRM Nodes");
    if (listsNodes == LinkState::unreadable) {
        fileFailure(hdf5_file, "its list of datasets cannot be read where it would name \"DRM Nodes\": the file is damaged");
        return -1;
    }
    if (listsNodes == LinkState::present) {
        HDF5Handle nodes(hdf5_storage::openDataset(file, "DRM Nodes"), H5Dclose);
        HDF5Handle space(nodes.valid() ? H5Dget_space(nodes) : H5I_INVALID_HID, H5Sclose);
        const hssize_t listed = space.valid() ? H5Sget_simple_extent_npoints(space) : -1;
        if (listed != static_cast<hssize_t>(M)) {
            fileFailure(hdf5_file, "\"Coordinates\" holds " + std::to_string(coordinates.size()) +
                                       " entries, the coordinates of " + std::to_string(M) +
                                       " nodes, but \"DRM Nodes\" lists " + std::to_string(listed) + " nodes");
            return -1;
        }
        if (const std::string why = hdf5_storage::fault(nodes); !why.empty()) {
            fileFailure(hdf5_file, "the dataset \"DRM Nodes\" " + why);
            return -1;
        }
        // (Its tags name the nodes in the messages below; a list the file
        // holds and that does not read is its damage, which a DRM load
        // would refuse.)
        tags.resize(M);
        hdf5_storage::Reading reading(nodes);
        if (M > 0 && !datasetWritten(nodes))
            tags.clear();
        else if (M > 0 && H5Dread(nodes, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, tags.data()) < 0) {
            fileFailure(hdf5_file, "the dataset \"DRM Nodes\" " + reading.failure());
            return -1;
        }
    }
    // A DRM load reads a flag of each node of "DRM Nodes" from "Is Boundary
    // Node": a file whose lists are of other lengths cannot be read back.
    const LinkState flagsNodes = linkState(file, "Is Boundary Node");
    if (flagsNodes == LinkState::unreadable) {
        fileFailure(hdf5_file, "its list of datasets cannot be read where it would name \"Is Boundary Node\": the file is damaged");
        return -1;
    }
    if (flagsNodes == LinkState::present) {
        HDF5Handle flags(hdf5_storage::openDataset(file, "Is Boundary Node"), H5Dclose);
        HDF5Handle space(flags.valid() ? H5Dget_space(flags) : H5I_INVALID_HID, H5Sclose);
        const hssize_t listed = space.valid() ? H5Sget_simple_extent_npoints(space) : -1;
        if (listed < 0) {
            fileFailure(hdf5_file, "the dataset \"Is Boundary Node\" cannot be opened: the file is damaged");
            return -1;
        }
        if (listed != static_cast<hssize_t>(M)) {
            fileFailure(hdf5_file, "\"Coordinates\" holds the coordinates of " + std::to_string(M) +
                                       " nodes, but \"Is Boundary Node\" flags " + std::to_string(listed) +
                                       ": the file's lists of DRM nodes are of other lengths");
            return -1;
        }
    }
    if (M == 0) {
        fileFailure(hdf5_file, "\"Coordinates\" holds no node: the file lists no DRM node to give a motion to");
        return -1;
    }
    // The field's motion is that of the soil below its surface: a node above
    // it has none (its depth read as a distance would give it the motion of
    // a node as far below). A coordinate at the surface to round-off is at it.
    {
        static const char* const axes[] = {"x", "y", "z"};
        const int axis = field->get_soil_surface_axis();
        const double surface = field->get_soil_surface_location();
        const double atSurface = 1e-9 * std::max(1.0, std::fabs(surface));
        std::vector<std::string> above;
        double highest = 0.0;
        for (hsize_t k = 0; axis >= 1 && axis <= 3 && k < M; ++k) {
            const double height = coordinates[3 * k + static_cast<hsize_t>(axis - 1)] - surface;
            if (height <= atSurface)
                continue;
            above.push_back(tags.empty() ? "# " + std::to_string(k + 1) + " of the file" : std::to_string(tags[k]));
            highest = std::max(highest, height);
        }
        if (!above.empty()) {
            std::ostringstream s;
            s << above.size() << " of the " << M << " DRM nodes lie above the soil surface at " << axes[axis - 1]
              << " = " << surface << " m of inclined wave field # " << InclinedWaveField_tag << " (node"
              << (above.size() == 1 ? " " : "s ");
            for (std::size_t i = 0; i < above.size() && i < 5; ++i) s << (i > 0 ? ", " : "") << above[i];
            s << (above.size() > 5 ? ", ..." : "") << ", up to " << axes[axis - 1] << " = " << surface + highest
              << " m, " << highest << " m above it): the wave field gives the motion below its surface only, "
              << "depths being measured down from it; give the field's soil surface at or above the top of the "
              << "DRM layer (soil_surface at " << axes[axis - 1] << " = " << surface + highest
              << "*m), or a DRM layer within the soil";
            fileFailure(hdf5_file, s.str());
            return -1;
        }
    }

    if (checkOnly)
        return 0;
    // The file is another program's: no write may fail half-way on a full disk.
    const double values = 2.0 * 3.0 * static_cast<double>(M) * static_cast<double>(Nt) + static_cast<double>(Nt);
    const double bytes = values * sizeof(double) * (1.0 + 1.0 / 64.0) + 64.0 * 1024.0;
    if (!reserveFileRoom(file, bytes)) {
        fileFailure(hdf5_file, "a motion cannot be written: " + roomShortage(hdf5_file, bytes));
        return -1;
    }
    MotionDatasets datasets(file, hdf5_file);
    const hsize_t extent[2] = {3 * M, Nt};
    const hid_t displacements = datasets.create("Displacements", 2, extent);
    const hid_t accelerations = displacements < 0 ? displacements : datasets.create("Accelerations", 2, extent);
    const hid_t time = accelerations < 0 ? accelerations : datasets.create("Time", 1, &Nt);
    if (time < 0)
        return -1;

    // One node at a time: its block of three rows of each motion.
    std::vector<double> acc(3 * Nt), dis(3 * Nt);
    for (hsize_t k = 0; k < M; ++k) {
        const std::array<double, 3> point{coordinates[3 * k], coordinates[3 * k + 1], coordinates[3 * k + 2]};
        const int computed = harmonic ? field->compute_motion_at_location(point, acc, dis, 0)
                                      : field->compute_motion_at_location_time_signal(point, acc, dis, 0);
        if (computed < 0) {
            fileFailure(hdf5_file, "no motion for DRM node # " + std::to_string(k + 1));
            return -1;
        }
        // Far below the soil surface the waves are out of range of a double:
        // a motion that is no number is not written.
        const auto finite = [](const std::vector<double>& v) {
            return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
        };
        if (!finite(acc) || !finite(dis)) {
            std::ostringstream at;
            at << "the motion of DRM node # " << k + 1 << " at (" << point[0] << ", " << point[1] << ", " << point[2]
               << ") m is not a finite number: the node lies so far from the soil surface that the waves there are "
                  "out of range of a double (check the soil surface given with the field)";
            fileFailure(hdf5_file, at.str());
            return -1;
        }
        if (Nt > 0 && (!datasets.write(displacements, 3 * k, 3, Nt, dis.data()) ||
                       !datasets.write(accelerations, 3 * k, 3, Nt, acc.data())))
            return -1;
        std::cout << "Compute motion for DRM node # " << k + 1 << " / " << M << " ." << std::endl;
        // A request to end the run leaves the file as it was.
        if (stop_request::pending != 0) {
            fileFailure(hdf5_file, "the run is asked to end");
            return -1;
        }
    }
    if (Nt > 0 && !datasets.write(time, 0, 1, Nt, times.data()))
        return -1;
    if (!datasets.keep())
        return -1;
    // The file closed here: a close that fails (the library stores what it
    // kept of the file) is told as a write that failed.
    if (!file.reset()) {
        writeFailure(hdf5_file, "the motions cannot be stored");
        return -1;
    }
    return 1;
}

}  // namespace
