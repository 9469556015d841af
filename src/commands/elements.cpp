#include "commands/elements.h"

#include <array>
#include <iostream>
#include <memory>
#include <sstream>
#include <tuple>
#include <type_traits>

#include "domain/ParameterChecks.h"
#include "commands/session.h"
#include "domain/Domain.h"
#include "elements/bricks/CosseratBrick.h"
#include "elements/bricks/EightNodeBrick.h"
#include "elements/bricks/EightNodeBrickUp.h"
#include "elements/bricks/EightNodeBrickST.h"
#include "elements/bricks/EightNodeBrickUpU.h"
#include "elements/bricks/TwentyNodeBrick.h"
#include "elements/bricks/TwentyNodeBrickUp.h"
#include "elements/bricks/TwentyNodeBrickUpU.h"
#include "elements/bricks/TwentySevenNodeBrick.h"
#include "elements/bricks/TwentySevenNodeBrickUp.h"
#include "elements/bricks/TwentySevenNodeBrickUpU.h"
#include "elements/bricks/VariableNodeBrick.h"
#include "elements/bricks/VariableNodeBrickUp.h"
#include "elements/bricks/VariableNodeBrickUpU.h"
#include "fluid/EightNodeBrick_fluid_incompressible_up.h"
#include "materials/legacy/LegacyMaterialPoint.h"
#include "materials/nd/NDMaterialLT.h"
#include "materials/nd/NDMaterialST.h"

