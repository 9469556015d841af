/*
 * Checks nDarray from its storage up to its eigenproblem, against values worked by hand. Arrays
 * are handles on a counted record holding rank, dimensions, element count and block, so many tests
 * keep a second handle and look through it to see whether an operation wrote to shared storage or
 * took a record of its own. Refusal tests pass a callable and a piece of the message to
 * expectFault, and several then check that nothing changed. Indices given to val() and cval() are
 * one-based, while data() is read from zero in row-major order.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "OldTensorValues.h"
#include "tensors/nDarray/nDarray.h"

using namespace oldtensors_test;

namespace {

// The constructors take the rank apart from this list, so the rank passed with it must not exceed
// its two entries.
const int dims33[2] = {3, 3};

}  // namespace

// ------------------------------------------------------------ storage

TEST(nDarray, ConstructorsGiveTheirShapes) {
    const int d36[2] = {3, 6};
    const int d234[3] = {2, 3, 4};
    const int d0[2] = {0, 5};
    // Dimensions past the rank read as 1, which lets the loop check four for every case. The total
    // is the product of the dimensions: 3 * 6 = 18, and 0 as soon as one of them is 0. A negative
    // rank gives a rank-0 array with one element, and the dimension list passed with it has no
    // effect.
    struct Case {
        const char* what;
        nDarray array;
        int rank;
        int dims[4];
        long total;
    } cases[] = {
        {"rank with value", nDarray(2, 1.5), 2, {1, 1, 1, 1}, 1},
        {"rank 0", nDarray(0, 7.0), 0, {1, 1, 1, 1}, 1},
        {"dimension list", nDarray(2, d36, 0.0), 2, {3, 6, 1, 1}, 18},
        {"rank 3", nDarray(3, d234, 1.0), 3, {2, 3, 4, 1}, 24},
        {"rows and columns", nDarray(2, 4, 5, 0.0), 2, {4, 5, 1, 1}, 20},
        {"a zero dimension", nDarray(2, d0, 0.0), 2, {0, 5, 1, 1}, 0},
        {"negative rank", nDarray(-3, d36, 2.0), 0, {1, 1, 1, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.array.rank(), c.rank);
        for (int q = 0; q < 4; ++q) EXPECT_EQ(c.array.dim(q + 1), c.dims[q]) << "dimension " << q + 1;
        EXPECT_EQ(c.array.total_number(), c.total);
    }
    EXPECT_EQ(nDarray(2, 1.5).cval(1, 1, 1, 1), 1.5);
    // The index check that other ranks apply is waived here: there is one element, and (3, 2)
    // reaches it.
    EXPECT_EQ(nDarray(0, 7.0).cval(3, 2), 7.0) << "a rank-0 array gives its element for any indices";
}

TEST(nDarray, ElementsLieRowMajor) {
    const int d36[2] = {3, 6};
    nDarray a(2, d36, 0.0);
    a.val(2, 4) = 9.5;
    EXPECT_EQ(a.data()[9], 9.5) << "(2,4) of a 3x6 array is position (2-1)*6 + (4-1)";
    const int d234[3] = {2, 3, 4};
    nDarray b(3, d234, 0.0);
    b.val(2, 3, 4) = 1.0;
    // The last element of the array: ((2-1)*3 + (3-1))*4 + (4-1) = 23, one below the total of 24.
    EXPECT_EQ(b.data()[23], 1.0);
    b.val(1, 2, 3) = 2.0;
    EXPECT_EQ(b.data()[(0 * 3 + 1) * 4 + 2], 2.0);
}

TEST(nDarray, CopiesShareOneCountedRecord) {
    nDarray a(2, dims33, 1.0);
    {
        // b and c live only in this block, so their destructors must bring the count back to 1 for
        // the check after it.
        nDarray b(a);
        nDarray c(2, dims33, 0.0);
        // Assignment gives up the record c was built with and joins the one of a, so a, b and c
        // make three.
        c = a;
        EXPECT_EQ(a.reference_count(), 3);
        c.val(2, 2) = 5.0;
        EXPECT_EQ(a.cval(2, 2), 5.0) << "a write through one copy shows in all";
        EXPECT_EQ(b.cval(2, 2), 5.0);
        // Releasing the old record before taking the new one would be dangerous here if the count
        // were 1, since both are the same record.
        c = c;
        EXPECT_EQ(a.reference_count(), 3) << "self-assignment changes no count";
        // Only the values are copied into the existing block. Had b been given a new record
        // instead, a would still read its old elements.
        b.Initialize(nDarray(2, dims33, 4.0));
        EXPECT_EQ(a.cval(1, 3), 4.0) << "Initialize writes the shared block";
        c.Reset_to(-1.0);
        EXPECT_EQ(a.cval(3, 1), -1.0);
    }
    EXPECT_EQ(a.reference_count(), 1) << "the copies are gone";
}

TEST(nDarray, InPlaceSumGivesTheTargetItsOwnRecord) {
    nDarray a(2, dims33, 1.0);
    nDarray b(a);
    const nDarray c(2, dims33, 2.0);
    // b shares its record with a at this point, so the sum 1 + 2 = 3 must go into a new one.
    // Leaving the old record also lowers its count, which is why both counts are 1 afterwards.
    b += c;
    EXPECT_EQ(a.cval(1, 1), 1.0) << "the array b shared its record with is unchanged";
    EXPECT_EQ(b.cval(1, 1), 3.0);
    EXPECT_EQ(a.reference_count(), 1);
    EXPECT_EQ(b.reference_count(), 1);

    nDarray d(2, dims33, 2.0);
    nDarray e(d);
    // Target and argument read the same block, so the difference must be formed without
    // overwriting elements that e still shows: d becomes 2 - 2 = 0 and e stays 2.
    d -= e;
    EXPECT_EQ(d.cval(3, 3), 0.0);
    EXPECT_EQ(e.cval(3, 3), 2.0) << "the argument sharing the record is unchanged";
    d += d;
    nDarray f(2, dims33, 1.5);
    // Here the argument is the target itself and no other array shares the record; each element
    // must be read for both operands before it is written, giving 1.5 + 1.5 = 3.
    f += f;
    EXPECT_EQ(f.cval(2, 3), 3.0) << "a += a doubles";
}

TEST(nDarray, FreeSumsAndScalarsLeaveTheirOperands) {
    const nDarray a = tensor2(1, 2, {1.0, -1.0});
    // A second handle on the operand's record: an operator that wrote its result into the
    // operand's block would show up in alias.
    const nDarray alias(a);
    const nDarray b = tensor2(1, 2, {10.0, 20.0});
    expectElements(a + b, {11.0, 19.0}, 0.0);
    expectElements(a - b, {-9.0, -21.0}, 0.0);
    expectElements(a + 2.0, {3.0, 1.0}, 0.0);
    expectElements(a - 2.0, {-1.0, -3.0}, 0.0);
    expectElements(a * 3.0, {3.0, -3.0}, 0.0);
    expectElements(3.0 * a, {3.0, -3.0}, 0.0);
    expectElements(-a, {-1.0, 1.0}, 0.0);
    expectElements(alias, {1.0, -1.0}, 0.0);
    expectElements(b, {10.0, 20.0}, 0.0);
    // Since -0.0 == 0.0 holds, only the sign bit can tell the two apart. Negation done as 0 - x
    // would give plus zero here.
    EXPECT_TRUE(std::signbit((-nDarray(0, 0.0)).data()[0])) << "minus zero";
}

TEST(nDarray, DeepCopyAndInitializeAll) {
    nDarray a(2, dims33, 1.0);
    nDarray b(a), c(a);
    // A deep copy does not join the shared record: the count of a stays at three for a, b and c,
    // and the write to d below is not seen through a.
    nDarray d = a.deep_copy();
    EXPECT_EQ(d.reference_count(), 1);
    EXPECT_EQ(a.reference_count(), 3);
    d.val(1, 1) = 7.0;
    EXPECT_EQ(a.cval(1, 1), 1.0);

    const int d234[3] = {2, 3, 4};
    nDarray e(2, dims33, 0.0);
    // The shape comes over together with the values, so 9 elements may become 24. Initialize()
    // refuses such a source because the element counts differ.
    e.Initialize_all(nDarray(3, d234, 2.5));
    EXPECT_EQ(e.rank(), 3);
    EXPECT_EQ(e.total_number(), 24);
    EXPECT_EQ(e.cval(2, 3, 4), 2.5);
}

namespace {

// A class that builds records by hand, as the library's derived classes may.
class HandBuilt : public nDarray {
public:
    using nDarray::nDarray;
    using nDarray::rank;
    using nDarray::reference_count;
    using nDarray::set_data_pointer;
    using nDarray::set_dim_pointer;
    using nDarray::set_reference_count;
    using nDarray::total_number;
};

}  // namespace

// A 2 x 3 record reshaped by hand into a 4 x 4 one: a new block, its count
// and its dimensions, set in the order that keeps every step within the
// block; the old block comes back to the caller. What would let an operation
// reach past the block, or free the record under an array, is refused and
// leaves the record as it was.
TEST(nDarray, RecordSettersKeepEveryOperationWithinTheBlock) {
    const int d23[2] = {2, 3};
    HandBuilt a(2, d23, 1.0);
    // A second array on the same record, used to show that the setters change what both arrays
    // see. It also accounts for the count of 2 checked after every refusal.
    const nDarray sharer(a);
    EXPECT_EQ(a.reference_count(), 2);

    // The record takes this block over and the test does not delete it, so it must come from
    // new[]. The block handed back by set_data_pointer() passes the other way and is deleted here.
    double* block = new double[16];
    for (int p = 0; p < 16; ++p) block[p] = p;
    // The block goes first because the count and the dimensions are checked against its length: 16
    // elements would not fit in the old block of 6. Next comes the count, then the dimensions.
    double* old = a.set_data_pointer(block, 16);
    EXPECT_EQ(old[5], 1.0) << "the old block is handed back, not freed";
    delete[] old;
    a.total_number(16);
    const int d44[2] = {4, 4};
    a.set_dim_pointer(d44);
    EXPECT_EQ(a.total_number(), 16);
    EXPECT_EQ(a.dim(1), 4);
    EXPECT_EQ(a.dim(2), 4);
    EXPECT_EQ(a.dim(3), 1);
    EXPECT_EQ(a.cval(4, 2), 13.0) << "(4,2) at (4-1)*4 + (2-1)";
    EXPECT_EQ(sharer.cval(4, 2), 13.0) << "the setters act on the shared record";
    // In a 4 x 4 block filled with its own positions the diagonal lies at 0, 5, 10 and 15.
    EXPECT_EQ(a.trace(), 0.0 + 5 + 10 + 15);

    // A list of rank entries only: those beyond the rank become 1.
    a.rank(1);
    // The rank is already 1 here, so one entry is all that is read from the list. With the rank
    // still 2, a second entry would be read past its end.
    const int d16[1] = {16};
    a.set_dim_pointer(d16);
    EXPECT_EQ(a.dim(1), 16);
    EXPECT_EQ(a.dim(2), 1);
    EXPECT_EQ(a.cval(16), 15.0);
    // The rank is raised again before the two-entry list is set, or its second entry would be
    // ignored.
    a.rank(2);
    a.set_dim_pointer(d44);

    // 4 * 5 = 20 elements would reach past the block of 16.
    const int d45[2] = {4, 5};
    const int negative[2] = {-1, 4};
    // A local array, which a record must not come to own; both calls that offer it have to be
    // refused before the pointer is stored.
    double spare[8] = {};
    // The callables refer to a and the lists by reference, so nothing happens until expectFault
    // runs them. A change of -2 is refused because two arrays hold the record and the count would
    // fall to 0.
    struct Refusal {
        const char* what;
        std::function<void()> call;
        const char* message;
    } refusals[] = {
        {"a count above the block", [&] { a.total_number(17); }, "do not fit"},
        {"a negative count", [&] { a.total_number(-1); }, "do not fit"},
        {"dimensions reaching past the block", [&] { a.set_dim_pointer(d45); }, "reach more elements"},
        {"a negative dimension", [&] { a.set_dim_pointer(negative); }, "negative"},
        {"no dimension list", [&] { a.set_dim_pointer(nullptr); }, "no dimension list"},
        {"a rank above 4", [&] { a.rank(5); }, "not one of 0 to 4"},
        {"a negative rank", [&] { a.rank(-1); }, "not one of 0 to 4"},
        {"a block shorter than the count", [&] { (void)a.set_data_pointer(spare, 8); }, "cannot hold"},
        {"an empty block", [&] { (void)a.set_data_pointer(spare, 0); }, "cannot hold"},
        {"no block", [&] { (void)a.set_data_pointer(nullptr, 16); }, "no element block"},
        {"a count below 1", [&] { (void)a.reference_count(-2); }, "at least 1"},
        {"a count set to 0", [&] { (void)a.set_reference_count(0); }, "at least 1"},
    };
    // The same state is checked after each refusal, so a setter has to test its argument before it
    // writes anything; a partial change would also spoil the cases that follow.
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        expectFault(r.call, r.message);
        EXPECT_EQ(a.rank(), 2);
        EXPECT_EQ(a.total_number(), 16);
        EXPECT_EQ(a.dim(1), 4);
        EXPECT_EQ(a.dim(2), 4);
        EXPECT_EQ(a.data(), block);
        EXPECT_EQ(a.reference_count(), 2);
    }

    // The counts: the delta's new count is answered; the record is freed by
    // the last array, as ever.
    EXPECT_EQ(a.reference_count(3), 5);
    // The raised count is taken back to 2, the number of arrays that hold the record. With 5 left
    // in place, the record would not be freed when both are gone.
    EXPECT_EQ(a.reference_count(-3), 2);
    EXPECT_EQ(a.set_reference_count(2), 2);

    // A count that no longer agrees with the dimensions, set on the way to
    // another shape, stays within the block: an element-wise operation
    // refuses the other array, a copy takes what both need.
    a.total_number(12);
    // Same rank and dimensions as a, so the shape checks pass and only the element counts, 16
    // against 12, can stop the operations below.
    const nDarray full(2, d44, 1.0);
    expectFault([&] { a += full; }, "Element count discrepancy");
    expectFault([&] { (void)(a == full); }, "Element count discrepancy");
    const nDarray copy = a.deep_copy();
    EXPECT_EQ(copy.total_number(), 12);
    // (4,4) lies at (4-1)*4 + (4-1) = 15, past the count of 12 but within the dimensions, so the
    // copy's block must cover it. (3,4) lies at 11, the last element the count includes.
    EXPECT_EQ(copy.cval(4, 4), 0.0) << "positions past the count exist in the copy";
    EXPECT_EQ(copy.cval(3, 4), 11.0);
}

// An array whose dimensions hold a zero holds no elements: its eigenproblem
// is refused instead of reading a matrix it does not hold.
TEST(nDarray, EigenproblemRefusesAnArrayWithoutItsMatrix) {
    // The first two dimensions are equal and pass the test for a square matrix, yet 2 * 2 * 0 = 0
    // elements are stored, so the element count needs a check of its own.
    const int d220[3] = {2, 2, 0};
    expectFault([&] { (void)nDarray(3, d220, 0.0).eigenvalues(); }, "fewer than its 2 x 2 matrix");
}

TEST(nDarray, KindConstructorFillsDeltaAndPermutation) {
    const nDarray I("I", 2, dims33);
    expectElements(I, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.0);
    const int d23[2] = {2, 3};
    // The ones follow equal indices, so a matrix that is not square is accepted too, and the third
    // column stays zero.
    expectElements(nDarray("I", 2, d23), {1, 0, 0, 0, 1, 0}, 0.0);

    const int d333[3] = {3, 3, 3};
    const nDarray e("e", 3, d333);
    // Even orders of 1, 2, 3 give +1, odd ones -1 and a repeated index 0. The three of each sign
    // cancel in the sum below.
    EXPECT_EQ(e.cval(1, 2, 3), 1.0);
    EXPECT_EQ(e.cval(3, 1, 2), 1.0);
    EXPECT_EQ(e.cval(2, 1, 3), -1.0);
    EXPECT_EQ(e.cval(1, 1, 2), 0.0);
    EXPECT_EQ(e.sum(), 0.0);
    const int d444[3] = {4, 4, 4};
    const nDarray e4("e", 3, d444);
    // The indices 1, 2, 4 all differ but are not an order of 1, 2, 3, so the element is 0; larger
    // dimensions add zeros only.
    EXPECT_EQ(e4.cval(1, 2, 4), 0.0);
    EXPECT_EQ(e4.cval(4, 4, 4), 0.0);
    EXPECT_EQ(e4.cval(2, 3, 1), 1.0);
    // With rank 2 the third index stays at 1: (2,3,1) is an even order and gives +1, (3,2,1) an
    // odd one and gives -1.
    expectElements(nDarray("e", 2, dims33), {0, 0, 0, 0, 0, 1, 0, -1, 0}, 0.0);
    expectElements(nDarray("C", 2, dims33), {0, 0, 0, 0, 0, 1, 0, -1, 0}, 0.0);
    expectFault([] { nDarray("X", 2, dims33); }, "Kronecker delta type");
}

// ------------------------------------------------------------- faults

TEST(nDarray, IndexOutsideTheDimensionsIsRefused) {
    const int d36[2] = {3, 6};
    nDarray a(2, d36, 0.0);
    // Each row breaks one bound: below 1, above 3 or above 6. The rows with a 2 in the third or
    // fourth place show that an index beyond the rank must be 1, even though the array has only
    // two dimensions.
    const int bad[][4] = {{0, 1, 1, 1}, {4, 1, 1, 1}, {1, 7, 1, 1}, {1, 1, 2, 1}, {1, 1, 1, 2}, {-1, 1, 1, 1}};
    for (const auto& i : bad) {
        expectFault([&] { a.val(i[0], i[1], i[2], i[3]) = 1.0; }, "outside the dimensions (3,6,1,1)");
        expectFault([&] { (void)a.cval(i[0], i[1], i[2], i[3]); }, "outside the dimensions");
    }
    EXPECT_EQ(a.sum(), 0.0) << "nothing was written";
    expectFault([&] { (void)a.dim(5); }, "no dimension 5");
}

TEST(nDarray, ShapesThatDoNotConformAreRefused) {
    const int d3[1] = {3};
    const int d34[2] = {3, 4};
    nDarray a(2, dims33, 1.0);
    // Shares the record of a, so the count of 2 checked below shows that the shapes are compared
    // before += or -= gives the target its own record.
    const nDarray keep(a);
    expectFault([&] { a += nDarray(1, d3, 1.0); }, "nDarrays of different ranks: += not possible");
    expectFault([&] { a -= nDarray(1, d3, 1.0); }, "nDarrays of different ranks: -= not possible");
    // The number in the message counts from zero, so dim[1] is the second dimension.
    expectFault([&] { a += nDarray(2, d34, 1.0); },
                "Dimension discrepancy in operator+=\nthis->pc_nDarray_rep->dim[1]=3\narg.pc_nDarray_rep->dim[1]=4");
    expectFault([&] { (void)(a - nDarray(2, d34, 1.0)); }, "Dimension discrepancy in operator-=");
    expectFault([&] { (void)(a == nDarray(1, d3, 1.0)); }, "comparison not possible");
    expectFault([&] { (void)(a == nDarray(2, d34, 1.0)); }, "Dimension discrepancy in operator==");
    EXPECT_EQ(a.reference_count(), 2) << "a refused sum leaves the record shared and unchanged";
    expectElements(a, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 0.0);

    expectFault([&] { (void)nDarray(2, d34, 1.0).trace(); }, "not a squared 2nd-rank");
    expectFault([&] { (void)nDarray(1, d3, 1.0).trace(); }, "not a squared 1-st rank");
    // The comparison is by element count, 3 against 9; writing a longer source into the block
    // would run past its end.
    expectFault([&] { a.Initialize(nDarray(1, d3, 1.0)); }, "the source holds 3 elements, this array 9");
    const int neg[2] = {3, -1};
    expectFault([&] { nDarray(2, neg, 0.0); }, "negative");
    // The product of these dimensions is 1, so the refusal rests on the rank alone.
    const int d5[5] = {1, 1, 1, 1, 1};
    expectFault([&] { nDarray(5, d5, 0.0); }, "rank 5 is above 4");
}

// ---------------------------------------------------------- reductions

TEST(nDarray, ReductionsAgainstHandValues) {
    const nDarray a = tensor3x3({1, -2, 3, 4, 5, -6, 7, 8, 9});
    EXPECT_DOUBLE_EQ(a.sum(), 29.0);
    EXPECT_DOUBLE_EQ(a.trace(), 15.0);
    EXPECT_DOUBLE_EQ(a.Frobenius_norm(), std::sqrt(285.0));
    EXPECT_DOUBLE_EQ(a.General_norm(2.0), std::sqrt(285.0));
    // The general norm is (sum of |x|^p)^(1/p). With p = 1 it adds the magnitudes, 45, where the
    // signed sum is 29; with p = 2 it equals the Frobenius norm.
    EXPECT_DOUBLE_EQ(a.General_norm(1.0), 45.0);
    EXPECT_EQ(a.number_of_zeros(), 2) << "the two negative elements count";
    EXPECT_EQ(tensor2(1, 3, {-5.0, 0.0, 1.0}).number_of_zeros(), 2);
    expectElements(tensor2(1, 3, {4.0, 9.0, 0.25}).nDsqrt(), {2.0, 3.0, 0.5}, 0.0);
    // A negative element gives NaN and raises no fault, so a caller has to look for it.
    EXPECT_TRUE(std::isnan(tensor2(1, 1, {-1.0}).nDsqrt().data()[0]));

    const int d333[3] = {3, 3, 3};
    EXPECT_DOUBLE_EQ(nDarray("e", 3, d333).trace(), 0.0);
    const int d4[4] = {2, 2, 2, 2};
    nDarray r4(4, d4, 1.0);
    // The rank-4 trace adds the elements with four equal indices, (1,1,1,1) and (2,2,2,2), hence
    // 2.
    EXPECT_DOUBLE_EQ(r4.trace(), 2.0);
    EXPECT_DOUBLE_EQ(nDarray(0, 4.5).trace(), 4.5);
    const int d1[1] = {1};
    // A rank-1 array has a trace only when its one dimension is 1.
    EXPECT_DOUBLE_EQ(nDarray(1, d1, 2.5).trace(), 2.5);
}

TEST(nDarray, EqualityIsAbsoluteWithinTheSquareRootOfEpsilon) {
    const nDarray a = tensor3x3({1, 2, 3, 4, 5, 6, 7, 8, 9});
    nDarray b = a.deep_copy();
    // The bound is the square root of 2^-52, which is 2^-26 or about 1.5e-8. A difference of 1e-9
    // lies below it and 1e-7 above. b is a deep copy, since a write through a shared record would
    // change a as well.
    b.val(2, 2) += 1e-9;
    EXPECT_EQ(a == b, 1);
    b.val(3, 1) += 1e-7;
    EXPECT_EQ(a == b, 0);
    // Doubles near 1e12 are about 1.2e-4 apart, so the difference of 1e-3 survives storage and
    // exceeds the absolute bound, though it is only 1e-15 of the value.
    EXPECT_EQ(tensor2(1, 1, {1e12}) == tensor2(1, 1, {1e12 + 1e-3}), 0) << "not scaled by the values";
}

TEST(nDarray, MachineEpsilonsAndMinMax) {
    EXPECT_EQ(d_macheps(), std::ldexp(1.0, -52));
    EXPECT_EQ(f_macheps(), std::ldexp(1.0f, -23));
    EXPECT_EQ(ld_macheps(), std::numeric_limits<long double>::epsilon());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Comparisons with NaN are false, and both functions then answer their second argument.
    // std::min and std::max would answer the first in these two calls, so they cannot simply take
    // their place.
    EXPECT_TRUE(std::isnan(min(1.0, nan)));
    EXPECT_EQ(max(nan, 1.0), 1.0);
    EXPECT_EQ(min(2.0, 3.0), 2.0);
    EXPECT_EQ(max(2, 3), 3);
}

// ----------------------------------------------------------- printing

TEST(nDarray, PrintersWriteTheirFormats) {
    const nDarray A = tensor2(2, 2, {1, 2, 3, 4});
    testing::internal::CaptureStdout();
    // An empty title prints no line at all, not a blank one.
    A.print("A", "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "A( 1, 1)=+1.00000000e+00 A( 1, 2)=+2.00000000e+00 \n"
              "A( 2, 1)=+3.00000000e+00 A( 2, 2)=+4.00000000e+00 \n");

    testing::internal::CaptureStdout();
    tensor2(1, 1, {-2.5}).print("x", "title");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "title\nx( 1, 1)=-2.50000000e+00 \n");

    testing::internal::CaptureStdout();
    A.mathprint();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "{\n{    1.000000,     2.000000},\n{    3.000000,     4.000000}\n}\n");

    testing::internal::CaptureStdout();
    // A single column is written as one flat list without inner braces; a matrix with several
    // columns gets a brace pair for each row.
    tensor2(3, 1, {1, 2, 3}).mathprint();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "{\n    1.000000,     2.000000,     3.000000}\n");

    testing::internal::CaptureStdout();
    tensor2(2, 3, {1, 2, 3, 4, 5, 6}).mathprint();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "{\n{    1.000000,     2.000000,     3.000000},\n{    4.000000,     5.000000,     6.000000}\n}\n");

    testing::internal::CaptureStdout();
    A.printshort("h");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "h\n+1.00e+00 +2.00e+00 \n+3.00e+00 +4.00e+00 \n");
}

// -------------------------------------------------------- eigenproblem

namespace {

// Checks A v = lambda v for every column, unit columns, orthogonal columns,
// and the expected eigenvalues in descending order.
void expectEigen(const nDarray& A, std::initializer_list<double> expected) {
    const nDarray values = A.eigenvalues();
    const nDarray vectors = A.eigenvectors();
    const int n = A.dim(1);
    // These assertions end the helper early, because the loops below index both results up to n
    // and a wrong shape would hide the real failure behind index faults.
    ASSERT_EQ(values.rank(), 1);
    ASSERT_EQ(values.dim(1), n);
    ASSERT_EQ(vectors.dim(1), n);
    ASSERT_EQ(vectors.dim(2), n);
    int q = 1;
    // The bound grows with the eigenvalue: for -100 it is about 1e-10, since rounding errors scale
    // with the magnitude.
    for (double lambda : expected) EXPECT_NEAR(values.cval(q++), lambda, 1e-12 * (1.0 + std::fabs(lambda)));
    // Columns are checked by their properties and not against fixed numbers. With a repeated
    // eigenvalue any orthonormal basis of its space is right, so there is no single expected set
    // of columns.
    for (int c = 1; c <= n; ++c) {
        for (int i = 1; i <= n; ++i) {
            double Av = 0.0;
            for (int j = 1; j <= n; ++j) Av += A.cval(i, j) * vectors.cval(j, c);
            EXPECT_NEAR(Av, values.cval(c) * vectors.cval(i, c), 1e-12) << "row " << i << " of column " << c;
        }
        // Taking d = c as well makes one loop cover both unit length and orthogonality.
        for (int d = 1; d <= n; ++d) {
            double dot = 0.0;
            for (int i = 1; i <= n; ++i) dot += vectors.cval(i, c) * vectors.cval(i, d);
            EXPECT_NEAR(dot, c == d ? 1.0 : 0.0, 1e-12) << "columns " << c << ", " << d;
        }
    }
}

}  // namespace

// The expected values can be checked by trace and determinant: for rows 2 1 and 1 2 these are 4
// and 3, which gives 3 and 1. The order is by signed value, not by magnitude, as 5, 0, -5 shows.
TEST(nDarray, SymmetricEigenvaluesAndVectorsAgainstKnownOnes) {
    const double r2 = std::sqrt(2.0);
    expectEigen(tensor3x3({1, 0, 0, 0, 3, 0, 0, 0, 2}), {3, 2, 1});
    expectEigen(tensor2(2, 2, {2, 1, 1, 2}), {3, 1});
    expectEigen(tensor2(1, 1, {5}), {5});
    expectEigen(tensor3x3({2, -1, 0, -1, 2, -1, 0, -1, 2}), {2 + r2, 2, 2 - r2});
    // Repeated eigenvalues: I + u u^T with u = (1, 1, 1) has 4 once and 1 twice,
    // and a hydrostatic stress has one value three times.
    expectEigen(tensor3x3({2, 1, 1, 1, 2, 1, 1, 1, 2}), {4, 1, 1});
    expectEigen(tensor3x3({-100, 0, 0, 0, -100, 0, 0, 0, -100}), {-100, -100, -100});
    expectEigen(tensor3x3({0, 5, 0, 5, 0, 0, 0, 0, 0}), {5, 0, -5});

    // A diagonal matrix gives the matching permutation of the identity,
    // with its ones positive.
    expectElements(tensor3x3({1, 0, 0, 0, 3, 0, 0, 0, 2}).eigenvectors(), {0, 0, 1, 1, 0, 0, 0, 1, 0}, 1e-15);
}

// Each eigenvector's first component of magnitude above 2^-26 is positive:
// (1, 1) / sqrt 2 and (1, -1) / sqrt 2 for rows 2 1 and 1 2 (a reduction to
// tridiagonal form followed by implicit QL gives these columns too); for the
// tridiagonal 2 -1 0, -1 2 -1, 0 -1 2 the columns (1, -sqrt 2, 1) / 2,
// (1, 0, -1) / sqrt 2 and (1, sqrt 2, 1) / 2; a zero first component leaves
// the sign to the next one. The matrix and its negative share their
// eigenvectors, in reverse order, with the same signs.
TEST(nDarray, EigenvectorsTakeOneSignConvention) {
    const double h = std::sqrt(0.5);
    const double r2 = std::sqrt(2.0);
    // The list is row-major, so the vectors are read down: (h, h) belongs to eigenvalue 3 and (h,
    // -h) to 1.
    expectElements(tensor2(2, 2, {2, 1, 1, 2}).eigenvectors(), {h, h, h, -h}, 1e-15);
    expectElements(tensor3x3({2, -1, 0, -1, 2, -1, 0, -1, 2}).eigenvectors(),
                   {0.5, h, 0.5, -r2 / 2, 0, r2 / 2, 0.5, -h, 0.5}, 1e-14);
    expectElements(tensor3x3({-2, 1, 0, 1, -2, 1, 0, 1, -2}).eigenvectors(),
                   {0.5, h, 0.5, r2 / 2, 0, -r2 / 2, 0.5, -h, 0.5}, 1e-14);
    // Eigenvalues 3, 1, -1 with the vectors (0, 1, 1) / sqrt 2, (1, 0, 0)
    // and (0, 1, -1) / sqrt 2.
    expectElements(tensor3x3({1, 0, 0, 0, 1, 2, 0, 2, 1}).eigenvectors(), {0, 1, 0, h, 0, h, h, 0, -h}, 1e-14);
    // The eigenvector of a 1 x 1 matrix is +1 even when its element is negative.
    expectElements(tensor2(1, 1, {-5}).eigenvectors(), {1}, 0.0);
}

// The order of the descending sort among equal values: the one found last
// comes first, its column with it (for 1, 2, 2: 2, 2, 1, the first 2 the
// third value); values already in order stay.
TEST(nDarray, EigenSortPutsTheLastOfEqualLargestValuesFirst) {
    // Trace of the case 2, 2, 2: the last equal value, column 3, is exchanged into first place and
    // leaves the order 3, 2, 1; of the remaining two the last, column 1, is exchanged into second
    // place, which gives 3, 1, 2.
    struct Case {
        std::array<double, 3> d;
        std::array<double, 3> sorted;
        std::array<int, 3> from;  // the column each sorted one came from
    } cases[] = {
        {{1, 2, 2}, {2, 2, 1}, {3, 2, 1}},
        {{2, 2, 2}, {2, 2, 2}, {3, 1, 2}},
        {{3, 2, 1}, {3, 2, 1}, {1, 2, 3}},
        {{1, 3, 2}, {3, 2, 1}, {2, 3, 1}},
        {{2, 1, 2}, {2, 2, 1}, {3, 1, 2}},
    };
    for (const Case& c : cases) {
        // eigsrt() works with one-based indices, so slot 0 is padding, as are row 0 and column 0
        // of the matrix below.
        double d[4] = {0, c.d[0], c.d[1], c.d[2]};
        double rows[4][4] = {};
        // The routine takes an array of row pointers, not a two-dimensional array.
        double* v[4] = {rows[0], rows[1], rows[2], rows[3]};
        for (int j = 1; j <= 3; ++j)
            for (int i = 1; i <= 3; ++i) v[i][j] = 10 * i + j;  // row i, column j
        nDarray::eigsrt(d, v, 3);
        for (int j = 1; j <= 3; ++j) {
            EXPECT_EQ(d[j], c.sorted[j - 1]) << c.d[0] << c.d[1] << c.d[2] << " position " << j;
            // The last digit names the column an element started in and the tens digit its row, so
            // a column moved only in part, or a row mixed up, shows in the failed value.
            for (int i = 1; i <= 3; ++i) EXPECT_EQ(v[i][j], 10 * i + c.from[j - 1]) << "row " << i;
        }
    }
}

TEST(nDarray, EigenproblemRefusesANonSquareArray) {
    // The first two dimensions, 2 and 3, decide whether the array counts as square; the equal last
    // two do not help.
    const int d233[3] = {2, 3, 3};
    expectFault([&] { (void)nDarray(3, d233, 1.0).eigenvalues(); }, "rows!=cols in eigenvalues");
    expectFault([] { (void)tensor2(2, 3, {1, 2, 3, 4, 5, 6}).eigenvectors(); }, "rows!=cols in eigenvectors");
}
