#ifndef VESK_ANALYSIS_ANALYSISMODEL_H
#define VESK_ANALYSIS_ANALYSISMODEL_H

#include <memory>
#include <utility>
#include <deque>
#include <vector>

#include "analysis/AssemblyWork.h"
#include "numerics/MovableObject.h"
#include "numerics/Vector.h"

class Domain;
class Node;
class SP_Constraint;
class DOF_Group;
class FE_Element;
class DOF_Graph;
class DOF_GroupGraph;
class Vector;
class ResultOutput;
class AnalysisModel;
struct EquationBlocks;

class DOF_GrpIter {
public:
    virtual ~DOF_GrpIter() = default;
    virtual DOF_Group* operator()() = 0;
    virtual void reset() = 0;
};

class FE_EleIter {
public:
    virtual ~FE_EleIter() = default;
    virtual FE_Element* operator()() = 0;
    virtual void reset() = 0;
};

// Walks the filled slots of one of a model's tables (DOF groups or FE
// elements) in order of addition: slots holds the table, size the slots in
// use and count the filled ones.
template <class Iter, class T>
class SimpleSlotIter : public Iter {
public:
    SimpleSlotIter(const std::vector<T*>& slots, const int& size, const int& count)
        : slots(slots), size(size), count(count) {}
    T* operator()() override {
        if (returned >= count) return nullptr;
        while (next < size) {
            T* item = slots[next++];
            if (item != nullptr) {
                ++returned;
                return item;
            }
        }
        return nullptr;
    }
    void reset() override {
        next = 0;
        returned = 0;
    }

private:
    const std::vector<T*>& slots;
    const int& size;
    const int& count;
    int next = 0;
    int returned = 0;
};

using SimpleDOF_Iter = SimpleSlotIter<DOF_GrpIter, DOF_Group>;
using SimpleFE_Iter = SimpleSlotIter<FE_EleIter, FE_Element>;

// Values that a constraint handler imposes on the nodes whenever the loads
// of a new time or load factor are applied: DOFs that have no equation and
// follow their constraints.
class ImposedValues {
public:
    virtual ~ImposedValues() = default;
    virtual void impose() = 0;
};

// The analysis-side mirror of the model: the DOF groups and FE elements a
// constraint handler creates (not owned), the equation count, the graphs of
// DOF groups and of equations (built on first request, owned), and the one
// channel through which integrators, algorithms and drivers reach the Domain.
// It owns the work storage of each assembling thread (one today), in which
// the DOF groups and FE elements form their tangents and residuals.
//
// It also applies the prescribed values of non-homogeneous single-point
// constraints: their DOFs have no equation, so every time the loads of a new
// time or load factor are applied, the constraint's current value is written
// into its node's trial displacement.
class AnalysisModel : public MovableObject {
public:
    static const int classTag;

    AnalysisModel();
    explicit AnalysisModel(int classTag);
    ~AnalysisModel() override;
    AnalysisModel(const AnalysisModel&) = delete;
    AnalysisModel& operator=(const AnalysisModel&) = delete;

    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

