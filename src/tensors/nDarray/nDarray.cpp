#include "tensors/nDarray/nDarray.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

extern "C" {
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w, double* work,
            const int* lwork, int* info);
}

namespace {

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
    if (rank > 4) throw TensorError(format("nDarray: rank %d is above 4, the largest rank of the library", rank));
    nDarray_rank = rank > 0 ? rank : 0;
    long total = 1;
    for (int q = 0; q < nDarray_rank; ++q) {
        const int d = dims != nullptr ? dims[q] : 1;
        if (d < 0)
            throw TensorError(format("nDarray: dimension %d of a rank-%d array is negative (%d)", q + 1, rank, d));
        if (d != 0 && total > std::numeric_limits<long>::max() / 8 / d)
            throw TensorError("nDarray: too many elements for one array");
        dim[q] = d;
        total *= d;
    }
    total_numb = total;
    pd_nDdata = new double[total > 0 ? total : 1]();
}

nDarray_rep::~nDarray_rep() { delete[] pd_nDdata; }

// ------------------------------------------------------- construction

nDarray::nDarray(int rank, double initval) : pc_nDarray_rep(new nDarray_rep(rank, nullptr)) {
    pc_nDarray_rep->pd_nDdata[0] = initval;
}

nDarray::nDarray(int rank, const int* dims, const double* values)
    : pc_nDarray_rep(new nDarray_rep(rank, dims)) {
    std::copy(values, values + total_number(), pc_nDarray_rep->pd_nDdata);
}

nDarray::nDarray(int rank, const int* dims, double initval) : pc_nDarray_rep(new nDarray_rep(rank, dims)) {
    Reset_to(initval);
}

