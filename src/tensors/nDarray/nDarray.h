#ifndef VESK_TENSORS_NDARRAY_H
#define VESK_TENSORS_NDARRAY_H

#include <cstddef>
#include <stdexcept>
#include <string>

// The root of the older tensor library: an array of doubles of rank 0 to 4,
// row-major (the last index runs fastest) with one-based indices.
//
// Copies share one storage record whose references are counted, so passing
// and returning arrays by value costs a pointer copy. Writes through val(),
// Initialize() and Reset_to() therefore show in every array that shares the
// record; only += and -= first give the target a record of its own.
//
// A fault (an index outside the dimensions, shapes that do not conform, a
// rank the operation does not take) throws TensorError carrying the message;
// the array stays as it was.

class TensorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The shared storage record: the elements, the rank, the element count, four
// dimensions (those beyond the rank are 1) and the number of arrays that
// refer to it. capacity is the number of elements the block holds (at least
// one): every record keeps its element count and the product of its four
// dimensions within it, so that no flat loop and no element position reaches
// past the block, whatever a class that builds records by hand sets.
struct nDarray_rep {
    nDarray_rep(int rank, const int* dims);
    ~nDarray_rep();
    nDarray_rep(const nDarray_rep&) = delete;
    nDarray_rep& operator=(const nDarray_rep&) = delete;

    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void* p) noexcept { ::operator delete(p); }

    double* pd_nDdata = nullptr;
    int nDarray_rank = 0;
    long total_numb = 1;
    int dim[4] = {1, 1, 1, 1};
    int n = 1;  // reference count
    long capacity = 1;

    // The product of the four dimensions: the elements the positions reach.
    long dimensionProduct() const;
};

class nDarray {
public:
    // Rank with every dimension 1: one element holding the value.
    explicit nDarray(int rank = 0, double initval = 0.0);
    // The first `rank` dimensions from the list; elements copied in storage
    // order, or all set to one value.
    nDarray(int rank, const int* dims, const double* values);
    nDarray(int rank, const int* dims, double initval);
    // Rows and columns (dimensions 3 and 4 are 1), with the given rank.
    nDarray(int rank, int rows, int cols, const double* values);
    nDarray(int rank, int rows, int cols, double initval);
    // By kind letter: "I" Kronecker delta (rank 2), "e" or "C" permutation
    // symbol (rank 3, and its (i, j, 1) slice for rank 2). Ranks 0, 1 and 4
    // are left at zero. Another letter throws.
    nDarray(const char* kind, int rank, const int* dims);
    nDarray(const nDarray& other);
    virtual ~nDarray();
    nDarray& operator=(const nDarray& other);

    // Element (i, j, k, l), one-based; indices beyond the rank must be 1. A
    // rank-0 array gives its element for any indices.
    double& val(int i = 1, int j = 1, int k = 1, int l = 1);
    double cval(int i = 1, int j = 1, int k = 1, int l = 1) const;

    // The record as it stands.
    const double* data() const { return pc_nDarray_rep->pd_nDdata; }
    int rank() const { return pc_nDarray_rep->nDarray_rank; }
    long total_number() const { return pc_nDarray_rep->total_numb; }
    const int* dim() const { return pc_nDarray_rep->dim; }
    const int* get_dim_pointer() const { return pc_nDarray_rep->dim; }
    // The n-th dimension, counted from 1.
    int dim(int n) const;
    int reference_count() const { return pc_nDarray_rep->n; }

    // Copies this array's element count of values from the source, in flat
    // order, into the shared block (the source must hold at least as many).
    void Initialize(const nDarray& source);
    // Gives the record the source's rank, dimensions and elements; every
    // array that shares the record sees the new contents.
    void Initialize_all(const nDarray& source);
    void Reset_to(double value);
    nDarray deep_copy() const;

