// The six-component forms of the component-assembled material's tensors:
// the weights that make dot products double contractions, the components
// read and written, the checks of ranks and sizes, and the compliance of a
// stiffness.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "materials/new_template/NewTemplate3Dep.h"

namespace {

// Both helpers start from zeros, which later sums and the checks for an untouched output depend
// on. Indices of val and cval run from 1 to 3.
ZQtensor rank2() { return ZQtensor(2, def_dim_2, 0.0); }
ZQtensor rank4() { return ZQtensor(4, def_dim_4, 0.0); }

double delta(int i, int j) { return i == j ? 1.0 : 0.0; }

// The isotropic stiffness lambda d_ij d_kl + mu (d_ik d_jl + d_il d_jk).
ZQtensor isotropic(double lambda, double mu) {
    // With lambda = 60e6 and mu = 40e6, C_1111 = 60e6 + 2 * 40e6 = 140e6 and C_1212 = C_1221 =
    // 40e6.
    ZQtensor C = rank4();
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            for (int k = 1; k <= 3; ++k)
                for (int l = 1; l <= 3; ++l)
                    C.val(i, j, k, l) =
                        lambda * delta(i, j) * delta(k, l) + mu * (delta(i, k) * delta(j, l) + delta(i, l) * delta(j, k));
    return C;
}

// A tensor with both minor symmetries and no major one, no two entries alike.
ZQtensor minorSymmetric() {
    ZQtensor C = rank4();
    // Starting j at i and l at k visits 6 x 6 pairs. Each value goes to its four mirrored places,
    // which coincide on the diagonals, so the 36 values fill all 81 entries.
    for (int i = 1; i <= 3; ++i)
        for (int j = i; j <= 3; ++j)
            for (int k = 1; k <= 3; ++k)
                for (int l = k; l <= 3; ++l) {
                    // i, j and k, l enter with different weights, so exchanging the two pairs
                    // changes the value. A conversion that transposed the matrix would be noticed.
                    const double x = std::sin(1.0 + i + 3.0 * j + 7.0 * k + 19.0 * l) + 0.1 * i * k - 0.05 * j * l;
                    C.val(i, j, k, l) = C.val(j, i, k, l) = C.val(i, j, l, k) = C.val(j, i, l, k) = x;
                }
    return C;
}

ZQtensor symmetric2() {
    ZQtensor T = rank2();
    // These values are exact in binary, so the input itself adds no rounding.
    const double v[3][3] = {{1.5, -0.25, 0.75}, {-0.25, -2.0, 0.5}, {0.75, 0.5, 0.125}};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) T.val(i, j) = v[i - 1][j - 1];
    return T;
}

// What a call printed on standard output.
std::string printed(const std::function<int()>& call, int& status) {
    // The capture has to surround the call alone, and GoogleTest permits one capture at a time.
    // The status comes back through the reference because the return value carries the text.
    testing::internal::CaptureStdout();
    status = call();
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(SixComponentForms, AUnitShearComponentAndBack) {
    ZQtensor T = rank2();
    T.val(1, 2) = T.val(2, 1) = 1.0;
    Vector v(6);
    ASSERT_EQ(NewTemplate3Dep::Tensor2VectorSysR2(T, v), 0);
    // The order is 11, 22, 33, 12, 23, 13. The weight sqrt(2) on shear makes v . v = 2, the same
    // as T:T, where 12 and 21 contribute 1 each.
    const double expected[6] = {0, 0, 0, std::sqrt(2.0), 0, 0};
    for (int a = 0; a < 6; ++a) EXPECT_DOUBLE_EQ(v(a), expected[a]) << a;
    ZQtensor back = rank2();
    back.val(3, 3) = 7.0;  // written over: every component is set
    ASSERT_EQ(NewTemplate3Dep::Vector2TensorSysR2(v, back, 0), 0);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            EXPECT_NEAR(back.cval(i, j), (i == 1 && j == 2) || (i == 2 && j == 1) ? 1.0 : 0.0, 1e-15) << i << j;
}

TEST(SixComponentForms, TheIsotropicStiffnessHas2MuOnItsShearDiagonal) {
    constexpr double lambda = 60e6, mu = 40e6;
    Matrix M(6, 6);
    ASSERT_EQ(NewTemplate3Dep::Tensor2MatrixSysR4(isotropic(lambda, mu), M), 0);
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) {
            // A shear entry carries the weight sqrt(2) once for its row and once for its column: 2
            // C_1212 = 2 mu = 80e6. Normal entries have weight 1, giving 140e6 on the diagonal and
            // 60e6 beside it.
            const double expected = a < 3 && b < 3 ? lambda + (a == b ? 2.0 * mu : 0.0) : a == b ? 2.0 * mu : 0.0;
            EXPECT_NEAR(M(a, b), expected, 1e-15 * lambda) << a << ", " << b;
        }
}