namespace {

// True, after a message, when the brick's Jacobian is not positive or is
// singular at some Gauss point: its nodes do not follow the local numbering
// (the brick is turned inside out), or it is flat or so distorted (a node far
// from the others) that its geometry cannot be inverted there. Such a brick
// has a stiffness of the wrong sign or none at all; kept in the model, it
// would leave the solver to answer with a wrong stiffness or a mechanism.
template <class Brick>
bool inverted(const char* command, Brick& brick) {
    const int point = brick.geometryFault();
    if (point < 0) return false;
    std::ostringstream check;
    brick.CheckMesh(check);
    if (!check.str().empty())
        std::cerr << "Error: (" << command << ") element " << brick.getTag()
                  << " has a Jacobian determinant that is not positive: its nodes are not in the brick's order ("
                  << Brick::NodeSet::nodeOrder << "), or the brick is flat or badly distorted" << std::endl;
    else
        std::cerr << "Error: (" << command << ") element " << brick.getTag() << " has a singular Jacobian at Gauss point # "
                  << point << ": the brick is flat or so badly distorted (a node far from the others, "
                  << "or its nodes nearly on one plane) that its geometry cannot be used" << std::endl;
    return true;
}

// The constants of a porous medium that have a meaning: a porosity strictly
// between 0 and 1, and no negative Biot coefficient, density, permeability
// or bulk modulus. (A permeability or bulk modulus of zero has a meaning but
// leaves the u-p blocks singular: the brick's class refuses it, in its own
// words.)
bool constantsPass(const char* command, int number, const PorousMediumConstants& c) {
    return ParameterChecks()
        .require(c.porosity > 0.0 && c.porosity < 1.0, "porosity", c.porosity, "must lie between 0 and 1")
        .notNegative("alpha", c.alpha)
        .notNegative("rho_s", c.rho_s, " kg/m^3")
        .notNegative("rho_f", c.rho_f, " kg/m^3")
        .notNegative("k_x", c.k[0], " m^3*s/kg")
        .notNegative("k_y", c.k[1], " m^3*s/kg")
        .notNegative("k_z", c.k[2], " m^3*s/kg")
        .notNegative("K_s", c.K_s, " Pa")
        .notNegative("K_f", c.K_f, " Pa")
        .passed(command, number, "Element");
}

// Hands a new brick to the model. Constants without a meaning are refused
// first, by name; constants the brick's class cannot be made with (a zero
// permeability or bulk modulus of a u-p brick) are reported by
// the class and nothing is made. A node that is missing or has the wrong
// number of DOFs is reported by the brick, and the brick is refused before
// the model holds it; a tag already taken is reported by the model. Either
// refusal writes the command's message and deletes the brick. A variable-node
// brick without all eight corners is refused before it is made. On success
// the brick is marked elastic when its material says that its tangent never
// changes.
template <class Brick, class... Constants>
int addBrick(const char* command, int number, const std::array<int, Brick::NEN>& nodes,
             typename Brick::Material* material, const Constants&... constants) {
    if constexpr (sizeof...(Constants) > 0) {
        if (!constantsPass(command, number, constants...)) return -1;
        if (Brick::constantsRefused(constants...)) {
            std::cerr << "WARNING: (" << command << ") could not add element to the domain\n"
                      << "Element number: " << number << std::endl;
            return -1;
        }
    }
    if constexpr (Brick::VariableNodes) {
        if (Brick::lacksCorner(nodes)) {
            std::cerr << "Error: (" << command << ") element " << number
                      << " lacks a corner node: nodes 1 to 8, the corners, must all be given (0 marks an absent "
                         "node only among nodes 9 to 27)\n"
                      << "WARNING: (" << command << ") could not add element to the domain\n"
                      << "Element number: " << number << std::endl;
            return -1;
        }
    }
    auto brick = std::make_unique<Brick>(number, nodes, material, constants...);
    if (brick->attachNodes(&theDomain) != 0 || inverted(command, *brick) || !theDomain.addElement(brick.get())) {
        std::cerr << "WARNING: (" << command << ") could not add element to the domain\n"
                  << "Element number: " << number << std::endl;
        return -1;
    }
    Brick* added = brick.release();
    if (material->isLinearElastic()) added->setElasticMaterialStatus(0);
    return 0;
}

// The material of a brick of a fixed Gauss order, from the store of the
// brick's material interface, or null after the message that names the
// material and the element.
template <class Material = NDMaterialLT>
Material* brickMaterial(const char* command, int material, int number) {
    Material* found = nullptr;
    if constexpr (std::is_same_v<Material, NDMaterialST>)
        found = theDomain.getNDMaterialST(material);
    else
        found = theDomain.getNDMaterialLT(material);
    if (found == nullptr)
        std::cerr << "User Input ERROR!!! (" << command << ") " << std::endl
                  << "Define Material #" << material << " first before define Brick element # " << number
                  << std::endl
                  << "The using material model is either not defined or not a 3D material." << std::endl;
    return found;
}

// The material of a variable-node brick of the default Gauss order, or null
// after the messages that name the element word (8_27_NodeBrick and its
// formulation suffix) and the element.
NDMaterialLT* variableNodeBrickMaterial(const char* command, const char* word, int material, int number) {
    NDMaterialLT* found = theDomain.getNDMaterialLT(material);
    if (found == nullptr)
        std::cerr << "Error: (" << command << ") memory allocation problem for " << word << " # " << number
                  << std::endl
                  << "Error: (" << command << ") the using material model is either not defined or not 3D material."
                  << std::endl
                  << "Error: (" << command << ") e.g. " << word << " element cannot use uniaxial material model."
                  << std::endl;
    return found;
}

// A brick of the node set whose classes of Gauss orders one to six are
// ByOrder..., of the given order.
template <class... ByOrder, class... Constants>
int addBrickOfOrder(const char* command, int number, int order,
                    const std::array<int, std::tuple_element_t<0, std::tuple<ByOrder...>>::NEN>& nodes,
                    int material, const Constants&... constants) {
    static_assert(sizeof...(ByOrder) == 6, "one class for each order from one to six");
    NDMaterialLT* found = theDomain.getNDMaterialLT(material);
    if (found == nullptr) {
        std::cerr << "Error: (" << command << ") memory allocation problem for ndmaterialLT!" << std::endl;
        return -1;
    }
    if (static_cast<unsigned>(order) - 1u > 5u) {
        std::cerr << "Error: (" << command << ") number_of_gauss_points should be between 1-6!"
                  << "Error: (" << command << ") memory allocation problem for theElement!" << std::endl;
        return -1;
    }
    int result = -1, k = 0;
    ((++k == order && ((result = addBrick<ByOrder>(command, number, nodes, found, constants...)), true)) || ...);
    return result;
}

PorousMediumConstants porousMedium(double porosity, double alpha, double rho_s, double rho_f, double k_x, double k_y,
                                   double k_z, double K_s, double K_f) {
    PorousMediumConstants c;
    c.porosity = porosity;
    c.alpha = alpha;
    c.rho_s = rho_s;
    c.rho_f = rho_f;
    c.k[0] = k_x;
    c.k[1] = k_y;
    c.k[2] = k_z;
    c.K_s = K_s;
    c.K_f = K_f;
    return c;
}

}  // namespace

