/*
 * Carries end quantities of a beam between global, local and basic systems by matrices that stay
 * fixed once initialize has set the axes and length. Displacements pass through localEndVector and
 * then the compatibility table; forces take the transposed path, table first and globalFromLocal
 * last, and the stiffness applies both. The policy G decides whether update reads the nodes and
 * which geometric terms join the forces and the tangent. Apart from copying, printing and the
 * record, the operations need a successful initialize first, because they use the nodes, the axes
 * or 1 / L.
 */
#include "transformations/SmallDispCrdTransf3d.h"

#include <cstring>
#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/Node.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

using fixed3::Mat3;
using fixed3::Vec3;

namespace {

// The compatibility matrix A (6x12) from the local end vector to the basic
// deformations, by its non-zero entries: entry = one + perL / L.
//   ub0 = ul6 - ul0                 ub3 = (ul8 - ul2) / L + ul4
//   ub1 = (ul1 - ul7) / L + ul5     ub4 = (ul8 - ul2) / L + ul10
//   ub2 = (ul1 - ul7) / L + ul11    ub5 = ul9 - ul3
struct CompatibilityEntry {
    // row is the basic deformation and col the local end value.
    int row, col;
    double one, perL;
};
// Kinematics, resisting force and stiffness all loop over this one table, which keeps them
// consistent: a changed entry changes the deformations and the forces in equilibrium with them
// together.
constexpr CompatibilityEntry compatibility[] = {
    {0, 0, -1.0, 0.0}, {0, 6, 1.0, 0.0},                       //
    {1, 1, 0.0, 1.0},  {1, 5, 1.0, 0.0},  {1, 7, 0.0, -1.0},   //
    {2, 1, 0.0, 1.0},  {2, 7, 0.0, -1.0}, {2, 11, 1.0, 0.0},   //
    {3, 2, 0.0, -1.0}, {3, 4, 1.0, 0.0},  {3, 8, 0.0, 1.0},    //
    {4, 2, 0.0, -1.0}, {4, 8, 0.0, 1.0},  {4, 10, 1.0, 0.0},   //
    {5, 3, -1.0, 0.0}, {5, 9, 1.0, 0.0}};

// With L = 4, the entry (1, 7) gives 0 - 1 * 0.25 = -0.25, and the entry (1, 5) stays 1 whatever
// the length.
inline double entryValue(const CompatibilityEntry& e, double oneOverL) { return e.one + e.perL * oneOverL; }

// Where the fixed-end forces p0 enter the local end forces: p0(k) at local
// index p0Local[k] (axial at I; local y at I and J; local z at I and J).
constexpr int p0Local[5] = {0, 1, 7, 2, 8};

Vec3 vec3Of(const Vector& v, int first) { return {{v(first), v(first + 1), v(first + 2)}}; }

}  // namespace

// ---------------------------------------------------------------- construction

template <class G>
SmallDispCrdTransf3d<G>::SmallDispCrdTransf3d() : RecordedCrdTransf(0, G::classTag) {}

template <class G>
SmallDispCrdTransf3d<G>::SmallDispCrdTransf3d(int tag, const Vector& vecxzPlane) : RecordedCrdTransf(tag, G::classTag) {
    // Row 2 of R holds the given plane vector for now; getLocalAxes replaces it with the unit
    // local z.
    for (int j = 0; j < 3; ++j) R(2, j) = vecxzPlane(j);
}

template <class G>
SmallDispCrdTransf3d<G>::SmallDispCrdTransf3d(int tag, const Vector& vecxzPlane, const Vector& jntOffsetI,
                                              const Vector& jntOffsetJ)
    : SmallDispCrdTransf3d(tag, vecxzPlane) {
    const Vector* offsets[2] = {&jntOffsetI, &jntOffsetJ};
    for (int end = 0; end < 2; ++end) {
        const Vector& o = *offsets[end];
        if (o.size() != 3) {
            std::cerr << G::name << "::" << G::name << ":  Invalid rigid joint offset vector for node "
                      << (end == 0 ? "I" : "J") << "\n"
                      << "Size must be 3\n";
            // An offset of the wrong size is reported and skipped, so that end is left without an
            // offset while the other is still read.
            continue;
        }
        // An offset of zero length does not set the flag, which spares the later operations its
        // cross products.
        if (o.Norm() > 0.0) {
            hasOffset[end] = true;
            offset[end] = vec3Of(o, 0);
        }
    }
}

