// What an element counts its deformation from: the displacements its nodes
// carried when it joined the model (Element::measuresFromActivation).
#include <memory>
#include <vector>

#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/Node.h"

// Keeps, per element, the nodal displacements its deformation is measured from, as one flat array:
// node a owns values[start[a]] up to, but excluding, values[start[a + 1]]. The record is read from
// the domain, restored from counts and values, or copied from another element; each of these sets
// activationTaken, which turns later domain reads into no-ops. A null activation stands for a
// start from rest.
void Element::keepActivationOfRest(Domain& domain) {
    const ID& tags = getExternalNodes();
    const int n = tags.size();
    auto kept = std::make_unique<Activation>();
    // The extra leading zero makes start a running sum: DOF counts 3, 0, 3 give 0, 3, 3, 6. A
    // missing node gets an empty range, so later positions still match the element's node order.
    kept->start.assign(static_cast<std::size_t>(n) + 1, 0);
    for (int a = 0; a < n; ++a) {
        const Node* node = domain.getNode(tags(a));
        const int count = node != nullptr ? node->getNumberDOF() : 0;
        kept->start[static_cast<std::size_t>(a) + 1] = kept->start[static_cast<std::size_t>(a)] + count;
    }
    kept->values.assign(static_cast<std::size_t>(kept->start.back()), 0.0);
    activation = std::move(kept);
}

void Element::takeActivationDisplacements(Domain& domain) {
    if (activationTaken) return;
    // Set before the early returns, so an element found at rest is settled too and won't pick up
    // later displacements as its start.
    activationTaken = true;
    if (!measuresFromActivation()) return;
    const ID& tags = getExternalNodes();
    bool moved = false;
    for (int a = 0; a < tags.size() && !moved; ++a) {
        Node* node = domain.getNode(tags(a));
        if (node == nullptr) continue;
        const Vector& u = node->getDisp();
        for (int k = 0; k < u.size() && !moved; ++k) moved = u(k) != 0.0;
    }
    if (!moved) return;
    keepActivationOfRest(domain);
    for (int a = 0; a < tags.size(); ++a) {
        Node* node = domain.getNode(tags(a));
        if (node == nullptr) continue;
        const Vector& u = node->getDisp();
        const int begin = activation->start[static_cast<std::size_t>(a)];
        for (int k = 0; k < u.size() && begin + k < activation->start[static_cast<std::size_t>(a) + 1]; ++k)
            activation->values[static_cast<std::size_t>(begin + k)] = u(k);
    }
}

const std::vector<double>& Element::activationDisplacements() const {
    static const std::vector<double> none;
    return activation ? activation->values : none;
}

// Counts 2 and 3 need exactly five values. Both checks run before any member changes, so a false
// return leaves the previous record intact.
bool Element::setActivationDisplacements(const std::vector<int>& counts, const std::vector<double>& values) {
    std::size_t total = 0;
    for (int c : counts) {
        if (c < 0) return false;
        total += static_cast<std::size_t>(c);
    }
    if (total != values.size()) return false;
    activationTaken = true;
    if (values.empty()) {
        activation.reset();
        return true;
    }
    auto kept = std::make_unique<Activation>();
    kept->start.assign(counts.size() + 1, 0);
    for (std::size_t a = 0; a < counts.size(); ++a) kept->start[a + 1] = kept->start[a] + counts[a];
    kept->values = values;
    activation = std::move(kept);
    return true;
}

void Element::shareActivationDisplacements(const Element& from) {
    activationTaken = true;
    activation = from.activation ? std::make_unique<Activation>(*from.activation) : nullptr;
}

// activationTaken stays as it was, so forgetting does not by itself allow a new reading from the
// domain.
void Element::forgetActivationDisplacements() { activation.reset(); }

// Lowering the start by the removed amount preserves the difference: displacement 5 from start 2
// measures 3, and after removing 5, 0 from -3 still measures 3.
void Element::nodeDisplacementRemoved(int nodeTag, const Vector& removed, Domain& domain) {
    if (!measuresFromActivation()) return;
    const ID& tags = getExternalNodes();
    const int n = tags.size();
    bool any = false;
    for (int a = 0; a < n; ++a) any = any || tags(a) == nodeTag;
    if (!any) return;
    // Counted from rest until now: from the node's removed displacement on.
    if (!activation) keepActivationOfRest(domain);
    for (int a = 0; a < n; ++a) {
        // The scan continues past a match, so a node listed twice is adjusted at both positions.
        if (tags(a) != nodeTag) continue;
        const int begin = activation->start[static_cast<std::size_t>(a)];
        const int count = activation->start[static_cast<std::size_t>(a) + 1] - begin;
        for (int k = 0; k < count && k < removed.size(); ++k)
            activation->values[static_cast<std::size_t>(begin + k)] -= removed(k);
    }
}
