#ifndef VESK_ELEMENTS_BRICKS_BRICKFORMULATIONS_H
#define VESK_ELEMENTS_BRICKS_BRICKFORMULATIONS_H

#include <algorithm>

#include "materials/nd/NDMaterialLT.h"

// Formulations of the solid bricks. A formulation owns
//   - the unknowns at each node: its fields (solid displacement, pore
//     pressure, fluid displacement), their order and sizes, and so the element
//     DOF of (node, field, component): dof(a, field, c);
//   - the kernels that add one Gauss point's share to the element matrices and
//     vectors (stiffness, internal force, mass), written into column-major
//     storage with NEN * dofsPerNode rows that the element owns;
//   - Parameters: the constants an element of the formulation carries besides
//     its material (empty for the displacement formulation).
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
// derivatives, the shape functions, the weight times det J, and the number of
// nodes the element has. An element with fewer nodes than its node set's
// positions (the variable-node brick) lists its nodes first, in the order of
// their DOF blocks; its matrices then have NDF * nodes rows.
template <int NEN>
struct BrickPointGeometry {
    const double (&dNdx)[NEN][3];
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
    // `nodes` nodes (K has NDF * nodes rows). The displacement rows (a, i) are
    // numbered r = 3a + i here; T[m][l][r] holds sum over j of
    // E(i, j, m, l) dN_a/dx_j, so that the update of one column runs over
    // consecutive r (consecutive rows of K when the displacements are a node's
    // only DOFs).
    //
    // With Upper set (for a tangent with major symmetry, whose share is
    // symmetric) only the rows up to each column's own are added, rounded up
    // to whole blocks of B rows (two nodes, or one when the row count is not a
    // multiple of six), so that the loop runs over blocks of fixed length: the
    // upper triangle and a few entries below it, which the caller overwrites
    // when it mirrors the upper triangle once all points are in.
    template <bool Upper = false>
    static void addStiffness(const double (&dNdx)[NEN][3], double w, const double* E, double* K, int nodes = NEN) {
        const int R = 3 * nodes;
        const long ndof = static_cast<long>(NDF) * nodes;
        double T[3][3][3 * NEN];
        for (int a = 0; a < nodes; ++a)
            for (int i = 0; i < 3; ++i)
                for (int m = 0; m < 3; ++m)
                    for (int l = 0; l < 3; ++l)
                        T[m][l][3 * a + i] = E[27 * i + 3 * m + l] * dNdx[a][0] +
                                             E[27 * i + 9 + 3 * m + l] * dNdx[a][1] +
                                             E[27 * i + 18 + 3 * m + l] * dNdx[a][2];
        auto columns = [&]<int B>() {
            for (int b = 0; b < nodes; ++b) {
                for (int m = 0; m < 3; ++m) {
                    double* column = K + dof(b, m) * ndof;
                    const double d0 = dNdx[b][0], d1 = dNdx[b][1], d2 = dNdx[b][2];
                    if constexpr (NDF == 3 && Offset == 0) {
                        const int rows = Upper ? std::min(R, (3 * b + m + B) / B * B) : R;
                        for (int r0 = 0; r0 < rows; r0 += B)
                            for (int r = r0; r < r0 + B; ++r)
                                column[r] += w * (T[m][0][r] * d0 + T[m][1][r] * d1 + T[m][2][r] * d2);
                    } else {
                        const int rows = Upper ? 3 * b + m + 1 : R;
                        for (int r = 0; r < rows; ++r)
                            column[dof(r / 3, r % 3)] += w * (T[m][0][r] * d0 + T[m][1][r] * d1 + T[m][2][r] * d2);
                    }
                }
            }
        };
        if (R % 6 == 0)
            columns.template operator()<6>();
        else
            columns.template operator()<3>();
    }

    // P(u_a,i) += w sum_j sigma(i, j) dN_a/dx_j
    static void addInternalForce(const double (&dNdx)[NEN][3], double w, const DTensor2& sigma, double* P,
                                 int nodes = NEN) {
        for (int a = 0; a < nodes; ++a)
            for (int i = 0; i < 3; ++i)
                P[dof(a, i)] += w * (sigma(i, 0) * dNdx[a][0] + sigma(i, 1) * dNdx[a][1] + sigma(i, 2) * dNdx[a][2]);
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

    // Symmetric strain of the nodal displacement values u[a][k].
    static void strain(const double (&dNdx)[NEN][3], const double (&u)[NEN][3], DTensor2& e, int nodes = NEN) {
        for (int i = 0; i < 3; ++i)
            for (int j = i; j < 3; ++j) {
                double sum = 0.0;
                for (int a = 0; a < nodes; ++a) sum += dNdx[a][i] * u[a][j] + dNdx[a][j] * u[a][i];
                e(i, j) = e(j, i) = 0.5 * sum;
            }
    }
};

// The kernels of a formulation made of the displacement block alone, over
// any layout that holds the three solid displacements. A coupled formulation
// derives from it with its own layout and adds its blocks to each kernel.
template <class Layout>
struct DisplacementKernels : Layout {
    struct Parameters {};

    template <int NEN>
    using Solid = DisplacementBlock<NEN, Layout::dofsPerNode, Layout::nodeDof(BrickField::Displacement, 0)>;

    template <int NEN>
    static void addStiffness(const Parameters&, const BrickPointGeometry<NEN>& p, const NDMaterialLT& material,
                             double* K) {
        Solid<NEN>::addStiffness(p.dNdx, p.wdetJ, material.getTangentTensor().data(), K, p.nodes);
    }
    // The upper triangle of the same share, for a tangent with major
    // symmetry (see DisplacementFormulation).
    template <int NEN>
    static void addStiffnessUpper(const Parameters&, const BrickPointGeometry<NEN>& p, const NDMaterialLT& material,
                                  double* K) {
        Solid<NEN>::template addStiffness<true>(p.dNdx, p.wdetJ, material.getTangentTensor().data(), K, p.nodes);
    }
    // Whether the material's tangent has major symmetry, E(i,j,k,l) =
    // E(k,l,i,j), to the last bit.
    static bool majorSymmetric(const NDMaterialLT& material) {
        const double* E = material.getTangentTensor().data();
        for (int ij = 0; ij < 9; ++ij)
            for (int kl = ij + 1; kl < 9; ++kl)
                if (E[9 * ij + kl] != E[9 * kl + ij]) return false;
        return true;
    }
    template <int NEN>
    static void addInternalForce(const Parameters&, const BrickPointGeometry<NEN>& p, const NDMaterialLT& material,
                                 double* P) {
        Solid<NEN>::addInternalForce(p.dNdx, p.wdetJ, material.getStressTensor(), P, p.nodes);
    }
    // m: the material's density times the point's weight times det J.
    template <int NEN>
    static void addMass(const Parameters&, const BrickPointGeometry<NEN>& p, double m, double* M) {
        Solid<NEN>::addMass(p.N, m, M, p.nodes);
    }
};

// Displacement formulation (u): the three solid displacements per node. Its
// stiffness is the displacement block alone, so where every point's tangent
// has major symmetry the brick forms the upper triangle and mirrors it (half
// the work); a formulation that adds blocks of its own does not say this and
// is always formed whole.
struct DisplacementFormulation
    : DisplacementKernels<BrickDofLayout<3, BrickFieldSlot{BrickField::Displacement, 0, 3}>> {
    static constexpr bool mirrorsSymmetricStiffness = true;
};

#endif
