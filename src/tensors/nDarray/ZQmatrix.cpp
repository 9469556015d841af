/*
 * Implements a dense two-index matrix on top of nDarray: checked 0-based access, arithmetic,
 * statistics, LU decomposition, conversions to ZQtensor and text file input and output. Element
 * access goes mostly through mval, which checks the bounds and maps row and column to row-major
 * storage. decompose is the core of the linear algebra: determinant multiplies its pivots, and
 * inverse feeds its factors and its interchange record to lu_back_subst one column at a time.
 * Failures are thrown as TensorError, mostly through error, so code after a failed check does not
 * run.
 */
#include "tensors/nDarray/ZQmatrix.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "tensors/nDarray/ZQtensor.h"

namespace {

// The largest element count a matrix file may ask for: far above any matrix
// of the library's users, far below what would exhaust memory.
constexpr long maxFileElements = 100000000L;

const char* nonStandardExplanation =
    "is a 'non-standard'file. A 'standard' ZQmatrix file must\n"
    "start with the dimensions of the ZQmatrix, i.e.:\n"
    "\t rows= 12 columns= 14\n"
    " or abbreviated: r= 12 c= 14\n"
    "Notice rows appear before columns, and chars are lowercase\n"
    "comments follow '!' signs to end of line, data follows :::\n";

}  // namespace

// Throws, so callers need no return after it. The file helpers outside the class call it too.
void ZQmatrix::error(const char* message, const char* detail) {
    throw TensorError(std::string("ZQmatrix error: ") + message + " " + detail + "\n");
}

// ------------------------------------------------------- construction

ZQmatrix::ZQmatrix(int rows, int cols, double initval) : nDarray(2, rows, cols, initval) {}

ZQmatrix::ZQmatrix(int rows, int cols, const double* values) : nDarray(2, rows, cols, values) {}

ZQmatrix::ZQmatrix(int rank, int rows, int cols, const double* values) : nDarray(rank, rows, cols, values) {}

ZQmatrix::ZQmatrix(int rank, int rows, int cols, double initval) : nDarray(rank, rows, cols, initval) {}

ZQmatrix::ZQmatrix(const char* kind, int n) : nDarray(2, n, n, 0.0) {
    // Only the first character is tested, so any text starting with 'I' or 'e' gives the identity.
    if (kind == nullptr || (kind[0] != 'I' && kind[0] != 'e'))
        throw TensorError("\nTo create a 2nd rank Kronecker delta type: nDarray (\"I\",2);\n");
    for (int i = 0; i < n; ++i) mval(i, i) = 1.0;
}

// Starts as a 0 x 0 matrix, which read_standard replaces once the whole file has been read.
ZQmatrix::ZQmatrix(const char* path) : nDarray(2, 0, 0, 0.0) { read_standard(path); }

ZQmatrix::ZQmatrix(const char* inputPath, const char* outputPath) : nDarray(2, 0, 0, 0.0) {
    read_plain(inputPath);
    write_standard(outputPath, "this is a test ZQmatrix output");
}

ZQmatrix::ZQmatrix(const nDarray& other) : nDarray(other) {}

ZQmatrix& ZQmatrix::operator=(const ZQmatrix& other) {
    nDarray::operator=(other);
    return *this;
}

// ------------------------------------------------------------ access

double& ZQmatrix::mval(int row, int col) {
    // The storage index is row * cols() + col, so (1, 2) of a 3 x 4 matrix is element 6. A column
    // index that is too large would land in the next row instead of failing, hence the separate
    // check of both indices.
    if (row < 0 || row >= rows() || col < 0 || col >= cols()) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d) of a %d x %d matrix", row, col, rows(), cols());
        error("element outside the matrix:", text);
    }
    return values()[static_cast<long>(row) * cols() + col];
}

// Goes through mval to share its bounds check; the element is returned by value, so nothing is
// written.
double ZQmatrix::cmval(int row, int col) const { return const_cast<ZQmatrix*>(this)->mval(row, col); }

// ------------------------------------------------------- arithmetic

ZQmatrix ZQmatrix::operator*(const ZQmatrix& arg) const {
    // The inner dimensions must agree: 2 x 3 times 3 x 4 gives 2 x 4.
    if (cols() != arg.rows()) error("# rows of second mat must equal # cols of first for multiply#");
    ZQmatrix result(rows(), arg.cols(), 0.0);
    for (int i = 0; i < rows(); ++i)
        for (int j = 0; j < arg.cols(); ++j) {
            double s = 0.0;
            for (int k = 0; k < cols(); ++k) s += cmval(i, k) * arg.cmval(k, j);
            result.mval(i, j) = s;
        }
    return result;
}

