// Records listed once through RecordIO: the bytes each item kind writes are
// those of the channel calls classes made by hand before (so that restart
// files already written read back), and reading runs the same list back.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "restart_files.h"
#include "domain/RecordIO.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/MovableObject.h"
#include "numerics/TaggedObject.h"
#include "numerics/Vector.h"

namespace {

// The two tags have to differ: the part tests use otherClass for a part that must be replaced, and
// otherClass + 1 for a tag that their factories answer with null.
constexpr int probeClass = 9101;
constexpr int otherClass = 9102;

// A tagged, movable object as the model's classes are; its record is empty.
class Probe : public TaggedObject, public MovableObject {
public:
    // The constructor takes no database tag. The part tests set that one through setDbTag or read
    // it from the ID ahead of the part.
    Probe(int tag, int classTag) : TaggedObject(tag), MovableObject(classTag) {}
    void Print(std::ostream&, int = 0) override {}
};

// A class whose record comes from its record routine, read in place or into
// a copy; a negative value is a record it cannot work with.
template <bool IntoCopy>
class RecordedProbe : public Recorded<RecordedProbe<IntoCopy>, Probe> {
public:
    // Decides whether a refused record can leave marks on the object. With true, the record is
    // read into a copy, so a record that unusable() rejects leaves tag, value and count as they
    // were.
    static constexpr bool readsIntoCopy = IntoCopy;
    static constexpr const char* sendFailure = "RecordedProbe::sendSelf() - failed to send data\n";
    static constexpr const char* receiveFailure = "RecordedProbe::receiveSelf() - failed to receive data\n";

    // Both instantiations pass probeClass, so they are one class as far as the recorded tag goes.
    // The defaults let RecordedProbe(0) serve as a blank object to read into.
    explicit RecordedProbe(int tag, double value = 0.0, int count = 0)
        : Recorded<RecordedProbe<IntoCopy>, Probe>(tag, probeClass), value(value), count(count) {}

    // The one list serves both directions, so its order is the file format: tag, value, count,
    // stored as three doubles. For example {6.0, 1.5, 4.0} reads back as tag 6, value 1.5 and
    // count 4. Changing the order or adding a field here makes files already written unreadable.
    void record(RecordIO& r) { r.doubles(Wrap::no, r.tag(*this), value, count); }
    // twice is not part of the record, so it has to be derived again after a read: a value of 2.5
    // gives 5.0.
    void afterReceive() { twice = 2.0 * value; }
    // Counts reads that the channel refused, such as a Vector of the wrong size. A record that was
    // read whole but turned down by unusable() does not add to it.
    void receiveFailed() { ++failedReads; }
    // Null accepts the record. A text rejects it and is printed in place of receiveFailure.
    const char* unusable() const { return value < 0.0 ? "RecordedProbe: a negative value cannot be used\n" : nullptr; }

    double value;
    int count;
    double twice = 0.0;
    int failedReads = 0;
};

// The result owns its storage. That matters to the byte comparisons, which treat owned Vectors and
// Vectors laid over a caller's array as separate cases.
Vector vectorOf(std::initializer_list<double> values) {
    Vector v(static_cast<int>(values.size()));
    int i = 0;
    for (double x : values) v(i++) = x;
    return v;
}

ID idOf(std::initializer_list<int> values) {
    ID id(static_cast<int>(values.size()));
    int i = 0;
    for (int x : values) id(i++) = x;
    return id;
}

class RecordIOTest : public RestartFileTest {
protected:
    // The bytes one record writes, through a channel of its own file.
    std::vector<unsigned char> sent(const std::string& name, const std::function<void(Channel&)>& send) {
        const std::string at = path(name);
        {
            // The inner scope destroys the channel before bytesOf reads the file, so that the
            // output is complete by then.
            Serialization_output_Channel channel(at);
            send(channel);
        }
        return bytesOf(at);
    }
    std::vector<unsigned char> recorded(const std::string& name, const std::function<void(RecordIO&)>& items) {
        return sent(name, [&](Channel& channel) {
            // The hand-written sends pass 0 and 0 where this record gets 3 and 4. Equal bytes
            // therefore also show that these two numbers leave no trace in the file.
            RecordIO r(channel, 3, 4, "Test::sendSelf() - failed to send ");
            items(r);
            EXPECT_EQ(r.result(), 0) << name;
        });
    }
    // Reads `file` through items; answers the record's result.
    int received(const std::function<void(RecordIO&)>& items, const std::string& failure = "Test: failed ") {
        int result = 0;
        read([&](Channel& channel) {
            // Passing the broker makes this a reading record; the constructor without it, used in
            // recorded(), makes a sending one. The broker is what part items hand to their
            // factory.
            RecordIO r(channel, the_serialize_broker, 3, 4, failure);
            items(r);
            result = r.result();
        });
        return result;
    }
};

// The fields of one record of every scalar kind, with the values a hand-written
// record of them holds.
struct Fields {
    Probe owner{7, probeClass};
    double x = 2.5;
    int n = -3;
    bool on = true;
    bool off = false;
    double pair[2] = {1.25, -4.0};
    std::array<double, 2> more = {8.0, 9.5};
    int ids[2] = {11, 12};
    // Magnitude and sign are two fields but one entry in the record: the computed item joins them
    // to -6.0 on sending and splits them again on reading.
    double magnitude = 6.0;
    bool negative = true;
};

}  // namespace

