#include "numerics/Graph.h"

#include <algorithm>
#include <cstdint>

#include "domain/Channel.h"
#include "numerics/Vector.h"

// Records of graphs and vertices. No restart file holds one; they serve
// moving a graph between processes, which refuse a database channel. They
// live with the channels, so that the graph itself needs nothing above the
// numerics library.

int Vertex::sendSelf(int commitTag, Channel& channel) {
    ID data(7);
    data(0) = getTag();
    data(1) = myRef;
    data(2) = myColor;
    data(3) = myDegree;
    data(4) = myTmp;
    data(5) = myWeight != 0.0 ? 1 : 0;
    data(6) = myAdjacency.size();
    if (channel.sendID(0, commitTag, data) < 0) {
        std::cerr << "Graph::sendSelf() - failed to receive the initial data\n";
        return -1;
    }
    if (data(5) == 1) {
        Vector weight(1);
        weight(0) = myWeight;
        if (channel.sendVector(0, commitTag, weight) < 0) {
            std::cerr << "Graph::rendSelf() - failed to receive the weight\n";
            return -2;
        }
    }
    if (channel.sendID(0, commitTag, myAdjacency) < 0) {
        std::cerr << "Graph::sendSelf() - failed to receive the adjacency data\n";
        return -1;
    }
    return 0;
}

int Vertex::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    ID data(7);
    if (channel.receiveID(0, commitTag, data) < 0) {
        std::cerr << "Graph::receiveSelf() - failed to receive the initial data\n";
        return -1;
    }
    setTag(data(0));
    myRef = data(1);
    myColor = data(2);
    myDegree = data(3);
    myTmp = data(4);
    if (data(5) == 1) {
        Vector weight(1);
        if (channel.receiveVector(0, commitTag, weight) < 0) {
            std::cerr << "Graph::receiveSelf() - failed to receive the weight\n";
            return -2;
        }
        myWeight = weight(0);
    }
    const int size = data(6);
    if (size < 0 || !channel.canHold(static_cast<std::uint64_t>(size) * sizeof(int))) {
        std::cerr << "Graph::receiveSelf() - failed to receive the initial data\n";
        return -3;
    }
    myAdjacency = ID(size);
    if (channel.receiveID(0, commitTag, myAdjacency) < 0) {
        std::cerr << "Graph::receiveSelf() - failed to receive the initial data\n";
        return -3;
    }
    return 0;
}

int Graph::sendSelf(int commitTag, Channel& channel) {
    if (channel.isDatastore()) {
        std::cerr << "Graph::sendSelf() - does not at present send to a database\n";
        return -1;
    }
    ID counts(2);
    counts(0) = numEdge;
    counts(1) = numVertex;
    if (channel.sendID(0, commitTag, counts) < 0) {
        std::cerr << "Graph::sendSelf() - failed to send the id\n";
        return -3;
    }
    ID tags(numVertex + 1), refs(numVertex), colours(numVertex), tmps(numVertex);
    Vector weights(numVertex);
    int total = 0;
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
    tags(numVertex) = total;
    channel.sendID(0, commitTag, tags);
    channel.sendID(0, commitTag, refs);
    channel.sendVector(0, commitTag, weights);
    channel.sendID(0, commitTag, colours);
    channel.sendID(0, commitTag, tmps);

    ID adjacencies(total);
    int k = 0;
    VertexIter& again = getVertices();
    while (Vertex* v = again()) {
        if (k >= total) break;
        const ID& adj = v->getAdjacency();
        adjacencies(k++) = adj.size();
        for (int j = 0; j < adj.size() && k < total; ++j) adjacencies(k++) = adj(j);
    }
    channel.sendID(0, commitTag, adjacencies);
    return 0;
}

int Graph::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    if (channel.isDatastore()) {
        std::cerr << "Graph::receiveSelf() - at present does not receive from a database\n";
        return -1;
    }
    if (numVertex != 0) {
        std::cerr << "Graph::receiveSelf() - can only receive to an empty graph at present\n";
        numEdge = 0;
    }
    ID counts(2);
    if (channel.receiveID(0, commitTag, counts) < 0) {
        std::cerr << "Graph::receiveSelf() - failed to receive the id\n";
        return -3;
    }
    const int n = counts(1);
    // A count the rest of the record cannot hold is a damaged record.
    if (n < 0 || !channel.canHold(static_cast<std::uint64_t>(n) * 5 * sizeof(int))) {
        std::cerr << "Graph::receiveSelf() - failed to receive the id\n";
        return -3;
    }
    numEdge = counts(0);
    ID tags(n + 1), refs(n), colours(n), tmps(n);
    Vector weights(n);
    if (channel.receiveID(0, commitTag, tags) < 0 || channel.receiveID(0, commitTag, refs) < 0 ||
        (n > 0 && channel.receiveVector(0, commitTag, weights) < 0) || channel.receiveID(0, commitTag, colours) < 0 ||
        channel.receiveID(0, commitTag, tmps) < 0) {
        std::cerr << "Graph::receiveSelf() - failed to receive the id\n";
        return -3;
    }
    int largest = -1;
    for (int i = 0; i < n; ++i) {
        if (tags(i) < 0) {
            std::cerr << "Graph::receiveSelf() - failed to receive the id\n";
            return -3;
        }
        largest = std::max(largest, tags(i));
    }
    if (!channel.canHold(static_cast<std::uint64_t>(largest + 1))) {
        std::cerr << "Graph::receiveSelf() - failed to receive the id\n";
        return -3;
    }
    vertices.resize(static_cast<std::size_t>(std::max(largest + 1, 1)));
    for (int i = 0; i < n; ++i) {
        Vertex v(tags(i), refs(i), weights(i), colours(i), 10);
        v.setTmp(tmps(i));
        addVertex(&v, false);
    }
    const int total = tags(n);
    if (total < 0 || !channel.canHold(static_cast<std::uint64_t>(total) * sizeof(int))) {
        std::cerr << "Graph::receiveSelf() - failed to receive the id\n";
        return -3;
    }
    ID adjacencies(total);
    if (channel.receiveID(0, commitTag, adjacencies) < 0) {
        std::cerr << "Graph::receiveSelf() - failed to receive the id\n";
        return -3;
    }
    int k = 0;
    VertexIter& it = getVertices();
    while (Vertex* v = it()) {
        if (k >= total) break;
        const int degree = adjacencies(k++);
        for (int j = 0; j < degree && k < total; ++j) v->addEdge(adjacencies(k++), false);
    }
    return 0;
}
