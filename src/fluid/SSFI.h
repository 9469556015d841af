#pragma once
// SSFI: the coupler between the solid model and an outside finite-volume
// fluid solver. It keeps both sides of the interface as records (solid nodes
// and faces, fluid points, faces and cells), maps the sides onto each other,
// and exchanges interface motion, geometry and pressure with the solver
// through the solver's case directory and runs of the solver's programs.
//
// The case directory is the working directory's parent, then the model name
// and "_fluid_simulation/". Programs are started with an argument vector in
// that directory (RunProgram.h); case files are moved, copied and removed
// with std::filesystem. No command drives the exchange: a driver of coupled
// runs calls the set-up, VESKToFoamInitialUpdate, fluidDomainUpdate,
// FoamToVESKUpdate, then VESKToFoamUpdate, fluidDomainUpdate,
// FoamToVESKUpdate in turn.
//
// Record maps are ordered by key; every loop runs in ascending key order.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fluid/SSFIRecords.h"
#include "fluid/string_operator.h"

class Domain;

class SSFI
{
public:
    SSFI() = default;
    explicit SSFI(double t) : time(t) {}
    // Set-up: reads the interface files (their names must be set first, see
    // setInterfaceFiles) and moves the fluid mesh into the time directory 0.
    SSFI(const std::string& modelName, const std::vector<std::string>& interfaceNames);
    // The same, with the four interface file names given first.
    SSFI(const std::string& modelName, const std::vector<std::string>& interfaceNames,
         const std::string& veskNodesFile, const std::string& veskFacesFile, const std::string& foamNodesFile,
         const std::string& foamFacesFile);
    ~SSFI();
    SSFI(const SSFI&) = delete;
    SSFI& operator=(const SSFI&) = delete;

    // ------------------------------------------------------ values and names
    void setTime(double t) { time = t; }
    double getTime() const { return time; }
    void setTolerance(double t) { tolerance = t; }
    double getTolerance() const { return tolerance; }
    void setModelName(const std::string& name) { modelName = name; }
    std::string getModelName() const { return modelName; }
    void setOpenFoamSource(const std::string& path) { openFoamSource = path; }
    std::string getOpenFoamSource() const { return openFoamSource; }
    void setFoamNodesFile(const std::string& f) { FoamNodesFile = f; }
    void setFoamSurfacesFile(const std::string& f) { FoamSurfacesFile = f; }
    void setVESKNodesFile(const std::string& f) { VESKNodesFile = f; }
    void setVESKSurfacesFile(const std::string& f) { VESKSurfacesFile = f; }
    std::string getFoamNodesFile() const { return FoamNodesFile; }
    std::string getFoamSurfacesFile() const { return FoamSurfacesFile; }
    std::string getVESKNodesFile() const { return VESKNodesFile; }
    std::string getVESKSurfacesFile() const { return VESKSurfacesFile; }
    void setInterfaceName(const std::vector<std::string>& names) { interfaceName = names; }
    std::vector<std::string> getInterfaceName() const { return interfaceName; }
    std::string getFilePath() const;
    std::string getUpperDirectory() const;
    // The fluid case directory, ending in "/".
    std::string caseDirectory() const;
    // The name of the time directory of a time: the default stream format.
    static std::string timeName(double t);

    // Names of the two outside programs (the solver, the cell-volume writer).
    static const char* const solverProgram;
    static const char* const volumeProgram;

    // ------------------------------------------------------ interface records
    void setFoamNodes();
    void setFoamSurfaces();
    void setVESKNodes();
    void setVESKSurfaces();
    std::map<int, FoamNode*> getFoamNodes();
    std::map<int, FoamSurface*> getFoamSurfaces();
    std::map<int, VESKNode*> getVESKNodes();
    std::map<int, VESKSurface*> getVESKSurfaces();
    std::map<int, FoamCell*> getFoamCells();
    FoamNode* getFoamNode(int id);
    FoamSurface* getFoamSurface(int id);
    VESKNode* getVESKNode(int tag);
    VESKSurface* getVESKSurface(int id);
    FoamCell* getFoamCell(int id);
    void printFoamNodes() const;
    void printFoamSurfaces() const;
    void printVESKNodes() const;
    void printVESKSurfaces() const;
    void printFoamNode(int id) const;
    void printFoamSurface(int id) const;
    void printVESKNode(int tag) const;
    void printVESKSurface(int id) const;
    void setFoamSurfacePressure();
    void setVESKNodeVel(Domain* domain, bool initial);
    void setVESKNodeDisp(Domain* domain, bool initial);

