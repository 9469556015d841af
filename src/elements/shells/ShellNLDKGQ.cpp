#include "elements/shells/ShellNLDKGQ.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "domain/ClassRegistry.h"
#include "domain/Node.h"
#include "domain/RecordIO.h"
#include "elements/shells/QuadShape.h"
#include "elements/shells/ShellVectors.h"
#include "elements/shells/StepCorotation.h"
#include "materials/sections/SectionForceDeformation.h"
#include "output/ElementClassTable.h"

// 18 Gauss outputs (zeros) for each Gauss point; no element outputs.
static_assert(ShellNLDKGQ::numberOfGaussOutputs == 18 * ShellNLDKGQ::NGP, "the Gauss outputs of ShellNLDKGQ");
VESK_REGISTER_ELEMENT(ShellNLDKGQ, 130,
                      ElementDescription{.family = 1, .nodes = ShellNLDKGQ::NEN, .dofs_per_node = ShellNLDKGQ::NDF,
                                         .gauss_points = ShellNLDKGQ::NGP, .outputs = 0});

namespace {
constexpr int NEN = FourNodeShellFrame::NEN;
constexpr int NDF = FourNodeShellFrame::NDF;
// The node's local unknowns (u1, u2, u3, theta1, theta2, theta3) in the
// operators' column order (u1, u2, theta3 | w, theta1, theta2): operator
// column a acts on local entry order[a].
constexpr int order[6] = {0, 1, 5, 2, 3, 4};
}  // namespace

ShellNLDKGQ::ShellNLDKGQ(int tag, int node1, int node2, int node3, int node4, SectionForceDeformation& section)
    : FourNodeShellFrame(tag, classTag, "ShellNLDKGQ", node1, node2, node3, node4, section) {}

ShellNLDKGQ::ShellNLDKGQ() : FourNodeShellFrame(classTag, "ShellNLDKGQ") {}

const Matrix& ShellNLDKGQ::getGaussCoordinates() {
    static const Matrix zeros(4, 3);
    return zeros;
}

const std::vector<float>& ShellNLDKGQ::getGaussOutput() {
    static const std::vector<float> zeros(numberOfGaussOutputs, 0.0f);
    return zeros;
}

bool ShellNLDKGQ::updateBasis() {
    double x[4][3], y[4][3];
    nodePositions(x, &Node::getTrialDisp);
    nodePositions(y, &Node::getDisp);
    shell::Vec3 r1, r2;
    for (int k = 0; k < 3; ++k) {
        r1[k] = 0.5 * (x[2][k] + x[1][k] - x[3][k] - x[0][k]);
        r2[k] = 0.5 * (x[3][k] + x[2][k] - x[1][k] - x[0][k]);
    }
    const shell::Vec3 r3 = shell::cross(r1, r2);
    r2 = shell::cross(r3, r1);
    const double l1 = shell::length(r1), l2 = shell::length(r2), l3 = shell::length(r3);
    if (!(l1 > 0.0 && l2 > 0.0 && l3 > 1e-12 * l1 * l1)) return false;
    for (int k = 0; k < 3; ++k) {
        axis1[k] = r1[k] / l1;
        axis2[k] = r2[k] / l2;
        axis3[k] = r3[k] / l3;
    }
    for (int i = 0; i < NEN; ++i) {
        localCoords[0][i] = y[i][0] * axis1[0] + y[i][1] * axis1[1] + y[i][2] * axis1[2];
        localCoords[1][i] = y[i][0] * axis2[0] + y[i][1] * axis2[1] + y[i][2] * axis2[2];
    }
    takeOffsets(y);
    return true;
}

bool ShellNLDKGQ::formFrame() {
    double X[4][3];
    nodePositions(X);
    if (!cornersInOrder(X)) return false;
    if (!updateBasis()) {
        std::cerr << statementType() << " element " << getTag() << ": nodes " << nodeTags(0) << ", "
                  << nodeTags(1) << ", " << nodeTags(2) << ", " << nodeTags(3)
                  << " span no plane (they coincide or lie on one line)\n";
        return false;
    }
    double y[4][3];
    nodePositions(y, &Node::getDisp);
    if (!soundGeometry(y)) return false;
    if (sections[0]->getOrder() != 8) {
        std::cerr << statementType() << " element " << getTag()
                  << ": its section is not a shell section (eight deformations)\n";
        return false;
    }
    return drillingModulus(drillStiffness);
}

