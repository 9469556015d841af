#pragma once
// The lines that follow the message of a statement naming a node or a
// material the model does not hold: which tag of which kind is missing.
#include <string>

class Domain;

// Which of the node numbers an element was given name no node of the domain
// ("element 1 names node 99, which does not exist: add the node before the
// element"); empty when all exist.
std::string missingNodesLine(Domain& domain, int elementTag, const int* nodeTags, int count);

// The one line of the refusal of an element statement (`statement` as the
// user writes it, "add element type truss"): "Error: (STATEMENT) Element N:
// CAUSE; the element is not made."
void refuseElement(const std::string& statement, int elementTag, const std::string& cause);

// The one line of the refusal of an element statement whose nodes do not all
// exist: "Error: (add element type TYPE) Element N: nodes 4 and 5 do not
// exist: add the nodes before the element; the element is not made." False
// after it; true when all exist.
bool nodesExistOrRefuse(Domain& domain, const std::string& statementType, int elementTag, const int* nodeTags,
                        int count);

// The cause of an element's refusal for a node with another number of DOFs
// than it takes: "node 3 has 3 DOFs, where the element needs 6 at each node:
// give the node 6 dofs (add node No 3 ... with 6 dofs;)"; `atLeast` for an
// element that takes a node of more DOFs too.
std::string nodeDofsCause(int nodeTag, int dofs, int needed, bool atLeast);

// "material No 7 does not exist: add it (add material No 7 type ...) before
// the statement that uses it".
std::string missingMaterialLine(int materialTag);

// Why the domain gives no three-dimensional material `materialTag` to an
// element that takes one: missingMaterialLine's text, or what the material
// of that number is ("material No 7 is a uniaxial material, not one of the
// materials the element takes").
std::string missingSolidMaterialLine(Domain& domain, int materialTag);

// What the material `materialTag` that an element of three-dimensional
// materials did not find in its store is ("material No 7 is a uniaxial
// material, not one of the materials the element takes"); empty when the
// model holds no material of that number at all.
std::string otherKindMaterialLine(Domain& domain, int materialTag);

// What the wave field `tag` that a statement taking wave fields of one kind
// (the inclined plane waves with `inclined`, else the vertically travelling
// fields of add wave field and type Wave1C) did not find among them is: "wave
// field No 5 is an inclined plane wave field (type Inclined_Plane_Wave),
// which this statement does not take"; empty when the model holds no wave
// field of that number at all.
std::string otherKindWaveFieldLine(Domain& domain, int tag, bool inclined);
