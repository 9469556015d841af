/*
 * Finds out how the bytes of a restart file are laid out and compares two such files by that
 * layout. layoutOf has a Domain read the model while the channel traces each stretch of bytes and
 * the broker notes where the objects begin; it then reads the sections after the model. compare
 * takes the bytes of two files with their layouts and first makes sure that stretches and objects
 * match, since everything after that uses one offset for both files. Bytes that are not
 * floating-point values must then be equal, while values may differ by a tolerance scaled to their
 * own stretch.
 */
#include "RestartLayout.h"

#include <boost/crc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <sstream>

#include "domain/Domain.h"
#include "domain/FEM_ObjectBroker.h"
#include "restart/RestartTrailer.h"

namespace restart_layout {

namespace {

// The broker of a restart that notes where in the file the record of each of
// the model's own objects begins: the Domain makes each one just before it
// reads its record.
class MarkingBroker : public FEM_ObjectBroker {
public:
    // The broker keeps references, so the channel and the layout must outlive it. size is that of
    // the whole file, head mark included.
    MarkingBroker(const Serialization_input_Channel& channel, std::uint64_t size, Layout& layout)
        : channel(channel), size(size), layout(layout) {}

// The bytes read so far are the offset of the next one: with 1000 bytes in all and 940 left, the
// object's record begins at 60. Offset and name are added together, so the two lists keep the same
// index.
#define VESK_MARKED(Type, operation, kind)                                         \
    Type* operation(int classTag) override {                                       \
        layout.objects.push_back(size - channel.bytesLeft());                      \
        layout.objectNames.push_back(std::string(kind) + " of class tag " + std::to_string(classTag)); \
        return FEM_ObjectBroker::operation(classTag);                              \
    }
    // Only these five kinds are marked. Anything else the broker makes, such as a material inside
    // an element, counts as part of the object marked before it.
    VESK_MARKED(Node, getNewNode, "node")
    VESK_MARKED(Element, getNewElement, "element")
    VESK_MARKED(SP_Constraint, getNewSP, "single-point constraint")
    VESK_MARKED(MP_Constraint, getNewMP, "multi-point constraint")
    VESK_MARKED(LoadPattern, getNewLoadPattern, "load pattern")
#undef VESK_MARKED

private:
    const Serialization_input_Channel& channel;
    std::uint64_t size;
    Layout& layout;
};

}  // namespace

// Gives a layout only when the whole file reads to its last byte. On failure the result is empty
// and the reason goes to why, which may be null; on success why is left alone.
std::optional<Layout> layoutOf(const std::string& file, std::string* why) {
    auto fail = [&](const std::string& reason) -> std::optional<Layout> {
        if (why != nullptr) *why = reason;
        return std::nullopt;
    };
    Layout layout;
    // The checksum is tested before anything is read, so bytes that do not match it never reach
    // the Domain. A file without a checksum goes on as unsealed.
    const restart_trailer::Seal seal = restart_trailer::checkSeal(file);
    if (seal == restart_trailer::Seal::Broken) return fail("its checksum does not match its bytes");
    layout.sealed = seal == restart_trailer::Seal::Intact;
    try {
        Serialization_input_Channel channel(file);
        if (!channel.isOpen()) return fail("it cannot be opened");
        if (restart_trailer::marked(file)) {
            if (!layout.sealed) return fail("it begins with the head mark and does not end with its checksum");
            char head[restart_trailer::headBytes];
            // Takes the mark off the channel so that the model comes next. Tracing starts after
            // this, so no stretch covers the mark.
            channel.readRaw(head, sizeof head);
            layout.head = sizeof head;
        }
        channel.traceInto(&layout.spans);
        std::int32_t type = -1;
        // These four bytes stand before the model and must be taken off before the Domain reads.
        // They are traced, but their value is not tested.
        channel.readRaw(&type, sizeof type);
        Domain domain;
        // Adds back what has been read already to get the size of the file: without a head mark,
        // 996 bytes left and 4 read make 1000.
        MarkingBroker broker(channel, channel.bytesLeft() + sizeof type + layout.head, layout);
        Domain::Staged staged = domain.receiveStaged(channel, broker);
        if (!staged) return fail("its model does not read");
        restart_trailer::Contents trailer;
        if (!restart_trailer::read(channel, file, layout.sealed, trailer))
            return fail("the sections after its model do not read");
        // Unread bytes would belong to no stretch, and compare would pass over them.
        if (channel.bytesLeft() != 0) return fail(std::to_string(channel.bytesLeft()) + " bytes are left unread");
        // Ends the channel's use of layout.spans before the layout is returned.
        channel.traceInto(nullptr);
    } catch (const std::exception& e) {
        return fail(std::string("reading it stopped: ") + e.what());
    }
    return layout;
}

// Covers the first count bytes, or all of them if count is larger. This is the common CRC-32: the
// nine characters 123456789 give 0xCBF43926.
std::uint32_t crc32Of(const Bytes& bytes, std::size_t count) {
    boost::crc_32_type crc;
    crc.process_bytes(bytes.data(), std::min(count, bytes.size()));
    return crc.checksum();
}

namespace {

constexpr std::size_t checksumBytes = 4;

// Copies the bytes because a value may start at any offset, where reading through a double pointer
// would be undefined. The caller must see that eight bytes follow.
double valueAt(const Bytes& bytes, std::uint64_t offset) {
    double x = 0.0;
    std::memcpy(&x, bytes.data() + offset, sizeof x);
    return x;
}

// Comparing bits tells 0.0 from -0.0 and finds a NaN equal to its exact copy, neither of which ==
// does.
std::uint64_t bitsAt(const Bytes& bytes, std::uint64_t offset) {
    std::uint64_t x = 0;
    std::memcpy(&x, bytes.data() + offset, sizeof x);
    return x;
}

std::string describe(const Span& s) {
    std::ostringstream out;
    out << (s.real ? "floating-point values" : "other bytes") << " at " << s.offset << ", " << s.length << " bytes";
    return out.str();
}

}  // namespace

// An empty list of differences means that the files agree. Each layout must belong to the bytes
// passed with it. The early returns leave the counts of values at zero.
Comparison compare(const Bytes& expected, const Layout& expectedLayout, const Bytes& savedFile,
                   const Layout& savedFileLayout, const Options& options) {
    Comparison result;
    // Only the first five differences are kept, so the length of the list is not the number of
    // differences.
    auto add = [&](const std::string& line) {
        constexpr std::size_t shown = 5;
        if (result.differences.size() < shown) result.differences.push_back(line);
    };

    if (expectedLayout.sealed != savedFileLayout.sealed)
        add(std::string("the expected file ") + (expectedLayout.sealed ? "ends" : "does not end") +
            " with a checksum, the saved one " + (savedFileLayout.sealed ? "does" : "does not"));
    if (savedFileLayout.sealed) {
        std::uint32_t stored = 0;
        std::memcpy(&stored, savedFile.data() + savedFile.size() - checksumBytes, checksumBytes);
        if (crc32Of(savedFile, savedFile.size() - checksumBytes) != stored)
            add("the saved file's checksum is not the CRC-32 of its bytes");
    }
    // Returning here also keeps the subtraction below from wrapping around, as offsets are
    // unsigned.
    if (expectedLayout.head > savedFileLayout.head) {
        add("the expected file begins with the head mark, the saved one does not");
        return result;
    }
    // An expected file written before the head mark: the saved file past its
    // mark, every offset counted from there (its checksum, which covers the
    // mark, was checked above).
    const std::uint64_t head = savedFileLayout.head - expectedLayout.head;
    const Bytes past = head > 0 ? Bytes(savedFile.begin() + static_cast<std::ptrdiff_t>(head), savedFile.end()) : Bytes();
    // If the mark took 8 bytes, a stretch at 68 in the saved file would move to 60, where the
    // expected file has it.
    Layout shifted = savedFileLayout;
    shifted.head = expectedLayout.head;
    for (Span& span : shifted.spans) span.offset -= head;
    for (std::uint64_t& object : shifted.objects) object -= head;
    const Bytes& saved = head > 0 ? past : savedFile;
    const Layout& savedLayout = head > 0 ? shifted : savedFileLayout;

    // The same stretches, item for item, and the same objects.
    const auto& e = expectedLayout.spans;
    const auto& s = savedLayout.spans;
    // The first mismatch ends the comparison, because it would displace every later stretch as
    // well.
    for (std::size_t i = 0; i < std::min(e.size(), s.size()); ++i) {
        if (e[i].offset != s[i].offset || e[i].length != s[i].length || e[i].real != s[i].real) {
            add("the files' items part at stretch " + std::to_string(i) + ": the expected file holds " +
                describe(e[i]) + ", the saved one " + describe(s[i]));
            return result;
        }
    }
    if (e.size() != s.size() || expected.size() != saved.size() || expectedLayout.objects != savedLayout.objects) {
        add("the expected file holds " + std::to_string(e.size()) + " stretches and " +
            std::to_string(expectedLayout.objects.size()) + " objects in " + std::to_string(expected.size()) +
            " bytes, the saved one " + std::to_string(s.size()) + " and " +
            std::to_string(savedLayout.objects.size()) + " in " + std::to_string(saved.size()));
        return result;
    }

    // Every byte that is not a floating-point value, bit for bit (but the
    // checksum, which covers the values).
    for (const Span& span : e) {
        if (span.real) continue;
        std::uint64_t end = span.offset + span.length;
        // The checksum is the end of the last stretch. It changes with any value, so it would
        // differ even where all values are within tolerance.
        if (expectedLayout.sealed && end == expected.size()) end -= checksumBytes;
        for (std::uint64_t at = span.offset; at < end; ++at) {
            if (expected[at] != saved[at]) {
                add("byte " + std::to_string(at) + " differs, in the " + describe(span));
                break;
            }
        }
    }

    // The largest magnitude of each object's values, in both files.
    const std::vector<std::uint64_t>& objects = expectedLayout.objects;
    std::vector<double> objectLargest(objects.size() + 1, 0.0);
    // Place 0 is for what comes before the first object. With objects at 100 and 300, offset 50
    // gives 0, 100 and 250 give 1, and 300 gives 2. This needs ascending offsets, which the order
    // of reading provides.
    auto objectOf = [&](std::uint64_t offset) {
        return static_cast<std::size_t>(std::upper_bound(objects.begin(), objects.end(), offset) - objects.begin());
    };
    // Takes both files together, so swapping them gives the same scale. A NaN never becomes the
    // largest, since every comparison with it is false.
    auto largestOf = [&](const Span& span) {
        double largest = 0.0;
        for (std::uint64_t at = span.offset; at < span.offset + span.length; at += 8)
            largest = std::max({largest, std::abs(valueAt(expected, at)), std::abs(valueAt(saved, at))});
        return largest;
    };
    // A pass of its own: an object's scale must be known over all its stretches before the first
    // of them is judged.
    for (const Span& span : e)
        if (span.real) {
            double& largest = objectLargest[objectOf(span.offset)];
            largest = std::max(largest, largestOf(span));
        }

    for (const Span& span : e) {
        if (!span.real) continue;
        const double largest = largestOf(span);
        // A record all of whose values are round-off of its object's
        // arithmetic (a component that is zero by symmetry, a shear where
        // none acts) has no scale of its own: it is held to be that in both
        // files.
        const bool roundOffOnly = largest <= noiseFraction * objectLargest[objectOf(span.offset)];
        bool reported = false, heldAsRoundOff = false;
        for (std::uint64_t at = span.offset; at < span.offset + span.length; at += 8) {
            ++result.values;
            if (bitsAt(expected, at) == bitsAt(saved, at)) continue;
            ++result.valuesNotBitForBit;
            const double a = valueAt(expected, at), b = valueAt(saved, at);
            const bool finite = std::isfinite(a) && std::isfinite(b);
            if (std::isnan(a) && std::isnan(b)) continue;
            // The scale is the stretch's largest value, not the value itself: with a tolerance of
            // 1e-9 and a largest value of 2e5, a difference of 2e-4 passes even for a value near
            // zero.
            if (finite && std::abs(a - b) <= options.tolerance * largest) {
                result.largestRelativeDifference = std::max(result.largestRelativeDifference, std::abs(a - b) / largest);
                continue;
            }
            if (finite && roundOffOnly) {
                heldAsRoundOff = true;
                continue;
            }
            // One line for each stretch is enough, but the loop goes on so that the counts stay
            // complete.
            if (reported) continue;
            reported = true;
            std::ostringstream line;
            // Seventeen digits tell any two different doubles apart.
            line.precision(17);
            const std::size_t object = objectOf(span.offset);
            line << "the value at byte " << at << " is " << b << " where " << a << " is expected (its record: "
                 << span.length / 8 << " values at byte " << span.offset << ", the largest of magnitude " << largest
                 << ", in the " << (object == 0 ? std::string("model's header") : expectedLayout.objectNames[object - 1])
                 << " at byte " << (object == 0 ? 0 : objects[object - 1]) << ")";
            add(line.str());
        }
        // Counts stretches, not values, however many values in one were held as round-off.
        if (heldAsRoundOff) ++result.roundOffRecords;
    }
    return result;
}

}  // namespace restart_layout
