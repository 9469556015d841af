// Every element class of the program's class list that is a brick (8, 20 or
// 27 node positions) or a four-node element, made by its statement's command
// on shapes whose fault only the corners show: the Gauss points of a brick
// folded at a corner, or of a mildly re-entrant quadrilateral, still see a
// positive Jacobian determinant. A brick is warned of, naming the element,
// the corners' nodes and their determinants, when it is added and by the
// model's mesh check; a four-node element is refused, naming the corner that
// points inward or is a straight angle. Sound shapes stay quiet. A class
// added later with one of these shapes fails here until it is walked too.
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CommandFixture.h"
#include "commands/brick_command.h"
#include "commands/four_node_elements.h"
#include "commands/materials.h"
#include "commands/model.h"
#include "commands/session.h"
#include "commands/shell_elements.h"
#include "commands/shell_materials.h"
#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/Element.h"
#include "elements/bricks/BrickMaker.h"
#include "elements/bricks/Hex27Shape.h"
#include "materials/nd/ElasticIsotropic3D.h"
#include "output/ElementClassTable.h"

namespace {

constexpr double kE = 1e8, kNu = 0.3, kRho = 2000.0;

struct ElementClass {
    std::string name;
    int tag;
    int nodes;
    int dofs;
    int gaussPoints;
};

// The element classes of the class list whose description has one of the
// given node counts.
std::vector<ElementClass> classesWith(const std::set<int>& nodeCounts) {
    std::vector<ElementClass> found;
    for (const auto& r : class_registry::registeredClasses()) {
        if (std::string_view(r.kind) != "ELE") continue;
        const ElementClassInfo info = element_class_table::infoOf(r.tag);
        if (nodeCounts.count(info.nodes) != 0)
            found.push_back({r.name, r.tag, info.nodes, info.dofs_per_node, info.gauss_points});
    }
    return found;
}

// A node's tag: 101 for the first position, so that a message that named
// positions in place of nodes would not pass.
int tagOf(int position) { return 101 + position; }

using Corners = std::array<std::array<double, 3>, 8>;

// The corners of the unit cube in the bricks' order: the top face z = 1
// counter-clockwise seen from above from (0, 0), then the bottom face below
// it.
const Corners cube = {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};

// The position of natural point (r, s, t) of the trilinear brick on the
// corners X (the eight-node order: r, s, t of the corners are those of
// Hex27Shape::natural's first eight rows). Mid-side, face and centre nodes
// placed so keep the trilinear geometry, whose corner determinants are
// then those of the eight-node brick.
std::array<double, 3> trilinear(const Corners& X, const double (&at)[3]) {
    std::array<double, 3> x{0, 0, 0};
    for (int a = 0; a < 8; ++a) {
        const double* c = Hex27Shape::natural[a];
        const double N = (1 + c[0] * at[0]) * (1 + c[1] * at[1]) * (1 + c[2] * at[2]) / 8.0;
        for (int k = 0; k < 3; ++k) x[k] += N * X[a][k];
    }
    return x;
}

// The numbers after the material that the brick statements give, by their
// count: a saturated soil's nine constants (porosity, alpha, rho_s, rho_f,
// k_x, k_y, k_z, K_s, K_f), a fluid's three (rho_w, rho_a, alpha) and with
// its verbose level.
const std::map<int, std::vector<double>> statementNumbers = {
    {0, {}},
    {9, {0.4, 1.0, 2650.0, 1000.0, 1e-9, 1e-9, 1e-9, 36e9, 2.2e9}},
    {3, {1000.0, 1.2, 1.0}},
    {4, {1000.0, 1.2, 1.0, 0.0}},
};

// The materials a brick may take, one of each interface, each under a
// number of its own: the statement is tried with each until one makes it.
const int brickMaterials[] = {1, 2, 3, 4};
void addBrickMaterials() {
    quiet([] {
        add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(1, kE, kNu, kRho);
        add_constitutive_model_NDMaterial_Cosserat_linear_elastic_isotropic_3d(2, kRho, 1e7, 1e7, 1e6, 1, 1, 1);
        theDomain.addNDMaterial(*new ElasticIsotropic3D(3, kE, kNu, kRho));
        add_constitutive_model_NDMaterialST_linear_elastic_isotropic_3d(4, kE, kNu, kRho);
    });
}

struct Attempt {
    int result = -1;
    std::string said;  // standard output and error
};

// Positions whose nodes stand elsewhere than the trilinear map of the
// corners puts them.
using Placed = std::map<int, std::array<double, 3>>;

// A fresh model of the class's nodes on the corners X (those of `placed`
// where it says), its materials, and the statement of element 7 with
// material `material` (or every material in turn, the first that makes it
// kept in `material`). `empty` positions are given as 0 (no node), as a
// variable-node brick takes them.
Attempt makeBrick(const ElementClass& c, const brick_maker::Entry& entry, const Corners& X, int& material,
                  const std::function<bool(int)>& empty = [](int) { return false; }, const Placed& placed = {}) {
    Attempt a;
    const std::vector<double>& numbers = statementNumbers.at(entry.shape.numbers);
    for (int m : brickMaterials) {
        if (material != 0 && m != material) continue;
        wipe_model();
        std::vector<int> tags(entry.shape.nodes);
        for (int p = 0; p < entry.shape.nodes; ++p) {
            const auto other = placed.find(p);
            const std::array<double, 3> x = other != placed.end() ? other->second : trilinear(X, Hex27Shape::natural[p]);
            EXPECT_EQ(add_node(tagOf(p), c.dofs, x[0], x[1], x[2]), 0);
            tags[p] = empty(p) ? 0 : tagOf(p);
        }
        if (entry.shape.material) addBrickMaterials();
        // The class's Gauss order, as a statement that gives it does.
        int order = 1;
        while (order * order * order < c.gaussPoints) ++order;
        a.said = quiet([&] {
            a.result = add_brick_element(c.name.c_str(), "walk", 7, &order, tags.data(), tags.size(),
                                         entry.shape.material ? &m : nullptr, numbers.data(), numbers.size());
        });
        if (a.result == 0 || !entry.shape.material) {
            if (a.result == 0) material = m;
            return a;
        }
    }
    return a;
}

// The corners' nodes and determinants a fold warning names, in its order.
std::map<int, double> namedCorners(const std::string& said) {
    std::map<int, double> named;
    const std::string lead = "its Jacobian determinant is ";
    std::size_t at = said.find(lead);
    if (at == std::string::npos) return named;
    at += lead.size();
    const std::size_t end = said.find(", though positive", at);
    std::string list = said.substr(at, end - at);
    for (const char* joint : {" and ", ", "})
        for (std::size_t k; (k = list.find(joint)) != std::string::npos;) list.replace(k, std::strlen(joint), ";");
    std::size_t from = 0;
    while (from <= list.size()) {
        const std::size_t to = std::min(list.find(';', from), list.size());
        double det = 0.0;
        int node = 0;
        if (std::sscanf(list.substr(from, to - from).c_str(), "%lf at node %d", &det, &node) == 2) named[node] = det;
        from = to + 1;
    }
    return named;
}

// What check model writes of element 7 of the model: its mesh check of
// the Gauss points, then of its shape.
std::string meshCheckOfElement7() {
    Element* element = theDomain.getElement(7);
    if (element == nullptr) return "no element 7";
    std::ostringstream check;
    element->CheckMesh(check);
    element->checkShape(check);
    return check.str();
}

}  // namespace

