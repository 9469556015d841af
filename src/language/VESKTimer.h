#pragma once
// Named wall-clock timers. A set stays inactive (every named operation does
// nothing) until setReportFileName switches it on; report() then writes the
// accumulated seconds of each name to the report file. tic/toc is a separate
// one-slot stopwatch that always works.
#include <cstdint>
#include <map>
#include <set>
#include <string>

class VESKTimer
{
public:
    VESKTimer();
    VESKTimer(std::string reportFileName, std::string header);

    // Sets the report's file name and header and switches the set on for good.
    void setReportFileName(std::string reportFileName, std::string header);

    void start(std::string name);
    // Adds the time since the name's latest start to its total; the start
    // point stays, so a second stop measures from the same start.
    void stop(std::string name);
    // Gives a name without a total a total of zero; an existing total stays.
    void reset(std::string name);
    // Adds seconds measured elsewhere to the name's total (active sets only).
    void add(std::string name, double seconds);
    void remove(std::string name);
    void clearAll();
    void resetAll();

    void print();
    // Rewrites the report file: the header, then "name : seconds" per name in
    // byte order. A file that cannot be made is warned of once, with the
    // system's reason, unless firstRefusalOf was asked of it already.
    void report();
    // True the first time it is asked of a report file that cannot be made:
    // the one warning of it is given by the caller that asks (the stage
    // start, which names the part of the path at fault), or by report().
    bool firstRefusalOf(const std::string& name) { return refused.insert(name).second; }

    static void tic();
    static double toc();

private:
    // Nanoseconds since the epoch of the system clock.
    using TimePoint = std::int64_t;
    static TimePoint now();
    void writeListing(std::ostream& os) const;

    std::string reportFileName;
    std::string header;
    std::map<std::string, TimePoint> startTimes;
    std::map<std::string, double> totals;
    std::set<std::string> refused;  // the report files that could not be made, told once
    bool active;

    static TimePoint before;
};

extern VESKTimer globalVESKTimer;