int add_element_brick_8node(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                            int node7, int node8, int material) {
    const char* command = "add_element_brick_8node";
    NDMaterialLT* found = brickMaterial(command, material, number);
    if (found == nullptr) return -1;
    return addBrick<EightNodeBrick>(command, number, {node1, node2, node3, node4, node5, node6, node7, node8},
                                    found);
}

int add_element_brick_st_8node(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                               int node7, int node8, int material) {
    const char* command = "add_element_brick_st_8node";
    NDMaterialST* found = brickMaterial<NDMaterialST>(command, material, number);
    if (found == nullptr) return -1;
    return addBrick<EightNodeBrickOrderTwoST>(command, number,
                                              {node1, node2, node3, node4, node5, node6, node7, node8}, found);
}

int add_element_brick_8node_variable_number_of_gauss_points(int number, int noGPs, int node1, int node2, int node3,
                                                            int node4, int node5, int node6, int node7, int node8,
                                                            int material) {
    return addBrickOfOrder<EightNodeBrickOrderOne, EightNodeBrickOrderTwo, EightNodeBrickOrderThree,
                           EightNodeBrickOrderFour, EightNodeBrickOrderFive, EightNodeBrickOrderSix>(
        "add_element_brick_8node_variable_number_of_gauss_points", number, noGPs,
        {node1, node2, node3, node4, node5, node6, node7, node8}, material);
}

int add_element_brick_20node(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                             int node7, int node8, int node9, int node10, int node11, int node12, int node13,
                             int node14, int node15, int node16, int node17, int node18, int node19, int node20,
                             int material) {
    const char* command = "add_element_brick_20node";
    NDMaterialLT* found = brickMaterial(command, material, number);
    if (found == nullptr) return -1;
    return addBrick<TwentyNodeBrick>(command, number,
                                     {node1, node2, node3, node4, node5, node6, node7, node8, node9, node10,
                                      node11, node12, node13, node14, node15, node16, node17, node18, node19, node20},
                                     found);
}

int add_element_brick_20node_variable_number_of_gauss_points(int number, int noGP, int node1, int node2, int node3,
                                                             int node4, int node5, int node6, int node7, int node8,
                                                             int node9, int node10, int node11, int node12,
                                                             int node13, int node14, int node15, int node16,
                                                             int node17, int node18, int node19, int node20,
                                                             int material) {
    return addBrickOfOrder<TwentyNodeBrickOrderOne, TwentyNodeBrickOrderTwo, TwentyNodeBrickOrderThree,
                           TwentyNodeBrickOrderFour, TwentyNodeBrickOrderFive, TwentyNodeBrickOrderSix>(
        "add_element_brick_20node_variable_number_of_gauss_points", number, noGP,
        {node1, node2, node3, node4, node5, node6, node7, node8, node9, node10, node11, node12, node13, node14,
         node15, node16, node17, node18, node19, node20},
        material);
}

int add_element_brick_27node(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                             int node7, int node8, int node9, int node10, int node11, int node12, int node13,
                             int node14, int node15, int node16, int node17, int node18, int node19, int node20,
                             int node21, int node22, int node23, int node24, int node25, int node26, int node27,
                             int material) {
    const char* command = "add_element_brick_27node";
    NDMaterialLT* found = brickMaterial(command, material, number);
    if (found == nullptr) return -1;
    return addBrick<TwentySevenNodeBrick>(
        command, number,
        {node1,  node2,  node3,  node4,  node5,  node6,  node7,  node8,  node9,  node10, node11, node12, node13, node14,
         node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27},
        found);
}

