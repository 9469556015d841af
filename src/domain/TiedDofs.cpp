/*
 * Joins the degrees of freedom that equal-DOF constraints tie into sets, and keeps motions and
 * nodal values consistent over them. The constructor builds the sets from the domain's
 * constraints; shareAtTies and sumAtTies build them afresh on each call, while joinMotions works
 * on sets its caller passes. Wherever motions or values are weighted, the weights come from
 * lumpedMasses, which adds a node's own mass to the row sums of the elements around it. The three
 * motion methods conserve momentum: joinMotions within a set, joinAddedMasses after elements have
 * entered the domain, and setNodeMass around its own change of a node's mass.
 */
#include "domain/TiedDofs.h"

#include <algorithm>
#include <numeric>

#include "domain/Domain.h"
#include "domain/Element.h"
#include "domain/MP_Constraint.h"
#include "domain/Node.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

// Ties chain: if node 5 is tied to 3 and 3 to 8 in the same DOF, the three end in one set,
// although no constraint names 5 and 8 together.
TiedDofs::TiedDofs(Domain& domain) {
    // Union-find over the DOFs that ties name.
    std::map<Dof, int> index;
    std::vector<Dof> dofs;
    std::vector<int> parent;
    auto slot = [&](Dof d) {
        // The size is read before the push below, so a new DOF gets the slot it is about to fill;
        // dofs and parent must grow together.
        auto [at, added] = index.emplace(d, static_cast<int>(dofs.size()));
        if (added) {
            dofs.push_back(d);
            parent.push_back(at->second);
        }
        return at->second;
    };
    // Shortens the path as it climbs, so later look-ups in long chains stay cheap.
    auto root = [&](int i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    // A tie may name a node or DOF that the domain lacks; such a pair is skipped, so the sets hold
    // only DOFs that existed at construction.
    auto hasDof = [&](int tag, int dof) {
        const Node* node = domain.getNode(tag);
        return node != nullptr && dof >= 0 && dof < node->getNumberDOF();
    };
    MP_ConstraintIter& ties = domain.getMPs();
    while (MP_Constraint* tie = ties()) {
        if (!tie->isEqualDOF()) continue;
        const ID& constrained = tie->getConstrainedDOFs();
        const ID& retained = tie->getRetainedDOFs();
        for (int k = 0; k < constrained.size() && k < retained.size(); ++k) {
            const Dof a{tie->getNodeConstrained(), constrained(k)}, b{tie->getNodeRetained(), retained(k)};
            if (a == b || !hasDof(a.node, a.dof) || !hasDof(b.node, b.dof)) continue;
            const int ra = root(slot(a)), rb = root(slot(b));
            // The smaller slot becomes the root. Two DOFs already under one root, as with a
            // repeated tie, need no change.
            if (ra != rb) parent[std::max(ra, rb)] = std::min(ra, rb);
        }
    }
    std::map<int, std::vector<Dof>> byRoot;
    for (int i = 0; i < static_cast<int>(dofs.size()); ++i) byRoot[root(i)].push_back(dofs[i]);
    for (auto& [r, members] : byRoot) {
        if (members.size() < 2) continue;
        std::ranges::sort(members);
        joined.push_back(std::move(members));
    }
    // The sets are disjoint, so ordering them by their first member gives numbers that do not
    // depend on the order of the constraints.
    std::ranges::sort(joined, {}, [](const std::vector<Dof>& set) { return set.front(); });
    for (int s = 0; s < static_cast<int>(joined.size()); ++s)
        for (const Dof& d : joined[s]) setIndex.emplace(d, s);
}

// The index of the DOF's set, or -1 for a DOF that no accepted tie names.
int TiedDofs::setOf(Dof dof) const {
    auto found = setIndex.find(dof);
    return found != setIndex.end() ? found->second : -1;
}

// Gives each set one velocity and one acceleration, the mass-weighted means. With masses 2 and 6
// at velocities 4 and 0, the momentum 8 over the total 8 leaves both at 1. The nodes of a set that
// is changed must be in the domain.
void TiedDofs::joinMotions(Domain& domain, const std::vector<std::vector<Dof>>& sets) {
    auto velocity = [&](const Dof& d) {
        Node* node = domain.getNode(d.node);
        return node != nullptr && node->hasVelocity() ? node->getVel()(d.dof) : 0.0;
    };
    auto acceleration = [&](const Dof& d) {
        Node* node = domain.getNode(d.node);
        return node != nullptr && node->hasAcceleration() ? node->getAccel()(d.dof) : 0.0;
    };
    // Sets whose members already agree exactly are left alone, which also spares the pass over the
    // elements when nothing differs.
    std::vector<const std::vector<Dof>*> moving;
    for (const std::vector<Dof>& set : sets) {
        if (set.size() < 2) continue;
        const double v = velocity(set.front()), a = acceleration(set.front());
        for (const Dof& d : set)
            if (velocity(d) != v || acceleration(d) != a) {
                moving.push_back(&set);
                break;
            }
    }
    if (moving.empty()) return;

    std::vector<Dof> dofs;
    for (const std::vector<Dof>* set : moving) dofs.insert(dofs.end(), set->begin(), set->end());
    std::map<Dof, double> mass = lumpedMasses(domain, dofs);

    for (const std::vector<Dof>* set : moving) {
        double total = 0.0, momentum = 0.0, force = 0.0, vSum = 0.0, aSum = 0.0;
        for (const Dof& d : *set) {
            // A negative lumped mass counts as zero, so the mean stays between the members'
            // values.
            const double m = std::max(mass[d], 0.0);
            total += m;
            momentum += m * velocity(d);
            force += m * acceleration(d);
            vSum += velocity(d);
            aSum += acceleration(d);
        }
        const double count = static_cast<double>(set->size());
        // Without mass in the set there is no momentum to conserve, so the plain mean is taken.
        const double v = total > 0.0 ? momentum / total : vSum / count;
        const double a = total > 0.0 ? force / total : aSum / count;
        for (const Dof& d : *set) domain.getNode(d.node)->setMotionAt(d.dof, v, a);
    }
}

// Call it once the elements are in the domain. The added mass is taken to be at rest, so a moving
// DOF slows to keep its momentum: with 10 in total, 4 of it new, a velocity of 5 becomes 5 * 6 /
// 10 = 3.
void TiedDofs::joinAddedMasses(Domain& domain, const std::vector<int>& elements) {
    // A set of nodes, because neighbouring elements share them and a DOF listed twice would be
    // slowed twice.
    std::set<int> added, nodes;
    for (int tag : elements) {
        Element* element = domain.getElement(tag);
        if (element == nullptr) continue;  // removed since
        added.insert(tag);
        const ID& tags = element->getExternalNodes();
        for (int k = 0; k < tags.size(); ++k) nodes.insert(tags(k));
    }
    std::vector<Dof> dofs;
    for (int tag : nodes) {
        Node* node = domain.getNode(tag);
        if (node == nullptr || !node->moves()) continue;
        const Vector* v = node->hasVelocity() ? &node->getVel() : nullptr;
        const Vector* a = node->hasAcceleration() ? &node->getAccel() : nullptr;
        for (int d = 0; d < node->getNumberDOF(); ++d)
            if ((v != nullptr && (*v)(d) != 0.0) || (a != nullptr && (*a)(d) != 0.0)) dofs.push_back({tag, d});
    }
    if (dofs.empty()) return;
    // The second call counts the added elements alone, without the nodes' own masses, so the
    // difference is the mass from before.
    std::map<Dof, double> after = lumpedMasses(domain, dofs), share = lumpedMasses(domain, dofs, &added);
    for (const Dof& d : dofs) {
        const double total = after[d], before = total - share[d];
        // A DOF that gained nothing, or had no mass before, keeps its motion; scaling the latter
        // would stop it dead.
        if (!(share[d] > 0.0) || !(before > 0.0) || !(total > 0.0)) continue;
        Node* node = domain.getNode(d.node);
        const double v = node->hasVelocity() ? node->getVel()(d.dof) : 0.0;
        const double a = node->hasAcceleration() ? node->getAccel()(d.dof) : 0.0;
        node->setMotionAt(d.dof, v * before / total, a * before / total);
    }
}

// Answers -1 for an unknown node, or the node's own nonzero result if it refuses the matrix; the
// motion is then unchanged. Otherwise DOFs that gain mass slow down: 10 in total with 2 the node's
// own, raised to 7, makes 15, and a velocity of 3 becomes 2.
int TiedDofs::setNodeMass(Domain& domain, int tag, const Matrix& mass) {
    Node* node = domain.getNode(tag);
    if (node == nullptr) return -1;
    // The DOFs that move and gain mass, with their own mass before.
    std::vector<Dof> dofs;
    // Copied as numbers, since setMass may change the matrix that old refers to.
    std::vector<double> own;
    if (node->moves() && mass.rowCount() == node->getNumberDOF()) {
        const Matrix& old = node->getMass();
        const Vector* v = node->hasVelocity() ? &node->getVel() : nullptr;
        const Vector* a = node->hasAcceleration() ? &node->getAccel() : nullptr;
        for (int d = 0; d < node->getNumberDOF(); ++d) {
            const bool moving = (v != nullptr && (*v)(d) != 0.0) || (a != nullptr && (*a)(d) != 0.0);
            if (moving && mass(d, d) > old(d, d)) {
                dofs.push_back({tag, d});
                own.push_back(old(d, d));
            }
        }
    }
    // Must come before setMass, because lumpedMasses reads the node's current mass.
    const std::map<Dof, double> before = dofs.empty() ? std::map<Dof, double>{} : lumpedMasses(domain, dofs);
    if (const int result = node->setMass(mass); result != 0) return result;
    for (std::size_t k = 0; k < dofs.size(); ++k) {
        const Dof& d = dofs[k];
        // Only the node's own part changes, so the elements need no second pass.
        const double was = before.at(d), now = was - own[k] + mass(d.dof, d.dof);
        if (!(was > 0.0) || !(now > was)) continue;
        const double v = node->hasVelocity() ? node->getVel()(d.dof) : 0.0;
        const double a = node->hasAcceleration() ? node->getAccel()(d.dof) : 0.0;
        node->setMotionAt(d.dof, v * was / now, a * was / now);
    }
    return 0;
}

// With `only` given, just those elements count and the nodes' own masses are left out. Each DOF
// must be below its node's DOF count, or its row would fall into the next node's block. DOFs of
// unknown nodes are absent from the result.
std::map<TiedDofs::Dof, double> TiedDofs::lumpedMasses(Domain& domain, const std::vector<Dof>& dofs,
                                                       const std::set<int>* only) {
    std::map<Dof, double> mass;
    std::map<int, std::vector<int>> dofsOfNode;
    for (const Dof& d : dofs) {
        Node* node = domain.getNode(d.node);
        // A DOF asked for twice is entered once; a second entry in dofsOfNode would add the
        // element masses twice.
        if (node == nullptr || mass.count(d) != 0) continue;
        const Matrix& m = node->getMass();
        mass[d] = only == nullptr && d.dof < m.rowCount() && d.dof < m.columnCount() ? m(d.dof, d.dof) : 0.0;
        dofsOfNode[d.node].push_back(d.dof);
    }
    ElementIter& elements = domain.getElements();
    std::vector<int> first;
    while (Element* element = elements()) {
        if (only != nullptr && only->count(element->getTag()) == 0) continue;
        const ID& nodes = element->getExternalNodes();
        bool touches = false;
        for (int k = 0; k < nodes.size() && !touches; ++k) touches = dofsOfNode.count(nodes(k)) != 0;
        if (!touches) continue;
        // The element's DOFs are its nodes' in turn.
        first.assign(static_cast<std::size_t>(nodes.size()) + 1, 0);
        for (int k = 0; k < nodes.size(); ++k) {
            const Node* node = domain.getNode(nodes(k));
            // Running offsets: two nodes of 2 DOFs each give 0, 2, 4, so DOF 1 of the second node
            // is row 3.
            first[static_cast<std::size_t>(k) + 1] = first[static_cast<std::size_t>(k)] + (node ? node->getNumberDOF() : 0);
        }
        const Matrix& m = element->getMass();
        const int n = first.back();
        // An element whose matrix does not match this layout adds nothing, as its rows could not
        // be assigned to nodes.
        if (n != element->getNumDOF() || m.rowCount() != n || m.columnCount() != n) continue;
        for (int k = 0; k < nodes.size(); ++k) {
            auto found = dofsOfNode.find(nodes(k));
            if (found == dofsOfNode.end()) continue;
            for (int dof : found->second) {
                const int row = first[static_cast<std::size_t>(k)] + dof;
                // Sums the row over the same DOF number at each node, so coupled mass is kept:
                // entries 2 and 1 lump to 3. The bound skips nodes with too few DOFs, whose column
                // would belong to the next node.
                double sum = 0.0;
                for (int j = 0; j < nodes.size(); ++j)
                    if (first[static_cast<std::size_t>(j)] + dof < first[static_cast<std::size_t>(j) + 1])
                        sum += m(row, first[static_cast<std::size_t>(j)] + dof);
                mass[{nodes(k), dof}] += sum;
            }
        }
    }
    return mass;
}

namespace {

// The DOFs of the set that `values` holds, with their values.
std::vector<std::pair<TiedDofs::Dof, double*>> heldOf(const std::vector<TiedDofs::Dof>& set, TiedDofs::NodeValues& values) {
    // The pointers reach into `values`, so no entry may be removed or resized while they are in
    // use.
    std::vector<std::pair<TiedDofs::Dof, double*>> held;
    for (const TiedDofs::Dof& d : set) {
        auto found = values.find(d.node);
        if (found == values.end() || d.dof >= found->second.size()) continue;
        held.emplace_back(d, &found->second(d.dof));
    }
    return held;
}

}  // namespace

// Splits a value that stands in full at each tied DOF into parts that add up to it: 12 over masses
// 1 and 3 becomes 3 and 9, or 6 and 6 without mass.
void TiedDofs::shareAtTies(Domain& domain, NodeValues& values) {
    const TiedDofs ties(domain);
    for (const std::vector<Dof>& set : ties.sets()) {
        const auto held = heldOf(set, values);
        if (held.size() < 2) continue;
        // A copy, because the loop that writes the parts overwrites the first member too.
        const double value = *held.front().second;
        bool one = value != 0.0;
        for (const auto& [d, v] : held) one = one && *v == value;
        // Values that differ, or are zero, are left as they are: only an equal value counts as one
        // repeated over the set.
        if (!one) continue;
        std::vector<Dof> dofs;
        for (const auto& [d, v] : held) dofs.push_back(d);
        const std::map<Dof, double> mass = lumpedMasses(domain, dofs);
        const auto massOf = [&](const Dof& d) {
            auto found = mass.find(d);
            return found != mass.end() ? std::max(found->second, 0.0) : 0.0;
        };
        double total = 0.0;
        for (const Dof& d : dofs) total += massOf(d);
        for (const auto& [d, v] : held)
            *v = total > 0.0 ? value * (massOf(d) / total) : value / static_cast<double>(held.size());
    }
}

// Puts the sum of a set's values at each member, so parts 3 and 9 both become 12. Call it once per
// set of values: a second call would make them 24.
void TiedDofs::sumAtTies(Domain& domain, NodeValues& values) {
    const TiedDofs ties(domain);
    for (const std::vector<Dof>& set : ties.sets()) {
        const auto held = heldOf(set, values);
        double sum = 0.0;
        for (const auto& [d, v] : held) sum += *v;
        for (const auto& [d, v] : held) *v = sum;
    }
}
