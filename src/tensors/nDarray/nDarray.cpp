/*
 * Keeps arrays of rank 0 to 4 as handles on a reference-counted record that owns the dimensions,
 * the element count and one row-major block of doubles. Copying or assigning a handle shares the
 * record, so an element written through one handle shows in the others. The compound operators
 * first give their array a record of its own, and the binary operators build on them or on a deep
 * copy. Element access goes through one bounds-checked position calculation with one-based
 * indices. The eigenvalue and eigenvector methods copy the leading square out, pass it to LAPACK,
 * then sort and sign the result before wrapping it in a new array.
 */
#include "tensors/nDarray/nDarray.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

extern "C" {
// LAPACK's Fortran routine takes its arguments by address, scalars included. The int parameters
// must match the integer width the linked LAPACK was built with.
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w, double* work,
            const int* lwork, int* info);
}

namespace {

// Builds the text of an error message. A result longer than 511 characters is cut and still
// terminated. The arguments reach snprintf unconverted, so each must match its format letter: the
// long counts need %ld, the int dimensions %d.
std::string format(const char* fmt, auto... args) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, fmt, args...);
    return buffer;
}

// The comparison tolerance of the library: the square root of the double
// machine epsilon, 2^-26.
double tolerance() { return std::sqrt(d_macheps()); }

}  // namespace

// ------------------------------------------------------------------ record

nDarray_rep::nDarray_rep(int rank, const int* dims) {
    // The record has four dimension slots, so a higher rank is refused before anything is written
    // to them. A negative rank becomes 0 on the next line.
    if (rank > 4) throw TensorError(format("nDarray: rank %d is above 4, the largest rank of the library", rank));
    nDarray_rank = rank > 0 ? rank : 0;
    long total = 1;
    for (int q = 0; q < nDarray_rank; ++q) {
        // A null dimension list means extent 1 in each dimension, which gives a single element
        // whatever the rank.
        const int d = dims != nullptr ? dims[q] : 1;
        if (d < 0)
            throw TensorError(format("nDarray: dimension %d of a rank-%d array is negative (%d)", q + 1, rank, d));
        // Tested before the multiplication, so the running product cannot overflow and its size at
        // 8 bytes an element still fits a long. A zero dimension skips the test, which would
        // divide by it, and makes the array empty.
        if (d != 0 && total > std::numeric_limits<long>::max() / 8 / d)
            throw TensorError("nDarray: too many elements for one array");
        dim[q] = d;
        total *= d;
    }
    total_numb = total;
    // An empty array still gets a block of one element, so the block pointer and element 0 stay
    // valid. The parentheses in the allocation set the elements to zero, which the unit-array
    // constructor relies on.
    capacity = total > 0 ? total : 1;
    pd_nDdata = new double[capacity]();
}

nDarray_rep::~nDarray_rep() { delete[] pd_nDdata; }

long nDarray_rep::dimensionProduct() const {
    // The cast comes first so that the whole product is computed in long rather than int.
    return static_cast<long>(dim[0]) * dim[1] * dim[2] * dim[3];
}

namespace {

// A record of its own holding a copy of the given one: its rank, its four
// dimensions, its element count and its elements, in a block as long as
// the count and the dimensions need.
nDarray_rep* copyOf(const nDarray_rep& source) {
    const int ones[4] = {1, 1, 1, 1};
    auto* copy = new nDarray_rep(0, ones);
    // The element count and the dimensions have separate setters and can disagree, so the block
    // must be long enough for the larger of the two. Elements past the copied count stay zero.
    const long length = std::max({source.total_numb, source.dimensionProduct(), 1L});
    double* block = new double[length]();
    std::copy(source.pd_nDdata, source.pd_nDdata + source.total_numb, block);
    // The placeholder block from the rank-0 construction is released before the new one takes its
    // place. The new block is allocated earlier, while the placeholder record is still complete.
    delete[] copy->pd_nDdata;
    copy->pd_nDdata = block;
    copy->capacity = length;
    copy->nDarray_rank = source.nDarray_rank;
    copy->total_numb = source.total_numb;
    std::copy(source.dim, source.dim + 4, copy->dim);
    return copy;
}

}  // namespace

// ------------------------------------------------------- construction

nDarray::nDarray(int rank, double initval) : pc_nDarray_rep(new nDarray_rep(rank, nullptr)) {
    // With no dimension list the record holds exactly one element, so writing slot 0 fills the
    // array.
    pc_nDarray_rep->pd_nDdata[0] = initval;
}

