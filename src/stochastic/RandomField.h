#ifndef VESK_STOCHASTIC_RANDOMFIELD_H
#define VESK_STOCHASTIC_RANDOMFIELD_H

#include <string>
#include <vector>

class Domain;

// A random field: an ordered list of random variables of the model (by
// number; the model owns them), their correlation, and the Hermite
// polynomial-chaos Karhunen-Loeve expansion that turns every variable into a
// polynomial of total degree marginal_order in dimension_num independent
// standard Gaussian variables.
//
// The polynomial-chaos basis: one term per multi-index alpha (one exponent
// per dimension, sum at most the order), numbered by ascending total order
// and, within one total order, by the lexicographic order of the reversed
// multi-index; term 0 is the constant. Every list of polynomial-chaos data
// in the system follows this numbering.
//
// Results are 1 for success and -1 for failure (after a message). Flags are
// only ever set, never cleared.
class RandomField {
public:
    RandomField() : RandomField(0) {}
    explicit RandomField(int tag);
    RandomField(int tag, int dimension, int order);
    virtual ~RandomField() = default;

    // Fills correlation_matrix from the field's variables; a plain field has
    // no kernel: message and -1.
    virtual int set_correlation_matrix(Domain* domain);

    int get_tag() const { return tag; }
    int get_dimension_num() const;
    // dimension_num = n; the identity mapping 1..n of the local dimensions
    // to global ones unless a mapping is held already.
    int set_dimension_num(int n);
    int get_marginal_order() const;
    int set_marginal_order(int order);
    int get_num_RVs() const;
    const std::vector<double>& get_total_PC_coeff() const;
    int get_num_PCterms() const { return num_PCterms_in_use; }
    const std::vector<std::vector<double>>& get_correlation_matrix() const { return correlation_matrix; }
    int set_computed_correlation_matrix(const std::vector<std::vector<double>>& matrix);
    int set_corr_length(const double& length);
    double get_corr_length() const { return corr_length; }
    int set_Is_correlation_Gaussian(const bool& value);
    bool get_Is_correlation_Gaussian() const { return Is_correlation_Gaussian; }
    std::string get_correlation_type() const { return correlation_type; }
    void set_correlation_type(const std::string& text) { correlation_type = text; }
    const std::vector<int>& get_random_variable_tags() const { return random_variable_tags; }
    const std::vector<int>& get_KL_dimension_global_index() const { return KL_dimension_global_index; }
    int get_field_distribution_class_tag() const { return field_distribution_class_tag; }
    bool get_Is_PC_KL_computed() const { return Is_PC_KL_computed; }
    const std::vector<double>& get_marginal_means() const { return marginal_means; }
    const std::vector<double>& get_marginal_variances() const { return marginal_variances; }
    const std::vector<int>& get_marginal_distribution_class_tags() const { return marginal_distribution_class_tags; }
    // What the expansion retained: the eigenvalue of each of its dimensions,
    // and the share of each variable's variance (of its underlying Gaussian)
    // that those dimensions carry before the variable is rescaled to its full
    // variance. Empty for a field that was not expanded in this run and whose
    // file did not hold them.
    const std::vector<double>& get_KL_eigenvalues() const { return KL_eigenvalues; }
    const std::vector<double>& get_captured_variance() const { return captured_variance; }

    // Membership: appends (repeats allowed; the command refuses them) /
    // removes every occurrence; 1.
    int add_random_variable(int tag);
    int remove_random_variable(int tag);

    // Local KL dimension `local` (from 1) is global dimension `global`; an
    // entry outside the mapping, or a global dimension below 1 (they are
    // numbered from 1), is refused with a message (-1).
    int set_KL_dimension_global_index(int local, int global);
    // Lines "local global" of a text file (lines whose first or second
    // character is '/' are comments, blank lines are skipped): 1. A file that
    // cannot be read (missing, a folder, a read error), a field without a
    // mapping, a line of one number, an entry outside the mapping and a
    // global dimension below 1 are refused with a message naming the line,
    // and the mapping is not changed nor marked set: -1. Local dimensions
    // that end on one global dimension are warned of, naming the lines, and
    // a file of no lines is said to change nothing.
    int set_KL_dimension_global_index_from_file(const std::string& path);
    // Local dimensions that end on one global dimension are one Gaussian
    // variable. A mapping may pass through such a state between two
    // statements (a swap), so it is told where a statement uses it
    // (`statement`: one that writes it, reads it back or forms products or
    // groups with it), naming each local dimension and where its global
    // dimension came from; once for each mapping.
    void warnOfSharedGlobalDimensions(const char* statement);

