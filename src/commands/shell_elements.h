#pragma once
// Commands that build the flat ANDES shells on an index-notation material:
// the three-node shell and the four-node shell (nodes in order around the
// quadrilateral). The thickness is in metres. Each checks its material, its
// thickness and its nodes (existence, six DOFs, a triangle or quadrilateral
// with area) before the element joins the model: 0 when it was added, -1
// after the messages, nothing kept.

class NDMaterialLT;

// The three-dimensional material `material` of a shell statement, or null
// after the message naming the command, the element (its number)
// and why the material is missing.
NDMaterialLT* shellMaterial(const char* command, int number, int material);

int add_element_shell_andes_3node(int number, int node1, int node2, int node3, double thickness, int material);
int add_element_shell_andes_4node(int number, int node1, int node2, int node3, int node4, double thickness,
                                  int material);
