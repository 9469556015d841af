#ifndef VESK_DOMAIN_RECORDIO_H
#define VESK_DOMAIN_RECORDIO_H

#include <array>
#include <cstddef>
#include <iostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "domain/Channel.h"
#include "domain/PartRecords.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/MovableObject.h"
#include "numerics/TaggedObject.h"
#include "numerics/Vector.h"

class FEM_ObjectBroker;

// How the writer of a Vector item built it: as a vector owning its entries
// (no) or as one wrapping a buffer of the class (yes). The restart file keeps
// this flag with the item, so a record that must stay byte for byte what
// earlier builds wrote states the flag they wrote.
enum class Wrap { no, yes };

// One restart record, walked in either direction. A class lists the items of
// its record once, in order, in a routine `void record(RecordIO& r)`; sending
// runs it to write every item and receiving runs the same routine to read
// them back into the same fields:
//
//   void Steel01::record(RecordIO& r) {
//       r.doubles(Wrap::no, r.tag(*this), fy, E0, b, committed.loadingDir, ...);
//   }
//
// The items, each one channel item of the restart encoding:
//   doubles(wrap, fields...)   one Vector of the listed scalar fields
//   ints(fields...)            one ID of the listed integer fields
//   vector(v), matrix(m)       the object as it is (its own wrap flag)
//   id(ids), string(s)         the object as it is; read back at the size
//                              the record gives
//   tensor(t)                  a DTensor2 or DTensor4
//   sized(v, n)                a Vector whose size n an earlier item gave:
//                              refused, unread, when the rest of the record
//                              cannot hold it, else read at that size
//   part(slot, class, db, make)  a part's own record (see PartRecords.h)
//                              (makePart makes it ahead of earlier items)
//   object(o)                  the own record of an object kept as it is
// Scalar fields are doubles, ints (they travel as doubles in a Vector and come
// back truncated), bools (1 or 0; anything but 0 reads back as true), C arrays
// and std::arrays of them, the object's tag (`tag(object)`), a value the
// class works out (`computed(get, set)`) and n doubles in place (`span(at,
// n)`, `span(list)` for a std::vector<double>: the entries of a tensor or a
// list whose size the reader set before, from an earlier item or its class);
// in an ID, ints, bools, the tag, int arrays and computed values (get's
// answer truncated to an int, set given the int).
//
// The first item that fails prints the record's failure text, followed by the
// item's name and a line end when `as(name)` named it, and every later item is
// skipped; result() is then that item's negative answer. A Vector or ID item
// read back at another size than its fields is a failure that changes none of
// them. A reader's own check of what it read fails the record with refuse().
class RecordIO {
public:
    // A field that is the tag of a tagged object.
    struct TagField {
        TaggedObject& owner;
    };
    // A field the class works out when sending (get() -> double) and takes
    // apart when receiving (set(double)).
    template <class Get, class Set>
    struct Computed {
        Get get;
        Set set;
    };
    // n doubles stored in place from `at` on.
    struct Span {
        double* at;
        int n;
    };

    // Sends.
    RecordIO(Channel& channel, int dbTag, int commitTag, std::string failure)
        : theChannel(channel), broker(nullptr), dbTag(dbTag), commit(commitTag), failure(std::move(failure)) {}
    // Receives; the broker makes the parts a record names.
    RecordIO(Channel& channel, FEM_ObjectBroker& broker, int dbTag, int commitTag, std::string failure)
        : theChannel(channel), broker(&broker), dbTag(dbTag), commit(commitTag), failure(std::move(failure)) {}

    bool sending() const { return broker == nullptr; }
    bool receiving() const { return broker != nullptr; }
    bool ok() const { return answer >= 0; }
    // 0, or the negative answer of the item that failed.
    int result() const { return answer; }
    Channel& channel() { return theChannel; }
    int commitTag() const { return commit; }

    static TagField tag(TaggedObject& owner) { return {owner}; }
    static Span span(double* at, int n) { return {at, n}; }
    static Span span(std::vector<double>& list) { return {list.data(), static_cast<int>(list.size())}; }
    template <class Get, class Set>
    static Computed<Get, Set> computed(Get get, Set set) {
        return {std::move(get), std::move(set)};
    }

