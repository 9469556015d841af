// The coupled contacts (a u-p-U node and a solid node) against independent
// truth: the hard law's worked cases (closed-form return on the friction
// cone), the same from the soft law made linear, the placement of the contact
// and the fluid penalty among the ten DOFs, the stress-based scaling by area
// over shear zone, the tangent against central differences of the resisting
// force, the bonded law, and restarts that continue with the same next step.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ContactModel.h"
#include "PorousBrickModel.h"
#include "elements/bricks/EightNodeBrickUp.h"
#include "elements/bricks/EightNodeBrickUpU.h"

namespace {

// ------------------------------------------------------------------ the classes

// Constants of a typical contact of each class, without the contact-plane
// vector: kn = 1e7, penalty kp = 2e6, shear 1e6 (force-based; the
// stress-based kinds' G0 1e7 Pa gives 1e6 Pa at 10 kPa), no dashpots,
// friction 0.5, shear zone 0.5 m. The soft laws are linear (beta = 0,
// kn0 = kmax = kn).
template <class Contact>
struct Typical;
template <>
struct Typical<CoupledHardContact> {
    static constexpr double constants[] = {1e7, 2e6, 1e6, 0.0, 0.0, 0.5};
};
template <>
struct Typical<CoupledBondedContact> {
    static constexpr double constants[] = {1e7, 2e6, 1e6, 0.0, 0.0};
};
template <>
struct Typical<CoupledSoftContact> {
    static constexpr double constants[] = {1e7, 0.0, 1e7, 2e6, 1e6, 0.0, 0.0, 0.5};
};
template <>
struct Typical<CoupledHardContact_LEPPSM> {
    static constexpr double constants[] = {1e7, 2e6, 1e7, 0.0, 0.0, 0.5, 0.5};
};
template <>
struct Typical<CoupledHardContact_NLHPSM> : Typical<CoupledHardContact_LEPPSM> {};
template <>
struct Typical<CoupledHardContact_NLHSPSM> {
    static constexpr double constants[] = {1e7, 2e6, 1e7, 100.0, 2.0, 0.0, 0.0, 0.6, 0.1, 0.5, 0.5};
};
template <>
struct Typical<CoupledSoftContact_LEPPSM> {
    static constexpr double constants[] = {1e7, 0.0, 1e7, 2e6, 1e7, 0.0, 0.0, 0.5, 0.5};
};
template <>
struct Typical<CoupledSoftContact_NLHPSM> : Typical<CoupledSoftContact_LEPPSM> {};
template <>
struct Typical<CoupledSoftContact_NLHSPSM> {
    static constexpr double constants[] = {1e7, 0.0, 1e7, 2e6, 1e7, 100.0, 2.0, 0.0, 0.0, 0.6, 0.1, 0.5, 0.5};
};

template <class Contact>
constexpr bool stressBased = Contact::MeasurePolicy::perArea;

// The typical constants with those the caller names replaced (by field),
// then the contact-plane vector.
template <class Contact>
void numbersOf(double (&numbers)[Contact::numArguments], Vec3 normal,
               std::initializer_list<std::pair<double ContactData::*, double>> changes = {}) {
    const auto& c = Typical<Contact>::constants;
    for (int i = 0; i < Contact::numConstants; ++i) {
        numbers[i] = c[i];
        for (const auto& [field, value] : changes)
            if (Contact::ClassTraits::constants[i] == field) numbers[i] = value;
    }
    for (int k = 0; k < 3; ++k) numbers[Contact::numConstants + k] = normal[k];
}

// A pair of nodes (node 2 at x2) joined by a contact of the class; the
// stress-based kinds get the area 2 m2.
template <class Contact>
std::unique_ptr<ContactPair<Contact>> pairOf(Vec3 x2, Vec3 normal,
                                             std::initializer_list<std::pair<double ContactData::*, double>> changes = {}) {
    double numbers[Contact::numArguments];
    numbersOf<Contact>(numbers, normal, changes);
    auto pair = std::make_unique<ContactPair<Contact>>(x2, numbers);
    if constexpr (stressBased<Contact>) pair->contact->setSurfaceArea(2.0);
    return pair;
}

template <class F>
void forEachClass(F&& f) {
    f.template operator()<CoupledHardContact>("CoupledHardContact");
    f.template operator()<CoupledBondedContact>("CoupledBondedContact");
    f.template operator()<CoupledSoftContact>("CoupledSoftContact");
    f.template operator()<CoupledHardContact_LEPPSM>("CoupledHardContact_LEPPSM");
    f.template operator()<CoupledHardContact_NLHPSM>("CoupledHardContact_NLHPSM");
    f.template operator()<CoupledHardContact_NLHSPSM>("CoupledHardContact_NLHSPSM");
    f.template operator()<CoupledSoftContact_LEPPSM>("CoupledSoftContact_LEPPSM");
    f.template operator()<CoupledSoftContact_NLHPSM>("CoupledSoftContact_NLHPSM");
    f.template operator()<CoupledSoftContact_NLHSPSM>("CoupledSoftContact_NLHSPSM");
}

// ------------------------------------------------------------------ the hard law

// ks = 1e6, kn = 1e7, mu = 0.5, committed closed at g = (0, 0, -1e-3) with
// tA = (0, 0, -1e4). The sliding cases return radially on the cone |t_s| =
// mu |p|: t_s = 5000 along the predictor; the tangent then keeps t_s on the
// cone (dt_s/dg_n = -mu kn along the slide) and turns it across the slide
// with ks |t_s| / |predictor|.
struct HardCase {
    const char* state;
    Vec3 g;
    Vec3 t;
    Vec3 slip;
    Mat3 C;
};

const HardCase hardCases[] = {
    {"stick", {0.004, 0, -1e-3}, {4000, 0, -1e4}, {0, 0, 0}, {Vec3{1e6, 0, 0}, Vec3{0, 1e6, 0}, Vec3{0, 0, 1e7}}},
    {"slide along t1", {0.008, 0, -1e-3}, {5000, 0, -1e4}, {0.003, 0, 0},
     {Vec3{0, 0, -5e6}, Vec3{0, 625000, 0}, Vec3{0, 0, 1e7}}},
    // Along (0.6, 0.8): the across-slide direction (-0.8, 0.6) keeps ks 5000 / 10000.
    {"slide along (0.6, 0.8)", {0.006, 0.008, -1e-3}, {3000, 4000, -1e4}, {0.003, 0.004, 0},
     {Vec3{0.5e6 * 0.64, -0.5e6 * 0.48, -3e6}, Vec3{-0.5e6 * 0.48, 0.5e6 * 0.36, -4e6}, Vec3{0, 0, 1e7}}},
};

template <class Contact>
void expectHardCases(const char* name) {
    for (const HardCase& c : hardCases) {
        auto pair = pairOf<Contact>({0, 0, 0}, {0, 0, 1});
        pair->move({0, 0, -1e-3});
        pair->commit();
        ASSERT_DOUBLE_EQ(pair->local()[2], -1e4) << name;
        pair->move(c.g);
        const ContactData& d = pair->contact->data();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(d.tC[i], c.t[i], 1e-9 * 1e4) << name << ", " << c.state << ": t" << i;
            EXPECT_NEAR(d.g_plastic_incr[i], c.slip[i], 1e-15) << name << ", " << c.state << ": slip " << i;
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(d.C[i][j], c.C[i][j], 1e-6 * 1e7) << name << ", " << c.state << ": C" << i << j;
        }
    }
    // Closing step: committed open at 2 mm, then g = (0.003, 0, -0.001): 2/3
    // of the normal change closes the gap, the rest (0.001, 0, -0.001) loads
    // the springs: (1000, 0, -1e4), a stick.
    auto pair = pairOf<Contact>({0, 0, 0.002}, {0, 0, 1});
    pair->move({0.003, 0, -0.003});
    const Vec3& t = pair->local();
    EXPECT_NEAR(t[0], 1000.0, 1e-6) << name << ", closing";
    EXPECT_NEAR(t[1], 0.0, 1e-9) << name << ", closing";
    EXPECT_NEAR(t[2], -1e4, 1e-6) << name << ", closing";
}