// vec(C:T) = M vec(T) and vec(A) . vec(B) = A:B: the weights are those of
// the double contraction, and a minor-symmetric tensor comes back whole.
TEST(SixComponentForms, AMinorSymmetricTensorToAMatrixAndBackAndTheContractions) {
    const ZQtensor C = minorSymmetric(), T = symmetric2();
    Matrix M(6, 6);
    Vector t(6);
    ASSERT_EQ(NewTemplate3Dep::Tensor2MatrixSysR4(C, M), 0);
    ASSERT_EQ(NewTemplate3Dep::Tensor2VectorSysR2(T, t), 0);
    ZQtensor CT = rank2();
    double TT = 0.0;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            TT += T.cval(i, j) * T.cval(i, j);
            // The reference contraction runs over all nine pairs (k, l), so each shear pair counts
            // twice; the matrix product gets the same from its weights.
            for (int k = 1; k <= 3; ++k)
                for (int l = 1; l <= 3; ++l) CT.val(i, j) += C.cval(i, j, k, l) * T.cval(k, l);
        }
    Vector ct(6);
    ASSERT_EQ(NewTemplate3Dep::Tensor2VectorSysR2(CT, ct), 0);
    double tt = 0.0;
    for (int a = 0; a < 6; ++a) {
        tt += t(a) * t(a);
        double Mt = 0.0;
        for (int b = 0; b < 6; ++b) Mt += M(a, b) * t(b);
        EXPECT_NEAR(Mt, ct(a), 1e-13) << a;
    }
    EXPECT_NEAR(tt, TT, 1e-13);

    ZQtensor back = rank4();
    // One matrix entry has to restore up to four tensor entries, hence the comparison over all 81
    // and not just the pairs that were read.
    ASSERT_EQ(NewTemplate3Dep::Matrix2TensorSysR4(M, back), 0);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            for (int k = 1; k <= 3; ++k)
                for (int l = 1; l <= 3; ++l)
                    EXPECT_NEAR(back.cval(i, j, k, l), C.cval(i, j, k, l), 1e-15) << i << j << k << l;
}

// Towards the matrix only C(1,2,1,2) stands for the shear pair (1,2): a
// tensor without minor symmetry is read there and nowhere else.
TEST(SixComponentForms, OnlyTheListedPairsAreRead) {
    ZQtensor C = rank4();
    C.val(1, 2, 1, 2) = 1.0;
    // The 50s sit at the mirrored places. Averaging the four entries would give M(3, 3) = 2 * 101
    // / 4 = 50.5 instead of 2, and averaging T would give v(3) = 25 sqrt(2) instead of 0.
    C.val(2, 1, 1, 2) = 50.0;
    C.val(1, 2, 2, 1) = 50.0;
    ZQtensor T = rank2();
    T.val(2, 1) = 50.0;
    Matrix M(6, 6);
    Vector v(6);
    ASSERT_EQ(NewTemplate3Dep::Tensor2MatrixSysR4(C, M), 0);
    ASSERT_EQ(NewTemplate3Dep::Tensor2VectorSysR2(T, v), 0);
    for (int a = 0; a < 6; ++a) {
        EXPECT_EQ(v(a), 0.0) << a;
        for (int b = 0; b < 6; ++b) EXPECT_NEAR(M(a, b), a == 3 && b == 3 ? 2.0 : 0.0, 1e-15) << a << ", " << b;
    }
}

