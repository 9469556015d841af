#include <hdf5.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BlockElement.h"
#include "TempFiles.h"
#include "domain/Domain.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/patterns/Domain_Reduction_Method_Force_HDF5_input.h"
#include "domain/patterns/Domain_Reduction_Method_HDF5_input.h"

namespace {

// ---- a small DRM file, written with the HDF5 library ----------------------

// A null `data` leaves the dataset unwritten: it declares its extent but the
// file holds nothing of it.
void writeDataset(hid_t file, const char* name, hid_t type, const std::vector<hsize_t>& dims, const void* data)
{
    const hid_t space = dims.empty() ? H5Screate(H5S_SCALAR)
                                     : H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr);
    const hid_t set = H5Dcreate2(file, name, type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    if (data != nullptr)
        H5Dwrite(set, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, data);
    H5Dclose(set);
    H5Sclose(space);
}

// Contents of a DRM file. Rows of the 2-D datasets: 3 per DRM node.
struct DRMFile {
    std::vector<int> elements;
    bool scalarElements = false;
    std::vector<int> nodes;
    std::vector<int> boundary;
    std::vector<double> times;
    // name of a 2-D dataset -> value at (row, column)
    std::vector<std::pair<std::string, std::function<double(int, int)>>> tables;
    int columns = -1;  // -1: one per time
    int rows = -1;     // -1: three per DRM node
    // The 2-D datasets stored in chunks of these extents (0: contiguous), of
    // which only the first writtenRows rows and writtenColumns columns are
    // written (-1: all): the chunks past them are never stored.
    hsize_t chunk[2] = {0, 0};
    int writtenRows = -1, writtenColumns = -1;
    // Where given, the chunks of each 2-D dataset, in the order of `tables`
    // (each in place of `chunk`).
    std::vector<std::array<hsize_t, 2>> chunks;
    // A 1-D dataset ("Elements" or "Time") made with this many entries and
    // never written.
    std::string unwritten;
    hsize_t unwrittenExtent = 0;
    // "Time" written as text, a string of three letters for each time.
    bool timesAsText = false;

    void write(const std::string& path) const
    {
        const hid_t file = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
        if (unwritten == "Elements")
            writeDataset(file, "Elements", H5T_NATIVE_INT, {unwrittenExtent}, nullptr);
        else if (scalarElements)
            writeDataset(file, "Elements", H5T_NATIVE_INT, {}, elements.data());
        else
            writeDataset(file, "Elements", H5T_NATIVE_INT, {elements.size()}, elements.data());
        writeDataset(file, "DRM Nodes", H5T_NATIVE_INT, {nodes.size()}, nodes.data());
        writeDataset(file, "Is Boundary Node", H5T_NATIVE_INT, {boundary.size()}, boundary.data());
        if (unwritten == "Time")
            writeDataset(file, "Time", H5T_NATIVE_DOUBLE, {unwrittenExtent}, nullptr);
        else if (timesAsText) {
            const hid_t text = H5Tcopy(H5T_C_S1);
            H5Tset_size(text, 3);
            std::string letters;
            for (std::size_t i = 0; i < times.size(); ++i)
                letters += "abc";
            writeDataset(file, "Time", text, {times.size()}, letters.data());
            H5Tclose(text);
        } else
            writeDataset(file, "Time", H5T_NATIVE_DOUBLE, {times.size()}, times.data());
        const hsize_t rows = this->rows < 0 ? 3 * nodes.size() : this->rows;
        const hsize_t cols = columns < 0 ? times.size() : columns;
        for (std::size_t k = 0; k < tables.size(); ++k) {
            const auto& [name, value] = tables[k];
            const hsize_t chunk[2] = {chunks.empty() ? this->chunk[0] : chunks[k][0],
                                      chunks.empty() ? this->chunk[1] : chunks[k][1]};
            if (chunk[0] == 0) {
                std::vector<double> data(rows * cols);
                for (hsize_t r = 0; r < rows; ++r)
                    for (hsize_t c = 0; c < cols; ++c)
                        data[r * cols + c] = value(static_cast<int>(r), static_cast<int>(c));
                writeDataset(file, name.c_str(), H5T_NATIVE_DOUBLE, {rows, cols}, data.data());
                continue;
            }
            const hsize_t extent[2] = {rows, cols};
            const hsize_t part[2] = {writtenRows < 0 ? rows : writtenRows, writtenColumns < 0 ? cols : writtenColumns};
            std::vector<double> data(part[0] * part[1]);
            for (hsize_t r = 0; r < part[0]; ++r)
                for (hsize_t c = 0; c < part[1]; ++c)
                    data[r * part[1] + c] = value(static_cast<int>(r), static_cast<int>(c));
            const hid_t space = H5Screate_simple(2, extent, nullptr);
            const hid_t creation = H5Pcreate(H5P_DATASET_CREATE);
            H5Pset_chunk(creation, 2, chunk);
            const hid_t set = H5Dcreate2(file, name.c_str(), H5T_NATIVE_DOUBLE, space, H5P_DEFAULT, creation,
                                         H5P_DEFAULT);
            const hsize_t origin[2] = {0, 0};
            const hid_t memory = H5Screate_simple(2, part, nullptr);
            H5Sselect_hyperslab(space, H5S_SELECT_SET, origin, nullptr, part, nullptr);
            H5Dwrite(set, H5T_NATIVE_DOUBLE, memory, space, H5P_DEFAULT, data.data());
            H5Sclose(memory);
            H5Dclose(set);
            H5Pclose(creation);
            H5Sclose(space);
        }
        H5Fclose(file);
    }
};

// Free-field motions, distinct per row, at the stored times 0, 1, 2 s: an
// acceleration a0 + 0.3 t, linear in time, and its double integral from
// 0.1 (row + 1) at rest, u0 + a0 t^2 / 2 + 0.3 t^3 / 6, which the forces take
// at any time.
double accelerationAt(int row, double t) { return -0.2 * (row + 2) + 0.3 * t; }
double displacementAt(int row, double t) { return 0.1 * (row + 1) - 0.1 * (row + 2) * t * t + 0.05 * t * t * t; }
double velocityAt(int row, double t) { return -0.2 * (row + 2) * t + 0.15 * t * t; }
double displacement(int row, int col) { return displacementAt(row, col); }
double acceleration(int row, int col) { return accelerationAt(row, col); }
// Precomputed forces, distinct per row and time.
double storedForce(int row, int col) { return (row % 2 ? -1.0 : 1.0) * (row + 1) * (col + 1); }

// One DRM element over node 1 (boundary) and node 2 (exterior), 3 DOFs each,
// with full, unsymmetric matrices so that every coupling block differs.
class DRM : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        domain.addNode(new Node(1, 3, 0, 0, 0));
        domain.addNode(new Node(2, 3, 1, 0, 0));
        domain.addNode(new Node(9, 2, 5, 0, 0));  // not in the default file
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c) {
                K[r][c] = 10.0 * r + c + 1.0;
                M[r][c] = 0.5 * ((r + 1) * (c + 2) % 7) + 1.0;
            }
        Matrix k(6, 6), m(6, 6);
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c) {
                k(r, c) = K[r][c];
                m(r, c) = M[r][c];
            }
        ID nodes(2);
        nodes(0) = 1;
        nodes(1) = 2;
        domain.addElement(new BlockElement(7, nodes, k, m));

        file.elements = {7};
        file.scalarElements = true;
        file.nodes = {1, 2};
        file.boundary = {1, 0};
        file.times = {0.0, 1.0, 2.0};
        file.tables = {{"Displacements", displacement}, {"Accelerations", acceleration}};
    }

    // The DRM force at time t on local node n (0 boundary, 1 exterior), by the
    // method's formula, from the coupling block of the other node.
    double expectedForce(int n, int d, double t) const
    {
        const int other = 1 - n;
        double sum = 0.0;
        for (int e = 0; e < 3; ++e) {
            const int row = 3 * n + d, col = 3 * other + e;
            sum += M[row][col] * accelerationAt(3 * other + e, t) + K[row][col] * displacementAt(3 * other + e, t);
        }
        return n == 0 ? -sum : sum;
    }

    const Vector& unbalanced(int node) { return domain.getNode(node)->getUnbalancedLoad(); }

    Domain domain;
    double K[6][6], M[6][6];
    DRMFile file;
};

