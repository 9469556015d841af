// Material-point tests under mixed stress and strain control: the two
// path-following commands on the index-notation contract (increments read from
// a file) and the five back-and-forth tests on the three-dimensional
// materials of either interface.

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "commands/analysis.h"
#include "commands/constitutive_testing.h"
#include "commands/helpers.h"
#include "commands/material_integration.h"
#include "commands/material_point_materials.h"
#include "commands/run_checks.h"
#include "commands/session.h"
#include "constitutive_testing/BardetConstraint.h"
#include "constitutive_testing/BardetConstraintLT.h"
#include "constitutive_testing/DirectStrainConstitutiveDriver.h"
#include "domain/Domain.h"
#include "domain/MissingTags.h"
#include "domain/ParameterChecks.h"
#include "domain/patterns/NumberFile.h"
#include "materials/cosserat/Cosserat3DMaterial.h"
#include "materials/elastoplastic/ExplicitStepNotes.h"
#include "materials/nd/NDMaterial.h"
#include "materials/nd/MaterialStatementTypes.h"
#include "materials/nd/NDMaterialLT.h"
#include "materials/nd/IntegrationPlace.h"
#include "materials/nd/MaterialStatementTypes.h"
#include "materials/nd/NDMaterialST.h"
#include "materials/uniaxial/UniaxialMaterial.h"
#include "numerics/RoundOff.h"

namespace {

// ------------------------------------------------------------------------
// Path-following commands

// The statement as messages name it (its test name is its conditions).
constexpr const char* bardetPath = "simulate constitutive testing with series_file";
// What the path tests do from the state an earlier test left.
constexpr const char* sigma0Imposed =
    "sigma0 takes the place of its stress, and its strain and internal variables go on from there";
constexpr const char* directPath = "simulate constitutive testing DIRECT_STRAIN";

// Whether sigma0 lies outside the material's yield surface, said: asked
// before the test names the state an earlier test left, so that a test not
// run neither warns of that state nor counts as having driven the material.
bool refusedStart(const char* command, const NDMaterialLT& material, const DTensor2& sigma0) {
    return refused_start_outside_surface(material, sigma0, command, "sigma0", "The test is not run.");
}

// Stores the result in the analysis result flag and returns it.
int finish(int result) {
    set_simulate_result(result, true);
    return result;
}

std::string numberText(double x) {
    std::ostringstream s;
    s << x;
    return s.str();
}

// A step as messages name it, "step 3 (increment -50000)": `step` counts
// from 0, the name from 1, as the files' lines after the start's line and the
// series file's numbers do (the third increment is step 3).
std::string stepText(int step, const std::string& increment) {
    return "step " + std::to_string(step + 1) + " (increment " + increment + ")";
}

// The material's printout on `out`, its first line (the class's own name)
// replaced by the statement's type and the material's number ("VonMises
// material 1"), the rest as the material prints it.
void printMaterial(NDMaterialLT& material, std::ostream& out) {
    std::ostringstream printed;
    material.Print(printed, 0);
    const std::string text = printed.str();
    const std::size_t end = text.find('\n');
    out << materialStatementTypeOf(material.getTag(), material.getClassTag()) << " material " << material.getTag()
        << (end == std::string::npos ? std::string("\n") : text.substr(end));
}

// The four result files of a path and the running energy sums.
class PathFiles {
public:
    // Creates the four files, imposes the initial stress on the material and
    // writes the first lines; false after a message naming the file that
    // cannot be created, the material untouched. The initial stress has been
    // judged against the material's yield surface before (refusedStart).
    bool begin(const char* command, NDMaterialLT& material, const DTensor2& sigma0) {
        for (auto [file, name] : {std::pair{&stress, "Stress.zuvoutput"}, std::pair{&strain, "Strain.zuvoutput"},
                                  std::pair{&energy, "Energy.zuvoutput"},
                                  std::pair{&printout, "Material_Output.zuvoutput"}}) {
            file->open(name, std::ios::out | std::ios::trunc);
            if (!*file) {
                std::cerr << command << " - cannot create the result file \"" << name << "\"; the test is not run."
                          << std::endl;
                return false;
            }
        }
        material.setStressTensor(sigma0);
        writeTensor(stress, sigma0);
        // The strain the path starts from: the material's own, which an
        // earlier test may have moved (sigma0 replaces its stress only).
        writeTensor(strain, material.getStrainTensor());
        energy << "0.0 0.0 0.0 0.0 0.0 0.0" << std::endl;
        return true;
    }

    // The material before step `step`, when the verbose interval asks for it.
    void printBefore(NDMaterialLT& material, int step, int verbose, bool dashLineEnd) {
        if (verbose <= 0 || step % verbose != 0) return;
        printMaterial(material, printout);
        printout << "\nStep = " << step << std::endl << "-----------------------------";
        if (dashLineEnd) printout << std::endl;
    }

