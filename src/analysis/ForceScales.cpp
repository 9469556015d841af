#include "analysis/ForceScales.h"

#include <algorithm>
#include <cmath>

#include "domain/ContactWatch.h"
#include "domain/Domain.h"
#include "domain/DomainIterators.h"
#include "domain/Element.h"
#include "domain/Node.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

double ForceScales::roundOff() const { return std::max(1e-12 * forces, 1e-15 * terms); }

ForceScales forceScales(Domain& domain) {
    ForceScales scales;
    ElementIter& elements = domain.getElements();
    while (Element* element = elements()) {
        scales.forces = std::max(scales.forces, element->getResistingForce().Norm());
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
                const double at = u(c) + (positions && c < x.size() ? x(c) : 0.0);
                motion += at * at;
            }
        }
        scales.terms = std::max(scales.terms, std::sqrt(stiffness * motion));
    }
    NodeIter& nodes = domain.getNodes();
    while (Node* node = nodes()) scales.forces = std::max(scales.forces, node->getUnbalancedLoad().Norm());
    return scales;
}
