#ifndef VESK_ANALYSIS_KEPTPRECISION_H
#define VESK_ANALYSIS_KEPTPRECISION_H

#include <ostream>

// Sets a stream's precision for the lines of one report and gives the
// stream back with the precision it had, so that what is written later (a
// command's message, another run's report) keeps its own digits.
class KeptPrecision {
public:
    KeptPrecision(std::ostream& stream, std::streamsize digits) : stream_(stream), kept_(stream.precision(digits)) {}
    ~KeptPrecision() { stream_.precision(kept_); }
    KeptPrecision(const KeptPrecision&) = delete;
    KeptPrecision& operator=(const KeptPrecision&) = delete;

private:
    std::ostream& stream_;
    std::streamsize kept_;
};

#endif