ZQmatrix ZQmatrix::operator*(double arg) const { return ZQmatrix(nDarray::operator*(arg)); }

ZQmatrix ZQmatrix::transpose() const {
    ZQmatrix result(cols(), rows(), 0.0);
    for (int i = 0; i < rows(); ++i)
        for (int j = 0; j < cols(); ++j) result.mval(j, i) = cmval(i, j);
    return result;
}

// ------------------------------------------------------- statistics

double ZQmatrix::mmin() const {
    // The search starts from the first element, so the matrix must have one.
    if (rows() <= 0 || cols() <= 0) error("bad ZQmatrix size for min ()");
    double m = data()[0];
    for (long p = 1; p < total_number(); ++p)
        if (data()[p] < m) m = data()[p];
    return m;
}

double ZQmatrix::mmax() const {
    if (rows() <= 0 || cols() <= 0) error("bad ZQmatrix size for max()");
    double m = data()[0];
    for (long p = 1; p < total_number(); ++p)
        if (data()[p] > m) m = data()[p];
    return m;
}

// Averages magnitudes, not signed values: -1 and 3 give 2.
double ZQmatrix::mean() const {
    double s = 0.0;
    for (long p = 0; p < total_number(); ++p) s += std::fabs(data()[p]);
    return s / (static_cast<double>(rows()) * cols());
}

double ZQmatrix::sum() const { return nDarray::sum(); }

double ZQmatrix::variance() const {
    const double m = mean();
    double s = 0.0;
    for (long p = 0; p < total_number(); ++p) s += (data()[p] - m) * (data()[p] - m);
    // Divides by the element count less one: 1, 2 and 3 give 2 / 2 = 1.
    return s / (static_cast<double>(rows()) * cols() - 1.0);
}

// ---------------------------------------------------------- columns

void ZQmatrix::copy_column(const ZQmatrix& source, int sourceColumn, int targetColumn) {
    // Only the row counts must match, so a column can move between an n x n matrix and an n x 1
    // vector, as inverse does. The column numbers are checked by mval.
    if (rows() != source.rows()) error("number of rows must be equal for copy_column()");
    for (int i = 0; i < rows(); ++i) mval(i, targetColumn) = source.cmval(i, sourceColumn);
}

void ZQmatrix::switch_columns(int first, int second) {
    ZQmatrix temp(rows(), 1, 0.0);
    for (int i = 0; i < rows(); ++i) temp.mval(i, 0) = cmval(i, first);
    for (int i = 0; i < rows(); ++i) mval(i, first) = cmval(i, second);
    for (int i = 0; i < rows(); ++i) mval(i, second) = temp.cmval(i, 0);
}

// Copies between the two arguments; this object's own elements take no part. The target is not
// resized, so it must already have the source's dimensions.
void ZQmatrix::deepcopy(const ZQmatrix& source, ZQmatrix& target) const {
    if (source.rows() != target.rows() || source.cols() != target.cols())
        error("matrices must be equal dimensions for deepcopy()");
    for (int i = 0; i < source.rows(); ++i)
        for (int j = 0; j < source.cols(); ++j) target.mval(i, j) = source.cmval(i, j);
}

// ------------------------------------------------- LU decomposition

ZQmatrix ZQmatrix::scale() const {
    // Gives an n x 1 vector with the reciprocal of each column's largest magnitude. The scales
    // belong to columns because decompose interchanges columns, not rows. A column whose largest
    // magnitude is no more than d_macheps() is refused before the division.
    if (rows() <= 0 || cols() <= 0) error("bad ZQmatrix size for scale()");
    if (rows() != cols()) error("ZQmatrix must be square for scale()");
    ZQmatrix s(cols(), 1, 0.0);
    for (int j = 0; j < cols(); ++j) {
        double largest = 0.0;
        for (int i = 0; i < rows(); ++i) largest = std::fmax(largest, std::fabs(cmval(i, j)));
        if (largest <= d_macheps()) error("singular ZQmatrix in scale()");
        s.mval(j, 0) = 1.0 / largest;
    }
    return s;
}

