#include <cmath>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "H5FileReader.h"
#include "domain/Domain.h"
#include "output/ResultOutput.h"
#include "domain/Element.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"
#include "BorrowedClassCodes.h"

namespace {

using Floats = std::vector<float>;
using Shape = std::vector<hsize_t>;

// An element that reports fixed outputs: element outputs, Gauss outputs and
// energies hold `base` + row, so each value tells where it came from; its
// resisting force is given.
class FixedOutputElement : public Element {
public:
    FixedOutputElement(int tag, int classTag, std::vector<int> nodeTags, float base, std::vector<double> force)
        : Element(tag, classTag), nodes(static_cast<int>(nodeTags.size())), resisting(static_cast<int>(force.size())) {
        for (size_t i = 0; i < nodeTags.size(); ++i) nodes(static_cast<int>(i)) = nodeTags[i];
        for (size_t i = 0; i < force.size(); ++i) resisting(static_cast<int>(i)) = force[i];
        for (auto* list : {&outputs, &gauss, &energyGP, &energyAverage, &energyElement}) list->resize(2000);
        for (int i = 0; i < 2000; ++i) {
            outputs[i] = base + i;
            gauss[i] = base + 1000 + i;
            energyGP[i] = base + 2000 + i;
            energyAverage[i] = base + 3000 + i;
            energyElement[i] = base + 4000 + i;
        }
        setMaterialTag(tag * 10);
    }

    int getNumExternalNodes() const override { return nodes.size(); }
    const ID& getExternalNodes() override { return nodes; }
    Node** getNodePtrs() override {
        nodePtrs.clear();
        for (int i = 0; i < nodes.size(); ++i) nodePtrs.push_back(getDomain()->getNode(nodes(i)));
        return nodePtrs.data();
    }
    int getNumDOF() override {
        int n = 0;
        for (Node* node : std::vector<Node*>(getNodePtrs(), getNodePtrs() + nodes.size())) n += node->getNumberDOF();
        return n;
    }
    const ID& getDofList() override {
        dofList = ID(nodes.size());
        Node** ptrs = getNodePtrs();
        for (int i = 0; i < nodes.size(); ++i) dofList(i) = ptrs[i]->getNumberDOF();
        return dofList;
    }
    int revertToLastCommit() override { return 0; }
    const Matrix& getTangentStiff() override { return empty; }
    const Matrix& getInitialStiff() override { return empty; }
    void zeroLoad() override {}
    int addLoad(ElementalLoad*, double) override { return 0; }
    int addInertiaLoadToUnbalance(const Vector&) override { return 0; }
    const Vector& getResistingForce() override { return resisting; }
    // As many points as the largest class the tests give it (27); the writer
    // takes its class's count.
    const Matrix& getGaussCoordinates() override {
        gaussCoordinates = Matrix(27, 3);
        for (int i = 0; i < 27; ++i)
            for (int j = 0; j < 3; ++j) gaussCoordinates(i, j) = getTag() + 0.1 * (3 * i + j);
        return gaussCoordinates;
    }
    const std::vector<float>& getElementOutput() override { return outputs; }
    const std::vector<float>& getGaussOutput() override { return gauss; }
    const std::vector<float>& getEnergyDensityGPOutput() override { return energyGP; }
    const std::vector<float>& getEnergyDensityElementOutput() override { return energyAverage; }
    const std::vector<float>& getEnergyElementOutput() override { return energyElement; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

private:
    ID nodes, dofList;
    std::vector<Node*> nodePtrs;
    Vector resisting;
    Matrix empty, gaussCoordinates;
    std::vector<float> outputs, gauss, energyGP, energyAverage, energyElement;
};

Vector values(int n, double first) {
    Vector v(n);
    for (int i = 0; i < n; ++i) v(i) = first + i;
    return v;
}

// Nodes 1 (3 DOFs), 2 (3 DOFs) and 4 (6 DOFs), tag 3 absent;
// element 2: Truss (class 88: 2 outputs, no Gauss points) on nodes 1, 2;
// element 5: ShearBeam (class 93: 1 Gauss point, no outputs) on nodes 2, 4;
// element 7: an element of class 2028, outside the class table, on nodes 1, 2, 4;
// constraints (1, 0), (1, 2), (4, 5).
class ResultOutputTest : public ::testing::Test {
protected:
    ResultOutputTest() : dir(::testing::UnitTest::GetInstance()->current_test_info()->name()) {
        domain.addNode(new Node(1, 3, 0, 0, 0));
        domain.addNode(new Node(2, 3, 1, 0, 0));
        domain.addNode(new Node(4, 6, 0, 1, 0));
        domain.addElement(new FixedOutputElement(2, 88, {1, 2}, 100, {1, 2, 3, -1, -2, -3}));
        domain.addElement(new FixedOutputElement(5, 93, {2, 4}, 500, {0, 0, 0, 0, 0, 0, 0, 0, 9}));
        domain.addElement(new FixedOutputElement(7, 2028, {1, 2, 4}, 700, std::vector<double>(12, 0.0)));
        domain.addSP_Constraint(new SP_Constraint(1, 1, 0, 0.0, true));
        domain.addSP_Constraint(new SP_Constraint(2, 1, 2, 0.0, true));
        domain.addSP_Constraint(new SP_Constraint(3, 4, 5, 0.0, true));
        domain.formElementsSharedPerNode();
        domain.define_physical_group("base", "node");
        domain.add_item_to_physical_group("base", "node", std::vector<int>{4, 1});
        domain.define_physical_group("soil", "element");
        domain.add_item_to_physical_group("soil", "element", std::vector<int>{5});
        domain.define_physical_group("nothing", "element");
    }

