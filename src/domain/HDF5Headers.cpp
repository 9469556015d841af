#include "domain/HDF5Headers.h"

#include <libdeflate.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "domain/HDF5ChunkIndex.h"
#include "domain/HDF5FileBytes.h"
#include "domain/HDF5Handle.h"

// The library's checksum of its metadata (Bob Jenkins' lookup3), which every
// build of it exports: that of an object header of the latest format.
extern "C" std::uint32_t H5_checksum_metadata(const void* data, std::size_t length, std::uint32_t initial);

namespace hdf5_storage {

namespace {

using Bytes = std::vector<unsigned char>;

// The most bytes of one structure read into memory: far more than any
// header, heap of names or heap collection a writer makes.
constexpr std::size_t mostStructureBytes = std::size_t{1} << 28;

std::uint64_t le(const unsigned char* bytes, unsigned count) { return littleEndian(bytes, count); }

std::string number(std::uint64_t value) { return std::to_string(value); }

std::uint64_t times(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t most = std::uint64_t{1} << 62;
    return a != 0 && b > most / a ? most : a * b;
}

const char* const damage = ": the file is damaged";

// ---- types --------------------------------------------------------------------

// A datatype as its message gives it: its class and bytes, the members of a
// compound (at their offsets), the base of an array (repeated `count`
// times), of a sequence of variable length or of an enumeration.
struct Type {
    unsigned kind = 0;
    std::uint64_t size = 0;
    std::uint64_t count = 1;
    std::vector<std::uint64_t> offsets;
    std::vector<Type> members;
    std::vector<Type> base;

    static constexpr unsigned compound = 6, variable = 9, array = 10;

    bool holdsVariable() const {
        if (kind == variable) return true;
        for (const Type& t : members)
            if (t.holdsVariable()) return true;
        return kind == array && !base.empty() && base.front().holdsVariable();
    }

    // Each place of a value of variable length in a value of this type:
    // its offset in the value's bytes and the type of its elements.
    void variablePlaces(std::uint64_t at, std::vector<std::pair<std::uint64_t, const Type*>>& places) const {
        if (kind == variable) {
            places.emplace_back(at, &base.front());
        } else if (kind == compound) {
            for (std::size_t m = 0; m < members.size(); ++m) members[m].variablePlaces(at + offsets[m], places);
        } else if (kind == array && base.front().holdsVariable()) {
            for (std::uint64_t k = 0; k < count && places.size() < 65536; ++k)
                base.front().variablePlaces(at + k * base.front().size, places);
        }
    }
};

// The bytes that encode a member's offset in a compound of `size` bytes (the
// latest form of the message).
unsigned offsetWidth(std::uint64_t size) {
    unsigned bits = 0;
    while (bits < 63 && (std::uint64_t{1} << (bits + 1)) <= size) ++bits;
    return std::min(4u, bits / 8 + 1);
}

// The type encoded at `p` (at most `n` bytes), with the bytes it takes in
// `used`: "" when it lies within them and is of a form the library
// decodes, else what is wrong.
std::string parseType(const unsigned char* p, std::size_t n, std::size_t& used, int depth, Type& t,
                      unsigned addressBytes) {
    if (depth > 16) return "types nested more than 16 deep";
    if (n < 8) return "a type cut short";
    const unsigned kind = p[0] & 0x0F, version = p[0] >> 4;
    if (version < 1 || version > 3) return "a type of version " + number(version) + ", which the library does not know";
    const unsigned bits = p[1] | (unsigned{p[2]} << 8) | (unsigned{p[3]} << 16);
    t.kind = kind;
    t.size = le(p + 4, 4);
    if (t.size == 0) return "a type of 0 bytes";
    std::size_t at = 8;
    auto room = [&](std::size_t k) { return k <= n - at; };
    const char* const cut = "a type cut short";
    // A name of a member, of the length its form gives it.
    auto name = [&]() -> bool {
        const void* end = std::memchr(p + at, 0, n - at);
        if (end == nullptr) return false;
        std::size_t bytes = static_cast<std::size_t>(static_cast<const unsigned char*>(end) - (p + at)) + 1;
        if (version < 3) bytes = (bytes + 7) / 8 * 8;
        if (!room(bytes)) return false;
        at += bytes;
        return true;
    };
    switch (kind) {
        case 0:    // an integer
        case 4: {  // a bitfield
            if (!room(4)) return cut;
            const std::uint64_t offset = le(p + at, 2), precision = le(p + at + 2, 2);
            at += 4;
            if (precision == 0 || offset + precision > 8 * t.size)
                return "a type of " + number(precision) + " bits from bit " + number(offset) + " in " + number(t.size) +
                       " bytes";
            break;
        }
        case 1: {  // a floating-point number
            if (!room(12)) return cut;
            const std::uint64_t offset = le(p + at, 2), precision = le(p + at + 2, 2);
            const unsigned exponentAt = p[at + 4], exponentBits = p[at + 5], mantissaAt = p[at + 6],
                           mantissaBits = p[at + 7], sign = p[2];
            at += 12;
            // (The fields' places count from the first bit of its precision.)
            if (precision == 0 || offset + precision > 8 * t.size || exponentBits == 0 || mantissaBits == 0 ||
                exponentAt + exponentBits > precision || mantissaAt + mantissaBits > precision || sign >= precision)
                return "a floating-point type whose sign, exponent or mantissa lies outside its " + number(t.size) +
                       " bytes";
            break;
        }
        case 2:  // a time
            if (!room(2)) return cut;
            at += 2;
            break;
        case 3:  // a text of fixed length
        case 7:  // a reference
            break;
        case 5: {  // opaque bytes, with a tag
            const std::size_t tag = bits & 0xFF;
            if (!room(tag)) return cut;
            at += tag;
            break;
        }
        case Type::compound: {
            const unsigned count = bits & 0xFFFF;
            for (unsigned m = 0; m < count; ++m) {
                if (!name()) return "a compound member's name that runs past the message";
                std::uint64_t offset = 0;
                const unsigned width = version < 3 ? 4 : offsetWidth(t.size);
                if (!room(width)) return cut;
                offset = le(p + at, width);
                at += width;
                std::uint64_t elements = 1;
                unsigned dimensions = 0;
                if (version == 1) {
                    if (!room(28)) return cut;
                    dimensions = p[at];
                    if (dimensions > 4) return "a compound member of " + number(dimensions) + " dimensions";
                    for (unsigned d = 0; d < dimensions; ++d) {
                        const std::uint64_t extent = le(p + at + 12 + 4 * d, 4);
                        if (extent == 0) return "a compound member of an extent 0";
                        elements = times(elements, extent);
                    }
                    at += 28;
                }
                Type member;
                std::size_t took = 0;
                if (std::string why = parseType(p + at, n - at, took, depth + 1, member, addressBytes); !why.empty())
                    return why;
                at += took;
                if (dimensions > 0) {
                    Type whole;
                    whole.kind = Type::array;
                    whole.count = elements;
                    whole.size = times(elements, member.size);
                    whole.base.push_back(std::move(member));
                    member = std::move(whole);
                }
                if (offset > t.size || member.size > t.size - offset)
                    return "a compound member of " + number(member.size) + " bytes at byte " + number(offset) +
                           " of a compound of " + number(t.size);
                t.offsets.push_back(offset);
                t.members.push_back(std::move(member));
            }
            break;
        }
        case 8: {  // an enumeration
            const unsigned count = bits & 0xFFFF;
            Type base;
            std::size_t took = 0;
            if (std::string why = parseType(p + at, n - at, took, depth + 1, base, addressBytes); !why.empty())
                return why;
            at += took;
            if (base.kind != 0 || base.size != t.size)
                return "an enumeration over another type than an integer of its bytes";
            for (unsigned m = 0; m < count; ++m)
                if (!name()) return "an enumeration's name that runs past the message";
            if (!room(static_cast<std::size_t>(times(count, base.size)))) return cut;
            at += static_cast<std::size_t>(count * base.size);
            t.base.push_back(std::move(base));
            break;
        }
        case Type::variable: {
            if ((bits & 0x0F) > 1) return "a type of variable length of a kind the library does not know";
            Type base;
            std::size_t took = 0;
            if (std::string why = parseType(p + at, n - at, took, depth + 1, base, addressBytes); !why.empty())
                return why;
            at += took;
            // In the file, a value of variable length is its length, the
            // address of its heap collection and its index there.
            if (t.size != 4 + std::uint64_t{addressBytes} + 4)
                return "a type of variable length of " + number(t.size) + " bytes, where such a value takes " +
                       number(4 + addressBytes + 4) + " in the file";
            t.base.push_back(std::move(base));
            break;
        }
        case Type::array: {
            if (version < 2) return "an array type of version 1";
            if (!room(1)) return cut;
            const unsigned dimensions = p[at++];
            if (dimensions == 0 || dimensions > 32) return "an array type of " + number(dimensions) + " dimensions";
            if (version == 2) {
                if (!room(3)) return cut;
                at += 3;
            }
            if (!room(4 * dimensions)) return cut;
            std::uint64_t elements = 1;
            for (unsigned d = 0; d < dimensions; ++d) {
                const std::uint64_t extent = le(p + at + 4 * d, 4);
                if (extent == 0) return "an array type of an extent 0";
                elements = times(elements, extent);
            }
            at += 4 * dimensions;
            if (version == 2) {
                if (!room(4 * dimensions)) return cut;
                at += 4 * dimensions;
            }
            Type base;
            std::size_t took = 0;
            if (std::string why = parseType(p + at, n - at, took, depth + 1, base, addressBytes); !why.empty())
                return why;
            at += took;
            if (times(elements, base.size) != t.size)
                return "an array type of " + number(t.size) + " bytes, where its " + number(elements) + " values of " +
                       number(base.size) + " bytes take " + number(times(elements, base.size));
            t.count = elements;
            t.base.push_back(std::move(base));
            break;
        }
        default:
            return "a type of class " + number(kind) + ", which the library does not know";
    }
    used = at;
    return "";
}

// ---- dataspaces ------------------------------------------------------------------

// An extent without bound, in `bytes` bytes.
std::uint64_t unlimited(unsigned bytes) {
    return bytes >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bytes)) - 1;
}

struct Space {
    unsigned rank = 0;
    std::uint64_t points = 1;
    std::vector<std::uint64_t> dims;
    std::vector<std::uint64_t> largest;  // the largest extents (the extents where the message gives none)
};

std::string parseSpace(const unsigned char* p, std::size_t n, unsigned lengthBytes, Space& s) {
    if (n < 4) return "a dataspace cut short";
    const unsigned version = p[0], flags = p[2];
    s.rank = p[1];
    std::size_t at;
    bool null = false;
    if (version == 1) {
        if (n < 8) return "a dataspace cut short";
        at = 8;
    } else if (version == 2) {
        if (p[3] > 2) return "a dataspace of a class the library does not know";
        null = p[3] == 2;
        if (p[3] != 1 && s.rank != 0) return "a scalar or empty dataspace of rank " + number(s.rank);
        at = 4;
    } else {
        return "a dataspace of version " + number(version) + ", which the library does not know";
    }
    if (s.rank > 32) return "a dataspace of rank " + number(s.rank) + ", beyond the library's 32";
    const std::size_t extents = std::size_t{s.rank} * lengthBytes;
    if (extents > n - at || ((flags & 1) != 0 && extents > n - at - extents)) return "a dataspace cut short";
    s.points = null ? 0 : 1;
    for (unsigned d = 0; d < s.rank; ++d) {
        s.dims.push_back(le(p + at + std::size_t{d} * lengthBytes, lengthBytes));
        s.points = times(s.points, s.dims.back());
        s.largest.push_back((flags & 1) != 0 ? le(p + at + extents + std::size_t{d} * lengthBytes, lengthBytes)
                                             : s.dims.back());
    }
    return "";
}

