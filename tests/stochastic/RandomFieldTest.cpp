// Random fields: the polynomial-chaos basis against its counting formula and
// hand-written tables, the kernels against hand-computed values, the
// mapping of local to global dimensions (with its refusals), the
// interpolation table, the eigen step alone on matrices of known
// eigenpairs, and the Fredholm eigenvalues of a Gaussian kernel.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "domain/Domain.h"
#include "stochastic/RandomField.h"
#include "stochastic/RandomFieldKernels.h"
#include "stochastic/RandomFieldModes.h"
#include "stochastic/RandomVariables.h"

#include "../analysis/ConsoleCapture.h"

namespace {

// Binomial coefficient by Pascal's triangle, independent of the product
// formula of the field.
long long pascal(int n, int k) {
    std::vector<long long> row(static_cast<std::size_t>(n) + 1, 0);
    row[0] = 1;
    for (int i = 1; i <= n; ++i)
        for (int j = i; j > 0; --j) row[static_cast<std::size_t>(j)] += row[static_cast<std::size_t>(j - 1)];
    return row[static_cast<std::size_t>(k)];
}

}  // namespace

TEST(PolynomialChaosBasis, CountsAreTheBinomialOfDimensionPlusOrder) {
    for (int n = 0; n <= 12; ++n)
        for (int p = 0; p <= 8; ++p) EXPECT_EQ(RandomField::num_PCterms(n, p), pascal(n + p, p)) << n << " " << p;
    EXPECT_EQ(RandomField::num_PCterms(20, 6), 230230);
    EXPECT_EQ(RandomField::num_PCterms(3, 0), 1);
    // The products of the old 32-bit count overflow here; the 64-bit
    // binomial is exact, and a basis beyond the int range is refused.
    EXPECT_EQ(RandomField::num_PCterms(30, 7), pascal(37, 7));
    EXPECT_EQ(RandomField::num_PCterms(50, 6), pascal(56, 6));
    std::string said = capturedOutput([] { EXPECT_EQ(RandomField::num_PCterms(200, 8), -1); });
    EXPECT_NE(said.find("more terms than this program can number"), std::string::npos);
    said = capturedOutput([] { EXPECT_EQ(RandomField::num_PCterms(-1, 2), -1); });
    EXPECT_NE(said.find("a polynomial chaos basis of -1 dimensions has no terms"), std::string::npos) << said;
}

TEST(PolynomialChaosBasis, HighOrdersOfFewDimensionsAreCountedAtOnce) {
    // C(1 + p, p) = p + 1 and C(2 + p, p) = (p + 2)(p + 1) / 2.
    EXPECT_EQ(RandomField::num_PCterms(1, 1000000), 1000001);
    EXPECT_EQ(RandomField::num_PCterms(2, 60000), 1800090001);
    EXPECT_EQ(RandomField::num_PCterms(0, std::numeric_limits<int>::max()), 1);
    // 70002 x 70001 / 2 and 2^31 terms are past the int range. Counting one
    // order at a time took close to a minute for the largest order (the time
    // of a count is a figure of bench_stochastic_expansions_and_roots).
    std::string said = capturedOutput([] {
        EXPECT_EQ(RandomField::num_PCterms(2, 70000), -1);
        EXPECT_EQ(RandomField::num_PCterms(1, std::numeric_limits<int>::max()), -1);
    });
    EXPECT_NE(said.find("dimension 1 and order 2147483647 has more terms"), std::string::npos);
}

