#ifndef VESK_ELEMENTS_BRICKS_BRICKMAKER_H
#define VESK_ELEMENTS_BRICKS_BRICKMAKER_H

// How a brick statement makes a brick of its class: a maker that the class's
// registration row enters under the class's registered name
// (VESK_REGISTER_BRICK, BrickClasses.h), and that the brick command
// (commands/brick_command.h) finds by that name. The maker of a solid brick,
// make<Brick>, looks up the brick's material in the store of the class's
// material interface, checks the statement's numbers (the constants of the
// formulation, the corner nodes of a variable-node class, the Gauss order),
// makes the brick, attaches its nodes, refuses an inverted or singular brick
// and hands it to the model. A class whose statement asks for more (another
// material store, constants of its own) enters a maker of its own, made of
// the same steps:
//
//     const bool entered = brick_maker::enter("Cosserat_8node_brick", {8, true, 0}, &makeCosseratBrick);
//
// (the name under which the class registered; its nodes, whether a material
// number follows them, the count of the numbers after it).
//
// Every maker answers 0 when the brick joined the model and -1 after its
// messages; nothing is stored when it fails.

#include <algorithm>
#include <array>
#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <vector>

#include "domain/Domain.h"
#include "domain/MissingTags.h"
#include "domain/Node.h"
#include "domain/ParameterChecks.h"
#include "elements/bricks/BrickGeometry.h"
#include "materials/nd/NDMaterialLT.h"
#include "materials/nd/NDMaterialST.h"

namespace brick_maker {

// What a brick statement gives the maker of its class, in the statement's
// terms.
struct Statement {
    const char* label;  // the label of the messages
    int number;         // the element's number
    bool givesOrder;    // whether the statement gives number_of_gauss_points
    int order;          // that number, when it does
    const int* nodes;   // the node tags, one per position of the class
    int material;       // the material's number, when the class takes one
    const double* numbers;  // the numbers after the material, in the statement's order
};

// The numbers a statement gives a class besides its number and Gauss order:
// node tags, whether a material number follows them, and the count of the
// numbers after it.
struct Shape {
    int nodes;
    bool material;
    int numbers;
    friend bool operator==(const Shape&, const Shape&) = default;
};

using Make = int (*)(Domain& domain, const Statement& statement);

struct Entry {
    std::string_view name;
    Shape shape;
    Make make;
};

inline std::vector<Entry>& entries() {
    static std::vector<Entry> list;
    return list;
}

// The maker entered under `name`, or null.
inline const Entry* find(std::string_view name) {
    for (const Entry& e : entries())
        if (e.name == name) return &e;
    return nullptr;
}

// Enters `make` under `name` for statements of the given shape; a name
// entered before keeps its first maker. Answers true.
inline bool enter(const char* name, Shape shape, Make make) {
    if (find(name) == nullptr) entries().push_back({name, shape, make});
    return true;
}

// The statement's node tags as the brick's constructor takes them.
template <class Brick>
std::array<int, Brick::NEN> nodesOf(const Statement& s) {
    std::array<int, Brick::NEN> tags{};
    for (int a = 0; a < Brick::NEN; ++a) tags[a] = s.nodes[a];
    return tags;
}

// True, after a message, when the brick's Jacobian is not positive or is
// singular at some Gauss point: its nodes do not follow the local numbering
// (the brick is turned inside out), or it is flat or so distorted (a node far
// from the others) that its geometry cannot be inverted there. Such a brick
// has a stiffness of the wrong sign or none at all; kept in the model, it
// would leave the solver to answer with a wrong stiffness or a mechanism.
template <class Brick>
bool inverted(const char* label, Brick& brick) {
    const int point = brick.geometryFault();
    if (point < 0) return false;
    std::ostringstream check;
    brick.CheckMesh(check);
    if (!check.str().empty())
        std::cerr << "Error: (" << label << ") element " << brick.getTag()
                  << " has a Jacobian determinant that is not positive: its nodes are not in the brick's order ("
                  << Brick::NodeSet::nodeOrder << "), or the brick is flat or badly distorted" << std::endl;
    else
        std::cerr << "Error: (" << label << ") element " << brick.getTag()
                  << " has a singular Jacobian at Gauss point # " << point
                  << ": the brick is flat or so badly distorted (a node far from the others, "
                  << "or its nodes nearly on one plane) that its geometry cannot be used" << std::endl;
    return true;
}

// Warns when two nodes of a brick stand at one place: the brick is
// degenerate there (a corner pressed onto another, as a node given the
// coordinates of its neighbour), its geometry singular at that point, though
// its Gauss points may still see a positive volume. The brick is kept: the
// warning names the nodes and the place.
template <class Brick>
void warnCoincidentNodes(const char* label, Brick& brick) {
    Node** nodes = brick.getNodePtrs();
    const int n = brick.getNumExternalNodes();
    double size = 0.0;
    // A variable-node brick leaves its absent nodes empty.
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            for (int i = 0; i < 3 && nodes[a] != nullptr && nodes[b] != nullptr; ++i)
                size = std::max(size, std::abs(nodes[a]->getCrds()(i) - nodes[b]->getCrds()(i)));
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b) {
            if (nodes[a] == nullptr || nodes[b] == nullptr) continue;
            double gap = 0.0;
            for (int i = 0; i < 3; ++i) gap = std::max(gap, std::abs(nodes[a]->getCrds()(i) - nodes[b]->getCrds()(i)));
            if (gap > 1e-12 * size || nodes[a] == nodes[b]) continue;
            const Vector& at = nodes[a]->getCrds();
            std::cerr << "WARNING: (" << label << ") element " << brick.getTag() << ": its nodes " << nodes[a]->getTag()
                      << " and " << nodes[b]->getTag() << " stand at the same place (" << at(0) << ", " << at(1) << ", "
                      << at(2) << " m): the brick is degenerate there; check the coordinates of these nodes"
                      << std::endl;
        }
}