TEST_F(RecordIOTest, EachItemKindWritesTheBytesOfItsHandWrittenSend) {
    Matrix m(2, 3);
    // The entries run from -1.0 to 1.5 in steps of 0.5. With six different values in a matrix that
    // is not square, swapped dimensions or a changed order would show in the bytes.
    for (int i = 0; i < 6; ++i) m.getData()[i] = 0.5 * i - 1.0;
    // These buffers stay in the test's scope because the wrapping Matrix and Vector in the cases
    // use them as storage while the lambdas run.
    double matrixBuffer[4] = {1.0, 2.0, 3.0, 4.0};
    double vectorBuffer[3] = {-1.0, 0.0, 1.0};
    DTensor2 t2(3, 3, 0.0);
    t2(0, 2) = 5.0;
    DTensor4 t4(3, 3, 3, 3, 0.0);
    t4(2, 1, 0, 2) = -7.0;

    // Both functions of a case describe the same data: hand spells out the channel calls and is
    // the reference, record lists the items under test.
    struct Case {
        const char* name;
        std::function<void(Channel&)> hand;
        std::function<void(RecordIO&)> record;
    };
    const std::vector<Case> cases = {
        {"scalar fields in an owned Vector",
         [](Channel& c) {
             // Entry by entry: tag 7, x, n, true as 1.0, false as 0.0, the two of pair, the two of
             // more, and last magnitude 6.0 with negative set, giving -6.0.
             c.sendVector(0, 0, vectorOf({7.0, 2.5, -3.0, 1.0, 0.0, 1.25, -4.0, 8.0, 9.5, -6.0}));
         },
         [](RecordIO& r) {
             Fields f;
             // Arrays are flattened into consecutive entries, so these eight items fill ten places
             // of one Vector.
             r.doubles(Wrap::no, r.tag(f.owner), f.x, f.n, f.on, f.off, f.pair, f.more,
                       RecordIO::computed([&] { return f.negative ? -f.magnitude : f.magnitude; },
                                          [&](double v) { f.negative = v < 0.0, f.magnitude = std::abs(v); }));
         }},
        {"scalar fields in a wrapping Vector",
         [](Channel& c) {
             double d[3] = {2.5, -3.0, 7.0};
             // This Vector lies over d instead of owning its entries. Wrap::yes has to reproduce
             // the bytes of that kind, as Wrap::no does for the owned kind.
             c.sendVector(0, 0, Vector(d, 3));
         },
         [](RecordIO& r) {
             Fields f;
             r.doubles(Wrap::yes, f.x, f.n, r.tag(f.owner));
         }},
        {"doubles in place: a tensor's entries and a list",
         [](Channel& c) { c.sendVector(0, 0, vectorOf({1.0, 2.0, 3.0, 7.0, 4.0, 5.0})); },
         [](RecordIO& r) {
             Fields f;
             double entries[3] = {1.0, 2.0, 3.0};
             std::vector<double> list = {4.0, 5.0};
             // The tag stands between the two spans on purpose: entries in place and converted
             // scalars must share one Vector in list order, giving 1, 2, 3, then 7, then 4, 5.
             r.doubles(Wrap::no, r.span(entries, 3), r.tag(f.owner), r.span(list));
         }},
        {"integer fields in an ID",
         [](Channel& c) { c.sendID(0, 0, idOf({7, -3, 1, 0, 11, 12, 13, 14, 0})); },
         [](RecordIO& r) {
             Fields f;
             std::array<int, 2> pair = {13, 14};
             // A null pointer recorded as a flag: the getter below turns it into 0, the ninth and
             // last integer of the ID.
             const int* none = nullptr;
             r.ints(r.tag(f.owner), f.n, f.on, f.off, f.ids, pair,
                    RecordIO::computed([&] { return none != nullptr ? 1 : 0; }, [](int) {}));
         }},
        {"vectors as they are",
         [&](Channel& c) {
             c.sendVector(0, 0, vectorOf({1.0, 2.0}));
             c.sendVector(0, 0, Vector(vectorBuffer, 3));
         },
         [&](RecordIO& r) {
             Vector owned = vectorOf({1.0, 2.0});
             Vector wrapping(vectorBuffer, 3);
             // No Wrap argument here: the object itself is sent, so whether it owns its storage
             // follows from the object.
             r.vector(owned).vector(wrapping);
         }},
        {"matrices as they are",
         [&](Channel& c) {
             c.sendMatrix(0, 0, m);
             c.sendMatrix(0, 0, Matrix(matrixBuffer, 2, 2));
         },
         [&](RecordIO& r) {
             Matrix wrapping(matrixBuffer, 2, 2);
             r.matrix(m).matrix(wrapping);
         }},
        {"an ID, a text and tensors",
         [&](Channel& c) {
             c.sendID(0, 0, idOf({4, 5, 6}));
             c.sendString(0, 0, std::string("Rayleigh"));
             c.sendDTensor2(0, 0, t2);
             c.sendDTensor4(0, 0, t4);
         },
         [&](RecordIO& r) {
             ID ids = idOf({4, 5, 6});
             std::string text = "Rayleigh";
             // Each chained item is a channel record of its own, so the order of the chain must
             // match the order of the four sends above.
             r.id(ids).string(text).tensor(t2).tensor(t4);
         }},
        {"a count, then a vector of that size",
         [](Channel& c) {
             c.sendVector(0, 0, vectorOf({4.0}));
             c.sendVector(0, 0, vectorOf({1.0, 2.0, 3.0, 4.0}));
         },
         [](RecordIO& r) {
             Vector v = vectorOf({1.0, 2.0, 3.0, 4.0});
             int n = v.size();
             // The count goes first because a reader needs it to size its vector. On sending, n
             // must equal v.size(), 4 here, or the item fails.
             r.doubles(Wrap::no, n).sized(v, n);
         }},
        {"a part's tags, then the part's own record",
         [](Channel& c) {
             c.sendID(0, 0, idOf({probeClass, 21}));
             c.sendVector(0, 0, vectorOf({5.0, 0.75, 2.0}));
         },
         [](RecordIO& r) {
             // The part is held as a Probe, the type a holder knows, yet its bytes must be those
             // of the derived class's record: {5.0, 0.75, 2.0}.
             std::unique_ptr<Probe> part = std::make_unique<RecordedProbe<false>>(5, 0.75, 2);
             part->setDbTag(21);
             int classTag = part->getClassTag(), dbTag = part->getDbTag();
             // Sending needs no factory, since the part exists already. This one answers null, so
             // a send that relied on it would have no part to write.
             auto none = [](FEM_ObjectBroker&, int) -> Probe* { return nullptr; };
             r.ints(classTag, dbTag).part(part, classTag, dbTag, none, "no part\n");
         }},
    };
    for (const Case& c : cases) {
        const auto byHand = sent("hand.bin", c.hand);
        const auto byRecord = recorded("record.bin", c.record);
        // Two empty files would compare equal, so the reference has to be shown to hold something
        // first.
        EXPECT_FALSE(byHand.empty()) << c.name;
        EXPECT_EQ(byRecord, byHand) << c.name;
    }
}

