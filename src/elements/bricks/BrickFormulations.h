#ifndef VESK_ELEMENTS_BRICKS_BRICKFORMULATIONS_H
#define VESK_ELEMENTS_BRICKS_BRICKFORMULATIONS_H

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "domain/Element.h"
#include "domain/ParameterChecks.h"
#include "materials/nd/NDMaterialLT.h"
#include "numerics/SparseFactorisation.h"

// Formulations of the solid bricks. A formulation owns
//   - the unknowns at each node: its fields (solid displacement, pore
//     pressure, fluid displacement), their order and sizes, and so the element
//     DOF of (node, field, component): dof(a, field, c);
//   - the kernels that add one Gauss point's share to the element matrices and
//     vectors (stiffness, internal force, mass), written into column-major
//     storage with NEN * dofsPerNode rows that the element owns;
//   - Parameters: the constants an element of the formulation carries besides
//     its material (empty for the displacement formulation), with what a
//     statement gives of them: statementNumbers numbers after the material,
//     read by fromStatement, and the checks of their meaning (checks()).
// The solid brick template reads nothing else of it. A coupled formulation
// lists its extra fields after the displacement and reuses DisplacementBlock
// for the solid part, adding its own blocks beside it.

enum class BrickField { Displacement = 0, PorePressure = 1, FluidDisplacement = 2 };

// Where a field's components sit among a node's DOFs.
struct BrickFieldSlot {
    BrickField field;
    int offset;      // first DOF of the field at a node
    int components;  // block size
};

// A formulation's DOF layout: NDF DOFs per node, shared by its fields as the
// slots say; dof(a, field, c) is the element DOF of component c of the field
// at local node a (node by node, each node's DOFs in slot order).
template <int NDF, BrickFieldSlot... Slots>
struct BrickDofLayout {
    static constexpr int dofsPerNode = NDF;
    static constexpr BrickFieldSlot slots[] = {Slots...};

    static constexpr bool has(BrickField field) {
        for (const BrickFieldSlot& s : slots)
            if (s.field == field) return true;
        return false;
    }
    // The DOF of component c of a field among a node's DOFs.
    static constexpr int nodeDof(BrickField field, int component) {
        for (const BrickFieldSlot& s : slots)
            if (s.field == field) return s.offset + component;
        return -1;
    }
    static constexpr int dof(int node, BrickField field, int component) {
        return dofsPerNode * node + nodeDof(field, component);
    }
    static constexpr int blockSize(BrickField field) {
        for (const BrickFieldSlot& s : slots)
            if (s.field == field) return s.components;
        return 0;
    }
    // The slots fill the node's DOFs exactly, without overlap.
    static constexpr bool consistent() {
        int covered[NDF] = {};
        for (const BrickFieldSlot& s : slots)
            for (int c = 0; c < s.components; ++c) {
                if (s.offset + c < 0 || s.offset + c >= NDF) return false;
                ++covered[s.offset + c];
            }
        for (int d = 0; d < NDF; ++d)
            if (covered[d] != 1) return false;
        return true;
    }
    static_assert(consistent(), "the fields of a formulation fill its DOFs per node exactly");
};

// What one Gauss point hands to the kernels: global shape-function
// derivatives (in the element's arithmetic type Real), the shape functions,
// the weight times det J, and the number of nodes the element has. An element
// with fewer nodes than its node set's positions (the variable-node brick)
// lists its nodes first, in the order of their DOF blocks; its matrices then
// have NDF * nodes rows.
template <int NEN, class Real = double>
struct BrickPointGeometry {
    const Real (&dNdx)[NEN][3];
    const double (&N)[NEN];
    double wdetJ;
    int nodes = NEN;
};

// The solid-displacement block of any formulation whose nodes carry the three
// solid displacements at DOFs Offset, Offset+1, Offset+2 of NDF per node.
template <int NEN, int NDF, int Offset = 0>
struct DisplacementBlock {
    static constexpr int NDOF = NEN * NDF;
    static constexpr int dof(int a, int c) { return NDF * a + Offset + c; }

