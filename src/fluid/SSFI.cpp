// The coupler's state, its interface files and records, and the motion and
// pressure of the records.
#include "fluid/SSFI.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/Node.h"
#include "domain/patterns/NumberFile.h"
#include "numerics/TextFile.h"

// Turns four interface text files into maps of owned records and passes motion and pressure to
// them. A getter or face reader calls the set method of any file whose flag is down; that method
// hands readInterfaceFile one add method, which checks a line, then stores a record or refuses the
// line and lets the reading go on. Point and node files must be read before the face files,
// because each face is checked against the maps they fill. Domain motion is then copied into the
// solid node records, and solver pressures into the fluid face records, in ascending key order.
SSFI* theSSFI = new SSFI();

const char* const SSFI::solverProgram = "interFoam";
const char* const SSFI::volumeProgram = "veskCellVolumes";

namespace {
template <class Map>
void deleteAll(Map& m)
{
    for (auto& [key, record] : m) delete record;
    m.clear();
}
} // namespace

SSFI::~SSFI()
{
    // A record sits either in one of these maps or in replaced, never in both, so it is deleted
    // once. Those in replaced go when that member is destroyed, after this body.
    deleteAll(FoamNodes);
    deleteAll(FoamSurfaces);
    deleteAll(FoamCells);
    deleteAll(VESKNodes);
    deleteAll(VESKSurfaces);
}

std::string SSFI::getFilePath() const
{
    // The error_code form reports a failure through ec instead of throwing, so a working directory
    // that cannot be found ends in the message and a single blank as the result.
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    if (ec) {
        std::cout << "SSFI::getFilePath() -Something wrong happened to get current running directory" << std::endl;
        return " ";
    }
    return here.string();
}

std::string SSFI::getUpperDirectory() const
{
    // From "/home/runs/a" this gives "/home/runs". From "/a" it gives an empty string, and
    // caseDirectory then starts at the root. Text without a separator comes back unchanged.
    const std::string here = getFilePath();
    const std::size_t cut = here.find_last_of("/\\");
    return cut == std::string::npos ? here : here.substr(0, cut);
}

std::string SSFI::caseDirectory() const { return getUpperDirectory() + "/" + modelName + "_fluid_simulation/"; }

std::string SSFI::timeName(double t)
{
    // A new stream has the default six significant digits, whatever format other output has set:
    // 1.0 gives "1", 0.25 gives "0.25" and 0.00001 gives "1e-05". Times that agree to six digits
    // share one name.
    std::ostringstream out;
    out << t;
    return out.str();
}

// ---------------------------------------------------------------- interface files

