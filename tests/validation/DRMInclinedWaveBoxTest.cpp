// The box of elastic bricks of DRMBox shaken by the domain reduction method
// from an inclined plane SV wave: the wave field writes the free-field
// motions of the DRM nodes into the DRM file (at the points of its
// "Coordinates"), and the file-driven DRM load reads them.
//
// Closed form. In a uniform half-space an SV plane wave arriving at the
// angle theta below the critical angle is reflected at the free surface into
// an SV and a P wave with real coefficients, the same at every frequency. With
// the potentials of the three waves (z down, e^(i (omega t - k x)), phase
// velocity c = beta / sin theta, g = 2 beta^2 / c^2, ra = sqrt(c^2 / alpha^2 -
// 1), rb = cot theta):
//   SV: R = (g^2 ra rb - (1 - g)^2) / (g^2 ra rb + (1 - g)^2),
//   P:  T = 2 rb (1 - g) / D, D = (1 - g)^2 / g + g ra rb,
// so that the surface moves as the incident displacement d(t) along its
// particle motion (cos theta, -sin theta) (horizontal, up) would at the
// surface point, times sin theta (T + rb (1 - R)) horizontally and
// -sin theta (ra T + 1 + R) upward. The incident displacement is the record's
// (given at the source point) delayed by the travel time from there,
// ((x - x_s) sin theta + (D_s - D) cos theta) / beta, D the depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "DRMBox.h"
#include "StageResults.h"
#include "VeskRun.h"

namespace {

const double Vs = 200.0, rho = 2000.0, nu = 0.3;
const double Vp = Vs * std::sqrt(2.0 * (1.0 - nu) / (1.0 - 2.0 * nu));
const double theta = 20.0 * std::acos(-1.0) / 180.0;  // the critical angle is 32.3 degrees
// Ricker wavelet of dominant frequency 4 Hz (negligible above 10 Hz, where the
// shear wavelength spans ten bricks), given at the source 50 m below the
// surface, under the box's origin.
const RickerPulse pulse{4.0, 0.01, 0.5};
const double sourceDepth = 50.0;
const double dt = 0.004;
const int recordSteps = 1024, steps = 400;
const DRMBox box(2, 2, 6, 2.0);

std::vector<InputFile> inputs() {
    std::ostringstream acc, dis, profile;
    for (int i = 0; i < recordSteps; ++i) {
        acc << exact(i * dt) << " " << exact(pulse.acceleration(i * dt)) << "\n";
        dis << exact(i * dt) << " " << exact(pulse.displacement(i * dt)) << "\n";
    }
    // One layer of the box's soil over a half-space of the same soil.
    profile << exact(Vs) << " " << exact(Vp) << " " << exact(rho) << " 0 40\n"
            << exact(Vs) << " " << exact(Vp) << " " << exact(rho) << " 0\n";
    return {{"acc.txt", acc.str()}, {"dis.txt", dis.str()}, {"soil.txt", profile.str()}, {"box.h5", box.drmFile(true)}};
}

std::string shaking() {
    std::ostringstream s;
    s << "add wave field # 1 type Inclined_Plane_Wave with Anticlockwise_Angle_From x = 0 "
         "sv_incident_acceleration_filename = \"acc.txt\" unit_of_acceleration = 1*m/s^2 "
         "sv_incident_displacement_filename = \"dis.txt\" unit_of_displacement = 1*m SV_Incident_Angle = 20 "
         "add_compensation_time = 0*s source_location = (0*m, 0*m, "
      << exact(box.surface() - sourceDepth) << "*m) soil_profile_filename = \"soil.txt\" soil_surface at z = "
      << exact(box.surface())
      << "*m unit_of_Vs_and_Vp = 1*m/s unit_of_rho = 1*kg/m^3 unit_of_damping = absolute unit_of_thickness = 1*m;\n"
         "generate domain reduction method motion file from inclined wave field # 1 hdf5_file = \"box.h5\";\n"
         "add domain reduction method loading # 2 hdf5_file = \"box.h5\";\n"
         "define algorithm With_no_convergence_check;\ndefine solver UMFPack;\n"
         "define dynamic integrator Newmark with gamma = 0.5 beta = 0.25;\n"
      << "simulate " << steps << " steps using transient algorithm time_step = " << exact(dt) << "*s;\nbye;\n";
    return s.str();
}

}  // namespace

