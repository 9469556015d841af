// The maps between the two sides of the interface, the transfer of the solid
// motion to the fluid points and faces, the transfer of the fluid pressure to
// the solid nodes, the set-up and the three exchange steps.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iostream>

#include "fluid/BinGrid.h"
#include "fluid/SSFI.h"

namespace fs = std::filesystem;

SSFI::SSFI(const std::string& name, const std::vector<std::string>& interfaceNames)
    : modelName(name), interfaceName(interfaceNames)
{
    // Constructing the object already changes the case on disk, since the set-up ends by moving
    // the mesh directory.
    setInterfaceGeometry();
}

SSFI::SSFI(const std::string& name, const std::vector<std::string>& interfaceNames, const std::string& veskNodesFile,
           const std::string& veskFacesFile, const std::string& foamNodesFile, const std::string& foamFacesFile)
    : modelName(name), interfaceName(interfaceNames), FoamNodesFile(foamNodesFile), FoamSurfacesFile(foamFacesFile),
      VESKNodesFile(veskNodesFile), VESKSurfacesFile(veskFacesFile)
{
    // The four file names are stored by the initialiser list, so they are in place before the
    // set-up runs.
    setInterfaceGeometry();
}

// ---------------------------------------------------------------- maps

template <class Records, class Report>
bool SSFI::mapToSolidFaces(const Records& records, std::map<int, std::vector<int>>& map, Report report)
{
    // Bins over the widened boxes of the solid faces, filled in ascending face
    // number: the first face of a bin that holds a point is the
    // lowest-numbered face that holds it.
    const double t = VESKSurface::boxTolerance;
    // Starting with lo at plus infinity and hi at minus infinity lets the first box replace both
    // without a special case.
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    double edge = 0.0;
    int boxes = 0;
    for (const auto& [id, face] : VESKSurfaces) {
        // A box is stored as high then low for each axis: b[0] and b[1] are the x limits, b[2] and
        // b[3] those of y, b[4] and b[5] those of z. A face without the six numbers takes no part
        // in the search.
        const auto& b = face->box();
        if (b.size() != 6) continue;
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], b[2 * a + 1] - t);
            hi[a] = std::max(hi[a], b[2 * a] + t);
            edge = std::max(edge, 0.0);
        }
        // Adds the longest side of the widened box. The mean over all faces becomes the bin size,
        // so a typical face reaches into only a few bins.
        edge += std::max({b[0] - b[1], b[2] - b[3], b[4] - b[5]}) + 2 * t;
        ++boxes;
    }
    // Without a single box the limits are still the infinities in reverse, so they are swapped to
    // keep lower before upper. In that case nothing is inserted and nothing is looked up.
    BinGrid grid(boxes ? lo : hi, boxes ? hi : lo, boxes ? edge / boxes : 1.0);
    if (boxes)
        for (const auto& [id, face] : VESKSurfaces) {
            const auto& b = face->box();
            if (b.size() != 6) continue;
            const double flo[3] = {b[1] - t, b[3] - t, b[5] - t}, fhi[3] = {b[0] + t, b[2] + t, b[4] + t};
            grid.insertBox(flo, fhi, id);
        }
    for (const auto& [key, record] : records) {
        // The report object supplies the position, which lets the same search serve face centres
        // and points.
        const std::vector<double> p = report.position(*record);
        const VESKSurface* holder = nullptr;
        if (p.size() >= 3 && boxes) {
            const double q[3] = {p[0], p[1], p[2]};
            // The bin only narrows the choice; Is_foam_node_inside decides. On an edge shared by
            // faces 4 and 9, where both may accept the point, face 4 is taken because its number
            // was inserted first.
            if (const auto* candidates = grid.at(q))
                for (int id : *candidates)
                    if (VESKSurfaces.at(id)->Is_foam_node_inside(p)) {
                        holder = VESKSurfaces.at(id);
                        break;
                    }
        }
        // The first record without a face ends the search, so the map is then partial. The caller
        // keeps its flag down, and the next use that checks the flag builds the map again.
        if (!holder) {
            report.unmapped(key, p);
            return false;
        }
        // The vertices are stored in the face's own order, which interpolate relies on when it
        // assigns weights to corners.
        map[key] = holder->getSurfaceVerticeId();
    }
    return true;
}

