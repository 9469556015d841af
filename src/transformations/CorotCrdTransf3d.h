#ifndef VESK_TRANSFORMATIONS_COROTCRDTRANSF3D_H
#define VESK_TRANSFORMATIONS_COROTCRDTRANSF3D_H

#include "transformations/CorotRotations.h"
#include "transformations/CrdTransf.h"
#include "transformations/EndInitialDisplacements.h"
#include "transformations/Fixed3.h"

// The transformation of a two-node 3-D beam for large displacements and
// rotations. Each end's orientation is a unit quaternion updated
// multiplicatively (spatially) from the increments of its node's three
// rotational DOFs; a corotating frame built from the mean of the two end
// triads and the current chord measures seven natural deformations: the
// three rotations of each end relative to the frame and the elongation.
// The six basic deformations are a fixed map Tp of them:
//     ub0 = ul6, ub1 = ul1, ub2 = ul4, ub3 = -ul2, ub4 = -ul5, ub5 = ul3 - ul0.
// Every successful update ends with the tangent map T (7x12) from global
// end displacements to natural deformations; the resisting force is
// T^T Tp^T pb and the tangent stiffness its derivative, material part
// T^T Tp^T kb Tp T plus the geometric part from the variation of T.
//
// Each object keeps the frame, the triads and T of its last successful
// update; the force and stiffness operations run update first, which finds
// the same trial state and recomputes nothing, so an element's resisting
// force and tangent after the analysis's update cost no second update.
// Joint offsets are not supported (they are set to zero with a message).
// Messages name the class, or the element that set its name with
// setMessageName (an element that is a thin layer over the transformation).
class CorotCrdTransf3d : public RecordedCrdTransf {
public:
    static const int classTag;

    // For the object broker: tag 0, everything zero.
    CorotCrdTransf3d();
    // vecxzPlane of another size than 3 becomes (0, 0, 1) with a message; a
    // non-zero joint offset makes both offsets zero with a message.
    CorotCrdTransf3d(int tag, const Vector& vecxzPlane, const Vector& jntOffsetI, const Vector& jntOffsetJ);
    ~CorotCrdTransf3d() override;

    void Print(std::ostream& s, int flag = 0) override;
    CrdTransf* getCopy3d() override;
    int getLocalAxes(Vector& xAxis, Vector& yAxis, Vector& zAxis) override;
    bool planeVectorAndAxis(double (&v)[3], double (&axis)[3]) const override;
    // Binds the nodes and sets the initial frame; both end triads start as
    // the local axes. A transformation restored from a record keeps the
    // recorded committed triads instead, so a beam restarted mid-rotation
    // keeps its deformation.
    int initialize(Node* nodeI, Node* nodeJ) override;
    // 0; -2 when the deformed length is zero; -3 when the state is one where
    // the tangent has no finite value (a natural rotation of 90 degrees, or
    // end triads turned 180 degrees against each other). On failure the
    // natural deformations and the shared frame keep their previous values.
    int update() override;
    double getInitialLength() override { return L; }
    double getDeformedLength() override { return Ln; }
    int commitState() override;
    int revertToLastCommit() override;
    int revertToStart() override;

    void basicTrialDisp(Vector& ub) override;
    void basicIncrDisp(Vector& ub) override;
    void basicIncrDeltaDisp(Vector& ub) override;
    void basicTrialVel(Vector& vb) override;
    void basicTrialAccel(Vector& ab) override;

    // With the member loads' fixed-end forces p0 along the corotated axes.
    // When update fails, the result is zero.
    void globalResistingForce(const Vector& basicForce, const Vector& p0, Vector& pg) override;
    void globalStiffMatrix(const Matrix& basicStiff, const Vector& basicForce, Matrix& kg) override;
    void initialGlobalStiffMatrix(const Matrix& basicStiff, Matrix& kg) override;
    // T^T Tp^T kb Tp T with the T of the initial configuration (both end
    // triads and the frame equal to the local axes, the initial chord): the
    // small-displacement stiffness, whatever the current state. No update.
    void undeformedGlobalStiffMatrix(const Matrix& basicStiff, Matrix& kg);
    void globalMatrixFromLocal(const Matrix& local, Matrix& global) override;
    void pointGlobalCoordFromLocal(const Vector& localCoords, Vector& xg) override;
    void pointGlobalDisplFromBasic(double xi, const Vector& basicDisps, Vector& uxg) override;

