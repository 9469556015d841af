// A box of elastic bricks shaken by the domain reduction method from a
// one-dimensional wave field: a DRM layer one element thick around the region
// of interest, two layers of elements outside it, the base fixed. A
// vertically travelling SH pulse (a Ricker wavelet of displacement, ux) given
// at the free surface of a uniform half-space of the box's soil has, at depth
// z, the free-field motion (u0(t - z / Vs) + u0(t + z / Vs)) / 2, which the
// wave field computes. The DRM forces must reproduce it inside the layer: the
// surface of the region of interest moves by u0(t), while outside the layer
// only what the model scatters (here: its discretisation errors) moves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../seismic/DRMGeometryFile.h"
#include "BrickBlock.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

const double pi = std::acos(-1.0);
const double Vs = 200.0, rho = 2000.0, nu = 0.3;
// Ricker wavelet of dominant frequency fp: its spectrum is negligible above
// 2.5 fp = 10 Hz, where the wavelength Vs / (2.5 fp) = 20 m spans ten bricks.
const double fp = 4.0, amplitude = 0.01, t0 = 0.5;
const double h = 2.0, dt = 0.004;
const int steps = 400;
// Cells: two exterior layers, the DRM layer, a region of interest of 2 x 2 x
// 6 cells; 8 x 8 x 9 in all.
const int outside = 2, inner = 2, innerDepth = 6;
const int nx = 2 * outside + 2 + inner, nz = outside + 1 + innerDepth;
const BrickBlock box(nx, nx, nz, nx * h, nx * h, nz * h);
const double surface = nz * h;

double ricker(double t) {
    const double a = pi * fp * (t - t0), a2 = a * a;
    return amplitude * (1.0 - 2.0 * a2) * std::exp(-a2);
}

double rickerAcceleration(double t) {
    // d2/dt2 of (1 - 2 a^2) exp(-a^2), a = pi fp (t - t0).
    const double a = pi * fp * (t - t0), a2 = a * a;
    return amplitude * std::pow(pi * fp, 2) * (-6.0 + 24.0 * a2 - 8.0 * a2 * a2) * std::exp(-a2);
}

// Grid index ranges (of nodes) of the region of interest, DRM layer included
// on its inner face: a node is inside when first <= i, j <= last and k >= kFirst.
const int first = outside + 1, last = outside + 1 + inner, kFirst = outside + 1;
bool inside(int i, int j, int k) { return i >= first && i <= last && j >= first && j <= last && k >= kFirst; }
// A cell of the DRM layer: outside the region of interest, inside the
// exterior layers.
bool drmCell(int i, int j, int k) {
    const bool core = i >= outside && i < nx - outside && j >= outside && j < nx - outside && k >= outside;
    const bool interior = i >= first && i < last && j >= first && j < last && k >= kFirst;
    return core && !interior;
}

// The DRM file of the box: its DRM layer's elements, their nodes, and which
// of these lie on the region of interest (the layer's inner face).
std::string drmFile() {
    std::vector<int> elements, nodes, boundary;
    std::vector<bool> listed(box.nodeCount() + 1, false);
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < nx; ++j)
            for (int i = 0; i < nx; ++i) {
                if (!drmCell(i, j, k)) continue;
                elements.push_back(1 + i + nx * (j + nx * k));
                for (int c = 0; c < 8; ++c) {
                    const int I = i + (c & 1), J = j + (c >> 1 & 1), K = k + (c >> 2 & 1);
                    const int n = box.node(I, J, K);
                    if (listed[n]) continue;
                    listed[n] = true;
                    nodes.push_back(n);
                    boundary.push_back(inside(I, J, K) ? 1 : 0);
                }
            }
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("vesk_drm_box_" + std::to_string(::getpid()) + ".h5");
    writeDRMGeometry(scratch.string(), elements, nodes, boundary);
    std::ifstream in(scratch, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(scratch);
    return bytes;
}

// The record at the surface (depth 0) of a uniform half-space of the box's
// soil, undamped: the wave field then gives the free field of the pulse.
std::vector<InputFile> inputs() {
    std::ostringstream acc, dis;
    for (int i = 0; i <= steps; ++i) {
        acc << exact(i * dt) << " " << exact(rickerAcceleration(i * dt)) << "\n";
        dis << exact(i * dt) << " " << exact(ricker(i * dt)) << "\n";
    }
    std::ostringstream profile;
    profile << exact(Vs) << " " << exact(rho) << " 0 40\n" << exact(Vs) << " " << exact(rho) << " 0\n";
    return {{"acc.txt", acc.str()}, {"dis.txt", dis.str()}, {"soil.txt", profile.str()}, {"box.h5", drmFile()}};
}

const char* kWaveField =
    "add wave field # 1 with acceleration_filename = \"acc.txt\" unit_of_acceleration = 1*m/s^2 "
    "displacement_filename = \"dis.txt\" unit_of_displacement = 1*m add_compensation_time = 0*s "
    "acceleration_depth = 0*m monitoring_location = within_soil_layer soil_profile_filename = \"soil.txt\" "
    "unit_of_Vs = 1*m/s unit_of_rho = 1*kg/m^3 unit_of_damping = absolute unit_of_thickness = 1*m;\n";