// Assigns to each fluid face the vertices of the solid face that holds its centre;
// setFoamSurfaceVel interpolates the velocity from them.
void SSFI::FoamSurfaceMapToVESKNodes()
{
    if (!isFoamSurfacesSet) setFoamSurfaces();
    if (!isVESKSurfacesSet) setVESKSurfaces();
    // Flag and map are reset together before the search, so entries of an earlier build cannot mix
    // with the new ones.
    isFoamSurfaceToVESKNodesMapped = false;
    FoamSurfaceToVESKNodesMapping.clear();
    struct {
        std::vector<double> position(const FoamSurface& f) const { return f.centre(); }
        void unmapped(int f, const std::vector<double>& c) const
        {
            std::cerr << "SSFI::FoamSurfaceMapToVESKNodes() - FoamSurface No " << f
                      << " dose not find its counter-VESKNodes" << std::endl;
            std::cout << "SSFI::FoamSurfaceMapToVESKNodes() - The surface center of FoamSurface No " << f << " is : ("
                      << (c.size() > 0 ? c[0] : 0.0) << ", " << (c.size() > 1 ? c[1] : 0.0) << ", "
                      << (c.size() > 2 ? c[2] : 0.0) << ")" << std::endl;
        }
    } report;
    if (!mapToSolidFaces(FoamSurfaces, FoamSurfaceToVESKNodesMapping, report)) return;
    isFoamSurfaceToVESKNodesMapped = true;
    std::cout << "SSFI::FoamSurfaceMapToVESKNodes() -Successfully build the map from Foam Surface to VESK Nodes"
              << std::endl;
}

// Does for the fluid points what FoamSurfaceMapToVESKNodes does for face centres. The search uses
// coord(), without the displacement, which is also the position setFoamNodeDis interpolates at.
void SSFI::FoamNodeMapToVESKNodes()
{
    if (!isVESKNodesSet) setVESKNodes();
    if (!isFoamNodesSet) setFoamNodes();
    if (!isVESKSurfacesSet) setVESKSurfaces();
    isFoamNodeToVESKNodesMapped = false;
    FoamNodeToVESKNodesMapping.clear();
    struct {
        std::vector<double> position(const FoamNode& n) const { return n.coord(); }
        void unmapped(int n, const std::vector<double>&) const
        {
            std::cerr << "SSFI::FoamNodeMapToVESKNodes() - FoamNode No " << n << " dose not find its counter-VESKNodes"
                      << std::endl;
        }
    } report;
    if (!mapToSolidFaces(FoamNodes, FoamNodeToVESKNodesMapping, report)) return;
    isFoamNodeToVESKNodesMapped = true;
    std::cout << "SSFI::FoamNodeMapToVESKNodes() -Successfully build the map from Foam Node to VESK Nodes"
              << std::endl;
}

void SSFI::FoamNodeMapToFoamSurfaces()
{
    if (!isFoamSurfacesSet) setFoamSurfaces();
    isFoamNodeToFoamSurfacesMapped = false;
    FoamNodeToFoamSurfacesMapping.clear();
    // Turns the face-to-points relation round: if faces 10 and 12 both contain point 5, point 5
    // gets the list 10, 12. Points on no interface face get no entry here.
    for (const auto& [f, face] : FoamSurfaces)
        for (int q : face->points()) FoamNodeToFoamSurfacesMapping[q].push_back(f);
    isFoamNodeToFoamSurfacesMapped = true;
    std::cout << "SSFI::FoamNodeMapToFoamSurfaces()- Successfully build the map from Foam Node to Foam Surfaces"
              << std::endl;
}