int add_element_brick_27node_variable_number_of_gauss_points(
    int number, int noGP, int node1, int node2, int node3, int node4, int node5, int node6, int node7, int node8,
    int node9, int node10, int node11, int node12, int node13, int node14, int node15, int node16, int node17,
    int node18, int node19, int node20, int node21, int node22, int node23, int node24, int node25, int node26,
    int node27, int material) {
    return addBrickOfOrder<TwentySevenNodeBrickOrderOne, TwentySevenNodeBrickOrderTwo, TwentySevenNodeBrickOrderThree,
                           TwentySevenNodeBrickOrderFour, TwentySevenNodeBrickOrderFive, TwentySevenNodeBrickOrderSix>(
        "add_element_brick_27node_variable_number_of_gauss_points", number, noGP,
        {node1,  node2,  node3,  node4,  node5,  node6,  node7,  node8,  node9,  node10, node11, node12, node13, node14,
         node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27},
        material);
}

int add_element_brick_variable_node(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                    int node7, int node8, int node9, int node10, int node11, int node12, int node13,
                                    int node14, int node15, int node16, int node17, int node18, int node19,
                                    int node20, int node21, int node22, int node23, int node24, int node25,
                                    int node26, int node27, int material) {
    const char* command = "add_element_brick_variable_node";
    NDMaterialLT* found = variableNodeBrickMaterial(command, "8_27_NodeBrick", material, number);
    if (found == nullptr) return -1;
    return addBrick<VariableNodeBrickLT>(
        command, number,
        {node1,  node2,  node3,  node4,  node5,  node6,  node7,  node8,  node9,  node10, node11, node12, node13, node14,
         node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27},
        found);
}

int add_element_brick_variable_node_8_to_27(int number, int noGP, int node1, int node2, int node3, int node4,
                                            int node5, int node6, int node7, int node8, int node9, int node10,
                                            int node11, int node12, int node13, int node14, int node15, int node16,
                                            int node17, int node18, int node19, int node20, int node21, int node22,
                                            int node23, int node24, int node25, int node26, int node27,
                                            int material) {
    const char* command = "add_element_brick_variable_node_8_to_27";
    NDMaterial* found = theDomain.getNDMaterial(material);
    if (found == nullptr) {
        std::cerr << "Error: (" << command << ") the material # " << material
                  << " is not defined or is not a three-dimensional material of the older interface" << std::endl;
        return -1;
    }
    // The brick keeps, integrates and writes three Gauss points per direction.
    if (noGP != 3) {
        std::cerr << "Error: (" << command << ") element " << number << ": noGP must be 3, not " << noGP << std::endl;
        return -1;
    }
    NDMaterial* copy = found->getCopy();
    if (copy == nullptr) {
        std::cerr << "Error: (" << command << ") the material # " << material << " gives no copy" << std::endl;
        return -1;
    }
    LegacyMaterialPoint prototype(copy);
    return addBrick<VariableNodeBrick>(
        command, number,
        {node1,  node2,  node3,  node4,  node5,  node6,  node7,  node8,  node9,  node10, node11, node12, node13, node14,
         node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27},
        &prototype);
}

int add_element_brick_variable_node_variable_number_of_gauss_points(
    int number, int noGP, int node1, int node2, int node3, int node4, int node5, int node6, int node7, int node8,
    int node9, int node10, int node11, int node12, int node13, int node14, int node15, int node16, int node17,
    int node18, int node19, int node20, int node21, int node22, int node23, int node24, int node25, int node26,
    int node27, int material) {
    return addBrickOfOrder<VariableNodeBrickOrderOne, VariableNodeBrickOrderTwo, VariableNodeBrickOrderThree,
                           VariableNodeBrickOrderFour, VariableNodeBrickOrderFive, VariableNodeBrickOrderSix>(
        "add_element_brick_variable_node_variable_number_of_gauss_points", number, noGP,
        {node1,  node2,  node3,  node4,  node5,  node6,  node7,  node8,  node9,  node10, node11, node12, node13, node14,
         node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27},
        material);
}

