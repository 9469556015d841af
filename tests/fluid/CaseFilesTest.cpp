// The coupler's edits of the fluid case files, its reading of them, the runs
// of the outside programs and the pressure means.
#include <gtest/gtest.h>

#include "FluidCase.h"
#include "fluid/SSFI.h"

using namespace fluidtest;
using Doubles = std::vector<double>;

namespace {
// Drives the coupler one step at a time on small hand-written case files and compares the
// rewritten text, the stored values and the printed reports. The fixture holds one SSFI, built
// without arguments, and the directory of its case, so a test must name its input files through
// setters before the step that reads them. State then passes from call to call: cells before
// fractions and volumes, patch ranges before pressures, and the current time picks the directory
// that is read. Expected files are compared as exact text, so spacing and number format are part
// of what is checked.
class CaseFiles : public ScratchCase
{
protected:
    void SetUp() override
    {
        // The base class goes first because the case path on the next lines is asked of it. The
        // model name given to the coupler has to match that path, or both would work on different
        // directories.
        ScratchCase::SetUp();
        ssfi.setModelName("m");
        dir = caseDir("m");
    }
    fs::path dir;
    SSFI ssfi;
};
} // namespace

TEST(CaseTimes, DirectoryNamesInTheDefaultStreamFormat)
{
    const struct {
        double t;
        // The names must match directories on disk letter for letter: 1e-5 becomes "1e-05" with a
        // two-digit exponent, and 0.5 gets no trailing zeros.
        const char* name;
    } cases[] = {{0, "0"}, {0.5, "0.5"}, {1e-5, "1e-05"}, {0.25, "0.25"}, {12.5, "12.5"}};
    for (const auto& c : cases) EXPECT_EQ(SSFI::timeName(c.t), c.name);
}

TEST_F(CaseFiles, ControlDictRunTimesWithSignsAndExponents)
{
    // Each keyword also occurs where it must be left alone: startTime and endTime as the values of
    // startFrom and stopAt, and endTime inside myendTime. A plain text search would damage those
    // lines.
    const std::string before = "startFrom       startTime;\nstartTime       0;\nstopAt          endTime;\n"
                               "endTime    1e-05;\nwriteControl timeStep;\nmyendTime 3;\n";
    spit(dir / "system" / "controlDict", before);
    // The current time becomes startTime; the argument of updateControlDict becomes endTime as it
    // stands, not added to the current time.
    ssfi.setTime(0.5);
    ssfi.updateControlDict(0.75);
    EXPECT_EQ(slurp(dir / "system" / "controlDict"),
              "startFrom       startTime;\nstartTime\t0.5;\nstopAt          endTime;\nendTime\t0.75;\n"
              "writeControl timeStep;\nmyendTime 3;\n");
    // The second pass reads what the first one wrote, with tabs as separators. The old number must
    // be replaced whole, and a sign or exponent in the new one must survive.
    ssfi.setTime(2e-5);
    ssfi.updateControlDict(-1e-6);
    EXPECT_NE(slurp(dir / "system" / "controlDict").find("startTime\t2e-05;\nstopAt          endTime;\nendTime\t-1e-06;"),
              std::string::npos);
}

