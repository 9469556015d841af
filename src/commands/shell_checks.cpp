// The warp of the four-node shells, told at a run's start. Each class is a
// flat element: on a warped quadrilateral it lies on the mean plane (the
// plane through the corners' centroid normal to the cross product of the
// mid-lines), and how far its answers stay right as the corners leave that
// plane depends on the class (its page says how far). The warp of an element
// is the mean distance of its corners from the mean plane against its size,
// the square root of the area the corners enclose on that plane.
#include "commands/shell_checks.h"

#include <algorithm>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/session.h"
#include "commands/stage_start.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "elements/shells/FourNodeAndesShell.h"
#include "elements/shells/FourNodeShellFrame.h"
#include "elements/shells/NewShellMITC4.h"
#include "elements/shells/QuadShape.h"
#include "elements/shells/ShellMITC4.h"
#include "elements/shells/ShellNLDKGQ.h"

namespace {

// The classes, the name a script gives each, the warp each takes and what
// to change beyond it. Measured on the twisted beam (a strip 12 x 1.1 x 0.32
// twisted 90 degrees, every element warped alike: 2.4 % on 12 x 2 elements,
// half of it at each halving of the elements) against the published tip
// displacements: the MITC4 shells, on rigid links to the nodes, are 1.0 %
// and 7.8 % off at 2.4 % (load along the tip's width and across it), 0.4 %
// and 2.6 % at 1.2 %; the ANDES shell, its triangles each in the plane of
// their corners, 1.8 % and 1.0 % off at 2.4 %, 3.3 % and 3.9 % at 4.8 % (the
// strip twisted 180 degrees, against 3NodeShell_ANDES on 48 x 8). The
// nonlinear DKGQ shell, on rigid links with its drilling penalty, against
// CalculiX S4 on 96 x 16 of the same strip: 0.1 % and 0.4 % off at 2.4 %,
// 1.6 % and 0.9 % at 4.8 % (twisted 180 degrees), 2.9 % and 3.6 % at 7.2 %
// (270 degrees), 6.2 % and 5.6 % at 9.6 % (360 degrees), all too soft; on
// finer meshes it converges to S4's (0.2 % and 0.01 % on 96 x 16, 90
// degrees; without the penalty it was 4.6 and 9.0 times as soft there).
//
// The ANDES shell's triangles fold along both diagonals of a warped
// quadrilateral, so that bending it stretches them: it stiffens with the
// square of its offsets against its thickness, its deflection short by
// about 3 (offset / t)^2. The same strip of steel on 12 x 2 elements (mean
// offset 0.0180 m) under a force across its tip, over CalculiX S4 on 96 x 16:
// 0.975 at t = 0.2 m, 0.898 at 0.1 m, 0.681 at 0.05 m, 0.253 at 0.02 m,
// 0.078 at 0.01 m; on 24 x 4 (0.0045 m) 0.993 at 0.1 m. It takes a mean
// offset of a tenth of its thickness besides its warp. The MITC4 shells, one
// flat element on its mean plane, give 0.999 to 1.002 from 0.05 m down to
// 0.01 m, and so are the classes to use where a thin shell twists (three-node
// triangles on the same nodes fold as well: 0.675 at 0.02 m, 0.357 at
// 0.01 m).
struct ShellClass {
    int classTag;
    const char* type;
    double warpTaken;
    // The mean offset taken against the thickness (0: not judged).
    double offsetOfThicknessTaken;
    const char* advice;
};
const char* const smaller =
    "A flat element on a surface that twists within it is too stiff there: make the elements smaller where the "
    "surface twists, so that each is flatter.";
const ShellClass classes[] = {
    {ShellMITC4Traits::classTag, "4NodeShell_MITC4", 0.01, 0.0, smaller},
    {NewShellMITC4Traits::classTag, "4NodeShell_NewMITC4", 0.01, 0.0, smaller},
    {ShellNLDKGQ::classTag, "4NodeShell_NLDKGQ", 0.05, 0.0,
     "A flat element on a surface that twists within it is too soft there: make the elements smaller where the "
     "surface twists, so that each is flatter."},
    {FourNodeAndesShell::classTag, "4NodeShell_ANDES", 0.025, 0.1,
     "Its triangles fold along the quadrilateral's diagonals, so that it is too stiff there, the more so the "
     "thinner the shell: make the elements smaller where the surface twists (half the size, a quarter of the "
     "offset), or use 4NodeShell_MITC4 or 4NodeShell_NewMITC4 elements, which lie flat on rigid links to their "
     "nodes and keep their answers on thin warped quadrilaterals."},
};

// The shells already judged, by tag.
std::set<int> judged;

// The warp of a four-node shell and its thickness (0 where the class is
// not judged by it); false for other elements.
bool warpOf(Element& element, quad4::Warp& warp, double& thickness) {
    thickness = 0.0;
    if (auto* frame = dynamic_cast<FourNodeShellFrame*>(&element)) {
        warp = frame->warp();
        return true;
    }
    if (auto* andes = dynamic_cast<FourNodeAndesShell*>(&element)) {
        warp = andes->warp();
        thickness = andes->getThickness();
        return true;
    }
    return false;
}

// How far past what class c takes an element is: the larger of its warp and
// its offset against its thickness, each over what the class takes (beyond
// it above 1).
double beyond(const ShellClass& c, const quad4::Warp& warp, double thickness) {
    double r = warp.ratio() / c.warpTaken;
    if (c.offsetOfThicknessTaken > 0.0 && thickness > 0.0)
        r = std::max(r, warp.offset / (c.offsetOfThicknessTaken * thickness));
    return r;
}

std::string percent(double ratio) {
    std::ostringstream s;
    s << std::setprecision(2) << 100.0 * ratio << " %";
    return s.str();
}

}  // namespace

