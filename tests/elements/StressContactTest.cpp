// The stress-based contacts (laws per unit area of a shear zone) against
// independent truth: the frames and friction rules of each class, the area
// taken from brick faces, the worked examples of the three shear models, the
// soft normal law and its cap, the tangent against central differences, the
// energy account of the soft contacts, and update failures that end nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ContactModel.h"
#include "elements/bricks/EightNodeBrick.h"
#include "materials/nd/ElasticIsotropic3DLT.h"

namespace {

// ------------------------------------------------------------------ the classes

// Constants of a typical contact of each class (normal law, shear model,
// dashpots zero, shear zone L), without the contact-plane vector.
template <class Contact>
struct Typical;
template <>
struct Typical<HardContact_LEPPSM> {
    static constexpr double constants[] = {1e8, 1e7, 0.0, 0.0, 0.4, 1.0};
};
template <>
struct Typical<HardContact_NLHPSM> : Typical<HardContact_LEPPSM> {};
template <>
struct Typical<HardContact_NLHSPSM> {
    static constexpr double constants[] = {1e8, 1e7, 100.0, 2.0, 0.0, 0.0, 0.6, 0.1, 0.4, 1.0};
};
template <>
struct Typical<SoftContact_LEPPSM> {
    static constexpr double constants[] = {1e8, 0.0, 1e9, 1e7, 0.0, 0.0, 0.4, 1.0};
};
template <>
struct Typical<SoftContact_NLHPSM> : Typical<SoftContact_LEPPSM> {};
template <>
struct Typical<SoftContact_NLHSPSM> {
    static constexpr double constants[] = {1e8, 0.0, 1e9, 1e7, 100.0, 2.0, 0.0, 0.0, 0.6, 0.1, 0.4, 1.0};
};

// A contact of the class with its typical constants, friction coefficient mu
// and shear stiffness kt replaced when given, and the contact-plane vector.
template <class Contact>
std::unique_ptr<Contact> make(int tag, int node1, int node2, Vec3 normal, double mu = NAN, double kt = NAN) {
    double numbers[Contact::numArguments];
    const auto& c = Typical<Contact>::constants;
    for (int i = 0; i < Contact::numConstants; ++i) numbers[i] = c[i];
    for (int i = 0; i < Contact::numConstants; ++i) {
        if (Contact::ClassTraits::constants[i] == &ContactData::friction_ratio && !std::isnan(mu)) numbers[i] = mu;
        if (Contact::ClassTraits::constants[i] == &ContactData::shear_stiffness && !std::isnan(kt)) numbers[i] = kt;
    }
    for (int k = 0; k < 3; ++k) numbers[Contact::numConstants + k] = normal[k];
    return std::make_unique<Contact>(tag, node1, node2, numbers);
}

// Runs f<Contact>() for each of the six classes.
template <class F>
void forEachClass(F&& f) {
    f.template operator()<HardContact_LEPPSM>();
    f.template operator()<HardContact_NLHPSM>();
    f.template operator()<HardContact_NLHSPSM>();
    f.template operator()<SoftContact_LEPPSM>();
    f.template operator()<SoftContact_NLHPSM>();
    f.template operator()<SoftContact_NLHSPSM>();
}

// A pair of coincident nodes with a contact of the class and a given area.
template <class Contact>
void numbersOf(double (&numbers)[Contact::numArguments], Vec3 normal = {0, 0, 1}) {
    const auto& c = Typical<Contact>::constants;
    for (int i = 0; i < Contact::numConstants; ++i) numbers[i] = c[i];
    for (int k = 0; k < 3; ++k) numbers[Contact::numConstants + k] = normal[k];
}

template <class Contact>
struct StressPair : ContactPair<Contact> {
    using Numbers = double[Contact::numArguments];
    explicit StressPair(const Numbers& numbers, double area = 1.0, Vec3 x2 = {}) : ContactPair<Contact>(x2, numbers) {
        this->contact->setSurfaceArea(area);
    }
    // The typical constants, contact plane z.
    StressPair() : StressPair(typical()) {}
    static const Numbers& typical() {
        static Numbers numbers;
        numbersOf<Contact>(numbers);
        return numbers;
    }
};

// ------------------------------------------------------------------ frames and constants

TEST(StressContactFrame, EveryClassBuildsTheFrameOfItsContactPlaneVector) {
    struct Case {
        Vec3 normal, t1, t2, n;
    };
    const double s = 1.0 / std::sqrt(2.0);
    const Case cases[] = {
        {{0, 0, 2}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{1, 1, 0}, {s, -s, 0}, {0, 0, -1}, {s, s, 0}},
    };
    forEachClass([&]<class Contact>() {
        for (const Case& c : cases) {
            const auto contact = make<Contact>(3, 1, 2, c.normal);
            const ContactData& d = contact->data();
            const std::string what = contact->getElementName() + " normal (" + std::to_string(c.normal[0]) + ", " +
                                     std::to_string(c.normal[1]) + ", " + std::to_string(c.normal[2]) + ")";
            EXPECT_EQ(d.normal_vector, c.normal) << what << ": kept as given";
            const Vec3* rows[3] = {&c.t1, &c.t2, &c.n};
            for (int r = 0; r < 3; ++r)
                for (int j = 0; j < 3; ++j) EXPECT_NEAR(d.L[r][j], (*rows[r])[j], 1e-12) << what << " row " << r;
            EXPECT_EQ(contact->getNumDOF(), 6) << what;
            EXPECT_EQ(contact->getDofList()(0), 3);
            EXPECT_EQ(contact->getDofList()(1), 3);
        }
    });
}

TEST(StressContactFrame, FrictionZeroRulesOfEachClass) {
    // (mu, kt given) -> (mu, kt kept): a zero coefficient or stiffness clears
    // both; a negative coefficient is kept by the elastic-perfectly-plastic
    // classes and the soft hardening class, and cleared by the others.
    auto check = [&]<class Contact>(bool negativeKept) {
        const std::string name = Contact().getElementName();
        const struct {
            double mu, kt, muKept, ktKept;
        } cases[] = {
            {0.0, 1e7, 0.0, 0.0},
            {0.4, 0.0, 0.0, 0.0},
            {-0.1, 1e7, negativeKept ? -0.1 : 0.0, negativeKept ? 1e7 : 0.0},
            {0.4, 1e7, 0.4, 1e7},
        };
        for (const auto& c : cases) {
            const auto contact = make<Contact>(3, 1, 2, {0, 0, 1}, c.mu, c.kt);
            EXPECT_EQ(contact->data().friction_ratio, c.muKept) << name << " mu " << c.mu << " kt " << c.kt;
            EXPECT_EQ(contact->data().shear_stiffness, c.ktKept) << name << " mu " << c.mu << " kt " << c.kt;
            EXPECT_EQ(contact->data().C[0][0], c.ktKept) << name;
        }
    };
    check.template operator()<HardContact_LEPPSM>(true);
    check.template operator()<HardContact_NLHPSM>(false);
    check.template operator()<HardContact_NLHSPSM>(false);
    check.template operator()<SoftContact_LEPPSM>(true);
    check.template operator()<SoftContact_NLHPSM>(true);
    check.template operator()<SoftContact_NLHSPSM>(false);
}

TEST(StressContactFrame, PrintGivesTagNodesAreaAndNormal) {
    auto contact = make<SoftContact_LEPPSM>(7, 1, 2, {0, 0, 2});
    std::ostringstream none, four;
    contact->Print(none, -1);
    EXPECT_EQ(none.str(), "");
    contact->Print(four, 0);
    EXPECT_EQ(four.str(),
              " SoftContact_LEPPSM, tag =  7\n \t Node 1 2\n \t Surface Area = 0 m^2\n \t Normal Vector = 0 0 2 \n\n");
}

// ------------------------------------------------------------------ contact area

// Bricks of unit height above and below the plane z = 0: the lower one
// spans a x b (its top corner at the origin is node 1), the upper one c x d
// (its bottom corner at the origin is node 2); a side of 0 leaves a brick out.
struct AreaModel {
    AreaModel(double a, double b, double c, double d) : material(1, 1e9, 0.25, 2000.0) {
        domain.addNode(new Node(1, 3, 0.0, 0.0, 0.0));
        domain.addNode(new Node(2, 3, 0.0, 0.0, 0.0));
        contact = make<HardContact_LEPPSM>(50, 1, 2, {0, 0, 1}).release();
        domain.addElement(contact);
        if (a > 0.0) addBrick(10, a, b, -1.0, 1);
        if (c > 0.0) addBrick(20, c, d, 0.0, 2);
    }
    // The brick [0, w] x [0, l] x [z0, z0 + 1], its node at the origin given.
    void addBrick(int first, double w, double l, double z0, int origin) {
        const double xy[4][2] = {{w, l}, {0, l}, {0, 0}, {w, 0}};
        int tags[8];
        for (int level = 0; level < 2; ++level)
            for (int k = 0; k < 4; ++k) {
                const double z = level == 0 ? z0 + 1.0 : z0;
                const bool atOrigin = k == 2 && z == 0.0;
                tags[4 * level + k] = atOrigin ? origin : first + 4 * level + k;
                if (!atOrigin) domain.addNode(new Node(tags[4 * level + k], 3, xy[k][0], xy[k][1], z));
            }
        domain.addElement(new EightNodeBrick(first, tags[0], tags[1], tags[2], tags[3], tags[4], tags[5], tags[6],
                                             tags[7], &material));
    }
    ElasticIsotropic3DLT material;
    Domain domain;
    HardContact_LEPPSM* contact = nullptr;
};

TEST(StressContactArea, TheSmallerNonZeroSideFromTheExposedBrickFaces) {
    struct Case {
        double a, b, c, d, area;
    } cases[] = {
        {2.0, 1.0, 1.6, 1.0, 0.4},  // 0.5 below, 0.4 above
        {0.0, 0.0, 1.6, 1.0, 0.4},  // nothing below
        {2.0, 1.0, 0.0, 0.0, 0.5},  // nothing above
        {0.0, 0.0, 1.0, 1.0, 0.25}, // a unit brick: a quarter of its face at a corner
        {0.0, 0.0, 0.0, 0.0, 0.0},  // no brick: no area, and none fixed
    };
    for (const Case& c : cases) {
        AreaModel m(c.a, c.b, c.c, c.d);
        // No analysis has formed the nodes' lists of elements: the search
        // forms them, and does not fix the area at 0.
        EXPECT_FALSE(m.domain.elementsSharedPerNodeCurrent());
        testing::internal::CaptureStdout();
        m.contact->getTangentStiff();
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NEAR(m.contact->data().area, c.area, 1e-12) << c.a << " x " << c.b << " / " << c.c << " x " << c.d;
        EXPECT_EQ(m.contact->data().area_set, c.area > 0.0);
        // The search itself says nothing: the model check and the run tell
        // of a contact without an area.
        EXPECT_EQ(said, "");
    }
}

// A model check before the bricks are added finds no area and warns of it,
// and fixes none: the bricks added after it give the contact its area (the
// check fixed a zero for good, and the run was refused for a missing face
// that was there).
TEST(StressContactArea, AModelCheckBeforeTheBricksFixesNoArea) {
    AreaModel m(0.0, 0.0, 0.0, 0.0);
    std::ostringstream check;
    m.contact->CheckMesh(check);
    EXPECT_NE(check.str().find("WARNING: (check model) stress-based contact 50 has no contact area yet: no brick face "
                               "at node 1 looks along its normal (0, 0, 1), and none at node 2 looks against it. A "
                               "run is refused until a brick gives it one"),
              std::string::npos)
        << check.str();
    EXPECT_FALSE(m.contact->data().area_set);
    m.addBrick(20, 1.0, 1.0, 0.0, 2);
    std::ostringstream again;
    m.contact->CheckMesh(again);
    EXPECT_EQ(again.str(), "");
    EXPECT_NEAR(m.contact->data().area, 0.25, 1e-12);
    EXPECT_TRUE(m.contact->data().area_set);
}

TEST(StressContactArea, FixedOnceAndForGood) {
    AreaModel m(0.0, 0.0, 1.0, 1.0);
    // Lists formed before the upper brick came are out of date: still found.
    m.domain.formElementsSharedPerNode();
    m.addBrick(30, 2.0, 2.0, -1.0, 1);
    m.contact->getResistingForce();
    EXPECT_NEAR(m.contact->data().area, 0.25, 1e-12);
    // More bricks later change nothing; neither does a second search.
    delete m.domain.removeElement(20);   // the removed brick is the caller's
    m.contact->UpdateElement();
    EXPECT_NEAR(m.contact->data().area, 0.25, 1e-12);

    // Set from outside: kept; a zero fixes nothing, and the bricks give the
    // area at the next search.
    AreaModel n(2.0, 1.0, 2.0, 1.0);
    n.contact->setSurfaceArea(0.3);
    n.contact->UpdateElement();
    EXPECT_EQ(n.contact->data().area, 0.3);
    AreaModel z(2.0, 1.0, 2.0, 1.0);
    z.contact->setSurfaceArea(0.0);
    EXPECT_FALSE(z.contact->data().area_set);
    std::ostringstream check;
    z.contact->CheckMesh(check);
    EXPECT_EQ(check.str(), "");
    EXPECT_NEAR(z.contact->data().area, 0.5, 1e-12);
}

TEST(StressContactArea, ModelCheckWarnsOfNodesApartAndFixesTheArea) {
    AreaModel m(0.0, 0.0, 1.0, 1.0);
    std::ostringstream same;
    m.contact->CheckMesh(same);
    EXPECT_EQ(same.str(), "");
    EXPECT_NEAR(m.contact->data().area, 0.25, 1e-12);

    Domain domain;
    domain.addNode(new Node(1, 3, 0.0, 0.0, 0.0));
    domain.addNode(new Node(2, 3, 0.0, 0.0, 1e-12));
    auto* contact = make<SoftContact_NLHPSM>(9, 1, 2, {0, 0, 1}).release();
    domain.addElement(contact);
    contact->setSurfaceArea(1.0);
    std::ostringstream apart;
    contact->CheckMesh(apart);
    EXPECT_EQ(apart.str(), "Warning!!! Contact Element number (9): has non-equal coordinates for the contact node pairs!\n");
}

// ------------------------------------------------------------------ worked examples

// Within `relative` (1e-10) of the largest expected entry of the row.
void expectRow(const Vec3& actual, const Vec3& expected, const std::string& what, double relative = 1e-10) {
    const double scale = std::max({std::fabs(expected[0]), std::fabs(expected[1]), std::fabs(expected[2])});
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(actual[k], expected[k], relative * scale) << what << " [" << k << "]";
}

// What the radius of the point-sized yield surface sets (the normal
// component of its normal, the flow direction's length) is known only to
// eps / (sigma k_y), about 5e-9: the directions are normalised with + eps,
// and the bisection finds first yield to eps of the yield value.
constexpr double atFirstYield = 1e-8;

// Committed pressed by tA = (0, 0, -1e5) at the normal gap strain -1e-3
// (kn = 1e8, shear zone 1 m, area 1 m^2), then moved to the trial gap.
template <class Contact>
StressPair<Contact>& pressed(StressPair<Contact>& pair, Vec3 trial) {
    pair.move({0, 0, -1e-3});
    pair.commit();
    pair.move(trial);
    return pair;
}

TEST(StressContactWorkedExamples, ElasticPerfectlyPlasticHardContact) {
    double numbers[HardContact_LEPPSM::numArguments] = {1e8, 1e7, 0.0, 0.0, 0.3, 1.0, 0.0, 0.0, 1.0};
    {
        // Pure normal closure from 1e5 to 2e5: the shear modulus moves from
        // 1e7 to 2e7 along the step, the stress with the mean 1.5e7 (the
        // tangent, formed by differences, to some 1e-10 of itself).
        StressPair<HardContact_LEPPSM> pair(numbers);
        const ContactData& d = pressed(pair, {0, 0, -2e-3}).contact->data();
        expectRow(d.tC, {0, 0, -2e5}, "tC");
        expectRow(d.C[0], {1.5e7, 0, 0}, "C row 0", 1e-9);
        expectRow(d.C[2], {0, 0, 1e8}, "C row 2", 1e-9);
    }
    {
        // Slip: the predictor 1.5e7 x 0.05 = 7.5e5 exceeds 0.3 x 2e5; the
        // multiplier is (7.5e5 - 6e4) / 1.5e7.
        StressPair<HardContact_LEPPSM> pair(numbers);
        const ContactData& d = pressed(pair, {0.05, 0, -2e-3}).contact->data();
        expectRow(d.tC, {6e4, 0, -2e5}, "tC");
        expectRow(d.g_plastic_incr, {4.6e-2, 0, 0}, "slip");
        // On the cone: no compatibility warning.
        EXPECT_NEAR(std::hypot(d.tC[0], d.tC[1]), 0.3 * 2e5, 1e-10 * 2e5);
    }
    {
        // Contact beginning in the step: committed open at +2e-3, trial -1e-3;
        // the normal stress counts from first touch.
        StressPair<HardContact_LEPPSM> pair(numbers, 1.0, {0, 0, 2e-3});
        pair.move({0, 0, -3e-3});
        expectRow(pair.contact->data().tC, {0, 0, -1e5}, "tC");
    }
}

// The tangent is the derivative of the force the update returns. From no
// shear, a hardening step gives alpha = (kt / 1e5) delg_s / 2 whatever the
// pressure sigma = 1e5 - kn delg_n, so t_s = sigma alpha has G / 2 = 5e6 in
// line and across the slide, and -kn (kt / 1e5) delg_s / 2 = -5e6 against
// the normal gap.
const Mat3 hardeningFromNoShear{Vec3{5e6, 0, -5e6}, Vec3{0, 5e6, 0}, Vec3{0, 0, 1e8}};

void expectTangent(const Mat3& C, const Mat3& expected, const std::string& what) {
    for (int i = 0; i < 3; ++i) expectRow(C[i], expected[i], what + " row " + std::to_string(i), atFirstYield);
}

// The hardening law integrated along the slide (mu_r = 0.5, sat = mu_r):
// the rate da/dg = ha (1 - a / sat) N0 / (N0 + 1 - a / sat), N0 = (1 +
// a^2)^-1/2, by hand dg = da / ha (1 / (1 - a / sat) + sqrt(1 + a^2)), from 0
// to a = 0.0487203216551 at dg = 1e-3 (RK4 of the rate at 1e-8 steps agrees
// to 1e-15; the single linear step of the corrector gave 0.05) and to
// 0.499935771401 at dg = 0.05 (the corrector's step passed mu_r and was cut
// back to it). The slip is the gap increment less the back stress's change
// over ha; the tangent: along the slide sigma da/dg at a, the secant sigma a
// / dg across, -kn a against the normal gap.
TEST(StressContactWorkedExamples, HardeningHardContact) {
    double numbers[HardContact_NLHPSM::numArguments] = {1e8, 1e7, 0.0, 0.0, 0.5, 1.0, 0.0, 0.0, 1.0};
    {
        StressPair<HardContact_NLHPSM> pair(numbers);
        const ContactData& d = pressed(pair, {1e-3, 0, -1e-3}).contact->data();
        const double a = 0.0487203216551;
        expectRow(d.tC, {1e5 * a, 0, -1e5}, "tC");
        expectRow(d.Trial_Alpha, {a, 0, 0}, "back stress");
        expectRow(d.g_plastic_incr, {1e-3 - a / 100.0, 0, 0}, "slip");
        expectTangent(d.C, {Vec3{4741254.34, 0, -1e8 * a}, Vec3{0, 1e5 * a / 1e-3, 0}, Vec3{0, 0, 1e8}}, "C");
    }
    {
        StressPair<HardContact_NLHPSM> pair(numbers);
        const ContactData& d = pressed(pair, {0.05, 0, -1e-3}).contact->data();
        const double a = 0.499935771401;
        expectRow(d.tC, {1e5 * a, 0, -1e5}, "tC");
        expectRow(d.Trial_Alpha, {a, 0, 0}, "back stress");
        expectRow(d.g_plastic_incr, {0.05 - a / 100.0, 0, 0}, "slip");
        expectTangent(d.C, {Vec3{1284.39, 0, -1e8 * a}, Vec3{0, 1e5 * a / 0.05, 0}, Vec3{0, 0, 1e8}}, "C");
    }
}

TEST(StressContactWorkedExamples, HardeningSofteningHardContactBeforeThePeak) {
    StressPair<HardContact_NLHSPSM> pair;
    pair.move({0, 0, -1e-3});
    pair.commit();
    // The closing step took the peak friction P(1e5) = 0.6.
    EXPECT_DOUBLE_EQ(pair.contact->data().mu_p_commit, 0.6);
    EXPECT_TRUE(pair.contact->data().pre_peak_commit);
    pair.move({1e-3, 0, -1e-3});
    const ContactData& d = pair.contact->data();
    // By hand: a straight slide hardens by the rate's integral, dg = da / ha
    // (1 / (1 - a / sat) + sqrt(1 + a^2)), ha = 100, sat = 0.6 / 0.95, from 0
    // to a = 0.0489881042394 at dg = 1e-3 (RK4 of the rate at 1e-8 steps:
    // 0.0489881042396; the single linear step of the contact without a peak
    // gives 0.05); the multiplier (sat / ha) ln(1 / (1 - a / sat)) =
    // 5.09923089e-4 times the gap increment is the slip. The tangent: along
    // the slide sigma da/dg = 1e5 ha (1 - a / sat) N0 / (N0 + 1 - a / sat)
    // at a (N0 = (1 + a^2)^-1/2), -kn a against the normal gap, the secant
    // sigma a / dg across. Against the normal gap -kn a, and the saturation
    // falls with the peak above 100 kPa (dP / dsigma = -0.1 / sigma): on that
    // side alone a falls by da/dsat = -(dg/dsat) / (dg/da), which the
    // central difference halves, +8452.24 (a pressure of exactly 100 kPa
    // being the peak's corner).
    const double a = 0.0489881042394;
    expectRow(d.tC, {1e5 * a, 0, -1e5}, "tC");
    expectRow(d.Trial_Alpha, {a, 0, 0}, "back stress");
    expectRow(d.g_plastic_incr, {5.09923089e-7, 0, 0}, "slip", atFirstYield);
    expectTangent(d.C, {Vec3{4795505.65, 0, -1e8 * a + 8452.24}, Vec3{0, 1e5 * a / 1e-3, 0}, Vec3{0, 0, 1e8}}, "C");
    EXPECT_TRUE(d.pre_peak);
    EXPECT_DOUBLE_EQ(d.mu_p, 0.6);
}

TEST(StressContactWorkedExamples, HardeningSofteningCrossesThePeak) {
    // The state of the worked example, handed to the law itself: committed
    // at 2e-3 below the peak 0.6, pushed by 1e-3 of gap strain.
    ContactData d;
    d.axial_stiffness = 1e8;
    d.shear_stiffness = 1e7;
    d.softening_rate = 100.0;
    d.peak_plateau = 2.0;
    d.mu_p_limit = 0.6;
    d.mu_p_decay_rate = 0.1;
    d.friction_ratio = 0.4;
    d.tA = {5.98e4, 0, -1e5};
    d.Alpha = d.Trial_Alpha = {0.598, 0, 0};
    d.mu_p_commit = d.mu_peak_commit = 0.6;
    Vec3 t{}, slip{};
    Mat3 C{};
    HardSofteningShear::apply(d, 1e8, -1e5, {1e-3, 0, 0}, t, C, slip);
    // By hand: ha = 100, the saturation sat = 0.6 / 0.95; a straight slide
    // hardens by dg = da / ha (1 / (1 - a / sat) + sqrt(1 + a^2)), whose
    // integral P(a) = (-sat ln(1 - a / sat) + (a sqrt(1 + a^2) + asinh a) /
    // 2) / ha gives the slide to the peak P(0.6) - P(0.598); the rest of the
    // slide softens from the peak along D(kappa) = Sa arctan(Sb kappa)^2, Sa
    // = 0.2 (2/pi)^2.
    const double sat = 0.6 / 0.95;
    auto P = [sat](double a) { return (-sat * std::log1p(-a / sat) + 0.5 * (a * std::sqrt(1.0 + a * a) + std::asinh(a))) / 100.0; };
    const double toPeak = P(0.6) - P(0.598);
    EXPECT_NEAR(toPeak, 4.1115749e-4, 1e-11);
    const double kappa = 1e-3 - toPeak;
    const double Sa = 0.2 * std::pow(2.0 / M_PI, 2.0);
    const double alpha = 0.6 - Sa * std::pow(std::atan(100.0 * kappa), 2.0);
    EXPECT_NEAR(alpha, 0.59972, 1e-5);
    EXPECT_FALSE(d.pre_peak);
    EXPECT_DOUBLE_EQ(d.mu_peak, 0.6);
    EXPECT_NEAR(d.Trial_Alpha[0], alpha, 1e-9 * alpha);
    EXPECT_NEAR(d.mu_p, alpha, 1e-9 * alpha);
    expectRow(t, {1e5 * d.Trial_Alpha[0], 0, -1e5}, "tC");
    // The slip: the multiplier of the part beyond the peak, at its rate on
    // the peak N0 / (N0 + 1 - 0.95), N0 = (1 + 0.6^2)^-1/2, times the gap
    // increment.
    const double N0 = 1.0 / std::sqrt(1.36), Dlambda = kappa * N0 / (N0 + 0.05);
    EXPECT_NEAR(slip[0], Dlambda * 1e-3, 1e-6 * Dlambda * 1e-3);
    EXPECT_EQ(slip[1], 0.0);

    // A further step of the same slide from there, at the peak passed, goes
    // down the same curve: kappa + 1e-3.
    d.Alpha = d.Trial_Alpha;
    d.tA = t;
    d.mu_p_commit = d.mu_p;
    d.mu_peak_commit = d.mu_peak;
    d.pre_peak_commit = false;
    HardSofteningShear::apply(d, 1e8, -1e5, {1e-3, 0, 0}, t, C, slip);
    const double further = 0.6 - Sa * std::pow(std::atan(100.0 * (kappa + 1e-3)), 2.0);
    EXPECT_NEAR(d.Trial_Alpha[0], further, 1e-9 * further);
}

// A stress-based shear law pressed at 1e5 Pa from no shear (kt 1e7, mu_r
// 0.4), stepped by gap increments, each committed as the contact commits it.
template <class Shear>
struct LawSteps {
    ContactData d;
    Vec3 t{0, 0, -1e5};
    LawSteps() {
        d.axial_stiffness = 1e8;
        d.shear_stiffness = 1e7;
        d.friction_ratio = 0.4;
        d.tA = t;
    }
    // A step of tangential gap increment delg (its normal part is set) that
    // ends at the normal pressure sigma (the committed one by default).
    void step(const Vec3& delg, double sigma = NAN) {
        Vec3 slip{};
        Mat3 C{};
        Vec3 g = delg;
        if (!std::isnan(sigma)) g[2] = (-sigma - d.tA[2]) / 1e8;
        const double p = std::isnan(sigma) ? -1e5 : -sigma;
        Shear::apply(d, 1e8, p, g, t, C, slip);
        d.Alpha = d.Trial_Alpha;
        d.tA = t;
        d.mu_p_commit = d.mu_p;
        d.mu_peak_commit = d.mu_peak;
        d.pre_peak_commit = d.pre_peak;
    }
};

// The hardening-softening law of the worked example (kt 1e7, Sb 100, n 2,
// peak 0.6, mu_r 0.4).
struct SofteningSteps : LawSteps<HardSofteningShear> {
    SofteningSteps() {
        d.softening_rate = 100.0;
        d.peak_plateau = 2.0;
        d.mu_p_limit = 0.6;
        d.mu_p_decay_rate = 0.1;
        d.mu_p_commit = d.mu_peak_commit = 0.6;
    }
    // The law's friction kappa past the peak, and the kappa of a friction.
    static double softened(double kappa) { return 0.6 - 0.2 * (4.0 / (M_PI * M_PI)) * std::pow(std::atan(100.0 * kappa), 2.0); }
    static double slope(double kappa) {
        const double x = 100.0 * kappa;
        return -0.2 * (4.0 / (M_PI * M_PI)) * 2.0 * std::atan(x) * 100.0 / (1.0 + x * x);
    }
    static double kappaOf(double mu) { return std::tan(std::sqrt((0.6 - mu) / (0.2 * 4.0 / (M_PI * M_PI)))) / 100.0; }
};

// The slide to harden from a to b (signed along the slide) at a saturation
// sat: the rate da/dg = ha (1 - a / sat) N0 / (N0 + 1 - a / sat), N0 = (1 +
// a^2)^-1/2, of the point-sized surface (ha = 100), integrated by hand:
// dg = da / ha (1 / (1 - a / sat) + sqrt(1 + a^2)).
double hardeningSlide(double a, double b, double sat) {
    auto primitive = [sat](double x) {
        return (-sat * std::log1p(-x / sat) + 0.5 * (x * std::sqrt(1.0 + x * x) + std::asinh(x))) / 100.0;
    };
    return primitive(b) - primitive(a);
}

// Past the peak, reversed: the back stress hardens back through zero to the
// softened friction mu1 on the other side (saturation mu1 / 0.95) without
// softening, then softens on from the kappa the forward slide left, never
// from a fresh peak. At steps of 1e-4 of gap strain (1 um on 10 mm) the
// reversed friction after S of reversed slide is the law's at kappa1 + S -
// (the slide from mu1 to -mu1), to the step's error of the hardening.
TEST(StressContactPeak, AReversedSlideSoftensOnFromTheSlideAlreadySoftened) {
    SofteningSteps law;
    const double dg = 1e-4;
    for (int k = 0; k < 1000; ++k) law.step({dg, 0, 0});
    ASSERT_FALSE(law.d.pre_peak_commit);
    const double mu1 = law.d.Trial_Alpha[0];
    const double kappa1 = SofteningSteps::kappaOf(mu1);
    const double back = hardeningSlide(-mu1, mu1, mu1 / 0.95);
    for (int cycle = 0; cycle < 2; ++cycle) {
        const double sign = cycle == 0 ? -1.0 : 1.0;
        const double kappaStart = SofteningSteps::kappaOf(std::fabs(law.d.Trial_Alpha[0]));
        const double muStart = std::fabs(law.d.Trial_Alpha[0]);
        const double backNow = hardeningSlide(-muStart, muStart, muStart / 0.95);
        for (int k = 1; k <= 2000; ++k) {
            law.step({sign * dg, 0, 0});
            const double reached = k * dg - backNow;
            if (reached < 2e-3) continue;
            EXPECT_FALSE(law.d.pre_peak_commit);
            EXPECT_NEAR(sign * law.d.Trial_Alpha[0], SofteningSteps::softened(kappaStart + reached), 2e-4)
                << "cycle " << cycle << ", step " << k;
        }
    }
    // After 0.1 forward and 0.2 back and 0.2 forth, the friction is the law's
    // at no more than the slide on the bound: kappa1 + 0.4 - 2 back at most.
    EXPECT_GE(law.d.Trial_Alpha[0], SofteningSteps::softened(kappa1 + 0.4 - back) - 2e-4);
}

// The law of SofteningSteps along a path of gap strains, integrated in
// sub-steps of 1e-7 of gap strain, each slide direction M that of its
// sub-step: within the bound d alpha = dl ha (M - alpha / sat), dl = N0 dg /
// (N0 + 1 - alpha.M / sat), N0 = (1 + (alpha.M)^2)^-1/2, sat = mu / 0.95;
// where that would pass the bound mu, a return to it along the trial alpha
// + ha dg M, kappa growing by the return's plastic slide (|trial| - mu) / ha
// and mu = the law's friction at kappa. Returns alpha at each point.
std::vector<Vec3> lawAlongPath(const std::vector<Vec3>& points) {
    Vec3 alpha{};
    double mu = 0.6, kappa = -1.0;  // (before the peak)
    std::vector<Vec3> states{alpha};
    for (std::size_t k = 1; k < points.size(); ++k) {
        const double dx = points[k][0] - points[k - 1][0], dy = points[k][1] - points[k - 1][1];
        const double length = std::hypot(dx, dy);
        const int count = static_cast<int>(std::ceil(length / 1e-7));
        const double h = length / count, Mx = dx / length, My = dy / length;
        for (int i = 0; i < count; ++i) {
            const double a = alpha[0] * Mx + alpha[1] * My, sat = mu / 0.95;
            const double N0 = 1.0 / std::sqrt(1.0 + a * a), dl = N0 * h / (N0 + 1.0 - a / sat);
            const Vec3 hardened{alpha[0] + dl * 100.0 * (Mx - alpha[0] / sat), alpha[1] + dl * 100.0 * (My - alpha[1] / sat), 0};
            if (std::hypot(hardened[0], hardened[1]) < mu) {
                alpha = hardened;
                continue;
            }
            const Vec3 trial{alpha[0] + 100.0 * h * Mx, alpha[1] + 100.0 * h * My, 0};
            const double radial = std::hypot(trial[0], trial[1]);
            kappa = std::max(kappa, 0.0) + std::max(0.0, radial - mu) / 100.0;
            mu = SofteningSteps::softened(kappa);
            alpha = {mu * trial[0] / radial, mu * trial[1] / radial, 0};
        }
        states.push_back(alpha);
    }
    return states;
}

// Past the peak, paths turned from the softened bound follow the law along
// every step (lawAlongPath, to 1e-5 of the friction at each step's end), in
// steps of 1e-3 to 5e-2 of gap strain (0.01 to 0.5 mm on 10 mm): an L (0.1
// along t1, 0.3 along t2), a diagonal (0.1 along t1, 0.3 at 45 degrees) and
// a square of sides 0.1. A single return from the bound was 0.08 off at
// 1e-2 after the right angle, first order in the step. Along the L's and
// the diagonal's second leg the friction turns with the slide, its part
// across the new slide keeping its sign and shrinking every step to
// nothing; the stiffness across the slide of the turning step (central
// differences) is positive.
TEST(StressContactPeak, PathsTurnedPastThePeakFollowTheLawWhateverTheStep) {
    const double r = std::sqrt(0.5);
    const struct {
        const char* name;
        std::vector<std::pair<Vec3, double>> legs;
    } paths[] = {
        {"L", {{{1, 0, 0}, 0.1}, {{0, 1, 0}, 0.3}}},
        {"diagonal", {{{1, 0, 0}, 0.1}, {{r, r, 0}, 0.3}}},
        {"square", {{{1, 0, 0}, 0.1}, {{0, 1, 0}, 0.1}, {{-1, 0, 0}, 0.1}, {{0, -1, 0}, 0.1}}},
    };
    for (const auto& path : paths) {
        // The law at the ends of steps of 1e-3; a step of n times that ends
        // at every n-th of them.
        std::vector<Vec3> points{Vec3{}};
        for (const auto& [direction, length] : path.legs)
            for (int k = 0, count = static_cast<int>(std::lround(length / 1e-3)); k < count; ++k)
                points.push_back({points.back()[0] + 1e-3 * direction[0], points.back()[1] + 1e-3 * direction[1], 0});
        const std::vector<Vec3> model = lawAlongPath(points);
        for (int every : {1, 10, 20, 50}) {
            SCOPED_TRACE(std::string(path.name) + ", steps of " + std::to_string(every * 1e-3));
            SofteningSteps law;
            std::size_t at = 0;
            for (std::size_t leg = 0; leg < path.legs.size(); ++leg) {
                const Vec3& direction = path.legs[leg].first;
                const int count = static_cast<int>(std::lround(path.legs[leg].second / (every * 1e-3)));
                const Vec3 step{every * 1e-3 * direction[0], every * 1e-3 * direction[1], 0};
                // Across the leg's slide: (d1, -d0).
                auto across = [&] { return law.d.Alpha[0] * direction[1] - law.d.Alpha[1] * direction[0]; };
                const bool turned = leg == 1 && path.legs.size() == 2;
                if (turned) {
                    ASSERT_FALSE(law.d.pre_peak_commit);
                    const double h = 1e-9;
                    auto stressAcross = [&](double e) {
                        ContactData copy = law.d;
                        Vec3 t{}, slip{};
                        Mat3 C{};
                        HardSofteningShear::apply(copy, 1e8, -1e5, {step[0] + e * direction[1], step[1] - e * direction[0], 0}, t,
                                                  C, slip);
                        return t[0] * direction[1] - t[1] * direction[0];
                    };
                    EXPECT_GT((stressAcross(h) - stressAcross(-h)) / (2.0 * h), 0.0) << "the stiffness across the slide";
                }
                double before = across();
                for (int k = 0; k < count; ++k) {
                    law.step(step);
                    at += every;
                    const Vec3& a = law.d.Alpha;
                    EXPECT_LT(std::hypot(a[0] - model[at][0], a[1] - model[at][1]), 1e-5)
                        << "point " << at << ": (" << a[0] << ", " << a[1] << ") against (" << model[at][0] << ", "
                        << model[at][1] << ")";
                    if (!turned) continue;
                    const double now = across();
                    EXPECT_GE(now, -1e-15) << "point " << at << ": the part across flipped";
                    EXPECT_TRUE(now < before || std::fabs(now) <= 1e-15) << "point " << at << ": " << now << " after " << before;
                    before = now;
                }
                if (turned) {
                    EXPECT_LT(before, 1e-3 * std::hypot(law.d.Alpha[0], law.d.Alpha[1]));
                }
            }
            EXPECT_EQ(at, points.size() - 1);
        }
    }
    // Single long steps, each slide on the bound in at most 32 sub-steps: 0.1
    // along t1 in one step, then 0.5 at 100 degrees from it in one, or 1.5e-2
    // at 30 degrees in five (within the turn's transient, which decays over
    // some 5e-3).
    for (const auto& [degrees, length, count] : {std::tuple{100.0, 0.5, 1}, std::tuple{30.0, 1.5e-2, 5}}) {
        SCOPED_TRACE("turned by " + std::to_string(degrees));
        const double c = std::cos(degrees * M_PI / 180.0), s = std::sin(degrees * M_PI / 180.0);
        std::vector<Vec3> points{Vec3{}, Vec3{0.1, 0, 0}};
        for (int k = 1; k <= count; ++k) points.push_back({0.1 + k * c * length / count, k * s * length / count, 0});
        const std::vector<Vec3> model = lawAlongPath(points);
        SofteningSteps law;
        for (std::size_t k = 1; k < points.size(); ++k) {
            law.step({points[k][0] - points[k - 1][0], points[k][1] - points[k - 1][1], 0});
            const Vec3& a = law.d.Alpha;
            EXPECT_LT(std::hypot(a[0] - model[k][0], a[1] - model[k][1]), 1e-5)
                << "point " << k << ": (" << a[0] << ", " << a[1] << ") against (" << model[k][0] << ", " << model[k][1] << ")";
        }
    }
}

// A back stress across the slide, or a slide that turns before the peak,
// hardens by the law's rate along each step, whatever the step: a sideways
// slide of 1e-7 before a push in steps of 2e-2 meets the straight slide's
// closed form (hardeningSlide inverted: 0.563604 at 2e-2, then the
// softening curve: 0.523009 at 4e-2 to 0.432437 at 1e-1, the
// sideways back stress of some 5e-6 changing them by less than 1e-6); paths
// turned by 90 and 45 degrees at 1e-2 and 2.5e-2 (before the peak at
// 2.53e-2), in steps of 1e-2 to 2.5e-2, meet the law integrated in steps of
// 1e-7 (lawAlongPath) to 1e-5 before the peak and past it; a reversal whose
// slide carries a lateral round-off goes down the curve as an exact one.
TEST(StressContactPeak, ASlideWithABackStressAcrossItOrTurnedBeforeThePeakHardensAsTheLaw) {
    {
        SofteningSteps law;
        law.step({0, 1e-7, 0});
        ASSERT_GT(std::fabs(law.d.Alpha[1]), 1e-6);
        // The straight slide's peak at the slide hardeningSlide(0, 0.6, sat).
        const double toPeak = hardeningSlide(0.0, 0.6, 0.6 / 0.95);
        EXPECT_NEAR(toPeak, 2.52631e-2, 1e-7);
        const double expected[] = {0.563604, SofteningSteps::softened(4e-2 - toPeak), SofteningSteps::softened(6e-2 - toPeak),
                                   SofteningSteps::softened(8e-2 - toPeak), SofteningSteps::softened(1e-1 - toPeak)};
        EXPECT_NEAR(expected[1], 0.523009, 1e-6);
        EXPECT_NEAR(expected[4], 0.432437, 1e-6);
        for (int i = 1; i <= 5; ++i) {
            law.step({2e-2, 0, 0});
            EXPECT_NEAR(std::hypot(law.d.Alpha[0], law.d.Alpha[1]), expected[i - 1], 2e-6) << "step " << i;
        }
    }
    {
        // A reversal past the peak whose slide carries a lateral drift of
        // round-off (1e-18 against 1e-2): back through zero and on down the
        // curve from the kappa reached, -0.407225 after 0.1 forth and 0.3
        // back in steps of 0.1, as along the axis exactly.
        SofteningSteps law;
        for (int k = 0; k < 4; ++k) law.step({2.5e-2, k == 3 ? 1e-18 : 0.0, 0});
        const double mu1 = law.d.Alpha[0];
        const double expected = -SofteningSteps::softened(SofteningSteps::kappaOf(mu1) + 0.3 - hardeningSlide(-mu1, mu1, mu1 / 0.95));
        EXPECT_NEAR(expected, -0.407225, 1e-6);
        for (int k = 0; k < 3; ++k) law.step({-0.1, 1e-18, 0});
        EXPECT_NEAR(law.d.Alpha[0], expected, 1e-6);
    }
    for (double turnAt : {1e-2, 2.5e-2}) {
        for (double degrees : {90.0, 45.0}) {
            for (double dg : {1e-2, 1.25e-2, 2.5e-2}) {
                const int before = static_cast<int>(std::lround(turnAt / dg));
                if (std::fabs(before * dg - turnAt) > 1e-12) continue;
                SCOPED_TRACE("turn " + std::to_string(degrees) + " at " + std::to_string(turnAt) + ", step " + std::to_string(dg));
                const double angle = degrees * M_PI / 180.0;
                std::vector<Vec3> points{Vec3{}};
                for (int k = 1; k <= before + static_cast<int>(std::lround(0.1 / dg)); ++k) {
                    const Vec3& last = points.back();
                    points.push_back(k <= before ? Vec3{last[0] + dg, 0, 0}
                                                 : Vec3{last[0] + dg * std::cos(angle), last[1] + dg * std::sin(angle), 0});
                }
                const std::vector<Vec3> model = lawAlongPath(points);
                SofteningSteps law;
                bool peakPassed = false;
                for (std::size_t k = 1; k < points.size(); ++k) {
                    law.step({points[k][0] - points[k - 1][0], points[k][1] - points[k - 1][1], 0});
                    const Vec3& a = law.d.Alpha;
                    peakPassed = peakPassed || !law.d.pre_peak_commit;
                    const double off = std::hypot(a[0] - model[k][0], a[1] - model[k][1]);
                    EXPECT_LT(off, 1e-5)
                        << "step " << k << ": (" << a[0] << ", " << a[1] << ") against (" << model[k][0] << ", " << model[k][1] << ")";
                }
                EXPECT_TRUE(peakPassed);
            }
        }
    }
}

// The peak friction of the worked example's law at the pressure s:
// P(s) = min(0.6, max(0.4, 0.6 - 0.1 ln(s / 1e5))).
double peakAt(double s) { return std::min(0.6, std::max(0.4, 0.6 - 0.1 * std::log(s / 1e5))); }

// The law moves the back stress with the slide alone: a step in which only
// the normal pressure changes leaves it where it is, before the peak and
// past it, at a peak that does not depend on the pressure (below 100 kPa:
// 1e5 to 5e4 and back, three times, in steps of 5e3) and at one that does
// (from 2e5 up to 3e5 and back, three times): there a rise that lowers the
// softened bound r + (P(s) - r) (mu0 - r) / (P0 - r) below the back stress
// puts it on the bound without softening, and the fall after leaves it
// there. Before, every fall of a held slide's pressure counted the excess of
// |trial| / sigma over the bound as softening (0.48586 held past the peak
// lost 0.007 a cycle), and a rise turned the back stress against the slide.
TEST(StressContactPeak, APressureChangeAloneMovesNoBackStress) {
    for (double held : {1e-2, 5e-2}) {
        SCOPED_TRACE("held at " + std::to_string(held));
        SofteningSteps law;
        for (int k = 0; k < 10; ++k) law.step({held / 10, 0, 0});
        const Vec3 alpha = law.d.Alpha;
        const bool before = law.d.pre_peak_commit;
        EXPECT_EQ(before, held < 2.52631e-2);
        for (int cycle = 0; cycle < 3; ++cycle)
            for (int k = 1; k <= 20; ++k) {
                const double sigma = 1e5 - 5e3 * (k <= 10 ? k : 20 - k);
                law.step({0, 0, 0}, sigma);
                EXPECT_NEAR(law.d.Alpha[0], alpha[0], 1e-14) << "cycle " << cycle << ", step " << k;
                EXPECT_EQ(law.d.Alpha[1], 0.0);
                EXPECT_NEAR(law.t[0], sigma * alpha[0], 1e-9 * sigma) << "the stress is sigma alpha";
                EXPECT_EQ(law.d.pre_peak_commit, before);
            }
    }
    {
        // Past the peak at 2e5: straight, the peak P0 = P(2e5) met at the
        // closed form's slide, then softening along P0 - (P0 - r) (2/pi)^2
        // arctan(100 kappa)^2.
        SofteningSteps law;
        law.step({0, 0, 0}, 2e5);
        for (int k = 0; k < 50; ++k) law.step({1e-3, 0, 0}, 2e5);
        const double P0 = peakAt(2e5), toPeak = hardeningSlide(0.0, P0, P0 / 0.95);
        const double mu0 = P0 - (P0 - 0.4) * (4.0 / (M_PI * M_PI)) * std::pow(std::atan(100.0 * (5e-2 - toPeak)), 2.0);
        ASSERT_NEAR(law.d.Alpha[0], mu0, 1e-6);
        const double start = law.d.Alpha[0];
        double expected = start;
        for (int cycle = 0; cycle < 3; ++cycle)
            for (int k = 1; k <= 20; ++k) {
                const double sigma = 2e5 + 1e4 * (k <= 10 ? k : 20 - k);
                law.step({0, 0, 0}, sigma);
                expected = std::min(expected, 0.4 + (peakAt(sigma) - 0.4) * (start - 0.4) / (P0 - 0.4));
                EXPECT_NEAR(law.d.Alpha[0], expected, 1e-12) << "cycle " << cycle << ", step " << k;
                EXPECT_FALSE(law.d.pre_peak_commit);
            }
        EXPECT_NEAR(expected, 0.4 + (peakAt(3e5) - 0.4) * (start - 0.4) / (P0 - 0.4), 1e-15);
    }
}

// The slide of a step is its tangential gap increment, whatever the normal
// pressure does in the step: below 100 kPa the law does not depend on the
// pressure, so paths slid while it changes meet the law of a constant one
// (lawAlongPath, to 1e-5 of the friction): straight, turned before the
// peak (at 1e-2, by 90 degrees) and turned past it (the L of 0.1 along t1
// and 0.1 along t2), in steps of 1e-4 and 1e-3 of gap strain, with the
// pressure swinging by 1 % step to step and falling from 1e5 to 4e4 over
// the path. Before, the step's slide was taken from the stress relative to
// sigma alpha, which a change of pressure turns by (sigma_commit - sigma)
// alpha: 1 % of a back stress of 0.5 turned a slide of 5e-5 around, and on
// a block slid at 23.5 kPa a pressure rising threefold in four steps of
// 1e-3 left the back stress at 0.388 where the law gives 0.414.
TEST(StressContactPeak, ASlideWhileThePressureChangesFollowsTheLaw) {
    const struct {
        const char* name;
        std::vector<std::pair<Vec3, double>> legs;
    } paths[] = {
        {"straight", {{{1, 0, 0}, 0.06}}},
        {"turned before the peak", {{{1, 0, 0}, 0.01}, {{0, 1, 0}, 0.05}}},
        {"turned past the peak", {{{1, 0, 0}, 0.1}, {{0, 1, 0}, 0.1}}},
    };
    for (const auto& path : paths)
        for (double dg : {1e-4, 1e-3}) {
            std::vector<Vec3> points{Vec3{}};
            for (const auto& [direction, length] : path.legs)
                for (int k = 0, count = static_cast<int>(std::lround(length / dg)); k < count; ++k)
                    points.push_back({points.back()[0] + dg * direction[0], points.back()[1] + dg * direction[1], 0});
            const std::vector<Vec3> model = lawAlongPath(points);
            for (const char* pressure : {"swinging", "falling"}) {
                SCOPED_TRACE(std::string(path.name) + ", steps of " + std::to_string(dg) + ", the pressure " + pressure);
                SofteningSteps law;
                const std::size_t n = points.size() - 1;
                double worst = 0.0;
                for (std::size_t k = 1; k <= n; ++k) {
                    const double sigma = std::string(pressure) == "swinging" ? 1e5 * (1.0 - 0.01 * (k % 2))
                                                                             : 1e5 - 6e4 * static_cast<double>(k) / n;
                    law.step({points[k][0] - points[k - 1][0], points[k][1] - points[k - 1][1], 0}, sigma);
                    const Vec3& a = law.d.Alpha;
                    worst = std::max(worst, std::hypot(a[0] - model[k][0], a[1] - model[k][1]));
                    ASSERT_LT(worst, 1e-5) << "point " << k << ": (" << a[0] << ", " << a[1] << ") against ("
                                           << model[k][0] << ", " << model[k][1] << ")";
                    EXPECT_NEAR(law.t[0], sigma * a[0], 1e-9 * sigma);
                }
            }
        }
}

// Past the peak, the softening goes on along the curve of the peak at the
// pressure of the step, P(s) - (P(s) - r) (2/pi)^2 arctan(100 kappa)^2,
// kappa the slide on the bound since the peak: a straight slide at 1.5e5 to
// 4e-2 of gap strain, then the pressure raised to 3e5 in the next step or
// over the next 20, sliding on to 6e-2 in steps of 1e-3. The bound falls all
// the way, so the back stress stays on it: 0.42809 at 6e-2 whatever the
// steps (on a block, the softening along the committed pressure's curve
// ended at 0.43511 and 0.43152).
TEST(StressContactPeak, SofteningUnderARisingPressureFollowsTheCurveOfItsPeak) {
    const double P0 = peakAt(1.5e5), toPeak = hardeningSlide(0.0, P0, P0 / 0.95);
    auto onBound = [](double s, double kappa) {
        return 0.4 + (peakAt(s) - 0.4) * (1.0 - (4.0 / (M_PI * M_PI)) * std::pow(std::atan(100.0 * kappa), 2.0));
    };
    EXPECT_NEAR(onBound(3e5, 6e-2 - toPeak), 0.42809, 1e-5);
    for (int over : {1, 20}) {
        SCOPED_TRACE("the rise over " + std::to_string(over) + " steps");
        SofteningSteps law;
        law.step({0, 0, 0}, 1.5e5);
        for (int k = 0; k < 40; ++k) law.step({1e-3, 0, 0}, 1.5e5);
        ASSERT_NEAR(law.d.Alpha[0], onBound(1.5e5, 4e-2 - toPeak), 1e-6);
        for (int k = 1; k <= 20; ++k) {
            const double sigma = 1.5e5 + 1.5e5 * std::min(1.0, static_cast<double>(k) / over);
            law.step({1e-3, 0, 0}, sigma);
            EXPECT_NEAR(law.d.Alpha[0], onBound(sigma, 4e-2 + k * 1e-3 - toPeak), 1e-6) << "step " << k;
            EXPECT_NEAR(law.d.Alpha[1], 0.0, 1e-15);
        }
    }
}

// A straight slide past the peak while the pressure falls, the peak and the
// softened bound rising with it: the law integrated in sub-steps of 1e-7 of
// gap strain, the pressure linear along the slide. Each sub-step takes the
// bound P(s) - (P(s) - r) (2/pi)^2 arctan(100 kappa)^2 of its end's pressure
// with the committed kappa; a back stress above it is put on it, one below
// it hardens towards it at the law's rate (dl ha (1 - a / sat), sat = bound /
// 0.95) and the rest of the sub-step's slide, once on it, softens it (kappa
// grows by that rest). Slid at s0 to 3e-2, the pressure moved to s1 over the
// next 1.5e-2 and held to 6e-2, in steps of 5e-3, 1e-3 and 2e-4: each step's
// end within the bound of its size of the law. A fall taken at the step's
// end pressure for the whole slide raised the bound at the step's start and
// hardened where the law softens, an error of the order of the step: at
// worst 9.2e-3 at steps of 5e-3 (0.518 for 0.525 where the fall ends),
// 3.0e-3 at 1e-3, 6.8e-4 at 2e-4 (now 7.5e-4, 1.4e-4, 6.8e-5). A rise lowers
// the bound, which the back stress follows, and is exact.
TEST(StressContactPeak, ASlideWhileThePressureFallsPastThePeakFollowsTheLaw) {
    auto bound = [](double s, double kappa) {
        return kappa < 0.0 ? peakAt(s)
                           : 0.4 + (peakAt(s) - 0.4) * (1.0 - (4.0 / (M_PI * M_PI)) * std::pow(std::atan(100.0 * kappa), 2.0));
    };
    const struct {
        double s0, s1;
    } cases[] = {{1.5e5, 6e4}, {3e5, 1.5e5}, {6e4, 2.5e5}};
    const struct {
        double dg, within;
    } steps[] = {{5e-3, 1.2e-3}, {1e-3, 2.5e-4}, {2e-4, 1e-4}};
    for (const auto& c : cases) {
        auto pressureAt = [&](double g) { return c.s0 + (c.s1 - c.s0) * std::clamp((g - 3e-2) / 1.5e-2, 0.0, 1.0); };
        // The law at every 1e-4 of gap strain.
        std::vector<double> model{0.0};
        {
            double a = 0.0, kappa = -1.0;
            const double h = 1e-7;
            for (int i = 1; i <= 600000; ++i) {
                const double s = pressureAt(i * h), b = bound(s, kappa), sat = b / 0.95;
                a = std::min(a, b);
                const double N0 = 1.0 / std::sqrt(1.0 + a * a), rate = 100.0 * N0 * (1.0 - a / sat) / (N0 + 1.0 - a / sat);
                if (a + rate * h < b) {
                    a += rate * h;
                } else {
                    kappa = std::max(kappa, 0.0) + h - (b - a) / rate;
                    a = bound(s, kappa);
                }
                if (i % 1000 == 0) model.push_back(a);
            }
        }
        for (const auto& step : steps) {
            SCOPED_TRACE("from " + std::to_string(c.s0) + " to " + std::to_string(c.s1) + " Pa, steps of " +
                         std::to_string(step.dg));
            SofteningSteps law;
            law.step({0, 0, 0}, c.s0);
            const int n = static_cast<int>(std::lround(6e-2 / step.dg)), every = static_cast<int>(std::lround(step.dg / 1e-4));
            double worst = 0.0;
            for (int k = 1; k <= n; ++k) {
                law.step({step.dg, 0, 0}, pressureAt(k * step.dg));
                worst = std::max(worst, std::fabs(law.d.Alpha[0] - model[k * every]));
                EXPECT_NEAR(law.d.Alpha[1], 0.0, 1e-15);
            }
            EXPECT_LT(worst, step.within);
        }
    }
}

// A hardening-softening contact pressed at 1e5 Pa (peak friction 0.6, ha =
// 100, Sb = 100, n = 2) slid along t1 from no shear, its peak at the slide
// hardeningSlide(0, 0.6) = 2.52631e-2. The largest step that resolves the
// peak, by hand: the law hardens by the last 1 % to it (0.594 to 0.6) over
// hardeningSlide(0.594, 0.6) = 1.16853e-3 of gap strain and softens by the
// first 1 % past it over tan(sqrt(0.006 / (0.2 (2/pi)^2))) / 100 =
// 2.78988e-3: 3.95841e-3 (3.3 times the 0.2 x 0.6 / ha = 1.2e-3 that a
// single linear step would need). Steps of that slide, whatever share of one
// the first step takes (the peak's place in a step), keep a step's end within
// 1 % of the peak and the contact no record. Steps of three times it, the
// peak in the middle of one, miss it by more, and so does a step of 1.01
// times it whose ends lie 1.01 times each part's slide from the peak: the
// contact keeps the step, with the friction it held (the larger of its
// ends'), the peak, the slide and the resolving slide. Taking the record
// clears it.
TEST(StressContactPeak, AStepThatPassesThePeakBeyondWhatItResolvesIsKept) {
    const double sat = 0.6 / 0.95, toPeak = hardeningSlide(0.0, 0.6, sat);
    const double hardening = hardeningSlide(0.594, 0.6, sat);
    const double softening = std::tan(std::sqrt(0.006 / (0.2 * 4.0 / (M_PI * M_PI)))) / 100.0;
    const double resolving = hardening + softening;
    EXPECT_NEAR(toPeak, 2.52631e-2, 1e-7);
    EXPECT_NEAR(hardening, 1.16853e-3, 1e-8);
    EXPECT_NEAR(softening, 2.78988e-3, 1e-8);
    auto slide = []<class Contact>(const char* name, const std::vector<double>& ends) {
        SCOPED_TRACE(std::string(name));
        StressPair<Contact> pair;
        pair.move({0, 0, -1e-3});
        pair.commit();
        double held = 0.0;
        for (double end : ends) {
            pair.move({end, 0, -1e-3});
            pair.commit();
            const Vec3& alpha = pair.contact->data().Alpha;
            held = std::max(held, std::hypot(alpha[0], alpha[1]));
        }
        EXPECT_FALSE(pair.contact->data().pre_peak_commit) << "the peak was passed";
        const FrictionPeakPassage passage = pair.contact->takePeakPassage();
        EXPECT_FALSE(pair.contact->takePeakPassage().passed) << "taken once";
        return std::pair{held, passage};
    };
    for (const char* name : {"hard", "soft"}) {
        auto run = [&](const std::vector<double>& ends) {
            return std::string(name) == "hard" ? slide.template operator()<HardContact_NLHSPSM>(name, ends)
                                               : slide.template operator()<SoftContact_NLHSPSM>(name, ends);
        };
        for (double first = 0.05; first < 1.0; first += 0.1) {
            SCOPED_TRACE("advised steps, the first " + std::to_string(first) + " of one");
            std::vector<double> ends{first * resolving};
            while (ends.back() < toPeak + 4.0 * resolving) ends.push_back(ends.back() + resolving);
            const auto [held, passage] = run(ends);
            EXPECT_GT(held, 0.99 * 0.6);
            EXPECT_FALSE(passage.passed);
        }
        const double three = 3.0 * resolving;
        for (const auto& ends : {std::vector<double>{toPeak - 0.5 * three, toPeak + 0.5 * three, toPeak + 1.5 * three},
                                 std::vector<double>{toPeak - 1.01 * hardening, toPeak + 1.01 * softening, toPeak + 0.1}}) {
            const double step = ends[1] - ends[0];
            SCOPED_TRACE("a step of " + std::to_string(step / resolving) + " times the advised one");
            const auto [held, passage] = run(ends);
            EXPECT_LT(held, 0.99 * 0.6);
            ASSERT_TRUE(passage.passed);
            EXPECT_DOUBLE_EQ(passage.peak, 0.6);
            EXPECT_NEAR(passage.reached, held, 1e-12);
            EXPECT_NEAR(passage.shortfall(), (0.6 - held) / 0.6, 1e-12);
            EXPECT_NEAR(passage.slide, step, 1e-12 * step);
            EXPECT_DOUBLE_EQ(passage.shearZone, 1.0);
            EXPECT_NEAR(passage.resolving, resolving, 1e-12);
            EXPECT_NEAR(passage.resolving, 3.95841e-3, 1e-8);
        }
    }
}

// P(s) = min(mu_lim, max(mu_r, mu_lim - r_d ln(s / 1e5))).
TEST(StressContactWorkedExamples, PeakFrictionOfTheNormalPressure) {
    ContactData d;
    d.mu_p_limit = 0.6;
    d.mu_p_decay_rate = 0.1;
    d.friction_ratio = 0.4;
    const struct {
        double s, P;
    } cases[] = {
        {5e4, 0.6}, {1e5, 0.6}, {1e5 * std::exp(1.0), 0.5}, {1e5 * std::exp(2.0) * 1.01, 0.4}, {1e7, 0.4},
        {0.0, 0.6}, {-3e4, 0.6},  // no pressure: the limit
    };
    for (const auto& c : cases) EXPECT_NEAR(HardSofteningShear::peakFriction(d, c.s), c.P, 1e-14) << c.s;
    d.mu_p_decay_rate = 0.0;
    for (double s : {0.0, 1e5, 1e9}) EXPECT_DOUBLE_EQ(HardSofteningShear::peakFriction(d, s), 0.6) << s;
}

// ------------------------------------------------------------------ soft normal law

TEST(StressContactSoftLaw, StressOfTheGapStrainAndTheCap) {
    // kn0 = 1e7, s = 10, kmax = 1e8: the cap at the root of e^x (1 + x) = 10,
    // over s.
    double x = 1.0;
    for (int i = 0; i < 100; ++i) x -= (std::exp(x) * (1 + x) - 10.0) / (std::exp(x) * (2 + x));
    const double delmax = -x / 10.0;
    double numbers[SoftContact_LEPPSM::numArguments] = {1e7, 10.0, 1e8, 1e7, 0.0, 0.0, 0.4, 0.5, 0.0, 0.0, 1.0};
    StressPair<SoftContact_LEPPSM> pair(numbers);
    EXPECT_NEAR(pair.contact->data().delmax, -0.14191633, 1e-7);
    EXPECT_NEAR(pair.contact->data().delmax, delmax, 1e-12);
    const double kn0 = 1e7, kmax = 1e8;
    auto law = [&](double g) {
        return g > delmax ? kn0 * g * std::exp(-10.0 * g)
                          : kn0 * delmax * std::exp(-10.0 * delmax) + kmax * (g - delmax);
    };
    for (double g : {0.0, -0.01, -0.1, -0.14, -0.15, -0.3}) {
        pair.move({0, 0, 0.5 * g});  // gap strain g over the 0.5 m zone
        EXPECT_NEAR(pair.local()[2], law(g), 1e-9 * std::fabs(law(g)) + 1e-9) << g;
        const double tangent = g > delmax ? kn0 * std::exp(-10.0 * g) * (1 - 10.0 * g) : kmax;
        EXPECT_NEAR(pair.contact->data().C[2][2], tangent, 1e-9 * tangent) << g;
    }
    // Both branches meet at the cap.
    EXPECT_NEAR(law(delmax * (1 + 1e-12)), law(delmax * (1 - 1e-12)), 1e-3);
}

// ------------------------------------------------------------------ tangent

// Central differences of the resisting force, from a state committed
// pressed and sliding along t1, at trial states of stick and slip, the
// pressure changing or not: the shear modulus follows the predicted
// pressure, so that in stick the shear stress changes with the normal gap
// (by -kn (kt / 1e5) delg_s), and a slide across the committed one turns
// with it.
template <class Contact>
void leppsmTangent(const std::string& name) {
    struct Case {
        const char* state;
        Vec3 committed, trial;
        bool slides;
    } cases[] = {
        {"stick", {0.0, 0.0, -1e-3}, {0.0, 0.0, -1.2e-3}, false},
        {"stick, sliding on while the pressure changes", {0.0, 0.0, -1e-3}, {1e-3, 5e-4, -1.2e-3}, false},
        {"slip from no shear", {0.0, 0.0, -1e-3}, {6e-3, 4e-3, -1.1e-3}, true},
        {"slip along the committed slip", {6e-3, 0.0, -1e-3}, {9e-3, 0.0, -0.9e-3}, true},
        {"slip across the committed slip, the pressure changing", {6e-3, 0.0, -1e-3}, {7e-3, 3e-3, -1.1e-3}, true},
    };
    for (const Case& c : cases) {
        double numbers[Contact::numArguments];
        numbersOf<Contact>(numbers, {1.0, 2.0, 2.0});
        StressPair<Contact> pair(numbers, 0.3);
        const Mat3& L = pair.contact->data().L;
        auto global = [&](Vec3 local) { return contact::timesTransposed(L, local); };
        pair.move(global({0, 0, c.committed[2]}));
        pair.commit();
        pair.move(global(c.committed));
        pair.commit();
        expectTangentMatchesDifferences(pair, global(c.trial), 1e-10, name + ", " + c.state);
        pair.move(global(c.trial));
        EXPECT_EQ(contact::norm(pair.contact->data().g_plastic_incr) > 0.0, c.slides) << name << ", " << c.state;
    }
}

TEST(StressContactTangent, ElasticPerfectlyPlasticAgreesWithCentralDifferences) {
    leppsmTangent<HardContact_LEPPSM>("HardContact_LEPPSM");
    leppsmTangent<SoftContact_LEPPSM>("SoftContact_LEPPSM");
}

// Central differences of the resisting force of the hardening laws, with a
// contact plane of its own and an area of 0.3 m^2, from a committed slide
// along t1 of a gap strain 2e-3 (or of 0.06, past the peak of a softening
// law): on along the slide, across it, back against it, the pressure
// changing in each (at the committed pressure exactly the step starts on
// the point-sized surface, whose flow normal there differs by some 1e-6
// from the one a step starting off it takes). Past the peak the friction
// softens: the stiffness along the slide is negative.
template <class Contact>
void hardeningTangent(const std::string& name) {
    constexpr bool softening = Contact::ShearPolicy::softening;
    struct Case {
        const char* state;
        double slid;  // the committed slide, in steps of 1e-3
        Vec3 trial;   // beyond the committed slide
    } cases[] = {
        {"on along the slide", 2, {1e-3, 0, -5e-5}},
        {"across the slide, the pressure changing", 2, {5e-4, 1e-3, -1e-4}},
        {"back against the slide", 2, {-1e-3, 0, 1e-4}},
        {"past the peak, on along the slide", 60, {1e-3, 2e-4, -5e-5}},
    };
    for (const Case& c : cases) {
        if (c.slid > 10 && !softening) continue;
        SCOPED_TRACE(name + ", " + c.state);
        double numbers[Contact::numArguments];
        numbersOf<Contact>(numbers, {1.0, 2.0, 2.0});
        StressPair<Contact> pair(numbers, 0.3);
        const Mat3& L = pair.contact->data().L;
        auto global = [&](Vec3 local) { return contact::timesTransposed(L, local); };
        pair.move(global({0, 0, -1e-3}));
        pair.commit();
        for (int k = 1; k <= c.slid; ++k) {
            pair.move(global({k * 1e-3, 0, -1e-3}));
            pair.commit();
        }
        const double at = c.slid * 1e-3;
        const Vec3 trial{at + c.trial[0], c.trial[1], -1e-3 + c.trial[2]};
        expectTangentMatchesDifferences(pair, global(trial), 1e-10, name + ", " + c.state);
        if (c.slid > 10) {
            pair.move(global(trial));
            EXPECT_FALSE(pair.contact->data().pre_peak);
            EXPECT_LT(pair.contact->data().C[0][0], 0.0) << "softening along the slide";
        }
    }
}

TEST(StressContactTangent, HardeningLawsAgreeWithCentralDifferences) {
    hardeningTangent<HardContact_NLHPSM>("HardContact_NLHPSM");
    hardeningTangent<HardContact_NLHSPSM>("HardContact_NLHSPSM");
    hardeningTangent<SoftContact_NLHPSM>("SoftContact_NLHPSM");
    hardeningTangent<SoftContact_NLHSPSM>("SoftContact_NLHSPSM");
}

// ------------------------------------------------------------------ mended faults

TEST(StressContactMends, ASidewaysMoveOfTheSoftHardeningContactStaysSmall) {
    // Sliding along t1 with a back stress of about 0.19; a sideways move of
    // 1e-10 of the gap strain turns the stress by the same small amount, on
    // the side of the move.
    double numbers[SoftContact_NLHPSM::numArguments] = {1e9, 10.0, 1e10, 1e7, 0.0, 0.0, 0.4, 1.0, 0.0, 0.0, 1.0};
    StressPair<SoftContact_NLHPSM> pair(numbers);
    pair.move({0, 0, -1e-4});
    pair.commit();
    pair.move({2e-5, 0, -1e-4});
    pair.commit();
    pair.move({4e-5, 0, -1e-4});
    const Vec3 straight = pair.local();
    for (double h : {-1e-10, 1e-10}) {
        pair.move({4e-5, h, -1e-4});
        EXPECT_NEAR(pair.local()[0], straight[0], 1e-7 * straight[0]) << h;
        EXPECT_GT(pair.local()[1] * h, 0.0) << h;
        EXPECT_LT(std::fabs(pair.local()[1]), 1e-4 * straight[0]) << h;
    }
}

TEST(StressContactMends, AnUpdateWithoutNumbersFailsWithoutEndingTheRun) {
    StressPair<HardContact_LEPPSM> pair;
    pair.set(2, {1e-3, 0, -1e300});
    EXPECT_EQ(pair.contact->update(), -1);
    pair.set(2, {1e-3, 0, -1e-3});
    EXPECT_EQ(pair.contact->update(), 0);
}

// ------------------------------------------------------------------ a step, whatever its iterations

// A Newton step may try gaps far from the one it ends at: a large predictor,
// then corrections. Pressed by 1e5 Pa (normal gap strain -1e-3, kn = 1e8,
// the soft laws linear at kn0 = 1e8), each class steps to the same gap
// straight and through such iterates, and commits the state of the gap
// alone, by hand:
//  - slid by 1e-3 from no shear: the hardening laws' back stress (the
//    single linear step's (kt / 1e5) 1e-3 / 2 = 0.05, integrated below) and
//    t_s = 1e5 times it, the Coulomb law's
//    stick G 1e-3 = 1e4 Pa (G = 1e5 kt / 1e5 Pa), before the peak P(1e5) =
//    0.6;
//  - pressed to 1.2e5 Pa without a slide: no shear, before the peak P =
//    0.6 - 0.1 ln 1.2;
//  - opened after that slide: no stress, and the slide's back stress and
//    peak kept, which the contact meets when it closes again.
// The hardening laws harden a straight slide by the rate's integral (see
// HardeningSofteningHardContactBeforeThePeak): 0.0489881042394 for that
// slide at the softening laws' saturation 0.6 / 0.95, 0.0483967072827 at the
// hardening-only laws' mu_r = 0.4, where the single linear step gives 0.05.
TEST(StressContactPath, AStepCommitsTheStateOfItsGapWhateverItsIterations) {
    struct Case {
        const char* step;
        bool slidFirst;
        Vec3 end;
        Vec3 hardeningStress, coulombStress, alpha;
        double peak;
    } cases[] = {
        {"slid from no shear", false, {1e-3, 0, -1e-3}, {5e3, 0, -1e5}, {1e4, 0, -1e5}, {0.05, 0, 0}, 0.6},
        {"pressed on", false, {0, 0, -1.2e-3}, {0, 0, -1.2e5}, {0, 0, -1.2e5}, {0, 0, 0}, 0.6 - 0.1 * std::log(1.2)},
        {"opened after a slide", true, {2e-3, 0, 1e-3}, {0, 0, 0}, {0, 0, 0}, {0.05, 0, 0}, 0.6},
    };
    const struct {
        const char* name;
        std::vector<Vec3> tried;
    } paths[] = {
        {"straight", {}},
        {"a predictor far past the peak, then back", {{0.1, 0.02, -1e-3}}},
        {"past the peak, through the committed gap, beside it",
         {{0.1, 0.02, -1e-3}, {1e-3, 0, -1e-3}, {0.05, -0.03, -1.1e-3}}},
        {"past the peak, then opened", {{0.1, 0.02, -1e-3}, {3e-3, 0, 2e-3}}},
    };
    forEachClass([&]<class Contact>() {
        // The hardening laws are those with a back stress (and a peak or none).
        constexpr bool hardening = requires { Contact::ShearPolicy::softening; };
        for (const Case& c : cases)
            for (const auto& path : paths) {
                SCOPED_TRACE(Contact::ClassTraits::name + std::string(", ") + c.step + ", " + path.name);
                StressPair<Contact> pair;
                stepThrough(pair, {}, {0, 0, -1e-3});
                if (c.slidFirst) stepThrough(pair, {}, {1e-3, 0, -1e-3});
                stepThrough(pair, path.tried, c.end);
                const ContactData& d = pair.contact->data();
                Vec3 stress = hardening ? c.hardeningStress : c.coulombStress, alpha = c.alpha;
                if constexpr (requires { Contact::ShearPolicy::softening; }) {
                    // The rate's integral at the saturation of each law.
                    constexpr double integrated =
                        (Contact::ShearPolicy::softening ? 0.0489881042394 : 0.0483967072827) / 0.05;
                    stress[0] *= integrated;
                    alpha[0] *= integrated;
                }
                expectRow(d.tA, stress, "stress", 1e-9);
                if constexpr (hardening) expectRow(d.Alpha, alpha, "back stress", 1e-9);
                if constexpr (requires { Contact::ShearPolicy::softening; }) {
                    if constexpr (Contact::ShearPolicy::softening) {
                        EXPECT_TRUE(d.pre_peak_commit);
                        EXPECT_NEAR(d.mu_p_commit, c.peak, 1e-12);
                    }
                }
            }
    });
}

TEST(StressContactMends, RevertsRestoreTheBackStressAndPeak) {
    StressPair<HardContact_NLHSPSM> pair;
    pair.move({0, 0, -1e-3});
    pair.commit();
    pair.move({1e-3, 0, -1e-3});
    pair.commit();
    const ContactData committed = pair.contact->data();
    pair.move({3e-3, 0, -1e-3});
    EXPECT_NE(pair.contact->data().Trial_Alpha, committed.Alpha);
    // Back at the committed gap: the committed state, back stress included.
    pair.move({1e-3, 0, -1e-3});
    EXPECT_EQ(pair.contact->data().Trial_Alpha, committed.Alpha);
    EXPECT_EQ(pair.contact->data().tC, committed.tA);
    pair.move({3e-3, 0, -1e-3});
    pair.contact->revertToLastCommit();
    EXPECT_EQ(pair.contact->data().Trial_Alpha, committed.Alpha);
    EXPECT_EQ(pair.contact->data().mu_p, committed.mu_p_commit);
    // Back to the start, as a new elastic loading case sets the model (the
    // nodes first): the state of a contact just made, trial state and tangent
    // included, so that the next step is the step of a fresh contact.
    pair.domain.revertToStart();
    const StressPair<HardContact_NLHSPSM> fresh;
    const ContactData& d = pair.contact->data();
    const ContactData& f = fresh.contact->data();
    expectRow(d.Alpha, {0, 0, 0}, "back stress");
    expectRow(d.Trial_Alpha, {0, 0, 0}, "trial back stress");
    EXPECT_NEAR(d.mu_p_commit, f.mu_p_commit, 1e-15);
    EXPECT_NEAR(d.mu_peak_commit, f.mu_peak_commit, 1e-15);
    EXPECT_TRUE(d.pre_peak_commit);
    EXPECT_EQ(d.committed_in_contact, f.committed_in_contact);
    expectRow(d.tA, f.tA, "committed stress");
    expectRow(d.tC, f.tC, "trial stress");
    expectRow(d.g_commit, f.g_commit, "committed gap");
    for (int i = 0; i < 3; ++i) {
        expectRow(d.C[i], f.C[i], "tangent row " + std::to_string(i));
        expectRow(d.C_commit[i], f.C_commit[i], "committed tangent row " + std::to_string(i));
    }
    for (const auto& [path, step] : {std::pair{"pressed", Vec3{0, 0, -1e-3}}, std::pair{"slid", Vec3{1e-3, 0, -1e-3}}}) {
        SCOPED_TRACE(path);
        StressPair<HardContact_NLHSPSM> alone;
        alone.move({0, 0, -1e-3});
        alone.commit();
        if (step[0] != 0.0) {
            alone.move(step);
            alone.commit();
        }
        pair.move({0, 0, -1e-3});
        pair.commit();
        if (step[0] != 0.0) {
            pair.move(step);
            pair.commit();
        }
        expectRow(pair.contact->data().tA, alone.contact->data().tA, "stress");
        expectRow(pair.contact->data().Alpha, alone.contact->data().Alpha, "back stress");
        for (int i = 0; i < 3; ++i)
            expectRow(pair.contact->data().C_commit[i], alone.contact->data().C_commit[i],
                      "tangent row " + std::to_string(i), 1e-9);
        pair.domain.revertToStart();
    }
}

// ------------------------------------------------------------------ energy account

// A step of a soft contact (kn0 = 1e4 Pa, stiffening rate 10, its cap far
// off) from the committed state (tA, g_commit) to (tC, g).
ContactData stepOf(Vec3 tA, Vec3 tC, Vec3 g_commit, Vec3 g, double kt) {
    ContactData d;
    d.initial_axial_stiffness = 1e4;
    d.stiffening_rate = 10.0;
    d.max_axial_stiffness = 1e12;
    d.delmax = -1.0;
    d.shear_stiffness = kt;
    d.tA = tA;
    d.tC = tC;
    d.g_commit = g_commit;
    d.g = g;
    return d;
}

// The soft law's normal stress at the normal gap strain g.
double softStress(double g) { return g < 0.0 ? 1e4 * g * std::exp(-10.0 * g) : 0.0; }

// The work of the soft law's stress from a to b, by Simpson's rule.
double softWork(double a, double b) {
    const int n = 2000;
    const double h = (b - a) / n;
    double sum = softStress(a) + softStress(b);
    for (int i = 1; i < n; ++i) sum += (i % 2 == 1 ? 4.0 : 2.0) * softStress(a + i * h);
    return sum * h / 3.0;
}

// The elastic energy is the law's work to the state (the normal law's, and
// |t_s|^2 / 2G of the shear at the pressure's modulus G = kt p / 1e5 Pa), the
// stored energy |p alpha|^2 / 2G of the back stress, the input work the
// normal law's work over the step and, these steps carrying no update's path,
// the mean tangential stress's; the plastic work the input less the elastic
// change, the dissipation that less the stored change.
TEST(StressContactEnergy, TheStepsAgainstTheStatesEnergies) {
    const double n1 = softStress(-0.01), n2 = softStress(-0.02);
    struct Case {
        const char* what;
        ContactData d;
        double elastic, stored, input;
    } cases[] = {
        // Normal closure: the law's work from -0.01 to -0.02, put in and
        // stored (the step's mean stress would put in 1.2 % more).
        {"closure", stepOf({0, 0, n1}, {0, 0, n2}, {0, 0, -0.01}, {0, 0, -0.02}, 1e6), softWork(-0.01, -0.02), 0.0,
         softWork(-0.01, -0.02)},
        // Shear 10 -> 30 Pa at 100 Pa (G = 1000 Pa): 800 / 2000 stored in the
        // spring of the 20 x 0.5 put in.
        {"shear", stepOf({10, 0, -100}, {30, 0, -100}, {0, 0, -0.01}, {0.5, 0, -0.01}, 1e6), 0.4, 0.0, 10.0},
        // A sheared contact opens: its whole elastic energy is released, the
        // normal law's given back as its work, the shear's dissipated.
        {"opening", stepOf({30, 0, n1}, {0, 0, 0}, {0, 0, -0.01}, {0, 0, 0.01}, 1e6),
         -(softWork(0.0, -0.01) + 900.0 / (2.0 * 1e6 * -n1 / 1e5)), 0.0, -softWork(0.0, -0.01)},
        // No pressure at either end: nothing stored.
        {"no pressure", stepOf({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0.5, 0, 0}, 1e6), 0.0, 0.0, 0.0},
        // No shear stiffness (frictionless): numbers, not NaN.
        {"frictionless", stepOf({0, 0, -100}, {0, 0, -100}, {0, 0, -0.01}, {0.5, 0, -0.01}, 0.0), 0.0, 0.0, 0.0},
    };
    // A back stress of ratio 0.1 at 100 Pa: 10 Pa, 100 / 2000 stored.
    ContactData hardening = stepOf({10, 0, -100}, {10, 0, -100}, {0, 0, -0.01}, {0, 0, -0.01}, 1e6);
    hardening.Trial_Alpha = {0.1, 0, 0};
    for (Case& c : cases) {
        accountStressEnergy<StressEnergySplit::BackStress>(c.d);
        const auto& e = c.d.energy_incr;
        EXPECT_NEAR(e[ElasticEnergy], c.elastic, 1e-9 * std::max(1.0, std::fabs(c.elastic))) << c.what;
        EXPECT_NEAR(e[InputWork], c.input, 1e-9 * std::max(1.0, std::fabs(c.input))) << c.what;
        EXPECT_NEAR(e[HardeningEnergy], c.stored, 1e-12) << c.what;
        EXPECT_NEAR(e[PlasticWork], e[InputWork] - e[ElasticEnergy], 1e-12) << c.what;
        EXPECT_NEAR(e[Dissipation], e[PlasticWork] - e[HardeningEnergy], 1e-12) << c.what;
        EXPECT_EQ(c.d.energy_cumu, e) << c.what;
    }
    accountStressEnergy<StressEnergySplit::StressIncrement>(hardening);
    EXPECT_NEAR(hardening.energy_incr[HardeningEnergy], 0.05, 1e-15);
    EXPECT_EQ(hardening.energy_incr[SpareEnergy], 0.0);
}

// Closed, sheared and opened again, a contact holds no energy: what was put
// in is dissipated, whichever split it takes.
TEST(StressContactEnergy, AContactOpenedAgainHoldsNoEnergy) {
    for (const bool backStress : {true, false}) {
        ContactData d = stepOf({0, 0, 0}, {0, 0, softStress(-0.01)}, {0, 0, 0}, {0, 0, -0.01}, 1e6);
        auto commit = [&](Vec3 tC, Vec3 g) {
            d.tC = tC;
            d.g = g;
            if (backStress)
                accountStressEnergy<StressEnergySplit::BackStress>(d);
            else
                accountStressEnergy<StressEnergySplit::StressIncrement>(d);
            d.tA = d.tC;
            d.g_commit = d.g;
            d.Alpha = d.Trial_Alpha;
        };
        commit(d.tC, d.g);
        d.Trial_Alpha = {0.05, 0, 0};
        commit({20, 0, softStress(-0.02)}, {0.3, 0, -0.02});
        commit({0, 0, 0}, {0.3, 0, 0.01});
        const auto& sum = d.energy_cumu;
        EXPECT_NEAR(sum[ElasticEnergy], 0.0, 1e-12) << backStress;
        EXPECT_NEAR(sum[HardeningEnergy], 0.0, 1e-12) << backStress;
        EXPECT_NEAR(sum[Dissipation], sum[InputWork], 1e-12) << backStress;
        EXPECT_GT(sum[Dissipation], 0.0) << backStress;
    }
}

TEST(StressContactEnergy, EachCommittedStepCountsOnceWhateverTheOutputAsks) {
    // A linear normal law (no stiffening, its cap at the initial stiffness).
    double numbers[SoftContact_LEPPSM::numArguments] = {1e8, 0.0, 1e8, 1e7, 0.0, 0.0, 0.4, 0.5, 0.0, 0.0, 1.0};
    StressPair<SoftContact_LEPPSM> pair(numbers, 0.5);
    pair.move({0, 0, -5e-4});
    pair.commit();
    // Two sliding steps of 1 cm under 1e5 Pa (the elastic limit is at 2 mm):
    // plastic work 0.4 x 1e5 x (slip / 0.5) per unit volume of the 0.5 x 0.5
    // zone.
    pair.move({1e-2, 0, -5e-4});
    pair.commit();
    const float once = pair.contact->getEnergyDensityElementOutput()[5];
    EXPECT_EQ(pair.contact->getEnergyDensityElementOutput()[5], once);
    pair.contact->energiesWritten();  // written: the increments count from here
    pair.move({2e-2, 0, -5e-4});
    pair.commit();
    const std::vector<float> density = pair.contact->getEnergyDensityElementOutput();
    const std::vector<float>& energy = pair.contact->getEnergyElementOutput();
    ASSERT_EQ(density.size(), 12u);
    ASSERT_EQ(energy.size(), 12u);
    const double slip = pair.contact->data().g_plastic_incr[0] * 0.5;
    // The second step slides whole: its work is mu N slip.
    EXPECT_NEAR(slip, 1e-2, 1e-12);
    EXPECT_NEAR(energy[4], 0.4 * 1e5 * 0.5 * slip, 1e-6 * 0.4 * 1e5 * 0.5 * slip);
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(energy[i], static_cast<float>(0.25 * density[i])) << i;
    EXPECT_EQ(energy[10], 0.0f);
    EXPECT_EQ(energy[11], 0.0f);
}

// The work of the soft hardening laws along a straight slide at 1e5 Pa (ha
// = 100, the typical contact's kt 1e7 on a shear zone of 1), integrated by
// hand: sigma b dg with the back stress b along the slide, in the variable b
// where it hardens within a bound (dg / db = (1 / (1 - b / sat) + sqrt(1 +
// b^2)) / 100, the rate of the point-sized surface), by Simpson's rule; on a
// softening bound, sigma times the friction over the slide. The slide to
// harden from b0 to b1 is returned in `slide`.
double hardeningLegWork(double b0, double b1, double sat, double& slide) {
    const int n = 200000;
    const double h = (b1 - b0) / n;
    auto dg = [sat](double b) { return (1.0 / (1.0 - b / sat) + std::sqrt(1.0 + b * b)) / 100.0; };
    double work = 0.0;
    slide = 0.0;
    for (int i = 0; i <= n; ++i) {
        const double b = b0 + i * h, w = (i == 0 || i == n) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
        work += w * 1e5 * b * dg(b);
        slide += w * dg(b);
    }
    slide *= h / 3.0;
    return work * h / 3.0;
}

// The hardening-only law's back stress after a slide `length` in direction s
// (+-1) from a, by RK4 in steps of 1e-7 on (b, work), b = s a; the work at a
// pressure moving from p0 to p1 in proportion to the slide (the law of the
// back stress does not depend on it).
double hardeningOnlyLeg(double& a, double s, double length, double p0 = 1e5, double p1 = 1e5) {
    const double sat = 0.4 * (1.0 - 1e-12);
    auto rate = [sat](double b) {
        const double N0 = 1.0 / std::sqrt(1.0 + b * b);
        return 100.0 * (1.0 - b / sat) * N0 / (N0 + 1.0 - b / sat);
    };
    const int n = static_cast<int>(std::lround(length / 1e-7));
    const double h = length / n;
    double b = s * a, work = 0.0;
    for (int i = 0; i < n; ++i) {
        const double k1 = rate(b), k2 = rate(b + h / 2 * k1), k3 = rate(b + h / 2 * k2), k4 = rate(b + h * k3);
        auto p = [&](double f) { return p0 + (p1 - p0) * (i + f) / n; };
        const double mid = 2.0 * p(0.5) * ((b + h / 2 * k1) + (b + h / 2 * k2));
        work += h / 6.0 * (p(0.0) * b + mid + p(1.0) * (b + h * k3));
        b += h / 6.0 * (k1 + 2.0 * k2 + 2.0 * k3 + k4);
    }
    a = s * b;
    return work;
}

// The typical softening contact's friction (peak 0.6, mu_r 0.4, Sb 100, n 2)
// after a slide kappa on the bound, and the work 1e5 Pa times its integral
// from kappa0 over `length` (Simpson).
double softenedAt(double kappa) { return 0.6 - 0.2 * (4.0 / (M_PI * M_PI)) * std::pow(std::atan(100.0 * kappa), 2.0); }
double softeningWork(double kappa0, double length) {
    const int n = 20000;
    const double h = length / n;
    double sum = 0.0;
    for (int i = 0; i <= n; ++i)
        sum += ((i == 0 || i == n) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0)) * softenedAt(kappa0 + i * h);
    return 1e5 * sum * h / 3.0;
}

