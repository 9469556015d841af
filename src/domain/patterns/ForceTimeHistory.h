#ifndef VESK_DOMAIN_PATTERNS_FORCETIMEHISTORY_H
#define VESK_DOMAIN_PATTERNS_FORCETIMEHISTORY_H

#include <string>
#include <utility>
#include <vector>

#include "domain/LoadPattern.h"
#include "numerics/Vector.h"

class Node;

// A load pattern that drives one DOF of one node with a force varying in time.
// The DOF number is 1-based, as in the input language. The history carries its
// own values instead of a time series; loads and constraints added through the
// pattern's operations are kept but never applied. Once constant (next stage)
// a history stays constant.
class ForceTimeHistory : public LoadPattern {
public:
    void setDomain(Domain* domain) override { LoadPattern::setDomain(domain); }
    void applyLoad(double time) override;
    // Held by the pattern's flag too, which the stage's checks read.
    void setLoadConstant() override {
        LoadPattern::setLoadConstant();
        isLoadConstant = 1;
    }
    ConstantState captureConstantState() override;
    void restoreConstantState(const ConstantState& state) override;
    // The class name and the tag.
    void Print(std::ostream& s, int flag = 0) override;

    // The force at time t; may move the remembered lookup state.
    virtual double getFactor(double time) = 0;

    // 0 when the node exists in the pattern's Domain and has the DOF; otherwise
    // a message naming both and -1. The commands call it after adding the
    // history; applyLoad reports the same problem the first time it meets it.
    int checkNodeAndDof();
    // What keeps the history from its node, without a message: "names a node
    // that does not exist" and the like; null when the node has the DOF.
    const char* missingTarget();

    // The force its series gives at time t whether or not a stage start holds
    // it (the held factor and the lookup state are kept).
    double seriesFactor(double time) {
        const int held = isLoadConstant;
        const double last = lastFactor;
        isLoadConstant = 0;
        const double value = getFactor(time);
        isLoadConstant = held;
        lastFactor = last;
        return value;
    }

    int getNodeTag() const { return nodeTag; }
    int getDofNumber() const { return dofNumber; }
    double getLastFactor() const { return lastFactor; }
    // The size its statement gives the force: the rate of a linear force,
    // the scale of a record.
    virtual double getSize() const = 0;


protected:
    ForceTimeHistory(int tag, int classTag, int nodeTag, int dofNumber)
        : LoadPattern(tag, classTag), nodeTag(nodeTag), dofNumber(dofNumber) {}

    // The number the force is divided by at a node shared by sub-domains.
    virtual int divisor(const Node&) const { return 1; }

    int nodeTag;
    int dofNumber;
    double lastFactor = 0.0;
    int isLoadConstant = 0;
    // The pattern's flag set where the history's own is (a record read, a
    // copy made of a held history).
    void holdAsOwnFlagSays() {
        if (isLoadConstant) LoadPattern::setLoadConstant();
    }

private:
    // The node to load, or null after a message (printed once) when the node
    // or its DOF is missing.
    Node* target(bool report);

    Vector load;  // work vector, one entry per DOF of the node
    bool reported = false;
    // The force at the start of a stage that began later than 0
    // (startOfStage; 0 when none was taken).
    double startOfStage = 0.0;
    double forceAtStartOfStage = 0.0;
};

// F(t) = slope * t.
class Linear_Force_TimeHistory : public ForceTimeHistory {
public:
    static const int classTag;

    Linear_Force_TimeHistory() : Linear_Force_TimeHistory(0, 0, 0, 0.0) {}
    Linear_Force_TimeHistory(int tag, int nodeTag, int dofNumber, double slope)
        : ForceTimeHistory(tag, Linear_Force_TimeHistory::classTag, nodeTag, dofNumber), slope(slope) {}

