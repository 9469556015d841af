#include "domain/TiedDofs.h"

#include <algorithm>
#include <numeric>

#include "domain/Domain.h"
#include "domain/MP_Constraint.h"
#include "domain/Node.h"
#include "numerics/ID.h"

TiedDofs::TiedDofs(Domain& domain) {
    // Union-find over the DOFs that ties name.
    std::map<Dof, int> index;
    std::vector<Dof> dofs;
    std::vector<int> parent;
    auto slot = [&](Dof d) {
        auto [at, added] = index.emplace(d, static_cast<int>(dofs.size()));
        if (added) {
            dofs.push_back(d);
            parent.push_back(at->second);
        }
        return at->second;
    };
    auto root = [&](int i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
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
    std::ranges::sort(joined, {}, [](const std::vector<Dof>& set) { return set.front(); });
    for (int s = 0; s < static_cast<int>(joined.size()); ++s)
        for (const Dof& d : joined[s]) setIndex.emplace(d, s);
}

int TiedDofs::setOf(Dof dof) const {
    auto found = setIndex.find(dof);
    return found != setIndex.end() ? found->second : -1;
}
