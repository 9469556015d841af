/*
 * Runs the vesk program on a script in a scratch folder and turns what it leaves there into values
 * a test can check. runVesk writes the inputs, starts the program as a child process and waits for
 * it, then returns the exit status, resource use and captured output. The readers work on what
 * such a run left: its folder, a file in it, or its output text.
 */
#include "VeskRun.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <vector>

std::string veskProgram() { return std::string(VESK_BINARY_DIR) + "/src/vesk"; }

InputFile restartFileOf(const VeskRun& run)
{
    // Directory order is unspecified, so with several restart files any one of them may be
    // returned; with none, the result is empty.
    for (const auto& entry : std::filesystem::directory_iterator(run.folder))
        if (entry.path().string().ends_with("_RESTART.vesk")) {
            std::ifstream in(entry.path(), std::ios::binary);
            return {entry.path().filename().string(),
                    std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
        }
    return {};
}

VeskRun runVesk(const std::string& name, const std::string& script, const std::vector<InputFile>& files,
                const std::vector<std::string>& extraOptions)
{
    VeskRun run;
    run.folder = std::filesystem::current_path() / "work" / name;
    // A second run under the same name wipes the first one's files, so read those before running
    // again.
    std::filesystem::remove_all(run.folder);
    std::filesystem::create_directories(run.folder);
    const std::string scriptName = name + ".zuv";
    // The temporary stream closes at the end of the statement, so the script is on disk before the
    // child starts.
    std::ofstream(run.folder / scriptName) << script;
    for (const auto& [fileName, text] : files) std::ofstream(run.folder / fileName) << text;

    std::vector<std::string> words{veskProgram()};
    words.insert(words.end(), extraOptions.begin(), extraOptions.end());
    words.insert(words.end(), {"-n", "-f", scriptName});
    std::vector<char*> argv;
    // These pointers refer into the strings of words, which must not be changed or resized before
    // execv.
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    const std::string outputPath = (run.folder / "output.txt").string();
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // In the child: work in the scratch folder, both streams into one file,
        // no terminal input.
        if (chdir(run.folder.c_str()) != 0) _exit(127);
        // outputPath is built from the absolute current path, so it still holds after the chdir.
        const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        if (out < 0 || in < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execv(argv[0], argv.data());
        // Reached only if execv fails; 127 then becomes the run's status. _exit skips the exit
        // handlers and stream flushing inherited from the test process.
        _exit(127);
    }
    int wstatus = 0;
    struct rusage usage {};
    // A child ended by a signal has no exit code, so status keeps its initial value.
    if (child > 0 && wait4(child, &wstatus, 0, &usage) == child && WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.peakKilobytes = usage.ru_maxrss;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);

    std::ifstream in(outputPath);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

std::map<std::string, double> readTimingReport(const std::filesystem::path& path)
{
    // A header line, then "name : seconds" per timed phase.
    std::map<std::string, double> phases;
    std::ifstream report(path);
    std::string line;
    std::getline(report, line);
    while (std::getline(report, line)) {
        const auto colon = line.find(" : ");
        if (colon != std::string::npos) phases[line.substr(0, colon)] = std::stod(line.substr(colon + 3));
    }
    return phases;
}

std::vector<std::vector<double>> numberRows(const VeskRun& run, const std::string& file)
{
    std::ifstream in(run.folder / file);
    std::vector<std::vector<double>> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<double> row;
        // Reading stops at the first word that is not a number: "1.5 2 abc 3" gives {1.5, 2}.
        // Lines yielding nothing are dropped, so row indices can differ from line numbers.
        for (double v; words >> v;) row.push_back(v);
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

std::vector<int> iterationsPerStep(const std::string& output)
{
    std::vector<int> iterations;
    int last = 0;
    const std::regex iteration(R"(\[iteration (\d+) )");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), iteration); it != std::sregex_iterator(); ++it) {
        const int k = std::stoi((*it)[1]);
        // A count restarting at 1 closes the step before it: iterations 1 2 3 1 2 push 3 here, and
        // the final 2 after the loop.
        if (k == 1 && last > 0) iterations.push_back(last);
        last = k;
    }
    if (last > 0) iterations.push_back(last);
    return iterations;
}