TEST_F(CaseFiles, VolumeFractionsFollowTheCellVolumes)
{
    // Faces 0 to 2 (triangles of three points) are owned by cells 0 to 2.
    spit(work / "points.txt", "0 0 0 0\n1 1 0 0\n2 0 1 0\n");
    // Each line is a face number followed by its point numbers. In the owner file below, the
    // position in the list is the face and the value is the cell.
    spit(work / "faces.txt", "0 0 1 2\n1 0 1 2\n2 0 1 2\n");
    ssfi.setFoamNodesFile("points.txt");
    ssfi.setFoamSurfacesFile("faces.txt");
    spit(dir / "constant" / "polyMesh" / "owner", foamHeader("labelList", "owner") + "3\n(\n0\n1\n2\n)\n");
    spit(dir / "0" / "volume", "2\n2\n4\n");
    const std::string head = foamHeader("volScalarField", "alpha.water") + "internalField   nonuniform List<scalar>\n3\n(";
    const std::string tail = ")\n;\nboundaryField\n{\n}\n";
    // One ordinary fraction, one negative so small that it counts as rounding, and one clearly
    // negative: each takes a different course in the update.
    spit(dir / "0" / "alpha.water", head + "\n0.25\n-5e-5\n-0.01\n" + tail);
    // The cells come first, since the other two calls store their values in them. These old
    // volumes are needed later to rescale the fractions.
    quietly([&] {
        ssfi.setFoamCells();
        ssfi.setFoamCellAlpha();
        ssfi.setFoamCellVolume();
    });
    ASSERT_EQ(ssfi.getFoamCells().size(), 3u);
    EXPECT_EQ(ssfi.getFoamCell(0)->getAlpha(), 0.25);
    EXPECT_EQ(ssfi.getFoamCell(2)->getV(), 4.0);

    // The cells shrink; no program runs (no environment script), the
    // volumes written by hand stand.
    spit(dir / "0" / "volume", "1\n1\n2\n");
    // The volume step goes before the fraction step, which needs the new volumes next to those
    // still held by the cells.
    const std::string out = quietly([&] {
        ssfi.updateFoamVolume();
        ssfi.updateFoamAlpha();
    });
    EXPECT_NE(out.find("SSFI::updateFoamVolume() -volume file was not successfully generated. "), std::string::npos);
    // The water in a cell is kept, so a fraction is scaled by old over new volume: 0.25 * 2 / 1 =
    // 0.5 and -0.01 * 4 / 2 = -0.02. The tiny negative of cell 1 is written as zero.
    EXPECT_EQ(slurp(dir / "0" / "alpha.water"), head + "0.500000\n0.000000\n-0.020000\n" + tail);
    // Only the fraction below -1e-4 is reported.
    EXPECT_NE(out.find("\nNegative alpha value for Cell No: 2. Check if the mesh become distorted!!!\n"),
              std::string::npos);
    EXPECT_EQ(out.find("Cell No: 1."), std::string::npos);

    // The water of the mesh; a shorter volume list is reported and summed
    // over its length.
    quietly([&] { EXPECT_DOUBLE_EQ(ssfi.getTotalFluidVolume(), 0.5 - 0.04); });
    // Only cells 0 and 1 now have a volume: 0.5 * 1 + 0 * 1 = 0.5, and the -0.04 of cell 2 drops
    // out of the sum.
    spit(dir / "0" / "volume", "1\n1\n");
    const std::string shortList = quietly([&] { EXPECT_DOUBLE_EQ(ssfi.getTotalFluidVolume(), 0.5); });
    EXPECT_NE(shortList.find("Size of alpha values and volume values are not equal."), std::string::npos);
}

namespace {
// Interface patches "a" (faces 2 and 3) and "b" (no faces), listed after a
// patch "ab" that mentions them, and the fluid faces 2 and 3.
void writePatches(const fs::path& dir, const fs::path& work)
{
    // The name "ab" and the group list "2(a b)" both contain the wanted names, so a patch is found
    // only by its whole name at the head of its entry.
    spit(dir / "constant" / "polyMesh" / "boundary",
         foamHeader("polyBoundaryMesh", "boundary") +
             "3\n(\n    ab\n    {\n        type patch;\n        inGroups List<word> 2(a b);\n        nFaces 2;\n"
             "        startFace 0;\n    }\n    b\n    {\n        type wall;\n        nFaces  0;\n        startFace 4;\n    }\n"
             "    a\n    {\n        type wall;\n        nFaces 2;\n        startFace 2;\n    }\n)\n");
    spit(work / "points.txt", "0 0 0 0\n1 1 0 0\n2 1 1 0\n3 0 1 0\n4 2 0 0\n5 2 1 0\n");
    spit(work / "faces.txt", "2 0 1 2 3\n3 1 4 5 2\n");
}
} // namespace

