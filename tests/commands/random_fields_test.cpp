// Random-field commands: the Karhunen-Loeve expansion of an exponential
// field against the classical closed-form eigenpairs of exp(-|x-y|/b) on
// [0, L]; dimension 1 reproducing the marginal expansions; the random-field
// file written, read and written again; files that break the layout, files
// damaged or missing, and the refusals of the expansion; one expansion on
// every thread count.
#include <fcntl.h>
#include <hdf5.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "Hdf5Dataset.h"
#include "commands/stochastic.h"
#include "domain/Node.h"
#include "numerics/Parallel.h"
#include "stochastic/RandomField.h"
#include "stochastic/RandomVariable.h"

namespace {

class RandomFieldCommands : public CommandTest {};

std::vector<double> readDoubles(const std::string& file, const char* name, std::vector<hsize_t>* dims = nullptr) {
    return readDataset<double>(file, name, dims);
}

// Root of f on [a, b] by bisection (f changes sign there).
template <class F>
double bisect(F f, double a, double b) {
    for (int i = 0; i < 200; ++i) {
        const double m = 0.5 * (a + b);
        if ((f(a) < 0) == (f(m) < 0))
            a = m;
        else
            b = m;
    }
    return 0.5 * (a + b);
}

// Closed form for exp(-|x-y|/b) on [0, L] (c = 1/b): even modes from
// c - w tan(wL/2) = 0, odd modes from w + c tan(wL/2) = 0, one root in each
// interval ((k-1) pi/L, k pi/L); lambda = 2c / (w^2 + c^2).
struct Mode {
    double w, lambda;
    bool even;
};
std::vector<Mode> exponentialKernelModes(double L, double b, int count) {
    const double c = 1.0 / b;
    std::vector<Mode> modes;
    for (int k = 1; k <= count; ++k) {
        const double lo = (k - 1) * M_PI / L + 1e-12, hi = k * M_PI / L - 1e-12;
        const bool even = k % 2 == 1;
        auto f = [&](double w) {
            return even ? c * std::cos(w * L / 2) - w * std::sin(w * L / 2)
                        : w * std::cos(w * L / 2) + c * std::sin(w * L / 2);
        };
        const double w = bisect(f, lo, hi);
        modes.push_back({w, 2 * c / (w * w + c * c), even});
    }
    return modes;
}

// The field of N Gaussian variables (sigma 1) evenly on [0, L], expanded at
// order 1 with every dimension, written and read back: mu_k, the sum over
// the variables of the squared coefficient of term k, and the coefficients.
struct Expanded {
    std::vector<double> mu;
    std::vector<double> coefficients;
    std::size_t terms = 0;
};
Expanded expandExponentialField(int N, double L, double b) {
    for (int i = 0; i < N; ++i) add_random_variable_gaussian(i + 1, 0.0, 1.0, L * i / (N - 1), 0.0, 0.0);
    add_random_field_exponential(1, b);
    for (int i = 0; i < N; ++i) add_random_variable_to_random_field(i + 1, 1);
    EXPECT_EQ(Hermite_polynomial_chaos_Karhunen_Loeve_expansion(1, N, 1), 0);
    EXPECT_EQ(generate_Hermite_polynomial_chaos_karhunen_loeve_expansion_file_random_field(1, "field.h5"), 0);
    Expanded e;
    std::vector<hsize_t> dims;
    e.coefficients = readDoubles("field.h5", "PC Coefficients", &dims);
    EXPECT_EQ(dims, (std::vector<hsize_t>{static_cast<hsize_t>(N), static_cast<hsize_t>(N + 1)}));
    e.terms = dims[1];
    e.mu.assign(e.terms, 0.0);
    for (int i = 0; i < N; ++i)
        for (std::size_t k = 1; k < e.terms; ++k) e.mu[k] += std::pow(e.coefficients[i * e.terms + k], 2);
    wipe_model();
    return e;
}

}  // namespace