TEST(CoupledContact, HardLawCasesAndTheSoftLawMadeLinear) {
    expectHardCases<CoupledHardContact>("CoupledHardContact");
    expectHardCases<CoupledSoftContact>("CoupledSoftContact");
}

// Sliding with no normal force to carry friction: the tangential force is
// zero and the normal force of the law stays (no friction capacity does not
// erase the contact).
TEST(CoupledContact, NoFrictionCapacityKeepsTheNormalForce) {
    auto pair = pairOf<CoupledHardContact>({0, 0, 0}, {0, 0, 1}, {{&ContactData::friction_ratio, 1e-30}});
    pair->move({0.001, 0, -1e-3});
    EXPECT_DOUBLE_EQ(pair->local()[0], 0.0);
    EXPECT_DOUBLE_EQ(pair->local()[2], -1e4);
    EXPECT_DOUBLE_EQ(pair->contact->data().C[2][2], 1e7);
}

// ------------------------------------------------------------------ ten DOFs

// For every class, an open contact along an inclined normal with node 1's
// fluid d = 1 mm beyond node 2 along n: the fluid penalty alone acts, kp d n
// on the fluid (DOFs 4-6, N), the opposite on node 2 (7-9); nothing on the
// skeleton or the pore pressure. Stress-based: kp (d / L) A = 2e6 x 2e-3 x 2.
// Row and column 3 of every matrix are zero, and the penalty block of the
// stiffness is kp n n^T (times A / L).
TEST(CoupledContact, FluidPenaltyAndPorePressureAcrossTheTenDofs) {
    forEachClass([]<class Contact>(const char* name) {
        const Vec3 n{0.0, 0.6, 0.8};
        const double open = 0.01, d = 1e-3;
        // The bonded kind pulls across any gap: its nodes coincide.
        const Vec3 x2 =
            std::is_same_v<Contact, CoupledBondedContact> ? Vec3{} : Vec3{open * n[0], open * n[1], open * n[2]};
        auto pair = pairOf<Contact>(x2, n);
        pair->setFluid({x2[0] + d * n[0], x2[1] + d * n[1], x2[2] + d * n[2]});
        pair->move({0, 0, 0});
        const bool stress = stressBased<Contact>;
        const double scale = stress ? 2.0 / 0.5 : 1.0;
        const double kp = 2e6 * scale;
        const Vector F = pair->force();
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(F(4 + k), kp * d * n[k], 1e-9 * kp * d) << name << ": fluid " << k;
            EXPECT_NEAR(F(7 + k), -kp * d * n[k], 1e-9 * kp * d) << name << ": node 2 " << k;
            EXPECT_NEAR(F(k), 0.0, 1e-9 * kp * d) << name << ": skeleton " << k;
        }
        EXPECT_EQ(F(3), 0.0) << name;
        const Matrix K = pair->contact->getTangentStiff();
        const Matrix K0 = pair->contact->getInitialStiff();
        const Matrix C = pair->contact->getDamp();
        for (int i = 0; i < 10; ++i) {
            for (const Matrix* M : {&K, &K0, &C}) {
                EXPECT_EQ((*M)(3, i), 0.0) << name;
                EXPECT_EQ((*M)(i, 3), 0.0) << name;
            }
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                EXPECT_NEAR(K(4 + i, 4 + j), kp * n[i] * n[j], 1e-9 * kp) << name;
                EXPECT_NEAR(K(4 + i, 7 + j), -kp * n[i] * n[j], 1e-9 * kp) << name;
                EXPECT_EQ(K(4 + i, j), 0.0) << name << ": no skeleton-fluid coupling";
            }
    });
}