class ElementCornerChecks : public CommandTest {};

// By hand, on the unit cube with corner 3 moved down to (1, 1, z3): only z
// changes, z = (1 + t) / 2 + (z3 - 1) N3 with N3 = (1 - r)(1 - s)(1 + t) / 8,
// so that det J = (1/2 + (z3 - 1)(1 - r)(1 - s) / 8) / 4 for every t: z3 / 8
// at corners 3 and 7 (r = s = -1), negative once z3 < 0, and positive at a
// Gauss point (r, s) unless (1 - r)(1 - s) > 4 / (1 - z3). At z3 = -0.5
// (the corners' determinants -0.0625) the rules of one and two points per
// direction miss the fold ((1 + 0.577)^2 = 2.49 < 2.67) and those of three
// or more see it (3.15); at z3 = -0.04 (-0.005) no rule of up to six points
// sees it ((1 + 0.932)^2 = 3.73 < 4 / 1.04 = 3.85). With corner 3 moved to
// (0.5, 0.5, 1), the middle of the diagonal 2-4 of the top face, its edges
// to nodes 2 and 4 run opposite ways: the determinant there is 0.
TEST_F(ElementCornerChecks, EveryBrickClassWarnsOfAFoldedOrFlatCornerAndStaysQuietOnSoundShapes) {
    Corners folded = cube, foldedFar = cube, flat = cube, sheared = cube, distorted = cube, wedge = cube;
    Corners mirrored = cube;
    folded[2] = {1, 1, -0.04};
    foldedFar[2] = {1, 1, -0.5};
    flat[2] = {0.5, 0.5, 1};
    for (auto& x : sheared) x = {2.0 * x[0] + 0.5 * x[2], 1.5 * x[1] + 0.3 * x[2] + 0.2 * x[0], 0.8 * x[2]};
    // Each corner moved by up to a tenth of the side: convex still.
    const double moves[8][3] = {{0.05, -0.08, 0.02}, {-0.1, 0.04, 0.07}, {0.03, 0.09, -0.06}, {-0.07, -0.02, 0.1},
                                {0.08, 0.06, -0.04}, {-0.02, -0.1, 0.05}, {0.1, 0.01, 0.08}, {-0.05, 0.07, -0.09}};
    for (int a = 0; a < 8; ++a)
        for (int k = 0; k < 3; ++k) distorted[a][k] += moves[a][k];
    // Corner 3 on corner 4: a wedge, told of by its coincident nodes alone.
    wedge[2] = wedge[3];
    // The cube seen in a mirror (z to -z): the nodes in the other order.
    for (auto& x : mirrored) x[2] = -x[2];

    const std::vector<ElementClass> bricks = classesWith({8, 20, 27});
    ASSERT_FALSE(bricks.empty());
    int variableNodeClasses = 0, warnedOfAMidSideNode = 0;
    for (const ElementClass& c : bricks) {
        SCOPED_TRACE(c.name);
        const brick_maker::Entry* entry = brick_maker::find(c.name);
        ASSERT_NE(entry, nullptr) << "a class of " << c.nodes
                                  << " nodes that no brick maker makes: walk it here by its statement";
        ASSERT_EQ(statementNumbers.count(entry->shape.numbers), 1u)
            << "a brick statement of " << entry->shape.numbers << " numbers: give them here";
        int material = 0;
        const std::vector<const Corners*> sound = {&cube, &sheared, &distorted};
        for (const Corners* shape : sound) {
            const Attempt a = makeBrick(c, *entry, *shape, material);
            ASSERT_EQ(a.result, 0) << a.said;
            EXPECT_EQ(a.said.find("WARNING"), std::string::npos) << a.said;
            EXPECT_EQ(query_domain_number_of_elements(), 1);
            EXPECT_EQ(meshCheckOfElement7(), "");
        }

        Attempt a = makeBrick(c, *entry, folded, material);
        ASSERT_EQ(a.result, 0) << a.said;
        EXPECT_EQ(query_domain_number_of_elements(), 1);
        EXPECT_NE(a.said.find("WARNING: (walk) element 7 is folded at its corners at nodes 103 and 107: "),
                  std::string::npos)
            << a.said;
        std::map<int, double> named = namedCorners(a.said);
        ASSERT_EQ(named.size(), 2u) << a.said;
        EXPECT_NEAR(named[103], -0.005, 1e-12);
        EXPECT_NEAR(named[107], -0.005, 1e-12);
        EXPECT_NE(a.said.find("Move these nodes or their neighbours"), std::string::npos) << a.said;
        // The model's mesh check names the same corners, in the same words.
        const std::string checked = meshCheckOfElement7();
        EXPECT_NE(checked.find("Warning!!! Element number (7) is folded at its corners at nodes 103 and 107: "),
                  std::string::npos)
            << checked;
        EXPECT_EQ(checked.find("ERROR!!!"), std::string::npos) << checked;
        named = namedCorners(checked);
        ASSERT_EQ(named.size(), 2u) << checked;
        EXPECT_NEAR(named[103], -0.005, 1e-12);
        EXPECT_NEAR(named[107], -0.005, 1e-12);

        // Folded further: warned of where the Gauss points miss it, refused
        // where they see it; never taken without a word.
        a = makeBrick(c, *entry, foldedFar, material);
        if (a.result == 0) {
            named = namedCorners(a.said);
            ASSERT_EQ(named.size(), 2u) << a.said;
            EXPECT_NEAR(named[103], -0.0625, 1e-12);
            EXPECT_NEAR(named[107], -0.0625, 1e-12);
        } else {
            EXPECT_NE(a.said.find("has a Jacobian determinant that is not positive"), std::string::npos) << a.said;
            EXPECT_EQ(query_domain_number_of_elements(), 0);
        }

        a = makeBrick(c, *entry, flat, material);
        ASSERT_EQ(a.result, 0) << a.said;
        EXPECT_NE(a.said.find("WARNING: (walk) element 7 is flat at its corner at node 103: "), std::string::npos)
            << a.said;
        named = namedCorners(a.said);
        ASSERT_EQ(named.size(), 1u) << a.said;
        EXPECT_EQ(named[103], 0.0);

        a = makeBrick(c, *entry, wedge, material);
        ASSERT_EQ(a.result, 0) << a.said;
        EXPECT_NE(a.said.find("its nodes 103 and 104 stand at the same place"), std::string::npos) << a.said;
        EXPECT_EQ(a.said.find("Jacobian determinant is"), std::string::npos) << a.said;

        // A brick of 27 positions that takes empty ones (a variable-node
        // brick), with its corners and the middle of edge 3-4 alone: that
        // node, its ninth, stands at position 11, whose function changes the
        // determinants of corners 3 and 4 (which keep the trilinear ones,
        // the node standing where the trilinear map puts it).
        if (c.nodes == 27) {
            a = makeBrick(c, *entry, folded, material, [](int p) { return p >= 8 && p != 10; });
            if (a.result == 0) {
                ++variableNodeClasses;
                named = namedCorners(a.said);
                ASSERT_EQ(named.size(), 2u) << a.said;
                EXPECT_NEAR(named[103], -0.005, 1e-12);
                EXPECT_NEAR(named[107], -0.005, 1e-12);
            }
        }

        // A brick with mid-side nodes, the node of edge 3-4 (position 11) at
        // a fifth of the edge from node 3, past the quarter point: along
        // the edge x(r) = x3 r (r - 1) / 2 + x11 (1 - r^2) + x4 r (r + 1) / 2,
        // whose derivative at node 3 (r = -1), (2a - 1/2)(x4 - x3) for the
        // node at a of the edge, turns back for a < 1/4. On the cube it
        // scales the r row of corner 3's Jacobian, (x4 - x3) / 2, by 4a - 1:
        // det J = (4a - 1) / 8 = -0.025 there for a = 0.2 (the other rows,
        // and the other corners' determinants, keep their signs). Warned
        // of, or refused where the Gauss points see it.
        if (c.nodes > 8) {
            a = makeBrick(c, *entry, cube, material, [](int) { return false; }, {{10, {0.8, 1.0, 1.0}}});
            if (a.result == 0) {
                ++warnedOfAMidSideNode;
                named = namedCorners(a.said);
                ASSERT_EQ(named.size(), 1u) << a.said;
                EXPECT_NEAR(named[103], -0.025, 1e-12);
            } else {
                EXPECT_NE(a.said.find("has a Jacobian determinant that is not positive"), std::string::npos)
                    << a.said;
            }
            // A crack tip's quarter point as typed: a cube of edge 0.333333
            // whose node of edge 1-2 (position 9) stands at 0.0833332, the
            // quarter of the edge to the digits given (0.08333325). There
            // the derivative along the edge at node 1, (2a - 1/2) times the
            // edge for the node at a of it, is 3e-7 of the edge, not 0: the
            // edge has no length there, as at 0.0833333, and says nothing.
            Corners small = cube;
            for (auto& x : small)
                for (double& k : x) k *= 0.333333;
            for (const double typed : {0.0833332, 0.0833333}) {
                SCOPED_TRACE(typed);
                a = makeBrick(c, *entry, small, material, [](int) { return false; },
                              {{8, {typed, 0.0, 0.333333}}});
                ASSERT_EQ(a.result, 0) << a.said;
                EXPECT_EQ(a.said.find("WARNING"), std::string::npos) << a.said;
                EXPECT_EQ(meshCheckOfElement7(), "");
            }
        }

        // Mirror numbering: refused for its Gauss points, without a second
        // word.
        a = makeBrick(c, *entry, mirrored, material);
        EXPECT_EQ(a.result, -1) << a.said;
        EXPECT_NE(a.said.find("has a Jacobian determinant that is not positive"), std::string::npos) << a.said;
        EXPECT_EQ(a.said.find("folded"), std::string::npos) << a.said;
        EXPECT_EQ(query_domain_number_of_elements(), 0);
    }
    EXPECT_GT(variableNodeClasses, 0);
    EXPECT_GT(warnedOfAMidSideNode, 0);
}

