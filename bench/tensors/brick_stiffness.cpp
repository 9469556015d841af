// Stiffness of an eight-node brick (2x2x2 Gauss points, 24x24) computed twice in the
// same run: once with index formulas over DTensor arrays, once with plain loops over
// C arrays doing the same arithmetic in the same order. Prints the time ratio
// (formulas / loops); the formulas are meant to stay within 1.5 times the loops.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tensors/ltensor/LTensor.h"

namespace {

constexpr int kNodes = 8;
constexpr double kG = 0.5773502691896257;  // 1/sqrt(3)

// The row order is the local node number used throughout: rows of X and dh, and the node part of
// the rows and columns of K.
const double kCorner[kNodes][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                   {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};

struct Brick {
  DTensor2 X{kNodes, 3, 0.0};        // nodal coordinates
  DTensor4 E{3, 3, 3, 3, 0.0};       // isotropic elastic tangent
  DTensor2 dh[8];                    // shape-function derivatives at each Gauss point
  double weight[8];
};

Brick make_brick() {
  Brick b;
  // The last term shifts nodes by up to 0.12, so the Jacobian has off-diagonal entries. Node 1 in
  // x gets 1.0 + 0.03 * (7 % 5) = 1.06.
  for (int a = 0; a < kNodes; ++a)
    for (int i = 0; i < 3; ++i)  // a distorted unit brick
      b.X(a, i) = 0.5 * (kCorner[a][i] + 1.0) * (1.0 + 0.1 * i) + 0.03 * ((a * 7 + i * 3) % 5);
  const double lambda = 1.2e7, mu = 8.0e6;
  // The comparisons act as Kronecker deltas: E(0,0,0,0) = lambda + 2 mu = 2.8e7 and E(0,1,0,1) =
  // mu = 8.0e6.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l)
          b.E(i, j, k, l) = lambda * (i == j) * (k == l) + mu * ((i == k) * (j == l) + (i == l) * (j == k));
  int gp = 0;
  for (int r = 0; r < 2; ++r)
    for (int s = 0; s < 2; ++s)
      for (int t = 0; t < 2; ++t, ++gp) {
        // t varies fastest, so gp = 4r + 2s + t; point 5 lies at (+kG, -kG, +kG).
        const double xi[3] = {r ? kG : -kG, s ? kG : -kG, t ? kG : -kG};
        b.dh[gp] = DTensor2(kNodes, 3, 0.0);
        for (int a = 0; a < kNodes; ++a)
          for (int i = 0; i < 3; ++i) {
            // Differentiating the trilinear product along axis i leaves the corner sign in place
            // of factor i. For node 0, i = 0 at point 0: -0.125 * 1.577^2 = -0.311.
            double v = 0.125 * kCorner[a][i];
            for (int m = 0; m < 3; ++m)
              if (m != i) v *= 1.0 + kCorner[a][m] * xi[m];
            b.dh[gp](a, i) = v;
          }
        b.weight[gp] = 1.0;
      }
  return b;
}

// Index formulas.
struct FormulaWork {
  // Kept by the caller between evaluations, so these arrays are not constructed anew in each timed
  // call; no result carries over from one call to the next.
  DTensor2 J{3, 3, 0.0}, Jinv{3, 3, 0.0}, dhGlobal{kNodes, 3, 0.0};
  DTensor4 Kkt{kNodes, 3, 3, kNodes, 0.0}, Ksum{kNodes, 3, 3, kNodes, 0.0};
};

void stiffness_formulas(const Brick& b, FormulaWork& w, double K[24][24]) {
  Index<'a'> a; Index<'b'> bb; Index<'c'> c; Index<'d'> d;
  Index<'i'> i; Index<'j'> j; Index<'k'> k;
  // Ksum accumulates over the Gauss points, so without this reset each call would add to the
  // previous stiffness.
  w.Ksum *= 0.0;
  for (int gp = 0; gp < 8; ++gp) {
    // The repeated k is summed over the nodes, giving J(i, j) = dx_j / dxi_i.
    w.J(i, j) = b.dh[gp](k, i) * b.X(k, j);
    w.Jinv = w.J.Inv();
    const double wdet = b.weight[gp] * w.J.compute_Determinant();
    // With that layout Jinv(i, j) = dxi_j / dx_i, so the chain rule sums over its second index;
    // swapping i and j would give wrong gradients on this distorted brick.
    w.dhGlobal(k, i) = b.dh[gp](k, j) * w.Jinv(i, j);
    // Here i and j run over the 8 nodes, no longer over axes; bb and d are summed.
    w.Kkt(i, a, c, j) = b.E(a, bb, c, d) * w.dhGlobal(i, bb) * w.dhGlobal(j, d) * wdet;
    w.Ksum += w.Kkt;
  }
  // Three degrees of freedom per node: node 2, component 1 against node 5, component 0 goes to
  // K[7][15].
  for (int m = 0; m < kNodes; ++m)
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 3; ++q)
        for (int n = 0; n < kNodes; ++n) K[3 * m + p][3 * n + q] = w.Ksum(m, p, q, n);
}

// Plain loops, the same arithmetic in the same order.
void stiffness_loops(const Brick& b, double K[24][24]) {
  double X[kNodes][3], E[3][3][3][3];
  for (int m = 0; m < kNodes; ++m)
    for (int p = 0; p < 3; ++p) X[m][p] = b.X(m, p);
  // The block copies from data() need contiguous storage with the last index fastest, as in the C
  // arrays.
  std::copy(b.E.data(), b.E.data() + 81, &E[0][0][0][0]);
  static double Ksum[kNodes][3][3][kNodes];
  std::fill(&Ksum[0][0][0][0], &Ksum[0][0][0][0] + kNodes * 9 * kNodes, 0.0);
  // J stays a DTensor2 so that both versions call the same Inv and compute_Determinant, and the
  // ratio reflects the contractions.
  DTensor2 J(3, 3, 0.0);
  for (int gp = 0; gp < 8; ++gp) {
    double dh[kNodes][3], dhG[kNodes][3], Jinv[3][3];
    std::copy(b.dh[gp].data(), b.dh[gp].data() + kNodes * 3, &dh[0][0]);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double s = 0.0;
        for (int k = 0; k < kNodes; ++k) s += dh[k][i] * X[k][j];
        J(i, j) = s;
      }
    const DTensor2 inv = J.Inv();
    std::copy(inv.data(), inv.data() + 9, &Jinv[0][0]);
    const double wdet = b.weight[gp] * J.compute_Determinant();
    for (int k = 0; k < kNodes; ++k)
      for (int i = 0; i < 3; ++i) {
        double s = 0.0;
        for (int j = 0; j < 3; ++j) s += dh[k][j] * Jinv[i][j];
        dhG[k][i] = s;
      }
    for (int i = 0; i < kNodes; ++i)
      for (int a = 0; a < 3; ++a)
        for (int c = 0; c < 3; ++c)
          for (int j = 0; j < kNodes; ++j) {
            double outer = 0.0;
            // The inner sum does not depend on j, yet it stays inside the j loop: hoisting it
            // would save multiplications and the two versions would no longer do equal work.
            for (int d = 0; d < 3; ++d) {
              double inner = 0.0;
              for (int bb = 0; bb < 3; ++bb) inner += E[a][bb][c][d] * dhG[i][bb];
              outer += inner * dhG[j][d];
            }
            Ksum[i][a][c][j] += outer * wdet;
          }
  }
  for (int m = 0; m < kNodes; ++m)
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 3; ++q)
        for (int n = 0; n < kNodes; ++n) K[3 * m + p][3 * n + q] = Ksum[m][p][q][n];
}

