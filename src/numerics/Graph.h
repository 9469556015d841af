#ifndef VESK_NUMERICS_GRAPH_H
#define VESK_NUMERICS_GRAPH_H

// Undirected graph of tagged vertices, stored in a table indexed by the vertex
// tag. The analysis builds its DOF-group and equation graphs on it, the systems
// of equations size themselves from it and the model container builds its node
// and element graphs with it.
//
// Every virtual operation is defined in this header, so that libraries which
// only walk a graph (the systems of equations, the model container) need no
// link dependency on the analysis library.

#include <cstdio>
#include <iomanip>
#include <iostream>
#include <new>
#include <unordered_map>
#include <vector>

#include "numerics/ID.h"
#include "numerics/TaggedObject.h"

class Channel;
class FEM_ObjectBroker;
class RecordIO;

class Vertex : public TaggedObject {
public:
    // An empty table slot: tag -1.
    Vertex() : TaggedObject(-1) {}
    Vertex(int tag, int ref, double weight = 0.0, int color = 0, int room = 10)
        : TaggedObject(tag), myRef(ref), myWeight(weight), myColor(color), myAdjacency(0, room, 0) {}
    Vertex(const Vertex&) = default;
    Vertex& operator=(const Vertex&) = default;
    Vertex(Vertex&&) = default;
    Vertex& operator=(Vertex&&) = default;
    ~Vertex() override = default;

    void Print(std::ostream& s, int flag = 0) override {
        s << getTag() << " " << myRef << " ";
        if (flag == 1)
            s << myWeight << " ";
        else if (flag == 2)
            s << myColor << " ";
        else if (flag == 3)
            s << myWeight << " " << myColor << " ";
        else if (flag == 4)
            s << myWeight << " " << myColor << " " << myTmp << " " << myVertexSize << " " << myDegree << " ";
        s << "ADJACENCY: " << myAdjacency;
    }

    virtual void setWeight(double w) { myWeight = w; }
    virtual void setColor(int c) { myColor = c; }
    virtual void setTmp(int t) { myTmp = t; }
    virtual int getRef() const { return myRef; }
    virtual double getWeight() const { return myWeight; }
    virtual int getColor() const { return myColor; }
    virtual int getTmp() const { return myTmp; }

    // 0: added (or a refused self-edge), 1: already listed.
    virtual int addEdge(int otherTag, bool allowSelf = false) {
        if (otherTag == getTag() && !allowSelf) return 0;
        const int* a = myAdjacency.getData();
        for (int i = 0, n = myAdjacency.size(); i < n; ++i)
            if (a[i] == otherTag) return 1;
        myAdjacency[myAdjacency.size()] = otherTag;
        ++myDegree;
        return 0;
    }
    virtual int getDegree() const { return myDegree; }
    virtual const ID& getAdjacency() const { return myAdjacency; }

    void setVertexSize(int n) { myVertexSize = n; }
    int getVertexSize() const { return myVertexSize; }

    // Replaces the adjacency by n tags known to be distinct and not the
    // vertex's own (bulk construction of the analysis graphs).
    void setAdjacency(const int* tags, int n) {
        myAdjacency.setData(const_cast<int*>(tags), n);
        myDegree = n;
    }

    int sendSelf(int commitTag, Channel& channel);
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker);
    // The record, walked in either direction (domain/GraphRecords.cpp).
    void record(RecordIO& r);

private:
    friend class Graph;
    int myRef = -1;
    double myWeight = -1.0;
    int myColor = -1;
    int myDegree = 0;
    int myTmp = 0;
    ID myAdjacency;
    int myVertexSize = 0;
};

// Walks the occupied slots of a vertex table in ascending tag order.
class VertexIter {
public:
    VertexIter() = default;
    explicit VertexIter(std::vector<Vertex>* table) : theTable(table) {}
    virtual ~VertexIter() = default;

