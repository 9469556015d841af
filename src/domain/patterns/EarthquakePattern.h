#ifndef VESK_DOMAIN_PATTERNS_EARTHQUAKEPATTERN_H
#define VESK_DOMAIN_PATTERNS_EARTHQUAKEPATTERN_H

#include <functional>
#include <memory>
#include <vector>

#include "domain/LoadPattern.h"
#include "domain/patterns/GroundMotion.h"
#include "numerics/ID.h"
#include "numerics/Vector.h"

// Inertia loads of ground accelerations: every node and element gets
// -M R a_g, a_g holding one ground acceleration per motion at the current
// time. Nodal loads, elemental loads and constraints are refused.
class EarthquakePattern : public LoadPattern {
public:
    EarthquakePattern(int tag, int classTag) : LoadPattern(tag, classTag) {}

    bool addSP_Constraint(SP_Constraint* sp) override;
    bool addNodalLoad(NodalLoad* load) override;
    bool addElementalLoad(ElementalLoad* load) override;
    void applyLoad(double time) override;
    void Print(std::ostream& s, int flag = 0) override;

    // Appends a motion, which the pattern owns from then on; 0.
    virtual int addMotion(GroundMotion& motion);
    using LoadPattern::addMotion;

    int getNumMotions() const { return static_cast<int>(motions.size()); }

protected:
    std::vector<std::unique_ptr<GroundMotion>> motions;
    Vector groundAccel;
    double currentTime = 0.0;
};

// All supports move alike in one direction (0-based DOF index at every node).
// A frozen uniform excitation applies nothing.
class UniformExcitation : public EarthquakePattern {
public:
    static const int classTag;

    UniformExcitation();
    // Takes ownership of the motion.
    UniformExcitation(GroundMotion& motion, int dof, int tag, double initialVelocity = 0.0);

    // Gives the initial velocity, committed, to every node already in the Domain.
    void setDomain(Domain* domain) override;
    void applyLoad(double time) override;
    // factor times -M R a_g of the last applyLoad at the nodes and elements
    // given (the pore fluid's displacement too, as applyLoad moves it);
    // nothing when that applyLoad applied nothing.
    void addGroundInertiaLoad(double factor, const std::vector<Node*>& nodes,
                              const std::vector<Element*>& elements) override;
    // A copy with its own motion and no initial velocity.
    LoadPattern* getCopy() override;
    void Print(std::ostream& s, int flag = 0) override;
    void record(RecordIO& r) override;

    GroundMotion* getGroundMotion() { return motion; }
    int getDof() const { return dof; }

    // Calls act(node, DOF) for the pore fluid's displacement along the
    // excitation's direction at every node of the elements that carry one
    // (once per element that holds the node); nothing for other directions.
    void forEachFluidDof(Domain& domain, const std::function<void(Node&, int)>& act) const;
    // Calls act(node, DOF) for every DOF that a nonzero initial velocity is
    // given to when the pattern joins the domain: the DOF of the direction
    // (the mean term's on a node of polynomial-chaos terms) and the pore
    // fluid's along it, except where a single-point constraint holds or
    // drives it (a DOF that moves with the ground).
    void forEachDofGivenVelocity(Domain& domain, const std::function<void(Node&, int)>& act) const;
    double getInitialVelocity() const { return initialVelocity; }

private:
    GroundMotion* motion = nullptr;  // the first of motions
    int dof = 0;
    double initialVelocity = 0.0;
    bool restored = false;  // read from a restart file: the initial velocity was given before
    bool applied = false;   // the last applyLoad gave its inertia loads
};

// Ground motions held by tag and the imposed-motion constraints that read them.
// Made constant, the pattern switches its imposed motions off for good.
class MultiSupportPattern : public LoadPattern {
public:
    static const int classTag;

    MultiSupportPattern() : MultiSupportPattern(0) {}
    explicit MultiSupportPattern(int tag) : MultiSupportPattern(tag, MultiSupportPattern::classTag) {}
    MultiSupportPattern(int tag, int classTag) : LoadPattern(tag, classTag) {}

    bool addNodalLoad(NodalLoad* load) override;
    bool addElementalLoad(ElementalLoad* load) override;
    void applyLoad(double time) override;
    void stopHeldMotions() override;
    void setLoadConstant() override;
    // The flag and the switch of every imposed-motion constraint.
    ConstantState captureConstantState() override;
    void restoreConstantState(const ConstantState& state) override;
    // A copy with its own copies of the motions and no constraints.
    LoadPattern* getCopy() override;
    // The nodes learn again which patterns impose their motions (the loads
    // that follow a node's ground motion read that list).
    void rejoinNodes() override;
    // Takes ownership of the motion on success; -1 when the tag is held.
    int addMotion(GroundMotion& motion, int tag) override;
    GroundMotion* getMotion(int tag) override;
    void Print(std::ostream& s, int flag = 0) override;
    void record(RecordIO& r) override;

    int getNumMotions() const { return static_cast<int>(motions.size()); }

private:
    // False, after the message, when tags holds the tag already.
    static bool tagFree(const ID& tags, int tag);

    std::vector<std::unique_ptr<GroundMotion>> motions;
    ID motionTags;  // the tag of each motion, in the order added
};

#endif