TEST_F(CaseFiles, InterfaceVelocitiesReplaceThePatchEntries)
{
    writePatches(dir, work);
    ssfi.setFoamNodesFile("points.txt");
    ssfi.setFoamSurfacesFile("faces.txt");
    ssfi.setInterfaceName({"b", "a"});
    quietly([&] { ssfi.setFoamInterfaceIDInfo(); });
    // The pairs are first face and number of faces, in the order the names were given, not the
    // order of the file. A patch without faces keeps its place.
    EXPECT_EQ(ssfi.getFoamInterfaceIDInfo(), (std::vector<std::pair<int, int>>{{4, 0}, {2, 2}}));
    const std::string head = foamHeader("volVectorField", "U") + "internalField uniform (0 0 0);\nboundaryField\n{\n";
    // One wanted patch has a value entry and the other has none; in both the whole body is
    // replaced.
    spit(dir / "0" / "U", head + "    ab\n    {\n        type noSlip;\n    }\n    a\n    {\n        type slip;\n"
                                 "        value uniform (0 0 0);\n    }\n    b\n    {\n        type slip;\n    }\n}\n");
    quietly([&] { ssfi.getFoamSurfaces(); });
    ssfi.getFoamSurface(2)->setSurfaceVel(Doubles{0.1, -2, 0});
    // 4e-7 is below half of the last of six decimals, so it is written as 0.000000.
    ssfi.getFoamSurface(3)->setSurfaceVel(Doubles{4e-7, 1e-3, -0.5});
    ssfi.updateFoamVel();
    // The tuples run upward from the first face of the patch, and the number before the list is
    // its face count. The empty patch still gets a list, of length 0.
    EXPECT_EQ(slurp(dir / "0" / "U"),
              head + "    ab\n    {\n        type noSlip;\n    }\n    a\n    {"
                     "\n\t\ttype      fixedValue;\n\t\tvalue      nonuniform List<vector>\n2\n(\n"
                     "(0.100000 -2.000000 0.000000)\n(0.000000 0.001000 -0.500000)\n)\n;}\n    b\n    {"
                     "\n\t\ttype      fixedValue;\n\t\tvalue      nonuniform List<vector>\n0\n(\n)\n;}\n}\n");
}

TEST_F(CaseFiles, MovedPointsGoIntoTheirOwnTuples)
{
    // An exponent and an explicit plus sign check that such number forms are read as coordinates.
    spit(work / "points.txt", "0 1e-05 0 0\n1 1 0 0\n2 -1 +2 3\n");
    ssfi.setFoamNodesFile("points.txt");
    quietly([&] { ssfi.setFoamNodes(); });
    ssfi.getFoamNode(0)->setNodeDisp(Doubles{1, 0, 0});
    ssfi.getFoamNode(1)->setNodeDisp(Doubles{0, 0.5, 0});
    // Point 2 has no displacement yet: it is written where it is.
    const std::string head = foamHeader("vectorField", "points") + "4\n(\n";
    // The fourth tuple belongs to no point the coupler knows, so its text must stay as it is.
    spit(dir / "0" / "polyMesh" / "points", head + "(1e-05 0 0)\n(1 0 0)\n(-1 +2 3E0)\n(7 7 7)\n)\n");
    ssfi.UpdateFoamGeometry();
    EXPECT_EQ(slurp(dir / "0" / "polyMesh" / "points"), head +
                                                            "(1.000010 0.000000 0.000000)\n(1.000000 0.500000 0.000000)\n"
                                                            "(-1.000000 2.000000 3.000000)\n(7 7 7)\n)\n");
    // A point the file does not hold is reported.
    spit(dir / "0" / "polyMesh" / "points", head + "(0 0 0)\n)\n");
    const std::string out = quietly([&] { ssfi.UpdateFoamGeometry(); });
    EXPECT_NE(out.find("the points file has no point No 1"), std::string::npos) << out;
    // The file now held 0 for this point, yet 1.000010 is written: the result is the coordinate
    // from the point list, 1e-05, plus the displacement 1. Repeated updates therefore do not add
    // up.
    EXPECT_NE(slurp(dir / "0" / "polyMesh" / "points").find("(1.000010 0.000000 0.000000)\n)"), std::string::npos);
}