TEST_F(DRM, MotionLoadsAtAndBetweenStoredTimes)
{
    // The force at any time is that of the free field whose acceleration is
    // linear between the stored times and whose displacement is its double
    // integral: between stored times not the mean of theirs (at t = 0.5 the
    // displacement's chord misses its curve by 0.025 (row + 2)).
    const std::string path = this->path("drm.h5");
    file.write(path);
    const double factor = 2.0;
    ASSERT_TRUE(domain.addLoadPattern(new Domain_Reduction_Method_HDF5_input(3, path, factor)));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (double t : {0.5, 1.0, 1.25, 1.9, 2.0}) {
        domain.applyLoad(t);
        for (int n = 0; n < 2; ++n)
            for (int d = 0; d < 3; ++d) {
                const double expected = factor * expectedForce(n, d, t);
                EXPECT_NEAR(unbalanced(n + 1)[d], expected, 1e-10 * (1 + std::fabs(expected)))
                    << "t = " << t << " node " << n + 1 << " direction " << d;
            }
    }
    EXPECT_NE(testing::internal::GetCapturedStdout().find("DRM initialization done!"), std::string::npos);
    // The stored displacements are the accelerations' integral: no warning.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(domain.getNode(1)->getDRMNodeStatus());

    // Past the last stored time the ground is at rest where the integral left
    // it, moving on at its last velocity: its displacement's forces stay.
    domain.applyLoad(2.5);
    for (int n = 0; n < 2; ++n)
        for (int d = 0; d < 3; ++d) {
            const int other = 1 - n;
            double expected = 0.0;
            for (int e = 0; e < 3; ++e) {
                const int r = 3 * other + e;
                expected += K[3 * n + d][r] * (displacementAt(r, 2.0) + 0.5 * velocityAt(r, 2.0));
            }
            expected *= n == 0 ? -factor : factor;
            EXPECT_NEAR(unbalanced(n + 1)[d], expected, 1e-10 * (1 + std::fabs(expected))) << "past the end";
        }
    domain.getLoadPattern(3)->setLoadConstant();
    domain.applyLoad(1.0);
    EXPECT_EQ(unbalanced(1).Norm() + unbalanced(2).Norm(), 0.0);
}

TEST_F(DRM, ATimeSummedFromStepsReadsTheLastStoredTime)
{
    // A run of 1000 steps of 0.002 s ends at 2.0000000000000013 s, past the
    // last stored time (2 s) by rounding: it reads the motion stored there,
    // not the free field after the file's end, whose acceleration is 0. The
    // motion file's and the force file's forces at every step of the run.
    file.tables.push_back({"DRM Forces", [](int row, int col) { return (row + 1.0) * (col + 2.0); }});
    const std::string path = this->path("drm.h5");
    file.write(path);
    ASSERT_TRUE(domain.addLoadPattern(new Domain_Reduction_Method_HDF5_input(3, path, 1.0)));
    Domain forceDomain;
    forceDomain.addNode(new Node(1, 3, 0, 0, 0));
    forceDomain.addNode(new Node(2, 3, 1, 0, 0));
    Matrix k(6, 6), m(6, 6);
    ID nodes(2);
    nodes(0) = 1;
    nodes(1) = 2;
    forceDomain.addElement(new BlockElement(7, nodes, k, m));
    ASSERT_TRUE(forceDomain.addLoadPattern(new Domain_Reduction_Method_Force_HDF5_input(4, path, 1.0)));
    testing::internal::CaptureStdout();
    double t = 0.0;
    for (int i = 1; i <= 1000; ++i) {
        t += 0.002;
        domain.applyLoad(t);
        forceDomain.applyLoad(t);
    }
    testing::internal::GetCapturedStdout();
    ASSERT_GT(t, 2.0);
    for (int n = 0; n < 2; ++n)
        for (int d = 0; d < 3; ++d) {
            const double expected = expectedForce(n, d, 2.0);
            EXPECT_NEAR(unbalanced(n + 1)[d], expected, 1e-10 * (1 + std::fabs(expected)))
                << "motions, node " << n + 1 << " direction " << d;
            EXPECT_NEAR(forceDomain.getNode(n + 1)->getUnbalancedLoad()[d], (3 * n + d + 1.0) * 4.0, 1e-12)
                << "forces, node " << n + 1 << " direction " << d;
        }
}

TEST_F(DRM, DisplacementsThatAreNotTheAccelerationsIntegralAreWarnedOfAndLeftAside)
{
    // The stored displacement of row 4 (node 2, y) is 1.3 times its integral
    // (the accelerations of another record, or another unit): 0.65, -0.065,
    // -1.95 at t = 0, 1, 2, its accelerations -1.2, -0.9, -0.6. The ground
    // starts at 0.65 with the velocity that carries it to -0.065 in the first
    // second, (-0.065 - 0.65) - (-1.2 / 3 - 0.9 / 6) = -0.165 m/s; at t = 2
    // the integral is then -0.065 - 0.165 - 2.1 / 2 - 1.2 / 3 + ... = -1.68,
    // a difference of 0.27 against the larger peak 1.95 (13.8462%, 7.99408%
    // RMS over the three times). Warned once, naming the node, the direction
    // and the difference; the forces take the accelerations' integral all
    // the same.
    file.tables = {{"Displacements", [](int row, int col) { return displacement(row, col) * (row == 4 ? 1.3 : 1.0); }},
                   {"Accelerations", acceleration}};
    const std::string path = this->path("drm.h5");
    file.write(path);
    ASSERT_TRUE(domain.addLoadPattern(new Domain_Reduction_Method_HDF5_input(3, path, 1.0)));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    domain.applyLoad(1.25);
    domain.applyLoad(1.5);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("WARNING: the \"Displacements\" of \"" + path +
                       "\" are not the double integral of its \"Accelerations\" (from the first displacement, at "
                       "the velocity that carries it to the second): at DRM node 2, direction y, they differ by up to "
                       "13.8462% of the larger peak (7.99408% RMS; peaks 1.95 and 1.68)"),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("WARNING", err.find("WARNING") + 1), std::string::npos) << "warned once: " << err;
    const double v0 = -0.165;
    for (int n = 0; n < 2; ++n)
        for (int d = 0; d < 3; ++d) {
            // Row 4's integral starts at 1.3 times its first displacement, at v0.
            double expected = expectedForce(n, d, 1.5);
            if (n == 0)
                expected -= K[d][4] * (0.3 * displacementAt(4, 0.0) + v0 * 1.5);
            EXPECT_NEAR(unbalanced(n + 1)[d], expected, 1e-10 * (1 + std::fabs(expected)));
        }
}

