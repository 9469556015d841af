/*
 * Writes and reads the items of a restart file as raw bytes through cereal's binary archives. The
 * base class answers with refusals, the output channel defines the send methods and the input
 * channel the receive methods. On input, take and readRaw advance the stream and lower remaining
 * by the same amount, and fits compares announced counts with remaining before entries are read.
 * Items carry no name or type and the tags passed in do not locate them, so reads must come in
 * exactly the order of the writes.
 */
#include "domain/Serialization_Channel.h"

#include <cereal/archives/binary.hpp>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <limits>
#include <type_traits>

#include "numerics/MovableObject.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

// Restart encoding, item by item (int32 signed, uint64 unsigned, float64 IEEE,
// host byte order, nothing between items):
//   Vector    int32 size, int32 wrap flag, size float64
//   Matrix    int32 rows, int32 cols, int32 count (rows x cols), int32 wrap flag,
//             count float64 column by column
//   ID        uint64 count, count int32
//   text      uint64 length, the bytes without terminator (a Message likewise)
//   DTensorR  int32 count, R int32 dimensions (first index first), R int32
//             strides (last index first), count float64 (last index fastest)
//   object    int32 class tag, int32 database tag

int Channel::numChannel = 0;

// Incremented before use: the first channel gets tag 1, the next one 2.
Channel::Channel() : tag(++numChannel) {}

int receiveAnnouncedVector(Channel& channel, int dbTag, int commitTag, int n, Vector& v) {
    // Asked before the allocation below, so that a damaged count is refused instead of reserving
    // memory for entries the record cannot contain.
    if (!channel.canHoldDoubles(n)) {
        std::cerr << "ERROR!!! During restart, a record announces a vector of " << n
                  << " entries that it cannot hold: the file is damaged.\n";
        return -1;
    }
    // receiveVector accepts only a vector that already has the stored size. One of size n keeps
    // its storage; another is replaced, and stays replaced if the read then fails.
    if (v.size() != n) v = Vector(n);
    return channel.receiveVector(dbTag, commitTag, v);
}

namespace {

// The wrap flag of a Vector or a Matrix (1 when it wraps a caller's buffer)
// belongs to the encoding but has no public accessor. An explicit template
// instantiation may name a private member; this one hands out the member
// pointer of each flag, and nothing else is reached this way.
template <class Tag, typename Tag::type Member>
struct ExposeMember {
    // Instantiating the template defines this friend function, which returns the member pointer
    // given as template argument.
    friend typename Tag::type memberOf(Tag) { return Member; }
};
struct VectorWrapFlag {
    using type = int Vector::*;
    // Declares the function for argument-dependent lookup: a call that passes a VectorWrapFlag
    // finds it, although no declaration stands at namespace scope.
    friend type memberOf(VectorWrapFlag);
};
struct MatrixWrapFlag {
    using type = int Matrix::*;
    friend type memberOf(MatrixWrapFlag);
};
// These two instantiations tie the code to the name and the int type of external; changing either
// in Vector or Matrix stops the build here.
template struct ExposeMember<VectorWrapFlag, &Vector::external>;
template struct ExposeMember<MatrixWrapFlag, &Matrix::external>;

// Returned as int32 so that put, which deduces its width from the argument, writes four bytes.
std::int32_t wrapFlag(const Vector& v) { return v.*memberOf(VectorWrapFlag{}); }
std::int32_t wrapFlag(const Matrix& m) { return m.*memberOf(MatrixWrapFlag{}); }

// The -1 is what RecordIO::finish takes for a failed item, so a refused operation also ends the
// record that asked for it.
int refuse(const char* operation) {
    std::cerr << "Serialization_Channel::::" << operation << " should not be called!\n";
    std::cerr << "subclass responsibility!\n";
    return -1;
}

// Returns nothing because its callers answer differently: a null pointer or -1.
void notCalled(const char* operation) {
    std::cerr << "Serialization_Channel::" << operation << " - ";
    std::cerr << "should not be called \n";
}

// Shape of a stored tensor, checked before the receiving tensor is touched.
template <int R>
bool rowMajorShape(const std::int32_t (&dims)[R], const std::int32_t (&strides)[R], std::int64_t count) {
    // Kept in 64 bits: stride is at most the int32 maximum before each multiplication, so the
    // product cannot overflow before it is tested.
    std::int64_t stride = 1;
    for (int q = R - 1; q >= 0; --q) {
        // The strides are stored last index first, hence the reversed subscript. Dimensions 2, 3
        // need strides 1, 3: the loop checks 1, multiplies to 3, checks 3 and multiplies to 6,
        // which must be the count.
        if (dims[q] < 0 || strides[R - 1 - q] != stride) return false;
        stride *= dims[q];
        if (stride > std::numeric_limits<std::int32_t>::max()) return false;
    }
    // A zero dimension turns the running product to 0, so such a shape passes only with a count of
    // 0.
    return stride == count;
}

}  // namespace