template <class G>
CrdTransf* SmallDispCrdTransf3d<G>::getCopy3d() {
    Vector xz(3);
    Vector oI(3);
    Vector oJ(3);
    for (int j = 0; j < 3; ++j) {
        // Once the axes are formed, row 2 is local z rather than the vector first given. It lies
        // in the same x-z plane, so the copy finds the same axes for the same member.
        xz(j) = R(2, j);
        oI(j) = hasOffset[0] ? offset[0][j] : 0.0;
        oJ(j) = hasOffset[1] ? offset[1][j] : 0.0;
    }
    auto* copy = new SmallDispCrdTransf3d<G>(getTag(), xz, oI, oJ);
    copy->nodeIPtr = nodeIPtr;
    copy->nodeJPtr = nodeJPtr;
    // The constructor sets row 2 only; rows 0 and 1 have to be copied with the whole matrix.
    copy->R = R;
    copy->L = L;
    copy->geometric = geometric;
    return copy;
}

// ---------------------------------------------------------------- geometry

template <class G>
int SmallDispCrdTransf3d<G>::initialize(Node* nodeI, Node* nodeJ) {
    nodeIPtr = nodeI;
    nodeJPtr = nodeJ;
    if (nodeIPtr == nullptr || nodeJPtr == nullptr) {
        std::cerr << "\n" << G::name << "::initialize" << "\ninvalid pointers to the element nodes\n";
        return -1;
    }
    // Must come before the length is computed, since the initial displacements shift the ends of
    // the chord.
    initialDisp.captureOnce(*nodeIPtr, *nodeJPtr);
    if (int error = computeElemtLengthAndOrient(); error != 0) return error;
    double axes[3][3];
    Vector x(axes[0], 3), y(axes[1], 3), z(axes[2], 3);
    // Called for its effect on R, which gets its rows 1 and 2 here; the axes written to the local
    // arrays are dropped. A plane vector along the member comes back as -3.
    return getLocalAxes(x, y, z);
}

template <class G>
int SmallDispCrdTransf3d<G>::computeElemtLengthAndOrient() {
    const Vector& xI = nodeIPtr->getCrds();
    const Vector& xJ = nodeJPtr->getCrds();
    Vec3 d;
    for (int i = 0; i < 3; ++i)
        d[i] = (xJ(i) + offset[1][i] + initialDisp(1, i)) - (xI(i) + offset[0][i] + initialDisp(0, i));
    L = fixed3::norm(d);
    // Ends that coincide give no length (-2): the element says so, naming itself.
    if (L == 0.0) return -2;
    // Row 0 is written only for a non-zero length, so the division is defined.
    R.setRow(0, d / L);
    return 0;
}

template <class G>
int SmallDispCrdTransf3d<G>::getLocalAxes(Vector& xAxis, Vector& yAxis, Vector& zAxis) {
    // Local y is v times x and local z is x times y, so the part of v along the member drops out.
    // For x = (1, 0, 0), both v = (0, 0, 1) and v = (1, 0, 1) give y = (0, 1, 0) and z = (0, 0,
    // 1). A second call starts from z itself and finds the same axes again.
    const Vec3 v = R.row(2);
    const Vec3 x = R.row(0);
    for (int j = 0; j < 3; ++j) xAxis(j) = x[j];
    Vec3 y = fixed3::cross(v, x);
    const double ynorm = fixed3::norm(y);
    // Returns before rows 1 and 2 are stored, so planeVectorAndAxis can still report the vector as
    // given. xAxis has already been written by then.
    if (ynorm == 0.0) return -3;
    y = y / ynorm;
    // Needs no normalising, because x and y are perpendicular unit vectors.
    const Vec3 z = fixed3::cross(x, y);
    R.setRow(1, y);
    R.setRow(2, z);
    for (int j = 0; j < 3; ++j) {
        yAxis(j) = y[j];
        zAxis(j) = z[j];
    }
    return 0;
}

