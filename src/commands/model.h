#pragma once
// Commands that build the kinematic skeleton of the model (nodes, masses,
// supports, equal-DOF ties), define and attach damping, and take objects out
// of the model again. DOF numbers arrive 1-based, as the user writes them.
// Each returns 0 on success and -1 after an "Error: (function) ..." line.
#include <string>

#include "language/quantity.h"

class Element;
class Node;

int add_node(int number, int dofs, double x, double y, double z);
int add_node_PC_terms(int number, int dofs, int polynomial_chaos_terms, double x, double y, double z);

// Replaces the node's mass by diag(m...): 3 values for 3-DOF nodes, 6 for
// 6-DOF nodes, 7 for 7-DOF nodes.
int add_mass_to_node(int number, double m1, double m2, double m3);
int add_mass_to_node(int number, double m1, double m2, double m3, double m4, double m5, double m6);
int add_mass_to_node(int number, double m1, double m2, double m3, double m4, double m5, double m6,
                     double m7);

// Coordinate 1, 2 or 3 of the node, in metres. A missing node or another
// index throws a run-time error of the language.
Quantity get_nodal_coordinate(int node, int coordinate);
int output_of_node_to_screen(int number);

// A constraint that holds the DOF at the total value (0 included, wherever
// the DOF has moved before); refused where the DOF is held already.
int add_single_point_constraint_to_node(int number, int dof, double value);
// The name of a 0-based DOF of a node of `count` DOFs, as the statements
// write it: ux uy uz (rx ry rz), p as the fourth of four, ux uy uz p Ux Uy
// Uz of seven; "?" beyond.
const char* dof_name(int dof, int count);
// The one line that refuses a removal of what the model does not hold,
// "Error: (statement) WHAT does not exist: give the number of KIND of the
// model; nothing is removed." (`what`: "element 5", `kind`: "an element");
// -1.
int refuse_absent(const char* statement, const std::string& what, const char* kind);
// The names of the DOFs a node of `count` DOFs has: "ux, uy, uz".
std::string dof_names(int count);
// The node, or null after the one line of its refusal: "Error: (statement)
// [subject: ]node N does not exist: add it (add node No N ...) before the
// statement that uses it; <outcome>." (`statement` as the user writes it:
// "fix node"; `subject` what the statement makes: "Load 4").
Node* existing_node(const char* statement, int tag, const char* outcome = "the statement is not taken",
                    const std::string& subject = {});
// The 0-based place at the node of the DOF a statement named (`number`, of
// dof2number), or -1 after "Error: (function) Node N has 6 DOFs (ux, uy, uz,
// rx, ry, rz): it has no p: name one of its DOFs; ...": a name the node lacks is refused, not
// taken as the DOF in its place. On a node of polynomial-chaos terms the
// place among its physical DOFs. `loadedBy`: the force a load statement
// named (F_fluid_x), told beside the DOF it loads.
int named_dof(const char* function, Node& node, int number, const char* loadedBy = nullptr);
// The unit its values are written in: "m", "rad", or "Pa" for the pore pressure.
const char* dof_unit(int dof, int count);
// The element's class as messages to users name it: by the type its
// statement gives (BondedContact, not its class ContactStick; 8NodeBrick_up,
// not EightNodeBrick_up), a class of no statement by its class name.
std::string element_class_name(const Element& element);

// A support unless the DOF already has one.
int add_support_to_node(int number, int dof);
int add_support_to_node(int number, int dof, double value);
int add_support_to_all_dofs_of_node(int number);
int add_support_to_all_dofs_of_node_stochastic(int number);
// Supports on the polynomial-chaos block of one DOF.
int add_support_to_node_stochastic(int number, int dof);

// One tie of the listed DOFs of the slave to the same DOFs of the master.
int add_equaldof_to_two_nodes(int master, int slave, int dof1);
int add_equaldof_to_two_nodes(int master, int slave, int dof1, int dof2);
int add_equaldof_to_two_nodes(int master, int slave, int dof1, int dof2, int dof3);
int add_equaldof_to_two_nodes(int master, int slave, int dof1, int dof2, int dof3, int dof4);
int add_equaldof_to_two_nodes(int master, int slave, int dof1, int dof2, int dof3, int dof4, int dof5);
int add_equaldof_to_two_nodes(int master, int slave, int dof1, int dof2, int dof3, int dof4, int dof5,
                              int dof6);
int add_equaldof_to_two_nodes(int master, int slave, int dof1, int dof2, int dof3, int dof4, int dof5,
                              int dof6, int dof7);
// Ties DOF slavedof of the slave to DOF masterdof of the master.
int add_equaldof_to_two_nodes_two_dofs(int master, int slave, int masterdof, int slavedof);

int query_domain_number_of_mp_constraints();
int query_domain_number_of_elements();

// Damping parameter sets. The stiffness choice "Last_Committed_Stiffness" of
// the input language and the elements' "Last_Commited_Stiffness" name the
// same choice.
int add_damping_rayleigh(int number, double a0, double a1, std::string stiffness_to_use);
int add_damping_caughey3rd(int number, double a0, double a1, double a2, std::string stiffness_to_use);
int add_damping_caughey4th(int number, double a0, double a1, double a2, double a3,
                           std::string stiffness_to_use);
int add_damping_to_element(int element_number, int damping_number);
int add_damping_to_node(int node_number, int damping_number);
// The number of the first damping object with a mass-proportional part (a0
// not 0) that a statement gave to an element, or 0 when there is none.
int damping_given_to_elements_with_mass_part();
// Before a transient run: a warning for each damping object that no statement
// has given to an element or a node (once for each object).
void warn_of_damping_given_to_nothing();

// The removal commands fail (-1, with a message) when there is nothing to
// remove or reset: no such element or node, no support on that DOF, no tie
// whose constrained node is the node.
int remove_element(int number);
// Refused (-1) while an element, a load or a constraint still uses the node.
int remove_node(int number);
int remove_support_from_node(int number, int dof);
int remove_equaldof_from_node(int number);
int remove_strain_from_element(int number);
int remove_displacement_from_node(int number);

// The tag the next equal-DOF tie gets; never one a tie of the model holds.
int next_equaldof_tag();
// Called when the model is cleared: ties are numbered from 0 again.
void reset_equaldof_tags();