    // K(u_a,i ; u_b,m) += w sum_jl E(i,j,m,l) dN_a/dx_j dN_b/dx_l, with the
    // tangent E stored (i, j, k, l) at 27i + 9j + 3k + l, over the first
    // `nodes` nodes (K has NDF * nodes rows), all in the arithmetic type Real
    // of the element (w rounded to it). The displacement rows (a, i) are
    // numbered r = 3a + i here; T[m][l][r] holds sum over j of
    // E(i, j, m, l) dN_a/dx_j, so that the update of one column runs over
    // consecutive r (consecutive rows of K when the displacements are a node's
    // only DOFs).
    //
    // With Upper set (for a tangent with major symmetry, whose share is
    // symmetric) only the rows up to each column's own are added, rounded up
    // to whole blocks of B rows, so that the loop runs over blocks of fixed
    // length: the upper triangle and a few entries below it, which the caller
    // overwrites when it mirrors the upper triangle once all points are in. A
    // block fills whole 16-byte vectors where the row count allows: six rows
    // (two nodes) of doubles, eight rows of floats; else one node.
    template <bool Upper = false, class Real>
    static void addStiffness(const Real (&dNdx)[NEN][3], double weight, const Real* E, Real* K, int nodes = NEN) {
        const int R = 3 * nodes;
        const long ndof = static_cast<long>(NDF) * nodes;
        const Real w = static_cast<Real>(weight);
        Real T[3][3][3 * NEN];
        formContractions(dNdx, E, T, R);
        auto columns = [&]<int B>() {
            for (int b = 0; b < nodes; ++b) {
                for (int m = 0; m < 3; ++m) {
                    Real* column = K + dof(b, m) * ndof;
                    const Real d0 = dNdx[b][0], d1 = dNdx[b][1], d2 = dNdx[b][2];
                    if constexpr (NDF == 3 && Offset == 0) {
                        const int rows = Upper ? std::min(R, (3 * b + m + B) / B * B) : R;
                        for (int r0 = 0; r0 < rows; r0 += B)
                            for (int r = r0; r < r0 + B; ++r)
                                column[r] += w * (T[m][0][r] * d0 + T[m][1][r] * d1 + T[m][2][r] * d2);
                    } else {
                        // Node by node: the rows of node a's displacements
                        // are dof(a, 0) to dof(a, 2), the rows 3a to 3a + 2
                        // of T.
                        const int lastNode = Upper ? b : nodes - 1;
                        for (int a = 0; a <= lastNode; ++a) {
                            Real* rows = column + dof(a, 0);
                            const int components = Upper && a == b ? m + 1 : 3;
                            for (int i = 0; i < components; ++i) {
                                const int r = 3 * a + i;
                                rows[i] += w * (T[m][0][r] * d0 + T[m][1][r] * d1 + T[m][2][r] * d2);
                            }
                        }
                    }
                }
            }
        };
        if (sizeof(Real) == 4 && R % 8 == 0)
            columns.template operator()<8>();
        else if (R % 6 == 0)
            columns.template operator()<6>();
        else
            columns.template operator()<3>();
    }

    // T[m][l][r] = E(i, 0, m, l) dN_a/dx_0 + E(i, 1, m, l) dN_a/dx_1 +
    // E(i, 2, m, l) dN_a/dx_2 for the rows r = 3a + i < R. In double
    // arithmetic the rows go in pairs: the coefficients of a pair repeat
    // every six rows (two nodes), so each (m, l) runs over pairs of
    // consecutive rows with its three coefficient pairs in registers (the
    // same sums in the same order as row by row).
    template <class Real>
    static void formContractions(const Real (&dNdx)[NEN][3], const Real* E, Real (&T)[3][3][3 * NEN], int R) {
        if constexpr (std::is_same_v<Real, double>) {
            if (R % 6 == 0) {
                using Pair = double __attribute__((vector_size(16)));
                Pair d[3][3 * NEN / 2];
                for (int r = 0; r < R; r += 2)
                    for (int j = 0; j < 3; ++j) d[j][r / 2] = Pair{dNdx[r / 3][j], dNdx[(r + 1) / 3][j]};
                for (int m = 0; m < 3; ++m)
                    for (int l = 0; l < 3; ++l) {
                        // c[j][p]: the coefficients of pair p of a group of six rows.
                        Pair c[3][3];
                        for (int j = 0; j < 3; ++j) {
                            const double e0 = E[9 * j + 3 * m + l], e1 = E[27 + 9 * j + 3 * m + l],
                                         e2 = E[54 + 9 * j + 3 * m + l];
                            c[j][0] = Pair{e0, e1};
                            c[j][1] = Pair{e2, e0};
                            c[j][2] = Pair{e1, e2};
                        }
                        double* t = T[m][l];
                        for (int q = 0; q < R / 2; q += 3)
                            for (int p = 0; p < 3; ++p) {
                                const Pair v = c[0][p] * d[0][q + p] + c[1][p] * d[1][q + p] + c[2][p] * d[2][q + p];
                                __builtin_memcpy(t + 2 * (q + p), &v, sizeof v);
                            }
                    }
                return;
            }
        }
        for (int a = 0; a < R / 3; ++a)
            for (int i = 0; i < 3; ++i)
                for (int m = 0; m < 3; ++m)
                    for (int l = 0; l < 3; ++l)
                        T[m][l][3 * a + i] = E[27 * i + 3 * m + l] * dNdx[a][0] + E[27 * i + 9 + 3 * m + l] * dNdx[a][1] +
                                             E[27 * i + 18 + 3 * m + l] * dNdx[a][2];
    }

    // P(u_a,i) += w sum_j sigma(i, j) dN_a/dx_j, in the arithmetic type Real.
    template <class Real, class Stress>
    static void addInternalForce(const Real (&dNdx)[NEN][3], double weight, const Stress& sigma, Real* P,
                                 int nodes = NEN) {
        const Real w = static_cast<Real>(weight);
        Real s[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) s[i][j] = static_cast<Real>(sigma(i, j));
        for (int a = 0; a < nodes; ++a)
            for (int i = 0; i < 3; ++i)
                P[dof(a, i)] += w * (s[i][0] * dNdx[a][0] + s[i][1] * dNdx[a][1] + s[i][2] * dNdx[a][2]);
    }

    // M(u_a,c ; u_b,c) += m N_a N_b, with m the density times the point's
    // weight times det J.
    static void addMass(const double (&N)[NEN], double m, double* M, int nodes = NEN) {
        const long ndof = static_cast<long>(NDF) * nodes;
        double mN[NEN];
        for (int a = 0; a < nodes; ++a) mN[a] = m * N[a];
        for (int b = 0; b < nodes; ++b)
            for (int c = 0; c < 3; ++c) {
                double* column = M + dof(b, c) * ndof;
                for (int a = 0; a < nodes; ++a) column[dof(a, c)] += mN[a] * N[b];
            }
    }