// Crout elimination with scaled column pivoting. The result packs both factors of the
// column-permuted matrix: the lower one with the pivots on the diagonal, and above it the upper
// one, whose unit diagonal is not stored. indx records the column taken at each step and d the
// parity of the interchanges. For rows (0, 2) and (3, 4), step 0 takes column 1, so d = -1, the
// packed rows are (2, 0) and (4, 3), and indx is (1, 1).
ZQmatrix ZQmatrix::decompose(ZQmatrix& indx, int& d, bool* singular) const {
    if (rows() != cols()) error("Matrix must be square to L-U decompose#\n");
    const int n = rows();
    ZQmatrix U = ZQmatrix(deep_copy());
    ZQmatrix s = U.scale();
    indx = ZQmatrix(n, 1, 0.0);
    d = 1;
    // A pivot whose weight (its magnitude against its column's largest) is
    // at round-off level means the columns are dependent.
    const double vanishing = n * d_macheps();
    *singular = false;
    for (int e = 0; e < n; ++e) {
        // Completes the lower-factor entries of row e first, since the pivot candidates computed
        // next are built from them.
        for (int g = 0; g < e; ++g) {
            double sum = U.cmval(e, g);
            for (int m = 0; m < g; ++m) sum -= U.cmval(e, m) * U.cmval(m, g);
            U.mval(e, g) = sum;
        }
        int f = e;
        // Starting below zero lets the first candidate win even with weight 0. On equal weights
        // the later column is taken.
        double best = -1.0;
        for (int g = e; g < n; ++g) {
            double sum = U.cmval(e, g);
            for (int o = 0; o < e; ++o) sum -= U.cmval(o, g) * U.cmval(e, o);
            U.mval(e, g) = sum;
            const double weight = s.cmval(g, 0) * std::fabs(sum);
            if (weight >= best) {
                best = weight;
                f = g;
            }
        }
        // Only flags the matrix; the factorization still runs to the end. Written as a negation so
        // that best also counts as vanishing when every weight was NaN and it stayed at -1.
        if (!(best > vanishing)) *singular = true;
        if (f != e) {
            U.switch_columns(f, e);
            d = -d;
            // The scales must follow their columns, or later weights would use another column's
            // scale.
            std::swap(s.mval(f, 0), s.mval(e, 0));
        }
        indx.mval(e, 0) = f;
        if (e != n - 1) {
            // An exactly zero pivot is replaced to keep the division finite; the singular flag is
            // already set by then.
            if (U.cmval(e, e) == 0.0) U.mval(e, e) = 1e-20;
            const double inv = 1.0 / U.cmval(e, e);
            // Dividing the entries right of the pivot gives the upper factor its implied ones on
            // the diagonal.
            for (int x = e + 1; x < n; ++x) U.mval(e, x) *= inv;
        }
    }
    // The last step skips the division above, but lu_back_subst divides by this pivot as well.
    if (n > 0 && U.cmval(n - 1, n - 1) == 0.0) U.mval(n - 1, n - 1) = 1e-20;
    return U;
}

// Drops the singular flag, so a caller who needs to know must use decompose, as inverse does.
ZQmatrix ZQmatrix::lu_decompose(ZQmatrix& indx, int& d) const {
    bool singular = false;
    return decompose(indx, d, &singular);
}

// Solves transpose(A) x = b, where this matrix and indx are the results of decomposing A. The
// first column of b is overwritten with x. With the factors (2, 0), (4, 3) and indx (1, 1) of the
// matrix with rows (0, 2) and (3, 4), b = (3, 6) becomes (6, 3) after the forward pass and (1, 1)
// after the backward pass.
void ZQmatrix::lu_back_subst(const ZQmatrix& indx, ZQmatrix& b) const {
    if (rows() != cols()) error("non-square lu_decomp ZQmatrix in lu_back_subst()");
    if (b.rows() != rows()) error("wrong size B vector passed to lu_back_subst()");
    if (indx.rows() != rows()) error("wrong size indx vector passed to lu_back_subst()");
    const int n = rows();
    for (int e = 0; e < n; ++e) {
        // Replays the interchanges in the order decompose made them, together with the forward
        // substitution. The entry at e must be moved to p before e is overwritten.
        const int p = static_cast<int>(indx.cmval(e, 0));
        double sum = b.cmval(p, 0);
        b.mval(p, 0) = b.cmval(e, 0);
        for (int o = 0; o < e; ++o) sum -= cmval(o, e) * b.cmval(o, 0);
        b.mval(e, 0) = sum;
    }
    // Backward pass, from the last unknown up, because each one needs those after it. Here the
    // diagonal holds the pivots, so it divides.
    for (int j = n - 1; j >= 0; --j) {
        double sum = b.cmval(j, 0);
        for (int m = j + 1; m < n; ++m) sum -= cmval(m, j) * b.cmval(m, 0);
        b.mval(j, 0) = sum / cmval(j, j);
    }
}

