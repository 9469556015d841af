#include "domain/NodalLoad.h"

#include <iostream>

#include "domain/Domain.h"
#include "domain/Node.h"
#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "numerics/ID.h"

VESK_REGISTER_FACTORY(NodalLoad, NodalLoad, 1, []() -> NodalLoad* { return new NodalLoad(NodalLoad::classTag); });

NodalLoad::NodalLoad(int tag, int nodeTag, const Vector& load, bool isConstant)
    : Load(tag, classTag), nodeTag(nodeTag), load(std::make_unique<Vector>(load)),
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

// Record: an ID of 5 (tag, node tag, load size or 0, constant flag, pattern
// tag), then the load vector when there is one.
int NodalLoad::sendSelf(int commitTag, Channel& channel) {
    ID data(5);
    data(0) = getTag();
    data(1) = nodeTag;
    data(2) = load != nullptr ? load->size() : 0;
    data(3) = constant ? 1 : 0;
    data(4) = getLoadPatternTag();
    int result = channel.sendID(getDbTag(), commitTag, data);
    if (result < 0) {
        std::cerr << "NodalLoad::sendSelf - failed to send data\n";
        return result;
    }
    if (load != nullptr) {
        result = channel.sendVector(getDbTag(), commitTag, *load);
        if (result < 0) {
            std::cerr << "NodalLoad::sendSelf - failed to Load data\n";
            return result;
        }
    }
    return 0;
}

int NodalLoad::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    ID data;
    int result = channel.receiveID(getDbTag(), commitTag, data);
    if (result < 0 || data.size() != 5 || !channel.canHoldDoubles(data(2))) {
        std::cerr << "NodalLoad::receiveSelf() - failed to recv data\n";
        return result < 0 ? result : -1;
    }
    setTag(data(0));
    nodeTag = data(1);
    constant = data(3) != 0;
    setLoadPatternTag(data(4));
    if (data(2) != 0) {
        auto received = std::make_unique<Vector>(data(2));
        result = channel.receiveVector(getDbTag(), commitTag, *received);
        if (result < 0) {
            std::cerr << "NodalLoad::receiveSelf() - failed to recv load\n";
            return result;
        }
        load = std::move(received);
    }
    return 0;
}