    // The state after a committed step; false after a message when a file
    // no longer takes its line, or when the step left a stress or strain that
    // is not finite (the files keep the steps before it).
    bool record(const char* command, const NDMaterialLT& material, int step, const std::string& increment) {
        double sigma[6], epsilon[6];
        test_state_components(material.getStressTensor(), sigma);
        test_state_components(material.getStrainTensor(), epsilon);
        if (!finite_test_state(command, stepText(step, increment), sigma,
                               epsilon))
            return false;
        writeTensor(stress, material.getStressTensor());
        writeTensor(strain, material.getStrainTensor());
        se += material.getEnergyDensity_SE_Incr();
        pf += material.getEnergyDensity_PF_Incr();
        pd += material.getEnergyDensity_PD_Incr();
        writeValues(energy, {se, pf, pd});
        for (auto [file, name] : {std::pair{&stress, "Stress.zuvoutput"}, std::pair{&strain, "Strain.zuvoutput"},
                                  std::pair{&energy, "Energy.zuvoutput"}})
            if (!*file) {
                std::cerr << command << " - cannot write to the result file \"" << name << "\"; the test stops."
                          << std::endl;
                return false;
            }
        return true;
    }

    std::ofstream stress, strain, energy, printout;

private:
    static void writeTensor(std::ofstream& out, const DTensor2& t) {
        writeValues(out, {t(0, 0), t(1, 1), t(2, 2), t(0, 1), t(0, 2), t(1, 2)});
    }
    // The values separated by one blank, the line ended and flushed.
    static void writeValues(std::ofstream& out, std::initializer_list<double> values) {
        for (const double* v = values.begin(); v != values.end(); ++v) {
            if (v != values.begin()) out << ' ';
            write_exact(out, *v);
        }
        out << std::endl;
    }

