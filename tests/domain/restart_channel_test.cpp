/*
 * Pins the byte layout that the serialization channels put on disk and the way the object broker
 * turns class tags into new objects. In most channel tests a lambda sends items through an output
 * channel into the fixture's file, then either a ByteReader walks the raw bytes or an input
 * channel receives the items in the same order. The stream holds no item names, so each receive
 * has to match its send in type and position. The broker tests work on the global
 * the_serialize_broker, so an entry registered there must be removed again.
 */
#include <gtest/gtest.h>

#include <cereal/details/helpers.hpp>

#include <functional>
#include <memory>

#include "domain/BeamLoads.h"
#include "domain/BrickSurfaceLoad.h"
#include "domain/Element.h"
#include "domain/ElementSelfWeight.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/LoadPattern.h"
#include "domain/MP_Constraint.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/TimeSeries.h"
#include "domain/patterns/ConstantSeries.h"
#include "domain/patterns/Domain_Reduction_Method_Force_HDF5_input.h"
#include "domain/patterns/Domain_Reduction_Method_HDF5_input.h"
#include "domain/patterns/EarthquakePattern.h"
#include "domain/patterns/ForceTimeHistory.h"
#include "domain/patterns/GroundMotion.h"
#include "domain/patterns/ImposedMotionSP.h"
#include "domain/patterns/PathSeries.h"
#include "domain/patterns/PathTimeSeries.h"
#include "domain/patterns/TimeSeriesIntegrator.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"
#include "restart_files.h"