    // P += M acc for the mass matrix addMass forms with the same m and N, at
    // the cost of interpolating the nodes' accelerations acc[a][c] to the
    // point and spreading the point's inertia back to the nodes.
    static void addInertia(const double (&N)[NEN], double m, const double (&acc)[NEN][3], double* P,
                           int nodes = NEN) {
        double a[3] = {0.0, 0.0, 0.0};
        for (int b = 0; b < nodes; ++b)
            for (int c = 0; c < 3; ++c) a[c] += N[b] * acc[b][c];
        for (int n = 0; n < nodes; ++n) {
            const double mN = m * N[n];
            for (int c = 0; c < 3; ++c) P[dof(n, c)] += mN * a[c];
        }
    }

    // Symmetric strain of the nodal displacement values u[a][k].
    template <class Real, class Strain>
    static void strain(const Real (&dNdx)[NEN][3], const Real (&u)[NEN][3], Strain& e, int nodes = NEN) {
        for (int i = 0; i < 3; ++i)
            for (int j = i; j < 3; ++j) {
                Real sum = 0;
                for (int a = 0; a < nodes; ++a) sum += dNdx[a][i] * u[a][j] + dNdx[a][j] * u[a][i];
                e(i, j) = e(j, i) = Real(0.5) * sum;
            }
    }
};

// The kernels of a formulation made of the displacement block alone, over
// any layout that holds the three solid displacements. A coupled formulation
// derives from it with its own layout and adds its blocks to each kernel.
struct NoBrickParameters {
    static constexpr int statementNumbers = 0;
};

template <class Layout, class ParametersType = NoBrickParameters>
struct DisplacementKernels : Layout {
    // The constants an element carries besides its material.
    using Parameters = ParametersType;
    // Whether the formulation adds blocks of its own beside the solid one
    // (pore-fluid coupling, permeability, compressibility).
    static constexpr bool coupled = false;
    // What getObjectSize counts of the element's own storage: its square
    // element matrices and its constant vectors' entries.
    static constexpr int objectSizeMatrices = 2;
    static constexpr int objectSizeConstants = 0;

    // Mass density of the element: the material's.
    template <class Material>
    static double density(const Parameters&, const Material& material) {
        return material.getRho();
    }
    // True, after the messages of a class named name, when the constants
    // cannot make an element; the displacement formulation has none.
    static bool refused(const Parameters&, const char* /*name*/) { return false; }

    template <int NEN>
    using Solid = DisplacementBlock<NEN, Layout::dofsPerNode, Layout::nodeDof(BrickField::Displacement, 0)>;

    // The kernels take the material of either interface and work in the
    // element's arithmetic type Real (that of its point geometry and of the
    // material's tangent). addStiffness reads the material's tangent alone
    // (getTangentTensor): the initial stiffness passes a view that answers
    // the material's initial tangent there.
    template <int NEN, class Real, class Material>
    static void addStiffness(const Parameters&, const BrickPointGeometry<NEN, Real>& p, const Material& material,
                             Real* K) {
        Solid<NEN>::addStiffness(p.dNdx, p.wdetJ, material.getTangentTensor().data(), K, p.nodes);
    }
    // The upper triangle of the same share, for a tangent with major
    // symmetry (see DisplacementFormulation).
    template <int NEN, class Real, class Material>
    static void addStiffnessUpper(const Parameters&, const BrickPointGeometry<NEN, Real>& p, const Material& material,
                                  Real* K) {
        Solid<NEN>::template addStiffness<true>(p.dNdx, p.wdetJ, material.getTangentTensor().data(), K, p.nodes);
    }
    // Whether the material's tangent has major symmetry, E(i,j,k,l) =
    // E(k,l,i,j), to the last bit.
    template <class Material>
    static bool majorSymmetric(const Material& material) {
        const auto* E = material.getTangentTensor().data();
        for (int ij = 0; ij < 9; ++ij)
            for (int kl = ij + 1; kl < 9; ++kl)
                if (E[9 * ij + kl] != E[9 * kl + ij]) return false;
        return true;
    }
    template <int NEN, class Real, class Material>
    static void addInternalForce(const Parameters&, const BrickPointGeometry<NEN, Real>& p, const Material& material,
                                 Real* P) {
        Solid<NEN>::addInternalForce(p.dNdx, p.wdetJ, material.getStressTensor(), P, p.nodes);
    }
    // m: the material's density times the point's weight times det J.
    template <int NEN, class Real>
    static void addMass(const Parameters&, const BrickPointGeometry<NEN, Real>& p, double m, double* M) {
        Solid<NEN>::addMass(p.N, m, M, p.nodes);
    }
    template <int NEN, class Real>
    static void addInertia(const Parameters&, const BrickPointGeometry<NEN, Real>& p, double m,
                           const double (&acc)[NEN][3], double* P) {
        Solid<NEN>::addInertia(p.N, m, acc, P, p.nodes);
    }
    // The kinetic energy density of a point whose solid moves at vs (and
    // whose pore fluid at vf, where the formulation has a fluid
    // displacement), rho the element's density: the mass the formulation
    // forms, on the velocities it moves.
    static double kineticEnergyDensity(const Parameters&, double rho, const double (&vs)[3], const double (&)[3]) {
        return 0.5 * rho * (vs[0] * vs[0] + vs[1] * vs[1] + vs[2] * vs[2]);
    }
};

