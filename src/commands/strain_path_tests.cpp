// The strain- and stress-path material-point tests: eight commands that are
// rows of one table, run by one path runner. Each test compresses the material
// isotropically (when it has a confinement), records the state, then drives
// it along branches of equal increments of one sign and records one stress
// and one strain quantity per applied increment.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "commands/constitutive_testing.h"
#include "commands/helpers.h"
#include "commands/run_checks.h"
#include "commands/material_point_materials.h"
#include "commands/session.h"
#include "constitutive_testing/DirectStrainConstitutiveDriver.h"
#include "domain/Domain.h"
#include "domain/MissingTags.h"
#include "materials/elastoplastic/ExplicitStepNotes.h"
#include "materials/nd/NDMaterialLT.h"
#include "materials/nd/IntegrationPlace.h"
#include "numerics/ConsoleOnly.h"
#include "numerics/RoundOff.h"

namespace {

enum class Field { Confine, Increment, Maximum, Count };
// The strain components an increment moves: (0,1) with (1,0); (0,0); or the
// three normal components together.
enum class Moving { Shear, Axial, Normals };
// What one line of the result files holds: component (0,0), component (0,1),
// or (0,0) minus (2,2), of the stress and of the strain.
enum class Recorded { Axial, Shear, AxialMinusLateral };
// How the number of increments is bounded: one running count over the whole
// path (floor(n) + 1 increments); a single branch of ceil(n) increments of
// the given size; or whole branches for ceil(cycles) cycles.
enum class Bound { RunningCount, Monotonic, Cycles };

struct ArgumentLine {
    const char* format;
    Field field;
};

// A branch of `lengths` times N increments, each `sign` times d.
struct Branch {
    double sign;
    int lengths;
};

struct PathTest {
    const char* name;  // the statement, as its messages name it
    const char* increment;  // the statement's names of the increment and of the branch's end
    const char* maximum;
    const char* title;
    ArgumentLine lines[4];
    bool confined;
    Moving moving;
    Recorded recorded;
    Bound bound;
    Branch first;
    Branch cycle[2];
    int fixedCycles;  // cycles of a path under a running count
    bool stressControl;
    bool printSteps;      // " Nstep N" after the first record
    bool printMaterial;   // "material_number=" before the lookup
};

// The rows. Paths under a running count (and the stress-controlled one) close
// and reopen their files after the first branch, as do the cyclic ones.
constexpr PathTest pureShearWithStrainControl{
    "simulate constitutive testing strain control pure shear",
    "strain_increment_size", "maximum_strain",
    "Test condition: Pure Shear with Strain Control\n",
    {{"confine_strain    = %f \n", Field::Confine},
     {"strain_incr    = %f \n", Field::Increment},
     {"max_strain     = %f \n", Field::Maximum},
     {"number_of_incr = %f \n", Field::Count}},
    true, Moving::Shear, Recorded::Shear, Bound::RunningCount,
    {1.0, 1}, {{-1.0, 2}, {1.0, 2}}, 2, false, false, false};

constexpr PathTest pureShearWithStressControl{
    "simulate constitutive testing stress control pure shear",
    "stress_increment_size", "maximum_stress",
    "Test condition: Pure Shear with Strain Control\n",
    {{"confine_strain    = %f \n", Field::Confine},
     {"stress_incr    = %f \n", Field::Increment},
     {"max_stress     = %f \n", Field::Maximum},
     {"number_of_incr = %f \n", Field::Count}},
    true, Moving::Shear, Recorded::Shear, Bound::RunningCount,
    {1.0, 1}, {{-1.0, 2}, {1.0, 2}}, 2, true, false, false};

constexpr PathTest uniaxialStrain{
    "simulate constitutive testing strain control uniaxial loading",
    "strain_increment_size", "maximum_strain",
    "Test condition: Uniaxial Strain\n",
    {{"confine_strain    = %f \n", Field::Confine},
     {"strain_incr    = %f \n", Field::Increment},
     {"max_strain     = %f \n", Field::Maximum},
     {"number_of_incr = %f \n", Field::Count}},
    true, Moving::Axial, Recorded::AxialMinusLateral,
    Bound::RunningCount, {1.0, 1}, {{-1.0, 2}, {1.0, 2}}, 2, false, false, false};

constexpr PathTest triaxialUniformLoading{
    "simulate constitutive testing strain control triaxial confinement loading",
    "strain_increment_size", "maximum_strain",
    "Test condition: Triaxial Strain\n",
    {{"strain_incr    = %f \n", Field::Increment},
     {"max_strain     = %f \n", Field::Maximum},
     {"number_of_incr = %f \n", Field::Count},
     {nullptr, Field::Count}},
    false, Moving::Normals, Recorded::Axial,
    Bound::RunningCount, {-1.0, 1}, {{1.0, 1}, {-1.0, 1}}, 2, false, true, false};

constexpr PathTest pureShearMonotonic{
    "simulate constitutive testing strain control pure shear monotonic loading",
    "strain_increment_size", nullptr,
    "Test condition: Pure Shear with Strain Control\n",
    {{"confine_strain = %f \n", Field::Confine},
     {"strain_incr    = %f \n", Field::Increment},
     {"number_of_incr = %f \n", Field::Count},
     {nullptr, Field::Count}},
    true, Moving::Shear, Recorded::Shear,
    Bound::Monotonic, {1.0, 1}, {{0.0, 0}, {0.0, 0}}, 0, false, false, false};

constexpr PathTest pureShearCyclic{
    "simulate constitutive testing strain control pure shear cyclic loading",
    "strain_increment_size", "maximum_strain",
    "Test condition: Pure Shear with Strain Control\n",
    {{"confine_strain    = %f \n", Field::Confine},
     {"strain_incr    = %f \n", Field::Increment},
     {"max_strain     = %f \n", Field::Maximum},
     {"number_of_cycles = %f \n", Field::Count}},
    true, Moving::Shear, Recorded::Shear,
    Bound::Cycles, {1.0, 1}, {{-1.0, 2}, {1.0, 2}}, 0, false, false, true};

constexpr PathTest uniaxialMonotonic{
    "simulate constitutive testing strain control uniaxial monotonic loading",
    "strain_increment_size", nullptr,
    "Test condition: Uniaxial Strain\n",
    {{"confine_strain    = %f \n", Field::Confine},
     {"strain_incr    = %f \n", Field::Increment},
     {"number_of_incr = %f \n", Field::Count},
     {nullptr, Field::Count}},
    true, Moving::Axial, Recorded::AxialMinusLateral,
    Bound::Monotonic, {1.0, 1}, {{0.0, 0}, {0.0, 0}}, 0, false, false, false};

constexpr PathTest uniaxialCyclic{
    "simulate constitutive testing strain control uniaxial cyclic loading",
    "strain_increment_size", "maximum_strain",
    "Test condition: Uniaxial Strain\n",
    {{"confine_strain   = %f \n", Field::Confine},
     {"strain_incr      = %f \n", Field::Increment},
     {"max_strain       = %f \n", Field::Maximum},
     {"number_of_cycles = %f \n", Field::Count}},
    true, Moving::Axial, Recorded::AxialMinusLateral,
    Bound::Cycles, {1.0, 1}, {{-1.0, 2}, {1.0, 2}}, 0, false, false, false};

struct Values {
    int tag;
    double confine;
    double increment;
    double maximum;
    double count;
    double of(Field f) const {
        switch (f) {
        case Field::Confine: return confine;
        case Field::Increment: return increment;
        case Field::Maximum: return maximum;
        case Field::Count: return count;
        }
        return 0.0;
    }
};

// Branch size: N = maximum / increment truncated to a 32-bit integer, 0 when
// the quotient is not a finite number in that range. A quotient that is a
// whole number up to rounding is that number: max_strain 0.003 in steps of
// 0.001 is three steps of 0.001, not two of 0.0015.
int branchSize(double maximum, double increment) {
    const double q = round_off::whole(maximum / increment);
    if (!std::isfinite(q) || q >= 2147483648.0 || q <= -2147483649.0) return 0;
    return static_cast<int>(q);
}

// A count argument n bounds a single branch or the cycles at ceil(n) for a
// positive n, none otherwise; a count that is a whole number up to rounding
// (0.01 / 0.001 = 10.000000000000002) is that number.
double ceilCount(double n) {
    n = round_off::whole(n);
    return n > 0.0 ? std::ceil(n) : 0.0;
}

double recordedValue(Recorded r, const DTensor2& t) {
    switch (r) {
    case Recorded::Axial: return t(0, 0);
    case Recorded::Shear: return t(0, 1);
    case Recorded::AxialMinusLateral: return t(0, 0) - t(2, 2);
    }
    return 0.0;
}

// Lines of the console alone gathered and printed in one piece, as the
// block ends (or fills): one write of the console a block of lines, not one
// a line. Without taking memory.
class ConsoleBlock {
public:
    ConsoleBlock() = default;
    ConsoleBlock(const ConsoleBlock&) = delete;
    ConsoleBlock& operator=(const ConsoleBlock&) = delete;
    ~ConsoleBlock() { print(); }