    // What a stage command does.
    void startStage(const std::string& stage, int steps) {
        results.new_stage("model", stage);
        results.resetOutputOptions();
        results.setOutputWriter(fileOf(stage), "model", stage, 1);
        results.setNumberOfOutputSteps(steps);
    }

    void setState(double shift) {
        domain.getNode(1)->setTrialDisp(values(3, 1 + shift));
        domain.getNode(2)->setTrialDisp(values(3, 4 + shift));
        domain.getNode(4)->setTrialDisp(values(6, 7 + shift));
        domain.getNode(4)->setTrialAccel(values(6, -6));
    }

    static std::string fileOf(const std::string& stage) { return "model_" + stage + ".h5.zuvoutput"; }

    // The model was cleared: its stage's result file is complete.
    void clearModel() {
        domain.clearAll();
        results.modelCleared();
    }

    ScratchDirectory dir;
    Domain domain;
    ResultOutput results{domain};
};

TEST_F(ResultOutputTest, StepWritesMeshOnceThenOneColumnPerStep) {
    startStage("s1", 5);
    results.enable_reaction_output(true);
    for (int step = 0; step < 2; ++step) {
        domain.setCurrentTime(0.1 * (step + 1));
        setState(10.0 * step);
        results.output_step();
        // Nodes 1 and 2 hold no accelerations: their zeros are written
        // without making them storage.
        EXPECT_FALSE(domain.getNode(1)->hasAcceleration());
        EXPECT_FALSE(domain.getNode(2)->hasAcceleration());
    }
    clearModel();   // closes the stage's file

    H5FileReader f(fileOf("s1"));
    ASSERT_TRUE(f.ok());
    EXPECT_FALSE(f.text("Date_and_Time_End").empty());
    EXPECT_EQ(f.floats("time"), (Floats{0.1f, 0.2f}));
    EXPECT_EQ(f.ints("Number_of_Time_Steps"), std::vector<int>{2});

    // Mesh.
    EXPECT_EQ(f.ints("Model/Nodes/Index_to_Generalized_Displacements"), (std::vector<int>{-1, 0, 3, -1, 6}));
    EXPECT_EQ(f.ints("Model/Elements/Class_Tags"), (std::vector<int>{-1, -1, 88, -1, -1, 93, -1, 2028}));
    EXPECT_EQ(f.ints("Model/Elements/Connectivity"), (std::vector<int>{1, 2, 2, 4, 1, 2, 4}));
    EXPECT_EQ(f.ints("Model/Elements/Material_Tags")[5], 50);
    EXPECT_EQ(f.floats("Model/Elements/Gauss_Point_Coordinates"), (Floats{5.0f, 5.1f, 5.2f}));
    EXPECT_EQ(f.ints("Model/Nodes/Constrained_Nodes"), (std::vector<int>{1, 1, 4}));
    EXPECT_EQ(f.ints("Model/Physical_Groups/Physical_Node_Groups/base"), (std::vector<int>{1, 4}));
    EXPECT_EQ(f.ints("Model/Physical_Groups/Physical_Element_Groups/soil"), (std::vector<int>{5}));
    EXPECT_FALSE(f.exists("Model/Physical_Groups/Physical_Element_Groups/nothing"));

    // Histories: rows follow the nodes in tag order and the element class codes.
    const std::string disp = "Model/Nodes/Generalized_Displacements";
    EXPECT_EQ(f.shape(disp), (Shape{12, 2}));
    for (hsize_t step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        const float shift = 10.0f * step;
        for (hsize_t row = 0; row < 12; ++row) EXPECT_EQ(f.at(disp, row, step), 1 + row + shift) << row;
        EXPECT_EQ(f.at("Model/Nodes/Generalized_Accelerations", 6, step), -6.0f);
        for (hsize_t row = 0; row < 6; ++row)
            EXPECT_EQ(f.at("Model/Nodes/Generalized_Accelerations", row, step), 0.0f) << row;
        EXPECT_EQ(f.at("Model/Elements/Element_Outputs", 1, step), 101.0f);
        EXPECT_EQ(f.at("Model/Elements/Gauss_Outputs", 0, step), 1500.0f);
        EXPECT_EQ(f.at("Model/Elements/Gauss_Outputs", 17, step), 1517.0f);
        // Energies: Gauss-point densities only for element 5; 12 rows per element in tag order.
        EXPECT_EQ(f.at("Energy/Energy_Density_GP", 11, step), 2511.0f);
        EXPECT_EQ(f.at("Energy/Energy_Element", 0, step), 4100.0f);
        EXPECT_EQ(f.at("Energy/Energy_Element", 12, step), 4500.0f);
        EXPECT_EQ(f.at("Energy/Energy_Density_Element_Average", 35, step), 3711.0f);
        // Reactions from the elements' resisting forces at the constrained DOFs.
        EXPECT_EQ(f.at("Model/Nodes/Support_Reactions", 0, step), 1.0f);
        EXPECT_EQ(f.at("Model/Nodes/Support_Reactions", 1, step), 3.0f);
        EXPECT_EQ(f.at("Model/Nodes/Support_Reactions", 2, step), 9.0f);
    }
    EXPECT_EQ(f.shape("Energy/Nodal_Input_Energy"), (Shape{3, 2}));
}

// Element outputs and energies are handed over in one pass over the
// elements: each switch alone still fills its own histories at their rows.
TEST_F(ResultOutputTest, ElementOutputsAndEnergiesEachAloneLandAtTheirRows) {
    struct Case {
        bool elements, energies;
    };
    for (const Case c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(std::to_string(c.elements) + " " + std::to_string(c.energies));
        const std::string stage = std::string("s") + (c.elements ? "e" : "") + (c.energies ? "E" : "");
        startStage(stage, 2);
        results.enableElementOutput(c.elements);
        results.enable_energy_output(c.energies);
        for (int step = 0; step < 2; ++step) {
            domain.setCurrentTime(step + 1);
            results.output_step();
        }
        startStage("next", 1);   // closes the case's file

        H5FileReader f(fileOf(stage));
        ASSERT_TRUE(f.ok());
        EXPECT_EQ(f.exists("Model/Elements/Gauss_Outputs"), c.elements);
        EXPECT_EQ(f.exists("Energy/Energy_Element"), c.energies);
        for (hsize_t step = 0; step < 2; ++step) {
            if (c.elements) {
                EXPECT_EQ(f.at("Model/Elements/Element_Outputs", 1, step), 101.0f);
                EXPECT_EQ(f.at("Model/Elements/Gauss_Outputs", 17, step), 1517.0f);
            }
            if (c.energies) {
                EXPECT_EQ(f.at("Energy/Energy_Density_GP", 11, step), 2511.0f);
                EXPECT_EQ(f.at("Energy/Energy_Element", 12, step), 4500.0f);
                EXPECT_EQ(f.at("Energy/Energy_Density_Element_Average", 35, step), 3711.0f);
            }
        }
        // The nodes' histories are there whatever the element switches say.
        EXPECT_EQ(f.at("Model/Nodes/Generalized_Displacements", 0, 1), 0.0f);
        EXPECT_EQ(f.shape("Model/Nodes/Generalized_Displacements"), (Shape{12, 2}));
    }
}

// At every compression level the histories and the coordinates keep their
// chunks and the level's filter, and read back the values that were handed
// over.
TEST_F(ResultOutputTest, EveryCompressionLevelKeepsChunksFiltersAndValues) {
    for (int level : {0, 1, 5}) {
        SCOPED_TRACE(level);
        const std::string stage = "level" + std::to_string(level);
        startStage(stage, 1);
        results.setOutputCompressionLevel(level);
        for (int step = 0; step < 2; ++step) {
            domain.setCurrentTime(step + 1);
            setState(10.0 * step);
            results.output_step();
        }
        startStage("next", 1);   // closes the level's file

        H5FileReader f(fileOf(stage));
        ASSERT_TRUE(f.ok());
        const struct {
            const char* path;
            Shape chunk;
        } chunked[] = {{"Model/Nodes/Coordinates", {9}},
                       {"Model/Nodes/Generalized_Displacements", {12, 2}},
                       {"Model/Nodes/Generalized_Accelerations", {12, 2}},
                       {"Model/Elements/Element_Outputs", {2, 2}},
                       {"Model/Elements/Gauss_Outputs", {18, 2}},
                       {"Energy/Energy_Density_GP", {12, 2}},
                       {"Energy/Energy_Density_Element_Average", {36, 2}},
                       {"Energy/Energy_Element", {36, 10}},
                       {"Energy/Nodal_Input_Energy", {3, 2}}};
        for (const auto& d : chunked) {
            SCOPED_TRACE(d.path);
            EXPECT_EQ(f.chunk(d.path), d.chunk);
            EXPECT_EQ(f.deflateLevel(d.path), level > 0 ? level : -1);
        }
        EXPECT_EQ(f.floats("Model/Nodes/Coordinates"), (Floats{0, 0, 0, 1, 0, 0, 0, 1, 0}));
        for (hsize_t step = 0; step < 2; ++step) {
            for (hsize_t row = 0; row < 12; ++row)
                EXPECT_EQ(f.at("Model/Nodes/Generalized_Displacements", row, step), 1 + row + 10.0f * step);
            EXPECT_EQ(f.at("Model/Nodes/Generalized_Accelerations", 11, step), -1.0f);
            EXPECT_EQ(f.at("Model/Elements/Element_Outputs", 1, step), 101.0f);
            EXPECT_EQ(f.at("Model/Elements/Gauss_Outputs", 17, step), 1517.0f);
            EXPECT_EQ(f.at("Energy/Energy_Density_GP", 11, step), 2511.0f);
            EXPECT_EQ(f.at("Energy/Energy_Element", 35, step), 4711.0f);
            EXPECT_EQ(f.at("Energy/Energy_Density_Element_Average", 12, step), 3500.0f);
        }
    }
}

TEST_F(ResultOutputTest, OutputEveryNthCallAndSwitchingOutputOff) {
    startStage("s1", 9);
    results.setOutputEveryNsteps(3);
    for (int call = 1; call <= 7; ++call) {
        domain.setCurrentTime(call);
        results.output_step();
    }
    results.enableOutput(false);
    domain.setCurrentTime(100);
    results.output_step();   // nothing written
    EXPECT_FALSE(results.whether_non_converged_iterations_output_is_enabled());
    clearModel();

    H5FileReader f(fileOf("s1"));
    EXPECT_EQ(f.floats("time"), (Floats{1, 4, 7}));
    EXPECT_EQ(f.shape("Model/Nodes/Generalized_Displacements"), (Shape{12, 3}));

    Domain other;
    ResultOutput fresh(other);
    EXPECT_EQ(fresh.setOutputEveryNsteps(-2), 0);
    EXPECT_EQ(fresh.get_output_every_nsteps(), 1);
}

// The model's totals are the sizes its result file is given, also for an
// element whose class lies outside the class table (its nodes count in the
// connectivity): DOFs 3 + 3 + 6, nodes 2 + 2 + 3, outputs 2 (the truss),
// Gauss points 1 (the shear beam) of 18 values each.
TEST_F(ResultOutputTest, TotalsAreTheSizesOfTheResultFile) {
    EXPECT_EQ(results.getTotalDOFs(), 12u);
    EXPECT_EQ(results.getTotalConnectivity(), 7u);
    EXPECT_EQ(results.getTotalElementOutputs(), 2u);
    EXPECT_EQ(results.getTotalGaussPoints(), 1u);

    startStage("s1", 1);
    results.output_step();
    clearModel();
    EXPECT_EQ(results.getTotalDOFs(), 0u);
    EXPECT_EQ(results.getTotalConnectivity(), 0u);

    H5FileReader f(fileOf("s1"));
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f.ints("Model/Elements/Connectivity").size(), 7u);
    EXPECT_EQ(f.shape("Model/Nodes/Generalized_Displacements"), (Shape{12, 1}));
    EXPECT_EQ(f.shape("Model/Elements/Element_Outputs"), (Shape{2, 1}));
    EXPECT_EQ(f.shape("Model/Elements/Gauss_Outputs"), (Shape{18, 1}));
}

// A node and a support added between two output steps of a stage: the
// file takes the model's mesh as it is, and keeps the column written before
// them, with NaN in the node's rows there and the reaction 0 at the DOF
// nothing held yet (before, the file kept the old mesh, and the node's
// results were not written).
TEST_F(ResultOutputTest, ModelChangedAfterTheMeshIsWrittenIntoTheMeshAndKeepsTheColumnsBefore) {
    startStage("s1", 3);
    results.enable_reaction_output(true);
    setState(0);
    domain.setCurrentTime(1);
    results.output_step();
    // A constraint and a node arrive after the mesh was written.
    domain.addNode(new Node(9, 3, 5, 5, 5));
    domain.addSP_Constraint(new SP_Constraint(4, 9, 1, 0.0, true));
    domain.setCurrentTime(2);
    results.output_step();
    clearModel();

    H5FileReader f(fileOf("s1"));
    EXPECT_EQ(f.floats("time"), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(f.shape("Model/Nodes/Support_Reactions"), (Shape{4, 2}));
    EXPECT_EQ(f.at("Model/Nodes/Support_Reactions", 2, 1), 9.0f);
    EXPECT_EQ(f.at("Model/Nodes/Support_Reactions", 3, 0), 0.0f);
    EXPECT_EQ(f.ints("Model/Nodes/Constrained_Nodes"), (std::vector<int>{1, 1, 4, 9}));
    EXPECT_EQ(f.shape("Model/Nodes/Generalized_Displacements"), (Shape{15, 2}));
    // Node 4's DOFs, 7 to 12, in both columns; node 9 at rest in the second.
    EXPECT_EQ(f.at("Model/Nodes/Generalized_Displacements", 6, 0), 7.0f);
    EXPECT_EQ(f.at("Model/Nodes/Generalized_Displacements", 11, 1), 12.0f);
    EXPECT_EQ(f.ints("Model/Nodes/Index_to_Generalized_Displacements").at(9), 12);
    for (int row = 12; row < 15; ++row) {
        EXPECT_TRUE(std::isnan(f.at("Model/Nodes/Generalized_Displacements", row, 0))) << row;
        EXPECT_EQ(f.at("Model/Nodes/Generalized_Displacements", row, 1), 0.0f) << row;
    }
}

TEST_F(ResultOutputTest, NewStageAndSwitchesDecideTheFile) {
    startStage("s1", 2);
    results.output_step();
    startStage("s2", 2);   // closes the first stage's file
    {
        H5FileReader first(fileOf("s1"));
        ASSERT_TRUE(first.ok());
        EXPECT_FALSE(first.text("Date_and_Time_End").empty());
    }
    results.enable_displacement_output(false);
    results.enable_energy_output(false);
    results.output_step();
    // After the mesh: the file is written anew with the dataset, NaN in the
    // column before (no displacement was written for it).
    results.enable_displacement_output(true);
    setState(0.0);
    results.output_step();
    clearModel();

    H5FileReader f(fileOf("s2"));
    EXPECT_EQ(f.text("Stage_Name"), "s2");
    ASSERT_EQ(f.shape("Model/Nodes/Generalized_Displacements"), (Shape{12, 2}));
    for (int row = 0; row < 12; ++row) {
        EXPECT_TRUE(std::isnan(f.at("Model/Nodes/Generalized_Displacements", row, 0))) << row;
        EXPECT_EQ(f.at("Model/Nodes/Generalized_Displacements", row, 1), static_cast<float>(row + 1)) << row;
    }
    EXPECT_FALSE(f.exists("Energy/Energy_Element"));
    EXPECT_EQ(f.ints("Number_of_Time_Steps"), std::vector<int>{2});
    const auto names = results.getH5OutFileNames();
    EXPECT_EQ(names.size(), 2u);
}

// The names a restart file is named after: those the stage was started with,
// then, once the writer holds a stage (the model check opens one of its own),
// the writer's.
TEST_F(ResultOutputTest, CurrentNamesAreTheWritersOnceItHoldsAStage) {
    results.new_stage("dam", "s1");
    EXPECT_EQ(results.currentModelName(), "dam");
    EXPECT_EQ(results.currentStageName(), "s1");
    testing::internal::CaptureStdout();
    results.setOutputWriter(fileOf("Check_Model"), "dam", "Check_Model", 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(results.currentModelName(), "dam");
    EXPECT_EQ(results.currentStageName(), "Check_Model");
}

TEST_F(ResultOutputTest, IterationsOfAFailedStepGoToTheirColumns) {
    startStage("s1", 1);
    results.output_step();
    for (int iteration = 1; iteration <= 3; ++iteration) {
        setState(100.0 * iteration);
        results.output_iteration(iteration);
    }
    clearModel();

    H5FileReader f(fileOf("s1"));
    const std::string disp = "Model/Nodes/Iterative_Generalized_Displacements";
    EXPECT_EQ(f.ints("Number_of_Iterations"), std::vector<int>{3});
    EXPECT_EQ(f.at(disp, 0, 0), 101.0f);
    EXPECT_EQ(f.at(disp, 11, 2), 312.0f);
    EXPECT_EQ(f.at("Model/Elements/Iterative_Element_Outputs", 0, 1), 100.0f);
    EXPECT_EQ(f.at("Model/Elements/Iterative_Gauss_Outputs", 3, 2), 1503.0f);
}

TEST_F(ResultOutputTest, IterationsBeforeAnyFileIsWrittenDoNotEndTheRun) {
    startStage("s1", 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(results.output_iteration(1), 0);
    EXPECT_EQ(results.output_iteration(2), 0);
    testing::internal::GetCapturedStdout();
    results.output_step();   // the file comes with the first output step
    clearModel();
    H5FileReader f(fileOf("s1"));
    EXPECT_TRUE(f.ok());
    EXPECT_FALSE(f.exists("Model/Nodes/Iterative_Generalized_Displacements"));
}

TEST_F(ResultOutputTest, EigenAnalysisWritesModesValuesPeriodsAndFrequencies) {
    // Two modes: eigenvalues 4 pi^2 and 16 pi^2 give periods 1 and 0.5.
    for (int tag : {1, 2, 4}) {
        Node* node = domain.getNode(tag);
        node->setNumEigenvectors(2);
        node->setEigenvector(1, values(node->getNumberDOF(), tag));
        node->setEigenvector(2, values(node->getNumberDOF(), -tag));
    }
    Vector lambda(2);
    lambda(0) = 4 * M_PI * M_PI;
    lambda(1) = 16 * M_PI * M_PI;
    results.setEigenvalues(lambda);

    startStage("eigen", 0);
    results.set_Number_of_Eigen_Modes(2);
    results.switchAsyncOutput(false);
    results.setNumberOfOutputSteps(0);
    results.output_step();
    results.Output_Eigen_Analysis();
    results.set_Number_of_Eigen_Modes(0);
    clearModel();

    H5FileReader f(fileOf("eigen"));
    const std::string modes = "Eigen_Mode_Analysis/Eigen_Modes";
    EXPECT_EQ(f.shape(modes), (Shape{12, 3}));
    EXPECT_EQ(f.at(modes, 0, 1), 1.0f);    // node 1, DOF 0, mode 1
    EXPECT_EQ(f.at(modes, 3, 2), -2.0f);   // node 2, DOF 0, mode 2
    EXPECT_EQ(f.at(modes, 11, 1), 9.0f);   // node 4, DOF 5, mode 1
    EXPECT_EQ(f.at(modes, 11, 0), 0.0f);
    const auto periods = f.floats("Eigen_Mode_Analysis/Eigen_Periods");
    const auto frequencies = f.floats("Eigen_Mode_Analysis/Eigen_Frequencies");
    EXPECT_NEAR(periods[1], 1.0, 1e-6);
    EXPECT_NEAR(periods[2], 0.5, 1e-6);
    EXPECT_NEAR(frequencies[2], 2.0, 1e-6);
    EXPECT_NEAR(f.floats("Eigen_Mode_Analysis/Eigen_Values")[1], 4 * M_PI * M_PI, 1e-4);
}

TEST_F(ResultOutputTest, EigenRunsInAStageWhoseFileExistsKeepTheirResults) {
    // A static step writes the stage's file first, without an eigen group;
    // then eigen runs of 2 and of 3 modes. Each run's results must reach the
    // file, the last one at its own size. Eigenvalues (k pi)^2 give periods 2/k.
    startStage("mixed", 1);
    results.switchAsyncOutput(false);
    testing::internal::CaptureStdout();
    results.output_step();
    testing::internal::GetCapturedStdout();
    for (int modes : {2, 3}) {
        for (int tag : {1, 2, 4}) {
            Node* node = domain.getNode(tag);
            node->setNumEigenvectors(modes);
            for (int j = 1; j <= modes; ++j) node->setEigenvector(j, values(node->getNumberDOF(), 10 * j + tag));
        }
        Vector lambda(modes);
        for (int j = 0; j < modes; ++j) lambda(j) = std::pow((j + 1) * M_PI, 2);
        results.setEigenvalues(lambda);
        results.set_Number_of_Eigen_Modes(modes);
        EXPECT_EQ(results.Output_Eigen_Analysis(), 0);
        results.set_Number_of_Eigen_Modes(0);
    }
    clearModel();

    H5FileReader f(fileOf("mixed"));
    ASSERT_TRUE(f.exists("Eigen_Mode_Analysis/Eigen_Periods"));
    const auto periods = f.floats("Eigen_Mode_Analysis/Eigen_Periods");
    ASSERT_EQ(periods.size(), 4u);
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(periods[k], 2.0 / k, 1e-6) << "mode " << k;
    const std::string modes = "Eigen_Mode_Analysis/Eigen_Modes";
    EXPECT_EQ(f.shape(modes), (Shape{12, 4}));
    EXPECT_EQ(f.at(modes, 0, 3), 31.0f);   // node 1, DOF 0, mode 3
    EXPECT_EQ(f.at(modes, 3, 1), 12.0f);   // node 2, DOF 0, mode 1
}

TEST_F(ResultOutputTest, EigenOutputWithoutEigenvaluesIsRefused) {
    startStage("eigen", 0);
    results.set_Number_of_Eigen_Modes(1);
    results.output_step();
    testing::internal::CaptureStderr();
    EXPECT_EQ(results.Output_Eigen_Analysis(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Domain::getEigenvalues - Eigenvalues were never set\n");
    EXPECT_EQ(results.getEigenvalues().size(), 0);
}

TEST_F(ResultOutputTest, ModelCheckWritesItsOwnFileAndWarnsAboutUnusedNodes) {
    domain.addNode(new Node(8, 3, 2, 2, 2));
    results.resetOutputOptions();
    results.enableOutput(false);
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(results.CheckModel(), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Node # 8 was defined but was not used in any Element!!"), std::string::npos);
    EXPECT_EQ(err.find("Node # 1 "), std::string::npos);
    EXPECT_NE(out.find("Verified 3 elements.\nVerified 4 nodes."), std::string::npos);
    EXPECT_EQ(results.getStageName(), "Initial_Stage");
    EXPECT_FALSE(results.whether_have_written_static_mesh_data());
    const auto names = results.getH5OutFileNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"_Initial_Stage_Check_Model.h5.zuvoutput", "_Initial_Stage.h5.zuvoutput"}));
    clearModel();

    H5FileReader f("_Initial_Stage_Check_Model.h5.zuvoutput");
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f.text("Stage_Name"), "Check_Model");
    EXPECT_EQ(f.ints("Number_of_Nodes"), std::vector<int>{4});
    EXPECT_EQ(f.floats("time").size(), 1u);
    EXPECT_EQ(f.at("Model/Nodes/Generalized_Displacements", 0, 0), 0.0f);   // output off: no results
}

TEST_F(ResultOutputTest, GroupNamesThatCannotNameADatasetAreRefusedWhenDefined) {
    for (const std::string name : {"a/b", "/", "", "."}) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStderr();
        domain.define_physical_group(name, "node");
        EXPECT_NE(testing::internal::GetCapturedStderr().find("the group is not defined"), std::string::npos);
        EXPECT_EQ(domain.getNodeGroups().getPhysicalGroupMap().count(name), 0u);
    }
    domain.define_physical_group("a b", "node");
    EXPECT_EQ(domain.getNodeGroups().getPhysicalGroupMap().count("a b"), 1u);
}

TEST_F(ResultOutputTest, SwitchDefaultsAfterAStageStart) {
    results.enable_reaction_output(true);
    results.resetOutputOptions();
    EXPECT_TRUE(results.whether_energy_output_is_enabled());
    EXPECT_TRUE(results.whether_disp_output_is_enabled());
    EXPECT_TRUE(results.whether_acc_output_is_enabled());
    EXPECT_FALSE(results.whether_reaction_output_is_enabled());
    EXPECT_DOUBLE_EQ(results.get_Minimum_SubStepping_Size(), -1.0);
    results.switchAsyncOutput(true);
    results.setOutputEveryNsteps(3);
    results.setNumberOfOutputSteps(10);
    EXPECT_FALSE(results.getAsyncOutputSwitchStatus());
}

// The borrowed codes of three more classes, as the program registers them:
// the eight-node brick (2: 8 nodes, 8 Gauss points), the twenty-node brick
// (5: 20 nodes, 27 Gauss points) and the four-node quadrilateral (126: 4
// nodes, 4 Gauss points, 12 element outputs).
const bool moreBorrowedClassCodes =
    (element_class_table::add(2, {.family = 3, .nodes = 8, .dofs_per_node = 3, .gauss_points = 8, .outputs = 0}),
     element_class_table::add(5, {.family = 3, .nodes = 20, .dofs_per_node = 3, .gauss_points = 27, .outputs = 0}),
     element_class_table::add(126, {.family = 1, .nodes = 4, .dofs_per_node = 3, .gauss_points = 4, .outputs = 12}),
     true);

// Elements of classes with different Gauss-point counts and output sizes,
// mixed and under sparse tags: each element's index entries lead to its own
// block of every history and of the Gauss-point coordinates, of its class's
// length, holding what the element reports (a wrong stride or a count taken
// from another class reads another element's values, or past the end).
TEST(ResultOutputIndex, ElementsOfDifferentClassesFindTheirOwnGaussBlocks) {
    ASSERT_TRUE(moreBorrowedClassCodes);
    ScratchDirectory dir("ElementsOfDifferentClassesFindTheirOwnGaussBlocks");
    Domain domain;
    for (int n = 1; n <= 20; ++n) domain.addNode(new Node(n, 3, n, 0, 0));
    struct Placed {
        int tag, classTag, gauss, outputs;
        float base;
    };
    const Placed placed[] = {
        {1, 2, 8, 0, 100000},  {2, 93, 1, 0, 200000},  {4, 5, 27, 0, 300000},
        {5, 88, 0, 2, 400000}, {6, 126, 4, 12, 500000}, {9, 2, 8, 0, 600000},
    };
    for (const Placed& e : placed) {
        std::vector<int> nodes(static_cast<std::size_t>(e.classTag == 5 ? 20 : e.classTag == 2 ? 8 : e.classTag == 126 ? 4 : 2));
        for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i] = static_cast<int>(i) + 1;
        ASSERT_TRUE(domain.addElement(
            new FixedOutputElement(e.tag, e.classTag, nodes, e.base, std::vector<double>(3 * nodes.size(), 0.0))));
    }
    ResultOutput results{domain};
    results.new_stage("model", "mixed");
    results.resetOutputOptions();
    results.setOutputWriter("model_mixed.h5.zuvoutput", "model", "mixed", 1);
    results.setNumberOfOutputSteps(2);
    for (int step = 0; step < 2; ++step) {
        domain.setCurrentTime(step + 1);
        results.output_step();
    }
    domain.clearAll();
    results.modelCleared();

    H5FileReader f("model_mixed.h5.zuvoutput");
    ASSERT_TRUE(f.ok());
    const auto gaussCount = f.ints("Model/Elements/Number_of_Gauss_Points");
    const auto outputCount = f.ints("Model/Elements/Number_of_Element_Outputs");
    const auto coordinates = f.floats("Model/Elements/Gauss_Point_Coordinates");
    int totalGauss = 0, totalOutputs = 0;
    for (const Placed& e : placed) {
        totalGauss += e.gauss;
        totalOutputs += e.outputs;
    }
    EXPECT_EQ(coordinates.size(), static_cast<std::size_t>(3 * totalGauss));
    // Each history: its index, the rows an element takes per Gauss point (0:
    // per element), and what the element reports from `offset` on.
    struct History {
        const char* values;
        const char* index;
        int perPoint, perElement, offset;
    };
    const History histories[] = {
        {"Model/Elements/Gauss_Outputs", "Model/Elements/Index_to_Gauss_Outputs", 18, 0, 1000},
        {"Energy/Energy_Density_GP", "Energy/Index_to_Energy_Density_GP", 12, 0, 2000},
        {"Model/Elements/Element_Outputs", "Model/Elements/Index_to_Element_Outputs", 0, -1, 0},
        {"Energy/Energy_Element", "Energy/Index_to_Energy_Element", 0, 12, 4000},
    };
    for (const History& h : histories) {
        SCOPED_TRACE(h.values);
        const auto index = f.ints(h.index);
        const auto shape = f.shape(h.values);
        ASSERT_EQ(shape.size(), 2u);
        ASSERT_EQ(shape[1], 2u);
        const auto values = f.floats(h.values);
        const int total = h.perPoint > 0 ? h.perPoint * totalGauss
                          : h.perElement > 0 ? h.perElement * static_cast<int>(std::size(placed))
                                             : totalOutputs;
        EXPECT_EQ(shape[0], static_cast<hsize_t>(total));
        for (const Placed& e : placed) {
            SCOPED_TRACE("element " + std::to_string(e.tag));
            const int rows = h.perPoint > 0 ? h.perPoint * e.gauss : h.perElement > 0 ? h.perElement : e.outputs;
            if (rows == 0) {
                EXPECT_EQ(index.at(static_cast<std::size_t>(e.tag)), -1);
                continue;
            }
            const int first = index.at(static_cast<std::size_t>(e.tag));
            ASSERT_GE(first, 0);
            ASSERT_LE(first + rows, total);
            for (int row = 0; row < rows; ++row)
                for (hsize_t step = 0; step < 2; ++step)
                    ASSERT_EQ(values[static_cast<std::size_t>(first + row) * 2 + step], e.base + h.offset + row)
                        << "row " << row << " of the element, step " << step;
        }
    }
    const auto coordinateIndex = f.ints("Model/Elements/Index_to_Gauss_Point_Coordinates");
    for (const Placed& e : placed) {
        SCOPED_TRACE("element " + std::to_string(e.tag));
        EXPECT_EQ(gaussCount.at(static_cast<std::size_t>(e.tag)), e.gauss > 0 ? e.gauss : -1);
        EXPECT_EQ(outputCount.at(static_cast<std::size_t>(e.tag)), e.outputs > 0 ? e.outputs : -1);
        if (e.gauss == 0) continue;
        const int first = coordinateIndex.at(static_cast<std::size_t>(e.tag));
        ASSERT_GE(first, 0);
        ASSERT_LE(first + 3 * e.gauss, static_cast<int>(coordinates.size()));
        for (int g = 0; g < e.gauss; ++g)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(coordinates[static_cast<std::size_t>(first + 3 * g + k)],
                          static_cast<float>(e.tag + 0.1 * (3 * g + k)))
                    << "point " << g << ", coordinate " << k;
    }
}

}  // namespace

