// The brick command functions: each is the brick command (commands/brick_command.h)
// bound to its class, for programs built on the command functions; the
// statements call that command themselves.
#include "commands/elements.h"

#include "commands/brick_command.h"

// Turns flat argument lists into calls on three brick command templates, so callers can add
// finite-element bricks without naming a template themselves. Each function fixes the element
// class name, a command label and the node count at compile time, then forwards its run-time
// arguments in their declared order and returns the template's int result unchanged. add_brick
// serves the plain forms, add_brick_of_order those with a Gauss point count, and
// add_brick_without_material the one fluid brick that has no material number. The functions hold
// no state, test no argument and never call one another, so checks and error results come from the
// templates.
int add_element_brick_8node(int number, int node1, int node2, int node3, int node4, int node5, int node6, int node7,
                            int node8, int material) {
    // The two strings do different jobs: the first names the element class, the second is the text
    // that labels the command. The 8 must agree with the node arguments between number and
    // material. Here that makes ten ints: one element number, eight nodes and one material.
    return add_brick<"EightNodeBrick", "add element type 8NodeBrick", 8>(number, node1, node2, node3, node4, node5, node6,
                                                                     node7, node8, material);
}

// Takes the same ten ints as the plain eight-node function, so the choice of function alone
// decides which element class is used. Swapping one call for the other compiles without any change
// to the arguments.
int add_element_brick_st_8node(int number, int node1, int node2, int node3, int node4, int node5, int node6, int node7,
                               int node8, int material) {
    // Both the class name and the label differ from the plain eight-node binding, so the label
    // tells the two commands apart. The node count stays 8 because ST changes the class and not
    // the argument layout.
    return add_brick<"EightNodeBrickOrderTwoST", "add element type 8NodeBrickST", 8>(number, node1, node2, node3, node4,
                                                                                  node5, node6, node7, node8, material);
}

// The Gauss point count comes second, between the element number and the first node. It is an int
// like its neighbours, so leaving it out or placing it after the nodes shifts the meaning of later
// arguments without a type error.
int add_element_brick_8node_variable_number_of_gauss_points(int number, int noGPs, int node1, int node2, int node3,
                                                            int node4, int node5, int node6, int node7, int node8,
                                                            int material) {
    // The class name is a pattern with an {Order} placeholder, not a finished name, which is why
    // this goes through add_brick_of_order. noGPs is known only at run time and so travels as an
    // ordinary argument, while the pattern is a template argument. The label equals that of the
    // plain eight-node command, so the label alone does not show which of the two functions was
    // called.
    return add_brick_of_order<"EightNodeBrickOrder{Order}", "add element type 8NodeBrick",
                              8>(number, noGPs, node1, node2, node3, node4, node5, node6, node7, node8, material);
}

// Nodes are passed by position, and their order is forwarded exactly as given. Nothing here sorts
// or renumbers them, so the caller must already use the node order that the twenty-node element
// expects.
int add_element_brick_20node(int number, int node1, int node2, int node3, int node4, int node5, int node6, int node7,
                             int node8, int node9, int node10, int node11, int node12, int node13, int node14,
                             int node15, int node16, int node17, int node18, int node19, int node20, int material) {
    // With a node count of 20 the call carries 22 ints: number, twenty nodes, material. A node
    // dropped from this list would move material into the last node's place, so the count and the
    // list have to be edited together.
    return add_brick<"TwentyNodeBrick", "add element type 20NodeBrick", 20>(
        number, node1, node2, node3, node4, node5, node6, node7, node8, node9, node10, node11, node12, node13, node14,
        node15, node16, node17, node18, node19, node20, material);
}

// Has 23 ints, one more than the plain twenty-node function, because noGP sits in second place.
// All share one type, so the compiler cannot notice two of them being exchanged.
int add_element_brick_20node_variable_number_of_gauss_points(int number, int noGP, int node1, int node2, int node3,
                                                             int node4, int node5, int node6, int node7, int node8,
                                                             int node9, int node10, int node11, int node12, int node13,
                                                             int node14, int node15, int node16, int node17, int node18,
                                                             int node19, int node20, int material) {
    // Uses the order pattern for the class but keeps the plain label, as the eight-node pair does.
    // The 20 counts nodes only; number, noGP and material are not part of it.
    return add_brick_of_order<"TwentyNodeBrickOrder{Order}", "add element type 20NodeBrick",
                              20>(number, noGP, node1, node2, node3, node4, node5, node6, node7, node8, node9, node10,
                                  node11, node12, node13, node14, node15, node16, node17, node18, node19, node20,
                                  material);
}