    double se = 0.0, pf = 0.0, pd = 0.0;
};

DTensor2 initialStress(double sxx0, double syy0, double szz0, double sxy0, double sxz0, double syz0) {
    DTensor2 s(3, 3, 0.0);
    s(0, 0) = sxx0;
    s(1, 1) = syy0;
    s(2, 2) = szz0;
    s(0, 1) = s(1, 0) = sxy0;
    s(0, 2) = s(2, 0) = sxz0;
    s(1, 2) = s(2, 1) = syz0;
    return s;
}

NDMaterialLT* pathMaterial(const char* command, int tag) {
    NDMaterialLT* material = theDomain.getNDMaterialLT(tag);
    if (material == nullptr)
        std::cerr << "Error: (" << command << ") " << index_notation_material_missing(tag) << std::endl;
    return material;
}

void cannotRead(const char* command, const std::string& file) {
    std::cerr << "Error: (" << command << ") cannot read the series file \"" << file
              << "\": give series_file the name of a file that exists and can be read (a name without a folder is "
                 "looked for in the folder vesk runs in); the test is not run."
              << std::endl;
}

// Whether the numbers of a series file, read whole before the test starts,
// are taken: false after a message naming the file (and the line of a word
// that is not a number) when it cannot be read, holds a word that is not a
// number or holds no number at all: a bad file never runs as a test of no
// steps that succeeds (the path test of single numbers takes the numbers
// before a word itself, saying so).
bool seriesTaken(const char* command, const std::string& file, const number_file::Result& series) {
    if (series.status == number_file::Status::ok) return true;
    if (series.status == number_file::Status::cannotOpen)
        cannotRead(command, file);
    else
        std::cerr << "Error: (" << command << ") " << number_file::describe(series, file) << "; the test is not run."
                  << std::endl;
    return false;
}

// The path of a series file ends at a word that is no number after its
// numbers, as at the file's end: told once, with the steps that run.
void warnPathEndsAtWord(const std::string& file, const number_file::Result& series) {
    const std::size_t steps = series.values.size();
    std::cerr << "WARNING: (" << bardetPath << ") file \"" << file << "\", line " << series.line << ": \""
              << series.token << "\"" << number_file::whyNotANumber(series.token)
              << ": the path ends there, as at the file's end, and the test runs the " << steps
              << (steps == 1 ? " step" : " steps")
              << " of the numbers before it; what follows the word is not read. Delete the word for the test to "
                 "read on, or end the file before it."
              << std::endl;
}

// Whether a word that is no number begins as a decimal number: "1.0d+00",
// an exponent as Fortran writes it, "1,5", a decimal comma, "1e400", beyond
// the doubles. It stands where the user meant a number, which the file
// cannot be read rightly with: it does not end the path there as the
// file's end does.
bool beginsAsNumber(const std::string& word) {
    // A minus typed as the sign U+2212 (a word processor's, or a paste from
    // a document) begins a number as '-' does.
    const std::string_view minusSign = "\xE2\x88\x92";
    const std::size_t i = word.size() > 1 && (word[0] == '+' || word[0] == '-')       ? 1
                          : word.size() > minusSign.size() && word.rfind(minusSign, 0) == 0 ? minusSign.size()
                                                                                           : 0;
    const auto digit = [&](std::size_t at) { return at < word.size() && word[at] >= '0' && word[at] <= '9'; };
    return digit(i) || (i < word.size() && word[i] == '.' && digit(i + 1));
}

// The numbers of a series file, read whole, and whether they are taken.
bool readSeries(const char* command, const std::string& file, number_file::Reading& series) {
    series = number_file::read(file);
    return seriesTaken(command, file, *series);
}

// A step the test could not take, once, in the test's words (see
// tell_step_not_taken): the cause the material left, or that the line before
// it (the material's, or the test conditions' without a solution) says why.
void stepNotTaken(const char* command, int step, const std::string& increment, const NDMaterialLT& material) {
    tell_step_not_taken(command, material, stepText(step, increment),
                        "the material could not integrate it, or the test's conditions have no solution with its "
                        "tangent (the line above says why)");
}

int stepFailed(const char* command, int step, const std::string& increment, const NDMaterialLT& material,
               int result) {
    stepNotTaken(command, step, increment, material);
    return finish(result);
}

// A step whose conditions on stresses the iteration did not meet.
void notConverged(const char* command, int step, double increment, const std::string& miss) {
    std::cerr << command << " - " << stepText(step, numberText(increment)) << " " << miss
              << "; the test stops, its files hold the steps before it."
              << std::endl;
}

const char* const testConditions[6] = {
    "Constant P Triaxial loading with strain control\n",   "Drained Triaxial Loading with Stress Control\n",
    "Drained Triaxial Loading with Strain Control\n",      "Un-Drained Triaxial Loading with Strain Control\n",
    "Un-Drained Triaxial Loading with Stress Control\n",   "Un-Drained Simple Shear Loading with Strain Control\n",
};

// ------------------------------------------------------------------------
// Back-and-forth tests (named after the older interface, whose materials
// they were written for; they drive the three-dimensional materials of both
// interfaces)

struct OlderTest {
    const char* name;
    const char* firstLine;
    int type;
    // The strain component whose magnitude reverses the path at the limit:
    // the axial strain, or for simple shear the driven shear strain.
    int limitRow, limitColumn;
};

constexpr OlderTest constantP{"simulate constitutive testing constant mean pressure triaxial strain control",
                              "Test condition is: Constant P triaxial loading (strain control) \n", 1, 1, 1};
constexpr OlderTest drained{"simulate constitutive testing drained triaxial strain control",
                            "Test condition is: Drained Triaxial \n", 2, 1, 1};
constexpr OlderTest undrained{"simulate constitutive testing undrained triaxial strain control",
                              "Test condition is: Undrained Triaxial \n", 3, 1, 1};
constexpr OlderTest undrainedStress{"simulate constitutive testing undrained triaxial stress control",
                                    "Test condition is: Undrained Triaxial \n", 4, 1, 1};
constexpr OlderTest simpleShear{"simulate constitutive testing undrained simple shear strain control",
                                "Test condition is: Undrained Simple Shear \n", 5, 1, 2};

// Writes values separated by two blanks, the line ended by a line feed.
void writeLine(std::ofstream& out, std::initializer_list<double> values) {
    const double* last = values.end() - 1;
    for (const double* v = values.begin(); v != values.end(); ++v) {
        write_exact(out, *v);
        out << (v == last ? "\n" : "  ");
    }
}

// The most steps a stress-controlled test takes from one limit to the other.
constexpr double maxStressSteps = 1e6;

// The steps allowed between two reversals: ten times the steps that the
// increment size needs to go from one limit to the other, and 1000 more.
long stepsPerReversal(double increment, double maximum) {
    double ratio = 2.0 * std::fabs(maximum) / std::fabs(increment);
    if (!std::isfinite(ratio)) ratio = 0.0;
    return 1000 + 10 * static_cast<long>(std::ceil(std::min(ratio, 1e7)));
}

// The material of a test, of either three-dimensional interface: one step
// of the test's conditions, committed, and the state it leaves (indices
// from 0).
class TestPoint {
public:
    virtual ~TestPoint() = default;
    // 0, or -1 after a message that begins with the command's name.
    // `number` counts the steps from 0, for messages.
    virtual int step(double increment, int number) = 0;
    double strain(int i, int j) const { return e[i][j]; }
    double stress(int i, int j) const { return s[i][j]; }
    // The six components (xx, yy, zz, xy, xz, yz) of the stress and the strain.
    void components(double sigma[6], double epsilon[6]) const {
        static constexpr int rows[6] = {0, 1, 2, 0, 0, 1}, columns[6] = {0, 1, 2, 1, 2, 2};
        for (int c = 0; c < 6; ++c) {
            sigma[c] = s[rows[c]][columns[c]];
            epsilon[c] = e[rows[c]][columns[c]];
        }
    }
    // The model's material the test drives.
    virtual const void* driven() const = 0;

protected:
    double e[3][3] = {}, s[3][3] = {};
};

class OlderInterfacePoint : public TestPoint {
public:
    OlderInterfacePoint(const OlderTest& t, NDMaterial& m) : test(t), material(m), driver(t.type, m) { read(); }
    int step(double increment, int number) override {
        // Each step is a converged state of the path: a material that
        // integrates from its committed state takes the next step from here.
        switch (driver.applyIncrement(increment)) {
            case BardetOlderDriver::Result::committed: read(); return 0;
            case BardetOlderDriver::Result::singular: {
                std::cerr << test.name << " - the mixed-control conditions cannot be solved with the material's "
                          << "tangent (the matrix S C + E is singular); the test stops." << std::endl;
                double sigma[6];
                for (int k = 0; k < 6; ++k) sigma[k] = s[bardet::pairs[k][0]][bardet::pairs[k][1]];
                std::cerr << bardet::singularState(sigma) << std::endl;
                return -1;
            }
            case BardetOlderDriver::Result::material:
                std::cerr << test.name << " - " << stepText(number, numberText(increment)) << " of material "
                          << material.getTag() << " is not taken: the material could not integrate it (the line above says why); the "
                             "test stops."
                          << std::endl;
                return -1;
            case BardetOlderDriver::Result::notConverged: break;
        }
        notConverged(test.name, number, increment, driver.failure());
        return -1;
    }
    const void* driven() const override { return &material; }

private:
    void read() {
        const stresstensor sigma = material.getStressTensor().deep_copy();
        const straintensor epsilon = material.getStrainTensor().deep_copy();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                s[i][j] = sigma.cval(i + 1, j + 1);
                e[i][j] = epsilon.cval(i + 1, j + 1);
            }
    }
    const OlderTest& test;
    NDMaterial& material;
    BardetOlderDriver driver;
};

