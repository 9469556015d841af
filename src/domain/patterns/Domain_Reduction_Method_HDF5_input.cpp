#include "domain/patterns/Domain_Reduction_Method_HDF5_input.h"

#include <utility>

#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/Node.h"

namespace {
enum { displacements = 0, accelerations = 1 };
}

Domain_Reduction_Method_HDF5_input::Domain_Reduction_Method_HDF5_input()
    : Domain_Reduction_Method_HDF5_input(0, std::string(), 1.0)
{
}

Domain_Reduction_Method_HDF5_input::Domain_Reduction_Method_HDF5_input(int tag, std::string HDF5filename,
                                                                       double cFactor)
    : DRMInputPattern(tag, classTagDRMMotion, std::move(HDF5filename), cFactor,
                      {"Displacements", "Accelerations"})
{
}

LoadPattern* Domain_Reduction_Method_HDF5_input::getCopy()
{
    return new Domain_Reduction_Method_HDF5_input(getTag(), HDF5filename, cFactor);
}

// Every node of a DRM element must be a DRM node, and the element's matrices
// must hold three DOFs per node.
bool Domain_Reduction_Method_HDF5_input::checkElements()
{
    Domain* domain = getDomain();
    for (int tag : DRMElements) {
        Element* element = domain->getElement(tag);
        const ID& nodes = element->getExternalNodes();
        for (int n = 0; n < nodes.size(); ++n) {
            if (nodetag2index.count(nodes(n)) == 0) {
                error("node " + std::to_string(nodes(n)) + " of DRM element " + std::to_string(tag) +
                      " is not listed in \"DRM Nodes\"");
                return false;
            }
        }
        const int size = 3 * nodes.size();
        const Matrix& M = element->getMass();
        const Matrix& K = element->getTangentStiff();
        if (M.rowCount() != size || M.columnCount() != size || K.rowCount() != size ||
            K.columnCount() != size) {
            error("DRM element " + std::to_string(tag) +
                  " does not have three DOFs per node; DRM loads need them");
            return false;
        }
    }
    return true;
}

bool Domain_Reduction_Method_HDF5_input::fillWindow()
{
    Domain* domain = getDomain();
    const int length = step2 - step1;
    std::vector<int> boundary, exterior;
    for (int tag : DRMElements) {
        Element* element = domain->getElement(tag);
        const ID& nodes = element->getExternalNodes();
        const int N = nodes.size();

        boundary.clear();
        exterior.clear();
        for (int n = 0; n < N; ++n)
            (IsBoundary[nodetag2index.at(nodes(n))] == 1 ? boundary : exterior).push_back(n);
        if (boundary.empty() || exterior.empty())
            continue;

        // Keep only the coupling blocks M_be, M_eb, K_be, K_eb.
        Matrix M(element->getMass());
        Matrix K(element->getTangentStiff());
        for (const auto* group : {&boundary, &exterior})
            for (int a : *group)
                for (int b : *group)
                    for (int i = 0; i < 3; ++i)
                        for (int j = 0; j < 3; ++j)
                            M(3 * a + i, 3 * b + j) = K(3 * a + i, 3 * b + j) = 0.0;

        Matrix U(3 * N, windowLength), A(3 * N, windowLength);
        for (int n = 0; n < N; ++n) {
            const int nodeTag = nodes(n);
            const int row = nodetag2row.at(nodeTag);
            if (!readNodeBlock(displacements, nodeTag, row))
                return false;
            for (int d = 0; d < 3; ++d)
                for (int s = 0; s < length; ++s)
                    U(3 * n + d, s) = buffer[d * windowLength + s];
            if (!readNodeBlock(accelerations, nodeTag, row))
                return false;
            for (int d = 0; d < 3; ++d)
                for (int s = 0; s < length; ++s)
                    A(3 * n + d, s) = buffer[d * windowLength + s];
        }

        Matrix forces(3 * N, windowLength);
        forces.addMatrixProduct(0.0, K, U, 1.0);
        forces.addMatrixProduct(1.0, M, A, 1.0);
        for (int n = 0; n < N; ++n) {
            const int c = nodetag2index.at(nodes(n));
            for (int d = 0; d < 3; ++d)
                for (int s = 0; s < length; ++s)
                    DRMForces(3 * c + d, s) += forces(3 * n + d, s);
        }
    }
    return true;
}

void Domain_Reduction_Method_HDF5_input::finishLoad(const Node&, int c, Vector& load) const
{
    const double factor = IsBoundary[c] == 1 ? -cFactor : cFactor;
    load *= factor;
}
