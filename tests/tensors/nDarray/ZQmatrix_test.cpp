/*
 * Compares ZQmatrix results with hand-worked values, and its refusals with pieces of the fault
 * text. The numeric tests build operands from row-major lists through matrix() and hand results to
 * expectElements, which takes the expected values in the same order and a tolerance. The file
 * tests share a fixture that makes a folder before each test and deletes it afterwards, so a
 * matrix can be written, read back or refused without leaving files behind. Sizes and element
 * indices are zero-based here, unlike the one-based indices of the array classes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "OldTensorValues.h"
#include "tensors/nDarray/ZQmatrix.h"

using namespace oldtensors_test;

namespace {

// The length of the list is not checked against rows * cols, so a caller must give exactly that
// many values, row by row.
ZQmatrix matrix(int rows, int cols, std::initializer_list<double> rowMajor) {
    const std::vector<double> values(rowMajor);
    return ZQmatrix(rows, cols, values.data());
}

// A folder of its own for this test process's files.
class ZQmatrixFiles : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder;
        // tests within one process reuse the name one after another.
        dir = std::filesystem::temp_directory_path() / ("vesk_zqmatrix_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = (dir / name).string();
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a matrix opens the returned path.
        std::ofstream(path) << text;
        return path;
    }
    std::filesystem::path dir;
};

}  // namespace

TEST(ZQmatrix, DeterminantAndInverseAgainstHandValues) {
    // For the first case 4*6 - 7*2 = 10, and the inverse is (6, -7, -2, 4) / 10. The third has a
    // zero in its leading position, so elimination cannot start without a row exchange.
    struct Case {
        ZQmatrix A;
        double det;
        std::initializer_list<double> inverse;
    } cases[] = {
        {matrix(2, 2, {4, 7, 2, 6}), 10.0, {0.6, -0.7, -0.2, 0.4}},
        {matrix(3, 3, {1, 2, 3, 0, 1, 4, 5, 6, 0}), 1.0, {-24, 18, 5, 20, -15, -4, -5, 4, 1}},
        {matrix(3, 3, {0, 1, 0, 0, 0, 2, 4, 0, 0}), 8.0, {0, 0, 0.25, 1, 0, 0, 0, 0.5, 0}},
        {matrix(1, 1, {-4}), -4.0, {-0.25}},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.A.determinant(), c.det, 1e-12);
        expectElements(c.A.inverse(), c.inverse, 1e-12);
    }
    // A zero column is a valid input for determinant(), which answers exactly 0, while inverse()
    // refuses such a matrix.
    EXPECT_EQ(matrix(3, 3, {1, 0, 2, 3, 0, 4, 5, 0, 6}).determinant(), 0.0) << "a column of zeros";
}

TEST(ZQmatrix, DecompositionSolvesTheTransposedSystem) {
    const ZQmatrix A = matrix(3, 3, {1, 2, 3, 0, 1, 4, 5, 6, 0});
    ZQmatrix indx;
    int d = 0;
    const ZQmatrix U = A.lu_decompose(indx, d);
    // A^T x = b with x = (1, -1, 2): b = A^T x.
    ZQmatrix b = matrix(3, 1, {1 * 1 + 0 * -1 + 5 * 2, 2 * 1 + 1 * -1 + 6 * 2, 3 * 1 + 4 * -1 + 0 * 2});
    // The solution replaces b = (11, 13, -1) in place. U and indx must come from the same
    // decomposition, since indx records the row order U was built with.
    U.lu_back_subst(indx, b);
    expectElements(b, {1, -1, 2}, 1e-12);
    EXPECT_TRUE(d == 1 || d == -1);
    ZQmatrix wrong(2, 1, 0.0);
    expectFault([&] { U.lu_back_subst(indx, wrong); }, "wrong size B vector passed to lu_back_subst()");
}

TEST(ZQmatrix, SingularAndMisshapenMatricesAreRefused) {
    expectFault([] { (void)matrix(2, 2, {1, 0, 2, 0}).inverse(); }, "ZQmatrix error: singular ZQmatrix in scale()");
    expectFault([] { (void)ZQmatrix(0, 0, 0.0).scale(); }, "bad ZQmatrix size for scale()");
    // No column is zero here, so scale() lets the matrix through and the dependence of the rows
    // has to be found by inverse() itself: 1*4 - 2*2 = 0. In the 3 x 3 case below, the first and
    // third rows add up to twice the second.
    expectFault([] { (void)matrix(2, 2, {1, 2, 2, 4}).inverse(); }, "singular ZQmatrix in inverse()");
    expectFault([] { (void)matrix(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}).inverse(); }, "singular ZQmatrix in inverse()");
    expectFault([] { (void)ZQmatrix(2, 3, 1.0).inverse(); }, "ZQmatrix must be square for inverse()");
    expectFault([] { (void)ZQmatrix(2, 3, 1.0).determinant(); }, "ZQmatrix must be square for determinant()");
    expectFault([] { (void)(ZQmatrix(2, 3, 1.0) * ZQmatrix(2, 3, 1.0)); },
                "# rows of second mat must equal # cols of first for multiply#");
    expectFault([] { (void)ZQmatrix(0, 3, 1.0).mmin(); }, "bad ZQmatrix size for min ()");
    expectFault([] { ZQmatrix(2, 2, 1.0).copy_column(ZQmatrix(3, 1, 0.0), 0, 0); },
                "number of rows must be equal for copy_column()");
    ZQmatrix m(2, 2, 0.0);
    // Row 2 is one past the end, because mval() counts from zero.
    expectFault([&] { m.mval(2, 0) = 1.0; }, "element outside the matrix: (2, 0) of a 2 x 2 matrix");
    expectFault([] { ZQmatrix("X", 3); }, "Kronecker delta type");
}

TEST(ZQmatrix, ProductsAndStatistics) {
    const ZQmatrix A = matrix(2, 3, {1, 2, 3, 4, 5, 6});
    const ZQmatrix B = matrix(3, 2, {1, 0, 0, 1, 1, 1});
    // Small whole numbers are exact in a double, so a tolerance of 0 holds; the first element is
    // 1*1 + 2*0 + 3*1 = 4.
    expectElements(A * B, {4, 5, 10, 11}, 0.0);
    expectElements(A.transpose(), {1, 4, 2, 5, 3, 6}, 0.0);
    expectElements(A * 2.0, {2, 4, 6, 8, 10, 12}, 0.0);
    expectElements(ZQmatrix("I", 2), {1, 0, 0, 1}, 0.0);

    const ZQmatrix v = matrix(1, 2, {-1, 1});
    EXPECT_EQ(v.mean(), 1.0) << "the mean of the magnitudes";
    EXPECT_EQ(v.sum(), 0.0);
    // The deviations are taken from the mean of magnitudes, 1: (-1 - 1)^2 + (1 - 1)^2 = 4.
    // Dividing by the two elements would give 2.
    EXPECT_EQ(v.variance(), 4.0);
    EXPECT_EQ(A.mmin(), 1.0);
    EXPECT_EQ(A.mmax(), 6.0);

    // A is compared again below, so the column switch has to work on separate storage.
    ZQmatrix C = A.deep_copy();
    C.switch_columns(0, 2);
    expectElements(C, {3, 2, 1, 6, 5, 4}, 0.0);
    ZQmatrix D(2, 3, 0.0);
    D.deepcopy(A, D);
    expectElements(D, {1, 2, 3, 4, 5, 6}, 0.0);
    // One factor for each column, the reciprocal of its largest magnitude: columns (1, 4) and (2,
    // 8) give 1/4 and 1/8.
    expectElements(matrix(2, 2, {1, 2, 4, 8}).scale(), {0.25, 0.125}, 0.0);
}

TEST_F(ZQmatrixFiles, StandardFilesRoundTripToSixDigits) {
    const ZQmatrix A = matrix(2, 3, {1.0 / 3.0, -2.5, 1e-7, 123456789.0, 0.0, 7.0});
    const std::string path = (dir / "a.txt").string();
    A.write_standard(path.c_str(), "a comment");
    const ZQmatrix back(path.c_str());
    // The shape must be right before the loop reads six elements through the raw pointer. The
    // bound there is relative: 123456789 kept to six digits is 123457000, off by 211 where 617 is
    // allowed, and 0.0 must come back exactly.
    ASSERT_EQ(back.rows(), 2);
    ASSERT_EQ(back.cols(), 3);
    for (long p = 0; p < 6; ++p)
        EXPECT_NEAR(back.data()[p], A.data()[p], 5e-6 * std::fabs(A.data()[p])) << "element " << p;
}

TEST_F(ZQmatrixFiles, StandardFilesAreReadByTheirHeader) {
    // The sizes in the comment line must not be taken for the header, or 9 x 9 values would be
    // expected.
    const std::string a = write("a.txt", "! r= 9 c= 9 is a comment\nr= 2 c= 3\n:::\n1 2 3\n4 5 6\n");
    const ZQmatrix A(a.c_str());
    EXPECT_EQ(A.rows(), 2);
    EXPECT_EQ(A.cols(), 3);
    expectElements(A, {1, 2, 3, 4, 5, 6}, 0.0);

    const std::string same_line = write("b.txt", "rows= 1 columns= 2:::\n 3.5 -1e2\n");
    expectElements(ZQmatrix(same_line.c_str()), {3.5, -100}, 0.0);

    const std::string no_marker = write("c.txt", "r= 2 c= 2\n1 2 3 4\n");
    expectFault([&] { ZQmatrix(no_marker.c_str()); }, "is a 'non-standard'file");
    const std::string no_count = write("d.txt", "r= 2\n:::\n1 2\n");
    expectFault([&] { ZQmatrix(no_count.c_str()); }, "is a 'non-standard'file");
    const std::string short_data = write("e.txt", "r= 2 c= 2\n:::\n1 2 3\n");
    expectFault([&] { ZQmatrix(short_data.c_str()); }, "Expected at least 1 input file");
    const std::string bad_value = write("f.txt", "r= 1 c= 2\n:::\n1 x\n");
    expectFault([&] { ZQmatrix(bad_value.c_str()); }, "problem with ZQmatrix initializer file");
    // Each size fits an int, but their product, 4e18, does not, so the sizes must be refused
    // before storage is sought.
    const std::string huge = write("g.txt", "r= 2000000000 c= 2000000000\n:::\n1\n");
    expectFault([&] { ZQmatrix(huge.c_str()); }, "out of range");
    const std::string missing = (dir / "missing.txt").string();
    expectFault([&] { ZQmatrix(missing.c_str()); }, "cannot open ZQmatrix initializer file");
}

TEST_F(ZQmatrixFiles, PlainSquareFilesAreReadAndWrittenInStandardForm) {
    const std::string in = write("plain.txt", "2\n4 7\n2 6\n");
    const std::string out = (dir / "out.txt").string();
    // The first file holds one size n and then n * n values; the second path receives the same
    // matrix with a standard header, which the one-argument constructor can read.
    const ZQmatrix A(in.c_str(), out.c_str());
    expectElements(A, {4, 7, 2, 6}, 0.0);
    expectElements(ZQmatrix(out.c_str()), {4, 7, 2, 6}, 0.0);
    const std::string short_data = write("short.txt", "3\n1 2 3\n");
    expectFault([&] { ZQmatrix(short_data.c_str(), out.c_str()); }, "Expected at least 1 input file");
}
