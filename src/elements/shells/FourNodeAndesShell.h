#ifndef VESK_ELEMENTS_SHELLS_FOURNODEANDESSHELL_H
#define VESK_ELEMENTS_SHELLS_FOURNODEANDESSHELL_H

#include <iosfwd>
#include <string>

#include "elements/shells/AndesShellElement.h"
#include "elements/shells/AndesTriangle.h"
#include "elements/shells/QuadShape.h"

// Flat four-node shell, linear elastic: the mean of the three-node shells of
// both triangulations of the quadrilateral, (1, 2, 3) with (1, 3, 4) and
// (1, 2, 4) with (2, 3, 4), on the frame of the quadrilateral (e3 along the
// cross product of its mid-lines, e1 horizontal in its plane; the global
// axes when its normal is within about 0.06 degrees of vertical), each
// triangle on that frame turned into its own plane (the same frame on a
// flat quadrilateral; on a warped one each triangle stays in the plane of
// its corners). Its stiffness and mass are one half of the sum of the four
// triangles'.
class FourNodeAndesShell : public AndesShellElement<4> {
public:
    static const int classTag;
    // Row t: the element DOF (1-based) of each of triangle t's 18 DOFs.
    static const int pl[4][18];
    // The corners (0-based) of the four triangles.
    static constexpr int corners[4][3] = {{0, 1, 2}, {0, 2, 3}, {0, 1, 3}, {1, 2, 3}};

    FourNodeAndesShell(int tag, int node1, int node2, int node3, int node4, double thickness,
                       NDMaterialLT* material);
    FourNodeAndesShell();

    std::string getElementName() const override { return "FourNodeAndesShell"; }
    int getObjectSize() override;
    // Writes the element's description on standard output (the material's
    // on the given stream); the precision of standard output is restored.
    void Print(std::ostream& s, int flag = 0) override;
    // Warns in checkFile of a zero side or diagonal and of nodes off one plane.
    int CheckMesh(std::ostream& checkFile) override;

    double getArea() const { return shellArea; }
    // How far the quadrilateral of the nodes' coordinates is warped (zeros
    // while detached).
    quad4::Warp warp() const;
    // Columns e1, e2, e3 of the frame shared by the four triangles.
    const Matrix& getLocalAxes() const { return localAxes; }
    // Forms the mass (kept from then on).
    void fillM() { keptMass(); }
    // (0, 0, 0, m1, m2, m3): one quarter of the sum of the four triangles' moments.
    const Vector& compute_internal_forces();
    // Writes the lower triangle of a matrix on standard output.
    static void printMatrix(Matrix M, std::string name);

protected:
    bool attachTriangles() override;
    void makeTriangles() override;
    bool buildStiffness(Matrix& K) override;
    bool buildMass(Matrix& M) override;
    double loadSign() const override { return 1.0; }

private:
    // 0.5 times each triangle's matrix (form(triangle, matrix)) into the
    // element's DOFs, in global axes.
    template <class Form>
    bool assemble(Matrix& out, Form form);

    AndesTriangle triangles[4];
    double shellArea = 0.0;
    Matrix localAxes{3, 3};
    Vector internalForces{6};
};

#endif