TEST_F(CaseFiles, PressuresReachFacesPointsAndSolidNodesAsMeans)
{
    // Fluid faces 10 to 13 of patch "wet"; point 0 lies on faces 10, 11 and
    // 12 (pressures 1, 2 and 6), point 5 on faces 12 and 13 (6 and 4), point
    // 9 on none. Solid node 1 lies within the tolerance of points 0 and 5,
    // solid node 2 of none.
    spit(dir / "constant" / "polyMesh" / "boundary",
         "1\n(\n    wet\n    {\n        type wall;\n        nFaces 4;\n        startFace 10;\n    }\n)\n");
    // Points 0 and 5 are both exactly 0.1 from solid node 1, so a gap equal to the tolerance must
    // still match.
    spit(work / "points.txt", "0 0 0 0\n1 0 1 0\n2 0 2 0\n3 0 3 0\n4 0 4 0\n5 0 0 0.2\n9 0 9 9\n");
    spit(work / "faces.txt", "10 0 1 2\n11 0 2 3\n12 0 3 5\n13 4 5 1\n");
    spit(work / "nodes.txt", "1 0 0 0.1\n2 5 5 5\n");
    ssfi.setFoamNodesFile("points.txt");
    ssfi.setFoamSurfacesFile("faces.txt");
    ssfi.setVESKNodesFile("nodes.txt");
    ssfi.setInterfaceName({"wet"});
    ssfi.setTolerance(0.1);
    // The pressure list carries no face numbers. The patch range read here ties its first value to
    // face 10 and its last to face 13.
    quietly([&] { ssfi.setFoamInterfaceIDInfo(); });
    spit(dir / "0" / "p", foamHeader("volScalarField", "p") +
                              "internalField uniform 0;\nboundaryField\n{\n    wet\n    {\n        type calculated;\n"
                              "        value nonuniform List<scalar> 4\n(\n1\n2\n6\n4\n)\n;\n    }\n}\n");
    // This one call takes the pressures from the file to the faces, from faces to points and from
    // points to solid nodes.
    const std::string out = quietly([&] { ssfi.setVESKNodePressure(); });
    EXPECT_EQ(ssfi.getFoamSurface(12)->getSurfacePressure(), 6.0);
    // (1 + 2 + 6) / 3 = 3 for point 0, and (6 + 4) / 2 = 5 for point 5.
    EXPECT_DOUBLE_EQ(ssfi.getFoamNode(0)->getNodePressure(), 3.0);
    EXPECT_DOUBLE_EQ(ssfi.getFoamNode(5)->getNodePressure(), 5.0);
    // A point without faces ends at zero; a mean over no values would be a division by zero.
    EXPECT_EQ(ssfi.getFoamNode(9)->getNodePressure(), 0.0);
    EXPECT_NE(out.find("FoamNode No 9 belongs to no FoamSurface"), std::string::npos) << out;
    EXPECT_EQ(ssfi.getVESKNodeToFoamNodesMapping().at(1), (std::vector<int>{0, 5}));
    // The mean of the two point values, (3 + 5) / 2 = 4. Averaging the face values directly would
    // give 19 / 5 = 3.8 instead.
    EXPECT_DOUBLE_EQ(ssfi.getVESKNode(1)->getNodePressure(), 4.0);
    EXPECT_EQ(ssfi.getVESKNode(2)->getNodePressure(), 0.0);
    EXPECT_NE(out.find("SSFI::VESKNodeMapToFoamNodes() - VESK Node # 2 does not find its counter Foam Nodes!!"),
              std::string::npos);
    testing::internal::CaptureStdout();
    ssfi.printFoamNodeToFoamSurfacesMapping();
    ssfi.printVESKNodeToFoamNodesMapping();
    // Both mappings print in ascending number, and an empty entry still gets its line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "SSFI::printFoamNodeToFoamSurfacesMapping()-FoamNode No 0 is mapping to FoamSurfaces (10,11,12)\n"
              "SSFI::printFoamNodeToFoamSurfacesMapping()-FoamNode No 1 is mapping to FoamSurfaces (10,13)\n"
              "SSFI::printFoamNodeToFoamSurfacesMapping()-FoamNode No 2 is mapping to FoamSurfaces (10,11)\n"
              "SSFI::printFoamNodeToFoamSurfacesMapping()-FoamNode No 3 is mapping to FoamSurfaces (11,12)\n"
              "SSFI::printFoamNodeToFoamSurfacesMapping()-FoamNode No 4 is mapping to FoamSurfaces (13)\n"
              "SSFI::printFoamNodeToFoamSurfacesMapping()-FoamNode No 5 is mapping to FoamSurfaces (12,13)\n"
              // The pressure step gave the point on no face its empty entry.
              "SSFI::printFoamNodeToFoamSurfacesMapping()-FoamNode No 9 is mapping to FoamSurfaces ()\n"
              "SSFI::printVESKNodeToFoamNodesMapping()-VESKNode No 1 is mapping to FoamNodes (0,5)\n"
              "SSFI::printVESKNodeToFoamNodesMapping()-VESKNode No 2 is mapping to FoamNodes ()\n");

    // A list of another length changes no face.
    spit(dir / "0" / "p", "boundaryField\n{\n    wet\n    {\n        value nonuniform List<scalar> 4\n(\n1\n2\n)\n;\n    }\n}\n");
    // The list header still says 4 while two values follow, so the mismatch shows only when the
    // values themselves are counted.
    const std::string wrong = quietly([&] { ssfi.setFoamSurfacePressure(); });
    EXPECT_NE(wrong.find("The number of surface pressure values does not equal to the number of Foam surfaces"),
              std::string::npos);
    EXPECT_EQ(ssfi.getFoamSurface(12)->getSurfacePressure(), 6.0);
}

