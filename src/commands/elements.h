#pragma once
// Commands that build solid bricks on index-notation materials (and the
// single-precision brick on a single-precision material). Each returns 0 when
// the element was added to the model and -1 after its messages. Each is the
// brick command of commands/brick_command.h bound to its class, for programs
// built on the command functions; the statements call the brick command
// themselves, and a new brick class needs no command function.

#include "commands/brick_command.h"

// An eight-node brick (2x2x2 Gauss points) on the material of the given tag.
int add_element_brick_8node(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                            int node7, int node8, int material);

// The single-precision eight-node brick (2x2x2 Gauss points, float
// arithmetic) on the single-precision material of the given tag.
int add_element_brick_st_8node(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                               int node7, int node8, int material);

// An eight-node brick with noGPs Gauss points per direction.
int add_element_brick_8node_variable_number_of_gauss_points(int number, int noGPs, int node1, int node2, int node3,
                                                            int node4, int node5, int node6, int node7, int node8,
                                                            int material);

// A twenty-node serendipity brick (3x3x3 Gauss points): the eight corners as
// for the eight-node brick, then the mid-sides of the top edges 1-2, 2-3,
// 3-4, 4-1, of the bottom edges 5-6, 6-7, 7-8, 8-5 and of the vertical edges
// 1-5, 2-6, 3-7, 4-8.
int add_element_brick_20node(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                             int node7, int node8, int node9, int node10, int node11, int node12, int node13,
                             int node14, int node15, int node16, int node17, int node18, int node19, int node20,
                             int material);

// A twenty-node brick with noGP Gauss points per direction.
int add_element_brick_20node_variable_number_of_gauss_points(int number, int noGP, int node1, int node2, int node3,
                                                             int node4, int node5, int node6, int node7, int node8,
                                                             int node9, int node10, int node11, int node12,
                                                             int node13, int node14, int node15, int node16,
                                                             int node17, int node18, int node19, int node20,
                                                             int material);

// A twenty-seven-node Lagrange brick (3x3x3 Gauss points): the twenty nodes
// as for the twenty-node brick, then the centre, then the centres of the
// faces s = +1, r = -1, s = -1, r = +1, t = +1 and t = -1.
int add_element_brick_27node(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                             int node7, int node8, int node9, int node10, int node11, int node12, int node13,
                             int node14, int node15, int node16, int node17, int node18, int node19, int node20,
                             int node21, int node22, int node23, int node24, int node25, int node26, int node27,
                             int material);

// A twenty-seven-node brick with noGP Gauss points per direction.
int add_element_brick_27node_variable_number_of_gauss_points(
    int number, int noGP, int node1, int node2, int node3, int node4, int node5, int node6, int node7, int node8,
    int node9, int node10, int node11, int node12, int node13, int node14, int node15, int node16, int node17,
    int node18, int node19, int node20, int node21, int node22, int node23, int node24, int node25, int node26,
    int node27, int material);

// A variable-node brick (3x3x3 Gauss points) on the 27 positions of the
// twenty-seven-node brick; a node tag 0 leaves its position empty. The eight
// corners must be given.
int add_element_brick_variable_node(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                    int node7, int node8, int node9, int node10, int node11, int node12, int node13,
                                    int node14, int node15, int node16, int node17, int node18, int node19,
                                    int node20, int node21, int node22, int node23, int node24, int node25,
                                    int node26, int node27, int material);

// A variable-node brick with noGP Gauss points per direction.
// The variable-node brick on a material of the older tensor interface
// (NDMaterial); noGP must be 3.
int add_element_brick_variable_node_8_to_27(int number, int noGP, int node1, int node2, int node3, int node4,
                                            int node5, int node6, int node7, int node8, int node9, int node10,
                                            int node11, int node12, int node13, int node14, int node15, int node16,
                                            int node17, int node18, int node19, int node20, int node21, int node22,
                                            int node23, int node24, int node25, int node26, int node27,
                                            int material);
int add_element_brick_variable_node_variable_number_of_gauss_points(
    int number, int noGP, int node1, int node2, int node3, int node4, int node5, int node6, int node7, int node8,
    int node9, int node10, int node11, int node12, int node13, int node14, int node15, int node16, int node17,
    int node18, int node19, int node20, int node21, int node22, int node23, int node24, int node25, int node26,
    int node27, int material);