    void add(const char* format, ...) __attribute__((format(__printf__, 2, 3))) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            va_list args;
            va_start(args, format);
            const int n = std::vsnprintf(text + used, sizeof text - used, format, args);
            va_end(args);
            if (n < 0) return;
            if (used + static_cast<std::size_t>(n) < sizeof text) {
                used += static_cast<std::size_t>(n);
                return;
            }
            // Full: what it holds goes first; a line longer than the block
            // goes on alone.
            text[used] = '\0';
            if (used == 0) {
                va_start(args, format);
                std::vfprintf(console_only::out(), format, args);
                va_end(args);
                std::fflush(console_only::out());
                return;
            }
            print();
        }
    }

    void print() {
        if (used == 0) return;
        text[used] = '\0';
        console_only::printf("%s", text);
        used = 0;
    }

private:
    char text[2048];
    std::size_t used = 0;
};

void printTensor(ConsoleBlock& block, const DTensor2& t) {
    block.add("[%16.8f \t %16.8f \t %16.8f \n", t(0, 0), t(0, 1), t(0, 2));
    block.add(" %16.8f \t %16.8f \t %16.8f \n", t(1, 0), t(1, 1), t(1, 2));
    block.add(" %16.8f \t %16.8f \t %16.8f] \n", t(2, 0), t(2, 1), t(2, 2));
}

