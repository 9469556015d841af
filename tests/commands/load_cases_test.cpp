// The combination of the result files of elastic load cases, on small
// result-shaped files: the combined datasets are the single-precision sums,
// everything else is the first file's, and a combination that cannot be made
// leaves no output and no damaged input behind.
#include <gtest/gtest.h>
#include <hdf5.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "../domain/TestSpring.h"
#include "CommandFixture.h"
#include "Hdf5Dataset.h"
#include "commands/analysis.h"
#include "commands/helpers.h"
#include "commands/loads.h"
#include "commands/model.h"
#include "commands/seismic.h"
#include "domain/Node.h"

namespace {

const char* const kDisplacements = "/Model/Nodes/Generalized_Displacements";
const char* const kReactions = "/Model/Nodes/Support_Reactions";
const char* const kGauss = "/Model/Elements/Gauss_Outputs";
const char* const kCoordinates = "/Model/Nodes/Coordinates";  // not combined: the mesh, the same in every case
const char* const kTime = "/time";                            // not combined, of each case its own

// Value (r, c) of a combined dataset in load case `k`.
float caseValue(int k, int r, int c) { return 0.1f * (k + 1) * (r + 1) + 0.37f * c - 0.05f * k * k; }

void writeFloats(hid_t file, const char* name, hsize_t rows, hsize_t columns, int k) {
    std::vector<float> values(rows * columns);
    for (hsize_t r = 0; r < rows; ++r)
        for (hsize_t c = 0; c < columns; ++c) values[r * columns + c] = caseValue(k, static_cast<int>(r), static_cast<int>(c));
    const hsize_t dims[2] = {rows, columns};
    const hid_t space = H5Screate_simple(2, dims, nullptr);
    const hid_t link = H5Pcreate(H5P_LINK_CREATE);
    H5Pset_create_intermediate_group(link, 1);
    const hid_t set = H5Dcreate2(file, name, H5T_NATIVE_FLOAT, space, link, H5P_DEFAULT, H5P_DEFAULT);
    H5Dwrite(set, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
    H5Dclose(set);
    H5Pclose(link);
    H5Sclose(space);
}

void writeInts(hid_t file, const char* name, const std::vector<int>& values) {
    const hsize_t dims[1] = {values.size()};
    const hid_t space = H5Screate_simple(1, dims, nullptr);
    const hid_t link = H5Pcreate(H5P_LINK_CREATE);
    H5Pset_create_intermediate_group(link, 1);
    const hid_t set = H5Dcreate2(file, name, H5T_NATIVE_INT, space, link, H5P_DEFAULT, H5P_DEFAULT);
    if (!values.empty()) H5Dwrite(set, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
    H5Dclose(set);
    H5Pclose(link);
    H5Sclose(space);
}

// The mesh of every case: two nodes of three DOFs (tags 1 and 2, at x = 0
// and x = 1.5 m) and one two-node element (class 1), node 1 held along its
// three DOFs (the three rows of the reactions).
const std::vector<float> kMeshCoordinates = {0.0f, 0.0f, 0.0f, 1.5f, 0.0f, 0.0f};
void writeMesh(hid_t file) {
    writeInts(file, "/Number_of_Nodes", {2});
    writeInts(file, "/Number_of_Elements", {1});
    writeInts(file, "/Model/Nodes/Number_of_DOFs", {-1, 3, 3});
    const hsize_t dims[1] = {kMeshCoordinates.size()};
    const hid_t space = H5Screate_simple(1, dims, nullptr);
    const hid_t set = H5Dcreate2(file, kCoordinates, H5T_NATIVE_FLOAT, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    H5Dwrite(set, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, kMeshCoordinates.data());
    H5Dclose(set);
    H5Sclose(space);
    writeInts(file, "/Model/Elements/Class_Tags", {-1, 1});
    writeInts(file, "/Model/Elements/Number_of_Nodes", {-1, 2});
    writeInts(file, "/Model/Elements/Connectivity", {1, 2});
    writeInts(file, "/Model/Nodes/Constrained_Nodes", {1, 1, 1});
    writeInts(file, "/Model/Nodes/Constrained_DOFs", {0, 1, 2});
}

// A result-shaped file of load case k: displacements 6 x 5, reactions 3 x 5,
// Gauss outputs 4 x 5 (columns: output steps), the mesh, its own times, no
// fibres.
void writeCase(const std::string& name, int k, hsize_t displacementRows = 6, bool withReactions = true) {
    const hid_t file = H5Fcreate(name.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    writeFloats(file, kDisplacements, displacementRows, 5, k);
    if (withReactions) writeFloats(file, kReactions, 3, 5, k);
    writeFloats(file, kGauss, 4, 5, k);
    writeMesh(file);
    writeFloats(file, kTime, 1, 5, 10 + k);
    H5Fclose(file);
}

// Changes a file in place.
void editFile(const std::string& name, const std::function<void(hid_t)>& edit) {
    const hid_t file = H5Fopen(name.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
    edit(file);
    H5Fclose(file);
}

// Writes `value` over entry `entry` of a dataset, in the dataset's own type.
void setEntry(hid_t file, const char* name, hsize_t entry, double value) {
    const hid_t set = H5Dopen2(file, name, H5P_DEFAULT);
    const hid_t space = H5Dget_space(set);
    const int rank = H5Sget_simple_extent_ndims(space);
    std::vector<hsize_t> dims(static_cast<std::size_t>(rank));
    H5Sget_simple_extent_dims(space, dims.data(), nullptr);
    std::vector<hsize_t> at(static_cast<std::size_t>(rank));
    for (int r = rank - 1; r >= 0; --r) {
        at[static_cast<std::size_t>(r)] = entry % dims[static_cast<std::size_t>(r)];
        entry /= dims[static_cast<std::size_t>(r)];
    }
    H5Sselect_elements(space, H5S_SELECT_SET, 1, at.data());
    const hsize_t one = 1;
    const hid_t memory = H5Screate_simple(1, &one, nullptr);
    H5Dwrite(set, H5T_NATIVE_DOUBLE, memory, space, H5P_DEFAULT, &value);
    H5Sclose(memory);
    H5Sclose(space);
    H5Dclose(set);
}

std::vector<float> readFloats(const std::string& name, const char* dataset) {
    std::vector<float> values;
    const hid_t file = H5Fopen(name.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    if (file < 0) return values;
    const hid_t set = H5Dopen2(file, dataset, H5P_DEFAULT);
    const hid_t space = H5Dget_space(set);
    values.resize(static_cast<std::size_t>(H5Sget_simple_extent_npoints(space)));
    H5Dread(set, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
    H5Sclose(space);
    H5Dclose(set);
    H5Fclose(file);
    return values;
}

std::string bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class LoadCases : public CommandTest {};

// The history of DOF `dof` of node `node` in a result file.
std::vector<double> history(const std::string& file, int node, int dof) {
    const std::vector<int> index = readDataset<int>(file, "/Model/Nodes/Index_to_Generalized_Displacements");
    std::vector<hsize_t> dims;
    const std::vector<double> u = readDataset<double>(file, "/Model/Nodes/Generalized_Displacements", &dims);
    const std::size_t row = static_cast<std::size_t>(index.at(static_cast<std::size_t>(node)) + dof);
    return {u.begin() + static_cast<std::ptrdiff_t>(row * dims[1]),
            u.begin() + static_cast<std::ptrdiff_t>((row + 1) * dims[1])};
}

// Node 1 held, node 2 one metre along x, free along x only, a spring of
// stiffness k between them (massless), mass m on node 2.
class ElasticCases : public CommandTest {
protected:
    void build(double k, double m) {
        add_node(1, 3, 0, 0, 0);
        add_node(2, 3, 1, 0, 0);
        if (m > 0.0) add_mass_to_node(2, m, m, m);
        theDomain.addElement(new TestSpring(1, 1, 2, k, 0.0));
        add_support_to_all_dofs_of_node(1);
        add_support_to_node(2, 2);
        add_support_to_node(2, 3);
    }
    void staticPieces() {
        define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-9, 10);
        define_algorithm_newton_for_analysis();
        define_solver_umfpack_for_analysis();
        define_static_solution_advancement_integrator_load_control(1.0);
    }
    void transientPieces() {
        define_convergence_test_Absolute_Norm_Unbalanced_Force(1e-9, 10);
        define_algorithm_newton_for_analysis();
        define_solver_umfpack_for_analysis();
        define_dynamic_solution_advancement_integrator_newmark(0.5, 0.25);
    }
    // A series of `count` factors of 1, alone or as (time, factor) pairs a
    // second apart.
    static void ones(const char* file, int count, bool pairs = false) {
        std::ofstream out(file);
        for (int i = 0; i < count; ++i) out << (pairs ? std::to_string(i) + " " : "") << "1.0\n";
    }
};

}  // namespace

// Each elastic load case starts with no load: the node forces of the case
// before it, of every kind, are gone, and its load number is free again.
// On a spring of 100 N/m, 10 N in the first case and 30 N in the second
// give 0.1 m and 0.3 m; the combination 1 x first + 1 x second is 0.4 m and
// 2 x first + 1 x second 0.5 m (before, the second case held both forces,
// 0.4 m, and the combinations counted the first twice).
TEST_F(ElasticCases, EachCaseStartsWithNoLoad) {
    ones("one.txt", 20);
    ones("pairs.txt", 20, true);
    struct Case {
        const char* kind;
        std::function<int(int number)> add;  // 10 N along x on node 2
    };
    const Case cases[] = {
        {"nodal load", [](int n) { return add_load(n, 2, 10.0, 0.0, 0.0); }},
        {"type linear", [](int n) { return add_force_time_history_linear(n, 2, 1, 10.0); }},
        {"path_series", [](int n) { return add_force_time_history_path_series(n, 2, 1, 1.0, 10.0, "one.txt"); }},
        {"path_time_series",
         [](int n) { return add_force_time_history_path_time_series(n, 2, 1, 10.0, "pairs.txt"); }},
    };
    int model = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ModelName = "m" + std::to_string(++model);
        build(100.0, 0.0);
        std::string out;
        int result = -1;
        ASSERT_EQ(new_elastic_load_case("first"), 0);
        ASSERT_EQ(c.add(6), 0);
        staticPieces();
        out = quiet([&] { result = simulate_using_static_multistep(1); });
        ASSERT_EQ(result, 0) << out;
        EXPECT_NEAR(theDomain.getNode(2)->getDisp()(0), 0.1, 1e-9);

        ASSERT_EQ(quiet([] { ASSERT_EQ(new_elastic_load_case("second"), 0); }).find("rror"), std::string::npos);
        EXPECT_EQ(theDomain.getNumLoadPatterns(), 0);
        // The first case's number, free again.
        ASSERT_EQ(add_force_time_history_linear(6, 2, 1, 30.0), 0);
        staticPieces();
        out = quiet([&] { result = simulate_using_static_multistep(1); });
        ASSERT_EQ(result, 0) << out;
        EXPECT_NEAR(theDomain.getNode(2)->getDisp()(0), 0.3, 1e-9);

        quiet(wipe_model);  // completes the result file of the second case
        const std::string first = ModelName + "_first.h5.zuvoutput", second = ModelName + "_second.h5.zuvoutput";
        EXPECT_NEAR(history(second, 2, 0).back(), 0.3, 1e-6);
        for (const auto& [factors, expected] : {std::pair{"1 1", 0.4}, std::pair{"2 1", 0.5}}) {
            quiet([&] {
                ASSERT_EQ(combine_elastic_load_cases(first + " " + second, factors, ModelName + "_sum.h5"), 1);
            });
            EXPECT_NEAR(history(ModelName + "_sum.h5", 2, 0).back(), expected, 1e-6) << factors;
        }
    }
}

// A transient case after a transient case: a mass of 2 kg on a spring of
// pi^2 * 12.5 N/m (period 0.8 s) under a step force of 30 N from the case's
// start swings to 2 F / k = 0.4863 m, whatever the case before it applied (a
// force of 10 N, or a ground acceleration of 5 m/s^2, which moved the mass
// as 10 N would). Before, the second case swung under both.
TEST_F(ElasticCases, ATransientCaseRunsUnderItsOwnLoadsAlone) {
    ones("one.txt", 200);
    const double k = 12.5 * M_PI * M_PI, m = 2.0, F = 30.0, dt = 0.04;
    struct Case {
        const char* kind;
        std::function<int()> add;
    };
    {
        std::ofstream ground("ground.txt");
        for (int i = 0; i < 200; ++i) ground << "5.0\n";
    }
    const Case cases[] = {
        {"path_series force", [=] { return add_force_time_history_path_series(6, 2, 1, dt, 10.0, "one.txt"); }},
        {"uniform acceleration",
         [=] { return add_time_history_of_ground_motion_for_uniform_excitation(6, dt, 1.0, 0.0, "ground.txt", 1); }},
    };
    int model = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ModelName = "t" + std::to_string(++model);
        build(k, m);
        int result = -1;
        ASSERT_EQ(new_elastic_load_case("before"), 0);
        ASSERT_EQ(c.add(), 0);
        transientPieces();
        std::string out = quiet([&] { result = simulate_using_transient_multistep(dt, 5); });
        ASSERT_EQ(result, 0) << out;
        ASSERT_EQ(new_elastic_load_case("step"), 0);
        ASSERT_EQ(add_force_time_history_path_series(5, 2, 1, dt, F, "one.txt"), 0);
        transientPieces();
        out = quiet([&] { result = simulate_using_transient_multistep(dt, 25); });
        ASSERT_EQ(result, 0) << out;
        quiet(wipe_model);
        const std::vector<double> u = history(ModelName + "_step.h5.zuvoutput", 2, 0);
        const double peak = *std::max_element(u.begin(), u.end());
        // Sampled every 1/20 of the period, the peak is within 2 % of its
        // value (the force of the case before would add a third).
        EXPECT_NEAR(peak, 2.0 * F / k, 0.02 * 2.0 * F / k);
    }
}

// Each combined dataset is sum_k f_k x_k formed in single precision, in file
// order, each product rounded before it is added; the datasets that are not
// combined are the first file's.
TEST_F(LoadCases, CombinedDatasetsAreTheFactorWeightedSums) {
    writeCase("a.h5", 0);
    writeCase("b.h5", 1);
    writeCase("c.h5", 2);
    const std::string before[3] = {bytes("a.h5"), bytes("b.h5"), bytes("c.h5")};
    struct Case {
        const char* files;
        const char* factors;
        std::vector<float> weights;
    };
    const Case cases[] = {
        {"a.h5", "2", {2.0f}},
        {"a.h5, b.h5", "1 -1", {1.0f, -1.0f}},                // the difference of two cases
        {"a.h5 b.h5,c.h5", "1, 2 3", {1.0f, 2.0f, 3.0f}},      // commas and blanks both separate
        {"c.h5,a.h5", "0.3,1.7", {0.3f, 1.7f}},
    };
    for (const Case& k : cases) {
        quiet([&] { EXPECT_EQ(combine_elastic_load_cases(k.files, k.factors, "sum.h5"), 1) << k.files; });
        const std::vector<std::string> files = h5cxx::splitString2string(k.files);
        for (const char* dataset : {kDisplacements, kReactions, kGauss}) {
            const std::vector<float> combined = readFloats("sum.h5", dataset);
            std::vector<std::vector<float>> inputs;
            for (const std::string& f : files) inputs.push_back(readFloats(f, dataset));
            ASSERT_EQ(combined.size(), inputs[0].size()) << dataset;
            for (std::size_t i = 0; i < combined.size(); ++i) {
                float expected = inputs[0][i] * k.weights[0];
                for (std::size_t j = 1; j < inputs.size(); ++j) {
                    const float product = inputs[j][i] * k.weights[j];
                    expected += product;
                }
                ASSERT_EQ(combined[i], expected) << k.files << " " << dataset << " entry " << i;
            }
        }
        EXPECT_EQ(readFloats("sum.h5", kTime), readFloats(files[0], kTime)) << k.files;
        EXPECT_EQ(readFloats("sum.h5", kCoordinates), kMeshCoordinates) << k.files;
    }
    // The inputs are only read.
    EXPECT_TRUE(bytes("a.h5") == before[0] && bytes("b.h5") == before[1] && bytes("c.h5") == before[2]);
}

TEST_F(LoadCases, FactorsMustMatchTheFiles) {
    writeCase("a.h5", 0);
    writeCase("b.h5", 1);
    // The factors end at the first word: one factor for two files.
    const std::string out = quiet([] { EXPECT_EQ(combine_elastic_load_cases("a.h5 b.h5", "1 times 2", "sum.h5"), -1); });
    EXPECT_NE(out.find("         The number of files should be equal to the number of factors ! \n"
                       "         The number of files   = 2\n"
                       "         The number of factors = 1\n"
                       "Error: (combine elastic load cases) hdf5_filenames_list names 2 files and load_factors_list 1 "
                       "factors: give one factor for each file; nothing is combined."),
              std::string::npos)
        << out;
    EXPECT_FALSE(std::filesystem::exists("sum.h5"));
    quiet([] { EXPECT_EQ(combine_elastic_load_cases("", "", "sum.h5"), -1); });
    EXPECT_FALSE(std::filesystem::exists("sum.h5"));
}

// The copy that starts a combination would destroy an input named as the
// output: refused, the input unchanged.
TEST_F(LoadCases, AnInputIsNeverTheOutput) {
    writeCase("a.h5", 0);
    writeCase("b.h5", 1);
    const std::string before = bytes("b.h5");
    for (const char* output : {"b.h5", "./b.h5", "../LoadCases_AnInputIsNeverTheOutput/b.h5"}) {
        const std::string out =
            quiet([&] { EXPECT_EQ(combine_elastic_load_cases("a.h5 b.h5", "1 1", output), -1) << output; });
        EXPECT_NE(out.find("is one of the files to combine"), std::string::npos) << out;
        EXPECT_NE(out.find("> Failed Combining Elastic Cases"), std::string::npos) << out;
        EXPECT_EQ(bytes("b.h5"), before) << output;
    }
}

// A later file without a dataset the first has, or with it in another shape,
// fails the combination; no output is left.
TEST_F(LoadCases, LaterFilesMustHoldTheSameDatasets) {
    writeCase("a.h5", 0);
    writeCase("short.h5", 1, 5);
    writeCase("bare.h5", 1, 6, false);
    for (const char* second : {"short.h5", "bare.h5"}) {
        const std::string out = quiet([&] {
            EXPECT_EQ(combine_elastic_load_cases(std::string("a.h5 ") + second, "1 1", "sum.h5"), -1) << second;
        });
        EXPECT_NE(out.find("give the result files of stages of one model"), std::string::npos) << out;
        EXPECT_FALSE(std::filesystem::exists("sum.h5")) << second;
    }
    // In the other order the first file lacks the reactions: they are left out.
    EXPECT_EQ(quiet([] { EXPECT_EQ(combine_elastic_load_cases("bare.h5 a.h5", "1 1", "sum.h5"), 1); })
                  .find("ERROR"),
              std::string::npos);
}

// The sums are taken row by row: a file of another model, or of the same
// mesh on other supports, is refused, naming it and what of its model
// differs from the first file's, and nothing is written.
TEST_F(LoadCases, AFileOfAnotherModelIsRefused) {
    writeCase("a.h5", 0);
    static const char* const otherModel = "Error: (combine elastic load cases) b.h5 is not a result file of the model of a.h5 (";
    static const char* const otherSupports = "Error: (combine elastic load cases) b.h5 holds the mesh of a.h5 on other supports (";
    struct Case {
        const char* name;
        std::function<void(hid_t)> edit;
        const char* said;
        const char* head = otherModel;
    } cases[] = {
        {"a node moved", [](hid_t f) { setEntry(f, kCoordinates, 3, 7.5); },
         "(its Model/Nodes/Coordinates differs at entry 3 (counted from 0): 7.5 where a.h5 has 1.5): give the result "
         "files of elastic load cases of one model; nothing is combined."},
        {"coordinates zeroed", [](hid_t f) { setEntry(f, kCoordinates, 3, 0.0); }, "differs at entry 3"},
        {"connectivity deleted", [](hid_t f) { H5Ldelete(f, "/Model/Elements/Connectivity", H5P_DEFAULT); },
         "(it has no Model/Elements/Connectivity, which a.h5 has)"},
        {"element on other nodes", [](hid_t f) { setEntry(f, "/Model/Elements/Connectivity", 1, 3); },
         "its Model/Elements/Connectivity differs at entry 1 (counted from 0): 3 where a.h5 has 2"},
        {"element of another class", [](hid_t f) { setEntry(f, "/Model/Elements/Class_Tags", 1, 2); },
         "its Model/Elements/Class_Tags differs at entry 1"},
        {"node of other DOFs", [](hid_t f) { setEntry(f, "/Model/Nodes/Number_of_DOFs", 2, 6); },
         "its Model/Nodes/Number_of_DOFs differs at entry 2"},
        {"another count of nodes", [](hid_t f) { setEntry(f, "/Number_of_Nodes", 0, 3); },
         "its Number_of_Nodes differs at entry 0 (counted from 0): 3 where a.h5 has 2"},
        {"more coordinates",
         [](hid_t f) {
             H5Ldelete(f, kCoordinates, H5P_DEFAULT);
             writeFloats(f, kCoordinates, 9, 1, 0);
         },
         "its Model/Nodes/Coordinates holds 9 values where that of a.h5 holds 6"},
        {"a support on another node", [](hid_t f) { setEntry(f, "/Model/Nodes/Constrained_Nodes", 2, 2); },
         "(its Model/Nodes/Constrained_Nodes differs at entry 2 (counted from 0): 2 where a.h5 has 1): the sums of "
         "cases on different supports are the response of no one model; give the result files of elastic load cases "
         "of one model, on the same supports; nothing is combined.",
         otherSupports},
        {"a support along another DOF", [](hid_t f) { setEntry(f, "/Model/Nodes/Constrained_DOFs", 0, 3); },
         "its Model/Nodes/Constrained_DOFs differs at entry 0 (counted from 0): 3 where a.h5 has 0", otherSupports},
        {"no supports",
         [](hid_t f) {
             H5Ldelete(f, "/Model/Nodes/Constrained_Nodes", H5P_DEFAULT);
             writeInts(f, "/Model/Nodes/Constrained_Nodes", {});
         },
         "its Model/Nodes/Constrained_Nodes holds 0 values where that of a.h5 holds 3", otherSupports},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeCase("b.h5", 1);
        editFile("b.h5", c.edit);
        // Second or third, each file is held to the first.
        for (const auto& [files, factors] : {std::pair{"a.h5 b.h5", "1 1"}, std::pair{"a.h5 a.h5 b.h5", "1 1 1"}}) {
            const std::string out = quiet([&] { EXPECT_EQ(combine_elastic_load_cases(files, factors, "sum.h5"), -1); });
            EXPECT_NE(out.find(c.head), std::string::npos) << out;
            EXPECT_NE(out.find(c.said), std::string::npos) << out;
            EXPECT_FALSE(std::filesystem::exists("sum.h5")) << files;
        }
    }
}

// A node is where the first file has it to single precision's round-off of
// its coordinate (a unit of the last place grows with the distance from the
// origin) and to a millionth of the model's extent (1.5 m here), wherever
// the model stands: 5 cm is another mesh 1e5 m from the origin as at it.
TEST_F(LoadCases, NodesAreComparedToTheModelsExtent) {
    struct Case {
        const char* name;
        double origin;                                // x of node 1 in both files
        std::size_t entry;                            // of b.h5's coordinates
        std::function<float(float)> move;             // what b.h5 has there
        bool combined;
    } cases[] = {
        {"one unit of the last place", 0.0, 3, [](float x) { return std::nextafter(x, 2.0f * x); }, true},
        {"1e5 m away, the same", 1e5, 3, [](float x) { return x; }, true},
        {"1e5 m away, one unit of the last place", 1e5, 3, [](float x) { return std::nextafter(x, 2.0f * x); },
         true},
        {"moved 5 cm", 0.0, 3, [](float x) { return x + 0.05f; }, false},
        {"1e5 m away, moved 5 cm", 1e5, 3, [](float x) { return x + 0.05f; }, false},
        {"1e5 m away, moved 5 cm across", 1e5, 4, [](float y) { return y + 0.05f; }, false},
        {"1e5 m away, moved 1 mm across", 1e5, 4, [](float y) { return y + 0.001f; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> coordinates = kMeshCoordinates;
        for (std::size_t k = 0; k < coordinates.size(); k += 3)
            coordinates[k] = static_cast<float>(c.origin + coordinates[k]);
        auto place = [&](const std::vector<float>& at) {
            return [&at](hid_t f) {
                for (std::size_t k = 0; k < at.size(); ++k) setEntry(f, kCoordinates, k, at[k]);
            };
        };
        writeCase("a.h5", 0);
        editFile("a.h5", place(coordinates));
        coordinates[c.entry] = c.move(coordinates[c.entry]);
        writeCase("b.h5", 1);
        editFile("b.h5", place(coordinates));
        const std::string out =
            quiet([] { EXPECT_NE(combine_elastic_load_cases("a.h5 b.h5", "1 1", "sum.h5"), 0); });
        EXPECT_EQ(std::filesystem::exists("sum.h5"), c.combined) << out;
        const bool refused = out.find("Error: (combine elastic load cases) b.h5 is not a result file of the model of "
                                      "a.h5 (its Model/Nodes/Coordinates differs at entry " +
                                      std::to_string(c.entry)) != std::string::npos;
        EXPECT_EQ(refused, !c.combined) << out;
        std::filesystem::remove("sum.h5");
    }
}

// A value that is not a finite number in a case file makes the sums there
// not finite: the combination is written as asked and warns once of each
// such file, naming the file, the dataset and its first such entry.
TEST_F(LoadCases, ValuesThatAreNotFiniteAreWarnedOfByFile) {
    writeCase("a.h5", 0);
    writeCase("b.h5", 1);
    writeCase("c.h5", 2);
    editFile("b.h5", [](hid_t f) {
        setEntry(f, kReactions, 2 * 5 + 1, std::numeric_limits<double>::infinity());
        setEntry(f, kDisplacements, 4 * 5 + 3, std::nan(""));
        setEntry(f, kDisplacements, 5 * 5 + 0, std::nan(""));
    });
    const std::string out = quiet([] { EXPECT_EQ(combine_elastic_load_cases("a.h5 b.h5 c.h5", "1 0 1", "sum.h5"), 1); });
    // The datasets in the order they are combined: the Gauss outputs, then
    // the displacements, before the reactions.
    EXPECT_NE(out.find("WARNING: combine elastic load cases: b.h5 holds values that are not finite numbers in "
                       "Model/Nodes/Generalized_Displacements (the first: row 4, column 3, counted from 0: nan), so the "
                       "sums of sum.h5 at those entries are not finite either, whatever its factor."),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("WARNING"), out.rfind("WARNING")) << out;
    EXPECT_EQ(out.find("a.h5 holds"), std::string::npos) << out;
    EXPECT_EQ(out.find("c.h5 holds"), std::string::npos) << out;
    const std::vector<float> sum = readFloats("sum.h5", kDisplacements);
    EXPECT_TRUE(std::isnan(sum[4 * 5 + 3]));
    EXPECT_FLOAT_EQ(sum[4 * 5 + 2], caseValue(0, 4, 2) + caseValue(2, 4, 2));
    EXPECT_TRUE(std::isnan(readFloats("sum.h5", kReactions)[2 * 5 + 1]));
}
