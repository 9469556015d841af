#include "seismic/WaveField.h"

#include "domain/Channel.h"
#include "domain/RecordIO.h"
#include "numerics/ID.h"
#include "numerics/Vector.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <numbers>
#include <sstream>
#include <string>

namespace {

// Two depths closer than this are one boundary.
constexpr double depthTolerance = seismic::kLeastLayerThickness;

void destroy(WaveField* field) { delete field; }

using seismic::dealColumns;

void emptyResultsMessage(const char* /*accessor*/) {
    std::cerr << "Please set the motions, soil profile and compute first!" << std::endl;
    std::cerr << "Error: a wave field has no motions at depth yet: it needs its records and soil profile (add wave "
                 "field ...), which a wave field that could not read them lacks."
              << std::endl;
}

}  // namespace

WaveField::WaveField() : seismic::SignalRoutines("WaveField") {}

WaveField::WaveField(int newTag) : seismic::SignalRoutines("WaveField"), tag(newTag) {}

Domain::Owned<WaveField> WaveField::create(int newTag) { return Domain::Owned<WaveField>(new WaveField(newTag), destroy); }

// ---------------------------------------------------------------- set-up

namespace {

// The wave field takes both series of a record: its displacements transfer
// the displacement record, its accelerations (and velocities integrated
// from them) the acceleration record, while the DRM forces take the
// accelerations and their double integral. The displacement must then be
// the acceleration integrated twice, up to an initial displacement and
// velocity (a straight line, fitted by least squares); a warning names both
// files and the ratio of their peaks where they differ by more than 5% of
// the larger peak.
void compareRecordSeries(const std::string& accelerationFile, const std::string& displacementFile,
                         const std::vector<double>& t, const std::vector<double>& a, const std::vector<double>& d) {
    const int n = static_cast<int>(t.size());
    if (n < 3) return;
    const double dt = t[1] - t[0];
    std::vector<double> v(static_cast<std::size_t>(n)), D(static_cast<std::size_t>(n));
    seismic::integrateVelocity(dt, a.data(), n, v.data());
    seismic::integrateDisplacement(dt, a.data(), v.data(), n, D.data());
    // The line c0 + c1 (t - mean) closest to d - D.
    double tMean = 0.0, rMean = 0.0;
    for (int i = 0; i < n; ++i) {
        tMean += t[i];
        rMean += d[i] - D[i];
    }
    tMean /= n;
    rMean /= n;
    double stt = 0.0, str = 0.0;
    for (int i = 0; i < n; ++i) {
        stt += (t[i] - tMean) * (t[i] - tMean);
        str += (t[i] - tMean) * (d[i] - D[i] - rMean);
    }
    const double slope = stt > 0.0 ? str / stt : 0.0;
    double peakD = 0.0, peakIntegral = 0.0, difference = 0.0;
    for (int i = 0; i < n; ++i) {
        const double integral = D[i] + rMean + slope * (t[i] - tMean);
        peakD = std::max(peakD, std::fabs(d[i]));
        peakIntegral = std::max(peakIntegral, std::fabs(integral));
        difference = std::max(difference, std::fabs(d[i] - integral));
    }
    const double larger = std::max(peakD, peakIntegral);
    if (!(larger > 0.0) || difference <= 0.05 * larger) return;
    std::cerr << "WARNING: (add wave field) the displacement record " << displacementFile
              << " is not the acceleration record " << accelerationFile << " integrated twice: its peak is " << peakD
              << " m where the integral's is " << peakIntegral << " m (ratio " << peakD / peakIntegral
              << "), and they differ by up to " << 100.0 * difference / larger
              << "% of the larger peak. The wave field takes both (its displacements transfer the displacement "
                 "record, its accelerations and the DRM loads the acceleration record): check both files' units and "
                 "that they belong to one record."
              << std::endl;
}

}  // namespace

namespace {

// What a record of spectrum A (bins 0 .. n/2) holds: the moduli, the
// largest (the mean, bin 0, left out) and the band that carries it, from
// the first to the last bin whose amplitude is at least 1% of the largest
// (low = high = -1 for a record at rest).
void describeRecord(const std::vector<std::complex<double>>& A, std::vector<double>& modulus, double& largest,
                    int& low, int& high) {
    low = high = -1;
    const int bins = static_cast<int>(A.size());
    modulus.resize(A.size());
    largest = 0.0;
    for (int b = 0; b < bins; ++b) {
        modulus[b] = std::abs(A[b]);
        if (b > 0) largest = std::max(largest, modulus[b]);
    }
    if (!(largest > 0.0)) return;
    for (int b = 1; b < bins; ++b) {
        if (modulus[b] >= 0.01 * largest) {
            if (low < 0) low = b;
            high = b;
        }
    }
}

}  // namespace

int WaveField::set_motions(const std::string& accelerationFile, const std::string& displacementFile,
                           double accelerationFactor, double displacementFactor) {
    std::vector<double> newTimes, accelerations, displacements;
    if (seismic::read_motion_files(accelerationFile, displacementFile, accelerationFactor, displacementFactor,
                                   "WaveField", newTimes, accelerations, displacements) < 0)
        return -1;
    compareRecordSeries(accelerationFile, displacementFile, newTimes, accelerations, displacements);
    const int set = set_motions(newTimes, accelerations, displacements);
    if (set >= 0) {
        accelerationFileName = accelerationFile;
        displacementFileName = displacementFile;
    }
    return set;
}

int WaveField::set_motions(const std::vector<double>& newTimes, const std::vector<double>& accelerations,
                           const std::vector<double>& displacements) {
    accelerationFileName.clear();
    displacementFileName.clear();
    times = newTimes;
    input_acc = accelerations;
    input_dis = displacements;
    _Ntime = static_cast<int>(times.size());
    resultsStale = true;
    // A record given anew is the motion at the motion depth.
    outcropRecord = false;
    outcropDepth = 0.0;
    givenBandSamples = 0;
    given = RecordContent();
    givenAcc.clear();
    givenDis.clear();
    windowAsked = 0;
    if (_Ntime <= 1) {
        std::cerr << "Error: (add wave field) wave field No " << tag << ": its record holds " << _Ntime
                  << (_Ntime == 1 ? " value" : " values") << ", too few for a motion: give records of two values or "
                  << "more." << std::endl;
        return -1;
    }
    _time_step = times[1] - times[0];
    if (_time_step < dbl_min) {
        std::cerr << "Error: (add wave field) wave field No " << tag << ": its record's time step is "
                  << _time_step << " s: give records whose times grow from line to line." << std::endl;
        return -1;
    }
    sampling_frequency = 1.0 / _time_step;
    end_time = times.back();
    resetFreqs(_Ntime);
    return 1;
}

void WaveField::resetFreqs(int n) {
    freqs.resize(static_cast<std::size_t>(n / 2) + 1);
    for (int k = 0; k <= n / 2; ++k) freqs[k] = k / (n * _time_step);
}

int WaveField::set_soil_profile(const std::string& fileName, double factorVs, double factorRho,
                                double factorDamping, double factorThickness) {
    std::vector<std::vector<double>> c;
    if (!seismic::readSoilProfile(fileName, {factorVs, factorRho, factorDamping, factorThickness}, "WaveField",
                                  "set_soil_profile", c, &profileGiven))
        return -1;
    return set_checked_profile({&c[0]}, c[1], c[2], c[3], &profileGiven);
}

// The field does not use Vp, but a Vp that no solid has tells of columns
// written in another order, which leaves the Vs column wrong too.
int WaveField::set_soil_profile_Vs_and_Vp(const std::string& fileName, double factorVs, double factorVp,
                                          double factorRho, double factorDamping, double factorThickness) {
    std::vector<std::vector<double>> c;
    if (!seismic::readSoilProfile(fileName, {factorVs, factorVp, factorRho, factorDamping, factorThickness},
                                  "WaveField", "set_soil_profile_Vs_and_Vp", c, &profileGiven))
        return -1;
    return set_checked_profile({&c[0], &c[1]}, c[2], c[3], c[4], &profileGiven);
}

int WaveField::set_soil_profile(const std::vector<double>& Vs, const std::vector<double>& rho,
                                const std::vector<double>& damp, const std::vector<double>& thick) {
    profileGiven = {};
    return set_checked_profile({&Vs}, rho, damp, thick);
}

int WaveField::set_checked_profile(const std::vector<const std::vector<double>*>& velocities,
                                   const std::vector<double>& rho, const std::vector<double>& damp,
                                   const std::vector<double>& thick, const seismic::ProfileSource* source) {
    if (seismic::check_soil_profile("WaveField", velocities, rho, damp, thick, seismic::kLeastLayerThickness,
                                    source) < 0)
        return -1;
    soil_Vs = *velocities.front();
    soil_rho = rho;
    soil_damp = damp;
    soil_thick = thick;
    soil_depth.assign(1, 0.0);
    for (double h : thick) soil_depth.push_back(soil_depth.back() + h);
    givenDepths = soil_depth;
    resultsStale = true;
    // The boundaries inserted are gone, and so are the depths asked.
    askedDepths.clear();
    windowAsked = 0;
    if (std::fabs(motion_depth) > dbl_min) insertBoundary(motion_depth);
    return 1;
}

void WaveField::print_negative_motion_depth_lines(double depth) {
    std::cerr << " The motion_depth cannot be smaller than zero! \n"
              << " motion_depth = " << depth << std::endl;
}

int WaveField::set_motion_depth(double depth, double factor) {
    if (depth < -dbl_min) {
        print_negative_motion_depth_lines(depth);
        std::cerr << "Error: (add wave field) acceleration_depth = " << depth
                  << " m: a negative depth lies above the soil surface (depths are measured down from it); give 0 m "
                     "or more."
                  << std::endl;
        return -1;
    }
    motion_depth = depth * factor;
    resultsStale = true;
    if (std::fabs(motion_depth) > dbl_min && !soil_Vs.empty()) insertBoundary(motion_depth);
    return 1;
}

int WaveField::set_motion_compensation_time(double t) {
    // Without a motion there is no time step to pad with; a negative time
    // is refused all the same.
    const bool hasMotion = _Ntime >= 2 && _time_step > 0.0;
    if (!hasMotion && t >= 0.0) return -1;
    if (seismic::pad_record(t, hasMotion ? _time_step : 1.0, times, {&input_acc, &input_dis}, "WaveField",
                            "set_motion_compensation_time") < 0 ||
        !hasMotion)
        return -1;
    compensationSteps += (static_cast<int>(times.size()) - _Ntime) / 2;
    compensationTime += t;
    windowAsked = 0;
    _Ntime = static_cast<int>(times.size());
    end_time = times.back();
    resultsStale = true;
    return 1;
}

int WaveField::add_compute_depth(double depth) {
    const int made = insertBoundary(depth);
    if (made >= 0) {
        const double x = std::fabs(depth);
        if (std::none_of(askedDepths.begin(), askedDepths.end(),
                         [&](double asked) { return std::fabs(asked - x) <= depthTolerance; }))
            askedDepths.push_back(x);
    }
    return made;
}