namespace {

// The statements that make each four-node class, by the class's name in the
// class list, with the materials or sections they take.
struct FourNodeStatement {
    const char* label;
    int dofs;
    std::function<void()> materials;
    std::function<int(int number, const std::array<int, 4>& nodes)> add;
};

void threeDimensionalMaterial() {
    add_constitutive_model_NDMaterialLT_linear_elastic_isotropic_3d(1, 30e9, 0.2, 2500.0);
}
void planeStressMaterial() {
    add_constitutive_model_NDMaterial_PlasticDamageConcretePlaneStress(1, 30e9, 0.2, 3e6, 30e6, 0.4, 0.5, 2.0, 0.75);
}
void shellSection() { add_section_elastic_membrane_plate_to_shell(1, 30e9, 0.2, 0.2, 2500.0); }

const std::map<std::string, std::vector<FourNodeStatement>> fourNodeStatements = {
    {"FourNodeQuad",
     {{"ElasticFourNodeQuad", 3, planeStressMaterial,
       [](int n, const std::array<int, 4>& t) { return add_element_fourNodeQuad(n, t[0], t[1], t[2], t[3], 0.2, 1); }},
      {"NonlinearFourNodeQuad", 3, planeStressMaterial,
       [](int n, const std::array<int, 4>& t) {
           return add_element_NonlinearFourNodeQuad(n, t[0], t[1], t[2], t[3], 1);
       }}}},
    {"ShellMITC4",
     {{"4NodeShell_MITC4", 6, threeDimensionalMaterial,
       [](int n, const std::array<int, 4>& t) { return add_element_shell_MITC4(n, t[0], t[1], t[2], t[3], 0.2, 1); }}}},
    {"NewShellMITC4",
     {{"4NodeShell_NewMITC4", 6, threeDimensionalMaterial,
       [](int n, const std::array<int, 4>& t) {
           return add_element_shell_NewMITC4(n, t[0], t[1], t[2], t[3], 0.2, 1);
       }}}},
    {"ShellNLDKGQ",
     {{"4NodeShell_NLDKGQ", 6, shellSection,
       [](int n, const std::array<int, 4>& t) { return add_element_shell_NLDKGQ(n, t[0], t[1], t[2], t[3], 1); }}}},
    {"FourNodeAndesShell",
     {{"4NodeShell_ANDES", 6, threeDimensionalMaterial,
       [](int n, const std::array<int, 4>& t) {
           return add_element_shell_andes_4node(n, t[0], t[1], t[2], t[3], 0.2, 1);
       }}}},
};

using Quad = std::array<std::array<double, 2>, 4>;

// Element 7 of a statement on corners x (in the plane z = 0, nodes 101 to
// 104) in a fresh model.
Attempt makeQuad(const FourNodeStatement& s, const Quad& x) {
    wipe_model();
    removeSectionsAndLayouts();
    for (int a = 0; a < 4; ++a) EXPECT_EQ(add_node(tagOf(a), s.dofs, x[a][0], x[a][1], 0.0), 0);
    quiet(s.materials);
    Attempt a;
    a.said = quiet([&] { a.result = s.add(7, {tagOf(0), tagOf(1), tagOf(2), tagOf(3)}); });
    return a;
}

}  // namespace