void ShellNLDKGQ::shapeDrill(double xi, double eta, const double x[2][4], const double sx[2][2],
                             double shpDrill[4][4]) {
    constexpr double S[4] = {-1.0, 1.0, 1.0, -1.0}, T[4] = {-1.0, -1.0, 1.0, 1.0};
    double a1 = 0.0, a2 = 0.0, a3 = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0;
    for (int k = 0; k < 4; ++k) {
        a1 += 0.25 * S[k] * x[0][k];
        a2 += 0.25 * T[k] * x[0][k];
        a3 += 0.25 * S[k] * T[k] * x[0][k];
        b1 += 0.25 * S[k] * x[1][k];
        b2 += 0.25 * T[k] * x[1][k];
        b3 += 0.25 * S[k] * T[k] * x[1][k];
    }
    for (int i = 0; i < 4; ++i) {
        const double s = S[i], t = T[i];
        // d/dxi and d/deta of (1 - xi^2)(1 + t eta) and (1 - eta^2)(1 + s xi)
        const double f1xi = -2.0 * xi * (1.0 + t * eta), f1eta = t * (1.0 - xi * xi);
        const double f2xi = s * (1.0 - eta * eta), f2eta = -2.0 * eta * (1.0 + s * xi);
        const double bu1 = b1 + b3 * t, bu2 = b2 + b3 * s, av1 = a1 + a3 * t, av2 = a2 + a3 * s;
        const double duXi = 0.125 * (s * f1xi * bu1 + t * f2xi * bu2);
        const double duEta = 0.125 * (s * f1eta * bu1 + t * f2eta * bu2);
        const double dvXi = -0.125 * (s * f1xi * av1 + t * f2xi * av2);
        const double dvEta = -0.125 * (s * f1eta * av1 + t * f2eta * av2);
        shpDrill[0][i] = sx[0][0] * duXi + sx[1][0] * duEta;
        shpDrill[1][i] = sx[0][1] * duXi + sx[1][1] * duEta;
        shpDrill[2][i] = sx[0][0] * dvXi + sx[1][0] * dvEta;
        shpDrill[3][i] = sx[0][1] * dvXi + sx[1][1] * dvEta;
    }
}