int WaveField::insertBoundary(double depth) {
    for (double b : soil_depth)
        if (std::fabs(depth - b) <= depthTolerance) return 0;
    if (depth < 0.0) {
        std::cerr << " The depth cannot be smaller than zero! \n"
                  << " new_depth = " << depth << std::endl;
        std::cerr << "Error: wave field No " << tag << ": the depth " << depth
                  << " m lies above the soil surface (depths are measured down from it): its motion there is not "
                     "computed."
                  << std::endl;
        return -1;
    }
    if (soil_Vs.empty() || soil_rho.empty() || soil_damp.empty() || soil_thick.empty()) {
        std::cerr << "Error: wave field No " << tag << " has no soil profile: "
                  << seismic::missingProfile("add wave field No " + std::to_string(tag), profileGiven)
                  << "; its motions cannot be computed." << std::endl;
        return -1;
    }
    // The layer that holds the depth: the last boundary above it.
    const std::size_t k =
        static_cast<std::size_t>(std::lower_bound(soil_depth.begin(), soil_depth.end(), depth) - soil_depth.begin()) -
        1;
    const std::size_t last = soil_Vs.size() - 1;
    soil_depth.insert(soil_depth.begin() + k + 1, depth);
    soil_Vs.insert(soil_Vs.begin() + k + 1, soil_Vs[k]);
    soil_rho.insert(soil_rho.begin() + k + 1, soil_rho[k]);
    soil_damp.insert(soil_damp.begin() + k + 1, soil_damp[k]);
    const double upper = depth - soil_depth[k];
    if (k < last) {
        const double lower = soil_depth[k] + soil_thick[k] - depth;
        soil_thick[k] = upper;
        soil_thick.insert(soil_thick.begin() + k + 1, lower);
    } else {
        // Below the top of the half-space: the half-space now begins at the depth.
        soil_thick.push_back(upper);
    }
    resultsStale = true;
    return 1;
}

void WaveField::integrates_accelerations_twice() {
    if (doubleIntegralTaken) return;
    doubleIntegralTaken = true;
    windowAsked = 0;
}

// ---------------------------------------------------------------- computation

int WaveField::checkProfile() const {
    if (soil_Vs.empty() || soil_rho.empty() || soil_damp.empty() || soil_thick.empty()) {
        std::cerr << "Error: wave field No " << tag << " has no soil profile: "
                  << seismic::missingProfile("add wave field No " + std::to_string(tag), profileGiven)
                  << "; its motions cannot be computed." << std::endl;
        return -1;
    }
    if (soil_rho.size() != soil_Vs.size() || soil_damp.size() != soil_Vs.size() ||
        soil_thick.size() + 1 != soil_Vs.size()) {
        std::cerr << "Error: wave field No " << tag << ": the columns of its soil profile differ in length"
                  << "\n"
                  << " Vs.size()     = " << soil_Vs.size() << "\n"
                  << " rho.size()    = " << soil_rho.size() << "\n"
                  << " damp.size()   = " << soil_damp.size() << "\n"
                  << " thicks.size() = " << soil_thick.size() << "\n"
                  << " ERROR may happened in WaveField::update_compute_layers \n";
        return -1;
    }
    for (double h : soil_thick) {
        if (h <= depthTolerance) {
            std::cerr << "Error: wave field No " << tag << ": a layer of its soil profile is " << h
                      << " m thick, too thin to compute its motions: give the layer's thickness (a layer must be "
                         "thicker than "
                      << seismic::kLeastLayerThickness << " m)." << std::endl;
            return -1;
        }
    }
    return 1;
}

int WaveField::checkMotion(const char* /*operation*/) const {
    if (_Ntime < 2 || !(_time_step > 0.0) || times.size() != static_cast<std::size_t>(_Ntime) ||
        input_acc.size() != times.size() || input_dis.size() != times.size()) {
        std::cerr << "Error: wave field No " << tag
                  << " has no usable input motion (" << _Ntime << " samples, time step " << _time_step
                  << " s): its statement (add wave field No " << tag
                  << " ...) could not read its records; its motions cannot be computed." << std::endl;
        return -1;
    }
    return 1;
}

int WaveField::findBoundary(double depth) const {
    const double x = std::fabs(depth);
    auto b = std::lower_bound(soil_depth.begin(), soil_depth.end(), x);
    if (b != soil_depth.end() && *b - x <= depthTolerance) return static_cast<int>(b - soil_depth.begin());
    if (b != soil_depth.begin() && x - *(b - 1) <= depthTolerance) return static_cast<int>(b - soil_depth.begin()) - 1;
    return -1;
}

int WaveField::motionRow(const char* /*operation*/) const {
    const int m = findBoundary(motion_depth);
    if (m >= 0) return m;
    auto deeper = std::upper_bound(soil_depth.begin(), soil_depth.end(), motion_depth);
    if (deeper != soil_depth.end()) return static_cast<int>(deeper - soil_depth.begin());
    std::cerr << "Error: wave field No " << tag << ": its acceleration_depth " << motion_depth
              << " m lies below every layer boundary of its soil profile: give a depth within the profile."
              << std::endl;
    return -1;
}

std::vector<WaveField::Complex> WaveField::inverseReference(const Complex* reference, int bins,
                                                            const char* /*operation*/) const {
    std::vector<Complex> inverse(static_cast<std::size_t>(bins));
    for (int b = 0; b < bins; ++b) {
        if (reference[b] == Complex(0.0, 0.0)) {
            // An undamped column excited exactly at a frequency where the
            // motion depth stands still: no finite ratio exists.
            std::cerr << "WARNING: wave field No " << tag
                      << ": the transfer value at the motion depth is zero at " << b * sampling_frequency / _Ntime
                      << " Hz; the motions of that frequency are set to zero." << std::endl;
            inverse[b] = Complex(0.0, 0.0);
        } else {
            inverse[b] = Complex(1.0, 0.0) / reference[b];
        }
    }
    return inverse;
}

double WaveField::circularFrequency(int b, int n, double fs) const {
    return (pi + pi) * ((static_cast<double>(b) / static_cast<double>(n)) * fs);
}

namespace {

// A harmonic shear wave's way down across layer j - 1 to the top of layer
// j: the layer's complex velocity V* = Vs (1 + i xi), its thickness, and
// 1 + alpha, 1 - alpha for the impedance ratio alpha of the layer to the
// one below it.
struct Crossing {
    seismic::Complex Vstar, plus, minus;
    double thickness;
};

// The crossings of the layers 0 .. L - 2, in order.
std::vector<Crossing> crossingsOf(const std::vector<double>& Vs, const std::vector<double>& rho,
                                  const std::vector<double>& damp, const std::vector<double>& thick) {
    using seismic::Complex;
    const int L = static_cast<int>(Vs.size());
    std::vector<Complex> Vstar(static_cast<std::size_t>(L));
    for (int j = 0; j < L; ++j) Vstar[j] = Complex(Vs[j], damp[j] * Vs[j]);
    std::vector<Crossing> out(static_cast<std::size_t>(std::max(L - 1, 0)));
    for (int j = 1; j < L; ++j) {
        const Complex alpha = (rho[j - 1] / rho[j]) * (Vstar[j - 1] / Vstar[j]);
        out[j - 1] = {Vstar[j - 1], 1.0 + alpha, 1.0 - alpha, thick[j - 1]};
    }
    return out;
}

// The phase factors across thickness h at the wave number k = omega / V*:
// with w = -i k h, exp(w) = e^(ki h) (cos(kr h) - i sin(kr h)) and
// exp(-w) = e^(-ki h) (cos(kr h) + i sin(kr h)).
inline void phaseFactors(const seismic::Complex& k, double thickness, seismic::Complex& Eminus,
                         seismic::Complex& Eplus) {
    const double c = std::cos(k.real() * thickness), s = std::sin(k.real() * thickness);
    const double grow = std::exp(k.imag() * thickness);
    Eminus = seismic::Complex(grow * c, -grow * s);
    Eplus = seismic::Complex(c / grow, s / grow);
}

// The up- and down-going amplitudes at the top of a layer carried to the
// top of the next one.
inline void crossLayer(const Crossing& layer, const seismic::Complex& Eminus, const seismic::Complex& Eplus,
                       seismic::Complex& U, seismic::Complex& D) {
    const seismic::Complex halfU = 0.5 * U, halfD = 0.5 * D;
    U = (halfU * layer.plus) * Eplus + (halfD * layer.minus) * Eminus;
    D = (halfU * layer.minus) * Eplus + (halfD * layer.plus) * Eminus;
}

}  // namespace

template <class AtLayer>
void WaveField::propagate(double fs, int n, const std::vector<double>& Vs, const std::vector<double>& rho,
                          const std::vector<double>& damp, const std::vector<double>& thick,
                          AtLayer&& atLayer) const {
    if (n <= 0) return;
    const int h = n / 2;
    std::vector<double> omega(static_cast<std::size_t>(h) + 1);
    for (int b = 0; b <= h; ++b) omega[b] = circularFrequency(b, n, fs);
    propagateAt(std::move(omega), Vs, rho, damp, thick, atLayer);
}

template <class AtLayer>
void WaveField::propagateAt(std::vector<double> omega, const std::vector<double>& Vs, const std::vector<double>& rho,
                            const std::vector<double>& damp, const std::vector<double>& thick,
                            AtLayer&& atLayer) const {
    const int L = static_cast<int>(Vs.size());
    const int bins = static_cast<int>(omega.size());
    const std::vector<Crossing> layers = crossingsOf(Vs, rho, damp, thick);

    // Up- and down-going amplitudes at the top of the current layer, per
    // frequency.
    std::vector<Complex> U(static_cast<std::size_t>(bins), Complex(1.0, 0.0)), D = U;
    if (!atLayer(0, U, D)) return;
    for (int j = 1; j < L; ++j) {
        const Crossing& layer = layers[j - 1];
        for (int b = 0; b < bins; ++b) {
            Complex Eminus, Eplus;
            phaseFactors(omega[b] / layer.Vstar, layer.thickness, Eminus, Eplus);
            crossLayer(layer, Eminus, Eplus, U[b], D[b]);
        }
        if (!atLayer(j, U, D)) return;
    }
}

int WaveField::wave_propagation(double fs, int n, const std::vector<double>& Vs, const std::vector<double>& rho,
                                const std::vector<double>& damp, const std::vector<double>& thick,
                                seismic::ComplexTable* total, seismic::ComplexTable* up) const {
    if (n <= 0) return 1;
    const int L = static_cast<int>(Vs.size());
    const int h = n / 2;
    propagate(fs, n, Vs, rho, damp, thick, [&](int j, const std::vector<Complex>& U, const std::vector<Complex>& D) {
        for (int b = 0; b <= h; ++b) {
            (*total)(j, b) = U[b] + D[b];
            if (up != nullptr) (*up)(j, b) = U[b];
        }
        return true;
    });
    // Bins above n / 2 mirror the lower ones, so that the motions are real.
    for (int j = 0; j < L; ++j) {
        for (int b = h + 1; b < n; ++b) {
            (*total)(j, b) = std::conj((*total)(j, n - b));
            if (up != nullptr) (*up)(j, b) = std::conj((*up)(j, n - b));
        }
    }
    return 1;
}

void WaveField::oneSidedTransfer(const std::vector<double>& damp, seismic::ComplexTable& T,
                                 seismic::ComplexTable* up) const {
    transferAt(damp, binFrequencies(), T, up);
}

void WaveField::transferAt(const std::vector<double>& damp, const std::vector<double>& omega,
                           seismic::ComplexTable& T, seismic::ComplexTable* up) const {
    const int L = static_cast<int>(soil_Vs.size()), count = static_cast<int>(omega.size());
    T.reset(L, count);
    if (up != nullptr) up->reset(L, count);
    propagateAt(omega, soil_Vs, soil_rho, damp, soil_thick,
                [&](int j, const std::vector<Complex>& U, const std::vector<Complex>& D) {
                    for (int b = 0; b < count; ++b) {
                        T(j, b) = U[b] + D[b];
                        if (up != nullptr) (*up)(j, b) = U[b];
                    }
                    return true;
                });
}

std::vector<double> WaveField::binFrequencies() const {
    std::vector<double> omega(static_cast<std::size_t>(_Ntime / 2) + 1);
    for (std::size_t b = 0; b < omega.size(); ++b)
        omega[b] = circularFrequency(static_cast<int>(b), _Ntime, sampling_frequency);
    return omega;
}

int WaveField::compute() { return computeMotions(false); }