    virtual bool addFE_Element(FE_Element* theFE);
    virtual bool addDOF_Group(DOF_Group* theDOF);
    virtual void clearAll();
    virtual int getNumDOF_Groups() const { return numDOF_Grp; }
    virtual DOF_Group* getDOF_GroupPtr(int tag);
    virtual FE_EleIter& getFEs();
    virtual DOF_GrpIter& getDOFs();
    virtual void setNumEqn(int n) { numEqn = n; }
    virtual int getNumEqn() const { return numEqn; }
    virtual DOF_Graph& getDOFGraph();
    virtual DOF_GroupGraph& getDOFGroupGraph();
    // The work storage of assembling thread `thread` (0 .. the count that
    // prepareWorks made).
    AssemblyWork& getAssemblyWork(int thread = 0) { return works[static_cast<std::size_t>(thread)]; }
    // Work storage for `threads` assembling threads (a loop over the FE
    // elements asks for it first; the works kept stay).
    void prepareWorks(int threads) {
        if (static_cast<int>(works.size()) < threads) works.resize(static_cast<std::size_t>(threads));
    }
    // The storage of an element loop that keeps copies of what its threads
    // formed until it adds them (analysis/ElementLoops.h), with at least
    // count copies (the copies made stay).
    FormedBatch& formedBatch(int count) {
        if (static_cast<int>(batch.copies.size()) < count) batch.copies.resize(static_cast<std::size_t>(count));
        return batch;
    }
    // The copies of the batches and of the threads' works given back once
    // a loop added them (each thread's, up to a megabyte, would otherwise
    // stay through the factorisation and the output after an assembly).
    void releaseFormedCopies() {
        std::vector<FormedCopy>().swap(batch.copies);
        for (AssemblyWork& work : works) work.releaseKept();
    }
    // The copies held now, of the batches and of the threads' works.
    std::size_t formedCopiesHeld() const {
        std::size_t held = batch.copies.size();
        for (const AssemblyWork& work : works) held += work.keptHeld();
        return held;
    }
    // Every FE element's equation numbers from its DOF groups'
    // (FE_Element::setID): the wrappers that form concurrently on the
    // threads, the others on the calling thread in their order.
    void setFE_IDs();
    // The FE elements in the order getFEs() walks them: 0 .. count - 1.
    int getNumFE_Elements() const { return numFE_Ele; }
    FE_Element* getFE(int index) const { return theFEs[static_cast<std::size_t>(index)]; }
    // The DOF graph told by blocks, one per DOF group (its equations), each
    // coupled to the groups it shares an FE element with: the couplings of
    // getDOFGraph() where every FE element's equations are all those of its
    // groups in turn and every equation belongs to one group. False, with
    // blocks unspecified, where that does not hold (an element over some of
    // a node's DOFs, tied DOFs sharing an equation, transformed equations).
    bool equationBlocks(EquationBlocks& blocks);
    // Frees both graphs once the systems are sized (they are made again
    // when asked for): on large models they hold as much memory as the
    // system's matrix.
    void releaseGraphs();

    virtual void setResponse(const Vector& disp, const Vector& vel, const Vector& accel);
    virtual void setDisp(const Vector& disp);
    virtual void setVel(const Vector& vel);
    virtual void setAccel(const Vector& accel);
    virtual void incrDisp(const Vector& disp);
    virtual void incrVel(const Vector& vel);
    virtual void incrAccel(const Vector& accel);
    virtual void setNumEigenvectors(int numModes);
    virtual void setEigenvector(int mode, const Vector& eigenvector);
    virtual int setEigenvalues(const Vector& eigenvalues);

    virtual void setLinks(Domain& theDomain) { myDomain = &theDomain; }
    virtual void applyLoadDomain(double newTime);
    // The loads of newTime applied and the driven DOFs given their values
    // there (prescribed, moved, tied to a driven DOF), the elements left in
    // the state they were: a static step predicts what the driven DOFs'
    // increment does to the free ones before the elements see it.
    void applyLoadKeepingElements(double newTime);
    // Whether DOFs without equation follow their constraints (prescribed,
    // moved or tied to those): their values come with the loads. Values a
    // handler imposes on transformed equations are not counted.
    bool drivesPlainDOFs() const { return !prescribed.empty() || !moved.empty() || !followers.empty(); }
    virtual int updateDomain();
    virtual int updateDomain(double newTime, double dT);
    virtual int newStepDomain(double dT = 0.0);
    virtual int commitDomain();
    virtual int Output_Domain_Iteration(int iteration);
    virtual int Output_Domain_Step();
    virtual int formElementsSharedPerNode();
    virtual int revertDomainToLastCommit();
    virtual double getCurrentDomainTime();
    virtual void setCurrentDomainTime(double newTime);
    virtual void setDampingFactors();
    virtual int eigenAnalysis(int numModes);
    virtual int newForwardStepDomain(const Vector& data, double dT, int step);
    virtual int newAdjointStepDomain(const Vector& data, double dT, int step);
    virtual int setTargetNodeDOFDomain(const Vector& nodes, const Vector& dofs);
    virtual int setDRMNodeDomain(const Vector& nodes);
    virtual int getMaxDOFtag();