// ---------------------------------------------------------------- base refusals

char* Serialization_Channel::addToProgram() {
    notCalled("addToProgram()");
    return nullptr;
}

int Serialization_Channel::setUpConnection() {
    notCalled("setUpConnection()");
    return -1;
}

int Serialization_Channel::setNextAddress(const ChannelAddress&) {
    notCalled("setNextAddress(const ChannelAddress &theAddress)");
    return -1;
}

ChannelAddress* Serialization_Channel::getLastSendersAddress() {
    notCalled("getLastSendersAddress()");
    return nullptr;
}

int Serialization_Channel::sendObj(int, MovableObject&, ChannelAddress*) { return refuse("sendObj"); }
int Serialization_Channel::receiveObj(int, MovableObject&, FEM_ObjectBroker&, ChannelAddress*) {
    return refuse("receiveObj");
}
int Serialization_Channel::sendMsg(int, int, const Message&, ChannelAddress*) { return refuse("sendMsg"); }
int Serialization_Channel::receiveMsg(int, int, Message&, ChannelAddress*) { return refuse("receiveMsg"); }
int Serialization_Channel::sendMatrix(int, int, const Matrix&, ChannelAddress*) { return refuse("sendMatrix"); }
int Serialization_Channel::receiveMatrix(int, int, Matrix&, ChannelAddress*) { return refuse("receiveMatrix"); }
int Serialization_Channel::sendVector(int, int, const Vector&, ChannelAddress*) { return refuse("sendVector"); }
int Serialization_Channel::receiveVector(int, int, Vector&, ChannelAddress*) { return refuse("receiveVector"); }
int Serialization_Channel::sendID(int, int, const ID&, ChannelAddress*) { return refuse("sendID"); }
int Serialization_Channel::receiveID(int, int, ID&, ChannelAddress*) { return refuse("receiveID"); }
int Serialization_Channel::sendString(int, int, const std::string&, ChannelAddress*) {
    return refuse("sendString");
}
int Serialization_Channel::receiveString(int, int, std::string&, ChannelAddress*) { return refuse("receiveString"); }
int Serialization_Channel::sendDTensor1(int, int, const DTensor1&, ChannelAddress*) {
    return refuse("sendDTensor1");
}
int Serialization_Channel::receiveDTensor1(int, int, DTensor1&, ChannelAddress*) {
    return refuse("receiveDTensor1");
}
int Serialization_Channel::sendDTensor2(int, int, const DTensor2&, ChannelAddress*) {
    return refuse("sendDTensor2");
}
int Serialization_Channel::receiveDTensor2(int, int, DTensor2&, ChannelAddress*) {
    return refuse("receiveDTensor2");
}
int Serialization_Channel::sendDTensor3(int, int, const DTensor3&, ChannelAddress*) {
    return refuse("sendDTensor3");
}
int Serialization_Channel::receiveDTensor3(int, int, DTensor3&, ChannelAddress*) {
    return refuse("receiveDTensor3");
}
int Serialization_Channel::sendDTensor4(int, int, const DTensor4&, ChannelAddress*) {
    return refuse("sendDTensor4");
}
int Serialization_Channel::receiveDTensor4(int, int, DTensor4&, ChannelAddress*) {
    return refuse("receiveDTensor4");
}

// ---------------------------------------------------------------- output

Serialization_output_Channel::Serialization_output_Channel(const std::string& name)
    : fileName(name), archive(std::make_unique<cereal::BinaryOutputArchive>(outputStream)) {
    // The archive only holds the stream until the first write.
    errno = 0;
    // Opening truncates, so an existing file of that name loses its contents here, before the
    // first item is sent.
    outputStream.open(name, std::ios::binary | std::ios::out | std::ios::trunc);
    // errno was cleared just before the open, so a value kept here does not stem from an earlier
    // call. Taken at once, as later library calls may overwrite errno.
    openErrno = outputStream.is_open() ? 0 : errno;
}

