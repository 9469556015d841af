/*
 * Copies the end nodes' displacements into the object once, from the nodes or from a record,
 * whichever comes first.
 */
#include "transformations/EndInitialDisplacements.h"

#include "domain/Node.h"

void EndInitialDisplacements::captureOnce(Node& nodeI, Node& nodeJ) {
    if (isChecked) return;
    Node* nodes[2] = {&nodeI, &nodeJ};
    for (int end = 0; end < 2; ++end) {
        const Vector& committed = nodes[end]->getDisp();
        double d[6];
        bool nonZero = false;
        for (int i = 0; i < 6; ++i) {
            d[i] = committed(i);
            if (d[i] != 0.0) nonZero = true;
        }
        if (nonZero) read(end, d);
    }
    // Set even when both ends are zero; otherwise a later call would take displacements from the
    // analysis itself as the reference state.
    isChecked = true;
}

void EndInitialDisplacements::write(int end, double* to) const {
    for (int i = 0; i < 6; ++i) to[i] = (*this)(end, i);
}

void EndInitialDisplacements::read(int end, const double* from) {
    bool nonZero = false;
    for (int i = 0; i < 6; ++i)
        if (from[i] != 0.0) nonZero = true;
    // Six zeros do not clear an end that already has values.
    if (nonZero) {
        has[end] = true;
        for (int i = 0; i < 6; ++i) values[end][i] = from[i];
    }
    isChecked = true;
}
