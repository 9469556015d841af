/*
 * Cuts quadrilateral and ring-sector patches into straight-edged cells. Each getCells call works
 * from the current subdivision counts and geometry, computes four corners per cell and hands the
 * caller a fresh list it owns. The corners are listed so that a positively oriented patch gives
 * cells of positive area, which the cells' area formula depends on.
 */
#include "materials/sections/repres/Patches.h"

#include <cmath>

namespace {
constexpr double pi = 3.141592653589793;
}

QuadPatch::QuadPatch() = default;

QuadPatch::QuadPatch(int materialID, int nIJ, int nJK, const Matrix& vertices)
    : materialID(materialID), nIJ(nIJ), nJK(nJK), vertices(vertices) {}

std::vector<std::unique_ptr<Cell>> QuadPatch::getCells() const {
    std::vector<std::unique_ptr<Cell>> cells;
    // This test has to precede the divisions by the counts and the cast below, where a negative
    // count would become a huge size.
    if (nIJ < 1 || nJK < 1) return cells;
    cells.reserve(static_cast<std::size_t>(nIJ) * nJK);
    // The natural coordinates run from -1 to 1, a length of 2: four subdivisions give steps of 0.5
    // and edges at -1, -0.5, 0, 0.5 and 1.
    const double dxi = 2.0 / nIJ, deta = 2.0 / nJK;
    // The bilinear map of the patch's natural coordinates to the section.
    auto map = [this](double xi, double eta, Matrix& corners, int row) {
        // Each weight is 1 at its own vertex and 0 at the other three, and the four sum to 1. At
        // the middle (0, 0) each is 1/4, which gives the mean of the vertices.
        const double N[4] = {(1 - xi) * (1 - eta) / 4, (1 + xi) * (1 - eta) / 4, (1 + xi) * (1 + eta) / 4,
                             (1 - xi) * (1 + eta) / 4};
        for (int c = 0; c < 2; ++c) {
            double sum = 0.0;
            for (int v = 0; v < 4; ++v) sum += N[v] * vertices(v, c);
            corners(row, c) = sum;
        }
    };
    Matrix corners(4, 2);
    for (int j = 0; j < nJK; ++j)
        for (int i = 0; i < nIJ; ++i) {
            // The corners follow the same turning sense as the patch's vertices, so the sign of
            // the area carries over. Neighbouring cells evaluate a shared corner at the same
            // parameters and therefore leave no gap.
            map(i * dxi - 1, j * deta - 1, corners, 0);
            map((i + 1) * dxi - 1, j * deta - 1, corners, 1);
            map((i + 1) * dxi - 1, (j + 1) * deta - 1, corners, 2);
            map(i * dxi - 1, (j + 1) * deta - 1, corners, 3);
            cells.push_back(std::make_unique<QuadCell>(corners));
        }
    return cells;
}

Patch* QuadPatch::getCopy() const { return new QuadPatch(materialID, nIJ, nJK, vertices); }

void QuadPatch::Print(std::ostream& s, int) const {
    s << "\nPatch Type: QuadPatch";
    s << "\nMaterial Id: " << materialID;
    s << "\nNumber of subdivisions in the IJ direction: " << nIJ;
    s << "\nNumber of subdivisions in the JK direction: " << nJK;
    s << "\nVertex Coordinates: " << vertices;
}

CircPatch::CircPatch() = default;

CircPatch::CircPatch(int materialID, int nCirc, int nRadial, const Vector& centre, double internalRadius,
                     double externalRadius, double initialAngle, double finalAngle)
    : materialID(materialID), nCirc(nCirc), nRadial(nRadial), centre(centre), rInt(internalRadius),
      rExt(externalRadius), angle1(initialAngle), angle2(finalAngle) {}

std::vector<std::unique_ptr<Cell>> CircPatch::getCells() const {
    std::vector<std::unique_ptr<Cell>> cells;
    if (nCirc < 1 || nRadial < 1) return cells;
    cells.reserve(static_cast<std::size_t>(nCirc) * nRadial);
    const double theta0 = pi * angle1 / 180.0;
    // The step is signed: a final angle below the initial one runs the cells backwards and
    // reverses their orientation.
    const double dtheta = (pi * angle2 / 180.0 - theta0) / nCirc;
    const double dr = (rExt - rInt) / nRadial;
    const double yc = centre(0), zc = centre(1);
    Matrix corners(4, 2);
    auto put = [&](int row, double r, double theta) {
        corners(row, 0) = yc + r * std::cos(theta);
        corners(row, 1) = zc + r * std::sin(theta);
    };
    for (int j = 0; j < nRadial; ++j) {
        // With radii 10 and 16 and three rings, dr is 2 and the rings are 10 to 12, 12 to 14 and
        // 14 to 16. An internal radius of 0 makes the first two corners of the innermost cells
        // coincide, leaving triangles.
        const double rIn = rInt + j * dr, rOut = rIn + dr;
        for (int i = 0; i < nCirc; ++i) {
            const double thetaA = theta0 + i * dtheta, thetaB = thetaA + dtheta;
            // This order is counterclockwise for a positive step. The sides are chords, not arcs:
            // radii 1 and 2 over a single 90 degree cell give an area of 1.5, against 2.356 for
            // the true sector, and more cells around reduce the difference.
            put(0, rIn, thetaB);
            put(1, rIn, thetaA);
            put(2, rOut, thetaA);
            put(3, rOut, thetaB);
            cells.push_back(std::make_unique<QuadCell>(corners));
        }
    }
    return cells;
}

Patch* CircPatch::getCopy() const { return new CircPatch(materialID, nCirc, nRadial, centre, rInt, rExt, angle1, angle2); }

void CircPatch::Print(std::ostream& s, int) const {
    s << "\nPatch Type: CircPatch";
    s << "\nMaterial Id: " << materialID;
    s << "\nNumber of subdivisions in the radial direction: " << nRadial;
    s << "\nNumber of subdivisions in the circumferential direction: " << nCirc;
    s << "\nCenter Position: " << centre;
    s << "\nInternal Radius: " << rInt << "\tExternal Radius: " << rExt;
    s << "\nInitial Angle: " << angle1 << "\tFinal Angle: " << angle2;
}

std::ostream& operator<<(std::ostream& s, const QuadPatch& patch) {
    patch.Print(s, 0);
    return s;
}

std::ostream& operator<<(std::ostream& s, const CircPatch& patch) {
    patch.Print(s, 0);
    return s;
}
