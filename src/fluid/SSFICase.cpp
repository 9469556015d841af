// The coupler's side of the fluid case directory: the mesh description, the
// cell volumes and volume fractions, the moved points, the interface
// velocities, the run times, the interface pressures, and the runs of the
// outside programs.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>

#include "fluid/RunProgram.h"
#include "fluid/SSFI.h"

namespace fs = std::filesystem;

namespace {
// printf's "%f": fixed, six digits after the point.
std::string fixed6(double v)
{
    // Six decimals are all that reaches the case files: 0.25 becomes "0.250000", while 1e-7
    // becomes "0.000000", so smaller magnitudes are lost in every value written this way.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", v);
    return buffer;
}

std::vector<std::string> lines(const std::string& text) { return string_operator::string_separator(text, "\n"); }

// A volume fraction as the volume bookkeeping reads it: beyond the range of
// double counts as 0, a small negative value (round-off of the solver) as 0;
// below -1e-4 it is kept and reported.
double readFraction(const std::string& entry, int cell)
{
    double a = 0.0;
    try {
        // std::stod throws out_of_range for magnitudes too small as well as too large, so "1e-400"
        // also ends up as 0. Text that is no number at all throws a different exception, which
        // passes through to the caller.
        a = std::stod(entry);
    } catch (const std::out_of_range&) {
        a = 0.0;
    }
    if (a < 0.0) {
        // With the limit at -1e-4, an entry of -0.00005 becomes 0 silently, while -0.002 is
        // printed and returned unchanged, so a sum over the cells still shows it.
        if (a < -1e-4)
            std::cout << "\nNegative alpha value for Cell No: " << cell
                      << ". Check if the mesh become distorted!!!\n"
                      << std::endl;
        else
            a = 0.0;
    }
    return a;
}

void missingEntry(const char* who, const char* file, const char* what, int number)
{
    std::cerr << who << " - " << file << " has no entry for " << what << " No " << number
              << "; that entry is skipped" << std::endl;
}
} // namespace

namespace {
// Calls apply(cell, entry) for every cell in ascending number with its entry
// of the list; a cell the list has no entry for is reported and skipped.
template <class Cells, class Apply>
void forEachCellEntry(Cells& cells, const std::vector<std::string>& entries, const char* who, const char* file,
                      Apply apply)
{
    // The position in the list is the cell number, so entry 0 belongs to cell 0. Both ends are
    // checked before indexing because the numbers come from the mesh and the list from a separate
    // file, which may be shorter.
    for (auto& [n, cell] : cells) {
        if (n < 0 || static_cast<std::size_t>(n) >= entries.size()) {
            missingEntry(who, file, "FoamCell", n);
            continue;
        }
        apply(n, *cell, entries[n]);
    }
}
} // namespace

// Replaces the whole file, so callers pass the complete text and not just the changed part. Binary
// mode keeps the line ends exactly as they stand in the text.
bool SSFI::writeCaseFile(const std::string& path, const std::string& text) const
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    return static_cast<bool>(out);
}

std::vector<std::string> SSFI::internalFieldEntries(const string_operator& file) const
{
    return lines(file.balanced_extractor("internalField", "(", ")"));
}

// Returns true only for a run that succeeded. Otherwise the caller's message comes first, then
// either the reason the program never started or its exit status; nothing is thrown, so each
// caller decides whether to go on.
bool SSFI::runInCase(const std::string& program, const char* failure)
{
    const ProgramRun run = runWithEnvironment(openFoamSource, program, caseDirectory());
    if (run.succeeded()) return true;
    std::cerr << failure << std::endl;
    if (!run.started)
        std::cerr << "  (" << program << " could not be started: " << run.why << ")" << std::endl;
    else
        std::cerr << "  (" << program << " ended with exit status " << run.status << ")" << std::endl;
    return false;
}

