#include "numerics/BandArpackSolver.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cmath>
#include <iostream>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "numerics/BandArpackSOE.h"
#include "numerics/EigenvectorSign.h"
#include "numerics/Parallel.h"
#include "numerics/StopRequest.h"

extern "C" {
// ARPACK's ISO C bindings.
void dsaupd_c(int* ido, const char* bmat, int n, const char* which, int nev, double tol,
              double* resid, int ncv, double* v, int ldv, int* iparam, int* ipntr, double* workd,
              double* workl, int lworkl, int* info);
void dseupd_c(int rvec, const char* howmny, const int* select, double* d, double* z, int ldz,
              double sigma, const char* bmat, int n, const char* which, int nev, double tol,
              double* resid, int ncv, double* v, int ldv, int* iparam, int* ipntr, double* workd,
              double* workl, int lworkl, int* info);
// LAPACK's symmetric eigenvalues.
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w, double* work,
            const int* lwork, int* info);
}

namespace {

constexpr int kBandArpackSolverClassTag = 1;

// The name of the eigenvalue search's calls in the report of a run ended
// inside one.
const char* const searchCall = "the eigenvalue search";

// Entries spread over [-1, 1) by a fixed linear congruential sequence: no
// mode of a model is orthogonal to it but by accident, and it is the same in
// every run.
void fillStartingVector(std::vector<double>& resid) {
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (double& x : resid) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        x = static_cast<double>(state >> 11) * 0x1.0p-52 - 1.0;
    }
}

void printSaupdError(int info, const int* iparam) {
    std::cout << "The eigen analysis (simulate using eigen algorithm): the eigen solver failed, error _saupd info = " << info << "\n";
    switch (info) {
        case -1: std::cout << "N must be positive.\n"; break;
        case -2: std::cout << "NEV must be positive.\n"; break;
        case -3: std::cout << "NCV must be greater than NEV and less than or equal to N.\n"; break;
        case -4: std::cout << "The maximum number of Arnoldi update iterations allowed"; break;
        case -5: std::cout << "WHICH must be one of 'LM', 'SM', 'LA', 'SA' or 'BE'.\n"; break;
        case -6: std::cout << "BMAT must be one of 'I' or 'G'.\n"; break;
        case -7: std::cout << "Length of private work array WORKL is not sufficient.\n"; break;
        case -8:
            std::cout << "Error return from trid. eigenvalue calculation"
                      << "Informational error from LAPACK routine dsteqr.\n";
            break;
        case -9: std::cout << "Starting vector is zero.\n"; break;
        case -10: std::cout << "IPARAM(7) must be 1,2,3,4,5.\n"; break;
        case -11: std::cout << "IPARAM(7) = 1 and BMAT = 'G' are incompatible.\n"; break;
        case -12: std::cout << "IPARAM(1) must be equal to 0 or 1.\n"; break;
        case -13: std::cout << "NEV and WHICH = 'BE' are incompatible.\n"; break;
        case -9999:
            std::cout << "Could not build an Arnoldi factorization."
                      << "IPARAM(5) returns the size of the current Arnoldi\n"
                      << "factorization. The user is advised to check that"
                      << "enough workspace and array storage has been allocated.\n"
                      << "IPARAM(5) = " << iparam[4] << "\n";
            break;
        default: std::cout << "unrecognised return value\n";
    }
}

void printSeupdError(int info) {
    std::cout << "The eigen analysis (simulate using eigen algorithm): the eigen solver failed, error dseupd_" << info;
    switch (info) {
        case -1: std::cout << " N must be positive.\n"; break;
        case -2: std::cout << " NEV must be positive.\n"; break;
        case -3: std::cout << " NCV must be greater than NEV and less than or equal to N.\n"; break;
        case -5: std::cout << " WHICH must be one of 'LM', 'SM', 'LA', 'SA' or 'BE'.\n"; break;
        case -6: std::cout << " BMAT must be one of 'I' or 'G'.\n"; break;
        case -7: std::cout << " Length of private work WORKL array is not sufficient.\n"; break;
        case -8:
            std::cout << " Error return from trid. eigenvalue calculation"
                      << "Information error from LAPACK routine dsteqr.\n";
            break;
        case -9: std::cout << " Starting vector is zero.\n"; break;
        case -10: std::cout << " IPARAM(7) must be 1,2,3,4,5.\n"; break;
        case -11: std::cout << " IPARAM(7) = 1 and BMAT = 'G' are incompatibl\n"; break;
        case -12: std::cout << " NEV and WHICH = 'BE' are incompatible.\n"; break;
        case -14: std::cout << " DSAUPD did not find any eigenvalues to sufficient accuracy.\n"; break;
        case -15: std::cout << " HOWMNY must be one of 'A' or 'S' if RVEC = .true.\n"; break;
        case -16: std::cout << " HOWMNY = 'S' not yet implemented\n"; break;
        default: break;
    }
}

}  // namespace

BandArpackSolver::BandArpackSolver(int numModes)
    : EigenSolver(kBandArpackSolverClassTag), numMode(numModes) {}

BandArpackSolver::~BandArpackSolver() = default;

// ---- condensed equations ------------------------------------------------------
//
// The equations p named by the system carry no inertia of their own (their
// columns of M are zero) and are fixed at every instant by the others (an
// incompressible fluid's pressure: K_pp p = lambda M_pu u - K_pu u). With
// them the pencil is not symmetric (K_up != K_pu^T, M_pu != 0), which the
// Lanczos method cannot take; condensed out, the modes of the other
// equations u are those of K_eff u = lambda M_eff u with
//   K_eff = K_uu - K_up K_pp^-1 K_pu,   M_eff = M_uu - K_up K_pp^-1 M_pu
// (for the fluid bricks K_pu = 0 and M_eff is the structure's mass plus the
// water's added mass). The full K - shift M, factorised as it is, applied to
// (M_eff x, 0) gives (K_eff - shift M_eff)^-1 M_eff x in its u rows, so the
// operator of the shift-invert search stays the factorised system's; only
// the mass products go through K_pp.
struct BandArpackSolver::Condensation {
    // A coupling block's rows from its entries (row, column, value): kept
    // rows to condensed columns (local indices), or condensed rows (local)
    // to kept columns (equations).
    static void build(NonzeroRows& rows, int count, const std::vector<std::array<double, 3>>& entries) {
        rows.start.assign(static_cast<std::size_t>(count) + 1, 0);
        for (const auto& e : entries) rows.start[static_cast<std::size_t>(e[0]) + 1]++;
        for (int r = 0; r < count; r++) rows.start[r + 1] += rows.start[r];
        rows.columns.resize(entries.size());
        rows.values.resize(entries.size());
        std::vector<long> at(rows.start.begin(), rows.start.end() - 1);
        for (const auto& e : entries) {
            const long k = at[static_cast<std::size_t>(e[0])]++;
            rows.columns[k] = static_cast<int>(e[1]);
            rows.values[k] = e[2];
        }
    }

