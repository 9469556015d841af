// Every section and fibre answers its resultants, tangents, deformation and
// codes from storage of its own: two objects of one class in different
// states, asked in turn, each give what they give when asked alone, and an
// answer already handed out is not changed by a call on the other object.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ElasticPlateFibre.h"
#include "FibreSections.h"
#include "materials/sections/Bidirectional.h"
#include "materials/sections/ElasticMembranePlateSection.h"
#include "materials/sections/ElasticPlateSection.h"
#include "materials/sections/ElasticSection3d.h"
#include "materials/sections/ElasticShearSection3d.h"
#include "materials/sections/FiberSection3d.h"
#include "materials/sections/FiberSectionGJ.h"
#include "materials/sections/GenericSection1d.h"
#include "materials/sections/MembranePlateFiberSection.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "materials/uniaxial/Steel01.h"

namespace {

// A deformation of the given order, scaled: entry i is scale (1 + i) / 1000.
Vector ramp(int order, double scale) {
    Vector e(order);
    // With order 3 and scale 2 the entries are 0.002, 0.004 and 0.006. No entry is zero for a
    // nonzero scale, so each component of the deformation takes part in the answers.
    for (int i = 0; i < order; ++i) e(i) = scale * (1.0 + i) * 1e-3;
    return e;
}

// What a section answers, copied.
struct Answers {
    Vector deformation, resultant;
    Matrix tangent, initial;
    ID type;
};
// Takes a full snapshot of one section before the other is asked. Each answer is copied out of the
// returned reference before the next getter runs, so storage shared between getters or objects
// cannot spoil the values held here.
Answers askAlone(SectionForceDeformation& s) {
    Answers a;
    a.deformation = s.getSectionDeformation();
    a.resultant = s.getStressResultant();
    a.tangent = s.getSectionTangent();
    a.initial = s.getInitialTangent();
    a.type = s.getType();
    return a;
}

// Compares with EXPECT_EQ, without a tolerance, because the same state asked twice must give the
// same bits. The size check comes first since the loop reads both vectors with one index. A failed
// ASSERT leaves this helper, not the calling test.
void expectSame(const Vector& got, const Vector& alone, const std::string& what) {
    ASSERT_EQ(got.size(), alone.size()) << what;
    for (int i = 0; i < got.size(); ++i) EXPECT_EQ(got(i), alone(i)) << what << " entry " << i;
}
void expectSame(const Matrix& got, const Matrix& alone, const std::string& what) {
    ASSERT_EQ(got.rowCount(), alone.rowCount()) << what;
    ASSERT_EQ(got.columnCount(), alone.columnCount()) << what;
    for (int i = 0; i < got.rowCount(); ++i)
        for (int j = 0; j < got.columnCount(); ++j)
            EXPECT_EQ(got(i, j), alone(i, j)) << what << " (" << i << ", " << j << ")";
}
// The subtraction needs two vectors of one size, which the pairs have because both objects are of
// one class.
bool differ(const Vector& a, const Vector& b) { return (a - b).Norm() > 0.0; }
// The loops run over the size of a, so b must be at least as large. One unequal entry is enough to
// return true.
bool differ(const Matrix& a, const Matrix& b) {
    for (int i = 0; i < a.rowCount(); ++i)
        for (int j = 0; j < a.columnCount(); ++j)
            if (a(i, j) != b(i, j)) return true;
    return false;
}

}  // namespace