// Fills one pair (startFace, nFaces) per interface name, in the order of interfaceName. Other
// methods pair the two lists by index, so the order and the number of entries must match.
void SSFI::setFoamInterfaceIDInfo()
{
    // The flag is down while the list is rebuilt and goes up only at the end, so an exception on
    // the way does not leave a half-filled list marked as ready.
    isFoamInterfaceIDInfoSet = false;
    string_operator boundary;
    boundary.readfile2string(casePath("constant/polyMesh/boundary"));
    FoamInterfaceIDInfo.clear();
    static const std::regex entry(R"(nFaces[\s]*([0-9]+);[\n\s]*startFace[\s]*([0-9]+);)");
    for (const auto& name : interfaceName) {
        const string_operator patch(boundary.balanced_extractor(name, "{", "}", true));
        const auto it = patch.search_reg(entry);
        // A default-constructed iterator is the end iterator, so equality means the pattern was
        // not found. The (0, 0) pair added below keeps the later patches at their own index.
        if (it == std::sregex_iterator()) {
            std::cerr << "SSFI::setFoamInterfaceIDInfo() - the boundary file has no nFaces and startFace of patch "
                      << name << "; the patch gets no faces" << std::endl;
            FoamInterfaceIDInfo.emplace_back(0, 0);
            continue;
        }
        // Group 2 is startFace and group 1 is nFaces, so the file's order is turned round: "nFaces
        // 120; startFace 3400;" is stored as (3400, 120).
        FoamInterfaceIDInfo.emplace_back(std::stoi(string_operator::match_reg(entry, it, 2)),
                                         std::stoi(string_operator::match_reg(entry, it, 1)));
    }
    isFoamInterfaceIDInfoSet = true;
    std::cout << "SSFI::setFoamInterfaceIDInfo()- Successfully set Foam interface surface ID information\n"
              << std::endl;
}

// Creates a record for each cell that owns an interface face. The owner list is indexed by face
// number, and its entry is the number of the owning cell.
void SSFI::setFoamCells()
{
    isFoamCellsSet = false;
    if (!isFoamSurfacesSet) setFoamSurfaces();
    string_operator owner;
    owner.readfile2string(casePath("constant/polyMesh/owner"));
    const auto lists = owner.string_extractor_with_spaces(owner.view(), "(", ")");
    const std::vector<std::string> entries = lists.empty() ? std::vector<std::string>{} : lines(lists[0]);
    // A cell can own several interface faces. If faces 10 and 11 both belong to cell 7, the set
    // holds 7 once and a single record is made.
    std::set<int> cells;
    for (const auto& [face, record] : FoamSurfaces) {
        if (face < 0 || static_cast<std::size_t>(face) >= entries.size()) {
            missingEntry("SSFI::setFoamCells()", "constant/polyMesh/owner", "FoamSurface", face);
            continue;
        }
        cells.insert(std::stoi(entries[face]));
    }
    for (int cell : cells) {
        auto [it, added] = FoamCells.emplace(cell, new FoamCell(cell));
        if (!added) {
            replaced.emplace_back(std::shared_ptr<FoamCell>(it->second));
            it->second = new FoamCell(cell);
        }
    }
    isFoamCellsSet = true;
    std::cout << "SSFI::setFoamCells() -Finish initializing FoamCells\n";
}

void SSFI::setFoamCellAlpha()
{
    // The records must exist before values can be put into them; without them the loop below would
    // have nothing to fill.
    if (!isFoamCellsSet) setFoamCells();
    string_operator file;
    file.readfile2string(timePath("alpha.water"));
    const auto entries = internalFieldEntries(file);
    forEachCellEntry(FoamCells, entries, "SSFI::setFoamCellAlpha()", "alpha.water",
                     [](int, FoamCell& cell, const std::string& e) { cell.setAlpha(std::stod(e)); });
    std::cout << "SSFI::setFoamCellAlpha() - Successfully initialize fraction alpha for Foam cells" << std::endl;
}

