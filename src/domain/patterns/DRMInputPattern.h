#ifndef VESK_DOMAIN_PATTERNS_DRMINPUTPATTERN_H
#define VESK_DOMAIN_PATTERNS_DRMINPUTPATTERN_H

#include <hdf5.h>

#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "domain/HDF5Digest.h"
#include "domain/HDF5Storage.h"
#include "domain/LoadPattern.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

class Node;

// Thrown by a DRM pattern's applyLoad when its file cannot be used (missing
// model parts, bad shapes, values that are not numbers). The details have
// been printed on the error stream; the analysis step fails with it.
class DRMInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The Domain Reduction Method patterns that read an HDF5 file: the DRM
// elements, the DRM nodes with their boundary flags and the stored times, and
// a window of up to 50 steps of effective forces, interpolated in time and
// added to the DRM nodes at each step.
//
// The file is checked in full when it is first opened: every element and
// node it names must be in the model, the datasets must have their ranks and
// extents, the boundary flags must be 0 or 1 (1 means boundary) and the times
// must increase. Every value read is checked to be a finite number.
class DRMInputPattern : public LoadPattern {
public:
    static constexpr int windowLength = 50;

    ~DRMInputPattern() override;

    void setDomain(Domain* domain) override { LoadPattern::setDomain(domain); }
    // Throws DRMInputError (after printing the reason) when the file cannot be used.
    void applyLoad(double time) override;
    void Print(std::ostream&, int = 0) override {}
    std::string getName() const override { return std::string(className()) + ": " + HDF5filename; }

    // Reads and checks the file; 0, or -1 after a message. Called by applyLoad
    // while the pattern is not initialised; commands may call it at once so
    // that a bad file fails the command.
    virtual int intitialize();
    // No load is computed per node on request.
    Vector* getNodalLoad(int, double) { return nullptr; }
    void clean_all_data();

    const std::string& getFileName() const { return HDF5filename; }
    // While on, the reasons the file cannot be used are kept (the first, in
    // firstReason) in place of printed, for a statement that tells them in
    // its own one line; off, they are printed as they arise.
    void keepReasons(bool on) { keepingReasons = on; if (on) reason.clear(); }
    const std::string& firstReason() const { return reason; }
    double getFactor() const { return cFactor; }
    bool isInitialized() const { return is_initialized; }
    // The nodes of the DRM layer, which its forces load: the "DRM Nodes" of
    // the file (read from it, quietly, while the pattern has not read it
    // yet). False when the file cannot be read.
    bool layerNodes(std::vector<int>& tags) const;
    // The shortest interval between the times of the file's motions or
    // forces (0 before the file is read).
    virtual double getRecordStep() const;
    // The file's last time (infinite before the file is read).
    virtual double getRecordEnd() const;
    // The stored times (none before the file is read).
    const Vector& getTimes() const { return Times; }
    // The largest magnitude, over the DRM nodes and directions, of what the
    // pattern's forces follow at each stored time: the free-field
    // accelerations (m/s^2), or the forces of a force file (N), without the
    // scale factor. Made once per file read; empty where the file is not
    // read or its values cannot be (the first step says why).
    const std::vector<double>& motionPeaks();
    // What motionPeaks measures, for the messages: "m/s^2" or "N".
    virtual const char* motionUnit() const { return "N"; }

    // Record: the file name, then a Vector of the factor, the tag and the
    // constant flag. A pattern read from a record reads its file again at
    // its first application.
    void record(RecordIO& r) override;

    // The file's layer read as openAndRead() reads it (its structure, the
    // DRM elements and nodes it lists, each checked against the model), the
    // file closed again: the refusals that cost little (a dataset missing,
    // of another shape or type, a tag the model lacks), for a statement that
    // writes into the file to tell before its work and before it reads every
    // other dataset of the file. 0, or -1 after a message.
    int checkLayer()
    {
        const int read = openLayer(false, {});
        clean_all_data();
        return read;
    }

protected:
    // loadNames: the rank-2 datasets of 3 rows per DRM node and one column
    // per stored time that the pattern reads; `windowed`: the one of them
    // read window by window while the run goes on (-1: none).
    DRMInputPattern(int tag, int classTag, std::string fileName, double factor,
                    std::vector<std::string> loadNames, int windowed = -1);