void ShellNLDKGQ::shapeBend(double xi, double eta, const double x[2][4], const double sx[2][2],
                            double shpBend[6][12]) {
    constexpr double cxi[4] = {-1.0, 1.0, 1.0, -1.0}, ceta[4] = {-1.0, -1.0, 1.0, 1.0};
    // Serendipity functions (corners 0-3, mid-sides 4-7 on sides 1-2, 2-3,
    // 3-4, 4-1) and their natural derivatives.
    double N[3][8];  // value, d/dxi, d/deta
    for (int i = 0; i < 4; ++i) {
        const double a = 1.0 + cxi[i] * xi, b = 1.0 + ceta[i] * eta;
        N[0][i] = 0.25 * a * b * (cxi[i] * xi + ceta[i] * eta - 1.0);
        N[1][i] = 0.25 * cxi[i] * b * (2.0 * cxi[i] * xi + ceta[i] * eta);
        N[2][i] = 0.25 * ceta[i] * a * (cxi[i] * xi + 2.0 * ceta[i] * eta);
    }
    N[0][4] = 0.5 * (1.0 - xi * xi) * (1.0 - eta), N[1][4] = -xi * (1.0 - eta), N[2][4] = -0.5 * (1.0 - xi * xi);
    N[0][5] = 0.5 * (1.0 + xi) * (1.0 - eta * eta), N[1][5] = 0.5 * (1.0 - eta * eta), N[2][5] = -eta * (1.0 + xi);
    N[0][6] = 0.5 * (1.0 - xi * xi) * (1.0 + eta), N[1][6] = -xi * (1.0 + eta), N[2][6] = 0.5 * (1.0 - xi * xi);
    N[0][7] = 0.5 * (1.0 - xi) * (1.0 - eta * eta), N[1][7] = -0.5 * (1.0 - eta * eta), N[2][7] = -eta * (1.0 - xi);
    // Side constants of sides 1-2, 2-3, 3-4, 4-1.
    double a[4], b[4], c[4], d[4], e[4];
    for (int k = 0; k < 4; ++k) {
        const int i = k, j = (k + 1) % 4;
        const double xij = x[0][i] - x[0][j], yij = x[1][i] - x[1][j];
        const double L2 = xij * xij + yij * yij;
        a[k] = -xij / L2;
        b[k] = 0.75 * xij * yij / L2;
        c[k] = (0.25 * xij * xij - 0.5 * yij * yij) / L2;
        d[k] = -yij / L2;
        e[k] = (0.25 * yij * yij - 0.5 * xij * xij) / L2;
    }
    double H[3][2][12];  // [value, d/dxi, d/deta][Hx, Hy][column]
    for (int v = 0; v < 3; ++v)
        for (int i = 0; i < 4; ++i) {
            const int q = i, p = (i + 3) % 4;  // the side leaving node i, the side arriving
            const double Nq = N[v][4 + q], Np = N[v][4 + p], Ni = N[v][i];
            H[v][0][3 * i] = 1.5 * (a[q] * Nq - a[p] * Np);
            H[v][0][3 * i + 1] = b[p] * Np + b[q] * Nq;
            H[v][0][3 * i + 2] = Ni - c[p] * Np - c[q] * Nq;
            H[v][1][3 * i] = 1.5 * (d[q] * Nq - d[p] * Np);
            H[v][1][3 * i + 1] = -Ni + e[p] * Np + e[q] * Nq;
            H[v][1][3 * i + 2] = -b[p] * Np - b[q] * Nq;
        }
    for (int col = 0; col < 12; ++col) {
        shpBend[0][col] = H[0][0][col];
        shpBend[1][col] = H[0][1][col];
        for (int h = 0; h < 2; ++h) {
            shpBend[2 + 2 * h][col] = sx[0][0] * H[1][h][col] + sx[1][0] * H[2][h][col];
            shpBend[3 + 2 * h][col] = sx[0][1] * H[1][h][col] + sx[1][1] * H[2][h][col];
        }
    }
}

void ShellNLDKGQ::formResidAndTangent(Vector& R, Matrix* K) { form(&R, K, false); }

