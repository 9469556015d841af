// The variable-node u-p (u-p-U) brick holding the eight corners is the
// eight-node u-p (u-p-U) brick, and holding the eight corners and the twelve
// mid-sides it is the twenty-node one, for every Gauss order: the same
// tangent, mass, damping, fluid stiffness, resisting force, self-weight and
// Gauss-point record, on a distorted element, node by node in the same order.
#include "UpBrickClassesTest.h"

namespace {

using namespace up_classes;

template <class Variable, class Eight, class Twenty>
struct SameOrder {
    using VariableBrick = Variable;
    using EightBrick = Eight;
    using TwentyBrick = Twenty;
};

// The fields every pair is compared under: a displacement with a quadratic
// part (so the strains vary), a pressure with a gradient and, where the nodes
// carry it, a fluid displacement of its own.
Point displacement(const Point& x) { return {1e-4 * x[2] * x[0], -2e-4 * x[1], 3e-4 * x[0] * x[1] + 1e-4 * x[2]}; }
double pressure(const Point& x) { return 2e3 * x[2] - 5e2 * x[0] * x[1]; }
Point fluidDisplacement(const Point& x) { return {-3e-4 * x[1] * x[2], 1e-4 * x[0], 2e-4 * x[2] * x[2]}; }

bool close(const Matrix& A, const Matrix& B, double tolerance) {
    if (A.rowCount() != B.rowCount() || A.columnCount() != B.columnCount()) return false;
    double worst = 0.0;
    for (int i = 0; i < A.rowCount(); ++i)
        for (int j = 0; j < A.columnCount(); ++j) worst = std::max(worst, std::fabs(A(i, j) - B(i, j)));
    return worst <= tolerance * std::max(maxAbs(A), 1e-300);
}
bool close(const Vector& a, const Vector& b, double tolerance) {
    if (a.size() != b.size()) return false;
    double worst = 0.0, scale = 0.0;
    for (int i = 0; i < a.size(); ++i) {
        worst = std::max(worst, std::fabs(a(i) - b(i)));
        scale = std::max(scale, std::fabs(a(i)));
    }
    return worst <= tolerance * std::max(scale, 1e-300);
}

// The variable-node brick on the positions of mask against the brick Fixed
// of the same node set.
template <class Variable, class Fixed>
void expectSameBrick(Mask mask) {
    UpModel<Variable> variable(distorted, soil(), mask);
    UpModel<Fixed> fixed(distorted, soil());
    ASSERT_EQ(variable.nodes(), Fixed::NEN);
    ASSERT_EQ(variable.brick->getNumDOF(), Fixed::NDOF);
    for (int j = 0; j < Fixed::NEN; ++j) ASSERT_EQ(variable.position[j], j);
    variable.impose(displacement, pressure, fluidDisplacement);
    fixed.impose(displacement, pressure, fluidDisplacement);
    ASSERT_EQ(variable.brick->update(), 0);
    ASSERT_EQ(fixed.brick->update(), 0);
    constexpr double tol = 1e-12;
    EXPECT_TRUE(close(variable.brick->getTangentStiff(), fixed.brick->getTangentStiff(), tol));
    EXPECT_TRUE(close(variable.brick->getMass(), fixed.brick->getMass(), tol));
    EXPECT_TRUE(close(variable.brick->getDamp(), fixed.brick->getDamp(), tol));
    EXPECT_TRUE(close(variable.brick->getKFluid(), fixed.brick->getKFluid(), tol));
    EXPECT_TRUE(close(variable.brick->getResistingForce(), fixed.brick->getResistingForce(), tol));

    ID elements(1);
    elements(0) = 1;
    Vector g(3);
    g(0) = 1.0;
    g(2) = -9.81;
    ElementSelfWeight weight(1, elements, g);
    variable.brick->zeroLoad();
    fixed.brick->zeroLoad();
    ASSERT_EQ(variable.brick->addLoad(&weight, 1.5), 0);
    ASSERT_EQ(fixed.brick->addLoad(&weight, 1.5), 0);
    EXPECT_TRUE(close(variable.brick->getResistingForce(), fixed.brick->getResistingForce(), tol));

    const std::vector<float> a = variable.brick->getGaussOutput(), b = fixed.brick->getGaussOutput();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-6 * std::fabs(b[i]) + 1e-12) << i;
}

}  // namespace

template <class Orders>
class UpVariableNodeBrick : public testing::Test {};

class UpVariableNodeBrickNames {
public:
    template <class Orders>
    static std::string GetName(int) {
        return Orders::VariableBrick::ClassTraits::name;
    }
};

