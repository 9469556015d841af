#ifndef VESK_TESTS_NUMERICS_EQUATIONGRAPH_H
#define VESK_TESTS_NUMERICS_EQUATIONGRAPH_H

#include <memory>
#include <utility>
#include <vector>

#include "numerics/Graph.h"

// A DOF graph of n equations (vertex tag = equation number) with the given
// couplings.
inline std::unique_ptr<Graph> equationGraph(int n, const std::vector<std::pair<int, int>>& edges) {
    auto graph = std::make_unique<Graph>(n);
    for (int i = 0; i < n; i++) {
        Vertex v(i, i);
        graph->addVertex(&v, false);
    }
    for (const auto& [a, b] : edges) graph->addEdge(a, b);
    return graph;
}

// Every equation coupled to every other.
inline std::unique_ptr<Graph> denseGraph(int n) {
    std::vector<std::pair<int, int>> edges;
    for (int a = 0; a < n; a++)
        for (int b = a + 1; b < n; b++) edges.emplace_back(a, b);
    return equationGraph(n, edges);
}

// Equation i coupled to i + 1.
inline std::unique_ptr<Graph> chainGraph(int n) {
    std::vector<std::pair<int, int>> edges;
    for (int a = 0; a + 1 < n; a++) edges.emplace_back(a, a + 1);
    return equationGraph(n, edges);
}

#endif
