/*
 * Turns each row of a table of factories into a small two-node model that tests can load, compare
 * or print. LineModel drives the work: it fills its Parts for index k, creates the nodes, calls
 * the row's factory with those Parts, then attaches the element and adds it to its domain. The
 * factories hand out pointers and references into Parts, so the Parts must be filled before the
 * element is made. A caller checks that the add succeeded before using the element, whose pointer
 * is set either way.
 */
#ifndef VESK_TESTS_ELEMENTS_LINECLASSES_H
#define VESK_TESTS_ELEMENTS_LINECLASSES_H

// Every line element class, each made between two nodes by one row of a
// table, of one of two sets of constants and materials (that of a writer
// and that of a reader, which differ in every constant), in a model of its
// own: the tables of the record and forming tests.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "../numerics/TestValues.h"
#include "domain/Domain.h"
#include "domain/Node.h"
#include "elements/beams/AxialLink.h"
#include "elements/beams/DispBeamColumn3d.h"
#include "elements/beams/ElasticBeam.h"
#include "elements/beams/ElasticBeamLumpedMass.h"
#include "elements/beams/ElasticBeam_Corotational.h"
#include "elements/beams/ElasticBeam_Timoshenko.h"
#include "elements/beams/ElasticBeam_Timoshenko_Directional.h"
#include "elements/beams/ElastomericBearingPlasticity3d.h"
#include "elements/beams/ShearBeam.h"
#include "elements/beams/Truss.h"
#include "elements/beams/rank_one_deficient_elastic_pinned_fixed_beam.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "materials/sections/ElasticSection3d.h"
#include "materials/sections/FiberSectionGJ.h"
#include "materials/sections/UniaxialFiber3d.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "materials/uniaxial/Steel01.h"
#include "transformations/BeamIntegrationRules.h"
#include "transformations/CorotCrdTransf3d.h"
#include "transformations/LinearCrdTransf3d.h"
#include "transformations/PDeltaCrdTransf3d.h"