// A stress-based contact of area 2 m2 over a shear zone 0.5 m: a modulus of
// 1e6 Pa is 1e6 x 2 / 0.5 = 4e6 N/m, for the normal law and the fluid
// penalty alike; a fluid offset of 1 mm is a strain of 2e-3 and 4000 N.
TEST(CoupledContact, StressBasedScalingByAreaOverShearZone) {
    forEachClass([]<class Contact>(const char* name) {
        if constexpr (stressBased<Contact>) {
            auto pair = pairOf<Contact>({0, 0, 0}, {0, 0, 1},
                                        {{&ContactData::axial_stiffness, 1e6},
                                         {&ContactData::initial_axial_stiffness, 1e6},
                                         {&ContactData::max_axial_stiffness, 1e6},
                                         {&ContactData::axial_penalty_stiffness, 1e6}});
            const Matrix K0 = pair->contact->getInitialStiff();
            EXPECT_DOUBLE_EQ(K0(2, 2), 4e6) << name;
            EXPECT_DOUBLE_EQ(K0(9, 9), 8e6) << name << ": contact and penalty on node 2";
            EXPECT_DOUBLE_EQ(K0(6, 6), 4e6) << name;
            pair->setFluid({0, 0, 1e-3});
            pair->move({0, 0, 0});
            EXPECT_DOUBLE_EQ(pair->contact->data().fluid_normal_gap, 2e-3) << name;
            EXPECT_NEAR(pair->force()(6), 4000.0, 1e-9) << name;
            EXPECT_NEAR(pair->force()(9), -4000.0, 1e-9) << name;
        }
    });
}

// The tangent of every class against central differences of its resisting
// force over all ten DOFs, along an inclined normal, with a fluid offset: in
// stick, slip and open states where the tangent is the derivative of the
// law's force. The stress-based stick moves no tangential gap (the shear
// modulus follows the normal pressure, whose change the tangent leaves
// out); the hardening laws' surface is a point, so any tangential move is
// plastic and only their open state has a smooth force; the bonded law is
// one state.
TEST(CoupledContact, TangentMatchesCentralDifferences) {
    forEachClass([]<class Contact>(const char* name) {
        const Vec3 n{0.0, 0.6, 0.8};
        const Vec3 t1{-1.0, 0.0, 0.0};  // tangent 1 of this normal: n x (0, 0, 1) normalised
        struct State {
            const char* what;
            double tangential, normal;
        };
        constexpr bool hardening =
            std::is_same_v<Contact, CoupledHardContact_NLHPSM> || std::is_same_v<Contact, CoupledHardContact_NLHSPSM> ||
            std::is_same_v<Contact, CoupledSoftContact_NLHPSM> || std::is_same_v<Contact, CoupledSoftContact_NLHSPSM>;
        const double stickShear = stressBased<Contact> ? 0.0 : 1e-5;
        // Committed at a normal gap of -1 mm (stress-based: strain -2e-3).
        const State states[] = {{"stick", stickShear, -1.2e-3}, {"slip", 2e-2, -1.2e-3}, {"open", 1e-3, 2e-3}};
        for (const State& s : states) {
            if (std::is_same_v<Contact, CoupledBondedContact> && std::string(s.what) != "stick") continue;
            if (hardening && std::string(s.what) != "open") continue;
            auto pair = pairOf<Contact>({0, 0, 0}, n);
            pair->move({-1e-3 * n[0], -1e-3 * n[1], -1e-3 * n[2]});
            pair->commit();
            Vec3 u2{};
            for (int k = 0; k < 3; ++k) u2[k] = s.tangential * t1[k] + s.normal * n[k];
            expectTangentMatchesDifferences(*pair, u2, 1e-9, std::string(name) + ", " + s.what, {1e-4, 2e-4, 3e-4});
            if (std::string(s.what) == "slip" && !std::is_same_v<Contact, CoupledBondedContact>) {
                pair->move(u2);
                EXPECT_GT(contact::norm(pair->contact->data().g_plastic_incr), 0.0) << name << ": slides";
            }
        }
    });
}

// ------------------------------------------------------------------ bonded

