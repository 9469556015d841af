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

// Keeps a stream's format (its flags, precision and fill) through one print
// of the model's objects, whose own printers set digits and notation as they
// go, and gives it back as it found it.
class KeptFormat {
public:
    explicit KeptFormat(std::ostream& stream)
        : stream_(stream), flags_(stream.flags()), precision_(stream.precision()), fill_(stream.fill()) {}
    ~KeptFormat() {
        stream_.flags(flags_);
        stream_.precision(precision_);
        stream_.fill(fill_);
    }
    KeptFormat(const KeptFormat&) = delete;
    KeptFormat& operator=(const KeptFormat&) = delete;

private:
    std::ostream& stream_;
    std::ios_base::fmtflags flags_;
    std::streamsize precision_;
    char fill_;
};

#endif