template <class G>
bool SmallDispCrdTransf3d<G>::planeVectorAndAxis(double (&v)[3], double (&axis)[3]) const {
    // Row 2 holds the given vector until getLocalAxes forms local z, which
    // it does not where the vector lies along the axis.
    for (int i = 0; i < 3; ++i) {
        v[i] = R(2, i);
        axis[i] = R(0, i);
    }
    return true;
}

template <class G>
void SmallDispCrdTransf3d<G>::compTransfMatrixLocalGlobal(Matrix& M) const {
    // Clears the caller's storage first, since the loops below fill only the four 3x3 blocks on
    // the diagonal.
    M.Zero();
    for (int b = 0; b < 12; b += 3)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) M(b + i, b + j) = R(i, j);
}

// ---------------------------------------------------------------- kinematics

template <class G>
void SmallDispCrdTransf3d<G>::localEndVector(const double* uI, const double* uJ, bool lessInitial,
                                             double (&ul)[12]) const {
    // Takes six global values per end and returns twelve local ones: translations at 0 to 2 and
    // rotations at 3 to 5 for I, the same from 6 on for J. The offset is held in global
    // components, so its effect is added before the turn into local axes.
    const double* u[2] = {uI, uJ};
    for (int end = 0; end < 2; ++end) {
        Vec3 t;
        Vec3 theta;
        for (int i = 0; i < 3; ++i) {
            t[i] = u[end][i];
            theta[i] = u[end][3 + i];
            // Only total displacements are measured from the reference state. Increments,
            // velocities and accelerations do not contain that constant part, so their callers
            // pass false.
            if (lessInitial) {
                t[i] -= initialDisp(end, i);
                theta[i] -= initialDisp(end, 3 + i);
            }
        }
        // The member end moves with the node through the rigid link.
        if (hasOffset[end]) t += fixed3::cross(theta, offset[end]);
        const Vec3 tl = R * t;
        const Vec3 rl = R * theta;
        for (int i = 0; i < 3; ++i) {
            ul[6 * end + i] = tl[i];
            ul[6 * end + 3 + i] = rl[i];
        }
    }
}

template <class G>
void SmallDispCrdTransf3d<G>::basicFromLocal(const double (&ul)[12], Vector& result) const {
    const double oneOverL = 1.0 / L;
    // Starts from zero because several entries add to the same row. With L = 4 and only ul7 =
    // 0.02, ub1 and ub2 both become -0.005: the chord has turned by 0.005 while the ends have not.
    double ub[6] = {};
    for (const CompatibilityEntry& e : compatibility) ub[e.row] += entryValue(e, oneOverL) * ul[e.col];
    for (int i = 0; i < 6; ++i) result[i] = ub[i];
}

template <class G>
void SmallDispCrdTransf3d<G>::basicOf(const Vector& (Node::*quantity)(), bool lessInitial, Vector& result) {
    double ul[12];
    // The member pointer selects which of the nodes' vectors is read, so the five basic operations
    // share this one path.
    localEndVector((nodeIPtr->*quantity)().getData(), (nodeJPtr->*quantity)().getData(), lessInitial, ul);
    basicFromLocal(ul, result);
}

template <class G>
int SmallDispCrdTransf3d<G>::update() {
    // For a policy that does not read the nodes this block is not compiled, and update does
    // nothing. The force and stiffness calls hand the policy no displacements, so where it does
    // read them, update must run before those calls to reflect the trial state.
    if constexpr (G::readsNodes) {
        double ul[12];
        localEndVector(nodeIPtr->getTrialDisp().getData(), nodeJPtr->getTrialDisp().getData(), true, ul);
        geometric.update(ul);
    }
    return 0;
}