// One linear law in tension and compression, without a friction limit;
// the tangent is the initial stiffness in every state.
TEST(CoupledContact, BondedIsLinearInTensionAndCompression) {
    auto pair = pairOf<CoupledBondedContact>({0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(pair->contact->data().friction_ratio, 0.0);
    struct Case {
        Vec3 u2, t;
    } cases[] = {{{0, 0, 2e-3}, {0, 0, 2e4}}, {{0, 0, -2e-3}, {0, 0, -2e4}}, {{0.5, -0.25, 0}, {5e5, -2.5e5, 0}}};
    for (const Case& c : cases) {
        pair->move(c.u2);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(pair->local()[k], c.t[k], 1e-9 * 1e5);
        // Node 2 pulled back (tension) or pushed away (compression), and
        // tied to node 1's fluid (at rest) by the penalty 2e6 N/m.
        EXPECT_NEAR(pair->force()(9), c.t[2] + 2e6 * c.u2[2], 1e-6);
        const Matrix K = pair->contact->getTangentStiff();
        const Matrix K0 = pair->contact->getInitialStiff();
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j) EXPECT_EQ(K(i, j), K0(i, j));
    }
}

// ------------------------------------------------------------------ restart

// Each class mid-slide (the softening one past its peak), written and read
// back into a model whose nodes stand at the committed displacements: the
// restored element goes on with the same forces and tangents as the
// original, step after step.
TEST(CoupledContact, RestartMidSlideContinuesWithTheSameSteps) {
    forEachClass([]<class Contact>(const char* name) {
        const Vec3 n{0, 0, 1};
        auto pair = pairOf<Contact>({0, 0, 0}, n);
        auto slid = [](int step) { return Vec3{2e-2 * step, 0.0, -1e-3}; };
        const int committedSteps = 4;
        pair->setFluid({0, 0, 1e-4});
        for (int s = 0; s <= committedSteps; ++s) {
            pair->move(slid(s));
            pair->commit();
        }
        const ContactData before = pair->contact->data();
        if constexpr (!std::is_same_v<Contact, CoupledBondedContact>) {
            ASSERT_GT(contact::norm(before.g_plastic_incr), 0.0) << name << ": sliding";
        }
        if constexpr (std::is_same_v<Contact, CoupledHardContact_NLHSPSM> ||
                      std::is_same_v<Contact, CoupledSoftContact_NLHSPSM>) {
            ASSERT_FALSE(before.pre_peak_commit) << name << ": past the peak";
        }
        std::unique_ptr<Element> made = throughARecord(*pair->contact, std::string("vesk_coupled_contact_") + name);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(made->getTag(), 7);
        EXPECT_EQ(made->getElementName(), name);

        Domain domain;
        domain.addNode(new Node(1, 7, 0.0, 0.0, 0.0));
        domain.addNode(new Node(2, 3, 0.0, 0.0, 0.0));
        auto place = [&](Vec3 u) {
            Vector v1(7), v2(3);
            v1(6) = 1e-4;
            for (int k = 0; k < 3; ++k) v2(k) = u[k];
            domain.getNode(1)->setTrialDisp(v1);
            domain.getNode(2)->setTrialDisp(v2);
        };
        place(slid(committedSteps));
        domain.getNode(1)->commitState();
        domain.getNode(2)->commitState();
        auto* restored = static_cast<Contact*>(made.release());
        ASSERT_TRUE(domain.addElement(restored)) << name;
        EXPECT_EQ(restored->data().Alpha, before.Alpha) << name;
        EXPECT_EQ(restored->data().mu_p_commit, before.mu_p_commit) << name;
        EXPECT_EQ(restored->data().pre_peak_commit, before.pre_peak_commit) << name;
        EXPECT_EQ(restored->data().axial_penalty_stiffness, before.axial_penalty_stiffness) << name;
        for (int s = committedSteps + 1; s <= committedSteps + 3; ++s) {
            pair->move(slid(s));
            place(slid(s));
            restored->update();
            const Vector a = pair->force(), b = restored->getResistingForce();
            for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(a(i), b(i)) << name << " step " << s << " force " << i;
            const Matrix Ka = pair->contact->getTangentStiff();
            const Matrix Kb = restored->getTangentStiff();
            for (int i = 0; i < 10; ++i)
                for (int j = 0; j < 10; ++j) EXPECT_DOUBLE_EQ(Ka(i, j), Kb(i, j)) << name << " step " << s;
            pair->commit();
            domain.commit();
        }
    });
}

}  // namespace

namespace {

// The record of each class, item by item (an ID's or a vector's length, a
// matrix's entries, -1 for a string): tag and status, the constants (with
// the penalty last), the contact-plane vector of the stress-based kinds, tA,
// g_commit, the slip (not the soft force-based kind), the back stress of
// the hardening kinds, the frame 3 x 6, the tangent 3 x 3, the two damping
// names, the node tags.
template <class Contact>
void expectRecordSizes(const char* name, std::vector<int> expected) {
    auto pair = pairOf<Contact>({0, 0, 0}, {0, 0, 1});
    const std::string file = scratchFile(std::string("vesk_coupled_record_") + name);
    {
        CountingChannel channel(file);
        ASSERT_EQ(pair->contact->sendSelf(0, channel), 0) << name;
        EXPECT_EQ(channel.sizes, expected) << name;
    }
    std::filesystem::remove(file);
}

TEST(CoupledContact, RecordItemSizesOfEachClass) {
    expectRecordSizes<CoupledHardContact>("CoupledHardContact", {2, 6, 3, 3, 3, 18, 9, -1, -1, 2});
    expectRecordSizes<CoupledBondedContact>("CoupledBondedContact", {2, 6, 3, 3, 3, 18, 9, -1, -1, 2});
    expectRecordSizes<CoupledSoftContact>("CoupledSoftContact", {2, 10, 3, 3, 18, 9, -1, -1, 2});
    expectRecordSizes<CoupledHardContact_LEPPSM>("CoupledHardContact_LEPPSM", {2, 9, 3, 3, 3, 3, 18, 9, -1, -1, 2});
    expectRecordSizes<CoupledHardContact_NLHPSM>("CoupledHardContact_NLHPSM",
                                                 {2, 9, 3, 3, 3, 3, 3, 18, 9, -1, -1, 2});
    expectRecordSizes<CoupledHardContact_NLHSPSM>("CoupledHardContact_NLHSPSM",
                                                  {2, 16, 3, 3, 3, 3, 3, 18, 9, -1, -1, 2});
    expectRecordSizes<CoupledSoftContact_LEPPSM>("CoupledSoftContact_LEPPSM", {2, 13, 3, 3, 3, 3, 18, 9, -1, -1, 2});
    expectRecordSizes<CoupledSoftContact_NLHPSM>("CoupledSoftContact_NLHPSM",
                                                 {2, 13, 3, 3, 3, 3, 3, 18, 9, -1, -1, 2});
    expectRecordSizes<CoupledSoftContact_NLHSPSM>("CoupledSoftContact_NLHSPSM",
                                                  {2, 20, 3, 3, 3, 3, 3, 18, 9, -1, -1, 2});
    // The bonded record carries its friction 0.0 fifth, the penalty last.
    auto bonded = pairOf<CoupledBondedContact>({0, 0, 0}, {0, 0, 1});
    std::unique_ptr<Element> back = throughARecord(*bonded->contact, "vesk_coupled_bonded_record");
    ASSERT_NE(back, nullptr);
    const ContactData& d = static_cast<CoupledBondedContact*>(back.get())->data();
    EXPECT_EQ(d.friction_ratio, 0.0);
    EXPECT_EQ(d.shear_stiffness, 1e6);
    EXPECT_EQ(d.axial_penalty_stiffness, 2e6);
}

}  // namespace