void SSFI::setFoamCellVolume()
{
    if (!isFoamCellsSet) setFoamCells();
    string_operator file;
    file.readfile2string(timePath("volume"));
    // The volume file is split as a whole, with no field name to look for: its line k is the
    // volume of cell k.
    const auto entries = lines(file.view());
    forEachCellEntry(FoamCells, entries, "SSFI::setFoamCellVolume()", "volume",
                     [](int, FoamCell& cell, const std::string& e) { cell.setV(std::stod(e)); });
    std::cout << "SSFI::setFoamCellVolume() - Successfully initialize volume values for Foam cells" << std::endl;
}

// Everything that reads constant/polyMesh has to run before the rename at the end, because the
// directory is gone from there afterwards. The flags prevent a second reading of what is already
// set.
void SSFI::setInterfaceGeometry()
{
    if (!isFoamNodesSet) setFoamNodes();
    if (!isFoamSurfacesSet) setFoamSurfaces();
    if (!isFoamCellsSet) setFoamCells();
    if (!isVESKNodesSet) setVESKNodes();
    if (!isVESKSurfacesSet) setVESKSurfaces();
    if (!isFoamInterfaceIDInfoSet) setFoamInterfaceIDInfo();
    // The mesh moves into the time directory, which holds the initial fields.
    std::error_code ec;
    const fs::path target = fs::path(casePath(timeName(time))) / "polyMesh";
    // With an error code passed in, a failed rename is reported and does not throw.
    // UpdateFoamGeometry later looks for the points in the time directory, so it depends on this
    // move.
    fs::rename(casePath("constant/polyMesh"), target, ec);
    if (ec)
        std::cerr << "SSFI::SSFI() - Geometry file was not successfully moved. " << std::endl
                  << "  (" << ec.message() << ")" << std::endl;
}

void SSFI::fluidDomainInitialise()
{
    // The solver runs only if the volume program succeeded. The fractions and volumes are read
    // afterwards in either case, from whatever the current time directory holds.
    if (runInCase(volumeProgram, "SSFI::fluidDomainInitialise() - fluid domain was not successfully initialised. "))
        runInCase(solverProgram, "SSFI::fluidDomainInitialise() - fluid domain was not successfully initialised. ");
    setFoamCellAlpha();
    setFoamCellVolume();
}

void SSFI::fluidDomainUpdate()
{
    runInCase(solverProgram, "SSFI::fluidDomainUpdate() - fluid domain was not successfully updated. ");
}

// Recomputes the volumes for the points as they now stand on disk and passes them on through
// updateV, where the first reading uses setV. It must therefore be called after a change of the
// points file, not before, to see the new shape.
void SSFI::updateFoamVolume()
{
    runInCase(volumeProgram, "SSFI::updateFoamVolume() -volume file was not successfully generated. ");
    string_operator file;
    file.readfile2string(timePath("volume"));
    const auto entries = lines(file.view());
    forEachCellEntry(FoamCells, entries, "SSFI::updateFoamVolume()", "volume",
                     [](int, FoamCell& cell, const std::string& e) { cell.updateV(std::stod(e)); });
}

void SSFI::updateFoamAlpha()
{
    const std::string path = timePath("alpha.water");
    string_operator file;
    // Without a readable file nothing is written back, so a failed read cannot replace the field
    // by an empty one.
    if (!file.readfile2string(path)) return;
    auto entries = internalFieldEntries(file);
    // The loop walks this copy because the function it calls overwrites elements of entries.
    const auto read = entries;
    forEachCellEntry(FoamCells, read, "SSFI::updateFoamAlpha()", "alpha.water",
                     [&](int n, FoamCell& cell, const std::string& e) {
                         // The fraction just read goes in first and updateAlpha then works on it;
                         // the result is what is written. Cells away from the interface have no
                         // record, so their text goes back exactly as read.
                         cell.setAlpha0(readFraction(e, n));
                         cell.updateAlpha();
                         if (std::isfinite(cell.getAlpha()))
                             entries[n] = fixed6(cell.getAlpha());
                         else
                             std::cerr << "SSFI::updateFoamAlpha() - FoamCell No " << n
                                       << " has no finite volume fraction; its entry is left as read" << std::endl;
                     });
    std::string list;
    for (const auto& e : entries) list += e + "\n";
    file.balanced_replace(list, "internalField", "(", ")");
    writeCaseFile(path, file.view());
}

