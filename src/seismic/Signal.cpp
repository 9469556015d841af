#include "seismic/Signal.h"

#include "domain/Gravity.h"
#include "domain/patterns/NumberFile.h"
#include "numerics/TextFile.h"

#include <fftw3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <utility>

namespace seismic {

std::string statementOf(const char* owner) {
    return std::string(owner) == "InclinePlaneWaveField" ? "add wave field type Inclined_Plane_Wave" : "add wave field";
}

namespace {

static_assert(sizeof(Complex) == sizeof(fftw_complex), "std::complex<double> and fftw_complex share one layout");

fftw_complex* raw(Complex* x) { return reinterpret_cast<fftw_complex*>(x); }

// A file's name as the messages give it, in quotes: a name with blanks
// reads as one name.
std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// A value as the file gave it: the shortest text that reads back to it
// (1e-320, not 9.99989e-321, nor 0).
std::string asGiven(double value) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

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
        // They are taken from the allocator untouched (no page of them is
        // made), as large as the kind's transform reads and writes.
        const unsigned flags = FFTW_ESTIMATE | FFTW_UNALIGNED;
        const bool real = kind == Kind::RealForward || kind == Kind::RealInverse;
        const std::size_t complexCount = real ? static_cast<std::size_t>(n) / 2 + 1 : static_cast<std::size_t>(n);
        struct Scratch {
            void* block;
            explicit Scratch(std::size_t bytes) : block(fftw_malloc(bytes)) {}
            ~Scratch() { fftw_free(block); }
            Scratch(const Scratch&) = delete;
            Scratch& operator=(const Scratch&) = delete;
        };
        Scratch complexScratch(complexCount * sizeof(fftw_complex));
        Scratch realScratch(real ? static_cast<std::size_t>(n) * sizeof(double) : 0);
        fftw_complex* c = static_cast<fftw_complex*>(complexScratch.block);
        double* r = static_cast<double*>(realScratch.block);
        fftw_plan plan = nullptr;
        switch (kind) {
            case Kind::Forward: plan = fftw_plan_dft_1d(n, c, c, FFTW_FORWARD, flags); break;
            case Kind::Backward: plan = fftw_plan_dft_1d(n, c, c, FFTW_BACKWARD, flags); break;
            case Kind::RealForward: plan = fftw_plan_dft_r2c_1d(n, r, c, flags); break;
            case Kind::RealInverse: plan = fftw_plan_dft_c2r_1d(n, c, r, flags); break;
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
    const double half = 0.5 * dt;
    for (int i = 0; i + 1 < n; ++i) v[i + 1] = v[i] + half * (a[i] + a[i + 1]);
}

void integrateDisplacement(double dt, const double* a, const double* v, int n, double* d) {
    if (n <= 0) return;
    d[0] = 0.0;
    const double dt2 = dt * dt;
    for (int i = 0; i + 1 < n; ++i) d[i + 1] = d[i] + dt * v[i] + dt2 * (a[i] / 3.0 + a[i + 1] / 6.0);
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
        // A line ends with LF, CR LF or a lone CR: each is kept.
        const bool lineEnd = c == '\n' || c == '\r';
        if (inLine) {
            if (lineEnd) {
                inLine = false;
                out.push_back(c);
            }
            ++i;
        } else if (inBlock) {
            if (c == '*' && at(i + 1) == '/') {
                inBlock = false;
                i += 2;
            } else {
                if (lineEnd) out.push_back(c);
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

bool readNumbers(const std::string& fileName, std::vector<double>& numbers, number_file::Lines* lines,
                 std::string* problem, bool* read) {
    numbers.clear();
    if (lines != nullptr) lines->clear();
    if (problem != nullptr) problem->clear();
    if (read != nullptr) *read = false;
    // A folder or a device is named, not read; the text comes with every
    // line end as LF and without a byte-order mark.
    std::string text, refused;
    if (!text_file::TextFile::readAll(fileName, text, refused)) {
        if (problem != nullptr) *problem = refused;
        return false;
    }
    if (read != nullptr) *read = true;
    std::istringstream clean(removeComments(text));
    number_file::Result result = number_file::read(clean);
    if (result.status != number_file::Status::ok && result.status != number_file::Status::empty) {
        if (problem != nullptr) *problem = number_file::describe(result, fileName, "after // (to the end of its line) or between /* and */");
        return false;
    }
    numbers = std::move(result.values);
    if (lines != nullptr) *lines = std::move(result.lines);
    return true;
}

int write_series_to_file(const std::vector<double>& t, const double* s, const std::string& fileName,
                         const char* /*owner*/) {
    std::ofstream file(fileName, std::ios::out | std::ios::trunc);
    if (!file.is_open()) {
        std::cerr << "Error: (generate wave propagation results) could not create the file " << quoted(fileName)
                  << std::endl;
        return -1;
    }
    // The shortest text that reads back to the same double: a series
    // written and read again is the series computed.
    char number[32];
    auto put = [&](double value) {
        const auto written = std::to_chars(number, number + sizeof number, value);
        file.write(number, written.ptr - number);
    };
    for (std::size_t i = 0; i < t.size(); ++i) {
        put(t[i]);
        file << " \t ";
        put(s[i]);
        file << '\n';
    }
    file.flush();
    if (!file) {
        std::cerr << "Error: (generate wave propagation results) could not write the file " << quoted(fileName)
                  << std::endl;
        return -1;
    }
    return 1;
}

std::vector<std::vector<double>> dealColumns(const std::vector<double>& numbers, const std::vector<double>& factors) {
    std::vector<std::vector<double>> columns(factors.size());
    for (std::size_t n = 0; n < numbers.size(); ++n) {
        const std::size_t c = n % factors.size();
        columns[c].push_back(numbers[n] * factors[c]);
    }
    return columns;
}

namespace {

// The line of a soil profile of which a column is empty.
void tellEmptyProfile(const char* owner, std::ostream& out = std::cerr) {
    out << " ERROR!! in " << owner << "::set_soil_profile: at least one soil properties is empty" << std::endl;
}

}  // namespace

namespace {

// The class's lines of a profile whose columns differ in length.
void tellLengthsMismatch(const char* owner, std::size_t Vs, std::size_t rho, std::size_t damp, std::size_t thick,
                         std::ostream& out = std::cerr) {
    out << " ERROR!!! in " << owner << "::set_soil_profile. Soil properties Lengths mismatch!\n"
              << " Vs.size()     = " << Vs << "\n"
              << " rho.size()    = " << rho << "\n"
              << " damp.size()   = " << damp << "\n"
              << " thick.size() = " << thick << std::endl;
}

// What the lines of a profile file tell of its rows, where each row stands
// on one line or on consecutive lines of its own (no line holding numbers
// of two rows): layers' rows of `width` numbers and one half-space's row of
// `width` - 1.
struct RowLayout {
    // The rows the lines can stand for with the half-space's row last, and
    // with it anywhere: 0, 1 or 2 (two or more: the lines do not tell
    // which).
    int topDownWays = 0;
    int ways = 0;
    // Where no such rows are: the lines (indices, from first to last) of a
    // half-space's row above the rows of the lines below it; found false
    // where the lines stand for no such rows either.
    bool halfSpaceAbove = false;
    std::size_t halfSpaceFirst = 0, halfSpaceLast = 0;
};

RowLayout layoutOf(const std::vector<number_file::LineCount>& lines, std::size_t width) {
    const std::size_t m = lines.size();
    std::vector<std::size_t> sum(m + 1, 0);  // numbers on the lines before each
    for (std::size_t i = 0; i < m; ++i) sum[i + 1] = sum[i] + static_cast<std::size_t>(lines[i].count);
    // Ways (at most 2) to stand for rows: the lines before i, layers' rows
    // only (layers) or with the half-space's among them (withHalfSpace);
    // the lines from i on, layers' rows only (layersAfter).
    std::vector<int> layers(m + 1, 0), withHalfSpace(m + 1, 0), layersAfter(m + 1, 0);
    const auto add = [](int a, int b) { return std::min(2, a + b); };
    layers[0] = 1;
    for (std::size_t i = 1; i <= m; ++i)
        for (std::size_t j = i; j-- > 0 && sum[i] - sum[j] <= width;) {
            if (sum[i] - sum[j] == width) {
                layers[i] = add(layers[i], layers[j]);
                withHalfSpace[i] = add(withHalfSpace[i], withHalfSpace[j]);
            } else if (sum[i] - sum[j] == width - 1) {
                withHalfSpace[i] = add(withHalfSpace[i], layers[j]);
            }
        }
    layersAfter[m] = 1;
    for (std::size_t i = m; i-- > 0;)
        for (std::size_t j = i + 1; j <= m && sum[j] - sum[i] <= width; ++j)
            if (sum[j] - sum[i] == width) layersAfter[i] = add(layersAfter[i], layersAfter[j]);
    RowLayout layout;
    layout.ways = withHalfSpace[m];
    for (std::size_t a = 0; a < m; ++a)
        if (layers[a] > 0 && sum[m] - sum[a] == width - 1) layout.topDownWays = add(layout.topDownWays, layers[a]);
    if (layout.topDownWays > 0) return layout;
    for (std::size_t a = 0; a < m && !layout.halfSpaceAbove; ++a) {
        if (layers[a] == 0) continue;
        for (std::size_t b = a + 1; b < m && sum[b] - sum[a] <= width - 1; ++b)
            if (sum[b] - sum[a] == width - 1 && layersAfter[b] > 0) {
                layout.halfSpaceAbove = true;
                layout.halfSpaceFirst = a;
                layout.halfSpaceLast = b - 1;
                break;
            }
    }
    return layout;
}

// The lines from `first` to `last` (indices): "line L" or "lines L to M".
std::string linesNamed(const std::vector<number_file::LineCount>& lines, std::size_t first, std::size_t last) {
    if (first == last) return "line " + std::to_string(lines[first].line);
    return "lines " + std::to_string(lines[first].line) + " to " + std::to_string(lines[last].line);
}

// A profile written from the bottom up starts with the half-space's row.
const char* const topDown =
    " The rows of a soil profile go from the top down: the top layer first, each layer's row ending with its "
    "thickness, and the half-space's row last, without a thickness.";

int checkProfile(std::ostream& out, const char* owner, const std::vector<const std::vector<double>*>& velocities,
                 const std::vector<double>& rho, const std::vector<double>& damp, const std::vector<double>& thick,
                 double leastThickness, const ProfileSource* source, const std::string& dealt);

// What the checks of a soil profile make of `columns` (as dealColumns gives
// them: the velocities, rho, damping and thickness): refused, warned of, or
// passed without a word, and their words (without the class's lines).
enum class Reading { refused, warned, quiet };
struct Verdict {
    Reading reading = Reading::quiet;
    std::string error;     // the refusal's words, where refused
    std::string warnings;  // the warnings' words, where warned of
};

// The words of the lines of `said` that begin with `kind` ("Error: (" or
// "WARNING: ("), each without that opening and its statement, nor the rule of
// the rows' order that a refusal quoting them gives itself, nor a warning's
// advice, "; " between.
std::string wordsOf(const std::string& said, const std::string& kind) {
    std::istringstream lines(said);
    std::string words;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(kind, 0) != 0) continue;
        const std::size_t close = line.find(") ");
        std::string text = close == std::string::npos ? line : line.substr(close + 2);
        if (const std::size_t rule = text.find(topDown); rule != std::string::npos)
            text.erase(rule, std::char_traits<char>::length(topDown));
        // A warning's advice on the column to check is the file's to take
        // once it is known which reading it means.
        if (const std::size_t advice = text.find(". Check the "); advice != std::string::npos) text.erase(advice);
        while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
        words += (words.empty() ? "" : "; ") + text;
    }
    return words;
}

Verdict readingOf(const char* owner, const std::vector<std::vector<double>>& columns) {
    std::vector<const std::vector<double>*> velocities;
    for (std::size_t v = 0; v + 3 < columns.size(); ++v) velocities.push_back(&columns[v]);
    const std::size_t r = velocities.size();
    std::ostringstream said;
    Verdict verdict;
    if (checkProfile(said, owner, velocities, columns[r], columns[r + 1], columns[r + 2], 0.0, nullptr, "") < 0) {
        verdict.reading = Reading::refused;
        verdict.error = wordsOf(said.str(), "Error: (");
        return verdict;
    }
    verdict.warnings = wordsOf(said.str(), "WARNING: (");
    verdict.reading = said.str().empty() ? Reading::quiet : Reading::warned;
    return verdict;
}

// The rows that `columns` (as readingOf takes them, the top layer first)
// give, in the units the checks read: at most six rows, else the first
// three, the count of the layers and the half-space's.
std::string rowsOf(const std::vector<std::vector<double>>& columns) {
    const std::size_t r = columns.size() - 3;  // the velocities
    const std::size_t rows = columns[0].size();
    std::ostringstream text;
    const auto row = [&](std::size_t k) {
        if (k + 1 == rows)
            text << "the half-space ";
        else
            text << "layer " << k + 1 << " ";
        text << "Vs = " << columns[0][k];
        if (r > 1) text << ", Vp = " << columns[1][k];
        text << " m/s, rho = " << columns[r][k] << " kg/m^3, damping ratio " << columns[r + 1][k];
        if (k + 1 < rows) text << ", " << columns[r + 2][k] << " m thick";
    };
    for (std::size_t k = 0; k < rows; ++k) {
        if (rows > 6 && k == 3) {
            text << "... (" << rows - 1 << " layers); ";
            k = rows - 1;
        }
        row(k);
        if (k + 1 < rows) text << "; ";
    }
    return text.str();
}

// The numbers of a profile read from the bottom up: the half-space's row
// first, then the layers' rows from the bottom layer up; as columns, the top
// layer first, each scaled by its factor. `numbers` holds whole rows (L
// layers' of `factors.size()` and the half-space's of one fewer).
std::vector<std::vector<double>> readFromTheBottomUp(const std::vector<double>& numbers,
                                                     const std::vector<double>& factors) {
    const std::size_t width = factors.size();
    const std::size_t layers = (numbers.size() - (width - 1)) / width;
    std::vector<std::vector<double>> columns(width);
    for (std::size_t k = 0; k < layers; ++k) {
        const std::size_t row = (width - 1) + (layers - 1 - k) * width;
        for (std::size_t c = 0; c < width; ++c) columns[c].push_back(numbers[row + c] * factors[c]);
    }
    for (std::size_t c = 0; c + 1 < width; ++c) columns[c].push_back(numbers[c] * factors[c]);
    return columns;
}

// Whether `columns` (as readingOf takes them), which the checks refuse, are
// one number from a profile that passes every check without a word: the
// checks of a soil judge each row on its own (the first layer's thickness
// apart), so the rows they complain of are found one at a time, each row
// checked between rows of a plain soil; where one row alone is complained
// of, one of its numbers in turn takes a plain soil's value. So a typo in a
// profile (a thickness of 0 for 4, a damping of 5000 % for 5) leaves its
// reading one number from a profile, where numbers read in another order
// than written are wrong in most columns.
bool oneNumberFromAProfile(const char* owner, const std::vector<std::vector<double>>& columns) {
    const std::size_t width = columns.size(), r = width - 3, rows = columns[0].size();
    // A plain soil's values, in the columns' order: Vs (and Vp), rho,
    // damping, thickness.
    std::vector<double> plain(width);
    plain[0] = 200.0;
    if (r > 1) plain[1] = 400.0;
    plain[r] = 2000.0;
    plain[r + 1] = 0.0;
    plain[r + 2] = 1.0;
    // Row k alone, between plain rows where it has them in the profile: the
    // top layer first, the half-space last.
    const auto quietAlone = [&](std::size_t k, const std::vector<double>& row) {
        std::vector<std::vector<double>> alone(width);
        const auto put = [&](const std::vector<double>& values, bool halfSpace) {
            for (std::size_t c = 0; c < width; ++c)
                if (!halfSpace || c + 1 < width) alone[c].push_back(values[c]);
        };
        if (k > 0) put(plain, false);
        put(row, k + 1 == rows);
        if (k + 1 < rows) put(plain, true);
        return readingOf(owner, alone).reading == Reading::quiet;
    };
    const auto rowOf = [&](std::size_t k) {
        std::vector<double> row(width, 0.0);
        for (std::size_t c = 0; c < width; ++c)
            if (k < columns[c].size()) row[c] = columns[c][k];
        return row;
    };
    std::size_t faulty = rows;
    for (std::size_t k = 0; k < rows; ++k) {
        if (quietAlone(k, rowOf(k))) continue;
        if (faulty < rows) return false;  // a second row
        faulty = k;
    }
    if (faulty == rows) return false;
    const std::size_t numbers = faulty + 1 == rows ? width - 1 : width;
    for (std::size_t c = 0; c < numbers; ++c) {
        std::vector<double> row = rowOf(faulty);
        // A velocity stands beside the other: Vs half of Vp, Vp twice Vs.
        row[c] = r > 1 && c == 0 ? 0.5 * row[1] : r > 1 && c == 1 ? 2.0 * row[0] : plain[c];
        if (quietAlone(faulty, row)) return true;
    }
    return false;
}

}  // namespace

bool readSoilProfile(const std::string& fileName, const std::vector<double>& factors, const char* owner,
                     const char* operation, std::vector<std::vector<double>>& columns, ProfileSource* source) {
    std::vector<double> numbers;
    number_file::Lines lines;
    std::string problem;
    bool read = false;
    if (source != nullptr) {
        *source = ProfileSource{};
        source->file = fileName;
    }
    const bool numbersRead = readNumbers(fileName, numbers, &lines, &problem, &read);
    if (source != nullptr) source->read = read;
    if (!numbersRead) {
        if (problem.empty())
            std::cerr << "ERROR!!! - " << owner << "::" << operation << "() - could not open soil profile file "
                      << fileName << std::endl
                      << "Error: (" << statementOf(owner) << ") could not open the soil profile file "
                      << quoted(fileName) << std::endl;
        else
            std::cerr << "Error: (" << statementOf(owner) << ") soil profile file: " << problem << std::endl;
        return false;
    }
    const std::size_t width = factors.size();
    const std::size_t n = numbers.size();
    const char* const names = width == 5 ? "Vs, Vp, rho, damping and thickness" : "Vs, rho, damping and thickness";
    const std::vector<number_file::LineCount> rows = number_file::lineCounts(lines);
    // A profile of no layer above the half-space (or of nothing at all)
    // leaves a column empty: the file is named with what it holds.
    if (n < width) {
        tellEmptyProfile(owner);
        std::cerr << "Error: (" << statementOf(owner) << ") the soil profile file \"" << fileName << "\" ";
        if (n == 0)
            std::cerr << "holds no numbers";
        else if (n + 1 == width)
            std::cerr << "holds one row (line " << lines.front() << "), the half-space's, without a thickness, "
                      << "and no soil layer above it";
        else
            std::cerr << "holds " << n << (n == 1 ? " number" : " numbers") << " (line " << lines.front()
                      << "), not a layer's row of " << width << " (" << names << ") and the half-space's of "
                      << width - 1;
        std::cerr << ": give a row for each soil layer, from the top layer down, each ending with its thickness, "
                     "and the half-space's row last; the wave field has no soil profile."
                  << std::endl;
        return false;
    }
    const auto holds = [](const number_file::LineCount& line, std::size_t count) {
        return static_cast<std::size_t>(line.count) == count;
    };
    // Two readings of the numbers: dealt out to the columns in turn (the top
    // layer's row first), and from the bottom up (the half-space's row
    // first, then the layers' from the bottom one up), each with what the
    // checks of a soil make of it.
    Verdict inTurn{Reading::refused, "", ""}, fromBelow;
    bool judged = false;
    const auto judge = [&] {
        if (!judged && n % width == width - 1) {
            inTurn = readingOf(owner, dealColumns(numbers, factors));
            fromBelow = readingOf(owner, readFromTheBottomUp(numbers, factors));
        }
        judged = true;
    };
    // The refusals below go by where the lines break. Lines that break
    // inside rows may show a profile of the top down as well as another
    // order or form: its numbers are read in turn only where read so they
    // pass every check of a soil without a word and read from the bottom
    // up they make no soil profile (a check refuses them: a damping of
    // 1900 %); a reading from the bottom up that only draws a warning is one
    // the file may mean.
    const auto valuesReadInTurn = [&] {
        judge();
        return inTurn.reading == Reading::quiet && fromBelow.reading == Reading::refused;
    };
    // Where both readings make a profile: what each gives, and what the
    // checks warn of in each, ending the refusal of a layout that shows a
    // profile written from the bottom up.
    const auto bothReadings = [&]() -> std::string {
        judge();
        if (n % width != width - 1 || inTurn.reading == Reading::refused || fromBelow.reading == Reading::refused)
            return "";
        const auto warned = [](const Verdict& v) {
            return v.reading == Reading::warned ? " (which the checks warn of: " + v.warnings + ")"
                                                : std::string(" (which passes every check)");
        };
        return " Its numbers make a soil profile read either way, and the file does not tell which it means: read "
               "from the bottom up (the half-space's row first), " +
               rowsOf(readFromTheBottomUp(numbers, factors)) + warned(fromBelow) +
               "; dealt out to the columns in turn (the top layer's row first), " +
               rowsOf(dealColumns(numbers, factors)) + warned(inTurn) + ".";
    };
    // Where the lines show the half-space's row first, the bottom-up
    // reading the checks refuse: what they refuse in it.
    const auto bottomUpRefused = [&](std::size_t topLine) -> std::string {
        judge();
        if (n % width != width - 1 || fromBelow.reading != Reading::refused) return "";
        return " Read from the bottom up, as its lines show (the half-space's row first, the top layer's last, line " +
               std::to_string(topLine) + "), its values are refused: " + fromBelow.error + ".";
    };
    // Where the bottom-up reading the lines show is refused and the numbers
    // dealt out in turn make a profile: what that gives, as a profile of the
    // top down each of whose rows was split over two lines would.
    const auto inTurnOffered = [&]() -> std::string {
        judge();
        if (n % width != width - 1 || fromBelow.reading != Reading::refused || inTurn.reading == Reading::refused)
            return "";
        return " Dealt out to the columns in turn, as a profile of the top down whose rows are split over lines, "
               "its numbers give " + rowsOf(dealColumns(numbers, factors)) +
               ": if it means that, write it a row a line, so that its lines show its rows.";
    };
    // Written a row a line (every line a layer's row or the half-space's),
    // the half-space's row comes last: first, the file was written from the
    // bottom up; amid the layers', its numbers dealt out in turn would go
    // to other columns than the lines show. Such a file is read in turn only
    // where its values tell that its rows are a top-down profile's wrapped
    // over lines: a typo in a file written from the bottom up (a thickness
    // of 0) makes the reading its lines show fail and the other pass,
    // another soil, so a reading its lines show that fails in one number
    // alone is refused all the same.
    const bool rowALine =
        rows.size() >= 2 && std::all_of(rows.begin(), rows.end(), [&](const number_file::LineCount& line) {
            return holds(line, width) || holds(line, width - 1);
        });
    // Where the numbers read so that the lines show the rows fail the
    // checks in more than one number and dealt out in turn pass every check
    // without a word, they were written from the top down with their rows
    // wrapped over lines (a thickness carried to the next line), which the
    // numbers tell: they are dealt out in turn, as line ends carry no
    // meaning. A reading one number from a profile is what a typo in a
    // file written so gives.
    const auto wrappedFromTheTopDown = [&] {
        return valuesReadInTurn() && !oneNumberFromAProfile(owner, readFromTheBottomUp(numbers, factors));
    };
    if (rowALine && holds(rows.front(), width - 1) && holds(rows.back(), width) && !wrappedFromTheTopDown()) {
        std::cerr << "Error: (" << statementOf(owner) << ") the soil profile file " << quoted(fileName)
                  << ": its first row (line " << rows.front().line << ") holds " << rows.front().count
                  << " numbers and its last (line " << rows.back().line << ") " << rows.back().count
                  << ", as a profile written from the bottom up. The rows go from the top down: the top layer "
                     "first, each layer's row ending with its thickness, and the half-space's row last, without a "
                     "thickness."
                  << bottomUpRefused(rows.back().line) << inTurnOffered() << bothReadings() << std::endl;
        return false;
    }
    // The half-space's row amid the layers' is no order a profile is
    // written in: its numbers are dealt out in turn where the values tell
    // so, as where the lines show the half-space's row above split rows.
    if (rowALine && !valuesReadInTurn())
        for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
            if (!holds(rows[r], width - 1)) continue;
            std::cerr << "Error: (" << statementOf(owner) << ") file \"" << fileName << "\", line " << rows[r].line
                      << " holds " << rows[r].count << " numbers, a row without a thickness, as the half-space's, "
                      << "above the row of line " << rows[r + 1].line << ": each layer's row holds " << width << " ("
                      << names << "), the rows from the top layer down, and only the last row, the half-space's, "
                      << width - 1 << "." << std::endl;
            return false;
        }
    // Written a row a line as a profile of the other form (five columns
    // given where four are read, or four where five are), its numbers dealt
    // out in turn would go to other columns than the lines show, whatever
    // their count and values.
    const std::size_t otherWidth = width == 4 ? 5 : 4;
    const bool otherForm =
        rows.size() >= 2 && holds(rows.back(), otherWidth - 1) &&
        std::all_of(rows.begin(), rows.end() - 1, [&](const number_file::LineCount& line) { return holds(line, otherWidth); });
    if (otherForm) {
        std::cerr << "Error: (" << statementOf(owner) << ") file \"" << fileName << "\", line " << rows.front().line
                  << " holds " << rows.front().count << " numbers, where this statement reads " << width
                  << " a row (" << names << " of a layer, the rows from the top layer down) and " << width - 1
                  << " in the last row (the half-space below, without a thickness): each row of the file holds "
                  << otherWidth << " numbers and its last " << otherWidth - 1 << ", a profile of "
                  << (otherWidth == 5 ? "five columns (Vs, Vp, rho, damping and thickness), which add wave field "
                                        "... type Wave1C reads"
                                      : "four columns (Vs, rho, damping and thickness), which add wave field ... "
                                        "without a type reads; this statement takes Vp as well")
                  << "." << std::endl;
        return false;
    }
    // Dealt out in turn, the numbers make L rows of `width` and the
    // half-space's of one fewer.
    if (n % width != width - 1) {
        const std::vector<std::vector<double>> dealt = dealColumns(numbers, std::vector<double>(width, 1.0));
        tellLengthsMismatch(owner, dealt[0].size(), dealt[width - 3].size(), dealt[width - 2].size(),
                            dealt[width - 1].size());
        const std::size_t last = n % width;  // the numbers of the last row
        std::cerr << "Error: (" << statementOf(owner) << ") the soil profile file " << quoted(fileName) << " holds "
                  << n << " numbers, which dealt out in turn to its " << width << " columns (" << names
                  << ") make no whole profile: a row of " << width << " for each layer and the half-space's of "
                  << width - 1 << " (" << width << " L - 1 numbers for L layers and the half-space). ";
        // Rows a line down to the half-space's, and numbers after it: they
        // make no row, the half-space's row being the last.
        std::size_t firstOther = 0;
        while (firstOther < rows.size() && holds(rows[firstOther], width)) ++firstOther;
        if (firstOther + 1 < rows.size() && holds(rows[firstOther], width - 1)) {
            const std::size_t after = n - (static_cast<std::size_t>(firstOther) * width + width - 1);
            std::cerr << linesNamed(rows, firstOther + 1, rows.size() - 1).replace(0, 1, "L") << " hold"
                      << (firstOther + 2 == rows.size() ? "s " : " ") << after << (after == 1 ? " number" : " numbers")
                      << " after the half-space's row (line " << rows[firstOther].line << ", " << width - 1
                      << " numbers without a thickness), the last row of a profile: the numbers after it make no "
                         "row (no layer stands below the half-space)."
                      << topDown << std::endl;
            return false;
        }
        // A file of a row a line but one: that line.
        std::size_t odd = rows.size();
        std::size_t others = 0;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const bool row = holds(rows[r], width) || (r + 1 == rows.size() && holds(rows[r], width - 1));
            if (row) ++others;
            else if (odd == rows.size()) odd = r;
        }
        if (rows.size() >= 2 && odd < rows.size() && others + 1 == rows.size())
            std::cerr << "Line " << rows[odd].line << " holds " << rows[odd].count
                      << (rows[odd].count == 1 ? " number" : " numbers") << ", where every other line holds a row.";
        else if (last == 0)
            std::cerr << "Its last row (from line " << lines[n - width]
                      << ") holds a thickness, as a layer's: the last row is the half-space; leave out its "
                         "thickness.";
        else
            std::cerr << "Its last row (from line " << lines[n - last] << ") holds " << last
                      << (last == 1 ? " number" : " numbers") << ", where the half-space's holds " << width - 1
                      << ".";
        std::cerr << topDown << std::endl;
        return false;
    }
    // Where the lines show the rows, the half-space's row must be the last;
    // where they show none, a first line of a half-space's row is one
    // written from the bottom up (or a first row split over lines). A file
    // whose lines tell nothing (one line, a number a line) is read as its
    // numbers are dealt out, and its value checks say that a profile
    // written from the bottom up would be read shifted by a column.
    const RowLayout layout = rows.size() >= 2 ? layoutOf(rows, width) : RowLayout{};
    // How a file of a profile read either way tells which it means.
    const std::string rowALineAdvice = " Written a row a line, from the top down, each layer's row of " +
                                       std::to_string(width) + " (" + names +
                                       ") on a line of its own and the half-space's row of " +
                                       std::to_string(width - 1) + " last, the file tells which it means.";
    if (rows.size() >= 2 && layout.topDownWays == 0) {
        if (layout.halfSpaceAbove && !valuesReadInTurn()) {
            const std::size_t a = layout.halfSpaceFirst, b = layout.halfSpaceLast;
            std::cerr << "Error: (" << statementOf(owner) << ") file \"" << fileName << "\", "
                      << linesNamed(rows, a, b) << (a == b ? " holds " : " hold ") << width - 1
                      << " numbers, a row without a thickness, the half-space's, above the rows of "
                      << linesNamed(rows, b + 1, rows.size() - 1)
                      << (a == 0 ? ", as a profile written from the bottom up" : "") << ": each layer's row holds "
                      << width << " (" << names << "), the rows from the top layer down, and only the last row, the "
                      << "half-space's, " << width - 1 << "; dealt out in turn, the numbers would go to other columns "
                      << "than the lines show." << (a == 0 ? bothReadings() : std::string()) << std::endl;
            return false;
        }
        if (holds(rows.front(), width - 1) && !valuesReadInTurn()) {
            std::cerr << "Error: (" << statementOf(owner) << ") file \"" << fileName << "\", line "
                      << rows.front().line << " holds " << width - 1
                      << " numbers, as the half-space's row, above the numbers of the lines below it, as a profile "
                         "written from the bottom up: dealt out in turn, its numbers would go to other columns, every "
                         "layer read shifted by one. The rows go from the top down, each layer's row of "
                      << width << " (" << names << ") and the half-space's row of " << width - 1
                      << " last; a first row split over lines is written on one." << bothReadings() << std::endl;
            return false;
        }
        // Lines that end where the rows of the numbers read from the bottom
        // up end (the half-space's row of width - 1 numbers, then every
        // `width`), the lines showing no rows from the top down: a profile
        // written from the bottom up a row a line but for a lost line end
        // (line 1 the half-space's row and the next) or rows split over
        // lines. Each line end but the last is weighed: at a row's end read
        // from the bottom up (B), at one read from the top down (T, after
        // every `width` numbers: never at a B), or inside a row either way
        // (N, which tells nothing, as one line does). The file is refused,
        // where its numbers make a profile read either way and some end is
        // a B, when every end is a B (the lines hold the bottom-up rows
        // whole, some joined), or when the values read from the bottom up
        // pass the checks no less cleanly than in turn: a T end beside a B
        // end is what a line end lost or moved gives either way, so only
        // the values can lean. Where the bottom-up reading alone is warned
        // of and the lines hold a T or N end, lines and values together
        // lean to the top-down reading, and the numbers are dealt out in
        // turn.
        struct End {
            std::size_t line;   // index into rows
            std::size_t count;  // the numbers up to the line's end
        };
        std::vector<End> bottomUpEnds, topDownEnds, insideEnds;
        std::size_t ended = 0;
        for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
            ended += static_cast<std::size_t>(rows[r].count);
            if (ended % width == 0)
                topDownEnds.push_back({r, ended});
            else if (ended % width == width - 1)
                bottomUpEnds.push_back({r, ended});
            else
                insideEnds.push_back({r, ended});
        }
        const bool allBottomUp = bottomUpEnds.size() + 1 == rows.size();
        // How cleanly the checks pass a reading: without a word, with warnings, or not.
        const auto cleanness = [](const Verdict& v) {
            return v.reading == Reading::quiet ? 2 : v.reading == Reading::warned ? 1 : 0;
        };
        judge();
        if (!bottomUpEnds.empty() && (allBottomUp || cleanness(fromBelow) >= cleanness(inTurn)))
            if (const std::string both = bothReadings(); !both.empty()) {
                // The lines of `ends`, at most three named, each with what ends there.
                const auto named = [&](const std::vector<End>& ends, const auto& what) {
                    std::string text;
                    for (std::size_t k = 0; k < ends.size() && k < 3; ++k)
                        text += (k > 0 ? ", line " : "line ") + std::to_string(rows[ends[k].line].line) +
                                what(ends[k].count) + " (the file's first " + std::to_string(ends[k].count) +
                                " numbers)";
                    return text + (ends.size() > 3 ? " and " + std::to_string(ends.size() - 3) + " more" : "");
                };
                const auto rowsCalled = [](std::size_t k, const char* one, const char* many) {
                    return std::to_string(k) + (k == 1 ? one : many);
                };
                const std::size_t inner = rows.size() - 1;
                std::cerr << "Error: (" << statementOf(owner) << ") file \"" << fileName << "\": ";
                if (allBottomUp)
                    std::cerr << "every line of numbers but the last ends";
                else
                    std::cerr << "of its " << inner << " lines of numbers before the last, " << bottomUpEnds.size()
                              << (bottomUpEnds.size() == 1 ? " ends" : " end");
                std::cerr << " where the rows of a profile written from the bottom up end (the half-space's row of "
                          << width - 1 << " numbers first, then a row of " << width << " for each layer): "
                          << named(bottomUpEnds, [&](std::size_t count) {
                                 const std::size_t after = (count - (width - 1)) / width;
                                 return " after the half-space's row" +
                                        (after == 0 ? std::string()
                                                    : " and " + rowsCalled(after, " layer's row", " layers' rows"));
                             });
                if (!topDownEnds.empty())
                    std::cerr << "; " << topDownEnds.size() << (topDownEnds.size() == 1 ? " ends" : " end")
                              << " where the rows of a profile written from the top down end: "
                              << named(topDownEnds, [&](std::size_t count) {
                                     return " after " + rowsCalled(count / width, " layer's row", " layers' rows");
                                 });
                if (!insideEnds.empty())
                    std::cerr << "; " << insideEnds.size() << (insideEnds.size() == 1 ? " ends" : " end")
                              << " inside a row of either reading: "
                              << named(insideEnds, [](std::size_t) { return std::string(); });
                std::cerr << ".";
                if (!allBottomUp)
                    std::cerr << " Its lines do not tell the two readings apart, and its numbers read from the "
                                 "bottom up pass the checks no less cleanly than dealt out in turn.";
                std::cerr << both << rowALineAdvice << std::endl;
                return false;
            }
    }
    // Lines that show the rows from the top down (the first row split over
    // lines) may show a profile written from the bottom up too, the
    // half-space's row alone on the first line: where its numbers make a
    // profile read either way, the file does not tell which it means.
    if (rows.size() >= 2 && layout.topDownWays > 0 && holds(rows.front(), width - 1))
        if (const std::string both = bothReadings(); !both.empty()) {
            std::cerr << "Error: (" << statementOf(owner) << ") file \"" << fileName << "\", line "
                      << rows.front().line << " holds " << width - 1
                      << " numbers, as the half-space's row does first in a profile written from the bottom up, and "
                         "the lines may show as well a profile from the top down whose first row is split over lines."
                      << both << rowALineAdvice << std::endl;
            return false;
        }
    columns = dealColumns(numbers, factors);
    if (source != nullptr) {
        source->taken = true;
        source->numberLines = std::move(lines);
        source->width = width;
        // The lines tell the rows where they stand for one set of rows
        // alone, the half-space's last.
        source->dealt = layout.topDownWays != 1 || layout.ways != 1;
        if (source->dealt) source->bottomUp = readFromTheBottomUp(numbers, factors);
    }
    return true;
}

