#include "domain/patterns/PathLookup.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "domain/Channel.h"
#include "domain/patterns/NumberFile.h"
#include "numerics/RoundOff.h"
#include "numerics/Vector.h"

namespace path_lookup {

bool atStep(const Vector& v, double dt, double t, double& value)
{
    value = 0.0;
    const int n = v.size();
    if (t < 0.0 || n == 0 || !(dt > 0.0))
        return false;
    // A run's time is a sum of its steps: one that lands on the last
    // sample's time up to the rounding of that sum is that sample.
    const double last = (n - 1) * dt;
    if (t >= last) {
        if (!round_off::same(t, last))
            return false;
        value = v[n - 1];
        return true;
    }
    const double x = t / dt;
    // Below the last time the interval is one of the record's, also where
    // the quotient rounds up to the last sample.
    const int i = std::min(static_cast<int>(std::floor(x)), n - 2);
    value = v[i] + (x - i) * (v[i + 1] - v[i]);
    return true;
}

TimeHit atTime(const Vector& T, const Vector& v, int& k, double t, double& value)
{
    value = 0.0;
    const int n = v.size();
    // A time within the rounding of a sum of steps of a sample is that
    // sample: of the remembered one first, as an exact time would be.
    if (round_off::same(t, T[k])) {
        value = v[k];
        return TimeHit::sample;
    }
    if ((t > T[k] && k == n - 1) || (t < T[k] && k == 0))
        return TimeHit::outside;

    double t1 = T[k];
    double t2 = T[k + 1];
    if (t > t2) {
        while (k < n - 2 && round_off::beyond(t, t2)) {
            ++k;
            t1 = t2;
            t2 = T[k + 1];
        }
        if (round_off::beyond(t, t2))
            return TimeHit::outside;
    } else if (t < t1) {
        while (k > 0 && round_off::beyond(t1, t)) {
            --k;
            t2 = t1;
            t1 = T[k];
        }
        if (round_off::beyond(t1, t))
            return TimeHit::outside;
    }
    if (round_off::same(t, t2)) {
        value = v[k + 1];
        return TimeHit::sample;
    }
    if (round_off::same(t, t1)) {
        value = v[k];
        return TimeHit::sample;
    }
    value = v[k] + (v[k + 1] - v[k]) * (t - t1) / (t2 - t1);
    return TimeHit::between;
}

double peakAbs(const Vector& v)
{
    double peak = std::fabs(v[0]);
    for (int i = 1; i < v.size(); ++i)
        peak = std::fmax(peak, std::fabs(v[i]));
    return peak;
}

bool positiveStep(double dt, const char* constructor)
{
    if (dt > 0.0)
        return true;
    std::cerr << "ERROR - " << constructor << " - the time increment " << dt << " is not positive" << std::endl;
    return false;
}

bool hasValues(const Vector& v, const char* query)
{
    if (v.size() > 0)
        return true;
    std::cerr << "WARNING -- " << query << " on empty Vector" << std::endl;
    return false;
}

bool recordCarriesVectors(Channel& channel, int commitTag, int& vectorCommitTag, bool hasValues)
{
    if (vectorCommitTag == -1 && channel.isDatastore() == 1)
        vectorCommitTag = commitTag;
    return hasValues && (channel.isDatastore() == 0 || commitTag == vectorCommitTag);
}

double shortestStep(const Vector& T)
{
    double shortest = 0.0;
    for (int i = 1; i < T.size(); ++i) {
        const double step = T[i] - T[i - 1];
        if (step > 0.0 && (shortest == 0.0 || step < shortest))
            shortest = step;
    }
    return shortest;
}

Vector toVector(const std::vector<double>& values)
{
    Vector v(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        v[static_cast<int>(i)] = values[i];
    return v;
}

bool readPath(const std::string& fileName, Vector& path, const char* warningPrefix, const char* errorPrefix)
{
    const number_file::Reading reading = number_file::readReported(fileName, warningPrefix, errorPrefix);
    if (!reading)
        return false;
    path = toVector(reading->values);
    return true;
}

}  // namespace path_lookup
