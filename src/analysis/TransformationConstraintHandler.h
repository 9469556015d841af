#ifndef VESK_ANALYSIS_TRANSFORMATIONCONSTRAINTHANDLER_H
#define VESK_ANALYSIS_TRANSFORMATIONCONSTRAINTHANDLER_H

#include <vector>

#include "analysis/AnalysisModel.h"
#include "analysis/ConstraintHandler.h"

class TransformationDOF_Group;
class FE_Element;

// Enforces the constraints by transformation: the DOFs of a tie's
// constrained node are expressed through the retained node's DOFs
// (TransformationDOF_Group), supported DOFs get no equation and have their
// values imposed, and every element on a node with constraints presents
// itself in the reduced DOF sets (TransformationFE). Nodes and elements
// without constraints get plain groups and FE elements. Any tie matrix is
// accepted, square or not.
//
// The supports' values are imposed whenever loads are applied (through the
// analysis model, before the elements are updated), so the residual of every
// step is formed from the values of that step.
//
// handle refuses with a message and -1: missing links, a constraint on a
// node or DOF the model does not have, a node tied by two ties, a tie whose
// retained node is itself tied (a chain), a support of a DOF that a tie
// constrains, and a tie that would leave its node no DOF.
class TransformationConstraintHandler : public ConstraintHandler, private ImposedValues {
public:
    static const int classTag;

    TransformationConstraintHandler() : ConstraintHandler(classTag) {}

    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }
    int handle(const ID* nodesLast = nullptr) override;
    // The groups finish their equation numbers first, then the FE elements
    // copy them.
    int doneNumberingDOF() override;
    void clearAll() override;

    // Imposes the supports' values (twice over the groups, from the last to
    // the first, so a tie sees the values of a supported retained node) and
    // updates the transformation elements. 0.
    int enforceSPs();
    int applyLoad() { return enforceSPs(); }

    int getNumTransformedGroups() const { return static_cast<int>(transformedGroups.size()); }
    int getNumTransformedFEs() const { return static_cast<int>(transformedFEs.size()); }

private:
    void impose() override;
    bool tiesApplicable() const;

    std::vector<TransformationDOF_Group*> transformedGroups;
    std::vector<FE_Element*> transformedFEs;
};

#endif
