#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "H5FileReader.h"
#include "domain/Physical_Group_Container.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"
#include "output/H5OutputWriter.h"
#include "../numerics/TestValues.h"
#include "../numerics/NoMemoryLeft.h"
#include "BorrowedClassCodes.h"

namespace {

constexpr hsize_t UNLIMITED = H5S_UNLIMITED;
using Shape = std::vector<hsize_t>;

// A small model buffered the way the Domain hands it over:
//   nodes 1 (3 DOFs), 2 (6 DOFs), 5 (3 DOFs);
//   element 1: ShearBeam (class 93: 2 nodes, 1 Gauss point, no outputs) on nodes 2, 5;
//   element 3: Truss (class 88: 2 nodes, 2 outputs) on nodes 1, 2, material 7;
//   element 4: an element of class 2028, which has no entry in the class table;
//   single-point constraints (1, 0), (1, 2), (5, 1).
struct SmallModel {
    static constexpr int dofs = 12, outputs = 2, gauss = 1, connectivity = 8;

    static void buffer(H5OutputWriter& w) {
        w.writeGlobalMeshData(3, 3, 5, 4, dofs, outputs, gauss, connectivity);
        w.writeNodeMeshData(1, vec({0, 0, 0}), 3);
        w.writeNodeMeshData(2, vec({1, 0, 0}), 6);
        w.writeNodeMeshData(5, vec({0, 1, 2}), 3);
        w.writeSPConstraintsData(1, 0);
        w.writeSPConstraintsData(1, 2);
        w.writeSPConstraintsData(5, 1);
        Matrix gp(1, 3);
        gp(0, 0) = 0.5;
        gp(0, 1) = 0.5;
        gp(0, 2) = 1.0;
        EXPECT_EQ(w.writeElementMeshData(1, ids({2, 5}), 0, gp, 93), 0);
        EXPECT_EQ(w.writeElementMeshData(3, ids({1, 2}), 7, Matrix(), 88), 0);
        EXPECT_EQ(w.writeElementMeshData(4, ids({1, 2, 5, 1}), 9, Matrix(), 2028), 0);
    }
};

class WriterTest : public ::testing::Test {
protected:
    WriterTest() : dir(::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

    // A writer for a stage with the given planned steps and every switch on.
    std::unique_ptr<H5OutputWriter> stage(int steps, const std::string& model = "model") {
        auto w = std::make_unique<H5OutputWriter>();
        w->initialize(file, model, "stage1", steps);
        w->EnableDisplacementOutput(true);
        w->EnableAccelerationOutput(true);
        w->EnableReactionOutput(true);
        w->EnableEnergyOutput(true);
        return w;
    }

    ScratchDirectory dir;
    std::string file = "model_stage1.h5.zuvoutput";
};

TEST_F(WriterTest, TextsAreDeclaredUtf8AndHoldTheNamesAsGiven) {
    // A model named in UTF-8 (e with an acute accent, two bytes): every text
    // dataset and text attribute of the file declares UTF-8, so that a
    // reader decodes the name as written (one that declared ASCII held bytes
    // above 127, which a decoding reader refuses).
    const std::string name = "my model \xc3\xa9";
    auto w = stage(1, name);
    SmallModel::buffer(*w);
    w->writeMesh();
    w->DeleteMeshArrays();
    w->finalize();

    H5FileReader f(file);
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f.text("Model_Name"), name);
    const hid_t h5 = H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    ASSERT_GE(h5, 0);
    for (const char* path : {"Model_Name", "Stage_Name", "Previous_Stage", "Date_and_Time_Start", "Date_and_Time_End"}) {
        const hid_t d = H5Dopen2(h5, path, H5P_DEFAULT);
        const hid_t t = H5Dget_type(d);
        EXPECT_EQ(H5Tget_cset(t), H5T_CSET_UTF8) << path;
        H5Tclose(t);
        H5Dclose(d);
    }
    const hid_t a = H5Aopen(h5, "First_Failed_Statement", H5P_DEFAULT);
    const hid_t t = H5Aget_type(a);
    EXPECT_EQ(H5Tget_cset(t), H5T_CSET_UTF8);
    H5Tclose(t);
    H5Aclose(a);
    H5Fclose(h5);
}

TEST_F(WriterTest, MeshLayoutNamesTypesShapesAndIndexArrays) {
    auto w = stage(2, "");
    SmallModel::buffer(*w);
    w->writeMesh();
    w->DeleteMeshArrays();
    w->finalize();

    H5FileReader f(file);
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f.text("Model_Name"), "restart");
    EXPECT_EQ(f.text("Stage_Name"), "stage1");
    EXPECT_EQ(f.text("Previous_Stage"), "stage1");
    EXPECT_FALSE(f.exists("Version Info"));   // no version file in the working directory
    EXPECT_FALSE(f.text("Date_and_Time_Start").empty());
    EXPECT_FALSE(f.text("Date_and_Time_End").empty());
    for (const char* g : {"Model", "Model/Elements", "Model/Nodes", "Energy", "Model/Physical_Groups",
                          "Model/Physical_Groups/Physical_Node_Groups",
                          "Model/Physical_Groups/Physical_Element_Groups"})
        EXPECT_TRUE(f.isGroup(g)) << g;
    EXPECT_FALSE(f.exists("Model/Elements/Fibers"));
    EXPECT_FALSE(f.exists("Eigen_Mode_Analysis"));

    // File-level scalars.
    const struct {
        const char* path;
        int value;
    } scalars[] = {{"Number_of_Elements", 3}, {"Number_of_Nodes", 3},        {"Number_of_Gauss_Points", 1},
                   {"Number_of_Element_Outputs", 2}, {"Number_of_Time_Steps", 0}, {"Number_of_Iterations", 0},
                   {"Process_Number", 0},     {"Number_of_Processes_Used", 1}};
    for (const auto& s : scalars) {
        SCOPED_TRACE(s.path);
        EXPECT_EQ(f.typeName(s.path), "int32");
        EXPECT_EQ(f.ints(s.path), std::vector<int>{s.value});
    }
    EXPECT_EQ(f.typeName("Analysis_Options"), "string");
    EXPECT_EQ(f.shape("Analysis_Options"), Shape{1});
    EXPECT_EQ(f.ints("Model/Elements/Element_Class_Desc").size(), 137u);
    EXPECT_EQ(f.ints("Model/Elements/Element_Class_Desc")[88], 102300002);

