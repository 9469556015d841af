/*
 * Writes and reads the tail of a restart file: tagged sections that follow the model, closed by a
 * CRC-32 over the bytes before it. Each section is an eight-byte mark, a uint32 length and a
 * payload built by a *Payload function and taken apart by its read* twin, so the two must change
 * together. Saving runs writeHead before the model, write after it, and appendChecksum once the
 * file is complete on disk. Restarting asks marked and checkSeal first, since read takes the
 * seal's verdict as its `sealed` argument and judges the sections by it. Contents carries the
 * values between these functions and their callers.
 */
#include "restart/RestartTrailer.h"

#include <boost/crc.hpp>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <type_traits>

#include "domain/Element.h"
#include "domain/Serialization_Channel.h"

namespace restart_trailer {

namespace {

using Mark = std::array<char, 8>;
// A mark identifies its section in files already written. If one is renamed, read takes the old
// section for an unknown one in a sealed file and drops it with a warning, and refuses it in an
// unsealed one. The marks must stay distinct, because read picks the section's reader by the mark
// alone.
constexpr Mark nameMark = {'M', 'O', 'D', 'E', 'L', 'N', 'A', 'M'};
constexpr Mark settingsMark = {'I', 'N', 'T', 'E', 'G', 'S', 'E', 'T'};
constexpr Mark productsMark = {'P', 'C', 'T', 'R', 'I', 'P', 'L', 'E'};
constexpr Mark fieldsMark = {'A', 'C', 'C', 'F', 'I', 'E', 'L', 'D'};
constexpr Mark stagePatternsMark = {'S', 'T', 'A', 'G', 'E', 'P', 'A', 'T'};
constexpr Mark runDefectMark = {'R', 'U', 'N', 'D', 'E', 'F', 'C', 'T'};
constexpr Mark schemeHistoryMark = {'S', 'C', 'H', 'E', 'M', 'H', 'I', 'S'};
constexpr Mark elementDampingMark = {'E', 'L', 'E', 'M', 'D', 'A', 'M', 'P'};
constexpr Mark committedStiffnessMark = {'C', 'O', 'M', 'M', 'I', 'T', 'K', 'S'};
constexpr Mark initialStiffnessMark = {'I', 'N', 'I', 'T', 'I', 'A', 'L', 'K'};
constexpr Mark heldCopiesMark = {'H', 'E', 'L', 'D', 'C', 'O', 'P', 'Y'};
constexpr Mark removedTogetherMark = {'R', 'E', 'M', 'O', 'V', 'E', 'D', 'L'};
constexpr Mark nodePenaltiesMark = {'N', 'O', 'D', 'E', 'P', 'E', 'N', 'K'};
constexpr Mark historyStatementsMark = {'H', 'I', 'S', 'T', 'S', 'T', 'M', 'T'};
constexpr Mark reactionsMark = {'R', 'E', 'A', 'C', 'T', 'I', 'O', 'N'};
constexpr Mark activationsMark = {'E', 'L', 'E', 'M', 'F', 'R', 'O', 'M'};
// Not a data section: write puts it last, and read stops at it.
constexpr Mark checksumMark = {'C', 'H', 'E', 'C', 'K', 'S', 'U', 'M'};
// Stands at the very start of the file, before the model, with no length after it; read does not
// look for it among the sections.
constexpr Mark headMark = {'V', 'E', 'S', 'K', 'S', 'A', 'V', 'E'};
// Ties the header's constant to what writeHead really writes, so that code counting headBytes from
// the start of a file lands on the first byte after the mark.
static_assert(headMark.size() == headBytes);
constexpr std::uint32_t checksumBytes = 4;
// The closing section in full: mark 8, length 4, CRC 4, so 16 bytes. checkSeal steps back by this
// much from the end of the file.
constexpr std::size_t sealBytes = sizeof(Mark) + 2 * sizeof(std::uint32_t);

// A mark as text, its unprintable bytes as '?' (a damaged file holds any byte).
std::string shown(const Mark& mark) {
    std::string text(mark.data(), mark.size());
    // Holds for signed and unsigned char alike: the byte 0xE9 is -23 when signed, below 0x20, and
    // 233 when unsigned, above 0x7e; either way it becomes '?'.
    for (char& c : text)
        if (c < 0x20 || c > 0x7e) c = '?';
    return text;
}

// The bytes of one section's payload, in the file's encoding.
class Payload {
public:
    // Copies the value's bytes as they lie in memory, so the type of the argument decides the
    // width and the machine the byte order. Callers cast ints to int32 and counts to uint32 to fix
    // the width; a field put without a cast is stored in its own type, and changing that type
    // changes the file layout.
    template <class T>
    void put(T value) {
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    // Count first, then the items: {7, 9} gives 4 + 2 * 4 = 12 bytes, an empty list just the 4
    // bytes of a zero count.
    void putInts(const std::vector<int>& values) {
        put(static_cast<std::uint32_t>(values.size()));
        for (int v : values) put(static_cast<std::int32_t>(v));
    }
    // A uint32 length and that many bytes (PayloadReader::takeText).
    void putText(const std::string& text) {
        put(static_cast<std::uint32_t>(text.size()));
        bytes += text;
    }
    std::string bytes;
};

// Reads a payload item by item; every read is checked against what is left.
class PayloadReader {
public:
    // Keeps a reference, not a copy: the string must outlive the reader and stay unchanged while
    // it reads.
    explicit PayloadReader(const std::string& bytes) : bytes(bytes) {}
    template <class T>
    bool take(T& value) {
        // `at` never passes the size, so the unsigned subtraction cannot wrap. On failure neither
        // the value nor the position changes.
        if (bytes.size() - at < sizeof value) return false;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        at += sizeof value;
        return true;
    }
    bool takeInts(std::vector<int>& values) {
        std::uint32_t n = 0;
        // Compares the count with the items that still fit before resize, so that a damaged count
        // cannot ask for gigabytes. Dividing the bytes left, rather than multiplying n by 4, keeps
        // the test clear of overflow: with 10 bytes left, 2 ints fit and a count of 3 is refused.
        if (!take(n) || (bytes.size() - at) / sizeof(std::int32_t) < n) return false;
        values.resize(n);
        for (int& v : values) {
            std::int32_t x = 0;
            // Needs no test of its own: the check above has proved that n items are there.
            take(x);
            v = x;
        }
        return true;
    }
    // A uint32 length and that many bytes.
    bool takeText(std::string& text) {
        std::uint32_t n = 0;
        if (!take(n) || bytes.size() - at < n) return false;
        text.assign(bytes.data() + at, n);
        at += n;
        return true;
    }
    // The readers end with this test, so a payload with bytes left over is refused just like one
    // that is too short.
    bool done() const { return at == bytes.size(); }

private:
    const std::string& bytes;
    std::size_t at = 0;
};

bool writeSection(Serialization_output_Channel& channel, const Mark& mark, const std::string& payload) {
    // Tested before the cast to uint32 below, which would keep only the low 32 bits: a payload of
    // 4 GiB + 10 bytes would announce a length of 10, and the reader would take the rest for
    // further sections. Nothing of the section has been written when this fails.
    if (payload.size() > std::numeric_limits<std::uint32_t>::max()) {
        std::cerr << "Error: the model's " << shown(mark) << " section of " << payload.size()
                  << " bytes does not fit a restart file (4 GiB a section): the restart file is not written.\n";
        return false;
    }
    const auto length = static_cast<std::uint32_t>(payload.size());
    channel.writeRaw(mark.data(), mark.size());
    channel.writeRaw(&length, sizeof length);
    if (length > 0) channel.writeRaw(payload.data(), length);
    return true;
}

// The section carries no count or field names, so the order of these puts is the format;
// readSettings takes the same eight values in the same order.
std::string settingsPayload(const Domain::IntegrationValues& s) {
    Payload p;
    p.put(static_cast<std::int32_t>(s.method));
    p.put(s.f_relative_tol);
    p.put(s.stress_relative_tol);
    p.put(static_cast<std::int32_t>(s.n_max_iterations));
    p.put(s.allowed_subincrement);
    p.put(static_cast<std::int32_t>(s.line_search_max_iter));
    p.put(s.line_search_beta);
    p.put(s.line_search_eta);
    return p.bytes;
}

bool readSettings(const std::string& bytes, Domain::IntegrationValues& s) {
    PayloadReader r(bytes);
    // The three integer settings pass through int32 locals because take reads as many bytes as its
    // argument's type has, and the file holds them as int32.
    std::int32_t method = 0, iterations = 0, lineSearch = 0;
    const bool ok = r.take(method) && r.take(s.f_relative_tol) && r.take(s.stress_relative_tol) && r.take(iterations) &&
                    r.take(s.allowed_subincrement) && r.take(lineSearch) && r.take(s.line_search_beta) &&
                    r.take(s.line_search_eta) && r.done();
    // Assigned even when a read failed; the caller discards the struct when the result is false.
    s.method = method;
    s.n_max_iterations = iterations;
    s.line_search_max_iter = lineSearch;
    return ok;
}

// For each product: tag, number of keys, each key with its counted terms, then the variances and
// the base sizes as counted lists.
std::string productsPayload(const std::vector<Product>& products) {
    Payload p;
    p.put(static_cast<std::uint32_t>(products.size()));
    for (const Product& product : products) {
        p.put(static_cast<std::int32_t>(product.tag));
        std::vector<int> keys;
        keys.reserve(product.table.size());
        for (const auto& [key, terms] : product.table) keys.push_back(key);
        // Sorted so that the bytes depend on the table's content and not on the order in which it
        // is iterated; the same products give the same section.
        std::sort(keys.begin(), keys.end());
        p.put(static_cast<std::uint32_t>(keys.size()));
        for (int key : keys) {
            p.put(static_cast<std::int32_t>(key));
            p.putInts(product.table.at(key));
        }
        p.putInts(product.variances);
        p.putInts(product.baseSizes);
    }
    return p.bytes;
}

// A uint32 count, then that many items, each read by `one`; false at the
// first that does not read.
template <class ReadOne>
bool takeCounted(PayloadReader& r, ReadOne one) {
    std::uint32_t count = 0;
    if (!r.take(count)) return false;
    // The count needs no bound of its own: an item that finds too few bytes returns false and ends
    // the loop, so a damaged count costs no more rounds than the payload can feed.
    for (std::uint32_t i = 0; i < count; ++i)
        if (!one()) return false;
    return true;
}

bool readProducts(const std::string& bytes, std::vector<Product>& products) {
    PayloadReader r(bytes);
    return takeCounted(r, [&] {
               Product product;
               std::int32_t tag = 0;
               std::uint32_t keys = 0;
               if (!r.take(tag) || !r.take(keys)) return false;
               product.tag = tag;
               for (std::uint32_t k = 0; k < keys; ++k) {
                   std::int32_t key = 0;
                   std::vector<int> terms;
                   if (!r.take(key) || !r.takeInts(terms)) return false;
                   // emplace inserts nothing when the key is already there. The writer takes its
                   // keys from a table, where each occurs once, so a repeated key marks the
                   // payload as damaged.
                   if (!product.table.emplace(key, std::move(terms)).second) return false;
               }
               if (!r.takeInts(product.variances) || !r.takeInts(product.baseSizes)) return false;
               // Goes straight into the caller's list, so the products before a damaged one stay
               // there when the read fails; a caller must not use the list after false.
               products.push_back(std::move(product));
               return true;
           }) &&
           r.done();
}

// Items of fixed make-up, a tag and three components, so no length is stored per field.
std::string fieldsPayload(const std::vector<Field>& fields) {
    Payload p;
    p.put(static_cast<std::uint32_t>(fields.size()));
    for (const Field& field : fields) {
        p.put(static_cast<std::int32_t>(field.tag));
        p.put(field.x);
        p.put(field.y);
        p.put(field.z);
    }
    return p.bytes;
}

bool readFields(const std::string& bytes, std::vector<Field>& fields) {
    PayloadReader r(bytes);
    return takeCounted(r, [&] {
               Field field;
               std::int32_t tag = 0;
               if (!r.take(tag) || !r.take(field.x) || !r.take(field.y) || !r.take(field.z)) return false;
               field.tag = tag;
               fields.push_back(field);
               return true;
           }) &&
           r.done();
}

// Shared by the sections that hold a tag with a row of doubles: the run's defect, both
// stiffnesses, the node penalties, the reactions and the activations. Each row has its own length;
// two rows of three values take 4 + 2 * (4 + 4 + 24) = 68 bytes.
std::string rowsPayload(const NodeRows& rows) {
    Payload p;
    p.put(static_cast<std::uint32_t>(rows.size()));
    for (const auto& [tag, values] : rows) {
        p.put(static_cast<std::int32_t>(tag));
        p.put(static_cast<std::uint32_t>(values.size()));
        for (double v : values) p.put(v);
    }
    return p.bytes;
}

bool readRows(const std::string& bytes, NodeRows& rows) {
    PayloadReader r(bytes);
    return takeCounted(r, [&] {
               std::int32_t tag = 0;
               std::uint32_t n = 0;
               // Bounds n by what the whole payload could hold before the vector is allocated: 40
               // bytes admit at most 5 doubles. This is a coarse limit, since the tag and the
               // counts take room too; the take of each value below does the exact check.
               if (!r.take(tag) || !r.take(n) || n > bytes.size() / sizeof(double)) return false;
               std::vector<double> values(n);
               for (double& v : values)
                   if (!r.take(v)) return false;
               rows.emplace_back(tag, std::move(values));
               return true;
           }) &&
           r.done();
}

// Needs disp and vel to have an entry for each tag, and both rows of a tag to be equally long:
// just one length is stored, that of disp, and readHistory takes that many values for each. A tag
// with three values takes 4 + 4 + 2 * 24 = 56 bytes.
std::string historyPayload(const SchemeHistory& h) {
    Payload p;
    p.put(static_cast<std::int32_t>(h.scheme));
    p.put(static_cast<std::int32_t>(h.kind));
    p.put(h.step);
    p.put(static_cast<std::uint32_t>(h.tags.size()));
    for (std::size_t i = 0; i < h.tags.size(); ++i) {
        p.put(static_cast<std::int32_t>(h.tags[i]));
        p.put(static_cast<std::uint32_t>(h.disp[i].size()));
        for (double v : h.disp[i]) p.put(v);
        for (double v : h.vel[i]) p.put(v);
    }
    return p.bytes;
}

bool readHistory(const std::string& bytes, SchemeHistory& h) {
    PayloadReader r(bytes);
    std::int32_t scheme = 0, kind = 0;
    std::uint32_t count = 0;
    // An entry takes at least the eight bytes of its tag and length, so a count above the
    // payload's size in bytes cannot be true.
    if (!r.take(scheme) || !r.take(kind) || !r.take(h.step) || !r.take(count) || count > bytes.size()) return false;
    h.scheme = scheme;
    h.kind = kind;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::int32_t tag = 0;
        std::uint32_t n = 0;
        // Each of the n places needs two doubles, one in disp and one in vel, hence the 16 bytes
        // in the divisor; checked before both vectors are allocated.
        if (!r.take(tag) || !r.take(n) || n > bytes.size() / (2 * sizeof(double))) return false;
        std::vector<double> disp(n), vel(n);
        for (double& v : disp)
            if (!r.take(v)) return false;
        for (double& v : vel)
            if (!r.take(v)) return false;
        // The three lists grow together, after the entry has been read whole, so index i means the
        // same tag in each of them.
        h.tags.push_back(tag);
        h.disp.push_back(std::move(disp));
        h.vel.push_back(std::move(vel));
    }
    return r.done();
}

// The coefficients have no stored count: their number is that of ElementDamping::a, and a change
// to it changes the layout. The two type names follow as counted texts, the stiffness name first.
std::string dampingPayload(const std::vector<ElementDamping>& elements) {
    Payload p;
    p.put(static_cast<std::uint32_t>(elements.size()));
    for (const ElementDamping& e : elements) {
        p.put(static_cast<std::int32_t>(e.tag));
        for (double a : e.a) p.put(a);
        for (const std::string* name : {&e.stiffnessType, &e.dampingType}) p.putText(*name);
    }
    return p.bytes;
}

// Checks the form only; whether the names are known is asked by read, which can then name the
// element in its message.
bool readDamping(const std::string& bytes, std::vector<ElementDamping>& elements) {
    PayloadReader r(bytes);
    return takeCounted(r, [&] {
               ElementDamping e;
               std::int32_t tag = 0;
               if (!r.take(tag)) return false;
               e.tag = tag;
               for (double& a : e.a)
                   if (!r.take(a)) return false;
               for (std::string* name : {&e.stiffnessType, &e.dampingType})
                   if (!r.takeText(*name)) return false;
               elements.push_back(std::move(e));
               return true;
           }) &&
           r.done();
}

// The payload is one bare counted list; an empty list still gives four bytes, which readInts
// accepts as zero items.
std::string intsPayload(const std::vector<int>& values) {
    Payload p;
    p.putInts(values);
    return p.bytes;
}

bool readInts(const std::string& bytes, std::vector<int>& values) {
    PayloadReader r(bytes);
    return r.takeInts(values) && r.done();
}

// Pairs of a tag and a counted text. The length in front of the text lets it hold any characters,
// line breaks included.
std::string statementsPayload(const std::vector<std::pair<int, std::string>>& histories) {
    Payload p;
    p.put(static_cast<std::uint32_t>(histories.size()));
    for (const auto& [tag, words] : histories) {
        p.put(static_cast<std::int32_t>(tag));
        p.putText(words);
    }
    return p.bytes;
}

bool readStatements(const std::string& bytes, std::vector<std::pair<int, std::string>>& histories) {
    PayloadReader r(bytes);
    return takeCounted(r, [&] {
               std::int32_t tag = 0;
               std::string words;
               if (!r.take(tag) || !r.takeText(words)) return false;
               histories.emplace_back(tag, std::move(words));
               return true;
           }) &&
           r.done();
}

// Pairs of a tag and a counted list of ints, used both for the held copies and for the loads
// removed together.
std::string copiesPayload(const std::vector<std::pair<int, std::vector<int>>>& patterns) {
    Payload p;
    p.put(static_cast<std::uint32_t>(patterns.size()));
    for (const auto& [tag, copies] : patterns) {
        p.put(static_cast<std::int32_t>(tag));
        p.putInts(copies);
    }
    return p.bytes;
}

bool readCopies(const std::string& bytes, std::vector<std::pair<int, std::vector<int>>>& patterns) {
    PayloadReader r(bytes);
    return takeCounted(r, [&] {
               std::int32_t tag = 0;
               std::vector<int> copies;
               if (!r.take(tag) || !r.takeInts(copies)) return false;
               patterns.emplace_back(tag, std::move(copies));
               return true;
           }) &&
           r.done();
}

// Works from the stream's present position, in pieces of 64 KiB, so that a large file is not held
// in memory: 100000 bytes are taken as 65536 and then 34464. When the stream ends early, the
// result covers the bytes that were there.
std::uint32_t crcOf(std::istream& in, std::uint64_t length) {
    boost::crc_32_type crc;
    std::vector<char> buffer(1 << 16);
    while (length > 0 && in) {
        const auto chunk = static_cast<std::streamsize>(std::min<std::uint64_t>(length, buffer.size()));
        in.read(buffer.data(), chunk);
        // After a short read the buffer's tail still holds bytes of the piece before, so only the
        // count actually read goes into the checksum.
        const std::streamsize got = in.gcount();
        crc.process_bytes(buffer.data(), static_cast<std::size_t>(got));
        length -= static_cast<std::uint64_t>(got);
        if (got < chunk) break;
    }
    return crc.checksum();
}

// Only prints; the caller still has to return false.
void damaged(const std::string& fileName, const std::string& what) {
    std::cerr << "ERROR During Restart, " << what << " in " << fileName
              << ": the file is damaged (cut short or altered after it was written).\n";
}

}  // namespace

// Stops at the first section that does not fit, after writeSection's message, and the file is then
// incomplete. An optional that is set but empty is still written, so the reader can tell
// "recorded, none" from "not recorded"; products and acceleration fields are plain lists, left out
// when empty.
bool write(Serialization_output_Channel& channel, const Contents& contents) {
    // The name's bytes are the whole payload, without a count of their own, since the section's
    // length already gives it.
    if (contents.modelName && !writeSection(channel, nameMark, *contents.modelName)) return false;
    if (contents.settings && !writeSection(channel, settingsMark, settingsPayload(*contents.settings))) return false;
    if (!contents.products.empty() && !writeSection(channel, productsMark, productsPayload(contents.products)))
        return false;
    if (!contents.accelerationFields.empty() &&
        !writeSection(channel, fieldsMark, fieldsPayload(contents.accelerationFields)))
        return false;
    if (contents.stagePatterns && !writeSection(channel, stagePatternsMark, intsPayload(*contents.stagePatterns)))
        return false;
    if (contents.runDefect && !writeSection(channel, runDefectMark, rowsPayload(*contents.runDefect))) return false;
    if (contents.schemeHistory &&
        !writeSection(channel, schemeHistoryMark, historyPayload(*contents.schemeHistory)))
        return false;
    if (contents.elementDamping &&
        !writeSection(channel, elementDampingMark, dampingPayload(*contents.elementDamping)))
        return false;
    if (contents.committedStiffness &&
        !writeSection(channel, committedStiffnessMark, rowsPayload(*contents.committedStiffness)))
        return false;
    if (contents.initialStiffness &&
        !writeSection(channel, initialStiffnessMark, rowsPayload(*contents.initialStiffness)))
        return false;
    if (contents.heldCopies && !writeSection(channel, heldCopiesMark, copiesPayload(*contents.heldCopies)))
        return false;
    if (contents.removedTogether &&
        !writeSection(channel, removedTogetherMark, copiesPayload(*contents.removedTogether)))
        return false;
    if (contents.nodePenalties && !writeSection(channel, nodePenaltiesMark, rowsPayload(*contents.nodePenalties)))
        return false;
    if (contents.historyStatements &&
        !writeSection(channel, historyStatementsMark, statementsPayload(*contents.historyStatements)))
        return false;
    if (contents.reactions && !writeSection(channel, reactionsMark, rowsPayload(*contents.reactions))) return false;
    if (contents.activations && !writeSection(channel, activationsMark, rowsPayload(*contents.activations)))
        return false;
    // Writes the closing section without its value: the CRC covers this mark and length too, so it
    // can be computed only when they are in the file. appendChecksum adds the missing four bytes.
    channel.writeRaw(checksumMark.data(), checksumMark.size());
    channel.writeRaw(&checksumBytes, sizeof checksumBytes);
    return true;
}

void writeHead(Serialization_output_Channel& channel) { channel.writeRaw(headMark.data(), headMark.size()); }

// A file that cannot be opened or is shorter than the mark leaves the stream failed and so counts
// as unmarked.
bool marked(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    Mark mark{};
    in.read(mark.data(), mark.size());
    return in && mark == headMark;
}

// Call it once, after the writing channel has put its last byte into the file: the CRC is taken
// over the file as it stands on disk. A second call would add four more bytes, and checkSeal,
// looking 16 bytes from the end, would no longer find the mark.
bool appendChecksum(const std::string& fileName) {
    // Opened at the end so that tellg gives the size; the seek below then goes back for the
    // reading.
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    const std::uint32_t crc = crcOf(in, static_cast<std::uint64_t>(size));
    if (in.bad()) return false;
    in.close();
    std::ofstream out(fileName, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(&crc), sizeof crc);
    // Closed before the state is asked for, because buffered bytes may reach the file only here,
    // and a failure to write them then shows in good().
    out.close();
    return out.good();
}

// Absent covers a file that cannot be opened, one under 16 bytes and one without the closing mark
// at its place; a file cut short usually ends here, as it lost its tail. Broken means that the
// closing section is there but the bytes before the CRC do not match it.
Seal checkSeal(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary | std::ios::ate);
    if (!in) return Seal::Absent;
    const std::streamoff size = in.tellg();
    if (size < static_cast<std::streamoff>(sealBytes)) return Seal::Absent;
    // In a file of 1000 bytes the mark starts at 984, the length at 992 and the CRC at 996.
    in.seekg(size - static_cast<std::streamoff>(sealBytes));
    Mark mark{};
    std::uint32_t length = 0, stored = 0;
    in.read(mark.data(), mark.size());
    in.read(reinterpret_cast<char*>(&length), sizeof length);
    in.read(reinterpret_cast<char*>(&stored), sizeof stored);
    if (!in || mark != checksumMark || length != checksumBytes) return Seal::Absent;
    in.seekg(0, std::ios::beg);
    // The same range as in appendChecksum: everything but the CRC itself, the closing mark and
    // length included, so the first 996 bytes of 1000.
    const std::uint32_t computed = crcOf(in, static_cast<std::uint64_t>(size) - checksumBytes);
    return computed == stored ? Seal::Intact : Seal::Broken;
}