    // Opens the file (or `path` in its place, a copy of it: the messages
    // name the file), for reading and writing when `writable`, and reads and
    // checks it; 0, or -1 after a message with everything closed again.
    int openAndRead(bool writable, const std::string& path = {});
    // The first part of openAndRead(): the file opened, its structure read
    // whole, its DRM elements and nodes read and checked against the model;
    // 0 with the file left open, or -1 after a message with everything
    // closed again.
    int openLayer(bool writable, const std::string& path);
    // Checks the DRM elements of the model against the file; false after a message.
    virtual bool checkElements() { return true; }
    // Sets the stored times (Times, NumSteps, tend); the file's "Time" unless
    // a pattern takes its times elsewhere. False after a message.
    virtual bool readTimes();
    // Fills DRMForces for the window from step1 to step2; false after a message.
    virtual bool fillWindow() = 0;
    // Turns the interpolated force of DRM node c into the load added to the node.
    virtual void finishLoad(const Node& node, int c, Vector& load) const = 0;
    virtual const char* className() const = 0;
    // The word that begins the pattern's messages.
    virtual const char* messageTag() const { return "DRMHDF5"; }
    // The beginning of the pattern's messages: the word and the load's
    // number, "DRMHDF5(load No 3)", so that a message tells which statement
    // it comes from (the word alone for a pattern of no load, tag 0: the
    // writers of DRM files).
    std::string messageHead() const
    {
        return getTag() > 0 ? std::string(messageTag()) + "(load No " + std::to_string(getTag()) + ")" : messageTag();
    }
    // What the start of a record read, which the pattern takes with
    // takeFile once the whole record was read.
    struct FileRead {
        std::string file;
        double factor = 0.0;
        int tag = 0;
        int constant = 0;
    };
    // The start of a record: the file name and a Vector of the factor, the
    // tag, the constant flag and then a subclass's numbers, `more`.
    template <class... More>
    void recordFile(RecordIO& r, FileRead& read, More&... more);
    // Forgets what the file gave and takes what the record read.
    void takeFile(const FileRead& read);

    // Prints "DRMHDF5(load No 3) - ERROR: " (messageHead) and the text
    // on the error stream.
    void error(const std::string& text) const;
    bool keepingReasons = false;
    mutable std::string reason;
    // False, after an error naming the dataset and the file, when the file
    // stores the dataset in a form that does not agree with its shape and
    // type (see hdf5_storage::fault) or does not hold the data the dataset
    // declares (see datasetWritten). `read`, where given, is the part of a
    // dataset of rank 2 that is read ({rows, columns} from its start), which
    // alone must be written.
    bool written(hid_t dataset, const char* name, const hsize_t* read = nullptr) const;
    // False, after an error naming the dataset and the file, when it holds
    // text or other values than numbers, which are not read as numbers.
    bool holdsNumbers(hid_t dataset, const char* name) const;
    // False, after an error naming the dataset and the file, when its
    // content does not match the digest it keeps (see HDF5Digest.h) or could
    // not be read through (`reason`: the library's words).
    bool digestHolds(const char* name, DigestCheck check, const std::string& reason) const;
    // Checks Times as times of a record (at least two, finite, increasing;
    // `source` names them in the message) and sets NumSteps and tend.
    bool acceptTimes(const std::string& source);
    // Reads rows 3*row .. 3*row+2, columns step1 .. step2-1 of load dataset
    // `which` into buffer (3 rows of windowLength values); false after a
    // message when the read fails or a value is not a finite number.
    bool readNodeBlock(int which, int nodeTag, int row);
    // The same for `count` (at most windowLength) columns from `first` on.
    bool readNodeBlock(int which, int nodeTag, int row, int first, int count);
    // A block of load datasets read by scanLoads: rows firstRow ..
    // firstRow+rows-1 (3 per DRM node, in the order of "DRM Nodes") and the
    // columns of the stored times firstColumn .. firstColumn+columns-1 of
    // each dataset asked for, in values[k] (rows x columns, row by row).
    struct LoadBlock {
        int firstRow = 0, rows = 0, firstColumn = 0, columns = 0;
        std::vector<const double*> values;
    };
    // The load datasets `which` read whole (the rows of the DRM nodes, the
    // columns of the stored times), block by block in the order in which
    // the file stores them, each block handed to `take`, which returns
    // false to end the reading there. Each chunk is read and expanded once
    // (the rows of one node after another, from a file of one chunk per
    // stored time, would read every chunk once per node), the blocks taking
    // the memory of three rows of the datasets or of a chunk. Every dataset
    // is read in the same blocks, so that `take` sees the values of all of
    // them at a node and time together. False after a
    // message when a block cannot be read or holds a value that is not a
    // finite number.
    bool scanLoads(const std::vector<int>& which, const std::function<bool(const LoadBlock&)>& take);
    // Checks, once the file is open and checked, what the motions must
    // satisfy beyond their shapes; false after a message.
    virtual bool checkLoads() { return true; }
    // Warns that every value of `datasets` (their names, as the message
    // lists them) is 0 at every DRM node and time, so that the load applies
    // no force: a file without its earthquake, or a run meant to stand still.
    void warnOfNoLoad(const std::string& datasets) const;

