#ifndef VESK_DOMAIN_NODEEXTRAS_H
#define VESK_DOMAIN_NODEEXTRAS_H

// The state of a Node that few nodes use (influence matrix, penalty
// stiffness, eigenvectors, the lists of shared elements, subdomains,
// locations and imposed motions), kept apart so that a plain node stays
// small; made on first use.
#include <memory>
#include <unordered_set>
#include <vector>

#include "domain/Node.h"

struct Node::Extras {
    std::unique_ptr<double[]> crdOverflow;  // a restart record with more than three coordinates
    std::unique_ptr<Matrix> R;
    std::unique_ptr<Vector> unbalLoadIncInertia;
    std::unique_ptr<Matrix> penaltyStiffness;
    std::unique_ptr<Matrix> eigenvectors;
    std::vector<float> recordedLoad;  // empty until a load is recorded: zeros
    std::vector<int> elementsShared;
    bool subdomainsDefault = true;  // the list is [0] and associatedSubDomian unused
    ID associatedSubDomian;
    std::unordered_set<int> locationSet;
    std::vector<int> locations;
    std::vector<int> imposedMotionLoadPatterns;
};

#endif
