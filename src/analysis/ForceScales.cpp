/*
 * Walks the domain once over its elements and once over its nodes, keeping two running maxima: the
 * largest norm of a resisting force or nodal load, and the largest bound on an element's stiffness
 * times its nodes' motion. roundOff then turns the two into one threshold. With freeOnly the force
 * norms go through freeNorm, which drops components without an equation; the stiffness bound is
 * not filtered.
 */
#include "analysis/ForceScales.h"

#include <algorithm>
#include <cmath>

#include "analysis/DOF_Group.h"
#include "domain/ContactWatch.h"
#include "domain/Domain.h"
#include "domain/DomainIterators.h"
#include "domain/Element.h"
#include "domain/Node.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

// The larger limit governs: forces of 1e5 give 1e-7 and terms of 1e13 give 1e-2, so the answer is
// 1e-2.
double ForceScales::roundOff() const { return std::max(1e-12 * forces, 1e-15 * terms); }

namespace {

// Whether DOF `dof` of the node enters the system (it has an equation).
bool entersSystem(Node& node, int dof) {
    const DOF_Group* group = node.getDOF_GroupPtr();
    // A node without a group counts in full; otherwise a negative equation number, or a DOF past
    // the end of the ID, keeps it out.
    return group == nullptr || (dof < group->getID().size() && group->getID()(dof) >= 0);
}

// The norm of `forces` (an element's, in the order of its nodes and their
// DOFs, `dofs` of each; or a node's) over the DOFs that enter the system.
double freeNorm(const Vector& forces, Node** nodes, const ID* dofs, int count) {
    double sum = 0.0;
    int k = 0;
    for (int a = 0; a < count && k < forces.size(); ++a) {
        Node* at = nodes[a];
        // k runs on through the whole force vector and advances for skipped DOFs too, so with 3
        // DOFs a node the second node starts at forces(3).
        const int n = dofs != nullptr && a < dofs->size() ? (*dofs)(a) : at != nullptr ? at->getNumberDOF() : 0;
        for (int d = 0; d < n && k < forces.size(); ++d, ++k)
            if (at != nullptr && entersSystem(*at, d)) sum += forces(k) * forces(k);
    }
    return std::sqrt(sum);
}

}  // namespace

ForceScales forceScales(Domain& domain, bool freeOnly) {
    ForceScales scales;
    ElementIter& elements = domain.getElements();
    while (Element* element = elements()) {
        const Vector& resisting = element->getResistingForce();
        scales.forces = std::max(scales.forces, freeOnly && element->getNodePtrs() != nullptr
                                                    ? freeNorm(resisting, element->getNodePtrs(),
                                                               &element->getDofList(), element->getNumExternalNodes())
                                                    : resisting.Norm());
        const Matrix& K = element->getTangentStiff();
        const double* k = K.getData();
        double stiffness = 0.0;
        for (long i = 0, n = static_cast<long>(K.rowCount()) * K.columnCount(); i < n; ++i)
            stiffness += k[i] * k[i];
        const bool positions =
            dynamic_cast<const ContactWatch*>(element) != nullptr || element->followsLargeDisplacements();
        double motion = 0.0;
        Node** ends = element->getNodePtrs();
        for (int i = 0; ends != nullptr && i < element->getNumExternalNodes(); ++i) {
            if (ends[i] == nullptr) continue;
            const Vector& u = ends[i]->getTrialDisp();
            const Vector& x = ends[i]->getCrds();
            for (int c = 0; c < u.size(); ++c) {
                // Components beyond the coordinates, such as rotations, enter with their motion
                // alone.
                const double at = u(c) + (positions && c < x.size() ? x(c) : 0.0);
                motion += at * at;
            }
        }
        // The root of the two sums of squares is the product of the norms of K and of the motion,
        // an upper bound for the norm of K u that needs no multiplication.
        scales.terms = std::max(scales.terms, std::sqrt(stiffness * motion));
    }
    NodeIter& nodes = domain.getNodes();
    while (Node* node = nodes())
        scales.forces = std::max(scales.forces, freeOnly ? freeNorm(node->getUnbalancedLoad(), &node, nullptr, 1)
                                                         : node->getUnbalancedLoad().Norm());
    return scales;
}