std::string missingProfile(const std::string& statement, const ProfileSource& last) {
    const std::string its = "its statement (" + statement + " ...) ";
    if (last.read)
        return its + "read its soil_profile_filename " + quoted(last.file) + " and refused " +
               (last.taken ? "its values" : "the file") + " (the message above says why)";
    return its + "could not read its soil_profile_filename";
}

bool sameWithinRoundOff(double a, double b, double step, double scale) {
    return std::fabs(a - b) <= 1e-3 * std::fabs(step) + 1e-7 * std::fabs(scale);
}

namespace {

// The unit g of the language, for the peak of a record in g.
constexpr double gravity = unitOfG;

// A record file read as (time, value) pairs: its times and values, and the
// line of each pair's time.
struct PairsFile {
    std::vector<double> times, values;
    std::vector<number_file::LineNumber> lines;
};

// Reads a file of (time, value) pairs; -1 after the message (naming the
// file and `what` it should hold) when it cannot be opened or does not hold
// pairs whose times grow.
int readPairsFile(const std::string& fileName, const char* what, const char* owner, PairsFile& file) {
    std::vector<double> numbers;
    number_file::Lines lines;
    std::string problem;
    if (!readNumbers(fileName, numbers, &lines, &problem)) {
        if (problem.empty())
            std::cerr << "ERROR!!! - " << owner << "::set_motions() - could not open " << what << " file: " << fileName
                      << std::endl
                      << "Error: (" << statementOf(owner) << ") could not open the " << what << " file " << quoted(fileName)
                      << ": give the name of a file that exists (a name without a folder is looked for in the folder "
                         "vesk runs in)."
                      << std::endl;
        else
            std::cerr << "Error: (" << statementOf(owner) << ") " << what << " file: " << problem
                      << std::endl;
        return -1;
    }
    const char* expected = " (time, value) pairs are expected, a time and its value on each line.";
    if (numbers.empty()) {
        std::cerr << "Error: (" << statementOf(owner) << ") the " << what << " file " << quoted(fileName)
                  << " holds no numbers:" << expected << std::endl;
        return -1;
    }
    const std::string at = "Error: (" + statementOf(owner) + ") the " + what + " file " + quoted(fileName);
    using Kind = number_file::PairsFault::Kind;
    switch (const number_file::PairsFault fault = number_file::pairsFault(numbers, lines); fault.kind) {
        case Kind::none:
            break;
        case Kind::oneALine:
            std::cerr << at << " holds one number a line (" << fault.count << " lines), the " << what
                      << "s without their times:" << expected << std::endl;
            return -1;
        case Kind::countLine:
            std::cerr << at << ": " << fault.countLine << ";" << expected << std::endl;
            return -1;
        case Kind::oddLine:
            // A line of three numbers (time, ax, ay) would be read as pairs
            // of the wrong numbers: a line holds pairs, one or several.
            std::cerr << at << ", line " << fault.line << " holds " << fault.count
                      << (fault.count == 1 ? " number" : " numbers") << ", an odd count, where each line holds a time and its " << what
                      << " (or several such pairs);" << expected << std::endl;
            return -1;
        case Kind::timeWithoutValue:
            std::cerr << at << " holds " << numbers.size() << " numbers, an odd count: the time of line "
                      << fault.line << " has no " << what << ";" << expected << std::endl;
            return -1;
    }
    file = PairsFile{};
    number_file::Lines::Iterator line = lines.begin();
    for (std::size_t n = 0; n + 1 < numbers.size(); n += 2, ++line, ++line) {
        file.times.push_back(numbers[n]);
        file.values.push_back(numbers[n + 1]);
        file.lines.push_back(*line);
    }
    for (std::size_t i = 1; i < file.times.size(); ++i) {
        if (!(file.times[i] > file.times[i - 1])) {
            std::cerr << "Error: (" << statementOf(owner) << ") the " << what << " file " << quoted(fileName) << ": the times (the first number of each "
                      << "pair) do not grow at line " << file.lines[i] << ": " << file.times[i] << " after "
                      << file.times[i - 1] << " (line " << file.lines[i - 1] << ");" << expected << std::endl;
            return -1;
        }
    }
    return 1;
}

// The first pair whose step differs from the first step beyond round-off,
// or 0 when the steps are equal.
std::size_t firstStepChange(const std::vector<double>& t) {
    if (t.size() < 3) return 0;
    const double dt = t[1] - t[0];
    for (std::size_t i = 2; i < t.size(); ++i) {
        const double scale = std::fabs(t[i]) + std::fabs(t[i - 1]) + std::fabs(t[1]) + std::fabs(t[0]);
        if (!sameWithinRoundOff(t[i] - t[i - 1], dt, dt, scale)) return i;
    }
    return 0;
}

// The warnings of a record that reads: they name what is rare and legal,
// and what the wave field would do with it.
void warnAboutRecord(const std::string& fileName, const char* owner, const std::vector<double>& t,
                     const std::vector<double>& a) {
    const double dt = t[1] - t[0];
    if (dt > 0.05)
        std::cerr << "WARNING: (" << statementOf(owner) << ") the time step of the record " << quoted(fileName) << " is "
                  << dt << " s, above 0.05 s: a record sampled so coarsely is rare (a time column written in "
                  << "milliseconds reads as seconds); write its times in seconds." << std::endl;
    double peak = 0.0;
    for (double value : a) peak = std::max(peak, std::fabs(value));
    if (peak > 3.0 * gravity)
        std::cerr << "WARNING: (" << statementOf(owner) << ") the peak acceleration of the record " << quoted(fileName)
                  << " is " << peak << " m/s^2 (" << peak / gravity << " g), above 3 g: check unit_of_acceleration "
                  << "(a record in m/s^2 read with the unit g is 9.81 times too strong)." << std::endl;
    // The velocity of a record at rest at its end ends near zero; a mean or
    // a drift of the acceleration makes it grow.
    std::vector<double> v(a.size());
    integrateVelocity(dt, a.data(), static_cast<int>(a.size()), v.data());
    double peakVelocity = 0.0;
    for (double value : v) peakVelocity = std::max(peakVelocity, std::fabs(value));
    if (peakVelocity > 0.0 && std::fabs(v.back()) > 0.05 * peakVelocity)
        std::cerr << "WARNING: (" << statementOf(owner) << ") the velocity integrated from the record " << quoted(fileName)
                  << " ends at " << v.back() << " m/s (its peak is " << peakVelocity << " m/s), not near zero: the "
                  << "acceleration has a mean or a drift, which VESK does not remove; the velocities and "
                  << "displacements integrated from it drift with it. Correct the record's baseline first."
                  << std::endl;
}

}  // namespace