// Collects for each solid node the fluid points within the tolerance of it. Unlike the two maps
// onto solid faces, a node without a partner is reported but does not stop the build.
void SSFI::VESKNodeMapToFoamNodes()
{
    if (!isVESKNodesSet) setVESKNodes();
    if (!isFoamNodesSet) setFoamNodes();
    isVESKNodeToFoamNodesMapped = false;
    VESKNodeToFoamNodesMapping.clear();
    // Fluid points in bins of edge at least the tolerance: a solid node's
    // points lie in its own bin and the neighbouring ones.
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const auto& [p, point] : FoamNodes)
        for (int a = 0; a < 3 && point->coord().size() >= 3; ++a) {
            lo[a] = std::min(lo[a], point->coord()[a]);
            hi[a] = std::max(hi[a], point->coord()[a]);
        }
    // False when no fluid point has three coordinates; the limits are then still reversed
    // infinities and the search is skipped for every node.
    const bool any = lo[0] <= hi[0];
    const double reach = std::max(tolerance, 0.0);
    // A bin edge of zero would be no grid, so a tolerance of zero falls back to an edge of 1.0,
    // and the distance test then accepts only points that coincide with the node.
    BinGrid grid(any ? lo : hi, any ? hi : lo, reach > 0.0 ? reach : 1.0);
    for (const auto& [p, point] : FoamNodes)
        if (point->coord().size() >= 3) grid.insertPoint(point->coord().data(), p);
    // Squares are compared to spare the root. With a tolerance of 0.01 the limit is 0.0001: an
    // offset of (0.006, 0.006, 0) gives 0.000072 and is accepted, (0.008, 0.008, 0) gives 0.000128
    // and is not.
    const double tol2 = tolerance * tolerance;
    for (const auto& [n, node] : VESKNodes) {
        // The lookup creates the entry, so a node without partners still appears in the map, with
        // an empty list that setVESKNodePressure checks for.
        std::vector<int>& entry = VESKNodeToFoamNodesMapping[n];
        const auto& a = node->coord();
        if (any && a.size() >= 3)
            grid.near(a.data(), reach, [&](int p) {
                const auto& b = FoamNodes.at(p)->coord();
                const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
                if (dx * dx + dy * dy + dz * dz <= tol2) entry.push_back(p);
            });
        // Sorting makes the list, and with it the order of later pressure sums, independent of the
        // order in which the bins are visited.
        std::sort(entry.begin(), entry.end());
        if (entry.empty())
            std::cerr << "SSFI::VESKNodeMapToFoamNodes() - VESK Node # " << n << " does not find its counter Foam Nodes!!"
                      << std::endl;
    }
    isVESKNodeToFoamNodesMapped = true;
    std::cout << "SSFI::VESKNodeMapToFoamNodes()-Successfully build the map from VESK node to Foam Nodes" << std::endl;
}

namespace {
void printMap(const std::map<int, std::vector<int>>& map, const char* prefix, const char* middle)
{
    for (const auto& [key, list] : map) {
        std::cout << prefix << key << middle;
        SSFI::vectorPrint(list);
        std::cout << std::endl;
    }
}
} // namespace

void SSFI::printFoamSurfaceToVESKNodesMapping()
{
    // Printing builds the map if needed. If the build stopped early, the entries found so far are
    // printed.
    if (!isFoamSurfaceToVESKNodesMapped) FoamSurfaceMapToVESKNodes();
    printMap(FoamSurfaceToVESKNodesMapping, "SSFI::printFoamSurfaceToVESKNodesMapping()-FoamSurface No ",
             " is mapping to VESKNodes ");
}

void SSFI::printFoamNodeToFoamSurfacesMapping()
{
    if (!isFoamNodeToFoamSurfacesMapped) FoamNodeMapToFoamSurfaces();
    printMap(FoamNodeToFoamSurfacesMapping, "SSFI::printFoamNodeToFoamSurfacesMapping()-FoamNode No ",
             " is mapping to FoamSurfaces ");
}

void SSFI::printVESKNodeToFoamNodesMapping()
{
    if (!isVESKNodeToFoamNodesMapped) VESKNodeMapToFoamNodes();
    printMap(VESKNodeToFoamNodesMapping, "SSFI::printVESKNodeToFoamNodesMapping()-VESKNode No ",
             " is mapping to FoamNodes ");
}

// ---------------------------------------------------------------- meeting of the meshes