Serialization_output_Channel::~Serialization_output_Channel() { close(); }

void Serialization_output_Channel::close() {
    // The check lets close be called by hand and again by the destructor; closing a stream that is
    // not open would set its fail bit.
    if (outputStream.is_open()) outputStream.close();
}

void Serialization_output_Channel::writeRaw(const void* bytes, std::streamsize size) {
    // cereal throws when the stream takes fewer bytes than asked. A failed write therefore leaves
    // the send methods as an exception, not as a negative answer.
    archive->saveBinary(bytes, size);
}

template <class T>
void Serialization_output_Channel::put(const T& value) {
    // Writes the bytes of T as they lie in memory, so T decides the width in the file. Callers
    // name it where the argument's own type might differ from the encoding.
    archive->saveBinary(&value, sizeof(T));
}

int Serialization_output_Channel::sendObj(int, MovableObject& theObject, ChannelAddress*) {
    // The order, class tag before database tag, is the one receiveObj reads.
    put<std::int32_t>(theObject.getClassTag());
    put<std::int32_t>(theObject.getDbTag());
    return 0;
}

int Serialization_output_Channel::sendMsg(int, int, const Message& msg, ChannelAddress*) {
    // The cast only gives access to the size and the bytes; nothing here changes the message.
    Message& bytes = const_cast<Message&>(msg);
    put<std::uint64_t>(static_cast<std::uint64_t>(bytes.getSize()));
    if (bytes.getSize() > 0) writeRaw(bytes.getData(), bytes.getSize());
    return 0;
}

int Serialization_output_Channel::sendMatrix(int, int, const Matrix& m, ChannelAddress*) {
    const std::int32_t rows = m.rowCount();
    const std::int32_t cols = m.columnCount();
    // Written besides the two dimensions, so the reader can compare it with its own allocation and
    // cross-check it against rows x cols.
    const std::int32_t count = rows * cols;
    put(rows);
    put(cols);
    put(count);
    put(wrapFlag(m));
    const double* values = m.getData();
    // Entries go out in storage order, which the encoding takes to be column by column.
    for (std::int32_t i = 0; i < count; ++i) put(values[i]);
    return 0;
}

int Serialization_output_Channel::sendVector(int, int, const Vector& v, ChannelAddress*) {
    const std::int32_t size = v.size();
    put(size);
    put(wrapFlag(v));
    const double* values = v.getData();
    for (std::int32_t i = 0; i < size; ++i) put(values[i]);
    return 0;
}

int Serialization_output_Channel::sendID(int, int, const ID& theID, ChannelAddress*) {
    const std::uint64_t count = static_cast<std::uint64_t>(theID.size());
    put(count);
    // Copies the entries as one block, which relies on ID storing them contiguously as 4-byte
    // integers. An empty ID writes its count alone.
    if (count > 0) writeRaw(theID.getData(), static_cast<std::streamsize>(count * sizeof(std::int32_t)));
    return 0;
}

int Serialization_output_Channel::sendString(int, int, const std::string& text, ChannelAddress*) {
    put<std::uint64_t>(text.size());
    if (!text.empty()) writeRaw(text.data(), static_cast<std::streamsize>(text.size()));
    return 0;
}

template <class Tensor>
int Serialization_output_Channel::sendTensor(const Tensor& t, int rank) {
    put<std::int32_t>(t.get_size());
    for (int q = 0; q < rank; ++q) put<std::int32_t>(t.get_dim(q));
    // Runs backwards, against the order of the dimensions. A 2 x 3 tensor writes 6, then 2, 3,
    // then 1, 3, then six doubles: 68 bytes. rowMajorShape expects this order when reading.
    for (int q = rank - 1; q >= 0; --q) put<std::int32_t>(t.get_stride(q));
    const double* values = t.data();
    for (int n = 0; n < t.get_size(); ++n) put(values[n]);
    return 0;
}