TEST_F(RecordIOTest, ReadingRunsTheSameListBackIntoTheFields) {
    // A record as an earlier build wrote it.
    write([](Channel& c) {
        // Chosen to show the conversions: 2.9 is read by an int as 2, 0.25 by a bool as true, and
        // -1.5 is split into negative and magnitude 1.5.
        c.sendVector(0, 0, vectorOf({12.0, -0.5, 2.9, 0.25, 0.0, 3.0, 4.0, 5.0, 6.0, -1.5}));
        c.sendID(0, 0, idOf({13, 4, 2, 0, 21, 22, 23, 24, -5}));
        c.sendString(0, 0, std::string("mass"));
        // Sent as an owned Vector but read below with Wrap::yes, so the reader must accept either
        // kind whatever its own list says.
        c.sendVector(0, 0, vectorOf({3.0}));
        c.sendVector(0, 0, vectorOf({0.5, 1.5, 2.5}));
    });
    Fields f;
    Probe second{0, probeClass};
    int m = 0;
    // Both start opposite to what the ID holds for them (2 for raised, 0 for lowered), so a field
    // left unread fails the checks.
    bool raised = false, lowered = true;
    int ids[2] = {0, 0};
    std::string text = "stiffness";
    // Starts empty and takes its size from n. The chain must therefore read n, here 3, before it
    // reaches sized.
    Vector sized;
    int n = 0;
    std::array<int, 2> pair = {0, 0};
    int unsignedCount = 0;
    bool countNegative = false;
    EXPECT_EQ(received([&](RecordIO& r) {
                  EXPECT_TRUE(r.receiving());
                  r.doubles(Wrap::no, r.tag(f.owner), f.x, f.n, f.on, f.off, f.pair, f.more,
                            RecordIO::computed([] { return 0.0; },
                                               [&](double v) { f.negative = v < 0.0, f.magnitude = std::abs(v); }))
                      .ints(r.tag(second), m, raised, lowered, ids, pair,
                            RecordIO::computed([] { return 0; },
                                               [&](int v) { countNegative = v < 0, unsignedCount = std::abs(v); }))
                      .string(text)
                      .doubles(Wrap::yes, n)
                      .sized(sized, n);
              }),
              0);
    EXPECT_EQ(f.owner.getTag(), 12);
    EXPECT_EQ(f.x, -0.5);
    EXPECT_EQ(f.n, 2);
    EXPECT_TRUE(f.on);
    EXPECT_FALSE(f.off);
    EXPECT_EQ(f.pair[0], 3.0);
    EXPECT_EQ(f.pair[1], 4.0);
    EXPECT_EQ(f.more[0], 5.0);
    EXPECT_EQ(f.more[1], 6.0);
    EXPECT_TRUE(f.negative);
    EXPECT_EQ(f.magnitude, 1.5);
    EXPECT_EQ(second.getTag(), 13);
    EXPECT_EQ(m, 4);
    EXPECT_TRUE(raised);
    EXPECT_FALSE(lowered);
    EXPECT_EQ(ids[0], 21);
    EXPECT_EQ(ids[1], 22);
    EXPECT_EQ(pair[0], 23);
    EXPECT_EQ(pair[1], 24);
    EXPECT_TRUE(countNegative);
    EXPECT_EQ(unsignedCount, 5);
    EXPECT_EQ(text, "mass");
    ASSERT_EQ(sized.size(), 3);
    EXPECT_EQ(sized(0), 0.5);
    EXPECT_EQ(sized(2), 2.5);
}