// An eight-node brick of incompressible fluid (fluid displacements and
// pressure at every node, four DOFs; 5x5x5 Gauss points, no material), its
// mixture of water (rho_w) and air (rho_a, densities in kg/m^3) with the
// water volume fraction alpha. Refused (-1, with a message) for a negative
// density, an alpha outside 0 to 1, a missing node, a node without exactly
// four DOFs, an element turned inside out or a taken number.
int add_element_brick_8node_fluid_incompressible_up(int number, int node1, int node2, int node3, int node4,
                                                    int node5, int node6, int node7, int node8, double rho_w,
                                                    double rho_a, double alpha);
// An eight-node u-p brick (solid displacements and pore pressure at every
// node, four DOFs; 2x2x2 Gauss points) on the material of the given tag, with
// the porous medium's porosity, alpha, solid and fluid densities (kg/m^3),
// permeabilities k_x, k_y, k_z (m^3 s/kg: a velocity over the fluid's unit
// weight) and solid and fluid bulk moduli (Pa).
int add_element_brick_8node_up(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                               int node7, int node8, int material, double porosity, double alpha, double rho_s,
                               double rho_f, double k_x, double k_y, double k_z, double K_s, double K_f);

// An eight-node u-p brick with noGPs Gauss points per direction.
int add_element_brick_8node_up_variable_number_of_gauss_points(int number, int noGPs, int node1, int node2,
                                                               int node3, int node4, int node5, int node6, int node7,
                                                               int node8, int material, double porosity, double alpha,
                                                               double rho_s, double rho_f, double k_x, double k_y,
                                                               double k_z, double K_s, double K_f);

// A twenty-node u-p brick (3x3x3 Gauss points), the nodes as for the
// twenty-node brick, the material and the porous medium as for the
// eight-node u-p brick.
int add_element_brick_20node_up(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                int node7, int node8, int node9, int node10, int node11, int node12, int node13,
                                int node14, int node15, int node16, int node17, int node18, int node19, int node20,
                                int material, double porosity, double alpha, double rho_s, double rho_f, double k_x,
                                double k_y, double k_z, double K_s, double K_f);

// A twenty-node u-p brick with noGP Gauss points per direction.
int add_element_brick_20node_up_variable_number_of_gauss_points(
    int number, int noGP, int node1, int node2, int node3, int node4, int node5, int node6, int node7, int node8,
    int node9, int node10, int node11, int node12, int node13, int node14, int node15, int node16, int node17,
    int node18, int node19, int node20, int material, double porosity, double alpha, double rho_s, double rho_f,
    double k_x, double k_y, double k_z, double K_s, double K_f);

// A twenty-seven-node u-p brick (3x3x3 Gauss points), the nodes as for the
// twenty-seven-node brick.
int add_element_brick_27node_up(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                int node7, int node8, int node9, int node10, int node11, int node12, int node13,
                                int node14, int node15, int node16, int node17, int node18, int node19, int node20,
                                int node21, int node22, int node23, int node24, int node25, int node26, int node27,
                                int material, double porosity, double alpha, double rho_s, double rho_f, double k_x,
                                double k_y, double k_z, double K_s, double K_f);

// A twenty-seven-node u-p brick with noGP Gauss points per direction.
int add_element_brick_27node_up_variable_number_of_gauss_points(
    int number, int noGP, int node1, int node2, int node3, int node4, int node5, int node6, int node7, int node8,
    int node9, int node10, int node11, int node12, int node13, int node14, int node15, int node16, int node17,
    int node18, int node19, int node20, int node21, int node22, int node23, int node24, int node25, int node26,
    int node27, int material, double porosity, double alpha, double rho_s, double rho_f, double k_x, double k_y,
    double k_z, double K_s, double K_f);

// A variable-node u-p brick (3x3x3 Gauss points) on the 27 positions of the
// twenty-seven-node brick; a node tag 0 leaves its position empty, the eight
// corners must be given.
int add_element_brick_variable_node_up(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                       int node7, int node8, int node9, int node10, int node11, int node12,
                                       int node13, int node14, int node15, int node16, int node17, int node18,
                                       int node19, int node20, int node21, int node22, int node23, int node24,
                                       int node25, int node26, int node27, int material, double porosity,
                                       double alpha, double rho_s, double rho_f, double k_x, double k_y, double k_z,
                                       double K_s, double K_f);

// A variable-node u-p brick with noGP Gauss points per direction.
int add_element_brick_variable_node_up_variable_number_of_gauss_points(
    int number, int noGP, int node1, int node2, int node3, int node4, int node5, int node6, int node7, int node8,
    int node9, int node10, int node11, int node12, int node13, int node14, int node15, int node16, int node17,
    int node18, int node19, int node20, int node21, int node22, int node23, int node24, int node25, int node26,
    int node27, int material, double porosity, double alpha, double rho_s, double rho_f, double k_x, double k_y,
    double k_z, double K_s, double K_f);