TEST(DRMInclinedWaveBox, RegionOfInterestFollowsTheReflectedFreeFieldAndTheOutsideStaysQuiet) {
    const VeskRun run = runVesk("drm_inclined_wave_box", box.model("box", Vs, rho, nu, "shaking") + shaking(), inputs());
    ASSERT_EQ(run.status, 0) << run.output.substr(run.output.size() > 3000 ? run.output.size() - 3000 : 0);
    const StageResults r(run.resultFile("box", "shaking"));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.steps(), steps + 1);

    // The closed-form surface motion at the centre of the region of interest.
    const double c = Vs / std::sin(theta), g = 2.0 * Vs * Vs / (c * c);
    const double ra = std::sqrt(c * c / (Vp * Vp) - 1.0), rb = 1.0 / std::tan(theta);
    const double D = (1.0 - g) * (1.0 - g) / g + g * ra * rb;
    const double R = (g * g * ra * rb - (1.0 - g) * (1.0 - g)) / (g * g * ra * rb + (1.0 - g) * (1.0 - g));
    const double T = 2.0 * rb * (1.0 - g) / D;
    const double horizontal = std::sin(theta) * (T + rb * (1.0 - R)), upward = -std::sin(theta) * (ra * T + 1.0 + R);
    const int centre = box.block.node(box.nx / 2, box.nx / 2, box.nz);
    const double delay = (box.block.x(box.nx / 2) * std::sin(theta) + sourceDepth * std::cos(theta)) / Vs;

    // Peaks of either component within 5 %, differences (RMS over the run)
    // below 5 % of the peak.
    double peakX = 0.0, peakZ = 0.0, expectedX = 0.0, expectedZ = 0.0, squaresX = 0.0, squaresZ = 0.0, sideways = 0.0;
    for (int s = 0; s < r.steps(); ++s) {
        const double t = r.times()[s], incident = pulse.displacement(t - delay);
        const double ux = r.displacement(centre, 0, s), uz = r.displacement(centre, 2, s);
        peakX = std::max(peakX, std::fabs(ux));
        peakZ = std::max(peakZ, std::fabs(uz));
        expectedX = std::max(expectedX, std::fabs(horizontal * incident));
        expectedZ = std::max(expectedZ, std::fabs(upward * incident));
        squaresX += std::pow(ux - horizontal * incident, 2);
        squaresZ += std::pow(uz - upward * incident, 2);
        sideways = std::max(sideways, std::fabs(r.displacement(centre, 1, s)));
    }
    const double rmsX = std::sqrt(squaresX / r.steps()), rmsZ = std::sqrt(squaresZ / r.steps());
    const double peak = std::max(peakX, peakZ);
    EXPECT_NEAR(peakX, expectedX, 0.05 * expectedX);
    EXPECT_NEAR(peakZ, expectedZ, 0.05 * expectedZ);
    EXPECT_LT(rmsX, 0.05 * expectedX);
    EXPECT_LT(rmsZ, 0.05 * expectedZ);
    EXPECT_LT(sideways, 0.01 * expectedX);

    // Every node outside the layer's inner face, in every direction.
    int worst = 0;
    const double outsidePeak = box.outsidePeak(r, worst);
    EXPECT_LT(outsidePeak, 0.10 * peak) << "node " << worst;
    std::printf("Inclined SV box: surface peaks %.5g m horizontally, %.5g m vertically (closed form %.5g and %.5g "
                "m, factors %.4f and %.4f of the incident displacement), RMS differences %.3g %% and %.3g %% of "
                "the peaks, largest outside %.3g %% of the peak (node %d)\n",
                peakX, peakZ, expectedX, expectedZ, horizontal, upward, 100.0 * rmsX / expectedX,
                100.0 * rmsZ / expectedZ, 100.0 * outsidePeak / peak, worst);
}