// Passes 29 ints in all: the element number, 27 nodes and the material number last.
int add_element_brick_27node(int number, int node1, int node2, int node3, int node4, int node5, int node6, int node7,
                             int node8, int node9, int node10, int node11, int node12, int node13, int node14,
                             int node15, int node16, int node17, int node18, int node19, int node20, int node21,
                             int node22, int node23, int node24, int node25, int node26, int node27, int material) {
    // The node count 27 is what marks where the nodes end and material begins in an otherwise
    // uniform run of ints. In this call node27 is argument 28 and material is argument 29.
    return add_brick<"TwentySevenNodeBrick", "add element type 27NodeBrick", 27>(
        number, node1, node2, node3, node4, node5, node6, node7, node8, node9, node10, node11, node12, node13, node14,
        node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27,
        material);
}

// The extra noGP moves every node one place to the right compared with the plain 27-node function:
// node1 is the third argument here and the second there. Code that switches between the two has to
// insert the count, not append it.
int add_element_brick_27node_variable_number_of_gauss_points(int number, int noGP, int node1, int node2, int node3,
                                                             int node4, int node5, int node6, int node7, int node8,
                                                             int node9, int node10, int node11, int node12, int node13,
                                                             int node14, int node15, int node16, int node17, int node18,
                                                             int node19, int node20, int node21, int node22, int node23,
                                                             int node24, int node25, int node26, int node27,
                                                             int material) {
    // The count of 27 is the same as in the fixed form although the call now has 30 arguments,
    // since add_brick_of_order takes noGP separately from the nodes.
    return add_brick_of_order<"TwentySevenNodeBrickOrder{Order}",
                              "add element type 27NodeBrick", 27>(
        number, noGP, node1, node2, node3, node4, node5, node6, node7, node8, node9, node10, node11, node12, node13,
        node14, node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27,
        material);
}

// Although the label speaks of 8 to 27 nodes, the signature has room for the full 27 and all of
// them are forwarded. This function neither counts nor drops unused nodes, so any treatment of
// them belongs to the command.
int add_element_brick_variable_node(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                    int node7, int node8, int node9, int node10, int node11, int node12, int node13,
                                    int node14, int node15, int node16, int node17, int node18, int node19, int node20,
                                    int node21, int node22, int node23, int node24, int node25, int node26, int node27,
                                    int material) {
    // The class is VariableNodeBrickLT, not the VariableNodeBrick used by the 8_to_27 function
    // below. The two therefore bind different classes, and one cannot replace the other merely by
    // adding or removing noGP.
    return add_brick<"VariableNodeBrickLT", "add element type 8_27_NodeBrick", 27>(
        number, node1, node2, node3, node4, node5, node6, node7, node8, node9, node10, node11, node12, node13, node14,
        node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27,
        material);
}

// Has the same 30-int layout as the variable-node function that follows it, but a different class
// binding. Which of the two is called matters even when the arguments are identical.
int add_element_brick_variable_node_8_to_27(int number, int noGP, int node1, int node2, int node3, int node4, int node5,
                                            int node6, int node7, int node8, int node9, int node10, int node11,
                                            int node12, int node13, int node14, int node15, int node16, int node17,
                                            int node18, int node19, int node20, int node21, int node22, int node23,
                                            int node24, int node25, int node26, int node27, int material) {
    // This goes through add_brick_of_order with a class name that has no {Order} placeholder, so
    // the name is the same for every noGP and the count reaches the command only as an argument.
    // The label is the function's own name instead of the "add element type" wording, so text that
    // searches for that wording will not match this command.
    return add_brick_of_order<"VariableNodeBrick", "add_element_brick_variable_node_8_to_27", 27>(
        number, noGP, node1, node2, node3, node4, node5, node6, node7, node8, node9, node10, node11, node12, node13,
        node14, node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27,
        material);
}

// Fills the same argument positions as the 8_to_27 function above: number, noGP, 27 nodes,
// material.
int add_element_brick_variable_node_variable_number_of_gauss_points(
    int number, int noGP, int node1, int node2, int node3, int node4, int node5, int node6, int node7, int node8,
    int node9, int node10, int node11, int node12, int node13, int node14, int node15, int node16, int node17,
    int node18, int node19, int node20, int node21, int node22, int node23, int node24, int node25, int node26,
    int node27, int material) {
    // Here the class name does contain {Order}, unlike the binding just above. The label is shared
    // with the variable-node function that takes no Gauss point count.
    return add_brick_of_order<"VariableNodeBrickOrder{Order}",
                              "add element type 8_27_NodeBrick", 27>(
        number, noGP, node1, node2, node3, node4, node5, node6, node7, node8, node9, node10, node11, node12, node13,
        node14, node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27,
        material);
}

