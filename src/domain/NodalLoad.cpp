#include "domain/NodalLoad.h"

#include <iostream>

#include "domain/Domain.h"
#include "domain/Node.h"
#include "domain/RestartPending.h"
#include "numerics/ID.h"

NodalLoad::NodalLoad(int tag, int nodeTag, const Vector& load, bool isConstant)
    : Load(tag, classTagNodalLoad), nodeTag(nodeTag), load(std::make_unique<Vector>(load)),
      constant(isConstant) {}

NodalLoad::NodalLoad(int tag, int nodeTag, int classTag)
    : Load(tag, classTag), nodeTag(nodeTag), constant(false) {}

NodalLoad::NodalLoad(int classTag) : Load(0, classTag), nodeTag(0), constant(false) {}

NodalLoad::~NodalLoad() = default;

void NodalLoad::setDomain(Domain* domain) {
    if (domain != nullptr) DomainComponent::setDomain(domain);
}

void NodalLoad::applyLoad(double loadFactor) {
    // The node is looked up at every application (a constant-time look-up),
    // so a load never acts through a node that was removed from the Domain.
    Domain* domain = getDomain();
    Node* node = domain != nullptr ? domain->getNode(nodeTag) : nullptr;
    if (node == nullptr) {
        std::cerr << "WARNING NodalLoad::applyLoad() - No associated Node node " << " for NodalLoad ";
        return;
    }
    if (load == nullptr) return;

    // A node shared by several subdomains receives its share of the load.
    const ID& subdomains = node->associatedSubDomains();
    int divisor = 0;
    for (int i = 1; i < subdomains.size(); ++i)
        if (subdomains(i) == 1) ++divisor;
    if (divisor == 0) divisor = 1;

    const double factor = constant ? 1.0 / divisor : loadFactor / divisor;
    node->addUnbalancedLoad(*load, factor);
}

void NodalLoad::Print(std::ostream& s, int) {
    s << "Nodal Load: " << nodeTag;
    if (load != nullptr) s << " load : " << *load;
}

int NodalLoad::sendSelf(int, Channel&) { return restartRecordPending("NodalLoad"); }

int NodalLoad::receiveSelf(int, Channel&, FEM_ObjectBroker&) {
    return restartRecordPending("NodalLoad");
}
