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
void NodalLoad::record(RecordIO& r) {
    const bool sending = r.sending();
    int tag = getTag(), node = nodeTag, size = load != nullptr ? load->size() : 0, pattern = getLoadPatternTag();
    bool isConstant = constant;
    const char* headFailure =
        sending ? "NodalLoad::sendSelf - failed to send data\n" : "NodalLoad::receiveSelf() - failed to recv data\n";
    r.failingWith(headFailure).ints(tag, node, size, isConstant, pattern);
    if (!sending && r.ok() && !r.channel().canHoldDoubles(size)) r.refuse(headFailure);
    r.failingWith(sending ? "NodalLoad::sendSelf - failed to Load data\n" : "NodalLoad::receiveSelf() - failed to recv load\n");
    Vector read;
    if (sending && load != nullptr)
        r.vector(*load);
    else if (!sending && size != 0)
        r.sized(read, size);
    if (sending || !r.ok()) return;
    setTag(tag);
    nodeTag = node;
    constant = isConstant;
    setLoadPatternTag(pattern);
    if (size != 0) load = std::make_unique<Vector>(read);
}