bool SSFI::readInterfaceFile(const std::string& name, const char* cannotOpen,
                             bool (SSFI::*line)(const std::vector<std::string>&, text_file::LineNumber))
{
    // Its lines end with LF, CR LF or a lone CR; a folder or a device is not
    // read.
    // A name from the root (/dev/zero, /data/faces.txt) is the file itself;
    // any other is taken from the folder the run is in.
    text_file::TextFile in(!name.empty() && name.front() == '/' ? name : getFilePath() + "/" + name);
    // An empty name is turned down here even if the path built from it opens, since that path is
    // just the working folder.
    if (name.empty() || !in.isOpen()) {
        std::cout << cannotOpen << name << std::endl;
        if (!name.empty() && !in.refusal().empty()) {
            std::cout << in.refusal() << std::endl;
            // The first refusal is the one kept for fileRefusal; later ones are printed but do not
            // replace it.
            if (fileFault.empty()) fileFault = in.refusal();
        }
        return false;
    }
    // These two members describe the one file being read: refuseLine names readingFile, and
    // givenTwice looks in numberLines. A line handler must therefore not start reading another
    // file. Clearing the numbers lets the same file be read again without each line counting as a
    // repeat.
    readingFile = name;
    numberLines.clear();
    std::string text;
    // What the handler returns is not looked at, so a refused line costs that line alone and the
    // file can still count as read.
    while (in.next(text)) {
        if ((!text.empty() && text[0] == '/') || (text.size() > 1 && text[1] == '/')) continue;
        // Words stand apart by blanks or tabs; a line of them alone is blank.
        std::vector<std::string> tokens;
        std::istringstream words(text);
        for (std::string word; words >> word;) tokens.push_back(word);
        if (tokens.empty()) continue;
        // A comment begun further in (indented) is not taken as one: its
        // words would be read as the line's values.
        if (const std::size_t first = text.find_first_not_of(" \t\r\v\f");
            first != std::string::npos && text[first] == '/') {
            // The skip above has already taken a / at positions 0 and 1, so the position here is
            // at least 2. Adding 1 turns it into a count from one: for "  / wall" the message says
            // character 3.
            refuseLine(in.lineNumber(), "a comment is a line whose first or second character is /; this / is the "
                                        "line's character " + std::to_string(first + 1));
            continue;
        }
        // A word that is not a number: a comment written after the values
        // (its words would be read as values), or a word no value reads
        // from; told with its line, not left to the line's reading.
        if (const std::string why = wordNotANumber(text, tokens); !why.empty()) {
            refuseLine(in.lineNumber(), why);
            continue;
        }
        (this->*line)(tokens, in.lineNumber());
    }
    // The loop also ends when reading breaks off, so the error is asked for afterwards. Records
    // stored before it stay in the map, but the false result keeps the caller's flag down and the
    // next getter reads again.
    if (const std::string failed = in.readError(); !failed.empty()) {
        std::cout << cannotOpen << name << std::endl << failed << std::endl;
        if (fileFault.empty()) fileFault = failed;
        return false;
    }
    return true;
}

std::string SSFI::wordNotANumber(const std::string& text, const std::vector<std::string>& tokens)
{
    // The first word that is not a number decides the message; later ones are not reported.
    for (const std::string& token : tokens) {
        double value = 0.0;
        if (number_file::parseWord(token, value) == number_file::Word::number) continue;
        // rfind with position 0 matches at the start of the word only, so it is a prefix test.
        if (token.rfind("//", 0) == 0 || token.rfind("/*", 0) == 0) {
            // The comment is cut from the whole line, not from the token, to keep its blanks: "7 0
            // 0 1 // left wall" is quoted as "// left wall". Blanks, tabs and a carriage return at
            // its end are dropped.
            std::string comment = text.substr(text.find(token.substr(0, 2)));
            while (!comment.empty() && (comment.back() == '\r' || comment.back() == ' ' || comment.back() == '\t'))
                comment.pop_back();
            return "\"" + comment + "\" after the values is a comment, which a line of values does not hold: a "
                   "comment must start its line (a line whose first or second character is /)";
        }
        return "\"" + token + "\"" + number_file::whyNotANumber(token) + ", where the line holds numbers alone";
    }
    return {};
}

// The result is false in every case, so that a handler can refuse and leave in one return
// statement. The stored text is the same with or without quietLines, which silences only the error
// stream.
bool SSFI::refuseLine(text_file::LineNumber lineNumber, const std::string& why)
{
    lineFaults.push_back("file \"" + readingFile + "\", line " + std::to_string(lineNumber) + ": " + why);
    if (!quietLines) std::cerr << "SSFI - " << lineFaults.back() << "; the line is left out" << std::endl;
    return false;
}

bool SSFI::givenTwice(int number, text_file::LineNumber line, const std::string& what)
{
    const auto [it, first] = numberLines.emplace(number, line);
    if (first) return false;
    refuseLine(line, what + " " + std::to_string(number) + " is given twice, on line " + std::to_string(it->second) +
                         " and on this line: each number names one " + what);
    return true;
}