// Displacement formulation (u): the three solid displacements per node. Where
// every point's tangent has major symmetry its displacement block is
// symmetric, so the brick forms the upper triangle and mirrors it (half the
// work); a coupled formulation says the same of its displacement block, and
// the brick adds the coupled blocks after the mirror.
struct DisplacementFormulation
    : DisplacementKernels<BrickDofLayout<3, BrickFieldSlot{BrickField::Displacement, 0, 3}>> {
    static constexpr bool mirrorsSymmetricStiffness = true;
};

// ---------------------------------------------------------------- u-p
// The pore-pressure blocks of a formulation whose nodes carry the three solid
// displacements at DOFs UOffset to UOffset + 2 and the pore pressure at DOF
// POffset of NDF per node. With N_a the shape functions and k = diag(k_x,
// k_y, k_z) the permeability (a velocity over a unit weight, m^3 s/kg), the
// element integrals are
//   Ms(a, b)   = int N_a N_b dV                        (mass tensor)
//   Q(a, i, b) = int dN_a/dx_i N_b dV                  (coupling tensor)
//   H(a, b)    = int sum_i k_i dN_a/dx_i dN_b/dx_i dV  (permeability tensor)
// and the blocks placed from them, rows first (u: displacement, p: pressure):
//   stiffness  u-p: -alpha Q(a, i, b)      p-p: H(a, b)
//   damping    p-u: alpha Q(b, j, a)       p-p: S Ms(a, b)
// with the storage coefficient S = (alpha - n) / K_s + n / K_f. So the solid
// carries the total stress sigma' - alpha p (p positive in compression), and
// the fluid balance is alpha Q^T du/dt + S Ms dp/dt + H p = the flux loads
// (Biot's: the pore volume changes by alpha times the skeleton's). The same
// alpha enters both couplings, with -1 in the stiffness and +1 in the damping.
template <int NEN>
struct PorePressureTensors {
    double Ms[NEN][NEN] = {};
    double Q[NEN][3][NEN] = {};
    double H[NEN][NEN] = {};

    // One Gauss point's share of the three integrals (w: weight times det J)
    // over the first `nodes` nodes. Ms and H are formed on and above the
    // diagonal and mirrored, so that they are symmetric to the last bit.
    void add(const double (&dNdx)[NEN][3], const double (&N)[NEN], double w, const double (&k)[3],
             int nodes = NEN) {
        for (int a = 0; a < nodes; ++a) {
            const double wNa = w * N[a];
            const double kd[3] = {w * k[0] * dNdx[a][0], w * k[1] * dNdx[a][1], w * k[2] * dNdx[a][2]};
            for (int b = a; b < nodes; ++b) {
                const double m = wNa * N[b], h = kd[0] * dNdx[b][0] + kd[1] * dNdx[b][1] + kd[2] * dNdx[b][2];
                Ms[a][b] += m;
                H[a][b] += h;
                if (b == a) continue;
                Ms[b][a] += m;
                H[b][a] += h;
            }
            for (int i = 0; i < 3; ++i) {
                const double wd = w * dNdx[a][i];
                for (int b = 0; b < nodes; ++b) Q[a][i][b] += wd * N[b];
            }
        }
    }
};

template <int NEN, int NDF, int UOffset, int POffset>
struct PorePressureBlock {
    static constexpr int u(int a, int i) { return NDF * a + UOffset + i; }
    static constexpr int p(int a) { return NDF * a + POffset; }

    // The u-p and p-p blocks of the stiffness into K (column-major, NDF *
    // nodes rows).
    static void placeStiffness(double alpha, const PorePressureTensors<NEN>& T, double* K, int nodes = NEN) {
        const long ndof = static_cast<long>(NDF) * nodes;
        for (int b = 0; b < nodes; ++b) {
            double* column = K + p(b) * ndof;
            for (int a = 0; a < nodes; ++a) {
                for (int i = 0; i < 3; ++i) column[u(a, i)] = -alpha * T.Q[a][i][b];
                column[p(a)] = T.H[a][b];
            }
        }
    }

    // The p-u and p-p blocks of the damping into C (column-major, NDF *
    // nodes rows).
    static void placeDamping(double alpha, double storage, const PorePressureTensors<NEN>& T, double* C,
                             int nodes = NEN) {
        const long ndof = static_cast<long>(NDF) * nodes;
        for (int b = 0; b < nodes; ++b) {
            for (int j = 0; j < 3; ++j) {
                double* column = C + u(b, j) * ndof;
                for (int a = 0; a < nodes; ++a) column[p(a)] = alpha * T.Q[b][j][a];
            }
            double* column = C + p(b) * ndof;
            for (int a = 0; a < nodes; ++a) column[p(a)] = storage * T.Ms[a][b];
        }
    }

    // One point's share of the flow that a body acceleration b drives through
    // the pressure DOFs: F(p_a) += w rho_f sum_i dN_a/dx_i k_i b_i.
    static void addFlowLoad(const double (&dNdx)[NEN][3], double w, double rho_f, const double (&k)[3],
                            const double (&b)[3], double* F, int nodes = NEN) {
        const double kb[3] = {w * rho_f * k[0] * b[0], w * rho_f * k[1] * b[1], w * rho_f * k[2] * b[2]};
        for (int a = 0; a < nodes; ++a) F[p(a)] += dNdx[a][0] * kb[0] + dNdx[a][1] * kb[1] + dNdx[a][2] * kb[2];
    }
};