nDarray::nDarray(int rank, const int* dims, const double* values)
    : pc_nDarray_rep(new nDarray_rep(rank, dims)) {
    // The caller's list must hold at least as many values as the dimensions multiply to, in
    // row-major order; its length cannot be checked here.
    std::copy(values, values + total_number(), pc_nDarray_rep->pd_nDdata);
}

nDarray::nDarray(int rank, const int* dims, double initval) : pc_nDarray_rep(new nDarray_rep(rank, dims)) {
    Reset_to(initval);
}

namespace {
// The rows-and-columns constructors keep the given rank but always hold
// rows * columns elements.
nDarray_rep* matrixRecord(int rank, int rows, int cols) {
    // The record is built as rank 2 so that both extents are checked and stored, and the rank is
    // overwritten afterwards. Rank 1 with 3 rows and 3 columns therefore still holds nine elements
    // and dimensions (3,3).
    const int dims[2] = {rows, cols};
    auto* rep = new nDarray_rep(2, dims);
    rep->nDarray_rank = rank;
    return rep;
}
}  // namespace

nDarray::nDarray(int rank, int rows, int cols, const double* values)
    : pc_nDarray_rep(matrixRecord(rank, rows, cols)) {
    std::copy(values, values + total_number(), pc_nDarray_rep->pd_nDdata);
}

nDarray::nDarray(int rank, int rows, int cols, double initval) : pc_nDarray_rep(matrixRecord(rank, rows, cols)) {
    Reset_to(initval);
}

nDarray::nDarray(const char* kind, int rank, const int* dims) : pc_nDarray_rep(nullptr) {
    // Just the first character of the kind counts, and null is treated as an unknown kind. The
    // check precedes the allocation because a constructor that throws does not get its destructor
    // run, and the record would leak.
    const char letter = kind != nullptr ? kind[0] : '\0';
    if (letter != 'I' && letter != 'e' && letter != 'C')
        throw TensorError(
            "\nTo create a 2nd rank Kronecker delta type: nDarray (\"I\",2,dims);\n"
            "To create a 3th rank Levi-Civita ZQtensor type: nDarray (\"e\",3,dims);\n"
            "To create a 2nd rank Cosserat Kronecker delta type: nDarray (\"C\",3,dims);\n");
    pc_nDarray_rep = new nDarray_rep(rank > 0 ? rank : 0, dims);
    // Ranks 0 and 1 have no unit array: a notice is printed and the elements keep the zeros the
    // record started with.
    if (rank <= 1) {
        std::printf("\a\n Unit nDarray of rank %d ???\n", rank <= 0 ? 0 : 1);
        return;
    }
    const int* d = pc_nDarray_rep->dim;
    if (rank == 2 && letter == 'I') {
        for (int i = 1; i <= d[0]; ++i)
            for (int j = 1; j <= d[1]; ++j) val(i, j) = i == j ? 1.0 : 0.0;
        return;
    }
    if (rank == 2 || rank == 3) {
        // The permutation symbol over (i, j, k); a rank-2 array is its k = 1 slice.
        auto permutation = [](int i, int j, int k) {
            // Even orders of (1,2,3) give 1, odd orders give -1, and a repeated index or one above
            // 3 gives 0. In the k = 1 slice of a 3x3 array this leaves 1 at (2,3), -1 at (3,2) and
            // zeros elsewhere.
            if ((i == 1 && j == 2 && k == 3) || (i == 2 && j == 3 && k == 1) || (i == 3 && j == 1 && k == 2))
                return 1.0;
            if ((i == 3 && j == 2 && k == 1) || (i == 2 && j == 1 && k == 3) || (i == 1 && j == 3 && k == 2))
                return -1.0;
            return 0.0;
        };
        for (int i = 1; i <= d[0]; ++i)
            for (int j = 1; j <= d[1]; ++j)
                for (int k = 1; k <= d[2]; ++k) val(i, j, k) = permutation(i, j, k);
    }
}

// Shares the record and copies no elements. Code that needs independent elements must call
// deep_copy or make_own_record before writing.
nDarray::nDarray(const nDarray& other) : pc_nDarray_rep(other.pc_nDarray_rep) { ++pc_nDarray_rep->n; }

nDarray::~nDarray() { release(); }

void nDarray::release() {
    // The last holder deletes the record. The pointer is cleared afterwards, so a second release
    // does nothing.
    if (pc_nDarray_rep != nullptr && --pc_nDarray_rep->n == 0) delete pc_nDarray_rep;
    pc_nDarray_rep = nullptr;
}

