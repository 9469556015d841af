#ifndef VESK_DOMAIN_TIEDDOFS_H
#define VESK_DOMAIN_TIEDDOFS_H

#include <compare>
#include <map>
#include <vector>

class Domain;

// The DOFs that the equal-DOF ties of a model join into one. A tie makes
// each constrained DOF equal to its retained DOF; ties that share a DOF join
// their sets, whichever node of each tie is the constrained one, so that a
// slave tied to two masters, a chain and a cycle of ties each make one set.
// Every DOF of a set takes one value: one free equation for all, or the
// value of the one constraint that holds or moves any of them.
//
// Only ties whose matrix is the identity (MP_Constraint::isEqualDOF) join
// DOFs, and only between nodes of the model at DOFs they have.
class TiedDofs {
public:
    struct Dof {
        int node;
        int dof;  // from 0
        auto operator<=>(const Dof&) const = default;
    };

    explicit TiedDofs(Domain& domain);

    // The sets of two DOFs or more, each sorted by node, then DOF, and the
    // sets in the order of their first DOFs.
    const std::vector<std::vector<Dof>>& sets() const { return joined; }
    // The index in sets() of the set holding the DOF, or -1 when no tie
    // joins it.
    int setOf(Dof dof) const;

private:
    std::vector<std::vector<Dof>> joined;
    std::map<Dof, int> setIndex;
};

#endif