TEST(SectionStorage, TwoSectionsAskedInTurnEachGiveTheirOwnAnswers) {
    // The two stiffnesses, 100 and 300, make the tangents of the GenericSection1d pair differ as
    // well as the resultants.
    ElasticMaterial soft(1, 100.0, 0.0), stiff(2, 300.0, 0.0);
    // The yield strain is 250e6 / 200e9 = 0.00125, the mark against which the scales of the fibre
    // sections are chosen.
    Steel01 steel(3, 250e6, 200e9, 0.02, 0.0, 1.0, 0.0, 1.0);
    FibreList smallBar, bigBar;
    smallBar.rectangle(steel, 0.2, 0.3, 3, 2);
    bigBar.rectangle(steel, 0.4, 0.6, 4, 3, 0.05, -0.02);
    ElasticPlateFibre plate(4, 30e9, 0.2, 2500.0);

    // One row per section class. The factories capture the materials and fibre lists by reference,
    // so these locals must outlive the loop that calls make.
    struct Case {
        const char* name;
        // Section 0 or 1 of the pair, and the scales of their deformations.
        std::function<std::unique_ptr<SectionForceDeformation>(int)> make;
        double scale[2];
        // True where the two sections are built with different codes, as with P and MZ below; it
        // switches on the extra comparison of the codes at the end of the loop.
        bool typesDiffer;
    };
    const Case cases[] = {
        {"GenericSection1d",
         [&](int i) -> std::unique_ptr<SectionForceDeformation> {
             return GenericSection1d::create(1 + i, i == 0 ? soft : stiff, i == 0 ? SectionCode::P : SectionCode::MZ);
         },
         {1.0, -3.0}, true},
        // The second section yields; the first stays elastic.
        {"Bidirectional", [](int i) { return std::make_unique<Bidirectional>(1 + i, 10.0, 1.0, 0.5, 0.2); },
         {10.0, 200.0}, false},
        {"ElasticSection3d",
         [](int i) { return std::make_unique<ElasticSection3d>(1 + i, 2.0 + i, 3, 4, 5, 1, 6); },
         {1.0, 2.0}, false},
        {"ElasticShearSection3d",
         [](int i) { return std::make_unique<ElasticShearSection3d>(1 + i, 2.0 + i, 3, 4, 5, 1, 6, 0.5); },
         {1.0, -1.0}, false},
        {"FiberSection3d",
         [&](int i) {
             // The two lists differ in shape and number of fibres. Scale 0.1 makes entry 0 of the
             // deformation 0.0001 and scale 2 makes it 0.002, which lies beyond the steel's yield
             // strain of 0.00125.
             FibreList& l = i == 0 ? smallBar : bigBar;
             return std::make_unique<FiberSection3d>(1 + i, l.size(), l.data());
         },
         {0.1, 2.0}, false},
        {"FiberSectionGJ",
         [&](int i) {
             FibreList& l = i == 0 ? smallBar : bigBar;
             return std::make_unique<FiberSectionGJ>(1 + i, l.size(), l.data(), 5.0 + i);
         },
         {0.1, 2.0}, false},
        {"ElasticMembranePlateSection",
         [](int i) { return std::make_unique<ElasticMembranePlateSection>(1 + i, 200.0, 0.25, 0.1 + 0.1 * i, 0.0); },
         {1.0, -2.0}, false},
        {"ElasticPlateSection",
         [](int i) { return std::make_unique<ElasticPlateSection>(1 + i, 200.0, 0.25, 0.1 + 0.1 * i); },
         {1.0, -2.0}, false},
        {"MembranePlateFiberSection",
         [&](int i) { return std::make_unique<MembranePlateFiberSection>(1 + i, 0.2 + 0.1 * i, plate); },
         {1.0, -2.0}, false},
    };
    for (const Case& c : cases) {
        // Both objects live side by side from here on. If one were made after the other had been
        // asked, shared storage could go unnoticed.
        std::unique_ptr<SectionForceDeformation> a = c.make(0), b = c.make(1);
        ASSERT_TRUE(a && b) << c.name;
        ASSERT_EQ(a->setTrialSectionDeformation(ramp(a->getOrder(), c.scale[0])), 0) << c.name;
        // Both trial states are set before the first question, so the answers below have to come
        // from state kept in the objects.
        ASSERT_EQ(b->setTrialSectionDeformation(ramp(b->getOrder(), c.scale[1])), 0) << c.name;
        const Answers aloneA = askAlone(*a), aloneB = askAlone(*b);
        // The pair is a fair check: the two answer differently.
        ASSERT_TRUE(differ(aloneA.resultant, aloneB.resultant)) << c.name;
        // If the tangents were equal, storage shared by the two objects would still compare equal
        // below and the checks would prove nothing.
        ASSERT_TRUE(differ(aloneA.tangent, aloneB.tangent)) << c.name;

        const std::string name = c.name;
        // These are references, not copies. The answer of the first is held while the second is
        // asked, so a buffer common to both would now show the second's values under the first's
        // name and fail the comparison with the snapshot.
        const Vector& deformationA = a->getSectionDeformation();
        const Vector& deformationB = b->getSectionDeformation();
        const Vector& resultantA = a->getStressResultant();
        const Vector& resultantB = b->getStressResultant();
        const Matrix& tangentA = a->getSectionTangent();
        const Matrix& tangentB = b->getSectionTangent();
        expectSame(deformationA, aloneA.deformation, name + " deformation of the first");
        expectSame(deformationB, aloneB.deformation, name + " deformation of the second");
        expectSame(resultantA, aloneA.resultant, name + " resultant of the first");
        expectSame(resultantB, aloneB.resultant, name + " resultant of the second");
        expectSame(tangentA, aloneA.tangent, name + " tangent of the first");
        expectSame(tangentB, aloneB.tangent, name + " tangent of the second");
        // The initial tangents are compared straight from the call, after the other getters have
        // run on both objects. No check above requires the initial tangents of the pair to differ.
        expectSame(a->getInitialTangent(), aloneA.initial, name + " initial tangent of the first");
        expectSame(b->getInitialTangent(), aloneB.initial, name + " initial tangent of the second");

        // Both references are taken before the loop, for the same reason as with the resultants:
        // the second call must leave the first answer alone.
        const ID& typeA = a->getType();
        const ID& typeB = b->getType();
        ASSERT_EQ(typeA.size(), aloneA.type.size()) << c.name;
        for (int i = 0; i < typeA.size(); ++i) {
            EXPECT_EQ(typeA(i), aloneA.type(i)) << c.name << " code " << i;
            EXPECT_EQ(typeB(i), aloneB.type(i)) << c.name << " code " << i;
        }
        if (c.typesDiffer) {
            // Equal codes would hide shared storage, so the pair with different codes must show
            // that difference through the two references held together.
            EXPECT_NE(typeA(0), typeB(0)) << c.name;
        }
    }
}