// Returns the time of all reps calls together; the caller divides by the count.
template <class F>
double seconds(F&& f, int reps) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int r = 0; r < reps; ++r) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::atoi(argv[1]) : 20000;
  const Brick brick = make_brick();
  FormulaWork work;
  static double Kf[24][24], Kl[24][24];
  // Summing an entry of every result, and reading the sum in the return statement, keeps the timed
  // work from being optimised away.
  double sink = 0.0;

  // Warm up, then alternate the two in short rounds and keep each one's fastest
  // round, so that frequency changes and other load on the machine cancel out.
  stiffness_formulas(brick, work, Kf);
  stiffness_loops(brick, Kl);
  const int rounds = 20;
  // The default 20000 gives 1000 evaluations per round; fewer than 20, or text that atoi reads as
  // 0, still gives one.
  const int per_round = std::max(1, reps / rounds);
  double tf = 1e300, tl = 1e300;
  for (int round = 0; round < rounds; ++round) {
    tf = std::min(tf, seconds([&] { stiffness_formulas(brick, work, Kf); sink += Kf[0][0]; }, per_round));
    tl = std::min(tl, seconds([&] { stiffness_loops(brick, Kl); sink += Kl[0][0]; }, per_round));
  }

  // Differences are scaled by the largest entry, since entries near zero would make entrywise
  // ratios meaningless. The result is printed and does not affect the exit status.
  double diff = 0.0, scale = 0.0;
  for (int m = 0; m < 24; ++m)
    for (int n = 0; n < 24; ++n) {
      diff = std::max(diff, std::fabs(Kf[m][n] - Kl[m][n]));
      scale = std::max(scale, std::fabs(Kl[m][n]));
    }
  std::printf("eight-node brick stiffness, best of %d rounds of %d evaluations each\n", rounds, per_round);
  std::printf("  index formulas: %.3f us per element\n", 1e6 * tf / per_round);
  std::printf("  plain loops:    %.3f us per element\n", 1e6 * tl / per_round);
  std::printf("  largest difference relative to largest entry: %.3g\n", diff / scale);
  std::printf("  ratio formulas / loops: %.3f (target: at most 1.5)\n", tf / tl);
  return sink == 12345.678 ? 1 : 0;
}