// The Jacobian at each corner of an attached brick: of the class's own
// shape functions where it forms them (a brick whose positions may be
// empty), else of its node set's from its nodes in position order.
template <class Brick>
void cornerJacobiansOf(Brick& brick, brick_detail::CornerJacobian (&corners)[8]) {
    if constexpr (requires { brick.cornerJacobians(corners); }) {
        brick.cornerJacobians(corners);
    } else {
        using Shape = typename Brick::NodeSet;
        double X[Shape::nodes][3];
        Node** nodes = brick.getNodePtrs();
        for (int a = 0; a < Shape::nodes; ++a)
            for (int k = 0; k < 3; ++k) X[a][k] = nodes[a]->getCrds()(k);
        brick_detail::cornerJacobians<Shape>(
            X, [](double r, double s, double t, double (*dN)[3]) { Shape::derivatives(r, s, t, dN); }, corners);
    }
}

// Warns of a brick that is folded or flat at a corner, where the Gauss
// points see a positive Jacobian determinant (brick_detail::foldedCorners
// says how it is judged and told). The warning names the element, the
// corners' nodes and their determinants; the brick is kept.
template <class Brick>
void warnFoldedCorners(const char* label, Brick& brick) {
    brick_detail::CornerJacobian corners[8];
    cornerJacobiansOf(brick, corners);
    int tags[8];
    Node** nodes = brick.getNodePtrs();
    for (int c = 0; c < 8; ++c) tags[c] = nodes[c]->getTag();
    const std::string told = brick_detail::foldedCorners(corners, tags);
    if (!told.empty())
        std::cerr << "WARNING: (" << label << ") element " << brick.getTag() << " " << told << std::endl;
}

// Attaches a made brick to its nodes and hands it to the model. A node that
// is missing or has the wrong number of DOFs is reported by the brick, an
// inverted or singular brick here, a number already taken by the model, each
// in one line naming the statement and the element; a refusal deletes the
// brick. A brick taken is warned of where two of its nodes coincide or where
// it is folded or flat at a corner. Answers the brick the model now holds, or
// null.
template <class Brick>
Brick* addToModel(Domain& domain, const Statement& s, std::unique_ptr<Brick> brick) {
    if (brick->attachNodes(&domain) != 0 || inverted(s.label, *brick) || !domain.addElement(brick.get()))
        return nullptr;
    warnCoincidentNodes(s.label, *brick);
    warnFoldedCorners(s.label, *brick);
    return brick.release();
}

