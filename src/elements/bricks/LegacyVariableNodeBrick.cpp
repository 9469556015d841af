// The variable-node brick of the older material interface, compiled once,
// and its operations in the older tensors.

#include "elements/bricks/BrickClasses.h"
#include "elements/bricks/VariableNodeBrick.h"
#include "elements/bricks/SolidBrickImpl.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "domain/Node.h"
#include "materials/legacy/LegacyMaterialPoint.h"
#include "materials/legacy/MatPoint3D.h"
#include "tensors/TensorConversions.h"
#include "tensors/nDarray/ZQmatrix.h"
#include "tensors/nDarray/straint.h"

// Puts the solid brick of 8 to 27 nodes behind an interface of ZQtensor objects, whose indices
// start at 1, and enters the maker that builds it from a model statement. The stiffness and force
// integrals take each Gauss point's global derivatives and volume weight from pointDerivatives and
// its tangent or stress from the material the point owns. The force operations share one loop,
// forcesFrom, and differ in the stress function they pass to it. Order matters: incremental_Update
// and linearized_nodal_forces move the materials' trial states, and a later nodal_forces or
// getStiffnessTensor reads the states they leave.
VESK_INSTANTIATE_BRICK(Hex8to27Shape, VariableNodeBrick, 3, LegacyVariableNodeBrickFamily)

// The brick carries class tag 11, as VariableNodeBrickLT does, whose entry of
// the result file's element class table describes both. It enters the class
// list under its own name, without a broker entry: its materials keep no
// restart record, so no restart file holds it.
const int VariableNodeBrickTraits::classTag = 11;
namespace {
// The initialiser is run for its side effect, the entry in the class list, during static
// initialisation; nothing here reads the bool, hence maybe_unused.
[[maybe_unused]] const bool registeredWithoutEntry = class_registry::record(
    class_registry::Kind<Element>::name, VariableNodeBrickTraits::classTag, VariableNodeBrickTraits::name, true);

// The statement's material is one of the older interface, which the brick's
// points hold through a LegacyMaterialPoint each; the brick keeps, integrates
// and writes three Gauss points per direction, so the statement's order must
// be 3.
int makeLegacyBrick(Domain& domain, const brick_maker::Statement& s) {
    // A null result covers both an unknown number and a material of another kind, so the message
    // names both cases.
    NDMaterial* found = domain.getNDMaterial(s.material);
    if (found == nullptr) {
        std::cerr << "Error: (" << s.label << ") the material # " << s.material
                  << " is not defined or is not a three-dimensional material of the older interface" << std::endl;
        return -1;
    }
    if (s.order != 3) {
        std::cerr << "Error: (" << s.label << ") element " << s.number << ": noGP must be 3, not " << s.order
                  << std::endl;
        return -1;
    }
    // The brick is built from a copy, so the material defined in the domain keeps its own state
    // whatever the brick's points go through.
    NDMaterial* copy = found->getCopy();
    if (copy == nullptr) {
        std::cerr << "Error: (" << s.label << ") the material # " << s.material << " gives no copy" << std::endl;
        return -1;
    }
    // The prototype is a local object that ends with this function, so the brick must take what it
    // needs from the pointer while place runs and must not keep it.
    LegacyMaterialPoint prototype(copy);
    return brick_maker::place<VariableNodeBrick>(domain, s, &prototype);
}
[[maybe_unused]] const bool entered =
    brick_maker::enter(VariableNodeBrickTraits::name, {VariableNodeBrick::NEN, true, 0}, &makeLegacyBrick);
}  // namespace

namespace {

using tensor_conversions::toDTensor2;
using tensor_conversions::toZQtensor;
using Base = VariableNodeBrickBase;
constexpr int NEN = Base::NEN;
constexpr int NGP = Base::NGP;

// A zero tensor whose rank is the length of the list: {27, 3} gives rank 2 with d = {27, 3, 1, 1}.
// The list may hold at most four sizes, the room in d.
ZQtensor zeros(std::initializer_list<int> dims) {
    const int rank = static_cast<int>(dims.size());
    int d[4] = {1, 1, 1, 1};
    int k = 0;
    for (int n : dims) d[k++] = n;
    return ZQtensor(rank, d, 0.0);
}

// Expands along the first row and keeps the sign, so a Jacobian of an inverted brick gives a
// negative value.
double det3(const double (&J)[3][3]) {
    return J[0][0] * (J[1][1] * J[2][2] - J[1][2] * J[2][1]) - J[0][1] * (J[1][0] * J[2][2] - J[1][2] * J[2][0]) +
           J[0][2] * (J[1][0] * J[2][1] - J[1][1] * J[2][0]);
}

}  // namespace