    // Names the next item in its failure message.
    RecordIO& as(std::string name) {
        label = std::move(name);
        return *this;
    }

    template <class... Fields>
    RecordIO& doubles(Wrap wrap, Fields&&... fields) {
        static_assert(sizeof...(Fields) > 0, "a Vector item holds at least one field");
        static_assert((fieldOk<Fields>() && ...), "a record field must be a named variable or an adaptor");
        if (!ok()) return *this;
        const int n = (0 + ... + width(fields));
        std::vector<double> buffer;
        Vector item;
        if (wrap == Wrap::yes) {
            buffer.assign(n, 0.0);
            item.setData(buffer.data(), n);
        } else {
            item = Vector(n);
        }
        double* values = item.getData();
        if (sending()) {
            double* at = values;
            (put(at, fields), ...);
            finish(theChannel.sendVector(dbTag, commit, item));
        } else if (finish(theChannel.receiveVector(dbTag, commit, item))) {
            const double* at = values;
            (take(at, fields), ...);
        }
        return *this;
    }

    template <class... Fields>
    RecordIO& ints(Fields&&... fields) {
        static_assert((fieldOk<Fields>() && ...), "a record field must be a named variable or an adaptor");
        if (!ok()) return *this;
        const int n = (0 + ... + width(fields));
        ID item(n);
        if (sending()) {
            int at = 0;
            (putInt(item, at, fields), ...);
            finish(theChannel.sendID(dbTag, commit, item));
        } else {
            int read = theChannel.receiveID(dbTag, commit, item);
            if (read >= 0 && item.size() != n) {
                std::cerr << "ERROR!!! During restart, a record holds " << item.size() << " integers where " << n
                          << " were expected.\n";
                read = -1;
            }
            if (!finish(read)) return *this;
            int at = 0;
            (takeInt(item, at, fields), ...);
        }
        return *this;
    }

    RecordIO& vector(Vector& v);
    RecordIO& matrix(Matrix& m);
    RecordIO& id(ID& ids);
    RecordIO& string(std::string& text);
    RecordIO& tensor(DTensor2& t);
    RecordIO& tensor(DTensor4& t);
    RecordIO& sized(Vector& v, int n);

    // The record of a part whose class and database tags an earlier item
    // carried. Sending writes the part's own record; receiving keeps or makes
    // the part through make(broker, classTag) (a broker operation of the
    // part's family) and reads its record. A part that cannot be made prints
    // notMade as it is and fails the record.
    template <class Slot, class Make>
    RecordIO& part(Slot& slot, int classTag, int partDbTag, Make make, const char* notMade) {
        if (!ok()) return *this;
        if (sending()) {
            finish(slot->sendSelf(commit, theChannel));
            return *this;
        }
        int read = 0;
        auto makeOne = [&](int tag) { return make(*broker, tag); };
        switch (part_records::readPart(slot, classTag, partDbTag, commit, theChannel, *broker, makeOne, read)) {
        case part_records::PartRead::NotMade:
            refuse(notMade);
            break;
        case part_records::PartRead::Failed: finish(read); break;
        case part_records::PartRead::Read: finish(0); break;
        }
        return *this;
    }

    // Receiving: makes slot hold a part of classTag now, ahead of the items
    // that come before the part's record, which a later part(slot, ...) then
    // reads into it (a slot of that class is kept, one of another class is
    // replaced). A part that cannot be made prints notMade as it is and fails
    // the record, or, with notMade null, leaves the slot empty and the record
    // going on (a part the holder may lack). Sending: nothing.
    template <class Slot, class Make>
    RecordIO& makePart(Slot& slot, int classTag, Make make, const char* notMade) {
        if (!ok() || sending()) return *this;
        auto makeOne = [&](int tag) { return make(*broker, tag); };
        if (!part_records::ensureClass(slot, classTag, makeOne) && notMade != nullptr) refuse(notMade);
        return *this;
    }