int Serialization_output_Channel::sendDTensor1(int, int, const DTensor1& t, ChannelAddress*) {
    return sendTensor(t, 1);
}
int Serialization_output_Channel::sendDTensor2(int, int, const DTensor2& t, ChannelAddress*) {
    return sendTensor(t, 2);
}
int Serialization_output_Channel::sendDTensor3(int, int, const DTensor3& t, ChannelAddress*) {
    return sendTensor(t, 3);
}
int Serialization_output_Channel::sendDTensor4(int, int, const DTensor4& t, ChannelAddress*) {
    return sendTensor(t, 4);
}

// ---------------------------------------------------------------- input

Serialization_input_Channel::Serialization_input_Channel(const std::string& name)
    : fileName(name), inputStream(name, std::ios::binary | std::ios::in),
      archive(std::make_unique<cereal::BinaryInputArchive>(inputStream)) {
    // Measures the file once by seeking to its end and back. remaining then counts down with each
    // read while length stays fixed, so their difference is the current offset.
    if (inputStream) {
        inputStream.seekg(0, std::ios::end);
        const std::streamoff end = inputStream.tellg();
        inputStream.seekg(0, std::ios::beg);
        // tellg answers -1 on failure; that counts as an empty file, for which fits refuses any
        // count above 0.
        remaining = end > 0 ? static_cast<std::uint64_t>(end) : 0;
        length = remaining;
    }
}

Serialization_input_Channel::~Serialization_input_Channel() { close(); }

void Serialization_input_Channel::close() {
    if (inputStream.is_open()) inputStream.close();
}

void Serialization_input_Channel::note(std::uint64_t size, bool real) {
    // Needs remaining as it was before the read, so callers must note a read before they lower
    // remaining.
    const std::uint64_t offset = length - remaining;
    // Extends the last run when the new bytes follow it directly and are of the same kind. A
    // vector of two entries at offset 0 gives two runs: 8 bytes not real (size and flag) and 16
    // bytes real at offset 8.
    if (!trace->empty() && trace->back().real == real && trace->back().offset + trace->back().length == offset)
        trace->back().length += size;
    else
        trace->push_back({offset, size, real});
}

void Serialization_input_Channel::readRaw(void* bytes, std::streamsize size) {
    archive->loadBinary(bytes, size);
    // A raw block is noted as not real; its callers here use it for ID entries and text.
    if (trace != nullptr) note(static_cast<std::uint64_t>(size), false);
    // Reached only after the full size was read, since cereal throws on a short read. The
    // comparison keeps the unsigned difference from wrapping below 0.
    remaining = remaining > static_cast<std::uint64_t>(size) ? remaining - size : 0;
}

template <class T>
T Serialization_input_Channel::take() {
    T value{};
    // Fills value with the bytes of T, so T must have the width the sender wrote; a different one
    // would misplace each later item.
    archive->loadBinary(&value, sizeof(T));
    if (trace != nullptr) note(sizeof(T), std::is_floating_point_v<T>);
    remaining = remaining > sizeof(T) ? remaining - sizeof(T) : 0;
    return value;
}

bool Serialization_input_Channel::fits(std::uint64_t count, std::uint64_t width, const char* what) {
    // Divides instead of multiplying, because count x width could overflow for a damaged count.
    // With 20 bytes left and a width of 8, two entries fit and three are refused. width must not
    // be 0.
    if (count <= remaining / width) return true;
    std::cerr << "ERROR!!! During restart, the file " << fileName << " announces " << count << " " << what
              << " but holds only " << remaining << " more bytes: the file is damaged.\n";
    return false;
}

int Serialization_input_Channel::receiveObj(int, MovableObject& theObject, FEM_ObjectBroker&, ChannelAddress*) {
    // The class tag is fixed by the object's class; only the database tag moves.
    take<std::int32_t>();
    // The discarded read above must stay, since it moves the stream on to the database tag.
    theObject.setDbTag(take<std::int32_t>());
    return 0;
}

int Serialization_input_Channel::receiveMsg(int dbTag, int commitTag, Message& msg, ChannelAddress*) {
    std::string bytes;
    // A message has the same encoding as text, so it is read as text first and msg stays untouched
    // until its size has been compared.
    if (receiveString(dbTag, commitTag, bytes) < 0) return -1;
    // The bytes are already consumed at this point: a mismatch leaves the stream behind the
    // message, not at its start.
    if (static_cast<int>(bytes.size()) != msg.getSize()) {
        std::cerr << "ERROR!!! During restart, the read Message size " << bytes.size()
                  << " is different from the allocated Message size " << msg.getSize() << ".\n";
        return -1;
    }
    if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), msg.getData());
    return 0;
}