class IndexNotationPoint : public TestPoint {
public:
    IndexNotationPoint(const OlderTest& t, NDMaterialLT& m)
        : test(t), material(m),
          driver(static_cast<BardetConstraintType>(indexNotationTestType(t.type)), &material) {
        read();
    }
    int step(double increment, int number) override {
        if (const int result = driver.applyIncrement(increment); result != 0) {
            if (!driver.failure().empty()) {
                notConverged(test.name, number, increment, driver.failure());
                return -1;
            }
            stepNotTaken(test.name, number, numberText(increment), material);
            return -1;
        }
        read();
        return 0;
    }
    const void* driven() const override { return &material; }

private:
    void read() {
        const DTensor2& sigma = material.getStressTensor();
        const DTensor2& epsilon = material.getStrainTensor();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                s[i][j] = sigma(i, j);
                e[i][j] = epsilon(i, j);
            }
    }
    const OlderTest& test;
    NDMaterialLT& material;
    BardetConstraintLT driver;
};

// The material `tag` as a test drives it; null after the command's message
// when there is no material of that tag, or when it is one that the tests
// cannot drive (a plane-stress, Cosserat, single-precision or uniaxial
// material).
std::unique_ptr<TestPoint> testPoint(const OlderTest& t, int tag) {
    if (NDMaterial* older = theDomain.getNDMaterial(tag)) {
        const Matrix& tangent = older->getTangent();
        if (tangent.rowCount() == 6 && tangent.columnCount() == 6)
            return std::make_unique<OlderInterfacePoint>(t, *older);
    } else if (NDMaterialLT* indexNotation = theDomain.getNDMaterialLT(tag)) {
        return std::make_unique<IndexNotationPoint>(t, *indexNotation);
    }
    const std::string kind = material_point_kind(tag);
    if (kind.empty())
        std::cerr << "Error: (" << t.name << ") " << missingMaterialLine(tag) << std::endl;
    else
        std::cerr << "Error: (" << t.name << ") material " << tag << " is " << kind
                  << "; this test drives a three-dimensional material: sanisand2004_legacy, sanisand2008 or one of "
                     "the index-notation types (linear_elastic_isotropic_3d, linear_elastic_crossanisotropic, "
                     "VonMises, DruckerPrager, CamClay, sanisand2004, Pisano and the others that bricks take). The "
                     "test is not run."
                  << std::endl;
    return nullptr;
}