// Expects the channel to stand just after the model, and `sealed` to be true only for a file that
// checkSeal found intact. Goes through the sections in whatever order they come. After false,
// contents may hold the sections read before the damage and must not be used.
bool read(Serialization_input_Channel& channel, const std::string& fileName, bool sealed, Contents& contents) {
    while (channel.bytesLeft() > 0) {
        Mark mark{};
        std::uint32_t length = 0;
        // Tested first because the two raw reads below take 12 bytes without looking at what is
        // left.
        if (channel.bytesLeft() < sizeof mark + sizeof length) {
            damaged(fileName, std::to_string(channel.bytesLeft()) + " bytes after the model are not a whole section");
            return false;
        }
        channel.readRaw(mark.data(), mark.size());
        channel.readRaw(&length, sizeof length);
        const std::string name = shown(mark);
        // Guards both the allocation of the payload and its reading: past this point the whole
        // section is known to be in the file.
        if (length > channel.bytesLeft()) {
            damaged(fileName, "the section \"" + name + "\" announces " + std::to_string(length) + " bytes where " +
                                  std::to_string(channel.bytesLeft()) + " are left");
            return false;
        }
        if (mark == checksumMark) {
            // The checksum closes the file; checkSeal has compared it already.
            if (!sealed || length != checksumBytes || channel.bytesLeft() != checksumBytes) {
                damaged(fileName, "the checksum section is not the whole end of the file");
                return false;
            }
            // The value itself is not needed; reading it moves the channel to the end of the file.
            std::uint32_t crc = 0;
            channel.readRaw(&crc, sizeof crc);
            return true;
        }
        // The settings, the triple products and the later sections came with
        // the checksum: files of the earlier layouts end after the model or
        // after its name. In a file without a checksum they show that the
        // file was cut short and lost its checksum, and what the cut left
        // cannot be trusted.
        if (!sealed && mark != nameMark) {
            // Both branches refuse the file; the list only picks the message, telling a section
            // known here from stray bytes. A new kind of section belongs in this list as well as
            // in the chain below.
            if (mark == settingsMark || mark == productsMark || mark == fieldsMark || mark == stagePatternsMark ||
                mark == runDefectMark || mark == schemeHistoryMark || mark == elementDampingMark ||
                mark == committedStiffnessMark || mark == initialStiffnessMark || mark == heldCopiesMark ||
                mark == removedTogetherMark || mark == nodePenaltiesMark || mark == historyStatementsMark ||
                mark == reactionsMark || mark == activationsMark)
                damaged(fileName, "the section \"" + name + "\" without the checksum that closes every file holding it");
            else
                damaged(fileName, "bytes after the model that are no section of a restart file (\"" + name + "\")");
            return false;
        }
        // Read in full before the mark is looked at, so the channel stands at the next section
        // whichever branch handles this one, the unknown mark included.
        std::string payload(length, '\0');
        if (length > 0) channel.readRaw(payload.data(), length);
        // A section read whole into its place in the contents, or the file
        // told of as damaged by what it lacks.
        const auto section = [&](auto read, auto& into, const std::string& lacks) {
            // `into` must be an optional, whose value_type names the type to read. Reading into a
            // fresh value leaves the optional untouched when the payload is damaged.
            typename std::remove_reference_t<decltype(into)>::value_type value{};
            if (!read(payload, value)) {
                damaged(fileName, lacks);
                return false;
            }
            into = std::move(value);
            return true;
        };
        if (mark == nameMark) {
            contents.modelName = payload;
        } else if (mark == settingsMark) {
            // Handed over only after the eight values were read, so contents.settings is either
            // unset or complete.
            Domain::IntegrationValues settings;
            if (!readSettings(payload, settings)) {
                damaged(fileName, "the integration settings section does not hold the eight settings");
                return false;
            }
            contents.settings = settings;
        } else if (mark == productsMark) {
            if (!readProducts(payload, contents.products)) {
                damaged(fileName, "the triple products section does not hold whole products");
                return false;
            }
        } else if (mark == fieldsMark) {
            if (!readFields(payload, contents.accelerationFields)) {
                damaged(fileName, "the acceleration fields section does not hold whole fields");
                return false;
            }
        } else if (mark == stagePatternsMark) {
            if (!section(readInts, contents.stagePatterns,
                         "the section of the saving stage's load patterns does not hold whole tags"))
                return false;
        } else if (mark == runDefectMark) {
            if (!section(readRows, contents.runDefect, "the section of the saving run's end does not hold whole nodes"))
                return false;
        } else if (mark == schemeHistoryMark) {
            if (!section(readHistory, contents.schemeHistory,
                         "the section of the saving run's scheme history does not hold whole nodes"))
                return false;
        } else if (mark == elementDampingMark) {
            std::vector<ElementDamping> elements;
            if (!readDamping(payload, elements)) {
                damaged(fileName, "the section of the elements' damping does not hold whole elements");
                return false;
            }
            // A section whole in its bytes may still name a damping type that Element does not
            // know. A non-empty answer refuses the file and ends the message, so that the
            // element's tag and the names appear together.
            for (const ElementDamping& e : elements) {
                const std::string names = Element::unknownDampingNames(e.stiffnessType, e.dampingType);
                if (!names.empty()) {
                    damaged(fileName, "the section of the elements' damping holds, for element " +
                                          std::to_string(e.tag) + ", " + names);
                    return false;
                }
            }
            contents.elementDamping = std::move(elements);
        } else if (mark == committedStiffnessMark || mark == initialStiffnessMark) {
            const bool committed = mark == committedStiffnessMark;
            // Both stiffnesses share one layout; the conditional yields a reference to the chosen
            // optional, so section fills it in place.
            if (!section(readRows, committed ? contents.committedStiffness : contents.initialStiffness,
                         std::string("the section of the elements' ") + (committed ? "committed" : "initial") +
                             " stiffness does not hold whole elements"))
                return false;
        } else if (mark == heldCopiesMark) {
            if (!section(readCopies, contents.heldCopies,
                         "the section of the loads' held copies does not hold whole load patterns"))
                return false;
        } else if (mark == removedTogetherMark) {
            if (!section(readCopies, contents.removedTogether,
                         "the section of the loads removed together does not hold whole loads"))
                return false;
        } else if (mark == nodePenaltiesMark) {
            if (!section(readRows, contents.nodePenalties,
                         "the section of the nodes' penalty stiffness does not hold whole nodes"))
                return false;
        } else if (mark == historyStatementsMark) {
            if (!section(readStatements, contents.historyStatements,
                         "the section of the force histories' statements does not hold whole histories"))
                return false;
        } else if (mark == reactionsMark) {
            if (!section(readRows, contents.reactions, "the section of the support reactions does not hold whole nodes"))
                return false;
        } else if (mark == activationsMark) {
            if (!section(readRows, contents.activations,
                         "the section of the displacements the elements count from does not hold whole elements"))
                return false;
        } else {
            // Reached only in a sealed file, since an unsealed one was refused above. The bytes
            // are therefore as they were written, and the section can be passed over without
            // losing the rest.
            std::cerr << "WARNING During Restart, the section \"" << name << "\" of " << fileName
                      << " is not known to this program; it is not used.\n";
        }
    }
    // The sealed file's last 16 bytes are known to be the closing section, so arriving at the end
    // without meeting it means that the bytes read before, such as a section with too great a
    // length, took it in.
    if (sealed) {
        damaged(fileName, "the sections after the model do not end at the checksum");
        return false;
    }
    // The end of an unsealed file: there was nothing after the model, or only name sections, and
    // the contents not filled keep the state in which the caller passed them.
    return true;
}

}  // namespace restart_trailer