void ShellNLDKGQ::form(Vector* Rout, Matrix* K, bool initial) {
    const bool tangent = K != nullptr;
    if (tangent) K->Zero();
    if (!initial) Rout->Zero();

    // The step's rigid motion taken out of the nodes' increments: the
    // deformational increments in the trial frame (StepCorotation), on the
    // committed geometry seen in the committed frame.
    // The positions from the nodes' coordinates less their centroid, so that
    // coordinates far from the origin cost no digits of the displacements.
    double Y[4][3], X[4][3], dtheta[4][3], centre[3] = {0.0, 0.0, 0.0};
    nodePositions(X);
    for (int j = 0; j < NEN; ++j)
        for (int c = 0; c < 3; ++c) centre[c] += 0.25 * X[j][c];
    for (int j = 0; j < NEN; ++j) {
        const Vector& trial = nodePointers[j]->getTrialDisp();
        const Vector& committed = nodePointers[j]->getDisp();
        for (int c = 0; c < 3; ++c) {
            const double x = X[j][c] - centre[c];
            Y[j][c] = x + committed[c];
            X[j][c] = x + trial[c];
            dtheta[j][c] = trial[3 + c] - committed[3 + c];
        }
    }
    if (!step.form(Y, X, dtheta)) {
        // Nodes that span no plane: the element has no frame to form in.
        stepFormed = false;
        return;
    }
    stepFormed = true;
    const double (&Et)[3][3] = step.trialFrame();
    for (int k = 0; k < 3; ++k) {
        axis1[k] = Et[0][k];
        axis2[k] = Et[1][k];
        axis3[k] = Et[2][k];
    }
    // Offsets from the mean plane of the committed geometry (zero on a flat
    // element, within round-off of its size).
    double size = 0.0;
    for (int i = 0; i < NEN; ++i) {
        localCoords[0][i] = step.committedLocal(i)[0];
        localCoords[1][i] = step.committedLocal(i)[1];
        size = std::max(size, std::hypot(localCoords[0][i], localCoords[1][i]));
    }
    bool flat = true;
    for (int i = 0; i < NEN; ++i) {
        offsets[i] = step.committedLocal(i)[2];
        flat = flat && std::fabs(offsets[i]) <= 0.5e-10 * size;
    }
    if (flat)
        for (double& h : offsets) h = 0.0;
    const bool links = warped();

    // The increments of the element on the mean plane: each node's
    // projection there, joined to the node by a rigid link of length
    // offsets[i] along the normal, moves by u + h (e3 x theta).
    double inc[NEN][6];
    for (int j = 0; j < NEN; ++j) {
        double local[6];
        for (int a = 0; a < 6; ++a) local[a] = step.increments(j)[a];
        if (links) {
            local[0] -= offsets[j] * local[4];
            local[1] += offsets[j] * local[3];
        }
        for (int a = 0; a < 6; ++a) inc[j][a] = local[order[a]];
    }

    // The tangent in the trial frame and the operators' order, node pair
    // by node pair, summed over the Gauss points.
    double Kop[NEN][NEN][6][6];
    if (tangent) std::fill_n(&Kop[0][0][0][0], NEN * NEN * 36, 0.0);
    // The local forces on the projections (node order).
    double qp[NDOF] = {};

    double strainData[8];
    Vector strainV(strainData, 8);
    for (int g = 0; g < NGP; ++g) {
        const double xi = quad4::sg[g], eta = quad4::tg[g];
        double shp[3][4], sx[2][2], xsj, shpDrill[4][4], shpBend[6][12];
        quad4::shape2d(xi, eta, localCoords, shp, xsj, sx);
        shapeDrill(xi, eta, localCoords, sx, shpDrill);
        shapeBend(xi, eta, localCoords, sx, shpBend);
        const double dvol = quad4::wg[g] * xsj;

        // Operators of the nodes (8 x 6, operator order; rows 6 and 7, the
        // transverse shears, stay zero) and the slope operators (2 x 3 on w,
        // theta1, theta2).
        double B[NEN][8][6] = {};
        double G[NEN][2][3];
        // The drilling strain's operator on u1, u2, theta3: (u2,x - u1,y)/2
        // (the drilling functions' displacements with the bilinear ones)
        // less theta3.
        double Bd[NEN][3];
        double dstrain[8] = {};
        double ddrill = 0.0;
        for (int j = 0; j < NEN; ++j) {
            B[j][0][0] = shp[0][j];
            B[j][0][2] = shpDrill[0][j];
            B[j][1][1] = shp[1][j];
            B[j][1][2] = shpDrill[3][j];
            B[j][2][0] = shp[1][j];
            B[j][2][1] = shp[0][j];
            B[j][2][2] = shpDrill[1][j] + shpDrill[2][j];
            Bd[j][0] = -0.5 * shp[1][j];
            Bd[j][1] = 0.5 * shp[0][j];
            Bd[j][2] = 0.5 * (shpDrill[2][j] - shpDrill[1][j]) - shp[2][j];
            for (int a = 0; a < 3; ++a) ddrill += Bd[j][a] * inc[j][a];
            for (int c = 0; c < 3; ++c) {
                const int col = 3 * j + c;
                B[j][3][3 + c] = -shpBend[2][col];
                B[j][4][3 + c] = -shpBend[5][col];
                B[j][5][3 + c] = -(shpBend[3][col] + shpBend[4][col]);
                G[j][0][c] = -shpBend[0][col];
                G[j][1][c] = -shpBend[1][col];
            }
            for (int r = 0; r < 8; ++r)
                for (int a = 0; a < 6; ++a) dstrain[r] += B[j][r][a] * inc[j][a];
            if (initial) {
                // The membrane strain of the slopes the node's increment gives.
                double s[2] = {0.0, 0.0};
                for (int r = 0; r < 2; ++r)
                    for (int c = 0; c < 3; ++c) s[r] += G[j][r][c] * inc[j][3 + c];
                dstrain[0] += 0.5 * s[0] * s[0];
                dstrain[1] += 0.5 * s[1] * s[1];
                dstrain[2] += s[0] * s[1];
            }
        }
        double* strain = trialGaussStrains.data() + 8 * g;
        for (int r = 0; r < 8; ++r) strainV[r] = strain[r] = committedGaussStrains[8 * g + r] + dstrain[r];
        trialDrill[g] = committedDrill[g] + ddrill;
        const double drill = drillStiffness * dvol;
        const double drillForce = drill * trialDrill[g];
        SectionForceDeformation& section = *sections[g];
        section.setTrialSectionDeformation(strainV);

        double stress[8];
        if (!initial) {
            const Vector& s = section.getStressResultant();
            for (int r = 0; r < 8; ++r) stress[r] = (r >= 3 && r <= 5 ? -dvol : dvol) * s[r];
        }
        double dd[8][8];
        if (tangent) {
            const Matrix& D = initial ? section.getInitialTangent() : section.getSectionTangent();
            const double* Dd = D.getData();
            for (int r = 0; r < 8; ++r) {
                const double f = r >= 3 && r <= 5 ? -dvol : dvol;
                for (int c = 0; c < 8; ++c) dd[r][c] = f * Dd[8 * c + r];
            }
        }

        for (int j = 0; j < NEN; ++j) {
            if (!initial)
                for (int a = 0; a < 6; ++a) {
                    double op = a < 3 ? drillForce * Bd[j][a] : 0.0;
                    for (int r = 0; r < 8; ++r) op += B[j][r][a] * stress[r];
                    qp[NDF * j + order[a]] += op;
                }
            if (!tangent) continue;
            // B'_j^T dd (6 x 8), the bending rows of dd already negated.
            double BtD[6][8] = {};
            for (int a = 0; a < 6; ++a)
                for (int r = 0; r < 8; ++r) {
                    const double b = B[j][r][a];
                    if (b == 0.0) continue;
                    for (int c = 0; c < 8; ++c) BtD[a][c] += b * dd[r][c];
                }
            for (int k = 0; k < NEN; ++k)
                for (int a = 0; a < 6; ++a) {
                    double* row = Kop[j][k][a];
                    for (int r = 0; r < 8; ++r) {
                        const double bt = BtD[a][r];
                        for (int b = 0; b < 6; ++b) row[b] += bt * B[k][r][b];
                    }
                    if (a < 3)
                        for (int b = 0; b < 3; ++b) row[b] += drill * Bd[j][a] * Bd[k][b];
                }
        }
    }

    // The local forces and tangent of the nodes (the links' transposes on
    // the projections'): q = W^T qp, Kl = W^T Kp W with W the identity plus
    // u1 -= h theta2, u2 += h theta1 at each node.
    double q[NDOF];
    std::copy(qp, qp + NDOF, q);
    if (links)
        for (int j = 0; j < NEN; ++j) {
            q[NDF * j + 4] -= offsets[j] * qp[NDF * j];
            q[NDF * j + 3] += offsets[j] * qp[NDF * j + 1];
        }
    if (!initial) {
        double f[NDOF];
        step.forces(q, f);
        for (int i = 0; i < NDOF; ++i) (*Rout)[i] = f[i];
    }
    if (!tangent) return;
    double Kl[NDOF][NDOF], L[NDOF][NDOF], KL[NDOF][NDOF], Kg[NDOF][NDOF];
    for (int j = 0; j < NEN; ++j)
        for (int k = 0; k < NEN; ++k)
            for (int a = 0; a < 6; ++a)
                for (int b = 0; b < 6; ++b) Kl[NDF * j + order[a]][NDF * k + order[b]] = Kop[j][k][a][b];
    if (links) {
        // Columns: Kp W, then rows: W^T (Kp W).
        for (int i = 0; i < NDOF; ++i)
            for (int k = 0; k < NEN; ++k) {
                Kl[i][NDF * k + 4] -= offsets[k] * Kl[i][NDF * k];
                Kl[i][NDF * k + 3] += offsets[k] * Kl[i][NDF * k + 1];
            }
        for (int j = 0; j < NEN; ++j)
            for (int c = 0; c < NDOF; ++c) {
                Kl[NDF * j + 4][c] -= offsets[j] * Kl[NDF * j][c];
                Kl[NDF * j + 3][c] += offsets[j] * Kl[NDF * j + 1][c];
            }
    }
    // K = Ls^T Kl L + d(Ls^T q)/du (StepCorotation).
    step.jacobian(L, false);
    for (int i = 0; i < NDOF; ++i)
        for (int c = 0; c < NDOF; ++c) {
            double s = 0.0;
            for (int m = 0; m < NDOF; ++m) s += Kl[i][m] * L[m][c];
            KL[i][c] = s;
        }
    step.jacobian(L, true);
    for (int i = 0; i < NDOF; ++i) std::fill(Kg[i], Kg[i] + NDOF, 0.0);
    if (!initial) step.addGeometricTangent(q, Kg);
    double* Kd = K->getData();
    for (int c = 0; c < NDOF; ++c)
        for (int r = 0; r < NDOF; ++r) {
            double s = Kg[r][c];
            for (int m = 0; m < NDOF; ++m) s += L[m][r] * KL[m][c];
            Kd[static_cast<long>(c) * NDOF + r] = s;
        }
}