// ---- the file's heaps --------------------------------------------------------------

// A local heap (the names of a group of the oldest format): its data.
struct LocalHeap {
    Bytes data;
    // The name at `offset`: nullptr where it does not end inside the heap.
    const char* name(std::uint64_t offset, std::size_t* length = nullptr) const {
        if (offset >= data.size()) return nullptr;
        const void* end = std::memchr(data.data() + offset, 0, data.size() - offset);
        if (end == nullptr) return nullptr;
        if (length != nullptr)
            *length = static_cast<std::size_t>(static_cast<const unsigned char*>(end) - (data.data() + offset));
        return reinterpret_cast<const char*>(data.data() + offset);
    }
};

std::string readLocalHeap(const FileBytes& file, hsize_t address, LocalHeap& heap) {
    const unsigned A = file.addressBytes, L = file.lengthBytes;
    unsigned char head[8 + 8 + 8 + 8] = {};
    if (!file.read(address, 8 + 2 * L + A, head)) return "a heap of names past the end of the file";
    if (std::memcmp(head, "HEAP", 4) != 0 || head[4] != 0)
        return "no heap of names at the address it gives (byte " + number(address) + ")";
    const std::uint64_t size = le(head + 8, L), at = le(head + 8 + 2 * L, A);
    if (size > mostStructureBytes) return "a heap of names said to hold " + number(size) + " bytes";
    heap.data.resize(static_cast<std::size_t>(size));
    if (size > 0 && !file.read(at, heap.data.size(), heap.data.data()))
        return "a heap of names whose " + number(size) + " bytes run past the end of the file";
    return "";
}

// A collection of the global heap (the values of variable length): where
// each object lies in it, by its index.
struct Collection {
    std::uint64_t address = 0;
    std::string fault;
    std::map<unsigned, std::pair<std::size_t, std::uint64_t>> objects;  // index: offset, bytes
    Bytes bytes;
};

void readCollection(const FileBytes& file, std::uint64_t address, Collection& c) {
    const unsigned L = file.lengthBytes;
    c.address = address;
    unsigned char head[16] = {};
    if (!file.read(address, 8 + L, head) || std::memcmp(head, "GCOL", 4) != 0 || head[4] != 1) {
        c.fault = "no heap collection at byte " + number(address);
        return;
    }
    const std::uint64_t size = le(head + 8, L);
    if (size < 8 + L || size > mostStructureBytes) {
        c.fault = "a heap collection at byte " + number(address) + " of " + number(size) + " bytes";
        return;
    }
    c.bytes.resize(static_cast<std::size_t>(size));
    if (!file.read(address, c.bytes.size(), c.bytes.data())) {
        c.fault = "a heap collection at byte " + number(address) + " that runs past the end of the file";
        return;
    }
    const std::size_t header = 8 + L;  // an object's index, references, reserved bytes and size
    std::size_t at = 8 + L;
    while (header <= c.bytes.size() - at) {
        const unsigned index = static_cast<unsigned>(le(&c.bytes[at], 2));
        const std::uint64_t bytes = le(&c.bytes[at + 8], L);
        if (index == 0) break;  // the collection's free space, to its end
        const std::uint64_t padded = (bytes + 7) / 8 * 8;
        if (bytes > c.bytes.size() || padded > c.bytes.size() - at - header) {
            c.fault = "a heap collection at byte " + number(address) + " whose object " + number(index) +
                      " runs past the collection";
            return;
        }
        if (!c.objects.emplace(index, std::make_pair(at + header, bytes)).second) {
            c.fault = "a heap collection at byte " + number(address) + " that holds two objects " + number(index);
            return;
        }
        at += header + static_cast<std::size_t>(padded);
    }
}

// The checks of the global-heap IDs of values of variable length, with the
// collections they met.
class HeapIds {
public:
    explicit HeapIds(const FileBytes& file) : file(file) {}

    // The `count` values of `type` at `values` (`bytes` of them): "" when
    // each value of variable length in them names an object of the heap of
    // its bytes, else what is wrong.
    std::string check(const unsigned char* values, std::size_t bytes, std::uint64_t count, const Type& type,
                      int depth = 0) {
        if (!type.holdsVariable()) return "";
        std::vector<std::pair<std::uint64_t, const Type*>> places;
        type.variablePlaces(0, places);
        if (places.size() >= 65536) return "more values of variable length in one value than can be checked";
        if (depth == 0 && collections.size() > 4096) collections.clear();  // (no collection is in use here)
        const unsigned A = file.addressBytes;
        if (times(count, type.size) > bytes) return "values cut short";
        for (std::uint64_t v = 0; v < count; ++v)
            for (const auto& [offset, element] : places) {
                const unsigned char* id = values + v * type.size + offset;
                if (std::string why =
                        object(le(id, 4), le(id + 4, A), static_cast<unsigned>(le(id + 4 + A, 4)), *element, depth);
                    !why.empty())
                    return why;
            }
        return "";
    }

private:
    std::string object(std::uint64_t length, std::uint64_t address, unsigned index, const Type& element, int depth) {
        if (address == 0) return "";  // a value of none
        if (depth > 8) return "values of variable length nested more than 8 deep";
        const Collection& c = collection(address);
        if (!c.fault.empty()) return "a value of variable length in " + c.fault;
        const auto found = c.objects.find(index);
        if (found == c.objects.end())
            return "a value of variable length that names object " + number(index) +
                   " of the heap collection at byte " + number(address) + ", which holds no such object";
        const auto [at, bytes] = found->second;
        if (times(length, element.size) != bytes)
            return "a value of variable length of " +
                   (element.size == 1 ? number(length) + " bytes"
                                      : number(length) + " elements of " + number(element.size) + " bytes") +
                   " in object " + number(index) + " of the heap collection at byte " + number(address) +
                   ", which holds " + number(bytes) + " bytes";
        if (!element.holdsVariable()) return "";
        // (The collection is held by the map: its bytes stay put.)
        return check(c.bytes.data() + at, static_cast<std::size_t>(bytes), length, element, depth + 1);
    }

    const Collection& collection(std::uint64_t address) {
        auto found = collections.find(address);
        if (found != collections.end()) return *found->second;
        auto made = std::make_unique<Collection>();
        readCollection(file, address, *made);
        return *collections.emplace(address, std::move(made)).first->second;
    }

    const FileBytes& file;
    std::map<std::uint64_t, std::unique_ptr<Collection>> collections;
};

// ---- object headers ----------------------------------------------------------------

namespace message {
constexpr unsigned dataspace = 0x01, linkInfo = 0x02, datatype = 0x03, oldFill = 0x04, fill = 0x05, link = 0x06,
                   external = 0x07, layout = 0x08, groupInfo = 0x0A, pipeline = 0x0B, attribute = 0x0C,
                   continuation = 0x10, symbolTable = 0x11, attributeInfo = 0x15, referenceCount = 0x16;
constexpr unsigned sharedFlag = 0x02;
}  // namespace message

struct Message {
    unsigned type = 0, flags = 0;
    const unsigned char* body = nullptr;
    std::size_t size = 0;
};

class Header {
public:
    explicit Header(const FileBytes& file) : file(file) {}

    // The header at `address` read, block by block (its continuations
    // followed), the checksums of the latest format's blocks checked: "" or
    // what is wrong.
    std::string read(hsize_t address) {
        std::vector<Block> held;
        std::string why;
        const bool whole = readHeader(
            file, address, &held,
            [&](unsigned type, unsigned flags, const unsigned char* body, std::size_t size) {
                // (A continuation too short for its address and length is
                // passed here; its reference count the library decodes as
                // it loads the header.)
                if (type == message::continuation || (type == message::referenceCount && (size < 5 || body[0] != 0))) {
                    why = type == message::continuation ? "has a damaged continuation message"
                                                        : "has a damaged reference count message";
                    return false;
                }
                // (Each body kept in one block of this header's own, at its
                // place there.)
                list.push_back({type, flags, nullptr, size});
                places.push_back(bodies.size());
                bodies.insert(bodies.end(), body, body + size);
                return true;
            },
            &why);
        if (!whole) return why;
        for (std::size_t k = 0; k < list.size(); ++k) list[k].body = bodies.data() + places[k];
        unsigned char signature[4] = {};
        if (!file.read(address, 4, signature) || std::memcmp(signature, "OHDR", 4) != 0) return "";
        for (const Block& block : held) {
            Bytes bytes(static_cast<std::size_t>(block.bytes));
            if (bytes.size() < 8 || !file.read(block.address, bytes.size(), bytes.data()) ||
                H5_checksum_metadata(bytes.data(), bytes.size() - 4, 0) != le(&bytes[bytes.size() - 4], 4))
                return "has an object header whose checksum does not match its bytes";
        }
        return "";
    }

    const Message* first(unsigned type) const {
        for (const Message& m : list)
            if (m.type == type) return &m;
        return nullptr;
    }
    bool has(unsigned type) const { return first(type) != nullptr; }

    std::vector<Message> list;

private:
    const FileBytes& file;
    Bytes bodies;  // each message's body, one after the other, where `list` points
    std::vector<std::size_t> places;
};

// ---- the checks of one header's messages -----------------------------------------------

std::string damagedMessage(const char* kind, const std::string& what) {
    return std::string("has a damaged ") + kind + " message (" + what + ")" + damage;
}

// The type a datatype message gives (or the committed type it names).
std::string typeOf(const FileBytes& file, const unsigned char* p, std::size_t n, bool shared, Type& type,
                   int depth = 0);

// A shared message's reference to the object header that holds it: its
// address, or none where the message lies in the file's heap of shared
// messages (a structure with checksums the library reads).
std::string sharedReference(const FileBytes& file, const unsigned char* p, std::size_t n, std::uint64_t& address,
                            bool& inHeap) {
    const unsigned A = file.addressBytes, L = file.lengthBytes;
    inHeap = false;
    if (n < 2) return "a shared message's reference cut short";
    switch (p[0]) {
        case 1:
            if (n < 8 + std::size_t{L} + A) return "a shared message's reference cut short";
            address = le(p + 8 + L, A);
            return "";
        case 2:
            if (n < 2 + std::size_t{A}) return "a shared message's reference cut short";
            address = le(p + 2, A);
            return "";
        case 3:
            if (p[1] == 1) {
                inHeap = true;
                return n < 10 ? "a shared message's reference cut short" : "";
            }
            if (p[1] != 2) return "a shared message of a kind the library does not know";
            if (n < 2 + std::size_t{A}) return "a shared message's reference cut short";
            address = le(p + 2, A);
            return "";
        default:
            return "a shared message of version " + number(p[0]);
    }
}

std::string typeOf(const FileBytes& file, const unsigned char* p, std::size_t n, bool shared, Type& type, int depth) {
    if (!shared) {
        std::size_t used = 0;
        return parseType(p, n, used, 0, type, file.addressBytes);
    }
    std::uint64_t address = 0;
    bool inHeap = false;
    if (std::string why = sharedReference(file, p, n, address, inHeap); !why.empty()) return why;
    if (inHeap) {
        type.kind = 0xFF;  // not told here: the library reads it from its heap
        return "";
    }
    if (depth > 0) return "a committed type that names another";
    Header committed(file);
    if (!committed.read(address).empty()) return "a committed type whose header cannot be read";
    const Message* m = committed.first(message::datatype);
    if (m == nullptr) return "a committed type whose header holds no type";
    return typeOf(file, m->body, m->size, (m->flags & message::sharedFlag) != 0, type, depth + 1);
}