    // Past the last stored time: the loads the pattern still applies (the
    // rest of a free field that ended displaced, the last stored forces).
    // prepareAfterEnd is called before each such time and makes them once;
    // false after a message.
    virtual bool prepareAfterEnd() = 0;
    virtual void loadAfterEnd(int c, double time, Vector& load) const = 0;
    // Forgets what a subclass kept of the file's motions (clean_all_data).
    virtual void forgetMotions() {}
    // Makes motionPeaks' values (NumSteps of them) where the file's reading
    // did not: by default those of the load dataset peaksDataset, read
    // through (scanLoads); false where they cannot be read.
    virtual bool formMotionPeaks(std::vector<double>& peaks);
    std::vector<double> peaksOfMotion;
    bool peaksOfMotionMade = false;
    // The load dataset whose values motionPeaks measures (by its place in
    // the load names), taken as the check of its digest reads it through;
    // -1 where a subclass takes them otherwise.
    int peaksDataset = -1;
    // Called by applyLoad before it interpolates at weight alpha of the
    // window's interval: what addWithinInterval needs there is made; false
    // after a message.
    virtual bool prepareInterval(double) { return true; }
    // Adds to the interpolated force of DRM node c, at offset k and weight
    // alpha of the window, what the linear interpolation of the forces
    // leaves out.
    virtual void addWithinInterval(int, int, double, Vector&) const {}

    // The three steps of a time shared by applying the loads and writing
    // them: t = time and a window that holds it (false after a message);
    // the offset k in the window and the weight alpha of the interval that
    // holds t (false when the forces at t are zero: t is the last time and
    // the window ends before it); the load of DRM node c, finished for the
    // node (false when a component is not a number, the load as computed).
    bool moveWindowTo(double time);
    bool intervalAt(int& k, double& alpha) const;
    bool loadOf(int c, int k, double alpha, Vector& load) const;
    // The message for the components of a load that are not numbers; `index`
    // names the component in it.
    void reportNotANumber(int k, const Vector& value, const char* index) const;

    std::string HDF5filename;
    double cFactor;
    bool is_initialized = false;
    // Whether the DRM nodes of the model are marked as such when the file is read.
    bool marksNodes = true;
    std::vector<int> DRMElements;
    std::vector<int> DRMNodes;
    // The tags of "DRM Nodes" as the file lists them (all of them).
    std::vector<int> listedNodes;
    std::vector<int> IsBoundary;
    std::map<int, int> nodetag2index;
    std::map<int, int> nodetag2row;
    Vector Times;
    Matrix DRMForces;
    int Nelements = 0;
    int NelementsFound = 0;
    int NDRM_points = 0;
    int NumSteps = 0;
    double t = 0.0, t1 = 0.0, t2 = 0.0, tend = 0.0;
    int step1 = 0, step2 = 0;
    hid_t id_file = H5I_INVALID_HID;
    hid_t id_one_node_memspace = H5I_INVALID_HID;
    hid_t id_xfer_plist = H5I_INVALID_HID;
    double buffer[3 * windowLength];

private:
    struct LoadDataset {
        std::string name;
        hid_t dataset = H5I_INVALID_HID;
        hid_t dataspace = H5I_INVALID_HID;
        hdf5_storage::ChunkBound bound;  // what each of its compressed chunks expands to
        hsize_t chunk[2] = {0, 0};       // its chunks' extents; 0 where it is not chunked
    };