int Serialization_input_Channel::receiveMatrix(int, int, Matrix& m, ChannelAddress*) {
    const std::int32_t rows = take<std::int32_t>();
    const std::int32_t cols = take<std::int32_t>();
    const std::int32_t count = take<std::int32_t>();
    // Widened before multiplying, so the product is formed in 64 bits.
    const std::int64_t allocated = static_cast<std::int64_t>(m.rowCount()) * m.columnCount();
    // Compares counts, not shapes: a stored 2 x 3 matrix may be read into a 3 x 2 one, which takes
    // the stored shape further down.
    if (count != allocated) {
        std::cerr << "ERROR!!! During restart, the read Matrix size is different from the allocated Matrix size. \n"
                  << "Read Matrix data_count      = " << count << "\n"
                  << "Allocated Matrix data_count = " << allocated << "\n"
                  << "ERROR!!! Please allocate the correct Matrix size before receiveMatrix. \n";
        return -1;
    }
    // The sign tests are needed besides the product: -2 x -3 also gives 6.
    if (rows < 0 || cols < 0 || static_cast<std::int64_t>(rows) * cols != count) {
        std::cerr << "ERROR!!! During restart, the read Matrix shape " << rows << " x " << cols
                  << " does not hold its data_count " << count << ": the file is damaged.\n";
        return -1;
    }
    take<std::int32_t>();  // the sender's wrap flag: the receiving matrix keeps its own storage
    // Checked before the resize, so a file that is too short leaves the matrix with its shape and
    // entries.
    if (!fits(static_cast<std::uint64_t>(count), sizeof(double), "matrix entries")) return -1;
    // Must come before getData, as resizing may move the storage. An empty matrix keeps the shape
    // it had, whatever shape was stored.
    if (count > 0 && (rows != m.rowCount() || cols != m.columnCount())) m.resize(rows, cols);
    double* values = m.getData();
    for (std::int32_t i = 0; i < count; ++i) values[i] = take<double>();
    return 0;
}

int Serialization_input_Channel::receiveVector(int, int, Vector& v, ChannelAddress*) {
    const std::int32_t size = take<std::int32_t>();
    // On a mismatch only the size has been consumed; the flag and the entries stay unread, so the
    // stream is no longer at the start of an item.
    if (size != v.size()) {
        std::cerr << "ERROR!!! During restart, the read vector size is different from the allocated vector size. \n"
                  << "Read Vector length      = " << size << "\n"
                  << "Allocated Vector length = " << v.size() << "\n"
                  << "ERROR!!! Please allocated the correct vector size before receiveVector. \n";
        return -1;
    }
    take<std::int32_t>();  // the sender's wrap flag: the receiving vector keeps its own storage
    // Refuses before the first entry is overwritten, so v keeps its values when the file is too
    // short.
    if (!fits(static_cast<std::uint64_t>(size), sizeof(double), "vector entries")) return -1;
    double* values = v.getData();
    for (std::int32_t i = 0; i < size; ++i) values[i] = take<double>();
    return 0;
}

// Looks at the next int32 without consuming it. The read bypasses take, so neither remaining nor
// the trace changes, and the stream is put back where it was. The answer is a vector's size only
// if a Vector item comes next; -1 means too few bytes or a failed stream.
int Serialization_input_Channel::nextVectorSize() {
    if (remaining < sizeof(std::int32_t) || !inputStream) return -1;
    const std::streampos at = inputStream.tellg();
    std::int32_t size = -1;
    inputStream.read(reinterpret_cast<char*>(&size), sizeof size);
    // Resets the state flags first, since seekg does nothing on a stream whose fail bit is set.
    inputStream.clear();
    inputStream.seekg(at);
    return size;
}