std::string shaking(int pattern) {
    std::ostringstream s;
    s << kWaveField << "add load # " << pattern
      << " type domain reduction method from wave field # 1 in direction ux soil_surface at z = " << exact(surface)
      << "*m hdf5_file = \"box.h5\";\n"
      << "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
         "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n";
    return s.str();
}

std::string simulate(int n, const std::string& restartTime = "") {
    std::ostringstream s;
    s << "simulate " << n << " steps using transient algorithm time_step = " << exact(dt) << "*s";
    if (!restartTime.empty()) s << " restart_time = " << restartTime;
    s << ";\n";
    return s.str();
}

std::string boxModel() {
    std::ostringstream s;
    const double G = rho * Vs * Vs;
    writeElasticBlock(s, "box", box, 2.0 * G * (1.0 + nu), nu, rho);
    for (int j = 0; j <= nx; ++j)
        for (int i = 0; i <= nx; ++i) s << "fix node # " << box.node(i, j, 0) << " dofs ux uy uz;\n";
    s << "new loading stage \"shaking\";\ndisable element output;\n";
    return s.str();
}

}  // namespace

TEST(DRMWaveFieldBox, RegionOfInterestFollowsTheFreeFieldAndTheOutsideStaysQuiet) {
    const std::string script =
        boxModel() + shaking(2) + simulate(steps / 2) + "save model;\n" + simulate(steps / 2) + "bye;\n";
    const VeskRun run = runVesk("drm_wave_field_box", script, inputs());
    ASSERT_EQ(run.status, 0) << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
    const StageResults r(run.resultFile("box", "shaking"));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.steps(), steps + 1);

    // The centre of the region of interest's surface against u0(t).
    const int centre = box.node(nx / 2, nx / 2, nz);
    double peak = 0.0, expectedPeak = 0.0, squares = 0.0;
    for (int s = 0; s < r.steps(); ++s) {
        const double t = r.times()[s];
        const double u = r.displacement(centre, 0, s), expected = ricker(t);
        peak = std::max(peak, std::fabs(u));
        expectedPeak = std::max(expectedPeak, std::fabs(expected));
        squares += (u - expected) * (u - expected);
    }
    const double rms = std::sqrt(squares / r.steps());
    EXPECT_NEAR(peak, expectedPeak, 0.03 * expectedPeak);
    EXPECT_LT(rms, 0.05 * expectedPeak);

    // Every node outside the layer's inner face, in every direction.
    double outsidePeak = 0.0;
    int worst = 0;
    for (int k = 0; k <= nz; ++k)
        for (int j = 0; j <= nx; ++j)
            for (int i = 0; i <= nx; ++i) {
                if (inside(i, j, k)) continue;
                for (int d = 0; d < 3; ++d)
                    for (int s = 0; s < r.steps(); ++s) {
                        const double u = std::fabs(r.displacement(box.node(i, j, k), d, s));
                        if (u > outsidePeak) {
                            outsidePeak = u;
                            worst = box.node(i, j, k);
                        }
                    }
            }
    EXPECT_LT(outsidePeak, 0.05 * peak) << "node " << worst;
    std::printf("DRM box: surface peak %.5g m (free field %.5g m), RMS difference %.3g %% of the peak, largest "
                "outside %.3g %% of the peak (node %d)\n",
                peak, expectedPeak, 100.0 * rms / expectedPeak, 100.0 * outsidePeak / peak, worst);

    // The model saved half way and restarted in another run, with the same
    // wave field loading it again from the saved time on, takes the same
    // next steps.
    std::string saved;
    for (const auto& entry : std::filesystem::directory_iterator(run.folder))
        if (entry.path().string().ends_with("_RESTART.vesk")) saved = entry.path().filename().string();
    ASSERT_FALSE(saved.empty()) << run.output;
    std::vector<InputFile> files = inputs();
    {
        std::ifstream in(run.folder / saved, std::ios::binary);
        files.emplace_back(saved, std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    }
    const std::string again = "restart model using file \"" + saved + "\";\nnew loading stage \"again\";\n" +
                              shaking(3) + simulate(5, exact(steps / 2 * dt) + "*s") + "bye;\n";
    const VeskRun restarted = runVesk("drm_wave_field_box_restarted", again, files);
    ASSERT_EQ(restarted.status, 0) << restarted.output.substr(
        restarted.output.size() > 3000 ? restarted.output.size() - 3000 : 0);
    const StageResults b(restarted.resultFile("box", "again"));
    ASSERT_TRUE(b.ok());
    ASSERT_EQ(b.steps(), 6);
    for (int s = 1; s < b.steps(); ++s) {
        EXPECT_NEAR(b.times()[s], r.times()[steps / 2 + s], 1e-6);
        for (const int node : {centre, box.node(first, first, nz), box.node(nx / 2, nx / 2, kFirst), box.node(0, 0, nz),
                               box.node(first - 1, nx / 2, nz / 2)})
            for (int d = 0; d < 3; ++d)
                EXPECT_NEAR(b.displacement(node, d, s), r.displacement(node, d, steps / 2 + s), 1e-6 * peak)
                    << "node " << node << " dof " << d << " step " << s;
    }
}
