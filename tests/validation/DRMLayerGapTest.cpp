// A DRM layer must close around its region of interest: the region may meet
// the rest of the model only through the layer's elements, which carry the
// effective forces. With one brick of the layer left out of the file, a box
// of 6 x 6 x 5 bricks (a region of 2 x 2 x 3 under the surface) lets the
// motion out: under an inclined SV pulse its exterior moved a hundred times
// more and the region followed the free field to 2.1% where the closed
// layer gives 0.21%. Both
// statements that read a layer refuse such a file, naming the brick left
// out and a boundary node it holds; the closed layer is taken.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "DRMBox.h"
#include "VeskRun.h"

namespace {

const DRMBox box(1, 2, 3, 2.0);

std::string script() {
    std::ostringstream s;
    s << box.model("gap", 200.0, 2000.0, 0.3, "shaking")
      << "add wave field # 1 with acceleration_filename = \"acc.txt\" unit_of_acceleration = 1*m/s^2 "
         "displacement_filename = \"dis.txt\" unit_of_displacement = 1*m add_compensation_time = 0*s "
         "acceleration_depth = 0*m monitoring_location = within_soil_layer soil_profile_filename = \"soil.txt\" "
         "unit_of_Vs = 1*m/s unit_of_rho = 1*kg/m^3 unit_of_damping = absolute unit_of_thickness = 1*m;\n"
      << "generate domain reduction method motion file from wave field # 1 in direction ux soil_surface at z = "
      << exact(box.surface()) << "*m hdf5_file = \"box.h5\";\n"
      << "add domain reduction method loading # 2 hdf5_file = \"box.h5\";\nbye;\n";
    return s.str();
}

std::vector<InputFile> inputs(const std::vector<int>& leftOut, bool swapped = false) {
    std::ostringstream acc, dis;
    for (int i = 0; i < 64; ++i) {
        const double t = 0.01 * i, pulse = std::sin(3.14159265358979 * t / 0.63);
        acc << exact(t) << " " << exact(pulse) << "\n";
        dis << exact(t) << " 0\n";
    }
    return {{"acc.txt", acc.str()},
            {"dis.txt", dis.str()},
            {"soil.txt", "200 2000 0 40\n200 2000 0\n"},
            {"box.h5", box.drmFile(false, leftOut, swapped)}};
}

int brick(int i, int j, int k) { return 1 + i + box.nx * (j + box.nx * k); }

}  // namespace

TEST(DRMLayerGap, ALayerWithABrickLeftOutIsRefusedNamingTheBrickAndABoundaryNode) {
    {
        const VeskRun closed = runVesk("drm_layer_closed", script(), inputs({}));
        EXPECT_EQ(closed.status, 0) << closed.output;
        EXPECT_EQ(closed.output.find("does not close"), std::string::npos) << closed.output;
    }
    struct Case {
        const char* name;
        int leftOut;
        std::vector<int> boundaryNodes;  // those of the brick left out
    };
    const Case cases[] = {
        // Under the region's corner: its one boundary node is the corner's.
        {"corner", brick(1, 1, 1), {box.block.node(2, 2, 2)}},
        // In a side wall, half-way down.
        {"side",
         brick(2, 1, 3),
         {box.block.node(2, 2, 3), box.block.node(3, 2, 3), box.block.node(2, 2, 4), box.block.node(3, 2, 4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VeskRun run = runVesk(std::string("drm_layer_") + c.name, script(), inputs({c.leftOut}));
        EXPECT_EQ(run.status, 1) << run.output;
        const std::string said = "the DRM layer does not close around its region: element " +
                                 std::to_string(c.leftOut) + ", which \"Elements\" leaves out, joins boundary node ";
        const std::size_t first = run.output.find(said);
        ASSERT_NE(first, std::string::npos) << run.output;
        // Both statements refuse it.
        EXPECT_NE(run.output.find(said, first + 1), std::string::npos) << run.output;
        const int node = std::stoi(run.output.substr(first + said.size()));
        EXPECT_NE(std::find(c.boundaryNodes.begin(), c.boundaryNodes.end(), node), c.boundaryNodes.end()) << node;
        // The DRM loading's line after the refusal is an error too: the
        // statement fails.
        EXPECT_NE(run.output.find("Error: (add load type domain reduction method) Load 2: the DRM input file "
                                  "\"box.h5\" cannot be used (\"box.h5\": the DRM layer does not close"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find("WARNING: (add_load_pattern"), std::string::npos) << run.output;
    }
}

// The same box with the flags of its layer swapped, the outer face marked as
// the boundary: the forces would act with the signs of the other face. The
// elements on the boundary nodes' side (the exterior cells) reach the fixed
// base, those on the exterior nodes' side (the region) no support: each
// statement that reads the layer warns of it once, naming the file and the
// dataset; the file as made is taken without a word.
TEST(DRMLayerGap, ALayerWhoseFacesAreMarkedTheWrongWayRoundIsWarnedOf) {
    const VeskRun run = runVesk("drm_layer_swapped", script(), inputs({}, true));
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string said = "WARNING: \"Is Boundary Node\" of \"box.h5\" may mark the layer's faces the wrong way "
                             "round: the elements outside the layer that hold its boundary nodes reach node ";
    std::size_t count = 0;
    for (std::size_t at = run.output.find(said); at != std::string::npos; at = run.output.find(said, at + 1)) {
        ++count;
        // A node of the fixed base.
        const int node = std::stoi(run.output.substr(at + said.size()));
        EXPECT_LE(node, (box.nx + 1) * (box.nx + 1)) << node;
    }
    // The motion file's writer and the load.
    EXPECT_EQ(count, 2u) << run.output;
    const VeskRun closed = runVesk("drm_layer_unswapped", script(), inputs({}));
    EXPECT_EQ(closed.output.find("wrong way round"), std::string::npos) << closed.output;
}