    std::string owners;
    int n = 0;
    std::vector<int> local;      // by equation: its index among the condensed, or -1
    std::vector<int> equations;  // the condensed equations
    SparsePattern pattern;       // of K_pp, over the condensed equations' indices
    PatternValues Kpp;
    SparseFactorisation factors;
    NonzeroRows Kup, Kpu, Mpu;
    NonzeroRows Muu;             // M on the kept equations alone
    int massOnlyCondensed = 0;   // kept equations that only M_pu gives mass
    std::vector<double> bp, xp, ux;

    int np() const { return static_cast<int>(equations.size()); }

    // y_p = K_pp^-1 b_p; 0 or -1.
    int solvePressure(const double* b, double* y) { return factors.solve(b, y); }

    // y = M_eff x (kept equations; 0 on the condensed ones).
    int massTimes(const double* x, double* y) {
        std::fill(y, y + n, 0.0);
        Muu.addProduct(x, y);
        return subtractCondensed(Mpu, x, y);
    }
    // y = K_eff x less K_uu x: the part through the condensed equations.
    int stiffnessThroughCondensed(const double* x, double* y) {
        std::fill(y, y + n, 0.0);
        return subtractCondensed(Kpu, x, y);
    }
    // y_u -= K_up K_pp^-1 (B_pu x_u).
    int subtractCondensed(const NonzeroRows& B, const double* x, double* y) {
        for (int i = 0; i < np(); i++) {
            double sum = 0.0;
            for (long k = B.start[i]; k < B.start[i + 1]; k++) sum += B.values[k] * x[B.columns[k]];
            bp[i] = sum;
        }
        if (solvePressure(bp.data(), xp.data()) < 0) return -1;
        for (int r = 0; r < n; r++)
            for (long k = Kup.start[r]; k < Kup.start[r + 1]; k++) y[r] -= Kup.values[k] * xp[Kup.columns[k]];
        for (int e : equations) y[e] = 0.0;
        return 0;
    }
    // The condensed equations of a mode: p = K_pp^-1 (lambda M_pu u - K_pu u).
    int pressures(double lambda, double* phi) {
        for (int i = 0; i < np(); i++) {
            double sum = 0.0;
            for (long k = Mpu.start[i]; k < Mpu.start[i + 1]; k++) sum += lambda * Mpu.values[k] * phi[Mpu.columns[k]];
            for (long k = Kpu.start[i]; k < Kpu.start[i + 1]; k++) sum -= Kpu.values[k] * phi[Kpu.columns[k]];
            bp[i] = sum;
        }
        if (solvePressure(bp.data(), xp.data()) < 0) return -1;
        for (int i = 0; i < np(); i++) phi[equations[i]] = xp[i];
        return 0;
    }

    // Splits K (full rows) and M into the blocks, factorises K_pp and checks
    // that the condensed pencil is symmetric; -1 after a message.
    int prepare(const std::vector<int>& condensed, const NonzeroRows& K, const NonzeroRows& M, int size) {
        const char* head = "The eigen analysis (simulate using eigen algorithm): ";
        n = size;
        local.assign(static_cast<std::size_t>(n), -1);
        for (int e : condensed)
            if (e >= 0 && e < n && local[e] < 0) {
                local[e] = static_cast<int>(equations.size());
                equations.push_back(e);
            }
        bp.assign(equations.size(), 0.0);
        xp.assign(equations.size(), 0.0);
        // M: no column of a condensed equation may carry mass.
        std::vector<std::array<double, 3>> mpu, kup, kpu;
        std::vector<char> keptMass(static_cast<std::size_t>(n), 0), condensedMass(static_cast<std::size_t>(n), 0);
        std::vector<long> muuStart(static_cast<std::size_t>(n) + 1, 0);
        std::vector<int> muuColumns;
        std::vector<double> muuValues;
        for (int r = 0; r < M.rows(); r++) {
            for (long k = M.start[r]; k < M.start[r + 1]; k++) {
                const int c = M.columns[k];
                const double v = M.values[k];
                if (local[c] >= 0) {
                    std::cout << head << "equation " << r << " has mass on " << owners
                              << ", which carry no inertia of their own; the eigen analysis cannot condense them. "
                                 "No modes are given.\n";
                    return -1;
                }
                if (local[r] >= 0) {
                    mpu.push_back({static_cast<double>(local[r]), static_cast<double>(c), v});
                    condensedMass[c] = 1;
                } else {
                    muuColumns.push_back(c);
                    muuValues.push_back(v);
                    keptMass[r] = 1;
                }
            }
            muuStart[r + 1] = static_cast<long>(muuColumns.size());
        }
        Muu.start.swap(muuStart);
        Muu.columns.swap(muuColumns);
        Muu.values.swap(muuValues);
        for (int e = 0; e < n; e++) massOnlyCondensed += condensedMass[e] && !keptMass[e];
        // K: the blocks, and the pattern of K_pp made structurally
        // symmetric with every diagonal present.
        std::vector<std::vector<std::pair<int, double>>> pp(equations.size());
        for (int r = 0; r < K.rows(); r++)
            for (long k = K.start[r]; k < K.start[r + 1]; k++) {
                const int c = K.columns[k];
                const double v = K.values[k];
                if (local[r] >= 0 && local[c] >= 0)
                    pp[local[r]].emplace_back(local[c], v);
                else if (local[r] >= 0)
                    kpu.push_back({static_cast<double>(local[r]), static_cast<double>(c), v});
                else if (local[c] >= 0)
                    kup.push_back({static_cast<double>(r), static_cast<double>(local[c]), v});
            }
        build(Kup, n, kup);
        build(Kpu, np(), kpu);
        build(Mpu, np(), mpu);
        std::vector<std::vector<int>> structure(equations.size());
        for (int i = 0; i < np(); i++) {
            structure[i].push_back(i);
            for (const auto& [j, v] : pp[i]) {
                structure[i].push_back(j);
                structure[j].push_back(i);
            }
        }
        std::vector<long> rowStart(1, 0), columns;
        for (auto& row : structure) {
            std::sort(row.begin(), row.end());
            row.erase(std::unique(row.begin(), row.end()), row.end());
            columns.insert(columns.end(), row.begin(), row.end());
            rowStart.push_back(static_cast<long>(columns.size()));
        }
        pattern.build(np(), rowStart.data(), columns.data(), SparsePattern::Order::Factor);
        Kpp.ensure(pattern);
        for (int i = 0; i < np(); i++)
            for (const auto& [j, v] : pp[i]) Kpp.values[static_cast<std::size_t>(pattern.find(i, j))] += v;
        factors.setPattern(&pattern);
        factors.setQuiet(true);
        if (factors.factor(Kpp) < 0) {
            std::cout << head << "the stiffness of " << owners
                      << " is singular: a body of water whose pressure is held nowhere (fix p at the nodes of its "
                         "free surface). No modes are given.\n";
            return -1;
        }
        // The condensed pencil must be symmetric for the Lanczos method:
        // x^T A y against y^T A x for two vectors over the kept equations.
        std::vector<double> x(n), y(n), Ax(n), Ay(n);
        for (int e = 0; e < n; e++) {
            const bool kept = local[e] < 0;
            x[e] = kept ? std::sin(1.0 + 0.731 * e) : 0.0;
            y[e] = kept ? std::cos(2.0 + 1.379 * e) : 0.0;
        }
        auto asymmetry = [&](bool mass) {
            if (mass) {
                if (massTimes(x.data(), Ax.data()) < 0 || massTimes(y.data(), Ay.data()) < 0) return 1.0;
            } else {
                // K_uu is symmetric where the model without the condensed
                // equations is: only the condensed part is looked at.
                if (stiffnessThroughCondensed(x.data(), Ax.data()) < 0 ||
                    stiffnessThroughCondensed(y.data(), Ay.data()) < 0)
                    return 1.0;
            }
            double a = 0.0, b = 0.0, nx = 0.0, ny = 0.0, nAx = 0.0, nAy = 0.0;
            for (int e = 0; e < n; e++) {
                a += y[e] * Ax[e];
                b += x[e] * Ay[e];
                nx += x[e] * x[e];
                ny += y[e] * y[e];
                nAx += Ax[e] * Ax[e];
                nAy += Ay[e] * Ay[e];
            }
            const double scale = std::sqrt(ny * nAx) + std::sqrt(nx * nAy);
            return scale > 0.0 ? std::fabs(a - b) / scale : 0.0;
        };
        const double massAsymmetry = asymmetry(true), stiffnessAsymmetry = asymmetry(false);
        if (massAsymmetry > 1e-9 || stiffnessAsymmetry > 1e-9) {
            std::cout << head << "condensed, " << owners << " leave the "
                      << (massAsymmetry > 1e-9 ? "mass" : "stiffness")
                      << " not symmetric, which the eigen solver cannot take: the water must move only through "
                         "its faces that carry add solid fluid interface load, every other displacement of its "
                         "nodes held. No modes are given. Run a transient analysis and read the periods from it.\n";
            return -1;
        }
        return 0;
    }
};