bool told(const Type& type) { return type.kind != 0xFF; }

std::string checkPipeline(const unsigned char* p, std::size_t n, std::vector<unsigned>& filters) {
    if (n < 2) return "cut short";
    const unsigned version = p[0], count = p[1];
    if (version != 1 && version != 2) return "of version " + number(version) + ", which the library does not know";
    if (count > 32) return number(count) + " filters, beyond the library's 32";
    filters.clear();
    std::size_t at = version == 1 ? 8 : 2;
    if (at > n) return "cut short";
    auto room = [&](std::size_t k) { return k <= n - at; };
    for (unsigned f = 0; f < count; ++f) {
        if (!room(2)) return "cut short";
        const std::uint64_t id = le(p + at, 2);
        at += 2;
        filters.push_back(static_cast<unsigned>(id));
        std::size_t name = 0;
        if (version == 1 || id >= 256) {
            if (!room(2)) return "cut short";
            name = static_cast<std::size_t>(le(p + at, 2));
            at += 2;
        }
        if (!room(4)) return "cut short";
        const std::size_t values = static_cast<std::size_t>(le(p + at + 2, 2));
        at += 4;
        if (version == 1 && name % 8 != 0) return "a filter name of " + number(name) + " bytes, not a multiple of 8";
        if (name > 0) {
            if (!room(name) || std::memchr(p + at, 0, name) == nullptr)
                return "the name of filter " + number(id) + " runs past the message";
            at += name;
        }
        const std::size_t bytes = 4 * values + (version == 1 && values % 2 != 0 ? 4 : 0);
        if (!room(bytes))
            return "the " + number(values) + " parameters of filter " + number(id) + " run past the message";
        at += bytes;
    }
    return "";
}

// The chunk extents and the bytes of a value a layout message gives, with
// the rank and the type of the dataset (where told).
std::string checkLayout(const FileBytes& file, const unsigned char* p, std::size_t n, const Space* space,
                        const Type* type, const std::vector<unsigned>& filters) {
    const unsigned A = file.addressBytes, L = file.lengthBytes;
    if (n < 2) return "cut short";
    const unsigned version = p[0];
    std::vector<std::uint64_t> chunk;
    std::size_t at;
    unsigned chunkIndex = 0;  // the latest form's index of chunks, and its address
    std::uint64_t indexAddress = 0;
    bool singleFiltered = false;  // a single chunk through filters: its stored bytes and the filters it skipped
    std::uint64_t singleBytes = 0;
    unsigned singleMask = 0;
    auto room = [&](std::size_t k) { return at <= n && k <= n - at; };
    if (version == 1 || version == 2) {
        if (n < 8) return "cut short";
        const unsigned dimensions = p[1], kind = p[2];
        if (kind > 2) return "a layout of class " + number(kind) + ", which the library does not know";
        if (dimensions == 0 || dimensions > 33) return number(dimensions) + " dimensions";
        at = 8;
        if (kind != 0) {
            if (!room(A)) return "cut short";
            at += A;
        }
        if (!room(4 * std::size_t{dimensions})) return "cut short";
        for (unsigned d = 0; d < dimensions; ++d) {
            if (kind == 2) chunk.push_back(le(p + at, 4));
            at += 4;
        }
        if (kind == 0) {
            if (!room(4)) return "cut short";
            const std::uint64_t bytes = le(p + at, 4);
            at += 4;
            if (!room(static_cast<std::size_t>(std::min<std::uint64_t>(bytes, n + 1))))
                return "compact values of " + number(bytes) + " bytes that run past the message";
        }
    } else if (version == 3 || version == 4) {
        const unsigned kind = p[1];
        at = 2;
        switch (kind) {
            case 0: {
                if (!room(2)) return "cut short";
                const std::uint64_t bytes = le(p + at, 2);
                at += 2;
                if (!room(static_cast<std::size_t>(bytes)))
                    return "compact values of " + number(bytes) + " bytes that run past the message";
                break;
            }
            case 1:
                if (!room(std::size_t{A} + L)) return "cut short";
                break;
            case 2: {
                if (version == 3) {
                    if (!room(1)) return "cut short";
                    const unsigned dimensions = p[at++];
                    if (dimensions < 2 || dimensions > 33) return number(dimensions) + " dimensions";
                    if (!room(A + 4 * std::size_t{dimensions})) return "cut short";
                    at += A;
                    for (unsigned d = 0; d < dimensions; ++d, at += 4) chunk.push_back(le(p + at, 4));
                } else {
                    if (!room(3)) return "cut short";
                    const unsigned flags = p[at], dimensions = p[at + 1], width = p[at + 2];
                    at += 3;
                    if ((flags & ~3u) != 0) return "chunk flags the library does not know";
                    if (dimensions < 2 || dimensions > 33) return number(dimensions) + " dimensions";
                    if (width < 1 || width > 8) return "chunk extents of " + number(width) + " bytes each";
                    if (!room(std::size_t{dimensions} * width)) return "cut short";
                    for (unsigned d = 0; d < dimensions; ++d, at += width) {
                        chunk.push_back(le(p + at, width));
                        if (chunk.back() >= (std::uint64_t{1} << 32))
                            return "a chunk extent of " + number(chunk.back()) + ", beyond the library's 32 bits";
                    }
                    if (!room(1)) return "cut short";
                    const unsigned index = p[at++];
                    std::size_t info = 0;
                    switch (index) {
                        case 1:  // a single chunk
                            info = (flags & 2) != 0 ? L + 4 : 0;
                            if (info > 0 && room(info)) {
                                singleFiltered = true;
                                singleBytes = le(p + at, L);
                                singleMask = static_cast<unsigned>(le(p + at + L, 4));
                            }
                            break;
                        case 2:  // implicit: every chunk in its place
                            break;
                        case 3:  // a fixed array
                            if (!room(1)) return "cut short";
                            if (p[at] == 0 || p[at] > 32)
                                return "a chunk index of pages of 2^" + number(p[at]) + " entries";
                            info = 1;
                            break;
                        case 4:  // an extensible array
                            if (!room(5)) return "cut short";
                            if (p[at] == 0 || p[at] > 64 || p[at + 1] == 0 || p[at + 2] == 0 || p[at + 3] == 0 ||
                                p[at + 4] == 0 || p[at + 4] > p[at])
                                return "a chunk index of parameters the library does not take";
                            info = 5;
                            break;
                        case 5:  // a B-tree of version 2
                            if (!room(6)) return "cut short";
                            if (le(p + at, 4) == 0 || p[at + 4] == 0 || p[at + 4] > 100 || p[at + 5] == 0 ||
                                p[at + 5] > 100)
                                return "a chunk index of parameters the library does not take";
                            info = 6;
                            break;
                        default:
                            return "a chunk index of type " + number(index) + ", which the library does not know";
                    }
                    if (!room(info + A)) return "cut short";
                    chunkIndex = index;
                    if (!undefinedAddress(p + at + info, A)) indexAddress = le(p + at + info, A);
                    at += info + A;
                }
                break;
            }
            case 3: {  // virtual: the mappings lie in the global heap
                if (!room(std::size_t{A} + 4)) return "cut short";
                const std::uint64_t address = le(p + at, A);
                const unsigned index = static_cast<unsigned>(le(p + at + A, 4));
                if (undefinedAddress(p + at, A)) break;
                // The mappings' block, ended by its checksum.
                Collection c;
                readCollection(file, address, c);
                const auto found = c.objects.find(index);
                if (!c.fault.empty() || found == c.objects.end())
                    return "a virtual dataset's mappings not in the heap (object " + number(index) + " at byte " +
                           number(address) + ")";
                const auto [offset, size] = found->second;
                if (size < 4 || H5_checksum_metadata(c.bytes.data() + offset, static_cast<std::size_t>(size - 4), 0) !=
                                    le(c.bytes.data() + offset + size - 4, 4))
                    return "a virtual dataset's mappings whose checksum does not match their bytes";
                break;
            }
            default:
                return "a layout of class " + number(kind) + ", which the library does not know";
        }
    } else {
        return "of version " + number(version) + ", which the library does not know";
    }
    if (chunk.empty()) return "";
    std::uint64_t bytes = 1;
    std::string extents;
    for (std::size_t d = 0; d + 1 < chunk.size(); ++d) extents += (d > 0 ? " x " : "") + number(chunk[d]);
    for (std::uint64_t e : chunk) {
        if (e == 0)
            return "chunks of " + extents + " values of " + number(chunk.back()) + " bytes, a chunk of no values";
        bytes = times(bytes, e);
    }
    if (space != nullptr && chunk.size() != std::size_t{space->rank} + 1)
        return "chunks of rank " + number(chunk.size() - 1) + " for values of rank " + number(space->rank);
    if (type != nullptr && told(*type) && chunk.back() != type->size)
        return "chunks of values of " + number(chunk.back()) + " bytes, where its type's values take " +
               number(type->size);
    if (bytes >= (std::uint64_t{1} << 32)) return "chunks of " + extents + " values, larger than the library reads";
    if (space == nullptr) return "";
    // (The library makes no chunk larger than a fixed extent; it copies a
    // whole chunk into the values it reads.)
    for (unsigned d = 0; d < space->rank; ++d)
        if (space->largest[d] != unlimited(L) && chunk[d] > space->largest[d])
            return "chunks of " + extents + " values, larger than its largest extents";
    if (chunkIndex == 0) return "";
    // The indexes of the latest form whose size the largest extents set:
    // the library finds a chunk's place in them from those extents.
    std::uint64_t places = 1;
    for (unsigned d = 0; d < space->rank; ++d) {
        if (chunkIndex == 1 && space->dims[d] > chunk[d])
            return "one chunk of " + extents + " values for its values of more";
        places = times(places, (space->largest[d] + chunk[d] - 1) / chunk[d]);
    }
    if (chunkIndex == 1 && indexAddress != 0) {
        // The chunk's bytes as the filters it went through leave them: a
        // chunk that skipped every filter that changes its size (all but the
        // shuffle and Fletcher-32's 4 bytes) is copied whole.
        std::uint64_t held = bytes;
        bool sized = true;
        for (std::size_t k = 0; k < filters.size(); ++k) {
            if (k < 32 && (singleMask & (1u << k)) != 0) continue;
            if (filters[k] == H5Z_FILTER_FLETCHER32)
                held += 4;
            else if (filters[k] != H5Z_FILTER_SHUFFLE)
                sized = false;
        }
        if (sized && singleBytes != held && singleFiltered)
            return "its one chunk stored in " + number(singleBytes) + " bytes, where a chunk of " + extents +
                   " values takes " + number(held) + " through the filters it went through";
        if (!file.inside(indexAddress, singleFiltered ? singleBytes : held))
            return "its one chunk past the end of the file";
    }
    if (chunkIndex == 2 && indexAddress != 0 && !file.inside(indexAddress, times(places, bytes)))
        return "chunks in place (" + number(places) + " of " + number(bytes) +
               " bytes) that run past the end of the file";
    if (chunkIndex == 3 && indexAddress != 0) {
        unsigned char head[16] = {};
        if (!file.read(indexAddress, 8 + L, head) || std::memcmp(head, "FAHD", 4) != 0)
            return "no index of its chunks at the address it gives (byte " + number(indexAddress) + ")";
        if (le(head + 8, L) != places)
            return "an index of " + number(le(head + 8, L)) + " chunks for the " + number(places) +
                   " places its largest extents give";
    }
    return "";
}