// Rewrites the entry of each interface patch in U as a fixed-value list with one velocity per
// face. The rest of the file is kept.
void SSFI::updateFoamVel()
{
    const std::string path = timePath("U");
    string_operator file;
    if (!file.readfile2string(path)) return;
    for (std::size_t k = 0; k < interfaceName.size() && k < FoamInterfaceIDInfo.size(); ++k) {
        // Faces of a patch are numbered consecutively: with s = 3400 and n = 120 the list runs
        // over faces 3400 to 3519, in that order.
        const auto [s, n] = FoamInterfaceIDInfo[k];
        std::string patch = "\n\t\ttype      fixedValue;\n\t\tvalue      nonuniform List<vector>\n" +
                            std::to_string(n) + "\n(\n";
        bool whole = true;
        for (int i = 0; i < n && whole; ++i) {
            auto it = FoamSurfaces.find(s + i);
            const std::vector<double> v = it == FoamSurfaces.end() ? std::vector<double>{} : it->second->getSurfaceVel();
            // One missing or non-finite velocity gives up the whole patch, since the count written
            // ahead of the list has to agree with the number of vectors in it.
            if (v.size() < 3 || !std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2])) {
                std::cerr << "SSFI::updateFoamVel() - FoamSurface No " << s + i << " of patch " << interfaceName[k]
                          << " has no velocity; the patch's entry in U is left as it was" << std::endl;
                whole = false;
                break;
            }
            patch += "(" + fixed6(v[0]) + " " + fixed6(v[1]) + " " + fixed6(v[2]) + ")\n";
        }
        if (!whole) continue;
        patch += ")\n;";
        file.balanced_replace(patch, interfaceName[k], "{", "}", true);
    }
    writeCaseFile(path, file.view());
}