// One run of a test: the material, its two result files and the increment.
class PathRun {
public:
    PathRun(const PathTest& test, NDMaterialLT& material) : test(test), material(material) {}

    // 0, or -1 after a message naming the file that cannot be opened and
    // saying what follows.
    int openFiles(std::ios::openmode mode, const char* consequence) {
        stressFile.close();
        strainFile.close();
        for (auto [file, name] : {std::pair{&stressFile, "stress.zuvoutput"}, std::pair{&strainFile, "strain.zuvoutput"}}) {
            file->clear();
            file->open(name, std::ios::out | mode);
            if (!*file) {
                std::cerr << test.name << " - cannot open the result file \"" << name << "\"; " << consequence << std::endl;
                return -1;
            }
        }
        return 0;
    }

    // Writes the recorded quantities of the material's present state; -1
    // after a message when a file no longer takes them.
    int record() {
        stress = material.getStressTensor();
        strain = material.getStrainTensor();
        double sigma[6], epsilon[6];
        test_state_components(stress, sigma);
        test_state_components(strain, epsilon);
        if (!finite_test_state(test.name, "step " + std::to_string(records) + " (increment " +
                                              to_short_string(incrementSize(), 6) + ")",
                               sigma, epsilon))
            return -1;
        ++records;
        write_exact(stressFile, recordedValue(test.recorded, stress));
        stressFile << "\n" << std::flush;
        write_exact(strainFile, recordedValue(test.recorded, strain));
        strainFile << "\n" << std::flush;
        for (auto [file, name] : {std::pair{&stressFile, "stress.zuvoutput"}, std::pair{&strainFile, "strain.zuvoutput"}})
            if (!*file) {
                std::cerr << test.name << " - cannot write to the result file \"" << name << "\"; the test stops."
                          << std::endl;
                return -1;
            }
        return 0;
    }

