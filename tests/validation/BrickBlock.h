#ifndef VESK_TESTS_VALIDATION_BRICKBLOCK_H
#define VESK_TESTS_VALIDATION_BRICKBLOCK_H

// A structured block of eight- or twenty-node bricks written as script
// statements: nx x ny x nz cells over [0, lx] x [0, ly] x [0, lz]. The nodes
// lie on a grid of step() points per cell and direction: node (i, j, k) at
// (i lx/(step nx), j ly/(step ny), k lz/(step nz)). With eight-node bricks
// (step 1) they are the cell corners; with twenty-node bricks (step 2) the
// grid points with at most one odd index (corners and edge mid-points); with
// twenty-seven-node bricks (step 2) every grid point.
// Shared by the validation tests and the benchmarks that generate their
// meshes.
#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// A number written so that the script reads back the same double.
std::string exact(double value);

class BrickBlock {
public:
    BrickBlock(int nx, int ny, int nz, double lx, double ly, double lz, int nodesPerBrick = 8);

    int nx, ny, nz;
    double lx, ly, lz;
    int nodesPerBrick;
    // writeBricks writes the variable-node class (8_27_NodeBrick) on the
    // block's nodes, the places of its 27 that the block's node set lacks
    // given as 0, when set; and the Gauss points per direction, when above 0.
    bool variableNodes = false;
    int gaussPoints = 0;

    int step() const { return nodesPerBrick == 8 ? 1 : 2; }
    int node(int i, int j, int k) const { return 1 + i + (step() * nx + 1) * (j + (step() * ny + 1) * k); }
    // Whether grid point (i, j, k) is a node of the block.
    bool exists(int i, int j, int k) const {
        return nodesPerBrick != 20 || (i % 2) + (j % 2) + (k % 2) <= 1;
    }
    // The largest node number; with twenty-node bricks not every number
    // below it is a node.
    int nodeCount() const { return (step() * nx + 1) * (step() * ny + 1) * (step() * nz + 1); }
    int brickCount() const { return nx * ny * nz; }
    double x(int i) const { return lx * i / (step() * nx); }
    double y(int j) const { return ly * j / (step() * ny); }
    double z(int k) const { return lz * k / (step() * nz); }

    // "add node" statements for every node, `dofs` DOFs each, at the block's
    // grid points or where `map` takes them (a curved body from the block).
    using Map = std::function<std::array<double, 3>(const std::array<double, 3>&)>;
    void writeNodes(std::ostream& os, int dofs = 3, const Map& map = nullptr) const;
    // "add element ... 8NodeBrick" (or "20NodeBrick") statements, one per
    // cell, on `material`; `suffix` follows the type keyword ("_up" for the
    // u-p bricks) and `constants` the material clause.
    void writeBricks(std::ostream& os, int material, const std::string& suffix = "",
                     const std::string& constants = "") const;

    // Share of a uniform traction's resultant that the consistent load puts on
    // the a-th of the n + 1 nodes along one side of a face of n eight-node
    // bricks: half a cell at either end, a whole cell inside. A face node's
    // share is the product of its two sides' shares.
    static double share(int a, int n) { return (a == 0 || a == n ? 0.5 : 1.0) / n; }
    // Each node of the end x = lx with its share of a uniform traction's
    // resultant under the consistent load (for twenty-node faces: -1/12 of a
    // cell face at each corner, 1/3 at each mid-side).
    std::vector<std::pair<int, double>> endShares() const;
    // The consistent share of a uniform traction's resultant on one cell face
    // at its grid point (i, j), i and j from 0 to step(): a quarter at the
    // corners of an eight-node face; -1/12 at the corners and 1/3 at the
    // mid-sides of a twenty-node face; 1/36, 1/9 and 4/9 at the corners,
    // mid-sides and centre of a twenty-seven-node face.
    double cellFaceShare(int i, int j) const {
        const int odd = i % 2 + j % 2;
        if (nodesPerBrick == 8) return 0.25;
        if (nodesPerBrick == 20) return odd == 0 ? -1.0 / 12 : 1.0 / 3;
        return odd == 0 ? 1.0 / 36 : odd == 1 ? 1.0 / 9 : 4.0 / 9;
    }
};

// "add material ... linear_elastic_isotropic_3d" with E in Pa and rho in kg/m^3.
void writeElasticMaterial(std::ostream& os, int tag, double E, double nu, double rho);

// The model name, the linear elastic material 1, the block's nodes and its
// bricks on that material (`suffix` after the type keyword, as in writeBricks).
void writeElasticBlock(std::ostream& os, const std::string& model, const BrickBlock& block, double E, double nu,
                       double rho, const std::string& suffix = "");

// Supports on every DOF of the nodes of the end x = 0.
void writeClampedEnd(std::ostream& os, const BrickBlock& block);

// A uniform traction of resultant `total` newtons on the end x = lx, in the
// direction of `force` ("Fx", "Fy" or "Fz"), as consistent nodal loads growing
// with the time (full at time 1), numbered 1 up.
void writeEndLoad(std::ostream& os, const BrickBlock& block, const char* force, double total);

// Rollers on the faces x = 0, y = 0 and z = 0 of a one-brick block: each
// node held along the axes of the faces it lies on.
void writeRollers(std::ostream& os, const BrickBlock& block);

// The statements of a drained triaxial test on a one-brick block on rollers
// (the faces x = 0, y = 0 and z = 0): a stage "confine" that puts the cell
// pressure pc on the three other faces (a quarter on each node), then a stage
// "compress" that pushes the top down by `step` metres per step under
// displacement control of the corner (1, 1, 1), the cell pressure kept,
// `steps` times. Newton with the given displacement-increment tolerance.
// The supports and the stage "confine" of that test alone (loads 1 to 12).
void writeTriaxialConfinement(std::ostream& os, const BrickBlock& block, double pc, double tolerance);
void writeTriaxialTest(std::ostream& os, const BrickBlock& block, double pc, double step, int steps,
                       double tolerance);

// The statements that solve a linear model in one static step, with the
// general sparse solver unless another is named: the loads reach their full
// value at the end of the step (load factor and time 1).
void writeOneStaticStep(std::ostream& os, const char* solver = "UMFPack");

#endif
