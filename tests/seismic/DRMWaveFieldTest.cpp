// The DRM pattern driven by wave fields: its forces against the method's
// formula with the wave fields' own motions at the nodes' depths, the files
// it writes read back and by the file-driven patterns, its restart record and
// its refusals.
#include <gtest/gtest.h>
#include <hdf5.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "../domain/patterns/BlockElement.h"
#include "DRMGeometryFile.h"
#include "ScratchFolder.h"
#include "domain/Domain.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Node.h"
#include "domain/Serialization_Channel.h"
#include "domain/patterns/Domain_Reduction_Method_Force_HDF5_input.h"
#include "domain/patterns/Domain_Reduction_Method_HDF5_input.h"
#include "seismic/DRM_load_from_wave_field.h"
#include "seismic/WaveField.h"

namespace {

// ---- wave fields --------------------------------------------------------------

// A smooth pulse with distinct shapes per `seed`, given at the surface of a
// two-layer column (of shear-wave velocities 150 and 300 m/s, or, for a
// rigid free field, of `Vs` both): displacement u and its second derivative a.
std::unique_ptr<WaveField> surfaceField(int tag, int steps, double dt, double seed, double Vs = 0.0) {
    std::vector<double> t(steps), u(steps), a(steps);
    const double t0 = 0.3 * steps * dt, w = 2.0 * std::acos(-1.0) * (2.0 + seed);
    for (int i = 0; i < steps; ++i) {
        t[i] = i * dt;
        const double s = t[i] - t0, g = std::exp(-40.0 * s * s);
        u[i] = (0.01 + 0.002 * seed) * g * std::cos(w * s);
        // d2/ds2 of g cos(w s)
        const double gp = -80.0 * s * g, gpp = (-80.0 + 6400.0 * s * s) * g;
        a[i] = (0.01 + 0.002 * seed) * (gpp * std::cos(w * s) - 2.0 * gp * w * std::sin(w * s) -
                                        g * w * w * std::cos(w * s));
    }
    auto field = std::make_unique<WaveField>(tag);
    EXPECT_EQ(field->set_motions(t, a, u), 1);
    const std::vector<double> velocities = Vs > 0.0 ? std::vector<double>{Vs, Vs} : std::vector<double>{150.0, 300.0};
    EXPECT_EQ(field->set_soil_profile(velocities, {1800.0, 2000.0}, {0.03, 0.02}, {6.0}), 1);
    EXPECT_EQ(field->set_motion_depth(0.0, 1.0), 1);
    return field;
}

// ---- the model ------------------------------------------------------------------

// A column of three levels of four nodes (z = 0, 1, 2), the DRM layer two
// elements of eight nodes with full symmetric matrices: element 1 over levels
// 0 (exterior) and 1 (boundary), element 2 over levels 1 and 2 (exterior), so
// the boundary nodes take forces from both.
class DRMWaveField : public ScratchFolder {
protected:
    static constexpr int steps = 100;
    static constexpr double dt = 0.01;

    void SetUp() override {
        ScratchFolder::SetUp();
        const double xy[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int level = 0; level < 3; ++level)
            for (int j = 0; j < 4; ++j)
                domain.addNode(new Node(1 + 4 * level + j, 3, xy[j][0], xy[j][1], level));
        for (int e = 0; e < 2; ++e) {
            Matrix k(24, 24), m(24, 24);
            for (int r = 0; r < 24; ++r)
                for (int c = 0; c <= r; ++c) {
                    k(r, c) = k(c, r) = (r == c ? 50.0 : 0.0) + std::sin(1.0 + r + 2.0 * c + 7.0 * e);
                    m(r, c) = m(c, r) = (r == c ? 2.0 : 0.0) + 0.1 * std::cos(3.0 * r - c + e);
                }
            ID nodes(8);
            for (int n = 0; n < 8; ++n) nodes(n) = 1 + 4 * e + n;
            K[e] = k;
            M[e] = m;
            domain.addElement(new BlockElement(1 + e, nodes, k, m));
        }
        geometry = path("drm.h5");
        writeDRMGeometry(geometry, {1, 2}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
                      {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0});
        for (int d = 0; d < 3; ++d) fields[d] = surfaceField(d + 1, steps, dt, d);
    }