    // Sets the increment tensor to `value` on the moving components.
    void setIncrement(double value) {
        increment *= 0.0;
        switch (test.moving) {
        case Moving::Shear: increment(0, 1) = increment(1, 0) = value; break;
        case Moving::Axial: increment(0, 0) = value; break;
        case Moving::Normals: increment(0, 0) = increment(1, 1) = increment(2, 2) = value; break;
        }
    }

    // Applies the increment tensor; 0, or the material's failure code after
    // the error line (the material keeps the state of the step before).
    int apply() {
        const int result = applyAndCommit(material, increment);
        if (result != 0)
            tell_step_not_taken(test.name, material, "an increment of the path",
                                "the material could not integrate it (the line above says why)");
        return result;
    }

    int confine(double strain) {
        setIncrement(0.0);
        increment(0, 0) = increment(1, 1) = increment(2, 2) = -strain / 1000.0;
        for (int i = 0; i < 1000; ++i)
            if (int result = apply(); result != 0) return result;
        return 0;
    }

    // One recorded increment of a strain-controlled branch.
    int strainStep() {
        if (int result = apply(); result != 0) return result;
        return record();
    }

    // One recorded increment of the stress-controlled test: raises the shear
    // stress (0,1) by `target` above the reference, by a predictor from the
    // tangent and corrections from the tangent after each pass, every pass
    // committed; at most maxPasses passes.
    int stressStep(double target, double tolerance) {
        double d = 0.0;
        if (shearStrainFor(reference + target, d, target) != 0) return -1;
        setIncrement(d);
        for (int pass = 1;; ++pass) {
            ++passes;
            if (int result = apply(); result != 0) return result;
            stress = material.getStressTensor();
            const double residual = target - (stress(0, 1) - reference);
            tangent = material.getTangentTensor();
            if (!(std::fabs(residual) > tolerance)) break;
            if (pass == maxPasses) {
                std::cerr << "Error: (" << test.name << ") step " << records << " did not reach its shear stress "
                          << reference + target << " Pa within " << maxPasses << " passes (it reached "
                          << stress(0, 1) << " Pa); the test stops, its files hold the steps before it."
                          << std::endl;
                return -1;
            }
            if (shearStrainFor(reference + target, d, residual) != 0) return -1;
            setIncrement(d);
        }
        if (int result = record(); result != 0) return result;
        reference = stress(0, 1);
        return 0;
    }

    // Before each cyclic branch of the stress-controlled test: back to the
    // material's start state, with its tangent.
    void restart() {
        material.revertToStart();
        tangent = material.getTangentTensor();
    }

    static constexpr int maxPasses = 100;

    const PathTest& test;
    NDMaterialLT& material;
    std::ofstream stressFile;
    std::ofstream strainFile;
    DTensor2 increment{3, 3, 0.0};
    DTensor2 stress{3, 3, 0.0};
    DTensor2 strain{3, 3, 0.0};
    DTensor4 tangent;
    double reference = 0.0;
    long passes = 0;
    long records = 0;   // states written after the start state

private:
    // The increment tensor's component of largest magnitude.
    double incrementSize() {
        double largest = 0.0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (std::fabs(increment(i, j)) > std::fabs(largest)) largest = increment(i, j);
        return largest;
    }