nDarray& nDarray::operator=(const nDarray& other) {
    // The increment comes first, so assigning an array to itself is harmless.
    ++other.pc_nDarray_rep->n;
    nDarray_rep* previous = pc_nDarray_rep;
    pc_nDarray_rep = other.pc_nDarray_rep;
    // The old record is dropped after the pointer has moved to the new one, and is deleted if this
    // array was its last holder.
    if (--previous->n == 0) delete previous;
    return *this;
}

// ------------------------------------------------------------ access

int nDarray::dim(int n) const {
    if (n < 1 || n > 4) throw TensorError(format("nDarray::dim: there is no dimension %d (1 to 4)", n));
    return pc_nDarray_rep->dim[n - 1];
}

long nDarray::position(int i, int j, int k, int l) const {
    const nDarray_rep& r = *pc_nDarray_rep;
    // A scalar has one element, so its indices are ignored.
    if (r.nDarray_rank == 0) return 0;
    const int idx[4] = {i, j, k, l};
    for (int q = 0; q < 4; ++q) {
        // All four indices are checked, including those past the rank: where an unused dimension
        // is 1, its index must be 1. A dimension of 0 admits no index at all.
        if (idx[q] < 1 || idx[q] > r.dim[q])
            throw TensorError(format("nDarray: index (%d,%d,%d,%d) outside the dimensions (%d,%d,%d,%d) of a rank-%d array",
                                     i, j, k, l, r.dim[0], r.dim[1], r.dim[2], r.dim[3], r.nDarray_rank));
    }
    // Row-major order, the last index running fastest. With dimensions (3,3,1,1), element (2,3)
    // lies at ((1 * 3 + 2) * 1 + 0) * 1 + 0 = 5. The dimension setters keep the product of the
    // dimensions within the block, so a position that passes the checks lies inside it.
    return ((static_cast<long>(i - 1) * r.dim[1] + (j - 1)) * r.dim[2] + (k - 1)) * r.dim[3] + (l - 1);
}

double& nDarray::val(int i, int j, int k, int l) { return pc_nDarray_rep->pd_nDdata[position(i, j, k, l)]; }

double nDarray::cval(int i, int j, int k, int l) const { return pc_nDarray_rep->pd_nDdata[position(i, j, k, l)]; }

// ------------------------------------------------- whole-array work

void nDarray::Initialize(const nDarray& source) {
    // A longer source is accepted and its leading elements are used. Shapes are not compared, so a
    // 3x3 array can be filled from a rank-1 array of nine. The elements go into the present
    // record, and arrays sharing it see them too.
    if (source.total_number() < total_number())
        throw TensorError(format("nDarray::Initialize: the source holds %ld elements, this array %ld",
                                 source.total_number(), total_number()));
    std::copy(source.data(), source.data() + total_number(), values());
}

void nDarray::Initialize_all(const nDarray& source) {
    if (source.pc_nDarray_rep == pc_nDarray_rep) return;
    // The copy is completed before this record changes, so a failed allocation leaves the array as
    // it was.
    nDarray_rep* fresh = copyOf(*source.pc_nDarray_rep);
    nDarray_rep& r = *pc_nDarray_rep;
    // The contents are replaced inside the existing record, so arrays that share it see the new
    // shape and values as well; plain assignment would detach this array instead. The swap hands
    // the old block to the temporary record, whose deletion frees it.
    std::swap(r.pd_nDdata, fresh->pd_nDdata);
    r.capacity = fresh->capacity;
    r.nDarray_rank = fresh->nDarray_rank;
    r.total_numb = fresh->total_numb;
    std::copy(fresh->dim, fresh->dim + 4, r.dim);
    delete fresh;
}

// Writes through the shared record, so other holders of it change too.
void nDarray::Reset_to(double value) { std::fill(values(), values() + total_number(), value); }

nDarray nDarray::deep_copy() const { return nDarray(copyOf(*pc_nDarray_rep)); }

// ------------------------------------------------------ record setters

double* nDarray::set_data_pointer(double* block, long length) {
    nDarray_rep& r = *pc_nDarray_rep;
    if (block == nullptr) throw TensorError("nDarray::set_data_pointer: no element block given");
    // The length is counted in elements and must cover both the count and the product of the
    // dimensions, since element access is bounded by the dimensions and the whole-array loops by
    // the count.
    if (length < 1 || length < r.total_numb || length < r.dimensionProduct())
        throw TensorError(format("nDarray::set_data_pointer: a block of %ld elements cannot hold the record's %ld "
                                 "elements of dimensions (%d,%d,%d,%d)",
                                 length, r.total_numb, r.dim[0], r.dim[1], r.dim[2], r.dim[3]));
    // Ownership changes hands here. The record will free the new block with delete[], so it must
    // come from new double[]; the old block goes back to the caller, who becomes responsible for
    // freeing it.
    double* old = r.pd_nDdata;
    r.pd_nDdata = block;
    r.capacity = length;
    return old;
}