// The file is read before the run in the order of its chunks, in blocks of
// whole chunks where its datasets' chunks allow: every layout (one value a
// chunk, one time a chunk, one row a chunk, chunks across nodes and past the
// last time, the two motions in chunks of other shapes, one of them
// contiguous) gives the warning of the contiguous file, word for word, and
// its loads; a force file whose one force that is not 0 is its last is a
// load in each, one of forces all 0 warned of in each.
TEST_F(DRM, EveryLayoutOfTheFileReadsAsTheContiguousOne)
{
    file.tables = {{"Displacements", [](int row, int col) { return displacement(row, col) * (row == 4 ? 1.3 : 1.0); }},
                   {"Accelerations", acceleration}};
    const std::vector<std::array<hsize_t, 2>> layouts[] = {
        {{0, 0}, {0, 0}}, {{1, 1}, {1, 1}}, {{6, 1}, {6, 1}}, {{1, 3}, {1, 3}},
        {{4, 2}, {4, 2}}, {{6, 1}, {1, 3}}, {{0, 0}, {4, 2}}, {{5, 2}, {2, 3}},
    };
    auto lastOnly = [](int row, int col) { return row == 5 && col == 2 ? 1e-9 : 0.0; };
    auto zero = [](int, int) { return 0.0; };
    std::string contiguousWarning;
    std::vector<double> contiguousLoads;
    for (const auto& layout : layouts) {
        const std::string name = "layout_" + std::to_string(layout[0][0]) + "x" + std::to_string(layout[0][1]) + "_" +
                                 std::to_string(layout[1][0]) + "x" + std::to_string(layout[1][1]);
        SCOPED_TRACE(name);
        DRMFile laid = file;
        laid.chunks = layout;
        const std::string path = this->path(name + ".h5");
        laid.write(path);
        const int motions = 1;
        ASSERT_TRUE(domain.addLoadPattern(new Domain_Reduction_Method_HDF5_input(motions, path, 1.0)));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        domain.applyLoad(1.5);
        testing::internal::GetCapturedStdout();
        std::string warning = testing::internal::GetCapturedStderr();
        // The file's name aside.
        for (std::size_t at; (at = warning.find(path)) != std::string::npos;)
            warning.replace(at, path.size(), "FILE");
        std::vector<double> loads;
        for (int n = 1; n <= 2; ++n)
            for (int d = 0; d < 3; ++d)
                loads.push_back(unbalanced(n)[d]);
        if (contiguousWarning.empty()) {
            contiguousWarning = warning;
            contiguousLoads = loads;
            EXPECT_NE(warning.find("at DRM node 2, direction y, they differ by up to 13.8462% of the larger peak"),
                      std::string::npos)
                << warning;
        }
        EXPECT_EQ(warning, contiguousWarning);
        EXPECT_EQ(loads, contiguousLoads);
        delete domain.removeLoadPattern(motions);

        for (const bool allZero : {false, true}) {
            DRMFile forces = file;
            forces.tables = {{"DRM Forces", allZero ? std::function<double(int, int)>(zero) : lastOnly}};
            forces.chunks = {layout[1]};
            const std::string forcePath = this->path(name + (allZero ? "_zero" : "_last") + ".h5");
            forces.write(forcePath);
            const int number = 2;
            ASSERT_TRUE(domain.addLoadPattern(new Domain_Reduction_Method_Force_HDF5_input(number, forcePath, 1.0)));
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            domain.applyLoad(1.0);
            testing::internal::GetCapturedStdout();
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_EQ(said.find("WARNING: every value of \"DRM Forces\"") != std::string::npos, allZero) << said;
            delete domain.removeLoadPattern(number);
        }
    }
}

TEST_F(DRM, AGroundAlreadyMovingAtTheFirstTimeGoesOnAtItsVelocity)
{
    // Free fields that move at the first stored time, their displacements
    // the accelerations' double integral from there: quiet, and the forces
    // those of the true motion.
    struct Motion {
        const char* name;
        std::vector<double> times;
        std::function<double(int, double)> u, a;
        double tolerance;  // relative to the largest force
    };
    // The fixture's motion plus a drift of its own velocity per row: the
    // acceleration stays linear between the stored times, the integral exact.
    const auto drift = [](int row) { return 0.4 * (row - 2.5); };
    // A harmonic wave, a = -w^2 u, its phase per row; 200 steps of w dt =
    // 0.05, where the linear acceleration between the stored times misses
    // the sine by (w dt)^2 / 12 of its size over a tenth of its period.
    const double w = 2.0 * M_PI * 2.0, dt = 0.004;
    std::vector<double> harmonicTimes;
    for (int j = 0; j <= 200; ++j)
        harmonicTimes.push_back(dt * j);
    const std::vector<Motion> motions = {
        {"drifting polynomial", {0.0, 1.0, 2.0},
         [&](int row, double t) { return displacementAt(row, t) + drift(row) * t; },
         [](int row, double t) { return accelerationAt(row, t); }, 1e-10},
        {"harmonic", harmonicTimes, [&](int row, double t) { return 1e-5 * std::sin(w * t + 0.7 * row); },
         [&](int row, double t) { return -w * w * 1e-5 * std::sin(w * t + 0.7 * row); }, 5e-3},
    };
    for (const Motion& motion : motions) {
        SCOPED_TRACE(motion.name);
        Domain moving;
        moving.addNode(new Node(1, 3, 0, 0, 0));
        moving.addNode(new Node(2, 3, 1, 0, 0));
        Matrix k(6, 6), m(6, 6);
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c) {
                k(r, c) = K[r][c];
                m(r, c) = M[r][c];
            }
        ID nodes(2);
        nodes(0) = 1;
        nodes(1) = 2;
        moving.addElement(new BlockElement(7, nodes, k, m));
        file.times = motion.times;
        const std::vector<double>& times = motion.times;
        file.tables = {{"Displacements", [&](int row, int col) { return motion.u(row, times[col]); }},
                       {"Accelerations", [&](int row, int col) { return motion.a(row, times[col]); }}};
        const std::string path = this->path(std::string(motion.name) + ".h5");
        file.write(path);
        ASSERT_TRUE(moving.addLoadPattern(new Domain_Reduction_Method_HDF5_input(3, path, 1.0)));
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const double end = times.back();
        const std::vector<double> at = {0.25 * end, 0.5 * end, 0.8 * end, end};
        std::vector<double> forces;
        for (double t : at) {
            moving.applyLoad(t);
            for (int n = 0; n < 2; ++n)
                for (int d = 0; d < 3; ++d)
                    forces.push_back(moving.getNode(n + 1)->getUnbalancedLoad()[d]);
        }
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a consistent moving start is no inconsistency";
        for (std::size_t i = 0; i < at.size(); ++i)
            for (int n = 0; n < 2; ++n)
                for (int d = 0; d < 3; ++d) {
                    const double t = at[i];
                    const int other = 1 - n;
                    double expected = 0.0, scale = 0.0;
                    for (int e = 0; e < 3; ++e) {
                        const int row = 3 * n + d, col = 3 * other + e;
                        expected += M[row][col] * motion.a(col, t) + K[row][col] * motion.u(col, t);
                        scale += std::fabs(M[row][col] * motion.a(col, t)) + std::fabs(K[row][col] * motion.u(col, t));
                    }
                    if (n == 0)
                        expected = -expected;
                    EXPECT_NEAR(forces[6 * i + 3 * n + d], expected, motion.tolerance * scale)
                        << "t = " << t << " node " << n + 1 << " direction " << d;
                }
    }
}

