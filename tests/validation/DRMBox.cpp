/*
 * Builds the brick grid of a domain reduction test and turns it into the inputs and the check of a
 * run. The constructor fixes the index ranges that the other methods share; drmFile and model
 * number nodes through the same block, so the layer's file and the soil model agree. outsidePeak
 * then scans a run's results over the nodes beyond the layer's inner face.
 */
#include "DRMBox.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "../seismic/DRMGeometryFile.h"

// With outside = 2, inner = 4, innerDepth = 3: nx = 10, nz = 6, first = kFirst = 3, last = 7. The
// block is built from nx and nz, so these must stay declared before it.
DRMBox::DRMBox(int outside, int inner, int innerDepth, double h)
    : outside(outside),
      inner(inner),
      innerDepth(innerDepth),
      nx(2 * outside + 2 + inner),
      nz(outside + 1 + innerDepth),
      h(h),
      block(nx, nx, nz, nx * h, nx * h, nz * h),
      first(outside + 1),
      last(outside + 1 + inner),
      kFirst(outside + 1) {}

bool DRMBox::drmCell(int i, int j, int k) const {
    // No upper bound on k: the layer is open at the free surface. In the example above it takes i
    // = 2 and i = 7 at the sides.
    const bool core = i >= outside && i < nx - outside && j >= outside && j < nx - outside && k >= outside;
    const bool interior = i >= first && i < last && j >= first && j < last && k >= kFirst;
    return core && !interior;
}

std::string DRMBox::drmFile(bool coordinates, const std::vector<int>& leftOut, bool swapped) const {
    std::vector<int> elements, nodes, boundary;
    std::vector<double> xyz;
    std::vector<bool> listed(block.nodeCount() + 1, false);
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < nx; ++j)
            for (int i = 0; i < nx; ++i) {
                const int brick = 1 + i + nx * (j + nx * k);
                if (!drmCell(i, j, k) || std::find(leftOut.begin(), leftOut.end(), brick) != leftOut.end()) continue;
                elements.push_back(brick);
                for (int c = 0; c < 8; ++c) {
                    // The bits of c pick the corner: c = 5 gives (i + 1, j, k + 1).
                    const int I = i + (c & 1), J = j + (c >> 1 & 1), K = k + (c >> 2 & 1);
                    const int n = block.node(I, J, K);
                    // Neighbouring bricks share nodes; listing each once keeps nodes, boundary and
                    // xyz in step.
                    if (listed[n]) continue;
                    listed[n] = true;
                    nodes.push_back(n);
                    // The layer is one cell thick, so a node not on its inner face is on its outer
                    // one, and swapping just inverts the flag.
                    boundary.push_back(inside(I, J, K) != swapped ? 1 : 0);
                    for (double value : {block.x(I), block.y(J), block.z(K)}) xyz.push_back(value);
                }
            }
    // The process id keeps test processes running at the same time off each other's file.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("vesk_drm_box_" + std::to_string(::getpid()) + ".h5");
    writeDRMGeometry(scratch.string(), elements, nodes, boundary, coordinates ? xyz : std::vector<double>{});
    std::ifstream in(scratch, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(scratch);
    return bytes;
}

std::string DRMBox::model(const std::string& name, double Vs, double rho, double nu, const std::string& stage) const {
    std::ostringstream s;
    const double G = rho * Vs * Vs;
    // Young's modulus from the shear modulus, E = 2 G (1 + nu).
    writeElasticBlock(s, name, block, 2.0 * G * (1.0 + nu), nu, rho);
    for (int j = 0; j <= nx; ++j)
        for (int i = 0; i <= nx; ++i) s << "fix node # " << block.node(i, j, 0) << " dofs ux uy uz;\n";
    s << "new loading stage \"" << stage << "\";\ndisable element output;\n";
    return s.str();
}

double DRMBox::outsidePeak(const StageResults& results, int& worstNode) const {
    double peak = 0.0;
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= nx; ++j)
            for (int i = 0; i <= nx; ++i) {
                if (inside(i, j, k)) continue;
                const int node = block.node(i, j, k);
                for (int d = 0; d < 3; ++d)
                    for (int s = 0; s < results.steps(); ++s) {
                        const double u = std::fabs(results.displacement(node, d, s));
                        // Strictly greater: ties keep the first node, and worstNode stays as
                        // passed in if nothing moves.
                        if (u > peak) {
                            peak = u;
                            worstNode = node;
                        }
                    }
            }
    return peak;
}
