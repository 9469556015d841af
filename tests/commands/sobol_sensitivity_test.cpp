// Sensitivity groups and the Sobol analysis. The analysis reads a result
// file fixture holding the exact Hermite coefficients of the Ishigami
// function in standard Gaussian inputs, f = sin x1 + a sin^2 x2 + b x3^4 sin x1,
// whose variances have closed forms: with s = (1 - e^-2)/2,
// V1 = (1 + 3b)^2 s, V2 = a^2 ((3 - 4e^-2 + e^-8)/8 - s^2), V13 = 96 b^2 s.
#include <hdf5.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "Hdf5Dataset.h"
#include "commands/stochastic.h"
#include "domain/Domain.h"
#include "stochastic/RandomField.h"

namespace {

class Sensitivity : public CommandTest {};

// A result file with the node datasets the analysis reads: node `node`
// with `dofs` DOFs from row 0; displacement and acceleration histories of
// rows x steps values, row-major.
void writeResultFile(const std::string& path, int node, int dofs, const std::vector<double>& displacements,
                     const std::vector<double>& accelerations, hsize_t steps) {
    const hid_t f = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    H5Gclose(H5Gcreate2(f, "Model", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    H5Gclose(H5Gcreate2(f, "Model/Nodes", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    auto write = [&](const char* name, hid_t type, std::vector<hsize_t> dims, const void* data) {
        const hid_t space = H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr);
        const hid_t d = H5Dcreate2(f, name, type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        if (H5Sget_simple_extent_npoints(space) > 0) H5Dwrite(d, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, data);
        H5Dclose(d);
        H5Sclose(space);
    };
    std::vector<int> count(static_cast<std::size_t>(node + 1), -1), first(static_cast<std::size_t>(node + 1), -1);
    count.back() = dofs;
    first.back() = 0;
    write("Model/Nodes/Number_of_DOFs", H5T_NATIVE_INT, {count.size()}, count.data());
    write("Model/Nodes/Index_to_Generalized_Displacements", H5T_NATIVE_INT, {first.size()}, first.data());
    const hsize_t rows = steps == 0 ? 0 : displacements.size() / steps;
    write("Model/Nodes/Generalized_Displacements", H5T_NATIVE_DOUBLE, {rows, steps}, displacements.data());
    write("Model/Nodes/Generalized_Accelerations", H5T_NATIVE_DOUBLE, {rows, steps}, accelerations.data());
    H5Fclose(f);
}

double fact(int n) { return std::tgamma(n + 1.0); }

// Coefficient of He_k1(x1) He_k2(x2) He_k3(x3) in the Ishigami function:
// sin x = e^-1/2 sum_{k odd} (-1)^((k-1)/2) He_k / k!,
// cos 2x = e^-2 sum_{k even} (-1)^(k/2) 2^k He_k / k!, x^4 = He_4 + 6 He_2 + 3.
double ishigami(int k1, int k2, int k3, double a, double b) {
    if (k1 > 0 && k2 == 0) {
        if (k1 % 2 == 0) return 0.0;
        const double s = std::exp(-0.5) * ((k1 - 1) / 2 % 2 == 0 ? 1.0 : -1.0) / fact(k1);
        const double x4 = k3 == 0 ? 3.0 : k3 == 2 ? 6.0 : k3 == 4 ? 1.0 : 0.0;
        return s * ((k3 == 0 ? 1.0 : 0.0) + b * x4);
    }
    if (k1 == 0 && k3 == 0) {
        if (k2 % 2 != 0) return 0.0;
        const double cos2 = std::exp(-2.0) * (k2 / 2 % 2 == 0 ? 1.0 : -1.0) * std::pow(2.0, k2) / fact(k2);
        return (k2 == 0 ? a / 2 : 0.0) - a / 2 * cos2;
    }
    return 0.0;
}

TEST_F(Sensitivity, IshigamiGroupsMatchTheClosedForm) {
    const double a = 7.0, b = 0.1;
    ASSERT_EQ(quiet([] { ASSERT_EQ(add_random_field_with_dimension_order(1, 3, 10), 0); }), "");
    RandomField& field = *theDomain.getRandomField(1);
    const std::vector<int>& rows = field.get_PC_info();
    const int P = field.get_num_PCterms();
    ASSERT_EQ(P, 286);
    // Node 4, direction ux: the coefficients at step 2 of 3 (step 1 half of
    // them); direction uy and the accelerations elsewhere.
    const std::size_t steps = 3, uP = static_cast<std::size_t>(P);
    std::vector<double> disp(3 * uP * steps, 0.0), acc(3 * uP * steps, 0.0);
    for (std::size_t k = 0; k < uP; ++k) {
        const double c = ishigami(rows[3 * k], rows[3 * k + 1], rows[3 * k + 2], a, b);
        disp[k * steps + 1] = 0.5 * c;
        disp[k * steps + 2] = c;
        disp[(uP + k) * steps + 1] = 9 * c;  // uy
        acc[k * steps + 1] = -2 * c;         // largest at step 1
        acc[k * steps + 2] = c;
    }
    writeResultFile("run.h5", 4, 3 * P, disp, acc, steps);
    {
        std::ofstream("g2.txt") << "// dimension two\n2\n";
        std::ofstream("g23.txt") << "3\n2\n";
        std::ofstream("g1.txt") << "1";
        std::ofstream("g3.txt") << "3 (dimension three)\n";
    }
    ASSERT_EQ(define_sensitivity_dimension_group_from_file(1, "g1.txt"), 0);
    ASSERT_EQ(define_sensitivity_dimension_group_from_file(2, "g2.txt"), 0);
    ASSERT_EQ(define_sensitivity_dimension_group_from_file(3, "g3.txt"), 0);
    ASSERT_EQ(define_sensitivity_dimension_group_from_file(23, "g23.txt"), 0);
    ASSERT_EQ(define_sensitivity_dimension_group_from_random_field(-2, 1), 0);
    ASSERT_EQ(quiet([] { ASSERT_EQ(sobol_sensitivity_analysis(4, 1, 1, "run.h5", "sobol.h5"), 0); }), "");

    const double s = (1 - std::exp(-2.0)) / 2, V1 = (1 + 3 * b) * (1 + 3 * b) * s,
                 V2 = a * a * ((3 - 4 * std::exp(-2.0) + std::exp(-8.0)) / 8 - s * s), V13 = 96 * b * b * s,
                 V = V1 + V2 + V13;
    struct Group {
        int tag;
        double closedForm, stated;
    };
    const std::vector<Group> groups = {{1, (V1 + V13) / V, 0.162546},
                                       {2, V2 / V, 0.837454},
                                       {3, V13 / V, 0.058884},
                                       {23, (V2 + V13) / V, 0.896339},
                                       {-2, 1.0, 1.0}};
    for (const char* quantity : {"Generalized_Displacements_Sensitivity", "Generalized_Accelerations_Sensitivity"}) {
        const std::string q = quantity;
        // Order 10 leaves out the He_12, He_14, ... terms of cos 2x2: 1.2e-3 V.
        EXPECT_NEAR(readDataset<double>("sobol.h5", (q + "/Total_Variance").c_str())[0],
                    (q[12] == 'D' ? 1.0 : 4.0) * V, (q[12] == 'D' ? 1.0 : 4.0) * 2e-3 * V)
            << q;
        for (const Group& g : groups) {
            const std::string path = q + "/Sensitivity_Group#" + std::to_string(g.tag) + "/Total_Sobol_Index";
            const double index = readDataset<double>("sobol.h5", path.c_str())[0];
            EXPECT_NEAR(index, g.closedForm, 5e-4) << path;
            EXPECT_NEAR(index, g.stated, 5e-4) << path;
        }
        const std::vector<double> sorted = readDataset<double>("sobol.h5", (q + "/Component_Sobol_Indexes_Sort").c_str());
        ASSERT_EQ(sorted.size(), uP);
        EXPECT_TRUE(std::is_sorted(sorted.rbegin(), sorted.rend()));
        // The largest share is a term of sin^2 x2, whose He_k(x2) variance
        // goes as 4^k / k!: even k = 4, orders (0, 4, 0).
        const std::vector<int> top = readDataset<int>("sobol.h5", (q + "/PC_Sort").c_str());
        EXPECT_EQ(std::vector<int>(top.begin(), top.begin() + 3), (std::vector<int>{0, 4, 0}));
        EXPECT_EQ(readDataset<double>("sobol.h5", (q + "/Component_Sobol_Indexes").c_str())[0], 0.0);
    }
    EXPECT_EQ(readDataset<int>("sobol.h5", "Sensitivity_Dimension_Groups/Group#23"), (std::vector<int>{3, 2}));
    EXPECT_EQ(readDataset<int>("sobol.h5", "Sensitivity_Dimension_Groups/Group#-2"), (std::vector<int>{1, 2, 3}));
    std::vector<hsize_t> dims;
    readDataset<int>("sobol.h5", "PC", &dims);
    EXPECT_EQ(dims, (std::vector<hsize_t>{286, 3}));
    EXPECT_EQ(readDataset<int>("sobol.h5", "PC_Variance")[0], 0);
}

// Terms of order 13 and 20, whose variances 13! and 20! lie beyond the int
// range: f = 1 He_13(x1) / sqrt(13!) + sqrt(3) He_20(x2) / sqrt(20!) has the
// variances 1 and 3, so dimension 1 explains a quarter and dimension 2 three
// quarters of the total variance 4. The variances go to the file as doubles.
TEST_F(Sensitivity, HighOrderTermsKeepTheirVariances) {
    for (int order : {13, 20}) {
        SCOPED_TRACE(order);
        wipe_model();
        ASSERT_EQ(quiet([&] { ASSERT_EQ(add_random_field_with_dimension_order(1, 2, order), 0); }), "");
        RandomField& field = *theDomain.getRandomField(1);
        const std::vector<int>& rows = field.get_PC_info();
        const std::size_t P = static_cast<std::size_t>(field.get_num_PCterms());
        ASSERT_EQ(P, static_cast<std::size_t>((order + 1) * (order + 2) / 2));
        std::vector<double> disp(3 * P, 0.0);
        for (std::size_t k = 0; k < P; ++k) {
            if (rows[2 * k] == 13 && rows[2 * k + 1] == 0) disp[k] = 1.0 / std::sqrt(::fact(13));
            if (rows[2 * k] == 0 && rows[2 * k + 1] == order) disp[k] = std::sqrt(3.0 / ::fact(order));
        }
        writeResultFile("run.h5", 0, 3 * static_cast<int>(P), disp, disp, 1);
        std::ofstream("g1.txt") << "1\n";
        std::ofstream("g2.txt") << "2\n";
        ASSERT_EQ(define_sensitivity_dimension_group_from_file(1, "g1.txt"), 0);
        ASSERT_EQ(define_sensitivity_dimension_group_from_file(2, "g2.txt"), 0);
        ASSERT_EQ(quiet([] { ASSERT_EQ(sobol_sensitivity_analysis(0, 1, 1, "run.h5", "sobol.h5"), 0); }), "");
        const std::string q = "Generalized_Displacements_Sensitivity";
        EXPECT_NEAR(readDataset<double>("sobol.h5", (q + "/Total_Variance").c_str())[0], 4.0, 1e-12);
        EXPECT_NEAR(readDataset<double>("sobol.h5", (q + "/Sensitivity_Group#1/Total_Sobol_Index").c_str())[0], 0.25,
                    1e-12);
        EXPECT_NEAR(readDataset<double>("sobol.h5", (q + "/Sensitivity_Group#2/Total_Sobol_Index").c_str())[0], 0.75,
                    1e-12);
        EXPECT_EQ(datasetClass("sobol.h5", "PC_Variance"), H5T_FLOAT);
        const std::vector<double> variance = readDataset<double>("sobol.h5", "PC_Variance");
        ASSERT_EQ(variance.size(), P);
        EXPECT_EQ(variance.back(), ::fact(order));  // term (0, order), exact
    }
}

TEST_F(Sensitivity, GroupsFromFilesKeepOrderAndRepeatsAndRefuseTakenTags) {
    std::ofstream("dims.txt") << "// comment\n3\n1\n3\n7/\n -2\n5 9\n";
    ASSERT_EQ(define_sensitivity_dimension_group_from_file(1, "dims.txt"), 0);
    EXPECT_EQ(theDomain.getSobolSensitivityDimensionGroup(1), (std::vector<int>{3, 1, 3, -2, 5}));
    // A file that cannot be opened defines no group.
    std::string missing = quiet([] { EXPECT_EQ(define_sensitivity_dimension_group_from_file(2, "no_such_file.txt"), -1); });
    EXPECT_NE(missing.find("Error: (define sobol sensitivity dimension group) cannot open the dimension file "
                           "\"no_such_file.txt\" (not found, or not readable): give a file of one dimension number "
                           "a line"),
              std::string::npos)
        << missing;
    EXPECT_EQ(theDomain.getSobolSensitivityDimensionGroups()->count(2), 0u);
    // Nor does a folder, which opens as a stream and reads as no lines.
    std::filesystem::create_directories("folder.txt");
    const std::string folder =
        quiet([] { EXPECT_EQ(define_sensitivity_dimension_group_from_file(2, "folder.txt"), -1); });
    EXPECT_NE(folder.find("Error: (define sobol sensitivity dimension group) \"folder.txt\" is a folder, not a file"),
              std::string::npos)
        << folder;
    EXPECT_EQ(theDomain.getSobolSensitivityDimensionGroups()->count(2), 0u);
    // A blank line is no line of the group.
    std::ofstream("blank.txt") << "4\n\n5\n";
    ASSERT_EQ(define_sensitivity_dimension_group_from_file(3, "blank.txt"), 0);
    EXPECT_EQ(theDomain.getSobolSensitivityDimensionGroup(3), (std::vector<int>{4, 5}));
    // A file of no dimension line (empty, or of comments and blank lines
    // alone) defines the group with no dimension (a group may be empty),
    // and says so, as the random field's dimension file does.
    for (const char* text : {"", "// dims\n\n// none yet\n", "\r\n\r\n"}) {
        std::ofstream("none.txt", std::ios::binary | std::ios::trunc) << text;
        const int group = 10 + static_cast<int>(std::string(text).size());
        const std::string told =
            quiet([&] { EXPECT_EQ(define_sensitivity_dimension_group_from_file(group, "none.txt"), 0); });
        EXPECT_NE(told.find("Warning: (define sobol sensitivity dimension group) the dimension file \"none.txt\" "
                            "holds no line of a dimension number: group No " +
                            std::to_string(group) + " is defined with no dimension."),
                  std::string::npos)
            << told;
        EXPECT_EQ(theDomain.getSobolSensitivityDimensionGroup(group), std::vector<int>{});
    }
    // A line that does not start with a whole number defines no group and
    // names the file, the line and its text (no conversion's word).
    struct Bad {
        const char* text;
        const char* said;
    };
    for (const Bad& bad : {Bad{"1\nx\n", "line 2 of bad.txt (\"x\"): \"x\" is not a whole number"},
                           Bad{"1.5\n", "line 1 of bad.txt (\"1.5\"): \"1.5\" is not a whole number"},
                           Bad{"2\n12abc\n", "line 2 of bad.txt (\"12abc\"): \"12abc\" is not a whole number"},
                           Bad{"1.7 2.2\n", "line 1 of bad.txt (\"1.7 2.2\"): \"1.7\" is not a whole number"}}) {
        std::ofstream("bad.txt") << bad.text;
        const std::string refused =
            quiet([] { EXPECT_EQ(define_sensitivity_dimension_group_from_file(4, "bad.txt"), -1); });
        EXPECT_NE(refused.find("Error: (define sobol sensitivity dimension group) " + std::string(bad.said) +
                               ", where a line holds one dimension number"),
                  std::string::npos)
            << refused;
        EXPECT_NE(refused.find("group No 4 is not defined."), std::string::npos) << refused;
        EXPECT_EQ(refused.find("stoi"), std::string::npos) << refused;
        EXPECT_EQ(theDomain.getSobolSensitivityDimensionGroups()->count(4), 0u) << bad.text;
    }

    std::string said = quiet([] { EXPECT_EQ(define_sensitivity_dimension_group_from_file(1, "dims.txt"), -1); });
    EXPECT_NE(said.find("Error: (define sobol sensitivity dimension group) group No 1 is defined already: give this "
                        "group a number of its own"),
              std::string::npos)
        << said;
    EXPECT_EQ(theDomain.getSobolSensitivityDimensionGroup(1), (std::vector<int>{3, 1, 3, -2, 5}));
    said = quiet([] { EXPECT_EQ(define_sensitivity_dimension_group_from_random_field(4, 9), -1); });
    EXPECT_EQ(said,
              "Error: Could not find random field # 9 in the domain!\n"
              "Error: (define sobol sensitivity dimension group from random field) random field No 9 does not exist: "
              "define it first with add random field No 9; nothing is done.\n");
}

// Every way the analysis cannot read what it needs: message, -1, no output.
TEST_F(Sensitivity, AnalysisRefusesWhatTheFileOrTheFieldDoesNotHold) {
    ASSERT_EQ(quiet([] { ASSERT_EQ(add_random_field_with_dimension_order(1, 1, 2), 0); }), "");  // 3 terms
    writeResultFile("run.h5", 2, 9, std::vector<double>(18, 0.5), std::vector<double>(18, 0.5), 2);
    writeResultFile("big.h5", 2, 12, std::vector<double>(24, 0.5), std::vector<double>(24, 0.5), 2);
    writeResultFile("nosteps.h5", 2, 9, {}, {}, 0);
    writeResultFile("short.h5", 2, 9, std::vector<double>(8, 0.5), std::vector<double>(8, 0.5), 2);
    struct Case {
        std::function<int()> command;
        const char* message;
    };
    const std::vector<Case> cases = {
        {[] { return sobol_sensitivity_analysis(2, 1, 5, "run.h5", "out.h5"); }, "(sobol sensitivity analysis) random field No 5 does not exist"},
        {[] { return sobol_sensitivity_analysis(2, 1, 1, "missing.h5", "out.h5"); }, "cannot open the result file"},
        {[] { return sobol_sensitivity_analysis(7, 1, 1, "run.h5", "out.h5"); }, "node # 7 is not in the result file"},
        {[] { return sobol_sensitivity_analysis(1, 1, 1, "run.h5", "out.h5"); }, "node # 1 is not in the result file"},
        {[] { return sobol_sensitivity_analysis(2, 4, 1, "run.h5", "out.h5"); }, "dof rx is not ux, uy or uz"},
        {[] { return sobol_sensitivity_analysis(2, 1, 1, "big.h5", "out.h5"); }, "more than the 3 of random field # 1"},
        {[] { return sobol_sensitivity_analysis(2, 1, 1, "nosteps.h5", "out.h5"); }, "Generalized_"},
        {[] { return sobol_sensitivity_analysis(2, 3, 1, "short.h5", "out.h5"); }, "Generalized_"},
    };
    for (const Case& c : cases) {
        int result = 0;
        const std::string said = quiet([&] { result = c.command(); });
        EXPECT_EQ(result, -1) << c.message;
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_FALSE(std::filesystem::exists("out.h5")) << c.message;
    }
}

// A response without random part has NaN indices (written as they are); a
// node of fewer than three DOFs has no term; no group gives an empty group
// folder.
TEST_F(Sensitivity, DegenerateResponses) {
    ASSERT_EQ(quiet([] { ASSERT_EQ(add_random_field_with_dimension_order(1, 1, 2), 0); }), "");
    std::vector<double> mean(18, 0.0);
    mean[0] = mean[1] = 2.0;  // term 0 of ux only
    writeResultFile("mean.h5", 1, 9, mean, mean, 2);
    ASSERT_EQ(sobol_sensitivity_analysis(1, 1, 1, "mean.h5", "out.h5"), 0);
    const auto index = readDataset<double>("out.h5", "Generalized_Displacements_Sensitivity/Component_Sobol_Indexes");
    ASSERT_EQ(index.size(), 3u);
    for (double v : index) EXPECT_TRUE(std::isnan(v));
    EXPECT_EQ(readDataset<double>("out.h5", "Generalized_Displacements_Sensitivity/Total_Variance")[0], 0.0);
    const hid_t f = H5Fopen("out.h5", H5F_ACC_RDONLY, H5P_DEFAULT);
    H5G_info_t info;
    ASSERT_GE(H5Gget_info_by_name(f, "Sensitivity_Dimension_Groups", &info, H5P_DEFAULT), 0);
    EXPECT_EQ(info.nlinks, 0u);
    H5Fclose(f);

    writeResultFile("two.h5", 1, 2, std::vector<double>(4, 1.0), std::vector<double>(4, 1.0), 2);
    std::vector<int> group{1};
    theDomain.addSobolSensitivityDimensionGroup(7, group);
    ASSERT_EQ(sobol_sensitivity_analysis(1, 1, 1, "two.h5", "out.h5"), 0);  // replaces the first file
    EXPECT_TRUE(readDataset<double>("out.h5", "Generalized_Displacements_Sensitivity/PC_Coefficients").empty());
    EXPECT_EQ(readDataset<double>("out.h5", "Generalized_Accelerations_Sensitivity/Sensitivity_Group#7/Total_Sobol_Index")[0],
              0.0);
    EXPECT_EQ(readDataset<int>("out.h5", "PC_Variance"), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(datasetClass("out.h5", "PC_Variance"), H5T_INTEGER);
}

}  // namespace
