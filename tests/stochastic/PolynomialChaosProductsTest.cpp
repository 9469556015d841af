// Products of Hermite bases against hand values and against the independent
// linearisation of HermiteReference.h.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "HermiteReference.h"
#include "stochastic/PolynomialChaosProducts.h"
#include "stochastic/RandomField.h"

namespace {

// Value (i, j, k) of a sparse table, 0 when absent.
long long at(const TripleProducts& t, int i, int j, int k) {
    // A row is one flat list of (j, k, value) triplets, so the search moves in steps of three. The
    // row {0, 0, 1, 1, 2, 5} would hold value 1 at (0, 0) and value 5 at (1, 2).
    const auto& row = t.rows[static_cast<std::size_t>(i)];
    for (std::size_t n = 0; n < row.size(); n += 3)
        if (row[n] == j && row[n + 1] == k) return row[n + 2];
    // Gives the same 0 for an absent entry as for a stored zero. Tests that must tell the two
    // apart compare nonzeros() as well.
    return 0;
}

// The orders in rows are laid out term after term, with dims.size() numbers to a term: dims {3, 7}
// with rows {0, 0, 0, 1} make two terms, (0, 0) and (0, 1).
PCBasis basis(std::vector<int> dims, std::vector<int> rows) { return PCBasis{std::move(dims), std::move(rows)}; }

// The indices i, j and k count terms from 0 in b1, b2 and b3 respectively, and value is the exact
// integer expected there.
struct EntryCase {
    const char* what;
    PCBasis b1, b2, b3;
    int i, j, k;
    long long value;
};

TEST(TripleProducts, HandValuesOfSmallBases) {
    // With a single dimension and full order the term index equals the Hermite order, so (i, j, k)
    // can be read directly as He_i He_j He_k.
    const PCBasis order2 = PCBasis::full({1}, 2);  // He_0, He_1, He_2
    const PCBasis order4 = PCBasis::full({1}, 4);
    // Sits on dimension 9, which the other bases of this test do not name, so as a third factor it
    // multiplies by one and leaves the product of the first two to be checked.
    const PCBasis constant = basis({9}, {0});
    // By the linearisation, (2,2,2) has r = (2 + 2 - 2) / 2 = 1 and gives C(2,1) C(2,1) 1! 2! = 8,
    // while (2,2,4) has r = 0 and gives 4! = 24. Orders meet by global number: 1 and 1 on
    // dimension 7 give 1, but 1 on dimension 7 and 1 on dimension 8 are two separate means of
    // He_1, both 0.
    const std::vector<EntryCase> cases = {
        {"(1,1,2)", order2, order2, order2, 1, 1, 2, 2},
        {"(2,2,2)", order2, order2, order2, 2, 2, 2, 8},
        {"(1,1,0)", order2, order2, order2, 1, 1, 0, 1},
        {"(2,2,0)", order2, order2, order2, 2, 2, 0, 2},
        {"(1,2,0)", order2, order2, order2, 1, 2, 0, 0},
        {"odd sum (1,1,1)", order2, order2, order2, 1, 1, 1, 0},
        {"constant", order2, order2, order2, 0, 0, 0, 1},
        {"even sum beyond the triangle (1,1,4)", order4, order4, order4, 1, 1, 4, 0},
        {"(2,2,4)", order4, order4, order4, 2, 2, 4, 24},
        {"shared global dimension 7", basis({3, 7}, {0, 0, 0, 1}), basis({7}, {0, 1}), constant, 1, 1, 0, 1},
        {"different global dimensions 7 and 8", basis({3, 7}, {0, 0, 0, 1}), basis({8}, {0, 1}), constant, 1, 1, 0, 0},
        {"a dimension only one term has", basis({1, 2}, {1, 1}), basis({1}, {1}), basis({1, 2}, {0, 0}), 0, 0, 0, 0},
        {"one dimension named twice", basis({5, 5}, {1, 1}), basis({5}, {0}), basis({5}, {0}), 0, 0, 0, 1},
        {"a group of four orders uses its first three", basis({5, 5}, {1, 1}), basis({5}, {2}), basis({5}, {1}), 0, 0,
         0, 2},
    };
    for (const auto& c : cases) {
        TripleProducts t;
        // A refusal ends the whole test here, since at() would otherwise index a row that may not
        // exist.
        ASSERT_TRUE(computeTripleProducts(c.b1, c.b2, c.b3, t)) << c.what;
        EXPECT_EQ(at(t, c.i, c.j, c.k), c.value) << c.what;
    }
}

// Three bases over partly shared dimensions, every entry (zeros included)
// against the linearised values, and rows in ascending (j, k).
TEST(TripleProducts, EveryEntryOfOverlappingBasesMatchesTheLinearisation) {
    // Dimension 3 comes last in b1 and first in b3, and dimension 4 belongs to b3 alone, so a
    // product that paired dimensions by position instead of by global number would give wrong
    // entries.
    const PCBasis b1 = PCBasis::full({1, 2, 3}, 3), b2 = PCBasis::full({2, 3}, 2), b3 = PCBasis::full({3, 1, 4}, 4);
    TripleProducts t;
    ASSERT_TRUE(computeTripleProducts(b1, b2, b3, t));
    // A full basis of order p in n dimensions has C(n + p, p) terms: C(6, 3) = 20, C(4, 2) = 6 and
    // C(7, 4) = 35.
    ASSERT_EQ(t.P1, 20);
    ASSERT_EQ(t.P2, 6);
    ASSERT_EQ(t.P3, 35);
    const PCBasis* b[3] = {&b1, &b2, &b3};
    std::size_t nonzero = 0;
    for (int i = 0; i < t.P1; ++i) {
        const auto& row = t.rows[static_cast<std::size_t>(i)];
        // Begins at the second triplet to compare it with the one before. The comparison is
        // strict, so a repeated (j, k) fails as well as a misplaced one.
        for (std::size_t n = 3; n < row.size(); n += 3)
            EXPECT_TRUE(row[n - 3] < row[n] || (row[n - 3] == row[n] && row[n - 2] < row[n + 1])) << "row " << i;
        for (int j = 0; j < t.P2; ++j)
            for (int k = 0; k < t.P3; ++k) {
                const int term[3] = {i, j, k};
                const double expected = hermite_reference::tripleProduct(b, term);
                nonzero += expected != 0.0;
                EXPECT_EQ(static_cast<double>(at(t, i, j, k)), expected) << i << " " << j << " " << k;
            }
    }
    // The loop above cannot see a zero that was stored explicitly, because at() reads it like an
    // absent entry; the equal counts rule that out.
    EXPECT_EQ(t.nonzeros(), nonzero);
}

// E[Psi_0 Psi_j Psi_j] is the norm of term j: the product of the factorials
// of its orders, as the field's basis variances hold them (0 for term 0).
TEST(TripleProducts, ConstantFirstBasisGivesTheBasisVariances) {
    const int n = 3, p = 4;
    const PCBasis full = PCBasis::full({1, 2, 3}, p);
    TripleProducts t;
    // A basis of order 0 has the constant as its single term, so the table has one row, and that
    // row holds E[Psi_j Psi_k].
    ASSERT_TRUE(computeTripleProducts(PCBasis::full({1, 2, 3}, 0), full, full, t));
    const std::vector<double> variance = RandomField::compute_PC_variance(n, p);
    ASSERT_EQ(static_cast<int>(variance.size()), full.terms());
    for (int j = 1; j < full.terms(); ++j) {
        double norm = 1.0;
        // The orders (2, 1, 1), for example, give 2! 1! 1! = 2.
        for (int q = 0; q < n; ++q) norm *= std::tgamma(full.multiIndex[static_cast<std::size_t>(j * n + q)] + 1.0);
        EXPECT_EQ(at(t, 0, j, j), norm) << j;
        EXPECT_EQ(variance[static_cast<std::size_t>(j)], norm) << j;
    }
    EXPECT_EQ(t.nonzeros(), static_cast<std::size_t>(full.terms()));  // orthogonal basis
}

TEST(TripleProducts, DenseLayoutPutsIFastestThenKThenJ) {
    TripleProducts t;
    // The three sizes 2, 3 and 4 all differ, so a layout with two indices swapped cannot pass by
    // symmetry.
    ASSERT_TRUE(computeTripleProducts(PCBasis::full({1}, 1), PCBasis::full({1}, 2), PCBasis::full({1}, 3), t));
    std::vector<int> dense;
    ASSERT_TRUE(denseTripleProducts(t, dense));
    ASSERT_EQ(dense.size(), 24u);
    EXPECT_EQ(dense[23], 6);  // (i, j, k) = (1, 2, 3): 1! 2! 3! / (2! 1! 0!)
    // The strides follow from the sizes: k advances by P1 = 2 and j by P1 * P3 = 8, which puts (1,
    // 2, 3) at 16 + 6 + 1 = 23, the last place.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 4; ++k) EXPECT_EQ(dense[static_cast<std::size_t>(j * 8 + k * 2 + i)], at(t, i, j, k));
}

// E[He_13 He_13] = 13! is beyond the int range: refused with the overflow
// message instead of stored wrapped; 12! still fits.
TEST(TripleProducts, ValuesBeyondTheIntRangeAreRefused) {
    // 13! = 6227020800 exceeds 2147483647, whereas 12! = 479001600 does not.
    const PCBasis b13 = PCBasis::full({1}, 13), b12 = PCBasis::full({1}, 12), c = basis({1}, {0});
    TripleProducts t;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(computeTripleProducts(b13, b13, c, t));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(tripleProductOverflowMessage), std::string::npos);
    // A refused computation leaves no partial rows behind, and the same table can be filled again
    // by the next call.
    EXPECT_TRUE(t.rows.empty());
    ASSERT_TRUE(computeTripleProducts(b12, b12, c, t));
    EXPECT_EQ(at(t, 12, 12, 0), 479001600);
}