TEST(SixComponentForms, TheLeadingBlockOfALargerMatrixAndTheShiftOfAVector) {
    Matrix M(6, 6), big(8, 8);
    ASSERT_EQ(NewTemplate3Dep::Tensor2MatrixSysR4(minorSymmetric(), M), 0);
    // Everything outside the leading 6 x 6 block is 99, so a read beyond it would show. Both
    // conversions do the same arithmetic on the same entries, which is why exact equality is asked
    // below.
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b) big(a, b) = a < 6 && b < 6 ? M(a, b) : 99.0;
    ZQtensor fromBig = rank4(), fromM = rank4();
    ASSERT_EQ(NewTemplate3Dep::Matrix2TensorSysR4(big, fromBig), 0);
    ASSERT_EQ(NewTemplate3Dep::Matrix2TensorSysR4(M, fromM), 0);
    for (int n = 0; n < 81; ++n) EXPECT_EQ(fromBig.data()[n], fromM.data()[n]) << n;

    // The solution vector's second part: positions 1 to 6 of 7.
    Vector seven(7);
    // Entry 0 holds 99 and the others their own index, so a wrong shift moves every expected
    // value.
    for (int a = 0; a < 7; ++a) seven(a) = a == 0 ? 99.0 : a;
    ZQtensor T = rank2();
    ASSERT_EQ(NewTemplate3Dep::Vector2TensorSysR2(seven, T, 1), 0);
    // Going back to the tensor the shear entries are divided by sqrt(2): 4 becomes 2.83 at 12 and
    // 21, 5 goes to 23 and 6 to 13.
    const double s = 1.0 / std::sqrt(2.0);
    const double expected[3][3] = {{1, 4 * s, 6 * s}, {4 * s, 2, 5 * s}, {6 * s, 5 * s, 3}};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_NEAR(T.cval(i, j), expected[i - 1][j - 1], 1e-15) << i << j;
}

