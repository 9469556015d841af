#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numerics/EigenvectorSign.h"

// One vector computed twice with its two entries of largest magnitude
// apart by round-off, either way round and with either sign: all four come
// out alike, the first of the two positive.
TEST(EigenvectorSign, EntriesEqualButForRoundOffChooseTheFirstOnEveryComputation) {
    const double e = 1e-15;
    const std::vector<std::vector<double>> computed = {
        {0.3, -0.7, 0.2, 0.7 * (1 + e)}, {0.3, -0.7 * (1 + e), 0.2, 0.7},
        {-0.3, 0.7, -0.2, -0.7 * (1 + e)}, {-0.3, 0.7 * (1 + e), -0.2, -0.7}};
    for (std::vector<double> v : computed) {
        fixEigenvectorSign(v.data(), v.size());
        EXPECT_GT(v[1], 0.0);
        EXPECT_LT(v[3], 0.0);
        EXPECT_LT(v[0], 0.0);
    }
    // A largest entry clear of the others decides alone, wherever it is.
    std::vector<double> v = {0.5, 0.1, -0.9};
    EXPECT_TRUE(fixEigenvectorSign(v.data(), v.size()));
    EXPECT_EQ(v, (std::vector<double>{-0.5, -0.1, 0.9}));
    EXPECT_FALSE(fixEigenvectorSign(v.data(), v.size()));
    // A zero vector stays as it is.
    std::vector<double> zero = {0.0, 0.0};
    EXPECT_FALSE(fixEigenvectorSign(zero.data(), zero.size()));
}

// The magnitudes compared as a result file's 32-bit floats hold them: the
// two entries -0.6017269870422179 and 0.6017276203380748 are apart by more
// than a millionth of the larger in double (0.6017269870 against the bound
// 0.6017270186), so the second decides there and the vector stays; as
// floats they are 0.6017270088195801 and 0.6017276048660278, the first
// within a millionth of the second (the bound 0.6017270031), so the first
// decides, and the vector is negated.
TEST(EigenvectorSign, AsWrittenTheMagnitudesAreTheFilesFloats) {
    std::vector<double> v = {-0.6017269870422179, 0.6017276203380748};
    EXPECT_EQ(static_cast<double>(static_cast<float>(-v[0])), 0.6017270088195801);
    EXPECT_EQ(static_cast<double>(static_cast<float>(v[1])), 0.6017276048660278);
    std::vector<double> plain = v;
    EXPECT_FALSE(fixEigenvectorSign(plain.data(), plain.size()));
    EXPECT_EQ(plain, v);
    EXPECT_TRUE(fixEigenvectorSign(v.data(), v.size(), true));
    EXPECT_EQ(v, (std::vector<double>{0.6017269870422179, -0.6017276203380748}));
    // Once signed, it stays.
    EXPECT_FALSE(fixEigenvectorSign(v.data(), v.size(), true));
}

// A repeated eigenvalue's eigenspace, given by the solver as any orthonormal
// basis of it: here the span of a = (1, 0, 1, 0, 0) / sqrt(2) and b = (0, 1,
// 0, 0, 1) / sqrt(3), orthonormal with the mass diag(1, 2, 1, 3, 1), turned
// by several angles and mirrored. Whatever basis it is given, the basis is
// the space's own: a, which reaches farthest at the first row where the
// space does (rows 0 and 2, of norm 1 / sqrt(2)), positive there, then b;
// both orthonormal with the mass still. A mode of an eigenvalue of its own
// beside them, c = (0, 0, 0, 1, 0) / sqrt(3) given negated, is only signed.
TEST(EigenvectorSign, ARepeatedEigenvalueGetsTheBasisItsEigenspaceFixesWhateverBasisTheSolverGave) {
    const double r2 = std::sqrt(2.0), r3 = std::sqrt(3.0);
    const std::vector<double> a = {1 / r2, 0, 1 / r2, 0, 0}, b = {0, 1 / r3, 0, 0, 1 / r3}, c = {0, 0, 0, 1 / r3, 0};
    const std::vector<double> mass = {1, 2, 1, 3, 1};
    // The pair's eigenvalues apart by round-off, the third apart.
    const std::vector<double> values = {2.0, 2.0 * (1 + 1e-12), 5.0};
    for (const double angle : {0.0, 0.3, 1.2, 2.0 * std::atan(1.0), 2.5, -0.7}) {
        for (const double mirror : {1.0, -1.0}) {
            SCOPED_TRACE(testing::Message() << "angle " << angle << ", mirror " << mirror);
            std::vector<double> v(15);
            for (std::size_t i = 0; i < 5; i++) {
                v[i] = std::cos(angle) * a[i] + std::sin(angle) * b[i];
                v[5 + i] = mirror * (-std::sin(angle) * a[i] + std::cos(angle) * b[i]);
                v[10 + i] = -c[i];
            }
            fixEigenvectors(values, v.data(), 5);
            for (std::size_t i = 0; i < 5; i++) {
                EXPECT_NEAR(v[i], a[i], 1e-14) << i;
                EXPECT_NEAR(v[5 + i], b[i], 1e-14) << i;
                EXPECT_NEAR(v[10 + i], c[i], 1e-14) << i;
            }
            for (std::size_t p = 0; p < 3; p++)
                for (std::size_t q = 0; q < 3; q++) {
                    double product = 0.0;
                    for (std::size_t i = 0; i < 5; i++) product += v[5 * p + i] * mass[i] * v[5 * q + i];
                    EXPECT_NEAR(product, p == q ? 1.0 : 0.0, 1e-14) << p << " " << q;
                }
        }
    }
}

// Eigenvalues a millionth apart are two modes, however close: each keeps its
// own shape (a mix of them would be no mode), and is only signed.
TEST(EigenvectorSign, DistinctEigenvaluesKeepTheirOwnShapes) {
    const double s = std::sin(0.4), co = std::cos(0.4);
    std::vector<double> v = {co, s, 0, -s, co, 0};
    fixEigenvectors({2.0, 2.0 * (1 + 1e-6)}, v.data(), 3);
    EXPECT_EQ(v, (std::vector<double>{co, s, 0, -s, co, 0}));
    std::vector<double> w = {-co, -s, 0, s, -co, 0};
    fixEigenvectors({2.0, 2.0 * (1 + 1e-6)}, w.data(), 3);
    EXPECT_EQ(w, (std::vector<double>{co, s, 0, -s, co, 0}));
}
