// Contacts form into storage the caller owns: two contacts of one class in
// different states (one open, or at rest, the other closed and sliding or
// sticking), formed in turn with one work, each give what they give formed
// alone; forming allocates nothing once the work has seen the class. Every
// class with a contact normal takes the frame docs/results.md gives it.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#define VESK_COUNTING_NEW_COUNTERS_ONLY
#include "../domain/CountingNew.h"
#include "ContactModel.h"
#include "domain/ElementWork.h"

namespace {

using namespace contact_forming;

// A typical value of each constant a contact class can take, so that one
// table serves every class: a stiff normal spring, a softer shear one,
// dashpots, friction below its peak, the soft laws' stiffening, the
// softening laws' peak, the coupled classes' fluid penalty.
double typicalValue(double ContactData::*field) {
    using D = ContactData;
    const std::pair<double D::*, double> table[] = {
        {&D::axial_stiffness, 1e7},        {&D::initial_axial_stiffness, 1e7}, {&D::max_axial_stiffness, 1e9},
        {&D::stiffening_rate, 100.0},      {&D::shear_stiffness, 1e6},         {&D::penalty_stiffness, 1e6},
        {&D::axial_viscous_damping, 3e3},  {&D::shear_viscous_damping, 2e3},   {&D::friction_ratio, 0.4},
        {&D::shear_zone, 0.5},             {&D::softening_rate, 100.0},        {&D::peak_plateau, 2.0},
        {&D::mu_p_limit, 0.6},             {&D::mu_p_decay_rate, 0.1},         {&D::axial_penalty_stiffness, 2e6},
    };
    for (const auto& [f, value] : table)
        if (f == field) return value;
    ADD_FAILURE() << "no typical value for a constant";
    return 0.0;
}

// A contact of the class between node 1 at the origin and node 2 there too,
// with the typical constants and the contact-plane vector n; the
// stress-based classes get the area.
template <class Contact>
std::unique_ptr<ContactPair<Contact>> pairOf(Vec3 n, double area) {
    double numbers[Contact::numArguments];
    for (int i = 0; i < Contact::numConstants; ++i) numbers[i] = typicalValue(Contact::ClassTraits::constants[i]);
    for (int i = Contact::numConstants; i < Contact::numArguments; ++i) numbers[i] = n[i - Contact::numConstants];
    auto pair = std::make_unique<ContactPair<Contact>>(Vec3{0, 0, 0}, numbers);
    if constexpr (Contact::MeasurePolicy::perArea) pair->contact->setSurfaceArea(area);
    return pair;
}

// Gives node 2 the trial velocity v (the dashpots' part of the force with
// inertia).
template <class Contact>
void setVelocity(ContactPair<Contact>& pair, Vec3 v) {
    Vector velocity(ContactPair<Contact>::dofs2);
    for (int k = 0; k < 3; ++k) velocity(k) = v[k];
    pair.domain.getNode(2)->setTrialVel(velocity);
}

double largest(const Matrix& m) {
    double x = 0.0;
    for (int i = 0; i < m.rowCount(); ++i)
        for (int j = 0; j < m.columnCount(); ++j) x = std::max(x, std::fabs(m(i, j)));
    return x;
}

template <class Contact>
class ContactForming : public testing::Test {};

using ContactClassList =
    testing::Types<HardContact, SoftContact, ContactStick, ForceBasedElasticContact, HardContact_LEPPSM,
                   HardContact_NLHPSM, HardContact_NLHSPSM, SoftContact_LEPPSM, SoftContact_NLHPSM,
                   SoftContact_NLHSPSM, CoupledHardContact, CoupledBondedContact, CoupledSoftContact,
                   CoupledHardContact_LEPPSM, CoupledHardContact_NLHPSM, CoupledHardContact_NLHSPSM,
                   CoupledSoftContact_LEPPSM, CoupledSoftContact_NLHPSM, CoupledSoftContact_NLHSPSM>;

struct ContactClassNames {
    template <class Contact>
    static std::string GetName(int) {
        return Contact::ClassTraits::name;
    }
};

TYPED_TEST_SUITE(ContactForming, ContactClassList, ContactClassNames);

// Contact a has the plane z = 0 (normal e3) and node 2 lifted 1 mm off it:
// open for a law that opens, at rest otherwise. Contact b has a tilted plane
// (normal (3, 0, 4) / 5) and another area; node 2 is pressed 1 mm into it
// and committed, then slid 20 mm along the plane with 1.2 mm pressed (most
// friction laws slip, those with a shear stiffness that grows with the
// pressure stick, a bonded one sticks). Node 2 of each moves at a
// velocity of its own.
TYPED_TEST(ContactForming, TwoContactsFormedInTurnGiveWhatEachGivesAlone) {
    using Contact = TypeParam;
    constexpr bool opens = Contact::NormalPolicy::opens;
    constexpr int n = Contact::NDOF;
    auto a = pairOf<Contact>({0, 0, 1}, 2.0);
    auto b = pairOf<Contact>({0.6, 0, 0.8}, 3.0);
    const Vec3 nb{0.6, 0, 0.8}, tb{0.8, 0, -0.6};
    auto along = [&](double normal, double tangential) {
        return Vec3{normal * nb[0] + tangential * tb[0], normal * nb[1] + tangential * tb[1],
                    normal * nb[2] + tangential * tb[2]};
    };
    a->move({0, 0, 1e-3});
    b->move(along(-1e-3, 0));
    b->commit();
    b->move(along(-1.2e-3, 2e-2));
    setVelocity(*a, {0.01, 0.02, 0.03});
    setVelocity(*b, {-0.02, 0.01, 0.05});

    ElementWork shared;
    const auto [fa, fb] = expectFormedInTurnAsAlone(*a->contact, *b->contact, shared);
    // The shared work has seen the class: forming allocates nothing more.
    Formed again(n);
    EXPECT_EQ(counting_new::allocationsOf([&] {
                  formInto(*a->contact, shared, again);
                  formInto(*b->contact, shared, again);
              }),
              0);

    EXPECT_TRUE(b->contact->data().in_contact);
    if constexpr (opens) {
        // An open contact carries nothing on node 1's solid DOFs (rows 0-2)
        // and has no tangent there (a coupled contact's fluid penalty acts
        // between node 1's fluid and node 2); its initial tangent stays the
        // closed one.
        EXPECT_FALSE(a->contact->data().in_contact);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(fa.F(i), 0.0) << i;
            for (int j = 0; j < n; ++j) EXPECT_EQ(fa.K(i, j), 0.0) << i << ", " << j;
        }
        EXPECT_GT(largest(fa.K0), 0.0);
    }
    // The closed one carries shear (sticking or slipping) besides pressure.
    const Vec3& t = b->contact->data().tC;
    EXPECT_GT(std::fabs(t[0]) + std::fabs(t[1]), 0.0);
    EXPECT_LT(t[2], 0.0);
    // Neither has mass; the forces on the nodes balance in each direction
    // (Newton's third law over node 1's solid DOFs 0-2 and, when coupled,
    // its fluid 4-6, and node 2's last three).
    EXPECT_EQ(largest(fa.M), 0.0);
    EXPECT_EQ(largest(fb.M), 0.0);
    for (const Formed* f : {&fa, &fb}) {
        const double scale = std::max(1.0, largest(f->K) * 1e-3);
        for (int k = 0; k < 3; ++k) {
            const double sum = f->F(k) + (n == 10 ? f->F(4 + k) : 0.0) + f->F(n - 3 + k);
            EXPECT_NEAR(sum, 0.0, 1e-12 * scale) << k;
        }
    }
    EXPECT_GT(std::fabs(fb.F(n - 1)) + std::fabs(fb.F(n - 3)), 0.0);
}

}  // namespace