// The nine constants of a u-p element, in the order of its commands.
struct PorousMediumConstants {
    double porosity = 0.0;
    double alpha = 1.0;
    double rho_s = 0.0;
    double rho_f = 0.0;
    double k[3] = {0.0, 0.0, 0.0};  // k_x, k_y, k_z
    double K_s = 0.0;
    double K_f = 0.0;

    // As a restart record stores them: k_x, k_y, k_z, porosity, alpha, rho_s,
    // rho_f, K_s, K_f.
    static constexpr int count = 9;
    void write(double (&v)[count]) const {
        const double values[count] = {k[0], k[1], k[2], porosity, alpha, rho_s, rho_f, K_s, K_f};
        std::copy(values, values + count, v);
    }
    void read(const double (&v)[count]) {
        k[0] = v[0], k[1] = v[1], k[2] = v[2];
        porosity = v[3], alpha = v[4], rho_s = v[5], rho_f = v[6], K_s = v[7], K_f = v[8];
    }

    // As a statement gives them: porosity, alpha, rho_s, rho_f, k_x, k_y,
    // k_z, K_s, K_f.
    static constexpr int statementNumbers = 9;
    static PorousMediumConstants fromStatement(const double* v) {
        PorousMediumConstants c;
        c.porosity = v[0];
        c.alpha = v[1];
        c.rho_s = v[2];
        c.rho_f = v[3];
        c.k[0] = v[4];
        c.k[1] = v[5];
        c.k[2] = v[6];
        c.K_s = v[7];
        c.K_f = v[8];
        return c;
    }
    // The constants that have a meaning: a porosity strictly between 0 and
    // 1; a Biot coefficient from the porosity up to 1 (alpha = 1 - K / K_s
    // is at most 1, and below the porosity the grains' storage
    // (alpha - porosity) / K_s and the skeleton's share alpha - porosity of
    // the pore pressure would be negative); no negative density; a positive
    // permeability and positive bulk moduli (a zero leaves the pressure block
    // singular, the storage coefficient divides by the moduli). The brick's
    // class refuses the zeros as well, for a record read back.
    ParameterChecks checks() const {
        ParameterChecks c;
        c.require(porosity > 0.0 && porosity < 1.0, "porosity", porosity, "must lie between 0 and 1", "",
                  "the porosity is the pores' share of the volume, which both phases fill: at 0 no fluid fills "
                  "the element (its share porosity / K_f of the storage, its mass and, in the u-p-U form, its drag "
                  "porosity^2 / k vanish, leaving the fluid's degrees of freedom without stiffness), and at 1 no "
                  "skeleton is left to carry the effective stress");
        std::ostringstream biot;
        biot << "must lie from the porosity (" << porosity
             << ") up to 1: the Biot coefficient 1 - K / K_s (K the skeleton's bulk modulus) is at most 1, 1 for "
                "grains far stiffer than the skeleton, and below the porosity the grains' storage (alpha - "
                "porosity) / K_s would be negative";
        c.require(alpha >= porosity && alpha <= 1.0, "alpha", alpha, biot.str())
            .notNegative("rho_s", rho_s, " kg/m^3",
                         "the grains' density weighs their share (1 - porosity) of the mixture's mass and of the "
                         "body forces; a negative mass makes the mass matrix indefinite, and 0 (no inertia of the "
                         "grains) is taken")
            .notNegative("rho_f", rho_f, " kg/m^3",
                         "the fluid's density weighs its share porosity of the mixture's mass, of the body forces "
                         "and of the flow's gravity term; a negative mass makes the mass matrix indefinite, and 0 "
                         "(a fluid without inertia) is taken");
        // A zero is refused by the formulation, in its own words.
        const char* const permeability =
            "a permeability is the flow that a pressure gradient drives down it, which a negative value turns "
            "against the gradient";
        const char* const modulus =
            "the storage coefficient (alpha - porosity) / K_s + porosity / K_f divides by it (grains or water "
            "taken as incompressible take a large modulus, 1e20*Pa)";
        c.require(k[0] >= 0.0, "k_x", k[0], "must not be negative", " m^3*s/kg", permeability)
            .require(k[1] >= 0.0, "k_y", k[1], "must not be negative", " m^3*s/kg", permeability)
            .require(k[2] >= 0.0, "k_z", k[2], "must not be negative", " m^3*s/kg", permeability)
            .require(K_s > 0.0, "K_s", K_s, "must be positive", " Pa", modulus)
            .require(K_f > 0.0, "K_f", K_f, "must be positive", " Pa", modulus);
        return c;
    }

    // Mass density of the mixture.
    double density() const { return (1.0 - porosity) * rho_s + porosity * rho_f; }
    // Storage coefficient of the grains and the pore fluid, 1/Pa.
    double storage() const { return (alpha - porosity) / K_s + porosity / K_f; }
};

// What the coupled formulations share over their own DOF layouts: the nine
// constants, the refusal of those that make no element, and the element
// storage counted by getObjectSize. Their solid block is the displacement
// formulation's; their pore-fluid blocks are formed once per element (they
// depend on the geometry and the constants only) and kept.
template <class Layout>
struct PorousMediumKernels : DisplacementKernels<Layout, PorousMediumConstants> {
    using Parameters = PorousMediumConstants;
    static constexpr bool coupled = true;
    static constexpr bool mirrorsSymmetricStiffness = true;
    // Its matrices M, C, KFluid and the stored stiffness, and the three
    // permeabilities.
    static constexpr int objectSizeMatrices = 4;
    static constexpr int objectSizeConstants = 3;

