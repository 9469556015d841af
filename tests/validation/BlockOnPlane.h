#ifndef VESK_TESTS_VALIDATION_BLOCKONPLANE_H
#define VESK_TESTS_VALIDATION_BLOCKONPLANE_H

// A block on a plane: one eight-node unit brick (nodes 1 to 8, top 1 to 4,
// bottom 5 to 8) standing on four contacts (elements 2 to 5, from base node
// 15 to 18 to bottom node 5 to 8) over four fixed base nodes, under its own
// weight W = rho g (1 m^3), brought to rest in the stage "gravity". The
// contacts' type and constants are the caller's; their contact-plane vector
// is (0, 0, 1). Shared by the validation tests of the contact classes.
#include <string>
#include <vector>

#include "StageResults.h"
#include "VeskRun.h"

namespace block_on_plane {

inline constexpr double rho = 2000.0, g = 9.81;
inline constexpr double W = rho * g;  // the weight of the 1 m cube

// The fixed base nodes under the contacts, and the nodes a push moves.
inline const std::vector<int> baseNodes = {15, 16, 17, 18};

// What the block is: its nodes' DOF count, the element statement after
// "type", statements fixing some of its DOFs, and the contact-plane vector
// of the contacts, and the Young's modulus of the block's material. The
// default is the solid brick of 10 GPa on contacts whose normal points up
// (from the base, node 1, to the block).
struct Block {
    int dofs = 3;
    std::string element = "8NodeBrick with nodes (1, 2, 3, 4, 5, 6, 7, 8) use material # 1";
    std::string fixes;
    std::string normal = "(0, 0, 1)";
    std::string modulus = "10*GPa";
};

// The statements of a Newton analysis whose iterations end below
// `tolerance` (N) of unbalanced force, with the sparse direct solver.
std::string newtonAnalysis(double tolerance);

// The statements of the block and its gravity stage; `contact` is the text
// after "type" up to the contact-plane vector, e.g. "ForceBasedHardContact
// with nodes (@, #) axial_stiffness = ...", where @ and # stand for the base
// and the block node. Newton's iterations end below `tolerance` (N) of
// unbalanced force.
std::string underGravity(const std::string& contact, double tolerance = 1e-5, const Block& block = {});

// Which nodes the push moves: the top ones (the block rocks a little, its
// front contacts pressed harder than its back ones), or the bottom ones (the
// contacts are sheared under equal pressures, the brick is carried along).
enum class Pushed { Top, Bottom };
std::vector<int> pushedNodes(Pushed pushed);

// The stage "push" after the gravity stage: the pushed nodes moved in x by
// `step` per static step for `steps` steps (read from a file), support
// reactions written every `outputEvery` steps; Newton's iterations end below
// `tolerance` (N) of unbalanced force.
VeskRun pushByDisplacement(const std::string& name, const std::string& contact, int steps, double step,
                           int outputEvery, Pushed pushed = Pushed::Top, double tolerance = 1e-5,
                           const Block& block = {});

// Row `row` of the four contacts' element energy vectors, summed, at an
// output step.
double contactEnergy(const StageResults& r, int row, int column);

}  // namespace block_on_plane

#endif
