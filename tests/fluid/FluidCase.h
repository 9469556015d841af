/*
 * Turns a few cell counts and lengths into an OpenFOAM case on disk, with matching interface
 * tables for both sides of the coupling. BoxCase builds one face list, and write prints the mesh
 * and the tables from it and from shared index formulas, so the numbers agree between files.
 * ScratchCase supplies the folders: makeRoot creates them and enters the working one, and TearDown
 * goes back and deletes the tree. The current directory belongs to the whole process, so tests
 * using the fixture cannot run side by side in one process.
 */
#pragma once
// Test fixtures of the solid-fluid coupler: a scratch folder of the test's
// own (per test and per process) that is also the working directory while the
// test runs, and a small box-shaped fluid case with its interface files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fluidtest {
namespace fs = std::filesystem;

// A missing file and an empty one both come back as an empty string.
inline std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces an existing file. The stream is a temporary, so the text is flushed and the file closed
// before the function returns.
inline void spit(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Runs f with standard output and the error stream captured; returns both.
inline std::string quietly(const std::function<void()>& f)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    f();
    // Standard output comes first and the error stream after it, whatever order f wrote them in.
    const std::string out = testing::internal::GetCapturedStdout();
    return out + testing::internal::GetCapturedStderr();
}

// scratch/: the root, removed at the end; scratch/<work>: the working
// directory (the interface files live there); the fluid case of model M is
// scratch/M_fluid_simulation/.
class ScratchCase : public ::testing::Test
{
protected:
    // The space in the prefix puts one into every path under root. A fixture that wants other
    // names can override SetUp and call makeRoot itself.
    void SetUp() override { makeRoot("vesk fluid"); }
    void makeRoot(const std::string& prefix, const std::string& workName = "work")
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() /
               (prefix + "_" + info->test_suite_name() + "_" + info->name() + "_" + std::to_string(::getpid()));
        fs::remove_all(root);
        work = root / workName;
        fs::create_directories(work);
        // Saved before the switch, since TearDown needs the folder from before the test. A second
        // makeRoot in one test would save the first work folder instead, so call it once.
        previous = fs::current_path();
        fs::current_path(work);
    }
    void TearDown() override
    {
        // Leave the tree before deleting it, or the process would stay in a folder that no longer
        // exists.
        fs::current_path(previous);
        fs::remove_all(root);
    }
    fs::path caseDir(const std::string& model) const { return root / (model + "_fluid_simulation"); }

    fs::path root, work, previous;
};

inline std::string foamHeader(const char* cls, const char* object)
{
    return std::string("FoamFile\n{\n    format      ascii;\n    class       ") + cls + ";\n    object      " + object +
           ";\n}\n// * * * * * //\n\n";
}

// A box [0, Lx] x [0, L]^2 of nx x ny x nz hexahedral cells, with the patches
// "wallside" (y = 0, y = L, z = 0, z = L), "farField" (x = Lx) and "wall"
// (x = 0, the interface), in this order after the internal faces. Point
// (i, j, k) is numbered i + (nx+1)(j + (ny+1)k), cell (i, j, k) i + nx(j + ny k).
// The solid side: node 101 + j + (ny+1)k at each wall point, face
// 1 + j + ny k with corners (j,k), (j+1,k), (j+1,k+1), (j,k+1).
struct BoxCase {
    // The defaults give 3 x 5 x 5 = 75 points, 32 cells and 128 faces. The counts are used as
    // divisors, so each must be at least 1.
    int nx = 2, ny = 4, nz = 4;
    double L = 1.0;    // extent in y and z
    double Lx = 0.1;   // extent in x, away from the wall
    double alpha = 0.5;

    using P = std::array<double, 3>;
    // x runs fastest: with the defaults point (0, 1, 0) is 3 and (0, 0, 1) is 15, so the wall
    // points are the multiples of 3 from 0 to 72.
    int point(int i, int j, int k) const { return i + (nx + 1) * (j + (ny + 1) * k); }
    int cell(int i, int j, int k) const { return i + nx * (j + ny * k); }
    P coord(int i, int j, int k) const { return {Lx * i / nx, L * j / ny, L * k / nz}; }
    int cells() const { return nx * ny * nz; }
    int solidNode(int j, int k) const { return 101 + j + (ny + 1) * k; }
    int wallStart = 0;  // face number of the first wall face (set by write)

    struct Face {
        std::vector<int> pts;
        // neighbour is -1 on a boundary face, which is how write tells the two kinds apart.
        int owner, neighbour;
    };

