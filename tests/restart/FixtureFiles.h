#ifndef VESK_TESTS_RESTART_FIXTUREFILES_H
#define VESK_TESTS_RESTART_FIXTUREFILES_H

// The restart fixtures of tests/restart/fixtures: files that an earlier build
// wrote, read back by this one. INDEX names the classes each fixture holds,
// as (kind, class tag) rows; a kind is the prefix of the class-tag constants
// (ELE, NDLT, LOAD, ...).

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "domain/FEM_ObjectBroker.h"
#include "numerics/MovableObject.h"

namespace restart_fixtures {

inline std::filesystem::path folder() { return std::filesystem::path(VESK_SOURCE_DIR) / "tests/restart/fixtures"; }

using KindTag = std::pair<std::string, int>;

// One row of INDEX: the fixture (a saved model's name, a record file
// "records/NAME.rec", "-" for a class no fixture holds), the kind and tag,
// and the class name or, for "-", the reason.
struct IndexRow {
    std::string fixture;
    KindTag kindTag;
    std::string text;
    int line = 0;

    bool isRecord() const { return fixture.rfind("records/", 0) == 0; }
};

inline void PrintTo(const IndexRow& row, std::ostream* os) {
    *os << row.fixture << " " << row.kindTag.first << " " << row.kindTag.second;
}

inline std::vector<IndexRow> readIndex() {
    std::vector<IndexRow> rows;
    std::ifstream in(folder() / "INDEX");
    EXPECT_TRUE(in.good()) << "cannot read " << (folder() / "INDEX");
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        IndexRow row;
        row.line = number;
        if (!(words >> row.fixture >> row.kindTag.first >> row.kindTag.second)) {
            ADD_FAILURE() << "INDEX line " << number << " is not \"fixture kind tag text\": " << line;
            continue;
        }
        std::getline(words >> std::ws, row.text);
        rows.push_back(row);
    }
    return rows;
}

// The whole content of a gzip-compressed file.
inline std::vector<unsigned char> gunzip(const std::filesystem::path& file) {
    std::vector<unsigned char> content;
    gzFile in = gzopen(file.c_str(), "rb");
    if (in == nullptr) {
        ADD_FAILURE() << "cannot open " << file;
        return content;
    }
    unsigned char buffer[1 << 16];
    int got = 0;
    while ((got = gzread(in, buffer, sizeof buffer)) > 0) content.insert(content.end(), buffer, buffer + got);
    if (got < 0) ADD_FAILURE() << "cannot decompress " << file;
    gzclose(in);
    return content;
}

inline std::vector<unsigned char> readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& file, const std::vector<unsigned char>& content) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
}

// A scratch folder of this process, removed with the object.
struct ScratchFolder {
    explicit ScratchFolder(const std::string& name)
        : path(std::filesystem::temp_directory_path() / ("vesk_" + name + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

// The object broker of a restart that notes the kind and class tag of every
// object it makes. (The template material makes its components from its own
// record, not through the broker: those kinds are not noted.)
class RecordingBroker : public FEM_ObjectBroker {
public:
    std::set<KindTag> made;

#define VESK_RECORDED(Type, operation, kind)                   \
    Type* operation(int classTag) override {                   \
        Type* object = FEM_ObjectBroker::operation(classTag);  \
        if (object != nullptr) made.emplace(kind, classTag);   \
        return object;                                         \
    }
    VESK_RECORDED(Element, getNewElement, "ELE")
    VESK_RECORDED(Node, getNewNode, "NOD")
    VESK_RECORDED(MP_Constraint, getNewMP, "CNSTRNT")
    VESK_RECORDED(SP_Constraint, getNewSP, "CNSTRNT")
    VESK_RECORDED(NodalLoad, getNewNodalLoad, "LOAD")
    VESK_RECORDED(ElementalLoad, getNewElementalLoad, "LOAD")
    VESK_RECORDED(BeamIntegration, getNewBeamIntegration, "BEAM_INTEGRATION")
    VESK_RECORDED(UniaxialMaterial, getNewUniaxialMaterial, "MAT")
    VESK_RECORDED(SectionForceDeformation, getNewSection, "SEC")
    VESK_RECORDED(NDMaterial, getNewNDMaterial, "ND")
    VESK_RECORDED(NDMaterialLT, getNewNDMaterialLT, "NDLT")
    VESK_RECORDED(NDMaterialST, getNewNDMaterialST, "NDST")
    VESK_RECORDED(Cosserat3DMaterial, getNewCosserat3DMaterial, "COSSERAT")
    VESK_RECORDED(Fiber, getNewFiber, "FIBER")
    VESK_RECORDED(LoadPattern, getNewLoadPattern, "PATTERN")
    VESK_RECORDED(GroundMotion, getNewGroundMotion, "GROUND_MOTION")
    VESK_RECORDED(TimeSeries, getNewTimeSeries, "TSERIES")
    VESK_RECORDED(TimeSeriesIntegrator, getNewTimeSeriesIntegrator, "TIMESERIES_INTEGRATOR")
    VESK_RECORDED(CrdTransf, getNewCrdTransf, "CRDTR")
#undef VESK_RECORDED
};

// Registers every class a restart record may name, as the restart command
// does before it reads a file.
void registerRestartClasses();

// A new, empty object of the kind and class tag from the broker, or null
// when the broker has no entry for it.
std::unique_ptr<MovableObject> makeThroughBroker(FEM_ObjectBroker& broker, const KindTag& kindTag);

}  // namespace restart_fixtures

#endif