VariableNodeBrick::VariableNodeBrick(int tag, const std::array<int, NEN>& nodeTags, Material* material)
    : Base(tag, nodeTags, material) {
    // Must follow the base constructor, which sets up the points' materials that are numbered
    // here.
    placeGaussPoints();
}

// Places no Gauss points, since an empty brick has no point materials to number yet.
VariableNodeBrick::VariableNodeBrick() : Base() {}

// Tells each older point object where it sits in the rule: its number, natural coordinate and
// weight in each direction. A point whose material is not a LegacyMaterialPoint is passed over.
void VariableNodeBrick::placeGaussPoints() {
    for (int g = 0; g < NGP; ++g) {
        MatPoint3D* point = gaussPoint(g);
        if (!point) continue;
        short number[3];
        // The older points count from 1, so index 0 along a direction becomes number 1.
        for (int q = 0; q < 3; ++q) number[q] = static_cast<short>(GaussPoints::along(g, q) + 1);
        // Initialize takes a material as its last argument; handing back the point's own keeps the
        // one it already holds.
        point->Initialize(number[0], number[1], number[2], gp_coords(g, 0), gp_coords(g, 1), gp_coords(g, 2),
                          gp_weight(g, 0), gp_weight(g, 1), gp_weight(g, 2), point->getNDMat());
    }
}

// Null for an index outside 0 to NGP - 1 or for a material of another type. Going through
// ownPointMaterial first hands any deferred update to the materials, so even a plain query can
// integrate strains. The pointer belongs to the brick's point material; callers must not delete
// it.
MatPoint3D* VariableNodeBrick::gaussPoint(int g) {
    if (g < 0 || g >= NGP) return nullptr;
    auto* legacy = dynamic_cast<LegacyMaterialPoint*>(&ownPointMaterial(g));
    return legacy ? &legacy->gaussPoint() : nullptr;
}

void VariableNodeBrick::Print(std::ostream& s, int) {
    s << "VariableNodeBrick, element id:  " << getTag() << "\n";
    s << "Connected external nodes:  " << getConnectedPositions();
    MatPoint3D* first = gaussPoint(0);
    // The density is read from the first point alone, and 0 stands in when that point or its
    // material is absent.
    s << "Element mass density:  " << (first && first->getNDMat() ? first->getrho() : 0.0) << "\n\n";
    s << "Material model:  " << "\n";
    for (int g = 0; g < NGP; ++g) {
        MatPoint3D* point = gaussPoint(g);
        s << "\n where = " << g << "\n";
        if (!point) continue;
        s << " GP_c_r= " << point->GP_number_r() << "GP_c_s = " << point->GP_number_s()
          << " GP_c_t = " << point->GP_number_t() << "\n";
        point->report("Material Point\n");
    }
}

// ------------------------------------------------------------ geometry
ZQtensor VariableNodeBrick::H_3D(double r, double s, double t) const { return toZQtensor(Base::H_3D(r, s, t)); }

ZQtensor VariableNodeBrick::dh_drst_at(double r, double s, double t) const {
    return toZQtensor(Base::dh_drst_at(r, s, t));
}

ZQtensor VariableNodeBrick::Nodal_Coordinates() const { return toZQtensor(Base::Nodal_Coordinates()); }

// dh holds the natural derivatives as dh_drst_at returns them; it is converted to the newer tensor
// for the base and the answer converted back.
ZQtensor VariableNodeBrick::Jacobian_3D(ZQtensor dh) const { return toZQtensor(Base::Jacobian_3D(toDTensor2(dh))); }

// For a singular Jacobian the base reports it and gives zeros, which come back here as a zero
// tensor and not as an error code.
ZQtensor VariableNodeBrick::Jacobian_3Dinv(ZQtensor dh) const {
    return toZQtensor(Base::Jacobian_3Dinv(toDTensor2(dh)));
}