int runOlderTest(const OlderTest& t, double strain_increment_size, double maximum_strain, double count, int tag) {
    std::cout << t.firstLine << std::flush;
    // Each test is a stage of its own for the warnings of its materials.
    explicit_step_notes::newStage();
    const MaterialPointCause pointCause;
    const std::unique_ptr<TestPoint> point = testPoint(t, tag);
    if (!point || refused_before_material_point_test(t.name, theDomain.getNDMaterialLT(tag))) return -1;
    // The path reverses where the magnitude of the driven strain reaches
    // maximum_strain and ends at the given count of such reversals, checked
    // after each step: a limit of zero or less would end the test after its
    // first step as if it had run; an increment of 0 never reaches the
    // limit. The count is a whole number of reversals, a fraction taken
    // toward zero as a whole count is (1.5 is 1), said once; a count below 1
    // takes that one step, a negative one warned.
    ParameterChecks checks;
    checks.require(strain_increment_size != 0.0 && std::isfinite(strain_increment_size), "strain_increment_size",
                   strain_increment_size, "must be a number other than 0 (each step moves the material by it)")
        .require(maximum_strain > 0.0 && std::isfinite(maximum_strain), "maximum_strain", maximum_strain,
                   "must be a positive number (it bounds the magnitude of the driven strain)")
        .require(std::trunc(count) >= INT_MIN && std::trunc(count) <= INT_MAX,
                 "number_of_times_reaching_maximum_strain", count,
                 "must be a number from -2147483648 to 2147483647 (the times the strain is to reach maximum_strain)");
    if (!checks.passed(t.name, tag, "Material", "the test is not run")) return -1;
    const int times = static_cast<int>(std::trunc(round_off::whole(count)));
    if (times < 0)
        std::cerr << "WARNING: (" << t.name << ") number_of_times_reaching_maximum_strain = " << count
                  << " is negative: the test takes one step only (the count is checked after each step), so its "
                     "files hold the state before the path and after that step. Give the count of times the "
                     "strain is to reach maximum_strain."
                  << std::endl;
    else if (times != round_off::whole(count))
        std::cerr << "WARNING: (" << t.name << ") number_of_times_reaching_maximum_strain = " << count
                  << " is taken as " << times << ": the path turns where the strain reaches maximum_strain a "
                  << "whole number of times" << (times == 0 ? ", and a count of 0 takes one step" : "")
                  << ". Give the count of times the strain is to reach maximum_strain." << std::endl;
    std::ofstream results, strainFile, stressFile;
    for (auto [file, name] : {std::pair{&results, "Results.zuvoutput"}, std::pair{&strainFile, "Strain.zuvoutput"},
                              std::pair{&stressFile, "Stress.zuvoutput"}}) {
        file->open(name, std::ios::out | std::ios::app);
        if (!*file) {
            std::cerr << t.name << " - cannot open the result file \"" << name << "\"; the test is not run."
                      << std::endl;
            return -1;
        }
    }

    auto writeState = [&]() -> bool {
        const TestPoint& x = *point;
        const double s00 = x.stress(0, 0), s01 = x.stress(0, 1), s11 = x.stress(1, 1), s22 = x.stress(2, 2);
        const double e00 = x.strain(0, 0), e01 = x.strain(0, 1), e11 = x.strain(1, 1), e22 = x.strain(2, 2);
        // p positive in compression; q = sqrt(3 J2).
        const auto [p, q] = mean_pressure_and_q([&x](int i, int j) { return x.stress(i, j); });
        const double ev = e00 + e11 + e22;
        const double ed = 0.666 * (e00 - e11);
        writeLine(results, {-e00, -e01, -e11, -e22, -ev, -ed, p, s11 - s00, q});
        writeLine(strainFile, {-e00, -e01, -e11, -e22, -ev, -ed});
        writeLine(stressFile, {-s00, -s01, -s11, -s22, p, s11 - s00, q});
        for (auto [file, name] : {std::pair{&results, "Results.zuvoutput"}, std::pair{&strainFile, "Strain.zuvoutput"},
                                  std::pair{&stressFile, "Stress.zuvoutput"}})
            if (!*file) {
                std::cerr << t.name << " - cannot write to the result file \"" << name << "\"; the test stops."
                          << std::endl;
                return false;
            }
        return true;
    };
    // The path runs between plus and minus maximum_strain from the strain it
    // starts at, where an earlier test of the material may have left it. A
    // start at or beyond maximum_strain whose first increment points further
    // out would turn at its first step and end there: its path begins the
    // other way, back through the range.
    tell_before_material_point_test();
    const int row = t.limitRow - 1, column = t.limitColumn - 1;
    const double start = point->strain(row, column);
    double increment = strain_increment_size;
    const bool turned = round_off::reaches(std::fabs(start), maximum_strain) && start * increment > 0.0;
    if (turned) increment = -increment;
    {
        std::ostringstream path;
        path << "the path runs between plus and minus maximum_strain = " << maximum_strain << " of the strain ("
             << row << "," << column << "), which starts at " << start;
        if (turned)
            path << ", at or beyond maximum_strain: its first increments go back, the other way than "
                    "strain_increment_size says";
        double sigma[6], epsilon[6];
        point->components(sigma, epsilon);
        if (!warn_of_material_point_start(t.name, point->driven(), tag, material_point_state(sigma, epsilon),
                                          path.str()) &&
            turned)
            std::cerr << "WARNING: (" << t.name << ") " << path.str() << "." << std::endl;
    }
    if (!writeState()) return -1;

    // The steps allowed between two reversals. A strain-driven test knows
    // them from its increment; the stress-controlled one, whose increment is
    // a stress, from the strain the first step of each branch moves.
    const bool stressControlled = t.type == undrainedStress.type;
    long allowed = stepsPerReversal(strain_increment_size, maximum_strain + std::fabs(start));
    int reversals = 0;
    long sinceReversal = 0;
    int step = 0;
    do {
        const double before = point->strain(row, column);
        if (point->step(increment, step) != 0) return -1;
        double sigma[6], epsilon[6];
        point->components(sigma, epsilon);
        if (!finite_test_state(t.name, stepText(step++, numberText(increment)),
                               sigma, epsilon))
            return -1;
        if (!writeState()) return -1;
        // A reversal where the strain reaches the limit moving out; the
        // strain is a sum of increments, and one short of the limit by their
        // rounding has reached it.
        const double e = point->strain(row, column);
        if (round_off::reaches(std::fabs(e), maximum_strain) && e * increment > 0.0) {
            ++reversals;
            increment = -increment;
            sinceReversal = 0;
            continue;
        }
        // The first step of a stress-controlled branch that goes on tells the
        // steps to its limit.
        if (stressControlled && sinceReversal == 0 && reversals < times) {
            const double moved = e - before;
            const double limit = std::copysign(maximum_strain, increment);
            const double needed = std::fabs(limit - before) / std::fabs(moved);
            if (!(needed <= maxStressSteps)) {
                std::cerr << t.name << " - each step raises the deviator stress s(0,0) - s(1,1) by "
                          << "strain_increment_size = " << numberText(strain_increment_size) << " Pa, and step "
                          << step << " moved the axial strain by " << numberText(moved)
                          << ", so reaching the strain " << numberText(limit) << " would take some "
                          << numberText(needed) << " steps, more than the " << maxStressSteps
                          << " a test takes to a limit; the test stops. The increment is a stress in Pa";
                if (std::isfinite(needed) && moved * increment > 0.0)
                    std::cerr << ": " << numberText(std::fabs(strain_increment_size) * needed / 100.0)
                              << " gives some 100 steps there";
                std::cerr << "." << std::endl;
                return -1;
            }
            allowed = stepsPerReversal(moved, std::fabs(limit - before) / 2.0);
        }
        if (++sinceReversal >= allowed) {
            std::cerr << t.name << " - the strain did not reach maximum_strain = " << maximum_strain << " within "
                      << allowed << " steps; the test stops." << std::endl;
            return -1;
        }
    } while (reversals < times);
    return 0;
}

}  // namespace