int add_element_brick_8node_fluid_incompressible_up(int number, int node1, int node2, int node3, int node4,
                                                    int node5, int node6, int node7, int node8, double rho_w,
                                                    double rho_a, double alpha) {
    const char* command = "add_element_brick_8node_fluid_incompressible_up";
    using Brick = EightNodeBrick_fluid_incompressible_up;
    auto refused = [&] {
        std::cerr << "WARNING: (" << command << ") could not add element to the domain\n"
                  << "Element number: " << number << std::endl;
        return -1;
    };
    if (!Brick::parametersValid(rho_w, rho_a, alpha, command)) return refused();
    auto brick = std::make_unique<Brick>(number, node1, node2, node3, node4, node5, node6, node7, node8, rho_w,
                                         rho_a, alpha);
    if (brick->attachNodes(&theDomain) != 0 || inverted(command, *brick) || !theDomain.addElement(brick.get()))
        return refused();
    brick.release();
    return 0;
}

int add_element_brick_8node_up(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                               int node7, int node8, int material, double porosity, double alpha, double rho_s,
                               double rho_f, double k_x, double k_y, double k_z, double K_s, double K_f) {
    const char* command = "add_element_brick_8node_up";
    NDMaterialLT* found = brickMaterial(command, material, number);
    if (found == nullptr) return -1;
    return addBrick<EightNodeBrick_up>(command, number, {node1, node2, node3, node4, node5, node6, node7, node8},
                                       found, porousMedium(porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f));
}

int add_element_brick_8node_up_variable_number_of_gauss_points(int number, int noGPs, int node1, int node2,
                                                               int node3, int node4, int node5, int node6, int node7,
                                                               int node8, int material, double porosity, double alpha,
                                                               double rho_s, double rho_f, double k_x, double k_y,
                                                               double k_z, double K_s, double K_f) {
    return addBrickOfOrder<EightNodeBrickOrderOne_up, EightNodeBrickOrderTwo_up, EightNodeBrickOrderThree_up,
                           EightNodeBrickOrderFour_up, EightNodeBrickOrderFive_up, EightNodeBrickOrderSix_up>(
        "add_element_brick_8node_up_variable_number_of_gauss_points", number, noGPs,
        {node1, node2, node3, node4, node5, node6, node7, node8}, material,
        porousMedium(porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f));
}

int add_element_brick_20node_up(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                int node7, int node8, int node9, int node10, int node11, int node12, int node13,
                                int node14, int node15, int node16, int node17, int node18, int node19, int node20,
                                int material, double porosity, double alpha, double rho_s, double rho_f, double k_x,
                                double k_y, double k_z, double K_s, double K_f) {
    const char* command = "add_element_brick_20node_up";
    NDMaterialLT* found = brickMaterial(command, material, number);
    if (found == nullptr) return -1;
    return addBrick<TwentyNodeBrick_up>(command, number,
                                        {node1, node2, node3, node4, node5, node6, node7, node8, node9, node10,
                                         node11, node12, node13, node14, node15, node16, node17, node18, node19,
                                         node20},
                                        found, porousMedium(porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f));
}

int add_element_brick_20node_up_variable_number_of_gauss_points(
    int number, int noGP, int node1, int node2, int node3, int node4, int node5, int node6, int node7, int node8,
    int node9, int node10, int node11, int node12, int node13, int node14, int node15, int node16, int node17,
    int node18, int node19, int node20, int material, double porosity, double alpha, double rho_s, double rho_f,
    double k_x, double k_y, double k_z, double K_s, double K_f) {
    return addBrickOfOrder<TwentyNodeBrickOrderOne_up, TwentyNodeBrickOrderTwo_up, TwentyNodeBrickOrderThree_up,
                           TwentyNodeBrickOrderFour_up, TwentyNodeBrickOrderFive_up, TwentyNodeBrickOrderSix_up>(
        "add_element_brick_20node_up_variable_number_of_gauss_points", number, noGP,
        {node1, node2, node3, node4, node5, node6, node7, node8, node9, node10, node11, node12, node13, node14,
         node15, node16, node17, node18, node19, node20},
        material, porousMedium(porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f));
}