// An eight-node u-p-U brick (solid displacements, pore pressure and fluid
// displacements at every node, seven DOFs; 2x2x2 Gauss points), with the
// material and the porous medium as for the u-p brick.
int add_element_brick_8node_upU(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                int node7, int node8, int material, double porosity, double alpha, double rho_s,
                                double rho_f, double k_x, double k_y, double k_z, double K_s, double K_f);

// An eight-node u-p-U brick with noGPs Gauss points per direction.
int add_element_brick_8node_upU_variable_number_of_gauss_points(int number, int noGPs, int node1, int node2,
                                                                int node3, int node4, int node5, int node6, int node7,
                                                                int node8, int material, double porosity,
                                                                double alpha, double rho_s, double rho_f, double k_x,
                                                                double k_y, double k_z, double K_s, double K_f);

// A twenty-node u-p-U brick (3x3x3 Gauss points), the nodes as for the
// twenty-node brick, the material and the porous medium as for the
// eight-node u-p-U brick.
int add_element_brick_20node_upU(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                 int node7, int node8, int node9, int node10, int node11, int node12, int node13,
                                 int node14, int node15, int node16, int node17, int node18, int node19, int node20,
                                 int material, double porosity, double alpha, double rho_s, double rho_f, double k_x,
                                 double k_y, double k_z, double K_s, double K_f);

// A twenty-node u-p-U brick with noGP Gauss points per direction.
int add_element_brick_20node_upU_variable_number_of_gauss_points(
    int number, int noGP, int node1, int node2, int node3, int node4, int node5, int node6, int node7, int node8,
    int node9, int node10, int node11, int node12, int node13, int node14, int node15, int node16, int node17,
    int node18, int node19, int node20, int material, double porosity, double alpha, double rho_s, double rho_f,
    double k_x, double k_y, double k_z, double K_s, double K_f);

// A twenty-seven-node u-p-U brick (3x3x3 Gauss points), the nodes as for the
// twenty-seven-node brick.
int add_element_brick_27node_upU(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                 int node7, int node8, int node9, int node10, int node11, int node12, int node13,
                                 int node14, int node15, int node16, int node17, int node18, int node19, int node20,
                                 int node21, int node22, int node23, int node24, int node25, int node26, int node27,
                                 int material, double porosity, double alpha, double rho_s, double rho_f, double k_x,
                                 double k_y, double k_z, double K_s, double K_f);

// A twenty-seven-node u-p-U brick with noGP Gauss points per direction.
int add_element_brick_27node_upU_variable_number_of_gauss_points(
    int number, int noGP, int node1, int node2, int node3, int node4, int node5, int node6, int node7, int node8,
    int node9, int node10, int node11, int node12, int node13, int node14, int node15, int node16, int node17,
    int node18, int node19, int node20, int node21, int node22, int node23, int node24, int node25, int node26,
    int node27, int material, double porosity, double alpha, double rho_s, double rho_f, double k_x, double k_y,
    double k_z, double K_s, double K_f);

// A variable-node u-p-U brick (3x3x3 Gauss points): the eight corners and any
// of the other 19 nodes, 0 marking an absent node, as for the variable-node
// brick.
int add_element_brick_variable_node_upU(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                        int node7, int node8, int node9, int node10, int node11, int node12,
                                        int node13, int node14, int node15, int node16, int node17, int node18,
                                        int node19, int node20, int node21, int node22, int node23, int node24,
                                        int node25, int node26, int node27, int material, double porosity,
                                        double alpha, double rho_s, double rho_f, double k_x, double k_y, double k_z,
                                        double K_s, double K_f);

// A variable-node u-p-U brick with noGP Gauss points per direction.
int add_element_brick_variable_node_upU_variable_number_of_gauss_points(
    int number, int noGP, int node1, int node2, int node3, int node4, int node5, int node6, int node7, int node8,
    int node9, int node10, int node11, int node12, int node13, int node14, int node15, int node16, int node17,
    int node18, int node19, int node20, int node21, int node22, int node23, int node24, int node25, int node26,
    int node27, int material, double porosity, double alpha, double rho_s, double rho_f, double k_x, double k_y,
    double k_z, double K_s, double K_f);

// An eight-node Cosserat brick (six DOFs per node: three displacements, three
// rotations) on a Cosserat material; a material of another kind counts as
// missing.
int add_element_brick_cosserat8node(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                    int node7, int node8, int material);