namespace {
// The rows-and-columns constructors keep the given rank but always hold
// rows * columns elements.
nDarray_rep* matrixRecord(int rank, int rows, int cols) {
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
    const char letter = kind != nullptr ? kind[0] : '\0';
    if (letter != 'I' && letter != 'e' && letter != 'C')
        throw TensorError(
            "\nTo create a 2nd rank Kronecker delta type: nDarray (\"I\",2,dims);\n"
            "To create a 3th rank Levi-Civita ZQtensor type: nDarray (\"e\",3,dims);\n"
            "To create a 2nd rank Cosserat Kronecker delta type: nDarray (\"C\",3,dims);\n");
    pc_nDarray_rep = new nDarray_rep(rank > 0 ? rank : 0, dims);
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

nDarray::nDarray(const nDarray& other) : pc_nDarray_rep(other.pc_nDarray_rep) { ++pc_nDarray_rep->n; }

nDarray::~nDarray() { release(); }

void nDarray::release() {
    if (pc_nDarray_rep != nullptr && --pc_nDarray_rep->n == 0) delete pc_nDarray_rep;
    pc_nDarray_rep = nullptr;
}

nDarray& nDarray::operator=(const nDarray& other) {
    // The increment comes first, so assigning an array to itself is harmless.
    ++other.pc_nDarray_rep->n;
    nDarray_rep* previous = pc_nDarray_rep;
    pc_nDarray_rep = other.pc_nDarray_rep;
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
    if (r.nDarray_rank == 0) return 0;
    const int idx[4] = {i, j, k, l};
    for (int q = 0; q < 4; ++q) {
        if (idx[q] < 1 || idx[q] > r.dim[q])
            throw TensorError(format("nDarray: index (%d,%d,%d,%d) outside the dimensions (%d,%d,%d,%d) of a rank-%d array",
                                     i, j, k, l, r.dim[0], r.dim[1], r.dim[2], r.dim[3], r.nDarray_rank));
    }
    return ((static_cast<long>(i - 1) * r.dim[1] + (j - 1)) * r.dim[2] + (k - 1)) * r.dim[3] + (l - 1);
}

double& nDarray::val(int i, int j, int k, int l) { return pc_nDarray_rep->pd_nDdata[position(i, j, k, l)]; }

double nDarray::cval(int i, int j, int k, int l) const { return pc_nDarray_rep->pd_nDdata[position(i, j, k, l)]; }

// ------------------------------------------------- whole-array work

void nDarray::Initialize(const nDarray& source) {
    if (source.total_number() < total_number())
        throw TensorError(format("nDarray::Initialize: the source holds %ld elements, this array %ld",
                                 source.total_number(), total_number()));
    std::copy(source.data(), source.data() + total_number(), values());
}

void nDarray::Initialize_all(const nDarray& source) {
    if (source.pc_nDarray_rep == pc_nDarray_rep) return;
    nDarray_rep fresh(4, source.dim());
    fresh.nDarray_rank = source.rank();
    std::copy(source.data(), source.data() + source.total_number(), fresh.pd_nDdata);
    nDarray_rep& r = *pc_nDarray_rep;
    std::swap(r.pd_nDdata, fresh.pd_nDdata);
    r.nDarray_rank = fresh.nDarray_rank;
    r.total_numb = fresh.total_numb;
    std::copy(fresh.dim, fresh.dim + 4, r.dim);
}

void nDarray::Reset_to(double value) { std::fill(values(), values() + total_number(), value); }

nDarray nDarray::deep_copy() const {
    // All four dimensions give the element count of every record (those
    // beyond the rank are 1, or the columns of a rows-and-columns record).
    nDarray copy(new nDarray_rep(4, dim()));
    copy.pc_nDarray_rep->nDarray_rank = rank();
    std::copy(data(), data() + total_number(), copy.values());
    return copy;
}

void nDarray::make_own_record() {
    if (pc_nDarray_rep->n <= 1) return;
    nDarray own = deep_copy();
    *this = own;
}

// ------------------------------------------------------- arithmetic

void nDarray::check_same_shape(const nDarray& arg, const char* operation, const char* rankMessage) const {
    if (rank() != arg.rank()) throw TensorError(rankMessage);
    for (int q = 0; q < 4; ++q) {
        if (dim()[q] != arg.dim()[q])
            throw TensorError(format("\nDimension discrepancy in %s\nthis->pc_nDarray_rep->dim[%d]=%d\n"
                                     "arg.pc_nDarray_rep->dim[%d]=%d\n",
                                     operation, q, dim()[q], q, arg.dim()[q]));
    }
}

nDarray& nDarray::operator+=(const nDarray& arg) {
    check_same_shape(arg, "operator+=", "\nnDarrays of different ranks: += not possible\n");
    // Keep the argument alive and unchanged when it shares this array's record.
    const nDarray source(arg);
    make_own_record();
    const double* a = source.data();
    double* t = values();
    for (long p = 0; p < total_number(); ++p) t[p] += a[p];
    return *this;
}

nDarray& nDarray::operator-=(const nDarray& arg) {
    check_same_shape(arg, "operator-=", "\nnDarrays of different ranks: -= not possible\n");
    const nDarray source(arg);
    make_own_record();
    const double* a = source.data();
    double* t = values();
    for (long p = 0; p < total_number(); ++p) t[p] -= a[p];
    return *this;
}

nDarray operator+(const nDarray& lval, const nDarray& rval) {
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
    nDarray result = deep_copy();
    for (long p = 0; p < total_number(); ++p) result.values()[p] = data()[p] * rval;
    return result;
}

nDarray operator*(double lval, const nDarray& rval) { return rval * lval; }

nDarray nDarray::operator-() const { return *this * -1.0; }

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
    if (rank() != rval.rank()) throw TensorError("\nnDarrays of different ranks: comparison not possible\n");
    for (int q = 0; q < 4; ++q) {
        if (dim()[q] != rval.dim()[q])
            throw TensorError(format("\nDimension discrepancy in operator==\n          this->pc_nDarray_rep->dim[%d]=%d\n"
                                     "          arg.pc_nDarray_rep->dim[%d]=%d\n",
                                     q, dim()[q], q, rval.dim()[q]));
    }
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

double nDarray::Frobenius_norm() const {
    double s = 0.0;
    for (long p = 0; p < total_number(); ++p) s += data()[p] * data()[p];
    return std::sqrt(s);
}

double nDarray::General_norm(double p) const {
    double s = 0.0;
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

nDarray nDarray::nDsqrt() const {
    nDarray result = deep_copy();
    for (long p = 0; p < total_number(); ++p) result.values()[p] = std::sqrt(data()[p]);
    return result;
}

// ----------------------------------------------------- eigenproblem

namespace {

// The n x n symmetric matrix held by the array, solved by LAPACK: eigenvalues
// in descending order and, when asked, the matching unit eigenvectors as the
// columns of a row-major n x n block.
void symmetricEigen(const nDarray& a, const char* what, std::vector<double>& values,
                    std::vector<double>* vectors) {
    const int n = a.dim(1);
    const int m = a.dim(2);
    if (n != m)
        throw TensorError(format("rows!=cols in %s (%d x %d): the eigenproblem needs a square array\n", what, n, m));
    values.assign(n, 0.0);
    if (n == 0) return;
    // Element (i, j) of the array is at (i - 1) m + (j - 1); LAPACK reads the
    // block column by column, which for a symmetric matrix is the same.
    std::vector<double> work_matrix(a.data(), a.data() + static_cast<long>(n) * n);
    std::vector<double> w(n);
    const char jobz = vectors != nullptr ? 'V' : 'N';
    const char uplo = 'L';
    int info = 0;
    int lwork = -1;
    double query = 0.0;
    dsyev_(&jobz, &uplo, &n, work_matrix.data(), &n, w.data(), &query, &lwork, &info);
    lwork = std::max(1, static_cast<int>(query));
    std::vector<double> work(lwork);
    dsyev_(&jobz, &uplo, &n, work_matrix.data(), &n, w.data(), work.data(), &lwork, &info);
    if (info != 0)
        throw TensorError(format("%s: the symmetric eigensolver (LAPACK dsyev) failed with info = %d\n", what, info));
    // LAPACK gives ascending order; the library's order is descending.
    for (int q = 0; q < n; ++q) values[q] = w[n - 1 - q];
    if (vectors != nullptr) {
        vectors->assign(static_cast<long>(n) * n, 0.0);
        for (int col = 0; col < n; ++col) {
            const double* v = work_matrix.data() + static_cast<long>(n - 1 - col) * n;
            for (int row = 0; row < n; ++row) (*vectors)[static_cast<long>(row) * n + col] = v[row];
        }
    }
}

}  // namespace

nDarray nDarray::eigenvalues() const {
    std::vector<double> values;
    symmetricEigen(*this, "eigenvalues", values, nullptr);
    const int dims[1] = {static_cast<int>(values.size())};
    return nDarray(1, dims, values.data());
}

nDarray nDarray::eigenvectors() const {
    std::vector<double> values;
    std::vector<double> vectors;
    symmetricEigen(*this, "eigenvectors", values, &vectors);
    const int n = static_cast<int>(values.size());
    const int dims[2] = {n, n};
    return nDarray(2, dims, vectors.data());
}

// ------------------------------------------------------------ printing

void nDarray::print(const char* name, const char* header) const {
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
    float e = 1.0f;
    for (int q = 0; q < 24; ++q) e *= 0.5f;
    return e + e;
}

double d_macheps() {
    double e = 1.0;
    for (int q = 0; q < 53; ++q) e *= 0.5;
    return e + e;
}

long double ld_macheps() {
    long double e = 1.0L;
    for (int q = 0; q < 64; ++q) e *= 0.5L;
    return e + e;
}

double min(double x, double y) { return x < y ? x : y; }
double max(double x, double y) { return x > y ? x : y; }
int min(int x, int y) { return x <= y ? x : y; }
int max(int x, int y) { return x >= y ? x : y; }
