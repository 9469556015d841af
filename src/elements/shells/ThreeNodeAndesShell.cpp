/*
 * Ties one flat triangle to the element framework. The nodes' coordinates give it its geometry on
 * attachment, its stiffness and mass go straight into the framework's matrices, and moments are
 * worked out afresh from the trial displacements on each request. Moment requests on an unattached
 * element return before any node is read.
 */
#include "elements/shells/ThreeNodeAndesShell.h"

#include <iostream>

#include "domain/ClassRegistry.h"
#include "domain/MissingTags.h"
#include "domain/Node.h"
#include "output/ElementClassTable.h"

static_assert(ThreeNodeAndesShell::NDOF == 3 * 6, "three nodes of six DOFs");
VESK_REGISTER_ELEMENT(ThreeNodeAndesShell, 91,
                      ElementDescription{.family = 1, .nodes = 3, .dofs_per_node = 6, .gauss_points = 0,
                                         .outputs = ThreeNodeAndesShell::numberOfOutputs});

ThreeNodeAndesShell::ThreeNodeAndesShell(int tag, int node1, int node2, int node3, double thickness,
                                         NDMaterialLT* material)
    : AndesShellElement<3>(tag, classTag, {node1, node2, node3}, thickness, material) {
    makeTriangles();
}

ThreeNodeAndesShell::ThreeNodeAndesShell() : AndesShellElement<3>(classTag) {}

bool ThreeNodeAndesShell::attachTriangles() {
    // Corners on one line are turned down here: the message names the three nodes and false goes
    // back to the caller.
    if (triangle.setGeometry(nodes[0]->getCrds(), nodes[1]->getCrds(), nodes[2]->getCrds())) return true;
    refuseElement("add element type " + std::string(statementType()), getTag(),
                  "nodes " + std::to_string(nodeTags(0)) + ", " + std::to_string(nodeTags(1)) + " and " +
                      std::to_string(nodeTags(2)) + " lie on one line: the triangle has no area");
    return false;
}

void ThreeNodeAndesShell::useThisCoordinateSystem(const shell::Vec3& e1, const shell::Vec3& e2,
                                                  const shell::Vec3& e3) {
    triangle.useThisCoordinateSystem(e1, e2, e3);
}

// Both matrices are symmetric: written row by row, they read the same
// column by column.
bool ThreeNodeAndesShell::buildStiffness(Matrix& K) {
    // K has to be 18 x 18 with contiguous doubles, since the triangle writes directly into its
    // storage.
    return triangle.formStiffness(*reinterpret_cast<AndesTriangle::Matrix18*>(K.getData()));
}

bool ThreeNodeAndesShell::buildMass(Matrix& M) {
    return triangle.formMass(*reinterpret_cast<AndesTriangle::Matrix18*>(M.getData()));
}

Vector ThreeNodeAndesShell::get_moment_field() {
    Vector moments(3);
    if (!isAttached()) return moments;
    double u[18], m[3];
    gather(&Node::getTrialDisp, u);
    triangle.momentField(u, m);
    for (int k = 0; k < 3; ++k) moments(k) = m[k];
    return moments;
}

const std::vector<float>& ThreeNodeAndesShell::getElementOutput() {
    static std::vector<float> out(numberOfOutputs, 0.0f);
    // The buffer is shared by all elements of this class, so a caller must use or copy the values
    // before the next call; clearing it keeps an unattached element from showing another's
    // moments.
    std::fill(out.begin(), out.end(), 0.0f);
    if (!isAttached()) return out;
    double u[18], m[3];
    gather(&Node::getTrialDisp, u);
    triangle.momentField(u, m);
    for (int k = 0; k < 3; ++k) out[k] = static_cast<float>(m[k]);
    return out;
}