    std::map<int, std::vector<int>> getFoamNodeToFoamSurfacesMapping() const { return FoamNodeToFoamSurfacesMapping; }
    std::map<int, std::vector<int>> getVESKNodeToFoamNodesMapping() const { return VESKNodeToFoamNodesMapping; }
    std::map<int, std::vector<int>> getFoamSurfaceToVESKNodesMapping() const { return FoamSurfaceToVESKNodesMapping; }
    static void vectorPrint(const std::vector<int>& v);

    // ------------------------------------------------------ fluid case files
    void setFoamInterfaceIDInfo();
    std::vector<std::pair<int, int>> getFoamInterfaceIDInfo() const { return FoamInterfaceIDInfo; }
    void setFoamCells();
    void setFoamCellAlpha();
    void setFoamCellVolume();
    void setInterfaceGeometry();
    void fluidDomainInitialise();
    void fluidDomainUpdate();
    void updateFoamVolume();
    void updateFoamAlpha();
    void updateFoamVel();
    void UpdateFoamGeometry();
    void updateControlDict(double endTime);
    std::vector<double> readFoamSurfacePressure();
    double getTotalFluidVolume();

    // ------------------------------------------------------ maps and exchange
    void FoamSurfaceMapToVESKNodes();
    void FoamNodeMapToVESKNodes();
    void FoamNodeMapToFoamSurfaces();
    void VESKNodeMapToFoamNodes();
    void printFoamSurfaceToVESKNodesMapping();
    void printFoamNodeToFoamSurfacesMapping();
    void printVESKNodeToFoamNodesMapping();
    void setFoamSurfaceVel();
    void setFoamNodeDis();
    void setFoamNodePressure();
    void setVESKNodePressure();
    void VESKToFoamInitialUpdate(Domain* domain, double endTime);
    void VESKToFoamUpdate(Domain* domain, double endTime);
    void FoamToVESKUpdate(double newTime);

    // How far the fluid interface lies from the solid one: every fluid point
    // must lie on a solid interface face, within gapFraction of the face's
    // longest edge (a point farther off belongs to another surface: the two
    // meshes do not meet). Reads the solid nodes and faces and the fluid
    // points first where they are not read.
    struct InterfaceGap {
        bool checked = false;  // both sides had records to compare
        int points = 0;        // fluid points compared
        int apart = 0;         // fluid points farther than allowed
        // The lowest-numbered point apart, where it lies, its distance to
        // the nearest solid face, that face and its element, and the
        // distance that face allows.
        int point = -1;
        double at[3] = {0.0, 0.0, 0.0};
        double distance = 0.0;
        int face = -1, element = -1;
        double allowed = 0.0;
    };
    static constexpr double gapFraction = 0.1;
    InterfaceGap interfaceGap();

    // Local coordinates (xi, eta) of point c on the quadrilateral with the
    // corners N1 to N4 (N1 at (-1, -1), N2 (1, -1), N3 (1, 1), N4 (-1, 1)).
    // Returns false when no eta in [-1, 1] is found (xi and eta are then 0).
    static bool localCoordinates(const std::vector<double>& c, const std::vector<std::vector<double>>& corners,
                                 double& xi, double& eta);

    // The lines of the interface files read so far that were refused (a
    // count of values its layout does not take, a node or point no record
    // defines), each "file "NAME", line N: why", in the order read. A refused
    // line is left out of the interface. With quietLines set they are only
    // kept here; otherwise each is also written on the error stream as read.
    const std::vector<std::string>& refusedLines() const { return lineFaults; }
    // Why the first interface file that is there could not be read (a
    // folder, a device, a FIFO, a file the user may not read, one of no
    // text, a read error), naming it; empty where each was read or is not
    // there yet.
    const std::string& fileRefusal() const { return fileFault; }
    void setQuietLines(bool quiet) { quietLines = quiet; }
    // With a model set, each solid face line is also judged against it: an
    // element of the model under the face's element number must hold every
    // node of the face; with `complete` set, an element number the model
    // does not hold is refused too (without it, such a face is left to be
    // judged once the model is built).
    void setModel(Domain* domain, bool complete)
    {
        model = domain;
        modelComplete = complete;
    }