void nDarray::rank(int r) {
    if (r < 0 || r > 4) throw TensorError(format("nDarray::rank: rank %d is not one of 0 to 4", r));
    // Changes the rank alone; the dimensions and the element count stay. Set the rank before
    // set_dim_pointer, which reads as many entries as the rank says.
    pc_nDarray_rep->nDarray_rank = r;
}

void nDarray::total_number(long n) {
    nDarray_rep& r = *pc_nDarray_rep;
    // The count may shrink or grow within the block, and nothing is reallocated. A larger block
    // has to be installed with set_data_pointer first.
    if (n < 0 || n > r.capacity)
        throw TensorError(format("nDarray::total_number: %ld elements do not fit the record's block of %ld", n,
                                 r.capacity));
    r.total_numb = n;
}

void nDarray::set_dim_pointer(const int* dims) {
    nDarray_rep& r = *pc_nDarray_rep;
    if (dims == nullptr) throw TensorError("nDarray::set_dim_pointer: no dimension list given");
    // The new dimensions are gathered in a local list, so a rejected one leaves the record
    // untouched. Positions past the rank become 1.
    int next[4] = {1, 1, 1, 1};
    for (int q = 0; q < r.nDarray_rank; ++q) {
        if (dims[q] < 0)
            throw TensorError(format("nDarray::set_dim_pointer: dimension %d is negative (%d)", q + 1, dims[q]));
        next[q] = dims[q];
    }
    // The product, stopped once it passes the block's length (it cannot
    // overflow then).
    long product = 1;
    // With a block of 9 and dimensions (4,3), the product becomes 4; then 4 > 9 / 3 sets it to 10,
    // the loop stops and the list is refused. The element count is not updated here and has its
    // own setter.
    for (int q = 0; q < 4 && product <= r.capacity; ++q)
        product = next[q] != 0 && product > r.capacity / next[q] ? r.capacity + 1 : product * next[q];
    if (product > r.capacity)
        throw TensorError(format("nDarray::set_dim_pointer: the dimensions reach more elements than the record's "
                                 "block of %ld holds",
                                 r.capacity));
    std::copy(next, next + 4, r.dim);
}

int nDarray::reference_count(int delta) {
    nDarray_rep& r = *pc_nDarray_rep;
    // Added in long so that a large change cannot overflow int before the range test. A change of
    // 0 simply reads the count.
    const long count = static_cast<long>(r.n) + delta;
    if (count < 1 || count > std::numeric_limits<int>::max())
        throw TensorError(format("nDarray::reference_count: the count %d changed by %d would be %ld; the array it "
                                 "is asked through holds the record (at least 1)",
                                 r.n, delta, count));
    r.n = static_cast<int>(count);
    return r.n;
}

int nDarray::set_reference_count(int count) {
    if (count < 1)
        throw TensorError(format("nDarray::set_reference_count: a count of %d; the array it is set through holds "
                                 "the record (at least 1)",
                                 count));
    // The count decides when release deletes the record, so it has to equal the number of holders.
    // Too low a value frees the record while it is in use, too high a value keeps it from being
    // freed.
    pc_nDarray_rep->n = count;
    return count;
}

void nDarray::make_own_record() {
    // A sole holder keeps its record, so repeated compound operations copy the elements at most
    // once.
    if (pc_nDarray_rep->n <= 1) return;
    // The assignment raises the new record's count and the local's destructor lowers it again,
    // while the old record loses this holder and keeps its values for the others.
    nDarray own = deep_copy();
    *this = own;
}

// ------------------------------------------------------- arithmetic

void nDarray::check_same_shape(const nDarray& arg, const char* operation, const char* rankMessage) const {
    if (rank() != arg.rank()) throw TensorError(rankMessage);
    // All four dimensions are compared, not just those within the rank, because rows-and-columns
    // records can have extents past their rank.
    for (int q = 0; q < 4; ++q) {
        if (dim()[q] != arg.dim()[q])
            throw TensorError(format("\nDimension discrepancy in %s\nthis->pc_nDarray_rep->dim[%d]=%d\n"
                                     "arg.pc_nDarray_rep->dim[%d]=%d\n",
                                     operation, q, dim()[q], q, arg.dim()[q]));
    }
    check_same_count(arg, operation);
}

