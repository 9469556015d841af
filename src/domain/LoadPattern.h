#ifndef VESK_DOMAIN_LOADPATTERN_H
#define VESK_DOMAIN_LOADPATTERN_H

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "domain/DomainComponent.h"
#include "domain/DomainIterators.h"
#include "domain/RecordIO.h"

class ArrayOfTaggedObjects;
class Element;
class ElementalLoad;
class GroundMotion;
class NodalLoad;
class Node;
class SP_Constraint;
class TimeSeries;

// Nodal loads, elemental loads and single-point constraints scaled by one
// load factor, which the pattern takes from its time series at every applied
// time. The pattern owns its series and everything it holds. A constant
// pattern keeps applying the factor it reached when it was frozen.
class LoadPattern : public Recorded<LoadPattern, DomainComponent> {
public:
    static const int classTag;

    LoadPattern();
    explicit LoadPattern(int tag);
    LoadPattern(int tag, int classTag);
    ~LoadPattern() override;
    LoadPattern(const LoadPattern&) = delete;
    LoadPattern& operator=(const LoadPattern&) = delete;

    void Print(std::ostream& s, int flag = 0) override;
    void setDomain(Domain* domain) override;

    // Takes ownership of the series; a previous series is destroyed.
    virtual void setTimeSeries(TimeSeries* series);

    // Take ownership on success; on refusal (tag held) the caller keeps the item.
    virtual bool addSP_Constraint(SP_Constraint* sp);
    virtual bool addNodalLoad(NodalLoad* load);
    virtual bool addElementalLoad(ElementalLoad* load);

    // Reset and return the pattern's one iterator of each kind.
    virtual NodalLoadIter& getNodalLoads();
    virtual ElementalLoadIter& getElementalLoads();
    virtual SP_ConstraintIter& getSPs();
    virtual ElementalLoad* getSelfWeightForElementTag(int tag);

    // Destroys every load and constraint held.
    virtual void clearAll();
    // Empties the pattern as clearAll does, for a process about to end: its
    // loads and constraints are not deleted but left to the end of the
    // process (numerics/LeftToExit.h).
    void clearAllAtExit();
    // Hand the item back to the caller, who owns it from then on.
    virtual NodalLoad* removeNodalLoad(int tag);
    virtual ElementalLoad* removeElementalLoad(int tag);
    virtual SP_Constraint* removeSP_Constraint(int tag);

    virtual void applyLoad(double pseudoTime);
    // Before the loads of a time are applied: a held pattern of imposed
    // motions stops the DOFs they drove (velocity and acceleration 0), which
    // a motion in force then writes over.
    virtual void stopHeldMotions() {}
    // Adds factor times the inertia loads of a ground acceleration that the
    // last applyLoad gave the given nodes and elements (-M R a_g of a uniform
    // excitation), to those alone; the support reactions take them out, as
    // inertia and not loads. Nothing for a pattern of loads.
    virtual void addGroundInertiaLoad(double /*factor*/, const std::vector<Node*>& /*nodes*/,
                                      const std::vector<Element*>& /*elements*/) {}
    virtual void setLoadConstant();
    virtual void unsetLoadConstant();
    virtual double getLoadFactor();

    // Everything setLoadConstant may change in a pattern. A pattern frozen only
    // for a moment (the restart file records every pattern frozen) is given
    // this back and goes on exactly as if it had never been frozen.
    struct ConstantState {
        int loadConstant = 0;
        int ownConstant = 0;  // a force history's own flag
        double lastFactor = 0.0;  // a force history's last force
        std::vector<std::pair<int, int>> motionSwitches;  // (constraint tag, switch) of imposed motions, tag order
    };
    // A class that freezes more than the base flag extends both.
    virtual ConstantState captureConstantState();
    virtual void restoreConstantState(const ConstantState& state);

    // The restart record, walked in either direction; a record cut short is
    // refused and leaves the pattern as it was.
    virtual void record(RecordIO& r);

    // A pattern with the same tag, frozen state, factor and a copy of the
    // series, holding no loads or constraints. The caller owns it.
    virtual LoadPattern* getCopy();

    // Called once a pattern read from a restart file is in the Domain, with
    // its members: what the nodes must learn again of it. Nothing here.
    virtual void rejoinNodes() {}

    virtual int addMotion(GroundMotion& motion, int tag);
    virtual GroundMotion* getMotion(int tag);
    virtual std::string getName() const { return "LoadPattern"; }