void BandArpackSolver::massProduct(const double* x, double* y) {
    if (condensation == nullptr) {
        theSOE->massTimes(x, y);
        return;
    }
    if (condensation->massTimes(x, y) < 0) std::fill(y, y + theSOE->getNumEqn(), 0.0);
}

int BandArpackSolver::setEigenSOE(BandArpackSOE& soe) {
    theSOE = &soe;
    return 0;
}

int BandArpackSolver::setSize() {
    const int n = theSOE == nullptr ? 0 : theSOE->getNumEqn();
    if (modeVector.size() != n) modeVector = Vector(n);
    return 0;
}

// Lanczos vectors: twice the modes asked for, at most eight more than them,
// and never fewer than four more: with only 2 vectors for 1 mode the search
// cannot separate a repeated lowest eigenvalue (any symmetric model) and
// stops with no converged mode.
int BandArpackSolver::getNCV(int n, int nev) {
    const long wanted = std::max(std::min(static_cast<long>(nev) + 8, 2L * nev), static_cast<long>(nev) + 4);
    return static_cast<int>(std::min(static_cast<long>(n), wanted));
}

void BandArpackSolver::myMv(int, double* x, double* y) { theSOE->massTimes(x, y); }

void BandArpackSolver::myCopy(int n, double* from, double* to) { std::copy(from, from + n, to); }

int BandArpackSolver::solve(int numModes) { return solve(numModes, true, true); }

