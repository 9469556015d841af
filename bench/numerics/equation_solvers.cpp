// Factor and solve the stiffness of a block of eight-node bricks with the
// sparse (UMFPACK) and the profile (LDL^T, after reverse Cuthill-McKee
// numbering) systems of equations. Each solver runs in a child process so
// that its peak memory is its own.
//
//   bench_numerics_equation_solvers [bricks per side] [profile bricks per side]
//
// Defaults 36 and 20: about 148,000 equations for UMFPACK; the profile
// solver's cost grows with the square of the bandwidth, so it runs on its own
// (smaller) block unless the second argument says otherwise. Both solvers
// also run on the smaller block, for a ratio on the same system.

#include <sys/resource.h>
#include <sys/wait.h>
#include <umfpack.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <vector>

#include "numerics/Graph.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/ProfileSPDLinDirectSolver.h"
#include "numerics/ProfileSPDLinSOE.h"
#include "numerics/UmfpackGenLinSOE.h"
#include "numerics/UmfpackGenLinSolver.h"
#include "numerics/SparseFactorisation.h"
#include "numerics/Vector.h"

namespace {

double seconds() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

// Stiffness of a unit cube brick, isotropic elastic, 2x2x2 Gauss points.
Matrix brickStiffness(double E, double nu) {
    const double lambda = E * nu / ((1 + nu) * (1 - 2 * nu));
    const double mu = E / (2 * (1 + nu));
    const double corner[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                 {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    Matrix K(24, 24), B(6, 24), D(6, 6);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) D(i, j) = lambda;
        D(i, i) = lambda + 2 * mu;
        D(i + 3, i + 3) = mu;
    }
    const double g = 1.0 / std::sqrt(3.0);
    for (int gp = 0; gp < 8; gp++) {
        const double p[3] = {corner[gp][0] * g, corner[gp][1] * g, corner[gp][2] * g};
        B.Zero();
        for (int a = 0; a < 8; a++) {
            double dN[3];
            for (int d = 0; d < 3; d++) {
                dN[d] = 0.125 * corner[a][d];
                for (int e = 0; e < 3; e++)
                    if (e != d) dN[d] *= 1 + corner[a][e] * p[e];
                dN[d] *= 2.0;  // d/dx = 2 d/dxi for a unit cube
            }
            for (int d = 0; d < 3; d++) B(d, 3 * a + d) = dN[d];
            B(3, 3 * a + 0) = dN[1], B(3, 3 * a + 1) = dN[0];
            B(4, 3 * a + 1) = dN[2], B(4, 3 * a + 2) = dN[1];
            B(5, 3 * a + 0) = dN[2], B(5, 3 * a + 2) = dN[0];
        }
        K.addMatrixTripleProduct(1.0, B, D, 0.125);  // det J = 1/8, weight 1
    }
    return K;
}

struct Mesh {
    int nx;
    int numNodes;
    int numEqn = 0;
    std::vector<int> firstEqn;            // per node, -1 for the fixed base
    std::vector<std::array<int, 8>> bricks;
};

int nodeAt(int n1, int i, int j, int k) { return (k * n1 + j) * n1 + i; }

Mesh buildMesh(int nx) {
    Mesh m{nx, (nx + 1) * (nx + 1) * (nx + 1), 0, {}, {}};
    const int n1 = nx + 1;
    for (int k = 0; k < nx; k++)
        for (int j = 0; j < nx; j++)
            for (int i = 0; i < nx; i++)
                m.bricks.push_back({nodeAt(n1, i, j, k), nodeAt(n1, i + 1, j, k),
                                    nodeAt(n1, i + 1, j + 1, k), nodeAt(n1, i, j + 1, k),
                                    nodeAt(n1, i, j, k + 1), nodeAt(n1, i + 1, j, k + 1),
                                    nodeAt(n1, i + 1, j + 1, k + 1), nodeAt(n1, i, j + 1, k + 1)});
    return m;
}

// Node neighbours (nodes sharing a brick), excluding the node itself.
std::vector<std::vector<int>> nodeNeighbours(const Mesh& m) {
    std::vector<std::vector<int>> adj(m.numNodes);
    for (const auto& b : m.bricks)
        for (int a : b)
            for (int c : b)
                if (a != c) adj[a].push_back(c);
    for (auto& list : adj) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return adj;
}

// Numbers the free nodes' equations in the given node order.
void numberEquations(Mesh& m, const std::vector<int>& order) {
    const int n1 = m.nx + 1;
    m.firstEqn.assign(m.numNodes, -1);
    m.numEqn = 0;
    for (int node : order)
        if (node >= n1 * n1) {  // the base layer k = 0 is fixed
            m.firstEqn[node] = m.numEqn;
            m.numEqn += 3;
        }
}

// Reverse Cuthill-McKee order of the node graph from a corner of the top.
std::vector<int> reverseCuthillMcKee(const std::vector<std::vector<int>>& adj, int start) {
    std::vector<int> order;
    std::vector<char> seen(adj.size(), 0);
    std::deque<int> queue{start};
    seen[start] = 1;
    while (!queue.empty()) {
        const int v = queue.front();
        queue.pop_front();
        order.push_back(v);
        std::vector<int> next;
        for (int w : adj[v])
            if (!seen[w]) seen[w] = 1, next.push_back(w);
        std::sort(next.begin(), next.end(),
                  [&](int a, int b) { return adj[a].size() < adj[b].size(); });
        for (int w : next) queue.push_back(w);
    }
    std::reverse(order.begin(), order.end());
    return order;
}

// The DOF graph of the mesh, built straight into the vertex table.
class EquationGraph : public Graph {
public:
    EquationGraph(const Mesh& m, const std::vector<std::vector<int>>& adj) : Graph(m.numEqn) {
        std::vector<int> tags;
        long edges = 0;
        for (int node = 0; node < m.numNodes; node++) {
            const int first = m.firstEqn[node];
            if (first < 0) continue;
            for (int d = 0; d < 3; d++) {
                tags.clear();
                for (int e = 0; e < 3; e++)
                    if (e != d) tags.push_back(first + e);
                for (int other : adj[node])
                    if (m.firstEqn[other] >= 0)
                        for (int e = 0; e < 3; e++) tags.push_back(m.firstEqn[other] + e);
                placeVertex(first + d, first + d, 0.0, 0).setAdjacency(tags.data(), static_cast<int>(tags.size()));
                edges += static_cast<long>(tags.size());
            }
        }
        setNumEdge(static_cast<int>(edges / 2));
    }
};

ID brickID(const Mesh& m, const std::array<int, 8>& brick) {
    ID id(24);
    for (int a = 0; a < 8; a++)
        for (int d = 0; d < 3; d++) id(3 * a + d) = m.firstEqn[brick[a]] < 0 ? -1 : m.firstEqn[brick[a]] + d;
    return id;
}

// Brick stiffness scaled per brick; `round` changes the values, not the pattern.
double brickScale(int b, int round) { return 1.0 + 0.5 * std::sin(0.1 * b + round); }

void assemble(LinearSOE& soe, const Mesh& m, const Matrix& Ke, int round) {
    soe.zeroA();
    soe.zeroB();
    for (std::size_t b = 0; b < m.bricks.size(); b++)
        soe.addA(Ke, brickID(m, m.bricks[b]), brickScale(static_cast<int>(b), round));
    // A uniform downward load on every free node.
    Vector load(m.numEqn);
    for (int i = 2; i < m.numEqn; i += 3) load(i) = -1.0;
    soe.setB(load, 1.0);
}

// |K x - b| / |b| formed brick by brick.
double relativeResidual(LinearSOE& soe, const Mesh& m, const Matrix& Ke, int round) {
    const Vector& x = soe.getX();
    Vector r(m.numEqn);
    Vector xe(24);
    for (std::size_t b = 0; b < m.bricks.size(); b++) {
        const ID id = brickID(m, m.bricks[b]);
        for (int i = 0; i < 24; i++) xe(i) = id(i) < 0 ? 0.0 : x(id(i));
        Vector fe = Ke * xe;
        r.Assemble(fe, id, brickScale(static_cast<int>(b), round));
    }
    r -= soe.getB();
    return r.Norm() / soe.getB().Norm();
}

struct Figures {
    int equations = 0;
    double analyse = 0, factor = 0, solve = 0, repeat = 0, residual = 0;
    long storedEntries = 0;
    long peakKiB = 0;
    double gflop = 0;        // floating-point work of the factorisation
    int ordering = -1;       // sparse solver: 1 Cholesky, 2 LU
    int status = 0;
};

// Runs `work` in a child process; its figures come back through a pipe and
// its peak resident memory from wait4.
Figures inChild(const std::function<Figures()>& work) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Figures f = work();
        if (write(fds[1], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) _exit(2);
        _exit(0);
    }
    close(fds[1]);
    Figures f;
    if (read(fds[0], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) f.status = -99;
    close(fds[0]);
    int wstatus = 0;
    rusage usage{};
    wait4(pid, &wstatus, 0, &usage);
    f.peakKiB = usage.ru_maxrss;
    return f;
}

Figures runUmfpack(Mesh& m, const std::vector<std::vector<int>>& adj, const Matrix& Ke) {
    std::vector<int> natural(m.numNodes);
    for (int i = 0; i < m.numNodes; i++) natural[i] = i;
    numberEquations(m, natural);
    return inChild([&] {
        Figures f;
        f.equations = m.numEqn;
        auto* solver = new UmfpackGenLinSolver();
        UmfpackGenLinSOE soe(*solver);
        {
            EquationGraph graph(m, adj);
            const double t0 = seconds();
            f.status = soe.setSize(graph);
            f.analyse = seconds() - t0;
        }
        f.storedEntries = soe.getNNZ();
        assemble(soe, m, Ke, 0);
        double t0 = seconds();
        f.status |= soe.solve();
        const double first = seconds() - t0;
        // A second solve of the unchanged matrix is the substitution alone.
        t0 = seconds();
        f.status |= soe.solve();
        f.solve = seconds() - t0;
        f.factor = first - f.solve;
        f.gflop = 0.0;
        f.ordering = solver->getFactorisation().method() == SparseFactorisation::Method::Cholesky ? 1 : 2;
        std::printf("sparse solver: %s, %.3g nonzeros in the factors\n", solver->getFactorisation().describe().c_str(),
                    solver->getFactorisation().factorNonzeros());
        std::fflush(stdout);
        f.residual = relativeResidual(soe, m, Ke, 0);
        assemble(soe, m, Ke, 1);
        t0 = seconds();
        f.status |= soe.solve();
        f.repeat = (seconds() - t0) / first;
        return f;
    });
}

Figures runProfile(Mesh& m, const std::vector<std::vector<int>>& adj, const Matrix& Ke) {
    const int n1 = m.nx + 1;
    numberEquations(m, reverseCuthillMcKee(adj, nodeAt(n1, 0, 0, m.nx)));
    return inChild([&] {
        Figures f;
        f.equations = m.numEqn;
        auto* solver = new ProfileSPDLinDirectSolver(1e-12);
        ProfileSPDLinSOE soe(*solver);
        {
            EquationGraph graph(m, adj);
            const double t0 = seconds();
            f.status = soe.setSize(graph);
            f.analyse = seconds() - t0;
        }
        f.storedEntries = soe.getProfileLength();
        assemble(soe, m, Ke, 0);
        double t0 = seconds();
        f.status |= soe.solve();  // factor and substitute
        const double first = seconds() - t0;
        t0 = seconds();
        f.status |= soe.solve();  // substitute with the kept factors
        f.solve = seconds() - t0;
        f.factor = first - f.solve;
        // Profile LDL^T: column i of height h costs about h^2 / 2
        // multiply-adds, h^2 flops.
        long height = 0;
        double work = 0.0;
        for (int previous = 0, column = 0; column < m.numEqn; column++) {
            const int diag = soe.getDiagonalPosition(column);
            height = diag - previous - 1;
            work += static_cast<double>(height) * height;
            previous = diag;
        }
        f.gflop = work * 1e-9;
        f.residual = relativeResidual(soe, m, Ke, 0);
        assemble(soe, m, Ke, 1);
        t0 = seconds();
        f.status |= soe.solve();
        f.repeat = (seconds() - t0) / first;
        return f;
    });
}

void print(const char* name, int nx, const Figures& f) {
    std::printf("%-8s %3d^3 bricks %8d eqn  stored %12ld  analyse %7.2f s  factor %8.2f s  "
                "solve %6.3f s  peak %7.0f MiB  repeat/first %5.2f  residual %.1e  %.1f Gflop/s%s%s\n",
                name, nx, f.equations, f.storedEntries, f.analyse, f.factor, f.solve,
                f.peakKiB / 1024.0, f.repeat, f.residual, f.factor > 0 ? f.gflop / f.factor : 0.0,
                f.ordering == 1 ? "  (Cholesky)" : f.ordering == 2 ? "  (LU)" : "",
                f.status == 0 ? "" : "  (FAILED)");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const int big = argc > 1 ? std::atoi(argv[1]) : 36;
    const int small = argc > 2 ? std::atoi(argv[2]) : 20;
    const Matrix Ke = brickStiffness(1.0e5, 0.3);

    Mesh smallMesh = buildMesh(small);
    const auto smallAdj = nodeNeighbours(smallMesh);
    const Figures umfSmall = runUmfpack(smallMesh, smallAdj, Ke);
    print("umfpack", small, umfSmall);
    const Figures profSmall = runProfile(smallMesh, smallAdj, Ke);
    print("profile", small, profSmall);
    std::printf("same system: profile / umfpack  factor %.2f  solve %.2f  peak memory %.2f\n",
                profSmall.factor / umfSmall.factor, profSmall.solve / umfSmall.solve,
                static_cast<double>(profSmall.peakKiB) / umfSmall.peakKiB);

    if (big != small) {
        Mesh bigMesh = buildMesh(big);
        const auto bigAdj = nodeNeighbours(bigMesh);
        const Figures umfBig = runUmfpack(bigMesh, bigAdj, Ke);
        print("umfpack", big, umfBig);
        std::printf("umfpack %d^3 / %d^3  equations %.2f  factor %.2f  peak memory %.2f\n", big, small,
                    static_cast<double>(umfBig.equations) / umfSmall.equations,
                    umfBig.factor / umfSmall.factor,
                    static_cast<double>(umfBig.peakKiB) / umfSmall.peakKiB);
    }
    return 0;
}