TEST_F(CaseFiles, FailedProgramRunsAreReported)
{
    fs::create_directories(dir);
    // A script that exits ends the shell with its own status, 3. In the other rows the shell goes
    // on but does not find the program, for which its status is 127.
    const struct {
        std::string script;  // the environment script's text
        std::string expected;
    } cases[] = {
        {"exit 3\n", "ended with exit status 3"},
        {"PATH=/nonexistent\n", "ended with exit status 127"},
        {"true\n", "ended with exit status 127"},
    };
    for (const auto& c : cases) {
        spit(root / "env.sh", c.script);
        ssfi.setOpenFoamSource((root / "env.sh").string());
        const std::string out = quietly([&] { ssfi.fluidDomainUpdate(); });
        // The general message is the same for each row; the status tells the causes apart.
        EXPECT_NE(out.find("SSFI::fluidDomainUpdate() - fluid domain was not successfully updated. "), std::string::npos);
        EXPECT_NE(out.find(c.expected), std::string::npos) << c.script << out;
    }
    // No case directory: nothing could be started.
    ssfi.setModelName("absent");
    const std::string out = quietly([&] { ssfi.fluidDomainUpdate(); });
    // The environment script of the last row is still set, so the missing directory is what
    // differs from the runs above.
    EXPECT_NE(out.find("could not be started"), std::string::npos) << out;
}

TEST_F(CaseFiles, FluidToSolidStepTakesTheMeshToTheNewTime)
{
    spit(dir / "0" / "polyMesh" / "points", "1\n(\n(0 0 0)\n)\n");
    quietly([&] { ssfi.FoamToVESKUpdate(0.25); });
    EXPECT_EQ(ssfi.getTime(), 0.25);
    EXPECT_EQ(slurp(dir / "0.25" / "polyMesh" / "points"), "1\n(\n(0 0 0)\n)\n");
    // Again into a directory that already holds a mesh: it is replaced.
    spit(dir / "0.25" / "polyMesh" / "points", "1\n(\n(1 1 1)\n)\n");
    // The mesh is taken from 0.25, which the first step made the current time, and not from 0.
    quietly([&] { ssfi.FoamToVESKUpdate(0.5); });
    EXPECT_EQ(slurp(dir / "0.5" / "polyMesh" / "points"), "1\n(\n(1 1 1)\n)\n");
}

TEST_F(CaseFiles, TheMeshMovesOnlyIntoAnExistingTimeDirectory)
{
    spit(dir / "constant" / "polyMesh" / "points", "0\n(\n)\n");
    std::string out = quietly([&] { ssfi.setInterfaceGeometry(); });
    EXPECT_NE(out.find("SSFI::SSFI() - Geometry file was not successfully moved. "), std::string::npos) << out;
    // After a failed move the source must still be in place, and the target directory is not
    // created on the way.
    EXPECT_TRUE(fs::exists(dir / "constant" / "polyMesh" / "points"));
    EXPECT_FALSE(fs::exists(dir / "0"));
    fs::create_directories(dir / "0");
    out = quietly([&] { ssfi.setInterfaceGeometry(); });
    EXPECT_EQ(out.find("not successfully moved"), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(dir / "0" / "polyMesh" / "points"));
    // The mesh is moved, not copied: its old directory is gone as a whole.
    EXPECT_FALSE(fs::exists(dir / "constant" / "polyMesh"));
}