// The only function here without a material number: the fluid is described by the three doubles
// that follow node8. An int passed in the ninth node's place, as a material would be elsewhere,
// would convert silently to double and be read as rho_w.
int add_element_brick_8node_fluid_incompressible_up(int number, int node1, int node2, int node3, int node4, int node5,
                                                    int node6, int node7, int node8, double rho_w, double rho_a,
                                                    double alpha) {
    // add_brick_without_material is needed because the other two templates are given a material
    // between the nodes and the properties. The three doubles in the template list match rho_w,
    // rho_a and alpha one for one, giving twelve run-time arguments: one number, eight nodes and
    // three properties.
    return add_brick_without_material<"EightNodeBrick_fluid_incompressible_up",
                                      "add element type 8NodeBrick_fluid_incompressible_up", 8, double, double, double>(
        number, node1, node2, node3, node4, node5, node6, node7, node8, rho_w, rho_a, alpha);
}

// Extends the plain eight-node layout with nine doubles after the material number. Their order is
// fixed by position: porosity, alpha, two densities, three k values by axis, then K_s and K_f.
// Names that differ mainly by case, such as k_x and K_s, are easy to exchange, and the compiler
// would accept it.
int add_element_brick_8node_up(int number, int node1, int node2, int node3, int node4, int node5, int node6, int node7,
                               int node8, int material, double porosity, double alpha, double rho_s, double rho_f,
                               double k_x, double k_y, double k_z, double K_s, double K_f) {
    // The nine doubles listed after the node count give the types of the values after material, in
    // the same order. The list and the values have to stay in step: 5 + 4 types here against
    // porosity through K_f, for 19 run-time arguments in total.
    return add_brick<"EightNodeBrick_up", "add element type 8NodeBrick_up", 8, double, double, double, double, double,
                     double, double, double, double>(number, node1, node2, node3, node4, node5, node6, node7, node8,
                                                     material, porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f);
}

// Combines both extensions: noGPs after the element number and the nine properties after the
// material, which makes 20 arguments.
int add_element_brick_8node_up_variable_number_of_gauss_points(int number, int noGPs, int node1, int node2, int node3,
                                                               int node4, int node5, int node6, int node7, int node8,
                                                               int material, double porosity, double alpha,
                                                               double rho_s, double rho_f, double k_x, double k_y,
                                                               double k_z, double K_s, double K_f) {
    // The {Order} placeholder stands before _up, so the suffix must stay at the end of the
    // pattern. Writing it as _upOrder{Order} would name a different class.
    return add_brick_of_order<"EightNodeBrickOrder{Order}_up",
                              "add element type 8NodeBrick_up", 8, double, double, double,
                              double, double, double, double, double, double>(
        number, noGPs, node1, node2, node3, node4, node5, node6, node7, node8, material, porosity, alpha, rho_s, rho_f,
        k_x, k_y, k_z, K_s, K_f);
}

// The nine properties begin only after material, which is argument 22 here, so porosity is
// argument 23. An int given for any property converts to double without a diagnostic being
// required.
int add_element_brick_20node_up(int number, int node1, int node2, int node3, int node4, int node5, int node6, int node7,
                                int node8, int node9, int node10, int node11, int node12, int node13, int node14,
                                int node15, int node16, int node17, int node18, int node19, int node20, int material,
                                double porosity, double alpha, double rho_s, double rho_f, double k_x, double k_y,
                                double k_z, double K_s, double K_f) {
    // Only the class, the label and the count of 20 differ from the eight-node _up binding; the
    // nine property types are the same, so a change to the property set affects every _up and _upU
    // function.
    return add_brick<"TwentyNodeBrick_up", "add element type 20NodeBrick_up", 20, double, double, double, double, double,
                     double, double, double, double>(number, node1, node2, node3, node4, node5, node6, node7, node8,
                                                     node9, node10, node11, node12, node13, node14, node15, node16,
                                                     node17, node18, node19, node20, material, porosity, alpha, rho_s,
                                                     rho_f, k_x, k_y, k_z, K_s, K_f);
}