int read_motion_files(const std::string& accelerationFile, const std::string& displacementFile,
                      double accelerationFactor, double displacementFactor, const char* owner,
                      std::vector<double>& times, std::vector<double>& accelerations,
                      std::vector<double>& displacements) {
    PairsFile acc, dis;
    if (readPairsFile(accelerationFile, "acceleration", owner, acc) < 0) return -1;
    if (const std::size_t i = firstStepChange(acc.times); i > 0) {
        std::cerr << "Error: (" << statementOf(owner) << ") the acceleration file " << quoted(accelerationFile) << ": the time step changes at line "
                  << acc.lines[i] << ": " << acc.times[i] - acc.times[i - 1] << " s from time " << acc.times[i - 1]
                  << " to " << acc.times[i] << ", where the record begins with a step of "
                  << acc.times[1] - acc.times[0] << " s (lines " << acc.lines[0] << " and " << acc.lines[1]
                  << "). The wave field takes one time step from the first two times: resample the record at one "
                     "step."
                  << std::endl;
        return -1;
    }
    if (readPairsFile(displacementFile, "displacement", owner, dis) < 0) return -1;
    if (dis.values.size() != acc.values.size()) {
        std::cerr << "ERROR!!! in User input file: " << displacementFile << " \n\t acc - dis length mismatch! "
                  << std::endl
                  << " displacement.size() = " << dis.values.size() << std::endl
                  << " acceleration.size() = " << acc.values.size() << std::endl;
        std::cerr << "Error: (" << statementOf(owner) << ") the displacement file " << quoted(displacementFile) << " holds "
                  << dis.values.size() << " (time, value) pairs and the acceleration file " << quoted(accelerationFile)
                  << " holds " << acc.values.size()
                  << ": the two files of a record take the same times, a pair for each." << std::endl;
        return -1;
    }
    const double dt = acc.times.size() >= 2 ? acc.times[1] - acc.times[0] : 0.0;
    for (std::size_t i = 0; i < dis.times.size(); ++i) {
        const double scale = std::fabs(dis.times[i]) + std::fabs(acc.times[i]);
        if (!sameWithinRoundOff(dis.times[i], acc.times[i], dt, scale)) {
            std::cerr << "Error: (" << statementOf(owner) << ") the displacement file " << quoted(displacementFile) << ": its time at line "
                      << dis.lines[i] << " is " << dis.times[i] << " s, where the acceleration file "
                      << quoted(accelerationFile) << " has " << acc.times[i] << " s (line " << acc.lines[i]
                      << "): the two files of a record take the same times." << std::endl;
            return -1;
        }
    }
    for (double& value : acc.values) value *= accelerationFactor;
    for (double& value : dis.values) value *= displacementFactor;
    if (acc.times.size() >= 2) warnAboutRecord(accelerationFile, owner, acc.times, acc.values);
    times = std::move(acc.times);
    accelerations = std::move(acc.values);
    displacements = std::move(dis.values);
    return 1;
}