// The ground's velocity at the first stored time, read from the first two
// samples, against the motions' own: a record at rest whose acceleration
// starts at its peak (u = A sin^2(pi t / T), as the column example's base
// moves) starts at rest, where the line between the first two accelerations
// misses the record's bend by dt |a1 - a0| / 12 and gave a drift of that
// velocity; a harmonic wave already moving keeps its velocity.
TEST(DRMStartVelocity, ARecordAtRestStartsAtRestAndAMovingOneAtItsVelocity)
{
    struct Case {
        const char* name;
        std::function<double(double)> u, a;
        double v0;  // the motion's velocity at t = 0
        double dt;
    };
    const double A = 0.02, T = 0.5, w = 2.0 * M_PI / T;
    const double W = 2.0 * M_PI * 2.0, U = 1e-5, phase = 0.7;
    const std::vector<Case> cases = {
        {"at rest, from its peak acceleration", [&](double t) { return A * std::pow(std::sin(M_PI * t / T), 2); },
         [&](double t) { return 0.5 * A * w * w * std::cos(w * t); }, 0.0, 0.002},
        {"at rest, sampled coarsely", [&](double t) { return A * std::pow(std::sin(M_PI * t / T), 2); },
         [&](double t) { return 0.5 * A * w * w * std::cos(w * t); }, 0.0, 0.02},
        {"harmonic, moving", [&](double t) { return U * std::sin(W * t + phase); },
         [&](double t) { return -W * W * U * std::sin(W * t + phase); }, W * U * std::cos(phase), 0.004},
        {"a steady drift", [&](double t) { return 0.01 + 0.3 * t; }, [](double) { return 0.0; }, 0.3, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double v0 =
            DRMMotionPattern::startVelocity(0.0, c.dt, c.u(0.0), c.u(c.dt), c.a(0.0), c.a(c.dt));
        if (c.v0 == 0.0)
            EXPECT_EQ(v0, 0.0);
        else
            EXPECT_NEAR(v0, c.v0, 1e-3 * std::fabs(c.v0));
    }
}

TEST_F(DRM, ForcesOfElementsSharingANodeAddUp)
{
    // Element 8 over node 3 (boundary) and node 2 (exterior, shared with
    // element 7), with its nodes in the other order and its own matrices.
    domain.addNode(new Node(3, 3, 2, 0, 0));
    double K8[6][6], M8[6][6];
    Matrix k(6, 6), m(6, 6);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) {
            k(r, c) = K8[r][c] = 3.0 * r - 2.0 * c + 0.5;
            m(r, c) = M8[r][c] = 1.0 + 0.25 * ((r + 2 * c) % 5);
        }
    ID nodes(2);
    nodes(0) = 3;
    nodes(1) = 2;
    domain.addElement(new BlockElement(8, nodes, k, m));
    file.elements = {7, 8};
    file.scalarElements = false;
    file.nodes = {1, 2, 3};
    file.boundary = {1, 0, 1};
    const std::string path = this->path("two.h5");
    file.write(path);
    ASSERT_TRUE(domain.addLoadPattern(new Domain_Reduction_Method_HDF5_input(3, path)));
    testing::internal::CaptureStdout();
    domain.applyLoad(1.0);
    testing::internal::GetCapturedStdout();

    // File rows: node 1 -> 0..2, node 2 -> 3..5, node 3 -> 6..8.
    for (int d = 0; d < 3; ++d) {
        double fromSeven = 0.0, fromEight = 0.0, onThree = 0.0;
        for (int e = 0; e < 3; ++e) {
            // node 2 is local 1 of element 7 (coupled to node 1, local 0)
            fromSeven += M[3 + d][e] * acceleration(e, 1) + K[3 + d][e] * displacement(e, 1);
            // node 2 is local 1 of element 8 (coupled to node 3, local 0)
            fromEight += M8[3 + d][e] * acceleration(6 + e, 1) + K8[3 + d][e] * displacement(6 + e, 1);
            // node 3 is local 0 of element 8 (coupled to node 2, local 1)
            onThree -= M8[d][3 + e] * acceleration(3 + e, 1) + K8[d][3 + e] * displacement(3 + e, 1);
        }
        EXPECT_NEAR(unbalanced(2)[d], fromSeven + fromEight, 1e-10 * (1 + std::fabs(fromSeven + fromEight)));
        EXPECT_NEAR(unbalanced(3)[d], onThree, 1e-10 * (1 + std::fabs(onThree)));
        EXPECT_NEAR(unbalanced(1)[d], expectedForce(0, d, 1), 1e-10 * (1 + std::fabs(expectedForce(0, d, 1))));
    }
}

// Element 8 over node 1 and node 3, beside element 7: with node 3 a boundary
// node as node 1 is, or with node 1 an exterior node as node 3 is, element 8
// has one kind of node and adds nothing; element 7 gives its forces alone.
TEST_F(DRM, ElementWithOnlyOneKindOfNodeAddsNothing)
{
    domain.addNode(new Node(3, 3, 2, 0, 0));
    Matrix k(6, 6), m(6, 6);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) {
            k(r, c) = 2.0 * r + c + 1.0;
            m(r, c) = 1.0 + 0.5 * ((r + c) % 3);
        }
    ID nodes(2);
    nodes(0) = 1;
    nodes(1) = 3;
    domain.addElement(new BlockElement(8, nodes, k, m));
    file.elements = {7, 8};
    file.scalarElements = false;
    file.nodes = {1, 2, 3};
    int tag = 3;
    for (const std::vector<int>& boundary : {std::vector<int>{1, 0, 1}, std::vector<int>{0, 1, 0}}) {
        SCOPED_TRACE(boundary[0] == 1 ? "element 8 of boundary nodes" : "element 8 of exterior nodes");
        file.boundary = boundary;
        const std::string path = this->path("one_kind_" + std::to_string(tag) + ".h5");
        file.write(path);
        ASSERT_TRUE(domain.addLoadPattern(new Domain_Reduction_Method_HDF5_input(tag, path)));
        testing::internal::CaptureStdout();
        domain.applyLoad(1.0);
        testing::internal::GetCapturedStdout();
        // Element 7's forces, with the sides of its nodes as the flags give them.
        const int one = boundary[0] == 1 ? 0 : 1;
        for (int d = 0; d < 3; ++d) {
            for (int n = 0; n < 2; ++n) {
                const int side = n == 0 ? one : 1 - one;
                double sum = 0.0;
                for (int e = 0; e < 3; ++e) {
                    const int row = 3 * n + d, col = 3 * (1 - n) + e;
                    sum += M[row][col] * accelerationAt(3 * (1 - n) + e, 1.0) +
                           K[row][col] * displacementAt(3 * (1 - n) + e, 1.0);
                }
                const double expected = side == 0 ? -sum : sum;
                EXPECT_NEAR(unbalanced(n + 1)[d], expected, 1e-10 * (1 + std::fabs(expected))) << "node " << n + 1;
            }
            EXPECT_EQ(unbalanced(3)[d], 0.0);
        }
        delete domain.removeLoadPattern(tag++);
    }
}

