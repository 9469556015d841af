// The coupler's whole exchange loop against the stand-in fluid programs: a
// vertical wall of 4 x 4 faces holds a box of water; the wall moves rigidly
// into the fluid and the hydrostatic pressure comes back to its nodes.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "FluidCase.h"
#include "domain/Domain.h"
#include "domain/Node.h"
#include "fluid/SSFI.h"

using namespace fluidtest;

namespace {
constexpr double rho = 1000.0, g = 9.81;

class CoupledLoop : public ScratchCase
{
protected:
    // The stand-in on PATH under the two programs' names, and the
    // environment script that puts it there.
    fs::path environment()
    {
        const fs::path bin = root / "bin dir";
        fs::create_directories(bin);
        for (const char* name : {SSFI::solverProgram, SSFI::volumeProgram})
            fs::create_symlink(VESK_FLUID_STANDIN, bin / name);
        const fs::path script = root / "env 'x'; y.sh";
        // The directory is quoted in the script itself (it is the test's own
        // text, not the coupler's).
        std::string quoted = "'";
        for (char c : bin.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        spit(script, "PATH=" + quoted + "':\"$PATH\"\nexport PATH\n");
        return script;
    }

    void addSolidNodes(Domain& domain, const BoxCase& box)
    {
        for (int k = 0; k <= box.nz; ++k)
            for (int j = 0; j <= box.ny; ++j) {
                const auto x = box.coord(0, j, k);
                domain.addNode(new Node(box.solidNode(j, k), 3, x[0], x[1], x[2]));
            }
    }

    static void moveAll(Domain& domain, const BoxCase& box, const Vector& d, const Vector& v)
    {
        for (int k = 0; k <= box.nz; ++k)
            for (int j = 0; j <= box.ny; ++j) {
                Node* n = domain.getNode(box.solidNode(j, k));
                n->setTrialDisp(d);
                n->setTrialVel(v);
                n->commitState();
            }
    }

    // Runs the loop for the model name; checks everything the loop promises.
    void runLoop(const std::string& model)
    {
        BoxCase box;
        box.write(caseDir(model), work);
        const fs::path script = environment();
        const double L = box.L;
        const double Lx = box.Lx;
        const double water = box.alpha * Lx * L * L;
        const double zs0 = water / (Lx * L);  // the water over the box's plan area

        testing::internal::CaptureStdout();
        SSFI ssfi(model, {"wall"}, "solid_nodes.txt", "solid_faces.txt", "fluid_points.txt", "fluid_faces.txt");
        ssfi.setOpenFoamSource(script.string());
        ssfi.setTolerance(0.01);
        ASSERT_TRUE(ssfi.foamInterfaceIDInfoRead());
        ASSERT_EQ(ssfi.getFoamInterfaceIDInfo().size(), 1u);
        EXPECT_EQ(ssfi.getFoamInterfaceIDInfo()[0], std::make_pair(box.wallStart, 16));
        ASSERT_TRUE(fs::exists(caseDir(model) / "0" / "polyMesh" / "points"));
        EXPECT_FALSE(fs::exists(caseDir(model) / "constant" / "polyMesh"));

        Domain domain;
        addSolidNodes(domain, box);
        Vector d(3), v(3);
        d(1) = 0.003;  // a displacement before the coupling starts: the reference
        moveAll(domain, box, d, v);

        ssfi.VESKToFoamInitialUpdate(&domain, 0.1);
        EXPECT_NEAR(ssfi.getTotalFluidVolume(), water, 1e-6 * water);
        ssfi.fluidDomainUpdate();
        ssfi.FoamToVESKUpdate(0.1);
        const std::string out1 = testing::internal::GetCapturedStdout();
        EXPECT_DOUBLE_EQ(ssfi.getTime(), 0.1);
        ASSERT_TRUE(fs::exists(caseDir(model) / "0.1" / "polyMesh" / "points")) << out1;
        for (int k = 1; k < box.nz; ++k)
            for (int j = 1; j < box.ny; ++j) {
                const double z = box.coord(0, j, k)[2];
                EXPECT_NEAR(ssfi.getVESKNode(box.solidNode(j, k))->getNodePressure(), rho * g * (zs0 - z),
                            1e-6 * rho * g * L)
                    << "node at z = " << z;
            }

        // The wall moves rigidly 0.01 into the fluid (+x), at 0.2 m/s.
        const double shift = 0.01, speed = 0.2;
        d(0) = shift;
        v(0) = speed;
        moveAll(domain, box, d, v);
        testing::internal::CaptureStdout();
        ssfi.VESKToFoamUpdate(&domain, 0.2);
        const std::string out2 = testing::internal::GetCapturedStdout();

        // Fluid points of the wall moved by exactly the shift; the others stay.
        const std::string points = slurp(caseDir(model) / "0.1" / "polyMesh" / "points");
        for (int k = 0; k <= box.nz; ++k)
            for (int j = 0; j <= box.ny; ++j)
                for (int i = 0; i <= box.nx; ++i) {
                    const auto x = box.coord(i, j, k);
                    // The coupler writes the moved points in "%f"; the others
                    // keep the case writer's text.
                    std::ostringstream unmoved;
                    unmoved << "(" << x[0] << " " << x[1] << " " << x[2] << ")\n";
                    char moved[128];
                    std::snprintf(moved, sizeof moved, "(%f %f %f)\n", x[0] + shift, x[1], x[2]);
                    const std::string tuple = i == 0 ? moved : unmoved.str();
                    EXPECT_NE(points.find(tuple), std::string::npos) << tuple << "\n" << out2;
                }
        for (const auto& [f, face] : ssfi.getFoamSurfaces()) {
            const auto vel = face->getSurfaceVel();
            ASSERT_EQ(vel.size(), 3u);
            EXPECT_NEAR(vel[0], speed, 1e-12);
            EXPECT_NEAR(vel[1], 0.0, 1e-12);
            EXPECT_NEAR(vel[2], 0.0, 1e-12);
        }
        const std::string U = slurp(caseDir(model) / "0.1" / "U");
        EXPECT_NE(U.find("fixedValue;\n\t\tvalue      nonuniform List<vector>\n16\n(\n(0.200000 0.000000 0.000000)\n"),
                  std::string::npos)
            << U;
        // Water volume: the fractions of the shrunk cells rose with them.
        EXPECT_NEAR(ssfi.getTotalFluidVolume(), water, 1e-6 * water);

        testing::internal::CaptureStdout();
        ssfi.fluidDomainUpdate();
        ssfi.FoamToVESKUpdate(0.2);
        testing::internal::GetCapturedStdout();
        // The same water over the plan area (Lx - shift) L: the surface rose.
        // (Cells of width 0.05 shrink to 0.04, so their fractions, 0.625,
        // hold exactly in the six decimals of the written file.)
        const double zs = water / ((Lx - shift) * L);
        for (int k = 1; k < box.nz; ++k)
            for (int j = 1; j < box.ny; ++j) {
                const double z = box.coord(0, j, k)[2];
                const double expected = rho * g * (zs - z);
                EXPECT_NEAR(ssfi.getVESKNode(box.solidNode(j, k))->getNodePressure(), expected,
                            1e-6 * std::fabs(expected))
                    << "node at z = " << z;
            }
    }
};
} // namespace

TEST_F(CoupledLoop, WallMovingIntoTheFluidRaisesTheHydrostaticPressure)
{
    runLoop("tank");
}

// Blanks, quotes and ";" in the model name and in every directory: the same
// loop, and no file appears outside the case and the working directory.
class CoupledLoopHostileNames : public CoupledLoop
{
protected:
    void SetUp() override { makeRoot("vesk fluid 'q' \"d\"; ls", "work dir; $(touch x) `y`"); }
};

TEST_F(CoupledLoopHostileNames, RunTheSameLoopAndTouchNoOtherFile)
{
    const std::string model = "my \"tank\"; touch pwned $(touch x) 'z'";
    runLoop(model);
    std::set<std::string> entries;
    for (const auto& e : fs::directory_iterator(root)) entries.insert(e.path().filename().string());
    const std::set<std::string> expected = {work.filename().string(), caseDir(model).filename().string(), "bin dir",
                                            "env 'x'; y.sh"};
    EXPECT_EQ(entries, expected);
    std::set<std::string> workFiles;
    for (const auto& e : fs::directory_iterator(work)) workFiles.insert(e.path().filename().string());
    EXPECT_EQ(workFiles, (std::set<std::string>{"fluid_faces.txt", "fluid_points.txt", "solid_faces.txt",
                                                "solid_nodes.txt"}));
}

// The first run: the volume writer and the solver run, then every cell that
// owns an interface face takes its volume fraction and its volume from the
// current time directory.
TEST_F(CoupledLoop, FirstRunGivesTheInterfaceCellsTheirFractionsAndVolumes)
{
    BoxCase box;
    box.write(caseDir("first"), work);
    const fs::path script = environment();
    const std::string out = quietly([&] {
        SSFI ssfi("first", {"wall"}, "solid_nodes.txt", "solid_faces.txt", "fluid_points.txt", "fluid_faces.txt");
        ssfi.setOpenFoamSource(script.string());
        ssfi.fluidDomainInitialise();
        // The cells next to the wall: i = 0, one per wall face.
        const auto cells = ssfi.getFoamCells();
        ASSERT_EQ(cells.size(), 16u);
        const double volume = box.Lx / box.nx * (box.L / box.ny) * (box.L / box.nz);
        for (int k = 0; k < box.nz; ++k)
            for (int j = 0; j < box.ny; ++j) {
                const FoamCell* cell = ssfi.getFoamCell(box.cell(0, j, k));
                ASSERT_NE(cell, nullptr);
                EXPECT_NEAR(cell->getV(), volume, 1e-15);
                EXPECT_EQ(cell->getAlpha(), box.alpha);
            }
        EXPECT_EQ(ssfi.getTime(), 0.0);
    });
    EXPECT_NE(out.find("SSFI::setFoamCellVolume() - Successfully initialize volume values for Foam cells"),
              std::string::npos)
        << out;
    // The solver ran to endTime 1 of the case's controlDict.
    EXPECT_TRUE(fs::exists(caseDir("first") / "1" / "p"));
    EXPECT_EQ(out.find("not successfully"), std::string::npos) << out;
}