    // The tensor shear strain that gives the shear stress `value` more under
    // the tangent copy, on the way of the step now taken to the shear stress
    // `target`; -1 after a message naming the step when the tangent has no
    // shear stiffness (a perfectly plastic material at its strength).
    int shearStrainFor(double target, double& d, double value) const {
        if (tangent(0, 1, 1, 0) + tangent(0, 1, 0, 1) == 0.0) {
            std::cerr << "Error: (" << test.name << ") step " << records << " is not taken: it asks for the shear "
                      << "stress " << target << " Pa, and the material carries " << stress(0, 1)
                      << " Pa with no shear stiffness left (its tangent in shear is zero, as a perfectly plastic "
                         "material's at its strength): no shear strain gives more, so the stress asked lies beyond "
                         "what the material carries in pure shear. The test stops; its files hold the steps before "
                         "it. A strain-controlled test (simulate constitutive testing strain control pure shear ...) "
                         "follows the material along its strength."
                      << std::endl;
            return -1;
        }
        d = stress2strain(value, tangent);
        return 0;
    }
};

// Runs the branches of the path; 0 or the first failure.
int runBranches(const PathTest& t, PathRun& run, const Values& v) {
    const bool monotonic = t.bound == Bound::Monotonic;
    const int N = monotonic ? 0 : branchSize(v.maximum, v.increment);
    const double d = monotonic ? v.increment : v.maximum / N;
    if (t.printSteps) std::cout << " Nstep " << N << std::endl;

    long long count = 0;  // the running increment count
    // One branch of `length` increments of size `size`.
    auto branch = [&](double size, long long length) -> int {
        if (!t.stressControl) run.setIncrement(size);
        for (long long i = 0; i < length; ++i) {
            if (t.bound == Bound::RunningCount) {
                const bool over = round_off::beyond(static_cast<double>(count), v.count);
                ++count;
                if (over) return 0;
            }
            const int result = t.stressControl ? run.stressStep(size, 1e-6 * std::fabs(d)) : run.strainStep();
            if (result != 0) return result;
        }
        return 0;
    };

    if (monotonic) return branch(d, static_cast<long long>(ceilCount(v.count)));

    if (int result = branch(t.first.sign * d, static_cast<long long>(t.first.lengths) * N); result != 0) return result;
    if (int result = run.openFiles(std::ios::app, "the test stops."); result != 0) return result;
    const double cycles = t.bound == Bound::Cycles ? ceilCount(v.count) : t.fixedCycles;
    for (double k = 0; k < cycles; ++k) {
        if (N < 1 && !t.stressControl) break;  // nothing left to apply
        for (const Branch& b : t.cycle) {
            if (t.stressControl) run.restart();
            if (int result = branch(b.sign * d, static_cast<long long>(b.lengths) * N); result != 0) return result;
        }
    }
    return 0;
}

// A negative count of increments or cycles: what the test then applies,
// said once, before it runs.
void warn_of_negative_count(const PathTest& t, double count)
{
    if (!(count < 0.0))
        return;
    const char* name = t.bound == Bound::Cycles ? "number_of_cycles" : "number_of_increment";
    std::cerr << "WARNING: (" << t.name << ") " << name << " = " << count << " is negative: ";
    switch (t.bound) {
    case Bound::RunningCount:
        std::cerr << "the test applies none of its path's increments (a count n applies the first floor(n) + 1 of "
                     "them, 0 the first), so its files hold the state before the path alone";
        break;
    case Bound::Monotonic:
        std::cerr << "the test applies no increment (a count n applies ceil(n) of them), so its files hold the "
                     "state before the path alone";
        break;
    case Bound::Cycles:
        std::cerr << "the test runs no cycle, only its first branch to " << t.maximum
                  << " (a count n runs ceil(n) cycles after it)";
        break;
    }
    std::cerr << ". Give the count the path is to take." << std::endl;
}

