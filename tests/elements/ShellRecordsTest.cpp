// The restart record of every shell class and of the plane quadrilateral: a
// damped element deformed and committed writes a record that an empty
// element of its class reads whole and writes back byte for byte (its
// sections or materials with it), and a record cut short after any item
// (one of a section's included) is refused by an element on other nodes and
// of another material, which keeps what it had.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "../domain/record_checks.h"
#include "domain/Domain.h"
#include "domain/ElementSelfWeight.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Node.h"
#include "elements/shells/FourNodeAndesShell.h"
#include "elements/shells/FourNodeQuad.h"
#include "elements/shells/NewShellMITC4.h"
#include "elements/shells/ShellMITC4.h"
#include "elements/shells/ShellNLDKGQ.h"
#include "elements/shells/ThreeNodeAndesShell.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "materials/planestress/PlasticDamageConcretePlaneStress.h"
#include "materials/sections/ElasticMembranePlateSection.h"

namespace {

// Which of two sets of materials and constants an element gets: the
// writer's (0) or the reader's (1), which differ in every constant.
struct Materials {
    explicit Materials(int k)
        : scale(1 + k),
          section(1 + k, 2e11 * (1 + k), 0.25, 0.01 * (1 + k), 7850.0),
          plane(1 + k, 3e10 * (1 + k), 0.2, 3e6, 3e7, 0.4, 0.5, 2.0, 0.75),
          solid(1 + k, 3e10 * (1 + k), 0.2, 2500.0) {}
    double scale;  // of the element's own constants
    ElasticMembranePlateSection section;
    PlasticDamageConcretePlaneStress plane;
    ElasticIsotropic3DLT solid;
};

struct ShellCase {
    const char* name;
    int dofs;  // per node
    // The element of tag on nodes n (the first nodes of a unit square, in order).
    std::function<Element*(int tag, const std::array<int, 4>& n, Materials& m)> make;
};

const ShellCase kShells[] = {
    {"NewShellMITC4", 6,
     [](int t, const std::array<int, 4>& n, Materials& m) -> Element* {
         return new NewShellMITC4(t, n[0], n[1], n[2], n[3], m.section);
     }},
    {"ShellMITC4", 6,
     [](int t, const std::array<int, 4>& n, Materials& m) -> Element* {
         return new ShellMITC4(t, n[0], n[1], n[2], n[3], m.section);
     }},
    {"ShellNLDKGQ", 6,
     [](int t, const std::array<int, 4>& n, Materials& m) -> Element* {
         return new ShellNLDKGQ(t, n[0], n[1], n[2], n[3], m.section);
     }},
    {"FourNodeQuad", 3,
     [](int t, const std::array<int, 4>& n, Materials& m) -> Element* {
         const double s = m.scale;
         return new FourNodeQuad(t, n[0], n[1], n[2], n[3], m.plane, "PlaneStress2D", 0.2 * s, 1e3 * s, 2400.0 * s,
                                 1.0 * s, -9.81 * s);
     }},
    {"FourNodeAndesShell", 6,
     [](int t, const std::array<int, 4>& n, Materials& m) -> Element* {
         return new FourNodeAndesShell(t, n[0], n[1], n[2], n[3], 0.1 * m.scale, &m.solid);
     }},
    {"ThreeNodeAndesShell", 6,
     [](int t, const std::array<int, 4>& n, Materials& m) -> Element* {
         return new ThreeNodeAndesShell(t, n[0], n[1], n[2], 0.1 * m.scale, &m.solid);
     }},
};

void PrintTo(const ShellCase& c, std::ostream* os) { *os << c.name; }

// A unit square's corners (tags 1 to 4) and one element on them, in a domain
// of its own.
struct ShellModel {
    ShellModel(const ShellCase& c, int k) : materials(k) {
        const double xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) domain.addNode(new Node(i + 1, c.dofs, xy[i][0], xy[i][1], 0.0));
        // The reader's nodes go round from another corner.
        const std::array<int, 4> nodes = k == 0 ? std::array<int, 4>{1, 2, 3, 4} : std::array<int, 4>{2, 3, 4, 1};
        element = c.make(7 + 2 * k, nodes, materials);
        testing::internal::CaptureStdout();
        added = domain.addElement(element);
        testing::internal::GetCapturedStdout();
    }
    Materials materials;
    Domain domain;
    Element* element = nullptr;
    bool added = false;
};

class ShellRecords : public testing::TestWithParam<ShellCase> {};

TEST_P(ShellRecords, ReadWholeTheSameBytesAndCutShortChangesNothing) {
    const ShellCase& c = GetParam();
    ShellModel writer(c, 0), reader(c, 1);
    ASSERT_TRUE(writer.added);
    ASSERT_TRUE(reader.added);
    Element& e = *writer.element;
    ASSERT_EQ(e.setDampingFactors(0.1, 0.002, 0.0, 0.0, "Initial_Stiffness", "Rayleigh"), 0);
    // Stretched and bent a little, and committed.
    for (int n = 1; n <= 4; ++n) {
        Vector u(c.dofs);
        u(0) = 1e-4 * n;
        u(1) = -2e-5 * n * n;
        if (c.dofs == 6) u(2) = 1e-3 * (n % 2), u(4) = 3e-4 * n;
        writer.domain.getNode(n)->setTrialDisp(u);
    }
    // Self weight, which the ANDES shells keep as their body acceleration
    // (the other classes keep it as a load outside the record, or refuse it).
    ID tags(1);
    tags(0) = e.getTag();
    Vector g(3);
    g(0) = 1.0, g(2) = -9.81;
    ElementSelfWeight weight(1, tags, g);
    testing::internal::CaptureStderr();
    e.addLoad(&weight, 1.0);
    testing::internal::GetCapturedStderr();
    e.update();
    e.getResistingForce();
    ASSERT_EQ(e.commitState(), 0);
    std::unique_ptr<Element> fresh(the_serialize_broker.getNewElement(e.getClassTag()));
    ASSERT_NE(fresh, nullptr);
    record_checks::expectRecordHolds<Element>(e, *fresh, *reader.element, c.name);
}

INSTANTIATE_TEST_SUITE_P(Classes, ShellRecords, testing::ValuesIn(kShells),
                         [](const testing::TestParamInfo<ShellCase>& info) { return std::string(info.param.name); });

}  // namespace