namespace {
using P3 = std::array<double, 3>;

P3 minus(const P3& a, const P3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const P3& a, const P3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Distance from p to the triangle abc (its closest point by the regions of
// the triangle's vertices, edges and face).
double triangleDistance(const P3& p, const P3& a, const P3& b, const P3& c)
{
    // Points of the triangle's plane are written as a + v ab + w ac. The tests below pick v and w
    // of the closest one, and at() returns its distance from p.
    const P3 ab = minus(b, a), ac = minus(c, a), ap = minus(p, a);
    auto at = [&](double v, double w) {
        const P3 q = {a[0] + v * ab[0] + w * ac[0], a[1] + v * ab[1] + w * ac[1], a[2] + v * ab[2] + w * ac[2]};
        const P3 d = minus(p, q);
        return std::sqrt(dot(d, d));
    };
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    // Behind corner a as seen along both edges, so a itself is the closest point. The tests at b
    // and c follow the same pattern.
    if (d1 <= 0.0 && d2 <= 0.0) return at(0.0, 0.0);
    const P3 bp = minus(p, b);
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3) return at(1.0, 0.0);
    const double vc = d1 * d4 - d3 * d2;
    // Beside edge ab. With a = (0,0,0), b = (2,0,0), c = (0,2,0) and p = (1,-1,0), d1 = 2 and d3 =
    // -2, so v = 2 / 4 = 0.5: the closest point is (1,0,0), at distance 1.
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0) return at(d1 / (d1 - d3), 0.0);
    const P3 cp = minus(p, c);
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6) return at(0.0, 1.0);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0) return at(0.0, d2 / (d2 - d6));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0) {
        // Here w is the fraction of the way from b to c. In the same triangle p = (2,2,0) gives d4
        // - d3 = 4 and d5 - d6 = 4, hence w = 0.5 and the closest point (1,1,0).
        const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return at(1.0 - w, w);
    }
    const double sum = va + vb + vc;
    // Written as a negation so that a sum that is not a number is caught too, before it is used as
    // a divisor.
    if (!(sum > 0.0)) {
        // A triangle of no area: the nearest of its edges' ends.
        return std::min({at(0.0, 0.0), at(1.0, 0.0), at(0.0, 1.0)});
    }
    // The foot of the perpendicular lies inside the triangle, and the three products, divided by
    // their sum, are its weights.
    return at(vb / sum, vc / sum);
}

// A solid face as four corners: its distance from a point (the four
// triangles from its centre to its edges) and its longest edge.
struct SolidQuad {
    P3 corner[4];
    P3 centre;
    double size = 0.0;
    double distance(const P3& p) const
    {
        double d = HUGE_VAL;
        // The corners must run round the face, because each is joined to the next and the last to
        // the first. Splitting at the centre also covers a face whose four corners do not lie in
        // one plane.
        for (int k = 0; k < 4; ++k) d = std::min(d, triangleDistance(p, centre, corner[k], corner[(k + 1) % 4]));
        return d;
    }
};
} // namespace