int WaveField::compute_upward() { return computeMotions(true); }

int WaveField::computeMotions(bool upward) {
    const char* operation = upward ? "compute_upward" : "compute";
    if (checkProfile() < 0 || checkMotion(operation) < 0) return -1;
    const int m = motionRow(operation);
    if (m < 0) return -1;
    const int L = static_cast<int>(soil_Vs.size()), n = _Ntime, bins = n / 2 + 1;

    // The transfer once for every boundary and bin; the reference is the
    // total motion at the motion depth, or its up-going wave (which an
    // outcrop record's weighing takes as well).
    seismic::ComplexTable T, Up;
    const bool withUp = upward || outcropRecord;
    const std::vector<double> omega = binFrequencies();
    transferAt(soil_damp, omega, T, withUp ? &Up : nullptr);
    const std::vector<Complex> inverse = inverseReference(upward ? Up.row(m) : T.row(m), bins, operation);
    const std::vector<Complex> weigh =
        fromRecord(soil_damp, T.row(m), withUp ? Up.row(m) : nullptr, inverse, upward, omega);

    std::vector<Complex> A(static_cast<std::size_t>(bins)), D(static_cast<std::size_t>(bins)),
        ratio(static_cast<std::size_t>(bins)), S(static_cast<std::size_t>(bins));
    seismic::realForward(input_acc.data(), n, A.data());
    if (!upward) seismic::realForward(input_dis.data(), n, D.data());

    for (seismic::SeriesTable* table : {&acc_by_depth, &vel_by_depth, &dis_by_depth}) table->reset(L, n);
    for (seismic::SeriesTable* table : {&acc_freq_by_depth, &vel_freq_by_depth, &dis_freq_by_depth})
        table->reset(L, bins);
    // The largest modulus of the transfer from the record as its statement
    // gave it to any boundary, per bin.
    std::vector<double> amplification(static_cast<std::size_t>(bins), 0.0);
    for (int j = 0; j < L; ++j) {
        const Complex* Tj = T.row(j);
        double* a = acc_by_depth.row(j);
        double* v = vel_by_depth.row(j);
        double* d = dis_by_depth.row(j);
        for (int b = 0; b < bins; ++b) {
            ratio[b] = Tj[b] * inverse[b];
            amplification[b] = std::max(amplification[b], std::abs(Tj[b] * weigh[b]));
        }
        for (int b = 0; b < bins; ++b) S[b] = ratio[b] * A[b];
        seismic::realInverse(S.data(), n, a);
        seismic::integrateVelocity(_time_step, a, n, v);
        if (upward) {
            seismic::integrateDisplacement(_time_step, a, v, n, d);
        } else {
            for (int b = 0; b < bins; ++b) S[b] = ratio[b] * D[b];
            seismic::realInverse(S.data(), n, d);
        }
        seismic::amplitudeSpectrum(a, n, acc_freq_by_depth.row(j));
        seismic::amplitudeSpectrum(v, n, vel_freq_by_depth.row(j));
        seismic::amplitudeSpectrum(d, n, dis_freq_by_depth.row(j));
    }
    resetFreqs(n);
    resultsStale = false;
    if (!conditioningWarned) {
        // What the record holds as its statement gave it: an outcrop
        // record's was taken before the deconvolution replaced it.
        if (outcropRecord && givenBandSamples == _Ntime) {
            warnIfIllConditioned(amplification, given, m, upward);
        } else {
            RecordContent record;
            describeRecord(A, record.modulus, record.largest, record.low, record.high);
            warnIfIllConditioned(amplification, record, m, upward);
        }
    }
    // The depths asked since the last check (a command asking another
    // depth later computes the field again). A transfer warned of as
    // amplifying the record's round-off is asked too: a column damped that
    // little rings long past most records, and what wraps into the motions
    // is the same whatever the record's round-off.
    if (!windowChecked && windowAsked < askedDepths.size()) {
        // A motion that is no number is refused where it would be written (a
        // depth far below the column): no change of it to weigh.
        const auto finiteRow = [&](int row) {
            for (const seismic::SeriesTable* table : {&acc_by_depth, &vel_by_depth, &dis_by_depth})
                if (!std::all_of(table->row(row), table->row(row) + n, [](double value) { return std::isfinite(value); }))
                    return false;
            return true;
        };
        std::vector<int> fresh, all;
        for (std::size_t i = 0; i < askedDepths.size(); ++i)
            if (const int row = findBoundary(askedDepths[i]); row >= 0 && finiteRow(row)) {
                all.push_back(row);
                if (i >= windowAsked) fresh.push_back(row);
            }
        windowAsked = askedDepths.size();
        for (std::vector<int>* rows : {&fresh, &all}) {
            std::sort(rows->begin(), rows->end());
            rows->erase(std::unique(rows->begin(), rows->end()), rows->end());
        }
        if (!fresh.empty()) warnIfWindowBound(m, upward, fresh, all);
    }
    return 1;
}

namespace {

// The motions are taken not to depend on the length of the record's
// transform where, over a transform at least kLonger times as long, none of
// them moves by more than this part of its peak.
constexpr double kWindowShare = 5e-3;
// The check's longer transform: at least this many times the record's, so
// that what wraps into the written samples from the next kLonger - 1
// lengths of the record (a ring, or echoes landing at any of those
// multiples of its length) is seen.
constexpr int kLonger = 6;
// The search for a compensation time pads the record to at most this many
// times its samples with its quiet time, or to kLeastSearch samples where
// that is more.
constexpr double kSearchGrowth = 4.0;
constexpr double kLeastSearch = 1 << 20;
// The check walks the layers in blocks of this many frequencies: the phase
// factors are taken exactly at a block's first and carried to the others by
// the step between two of them (the frequencies walked are evenly spaced).
constexpr int kWalkBlock = 512;
// At most this many values of the rows weighed together are held at once
// (one row's always: its products of two classes of frequencies and its
// longer motions): more rows are taken in further rounds, each walking the
// layers and transforming the record again.
constexpr std::size_t kHeldTransfer = std::size_t(1) << 22;
const char* const kSeriesNames[4] = {"acceleration", "velocity", "displacement",
                                     "acceleration's double integral (the displacement a DRM file and a DRM "
                                     "load take)"};

// The amplitudes U, D of `width` frequencies across a leg whose (1 + alpha)
// / 2 is a and (1 - alpha) / 2 is b, at the phase factors E- = E and E+ =
// F: U' = a U E+ + b D E-, D' = b U E+ + a D E-. Real and imaginary parts
// apart, in arrays that do not overlap.
void crossBlock(int width, double ar, double ai, double br, double bi, const double* __restrict Er,
                const double* __restrict Ei, const double* __restrict Fr, const double* __restrict Fi,
                double* __restrict Ur, double* __restrict Ui, double* __restrict Dr, double* __restrict Di) {
    for (int b = 0; b < width; ++b) {
        const double ur = Ur[b] * Fr[b] - Ui[b] * Fi[b], ui = Ur[b] * Fi[b] + Ui[b] * Fr[b];
        const double dr = Dr[b] * Er[b] - Di[b] * Ei[b], di = Dr[b] * Ei[b] + Di[b] * Er[b];
        Ur[b] = (ar * ur - ai * ui) + (br * dr - bi * di);
        Ui[b] = (ar * ui + ai * ur) + (br * di + bi * dr);
        Dr[b] = (br * ur - bi * ui) + (ar * dr - ai * di);
        Di[b] = (br * ui + bi * ur) + (ar * di + ai * dr);
    }
}

// 1 / z, scaled by the larger part of z so that neither its square nor
// its parts leave the doubles (0 for 0; the library's division where z is
// not finite).
inline seismic::Complex reciprocal(const seismic::Complex& z) {
    if (z == seismic::Complex(0.0, 0.0)) return seismic::Complex(0.0, 0.0);
    const double scale = std::max(std::fabs(z.real()), std::fabs(z.imag()));
    if (!std::isfinite(scale)) return seismic::Complex(1.0, 0.0) / z;
    const double re = z.real() / scale, im = z.imag() / scale, q = (re * re + im * im) * scale;
    return seismic::Complex(re / q, -im / q);
}

}  // namespace

std::int64_t seismic::smoothLength(std::int64_t least, bool odd) {
    // Products of powers of 2 (none where odd), 3, 5 and 7: the lengths the
    // transforms take quickest, and plan at once.
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    const std::int64_t target = std::max<std::int64_t>(least, 1);
    for (std::int64_t p7 = 1; p7 < best; p7 *= 7)
        for (std::int64_t p5 = p7; p5 < best; p5 *= 5)
            for (std::int64_t p3 = p5; p3 < best; p3 *= 3) {
                std::int64_t value = odd ? p3 : 2 * p3;
                if (!odd)
                    while (value < target) value *= 2;
                if (value >= target) best = std::min(best, value);
                if (p3 > target) break;
            }
    return best;
}