std::string checkFill(const Message& m, const Type* type, HeapIds& heap) {
    const unsigned char* p = m.body;
    const std::size_t n = m.size;
    std::size_t at = 0;
    std::int64_t bytes = -1;
    if (m.type == message::oldFill) {
        if (n < 4) return "cut short";
        bytes = static_cast<std::int32_t>(le(p, 4));
        at = 4;
    } else {
        if (n < 2) return "cut short";
        const unsigned version = p[0];
        if (version == 1 || version == 2) {
            if (n < 4) return "cut short";
            at = 4;
            if (p[3] != 0) {
                if (n < 8) return "cut short";
                bytes = static_cast<std::int32_t>(le(p + 4, 4));
                at = 8;
            }
        } else if (version == 3) {
            const unsigned flags = p[1];
            if ((flags & 0xC0) != 0) return "fill flags the library does not know";
            at = 2;
            if ((flags & 0x20) != 0) {
                if (n < 6) return "cut short";
                bytes = static_cast<std::int32_t>(le(p + 2, 4));
                at = 6;
            }
        } else {
            return "of version " + number(version) + ", which the library does not know";
        }
    }
    if (bytes < 0) return bytes == -1 ? "" : "a fill value of " + std::to_string(bytes) + " bytes";
    if (static_cast<std::uint64_t>(bytes) > n - at)
        return "a fill value of " + number(bytes) + " bytes that runs past the message";
    if (bytes == 0 || type == nullptr || !told(*type)) return "";
    if (static_cast<std::uint64_t>(bytes) != type->size)
        return "a fill value of " + number(bytes) + " bytes for values of " + number(type->size);
    if (std::string why = heap.check(p + at, static_cast<std::size_t>(bytes), 1, *type); !why.empty())
        return "its fill value holds " + why;
    return "";
}

std::string checkExternal(const FileBytes& file, const unsigned char* p, std::size_t n) {
    const unsigned A = file.addressBytes, L = file.lengthBytes;
    if (n < 8 + std::size_t{A}) return "cut short";
    if (p[0] != 1) return "of version " + number(p[0]) + ", which the library does not know";
    const std::uint64_t allocated = le(p + 4, 2), used = le(p + 6, 2);
    if (allocated == 0 || used > allocated) return number(used) + " files of " + number(allocated) + " places";
    if (times(used, 3 * L) > n - 8 - A) return "its list of files runs past the message";
    LocalHeap heap;
    if (std::string why = readLocalHeap(file, le(p + 8, A), heap); !why.empty()) return why;
    for (std::uint64_t k = 0; k < used; ++k)
        if (heap.name(le(p + 8 + A + k * 3 * L, L)) == nullptr) return "a file name outside its heap of names";
    return "";
}

std::string checkAttribute(const FileBytes& file, const unsigned char* p, std::size_t n, HeapIds& heap,
                           std::string& name) {
    if (n < 8) return "cut short";
    const unsigned version = p[0], flags = version == 1 ? 0 : p[1];
    if (version < 1 || version > 3) return "of version " + number(version) + ", which the library does not know";
    if ((flags & ~3u) != 0) return "attribute flags the library does not know";
    const std::size_t nameBytes = static_cast<std::size_t>(le(p + 2, 2)),
                      typeBytes = static_cast<std::size_t>(le(p + 4, 2)),
                      spaceBytes = static_cast<std::size_t>(le(p + 6, 2));
    std::size_t at = version == 3 ? 9 : 8;
    auto padded = [&](std::size_t k) { return version == 1 ? (k + 7) / 8 * 8 : k; };
    auto room = [&](std::size_t k) { return at <= n && k <= n - at; };
    if (nameBytes == 0 || !room(padded(nameBytes))) return "a name that runs past the message";
    const void* end = std::memchr(p + at, 0, nameBytes);
    if (end == nullptr || static_cast<const unsigned char*>(end) != p + at + nameBytes - 1)
        return "a name that does not end where its length says";
    name.assign(reinterpret_cast<const char*>(p + at), nameBytes - 1);
    at += padded(nameBytes);
    if (!room(padded(typeBytes))) return "a type that runs past the message";
    Type type;
    if (std::string why = typeOf(file, p + at, typeBytes, (flags & 1) != 0, type); !why.empty()) return why;
    at += padded(typeBytes);
    if (!room(padded(spaceBytes))) return "a dataspace that runs past the message";
    if ((flags & 2) != 0 || !told(type)) return "";  // a dataspace or type in the heap of shared messages
    Space space;
    if (std::string why = parseSpace(p + at, spaceBytes, file.lengthBytes, space); !why.empty()) return why;
    at += padded(spaceBytes);
    const std::uint64_t bytes = times(space.points, type.size);
    const std::size_t held = n - at;
    // A header of the oldest format keeps its messages in multiples of 8
    // bytes; either keeps a gap smaller than a message's heading after one.
    if (bytes > held || held - bytes >= 8)
        return "values of " + number(held) + " bytes, where its " + number(space.points) + " values of " +
               number(type.size) + " bytes take " + number(bytes);
    if (std::string why = heap.check(p + at, held, space.points, type); !why.empty()) return "its values hold " + why;
    return "";
}

// A link info or attribute info message (whose largest creation index
// takes `orderBytes`: 8 for links, 2 for attributes): where the links or
// attributes it tells of are kept when they are many (dense storage: a
// fractal heap and the trees of their names and of their creation order),
// each structure found at its address, and each tree read through (the
// library lists the links or attributes by going through a tree's nodes,
// each read by the count of records it is given).
std::string denseStorage(const FileBytes& file, const unsigned char* p, std::size_t n, std::size_t orderBytes,
                         bool& dense) {
    const unsigned A = file.addressBytes;
    if (n < 2) return "cut short";
    if (p[0] != 0) return "of version " + number(p[0]) + ", which the library does not know";
    const unsigned flags = p[1];
    if ((flags & ~3u) != 0) return "flags the library does not know";
    std::size_t at = 2 + ((flags & 1) != 0 ? orderBytes : 0);
    const std::size_t count = (flags & 2) != 0 ? 3 : 2;
    if (n < at + count * A) return "cut short";
    dense = !undefinedAddress(p + at, A);
    const char* const signature[] = {"FRHP", "BTHD", "BTHD"};
    const char* const what[] = {"heap", "tree of names", "tree of creation order"};
    for (std::size_t k = 0; k < count; ++k, at += A) {
        const bool undefined = undefinedAddress(p + at, A);
        if (k < 2 && undefined == dense) return "a heap of its entries without a tree of their names";
        if (undefined) continue;
        unsigned char head[4] = {};
        if (!file.read(le(p + at, A), 4, head) || std::memcmp(head, signature[k], 4) != 0)
            return std::string("no ") + what[k] + " at the address it gives (byte " + number(le(p + at, A)) + ")";
        if (k == 0) {
            if (std::string why = fractalHeapFault(file, le(p + at, A)); !why.empty()) return why;
            continue;
        }
        // (The records of a tree of links' names are of type 5, of their
        // creation order 6; of attributes', 8 and 9.)
        const unsigned type = (orderBytes == 8 ? 5u : 8u) + static_cast<unsigned>(k - 1);
        Btree2 tree(file);
        if (!tree.open(le(p + at, A)) || !tree.walk([](const unsigned char*) { return true; }))
            return std::string("a ") + what[k] + " that does not read (" + tree.problem + ")";
        if (tree.type != type)
            return std::string("a ") + what[k] + " of records of type " + number(tree.type) + ", where it keeps type " +
                   number(type);
    }
    return "";
}

// A link message: its name, its kind and (for a hard link) its object's
// address.
struct Link {
    std::string name;
    unsigned kind = 0;  // 0 hard, 1 soft, 64 external, others user-defined
    std::uint64_t address = 0;
};

std::string checkLink(const FileBytes& file, const unsigned char* p, std::size_t n, Link& link) {
    const unsigned A = file.addressBytes;
    if (n < 2) return "cut short";
    if (p[0] != 1) return "of version " + number(p[0]) + ", which the library does not know";
    const unsigned flags = p[1];
    if ((flags & ~0x1Fu) != 0) return "link flags the library does not know";
    std::size_t at = 2;
    auto room = [&](std::size_t k) { return k <= n - at; };
    if ((flags & 0x08) != 0) {
        if (!room(1)) return "cut short";
        link.kind = p[at++];
        if (link.kind > 1 && link.kind < 64)
            return "a link of type " + number(link.kind) + ", which the library does not know";
    }
    if ((flags & 0x04) != 0) {
        if (!room(8)) return "cut short";
        at += 8;
    }
    if ((flags & 0x10) != 0) {
        if (!room(1)) return "cut short";
        if (p[at++] > 1) return "a name of an encoding the library does not know";
    }
    const unsigned width = 1u << (flags & 3);
    if (!room(width)) return "cut short";
    const std::uint64_t length = le(p + at, width);
    at += width;
    if (length == 0 || length > n - at) return "a name that runs past the message";
    link.name.assign(reinterpret_cast<const char*>(p + at), static_cast<std::size_t>(length));
    at += static_cast<std::size_t>(length);
    if (link.kind == 0) {
        if (!room(A)) return "cut short";
        link.address = le(p + at, A);
        return "";
    }
    if (!room(2)) return "cut short";
    const std::size_t value = static_cast<std::size_t>(le(p + at, 2));
    at += 2;
    if (!room(value) || (link.kind == 1 && value == 0)) return "a link's value that runs past the message";
    if (link.kind == 64) {
        // The flags, then the file's name and the object's path, each ended.
        const unsigned char* v = p + at;
        const void* fileEnd = value > 1 ? std::memchr(v + 1, 0, value - 1) : nullptr;
        const std::size_t rest =
            fileEnd == nullptr ? 0
                               : value - static_cast<std::size_t>(static_cast<const unsigned char*>(fileEnd) - v) - 1;
        if (fileEnd == nullptr || rest == 0 ||
            std::memchr(static_cast<const unsigned char*>(fileEnd) + 1, 0, rest) == nullptr)
            return "a link to another file whose names run past the message";
    }
    return "";
}

// ---- the walk of the file --------------------------------------------------------------

// A fault found: the object (its path) and the words that follow its name.
struct Fault {
    std::string object, words;
    bool empty() const { return words.empty(); }
};

class Walk {
public:
    Walk(hid_t file, const FileBytes& bytes) : file(file), bytes(bytes), heap(bytes) {
        HDF5Handle creation(H5Fget_create_plist(file), H5Pclose);
        unsigned internal = 0, leaf = 0;
        if (creation.valid() && H5Pget_sym_k(creation, &internal, &leaf) >= 0 && internal > 0 && leaf > 0) {
            groupK = internal;
            leafK = leaf;
        }
    }

    // Every object the root group at `root` reaches, depth first.
    Fault all(std::uint64_t root) {
        std::vector<std::pair<std::uint64_t, std::string>> pending{{root, "/"}};
        while (!pending.empty()) {
            auto [address, path] = std::move(pending.back());
            pending.pop_back();
            if (!met.insert(address).second) continue;
            Fault fault = object(address, path, pending);
            if (!fault.empty()) return fault;
        }
        return {};
    }

    bool external = false;

private:
    static std::string child(const std::string& group, const std::string& name) {
        return group == "/" ? name : group + "/" + name;
    }