// A layer whose nodes are all of one kind, or whose elements never hold a
// boundary node beside an exterior one, carries no force at all: the file is
// refused, naming it and the dataset, where the model would not move.
TEST_F(DRM, LayerThatCarriesNoForceIsRefused)
{
    domain.addNode(new Node(3, 3, 2, 0, 0));
    struct Case {
        const char* name;
        std::vector<int> nodes, boundary;
        const char* message;
    };
    const Case cases[] = {
        {"no_boundary_node", {1, 2}, {0, 0},
         "\"Is Boundary Node\" of \"%s\" is 0 at every one of its 2 nodes: the layer has no boundary node, so "
         "that its elements carry no force and the model would not move. Mark with 1 the nodes of the layer's inner "
         "face"},
        {"no_exterior_node", {1, 2}, {1, 1}, "\" is 1 at every one of its 2 nodes: the layer has no exterior node"},
        {"no_element_joins_the_two", {1, 2, 3}, {1, 1, 0},
         "no element of \"Elements\" of \"%s\" holds both a boundary node and an exterior node (\"Is Boundary "
         "Node\" of"},
    };
    int tag = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DRMFile layer = file;
        layer.nodes = c.nodes;
        layer.boundary = c.boundary;
        const std::string path = this->path(std::string(c.name) + ".h5");
        layer.write(path);
        std::string message = c.message;
        if (const auto at = message.find("%s"); at != std::string::npos) message.replace(at, 2, path);
        ASSERT_TRUE(domain.addLoadPattern(new Domain_Reduction_Method_HDF5_input(tag, path)));
        testing::internal::CaptureStderr();
        EXPECT_THROW(domain.applyLoad(1.0), DRMInputError);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(message), std::string::npos) << err;
        EXPECT_EQ(unbalanced(1).Norm() + unbalanced(2).Norm(), 0.0);
        delete domain.removeLoadPattern(tag++);
    }
}

// Flags that mark the layer's faces the wrong way round give forces of the
// wrong sign. The layer (element 7, boundary node 1, exterior node 2) lies
// in models of further elements outside it (over nodes 3 and 4) and
// supports: where no element outside the layer holds a boundary node but
// one holds an exterior node, or where supports hold every boundary node in
// a direction in which an exterior node is free (in any of ux, uy, uz: a
// roller of a column shaken along ux holds its base in uz alone), the file
// is refused, naming it and the dataset; where the side of the boundary
// nodes reaches a support and the other side does not, it is warned of. A
// direction in which both faces are held (a plane model held across its
// plane) tells no side. The cases beside them are layers the right way round.
TEST_F(DRM, FacesMarkedTheWrongWayRoundAreRefusedOrWarnedOf)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> outside;  // elements outside the layer, by their two nodes
        std::vector<std::pair<int, int>> held;     // supports: node, DOF (0 ux, 1 uy, 2 uz)
        const char* refusal;                       // empty: taken
        const char* warning;                       // empty: no warning
    };
    auto whole = [](int node) { return std::vector<std::pair<int, int>>{{node, 0}, {node, 1}, {node, 2}}; };
    auto join = [](std::vector<std::pair<int, int>> a, const std::vector<std::pair<int, int>>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const char* const sideWarning =
        "DRMHDF5(load No 1) - WARNING: \"Is Boundary Node\" of \"%s\" may mark the layer's faces the wrong way round: "
        "the elements outside the layer that hold its boundary nodes reach node 3, held by a support, through one "
        "another, while those that hold its exterior nodes (exterior node 2 among them) reach no node a support holds";
    const Case cases[] = {
        {"region_on_the_exterior_side", {{2, 3}}, {},
         "\"Is Boundary Node\" of \"%s\" marks the layer's faces the wrong way round: element 20, which \"Elements\" "
         "leaves out, holds exterior node 2, and no element outside the layer holds any of its 1 boundary nodes, so "
         "that the region it surrounds lies on the side of its exterior nodes",
         ""},
        {"region_on_the_boundary_side", {{1, 3}}, {}, "", ""},
        {"region_on_the_boundary_side_exterior_held", {{1, 3}}, whole(2), "", ""},
        {"layer_alone", {}, {}, "", ""},
        {"boundary_nodes_held", {}, whole(1),
         "every one of the 1 boundary nodes that \"Is Boundary Node\" of \"%s\" marks is held by supports in ux, uy, "
         "uz (node 1 among them), where exterior node 2 is free: the layer's forces at them along ux, uy, uz would go "
         "into the supports",
         ""},
        {"boundary_nodes_held_in_ux_and_uz", {}, {{1, 0}, {1, 2}},
         "every one of the 1 boundary nodes that \"Is Boundary Node\" of \"%s\" marks is held by supports in ux, uz "
         "(node 1 among them), where exterior node 2 is free",
         ""},
        {"boundary_nodes_held_in_uz", {{1, 3}}, {{1, 2}},
         "every one of the 1 boundary nodes that \"Is Boundary Node\" of \"%s\" marks is held by supports in uz (node "
         "1 among them), where exterior node 2 is free: the layer's forces at them along uz would go into the "
         "supports",
         ""},
        {"boundary_nodes_held_in_uz_exterior_in_ux", {}, {{1, 2}, {2, 0}},
         "marks is held by supports in uz (node 1 among them), where exterior node 2 is free", ""},
        {"both_faces_held_across_the_plane", {}, {{1, 1}, {2, 1}}, "", ""},
        {"both_faces_held_whole", {}, join(whole(1), whole(2)), "", ""},
        {"exterior_nodes_held", {}, whole(2), "", ""},
        {"exterior_nodes_held_in_uz", {{1, 3}}, {{2, 2}}, "", ""},
        {"supports_on_the_boundary_side", {{1, 3}, {2, 4}}, whole(3), "", sideWarning},
        {"support_on_the_boundary_side_in_uz", {{1, 3}, {2, 4}}, {{3, 2}}, "", sideWarning},
        {"supports_on_the_exterior_side", {{1, 3}, {2, 4}}, whole(4), "", ""},
        {"supports_on_both_sides", {{1, 3}, {2, 4}}, join(whole(3), whole(4)), "", ""},
        {"support_on_the_exterior_side_in_uz", {{1, 3}, {2, 4}}, join(whole(3), {{4, 2}}), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Domain model;
        for (int n = 1; n <= 4; ++n)
            model.addNode(new Node(n, 3, n, 0, 0));
        Matrix k(6, 6), m(6, 6);
        for (int r = 0; r < 6; ++r)
            for (int col = 0; col < 6; ++col) {
                k(r, col) = K[r][col];
                m(r, col) = M[r][col];
            }
        ID layerNodes(2);
        layerNodes(0) = 1;
        layerNodes(1) = 2;
        model.addElement(new BlockElement(7, layerNodes, k, m));
        int tag = 20;
        for (const auto& [a, b] : c.outside) {
            ID ends(2);
            ends(0) = a;
            ends(1) = b;
            model.addElement(new BlockElement(tag++, ends, k, m));
        }
        int spTag = 1;
        for (const auto& [node, dof] : c.held)
            ASSERT_TRUE(model.addSP_Constraint(new SP_Constraint(spTag++, node, dof, 0.0, true)));
        const std::string path = this->path(std::string(c.name) + ".h5");
        file.write(path);
        auto expand = [&](std::string text) {
            if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
            return text;
        };
        Domain_Reduction_Method_HDF5_input pattern(1, path);
        pattern.setDomain(&model);
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const int read = pattern.intitialize();
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        if (*c.refusal != '\0') {
            EXPECT_EQ(read, -1);
            EXPECT_NE(err.find(expand(c.refusal)), std::string::npos) << err;
        } else {
            EXPECT_EQ(read, 0) << err;
        }
        if (*c.warning != '\0') {
            EXPECT_NE(err.find(expand(c.warning)), std::string::npos) << err;
            // Once.
            EXPECT_EQ(err.find("WARNING", err.find("WARNING") + 1), std::string::npos) << err;
        } else {
            EXPECT_EQ(err.find("WARNING"), std::string::npos) << err;
        }
    }
}

// Supports given after the pattern read its file are judged again as a run
// starts (sidesNow): the layer of the table above, taken with no support,
// is refused once its boundary node is held in uz, and warned of, once, once
// a support holds the boundary nodes' side.
TEST_F(DRM, FacesAreJudgedAgainstSupportsGivenLater)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> outside;
        std::pair<int, int> heldLater;
        const char* refusal;
        const char* warning;
    };
    const Case cases[] = {
        {"boundary_node_held_in_uz", {{1, 3}}, {1, 2},
         "every one of the 1 boundary nodes that \"Is Boundary Node\" of \"", ""},
        {"support_on_the_boundary_side", {{1, 3}, {2, 4}}, {3, 0}, "",
         "may mark the layer's faces the wrong way round: the elements outside the layer that hold its boundary "
         "nodes reach node 3, held by a support"},
        {"support_on_the_exterior_side", {{1, 3}, {2, 4}}, {4, 0}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Domain model;
        for (int n = 1; n <= 4; ++n)
            model.addNode(new Node(n, 3, n, 0, 0));
        Matrix k(6, 6), m(6, 6);
        for (int r = 0; r < 6; ++r)
            for (int col = 0; col < 6; ++col) {
                k(r, col) = K[r][col];
                m(r, col) = M[r][col];
            }
        ID layerNodes(2);
        layerNodes(0) = 1;
        layerNodes(1) = 2;
        model.addElement(new BlockElement(7, layerNodes, k, m));
        int tag = 20;
        for (const auto& [a, b] : c.outside) {
            ID ends(2);
            ends(0) = a;
            ends(1) = b;
            model.addElement(new BlockElement(tag++, ends, k, m));
        }
        const std::string path = this->path(std::string(c.name) + "_later.h5");
        file.write(path);
        Domain_Reduction_Method_HDF5_input pattern(1, path);
        pattern.setDomain(&model);
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        ASSERT_EQ(pattern.intitialize(), 0);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(pattern.sidesNow().refusal + pattern.sidesNow().warning, "");
        ASSERT_TRUE(model.addSP_Constraint(new SP_Constraint(1, c.heldLater.first, c.heldLater.second, 0.0, true)));
        const DRMMotionPattern::Sides now = pattern.sidesNow();
        if (*c.refusal != '\0')
            EXPECT_NE(now.refusal.find(c.refusal + path), std::string::npos) << now.refusal;
        else
            EXPECT_EQ(now.refusal, "");
        if (*c.warning != '\0')
            EXPECT_NE(now.warning.find(c.warning), std::string::npos) << now.warning;
        else
            EXPECT_EQ(now.warning, "");
        // Told once: a refusal as often as asked, a warning not again.
        const DRMMotionPattern::Sides again = pattern.sidesNow();
        EXPECT_EQ(again.refusal, now.refusal);
        EXPECT_EQ(again.warning, "");
    }
}