TEST_F(RandomFieldCommands, ExponentialFieldModesConvergeToTheClosedForm) {
    const double L = 1.0, b = 1.0;
    const std::vector<Mode> modes = exponentialKernelModes(L, b, 6);
    const double analytic[6] = {0.738811, 0.138004, 0.045088, 0.021329, 0.012279, 0.007945};
    for (int k = 0; k < 6; ++k) ASSERT_NEAR(modes[k].lambda, analytic[k], 1e-6);  // the closed form itself

    Expanded coarse, fine;
    quiet([&] { coarse = expandExponentialField(101, L, b); });
    quiet([&] { fine = expandExponentialField(201, L, b); });
    const double h101 = L / 100, h201 = L / 200;
    for (int k = 0; k < 6; ++k) {
        const double lambda = modes[k].lambda;
        const double e101 = std::fabs(h101 * coarse.mu[k + 1] - lambda) / lambda;
        const double e201 = std::fabs(h201 * fine.mu[k + 1] - lambda) / lambda;
        EXPECT_LT(e201, 0.011) << "mode " << k + 1;
        EXPECT_GT(e101 / e201, 1.9) << "mode " << k + 1;
        EXPECT_LT(e101 / e201, 2.2) << "mode " << k + 1;
        const double extrapolated = 2 * h201 * fine.mu[k + 1] - h101 * coarse.mu[k + 1];
        EXPECT_LT(std::fabs(extrapolated - lambda) / lambda, 0.0015) << "mode " << k + 1;
    }
    // The first eigenvector over sqrt(h) against the normalised cos(w (x - L/2)),
    // up to sign: coefficient i of term 1 is sqrt(mu_1) phi_1(x_i) (sigma 1).
    const double w = modes[0].w;
    const double norm = std::sqrt(L / 2 + std::sin(w * L) / (2 * w));
    const double sign = fine.coefficients[100 * fine.terms + 1] > 0 ? 1.0 : -1.0;
    for (int i = 0; i < 201; i += 10) {
        const double x = h201 * i;
        const double exact = std::cos(w * (x - L / 2)) / norm;
        const double computed = sign * fine.coefficients[i * fine.terms + 1] / std::sqrt(fine.mu[1]) / std::sqrt(h201);
        EXPECT_NEAR(computed, exact, 0.01 * exact) << "x = " << x;
    }
}

TEST_F(RandomFieldCommands, DimensionOneReproducesEachMarginalExpansion) {
    quiet([] {
        add_random_variable_lognormal(1, 2.0, 0.5, 0, 0, 0);
        add_random_variable_gamma_marginal_mean_variance_parameter(2, 3.0, 1.0, 2, 0, 0);
        add_random_variable_gaussian(3, 1.0, 0.3, 4, 0, 0);
        add_random_field_gaussian(1, 3.0);
        for (int t : {1, 2, 3}) add_random_variable_to_random_field(t, 1);
        EXPECT_EQ(Hermite_polynomial_chaos_Karhunen_Loeve_expansion(1, 1, 4), 0);
    });
    for (int t : {1, 2, 3}) {
        RandomVariable* variable = theDomain.getRandomVariable(t);
        const std::vector<double> marginal = variable->get_marginal_PC_ceoff();
        const std::vector<double> multi = variable->get_multidim_PC_coeff();
        ASSERT_EQ(multi.size(), 5u);
        // One dimension: term k is He_k of the one Gaussian, weight +1 or -1.
        const double sign = multi[1] * marginal[1] > 0 ? 1.0 : -1.0;
        for (int k = 0; k <= 4; ++k)
            EXPECT_NEAR(multi[k], std::pow(sign, k) * marginal[k], 1e-12 * (1 + std::fabs(marginal[k])))
                << "variable " << t << " term " << k;
    }
}