void tell_step_not_taken(const char* command, const NDMaterialLT& material, const std::string& step,
                         const char* otherwise) {
    MaterialPointCause* open = MaterialPointCause::open();
    const std::string cause = open != nullptr ? open->take() : std::string();
    std::cerr << "Error: (" << command << ") material " << material.getTag() << " (type "
              << materialStatementTypeOf(material.getTag(), material.getClassTag()) << "): " << step
              << " is not taken: " << (cause.empty() ? std::string(otherwise) : cause)
              << "; the test stops, its files hold the steps before it." << std::endl;
}

std::string material_point_kind(int tag) {
    if (theDomain.getNDMaterialLT(tag) != nullptr) return "";
    if (NDMaterial* older = theDomain.getNDMaterial(tag)) {
        const Matrix& tangent = older->getTangent();
        return tangent.rowCount() == 6 && tangent.columnCount() == 6 ? "a material of the older interface"
                                                                        : "a plane-stress material";
    }
    if (theDomain.getCosserat3DMaterial(tag) != nullptr) return "a Cosserat material";
    if (theDomain.getNDMaterialST(tag) != nullptr) return "a single-precision material";
    if (theDomain.getUniaxialMaterial(tag) != nullptr) return "a uniaxial material";
    return "";
}

std::string index_notation_material_missing(int tag) {
    const std::string kind = material_point_kind(tag);
    if (kind.empty()) return missingMaterialLine(tag);
    std::string line = "material No " + std::to_string(tag) + " is " + kind +
                       "; this test drives a material of the index-notation interface (sanisand2004, the Tsinghua "
                       "sands, VonMises, DruckerPrager and the others that the bricks take)";
    if (kind == "a material of the older interface")
        line += ": sanisand2004_legacy, sanisand2008 and the other materials whose statement takes an algorithm "
                "number are tested with the back-and-forth tests (simulate constitutive testing ... "
                "number_of_times_reaching_maximum_strain = ...)";
    return line;
}

