#ifndef VESK_TRANSFORMATIONS_SMALLDISPCRDTRANSF3D_H
#define VESK_TRANSFORMATIONS_SMALLDISPCRDTRANSF3D_H

#include "transformations/CrdTransf.h"
#include "transformations/EndInitialDisplacements.h"
#include "transformations/Fixed3.h"

// The small-displacement transformations of a two-node 3-D beam share one
// class template: the local axes are fixed once from the nodes' positions
// and the vector vecxzPlane, the ends may sit at rigid joint offsets from
// their nodes, and the nodes' committed displacements at the first
// initialize are the member's reference state. The compatibility matrix A
// (local end values to basic ones) and the global-to-local matrix T are
// constant, so
//     ub = A T ug,   pg = T^T (A^T q + p0),   kg = T^T (A^T kb A) T.
// A geometric-term policy adds what differs between the classes: nothing
// (linear) or the P-Delta terms, which act on the local transverse
// translations of the two ends.
//
// A policy gives the class tag, the class name (for messages and Print)
// and whether Print ends the type line; `readsNodes` says whether update
// has work. update receives the local end vector of the trial
// displacements. addToLocalForces receives the axial basic force, the
// length and the local end forces; addToGlobalStiffness receives the axial
// force, the length, the rows of T (row r maps the global end values to
// local end value r) and the global stiffness as columns (kg[j] is column j).

// The linear transformation: no geometric terms.
struct NoGeometricTerms {
    static const int classTag;
    static constexpr const char* name = "LinearCrdTransf3d";
    static constexpr bool lineEndAfterType = false;
    static constexpr bool readsNodes = false;
    void update(const double (&)[12]) {}
    void addToLocalForces(double, double, double (&)[12]) const {}
    template <class Rows>
    void addToGlobalStiffness(double, double, const Rows&, double (&)[12][12]) const {}
};

// P-Delta: the axial force N acting through the relative transverse
// displacement of the two member ends. The stiffness gains N/L on the
// local y translations (ul1, ul7) and, separately, on the local z ones
// (ul2, ul8); the end forces gain the shears N ulDiff / L.
struct PDeltaTerms {
    static const int classTag;
    static constexpr const char* name = "PDeltaCrdTransf3d";
    static constexpr bool lineEndAfterType = true;
    static constexpr bool readsNodes = true;

    // Local y (z) displacement of end I minus that of end J, joint offsets
    // included, as of the last update. Commit and revert leave them alone.
    double ulDiffY = 0.0;
    double ulDiffZ = 0.0;

    void update(const double (&ul)[12]) {
        ulDiffY = ul[1] - ul[7];
        ulDiffZ = ul[2] - ul[8];
    }
    // N/L [[1, -1], [-1, 1]] on (ul1, ul7) and on (ul2, ul8), turned into
    // global axes: N/L g g^T for g = T row 1 - T row 7, and likewise for z.
    template <class Rows>
    void addToGlobalStiffness(double N, double L, const Rows& addRowOfT, double (&kg)[12][12]) const {
        const double NoverL = N * (1.0 / L);
        for (int a = 1; a <= 2; ++a) {
            double g[12] = {};
            addRowOfT(a, 1.0, g);
            addRowOfT(a + 6, -1.0, g);
            for (int j = 0; j < 12; ++j) {
                const double f = NoverL * g[j];
                for (int i = 0; i < 12; ++i) kg[j][i] += f * g[i];
            }
        }
    }
    void addToLocalForces(double N, double L, double (&pl)[12]) const {
        const double shearY = (N * ulDiffY) * (1.0 / L);
        const double shearZ = (N * ulDiffZ) * (1.0 / L);
        pl[1] += shearY;
        pl[7] -= shearY;
        pl[2] += shearZ;
        pl[8] -= shearZ;
    }
};

template <class Geometric>
class SmallDispCrdTransf3d : public RecordedCrdTransf {
public:
    // The class tag, held by the policy (its value is set where the class
    // registers).
    static constexpr const int& classTag = Geometric::classTag;

    // For the object broker: tag 0, no nodes, no offsets.
    SmallDispCrdTransf3d();
    // Row 2 of R takes vecxzPlane (its size and length are not checked).
    SmallDispCrdTransf3d(int tag, const Vector& vecxzPlane);
    // An offset of three entries and a non-zero norm is kept; one of norm
    // zero is no offset; one of another size is no offset, with a message.
    SmallDispCrdTransf3d(int tag, const Vector& vecxzPlane, const Vector& jntOffsetI, const Vector& jntOffsetJ);