int pad_record(double t, double dt, std::vector<double>& times, const std::vector<std::vector<double>*>& series,
               const char* owner, const char* /*operation*/) {
    if (!(t >= 0.0) || !std::isfinite(t)) {
        std::cerr << "Error: (" << statementOf(owner) << ") the compensation time cannot be negative "
                  << "(add_compensation_time = " << t << " s): give 0 s or more; the wave field has no motion."
                  << std::endl;
        return -1;
    }
    const double steps = std::floor(t / dt);
    // The padded record must stay countable in an int.
    if (steps > (std::numeric_limits<int>::max() - static_cast<double>(times.size())) / 2.0) {
        std::cerr << "Error: (" << statementOf(owner) << ") the compensation time " << t
                  << " s is too long for the time step " << dt
                  << " s (more steps than a record holds): give a shorter add_compensation_time; the wave field has "
                     "no motion."
                  << std::endl;
        return -1;
    }
    const int N = static_cast<int>(steps);
    const double oldEnd = times.empty() ? 0.0 : times.back();
    std::vector<double> newTimes;
    newTimes.reserve(times.size() + 2 * static_cast<std::size_t>(N));
    for (int i = 0; i < N; ++i) newTimes.push_back(i * dt);
    for (double time : times) newTimes.push_back(time + t);
    for (int i = 1; i <= N; ++i) newTimes.push_back(i * dt + oldEnd + t);
    times = std::move(newTimes);
    for (std::vector<double>* values : series) {
        values->insert(values->begin(), static_cast<std::size_t>(N), 0.0);
        values->insert(values->end(), static_cast<std::size_t>(N), 0.0);
    }
    return 1;
}

