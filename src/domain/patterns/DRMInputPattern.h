#ifndef VESK_DOMAIN_PATTERNS_DRMINPUTPATTERN_H
#define VESK_DOMAIN_PATTERNS_DRMINPUTPATTERN_H

#include <hdf5.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "domain/patterns/LoadPattern.h"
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
    int intitialize();
    // No load is computed per node on request.
    Vector* getNodalLoad(int, double) { return nullptr; }
    void clean_all_data();

    const std::string& getFileName() const { return HDF5filename; }
    double getFactor() const { return cFactor; }
    bool isInitialized() const { return is_initialized; }

    int sendSelf(int commitTag, Channel& channel) override;
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) override;

protected:
    // loadNames: the rank-2 datasets of 3 rows per DRM node and one column
    // per stored time from which the window is read.
    DRMInputPattern(int tag, int classTag, std::string fileName, double factor,
                    std::vector<std::string> loadNames);

    // Checks the DRM elements of the model against the file; false after a message.
    virtual bool checkElements() { return true; }
    // Fills DRMForces for the window from step1 to step2; false after a message.
    virtual bool fillWindow() = 0;
    // Turns the interpolated force of DRM node c into the load added to the node.
    virtual void finishLoad(const Node& node, int c, Vector& load) const = 0;
    virtual const char* className() const = 0;

    // Prints "DRMHDF5(0) - ERROR: " and the text on the error stream.
    void error(const std::string& text) const;
    // Reads rows 3*row .. 3*row+2, columns step1 .. step2-1 of load dataset
    // `which` into buffer (3 rows of windowLength values); false after a
    // message when the read fails or a value is not a finite number.
    bool readNodeBlock(int which, int nodeTag, int row);

    std::string HDF5filename;
    double cFactor;
    bool is_initialized = false;
    std::vector<int> DRMElements;
    std::vector<int> DRMNodes;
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
    bool readTimes();
    // Chooses the window holding t and fills it.
    bool ComputeDRMLoads();
    [[noreturn]] void fail(const char* what);

    // Closes a handle that is open, printing the text on failure.
    void closeHandle(hid_t& handle, herr_t (*close)(hid_t), const std::string& failure) const;

    std::vector<LoadDataset> loadData;
    Vector load;  // per node, 3 entries
};

#endif
