#include "seismic/Signal.h"

#include <fftw3.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>

namespace seismic {

namespace {

static_assert(sizeof(Complex) == sizeof(fftw_complex), "std::complex<double> and fftw_complex share one layout");

fftw_complex* raw(Complex* x) { return reinterpret_cast<fftw_complex*>(x); }

// The kinds of transform the routines use; each length gets one plan of each
// kind it is asked for. Plans are made without alignment assumptions, so that
// they run on any caller's arrays of their length (in place for the complex
// transforms, out of place for the real ones).
enum class Kind { Forward, Backward, RealForward, RealInverse };

class PlanCache {
public:
    PlanCache() = default;
    PlanCache(const PlanCache&) = delete;
    PlanCache& operator=(const PlanCache&) = delete;
    ~PlanCache() {
        for (auto& entry : plans) fftw_destroy_plan(entry.second);
    }

    fftw_plan get(Kind kind, int n) {
        auto found = plans.find({kind, n});
        if (found != plans.end()) return found->second;
        // FFTW_ESTIMATE plans without running trial transforms, so the
        // scratch arrays are never read or written here.
        const unsigned flags = FFTW_ESTIMATE | FFTW_UNALIGNED;
        std::vector<Complex> a(static_cast<std::size_t>(n) + 1), b(static_cast<std::size_t>(n) + 1);
        std::vector<double> r(static_cast<std::size_t>(n) + 1);
        fftw_plan plan = nullptr;
        switch (kind) {
            case Kind::Forward: plan = fftw_plan_dft_1d(n, raw(a.data()), raw(a.data()), FFTW_FORWARD, flags); break;
            case Kind::Backward: plan = fftw_plan_dft_1d(n, raw(a.data()), raw(a.data()), FFTW_BACKWARD, flags); break;
            case Kind::RealForward: plan = fftw_plan_dft_r2c_1d(n, r.data(), raw(b.data()), flags); break;
            case Kind::RealInverse: plan = fftw_plan_dft_c2r_1d(n, raw(b.data()), r.data(), flags); break;
        }
        plans.emplace(std::make_pair(kind, n), plan);
        return plan;
    }

private:
    std::map<std::pair<Kind, int>, fftw_plan> plans;
};

PlanCache& cache() {
    static PlanCache plans;
    return plans;
}

}  // namespace

void fft(std::vector<Complex>& x) {
    const int n = static_cast<int>(x.size());
    if (n == 0) return;
    fftw_execute_dft(cache().get(Kind::Forward, n), raw(x.data()), raw(x.data()));
}

void ifft_inner(std::vector<Complex>& X) {
    const int n = static_cast<int>(X.size());
    if (n == 0) return;
    fftw_execute_dft(cache().get(Kind::Backward, n), raw(X.data()), raw(X.data()));
}

void ifft(std::vector<Complex>& X) {
    ifft_inner(X);
    const double n = static_cast<double>(X.size());
    for (Complex& value : X) value = Complex(value.real() / n, value.imag() / n);
}

void realForward(const double* in, int n, Complex* out) {
    if (n <= 0) return;
    // The real-input plan reads its input without changing it.
    fftw_execute_dft_r2c(cache().get(Kind::RealForward, n), const_cast<double*>(in), raw(out));
}

void realInverse(Complex* half, int n, double* out) {
    if (n <= 0) return;
    fftw_execute_dft_c2r(cache().get(Kind::RealInverse, n), raw(half), out);
    const double scale = static_cast<double>(n);
    for (int i = 0; i < n; ++i) out[i] /= scale;
}

void amplitudeSpectrum(const double* s, int n, double* amplitudes) {
    if (n <= 0) return;
    const int h = n / 2;
    std::vector<Complex> X(static_cast<std::size_t>(h) + 1);
    realForward(s, n, X.data());
    const double length = static_cast<double>(n);
    for (int k = 0; k <= h; ++k) {
        const double a = std::abs(X[k]) / length;
        amplitudes[k] = (k > 0 && k < h) ? 2.0 * a : a;
    }
}

std::pair<std::vector<double>, std::vector<double>> time2freq(double dt, const std::vector<double>& s,
                                                              const char* owner) {
    const int n = static_cast<int>(s.size());
    if (n < 2 || dt == 0.0)
        std::cerr << "ERROR !! in " << owner << "::time2freq Input series is too short or dt is zero" << std::endl;
    if (n == 0) return {};
    const int h = n / 2;
    std::vector<double> frequencies(static_cast<std::size_t>(h) + 1), amplitudes(static_cast<std::size_t>(h) + 1);
    for (int k = 0; k <= h; ++k) frequencies[k] = k / (n * dt);
    amplitudeSpectrum(s.data(), n, amplitudes.data());
    return {std::move(frequencies), std::move(amplitudes)};
}

void integrateVelocity(double dt, const double* a, int n, double* v) {
    if (n <= 0) return;
    v[0] = 0.0;
    for (int i = 0; i + 1 < n; ++i) v[i + 1] = dt * a[i] + v[i];
}

void integrateDisplacement(double dt, const double* a, const double* v, int n, double* d) {
    if (n <= 0) return;
    d[0] = 0.0;
    for (int i = 0; i + 1 < n; ++i) d[i + 1] = (dt * v[i] + d[i]) + ((0.5 * a[i]) * dt) * dt;
}

std::vector<double> integrate_vel(double dt, const std::vector<double>& a, const char* owner) {
    if (a.empty() || dt == 0.0)
        std::cerr << "ERROR !! in " << owner << "::integrate_vel Input acc is empty() or dt is zero" << std::endl;
    std::vector<double> v(a.size());
    integrateVelocity(dt, a.data(), static_cast<int>(a.size()), v.data());
    return v;
}

std::vector<double> integrate_dis(double dt, const std::vector<double>& a, const std::vector<double>& v,
                                  const char* owner) {
    if (v.empty() || dt == 0.0)
        std::cerr << "ERROR !! in " << owner << "::integrate_dis Input vel is empty() or dt is zero" << std::endl;
    std::vector<double> d(v.size());
    integrateDisplacement(dt, a.data(), v.data(), static_cast<int>(v.size()), d.data());
    return d;
}

std::string removeComments(std::string text) {
    std::string out;
    out.reserve(text.size());
    bool inLine = false, inBlock = false;
    const std::size_t n = text.size();
    // The character after the last one reads as the terminating zero.
    auto at = [&](std::size_t i) { return i < n ? text[i] : '\0'; };
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (inLine) {
            if (c == '\n') inLine = false;
            ++i;
        } else if (inBlock) {
            if (c == '*' && at(i + 1) == '/') {
                inBlock = false;
                i += 2;
            } else {
                ++i;
            }
        } else if (c == '/' && at(i + 1) == '/') {
            inLine = true;
            i += 2;
        } else if (c == '/' && at(i + 1) == '*') {
            inBlock = true;
            i += 2;
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

bool readNumbers(const std::string& fileName, std::vector<double>& numbers) {
    std::ifstream file(fileName);
    if (!file.is_open()) return false;
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::istringstream stream(removeComments(text));
    numbers.clear();
    double value = 0.0;
    while (stream >> value) numbers.push_back(value);
    return true;
}

int write_series_to_file(const std::vector<double>& t, const double* s, const std::string& fileName,
                         const char* owner) {
    std::ofstream file(fileName, std::ios::out | std::ios::trunc);
    if (!file.is_open()) {
        std::cerr << "ERROR!!! " << owner << "::write_series_to_file - could not create file " << fileName
                  << std::endl;
        return -1;
    }
    for (std::size_t i = 0; i < t.size(); ++i) file << t[i] << " \t " << s[i] << '\n';
    file.flush();
    if (!file) {
        std::cerr << "ERROR!!! " << owner << "::write_series_to_file - could not write file " << fileName
                  << std::endl;
        return -1;
    }
    return 1;
}

}  // namespace seismic