int Serialization_input_Channel::receiveID(int, int, ID& theID, ChannelAddress*) {
    const std::uint64_t count = take<std::uint64_t>();
    // The first test guards the cast to int below and refuses without a message; fits prints its
    // own.
    if (count > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) ||
        !fits(count, sizeof(std::int32_t), "ID entries"))
        return -1;
    // Unlike a Vector, an ID takes whatever size the file gives. A caller expecting a fixed number
    // must compare afterwards, as RecordIO::ints does.
    theID.resize(static_cast<int>(count));
    if (count > 0) readRaw(theID.getData(), static_cast<std::streamsize>(count * sizeof(std::int32_t)));
    return 0;
}

int Serialization_input_Channel::receiveString(int, int, std::string& text, ChannelAddress*) {
    // This local hides the member length, which note uses for offsets; inside this method the name
    // means the text's length.
    const std::uint64_t length = take<std::uint64_t>();
    // Comes before the resize, so a damaged length cannot ask for more memory than the file has
    // bytes left.
    if (!fits(length, 1, "text bytes")) return -1;
    text.resize(static_cast<std::size_t>(length));
    if (length > 0) readRaw(text.data(), static_cast<std::streamsize>(length));
    return 0;
}

namespace {

template <int R, class Tensor>
Tensor shaped(const std::int32_t (&dims)[R]) {
    // Only the branch for R is compiled, which matters because a tensor of one rank need not have
    // the constructors of the others. The entries start at 0.
    if constexpr (R == 1) return Tensor(dims[0], 0.0);
    else if constexpr (R == 2) return Tensor(dims[0], dims[1], 0.0);
    else if constexpr (R == 3) return Tensor(dims[0], dims[1], dims[2], 0.0);
    else return Tensor(dims[0], dims[1], dims[2], dims[3], 0.0);
}

}  // namespace

template <int R, class Tensor>
int Serialization_input_Channel::receiveTensor(Tensor& t) {
    const std::int32_t count = take<std::int32_t>();
    // The count must match the tensor passed in, while the dimensions may differ: a stored 2 x 6
    // tensor can be read into a 3 x 4 one.
    if (count != t.get_size()) {
        // Turns the rank into its digit for the message, 2 into '2'; this works for one-digit
        // ranks.
        const char rank = static_cast<char>('0' + R);
        std::cerr << "ERROR!!! During restart, the read DTensor" << rank
                  << " size is different from the allocated DTensor" << rank << " size. \n"
                  << "Read DTensor" << rank << " dataCount      = " << count << "\n"
                  << "Allocated DTensor" << rank << " dataCount = " << t.get_size() << "\n"
                  << "ERROR!!! Please allocate the correct DTensor" << rank << " size before receiveDTensor"
                  << rank << ". \n";
        return -1;
    }
    std::int32_t dims[R];
    std::int32_t strides[R];
    for (int q = 0; q < R; ++q) dims[q] = take<std::int32_t>();
    for (int q = 0; q < R; ++q) strides[q] = take<std::int32_t>();
    // The entries are copied straight into storage below, so only a layout with the last index
    // fastest may pass.
    if (!rowMajorShape<R>(dims, strides, count)) {
        std::cerr << "ERROR!!! During restart, the read DTensor" << R
                  << " dimensions and strides do not match its dataCount: the file is damaged.\n";
        return -1;
    }
    if (!fits(static_cast<std::uint64_t>(count), sizeof(double), "tensor entries")) return -1;
    bool sameShape = true;
    for (int q = 0; q < R; ++q) sameShape = sameShape && dims[q] == t.get_dim(q);
    // Replaces the tensor only after the shape and the remaining bytes were checked, so a refused
    // item leaves t as it was. The data pointer has to be fetched afterwards.
    if (!sameShape) t = shaped<R, Tensor>(dims);
    double* values = t.data();
    for (std::int32_t n = 0; n < count; ++n) values[n] = take<double>();
    return 0;
}

int Serialization_input_Channel::receiveDTensor1(int, int, DTensor1& t, ChannelAddress*) {
    // Only the rank is given; the tensor type is deduced from t and must have that rank.
    return receiveTensor<1>(t);
}
int Serialization_input_Channel::receiveDTensor2(int, int, DTensor2& t, ChannelAddress*) {
    return receiveTensor<2>(t);
}
int Serialization_input_Channel::receiveDTensor3(int, int, DTensor3& t, ChannelAddress*) {
    return receiveTensor<3>(t);
}
int Serialization_input_Channel::receiveDTensor4(int, int, DTensor4& t, ChannelAddress*) {
    return receiveTensor<4>(t);
}