namespace {

// The checks of check_soil_profile, their messages written to `out`; `dealt`
// ends each message of a value (what a reading in turn of the file's numbers
// may mean).
int checkProfile(std::ostream& out, const char* owner, const std::vector<const std::vector<double>*>& velocities,
                 const std::vector<double>& rho, const std::vector<double>& damp, const std::vector<double>& thick,
                 double leastThickness, const ProfileSource* source, const std::string& dealt) {
    const std::vector<double>& Vs = *velocities.front();
    // The columns of a row in the file: the velocities, rho, damping and
    // thickness.
    const std::size_t rhoColumn = velocities.size(), dampColumn = rhoColumn + 1, thickColumn = rhoColumn + 2;
    // The file and the line of the number of row k in `column`, where the
    // profile was read from a file, before the program's own words of it.
    auto at = [&](std::size_t k, std::size_t column) {
        const number_file::LineNumber line = source != nullptr ? source->lineOf(k, column) : 0;
        if (line == 0) return std::string();
        return "file \"" + source->file + "\", line " + std::to_string(line) + ": ";
    };
    // The class's own lines of a refusal begin so.
    const std::string refused = std::string(" ERROR!!! in ") + owner + "::set_soil_profile. ";
    bool empty = rho.empty() || damp.empty() || thick.empty();
    for (const std::vector<double>* V : velocities) empty = empty || V->empty();
    if (empty) {
        tellEmptyProfile(owner, out);
        out << "Error: (" << statementOf(owner) << ") the soil profile is empty: give a soil profile file of "
                     "one layer a row, the half-space's last; the wave field has no soil profile."
                  << std::endl;
        return -1;
    }
    bool mismatch = rho.size() != Vs.size() || damp.size() != Vs.size() || thick.size() + 1 != Vs.size();
    for (const std::vector<double>* V : velocities) mismatch = mismatch || V->size() != Vs.size();
    if (mismatch) {
        tellLengthsMismatch(owner, Vs.size(), rho.size(), damp.size(), thick.size(), out);
        out << "Error: (" << statementOf(owner) << ") the soil profile's columns differ in length: "
                  << Vs.size() << " Vs";
        if (velocities.size() > 1) out << ", " << velocities[1]->size() << " Vp";
        out << ", " << rho.size() << " rho, " << damp.size() << " damping and " << thick.size()
                  << " thicknesses (one fewer than the layers, the half-space having none)." << topDown << std::endl;
        return -1;
    }
    if (std::fabs(thick[0]) < std::numeric_limits<double>::min()) {
        out << refused << "The first thickness cannot be zero! \n"
                  << " thick[0] = " << thick[0] << std::endl;
        out << "Error: (" << statementOf(owner) << ") " << at(0, thickColumn)
                  << "the first layer's thickness is " << asGiven(thick[0])
                  << (thick[0] == 0.0 ? "" : ", too small to tell from 0") << ": give each layer's thickness, above 0."
                  << topDown << dealt << std::endl;
        return -1;
    }
    // A velocity or density that is not positive, or a damping ratio that is
    // negative, has no wave speed or impedance: every motion would be lost
    // to divisions by zero.
    auto positive = [](double x) { return x > 0.0 && std::isfinite(x); };
    auto layerName = [&](std::size_t k, std::size_t column) {
        return at(k, column) + (k + 1 == Vs.size() ? std::string("the half-space (row ") + std::to_string(k + 1) + ")"
                                           : std::string("layer ") + std::to_string(k + 1) + " (row " +
                                                 std::to_string(k + 1) + ")");
    };
    for (std::size_t k = 0; k < Vs.size(); ++k) {
        // The first number of the row that has no such value.
        std::size_t wrong = velocities.size() + 2;
        for (std::size_t v = velocities.size(); v-- > 0;)
            if (!positive((*velocities[v])[k])) wrong = v;
        if (wrong > rhoColumn && !positive(rho[k])) wrong = rhoColumn;
        if (wrong > dampColumn && !(damp[k] >= 0.0 && std::isfinite(damp[k]))) wrong = dampColumn;
        if (wrong <= dampColumn) {
            out << "Error: (" << statementOf(owner) << ") " << layerName(k, wrong) << " of the soil profile has Vs = "
                      << Vs[k];
            if (velocities.size() > 1) out << ", Vp = " << (*velocities[1])[k];
            out << ", rho = " << rho[k] << ", damping = " << damp[k] << "; the velocit"
                      << (velocities.size() > 1 ? "ies" : "y")
                      << " and the density must be positive, the damping not negative." << dealt << std::endl;
            return -1;
        }
        // A modulus rho V^2 beyond the largest double makes every motion of
        // the layer no number.
        for (const std::vector<double>* V : velocities)
            if (!std::isfinite(rho[k] * (*V)[k] * (*V)[k])) {
                out << "Error: (" << statementOf(owner) << ") " << layerName(k, rhoColumn) << " has rho = "
                          << rho[k] << " kg/m^3 and a velocity of " << (*V)[k]
                          << " m/s: its modulus rho V^2 passes the largest number a double holds (1.8e308). Check "
                             "the columns and their units."
                          << dealt << std::endl;
                return -1;
            }
        // A ratio of 1 or more is a damping given in per cent read as a
        // ratio: 5 would be 500% of critical.
        if (damp[k] >= 1.0) {
            out << "Error: (" << statementOf(owner) << ") " << layerName(k, dampColumn)
                      << " has a damping ratio of " << damp[k] << " (" << 100.0 * damp[k]
                      << "% of critical): a damping ratio is below 1. A profile that gives the damping in per cent "
                         "takes unit_of_damping = percent."
                      << dealt << std::endl;
            return -1;
        }
    }
    // A solid's P wave outruns its S wave by more than sqrt(4/3): below that
    // the bulk modulus rho (Vp^2 - 4/3 Vs^2) is not positive (Poisson's
    // ratio at or below -1). The profile of Vs and Vp swapped was taken and
    // moved the surface 76% short.
    if (velocities.size() > 1) {
        const std::vector<double>& Vp = *velocities[1];
        for (std::size_t k = 0; k < Vs.size(); ++k) {
            const double least = Vs[k] * std::sqrt(4.0 / 3.0);
            if (!(Vp[k] > least)) {
                out << "Error: (" << statementOf(owner) << ") " << layerName(k, 1) << " has Vp = "
                          << Vp[k] << " m/s, not above Vs sqrt(4/3) = " << least << " m/s (Vs = " << Vs[k]
                          << " m/s): its bulk modulus rho (Vp^2 - 4/3 Vs^2) would not be positive. The columns are "
                             "Vs, Vp, rho, damping and thickness: are Vs and Vp swapped?"
                          << dealt << std::endl;
                return -1;
            }
        }
    }
    for (std::size_t k = 0; k < thick.size(); ++k) {
        if (!(thick[k] >= 0.0) || !std::isfinite(thick[k])) {
            if (thick[k] < 0.0)
                out << refused << "The thickness cannot be zero! \n"
                          << " thick[" << k << "] = " << thick[k] << std::endl;
            out << "Error: (" << statementOf(owner) << ") " << layerName(k, thickColumn)
                      << " of the soil profile has the thickness " << thick[k]
                      << ": give each layer a thickness above 0." << dealt << std::endl;
            return -1;
        }
        // A layer no thicker than the depths are told apart to has no depth
        // range of its own.
        if (leastThickness > 0.0 && thick[k] <= leastThickness) {
            out << "Error: (" << statementOf(owner) << ") " << layerName(k, thickColumn) << " is " << thick[k]
                      << " m thick: a layer must be thicker than " << leastThickness
                      << " m (the depths of the layers' boundaries are told apart to that). Leave the row out or "
                         "give the layer's thickness (and check unit_of_thickness)."
                      << dealt << std::endl;
            return -1;
        }
    }
    // Values no soil or rock has are told once, the first layer that has
    // one: a column or its unit is likely wrong, but the profile is the
    // user's to give.
    auto warnOnce = [&](std::size_t column, auto outside, const char* what) {
        for (std::size_t k = 0; k < Vs.size(); ++k)
            if (const std::string why = outside(k); !why.empty()) {
                out << "WARNING: (" << statementOf(owner) << ") " << layerName(k, column) << " has " << why
                          << ". Check the " << what << "." << dealt << std::endl;
                return;
            }
    };
    auto written = [](double x) {
        std::ostringstream s;
        s << x;
        return s.str();
    };
    warnOnce(
        0,
        [&](std::size_t k) {
            if (Vs[k] > 5000.0)
                return "Vs = " + written(Vs[k]) + " m/s, above 5,000 m/s: no soil or rock is that fast";
            if (Vs[k] < 10.0)
                return "Vs = " + written(Vs[k]) + " m/s, below 10 m/s: no soil that stands is that slow";
            return std::string();
        },
        "Vs column and unit_of_Vs (a shear modulus written there reads as a velocity)");
    warnOnce(
        rhoColumn,
        [&](std::size_t k) {
            if (rho[k] > 5000.0 || rho[k] < 1000.0)
                return "rho = " + written(rho[k]) + " kg/m^3, outside 1,000 to 5,000 kg/m^3: no soil or rock is " +
                       (rho[k] > 5000.0 ? "that dense" : "that light");
            return std::string();
        },
        "rho column and unit_of_rho (a density in t/m^3 or g/cm^3 reads as 1000 times too light, one in g/m^3 as "
        "1000 times too dense)");
    return 1;
}

}  // namespace