// Each refusal prints its line, returns 1 and leaves the output as it was.
TEST(SixComponentForms, WrongRanksAndSizesAreRefused) {
    static const int two[4] = {2, 2, 2, 2};
    ZQtensor C = minorSymmetric(), T = symmetric2(), out4 = rank4(), out2 = rank2(), small(4, two, 0.0);
    Matrix six(6, 6), five(5, 6), sixByFive(6, 5);
    Vector v6(6), v5(5), v7(7);
    // Nonzero markers in the inputs of the wrong size: had one of them been converted, the zero
    // output would no longer be zero.
    for (int a = 0; a < 5; ++a) five(a, 0) = sixByFive(0, a) = v5(a) = v7(a) = 3.0;
    // The functions capture the tensors, matrices and vectors by reference, so untouched sees them
    // as the call left them. The cases share outputs, and each one relies on the earlier refusals
    // having written nothing.
    struct Refusal {
        const char* message;
        std::function<int()> call;
        std::function<bool()> untouched;
    };
    auto zero = [](const ZQtensor& t) {
        for (long n = 0; n < t.total_number(); ++n)
            if (t.data()[n] != 0.0) return false;
        return true;
    };
    const std::vector<Refusal> refusals = {
        {"NewTemplate3Dep::Tensor2MatrixSysR4 - tensor must be of rank 4",
         [&] { return NewTemplate3Dep::Tensor2MatrixSysR4(T, six); }, [&] { return six(0, 0) == 0.0; }},
        {"NewTemplate3Dep::Tensor2MatrixSysR4 - tensor must be of rank 4 and dimension 3",
         [&] { return NewTemplate3Dep::Tensor2MatrixSysR4(small, six); }, [&] { return six(0, 0) == 0.0; }},
        {"NewTemplate3Dep::Tensor2MatrixSysR4 - matrix must be of (6, 6)",
         [&] { return NewTemplate3Dep::Tensor2MatrixSysR4(C, five); }, [&] { return five(1, 1) == 0.0; }},
        {"NewTemplate3Dep::Tensor2VectorSysR2 - tensor must be of rank 2",
         [&] { return NewTemplate3Dep::Tensor2VectorSysR2(C, v6); }, [&] { return v6(0) == 0.0; }},
        {"NewTemplate3Dep::Tensor2VectorSysR2 - matrix must be of size 6",
         [&] { return NewTemplate3Dep::Tensor2VectorSysR2(T, v7); }, [&] { return v7(0) == 3.0 && v7(6) == 0.0; }},
        {"NewTemplate3Dep::Matrix2TensorSysR4 - tensor must be of rank 4",
         [&] { return NewTemplate3Dep::Matrix2TensorSysR4(six, out2); }, [&] { return zero(out2); }},
        {"NewTemplate3Dep::Matrix2TensorSysR4 - matrix must be no less than (6, 6)",
         [&] { return NewTemplate3Dep::Matrix2TensorSysR4(five, out4); }, [&] { return zero(out4); }},
        {"NewTemplate3Dep::Matrix2TensorSysR4 - matrix must be no less than (6, 6)",
         [&] { return NewTemplate3Dep::Matrix2TensorSysR4(sixByFive, out4); }, [&] { return zero(out4); }},
        {"NewTemplate3Dep::Vector2TensorSysR2 - tensor must be of rank 2",
         [&] { return NewTemplate3Dep::Vector2TensorSysR2(v6, out4); }, [&] { return zero(out4); }},
        {"NewTemplate3Dep::Vector2TensorSysR2 - matrix less than size 6",
         [&] { return NewTemplate3Dep::Vector2TensorSysR2(v5, out2); }, [&] { return zero(out2); }},
        {"NewTemplate3Dep::Stiffness2Compliance - tensor must be of rank 4",
         [&] { return NewTemplate3Dep::Stiffness2Compliance(C, out2); }, [&] { return zero(out2); }},
        {"NewTemplate3Dep::Stiffness2Compliance - tensor must be of rank 4",
         [&] { return NewTemplate3Dep::Stiffness2Compliance(T, out4); }, [&] { return zero(out4); }},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.message);
        int status = 0;
        // Compared as a whole, line end included, so additional output fails as well. The wording
        // also tells which check refused: rank, dimension or size.
        EXPECT_EQ(printed(r.call, status), std::string(r.message) + "\n");
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(r.untouched());
    }
    // The seven entries refused towards the vector are taken back.
    int status = -1;
    EXPECT_EQ(printed([&] { return NewTemplate3Dep::Vector2TensorSysR2(v7, out2); }, status), "");
    EXPECT_EQ(status, 0);
    // The 3.0 is the marker in v7(0): without a third argument the reading starts at position 0,
    // and the seventh entry is ignored. A source may be longer than six, a destination vector may
    // not.
    EXPECT_EQ(out2.cval(1, 1), 3.0);
}

// C:D = the symmetric identity (d_ik d_jl + d_il d_jk) / 2, all 81
// components; a singular stiffness has no compliance.
TEST(SixComponentForms, TheComplianceOfAnIsotropicStiffness) {
    const ZQtensor D = isotropic(60e6, 40e6);
    ZQtensor C = rank4();
    ASSERT_EQ(NewTemplate3Dep::Stiffness2Compliance(D, C), 0);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            for (int k = 1; k <= 3; ++k)
                for (int l = 1; l <= 3; ++l) {
                    double CD = 0.0;
                    // The sum takes both orders of a shear pair. For 1212, C = 1 / (4 mu) =
                    // 6.25e-9, and 2 * 6.25e-9 * 40e6 = 0.5, as the symmetric identity has it.
                    for (int p = 1; p <= 3; ++p)
                        for (int q = 1; q <= 3; ++q) CD += C.cval(i, j, p, q) * D.cval(p, q, k, l);
                    EXPECT_NEAR(CD, 0.5 * (delta(i, k) * delta(j, l) + delta(i, l) * delta(j, k)), 1e-14)
                        << i << j << k << l;
                }
    ZQtensor untouched = rank4();
    // A stiffness of zeros is singular. Here the status has to be positive but is not fixed at 1,
    // as it is for wrong ranks and sizes.
    EXPECT_GT(NewTemplate3Dep::Stiffness2Compliance(rank4(), untouched), 0);
    for (int n = 0; n < 81; ++n) EXPECT_EQ(untouched.data()[n], 0.0) << n;
}
