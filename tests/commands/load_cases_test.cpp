// The combination of the result files of elastic load cases, on small
// result-shaped files: the combined datasets are the single-precision sums,
// everything else is the first file's, and a combination that cannot be made
// leaves no output and no damaged input behind.
#include <gtest/gtest.h>
#include <hdf5.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "commands/helpers.h"
#include "commands/seismic.h"

namespace {

const char* const kDisplacements = "/Model/Nodes/Generalized_Displacements";
const char* const kReactions = "/Model/Nodes/Support_Reactions";
const char* const kGauss = "/Model/Elements/Gauss_Outputs";
const char* const kCoordinates = "/Model/Nodes/Coordinates";  // not combined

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

// A result-shaped file of load case k: displacements 6 x 5, reactions 3 x 5,
// Gauss outputs 4 x 5 (columns: output steps), coordinates, no fibres.
void writeCase(const std::string& name, int k, hsize_t displacementRows = 6, bool withReactions = true) {
    const hid_t file = H5Fcreate(name.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    writeFloats(file, kDisplacements, displacementRows, 5, k);
    if (withReactions) writeFloats(file, kReactions, 3, 5, k);
    writeFloats(file, kGauss, 4, 5, k);
    writeFloats(file, kCoordinates, 6, 3, 10 + k);
    H5Fclose(file);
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

}  // namespace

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
        EXPECT_EQ(readFloats("sum.h5", kCoordinates), readFloats(files[0], kCoordinates)) << k.files;
    }
    // The inputs are only read.
    EXPECT_TRUE(bytes("a.h5") == before[0] && bytes("b.h5") == before[1] && bytes("c.h5") == before[2]);
}

TEST_F(LoadCases, FactorsMustMatchTheFiles) {
    writeCase("a.h5", 0);
    writeCase("b.h5", 1);
    // The factors end at the first word: one factor for two files.
    const std::string out = quiet([] { EXPECT_EQ(combine_elastic_load_cases("a.h5 b.h5", "1 times 2", "sum.h5"), -1); });
    EXPECT_NE(out.find("The number of files   = 2"), std::string::npos) << out;
    EXPECT_NE(out.find("The number of factors = 1"), std::string::npos) << out;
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
        EXPECT_NE(out.find("the load cases cannot be combined"), std::string::npos) << out;
        EXPECT_FALSE(std::filesystem::exists("sum.h5")) << second;
    }
    // In the other order the first file lacks the reactions: they are left out.
    EXPECT_EQ(quiet([] { EXPECT_EQ(combine_elastic_load_cases("bare.h5 a.h5", "1 1", "sum.h5"), 1); })
                  .find("ERROR"),
              std::string::npos);
}
