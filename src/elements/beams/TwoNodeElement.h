#ifndef VESK_ELEMENTS_BEAMS_TWONODEELEMENT_H
#define VESK_ELEMENTS_BEAMS_TWONODEELEMENT_H

#include <iosfwd>
#include <string>
#include <vector>

#include "domain/RecordedElement.h"
#include "numerics/ID.h"
#include "numerics/Vector.h"

class Domain;
class Node;

// What every two-node line element shares: its two node tags and the nodes
// they name, the number of DOFs it takes at each node (its own list, never
// shared with other elements), and, for the elements that act along the line
// between the nodes, the axes fixed once from the nodes' initial coordinates.
//
// The axes are the rows of T: z runs from node 1 to node 2; for an axis
// along global Z, y = (0, 1, 0) and x = y x z, otherwise x = z x (0, 0, 1)
// and y = z x x. The map from the six translations (node 1, then node 2) to
// the relative motion in local axes is B = [-T | T]: local = T (v2 - v1).
//
// Each class lists its restart record once, in record (RecordedElement).
class TwoNodeElement : public RecordedElement {
public:
    // What finding the nodes in a domain gave.
    enum class Found { both, missingFirst, missingSecond };

    TwoNodeElement(int tag, int classTag, int node1, int node2, int dofsPerNode);

    int getNumExternalNodes() const override { return 2; }
    const ID& getExternalNodes() override { return connectedExternalNodes; }
    Node** getNodePtrs() override { return theNodes; }
    const ID& getDofList() override { return dofList; }

    // Null: lets go of the nodes (length 0). Otherwise attaches the element
    // unless it is attached to the same nodes of this domain already (the
    // commands attach it before they hand it to the domain).
    void setDomain(Domain* domain) override;
    // Finds and checks the nodes and sets up what the element derives from
    // them; 0, or -1 after the element's message, the element unattached.
    // The commands call it before Domain::addElement, so that a user's error
    // is refused before the model holds the element.
    virtual int attachNodes(Domain* domain) = 0;

    // The energies of a class that gives them from its state
    // (stateEnergies, plasticEnergies): 0 and 1 the kinetic energy's
    // increment since the element's previous output of the same kind and the
    // energy itself, 2 and 3 the strain energy's, 4 and 5 the plastic free
    // energy's, 6 and 7 the plastic dissipation's (zeros for a class that
    // gives none), the other four zero; per unit volume for the densities.
    // Zeros for a class that gives none, or an element not attached. Each
    // answer is kept per thread until the next one there.
    const std::vector<float>& getEnergyElementOutput() override;
    const std::vector<float>& getEnergyDensityElementOutput() override;
    // The kinetic and strain energies of the restored state are those of
    // the element's previous outputs, as they were in the run that saved it.
    void energiesFromRestoredState() override;

protected:
    // The kinetic and strain energy (J) of the element's trial state, into
    // the references: false, both left alone, for a class that gives none
    // (the default) or an element not attached.
    virtual bool stateEnergies(double& /*kinetic*/, double& /*strain*/) { return false; }
    // The plastic free energy and the plastic dissipation (J) summed to the
    // element's committed state, for a class whose stateEnergies gives its
    // energies: both 0 by default.
    virtual void plasticEnergies(double& free, double& dissipated) { free = dissipated = 0.0; }
    // False where the strain and plastic energies given are sums counted
    // from a state whose own sums are not known (a record that kept none):
    // their increments are written, their totals NaN.
    virtual bool energyTotalsKnown() const { return true; }
    // The volume the energy densities divide by (none, the densities zeros,
    // for an element without volume).
    virtual double energyVolume() { return 0.0; }
    // The sum over both nodes of their squared trial velocities along x, y
    // and z: twice the kinetic energy of a unit mass lumped at each node.
    double translationalSpeedsSquared() const;
    // Back at the start (an elastic load case counts from the unloaded
    // model): the previous outputs' energies are 0.
    void forgetEnergyOutputs();

    // Looks both nodes up and keeps the pointers, found or not.
    Found findNodes(Domain& domain);
    // Finds both nodes and checks their DOF counts: node 1 needs dofsI (or
    // more, when moreAtI), node 2 exactly dofsJ. 0, or -1 after
    // "<type> element <tag>: node <tag> does not exist" (or "has 3 DOFs"),
    // the element left unattached.
    int findBeamNodes(Domain* domain, int dofsI, bool moreAtI, int dofsJ);
    // Attaches to the domain once the element's own set-up succeeded.
    void markAttached(Domain* domain);
    // The DOF counts of the two found nodes.
    int dofsOfNode(int i) const;
    // Sets the axes and the length from the nodes' coordinates; false (the
    // axes unchanged) when the nodes coincide.
    bool formAxes();
    // T (v2 - v1) for the first three entries of a node vector (the
    // translations): get is a Node getter such as &Node::getTrialDisp.
    void relative(const Vector& (Node::*get)(), double out[3]) const;
    // The same of the nodes' trial displacements less those they carried
    // when the element joined (Element::activationDisplacement): the
    // relative displacement the element carries.
    void relativeDisplacement(double out[3]) const;
    // out(block) += sign * T^T local T at the four 3 x 3 translational blocks
    // (rows and columns 0 and n): out += B^T local B.
    void addBtLB(Matrix& out, const double local[3][3], int n) const;
    // v(0..2) -= T^T r and v(n..n+2) += T^T r: v += B^T r.
    void addBtR(Vector& v, const double r[3], int n) const;
    // An element refused when it was made (from a section it cannot use):
    // true, after "<type> element <tag> <refusal>", so that attachNodes
    // refuses it and it never joins an analysis.
    bool refusedAtConstruction() const;
    // True once setDomain found both nodes fit for the element.
    bool attached() const { return theNodes[0] != nullptr && theNodes[1] != nullptr && isAttached; }
    void detach();
    // The mesh check of the trusses: the length becomes the distance between
    // the nodes when both are found; a length or an area that is not positive
    // is written to file as a warning. Returns 0.
    int checkTrussMesh(std::ostream& file, double area);
    // A force on the translations (numDOF 6) spread onto nodes of six DOFs;
    // one of 12 DOFs as it is.
    static Vector forceOnSixDofNodes(const Vector& force, int numDOF);
    // The node tags as one ID item of a record: sending writes the element's,
    // receiving reads them into nodes. A record whose ID cannot be read or
    // names other than two nodes fails with fault.
    void recordNodes(RecordIO& r, ID& nodes, const std::string& fault);

    ID connectedExternalNodes;
    ID dofList;
    Node* theNodes[2] = {nullptr, nullptr};
    bool isAttached = false;
    double length = 0.0;
    double T[3][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
    // Why the element was refused when it was made; null for a sound one.
    const char* refusal = nullptr;

private:
    const std::vector<float>& energyOutput(int which);
    // The kinetic, strain, plastic free and plastic dissipation energies of
    // the element's previous energy output (row 0) and energy density output
    // (row 1).
    double previousEnergy[2][4] = {};
};

#endif
