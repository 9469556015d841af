#include "numerics/Graph.h"

#include <algorithm>
#include <cstdint>

#include "domain/Channel.h"
#include "domain/RecordIO.h"
#include "numerics/Vector.h"

// Records of graphs and vertices. No restart file holds one; they serve
// moving a graph between processes, which refuse a database channel. They
// live with the channels, so that the graph itself needs nothing above the
// numerics library.

int Vertex::sendSelf(int commitTag, Channel& channel) { return sendRecord(*this, commitTag, channel); }

int Vertex::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) {
    return receiveRecord(*this, commitTag, channel, broker);
}

// An ID of 7 (tag, reference, colour, degree, scratch, 1 with a weight,
// adjacency size), the weight when not 0, the adjacency. A record without a
// weight leaves the vertex's own.
void Vertex::record(RecordIO& r) {
    const bool sending = r.sending();
    int tag = getTag(), ref = myRef, color = myColor, degree = myDegree, tmp = myTmp;
    int weighted = myWeight != 0.0 ? 1 : 0, size = myAdjacency.size();
    const char* head = sending ? "Graph::sendSelf() - failed to receive the initial data\n"
                               : "Graph::receiveSelf() - failed to receive the initial data\n";
    r.failingWith(head).ints(tag, ref, color, degree, tmp, weighted, size);
    double weight = myWeight;
    if (weighted == 1)
        r.failingWith(sending ? "Graph::rendSelf() - failed to receive the weight\n"
                              : "Graph::receiveSelf() - failed to receive the weight\n")
            .doubles(Wrap::no, weight);
    if (!sending && r.ok() && (size < 0 || !r.channel().canHold(static_cast<std::uint64_t>(size) * sizeof(int))))
        r.refuse(head);
    if (!r.ok()) return;
    ID adjacency = sending ? myAdjacency : ID(size);
    r.failingWith(sending ? "Graph::sendSelf() - failed to receive the adjacency data\n" : head).id(adjacency);
    if (sending || !r.ok()) return;
    setTag(tag);
    myRef = ref;
    myColor = color;
    myDegree = degree;
    myTmp = tmp;
    myWeight = weight;
    myAdjacency = adjacency;
}

int Graph::sendSelf(int commitTag, Channel& channel) { return sendRecord(*this, commitTag, channel); }

int Graph::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) {
    return receiveRecord(*this, commitTag, channel, broker);
}

// An ID of 2 (edge and vertex counts); the vertices' tags followed by the
// adjacency list's length, their references, weights, colours and scratch
// values; then the adjacency list: each vertex's degree followed by its
// neighbours, in tag order. A graph is read into an empty graph only.
void Graph::record(RecordIO& r) {
    const bool sending = r.sending();
    if (r.channel().isDatastore()) {
        r.refuse(sending ? "Graph::sendSelf() - does not at present send to a database\n"
                         : "Graph::receiveSelf() - at present does not receive from a database\n");
        return;
    }
    if (!sending && numVertex != 0) std::cerr << "Graph::receiveSelf() - can only receive to an empty graph at present\n";
    const char* fault = sending ? "Graph::sendSelf() - failed to send the id\n" : "Graph::receiveSelf() - failed to receive the id\n";
    int edges = numEdge, n = numVertex;
    r.failingWith(fault).ints(edges, n);
    // A count the rest of the record cannot hold is a damaged record.
    if (!sending && r.ok() && (n < 0 || !r.channel().canHold(static_cast<std::uint64_t>(n) * 5 * sizeof(int))))
        r.refuse(fault);
    if (!r.ok()) return;
    ID tags(n + 1), refs(n), colours(n), tmps(n);
    Vector weights(n);
    int total = 0;
    if (sending) {
        int i = 0;
        VertexIter& it = getVertices();
        while (Vertex* v = it()) {
            if (i == numVertex) break;
            tags(i) = v->getTag();
            refs(i) = v->getRef();
            weights(i) = v->getWeight();
            colours(i) = v->getColor();
            tmps(i) = v->getTmp();
            total += v->getDegree() + 1;
            ++i;
        }
        tags(n) = total;
    }
    r.id(tags).id(refs).vector(weights).id(colours).id(tmps);
    if (!sending && r.ok() &&
        (tags.size() != n + 1 || refs.size() != n || colours.size() != n || tmps.size() != n))
        r.refuse(fault);
    if (!r.ok()) return;
    int largest = -1;
    for (int i = 0; i < n && !sending; ++i) {
        if (tags(i) < 0) {
            r.refuse(fault);
            return;
        }
        largest = std::max(largest, tags(i));
    }
    total = tags(n);
    if (!sending && (!r.channel().canHold(static_cast<std::uint64_t>(largest + 1)) || total < 0 ||
                     !r.channel().canHold(static_cast<std::uint64_t>(total) * sizeof(int)))) {
        r.refuse(fault);
        return;
    }
    ID adjacencies(total);
    if (sending) {
        int k = 0;
        VertexIter& again = getVertices();
        while (Vertex* v = again()) {
            if (k >= total) break;
            const ID& adj = v->getAdjacency();
            adjacencies(k++) = adj.size();
            for (int j = 0; j < adj.size() && k < total; ++j) adjacencies(k++) = adj(j);
        }
    }
    r.id(adjacencies);
    if (sending || !r.ok()) return;
    numEdge = edges;
    vertices.resize(static_cast<std::size_t>(std::max(largest + 1, 1)));
    for (int i = 0; i < n; ++i) {
        Vertex v(tags(i), refs(i), weights(i), colours(i), 10);
        v.setTmp(tmps(i));
        addVertex(&v, false);
    }
    int k = 0;
    VertexIter& it = getVertices();
    while (Vertex* v = it()) {
        if (k >= total) break;
        const int degree = adjacencies(k++);
        for (int j = 0; j < degree && k < total; ++j) v->addEdge(adjacencies(k++), false);
    }
}