namespace {
// Neither parenthesis is accepted, which tells the list's own bracket from a point's. In "(\n(0 0
// 0)" the scan from the first "(" stops at the second "(", so it is no tuple; the scan from the
// second stops at ")" and is.
bool inPointTuple(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E' || c == '^' ||
           c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
} // namespace

// Walks the file's points and FoamNodes together, both in ascending number, and replaces only the
// points that have a record. All other text, header and brackets included, is copied unchanged.
void SSFI::UpdateFoamGeometry()
{
    const std::string path = timePath("polyMesh/points");
    string_operator file;
    if (!file.readfile2string(path)) return;
    const std::string& text = file.view();
    // One pass over the point tuples: "(" then only digits, signs, points,
    // exponent letters and white space, then ")". Tuple k is point k.
    std::string out;
    // New numbers can be longer than the old ones, so an eighth more than the old length is set
    // aside to avoid regrowing the string.
    out.reserve(text.size() + text.size() / 8);
    auto next = FoamNodes.begin();
    int tuple = 0;
    // Everything in text before this index is already in out. It advances only when a point is
    // replaced, so the untouched stretches between replacements are copied in one piece.
    std::size_t copied = 0;
    for (std::size_t i = text.find('('); i != std::string::npos && next != FoamNodes.end();
         i = text.find('(', i + 1)) {
        std::size_t j = i + 1;
        while (j < text.size() && inPointTuple(text[j])) ++j;
        if (j >= text.size() || text[j] != ')') continue;
        while (next != FoamNodes.end() && next->first < tuple) ++next;
        if (next != FoamNodes.end() && next->first == tuple) {
            const auto& c = next->second->coord();
            const auto& d = next->second->disp();
            double x[3];
            bool fine = c.size() >= 3;
            for (int a = 0; a < 3 && fine; ++a) {
                // The displacement is added to the stored coordinate and not to the number in the
                // file, so writing the same displacement twice does not move the point twice. A
                // stored 1.0 with 0.25 gives 1.250000; a missing component counts as 0.
                x[a] = c[a] + (a < static_cast<int>(d.size()) ? d[a] : 0.0);
                fine = std::isfinite(x[a]);
            }
            if (fine) {
                out.append(text, copied, i - copied);
                out += "(" + fixed6(x[0]) + " " + fixed6(x[1]) + " " + fixed6(x[2]) + ")";
                copied = j + 1;
            } else {
                std::cerr << "SSFI::UpdateFoamGeometry() - FoamNode No " << tuple
                          << " has no finite position; its point is left as it was" << std::endl;
            }
            ++next;
        }
        // Points without a record are counted too; otherwise all later numbers would shift.
        ++tuple;
        i = j;
    }
    // The loop ends once the last record is dealt with, so this also copies any points that follow
    // it.
    out.append(text, copied, std::string::npos);
    for (; next != FoamNodes.end(); ++next)
        std::cerr << "SSFI::UpdateFoamGeometry() - the points file has no point No " << next->first
                  << "; it is not moved" << std::endl;
    writeCaseFile(path, out);
}

void SSFI::updateControlDict(double endTime)
{
    const std::string path = casePath("system/controlDict");
    string_operator file;
    if (!file.readfile2string(path)) return;
    // A value may carry a sign and an exponent (1e-05).
    static const std::regex start(R"(\bstartTime[\s]*[-+a-zA-Z0-9\.]+;)");
    // At least one character is required between the keyword and the semicolon, so a line such as
    // "stopAt endTime;" does not match and keeps its meaning; "endTime 0.5;" does.
    static const std::regex end(R"(\bendTime[\s]*[-+a-zA-Z0-9\.]+;)");
    file.replace_reg(start, "startTime\t" + timeName(time) + ";");
    file.replace_reg(end, "endTime\t" + timeName(endTime) + ";");
    writeCaseFile(path, file.view());
}

// Returns the pressures patch after patch in the order of interfaceName, and by face within a
// patch. A patch without a proper list is reported and adds nothing, and an unreadable file gives
// an empty result.
std::vector<double> SSFI::readFoamSurfacePressure()
{
    std::vector<double> result;
    string_operator file;
    if (!file.readfile2string(timePath("p"))) return result;
    const string_operator boundary(file.balanced_extractor("boundaryField", "{", "}"));
    for (std::size_t k = 0; k < interfaceName.size() && k < FoamInterfaceIDInfo.size(); ++k) {
        const int n = FoamInterfaceIDInfo[k].second;
        const string_operator patch(boundary.balanced_extractor(interfaceName[k], "{", "}", true));
        // The list is looked up by its own length, the number that stands ahead of its opening
        // bracket.
        const std::string values = patch.balanced_extractor(std::to_string(n), "(", ")", true);
        const auto entries = lines(values);
        // The marker text has to be tested separately: for a patch of one face, "NOT FOUND" is
        // itself one line, so the count alone would accept it and std::stod would throw.
        if (values == "NOT FOUND" || entries.size() != static_cast<std::size_t>(n)) {
            std::cerr << "SSFI::readFoamSurfacePressure() - patch " << interfaceName[k] << " of p has no list of "
                      << n << " face pressures" << std::endl;
            continue;
        }
        for (const auto& e : entries) result.push_back(std::stod(e));
    }
    return result;
}

// Sums volume times water fraction over all cells of the mesh, not just those at the interface:
// volumes 2 and 4 with fractions 1 and 0.25 give 3.
double SSFI::getTotalFluidVolume()
{
    string_operator volumes, fractions;
    volumes.readfile2string(timePath("volume"));
    fractions.readfile2string(timePath("alpha.water"));
    const auto v = lines(volumes.view());
    const auto a = internalFieldEntries(fractions);
    if (v.size() != a.size())
        std::cout << "\nSSFI::getTotalFluidVolume() - Something is wrong: Size of alpha values and volume values are "
                     "not equal. \n"
                  << std::endl;
    double sum = 0.0;
    // If the lists differ in length, the sum covers the cells that appear in both.
    for (std::size_t i = 0; i < v.size() && i < a.size(); ++i)
        sum += std::stod(v[i]) * readFraction(a[i], static_cast<int>(i));
    return sum;
}