// Checks whether each fluid point lies close enough to some solid face. All points are counted,
// but the position, nearest face and distance are kept for the first one apart only.
SSFI::InterfaceGap SSFI::interfaceGap()
{
    if (!isVESKSurfacesSet) setVESKSurfaces();
    if (!isFoamNodesSet) setFoamNodes();
    InterfaceGap gap;
    std::vector<SolidQuad> quads;
    // Runs parallel to quads: index f means the same face in both. Faces without four corners are
    // left out of both, so f is not the surface number.
    std::vector<const VESKSurface*> faces;
    for (const auto& [id, face] : VESKSurfaces) {
        const auto corners = face->getVESKVerticeCoord();
        if (corners.size() != 4) continue;
        SolidQuad q;
        q.centre = {0.0, 0.0, 0.0};
        for (int k = 0; k < 4; ++k)
            for (int a = 0; a < 3; ++a) {
                q.corner[k][a] = corners[k].at(a);
                q.centre[a] += corners[k][a] / 4.0;
            }
        for (int k = 0; k < 4; ++k) {
            const P3 e = minus(q.corner[(k + 1) % 4], q.corner[k]);
            q.size = std::max(q.size, std::sqrt(dot(e, e)));
        }
        quads.push_back(q);
        faces.push_back(face);
    }
    // With nothing to compare, checked is not set, which tells this result from one where no point
    // is apart.
    if (quads.empty() || FoamNodes.empty()) return gap;
    gap.checked = true;
    // The permitted gap grows with the face's longest edge but never falls below the box
    // tolerance, so very small faces still leave some room.
    auto allowed = [](const SolidQuad& q) { return std::max(gapFraction * q.size, VESKSurface::boxTolerance); };
    // Bins over the faces' boxes widened by what each allows: a point that
    // meets a face lies in a bin that holds the face.
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    double edge = 0.0;
    std::vector<std::array<double, 6>> boxes;
    for (const SolidQuad& q : quads) {
        // These boxes hold the three lows first and then the three highs, unlike those of
        // VESKSurface::box(), and insertBox gets the two halves as they are.
        std::array<double, 6> b{};
        for (int a = 0; a < 3; ++a) {
            b[a] = b[3 + a] = q.corner[0][a];
            for (const P3& c : q.corner) {
                b[a] = std::min(b[a], c[a]);
                b[3 + a] = std::max(b[3 + a], c[a]);
            }
            // Uses the same limit as the distance test further down. With a narrower margin, a
            // point that meets the face could fall into a bin where the face is not listed.
            b[a] -= allowed(q);
            b[3 + a] += allowed(q);
            lo[a] = std::min(lo[a], b[a]);
            hi[a] = std::max(hi[a], b[3 + a]);
        }
        edge += q.size;
        boxes.push_back(b);
    }
    BinGrid grid(lo, hi, edge / static_cast<double>(quads.size()));
    for (std::size_t f = 0; f < quads.size(); ++f) grid.insertBox(boxes[f].data(), boxes[f].data() + 3, static_cast<int>(f));
    for (const auto& [number, point] : FoamNodes) {
        const auto& c = point->coord();
        if (c.size() < 3) continue;
        ++gap.points;
        const P3 p = {c[0], c[1], c[2]};
        bool meets = false;
        // A point in a bin without faces has no candidates and so counts as apart without any
        // distance being computed.
        if (const auto* candidates = grid.at(p.data()))
            for (int f : *candidates) {
                const SolidQuad& q = quads[static_cast<std::size_t>(f)];
                if (q.distance(p) <= allowed(q)) {
                    meets = true;
                    break;
                }
            }
        if (meets) continue;
        // The count goes up for each point apart, while the costly search below runs only when it
        // was still zero.
        if (gap.apart++ > 0) continue;
        // The first point apart: its nearest face among them all.
        gap.point = number;
        std::copy(p.begin(), p.end(), gap.at);
        gap.distance = HUGE_VAL;
        // The bin cannot be used here, since the nearest face may be farther away than the bins
        // reach. The strict comparison keeps the earlier face when two are equally near.
        for (std::size_t f = 0; f < quads.size(); ++f)
            if (const double d = quads[f].distance(p); d < gap.distance) {
                gap.distance = d;
                gap.face = faces[f]->getSurfaceId();
                gap.element = faces[f]->getElementID();
                gap.allowed = allowed(quads[f]);
            }
    }
    return gap;
}

// ---------------------------------------------------------------- interpolation