// Takes 32 arguments: 23 ints up to material, then nine doubles.
int add_element_brick_20node_up_variable_number_of_gauss_points(
    int number, int noGP, int node1, int node2, int node3, int node4, int node5, int node6, int node7, int node8,
    int node9, int node10, int node11, int node12, int node13, int node14, int node15, int node16, int node17,
    int node18, int node19, int node20, int material, double porosity, double alpha, double rho_s, double rho_f,
    double k_x, double k_y, double k_z, double K_s, double K_f) {
    // The label matches the fixed twenty-node _up command, so a message carrying it identifies the
    // node count and the _up kind but not whether a Gauss point count was given.
    return add_brick_of_order<"TwentyNodeBrickOrder{Order}_up",
                              "add element type 20NodeBrick_up", 20, double, double, double,
                              double, double, double, double, double, double>(
        number, noGP, node1, node2, node3, node4, node5, node6, node7, node8, node9, node10, node11, node12, node13,
        node14, node15, node16, node17, node18, node19, node20, material, porosity, alpha, rho_s, rho_f, k_x, k_y, k_z,
        K_s, K_f);
}

// Takes 38 arguments: 29 ints, then nine doubles. The change from int to double after material is
// the one boundary in the list that the types make visible.
int add_element_brick_27node_up(int number, int node1, int node2, int node3, int node4, int node5, int node6, int node7,
                                int node8, int node9, int node10, int node11, int node12, int node13, int node14,
                                int node15, int node16, int node17, int node18, int node19, int node20, int node21,
                                int node22, int node23, int node24, int node25, int node26, int node27, int material,
                                double porosity, double alpha, double rho_s, double rho_f, double k_x, double k_y,
                                double k_z, double K_s, double K_f) {
    // The type list describes the properties only. Number, nodes and material are not listed,
    // because the count of 27 covers the nodes and the other two belong to the template's fixed
    // layout.
    return add_brick<"TwentySevenNodeBrick_up", "add element type 27NodeBrick_up", 27, double, double, double, double,
                     double, double, double, double, double>(
        number, node1, node2, node3, node4, node5, node6, node7, node8, node9, node10, node11, node12, node13, node14,
        node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27,
        material, porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f);
}

// The longest layout, with 39 arguments: number, noGP, 27 nodes, material and nine properties. The
// _upU function for 27 nodes and the variable-node forms with noGP share it exactly.
int add_element_brick_27node_up_variable_number_of_gauss_points(
    int number, int noGP, int node1, int node2, int node3, int node4, int node5, int node6, int node7, int node8,
    int node9, int node10, int node11, int node12, int node13, int node14, int node15, int node16, int node17,
    int node18, int node19, int node20, int node21, int node22, int node23, int node24, int node25, int node26,
    int node27, int material, double porosity, double alpha, double rho_s, double rho_f, double k_x, double k_y,
    double k_z, double K_s, double K_f) {
    return add_brick_of_order<"TwentySevenNodeBrickOrder{Order}_up",
                              "add element type 27NodeBrick_up", 27, double, double, double,
                              double, double, double, double, double, double>(
        number, noGP, node1, node2, node3, node4, node5, node6, node7, node8, node9, node10, node11, node12, node13,
        node14, node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27,
        material, porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f);
}

// All 27 node positions come before material, even for an element meant to use fewer nodes.
// Shortening the list would put material and the properties in the wrong places.
int add_element_brick_variable_node_up(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                       int node7, int node8, int node9, int node10, int node11, int node12, int node13,
                                       int node14, int node15, int node16, int node17, int node18, int node19,
                                       int node20, int node21, int node22, int node23, int node24, int node25,
                                       int node26, int node27, int material, double porosity, double alpha,
                                       double rho_s, double rho_f, double k_x, double k_y, double k_z, double K_s,
                                       double K_f) {
    // The class here is VariableNodeBrick_up with no LT in its name, so the variable-node name
    // without a suffix is not simply this one with _up removed.
    return add_brick<"VariableNodeBrick_up", "add element type 8_27_NodeBrick_up", 27, double, double, double, double,
                     double, double, double, double, double>(
        number, node1, node2, node3, node4, node5, node6, node7, node8, node9, node10, node11, node12, node13, node14,
        node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27,
        material, porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f);
}

