// The solid-fluid coupler's two walks over large interfaces: mapping the
// fluid faces and points onto the solid faces (and the solid nodes onto the
// fluid points), and rewriting the fluid mesh's points file. Prints the time
// of each on the large interface and of a plain walk (every solid face tried
// for every fluid position; the points file searched again from its start for
// every point) on 10^4 fluid positions.
//
//   bench_fluid_interface_mapping [fluid faces along y] [along z] [solid faces along y and z]
//
// Defaults: 400 x 250 = 10^5 fluid faces and 100 x 100 = 10^4 solid faces, a
// wall in the plane x = 0, 100 m by 100 m.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <unistd.h>

#include "fluid/SSFI.h"

namespace fs = std::filesystem;

namespace {
double seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Wall {
    int ny, nz;
    double L = 100.0;
    int point(int j, int k) const { return j + (ny + 1) * k; }
    double y(int j) const { return L * j / ny; }
    double z(int k) const { return L * k / nz; }
};

void writeFluid(const Wall& w, const fs::path& dir, std::ostringstream& pointsFile)
{
    std::ofstream points(dir / "fluid_points.txt"), faces(dir / "fluid_faces.txt");
    pointsFile << "FoamFile\n{\n    class vectorField;\n}\n" << (w.ny + 1) * (w.nz + 1) << "\n(\n";
    char line[128];
    for (int k = 0; k <= w.nz; ++k)
        for (int j = 0; j <= w.ny; ++j) {
            std::snprintf(line, sizeof line, "%d 0 %.9g %.9g\n", w.point(j, k), w.y(j), w.z(k));
            points << line;
            std::snprintf(line, sizeof line, "(0 %.9g %.9g)\n", w.y(j), w.z(k));
            pointsFile << line;
        }
    pointsFile << ")\n";
    int f = 0;
    for (int k = 0; k < w.nz; ++k)
        for (int j = 0; j < w.ny; ++j)
            faces << f++ << " " << w.point(j, k) << " " << w.point(j + 1, k) << " " << w.point(j + 1, k + 1) << " "
                  << w.point(j, k + 1) << "\n";
}

void writeSolid(const Wall& w, const fs::path& dir)
{
    std::ofstream nodes(dir / "solid_nodes.txt"), faces(dir / "solid_faces.txt");
    for (int k = 0; k <= w.nz; ++k)
        for (int j = 0; j <= w.ny; ++j) nodes << 1 + w.point(j, k) << " 0 " << w.y(j) << " " << w.z(k) << "\n";
    int f = 1;
    for (int k = 0; k < w.nz; ++k)
        for (int j = 0; j < w.ny; ++j, ++f)
            faces << f << " " << f << " " << 1 + w.point(j, k) << " " << 1 + w.point(j + 1, k) << " "
                  << 1 + w.point(j + 1, k + 1) << " " << 1 + w.point(j, k + 1) << "\n";
}

// Every solid face tried for each of the first n fluid face centres and
// points, as the plain walk does; returns the number mapped.
int plainWalk(SSFI& s, int n)
{
    const auto solid = s.getVESKSurfaces();
    int mapped = 0, done = 0;
    for (const auto& [f, face] : s.getFoamSurfaces()) {
        if (done++ == n) break;
        for (const auto& [id, sf] : solid)
            if (sf->Is_foam_node_inside(face->getSurfaceCenterCoord())) {
                ++mapped;
                break;
            }
    }
    done = 0;
    for (const auto& [p, point] : s.getFoamNodes()) {
        if (done++ == n) break;
        for (const auto& [id, sf] : solid)
            if (sf->Is_foam_node_inside(point->getNodeCoord())) {
                ++mapped;
                break;
            }
    }
    return mapped;
}

// The points file rewritten by searching it from its start for every point.
std::string plainRewrite(std::string text, int n)
{
    static const std::regex tuple(R"(\([-0-9.\s^\n]*\))");
    for (int p = 0; p < n; ++p) {
        auto it = std::sregex_iterator(text.begin(), text.end(), tuple);
        for (int k = 0; k < p && it != std::sregex_iterator(); ++k) ++it;
        if (it == std::sregex_iterator()) break;
        char line[128];
        std::snprintf(line, sizeof line, "(%f %f %f)", 0.0, 1.0 * p, 2.0);
        text.replace(it->position(), it->length(), line);
    }
    return text;
}
} // namespace

