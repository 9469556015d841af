#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "OldTensorValues.h"
#include "tensors/nDarray/ZQmatrix.h"
#include "tensors/nDarray/ZQtensor.h"

using namespace oldtensors_test;

namespace {

double delta(int i, int j) { return i == j ? 1.0 : 0.0; }

// A(i, j, k, l) = 1000 i + 100 j + 10 k + l: every element tells its indices.
ZQtensor coded4() {
    ZQtensor A(4, def_dim_4, 0.0);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            for (int k = 1; k <= 3; ++k)
                for (int l = 1; l <= 3; ++l) A.val(i, j, k, l) = 1000 * i + 100 * j + 10 * k + l;
    return A;
}

// The isotropic elastic stiffness lambda d_ij d_kl + mu (d_ik d_jl + d_il d_jk).
ZQtensor isotropic(double lambda, double mu) {
    ZQtensor E(4, def_dim_4, 0.0);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            for (int k = 1; k <= 3; ++k)
                for (int l = 1; l <= 3; ++l)
                    E.val(i, j, k, l) =
                        lambda * delta(i, j) * delta(k, l) + mu * (delta(i, k) * delta(j, l) + delta(i, l) * delta(j, k));
    return E;
}

}  // namespace

// ------------------------------------------------------------ products

TEST(ZQtensor, ProductsContractMatchingLetters) {
    ZQtensor A = tensor3x3({1, 2, 3, 4, 5, 6, 7, 8, 10});
    ZQtensor B = tensor3x3({2, 0, 1, -1, 3, 0, 0, 1, 1});

    // Full contraction: the sum of A_ij B_ij.
    const ZQtensor full = A("ij") * B("ij");
    EXPECT_EQ(full.rank(), 0);
    EXPECT_STREQ(full.f_indices1(), "");
    EXPECT_DOUBLE_EQ(full.cval(), 2 + 3 - 4 + 15 + 8 + 10);

    // Matrix product: rows (1,2,3)(4,5,6)(7,8,10) times (2,0,1)(-1,3,0)(0,1,1).
    const ZQtensor AB = A("ij") * B("jk");
    EXPECT_STREQ(AB.f_indices1(), "ik");
    expectElements(AB, {0, 9, 4, 3, 21, 10, 6, 34, 17}, 1e-12);

    // Contraction over the first index of both: (A^T B)_jk.
    expectElements(A("ij") * B("ik"), {-2, 19, 8, -1, 23, 10, 0, 28, 13}, 1e-12);

    // Outer product.
    const ZQtensor outer = A("ij") * B("kl");
    EXPECT_EQ(outer.rank(), 4);
    EXPECT_STREQ(outer.f_indices1(), "ijkl");
    EXPECT_DOUBLE_EQ(outer.cval(2, 3, 1, 3), 6.0 * 1.0);
    EXPECT_DOUBLE_EQ(outer.cval(3, 3, 2, 2), 10.0 * 3.0);

    // Isotropic stiffness times strain: 2 mu eps + lambda tr(eps) I.
    ZQtensor E = isotropic(40.0, 40.0);
    ZQtensor eps = tensor3x3({0.01, 0.002, 0, 0.002, 0, 0, 0, 0, 0});
    const ZQtensor sigma = E("ijkl") * eps("kl");
    EXPECT_STREQ(sigma.f_indices1(), "ij");
    expectElements(sigma, {1.2, 0.16, 0, 0.16, 0.4, 0, 0, 0, 0.4}, 1e-12);
}

TEST(ZQtensor, LettersAreOneShot) {
    ZQtensor A = tensor3x3({1, 2, 3, 4, 5, 6, 7, 8, 10});
    ZQtensor B = tensor3x3({2, 0, 1, -1, 3, 0, 0, 1, 1});
    ZQtensor C = tensor3x3({1, 0, 0, 0, 2, 0, 0, 0, 3});
    const ZQtensor kept = A("ij") * B("jk");
    EXPECT_EQ(A.f_indices1(), nullptr) << "the product clears both operands' letters";
    EXPECT_EQ(B.f_indices1(), nullptr);
    expectFault([&] { (void)(A * B); }, "'this' has more/less indices than expected");

    // A result used directly as the next left operand keeps its letters.
    const ZQtensor ABC = A("ij") * B("jk") * C("kl");
    EXPECT_STREQ(ABC.f_indices1(), "il");
    expectElements(ABC, {0, 18, 12, 3, 42, 30, 6, 68, 51}, 1e-12);
    // A kept result holds its own letters, whatever products ran since.
    EXPECT_STREQ(kept.f_indices1(), "ik");

    // One tensor on both sides with two sets of letters: the square.
    ZQtensor S = tensor2(2, 2, {1, 2, 3, 4});
    expectElements(S("ij") * S("jk"), {7, 10, 15, 22}, 1e-12);
    // Two tensors sharing one record, each with its own letters.
    ZQtensor T(S);
    T.null_indices();
    expectElements(S("ij") * T("jk"), {7, 10, 15, 22}, 1e-12);
}

