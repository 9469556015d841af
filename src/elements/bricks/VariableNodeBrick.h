#ifndef VESK_ELEMENTS_BRICKS_VARIABLENODEBRICK_H
#define VESK_ELEMENTS_BRICKS_VARIABLENODEBRICK_H

#include <cstdio>

#include "elements/bricks/BrickTraits.h"
#include "elements/bricks/Hex8to27Shape.h"
#include "tensors/nDarray/ZQtensor.h"
#include "tensors/nDarray/stresst.h"

// The variable-node displacement bricks (8 to 27 nodes, the 8 corners always
// present): the default-named class VariableNodeBrickLT (3x3x3 Gauss points)
// and the classes of Gauss orders one to six. The orders up to three are
// compiled in VariableNodeBricks.cpp, four to six in
// VariableNodeBricksHighOrder.cpp.
#define VESK_VARIABLE_NODE_BRICKS(X)                                        \
    X(Hex8to27Shape, VariableNodeBrickLT, 3, VariableNodeBrickFamily)       \
    X(Hex8to27Shape, VariableNodeBrickOrderOne, 1, VariableNodeBrickFamily) \
    X(Hex8to27Shape, VariableNodeBrickOrderTwo, 2, VariableNodeBrickFamily) \
    X(Hex8to27Shape, VariableNodeBrickOrderThree, 3, VariableNodeBrickFamily)
#define VESK_VARIABLE_NODE_BRICKS_HIGH_ORDER(X)                              \
    X(Hex8to27Shape, VariableNodeBrickOrderFour, 4, VariableNodeBrickFamily) \
    X(Hex8to27Shape, VariableNodeBrickOrderFive, 5, VariableNodeBrickFamily) \
    X(Hex8to27Shape, VariableNodeBrickOrderSix, 6, VariableNodeBrickFamily)

VESK_VARIABLE_NODE_BRICKS(VESK_DECLARE_BRICK)
VESK_VARIABLE_NODE_BRICKS_HIGH_ORDER(VESK_DECLARE_BRICK)

// The variable-node brick on the older material interface: its Gauss points
// hold LegacyMaterialPoint copies of an NDMaterial, each with the MatPoint3D
// that owns it. It shares class tag 11 and its description with
// VariableNodeBrickLT and has no broker entry (its materials keep no restart
// record). Besides the brick's operations it gives its geometry, stiffness,
// internal forces and mass in the older tensors, with the text reports of its
// Gauss points. Compiled in LegacyVariableNodeBrick.cpp.
struct VariableNodeBrickTraits : LegacyVariableNodeBrickFamily {
    static const int classTag;
    static constexpr const char name[] = "VariableNodeBrick";
};
using VariableNodeBrickBase =
    SolidBrick<Hex8to27Shape, GaussRule<3>, FamilyFormulationOf<LegacyVariableNodeBrickFamily>, VariableNodeBrickTraits>;
extern template class SolidBrick<Hex8to27Shape, GaussRule<3>, FamilyFormulationOf<LegacyVariableNodeBrickFamily>,
                                 VariableNodeBrickTraits>;

class MatPoint3D;

class VariableNodeBrick : public VariableNodeBrickBase {
public:
    // The brick and its 27 Gauss points, each told its point numbers, natural
    // coordinates and weights.
    VariableNodeBrick(int tag, const std::array<int, NEN>& nodeTags, Material* material);
    VariableNodeBrick();

    // The Gauss point of index g (0 to 26, r outermost, then s, then t), or
    // null when its material is not one of the older interface.
    MatPoint3D* gaussPoint(int g);

    // The element id, its 27 node positions, its density and, for each Gauss
    // point, its index and point numbers on s; each point's report ("Material
    // Point") goes to the error stream.
    void Print(std::ostream& s, int flag = 0) override;

    // Geometry by local position (27 rows; absent positions hold zeros),
    // each a new tensor: the interpolation tensor H (81 x 3), the derivatives
    // of the shape functions in natural coordinates (27 x 3), the nodal
    // coordinates (27 x 3), the Jacobian J(j, c) = sum of dh(k, j) X(k, c)
    // and its inverse.
    ZQtensor H_3D(double r, double s, double t) const;
    ZQtensor dh_drst_at(double r, double s, double t) const;
    ZQtensor Nodal_Coordinates() const;
    ZQtensor Jacobian_3D(ZQtensor dh) const;
    ZQtensor Jacobian_3Dinv(ZQtensor dh) const;

    // The nodes' displacement increments since their last commit by local
    // position (27 x 3), and their trial displacements in the order of the
    // element's nodes (n x 3); the arguments of the second form are ignored.
    ZQtensor incr_disp() const;
    ZQtensor total_disp() const;
    ZQtensor total_disp(FILE* file, double* values) const;

    // The tangent stiffness of the Gauss points' materials, full size:
    // K(A, i, k, B), 27 x 3 x 3 x 27, of node A in direction i against node B
    // in direction k; and the 3n x 3n matrix of its first n positions.
    ZQtensor getStiffnessTensor();
    ZQtensor stiffness_matrix(const ZQtensor& K) const;
    // Internal nodal forces by local position (27 x 3): from the materials'
    // stresses, the same after reporting each point's stress, and from one
    // given stress at every point.
    ZQtensor nodal_forces();
    ZQtensor iterative_nodal_forces();
    ZQtensor nodal_forces_from_stress(const stresstensor& sigma);
    // Hands every Gauss point the strain of the nodes' increments, as update
    // does, reporting a point that cannot follow it.
    void incremental_Update();
    // The same, then the forces of the linearised stresses (the materials'
    // tangents times those strains).
    ZQtensor linearized_nodal_forces();

    // The consistent mass by local position (81 x 81, in storage of this
    // thread valid until the next such call on it), and the 3n x 3n
    // leading block of a rank-2 tensor.
    const Matrix& getMassFullSize();
    ZQtensor mass_matrix(const ZQtensor& M) const;
    // The nodal forces of the body acceleration b (a copy).
    Vector FormEquiBodyForce(const Vector& b);

    // Writes one line per Gauss point, "gauss point# ", its number from 1 and
    // its global coordinates, to file.
    void reportTensorF(FILE* file);
    // Writes to standard output the nodes' trial displacements and, at every
    // Gauss point, the strain of those displacements and the stress of the
    // material's tangent times that strain; the arguments are ignored.
    void set_strain_stress_tensor(FILE* file, double* values);

private:
    // Global derivatives D(A, c) of the shape functions at point g and the
    // point's weight times det J.
    void pointDerivatives(int g, double (&D)[NEN][3], double& weight) const;
    // The strain increment of the nodes' increments at point g.
    void strainIncrement(int g, double (&de)[3][3]) const;
    template <class StressOf>
    ZQtensor forcesFrom(StressOf stressOf);
    void placeGaussPoints();
};

#endif