namespace {

// Fails the n-th vector or matrix it is asked to write.
class FailingOutput : public Serialization_output_Channel {
public:
    FailingOutput(const std::string& file, int failAt) : Serialization_output_Channel(file), failAt(failAt) {}
    int sendVector(int db, int commit, const Vector& v, ChannelAddress* a = nullptr) override {
        if (count++ == failAt) return -1;
        return Serialization_output_Channel::sendVector(db, commit, v, a);
    }
    int sendMatrix(int db, int commit, const Matrix& m, ChannelAddress* a = nullptr) override {
        if (count++ == failAt) return -1;
        return Serialization_output_Channel::sendMatrix(db, commit, m, a);
    }

private:
    int failAt, count = 0;
};

template <class Contact>
std::string failedSend(int item) {
    auto pair = pairOf<Contact>({0, 0, 0}, {0, 0, 1});
    const std::string file = scratchFile("vesk_coupled_failing");
    testing::internal::CaptureStderr();
    int result = 0;
    {
        FailingOutput out(file, item);
        result = pair->contact->sendSelf(0, out);
    }
    std::filesystem::remove(file);
    const std::string said = testing::internal::GetCapturedStderr();
    return result == -1 ? said : "(no failure)";
}

// The warning of a failed item names the class the record's texts were
// written for: the force-based kinds as "HardContact" or "SoftContact" (the
// soft kind's tangent as "HardContact"), every vector and matrix with the
// floatData text; the hardening-softening kind its force, gap, slip, frame
// and tangent alike.
TEST(CoupledContact, AFailedRecordItemIsNamedAsItsClassWrites) {
    // Vectors and matrices in record order.
    EXPECT_EQ(failedSend<CoupledHardContact>(5), "WARNING HardContact::sendSelf() - 7 failed to send Vector floatData\n");
    EXPECT_EQ(failedSend<CoupledBondedContact>(1),
              "WARNING HardContact::sendSelf() - 7 failed to send Vector floatData\n");
    EXPECT_EQ(failedSend<CoupledSoftContact>(1), "WARNING SoftContact::sendSelf() - 7 failed to send Vector floatData\n");
    EXPECT_EQ(failedSend<CoupledSoftContact>(4), "WARNING HardContact::sendSelf() - 7 failed to send Vector floatData\n");
    EXPECT_EQ(failedSend<CoupledHardContact_LEPPSM>(2),
              "WARNING CoupledHardContact_LEPPSM::sendSelf() - 7 failed to send Vector *tA\n");
    EXPECT_EQ(failedSend<CoupledHardContact_NLHSPSM>(2),
              "WARNING CoupledHardContact_NLHSPSM::sendSelf() - 7 failed to send Vector floatData\n");
    EXPECT_EQ(failedSend<CoupledHardContact_NLHSPSM>(5),
              "WARNING CoupledHardContact_NLHSPSM::sendSelf() - 7 failed to send Vector *Alpha\n");
    EXPECT_EQ(failedSend<CoupledHardContact_NLHPSM>(7),
              "WARNING CoupledHardContact_NLHPSM::sendSelf() - 7 failed to send Vector *C\n");
}

}  // namespace