    double getFactor(double time) override;
    LoadPattern* getCopy() override;
    double getSize() const override { return slope; }
    void Print(std::ostream& s, int flag = 0) override;
    // Record: a Vector of 6 (tag, node, DOF, slope, constant flag, last force).
    void record(RecordIO& r) override;

private:
    double slope;
};

// Values at a constant time step (timeStep > 0), or (time, value) pairs when
// timeStep is 0; scaled by cFactor.
class PathSeries_Force_TimeHistory : public ForceTimeHistory {
public:
    static const int classTag;

    PathSeries_Force_TimeHistory();
    PathSeries_Force_TimeHistory(int tag, int nodeTag, int dofNumber, double timeStep, double scale,
                                 const std::vector<double>& values);
    PathSeries_Force_TimeHistory(int tag, int nodeTag, int dofNumber, double timeStep, double scale,
                                 const std::string& fileName);
    // A file of (time, value) pairs; timeStep 0.
    PathSeries_Force_TimeHistory(int tag, int nodeTag, int dofNumber, double scale,
                                 const std::string& fileName);

    double getFactor(double time) override;
    LoadPattern* getCopy() override;
    double getSize() const override { return cFactor; }

    // True when the values given to the constructor could not be used; the
    // command that built the history must then fail.
    bool inputFailed() const { return failed; }
    int getNumValues() const { return thePath.size(); }
    // The step between the samples of its record: the time step, or the
    // shortest interval between the times of its pairs (0 without values).
    double getRecordStep() const;
    // The time of its last value, after which the force is 0 (infinite
    // without values).
    double getRecordEnd() const;
    // The time of its first value, before which the force is 0: 0 for
    // values at equal steps, the first time of (time, value) pairs.
    double getRecordStart() const;
    // The factor of its first value (the force there over the size).
    double getFirstFactor() const;
    // Whether the record's force over the times from `from` to `to` (its
    // samples between them and both ends; 0 past its end) is the force it
    // last gave, up to rounding: a history held at that force then acts as
    // the record would have.
    bool keepsLastForceOver(double from, double to) const { return keepsForceOver(from, to, lastFactor); }
    // The same for a given force.
    bool keepsForceOver(double from, double to, double force) const;
    // The record's force at the time (0 before its first time and after
    // its last), as a run reads it, without moving the lookup a run uses.
    double recordForceAt(double time) const;
    // The largest force of its record (the scale times its largest value);
    // 0 without values.
    double peakForce() const;

    // Record: an ID (lookup index, node, DOF, constant flag, value count, tag
    // and, for the step-based class, 1 when times follow), a Vector of 3
    // (scale, time step, last force), the values, then the times.
    void record(RecordIO& r) override;

protected:
    PathSeries_Force_TimeHistory(int tag, int classTag, int nodeTag, int dofNumber, double timeStep,
                                 double scale);
    // Reads a pairs file into thePath and theTime, with the class's own messages.
    void readPairs(const std::string& fileName, const char* className);
    int divisor(const Node& node) const override;
    // Copies the lookup state and the values into a history of the same kind.
    void copyInto(PathSeries_Force_TimeHistory& copy) const;

    Vector thePath;  // size 0: no values
    Vector theTime;  // size 0 for a step-based history
    int currentIndex = 0;
    double cFactor;
    double timeStep;
    bool failed = false;
};

// (time, value) pairs, scaled by cFactor. Once constant, it still answers 0.0
// outside its times and the sample at the remembered index, and the frozen
// force elsewhere.
class PathTimeSeries_Force_TimeHistory : public PathSeries_Force_TimeHistory {
public:
    static const int classTag;

    PathTimeSeries_Force_TimeHistory();
    PathTimeSeries_Force_TimeHistory(int tag, int nodeTag, int dofNumber, double scale,
                                     const std::string& fileName);

    double getFactor(double time) override;
    LoadPattern* getCopy() override;

protected:
    int divisor(const Node&) const override { return 1; }
};

#endif