void nDarray::check_same_count(const nDarray& arg, const char* operation) const {
    // Equal dimensions do not guarantee equal counts, since the count can be set by itself. The
    // element loops run to this array's count and index the argument with it, so a shorter
    // argument would be read past its end.
    if (total_number() != arg.total_number())
        throw TensorError(format("\nElement count discrepancy in %s: %ld and %ld elements\n", operation,
                                 total_number(), arg.total_number()));
}

nDarray& nDarray::operator+=(const nDarray& arg) {
    // Checked before the record is separated, so a mismatch leaves this array and its sharing
    // unchanged.
    check_same_shape(arg, "operator+=", "\nnDarrays of different ranks: += not possible\n");
    // Keep the argument alive and unchanged when it shares this array's record.
    const nDarray source(arg);
    // The value pointer must be fetched after this call, which may replace the record. For a += a,
    // the extra holder forces a copy here: the old block is read while the new one is written, and
    // an element 2.0 becomes 4.0.
    make_own_record();
    const double* a = source.data();
    double* t = values();
    for (long p = 0; p < total_number(); ++p) t[p] += a[p];
    return *this;
}

nDarray& nDarray::operator-=(const nDarray& arg) {
    check_same_shape(arg, "operator-=", "\nnDarrays of different ranks: -= not possible\n");
    const nDarray source(arg);
    // The same order as in the addition: shape check, extra holder, separation, then the pointers.
    make_own_record();
    const double* a = source.data();
    double* t = values();
    for (long p = 0; p < total_number(); ++p) t[p] -= a[p];
    return *this;
}

nDarray operator+(const nDarray& lval, const nDarray& rval) {
    // The result starts by sharing the left operand's record. The compound operator then separates
    // it, so the left operand is not modified.
    nDarray result(lval);
    result += rval;
    return result;
}

nDarray operator-(const nDarray& lval, const nDarray& rval) {
    nDarray result(lval);
    result -= rval;
    return result;
}

nDarray nDarray::operator*(double rval) const {
    // The deep copy supplies the rank, dimensions and block; its elements are then overwritten.
    nDarray result = deep_copy();
    for (long p = 0; p < total_number(); ++p) result.values()[p] = data()[p] * rval;
    return result;
}

nDarray operator*(double lval, const nDarray& rval) { return rval * lval; }

nDarray nDarray::operator-() const { return *this * -1.0; }

// Adds the number to each element, not just to the diagonal.
nDarray nDarray::operator+(double rval) const {
    nDarray result = deep_copy();
    for (long p = 0; p < total_number(); ++p) result.values()[p] = data()[p] + rval;
    return result;
}

nDarray nDarray::operator-(double rval) const {
    nDarray result = deep_copy();
    for (long p = 0; p < total_number(); ++p) result.values()[p] = data()[p] - rval;
    return result;
}

int nDarray::operator==(const nDarray& rval) const {
    // Arrays of different shape are an error here, not an unequal result, so callers that may mix
    // shapes must compare the dimensions first.
    if (rank() != rval.rank()) throw TensorError("\nnDarrays of different ranks: comparison not possible\n");
    for (int q = 0; q < 4; ++q) {
        if (dim()[q] != rval.dim()[q])
            throw TensorError(format("\nDimension discrepancy in operator==\n          this->pc_nDarray_rep->dim[%d]=%d\n"
                                     "          arg.pc_nDarray_rep->dim[%d]=%d\n",
                                     q, dim()[q], q, rval.dim()[q]));
    }
    check_same_count(rval, "operator==");
    // The tolerance is absolute, about 1.49e-8 whatever the size of the elements. 1.0 and
    // 1.00000001 count as equal, and so do 1e-10 and 2e-10. A difference of exactly the tolerance
    // counts as unequal.
    const double t = tolerance();
    int equal = 1;
    for (long p = 0; p < total_number(); ++p)
        if (std::fabs(data()[p] - rval.data()[p]) >= t) equal = 0;
    return equal;
}

// ------------------------------------------------------- reductions

double nDarray::sum() const {
    double s = 0.0;
    for (long p = 0; p < total_number(); ++p) s += data()[p];
    return s;
}