    Fault object(std::uint64_t address, const std::string& path,
                 std::vector<std::pair<std::uint64_t, std::string>>& pending) {
        Header header(bytes);
        if (std::string why = header.read(address); !why.empty()) return {path, why + damage};
        Space space;
        Type type;
        const Space* spaceTold = nullptr;
        const Type* typeTold = nullptr;
        std::vector<unsigned> filters;
        // The dataspace and type first: the layout and the fill value are
        // checked against them.
        for (const Message& m : header.list) {
            const bool shared = (m.flags & message::sharedFlag) != 0;
            if (m.type == message::dataspace && !shared) {
                Space s;
                if (std::string why = parseSpace(m.body, m.size, bytes.lengthBytes, s); !why.empty())
                    return {path, damagedMessage("dataspace", why)};
                if (spaceTold == nullptr) {
                    space = s;
                    spaceTold = &space;
                }
            } else if (m.type == message::datatype) {
                Type t;
                if (std::string why = typeOf(bytes, m.body, m.size, shared, t); !why.empty())
                    return {path, damagedMessage("datatype", why)};
                if (typeTold == nullptr) {
                    type = std::move(t);
                    typeTold = &type;
                }
            } else if (m.type == message::pipeline && !shared) {
                if (std::string why = checkPipeline(m.body, m.size, filters); !why.empty())
                    return {path, damagedMessage("filter pipeline", why)};
            }
        }
        // A dataset (the library takes an object of a type and a dataspace
        // for one) keeps its values where its layout says.
        if (header.has(message::datatype) && header.has(message::dataspace) && !header.has(message::layout))
            return {path, "has an object header of a type and a dataspace without a layout message" + std::string(damage)};
        std::vector<std::string> names;  // of the links the header holds
        std::uint64_t denseLinks = 0;
        for (const Message& m : header.list) {
            if ((m.flags & message::sharedFlag) != 0) continue;  // in the heap of shared messages, or a committed type
            std::string why;
            const char* kind = "";
            switch (m.type) {
                case message::layout:
                    kind = "layout";
                    why = checkLayout(bytes, m.body, m.size, spaceTold, typeTold, filters);
                    if (why.empty())
                        if (std::string index = chunkIndexFault(m, spaceTold); !index.empty())
                            return {path, index + damage};
                    break;
                case message::fill:
                case message::oldFill:
                    kind = "fill value";
                    why = checkFill(m, typeTold, heap);
                    break;
                case message::external:
                    kind = "external file list";
                    why = checkExternal(bytes, m.body, m.size);
                    break;
                case message::attribute: {
                    std::string name;
                    why = checkAttribute(bytes, m.body, m.size, heap, name);
                    if (!why.empty())
                        return {path, "has a damaged attribute message" +
                                          (name.empty() ? std::string() : " \"" + name + "\"") + " (" + why + ")" +
                                          damage};
                    break;
                }
                case message::link: {
                    Link link;
                    kind = "link";
                    why = checkLink(bytes, m.body, m.size, link);
                    if (!why.empty()) break;
                    names.push_back(link.name);
                    if (link.kind == 64) external = true;
                    if (link.kind == 0) pending.emplace_back(link.address, child(path, link.name));
                    break;
                }
                case message::linkInfo: {
                    kind = "link info";
                    bool dense = false;
                    why = denseStorage(bytes, m.body, m.size, 8, dense);
                    if (dense) denseLinks = 1;
                    break;
                }
                case message::groupInfo:
                    kind = "group info";
                    if (m.size < 2 || m.size < 2 + ((m.body[1] & 1) != 0 ? 4u : 0u) + ((m.body[1] & 2) != 0 ? 4u : 0u))
                        why = "cut short";
                    else if (m.body[0] != 0 || (m.body[1] & ~3u) != 0)
                        why = m.body[0] != 0 ? "of version " + number(m.body[0]) + ", which the library does not know"
                                             : "flags the library does not know";
                    break;
                case message::attributeInfo: {
                    kind = "attribute info";
                    bool dense = false;
                    why = denseStorage(bytes, m.body, m.size, 2, dense);
                    break;
                }
                case message::symbolTable: {
                    kind = "symbol table";
                    if (m.size < 2 * std::size_t{bytes.addressBytes}) {
                        why = "cut short";
                        break;
                    }
                    if (undefinedAddress(m.body, bytes.addressBytes)) {
                        why = "no tree of links";
                        break;
                    }
                    if (Fault fault = symbols(le(m.body, bytes.addressBytes),
                                              le(m.body + bytes.addressBytes, bytes.addressBytes), path, pending);
                        !fault.empty())
                        return fault;
                    break;
                }
                default:
                    break;
            }
            if (!why.empty()) return {path, damagedMessage(kind, why)};
        }
        std::sort(names.begin(), names.end());
        if (const auto twice = std::adjacent_find(names.begin(), names.end()); twice != names.end())
            return {path, "lists two links named \"" + *twice + "\"" + damage};
        if (denseLinks != 0) return dense(address, path, pending);
        return {};
    }

    // The chunk index of a dataset's layout message (the dataspace met
    // before it), walked through from the file's bytes: the library reads
    // its B-trees by the counts of records they give (a root's count larger
    // than a node holds has it read past the node), and goes through every
    // place an array declares where asked of its chunks. "" where it reads
    // through, or names no index (a layout of another class).
    std::string chunkIndexFault(const Message& layout, const Space* told) {
        if (told == nullptr) return "";
        const Space& space = *told;
        if (space.rank == 0 || space.rank > H5S_MAX_RANK || space.dims.size() != space.rank) return "";
        const unsigned version = layout.size > 0 ? layout.body[0] : 0;
        const bool chunked = version >= 3 ? layout.size > 1 && layout.body[1] == 2 : layout.size > 2 && layout.body[2] == 2;
        if (!chunked) return "";
        hsize_t dims[H5S_MAX_RANK] = {}, largest[H5S_MAX_RANK] = {};
        for (unsigned d = 0; d < space.rank; ++d) {
            dims[d] = space.dims[d];
            largest[d] = space.largest[d] == unlimited(bytes.lengthBytes) ? H5S_UNLIMITED : space.largest[d];
        }
        ChunkIndex index(bytes);
        if (!index.locate(layout.body, layout.size, static_cast<int>(space.rank), dims, largest))
            return "has a layout message that names no chunk index the format keeps for its extents";
        // (A single chunk, and chunks in place, are no structure of their
        // own: the layout's check placed them inside the file.)
        if (index.kind == ChunkIndex::Kind::single || index.kind == ChunkIndex::Kind::implicit) return "";
        if (!index.walk([](const StoredChunk&) { return true; }))
            return "has a chunk index that does not read (" + index.problem + ")";
        return "";
    }

    // The links a group keeps in a fractal heap (with a tree of their names'
    // hashes), listed by the library.
    Fault dense(std::uint64_t address, const std::string& path,
                std::vector<std::pair<std::uint64_t, std::string>>& pending) {
        HDF5Handle group(H5Oopen_by_addr(file, address), H5Oclose);
        if (!group.valid()) return {path, "cannot be opened" + std::string(damage)};
        struct Listed {
            std::vector<std::pair<std::uint64_t, std::string>>* pending;
            const std::string* path;
            bool external = false;
        } listed{&pending, &path};
        const herr_t walked = H5Literate(
            group, H5_INDEX_NAME, H5_ITER_NATIVE, nullptr,
            [](hid_t, const char* name, const H5L_info_t* info, void* data) -> herr_t {
                Listed& l = *static_cast<Listed*>(data);
                if (info->type == H5L_TYPE_HARD) l.pending->emplace_back(info->u.address, child(*l.path, name));
                if (info->type == H5L_TYPE_EXTERNAL) l.external = true;
                return 0;
            },
            &listed);
        if (walked < 0) return {path, "cannot be read: the links it lists" + std::string(damage)};
        external = external || listed.external;
        return {};
    }

    // The links of a group of the oldest format: its tree of symbol nodes
    // and its heap of names.
    Fault symbols(std::uint64_t tree, std::uint64_t heapAddress, const std::string& path,
                  std::vector<std::pair<std::uint64_t, std::string>>& pending) {
        LocalHeap names;
        if (std::string why = readLocalHeap(bytes, heapAddress, names); !why.empty())
            return {path, "has " + why + damage};
        struct Entry {
            std::uint64_t offset;
            std::size_t length;
        };
        std::vector<Entry> entries;
        std::string previous;
        bool first = true;
        std::vector<std::pair<const char*, const char*>> brackets;  // the keys a search goes between
        std::string why;
        const unsigned A = bytes.addressBytes, L = bytes.lengthBytes;
        std::size_t nodes = 0;
        // The nodes met at each level of the tree, in order, with the
        // siblings each names: a node's siblings are its neighbours at its
        // level (the library's walk of the links goes from node to node
        // through them). An undefined address is kept as 0.
        struct Node {
            std::uint64_t address, left, right;
        };
        std::vector<std::vector<Node>> levels;
        std::function<bool(std::uint64_t, int)> node = [&](std::uint64_t address, int level) -> bool {
            if (++nodes > (std::size_t{1} << 20)) {
                why = "has a tree of links of more nodes than can be read";
                return false;
            }
            unsigned char head[8] = {};
            if (!bytes.read(address, 8, head)) {
                why = "has a tree of links that runs past the end of the file";
                return false;
            }
            if (std::memcmp(head, "TREE", 4) == 0) {
                const int own = head[5];
                const std::size_t children = static_cast<std::size_t>(le(head + 6, 2));
                if (head[4] != 0 || (level >= 0 && own != level) || own > 32) {
                    why = "has a tree of links whose node at byte " + number(address) + " is not one of its links";
                    return false;
                }
                if (children > 2 * std::size_t{groupK}) {
                    why = "has a node of its tree of links that lists " + number(children) + " entries, beyond its " +
                          number(2 * groupK);
                    return false;
                }
                Bytes body(2 * A + (children + 1) * L + children * A);
                if (!bytes.read(address + 8, body.size(), body.data())) {
                    why = "has a tree of links that runs past the end of the file";
                    return false;
                }
                if (levels.size() <= static_cast<std::size_t>(own)) levels.resize(static_cast<std::size_t>(own) + 1);
                levels[static_cast<std::size_t>(own)].push_back(
                    {address, undefinedAddress(body.data(), A) ? 0 : le(body.data(), A),
                     undefinedAddress(body.data() + A, A) ? 0 : le(body.data() + A, A)});
                body.erase(body.begin(), body.begin() + 2 * A);
                std::vector<const char*> keys;
                for (std::size_t k = 0; k <= children; ++k) {
                    const char* key = names.name(le(&body[k * (L + A)], L));
                    if (key == nullptr) {
                        why = "has a tree of links whose key lies outside its heap of names";
                        return false;
                    }
                    keys.push_back(key);
                }
                for (std::size_t c = 0; c < children; ++c) {
                    brackets.emplace_back(keys[c], keys[c + 1]);
                    const bool on = node(le(&body[c * (L + A) + L], A), own - 1);
                    brackets.pop_back();
                    if (!on) return false;
                }
                return true;
            }
            if (std::memcmp(head, "SNOD", 4) != 0 || head[4] != 1 || level > 0) {
                why = "has a tree of links whose node at byte " + number(address) + " is not one of its links";
                return false;
            }
            const std::size_t count = static_cast<std::size_t>(le(head + 6, 2));
            if (count > 2 * std::size_t{leafK}) {
                why = "has a node of links that lists " + number(count) + " links, beyond its room for " +
                      number(2 * leafK);
                return false;
            }
            const std::size_t entry = L + A + 4 + 4 + 16;
            Bytes body(count * entry);
            if (!bytes.read(address + 8, body.size(), body.data())) {
                why = "has a node of links that runs past the end of the file";
                return false;
            }
            for (std::size_t e = 0; e < count; ++e) {
                const unsigned char* at = &body[e * entry];
                const std::uint64_t offset = le(at, L);
                std::size_t length = 0;
                const char* name = names.name(offset, &length);
                // A name past the heap's end the library tells itself, as
                // it looks a name up (that link's object is reached by no
                // name).
                if (offset >= names.data.size()) continue;
                if (name == nullptr || length == 0) {
                    why = name == nullptr ? "lists a link whose name runs past the end of its heap of names"
                                          : "lists a link of an empty name";
                    return false;
                }
                const std::string text(name, length);
                if (!first && text <= previous) {
                    why = text == previous ? "lists two links named \"" + text + "\""
                                           : "lists its links out of the order of their names (\"" + text +
                                                 "\" after \"" + previous + "\")";
                    return false;
                }
                for (const auto& [low, high] : brackets)
                    if (std::strcmp(name, low) <= 0 || std::strcmp(name, high) > 0) {
                        why = "lists the link \"" + text + "\" where a search of its tree of links does not find it";
                        return false;
                    }
                first = false;
                previous = text;
                entries.push_back({offset, length});
                const std::uint64_t cache = le(at + L + A, 4);
                if (cache > 2) {
                    why = "lists the link \"" + text + "\" with an entry of a kind the library does not know";
                    return false;
                }
                if (cache == 2) {
                    if (names.name(le(at + L + A + 8, 4)) == nullptr) {
                        why = "lists the link \"" + text + "\" whose path lies outside its heap of names";
                        return false;
                    }
                    continue;  // a soft link: a path, not an object
                }
                pending.emplace_back(le(at + L, A), child(path, text));
            }
            return true;
        };
        if (!node(tree, -1)) return {path, why + damage};
        for (const std::vector<Node>& level : levels)
            for (std::size_t k = 0; k < level.size(); ++k)
                if (level[k].left != (k > 0 ? level[k - 1].address : 0) ||
                    level[k].right != (k + 1 < level.size() ? level[k + 1].address : 0))
                    return {path, "has a tree of links that does not read through (its node at byte " +
                                      number(level[k].address) + " does not name its neighbours as its siblings)" +
                                      damage};
        // No name inside another: each link's name takes its own bytes of
        // the heap (a name offset moved into another name reads as a name
        // of its tail).
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.offset < b.offset; });
        for (std::size_t k = 1; k < entries.size(); ++k)
            if (entries[k].offset <= entries[k - 1].offset + entries[k - 1].length) {
                const std::string inner(names.name(entries[k].offset)), outer(names.name(entries[k - 1].offset));
                return {path, "lists the link \"" + inner + "\", whose name is a part of that of \"" + outer +
                                  "\" in its heap of names" + damage};
            }
        return {};
    }

    hid_t file;
    const FileBytes& bytes;
    HeapIds heap;
    std::unordered_set<std::uint64_t> met;
    unsigned groupK = 16, leafK = 4;
};