WaveField::WindowChange WaveField::windowChange(const std::vector<double>& acc, const std::vector<double>& dis,
                                                int m, bool upward, const std::vector<int>& rows,
                                                bool written) const {
    // The record carried to each row by the transfer over a transform at
    // least kLonger times as long as the record's (zeros past the record),
    // against the motions over the record's own transform: the motions the
    // computation wrote (`written`: the field's record, whose motions the
    // tables hold) or, for another record, the same made here. Their
    // difference over the samples written is what wraps into them.
    //
    // The longer transform (length N = p M, p at most kLonger, so M is at
    // least the record's length) is taken class by class of its
    // frequencies: the class c holds the frequencies p q + c, q = 0 .. M - 1.
    // A class's part of the longer motion over the samples written is one
    // transform of length M: the record modulated by exp(-2 pi i c t / N)
    // transformed, times the transfer at the class's frequencies, inverted
    // and modulated back. So no array of the longer length is ever held, and
    // only the samples written are made. The acceleration and displacement
    // records go together as the real and imaginary parts of one series
    // (the transfer of a real motion has conjugate values at mirrored
    // frequencies); a lone acceleration record (upward) takes only the
    // classes 0 .. p / 2, the others being their conjugates. The class c's
    // frequencies above N / 2 are the mirrors of the class p - c's below
    // it: the two are walked together, each frequency once.
    //
    // Where the longer transform is exactly kLonger times the record's, its
    // class 0 is the record's own transform (its frequencies are every
    // kLonger-th of the longer one's): for the field's record that class is
    // the written motions themselves (their sixth), for another record it
    // gives the record's own motions. Else these are made over the record's
    // own frequencies, as the computation makes them.
    WindowChange worst;
    const int n = static_cast<int>(acc.size());
    if (n < 2 || rows.empty() || dis.size() != acc.size()) return worst;
    const std::int64_t longer = seismic::smoothLength(static_cast<std::int64_t>(kLonger) * n, false);
    if (longer > std::numeric_limits<int>::max()) return worst;
    const int N = static_cast<int>(longer);
    const bool transferDis = !upward;
    int p = 2;
    for (const int divisor : {6, 5, 4, 3, 2})
        if (divisor <= kLonger && N % divisor == 0) {
            p = divisor;
            break;
        }
    const int M = N / p;
    const bool ownClass = longer == static_cast<std::int64_t>(kLonger) * n;
    const bool fold = !written && ownClass;
    const bool writtenStandsIn = written && ownClass;
    const bool ownGrid = !written && !fold;
    const std::vector<Crossing> layers = crossingsOf(soil_Vs, soil_rho, soil_damp, soil_thick);
    const std::size_t Ms = static_cast<std::size_t>(M), ns = static_cast<std::size_t>(n);
    const std::size_t ownBins = static_cast<std::size_t>(n / 2 + 1);
    // Per row: the products of two classes, the longer motions, and the
    // transfer over the record's own frequencies where that is walked.
    const std::size_t perRow = 2 * Ms + ns + (ownGrid ? ownBins : 0);
    const std::size_t batch = std::max<std::size_t>(1, kHeldTransfer / perRow);
    const std::size_t perWalk = std::min(batch, rows.size());

    const Complex Vrock(soil_Vs.back(), soil_damp.back() * soil_Vs.back());
    // The up- and down-going amplitudes of a block of frequencies (real
    // and imaginary parts apart, so that the loop over the block runs on
    // plain doubles) and the phase factors across the current leg.
    std::vector<double> Ur(kWalkBlock), Ui(kWalkBlock), Dr(kWalkBlock), Di(kWalkBlock), Er(kWalkBlock),
        Ei(kWalkBlock), Fr(kWalkBlock), Fi(kWalkBlock);
    std::vector<Complex> Tm(kWalkBlock), Upm(kWalkBlock), block(perWalk * static_cast<std::size_t>(kWalkBlock));
    // The walk down to the deepest boundary it needs: layers of one material
    // (a profile's layer cut by the depths inserted in it) are crossed as
    // one, from one boundary it needs to the next, their thicknesses summed.
    struct Leg {
        Crossing layer;
        int reached;
        Complex stepMinus, stepPlus;
    };
    std::vector<Leg> legs;
    // The transfer from the record to the rows first .. first + count - 1
    // at the frequencies (stride q + offset) step, q = 0 .. length - 1,
    // handed to emit(row in the batch, q, value) block by block.
    const auto walk = [&](std::size_t first, std::size_t count, double step, int stride, int offset, int length,
                          auto&& emit) {
        const int deepest = std::max(m, rows[first + count - 1]);
        legs.clear();
        for (int j = 1; j <= deepest; ++j) {
            const std::size_t i = static_cast<std::size_t>(j) - 1;
            const bool needed = j - 1 == m || std::binary_search(rows.begin() + static_cast<std::ptrdiff_t>(first),
                                                                 rows.begin() + static_cast<std::ptrdiff_t>(first + count),
                                                                 j - 1);
            if (!legs.empty() && !needed && soil_Vs[i] == soil_Vs[i - 1] && soil_rho[i] == soil_rho[i - 1] &&
                soil_damp[i] == soil_damp[i - 1]) {
                Leg& leg = legs.back();
                leg.layer.thickness += layers[i].thickness;
                leg.layer.plus = layers[i].plus;
                leg.layer.minus = layers[i].minus;
                leg.reached = j;
            } else {
                legs.push_back({layers[i], j, Complex(), Complex()});
            }
        }
        const double stride_step = stride * step;
        for (Leg& leg : legs) phaseFactors(stride_step / leg.layer.Vstar, leg.layer.thickness, leg.stepMinus, leg.stepPlus);
        for (int start = 0; start < length; start += kWalkBlock) {
            const int width = std::min(kWalkBlock, length - start);
            const double omega0 = static_cast<double>(static_cast<std::int64_t>(stride) * start + offset) * step;
            std::fill(Ur.begin(), Ur.end(), 1.0);
            std::fill(Ui.begin(), Ui.end(), 0.0);
            std::fill(Dr.begin(), Dr.end(), 1.0);
            std::fill(Di.begin(), Di.end(), 0.0);
            std::size_t next = first;
            for (std::size_t k = 0; k <= legs.size(); ++k) {
                const int j = k == 0 ? 0 : legs[k - 1].reached;
                if (k > 0) {
                    const Leg& leg = legs[k - 1];
                    // The phase factors at the block's first frequency, carried
                    // to the others by the one-frequency step.
                    Complex Eminus, Eplus;
                    phaseFactors(omega0 / leg.layer.Vstar, leg.layer.thickness, Eminus, Eplus);
                    double er = Eminus.real(), ei = Eminus.imag(), fr = Eplus.real(), fi = Eplus.imag();
                    const double ser = leg.stepMinus.real(), sei = leg.stepMinus.imag(), sfr = leg.stepPlus.real(),
                                 sfi = leg.stepPlus.imag();
                    for (int b = 0; b < width; ++b) {
                        Er[b] = er;
                        Ei[b] = ei;
                        Fr[b] = fr;
                        Fi[b] = fi;
                        const double er1 = er * ser - ei * sei, fr1 = fr * sfr - fi * sfi;
                        ei = er * sei + ei * ser;
                        fi = fr * sfi + fi * sfr;
                        er = er1;
                        fr = fr1;
                    }
                    // Across the leg: U' = (1 + alpha) / 2 U E+ + (1 - alpha) / 2 D E-,
                    // D' = (1 - alpha) / 2 U E+ + (1 + alpha) / 2 D E-.
                    const double ar = 0.5 * leg.layer.plus.real(), ai = 0.5 * leg.layer.plus.imag(),
                                 br = 0.5 * leg.layer.minus.real(), bi = 0.5 * leg.layer.minus.imag();
                    crossBlock(width, ar, ai, br, bi, Er.data(), Ei.data(), Fr.data(), Fi.data(), Ur.data(), Ui.data(),
                               Dr.data(), Di.data());
                }
                if (j == m)
                    for (int b = 0; b < width; ++b) {
                        Tm[b] = Complex(Ur[b] + Dr[b], Ui[b] + Di[b]);
                        Upm[b] = Complex(Ur[b], Ui[b]);
                    }
                for (; next < first + count && rows[next] == j; ++next) {
                    Complex* h = block.data() + (next - first) * static_cast<std::size_t>(kWalkBlock);
                    for (int b = 0; b < width; ++b) h[b] = Complex(Ur[b] + Dr[b], Ui[b] + Di[b]);
                }
            }
            // From the record to each row: T(j) times the factor the
            // computation applies (1 / reference, or an outcrop record's
            // whole product).
            for (int b = 0; b < width; ++b) {
                const Complex reference = upward ? Upm[b] : Tm[b];
                const Complex inverse = reciprocal(reference);
                const double omega = static_cast<double>(static_cast<std::int64_t>(stride) * (start + b) + offset) * step;
                const Complex factor = recordFactor(Tm[b], Upm[b], inverse, omega, Vrock, upward);
                for (std::size_t r = 0; r < count; ++r)
                    emit(r, start + b, block[r * static_cast<std::size_t>(kWalkBlock) + static_cast<std::size_t>(b)] * factor);
            }
        }
    };

    const double dt = _time_step, half = 0.5 * dt, dt2 = dt * dt;
    const auto share = [&](double peak, double wrap, bool finite) {
        if (!finite || !std::isfinite(peak) || !std::isfinite(wrap)) return std::numeric_limits<double>::infinity();
        if (!(wrap > 0.0)) return 0.0;
        return peak > 0.0 ? wrap / peak : std::numeric_limits<double>::infinity();
    };
    const auto keep = [&](int row, int series, double value) {
        if (value > worst.share) worst = {value, row, series};
    };
    // The longer transform's acceleration over the samples written, and its
    // velocity and displacement integrated as the computation integrates
    // them, against the motions written (`d` null: the displacement is
    // carried, and weighed apart); each against the longer one's peak. Where
    // the displacement is carried and a caller takes the acceleration's
    // double integral (a DRM file's displacements, a DRM load's forces),
    // that is weighed as well: a wrap small in the acceleration grows in it.
    const auto weighMotion = [&](int row, const double* y, const double* a, const double* v, const double* d) {
        double peak[4] = {0.0, 0.0, 0.0, 0.0}, wrap[4] = {0.0, 0.0, 0.0, 0.0};
        double vy = 0.0, dy = 0.0, da = 0.0;
        bool finite = true;
        for (int i = 0; i < n; ++i) {
            if (i > 0) {
                dy += dt * vy + dt2 * (y[i - 1] / 3.0 + y[i] / 6.0);
                vy += half * (y[i - 1] + y[i]);
                da += dt * v[i - 1] + dt2 * (a[i - 1] / 3.0 + a[i] / 6.0);
            }
            finite = finite && std::isfinite(y[i]) && std::isfinite(a[i]) && std::isfinite(v[i]);
            peak[0] = std::max(peak[0], std::fabs(y[i]));
            wrap[0] = std::max(wrap[0], std::fabs(a[i] - y[i]));
            peak[1] = std::max(peak[1], std::fabs(vy));
            wrap[1] = std::max(wrap[1], std::fabs(v[i] - vy));
            const int at = d != nullptr ? 2 : doubleIntegralTaken ? 3 : -1;
            if (at < 0) continue;
            peak[at] = std::max(peak[at], std::fabs(dy));
            wrap[at] = std::max(wrap[at], std::fabs((d != nullptr ? d[i] : da) - dy));
            finite = finite && (d == nullptr || std::isfinite(d[i]));
        }
        for (int series = 0; series < 4; ++series)
            if (peak[series] > 0.0 || wrap[series] > 0.0) keep(row, series, share(peak[series], wrap[series], finite));
    };
    const auto weighCarried = [&](int row, const double* y, const double* d) {
        double peak = 0.0, wrap = 0.0;
        bool finite = true;
        for (int i = 0; i < n; ++i) {
            finite = finite && std::isfinite(y[i]) && std::isfinite(d[i]);
            peak = std::max(peak, std::fabs(y[i]));
            wrap = std::max(wrap, std::fabs(d[i] - y[i]));
        }
        keep(row, 2, share(peak, wrap, finite));
    };

    // exp(2 pi i a / N) for a = 0 .. N - 1, as the product of two tables'
    // values (a = hi part times `cut` plus lo part).
    const std::int64_t cut = static_cast<std::int64_t>(std::ceil(std::sqrt(static_cast<double>(N))));
    std::vector<Complex> coarse(static_cast<std::size_t>(N / cut + 1)), fine(static_cast<std::size_t>(cut));
    const double turn = 2.0 * std::numbers::pi / static_cast<double>(N);
    for (std::size_t i = 0; i < coarse.size(); ++i) coarse[i] = std::polar(1.0, turn * static_cast<double>(i * cut));
    for (std::size_t i = 0; i < fine.size(); ++i) fine[i] = std::polar(1.0, turn * static_cast<double>(i));
    const auto rootOf = [&](std::int64_t a) {
        return coarse[static_cast<std::size_t>(a / cut)] * fine[static_cast<std::size_t>(a % cut)];
    };

    // The classes taken together, class 0's last (its motions are the
    // record's own where it is the record's own transform), and what each
    // weighs: a lone acceleration record's class c stands for the class
    // p - c as well.
    struct Pair {
        int first, second;
    };
    std::vector<Pair> pairs;
    for (int c = 1; 2 * c <= p; ++c) pairs.push_back({c, p - c});
    if (!writtenStandsIn) pairs.push_back({0, 0});
    const auto made = [&](const Pair& pair, int c) { return c == pair.first || (transferDis && c == pair.second); };

    // The class's spectra (the record modulated and transformed; the last
    // row of a batch takes the product in their place), the other rows'
    // products, and the rows' longer motions (acceleration, displacement).
    std::vector<Complex> spectrum[2];
    std::vector<std::vector<Complex>> product[2];
    std::vector<double> longAcc(perWalk * ns), longDis(transferDis ? perWalk * ns : 0);
    // The record's own motions, where they are made here, and its own
    // transform's buffers where they are made over its own frequencies.
    std::vector<double> ownAcc, ownVel, ownDis;
    std::vector<Complex> ownA, ownD, ownS, ownH;
    if (!written) {
        ownAcc.resize(ns);
        ownVel.resize(ns);
        ownDis.resize(ns);
    }
    if (ownGrid) {
        ownA.resize(ownBins);
        ownS.resize(ownBins);
        ownH.resize(perWalk * ownBins);
        seismic::realForward(acc.data(), n, ownA.data());
        if (transferDis) {
            ownD.resize(ownBins);
            seismic::realForward(dis.data(), n, ownD.data());
        }
    }
    const double step = circularFrequency(1, N, sampling_frequency);
    const double inverseN = 1.0 / static_cast<double>(N);
    // The displacement record rides as the imaginary part scaled to the
    // acceleration's size, so that what the acceleration's round-off leaves
    // in that part stays small beside it; a record of zeros (acceleration or
    // displacement) is not carried: its motions are zeros at any length,
    // not the other's round-off.
    const auto largest = [](const std::vector<double>& x) {
        double value = 0.0;
        for (const double v : x) value = std::max(value, std::fabs(v));
        return value;
    };
    const double accSize = largest(acc), disSize = transferDis ? largest(dis) : 0.0;
    const double disScale =
        disSize > 0.0 && std::isfinite(disSize) ? (accSize > 0.0 && std::isfinite(accSize) ? accSize : 1.0) / disSize : 0.0;

    for (std::size_t first = 0; first < rows.size(); first += perWalk) {
        const std::size_t count = std::min(perWalk, rows.size() - first);
        for (std::size_t r = 0; r < count; ++r) {
            double* ya = longAcc.data() + r * ns;
            double* yd = transferDis ? longDis.data() + r * ns : nullptr;
            if (writtenStandsIn) {
                const int row = rows[first + r];
                const double* a = acc_by_depth.row(row);
                const double* d = dis_by_depth.row(row);
                for (std::size_t i = 0; i < ns; ++i) ya[i] = a[i] / p;
                if (transferDis)
                    for (std::size_t i = 0; i < ns; ++i) yd[i] = d[i] / p;
            } else {
                std::fill(ya, ya + ns, 0.0);
                if (transferDis) std::fill(yd, yd + ns, 0.0);
            }
        }
        if (ownGrid)
            walk(first, count, circularFrequency(1, n, sampling_frequency), 1, 0, static_cast<int>(ownBins),
                 [&](std::size_t r, int b, const Complex& value) { ownH[r * ownBins + static_cast<std::size_t>(b)] = value; });
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            const Pair& pair = pairs[k];
            const bool last = k + 1 == pairs.size();
            const int classes[2] = {pair.first, pair.second};
            const int taken = pair.second == pair.first ? 1 : 2;
            for (int s = 0; s < taken; ++s) {
                if (!made(pair, classes[s])) continue;
                std::vector<Complex>& F = spectrum[s];
                F.assign(Ms, Complex(0.0, 0.0));
                const std::int64_t c = classes[s];
                for (int t = 0; t < n; ++t)
                    F[static_cast<std::size_t>(t)] = Complex(acc[t], disScale * dis[t]) *
                                                     std::conj(rootOf((c * t) % N));
                seismic::fft(F);
                product[s].resize(count - 1);
                for (std::vector<Complex>& P : product[s]) P.resize(Ms);
            }
            // The value at the frequency p q + c of the class c (at most
            // N / 2) to its row's product, and its conjugate to the mirrored
            // frequency N - p q - c, of the class p - c. The transforms'
            // first bin and, N being even, the bin N / 2 take the real part
            // of the product (the imaginary parts of those bins of a real
            // series' transform are no part of it).
            const auto emitFor = [&](int s, int c) {
                const int mirror = (p - c) % p;
                const int ms = mirror == classes[0] ? 0 : 1;
                const bool toSelf = made(pair, c), toMirror = made(pair, mirror);
                return [&, s, c, ms, toSelf, toMirror](std::size_t r, int q, Complex value) {
                    const std::int64_t frequency = static_cast<std::int64_t>(p) * q + c;
                    const bool edge = frequency == 0 || 2 * frequency == N;
                    if (edge) value = Complex(value.real(), 0.0);
                    const auto put = [&](int which, std::size_t at, const Complex& v) {
                        std::vector<Complex>& F = spectrum[which];
                        if (r + 1 == count)
                            F[at] *= v;
                        else
                            product[which][r][at] = F[at] * v;
                    };
                    if (toSelf) put(s, static_cast<std::size_t>(q), value);
                    if (!edge && toMirror)
                        put(ms, static_cast<std::size_t>(c == 0 ? M - q : M - 1 - q), std::conj(value));
                };
            };
            for (int s = 0; s < taken; ++s) {
                const int c = classes[s];
                const int below = c <= N / 2 ? (N / 2 - c) / p + 1 : 0;
                walk(first, count, step, p, c, below, emitFor(s, c));
            }
            for (std::size_t r = 0; r < count; ++r) {
                double* ya = longAcc.data() + r * ns;
                double* yd = transferDis ? longDis.data() + r * ns : nullptr;
                for (int s = 0; s < taken; ++s) {
                    const int c = classes[s];
                    if (!made(pair, c)) continue;
                    std::vector<Complex>& B = r + 1 == count ? spectrum[s] : product[s][r];
                    seismic::ifft_inner(B);
                    const double weight = transferDis || pair.second == pair.first ? inverseN : 2.0 * inverseN;
                    for (int t = 0; t < n; ++t) {
                        const Complex value =
                            (c == 0 ? B[static_cast<std::size_t>(t)]
                                    : rootOf((static_cast<std::int64_t>(c) * t) % N) * B[static_cast<std::size_t>(t)]) *
                            weight;
                        if (accSize > 0.0) ya[t] += value.real();
                        if (disScale > 0.0) yd[t] += value.imag() / disScale;
                    }
                    if (fold && c == 0) {
                        // The record's own motions: its own transform's
                        // inverse, N / n times the class's part.
                        const double scale = 1.0 / static_cast<double>(n);
                        for (int t = 0; t < n; ++t) {
                            ownAcc[t] = accSize > 0.0 ? B[static_cast<std::size_t>(t)].real() * scale : 0.0;
                            if (transferDis)
                                ownDis[t] = disScale > 0.0 ? B[static_cast<std::size_t>(t)].imag() * scale / disScale
                                                           : 0.0;
                        }
                        seismic::integrateVelocity(dt, ownAcc.data(), n, ownVel.data());
                        if (upward) seismic::integrateDisplacement(dt, ownAcc.data(), ownVel.data(), n, ownDis.data());
                    }
                }
                if (!last) continue;
                const int row = rows[first + r];
                const double *a = nullptr, *v = nullptr, *d = nullptr;
                if (written) {
                    a = acc_by_depth.row(row);
                    v = vel_by_depth.row(row);
                    d = dis_by_depth.row(row);
                } else {
                    a = ownAcc.data();
                    v = ownVel.data();
                    d = ownDis.data();
                }
                if (ownGrid) {
                    const Complex* h = ownH.data() + r * ownBins;
                    for (std::size_t b = 0; b < ownBins; ++b) ownS[b] = h[b] * ownA[b];
                    seismic::realInverse(ownS.data(), n, ownAcc.data());
                    seismic::integrateVelocity(dt, ownAcc.data(), n, ownVel.data());
                    if (upward) {
                        seismic::integrateDisplacement(dt, ownAcc.data(), ownVel.data(), n, ownDis.data());
                    } else {
                        for (std::size_t b = 0; b < ownBins; ++b) ownS[b] = h[b] * ownD[b];
                        seismic::realInverse(ownS.data(), n, ownDis.data());
                    }
                }
                if (transferDis) weighCarried(row, yd, d);
                weighMotion(row, ya, a, v, upward ? d : nullptr);
            }
        }
    }
    return worst;
}