namespace line_classes {

// The materials, sections and constants an element gets: the writer's (k =
// 0) or the reader's (k = 1), which differ in every constant.
struct Parts {
    explicit Parts(int k)
        : s(1.0 + k),
          steel(1 + k, 2.5e8 * s, 2.0e11 * s, 0.02, 0.0, 1.0, 0.0, 1.0),
          elastic(1 + k, 2.0e11 * s, 0.0),
          soil(1 + k, 6.0e7 * s, 0.25, 1800.0 * s),
          section(1 + k, 2.0e11 * s, 0.01 * s, 8.0e-5 * s, 2.0e-5 * s, 8.0e10 * s, 3.0e-5 * s),
          fibres(1 + k, 0, nullptr, 1.0e6 * s) {
        // Four fibres sit at the corners (±0.1, ±0.05) with tags 1 to 4. Their areas are equal,
        // 0.001 for k = 0 and 0.002 for k = 1, so the first moments of area about both axes are
        // zero. The positions do not scale with s.
        int tag = 0;
        for (double y : {-0.1, 0.1})
            for (double z : {-0.05, 0.05}) {
                UniaxialFiber3d fibre(++tag, steel, 1.0e-3 * s, vec({y, z}));
                fibres.addFiber(fibre);
            }
    }
    // Must stay the first member: members are initialised in declaration order, and the
    // initialisers of all those below read it. It is exactly 1.0 for k = 0 and 2.0 for k = 1.
    double s;  // scales the element's own constants
    Steel01 steel;
    ElasticMaterial elastic;
    ElasticIsotropic3DLT soil;
    ElasticSection3d section;
    FiberSectionGJ fibres;
};

enum class Transformation { linear, pDelta, corotational };

// Returns a new element that the caller takes over. The array, the rule and the transformation are
// locals that end with this call, so the constructor is the last place where they can be read.
inline Element* beamColumn(int tag, int i, int j, SectionForceDeformation& section, int points, Transformation kind,
                    double rho) {
    SectionForceDeformation* sections[DispBeamColumn3d::maxSections];
    // Every slot points to the one section passed in, whatever the number of points, so points may
    // be anything up to maxSections.
    for (auto& s : sections) s = &section;
    LobattoBeamIntegration rule;
    const Vector vxz = vec({0.0, 0.0, 1.0}), none(3);
    std::unique_ptr<CrdTransf> t;
    // Exactly one of the three tests holds for each enumerator. A new kind needs a line of its own
    // here, or t stays null and is dereferenced below.
    if (kind == Transformation::linear) t = std::make_unique<LinearCrdTransf3d>(1, vxz);
    if (kind == Transformation::pDelta) t = std::make_unique<PDeltaCrdTransf3d>(1, vxz);
    if (kind == Transformation::corotational) t = std::make_unique<CorotCrdTransf3d>(1, vxz, none, none);
    return new DispBeamColumn3d(tag, i, j, points, sections, rule, *t, rho, 1);
}

struct LineCase {
    const char* name;
    // Counts belong to the factory's i and j, not to node tags 1 and 2. In the row with 3 and 6,
    // the model for k = 1 gives node 1 six DOFs and node 2 three, then passes i = 2 and j = 1, so
    // i still has three.
    int dofsI, dofsJ;
    bool damped;  // whether the record keeps the damping factors
    // The element of tag between nodes i and j.
    std::function<Element*(int tag, int i, int j, Parts& p)> make;
};

inline const LineCase kLines[] = {
    {"Truss", 3, 3, false,
     [](int t, int i, int j, Parts& p) -> Element* { return new Truss(t, i, j, p.steel, 1e-3 * p.s, 7850.0 * p.s); }},
    {"ShearBeam", 3, 3, false,
     [](int t, int i, int j, Parts& p) -> Element* { return new ShearBeam(t, i, j, 1.5 * p.s, &p.soil); }},
    {"Dashpot_KelvinVoigt", 3, 3, false,
     [](int t, int i, int j, Parts& p) -> Element* {
         const double c[2] = {1.0e6 * p.s, 3.0e4 * p.s};
         return new Dashpot_KelvinVoigt(t, i, j, c);
     }},
    {"Inerter", 3, 3, false,
     [](int t, int i, int j, Parts& p) -> Element* {
         const double c[1] = {250.0 * p.s};
         return new Inerter(t, i, j, c);
     }},
    {"ElastomericBearingPlasticity3d", 6, 6, true,
     [](int t, int i, int j, Parts& p) -> Element* {
         // Two materials fill four slots in turn: elastic in 0 and 2, steel in 1 and 3.
         UniaxialMaterial* materials[4] = {&p.elastic, &p.steel, &p.elastic, &p.steel};
         // The writer gives both local vectors, the reader y only (x runs
         // along the bearing).
         const bool writer = p.s == 1.0;
         // The reader's y is the global z, which is square to its bearing because LineModel lays
         // that in the xy plane, from the origin to (3, 0.5, 0).
         const Vector y = writer ? vec({0.0, 1.0, 0.0}) : vec({0.0, 0.0, 1.0});
         const Vector x = writer ? vec({1.0, 0.0, 0.0}) : Vector();
         return new ElastomericBearingPlasticity3d(t, i, j, 1.0e6 * p.s, 2.0e4 * p.s, 0.1, materials, y, x, 0.0, 2.0,
                                                   0.5, 1, 100.0 * p.s);
     }},
    {"DispBeamColumn3d on LinearCrdTransf3d", 6, 6, true,
     [](int t, int i, int j, Parts& p) -> Element* {
         // Four points for the writer and five for the reader, so the reader's element has the
         // larger number of sections.
         return beamColumn(t, i, j, p.section, 3 + static_cast<int>(p.s), Transformation::linear, 7850.0 * p.s);
     }},
    {"DispBeamColumn3d on PDeltaCrdTransf3d", 6, 6, true,
     [](int t, int i, int j, Parts& p) -> Element* {
         // The other way round from the row above: four points for the writer, three for the
         // reader.
         return beamColumn(t, i, j, p.fibres, 5 - static_cast<int>(p.s), Transformation::pDelta, 7850.0 * p.s);
     }},
    {"DispBeamColumn3d on CorotCrdTransf3d", 6, 6, true,
     [](int t, int i, int j, Parts& p) -> Element* {
         return beamColumn(t, i, j, p.fibres, 3, Transformation::corotational, 7850.0 * p.s);
     }},
    {"ElasticBeam", 6, 6, true,
     [](int t, int i, int j, Parts& p) -> Element* {
         const double s = p.s;
         return new ElasticBeam(t, 0.01 * s, 2e11 * s, 8e10 * s, 3e-5 * s, 2e-5 * s, 8e-5 * s, i, j, 7850.0 * s, 0, 0,
                                0, 1, 0.1 * s, 0, 0, 0, -0.1 * s, 0);
     }},
    {"ElasticBeam_Timoshenko", 6, 6, true,
     [](int t, int i, int j, Parts& p) -> Element* {
         const double s = p.s;
         // 0.8 is divided by s, not multiplied, so the reader gets 0.4 and the factor stays below
         // one; multiplying would give 1.6.
         return new ElasticBeam_Timoshenko(t, 0.01 * s, 2e11 * s, 8e10 * s, 3e-5 * s, 2e-5 * s, 8e-5 * s, i, j,
                                           7850.0 * s, 0.8 / s, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0);
     }},
    {"ElasticBeam_Timoshenko_Directional", 6, 6, true,
     [](int t, int i, int j, Parts& p) -> Element* {
         const double s = p.s;
         // The two factors differ from each other as well as between the sets (0.7 and 0.9, then
         // 0.35 and 0.45), so equal values cannot hide an exchange of the two.
         return new ElasticBeam_Timoshenko_Directional(t, 0.01 * s, 2e11 * s, 8e10 * s, 3e-5 * s, 2e-5 * s, 8e-5 * s,
                                                       i, j, 7850.0 * s, 0.7 / s, 0.9 / s, 0, 0, 0, 1, 0, 0, 0, 0, 0,
                                                       0);
     }},
    {"rank_one_deficient_elastic_pinned_fixed_beam", 3, 6, false,
     [](int t, int i, int j, Parts& p) -> Element* {
         const double s = p.s;
         return new rank_one_deficient_elastic_pinned_fixed_beam(t, 0.01 * s, 2e11 * s, 8e10 * s, 3e-5 * s, 2e-5 * s,
                                                                 8e-5 * s, i, j, 7850.0 * s, 0, 0, 0, 1, 0, 0, 0, 0,
                                                                 0, 0);
     }},
    {"ElasticBeamLumpedMass", 6, 6, false,
     [](int t, int i, int j, Parts& p) -> Element* {
         const double s = p.s;
         // Area and modulus both scale with s, so the axial stiffness E A grows fourfold, from 2e9
         // to 8e9, not twofold.
         return new ElasticBeamLumpedMass(t, 0.01 * s, 2e11 * s, 8e10 * s, 3e-5 * s, 2e-5 * s, 8e-5 * s, i, j,
                                          7850.0 * s, 0, 0, 0, 1, 0, 0.1 * s, 0, 0, 0, 0);
     }},
    {"ElasticBeam_Corotational", 6, 6, true,
     [](int t, int i, int j, Parts& p) -> Element* {
         const double s = p.s;
         return new ElasticBeam_Corotational(t, 0.01 * s, 2e11 * s, 8e10 * s, 3e-5 * s, 2e-5 * s, 8e-5 * s, i, j,
                                             7850.0 * s, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0);
     }},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LineCase; otherwise a failing case is printed as raw bytes.
inline void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// Two nodes, along x and up (tags 1 and 2; z for the shear column), and one
// element between them in a domain of its own; the reader's element runs
// the other way.
struct LineModel {
    LineModel(const LineCase& c, int k) : parts(k) {
        // The geometry hangs on this name: renaming the row in the table would lay the shear
        // column along x.
        const bool column = std::string(c.name) == "ShearBeam";
        // The far node is at (2, 0.5, 0) or (3, 0.5, 0), and for the column at (0, 0, 1) or (0, 0,
        // 2), so the two models also differ in length.
        const double end[3] = {column ? 0.0 : 2.0 + k, column ? 0.0 : 0.5, column ? 1.0 + k : 0.0};
        domain.addNode(new Node(1, k == 0 ? c.dofsI : c.dofsJ, 0.0, 0.0, 0.0));
        domain.addNode(new Node(2, k == 0 ? c.dofsJ : c.dofsI, end[0], end[1], end[2]));
        element = c.make(7 + 2 * k, k == 0 ? 1 : 2, k == 0 ? 2 : 1, parts);
        // Keeps messages out of the test log; the captured text is dropped, so a failure shows
        // only in added. GoogleTest allows one capture of a stream at a time, so a test must not
        // build a LineModel inside a capture of its own.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // The cast is unchecked, so every row must make a class derived from TwoNodeElement. If
        // attachNodes returns nonzero, addElement is skipped and added is false.
        added = static_cast<TwoNodeElement*>(element)->attachNodes(&domain) == 0 && domain.addElement(element);
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
    }
    // Declared before domain so that it is destroyed after it: elements are given pointers to
    // these materials, such as the soil of the shear column.
    Parts parts;
    Domain domain;
    Element* element = nullptr;
    bool added = false;
};

// The test name of a case: its class name with underscores for spaces.
inline std::string caseName(const testing::TestParamInfo<LineCase>& info) {
    std::string name = info.param.name;
    // GoogleTest accepts only letters, digits and underscores in such names. Only spaces are
    // replaced, so table names must hold no other punctuation and must stay distinct.
    for (char& ch : name)
        if (ch == ' ') ch = '_';
    return name;
}

}  // namespace line_classes

#endif
