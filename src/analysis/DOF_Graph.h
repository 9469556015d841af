#ifndef VESK_ANALYSIS_DOF_GRAPH_H
#define VESK_ANALYSIS_DOF_GRAPH_H

#include "numerics/Graph.h"

class AnalysisModel;

// One vertex per DOF group (reference: the node tag, colour: the number of
// free DOFs) and an edge between two groups that meet in an FE element.
class DOF_GroupGraph : public Graph {
public:
    explicit DOF_GroupGraph(AnalysisModel& theModel);
    ~DOF_GroupGraph() override = default;

private:
    AnalysisModel& model;
};

// One vertex per equation and an edge between two equations that meet in an
// FE element; the systems of equations size themselves from it. Built after
// the equations have been numbered.
class DOF_Graph : public Graph {
public:
    explicit DOF_Graph(AnalysisModel& theModel);
    ~DOF_Graph() override = default;

private:
    AnalysisModel& model;
};

#endif