TEST(TripleProducts, MalformedBasesAndHugeDenseArraysAreRefused) {
    TripleProducts t;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(computeTripleProducts(basis({}, {}), PCBasis::full({1}, 1), PCBasis::full({1}, 1), t));
    // Three orders over two dimensions would make one and a half terms.
    EXPECT_FALSE(computeTripleProducts(basis({1, 2}, {0, 0, 1}), PCBasis::full({1}, 1), PCBasis::full({1}, 1), t));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no dimensions"), std::string::npos);
    EXPECT_NE(said.find("not a whole number of rows"), std::string::npos);
    // Sets the sizes without computing a table, so the refusal has to come from their product.
    t.P1 = t.P2 = t.P3 = 2000;  // 8e9 values
    std::vector<int> dense;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(denseTripleProducts(t, dense));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("beyond the int range"), std::string::npos);
}

TEST(DoubleProducts, MatchesByOrdersOnGlobalDimensions) {
    const PCBasis pc1 = PCBasis::full({1, 2, 3}, 2);
    // Input basis on global dimensions 3 and 1 (in that local order), order 1.
    const PCBasis pc2 = PCBasis::full({3, 1}, 1);  // rows (0,0), (1,0), (0,1)
    std::vector<DoubleProduct> m;
    // The list {1, 1, 1} holds one norm for each term of the input basis pc2, and the text "x "
    // opens any message about an unmatched term.
    ASSERT_TRUE(matchDoubleProducts(pc1, pc1.terms(), pc2, pc2.terms(), {1, 1, 1}, "x ", m));
    ASSERT_EQ(m.size(), 3u);
    for (const DoubleProduct& d : m) {
        std::vector<int> want(3, 0);  // pc2 term placed on (1, 2, 3)
        // Position 0 of a pc2 row belongs to global dimension 3 and position 1 to dimension 1, so
        // the row (1, 0) becomes (0, 0, 1) on dimensions (1, 2, 3). Dimension 2 is absent from pc2
        // and keeps order 0.
        want[2] = pc2.multiIndex[static_cast<std::size_t>(d.i) * 2];
        want[0] = pc2.multiIndex[static_cast<std::size_t>(d.i) * 2 + 1];
        EXPECT_EQ(std::vector<int>(pc1.multiIndex.begin() + d.j * 3, pc1.multiIndex.begin() + d.j * 3 + 3), want);
    }
    EXPECT_EQ(m[0].j, 0);

    // The same basis twice: every term is its own match, with its norm.
    const std::vector<double> variances = RandomField::compute_PC_variance(3, 2);
    std::vector<int> norms(variances.begin(), variances.end());
    // The field's variances hold 0 for the constant term, but the norm of that term is E[1 * 1] =
    // 1.
    norms[0] = 1;
    ASSERT_TRUE(matchDoubleProducts(pc1, pc1.terms(), pc1, pc1.terms(), norms, "x ", m));
    ASSERT_EQ(m.size(), 10u);
    for (int t = 0; t < 10; ++t) {
        EXPECT_EQ(m[static_cast<std::size_t>(t)].j, t);
        EXPECT_EQ(m[static_cast<std::size_t>(t)].value, norms[static_cast<std::size_t>(t)]);
    }
}

