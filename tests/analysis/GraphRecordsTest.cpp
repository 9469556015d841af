// The records of a vertex and of a graph: written, read whole into an empty
// one and written back byte for byte; cut short after any item, refused by
// one in another state, which keeps what it had. A graph is read into an
// empty graph only, so its reader is empty.

#include <gtest/gtest.h>

#include "../domain/record_checks.h"
#include "numerics/Graph.h"

namespace {

TEST(GraphRecords, VerticesAndGraphsReadWholeTheSameBytesAndCutShortChangesNothing) {
    Vertex writer(5, 50, 2.5, 3), reader(7, 1, 1.0, 1), fresh;
    writer.addEdge(0);
    writer.addEdge(2);
    writer.setTmp(4);
    reader.addEdge(9);
    record_checks::expectRecordHolds<Vertex>(writer, fresh, reader, "Vertex");

    Graph graph, emptyReader, emptyFresh;
    for (int t : {0, 2, 5}) {
        Vertex v(t, 10 * t, 0.5 * t, t + 1);
        v.setTmp(t - 1);
        graph.addVertex(&v);
    }
    graph.addEdge(0, 5);
    graph.addEdge(2, 5);
    record_checks::expectRecordHolds<Graph>(graph, emptyFresh, emptyReader, "Graph");
}

}  // namespace