    // The loads a pattern puts on the twelve nodes at time t (3 per node).
    std::vector<double> loadsAt(LoadPattern& pattern, double t) {
        NodeIter& nodes = domain.getNodes();
        while (Node* node = nodes()) node->zeroUnbalancedLoad();
        pattern.applyLoad(t);
        std::vector<double> loads;
        for (int n = 1; n <= 12; ++n)
            for (int d = 0; d < 3; ++d) loads.push_back(domain.getNode(n)->getUnbalancedLoad()(d));
        return loads;
    }

    std::unique_ptr<DRM_load_from_wave_field> pattern(int tag, double surface, double factor, int slots = 1,
                                                      int axis = 2) {
        auto p = std::make_unique<DRM_load_from_wave_field>(tag, axis, surface, geometry, factor);
        for (int d = 0; d < slots; ++d) EXPECT_EQ(p->add_wave_field(d, fields[d].get()), 0);
        p->setDomain(&domain);
        return p;
    }

    Domain domain;
    Matrix K[2], M[2];
    std::string geometry;
    std::unique_ptr<WaveField> fields[3];
};

// The free field the forces take: the acceleration linear between the
// steps of dt, the displacement its double integral from u0 at rest; at time
// t = (j + f) dt, 0 <= f < 1.
struct FreeField {
    double u, a;
};
FreeField integrated(std::span<const double> a, double u0, double dt, int j, double f) {
    double u = u0, v = 0.0;
    for (int i = 0; i < j; ++i) {
        u += dt * v + dt * dt * (a[i] / 3.0 + a[i + 1] / 6.0);
        v += 0.5 * dt * (a[i] + a[i + 1]);
    }
    if (f == 0.0) return {u, a[j]};
    const double tau = f * dt, slope = (a[j + 1] - a[j]) / dt;
    return {u + v * tau + a[j] * tau * tau / 2.0 + slope * tau * tau * tau / 6.0, a[j] + slope * tau};
}

void expectClose(const std::vector<double>& actual, const std::vector<double>& expected, double relative,
                 const std::string& what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    double scale = 0.0;
    for (double v : expected) scale = std::max(scale, std::fabs(v));
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], relative * scale) << what << ", node " << 1 + i / 3 << " dof " << i % 3;
}

}  // namespace

// With one wave field in slot ux the written y and z rows are zero, every x
// row is the wave field's own acceleration at the node's depth and its double
// integral (from rest at zero: the displacement the forces take), and nodes
// at one depth share a motion. A surface below the layer's top leaves nodes
// above it, which have no free-field motion: refused, naming them.
TEST_F(DRMWaveField, MotionFileHoldsTheFieldsMotionAtEachNodesDepth) {
    {
        auto below = pattern(0, 1.5, 1.0);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_LT(below->initialize(true), 0);
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("4 of the 12 DRM nodes of \"" + geometry +
                           "\" lie above the soil surface at z = 1.5 m (nodes 9, 10, 11, 12, up to z = 2 m, 0.5 m "
                           "above it)"),
                  std::string::npos)
            << err;
    }
    // The surface at the top, z = 2: the levels lie 2, 1 and 0 m deep.
    auto p = pattern(0, 2.0, 1.0);
    testing::internal::CaptureStdout();
    ASSERT_EQ(p->initialize(true), 0);
    ASSERT_EQ(p->write_DRM_motion_HDF5_file(), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Done !"), std::string::npos) << out;
    p.reset();

    const Table acc = readTable(geometry, "Accelerations"), dis = readTable(geometry, "Displacements"),
                time = readTable(geometry, "Time");
    const int Nt = fields[0]->get_Ntime();
    ASSERT_EQ(acc.rows, 36u);
    ASSERT_EQ(acc.columns, static_cast<hsize_t>(Nt));
    ASSERT_EQ(dis.rows, 36u);
    ASSERT_EQ(time.rows, static_cast<hsize_t>(Nt));
    const double depthOfLevel[3] = {2.0, 1.0, 0.0};
    for (int k = 0; k < 12; ++k) {
        const auto a = fields[0]->get_acc_by_depth(depthOfLevel[k / 4]);
        const auto u = fields[0]->get_dis_by_depth(depthOfLevel[k / 4]);
        ASSERT_EQ(a.size(), static_cast<std::size_t>(Nt));
        double peak = 0.0;
        for (double value : u) peak = std::max(peak, std::fabs(value));
        for (int j = 0; j < Nt; ++j) {
            ASSERT_EQ(acc(3 * k, j), a[j]) << "node " << k + 1 << " step " << j;
            const double integral = integrated(a, 0.0, dt, j, 0.0).u;
            ASSERT_NEAR(dis(3 * k, j), integral, 1e-12 * peak) << "node " << k + 1 << " step " << j;
            ASSERT_EQ(acc(3 * k + 1, j), 0.0);
            ASSERT_EQ(acc(3 * k + 2, j), 0.0);
            ASSERT_EQ(dis(3 * k + 1, j), 0.0);
            ASSERT_EQ(dis(3 * k + 2, j), 0.0);
            ASSERT_EQ(acc(3 * k, j), acc(3 * (4 * (k / 4)), j)) << "nodes of one level share a motion";
        }
    }
    for (int j = 0; j < Nt; ++j) EXPECT_DOUBLE_EQ(time(j, 0), fields[0]->get_times()[j]);
    double peak = 0.0;
    for (int j = 0; j < Nt; ++j) peak = std::max(peak, std::fabs(dis(0, j)));
    EXPECT_GT(peak, 1e-3);  // the pulse reached the file
}