// The same scheme for single fibres: set both states, copy the answers one fibre at a time, then
// hold references to both and compare them with the copies.
TEST(SectionStorage, TwoFibresAskedInTurnEachGiveTheirOwnContributions) {
    Steel01 steel(3, 250e6, 200e9, 0.02, 0.0, 1.0, 0.0, 1.0);
    FibreList fibres;
    fibres.add(steel, 1e-4, 0.1, -0.05);
    fibres.add(steel, 3e-4, -0.2, 0.15);
    Fiber& a = *fibres.fibres[0];
    Fiber& b = *fibres.fibres[1];
    // The second fibre is strained past yield, the first is not.
    ASSERT_EQ(a.setTrialFiberStrain(vec({1e-4, 0.0, 0.0})), 0);
    // The entry 5e-3 alone is four times the yield strain of 0.00125, so this fibre is on its
    // hardening branch and its tangent differs from the first one's by more than geometry.
    ASSERT_EQ(b.setTrialFiberStrain(vec({5e-3, 1e-3, 0.0})), 0);
    // Declared as values, so the answers are copied here and later calls cannot change them,
    // unlike the references taken below.
    const Vector aloneA = a.getFiberStressResultants(), aloneB = b.getFiberStressResultants();
    const Matrix stiffA = a.getFiberTangentStiffContr(), stiffB = b.getFiberTangentStiffContr();
    ASSERT_TRUE(differ(aloneA, aloneB));
    ASSERT_TRUE(differ(stiffA, stiffB));

    const Vector& resultantA = a.getFiberStressResultants();
    const Vector& resultantB = b.getFiberStressResultants();
    const Matrix& tangentA = a.getFiberTangentStiffContr();
    const Matrix& tangentB = b.getFiberTangentStiffContr();
    expectSame(resultantA, aloneA, "resultants of the first fibre");
    expectSame(resultantB, aloneB, "resultants of the second fibre");
    expectSame(tangentA, stiffA, "tangent of the first fibre");
    expectSame(tangentB, stiffB, "tangent of the second fibre");
}