namespace {

// A FixedOutputElement whose energies can run out of memory as they are
// handed over, and which counts the times it was told its energies were
// written (its increments counting from then on).
class CountingEnergyElement : public FixedOutputElement {
public:
    using FixedOutputElement::FixedOutputElement;
    const std::vector<float>& getEnergyElementOutput() override {
        if (outOfMemory) throw std::bad_alloc();
        return FixedOutputElement::getEnergyElementOutput();
    }
    void energiesWritten() override { ++written; }
    bool outOfMemory = false;
    int written = 0;
};

}  // namespace

// A step whose values the memory runs out for part way through the elements
// is left out of the file (its count, its time, its columns), and no
// element's energy increments count from it: the next step written counts
// them from the last column written, for the elements before the failure as
// for those after it.
TEST_F(ResultOutputTest, AStepCutShortLeavesTheFileAndTheEnergiesAsTheyWere) {
    auto* first = new CountingEnergyElement(9, 88, {1, 2}, 900, {0, 0, 0, 0, 0, 0});
    auto* last = new CountingEnergyElement(11, 88, {1, 2}, 1100, {0, 0, 0, 0, 0, 0});
    domain.addElement(first);
    domain.addElement(last);
    startStage("cut", 4);
    results.enable_energy_output(true);
    for (int step = 0; step < 2; ++step) {
        domain.setCurrentTime(step + 1);
        results.output_step();
    }
    ASSERT_EQ(first->written, 2);
    ASSERT_EQ(last->written, 2);
    domain.setCurrentTime(3);
    last->outOfMemory = true;
    EXPECT_THROW(results.output_step(), std::bad_alloc);
    EXPECT_EQ(first->written, 2);
    EXPECT_EQ(last->written, 2);
    last->outOfMemory = false;
    domain.setCurrentTime(4);
    results.output_step();
    EXPECT_EQ(first->written, 3);
    EXPECT_EQ(last->written, 3);
    startStage("next", 1);   // closes the file

    H5FileReader f(fileOf("cut"));
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f.ints("Number_of_Time_Steps"), std::vector<int>{3});
    EXPECT_EQ(f.floats("time"), (Floats{1, 2, 4}));
    EXPECT_EQ(f.shape("Energy/Energy_Element")[1], 3u);
}