namespace {

// The frame docs/results.md gives a contact of normal v (n = v / |v|), by
// hand for each: along global z, t2 = +y and t1 = t2 x n; otherwise t1 the
// horizontal (n_y, -n_x, 0) / h and t2 = n x t1 = (n_x n_z, n_y n_z, -h^2) /
// h down the plane's steepest slope, h = sqrt(n_x^2 + n_y^2).
struct PageFrame {
    Vec3 v, t1, t2;
};
const double r2 = std::sqrt(2.0), r5 = std::sqrt(5.0);
const PageFrame pageFrames[] = {
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    {{0, 0, -3}, {-1, 0, 0}, {0, 1, 0}},
    {{1e-6, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
    {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    {{0, 2, 0}, {1, 0, 0}, {0, 0, -1}},
    {{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}},
    {{1, 0, 1}, {0, -1, 0}, {1 / r2, 0, -1 / r2}},
    {{0, 1, -1}, {1, 0, 0}, {0, -1 / r2, -1 / r2}},
    {{1, 2, 2}, {2 / r5, -1 / r5, 0}, {2 / (3 * r5), 4 / (3 * r5), -5 / (3 * r5)}},
};

}  // namespace

// Every contact class with a contact normal takes the frame the results page
// gives, and writes the gap of node 2 relative to node 1 in it: node 2 moved
// by d writes d . t1, d . t2 and d . n in rows 0 to 2 (times one positive
// factor, the law's measure: a length, or a strain over the shear zone). A
// class that writes the relative position writes d itself there, in global
// axes, and its force along t1 and t2 follows d . t1 and d . t2 (for the
// contact stick, whose frame is the global axes, along x and y).
TYPED_TEST(ContactForming, TheFrameAndTheGapsWrittenAreThoseTheResultsPageGives) {
    using Contact = TypeParam;
    constexpr bool normal = std::is_same_v<typename Contact::FramePolicy, NormalVectorFrame>;
    const Vec3 d{0.3e-3, -0.2e-3, 0.1e-3};
    const PageFrame global{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    std::vector<PageFrame> frames(std::begin(pageFrames), std::end(pageFrames));
    if (!normal) frames = {global};
    for (const PageFrame& f : frames) {
        SCOPED_TRACE("normal (" + std::to_string(f.v[0]) + ", " + std::to_string(f.v[1]) + ", " +
                     std::to_string(f.v[2]) + ")");
        auto pair = pairOf<Contact>(f.v, 2.0);
        const double length = contact::norm(f.v);
        const Vec3 n{f.v[0] / length, f.v[1] / length, f.v[2] / length};
        const Mat3& L = pair->contact->data().L;
        const Vec3* rows[3] = {&f.t1, &f.t2, &n};
        for (int r = 0; r < 3; ++r)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(L[r][j], (*rows[r])[j], 2e-6) << "row " << r;
        pair->move(d);
        pair->commit();
        const std::vector<float>& out = pair->contact->getElementOutput();
        const double along[3] = {contact::dot(d, f.t1), contact::dot(d, f.t2), contact::dot(d, n)};
        const double size = contact::norm(d);
        if constexpr (Contact::ClassTraits::output != ContactOutput::PositionForce) {
            const double factor = out[2] / along[2];
            EXPECT_GT(factor, 0.0);
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], factor * along[k], 1e-6 * std::fabs(factor) * size) << k;
        } else {
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], d[k], 1e-6 * size) << k;
            const double factor = out[3] / along[0];
            EXPECT_GT(factor, 0.0);
            EXPECT_NEAR(out[4], factor * along[1], 1e-6 * factor * size);
        }
    }
}
