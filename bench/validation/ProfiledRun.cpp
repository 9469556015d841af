/*
 * Runs a script, reads its timing report into memory, then deletes the run's folder unless the run
 * failed or `keep` is set.
 */
#include "ProfiledRun.h"

#include <cstdio>

ProfiledRun runProfiled(const std::string& name, const std::string& script, const std::string& model,
                        const std::string& stage, const std::vector<InputFile>& files, bool keep)
{
    ProfiledRun profiled;
    profiled.run = runVesk(name, script, files, {"-p", "timing"});
    // `model` and `stage` must match the names the script declares: block and static give
    // block_static_timing.
    profiled.phases = readTimingReport(profiled.run.folder / (model + "_" + stage + "_timing"));
    if (profiled.run.status != 0)
        std::fprintf(stderr, "%s: vesk ended with status %d; its output is in %s\n", name.c_str(), profiled.run.status,
                     (profiled.run.folder / "output.txt").c_str());
    else if (!profiled.ok())
        std::fprintf(stderr, "%s: the timing report holds no solver phase\n", name.c_str());
    // The result files of the large runs take gigabytes; a failed run keeps its folder.
    if (profiled.ok() && !keep) std::filesystem::remove_all(profiled.run.folder);
    // After a removal run.folder names a directory that is gone, while the phases stay usable.
    return profiled;
}