    virtual void reset() { position = 0; }
    virtual Vertex* operator()() {
        if (theTable == nullptr) return nullptr;
        std::vector<Vertex>& t = *theTable;
        const std::size_t n = t.size();
        while (position < n) {
            Vertex* v = &t[position++];
            if (v->getTag() >= 0) return v;
        }
        return nullptr;
    }

private:
    std::vector<Vertex>* theTable = nullptr;
    std::size_t position = 0;
};

class Graph {
public:
    Graph() : iter(&vertices) {}
    explicit Graph(int numVertices) : vertices(numVertices > 0 ? numVertices : 0), iter(&vertices) {}
    Graph(Graph& other)
        : vertices(other.vertices), iter(&vertices), numVertex(other.numVertex), numEdge(other.numEdge),
          freeTag(other.freeTag) {}
    explicit Graph(const std::vector<Vertex>& table) : vertices(table), iter(&vertices) {
        for (const Vertex& v : vertices)
            if (v.getTag() >= 0) {
                ++numVertex;
                if (v.getTag() >= freeTag) freeTag = v.getTag() + 1;
            }
    }
    Graph& operator=(const Graph&) = delete;
    virtual ~Graph() = default;

    virtual bool addVertex(Vertex* vertex, bool checkAdjacency = true) {
        if (vertex == nullptr) {
            std::cerr << "WARNING Graph::addVertex" << " - attempting to add a NULL vertex*\n";
            return false;
        }
        if (checkAdjacency && vertex->getDegree() != 0) {
            const ID& adj = vertex->getAdjacency();
            for (int i = 0; i < adj.size(); ++i)
                if (getVertexPtr(adj[i]) == nullptr) {
                    std::cerr << "WARNING Graph::addVertex" << " - vertex with adjacent vertex not in graph\n";
                    return false;
                }
        }
        const int t = vertex->getTag();
        if (t < 0) {
            std::cerr << "Graph::addVertex - vertex with negative tag " << t << " cannot be stored.\n";
            return false;
        }
        const std::size_t s = vertices.size();
        try {
            if (static_cast<std::size_t>(t) == s) {
                vertices.push_back(*vertex);
            } else {
                if (static_cast<std::size_t>(t) > s) vertices.resize(2 * static_cast<std::size_t>(t));
                Vertex& slot = vertices[t];
                if (slot.getTag() >= 0) {
                    std::cerr << "Graph::addVertex - vertex with tag. " << t << " is already taken.\n";
                    std::cerr << "Graph::addVertex - unable to add vertex. \n";
                    return false;
                }
                slot = *vertex;
            }
        } catch (const std::bad_alloc& e) {
            std::cerr << "Graph::addVertex - bad alloc caught. " << e.what() << "\n";
            std::cerr << "Graph::addVertex - unable to add vertex. \n";
            return false;
        }
        if (!refsAreTags) refMap[vertex->getRef()] = t;
        ++numVertex;
        if (t >= freeTag) freeTag = t + 1;
        return true;
    }

    virtual int addEdge(int a, int b) {
        Vertex* va = getVertexPtr(a);
        Vertex* vb = getVertexPtr(b);
        if (va == nullptr || vb == nullptr) {
            std::cerr << "WARNING Graph::addEdge() - one or both of the vertices " << a << " " << b
                      << " not in Graph\n";
            return -1;
        }
        int r = va->addEdge(b, false);
        if (r != 0) return r;
        r = vb->addEdge(a, false);
        if (r != 0) {
            std::cerr << "WARNING Graph::addEdge() - " << a << " has not been added to " << b
                      << " adjacency - yet vice-versa ok.\n";
            return -2;
        }
        ++numEdge;
        return 0;
    }

    virtual Vertex* getVertexPtr(int tag) {
        if (tag < 0 || static_cast<std::size_t>(tag) >= vertices.size()) return nullptr;
        Vertex* v = &vertices[tag];
        return v->getTag() == tag ? v : nullptr;
    }

    virtual Vertex* getVertexPtrByElementTag(int ref) {
        if (refsAreTags) return getVertexPtr(ref);
        auto it = refMap.find(ref);
        if (it == refMap.end()) return nullptr;
        return getVertexPtr(it->second);
    }