// Fills D[a][c], the derivative of function a by global coordinate c, and the volume the point
// stands for: the product of its three weights times det J. Both are formed afresh from the nodes'
// coordinates at each call. For a box-shaped brick with edges of 4, J is 2 on the diagonal, so det
// J is 8; the rule's weights add up to 8, and the volumes to 64.
void VariableNodeBrick::pointDerivatives(int g, double (&D)[NEN][3], double& weight) const {
    // Held by value, whereas JT and Jinv refer to work tensors of this thread that the next call
    // of the same operation overwrites.
    const DTensor2 dh = Base::dh_drst_at(gp_coords(g, 0), gp_coords(g, 1), gp_coords(g, 2));
    const DTensor2& JT = Base::Jacobian_3D(dh);
    double J[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) J[i][j] = JT(i, j);
    const DTensor2& Jinv = Base::Jacobian_3Dinv(dh);
    for (int a = 0; a < NEN; ++a)
        for (int c = 0; c < 3; ++c) {
            double sum = 0.0;
            // Chain rule: Jinv(c, j) is the derivative of natural coordinate j by global
            // coordinate c. With J equal to 2 on the diagonal it is 0.5, so a natural derivative
            // of 0.125 becomes 0.0625.
            for (int j = 0; j < 3; ++j) sum += dh(a, j) * Jinv(c, j);
            D[a][c] = sum;
        }
    weight = gp_weight(g, 0) * gp_weight(g, 1) * gp_weight(g, 2) * det3(J);
}

// ------------------------------------------------------------ displacements
ZQtensor VariableNodeBrick::incr_disp() const { return toZQtensor(Base::incr_disp()); }

// The tensor has one row per present node, not 27, in the order of getNodePtrs. A brick that is
// not attached has no node pointers to read, so the loop is skipped and zeros are returned.
ZQtensor VariableNodeBrick::total_disp() const {
    const int n = nodeCount();
    ZQtensor u = zeros({n, 3});
    // getNodePtrs is not a const member; the cast only lets this const query read the pointers.
    Node** nodes = const_cast<VariableNodeBrick*>(this)->getNodePtrs();
    for (int k = 0; k < n && isAttached(); ++k) {
        const Vector& d = nodes[k]->getTrialDisp();
        for (int i = 0; i < 3; ++i) u.val(k + 1, i + 1) = d(i);
    }
    return u;
}

// Both arguments are ignored; the result is that of the call without them.
ZQtensor VariableNodeBrick::total_disp(FILE*, double*) const { return total_disp(); }

void VariableNodeBrick::strainIncrement(int g, double (&de)[3][3]) const {
    double D[NEN][3], w;
    pointDerivatives(g, D, w);
    const DTensor2& du = Base::incr_disp();
    double G[3][3] = {};
    // G[b][a] is the derivative of displacement increment a by coordinate b.
    for (int b = 0; b < 3; ++b)
        for (int a = 0; a < 3; ++a)
            for (int A = 0; A < NEN; ++A) G[b][a] += D[A][b] * du(A, a);
    // The symmetric part gives tensor shear, not engineering shear: G[0][1] = 0.002 with G[1][0] =
    // 0 gives de[0][1] = de[1][0] = 0.001.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) de[a][b] = 0.5 * (G[a][b] + G[b][a]);
}

// ------------------------------------------------------------ stiffness and forces
ZQtensor VariableNodeBrick::getStiffnessTensor() {
    // Indexed (node A, direction i, direction k, node B) and sized for 27 nodes whatever number is
    // present; stiffness_matrix turns it into a square matrix.
    ZQtensor K = zeros({NEN, 3, 3, NEN});
    for (int g = 0; g < NGP; ++g) {
        double D[NEN][3], w;
        pointDerivatives(g, D, w);
        const DTensor4& C = ownPointMaterial(g).getTangentTensor();
        for (int A = 0; A < NEN; ++A)
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 3; ++k) {
                    // T(i, k, d) = sum over b of D(A, b) C(i, b, k, d)
                    double T[3];
                    // Summing over b once for each A, i and k leaves three products per node B in
                    // the inner loop instead of nine.
                    for (int d = 0; d < 3; ++d) {
                        T[d] = 0.0;
                        for (int b = 0; b < 3; ++b) T[d] += D[A][b] * C(i, b, k, d);
                    }
                    for (int B = 0; B < NEN; ++B) {
                        const double value = w * (T[0] * D[B][0] + T[1] * D[B][1] + T[2] * D[B][2]);
                        // Skipping a zero leaves the sum unchanged and saves the access; a NaN
                        // compares unequal to zero and so still reaches K.
                        if (value != 0.0) K.val(A + 1, i + 1, k + 1, B + 1) += value;
                    }
                }
    }
    return K;
}

