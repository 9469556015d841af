#ifndef VESK_TESTS_RESTART_SUPPORT_RESTARTLAYOUT_H
#define VESK_TESTS_RESTART_SUPPORT_RESTARTLAYOUT_H

// Restart files compared by what they hold rather than by their bytes.
//
// A restart file has no markers between its items: only the reader knows
// where a count ends and a vector's entries begin. A file's layout is taken
// by reading it as the restart command does (into a model that is dropped
// again), with the channel noting for every byte whether it was read as a
// floating-point value or as anything else.
//
// Two files hold the same records when their layouts are the same stretches
// (so no item was added, removed, moved, resized or retyped), every byte
// outside the floating-point stretches is equal (counts, sizes, class and
// database tags, flags, integers, texts), and every floating-point value is
// equal to the other within a relative tolerance of its record's largest
// magnitude. A record is one run of floating-point values: one vector, one
// matrix or one tensor. The files' own checksums are not compared with each
// other: each must be the right CRC-32 of its own bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/Serialization_Channel.h"

namespace restart_layout {

using Bytes = std::vector<unsigned char>;
using Span = Serialization_input_Channel::Span;

struct Layout {
    std::vector<Span> spans;
    // Where the record of each of the model's own objects (its nodes,
    // elements, constraints and load patterns) begins, in the file's order;
    // the records of what they hold (materials, loads, series) lie within.
    std::vector<std::uint64_t> objects;
    // Each object's kind and class tag ("element 1001"), for the messages.
    std::vector<std::string> objectNames;
    bool sealed = false;  // the file ends with a checksum that matches its bytes
    // The bytes of the head mark the file begins with (0 in files written
    // before it). Offsets count from the file's first byte.
    std::uint64_t head = 0;
};

// The layout of a restart file, read as the restart command reads it; empty,
// with the reason in *why, when the file does not read. The program's
// classes must be registered with the broker (the test program and the
// tools link the command functions, which register them).
std::optional<Layout> layoutOf(const std::string& file, std::string* why);

// The tolerance the comparison allows a floating-point value, relative to the
// largest magnitude of its record.
//
// The saved models are a few converged steps of small models. Where two
// machines' BLAS kernels sum a product in another order, each solve differs
// in its last bits, and the difference grows with the condition number of
// the model's tangent (up to about 1e7 for the stiff contacts and the
// saturated bricks among them) and with the steps that carry it forward: the
// values met across the kernels of one machine lie within 1e-11 of their
// records' largest magnitudes. The stress-based contacts keep a tangent
// formed by central differences over a millionth of the step's gap
// increment, whose round-off is that of the stress over that step: about
// 1e-6 of the tangent's own value, some 3e-9 of its record's largest (a
// normal penalty of 1e9 beside a shear stiffness of 2e6) between two kernels.
// 1e-8 leaves room for them and for other machines and is still two orders
// of magnitude below any change that a modelling or format change makes (a
// changed constant, default or formula moves values by far more than a part
// in a million).
constexpr double relativeTolerance = 1e-8;

// A record whose values all lie below this fraction of the largest magnitude
// of the object that holds it (a node, an element with its materials, a load
// pattern) holds nothing but round-off of that object's arithmetic: a few
// units in the last place of its largest values, which differ from machine
// to machine in every bit. Such a record is held to be round-off in both
// files, not compared value by value.
constexpr double noiseFraction = 1e-15;

struct Options {
    double tolerance = relativeTolerance;
};

struct Comparison {
    // What differs between the files (the first few items); empty when they
    // hold the same records.
    std::vector<std::string> differences;
    // Of the floating-point values: how many there are, how many differ in any
    // bit, and the largest difference relative to its record's largest
    // magnitude.
    std::size_t values = 0;
    std::size_t valuesNotBitForBit = 0;
    double largestRelativeDifference = 0.0;
    // Records that differ beyond the tolerance but hold only round-off of
    // their objects' arithmetic in both files.
    std::size_t roundOffRecords = 0;
};

// A file this build saved against the file expected of it. A saved file
// with the head mark is compared with an expected one written before the
// mark (every fixture of an earlier build) past its mark.
Comparison compare(const Bytes& expected, const Layout& expectedLayout, const Bytes& saved, const Layout& savedLayout,
                   const Options& options = {});

// The CRC-32 that closes a file of these bytes, for files made by hand.
std::uint32_t crc32Of(const Bytes& bytes, std::size_t count);

}  // namespace restart_layout

#endif
