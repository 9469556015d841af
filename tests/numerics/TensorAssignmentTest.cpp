/*
 * Checks what happens when a tensor is assigned to a Vector or a Matrix. Accepted shapes resize
 * the target and fill it in Voigt order, while other shapes print a message to stderr and leave
 * the target as it was. The refusal tests run a table of bad shapes through refusalOf, which
 * captures the message of a single assignment.
 */
#include <gtest/gtest.h>

#include <string>

#include "numerics/Matrix.h"
#include "numerics/Vector.h"
#include "tensors/nDarray/ZQtensor.h"
#include "TestValues.h"

namespace {

ZQtensor tensorOf(int rank, std::initializer_list<int> dims, double value) {
    const std::vector<int> d(dims);
    return ZQtensor(rank, d.data(), value);
}

// Works on the caller's own vector, so its size and entries can be checked after the refusal.
std::string refusalOf(Vector& v, const ZQtensor& t) {
    testing::internal::CaptureStderr();
    v = t;
    return testing::internal::GetCapturedStderr();
}

std::string refusalOf(Matrix& m, const ZQtensor& t) {
    testing::internal::CaptureStderr();
    m = t;
    return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(TensorAssignment, VectorRefusesOtherShapesAndStaysAsItWas) {
    const struct {
        ZQtensor t;
        const char* message;
    } cases[] = {
        {tensorOf(3, {3, 3, 3}, 1.0), "Vector::operator=() - tensor must be of rank 2\n"},
        {tensorOf(2, {2, 3}, 1.0), "Vector::operator=() - tensor must have square dimensions\n"},
        {tensorOf(2, {4, 4}, 1.0), "Vector::operator=() - tensor must be of dimension 2 or 3\n"},
    };
    for (const auto& c : cases) {
        // Size 2 matches neither Voigt length, 3 or 6, so a resize before the refusal would show.
        Vector v = vec({7, 8});
        EXPECT_EQ(refusalOf(v, c.t), c.message);
        ASSERT_EQ(v.size(), 2);
        EXPECT_EQ(v[0], 7);
        EXPECT_EQ(v[1], 8);
    }
}

TEST(TensorAssignment, VectorTakesTheVoigtComponents) {
    const double values[9] = {11, 12, 13, 21, 22, 23, 31, 32, 33};
    const int d3[2] = {3, 3};
    Vector v = vec({1});
    v = ZQtensor(2, d3, values);
    ASSERT_EQ(v.size(), 6);
    // Each value spells its row and column. The shear entries come from above the diagonal; 21, 31
    // and 32 are not used.
    const double expected[6] = {11, 22, 33, 12, 13, 23};
    for (int a = 0; a < 6; ++a) EXPECT_EQ(v[a], expected[a]) << a;
    const int d2[2] = {2, 2};
    // Only the first four values are read, as rows {11, 12} and {13, 21}, so the diagonal is 11
    // and 21 and the shear entry 12. The vector also shrinks from 6 to 3.
    v = ZQtensor(2, d2, values);
    ASSERT_EQ(v.size(), 3);
    EXPECT_EQ(v[0], 11);
    EXPECT_EQ(v[1], 21);
    EXPECT_EQ(v[2], 12);
}

TEST(TensorAssignment, MatrixRefusesOtherShapesAndStaysAsItWas) {
    const struct {
        ZQtensor t;
        const char* message;
    } cases[] = {
        {tensorOf(2, {3, 3}, 1.0), "Matrix::operator=() - tensor must be of rank 4\n"},
        {tensorOf(4, {3, 3, 3, 2}, 1.0), "Matrix::operator=() - tensor must have square dimensions\n"},
        {tensorOf(4, {4, 4, 4, 4}, 1.0), "Matrix::operator=() - tensor must be of dimension 2 or 3\n"},
    };
    for (const auto& c : cases) {
        Matrix m = mat(1, 2, {5, 6});
        EXPECT_EQ(refusalOf(m, c.t), c.message);
        ASSERT_EQ(m.rowCount(), 1);
        ASSERT_EQ(m.columnCount(), 2);
        EXPECT_EQ(m(0, 1), 6);
    }
}

TEST(TensorAssignment, MatrixOfTheIsotropicStiffnessIsItsVoigtForm) {
    // lambda = mu = 40 (E = 100, nu = 0.25): 120 and 40 in the normal block, 40 for shear.
    const ZQtensor any;
    // lambda = 100 * 0.25 / (1.25 * 0.5) = 40 and mu = 100 / 2.5 = 40. The second term counts
    // twice on the normal diagonal, giving 40 + 2 * 40 = 120.
    const ZQtensor E = ZQtensor(any.I_1234() * 40.0) + ZQtensor(any.I_1324plusI_1423() * 40.0);
    Matrix D;
    D = E;
    ASSERT_EQ(D.rowCount(), 6);
    ASSERT_EQ(D.columnCount(), 6);
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) {
            const double expected = a < 3 && b < 3 ? (a == b ? 120.0 : 40.0) : (a == b ? 40.0 : 0.0);
            EXPECT_EQ(D(a, b), expected) << a << ", " << b;
        }
}