    // Stores the lists and creates one random variable per mean in the
    // model, under the numbers that follow the largest one there; -1 for an
    // unknown distribution class tag (the variables made before it stay).
    int set_marginal_and_correlation_info(const std::vector<int>& class_tags, const std::vector<double>& means,
                                          const std::vector<double>& variances,
                                          const std::vector<std::vector<double>>& correlation, Domain* domain);
    // The marginal lists from the field's variables. 1.
    int set_marginal_mean_var(Domain* domain);

    // --- polynomial-chaos basis ---
    // C(n + p, p), the number of multi-indices of n exponents with sum at
    // most p (1 for p <= 0); -1 after a message for n < 0 or a count above
    // the int range.
    static int num_PCterms(int n, int p);
    int set_num_PCterms(int n, int p);
    // Keeps the first m terms; -1 after a message for m above the full count
    // of the field's dimension and order, or m below 1.
    int set_num_PCterms_truncation(int m);
    // The basis table: num_PCterms(n, p) rows of n exponents, row after row.
    static std::vector<int> generate_PC_info(int n, int p);
    int set_PC_info(int n, int p);
    const std::vector<int>& get_PC_info();
    // Variance of each basis term: 0 for the constant term, else the
    // product of the factorials of the exponents. Held as doubles: from
    // total order 13 on the products leave the int range (13! > 2^31), and a
    // double holds every product of factorials up to order 22 exactly.
    static std::vector<double> compute_PC_variance(int n, int p);
    int set_PC_basis_variance(int n, int p);
    const std::vector<double>& get_PC_basis_variance();

    // --- the expansion (RandomFieldExpansion.cpp) ---
    // Every variable as coefficients on the basis of (dimension, order):
    // marginal Hermite expansions, the underlying Gaussian correlation
    // (linear, or by the roots of a polynomial of degree inverse_order), its
    // dominant eigenpairs (or, with number_of_FE_nodes above dimension, those
    // of the Gaussian kernel projected on Legendre polynomials along the
    // segment the variables span), and the projection on the basis. 1, or -1
    // after a message; a refused expansion leaves the field as it was.
    int Hermite_PC_Karhunen_Loeve_expansion(int dimension, int order, Domain* domain, int inverse_order,
                                            int number_of_FE_nodes, double tolerance);

    // --- files (RandomFieldFile.cpp) ---
    int generate_hdf5_PC_KL_expansion(const std::string& path, Domain* domain);
    int setup_random_field_from_hdf5_input(const std::string& path, Domain* domain);
    int setup_random_field_PC_info_only_from_hdf5_input(const std::string& path, Domain* domain);
    int Hermite_PC_Karhunen_Loeve_expansion_hdf5input(int dimension, int order, Domain* domain,
                                                      const std::string& path, int inverse_order,
                                                      int number_of_FE_nodes, double tolerance);

    // --- triple-product files of full bases (PolynomialChaosProductFiles.cpp) ---
    // The bases of every term of total order at most order1, order2, order3
    // over the dimension lists d1, d2, d3; the dense file holds the whole
    // array, the sparse one its nonzero entries. 1, or -1 after a message.
    static int generate_hdf5_triple_product(const std::vector<int>& d1, const std::vector<int>& d2,
                                            const std::vector<int>& d3, int order1, int order2, int order3,
                                            const std::string& path);
    static int generate_hdf5_triple_product_sparse_representation(const std::vector<int>& d1,
                                                                  const std::vector<int>& d2,
                                                                  const std::vector<int>& d3, int order1, int order2,
                                                                  int order3, const std::string& path);

protected:
    // The first free random-variable number of the model: one above the
    // largest (not below -1), 1 in an empty model.
    static int nextRandomVariableTag(Domain* domain);
    // Creates a variable of a distribution class tag from a mean and a
    // variance and gives it to the model; -1 after a message (unknown class,
    // number taken). `who` names the caller in the messages.
    static int createVariable(Domain* domain, int tag, int class_tag, double mean, double variance,
                              const char* who);