int add_element_brick_variable_node_up_variable_number_of_gauss_points(
    int number, int noGP, int node1, int node2, int node3, int node4, int node5, int node6, int node7, int node8,
    int node9, int node10, int node11, int node12, int node13, int node14, int node15, int node16, int node17,
    int node18, int node19, int node20, int node21, int node22, int node23, int node24, int node25, int node26,
    int node27, int material, double porosity, double alpha, double rho_s, double rho_f, double k_x, double k_y,
    double k_z, double K_s, double K_f) {
    // Uses 27 as the node count for the variable-node class too, so its call has the same shape as
    // the 27-node _up call and differs only in the class pattern and label.
    return add_brick_of_order<"VariableNodeBrickOrder{Order}_up",
                              "add element type 8_27_NodeBrick_up", 27, double, double,
                              double, double, double, double, double, double, double>(
        number, noGP, node1, node2, node3, node4, node5, node6, node7, node8, node9, node10, node11, node12, node13,
        node14, node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27,
        material, porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f);
}

// Has the same parameter list as the eight-node _up function. Since the signatures are identical,
// a mistaken choice between _up and _upU compiles and shows up only in the element class used.
int add_element_brick_8node_upU(int number, int node1, int node2, int node3, int node4, int node5, int node6, int node7,
                                int node8, int material, double porosity, double alpha, double rho_s, double rho_f,
                                double k_x, double k_y, double k_z, double K_s, double K_f) {
    // The final capital U is significant in both strings: without it the class name would be that
    // of the _up element.
    return add_brick<"EightNodeBrick_upU", "add element type 8NodeBrick_upU", 8, double, double, double, double, double,
                     double, double, double, double>(number, node1, node2, node3, node4, node5, node6, node7, node8,
                                                     material, porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f);
}

int add_element_brick_8node_upU_variable_number_of_gauss_points(int number, int noGPs, int node1, int node2, int node3,
                                                                int node4, int node5, int node6, int node7, int node8,
                                                                int material, double porosity, double alpha,
                                                                double rho_s, double rho_f, double k_x, double k_y,
                                                                double k_z, double K_s, double K_f) {
    // Same property order as the _up form, with {Order} ahead of the _upU suffix.
    return add_brick_of_order<"EightNodeBrickOrder{Order}_upU",
                              "add element type 8NodeBrick_upU", 8, double, double, double,
                              double, double, double, double, double, double>(
        number, noGPs, node1, node2, node3, node4, node5, node6, node7, node8, material, porosity, alpha, rho_s, rho_f,
        k_x, k_y, k_z, K_s, K_f);
}

int add_element_brick_20node_upU(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                 int node7, int node8, int node9, int node10, int node11, int node12, int node13,
                                 int node14, int node15, int node16, int node17, int node18, int node19, int node20,
                                 int material, double porosity, double alpha, double rho_s, double rho_f, double k_x,
                                 double k_y, double k_z, double K_s, double K_f) {
    // The line break in the type list has no meaning; what counts is the total of nine, here five
    // and four, to go with the nine values that end in K_f.
    return add_brick<"TwentyNodeBrick_upU", "add element type 20NodeBrick_upU", 20, double, double, double, double, double,
                     double, double, double, double>(number, node1, node2, node3, node4, node5, node6, node7, node8,
                                                     node9, node10, node11, node12, node13, node14, node15, node16,
                                                     node17, node18, node19, node20, material, porosity, alpha, rho_s,
                                                     rho_f, k_x, k_y, k_z, K_s, K_f);
}

int add_element_brick_20node_upU_variable_number_of_gauss_points(
    int number, int noGP, int node1, int node2, int node3, int node4, int node5, int node6, int node7, int node8,
    int node9, int node10, int node11, int node12, int node13, int node14, int node15, int node16, int node17,
    int node18, int node19, int node20, int material, double porosity, double alpha, double rho_s, double rho_f,
    double k_x, double k_y, double k_z, double K_s, double K_f) {
    // The split is two and seven here, again nine doubles. Together with 23 ints this gives the 32
    // arguments of the call.
    return add_brick_of_order<"TwentyNodeBrickOrder{Order}_upU",
                              "add element type 20NodeBrick_upU", 20, double, double,
                              double, double, double, double, double, double, double>(
        number, noGP, node1, node2, node3, node4, node5, node6, node7, node8, node9, node10, node11, node12, node13,
        node14, node15, node16, node17, node18, node19, node20, material, porosity, alpha, rho_s, rho_f, k_x, k_y, k_z,
        K_s, K_f);
}