    // Element-wise sums in place: the ranks and dimensions must agree.
    nDarray& operator+=(const nDarray& arg);
    nDarray& operator-=(const nDarray& arg);
    friend nDarray operator+(const nDarray& lval, const nDarray& rval);
    friend nDarray operator-(const nDarray& lval, const nDarray& rval);

    nDarray operator*(double rval) const;
    friend nDarray operator*(double lval, const nDarray& rval);
    nDarray operator-() const;
    nDarray operator+(double rval) const;
    nDarray operator-(double rval) const;

    // 1 when every pair of elements differs by less than sqrt(d_macheps()),
    // 0 otherwise; the ranks and dimensions must agree.
    int operator==(const nDarray& rval) const;

    double sum() const;
    double trace() const;
    double Frobenius_norm() const;
    double General_norm(double p) const;
    // Elements whose signed value is at most sqrt(d_macheps()).
    int number_of_zeros() const;
    nDarray nDsqrt() const;

    // Eigenvalues of the square symmetric matrix held by a rank-2 array, in
    // descending order, and the unit eigenvectors as the columns of an n x n
    // array in the same order (LAPACK dsyev, its pairs ordered by eigsrt).
    // Each eigenvector's first component of magnitude above 2^-26 is
    // positive. Eigenvectors of a repeated eigenvalue are the library's
    // orthonormal basis of its eigenspace.
    nDarray eigenvalues() const;
    nDarray eigenvectors() const;
    // Sorts d[1..n] into descending order by selection, exchanging the
    // columns of v[1..n][1..n] with it; among equal largest values the one
    // found last comes first (d = 1, 2, 2 gives 2, 2, 1, the first 2 the
    // third one).
    static void eigsrt(double* d, double** v, int n);

    void print(const char* name = "t", const char* header = nullptr) const;
    void printshort(const char* header = nullptr) const;
    void mathprint() const;

protected:
    explicit nDarray(nDarray_rep* rep) : pc_nDarray_rep(rep) {}

    // The record's setters, for the classes that build or reshape a record
    // by hand. They act on the shared record (every array that shares it
    // sees the change) and refuse, throwing TensorError and leaving the
    // record as it was, what would let an operation reach past the element
    // block or free the record while an array holds it:
    //   set_data_pointer  the record takes the block (length elements, made
    //                     by new double[]; it frees it with the record) and
    //                     hands back its old block, which the caller now
    //                     owns; refused: a null block, a length below 1 or
    //                     below the element count or the dimensions' product
    //   rank(r)           0 to 4
    //   total_number(n)   0 to the block's length
    //   set_dim_pointer   the first rank() entries of the list (the others
    //                     become 1); refused: a negative entry, a product
    //                     above the block's length
    //   reference_count(delta), set_reference_count(n)
    //                     a count below 1 (the array they are called through
    //                     holds the record); both answer the new count
    // Making the element count agree with the dimensions (their product, as
    // every constructor leaves them) is the caller's part; an element-wise
    // operation refuses two arrays whose counts differ. A count raised above
    // the arrays that share the record keeps it alive after them, one
    // lowered below them frees it under the others: the counts are the
    // caller's to keep true, as for every record it builds.
    double* set_data_pointer(double* block, long length);
    void rank(int r);
    void total_number(long n);
    void set_dim_pointer(const int* dims);
    int reference_count(int delta);
    int set_reference_count(int count);
    long position(int i, int j, int k, int l) const;
    double* values() { return pc_nDarray_rep->pd_nDdata; }
    // Gives this array a record of its own when it shares one.
    void make_own_record();

    nDarray_rep* pc_nDarray_rep;

private:
    void release();
    void check_same_shape(const nDarray& arg, const char* operation, const char* rankMessage) const;
    void check_same_count(const nDarray& arg, const char* operation) const;
};

// Machine epsilons of float, double and long double, and the library's
// minimum and maximum (the second argument wins when they compare false).
float f_macheps();
double d_macheps();
long double ld_macheps();
double min(double x, double y);
double max(double x, double y);
int min(int x, int y);
int max(int x, int y);

#endif