    // The record of an object the holder keeps as it is (a fixed member or a
    // part the holder made itself): sending writes it, receiving reads it into
    // the object. The object reports its own failure; the record's text
    // follows it.
    template <class Object>
    RecordIO& object(Object& part) {
        if (!ok()) return *this;
        finish(sending() ? part.sendSelf(commit, theChannel) : part.receiveSelf(commit, theChannel, *broker));
        return *this;
    }

    // The text printed when a later item fails, in place of the one the
    // record started with (a record whose message names the item).
    RecordIO& failingWith(std::string text) {
        failure = std::move(text);
        return *this;
    }

    // Fails the record with the reader's own message, printed as it is.
    RecordIO& refuse(const char* message) {
        if (!ok()) return *this;
        std::cerr << message;
        answer = -1;
        label.clear();
        return *this;
    }

private:
    // Takes an item's answer: false, after the record's message, when it failed.
    bool finish(int itemAnswer);

    template <class F>
    static constexpr bool fieldOk() {
        using T = std::remove_cvref_t<F>;
        return std::is_lvalue_reference_v<F> || std::is_same_v<T, TagField> || std::is_same_v<T, Span> ||
               isComputed<T>::value;
    }
    template <class T>
    struct isComputed : std::false_type {};
    template <class G, class S>
    struct isComputed<Computed<G, S>> : std::true_type {};

    static int width(const double&) { return 1; }
    static int width(const int&) { return 1; }
    static int width(const bool&) { return 1; }
    static int width(const TagField&) { return 1; }
    static int width(const Span& s) { return s.n; }
    template <class G, class S>
    static int width(const Computed<G, S>&) {
        return 1;
    }
    template <class T, std::size_t N>
    static int width(const T (&)[N]) {
        return static_cast<int>(N);
    }
    template <class T, std::size_t N>
    static int width(const std::array<T, N>&) {
        return static_cast<int>(N);
    }

    static void put(double*& at, const double& v) { *at++ = v; }
    static void put(double*& at, const int& v) { *at++ = v; }
    static void put(double*& at, const bool& v) { *at++ = v ? 1.0 : 0.0; }
    static void put(double*& at, const TagField& f) { *at++ = f.owner.getTag(); }
    static void put(double*& at, const Span& s) {
        for (int i = 0; i < s.n; ++i) *at++ = s.at[i];
    }
    template <class G, class S>
    static void put(double*& at, const Computed<G, S>& f) {
        *at++ = f.get();
    }
    template <class T, std::size_t N>
    static void put(double*& at, const T (&values)[N]) {
        for (const T& v : values) put(at, v);
    }
    template <class T, std::size_t N>
    static void put(double*& at, const std::array<T, N>& values) {
        for (const T& v : values) put(at, v);
    }

    static void take(const double*& at, double& v) { v = *at++; }
    static void take(const double*& at, int& v) { v = static_cast<int>(*at++); }
    static void take(const double*& at, bool& v) { v = *at++ != 0.0; }
    static void take(const double*& at, const TagField& f) { f.owner.setTag(static_cast<int>(*at++)); }
    static void take(const double*& at, const Span& s) {
        for (int i = 0; i < s.n; ++i) s.at[i] = *at++;
    }
    template <class G, class S>
    static void take(const double*& at, Computed<G, S>& f) {
        f.set(*at++);
    }
    template <class T, std::size_t N>
    static void take(const double*& at, T (&values)[N]) {
        for (T& v : values) take(at, v);
    }
    template <class T, std::size_t N>
    static void take(const double*& at, std::array<T, N>& values) {
        for (T& v : values) take(at, v);
    }