void WaveField::warnIfWindowBound(int m, bool upward, const std::vector<int>& fresh, const std::vector<int>& all) {
    // The record as its statement gave it (an outcrop record's before the
    // deconvolution), with its quiet time.
    const std::vector<double>& acc = outcropRecord ? givenAcc : input_acc;
    const std::vector<double>& dis = outcropRecord ? givenDis : input_dis;
    if (acc.size() != static_cast<std::size_t>(_Ntime) || dis.size() != acc.size()) return;
    // The record without its quiet time, and as a compensation time t pads
    // it (as add_compensation_time does: floor(t / dt) zeros at each end).
    const std::ptrdiff_t pad = std::min(compensationSteps, _Ntime / 2);
    const std::vector<double> recordAcc(acc.begin() + pad, acc.end() - pad), recordDis(dis.begin() + pad, dis.end() - pad);
    const double samples = static_cast<double>(recordAcc.size());
    // The zeros a compensation time t puts at each end, and the record
    // padded with k zeros at each end weighed.
    const auto zerosOf = [&](double t) { return static_cast<std::int64_t>(std::floor(t / _time_step)); };
    const auto changeAt = [&](std::int64_t zeros, const std::vector<int>& rows) {
        const std::size_t k = static_cast<std::size_t>(zeros);
        std::vector<double> a(recordAcc.size() + 2 * k, 0.0), d(a.size(), 0.0);
        std::copy(recordAcc.begin(), recordAcc.end(), a.begin() + static_cast<std::ptrdiff_t>(k));
        std::copy(recordDis.begin(), recordDis.end(), d.begin() + static_cast<std::ptrdiff_t>(k));
        return windowChange(a, d, m, upward, rows, false);
    };
    // What the search weighed at each padding (every depth asked), each
    // padding weighed once.
    std::map<std::int64_t, double> weighed;
    const auto shareAt = [&](std::int64_t zeros) {
        const auto found = weighed.find(zeros);
        if (found != weighed.end()) return found->second;
        return weighed[zeros] = changeAt(zeros, all).share;
    };
    // The search tries lengths the transforms take quickly: the least at or
    // above a time's (the record's length keeps its parity).
    const bool odd = recordAcc.size() % 2 == 1;
    const auto quickZerosFrom = [&](std::int64_t zeros) {
        const std::int64_t length = seismic::smoothLength(static_cast<std::int64_t>(recordAcc.size()) + 2 * zeros, odd);
        return (length - static_cast<std::int64_t>(recordAcc.size())) / 2;
    };
    const auto quickZeros = [&](double t) { return quickZerosFrom(zerosOf(t)); };
    // The depths asked first are weighed with the record as it is; those
    // asked after a warning that named a time, under that time.
    const bool followUp = windowWarned;
    if (followUp && !(windowNamed > 0.0)) return;
    const std::int64_t fromZeros = followUp ? zerosOf(windowNamed) : zerosOf(compensationTime);
    const WindowChange change =
        followUp ? changeAt(fromZeros, fresh) : windowChange(acc, dis, m, upward, fresh, true);
    if (!(change.share > kWindowShare)) return;
    windowWarned = true;
    const double namedBefore = windowNamed;
    windowNamed = -1.0;
    // The search weighs every depth asked, within its bound, which grows
    // with the record.
    const double longestSamples = std::max(kLeastSearch, kSearchGrowth * static_cast<double>(_Ntime));
    const std::int64_t longestZeros = static_cast<std::int64_t>(std::floor((longestSamples - samples) / 2.0));
    const double longest = static_cast<double>(longestZeros) * _time_step;
    // The change falls as a ring decays over the transform's length: the
    // rate seen between two lengths gives the length it needs, tried, and
    // then narrowed.
    std::int64_t movedZeros = fromZeros, heldZeros = -1;
    double movedChange = change.share, heldAt = 0.0;
    const auto timeOf = [&](std::int64_t zeros) { return static_cast<double>(zeros) * _time_step; };
    // The first try: twice the time the change was seen at, and at least a
    // quarter of the record's length more (at least a zero more at each end:
    // a record of a few samples rings for many times its length).
    std::int64_t tryZeros = std::min(
        std::max(quickZeros(std::max(2.0 * timeOf(fromZeros), timeOf(fromZeros) + 0.25 * samples * _time_step)),
                 quickZerosFrom(fromZeros + 1)),
        longestZeros);
    for (int tries = 0; tries < 16 && tryZeros > movedZeros; ++tries) {
        const double at = shareAt(tryZeros);
        if (at <= kWindowShare) {
            heldZeros = tryZeros;
            heldAt = at;
            break;
        }
        const double rate = std::log(movedChange / at) / (2.0 * (timeOf(tryZeros) - timeOf(movedZeros)));
        movedZeros = tryZeros;
        movedChange = at;
        const double moved = timeOf(movedZeros);
        // Where the change did not fall between the two lengths (the ring's
        // echoes may land alike in both), the length is doubled.
        const double doubled = std::max(2.0 * moved, samples * _time_step);
        const double next =
            rate > 0.0 && std::isfinite(at)
                ? std::min(moved + 1.25 * std::log(at / kWindowShare) / (2.0 * rate), std::max(doubled, longest))
                : doubled;
        tryZeros = std::min(std::max(quickZeros(next), quickZerosFrom(movedZeros + 1)), longestZeros);
    }
    const double moved = timeOf(movedZeros);
    std::ostringstream s;
    s << "WARNING: wave field No " << tag << ": ";
    const std::string where = std::string("the ") + kSeriesNames[change.series] + " at " +
                              [&] {
                                  std::ostringstream depth;
                                  depth << soil_depth[static_cast<std::size_t>(change.row)];
                                  return depth.str();
                              }() +
                              " m";
    if (!followUp) {
        s << "its motions depend on the length of the record's transform (" << _Ntime * _time_step
          << " s: the record";
        if (compensationTime > 0.0)
            s << " and its add_compensation_time of " << compensationTime << " s at each end";
        s << "): where the transform is " << kLonger << " times as long or more, " << where;
        if (fresh.size() > 1) s << " (of the " << fresh.size() << " depths asked)";
        s << " moves by ";
    } else {
        s << "the motions of the depths asked after its warning of the record's transform's length depend on it "
             "under the add_compensation_time of "
          << namedBefore << " s named there: where the transform is " << kLonger << " times as long or more, "
          << where << " moves by ";
    }
    if (std::isfinite(change.share))
        s << "up to " << 100.0 * change.share << " % of its peak. ";
    else
        s << "more than its peak. ";
    if (heldZeros < 0) {
        const bool fell = std::isfinite(movedChange) && movedChange < change.share;
        if (fell) {
            s << "No add_compensation_time tried, up to " << moved << " s";
            if (movedZeros >= longestZeros) {
                s << " (the longest the search tries: the record padded to ";
                if (kSearchGrowth * static_cast<double>(_Ntime) >= kLeastSearch)
                    s << kSearchGrowth << " times its length with its quiet time)";
                else
                    s << static_cast<std::int64_t>(kLeastSearch) << " samples)";
            }
            s << ", holds the motions of the depths asked within " << 100.0 * kWindowShare
              << " % of their peaks; the change fell as the transform grew (to " << 100.0 * movedChange << " % at "
              << moved << " s): a longer one may hold them.";
        } else {
            s << "The change did not fall as the transform grew (";
            if (std::isfinite(movedChange))
                s << 100.0 * movedChange << " % of the peak";
            else
                s << "more than the peak";
            s << " at an add_compensation_time of " << moved
              << " s, the longest tried): no compensation time tried held the motions of the depths asked within "
              << 100.0 * kWindowShare << " % of their peaks.";
        }
        std::cerr << s.str() << std::endl;
        return;
    }
    // Narrowed where the logarithm of the change, falling about straight
    // with the length, crosses the bound (aimed a little past it, and
    // halfway where the change did not fall), to 5 % of the time.
    std::int64_t below = movedZeros;
    double belowChange = movedChange, heldChange = heldAt;
    for (int i = 0; i < 8 && heldZeros - below > heldZeros / 20; ++i) {
        double part = 0.5;
        if (std::isfinite(belowChange) && belowChange > heldChange && heldChange > 0.0)
            part = std::clamp(std::log(belowChange / kWindowShare) / std::log(belowChange / heldChange) * 1.05, 0.1, 0.95);
        const std::int64_t middle = quickZeros(timeOf(below) + part * (timeOf(heldZeros) - timeOf(below)));
        if (middle <= below || middle >= heldZeros) break;
        const double at = shareAt(middle);
        if (at <= kWindowShare) {
            heldZeros = middle;
            heldChange = at;
        } else {
            below = middle;
            belowChange = at;
        }
    }
    const double held = timeOf(heldZeros);
    // Named as it is printed (two digits, rounded up): the time a run given
    // that number pads with, and holds.
    const double digit = std::pow(10.0, std::floor(std::log10(held)) - 1.0);
    const auto printed = [](double value) {
        std::ostringstream text;
        text << value;
        return std::stod(text.str());
    };
    // A few of those numbers are tried, and more while the change keeps
    // falling: where it does not fall steadily with the length (a column
    // that hardly damps, its echoes landing anew at each length), none near
    // the held one may hold.
    constexpr int kPrintedTries = 5, kPrintedMost = 40;
    double steps = std::ceil(held / digit - 1e-9), named = printed(steps * digit);
    const double firstNamed = named;
    double lastTried = named, lastShare = std::numeric_limits<double>::infinity();
    int tried = 0;
    bool holds = false, steady = true;
    for (; tried < kPrintedMost; named = printed(++steps * digit)) {
        if (samples + 2.0 * static_cast<double>(zerosOf(named)) > longestSamples) break;
        const double at = shareAt(zerosOf(named));
        const bool fell = at < lastShare;
        ++tried;
        lastTried = named;
        lastShare = at;
        if (at <= kWindowShare) {
            holds = true;
            break;
        }
        if (tried >= kPrintedTries && !fell) {
            steady = false;
            break;
        }
    }
    if (!holds) {
        s << (steady ? "The change fell as the transform grew" : "The change does not fall steadily as the transform grows")
          << ": the motions of the depths asked came within " << 100.0 * kWindowShare
          << " % of their peaks at one length tried (the record padded with " << held << " s at each end), but ";
        if (tried == 0)
            s << "the least add_compensation_time printed from it, " << firstNamed
              << " s, pads the record past the longest the search tries";
        else
            s << "at no add_compensation_time tried from " << firstNamed << " s to " << lastTried << " s ("
              << 100.0 * lastShare << " % at " << lastTried << " s)";
        s << ": no compensation time is named" << (steady && tried > 0 ? "; a longer one may hold them." : ".");
        std::cerr << s.str() << std::endl;
        return;
    }
    windowNamed = named;
    s << "An add_compensation_time of at least " << named << " s holds the motions of "
      << (followUp ? "every depth asked" : "the depths asked") << " within " << 100.0 * kWindowShare
      << " % of their peaks: the column's ring has then died away before it wraps into the record's start.";
    std::cerr << s.str() << std::endl;
}