    virtual VertexIter& getVertices() {
        iter = VertexIter(&vertices);
        return iter;
    }

    virtual int getNumVertex() const { return numVertex; }
    virtual int getNumEdge() const { return numEdge; }
    virtual int getFreeTag() { return freeTag; }

    // Empties the slot; edges that other vertices hold to it stay. Never
    // hands a vertex back.
    virtual Vertex* removeVertex(int tag, bool removeEdges = true) {
        if (getVertexPtr(tag) != nullptr) {
            Vertex& slot = vertices[tag];
            slot = Vertex();
            slot.myWeight = 0.0;
            slot.myColor = 0;
            --numVertex;
        }
        if (removeEdges)
            std::cerr << "Graph::removeVertex(int tag, bool flag = true)" << " - no code to remove edges yet\n";
        return nullptr;
    }

    virtual int merge(Graph& other) {
        VertexIter& it = other.getVertices();
        Vertex* v;
        while ((v = it()) != nullptr) {
            if (getVertexPtr(v->getTag()) == nullptr) {
                Vertex copy(v->getTag(), v->getRef(), 0.0, 0, 10);
                if (!addVertex(&copy, false)) {
                    std::cerr << "Graph::merge - out of memory\n";
                    return -1;
                }
            }
        }
        VertexIter& it2 = other.getVertices();
        while ((v = it2()) != nullptr) {
            const ID& adj = v->getAdjacency();
            for (int i = 0; i < adj.size(); ++i)
                if (addEdge(v->getTag(), adj[i]) < 0) {
                    std::cerr << "Graph::merge - could not add an edge!\n";
                    return -2;
                }
        }
        return 0;
    }

    virtual void Print(std::ostream& s, int = 0) {
        s << "Graph\n";
        s << "numVertices = " << numVertex << std::endl;
        s << "numEdges    = " << numEdge << std::endl;
        s << "tag       |ref       | weight   | col | tmp | deg  | adjacency \n";
        VertexIter& it = getVertices();
        Vertex* v;
        while ((v = it()) != nullptr) {
            s << std::setw(10) << v->getTag() << " " << std::setw(10) << v->getRef() << " " << std::setw(10)
              << v->getWeight() << " " << std::setw(5) << v->getColor() << " " << std::setw(5) << v->getTmp() << " "
              << std::setw(5) << v->getDegree() << " | ";
            const ID& adj = v->getAdjacency();
            for (int i = 0; i < adj.size(); ++i) s << adj[i] << " ";
            s << std::endl;
        }
        getVertices();
    }

    // The records of a graph and of a vertex are defined with the channels
    // (domain/GraphRecords.cpp): the numerics library does not see them.
    int sendSelf(int commitTag, Channel& channel);
    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker);
    void record(RecordIO& r);

protected:
    // Bulk construction by derived graphs: a vertex in its own slot of a table
    // sized in advance, and the edge count set once the adjacencies are final.
    Vertex& placeVertex(int tag, int ref, double weight, int color) {
        Vertex& slot = vertices[tag];
        slot.setTag(tag);
        slot.myRef = ref;
        slot.myWeight = weight;
        slot.myColor = color;
        slot.myDegree = 0;
        slot.myTmp = 0;
        ++numVertex;
        if (tag >= freeTag) freeTag = tag + 1;
        return slot;
    }
    void setNumEdge(int n) { numEdge = n; }
    // For a graph whose every vertex has its tag as reference: the reference
    // look-up needs no map.
    void setRefsAreTags() { refsAreTags = true; }
    void reserveRefs(std::size_t n) { refMap.reserve(n); }
    void recordRef(int ref, int tag) { refMap[ref] = tag; }

private:
    std::vector<Vertex> vertices;
    VertexIter iter;
    int numVertex = 0;
    int numEdge = 0;
    int freeTag = 0;
    std::unordered_map<int, int> refMap;
    bool refsAreTags = false;
};

inline std::ostream& operator<<(std::ostream& s, Graph& g) {
    g.Print(s, 0);
    return s;
}

#endif
