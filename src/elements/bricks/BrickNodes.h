#ifndef VESK_ELEMENTS_BRICKS_BRICKNODES_H
#define VESK_ELEMENTS_BRICKS_BRICKNODES_H

#include <iostream>
#include <vector>

#include "domain/Domain.h"
#include "domain/MissingTags.h"
#include "domain/Node.h"

// Finds a brick's n nodes in the domain, node a by tag tagOf(a), into found.
// False, after the refusal of the element's statement (its type, number and
// the node), when a node is
// missing or has another number of DOFs than ndf (fewer than ndf, unless
// exact: an element that reads every DOF of its nodes as its own needs its
// own number exactly).
template <class TagOf>
bool findBrickNodes(Domain& domain, int n, TagOf tagOf, int ndf, bool exact, const char* name, int tag,
                    Node** found) {
    for (int a = 0; a < n; ++a) {
        found[a] = domain.getNode(tagOf(a));
        if (found[a] == nullptr) {
            std::vector<int> tags(static_cast<std::size_t>(n));
            for (int b = 0; b < n; ++b) tags[static_cast<std::size_t>(b)] = tagOf(b);
            nodesExistOrRefuse(domain, name, tag, tags.data(), n);
            return false;
        }
    }
    for (int a = 0; a < n; ++a) {
        const int dofs = found[a]->getNumberDOF();
        if (exact ? dofs != ndf : dofs < ndf) {
            refuseElement(std::string("add element type ") + name, tag,
                          nodeDofsCause(found[a]->getTag(), dofs, ndf, !exact));
            return false;
        }
    }
    return true;
}

#endif
