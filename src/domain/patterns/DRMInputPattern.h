#ifndef VESK_DOMAIN_PATTERNS_DRMINPUTPATTERN_H
#define VESK_DOMAIN_PATTERNS_DRMINPUTPATTERN_H

#include <hdf5.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "domain/HDF5Digest.h"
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
    double getFactor() const { return cFactor; }
    bool isInitialized() const { return is_initialized; }
    // The shortest interval between the times of the file's motions or
    // forces (0 before the file is read).
    double getRecordStep() const;

    // Record: the file name, then a Vector of the factor, the tag and the
    // constant flag. A pattern read from a record reads its file again at
    // its first application.
    void record(RecordIO& r) override;

protected:
    // loadNames: the rank-2 datasets of 3 rows per DRM node and one column
    // per stored time from which the window is read.
    DRMInputPattern(int tag, int classTag, std::string fileName, double factor,
                    std::vector<std::string> loadNames);

    // Opens the file, for reading and writing when `writable`, and reads and
    // checks it; 0, or -1 after a message with everything closed again.
    int openAndRead(bool writable);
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
    // The word that begins the pattern's messages, before "(0)".
    virtual const char* messageTag() const { return "DRMHDF5"; }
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

    // Prints "DRMHDF5(0) - ERROR: " (with the pattern's own word) and the text
    // on the error stream.
    void error(const std::string& text) const;
    // False, after an error naming the dataset and the file, when the file
    // does not hold the data the dataset declares (see datasetWritten).
    bool written(hid_t dataset, const char* name) const;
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
    };

    bool readElements();
    bool readNodes();
    bool openLoadDatasets();
    // Chooses the window holding t and fills it.
    bool ComputeDRMLoads();
    [[noreturn]] void fail(const char* what);

    // Closes a handle that is open, printing the text on failure.
    void closeHandle(hid_t& handle, herr_t (*close)(hid_t), const std::string& failure) const;

    std::vector<LoadDataset> loadData;
    Vector load;  // per node, 3 entries
};

// The DRM patterns whose forces come from the free-field displacements u and
// accelerations a of the DRM nodes, formed element by element from the
// coupling blocks of the element matrices:
//   boundary node b:  P_b = -(M_be a_e + K_be u_e)
//   exterior node e:  P_e = +(M_eb a_b + K_eb u_b)
// Where the motions come from (a file, wave fields) is the subclass's.
class DRMMotionPattern : public DRMInputPattern {
protected:
    using DRMInputPattern::DRMInputPattern;

    // Every node of a DRM element must be a DRM node, and the element's
    // matrices must hold three DOFs per node.
    bool checkElements() override;
    bool fillWindow() override;
    void finishLoad(const Node& node, int c, Vector& load) const override;
    // The free-field displacements and accelerations of DRM node `nodeTag`
    // over the window (step1 to step2), into rows 3n .. 3n+2 and columns
    // 0 .. step2-step1-1 of U and A; false after a message.
    virtual bool nodeMotion(int nodeTag, int n, Matrix& U, Matrix& A) = 0;

private:
    Matrix M, K, U, A, forces;  // per element, reused from window to window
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