// Sums the elements whose indices are all equal, for example (i,i,i) at rank 3, and demands equal
// extents in the dimensions of the rank. A rank-1 array therefore has a trace only when it holds
// one element.
double nDarray::trace() const {
    const int* d = dim();
    double tr = 0.0;
    switch (rank()) {
    case 0:
        return data()[0];
    case 1:
        if (d[0] != 1) throw TensorError("\nERROR in trace function : not a squared 1-st rank ZQtensor\n");
        return data()[0];
    case 2:
        if (d[0] != d[1]) throw TensorError("\nERROR in trace function : not a squared 2nd-rank ZQtensor\n");
        for (int i = 1; i <= d[0]; ++i) tr += cval(i, i);
        return tr;
    case 3:
        if (d[0] != d[1] || d[1] != d[2] || d[2] != d[0])
            throw TensorError("\nERROR in trace function : not a squared 3nd-rank ZQtensor\n");
        for (int i = 1; i <= d[0]; ++i) tr += cval(i, i, i);
        return tr;
    case 4:
        if (d[0] != d[1] || d[1] != d[2] || d[2] != d[3])
            throw TensorError("\nERROR in trace function : not a squared 4nd-rank ZQtensor\n");
        for (int i = 1; i <= d[0]; ++i) tr += cval(i, i, i, i);
        return tr;
    default:
        return 0.0;
    }
}

// The root of the sum of squares over the elements of an array of any rank: elements 3 and 4 give
// 5. An empty array gives 0.
double nDarray::Frobenius_norm() const {
    double s = 0.0;
    for (long p = 0; p < total_number(); ++p) s += data()[p] * data()[p];
    return std::sqrt(s);
}

double nDarray::General_norm(double p) const {
    double s = 0.0;
    // The absolute value is taken first because pow of a negative number with a fractional
    // exponent is not a number. An exponent of 1 gives the sum of magnitudes and 2 the Frobenius
    // norm; 0 is not usable, as the last step divides by it.
    for (long q = 0; q < total_number(); ++q) s += std::pow(std::fabs(data()[q]), p);
    return std::pow(s, 1.0 / p);
}

int nDarray::number_of_zeros() const {
    const double t = tolerance();
    int count = 0;
    for (long p = 0; p < total_number(); ++p)
        if (data()[p] <= t) ++count;
    return count;
}

// Takes the root element by element, which is not the matrix square root. A negative element
// yields NaN.
nDarray nDarray::nDsqrt() const {
    nDarray result = deep_copy();
    for (long p = 0; p < total_number(); ++p) result.values()[p] = std::sqrt(data()[p]);
    return result;
}

// ----------------------------------------------------- eigenproblem

namespace {

// The n x n symmetric matrix held by the array, solved by LAPACK: the
// eigenvalues in descending order and, when asked, the matching unit
// eigenvectors as the columns of a row-major n x n block. The library's
// pairs (ascending) are put in order by eigsrt, so that equal eigenvalues
// take its order (among equal largest values the last found comes first),
// and each eigenvector's sign is fixed: its first component of magnitude
// above 2^-26 is positive.
void symmetricEigen(const nDarray& a, const char* what, std::vector<double>& values,
                    std::vector<double>* vectors) {
    const int n = a.dim(1);
    const int m = a.dim(2);
    if (n != m)
        throw TensorError(format("rows!=cols in %s (%d x %d): the eigenproblem needs a square array\n", what, n, m));
    // The dimensions alone do not prove that the elements exist, because the count can be set
    // lower; the copy below reads n * n of them.
    if (static_cast<long>(n) * n > a.total_number())
        throw TensorError(format("%s: the array holds %ld elements, fewer than its %d x %d matrix\n", what,
                                 a.total_number(), n, n));
    values.assign(n, 0.0);
    // An empty matrix ends here with an empty list of values, before LAPACK is called.
    if (n == 0) return;
    // Element (i, j) of the array is at (i - 1) m + (j - 1); LAPACK reads the
    // block column by column, which for a symmetric matrix is the same.
    std::vector<double> work_matrix(a.data(), a.data() + static_cast<long>(n) * n);
    std::vector<double> w(n);
    const char jobz = vectors != nullptr ? 'V' : 'N';
    // The lower triangle in LAPACK's column order is the upper triangle of the row-major array:
    // array element (1,2) sits at offset 1, which LAPACK reads as row 2, column 1. Elements below
    // the array's diagonal are not read, so an unsymmetric array is treated as if its upper half
    // were mirrored.
    const char uplo = 'L';
    int info = 0;
    // A work length of -1 makes dsyev a size query: it writes the best work length to the first
    // work element, here query, and leaves the matrix unsolved.
    int lwork = -1;
    double query = 0.0;
    dsyev_(&jobz, &uplo, &n, work_matrix.data(), &n, w.data(), &query, &lwork, &info);
    lwork = std::max(1, static_cast<int>(query));
    std::vector<double> work(lwork);
    // The solving call overwrites the matrix copy, with the eigenvectors when they were asked for.
    // This is why the array's own block is never passed.
    dsyev_(&jobz, &uplo, &n, work_matrix.data(), &n, w.data(), work.data(), &lwork, &info);
    // A negative info names an invalid argument, a positive one means that the iteration did not
    // converge.
    if (info != 0)
        throw TensorError(format("%s: the symmetric eigensolver (LAPACK dsyev) failed with info = %d\n", what, info));
    // One-based working arrays for eigsrt: d[1..n], v[1..n][1..n].
    const int n1 = n + 1;
    std::vector<double> d(n1, 0.0);
    std::vector<double> block(static_cast<long>(n1) * n1, 0.0);
    std::vector<double*> v(n1);
    // Row pointers into one block of (n + 1) x (n + 1); row 0 and column 0 are unused, so that the
    // indices can start at 1.
    for (int i = 0; i <= n; ++i) v[i] = block.data() + static_cast<long>(i) * n1;
    for (int j = 1; j <= n; ++j) {
        d[j] = w[j - 1];
        // LAPACK stores eigenvector j as column j, beginning at offset (j - 1) * n, and it becomes
        // column j of v. When no vectors were asked for, this copies leftover work values that
        // eigsrt moves about and nobody reads.
        for (int i = 1; i <= n; ++i) v[i][j] = work_matrix[static_cast<long>(j - 1) * n + (i - 1)];
    }
    nDarray::eigsrt(d.data(), v.data(), n);
    for (int q = 0; q < n; ++q) values[q] = d[q + 1];
    if (vectors == nullptr) return;
    const double small = tolerance();
    vectors->assign(static_cast<long>(n) * n, 0.0);
    for (int j = 1; j <= n; ++j) {
        // An eigenvector is determined only up to its sign, so a convention is needed for
        // repeatable results. For (1e-12, -1, 0) the first component is passed over, the second
        // decides, and the column becomes (-1e-12, 1, 0). The search stops at the last component
        // at the latest.
        int lead = 1;
        while (lead < n && std::fabs(v[lead][j]) <= small) ++lead;
        const double sign = v[lead][j] < 0.0 ? -1.0 : 1.0;
        for (int i = 1; i <= n; ++i) (*vectors)[static_cast<long>(i - 1) * n + (j - 1)] = sign * v[i][j];
    }
}

}  // namespace

