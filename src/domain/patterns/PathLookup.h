#ifndef VESK_DOMAIN_PATTERNS_PATHLOOKUP_H
#define VESK_DOMAIN_PATTERNS_PATHLOOKUP_H

#include <string>
#include <vector>

class Channel;
class Vector;

// Linear interpolation in recorded paths, shared by the path series and the
// path force histories, and what the path series share of their records.
namespace path_lookup {

// Values v[i] at times i * dt (dt > 0). Gives false (value 0.0) before time 0
// and past the last sample; at the last sample's own time, up to the rounding
// of a time summed from steps (round_off::same), the last value counts.
bool atStep(const Vector& v, double dt, double t, double& value);

enum class TimeHit {
    outside,  // before the first or after the last time: no value
    sample,   // t is a sample's time, up to the rounding of a summed time: that sample
    between,  // linearly interpolated
};

// Values v[i] at times T[i] (non-decreasing, same length, at least one).
// Searches from the remembered interval k (0..n-2, 0 for one sample) and
// leaves k at the interval found, so that small time steps cost a few
// comparisons. A time within the rounding of a summed time of a sample is
// that sample, the first and the last included; at a jump (two equal
// times) it is the value before the jump when the lookup comes from
// earlier times and the one after it when it comes from later times.
TimeHit atTime(const Vector& T, const Vector& v, int& k, double t, double& value);

// The shortest positive interval between successive times of T (two equal
// times, a jump, count for none); 0 when there is none.
double shortestStep(const Vector& T);

// A Vector holding the given values.
Vector toVector(const std::vector<double>& values);

// Reads a file of values at equal steps into `path`, straight from the
// statement's one reading of it (number_file::read: no copy beside it);
// on failure prints as number_file::report does and returns false, `path`
// left as it was.
bool readPath(const std::string& fileName, Vector& path, const char* warningPrefix, const char* errorPrefix);

// Largest absolute value, starting from |v[0]| (v not empty).
double peakAbs(const Vector& v);

// False, after an error naming the constructor, when a step-based record's
// time step dt is not positive (every factor would be 0, or its lookup fail).
bool positiveStep(double dt, const char* constructor);

// False, after a warning naming the query, when the path v has no values.
bool hasValues(const Vector& v, const char* query);

// Whether a series' record sent with commitTag through channel carries its
// value vectors: always through a channel that is not a datastore, and
// through a datastore only under vectorCommitTag, which the first datastore
// record sets. False for a series without values.
bool recordCarriesVectors(Channel& channel, int commitTag, int& vectorCommitTag, bool hasValues);

}  // namespace path_lookup

#endif