    // The mixture's density: what the brick tests before it forms a mass.
    static double density(const Parameters& c, const NDMaterialLT&) { return c.density(); }

    // A zero permeability (the formulation's flow terms have no value
    // without it: withoutPermeability says why) or a zero bulk modulus (the
    // storage coefficient divides by both).
    static bool permeabilityRefused(const Parameters& c) { return c.k[0] == 0.0 || c.k[1] == 0.0 || c.k[2] == 0.0; }
    // The first zero permeability as the statement's refusal names it, with
    // the formulation's cause; passes when none is zero.
    template <class Formulation>
    static ParameterChecks zeroPermeabilityChecks(const Parameters& c) {
        ParameterChecks checks;
        const char* const names[3] = {"k_x", "k_y", "k_z"};
        for (int i = 0; i < 3; ++i)
            checks.require(c.k[i] != 0.0, names[i], c.k[i], Formulation::withoutPermeability, " m^3*s/kg");
        return checks;
    }
    static bool bulkModulusRefused(const Parameters& c) { return c.K_s == 0.0 || c.K_f == 0.0; }
    // `name` is the class's: the message names its statement's type (and
    // is formed only for a refusal, off the forming's path).
    static bool refused(const Parameters& c, const char* name) {
        if (permeabilityRefused(c))
            std::cerr << elementStatementType(name) << ": the permeability (k_x, k_y or k_z) is zero\n";
        if (bulkModulusRefused(c))
            std::cerr << elementStatementType(name) << ": the solid or the fluid bulk modulus is zero\n";
        return permeabilityRefused(c) || bulkModulusRefused(c);
    }
};

// u-p formulation: the three solid displacements and the pore pressure at
// every node (4 DOFs). Its displacement block carries the mixture density
// and takes a face pressure whole (the rows balance the total stress); the
// pore-pressure blocks are those above.
struct UpFormulation : PorousMediumKernels<BrickDofLayout<4, BrickFieldSlot{BrickField::Displacement, 0, 3},
                                                         BrickFieldSlot{BrickField::PorePressure, 3, 1}>> {
    // The pore-pressure rows carry the flow k_i times its integrals H_i:
    // in a static step they are that flow alone.
    static constexpr const char* withoutPermeability =
        "is zero: the permeability (kx/ky/kz) is zero! The pore-pressure rows of a static step are the flow it "
        "drives and nothing else, a singular system without it. A layer nearly impervious takes a small "
        "permeability, such as 1e-30*m^3*s/kg, which a static step takes; a transient step hardly drains such a "
        "layer (c_v dt / h^2 far below 1/6, c_v = k E_oed the consolidation coefficient, dt the step, h the "
        "bricks' size), and these bricks, which carry the pore pressure at the nodes of the displacements, then "
        "show pore pressures alternating from node to node: where they matter, give the layer a permeability, a "
        "first step and bricks for which c_v dt / h^2 is about 1/6 or more (docs/guide.md, \"A sudden load on u-p "
        "bricks\")";
    // Why the pore-pressure rows may be singular for permeabilities too far
    // apart, in words, or "" when they are not. The rows hold sum_i k_i H_i
    // (H_i the integrals of the shape functions' derivatives along i): a
    // pressure that changes only along the directions of the smaller
    // permeabilities meets their terms alone, and where those are below
    // the factorisation's singular pivot ratio of the largest (1e-12; the
    // round-off of doubles is 2.2e-16), that change is held by nothing but
    // fixed pore pressures.
    static std::string permeabilitySpread(const Parameters& c) {
        static const char* const names[3] = {"k_x", "k_y", "k_z"};
        static const char* const axes[3] = {"x", "y", "z"};
        const double ratio = 1.0 / SparseFactorisation::singularPivotRatio;  // 1e12, as the texts say
        const int largest = static_cast<int>(std::max_element(c.k, c.k + 3) - c.k);
        std::vector<int> lost;
        for (int i = 0; i < 3; ++i)
            if (c.k[i] * ratio < c.k[largest]) lost.push_back(i);
        if (lost.empty()) return {};
        std::ostringstream text;
        const auto listed = [&](const char* const* words, const char* sep) {
            std::string out;
            for (std::size_t i = 0; i < lost.size(); ++i)
                out += (i == 0 ? "" : sep) + std::string(words[lost[i]]);
            return out;
        };
        text << names[largest] << " = " << c.k[largest] << " m^3*s/kg is more than 1e12 times ";
        for (std::size_t i = 0; i < lost.size(); ++i)
            text << (i == 0 ? "" : " and ") << names[lost[i]] << " = " << c.k[lost[i]] << " m^3*s/kg";
        text << ": in the pore-pressure rows the flow along " << listed(axes, " and ") << " is below "
             << SparseFactorisation::singularPivotRatio << " of the flow along " << axes[largest]
             << ", a share the factorisation does not tell from none, so a change of the pore pressure along "
             << listed(axes, " and ") << " is held by fixed pore pressures alone";
        return text.str();
    }
    // The cause told of a singular pore pressure at its node, with the way on.
    static std::string singularPressureCause(const Parameters& c) {
        const std::string spread = permeabilitySpread(c);
        if (spread.empty()) return {};
        return spread +
               ". Give permeabilities within 1e12 of each other (a direction meant to drain freely takes one some 1e6 "
               "times the others), or fix the pore pressure where the change would be free (fix node No N dofs p;)";
    }
    template <int NEN>
    using Fluid = PorePressureBlock<NEN, dofsPerNode, nodeDof(BrickField::Displacement, 0),
                                    nodeDof(BrickField::PorePressure, 0)>;

    // The pore-pressure blocks, placed from the brick's integrals.
    template <int NEN>
    static void placeFluidStiffness(const Parameters& c, const PorePressureTensors<NEN>& T, double* K, int nodes) {
        Fluid<NEN>::placeStiffness(c.alpha, T, K, nodes);
    }
    template <int NEN>
    static void placeDamping(const Parameters& c, const PorePressureTensors<NEN>& T, double* C, int nodes) {
        Fluid<NEN>::placeDamping(c.alpha, c.storage(), T, C, nodes);
    }
    // The flow that a body acceleration b drives through the pore fluid.
    template <int NEN>
    static void addFlowLoad(const Parameters& c, const double (&dNdx)[NEN][3], double w, const double (&b)[3],
                            double* F, int nodes) {
        Fluid<NEN>::addFlowLoad(dNdx, w, c.rho_f, c.k, b, F, nodes);
    }
};