namespace {
// "4 values", "1 value".
std::string values(std::size_t n) { return std::to_string(n) + (n == 1 ? " value" : " values"); }

// What a nodes or points file gave, told where a face names a node or point
// it lacks: that it could not be read, that it defines none (an empty file
// is an interface of none), or how many it defines and their least and
// greatest numbers.
template <class Map>
std::string definedBy(const Map& records, bool read, const char* what)
{
    if (!read) return "that file could not be read";
    if (records.empty()) return std::string("that file holds no ") + what;
    // The map is ordered, so its first and last keys are the least and greatest numbers. Twelve
    // points read "12 points, from 1 to 12", and a single point 5 reads "1 point, 5"; numbers
    // between the two ends may be absent.
    const std::size_t n = records.size();
    const std::string first = std::to_string(records.begin()->first), last = std::to_string(records.rbegin()->first);
    return "that file defines " + std::to_string(n) + " " + what + (n == 1 ? ", " + first
                                                                           : "s, from " + first + " to " + last);
}

// Takes ownership of record. Within one reading givenTwice has already stopped a repeated number,
// so a key found here comes from an earlier reading of the interface. Its old record moves to
// replaced, and the shared_ptr made for Record still deletes it as a Record when held as void.
template <class Map, class Record>
void store(Map& map, int key, Record* record, std::vector<std::shared_ptr<void>>& replaced)
{
    auto [it, added] = map.emplace(key, record);
    if (!added) {
        replaced.emplace_back(std::shared_ptr<Record>(it->second));
        it->second = record;
    }
}
} // namespace

// A node or point line is its number and three coordinates.
bool SSFI::addFoamNode(const std::vector<std::string>& tokens, text_file::LineNumber line)
{
    // The count is checked before the record is built from the tokens.
    if (tokens.size() != 4)
        return refuseLine(line, values(tokens.size()) + " where a fluid point's line has 4 (its number, x, y, z)");
    auto node = std::make_unique<FoamNode>(tokens);
    if (givenTwice(node->getNodeId(), line, "fluid point")) return false;
    // The number is read before release, since the order in which a call's arguments are evaluated
    // is not fixed and node could already be empty. Until then the unique_ptr frees the record if
    // the line is refused.
    const int id = node->getNodeId();
    store(FoamNodes, id, node.release(), replaced);
    return true;
}

bool SSFI::addVESKNode(const std::vector<std::string>& tokens, text_file::LineNumber line)
{
    if (tokens.size() != 4)
        return refuseLine(line, values(tokens.size()) + " where a solid node's line has 4 (its tag, x, y, z)");
    auto node = std::make_unique<VESKNode>(tokens);
    if (givenTwice(node->getNodeId(), line, "solid node")) return false;
    const int id = node->getNodeId();
    store(VESKNodes, id, node.release(), replaced);
    return true;
}

// A fluid face is a polygon of three points or more, each a point of the
// fluid points' file, none twice.
bool SSFI::addFoamSurface(const std::vector<std::string>& tokens, text_file::LineNumber line)
{
    if (tokens.size() < 4)
        return refuseLine(line, values(tokens.size()) +
                                    " where a fluid face's line has its number and 3 points or more");
    auto face = std::make_unique<FoamSurface>(tokens, FoamNodes);
    const std::vector<int>& points = face->points();
    // Each point is compared with those before it only. For the points 4 7 9 7 the repeat is found
    // at k = 3, where the range searched is 4 7 9.
    for (std::size_t k = 0; k < points.size(); ++k) {
        if (!FoamNodes.count(points[k]))
            return refuseLine(line, "fluid face " + std::to_string(face->getSurfaceId()) + " names point " +
                                        std::to_string(points[k]) + ", which the fluid points' file \"" +
                                        FoamNodesFile + "\" does not define: " +
                                        definedBy(FoamNodes, isFoamNodesSet, "point"));
        if (std::find(points.begin(), points.begin() + static_cast<long>(k), points[k]) !=
            points.begin() + static_cast<long>(k))
            return refuseLine(line, "fluid face " + std::to_string(face->getSurfaceId()) + " names point " +
                                        std::to_string(points[k]) + " twice");
    }
    const int id = face->getSurfaceId();
    if (givenTwice(id, line, "fluid face")) return false;
    store(FoamSurfaces, id, face.release(), replaced);
    return true;
}

