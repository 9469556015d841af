/*
 * Accumulates wall-clock seconds under names and writes them, sorted by name, to the console or a
 * report file. A start stores a time stamp and a stop adds the time elapsed since it. Stamps and
 * totals live in separate maps, so dropping a total leaves its stamp in place. The tic/toc pair
 * shares one static stamp among all objects and ignores the active flag.
 */
#include "language/VESKTimer.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>

VESKTimer globalVESKTimer;

VESKTimer::TimePoint VESKTimer::before = 0;

namespace {
// Subtracts as integers before converting: present-day nanosecond counts exceed 2^53, where a
// double no longer holds every integer. From 1000000000 to 2500000000 gives 1.5.
double seconds(std::int64_t from, std::int64_t to) { return static_cast<double>(to - from) / 1e9; }
} // namespace

VESKTimer::VESKTimer() : active(false) {}

VESKTimer::VESKTimer(std::string reportFileName, std::string header)
    : reportFileName(std::move(reportFileName)), header(std::move(header)), active(false)
{
}

VESKTimer::TimePoint VESKTimer::now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void VESKTimer::setReportFileName(std::string reportFileName, std::string header)
{
    this->reportFileName = std::move(reportFileName);
    this->header = std::move(header);
    active = true;
}

void VESKTimer::start(std::string name)
{
    if (!active)
        return;
    TimePoint& t = startTimes[name];
    t = now(); // read after the lookup
}

void VESKTimer::stop(std::string name)
{
    if (!active)
        return;
    // The first stop of a name creates its total at zero; a start alone does not put the name in
    // the listing.
    double& total = totals[name];
    TimePoint const started = startTimes[name];
    total += seconds(started, now());
}

void VESKTimer::add(std::string name, double seconds)
{
    if (active)
        totals[name] += seconds;
}

void VESKTimer::reset(std::string name)
{
    if (active)
        totals.try_emplace(name, 0.0);
}

void VESKTimer::remove(std::string name)
{
    if (active)
        totals.erase(name);
}

void VESKTimer::clearAll()
{
    if (active)
        totals.clear();
}

void VESKTimer::resetAll() {}

void VESKTimer::writeListing(std::ostream& os) const
{
    os << header << "\n";
    for (auto const& [name, total] : totals)
        os << name << " : " << total << "\n";
}

void VESKTimer::print()
{
    if (!active) {
        std::cout << "VESKTimer inactive.\n";
        return;
    }
    writeListing(std::cout);
}

void VESKTimer::report()
{
    if (!active)
        return;
    // Cleared so that a code left by an earlier call is not reported as the reason; still 0 after
    // the failure means no reason is known.
    errno = 0;
    std::ofstream file(reportFileName, std::ios::out | std::ios::trunc);
    if (!file) {
        // Named after the model and the stage, the report may ask for a
        // folder that is not there: said, not lost without a word, once for
        // the runs of the stage that would write it.
        const int error = errno;
        // Asking also records the name, so later failures on the same file stay silent.
        if (firstRefusalOf(reportFileName))
            std::cerr << "WARNING: the timing report " << reportFileName << " could not be made ("
                      << (error != 0 ? std::strerror(error) : "the system gave no reason")
                      << "): the timings of the runs that write it are not written." << std::endl;
        return;
    }
    writeListing(file);
}

void VESKTimer::tic() { before = now(); }

double VESKTimer::toc() { return seconds(before, now()); }