std::vector<WaveField::Complex> WaveField::fromRecord(const std::vector<double>& damp, const Complex* Tm,
                                                     const Complex* Upm, const std::vector<Complex>& inverse,
                                                     bool upward, const std::vector<double>& omega) const {
    if (!outcropRecord || Upm == nullptr) return inverse;
    const int count = static_cast<int>(inverse.size());
    const Complex Vrock(soil_Vs.back(), damp.back() * soil_Vs.back());
    std::vector<Complex> weigh(static_cast<std::size_t>(count));
    for (int b = 0; b < count; ++b) weigh[b] = recordFactor(Tm[b], Upm[b], inverse[b], omega[b], Vrock, upward);
    return weigh;
}

WaveField::Complex WaveField::recordFactor(const Complex& Tm, const Complex& Upm, const Complex& inverse,
                                           double omega, const Complex& Vrock, bool upward) const {
    if (!outcropRecord) return inverse;
    // The deconvolution multiplied the record by T(m) / (2 U(m) cos(k z)),
    // k the bedrock's wave number and z the record's depth below its free
    // surface (0 where zero: that frequency was dropped); the computation
    // then by T(j) / T(m) (or T(j) / U(m) upward). Their product from the
    // record to boundary j: T(j) / (2 U(m) cos(k z)), no division by T(m),
    // whose zeros the deconvolution's series carries already.
    const Complex outcrop = 2.0 * Upm * std::cos(omega / Vrock * outcropDepth);
    if (inverse == Complex(0.0, 0.0) || outcrop == Complex(0.0, 0.0)) return Complex(0.0, 0.0);
    return upward ? inverse * (Tm / outcrop) : Complex(1.0, 0.0) / outcrop;
}

std::vector<double> WaveField::amplificationAt(const std::vector<double>& damp, int m, bool upward,
                                               const std::vector<double>& omega) const {
    const int L = static_cast<int>(soil_Vs.size()), count = static_cast<int>(omega.size());
    constexpr double unbounded = std::numeric_limits<double>::infinity();
    seismic::ComplexTable T, Up;
    const bool withUp = upward || outcropRecord;
    transferAt(damp, omega, T, withUp ? &Up : nullptr);
    const seismic::ComplexTable& reference = upward ? Up : T;
    std::vector<Complex> inverse(static_cast<std::size_t>(count));
    std::vector<double> largest(static_cast<std::size_t>(count), 0.0);
    for (int i = 0; i < count; ++i) {
        if (reference(m, i) == Complex(0.0, 0.0))
            largest[i] = unbounded;
        else
            inverse[i] = Complex(1.0, 0.0) / reference(m, i);
    }
    const std::vector<Complex> weigh = fromRecord(damp, T.row(m), withUp ? Up.row(m) : nullptr, inverse, upward, omega);
    // The largest squared modulus, its root taken once.
    std::vector<double> square(static_cast<std::size_t>(count), 0.0);
    for (int j = 0; j < L; ++j)
        for (int i = 0; i < count; ++i) {
            const double a = std::norm(T(j, i) * weigh[i]);
            square[i] = std::isnan(a) ? unbounded : std::max(square[i], a);
        }
    for (int i = 0; i < count; ++i) largest[i] = std::max(largest[i], std::sqrt(square[i]));
    return largest;
}

namespace {

// The transfer from a record is told where it passes this many times.
constexpr double kAmplificationBound = 1e3;
// Past this the transfer is told without bound: its value at the motion
// depth is then within the error of its own phases (the layers' phases
// carry the 12 digits of the member pi), and a frequency's amplitude
// outside the record's band is weighed as amplified this much.
constexpr double kWithoutBound = 1e12;
// The record's band holds its amplitudes of at least this share of its
// largest.
constexpr double kBandEdge = 0.01;

}  // namespace