// ---------------------------------------------------------------- u-p-U
// The blocks of a formulation whose nodes carry the solid displacement u
// (DOFs UOffset to UOffset + 2), the pore pressure p (DOF POffset) and the
// fluid displacement U (DOFs FOffset to FOffset + 2) of NDF per node. With the
// integrals Ms(a, b) and G(a, i, b) = Q(a, i, b) of PorePressureTensors, n the
// porosity and S the storage coefficient, the blocks are, rows first:
//   stiffness  u-p and p-u: -(alpha - n) G     U-p and p-U: -n G
//              p-p: -S Ms
//   damping    u-u and U-U: n^2 / k_i Ms,      u-U and U-u: -n^2 / k_i Ms
//              (direction i with itself only: the drag between the phases)
//   mass       u-u: (1 - n) rho_s Ms,  U-U: n rho_f Ms
// So the solid carries sigma' - (alpha - n) p and the fluid -n p (p positive
// in compression), the pressure follows from the volume changes of both
// phases, (alpha - n) div u + n div U + S p = 0, and equal solid and fluid
// velocities meet no drag. Every block is symmetric, and so is the element's
// matrix wherever its solid block is.
template <int NEN, int NDF, int UOffset, int POffset, int FOffset>
struct FluidDisplacementBlock {
    static constexpr int u(int a, int i) { return NDF * a + UOffset + i; }
    static constexpr int p(int a) { return NDF * a + POffset; }
    static constexpr int U(int a, int i) { return NDF * a + FOffset + i; }

    // The couplings of both displacements with the pressure and the p-p
    // block into K (column-major, NDF * nodes rows).
    static void placeStiffness(double alpha, double porosity, double storage, const PorePressureTensors<NEN>& T,
                               double* K, int nodes = NEN) {
        const long ndof = static_cast<long>(NDF) * nodes;
        auto at = [&](int row, int column) -> double& { return K[column * ndof + row]; };
        for (int a = 0; a < nodes; ++a)
            for (int b = 0; b < nodes; ++b) {
                for (int i = 0; i < 3; ++i) {
                    const double solid = -(alpha - porosity) * T.Q[a][i][b], fluid = -porosity * T.Q[a][i][b];
                    at(u(a, i), p(b)) = at(p(b), u(a, i)) = solid;
                    at(U(a, i), p(b)) = at(p(b), U(a, i)) = fluid;
                }
                at(p(a), p(b)) = -storage * T.Ms[a][b];
            }
    }

    // The drag n^2 k^-1 between the phases into C (column-major, NDF * nodes
    // rows).
    static void placeDamping(double porosity, const double (&k)[3], const PorePressureTensors<NEN>& T, double* C,
                             int nodes = NEN) {
        const long ndof = static_cast<long>(NDF) * nodes;
        auto at = [&](int row, int column) -> double& { return C[column * ndof + row]; };
        for (int i = 0; i < 3; ++i) {
            const double drag = porosity * porosity / k[i];
            for (int a = 0; a < nodes; ++a)
                for (int b = 0; b < nodes; ++b) {
                    const double c = drag * T.Ms[a][b];
                    at(u(a, i), u(b, i)) = at(U(a, i), U(b, i)) = c;
                    at(u(a, i), U(b, i)) = at(U(b, i), u(a, i)) = -c;
                }
        }
    }
};

