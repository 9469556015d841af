// Product commands: what each stores in the model under its tag, the
// refusals (absent fields, taken tags, bases that cannot be used), and that
// clearing the model frees every product tag.
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "commands/stochastic.h"
#include "domain/Domain.h"
#include "stochastic/RandomField.h"

namespace {

class ProductCommands : public CommandTest {
protected:
    // Fields of (dimension, order) on the identity mapping of dimensions.
    void field(int tag, int dimension, int order) {
        ASSERT_EQ(quiet([&] { ASSERT_EQ(add_random_field_with_dimension_order(tag, dimension, order), 0); }), "");
    }
};

// Value (i, j, k) of a stored table, 0 when absent.
int at(Domain::ProductTable& t, int i, int j, int k) {
    const auto& row = t.at(i);
    for (std::size_t n = 0; n < row.size(); n += 3)
        if (row[n] == j && row[n + 1] == k) return row[n + 2];
    return 0;
}

TEST_F(ProductCommands, TripleProductStoresTableVarianceAndSizes) {
    field(1, 1, 2);  // He_0, He_1, He_2
    field(2, 1, 1);
    ASSERT_EQ(add_triple_product_Hermite_polynomial_chaos(5, 1, 1, 2), 0);
    Domain::ProductTable* t = theDomain.getTripleProduct(5);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->size(), 3u);  // a key for every term of basis 1
    EXPECT_EQ(at(*t, 2, 1, 1), 2);  // E[He_2 He_1 He_1]
    EXPECT_EQ(at(*t, 1, 2, 1), 2);
    EXPECT_EQ(at(*t, 0, 1, 1), 1);
    EXPECT_EQ(at(*t, 1, 1, 1), 0);
    EXPECT_EQ((*t)[0], (std::vector<int>{0, 0, 1, 1, 1, 1}));  // j, k ascending
    EXPECT_EQ(theDomain.getTripleProduct_PC1Variance(5), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(theDomain.getTripleProduct_basesize(5), (std::vector<int>{3, 3, 2}));
}

TEST_F(ProductCommands, TruncatedFieldKeepsItsFirstTerms) {
    field(1, 2, 2);  // six terms, truncated to four
    ASSERT_EQ(quiet([] { ASSERT_EQ(set_random_field_polynomial_chaos_terms(1, 4), 0); }), "");
    field(2, 2, 2);
    ASSERT_EQ(add_triple_product_Hermite_polynomial_chaos(1, 1, 2, 2), 0);
    ASSERT_EQ(add_triple_product_Hermite_polynomial_chaos(2, 2, 2, 2), 0);
    EXPECT_EQ(theDomain.getTripleProduct_basesize(1), (std::vector<int>{4, 6, 6}));
    Domain::ProductTable &cut = *theDomain.getTripleProduct(1), &whole = *theDomain.getTripleProduct(2);
    EXPECT_EQ(cut.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cut[i], whole[i]) << i;
}

TEST_F(ProductCommands, RefusalsLeaveTheStoresAsTheyWere) {
    field(1, 1, 1);
    ASSERT_EQ(add_triple_product_Hermite_polynomial_chaos(1, 1, 1, 1), 0);
    const Domain::ProductTable first = *theDomain.getTripleProduct(1);

    std::string said = quiet([] { EXPECT_EQ(add_triple_product_Hermite_polynomial_chaos(1, 1, 1, 1), -1); });
    EXPECT_NE(said.find("fail to add PC1 variance of triple products!"), std::string::npos) << said;
    EXPECT_EQ(*theDomain.getTripleProduct(1), first);

    said = quiet([] { EXPECT_EQ(add_triple_product_Hermite_polynomial_chaos(2, 1, 8, 9), -1); });
    EXPECT_NE(said.find("failed to get RandomField # 8"), std::string::npos) << said;
    EXPECT_NE(said.find("failed to get RandomField # 9"), std::string::npos) << said;
    EXPECT_NE(said.find("memory allocation problem for random field # 8!"), std::string::npos) << said;
    EXPECT_EQ(said.find("random field # 9!"), std::string::npos) << said;

    said = quiet([] { EXPECT_EQ(add_double_product_Hermite_polynomial_chaos(2, 1, 7), -1); });
    EXPECT_NE(said.find("memory allocation problem for random field # 7!"), std::string::npos) << said;
    quiet([] { EXPECT_EQ(theDomain.getTripleProduct(2), nullptr); EXPECT_EQ(theDomain.getDoubleProduct(2), nullptr); });

    // A field never given a dimension has no basis.
    ASSERT_EQ(quiet([] { ASSERT_EQ(add_random_field_uncorrelated(3), 0); }).find("Error"), std::string::npos);
    said = quiet([] { EXPECT_EQ(add_triple_product_Hermite_polynomial_chaos(3, 3, 1, 1), -1); });
    EXPECT_NE(said.find("random field # 3 has no polynomial-chaos basis"), std::string::npos) << said;
    said = quiet([] { EXPECT_EQ(add_double_product_Hermite_polynomial_chaos(3, 1, 3), -1); });
    EXPECT_NE(said.find("random field # 3 has no polynomial-chaos basis"), std::string::npos) << said;
}

TEST_F(ProductCommands, DoubleProductMatchesInputTermsOnResponseTerms) {
    field(1, 2, 2);  // response: dimensions 1, 2, order 2
    field(2, 1, 2);  // input on dimension 2, order 2
    ASSERT_EQ(quiet([] { ASSERT_EQ(define_random_field_Karhunen_Loeve_dimension_as_global_dimension(2, 1, 2), 0); }),
              "");
    ASSERT_EQ(add_double_product_Hermite_polynomial_chaos(4, 1, 2), 0);
    Domain::ProductTable& t = *theDomain.getDoubleProduct(4);
    ASSERT_EQ(t.size(), 3u);
    RandomField& response = *theDomain.getRandomField(1);
    const std::vector<int>& rows = response.get_PC_info();
    for (const auto& [j, pair] : t) {
        ASSERT_EQ(pair.size(), 2u);
        const int i = pair[0];  // input term i has order i on dimension 2
        EXPECT_EQ(rows[static_cast<std::size_t>(2 * j)], 0);
        EXPECT_EQ(rows[static_cast<std::size_t>(2 * j + 1)], i);
        EXPECT_EQ(pair[1], i == 2 ? 2 : 1);
    }
    std::vector<int> self = response.get_PC_basis_variance();
    self[0] = 1;
    EXPECT_EQ(theDomain.getResponsePCSelfDoubleProduct(4), self);

    // The input on a dimension the response lacks is refused.
    ASSERT_EQ(quiet([] { ASSERT_EQ(define_random_field_Karhunen_Loeve_dimension_as_global_dimension(2, 1, 5), 0); }),
              "");
    const std::string said = quiet([] { EXPECT_EQ(add_double_product_Hermite_polynomial_chaos(6, 1, 2), -1); });
    EXPECT_NE(said.find("global dimension 5"), std::string::npos) << said;
    quiet([] { EXPECT_EQ(theDomain.getDoubleProduct(6), nullptr); });
}

TEST_F(ProductCommands, DoubleProductOfATruncatedResponseNamesTheTermsLeftOut) {
    field(1, 1, 3);
    ASSERT_EQ(quiet([] { ASSERT_EQ(set_random_field_polynomial_chaos_terms(1, 2), 0); }), "");
    field(2, 1, 2);
    const std::string said = quiet([] { EXPECT_EQ(add_double_product_Hermite_polynomial_chaos(1, 1, 2), 0); });
    EXPECT_NE(said.find("ResponsePCSelfDoubleProduct dimension does not match!!"), std::string::npos) << said;
    EXPECT_NE(said.find("Error:: Add double product() - Component No: 3 of PC2 is not included in PC1. "),
              std::string::npos)
        << said;
    EXPECT_EQ(theDomain.getDoubleProduct(1)->size(), 2u);
    EXPECT_EQ(theDomain.getResponsePCSelfDoubleProduct(1), (std::vector<int>{1, 1, 2, 6}));
    // A second product under the same tag is refused; the first stays.
    const std::string again = quiet([] { EXPECT_EQ(add_double_product_Hermite_polynomial_chaos(1, 2, 2), -1); });
    EXPECT_NE(again.find("fail to add double product of Hermite PCs for random fields!"), std::string::npos);
    EXPECT_EQ(theDomain.getDoubleProduct(1)->size(), 2u);
}

TEST_F(ProductCommands, ClearingTheModelFreesEveryProductTag) {
    field(1, 1, 1);
    ASSERT_EQ(add_triple_product_Hermite_polynomial_chaos(1, 1, 1, 1), 0);
    ASSERT_EQ(add_double_product_Hermite_polynomial_chaos(1, 1, 1), 0);
    wipe_model();
    field(1, 1, 1);
    EXPECT_EQ(quiet([] { EXPECT_EQ(add_triple_product_Hermite_polynomial_chaos(1, 1, 1, 1), 0); }), "");
    EXPECT_EQ(quiet([] { EXPECT_EQ(add_double_product_Hermite_polynomial_chaos(1, 1, 1), 0); }), "");
}

}  // namespace
