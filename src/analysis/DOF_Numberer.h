#ifndef VESK_ANALYSIS_DOF_NUMBERER_H
#define VESK_ANALYSIS_DOF_NUMBERER_H

#include <vector>

#include "analysis/AnalysisModel.h"
#include "domain/RecordIO.h"
#include "numerics/MovableObject.h"

class GraphNumberer;
class ID;
class DOF_Group;

// Gives every free DOF of the analysis model an equation number: the DOF
// groups are ordered by the graph numberer on the DOF-group graph, -2 DOFs are
// numbered first, then -3 DOFs, and each DOF tied by an equal-DOF constraint
// (-4) takes the number of the DOF that carries its tie's set, as the
// handler resolved them. Returns the number of equations.
//
// The numberer owns its graph numberer, except the process-wide theRCM,
// which outlives every stage.
class DOF_Numberer : public Recorded<DOF_Numberer, MovableObject> {
public:
    static const int classTag;

    explicit DOF_Numberer(GraphNumberer& theGraphNumberer);
    DOF_Numberer();
    explicit DOF_Numberer(int classTag);
    ~DOF_Numberer() override;
    DOF_Numberer(const DOF_Numberer&) = delete;
    DOF_Numberer& operator=(const DOF_Numberer&) = delete;

    // The restart record: an ID of the graph numberer's class tag (-1
    // without one) and database tag, then the graph numberer's own record.
    // A record without one leaves the numberer's as it is.
    virtual void record(RecordIO& r);
    virtual void setLinks(AnalysisModel& theModel) { theAnalysisModel = &theModel; }
    virtual int numberDOF(int lastDOF = -1);
    virtual int numberDOF(ID& lastDOFs);

    AnalysisModel* getAnalysisModelPtr() const { return theAnalysisModel; }
    GraphNumberer* getGraphNumbererPtr() const { return theGraphNumberer; }

protected:
    // Sweeps over the groups in the given order: -2 DOFs, then -3 DOFs, then
    // the tied DOFs; then the FE elements collect their numbers. Returns the
    // equation count, or -4 when a tag of the order names no group.
    int numberInOrder(const ID* order);

private:
    // The tied DOFs and the DOFs that carry their equations (none: held
    // fixed).
    std::vector<AnalysisModel::TiedDOF> resolveTies(const std::vector<DOF_Group*>& groups);

    // 1 when the groups can be numbered, 0 when there are none, -1 without
    // a model or domain, -2 without a graph numberer (each with a message).
    int readyToNumber() const;
    int numberWith(const ID& order);

    AnalysisModel* theAnalysisModel = nullptr;
    GraphNumberer* theGraphNumberer = nullptr;
};

// Numbers the DOF groups in the order the analysis model holds them.
class PlainNumberer : public DOF_Numberer {
public:
    static const int classTag;

    PlainNumberer() : DOF_Numberer(classTag) {}
    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }
    int numberDOF(int lastDOF = -1) override;
    int numberDOF(ID& lastDOFs) override;
};

#endif