namespace {

// The largest ratio of a diagonal stiffness to its diagonal mass: the scale
// of the model's eigenvalues, against which round-off is judged.
double eigenvalueScale(const SparsePattern& pattern, const double* K, const NonzeroRows& M) {
    double scale = 0.0;
    for (int r = 0; r < pattern.size(); r++) {
        const long k = pattern.find(r, r);
        const double m = M.at(r, r);
        if (k >= 0 && m > 0.0) scale = std::max(scale, std::fabs(K[k]) / m);
    }
    return scale;
}

// A shift this small against the eigenvalue scale moves no elastic mode
// noticeably and makes K - shift M of a floating model regular.
constexpr double kRigidBodyShift = 1e-6;
// Eigenvalues below this fraction of the scale in magnitude are looked at
// again (BandArpackSolver::settleNearZero) where the stiffness was singular:
// a stiff penalty spring or link raises the scale by its own factor (1e10
// to 1e14 against the rest of the model occur), and the model's real lowest
// modes may lie below it then. Above it every mode holds its digits.
constexpr double kNearZeroEigenvalue = 1e-11;
// A mode whose eigenvalue double precision gives only to worse than this
// fraction (its frequency to worse than 1 %) has lost its digits to the
// stiffnesses it is summed with: it is refused.
constexpr double kLostDigits = 0.02;
// A mode found by the search satisfies (K - shift M)^-1 M phi = phi /
// (lambda - shift) to round-off of the factorised operator; a Ritz pair
// farther off than this fraction of the mode is no eigenpair.
constexpr double kModeResidual = 1e-6;
// The modes the search finds beyond those asked for, as far as the mass
// spans: a repeated eigenvalue at the last mode asked for (a symmetric
// model's two sways, a free body's six rigid-body modes) may have partners
// beyond it, without which its shape would be any one of its eigenspace.
constexpr int kLookAhead = 5;
// A matrix whose entries and their mirrors differ by no more than this
// fraction of its largest entry is symmetric but for round-off.
constexpr double kSymmetric = 1e-12;
// The equations whose row of the mass matrix holds a non-zero entry: the
// Lanczos search lives in the space the mass spans, so it finds fewer modes
// than these.
int equationsWithMass(const NonzeroRows& M) {
    int count = 0;
    for (int r = 0; r < M.rows(); r++) count += M.start[r + 1] > M.start[r];
    return count;
}

// A block of the mass that couples more equations than this is taken at
// full rank: such blocks are the consistent masses of meshes of elements,
// definite on their DOFs, and their eigenvalues would cost more than the
// eigen analysis.
constexpr int kDenseRankRows = 128;

// The rank of the mass: the number of modes of finite frequency. The mass
// falls apart into blocks of equations that it couples (a node's own mass,
// the consistent mass of elements that share nodes); each block's rank is
// the count of its eigenvalues above 1e-10 of its largest.
int massRank(const NonzeroRows& M) {
    const int n = M.rows();
    std::vector<int> block(static_cast<std::size_t>(n), -1);
    std::vector<int> members, stack;
    std::vector<double> a, w, work;
    int rank = 0;
    for (int seed = 0; seed < n; seed++) {
        if (block[seed] >= 0 || M.start[seed + 1] == M.start[seed]) continue;
        members.clear();
        stack.assign(1, seed);
        block[seed] = 0;
        while (!stack.empty()) {
            const int r = stack.back();
            stack.pop_back();
            block[r] = static_cast<int>(members.size());
            members.push_back(r);
            for (long k = M.start[r]; k < M.start[r + 1]; k++) {
                const int c = M.columns[k];
                if (block[c] < 0) {
                    block[c] = 0;
                    stack.push_back(c);
                }
            }
        }
        const int m = static_cast<int>(members.size());
        if (m > kDenseRankRows) {
            rank += m;
            continue;
        }
        a.assign(static_cast<std::size_t>(m) * m, 0.0);
        for (int i = 0; i < m; i++) {
            const int r = members[i];
            for (long k = M.start[r]; k < M.start[r + 1]; k++) a[static_cast<std::size_t>(i) * m + block[M.columns[k]]] = M.values[k];
        }
        w.resize(static_cast<std::size_t>(m));
        int lwork = -1, info = 0;
        double query = 0.0;
        dsyev_("N", "U", &m, a.data(), &m, w.data(), &query, &lwork, &info);
        lwork = std::max(static_cast<int>(query), 3 * m);
        work.resize(static_cast<std::size_t>(lwork));
        dsyev_("N", "U", &m, a.data(), &m, w.data(), work.data(), &lwork, &info);
        if (info != 0) {
            rank += m;
            continue;
        }
        double largest = 0.0;
        for (double lambda : w) largest = std::max(largest, std::fabs(lambda));
        for (double lambda : w) rank += lambda > 1e-10 * largest;
    }
    return rank;
}

}  // namespace

int BandArpackSolver::factorise(double& sigma) {
    const SparsePattern& pattern = theSOE->pattern;
    if (factorisedPattern != pattern.stamp()) {
        factorisation.setPattern(&pattern);
        factorisedPattern = pattern.stamp();
    }
    PatternValues& A = theSOE->A;
    if (A.values.empty() && factorisation.factored()) {
        sigma = factorisedShift;
        return 0;
    }
    sigma = theSOE->shift;
    stiffnessSingular = false;
    stiffnessAsymmetry = 0.0;
    if (!A.mirrorDropped) {
        // The two halves: the entries and their mirrors (diagonal entries
        // stand in both as one).
        const long mirror = pattern.mirrorOffset(), entries = pattern.triangleEntries();
        const double* v = A.data();
        double largest = 0.0, apart = 0.0;
        for (long p = 0; p < entries; p++) {
            largest = std::max(largest, std::fabs(v[p]));
            apart = std::max(apart, std::fabs(v[p] - v[mirror + p]));
        }
        stiffnessAsymmetry = largest > 0.0 ? apart / largest : 0.0;
    }
    const NonzeroRows& M = theSOE->mass;
    // A singular system is said by the analysis, which names the equation's
    // node and DOF (singularEquation): the factorisation says nothing.
    factorisation.setQuiet(true);
    const auto begin = std::chrono::steady_clock::now();
    int result = factorisation.factor(A);
    if (result == -3 && sigma == 0.0) {
        A.restoreMirror(pattern);
        const double scale = eigenvalueScale(pattern, A.data(), M);
        if (scale > 0.0) {
            sigma = -kRigidBodyShift * scale;
            std::cout << "The eigen analysis (simulate using eigen algorithm): the stiffness is singular to the factorisation (a pivot "
                         "below 1e-12 of its diagonal: the model can move as a rigid body or a mechanism, or its "
                         "stiffest parts are some 1e12 times its softest): solving with the shift "
                      << sigma << "\n";
            PageVector shifted(A.values);
            for (int r = 0; r < M.rows(); r++)
                for (long k = M.start[r]; k < M.start[r + 1]; k++)
                    shifted[pattern.find(r, M.columns[k])] -= sigma * M.values[k];
            A.values.swap(shifted);
            stiffnessSingular = true;
            result = factorisation.factor(A);
            // The factors of the shifted matrix stay usable: A keeps its
            // shifted values until the next assembly.
        }
    }
    if (result < 0) {
        std::cout << "The eigen analysis (simulate using eigen algorithm): the factorisation of K - shift M failed\n";
        return -1;
    }
    factorisation.announce(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), true);
    factorisedShift = sigma;
    factorisedScale = eigenvalueScale(pattern, A.data(), M);
    // The shifted stiffness's stored triangle, for the modes near zero of a
    // singular one: A's own values, taken over (A goes before the iteration
    // anyway), their second half given back; a regular one keeps none.
    shiftedStiffness.release();
    if (stiffnessSingular) {
        shiftedStiffness.values.swap(A.values);
        shiftedStiffness.mirrorDropped = A.mirrorDropped;
        shiftedStiffness.dropMirror(pattern);
        A.release();
    }
    return 0;
}

