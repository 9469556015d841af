// Word and list helpers of the command layer, and the file helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <hdf5.h>

#include "CommandFixture.h"
#include "commands/helpers.h"
#include "commands/session.h"
#include "language/expressions.h"

namespace {

using Helpers = CommandTest;

// Takes ownership of the Number that a helper returns by bare pointer, so a caller passes the
// result straight in and must not delete it or use it afterwards.
double number_of(Number* n)
{
    std::unique_ptr<Number> owned(n);
    return owned->value().Getvalue();
}

// Reads in binary so that the comparison is of exact bytes. A file that does not open gives an
// empty string, not an error.
std::string read(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// Each word goes to both helpers, and -100 is the answer for a word the helper does not take: "x"
// is axis 1 but no force. Case matters, since "Fx" is force 1 while "fx" is neither.
TEST_F(Helpers, WordsToNumbersAndUnitChecks)
{
    struct Case {
        const char* word;
        double force;
        double axis;
    } const cases[] = {
        {"Fx", 1, -100}, {"Mz", 6, -100}, {"F_fluid_y", fluid_dof_mark + 6, -100}, {"x", -100, 1}, {"z", -100, 3}, {"fx", -100, -100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(number_of(force2number(c.word)), c.force) << c.word;
        EXPECT_EQ(number_of(axis2number(c.word)), c.axis) << c.word;
    }
    EXPECT_EQ(force2signature("F_fluid_y"), static_cast<UnitChecker>(isForce));
    EXPECT_EQ(force2signature("Mz"), static_cast<UnitChecker>(isTorque));
    EXPECT_EQ(dof2stiffnesschecker("rx"), static_cast<UnitChecker>(isTorque));
    EXPECT_EQ(bardet_type_parse("UNDRAINED_SIMPLE_SHEAR_LOADING_STRAIN_CONTROL"), 5);
    EXPECT_EQ(bardet_type_parse("drained_triaxial_loading_stress_control"), -1);
    // The second argument counts significant digits, not decimals: 12e6 at two digits becomes
    // 1.2e+07.
    EXPECT_EQ(to_short_string(1.0 / 3.0, 2), "0.33");
    EXPECT_EQ(to_short_string(12e6, 2), "1.2e+07");
}

TEST_F(Helpers, ListsSplitAtCommasAndBlanksAndStopAtTheFirstBadWord)
{
    EXPECT_EQ(splitString2vector("1, 2,3"), (std::vector<double>{1, 2, 3}));
    // The bad word ends the list without an error, so the 4 after it is lost while 1 and 2 are
    // kept.
    EXPECT_EQ(splitString2vector("1,2,x,4"), (std::vector<double>{1, 2}));
    EXPECT_TRUE(splitString2vector("").empty());
    // An integer list keeps the 2 of "2.5" and stops at the rest of that word, so 7 is never
    // reached.
    EXPECT_EQ(splitIntString2vector("4 2.5 7"), (std::vector<int>{4, 2}));
    EXPECT_EQ(h5cxx::splitString2string("a.h5, b.h5 c.h5"), (std::vector<std::string>{"a.h5", "b.h5", "c.h5"}));
    EXPECT_EQ(h5cxx::splitString2float("0.5,x"), (std::vector<float>{0.5f}));
}

TEST_F(Helpers, MatricesAndVariance)
{
    const auto half = h5cxx::mat_mul_scalar({{2, 4, 6}, {8, 10, 12}}, 0.5f);
    EXPECT_EQ(half, (std::vector<std::vector<float>>{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(h5cxx::mat_add_mat({{1, 2}}, {{3, 4}}), (std::vector<std::vector<float>>{{4, 6}}));
    EXPECT_DOUBLE_EQ(variance_computation({1, 1, 2}, {3, 1, 2}), 18.0);
    // Empty lists give zero, not a NaN from a division by no elements.
    EXPECT_DOUBLE_EQ(variance_computation({}, {}), 0.0);
}

TEST_F(Helpers, ShearStrainOfAShearStressUnderIsotropicStiffness)
{
    // D = lambda d_ij d_kl + G (d_ik d_jl + d_il d_jk): the shear stress tau
    // gives the tensorial strain tau / (2 G).
    const double lambda = 3.0e6, G = 2.0e6;
    DTensor4 D(3, 3, 3, 3, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l)
                    D(i, j, k, l) = lambda * (i == j) * (k == l) + G * ((i == k) * (j == l) + (i == l) * (j == k));
    // The lambda term is zero off the diagonal, and the two equal shear strains each contribute G,
    // so tau = 2 G times the strain: 1000 / 4e6 = 2.5e-4.
    EXPECT_DOUBLE_EQ(stress2strain(1.0e3, D), 1.0e3 / (2.0 * G));
}

// copy_file returns 1 on success and 0 on failure. A failed copy must leave the target's old
// bytes, so the return value alone is not enough and the contents are read back each time.
TEST_F(Helpers, CopyFileKeepsTheDestinationWhenTheSourceIsMissingAndTheFileCopiedOntoItself)
{
    std::ofstream("source.bin") << "new contents";
    std::ofstream("target.bin") << "old contents";
    testing::internal::CaptureStderr();
    EXPECT_EQ(h5cxx::copy_file("missing.bin", "target.bin"), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(read("target.bin"), "old contents");
    // Truncating the target before reading would empty the source here, as both names are one
    // file.
    EXPECT_EQ(h5cxx::copy_file("source.bin", "source.bin"), 1);
    EXPECT_EQ(read("source.bin"), "new contents");
    EXPECT_EQ(h5cxx::copy_file("source.bin", "target.bin"), 1);
    EXPECT_EQ(read("target.bin"), "new contents");
}

TEST_F(Helpers, HDF5FilesAndIntegerDatasets)
{
    const hid_t file = H5Fcreate("data.h5", H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    const int values[3] = {4, 5, 6};
    // Both shapes hold three elements, so the one values buffer fills either; the scalar takes
    // only its first, 4.
    const hsize_t three = 3, two[2] = {1, 3};
    auto write = [&](const char* name, int rank, const hsize_t* dims) {
        const hid_t space = rank == 0 ? H5Screate(H5S_SCALAR) : H5Screate_simple(rank, dims, nullptr);
        const hid_t set = H5Dcreate2(file, name, H5T_NATIVE_INT, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        H5Dwrite(set, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values);
        H5Dclose(set);
        H5Sclose(space);
    };
    write("scalar", 0, nullptr);
    write("list", 1, &three);
    write("table", 2, two);
    H5Gclose(H5Gcreate2(file, "group", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    EXPECT_TRUE(pathExists(file, "list"));
    EXPECT_FALSE(pathExists(file, "group/none"));
    // Closed before the helpers below open the file by name, so they do not meet it still open for
    // writing.
    H5Fclose(file);

    EXPECT_EQ(read_1Darrayint_from_hdf5("data.h5", "scalar"), (std::vector<int>{4}));
    EXPECT_EQ(read_1Darrayint_from_hdf5("data.h5", "list"), (std::vector<int>{4, 5, 6}));
    testing::internal::CaptureStderr();
    // The 1 by 3 table holds as many values as the list, yet its rank of two is refused: the
    // result is empty, not flattened.
    EXPECT_TRUE(read_1Darrayint_from_hdf5("data.h5", "table").empty());
    EXPECT_EQ(check_if_HDF5_file_exist("helpers_test_none.h5"), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("table dataset should be scalar or at most 1-D"), std::string::npos);
    EXPECT_NE(err.find("Unable to open HDF5 file: helpers_test_none.h5"), std::string::npos);
    EXPECT_EQ(check_if_HDF5_file_exist("data.h5"), 1);
    EXPECT_TRUE(check_dataset_exist("data.h5", "list"));
    // The name exists but is a group, so finding a link is not enough to count as a dataset.
    EXPECT_FALSE(check_dataset_exist("data.h5", "group"));
    EXPECT_FALSE(check_dataset_exist("data.h5", "none"));
}