template <class G>
void SmallDispCrdTransf3d<G>::basicTrialDisp(Vector& ub) {
    // Reads the nodes directly, so the result does not depend on update having run.
    basicOf(&Node::getTrialDisp, true, ub);
}

template <class G>
void SmallDispCrdTransf3d<G>::basicDispOfEnds(const double (&uI)[6], const double (&uJ)[6], Vector& ub) const {
    double ul[12];
    // The caller's end values are used as they stand, with no initial displacements taken off.
    localEndVector(uI, uJ, false, ul);
    basicFromLocal(ul, ub);
}

template <class G>
void SmallDispCrdTransf3d<G>::basicIncrDisp(Vector& ub) {
    basicOf(&Node::getIncrDisp, false, ub);
}

template <class G>
void SmallDispCrdTransf3d<G>::basicIncrDeltaDisp(Vector& ub) {
    basicOf(&Node::getIncrDeltaDisp, false, ub);
}

template <class G>
void SmallDispCrdTransf3d<G>::basicTrialVel(Vector& vb) {
    basicOf(&Node::getTrialVel, false, vb);
}

template <class G>
void SmallDispCrdTransf3d<G>::basicTrialAccel(Vector& ab) {
    basicOf(&Node::getTrialAccel, false, ab);
}

// ---------------------------------------------------------------- forces and stiffness

template <class G>
void SmallDispCrdTransf3d<G>::globalFromLocal(const double (&local)[12], double (&global)[12]) const {
    for (int end = 0; end < 2; ++end) {
        const double* f = local + 6 * end;
        // The transpose of localEndVector: R has the local axes as rows, so its transpose turns
        // local components into global ones.
        const Vec3 F = fixed3::transposeTimes(R, {{f[0], f[1], f[2]}});
        Vec3 M = fixed3::transposeTimes(R, {{f[3], f[4], f[5]}});
        // The rigid link carries the end force to the node with its moment.
        if (hasOffset[end]) M += fixed3::cross(offset[end], F);
        for (int i = 0; i < 3; ++i) {
            global[6 * end + i] = F[i];
            global[6 * end + 3 + i] = M[i];
        }
    }
}

template <class G>
void SmallDispCrdTransf3d<G>::globalResistingForce(const Vector& q, const Vector& p0, Vector& result) {
    const double oneOverL = 1.0 / L;
    double pl[12] = {};
    // Applies the table transposed, from basic forces to local end forces. With L = 4 and q1 = q2
    // = 8, the end moments pl5 and pl11 are 8 and the shears pl1 and pl7 are 4 and -4.
    for (const CompatibilityEntry& e : compatibility) pl[e.col] += entryValue(e, oneOverL) * q(e.row);
    // The fixed-end forces and the geometric terms join while the forces are still local, so
    // globalFromLocal turns them and gives them their offset moments too.
    for (int k = 0; k < 5; ++k) pl[p0Local[k]] += p0(k);
    geometric.addToLocalForces(q(0), L, pl);
    double pg[12];
    globalFromLocal(pl, pg);
    for (int i = 0; i < 12; ++i) result[i] = pg[i];
}

template <class G>
void SmallDispCrdTransf3d<G>::addTransformationRow(int r, double factor, double* out) const {
    // Local end value r = 6 end + k: a translation (k < 3) is R row k
    // applied to the node's translation plus (R W(o)) row k applied to its
    // rotation, W(o) theta = theta x o; a rotation is R row k - 3 applied
    // to the node's rotation.
    const int end = r / 6;
    // Local value 7 is k = 1 at end J: R row 1 goes to out[6] to out[8] and the offset part to
    // out[9] to out[11]. Local value 11 is k = 5, which puts R row 2 at out[9] to out[11]. Values
    // are added to out, so the caller must have set it to a defined start.
    const int k = r % 6;
    double* translation = out + 6 * end;
    double* rotation = translation + 3;
    if (k >= 3) {
        for (int j = 0; j < 3; ++j) rotation[j] += factor * R(k - 3, j);
        return;
    }
    for (int j = 0; j < 3; ++j) translation[j] += factor * R(k, j);
    if (hasOffset[end]) {
        // (R W(o)) row k = o x (R row k).
        const Vec3 row = fixed3::cross(offset[end], R.row(k));
        for (int j = 0; j < 3; ++j) rotation[j] += factor * row[j];
    }
}