int simulate_constitutive_testing_BardetLT_path(int MaterialNumber, int type, double scale_factor,
                                                std::string series_file, double sxx0, double syy0, double szz0,
                                                double sxy0, double sxz0, double syz0, int verbose_out) {
    explicit_step_notes::newStage();
    const MaterialPointCause pointCause;
    std::cout << "Test condition is: ";
    if (bardet::conditions(type) != nullptr) std::cout << testConditions[type];
    std::cout << std::flush;

    NDMaterialLT* material = pathMaterial(bardetPath, MaterialNumber);
    if (material == nullptr || refused_before_material_point_test(bardetPath, material)) return finish(-1);
    if (bardet::conditions(type) == nullptr) {
        std::cerr << bardetPath << " - unknown test type " << type << " (the types are 0 to 5); the test is not run."
                  << std::endl;
        return finish(-1);
    }
    // The path is read up to the file's end or its first word that is no
    // number. A series file that cannot be read, holds no number or begins
    // with such a word would end the path before its first step with no
    // step failed: such a test stops nothing of the script. It is refused,
    // the material untouched, and the script's result stays as it was. A
    // word after numbers ends the path there: the test runs the steps before
    // it, and says that the rest of the file is not read.
    const number_file::Reading reading = number_file::read(series_file);
    const number_file::Result& series = *reading;
    // A word after numbers ends the path there, as the file's end does,
    // save a number the file cannot be read rightly with and a comment, of
    // // or of # (one after the numbers of each line would end the path
    // after the first): those are refused.
    const bool word = series.status == number_file::Status::notANumber;
    if (word && (series.token.front() == '/' || series.token.front() == '#')) {
        std::cerr << "Error: (" << bardetPath << ") file \"" << series_file << "\", line " << series.line << ": \""
                  << series.token << "\" begins a comment, which a series file does not hold (the path would end "
                  << "there, as at the file's end): give the increments alone; the test is not run." << std::endl;
        return -1;
    }
    if (word && !series.values.empty() && !beginsAsNumber(series.token))
        warnPathEndsAtWord(series_file, series);
    else if (!seriesTaken(bardetPath, series_file, series))
        return -1;
    // A column of steps or times beside the increments would be taken for
    // increments. The checks look at the reading the steps take.
    if (number_file::TimeColumns found; number_file::holdsTimeColumn(series, &found)) {
        std::cerr << "Error: (" << bardetPath << ") the series file \"" << series_file << "\" holds a column of times or step "
                  << "numbers beside its increments: each of its " << found.lines << " lines"
                  << number_file::headLineNote(found) << " holds " << found.columns
                  << " numbers, the first growing from line to line. The test takes every number of the file for "
                     "the increment of a step; give the increments alone; the test is not run."
                  << std::endl;
        return finish(-1);
    }
    // A count line above the increments would be read as the first.
    int line = 0;
    long long count = 0;
    if (number_file::countLineAboveValues(series, line, count))
        std::cerr << "WARNING: (" << bardetPath << ") line " << line << " of the series file \"" << series_file
                  << "\" holds " << count << " alone, the count of the " << count << " numbers below it: the test "
                  << "reads it as the increment of its first step (" << count << " times scale_factor), and each "
                  << "number below it a step later. If it is a count, delete the line." << std::endl;
    const DTensor2 sigma0 = initialStress(sxx0, syy0, szz0, sxy0, sxz0, syz0);
    if (refusedStart(bardetPath, *material, sigma0)) return finish(-1);
    tell_before_material_point_test();
    warn_of_material_point_start(bardetPath, material, MaterialNumber, material_point_state(*material), sigma0Imposed);
    PathFiles files;
    if (!files.begin(bardetPath, *material, sigma0)) return finish(-1);
    BardetConstraintLT driver(static_cast<BardetConstraintType>(type), material);

    for (int step = 0; step < static_cast<int>(series.values.size()); ++step) {
        const double increment = scale_factor * series.values[static_cast<std::size_t>(step)];
        // Each step is named only in a verbose run, at the steps whose
        // material is printed too: a path of thousands of steps would
        // otherwise bury the test's own messages.
        if (verbose_out > 0 && step % verbose_out == 0)
            std::cout << "Step = " << step << " increment = " << increment << std::endl;
        files.printBefore(*material, step, verbose_out, true);
        if (const int result = driver.applyIncrement(increment); result < 0) {
            if (driver.failure().empty()) return stepFailed(bardetPath, step, numberText(increment), *material, result);
            notConverged(bardetPath, step, increment, driver.failure());
            return finish(result);
        }
        if (!files.record(bardetPath, *material, step, numberText(increment))) return finish(-1);
    }
    printMaterial(*material, files.printout);
    return finish(0);
}