namespace {

using ChannelTest = RestartFileTest;

Vector vec3(double a, double b, double c) {
    Vector v(3);
    v(0) = a;
    v(1) = b;
    v(2) = c;
    return v;
}

// The expected bytes are spelled out by hand instead of being read back through an input channel.
// An error made the same way in the writer and the reader would cancel out in a round trip, but it
// shows here.
TEST_F(ChannelTest, ItemsAreWrittenRawInTheirOrderWithoutPadding) {
    double wrapped[2] = {7.0, 8.0};
    Vector owned(3);
    owned(0) = 1.0;
    owned(1) = -2.0;
    owned(2) = 3.5;
    ID id(4);
    for (int i = 0; i < 4; ++i) id(i) = 10 + i;
    // Each value names its own place, for example m(1, 2) = 12, so a swap of rows and columns in
    // the file cannot go unnoticed.
    Matrix m(2, 3);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) m(r, c) = 10.0 * r + c;
    DTensor2 t2(3, 3, 0.0);
    // One nonzero entry off the diagonal tells the two index orders apart: (1, 2) lands at offset
    // 5, while a transposed layout would put it at offset 7.
    t2(1, 2) = 4.0;
    DTensor4 t4(3, 3, 3, 3, 0.0);
    write([&](Serialization_output_Channel& out) {
        EXPECT_EQ(out.sendVector(5, 6, owned), 0);
        EXPECT_EQ(out.sendVector(0, 0, Vector(wrapped, 2)), 0);
        EXPECT_EQ(out.sendVector(0, 0, Vector()), 0);
        EXPECT_EQ(out.sendID(0, 0, id), 0);
        EXPECT_EQ(out.sendMatrix(0, 0, m), 0);
        EXPECT_EQ(out.sendString(0, 0, std::string("dam")), 0);
        EXPECT_EQ(out.sendDTensor2(0, 0, t2), 0);
        EXPECT_EQ(out.sendDTensor4(0, 0, t4), 0);
    });
    const auto content = bytes();
    // One term per item: vectors take 4 + 4 bytes plus 8 per value (3 values give 32), the ID 8 +
    // 4 x 4, the matrix four ints plus 6 x 8, the text 8 + 3. The tensors take a 4-byte count, a
    // dimension and a stride of 4 bytes per index, then the values: 4 + 8 + 8 + 72 = 92 for the 3
    // x 3 one.
    EXPECT_EQ(content.size(), 32u + 24u + 8u + 24u + 64u + 11u + 92u + (4u + 32u + 648u));
    ByteReader r{content};
    EXPECT_EQ(r.i32(), 3);
    EXPECT_EQ(r.i32(), 0);  // owns its storage
    EXPECT_EQ(r.f64(), 1.0);
    EXPECT_EQ(r.f64(), -2.0);
    EXPECT_EQ(r.f64(), 3.5);
    EXPECT_EQ(r.i32(), 2);
    EXPECT_EQ(r.i32(), 1);  // wraps a caller's buffer
    EXPECT_EQ(r.f64(), 7.0);
    EXPECT_EQ(r.f64(), 8.0);
    EXPECT_EQ(r.i32(), 0);
    EXPECT_EQ(r.i32(), 0);
    // IDs and strings start with an 8-byte count, while vectors, matrices and tensors start with a
    // 4-byte one. Reading the wrong width would shift every later check.
    EXPECT_EQ(r.u64(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.i32(), 10 + i);
    EXPECT_EQ(r.i32(), 2);
    EXPECT_EQ(r.i32(), 3);
    EXPECT_EQ(r.i32(), 6);
    EXPECT_EQ(r.i32(), 0);
    // The six values therefore arrive as 0, 10, 1, 11, 2, 12.
    for (int c = 0; c < 3; ++c)  // column by column
        for (int row = 0; row < 2; ++row) EXPECT_EQ(r.f64(), 10.0 * row + c);
    EXPECT_EQ(r.u64(), 3u);
    // The text has no terminating zero, so its length comes from the count alone. ByteReader has
    // no call for text, hence the position is moved by hand.
    EXPECT_EQ(std::string(content.begin() + r.pos, content.begin() + r.pos + 3), "dam");
    r.pos += 3;
    EXPECT_EQ(r.i32(), 9);
    EXPECT_EQ(r.i32(), 3);
    EXPECT_EQ(r.i32(), 3);
    EXPECT_EQ(r.i32(), 1);  // stride of the last index first
    EXPECT_EQ(r.i32(), 3);
    for (int n = 0; n < 9; ++n) EXPECT_EQ(r.f64(), n == 5 ? 4.0 : 0.0);  // (1, 2) is value 1*3 + 2
    // The count is 3 x 3 x 3 x 3 = 81, followed by four dimensions and four strides. The 81 zeros
    // after them are not read here; the total size above accounts for their 648 bytes.
    EXPECT_EQ(r.i32(), 81);
    for (int q = 0; q < 4; ++q) EXPECT_EQ(r.i32(), 3);
    const int strides[4] = {1, 3, 9, 27};
    for (int stride : strides) EXPECT_EQ(r.i32(), stride);
}

// The shape in the file wins over the shape of the receiving object, provided a matrix or tensor
// already has the right number of values. IDs and strings take whatever length was stored.
TEST_F(ChannelTest, ReadingBackFollowsTheStoredShapes) {
    Matrix m(2, 3);
    for (int i = 0; i < 6; ++i) m.getData()[i] = i + 1.0;
    ID five(5);
    for (int i = 0; i < 5; ++i) five(i) = i * i;
    DTensor2 t(2, 4, 0.0);
    t(1, 3) = 9.0;
    write([&](Channel& out) {
        out.sendMatrix(0, 0, m);
        out.sendID(0, 0, five);
        out.sendID(0, 0, five);
        out.sendDTensor2(0, 0, t);
        out.sendString(0, 0, std::string());
    });
    read([&](Channel& in) {
        Matrix into(3, 2);
        ASSERT_EQ(in.receiveMatrix(0, 0, into), 0);
        EXPECT_EQ(into.rowCount(), 2);
        EXPECT_EQ(into.columnCount(), 3);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(into.getData()[i], i + 1.0);
        // The same five entries are read into an ID that is too short and one that is too long, so
        // both growing and shrinking are covered.
        ID small(2), large(9);
        ASSERT_EQ(in.receiveID(0, 0, small), 0);
        ASSERT_EQ(in.receiveID(0, 0, large), 0);
        EXPECT_EQ(small, five);
        EXPECT_EQ(large, five);
        DTensor2 square(4, 2, 0.0);  // same count, other shape
        ASSERT_EQ(in.receiveDTensor2(0, 0, square), 0);
        EXPECT_EQ(square.get_dim(0), 2);
        // Column 3 does not exist in the 4 x 2 shape the tensor started with, so this entry can
        // only be addressed correctly once the stored dimensions have been taken over.
        EXPECT_EQ(square(1, 3), 9.0);
        // The old content must be gone afterwards: an empty string is stored as a count of 0, and
        // the receive still has to clear the target.
        std::string text = "old";
        ASSERT_EQ(in.receiveString(0, 0, text), 0);
        EXPECT_TRUE(text.empty());
    });
}

TEST_F(ChannelTest, TensorsOfEveryRankAndWrappedVectorsComeBack) {
    DTensor1 t1(4, 0.0);
    DTensor3 t3(2, 3, 4, 0.0);
    DTensor4 t4(2, 2, 3, 1, 0.0);
    for (int n = 0; n < t1.get_size(); ++n) t1.data()[n] = n + 0.5;
    for (int n = 0; n < t3.get_size(); ++n) t3.data()[n] = -n;
    for (int n = 0; n < t4.get_size(); ++n) t4.data()[n] = 2.0 * n;
    write([&](Serialization_output_Channel& out) {
        out.sendDTensor1(0, 0, t1);
        out.sendDTensor3(0, 0, t3);
        out.sendDTensor4(0, 0, t4);
        out.sendVector(0, 0, vec3(1.0, 2.0, 3.0));
    });
    read([&](Serialization_input_Channel& in) {
        // The targets start out filled with 9.0, a value none of the sent tensors holds, so a
        // receive that returned 0 without storing anything would fail the checks below.
        DTensor1 r1(4, 9.0);
        DTensor3 r3(4, 3, 2, 9.0);  // same count, other shape
        DTensor4 r4(2, 2, 3, 1, 9.0);
        ASSERT_EQ(in.receiveDTensor1(0, 0, r1), 0);
        ASSERT_EQ(in.receiveDTensor3(0, 0, r3), 0);
        ASSERT_EQ(in.receiveDTensor4(0, 0, r4), 0);
        EXPECT_EQ(r1(3), 3.5);
        EXPECT_EQ(r3.get_dim(0), 2);
        EXPECT_EQ(r3.get_dim(2), 4);
        // This is the last of the 24 entries, n = 23, so both sides hold -23. Checking the last
        // entry shows that the whole block arrived.
        EXPECT_EQ(r3(1, 2, 3), t3(1, 2, 3));
        EXPECT_EQ(r4(1, 1, 2, 0), t4(1, 1, 2, 0));
        double buffer[3] = {0.0, 0.0, 0.0};
        // The file says the sent vector owned its storage, yet the receiver keeps its own buffer.
        // The values must go into that buffer, not into newly allocated memory.
        Vector wrapping(buffer, 3);  // stays a view of the caller's buffer
        ASSERT_EQ(in.receiveVector(0, 0, wrapping), 0);
        EXPECT_EQ(buffer[2], 3.0);
        EXPECT_EQ(wrapping.getData(), buffer);
    });
}

// A wrong size is reported on stderr and answered with -1, and the target keeps its size. Unlike
// an ID, a vector is not resized to fit, and a tensor must already hold the stored count.
TEST_F(ChannelTest, SizeMismatchesAreRefusedWithoutEndingTheRun) {
    Vector three(3);
    DTensor2 nine(3, 3, 1.0);
    Matrix twoByTwo(2, 2);
    write([&](Channel& out) {
        out.sendVector(0, 0, three);
        out.sendDTensor2(0, 0, nine);
        out.sendMatrix(0, 0, twoByTwo);
    });
    Serialization_input_Channel in(file);
    testing::internal::CaptureStderr();
    Vector four(4);
    EXPECT_EQ(in.receiveVector(0, 0, four), -1);
    // Only the 4-byte length has been consumed; the owning flag and the values are still ahead.
    // The channel now stands in the middle of a record and cannot simply go on to the next item.
    EXPECT_EQ(in.bytesLeft(), bytes().size() - 4);
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("Read Vector length      = 3"), std::string::npos);
    EXPECT_NE(messages.find("Allocated Vector length = 4"), std::string::npos);