int add_element_brick_27node_up(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                int node7, int node8, int node9, int node10, int node11, int node12, int node13,
                                int node14, int node15, int node16, int node17, int node18, int node19, int node20,
                                int node21, int node22, int node23, int node24, int node25, int node26, int node27,
                                int material, double porosity, double alpha, double rho_s, double rho_f, double k_x,
                                double k_y, double k_z, double K_s, double K_f) {
    const char* command = "add_element_brick_27node_up";
    NDMaterialLT* found = brickMaterial(command, material, number);
    if (found == nullptr) return -1;
    return addBrick<TwentySevenNodeBrick_up>(
        command, number,
        {node1,  node2,  node3,  node4,  node5,  node6,  node7,  node8,  node9,  node10, node11, node12, node13, node14,
         node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27},
        found, porousMedium(porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f));
}

int add_element_brick_27node_up_variable_number_of_gauss_points(
    int number, int noGP, int node1, int node2, int node3, int node4, int node5, int node6, int node7, int node8,
    int node9, int node10, int node11, int node12, int node13, int node14, int node15, int node16, int node17,
    int node18, int node19, int node20, int node21, int node22, int node23, int node24, int node25, int node26,
    int node27, int material, double porosity, double alpha, double rho_s, double rho_f, double k_x, double k_y,
    double k_z, double K_s, double K_f) {
    return addBrickOfOrder<TwentySevenNodeBrickOrderOne_up, TwentySevenNodeBrickOrderTwo_up,
                           TwentySevenNodeBrickOrderThree_up, TwentySevenNodeBrickOrderFour_up,
                           TwentySevenNodeBrickOrderFive_up, TwentySevenNodeBrickOrderSix_up>(
        "add_element_brick_27node_up_variable_number_of_gauss_points", number, noGP,
        {node1,  node2,  node3,  node4,  node5,  node6,  node7,  node8,  node9,  node10, node11, node12, node13, node14,
         node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27},
        material, porousMedium(porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f));
}

int add_element_brick_variable_node_up(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                       int node7, int node8, int node9, int node10, int node11, int node12,
                                       int node13, int node14, int node15, int node16, int node17, int node18,
                                       int node19, int node20, int node21, int node22, int node23, int node24,
                                       int node25, int node26, int node27, int material, double porosity,
                                       double alpha, double rho_s, double rho_f, double k_x, double k_y, double k_z,
                                       double K_s, double K_f) {
    const char* command = "add_element_brick_variable_node_up";
    NDMaterialLT* found = variableNodeBrickMaterial(command, "8_27_NodeBrick_up", material, number);
    if (found == nullptr) return -1;
    return addBrick<VariableNodeBrick_up>(
        command, number,
        {node1,  node2,  node3,  node4,  node5,  node6,  node7,  node8,  node9,  node10, node11, node12, node13, node14,
         node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27},
        found, porousMedium(porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f));
}

int add_element_brick_variable_node_up_variable_number_of_gauss_points(
    int number, int noGP, int node1, int node2, int node3, int node4, int node5, int node6, int node7, int node8,
    int node9, int node10, int node11, int node12, int node13, int node14, int node15, int node16, int node17,
    int node18, int node19, int node20, int node21, int node22, int node23, int node24, int node25, int node26,
    int node27, int material, double porosity, double alpha, double rho_s, double rho_f, double k_x, double k_y,
    double k_z, double K_s, double K_f) {
    return addBrickOfOrder<VariableNodeBrickOrderOne_up, VariableNodeBrickOrderTwo_up, VariableNodeBrickOrderThree_up,
                           VariableNodeBrickOrderFour_up, VariableNodeBrickOrderFive_up, VariableNodeBrickOrderSix_up>(
        "add_element_brick_variable_node_up_variable_number_of_gauss_points", number, noGP,
        {node1,  node2,  node3,  node4,  node5,  node6,  node7,  node8,  node9,  node10, node11, node12, node13, node14,
         node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27},
        material, porousMedium(porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f));
}