int check_soil_profile(const char* owner, const std::vector<const std::vector<double>*>& velocities,
                       const std::vector<double>& rho, const std::vector<double>& damp,
                       const std::vector<double>& thick, double leastThickness, const ProfileSource* source) {
    // A file whose lines do not show its rows was read as its numbers dealt
    // out in turn. Where that reading is refused or warned of, and the same
    // numbers read as a profile written from the bottom up pass every check
    // without a word, the messages say so; where that reading fails too, the
    // values are told as they were read, and nothing more.
    std::string dealt;
    if (source != nullptr && source->dealt && source->bottomUp.size() == velocities.size() + 3) {
        std::ostringstream inTurn, fromBelow;
        const bool told = checkProfile(inTurn, owner, velocities, rho, damp, thick, leastThickness, source, "") < 0 ||
                          !inTurn.str().empty();
        const std::vector<std::vector<double>>& b = source->bottomUp;
        std::vector<const std::vector<double>*> velocitiesFromBelow;
        for (std::size_t v = 0; v < velocities.size(); ++v) velocitiesFromBelow.push_back(&b[v]);
        const std::size_t r = velocities.size();
        if (told && checkProfile(fromBelow, owner, velocitiesFromBelow, b[r], b[r + 1], b[r + 2], leastThickness,
                                 nullptr, "") > 0 &&
            fromBelow.str().empty()) {
            std::ostringstream note;
            note << " The lines of \"" << source->file << "\" do not show its rows, and its numbers are dealt out to "
                 << "the columns in turn (" << (r > 1 ? "Vs, Vp, rho, damping and thickness" : "Vs, rho, damping and thickness")
                 << "); read as a profile written from the bottom up, the half-space's row first, they give values "
                    "that pass every check (the half-space Vs = "
                 << b[0].back() << " m/s, rho = " << b[r].back() << " kg/m^3; the top layer Vs = " << b[0].front()
                 << " m/s, " << b[r + 2].front()
                 << " m thick). If it was so written, write the rows from the top down, the half-space's last, a row "
                    "a line.";
            dealt = note.str();
        }
    }
    return checkProfile(std::cerr, owner, velocities, rho, damp, thick, leastThickness, source, dealt);
}

int SignalRoutines::write_series_to_file(const std::vector<double>& t, const std::vector<double>& s,
                                         const std::string& fileName) const {
    if (s.size() < t.size()) {
        std::cerr << "Error: (generate wave propagation results) " << s.size() << " values for " << t.size()
                  << " times; nothing written to " << quoted(fileName) << std::endl;
        return -1;
    }
    return seismic::write_series_to_file(t, s.data(), fileName, owner);
}

}  // namespace seismic
