/*
 * Writes script statements for a structured block of bricks: its nodes and elements, supports, end
 * loads and the stages of a triaxial test. Everything refers to nodes through BrickBlock::node, so
 * the writers agree on numbering as long as they are given the same block. writeElasticBlock
 * begins a model, and the supports, loads and solution statements are appended to the same stream
 * after it. The triaxial writers build on each other, the test first writing the confinement,
 * which first writes the rollers.
 */
#include "BrickBlock.h"

#include <array>
#include <cstdio>
#include <string>

std::string exact(double value)
{
    // The longest result, such as -1.7976931348623157e+308, has 24 characters, so 32 hold it with
    // its terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Grid spacing and node numbers are computed from these members at each call, so changing the cell
// counts or nodesPerBrick between writeNodes and a later writer would make the two name different
// nodes.
BrickBlock::BrickBlock(int nx, int ny, int nz, double lx, double ly, double lz, int nodesPerBrick)
    : nx(nx), ny(ny), nz(nz), lx(lx), ly(ly), lz(lz), nodesPerBrick(nodesPerBrick)
{
}

void BrickBlock::writeNodes(std::ostream& os, int dofs, const Map& map) const
{
    for (int k = 0; k <= step() * nz; ++k)
        for (int j = 0; j <= step() * ny; ++j)
            for (int i = 0; i <= step() * nx; ++i)
                if (exists(i, j, k)) {
                    // The map moves only the coordinates; the number still comes from the grid
                    // indices, so the connectivity of a curved body is that of the straight block.
                    std::array<double, 3> at{x(i), y(j), z(k)};
                    if (map) at = map(at);
                    os << "add node # " << node(i, j, k) << " at (" << exact(at[0]) << "*m, " << exact(at[1])
                       << "*m, " << exact(at[2]) << "*m) with " << dofs << " dofs;\n";
                }
}

// The suffix and the constants are inserted without a separator, so constants must bring their own
// leading space. For a single eight-node cell the nodes are listed as 8, 7, 5, 6, 4, 3, 1, 2.
void BrickBlock::writeBricks(std::ostream& os, int material, const std::string& suffix,
                             const std::string& constants) const
{
    // The corners: local nodes 1 to 4 on the upper face (t = +1)
    // counter-clockwise seen from above, starting at (+r, +s); nodes 5 to 8
    // below them. Twenty-node bricks go on with the mid-sides of the upper
    // edges 1-2, 2-3, 3-4, 4-1, of the lower edges 5-6, 6-7, 7-8, 8-5 and of
    // the vertical edges 1-5, 2-6, 3-7, 4-8. Offsets in cells:
    static const int corner[8][3] = {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1},
                                     {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
    static const int edge[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                    {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    const int s = step();
    int tag = 1;
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                // The cell's lowest grid point; with two grid steps per cell, cell 3 along x
                // starts at index 6.
                const int at[3] = {s * i, s * j, s * k};
                os << "add element # " << tag++ << " type "
                   << (variableNodes ? std::string("8_27_") : std::to_string(nodesPerBrick)) << "NodeBrick"
                   << suffix;
                if (gaussPoints > 0) os << " using " << gaussPoints << " Gauss points each direction";
                os << " with nodes (";
                for (int a = 0; a < 8; ++a)
                    os << (a ? ", " : "")
                       << node(at[0] + s * corner[a][0], at[1] + s * corner[a][1], at[2] + s * corner[a][2]);
                if (nodesPerBrick >= 20)
                    for (const auto& e : edge) {
                        int mid[3];
                        // Adding the 0 or 1 offsets of both ends gives the midpoint on a grid of
                        // two steps per cell. Edge 1-2 gives (1, 1, 1) + (0, 1, 1) = (1, 2, 2),
                        // which has a single odd index and so is a node of the twenty-node brick
                        // too.
                        for (int q = 0; q < 3; ++q) mid[q] = at[q] + corner[e[0]][q] + corner[e[1]][q];
                        os << ", " << node(mid[0], mid[1], mid[2]);
                    }
                // Twenty-seven-node bricks: the centre, then the centres of
                // the faces s = +1, r = -1, s = -1, r = +1, t = +1, t = -1.
                static const int centres[7][3] = {{1, 1, 1}, {1, 2, 1}, {0, 1, 1}, {1, 0, 1},
                                                  {2, 1, 1}, {1, 1, 2}, {1, 1, 0}};
                if (nodesPerBrick == 27)
                    for (const auto& c : centres) os << ", " << node(at[0] + c[0], at[1] + c[1], at[2] + c[2]);
                // The variable-node class is given 27 places whatever the block has: 8 nodes are
                // followed by 19 zeros, 20 nodes by 7, and 27 by none.
                if (variableNodes)
                    for (int empty = nodesPerBrick; empty < 27; ++empty) os << ", 0";
                os << ") use material # " << material << constants << ";\n";
            }
}

// The shares add up to 1 for every brick type, so a caller only multiplies them by the resultant.
std::vector<std::pair<int, double>> BrickBlock::endShares() const
{
    std::vector<std::pair<int, double>> shares;
    const int i = step() * nx;
    if (step() == 1) {
        // With ny = 2 and nz = 1 the four corners get 0.5 / 2 * 0.5 = 0.125 and the two nodes
        // between them 0.25, together 1.
        for (int k = 0; k <= nz; ++k)
            for (int j = 0; j <= ny; ++j) shares.emplace_back(node(i, j, k), share(j, ny) * share(k, nz));
        return shares;
    }
    // Each cell face of the end holds a 1 / (ny nz) share of the resultant.
    const double cell = 1.0 / (ny * nz);
    if (nodesPerBrick == 27) {
        // Nine-node faces: the product of the sides' shares, 1/6 at an end
        // of a cell side (from each cell holding it) and 4/6 at its middle.
        auto side = [](int a, int n) { return a % 2 == 1 ? 4.0 / 6 : (a == 0 || a == 2 * n ? 1.0 : 2.0) / 6; };
        // On a single cell the corners get 1/36, the mid-sides 4/36 and the centre 16/36: 4/36 +
        // 16/36 + 16/36 = 1.
        for (int k = 0; k <= 2 * nz; ++k)
            for (int j = 0; j <= 2 * ny; ++j) shares.emplace_back(node(i, j, k), cell * side(j, ny) * side(k, nz));
        return shares;
    }
    for (int k = 0; k <= 2 * nz; ++k)
        for (int j = 0; j <= 2 * ny; ++j) {
            // The centres of the cell faces, with j and k both odd, are not nodes of twenty-node
            // bricks.
            if (!exists(i, j, k)) continue;
            // The cell faces that hold the node.
            const int faces = (j % 2 == 1 || j == 0 || j == 2 * ny ? 1 : 2) *
                              (k % 2 == 1 || k == 0 || k == 2 * nz ? 1 : 2);
            const bool corner = j % 2 == 0 && k % 2 == 0;
            // The corner shares are negative, so those nodes are loaded against the traction. One
            // cell gives 4 * (-1/12) + 4 * 1/3 = 1; with 2 by 2 cells the middle node lies on four
            // faces of share 1/4 and gets -1/12.
            shares.emplace_back(node(i, j, k), faces * cell * (corner ? -1.0 / 12 : 1.0 / 3));
        }
    return shares;
}

void writeElasticMaterial(std::ostream& os, int tag, double E, double nu, double rho)
{
    os << "add material # " << tag << " type linear_elastic_isotropic_3d mass_density = " << exact(rho)
       << "*kg/m^3 elastic_modulus = " << exact(E) << "*Pa poisson_ratio = " << exact(nu) << ";\n";
}

void writeOneStaticStep(std::ostream& os, const char* solver)
{
    os << "define load factor increment 1;\n"
          "define algorithm With_no_convergence_check;\n"
       << "define solver " << solver << ";\n"
       << "simulate 1 steps using static algorithm;\n";
}

// Material and nodes are written ahead of the bricks that name them. No loading stage is opened
// here; that is left to the caller.
void writeElasticBlock(std::ostream& os, const std::string& model, const BrickBlock& block, double E, double nu,
                       double rho, const std::string& suffix)
{
    os << "model name \"" << model << "\";\n";
    writeElasticMaterial(os, 1, E, nu, rho);
    block.writeNodes(os);
    block.writeBricks(os, 1, suffix);
}

void writeClampedEnd(std::ostream& os, const BrickBlock& block)
{
    for (int k = 0; k <= block.step() * block.nz; ++k)
        for (int j = 0; j <= block.step() * block.ny; ++j)
            if (block.exists(0, j, k)) os << "fix node # " << block.node(0, j, k) << " dofs ux uy uz;\n";
}

void writeEndLoad(std::ostream& os, const BrickBlock& block, const char* force, double total)
{
    // Numbering restarts at 1 on each call, so other loads of the same model need numbers beyond
    // those used here.
    int load = 1;
    for (const auto& [node, share] : block.endShares())
        os << "add load # " << load++ << " to node # " << node << " type linear " << force << " = "
           << exact(total * share) << "*N;\n";
}

static std::string triaxialSolution(double tolerance)
{
    return "define convergence test Absolute_Norm_Displacement_Increment tolerance = " + exact(tolerance) +
           " maximum_iterations = 50;\n"
           "define algorithm Newton;\n"
           "define solver UMFPack;\n";
}

void writeRollers(std::ostream& os, const BrickBlock& block)
{
    // The indices run over 0 and 1 only, which covers the whole grid just for a single eight-node
    // brick.
    for (int k = 0; k <= 1; ++k)
        for (int j = 0; j <= 1; ++j)
            for (int i = 0; i <= 1; ++i) {
                std::string dofs;
                if (i == 0) dofs += " ux";
                if (j == 0) dofs += " uy";
                if (k == 0) dofs += " uz";
                // Node (0, 0, 0) lies on all three faces and is held in ux uy uz, while node (1,
                // 1, 1) lies on none and must get no statement.
                if (!dofs.empty()) os << "fix node # " << block.node(i, j, k) << " dofs" << dofs << ";\n";
            }
}

void writeTriaxialConfinement(std::ostream& os, const BrickBlock& block, double pc, double tolerance)
{
    writeRollers(os, block);
    os << "new loading stage \"confine\";\n";
    int load = 1;
    const char* forces[3] = {"Fx", "Fy", "Fz"};
    for (int axis = 0; axis < 3; ++axis)
        for (int b = 0; b <= 1; ++b)
            for (int a = 0; a <= 1; ++a) {
                // The index along the loaded axis stays at 1 while a and b run over the face. Node
                // (1, 1, 1) belongs to all three faces and so receives three loads, one per axis.
                const int node = axis == 0 ? block.node(1, a, b) : axis == 1 ? block.node(a, 1, b) : block.node(a, b, 1);
                // The four loads of a face add up to -pc newtons, which is the pressure pc only on
                // a face of 1 m^2, so the block has to be a unit cube.
                os << "add load # " << load++ << " to node # " << node << " type linear " << forces[axis] << " = "
                   << exact(-pc / 4.0) << "*N;\n";
            }
    os << "define load factor increment 1;\n" << triaxialSolution(tolerance) << "simulate 1 steps using static algorithm;\n";
}

void writeTriaxialTest(std::ostream& os, const BrickBlock& block, double pc, double step, int steps, double tolerance)
{
    writeTriaxialConfinement(os, block, pc, tolerance);
    os << "new loading stage \"compress\";\n";
    // Continues after the 3 * 4 = 12 loads of the confinement.
    int load = 13;
    for (int b = 0; b <= 1; ++b)
        for (int a = 0; a <= 1; ++a)
            os << "add load # " << load++ << " to node # " << block.node(a, b, 1) << " type linear Fz = -1*N;\n";
    // The 1 N loads only set the pattern; displacement control finds the factor on them that moves
    // the corner by the increment. A positive step pushes down: 100 steps of 0.0001 lower the
    // corner by 0.01 m.
    os << "define static integrator displacement_control using node No " << block.node(1, 1, 1)
       << " dof uz increment " << exact(-step) << "*m;\n"
       << triaxialSolution(tolerance) << "simulate " << steps << " steps using static algorithm;\n";
}
