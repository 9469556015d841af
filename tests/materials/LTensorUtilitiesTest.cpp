/*
 * Checks the helpers that rearrange 3x3 and 3x3x3x3 tensors into vectors and matrices, make
 * matrices symmetric, and invert a 19x19 matrix. The rearranging tests fill tensors with values
 * that spell their own indices, flatten them, expand them again and compare exactly. The inversion
 * tests look at both the result and the flag that tells whether the matrix had to be shifted to
 * become regular.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "materials/nd/LTensorUtilities.h"

using namespace LTensorUtilities;

namespace {

// Each entry spells its indices, E(1, 2, 0, 1) = 1201, so a misplaced one shows where it came
// from. The tensor has no symmetry, which makes the choice between (i,j) and (j,i) visible.
DTensor4 numberedTensor() {
    DTensor4 E(3, 3, 3, 3, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) E(i, j, k, l) = 1000 * i + 100 * j + 10 * k + l;
    return E;
}

DTensor2 identity19() { return DTensor2(19, 19, "identity"); }

}  // namespace

TEST(LTensorUtilities, SixComponentOrderOfASecondOrderTensor) {
    DTensor2 T(3, 3, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) T(i, j) = 10 * i + j;
    DTensor1 v(6, 0.0);
    flatten_9tensor_to_6matrix(T, v);
    // Read as index pairs: (0,0), (1,1), (2,2), (1,2), (2,0), (0,1). The 20 shows that the fifth
    // value is T(2,0), not T(0,2) = 2 or an average of the two.
    const double expected[6] = {0, 11, 22, 12, 20, 1};
    for (int p = 0; p < 6; ++p) EXPECT_EQ(v(p), expected[p]);
    // The fill of -7 matches no expected value, so an off-diagonal entry left unwritten fails a
    // check below.
    DTensor2 back(3, 3, -7.0);
    expand_6matrix_to_9tensor(v, back);
    EXPECT_EQ(back(1, 0), 1);
    EXPECT_EQ(back(2, 1), 12);
    EXPECT_EQ(back(0, 2), 20);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(back(i, j), back(j, i));
}

TEST(LTensorUtilities, NineComponentRoundTripsAreExact) {
    // The added 0.5 makes even T(0,0) nonzero, so an entry skipped in the zero-filled T2 would
    // show.
    DTensor2 T(3, 3, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) T(i, j) = 10 * i + j + 0.5;
    DTensor1 v(9, 0.0);
    flatten_9tensor_to_9matrix(T, v);
    // Row by row, place 3 i + j: (1,2) goes to 5.
    EXPECT_EQ(v(5), T(1, 2));
    DTensor2 T2(3, 3, 0.0);
    expand_9matrix_to_9tensor(v, T2);
    const DTensor4 E = numberedTensor();
    DTensor2 M(9, 9, 0.0);
    flatten_81tensor_to_81matrix(E, M);
    // The first index pair gives the row and the second the column, here M(5, 1) = 1201.
    EXPECT_EQ(M(3 * 1 + 2, 3 * 0 + 1), E(1, 2, 0, 1));
    DTensor4 E2(3, 3, 3, 3, 0.0);
    expand_81matrix_to_81tensor(M, E2);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(T2(i, j), T(i, j));
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) EXPECT_EQ(E2(i, j, k, l), E(i, j, k, l));
        }
}

TEST(LTensorUtilities, SixBySixFormKeepsTensorsWithMinorSymmetries) {
    // A tensor with both minor symmetries survives the 36-entry round trip;
    // an arbitrary one comes back as the representative of its symmetry class
    // whose index pairs are among (0,0), (1,1), (2,2), (1,2), (2,0), (0,1).
    const int pos[3][3] = {{0, 5, 4}, {5, 1, 3}, {4, 3, 2}};
    // The inverse of pos: row 4 stands for the pair (2,0), and pos[2][0] is 4.
    const int rep_i[6] = {0, 1, 2, 1, 2, 0}, rep_j[6] = {0, 1, 2, 2, 0, 1};
    DTensor4 S(3, 3, 3, 3, 0.0);
    const DTensor4 E = numberedTensor();
    // The factor 7 exceeds the largest position, 5, so the 36 combinations all differ. Swapping
    // the pairs changes the value too, so the round trip cannot rely on major symmetry.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) S(i, j, k, l) = 7 * pos[i][j] + pos[k][l] + 0.25;
    DTensor2 M(6, 6, 0.0);
    DTensor4 S2(3, 3, 3, 3, 0.0), E2(3, 3, 3, 3, 0.0);
    flatten_81tensor_to_36matrix(S, M);
    expand_36matrix_to_81tensor(M, S2);
    // M still holds the entries of S, so flattening has to overwrite all 36 of them.
    flatten_81tensor_to_36matrix(E, M);
    expand_36matrix_to_81tensor(M, E2);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l) {
                    EXPECT_EQ(S2(i, j, k, l), S(i, j, k, l));
                    const int r = pos[i][j], c = pos[k][l];
                    // For example E2(0, 2, 1, 0) has r = 4 and c = 5, and must equal E(2, 0, 0, 1)
                    // = 2001 rather than its own 210.
                    EXPECT_EQ(E2(i, j, k, l), E(rep_i[r], rep_j[r], rep_i[c], rep_j[c]));
                }
}

TEST(LTensorUtilities, SymmetryEnforcementAveragesAndClearsNegligibleEntries) {
    DTensor2 A(3, 3, 0.0);
    // The pair 1 and 3 averages to 2, while 1e-17 and 0 must end as exact zeros beside diagonal
    // entries of 2 and 5.
    const double a[3][3] = {{2, 1, 0}, {3, 2, 1e-17}, {0, 0, 5}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) A(i, j) = a[i][j];
    enforce_3by3_matrix_symmetry(A);
    EXPECT_EQ(A(0, 1), 2.0);
    EXPECT_EQ(A(1, 0), 2.0);
    EXPECT_EQ(A(1, 2), 0.0);
    EXPECT_EQ(A(2, 1), 0.0);
    EXPECT_EQ(A(2, 2), 5.0);

    // 1e-12 is negligible beside a diagonal of 1e4, not beside a diagonal of 1.
    struct Case {
        double diagonal;
        bool cleared;
    } cases[] = {{1e4, true}, {1.0, false}};
    for (const Case& c : cases) {
        DTensor2 B(9, 9, 0.0);
        for (int i = 0; i < 9; ++i) B(i, i) = c.diagonal;
        // Already symmetric, so averaging changes nothing and only the clearing is tested. The
        // entry is 1e-16 of the larger diagonal but 1e-12 of the smaller.
        B(2, 7) = B(7, 2) = 1e-12;
        enforce_9by9_matrix_symmetry(B);
        EXPECT_EQ(B(2, 7), c.cleared ? 0.0 : 1e-12);
        EXPECT_EQ(B(7, 2), B(2, 7));
    }
}

TEST(LTensorUtilities, InverseOfWellConditionedMatricesNeedsNoShiftAtAnyScale) {
    // Diagonal matrices of any magnitude and a matrix with a negative
    // determinant are regular: their exact inverse comes back unshifted.
    struct Case {
        double scale;
        double first;
    } cases[] = {{1.0, 1.0}, {1e-9, 1e-9}, {1e9, 1e9}, {1.0, -1.0}};
    // At a scale of 1e-9 the determinant is about 1e-171, so a test of its bare size would take
    // this regular matrix for a singular one.
    for (const Case& c : cases) {
        DTensor2 A = identity19();
        A *= c.scale;
        A(0, 0) = c.first;
        A(3, 5) = 0.5 * c.scale;  // an off-diagonal coupling
        DTensor2 Ainv;
        // Preset to the opposite of the expected answer, so the call itself must clear it.
        bool regularised = true;
        ASSERT_TRUE(inverse2ndTensor(A, Ainv, &regularised)) << c.scale;
        EXPECT_FALSE(regularised) << c.scale;
        ASSERT_EQ(Ainv.get_dim1(), 19);
        for (int i = 0; i < 19; ++i)
            for (int j = 0; j < 19; ++j) {
                double s = 0.0;
                // The product with the inverse does not depend on the scale, so one tolerance
                // serves entries of 1e-9 and 1e9 alike.
                for (int k = 0; k < 19; ++k) s += A(i, k) * Ainv(k, j);
                EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12) << c.scale << " " << i << "," << j;
            }
    }
}

TEST(LTensorUtilities, SingularMatrixIsRegularisedAndSaysSo) {
    // Zero matrix: scale taken as 1; shifts e^-15, e^-10, e^-5 leave the
    // scaled determinant below 1e-15 (d^19 with d = e^-5 + ... ~ 6.7e-3 gives
    // about 5e-42), the fourth shift of 1 makes it regular.
    DTensor2 Z(19, 19, 0.0);
    DTensor2 Zinv;
    bool regularised = false;
    ASSERT_TRUE(inverse2ndTensor(Z, Zinv, &regularised));
    EXPECT_TRUE(regularised);
    // The shifts add up on the diagonal instead of replacing each other: d is about 1.00678 and
    // the inverse entry about 0.99326.
    const double d = 1.0 + std::exp(-5.0) + std::exp(-10.0) + std::exp(-15.0);
    EXPECT_NEAR(Zinv(4, 4), 1.0 / d, 1e-14);
    EXPECT_EQ(Zinv(4, 5), 0.0);

    // A rank-deficient matrix of large entries: two equal rows.
    DTensor2 A = identity19();
    A *= 1e6;
    // Rows 0 and 1 become equal, so the determinant is zero however large the entries are.
    for (int j = 0; j < 19; ++j) A(1, j) = A(0, j);
    DTensor2 Ainv;
    regularised = false;
    ASSERT_TRUE(inverse2ndTensor(A, Ainv, &regularised));
    // Only the flag is checked, since a singular matrix has no exact inverse to compare with.
    EXPECT_TRUE(regularised);
}