// A solid face is the face of a brick: its number, the element's tag and the
// face's 4 corner nodes, or 8 or 9 nodes (corners first) of a quadratic
// brick, each a node of the solid nodes' file.
bool SSFI::addVESKSurface(const std::vector<std::string>& tokens, text_file::LineNumber line)
{
    // The size is unsigned, so subtracting 2 from a line of one word would wrap round to a huge
    // count; such a line counts as 0 nodes. A line of 6 words has 4 nodes, and one of 10 has 8.
    const std::size_t nodes = tokens.size() < 2 ? 0 : tokens.size() - 2;
    if (nodes != 4 && nodes != 8 && nodes != 9)
        return refuseLine(line, values(tokens.size()) +
                                    " where a solid face's line has its number, its element's tag and 4 corner "
                                    "nodes (or 8 or 9 nodes, the corners first)");
    auto face = std::make_unique<VESKSurface>(tokens, VESKNodes);
    const int id = face->getSurfaceId();
    const std::string named = "solid face " + std::to_string(id);
    // Face and element numbers name them as the model's tags do, from 1.
    if (id < 1)
        return refuseLine(line, named + ": a face number is a whole number of 1 or more");
    const int element = face->getElementID();
    if (element < 1)
        return refuseLine(line, named + " names element " + std::to_string(element) +
                                    ": an element number is a whole number of 1 or more");
    for (int tag : face->getSurfaceNodeId())
        if (!VESKNodes.count(tag))
            return refuseLine(line, named + " names node " + std::to_string(tag) + ", which the solid nodes' file \"" +
                                        VESKNodesFile + "\" does not define: " +
                                        definedBy(VESKNodes, isVESKNodesSet, "node"));
    // Without a model the face is judged by its file alone. With one, an element that is found
    // must hold all the face's nodes, while an element that is not found is refused only if the
    // model is said to be complete.
    if (model != nullptr) {
        if (Element* brick = model->getElement(element); brick != nullptr) {
            const ID& held = brick->getExternalNodes();
            std::vector<int> others;
            // A negative location means that the element does not have the node. All such nodes
            // are gathered first, so that one message names them together.
            for (int tag : face->getSurfaceNodeId())
                if (held.getLocation(tag) < 0) others.push_back(tag);
            if (!others.empty()) {
                std::string list;
                // The last number is joined with "and", the ones before it with commas: 3, 5 and
                // 8.
                for (std::size_t k = 0; k < others.size(); ++k)
                    list += (k == 0 ? "" : k + 1 == others.size() ? " and " : ", ") + std::to_string(others[k]);
                return refuseLine(line, named + " names element " + std::to_string(element) +
                                            ", which does not hold its node" + (others.size() > 1 ? "s " : " ") +
                                            list + ": give the element whose face it is");
            }
        } else if (modelComplete) {
            return refuseLine(line, named + " names element " + std::to_string(element) +
                                        ", which the model does not have");
        }
    }
    // The number is claimed last, after the node and model checks, so a face refused by them
    // leaves it free for a later line.
    if (givenTwice(id, line, "solid face")) return false;
    store(VESKSurfaces, id, face.release(), replaced);
    return true;
}

void SSFI::setFoamNodes()
{
    // The flag goes down before the reading and comes up only if the file was read to its end, so
    // after a failure the next getter tries again. Refused lines do not keep it down. The map is
    // not emptied first: a number read again replaces its record, and the others stay.
    isFoamNodesSet = false;
    if (!readInterfaceFile(FoamNodesFile, "SSFI:: setFoamNodes()-Cannot open file", &SSFI::addFoamNode)) return;
    isFoamNodesSet = true;
    std::cout << "\nSSFI::setFoamNodes()-Finish initializing FoamNodes\n";
}

void SSFI::setFoamSurfaces()
{
    isFoamSurfacesSet = false;
    // addFoamSurface looks each point up in FoamNodes, so the points must come first. If they
    // cannot be read, the faces are still tried, and their refusals say that the points' file
    // could not be read.
    if (!isFoamNodesSet) setFoamNodes();
    if (!readInterfaceFile(FoamSurfacesFile, "Cannot open file", &SSFI::addFoamSurface)) return;
    isFoamSurfacesSet = true;
    std::cout << "SSFI::setFoamSurfaces() -Finish initializing FoamSurfaces\n";
}

