#ifndef VESK_DOMAIN_SERIALIZATION_CHANNEL_H
#define VESK_DOMAIN_SERIALIZATION_CHANNEL_H

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "domain/Channel.h"

namespace cereal {
class BinaryOutputArchive;
class BinaryInputArchive;
}  // namespace cereal

// Base of the two restart-file channels. Every operation has a body here that
// refuses with a message and -1, so each file channel overrides only its own
// direction: a send on the input channel or a receive on the output channel
// touches nothing.
class Serialization_Channel : public Channel {
public:
    char* addToProgram() override;
    int setUpConnection() override;
    int setNextAddress(const ChannelAddress& theAddress) override;
    ChannelAddress* getLastSendersAddress() override;

    int sendObj(int commitTag, MovableObject& theObject, ChannelAddress* theAddress = nullptr) override;
    int receiveObj(int commitTag, MovableObject& theObject, FEM_ObjectBroker& theBroker,
                   ChannelAddress* theAddress = nullptr) override;
    int sendMsg(int dbTag, int commitTag, const Message& msg, ChannelAddress* theAddress = nullptr) override;
    int receiveMsg(int dbTag, int commitTag, Message& msg, ChannelAddress* theAddress = nullptr) override;
    int sendMatrix(int dbTag, int commitTag, const Matrix& theMatrix, ChannelAddress* theAddress = nullptr) override;
    int receiveMatrix(int dbTag, int commitTag, Matrix& theMatrix, ChannelAddress* theAddress = nullptr) override;
    int sendVector(int dbTag, int commitTag, const Vector& theVector, ChannelAddress* theAddress = nullptr) override;
    int receiveVector(int dbTag, int commitTag, Vector& theVector, ChannelAddress* theAddress = nullptr) override;
    int sendID(int dbTag, int commitTag, const ID& theID, ChannelAddress* theAddress = nullptr) override;
    int receiveID(int dbTag, int commitTag, ID& theID, ChannelAddress* theAddress = nullptr) override;
    // The legacy arrays are neither saved nor restored: -1, nothing moved.
    int sendnDarray(int, int, const nDarray&, ChannelAddress* = nullptr) override { return -1; }
    int receivenDarray(int, int, nDarray&, ChannelAddress* = nullptr) override { return -1; }
    int sendString(int dbTag, int commitTag, const std::string& theString,
                   ChannelAddress* theAddress = nullptr) override;
    int receiveString(int dbTag, int commitTag, std::string& theString, ChannelAddress* theAddress = nullptr) override;
    int sendDTensor2(int dbTag, int commitTag, const DTensor2& theTensor,
                     ChannelAddress* theAddress = nullptr) override;
    int receiveDTensor2(int dbTag, int commitTag, DTensor2& theTensor, ChannelAddress* theAddress = nullptr) override;
    int sendDTensor4(int dbTag, int commitTag, const DTensor4& theTensor,
                     ChannelAddress* theAddress = nullptr) override;
    int receiveDTensor4(int dbTag, int commitTag, DTensor4& theTensor, ChannelAddress* theAddress = nullptr) override;

    virtual void close() = 0;
    virtual int sendDTensor1(int dbTag, int commitTag, const DTensor1& theTensor,
                             ChannelAddress* theAddress = nullptr);
    virtual int receiveDTensor1(int dbTag, int commitTag, DTensor1& theTensor, ChannelAddress* theAddress = nullptr);
    virtual int sendDTensor3(int dbTag, int commitTag, const DTensor3& theTensor,
                             ChannelAddress* theAddress = nullptr);
    virtual int receiveDTensor3(int dbTag, int commitTag, DTensor3& theTensor, ChannelAddress* theAddress = nullptr);
};

// Writes a restart file: every value raw, in host byte order, without
// padding or markers (see the encodings in the .cpp). A file that cannot be
// opened is not reported here: the first write throws the archive's exception.
class Serialization_output_Channel : public Serialization_Channel {
public:
    explicit Serialization_output_Channel(const std::string& fileName);
    ~Serialization_output_Channel() override;