double ZQmatrix::determinant() const {
    if (rows() != cols()) error("ZQmatrix must be square for determinant()");
    // A column of zeros: the determinant is zero (the scaling would refuse it).
    for (int j = 0; j < cols(); ++j) {
        bool zero = true;
        // Uses the same threshold as scale(), so a column that scale() would reject gives 0 here
        // instead of an exception.
        for (int i = 0; i < rows() && zero; ++i) zero = std::fabs(cmval(i, j)) <= d_macheps();
        if (zero) return 0.0;
    }
    ZQmatrix indx;
    int d = 1;
    const ZQmatrix U = lu_decompose(indx, d);
    // Starts from the interchange sign and multiplies the pivots: for rows (0, 2) and (3, 4) that
    // is -1 * 2 * 3 = -6.
    double det = d;
    for (int i = 0; i < rows(); ++i) det *= U.cmval(i, i);
    return det;
}

ZQmatrix ZQmatrix::inverse() const {
    if (rows() != cols()) error("ZQmatrix must be square for inverse()");
    const int n = rows();
    // Begins as the identity; column g serves as right-hand side and is then replaced by its
    // solution.
    ZQmatrix Y("I", n);
    ZQmatrix indx;
    int d = 1;
    bool singular = false;
    const ZQmatrix U = decompose(indx, d, &singular);
    if (singular) error("singular ZQmatrix in inverse()");
    ZQmatrix column(n, 1, 0.0);
    for (int g = 0; g < n; ++g) {
        column.copy_column(Y, g, 0);
        U.lu_back_subst(indx, column);
        Y.copy_column(column, 0, g);
    }
    // lu_back_subst solves with the transposed matrix, so the collected columns form the inverse
    // of the transpose. Transposing them gives the inverse itself.
    return Y.transpose();
}

// ------------------------------------------------------ conversions

ZQtensor ZQmatrix::ZQmatrix2ZQtensor_2() const {
    // Rounding keeps a root just below a whole number from being cut down, and the check on n * n
    // then rejects row counts that are not squares.
    const int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(rows()))));
    if (rows() != cols() || n * n != rows())
        error("a matrix of n^2 rows and columns is needed for ZQmatrix2ZQtensor_2()");
    const int dims[4] = {n, n, n, n};
    ZQtensor result(4, dims, 0.0);
    // Tensor indices count from 1 and matrix indices from 0. The pair (i, j) selects the row and
    // (k, l) the column: with n = 3, element (2, 3, 1, 2) comes from row 5, column 1.
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            for (int k = 1; k <= n; ++k)
                for (int l = 1; l <= n; ++l) result.val(i, j, k, l) = cmval((i - 1) * n + j - 1, (k - 1) * n + l - 1);
    return result;
}

ZQtensor ZQmatrix::ZQmatrix2ZQtensor_22() const {
    // Any shape with at least nine elements will do, such as 9 x 1; the values are taken in
    // storage order.
    if (total_number() < 9) error("nine values are needed for ZQmatrix2ZQtensor_22()");
    const int dims[2] = {3, 3};
    return ZQtensor(2, dims, data());
}

// Hands out the pointer from values() without allocating an array here, and puts the element count
// in count.
double* ZQmatrix::ZQmatrixtoarray(int& count) {
    count = static_cast<int>(total_number());
    return values();
}

// ------------------------------------------------------------ files

void ZQmatrix::write_standard(const char* path, const char* comment) const {
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) error("cannot open or create ZQmatrix output file", path);
    const std::time_t now = std::time(nullptr);
    std::fprintf(out, "# %s: ZQmatrix file written in \"standard\" format\n", path);
    // asctime ends its text with a newline, so the format has none.
    std::fprintf(out, "# %s", std::asctime(std::localtime(&now)));
    // The comment gets a line of its own, so that its letters are never read
    // as part of the counts line.
    const std::string text = comment != nullptr ? comment : "";
    std::fprintf(out, "# %s%s", text.c_str(), !text.empty() && text.back() == '\n' ? "" : "\n");
    std::fprintf(out, "rows= %d columns= %d", rows(), cols());
    std::fprintf(out, ":::\n");
    for (int i = 0; i < rows(); ++i) {
        for (int j = 0; j < cols(); ++j) {
            // Six significant digits are written, so 3.14159265 is read back as 3.14159.
            if (std::fprintf(out, "%6.6g  ", cmval(i, j)) < 0) {
                // Closed first, because error throws and the file would otherwise stay open.
                std::fclose(out);
                error("problem with ZQmatrix output file ", path);
            }
        }
        std::fprintf(out, "\n");
    }
    // Buffered output may reach the disk only on closing, so a late write failure shows up here.
    if (std::fclose(out) != 0) error("problem with ZQmatrix output file ", path);
}

