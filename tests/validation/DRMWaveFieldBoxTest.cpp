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

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "DRMBox.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

const double Vs = 200.0, rho = 2000.0, nu = 0.3;
// Ricker wavelet of dominant frequency 4 Hz: its spectrum is negligible above
// 10 Hz, where the wavelength Vs / 10 Hz = 20 m spans ten bricks.
const RickerPulse pulse{4.0, 0.01, 0.5};
const double h = 2.0, dt = 0.004;
const int steps = 400;
// Cells: two exterior layers, the DRM layer, a region of interest of 2 x 2 x
// 6 cells; 8 x 8 x 9 in all.
const DRMBox box(2, 2, 6, h);
const int nx = box.nx, nz = box.nz;
const double surface = box.surface();

// The record at the surface (depth 0) of a uniform half-space of the box's
// soil, undamped: the wave field then gives the free field of the pulse.
std::vector<InputFile> inputs() {
    std::ostringstream acc, dis;
    for (int i = 0; i <= steps; ++i) {
        acc << exact(i * dt) << " " << exact(pulse.acceleration(i * dt)) << "\n";
        dis << exact(i * dt) << " " << exact(pulse.displacement(i * dt)) << "\n";
    }
    std::ostringstream profile;
    profile << exact(Vs) << " " << exact(rho) << " 0 40\n" << exact(Vs) << " " << exact(rho) << " 0\n";
    return {{"acc.txt", acc.str()}, {"dis.txt", dis.str()}, {"soil.txt", profile.str()}, {"box.h5", box.drmFile(false)}};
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

}  // namespace

TEST(DRMWaveFieldBox, RegionOfInterestFollowsTheFreeFieldAndTheOutsideStaysQuiet) {
    const std::string script =
        box.model("box", Vs, rho, nu, "shaking") + shaking(2) + simulate(steps / 2) + "save model;\n" + simulate(steps / 2) + "bye;\n";
    const VeskRun run = runVesk("drm_wave_field_box", script, inputs());
    ASSERT_EQ(run.status, 0) << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
    const StageResults r(run.resultFile("box", "shaking"));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.steps(), steps + 1);

    // The centre of the region of interest's surface against u0(t).
    const int centre = box.block.node(nx / 2, nx / 2, nz);
    double peak = 0.0, expectedPeak = 0.0, squares = 0.0;
    for (int s = 0; s < r.steps(); ++s) {
        const double t = r.times()[s];
        const double u = r.displacement(centre, 0, s), expected = pulse.displacement(t);
        peak = std::max(peak, std::fabs(u));
        expectedPeak = std::max(expectedPeak, std::fabs(expected));
        squares += (u - expected) * (u - expected);
    }
    const double rms = std::sqrt(squares / r.steps());
    EXPECT_NEAR(peak, expectedPeak, 0.03 * expectedPeak);
    EXPECT_LT(rms, 0.05 * expectedPeak);

    // Every node outside the layer's inner face, in every direction.
    int worst = 0;
    const double outsidePeak = box.outsidePeak(r, worst);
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
        for (const int node :
             {centre, box.block.node(box.first, box.first, nz), box.block.node(nx / 2, nx / 2, box.kFirst),
              box.block.node(0, 0, nz), box.block.node(box.first - 1, nx / 2, nz / 2)})
            for (int d = 0; d < 3; ++d)
                EXPECT_NEAR(b.displacement(node, d, s), r.displacement(node, d, steps / 2 + s), 1e-6 * peak)
                    << "node " << node << " dof " << d << " step " << s;
    }
}