std::vector<WaveField::Amplified> WaveField::amplifiedFrequencies(const std::vector<double>& damp, int m,
                                                                  bool upward, const std::vector<double>& grid,
                                                                  const RecordContent& record) const {
    std::vector<Amplified> told;
    if (record.low < 0) return told;
    const int bins = _Ntime / 2 + 1;
    std::vector<double> a = grid.empty() ? amplificationAt(damp, m, upward, binFrequencies()) : grid;
    for (double& value : a)
        if (std::isnan(value)) value = std::numeric_limits<double>::infinity();
    const auto inBand = [&](double bin) { return bin >= record.low && bin <= record.high; };
    // Outside the band a frequency counts where the record's amplitude
    // there, amplified, reaches what the bound makes of the band's edge.
    const double least = kBandEdge * kAmplificationBound * record.largest;
    const auto counts = [&](double bin, double times, double content) {
        return times > kAmplificationBound && (inBand(bin) || std::min(times, kWithoutBound) * content >= least);
    };
    for (int b = 0; b < bins; ++b)
        if (counts(b, a[b], record.modulus[b]))
            told.push_back({static_cast<double>(b), a[b], record.modulus[b], false, !inBand(b)});

    // The peaks between two bins: from every bin whose amplification passes
    // its neighbours', nine points of the bracket of its neighbours a round,
    // the best one's neighbours the next bracket, until the peak is without
    // bound, flat at the bracket's scale or at the doubles' resolution.
    struct Search {
        double lo, hi, bin, times;
    };
    std::vector<Search> searches;
    // A peak between two bins shows at them: its flanks fall off no faster
    // than a resonance's, so that a bin flat with its neighbours (the
    // reference's own 1 where nothing else is larger) holds none.
    for (int b = 0; b < bins; ++b) {
        const bool above = (b == 0 || a[b] > a[b - 1]) && (b + 1 == bins || a[b] >= a[b + 1]);
        const int lo = std::max(b - 1, 0), hi = std::min(b + 1, bins - 1);
        if (!above || !(a[b] < kWithoutBound) || lo == hi ||
            a[b] - std::min(a[lo], a[hi]) <= 1e-9 * a[b])
            continue;
        double content = 0.0;
        for (int k = lo; k <= hi; ++k) content = std::max(content, record.modulus[k]);
        if ((hi >= record.low && lo <= record.high) || kWithoutBound * content >= least)
            searches.push_back({static_cast<double>(lo), static_cast<double>(hi), static_cast<double>(b), a[b]});
    }
    constexpr int points = 9;
    constexpr double resolution = 8.0 * std::numeric_limits<double>::epsilon();
    std::vector<std::size_t> open(searches.size());
    for (std::size_t k = 0; k < open.size(); ++k) open[k] = k;
    std::vector<double> omega;
    for (int round = 0; round < 64 && !open.empty(); ++round) {
        omega.clear();
        for (std::size_t k : open)
            for (int i = 0; i < points; ++i) {
                const Search& s = searches[k];
                const double bin = s.lo + (s.hi - s.lo) * i / (points - 1);
                omega.push_back((pi + pi) * ((bin / static_cast<double>(_Ntime)) * sampling_frequency));
            }
        const std::vector<double> value = amplificationAt(damp, m, upward, omega);
        std::vector<std::size_t> still;
        for (std::size_t o = 0; o < open.size(); ++o) {
            Search& s = searches[open[o]];
            const double* v = value.data() + o * points;
            const auto at = [&](int i) { return std::isnan(v[i]) ? std::numeric_limits<double>::infinity() : v[i]; };
            int best = 0;
            for (int i = 1; i < points; ++i)
                if (at(i) > at(best)) best = i;
            const double step = (s.hi - s.lo) / (points - 1), bin = s.lo + step * best;
            if (at(best) > s.times) {
                s.times = at(best);
                s.bin = bin;
            }
            const double nearby = std::min(at(std::max(best - 1, 0)), at(std::min(best + 1, points - 1)));
            const double lo = best > 0 ? bin - step : s.lo, hi = best < points - 1 ? bin + step : s.hi;
            s.lo = lo;
            s.hi = hi;
            const bool flat = at(best) - nearby <= 1e-9 * at(best);
            if (s.times < kWithoutBound && !flat && hi - lo > resolution * std::max(1.0, bin)) still.push_back(open[o]);
        }
        open.swap(still);
    }
    for (const Search& s : searches) {
        // A peak on a bin is the bin's, told above.
        if (std::fabs(s.bin - std::round(s.bin)) <= 1e-9) continue;
        const int below = std::min(static_cast<int>(std::floor(s.bin)), bins - 2);
        const double content = std::max(record.modulus[below], record.modulus[below + 1]);
        if (counts(s.bin, s.times, content)) told.push_back({s.bin, s.times, content, true, !inBand(s.bin)});
    }
    std::sort(told.begin(), told.end(), [](const Amplified& x, const Amplified& y) { return x.bin < y.bin; });
    // Two brackets may close on one peak.
    told.erase(std::unique(told.begin(), told.end(),
                           [](const Amplified& x, const Amplified& y) {
                               return x.between && y.between && std::fabs(x.bin - y.bin) <= 1e-6;
                           }),
               told.end());
    return told;
}

void WaveField::warnIfIllConditioned(const std::vector<double>& amplification, const RecordContent& record, int m,
                                     bool upward) {
    const std::vector<Amplified> flagged = amplifiedFrequencies(soil_damp, m, upward, amplification, record);
    if (flagged.empty()) return;
    conditioningWarned = true;
    const double bound = kAmplificationBound;
    const double df = sampling_frequency / _Ntime;
    std::ostringstream s;
    s << "WARNING: wave field No " << tag << ": the transfer from ";
    if (outcropRecord) {
        s << "its record, the motion of outcropping bedrock ";
        if (outcropDepth > 0.0)
            s << outcropDepth << " m below its free surface";
        else
            s << "at its surface";
        s << " (equivalent_rock_outcropping),";
    } else
        s << "the motion depth " << motion_depth << " m";
    s << " to the other depths amplifies the record more than " << bound << " times at ";
    // Told: the six frequencies whose amplitude the transfer makes largest,
    // in order of frequency.
    std::vector<std::size_t> shown(flagged.size());
    for (std::size_t i = 0; i < shown.size(); ++i) shown[i] = i;
    const auto made = [&](std::size_t i) { return std::min(flagged[i].times, kWithoutBound) * flagged[i].content; };
    if (shown.size() > 6) {
        std::stable_sort(shown.begin(), shown.end(), [&](std::size_t x, std::size_t y) { return made(x) > made(y); });
        shown.resize(6);
        std::sort(shown.begin(), shown.end());
    }
    bool between = false, outside = false;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const Amplified& f = flagged[shown[i]];
        s << (i == 0 ? "" : (i + 1 == shown.size() && shown.size() == flagged.size() ? " and " : ", "))
          << f.bin * df << " Hz (";
        if (f.times < kWithoutBound)
            s << f.times << " times";
        else
            s << "without bound";
        if (f.between) s << ", between two frequencies of the record's transform";
        if (f.outside) s << ", where the record holds " << f.content / record.largest << " of its largest amplitude";
        s << ")";
        between = between || f.between;
        outside = outside || f.outside;
    }
    if (flagged.size() > shown.size()) s << " and " << flagged.size() - shown.size() << " other frequencies";
    if (outside)
        s << ", the record's band being " << record.low * df << " to " << record.high * df << " Hz: ";
    else
        s << ", within the record's band of " << record.low * df << " to " << record.high * df << " Hz: ";
    // Why: a division by a transfer value near zero (the record of a depth
    // where the column, or the bedrock below its free surface, stands still
    // at those frequencies), or an outcrop record's column resonating.
    const Amplified& first = flagged[shown.front()];
    const Complex Vrock(soil_Vs.back(), soil_damp.back() * soil_Vs.back());
    const double atDepth =
        std::abs(std::cos((pi + pi) * (first.bin / _Ntime * sampling_frequency) / Vrock * outcropDepth));
    if (!outcropRecord)
        s << "there the motions are the record's round-off amplified (an undamped column carried back from a depth "
             "divides by a transfer value near zero at its resonances). ";
    else if (outcropDepth > 0.0 && atDepth * atDepth * std::min(first.times, kWithoutBound) < 1.0)
        // The transfer there is the column's from the outcrop times 1 /
        // |cos(k z)|: told as that division where it is the larger factor.
        s << "there the motions are the record's round-off amplified (a record below the free surface of bedrock "
             "that damps little or nothing is divided by cos(2 pi f z / Vs), near zero where the depth z is an odd "
             "number of quarter waves). ";
    else
        s << "the column resonates over its bedrock there, and its motions grow by as much with whatever the record "
             "holds at those frequencies, its rounding too. ";
    if (between)
        s << "Between two frequencies of the transform the motions take the transfer where the transform's "
             "frequencies fall, which moves with the record's length (its add_compensation_time too): there they "
             "change with it. ";
    // The least damping ratio, given to every layer and the half-space where
    // theirs is smaller, under which no frequency is told; damping tames a
    // resonance and makes a deconvolution grow, so it is sought only where
    // the largest tried damping helps.
    auto tamedBy = [&](double floor) {
        std::vector<double> damp = soil_damp;
        for (double& value : damp) value = std::max(value, floor);
        return amplifiedFrequencies(damp, m, upward, {}, record).empty();
    };
    const double largestTried = 0.3;
    if (tamedBy(largestTried)) {
        double tame = largestTried, wild = 0.0;
        for (int i = 0; i < 40 && tame - wild > 1e-3 * tame; ++i) {
            const double middle = wild > 0.0 ? std::sqrt(wild * tame) : 0.5 * tame;
            (tamedBy(middle) ? tame : wild) = middle;
            if (wild == 0.0 && tame < 1e-6) break;
        }
        s << "A damping ratio of at least " << tame << " in every layer and the half-space keeps it below " << bound
          << " (the profile's smallest is " << *std::min_element(soil_damp.begin(), soil_damp.end())
          << "); or take those frequencies out of the record.";
    } else {
        s << "No damping ratio up to " << largestTried << " keeps it below " << bound
          << " (the motion grows with the damping on its way down): take those frequencies out of the record, or "
             "give the motion at a shallower depth.";
    }
    std::cerr << s.str() << std::endl;
}

int WaveField::depth2layer(double depth) {
    const double x = std::fabs(depth);
    int k = findBoundary(x);
    bool inserted = false;
    if (k < 0) {
        if (add_compute_depth(x) < 0) return -1;
        inserted = true;
        k = findBoundary(x);
    }
    // A new boundary needs a new computation, and so do rows computed before
    // an earlier insertion: they belong to other depths.
    if ((inserted || (resultsStale && !acc_by_depth.empty())) && compute() < 0) return -1;
    return k;
}

int WaveField::deconvolution2bedrock() {
    if (checkProfile() < 0 || checkMotion("deconvolution2bedrock") < 0) return -1;
    const int L = static_cast<int>(soil_Vs.size()), n = _Ntime, bins = n / 2 + 1;
    // The record is the motion at depth z below the free surface of a
    // half-space of the bedrock's material: 2 A cos(k z), A the amplitude of
    // the incident (up-going) wave at that surface. The same incident wave
    // arrives at the top of the real half-space, where the layers above
    // reflect it: the motion there is T(top) A / U(top). The top is where
    // the bedrock begins: a depth computed within it (the record's own,
    // deeper than the soil) splits it at a boundary of the bedrock's
    // material, where the incident wave has travelled further.
    int top = L - 1;
    while (top > 0 && soil_Vs[top - 1] == soil_Vs.back() && soil_rho[top - 1] == soil_rho.back() &&
           soil_damp[top - 1] == soil_damp.back())
        --top;
    const double z = std::fabs(motion_depth) <= dbl_min ? 0.0 : motion_depth;
    const Complex Vrock(soil_Vs.back(), soil_damp.back() * soil_Vs.back());

    // The total and up-going amplitudes at the top of the half-space alone.
    std::vector<Complex> total(static_cast<std::size_t>(bins)), up(static_cast<std::size_t>(bins));
    propagate(sampling_frequency, n, soil_Vs, soil_rho, soil_damp, soil_thick,
              [&](int j, const std::vector<Complex>& U, const std::vector<Complex>& D) {
                  if (j < top) return true;
                  for (int b = 0; b < bins; ++b) {
                      total[b] = U[b] + D[b];
                      up[b] = U[b];
                  }
                  return false;
              });
    std::vector<Complex> outcrop(static_cast<std::size_t>(bins));
    for (int b = 0; b < bins; ++b)
        outcrop[b] = 2.0 * up[b] * std::cos(circularFrequency(b, n, sampling_frequency) / Vrock * z);
    const std::vector<Complex> inverse = inverseReference(outcrop.data(), bins, "deconvolution2bedrock");

    // The record as given, for the check of the transform's length.
    givenAcc = input_acc;
    givenDis = input_dis;
    std::vector<Complex> S(static_cast<std::size_t>(bins));
    for (std::vector<double>* series : {&input_acc, &input_dis}) {
        seismic::realForward(series->data(), n, S.data());
        // What the record holds, as given.
        if (series == &input_acc) describeRecord(S, given.modulus, given.largest, given.low, given.high);
        for (int b = 0; b < bins; ++b) S[b] = (total[b] * inverse[b]) * S[b];
        seismic::realInverse(S.data(), n, series->data());
    }
    outcropRecord = true;
    outcropDepth = z;
    givenBandSamples = n;
    motion_depth = soil_depth[static_cast<std::size_t>(top)];
    resultsStale = true;
    return 1;
}