// ---- the verdicts of the files open -------------------------------------------------

struct Verdict {
    std::array<std::uint64_t, 4> file{};
    Fault fault;
    bool external = false;
};

std::mutex verdictLock;
std::deque<Verdict> verdicts;

// The object a message names: "the root group", or its path in quotes.
std::string named(const std::string& object) {
    return object == "/" || object.empty() ? std::string("the root group") : "\"" + object + "\"";
}

// The words of a fault as the library's reason of a failure: its object
// named, without the closing words every damage shares.
std::string reasonOf(const Fault& fault) {
    std::string words = fault.words;
    const std::size_t suffix = std::strlen(damage);
    if (words.size() >= suffix && words.compare(words.size() - suffix, suffix, damage) == 0)
        words.resize(words.size() - suffix);
    return named(fault.object) + " " + words;
}

void leaveAsLibraryError(const std::string& text) {
    static const hid_t errors = H5Eregister_class("VESK", "vesk", "1");
    static const hid_t major = H5Ecreate_msg(errors, H5E_MAJOR, "the headers of the file");
    static const hid_t minor = H5Ecreate_msg(errors, H5E_MINOR, "damaged");
    H5Eclear2(H5E_DEFAULT);
    H5Epush2(H5E_DEFAULT, __FILE__, "hdf5_storage", __LINE__, errors, major, minor, "%s", text.c_str());
}

// The address of the root group's object header, from the superblock.
bool rootOf(const FileBytes& bytes, std::uint64_t& root) {
    const unsigned A = bytes.addressBytes, L = bytes.lengthBytes;
    unsigned char block[8 + 16 + 8 * 8] = {};
    if (!bytes.read(0, 9, block) || std::memcmp(block, "\x89HDF\r\n\x1a\n", 8) != 0) return false;
    const unsigned version = block[8];
    // Versions 0 and 1: the root group's entry (its name's offset in the
    // bytes of a length, as the library reads every entry's, then its
    // header's address) after four addresses; 2 and 3: the address itself
    // after three.
    const std::size_t at = version == 0   ? 24 + 4 * std::size_t{A} + L
                           : version == 1 ? 28 + 4 * std::size_t{A} + L
                                          : 12 + 3 * std::size_t{A};
    if (version > 3 || !bytes.read(0, at + A, block) || undefinedAddress(block + at, A)) return false;
    root = le(block + at, A);
    return true;
}

Verdict verdictOf(hid_t file, hid_t location) {
    Verdict verdict;
    // A file open to be written is one this program writes (or writes
    // into, after its walk read-only): what lies on disk is not yet what
    // the library holds of it.
    unsigned intent = 0;
    if (H5Fget_intent(file, &intent) < 0 || (intent & H5F_ACC_RDWR) != 0) return verdict;
    const FileBytes bytes(location);
    std::uint64_t root = 0;
    if (!bytes.readable() || !rootOf(bytes, root)) return verdict;
    {
        std::lock_guard<std::mutex> hold(verdictLock);
        for (const Verdict& v : verdicts)
            if (v.file == bytes.identity) return v;
    }
    verdict.file = bytes.identity;
    Walk walk(file, bytes);
    verdict.fault = walk.all(root);
    verdict.external = walk.external;
    std::lock_guard<std::mutex> hold(verdictLock);
    verdicts.push_back(verdict);
    if (verdicts.size() > 64) verdicts.pop_front();
    return verdict;
}

// The verdict of the file that holds `location`. A reader asks it at each
// object it opens: the verdict of the file last asked of on this thread is
// kept by the file's identifier, and by the location it was asked at (a
// walk opens each object at the group it walks), identifiers the library
// does not give again to another object.
const Verdict& verdictOf(hid_t location) {
    thread_local struct {
        hid_t location = H5I_INVALID_HID, file = H5I_INVALID_HID;
        Verdict verdict;
    } last;
    if (location == last.location && last.file != H5I_INVALID_HID) return last.verdict;
    QuietHDF5 quiet;
    HDF5Handle file(H5Iget_file_id(location), H5Fclose);
    if (!file.valid()) {
        last = {};
        return last.verdict;
    }
    if (file != last.file) {
        last.verdict = verdictOf(file, location);
        last.file = file;
    }
    last.location = location;
    return last.verdict;
}

// (The library follows at most 16 links on one path, soft or external.)
constexpr int mostLinksFollowed = 16;

// The first link on the way to `path` of `location` that leads to another
// file: the path up to it (`link`) and the rest of the path past it
// (`rest`, "" or starting with '/'); `link` is empty where there is none.
// (Each part of the path is asked of the library in turn: a lookup of a
// path goes through the links on its way. A soft link on the way is taken
// to the path it names, as the library takes it.)
struct OtherFileLink {
    std::string link, rest;
    // Where the soft links on the way never reach an object: the words that
    // follow the path's name in a message.
    std::string loop;
};
OtherFileLink otherFileLink(hid_t location, std::string whole) {
    QuietHDF5 quiet;
    // (The paths the soft links met led to, each without its first '/'.)
    auto plain = [](const std::string& path) { return path.empty() || path[0] != '/' ? path : path.substr(1); };
    std::vector<std::string> met{plain(whole)};
    for (int soft = 0;; ++soft) {
        bool again = false;
        for (std::size_t end = whole.find('/', 1); !again; end = whole.find('/', end + 1)) {
            const std::string part = whole.substr(0, end);
            const std::string rest = end == std::string::npos ? std::string() : whole.substr(end);
            H5L_info_t link{};
            if (H5Lget_info(location, part.c_str(), &link, H5P_DEFAULT) < 0) return {};
            if (link.type == H5L_TYPE_EXTERNAL) return {part, rest, ""};
            if (link.type == H5L_TYPE_SOFT && link.u.val_size > 0 && link.u.val_size < 65536) {
                std::string value(link.u.val_size, '\0');
                if (H5Lget_val(location, part.c_str(), value.data(), value.size(), H5P_DEFAULT) < 0) return {};
                value.resize(std::strlen(value.c_str()));
                if (value.empty()) return {};
                const std::size_t slash = part.rfind('/');
                const std::string group = slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
                whole = (value[0] == '/' ? value : group + value) + rest;
                again = true;
            } else if (end == std::string::npos) {
                return {};
            }
        }
        // Soft links that lead back to a path they met never reach an
        // object (the library follows them 16 times, and gives up).
        const std::string now = plain(whole);
        const auto before = std::find(met.begin(), met.end(), now);
        std::string through;
        for (std::size_t k = 1; k < met.size(); ++k) through += (k > 1 ? ", then /" : "/") + met[k];
        if (before != met.end())
            return {"", "",
                    "leads through soft links of its file" + (through.empty() ? std::string() : " (to " + through + ")") +
                        " back to " + (before == met.begin() ? std::string("itself") : "/" + now) +
                        ": a cycle of links that never reaches an object; give the file with the object in it"};
        met.push_back(now);
        if (soft + 1 > mostLinksFollowed)
            return {"", "",
                    "leads through more than " + number(mostLinksFollowed) + " soft links of its file (from /" + met[1] +
                        " to /" + now + "), more than the library follows; give the file with the object in it"};
    }
}

const char* const notFollowed =
    "which this program does not follow: the values would not be this file's; give the file with the object in it";

// The object at `path` of `location` opened by `open` (given a location
// and the path there) once the headers of its file pass the checks, each
// link to another file on its way refused or followed as `links` says: a
// file a link leads to is found as the library finds it and its headers
// checked (and the links on the rest of the way in it), and the object is
// opened in the file so checked, as the library opens it through the link.
// (The object keeps its file open once the handle of the file is closed: a
// linked file is opened to close weakly, as the library opens it.)
template <class Open>
hid_t openChecked(hid_t location, const char* path, std::string* why, OtherFiles links, Open open) {
    std::string rest = path;
    LinkWay way(location, rest);
    std::vector<HDF5Handle> files;
    hid_t at = location;
    Fault fault;
    for (;;) {
        const Verdict& verdict = verdictOf(at);
        fault = verdict.fault;
        // (A file the walk of its headers did not judge, one open to be
        // written, may hold such a link too.)
        const bool judged = verdict.file != std::array<std::uint64_t, 4>{};
        if (!fault.empty() || (judged && !verdict.external)) break;
        const OtherFileLink link = otherFileLink(at, rest);
        if (!link.loop.empty()) {
            fault = {rest, link.loop};
            break;
        }
        if (link.link.empty()) break;
        if (links == OtherFiles::refused) {
            fault = {link.link[0] == '/' ? link.link.substr(1) : link.link,
                     "is a link to an object of another file, " + std::string(notFollowed)};
            break;
        }
        LinkedFile target;
        bool whole = false;
        if (std::string words = way.follow(at, link.link.c_str(), link.rest, target, whole); !words.empty()) {
            // (Words of the whole way follow the path's own name.)
            if (whole) {
                fault = {path, words};
                way = LinkWay(location, path);
            } else {
                fault = {link.link, words};
            }
            break;
        }
        files.emplace_back(target.file, H5Fclose);
        at = files.back();
        rest = target.object + link.rest;
    }
    if (fault.empty()) return open(at, rest.c_str());
    // The fault of another file is told after the link that led there.
    std::string reason = reasonOf(fault);
    if (!way.empty()) reason = "\"" + std::string(path) + "\" " + way.words() + ", where " + reason;
    if (why != nullptr) *why = reason;
    leaveAsLibraryError(reason);
    return H5I_INVALID_HID;
}