int BandArpackSolver::solve(int nev, bool generalized, bool findSmallest) {
    unresolvedFreeEquation = -1;
    if (!generalized) {
        std::cout << "The eigen analysis (simulate using eigen algorithm): only solves "
                     "generalized problem\n";
        return -1;
    }
    if (theSOE == nullptr) {
        std::cout << "WARNING: the eigen analysis (simulate using eigen algorithm):"
                  << " No LinearSOE object has been set\n";
        return -1;
    }
    const int n = theSOE->getNumEqn();
    // A failed solve leaves no results behind; the modes that can be read are
    // those this solve is asked for, whatever count the solver was made for.
    eigenvalues.clear();
    eigenvectors.clear();
    numMode = std::max(nev, 0);

    // The Lanczos method finds fewer modes than the system has equations:
    // a request it cannot meet is refused before any work space is taken.
    if (nev < 1) {
        std::cout << "The eigen analysis (simulate using eigen algorithm): " << nev << " modes asked for: at least one is needed.\n";
        return -1;
    }
    if (const long most = getNCV(n, nev); most * (most + 8) > INT_MAX) {
        std::cout << "The eigen analysis (simulate using eigen algorithm): " << nev
                  << " modes need a Lanczos work space beyond what the eigen solver can address; ask for fewer "
                     "modes.\n";
        return -1;
    }
    // Only the mass's rank of modes have finite frequencies, and the Lanczos
    // method finds fewer than that: more Lanczos vectors than the mass spans
    // break the search down. A request beyond it is refused before any work
    // space is taken.
    theSOE->prepareMassProduct();
    condensation.reset();
    if (!theSOE->condensed.empty()) {
        NonzeroRows K;
        if (theSOE->A.values.size() == static_cast<std::size_t>(theSOE->pattern.valueCount())) {
            if (theSOE->A.mirrorDropped) theSOE->A.restoreMirror(theSOE->pattern);
            K.take(theSOE->pattern, theSOE->A.data());
        }
        condensation = std::make_unique<Condensation>();
        condensation->owners = theSOE->condensedOwners;
        if (condensation->prepare(theSOE->condensed, K, theSOE->mass, n) < 0) {
            condensation.reset();
            return -1;
        }
    }
    // The mass the modes are sought with: where equations are condensed, the
    // kept equations' own, and the added mass on those that only it moves.
    const NonzeroRows& searched = condensation != nullptr ? condensation->Muu : theSOE->mass;
    const int added = condensation != nullptr ? condensation->massOnlyCondensed : 0;
    const int withMass = equationsWithMass(searched) + added;
    const int rank = massRank(searched) + added;
    if (nev >= rank && rank <= 1) {
        // No count of modes would do: the model needs more mass.
        std::cout << "The eigen analysis (simulate using eigen algorithm): " << nev << (nev == 1 ? " mode" : " modes") << " asked for, but ";
        if (n == 0)
            std::cout << "the model has no free DOF, so it has no mode. The eigen analysis is not run.\n";
        else if (rank == 0)
            std::cout << "none of the model's " << n << " free DOFs carries mass, so it has no mode of finite "
                      << "frequency. The eigen analysis is not run: give the model its "
                      << "mass (a mass_density of its elements, or add mass to node) before the eigen run.\n";
        else if (n == 1)
            std::cout << "the model has only 1 free DOF, so it has 1 mode, and the eigen solver's Lanczos search "
                      << "finds at least one mode fewer than the model has: none. The eigen analysis is not run: it "
                      << "needs at least two free DOFs that carry mass.\n";
        else
            std::cout << "the mass on the model's " << n << " free DOFs has rank 1 (" << withMass
                      << (withMass == 1 ? " DOF carries" : " DOFs carry")
                      << " mass), so the model has 1 mode of finite frequency, and the eigen solver's Lanczos "
                      << "search finds at least one mode fewer than the model has: none. The eigen analysis is not "
                      << "run: give mass to more DOFs (a mass_density of the elements, or "
                      << "add mass to node, rotational masses Imx, Imy, Imz included).\n";
        return -1;
    }
    if (nev >= rank) {
        std::cout << "The eigen analysis (simulate using eigen algorithm): " << nev << " modes asked for, but ";
        if (rank == n)
            std::cout << "the model has only " << n << " free DOFs";
        else
            std::cout << "the mass on the model's " << n << " free DOFs has rank " << rank << " (" << withMass
                      << (withMass == 1 ? " DOF carries" : " DOFs carry") << " mass"
                      << (withMass > rank ? ", some in fixed proportion to others" : "") << "), so the model has "
                      << rank << (rank == 1 ? " mode" : " modes") << " of finite frequency";
        std::cout << ": at most " << std::max(rank - 1, 0) << (rank == 2 ? " mode" : " modes")
                  << " can be found. The eigen analysis is not run: "
                  << "ask for at most " << std::max(rank - 1, 0) << " (number_of_modes)"
                  << (rank < n ? ", or give mass to more DOFs (rotational masses Imx, Imy, Imz of add mass)" : "")
                  << ". The eigen solver's Lanczos search finds at least one mode fewer than the model has.\n";
        return -1;
    }
    const int search = std::max(nev, std::min(nev + kLookAhead, rank - 1));
    const int ncv = getNCV(rank, search);
    const long lworkl = static_cast<long>(ncv) * (ncv + 8);
    const int ldv = n;
    const char* which = findSmallest ? "LM" : "SM";
    const char bmat[] = "G";
    const char howmny[] = "A";
    const double tol = 0.0;
    // The search starts from a vector of its own (info = 1), not from the
    // solver library's random one, whose seed goes on from call to call: a
    // model gives the same modes however many eigen runs came before it in
    // the process.
    int info = 1;
    int ido = 0;
    int iparam[11] = {0};
    int ipntr[11] = {0};
    iparam[0] = 1;
    iparam[2] = 1000;
    iparam[6] = 3;

    double sigma = 0.0;
    if (factorise(sigma) < 0) return -1;
    // The factors and the mass are all the iteration needs: A's memory goes
    // back before the iteration's work space is taken.
    theSOE->A.release();
    std::vector<double> v, workl, workd, d, z, resid;
    std::vector<int> select;
    try {
        v.resize(static_cast<std::size_t>(n) * ncv);
        workl.resize(static_cast<std::size_t>(lworkl) + 1);
        workd.resize(3 * static_cast<std::size_t>(n) + 1);
        d.resize(static_cast<std::size_t>(search));
        z.resize(static_cast<std::size_t>(n) * search);
        resid.resize(static_cast<std::size_t>(n));
        select.resize(static_cast<std::size_t>(ncv));
        fillStartingVector(resid);
    } catch (const std::bad_alloc&) {
        std::cout << "The eigen analysis (simulate using eigen algorithm): the memory for " << nev << " modes of " << n
                  << " DOFs could not be had; ask for fewer modes.\n";
        return -1;
    }
    std::vector<double> rhs(static_cast<std::size_t>(n));

    // The BLAS's threads for the search's own calls as for any other work
    // (parallel::BlasForWork): its largest, a product of the basis with a
    // vector, some 2 n ncv operations, thousands of them, each between two
    // substitutions. On smaller work the threads cost more in handing out and
    // waiting than they give: on OpenBLAS's OpenMP build the runtime's
    // threads spun between the calls, and a search of 8,820 equations on 16
    // threads took longer than on one on each build.
    std::optional<parallel::BlasForWork> searchBlas(std::in_place, 2.0 * n * ncv);
    while (true) {
        // A safe point: the eigenvalue search is the run's own loop, and a
        // request ends the run between its turns.
        stop_request::honour();
        {
            // A turn's own work (its orthogonalisations on the BLAS) is a
            // call the run cannot interrupt.
            const stop_request::LongCall call(searchCall);
            dsaupd_c(&ido, bmat, n, which, search, tol, resid.data(), ncv, v.data(), ldv, iparam, ipntr,
                     workd.data(), workl.data(), static_cast<int>(lworkl), &info);
        }
        if (ido != -1 && ido != 1 && ido != 2) break;
        double* x = workd.data() + ipntr[0] - 1;
        double* y = workd.data() + ipntr[1] - 1;
        if (ido == 2) {
            massProduct(x, y);
            continue;
        }
        // M x or M_eff x give the same kept rows of the solution (see
        // Condensation); its condensed rows are no part of the search.
        if (ido == -1)
            myMv(n, x, rhs.data());
        else
            myCopy(n, workd.data() + ipntr[2] - 1, rhs.data());
        if (factorisation.solve(rhs.data(), y) < 0) {
            std::cout << "The eigen analysis (simulate using eigen algorithm): the substitution " << (ido == -1 ? 1 : 2) << " of the eigen solver failed\n";
            return -1;
        }
        if (condensation != nullptr)
            for (int e : condensation->equations) y[e] = 0.0;
    }
    if (info < 0) {
        printSaupdError(info, iparam);
        return info;
    }
    if (info == 1) std::cout << "The eigen analysis (simulate using eigen algorithm): the eigen solver reached its maximum number of iterations." << "\n";
    if (info == 3)
        std::cout << "The eigen analysis (simulate using eigen algorithm): no shifts could be applied during implicit,"
                  << "Arnoldi update, try increasing NCV." << "\n";

    const int nconv = iparam[4];
    if (nconv < nev) {
        // Modes beyond the converged ones would be left unset: report failure.
        std::cout << "The eigen analysis (simulate using eigen algorithm): only " << nconv << " of the " << nev
                  << " requested modes converged\n";
        return -3;
    }
    // The modes from the basis: products of some 2 n ncv (modes) operations.
    searchBlas.reset();
    searchBlas.emplace(2.0 * n * ncv * search);
    {
        const stop_request::LongCall call(searchCall);
        dseupd_c(1, howmny, select.data(), d.data(), z.data(), n, sigma, bmat, n, which, search, tol, resid.data(),
                 ncv, v.data(), ldv, iparam, ipntr, workd.data(), workl.data(), static_cast<int>(lworkl), &info);
    }
    searchBlas.reset();
    if (info != 0) {
        printSeupdError(info);
        return info < 0 ? info : -info;
    }
    const std::size_t found = static_cast<std::size_t>(std::min(nconv, search));
    d.resize(found);
    z.resize(static_cast<std::size_t>(n) * found);
    if (checkModes(d, z, n, nev) < 0) return -1;
    if (settleNearZero(d, z, n, nev) < 0) return -1;
    // The modes beyond those asked for serve only a repeated eigenvalue of
    // the last one asked for: those that share it are kept for the basis of
    // its eigenspace, the others go. Each mode is given as every
    // eigenvector the solver gives (its pressures follow from it): the basis
    // of a repeated eigenvalue the one its eigenspace fixes, each signed by
    // its largest entry, in the order of the equations. The partners stay
    // (foundModes), for a caller that gives the shapes in another order of
    // entries, or with entries the equations do not hold, to fix them there
    // again.
    std::size_t partners = static_cast<std::size_t>(nev), sharing = static_cast<std::size_t>(nev) - 1;
    while (partners < d.size() && sameEigenvalue(d[partners], d[static_cast<std::size_t>(nev) - 1])) partners++;
    while (sharing > 0 && sameEigenvalue(d[sharing - 1], d[static_cast<std::size_t>(nev) - 1])) sharing--;
    if (partners == d.size()) warnOfCutEigenspace(d, z, n, nev, sharing, partners, rank, search);
    d.resize(partners);
    z.resize(static_cast<std::size_t>(n) * partners);
    fixEigenvectors(d, z.data(), static_cast<std::size_t>(n));
    for (std::size_t mode = 0; mode < d.size(); mode++) {
        if (condensation != nullptr && condensation->pressures(d[mode], z.data() + static_cast<std::size_t>(n) * mode) < 0) {
            std::cout << "The eigen analysis (simulate using eigen algorithm): the pressures of mode " << mode + 1
                      << " could not be solved for. No modes are given.\n";
            return -1;
        }
    }
    eigenvalues.assign(d.begin(), d.end());
    eigenvectors.swap(z);
    solvedSize = n;
    return 0;
}