// The material of a brick statement from a store, or null after the one
// line that names the element and says why the material is missing: none of
// that number, or one of another kind.
template <class Material>
Material* materialOf(Domain& domain, Material* found, const Statement& s) {
    if (found != nullptr) return found;
    std::cerr << "Error: (" << s.label << ") Element " << s.number << ": "
              << missingSolidMaterialLine(domain, s.material) << "; the element is not made." << std::endl;
    return nullptr;
}

// The material `tag` of the store of a material interface, or null.
inline NDMaterialLT* stored(Domain& domain, int tag, NDMaterialLT*) { return domain.getNDMaterialLT(tag); }
inline NDMaterialST* stored(Domain& domain, int tag, NDMaterialST*) { return domain.getNDMaterialST(tag); }

// Whether a statement's Gauss order is the class's, after a message when it
// is not: an order outside 1 to 6 names no class, another one is the order
// of another class.
template <class Brick>
bool orderPasses(const Statement& s) {
    if (!s.givesOrder || s.order == Brick::GaussPoints::order) return true;
    if (static_cast<unsigned>(s.order) - 1u > 5u)
        std::cerr << "Error: (" << s.label << ") number_of_gauss_points should be between 1-6!" << std::endl;
    else
        std::cerr << "Error: (" << s.label << ") element " << s.number << ": the class "
                  << Brick::ClassTraits::name << " has " << Brick::GaussPoints::order
                  << " Gauss points each direction, not " << s.order << std::endl;
    return false;
}

// Makes a brick of a statement whose material was found and whose Gauss
// order and constants passed: a variable-node brick without all eight
// corners is refused before it is made; a brick that joined the model is
// marked elastic when its material says that its tangent never changes.
template <class Brick, class... Constants>
int place(Domain& domain, const Statement& s, typename Brick::Material* material, const Constants&... constants) {
    const std::array<int, Brick::NEN> nodes = nodesOf<Brick>(s);
    if constexpr (Brick::VariableNodes) {
        if (Brick::lacksCorner(nodes)) {
            std::cerr << "Error: (" << s.label << ") element " << s.number
                      << " lacks a corner node: nodes 1 to 8, the corners, must all be given (0 marks an absent "
                         "node only among nodes 9 to 27); the element is not made."
                      << std::endl;
            return -1;
        }
    }
    Brick* added = addToModel(domain, s, std::make_unique<Brick>(s.number, nodes, material, constants...));
    if (added == nullptr) return -1;
    if (material->isLinearElastic()) added->setElasticMaterialStatus(0);
    return 0;
}

// The bulk modulus K = C_iijj / 9 of a material's tangent: of a soil
// skeleton at its start, its elastic one.
inline double bulkModulusOf(const NDMaterialLT& material) {
    const DTensor4& C = material.getTangentTensor();
    double sum = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) sum += C(i, i, j, j);
    return sum / 9.0;
}