void ShellNLDKGQ::formInitialStiffness(Matrix& K) { form(nullptr, &K, true); }

int ShellNLDKGQ::commitState() {
    const int result = FourNodeShellFrame::commitState();
    committedGaussStrains = trialGaussStrains;
    committedDrill = trialDrill;
    return result;
}

int ShellNLDKGQ::revertToLastCommit() {
    const int result = FourNodeShellFrame::revertToLastCommit();
    trialGaussStrains = committedGaussStrains;
    trialDrill = committedDrill;
    return result;
}

int ShellNLDKGQ::revertToStart() {
    const int result = FourNodeShellFrame::revertToStart();
    committedGaussStrains.fill(0.0);
    committedDrill.fill(0.0);
    return result;
}

int ShellNLDKGQ::addLoad(ElementalLoad*, double) {
    std::cerr << "ShellNLDKGQ::addLoad - load type unknown for ele with tag: " << getTag() << "\n";
    return -1;
}

// The frame's record with a Vector of the four damping factors and, after
// the sections, the committed strains of the four Gauss points, eight each;
// the first transverse shear of a point, which this element never has, holds
// its drilling strain (a record without a drilling penalty holds zero there).
void ShellNLDKGQ::record(RecordIO& r) {
    Vector data(4), strains(32);
    if (r.sending()) {
        data(0) = getDamping_a0();
        data(1) = getDamping_a1();
        data(2) = getDamping_a2();
        data(3) = getDamping_a3();
        for (int i = 0; i < 32; ++i) strains[i] = committedGaussStrains[i];
        for (int g = 0; g < NGP; ++g) strains[8 * g + 6] = committedDrill[g];
    }
    FrameRecord read;
    recordFrame(r, read, data, &strains);
    if (!r.receiving() || !r.ok()) return;
    takeFrame(read);
    for (int g = 0; g < NGP; ++g) {
        committedDrill[g] = trialDrill[g] = strains[8 * g + 6];
        strains[8 * g + 6] = 0.0;
    }
    for (int i = 0; i < 32; ++i) committedGaussStrains[i] = trialGaussStrains[i] = strains[i];
    restoreDamping(r, read, data(0), data(1), data(2), data(3));
}

int ShellNLDKGQ::noteTrialStates(std::ostream& out, int room) {
    if (room <= 0 || !stepRotationTooLarge()) return 0;
    out << "Element " << getTag() << " (" << statementType() << ") turns through " << stepRotation()
        << " rad in this step, and a node of it by " << stepDeformationalRotation()
        << " rad against it, more than the " << stepRotationLimit
        << " rad a step of the element can take (its strains grow linearly with the rotations against it "
           "within a step): take the load in smaller steps.\n";
    return 1;
}

void ShellNLDKGQ::Print(std::ostream& s, int flag) { printRows(s, flag, "EL_ShellNLDKGQ", "PROP_3D"); }