int add_element_brick_27node_upU(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                 int node7, int node8, int node9, int node10, int node11, int node12, int node13,
                                 int node14, int node15, int node16, int node17, int node18, int node19, int node20,
                                 int node21, int node22, int node23, int node24, int node25, int node26, int node27,
                                 int material, double porosity, double alpha, double rho_s, double rho_f, double k_x,
                                 double k_y, double k_z, double K_s, double K_f) {
    // Shares node count and property types with the variable-node _upU binding further down, so
    // the class name is what separates a fixed 27-node element from a variable-node one.
    return add_brick<"TwentySevenNodeBrick_upU", "add element type 27NodeBrick_upU", 27, double, double, double, double,
                     double, double, double, double, double>(
        number, node1, node2, node3, node4, node5, node6, node7, node8, node9, node10, node11, node12, node13, node14,
        node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27,
        material, porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f);
}

int add_element_brick_27node_upU_variable_number_of_gauss_points(
    int number, int noGP, int node1, int node2, int node3, int node4, int node5, int node6, int node7, int node8,
    int node9, int node10, int node11, int node12, int node13, int node14, int node15, int node16, int node17,
    int node18, int node19, int node20, int node21, int node22, int node23, int node24, int node25, int node26,
    int node27, int material, double porosity, double alpha, double rho_s, double rho_f, double k_x, double k_y,
    double k_z, double K_s, double K_f) {
    // noGP must stay directly after number in this call, because the 27 nodes are counted from the
    // argument that follows it.
    return add_brick_of_order<"TwentySevenNodeBrickOrder{Order}_upU",
                              "add element type 27NodeBrick_upU", 27, double, double,
                              double, double, double, double, double, double, double>(
        number, noGP, node1, node2, node3, node4, node5, node6, node7, node8, node9, node10, node11, node12, node13,
        node14, node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27,
        material, porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f);
}

int add_element_brick_variable_node_upU(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                        int node7, int node8, int node9, int node10, int node11, int node12, int node13,
                                        int node14, int node15, int node16, int node17, int node18, int node19,
                                        int node20, int node21, int node22, int node23, int node24, int node25,
                                        int node26, int node27, int material, double porosity, double alpha,
                                        double rho_s, double rho_f, double k_x, double k_y, double k_z, double K_s,
                                        double K_f) {
    // Passes the full 27 node values on as received, with no test of whether any is unused.
    return add_brick<"VariableNodeBrick_upU", "add element type 8_27_NodeBrick_upU", 27, double, double, double, double,
                     double, double, double, double, double>(
        number, node1, node2, node3, node4, node5, node6, node7, node8, node9, node10, node11, node12, node13, node14,
        node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27,
        material, porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f);
}

int add_element_brick_variable_node_upU_variable_number_of_gauss_points(
    int number, int noGP, int node1, int node2, int node3, int node4, int node5, int node6, int node7, int node8,
    int node9, int node10, int node11, int node12, int node13, int node14, int node15, int node16, int node17,
    int node18, int node19, int node20, int node21, int node22, int node23, int node24, int node25, int node26,
    int node27, int material, double porosity, double alpha, double rho_s, double rho_f, double k_x, double k_y,
    double k_z, double K_s, double K_f) {
    // The pattern needs both the Order{Order} part and the _upU suffix: dropping the first gives
    // the class name used by the fixed variable-node form, dropping the second gives the one used
    // without pore properties.
    return add_brick_of_order<"VariableNodeBrickOrder{Order}_upU",
                              "add element type 8_27_NodeBrick_upU", 27, double, double,
                              double, double, double, double, double, double, double>(
        number, noGP, node1, node2, node3, node4, node5, node6, node7, node8, node9, node10, node11, node12, node13,
        node14, node15, node16, node17, node18, node19, node20, node21, node22, node23, node24, node25, node26, node27,
        material, porosity, alpha, rho_s, rho_f, k_x, k_y, k_z, K_s, K_f);
}

// Has the ten-int layout of the plain eight-node brick and takes no Cosserat constants of its own,
// so any such values have to come by way of the material number.
int add_element_brick_cosserat8node(int number, int node1, int node2, int node3, int node4, int node5, int node6,
                                    int node7, int node8, int material) {
    // The class name and the label spell the element differently, with the node count in another
    // place and underscores in only one of them. Neither string can be derived from the other, so
    // each must be kept as written.
    return add_brick<"Cosserat_8node_brick", "add element type Cosserat8NodeBrick", 8>(
        number, node1, node2, node3, node4, node5, node6, node7, node8, material);
}
