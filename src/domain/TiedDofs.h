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

    // Gives the DOFs of each set one motion where they move at different
    // velocities or accelerations (a tie made while its nodes move): a
    // perfectly plastic impact, which keeps the set's momentum. Each DOF
    // weighs by its lumped mass (the node's own, and the row sums of the
    // mass matrices of its elements over the columns of the same DOF), and
    // the set takes the mass-weighted mean of their velocities, trial and
    // committed; of their accelerations too, which keeps the force that
    // accelerated them. A set without mass takes the plain mean. Sets whose
    // DOFs move alike are left as they are, and nothing is formed for them.
    static void joinMotions(Domain& domain, const std::vector<std::vector<Dof>>& sets);

private:
    std::vector<std::vector<Dof>> joined;
    std::map<Dof, int> setIndex;
};

#endif