// Keeps the leading nodeCount() node indices of K and drops the rest. Entry (A, i, k, B) goes to
// row 3A + i and column 3B + k: with A = 1, i = 2, k = 1, B = 0, K(2, 3, 2, 1) lands in row 5,
// column 1, since cval counts from 1 and mval from 0.
ZQtensor VariableNodeBrick::stiffness_matrix(const ZQtensor& K) const {
    const int n = nodeCount();
    ZQmatrix Kn(3 * n, 3 * n, 0.0);
    for (int A = 0; A < n; ++A)
        for (int B = 0; B < n; ++B)
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 3; ++k) Kn.mval(3 * A + i, 3 * B + k) = K.cval(A + 1, i + 1, k + 1, B + 1);
    return ZQtensor(Kn);
}

// Integrates the nodal forces of a stress field: stressOf(g, sigma) supplies the stress at point
// g, and each node gets the sum of weight times derivative times stress.
template <class StressOf>
ZQtensor VariableNodeBrick::forcesFrom(StressOf stressOf) {
    ZQtensor F = zeros({NEN, 3});
    for (int g = 0; g < NGP; ++g) {
        double D[NEN][3], w;
        pointDerivatives(g, D, w);
        double sigma[3][3];
        // sigma is not initialised, so stressOf must write all nine entries.
        stressOf(g, sigma);
        for (int A = 0; A < NEN; ++A)
            for (int a = 0; a < 3; ++a) {
                const double value = w * (D[A][0] * sigma[a][0] + D[A][1] * sigma[a][1] + D[A][2] * sigma[a][2]);
                if (value != 0.0) F.val(A + 1, a + 1) += value;
            }
    }
    return F;
}

// Uses the stress each point's material holds now; it strains nothing itself apart from an update
// still deferred.
ZQtensor VariableNodeBrick::nodal_forces() {
    return forcesFrom([this](int g, double (&sigma)[3][3]) {
        const DTensor2& s = ownPointMaterial(g).getStressTensor();
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) sigma[a][b] = s(a, b);
    });
}

ZQtensor VariableNodeBrick::iterative_nodal_forces() {
    return forcesFrom([this](int g, double (&sigma)[3][3]) {
        const DTensor2& s = ownPointMaterial(g).getStressTensor();
        // Prints the stress state of each point as a side effect; the forces are formed as in
        // nodal_forces.
        tensor_conversions::toStresstensor(s).reportshortpqtheta(
            "\n iterative_stress at GAUSS point in iterative_nodal_force\n");
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) sigma[a][b] = s(a, b);
    });
}

// Applies one given stress at all points, leaving the materials out. The lambda may hold it by
// reference because forcesFrom finishes with it before returning.
ZQtensor VariableNodeBrick::nodal_forces_from_stress(const stresstensor& given) {
    return forcesFrom([&given](int, double (&sigma)[3][3]) {
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) sigma[a][b] = given.cval(a + 1, b + 1);
    });
}

void VariableNodeBrick::incremental_Update() {
    for (int g = 0; g < NGP; ++g) {
        double de[3][3];
        strainIncrement(g, de);
        DTensor2 strain(3, 3, 0.0);
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) strain(a, b) = de[a][b];
        // A point that fails is reported and the loop goes on, so the remaining points are still
        // updated; the caller gets no status.
        if (ownPointMaterial(g).setTrialStrainIncr(strain) != 0)
            std::cerr << "EightNodeBrick::incremental_Update (tag: " << getTag() << "), not converged\n";
    }
}

// Forces of the stress increment C : de alone, not of the total stress. It also moves each
// material to a new trial state, so it is not a mere query.
ZQtensor VariableNodeBrick::linearized_nodal_forces() {
    return forcesFrom([this](int g, double (&sigma)[3][3]) {
        double de[3][3];
        strainIncrement(g, de);
        DTensor2 strain(3, 3, 0.0);
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) strain(a, b) = de[a][b];
        Material& material = ownPointMaterial(g);
        if (material.setTrialStrainIncr(strain) != 0)
            std::cerr << "VariableNodeBrick::linearized_nodal_forces (tag: " << getTag() << "), not converged\n";
        // Read after setTrialStrainIncr, so that the tangent belongs to the state the increment
        // leads to; it is used even when that call reported a failure.
        const DTensor4& C = material.getTangentTensor();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double sum = 0.0;
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l) sum += C(i, j, k, l) * de[k][l];
                sigma[i][j] = sum;
            }
    });
}