// Selection sort into descending order that moves the columns of v with their values. Both arrays
// are indexed from 1, and v needs n valid rows and columns even if just the values matter.
void nDarray::eigsrt(double* d, double** v, int n) {
    for (int i = 1; i < n; ++i) {
        int k = i;
        double p = d[i];
        // Accepting equal values makes the last of several equal largest ones win. For d = (1, 2,
        // 2) the first pass picks position 3, giving (2, 2, 1) with columns 1 and 3 exchanged.
        for (int j = i + 1; j <= n; ++j)
            if (d[j] >= p) {
                k = j;
                p = d[j];
            }
        if (k == i) continue;
        d[k] = d[i];
        d[i] = p;
        for (int j = 1; j <= n; ++j) std::swap(v[j][i], v[j][k]);
    }
}

nDarray nDarray::eigenvalues() const {
    std::vector<double> values;
    symmetricEigen(*this, "eigenvalues", values, nullptr);
    // The result is a rank-1 array of length n, largest eigenvalue first.
    const int dims[1] = {static_cast<int>(values.size())};
    return nDarray(1, dims, values.data());
}

nDarray nDarray::eigenvectors() const {
    std::vector<double> values;
    std::vector<double> vectors;
    symmetricEigen(*this, "eigenvectors", values, &vectors);
    const int n = static_cast<int>(values.size());
    const int dims[2] = {n, n};
    // Column j belongs to the j-th eigenvalue in descending order, matching the order that
    // eigenvalues returns.
    return nDarray(2, dims, vectors.data());
}

// ------------------------------------------------------------ printing

void nDarray::print(const char* name, const char* header) const {
    // A null or empty header prints no line; the name has no such test and must be a real string.
    if (header != nullptr && header[0] != '\0') std::printf("%s\n", header);
    const int* d = dim();
    switch (rank()) {
    case 0:
        std::printf("%s(1)=%+8.4e  ", name, data()[0]);
        std::printf("\n");
        break;
    case 1:
        for (int i = 1; i <= d[0]; ++i) {
            std::printf("%s(%2d)=%+8.4e  ", name, i, cval(i));
            std::printf("\n");
        }
        break;
    case 2:
        for (int i = 1; i <= d[0]; ++i) {
            for (int j = 1; j <= d[1]; ++j) std::printf("%s(%2d,%2d)=%+12.8e ", name, i, j, cval(i, j));
            std::printf("\n");
        }
        break;
    case 3:
        for (int i = 1; i <= d[0]; ++i)
            for (int j = 1; j <= d[1]; ++j) {
                for (int k = 1; k <= d[2]; ++k) std::printf("%s(%d,%d,%d)=%+8.4e  ", name, i, j, k, cval(i, j, k));
                std::printf("\n");
            }
        break;
    case 4:
        for (int i = 1; i <= d[0]; ++i)
            for (int j = 1; j <= d[1]; ++j)
                for (int k = 1; k <= d[2]; ++k) {
                    for (int l = 1; l <= d[3]; ++l)
                        std::printf("%s(%d,%d,%d,%d)=%+8.4e  ", name, i, j, k, l, cval(i, j, k, l));
                    std::printf("\n");
                }
        break;
    default:
        break;
    }
}

