/*
 * Checks Matrix against results small enough to work out by hand: storage layout, resizing, scaled
 * sums and products, solves, block assembly and printing. Expected values are written row by row,
 * while getData exposes column-major storage, so tests that index raw data have to convert between
 * the two orders. Refused calls are judged by return code, captured stderr text or the values left
 * in the target. One test runs two threads at once to show that concurrent solves do not disturb
 * each other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <thread>
#include <vector>

#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"
#include "TestValues.h"

namespace {

// Used as a marker for values that must not enter a result: zero times NaN, or zero times
// infinity, is NaN, so a zero factor that multiplied instead of skipping would show up.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The list must hold rows * cols values, since its length is not compared with the shape. With
// cols = 3, k = 5 is entry (1, 2). The default tolerance of 0 demands equal values, and a NaN
// entry fails at any tolerance.
void expectMatrix(const Matrix& m, int rows, int cols, std::initializer_list<double> rowMajor,
                  double tol = 0.0) {
    ASSERT_EQ(m.rowCount(), rows);
    ASSERT_EQ(m.columnCount(), cols);
    int k = 0;
    for (double x : rowMajor) {
        EXPECT_NEAR(m(k / cols, k % cols), x, tol) << "entry (" << k / cols << ", " << k % cols << ")";
        k++;
    }
}

}  // namespace

TEST(Matrix, ColumnMajorLayout) {
    Matrix m(2, 3);
    EXPECT_EQ(m.getCapacity(), 6);
    // With 2 rows per column, (1, 2) is stored at 2 * 2 + 1 = 5.
    m(1, 2) = 4.0;
    EXPECT_EQ(m.getData()[5], 4.0);
    expectMatrix(Matrix(3, "identity"), 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    testing::internal::CaptureStderr();
    // An unknown word is reported, yet the matrix still gets its 2 x 2 shape, filled with zeros.
    const Matrix other(2, "diagonal");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error in Matrix Constructor!! Matrix only accepts identity string\n");
    expectMatrix(other, 2, 2, {0, 0, 0, 0});
}

TEST(Matrix, OutOfRangeAccessIsRefused) {
    Matrix m = mat(2, 2, {1, 2, 3, 4});
    testing::internal::CaptureStderr();
    m(2, 0) = 7.0;
    m(0, -1) = 7.0;
    // Must read 0.0 although 7.0 was just assigned at two positions outside: such a write may
    // neither reach an entry nor be seen by a later refused access.
    const double read = m(5, 5);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(read, 0.0);
    expectMatrix(m, 2, 2, {1, 2, 3, 4});
}

TEST(Matrix, ResizeKeepsLargerStorage) {
    Matrix m = mat(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(m.resize(2, 2), 0);
    EXPECT_EQ(m.getCapacity(), 9);
    // The first four stored values, column-major: 1, 4, 7, 2.
    expectMatrix(m, 2, 2, {1, 7, 4, 2});
    testing::internal::CaptureStderr();
    EXPECT_EQ(m.resize(0, 5), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Matrix::resize) - rows 0 or cols 5 specified <= 0\n");
    EXPECT_EQ(m.rowCount(), 2);
    // 16 values exceed the 9 kept so far, so this time the storage has to grow.
    EXPECT_EQ(m.resize(4, 4), 0);
    EXPECT_EQ(m.getCapacity(), 16);
}

TEST(Matrix, EqualityComparesShapes) {
    const Matrix a = mat(2, 3, {1, 2, 3, 4, 5, 6});
    Matrix b(3, 2);
    // Both hold the same six values in the same stored order, so only the shapes, 2 x 3 and 3 x 2,
    // can tell them apart.
    for (int p = 0; p < 6; p++) b.getData()[p] = a.getData()[p];
    EXPECT_FALSE(a == b);
    Matrix shrunk = mat(3, 3, {1, 3, 0, 2, 4, 0, 0, 0, 0});
    shrunk.resize(2, 2);
    // After the shrink the first four stored values are 1, 2, 0, 3, so the entries are written
    // anew. The storage still has room for 9, which must not count in the comparison with a plain
    // 2 x 2.
    shrunk(0, 0) = 1;
    shrunk(1, 0) = 2;
    shrunk(0, 1) = 3;
    shrunk(1, 1) = 4;
    EXPECT_TRUE(shrunk == mat(2, 2, {1, 3, 2, 4}));
    EXPECT_TRUE(Matrix() == Matrix());
    const Matrix nan = mat(1, 1, {kNaN});
    // Comparing an object with itself rules out a shortcut that calls equal addresses equal.
    EXPECT_FALSE(nan == nan);
}

// Only the entries of the matrix's shape count, not the storage that a
// smaller resize keeps; -0.0 is zero, NaN is not.
TEST(Matrix, IsZeroLooksAtItsEntries) {
    EXPECT_TRUE(Matrix().isZero());
    EXPECT_TRUE(Matrix(2, 3).isZero());
    EXPECT_TRUE(mat(1, 2, {-0.0, 0.0}).isZero());
    EXPECT_FALSE(mat(2, 2, {0, 0, 0, 1e-300}).isZero());
    EXPECT_FALSE(mat(1, 1, {kNaN}).isZero());
    // The 5 is the last of nine stored values; the 2 x 2 shape covers just the first four.
    Matrix shrunk = mat(3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 5});
    shrunk.resize(2, 2);
    EXPECT_TRUE(shrunk.isZero());
}

TEST(Matrix, AddMatrixFactorTable) {
    struct Case {
        // The result is a * this + b * other: for a = 1, b = 0.5 it is 2 + 5 = 7, and for a = 2, b
        // = -1 it is 4 - 10 = -6. The rows mix the factors 0 and 1 with general ones.
        double a, b, expected;  // this = 2, other = 10
    } cases[] = {{1, 1, 12}, {1, 0.5, 7}, {0, 1, 10}, {0, 3, 30}, {2, 1, 14}, {2, -1, -6}, {0, 0, 0}};
    for (const auto& c : cases) {
        Matrix m = mat(1, 2, {2, 2});
        EXPECT_EQ(m.addMatrix(c.a, mat(1, 2, {10, 10}), c.b), 0);
        expectMatrix(m, 1, 2, {c.expected, c.expected});
    }
    Matrix keep = mat(1, 1, {5});
    // With a second factor of 0 the other matrix must not be read, or its NaN would replace the 5.
    keep.addMatrix(1.0, mat(1, 1, {kNaN}), 0.0);
    expectMatrix(keep, 1, 1, {5});
    Matrix inf = mat(1, 2, {kInf, kNaN});
    // With a first factor of 0 the old values are overwritten, not scaled, so infinity and NaN
    // vanish.
    inf.addMatrix(0.0, mat(1, 2, {1, 2}), 2.0);
    expectMatrix(inf, 1, 2, {2, 4});
}

TEST(Matrix, ShapeMismatchesAreRefused) {
    Matrix m = mat(2, 2, {1, 2, 3, 4});
    const Matrix wide(2, 3);
    testing::internal::CaptureStderr();
    EXPECT_EQ(m.addMatrix(1.0, wide, 1.0), -1);
    // The operators hand back no code here, so their refusal shows in the unchanged entries of m
    // checked below.
    m += wide;
    m -= Matrix(3, 2);
    EXPECT_EQ(m.addMatrixTranspose(1.0, wide, 1.0), -1);
    EXPECT_EQ(m.addMatrixProduct(1.0, wide, Matrix(2, 2), 1.0), -1);
    // T is 2 x 3, so T^T B T needs a 2 x 2 B; the 3 x 3 given here does not fit.
    EXPECT_EQ(m.addMatrixTripleProduct(1.0, wide, Matrix(3, 3), 1.0), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("incompatible sizes"), std::string::npos);
    expectMatrix(m, 2, 2, {1, 2, 3, 4});

    testing::internal::CaptureStderr();
    const Matrix product = mat(2, 3, {1, 2, 3, 4, 5, 6}) * Matrix(2, 2);
    const Vector mv = Matrix(2, 3) * Vector(2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Matrix::operator*(Matrix): incompatible sizes\n"
              "Matrix::operator*(Vector): incompatible sizes\n");
    // A refused product still has the shape its operands imply, rows of the left by columns of the
    // right, filled with zeros.
    expectMatrix(product, 2, 2, {0, 0, 0, 0});
    EXPECT_EQ(mv.size(), 2);
}

TEST(Matrix, ProductsMatchHandResults) {
    const Matrix A = mat(2, 3, {1, 2, 3, 4, 5, 6});
    const Matrix B = mat(3, 2, {1, 0, 0, 1, 1, 1});
    expectMatrix(A * B, 2, 2, {4, 5, 10, 11});
    // operator^ multiplies by the transpose of its left operand: the first entry is 1 * 1 + 4 *
    // (-1) = -3.
    expectMatrix(A ^ mat(2, 1, {1, -1}), 3, 1, {-3, -3, -3});
    Matrix C = mat(2, 2, {1, 1, 1, 1});
    // The first factor scales C and the last one the product: entry (0, 0) is 2 * 1 - 4 = -2.
    EXPECT_EQ(C.addMatrixProduct(2.0, A, B, -1.0), 0);
    expectMatrix(C, 2, 2, {-2, -3, -8, -9});
    Matrix D = mat(2, 2, {1, 2, 3, 4});
    EXPECT_EQ(D.addMatrixTranspose(0.0, mat(2, 2, {1, 2, 3, 4}), 1.0), 0);
    expectMatrix(D, 2, 2, {1, 3, 2, 4});
    Matrix E(2, 3);
    EXPECT_EQ(E.addMatrixTranspose(1.0, B, 2.0), 0);
    expectMatrix(E, 2, 3, {2, 0, 2, 0, 2, 2});

    Vector v(3);
    v(0) = 1;
    v(1) = 1;
    v(2) = 1;
    const Vector Av = A * v;
    EXPECT_EQ(Av(0), 6);
    EXPECT_EQ(Av(1), 15);
    Matrix outer;
    Vector u(2);
    u(0) = 1;
    u(1) = 2;
    expectMatrix(outer.cross(u, v), 2, 3, {1, 1, 1, 2, 2, 2});
}

TEST(Matrix, TripleProductRotatesDiagonal) {
    // T = rotation by 90 degrees, B = diag(1, 2): T^T B T = diag(2, 1).
    const Matrix T = mat(2, 2, {0, -1, 1, 0});
    // Starting from NaN shows that a first factor of 0 discards the old contents.
    Matrix K = mat(2, 2, {kNaN, kNaN, kNaN, kNaN});
    EXPECT_EQ(K.addMatrixTripleProduct(0.0, T, mat(2, 2, {1, 0, 0, 2}), 1.0), 0);
    expectMatrix(K, 2, 2, {2, 0, 0, 1});
    // A rectangular T (3 x 2) checked against the explicit product.
    const Matrix R = mat(3, 2, {1, 2, 0, 1, 3, -1});
    const Matrix S = mat(3, 3, {2, 1, 0, 1, 3, 1, 0, 1, 4});
    Matrix L = mat(2, 2, {1, 1, 1, 1});
    EXPECT_EQ(L.addMatrixTripleProduct(2.0, R, S, 0.5), 0);
    // R^T S R is [38 -4; -4 17]; halved and raised by 2 it gives [21 0; 0 10.5]. These values are
    // exact in binary floating point, so no tolerance is needed.
    Matrix expected = (R ^ (S * R)) * 0.5;
    expected += mat(2, 2, {2, 2, 2, 2});
    EXPECT_TRUE(L == expected);
}

TEST(Matrix, DivisionByZeroKeepsValues) {
    Matrix m = mat(1, 2, {1, 2});
    testing::internal::CaptureStderr();
    // The two forms differ on a zero divisor: operator/ returns an empty matrix, while operator/=
    // leaves its target as it was.
    const Matrix q = m / 0.0;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Matrix::operator/(const double &fact): ERROR divide-by-zero\n");
    EXPECT_EQ(q.rowCount(), 0);
    testing::internal::CaptureStderr();
    m /= 0.0;
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    expectMatrix(m, 1, 2, {1, 2});
    expectMatrix(m / 4.0, 1, 2, {0.25, 0.5});
}

TEST(Matrix, SolveAndInvert) {
    const Matrix A = mat(3, 3, {4, -2, 1, -2, 4, -2, 1, -2, 4});
    Vector b(3), x;
    b(0) = 11;
    b(1) = -16;
    b(2) = 17;
    ASSERT_EQ(A.Solve(b, x), 0);
    // Known solution (1, -2, 3).
    EXPECT_NEAR(x(0), 1, 1e-13);
    EXPECT_NEAR(x(1), -2, 1e-13);
    EXPECT_NEAR(x(2), 3, 1e-13);
    expectMatrix(A, 3, 3, {4, -2, 1, -2, 4, -2, 1, -2, 4});  // the matrix keeps its values

    Matrix X;
    // Solving for the identity yields the inverse column by column, which gives a second route to
    // compare with Invert below.
    ASSERT_EQ(A.Solve(Matrix(3, "identity"), X), 0);
    Matrix inverse;
    ASSERT_EQ(A.Invert(inverse), 0);
    EXPECT_TRUE(inverse * A == inverse * A);
    const Matrix I = inverse * A;
    expectMatrix(I, 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1e-14);
    for (int p = 0; p < 9; p++) EXPECT_NEAR(X.getData()[p], inverse.getData()[p], 1e-14);

    Matrix inPlace = mat(2, 2, {2, 1, 1, 1});
    // Source and result are the same object, so the input must not be overwritten while it is
    // still needed. The determinant is 2 * 1 - 1 * 1 = 1, hence the whole numbers expected.
    ASSERT_EQ(inPlace.Invert(inPlace), 0);
    expectMatrix(inPlace, 2, 2, {1, -1, -1, 2}, 1e-15);
}

TEST(Matrix, SingularSolvesReportTheZeroPivot) {
    const Matrix S = mat(2, 2, {1, 2, 2, 4});
    Matrix inv;
    // The second row is twice the first, so elimination leaves 4 - 2 * 2 = 0 as the second pivot.
    // The positive return value is that pivot's position counted from 1; wrong shapes give
    // negative codes instead.
    EXPECT_EQ(S.Invert(inv), 2);
    Vector b(2), x;
    b(0) = 1;
    EXPECT_EQ(S.Solve(b, x), 2);
    Matrix X;
    EXPECT_EQ(S.Solve(Matrix(2, "identity"), X), 2);
    testing::internal::CaptureStderr();
    EXPECT_LT(Matrix(2, 3).Solve(b, x), 0);
    EXPECT_LT(S.Solve(Vector(3), x), 0);
    EXPECT_LT(Matrix(2, 3).Invert(inv), 0);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

// Solves, inverses and triple products use work arrays. Two threads working at once, each on a
// system of its own of the same size, must each get their own answer on every call. (The solve
// with several right-hand sides is left out: it goes through multi-column BLAS kernels, which a
// single-threaded OpenBLAS build does not allow two threads to run at once. It shares its work
// arrays with the one-column solve checked here.)
TEST(Matrix, TwoThreadsSolvingAtOnceEachGetTheirOwnAnswer) {
    struct Case {
        Matrix A;
        std::vector<double> b, x;        // A x = b, x worked out by hand
        Matrix inverse;                  // by cofactors
        Matrix B, product;               // T^T B T with T = [1 1; 0 1]
    };
    // The divisors 36 and 8 are the determinants of the two matrices. The systems have different
    // answers, so values leaking from one thread into the other show up as wrong results.
    const Case cases[2] = {
        {mat(3, 3, {4, -2, 1, -2, 4, -2, 1, -2, 4}), {11, -16, 17}, {1, -2, 3},
         mat(3, 3, {12, 6, 0, 6, 15, 6, 0, 6, 12}) / 36.0, mat(2, 2, {2, 0, 0, 3}),
         mat(2, 2, {2, 2, 2, 5})},
        {mat(3, 3, {2, 1, 0, 1, 3, 1, 0, 1, 2}), {3, 5, 3}, {1, 1, 1},
         mat(3, 3, {5, -2, 1, -2, 4, -2, 1, -2, 5}) / 8.0, mat(2, 2, {1, 1, 1, 1}),
         mat(2, 2, {1, 2, 2, 4})},
    };
    const Matrix T = mat(2, 2, {1, 1, 0, 1});
    const int rounds = 20000;
    // Each thread writes just its own element, and both are read after the joins, so no lock is
    // needed.
    int wrong[2] = {0, 0};
    auto work = [&](int which) {
        const Case& c = cases[which];
        // Vectors and result matrices belong to the thread; what the two share, the cases and T,
        // is const.
        Vector b(3), x;
        for (int i = 0; i < 3; i++) b(i) = c.b[i];
        Matrix inv, product(2, 2);
        for (int round = 0; round < rounds; round++) {
            // A failed call ends the chain, and ok then keeps the loops below from reading results
            // that were not produced.
            bool ok = c.A.Solve(b, x) == 0 && c.A.Invert(inv) == 0 &&
                      product.addMatrixTripleProduct(0.0, T, c.B, 1.0) == 0;
            for (int i = 0; ok && i < 3; i++) {
                ok = std::fabs(x(i) - c.x[i]) < 1e-12;
                for (int j = 0; ok && j < 3; j++) ok = std::fabs(inv(i, j) - c.inverse(i, j)) < 1e-12;
            }
            // The triple products involve small whole numbers only, so they are compared without a
            // tolerance, unlike the solves.
            for (int i = 0; ok && i < 2; i++)
                for (int j = 0; ok && j < 2; j++) ok = product(i, j) == c.product(i, j);
            if (!ok) wrong[which]++;
        }
    };
    std::thread first(work, 0), second(work, 1);
    // Both joins must come before the counters are read, and before the locals that work captured
    // by reference go out of scope.
    first.join();
    second.join();
    EXPECT_EQ(wrong[0], 0) << "of " << rounds << " rounds of the first system";
    EXPECT_EQ(wrong[1], 0) << "of " << rounds << " rounds of the second system";
}

TEST(Matrix, BlockAssemblyAndExtraction) {
    Matrix m(3, 3);
    const Matrix block = mat(2, 2, {1, 2, 3, 4});
    EXPECT_EQ(m.Assemble(block, 1, 1, 2.0), 0);
    // Both calls add to what is there: entry (1, 1) gets 2 * 1 from the first block and 4 from the
    // transposed one, which makes 6.
    EXPECT_EQ(m.AssembleTranspose(block, 0, 0, 1.0), 0);
    expectMatrix(m, 3, 3, {1, 3, 0, 2, 6, 4, 0, 6, 8});
    Matrix part(2, 2);
    EXPECT_EQ(part.Extract(m, 1, 1, -1.0), 0);
    expectMatrix(part, 2, 2, {-6, -4, -6, -8});
    testing::internal::CaptureStderr();
    // Two rows starting at row 2 would need a row 3, so the block is refused.
    EXPECT_EQ(m.Assemble(block, 2, 0, 1.0), -1);
    EXPECT_EQ(m.AssembleTranspose(block, -1, 0, 1.0), -1);
    EXPECT_EQ(part.Extract(m, 2, 2, 1.0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING: Matrix::Assemble(const Matrix &V, int init_row, int init_col, double fact): "
              "position outside bounds \n"
              "WARNING: Matrix::AssembleTranspose(const Matrix &V, int init_row, int init_col, "
              "double fact): position outside bounds \n"
              "WARNING: Matrix::Extract(const Matrix &V, int init_row, int init_col, double fact): "
              "position outside bounds \n");
    expectMatrix(part, 2, 2, {-6, -4, -6, -8});
}

TEST(Matrix, AssembleByIDsSkipsPositionsOutside) {
    Matrix m(3, 3);
    testing::internal::CaptureStderr();
    // Positions are judged one by one: the value 1 still lands at (0, 0) while the other three are
    // reported, column by column, and the call returns -1.
    EXPECT_EQ(m.Assemble(mat(2, 2, {1, 2, 3, 4}), ids({0, 5}), ids({0, 5}), 1.0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING: Matrix::Assemble(const Matrix &V, const ID &l):  - position (5,0) outside bounds \n"
              "WARNING: Matrix::Assemble(const Matrix &V, const ID &l):  - position (0,5) outside bounds \n"
              "WARNING: Matrix::Assemble(const Matrix &V, const ID &l):  - position (5,5) outside bounds \n");
    expectMatrix(m, 3, 3, {1, 0, 0, 0, 0, 0, 0, 0, 0});
    // Block entry (i, j) goes to row rows[i], column cols[j]: the 3 at (1, 0) lands at (0, 1).
    EXPECT_EQ(m.Assemble(mat(2, 2, {1, 2, 3, 4}), ids({2, 0}), ids({1, 2}), 1.0), 0);
    expectMatrix(m, 3, 3, {1, 3, 4, 0, 0, 0, 0, 1, 2});
    // Indexing with the same two IDs gathers those positions again and so gives back the block.
    expectMatrix(m(ids({2, 0}), ids({1, 2})), 2, 2, {1, 2, 3, 4});
}

TEST(Matrix, WrappedBufferSemantics) {
    double buffer[4] = {0, 0, 0, 0};
    {
        Matrix w(buffer, 2, 2);
        // An assignment of the same shape writes through to the wrapped buffer.
        w = mat(2, 2, {1, 2, 3, 4});
        EXPECT_EQ(buffer[1], 3);  // column-major: (1, 0)
        w.Zero();
        EXPECT_EQ(buffer[3], 0);
        w(0, 0) = 9;
        // A different shape makes w leave the buffer for other storage, so the -1 written next
        // must not reach buffer[0], which keeps its 9.
        w = Matrix(3, 1);
        w(0, 0) = -1;
    }
    EXPECT_EQ(buffer[0], 9);
    float single[2] = {1.5f, 2.5f};
    Matrix f;
    f.setData(single, 2, 1);
    // The floats were converted to double when they were set, so a later change to the source does
    // not show.
    single[0] = 0;
    expectMatrix(f, 2, 1, {1.5, 2.5});
}

TEST(Matrix, StreamOutput) {
    std::ostringstream s;
    s << mat(2, 2, {1, 2, 3, 4});
    EXPECT_EQ(s.str(), "\n1  2  \n3  4  \n\n");
}