TEST_F(RecordIOTest, DoublesInPlaceReadBackAtTheSizeTheReaderGave) {
    write([](Channel& c) {
        c.sendVector(0, 0, vectorOf({1.0, 2.0, 3.0, 4.0, 5.0}));
        c.sendVector(0, 0, vectorOf({6.0, 7.0, 8.0}));
    });
    // Spans keep the size they have here. Two and three places match the first Vector's five
    // entries, while x and shorter offer two places for the second Vector's three.
    double entries[2] = {0.0, 0.0};
    std::vector<double> list(3, 0.0), shorter(1, -1.0);
    double x = -1.0;
    testing::internal::CaptureStderr();
    int result = 0;
    {
        Serialization_input_Channel channel(file);
        RecordIO r(channel, the_serialize_broker, 0, 0, "Test: failed ");
        // as() names the item that follows it, and the name is appended to the record's failure
        // text: "Test: failed " and "second".
        r.doubles(Wrap::no, r.span(entries, 2), r.span(list)).as("second").doubles(Wrap::no, x, r.span(shorter));
        result = r.result();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(entries[0], 1.0);
    EXPECT_EQ(entries[1], 2.0);
    EXPECT_EQ(list, (std::vector<double>{3.0, 4.0, 5.0}));
    // The second Vector holds 3 entries where the reader gives room for 2.
    EXPECT_LT(result, 0);
    // The size is checked for the whole item before anything is stored, so x is untouched although
    // the Vector had an entry for it.
    EXPECT_EQ(x, -1.0);
    EXPECT_EQ(shorter, std::vector<double>{-1.0});
    EXPECT_NE(err.find("Test: failed second\n"), std::string::npos) << err;
}

TEST_F(RecordIOTest, ScalarsRoundAsTheRecordsOfEarlierBuildsDid) {
    // entry written, value an int field reads, value a bool field reads
    const struct {
        // An int drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2. A bool is true
        // for any entry other than zero and does not pass through int: 0.25 reads as 0 but as
        // true.
        double entry;
        int asInt;
        bool asBool;
    } rows[] = {{2.9, 2, true}, {-2.9, -2, true}, {0.25, 0, true}, {0.0, 0, false}, {-1.0, -1, true}};
    for (const auto& row : rows) {
        write([&](Channel& c) { c.sendVector(0, 0, vectorOf({row.entry, row.entry})); });
        int n = 99;
        // Starting from the opposite of the expected value, and n from 99, keeps a read that
        // stored nothing from passing.
        bool flag = !row.asBool;
        EXPECT_EQ(received([&](RecordIO& r) { r.doubles(Wrap::no, n, flag); }), 0);
        EXPECT_EQ(n, row.asInt) << row.entry;
        EXPECT_EQ(flag, row.asBool) << row.entry;
    }
}

TEST_F(RecordIOTest, TheFirstItemThatFailsStopsTheRecordWithItsMessage) {
    // The second Vector holds 3 entries where the reader lists 2.
    write([](Channel& c) {
        c.sendVector(0, 0, vectorOf({1.0, 2.0}));
        c.sendVector(0, 0, vectorOf({3.0, 4.0, 5.0}));
        c.sendString(0, 0, std::string("never read"));
    });
    double a = 0.0, b = 0.0, c = -1.0, d = -1.0;
    std::string text = "kept";
    testing::internal::CaptureStderr();
    int result = 0;
    {
        Serialization_input_Channel channel(file);
        RecordIO r(channel, the_serialize_broker, 0, 0, "WARNING Test::receiveSelf() - 7 failed to receive ");
        // The text is present in the file and could be read on its own account; it must stay
        // unread because the record has failed by then. Once an item fails, the later ones in the
        // chain do nothing.
        r.as("first Vector").doubles(Wrap::no, a, b).as("second Vector").doubles(Wrap::no, c, d).string(text);
        result = r.result();
        EXPECT_FALSE(r.ok());
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_LT(result, 0);
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, 2.0);
    EXPECT_EQ(c, -1.0) << "a refused item changes none of its fields";
    EXPECT_EQ(d, -1.0);
    EXPECT_EQ(text, "kept") << "items after a failure are not read";
    EXPECT_NE(err.find("WARNING Test::receiveSelf() - 7 failed to receive second Vector\n"), std::string::npos) << err;
    // The name of an item that succeeded must not turn up in the message, so each as() has to
    // replace the name before it.
    EXPECT_EQ(err.find("first Vector"), std::string::npos) << err;
}

TEST_F(RecordIOTest, CountsThatDoNotMatchOrDoNotFitAreRefused) {
    // An ID of 3 where the reader lists 2 integers.
    write([](Channel& c) { c.sendID(0, 0, idOf({1, 2, 3})); });
    int i = -1, j = -1;
    testing::internal::CaptureStderr();
    // ints follows the same rule as doubles: three integers for two fields refuse the whole item,
    // and neither i nor j takes the first value.
    EXPECT_LT(received([&](RecordIO& r) { r.as("tags").ints(i, j); }, "Test: failed to receive "), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(i, -1);
    EXPECT_EQ(j, -1);
    EXPECT_NE(err.find("Test: failed to receive tags\n"), std::string::npos) << err;

    // A count far beyond what the rest of the file holds: refused before any
    // storage is sized from it, and nothing more is read.
    const std::string damaged = path("damaged.bin");
    {
        Serialization_output_Channel out(damaged);
        // 1.0e9 still fits an int, so reading the count succeeds and the refusal has to come from
        // comparing it with the two doubles that follow.
        out.sendVector(0, 0, vectorOf({1.0e9}));
        out.sendVector(0, 0, vectorOf({1.0, 2.0}));
    }
    Serialization_input_Channel in(damaged);
    RecordIO r(in, the_serialize_broker, 0, 0, "Test: failed to receive ");
    int n = 0;
    // Holds one known entry, so the checks can tell that the vector was neither resized nor
    // overwritten.
    Vector v = vectorOf({7.0});
    testing::internal::CaptureStderr();
    r.doubles(Wrap::no, n).as("values").sized(v, n);
    err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(v.size(), 1);
    EXPECT_EQ(v(0), 7.0);
    EXPECT_NE(err.find("the file is damaged"), std::string::npos) << err;
    EXPECT_NE(err.find("Test: failed to receive values\n"), std::string::npos) << err;

    // A writer whose vector is not the size it announced sends no part of it.
    testing::internal::CaptureStderr();
    const auto written = sent("announced.bin", [](Channel& c) {
        RecordIO w(c, 0, 0, "Test: failed to send ");
        Vector three = vectorOf({1.0, 2.0, 3.0});
        // Three entries against an announced four. The check must come before the send, since a
        // vector already written under a wrong count could not be taken back; hence the file stays
        // empty.
        w.as("values").sized(three, 4);
        EXPECT_FALSE(w.ok());
    });
    err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(written.empty());
    EXPECT_NE(err.find("Test: failed to send values\n"), std::string::npos) << err;
}

TEST_F(RecordIOTest, APartIsKeptWhenOfTheRecordedClassAndMadeOtherwise) {
    write([](Channel& c) {
        c.sendID(0, 0, idOf({probeClass, 31}));
        c.sendVector(0, 0, vectorOf({6.0, 1.5, 4.0}));
    });
    int made = 0;
    // The factory returns a raw pointer that the slot's unique_ptr takes over, or null for a class
    // it does not know. made counts calls, including those that answer null.
    auto make = [&made](FEM_ObjectBroker&, int classTag) -> Probe* {
        ++made;
        return classTag == probeClass ? new RecordedProbe<false>(0) : nullptr;
    };
    auto readInto = [&](std::unique_ptr<Probe>& slot) {
        return received([&](RecordIO& r) {
            int classTag = 0, dbTag = 0;
            // The tags must come first: classTag decides whether the part in the slot can stay,
            // and dbTag is given to whichever part ends up there.
            r.ints(classTag, dbTag).part(slot, classTag, dbTag, make, "Holder: no part of the recorded class\n");
        });
    };
    const struct {
        const char* name;
        // Makes the slot's content before the read; the slot takes ownership of the returned
        // pointer. The second row's tag 2, value 9.0 and count 9 all differ from the record, so a
        // kept part must really be overwritten.
        std::function<Probe*()> before;
        int madeAnew;
    } rows[] = {{"empty slot", [] { return nullptr; }, 1},
                {"part of the recorded class", [] { return new RecordedProbe<false>(2, 9.0, 9); }, 0},
                {"part of another class", [] { return new Probe(2, otherClass); }, 1}};
    for (const auto& row : rows) {
        made = 0;
        std::unique_ptr<Probe> slot(row.before());
        // Kept for comparison and not owned. It is looked at again only when no part was made,
        // because a replaced part is gone by then.
        const Probe* kept = slot.get();
        ASSERT_EQ(readInto(slot), 0) << row.name;
        EXPECT_EQ(made, row.madeAnew) << row.name;
        if (row.madeAnew == 0) {
            EXPECT_EQ(slot.get(), kept) << row.name;
        }
        // The slot's type is Probe, so the cast shows that the third row's plain Probe was
        // replaced by the derived class, and gives access to value and count.
        auto* part = dynamic_cast<RecordedProbe<false>*>(slot.get());
        ASSERT_NE(part, nullptr) << row.name;
        EXPECT_EQ(part->getTag(), 6) << row.name;
        // 31 comes from the ID ahead of the part; the part's own three doubles do not carry it.
        EXPECT_EQ(part->getDbTag(), 31) << row.name;
        EXPECT_EQ(part->value, 1.5) << row.name;
        EXPECT_EQ(part->count, 4) << row.name;
    }

    // A class the broker cannot make.
    write([](Channel& c) {
        c.sendID(0, 0, idOf({otherClass + 1, 31}));
        c.sendVector(0, 0, vectorOf({6.0, 1.5, 4.0}));
    });
    std::unique_ptr<Probe> slot;
    testing::internal::CaptureStderr();
    int classTag = 0, dbTag = 0;
    int result = 0;
    {
        Serialization_input_Channel in(file);
        RecordIO r(in, the_serialize_broker, 0, 0, "Holder: failed ");
        r.ints(classTag, dbTag).part(slot, classTag, dbTag, make, "Holder: no part of the recorded class\n");
        result = r.result();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_LT(result, 0);
    EXPECT_EQ(slot, nullptr);
    // An exact match: the part item's own message is printed alone, without the record's "Holder:
    // failed " in front.
    EXPECT_EQ(err, "Holder: no part of the recorded class\n");
}

// A part made ahead of the items before its record: the later part item
// reads into it without making another, and one the broker cannot make
// fails the record before those items are read.
TEST_F(RecordIOTest, APartMadeAheadIsReadByTheLaterPartItem) {
    int made = 0;
    auto make = [&made](FEM_ObjectBroker&, int classTag) -> Probe* {
        ++made;
        return classTag == probeClass ? new RecordedProbe<false>(0) : nullptr;
    };
    // Writes and reads back one layout: the tags, a lone double, then the part's record. The
    // double stands between so that the tests can see whether reading went past makePart.
    auto readWith = [&](int recordedClass, std::unique_ptr<Probe>& slot, double& between) {
        write([&](Channel& c) {
            c.sendID(0, 0, idOf({recordedClass, 31}));
            c.sendVector(0, 0, vectorOf({2.5}));
            c.sendVector(0, 0, vectorOf({6.0, 1.5, 4.0}));
        });
        int result = 0;
        Serialization_input_Channel in(file);
        RecordIO r(in, the_serialize_broker, 0, 0, "Holder: failed ");
        int classTag = 0, dbTag = 0;
        // classTag has to be read before makePart uses it. makePart reads nothing of the part's
        // own record, which comes only after between.
        r.ints(classTag, dbTag)
            .makePart(slot, classTag, make, "Holder: no part of the recorded class\n")
            .doubles(Wrap::no, between)
            .part(slot, classTag, dbTag, make, "Holder: no part of the recorded class\n");
        result = r.result();
        return result;
    };
    // The slot starts with a part of another class, so makePart has to replace it. made then stays
    // at 1 because the later part item finds a part of the recorded class and keeps it.
    std::unique_ptr<Probe> slot = std::make_unique<Probe>(2, otherClass);
    double between = 0.0;
    EXPECT_EQ(readWith(probeClass, slot, between), 0);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(between, 2.5);
    auto* part = dynamic_cast<RecordedProbe<false>*>(slot.get());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->value, 1.5);
    EXPECT_EQ(part->getDbTag(), 31);

    made = 0;
    between = 0.0;
    std::unique_ptr<Probe> none;
    testing::internal::CaptureStderr();
    EXPECT_LT(readWith(otherClass + 1, none, between), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Holder: no part of the recorded class\n");
    // One call, which answered null. The part item at the end of the chain must not try the
    // factory again after makePart has failed.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(between, 0.0) << "the items after a part that cannot be made are not read";
}

TEST_F(RecordIOTest, RecordedClassesSendAndReadTheirRecordRoutine) {
    RecordedProbe<true> sentProbe(8, 2.5, 3);
    sentProbe.setDbTag(44);
    // ASSERT_EQ inside a lambda leaves the lambda and not the test, so the size check on the
    // content below is what stops the test after a failed send.
    write([&](Channel& c) { ASSERT_EQ(sentProbe.sendSelf(0, c), 0); });
    const auto content = bytes();
    // Two 32-bit integers, the count and the kind of Vector, then three 64-bit doubles: 8 + 24 =
    // 32 bytes.
    ASSERT_EQ(content.size(), 8u + 3u * 8u);
    ByteReader reader{content};
    EXPECT_EQ(reader.i32(), 3);
    EXPECT_EQ(reader.i32(), 0);  // an owned Vector
    EXPECT_EQ(reader.f64(), 8.0);
    EXPECT_EQ(reader.f64(), 2.5);
    EXPECT_EQ(reader.f64(), 3.0);

    // Both start at tag 0 and read the same file, so reading in place and reading into a copy must
    // give the same fields.
    RecordedProbe<true> intoCopy(0);
    RecordedProbe<false> inPlace(0);
    read([&](Channel& c) { ASSERT_EQ(intoCopy.receiveSelf(0, c, the_serialize_broker), 0); });
    read([&](Channel& c) { ASSERT_EQ(inPlace.receiveSelf(0, c, the_serialize_broker), 0); });
    // The two instantiations are unrelated types, so the loop reaches them through Probe, the base
    // they share.
    for (const Probe* p : {static_cast<const Probe*>(&intoCopy), static_cast<const Probe*>(&inPlace)})
        EXPECT_EQ(p->getTag(), 8);
    EXPECT_EQ(intoCopy.value, 2.5);
    EXPECT_EQ(intoCopy.count, 3);
    EXPECT_EQ(intoCopy.twice, 5.0) << "afterReceive runs on the record read";
    EXPECT_EQ(inPlace.twice, 5.0);
    EXPECT_EQ(intoCopy.failedReads + inPlace.failedReads, 0);
}

TEST_F(RecordIOTest, ARefusedRecordLeavesACopyReaderAsItWas) {
    // A record the class cannot work with: read into a copy and dropped, with
    // the class's message; the hook of a failed read is not run.
    write([](Channel& c) { c.sendVector(0, 0, vectorOf({9.0, -1.0, 5.0})); });
    // Tag, value and count all differ from the record's 9, -1.0 and 5, so any field that leaked
    // out of the copy would show.
    RecordedProbe<true> probe(4, 1.0, 2);
    testing::internal::CaptureStderr();
    read([&](Channel& c) { EXPECT_LT(probe.receiveSelf(0, c, the_serialize_broker), 0); });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "RecordedProbe: a negative value cannot be used\n");
    EXPECT_EQ(probe.getTag(), 4);
    EXPECT_EQ(probe.value, 1.0);
    EXPECT_EQ(probe.count, 2);
    EXPECT_EQ(probe.failedReads, 0);

    // A record the channel refuses (another size): the class's message and
    // the hook of a failed read.
    write([](Channel& c) { c.sendVector(0, 0, vectorOf({9.0, 1.0})); });
    testing::internal::CaptureStderr();
    {
        Serialization_input_Channel in(file);
        // Two entries where record() lists three: the channel refuses the size, and unusable() has
        // no complete record to judge.
        EXPECT_LT(probe.receiveSelf(0, in, the_serialize_broker), 0);
    }
    err = testing::internal::GetCapturedStderr();
    // A search and not an exact match, since the channel may print text of its own about the
    // refused size.
    EXPECT_NE(err.find("RecordedProbe::receiveSelf() - failed to receive data\n"), std::string::npos) << err;
    EXPECT_EQ(probe.failedReads, 1);
    EXPECT_EQ(probe.value, 1.0);
}

TEST_F(RecordIOTest, AClassWithoutARecordWritesAndReadsNothing) {
    // A plain Probe has no record routine, so this exercises the inherited sendSelf and
    // receiveSelf, which must report success without touching the channel. The read succeeds even
    // on an empty file.
    Probe silent(3, probeClass);
    write([&](Channel& c) { EXPECT_EQ(silent.sendSelf(0, c), 0); });
    EXPECT_TRUE(bytes().empty());
    read([&](Channel& c) { EXPECT_EQ(silent.receiveSelf(0, c, the_serialize_broker), 0); });
    EXPECT_EQ(silent.getTag(), 3);
}