template <class G>
void SmallDispCrdTransf3d<G>::stiffness(const Matrix& kbMatrix, bool withGeometric, double N, Matrix& kg) {
    // The basic deformations of the global end values: AT = A T (6x12).
    const double oneOverL = 1.0 / L;
    // Must start at zero, since addTransformationRow accumulates and several table entries feed
    // one row.
    double AT[6][12] = {};
    for (const CompatibilityEntry& e : compatibility) addTransformationRow(e.col, entryValue(e, oneOverL), AT[e.row]);
    double kb[6][6];
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) kb[a][b] = kbMatrix(a, b);
    // The sums over the six basic values are written out, so that each
    // loop over twelve entries runs on whole rows held in registers.
    double kbAT[6][12];
    for (int a = 0; a < 6; ++a) {
        const double* k = kb[a];
        for (int c = 0; c < 12; ++c)
            kbAT[a][c] = k[0] * AT[0][c] + k[1] * AT[1][c] + k[2] * AT[2][c] + k[3] * AT[3][c] + k[4] * AT[4][c] +
                         k[5] * AT[5][c];
    }
    // kg = AT^T kbAT, column by column into local storage (which the
    // compiler knows to be apart from the inputs), then copied out.
    double columns[12][12];
    // columns[j][i] is entry (i, j) of the result. The sum uses column j of kbAT and row i of the
    // transposed AT, so a basic stiffness that is not symmetric is carried through correctly.
    for (int j = 0; j < 12; ++j) {
        const double f0 = kbAT[0][j], f1 = kbAT[1][j], f2 = kbAT[2][j], f3 = kbAT[3][j], f4 = kbAT[4][j],
                     f5 = kbAT[5][j];
        for (int i = 0; i < 12; ++i)
            columns[j][i] =
                f0 * AT[0][i] + f1 * AT[1][i] + f2 * AT[2][i] + f3 * AT[3][i] + f4 * AT[4][i] + f5 * AT[5][i];
    }
    if (withGeometric) {
        // The policy works with local end values; rowOfT gives it their global rows, with the
        // joint offsets included just as in the material part.
        auto rowOfT = [this](int r, double factor, double* out) { addTransformationRow(r, factor, out); };
        geometric.addToGlobalStiffness(N, L, rowOfT, columns);
    }
    // Copies 144 doubles in one block, so kg must already be 12x12 with its entries stored column
    // by column.
    std::memcpy(kg.getData(), columns, sizeof(columns));
}

template <class G>
void SmallDispCrdTransf3d<G>::globalStiffMatrix(const Matrix& kb, const Vector& q, Matrix& kg) {
    // q(0), the basic axial force, is the only basic force the tangent uses.
    stiffness(kb, true, q(0), kg);
}

template <class G>
void SmallDispCrdTransf3d<G>::initialGlobalStiffMatrix(const Matrix& kb, Matrix& kg) {
    // Without the geometric terms the result depends on the basic stiffness, the axes, the length
    // and the offsets, not on the trial displacements.
    stiffness(kb, false, 0.0, kg);
}

template <class G>
void SmallDispCrdTransf3d<G>::globalMatrixFromLocal(const Matrix& local, Matrix& global) {
    double T[144];
    Matrix Tlg(T, 12, 12);
    // T is not initialised; this call zeroes it before filling it.
    compTransfMatrixLocalGlobal(Tlg);
    global.addMatrixTripleProduct(0.0, Tlg, local, 1.0);
}

// ---------------------------------------------------------------- points

template <class G>
void SmallDispCrdTransf3d<G>::pointGlobalCoordFromLocal(const Vector& xl, Vector& xg) {
    const Vector& xI = nodeIPtr->getCrds();
    const Vec3 along = fixed3::transposeTimes(R, vec3Of(xl, 0));
    for (int i = 0; i < 3; ++i) xg[i] = xI(i) + offset[0][i] + initialDisp(0, i) + along[i];
}