// The arguments of a path: an increment that is no number, and the longest
// branch, in increments, that does not fit in a 32-bit count, are refused
// (-1 after a message naming them). Every other value runs as the path's
// rule says, and those that leave it nothing to apply are warned of, once,
// before it runs: a negative count; a branch of N = maximum / increment
// increments, truncated, where N is below 1 (a maximum of 0, one smaller
// than the increment or of the other sign, an increment of 0), which applies
// no increment; a monotonic increment of 0, which moves nothing.
int checkBranchLengths(const PathTest& t, const Values& v) {
    const char* unit = t.stressControl ? " Pa" : "";
    if (!std::isfinite(v.increment)) {
        std::cerr << "Error: (" << t.name << ") " << t.increment << " = " << v.increment << unit
                  << ": each increment of the path moves the material by it, so it must be a number; "
                     "the test is not run."
                  << std::endl;
        return -1;
    }
    // Every count is taken, a fraction too (it bounds the path as its rule
    // says: 0.5 applies one increment or cycle); a negative one, which
    // leaves the path nothing beyond what a count of 0 gives, is warned of.
    warn_of_negative_count(t, v.count);
    const char* kept = t.confined ? "the confined state" : "the state before the path";
    double longest = 0.0;
    const char* what = nullptr;
    if (t.bound == Bound::Monotonic) {
        if (v.increment == 0.0)
            std::cerr << "WARNING: (" << t.name << ") " << t.increment << " = 0: each increment of the path moves "
                      << "the material by it, so every line of the test's files holds " << kept
                      << ". Give the size of the increments the path is to take." << std::endl;
        longest = ceilCount(v.count);
        what = "number_of_increment";
    } else {
        const int N = branchSize(v.maximum, v.increment);
        if (N < 1)
            std::cerr << "WARNING: (" << t.name << ") " << t.maximum << " = " << v.maximum << unit << " and "
                      << t.increment << " = " << v.increment << unit << ": each branch of the path takes "
                      << t.maximum << " / " << t.increment << " increments, truncated to a whole number, and "
                      << v.maximum / v.increment << " gives none, so the test applies no increment and its files "
                      << "hold " << kept << " alone. Give a " << t.maximum << " other than 0 and a "
                      << t.increment << " of its sign and at most its size." << std::endl;
        longest = static_cast<double>(std::max(N, 0)) *
                  std::max({t.first.lengths, t.cycle[0].lengths, t.cycle[1].lengths});
        what = "a branch";
        if (t.bound == Bound::Cycles && ceilCount(v.count) > INT_MAX) {
            std::cerr << t.name << " - number_of_cycles = " << v.count << " is beyond " << INT_MAX
                      << "; the test is not run." << std::endl;
            return -1;
        }
    }
    if (longest > INT_MAX) {
        std::cerr << t.name << " - " << what << " of " << longest << " increments is beyond " << INT_MAX
                  << " increments; the test is not run." << std::endl;
        return -1;
    }
    return 0;
}

