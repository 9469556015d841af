#ifndef VESK_TESTS_TRANSFORMATIONS_BEAMFIXTURE_H
#define VESK_TESTS_TRANSFORMATIONS_BEAMFIXTURE_H

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include <filesystem>

#include <unistd.h>

#include "domain/Node.h"
#include "domain/Serialization_Channel.h"
#include "transformations/CorotCrdTransf3d.h"
#include "transformations/CrdTransf.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

// Small helpers for the transformation tests: two beam nodes, vectors and
// matrices from lists, the elastic basic stiffness, rotation matrices by
// Rodrigues' formula and comparisons with a tolerance.

inline std::string errorsOf(const std::function<void()>& run) {
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

inline Vector vec(std::initializer_list<double> values) {
    Vector v(static_cast<int>(values.size()));
    int i = 0;
    for (double x : values) v(i++) = x;
    return v;
}

// A transformation's answers, each into a vector or matrix of its own:
// answer<Out>(n, write) is write's answer into an Out of size n (n x n).
template <class Out, class Write>
Out answer(int n, Write write) {
    Out out = [n] {
        if constexpr (std::is_same_v<Out, Matrix>) return Matrix(n, n);
        else return Vector(n);
    }();
    write(out);
    return out;
}
inline Vector basicTrialDisp(CrdTransf& t) { return answer<Vector>(6, [&](Vector& v) { t.basicTrialDisp(v); }); }
inline Vector basicIncrDisp(CrdTransf& t) { return answer<Vector>(6, [&](Vector& v) { t.basicIncrDisp(v); }); }
inline Vector basicIncrDeltaDisp(CrdTransf& t) {
    return answer<Vector>(6, [&](Vector& v) { t.basicIncrDeltaDisp(v); });
}
inline Vector basicTrialVel(CrdTransf& t) { return answer<Vector>(6, [&](Vector& v) { t.basicTrialVel(v); }); }
inline Vector basicTrialAccel(CrdTransf& t) { return answer<Vector>(6, [&](Vector& v) { t.basicTrialAccel(v); }); }
inline Vector globalResistingForce(CrdTransf& t, const Vector& q, const Vector& p0) {
    return answer<Vector>(12, [&](Vector& v) { t.globalResistingForce(q, p0, v); });
}
inline Matrix globalStiffMatrix(CrdTransf& t, const Matrix& kb, const Vector& q) {
    return answer<Matrix>(12, [&](Matrix& m) { t.globalStiffMatrix(kb, q, m); });
}
inline Matrix initialGlobalStiffMatrix(CrdTransf& t, const Matrix& kb) {
    return answer<Matrix>(12, [&](Matrix& m) { t.initialGlobalStiffMatrix(kb, m); });
}
inline Matrix undeformedGlobalStiffMatrix(CorotCrdTransf3d& t, const Matrix& kb) {
    return answer<Matrix>(12, [&](Matrix& m) { t.undeformedGlobalStiffMatrix(kb, m); });
}
inline Matrix globalMatrixFromLocal(CrdTransf& t, const Matrix& local) {
    return answer<Matrix>(12, [&](Matrix& m) { t.globalMatrixFromLocal(local, m); });
}
inline Vector pointGlobalCoordFromLocal(CrdTransf& t, const Vector& xl) {
    return answer<Vector>(3, [&](Vector& v) { t.pointGlobalCoordFromLocal(xl, v); });
}
inline Vector pointGlobalDisplFromBasic(CrdTransf& t, double xi, const Vector& ub) {
    return answer<Vector>(3, [&](Vector& v) { t.pointGlobalDisplFromBasic(xi, ub, v); });
}

using Arr3 = std::array<double, 3>;
using Rot = std::array<std::array<double, 3>, 3>;

// Two nodes with six DOFs at xI and xJ.
struct BeamNodes {
    BeamNodes(Arr3 xI, Arr3 xJ)
        : I(std::make_unique<Node>(1, 6, xI[0], xI[1], xI[2])), J(std::make_unique<Node>(2, 6, xJ[0], xJ[1], xJ[2])) {}
    std::unique_ptr<Node> I;
    std::unique_ptr<Node> J;

    // Sets both nodes' trial displacements (12 values, I then J).
    void setTrial(const std::array<double, 12>& u) {
        Vector a(6);
        Vector b(6);
        for (int i = 0; i < 6; ++i) {
            a(i) = u[i];
            b(i) = u[6 + i];
        }
        I->setTrialDisp(a);
        J->setTrialDisp(b);
    }
    void commit() {
        I->commitState();
        J->commitState();
    }
};

// The elastic basic stiffness of a beam: EA/L, 4EI/L and 2EI/L about z and
// about y, GJ/L.
inline Matrix elasticBasicStiffness(double EA, double EIz, double EIy, double GJ, double L) {
    Matrix kb(6, 6);
    kb(0, 0) = EA / L;
    kb(1, 1) = kb(2, 2) = 4.0 * EIz / L;
    kb(1, 2) = kb(2, 1) = 2.0 * EIz / L;
    kb(3, 3) = kb(4, 4) = 4.0 * EIy / L;
    kb(3, 4) = kb(4, 3) = 2.0 * EIy / L;
    kb(5, 5) = GJ / L;
    return kb;
}

// The rotation by angle about the unit axis n (Rodrigues).
inline Rot rotation(Arr3 axis, double angle) {
    const double n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    for (double& a : axis) a /= n;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double K[3][3] = {{0, -axis[2], axis[1]}, {axis[2], 0, -axis[0]}, {-axis[1], axis[0], 0}};
    Rot R{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double KK = 0.0;
            for (int k = 0; k < 3; ++k) KK += K[i][k] * K[k][j];
            R[i][j] = (i == j ? 1.0 : 0.0) + s * K[i][j] + (1.0 - c) * KK;
        }
    return R;
}

inline Arr3 rotated3(const Rot& R, const Arr3& v) {
    Arr3 r{};
    for (int i = 0; i < 3; ++i) r[i] = R[i][0] * v[0] + R[i][1] * v[1] + R[i][2] * v[2];
    return r;
}

inline double maxAbs(const Matrix& m) {
    double a = 0.0;
    for (int i = 0; i < m.rowCount(); ++i)
        for (int j = 0; j < m.columnCount(); ++j) a = std::max(a, std::abs(m(i, j)));
    return a;
}

inline double maxAbs(const Vector& v) {
    double a = 0.0;
    for (int i = 0; i < v.size(); ++i) a = std::max(a, std::abs(v(i)));
    return a;
}

// Every entry of a and b agrees within tol times the largest entry of b.
inline void expectMatrixNear(const Matrix& a, const Matrix& b, double tol, const std::string& what) {
    ASSERT_EQ(a.rowCount(), b.rowCount());
    ASSERT_EQ(a.columnCount(), b.columnCount());
    const double scale = std::max(maxAbs(b), 1e-300);
    for (int i = 0; i < a.rowCount(); ++i)
        for (int j = 0; j < a.columnCount(); ++j)
            EXPECT_NEAR(a(i, j), b(i, j), tol * scale) << what << " entry (" << i << ", " << j << ")";
}

inline void expectVectorNear(const Vector& a, const Vector& b, double tol, const std::string& what) {
    ASSERT_EQ(a.size(), b.size());
    const double scale = std::max(maxAbs(b), 1e-300);
    for (int i = 0; i < a.size(); ++i) EXPECT_NEAR(a(i), b(i), tol * scale) << what << " entry " << i;
}

// A restart file of its own, removed with the object: write a record
// through an output channel, read it back through an input channel.
class RestartFile {
public:
    RestartFile() {
        static int count = 0;
        path = (std::filesystem::temp_directory_path() /
                ("vesk_transformation_" + std::to_string(::getpid()) + "_" + std::to_string(++count)))
                   .string();
    }
    ~RestartFile() { std::filesystem::remove(path); }
    template <class Send>
    void write(Send send) {
        Serialization_output_Channel out(path);
        send(static_cast<Channel&>(out));
        out.close();
    }
    // Reads with the given function; unless told otherwise, the record must
    // be read to its end.
    template <class Receive>
    void read(Receive receive, bool wholeRecord = true) {
        Serialization_input_Channel in(path);
        receive(static_cast<Channel&>(in));
        if (wholeRecord) {
            EXPECT_EQ(in.bytesLeft(), 0u) << "the record was not read to its end";
        }
        in.close();
    }

private:
    std::string path;
};

#endif