    // A second channel starts again at the front of the file. The vector has to be received
    // properly first, because that is the only way to reach the tensor behind it.
    Serialization_input_Channel again(file);
    Vector skip(3);
    ASSERT_EQ(again.receiveVector(0, 0, skip), 0);
    testing::internal::CaptureStderr();
    // 6 x 6 asks for 36 values where the file announces 9.
    DTensor2 big(6, 6, 0.0);
    const auto before = again.bytesLeft();
    EXPECT_EQ(again.receiveDTensor2(0, 0, big), -1);
    EXPECT_EQ(before - again.bytesLeft(), 4u);  // only the count was read
    messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("Read DTensor2 dataCount      = 9"), std::string::npos);
    EXPECT_EQ(big.get_dim(0), 6);
}

TEST_F(ChannelTest, DamagedCountsAreRefusedBeforeAnythingIsAllocated) {
    // An ID announcing two billion entries, a text of 2^60 bytes, a matrix
    // whose shape does not hold its count.
    std::vector<unsigned char> content(8, 0);
    // The number still fits a 32-bit int, so a check for int overflow alone would let it pass. It
    // has to be compared with the bytes left in the file, which are none after the count.
    const std::uint64_t huge = 2000000000u;
    std::memcpy(content.data(), &huge, 8);
    writeBytes(file, content);
    testing::internal::CaptureStderr();
    {
        // The inner block destroys the channel before the file is overwritten with the next
        // damaged content.
        Serialization_input_Channel in(file);
        ID id;
        EXPECT_EQ(in.receiveID(0, 0, id), -1);
        EXPECT_EQ(id.size(), 0);
    }
    const std::uint64_t longText = std::uint64_t(1) << 60;
    std::memcpy(content.data(), &longText, 8);
    writeBytes(file, content);
    {
        Serialization_input_Channel in(file);
        std::string text;
        EXPECT_EQ(in.receiveString(0, 0, text), -1);
    }
    // Rows 3, columns 3, count 4, owning flag 0. All four announced values are present, so the
    // file is long enough and only the contradiction between 3 x 3 and 4 gives the damage away.
    const std::int32_t badMatrix[4] = {3, 3, 4, 0};
    std::vector<unsigned char> matrixBytes(sizeof badMatrix + 4 * sizeof(double), 0);
    std::memcpy(matrixBytes.data(), badMatrix, sizeof badMatrix);
    writeBytes(file, matrixBytes);
    {
        Serialization_input_Channel in(file);
        // The target holds exactly four values, so comparing the stored count with the target's
        // size would find nothing wrong.
        Matrix m(2, 2);
        EXPECT_EQ(in.receiveMatrix(0, 0, m), -1);
        EXPECT_EQ(m.rowCount(), 2);
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("damaged"), std::string::npos);
}