TEST_F(DRM, BadFilesFailWithAMessage)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(DRMFile&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"missing_element", [](DRMFile& f) { f.elements = {99}; }, "elements that the model does not have: 99"},
        {"missing_node", [](DRMFile& f) { f.nodes = {1, 77}; }, "nodes that the model does not have: 77"},
        {"element_node_not_listed", [](DRMFile& f) { f.nodes = {1}; f.boundary = {1}; },
         "node 2 of DRM element 7 is not listed"},
        {"boundary_flag", [](DRMFile& f) { f.boundary = {2, 0}; }, "\"Is Boundary Node\" holds 2"},
        {"nan", [nan](DRMFile& f) { f.tables[0].second = [nan](int r, int c) { return r == 4 && c == 1 ? nan : 0.0; }; },
         "holds a value that is not a number for node 2"},
        // Nodes or times that would have no values.
        {"too_few_columns", [](DRMFile& f) { f.columns = 2; },
         "\"Displacements\" should be a 2-D array of at least 6 rows (3 per DRM node) and 3 columns (one per entry "
         "of \"Time\"); it has 6 rows and 2 columns"},
        {"too_few_rows", [](DRMFile& f) { f.rows = 5; f.columns = 4; },
         "\"Displacements\" should be a 2-D array of at least 6 rows (3 per DRM node) and 3 columns (one per entry "
         "of \"Time\"); it has 5 rows and 4 columns"},
        // A chunk of the rows and columns read that was never written.
        {"chunk_read_not_written", [](DRMFile& f) { f.chunk[0] = f.chunk[1] = 2; f.columns = 9; f.writtenColumns = 2; },
         "chunk_read_not_written.h5\" declares more entries than the file holds (it was never written in full)"},
        // Declared extents the file does not hold take no memory.
        {"unwritten_time", [](DRMFile& f) { f.unwritten = "Time"; f.unwrittenExtent = (hsize_t{1} << 31) - 1; },
         "\"Time\" of "},
        {"unwritten_elements",
         [](DRMFile& f) { f.unwritten = "Elements"; f.unwrittenExtent = (hsize_t{1} << 31) - 1; },
         "declares more entries than the file holds (it was never written in full)"},
        {"one_time", [](DRMFile& f) { f.times = {0.0}; f.columns = 1; }, "at least two"},
        {"node_without_three_dofs", [](DRMFile& f) { f.nodes = {1, 2, 9}; f.boundary = {1, 0, 0}; },
         "DRM node 9 has 2 DOFs"},
        {"no_accelerations", [](DRMFile& f) { f.tables.pop_back(); }, "Could not open \"Accelerations\" array"},
    };
    int tag = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DRMFile spoiled = file;
        c.spoil(spoiled);
        const std::string path = this->path(std::string(c.name) + ".h5");
        spoiled.write(path);
        auto* pattern = new Domain_Reduction_Method_HDF5_input(tag, path);
        ASSERT_TRUE(domain.addLoadPattern(pattern));
        testing::internal::CaptureStderr();
        EXPECT_THROW(domain.applyLoad(1.0), DRMInputError);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // The refusal alone: not the library's own report before it.
        EXPECT_EQ(err.find("HDF5-DIAG"), std::string::npos) << err;
        // The failure stays: a later step fails again instead of applying part of the loads.
        testing::internal::CaptureStderr();
        EXPECT_THROW(domain.applyLoad(1.0), DRMInputError);
        testing::internal::GetCapturedStderr();
        delete domain.removeLoadPattern(tag++);
    }
}