TEST_F(RandomFieldCommands, FileWrittenReadAndWrittenAgainHoldsTheSameDatasets) {
    quiet([] {
        add_random_variable_lognormal(1, 2.0, 0.5, 0, 0, 0);
        add_random_variable_gaussian(2, 1.0, 0.3, 3, 4, 0);
        add_random_variable_gamma_marginal_mean_variance_parameter(3, 3.0, 1.0, 6, 8, 0);
        add_random_field_exponential(7, 5.0);
        for (int t : {1, 2, 3}) add_random_variable_to_random_field(t, 7);
        EXPECT_EQ(Hermite_polynomial_chaos_Karhunen_Loeve_expansion(7, 2, 2), 0);
        EXPECT_EQ(define_random_field_Karhunen_Loeve_dimension_as_global_dimension(7, 2, 5), 0);
        EXPECT_EQ(generate_Hermite_polynomial_chaos_karhunen_loeve_expansion_file_random_field(7, "a.h5"), 0);
        wipe_model();
        EXPECT_EQ(add_random_field_with_Hermite_polynomial_chaos_Karhunen_Loeve_expansion_hdf5_file(7, "a.h5"), 0);
        EXPECT_EQ(generate_Hermite_polynomial_chaos_karhunen_loeve_expansion_file_random_field(7, "b.h5"), 0);
    });
    for (const char* name : {"PC Coefficients", "PC", "Random Field", "Random Variables", "PC Order", "PC Dimension",
                             "Index to Global Dimension", "Marginal Mean", "Marginal Variance", "Correlation",
                             "PC Variance", "Marginal Distributions", "KL Eigenvalues", "Captured Variance"}) {
        std::vector<hsize_t> da, db;
        EXPECT_EQ(readDoubles("a.h5", name, &da), readDoubles("b.h5", name, &db)) << name;
        EXPECT_EQ(da, db) << name;
    }
    EXPECT_EQ(readDoubles("a.h5", "Index to Global Dimension"), (std::vector<double>{1, 5}));
    // The restored variables carry the coefficients of the file.
    const std::vector<double> all = readDoubles("a.h5", "PC Coefficients");
    const std::vector<double>& second = theDomain.getRandomVariable(2)->get_multidim_PC_coeff();
    ASSERT_EQ(second.size(), 6u);
    for (int j = 0; j < 6; ++j) EXPECT_DOUBLE_EQ(second[j], all[6 + j]);

    // Truncated to 4 terms: each variable's first 4 coefficients, block by block.
    quiet([] {
        EXPECT_EQ(set_random_field_polynomial_chaos_terms(7, 4), 0);
        EXPECT_EQ(generate_Hermite_polynomial_chaos_karhunen_loeve_expansion_file_random_field(7, "c.h5"), 0);
    });
    std::vector<hsize_t> dims;
    const std::vector<double> truncated = readDoubles("c.h5", "PC Coefficients", &dims);
    EXPECT_EQ(dims, (std::vector<hsize_t>{3, 4}));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_DOUBLE_EQ(truncated[i * 4 + j], all[i * 6 + j]);
    EXPECT_EQ(readDoubles("c.h5", "PC Variance"), (std::vector<double>{0, 1, 1, 2}));

    // A node with one DOF per physical DOF and term.
    quiet([] { EXPECT_EQ(add_node_PC_terms_from_random_field(1, 3, 7, 0, 0, 0), 0); });
    EXPECT_EQ(theDomain.getNode(1)->getNumberDOF(), 12);
    EXPECT_EQ(theDomain.getNode(1)->getPolynomial_Chaos_Terms(), 4);
}