    static void putInt(ID& item, int& at, const int& v) { item(at++) = v; }
    static void putInt(ID& item, int& at, const bool& v) { item(at++) = v ? 1 : 0; }
    static void putInt(ID& item, int& at, const TagField& f) { item(at++) = f.owner.getTag(); }
    template <class G, class S>
    static void putInt(ID& item, int& at, const Computed<G, S>& f) {
        item(at++) = static_cast<int>(f.get());
    }
    template <std::size_t N>
    static void putInt(ID& item, int& at, const int (&values)[N]) {
        for (int v : values) item(at++) = v;
    }
    template <std::size_t N>
    static void putInt(ID& item, int& at, const std::array<int, N>& values) {
        for (int v : values) item(at++) = v;
    }
    static void takeInt(const ID& item, int& at, int& v) { v = item(at++); }
    static void takeInt(const ID& item, int& at, bool& v) { v = item(at++) != 0; }
    static void takeInt(const ID& item, int& at, const TagField& f) { f.owner.setTag(item(at++)); }
    template <class G, class S>
    static void takeInt(const ID& item, int& at, Computed<G, S>& f) {
        f.set(item(at++));
    }
    template <std::size_t N>
    static void takeInt(const ID& item, int& at, int (&values)[N]) {
        for (int& v : values) v = item(at++);
    }
    template <std::size_t N>
    static void takeInt(const ID& item, int& at, std::array<int, N>& values) {
        for (int& v : values) v = item(at++);
    }

    Channel& theChannel;
    FEM_ObjectBroker* broker;
    int dbTag;
    int commit;
    std::string failure;
    std::string label;
    int answer = 0;
};

// sendSelf and receiveSelf of a class from its record routine. Derived gives
//
//   void record(RecordIO&)                     its items, in order
//   static constexpr const char* sendFailure, receiveFailure   its messages
//       (none by default: a record whose items set their own messages with
//       failingWith)
//
// and may shadow the hooks below (public, so that this base can call them):
// afterReceive (derived values of a record just read), receiveFailed (what a
// failed read leaves) and unusable (the message of a record that was read
// but cannot be worked with, or null). A family base may shadow
// startFromRecord, which runs before afterReceive on every record read.
//
// With readsIntoCopy true the record is read into a copy of the object, so
// that a refused record leaves the object as it was; otherwise it is read in
// place.
template <class Derived, class Base>
class Recorded : public Base {
public:
    using Base::Base;

    static constexpr bool readsIntoCopy = false;
    static constexpr const char* sendFailure = "";
    static constexpr const char* receiveFailure = "";

    int sendSelf(int commitTag, Channel& channel) override {
        RecordIO r(channel, this->getDbTag(), commitTag, Derived::sendFailure);
        self().record(r);
        return r.result();
    }

    int receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) override {
        RecordIO r(channel, broker, this->getDbTag(), commitTag, Derived::receiveFailure);
        Outcome outcome;
        if constexpr (Derived::readsIntoCopy) {
            Derived read(self());
            outcome = take(read, r);
            if (outcome == Outcome::taken) self() = read;
        } else {
            outcome = take(self(), r);
        }
        if (outcome == Outcome::recordFailed) self().receiveFailed();
        return r.result();
    }

    void startFromRecord() {}
    void afterReceive() {}
    void receiveFailed() {}
    const char* unusable() const { return nullptr; }

private:
    enum class Outcome { taken, recordFailed, unusable };

    Derived& self() { return static_cast<Derived&>(*this); }

    static Outcome take(Derived& target, RecordIO& r) {
        target.record(r);
        if (!r.ok()) return Outcome::recordFailed;
        target.startFromRecord();
        target.afterReceive();
        if (const char* fault = target.unusable()) {
            r.refuse(fault);
            return Outcome::unusable;
        }
        return Outcome::taken;
    }
};

// sendSelf and receiveSelf of a class that is no MovableObject (the graphs,
// the wave field), from its record routine `void record(RecordIO&)`, walked
// with database tag 0; the record's items set their own messages.
template <class Object>
int sendRecord(Object& object, int commitTag, Channel& channel) {
    RecordIO r(channel, 0, commitTag, "");
    object.record(r);
    return r.result();
}

template <class Object>
int receiveRecord(Object& object, int commitTag, Channel& channel, FEM_ObjectBroker& broker) {
    RecordIO r(channel, broker, 0, commitTag, "");
    object.record(r);
    return r.result();
}

#endif
