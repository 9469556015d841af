/*
 * Exercises Vector's arithmetic, sizing, element access, assembly, division and printing on small
 * inputs whose results can be worked out by hand. Each test builds its own vectors and matrices,
 * so none depends on another having run. Failures are observed through up to three signs: the
 * returned status or value, the text captured from stderr, and whether the operands kept their
 * values. A stderr capture must be fetched before the next one starts, which is why the two calls
 * come in pairs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"
#include "TestValues.h"

namespace {

// Serve as poison for old entries: 0 * NaN and 0 * infinity are both NaN, so a finite result shows
// that the old entry was not multiplied in.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The default tolerance of 0 asks for exact values. A NaN entry fails at any tolerance, so tests
// that expect NaN use std::isnan.
void expectVector(const Vector& v, std::initializer_list<double> expected, double tol = 0.0) {
    // Stops before the loop could read past the end of v. ASSERT leaves this helper only; the
    // calling test goes on.
    ASSERT_EQ(v.size(), static_cast<int>(expected.size()));
    int i = 0;
    for (double x : expected) {
        EXPECT_NEAR(v[i], x, tol) << "entry " << i;
        i++;
    }
}

// One row of the table: the result is thisFact * this + otherFact * other. For {3, -1} that is 3*2
// - 10 = -4 and 3*3 - 20 = -11.
struct FactorCase {
    double thisFact, otherFact;
    double expected0, expected1;  // with this = (2, 3) and other = (10, 20)
};

}  // namespace

TEST(Vector, AddVectorFactorTable) {
    // Mixes the factors 0, 1 and -1 with general ones, so that a shortcut taken for a special
    // factor must agree with the full formula.
    const FactorCase cases[] = {
        {1.0, 1.0, 12, 23},   {1.0, -1.0, -8, -17},  {1.0, 0.5, 7, 13},
        {0.0, 1.0, 10, 20},   {0.0, -1.0, -10, -20}, {0.0, 2.0, 20, 40},
        {0.0, 0.0, 0, 0},     {3.0, 1.0, 16, 29},    {3.0, -1.0, -4, -11},
        {3.0, 0.0, 6, 9},     {-1.0, 2.0, 18, 37},
    };
    for (const auto& c : cases) {
        // Rebuilt for each row, because addVector changes x in place.
        Vector x = vec({2, 3});
        EXPECT_EQ(x.addVector(c.thisFact, vec({10, 20}), c.otherFact), 0);
        expectVector(x, {c.expected0, c.expected1});
    }
}

TEST(Vector, ZeroThisFactorDropsNaNAndInfinity) {
    Vector x = vec({kNaN, kInf});
    x.addVector(0.0, vec({1, 2}), 2.0);
    expectVector(x, {2, 4});
    Vector y = vec({kNaN, kInf});
    // The transposed product is (1+3, 2+4) = (4, 6), and the factor -1 turns it into (-4, -6).
    y.addMatrixTransposeVector(0.0, mat(2, 2, {1, 2, 3, 4}), vec({1, 1}), -1.0);
    expectVector(y, {-4, -6});
}

TEST(Vector, AddVectorIdentityFactorsReturnAtOnce) {
    Vector x = vec({kNaN, 1});
    // An empty operand would not match the size of x. Status 0 shows that factors 1 and 0 return
    // before sizes are compared.
    EXPECT_EQ(x.addVector(1.0, Vector(), 0.0), 0);
    EXPECT_TRUE(std::isnan(x[0]));
    EXPECT_EQ(x[1], 1);
}

TEST(Vector, SizeMismatchesAreRefused) {
    Vector x = vec({1, 2, 3});
    const Vector shorter = vec({1, 1});
    testing::internal::CaptureStderr();
    EXPECT_EQ(x.addVector(1.0, shorter, 1.0), -1);
    // These operators give no status to check, so the unchanged x at the end is the evidence that
    // they were refused.
    x += shorter;
    x -= shorter;
    EXPECT_EQ(x ^ shorter, 0.0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("incompatible sizes"), std::string::npos);
    expectVector(x, {1, 2, 3});
}

TEST(Vector, AddMatrixVectorMatchesHandProduct) {
    const Matrix M = mat(2, 3, {1, 2, 3, 4, 5, 6});
    Vector x = vec({1, -1});
    EXPECT_EQ(x.addMatrixVector(2.0, M, vec({1, 0, -1}), 3.0), 0);
    // 2*(1,-1) + 3*(1-3, 4-6) = (-4, -8)
    expectVector(x, {-4, -8});
    Vector y = vec({0, 0, 0});
    // M^T (1, 2) = (1+8, 2+10, 3+12) = (9, 12, 15).
    EXPECT_EQ(y.addMatrixTransposeVector(1.0, M, vec({1, 2}), 1.0), 0);
    expectVector(y, {9, 12, 15});
}

TEST(Vector, AddMatrixVectorSizeBlock) {
    const Matrix M(2, 3);
    Vector x = vec({1, 2});
    testing::internal::CaptureStderr();
    // M needs three entries and gets two, but with a product factor of 0 the call succeeds
    // silently.
    EXPECT_EQ(x.addMatrixVector(1.0, M, vec({1, 2}), 0.0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    // The same operands with factor 1 are refused, and the whole message is pinned, line breaks
    // included.
    EXPECT_EQ(x.addMatrixVector(1.0, M, vec({1, 2}), 1.0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR!!! Vector::addMatrixVector() - incompatible sizes for operation\n"
              "ERROR!!! in operation-->    A += B*C\n"
              "Size of Vector A is (2) \n"
              "Size of Matrix B is (2, 3) \n"
              "Size of Vector C is (2) \n"
              "ERROR!!! incompatible matrix/vector size. \n\n");
    testing::internal::CaptureStderr();
    Vector longer = vec({1, 2, 3, 4});
    // The transposed product has three entries and the target four. A factor of 0 on the target
    // does not bypass the size check.
    EXPECT_EQ(longer.addMatrixTransposeVector(0.0, M, vec({1, 2}), 1.0), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("addMatrixTransposeVector"),
              std::string::npos);
    expectVector(x, {1, 2});
    expectVector(longer, {1, 2, 3, 4});
}

TEST(Vector, DivisionByZeroKeepsValuesAndReportsEmptyResult) {
    Vector x = vec({1, 2});
    testing::internal::CaptureStderr();
    const Vector q = x / 0.0;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Vector::operator/(double fact) - divide-by-zero error coming\n");
    // The quotient comes back empty, whereas the in-place division below leaves x as it was.
    EXPECT_EQ(q.size(), 0);
    testing::internal::CaptureStderr();
    x /= 0.0;
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    expectVector(x, {1, 2});
    expectVector(x / 4.0, {0.25, 0.5});
}

TEST(Vector, OutOfRangeAccessNeverKeepsAValue) {
    Vector x = vec({1, 2, 3});
    testing::internal::CaptureStderr();
    // The reference returned for a bad index accepts the 5.0, but the later bad reads must give 0
    // and no entry of x may change.
    x(-1) = 5.0;
    const Vector empty;
    // An empty vector has no valid index, so its range is printed as [0, -1].
    const double later = empty(0);
    double& again = x(3);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(later, 0.0);
    EXPECT_EQ(again, 0.0);
    EXPECT_EQ(err,
              "Vector::(loc) - loc -1 outside range [0, 2]\n"
              "Vector::(loc) - loc 0 outside range [0, -1]\n"
              "Vector::(loc) - loc 3 outside range [0, 2]\n");
    expectVector(x, {1, 2, 3});
}

TEST(Vector, ResizeKeepsPrefixAndRegrowsWithZeros) {
    Vector x = vec({1, 2, 3, 4, 5});
    EXPECT_EQ(x.resize(3), 0);
    expectVector(x, {1, 2, 3});
    // The cut entries 4 and 5 must not reappear when the vector grows back.
    EXPECT_EQ(x.resize(5), 0);
    expectVector(x, {1, 2, 3, 0, 0});
    testing::internal::CaptureStderr();
    EXPECT_EQ(x.resize(0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Vector::resize() - size specified 0 <= 0\n");
    EXPECT_EQ(x.size(), 5);
}

TEST(Vector, WrappedBufferIsWrittenOnlyBySameSizeAssignment) {
    double buffer[2] = {0, 0};
    {
        Vector w(buffer, 2);
        // Sizes match, so the values are written through into the wrapped buffer.
        w = vec({7, 8});
        EXPECT_EQ(buffer[0], 7);
        EXPECT_EQ(buffer[1], 8);
        // Three entries do not fit the wrapped two, so w stops using the buffer and the 99 below
        // does not reach it.
        w = vec({1, 2, 3});
        w[0] = 99;
        EXPECT_EQ(buffer[0], 7);
        Vector wrapper(buffer, 2);
        // Neither a copy of a wrapper nor a vector moved from one shares the buffer: writing -1 to
        // each leaves buffer[0] at 7.
        Vector copy(wrapper);
        copy[0] = -1;
        Vector moved(std::move(wrapper));
        moved[0] = -1;
        EXPECT_EQ(buffer[0], 7);
    }  // destruction must not free the buffer (ASan would report it)
    EXPECT_EQ(buffer[1], 8);
}

TEST(Vector, AssembleAndExtract) {
    Vector x(3);
    testing::internal::CaptureStderr();
    ID loc(3);
    loc(0) = 2;
    loc(1) = -1;
    loc(2) = 0;
    // Entry i adds 2 * V[i] at loc(i): 2*1 goes to x[2] and 2*3 to x[0]. The location -1 is
    // skipped without a message.
    EXPECT_EQ(x.Assemble(vec({1, 2, 3}), loc, 2.0), 0);
    expectVector(x, {6, 0, 2});
    loc(1) = 3;
    // Location 3 is past the end and gives -1, yet the valid entries are still added: x[2] = 2+1
    // and x[0] = 6+3.
    EXPECT_EQ(x.Assemble(vec({1, 2, 3}), loc, 1.0), -1);
    expectVector(x, {9, 0, 3});
    // Positions 2 and 3 would be needed and 3 does not exist. Nothing is added, not even at
    // position 2, as the later {9, 2, 5} confirms.
    EXPECT_EQ(x.Assemble(vec({1, 1}), 2, 1.0), -1);
    Vector part(2);
    EXPECT_EQ(part.Extract(vec({1, 2}), 1, 1.0), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err,
              "Vector::Assemble() 3 out of range [1, 2]\n"
              "WARNING: Vector::Assemble(const Vector &V, int init_pos, double fact): "
              "position outside bounds \n"
              "WARNING: Vector::Assemble(const Vector &V, int init_pos, double fact): "
              "position outside bounds \n");
    EXPECT_EQ(x.Assemble(vec({1, 1}), 1, 2.0), 0);
    expectVector(x, {9, 2, 5});
    EXPECT_EQ(part.Extract(x, 1, -1.0), 0);
    expectVector(part, {-2, -5});
}

TEST(Vector, GatherByIDReportsBadLocations) {
    ID loc(3);
    loc(0) = 1;
    loc(1) = 5;
    loc(2) = 0;
    testing::internal::CaptureStderr();
    // Picks entries by location: 1 gives 5, 0 gives 4, and the bad location 5 leaves a 0 in its
    // place.
    const Vector g = vec({4, 5})(loc);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Vector::()(ID) - invalid location 5 outside range [0, 1]\n");
    expectVector(g, {5, 0, 4});
}

TEST(Vector, NormNormalizeDotAndEquality) {
    Vector x = vec({3, 4});
    EXPECT_DOUBLE_EQ(x.Norm(), 5.0);
    EXPECT_EQ(x ^ vec({1, 2}), 11.0);
    EXPECT_EQ(x.Normalize(), 0);
    expectVector(x, {0.6, 0.8}, 1e-15);
    Vector zero(2);
    // A zero norm cannot be divided by, so the call returns -1 and the entries stay zero; an empty
    // vector is refused too.
    EXPECT_EQ(zero.Normalize(), -1);
    expectVector(zero, {0, 0});
    EXPECT_EQ(Vector().Normalize(), -1);

    EXPECT_EQ(Vector() == Vector(), 1);
    EXPECT_EQ(vec({1, 2}) == vec({1, 2, 0}), 0);
    const Vector nan = vec({kNaN});
    // Comparing an object with itself must still look at the entries, since NaN equals nothing.
    EXPECT_EQ(nan == nan, 0);
}

TEST(Vector, ScalarOperators) {
    Vector x = vec({kNaN, 1});
    x += 0.0;
    EXPECT_TRUE(std::isnan(x[0]));
    expectVector(2.0 * vec({1, 2}) + 1.0 - vec({1, 1}), {2, 4});
    expectVector(vec({1, 2}) * 3.0 - 1.0, {2, 5});
}

TEST(Vector, DivideByMatrixSolvesTheSystem) {
    // Square: [[2, 1], [1, 3]] x = (3, 5)  ->  x = (0.8, 1.4)
    expectVector(vec({3, 5}) / mat(2, 2, {2, 1, 1, 3}), {0.8, 1.4}, 1e-14);
    // Rectangular 3 x 2: normal equations (M^T M) x = b with M^T M = [[2, 1], [1, 2]].
    const Matrix M = mat(3, 2, {1, 0, 0, 1, 1, 1});
    // M has two columns, so the right-hand side is b with two entries, not three: 2*1 + 1*1 = 3 in
    // both rows.
    expectVector(vec({3, 3}) / M, {1, 1}, 1e-14);
    testing::internal::CaptureStderr();
    const Vector bad = vec({1, 2, 3}) / mat(2, 2, {1, 0, 0, 1});
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    // The refused division yields zeros sized by the matrix (two), not by the left operand
    // (three).
    expectVector(bad, {0, 0});
}

TEST(Vector, StreamOutput) {
    std::ostringstream s;
    s << vec({1, 2.5});
    EXPECT_EQ(s.str(), "1 2.5 \n");
}

TEST(Vector, ConstructionMessages) {
    testing::internal::CaptureStderr();
    Vector a(-2);
    double buffer[1];
    Vector b(buffer, -1);
    Vector c;
    c.setData(buffer, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Vector::Vector(int) - size -2 specified < 0\n"
              "Vector::Vector(double *, size) - size -1 specified < 0\n"
              " Vector::Vector(double *, size) - size specified: 0 <= 0\n");
    // A negative size still yields one zero entry here, while the two buffer forms below end up
    // empty.
    expectVector(a, {0});
    EXPECT_EQ(b.size(), 0);
    EXPECT_EQ(c.size(), 0);
}