// At stored times and between them each DRM node receives, with its sign and
// the scale factor, the method's force formed from the element matrices and
// each direction's wave field at the depths of the element's other nodes:
// its acceleration, linear between the steps, and that acceleration's double
// integral.
TEST_F(DRMWaveField, ForcesFollowTheMethodWithTheFieldsOwnMotions) {
    const double factor = 2.5;
    auto p = pattern(4, 2.0, factor, 3);
    testing::internal::CaptureStdout();
    ASSERT_EQ(p->initialize(false), 0);
    testing::internal::GetCapturedStdout();

    // Node n's motion in direction d at step j + f: level (n - 1) / 4 lies at depth 2 - level.
    auto motion = [&](bool acceleration, int node, int d, int j, double f) {
        const double depth = 2.0 - (node - 1) / 4;
        const FreeField free = integrated(fields[d]->get_acc_by_depth(depth), 0.0, dt, j, f);
        return acceleration ? free.a : free.u;
    };
    auto boundary = [](int node) { return node >= 5 && node <= 8; };
    auto expected = [&](int j, double fraction = 0.0) {
        std::vector<double> f(36, 0.0);
        for (int e = 0; e < 2; ++e)
            for (int a = 0; a < 8; ++a)
                for (int b = 0; b < 8; ++b) {
                    const int na = 1 + 4 * e + a, nb = 1 + 4 * e + b;
                    if (boundary(na) == boundary(nb)) continue;
                    for (int i = 0; i < 3; ++i)
                        for (int k = 0; k < 3; ++k)
                            f[3 * (na - 1) + i] += M[e](3 * a + i, 3 * b + k) * motion(true, nb, k, j, fraction) +
                                                   K[e](3 * a + i, 3 * b + k) * motion(false, nb, k, j, fraction);
                }
        for (int n = 1; n <= 12; ++n)
            for (int i = 0; i < 3; ++i) f[3 * (n - 1) + i] *= boundary(n) ? -factor : factor;
        return f;
    };

    // Walk the steps as an analysis does (new windows at steps 1 and 50),
    // with times within a step on the way.
    for (int j = 1; j < 80; ++j) {
        expectClose(loadsAt(*p, j * dt), expected(j), 1e-12, "step " + std::to_string(j));
        if (j == 60)
            for (double f : {0.25, 0.5})
                expectClose(loadsAt(*p, (60 + f) * dt), expected(60, f), 1e-12,
                            "a fraction " + std::to_string(f) + " after step 60");
    }
}