int WaveField::check_transfer() {
    const std::size_t L = soil_Vs.size();
    if (L < 2 || soil_rho.size() != L || soil_damp.size() != L || soil_thick.size() + 1 != L || _Ntime < 2 ||
        !(_time_step > 0.0))
        return 1;
    const int h = _Ntime / 2;
    int beyond = -1, bin = -1;
    const auto finite = [](const Complex& z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); };
    propagate(sampling_frequency, _Ntime, soil_Vs, soil_rho, soil_damp, soil_thick,
              [&](int j, const std::vector<Complex>& U, const std::vector<Complex>& D) {
                  for (int b = 0; b <= h; ++b)
                      if (!finite(U[b]) || !finite(D[b])) {
                          beyond = j;
                          bin = b;
                          return false;
                      }
                  return true;
              });
    if (beyond < 0) return 1;
    // The amplitudes pass the doubles across the layer above boundary
    // `beyond`: the row of the profile that holds it.
    const std::size_t layer = static_cast<std::size_t>(beyond) - 1;
    const double top = soil_depth[layer], bottom = soil_depth[static_cast<std::size_t>(beyond)];
    std::size_t row = 0;
    while (row + 1 < givenDepths.size() && givenDepths[row + 1] <= top + depthTolerance) ++row;
    const bool halfSpace = row + 1 >= givenDepths.size();
    // What grows them: the damping of each layer, by exp(omega xi h / (Vs
    // (1 + xi^2))) across it on their way down, and each boundary, by up to
    // (1 + r) / 2 for a ratio r of the impedances rho Vs above and below it.
    const double omega = circularFrequency(bin, _Ntime, sampling_frequency);
    double exponent = 0.0, ratio = 1.0;
    for (std::size_t k = 0; k <= layer; ++k) {
        const double xi = soil_damp[k];
        exponent += omega * xi * soil_thick[k] / (soil_Vs[k] * (1.0 + xi * xi));
        ratio = std::max(ratio, soil_rho[k] * soil_Vs[k] / (soil_rho[k + 1] * soil_Vs[k + 1]));
    }
    const number_file::LineNumber line = profileGiven.taken ? profileGiven.lineOf(row, 0) : 0;
    std::cerr << "Error: (add wave field) ";
    if (line > 0) std::cerr << "file \"" << profileGiven.file << "\", line " << line << ": ";
    std::cerr << (halfSpace ? "the half-space" : "layer " + std::to_string(row + 1)) << " (row " << row + 1
              << ") of the soil profile of wave field No " << tag << ": the waves of " << bin * sampling_frequency / _Ntime
              << " Hz (a frequency of the record's transform), carried from the surface down through the layers, pass "
                 "the largest number a double holds (1.8e308) within it, above the depth of "
              << bottom << " m: the layers' transfer cannot be formed, and no motion of the field can be computed. ";
    std::cerr << "Their damping grows them by exp(2 pi f xi h / (Vs (1 + xi^2))) across each layer (f the "
                 "frequency, xi the damping ratio, h the thickness), by exp("
              << exponent << ") across the " << layer + 1 << (layer == 0 ? " layer" : " layers")
              << " down to there, and each boundary by up to (1 + r) / 2 where the impedance rho Vs above it is r "
                 "times the one below (r up to "
              << ratio << " there). ";
    std::cerr << "Check the profile's rows and the units of its columns; the wave field has no soil profile."
              << std::endl;
    for (std::vector<double>* column : {&soil_Vs, &soil_rho, &soil_damp, &soil_thick, &soil_depth, &givenDepths})
        column->clear();
    resultsStale = true;
    return -1;
}

// ---------------------------------------------------------------- results

std::span<const double> WaveField::rowAtDepth(seismic::SeriesTable& table, double depth, const char* accessor) {
    if (table.empty()) emptyResultsMessage(accessor);
    const int k = depth2layer(depth);
    if (k < 0 || k >= table.rowCount()) return {};
    return {table.row(k), static_cast<std::size_t>(table.colCount())};
}

std::vector<double> WaveField::windowAtDepth(seismic::SeriesTable& table, double depth, std::uint64_t start,
                                             std::uint64_t count, const char* accessor) {
    const std::span<const double> series = rowAtDepth(table, depth, accessor);
    if (series.empty()) return {};
    std::vector<double> window(count, 0.0);
    const std::uint64_t L = series.size();
    for (std::uint64_t j = 0; j < count && start < L && j < L - start; ++j) window[j] = series[start + j];
    return window;
}

std::span<const double> WaveField::get_acc_by_depth(double depth) {
    return rowAtDepth(acc_by_depth, depth, "get_acc_by_depth");
}
std::span<const double> WaveField::get_vel_by_depth(double depth) {
    return rowAtDepth(vel_by_depth, depth, "get_vel_by_depth");
}
std::span<const double> WaveField::get_dis_by_depth(double depth) {
    return rowAtDepth(dis_by_depth, depth, "get_dis_by_depth");
}
std::span<const double> WaveField::get_acc_freq_by_depth(double depth) {
    return rowAtDepth(acc_freq_by_depth, depth, "get_acc_freq_by_depth");
}
std::span<const double> WaveField::get_vel_freq_by_depth(double depth) {
    return rowAtDepth(vel_freq_by_depth, depth, "get_vel_freq_by_depth");
}
std::span<const double> WaveField::get_dis_freq_by_depth(double depth) {
    return rowAtDepth(dis_freq_by_depth, depth, "get_dis_freq_by_depth");
}
std::vector<double> WaveField::get_acc_by_depth(double depth, std::uint64_t start, std::uint64_t count) {
    return windowAtDepth(acc_by_depth, depth, start, count, "get_acc_by_depth");
}
std::vector<double> WaveField::get_vel_by_depth(double depth, std::uint64_t start, std::uint64_t count) {
    return windowAtDepth(vel_by_depth, depth, start, count, "get_vel_by_depth");
}
std::vector<double> WaveField::get_dis_by_depth(double depth, std::uint64_t start, std::uint64_t count) {
    return windowAtDepth(dis_by_depth, depth, start, count, "get_dis_by_depth");
}

const std::vector<double>& WaveField::get_times() const {
    if (times.empty()) emptyResultsMessage("get_times");
    return times;
}

const std::vector<double>& WaveField::get_freqs() const {
    if (freqs.empty()) emptyResultsMessage("get_freqs");
    return freqs;
}

std::pair<std::vector<double>, std::vector<double>> WaveField::time2freq(double dt, const std::vector<double>& s) {
    auto result = seismic::time2freq(dt, s, "WaveField");
    freqs = result.first;
    return result;
}

int WaveField::write_wave_at_depth(double depth, std::string baseName) {
    const double x = std::fabs(depth);
    const std::span<const double> acc = get_acc_by_depth(x);
    const std::vector<double> a(acc.begin(), acc.end());
    const std::span<const double> vel = get_vel_by_depth(x);
    const std::vector<double> v(vel.begin(), vel.end());
    const std::span<const double> dis = get_dis_by_depth(x);
    const std::vector<double> d(dis.begin(), dis.end());
    if (a.size() != times.size() || v.size() != times.size() || d.size() != times.size()) {
        std::cerr << "Error: (generate wave propagation results) wave field No " << tag << " has no motion at depth "
                  << x << "; no file written." << std::endl;
        return -1;
    }
    // Far below the column the up-going wave, damped on its way up, is
    // beyond any double there: the transfer ratios overflow to NaN.
    const auto finite = [](const std::vector<double>& s) {
        return std::all_of(s.begin(), s.end(), [](double value) { return std::isfinite(value); });
    };
    if (!finite(a) || !finite(v) || !finite(d)) {
        std::cerr << "Error: (generate wave propagation results) wave field No " << tag << ": the motion at depth " << x
                  << " m is not a finite number (the wave is out of range of a double that deep); no file written."
                  << std::endl;
        return -1;
    }
    std::ostringstream depthText;
    depthText.precision(5);
    depthText << x;
    const std::string stem = baseName + "_at_depth_" + depthText.str();
    int result = 1;
    if (write_series_to_file(times, a, stem + "_acc.txt") < 0) result = -1;
    if (write_series_to_file(times, v, stem + "_vel.txt") < 0) result = -1;
    if (write_series_to_file(times, d, stem + "_dis.txt") < 0) result = -1;
    return result;
}

// ---------------------------------------------------------------- restart

namespace {
const char* const sequenceLabels[8] = {"soil_Vs", "soil_rho",  "soil_damp", "soil_thick",
                                       "soil_depth", "times", "input_acc", "input_dis"};
}

int WaveField::sendSelf(int commitTag, Channel& channel) { return sendRecord(*this, commitTag, channel); }

int WaveField::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) {
    return receiveRecord(*this, commitTag, channel, broker);
}

void WaveField::record(RecordIO& r) {
    const bool sending = r.sending();
    const char* direction = sending ? "WARNING WaveField::sendSelf() - " : "WARNING WaveField::receiveSelf() - ";
    int readTag = tag, steps = _Ntime;
    double step = _time_step, depth = motion_depth, end = end_time, frequency = sampling_frequency;
    r.failingWith(direction + std::to_string(tag) + (sending ? " failed to send combined_data \n" : " failed to receive combined_data \n"))
        .doubles(Wrap::no, readTag, step, depth, end, frequency, steps);
    std::vector<double>* sequences[8] = {&soil_Vs, &soil_rho, &soil_damp, &soil_thick,
                                         &soil_depth, &times, &input_acc, &input_dis};
    int sizes[8];
    for (int i = 0; i < 8; ++i) sizes[i] = static_cast<int>(sequences[i]->size());
    // The later messages name the tag the record holds.
    const std::string sizeFault =
        direction + std::to_string(readTag) + (sending ? " failed to send size_data \n" : " failed to receive size_data \n");
    r.failingWith(sizeFault).ints(sizes);
    // A damaged count must not size storage beyond what the record holds.
    for (int i = 0; i < 8 && !sending && r.ok(); ++i)
        if (!r.channel().canHoldDoubles(sizes[i])) r.refuse(sizeFault.c_str());
    std::vector<double> read[8];
    for (int i = 0; i < 8 && r.ok(); ++i) {
        r.failingWith(direction + std::to_string(readTag) + (sending ? " failed to send " : " failed to receive ") +
                      sequenceLabels[i] + " \n" +
                      (sending ? "WaveField::sendSelf failed to send \n" : "WaveField::receiveSelf failed to receive \n"));
        if (sending) {
            // A sequence goes as a vector wrapping its values, an empty one as
            // a vector of none.
            Vector wrapped(sequences[i]->data(), static_cast<int>(sequences[i]->size()));
            r.vector(wrapped);
        } else {
            Vector values(sizes[i]);
            r.vector(values);
            read[i].assign(values.getData(), values.getData() + values.size());
        }
    }
    if (sending || !r.ok()) return;
    tag = readTag;
    _time_step = step;
    motion_depth = depth;
    end_time = end;
    sampling_frequency = frequency;
    _Ntime = steps;
    for (int i = 0; i < 8; ++i) *sequences[i] = std::move(read[i]);
    resultsStale = true;
    // The record holds the input motion in the form the computation takes
    // (an outcrop record already carried to the top of the half-space), not
    // as its statement gave it: the run that wrote the record weighed the
    // transfer from the record as given, and warned there where it had to.
    outcropRecord = false;
    givenBandSamples = 0;
    conditioningWarned = true;
    windowChecked = true;
}