// The common frame of every strain-path test. Its argument lines, tensor
// printouts and closing lines reach the console alone, not the run log.
int runPathTest(const PathTest& t, const Values& v) {
    explicit_step_notes::newStage();
    const MaterialPointCause pointCause;
    std::cout << "\n***  Constitutive Testing ***" << "\n" << t.title << std::flush;
    {
        ConsoleBlock arguments;
        for (const ArgumentLine& line : t.lines)
            if (line.format != nullptr) arguments.add(line.format, v.of(line.field));
    }
    if (t.printMaterial) std::cerr << "material_number=" << v.tag << std::endl;

    NDMaterialLT* material = theDomain.getNDMaterialLT(v.tag);
    if (material == nullptr) {
        std::cerr << "Error: (" << t.name << ") " << index_notation_material_missing(v.tag) << std::endl;
        return -1;
    }
    if (checkBranchLengths(t, v) != 0 || refused_before_material_point_test(t.name, material)) return -1;

    PathRun run(t, *material);
    if (run.openFiles(std::ios::trunc, "the test is not run.") != 0) return -1;
    tell_before_material_point_test();
    warn_of_material_point_start(t.name, material, v.tag, material_point_state(*material),
                                 t.confined ? "its confinement and its path are added to it"
                                            : "its path is added to it");

    run.stress = material->getStressTensor();
    run.strain = material->getStrainTensor();
    std::cout << "Stress and Strain State before Constitutive Testing\n" << std::flush;
    {
        ConsoleBlock state;
        state.add("stress = \n");
        printTensor(state, run.stress);
        state.add("strain = \n");
        printTensor(state, run.strain);
    }
    if (t.stressControl) run.tangent = material->getTangentTensor();

    if (t.confined)
        if (int result = run.confine(v.confine); result != 0) return result;
    if (int result = run.record(); result != 0) return result;
    run.reference = run.stress(0, 1);

    if (int result = runBranches(t, run, v); result != 0) return result;

    run.stressFile.close();
    run.strainFile.close();
    ConsoleBlock done;
    done.add("***  Constitutive Testing Done!  *** \n");
    done.add("Strain and stress are output to strain.zuvoutput and stress.zuvoutput, respectively.\n");
    return 0;
}

}  // namespace

int simulate_constitutive_testing_for_pure_shear_with_strain_control(int tag, double confine_strain,
                                                                     double strain_incr, double max_strain,
                                                                     double number_of_incr) {
    return runPathTest(pureShearWithStrainControl, {tag, confine_strain, strain_incr, max_strain, number_of_incr});
}

int simulate_constitutive_testing_for_pure_shear_with_stress_control(int tag, double confine_strain,
                                                                     double stress_incr, double max_stress,
                                                                     double number_of_incr) {
    return runPathTest(pureShearWithStressControl, {tag, confine_strain, stress_incr, max_stress, number_of_incr});
}

int simulate_constitutive_testing_for_uniaxial_strain(int tag, double confine_strain, double strain_incr,
                                                      double max_strain, double number_of_incr) {
    return runPathTest(uniaxialStrain, {tag, confine_strain, strain_incr, max_strain, number_of_incr});
}

int simulate_constitutive_testing_for_triaxial_uniform_loading_with_strain_control(int tag, double strain_incr,
                                                                                   double max_strain,
                                                                                   double number_of_incr) {
    return runPathTest(triaxialUniformLoading, {tag, 0.0, strain_incr, max_strain, number_of_incr});
}

int simulate_constitutive_testing_for_pure_shear_monotonic_with_strain_control(int tag, double confine_strain,
                                                                               double strain_incr,
                                                                               double number_of_incr) {
    return runPathTest(pureShearMonotonic, {tag, confine_strain, strain_incr, 0.0, number_of_incr});
}

int simulate_constitutive_testing_for_pure_shear_cyclic_with_strain_control(int tag, double confine_strain,
                                                                            double strain_incr, double max_strain,
                                                                            double number_of_cycles) {
    return runPathTest(pureShearCyclic, {tag, confine_strain, strain_incr, max_strain, number_of_cycles});
}

int simulate_constitutive_testing_for_uniaxial_monotonic_strain(int tag, double confine_strain, double strain_incr,
                                                                double number_of_incr) {
    return runPathTest(uniaxialMonotonic, {tag, confine_strain, strain_incr, 0.0, number_of_incr});
}

int simulate_constitutive_testing_for_uniaxial_cyclic_strain(int tag, double confine_strain, double strain_incr,
                                                             double max_strain, double number_of_cycles) {
    return runPathTest(uniaxialCyclic, {tag, confine_strain, strain_incr, max_strain, number_of_cycles});
}