// Running out of bytes is an exception, not a -1: callers that only test return values will not
// see it. The empty ID leaves 8 bytes in the file, all consumed by the first receive, so the
// vector's 4-byte length finds 0 bytes.
TEST_F(ChannelTest, ReadingPastTheEndThrowsTheArchiveException) {
    write([](Channel& out) { out.sendID(0, 0, ID()); });
    Serialization_input_Channel in(file);
    ID empty;
    ASSERT_EQ(in.receiveID(0, 0, empty), 0);
    Vector v(1);
    try {
        in.receiveVector(0, 0, v);
        // Reached only when nothing was thrown. FAIL records the failure and returns from the
        // test, it does not throw into the catch below.
        FAIL() << "no exception";
    } catch (const cereal::Exception& e) {
        EXPECT_STREQ(e.what(), "Failed to read 4 bytes from input stream! Read 0");
    }
}

TEST_F(ChannelTest, ChannelsCountTheirTagsAndRefuseTheOtherDirection) {
    // The output channel comes first because it creates the file that the input channel then
    // opens. This order also gives the input channel the next tag.
    Serialization_output_Channel out(path("a.bin"));
    Serialization_input_Channel in(path("a.bin"));
    EXPECT_EQ(in.getTag(), out.getTag() + 1);
    testing::internal::CaptureStderr();
    Vector v(1);
    EXPECT_EQ(in.sendVector(0, 0, v), -1);
    EXPECT_EQ(out.receiveVector(0, 0, v), -1);
    // The text is compared whole, so both refusals must print exactly these lines, in call order,
    // and nothing else.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Serialization_Channel::::sendVector should not be called!\nsubclass responsibility!\n"
              "Serialization_Channel::::receiveVector should not be called!\nsubclass responsibility!\n");
    EXPECT_EQ(out.isDatastore(), 0);
    EXPECT_EQ(out.getDbTag(), 0);
}

