#ifndef VESK_DOMAIN_TIEDDOFS_H
#define VESK_DOMAIN_TIEDDOFS_H

#include <compare>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "numerics/Vector.h"

class Domain;
class Matrix;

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

    // Element mass added on nodes that move (an element added after a
    // transient run, Domain::takeElementsAddedInMotion): the mass, at rest
    // until it joins, takes the node's motion as a tie made in motion does,
    // in a perfectly plastic impact that keeps the momentum. Each moving
    // DOF of the elements' nodes goes on at v M_before / M_after, where
    // M_after is its lumped mass now and M_before that less the added
    // elements' lumped mass there; its acceleration too, which keeps the
    // force. The kinetic energy of the impact, 1/2 m_added v v_after, is
    // lost (no energy output books it, as a tie's). A node without mass
    // before keeps its motion.
    static void joinAddedMasses(Domain& domain, const std::vector<int>& elements);

    // Sets a node's own mass (add mass to node, which replaces the node's
    // earlier mass). Where the node moves, the mass it gains at a DOF joins
    // the motion as element mass added in motion does: at rest until then,
    // in a perfectly plastic impact that keeps the momentum, the DOF goes on
    // at v M_before / M_after (its acceleration too), M its lumped mass
    // there. A DOF whose mass falls keeps its motion: the mass that leaves
    // takes its own momentum with it. A node without mass before keeps its
    // motion. Returns Node::setMass's result.
    static int setNodeMass(Domain& domain, int node, const Matrix& mass);

    // The lumped mass of each DOF given: the diagonal of its node's own mass,
    // and the row sums of the mass matrices of its elements over the columns
    // of the same DOF. With `only`, the share of the elements of those tags
    // alone (no node's own mass).
    static std::map<Dof, double> lumpedMasses(Domain& domain, const std::vector<Dof>& dofs,
                                              const std::set<int>* only = nullptr);

    // Values by node tag, one a DOF, of a force-like quantity (what a
    // transient run leaves of its equation of motion): on DOFs that share an
    // equation they are shares of the equation's value, which add up to it,
    // so that a tie made or removed later gives each equation what its DOFs
    // carried, neither losing the share of a DOF now tied nor giving each DOF
    // untied the whole.
    using NodeValues = std::unordered_map<int, Vector>;
    // The DOFs of each set that hold one value (the equation's, as it is
    // given every DOF that shares it) take their shares of it, weighted by
    // their lumped masses (equal shares in a set without mass). A set whose
    // DOFs hold different values holds shares already and is left.
    static void shareAtTies(Domain& domain, NodeValues& values);
    // The DOFs of each set take the sum of their shares: the value of the
    // equation they share.
    static void sumAtTies(Domain& domain, NodeValues& values);

private:
    std::vector<std::vector<Dof>> joined;
    std::map<Dof, int> setIndex;
};

#endif