    TimeSeries* getTimeSeries() { return timeSeries.get(); }
    bool isLoadConstant() const { return loadConstant != 0; }

    // Whether an analysis run has applied the pattern: it was in the model
    // when a run that moved the model ended (or came with a restart file of
    // such a state). A pattern never applied has reached the factor 0, at
    // which a stage start holds it. Kept by no copy and no restart record.
    void noteAppliedByRun() { appliedByRun = true; }
    bool wasAppliedByRun() const { return appliedByRun; }

    // How the pattern's factor counts in a stage that began later than 0 (a
    // run given its start time, restart_time): by its series' value, as in
    // any stage (`whole`, the default, also before it is decided), or by the
    // growth of its series since the stage's start, none at it (`sinceStart`:
    // a load added again to go on from a held copy of itself, which carries
    // its value up to there). Decided once, at the first run of the stage
    // that applies the pattern; kept by no copy and no restart record.
    enum class Growth { undecided, whole, sinceStart };
    void setGrowth(Growth g) { growth = g; }
    Growth getGrowth() const { return growth; }
    bool growsFromStageStart() const { return growth == Growth::sinceStart; }
    // The held patterns a `sinceStart` pattern goes on from (the copies of
    // itself whose values it carries on), set with its growth and kept once
    // it is held itself: with them it is one load. Kept by no copy; a
    // restart file keeps them beside the records (its "HELDCOPY" section).
    void setHeldCopies(std::vector<int> tags) { heldCopies = std::move(tags); }
    const std::vector<int>& getHeldCopies() const { return heldCopies; }
    // The statement that added the history where one statement adds several
    // (a stochastic load adds one for each polynomial-chaos term it reaches,
    // numbered upward from its own number), as messages name it: "load No 1
    // (add load No 1 to node No 13 type stochastic path_series ...), whose 2
    // force histories take the numbers 1 to 2". Empty for a history that is
    // its statement's whole. Kept by no copy; a restart file keeps it beside the records.
    void setStatement(std::string words) { statement = std::move(words); }
    const std::string& getStatement() const { return statement; }
    // Whether the stage that held the pattern ended in a transient run, so
    // that a factor following the time reached its value on that run's clock
    // (set at the stage's end, or for the saving stage's patterns when a
    // restart file is read). Kept by no copy and no restart record.
    void noteHeldAfterTransient(bool transient) { heldAfterTransient = transient; }
    bool wasHeldAfterTransient() const { return heldAfterTransient; }

protected:
    // The members' part of a record, the last of every pattern's record
    // that holds it: when the channel differs from the last one used, one
    // table per non-empty kind (nodal loads, elemental loads, single-point
    // constraints) of (class tag, 0) pairs in tag order; then every member's
    // record in the same order. Read for the given counts: from a new channel
    // every table first, then each member, made by the broker; from the same
    // channel again, the held members read their records. Once all were read,
    // takeOwn takes what the caller's part of the record read (the pattern's
    // tag first among them) and the members made anew take the place of the
    // pattern's.
    void recordMembers(RecordIO& r, int numNodalLoads, int numElementalLoads, int numSPs,
                       const std::function<void()>& takeOwn);
    int numNodalLoads() const;
    int numElementalLoads() const;
    int numSPs() const;

    int loadConstant = 0;

private:
    bool appliedByRun = false;
    Growth growth = Growth::undecided;
    std::string statement;
    std::vector<int> heldCopies;
    bool heldAfterTransient = false;
    template <class Member>
    bool addMember(ArrayOfTaggedObjects& storage, Member* member, const char* operation);

    std::unique_ptr<ArrayOfTaggedObjects> spConstraints;
    double loadFactor = 0.0;
    // The series' factor at the start of a stage that began later than 0
    // (startOfStage; 0 when none was taken).
    double startOfStage = 0.0;
    double factorAtStartOfStage = 0.0;
    std::unique_ptr<TimeSeries> timeSeries;
    std::unique_ptr<ArrayOfTaggedObjects> nodalLoads;
    std::unique_ptr<ArrayOfTaggedObjects> elementalLoads;
    std::unique_ptr<SingleDomNodalLoadIter> nodalLoadIter;
    std::unique_ptr<SingleDomElementalLoadIter> elementalLoadIter;
    std::unique_ptr<SingleDomSP_Iter> spIter;
    std::unordered_map<int, ElementalLoad*> selfWeightLoads;  // not owning
    int lastChannelTag = 0;
};

#endif