namespace {

// A u-p-U unit brick standing on a solid unit brick through four coupled
// stress-based contacts, one at each corner of the meeting faces, from the
// upper brick's node (node 1) to the lower one's, normal (0, 0, -1). Asked
// for its stiffness before the domain ever formed its nodes' element lists,
// each contact forms them and takes a quarter of the 1 m2 faces: the
// normal stiffness is 1e7 Pa x 0.25 m2 / 0.5 m.
// The eight nodes of a brick [0, w] x [0, l] x [z, z + 1] of `dofs` DOFs,
// numbered from `first` in the bricks' order: the top face counter-clockwise
// from (w, l), then the bottom face.
void addBrickNodes(Domain& domain, int first, int dofs, double w, double l, double z) {
    const double corner[4][2] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    for (int level = 0; level < 2; ++level)
        for (int a = 0; a < 4; ++a)
            domain.addNode(new Node(first + 4 * level + a, dofs, w * corner[a][0], l * corner[a][1], z + 1 - level));
}

TEST(CoupledContact, AreaFromTheBrickFacesWithoutListsFormedBefore) {
    Domain domain;
    ElasticIsotropic3DLT material(1, 1e8, 0.25, 2000.0);
    addBrickNodes(domain, 1, 7, 1.0, 1.0, 1.0);
    addBrickNodes(domain, 11, 3, 1.0, 1.0, 0.0);
    const PorousMediumConstants c = porous_brick::soil();
    ASSERT_TRUE(domain.addElement(new EightNodeBrick_upU(1, std::array<int, 8>{1, 2, 3, 4, 5, 6, 7, 8}, &material, c)));
    ASSERT_TRUE(domain.addElement(new EightNodeBrick(2, 11, 12, 13, 14, 15, 16, 17, 18, &material)));
    std::vector<CoupledHardContact_LEPPSM*> contacts;
    for (int a = 0; a < 4; ++a) {
        contacts.push_back(
            new CoupledHardContact_LEPPSM(3 + a, 5 + a, 11 + a, 1e7, 1e7, 1e7, 0.0, 0.0, 0.5, 0.5, 0.0, 0.0, -1.0));
        ASSERT_TRUE(domain.addElement(contacts.back()));
    }
    for (CoupledHardContact_LEPPSM* contact : contacts) {
        const Matrix& K = contact->getTangentStiff();
        EXPECT_DOUBLE_EQ(contact->data().area, 0.25) << contact->getTag();
        EXPECT_DOUBLE_EQ(K(2, 2), 1e7 * 0.25 / 0.5) << contact->getTag();
        EXPECT_DOUBLE_EQ(K(6, 6), 1e7 * 0.25 / 0.5) << contact->getTag() << ": fluid penalty";
    }
}

// A u-p-U brick of 1 m x 1 m standing on a u-p brick of 0.8 m x 0.5 m, both
// 1 m high, through one coupled stress-based contact at the corner they
// share, from the upper brick's node to the lower one's, normal (0, 0, -1).
// A brick's exposed face reports its geometric share, whatever the porous
// constants: the upper corner's share is 0.25 m2, the lower one's 0.1 m2, and
// the contact takes the smaller, 0.1 m2, for alpha - n of 0.5, 0 and -0.3 in
// the u-p brick (a share scaled by |alpha - n| would give 0.05, none at all
// and 0.03). The normal stiffness is then kn A / L and the fluid penalty kp A
// / L (1e7 Pa, shear zone 0.5 m).
TEST(CoupledContact, AreaFromTheFacesOfAUpBrickIsItsGeometricShare) {
    for (const double alpha : {0.9, 0.4, 0.1}) {
        SCOPED_TRACE("alpha " + std::to_string(alpha) + ", porosity 0.4");
        Domain domain;
        ElasticIsotropic3DLT material(1, 1e8, 0.25, 2000.0);
        addBrickNodes(domain, 1, 7, 1.0, 1.0, 1.0);
        addBrickNodes(domain, 11, 4, 0.8, 0.5, 0.0);
        ASSERT_TRUE(domain.addElement(new EightNodeBrick_upU(1, std::array<int, 8>{1, 2, 3, 4, 5, 6, 7, 8}, &material,
                                                             porous_brick::soil())));
        ASSERT_TRUE(domain.addElement(new EightNodeBrick_up(2, std::array<int, 8>{11, 12, 13, 14, 15, 16, 17, 18},
                                                            &material, porous_brick::soil(alpha, 0.4))));
        // Node 7 of the upper brick and node 13 of the lower are at the origin.
        auto* contact = new CoupledHardContact_LEPPSM(3, 7, 13, 1e7, 1e7, 1e7, 0.0, 0.0, 0.5, 0.5, 0.0, 0.0, -1.0);
        ASSERT_TRUE(domain.addElement(contact));
        const Matrix& K = contact->getTangentStiff();
        EXPECT_NEAR(contact->data().area, 0.1, 1e-14);
        EXPECT_NEAR(K(2, 2), 1e7 * 0.1 / 0.5, 1e-7);
        EXPECT_NEAR(K(6, 6), 1e7 * 0.1 / 0.5, 1e-7) << "fluid penalty";
    }
}

}  // namespace