TEST(ZQtensor, ProductsThatCannotBeFormedAreRefused) {
    const int d333[3] = {3, 3, 3};
    ZQtensor A3(3, d333, 1.0);
    ZQtensor B = tensor3x3({1, 2, 3, 4, 5, 6, 7, 8, 9});
    expectFault([&] { (void)(A3("ijk") * B("lm")); }, "OOOPS product of multiplication has order 5");
    ZQtensor C = tensor3x3({1, 2, 3, 4, 5, 6, 7, 8, 9});
    expectFault([&] { (void)(C("ijk") * B("kl")); }, "'this' has more/less indices");
    expectFault([&] { (void)(B("ij") * C("k")); }, "'arg' has more/less indices");
    ZQtensor D = tensor2(2, 3, {1, 2, 3, 4, 5, 6});
    expectFault([&] { (void)(B("ij") * D("jk")); }, "arg.dim()[0] = 2");
    expectFault([&] { (void)(B("ii") * C("jk")); }, "a letter repeats");
}

// ------------------------------------------------------ named tensors

TEST(ZQtensor, UnitTensorsAndTransposes) {
    const ZQtensor any;
    const ZQtensor I = any.I_1324plusI_1423();
    int twos = 0, ones = 0;
    for (long p = 0; p < I.total_number(); ++p) {
        if (I.data()[p] == 2.0) ++twos;
        if (I.data()[p] == 1.0) ++ones;
    }
    EXPECT_EQ(twos, 3);
    EXPECT_EQ(ones, 12) << "(i,j,i,j) and (i,j,j,i) for the six pairs i != j";
    EXPECT_EQ(I.cval(2, 2, 2, 2), 2.0);
    EXPECT_EQ(I.cval(1, 2, 2, 1), 1.0);
    EXPECT_EQ(any.I_1234().cval(1, 1, 3, 3), 1.0);
    EXPECT_EQ(any.I_1234().cval(1, 3, 1, 3), 0.0);
    EXPECT_EQ(any.I_1324().cval(1, 3, 1, 3), 1.0);
    EXPECT_EQ(any.I_1423().cval(1, 3, 3, 1), 1.0);
    EXPECT_EQ(any.I_3142() == any.I_1324(), 1);

    // Each transpose takes (i, j, k, l) from the position its name gives.
    const ZQtensor A = coded4();
    struct Case {
        const char* name;
        ZQtensor result;
        int from[4];  // result(r0, r1, r2, r3) = A(r[from0], r[from1], ...)
    } cases[] = {
        {"0110", A.transpose0110(), {0, 2, 1, 3}},      {"1324", A.transpose_1234_1324(), {0, 2, 1, 3}},
        {"overbar", A.transposeoverbar(), {0, 2, 1, 3}}, {"0101", A.transpose0101(), {0, 3, 2, 1}},
        {"1432", A.transpose_1234_1432(), {0, 3, 2, 1}}, {"0111", A.transpose0111(), {0, 3, 1, 2}},
        {"underbar", A.transposeunderbar(), {0, 3, 1, 2}}, {"1100", A.transpose1100(), {1, 0, 2, 3}},
        {"2134", A.transpose_1234_2134(), {1, 0, 2, 3}}, {"0011", A.transpose0011(), {0, 1, 3, 2}},
        {"1243", A.transpose_1234_1243(), {0, 1, 3, 2}}, {"1001", A.transpose1001(), {3, 1, 2, 0}},
        {"4231", A.transpose_1234_4231(), {3, 1, 2, 0}}, {"3142", A.transpose_1234_3142(), {2, 0, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int r[4] = {1, 2, 3, 2};
        const double expected =
            1000 * r[c.from[0]] + 100 * r[c.from[1]] + 10 * r[c.from[2]] + r[c.from[3]];
        EXPECT_EQ(c.result.cval(r[0], r[1], r[2], r[3]), expected);
    }

    const ZQtensor M = tensor2(2, 3, {1, 2, 3, 4, 5, 6});
    expectElements(M.transpose11(), {1, 4, 2, 5, 3, 6}, 0.0);
    expectElements(tensor2(2, 2, {1, 2, 4, 3}).symmetrize11(), {1, 3, 3, 3}, 0.0);
    expectFault([&] { (void)M.transpose0110(); }, "rank-4 transpose of a rank-2 tensor");
}

TEST(ZQtensor, ArithmeticKeepsTheLeftLettersAndDivisionUsesTheTrace) {
    ZQtensor A = tensor2(1, 2, {1, 2});
    ZQtensor B = tensor2(1, 2, {10, 20});
    A("ij");
    const ZQtensor sum = A + B;
    EXPECT_STREQ(sum.f_indices1(), "ij");
    expectElements(sum, {11, 22}, 0.0);
    expectElements(A - B, {-9, -18}, 0.0);
    EXPECT_EQ((A * 2.0).f_indices1(), nullptr);
    expectElements(2.0 * A, {2, 4}, 0.0);

    const int d1[1] = {1};
    const ZQtensor four(1, d1, 4.0);
    ZQtensor C = tensor2(1, 2, {2, 6});
    C("ab");
    const ZQtensor q = C / four;
    expectElements(q, {0.5, 1.5}, 0.0);
    EXPECT_STREQ(q.f_indices1(), "ab");
    EXPECT_EQ(C.f_indices1(), nullptr);
}

// ----------------------------------------------- matrices and inverses

TEST(ZQtensor, MatrixFormsPlaceTheIndexPairs) {
    const ZQtensor A = coded4();
    const ZQmatrix m2 = A.ZQtensor2ZQmatrix_2();
    const ZQmatrix m1 = A.ZQtensor2ZQmatrix_1();
    ASSERT_EQ(m2.rows(), 9);
    // T(2, 3, 1, 2): row (2-1)3 + 3, column (1-1)3 + 2 in the first form;
    // row (2-1)3 + 1, column (3-1)3 + 2 in the second (one-based).
    EXPECT_EQ(m2.cmval(5, 1), 2312.0);
    EXPECT_EQ(m1.cmval(3, 7), 2312.0);
    EXPECT_EQ(m2.ZQmatrix2ZQtensor_2() == A, 1) << "the matrix form goes back to the tensor";
    expectFault([] { (void)ZQtensor(0, 1.0).ZQtensor2ZQmatrix_2(); }, "only ZQtensor rank 2 and 4");
}

TEST(ZQtensor, DeterminantAndInverse) {
    EXPECT_NEAR(tensor2(2, 2, {4, 7, 2, 6}).determinant(), 10.0, 1e-12);
    EXPECT_NEAR(tensor3x3({1, 2, 3, 0, 1, 4, 5, 6, 0}).determinant(), 1.0, 1e-12);
    EXPECT_EQ(ZQtensor(0, 3.5).determinant(), 3.5);
    const int d333[3] = {3, 3, 3};
    expectFault([&] { (void)ZQtensor(3, d333, 1.0).determinant(); }, "SORRY: not implemented");

    expectElements(tensor3x3({1, 2, 3, 0, 1, 4, 5, 6, 0}).inverse(), {-24, 18, 5, 20, -15, -4, -5, 4, 1}, 1e-10);
    expectElements(tensor2(2, 2, {4, 7, 2, 6}).inverse(), {0.6, -0.7, -0.2, 0.4}, 1e-14);

    const ZQtensor any;
    EXPECT_EQ(any.I_1324().inverse() == any.I_1324(), 1);

    // a I_1324 + b I_1234 has the inverse (1/a) I_1324 - b / (a (a + 3b)) I_1234
    // under contraction over the last two indices.
    const double a = 2.0, b = 0.5;
    const ZQtensor A = ZQtensor(any.I_1324() * a) + ZQtensor(any.I_1234() * b);
    ZQtensor B = A.inverse();
    const ZQtensor expected = ZQtensor(any.I_1324() * (1.0 / a)) - ZQtensor(any.I_1234() * (b / (a * (a + 3 * b))));
    for (long p = 0; p < expected.total_number(); ++p) EXPECT_NEAR(B.data()[p], expected.data()[p], 1e-14);
    ZQtensor Acopy(A);
    const ZQtensor AB = Acopy("ijmn") * B("mnkl");
    for (long p = 0; p < AB.total_number(); ++p) EXPECT_NEAR(AB.data()[p], any.I_1324().data()[p], 1e-14);

    // The isotropic stiffness maps (i,j) and (j,i) alike: singular as a 9x9 matrix.
    expectFault([] { (void)isotropic(40.0, 40.0).inverse(); }, "singular ZQmatrix in inverse()");
    expectFault([] { (void)tensor2(2, 2, {1, 2, 2, 4}).inverse(); }, "singular");
}