void warn_of_warped_shells() {
    struct Found {
        std::vector<int> tags;
        int worst = 0;
        quad4::Warp worstWarp;
        double worstThickness = 0.0, worstBeyond = 0.0;
    };
    Found found[std::size(classes)];
    ElementIter& elements = theDomain.getElements();
    while (Element* element = elements()) {
        // Only the shells are judged (and kept): a model of other elements
        // keeps no tag of them.
        quad4::Warp warp;
        double thickness;
        if (!warpOf(*element, warp, thickness)) continue;
        if (!judged.insert(element->getTag()).second) continue;
        for (std::size_t c = 0; c < std::size(classes); ++c) {
            if (element->getClassTag() != classes[c].classTag) continue;
            const double past = beyond(classes[c], warp, thickness);
            if (!(past > 1.0)) continue;
            Found& f = found[c];
            f.tags.push_back(element->getTag());
            if (f.tags.size() == 1 || past > f.worstBeyond)
                f.worst = element->getTag(), f.worstWarp = warp, f.worstThickness = thickness, f.worstBeyond = past;
        }
    }
    for (std::size_t c = 0; c < std::size(classes); ++c) {
        const Found& f = found[c];
        if (f.tags.empty()) continue;
        // Built apart, so that the precision of the error stream stays.
        std::ostringstream said;
        said << "WARNING: " << f.tags.size() << " " << classes[c].type
             << (f.tags.size() == 1 ? " element lies" : " elements lie")
             << " on a warped quadrilateral (its four nodes off one plane) beyond the "
             << percent(classes[c].warpTaken) << " its class takes";
        if (classes[c].offsetOfThicknessTaken > 0.0)
            said << " or a mean offset of " << classes[c].offsetOfThicknessTaken << " times its thickness";
        if (f.tags.size() > 1) said << " (elements " << listed_tags(f.tags) << ")";
        said << "; the most warped, element " << f.worst << ", has its nodes " << std::setprecision(3)
             << f.worstWarp.offset << " m off its mean plane on average, " << percent(f.worstWarp.ratio())
             << " of its size (" << f.worstWarp.size << " m, the square root of its area)";
        if (classes[c].offsetOfThicknessTaken > 0.0 && f.worstThickness > 0.0)
            said << " and " << f.worstWarp.offset / f.worstThickness << " times its thickness (" << f.worstThickness
                 << " m)";
        said << ". " << classes[c].advice;
        std::cerr << said.str() << std::endl;
    }
}

void forget_warned_shells() { judged.clear(); }