template <class G>
void SmallDispCrdTransf3d<G>::pointGlobalDisplFromBasic(double xi, const Vector& uxb, Vector& uxg) {
    double ul[12];
    localEndVector(nodeIPtr->getTrialDisp().getData(), nodeJPtr->getTrialDisp().getData(), true, ul);
    // The transverse parts add the chord's linear interpolation between the ends: at xi = 0.25,
    // with ul1 = 0 and ul7 = 0.04, the chord gives 0.01. The axial part is relative to end I, so
    // it adds ul0 without interpolation. Like ul, the result excludes the initial displacements.
    const Vec3 uxl = {{uxb(0) + ul[0], uxb(1) + (1.0 - xi) * ul[1] + xi * ul[7],
                       uxb(2) + (1.0 - xi) * ul[2] + xi * ul[8]}};
    const Vec3 u = fixed3::transposeTimes(R, uxl);
    for (int i = 0; i < 3; ++i) uxg[i] = u[i];
}

// ---------------------------------------------------------------- print and restart

template <class G>
void SmallDispCrdTransf3d<G>::Print(std::ostream& s, int) {
    s << "\nCrdTransf: " << getTag() << " Type: " << G::name;
    if (G::lineEndAfterType) s << "\n";
    const char* label[2] = {"\tNode I offset: ", "\tNode J offset: "};
    for (int end = 0; end < 2; ++end)
        if (hasOffset[end]) s << label[end] << offset[end][0] << " " << offset[end][1] << " " << offset[end][2] << "\n";
}

template <class G>
void SmallDispCrdTransf3d<G>::record(RecordIO& r) {
    double offsets[2][3] = {}, initial[2][6] = {}, zAxis[3];
    // Filled only when sending; when receiving, the arrays stay zero until the record is read into
    // them.
    for (int end = 0; end < 2 && r.sending(); ++end) {
        for (int i = 0; i < 3; ++i) offsets[end][i] = hasOffset[end] ? offset[end][i] : 0.0;
        initialDisp.write(end, initial[end]);
    }
    for (int j = 0; j < 3; ++j) zAxis[j] = R(2, j);
    r.failingWith(std::string(G::name) +
                  (r.sending() ? "::sendSelf - failed to send Vector\n" : "::receiveSelf - failed to receive Vector\n"));
    // The same argument list serves both directions, so its order is the record's layout, and
    // changing it makes existing records unreadable.
    r.doubles(Wrap::no, RecordIO::tag(*this), L, offsets[0], offsets[1], initial[0], initial[1], zAxis);
    // After a failed read, the offsets, the initial displacements and R keep what they had.
    if (r.sending() || !r.ok()) return;
    for (int end = 0; end < 2; ++end) {
        const double* o = offsets[end];
        if (o[0] != 0.0 || o[1] != 0.0 || o[2] != 0.0) {
            hasOffset[end] = true;
            offset[end] = {{o[0], o[1], o[2]}};
        }
        // Marks the initial displacements as checked even when they are zero, so the initialize
        // that follows a restart does not take the restored nodes' displacements for the reference
        // state.
        initialDisp.read(end, initial[end]);
    }
    // Only the plane direction is restored; rows 0 and 1 of R come from the next initialize.
    for (int j = 0; j < 3; ++j) R(2, j) = zAxis[j];
}

// The member functions are defined in this source file, so other sources can link only to the
// policies instantiated here; a new policy needs its own line.
template class SmallDispCrdTransf3d<NoGeometricTerms>;
template class SmallDispCrdTransf3d<PDeltaTerms>;

// The two classes register here; their policies hold their tags.
VESK_REGISTER_INSTANCE(CrdTransf, LinearCrdTransf3d, NoGeometricTerms, 4);
VESK_REGISTER_INSTANCE(CrdTransf, PDeltaCrdTransf3d, PDeltaTerms, 5);