namespace {

// Writes a random-field file of one variable whose datasets are as a
// sound file has them, except those the case replaces.
struct Dataset {
    std::string name;
    std::vector<hsize_t> dims;
    std::vector<double> values;
    bool integer;
};
void writeFile(const std::string& path, const std::vector<Dataset>& changed) {
    std::vector<Dataset> sets = {
        {"PC Coefficients", {1, 3}, {1, 0.5, 0.1}, false},
        {"PC", {3, 1}, {0, 1, 2}, true},
        {"Random Field", {1}, {4}, true},
        {"Random Variables", {1}, {1}, true},
        {"PC Order", {1}, {2}, true},
        {"PC Dimension", {1}, {1}, true},
        {"Index to Global Dimension", {1}, {1}, true},
        {"Marginal Mean", {1}, {1}, false},
        {"Marginal Variance", {1}, {0.25}, false},
        {"Correlation", {1, 1}, {1}, false},
        {"PC Variance", {3}, {0, 1, 2}, true},
        {"Marginal Distributions", {1}, {2}, true},
    };
    for (const Dataset& c : changed)
        for (Dataset& s : sets)
            if (s.name == c.name) s = c;
    const hid_t f = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    for (const Dataset& s : sets) {
        const hid_t space = H5Screate_simple(static_cast<int>(s.dims.size()), s.dims.data(), nullptr);
        const hid_t type = s.integer ? H5T_NATIVE_INT32 : H5T_NATIVE_DOUBLE;
        const hid_t d = H5Dcreate2(f, s.name.c_str(), type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        H5Dwrite(d, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, s.values.data());
        H5Dclose(d);
        H5Sclose(space);
    }
    H5Fclose(f);
}

}  // namespace

TEST_F(RandomFieldCommands, FilesThatBreakTheLayoutAreRefused) {
    struct Case {
        Dataset changed;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"PC Order", {2}, {2, 2}, true}, "\"PC Order\""},
        {{"Random Field", {2}, {4, 4}, true}, "\"Random Field\""},
        {{"PC", {3}, {0, 1, 2}, true}, "\"PC\""},
        {{"PC Dimension", {1}, {0}, true}, "\"PC Dimension\" is not positive"},
        // The global dimensions are numbered from 1 (an earlier build wrote
        // 0 and negative ones as given).
        {{"Index to Global Dimension", {1}, {0}, true},
         "bad.h5: its \"Index to Global Dimension\" gives local dimension 1 the global dimension 0, which names no "
         "dimension: the global dimensions are numbered from 1"},
        {{"Index to Global Dimension", {1}, {-4}, true}, "the global dimension -4, which names no dimension"},
        {{"Correlation", {1}, {1}, false}, "\"Correlation\""},
        {{"PC Coefficients", {1, 2}, {1, 0.5}, false}, "\"PC\""},
        {{"Marginal Variance", {0}, {}, false}, "\"Marginal Variance\""},
        {{"Random Field", {1}, {5}, true},
         "bad.h5: it holds random field No 5, not No 4: give the file written for random field No 4, or the number of "
         "the field it holds"},
        // The line the language gives an unknown class, then which one.
        {{"Marginal Distributions", {1}, {7}, true},
         " Undefined marginal distribution type with class tag: 7\nError: (add random field with Hermite polynomial "
         "chaos karhunen Loeve expansion hdf5_file) random variable No 1 of the file has the marginal distribution 7"},
    };
    for (const Case& c : cases) {
        writeFile("bad.h5", {c.changed});
        const std::string said = quiet([&] {
            EXPECT_EQ(add_random_field_with_Hermite_polynomial_chaos_Karhunen_Loeve_expansion_hdf5_file(4, "bad.h5"), -1);
        });
        EXPECT_NE(said.find(c.message), std::string::npos) << c.changed.name << ": " << said;
        EXPECT_NE(said.find("random field No 4 is not set up from"), std::string::npos);
        // Nothing of the file reached the field or the model.
        EXPECT_TRUE(theDomain.getRandomVariables()->empty()) << c.changed.name;
        ASSERT_NE(theDomain.getRandomField(4), nullptr);
        EXPECT_FALSE(theDomain.getRandomField(4)->get_Is_PC_KL_computed());
        quiet([] { remove_random_field(4); });
    }
    // A sound file restores the field; the file stays untouched (read-only).
    writeFile("good.h5", {});
    std::filesystem::permissions("good.h5", std::filesystem::perms::owner_read);
    quiet([] { EXPECT_EQ(add_random_field_with_Hermite_polynomial_chaos_Karhunen_Loeve_expansion_hdf5_file(4, "good.h5"), 0); });
    EXPECT_EQ(theDomain.getRandomVariable(1)->get_multidim_PC_coeff(), (std::vector<double>{1, 0.5, 0.1}));
    EXPECT_EQ(theDomain.getRandomVariable(1)->get_distribution_class_tag(), 2);
    // The expansion makes a new field of its number from the file: a field
    // of the number refuses it before the file is read, and makes nothing.
    {
        const std::size_t variables = theDomain.getRandomVariables()->size();
        const std::string said =
            quiet([] { EXPECT_EQ(Hermite_polynomial_chaos_Karhunen_Loeve_expansion_hdf5_input(4, 1, 2, "good.h5"), -1); });
        EXPECT_NE(said.find("a random field 4 exists already"), std::string::npos) << said;
        EXPECT_EQ(said.find("Hermite PC-KL expansion"), std::string::npos) << said;
        EXPECT_EQ(theDomain.getRandomVariables()->size(), variables);
    }
    quiet([] { remove_random_field(4); });
    // The expansion from the same file checks tag, order and dimension.
    struct Mismatch {
        int tag, dimension, order, fe_nodes;
        std::string message;
    };
    for (const Mismatch& m : std::vector<Mismatch>{
             {5, 1, 2, 1, "Random field tag is not consistent"},
             {4, 1, 3, 1, "PC order is not consistent"},
             {4, 2, 2, 1, "PC dimension is not consistent"},
             {4, 1, 2, 2, "has not been implemented for number_of_FE_nodes > dimension yet."}}) {
        const std::string said = quiet([&] {
            EXPECT_EQ(Hermite_polynomial_chaos_Karhunen_Loeve_expansion_inverse_order_hdf5_input_FE_nodes(
                          m.tag, m.dimension, m.order, 1, "good.h5", m.fe_nodes),
                      -1);
        });
        EXPECT_NE(said.find(m.message), std::string::npos) << said;
        EXPECT_NE(said.find("Failed to perform Hermite polynomial chaos and Karhunen-Loeve expansion"),
                  std::string::npos);
    }
    quiet([] { EXPECT_EQ(Hermite_polynomial_chaos_Karhunen_Loeve_expansion_hdf5_input(9, 1, 2, "good.h5"), -1); });
    // The other two readers of the file's dimension map refuse a global
    // dimension below 1 as well.
    writeFile("mapped.h5", {{"Index to Global Dimension", {1}, {-4}, true}});
    for (const auto& read : std::vector<std::function<int()>>{
             [] { return add_random_field_with_Hermite_polynomial_chaos_hdf5_file(4, "mapped.h5"); },
             [] { return Hermite_polynomial_chaos_Karhunen_Loeve_expansion_hdf5_input(4, 1, 2, "mapped.h5"); }}) {
        const std::string said = quiet([&] { EXPECT_EQ(read(), -1); });
        EXPECT_NE(said.find("mapped.h5: its \"Index to Global Dimension\" gives local dimension 1 the global "
                            "dimension -4"),
                  std::string::npos)
            << said;
        quiet([] { remove_random_field(4); });
    }
    // Expanded from the file, under a free number, with new variables 2 on.
    writeFile("input.h5", {{"Random Field", {1}, {9}, true}});
    const std::string said =
        quiet([] { EXPECT_EQ(Hermite_polynomial_chaos_Karhunen_Loeve_expansion_hdf5_input(9, 1, 2, "input.h5"), 0); });
    EXPECT_NE(said.find("Hermite PC-KL expansion for random field # 9 with hdf5 input file."), std::string::npos);
    EXPECT_EQ(theDomain.getRandomField(9)->get_random_variable_tags(), (std::vector<int>{2}));
}

