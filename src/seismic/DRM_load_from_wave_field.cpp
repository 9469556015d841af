/*
 * Feeds a DRM load pattern with free-field motion computed by wave fields instead of motion read
 * from the DRM file, and can write that motion, or the forces formed from it, back into the file.
 * Wave fields are attached by direction first; initialize() then opens the file, and readTimes()
 * turns node coordinates into depths, has the fields compute at those depths and takes the first
 * field's time axis. From then on the array of depths is the key by which forces, peaks and the
 * writers look up accelerations. The two writers need a file opened as writable, and on a failure
 * they take out the datasets they made. record() saves and restores the pattern, and only a
 * restored pattern owns its wave fields.
 */
#include "seismic/DRM_load_from_wave_field.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/HDF5Handle.h"
#include "domain/Node.h"
#include "numerics/ID.h"
#include "seismic/WaveField.h"

VESK_REGISTER(LoadPattern, DRM_load_from_wave_field, 310001);

namespace {

const char* const slotNames[3] = {"ux", "uy", "uz"};

// Rows of the motion datasets written with one call: about 16 MB of values.
hsize_t rowsPerWrite(hsize_t columns)
{
    // A multiple of 3, so that a block holds whole nodes, and at least one node however long the
    // record is. For 1000 columns it is 3 * (2000000 / 3000) = 1998 rows; for 1000000 columns the
    // division gives 0 and the result is 3. The inner max keeps an empty time axis from dividing
    // by zero.
    return std::max<hsize_t>(3, 3 * (2000000 / (3 * std::max<hsize_t>(columns, 1))));
}

// An empty series passes as finite; nodeAccelerations() and the motion writer test for an empty
// one themselves.
bool allFinite(std::span<const double> series)
{
    return std::all_of(series.begin(), series.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

// Has no wave field yet, so initialize() refuses it until record() or add_wave_field() supplies
// one.
DRM_load_from_wave_field::DRM_load_from_wave_field() : DRM_load_from_wave_field(0, 2, 0.0, std::string(), 1.0) {}

// Opens nothing: the file is first touched through initialize(), which also checks the depth axis,
// so a wrong axis is accepted here and reported there.
DRM_load_from_wave_field::DRM_load_from_wave_field(int tag, int depth_axis, double surface_location,
                                                   std::string HDF5filename, double cFactor)
    : DRMMotionPattern(tag, DRM_load_from_wave_field::classTag, std::move(HDF5filename), cFactor, {}),
      depth_axis(depth_axis),
      surface_location(surface_location)
{
    marksNodes = false;
}

DRM_load_from_wave_field::~DRM_load_from_wave_field()
{
    // The file closes before the wave fields the pattern may own go.
    clean_all_data();
}

// ---- wave fields ---------------------------------------------------------

int DRM_load_from_wave_field::add_wave_field(int direction, WaveField* field)
{
    // The pattern stores the pointer without taking ownership, so the field has to live as long as
    // the pattern uses it. One field may be given to several directions; distinctFields() then
    // keeps it from being computed more than once.
    if (direction < 0 || direction > 2) {
        std::cerr << " ERROR!!! DRM_load_from_wave_field: direction # " << direction
                  << " is none of ux, uy and uz (0, 1, 2); the wave field is not added \n";
        return -1;
    }
    // A taken direction is refused rather than replaced, and the field already there stays in use.
    if (wave_fields[direction] != nullptr) {
        std::cerr << " ERROR!!! DRM_load_from_wave_field direct # " << slotNames[direction]
                  << " already has wave field \n";
        return -1;
    }
    wave_fields[direction] = field;
    return 0;
}

// Null stands both for a direction without a field and for a direction outside 0 to 2.
WaveField* DRM_load_from_wave_field::wave_field(int direction) const
{
    return direction >= 0 && direction < 3 ? wave_fields[direction] : nullptr;
}

// The null test matters: without it a null argument would match any empty direction and count as
// used.
bool DRM_load_from_wave_field::uses(const WaveField* field) const
{
    return field != nullptr && std::find(wave_fields.begin(), wave_fields.end(), field) != wave_fields.end();
}

// Keeps the order ux, uy, uz and drops empty directions and repeats. With field 4 on ux and uy and
// field 7 on uz it gives 4, 7.
std::vector<WaveField*> DRM_load_from_wave_field::distinctFields() const
{
    std::vector<WaveField*> fields;
    for (WaveField* field : wave_fields)
        if (field != nullptr && std::find(fields.begin(), fields.end(), field) == fields.end())
            fields.push_back(field);
    return fields;
}

// The first field in the order ux, uy, uz is the reference for the time axis: readTimes() copies
// its times and compares the other fields' steps with its step.
WaveField* DRM_load_from_wave_field::firstField() const
{
    for (WaveField* field : wave_fields)
        if (field != nullptr)
            return field;
    return nullptr;
}

// Before the file is read the pattern has no time axis of its own, so the step comes from the
// first wave field. After initialisation, or when that field has fewer than two times and hence no
// step, the base class answers.
double DRM_load_from_wave_field::getRecordStep() const
{
    if (isInitialized() || firstField() == nullptr || firstField()->get_Ntime() < 2)
        return DRMInputPattern::getRecordStep();
    return firstField()->get_time_step();
}

// Chooses its source by the same conditions as getRecordStep(), so that step and end describe the
// same time axis.
double DRM_load_from_wave_field::getRecordEnd() const
{
    if (isInitialized() || firstField() == nullptr || firstField()->get_Ntime() < 2)
        return DRMInputPattern::getRecordEnd();
    return firstField()->get_end_time();
}

// Positive below the surface and negative above it, the axis pointing upwards: with the surface at
// 10, a node at 4 has depth 6 and a node at 12 has depth -2. The node must exist in the domain,
// and the axis must have passed the check in initialize(), since it indexes the coordinates.
double DRM_load_from_wave_field::nodeTag2depth(int nodeTag) const
{
    return surface_location - getDomain()->getNode(nodeTag)->getCrds()(depth_axis);
}

// ---- initialisation ------------------------------------------------------

int DRM_load_from_wave_field::initialize(bool writable, const std::string& path)
{
    // Both checks come before the file is opened, so a pattern that cannot give motions leaves the
    // file untouched.
    if (firstField() == nullptr) {
        error("pattern " + std::to_string(getTag()) +
              " has no wave field: the free-field motions of the DRM file \"" + HDF5filename +
              "\" cannot be computed");
        return -1;
    }
    // The axis indexes node coordinates and the axis names in readTimes(), so a value outside 0 to
    // 2 must not get past this point.
    if (depth_axis < 0 || depth_axis > 2) {
        error("the soil surface normal of pattern " + std::to_string(getTag()) + " is axis " +
              std::to_string(depth_axis) + "; it must be 0, 1 or 2 (x, y or z)");
        return -1;
    }
    // Remembered for readyToWrite(), which lets the writers run only on a file that was opened for
    // writing.
    fileWritable = writable;
    return openAndRead(writable, path);
}

bool DRM_load_from_wave_field::readTimes()
{
    std::cout << messageHead() << " : " << "number_of_local_elements=" << Nelements << std::endl
              << messageHead() << " : " << "elements_accounted_for=" << NelementsFound << " of "
              << Nelements << std::endl
              << messageHead() << " : " << "Found " << NDRM_points << " nodes\n";

    // One depth per entry of DRMNodes, in the same order: index c means the same node in both
    // arrays, and nodetag2index leads to it from a node tag.
    depths.resize(DRMNodes.size());
    for (std::size_t c = 0; c < DRMNodes.size(); ++c)
        depths[c] = nodeTag2depth(DRMNodes[c]);
    // A wave field gives motions at depths below its surface: a node above
    // it has no free-field motion (read at its distance from the surface, it
    // would take the motion of the node as far below). Coordinates typed to
    // the surface's level to round-off are at it.
    const double atSurface = 1e-9 * std::max(1.0, std::fabs(surface_location));
    std::vector<int> above;
    double highest = 0.0;
    for (std::size_t c = 0; c < DRMNodes.size(); ++c) {
        // All nodes are examined before anything is refused, so that the message can give the
        // count and the highest one. With the surface at 100 and nodes at 101 and 102, highest
        // becomes 2 and the message proposes a surface at 102.
        if (depths[c] < -atSurface) {
            above.push_back(DRMNodes[c]);
            highest = std::max(highest, -depths[c]);
        }
        // Brings round-off negatives to exactly 0, so that no wave field is asked for a depth
        // above its surface. It has to come before the depths are handed to the fields, because
        // later lookups pass these same values again.
        depths[c] = std::max(depths[c], 0.0);
    }
    if (!above.empty()) {
        static const char* const axes[] = {"x", "y", "z"};
        std::ostringstream s;
        s << above.size() << " of the " << DRMNodes.size() << " DRM nodes of \"" << HDF5filename
          << "\" lie above the soil surface at " << axes[depth_axis] << " = " << surface_location
          << " m" << (getTag() > 0 ? " of load No " + std::to_string(getTag()) : std::string()) << " (node"
          << (above.size() == 1 ? " " : "s ");
        // At most five tags are listed, followed by an ellipsis when there are more, so that a
        // wrongly placed surface does not print the whole layer.
        for (std::size_t i = 0; i < above.size() && i < 5; ++i) s << (i > 0 ? ", " : "") << above[i];
        s << (above.size() > 5 ? ", ..." : "") << ", up to " << axes[depth_axis] << " = " << surface_location + highest
          << " m, " << highest << " m above it): a wave field gives the motion below its surface only, depths "
          << "being measured down from it; give the soil surface at or above the top of the DRM layer "
          << "(soil_surface at " << axes[depth_axis] << " = " << surface_location + highest << "*m), or a DRM "
          << "layer within the soil";
        error(s.str());
        return false;
    }

    const std::vector<WaveField*> fields = distinctFields();
    // Each distinct field goes through the same order: all depths are registered, then it
    // computes, then its results are checked. Depths have to be known before compute(), and a
    // field that serves two directions passes through here once.
    for (WaveField* field : fields) {
        for (std::size_t c = 0; c < DRMNodes.size(); ++c) {
            if (field->add_compute_depth(depths[c]) < 0) {
                error("wave field # " + std::to_string(field->getTag()) + " cannot give the motion at the depth " +
                      std::to_string(depths[c]) + " of DRM node " + std::to_string(DRMNodes[c]));
                return false;
            }
        }
        field->integrates_accelerations_twice();
        if (field->compute() < 0) {
            error("wave field # " + std::to_string(field->getTag()) + " cannot be computed");
            return false;
        }
        // Far below the column the up-going wave, damped on its way up, is
        // beyond any double: the motions there are no numbers, and a pattern
        // or a file made of them would carry NaN.
        for (std::size_t c = 0; c < DRMNodes.size(); ++c) {
            const std::span<const double> a = field->get_acc_by_depth(depths[c]);
            const std::span<const double> u = field->get_dis_by_depth(depths[c]);
            // Displacements are tested as well as accelerations, though the forces and the written
            // motions start from the accelerations.
            if (allFinite(a) && allFinite(u))
                continue;
            std::ostringstream s;
            s << "wave field # " << field->getTag() << " gives motions that are not finite numbers at the depth "
              << depths[c] << " m of DRM node " << DRMNodes[c]
              << " (the wave is out of range of a double that deep; depths are measured from the soil surface, "
                 "given at "
              << surface_location << " m)";
            error(s.str());
            return false;
        }
    }

    // Comes after the finite check, so the warning is judged on usable numbers. It does not stop
    // the initialisation: a load of zero is allowed.
    warnOfStillFields(fields);

    WaveField* first = firstField();
    const std::vector<double>& times = first->get_times();
    // Every wave field is read on the first one's time axis.
    for (WaveField* field : fields) {
        const double dt = field->get_time_step(), dt0 = first->get_time_step();
        // Written as a negated comparison so that a step that is NaN is refused too. For a first
        // step of 0.01 s the others may differ by up to 1e-11 s. Only the steps are compared, not
        // the lengths: a record shorter than the first one is continued with zeros where it is
        // used.
        if (!(std::fabs(dt - dt0) <= 1e-9 * std::fabs(dt0))) {
            std::ostringstream s;
            s << "wave fields # " << first->getTag() << " and # " << field->getTag()
              << " have different time steps (" << dt0 << " s and " << dt
              << " s); the motions of one pattern share one time axis";
            error(s.str());
            return false;
        }
    }
    Times = Vector(static_cast<int>(times.size()));
    std::copy(times.begin(), times.end(), Times.getData());
    if (!acceptTimes("the time axis of wave field # " + std::to_string(first->getTag())))
        return false;

    return true;
}

// Returns at the first acceleration that is not exactly 0, so one moving field at one depth is
// enough to keep it silent. The comparison has no tolerance: a very weak motion is still a motion.
void DRM_load_from_wave_field::warnOfStillFields(const std::vector<WaveField*>& fields) const
{
    // The forces take the fields' accelerations, from rest at 0: none that
    // moves at any DRM node's depth gives none.
    for (WaveField* field : fields)
        for (const double depth : depths) {
            const std::span<const double> a = field->get_acc_by_depth(depth);
            if (std::any_of(a.begin(), a.end(), [](double value) { return value != 0.0; }))
                return;
        }
    std::ostringstream s;
    s << messageHead() << " - WARNING: the free-field acceleration of ";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const WaveField& field = *fields[i];
        // Joins the names as a sentence: fields 1, 2 and 3 read "wave field No 1, of wave field No
        // 2 and of wave field No 3".
        s << (i == 0 ? "" : i + 1 == fields.size() ? " and of " : ", of ") << "wave field No " << field.getTag();
        if (!field.accelerationRecord().empty())
            s << " (records \"" << field.accelerationRecord() << "\" and \"" << field.displacementRecord() << "\")";
    }
    s << " is 0 at the depth of every one of the " << DRMNodes.size() << " DRM nodes of \"" << HDF5filename
      << "\", at every time: the DRM forces are 0"
      << (getTag() > 0 ? " and the model does not move by the load" : ", and so are the motions written")
      << ". If the wave field should carry an earthquake, give it its records again.";
    std::cerr << s.str() << std::endl;
}

// ---- forces --------------------------------------------------------------

bool DRM_load_from_wave_field::nodeAccelerations(int nodeTag, int c, int first, int count)
{
    // Fills three rows of the shared buffer, one per direction and windowLength values apart, with
    // the accelerations of steps first to first + count - 1. Each row is cleared before it is
    // filled, so a direction without a wave field gives zeros and not the values of the node
    // before. count must not exceed windowLength, or a row would run into the next.
    for (int d = 0; d < 3; ++d) {
        double* row = buffer + d * windowLength;
        std::fill(row, row + count, 0.0);
        WaveField* field = wave_fields[d];
        if (field == nullptr)
            continue;
        const std::span<const double> a = field->get_acc_by_depth(depths[c]);
        if (a.empty()) {
            error("wave field # " + std::to_string(field->getTag()) + " gives no motion at the depth of DRM node " +
                  std::to_string(nodeTag));
            return false;
        }
        // Steps past the end of a shorter record read 0: the ground at rest.
        const std::size_t start = static_cast<std::size_t>(first);
        // The test also keeps the unsigned difference below from wrapping round. With 120 values,
        // first = 100 and count = 50, the 20 remaining values are copied and the other 30 stay 0;
        // with first = 130 the whole row stays 0.
        if (start < a.size())
            std::copy_n(a.begin() + static_cast<std::ptrdiff_t>(start),
                        std::min(static_cast<std::size_t>(count), a.size() - start), row);
    }
    return true;
}

// Raises each entry of peaks to the largest absolute acceleration at that step over all fields and
// depths. Entries are only ever raised, so what the caller put in them counts as a lower bound.
bool DRM_load_from_wave_field::formMotionPeaks(std::vector<double>& peaks)
{
    // Works on a sorted copy because depths must keep the order of DRMNodes. Nodes of one level
    // share a depth, so dropping equal values saves going through the same series once per node.
    std::vector<double> distinct = depths;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (WaveField* field : distinctFields())
        for (const double depth : distinct) {
            const std::span<const double> a = field->get_acc_by_depth(depth);
            // Bounded by both lengths: steps past the end of a short record leave their peak as it
            // was, and samples beyond the time axis are ignored.
            for (std::size_t i = 0; i < a.size() && i < peaks.size(); ++i)
                peaks[i] = std::max(peaks[i], std::fabs(a[i]));
        }
    return true;
}

bool DRM_load_from_wave_field::initialMotion(int, int, double u0[3], double v0[3])
{
    // The model starts at rest and undeformed, and so does the free field:
    // the field's own first displacement carries the displacement record's
    // end back to the start where that record does not end at rest (its
    // transfer is periodic), and a layer started displaced would jolt the
    // model at the first step.
    for (int d = 0; d < 3; ++d)
        u0[d] = v0[d] = 0.0;
    return true;
}

// ---- writing -------------------------------------------------------------

bool DRM_load_from_wave_field::readyToWrite(const char* writer) const
{
    // Reports the refusal itself, so the writers return -1 without a message of their own.
    if (is_initialized && fileWritable && id_file >= 0)
        return true;
    error(std::string(writer) + ": the DRM file \"" + HDF5filename +
          "\" has not been read and opened for writing (initialize(true)); nothing is written");
    return false;
}

// The text starts with its own punctuation, to be appended directly to a message. Call it right
// after the failing library call, before another HDF5 call can replace the recorded reason.
std::string DRM_load_from_wave_field::writeFailure() const
{
    const LibraryFailure failed = libraryFailure();
    return failed.source == FailureSource::file ? ": " + structureRefusesWrites(HDF5filename, failed.reason)
                                                : " (" + failed.reason + ")";
}

// Makes a dataset of fixed size, its maximum extent being its extent, and returns an open handle
// that the caller must close. An invalid handle means that the failure has been reported. Cells
// not yet written read as 0 through the fill value.
hid_t DRM_load_from_wave_field::createConstantLengthDoubleArray(int rank, const hsize_t* extent,
                                                                const std::string& name, hsize_t columnsPerChunk)
{
    QuietHDF5 quiet;
    // Refusing an existing name also protects it from the clean-up: the caller lists a dataset for
    // removal only after this method has made it.
    if (H5Lexists(id_file, name.c_str(), H5P_DEFAULT) > 0) {
        error("the DRM file \"" + HDF5filename + "\" already holds a dataset \"" + name +
              "\"; it is not overwritten");
        return H5I_INVALID_HID;
    }
    // Checksummed: a chunk damaged on disk is refused when the file is read.
    HDF5Handle creation = checksummedCreation(rank, extent, columnsPerChunk);
    const double zero = 0.0;
    HDF5Handle space(H5Screate_simple(rank, extent, extent), H5Sclose);
    hid_t dataset = H5I_INVALID_HID;
    if (creation.valid() && space.valid() && H5Pset_fill_value(creation, H5T_NATIVE_DOUBLE, &zero) >= 0)
        dataset = H5Dcreate2(id_file, name.c_str(), H5T_NATIVE_DOUBLE, space, H5P_DEFAULT, creation, H5P_DEFAULT);
    if (dataset < 0)
        error("the dataset \"" + name + "\" cannot be made in the DRM file \"" + HDF5filename + "\"" + writeFailure());
    return dataset;
}

// The file is another program's (its DRM elements and nodes): no write may
// fail half-way on a full disk and leave it unreadable. Room for `values`
// doubles, with the checksums and the library's metadata, is taken first.
bool DRM_load_from_wave_field::roomFor(double values)
{
    // The values at 8 bytes each, plus one sixty-fourth, plus 64 KiB. For 1000000 values that is
    // 8125000 + 65536 = 8190536 bytes.
    const double bytes = values * sizeof(double) * (1.0 + 1.0 / 64.0) + 64.0 * 1024.0;
    if (reserveFileRoom(id_file, bytes))
        return true;
    error("the DRM file \"" + HDF5filename + "\" cannot take the motions: " + roomShortage(HDF5filename, bytes) +
          "; nothing is written");
    return false;
}

// Digest k belongs to dataset k of the list, so the array needs at least as many entries as the
// list. The datasets must still be open, which is why both writers call this after the last block
// and before closing.
bool DRM_load_from_wave_field::keepDigests(const std::vector<std::pair<hid_t, std::string>>& made,
                                           const ContentDigest* digests)
{
    for (std::size_t k = 0; k < made.size(); ++k)
        if (!digests[k].writeTo(made[k].first)) {
            error("the digest of \"" + made[k].second + "\" cannot be kept in the DRM file \"" + HDF5filename + "\"" +
                  writeFailure());
            return false;
        }
    return true;
}

// Writes one block at the given row and column and adds it to the digest. memoryColumns is the
// distance between rows in data and may exceed the columns written: a last force block of 7
// columns in a buffer 666 wide takes the first 7 values of each 666. With rank 1, firstRow is not
// used and rows has to be 1, so that both selections hold the same number of values.
bool DRM_load_from_wave_field::writeConstantLengthDoubleArray(hid_t dataset, const std::string& name, int rank,
                                                              hsize_t firstRow, hsize_t firstColumn, hsize_t rows,
                                                              hsize_t columns, hsize_t memoryColumns,
                                                              const double* data, ContentDigest& digest)
{
    QuietHDF5 quiet;
    HDF5Handle fileSpace(H5Dget_space(dataset), H5Sclose);
    const hsize_t memoryExtent[2] = {rows, memoryColumns};
    HDF5Handle memory(H5Screate_simple(2, memoryExtent, memoryExtent), H5Sclose);
    const hsize_t origin[2] = {0, 0}, stride[2] = {1, 1}, count[2] = {1, 1}, block[2] = {rows, columns};
    const hsize_t start2[2] = {firstRow, firstColumn};
    const hsize_t start1[1] = {firstColumn}, stride1[1] = {1}, count1[1] = {1}, block1[1] = {columns};
    const bool selected =
        fileSpace.valid() && memory.valid() &&
        (rank == 2 ? H5Sselect_hyperslab(fileSpace, H5S_SELECT_SET, start2, stride, count, block)
                   : H5Sselect_hyperslab(fileSpace, H5S_SELECT_SET, start1, stride1, count1, block1)) >= 0 &&
        H5Sselect_hyperslab(memory, H5S_SELECT_SET, origin, stride, count, block) >= 0;
    if (!selected || H5Dwrite(dataset, H5T_NATIVE_DOUBLE, memory, fileSpace, H5P_DEFAULT, data) < 0) {
        error("writing \"" + name + "\" of the DRM file \"" + HDF5filename + "\" failed" + writeFailure());
        return false;
    }
    // Reached only after a successful write, so the digest covers what was handed to the file. A
    // two-dimensional block also passes the dataset's full column count, as its values are not
    // consecutive in the whole array.
    if (rank == 2) {
        hsize_t extent[2] = {0, 0};
        H5Sget_simple_extent_dims(fileSpace, extent, nullptr);
        digest.addBlock(data, firstRow, firstColumn, rows, columns, memoryColumns, extent[1]);
    } else {
        digest.add(data, firstColumn, static_cast<std::size_t>(columns));
    }
    return true;
}

// Takes out just the datasets in the list. If the file already holds a "Time", the new
// "Accelerations" and "Displacements" are deleted again and the old "Time" stays. Handles that
// were already closed are marked invalid and skipped, but their links are still removed.
void DRM_load_from_wave_field::removeDatasets(std::vector<std::pair<hid_t, std::string>>& made)
{
    QuietHDF5 quiet;
    for (auto& [dataset, name] : made) {
        if (dataset >= 0)
            H5Dclose(dataset);
        H5Ldelete(id_file, name.c_str(), H5P_DEFAULT);
    }
    made.clear();
}

int DRM_load_from_wave_field::write_DRM_motion_HDF5_file()
{
    // Returns 1 when all three datasets are stored and -1 otherwise.
    if (!readyToWrite("write_DRM_motion_HDF5_file"))
        return -1;
    std::cout << "Writing Motions: Accelerations, Displacements, and Time to HDF5 file " << HDF5filename << "\n"
              << "Writing ...................................................." << std::flush;
    // (Each failure is told below, once, in words of its own.)
    QuietHDF5 quiet;

    const hsize_t Nt = static_cast<hsize_t>(NumSteps);
    const hsize_t rows = 3 * static_cast<hsize_t>(listedNodes.size());
    const hsize_t extent[2] = {rows, Nt};
    std::vector<std::pair<hid_t, std::string>> made;
    auto failed = [&]() {
        std::cout << std::endl;
        removeDatasets(made);
        return -1;
    };
    // Two arrays of rows by steps and one time axis: 100 nodes and 2000 steps give (2 * 300 + 1) *
    // 2000 = 1202000 values. The room is asked for before any dataset is made.
    if (!roomFor((2.0 * static_cast<double>(rows) + 1.0) * static_cast<double>(Nt)))
        return failed();
    // Only the datasets made here are taken out again on a failure.
    for (const char* name : {"Accelerations", "Displacements", "Time"}) {
        const hid_t dataset = name[0] == 'T' ? createConstantLengthDoubleArray(1, &Nt, name)
                                             : createConstantLengthDoubleArray(2, extent, name);
        if (dataset < 0)
            return failed();
        made.emplace_back(dataset, name);
    }

    ContentDigest digests[3];
    // Row 3k + d: direction d of the node listed k-th, written a block of
    // whole nodes at a time.
    const hsize_t blockRows = std::min(rows, rowsPerWrite(Nt));
    std::vector<double> block(blockRows * Nt);
    // A row's accelerations where its wave field's record is shorter than
    // the time axis: the steps past its end read 0 (the ground at rest).
    std::vector<double> padded;
    for (int which = 0; which < 2; ++which) {
        for (hsize_t first = 0; first < rows; first += blockRows) {
            const hsize_t count = std::min(blockRows, rows - first);
            // The block is reused, so it is cleared each time; rows of a direction without a wave
            // field are skipped below and would otherwise keep the previous block's motion.
            std::fill(block.begin(), block.end(), 0.0);
            for (hsize_t r = 0; r < count; ++r) {
                const hsize_t row = first + r;
                // Row 7, for example, is 7 % 3 = 1, uy, of the node at 7 / 3 = 2, the third one
                // listed. listedNodes gives the row order of the file, while depths follows
                // DRMNodes, hence the lookup by tag below.
                WaveField* field = wave_fields[row % 3];
                if (field == nullptr)
                    continue;
                const int c = nodetag2index.at(listedNodes[row / 3]);
                const std::span<const double> series = field->get_acc_by_depth(depths[c]);
                if (series.empty()) {
                    error("wave field # " + std::to_string(field->getTag()) +
                          " gives no motion at the depth of DRM node " + std::to_string(listedNodes[row / 3]));
                    return failed();
                }
                // A record longer than the time axis is cut to it, and a shorter one leaves the
                // rest of its row at 0.
                const std::size_t given = std::min<std::size_t>(series.size(), Nt);
                double* target = block.data() + r * Nt;
                if (which == 0) {
                    std::copy_n(series.begin(), given, target);  // the rest of the row is 0
                    continue;
                }
                // The displacement the forces take: the acceleration's double
                // integral from rest at zero.
                const double* acceleration = series.data();
                if (given < Nt) {
                    padded.assign(Nt, 0.0);
                    std::copy_n(series.begin(), given, padded.begin());
                    acceleration = padded.data();
                }
                integrateFreeField(Times.getData(), acceleration, static_cast<int>(Nt), 0.0, 0.0, target);
            }
            if (!writeConstantLengthDoubleArray(made[which].first, made[which].second, 2, first, 0, count, Nt, Nt,
                                                block.data(), digests[which]))
                return failed();
        }
    }
    // Index 2 is "Time", the last one made. The digests are stored here because the handles are
    // closed next.
    if (!writeConstantLengthDoubleArray(made[2].first, "Time", 1, 0, 0, 1, Nt, Nt, Times.getData(), digests[2]) ||
        !keepDigests(made, digests))
        return failed();

    // (The first failure is told, as the library gives it.)
    std::string why;
    // The handle is replaced before the result is looked at, so removeDatasets() cannot close it a
    // second time. All the datasets are closed even after one fails, and the first reason is the
    // one kept.
    for (auto& entry : made)
        if (H5Dclose(std::exchange(entry.first, H5I_INVALID_HID)) < 0 && why.empty())
            why = writeFailure();
    if (why.empty() && H5Fflush(id_file, H5F_SCOPE_LOCAL) < 0)
        why = writeFailure();
    if (!why.empty()) {
        error("the motions could not be stored in the DRM file \"" + HDF5filename + "\"" + why);
        return failed();
    }
    std::cout << "Done ! " << std::endl;
    return 1;
}

int DRM_load_from_wave_field::write_DRM_force_HDF5_file()
{
    // Returns 1 or -1 as the motion writer does. It writes the pattern's own forces, step by step,
    // through the same window and interpolation methods that the pattern works with, and so it
    // changes the pattern's window as it goes.
    if (!readyToWrite("write_DRM_force_HDF5_file"))
        return -1;
    std::cout << "Writing DRM Forces to HDF5 file " << HDF5filename << "\n";
    // (Each failure is told below, once, in words of its own.)
    QuietHDF5 quiet;

    const hsize_t rows = 3 * static_cast<hsize_t>(listedNodes.size());
    const hsize_t extent[2] = {rows, static_cast<hsize_t>(NumSteps)};
    std::vector<std::pair<hid_t, std::string>> made;
    auto failed = [&]() {
        std::cout << std::endl;
        removeDatasets(made);
        return -1;
    };
    // The steps are walked in order as an analysis would apply them, from no
    // window; the columns of a window's length or more (about 16 MB of
    // values) are written at once, into chunks of as many columns.
    const hsize_t capacity = std::max<hsize_t>(windowLength, 2000000 / std::max<hsize_t>(rows, 1));
    if (!roomFor(static_cast<double>(rows) * static_cast<double>(NumSteps)))
        return failed();
    const hid_t dataset = createConstantLengthDoubleArray(2, extent, "DRM Forces", capacity);
    if (dataset < 0)
        return failed();
    made.emplace_back(dataset, "DRM Forces");

    // Forgets any window left from earlier use, so that the first step loads its own accelerations
    // instead of relying on old ones.
    DRMForces.Zero();
    step1 = step2 = 0;
    t1 = t2 = 0.0;
    std::vector<double> columns(rows * capacity);
    hsize_t firstColumn = 0, held = 0;
    ContentDigest digest;
    auto flush = [&]() {
        // An empty buffer counts as written, which lets the final call run whether or not the
        // steps filled the last buffer exactly. The start column is advanced after the write,
        // which still needs the old value.
        const bool written = held == 0 || writeConstantLengthDoubleArray(made[0].first, made[0].second, 2, 0,
                                                                         firstColumn, rows, held, capacity,
                                                                         columns.data(), digest);
        firstColumn += held;
        held = 0;
        return written;
    };

    Vector force(3);
    int shownPercent = -1;
    for (int i = 0; i < NumSteps; ++i) {
        if (!moveWindowTo(Times[i]))
            return failed();
        int k = 0;
        double alpha = 0.0;
        // Where no interval applies at this time the force stays zero, and the column is still
        // written, so column i belongs to step i throughout.
        const bool loaded = intervalAt(k, alpha);
        for (std::size_t j = 0; j < listedNodes.size(); ++j) {
            force.Zero();
            if (loaded && !loadOf(nodetag2index.at(listedNodes[j]), k, alpha, force)) {
                reportNotANumber(k, force, "j");
                error("a DRM force that is not a number; \"DRM Forces\" is not written");
                return failed();
            }
            for (int d = 0; d < 3; ++d)
                columns[(3 * j + d) * capacity + held] = force[d];
        }
        // With 1500 steps and a capacity of 666 this writes twice, and the flush after the loop
        // writes the remaining 168 columns.
        if (++held == capacity && !flush())
            return failed();

        // The bar moves with each whole per cent.
        const int percent = static_cast<int>(100.0 * i / NumSteps);
        // Starting from -1 makes the first step draw the bar; after that, steps within the same
        // per cent print nothing, which keeps long records from flooding the output.
        if (percent != shownPercent) {
            shownPercent = percent;
            const int b = static_cast<int>(50.0 * i / NumSteps);
            std::string bar(50, ' ');
            for (int p = 0; p < 50; ++p)
                bar[p] = p < b ? '=' : p == b ? '>' : ' ';
            std::cout << "\r[" << bar << "] " << percent << " %" << std::flush;
        }
    }
    // The remaining columns must be written before the digest is stored, or it would not cover
    // them.
    if (!flush() || !keepDigests(made, &digest))
        return failed();
    if (H5Dclose(std::exchange(made[0].first, H5I_INVALID_HID)) < 0 || H5Fflush(id_file, H5F_SCOPE_LOCAL) < 0) {
        error("the forces could not be stored in the DRM file \"" + HDF5filename + "\"" + writeFailure());
        return failed();
    }
    std::cout << std::endl << "Done ! " << std::endl;
    return 1;
}

// ---- copies and restart ----------------------------------------------------

LoadPattern* DRM_load_from_wave_field::getCopy()
{
    // The copy points to the same wave fields without owning them, also when this pattern owns its
    // own after a restore, so their owner has to outlive the copy's use of them. The copy does not
    // take over the opened file or the depths; it has to be initialised itself.
    auto* copy = new DRM_load_from_wave_field(getTag(), depth_axis, surface_location, HDF5filename, cFactor);
    for (int d = 0; d < 3; ++d)
        if (wave_fields[d] != nullptr)
            copy->add_wave_field(d, wave_fields[d]);
    return copy;
}

// One body serves both saving and restoring, so the order of the items cannot differ between them:
// file data, three flags, then the flagged fields. Received values go into locals first, and the
// pattern is changed only once everything has been read.
void DRM_load_from_wave_field::record(RecordIO& r)
{
    const bool sending = r.sending();
    FileRead read;
    int axis = depth_axis;
    double surface = surface_location;
    recordFile(r, read, axis, surface);
    int status[3];
    for (int d = 0; d < 3; ++d)
        status[d] = wave_fields[d] != nullptr ? 1 : 0;
    r.failingWith(sending ? "DRM_load_from_wave_field::sendSelf -- failed to send wave_fields_status\n"
                          : "DRM_load_from_wave_field::receiveSelf -- failed to receive wave_fields_status\n")
        .ints(status);
    // The restored pattern owns its wave fields; it computes them again when
    // it reads its file at its first application.
    std::array<std::unique_ptr<WaveField>, 3> fields;
    for (int d = 0; d < 3 && r.ok(); ++d) {
        if (status[d] == 0)
            continue;
        // Can only happen when receiving, since the flags set above are 0 or 1. Any other value is
        // refused before a wave field is read on the strength of it.
        if (status[d] != 1) {
            const std::string fault = "DRM_load_from_wave_field::receiveSelf -- the record's wave field flag of direction " +
                                      std::string(slotNames[d]) + " is " + std::to_string(status[d]) +
                                      ", neither 0 nor 1\n";
            r.refuse(fault.c_str());
            break;
        }
        r.failingWith(std::string(sending ? "DRM_load_from_wave_field::sendSelf -- failed to send"
                                          : "DRM_load_from_wave_field::receiveSelf -- failed to receive") +
                      " the wave field of direction " + slotNames[d] + "\n");
        // A field that serves two directions is recorded once for each, and comes back as two
        // separate objects.
        if (sending) {
            r.object(*wave_fields[d]);
        } else {
            fields[d] = std::make_unique<WaveField>();
            r.object(*fields[d]);
        }
    }
    // Sending ends here, and a failed read leaves the pattern as it was; the partly received
    // fields are freed with the local array.
    if (sending || !r.ok())
        return;
    takeFile(read);
    depth_axis = axis;
    surface_location = surface;
    // The pointers are cleared first because the next assignment destroys any fields owned until
    // now, which they may refer to. They are then set from the new owners, with null for a
    // direction that had no field.
    wave_fields = {};
    ownedFields = std::move(fields);
    for (int d = 0; d < 3; ++d)
        wave_fields[d] = ownedFields[d].get();
}