using UpVariableNodeOrders = testing::Types<
    SameOrder<VariableNodeBrickOrderOne_up, EightNodeBrickOrderOne_up, TwentyNodeBrickOrderOne_up>,
    SameOrder<VariableNodeBrickOrderTwo_up, EightNodeBrickOrderTwo_up, TwentyNodeBrickOrderTwo_up>,
    SameOrder<VariableNodeBrick_up, EightNodeBrickOrderThree_up, TwentyNodeBrick_up>,
    SameOrder<VariableNodeBrickOrderFour_up, EightNodeBrickOrderFour_up, TwentyNodeBrickOrderFour_up>,
    SameOrder<VariableNodeBrickOrderFive_up, EightNodeBrickOrderFive_up, TwentyNodeBrickOrderFive_up>,
    SameOrder<VariableNodeBrickOrderSix_up, EightNodeBrickOrderSix_up, TwentyNodeBrickOrderSix_up>,
    SameOrder<VariableNodeBrickOrderOne_upU, EightNodeBrickOrderOne_upU, TwentyNodeBrickOrderOne_upU>,
    SameOrder<VariableNodeBrickOrderTwo_upU, EightNodeBrickOrderTwo_upU, TwentyNodeBrickOrderTwo_upU>,
    SameOrder<VariableNodeBrick_upU, EightNodeBrickOrderThree_upU, TwentyNodeBrick_upU>,
    SameOrder<VariableNodeBrickOrderFour_upU, EightNodeBrickOrderFour_upU, TwentyNodeBrickOrderFour_upU>,
    SameOrder<VariableNodeBrickOrderFive_upU, EightNodeBrickOrderFive_upU, TwentyNodeBrickOrderFive_upU>,
    SameOrder<VariableNodeBrickOrderSix_upU, EightNodeBrickOrderSix_upU, TwentyNodeBrickOrderSix_upU>>;
TYPED_TEST_SUITE(UpVariableNodeBrick, UpVariableNodeOrders, UpVariableNodeBrickNames);

TYPED_TEST(UpVariableNodeBrick, WithTheCornersItIsTheEightNodeBrick) {
    expectSameBrick<typename TypeParam::VariableBrick, typename TypeParam::EightBrick>(
        Hex8to27Shape::cornerPositions);
}

TYPED_TEST(UpVariableNodeBrick, WithTheCornersAndMidSidesItIsTheTwentyNodeBrick) {
    expectSameBrick<typename TypeParam::VariableBrick, typename TypeParam::TwentyBrick>((Mask(1) << 20) - 1);
}

// A variable-node u-p brick refuses a node list without all eight corners,
// and a graded brick's record names its matrix size, so that a record of
// another size is refused with a message instead of being read out of step.
TEST(UpVariableNodeBrickRecord, CarriesItsMatrixSizeAndRefusesAnotherOne) {
    std::array<int, 27> tags{};
    for (int a = 0; a < 20; ++a) tags[a] = 101 + a;
    EXPECT_FALSE(VariableNodeBrick_up::lacksCorner(tags));
    tags[6] = 0;
    EXPECT_TRUE(VariableNodeBrick_up::lacksCorner(tags));

    const Mask graded = Hex8to27Shape::cornerPositions | (0xFu << 8);  // 12 nodes, 48 DOFs
    UpModel<VariableNodeBrick_up> source(distorted, soil(), graded);
    source.brick->getMass();
    source.brick->getDamp();
    const std::string file = scratchFile("vesk_up_variable_record_");
    {
        Serialization_output_Channel out(file);
        ASSERT_EQ(source.brick->sendSelf(3, out), 0);
        out.close();
    }
    // Read back as a brick of the same class: the ID holds the row count 48.
    {
        Serialization_input_Channel in(file);
        ID idData(7);
        ASSERT_EQ(in.receiveID(0, 3, idData), 0);
        EXPECT_EQ(idData(6), 48);
        EXPECT_EQ(idData(3), 1);
        EXPECT_EQ(idData(4), 1);
        in.close();
    }
    FEM_ObjectBroker broker;
    for (const int classTag : {VariableNodeBrick_up::classTag, TwentyNodeBrick_up::classTag}) {
        std::unique_ptr<Element> back(broker.getNewElement(classTag));
        ASSERT_NE(back, nullptr);
        Serialization_input_Channel in(file);
        testing::internal::CaptureStderr();
        const int result = back->receiveSelf(3, in, broker);
        const std::string err = testing::internal::GetCapturedStderr();
        in.close();
        if (classTag == VariableNodeBrick_up::classTag) {
            EXPECT_EQ(result, 0) << err;
            EXPECT_EQ(back->getNumDOF(), 48);
            EXPECT_EQ(back->getExternalNodes().size(), 12);
            EXPECT_TRUE(back->getMass() == source.brick->getMass());
        } else {
            // The twenty-node record begins with an ID of six entries.
            EXPECT_EQ(result, -1);
            EXPECT_FALSE(err.empty());
        }
    }
    std::filesystem::remove(file);
}