    // The flags (read-only, for drivers and tests).
    bool foamNodesRead() const { return isFoamNodesSet; }
    bool foamSurfacesRead() const { return isFoamSurfacesSet; }
    bool veskNodesRead() const { return isVESKNodesSet; }
    bool veskSurfacesRead() const { return isVESKSurfacesSet; }
    bool foamCellsBuilt() const { return isFoamCellsSet; }
    bool foamInterfaceIDInfoRead() const { return isFoamInterfaceIDInfoSet; }
    bool foamSurfacesMapped() const { return isFoamSurfaceToVESKNodesMapped; }
    bool foamNodesMapped() const { return isFoamNodeToVESKNodesMapped; }
    bool foamNodesToSurfacesMapped() const { return isFoamNodeToFoamSurfacesMapped; }
    bool veskNodesMapped() const { return isVESKNodeToFoamNodesMapped; }

private:
    // Reads one interface file line by line into tokens; returns false when
    // it does not open (message and name on standard output).
    bool readInterfaceFile(const std::string& name, const char* cannotOpen,
                           bool (SSFI::*line)(const std::vector<std::string>&, int lineNumber));
    // Keeps a refused line of the file being read (see refusedLines); false.
    bool refuseLine(int lineNumber, const std::string& why);
    // Why a line (`text`, split into `tokens`) holds a word that is not a
    // number (a comment written after its values, or another word); empty
    // where every word is one.
    static std::string wordNotANumber(const std::string& text, const std::vector<std::string>& tokens);
    std::string readingFile;
    // The line each number of the file being read was first given on.
    std::map<int, int> numberLines;
    // Whether `number` was given on an earlier line of the file being read,
    // after refusing this line as giving `what` twice; else it is noted.
    bool givenTwice(int number, int line, const std::string& what);
    std::vector<std::string> lineFaults;
    std::string fileFault;
    bool quietLines = false;
    Domain* model = nullptr;
    bool modelComplete = false;
    bool addFoamNode(const std::vector<std::string>& tokens, int lineNumber);
    bool addFoamSurface(const std::vector<std::string>& tokens, int lineNumber);
    bool addVESKNode(const std::vector<std::string>& tokens, int lineNumber);
    bool addVESKSurface(const std::vector<std::string>& tokens, int lineNumber);
    void setVESKNodeMotion(Domain* domain, bool initial, bool displacement);
    // Maps every position to the vertex nodes of the lowest-numbered solid face
    // whose widened box holds it; the first position held by none stops it.
    template <class Records, class Report>
    bool mapToSolidFaces(const Records& records, std::map<int, std::vector<int>>& map, Report report);
    // The velocity or displacement of the solid face with these vertex nodes
    // at the point; false (with a message) when a vertex is not a VESK node.
    bool interpolate(const std::vector<int>& vertices, const std::vector<double>& point, bool displacement,
                     const std::string& etaMessage, double out[3]);
    std::string casePath(const std::string& rest) const { return caseDirectory() + rest; }
    std::string timePath(const std::string& rest) const { return caseDirectory() + timeName(time) + "/" + rest; }
    bool writeCaseFile(const std::string& path, const std::string& text) const;
    std::vector<std::string> internalFieldEntries(const string_operator& file) const;
    bool runInCase(const std::string& program, const char* failure);
    void removeFluxes();
    void solidToFluid(Domain* domain, double endTime, bool initial);

    bool isFoamNodesSet = false;
    bool isFoamSurfacesSet = false;
    bool isFoamCellsSet = false;
    bool isFoamInterfaceIDInfoSet = false;
    bool isVESKNodesSet = false;
    bool isVESKSurfacesSet = false;
    bool isFoamNodeToFoamSurfacesMapped = false;
    bool isVESKNodeToFoamNodesMapped = false;
    bool isFoamSurfaceToVESKNodesMapped = false;
    bool isFoamNodeToVESKNodesMapped = false;
    std::map<int, FoamNode*> FoamNodes;
    std::map<int, FoamSurface*> FoamSurfaces;
    std::map<int, FoamCell*> FoamCells;
    std::map<int, VESKNode*> VESKNodes;
    std::map<int, VESKSurface*> VESKSurfaces;
    std::vector<std::pair<int, int>> FoamInterfaceIDInfo;
    double time = 0.0;
    double tolerance = 0.5;
    std::string modelName;
    std::vector<std::string> interfaceName;
    std::string openFoamSource;
    std::string FoamNodesFile;
    std::string FoamSurfacesFile;
    std::string VESKNodesFile;
    std::string VESKSurfacesFile;
    std::map<int, std::vector<int>> FoamNodeToFoamSurfacesMapping;
    std::map<int, std::vector<int>> VESKNodeToFoamNodesMapping;
    std::map<int, std::vector<int>> FoamSurfaceToVESKNodesMapping;
    std::map<int, std::vector<int>> FoamNodeToVESKNodesMapping;
    // Records replaced by a later line with the same key: kept alive, since a
    // caller may still hold a pointer from an earlier getter.
    std::vector<std::shared_ptr<void>> replaced;
};

// The process's one coupler, made at start-up; the interface commands set its
// file names.
extern SSFI* theSSFI;