    // The faces with their points ordered so the normal leaves the owner.
    std::vector<Face> faces(std::vector<std::pair<std::string, std::pair<int, int>>>& patches)
    {
        // The order of this list is the face numbering. With the defaults it holds 64 internal
        // faces, then 32 of wallside, 16 of farField and 16 of wall. patches is appended to and
        // not cleared, so the caller passes an empty one.
        std::vector<Face> out;
        auto centreOf = [&](int c) {
            // Undoes cell(): with the defaults cell 13 gives i = 13 % 2 = 1, j = 6 % 4 = 2 and k =
            // 13 / 8 = 1.
            const int i = c % nx, j = (c / nx) % ny, k = c / (nx * ny);
            return P{Lx * (i + 0.5) / nx, L * (j + 0.5) / ny, L * (k + 0.5) / nz};
        };
        auto add = [&](std::vector<int> q, int owner, int neighbour) {
            P c{0, 0, 0};
            std::vector<P> x;
            for (int p : q) {
                const int i = p % (nx + 1), j = (p / (nx + 1)) % (ny + 1), k = p / ((nx + 1) * (ny + 1));
                x.push_back(coord(i, j, k));
                for (int a = 0; a < 3; ++a) c[a] += x.back()[a] / 4;
            }
            // The cross product of the two diagonals is normal to the face; the order of the
            // points decides which way it points.
            const P d1{x[2][0] - x[0][0], x[2][1] - x[0][1], x[2][2] - x[0][2]};
            const P d2{x[3][0] - x[1][0], x[3][1] - x[1][1], x[3][2] - x[1][2]};
            const P n{d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2], d1[0] * d2[1] - d1[1] * d2[0]};
            const P o = centreOf(owner);
            // If the normal points back towards the owner's centre, swapping the second and fourth
            // points reverses the loop and keeps its start. The first wall face comes in as 0 3 18
            // 15 with its normal along +x, but its centre lies 0.025 on the -x side of the
            // owner's, so it becomes 0 15 18 3.
            if ((c[0] - o[0]) * n[0] + (c[1] - o[1]) * n[1] + (c[2] - o[2]) * n[2] < 0) std::swap(q[1], q[3]);
            out.push_back({q, owner, neighbour});
        };
        auto xFace = [&](int i, int j, int k) {
            return std::vector<int>{point(i, j, k), point(i, j + 1, k), point(i, j + 1, k + 1), point(i, j, k + 1)};
        };
        auto yFace = [&](int i, int j, int k) {
            return std::vector<int>{point(i, j, k), point(i + 1, j, k), point(i + 1, j, k + 1), point(i, j, k + 1)};
        };
        auto zFace = [&](int i, int j, int k) {
            return std::vector<int>{point(i, j, k), point(i + 1, j, k), point(i + 1, j + 1, k), point(i, j + 1, k)};
        };
        for (int k = 0; k < nz; ++k)
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    const int c = cell(i, j, k);
                    // The lower-numbered cell owns the face, and taking x, y and z in turn lists
                    // its neighbours in rising order, as OpenFOAM expects: cell 0 gets 1, 2 and 8.
                    if (i + 1 < nx) add(xFace(i + 1, j, k), c, cell(i + 1, j, k));
                    if (j + 1 < ny) add(yFace(i, j + 1, k), c, cell(i, j + 1, k));
                    if (k + 1 < nz) add(zFace(i, j, k + 1), c, cell(i, j, k + 1));
                }
        const int internal = static_cast<int>(out.size());
        int start = internal;
        for (int k = 0; k < nz; ++k)
            for (int i = 0; i < nx; ++i) {
                add(yFace(i, 0, k), cell(i, 0, k), -1);
                add(yFace(i, ny, k), cell(i, ny - 1, k), -1);
            }
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                add(zFace(i, j, 0), cell(i, j, 0), -1);
                add(zFace(i, j, nz), cell(i, j, nz - 1), -1);
            }
        patches.push_back({"wallside", {start, static_cast<int>(out.size()) - start}});
        start = static_cast<int>(out.size());
        for (int k = 0; k < nz; ++k)
            for (int j = 0; j < ny; ++j) add(xFace(nx, j, k), cell(nx - 1, j, k), -1);
        patches.push_back({"farField", {start, static_cast<int>(out.size()) - start}});
        start = static_cast<int>(out.size());
        for (int k = 0; k < nz; ++k)
            for (int j = 0; j < ny; ++j) add(xFace(0, j, k), cell(0, j, k), -1);
        // wall has to stay the last patch, because write fetches it with patches.back().
        patches.push_back({"wall", {start, static_cast<int>(out.size()) - start}});
        wallStart = start;
        return out;
    }

    // Writes the case into caseDir and the four interface files into work.
    void write(const fs::path& caseDir, const fs::path& work)
    {
        std::vector<std::pair<std::string, std::pair<int, int>>> patches;
        const auto F = faces(patches);
        const fs::path mesh = caseDir / "constant" / "polyMesh";
        std::ostringstream pts, fcs, own, nei, bnd;
        pts << foamHeader("vectorField", "points") << (nx + 1) * (ny + 1) * (nz + 1) << "\n(\n";
        for (int k = 0; k <= nz; ++k)
            for (int j = 0; j <= ny; ++j)
                for (int i = 0; i <= nx; ++i) {
                    const P x = coord(i, j, k);
                    pts << "(" << x[0] << " " << x[1] << " " << x[2] << ")\n";
                }
        pts << ")\n";
        int internal = 0;
        fcs << foamHeader("faceList", "faces") << F.size() << "\n(\n";
        own << foamHeader("labelList", "owner") << F.size() << "\n(\n";
        for (const auto& f : F) {
            fcs << "4(" << f.pts[0] << " " << f.pts[1] << " " << f.pts[2] << " " << f.pts[3] << ")\n";
            own << f.owner << "\n";
            if (f.neighbour >= 0) ++internal;
        }
        fcs << ")\n";
        own << ")\n";
        nei << foamHeader("labelList", "neighbour") << internal << "\n(\n";
        // Only internal faces have an entry here. As they come first in the list, entry n still
        // belongs to face n.
        for (const auto& f : F)
            if (f.neighbour >= 0) nei << f.neighbour << "\n";
        nei << ")\n";
        bnd << foamHeader("polyBoundaryMesh", "boundary") << patches.size() << "\n(\n";
        // Each patch is one unbroken slice of the face list; for wall the defaults give startFace
        // 112 and nFaces 16.
        for (const auto& [name, range] : patches)
            bnd << "    " << name << "\n    {\n        type            wall;\n        inGroups        List<word> 1(wall);\n"
                << "        nFaces          " << range.second << ";\n        startFace       " << range.first
                << ";\n    }\n";
        bnd << ")\n";
        spit(mesh / "points", pts.str());
        spit(mesh / "faces", fcs.str());
        spit(mesh / "owner", own.str());
        spit(mesh / "neighbour", nei.str());
        spit(mesh / "boundary", bnd.str());
        spit(caseDir / "system" / "controlDict",
             foamHeader("dictionary", "controlDict") +
                 "startFrom       startTime;\n\nstartTime       0;\n\nstopAt          endTime;\n\nendTime         1;\n\n"
                 "deltaT          0.001;\n");
        std::ostringstream a;
        a << foamHeader("volScalarField", "alpha.water") << "dimensions      [0 0 0 0 0 0 0];\n\n"
          << "internalField   nonuniform List<scalar>\n" << cells() << "\n(\n";
        // The value is uniform but written out cell by cell, so the number of lines must equal the
        // count printed above.
        for (int c = 0; c < cells(); ++c) a << alpha << "\n";
        a << ")\n;\n\nboundaryField\n{\n    wallside\n    {\n        type            zeroGradient;\n    }\n"
          << "    farField\n    {\n        type            zeroGradient;\n    }\n"
          << "    wall\n    {\n        type            zeroGradient;\n    }\n}\n";
        spit(caseDir / "0" / "alpha.water", a.str());
        spit(caseDir / "0" / "U",
             foamHeader("volVectorField", "U") +
                 "dimensions      [0 1 -1 0 0 0 0];\n\ninternalField   uniform (0 0 0);\n\nboundaryField\n{\n"
                 "    wallside\n    {\n        type            noSlip;\n    }\n"
                 "    farField\n    {\n        type            zeroGradient;\n    }\n"
                 "    wall\n    {\n        type            movingWallVelocity;\n        value           uniform (0 0 0);\n"
                 "    }\n}\n");

        // The interface files.
        std::ostringstream fn, ff, vn, vf;
        fn << "// fluid interface points: number x y z\n";
        vn << "// solid interface nodes: tag x y z\n";
        for (int k = 0; k <= nz; ++k)
            for (int j = 0; j <= ny; ++j) {
                const P x = coord(0, j, k);
                // Both tables print the same x, so the two sides coincide even after the stream's
                // rounding to six digits. For j = 1, k = 0 the lines are 3 0 0.25 0 and 102 0 0.25
                // 0.
                fn << point(0, j, k) << " " << x[0] << " " << x[1] << " " << x[2] << "\n";
                vn << solidNode(j, k) << " " << x[0] << " " << x[1] << " " << x[2] << "\n";
            }
        const auto& wall = patches.back().second;
        // f is the mesh's own face number and the points keep the mesh's order, with the normal
        // out of the fluid. The first line is 112 0 15 18 3.
        for (int f = wall.first; f < wall.first + wall.second; ++f) {
            ff << f;
            for (int p : F[f].pts) ff << " " << p;
            ff << "\n";
        }
        // The solid faces wind the other way, with their normal into the fluid: the first line is
        // 1 500 101 102 107 106. The loops run as they do for the wall faces, so line n of both
        // face tables covers the same square.
        for (int k = 0; k < nz; ++k)
            for (int j = 0; j < ny; ++j)
                vf << 1 + j + ny * k << " " << 500 + j + ny * k << " " << solidNode(j, k) << " " << solidNode(j + 1, k)
                   << " " << solidNode(j + 1, k + 1) << " " << solidNode(j, k + 1) << "\n";
        spit(work / "fluid_points.txt", fn.str());
        spit(work / "fluid_faces.txt", ff.str());
        spit(work / "solid_nodes.txt", vn.str());
        spit(work / "solid_faces.txt", vf.str());
    }
};
} // namespace fluidtest
