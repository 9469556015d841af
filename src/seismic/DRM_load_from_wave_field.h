#ifndef VESK_SEISMIC_DRM_LOAD_FROM_WAVE_FIELD_H
#define VESK_SEISMIC_DRM_LOAD_FROM_WAVE_FIELD_H

// A Domain Reduction Method pattern whose free-field motions come from
// one-dimensional wave fields, one per direction of motion (slot 0 ux, 1 uy,
// 2 uz; a direction without a wave field has no motion), evaluated at the
// depth of each DRM node: the distance of its coordinate along the surface
// normal from the soil surface. The DRM file gives the DRM elements, the DRM
// nodes and their boundary flags (checked against the model as for the
// file-driven patterns); the forces are those of every DRM motion pattern.
//
// The forces take the fields' accelerations and their double integral from
// rest at zero (DRMMotionPattern); the fields' displacements are not used.
//
// The same pattern writes what it computes into its DRM file: the free-field
// motions ("Accelerations", "Displacements" (the accelerations' double
// integral, as the forces take it), "Time": a motion file for the
// file-driven pattern) and the effective forces ("DRM Forces", with their
// signs and the scale factor: a force file for the force pattern). The file
// must then have been opened for writing (initialize(true)).
//
// The wave fields belong to the model and are shared, except those that a
// restart record brings back, which the pattern owns.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "domain/HDF5Digest.h"
#include "domain/patterns/DRMInputPattern.h"

class WaveField;

class DRM_load_from_wave_field : public DRMMotionPattern {
public:
    static const int classTag;

    DRM_load_from_wave_field();
    DRM_load_from_wave_field(int tag, int depth_axis, double surface_location, std::string HDF5filename,
                             double cFactor);
    ~DRM_load_from_wave_field() override;

    // Puts the wave field in the slot of direction 0, 1 or 2; 0, or -1 after
    // a message when the slot holds one already or the direction is another.
    int add_wave_field(int direction, WaveField* field);
    // The wave field of a slot (null when empty), and whether any slot holds `field`.
    WaveField* wave_field(int direction) const;
    bool uses(const WaveField* field) const;
    int getDepthAxis() const { return depth_axis; }
    // The record's step and last time: those of the first wave field until
    // the pattern has read its times (at its first step), so that a run
    // that goes on past the record is told so before it starts.
    double getRecordStep() const override;
    double getRecordEnd() const override;
    double getSurfaceLocation() const { return surface_location; }

    // surface_location - x, x the node's coordinate along the depth axis:
    // the soil lies below its surface, so a node above it has a negative
    // depth (which the pattern refuses); the node must be in the model.
    double nodeTag2depth(int nodeTag) const;

    // Reads and checks the DRM file and has every wave field computed at the
    // depths of the DRM nodes; the file is opened for reading and writing
    // when `writable` (the file commands), read only otherwise. 0, or -1
    // after a message: no wave field, a depth axis other than 0 to 2, a file
    // the model does not match, wave fields that cannot be computed or whose
    // time steps differ. `path`: the file opened in place of the DRM file
    // (a copy of it that the file commands write; messages name the DRM
    // file).
    int initialize(bool writable, const std::string& path = {});
    int intitialize() override { return initialize(false); }

    // Write the motions or the forces of every DRM node into the file
    // opened by initialize(true): 1, or -1 after a message (a dataset of the
    // name exists already, a write fails) with no dataset of this call left
    // behind.
    int write_DRM_motion_HDF5_file();
    int write_DRM_force_HDF5_file();

    LoadPattern* getCopy() override;

    // Record: the file name; a Vector of cFactor, tag, constant flag, depth
    // axis and surface location; an ID of three slot flags; then the record
    // of each wave field in slot order.
    void record(RecordIO& r) override;

protected:
    // The depths of the DRM nodes, the wave fields computed there, and their times.
    bool readTimes() override;
    bool nodeAccelerations(int nodeTag, int c, int first, int count) override;
    // Zero: the free field starts at rest, undeformed, as the model does.
    bool initialMotion(int nodeTag, int c, double u0[3], double v0[3]) override;
    // The fields' accelerations at the DRM nodes' depths.
    bool formMotionPeaks(std::vector<double>& peaks) override;
    const char* motionUnit() const override { return "m/s^2"; }
    const char* className() const override { return "DRM_load_from_wave_field"; }
    const char* messageTag() const override { return "DRMwave"; }

private:
    // Warns, once the fields are computed at the DRM nodes' depths, where
    // their accelerations are 0 at every depth and time: the load applies no
    // force (a record zeroed, or a run meant to stand still).
    void warnOfStillFields(const std::vector<WaveField*>& fields) const;
    // The wave fields of the slots, each once.
    std::vector<WaveField*> distinctFields() const;
    WaveField* firstField() const;
    // A dataset of doubles of the given extent in the file, filled with 0;
    // an invalid handle after a message.
    // Room in the file for `values` doubles more; false after a message.
    bool roomFor(double values);
    // columnsPerChunk: the width of the column bands the writer writes (0: whole rows).
    hid_t createConstantLengthDoubleArray(int rank, const hsize_t* extent, const std::string& name,
                                          hsize_t columnsPerChunk = 0);
    // Writes `data` (row by row, `memoryColumns` to a row) into the block of
    // `rows` x `columns` at (firstRow, firstColumn) of a rank-2 dataset; a
    // rank-1 dataset takes one row. The block joins `digest`, the digest of
    // the dataset's content (ContentDigest). False after a message.
    bool writeConstantLengthDoubleArray(hid_t dataset, const std::string& name, int rank, hsize_t firstRow,
                                        hsize_t firstColumn, hsize_t rows, hsize_t columns, hsize_t memoryColumns,
                                        const double* data, ContentDigest& digest);
    // Keeps the digests of the datasets made, in their order; false after a
    // message.
    bool keepDigests(const std::vector<std::pair<hid_t, std::string>>& made, const ContentDigest* digests);
    // Closes the datasets a writer made and takes them out of the file again.
    void removeDatasets(std::vector<std::pair<hid_t, std::string>>& made);
    // Whether the file was opened for the writers; false after a message if not.
    bool readyToWrite(const char* writer) const;
    // Why the library's last call, a write into the file, failed, as words
    // that follow a message: its reason in brackets, or, where it failed in
    // the file's own structures (a damage that the reads of the file passed
    // over), that the file is damaged.
    std::string writeFailure() const;

    std::array<WaveField*, 3> wave_fields{};
    std::array<std::unique_ptr<WaveField>, 3> ownedFields;  // from a restart record
    int depth_axis;
    double surface_location;
    bool fileWritable = false;
    std::vector<double> depths;  // of the entries of DRMNodes
};

#endif
