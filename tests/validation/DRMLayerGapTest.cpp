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

std::vector<InputFile> inputs(const std::vector<int>& leftOut) {
    std::ostringstream acc, dis;
    for (int i = 0; i < 64; ++i) {
        const double t = 0.01 * i, pulse = std::sin(3.14159265358979 * t / 0.63);
        acc << exact(t) << " " << exact(pulse) << "\n";
        dis << exact(t) << " 0\n";
    }
    return {{"acc.txt", acc.str()},
            {"dis.txt", dis.str()},
            {"soil.txt", "200 2000 0 40\n200 2000 0\n"},
            {"box.h5", box.drmFile(false, leftOut)}};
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