// A motion or force dataset may hold more rows than three per DRM node and
// more columns than "Time" has entries (made larger to be extended by later
// steps): the first rows and columns are read, the others never (here not
// numbers, or never written), and the loads are those of a file of the
// extents read.
TEST_F(DRM, DatasetsLargerThanTheNodesAndTimesReadTheirFirstRowsAndColumns)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto within = [nan](double (*value)(int, int)) {
        return [nan, value](int row, int col) { return row < 6 && col < 3 ? value(row, col) : nan; };
    };
    struct Case {
        const char* name;
        std::function<void(DRMFile&)> change;
    };
    const Case cases[] = {
        {"wider_and_taller", [](DRMFile& f) { f.rows = 9; f.columns = 5; }},
        // Chunks past the rows and columns read are never stored.
        {"extendible_unwritten",
         [](DRMFile& f) {
             f.rows = 11;
             f.columns = 103;
             f.chunk[0] = f.chunk[1] = 2;
             f.writtenRows = 6;
             f.writtenColumns = 3;
         }},
    };
    int tag = 1;
    for (const bool forces : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (forces ? " (forces)" : " (motions)"));
            DRMFile larger = file;
            if (forces)
                larger.tables = {{"DRM Forces", within(storedForce)}};
            else
                larger.tables = {{"Displacements", within(displacement)}, {"Accelerations", within(acceleration)}};
            c.change(larger);
            const std::string path = this->path(std::string(c.name) + (forces ? "_forces" : "") + ".h5");
            larger.write(path);
            const int number = tag++;
            if (forces)
                ASSERT_TRUE(domain.addLoadPattern(new Domain_Reduction_Method_Force_HDF5_input(number, path, 2.0)));
            else
                ASSERT_TRUE(domain.addLoadPattern(new Domain_Reduction_Method_HDF5_input(number, path, 2.0)));
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            for (double t : {0.5, 1.0, 2.0}) {
                domain.applyLoad(t);
                for (int n = 0; n < 2; ++n)
                    for (int d = 0; d < 3; ++d) {
                        const int row = 3 * n + d;
                        const int j = static_cast<int>(t);
                        const double expected =
                            forces ? 2.0 * (t == j ? storedForce(row, j) : 0.5 * (storedForce(row, j) + storedForce(row, j + 1)))
                                   : 2.0 * expectedForce(n, d, t);
                        EXPECT_NEAR(unbalanced(n + 1)[d], expected, 1e-10 * (1 + std::fabs(expected)))
                            << "t = " << t << " node " << n + 1 << " direction " << d;
                    }
            }
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            delete domain.removeLoadPattern(number);
        }
    }
}

TEST_F(DRM, UnreadableFileFailsTheCommandCheck)
{
    Domain_Reduction_Method_HDF5_input pattern(1, path("absent.h5"));
    pattern.setDomain(&domain);
    testing::internal::CaptureStderr();
    EXPECT_EQ(pattern.intitialize(), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("absent.h5\" does not exist"), std::string::npos);
    // A folder in the file's place is named as a folder.
    const std::string folder = path("folder.h5");
    std::filesystem::create_directory(folder);
    Domain_Reduction_Method_HDF5_input inFolder(2, folder);
    inFolder.setDomain(&domain);
    testing::internal::CaptureStderr();
    EXPECT_EQ(inFolder.intitialize(), -1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("\"" + folder + "\" is a folder, not a file"), std::string::npos) << said;
}

// A "Time" of text is refused as text, with nothing of the library's own
// report of the failed conversion.
TEST_F(DRM, TimesWrittenAsTextAreRefusedAsText)
{
    file.timesAsText = true;
    const std::string path = this->path("text_times.h5");
    file.write(path);
    Domain_Reduction_Method_HDF5_input pattern(4, path);
    pattern.setDomain(&domain);
    testing::internal::CaptureStderr();
    EXPECT_EQ(pattern.intitialize(), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"Time\" of \"" + path + "\" holds text (strings), not numbers"), std::string::npos) << err;
    EXPECT_EQ(err.find("HDF5-DIAG"), std::string::npos) << err;
    EXPECT_EQ(err.find("no appropriate function for conversion path"), std::string::npos) << err;
}

TEST_F(DRM, FileWithoutElementsIsRefused)
{
    // An empty element list would run the whole analysis without its seismic
    // input: it is refused like the other faults of the file.
    file.elements = {};
    file.scalarElements = false;
    const std::string path = this->path("empty.h5");
    file.write(path);
    Domain_Reduction_Method_HDF5_input pattern(3, path);
    pattern.setDomain(&domain);
    testing::internal::CaptureStderr();
    EXPECT_EQ(pattern.intitialize(), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("is empty: the file names no DRM element"), std::string::npos) << err;
}

// A file lists each DRM element and node once: an element listed twice
// would add its forces twice, a node listed twice has two rows of motions or
// forces, one of them left out. Both readers refuse either, naming the file,
// the dataset, the tag and the entries that list it; a tag listed twice
// beside others tells how many more are.
TEST_F(DRM, TagsListedTwiceAreRefusedByBothReaders)
{
    domain.addNode(new Node(3, 3, 2, 0, 0));
    struct Case {
        const char* name;
        std::function<void(DRMFile&)> change;
        const char* message;
    };
    const Case cases[] = {
        {"element_twice", [](DRMFile& f) { f.scalarElements = false; f.elements = {7, 7}; },
         "\"Elements\" of \"%s\" lists element 7 more than once (entries 0 and 1, counted from 0): each DRM element "
         "is listed once"},
        {"node_twice", [](DRMFile& f) { f.nodes = {1, 2, 1}; f.boundary = {1, 0, 1}; },
         "\"DRM Nodes\" of \"%s\" lists node 1 more than once (entries 0 and 2, counted from 0): each DRM node is "
         "listed once"},
        {"two_nodes_twice", [](DRMFile& f) { f.nodes = {1, 2, 3, 2, 1}; f.boundary = {1, 0, 0, 0, 1}; },
         "\"DRM Nodes\" of \"%s\" lists node 2 more than once (entries 1 and 3, counted from 0), and 1 other tag "
         "more than once too"},
    };
    int tag = 1;
    for (const bool forces : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (forces ? " (forces)" : " (motions)"));
            DRMFile changed = file;
            if (forces)
                changed.tables = {{"DRM Forces", storedForce}};
            c.change(changed);
            const std::string path = this->path(std::string(c.name) + (forces ? "_forces" : "") + ".h5");
            changed.write(path);
            std::unique_ptr<DRMInputPattern> pattern;
            if (forces)
                pattern = std::make_unique<Domain_Reduction_Method_Force_HDF5_input>(tag++, path);
            else
                pattern = std::make_unique<Domain_Reduction_Method_HDF5_input>(tag++, path);
            pattern->setDomain(&domain);
            testing::internal::CaptureStderr();
            EXPECT_EQ(pattern->intitialize(), -1);
            const std::string err = testing::internal::GetCapturedStderr();
            char expected[512];
            std::snprintf(expected, sizeof expected, c.message, path.c_str());
            EXPECT_NE(err.find(expected), std::string::npos) << err;
            EXPECT_FALSE(pattern->isInitialized());
        }
    }
}

// ---- precomputed forces ----------------------------------------------------

