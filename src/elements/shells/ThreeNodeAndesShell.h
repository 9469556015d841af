#ifndef VESK_ELEMENTS_SHELLS_THREENODEANDESSHELL_H
#define VESK_ELEMENTS_SHELLS_THREENODEANDESSHELL_H

#include <string>
#include <vector>

#include "elements/shells/AndesShellElement.h"
#include "elements/shells/AndesTriangle.h"

// Flat three-node shell, linear elastic: the ANDES membrane triangle with
// drilling rotations and the ANDES bending triangle on one local frame
// (origin at the centroid, x from node 1 to node 2, z along the normal of
// the nodes taken counter-clockwise), their stiffnesses and masses added.
// Its element outputs are the bending moments per unit length m_xx, m_yy,
// m_xy in that frame (N m / m), then three zeros.
class ThreeNodeAndesShell : public AndesShellElement<3> {
public:
    static const int classTag;
    static constexpr int numberOfOutputs = 6;

    ThreeNodeAndesShell(int tag, int node1, int node2, int node3, double thickness, NDMaterialLT* material);
    ThreeNodeAndesShell();

    std::string getElementName() const override { return "ThreeNodeAndesShell"; }
    void Print(std::ostream&, int = 0) override {}

    const std::vector<float>& getElementOutput() override;
    // The bending moments (m_xx, m_yy, m_xy) of the trial displacements in the
    // triangle's frame; zeros before the stiffness is formed.
    Vector get_moment_field();
    double getArea() const { return triangle.getArea(); }
    // Replaces the triangle's frame by the given orthonormal axes; the
    // stiffness and mass already formed stay as they are.
    void useThisCoordinateSystem(const shell::Vec3& e1, const shell::Vec3& e2, const shell::Vec3& e3);

protected:
    bool attachTriangles() override;
    void makeTriangles() override { triangle = AndesTriangle(thickness, material); }
    bool buildStiffness(Matrix& K) override;
    bool buildMass(Matrix& M) override;
    double loadSign() const override { return -1.0; }

private:
    AndesTriangle triangle;
};

#endif