// The same motion everywhere (the surface normal along x at the layer's
// side x = 1, the soil so stiff, Vs = 1e9 m/s, that the field's motion 1 m
// deep is its surface motion to round-off) moves the layer as a rigid body:
// with symmetric matrices the forces in the direction of the motion are in
// equilibrium.
TEST_F(DRMWaveField, ForcesOfARigidFreeFieldAreInEquilibrium) {
    for (int d = 0; d < 3; ++d) {
        const auto rigid = surfaceField(d + 1, steps, dt, d, 1e9);
        DRM_load_from_wave_field p(4, 0, 1.0, geometry, 1.0);
        ASSERT_EQ(p.add_wave_field(d, rigid.get()), 0);
        p.setDomain(&domain);
        testing::internal::CaptureStdout();
        ASSERT_EQ(p.initialize(false), 0);
        testing::internal::GetCapturedStdout();
        for (int j : {20, 30, 45}) {
            const std::vector<double> f = loadsAt(p, j * dt);
            double sum = 0.0, size = 0.0;
            for (int n = 0; n < 12; ++n) {
                sum += f[3 * n + d];
                size += std::fabs(f[3 * n + d]);
            }
            EXPECT_GT(size, 1e-3);
            EXPECT_LT(std::fabs(sum), 1e-12 * size) << "step " << j << " direction " << d;
        }
    }
}

// The motion file read by the file-driven pattern and the force file read by
// the force pattern give the wave-field pattern's loads at every stored time,
// the last (the first past the window of steps 49 to 98) included.
TEST_F(DRMWaveField, MotionAndForceFilesGiveThePatternsLoads) {
    auto writer = pattern(0, 2.0, 1.0, 2);
    testing::internal::CaptureStdout();
    ASSERT_EQ(writer->initialize(true), 0);
    ASSERT_EQ(writer->write_DRM_motion_HDF5_file(), 1);
    ASSERT_EQ(writer->write_DRM_force_HDF5_file(), 1);
    writer.reset();  // closes the file
    testing::internal::GetCapturedStdout();

    const Table forces = readTable(geometry, "DRM Forces");
    ASSERT_EQ(forces.rows, 36u);
    ASSERT_EQ(forces.columns, static_cast<hsize_t>(steps));
    double lastColumn = 0.0, beforeLast = 0.0, firstColumn = 0.0;
    for (hsize_t r = 0; r < forces.rows; ++r) {
        firstColumn += std::fabs(forces(r, 0));
        beforeLast += std::fabs(forces(r, steps - 2));
        lastColumn += std::fabs(forces(r, steps - 1));
    }
    EXPECT_EQ(firstColumn, 0.0);
    EXPECT_GT(beforeLast, 0.0);
    EXPECT_GT(lastColumn, 0.0);

    auto waves = pattern(1, 2.0, 1.0, 2);
    Domain_Reduction_Method_HDF5_input motions(2, geometry, 1.0);
    Domain_Reduction_Method_Force_HDF5_input stored(3, geometry, 1.0);
    motions.setDomain(&domain);
    stored.setDomain(&domain);
    testing::internal::CaptureStdout();
    ASSERT_EQ(waves->initialize(false), 0);
    ASSERT_EQ(motions.intitialize(), 0);
    ASSERT_EQ(stored.intitialize(), 0);
    testing::internal::GetCapturedStdout();
    double largest = 0.0;
    for (int j = 0; j < steps; ++j) {
        const std::vector<double> expected = loadsAt(*waves, j * dt);
        for (double v : expected) largest = std::max(largest, std::fabs(v));
        expectClose(loadsAt(motions, j * dt), expected, 1e-12, "motion file, step " + std::to_string(j));
        expectClose(loadsAt(stored, j * dt), expected, 1e-12, "force file, step " + std::to_string(j));
        for (hsize_t r = 0; r < forces.rows; ++r)
            ASSERT_EQ(forces(r, j), expected[r]) << "stored force, row " << r << " step " << j;
    }
    EXPECT_GT(largest, 0.1);
}