// The elastic-perfectly-plastic shear of the typical soft contact over a
// leg of the tangential gap strain `length` from the shear stress t, in
// closed form, the pressure moving linearly from sigma0 to sigma1 along it
// and the shear modulus with it, G(s) = 100 sigma(s): the stress t + length
// (100 sigma0 s + 50 (sigma1 - sigma0) s^2) (s from 0 to 1) up to the bound
// 0.4 sigma(s), which it meets at the first root in [0, 1] of that less the
// bound (signs along the leg), then 0.4 sigma(s) over the rest.
double coulombLeg(double& t, double length, double sigma0, double sigma1) {
    const double ds = sigma1 - sigma0, sign = std::copysign(1.0, length), l = std::fabs(length);
    // sign t(s) - 0.4 sigma(s) = a2 s^2 + a1 s + a0
    const double a2 = 50.0 * l * ds, a1 = 100.0 * l * sigma0 - 0.4 * ds, a0 = sign * t - 0.4 * sigma0;
    double meets = 2.0;
    if (std::fabs(a2) < 1e-12 * std::fabs(a1)) {
        meets = -a0 / a1;
    } else {
        const double disc = a1 * a1 - 4.0 * a2 * a0;
        if (disc >= 0.0) {
            for (double r : {(-a1 - std::sqrt(disc)) / (2.0 * a2), (-a1 + std::sqrt(disc)) / (2.0 * a2)})
                if (r >= 0.0 && r < meets) meets = r;
        }
    }
    auto rise = [&](double s) { return length * (100.0 * sigma0 * s + 50.0 * ds * s * s); };
    auto riseWork = [&](double s) { return length * length * (50.0 * sigma0 * s * s + 50.0 / 3.0 * ds * s * s * s); };
    if (!(meets >= 0.0 && meets < 1.0)) {
        const double work = t * length + riseWork(1.0);
        t += rise(1.0);
        return work;
    }
    const double atBound = sigma0 + meets * ds;
    const double work = meets * t * length + riseWork(meets) + 0.4 * 0.5 * (atBound + sigma1) * (1.0 - meets) * l;
    t = 0.4 * sigma1 * sign;
    return work;
}