TEST(PolynomialChaosBasis, TermsFollowTotalOrderThenReversedLexicographicOrder) {
    struct Case {
        int n, p;
        std::vector<int> table;
    };
    const std::vector<Case> cases = {
        {3, 2, {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 0, 0, 1, 1, 0, 0, 2, 0, 1, 0, 1, 0, 1, 1, 0, 0, 2}},
        {2, 3, {0, 0, 1, 0, 0, 1, 2, 0, 1, 1, 0, 2, 3, 0, 2, 1, 1, 2, 0, 3}},
        {1, 3, {0, 1, 2, 3}},
        {3, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(RandomField::generate_PC_info(c.n, c.p), c.table) << c.n << " " << c.p;
}

TEST(PolynomialChaosBasis, EveryMultiIndexAppearsOnceInAscendingTotalOrder) {
    const int n = 4, p = 4;
    const std::vector<int> table = RandomField::generate_PC_info(n, p);
    ASSERT_EQ(table.size(), static_cast<std::size_t>(n * RandomField::num_PCterms(n, p)));
    std::vector<std::vector<int>> rows;
    int previous = 0;
    for (std::size_t r = 0; r < table.size() / n; ++r) {
        std::vector<int> row(table.begin() + r * n, table.begin() + (r + 1) * n);
        int sum = 0;
        for (int e : row) sum += e;
        EXPECT_LE(sum, p);
        EXPECT_GE(sum, previous);
        previous = sum;
        for (const auto& other : rows) EXPECT_NE(other, row);
        rows.push_back(row);
    }
}

TEST(PolynomialChaosBasis, VariancesAreProductsOfFactorials) {
    EXPECT_EQ(RandomField::compute_PC_variance(2, 2), (std::vector<double>{0, 1, 1, 2, 1, 2}));
    EXPECT_EQ(RandomField::compute_PC_variance(3, 2), (std::vector<double>{0, 1, 1, 1, 2, 1, 2, 1, 1, 2}));
    EXPECT_EQ(RandomField::compute_PC_variance(4, 0), (std::vector<double>{0}));
    // (0, 3) is 3! = 6 and (2, 2) is 2! 2! = 4.
    const std::vector<double> v = RandomField::compute_PC_variance(2, 4);
    EXPECT_EQ(v[9], 6);
    EXPECT_EQ(v[12], 4);
}

// From total order 13 on the variances pass the int range (13! = 6227020800);
// every one is still the exact product of the factorials of its exponents,
// counted here in 64-bit integers (20! = 2432902008176640000 fits them).
TEST(PolynomialChaosBasis, HighOrderVariancesKeepTheirExactValue) {
    auto factorial = [](int k) {
        std::uint64_t f = 1;
        for (int i = 2; i <= k; ++i) f *= static_cast<std::uint64_t>(i);
        return f;
    };
    struct Case {
        int n, p;
    };
    for (const Case c : {Case{1, 13}, Case{2, 13}, Case{3, 13}, Case{1, 20}, Case{3, 20}}) {
        SCOPED_TRACE(std::to_string(c.n) + " dimensions, order " + std::to_string(c.p));
        const std::vector<int> rows = RandomField::generate_PC_info(c.n, c.p);
        const std::vector<double> v = RandomField::compute_PC_variance(c.n, c.p);
        ASSERT_EQ(v.size() * static_cast<std::size_t>(c.n), rows.size());
        EXPECT_EQ(v[0], 0.0);
        double largest = 0.0;
        for (std::size_t k = 1; k < v.size(); ++k) {
            std::uint64_t product = 1;
            for (int j = 0; j < c.n; ++j) product *= factorial(rows[k * static_cast<std::size_t>(c.n) + static_cast<std::size_t>(j)]);
            ASSERT_EQ(v[k], static_cast<double>(product)) << "term " << k;
            largest = std::max(largest, v[k]);
        }
        EXPECT_EQ(largest, static_cast<double>(factorial(c.p)));
    }
    EXPECT_EQ(RandomField::compute_PC_variance(1, 13).back(), 6227020800.0);
    EXPECT_EQ(RandomField::compute_PC_variance(1, 20).back(), 2432902008176640000.0);
}

// A basis of a high order gets its variances in a time that grows with its
// terms, not with their orders squared (order 10^6 used to take minutes):
// factorials past 170 are infinite at once.
TEST(PolynomialChaosBasis, VariancesOfAVeryHighOrderComeAtOnce) {
    const std::vector<double> v = RandomField::compute_PC_variance(1, 1000000);
    ASSERT_EQ(v.size(), 1000001u);
    EXPECT_EQ(v[12], 479001600.0);
    EXPECT_EQ(v[13], 6227020800.0);
    EXPECT_TRUE(std::isinf(v[171]));
    EXPECT_TRUE(std::isinf(v[1000000]));
    EXPECT_GT(fact(170), 7.2e306);
    EXPECT_TRUE(std::isinf(fact(171)));
}

TEST(PolynomialChaosBasis, TruncationKeepsOneToTheFullCount) {
    RandomField field(7, 3, 2);
    EXPECT_EQ(field.get_num_PCterms(), 10);
    EXPECT_EQ(field.get_KL_dimension_global_index(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(field.set_num_PCterms_truncation(10), 1);
    EXPECT_EQ(field.set_num_PCterms_truncation(4), 1);
    EXPECT_EQ(field.get_num_PCterms(), 4);
    for (int refused : {11, 0, -3}) {
        const std::string said = capturedOutput([&] { EXPECT_EQ(field.set_num_PCterms_truncation(refused), -1); });
        EXPECT_NE(said.find("Error: (set random field) random field No 7 cannot keep " + std::to_string(refused) +
                            " polynomial-chaos terms: its expansion has 10; give from 1 to 10; nothing is changed."),
                  std::string::npos)
            << said;
        EXPECT_EQ(field.get_num_PCterms(), 4);
    }
}

TEST(RandomFieldMapping, LocalDimensionsMapToGlobalOnesWithinTheMapping) {
    RandomField field(7, 3, 2);
    field.set_dimension_num(5);  // the mapping held stays
    EXPECT_EQ(field.get_KL_dimension_global_index(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(field.set_KL_dimension_global_index(2, 9), 1);
    EXPECT_EQ(field.get_KL_dimension_global_index(), (std::vector<int>{1, 9, 3}));
    for (int local : {0, 4, -1}) {
        const std::string said = capturedOutput([&] { EXPECT_EQ(field.set_KL_dimension_global_index(local, 8), -1); });
        EXPECT_NE(said.find("local dimension " + std::to_string(local)), std::string::npos);
    }
    // The global dimensions are numbered from 1.
    for (int global : {0, -4}) {
        const std::string said =
            capturedOutput([&] { EXPECT_EQ(field.set_KL_dimension_global_index(1, global), -1); });
        EXPECT_NE(said.find("Error: (define random field) global dimension " + std::to_string(global) +
                            " names no dimension: the global dimensions are numbered from 1 (give local dimension 1 "
                            "of random field No 7 a global dimension of 1 or more); nothing is changed."),
                  std::string::npos)
            << said;
    }
    EXPECT_EQ(field.get_KL_dimension_global_index(), (std::vector<int>{1, 9, 3}));
    RandomField empty(8);
    const std::string said = capturedOutput([&] { EXPECT_EQ(empty.set_KL_dimension_global_index(1, 2), -1); });
    EXPECT_NE(said.find("random field No 8 has no Karhunen Loeve dimensions yet"), std::string::npos) << said;
    EXPECT_TRUE(empty.get_KL_dimension_global_index().empty());
}

TEST(RandomFieldMapping, IndexFileSkipsCommentsAndRefusesWholeAFileWithABadLine) {
    const auto folder = std::filesystem::temp_directory_path() / ("rf_mapping_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "dimensions.txt").string();
    // Comments, a blank line and a word after the two numbers are no entries.
    std::ofstream(path) << "// local global\n / skipped line 2 5\n1 4 word\n\n3 6\n";
    RandomField field(7, 3, 2);
    field.set_KL_dimension_global_index(2, 9);
    EXPECT_EQ(field.set_KL_dimension_global_index_from_file(path), 1);
    EXPECT_EQ(field.get_KL_dimension_global_index(), (std::vector<int>{4, 9, 6}));

    // A file with one bad line changes no entry, the good lines before it
    // neither, and says which line it is.
    struct Case {
        std::string text;
        std::string said;
    };
    // Words that are not whole numbers are named, not cut to their digits.
    for (const Case& c : {Case{"1 5\n7 1\n", "line 2 of"}, Case{"1 5\n5\n3 2\n", "line 2 of"},
                          Case{"2 8\n3 1\n0 4\n", "line 3 of"},
                          Case{"1.7 2.2\n", "(\"1.7 2.2\"): \"1.7\" is not a whole number"},
                          Case{"1 x\n", "(\"1 x\"): \"x\" is not a whole number"},
                          Case{"2 8\n12abc 3\n", "line 2 of"}, Case{"1 4.5\n", "\"4.5\" is not a whole number"},
                          // A number more is no note: the 9 would be dropped.
                          Case{"1 4 9\n", "line 1 of " + path + " (\"1 4 9\") holds a number more, \"9\", where a "
                                              "line holds a local and a global dimension"},
                          Case{"2 8\n1 4 -2.5 note\n", "line 2 of " + path + " (\"1 4 -2.5 note\") holds a number more, \"-2.5\""},
                          Case{"1 5\n2 -4\n", "line 2 of " + path + " (\"2 -4\") gives local dimension 2 the "
                                                 "global dimension -4, which names no dimension: the global "
                                                 "dimensions are numbered from 1"},
                          Case{"3 0\n", "line 1 of " + path + " (\"3 0\") gives local dimension 3 the global "
                                            "dimension 0"},
                          Case{"1 4\n2 6\n1 5\n", "line 3 of " + path + " (\"1 5\") maps local dimension 1 "
                                                    "again, which line 1 maps: give each local dimension one line"}}) {
        std::ofstream(path) << c.text;
        const std::string said =
            capturedOutput([&] { EXPECT_EQ(field.set_KL_dimension_global_index_from_file(path), -1) << c.text; });
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_NE(said.find("are not changed"), std::string::npos) << said;
        EXPECT_EQ(field.get_KL_dimension_global_index(), (std::vector<int>{4, 9, 6})) << c.text;
    }
    const std::string missing = capturedOutput(
        [&] { EXPECT_EQ(field.set_KL_dimension_global_index_from_file((folder / "none.txt").string()), -1); });
    EXPECT_NE(missing.find("none.txt\" cannot be opened (not found, or not readable)"), std::string::npos) << missing;
    // A folder opens as a stream and reads as no lines: it is named, not
    // taken for a file that changes nothing.
    const std::string inner = (folder / "dims").string();
    std::filesystem::create_directories(inner);
    const std::string notFile =
        capturedOutput([&] { EXPECT_EQ(field.set_KL_dimension_global_index_from_file(inner), -1); });
    EXPECT_NE(notFile.find("Error: (define random field) \"" + inner + "\" is a folder, not a file"),
              std::string::npos)
        << notFile;
    EXPECT_NE(notFile.find("are not changed"), std::string::npos) << notFile;
    EXPECT_EQ(field.get_KL_dimension_global_index(), (std::vector<int>{4, 9, 6}));
    // A file whose reading fails (the process's memory from address 0, where
    // nothing is mapped) is named as well, where it opens.
    if (std::ifstream("/proc/self/mem")) {
        const std::string failed =
            capturedOutput([&] { EXPECT_EQ(field.set_KL_dimension_global_index_from_file("/proc/self/mem"), -1); });
        EXPECT_NE(failed.find("\"/proc/self/mem\" could not be read (a read error)"), std::string::npos) << failed;
        EXPECT_EQ(field.get_KL_dimension_global_index(), (std::vector<int>{4, 9, 6}));
    }
    // A FIFO is opened only once something writes to it: it is refused
    // before the open, naming it, where the read waited. Should the read
    // wait, a writer's open and close set it free, and the test fails.
    const std::string fifo = (folder / "dims.fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string notRegular;
    auto read = std::async(std::launch::async, [&] {
        notRegular = capturedOutput([&] { EXPECT_EQ(field.set_KL_dimension_global_index_from_file(fifo), -1); });
    });
    if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the read of a FIFO waits for a writer";
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    read.wait();
    EXPECT_NE(notRegular.find("Error: (define random field) \"" + fifo + "\" is not a regular file (a FIFO, a device "
                              "or a socket)"),
              std::string::npos)
        << notRegular;
    EXPECT_EQ(field.get_KL_dimension_global_index(), (std::vector<int>{4, 9, 6}));
    // A field whose mapping no read set gets the identity with its
    // dimensions: a read that failed left it unset.
    RandomField empty(8);
    for (const std::string& file : {path, inner}) {
        const std::string unset =
            capturedOutput([&] { EXPECT_EQ(empty.set_KL_dimension_global_index_from_file(file), -1); });
        EXPECT_NE(unset.find("random field No 8 has no Karhunen Loeve dimensions yet"), std::string::npos) << unset;
        EXPECT_TRUE(empty.get_KL_dimension_global_index().empty());
    }
    empty.set_dimension_num(2);
    EXPECT_EQ(empty.get_KL_dimension_global_index(), (std::vector<int>{1, 2}));
    std::filesystem::remove_all(folder);
}

// Two local dimensions of a field that a file maps on one global dimension
// are one Gaussian variable: the read is kept and warned of, naming the
// locals, the line that mapped each (or that the file left it as it was)
// and the global dimension, once; lines the file leaves out keep their
// earlier global dimension, and a file of no lines changes nothing, which is
// said too.
TEST(RandomFieldMapping, LocalDimensionsSharingAGlobalOneAreWarnedOf) {
    const auto folder = std::filesystem::temp_directory_path() / ("rf_shared_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "dims.txt").string();
    struct Case {
        const char* text;
        std::vector<int> mapping;  // from 1, 2, 3
        std::string warning;       // empty: none
    } cases[] = {
        {"1 4\n2 7\n", {4, 7, 3}, ""},
        {"1 4\n", {4, 2, 3}, ""},
        {"1 4\n2 4\n", {4, 4, 3},
         "Warning: (define random field) after \"" + path + "\", local dimensions 1 (line 1) and 2 (line 2) of "
         "random field No 7 are both global dimension 4: one Gaussian variable stands for them, so that they vary "
         "together where the expansion made them independent. Give each local dimension a global dimension of its "
         "own.\n"},
        {"// a comment\n1 3\n", {3, 2, 3}, "local dimensions 1 (line 2) and 3 (not in the file: kept as it was)"},
        {"1 5\n2 5\n3 5\n", {5, 5, 5}, "local dimensions 1 (line 1), 2 (line 2) and 3 (line 3) of random field No 7 "
                                         "are all global dimension 5:"},
        {"1 2\n", {2, 2, 3}, "are both global dimension 2:"},
        {"// only a comment\n\n", {1, 2, 3},
         "Warning: (define random field) the dimension file \"" + path + "\" holds no line of a local and a global "
         "dimension: the dimensions of random field No 7 are not changed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(path) << c.text;
        RandomField field(7, 3, 2);
        const std::string said =
            capturedOutput([&] { EXPECT_EQ(field.set_KL_dimension_global_index_from_file(path), 1); });
        EXPECT_EQ(field.get_KL_dimension_global_index(), c.mapping);
        EXPECT_EQ(said.find("Warning") != std::string::npos, !c.warning.empty()) << said;
        EXPECT_EQ(said.find("Warning"), said.rfind("Warning")) << said;
        if (!c.warning.empty()) { EXPECT_NE(said.find(c.warning), std::string::npos) << said; }
    }
    // Two pairs: the first is named, the other counted.
    std::ofstream(path) << "1 1\n2 1\n3 2\n";
    RandomField four(9, 4, 1);
    const std::string said = capturedOutput([&] { EXPECT_EQ(four.set_KL_dimension_global_index_from_file(path), 1); });
    EXPECT_EQ(four.get_KL_dimension_global_index(), (std::vector<int>{1, 1, 2, 4}));
    std::ofstream(path) << "1 1\n2 1\n3 4\n";
    const std::string twice = capturedOutput([&] { EXPECT_EQ(four.set_KL_dimension_global_index_from_file(path), 1); });
    EXPECT_NE(twice.find("local dimensions 1 (line 1) and 2 (line 2) of random field No 9 are both global dimension 1 "
                         "(and one more global dimension is shared the same way)"),
              std::string::npos)
        << twice;
    EXPECT_NE(said.find("are both global dimension 1:"), std::string::npos) << said;
    std::filesystem::remove_all(folder);
}

// Statements map one local dimension each, so a swap passes through a
// shared state: the sharing is told where the mapping is used, once for each
// mapping, and never for a mapping that shares nothing.
TEST(RandomFieldMapping, SharedGlobalsAreToldOnceWhereTheMappingIsUsed) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> statements;  // (local, global)
        const char* told;                             // empty: nothing
    } cases[] = {
        {"a swap", {{1, 2}, {2, 1}}, ""},
        {"two on one", {{1, 4}, {2, 4}},
         "Warning: (use) local dimensions 1 (given by define random field No 7 karhunen Loeve dimension No 1 as "
         "global dimension No 4) and 2 (given by define random field No 7 karhunen Loeve dimension No 2 as global "
         "dimension No 4) of random field No 7 are both global dimension 4"},
        {"one onto an untouched one", {{3, 1}},
         "local dimensions 1 (as the expansion numbered it) and 3 (given by define random field No 7 karhunen Loeve "
         "dimension No 3 as global dimension No 1) of random field No 7 are both global dimension 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RandomField field(7, 3, 2);
        const std::string said = capturedOutput([&] {
            for (const auto& [local, global] : c.statements) EXPECT_EQ(field.set_KL_dimension_global_index(local, global), 1);
        });
        EXPECT_EQ(said.find("Warning"), std::string::npos) << said;
        const std::string used = capturedOutput([&] {
            field.warnOfSharedGlobalDimensions("use");
            field.warnOfSharedGlobalDimensions("use");
        });
        EXPECT_EQ(used.find("Warning") != std::string::npos, *c.told != '\0') << used;
        EXPECT_EQ(used.find("Warning"), used.rfind("Warning")) << used;
        EXPECT_NE(used.find(c.told), std::string::npos) << used;
    }
}

TEST(RandomFieldInterpolation, SegmentsAreExtendedOrClamped) {
    const std::vector<double> xs{0, 1, 2}, ys{0, 10, 30};
    struct Case {
        double x;
        bool extrapolate;
        double expected;
    };
    for (const Case& c : std::vector<Case>{{1.5, true, 20}, {0.5, false, 5}, {3, true, 50}, {3, false, 30},
                                          {-1, true, -10}, {-1, false, 0}, {1, true, 10}})
        EXPECT_DOUBLE_EQ(interpolate(xs, ys, c.x, c.extrapolate), c.expected) << c.x << " " << c.extrapolate;
}

namespace {

// A model of located variables for the kernels.
struct KernelModel {
    Domain domain;
    KernelModel() {
        domain.addRandomVariable(1, new RandomVariableGaussian(1, 0, 1, 0, 0, 0));
        domain.addRandomVariable(2, new RandomVariableGaussian(2, 0, 1, 3, 4, 0));
        domain.addRandomVariable(3, new RandomVariableGaussian(3, 0, 1));  // no location
    }
    ~KernelModel() {
        for (auto& [tag, variable] : *domain.getRandomVariables()) delete variable;
        domain.getRandomVariables()->clear();
    }
};

double offDiagonal(RandomField& field, Domain& domain) {
    const std::string said = capturedOutput([&] { EXPECT_EQ(field.set_correlation_matrix(&domain), 1); });
    const auto& matrix = field.get_correlation_matrix();
    EXPECT_EQ(matrix.size(), 2u);
    EXPECT_DOUBLE_EQ(matrix[0][0], 1.0);
    EXPECT_DOUBLE_EQ(matrix[1][1], 1.0);
    EXPECT_DOUBLE_EQ(matrix[0][1], matrix[1][0]);
    return matrix[0][1];
}

}  // namespace

TEST(CorrelationKernels, ValuesAtDistanceFiveMatchTheirFormulas) {
    KernelModel model;
    struct Case {
        std::function<RandomField*()> make;
        double expected;
    };
    const double e1 = std::exp(-1.0);
    const std::vector<Case> cases = {
        {[] { return new RandomFieldExponentialCorrelation(1, 5.0); }, e1},
        {[] { return new RandomFieldGaussianCorrelation(1, 5.0); }, e1},
        {[] { return new RandomFieldExponentiallyDampedCosineCorrelation(1, 5.0); }, e1 * std::cos(1.0)},
        {[] { return new RandomFieldTriangularCorrelation(1, 5.0); }, 0.0},
        {[] { return new RandomFieldTriangularCorrelation(1, 10.0); }, 0.5},
        {[] { return new RandomFieldTriangularCorrelation(1, 4.0); }, 0.0},
        {[] { return new RandomFieldGaussianCorrelation(1, 10.0); }, std::exp(-0.25)},
        {[] { return new RandomFieldUncorrelated(1); }, 0.0},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        std::unique_ptr<RandomField> field(cases[k].make());
        field->add_random_variable(1);
        field->add_random_variable(2);
        EXPECT_NEAR(offDiagonal(*field, model.domain), cases[k].expected, 1e-14) << "case " << k;
    }
}

TEST(CorrelationKernels, LengthAndGaussianMarkAreRecordedByTheirKernelsOnly) {
    KernelModel model;
    RandomFieldGaussianCorrelation gaussian(1, 5.0);
    RandomFieldTriangularCorrelation triangular(2, 5.0);
    RandomFieldExponentialCorrelation exponential(3, 7.0);
    for (RandomField* f : std::vector<RandomField*>{&gaussian, &triangular, &exponential}) {
        f->add_random_variable(1);
        f->add_random_variable(2);
        offDiagonal(*f, model.domain);
    }
    EXPECT_TRUE(gaussian.get_Is_correlation_Gaussian());
    EXPECT_DOUBLE_EQ(gaussian.get_corr_length(), 5.0);
    EXPECT_FALSE(triangular.get_Is_correlation_Gaussian());
    EXPECT_DOUBLE_EQ(triangular.get_corr_length(), 0.0);
    EXPECT_DOUBLE_EQ(exponential.get_corr_length(), 7.0);
    EXPECT_FALSE(exponential.get_Is_correlation_Gaussian());
}

TEST(CorrelationKernels, RefusalsLeaveTheFieldUnchanged) {
    KernelModel model;
    // A variable without a point, named; a negative damped-cosine length.
    RandomFieldExponentialCorrelation located(1, 5.0);
    located.add_random_variable(1);
    located.add_random_variable(3);
    std::string said = capturedOutput([&] { EXPECT_EQ(located.set_correlation_matrix(&model.domain), -1); });
    EXPECT_NE(said.find("The location of random variable # 3 is not set!!"), std::string::npos);
    EXPECT_TRUE(located.get_correlation_matrix().empty());
    EXPECT_DOUBLE_EQ(located.get_corr_length(), 0.0);

    RandomFieldExponentiallyDampedCosineCorrelation negative(2, -5.0);
    negative.add_random_variable(1);
    negative.add_random_variable(2);
    said = capturedOutput([&] { EXPECT_EQ(negative.set_correlation_matrix(&model.domain), -1); });
    EXPECT_NE(said.find("Correlation length parameter is not appropriate!"), std::string::npos);
    EXPECT_TRUE(negative.get_correlation_matrix().empty());

    // The uncorrelated kernel needs no point; a repeated variable counts twice.
    RandomFieldUncorrelated identity(3);
    identity.add_random_variable(3);
    identity.add_random_variable(3);
    capturedOutput([&] { EXPECT_EQ(identity.set_correlation_matrix(&model.domain), 1); });
    EXPECT_EQ(identity.get_correlation_matrix(), (std::vector<std::vector<double>>{{1, 0}, {0, 1}}));
    RandomFieldGaussianCorrelation twice(4, 5.0);
    twice.add_random_variable(2);
    twice.add_random_variable(2);
    capturedOutput([&] { EXPECT_EQ(twice.set_correlation_matrix(&model.domain), 1); });
    EXPECT_EQ(twice.get_correlation_matrix(), (std::vector<std::vector<double>>{{1, 1}, {1, 1}}));
    twice.remove_random_variable(2);
    EXPECT_TRUE(twice.get_random_variable_tags().empty());

    RandomField plain(5);
    said = capturedOutput([&] { EXPECT_EQ(plain.set_correlation_matrix(&model.domain), -1); });
    EXPECT_NE(said.find("Subclass responsibility."), std::string::npos);
}

TEST(EigenStep, PairsOfAKnownMatrixComeOrderedByDecreasingValue) {
    // A = Q diag(1, 4, 2) Q^T with the orthonormal columns of Q; given
    // column by column.
    const double s = 1.0 / std::sqrt(2.0);
    const double Q[3][3] = {{s, s, 0}, {-s, s, 0}, {0, 0, 1}};  // Q[row][column]
    const double d[3] = {1, 4, 2};
    std::vector<double> A(9, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) A[i + 3 * j] += Q[i][k] * d[k] * Q[j][k];
    std::vector<double> values;
    std::vector<std::vector<double>> vectors;
    ASSERT_EQ(orderedEigenpairs(A, 3, values, vectors), 0);
    ASSERT_EQ(values.size(), 3u);
    const int column[3] = {1, 2, 0};  // of 4, 2 and 1
    const double expected[3] = {4, 2, 1};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(values[k], expected[k], 1e-12);
        // Up to sign: |<v, q>| = 1.
        double dot = 0.0;
        for (int i = 0; i < 3; ++i) dot += vectors[k][i] * Q[i][column[k]];
        EXPECT_NEAR(std::fabs(dot), 1.0, 1e-12);
    }
    // A non-symmetric matrix with real eigenvalues 3 and -1 (upper
    // triangular, column-major).
    ASSERT_EQ(orderedEigenpairs({-1, 0, 5, 3}, 2, values, vectors), 0);
    EXPECT_NEAR(values[0], 3, 1e-12);
    EXPECT_NEAR(values[1], -1, 1e-12);
}

// The sign the result file's "PC Coefficients" promise: each Karhunen-Loeve
// eigenvector has its entry of largest magnitude positive, the first of those
// within a millionth of it where several are that large. A = Q D Q^T with
// the columns (c, -n, 0), (n, c, 0), (0, 0, 1) of Q, a turn by 45 degrees
// and a little more (c = cos t, n = sin t), and A's negative, whose
// eigenvectors are the same, through the general solver (the expansion of a
// field) and the symmetric one (the correlation's modes): each vector is the
// column of Q signed by that rule, its dot product with it +1. At 45 degrees
// the first two entries are equally large; 5e-9 rad more makes the second
// larger by 1e-8 of it, within a millionth, so the first still signs the
// column; 5e-6 rad more, by 1e-5, beyond it, so the second signs it.
TEST(EigenStep, EachVectorIsSignedByTheFirstOfItsLargestEntries) {
    const struct {
        double past45;        // rad
        bool secondSigns;     // the second entry of the first column signs it
    } turns[] = {{0.0, false}, {5e-9, false}, {5e-6, true}};
    for (const auto& turn : turns) {
        const double t = std::atan(1.0) + turn.past45;
        const double c = std::cos(t), n = std::sin(t);
        const double Q[3][3] = {{c, n, 0}, {-n, c, 0}, {0, 0, 1}};  // Q[row][column]
        const double d[3] = {1, 4, 2};
        std::vector<double> A(9, 0.0);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) A[i + 3 * j] += Q[i][k] * d[k] * Q[j][k];
        // Each column of Q signed by the rule, by hand: (c, -n, 0) by c > 0,
        // or by -n < 0 where n is larger by more than a millionth; (n, c, 0)
        // by its first entry n > 0; (0, 0, 1) by its 1.
        const double first = turn.secondSigns ? -1.0 : 1.0;
        const double signedColumn[3][3] = {{first * c, -first * n, 0}, {n, c, 0}, {0, 0, 1}};
        using Solver = int (*)(std::vector<double>, int, std::vector<double>&, std::vector<std::vector<double>>&);
        const struct {
            const char* name;
            Solver solve;
        } solvers[] = {{"general", orderedEigenpairs}, {"symmetric", orderedSymmetricEigenpairs}};
        for (const auto& solver : solvers)
            for (const double scale : {1.0, -1.0}) {
                char label[96];
                std::snprintf(label, sizeof label, "%s, %s, 45 degrees + %g rad", solver.name,
                              scale > 0 ? "A" : "-A", turn.past45);
                SCOPED_TRACE(label);
                std::vector<double> M = A;
                for (double& x : M) x *= scale;
                std::vector<double> values;
                std::vector<std::vector<double>> vectors;
                ASSERT_EQ(solver.solve(M, 3, values, vectors), 0);
                ASSERT_EQ(vectors.size(), 3u);
                for (std::size_t k = 0; k < 3; ++k) {
                    // The eigenvalue's column of Q: 4, 2, 1 for A; -1, -2, -4 for -A.
                    const int column = scale > 0 ? (k == 0 ? 1 : k == 1 ? 2 : 0) : (k == 0 ? 0 : k == 1 ? 2 : 1);
                    double dot = 0.0;
                    for (int i = 0; i < 3; ++i)
                        dot += vectors[k][static_cast<std::size_t>(i)] * signedColumn[column][i];
                    EXPECT_NEAR(dot, 1.0, 1e-12) << "vector " << k << " (eigenvalue " << values[k] << ")";
                }
            }
    }
}

TEST(GaussLegendre, RulesIntegratePolynomialsAndMatchTheirSixDigitTables) {
    const GaussLegendreRule& three = gaussLegendreRule(3);
    EXPECT_EQ(three.abscissae, (std::vector<double>{-0.774597, 0.0, 0.774597}));
    EXPECT_EQ(three.weights, (std::vector<double>{0.555556, 0.888889, 0.555556}));
    EXPECT_EQ(gaussLegendreRule(4).abscissae, (std::vector<double>{-0.861136, -0.339981, 0.339981, 0.861136}));
    EXPECT_EQ(gaussLegendreRule(2).weights, (std::vector<double>{1.0, 1.0}));
    EXPECT_DOUBLE_EQ(legendreNorm(0), 1.41421);
    EXPECT_DOUBLE_EQ(legendreNorm(15), 0.254);
    EXPECT_DOUBLE_EQ(legendreNorm(19), 0.226455);
    // An n-point rule integrates x^(2n-2) on [-1, 1] exactly (2 / (2n - 1)),
    // to the six digits of its table.
    for (int n = 1; n <= 20; ++n) {
        const GaussLegendreRule& rule = gaussLegendreRule(n);
        double integral = 0.0;
        for (int g = 0; g < n; ++g) integral += rule.weights[g] * std::pow(rule.abscissae[g], 2 * n - 2);
        EXPECT_NEAR(integral, 2.0 / (2 * n - 1), 2e-5) << n;
    }
    const std::string said = capturedOutput([] { EXPECT_EQ(&gaussLegendreRuleFor(21), &gaussLegendreRule(20)); });
    EXPECT_NE(said.find("Max number of Gaussian quadrature abscissae = 20 exceeded"), std::string::npos);
}

TEST(FiniteElementNodeModes, GaussianKernelEigenvaluesDoNotDependOnTheSegmentLength) {
    // Correlation length half the segment: the kernel exp(-(s - t)^2) on
    // [-1, 1]; its leading eigenvalues are 1.30419, 0.53596, 0.13395.
    for (double length : {2.0, 10.0})
        for (int dimension : {8, 14}) {
            Domain domain;
            RandomFieldGaussianCorrelation field(1, length / 2);
            const int N = 30;
            std::vector<double> v, m;
            for (int i = 0; i < N; ++i) {
                domain.addRandomVariable(i + 1, new RandomVariableGaussian(i + 1, 2.0, 0.5, length * i / (N - 1), 0, 0));
                field.add_random_variable(i + 1);
                v.push_back(0.25);
                m.push_back(2.0);
            }
            capturedOutput([&] { field.set_correlation_matrix(&domain); });
            std::vector<double> lambda;
            std::vector<std::vector<double>> phi;
            std::string said = capturedOutput([&] {
                EXPECT_EQ(finiteElementNodeModes(field, &domain, gaussLegendreRule(dimension), dimension, v, m, lambda,
                                                 phi),
                          1);
            });
            ASSERT_EQ(lambda.size(), static_cast<std::size_t>(dimension));
            EXPECT_NEAR(lambda[0], 1.30419, 1e-4) << length << " " << dimension;
            EXPECT_NEAR(lambda[1], 0.53596, 1e-4) << length << " " << dimension;
            EXPECT_NEAR(lambda[2], 0.13395, 1e-4) << length << " " << dimension;
            EXPECT_NE(said.find("Integral eigenvalue problem of auto-covariance function is solved."),
                      std::string::npos);
            EXPECT_NE(said.find("Auto-covariance function approximated with error = "), std::string::npos);
            for (auto& [tag, variable] : *domain.getRandomVariables()) delete variable;
            domain.getRandomVariables()->clear();
        }
}

TEST(UnderlyingGaussianCorrelation, LognormalPairsMeetTheClosedForm) {
    // X_i = m_i exp(s_i xi - s_i^2/2): k! a_ik a_jk = m_i m_j (s_i s_j)^k / k!,
    // so Cov(X_i, X_j) = m_i m_j (exp(s_i s_j rho) - 1) and the underlying
    // correlation is rho = ln(1 + C_ij / (m_i m_j)) / (s_i s_j).
    const double m[2] = {2.0, 5.0}, s[2] = {0.3, 0.2};
    std::vector<std::vector<double>> a(2);
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k <= 6; ++k) a[i].push_back(m[i] * std::pow(s[i], k) / std::tgamma(k + 1.0));
    const double rho = 0.6;
    std::vector<std::vector<double>> C(2, std::vector<double>(2));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) C[i][j] = m[i] * m[j] * (std::exp(s[i] * s[j] * (i == j ? 1.0 : rho)) - 1.0);
    for (int inverse_order : {3, 6}) {
        std::vector<double> G;
        ASSERT_TRUE(underlyingGaussianCorrelation(a, C, inverse_order, 0.05, 1, G));
        EXPECT_NEAR(G[1], rho, 1e-4) << inverse_order;  // column-major (1, 0)
        EXPECT_NEAR(G[2], rho, 1e-4) << inverse_order;
        EXPECT_NEAR(G[0], 1.0, 1e-4) << inverse_order;
        EXPECT_NEAR(G[3], 1.0, 1e-4) << inverse_order;
    }
    // Linear: C / (a_i1 a_j1), the correlation of a Gaussian pair exactly.
    std::vector<double> G;
    ASSERT_TRUE(underlyingGaussianCorrelation(a, C, 1, 0.05, 1, G));
    EXPECT_NEAR(G[1], C[1][0] / (a[0][1] * a[1][1]), 1e-15);
    // A covariance beyond what the variables can carry has no admissible root.
    C[0][0] *= 2.0;
    const std::string said = capturedOutput([&] { EXPECT_FALSE(underlyingGaussianCorrelation(a, C, 3, 0.05, 9, G)); });
    EXPECT_NE(said.find("No reasonable root exists for invser Gaussian correlation kernel of random field # 9 ! "),
              std::string::npos);
}