    // Node index arrays: one entry per tag 0..5, -1 where no node exists.
    EXPECT_EQ(f.ints("Model/Nodes/Number_of_DOFs"), (std::vector<int>{-1, 3, 6, -1, -1, 3}));
    EXPECT_EQ(f.ints("Model/Nodes/Index_to_Coordinates"), (std::vector<int>{-1, 0, 3, -1, -1, 6}));
    EXPECT_EQ(f.ints("Model/Nodes/Index_to_Generalized_Displacements"), (std::vector<int>{-1, 0, 3, -1, -1, 9}));
    EXPECT_EQ(f.floats("Model/Nodes/Coordinates"), (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 2}));
    EXPECT_EQ(f.typeName("Model/Nodes/Coordinates"), "float32");
    EXPECT_EQ(f.chunk("Model/Nodes/Coordinates"), Shape{9});
    EXPECT_EQ(f.ints("Model/Nodes/Constrained_Nodes"), (std::vector<int>{1, 1, 5}));
    EXPECT_EQ(f.ints("Model/Nodes/Constrained_DOFs"), (std::vector<int>{0, 2, 1}));

    // Element index arrays: one entry per tag 0..4.
    const struct {
        const char* path;
        std::vector<int> values;
    } elements[] = {
        {"Index_to_Connectivity", {-1, 0, -1, 2, 4}},
        {"Index_to_Element_Outputs", {-1, -1, -1, 0, -1}},
        {"Number_of_Element_Outputs", {-1, -1, -1, 2, -1}},
        {"Index_to_Gauss_Point_Coordinates", {-1, 0, -1, -1, -1}},
        {"Material_Tags", {-1, 0, -1, 7, 9}},
        {"Class_Tags", {-1, 93, -1, 88, 2028}},
        {"Index_to_Gauss_Outputs", {-1, 0, -1, -1, -1}},
        {"Number_of_Nodes", {-1, 2, -1, 2, 4}},
        {"Number_of_Gauss_Points", {-1, 1, -1, -1, -1}},
        {"Connectivity", {2, 5, 1, 2, 1, 2, 5, 1}},
    };
    for (const auto& e : elements) {
        const std::string path = std::string("Model/Elements/") + e.path;
        SCOPED_TRACE(path);
        EXPECT_EQ(f.typeName(path), "int32");
        EXPECT_EQ(f.ints(path), e.values);
        EXPECT_TRUE(f.chunk(path).empty());   // contiguous
    }
    EXPECT_EQ(f.floats("Model/Elements/Gauss_Point_Coordinates"), (std::vector<float>{0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(f.ints("Energy/Index_to_Nodal_Input_Energy"), (std::vector<int>{-1, 0, 1, -1, -1, 2}));
    EXPECT_EQ(f.ints("Energy/Index_to_Energy_Density_GP"), (std::vector<int>{-1, 0, -1, -1, -1}));
    EXPECT_EQ(f.ints("Energy/Index_to_Energy_Element"), (std::vector<int>{-1, 0, -1, 12, 24}));

    // Time histories: made for N + 1 columns (chunk {min(rows, 10000), min(N + 1, 10)}), unlimited in
    // time, deflated; with no step written they hold no column, as the step count and the times say.
    const struct {
        const char* path;
        hsize_t rows;
        hsize_t time_chunk;
    } histories[] = {
        {"Model/Nodes/Generalized_Displacements", 12, 3},
        {"Model/Nodes/Generalized_Accelerations", 12, 3},
        {"Model/Nodes/Support_Reactions", 3, 3},
        {"Model/Elements/Element_Outputs", 2, 3},
        {"Model/Elements/Gauss_Outputs", 18, 3},
        {"Energy/Nodal_Input_Energy", 3, 3},
        {"Energy/Energy_Density_GP", 12, 3},
        {"Energy/Energy_Density_Element_Average", 36, 3},
        {"Energy/Energy_Element", 36, 10},
    };
    for (const auto& h : histories) {
        SCOPED_TRACE(h.path);
        EXPECT_EQ(f.typeName(h.path), "float32");
        EXPECT_EQ(f.shape(h.path), (Shape{h.rows, 0}));
        EXPECT_EQ(f.maxShape(h.path), (Shape{h.rows, UNLIMITED}));
        EXPECT_EQ(f.chunk(h.path), (Shape{h.rows, h.time_chunk}));
        EXPECT_TRUE(f.isDeflated(h.path));
    }
    EXPECT_EQ(f.shape("time"), Shape{0});
    EXPECT_EQ(f.maxShape("time"), Shape{UNLIMITED});
    EXPECT_EQ(f.chunk("time"), Shape{3});
}

TEST_F(WriterTest, SwitchesAndSizesDecideWhichDatasetsExist) {
    auto w = stage(1);
    w->EnableDisplacementOutput(false);
    w->EnableReactionOutput(true);
    w->EnableEnergyOutput(false);
    w->set_zlib_compression_level(0);
    // Nodes only: no elements, no constraints.
    w->writeGlobalMeshData(1, 0, 1, 0, 3, 0, 0, 0);
    w->writeNodeMeshData(1, vec({1, 2, 3}), 3);
    w->writeMesh();
    w->finalize();

    H5FileReader f(file);
    EXPECT_FALSE(f.exists("Model/Nodes/Generalized_Displacements"));
    EXPECT_TRUE(f.exists("Model/Nodes/Generalized_Accelerations"));
    EXPECT_FALSE(f.isDeflated("Model/Nodes/Generalized_Accelerations"));
    EXPECT_FALSE(f.exists("Model/Nodes/Support_Reactions"));   // no constraint
    EXPECT_EQ(f.shape("Model/Nodes/Constrained_Nodes"), Shape{0});
    EXPECT_FALSE(f.exists("Model/Elements/Element_Outputs"));
    EXPECT_FALSE(f.exists("Model/Elements/Gauss_Outputs"));
    EXPECT_FALSE(f.exists("Energy/Nodal_Input_Energy"));
    EXPECT_TRUE(f.isGroup("Energy"));
    // No step count announced: made for two columns, of which no step wrote any.
    EXPECT_EQ(f.shape("Model/Nodes/Generalized_Accelerations"), (Shape{3, 0}));
    EXPECT_EQ(f.chunk("Model/Nodes/Generalized_Accelerations"), (Shape{3, 2}));
}

TEST_F(WriterTest, EmptyDatasetsAreWrittenInsteadOfEndingTheRun) {
    // A model with nodes but no elements and energy output on, and an empty
    // first line in the version file.
    std::ofstream("Vesk_VERSION_INFO.txt") << "\nVersion: 1\n";
    auto w = stage(3);
    w->writeGlobalMeshData(2, 0, 2, 0, 6, 0, 0, 0);
    w->writeNodeMeshData(1, vec({0, 0, 0}), 3);
    w->writeNodeMeshData(2, vec({1, 0, 0}), 3);
    w->writeMesh();
    w->setTime(0.5f);
    w->finalize();

    H5FileReader f(file);
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f.text("Version Info"), "");
    EXPECT_EQ(f.shape("Energy/Energy_Density_Element_Average"), (Shape{0, 1}));
    EXPECT_EQ(f.shape("Energy/Energy_Element"), (Shape{0, 1}));
    EXPECT_EQ(f.shape("Energy/Energy_Density_GP"), (Shape{12, 1}));
    EXPECT_EQ(f.shape("Model/Elements/Connectivity"), Shape{0});
    EXPECT_EQ(f.shape("Model/Elements/Gauss_Point_Coordinates"), Shape{0});
    EXPECT_EQ(f.shape("Energy/Nodal_Input_Energy"), (Shape{2, 1}));
}

TEST_F(WriterTest, ModelWithoutNodesGetsEmptyCoordinates) {
    auto w = stage(2);
    w->writeGlobalMeshData(0, 0, 0, 0, 0, 0, 0, 0);
    w->writeMesh();
    w->setTime(1.0f);
    w->finalize();
    H5FileReader f(file);
    EXPECT_EQ(f.shape("Model/Nodes/Coordinates"), Shape{0});
    EXPECT_EQ(f.shape("Model/Nodes/Generalized_Displacements"), (Shape{0, 1}));
}

TEST_F(WriterTest, BuffersGrowWhenTheModelExceedsTheAnnouncedSizes) {
    auto w = stage(1);
    // One node, no Gauss point and no connectivity announced; more arrive.
    w->writeGlobalMeshData(1, 1, 1, 1, 3, 0, 0, 0);
    w->writeNodeMeshData(1, vec({1, 2, 3}), 3);
    w->writeNodeMeshData(3, vec({4, 5, 6}), 3);
    Matrix gp(1, 3);
    gp(0, 2) = 7.0;
    EXPECT_EQ(w->writeElementMeshData(2, ids({1, 3}), 0, gp, 93), 0);
    w->writeMesh();
    w->finalize();
    H5FileReader f(file);
    EXPECT_EQ(f.floats("Model/Nodes/Coordinates"), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(f.ints("Model/Nodes/Index_to_Coordinates"), (std::vector<int>{-1, 0, -1, 3}));
    EXPECT_EQ(f.ints("Model/Elements/Connectivity"), (std::vector<int>{1, 3}));
    EXPECT_EQ(f.floats("Model/Elements/Gauss_Point_Coordinates"), (std::vector<float>{0, 0, 7}));
    EXPECT_EQ(f.ints("Model/Elements/Class_Tags"), (std::vector<int>{-1, -1, 93}));
}

// Tags far apart (a node numbered 200,000 and an element numbered 300,000 in
// a model of two of each): the per-tag arrays keep their full extent and
// layout in the file, -1 wherever no node or element is, and the values of
// the ones that exist, written in blocks.
TEST_F(WriterTest, SparseTagsGiveTheSameIndexArraysAsDenseOnes) {
    auto w = stage(1);
    constexpr int node = 200000, element = 300000;
    w->writeGlobalMeshData(2, 2, node, element, 6, 0, 2, 4);
    w->writeNodeMeshData(node, vec({1, 2, 3}), 3);
    w->writeNodeMeshData(4, vec({4, 5, 6}), 3);
    Matrix gp(1, 3);
    EXPECT_EQ(w->writeElementMeshData(element, ids({4, node}), 7, gp, 93), 0);
    EXPECT_EQ(w->writeElementMeshData(2, ids({node, 4}), 8, gp, 93), 0);
    w->writeMesh();
    w->finalize();
    H5FileReader f(file);
    const std::vector<int> coordinates = f.ints("Model/Nodes/Index_to_Coordinates");
    ASSERT_EQ(coordinates.size(), static_cast<std::size_t>(node) + 1);
    const std::vector<int> classes = f.ints("Model/Elements/Class_Tags");
    const std::vector<int> materials = f.ints("Model/Elements/Material_Tags");
    const std::vector<int> connectivity = f.ints("Model/Elements/Index_to_Connectivity");
    ASSERT_EQ(classes.size(), static_cast<std::size_t>(element) + 1);
    ASSERT_EQ(materials.size(), classes.size());
    for (int t = 0; t <= node; ++t)
        ASSERT_EQ(coordinates[static_cast<std::size_t>(t)], t == node ? 0 : t == 4 ? 3 : -1) << t;
    for (int t = 0; t <= element; ++t) {
        const std::size_t i = static_cast<std::size_t>(t);
        ASSERT_EQ(classes[i], t == element || t == 2 ? 93 : -1) << t;
        ASSERT_EQ(materials[i], t == element ? 7 : t == 2 ? 8 : -1) << t;
        ASSERT_EQ(connectivity[i], t == element ? 0 : t == 2 ? 2 : -1) << t;
    }
    EXPECT_EQ(f.ints("Model/Elements/Connectivity"), (std::vector<int>{4, node, node, 4}));
}

TEST_F(WriterTest, VersionInfoCopiesLinesUpToTheFirstEmptyOne) {
    std::ofstream("Vesk_VERSION_INFO.txt") << "Version: 1.0\nBuild: today\n\nignored\n";
    auto w = stage(1);
    w->writeGlobalMeshData(0, 0, 0, 0, 0, 0, 0, 0);
    w->writeMesh();
    w->finalize();
    H5FileReader f(file);
    EXPECT_EQ(f.text("Version Info"), "Version: 1.0\n Build: today\n ");
}

TEST_F(WriterTest, StepsGrowEveryHistoryByOneColumnAndLandBlocksAtTheirRows) {
    auto w = stage(10);
    SmallModel::buffer(*w);
    w->writeMesh();
    w->DeleteMeshArrays();

    const float times[3] = {0.1f, 0.2f, 0.35f};
    for (int step = 0; step < 3; ++step) {
        w->setTime(times[step]);
        // Node 2 (6 DOFs) starts at row 3, node 5 at row 9.
        w->StepOutput(w->getDisplacementId(), vec({1.0 + step, 2, 3}), 0, 3);
        w->StepOutput(w->getDisplacementId(), vec({10, 11, 12, 13, 14, 15.0 + step}), 3, 6);
        w->StepOutput(w->getAccelerationId(), std::vector<float>{-1.0f, -2.0f}, 10, 2);
        w->StepOutput(w->getSupportReactionsOutputId(), std::vector<float>{7, 8, 9}, 0, 3);
        // By-tag writers look the row up in the index datasets.
        w->writeDisplacements(5, vec({100, 101, 102.0 + step}), 3);
        w->writeElementOutput(3, std::vector<float>{5.0f, 6.0f}, 2);
        std::vector<float> gauss(18);
        for (int i = 0; i < 18; ++i) gauss[static_cast<size_t>(i)] = static_cast<float>(i + step);
        w->writeGaussOutput(1, gauss, 18);
    }
    w->finalize();

    H5FileReader f(file);
    // Planned 10 steps, ran 3: every history is cut to 3 columns.
    for (const char* path : {"Model/Nodes/Generalized_Displacements", "Model/Elements/Gauss_Outputs",
                             "Energy/Energy_Element", "Model/Nodes/Support_Reactions"})
        EXPECT_EQ(f.shape(path).at(1), 3u) << path;
    EXPECT_EQ(f.floats("time"), (std::vector<float>{0.1f, 0.2f, 0.35f}));
    EXPECT_EQ(f.ints("Number_of_Time_Steps"), std::vector<int>{3});

    const std::string disp = "Model/Nodes/Generalized_Displacements";
    for (hsize_t step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        const float s = static_cast<float>(step);
        EXPECT_EQ(f.at(disp, 0, step), 1 + s);
        EXPECT_EQ(f.at(disp, 2, step), 3);
        EXPECT_EQ(f.at(disp, 3, step), 10);
        EXPECT_EQ(f.at(disp, 8, step), 15 + s);
        EXPECT_EQ(f.at(disp, 9, step), 100);
        EXPECT_EQ(f.at(disp, 11, step), 102 + s);
        EXPECT_EQ(f.at("Model/Nodes/Generalized_Accelerations", 10, step), -1);
        EXPECT_EQ(f.at("Model/Nodes/Generalized_Accelerations", 11, step), -2);
        EXPECT_EQ(f.at("Model/Nodes/Generalized_Accelerations", 9, step), 0);
        EXPECT_EQ(f.at("Model/Nodes/Support_Reactions", 2, step), 9);
        EXPECT_EQ(f.at("Model/Elements/Element_Outputs", 1, step), 6);
        EXPECT_EQ(f.at("Model/Elements/Gauss_Outputs", 17, step), 17 + s);
    }
}

TEST_F(WriterTest, StepsBeyondThePlannedCountExtendTheHistories) {
    auto w = stage(1);
    SmallModel::buffer(*w);
    w->writeMesh();
    for (int step = 0; step < 5; ++step) {
        w->setTime(static_cast<float>(step));
        w->StepOutput(w->getDisplacementId(), vec({double(step)}), 11, 1);
    }
    w->finalize();
    H5FileReader f(file);
    EXPECT_EQ(f.shape("Model/Nodes/Generalized_Displacements"), (Shape{12, 5}));
    EXPECT_EQ(f.at("Model/Nodes/Generalized_Displacements", 11, 4), 4.0f);
    EXPECT_EQ(f.ints("Number_of_Time_Steps"), std::vector<int>{5});
}

// Every column reaches the file across bands of chunks and flushes, also
// where a model ends each output step (flushDatasets): the step's columns
// leave memory for the column store and come back when the band is written,
// or when a step writes into its column again after its end.
TEST_F(WriterTest, EveryColumnReachesTheFileAcrossChunkBandsAndFlushes) {
    for (const bool endSteps : {false, true}) {
        SCOPED_TRACE(endSteps ? "steps ended" : "steps not ended");
        auto w = stage(10);   // time chunks of 10 columns
        SmallModel::buffer(*w);
        w->writeMesh();
        for (int step = 0; step < 23; ++step) {
            w->setTime(static_cast<float>(step));
            std::vector<float> column(SmallModel::dofs);
            for (int row = 0; row < SmallModel::dofs; ++row) column[static_cast<size_t>(row)] = 100.0f * step + row;
            // Two blocks per step, as a model writes them.
            w->StepOutput(w->getDisplacementId(), std::vector<float>(column.begin(), column.begin() + 5), 0, 5);
            if (endSteps) w->flushDatasets();
            w->StepOutput(w->getDisplacementId(), std::vector<float>(column.begin() + 5, column.end()), 5, 7);
            w->writeElementOutput(3, std::vector<float>{float(step), -float(step)}, 2);
            if (endSteps) w->flushDatasets();
            if (step == 14) w->flushBands();   // a flush in the middle of a band
        }
        w->finalize();

        H5FileReader f(file);
        const std::string disp = "Model/Nodes/Generalized_Displacements";
        ASSERT_EQ(f.shape(disp), (Shape{12, 23}));
        EXPECT_EQ(f.chunk(disp), (Shape{12, 10}));
        for (hsize_t step = 0; step < 23; ++step)
            for (hsize_t row = 0; row < 12; ++row)
                ASSERT_EQ(f.at(disp, row, step), 100.0f * step + row) << "row " << row << " step " << step;
        EXPECT_EQ(f.at("Model/Elements/Element_Outputs", 1, 22), -22.0f);
        EXPECT_EQ(f.at("Model/Elements/Element_Outputs", 0, 14), 14.0f);
    }
}

// Rows and steps that get no values read as the fill value 0, also in a band
// of chunks that follows one whose steps wrote every row, and after a step
// that wrote nothing at all.
TEST_F(WriterTest, RowsAndStepsWithoutValuesReadZeroInEveryBand) {
    auto w = stage(10);   // time chunks of 10 columns
    SmallModel::buffer(*w);
    w->writeMesh();
    auto full = [](int step) {
        std::vector<float> column(SmallModel::dofs);
        for (int row = 0; row < SmallModel::dofs; ++row) column[static_cast<size_t>(row)] = 100.0f * step + row + 1;
        return column;
    };
    for (int step = 0; step < 24; ++step) {
        w->setTime(static_cast<float>(step));
        const std::vector<float> column = full(step);
        if (step < 10)
            w->StepOutput(w->getDisplacementId(), column, 0, SmallModel::dofs);   // every row
        else if (step != 12 && step != 21)
            w->StepOutput(w->getDisplacementId(), std::vector<float>(column.begin(), column.begin() + 5), 0, 5);
    }
    w->finalize();

    H5FileReader f(file);
    const std::string disp = "Model/Nodes/Generalized_Displacements";
    ASSERT_EQ(f.shape(disp), (Shape{12, 24}));
    for (hsize_t step = 0; step < 24; ++step)
        for (hsize_t row = 0; row < 12; ++row) {
            const bool written = step < 10 || (step != 12 && step != 21 && row < 5);
            ASSERT_EQ(f.at(disp, row, step), written ? 100.0f * step + row + 1 : 0.0f)
                << "row " << row << " step " << step;
        }
}

// A column of zeros is not written to the column store while the store's
// room for it has never been written (a model at rest before its first
// step); once that room held values (an earlier band of chunks), zeros are
// written there like any values. Each step's column reads back as written,
// a negative zero included.
TEST_F(WriterTest, StepsOfZerosReadZeroWhereAnEarlierBandHeldValues) {
    auto w = stage(10);   // time chunks of 10 columns: steps 5, 15 and 25 share a room
    SmallModel::buffer(*w);
    w->writeMesh();
    auto value = [](int step, int row) {
        switch (step) {
        case 0: return row == 3 ? -0.0f : 0.0f;  // kept, though it compares equal to zero
        case 5: return 0.0f;                      // a room never written
        case 15: return 100.0f + row;             // values, then zeros again in that room
        case 25: return 0.0f;
        default: return 1.0f + step + 0.5f * row;
        }
    };
    for (int step = 0; step < 27; ++step) {
        w->setTime(static_cast<float>(step));
        std::vector<float> column(SmallModel::dofs);
        for (int row = 0; row < SmallModel::dofs; ++row) column[static_cast<size_t>(row)] = value(step, row);
        w->StepOutput(w->getDisplacementId(), column, 0, SmallModel::dofs);
        w->flushDatasets();
    }
    w->finalize();

    H5FileReader f(file);
    const std::string disp = "Model/Nodes/Generalized_Displacements";
    ASSERT_EQ(f.shape(disp), (Shape{12, 27}));
    for (hsize_t step = 0; step < 27; ++step)
        for (hsize_t row = 0; row < 12; ++row) {
            const float expected = value(static_cast<int>(step), static_cast<int>(row));
            const float got = f.at(disp, row, step);
            ASSERT_EQ(got, expected) << "row " << row << " step " << step;
            ASSERT_EQ(std::signbit(got), std::signbit(expected)) << "row " << row << " step " << step;
        }
}

TEST_F(WriterTest, HistoriesOfSeveralChunksOfRowsReadBackAtEveryCompressionLevel) {
    // 25,002 rows: chunks of 10,000, 10,000 and 5,002 rows (the last one
    // partly outside the dataset), 10 columns each; 13 steps span two bands,
    // with a flush in the middle of each.
    const int nodes = 8334, rows = 3 * nodes;
    for (int level : {0, 1, 5}) {
        SCOPED_TRACE(level);
        {
            auto w = stage(10);
            w->set_zlib_compression_level(level);
            w->writeGlobalMeshData(nodes, 0, nodes, 0, rows, 0, 0, 0);
            for (int n = 1; n <= nodes; ++n) w->writeNodeMeshData(n, vec({double(n), 0, 0}), 3);
            w->writeMesh();
            std::vector<float> column(static_cast<size_t>(rows));
            for (int step = 0; step < 13; ++step) {
                w->setTime(static_cast<float>(step));
                for (int r = 0; r < rows; ++r) column[static_cast<size_t>(r)] = std::sin(0.001f * r) * (step + 1);
                w->StepOutput(w->getDisplacementId(), column, 0, rows);
                if (step == 3 || step == 11) w->flush();
            }
            w->finalize();
        }
        H5FileReader f(file);
        const std::string disp = "Model/Nodes/Generalized_Displacements";
        ASSERT_EQ(f.shape(disp), (Shape{static_cast<hsize_t>(rows), 13}));
        EXPECT_EQ(f.chunk(disp), (Shape{10000, 10}));
        EXPECT_EQ(f.isDeflated(disp), level > 0);
        const std::vector<float> all = f.floats(disp);
        for (int r = 0; r < rows; ++r)
            for (int step = 0; step < 13; ++step)
                ASSERT_EQ(all[static_cast<size_t>(r) * 13 + static_cast<size_t>(step)],
                          std::sin(0.001f * r) * (step + 1))
                    << "row " << r << " step " << step;
        // The coordinates, a chunked list of three chunks, the last one partly
        // outside the list.
        const std::string coordinates = "Model/Nodes/Coordinates";
        ASSERT_EQ(f.shape(coordinates), (Shape{static_cast<hsize_t>(rows)}));
        EXPECT_EQ(f.chunk(coordinates), (Shape{10000}));
        EXPECT_EQ(f.isDeflated(coordinates), level > 0);
        const std::vector<float> xyz = f.floats(coordinates);
        for (int n = 0; n < nodes; ++n)
            ASSERT_EQ((std::vector<float>(xyz.begin() + 3 * n, xyz.begin() + 3 * n + 3)),
                      (std::vector<float>{float(n + 1), 0.0f, 0.0f}))
                << "node " << n + 1;
        std::filesystem::remove(file);
    }
}

// A step's column of a long history is held a part at a time while its
// blocks come in row order: blocks in order with gaps, blocks larger than the
// part held and straddling its ends, blocks going back (then the whole column
// is held), a row written twice in a step, steps written in two turns with a
// flush between them, a step without values, across two bands of chunks. The
// file holds, at every row and step, the value last written there, 0 where
// none was.
TEST_F(WriterTest, LongHistoriesWrittenInAnyRowOrderReadBackWhatWasWrittenLast) {
    const int nodes = 70000, rows = 3 * nodes, steps = 13;
    std::vector<float> expected(static_cast<size_t>(rows) * steps, 0.0f);
    auto w = stage(10);
    w->set_zlib_compression_level(1);
    w->writeGlobalMeshData(nodes, 0, nodes, 0, rows, 0, 0, 0);
    for (int n = 1; n <= nodes; ++n) w->writeNodeMeshData(n, vec({double(n), 0, 0}), 3);
    w->writeMesh();
    // Rows first .. first + n - 1 of the step take values that tell the row,
    // the step and the write k (0 to 3) apart, exact in single precision.
    auto block = [&](int step, int first, int n, int k) {
        std::vector<float> values(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            values[static_cast<size_t>(i)] = static_cast<float>(4 * (first + i + 262144 * step) + k);
            expected[static_cast<size_t>(first + i) * steps + static_cast<size_t>(step)] = values[static_cast<size_t>(i)];
        }
        w->StepOutput(w->getDisplacementId(), values, first, n);
    };
    // The write pattern of each step. Step 12 leaves rows empty that step 2,
    // at the same place of the previous band, wrote.
    const int pattern[steps] = {0, 1, 0, 3, 4, 5, 2, 1, 3, 5, 4, 0, 2};
    for (int step = 0; step < steps; ++step) {
        w->setTime(static_cast<float>(step));
        switch (pattern[step]) {
            case 0:  // node blocks in order, every seventh node left out
                for (int n = 0; n < nodes; ++n)
                    if (n % 7 != 0) block(step, 3 * n, 3, 1);
                break;
            case 1:  // node blocks from the last to the first, every fifth left out
                for (int n = nodes - 1; n >= 0; --n)
                    if (n % 5 != 0) block(step, 3 * n, 3, 2);
                break;
            case 2:  // large blocks across the parts held, then one block back, then on
                block(step, 1000, 100000, 0);
                block(step, 150000, 60000 - 2, 3);
                block(step, 7, 2, 1);
                block(step, 209990, 10, 2);
                break;
            case 3:  // in order, then a row written again
                for (int n = 0; n < nodes; n += 2) block(step, 3 * n, 3, 0);
                block(step, 131072, 1, 3);
                break;
            case 4:  // nothing
                break;
            case 5:  // two turns over the same step, the second after a flush
                for (int n = 0; n < nodes / 2; ++n) block(step, 3 * n, 3, 0);
                w->flushDatasets();
                w->flush();
                for (int n = nodes / 3; n < nodes; ++n) block(step, 3 * n + 1, 1, 2);
                break;
        }
        if (step == 3 || step == 11) w->flush();
    }
    w->finalize();

    H5FileReader f(file);
    const std::string disp = "Model/Nodes/Generalized_Displacements";
    ASSERT_EQ(f.shape(disp), (Shape{static_cast<hsize_t>(rows), static_cast<hsize_t>(steps)}));
    const std::vector<float> all = f.floats(disp);
    ASSERT_EQ(all.size(), expected.size());
    for (size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(all[i], expected[i]) << "row " << i / steps << " step " << i % steps;
}

// What a reader finds on disk while the writer still runs (a run killed at
// that moment): a copy of the file, its open-for-writing mark taken off.
int stepsOnDisk(const std::string& file) {
    const std::string copy = "on_disk_" + file;
    std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(H5OutputWriter::clearOpenForWritingMark(copy));
    H5FileReader f(copy);
    if (!f.ok()) return -1;
    // Every step counted is there with its values (step s holds s).
    const int steps = f.ints("Number_of_Time_Steps").at(0);
    const std::string disp = "Model/Nodes/Generalized_Displacements";
    for (int s = 0; s < steps; ++s)
        if (f.shape(disp).at(1) <= static_cast<hsize_t>(s) || f.at(disp, 3, static_cast<hsize_t>(s)) != float(s))
            return -2;
    return steps;
}

TEST_F(WriterTest, FileOnDiskFollowsTheFlushesWhileTheRunGoesOn) {
    const double interval = H5OutputWriter::flush_interval_seconds;
    auto w = stage(10);
    SmallModel::buffer(*w);
    w->writeMesh();
    EXPECT_EQ(stepsOnDisk(file), 0);   // the mesh is on disk at once
    auto step = [&](int s) {
        w->setTime(static_cast<float>(s));
        std::vector<float> column(SmallModel::dofs, float(s));
        w->StepOutput(w->getDisplacementId(), column, 0, SmallModel::dofs);
    };
    // Within the interval, the steps of an unfinished band are not on disk;
    // once a band is complete, it is.
    H5OutputWriter::flush_interval_seconds = 1e9;
    for (int s = 0; s < 4; ++s) step(s);
    EXPECT_EQ(stepsOnDisk(file), 0);
    for (int s = 4; s < 11; ++s) step(s);
    EXPECT_EQ(stepsOnDisk(file), 10);
    // Past the interval every step brings the file up to date on disk.
    H5OutputWriter::flush_interval_seconds = 0.0;
    step(11);
    step(12);
    EXPECT_EQ(stepsOnDisk(file), 12);
    // So does the flush at the end of a run.
    H5OutputWriter::flush_interval_seconds = 1e9;
    step(13);
    w->flush();
    EXPECT_EQ(stepsOnDisk(file), 14);
    H5OutputWriter::flush_interval_seconds = interval;
    w->finalize();
    H5FileReader f(file);
    EXPECT_EQ(f.at("Model/Nodes/Generalized_Displacements", 3, 13), 13.0f);
}

TEST_F(WriterTest, FileOpenWhenTheProcessExitsIsCompleted) {
    EXPECT_EXIT(
        {
            auto* w = new H5OutputWriter();   // never finalized: the process ends first
            w->initialize(file, "model", "stage1", 10);
            w->EnableDisplacementOutput(true);
            SmallModel::buffer(*w);
            w->writeMesh();
            for (int step = 0; step < 3; ++step) {
                w->setTime(static_cast<float>(step));
                w->StepOutput(w->getDisplacementId(), std::vector<float>(12, 1.0f + step), 0, 12);
            }
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    H5FileReader f(file);
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f.at("Model/Nodes/Generalized_Displacements", 11, 2), 3.0f);
    EXPECT_EQ(f.ints("Number_of_Time_Steps"), std::vector<int>{3});
    EXPECT_FALSE(f.text("Date_and_Time_End").empty());   // completed, not just flushed
}

// A file that cannot be completed, the memory being gone (the chunks of the
// steps gathered since its last flush, 0.4 MB each, find no room on their
// way to the file), at the process's exit or as the next stage begins: the
// file is closed readable, with the steps of its last flush and the count
// that tells of them, and the failure is told, instead of an abort on the
// failed allocation. At exit the process ends with status 1; at a new stage
// the failed allocation refuses its statement (here status 7), or, where the
// library's own write found no memory first, the run ends as at a failed
// write, with status 1.
TEST_F(WriterTest, FileThatCannotBeCompletedForWantOfMemoryIsClosedReadable) {
    if (underAddressSanitizer) GTEST_SKIP() << noAddressLimitUnderSanitizer;
    const int nodes = 8334, rows = 3 * nodes;
    struct Case {
        const char* when;
        void (*end)(H5OutputWriter&);
        std::vector<int> statuses;
    };
    const Case cases[] = {
        {"at exit", [](H5OutputWriter&) { std::exit(0); }, {1}},
        {"at a new stage",
         [](H5OutputWriter& w) {
             try {
                 w.initialize("model_stage2.h5.zuvoutput", "model", "stage2", 10);
             } catch (const std::bad_alloc&) {
                 std::_Exit(H5OutputWriter::completionFailed() ? 7 : 8);
             }
             std::_Exit(9);
         },
         {1, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        std::filesystem::remove(file);
        EXPECT_EXIT(
            {
                auto* w = new H5OutputWriter();
                w->initialize(file, "model", "stage1", 40);
                w->EnableDisplacementOutput(true);
                w->writeGlobalMeshData(nodes, 0, nodes, 0, rows, 0, 0, 0);
                for (int n = 1; n <= nodes; ++n) w->writeNodeMeshData(n, vec({double(n), 0, 0}), 3);
                w->writeMesh();
                H5OutputWriter::flush_interval_seconds = 1e9;
                // Ten steps fill a band, which reaches the disk as the
                // eleventh begins; three stay in memory.
                std::vector<float> column(static_cast<size_t>(rows));
                for (int step = 0; step < 13; ++step) {
                    w->setTime(static_cast<float>(step));
                    std::fill(column.begin(), column.end(), 1.0f + step);
                    w->StepOutput(w->getDisplacementId(), column, 0, rows);
                }
                // No room beyond what the process holds, and no block of
                // 64 KiB or more left in it, to its end.
                new AddressSpaceLimit(0.0);
                new EveryBlockTaken(64 * 1024);
                c.end(*w);
            },
            [&c](int status) {
                return WIFEXITED(status) &&
                       std::find(c.statuses.begin(), c.statuses.end(), WEXITSTATUS(status)) != c.statuses.end();
            },
            "needs more memory than the address-space limit of this run allows");
        H5FileReader f(file);
        ASSERT_TRUE(f.ok());
        EXPECT_EQ(f.ints("Number_of_Time_Steps"), std::vector<int>{10});
        const std::vector<float> all = f.floats("Model/Nodes/Generalized_Displacements");
        ASSERT_GE(all.size(), static_cast<size_t>(rows) * 10);
        const size_t columns = all.size() / static_cast<size_t>(rows);
        for (int r : {0, rows / 2, rows - 1})
            for (int step = 0; step < 10; ++step)
                EXPECT_EQ(all[static_cast<size_t>(r) * columns + static_cast<size_t>(step)], 1.0f + step)
                    << "row " << r << " step " << step;
    }
}

// A writer held by an object of static lifetime made before any file was
// opened, as the model container holds its writer, is destroyed at exit after
// every later static: its destructor must not reach freed memory (seen by the
// address sanitizer when the test runs in a process of its own, as under ctest).
TEST_F(WriterTest, WriterOfAStaticObjectMadeBeforeAnyFileIsDestroyedCleanlyAtExit) {
    EXPECT_EXIT(
        {
            static std::unique_ptr<H5OutputWriter> held;
            held = std::make_unique<H5OutputWriter>();
            held->initialize(file, "model", "stage1", 2);
            SmallModel::buffer(*held);
            held->writeMesh();
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    H5FileReader f(file);
    ASSERT_TRUE(f.ok());
    EXPECT_FALSE(f.text("Date_and_Time_End").empty());
}

TEST_F(WriterTest, BlocksReachingPastTheRowsAreCutToTheDataset) {
    auto w = stage(2);
    SmallModel::buffer(*w);
    w->writeMesh();
    w->setTime(1.0f);
    w->StepOutput(w->getDisplacementId(), std::vector<float>{1, 2, 3, 4, 5}, 10, 5);   // rows 10..14 of 12
    w->StepOutput(w->getDisplacementId(), vec({-3, -2, -1}), -2, 3);                   // rows -2..0
    w->StepOutput(w->getDisplacementId(), std::vector<float>{9}, 40, 1);               // no such row
    w->finalize();
    H5FileReader f(file);
    const std::string disp = "Model/Nodes/Generalized_Displacements";
    EXPECT_EQ(f.at(disp, 0, 0), -1.0f);
    EXPECT_EQ(f.at(disp, 1, 0), 0.0f);
    EXPECT_EQ(f.at(disp, 10, 0), 1.0f);
    EXPECT_EQ(f.at(disp, 11, 0), 2.0f);
}

TEST_F(WriterTest, AsynchronousModeStillWritesEveryStep) {
    auto w = stage(2);
    w->switch_async_output(true);
    SmallModel::buffer(*w);
    w->writeMesh();
    for (int step = 0; step < 3; ++step) {
        w->setTime(static_cast<float>(step));
        w->StepOutput(w->getDisplacementId(), vec({1.0 + step}), 0, 1);
    }
    w->finalize();
    H5FileReader f(file);
    EXPECT_EQ(f.ints("Number_of_Time_Steps"), std::vector<int>{3});
    EXPECT_EQ(f.at("Model/Nodes/Generalized_Displacements", 0, 2), 3.0f);
}

TEST_F(WriterTest, IterationOutputGoesToItsColumnAndGrowsPastAThousand) {
    auto w = stage(1);
    SmallModel::buffer(*w);
    w->writeMesh();
    w->writeIterationMesh();
    w->setGlobalIterationNo(3);
    w->IterationOutput(w->getTrialDisplacementId(), vec({4, 5, 6}), 9, 3);
    w->IterationOutput(w->getTrialElementOutputId(), std::vector<float>{1.5f, 2.5f}, 0, 2);
    w->IterationOutput(w->getTrialGaussOutputId(), std::vector<float>(18, 0.25f), 0, 18);
    w->setGlobalIterationNo(1001);
    w->writeTrialDisplacements(1, vec({-1, -2, -3}), 3);
    w->finalize();

    H5FileReader f(file);
    const std::string disp = "Model/Nodes/Iterative_Generalized_Displacements";
    EXPECT_EQ(f.ints("Number_of_Iterations"), std::vector<int>{1001});
    EXPECT_GE(f.shape(disp).at(1), 1001u);
    EXPECT_EQ(f.shape(disp).at(0), 12u);
    EXPECT_EQ(f.at(disp, 9, 2), 4.0f);
    EXPECT_EQ(f.at(disp, 11, 2), 6.0f);
    EXPECT_EQ(f.at(disp, 2, 1000), -3.0f);
    EXPECT_EQ(f.at("Model/Elements/Iterative_Element_Outputs", 1, 2), 2.5f);
    EXPECT_EQ(f.at("Model/Elements/Iterative_Gauss_Outputs", 17, 2), 0.25f);
}

TEST_F(WriterTest, EveryModeOfALargeModelReadsBackAtEveryCompressionLevel) {
    // 25,002 DOF rows and 12 modes: the shapes {25002, 13} span chunks of
    // 10,000 rows and 10 columns, the last ones partly outside the dataset;
    // column 0 holds no mode.
    const int nodes = 8334, rows = 3 * nodes, modes = 12;
    for (int level : {0, 5}) {
        SCOPED_TRACE(level);
        std::vector<float> block(static_cast<size_t>(rows) * modes);
        for (int r = 0; r < rows; ++r)
            for (int j = 0; j < modes; ++j)
                block[static_cast<size_t>(r) * modes + static_cast<size_t>(j)] = std::cos(0.01f * r * (j + 1));
        {
            auto w = stage(0);
            w->set_zlib_compression_level(level);
            w->setNumberOfEigenModes(modes);
            w->writeGlobalMeshData(nodes, 0, nodes, 0, rows, 0, 0, 0);
            for (int n = 1; n <= nodes; ++n) w->writeNodeMeshData(n, vec({double(n), 0, 0}), 3);
            w->writeMesh();
            w->writeEigenModes(block.data(), 0, rows);
            w->finalize();
        }
        H5FileReader f(file);
        const std::string path = "Eigen_Mode_Analysis/Eigen_Modes";
        ASSERT_EQ(f.shape(path), (Shape{static_cast<hsize_t>(rows), modes + 1}));
        EXPECT_EQ(f.chunk(path), (Shape{10000, 10}));
        EXPECT_EQ(f.isDeflated(path), level > 0);
        const std::vector<float> all = f.floats(path);
        for (int r = 0; r < rows; ++r) {
            ASSERT_EQ(all[static_cast<size_t>(r) * (modes + 1)], 0.0f) << "row " << r;
            for (int j = 0; j < modes; ++j)
                ASSERT_EQ(all[static_cast<size_t>(r) * (modes + 1) + static_cast<size_t>(j) + 1],
                          std::cos(0.01f * r * (j + 1)))
                    << "row " << r << " mode " << j + 1;
        }
        std::filesystem::remove(file);
    }
}

TEST_F(WriterTest, EigenResultsFillColumnsFromOne) {
    auto w = stage(0);
    w->setNumberOfEigenModes(2);
    SmallModel::buffer(*w);
    w->writeMesh();
    // Rows 9..11 (node 5): entry (i, j) is DOF i of mode j + 1.
    const float block[6] = {1, 2, 3, 4, 5, 6};
    w->writeEigenModes(block, 9, 3);
    const double two_pi = 6.283185307179586;
    const double lambda[2] = {4 * M_PI * M_PI, 16 * M_PI * M_PI};
    std::vector<float> values, periods, frequencies;
    for (double l : lambda) {
        const double omega = std::sqrt(l);
        values.push_back(static_cast<float>(l));
        periods.push_back(static_cast<float>(two_pi / omega));
        frequencies.push_back(static_cast<float>(omega / two_pi));
    }
    w->writeEigen_Value_Frequency_Period(values, periods, frequencies);
    w->finalize();

    H5FileReader f(file);
    EXPECT_EQ(f.ints("Eigen_Mode_Analysis/Number_of_Eigen_Modes"), std::vector<int>{2});
    EXPECT_EQ(f.shape("Eigen_Mode_Analysis/Eigen_Modes"), (Shape{12, 3}));
    EXPECT_EQ(f.chunk("Eigen_Mode_Analysis/Eigen_Modes"), (Shape{12, 3}));
    const auto v = f.floats("Eigen_Mode_Analysis/Eigen_Values");
    const auto T = f.floats("Eigen_Mode_Analysis/Eigen_Periods");
    const auto F = f.floats("Eigen_Mode_Analysis/Eigen_Frequencies");
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_NEAR(T[1], 1.0, 1e-6);
    EXPECT_NEAR(F[1], 1.0, 1e-6);
    EXPECT_NEAR(T[2], 0.5, 1e-6);
    EXPECT_NEAR(F[2], 2.0, 1e-6);
    EXPECT_EQ(f.at("Eigen_Mode_Analysis/Eigen_Modes", 9, 1), 1.0f);
    EXPECT_EQ(f.at("Eigen_Mode_Analysis/Eigen_Modes", 9, 2), 2.0f);
    EXPECT_EQ(f.at("Eigen_Mode_Analysis/Eigen_Modes", 11, 2), 6.0f);
    EXPECT_EQ(f.at("Eigen_Mode_Analysis/Eigen_Modes", 9, 0), 0.0f);   // column 0 not written
}

// The file's floats reach about 3.4e38: a finite double beyond that is stored
// as an infinity, which closing the file reports in place of "Results
// written", naming the first dataset, row and output step, while every step
// stays in the file. A double that is infinite already is not reported; in
// a list of floats (converted by whoever filled it) an infinity is.
TEST_F(WriterTest, ValuesBeyondSinglePrecisionAreReportedWhenTheFileCloses) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    enum Entry { DOUBLES_AT_ROW, DOUBLES_OF_NODE_5, FLOATS_OF_ELEMENT_3, ITERATION_DOUBLES };
    const struct {
        const char* name;
        Entry entry;
        double value;
        bool reported;
        const char* dataset;
        int row;
    } cases[] = {
        {"1e39 as a double", DOUBLES_AT_ROW, 1e39, true, "Model/Nodes/Generalized_Displacements", 4},
        {"-1e39 as a double", DOUBLES_AT_ROW, -1e39, true, "Model/Nodes/Generalized_Displacements", 4},
        {"3e38 as a double", DOUBLES_AT_ROW, 3e38, false, "", 0},
        {"-3e38 as a double", DOUBLES_AT_ROW, -3e38, false, "", 0},
        {"infinite double", DOUBLES_AT_ROW, inf, false, "", 0},
        {"NaN double", DOUBLES_AT_ROW, std::nan(""), false, "", 0},
        {"1e39 of node 5 by tag", DOUBLES_OF_NODE_5, 1e39, true, "Model/Nodes/Generalized_Displacements", 11},
        {"1e39 in an element's floats", FLOATS_OF_ELEMENT_3, 1e39, true, "Model/Elements/Element_Outputs", 1},
        {"3e38 in an element's floats", FLOATS_OF_ELEMENT_3, 3e38, false, "", 0},
        {"1e39 in an iteration", ITERATION_DOUBLES, 1e39, true,
         "Model/Nodes/Iterative_Generalized_Displacements", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = stage(3);
        SmallModel::buffer(*w);
        w->writeMesh();
        w->DeleteMeshArrays();
        if (c.entry == ITERATION_DOUBLES) w->writeIterationMesh();
        for (int step = 0; step < 3; ++step) {
            w->setTime(0.5f * static_cast<float>(step));
            // Step 1 carries the value; the steps around it are ordinary.
            const double v = step == 1 ? c.value : 1.0;
            switch (c.entry) {
            case DOUBLES_AT_ROW: w->StepOutput(w->getDisplacementId(), vec({1, v, 1}), 3, 3); break;
            case DOUBLES_OF_NODE_5: w->writeDisplacements(5, vec({1, 1, v}), 3); break;
            case FLOATS_OF_ELEMENT_3:
                w->writeElementOutput(3, std::vector<float>{1.0f, static_cast<float>(v)}, 2);
                break;
            case ITERATION_DOUBLES:
                w->setGlobalIterationNo(step + 1);
                w->IterationOutput(w->getTrialDisplacementId(), vec({1, v, 1}), 9, 3);
                break;
            }
            w->flushDatasets();
        }
        EXPECT_EQ(w->takeNewValuesBeyondFloatRange(), c.reported);
        EXPECT_FALSE(w->takeNewValuesBeyondFloatRange());   // said once
        testing::internal::CaptureStdout();
        w->finalize();
        const std::string said = testing::internal::GetCapturedStdout();
        if (c.reported) {
            EXPECT_EQ(said.find("Results written"), std::string::npos) << said;
            EXPECT_NE(said.find(file + " holds values beyond single-precision range"), std::string::npos) << said;
            const std::string from = c.entry == ITERATION_DOUBLES ? "from iteration 1 (time 0.5) on"
                                                                  : "from output step 1 (time 0.5) on";
            EXPECT_NE(said.find(from), std::string::npos) << said;
            EXPECT_NE(said.find("in " + std::string(c.dataset) + ", row " + std::to_string(c.row) + ","),
                      std::string::npos)
                << said;
        } else {
            EXPECT_EQ(said, "Results written to " + file + "\n");
        }
        // Nothing is lost: every step is in the file, the value as a float.
        H5FileReader f(file);
        EXPECT_EQ(f.floats("time"), (std::vector<float>{0.0f, 0.5f, 1.0f}));
        if (c.entry == DOUBLES_AT_ROW) {
            const float stored = f.at("Model/Nodes/Generalized_Displacements", 4, 1);
            if (std::isnan(c.value))
                EXPECT_TRUE(std::isnan(stored));
            else
                EXPECT_EQ(stored, static_cast<float>(c.value));
            EXPECT_EQ(f.at("Model/Nodes/Generalized_Displacements", 4, 2), 1.0f);
        }
    }
}

// The step's time and the mesh's coordinates pass through the same floats:
// a time or a coordinate beyond them is reported with its value, the time
// from its step on, a coordinate as a fault of the mesh (the file is not
// usable), naming the node or element it belongs to.
TEST_F(WriterTest, TimesAndCoordinatesBeyondSinglePrecisionAreReported) {
    const struct {
        const char* name;
        double time;        // of step 1 (steps 0 and 2: 0 and 2)
        double coordinate;  // y of node 2 (row 4 of the coordinates)
        double gaussZ;      // z of element 1's Gauss point (row 2 of the Gauss point coordinates)
        const char* said;   // nullptr: not reported
    } cases[] = {
        {"time 1e39", 1e39, 0.0, 1.0,
         "from output step 1 (time 1e+39) on: the first is in time, row 1, where 1e+39 is stored as infinity; those "
         "steps are not usable"},
        {"time -3e38", -3e38, 0.0, 1.0, nullptr},
        {"coordinate 1e308", 1.0, 1e308, 1.0,
         "in its mesh: the first is in Model/Nodes/Coordinates, row 4 (node 2), where 1e+308 is stored as infinity; "
         "the file is not usable"},
        {"coordinate -3.4e38", 1.0, -3.4e38, 1.0, nullptr},
        {"Gauss point 1e39", 1.0, 0.0, 1e39,
         "in its mesh: the first is in Model/Elements/Gauss_Point_Coordinates, row 2 (element 1), where 1e+39 is "
         "stored as infinity; the file is not usable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = stage(3);
        w->writeGlobalMeshData(2, 1, 2, 1, 6, 0, 1, 2);
        w->writeNodeMeshData(1, vec({0, 0, 0}), 3);
        w->writeNodeMeshData(2, vec({1, c.coordinate, 0}), 3);
        Matrix gp(1, 3);
        gp(0, 2) = c.gaussZ;
        EXPECT_EQ(w->writeElementMeshData(1, ids({1, 2}), 0, gp, 93), 0);
        w->writeMesh();
        w->DeleteMeshArrays();
        for (int step = 0; step < 3; ++step) {
            w->setStepTime(step == 1 ? c.time : static_cast<double>(step));
            w->StepOutput(w->getDisplacementId(), vec({1, 2, 3, 4, 5, 6}), 0, 6);
            w->flushDatasets();
        }
        EXPECT_EQ(w->takeNewValuesBeyondFloatRange(), c.said != nullptr);
        testing::internal::CaptureStdout();
        w->finalize();
        const std::string said = testing::internal::GetCapturedStdout();
        if (c.said != nullptr)
            EXPECT_NE(said.find(file + " holds values beyond single-precision range (the 32-bit floats of the file "
                                       "reach about 3.4e38) " + c.said),
                      std::string::npos)
                << said;
        else
            EXPECT_EQ(said, "Results written to " + file + "\n");
        H5FileReader f(file);
        EXPECT_EQ(f.floats("time").size(), 3u);
    }
}

// A rigid-body mode's period is infinite as a double: no report.
TEST_F(WriterTest, InfinitePeriodOfARigidBodyModeIsNotReported) {
    auto w = stage(0);
    w->setNumberOfEigenModes(1);
    SmallModel::buffer(*w);
    w->writeMesh();
    const double period = std::numeric_limits<double>::infinity();
    w->writeEigen_Value_Frequency_Period({0.0f}, {static_cast<float>(period)}, {0.0f});
    testing::internal::CaptureStdout();
    w->finalize();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Results written to " + file + "\n");
    EXPECT_FALSE(w->takeNewValuesBeyondFloatRange());
}

TEST_F(WriterTest, NamedGroupsBecomeDatasetsAndBadNamesAreRefused) {
    auto w = stage(1);
    SmallModel::buffer(*w);
    w->writeMesh();
    EXPECT_EQ(w->writePhysicalGroupData("Node", "base", {3, 5, 7}, 3), 0);
    EXPECT_EQ(w->writePhysicalGroupData("Element", "soil", {1, 4}, 2), 0);
    EXPECT_EQ(w->writePhysicalGroupData("Element", "empty", {}, 0), 0);
    EXPECT_EQ(w->writePhysicalGroupData("Material", "other", {1}, 1), 0);
    EXPECT_EQ(w->writePhysicalGroupData("Node", "a/b", {1}, 1), -1);
    w->finalize();

    H5FileReader f(file);
    EXPECT_EQ(f.ints("Model/Physical_Groups/Physical_Node_Groups/base"), (std::vector<int>{3, 5, 7}));
    EXPECT_EQ(f.ints("Model/Physical_Groups/Physical_Element_Groups/soil"), (std::vector<int>{1, 4}));
    EXPECT_FALSE(f.exists("Model/Physical_Groups/Physical_Element_Groups/empty"));
    EXPECT_FALSE(f.exists("Model/Physical_Groups/Physical_Node_Groups/a"));
    EXPECT_FALSE(f.exists("Model/Physical_Groups/Physical_Element_Groups/other"));

    for (const auto& [name, valid] : std::vector<std::pair<std::string, bool>>{
             {"base", true}, {"a b", true}, {"", false}, {"a/b", false}, {"/", false}, {".", false}})
        EXPECT_EQ(Physical_Group_Container::isValidName(name), valid) << name;
}

TEST_F(WriterTest, NewStageClosesThePreviousFileWithItsEndDate) {
    auto w = stage(1);
    SmallModel::buffer(*w);
    w->writeMesh();
    w->setTime(1.0f);
    ASSERT_TRUE(w->isFileOpen());

    testing::internal::CaptureStdout();
    w->initialize("model_stage2.h5.zuvoutput", "model", "stage2", 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Results written to model_stage1.h5.zuvoutput\n");
    EXPECT_FALSE(w->isFileOpen());
    EXPECT_EQ(w->getPreviousStageName(), "stage2");
    EXPECT_EQ(w->getNumberOfEigenModes(), -1);
    EXPECT_EQ(w->getCurrentStep(), 0);
    {
        H5FileReader first(file);   // a closed file opens read-only
        ASSERT_TRUE(first.ok());
        EXPECT_FALSE(first.text("Date_and_Time_End").empty());
        EXPECT_EQ(first.floats("time"), std::vector<float>{1.0f});
    }
    SmallModel::buffer(*w);
    w->writeMesh();
    w->setTime(2.0f);
    w->finalize();
    w->finalize();   // a second finalize does nothing
    H5FileReader second("model_stage2.h5.zuvoutput");
    EXPECT_EQ(second.text("Stage_Name"), "stage2");
    EXPECT_EQ(second.floats("time"), std::vector<float>{2.0f});
}

// The mesh written again within the stage (the model changed between two
// runs) keeps the columns written before it.
TEST_F(WriterTest, WritingTheMeshAgainKeepsTheColumnsBefore) {
    auto w = stage(1);
    SmallModel::buffer(*w);
    w->writeMesh();
    w->setTime(1.0f);
    SmallModel::buffer(*w);
    w->writeMesh();
    w->setTime(2.0f);
    w->finalize();
    H5FileReader f(file);
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f.floats("time"), (std::vector<float>{1.0f, 2.0f}));
}

// A history that the stage's file holds as a group or a named datatype when
// the mesh is written again (the file damaged between two runs) is told,
// naming the file and the object, and no column is carried: it is not taken
// for a history that was not there yet (NaN before the run).
TEST_F(WriterTest, AHistoryHeldAsAnotherObjectWhenTheMeshIsWrittenAgainIsTold) {
    for (const bool group : {true, false}) {
        SCOPED_TRACE(group ? "a group" : "a named datatype");
        auto w = stage(1);
        SmallModel::buffer(*w);
        w->writeMesh();
        w->setTime(1.0f);
        w->StepOutput(w->getAccelerationId(), std::vector<float>{-1.0f, -2.0f}, 10, 2);
        {
            const hid_t id = H5Iget_file_id(w->getAccelerationId());
            const char* path = "Model/Nodes/Generalized_Accelerations";
            ASSERT_GE(H5Ldelete(id, path, H5P_DEFAULT), 0);
            if (group) {
                H5Gclose(H5Gcreate2(id, path, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
            } else {
                const hid_t type = H5Tcopy(H5T_NATIVE_FLOAT);
                ASSERT_GE(H5Tcommit2(id, path, type, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), 0);
                H5Tclose(type);
            }
            H5Fclose(id);
        }
        SmallModel::buffer(*w);
        testing::internal::CaptureStderr();
        w->writeMesh();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("WARNING: the columns that " + file + " held before its mesh was written again could not "
                            "be read back (Model/Nodes/Generalized_Accelerations is held as " +
                            (group ? "a group" : "a named datatype")),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("not as a dataset: the file is damaged); the file holds the steps from here on only."),
                  std::string::npos)
            << said;
        w->setTime(2.0f);
        w->finalize();
        H5FileReader f(file);
        ASSERT_TRUE(f.ok());
        EXPECT_EQ(f.floats("time"), (std::vector<float>{2.0f}));
    }
}

TEST_F(WriterTest, ElementWithMoreNodesThanItsClassIsReported) {
    auto w = stage(1);
    w->writeGlobalMeshData(0, 2, 0, 2, 0, 4, 0, 4);
    testing::internal::CaptureStderr();
    EXPECT_EQ(w->writeElementMeshData(1, ids({1, 2, 3}), 0, Matrix(), 88), -1);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("greater than the number of nodes defined in classtags"), std::string::npos);
    EXPECT_NE(message.find("num_external_node   = 3"), std::string::npos);
    // The next element starts where the copied node tags end (none were copied).
    EXPECT_EQ(w->writeElementMeshData(2, ids({4, 5}), 0, Matrix(), 88), 0);
    w->writeMesh();
    w->finalize();
    H5FileReader f(file);
    EXPECT_EQ(f.ints("Model/Elements/Index_to_Connectivity"), (std::vector<int>{-1, 0, 0}));
    EXPECT_EQ(f.ints("Model/Elements/Connectivity"), (std::vector<int>{4, 5, 0, 0}));
    EXPECT_EQ(f.ints("Model/Elements/Class_Tags"), (std::vector<int>{-1, -1, 88}));
}

TEST_F(WriterTest, FileThatCannotBeCreatedIsReported) {
    auto w = std::make_unique<H5OutputWriter>();
    w->initialize("no_such_directory/x.h5.zuvoutput", "m", "s", 1);
    w->writeGlobalMeshData(0, 0, 0, 0, 0, 0, 0, 0);
    testing::internal::CaptureStderr();
    w->writeMesh();
    const std::string said = testing::internal::GetCapturedStderr();
    // The folder is named, with why the file cannot be made in it.
    EXPECT_EQ(said.rfind("Error: the result file no_such_directory/x.h5.zuvoutput could not be made: the folder ", 0), 0u)
        << said;
    EXPECT_NE(said.find("/no_such_directory does not exist (No such file or directory)\n"), std::string::npos) << said;
    EXPECT_FALSE(w->isFileOpen());
    w->finalize();
}

TEST_F(WriterTest, PrimitivesWorkOnAnyLocation) {
    // The create and write primitives take any file or group handle.
    H5OutputWriter w;
    const hid_t location = H5Fcreate("primitives.h5", H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    const hsize_t four[1] = {4};
    H5Dclose(w.createExtendibleVariableLengthArrayForDynamicPartition(location, four, "sequences"));
    const hid_t ints = w.createVariableLengthIntegerArray(location, 1, four, four, "ints", " ", -1);
    const hsize_t two[1] = {2};
    hsize_t maxdims[1] = {2};
    const hsize_t start[1] = {1}, one[1] = {1};
    const int values[2] = {7, 8};
    w.writeExtendibleIntegerArray(ints, 1, two, maxdims, start, one, two, one, values);
    EXPECT_EQ(maxdims[0], H5S_UNLIMITED);
    H5Dclose(ints);
    H5Fclose(location);

    H5FileReader f("primitives.h5");
    EXPECT_EQ(f.ints("ints"), (std::vector<int>{-1, 7, 8, -1}));   // fill value -1 where nothing was written
    EXPECT_EQ(f.shape("sequences"), Shape{4});
    EXPECT_EQ(f.typeName("sequences"), "other");
}

TEST(WriterErrorCheck, NegativeStatusEndsTheProcessWithAMessage) {
    H5OutputWriter::hdf5_check_error(0);
    EXPECT_EXIT(H5OutputWriter::hdf5_check_error(-1), ::testing::ExitedWithCode(1),
                "Error: could not write the result file: .*\nThe result file keeps the steps written before this "
                "failure. The run ends here.");
}

}  // namespace

// A step whose values did not all come in (the memory ran out while the run
// formed or copied them) is left out: the file counts and holds the steps
// before it alone, its time included, and a step after it takes its column
// without the rows the unfinished one had begun. The unfinished step is one
// within a band of columns, or the first of a band (the ten before it went
// to the file as it began).
TEST_F(WriterTest, AStepWhoseValuesDidNotAllComeInIsLeftOut) {
    const std::string u = "Model/Nodes/Generalized_Displacements";
    struct Case {
        int whole;   // steps written whole before the unfinished one
        bool next;   // a step follows it
    };
    for (const Case c : {Case{3, true}, Case{3, false}, Case{10, true}, Case{10, false}, Case{0, true}}) {
        SCOPED_TRACE(std::to_string(c.whole) + (c.next ? " and a step after it" : " and none after it"));
        std::filesystem::remove(file);
        {
            H5OutputWriter w;
            w.initialize(file, "model", "stage1", 40);
            w.EnableDisplacementOutput(true);
            SmallModel::buffer(w);
            w.writeMesh();
            for (int step = 0; step < c.whole; ++step) {
                w.setTime(static_cast<float>(step));
                w.StepOutput(w.getDisplacementId(), std::vector<float>(12, 1.0f + step), 0, 12);
            }
            w.setTime(99.0f);
            w.StepOutput(w.getDisplacementId(), std::vector<float>(6, 99.0f), 0, 6);
            w.dropUnfinishedStep();
            EXPECT_EQ(w.getCurrentStep(), c.whole);
            if (c.next) {
                // Its rows 6 to 11 alone: rows 0 to 5 are zeros, not the
                // unfinished step's.
                w.setTime(static_cast<float>(c.whole));
                w.StepOutput(w.getDisplacementId(), std::vector<float>(6, 50.0f), 6, 6);
                w.flushDatasets();
            }
            w.finalize();
        }
        const int steps = c.whole + (c.next ? 1 : 0);
        H5FileReader f(file);
        ASSERT_TRUE(f.ok());
        EXPECT_EQ(f.ints("Number_of_Time_Steps"), std::vector<int>{steps});
        std::vector<float> times;
        for (int step = 0; step < steps; ++step) times.push_back(static_cast<float>(step));
        EXPECT_EQ(f.floats("time"), times);
        EXPECT_EQ(f.shape(u), (std::vector<hsize_t>{12, static_cast<hsize_t>(steps)}));
        for (int step = 0; step < c.whole; ++step) {
            EXPECT_EQ(f.at(u, 0, step), 1.0f + step);
            EXPECT_EQ(f.at(u, 11, step), 1.0f + step);
        }
        if (c.next) {
            EXPECT_EQ(f.at(u, 0, c.whole), 0.0f);
            EXPECT_EQ(f.at(u, 5, c.whole), 0.0f);
            EXPECT_EQ(f.at(u, 6, c.whole), 50.0f);
            EXPECT_EQ(f.at(u, 11, c.whole), 50.0f);
        }
    }
}