int add_element_brick_8node_upU(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                int node7, int node8, int material, double porosity, double alpha, double rho_s,
                                double rho_f, double k_x, double k_y, double k_z, double K_s, double K_f) {
    const char* command = "add_element_brick_8node_upU";
    NDMaterialLT* found = brickMaterial(command, material, number);
    if (found == nullptr) return -1;
    return addBrick<EightNodeBrick_upU>(command, number, {node1, node2, node3, node4, node5, node6, node7, node8},
                                        found, porousMedium(porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f));
}

int add_element_brick_8node_upU_variable_number_of_gauss_points(int number, int noGPs, int node1, int node2,
                                                                int node3, int node4, int node5, int node6, int node7,
                                                                int node8, int material, double porosity,
                                                                double alpha, double rho_s, double rho_f, double k_x,
                                                                double k_y, double k_z, double K_s, double K_f) {
    return addBrickOfOrder<EightNodeBrickOrderOne_upU, EightNodeBrickOrderTwo_upU, EightNodeBrickOrderThree_upU,
                           EightNodeBrickOrderFour_upU, EightNodeBrickOrderFive_upU, EightNodeBrickOrderSix_upU>(
        "add_element_brick_8node_upU_variable_number_of_gauss_points", number, noGPs,
        {node1, node2, node3, node4, node5, node6, node7, node8}, material,
        porousMedium(porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f));
}

int add_element_brick_20node_upU(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                 int node7, int node8, int node9, int node10, int node11, int node12, int node13,
                                 int node14, int node15, int node16, int node17, int node18, int node19, int node20,
                                 int material, double porosity, double alpha, double rho_s, double rho_f, double k_x,
                                 double k_y, double k_z, double K_s, double K_f) {
    const char* command = "add_element_brick_20node_upU";
    NDMaterialLT* found = brickMaterial(command, material, number);
    if (found == nullptr) return -1;
    return addBrick<TwentyNodeBrick_upU>(command, number,
                                         {node1, node2, node3, node4, node5, node6, node7, node8, node9, node10,
                                          node11, node12, node13, node14, node15, node16, node17, node18, node19,
                                          node20},
                                         found, porousMedium(porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f));
}

int add_element_brick_20node_upU_variable_number_of_gauss_points(
    int number, int noGP, int node1, int node2, int node3, int node4, int node5, int node6, int node7, int node8,
    int node9, int node10, int node11, int node12, int node13, int node14, int node15, int node16, int node17,
    int node18, int node19, int node20, int material, double porosity, double alpha, double rho_s, double rho_f,
    double k_x, double k_y, double k_z, double K_s, double K_f) {
    return addBrickOfOrder<TwentyNodeBrickOrderOne_upU, TwentyNodeBrickOrderTwo_upU, TwentyNodeBrickOrderThree_upU,
                           TwentyNodeBrickOrderFour_upU, TwentyNodeBrickOrderFive_upU, TwentyNodeBrickOrderSix_upU>(
        "add_element_brick_20node_upU_variable_number_of_gauss_points", number, noGP,
        {node1, node2, node3, node4, node5, node6, node7, node8, node9, node10, node11, node12, node13, node14,
         node15, node16, node17, node18, node19, node20},
        material, porousMedium(porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f));
}

int add_element_brick_27node_upU(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                 int node7, int node8, int node9, int node10, int node11, int node12, int node13,
                                 int node14, int node15, int node16, int node17, int node18, int node19, int node20,
                                 int node21, int node22, int node23, int node24, int node25, int node26, int node27,
                                 int material, double porosity, double alpha, double rho_s, double rho_f, double k_x,
                                 double k_y, double k_z, double K_s, double K_f) {
    const char* command = "add_element_brick_27node_upU";
    NDMaterialLT* found = brickMaterial(command, material, number);
    if (found == nullptr) return -1;
    return addBrick<TwentySevenNodeBrick_upU>(
        command, number,
        {node1,  node2,  node3,  node4,  node5,  node6,  node7,  node8,  node9,  node10, node11, node12, node13, node14,
         node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27},
        found, porousMedium(porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f));
}