    bool readElements();
    bool readNodes();
    bool openLoadDatasets();
    // Reads rows 3*row .. 3*row+2, columns first .. first+columns-1 of load
    // dataset `which` through `memory` into `values` (3 rows of rowLength
    // values); false after a message when the read fails or a value is not a
    // finite number.
    bool readNodeSlab(int which, int nodeTag, int row, int first, int columns, hid_t memory, hid_t transfer,
                      double* values, int rowLength);
    // Rows firstRow .. firstRow+rows-1 and columns first .. of load dataset
    // `which` through `memory` (whose extent holds the block at its origin)
    // into `values` (rowLength values a row); false after a message, as
    // readNodeSlab.
    bool readRows(int which, hsize_t firstRow, hsize_t rows, hsize_t first, hsize_t columns, hid_t memory,
                  hid_t transfer, double* values, hsize_t rowLength);
    // The DRM nodes whose rows firstRow .. firstRow+rows-1 are, as a message
    // names them ("node 4", "nodes 1 to 8").
    std::string nodesOfRows(hsize_t firstRow, hsize_t rows) const;
    // Opens the load dataset read window by window anew with a chunk cache
    // that holds the chunks a window of all DRM nodes reads (see
    // windowAccess), once the file is checked; false after a message.
    bool cacheWindows();
    // Chooses the window holding t and fills it.
    bool ComputeDRMLoads();
    [[noreturn]] void fail(const char* what);

    // Closes a handle that is open, printing the text on failure.
    void closeHandle(hid_t& handle, herr_t (*close)(hid_t), const std::string& failure) const;

    std::vector<LoadDataset> loadData;
    int windowedLoad;
    Vector load;  // per node, 3 entries
};

// The DRM patterns whose forces come from the free-field displacements u and
// accelerations a of the DRM nodes, formed element by element from the
// coupling blocks of the element matrices:
//   boundary node b:  P_b = -(M_be a_e + K_be u_e)
//   exterior node e:  P_e = +(M_eb a_b + K_eb u_b)
// Where the accelerations come from (a file, wave fields) is the subclass's.
//
// The two motions are one pair at every time of the analysis: the
// acceleration varies linearly between the stored times, and the
// displacement is its double integral, exactly, from the ground's motion at
// the first stored time (its displacement, and its velocity: the file's, or
// the one that carries the first stored displacement to the second). Between two stored times the force is then the
// interpolated force plus dt^2 (p(alpha) K_c a_k + q(alpha) K_c a_k+1), with
// p = -alpha/3 + alpha^2/2 - alpha^3/6 and q = -alpha/6 + alpha^3/6, which
// vanish at the stored times; a displacement interpolated linearly as well
// would be no displacement of that acceleration, and would shake an
// undamped model at every analysis step between the stored ones. Past the
// last stored time the free field is at rest where its integral left it
// (moving on at its last velocity): the forces of that displacement stay.
class DRMMotionPattern : public DRMInputPattern {
public:
    // One step of the free field from time t to t + dt, its acceleration
    // going linearly from a0 to a1: u and v at t become those at t + dt.
    static void stepFreeField(double dt, double a0, double a1, double& u, double& v)
    {
        u += dt * v + dt * dt * (a0 / 3.0 + a1 / 6.0);
        v += 0.5 * dt * (a0 + a1);
    }
    // The displacements of a series of accelerations at `times` (count
    // values each), from u0 at the velocity v0.
    static void integrateFreeField(const double* times, const double* a, int count, double u0, double v0, double* u);
    // The velocity at t0 of the free field whose acceleration goes linearly
    // from a0 to a1 between t0 and t1 and whose displacement goes from u0 to
    // u1: the one stepFreeField carries from u0 to u1. A record sampled from
    // a smooth motion bends between its samples, which the line between a0
    // and a1 leaves out: the velocity then carries an error of about
    // dt |a1 - a0| / 12 (a record at rest whose acceleration starts at its
    // peak, A sin^2(pi t / T), gives that for 0: 1.6e-6 m/s in the column
    // example's file), at which the ground would drift without end. A
    // velocity within three times that error is none: the record starts at
    // rest.
    static double startVelocity(double t0, double t1, double u0, double u1, double a0, double a1)
    {
        const double dt = t1 - t0;
        const double v0 = (u1 - u0) / dt - dt * (a0 / 3.0 + a1 / 6.0);
        return std::abs(v0) <= 0.25 * dt * std::abs(a1 - a0) ? 0.0 : v0;
    }