    Domain* getDomainPtr() const { return myDomain; }
    // Where the steps, the iterations and the eigenvalues of the analysis go;
    // not owned. Without one (null, as in a model built only to be solved)
    // nothing is written and no eigenvalues are kept.
    void setResults(ResultOutput* output) { results = output; }
    ResultOutput* getResults() const { return results; }

    // A DOF fixed at a prescribed non-zero value: written into the node's
    // trial displacement whenever loads are applied. Cleared by clearAll.
    void addPrescribedDOF(Node* node, int dof, SP_Constraint* constraint);
    int getNumPrescribedDOFs() const { return static_cast<int>(prescribed.size()); }
    // A fixed DOF that its constraint moves itself (an imposed motion writes
    // the displacement, velocity and acceleration of its node's DOF when
    // loads are applied). Cleared by clearAll.
    void addMovedDOF(Node* node, int dof);
    // A DOF tied to a fixed DOF follows it: when the carrier is prescribed
    // or moved, the tied DOF takes the carrier's displacement (plus the
    // offset the two stood apart by when this was called: joined where they
    // stand), velocity and acceleration whenever loads are applied, after
    // the carrier's are written. True when the carrier is so driven (a
    // support holds the tied DOF where it is, as it holds the carrier).
    // Cleared by clearAll.
    bool follow(Node* tied, int dof, Node* carrier, int carrierDof);
    // Whether the DOF is prescribed or moved (addPrescribedDOF, addMovedDOF).
    bool isDriven(const Node* node, int dof) const;
    // A DOF (marked -4) that takes the equation number of the DOF carrying
    // it, as the handler resolved the ties; the numberer gives it that
    // number once the carrier has one. Cleared by clearAll.
    struct TiedDOF {
        DOF_Group* group;
        int dof;
        DOF_Group* carrier;
        int carrierDOF;
    };
    void addTiedDOF(const TiedDOF& tied) { tiedDOFs.push_back(tied); }
    const std::vector<TiedDOF>& getTiedDOFs() const { return tiedDOFs; }
    // Imposed after the prescribed DOFs, before the elements are updated,
    // whenever loads are applied; not owned. Cleared by clearAll.
    void setImposedValues(ImposedValues* values) { imposed = values; }

private:
    struct Prescribed {
        Node* node;
        int dof;
        SP_Constraint* constraint;
    };
    struct Follower {
        Node* node;
        int dof;
        Node* carrier;
        int carrierDof;
        double offset;  // from the carrier's displacement
    };

    // Writes the prescribed DOFs and the imposed values; false when there
    // are none (the elements need no update then).
    bool writePrescribed();

    Domain* myDomain = nullptr;
    ResultOutput* results = nullptr;
    DOF_Graph* myDOFGraph = nullptr;
    DOF_GroupGraph* myGroupGraph = nullptr;
    int numFE_Ele = 0;
    int numDOF_Grp = 0;
    int numEqn = 0;
    int sizeEle = 0;
    int sizeDOF = 0;
    std::vector<FE_Element*> theFEs;
    std::vector<DOF_Group*> theDOFs;
    SimpleFE_Iter theFEIter;
    SimpleDOF_Iter theDOFIter;
    std::vector<Prescribed> prescribed;
    std::vector<std::pair<const Node*, int>> moved;
    std::vector<Follower> followers;
    std::vector<TiedDOF> tiedDOFs;
    Vector followScratch;
    ImposedValues* imposed = nullptr;
    // A deque: growing it for more threads keeps the works already handed
    // out where they are (a caller holds thread 0's across a loop that grows it).
    std::deque<AssemblyWork> works;
    FormedBatch batch;
};

#endif