int simulate_constitutive_testing_DirectStrain_path(int MaterialNumber, double scale_factor, std::string series_file,
                                                    double sxx0, double syy0, double szz0, double sxy0, double sxz0,
                                                    double syz0, int verbose_out) {
    explicit_step_notes::newStage();
    const MaterialPointCause pointCause;
    NDMaterialLT* material = pathMaterial(directPath, MaterialNumber);
    if (material == nullptr || refused_before_material_point_test(directPath, material)) return finish(-1);
    // Six strains a line, each line a step: a line of another count (a step
    // number or a time beside the strains, a strain left out) would shift
    // every strain after it into another component.
    // A file of no strain ends the path before its first step, with no step
    // failed: refused, it stops nothing of the script. One that cannot be
    // read, or holds a word that is no number (a group read short), stops
    // the later stages and runs as a failed step does.
    number_file::Reading reading;
    if (!readSeries(directPath, series_file, reading))
        return reading->status == number_file::Status::empty ? -1 : finish(-1);
    const number_file::Result& series = *reading;
    if (!number_file::linesHold(series, 6, series_file, ("Error: (" + std::string(directPath) + ")").c_str(),
                                "the six strain increments of a step, (0,0) (1,1) (2,2) (0,1) (0,2) (1,2); the test "
                                "is not run"))
        return finish(-1);
    const DTensor2 sigma0 = initialStress(sxx0, syy0, szz0, sxy0, sxz0, syz0);
    if (refusedStart(directPath, *material, sigma0)) return finish(-1);
    tell_before_material_point_test();
    warn_of_material_point_start(directPath, material, MaterialNumber, material_point_state(*material), sigma0Imposed);
    PathFiles files;
    if (!files.begin(directPath, *material, sigma0)) return finish(-1);
    DirectStrainConstitutiveDriver driver(material);

    DTensor2 increment(3, 3, 0.0);
    const int steps = static_cast<int>(series.values.size() / 6);
    for (int step = 0; step < steps; ++step) {
        double e[6];
        std::copy_n(series.values.begin() + 6 * step, 6, e);
        for (double& x : e) x *= scale_factor;
        if (verbose_out > 0 && step % verbose_out == 0)
            std::cout << "Step = " << step << " eps = [" << e[0] << ", " << e[1] << ", " << e[2] << ", " << e[3]
                      << ", " << e[4] << ", " << e[5] << "]" << std::endl;
        increment(0, 0) = e[0];
        increment(1, 1) = e[1];
        increment(2, 2) = e[2];
        increment(0, 1) = increment(1, 0) = e[3];
        increment(0, 2) = increment(2, 0) = e[4];
        increment(1, 2) = increment(2, 1) = e[5];
        files.printBefore(*material, step, verbose_out, false);
        const std::string given = "[" + numberText(e[0]) + ", " + numberText(e[1]) + ", " + numberText(e[2]) + ", " +
                                  numberText(e[3]) + ", " + numberText(e[4]) + ", " + numberText(e[5]) + "]";
        if (const int result = driver.applyIncrement(increment); result < 0)
            return stepFailed(directPath, step, given, *material, result);
        files.printout << "!" << std::endl;
        if (!files.record(directPath, *material, step, given)) return finish(-1);
    }
    std::cout << "Done! - Printing." << std::endl;
    printMaterial(*material, files.printout);
    std::cout << "      - Closing files: ";
    files.stress.flush();
    std::cout << "1, ";
    files.stress.close();
    std::cout << "2, ";
    files.strain.close();
    std::cout << "3 " << "\n      - Exiting." << std::endl;
    return finish(0);
}

int simulate_constitutive_testing_for_constant_p_triaxial(double strain_increment_size, double maximum_strain,
                                                          double number_of_times_reaching_maximum_strain, int material) {
    return runOlderTest(constantP, strain_increment_size, maximum_strain, number_of_times_reaching_maximum_strain,
                        material);
}

int simulate_constitutive_testing_for_drained_triaxial(double strain_increment_size, double maximum_strain,
                                                       double number_of_times_reaching_maximum_strain, int material) {
    return runOlderTest(drained, strain_increment_size, maximum_strain, number_of_times_reaching_maximum_strain,
                        material);
}

int simulate_constitutive_testing_for_undrained_triaxial(double strain_increment_size, double maximum_strain,
                                                         double number_of_times_reaching_maximum_strain, int material) {
    return runOlderTest(undrained, strain_increment_size, maximum_strain, number_of_times_reaching_maximum_strain,
                        material);
}

int simulate_constitutive_testing_for_undrained_triaxial_stress_control(double strain_increment_size,
                                                                        double maximum_strain,
                                                                        double number_of_times_reaching_maximum_strain,
                                                                        int material) {
    return runOlderTest(undrainedStress, strain_increment_size, maximum_strain,
                        number_of_times_reaching_maximum_strain, material);
}

int simulate_constitutive_testing_for_undrained_simple_shear(double strain_increment_size, double maximum_strain,
                                                             double number_of_times_reaching_maximum_strain, int material) {
    return runOlderTest(simpleShear, strain_increment_size, maximum_strain, number_of_times_reaching_maximum_strain,
                        material);
}