void nDarray::printshort(const char* header) const {
    if (header != nullptr && header[0] != '\0') std::printf("%s\n", header);
    const int* d = dim();
    switch (rank()) {
    case 0:
        std::printf("%+6.2e ", data()[0]);
        std::printf("\n");
        break;
    case 1:
        for (int i = 1; i <= d[0]; ++i) {
            std::printf("%+6.2e ", cval(i));
            std::printf("\n");
        }
        break;
    case 2:
        for (int i = 1; i <= d[0]; ++i) {
            for (int j = 1; j <= d[1]; ++j) std::printf("%+6.2e ", cval(i, j));
            std::printf("\n");
        }
        break;
    case 3:
    case 4: {
        // One line per run of the last index.
        const int last = d[rank() - 1];
        // Walks the block directly instead of by index. Dimensions (2,2,3) give twelve numbers on
        // four lines of three. Testing for a last extent of 0 first keeps the remainder from
        // dividing by zero.
        for (long p = 0; p < total_number(); ++p) {
            std::printf("%+6.2e  ", data()[p]);
            if (last == 0 || (p + 1) % last == 0) std::printf("\n");
        }
        break;
    }
    default:
        break;
    }
}

void nDarray::mathprint() const {
    const int* d = dim();
    switch (rank()) {
    case 0:
        std::printf("{");
        std::printf("%12f, ", data()[0]);
        std::printf("},\n");
        break;
    case 1:
        std::printf("{");
        for (int i = 1; i <= d[0]; ++i) {
            std::printf("%12f, ", cval(i));
            std::printf("\n");
            std::printf(i < d[0] ? ", " : " \n");
        }
        std::printf("}\n");
        break;
    case 2: {
        const int r = d[0];
        const int c = d[1];
        std::printf("{\n");
        for (int i = 1; i <= r; ++i) {
            // A matrix with one column is written as a flat list without inner braces. Otherwise
            // each row gets its own braces, and the last row has no comma after it.
            if (c != 1) std::printf("{");
            for (int j = 1; j <= c; ++j) {
                std::printf("%12f", cval(i, j));
                if (j < c) std::printf(", ");
            }
            if (c == 1) {
                if (i < r) std::printf(", ");
            } else {
                std::printf(i < r ? "},\n" : "}\n");
            }
        }
        std::printf("}\n");
        break;
    }
    case 3:
    case 4: {
        const int last = d[rank() - 1];
        for (long p = 0; p < total_number(); ++p) {
            std::printf("%12f,  ", data()[p]);
            if (last == 0 || (p + 1) % last == 0) std::printf("\n");
        }
        break;
    }
    default:
        break;
    }
}

// ----------------------------------------------------------- helpers

float f_macheps() {
    // 24 halvings reach 2^-24 and the doubling returns 2^-23, the gap between 1 and the next
    // float. The number of steps is fixed, not measured at run time.
    float e = 1.0f;
    for (int q = 0; q < 24; ++q) e *= 0.5f;
    return e + e;
}

double d_macheps() {
    double e = 1.0;
    // Gives 2^-52 in the same way. The comparison tolerance is its root, so changing this value
    // also changes equality and the sign rule for eigenvectors.
    for (int q = 0; q < 53; ++q) e *= 0.5;
    return e + e;
}

long double ld_macheps() {
    long double e = 1.0L;
    // Gives 2^-63, the spacing at 1 of a long double with a 64-bit significand.
    for (int q = 0; q < 64; ++q) e *= 0.5L;
    return e + e;
}

// When the comparison is false, y is returned, so a NaN in either argument yields y: min(NaN, 1)
// is 1, while min(1, NaN) is NaN.
double min(double x, double y) { return x < y ? x : y; }
double max(double x, double y) { return x > y ? x : y; }
int min(int x, int y) { return x <= y ? x : y; }
int max(int x, int y) { return x >= y ? x : y; }
