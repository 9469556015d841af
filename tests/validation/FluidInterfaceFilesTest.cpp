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
    EXPECT_NE(run.output.find("Error: (define solid fluid interface Foam faces) the fluid interface "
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
    // The points' file is read at its own statement, before the faces are
    // named; the word is told at its file and line (the statement named the
    // files read so far, that "a tag or coordinate in them is not a number").
    EXPECT_NE(run.output.find("Error: (define solid fluid interface Foam nodes) file \"fluid_points.txt\", line 1: "
                              "\"abc\" is not a number, where the line holds numbers alone"),
              std::string::npos)
        << run.output;
}

namespace {

// The wall of examples/solid_fluid_interface.zuv: two bricks one above the
// other, wet face x = 0; node (i, j, k) at (i, 2 j, k) m is 1 + i + 2 j + 4 k.
// Brick 1 holds the wet face 1 3 7 5, brick 2 the face 5 7 11 9.
std::string wall()
{
    return "model name \"w\";\nnew loading stage \"s\";\n"
           "k = 0;\nwhile k < 3 {\n j = 0;\n while j < 2 {\n  i = 0;\n  while i < 2 {\n"
           "   add node number 1 + i + 2*j + 4*k at (i*m, 2*j*m, k*m) with 3 dofs;\n   i += 1;\n  };\n"
           "  j += 1;\n };\n k += 1;\n};\n"
           "add material number 1 type linear_elastic_isotropic_3d mass_density = 2400*kg/m^3 "
           "elastic_modulus = 30*GPa poisson_ratio = 0.2;\n"
           "add element number 1 type 8NodeBrick with nodes (8, 7, 5, 6, 4, 3, 1, 2) use material number 1;\n"
           "add element number 2 type 8NodeBrick with nodes (12, 11, 9, 10, 8, 7, 5, 6) use material number 1;\n";
}

std::string naming(const char* faces)
{
    return std::string("define solid fluid interface VESK nodes \"solid_nodes.txt\";\n") +
           "define solid fluid interface VESK faces \"" + faces + "\";\n";
}

const InputFile wallNodes{"solid_nodes.txt", "1 0 0 0\n3 0 2 0\n5 0 0 1\n7 0 2 1\n9 0 0 2\n11 0 2 2\n"};

}  // namespace

// A solid face line is judged by its numbers and against the model: a face
// or element number below 1, a face number given twice, and an element that
// does not hold the face's nodes refuse the file, naming the line, where
// they were taken (a face given twice was refused only once the fluid files
// were named, as meshes that "do not meet").
TEST(FluidInterfaceFiles, SolidFaceLinesAreJudgedByTheirNumbersAndTheirElements)
{
    struct Case {
        const char* name;
        const char* faces;
        const char* message;  // nullptr: the file is taken
    } const cases[] = {
        {"the wall's faces", "1 1 1 3 7 5\n2 2 5 7 11 9\n", nullptr},
        {"face number below 1", "1 1 1 3 7 5\n-1 2 5 7 11 9\n",
         "line 2: solid face -1: a face number is a whole number of 1 or more"},
        {"element 0", "1 1 1 3 7 5\n2 0 5 7 11 9\n",
         "line 2: solid face 2 names element 0: an element number is a whole number of 1 or more"},
        {"another element's face", "1 1 1 3 7 5\n2 1 5 7 11 9\n",
         "line 2: solid face 2 names element 1, which does not hold its nodes 11 and 9: give the element whose "
         "face it is"},
        {"a face given twice", "1 1 1 3 7 5\n1 2 5 7 11 9\n",
         "line 2: solid face 1 is given twice, on line 1 and on this line: each number names one solid face"},
    };
    for (const Case& c : cases) {
        const VeskRun run = runVesk(std::string("interface_faces_") + (c.message ? "refused" : "taken"),
                                    wall() + naming("faces.txt") + "print \"named\";\nbye;\n",
                                    {wallNodes, {"faces.txt", c.faces}});
        if (c.message == nullptr) {
            EXPECT_EQ(run.status, 0) << c.name << run.output;
            EXPECT_EQ(run.output.find("Error"), std::string::npos) << c.name << run.output;
        } else {
            EXPECT_NE(run.status, 0) << c.name;
            EXPECT_NE(run.output.find(std::string("Error: (define solid fluid interface VESK faces) file "
                                                  "\"faces.txt\", ") +
                                      c.message + ". Mend the line; the file \"faces.txt\" is not taken."),
                      std::string::npos)
                << c.name << run.output;
        }
    }
}

// Named before the model holds the elements, a face is judged against its
// element when a run starts, warned of once there; the run goes on (the
// coupler is not driven by any run of this build).
TEST(FluidInterfaceFiles, FacesNamedBeforeTheirElementsAreJudgedWhenARunStarts)
{
    const std::string run2 = "fix node number 1 dofs all;\nfix node number 2 dofs all;\nfix node number 3 dofs all;\n"
                             "fix node number 4 dofs all;\ndefine algorithm Linear_Elastic;\ndefine solver ProfileSPD;\n"
                             "define load factor increment 1;\nsimulate 1 steps using static algorithm;\n"
                             "simulate 1 steps using static algorithm;\nbye;\n";
    const VeskRun run = runVesk("interface_faces_before_model",
                                "model name \"w\";\nnew loading stage \"s\";\n" + naming("faces.txt") +
                                    wall().substr(std::string("model name \"w\";\nnew loading stage \"s\";\n").size()) +
                                    run2,
                                {wallNodes, {"faces.txt", "1 1 1 3 7 5\n2 1 5 7 11 9\n3 7 1 3 7 5\n"}});
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string warning = "WARNING: the solid-fluid interface's faces do not fit the model: file \"faces.txt\", "
                                "line 2: solid face 2 names element 1, which does not hold its nodes 11 and 9: give "
                                "the element whose face it is (and 1 more line). The faces file was named before the "
                                "model held these elements; mend the line.";
    const std::size_t at = run.output.find(warning);
    EXPECT_NE(at, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(warning, at + 1), std::string::npos) << "warned once";
}