// The file named `name` opened to read with the file access properties
// `access`, where it opens as an HDF5 file (the library passes over one that
// does not as it looks for a linked file).
hid_t openedToRead(const std::string& name, hid_t access) {
    QuietHDF5 quiet;
    return openHdf5File(name.c_str(), H5F_ACC_RDONLY, access);
}

// ---- the values of variable length a dataset stores --------------------------------------

// A chunk as the file stores it, expanded through the filters this program
// knows (deflate, the shuffle, Fletcher-32): false where another filter
// took part.
bool expandChunk(Bytes& stored, std::size_t bytes, const std::vector<std::pair<H5Z_filter_t, unsigned>>& filters,
                 unsigned mask, std::string& why) {
    for (std::size_t k = filters.size(); k-- > 0;) {
        if (k < 32 && (mask & (1u << k)) != 0) continue;
        const auto [filter, width] = filters[k];
        if (filter == H5Z_FILTER_FLETCHER32) {
            if (stored.size() < 4) return false;
            stored.resize(stored.size() - 4);
        } else if (filter == H5Z_FILTER_DEFLATE) {
            Bytes out(bytes + 64);
            std::size_t produced = 0;
            // (One expander for every chunk of the thread.)
            thread_local std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> expander(
                libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
            if (expander == nullptr ||
                libdeflate_zlib_decompress(expander.get(), stored.data(), stored.size(), out.data(), out.size(),
                                           &produced) != LIBDEFLATE_SUCCESS) {
                why = "a compressed chunk that does not expand to its values";
                return false;
            }
            out.resize(produced);
            stored.swap(out);
        } else if (filter == H5Z_FILTER_SHUFFLE) {
            if (width > 1 && stored.size() >= 2 * std::size_t{width}) {
                const std::size_t count = stored.size() / width;
                Bytes out(stored);
                for (std::size_t b = 0; b < width; ++b)
                    for (std::size_t i = 0; i < count; ++i) out[i * width + b] = stored[b * count + i];
                stored.swap(out);
            }
        } else {
            why = "values of variable length in chunks compressed by the filter " +
                  number(static_cast<unsigned>(filter)) +
                  ", whose heap IDs this program cannot read to check them: give the file with that dataset "
                  "uncompressed or compressed by gzip (deflate)";
            return false;
        }
    }
    return true;
}

}  // namespace

std::string headersFault(hid_t location, std::string* object) {
    const Verdict& verdict = verdictOf(location);
    if (verdict.fault.empty()) return "";
    if (object != nullptr) *object = verdict.fault.object;
    leaveAsLibraryError(reasonOf(verdict.fault));
    return verdict.fault.words;
}

std::string otherFileLinkOnPath(hid_t location, const std::string& path, std::string& rest, std::string* loop) {
    const OtherFileLink link = otherFileLink(location, path);
    rest = link.rest;
    if (loop != nullptr) *loop = link.loop;
    return link.link;
}

hid_t openDataset(hid_t location, const char* path, std::string* why, hid_t access, OtherFiles links) {
    return openChecked(location, path, why, links,
                       [&](hid_t at, const char* there) { return H5Dopen2(at, there, access); });
}

hid_t openObject(hid_t location, const char* path, std::string* why, OtherFiles links) {
    return openChecked(location, path, why, links,
                       [](hid_t at, const char* there) { return H5Oopen(at, there, H5P_DEFAULT); });
}