void SSFI::setVESKNodes()
{
    isVESKNodesSet = false;
    if (!readInterfaceFile(VESKNodesFile, "SSFI::setVESKNodes()-Cannot open file", &SSFI::addVESKNode)) return;
    isVESKNodesSet = true;
    std::cout << "SSFI::setVESKNodes()-Finish initializing VESKNodes\n";
}

void SSFI::setVESKSurfaces()
{
    isVESKSurfacesSet = false;
    // Solid faces depend on the solid nodes in the same way.
    if (!isVESKNodesSet) setVESKNodes();
    if (!readInterfaceFile(VESKSurfacesFile, "SSFI::setVESKSurfaces()-Cannot open file", &SSFI::addVESKSurface))
        return;
    isVESKSurfacesSet = true;
    std::cout << "SSFI::setVESKSurfaces()-Finish initializing VESKSurfaces\n";
}

std::map<int, FoamNode*> SSFI::getFoamNodes()
{
    // The caller gets a copy of the map, but the pointers in it are the coupler's own records and
    // must not be deleted. After a failed reading the copy holds whatever the map held, perhaps
    // nothing.
    if (!isFoamNodesSet) setFoamNodes();
    return FoamNodes;
}
std::map<int, FoamSurface*> SSFI::getFoamSurfaces()
{
    if (!isFoamSurfacesSet) setFoamSurfaces();
    return FoamSurfaces;
}
std::map<int, VESKNode*> SSFI::getVESKNodes()
{
    if (!isVESKNodesSet) setVESKNodes();
    return VESKNodes;
}
std::map<int, VESKSurface*> SSFI::getVESKSurfaces()
{
    if (!isVESKSurfacesSet) setVESKSurfaces();
    return VESKSurfaces;
}
std::map<int, FoamCell*> SSFI::getFoamCells()
{
    if (!isFoamCellsSet) setFoamCells();
    return FoamCells;
}

namespace {
// An unknown key gives a null pointer, which callers of the single-record getters have to test
// for. find adds no entry, so the maps gain no null records for the print loops to run into.
template <class Map>
auto lookup(const Map& m, int key) -> typename Map::mapped_type
{
    auto it = m.find(key);
    return it == m.end() ? nullptr : it->second;
}
} // namespace

FoamNode* SSFI::getFoamNode(int id)
{
    // Asking for one record also reads the whole file if its flag is down.
    if (!isFoamNodesSet) setFoamNodes();
    return lookup(FoamNodes, id);
}
FoamSurface* SSFI::getFoamSurface(int id)
{
    if (!isFoamSurfacesSet) setFoamSurfaces();
    return lookup(FoamSurfaces, id);
}
VESKNode* SSFI::getVESKNode(int tag)
{
    if (!isVESKNodesSet) setVESKNodes();
    return lookup(VESKNodes, tag);
}
VESKSurface* SSFI::getVESKSurface(int id)
{
    if (!isVESKSurfacesSet) setVESKSurfaces();
    return lookup(VESKSurfaces, id);
}
FoamCell* SSFI::getFoamCell(int id)
{
    if (!isFoamCellsSet) setFoamCells();
    return lookup(FoamCells, id);
}

namespace {
// print is a pointer to a member function of the record type, which lets one loop serve points,
// nodes and both kinds of face.
template <class Map, class Print>
void printAll(const Map& m, Print print)
{
    for (const auto& [key, record] : m) (record->*print)();
}
template <class Map, class Print>
void printOne(const Map& m, int key, Print print, const char* what)
{
    auto it = m.find(key);
    if (it == m.end())
        std::cerr << "SSFI - there is no " << what << " No " << key << std::endl;
    else
        (it->second->*print)();
}
} // namespace