namespace {

// The count that follows the first `letter` of the line, its first "=" after
// it and, after that, its first decimal digit; -1 when the line has none.
long countAfter(const std::string& line, char letter) {
    const auto at = line.find(letter);
    if (at == std::string::npos) return -1;
    const auto equals = line.find('=', at);
    if (equals == std::string::npos) return -1;
    const auto digit = line.find_first_of("0123456789", equals);
    if (digit == std::string::npos) return -1;
    // strtol sets errno on overflow but does not clear it on success, so an older value must be
    // removed first.
    errno = 0;
    const long value = std::strtol(line.c_str() + digit, nullptr, 10);
    return errno == 0 ? value : -1;
}

// Reads `count` numbers separated by white space into values.
void readValues(std::istream& in, long count, double* values, const char* path) {
    std::string token;
    for (long q = 0; q < count; ++q) {
        // Too few values are an error, while anything after the last needed value is not looked
        // at.
        if (!(in >> token)) ZQmatrix::error("Expected at least 1 input file\n");
        if (token.size() > 31) ZQmatrix::error("problem with ZQmatrix initializer file ", path);
        char* end = nullptr;
        values[q] = std::strtod(token.c_str(), &end);
        // The whole token must be a number: "1.5x" is refused.
        if (end == token.c_str() || *end != '\0') ZQmatrix::error("problem with ZQmatrix initializer file ", path);
    }
}

void checkCounts(long rows, long cols, const char* path) {
    // Dividing the limit avoids an overflowing product. With 20000 rows, up to 5000 columns pass.
    if (rows < 0 || cols < 0 || (rows > 0 && cols > maxFileElements / rows))
        ZQmatrix::error("the matrix dimensions of this file are out of range:", path);
}

}  // namespace

void ZQmatrix::read_standard(const char* path) {
    std::ifstream in(path);
    if (!in) error("cannot open ZQmatrix initializer file", path);
    long r = -1;
    long c = -1;
    bool header_ended = false;
    std::string line;
    std::string rest;
    while (std::getline(in, line)) {
        // The comment is cut before the marker is sought, so a ":::" behind a '!' does not end the
        // header.
        const auto comment = line.find('!');
        if (comment != std::string::npos) line.erase(comment);
        const auto marker = line.find(":::");
        if (marker != std::string::npos) {
            rest = line.substr(marker + 3);
            line.erase(marker);
        }
        // A line without a count leaves the earlier one in place, and a later count replaces it.
        // The line write_standard puts just before the data therefore decides.
        if (const long v = countAfter(line, 'r'); v >= 0) r = v;
        if (const long v = countAfter(line, 'c'); v >= 0) c = v;
        if (marker != std::string::npos) {
            header_ended = true;
            break;
        }
    }
    if (!header_ended || r < 0 || c < 0)
        throw TensorError(std::string(" ") + path + nonStandardExplanation);
    checkCounts(r, c, path);
    // Values may follow the ":::" on its own line.
    std::string remaining = rest + "\n";
    // Line ends are kept as white space, so that the last number of one line does not merge with
    // the first of the next.
    for (std::string more; std::getline(in, more);) remaining += more + "\n";
    std::istringstream stream(remaining);
    // Values go into a separate matrix that is assigned only at the end, so a bad file leaves this
    // one unchanged.
    ZQmatrix result(static_cast<int>(r), static_cast<int>(c), 0.0);
    readValues(stream, r * c, result.values(), path);
    *this = result;
}

// The plain format is one whole number n followed by n * n values, row by row: "2 1 2 3 4" gives
// the rows (1, 2) and (3, 4).
void ZQmatrix::read_plain(const char* path) {
    std::ifstream in(path);
    if (!in) error("cannot open ZQmatrix initializer file", path);
    std::string token;
    if (!(in >> token)) error("Expected at least 1 input file\n");
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(token.c_str(), &end, 10);
    // The size must be a whole number with nothing after it, so "3.0" is refused.
    if (end == token.c_str() || *end != '\0' || errno != 0) error("problem with ZQmatrix initializer file ", path);
    checkCounts(n, n, path);
    ZQmatrix result(static_cast<int>(n), static_cast<int>(n), 0.0);
    readValues(in, n * n, result.values(), path);
    *this = result;
}