namespace {

// ------------------------------------------------------------------ coupled soft laws

// The soft normal law at the total normal strain g (gap over the shear
// zone), whatever the steps taken to it: sigma = kn0 g exp(-beta g), below
// the stiffness cap.
TEST(CoupledSoftContact, NormalLawAtTheTotalStrain) {
    auto check = []<class Contact>(const char* name) {
        const double kn0 = 1e7, beta = 10.0, zone = 0.5;
        auto pair = pairOf<Contact>({0, 0, 0}, {0, 0, 1},
                                    {{&ContactData::stiffening_rate, beta}, {&ContactData::max_axial_stiffness, 1e9}});
        for (double gap : {-1e-3, -4e-3, -2.5e-3, -1e-2}) {
            pair->move({0, 0, gap});
            pair->commit();
            const double g = gap / zone;
            EXPECT_NEAR(pair->local()[2], kn0 * g * std::exp(-beta * g), 1e-9 * kn0 * std::fabs(g)) << name << " " << gap;
            EXPECT_NEAR(pair->contact->data().C[2][2], kn0 * (1.0 - beta * g) * std::exp(-beta * g), 1e-6 * kn0)
                << name << " " << gap;
        }
    };
    check.template operator()<CoupledSoftContact_NLHPSM>("CoupledSoftContact_NLHPSM");
    check.template operator()<CoupledSoftContact_NLHSPSM>("CoupledSoftContact_NLHSPSM");
}

// P(sigma) = min(mu_lim, max(mu_r, mu_lim - r_d ln(sigma / 1e5))) by hand for
// mu_lim 0.8, r_d 0.1, mu_r 0.5; at zero pressure the limit, also for r_d 0.
TEST(CoupledSoftContact, PeakFrictionByHand) {
    using Shear = CoupledSoftContact_NLHSPSM::ShearPolicy;
    auto pair = pairOf<CoupledSoftContact_NLHSPSM>({0, 0, 0}, {0, 0, 1},
                                                   {{&ContactData::mu_p_limit, 0.8},
                                                    {&ContactData::mu_p_decay_rate, 0.1},
                                                    {&ContactData::friction_ratio, 0.5}});
    ContactData d = pair->contact->data();
    const struct {
        double sigma, P;
    } cases[] = {{1e5, 0.8}, {2e5, 0.8 - 0.1 * 0.6931471805599453}, {1e6, 0.8 - 0.1 * 2.302585092994046},
                 {1e5 * std::exp(3.0), 0.5}, {1e7, 0.5}, {5e4, 0.8}, {0.0, 0.8}};
    for (const auto& c : cases) EXPECT_NEAR(Shear::peakFriction(d, c.sigma), c.P, 1e-12) << c.sigma;
    EXPECT_NEAR(Shear::peakFriction(d, 2e5), 0.7307, 5e-5);
    EXPECT_NEAR(Shear::peakFriction(d, 1e6), 0.5697, 5e-5);
    d.mu_p_decay_rate = 0.0;
    EXPECT_EQ(Shear::peakFriction(d, 0.0), 0.8);
    EXPECT_EQ(Shear::peakFriction(d, 3e5), 0.8);
}

// Monotonic sliding at a constant normal stress of 200 kPa (linear normal
// law, strain -0.02): the mobilised friction |t_s| / sigma of the hardening
// kind rises to mu_r = 0.5 and never passes it; the hardening-softening kind
// (mu_lim 0.8, r_d 0.1) peaks at P(2e5) = 0.7307 and softens to mu_r. (On
// long steps at saturation the ratio wobbles by 1e-8 between the bound and
// the saturating rule's end point.)
TEST(CoupledSoftContact, MonotonicSlidingAtConstantNormalStress) {
    const double sigma = 2e5, P = 0.8 - 0.1 * std::log(2.0), mu_r = 0.5;
    auto slide = []<class Contact>(std::initializer_list<std::pair<double ContactData::*, double>> changes) {
        auto pair = pairOf<Contact>({0, 0, 0}, {0, 0, 1}, changes);
        std::vector<double> ratio;
        // Fine steps to well past the peak, then long ones.
        for (int s = 0; s <= 6000; ++s) {
            pair->move({s <= 4000 ? 1e-5 * s : 0.04 + 1e-2 * (s - 4000), 0, -1e-2});
            pair->commit();
            EXPECT_NEAR(pair->local()[2], -2e5, 1e-6);
            ratio.push_back(std::fabs(pair->local()[0]) / 2e5);
        }
        return ratio;
    };
    const std::vector<double> hardening = slide.template operator()<CoupledSoftContact_NLHPSM>({});
    for (std::size_t s = 1; s < hardening.size(); ++s) {
        EXPECT_GE(hardening[s], hardening[s - 1] - 1e-7) << s;
        EXPECT_LE(hardening[s], mu_r * (1.0 + 1e-9)) << s;
    }
    EXPECT_NEAR(hardening.back(), mu_r, 1e-3);
    (void)sigma;

    const std::vector<double> softening = slide.template operator()<CoupledSoftContact_NLHSPSM>(
        {{&ContactData::mu_p_limit, 0.8}, {&ContactData::mu_p_decay_rate, 0.1}, {&ContactData::softening_rate, 100.0}});
    const auto peak = std::max_element(softening.begin(), softening.end());
    EXPECT_LE(*peak, P * (1.0 + 1e-9));
    EXPECT_GT(*peak, P - 2e-3);
    for (auto it = peak + 1; it != softening.end(); ++it) {
        EXPECT_LE(*it, *(it - 1) + 1e-7);
        EXPECT_GE(*it, mu_r * (1.0 - 1e-9));
    }
    EXPECT_NEAR(softening.back(), mu_r, 1e-2);
    EXPECT_LT(peak - softening.begin(), 3000) << "peaks early and softens after";
}

// A step that fails, is reverted and is redone with half the increment ends
// in the state of a run that took the half step directly.
TEST(CoupledSoftContact, RevertedStepRedoneEqualsTheDirectStep) {
    auto check = []<class Contact>(const char* name) {
        auto reverted = pairOf<Contact>({0, 0, 0}, {0, 0, 1});
        auto direct = pairOf<Contact>({0, 0, 0}, {0, 0, 1});
        for (auto* p : {reverted.get(), direct.get()}) {
            p->move({1e-3, 0, -1e-2});
            p->commit();
        }
        reverted->move({8e-2, 3e-2, -1.2e-2});
        reverted->contact->revertToLastCommit();
        reverted->move({4e-2, 1.5e-2, -1.1e-2});
        direct->move({4e-2, 1.5e-2, -1.1e-2});
        const ContactData &a = reverted->contact->data(), &b = direct->contact->data();
        EXPECT_EQ(a.tC, b.tC) << name;
        EXPECT_EQ(a.Trial_Alpha, b.Trial_Alpha) << name;
        EXPECT_EQ(a.mu_p, b.mu_p) << name;
        EXPECT_EQ(a.pre_peak, b.pre_peak) << name;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(a.C[i], b.C[i]) << name;
        const Vector fa = reverted->force(), fb = direct->force();
        for (int i = 0; i < 10; ++i) EXPECT_EQ(fa(i), fb(i)) << name;
    };
    check.template operator()<CoupledSoftContact_NLHPSM>("CoupledSoftContact_NLHPSM");
    check.template operator()<CoupledSoftContact_NLHSPSM>("CoupledSoftContact_NLHSPSM");
}

// The coupled stress-based contacts step to the same gap straight and through
// the iterates of a Newton step (a predictor far past the peak, then back;
// an opening between), and commit the state of the gap alone. Pressed by 1e4
// Pa (gap strain -1e-3 over the 0.5 m zone, kn = 1e7), by hand:
//  - slid by a gap strain of 1e-3 from no shear: the hardening laws' back
//    stress (kt / 1e5) 1e-3 / 2 = 0.05 (t_s = 500 Pa), the Coulomb law's
//    stick G 1e-3 = 1e3 Pa (G = 1e4 kt / 1e5 Pa), before the peak P = 0.6;
//  - pressed to 1.2e4 Pa without a slide: no shear;
//  - opened after that slide: no stress, the slide's back stress kept.
// The softening laws harden a straight slide by the rate's integral, dg = da
// / ha (1 / (1 - a / sat) + sqrt(1 + a^2)), sat = 0.6 / 0.95: a back stress
// of 0.0489881042394 for that slide (RK4 of the rate at 1e-8 steps:
// 0.0489881042396), and the hardening-only laws at sat = mu_r = 0.5 to
// 0.0487203216551, where the single linear step gives 0.05 (and the coupled
// hard law's further corrector passes moved it by some 6e-4 of itself more).
TEST(CoupledContact, AStepCommitsTheStateOfItsGapWhateverItsIterations) {
    struct Case {
        const char* step;
        bool slidFirst;
        Vec3 end;
        Vec3 hardeningStress, coulombStress, alpha;
    } cases[] = {
        {"slid from no shear", false, {5e-4, 0, -5e-4}, {500, 0, -1e4}, {1e3, 0, -1e4}, {0.05, 0, 0}},
        {"pressed on", false, {0, 0, -6e-4}, {0, 0, -1.2e4}, {0, 0, -1.2e4}, {0, 0, 0}},
        {"opened after a slide", true, {1e-3, 0, 5e-4}, {0, 0, 0}, {0, 0, 0}, {0.05, 0, 0}},
    };
    const struct {
        const char* name;
        std::vector<Vec3> tried;
    } paths[] = {
        {"straight", {}},
        {"a predictor far past the peak, then back", {{0.05, 0.01, -5e-4}}},
        {"past the peak, through the committed gap, beside it",
         {{0.05, 0.01, -5e-4}, {5e-4, 0, -5e-4}, {0.025, -0.015, -5.5e-4}}},
        {"past the peak, then opened", {{0.05, 0.01, -5e-4}, {1.5e-3, 0, 1e-3}}},
    };
    auto check = [&]<class Contact>(const char* name, double byHand) {
        constexpr bool hardening = requires { Contact::ShearPolicy::softening; };
        for (const Case& c : cases) {
            ContactData straight;
            for (const auto& path : paths) {
                SCOPED_TRACE(std::string(name) + ", " + c.step + ", " + path.name);
                auto pair = pairOf<Contact>({0, 0, 0}, {0, 0, 1});
                stepThrough(*pair, {}, {0, 0, -5e-4});
                if (c.slidFirst) stepThrough(*pair, {}, {5e-4, 0, -5e-4});
                stepThrough(*pair, path.tried, c.end);
                const ContactData& d = pair->contact->data();
                if (path.tried.empty()) straight = d;
                Vec3 stress = hardening ? c.hardeningStress : c.coulombStress;
                Vec3 alpha = c.alpha;
                if constexpr (requires { Contact::ShearPolicy::softening; }) {
                    // The rate's integral at the saturation of each law.
                    constexpr double integrated =
                        (Contact::ShearPolicy::softening ? 0.0489881042394 : 0.0487203216551) / 0.05;
                    stress[0] *= integrated;
                    alpha[0] *= integrated;
                }
                for (int k = 0; k < 3; ++k) {
                    EXPECT_NEAR(d.tA[k], stress[k], byHand * 1e4) << "stress " << k;
                    EXPECT_NEAR(d.tA[k], straight.tA[k], 1e-12 * 1e4) << "stress " << k << " against the straight step";
                    if constexpr (hardening) {
                        EXPECT_NEAR(d.Alpha[k], alpha[k], byHand) << "back stress " << k;
                        EXPECT_NEAR(d.Alpha[k], straight.Alpha[k], 1e-14) << "back stress " << k;
                    }
                }
                if constexpr (hardening) {
                    if constexpr (Contact::ShearPolicy::softening) {
                        EXPECT_TRUE(d.pre_peak_commit);
                        EXPECT_NEAR(d.mu_p_commit, 0.6, 1e-12);
                    }
                }
            }
        }
    };
    check.template operator()<CoupledHardContact_LEPPSM>("CoupledHardContact_LEPPSM", 1e-7);
    check.template operator()<CoupledHardContact_NLHPSM>("CoupledHardContact_NLHPSM", 1e-7);
    check.template operator()<CoupledHardContact_NLHSPSM>("CoupledHardContact_NLHSPSM", 1e-7);
    check.template operator()<CoupledSoftContact_LEPPSM>("CoupledSoftContact_LEPPSM", 1e-7);
    check.template operator()<CoupledSoftContact_NLHPSM>("CoupledSoftContact_NLHPSM", 1e-7);
    check.template operator()<CoupledSoftContact_NLHSPSM>("CoupledSoftContact_NLHSPSM", 1e-7);
}

}  // namespace