// ------------------------------------------------------------ mass and body force
const Matrix& VariableNodeBrick::getMassFullSize() {
    // An 81 x 81 matrix of this thread, so the returned reference holds only until the next
    // operation that answers in a matrix of that size.
    Matrix& Mfull = ElementWork::ofThisThread().scratch<BrickMatrixAnswers>()(3 * NEN).matrix;
    // The matrix is reused between calls and the loops below write present positions only, so
    // without this the rows of absent positions would keep old values.
    Mfull.Zero();
    const Matrix& M = getMass();
    const ID& positions = getConnectedPositions();
    // The element's j-th node sits at the j-th present position.
    int position[NEN], n = 0;
    // With the 8 corners and position 20 present, position[8] = 20, so row 24 of M goes to row 60
    // of Mfull.
    for (int a = 0; a < NEN; ++a)
        if (positions(a) != 0) position[n++] = a;
    for (int p = 0; p < n; ++p)
        for (int m = 0; m < n; ++m)
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 3; ++k) Mfull(3 * position[p] + i, 3 * position[m] + k) = M(3 * p + i, 3 * m + k);
    return Mfull;
}

// Copies the leading square block of the present nodes' DOFs from M, whose indices start at 1, to
// a matrix whose indices start at 0.
ZQtensor VariableNodeBrick::mass_matrix(const ZQtensor& M) const {
    const int size = 3 * nodeCount();
    ZQmatrix Mn(size, size, 0.0);
    for (int I = 0; I < size; ++I)
        for (int K = 0; K < size; ++K) Mn.mval(I, K) = M.cval(I + 1, K + 1);
    return ZQtensor(Mn);
}

// getBodyForce answers in a vector of this thread that a later load call overwrites; the copy
// gives the caller a result of its own.
Vector VariableNodeBrick::FormEquiBodyForce(const Vector& b) { return Vector(getBodyForce(1.0, b)); }

// ------------------------------------------------------------ reports
void VariableNodeBrick::reportTensorF(FILE* file) {
    const Matrix& X = getGaussCoordinates();
    for (int g = 0; g < NGP; ++g)
        std::fprintf(file, "gauss point# %d   %+.6e %+.6e %+.6e \n", g + 1, X(g, 0), X(g, 1), X(g, 2));
}

// Prints only: neither argument is used and no strain is handed to the materials. The stress shown
// is the present tangent times the total strain, which can differ from the stress the material
// holds once its law is not linear.
void VariableNodeBrick::set_strain_stress_tensor(FILE*, double*) {
    std::printf("\n  displacement(x-y-z) at GAUSS pt %d \n\n", 1);
    Node** nodes = getNodePtrs();
    const ID& tags = getExternalNodes();
    for (int k = 0; k < nodeCount() && isAttached(); ++k) {
        const Vector& d = nodes[k]->getTrialDisp();
        std::printf("Global# %d Local#%d  %+0.5e %+0.5e %+0.5e\n", tags(k), k + 1, d(0), d(1), d(2));
    }
    // Taken by value, so it stays unchanged through the loop over the points, whatever work
    // tensors are reused there.
    const DTensor2 u = Base::total_disp();
    for (int g = 0; g < NGP; ++g) {
        double D[NEN][3], w;
        pointDerivatives(g, D, w);
        double G[3][3] = {};
        for (int b = 0; b < 3; ++b)
            for (int a = 0; a < 3; ++a)
                for (int A = 0; A < NEN; ++A) G[b][a] += D[A][b] * u(A, a);
        straintensor strain(0.0);
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) strain.val(a + 1, b + 1) = 0.5 * (G[a][b] + G[b][a]);
        const DTensor4& C = ownPointMaterial(g).getTangentTensor();
        stresstensor stress(0.0);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double sum = 0.0;
                // The sum runs over all nine strain entries, so each shear counts twice: with C(0,
                // 1, 0, 1) = C(0, 1, 1, 0) = 100 and both shear strains 0.001, these terms give
                // 0.2.
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l) sum += C(i, j, k, l) * strain.cval(k + 1, l + 1);
                stress.val(i + 1, j + 1) = sum;
            }
        std::printf("\n  strain tensor at GAUSS point %d \n", g + 1);
        strain.reportshort("");
        std::printf("\n  stress tensor at GAUSS point %d \n", g + 1);
        stress.reportshort("");
    }
}