// A random-field file cut short (a copy that did not finish) or missing is
// refused with a line that says which, not with the HDF5 library's
// diagnostic stack.
TEST_F(RandomFieldCommands, DamagedOrMissingFilesAreRefusedInPlainWords) {
    writeFile("whole.h5", {});
    std::filesystem::copy_file("whole.h5", "cut.h5", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file("cut.h5", std::filesystem::file_size("whole.h5") / 2);
    std::filesystem::remove("none.h5");
    // A file that a writer holds: the library locks what it writes (flock),
    // and a lock on another open file of the same process conflicts as one
    // of another process does.
    std::filesystem::copy_file("whole.h5", "held.h5", std::filesystem::copy_options::overwrite_existing);
    const int held = ::open("held.h5", O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    struct Case {
        const char* file;
        const char* message;
    };
    for (const Case c : {Case{"cut.h5", "cut.h5: the file is there but is not a readable HDF5 file: it is damaged or "
                                        "cut short"},
                         Case{"none.h5", "none.h5: no such file"},
                         Case{"held.h5", "held.h5: the file is open for writing in another program or run, which "
                                         "holds it locked"}}) {
        const std::string said = quiet([&] {
            EXPECT_EQ(add_random_field_with_Hermite_polynomial_chaos_Karhunen_Loeve_expansion_hdf5_file(4, c.file), -1);
        });
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_EQ(said.find("HDF5-DIAG"), std::string::npos) << said;
        EXPECT_NE(said.find("random field No 4 is not set up from"), std::string::npos) << said;
        quiet([] { remove_random_field(4); });
    }
    ::close(held);
    quiet([] { EXPECT_EQ(add_random_field_with_Hermite_polynomial_chaos_Karhunen_Loeve_expansion_hdf5_file(4, "whole.h5"), 0); });
}

TEST_F(RandomFieldCommands, ExpansionRefusalsLeaveTheFieldAsItWas) {
    quiet([] {
        for (int t = 1; t <= 3; ++t) add_random_variable_gaussian(t, 0.0, 1.0, t, 0, 0);
        add_random_variable_gaussian(4, 0.0, 1.0, 2, 0, 0);
        add_random_field_exponential(1, 2.0);
        for (int t = 1; t <= 3; ++t) add_random_variable_to_random_field(t, 1);
        add_random_field_with_dimension_order(2, 2, 2);
        add_random_variable_to_random_field(1, 2);
        add_random_variable_to_random_field(2, 2);
        add_random_field_gaussian(3, 1.0);
    });
    struct Case {
        int field, dimension, order, inverse_order, fe_nodes;
        std::string message;
    };
    const std::vector<Case> cases = {
        {1, 2, 0, 1, 1, "the order must be at least 1"},
        {1, 2, 2, 0, 1, "the inverse order must lie between 1 and the order"},
        {1, 2, 2, 3, 1, "the inverse order must lie between 1 and the order"},
        {1, 4, 2, 1, 1, "the dimension exceeds the number of random variables"},
        {1, 2, 2, 1, 5, "Random variables must be defined at each FE node."},
        {1, 1, 2, 1, 3, "can be used for Gaussian correlation only."},
        // A plain field: its mapping is 2 long; dimension 1 does not match.
        {2, 1, 2, 1, 1, "the global dimension mapping held does not match"},
        {3, 1, 1, 1, 1, "There is not any random variable defined within random field # 3"},
    };
    for (const Case& c : cases) {
        const std::string said = quiet([&] {
            EXPECT_EQ(Hermite_polynomial_chaos_Karhunen_Loeve_expansion_inverse_order_FE_nodes(
                          c.field, c.dimension, c.order, c.inverse_order, c.fe_nodes),
                      -1);
        });
        EXPECT_NE(said.find(c.message), std::string::npos) << c.message << " | " << said;
        RandomField* field = theDomain.getRandomField(c.field);
        EXPECT_FALSE(field->get_Is_PC_KL_computed());
        if (c.field == 1) {
            EXPECT_EQ(field->get_num_PCterms(), 0);
            EXPECT_TRUE(field->get_KL_dimension_global_index().empty());
        }
    }
    // Variables not increasing along a Gaussian field in finite-element mode.
    quiet([] {
        add_random_field_gaussian(5, 1.0);
        for (int t : {1, 3, 2}) add_random_variable_to_random_field(t, 5);
    });
    std::string said = quiet([] {
        EXPECT_EQ(Hermite_polynomial_chaos_Karhunen_Loeve_expansion_inverse_order_FE_nodes(5, 2, 1, 1, 3), -1);
    });
    EXPECT_NE(said.find("must stand at increasing coordinates"), std::string::npos) << said;
    // The exponential kernel keeps every mode positive: full dimension passes.
    said = quiet([] { EXPECT_EQ(Hermite_polynomial_chaos_Karhunen_Loeve_expansion(1, 3, 2), 0); });
    EXPECT_NE(said.find("with dimension 3 ordrer 2."), std::string::npos);
    // A correlation read from files with eigenvalues 3, 1e-6 and -3.3e-7
    // (a matrix of rank 2 written to six digits): the third mode has no
    // real weight. One of eigenvalue -0.8 (entries 0.9 and -0.9) is no
    // correlation matrix and is refused with its file.
    std::ofstream("means.txt") << "0 0 0\n";
    std::ofstream("sd.txt") << "1\n1\n1\n";
    std::ofstream("corr.txt") << "// rows\n1 1 0.999999\n1 1 1\n0.999999 1 1\n";
    std::ofstream("indefinite.txt") << "// rows\n1 0.9 -0.9\n0.9 1 0.9\n-0.9 0.9 1\n";
    std::ofstream("short.txt") << "1 0.9 -0.9\n0.9 1\n-0.9 0.9 1\n";
    said = quiet([] {
        EXPECT_EQ(add_random_field_gaussian_marginal_and_correlation_input(6, "means.txt", "sd.txt", "short.txt"), -1);
        EXPECT_EQ(add_random_field_gaussian_marginal_and_correlation_input(9, "means.txt", "sd.txt", "indefinite.txt"),
                  -1);
        EXPECT_EQ(add_random_field_gaussian_marginal_and_correlation_input(7, "means.txt", "sd.txt", "corr.txt"), 0);
    });
    EXPECT_NE(said.find("Error: (add random field with Gaussian distribution) random field # 6: the files hold 3 means "
                        "(\"means.txt\"), 3 standard deviations (\"sd.txt\") and 3 correlation rows (\"short.txt\", "
                        "each of as many values as means): file \"short.txt\", line 2 holds 2 values, where a row holds "
                        "one for each of the 3 means"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("indefinite.txt holds no correlation matrix: it is not positive semi-definite: its least "
                        "eigenvalue is -0.8"),
              std::string::npos)
        << said;
    EXPECT_EQ(theDomain.getRandomField(7)->get_random_variable_tags(), (std::vector<int>{5, 6, 7}));
    said = quiet([] { EXPECT_EQ(Hermite_polynomial_chaos_Karhunen_Loeve_expansion(7, 3, 1), -1); });
    EXPECT_NE(said.find("retained eigenvalue 3 of random field # 7"), std::string::npos) << said;
    // Two modes are positive; the basis and mapping of that expansion are
    // then held, and another dimension is refused.
    quiet([] { EXPECT_EQ(Hermite_polynomial_chaos_Karhunen_Loeve_expansion(7, 2, 1), 0); });
    said = quiet([] { EXPECT_EQ(Hermite_polynomial_chaos_Karhunen_Loeve_expansion(7, 1, 1), -1); });
    EXPECT_NE(said.find("held does not match"), std::string::npos) << said;
    // Kernel lengths not above 0, and PC counts below 1, are refused.
    said = quiet([] {
        EXPECT_EQ(add_random_field_triangular(8, 0.0), -1);
        EXPECT_EQ(add_random_field_exponential(8, -1.0), -1);
    });
    EXPECT_NE(said.find("correlation_length must be positive (correlation_length = 0 m)"), std::string::npos) << said;
    EXPECT_NE(said.find("correlation_length must be positive (correlation_length = -1 m)"), std::string::npos) << said;
    EXPECT_EQ(theDomain.getRandomField(8), nullptr);
    said = quiet([] {
        EXPECT_EQ(set_random_field_polynomial_chaos_terms(1, 0), -1);
        EXPECT_EQ(add_random_field_uncorrelated(8), 0);
        EXPECT_EQ(add_node_PC_terms_from_random_field(1, 3, 8, 0, 0, 0), -1);
    });
    EXPECT_EQ(theDomain.getNode(1), nullptr);
}

// A basis of order 13 has term variances beyond the int range (13!): a file
// that holds them as doubles reads whole, and the writer writes them as
// doubles again; a file of lower order keeps its variances as 32-bit ints.
TEST_F(RandomFieldCommands, HighOrderVariancesReadAndWrittenWhole) {
    std::vector<double> coefficients(14, 0.0), rows(14), variances(14, 0.0);
    coefficients[0] = 1.0;
    coefficients[1] = 0.5;
    for (int k = 0; k < 14; ++k) rows[static_cast<std::size_t>(k)] = k;
    for (int k = 1; k < 14; ++k) variances[static_cast<std::size_t>(k)] = ::fact(k);
    writeFile("a.h5", {{"PC Coefficients", {1, 14}, coefficients, false},
                       {"PC", {14, 1}, rows, true},
                       {"PC Order", {1}, {13}, true},
                       {"PC Variance", {14}, variances, false}});
    quiet([] {
        EXPECT_EQ(add_random_field_with_Hermite_polynomial_chaos_Karhunen_Loeve_expansion_hdf5_file(4, "a.h5"), 0);
        EXPECT_EQ(generate_Hermite_polynomial_chaos_karhunen_loeve_expansion_file_random_field(4, "b.h5"), 0);
    });
    EXPECT_EQ(theDomain.getRandomField(4)->get_PC_basis_variance(), variances);
    EXPECT_EQ(theDomain.getRandomField(4)->get_PC_basis_variance()[13], 6227020800.0);
    EXPECT_EQ(datasetClass("b.h5", "PC Variance"), H5T_FLOAT);
    EXPECT_EQ(readDoubles("b.h5", "PC Variance"), variances);

    // Order 2 (the fixture's own file, variances as ints): ints again.
    writeFile("c.h5", {});
    quiet([] {
        wipe_model();
        EXPECT_EQ(add_random_field_with_Hermite_polynomial_chaos_Karhunen_Loeve_expansion_hdf5_file(4, "c.h5"), 0);
        EXPECT_EQ(generate_Hermite_polynomial_chaos_karhunen_loeve_expansion_file_random_field(4, "d.h5"), 0);
    });
    EXPECT_EQ(datasetClass("d.h5", "PC Variance"), H5T_INTEGER);
    EXPECT_EQ(readDoubles("d.h5", "PC Variance"), (std::vector<double>{0, 1, 2}));
}

// The expansion is the same on every thread count, and each dimension's
// first-order term has its entry of largest magnitude positive, the first
// of those equal but for round-off (every variable has the same marginal,
// so that term is the eigenvector times one scale). Two fields of lognormal
// variables (mean 30, sd 9) under an exponential kernel:
//   - that of examples/random_field.zuv, eleven variables one metre apart
//     down a column, 5 m, five dimensions at order 3: its correlation is
//     symmetric about the middle of the column, so every eigenvector is even
//     or odd about it, and an odd one has two entries of largest magnitude,
//     equal but for round-off: the BLAS on another thread count gave them
//     the other way round, and the expansion another sign;
//   - nine variables on a 3 x 3 grid of 1 m in a plane, 2 m, four dimensions
//     at order 2: the grid is symmetric about its two axes and its
//     diagonals, so the second and third eigenvalues are one (the field's
//     slopes along x and along y), and the solver's two eigenvectors were
//     any orthonormal pair of their eigenspace, turned by round-off: on 2
//     threads and more the realisations of one seed came out up to 50 MPa
//     from those of 1 thread. The expansion takes the pair the eigenspace
//     fixes, whatever the pair the solver gave.
TEST_F(RandomFieldCommands, TheExpansionIsTheSameOnEveryThreadCount) {
    struct ThreadCount {
        int before = parallel::threads();
        ~ThreadCount() { parallel::setThreads(before); }
    } restore;
    struct Field {
        const char* name;
        std::vector<std::array<double, 3>> points;
        double length;
        int dimensions, order, terms;
    };
    std::vector<Field> fields = {{"column", {}, 5.0, 5, 3, 56}, {"grid", {}, 2.0, 4, 2, 15}};
    for (int i = 0; i <= 10; ++i) fields[0].points.push_back({0.0, 0.0, -1.0 * i});
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) fields[1].points.push_back({1.0 * i, 1.0 * j, 0.0});
    for (const Field& field : fields) {
        SCOPED_TRACE(field.name);
        const int N = static_cast<int>(field.points.size()), D = field.dimensions, T = field.terms;
        std::vector<double> first;
        std::vector<int> exponents;
        std::vector<hsize_t> dims, pcDims;
        for (const int threads : {1, 2, 3, 8, 16}) {
            SCOPED_TRACE(threads);
            parallel::setThreads(threads);
            const std::string file = std::string("field_") + field.name + "_" + std::to_string(threads) + ".h5";
            quiet([&] {
                for (int i = 0; i < N; ++i)
                    add_random_variable_lognormal(i + 1, 30.0, 9.0, field.points[i][0], field.points[i][1],
                                                  field.points[i][2]);
                add_random_field_exponential(1, field.length);
                for (int i = 1; i <= N; ++i) add_random_variable_to_random_field(i, 1);
                EXPECT_EQ(Hermite_polynomial_chaos_Karhunen_Loeve_expansion(1, D, field.order), 0);
                EXPECT_EQ(generate_Hermite_polynomial_chaos_karhunen_loeve_expansion_file_random_field(1, file.c_str()),
                          0);
                wipe_model();
            });
            const std::vector<double> c = readDoubles(file, "PC Coefficients", &dims);
            ASSERT_EQ(dims, (std::vector<hsize_t>{static_cast<hsize_t>(N), static_cast<hsize_t>(T)}));
            if (threads == 1) {
                first = c;
                exponents = readDataset<int>(file, "PC", &pcDims);
                ASSERT_EQ(pcDims, (std::vector<hsize_t>{static_cast<hsize_t>(T), static_cast<hsize_t>(D)}));
                continue;
            }
            double largest = 0.0, apart = 0.0;
            for (std::size_t k = 0; k < c.size(); ++k) {
                largest = std::max(largest, std::fabs(first[k]));
                apart = std::max(apart, std::fabs(c[k] - first[k]));
            }
            EXPECT_LT(apart, 1e-9 * largest);
        }
        for (int dimension = 0; dimension < D; ++dimension) {
            SCOPED_TRACE(dimension);
            int term = -1;
            for (int j = 0; j < T; ++j) {
                int order = 0;
                for (int d = 0; d < D; ++d) order += exponents[j * D + d];
                if (order == 1 && exponents[j * D + dimension] == 1) term = j;
            }
            ASSERT_GE(term, 0);
            double largest = 0.0;
            for (int i = 0; i < N; ++i) largest = std::max(largest, std::fabs(first[i * T + term]));
            int chosen = 0;
            while (std::fabs(first[chosen * T + term]) < (1.0 - 1e-6) * largest) ++chosen;
            EXPECT_GT(first[chosen * T + term], 0.0) << "variable " << chosen + 1;
        }
    }
}


// The empty lines of a correlation file are rows of no values: each is
// named, and deleting them is advised only where they are rows too many
// (an empty line where a row is missing said "delete it"; three empty
// last lines named the first alone).
TEST_F(RandomFieldCommands, EveryEmptyCorrelationRowIsNamedAndDeletedOnlyWhereItIsTooMany) {
    std::ofstream("means.txt") << "0 0 0\n";
    std::ofstream("sd.txt") << "1\n1\n1\n";
    const struct {
        const char* name;
        const char* rows;
        const char* said;  // after "file \"corr.txt\", "
        bool deleted;      // whether the message says to delete the lines
    } cases[] = {
        {"a row missing", "1 0.5 0.25\n\n0.25 0.5 1\n",
         "line 2 is empty, a correlation row of no values (an empty or blank line is a row), where a row of 3 values "
         "is missing: write the row there;",
         false},
        {"two rows missing", "1 0.5 0.25\n\n\n",
         "lines 2 and 3 are empty, correlation rows of no values (an empty or blank line is a row), where rows of 3 "
         "values are missing: write the rows there;",
         false},
        {"three empty last lines", "1 0.5 0.25\n0.5 1 0.5\n0.25 0.5 1\n\n \t\n\n",
         "lines 4, 5 and 6 are empty, correlation rows of no values (an empty or blank line is a row): delete them;",
         true},
        {"a blank line between the rows", "1 0.5 0.25\n\n0.5 1 0.5\n0.25 0.5 1\n",
         "line 2 is empty, a correlation row of no values (an empty or blank line is a row): delete it;", true},
        {"an empty line where a row is missing and one too many", "1 0.5 0.25\n\n\n0.25 0.5 1\n",
         "lines 2 and 3 are empty, correlation rows of no values (an empty or blank line is a row); give one of each "
         "for every variable",
         false},
    };
    int tag = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream("corr.txt") << c.rows;
        const int number = tag++;
        const std::string said = quiet([&] {
            EXPECT_EQ(add_random_field_gaussian_marginal_and_correlation_input(number, "means.txt", "sd.txt", "corr.txt"),
                      -1);
        });
        EXPECT_NE(said.find(std::string("file \"corr.txt\", ") + c.said), std::string::npos) << said;
        EXPECT_EQ(said.find("delete") != std::string::npos, c.deleted) << said;
    }
}