// By hand: at corner a of the bilinear quadrilateral the derivatives of the
// position by xi and eta are halves of its two sides, so that det J is a
// quarter of the cross product of the side into the corner and the side out
// of it. Corners (0, 0), (2, 0), (0.9, 0.9), (0, 2): at node 3, (0.9 - 2,
// 0.9 - 0) x (0 - 0.9, 2 - 0.9) / 4 = (-1.1 * 1.1 - 0.9 * (-0.9)) / 4 = -0.1;
// with corner 3 at (0.4, 0.4), (-1.6, 0.4) x (-0.4, 1.6) / 4 = (-2.56 +
// 0.16) / 4 = -0.6; corners (0, 0), (0.4, 0.6), (1, 1), (0, 1): at node 2,
// (0.4, 0.6) x (0.6, 0.4) / 4 = (0.16 - 0.36) / 4 = -0.05. The Gauss points
// of the first see a positive determinant, those of the second do not.
// Corners (0, 0), (2, 0), (1, 1), (0, 2): node 3 on the line x + y = 2 of
// nodes 2 and 4, a straight angle, (-1, 1) x (-1, 1) / 4 = 0 there; the
// quadrilateral is the triangle 1, 2, 4, not convex, its map singular at
// node 3 (and the triangle 2, 3, 4 of 4NodeShell_ANDES has no area). Typed
// to six digits, (0.9999997, 0.9999997) turns inward by 6e-7 of its sides'
// product, ((-1 - 3e-7)(1 + 3e-7) + (1 - 3e-7)^2) = -1.2e-6 against 2: the
// round-off of the digits of a node on that line, a straight angle too.
TEST_F(ElementCornerChecks, EveryFourNodeClassRefusesACornerThatPointsInwardAndTakesConvexShapes) {
    struct Reentrant {
        const char* name;
        Quad corners;
        int node;
        double det;
    };
    const Reentrant reentrant[] = {
        {"mildly, at node 3", {{{0, 0}, {2, 0}, {0.9, 0.9}, {0, 2}}}, 103, -0.1},
        {"strongly, at node 3", {{{0, 0}, {2, 0}, {0.4, 0.4}, {0, 2}}}, 103, -0.6},
        {"at node 2", {{{0, 0}, {0.4, 0.6}, {1, 1}, {0, 1}}}, 102, -0.05},
    };
    struct Straight {
        const char* name;
        Quad corners;
        int node, before, after;
    };
    const Straight straight[] = {
        {"at node 3", {{{0, 0}, {2, 0}, {1, 1}, {0, 2}}}, 103, 102, 104},
        {"as typed, at node 3", {{{0, 0}, {2, 0}, {0.9999997, 0.9999997}, {0, 2}}}, 103, 102, 104},
        {"at node 2", {{{0, 0}, {1, 0.5}, {2, 1}, {0, 2}}}, 102, 101, 103},
    };
    const Quad convex[] = {
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {{{0, 0}, {2, 0.2}, {2.3, 1.7}, {-0.1, 1.5}}},
        // Corner 3 just outside the line 2-4 (x + y = 2): convex, its
        // angle nearly 180 degrees (det J 0.05 there).
        {{{0, 0}, {2, 0}, {1.05, 1.05}, {0, 2}}},
    };
    const std::vector<ElementClass> quads = classesWith({4});
    ASSERT_FALSE(quads.empty());
    for (const ElementClass& c : quads) {
        SCOPED_TRACE(c.name);
        const auto found = fourNodeStatements.find(c.name);
        ASSERT_NE(found, fourNodeStatements.end()) << "a four-node class without its statement here: add it";
        for (const FourNodeStatement& s : found->second) {
            SCOPED_TRACE(s.label);
            for (const Quad& q : convex) {
                const Attempt a = makeQuad(s, q);
                EXPECT_EQ(a.result, 0) << a.said;
                EXPECT_EQ(a.said, "");
                EXPECT_EQ(query_domain_number_of_elements(), 1);
            }
            for (const Reentrant& r : reentrant) {
                SCOPED_TRACE(r.name);
                const Attempt a = makeQuad(s, r.corners);
                EXPECT_EQ(a.result, -1);
                EXPECT_EQ(query_domain_number_of_elements(), 0);
                const std::string lead = "Error: (add element type " + std::string(s.label) +
                                         ") Element 7: nodes 101, 102, 103, 104 make a quadrilateral that is not "
                                         "convex: its corner at node " +
                                         std::to_string(r.node) +
                                         " points inward (an angle above 180 degrees, the Jacobian determinant ";
                const std::size_t at = a.said.find(lead);
                ASSERT_NE(at, std::string::npos) << a.said;
                double det = 0.0;
                ASSERT_EQ(std::sscanf(a.said.c_str() + at + lead.size(), "%lf there)", &det), 1) << a.said;
                EXPECT_NEAR(det, r.det, 1e-12);
                EXPECT_NE(a.said.find("move node " + std::to_string(r.node) + " out until the quadrilateral is convex"),
                          std::string::npos)
                    << a.said;
            }
            for (const Straight& r : straight) {
                SCOPED_TRACE(r.name);
                const Attempt a = makeQuad(s, r.corners);
                EXPECT_EQ(a.result, -1);
                EXPECT_EQ(query_domain_number_of_elements(), 0);
                const std::string text = "Error: (add element type " + std::string(s.label) +
                                         ") Element 7: nodes 101, 102, 103, 104 make a quadrilateral that is not "
                                         "convex: its corner at node " +
                                         std::to_string(r.node) +
                                         " is a straight angle (180 degrees: the node lies on the line from node " +
                                         std::to_string(r.before) + " to node " + std::to_string(r.after) +
                                         ", the Jacobian determinant 0 there); move node " + std::to_string(r.node) +
                                         " out until the quadrilateral is convex";
                EXPECT_NE(a.said.find(text), std::string::npos) << a.said;
                EXPECT_EQ(a.said.find("lie on one line"), std::string::npos) << a.said;
            }
        }
    }
}