int BandArpackSolver::checkModes(std::vector<double>& d, std::vector<double>& z, int n, int asked) {
    std::vector<double> b(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n)), r(static_cast<std::size_t>(n)),
        w(static_cast<std::size_t>(n));
    for (std::size_t mode = 0; mode < d.size(); mode++) {
        double* phi = z.data() + static_cast<std::size_t>(n) * mode;
        const double scale = d[mode] - factorisedShift;
        // A mode that came out as no number is the analysis's to name, with
        // the masses and stiffnesses beyond the solver's range.
        bool finite = std::isfinite(scale);
        for (int i = 0; i < n && finite; i++) finite = std::isfinite(phi[i]);
        if (!finite) continue;
        massProduct(phi, b.data());
        if (factorisation.solve(b.data(), y.data()) < 0) return -1;
        if (condensation != nullptr)
            for (int e : condensation->equations) y[e] = 0.0;
        // psi = (lambda - shift) (K - shift M)^-1 M phi is phi again for an
        // eigenpair; on the DOFs without mass it is what the others fix
        // there, whatever phi held (the search does not see those entries:
        // they have no mass). The residual psi - phi is measured with the
        // mass, which leaves them out as the condensation does, against
        // phi's own measure: for an eigenpair it is round-off of the
        // operator's application, whatever the eigenvalue.
        for (int i = 0; i < n; i++) r[i] = scale * y[i] - phi[i];
        massProduct(r.data(), w.data());
        double rr = 0.0, pp = 0.0, rp = 0.0;
        for (int i = 0; i < n; i++) {
            rr += r[i] * w[i];
            pp += phi[i] * b[i];
            rp += r[i] * b[i];
        }
        const double residual = pp > 0.0 ? std::sqrt(std::max(rr, 0.0) / pp) : std::numeric_limits<double>::infinity();
        if (std::isfinite(residual) && residual <= kModeResidual) {
            // The mode given is psi, with phi's measure.
            const double psiSquared = pp + 2.0 * rp + rr;
            const double keep = psiSquared > 0.0 ? std::sqrt(pp / psiSquared) : 1.0;
            for (int i = 0; i < n; i++) phi[i] = keep * scale * y[i];
            continue;
        }
        if (mode >= static_cast<std::size_t>(asked)) {
            // A mode beyond those asked for is left out, with those after it.
            d.resize(mode);
            z.resize(static_cast<std::size_t>(n) * mode);
            return 0;
        }
        std::cout << "The eigen analysis (simulate using eigen algorithm): mode " << mode + 1 << " (eigenvalue "
                  << d[mode] << " 1/s^2) does not satisfy K phi = lambda M phi (its residual, measured with the "
                  << "mass, is " << residual << " of the mode, where round-off makes at most " << kModeResidual
                  << "): ";
        // Condensed equations leave K and M unsymmetric by their coupling
        // alone; the condensed pencil was found symmetric.
        const double massApart = condensation == nullptr ? massAsymmetry() : 0.0;
        const double stiffnessApart = condensation == nullptr ? stiffnessAsymmetry : 0.0;
        if (stiffnessApart > kSymmetric || massApart > kSymmetric)
            std::cout << "the " << (stiffnessApart > kSymmetric ? "stiffness" : "mass")
                      << " is not symmetric (its entries and their mirrors differ by up to "
                      << std::max(stiffnessApart, massApart)
                      << " of its largest entry: an element whose tangent is not symmetric), and the eigen "
                         "solver's Lanczos search, which takes them for symmetric, finds no mode there. No modes "
                         "are given. Run a transient analysis and read the periods from it.\n";
        else
            std::cout << "the eigen solver's Lanczos search did not resolve it. No modes are given. Ask for fewer "
                         "modes (number_of_modes).\n";
        return -1;
    }
    return 0;
}