// The energies of a step are the law's along the path the step's update
// takes: the input work of the slides is the law's work (against the law
// integrated by hand above, or in closed form), whether a leg takes 1 step
// or 50, a reversal within one step, or cycles; the dissipation never falls
// at a held pressure; elastic + stored + dissipated = input at every step.
// The mean stress's work (the trapezoid) booked the reversal of alpha 0.393
// to -0.363 in one step as -7.2 J/m^3 of dissipation where the law
// dissipates 198.8, and a push of 2e-2 in one step as 392.6 J/m^3 of work
// for the law's 561.9; of the elastic-perfectly-plastic shear, a reversal
// from the bound over 2e-2 in one step as 0 where the law puts in 480, a
// push of 2e-2 from rest as 400 for the law's 720.
TEST(StressContactEnergy, TheWorkOfEachStepIsTheLawsAlongItsSlide) {
    struct Leg {
        double to;  // the tangential gap strain the leg ends at
        int steps;
        double closure = 1e-3;  // the normal gap strain (of 1e5 Pa per 1e-3) it ends at
    };
    enum Law { Hardening, Softening, Coulomb };
    const struct {
        const char* name;
        Law shear;
        std::vector<Leg> legs;
    } cases[] = {
        {"a push in one step", Hardening, {{2e-3, 1}}},
        {"a push near saturation in one step", Hardening, {{2e-2, 1}}},
        {"a push in 50 steps", Hardening, {{2e-3, 50}}},
        {"a reversal within one step", Hardening, {{2e-2, 10}, {0.0, 1}}},
        {"cycles", Hardening, {{4e-3, 20}, {-4e-3, 7}, {4e-3, 40}, {-4e-3, 3}, {0.0, 20}}},
        {"a push while the pressure doubles, in one step", Hardening, {{1e-2, 1, 2e-3}}},
        {"a push while the pressure doubles, in 50 steps", Hardening, {{1e-2, 50, 2e-3}}},
        {"through the peak in one step", Softening, {{0.04, 1}}},
        {"through the peak in 50 steps", Softening, {{0.04, 50}}},
        {"past the peak, reversed in one step", Softening, {{0.04, 20}, {-0.01, 1}}},
        {"Coulomb: a push from rest in one step", Coulomb, {{2e-2, 1}}},
        {"Coulomb: a push from rest in 50 steps", Coulomb, {{2e-2, 50}}},
        {"Coulomb: a push within the bound in one step", Coulomb, {{3e-3, 1}}},
        // A pressure held but for round-off (its ends 2e-10 Pa apart, as the
        // iterations of a held load leave them): the bound is met at s =
        // 0.02 of the way, as at a pressure held exactly. Where that point
        // came from the difference of the two pressures over their
        // difference, the step booked 0.3 % more work, erratic with the slide.
        {"Coulomb: a push from rest in one step, the pressure held to round-off", Coulomb,
         {{2e-1, 1, 1e-3 * (1.0 - 2e-15)}}},
        {"Coulomb: a push from rest in one step, the pressure off by round-off the other way", Coulomb,
         {{5e-2, 1, 1e-3 * (1.0 + 3e-15)}}},
        {"Coulomb: a reversal within one step", Coulomb, {{2e-2, 10}, {0.0, 1}}},
        {"Coulomb: a reversal in 30 steps", Coulomb, {{2e-2, 10}, {0.0, 30}}},
        {"Coulomb: cycles", Coulomb, {{1e-2, 1}, {-1e-2, 7}, {1e-2, 1}, {-5e-3, 3}, {6e-3, 1}}},
        // The bound met at s = 0.477 of the way, G rising from 1e7 to 2e7
        // along it; the update of the step follows the same path as 50 steps.
        {"Coulomb: a push while the pressure doubles, in one step", Coulomb, {{1e-2, 1, 2e-3}}},
        {"Coulomb: a push while the pressure doubles, in 50 steps", Coulomb, {{1e-2, 50, 2e-3}}},
        // Back from the bound while the pressure doubles: elastic throughout
        // in one step, t0 - the integral of G over the gap.
        {"Coulomb: a back-off while the pressure doubles, in one step", Coulomb, {{2e-2, 10}, {1.6e-2, 1, 2e-3}}},
        {"Coulomb: a reversal while the pressure doubles, in one step", Coulomb, {{2e-2, 10}, {-1e-2, 1, 2e-3}}},
        {"Coulomb: a reversal while the pressure halves, in 3 steps", Coulomb, {{2e-2, 10}, {-1e-2, 3, 0.5e-3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The law's work and end state (the back stress ratio a; the
        // Coulomb shear's stress t).
        double law = 0.0, a = 0.0, t = 0.0, from = 0.0, kappa = 0.0, closure = 1e-3;
        if (c.shear == Coulomb) {
            for (const Leg& leg : c.legs) {
                law += coulombLeg(t, leg.to - from, 1e8 * closure, 1e8 * leg.closure);
                from = leg.to;
                closure = leg.closure;
            }
            law += 0.5e8 * (closure * closure - 1e-6);
        } else if (c.shear == Hardening) {
            for (const Leg& leg : c.legs) {
                law += hardeningOnlyLeg(a, leg.to > from ? 1.0 : -1.0, std::fabs(leg.to - from), 1e8 * closure,
                                        1e8 * leg.closure);
                from = leg.to;
                closure = leg.closure;
            }
            // The normal law's work, 1e8 g^2 / 2.
            law += 0.5e8 * (closure * closure - 1e-6);
        } else {
            // Straight to the peak (the bound 0.6, saturation 0.6 / 0.95),
            // softening on it; reversed, hardening from the softened
            // friction back to it on the other side (saturation mu / 0.95),
            // then softening on from the kappa already softened.
            const double peak = 0.6 * (1.0 - 1e-12);
            double toPeak = 0.0;
            law = hardeningLegWork(0.0, peak, peak / 0.95, toPeak);
            kappa = c.legs[0].to - toPeak;
            ASSERT_GT(kappa, 0.0);
            law += softeningWork(0.0, kappa);
            a = softenedAt(kappa);
            if (c.legs.size() > 1) {
                const double mu = a * (1.0 - 1e-12);
                double across = 0.0;
                law += hardeningLegWork(-mu, mu, mu / 0.95, across);
                const double rest = c.legs[0].to - c.legs[1].to - across;
                ASSERT_GT(rest, 0.0);
                law += softeningWork(kappa, rest);
                kappa += rest;
                a = -softenedAt(kappa);
            }
        }
        auto check = [&]<class Contact>(const typename StressPair<Contact>::Numbers& numbers) {
            StressPair<Contact> pair(numbers);
            pair.move({0, 0, -1e-3});
            pair.commit();
            const ContactData& d = pair.contact->data();
            const auto closed = d.energy_cumu;
            double at = 0.0, closedBy = 1e-3;
            for (const Leg& leg : c.legs) {
                for (int k = 1; k <= leg.steps; ++k) {
                    const double dissipated = d.energy_cumu[Dissipation];
                    const double f = static_cast<double>(k) / leg.steps;
                    pair.move({at + (leg.to - at) * f, 0, -(closedBy + (leg.closure - closedBy) * f)});
                    pair.commit();
                    const auto& e = d.energy_cumu;
                    const double scale = std::max(1.0, std::fabs(e[InputWork]));
                    if (leg.closure == closedBy) {
                        EXPECT_GE(e[Dissipation], dissipated - 1e-9 * scale);
                    }
                    EXPECT_NEAR(e[ElasticEnergy] + e[HardeningEnergy] + e[Dissipation], e[InputWork], 1e-11 * scale);
                }
                at = leg.to;
                closedBy = leg.closure;
            }
            const double input = d.energy_cumu[InputWork] - closed[InputWork];
            EXPECT_NEAR(input, law, 1e-7 * std::fabs(law));
            // The hardening shears' elastic and stored energies are both p
            // alpha^2 / 200, the Coulomb shear's elastic energy t^2 / 200 p;
            // the normal law's 1e8 g^2 / 2, and the law dissipates the rest.
            const double p = 1e8 * closedBy;
            double held = 0.0;
            if (c.shear == Coulomb) {
                EXPECT_NEAR(d.tA[0], t, 1e-9 * p);
                held = t * t / (200.0 * p);
            } else {
                EXPECT_NEAR(d.Alpha[0], a, 1e-8);
                held = 2.0 * p * a * a / 200.0;
            }
            const double normal = 0.5e8 * (closedBy * closedBy - 1e-6);
            EXPECT_NEAR(d.energy_cumu[Dissipation] - closed[Dissipation], law - held - normal, 1e-7 * std::fabs(law));
        };
        // A linear normal law (no stiffening, the cap at kn0): 1e5 Pa at a
        // closure of 1e-3.
        if (c.shear == Softening)
            check.template operator()<SoftContact_NLHSPSM>(
                {1e8, 0.0, 1e8, 1e7, 100.0, 2.0, 0.0, 0.0, 0.6, 0.1, 0.4, 1.0, 0.0, 0.0, 1.0});
        else if (c.shear == Hardening)
            check.template operator()<SoftContact_NLHPSM>({1e8, 0.0, 1e8, 1e7, 0.0, 0.0, 0.4, 1.0, 0.0, 0.0, 1.0});
        else
            check.template operator()<SoftContact_LEPPSM>({1e8, 0.0, 1e8, 1e7, 0.0, 0.0, 0.4, 1.0, 0.0, 0.0, 1.0});
    }
}

}  // namespace

// The hardening-only laws do not depend on the normal pressure but through
// the stress sigma alpha: the back stress's law (ha = kt / 1e5, saturation
// at mu_r) is the same at every pressure. So a path slid while the pressure
// changes ends where the same steps end at a held pressure: straight, and
// turned by a right angle after 1e-2 along t1, in steps of 1e-3, with the
// pressure held at 1e5, falling by half or rising threefold over the path,
// for the hard, soft and the two coupled laws. Before, the step's slide was
// taken from the stress relative to sigma alpha, which a change of pressure
// moves by (sigma_commit - sigma) alpha: the turned slide ended at alpha_1 =
// 0.081 with the pressure falling, 0.030 with it rising, for 0.055.
template <class Shear>
void hardeningIndependentOfThePressure(const char* name) {
    const std::vector<Vec3> turned = [] {
        std::vector<Vec3> v(10, Vec3{1e-3, 0, 0});
        v.insert(v.end(), 10, Vec3{0, 1e-3, 0});
        return v;
    }();
    const std::vector<Vec3> straight(20, Vec3{1e-3, 0, 0});
    for (const auto* path : {&straight, &turned}) {
        LawSteps<Shear> held;
        std::vector<Vec3> reference;
        for (const Vec3& dg : *path) {
            held.step(dg);
            reference.push_back(held.d.Alpha);
        }
        for (double end : {0.5e5, 3e5}) {
            SCOPED_TRACE(std::string(name) + (path == &turned ? ", turned" : ", straight") + ", the pressure to " +
                         std::to_string(end));
            LawSteps<Shear> law;
            for (std::size_t k = 0; k < path->size(); ++k) {
                const double sigma = 1e5 + (end - 1e5) * static_cast<double>(k + 1) / path->size();
                law.step((*path)[k], sigma);
                for (int i = 0; i < 2; ++i) {
                    EXPECT_NEAR(law.d.Alpha[i], reference[k][i], 1e-9) << "step " << k << ", component " << i;
                    EXPECT_NEAR(law.t[i], sigma * law.d.Alpha[i], 1e-9 * sigma);
                }
            }
        }
    }
}
TEST(StressContactHardening, ASlideWhileThePressureChangesIsTheSlideAtAHeldPressure) {
    hardeningIndependentOfThePressure<HardHardeningShear>("hard");
    hardeningIndependentOfThePressure<SoftHardeningShear>("soft");
    hardeningIndependentOfThePressure<CoupledHardHardeningShear>("coupled hard");
    hardeningIndependentOfThePressure<CoupledSoftHardeningShear>("coupled soft");
}

// The hardening-only law along a path of straight legs, by RK4 in sub-steps
// of 1e-6 of gap strain: d alpha / dg = dl ha (M - alpha / sat), dl = N0 /
// (N0 + 1 - a / sat), a = alpha . M, N0 = (1 + a^2)^-1/2, ha = 100, sat = mu_r
// = 0.4 (the rate of the point-sized surface, by hand from the corrector's
// single pass, whose first step from no shear is dl(0) ha dg = 50 dg).
Vec3 hardeningLawAlong(const std::vector<std::pair<Vec3, double>>& legs) {
    Vec3 alpha{};
    const double sat = 0.4;
    for (const auto& [M, length] : legs) {
        auto rate = [&](const Vec3& x) {
            const double a = x[0] * M[0] + x[1] * M[1], N0 = 1.0 / std::sqrt(1.0 + a * a);
            const double dl = N0 / (N0 + 1.0 - a / sat);
            return Vec3{dl * 100.0 * (M[0] - x[0] / sat), dl * 100.0 * (M[1] - x[1] / sat), 0.0};
        };
        const int n = static_cast<int>(std::lround(length / 1e-6));
        const double h = length / n;
        for (int i = 0; i < n; ++i) {
            auto at = [&](const Vec3& k, double f) { return Vec3{alpha[0] + f * k[0], alpha[1] + f * k[1], 0.0}; };
            const Vec3 k1 = rate(alpha), k2 = rate(at(k1, h / 2)), k3 = rate(at(k2, h / 2)), k4 = rate(at(k3, h));
            for (int c = 0; c < 2; ++c) alpha[c] += h / 6.0 * (k1[c] + 2.0 * k2[c] + 2.0 * k3[c] + k4[c]);
        }
    }
    return alpha;
}

// A slide hardens by the law whatever the step's size: straight, and turned
// by 90 and by 10 degrees after 2e-3 of gap strain along t1, in steps of
// 2e-3, 5e-4 and 1e-4, for the hard, soft and both coupled laws, against
// the law by RK4. Each step integrates the rate along its slide in closed
// form (along the slide by the slide's integral, across it p / (sat - a)
// held), so the answer is the law's to the yield surface's radius. Before, the single
// corrector pass took one explicit step of the rate: 0.1000 / 0.0950 /
// 0.0938 after a straight 2e-3 for the law's 0.0934; and the coupled hard
// law's further passes, their directions from the corrected stress, held a
// slide turned by 90 degrees where it was (0.095, 0 for 0.053, 0.176).
template <class Shear>
void hardeningFollowsTheLaw(const char* name) {
    const double c10 = std::cos(10.0 * M_PI / 180.0), s10 = std::sin(10.0 * M_PI / 180.0);
    const struct {
        const char* name;
        std::vector<std::pair<Vec3, double>> legs;
    } paths[] = {
        {"straight", {{{1, 0, 0}, 8e-3}}},
        {"turned by 90 degrees", {{{1, 0, 0}, 2e-3}, {{0, 1, 0}, 4e-3}}},
        {"turned by 10 degrees", {{{1, 0, 0}, 2e-3}, {{c10, s10, 0}, 4e-3}}},
    };
    for (const auto& path : paths) {
        const Vec3 law = hardeningLawAlong(path.legs);
        for (double dg : {2e-3, 5e-4, 1e-4}) {
            SCOPED_TRACE(std::string(name) + ", " + path.name + ", steps of " + std::to_string(dg));
            LawSteps<Shear> steps;
            for (const auto& [M, length] : path.legs)
                for (int k = 0, n = static_cast<int>(std::lround(length / dg)); k < n; ++k)
                    steps.step({dg * M[0], dg * M[1], 0});
            // To the yield surface's radius (1e-9 mu_r for the coupled hard
            // law), which each step's elastic start takes from its slide.
            EXPECT_NEAR(steps.d.Alpha[0], law[0], 2e-8);
            EXPECT_NEAR(steps.d.Alpha[1], law[1], 2e-8);
        }
    }
}
TEST(StressContactHardening, ASlideHardensByTheLawWhateverTheStep) {
    hardeningFollowsTheLaw<HardHardeningShear>("hard");
    hardeningFollowsTheLaw<SoftHardeningShear>("soft");
    hardeningFollowsTheLaw<CoupledHardHardeningShear>("coupled hard");
    hardeningFollowsTheLaw<CoupledSoftHardeningShear>("coupled soft");
}