// Sending an object this way writes 8 bytes and none of its contents. The receiver must already
// exist with the right class; only its database tag is filled in.
TEST_F(ChannelTest, AnObjectTravelsAsItsClassTagAndDatabaseTag) {
    NodalLoad sent(NodalLoad::classTag);
    sent.setDbTag(42);
    write([&](Channel& out) { EXPECT_EQ(out.sendObj(0, sent), 0); });
    EXPECT_EQ(bytes().size(), 8u);
    NodalLoad received(NodalLoad::classTag);
    read([&](Channel& in) { EXPECT_EQ(in.receiveObj(0, received, the_serialize_broker), 0); });
    EXPECT_EQ(received.getDbTag(), 42);
}

// ---------------------------------------------------------------- the broker

template <class T>
int classOf(T* made) {
    // Takes ownership, so the object is deleted once its tag has been read. A null pointer gives
    // -999, which fails the caller's comparison instead of crashing the test.
    std::unique_ptr<T> owned(made);
    return owned ? owned->getClassTag() : -999;
}

// The tag is asked of the object that was made, through the base pointer the broker returns. An
// entry that builds the wrong class for its tag is therefore caught.
TEST(ObjectBroker, EveryModelEntryMakesAnObjectOfItsClassTag) {
    FEM_ObjectBroker& broker = the_serialize_broker;
    EXPECT_EQ(classOf(broker.getNewNode(Node::classTag)), Node::classTag);
    for (int tag : {SP_Constraint::classTag, ImposedMotionSP::classTag}) EXPECT_EQ(classOf(broker.getNewSP(tag)), tag);
    EXPECT_EQ(classOf(broker.getNewMP(MP_Constraint::classTag)), MP_Constraint::classTag);
    EXPECT_EQ(classOf(broker.getNewNodalLoad(NodalLoad::classTag)), NodalLoad::classTag);
    for (int tag : {Beam3dUniformLoad::classTag, Beam3dPointLoad::classTag, BrickSurfaceLoad::classTag,
                    BrickSurfaceLoad_from_Contact_Pore_Pressure::classTag, ElementSelfWeight::classTag})
        EXPECT_EQ(classOf(broker.getNewElementalLoad(tag)), tag);
    for (int tag : {LoadPattern::classTag, UniformExcitation::classTag, MultiSupportPattern::classTag,
                    Linear_Force_TimeHistory::classTag, PathSeries_Force_TimeHistory::classTag,
                    PathTimeSeries_Force_TimeHistory::classTag, Domain_Reduction_Method_HDF5_input::classTag,
                    Domain_Reduction_Method_Force_HDF5_input::classTag})
        EXPECT_EQ(classOf(broker.getNewLoadPattern(tag)), tag);
    for (int tag : {LinearSeries::classTag, PathTimeSeries::classTag, PathSeries::classTag,
                    ConstantSeries::classTag})
        EXPECT_EQ(classOf(broker.getNewTimeSeries(tag)), tag);
    EXPECT_EQ(classOf(broker.getNewGroundMotion(GroundMotion::classTag)), GroundMotion::classTag);
    EXPECT_EQ(classOf(broker.getNewTimeSeriesIntegrator(TrapezoidalTimeSeriesIntegrator::classTag)),
              TrapezoidalTimeSeriesIntegrator::classTag);
    // The series the broker makes for factor series carry the factor 1.
    std::unique_ptr<TimeSeries> linear(broker.getNewTimeSeries(LinearSeries::classTag));
    EXPECT_EQ(linear->getFactor(2.5), 2.5);
}