// The print methods are const and show only what has been read so far; unlike the getters they
// never start a reading. Before any reading the lists print nothing, and a single number is
// reported as not there.
void SSFI::printFoamNodes() const { printAll(FoamNodes, &FoamNode::printNode); }
void SSFI::printFoamSurfaces() const { printAll(FoamSurfaces, &FoamSurface::printSurface); }
void SSFI::printVESKNodes() const { printAll(VESKNodes, &VESKNode::printNode); }
void SSFI::printVESKSurfaces() const { printAll(VESKSurfaces, &VESKSurface::printSurface); }
void SSFI::printFoamNode(int id) const { printOne(FoamNodes, id, &FoamNode::printNode, "FoamNode"); }
void SSFI::printFoamSurface(int id) const { printOne(FoamSurfaces, id, &FoamSurface::printSurface, "FoamSurface"); }
void SSFI::printVESKNode(int tag) const { printOne(VESKNodes, tag, &VESKNode::printNode, "VESKNode"); }
void SSFI::printVESKSurface(int id) const { printOne(VESKSurfaces, id, &VESKSurface::printSurface, "VESKSurface"); }

void SSFI::vectorPrint(const std::vector<int>& v)
{
    // Writes 3 and 5 as "(3,5)" and an empty vector as "()", without ending the line.
    std::cout << "(";
    for (std::size_t i = 0; i < v.size(); ++i) std::cout << (i ? "," : "") << v[i];
    std::cout << ")";
}

// ---------------------------------------------------------------- motion and pressure

void SSFI::setFoamSurfacePressure()
{
    if (!isFoamSurfacesSet) setFoamSurfaces();
    const std::vector<double> pressures = readFoamSurfacePressure();
    // The values carry no face numbers, so their count is the one check that they belong to these
    // faces. On a mismatch no face is changed.
    if (pressures.size() != FoamSurfaces.size()) {
        std::cerr << "SSFI::setFoamSurfacePressure()- The number of surface pressure values does not equal to the "
                     "number of Foam surfaces"
                  << std::endl;
        return;
    }
    // The values are dealt out in ascending face number: with faces 10, 20 and 30 the second value
    // goes to face 20. The list must therefore be in that order.
    std::size_t k = 0;
    for (auto& [id, face] : FoamSurfaces) face->setSurfacePressure(pressures[k++]);
}

// Works on the solid nodes already held and does not read their file. A node that cannot be served
// is reported and passed over, and the rest still get their motion.
void SSFI::setVESKNodeMotion(Domain* domain, bool initial, bool displacement)
{
    const char* who = displacement ? "SSFI::setVESKNodeDisp()" : "SSFI::setVESKNodeVel()";
    for (auto& [tag, record] : VESKNodes) {
        Node* node = domain ? domain->getNode(tag) : nullptr;
        if (!node) {
            std::cerr << who << " - VESK node " << tag << " is not in the domain; its motion is left as it was"
                      << std::endl;
            continue;
        }
        Vector d = displacement ? node->getDisp() : node->getVel();
        // The initial step stores the present displacement as the node's reference and records
        // zero motion, so the exchange starts from the solid's state at that moment. Later
        // displacements are taken relative to it: 0.012 now against a reference of 0.010 gives
        // 0.002. Velocities have no reference and are recorded as they are after the initial step.
        if (initial) {
            if (displacement) record->setInitialNodeDisp(d);
            d.Zero();
        } else if (displacement) {
            const Vector& d0 = record->getInitialNodeDisp();
            // A differing length shows that no matching reference was stored, so the initial call
            // has to come before any later displacement call. The subtraction below also needs
            // both vectors to be of one length.
            if (d0.size() != d.size()) {
                std::cerr << who << " - VESK node " << tag
                          << " has no displacement of the initial exchange step; its displacement is left as it was"
                          << std::endl;
                continue;
            }
            // Leaves d minus d0 in d.
            d.addVector(1.0, d0, -1.0);
        }
        // The motion is used as x, y and z, so nodes with fewer components are passed over. On the
        // initial step their reference has already been stored by now.
        if (d.size() < 3) {
            std::cerr << who << " - VESK node " << tag << " has fewer than three DOFs; its motion is left as it was"
                      << std::endl;
            continue;
        }
        if (displacement)
            record->setNodeDisp(d);
        else
            record->setNodeVel(d);
    }
}

void SSFI::setVESKNodeVel(Domain* domain, bool initial) { setVESKNodeMotion(domain, initial, false); }
void SSFI::setVESKNodeDisp(Domain* domain, bool initial) { setVESKNodeMotion(domain, initial, true); }