TEST_F(DRM, ForceFileAppliesStoredForcesWithTheirSigns)
{
    file.tables = {{"DRM Forces", storedForce}};
    const std::string path = this->path("forces.h5");
    file.write(path);
    ASSERT_TRUE(domain.addLoadPattern(new Domain_Reduction_Method_Force_HDF5_input(4, path, 3.0)));
    // Node 2 is shared by two sub-domains: it receives half.
    Node* shared = domain.getNode(2);
    shared->resetAssociatedSubDomian(3);
    shared->addAssociatedSubDomian(1);
    shared->addAssociatedSubDomian(2);

    testing::internal::CaptureStdout();
    for (double t : {1.0, 1.5}) {
        domain.applyLoad(t);
        for (int n = 0; n < 2; ++n)
            for (int d = 0; d < 3; ++d) {
                const int row = 3 * n + d;
                const double stored = t == 1.0 ? storedForce(row, 1)
                                               : 0.5 * (storedForce(row, 1) + storedForce(row, 2));
                const double expected = 3.0 * stored / (n == 1 ? 2.0 : 1.0);
                EXPECT_NEAR(unbalanced(n + 1)[d], expected, 1e-12) << "t = " << t << " row " << row;
            }
    }
    // Past the last stored time the last stored forces stay.
    domain.applyLoad(3.0);
    testing::internal::GetCapturedStdout();
    for (int n = 0; n < 2; ++n)
        for (int d = 0; d < 3; ++d)
            EXPECT_NEAR(unbalanced(n + 1)[d], 3.0 * storedForce(3 * n + d, 2) / (n == 1 ? 2.0 : 1.0), 1e-12);
}

// A file whose forces (or free-field motions) are 0 at every node and time
// applies no force: the run would stand still. Warned of once when the file
// is read, naming it and the datasets; one value that is not 0 anywhere, at
// the last node and time, or a ground held displaced, is a load.
TEST_F(DRM, FilesThatApplyNoForceAreWarnedOf)
{
    auto zero = [](int, int) { return 0.0; };
    auto lastOnly = [](int row, int col) { return row == 5 && col == 2 ? 1e-9 : 0.0; };
    auto displaced = [](int row, int) { return row == 0 ? 0.01 : 0.0; };
    struct Case {
        const char* name;
        bool forces;
        std::vector<std::pair<std::string, std::function<double(int, int)>>> tables;
        const char* warning;  // empty: none
    };
    const Case cases[] = {
        {"zero_forces", true, {{"DRM Forces", zero}},
         "DRMHDF5(load No 1) - WARNING: every value of \"DRM Forces\" of \"%s\" is 0, at its 2 DRM nodes and 3 times (0 to 2 "
         "s): the load applies no force and the model does not move by it"},
        {"one_force", true, {{"DRM Forces", lastOnly}}, ""},
        {"zero_motions", false, {{"Displacements", zero}, {"Accelerations", zero}},
         "DRMHDF5(load No 3) - WARNING: every value of \"Accelerations\" and \"Displacements\" of \"%s\" is 0, at its 2 DRM "
         "nodes and 3 times (0 to 2 s): the load applies no force"},
        {"one_acceleration", false, {{"Displacements", zero}, {"Accelerations", lastOnly}}, ""},
        {"held_displaced", false, {{"Displacements", displaced}, {"Accelerations", zero}}, ""},
    };
    int tag = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DRMFile written = file;
        written.tables = c.tables;
        const std::string path = this->path(std::string(c.name) + ".h5");
        written.write(path);
        LoadPattern* pattern = c.forces ? static_cast<LoadPattern*>(new Domain_Reduction_Method_Force_HDF5_input(tag, path))
                                        : new Domain_Reduction_Method_HDF5_input(tag, path);
        ASSERT_TRUE(domain.addLoadPattern(pattern));
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        domain.applyLoad(1.0);
        domain.applyLoad(1.5);
        testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        if (*c.warning != '\0') {
            std::string warning = c.warning;
            warning.replace(warning.find("%s"), 2, path);
            EXPECT_NE(err.find(warning), std::string::npos) << err;
            EXPECT_EQ(err.find("WARNING", err.find("WARNING") + 1), std::string::npos) << err;
            EXPECT_EQ(unbalanced(1).Norm() + unbalanced(2).Norm(), 0.0);
        } else {
            EXPECT_EQ(err.find("applies no force"), std::string::npos) << err;
            EXPECT_GT(unbalanced(1).Norm() + unbalanced(2).Norm(), 0.0);
        }
        delete domain.removeLoadPattern(tag++);
    }
}

// Two loads on one file that applies no force: each warning names its load,
// so that a user can tell which statement it came from.
TEST_F(DRM, NoForceWarningsNameTheirLoad)
{
    DRMFile still = file;
    still.tables = {{"Displacements", [](int, int) { return 0.0; }}, {"Accelerations", [](int, int) { return 0.0; }}};
    const std::string path = this->path("still_twice.h5");
    still.write(path);
    ASSERT_TRUE(domain.addLoadPattern(new Domain_Reduction_Method_HDF5_input(11, path)));
    ASSERT_TRUE(domain.addLoadPattern(new Domain_Reduction_Method_HDF5_input(12, path)));
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    domain.applyLoad(1.0);
    testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    for (const char* head : {"DRMHDF5(load No 11) - WARNING: every value of", "DRMHDF5(load No 12) - WARNING: every value of"})
        EXPECT_NE(err.find(head), std::string::npos) << err;
    EXPECT_EQ(err.find("(0)"), std::string::npos) << err;
    delete domain.removeLoadPattern(11);
    delete domain.removeLoadPattern(12);
}

TEST_F(DRM, WindowsFollowTheTimeAcrossALongRecord)
{
    // 120 stored times at step 0.1 (more than two windows of 50 steps).
    const int n = 120;
    file.times.clear();
    for (int j = 0; j < n; ++j)
        file.times.push_back(0.1 * j);
    auto force = [](int row, int col) { return (row + 1) * std::sin(0.3 * col) + col; };
    file.tables = {{"DRM Forces", force}};
    const std::string path = this->path("long.h5");
    file.write(path);
    ASSERT_TRUE(domain.addLoadPattern(new Domain_Reduction_Method_Force_HDF5_input(4, path, 1.0)));

    testing::internal::CaptureStdout();
    // Forward through every stored time and every midpoint, then back to early times.
    std::vector<double> halfSteps;
    for (int h = 1; h <= 2 * (n - 1); ++h)
        halfSteps.push_back(0.5 * h);
    for (int h : {7, 2, 101})
        halfSteps.push_back(h);
    for (double h : halfSteps) {
        const double t = 0.1 * h;
        domain.applyLoad(t);
        const int j = static_cast<int>(std::floor(h));
        for (int row = 0; row < 6; ++row) {
            const double expected = h == j ? force(row, j) : 0.5 * (force(row, j) + force(row, j + 1));
            EXPECT_NEAR(unbalanced(row / 3 + 1)[row % 3], expected, 1e-9) << "t = " << t << " row " << row;
        }
    }
    testing::internal::GetCapturedStdout();
}

TEST_F(DRM, CopyKeepsFileAndFactor)
{
    Domain_Reduction_Method_Force_HDF5_input pattern(4, "forces.h5", 3.0);
    std::unique_ptr<LoadPattern> copy(pattern.getCopy());
    auto* drm = dynamic_cast<Domain_Reduction_Method_Force_HDF5_input*>(copy.get());
    ASSERT_NE(drm, nullptr);
    EXPECT_EQ(drm->getFileName(), "forces.h5");
    EXPECT_EQ(drm->getFactor(), 3.0);
    EXPECT_EQ(drm->getName(), "Domain_Reduction_Method_Force_HDF5_input: forces.h5");
}

}  // namespace
