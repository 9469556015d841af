// The interface files of the solid-fluid coupler name one interface: the
// fourth of them is refused when its fluid points do not lie on the solid
// faces (the meshes 100 m apart), and taken when they do (a fluid mesh twice
// as fine as the solid one, its points on the wall).
#include <gtest/gtest.h>

#include <string>

#include "VeskRun.h"

namespace {

// The four files in the order the statements name them, then a bye.
std::string namingAll()
{
    return "model name \"w\";\nnew loading stage \"s\";\n"
           "define solid fluid interface VESK nodes \"solid_nodes.txt\";\n"
           "define solid fluid interface VESK faces \"solid_faces.txt\";\n"
           "define solid fluid interface Foam nodes \"fluid_points.txt\";\n"
           "define solid fluid interface Foam faces \"fluid_faces.txt\";\n"
           "bye;\n";
}

// A wall face of 1 m x 1 m in the plane x = 0.
const InputFile solidNodes{"solid_nodes.txt", "// tag x y z\n1 0 0 0\n2 0 1 0\n3 0 0 1\n4 0 1 1\n"};
const InputFile solidFaces{"solid_faces.txt", "// face element nodes\n1 1 1 2 4 3\n"};

}  // namespace

TEST(FluidInterfaceFiles, MeshesThatDoNotMeetAreRefusedNamingTheDistance)
{
    const VeskRun run = runVesk("interface_meshes_apart", namingAll(),
                                {solidNodes, solidFaces,
                                 {"fluid_points.txt", "// point x y z\n1 100 0 0\n2 100 1 0\n3 100 0 1\n4 100 1 1\n"},
                                 {"fluid_faces.txt", "// face points\n1 1 2 4 3\n"}});
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Error: (define_solid_fluid_interface_FOAM_faces) the fluid interface "
                              "(\"fluid_points.txt\", \"fluid_faces.txt\") and the solid interface "
                              "(\"solid_nodes.txt\", \"solid_faces.txt\") do not meet: fluid point 1 at (100, 0, 0) "
                              "lies 100 m from the nearest solid face, face 1 of element 1, where it may lie 0.1 m "
                              "off"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("4 of the 4 fluid points lie that far off"), std::string::npos) << run.output;
    // The readers' progress lines are the coupler's, not the check's.
    EXPECT_EQ(run.output.find("Finish initializing"), std::string::npos) << run.output;
}

TEST(FluidInterfaceFiles, MeshesThatMeetAreTaken)
{
    // Nine points of four fluid faces on the wall, one of them 1 mm off it.
    const VeskRun run = runVesk("interface_meshes_meet", namingAll(),
                                {solidNodes, solidFaces,
                                 {"fluid_points.txt", "1 0 0 0\n2 0 0.5 0\n3 0 1 0\n4 0 0 0.5\n5 0.001 0.5 0.5\n"
                                                      "6 0 1 0.5\n7 0 0 1\n8 0 0.5 1\n9 0 1 1\n"},
                                 {"fluid_faces.txt", "1 1 2 5 4\n2 2 3 6 5\n3 4 5 8 7\n4 5 6 9 8\n"}});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("do not meet"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Error"), std::string::npos) << run.output;
}

TEST(FluidInterfaceFiles, AFileWhoseValuesDoNotReadIsRefused)
{
    const VeskRun run = runVesk("interface_file_unread", namingAll(),
                                {solidNodes, solidFaces, {"fluid_points.txt", "1 abc 0 0\n2 0 1 0\n"},
                                 {"fluid_faces.txt", "1 1 2\n"}});
    EXPECT_NE(run.status, 0) << run.output;
    // The points' file is read at its own statement, before the faces are named.
    EXPECT_NE(run.output.find("Error: (define_solid_fluid_interface_FOAM_nodes) the interface files (\"solid_nodes.txt\", "
                              "\"solid_faces.txt\", \"fluid_points.txt\") could not be read to check their lines and "
                              "that their meshes meet: a tag or coordinate in them is not a number"),
              std::string::npos)
        << run.output;
}
