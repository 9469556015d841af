#ifndef VESK_ANALYSIS_GRAPHNUMBERER_H
#define VESK_ANALYSIS_GRAPHNUMBERER_H

#include "numerics/MovableObject.h"
#include "numerics/ID.h"

class Graph;

// Puts the vertices of a graph in an order and returns it as an ID of vertex
// tags (position 0 first). Every numberer also leaves in each vertex's tmp its
// position plus one. The result is the numberer's own storage, valid until its
// next number call.
class GraphNumberer : public MovableObject {
public:
    explicit GraphNumberer(int classTag) : MovableObject(classTag) {}
    ~GraphNumberer() override = default;

    int sendSelf(int, Channel&) override { return 0; }
    int receiveSelf(int, Channel&, FEM_ObjectBroker&) override { return 0; }

    // lastVertex: the tag of the vertex to number last, -1 for no wish.
    virtual const ID& number(Graph& theGraph, int lastVertex = -1) = 0;
    // Candidates for the last place.
    virtual const ID& number(Graph& theGraph, const ID& lastVertices) = 0;

protected:
    // Sizes the result to the graph's vertex count (kept while the count stays).
    // Returns the count.
    int prepareResult(Graph& theGraph);

    int numVertex = -1;
    ID refResult;
};

#endif
