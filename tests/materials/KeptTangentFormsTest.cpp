#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "materials/nd/KeptPointStates.h"

// A point's own tangents are kept in the smallest of three forms that gives
// back every bit: 21 values with the major and minor symmetries, 36 with the
// minor ones alone, else the 81 of the tensor.

namespace {

using Law = KeptStateLaw;
using Tangent = std::vector<double>;

// Place of C_ijkl among the 81 values row by row.
int at(int i, int j, int k, int l) { return 27 * i + 9 * j + 3 * k + l; }

// lambda d_ij d_kl + mu (d_ik d_jl + d_il d_jk) - b (n_ij m_kl), with n and
// m symmetric: the form of a consistent tangent, associated where m = n
// (the product n_ij n_kl first, so that C_klij has the bits of C_ijkl).
Tangent tangentOf(const double (&n)[3][3], const double (&m)[3][3], double b) {
    const double lambda = 1.15e7, mu = 7.7e6;
    Tangent T(81);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l)
                    T[at(i, j, k, l)] = (i == j && k == l ? lambda : 0.0) +
                                        mu * ((i == k && j == l ? 1.0 : 0.0) + (i == l && j == k ? 1.0 : 0.0)) -
                                        b * (n[i][j] * m[k][l]);
    return T;
}

constexpr double n[3][3] = {{0.61, -0.23, 0.05}, {-0.23, -0.17, 0.31}, {0.05, 0.31, -0.44}};
constexpr double m[3][3] = {{0.52, 0.11, -0.27}, {0.11, -0.38, 0.09}, {-0.27, 0.09, 0.21}};

bool sameBits(const Tangent& a, const Tangent& b) { return std::memcmp(a.data(), b.data(), 81 * sizeof(double)) == 0; }

}  // namespace

TEST(KeptTangentForms, EachTangentKeepsTheSmallestFormThatGivesItsBitsBack) {
    Tangent associated = tangentOf(n, n, 3.3e6), nonAssociated = tangentOf(n, m, 3.3e6);
    // A shear coupling of one order of its pair alone: no minor symmetry.
    Tangent unsymmetric = associated;
    unsymmetric[at(0, 1, 0, 0)] += 1.0;
    // Equal values but for the sign of a zero: a revert to the form must
    // give back the -0 too.
    Tangent signedZero = tangentOf(n, n, 0.0);
    ASSERT_EQ(signedZero[at(0, 0, 0, 1)], 0.0);
    signedZero[at(0, 0, 1, 0)] = -0.0;
    const struct {
        const char* name;
        const Tangent& tangent;
        std::uint8_t form;
        int values;
    } cases[] = {
        {"associated", associated, Law::SymmetricTangents, 21},
        {"non-associated", nonAssociated, Law::MinorSymmetricTangents, 36},
        {"no minor symmetry", unsymmetric, 0, 81},
        {"a zero of the other sign", signedZero, 0, 81},
    };
    for (const auto& c : cases) {
        const double* one = c.tangent.data();
        const std::uint8_t form = Law::tangentForm(&one, 1);
        EXPECT_EQ(form, c.form) << c.name;
        EXPECT_EQ(Law::keptTangentValues(form), c.values) << c.name;
        // Back from its own form and from every larger one, bit for bit.
        for (std::uint8_t kept : {form, std::uint8_t(Law::MinorSymmetricTangents), std::uint8_t(0)}) {
            if (Law::keptTangentValues(kept) < c.values) continue;
            std::vector<double> packed(81, 7.0);
            Law::packTangent(one, kept, packed.data());
            Tangent back(81, 0.0);
            Law::unpackTangent(packed.data(), kept, back.data());
            EXPECT_TRUE(sameBits(back, c.tangent)) << c.name << " in " << Law::keptTangentValues(kept) << " values";
        }
    }
    // Two tangents take the larger of their forms; none, the smallest.
    const double* pair[] = {associated.data(), nonAssociated.data()};
    EXPECT_EQ(Law::tangentForm(pair, 2), Law::MinorSymmetricTangents);
    const double* both[] = {associated.data(), unsymmetric.data()};
    EXPECT_EQ(Law::tangentForm(both, 2), 0);
    EXPECT_EQ(Law::tangentForm(nullptr, 0), Law::SymmetricTangents);
}