LinkedFile openLinkedFile(hid_t location, const char* link, const std::vector<hid_t>& open) {
    QuietHDF5 quiet;
    LinkedFile found;
    H5L_info_t info{};
    std::vector<char> value;
    const char *file = nullptr, *object = nullptr;
    unsigned flags = 0;
    if (H5Lget_info(location, link, &info, H5P_DEFAULT) >= 0 && info.type == H5L_TYPE_EXTERNAL &&
        info.u.val_size > 0 && info.u.val_size < 65536) {
        value.resize(info.u.val_size);
        if (H5Lget_val(location, link, value.data(), value.size(), H5P_DEFAULT) < 0 ||
            H5Lunpack_elink_val(value.data(), value.size(), &flags, &file, &object) < 0)
            file = object = nullptr;
    }
    if (file == nullptr || object == nullptr || *file == '\0' || *object == '\0') {
        found.why = "is a link to an object of another file whose name cannot be read: the file is damaged";
        return found;
    }
    found.name = file;
    found.object = object;
    namespace fs = std::filesystem;
    // The places the library looks, in its order.
    std::vector<std::string> places;
    std::string name = found.name;
    if (fs::path(name).is_absolute()) {
        places.push_back(name);
        name = fs::path(name).filename().string();
    }
    if (const char* prefixes = std::getenv("HDF5_EXT_PREFIX"); prefixes != nullptr) {
        const std::string all = prefixes;
        for (std::size_t from = 0; from <= all.size();) {
            const std::size_t to = std::min(all.find(':', from), all.size());
            if (to > from) places.push_back(all.substr(from, to - from) + "/" + name);
            from = to + 1;
        }
    }
    // (The library opens a linked file with the access properties of the
    // file that holds the link, closed weakly: it stays open while an object
    // of it is.)
    HDF5Handle holder(H5Iget_file_id(location), H5Fclose);
    HDF5Handle access(holder.valid() ? H5Fget_access_plist(holder) : H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    if (access.valid()) H5Pset_fclose_degree(access, H5F_CLOSE_WEAK);
    {
        const ssize_t length = holder.valid() ? H5Fget_name(holder, nullptr, 0) : -1;
        if (length > 0) {
            std::string own(static_cast<std::size_t>(length) + 1, '\0');
            H5Fget_name(holder, own.data(), own.size());
            own.resize(static_cast<std::size_t>(length));
            std::error_code error;
            const fs::path folder = fs::absolute(fs::path(own), error).parent_path();
            if (!error) places.push_back((folder / name).string());
        }
    }
    places.push_back(name);
    const FileBytes holderBytes(location);
    for (const std::string& place : places) {
        struct stat status {};
        // (What is not there, or is a folder, the library's open passes
        // over.)
        if (::stat(place.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) continue;
        if (!S_ISREG(status.st_mode)) {
            // The library would open it and wait on it (a FIFO) or read a
            // device as the file.
            found.why = "is a link to " + found.object + " of " + found.name + ", which the library looks for first at " +
                        place + ", " + (S_ISFIFO(status.st_mode) ? "a FIFO" : "a device or a socket") +
                        ", not a file: give the file the link names there, or the file with the object in it";
            return found;
        }
        // A link to an object of its own file is followed in the file open,
        // and one to a file open on the way there (a cycle of links) in that
        // file.
        auto same = [&](const FileBytes& bytes) {
            return bytes.identity[0] == static_cast<std::uint64_t>(status.st_dev) &&
                   bytes.identity[1] == static_cast<std::uint64_t>(status.st_ino) &&
                   (bytes.identity[0] != 0 || bytes.identity[1] != 0);
        };
        if (holder.valid() && same(holderBytes)) {
            found.file = H5Iget_file_id(location);
            if (found.file >= 0) return found;
        }
        for (hid_t other : open)
            if (same(FileBytes(other))) {
                found.file = H5Iget_file_id(other);
                if (found.file >= 0) return found;
            }
        found.file = openedToRead(place, access);
        if (found.file >= 0) return found;
    }
    found.why = "is a link to " + found.object + " of " + found.name +
                ", a file that is not found (looked for" +
                (fs::path(found.name).is_absolute() ? " where the link names it," : std::string()) +
                " beside the file that holds the link and in the folder vesk runs in" +
                (std::getenv("HDF5_EXT_PREFIX") != nullptr ? std::string(", and in the folders of HDF5_EXT_PREFIX")
                                                           : std::string()) +
                ") or does not open as an HDF5 file: give the file the link names, or the file with the object in it";
    return found;
}

std::string headerAttributesFault(hid_t object, bool& checked) {
    checked = false;
    QuietHDF5 quiet;
    const FileBytes bytes(object);
    H5O_info_t info{};
    if (!bytes.readable() || H5Oget_info2(object, &info, H5O_INFO_BASIC) < 0) return "";
    Header header(bytes);
    if (std::string why = header.read(info.addr); !why.empty()) return why + damage;
    const unsigned A = bytes.addressBytes;
    if (const Message* dense = header.first(message::attributeInfo)) {
        // (Its fractal heap, where it keeps them there.)
        const std::size_t at = 2 + (dense->size > 1 && (dense->body[1] & 1) != 0 ? 2 : 0);
        if (dense->size < at + A || !undefinedAddress(dense->body + at, A)) return "";
    }
    HeapIds heap(bytes);
    // The types met (their bytes), each decoded once.
    struct Decoded {
        bool read = false;
        std::size_t size = 0;  // of a value in memory
    };
    std::map<std::string, Decoded> types;
    for (const Message& m : header.list) {
        if (m.type != message::attribute) continue;
        if ((m.flags & message::sharedFlag) != 0) return "";
        std::string name;
        if (std::string why = checkAttribute(bytes, m.body, m.size, heap, name); !why.empty())
            return "has a damaged attribute message" + (name.empty() ? std::string() : " \"" + name + "\"") + " (" +
                   why + ")" + damage;
        // (Its parts as checkAttribute() found them.)
        const unsigned char* p = m.body;
        const unsigned version = p[0], flags = version == 1 ? 0 : p[1];
        if ((flags & 3) != 0) return "";
        const std::size_t nameBytes = static_cast<std::size_t>(le(p + 2, 2)),
                          typeBytes = static_cast<std::size_t>(le(p + 4, 2)),
                          spaceBytes = static_cast<std::size_t>(le(p + 6, 2));
        auto padded = [&](std::size_t k) { return version == 1 ? (k + 7) / 8 * 8 : k; };
        const std::size_t typeAt = (version == 3 ? 9 : 8) + padded(nameBytes);
        Space space;
        parseSpace(p + typeAt + padded(typeBytes), spaceBytes, bytes.lengthBytes, space);
        // The type as the library decodes it from its message, and the
        // conversion to the machine's own type that its read takes.
        const std::string key(reinterpret_cast<const char*>(p + typeAt), typeBytes);
        auto found = types.find(key);
        if (found == types.end()) {
            Decoded decoded;
            std::vector<unsigned char> encoded{message::datatype, 0};
            encoded.insert(encoded.end(), p + typeAt, p + typeAt + typeBytes);
            HDF5Handle stored(H5Tdecode(encoded.data()), H5Tclose);
            HDF5Handle native(stored.valid() ? H5Tget_native_type(stored, H5T_DIR_DEFAULT) : H5I_INVALID_HID, H5Tclose);
            H5T_cdata_t* conversion = nullptr;
            decoded.read = native.valid() && H5Tfind(stored, native, &conversion) != nullptr;
            decoded.size = native.valid() ? H5Tget_size(native) : 0;
            H5Eclear2(H5E_DEFAULT);
            found = types.emplace(key, decoded).first;
        }
        const Decoded& type = found->second;
        if (!type.read || type.size == 0 || space.points > (std::uint64_t{1} << 60) / type.size)
            return "holds an attribute \"" + name + "\" that cannot be read" + damage;
    }
    checked = true;
    return "";
}

namespace {

// A place of a way of links: its file (by its device and inode) and the
// path there, without a first or last '/'.
std::pair<std::array<std::uint64_t, 2>, std::string> placeOf(hid_t in, const std::string& where) {
    const FileBytes bytes(in);
    std::string plain = where;
    while (!plain.empty() && plain[0] == '/') plain.erase(0, 1);
    while (!plain.empty() && plain.back() == '/') plain.pop_back();
    return {{bytes.identity[0], bytes.identity[1]}, plain};
}

}  // namespace

LinkWay::LinkWay(hid_t file, const std::string& path) {
    met.push_back(placeOf(file, path));
    open.push_back(file);
}

std::string LinkWay::follow(hid_t location, const char* link, const std::string& past, LinkedFile& target,
                            bool& whole) {
    whole = false;
    if (hops.size() == static_cast<std::size_t>(mostLinksFollowed)) {
        whole = true;
        return "is a link to " + hops.front().first + " of " + hops.front().second + ", the first of a chain of " +
               "links to other files longer than the " + number(mostLinksFollowed) + " the library follows (the " +
               number(hops.size()) + "th leads to " + hops.back().first + " of " + hops.back().second +
               "); give the file with the object in it";
    }
    target = openLinkedFile(location, link, open);
    if (!target.why.empty()) return target.why;
    hops.emplace_back(target.object, target.name);
    open.push_back(target.file);
    // A place met before: the links lead round for ever.
    const auto here = placeOf(target.file, target.object + past);
    const auto before = std::find(met.begin(), met.end(), here);
    if (before == met.end()) {
        met.push_back(here);
        return "";
    }
    // The files the cycle goes through, each named once: those the message
    // names already (the way's start, the first link's file) are not named
    // again.
    const std::size_t again = static_cast<std::size_t>(before - met.begin());
    std::vector<std::array<std::uint64_t, 2>> named{met.front().first, hops.size() > 1 ? met[1].first : here.first};
    std::string through;
    std::size_t count = 0;
    for (std::size_t k = again; k < hops.size(); ++k) {
        const std::array<std::uint64_t, 2> file = k + 1 < met.size() ? met[k + 1].first : here.first;
        if (std::find(named.begin(), named.end(), file) != named.end()) continue;
        named.push_back(file);
        through += (count++ == 0 ? "" : ", ") + hops[k].second;
    }
    whole = true;
    // (Back to the way's start, to the first link's object, or to another
    // place on the way.)
    const std::string to = again == 0   ? std::string("it")
                           : again == 1 ? std::string("itself")
                                        : hops[again - 1].first + " of " + hops[again - 1].second;
    std::string why = "is a link to " + hops.front().first + " of " + hops.front().second + ", which leads back to " +
                      to + (through.empty() ? std::string() : " through the links of " + through) +
                      ": a cycle of links that never reaches an object; give the file with the object in it";
    H5Fclose(target.file);
    target.file = H5I_INVALID_HID;
    back();
    return why;
}

void LinkWay::back() {
    if (hops.empty()) return;
    hops.pop_back();
    open.pop_back();
    if (met.size() > hops.size() + 1) met.pop_back();
}

std::string LinkWay::words() const {
    if (hops.empty()) return "";
    std::string words = "is a link to " + hops.front().first + " of " + hops.front().second;
    if (hops.size() == 2) words += ", which leads to " + hops.back().first + " of " + hops.back().second;
    if (hops.size() > 2)
        words += ", which leads through " + number(hops.size() - 1) + " more such links to " + hops.back().first +
                 " of " + hops.back().second;
    return words;
}

std::uint64_t storedValueBytes(hid_t dataset, const FileBytes& bytes) {
    QuietHDF5 quiet;
    H5O_info_t info{};
    if (!bytes.readable() || H5Oget_info2(dataset, &info, H5O_INFO_BASIC) < 0) return 0;
    Header header(bytes);
    if (!header.read(info.addr).empty()) return 0;
    const Message* m = header.first(message::datatype);
    Type type;
    if (m == nullptr || !typeOf(bytes, m->body, m->size, (m->flags & message::sharedFlag) != 0, type).empty() ||
        !told(type))
        return 0;
    return type.size;
}

std::string variableFault(hid_t dataset) {
    QuietHDF5 quiet;
    const FileBytes bytes(dataset);
    H5O_info_t info{};
    if (!bytes.readable() || H5Oget_info2(dataset, &info, H5O_INFO_BASIC) < 0) return "";
    Header header(bytes);
    if (std::string why = header.read(info.addr); !why.empty()) return why + damage;
    const Message* typeMessage = header.first(message::datatype);
    const Message* layout = header.first(message::layout);
    const Message* spaceMessage = header.first(message::dataspace);
    if (typeMessage == nullptr || layout == nullptr || spaceMessage == nullptr) return "";
    Type type;
    Space space;
    if (!typeOf(bytes, typeMessage->body, typeMessage->size, (typeMessage->flags & message::sharedFlag) != 0, type)
             .empty() ||
        !told(type) || !type.holdsVariable())
        return "";
    if ((spaceMessage->flags & message::sharedFlag) != 0 ||
        !parseSpace(spaceMessage->body, spaceMessage->size, bytes.lengthBytes, space).empty())
        return "";
    HeapIds heap(bytes);
    auto refused = [](const std::string& why) { return "holds " + why + damage; };
    const unsigned A = bytes.addressBytes, L = bytes.lengthBytes;
    const unsigned char* p = layout->body;
    const std::size_t n = layout->size;
    const unsigned version = n > 0 ? p[0] : 0;
    // Where the layout keeps the values: in the message (compact), in one
    // block of the file (contiguous), or in chunks.
    int kind = -1;
    const unsigned char* compact = nullptr;
    std::uint64_t compactBytes = 0, address = 0, stored = 0;
    bool undefined = false;
    if ((version == 1 || version == 2) && n >= 8) {
        kind = p[2];
        std::size_t at = 8 + (kind != 0 ? A : 0) + 4 * std::size_t{p[1]};
        if (kind == 0 && at + 4 <= n) {
            compactBytes = le(p + at, 4);
            compact = p + at + 4;
        } else if (kind == 1) {
            undefined = undefinedAddress(p + 8, A);
            address = le(p + 8, A);
            stored = times(space.points, type.size);
        }
    } else if ((version == 3 || version == 4) && n >= 2) {
        kind = p[1];
        if (kind == 0 && n >= 4) {
            compactBytes = le(p + 2, 2);
            compact = p + 4;
        } else if (kind == 1 && n >= 2 + std::size_t{A} + L) {
            undefined = undefinedAddress(p + 2, A);
            address = le(p + 2, A);
            stored = le(p + 2 + A, L);
        }
    }
    if (kind == 0) {
        if (compact == nullptr || compactBytes > n - static_cast<std::size_t>(compact - p)) return "";
        if (std::string why = heap.check(compact, static_cast<std::size_t>(compactBytes), space.points, type);
            !why.empty())
            return refused(why);
        return "";
    }
    if (kind == 1) {
        if (undefined) return "";                                // never written: its values are the fill value's
        if (stored < times(space.points, type.size)) return "";  // told by the check of its storage
        // Slabs of about a million bytes.
        const std::uint64_t per = std::max<std::uint64_t>(1, (std::uint64_t{1} << 20) / type.size);
        Bytes slab;
        for (std::uint64_t first = 0; first < space.points; first += per) {
            const std::uint64_t count = std::min(per, space.points - first);
            slab.resize(static_cast<std::size_t>(count * type.size));
            if (!bytes.read(address + first * type.size, slab.size(), slab.data()))
                return "stores its values past the end of the file" + std::string(damage);
            if (std::string why = heap.check(slab.data(), slab.size(), count, type); !why.empty()) return refused(why);
        }
        return "";
    }
    if (kind != 2) return "";
    // Chunks: each as the file stores it, through the filters, the values
    // inside the dataset's extent read.
    HDF5Handle creation(H5Dget_create_plist(dataset), H5Pclose);
    HDF5Handle fileSpace(H5Dget_space(dataset), H5Sclose);
    const int rank = static_cast<int>(space.rank);
    hsize_t chunk[H5S_MAX_RANK] = {};
    if (!creation.valid() || !fileSpace.valid() || rank < 1 || H5Pget_chunk(creation, rank, chunk) != rank) return "";
    std::vector<std::pair<H5Z_filter_t, unsigned>> filters;
    for (int k = 0, count = H5Pget_nfilters(creation); k < count; ++k) {
        unsigned flags = 0, values[4] = {}, config = 0;
        std::size_t many = 4;
        const H5Z_filter_t id =
            H5Pget_filter2(creation, static_cast<unsigned>(k), &flags, &many, values, 0, nullptr, &config);
        filters.emplace_back(id, many > 0 ? values[0] : 0);
    }
    std::uint64_t chunkValues = 1;
    for (int d = 0; d < rank; ++d) chunkValues = times(chunkValues, chunk[d]);
    const std::size_t chunkBytes = static_cast<std::size_t>(times(chunkValues, type.size));
    // Each chunk's values of variable length, as the file stores the chunk
    // at `offset` (in `raw`, through the filters it skipped by `mask`).
    auto checkChunk = [&](const hsize_t* offset, unsigned mask, Bytes& raw) -> std::string {
        std::string why;
        if (!expandChunk(raw, chunkBytes, filters, mask, why))
            return why.empty() ? refused("a chunk that does not expand to its values") : "holds " + why;
        if (raw.size() < chunkBytes) return refused("a chunk shorter than its values");
        // The values inside the extent, row by row of the last dimension.
        hsize_t place[H5S_MAX_RANK] = {};
        std::uint64_t rows = 1;
        for (int d = 0; d + 1 < rank; ++d) rows = times(rows, chunk[d]);
        for (std::uint64_t r = 0; r < rows; ++r) {
            std::uint64_t within = 0;
            bool inside = true;
            for (int d = 0; d + 1 < rank; ++d) {
                inside = inside && offset[d] + place[d] < space.dims[static_cast<std::size_t>(d)];
                within = within * chunk[d] + place[d];
            }
            const std::uint64_t last = rank - 1;
            const std::uint64_t count = offset[last] >= space.dims[last]
                                            ? 0
                                            : std::min<std::uint64_t>(chunk[last], space.dims[last] - offset[last]);
            if (inside && count > 0) {
                const std::size_t from = static_cast<std::size_t>(within * chunk[last] * type.size);
                if (std::string w = heap.check(raw.data() + from, raw.size() - from, count, type); !w.empty())
                    return refused(w);
            }
            for (int d = rank - 2; d >= 0; --d) {
                if (++place[d] < chunk[d]) break;
                place[d] = 0;
            }
        }
        return "";
    };
    Bytes raw;
    // The chunks as the file's index lists them, read from its bytes (the
    // check of the dataset's storage found each where the library reads
    // it, and refuses an index that does not read so).
    hsize_t extents[H5S_MAX_RANK] = {}, largest[H5S_MAX_RANK] = {};
    ChunkIndex index(bytes);
    std::string why;
    bool unread = false;
    if (H5Sget_simple_extent_dims(fileSpace, extents, largest) != rank ||
        !index.locate(info.addr, rank, extents, largest))
        return "has a layout message that names no chunk index the format keeps for its extents" + std::string(damage);
    if (!index.walk([&](const StoredChunk& c) {
            raw.resize(static_cast<std::size_t>(std::min<hsize_t>(c.size, mostStructureBytes)));
            unread = c.size > mostStructureBytes || (c.size > 0 && !bytes.read(c.address, raw.size(), raw.data()));
            if (!unread) why = checkChunk(c.offset, c.mask, raw);
            return !unread && why.empty();
        }))
        return "has a chunk index that does not read (" + index.problem + ")" + std::string(damage);
    return unread ? "" : why;
}

}  // namespace hdf5_storage
