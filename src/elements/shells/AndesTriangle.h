#ifndef VESK_ELEMENTS_SHELLS_ANDESTRIANGLE_H
#define VESK_ELEMENTS_SHELLS_ANDESTRIANGLE_H

#include <memory>

#include "elements/shells/ShellVectors.h"
#include "elements/shells/TriangleFrame.h"

class NDMaterialLT;
class Vector;

// The plane-stress matrix of a 3-D material's initial tangent
// (NDMaterialLT::initialTangentTensor: of an elastoplastic template
// material the elastic stiffness at its committed stress, whatever tangent a
// record read back brought; 6 x 6 in the order xx, yy, zz, xy, xz, yz with
// engineering shears), condensed for zero sigma_zz and zero transverse shear
// stresses: the linear elastic shells never strain their material, and form
// their stiffness once of it. False when the condensed block cannot be
// inverted.
bool planeStressOf(const NDMaterialLT& material, PlaneStress& E);

// The formulation of one flat three-node shell: its membrane and bending
// triangles on one local frame, with the thickness and the material they
// share. It turns the corners' global coordinates into the triangle's frame
// and writes the 18 x 18 stiffness and mass in global axes, six DOFs per
// corner (translations x, y, z, rotations about x, y, z). The three-node
// shell element holds one; the four-node shell holds four, one per triangle
// of its two triangulations.
class AndesTriangle {
public:
    using Matrix18 = double[18][18];

    AndesTriangle() = default;
    AndesTriangle(double thickness, std::shared_ptr<NDMaterialLT> material);

    // The triangle's own frame from its corners: origin at the centroid, e1
    // along corner 1 to corner 2, e3 along (X2 - X1) x (X3 - X1). False, the
    // frame unset, when the corners lie on one line (the area is not positive
    // against the square of the longest side).
    bool setGeometry(const Vector& X1, const Vector& X2, const Vector& X3);
    // Replaces the frame by the given orthonormal axes (after setGeometry).
    // A triangle whose corners run clockwise about the given e3 takes
    // (e1, -e2, -e3) instead, so that its corners run counter-clockwise and
    // its formulas hold.
    void useThisCoordinateSystem(const shell::Vec3& e1, const shell::Vec3& e2, const shell::Vec3& e3);

    // The stiffness and the consistent mass in global axes, written into K
    // and M. The stiffness keeps the bending rigidity for momentField.
    // False when the material's tangent cannot be condensed or the mass basis
    // is singular.
    bool formStiffness(Matrix18& K);
    bool formMass(Matrix18& M);
    // The same in the axes last given to useThisCoordinateSystem (the
    // triangle's own after setGeometry), for a caller that adds several
    // triangles on one frame before it turns the sum to global axes; E is
    // the material's plane-stress matrix (planeStressOf).
    void formLocalStiffness(const PlaneStress& E, Matrix18& local);
    bool formLocalMass(Matrix18& local);
    // Global to the given axes: the inverse of the matrix of columns e1, e2, e3.
    const double (&getGivenToLocal() const)[3][3] { return givenToLocal; }

    // out = T^T local T for T block diagonal with R (3 x 3) on every three
    // DOFs: a symmetric N x N matrix (row-major) from local to global axes.
    // out is written whole; being symmetric, it serves as column-major too.
    template <int N>
    static void toGlobal(const double (&R)[3][3], const double (&local)[N][N], double* out);

    // The bending moments per unit length (m_xx, m_yy, m_xy) in the
    // triangle's local axes of the global displacements u (six per corner),
    // with the rigidity of the last stiffness formation (zeros before it).
    void momentField(const double u[18], double m[3]) const;

    double getArea() const { return frame.area; }
    double getThickness() const { return thickness; }
    bool gotMass() const;
    // The frame's axes as rows: axes[0] = e1, axes[1] = e2, axes[2] = e3.
    const double (&getAxes() const)[3][3] { return axes; }
    const TriangleFrame& getFrame() const { return frame; }

    // The three-dimensional longest side is at least this many times the
    // square root of twice the area: a triangle flatter than this is
    // refused as having its corners on one line.
    static constexpr double flatness = 1e-10;

private:
    // Turns a matrix of the triangle's axes into the given axes when the
    // triangle turned them over.
    void toGivenAxes(Matrix18& local) const;

    double thickness = 0.0;
    std::shared_ptr<NDMaterialLT> material;
    double corners[3][3] = {};
    double origin[3] = {};
    double axes[3][3] = {};     // rows e1, e2, e3
    double toLocal[3][3] = {};  // the inverse of the frame (columns e1, e2, e3)
    double givenToLocal[3][3] = {};  // the same for the axes as given
    bool turnedOver = false;
    TriangleFrame frame;
    double bendingRigidity[3][3] = {};
};

template <int N>
void AndesTriangle::toGlobal(const double (&R)[3][3], const double (&local)[N][N], double* out) {
    constexpr int blocks = N / 3;
    for (int a = 0; a < blocks; ++a)
        for (int b = a; b < blocks; ++b) {
            double BR[3][3];  // local block times R
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    BR[i][j] = local[3 * a + i][3 * b] * R[0][j] + local[3 * a + i][3 * b + 1] * R[1][j] +
                               local[3 * a + i][3 * b + 2] * R[2][j];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    const double v = R[0][i] * BR[0][j] + R[1][i] * BR[1][j] + R[2][i] * BR[2][j];
                    out[(3 * a + i) * N + 3 * b + j] = v;
                    out[(3 * b + j) * N + 3 * a + i] = v;
                }
        }
}

#endif
