#ifndef VESK_DOMAIN_CHANNEL_H
#define VESK_DOMAIN_CHANNEL_H

#include <cstdint>
#include <string>

#include "tensors/ltensor/LTensor.h"

class FEM_ObjectBroker;
class ID;
class Matrix;
class MovableObject;
class Vector;
class nDarray;

// An address of a channel between processes. The system has one process, so
// nothing ever creates one; it exists for the channel interface only.
class ChannelAddress {
public:
    virtual ~ChannelAddress() = default;
};

// A block of bytes sent as one item.
class Message {
public:
    Message() = default;
    Message(char* bytes, int size) : bytes(bytes), size(size) {}
    char* getData() { return bytes; }
    int getSize() const { return size; }
    void setData(char* newBytes, int newSize) {
        bytes = newBytes;
        size = newSize;
    }

private:
    char* bytes = nullptr;
    int size = 0;
};

// The transport of restart records. A record is the ordered sequence of send
// operations that an object's sendSelf performs; its receiveSelf performs the
// matching receive operations in the same order. Every send and receive
// answers 0 on success and a negative value on failure.
class Channel {
public:
    Channel();
    virtual ~Channel() = default;
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Unique in the process, counting from 1, never reused.
    int getTag() const { return tag; }

    virtual char* addToProgram() = 0;
    virtual int setUpConnection() = 0;
    virtual int setNextAddress(const ChannelAddress& theAddress) = 0;
    virtual ChannelAddress* getLastSendersAddress() = 0;

    // No channel of the system is a data store: both answer 0.
    virtual int isDatastore() { return 0; }
    virtual int getDbTag() { return 0; }
    // Whether the rest of an incoming record can still hold that many bytes.
    // A reader asks before it sizes storage from a count it has just read,
    // so that a damaged count never makes it allocate without bound.
    virtual bool canHold(std::uint64_t) const { return true; }
    // The size of the Vector the next item of an incoming record holds, read
    // without taking the item (-1 where the channel cannot tell): a record
    // whose layout grew reads the files written before it by their size.
    virtual int nextVectorSize() { return -1; }
    // A record read whose plastic energy totals the older rules counted (a
    // yield radius of the layout before its start was kept): the reader
    // carries them as read and notes it here, and the restart file names
    // the elements that hold such records once it is read.
    void noteOlderPlasticEnergies() { ++olderPlasticEnergies; }
    int olderPlasticEnergyRecords() const { return olderPlasticEnergies; }
    // Whether it can still hold rows x cols doubles (false for negative
    // sizes and for products beyond any file).
    bool canHoldDoubles(std::int64_t rows, std::int64_t cols = 1) const {
        if (rows < 0 || cols < 0) return false;
        if (rows != 0 && static_cast<std::uint64_t>(cols) > UINT64_MAX / 8 / static_cast<std::uint64_t>(rows))
            return false;
        return canHold(static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(cols) * 8);
    }

    virtual int sendObj(int commitTag, MovableObject& theObject, ChannelAddress* theAddress = nullptr) = 0;
    virtual int receiveObj(int commitTag, MovableObject& theObject, FEM_ObjectBroker& theBroker,
                           ChannelAddress* theAddress = nullptr) = 0;

    virtual int sendMsg(int dbTag, int commitTag, const Message& msg, ChannelAddress* theAddress = nullptr) = 0;
    virtual int receiveMsg(int dbTag, int commitTag, Message& msg, ChannelAddress* theAddress = nullptr) = 0;
    virtual int sendMatrix(int dbTag, int commitTag, const Matrix& theMatrix,
                           ChannelAddress* theAddress = nullptr) = 0;
    virtual int receiveMatrix(int dbTag, int commitTag, Matrix& theMatrix, ChannelAddress* theAddress = nullptr) = 0;
    virtual int sendVector(int dbTag, int commitTag, const Vector& theVector,
                           ChannelAddress* theAddress = nullptr) = 0;
    virtual int receiveVector(int dbTag, int commitTag, Vector& theVector, ChannelAddress* theAddress = nullptr) = 0;
    virtual int sendID(int dbTag, int commitTag, const ID& theID, ChannelAddress* theAddress = nullptr) = 0;
    virtual int receiveID(int dbTag, int commitTag, ID& theID, ChannelAddress* theAddress = nullptr) = 0;
    virtual int sendnDarray(int dbTag, int commitTag, const nDarray& theArray,
                            ChannelAddress* theAddress = nullptr) = 0;
    virtual int receivenDarray(int dbTag, int commitTag, nDarray& theArray, ChannelAddress* theAddress = nullptr) = 0;
    virtual int sendString(int dbTag, int commitTag, const std::string& theString,
                           ChannelAddress* theAddress = nullptr) = 0;
    virtual int receiveString(int dbTag, int commitTag, std::string& theString,
                              ChannelAddress* theAddress = nullptr) = 0;
    virtual int sendDTensor2(int dbTag, int commitTag, const DTensor2& theTensor,
                             ChannelAddress* theAddress = nullptr) = 0;
    virtual int receiveDTensor2(int dbTag, int commitTag, DTensor2& theTensor,
                                ChannelAddress* theAddress = nullptr) = 0;
    virtual int sendDTensor4(int dbTag, int commitTag, const DTensor4& theTensor,
                             ChannelAddress* theAddress = nullptr) = 0;
    virtual int receiveDTensor4(int dbTag, int commitTag, DTensor4& theTensor,
                                ChannelAddress* theAddress = nullptr) = 0;

private:
    static int numChannel;
    int tag;
    int olderPlasticEnergies = 0;
};

// Receives a Vector whose size n a record announced before it: refuses a
// negative n or one larger than the rest of the record (-1, nothing read),
// else makes v a Vector of n entries and receives into it.
int receiveAnnouncedVector(Channel& channel, int dbTag, int commitTag, int n, Vector& v);

#endif