bool SSFI::localCoordinates(const std::vector<double>& c, const std::vector<std::vector<double>>& N, double& xi,
                            double& eta)
{
    // In-plane coordinates: (x, z) on a face of constant y, (x, y) on one of
    // constant z, (y, z) otherwise; N1 to N3 decide.
    auto flat = [&](int axis) {
        // The test compares the point with the first three corners, with an absolute limit of
        // 0.001 in the units of the coordinates. The negated form makes a coordinate that is not a
        // number count as not flat.
        for (int k = 0; k < 3; ++k)
            if (!(std::fabs(c[axis] - N[k][axis]) < 0.001)) return false;
        return true;
    };
    int iu = 1, iv = 2;
    if (flat(1)) {
        iu = 0;
        iv = 2;
    } else if (flat(2)) {
        iu = 0;
        iv = 1;
    }
    // D = B xi + C eta + A xi eta for each in-plane coordinate.
    auto coefficients = [&](int w, double& A, double& B, double& C, double& D) {
        // Corners 1 to 4 stand at (xi, eta) = (-1,-1), (1,-1), (1,1), (-1,1). For corner values 0,
        // 2, 2, 0 and a point at 1.5 this gives A = 0, B = 4, C = 0, D = 6 - 4 = 2, hence xi =
        // 0.5.
        const double w1 = N[0][w], w2 = N[1][w], w3 = N[2][w], w4 = N[3][w];
        A = w1 - w2 + w3 - w4;
        B = -w1 + w2 + w3 - w4;
        C = -w1 - w2 + w3 + w4;
        D = 4 * c[w] - (w1 + w2 + w3 + w4);
    };
    double A1, B1, C1, D1, A2, B2, C2, D2;
    coefficients(iu, A1, B1, C1, D1);
    coefficients(iv, A2, B2, C2, D2);
    // Removing the product xi eta from the two equations leaves P xi + Q eta + R = 0. Removing xi
    // instead leaves Q eta² + (F + R) eta + E = 0. The branches below solve these two.
    const double P = A1 * B2 - A2 * B1, Q = A1 * C2 - A2 * C1, R = A2 * D1 - A1 * D2, S = A1 * A2;
    const double E = B2 * D1 - B1 * D2, F = C2 * B1 - C1 * B2, H = C2 * D1 - C1 * D2;
    // [-1, 1] with room for round-off: a point on an edge or at a vertex of
    // the face may come out a few ulps beyond it.
    auto inRange = [](double e) { return e >= -1.0 - 1e-9 && e <= 1.0 + 1e-9; };
    const double SQP = S * Q * P;
    bool found = true;
    if (SQP != 0.0 || std::isnan(SQP) || (A2 * B1 != 0.0 && A1 == 0.0) || (A2 == 0.0 && A1 * C2 != 0.0)) {
        // The root within the range is the one on the face, so the second is tried only if the
        // first is outside. A negative d makes both roots not a number, which fails the range test
        // as well and ends with eta = 0 and found false.
        const double b = F + R, d = b * b - 4 * Q * E;
        eta = (std::sqrt(d) - b) / (2 * Q);
        if (!inRange(eta)) eta = (-b - std::sqrt(d)) / (2 * Q);
        if (!inRange(eta)) {
            found = false;
            eta = 0.0;
        }
        xi = (-Q * eta - R) / P;
    } else {
        const double g = -R;
        // With Q zero the first relation gives xi directly, and with P zero it gives eta; the
        // other coordinate then follows from one of the original equations. Neither case needs a
        // root.
        if (Q == 0.0 && S != 0.0) {
            eta = A1 * E / (C1 * P + A1 * g);
            xi = g / P;
        } else if (P == 0.0 && S != 0.0) {
            eta = g / Q;
            xi = A1 * H / (B1 * Q + A1 * g);
        } else {
            // Covers the parallelogram, where A1 and A2 are zero. On a square from 0 to 2 with the
            // point (1.5, 0.5), E = 8, F = 16 and H = 8, so eta = 8 / -16 = -0.5 and xi = -8 / -16
            // = 0.5.
            eta = E / (A1 * D2 - F);
            xi = -H / (A2 * D1 - F);
        }
    }
    if (!std::isfinite(eta)) {
        found = false;
        eta = 0.0;
    }
    if (!std::isfinite(xi)) {
        // P = 0 (or a degenerate case) gives no xi by the formula: solve the
        // coordinate equation whose xi coefficient is the larger instead.
        const double k1 = B1 + A1 * eta, k2 = B2 + A2 * eta;
        // Dividing by the larger coefficient avoids a zero divisor whenever one of the two is
        // usable; if both are zero the result is not finite and xi falls back to 0.
        xi = std::fabs(k1) >= std::fabs(k2) ? (D1 - C1 * eta) / k1 : (D2 - C2 * eta) / k2;
        if (!std::isfinite(xi)) {
            found = false;
            xi = 0.0;
        }
    }
    return found;
}

// Computes the displacement or velocity at a point of a solid face from its four vertex nodes.
// Returns false, with out untouched, only when the nodes or the point's coordinates are
// incomplete.
bool SSFI::interpolate(const std::vector<int>& vertices, const std::vector<double>& point, bool displacement,
                       const std::string& etaMessage, double out[3])
{
    std::vector<std::vector<double>> corners;
    VESKNode* nodes[4] = {};
    for (std::size_t k = 0; k < vertices.size() && k < 4; ++k) {
        auto it = VESKNodes.find(vertices[k]);
        // Stopping at the first unusable vertex leaves fewer than four corners, which the test
        // after the loop turns into a refusal.
        if (it == VESKNodes.end() || it->second->coord().size() < 3) break;
        nodes[k] = it->second;
        corners.push_back(it->second->coord());
    }
    if (corners.size() != 4 || point.size() < 3) {
        std::cerr << etaMessage << " - its solid face has no four VESK vertex nodes; it is skipped" << std::endl;
        return false;
    }
    double xi = 0.0, eta = 0.0;
    // Local coordinates that were not found are reported but do not end the call: the fallback
    // values left in xi and eta are used for the weights.
    if (!localCoordinates(point, corners, xi, eta)) std::cerr << etaMessage << std::endl;
    // The weights sum to 1, so equal nodal values are reproduced exactly up to round-off. For xi =
    // 0.5 and eta = -0.5 they are 0.1875, 0.5625, 0.1875 and 0.0625, the largest at the corner
    // nearest to the point.
    const double W[4] = {(1 - xi) * (1 - eta) / 4, (1 + xi) * (1 - eta) / 4, (1 + xi) * (1 + eta) / 4,
                         (1 - xi) * (1 + eta) / 4};
    out[0] = out[1] = out[2] = 0.0;
    for (int k = 0; k < 4; ++k) {
        const Vector m = displacement ? nodes[k]->getNodeDispinVec() : nodes[k]->getNodeVelinVec();
        for (int a = 0; a < 3; ++a) out[a] += W[k] * m(a);
    }
    return true;
}