    int sendObj(int commitTag, MovableObject& theObject, ChannelAddress* theAddress = nullptr) override;
    int sendMsg(int dbTag, int commitTag, const Message& msg, ChannelAddress* theAddress = nullptr) override;
    int sendMatrix(int dbTag, int commitTag, const Matrix& theMatrix, ChannelAddress* theAddress = nullptr) override;
    int sendVector(int dbTag, int commitTag, const Vector& theVector, ChannelAddress* theAddress = nullptr) override;
    int sendID(int dbTag, int commitTag, const ID& theID, ChannelAddress* theAddress = nullptr) override;
    int sendString(int dbTag, int commitTag, const std::string& theString,
                   ChannelAddress* theAddress = nullptr) override;
    int sendDTensor1(int dbTag, int commitTag, const DTensor1& theTensor,
                     ChannelAddress* theAddress = nullptr) override;
    int sendDTensor2(int dbTag, int commitTag, const DTensor2& theTensor,
                     ChannelAddress* theAddress = nullptr) override;
    int sendDTensor3(int dbTag, int commitTag, const DTensor3& theTensor,
                     ChannelAddress* theAddress = nullptr) override;
    int sendDTensor4(int dbTag, int commitTag, const DTensor4& theTensor,
                     ChannelAddress* theAddress = nullptr) override;
    void close() override;

    // Raw bytes, for the items that the Domain writes outside any record.
    void writeRaw(const void* bytes, std::streamsize size);
    // True while every byte so far reached the file.
    bool good() const { return outputStream.good(); }
    // Whether the file could be made, and the system's error number where
    // it could not (0 where it gave none).
    bool isOpen() const { return outputStream.is_open(); }
    int openError() const { return openErrno; }

private:
    template <class T>
    void put(const T& value);
    template <class Tensor>
    int sendTensor(const Tensor& theTensor, int rank);

    std::string fileName;
    std::ofstream outputStream;
    int openErrno = 0;  // taken as the stream is opened
    std::unique_ptr<cereal::BinaryOutputArchive> archive;
};

// Reads a restart file written by the output channel. The file is outside
// input: every count and size is checked against what the receiving object
// can hold and against the bytes left in the file before anything is
// allocated or read, and a mismatch is a message and -1, never an exit. A
// file that ends early throws the archive's exception.
class Serialization_input_Channel : public Serialization_Channel {
public:
    explicit Serialization_input_Channel(const std::string& fileName);
    ~Serialization_input_Channel() override;

    int receiveObj(int commitTag, MovableObject& theObject, FEM_ObjectBroker& theBroker,
                   ChannelAddress* theAddress = nullptr) override;
    int receiveMsg(int dbTag, int commitTag, Message& msg, ChannelAddress* theAddress = nullptr) override;
    int receiveMatrix(int dbTag, int commitTag, Matrix& theMatrix, ChannelAddress* theAddress = nullptr) override;
    int receiveVector(int dbTag, int commitTag, Vector& theVector, ChannelAddress* theAddress = nullptr) override;
    int receiveID(int dbTag, int commitTag, ID& theID, ChannelAddress* theAddress = nullptr) override;
    int receiveString(int dbTag, int commitTag, std::string& theString, ChannelAddress* theAddress = nullptr) override;
    int receiveDTensor1(int dbTag, int commitTag, DTensor1& theTensor, ChannelAddress* theAddress = nullptr) override;
    int receiveDTensor2(int dbTag, int commitTag, DTensor2& theTensor, ChannelAddress* theAddress = nullptr) override;
    int receiveDTensor3(int dbTag, int commitTag, DTensor3& theTensor, ChannelAddress* theAddress = nullptr) override;
    int receiveDTensor4(int dbTag, int commitTag, DTensor4& theTensor, ChannelAddress* theAddress = nullptr) override;
    void close() override;

    // Raw bytes, for the items that the Domain reads outside any record.
    void readRaw(void* bytes, std::streamsize size);
    // Bytes not read yet.
    std::uint64_t bytesLeft() const { return remaining; }
    bool isOpen() const { return inputStream.is_open(); }
    bool canHold(std::uint64_t bytes) const override { return bytes <= remaining; }
    int nextVectorSize() override;

    // A stretch of the file as the reader took it: where it starts, how many
    // bytes it holds, and whether they are floating-point values (the entries
    // of vectors, matrices and tensors) or anything else (counts, sizes,
    // tags, flags, integers, texts). Adjacent stretches of one kind are one.
    struct Span {
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        bool real = false;
    };
    // From now on every byte read is accounted for in *spans (null: no longer).
    // The restart tests compare files by what they hold through it.
    void traceInto(std::vector<Span>* spans) { trace = spans; }

private:
    template <class T>
    T take();
    void note(std::uint64_t size, bool real);
    // False, after a message, when count items of the given width cannot fit
    // in the rest of the file.
    bool fits(std::uint64_t count, std::uint64_t width, const char* what);
    template <int R, class Tensor>
    int receiveTensor(Tensor& theTensor);

    std::string fileName;
    std::ifstream inputStream;
    std::unique_ptr<cereal::BinaryInputArchive> archive;
    std::uint64_t remaining = 0;
    std::uint64_t length = 0;
    std::vector<Span>* trace = nullptr;
};

#endif
