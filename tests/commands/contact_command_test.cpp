// A contact class added the way docs/architecture.md shows, built into this
// test program only: its traits, its registration row, and the generic
// contact command a statement rule binds to it by name.

#include <gtest/gtest.h>

#include <cmath>

#include "CommandFixture.h"
#include "commands/contact_command.h"
#include "commands/contacts.h"
#include "commands/model.h"
#include "domain/ClassRegistry.h"
#include "elements/contact/ContactElementImpl.h"
#include "numerics/Matrix.h"

namespace {

// Linear springs in the frame of the contact normal, under a name of its own.
struct ExampleElasticContactTraits : contact_traits::ForceBasedElasticContactTraits {
    static const int classTag;
    static constexpr const char name[] = "ExampleElasticContact";
};

using ExampleElasticContact = ContactElement<NormalVectorFrame, ForceMeasure, SolidPairCoupling, LinearBondedLaw,
                                             ElasticShear, ExampleElasticContactTraits>;

}  // namespace

VESK_REGISTER_INSTANCE(Element, ExampleElasticContact, ExampleElasticContactTraits, 9901);

namespace {

const bool entered = contact_command::enter<ExampleElasticContact>();

// The statement rule's binding: stiffnesses along and across the normal,
// then the normal.
constexpr auto addExample = add_contact<"ExampleElasticContact", "add_example_contact", double, double, double,
                                        double, double>;

class ContactCommand : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        ASSERT_TRUE(entered);
        ASSERT_EQ(add_node(1, 3, 0.0, 0.0, 0.0), 0);
        ASSERT_EQ(add_node(2, 3, 0.0, 0.0, 0.0), 0);
    }
};

// The springs kn along the unit normal n and ks across it give the nodes the
// stiffness [[S, -S], [-S, S]] with S = ks I + (kn - ks) n n^T, whatever
// tangents complete the frame.
TEST_F(ContactCommand, MakesTheNamedClassWithTheSpringsOfItsNormal) {
    const double kn = 1.0e9, ks = 2.0e8;
    struct Case {
        double normal[3];
    };
    const Case cases[] = {{{0.0, 0.0, 2.0}}, {{1.0, 0.0, 1.0}}, {{1.0, -2.0, 2.0}}};
    int number = 10;
    for (const Case& c : cases) {
        ++number;
        // A pair of nodes of its own: a second contact on one pair is refused.
        ASSERT_EQ(add_node(2 * number, 3, 0.0, 0.0, 0.0), 0);
        ASSERT_EQ(add_node(2 * number + 1, 3, 0.0, 0.0, 0.0), 0);
        ASSERT_EQ(addExample(number, 2 * number, 2 * number + 1, kn, ks, c.normal[0], c.normal[1], c.normal[2]), 0);
        Element* element = theDomain.getElement(number);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->getClassTag(), 9901);
        ASSERT_NE(dynamic_cast<ExampleElasticContact*>(element), nullptr);
        const double length = std::hypot(c.normal[0], c.normal[1], c.normal[2]);
        double n[3];
        for (int i = 0; i < 3; ++i) n[i] = c.normal[i] / length;
        const Matrix& K = element->getTangentStiff();
        ASSERT_EQ(K.rowCount(), 6);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const double s = (i == j ? ks : 0.0) + (kn - ks) * n[i] * n[j];
                EXPECT_NEAR(K(i, j), s, 1e-6 * kn) << "normal " << number << " entry " << i << j;
                EXPECT_NEAR(K(i, j + 3), -s, 1e-6 * kn);
                EXPECT_NEAR(K(i + 3, j + 3), s, 1e-6 * kn);
            }
    }
}

// The generic command checks the class's constants and refuses what the
// class cannot be made of, with the label the rule gives, and leaves the
// number free.
TEST_F(ContactCommand, RefusesWhatTheClassCannotBeMadeOf) {
    const RefusedCommand cases[] = {
        {[] { return addExample(5, 1, 2, -1.0e9, 1.0e8, 0.0, 0.0, 1.0); },
         "Error: (add_example_contact) Element 5: axial_stiffness must be positive"},
        {[] { return addExample(5, 1, 2, 1.0e9, -1.0e8, 0.0, 0.0, 1.0); },
         "Error: (add_example_contact) Element 5: shear_stiffness must not be negative"},
        {[] { return addExample(5, 1, 2, 1.0e9, 1.0e8, 0.0, 0.0, 0.0); },
         "Error: (add_example_contact) Element 5: contact_plane_vector = (0, 0, 0) has no direction: the contact "
         "needs its normal; the element is not made.\n"},
        {[] { return addExample(5, 1, 3, 1.0e9, 1.0e8, 0.0, 0.0, 1.0); },
         "Error: (add_example_contact) Element 5: node 3 does not exist: add the node before the element; the "
         "element is not made.\n"},
        {[] { return addExample(5, 2, 2, 1.0e9, 1.0e8, 0.0, 0.0, 1.0); },
         "Error: (add_example_contact) Element 5: the contact joins node 2 to itself"},
        {[] { return add_contact<"NoSuchContact", "add_nothing", double>(5, 1, 2, 1.0); },
         "Error: (add_nothing) Element 5: no contact class NoSuchContact takes 1 numbers; the element is not "
         "made.\n"},
        {[] { return add_contact<"ExampleElasticContact", "add_example_contact", double, double>(5, 1, 2, 1.0, 1.0); },
         "Error: (add_example_contact) Element 5: no contact class ExampleElasticContact takes 2 numbers"},
    };
    expectEachRefusedLeaving(cases, [] { return theDomain.getElement(5) != nullptr; });
}

// A number taken is refused by the model, once, and the contact made first
// stays.
TEST_F(ContactCommand, RefusesANumberTaken) {
    ASSERT_EQ(addExample(5, 1, 2, 1.0e9, 1.0e8, 0.0, 0.0, 1.0), 0);
    Element* first = theDomain.getElement(5);
    int result = 0;
    const std::string out = quiet([&] { result = addExample(5, 1, 2, 2.0e9, 1.0e8, 0.0, 0.0, 1.0); });
    EXPECT_EQ(result, -1);
    // Said once, in the statements' words, without the command's trailer.
    EXPECT_EQ(out, "Error: add element # 5 type ForceBasedElasticContact: element 5 exists already (type "
                   "ForceBasedElasticContact): give the element a number of its own; it is not added.\n");
    EXPECT_EQ(theDomain.getElement(5), first);
}

// A second contact on a pair of nodes, in either order, is refused while the
// first joins them; once the first is gone, the pair takes a contact again.
TEST_F(ContactCommand, RefusesASecondContactOnAPair) {
    ASSERT_EQ(addExample(5, 1, 2, 1.0e9, 1.0e8, 0.0, 0.0, 1.0), 0);
    int result = 0;
    const std::string out = quiet([&] { result = addExample(6, 2, 1, 1.0e9, 1.0e8, 0.0, 0.0, -1.0); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(out.find("nodes 2 and 1 are joined already by element 5"), std::string::npos) << out;
    EXPECT_EQ(theDomain.getElement(6), nullptr);
    delete theDomain.removeElement(5);
    EXPECT_EQ(addExample(6, 1, 2, 1.0e9, 1.0e8, 0.0, 0.0, 1.0), 0);
}

}  // namespace