// A pattern read back from its restart record owns copies of its wave
// fields, which it computes again, and gives the next step's loads as the
// pattern that was saved.
TEST_F(DRMWaveField, RestartRecordGivesTheSameNextStep) {
    auto saved = pattern(7, 2.0, 1.5, 3);
    testing::internal::CaptureStdout();
    ASSERT_EQ(saved->initialize(false), 0);
    testing::internal::GetCapturedStdout();
    for (int j = 0; j < 30; ++j) loadsAt(*saved, j * dt);
    {
        Serialization_output_Channel out(path("record.bin"));
        ASSERT_EQ(saved->sendSelf(0, out), 0);
    }
    std::unique_ptr<LoadPattern> back(the_serialize_broker.getNewLoadPattern(310001));
    auto* restored = dynamic_cast<DRM_load_from_wave_field*>(back.get());
    ASSERT_NE(restored, nullptr);
    {
        Serialization_input_Channel in(path("record.bin"));
        ASSERT_EQ(restored->receiveSelf(0, in, the_serialize_broker), 0);
        EXPECT_EQ(in.bytesLeft(), 0u);
    }
    EXPECT_EQ(restored->getTag(), 7);
    EXPECT_EQ(restored->getFactor(), 1.5);
    EXPECT_EQ(restored->getDepthAxis(), 2);
    EXPECT_EQ(restored->getSurfaceLocation(), 2.0);
    for (int d = 0; d < 3; ++d) {
        ASSERT_NE(restored->wave_field(d), nullptr);
        EXPECT_NE(restored->wave_field(d), fields[d].get());
        EXPECT_EQ(restored->wave_field(d)->getTag(), d + 1);
    }
    restored->setDomain(&domain);
    testing::internal::CaptureStdout();
    ASSERT_EQ(restored->initialize(false), 0);
    testing::internal::GetCapturedStdout();
    for (int j = 30; j < 33; ++j)
        expectClose(loadsAt(*restored, j * dt), loadsAt(*saved, j * dt), 1e-12, "step " + std::to_string(j));
}

// What the pattern refuses at initialisation, each with a message.
TEST_F(DRMWaveField, RefusesWhatItCannotUse) {
    WaveField motionless(9);
    ASSERT_EQ(motionless.set_soil_profile({150.0, 300.0}, {1800.0, 2000.0}, {0.03, 0.02}, {6.0}), 1);
    auto coarse = surfaceField(8, steps, 2 * dt, 0.0);
    struct Case {
        const char* what;
        std::function<void(DRM_load_from_wave_field&)> prepare;
        std::vector<int> nodes;
        const char* message;
        double surface = 2.0;
    };
    const std::vector<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const Case cases[] = {
        {"no wave field", [](DRM_load_from_wave_field&) {}, all, "has no wave field"},
        {"a DRM node the model lacks", [&](DRM_load_from_wave_field& p) { p.add_wave_field(0, fields[0].get()); },
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 99}, "names nodes that the model does not have: 99"},
        {"a negative DRM node", [&](DRM_load_from_wave_field& p) { p.add_wave_field(0, fields[0].get()); },
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -3}, "names nodes that the model does not have: -3"},
        {"a wave field without motion", [&](DRM_load_from_wave_field& p) { p.add_wave_field(1, &motionless); }, all,
         "wave field # 9 cannot be computed"},
        {"wave fields of different time steps",
         [&](DRM_load_from_wave_field& p) {
             p.add_wave_field(0, fields[0].get());
             p.add_wave_field(2, coarse.get());
         },
         all, "have different time steps"},
        // 1e6 m below the surface the half-space's waves of 50 Hz (2 % of
        // damping, Vs = 300 m/s) change by exp(2 pi 50 0.02 / 300 1e6) =
        // exp(2.1e4), far past a double's exp(709).
        {"DRM nodes far below the soil surface",
         [&](DRM_load_from_wave_field& p) { p.add_wave_field(0, fields[0].get()); }, all,
         "wave field # 1 gives motions that are not finite numbers at the depth 1e+06 m of DRM node 1", 1e6},
    };
    for (const Case& c : cases) {
        // The layer of the other tests: nodes 5 to 8 on the region's side.
        std::vector<int> flags;
        for (int node : c.nodes) flags.push_back(node >= 5 && node <= 8 ? 1 : 0);
        writeDRMGeometry(geometry, {1, 2}, c.nodes, flags);
        DRM_load_from_wave_field p(3, 2, c.surface, geometry, 1.0);
        c.prepare(p);
        p.setDomain(&domain);
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_EQ(p.initialize(false), -1) << c.what;
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
        EXPECT_FALSE(p.isInitialized()) << c.what;
        // Applied in an analysis, the pattern fails the step with the reason printed.
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_THROW(p.applyLoad(0.1), DRMInputError) << c.what;
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    }
}