    // A record of 48 doubles (committed state, axes, offsets, the rotations
    // seen by the last update, initial displacements, lengths).
    void record(RecordIO& r) override;

    // Trial natural deformation i (0 to 6).
    double getNaturalDeformation(int i) const { return ul[i]; }
    // The local axes of the initial configuration as rows (x, y, z), set
    // by initialize.
    const fixed3::Mat3& getInitialAxes() const { return R0; }
    // The class name its messages begin with (a string that outlives it).
    void setMessageName(const char* name) { messageName = name; }

private:
    using Vec3 = fixed3::Vec3;
    using Mat3 = fixed3::Mat3;
    using Quaternion = corot::Quaternion;

    // The state of the last successful update.
    struct Frame {
        Mat3 RI, RJ;    // end triads
        Mat3 Rbar;      // mean rotation, columns r1, r2, r3
        Mat3 e;         // corotating frame, columns e1, e2, e3 (e2, e3 not normalised)
        Mat3 A;         // (I - e1 e1^T) / Ln
        double Lr2[12][3];
        double Lr3[12][3];
        double T[7][12];  // tangent map
        // Sine and cosine of the six natural rotations.
        double sines[6];
        double cosines[6];
    };

    // The frame's L matrix of ri (12x3).
    static void getLMatrix(const Frame& f, const Vec3& ri, double (&out)[12][3]);
    // Assembles A, Lr2, Lr3 and T of a frame whose triads, axes, sines and
    // cosines are set, for the deformed length Ln.
    static void compTransfMatrixBasicGlobal(Frame& f, double Ln);
    // Adds factor times the frame's Ks2 matrix of ri and z, by its three
    // kinds of 3x3 blocks: translation (added at I-I and J-J, subtracted at
    // I-J and J-I), translation-rotation (added at I-rotation I and
    // I-rotation J, subtracted from J-rotation I and J-rotation J; its
    // transpose likewise) and rotation (added at all four rotation blocks).
    void addKs2Matrix(double factor, const Vec3& ri, const Vec3& z, Mat3& translation, Mat3& translationRotation,
                      Mat3& rotation) const;
    // The end displacements less the initial ones.
    void endDisplacements(double (&dI)[6], double (&dJ)[6]) const;
    // Sets alphaI, alphaJ from the nodes' trial rotations.
    void rotationsFromNodes();
    Quaternion initialQuaternion() const;
    // T^T (Tp^T kb Tp + diag(diagonal)) T into K, with the T of f.
    static void materialStiffness(const Frame& f, const Matrix& kb, const double (&diagonal)[7],
                                  double (&K)[12][12]);
    static void copyOut(const double (&K)[12][12], Matrix& kg);

    Vec3 vAxis = {};
    Vec3 nodeIOffset = {};
    Vec3 nodeJOffset = {};
    Vec3 xAxis = {};
    Node* nodeIPtr = nullptr;
    Node* nodeJPtr = nullptr;
    Mat3 R0 = {};  // rows: local x, y, z
    double L = 0.0;
    double Ln = 0.0;
    Quaternion alphaIq = {};
    Quaternion alphaJq = {};
    Quaternion alphaIqCommit = {};
    Quaternion alphaJqCommit = {};
    Vec3 alphaI = {};  // node rotations seen by the last update
    Vec3 alphaJ = {};
    double ulCommit[7] = {};
    double ul[7] = {};
    double ulPrev[7] = {};
    EndInitialDisplacements initialDisp;
    // Set by receiveSelf: initialize keeps the recorded committed triads.
    bool triadsFromRecord = false;
    // The translations seen by the last update (the rotations are alphaI,
    // alphaJ), and whether the frame is that of these displacements. An
    // update that finds the same displacements has nothing to recompute.
    double seenTranslation[6] = {};
    bool frameCurrent = false;
    Frame frame = {};
    const char* messageName = "the corotational transformation";
};

#endif
