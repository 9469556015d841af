// The warp of the four-node shells, told at a run's start. Each class is a
// flat element: on a warped quadrilateral it lies on the mean plane (the
// plane through the corners' centroid normal to the cross product of the
// mid-lines), and how far its answers stay right as the corners leave that
// plane depends on the class (its page says how far). The warp of an element
// is the mean distance of its corners from the mean plane against its size,
// the square root of the area the corners enclose on that plane.
#include "commands/shell_checks.h"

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
// nonlinear DKGQ shell is softer on a twisted surface the smaller its
// elements: 1.06 and 1.13 times the reference on 12 x 2, 1.9 and 3.1 times
// on 48 x 8 (0.6 %), 4.6 and 9.0 times on 96 x 16 (0.3 %), while at 0.07 %
// (the strip twisted 10 degrees, 48 x 8) it agrees with the others to 0.2 %.
struct ShellClass {
    int classTag;
    const char* type;
    double warpTaken;
    const char* advice;
};
const char* const smaller =
    "A flat element on a surface that twists within it is too stiff there: make the elements smaller where the "
    "surface twists, so that each is flatter, or use 3NodeShell_ANDES triangles, which lie in the plane of their "
    "three nodes.";
const ShellClass classes[] = {
    {ShellMITC4Traits::classTag, "4NodeShell_MITC4", 0.01, smaller},
    {NewShellMITC4Traits::classTag, "4NodeShell_NewMITC4", 0.01, smaller},
    {ShellNLDKGQ::classTag, "4NodeShell_NLDKGQ", 0.001,
     "This class is too soft on a surface that twists, the more so the smaller its elements: model a twisted "
     "surface with 4NodeShell_MITC4, 4NodeShell_NewMITC4 or 4NodeShell_ANDES elements or 3NodeShell_ANDES "
     "triangles, and keep 4NodeShell_NLDKGQ to surfaces its quadrilaterals lie flat on (planes, cylinders)."},
    {FourNodeAndesShell::classTag, "4NodeShell_ANDES", 0.025, smaller},
};

// The elements already judged, by tag.
std::set<int> judged;

bool warpOf(Element& element, quad4::Warp& warp) {
    if (auto* frame = dynamic_cast<FourNodeShellFrame*>(&element)) {
        warp = frame->warp();
        return true;
    }
    if (auto* andes = dynamic_cast<FourNodeAndesShell*>(&element)) {
        warp = andes->warp();
        return true;
    }
    return false;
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
    };
    Found found[std::size(classes)];
    ElementIter& elements = theDomain.getElements();
    while (Element* element = elements()) {
        if (!judged.insert(element->getTag()).second) continue;
        quad4::Warp warp;
        if (!warpOf(*element, warp)) continue;
        for (std::size_t c = 0; c < std::size(classes); ++c) {
            if (element->getClassTag() != classes[c].classTag || !(warp.ratio() > classes[c].warpTaken)) continue;
            Found& f = found[c];
            f.tags.push_back(element->getTag());
            if (f.tags.size() == 1 || warp.ratio() > f.worstWarp.ratio()) f.worst = element->getTag(), f.worstWarp = warp;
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
        if (f.tags.size() > 1) said << " (elements " << listed_tags(f.tags) << ")";
        said << "; the most warped, element " << f.worst << ", has its nodes " << std::setprecision(3)
             << f.worstWarp.offset << " m off its mean plane on average, " << percent(f.worstWarp.ratio())
             << " of its size (" << f.worstWarp.size << " m, the square root of its area). " << classes[c].advice;
        std::cerr << said.str() << std::endl;
    }
}

void forget_warned_shells() { judged.clear(); }