// The pore fluid's and the grains' bulk moduli of a porous brick against what
// they can be, for a unit's prefix left out (K_s = 36*Pa for 36*GPa): the
// grains are stiffer than the skeleton they make (the Biot coefficient
// 1 - K / K_s lies from 0 to 1), so that a K_s below the skeleton's bulk
// modulus K (its material's at the start) refuses the statement; no pore
// fluid is softer than air at atmospheric pressure (about 1e5 Pa), so that
// a K_f below it is warned of, once for each value (the brick is made: a
// modulus that large or larger is the mark of an incompressible fluid).
template <class Constants>
bool porousModuliPass(const Statement& s, const Constants& c, const NDMaterialLT& material) {
    constexpr double softestFluid = 1e5;
    const double K = bulkModulusOf(material);
    if (std::isfinite(K) && K > 0.0) {
        std::ostringstream rule;
        rule << "must be at least the bulk modulus of the soil skeleton, K = " << K << " Pa (material "
             << material.getTag()
             << " at its start): grains are stiffer than the skeleton they make, and the Biot coefficient "
                "1 - K / K_s lies from 0 to 1 (quartz grains have about 36 GPa: a modulus typed without its "
                "unit's prefix?)";
        // K_s = K itself (alpha = 0) is taken to the round-off of K.
        const ParameterChecks grains =
            ParameterChecks().require(c.K_s >= K * (1.0 - 1e-9), "K_s", c.K_s, rule.str(), " Pa");
        if (!grains.passed(s.label, s.number, "Element")) return false;
    }
    static std::vector<double> warned;
    if (c.K_f < softestFluid && std::find(warned.begin(), warned.end(), c.K_f) == warned.end()) {
        warned.push_back(c.K_f);
        std::cerr << "WARNING: (" << s.label << ") element " << s.number << ": K_f = " << c.K_f
                  << " Pa is below " << softestFluid
                  << " Pa, softer than air at atmospheric pressure, and no pore fluid is that compressible (water "
                     "has 2.2 GPa: a modulus typed without its unit's prefix?); the elements with it are made, "
                     "and this is said once"
                  << std::endl;
    }
    return true;
}

// The warning of a porous brick whose permeabilities lie so far apart that
// its pore-pressure rows may be singular (`cause`, empty for none), once for
// each cause: every brick given the same permeabilities shares it.
inline void warnOfPermeabilitySpread(const Statement& s, const std::string& cause) {
    static std::vector<std::string> warned;
    if (cause.empty() || std::find(warned.begin(), warned.end(), cause) != warned.end()) return;
    warned.push_back(cause);
    std::cerr << "WARNING: (" << s.label << ") element " << s.number << ": " << cause
              << "; a run whose fixed pore pressures do not hold it stops at a singular system. Give "
                 "permeabilities within 1e12 of each other (a direction meant to drain freely takes one some 1e6 "
                 "times the others); the element is made, and this is said once for these permeabilities."
              << std::endl;
}

// The maker of a solid brick class (SolidBrick over a node set, a Gauss rule
// and a formulation): its material from the store of its material
// interface, the Gauss order when the statement gives one, the constants of
// its formulation (their meaning first, by name; then what the class itself
// cannot be made with, in its own words), then the brick.
template <class Brick>
int make(Domain& domain, const Statement& s) {
    using Material = typename Brick::Material;
    Material* material = materialOf(domain, stored(domain, s.material, static_cast<Material*>(nullptr)), s);
    if (material == nullptr || !orderPasses<Brick>(s)) return -1;
    using Parameters = typename Brick::Parameters;
    if constexpr (Parameters::statementNumbers > 0) {
        const Parameters constants = Parameters::fromStatement(s.numbers);
        if (!constants.checks().passed(s.label, s.number, "Element")) return -1;
        if constexpr (requires { Brick::Kernels::withoutPermeability; }) {
            using Kernels = typename Brick::Kernels;
            if (!Kernels::template zeroPermeabilityChecks<Kernels>(constants).passed(s.label, s.number, "Element"))
                return -1;
            warnOfPermeabilitySpread(s, Kernels::permeabilitySpread(constants));
        }
        if constexpr (requires { constants.K_s; constants.K_f; })
            if (!porousModuliPass(s, constants, *material)) return -1;
        // The class says why it refuses the constants.
        if (Brick::constantsRefused(constants)) return -1;
        return place<Brick>(domain, s, material, constants);
    } else {
        return place<Brick>(domain, s, material);
    }
}

// Enters the maker of a solid brick class under its registered name: its
// positions, its material and the numbers its formulation takes.
template <class Brick>
bool enterSolid() {
    return enter(Brick::ClassTraits::name, {Brick::NEN, true, Brick::Parameters::statementNumbers}, &make<Brick>);
}

}  // namespace brick_maker

#endif