void BandArpackSolver::warnOfCutEigenspace(const std::vector<double>& d, const std::vector<double>& z, int n,
                                            int asked, std::size_t first, std::size_t partners, int rank,
                                            int search) {
    const std::size_t count = partners - first;
    const double lambda = d[static_cast<std::size_t>(asked) - 1];
    const bool allFound = static_cast<int>(d.size()) == rank - 1;
    std::size_t whole = 0;  // the eigenspace's dimension, where known
    if (allFound) {
        // The one mode left: a vector M-orthogonal to those found, in the
        // operator's range, twice taken through it and orthogonalised again,
        // which leaves round-off of the others' components far below it.
        std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n)),
            mx(static_cast<std::size_t>(n)), mz(static_cast<std::size_t>(n));
        fillStartingVector(x);
        auto apply = [&](std::vector<double>& from, std::vector<double>& to) {
            massProduct(from.data(), mx.data());
            if (factorisation.solve(mx.data(), to.data()) < 0) return false;
            if (condensation != nullptr)
                for (int e : condensation->equations) to[static_cast<std::size_t>(e)] = 0.0;
            return true;
        };
        auto orthogonalise = [&](std::vector<double>& v) {
            for (int pass = 0; pass < 2; ++pass)
                for (std::size_t j = 0; j < d.size(); ++j) {
                    const double* phi = z.data() + static_cast<std::size_t>(n) * j;
                    massProduct(phi, mz.data());
                    double pv = 0.0, pp = 0.0;
                    for (int i = 0; i < n; ++i) {
                        pv += mz[static_cast<std::size_t>(i)] * v[static_cast<std::size_t>(i)];
                        pp += mz[static_cast<std::size_t>(i)] * phi[i];
                    }
                    if (pp > 0.0)
                        for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] -= pv / pp * phi[i];
                }
        };
        if (!apply(x, y)) return;
        orthogonalise(y);
        if (!apply(y, x)) return;
        orthogonalise(x);
        if (!apply(x, y)) return;
        // x is the mode left, y = x / (lambda - shift) for it.
        massProduct(x.data(), mx.data());
        double xx = 0.0, xy = 0.0;
        for (int i = 0; i < n; ++i) {
            xx += x[static_cast<std::size_t>(i)] * mx[static_cast<std::size_t>(i)];
            xy += y[static_cast<std::size_t>(i)] * mx[static_cast<std::size_t>(i)];
        }
        if (!(xx > 0.0) || !(xy > 0.0)) return;
        const double left = factorisedShift + xx / xy;
        if (!sameEigenvalue(left, lambda)) return;
        whole = count + 1;
    } else if (count < 2) {
        // A mode of its own as far as the search went.
        return;
    }
    std::cout << "Warning: the eigen analysis (simulate using eigen algorithm): the eigenvalue " << lambda
              << " 1/s^2 of mode " << asked << ", the last asked for, is repeated, and ";
    if (whole > 0)
        std::cout << "the search found " << count << " of its " << whole << " modes: it finds at most " << rank - 1
                  << " modes of this model, one fewer than the " << rank << " it has, and the mode it cannot find "
                  << "shares this eigenvalue";
    else
        std::cout << "the search found " << count << " of its modes and none beyond them: it looks for " << search
                  << " modes (up to five beyond those asked for), so the eigenspace may hold more";
    std::cout << ". The modes of this eigenvalue written (";
    if (first + 1 == static_cast<std::size_t>(asked))
        std::cout << "mode " << asked;
    else
        std::cout << "modes " << first + 1 << " to " << asked;
    std::cout << ") are then any orthonormal combination of its modes, not the basis its whole eigenspace fixes "
                 "by the rule of docs/results.md (another thread count may give others). ";
    if (first > 0)
        std::cout << "Ask for " << first << (first == 1 ? " mode" : " modes") << " (number_of_modes), ending before it"
                  << (whole > 0 ? "" : ", or for more, for which the search looks farther") << ".\n";
    else
        std::cout << "Every mode asked for shares it: take them as a basis of its eigenspace, no other.\n";
}

double BandArpackSolver::massAsymmetry() const {
    const NonzeroRows& M = theSOE->mass;
    double largest = 0.0, apart = 0.0;
    for (int row = 0; row < M.rows(); row++)
        for (long k = M.start[row]; k < M.start[row + 1]; k++) {
            largest = std::max(largest, std::fabs(M.values[k]));
            apart = std::max(apart, std::fabs(M.values[k] - M.at(M.columns[k], row)));
        }
    return largest > 0.0 ? apart / largest : 0.0;
}