// Gives each fluid face the solid velocity at its centre, which updateFoamVel later writes to U. A
// face that is not mapped, or whose interpolation is refused, keeps its earlier velocity.
void SSFI::setFoamSurfaceVel()
{
    if (!isFoamSurfaceToVESKNodesMapped) FoamSurfaceMapToVESKNodes();
    for (auto& [f, face] : FoamSurfaces) {
        auto entry = FoamSurfaceToVESKNodesMapping.find(f);
        if (entry == FoamSurfaceToVESKNodesMapping.end()) {
            std::cerr << "SSFI::setFoamSurfaceVel() - FoamSurface No " << f
                      << " is not mapped to VESK nodes; its velocity is left as it was" << std::endl;
            continue;
        }
        double v[3];
        if (!interpolate(entry->second, face->centre(), false,
                         "SSFI::setFoamSurfaceVel()- The local coordinate yita value is not properly set", v))
            continue;
        face->setSurfaceVel(std::vector<double>{v[0], v[1], v[2]});
    }
}

// Gives each fluid point the solid displacement at its stored coordinate; UpdateFoamGeometry adds
// the two when it writes the points. Skipped points keep their earlier displacement.
void SSFI::setFoamNodeDis()
{
    if (!isFoamNodeToVESKNodesMapped) FoamNodeMapToVESKNodes();
    for (auto& [p, point] : FoamNodes) {
        auto entry = FoamNodeToVESKNodesMapping.find(p);
        if (entry == FoamNodeToVESKNodesMapping.end()) {
            std::cerr << "SSFI::setFoamNodeDis() - FoamNode No " << p
                      << " is not mapped to VESK nodes; its displacement is left as it was" << std::endl;
            continue;
        }
        double d[3];
        if (!interpolate(entry->second, point->coord(), true,
                         "SSFI::setFoamNodeDis()- The local coordinate yita value for FoamNode No " +
                             std::to_string(p) + " is not properly set",
                         d))
            continue;
        point->setNodeDisp(std::vector<double>{d[0], d[1], d[2]});
    }
}

void SSFI::setFoamNodePressure()
{
    if (!isFoamNodesSet) setFoamNodes();
    if (!isFoamNodeToFoamSurfacesMapped) FoamNodeMapToFoamSurfaces();
    // Runs on every call, unlike the maps above, because the pressures change from step to step
    // while the connectivity does not.
    setFoamSurfacePressure();
    for (auto& [p, point] : FoamNodes) {
        // The lookup adds an empty list for a point that is on no face, and the test below keeps
        // that from becoming a division by zero.
        const std::vector<int>& faces = FoamNodeToFoamSurfacesMapping[p];
        if (faces.empty()) {
            std::cerr << "SSFI::setFoamNodePressure() - FoamNode No " << p
                      << " belongs to no FoamSurface; its pressure is left as it was" << std::endl;
            continue;
        }
        double sum = 0.0;
        for (int f : faces) sum += FoamSurfaces.at(f)->getSurfacePressure();
        // A plain mean, not weighted by face area: faces at 100 and 140 give the point 120.
        point->setNodePressure(sum / static_cast<double>(faces.size()));
    }
}