// A motion file of motions that are not numbers is not written: the file
// keeps the datasets it had.
TEST_F(DRMWaveField, MotionsBeyondADoubleAreNotWritten) {
    auto p = pattern(0, 1e6, 1.0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(p->initialize(true), -1);
    EXPECT_EQ(p->write_DRM_motion_HDF5_file(), -1);
    p.reset();
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("not finite numbers at the depth 1e+06 m"), std::string::npos) << err;
    EXPECT_FALSE(hasDataset(geometry, "Accelerations"));
    EXPECT_FALSE(hasDataset(geometry, "Displacements"));
    EXPECT_FALSE(hasDataset(geometry, "Time"));
}

TEST_F(DRMWaveField, OneWaveFieldPerDirection) {
    DRM_load_from_wave_field p(3, 2, 2.0, geometry, 1.0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.add_wave_field(1, fields[0].get()), 0);
    EXPECT_EQ(p.add_wave_field(1, fields[1].get()), -1);
    EXPECT_EQ(p.add_wave_field(3, fields[1].get()), -1);
    EXPECT_EQ(p.add_wave_field(-1, fields[1].get()), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("DRM_load_from_wave_field direct # uy already has wave field"), std::string::npos) << err;
    EXPECT_EQ(p.wave_field(1), fields[0].get());
    EXPECT_TRUE(p.uses(fields[0].get()));
    EXPECT_FALSE(p.uses(fields[1].get()));
    // The same wave field may serve two directions.
    EXPECT_EQ(p.add_wave_field(2, fields[0].get()), 0);
}

// A writer that meets a dataset of its names fails, and leaves no dataset of
// its own behind; one without a file opened for writing writes nothing.
TEST_F(DRMWaveField, WritersRefuseExistingDatasetsAndLeaveNothingHalfWritten) {
    {
        const hid_t file = H5Fopen(geometry.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
        const hsize_t n = 3;
        const double t[3] = {0.0, 1.0, 2.0};
        const hid_t space = H5Screate_simple(1, &n, nullptr);
        const hid_t set = H5Dcreate2(file, "Time", H5T_NATIVE_DOUBLE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
        H5Dwrite(set, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, t);
        H5Dclose(set);
        H5Sclose(space);
        H5Fclose(file);
    }
    auto p = pattern(0, 2.0, 1.0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(p->write_DRM_motion_HDF5_file(), -1);  // not initialised
    ASSERT_EQ(p->initialize(true), 0);
    EXPECT_EQ(p->write_DRM_motion_HDF5_file(), -1);
    EXPECT_EQ(p->write_DRM_force_HDF5_file(), 1);
    EXPECT_EQ(p->write_DRM_force_HDF5_file(), -1);
    p.reset();
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("has not been read and opened for writing"), std::string::npos) << err;
    EXPECT_NE(err.find("already holds a dataset \"Time\""), std::string::npos) << err;
    EXPECT_NE(err.find("already holds a dataset \"DRM Forces\""), std::string::npos) << err;
    EXPECT_FALSE(hasDataset(geometry, "Accelerations"));
    EXPECT_FALSE(hasDataset(geometry, "Displacements"));
    EXPECT_EQ(readTable(geometry, "Time").rows, 3u);
    EXPECT_EQ(readTable(geometry, "DRM Forces").columns, static_cast<hsize_t>(steps));
}
