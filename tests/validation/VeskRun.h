#ifndef VESK_TESTS_VALIDATION_VESKRUN_H
#define VESK_TESTS_VALIDATION_VESKRUN_H

// Runs the program on a script, as a user would, in a scratch folder of its
// own, and opens the result file of a stage for reading.
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct VeskRun {
    int status = -1;         // exit status of the program (-1: it did not end normally)
    std::string output;      // standard output and standard error together
    double seconds = 0.0;    // wall-clock time of the run
    double cpuSeconds = 0.0; // processor time the program took (user and system), which waiting for a busy machine does not lengthen
    long peakKilobytes = 0;  // the program's peak resident memory
    std::filesystem::path folder;

    // The result file of a stage, named from the model and the stage.
    std::string resultFile(const std::string& model, const std::string& stage) const {
        return (folder / (model + "_" + stage + ".h5.zuvoutput")).string();
    }
};

// A file put beside the script: its name and its text.
using InputFile = std::pair<std::string, std::string>;

// Writes `script` as NAME.zuv, and the input files, into an emptied folder
// work/NAME (below the working directory) and runs `vesk -n -f NAME.zuv`
// there. Extra command-line words come before the script option.
VeskRun runVesk(const std::string& name, const std::string& script, const std::vector<InputFile>& files = {},
                const std::vector<std::string>& extraOptions = {});

// The timing report that -p asks for: seconds per timed phase (empty when
// the file cannot be read).
std::map<std::string, double> readTimingReport(const std::filesystem::path& path);

// The rows of numbers of a text file of the run's folder (a file the
// material-point test writes: Stress.zuvoutput holds sigma11, sigma22,
// sigma33, sigma12, sigma13, sigma23 a row); blank rows are left out.
std::vector<std::vector<double>> numberRows(const VeskRun& run, const std::string& file);

// The iterations of each step of an iterative analysis, read from the
// program's "[iteration k" lines: the last k before the next step's first.
std::vector<int> iterationsPerStep(const std::string& output);

// The restart file a run saved in its folder (the first found), as an
// input file of another run; empty when there is none.
InputFile restartFileOf(const VeskRun& run);

// Path of the program built beside the tests.
std::string veskProgram();

#endif