TEST(DoubleProducts, UnmatchedTermsAreNamedAndForeignDimensionsRefused) {
    const PCBasis pc1 = PCBasis::full({1, 2}, 1), pc2 = PCBasis::full({2}, 2);
    std::vector<DoubleProduct> m;
    testing::internal::CaptureStderr();
    // An unmatched term is not an error: the call still succeeds. He_2 on dimension 2 has no
    // partner in a basis of order 1, and its index 2 is reported as 3 because the message counts
    // from 1.
    ASSERT_TRUE(matchDoubleProducts(pc1, pc1.terms(), pc2, pc2.terms(), {1, 1, 2}, "Error:: Component No: ", m));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error:: Component No: 3 of the input's basis (PC2) has no term of the response's basis (PC1) to match; it "
              "is left out of the products.\n");
    EXPECT_EQ(m.size(), 2u);
    // Only the first n1 response terms are searched.
    testing::internal::CaptureStderr();
    // The two terms searched are the constant and the one of order 1 on dimension 1. The match for
    // the input's order 1 on dimension 2 comes third, so now component 2 is reported too.
    ASSERT_TRUE(matchDoubleProducts(pc1, 2, pc2, pc2.terms(), {1, 1, 2}, "c ", m));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("c 2 of the input's basis (PC2)"), std::string::npos);
    testing::internal::CaptureStderr();
    // A dimension the response basis does not have fails the call, unlike a missing order, and the
    // matches left in m by the previous call are cleared.
    EXPECT_FALSE(matchDoubleProducts(pc1, pc1.terms(), PCBasis::full({4}, 1), 2, {1, 1}, "c ", m));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("global dimension 4"), std::string::npos);
    EXPECT_TRUE(m.empty());
}

}  // namespace