    // The layer's faces judged again against the model as it stands, whose
    // supports may have been given after the statement (drmLayerSides):
    // the refusal, or a warning not told before (then kept as told), with
    // the file named. A pattern that has not read its file yet reads it (as
    // its first step would), judging them as it does; a file it cannot use
    // is then the refusal.
    struct Sides {
        std::string refusal, warning;
    };
    Sides sidesNow();

protected:
    using DRMInputPattern::DRMInputPattern;

    // Every node of a DRM element must be a DRM node, and the element's
    // matrices must hold three DOFs per node.
    bool checkElements() override;
    bool fillWindow() override;
    void finishLoad(const Node& node, int c, Vector& load) const override;
    void addWithinInterval(int c, int k, double alpha, Vector& load) const override;
    bool prepareAfterEnd() override;
    void loadAfterEnd(int c, double time, Vector& load) const override;
    void forgetMotions() override;
    // K_c a is formed for the windows from the first time between two stored
    // times on (an analysis whose steps are the stored ones never needs it).
    bool prepareInterval(double alpha) override;
    // The free-field accelerations of DRM node `nodeTag` (position c of
    // DRMNodes) at the `count` stored times from `first` on, into buffer (3
    // rows of windowLength values); false after a message.
    virtual bool nodeAccelerations(int nodeTag, int c, int first, int count) = 0;
    // The free-field displacement and velocity of DRM node `nodeTag` at the
    // first stored time, into u0 and v0; false after a message.
    virtual bool initialMotion(int nodeTag, int c, double u0[3], double v0[3]) = 0;

private:
    // The free field of every DRM node (position c: 3 displacements at
    // 3c.., 3 velocities) at stored step `stateStep` (-1: none yet).
    bool advanceTo(int step);
    // The coupling blocks of DRM element `tag` in M and K, its local nodes
    // split into the boundary and exterior lists; false where it has no
    // coupling (nodes of one kind only).
    bool couplingOf(int tag);
    // The positions c of the nodes of the DRM elements that have a coupling,
    // each once, in the order of the elements and of their nodes (made once
    // per file).
    const std::vector<int>& coupledNodes();
    // Adds rows 3n .. 3n+2 of `element` (n an element's local node, `nodes`
    // its tags), columns 0 .. columns-1, to the rows of those DRM nodes in
    // `into`.
    void addToNodeRows(const ID& nodes, const Matrix& element, int columns, Matrix& into) const;

    Matrix M, K, U, A, forces, stiffAcc;  // per element, reused from window to window
    // The free-field displacements and accelerations of every DRM node over
    // the window (3 rows per node), formed once per node for all its elements.
    Matrix nodeU, nodeA;
    std::vector<int> coupled;
    bool coupledNodesMade = false;
    std::vector<int> boundary, exterior;
    std::vector<double> stateU, stateV, nextU, nextV, windowStartU, windowStartV;
    int stateStep = -1;
    // Whether K_c a is formed for the windows, and whether the window holds it.
    bool betweenStoredTimes = false, windowHasStiffAcc = false;
    // K_c a of every DRM node over the window (3 rows per node), and past the
    // last time K_c u and K_c v of the free field at rest there.
    Matrix windowStiffAcc, restForces{0, 2};
    bool restReady = false;
    // The warning of the layer's faces last told.
    std::string sidesWarned;
};

template <class... More>
void DRMInputPattern::recordFile(RecordIO& r, FileRead& read, More&... more)
{
    const bool sending = r.sending();
    const std::string name = className();
    if (sending)
        read = {HDF5filename, cFactor, getTag(), loadConstant};
    r.failingWith(name + (sending ? "::sendSelf -- failed to send HDF5filename\n"
                                  : "::receiveSelf -- failed to receive HDF5filename\n"))
        .string(read.file);
    r.failingWith(name + (sending ? "::sendSelf -- failed to send cFactor\n" : "::receiveSelf -- failed to receive cFactor\n"))
        .doubles(Wrap::no, read.factor, read.tag, read.constant, more...);
}

#endif