// An unknown tag is no fatal error: the broker prints one line and returns null, so callers have
// to test the pointer.
TEST(ObjectBroker, TagsWithoutEntriesAreReportedAndGiveNothing) {
    FEM_ObjectBroker& broker = the_serialize_broker;
    struct Case {
        // Returns true when the broker gave null. The call is wrapped so that it runs inside the
        // capture of the loop below and not while the table is built.
        std::function<bool()> makesNothing;
        const char* message;
    };
    const Case cases[] = {
        {[&] { return broker.getNewElement(6) == nullptr; },
         "FEM_ObjectBroker::getNewElement -  - no Element type exists for class tag 6\n"},
        {[&] { return broker.getNewElement(11) == nullptr; },
         "FEM_ObjectBroker::getNewElement -  - no Element type exists for class tag 11\n"},
        {[&] { return broker.getNewNode(2) == nullptr; },
         "FEM_ObjectBroker::getNewNode -  - no Node type exists for class tag 2\n"},
        {[&] { return broker.getNewLoadPattern(99) == nullptr; },
         "FEM_ObjectBroker::getPtrLoadPattern -  - no Load type exists for class tag 99\n"},
        {[&] { return broker.getNewTimeSeries(2) == nullptr; },
         "FEM_ObjectBroker::getPtrTimeSeries -  - no Load type exists for class tag 2\n"},
        {[&] { return broker.getNewNDMaterialLT(4006) == nullptr; },
         "FEM_ObjectBroker::getNewNDMaterialLT -  - no NDMaterialLT type exists for class tag 4006\n"},
        {[&] { return broker.getPtrNewVector(2, 5) == nullptr; },
         "FEM_ObjectBroker::getPtrNewVector -  - no Vector type exists for class tag 2\n"},
        {[&] { return broker.getNewLinearSolver() == nullptr && broker.getNewDomainSolver() == nullptr; }, ""},
    };
    for (const Case& c : cases) {
        // Each case gets its own capture, so a message is matched with the call that caused it.
        // The solver case expects an empty text: there null comes back silently.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(c.makesNothing());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
    // For vectors the second argument is the size, so tag 1 with 5 gives five zeros.
    std::unique_ptr<Vector> zeros(broker.getPtrNewVector(1, 5));
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(zeros->size(), 5);
    EXPECT_EQ(zeros->Norm(), 0.0);
}

// An element class of another library enters the broker by registering. It
// takes a truss's class tag, which no class of this program takes.
constexpr int otherLibraryClass = 88;
// The smallest element that can be instantiated: the overrides have no nodes, no DOFs and no
// stiffness, since only the class tag handed to the base matters here.
struct RegisteredElement : Element {
    RegisteredElement() : Element(0, otherLibraryClass) {}
    int getNumExternalNodes() const override { return 0; }
    const ID& getExternalNodes() override { return none; }
    Node** getNodePtrs() override { return nullptr; }
    int getNumDOF() override { return 0; }
    const ID& getDofList() override { return none; }
    int revertToLastCommit() override { return 0; }
    const Matrix& getTangentStiff() override { return empty; }
    const Matrix& getInitialStiff() override { return empty; }
    void zeroLoad() override {}
    int addLoad(ElementalLoad*, double) override { return 0; }
    int addInertiaLoadToUnbalance(const Vector&) override { return 0; }
    const Vector& getResistingForce() override { return force; }
    // The accessors return references, so what they refer to has to live as long as the element.
    ID none;
    Matrix empty;
    Vector force;
};

TEST(ObjectBroker, RegisteredEntriesAreMadeByTheirClassTag) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(the_serialize_broker.getNewElement(otherLibraryClass), nullptr);
    testing::internal::GetCapturedStderr();
    // The entry is a function that makes a new object per call; whoever asks the broker owns the
    // result.
    ASSERT_TRUE(BrokerEntries<Element>::add(otherLibraryClass, []() -> Element* { return new RegisteredElement(); }));
    // A second entry for the same tag is refused and the first one stays. The next line proves it,
    // as this maker would have returned null.
    EXPECT_FALSE(BrokerEntries<Element>::add(otherLibraryClass, []() -> Element* { return nullptr; }));
    EXPECT_EQ(classOf(the_serialize_broker.getNewElement(otherLibraryClass)), otherLibraryClass);
    // The entries outlive the test. Left in place, this one would break the null check at the top
    // when the test runs again in the same process.
    BrokerEntries<Element>::remove(otherLibraryClass);
}

}  // namespace
