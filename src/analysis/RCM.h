#ifndef VESK_ANALYSIS_RCM_H
#define VESK_ANALYSIS_RCM_H

#include "analysis/GraphNumberer.h"

// Reverse Cuthill-McKee numbering: a breadth-first walk from a start vertex
// whose visiting order is written from the last position downwards. With
// searchStart on, a first walk looks for good start vertices and the one whose
// walk gives the smallest profile is used.
class RCM : public GraphNumberer {
public:
    static const int classTag;

    explicit RCM(bool searchStart = true) : GraphNumberer(classTag), searchStart(searchStart) {}
    ~RCM() override = default;

    const ID& number(Graph& theGraph, int lastVertex = -1) override;
    const ID& number(Graph& theGraph, const ID& startVertices) override;

private:
    bool searchStart;
};

// The process-wide numberer that every analysis stage's DOF numberer is built
// on. It lives for the whole run; DOF numberers never delete it.
extern RCM theRCM;

// Other graph numberers, reachable through restart files.

// Keeps the vertices in ascending tag order.
class SimpleNumberer : public GraphNumberer {
public:
    static const int classTag;

    SimpleNumberer() : GraphNumberer(classTag) {}
    const ID& number(Graph& theGraph, int lastVertex = -1) override;
    const ID& number(Graph& theGraph, const ID& lastVertices) override;
};

// Reverse Cuthill-McKee walk from a remembered start vertex; its multi-start
// form places a set of start vertices together at the end of the order.
class MyRCM : public GraphNumberer {
public:
    static const int classTag;

    MyRCM(int startVertexTag = -1, bool minDegreeFlag = false)
        : GraphNumberer(classTag), startVertexTag(startVertexTag), minDegreeFlag(minDegreeFlag) {}

    const ID& number(Graph& theGraph, int startVertex = -1) override;
    const ID& number(Graph& theGraph, const ID& startVertices) override;

    void setStartVertex(int tag) { startVertexTag = tag; }
    void setMinDegreeFlag(bool flag) { minDegreeFlag = flag; }
    int getStartVertex() const { return startVertexTag; }

private:
    int startVertexTag;
    bool minDegreeFlag;
};

#endif