int add_element_brick_27node_upU_variable_number_of_gauss_points(
    int number, int noGP, int node1, int node2, int node3, int node4, int node5, int node6, int node7, int node8,
    int node9, int node10, int node11, int node12, int node13, int node14, int node15, int node16, int node17,
    int node18, int node19, int node20, int node21, int node22, int node23, int node24, int node25, int node26,
    int node27, int material, double porosity, double alpha, double rho_s, double rho_f, double k_x, double k_y,
    double k_z, double K_s, double K_f) {
    return addBrickOfOrder<TwentySevenNodeBrickOrderOne_upU, TwentySevenNodeBrickOrderTwo_upU,
                           TwentySevenNodeBrickOrderThree_upU, TwentySevenNodeBrickOrderFour_upU,
                           TwentySevenNodeBrickOrderFive_upU, TwentySevenNodeBrickOrderSix_upU>(
        "add_element_brick_27node_upU_variable_number_of_gauss_points", number, noGP,
        {node1,  node2,  node3,  node4,  node5,  node6,  node7,  node8,  node9,  node10, node11, node12, node13, node14,
         node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27},
        material, porousMedium(porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f));
}

int add_element_brick_variable_node_upU(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                        int node7, int node8, int node9, int node10, int node11, int node12,
                                        int node13, int node14, int node15, int node16, int node17, int node18,
                                        int node19, int node20, int node21, int node22, int node23, int node24,
                                        int node25, int node26, int node27, int material, double porosity,
                                        double alpha, double rho_s, double rho_f, double k_x, double k_y, double k_z,
                                        double K_s, double K_f) {
    const char* command = "add_element_brick_variable_node_upU";
    NDMaterialLT* found = variableNodeBrickMaterial(command, "8_27_NodeBrick_upU", material, number);
    if (found == nullptr) return -1;
    return addBrick<VariableNodeBrick_upU>(
        command, number,
        {node1,  node2,  node3,  node4,  node5,  node6,  node7,  node8,  node9,  node10, node11, node12, node13, node14,
         node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27},
        found, porousMedium(porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f));
}

int add_element_brick_variable_node_upU_variable_number_of_gauss_points(
    int number, int noGP, int node1, int node2, int node3, int node4, int node5, int node6, int node7, int node8,
    int node9, int node10, int node11, int node12, int node13, int node14, int node15, int node16, int node17,
    int node18, int node19, int node20, int node21, int node22, int node23, int node24, int node25, int node26,
    int node27, int material, double porosity, double alpha, double rho_s, double rho_f, double k_x, double k_y,
    double k_z, double K_s, double K_f) {
    return addBrickOfOrder<VariableNodeBrickOrderOne_upU, VariableNodeBrickOrderTwo_upU,
                           VariableNodeBrickOrderThree_upU, VariableNodeBrickOrderFour_upU,
                           VariableNodeBrickOrderFive_upU, VariableNodeBrickOrderSix_upU>(
        "add_element_brick_variable_node_upU_variable_number_of_gauss_points", number, noGP,
        {node1,  node2,  node3,  node4,  node5,  node6,  node7,  node8,  node9,  node10, node11, node12, node13, node14,
         node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27},
        material, porousMedium(porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f));
}

int add_element_brick_cosserat8node(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                    int node7, int node8, int material) {
    const char* command = "add_element_brick_cosserat8node";
    Cosserat3DMaterial* found = theDomain.getCosserat3DMaterial(material);
    if (found == nullptr) {
        std::cerr << "Error: (" << command << ") memory allocation problem for Cosserat3DMaterial!" << std::endl
                  << "Error: (" << command << ") material " << material
                  << " is not defined or is not a Cosserat material (Cosserat_linear_elastic_isotropic_3d, "
                     "Cosserat_von_Mises)"
                  << std::endl;
        return -1;
    }
    return addBrick<Cosserat_8node_brick>(command, number, {node1, node2, node3, node4, node5, node6, node7, node8},
                                          found);
}