    void Print(std::ostream& s, int flag = 0) override;
    // A copy with the same tag, nodes, axes, length, offsets and geometric
    // state; it reads the initial displacements at its own first initialize.
    CrdTransf* getCopy3d() override;
    int getLocalAxes(Vector& xAxis, Vector& yAxis, Vector& zAxis) override;
    bool planeVectorAndAxis(double (&v)[3], double (&axis)[3]) const override;
    int initialize(Node* nodeI, Node* nodeJ) override;
    int update() override;
    double getInitialLength() override { return L; }
    double getDeformedLength() override { return L; }
    int commitState() override { return 0; }
    int revertToLastCommit() override { return 0; }
    int revertToStart() override { return 0; }

    void basicTrialDisp(Vector& ub) override;
    // The basic deformations (6) of the given ends' displacements (six
    // each, global axes), for an element that measures them itself.
    void basicDispOfEnds(const double (&uI)[6], const double (&uJ)[6], Vector& ub) const;
    void basicIncrDisp(Vector& ub) override;
    void basicIncrDeltaDisp(Vector& ub) override;
    void basicTrialVel(Vector& vb) override;
    void basicTrialAccel(Vector& ab) override;

    void globalResistingForce(const Vector& basicForce, const Vector& p0, Vector& pg) override;
    void globalStiffMatrix(const Matrix& basicStiff, const Vector& basicForce, Matrix& kg) override;
    void initialGlobalStiffMatrix(const Matrix& basicStiff, Matrix& kg) override;
    void globalMatrixFromLocal(const Matrix& local, Matrix& global) override;
    void pointGlobalCoordFromLocal(const Vector& localCoords, Vector& xg) override;
    void pointGlobalDisplFromBasic(double xi, const Vector& basicDisps, Vector& uxg) override;

    // A record of 23 doubles: tag, L, both offsets, both initial
    // displacements, row 2 of R.
    void record(RecordIO& r) override;
    // The local axes (rows x, y, z) an element's record holds, kept until
    // initialize forms them from the nodes.
    void setAxes(const fixed3::Mat3& axes) { R = axes; }

    // Length and local x axis from the nodes: 0, or -2 for a zero length.
    int computeElemtLengthAndOrient();
    // Zeroes a 12x12 matrix and writes R into its four diagonal blocks.
    void compTransfMatrixLocalGlobal(Matrix& M) const;

    const Geometric& geometricTerms() const { return geometric; }
    // The local axes (rows x, y, z in global components) and the offset of
    // an end from its node (false: none).
    const fixed3::Mat3& axes() const { return R; }
    bool offsetOf(int end, fixed3::Vec3& o) const {
        o = offset[end];
        return hasOffset[end];
    }
    // The member is measured from the nodes' total displacements: nothing is
    // read at initialize, and the length comes from the coordinates alone.
    void measureFromUndisplacedNodes() {
        const double none[6] = {};
        initialDisp.read(0, none);
        initialDisp.read(1, none);
    }

private:
    // The local end vector T u of the nodes' values u of one kind, less the
    // initial displacements when asked.
    void localEndVector(const double* uI, const double* uJ, bool lessInitial, double (&ul)[12]) const;
    // Basic deformations of the local end vector into result (6).
    void basicFromLocal(const double (&ul)[12], Vector& result) const;
    // The node quantity of one kind turned into basic values.
    void basicOf(const Vector& (Node::*quantity)(), bool lessInitial, Vector& result);
    // T^T v for a local end vector v.
    void globalFromLocal(const double (&local)[12], double (&global)[12]) const;
    // Adds factor times row r of the global-to-local matrix T to out (12).
    void addTransformationRow(int r, double factor, double* out) const;
    // kg = (A T)^T kb (A T), with the geometric terms of the axial force N
    // when asked.
    void stiffness(const Matrix& kb, bool withGeometric, double N, Matrix& kg);

    Node* nodeIPtr = nullptr;
    Node* nodeJPtr = nullptr;
    bool hasOffset[2] = {false, false};
    fixed3::Vec3 offset[2] = {};
    // Rows: local x, y, z in global components. Before the axes are
    // computed, row 2 holds vecxzPlane and rows 0 and 1 are zero.
    fixed3::Mat3 R = {};
    double L = 0.0;
    Geometric geometric;
    EndInitialDisplacements initialDisp;
};

using LinearCrdTransf3d = SmallDispCrdTransf3d<NoGeometricTerms>;
using PDeltaCrdTransf3d = SmallDispCrdTransf3d<PDeltaTerms>;

// Both classes are compiled once, in SmallDispCrdTransf3d.cpp.
extern template class SmallDispCrdTransf3d<NoGeometricTerms>;
extern template class SmallDispCrdTransf3d<PDeltaTerms>;

#endif