double BandArpackSolver::resolution(const double* phi) const {
    const SparsePattern& pattern = theSOE->pattern;
    const long* rowStart = pattern.rowStarts();
    const int* columns = pattern.columnIndices();
    double stiffness = 0.0;
    for (int k = 0; k < pattern.size(); k++) {
        const double pe = std::fabs(phi[pattern.equationAt(k)]);
        const double* triangle = shiftedStiffness.data();
        stiffness += std::fabs(triangle[rowStart[k]]) * pe * pe;
        for (long p = rowStart[k] + 1; p < rowStart[k + 1]; p++)
            stiffness += 2.0 * std::fabs(triangle[p]) * pe * std::fabs(phi[pattern.equationAt(columns[p])]);
    }
    std::vector<double> force(static_cast<std::size_t>(pattern.size()), 0.0);
    theSOE->mass.addProduct(phi, force.data());
    double inertia = 0.0;
    for (int i = 0; i < pattern.size(); i++) inertia += phi[i] * force[i];
    return inertia > 0.0 ? std::numeric_limits<double>::epsilon() * stiffness / inertia : 0.0;
}

int BandArpackSolver::freeEquationOf(const double* phi) const {
    const SparsePattern& pattern = theSOE->pattern;
    const long* rowStart = pattern.rowStarts();
    const double* triangle = shiftedStiffness.data();
    const NonzeroRows& M = theSOE->mass;
    double largest = 0.0;
    for (int k = 0; k < pattern.size(); k++) largest = std::max(largest, std::fabs(phi[pattern.equationAt(k)]));
    int free = -1;
    double freeAmplitude = 0.0;
    for (int k = 0; k < pattern.size(); k++) {
        const int e = pattern.equationAt(k);
        const double m = M.at(e, e);
        if (!(m > 0.0)) continue;
        // The stiffness's own diagonal: the shifted one less the shift's
        // part. A stiffness of a stable model is positive semi-definite, so a
        // zero diagonal leaves the whole row and column zero.
        const double shifted = triangle[rowStart[k]];
        const double stiffness = shifted + factorisedShift * m;
        if (std::fabs(stiffness) > 64.0 * std::numeric_limits<double>::epsilon() * std::fabs(shifted)) continue;
        const double amplitude = std::fabs(phi[e]);
        if (amplitude > 0.5 * largest && amplitude > freeAmplitude) {
            free = e;
            freeAmplitude = amplitude;
        }
    }
    return free;
}

int BandArpackSolver::settleNearZero(std::vector<double>& d, std::vector<double>& z, int n, int asked) {
    // A regular stiffness has no rigid-body mode, and its factor, whose
    // pivots keep 1e-12 of their diagonals, resolves every mode it gives.
    if (!stiffnessSingular) return 0;
    for (std::size_t mode = 0; mode < d.size(); mode++) {
        double& lambda = d[mode];
        if (!(std::fabs(lambda) <= kNearZeroEigenvalue * factorisedScale)) continue;
        const double within = resolution(z.data() + static_cast<std::size_t>(n) * mode);
        // Within its round-off of zero: a rigid-body mode.
        if (std::fabs(lambda) <= within) {
            lambda = 0.0;
            continue;
        }
        if (within <= kLostDigits * std::fabs(lambda)) continue;
        if (mode >= static_cast<std::size_t>(asked)) {
            // A mode beyond those asked for is left out, with those after it.
            d.resize(mode);
            z.resize(static_cast<std::size_t>(n) * mode);
            return 0;
        }
        // A mode that moves a DOF with mass and no stiffness at all (a node
        // that no element, spring or support holds) is a motion of no
        // frequency, which the shift alone stiffens: its DOF is named.
        const int free = freeEquationOf(z.data() + static_cast<std::size_t>(n) * mode);
        if (free >= 0) {
            unresolvedFreeEquation = free;
            std::cout << "The eigen analysis (simulate using eigen algorithm): mode " << mode + 1
                      << " moves a DOF that has mass but no stiffness at all (named below): nothing holds it, so "
                         "the mode is a free motion of zero frequency, whose eigenvalue ("
                      << lambda << " 1/s^2) the shifted solve gives only to round-off. No modes are given. Fix "
                         "that DOF, or join its node to an element or spring.\n";
            return -1;
        }
        std::cout << "The eigen analysis (simulate using eigen algorithm): mode " << mode + 1 << " cannot be resolved: the stiffnesses it "
                  << "moves are " << within / (std::numeric_limits<double>::epsilon() * std::fabs(lambda))
                  << " times its own (a soft part beside a link or penalty that much stiffer, summed with it in "
                     "the stiffness), so that double precision gives its eigenvalue "
                  << lambda << " 1/s^2 only to within " << within << " 1/s^2 ("
                  << 100.0 * within / std::fabs(lambda)
                  << " %), and the factorisation finds the stiffness singular. No modes are given. Bring the "
                     "stiffest parts of the model (penalty ties, stiff links) within about 1e13 of the softest.\n";
        return -1;
    }
    return 0;
}

void BandArpackSolver::releaseFactors() {
    factorisation.setPattern(nullptr);
    factorisedPattern = 0;
}

double BandArpackSolver::getEigenvalue(int mode) {
    if (mode < 1 || mode > std::max(numMode, foundModes())) {
        std::cout << "BandArpackSOE::getEigenvalue() - mode is out of range(1 - nev)";
        return -1.0;
    }
    if (eigenvalues.empty() || mode > static_cast<int>(eigenvalues.size())) {
        std::cout << "BandArpackSOE::getEigenvalue() - eigenvalues not yet determined";
        return -2.0;
    }
    return eigenvalues[mode - 1];
}

const Vector& BandArpackSolver::getEigenvector(int mode) {
    if (mode < 1 || mode > std::max(numMode, foundModes())) {
        std::cout << "BandArpackSOE::getEigenvector() - mode is out of range(1 - nev)";
        modeVector.Zero();
        return modeVector;
    }
    if (eigenvectors.empty() || mode > static_cast<int>(eigenvalues.size())) {
        std::cout << "BandArpackSOE::getEigenvalue() - eigenvectors not yet determined";
        modeVector.Zero();
        return modeVector;
    }
    const int n = solvedSize;
    if (modeVector.size() != n) modeVector = Vector(n);
    const double* from = eigenvectors.data() + static_cast<std::size_t>(n) * (mode - 1);
    for (int i = 0; i < n; i++) modeVector[i] = from[i];
    return modeVector;
}