int main(int argc, char** argv)
{
    const Wall fluid{argc > 1 ? std::atoi(argv[1]) : 400, argc > 2 ? std::atoi(argv[2]) : 250};
    const int solidSide = argc > 3 ? std::atoi(argv[3]) : 100;
    const Wall solid{solidSide, solidSide};
    const fs::path root = fs::temp_directory_path() / ("vesk_bench_interface_" + std::to_string(::getpid()));
    const fs::path work = root / "work";
    fs::create_directories(work / ".." / "bench_fluid_simulation" / "0" / "polyMesh");
    std::ostringstream pointsFile;
    writeFluid(fluid, work, pointsFile);
    writeSolid(solid, work);
    std::ofstream(root / "bench_fluid_simulation" / "0" / "polyMesh" / "points") << pointsFile.str();
    const fs::path previous = fs::current_path();
    fs::current_path(work);

    std::ostringstream log;
    auto* out = std::cout.rdbuf(log.rdbuf());  // the coupler's messages
    auto* err = std::cerr.rdbuf(log.rdbuf());
    SSFI s;
    s.setModelName("bench");
    s.setFoamNodesFile("fluid_points.txt");
    s.setFoamSurfacesFile("fluid_faces.txt");
    s.setVESKNodesFile("solid_nodes.txt");
    s.setVESKSurfacesFile("solid_faces.txt");
    s.setTolerance(0.25);
    auto t0 = std::chrono::steady_clock::now();
    s.setFoamSurfaces();
    s.setVESKSurfaces();
    const double reading = seconds(t0);

    t0 = std::chrono::steady_clock::now();
    s.FoamSurfaceMapToVESKNodes();
    s.FoamNodeMapToVESKNodes();
    s.VESKNodeMapToFoamNodes();
    const double mapping = seconds(t0);
    const bool mappedAll = s.foamSurfacesMapped() && s.foamNodesMapped();

    const int n = 10000;
    t0 = std::chrono::steady_clock::now();
    const int plainMapped = plainWalk(s, n);
    const double plain = seconds(t0);

    for (const auto& [p, point] : s.getFoamNodes()) point->setNodeDisp(std::vector<double>{0.01, 0.0, 0.0});
    t0 = std::chrono::steady_clock::now();
    s.UpdateFoamGeometry();
    const double rewrite = seconds(t0);
    t0 = std::chrono::steady_clock::now();
    const std::string rewritten = plainRewrite(pointsFile.str(), n);
    const double plainRewriteTime = seconds(t0);
    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);

    const std::size_t faces = s.getFoamSurfaces().size(), points = s.getFoamNodes().size();
    std::printf("interface: %zu fluid faces, %zu fluid points, %zu solid faces (files read in %.2f s)\n", faces,
                points, s.getVESKSurfaces().size(), reading);
    std::printf("mapping (faces, points and solid nodes): %.3f s%s; plain walk on %d faces and %d points: %.3f s "
                "(%d mapped)\n",
                mapping, mappedAll ? "" : " (NOT ALL MAPPED)", n, n, plain, plainMapped);
    std::printf("points file of %zu points rewritten in %.3f s; plain search on %d points: %.3f s (%zu bytes)\n", points,
                rewrite, n, plainRewriteTime, rewritten.size());
    std::printf("per position: mapping %.2f us, plain walk %.2f us; per point: rewrite %.2f us, plain search %.2f us\n",
                1e6 * mapping / double(faces + points), 1e6 * plain / (2.0 * n), 1e6 * rewrite / double(points),
                1e6 * plainRewriteTime / n);
    fs::current_path(previous);
    fs::remove_all(root);
    return 0;
}