    bool Is_marginal_set = false;
    bool Is_distribution_type_set = false;
    bool Is_correlation_set = false;
    bool Is_PC_info_set = false;
    bool Is_PC_KL_computed = false;
    bool Is_PC_basis_variance_set = false;
    bool Is_KL_dimension_global_index_set = false;
    int field_distribution_class_tag = 0;
    int tag = 0;
    std::vector<std::vector<double>> correlation_matrix;
    double corr_length = 0.0;
    std::vector<double> marginal_means;
    std::vector<double> marginal_variances;
    std::vector<double> total_PC_coeff;
    std::vector<int> PC_info;
    std::vector<double> PC_basis_variance;
    std::vector<int> KL_dimension_global_index;
    // Where the global dimension of each local one came from (a line of a
    // dimension file, a statement, an expansion file); empty: numbered as
    // the expansion numbered it. And the mapping whose shared global
    // dimensions were told last.
    std::vector<std::string> KL_dimension_origin;
    std::vector<int> KL_shared_told;
    std::vector<int> marginal_distribution_class_tags;
    int dimension_num = 0;
    int marginal_order = 0;
    int num_PCterms_in_use = 0;
    std::string correlation_type;
    std::vector<int> random_variable_tags;
    bool Is_correlation_Gaussian = false;
    std::vector<double> KL_eigenvalues;
    std::vector<double> captured_variance;
};

// Piecewise-linear interpolation of ys at x over ascending xs (two entries
// at least): the first or last segment extended beyond the table, or the
// end values held when extrapolate is false.
double interpolate(const std::vector<double>& xs, const std::vector<double>& ys, double x, bool extrapolate);

// k! as a double (1 for k < 2).
double fact(int k);

// True when the sum of a is below the sum of b.
bool sort_base_row_summation(const std::vector<int>& a, const std::vector<int>& b);

// The underlying Gaussian correlation G (column by column) of the pairs of
// variables of marginal coefficients a[i] (a[i][k] of He_k) and covariance
// C, each pair solved on its own: C_ij / (a_i1 a_j1) for inverse order 1,
// else the one root of sum_k k! a_i[k] a_j[k] x^k = C_ij (k up to the inverse
// order) whose imaginary part is small and whose real part lies within
// 1 + tolerance. False after a message (no such root, or several) naming
// the field `tag`.
bool underlyingGaussianCorrelation(const std::vector<std::vector<double>>& a,
                                   const std::vector<std::vector<double>>& C, int inverse_order, double tolerance,
                                   int tag, std::vector<double>& G);

// The eigenpairs of a symmetric n x n matrix given column by column (LAPACK
// dsyev: orthonormal eigenvectors, also for equal eigenvalues), ordered by
// decreasing eigenvalue, the eigenvectors as fixEigenvectors gives them (the
// basis of a repeated eigenvalue the one its eigenspace fixes, each vector's
// entry of largest magnitude positive), so that they are the same on every
// thread count. The LAPACK info (0 on success).
int orderedSymmetricEigenpairs(std::vector<double> matrix, int n, std::vector<double>& values,
                               std::vector<std::vector<double>>& vectors);

// Why a matrix given as the correlation of its variables is none, or "" when
// it is one: a value that is not a number, an entry off the diagonal outside
// [-1, 1], a diagonal entry other than 1, two mirror entries that differ
// (beyond 1e-6), or, all these passing, an eigenvalue below zero beyond
// round-off (1e-6 of the matrix's size): a correlation matrix is positive
// semi-definite. Entries are named by row and column from 1. A square matrix
// is assumed.
std::string correlationMatrixFault(const std::vector<std::vector<double>>& R);

// The n x n eigenpairs of a general real matrix given column by column
// (LAPACK dgeev, right eigenvectors), ordered by decreasing real part (equal
// ones in LAPACK's order): values[k] the real part, vectors[k] the
// eigenvector, signed by fixEigenvectorSign. The LAPACK info (0 on success).
int orderedEigenpairs(std::vector<double> matrix, int n, std::vector<double>& values,
                      std::vector<std::vector<double>>& vectors);

#endif