void SSFI::setVESKNodePressure()
{
    // The point pressures must be brought up to date first, since the means below are taken from
    // them. Pressure thus goes from faces to fluid points to solid nodes, averaged twice.
    setFoamNodePressure();
    if (!isVESKNodeToFoamNodesMapped) VESKNodeMapToFoamNodes();
    for (const auto& [n, points] : VESKNodeToFoamNodesMapping) {
        auto node = VESKNodes.find(n);
        if (node == VESKNodes.end()) continue;
        if (points.empty()) {
            std::cerr << "SSFI::setVESKNodePressure() - VESK node " << n
                      << " has no FoamNodes; its pressure is left as it was" << std::endl;
            continue;
        }
        double sum = 0.0;
        for (int p : points) sum += FoamNodes.at(p)->getNodePressure();
        // Again a plain mean, over the fluid points matched to the node; with a single point its
        // pressure is taken over as it is.
        node->second->setNodePressure(sum / static_cast<double>(points.size()));
    }
}

// ---------------------------------------------------------------- exchange steps

void SSFI::removeFluxes()
{
    // The fluxes of the old mesh do not fit the moved one; the solver
    // recomputes them. Files that are not there need no removal.
    for (const char* name : {"phi", "alphaPhi"}) {
        std::error_code ec;
        // Removing a file that does not exist leaves ec clear, so only a real failure is reported.
        // It also ends the loop, so a failure on phi leaves alphaPhi in place.
        fs::remove(timePath(name), ec);
        if (ec) {
            std::cerr << "SSFI::VESKToFoamUpdate() - Phi files were not successfully removed. " << std::endl
                      << "  (" << timePath(name) << ": " << ec.message() << ")" << std::endl;
            return;
        }
    }
}

// The common part of both solid-to-fluid steps. The nodal values are fetched first because the
// face velocities and point displacements are interpolated from them, and both must be ready
// before the files are written.
void SSFI::solidToFluid(Domain* domain, double endTime, bool initial)
{
    setVESKNodeVel(domain, initial);
    setVESKNodeDisp(domain, initial);
    setFoamSurfaceVel();
    setFoamNodeDis();
    updateControlDict(endTime);
    // The volumes before and after the points move: the volume fractions are
    // rescaled from the one to the other.
    updateFoamVolume();
    // Reads the displacements set by setFoamNodeDis above. It has to stand between the two volume
    // runs, or both would measure the same mesh.
    UpdateFoamGeometry();
    updateFoamVolume();
    updateFoamAlpha();
    updateFoamVel();
    removeFluxes();
}

void SSFI::VESKToFoamInitialUpdate(Domain* domain, double endTime)
{
    std::cout << "\n\nInitial VESK to Foam Updating:: current time " << time << "\n\n" << std::endl;
    // The flag reaches only the two calls that fetch nodal velocities and displacements; the rest
    // of the step is the same as in VESKToFoamUpdate.
    solidToFluid(domain, endTime, true);
    std::cout << "\nSSFI::VESKToFoamUpdate() -Finish VESK to FOAM updating at time " << time << " s\n" << std::endl;
}

void SSFI::VESKToFoamUpdate(Domain* domain, double endTime)
{
    solidToFluid(domain, endTime, false);
    std::cout << "\nSSFI::VESKToFoamUpdate() - Finish VESK to FOAM updating at time " << time << " s\n" << std::endl;
}

void SSFI::FoamToVESKUpdate(double newTime)
{
    // The path is taken before setTime, because timePath follows the current time and would
    // otherwise name the new directory as the source.
    const fs::path source = fs::path(timePath("polyMesh"));
    setTime(newTime);
    const fs::path target = fs::path(casePath(timeName(time)));
    std::error_code ec;
    // An existing directory is no error here, so the step also works when the new time directory
    // is already there.
    fs::create_directories(target, ec);
    // The mesh is copied, not moved, so the old time directory stays complete. The next
    // solid-to-fluid step finds its points file in the new directory, and overwriting lets the
    // same time be repeated.
    if (!ec) fs::copy(source, target / "polyMesh", fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec)
        std::cerr << "SSFI::FoamToVESKUpdate() - Geometry file was not successfully copied. " << std::endl
                  << "  (" << source.string() << ": " << ec.message() << ")" << std::endl;
    // Comes after setTime so that the pressures belong to the new time and not to the one just
    // left.
    setVESKNodePressure();
    std::cout << "\nSSFI::FoamToVESKUpdate() -Finish FOAM to VESK updating at time " << timeName(newTime) << " s\n"
              << std::endl;
}