// u-p-U formulation: the three solid displacements, the pore pressure and the
// three fluid displacements at every node (7 DOFs, in this order). Its solid
// block is the displacement formulation's; each phase has its own mass; the
// pressure, coupling and drag blocks above are formed once per element and
// kept. A surface pressure acts wholly on the solid.
struct UpUFormulation : PorousMediumKernels<BrickDofLayout<7, BrickFieldSlot{BrickField::Displacement, 0, 3},
                                                          BrickFieldSlot{BrickField::PorePressure, 3, 1},
                                                          BrickFieldSlot{BrickField::FluidDisplacement, 4, 3}>> {
    // The permeability enters as the drag n^2 / k_i between the phases.
    static constexpr const char* withoutPermeability =
        "is zero: the permeability (kx/ky/kz) is zero! The drag between the skeleton and the pore water, "
        "porosity^2 / k, divides by it. A layer nearly impervious is one of u-p bricks (type 8NodeBrick_up and "
        "its kin) with a small permeability, such as 1e-30*m^3*s/kg: in a u-p-U brick the drag of a small one "
        "far outgrows the skeleton's stiffness over a step, and the run stops at a singular system";
    // The drag divides by the permeabilities: large ones leave the pressure
    // rows as they are.
    static std::string permeabilitySpread(const Parameters&) { return {}; }
    // Small ones make a drag that outgrows the skeleton over a step (n^2 / k
    // weighs as n^2 / (k dt) in a step's tangent): the cause told of a
    // singular pore pressure at its node, where supports hold p elsewhere.
    static std::string singularPressureCause(const Parameters& c) {
        const double least = std::min({c.k[0], c.k[1], c.k[2]});
        std::ostringstream text;
        text << "k_x = " << c.k[0] << ", k_y = " << c.k[1] << " and k_z = " << c.k[2]
             << " m^3*s/kg make the drag between the skeleton and the pore water porosity^2 / k = "
             << c.porosity * c.porosity / least
             << " kg/(m^3*s) at the least of them; in a step of time dt it weighs as porosity^2 / (k dt) beside the "
                "skeleton's stiffness, and a drag that outgrows it by far leaves the pore pressure's rows below the "
                "factorisation's singular pivot ratio. A layer nearly impervious is one of u-p bricks (type "
                "8NodeBrick_up and its kin, where a small permeability holds the water); a u-p-U brick takes a "
                "larger permeability, or longer steps";
        return text.str();
    }

    template <int NEN>
    using Fluid = FluidDisplacementBlock<NEN, dofsPerNode, nodeDof(BrickField::Displacement, 0),
                                         nodeDof(BrickField::PorePressure, 0),
                                         nodeDof(BrickField::FluidDisplacement, 0)>;
    template <int NEN>
    using FluidPhase = DisplacementBlock<NEN, dofsPerNode, nodeDof(BrickField::FluidDisplacement, 0)>;

    // Each phase's mass on its own displacements (m, the mixture's share, is
    // not used: the phases have their own densities).
    template <int NEN>
    static void addMass(const Parameters& c, const BrickPointGeometry<NEN>& p, double /*m*/, double* M) {
        Solid<NEN>::addMass(p.N, (1.0 - c.porosity) * c.rho_s * p.wdetJ, M, p.nodes);
        FluidPhase<NEN>::addMass(p.N, c.porosity * c.rho_f * p.wdetJ, M, p.nodes);
    }
    template <int NEN>
    static void placeFluidStiffness(const Parameters& c, const PorePressureTensors<NEN>& T, double* K, int nodes) {
        Fluid<NEN>::placeStiffness(c.alpha, c.porosity, c.storage(), T, K, nodes);
    }
    template <int NEN>
    static void placeDamping(const Parameters& c, const PorePressureTensors<NEN>& T, double* C, int nodes) {
        Fluid<NEN>::placeDamping(c.porosity, c.k, T, C, nodes);
    }
    // Each phase moves its own mass.
    static double kineticEnergyDensity(const Parameters& c, double, const double (&vs)[3], const double (&vf)[3]) {
        return 0.5 * ((1.0 - c.porosity) * c.rho_s * (vs[0] * vs[0] + vs[1] * vs[1] + vs[2] * vs[2]) +
                      c.porosity * c.rho_f * (vf[0] * vf[0] + vf[1] * vf[1] + vf[2] * vf[2]));
    }
    // A body acceleration moves both phases through their masses; it drives
    // no flow of its own.
    template <int NEN>
    static void addFlowLoad(const Parameters&, const double (&)[NEN][3], double, const double (&)[3], double*, int) {}

    // ------------------------------------------------ static, drained
    // A static step has no time for the water to flow in: the drag between
    // the phases (a damping) resists nothing there, and the fluid's
    // displacements would meet no stiffness. The brick then carries its load
    // drained, as a u-p brick does in a static step: the water moves with the
    // skeleton (the rows of U tie its increment to the skeleton's, and the
    // fluid's forces join the skeleton's rows, which balance the whole
    // mixture: sigma' - alpha p), and the pore pressure is that of steady
    // flow, H p = the flow a body acceleration drives (hydrostatic under self
    // weight, from the values its supports give it). These are the blocks of
    // that step: u-p -alpha Q, p-p H, the u-p brick's stiffness.
    template <int NEN>
    using DrainedFluid = PorePressureBlock<NEN, dofsPerNode, nodeDof(BrickField::Displacement, 0),
                                           nodeDof(BrickField::PorePressure, 0)>;
    template <int NEN>
    static void placeDrainedStiffness(const Parameters& c, const PorePressureTensors<NEN>& T, double* K, int nodes) {
        DrainedFluid<NEN>::placeStiffness(c.alpha, T, K, nodes);
    }
    template <int NEN>
    static void addDrainedFlowLoad(const Parameters& c, const double (&dNdx)[NEN][3], double w, const double (&b)[3],
                                   double* F, int nodes) {
        DrainedFluid<NEN>::addFlowLoad(dNdx, w, c.rho_f, c.k, b, F, nodes);
    }
};

#endif
