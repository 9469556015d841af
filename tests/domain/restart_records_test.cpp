/*
 * Checks that domain objects survive a restart: nodes, constraints, loads, time series, ground
 * motions and load patterns. An object writes its record with sendSelf, an empty object, in most
 * cases made by the broker from its class tag, reads it with receiveSelf, and then either getters
 * or a second record are compared. A few tests also walk the raw bytes to pin the layout, or
 * damage a header to see it refused. The fixture's read helper adds a check that the receiver used
 * every byte, so a record and its reader must change together.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

#include "../numerics/TestValues.h"
#include "domain/BeamLoads.h"
#include "domain/BrickSurfaceLoad.h"
#include "domain/ElementSelfWeight.h"
#include "domain/LoadPattern.h"
#include "domain/MP_Constraint.h"
#include "domain/NodalLoad.h"
#include "domain/Node.h"
#include "domain/SP_Constraint.h"
#include "domain/patterns/ConstantSeries.h"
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

// The size is asserted first so that the loop never indexes past a shorter vector. A failed
// assertion leaves only this function, and the calling test goes on.
void expectVector(const Vector& actual, const Vector& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (int i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(actual(i), expected(i)) << what << " entry " << i;
}

// Records written from an object and from its restored twin must be the same
// bytes: whatever the record carries came back.
class RecordTest : public RestartFileTest {
protected:
    template <class T>
    std::vector<unsigned char> recordOf(T& object) {
        // A separate file is used because the fixture's own file still holds the sender's record,
        // with which callers compare the result.
        const std::string other = path("again.bin");
        {
            // The block ends the channel's life, and so completes the file, before the bytes are
            // read back.
            Serialization_output_Channel out(other);
            EXPECT_EQ(object.sendSelf(0, out), 0);
        }
        return bytesOf(other);
    }

    // Sends an object, receives it into fresh and returns that one for further checks. Comparing
    // the two records also covers stored items that have no getter; what a record leaves out is
    // not noticed here. Made may be a derived class, so callers can cast the broker's base pointer
    // and then use the getters of the class itself.
    template <class T, class Made>
    std::unique_ptr<Made> restore(T& sent, Made* fresh) {
        // Ownership is taken at once, so the fresh object is freed however the function is left.
        std::unique_ptr<Made> received(fresh);
        roundTrip(sent, *received);
        EXPECT_EQ(recordOf(*received), bytes()) << "the restored object writes another record";
        return received;
    }
};

// ---------------------------------------------------------------- nodes

// A 3-DOF node with displacements, velocities, accelerations, mass, both
// unbalanced loads and the energy vector, on subdomains {0, 1, 1}.
std::unique_ptr<Node> busyNode() {
    auto node = std::make_unique<Node>(7, 3, 1.0, 2.0, 3.0);
    node->setTrialDisp(vec({0.1, 0.2, 0.3}));
    node->setTrialVel(vec({1.0, 2.0, 3.0}));
    node->setTrialAccel(vec({-1.0, -2.0, -3.0}));
    // Distinct values on and off the diagonal, 4 and 1, make it visible that the record divides
    // the whole matrix and not just its diagonal.
    Matrix mass(3, 3);
    for (int i = 0; i < 3; ++i) mass(i, i) = 4.0;
    mass(0, 1) = mass(1, 0) = 1.0;
    node->setMass(mass);
    node->addUnbalancedLoad(vec({5.0, 0.0, -5.0}), 1.0);
    // Everything set so far becomes committed state. The order matters: the record carries
    // committed values, so a commit after the next line would store 9.0 as displacement.
    node->commitState();
    node->setTrialDisp(vec({9.0, 9.0, 9.0}));  // trial state is not part of the record
    // The list is sized before entries are marked. Three slots with 1 and 2 marked give {0, 1, 1},
    // hence two subdomains sharing the node.
    node->resetAssociatedSubDomian(3);
    node->addAssociatedSubDomian(1);
    node->addAssociatedSubDomian(2);
    return node;
}

TEST_F(RecordTest, NodeRecordHoldsItsItemsInOrder) {
    auto node = busyNode();
    write([&](Channel& out) { ASSERT_EQ(node->sendSelf(0, out), 0); });
    const auto content = bytes();
    // Header 8 + 80, coordinates 8 + 24, three kinematic vectors 3 x 32, mass
    // 16 + 72, two loads 2 x 32, energy 16, size ID 12, subdomain ID 8 + 12,
    // damping 16.
    EXPECT_EQ(content.size(), 88u + 32u + 96u + 88u + 64u + 16u + 12u + 20u + 16u);
    ByteReader r{content};
    ASSERT_EQ(r.u64(), 20u);
    // Entry 0 is the tag and entry 1 the DOF count. Entry 11 holds the mass and stiffness status
    // plus one, so the 0 here stands for -1. Compared with the fresh node in the next test,
    // entries 2, 3, 4, 6 and 8 are 0 instead of 1, matching the five vectors that only this record
    // contains.
    const int expectedHeader[20] = {7, 3, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    for (int e : expectedHeader) EXPECT_EQ(r.i32(), e);
    r.pos += 32;                  // coordinates
    EXPECT_EQ(r.i32(), 3);        // committed displacement, a view into the node's block
    EXPECT_EQ(r.i32(), 1);
    EXPECT_EQ(r.f64(), 0.1);
    // An absolute jump over header, coordinates and three kinematic vectors, 216 bytes in all,
    // since only the first displacement value was read. The mass then gives 4 / 2 = 2.0 and 1 / 2
    // = 0.5.
    r.pos = 88 + 32 + 96;         // mass, halved for the two subdomains
    EXPECT_EQ(r.i32(), 3);
    EXPECT_EQ(r.i32(), 3);
    EXPECT_EQ(r.i32(), 9);
    EXPECT_EQ(r.i32(), 0);
    EXPECT_EQ(r.f64(), 2.0);
    EXPECT_EQ(r.f64(), 0.5);
}

// A node just added holds a zero mass and an energy vector of its own, though
// neither is stored until used: its record carries both, and every vector and
// matrix in it is marked as owning its storage, as a record of any node does.
TEST_F(RecordTest, FreshNodeRecordCarriesItsZeroMassAndEnergy) {
    Node node(4, 3, 1.5, -2.0, 0.25);
    write([&](Channel& out) { ASSERT_EQ(node.sendSelf(0, out), 0); });
    const auto content = bytes();
    // Header 8 + 80, coordinates 8 + 24, mass 16 + 72, energy 8 + 8, size ID
    // 8 + 4, subdomain ID 8 + 4, damping 8 + 8.
    ASSERT_EQ(content.size(), 88u + 32u + 88u + 16u + 12u + 12u + 16u);
    ByteReader r{content};
    ASSERT_EQ(r.u64(), 20u);
    // Five entries are 1 here, and the record is shorter by the three kinematic and two load
    // vectors, 96 + 64 bytes. With the shorter subdomain list (12 bytes instead of 20) that makes
    // 264 bytes against 432 for the busy node.
    const int expectedHeader[20] = {4, 3, 1, 1, 1, 0, 1, 3, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    for (int e : expectedHeader) EXPECT_EQ(r.i32(), e);
    EXPECT_EQ(r.i32(), 3);  // coordinates: size, owning flag, values
    EXPECT_EQ(r.i32(), 0);
    EXPECT_EQ(r.f64(), 1.5);
    EXPECT_EQ(r.f64(), -2.0);
    EXPECT_EQ(r.f64(), 0.25);
    EXPECT_EQ(r.i32(), 3);  // mass: rows, columns, count, owning flag, nine zeros
    EXPECT_EQ(r.i32(), 3);
    EXPECT_EQ(r.i32(), 9);
    EXPECT_EQ(r.i32(), 0);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r.f64(), 0.0);
    EXPECT_EQ(r.i32(), 1);  // energy
    EXPECT_EQ(r.i32(), 0);
    EXPECT_EQ(r.f64(), 0.0);
    // The record must also be readable: the receiver has to rebuild the node without the vectors
    // that were not sent. The local copy of the bytes is unaffected when the file is written
    // again.
    restore(node, new Node(Node::classTag));
}

TEST_F(RecordTest, NodeComesBackWithItsCommittedState) {
    auto node = busyNode();
    // The columns of R are set up before an entry is written. With 0.5 at (1, 1), the product with
    // (1, 2) checked below is (0, 0.5 x 2, 0) = (0, 1, 0).
    node->setNumColR(2);
    node->setR(1, 1, 0.5);
    // Reaction, locations, DRM status and damping are added after the commit and still travel, so
    // only the kinematic trial values are lost.
    node->addReactionForce(vec({1.0, 1.0, 1.0}), 2.0);
    node->add_location(5);
    node->add_location(2);
    node->setDRMNodeStatus(true);
    node->setDampingFactor(0.3);
    std::unique_ptr<Node> back(the_serialize_broker.getNewNode(Node::classTag));
    roundTrip(*node, *back);

    EXPECT_EQ(back->getTag(), 7);
    EXPECT_EQ(back->getNumberDOF(), 3);
    expectVector(back->getCrds(), vec({1.0, 2.0, 3.0}), "coordinates");
    expectVector(back->getDisp(), vec({0.1, 0.2, 0.3}), "displacement");
    // The sender's trial displacement was 9.0. After a restart the trial equals the committed
    // state, which is also why the increment is zero.
    expectVector(back->getTrialDisp(), vec({0.1, 0.2, 0.3}), "trial displacement");
    expectVector(back->getIncrDisp(), vec({0.0, 0.0, 0.0}), "increment");
    expectVector(back->getTrialVel(), vec({1.0, 2.0, 3.0}), "velocity");
    expectVector(back->getTrialAccel(), vec({-1.0, -2.0, -3.0}), "acceleration");
    // The restored mass is the share of one subdomain, half the sender's 4.0, while the loads
    // below come back undivided.
    EXPECT_DOUBLE_EQ(back->getMass()(0, 0), 2.0);
    EXPECT_DOUBLE_EQ(back->getMass()(1, 0), 0.5);
    expectVector(back->getUnbalancedLoad(), vec({5.0, 0.0, -5.0}), "unbalanced load");
    expectVector(back->getCommittedUnbalancedLoad(), vec({5.0, 0.0, -5.0}), "committed load");
    expectVector(back->getReaction(), vec({2.0, 2.0, 2.0}), "reaction");
    expectVector(back->getRV(vec({1.0, 2.0})), vec({0.0, 1.0, 0.0}), "R v");
    // The order of insertion is kept; the list is not sorted.
    EXPECT_EQ(back->get_locations(), (std::vector<int>{5, 2}));
    EXPECT_TRUE(back->getDRMNodeStatus());
    EXPECT_DOUBLE_EQ(back->getDamping_Coefficient(), 0.3);
    EXPECT_EQ(back->getAssociatedSubDomian(), ids({0, 1, 1}));
}

// A node of a stochastic model comes back with its polynomial-chaos terms and
// its nodal matrix status (2: no nodal matrix to form), which its elements and
// the analysis read.
TEST_F(RecordTest, PolynomialChaosNodeKeepsItsTermsAndStatus) {
    // 12 DOFs with 4 terms: the term count has to divide the DOF count, otherwise the receiver
    // refuses the header.
    Node node(5, 12, 4, 0.0, 0.0, 1.0);
    node.setNodal_mass_stiffness_status(2);
    std::unique_ptr<Node> back(the_serialize_broker.getNewNode(Node::classTag));
    roundTrip(node, *back);
    EXPECT_EQ(back->getNumberDOF(), 12);
    EXPECT_EQ(back->getPolynomial_Chaos_Terms(), 4);
    EXPECT_EQ(back->getNodal_mass_stiffness_status(), 2);
}

// The penalty springs of imposed motions come back with the node, so a
// restored model resists the springs' forces as before.
TEST_F(RecordTest, NodeKeepsItsPenaltySprings) {
    Node node(6, 6, 2, 0.0, 0.0, 1.0);
    // The two springs differ in stiffness and in DOF, so a mix-up of values or positions shows in
    // the matrix below. The restored 6 x 6 matrix holds 1e9 at (1, 1), 2.5e8 at (4, 4) and zero
    // everywhere else.
    node.addNodalPenaltyStiffness(1e9, 1);
    node.addNodalPenaltyStiffness(2.5e8, 4);
    std::unique_ptr<Node> back(the_serialize_broker.getNewNode(Node::classTag));
    roundTrip(node, *back);
    // The file still holds the sender's record at this point, because recordOf writes to another
    // one.
    EXPECT_EQ(recordOf(*back), bytes());
    const Matrix& K = back->getStiffness();
    ASSERT_EQ(K.rowCount(), 6);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            EXPECT_DOUBLE_EQ(K(i, j), i != j ? 0.0 : i == 1 ? 1e9 : i == 4 ? 2.5e8 : 0.0) << i << "," << j;
    EXPECT_EQ(back->getNodal_mass_stiffness_status(), 0);
}

TEST_F(RecordTest, NodeWithoutKinematicsStaysWithout) {
    Node plain(3, 2, 0.0, 0.0, 0.0);
    write([&](Channel& out) { ASSERT_EQ(plain.sendSelf(0, out), 0); });
    // The braces matter. ByteReader keeps a reference, and brace initialisation of this plain
    // struct extends the life of the temporary to that of r.
    ByteReader r{bytes()};
    // Skips the 8-byte count and two 4-byte entries to reach header entry 2, the displacement
    // mark, where 1 means that no vector follows.
    r.pos = 8 + 2 * 4;
    EXPECT_EQ(r.i32(), 1);  // no displacements
    std::unique_ptr<Node> back(the_serialize_broker.getNewNode(Node::classTag));
    read([&](Channel& in) { ASSERT_EQ(back->receiveSelf(0, in, the_serialize_broker), 0); });
    // The bytes match only if the restored node has not gained zero vectors on the way.
    EXPECT_EQ(recordOf(*back), bytes());
}

// The sizes must be checked against the file before memory is requested. Each file holds nothing
// but a header, so a receiver that believed it would try a huge allocation or run into the end of
// the file, where the channel throws instead of returning -1.
TEST_F(RecordTest, HeadersAnnouncingSizesBeyondTheFileAreRefused) {
    ID nodeHeader(20);
    nodeHeader(1) = 1 << 30;  // DOFs: a mass of 2^60 entries
    ID mpHeader(9);
    // The product of the two is about 4.6e18, which overflows 32-bit arithmetic, so the size check
    // has to calculate in a wider type.
    mpHeader(3) = mpHeader(4) = 2147483647;
    for (const ID* header : {&nodeHeader, &mpHeader}) {
        write([&](Channel& out) { out.sendID(0, 0, *header); });
        Serialization_input_Channel in(file);
        testing::internal::CaptureStderr();
        // The address tells which header was written and thus which class has to read it.
        if (header == &nodeHeader) {
            std::unique_ptr<Node> node(the_serialize_broker.getNewNode(Node::classTag));
            EXPECT_EQ(node->receiveSelf(0, in, the_serialize_broker), -1);
            EXPECT_NE(testing::internal::GetCapturedStderr().find("announces sizes it cannot hold"), std::string::npos);
        } else {
            std::unique_ptr<MP_Constraint> mp(the_serialize_broker.getNewMP(MP_Constraint::classTag));
            EXPECT_EQ(mp->receiveSelf(0, in, the_serialize_broker), -1);
            EXPECT_NE(testing::internal::GetCapturedStderr().find("error receiving ID data"), std::string::npos);
        }
    }
}

// A header mark out of the values a node writes (a damaged file) refuses the
// record as it is read, naming the node and the mark, and leaves the node as
// it was: the analysis would otherwise meet it at its first step (a status
// out of range ends the run there).
TEST_F(RecordTest, NodeHeaderMarksOutOfRangeAreRefused) {
    auto node = busyNode();
    write([&](Channel& out) { ASSERT_EQ(node->sendSelf(0, out), 0); });
    // Kept in memory because the file is overwritten for each case. Every case starts from this
    // intact record, so exactly one entry is wrong at a time.
    const std::vector<unsigned char> sent = bytes();
    const struct {
        int entry;
        int value;
        const char* named;
    } cases[] = {
        {11, 33554432, "holds 33554431 as its mass and stiffness status, which is not one of -1 to 2"},
        {11, -1, "holds -2 as its mass and stiffness status"},
        {2, 2, "holds 2 as its displacement mark"},
        {5, -1, "holds -1 as its mass mark"},
        {14, 7, "holds 7 as its DOF group mark"},
        {17, 2, "holds 2 as its reaction mark"},
        {19, 3, "holds 3 as its DRM status"},
        {10, 2, "holds 2 as its polynomial-chaos term count, which is neither 0 nor a divisor of its 3 DOFs"},
        {10, -3, "holds -3 as its polynomial-chaos term count"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("header entry " + std::to_string(c.entry) + " = " + std::to_string(c.value));
        std::vector<unsigned char> damaged = sent;
        const std::int32_t value = c.value;
        // Entry n of the header begins at byte 8 + 4n, behind the 8-byte count; for the status,
        // entry 11, that is byte 52.
        std::memcpy(damaged.data() + 8 + 4 * c.entry, &value, sizeof value);
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
        }
        std::unique_ptr<Node> back(the_serialize_broker.getNewNode(Node::classTag));
        Serialization_input_Channel in(file);
        testing::internal::CaptureStderr();
        EXPECT_LT(back->receiveSelf(0, in, the_serialize_broker), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("the record of node 7 " + std::string(c.named)), std::string::npos) << said;
        // -1 is the status and a tag other than 7 the sign of a node that took nothing over. The
        // receiver must therefore check the whole header before it stores any of it.
        EXPECT_EQ(back->getNodal_mass_stiffness_status(), -1);
        EXPECT_NE(back->getTag(), 7) << "the node took the refused record";
    }
}

// Copying differs from a restart record: the copy keeps the trial displacement 9.0 next to the
// committed 0.1, but it drops reaction and damping, and the mass too unless the second argument
// asks for it.
TEST_F(RecordTest, NodeCopyLeavesMassReactionAndDampingBehind) {
    auto node = busyNode();
    node->addReactionForce(vec({1.0, 1.0, 1.0}), 1.0);
    node->setDampingFactor(0.2);
    Node copy(*node, false);
    EXPECT_EQ(copy.getTag(), 7);
    expectVector(copy.getTrialDisp(), vec({9.0, 9.0, 9.0}), "trial displacement");
    expectVector(copy.getDisp(), vec({0.1, 0.2, 0.3}), "committed displacement");
    expectVector(copy.getTrialAccel(), vec({-1.0, -2.0, -3.0}), "acceleration");
    expectVector(copy.getUnbalancedLoad(), vec({5.0, 0.0, -5.0}), "load");
    EXPECT_EQ(copy.getMass()(0, 0), 0.0);
    expectVector(copy.getReaction(), vec({0.0, 0.0, 0.0}), "reaction");
    EXPECT_EQ(copy.getDamping_Coefficient(), 0.0);
    Node withMass(*node, true);
    // The copy has the full 4.0. Dividing the mass among subdomains happens only in the record.
    EXPECT_EQ(withMass.getMass()(0, 0), 4.0);
}

// ---------------------------------------------------------------- constraints and loads

TEST_F(RecordTest, ConstraintsComeBackWithTheirValuesAndCounter) {
    SP_Constraint sp(0, 4, 2, 2.0, false);
    // Applying the factor first makes the current value differ from the reference value 2.0, so
    // the getValue check below can tell which of them was restored.
    sp.applyConstraint(0.5);
    sp.setLoadPatternTag(9);
    // Taken before the second constraint exists. Making it in the broker and filling it from the
    // record must leave the shared counter where it was, or constraints created after a restart
    // would get other tags.
    const int counter = SP_Constraint::getNextTag();
    std::unique_ptr<SP_Constraint> back(the_serialize_broker.getNewSP(SP_Constraint::classTag));
    roundTrip(sp, *back);
    EXPECT_EQ(back->getTag(), sp.getTag());
    EXPECT_EQ(back->getNodeTag(), 4);
    EXPECT_EQ(back->getDOF_Number(), 2);
    EXPECT_DOUBLE_EQ(back->getValue(), 2.0);  // the reference value until the next application
    back->applyConstraint(0.25);
    // The restored reference value times the new factor: 2.0 x 0.25.
    EXPECT_DOUBLE_EQ(back->getValue(), 0.5);
    EXPECT_EQ(back->getLoadPatternTag(), 9);
    EXPECT_EQ(SP_Constraint::getNextTag(), counter);

    // Couples DOF 0 of node 2 to DOF 0 of node 1 through a 1 x 1 identity matrix. The header
    // carries the tag, the two nodes and the sizes the receiver needs before it can read what
    // follows.
    MP_Constraint mp(3, 1, 2, Matrix(1, "identity"), ids({0}), ids({0}));
    write([&](Channel& out) { ASSERT_EQ(mp.sendSelf(0, out), 0); });
    ByteReader r{bytes()};
    EXPECT_EQ(r.u64(), 9u);
    const int header[9] = {3, 1, 2, 1, 1, 1, 1, 0, 0};
    for (int h : header) EXPECT_EQ(r.i32(), h);
    auto mpBack = restore(mp, the_serialize_broker.getNewMP(MP_Constraint::classTag));
    EXPECT_EQ(mpBack->getNodeConstrained(), 2);
    EXPECT_EQ(mpBack->getConstraint()(0, 0), 1.0);
}

TEST_F(RecordTest, LoadsComeBackWhole) {
    // Built without a load vector. The restored load must also return null instead of an empty
    // vector, since callers can tell the two apart.
    NodalLoad noVector(4, 2, NodalLoad::classTag);
    auto nodal = restore(noVector, the_serialize_broker.getNewNodalLoad(NodalLoad::classTag));
    EXPECT_EQ(nodal->getLoad(), nullptr);
    EXPECT_EQ(nodal->getNodeTag(), 2);

    // The element tags are deliberately unsorted, to show that their order is kept.
    ElementSelfWeight weight(3, ids({5, 1, 4}), vec({0.0, 0.0, -9.81}));
    auto weightBack = restore(weight, the_serialize_broker.getNewElementalLoad(ElementSelfWeight::classTag));
    EXPECT_EQ(weightBack->getTag(), 3);
    EXPECT_EQ(weightBack->getElementTags(), ids({5, 1, 4}));
    EXPECT_EQ(weightBack->getLoadPatternTag(), -1);
    int type = 0;
    expectVector(weightBack->getData(type, 1.0), vec({0.0, 0.0, -9.81}), "acceleration");

    // The axial load comes last in the constructor but first in the record, and getData returns
    // the values in a third order: Py, Pz, Px, x. A change to one of these orders must not be
    // carried over to the others.
    Beam3dPointLoad point(6, 1.0, 2.0, 0.5, ids({8}), 3.0);
    write([&](Channel& out) { ASSERT_EQ(point.sendSelf(0, out), 0); });
    ByteReader r{bytes()};
    EXPECT_EQ(r.i32(), 6);
    r.pos += 4;
    // The element count and the load's own tag are stored as doubles at the end of the same
    // six-entry vector.
    for (double v : {3.0, 1.0, 2.0, 0.5, 1.0, 6.0}) EXPECT_EQ(r.f64(), v);  // Px Py Pz x, count, tag
    auto pointBack = restore(point, the_serialize_broker.getNewElementalLoad(Beam3dPointLoad::classTag));
    EXPECT_EQ(pointBack->getTag(), 6);
    expectVector(pointBack->getData(type, 1.0), vec({1.0, 2.0, 3.0, 0.5}), "point load");
    EXPECT_EQ(type, Beam3dPointLoad::classTag);
}

TEST_F(RecordTest, FaceLoadsKeepTheirFaceSize) {
    BrickSurfaceLoad eight(2, ids({11}), 1, 2, 3, 4, 5, 6, 7, 8, 10.0, 20.0, 30.0, 40.0, 50.0, 60.0, 70.0, 80.0);
    auto back = restore(eight, new BrickSurfaceLoad());
    int type = 0;
    // Eight node tags followed by eight pressures, hence 16 entries. The factor 3.0 is not
    // multiplied in: the last value stays 80.0.
    const Vector& data = back->getData(type, 3.0);
    ASSERT_EQ(data.size(), 16);
    EXPECT_EQ(data(7), 8.0);
    EXPECT_EQ(data(15), 80.0);
    EXPECT_EQ(back->getElementTags(), ids({11}));

    BrickSurfaceLoad_from_Contact_Pore_Pressure contact(5, ids({1}), 1, 2, 3, 4, 21.0, 22.0, 23.0, 24.0);
    auto contactBack =
        restore(contact, static_cast<BrickSurfaceLoad_from_Contact_Pore_Pressure*>(
                             the_serialize_broker.getNewElementalLoad(BrickSurfaceLoad_from_Contact_Pore_Pressure::classTag)));
    // The face size has to travel with the record, because the broker's object does not know
    // whether it will hold four or eight nodes.
    EXPECT_EQ(contactBack->getFaceSize(), 4);
    EXPECT_EQ(contactBack->getFaceValues()[3], 24.0);
}

// ---------------------------------------------------------------- series and motions

TEST_F(RecordTest, EverySeriesGivesTheSameFactorsAfterARestart) {
    std::vector<std::unique_ptr<TimeSeries>> series;
    series.emplace_back(new ConstantSeries(2.5));
    series.emplace_back(new LinearSeries(0.5));
    series.emplace_back(new PathSeries(vec({0.0, 1.0, 4.0, 9.0}), 0.5, 2.0));
    series.emplace_back(new PathTimeSeries(vec({1.0, 3.0, 2.0}), vec({0.0, 0.7, 2.0}), 1.5));
    for (auto& s : series) {
        // The class tag is the only thing known about the object to be made, just as when a
        // restart file is read.
        std::unique_ptr<TimeSeries> back(the_serialize_broker.getNewTimeSeries(s->getClassTag()));
        roundTrip(*s, *back);
        // The times cover the span before the start, the start itself, interior points and the
        // time after the end. For the last series 0.7 is exactly one of its path times and 5.0
        // lies beyond the final 2.0, the places where a lookup can go wrong.
        for (double t : {-1.0, 0.0, 0.3, 0.7, 1.1, 1.9, 5.0})
            EXPECT_DOUBLE_EQ(back->getFactor(t), s->getFactor(t)) << "class " << s->getClassTag() << " t " << t;
        EXPECT_DOUBLE_EQ(back->getPeakFactor(), s->getPeakFactor());
        EXPECT_DOUBLE_EQ(back->getDuration(), s->getDuration());
    }
}

TEST_F(RecordTest, GroundMotionKeepsItsSeriesAndIntegratedOnes) {
    // The series are given in the order displacement, velocity, acceleration. Only the last is
    // present, so the other two have to come from the integrator.
    GroundMotion motion(nullptr, nullptr, new PathSeries(vec({0.0, 2.0, 0.0, -2.0, 0.0}), 0.1, 1.0),
                        new TrapezoidalTimeSeriesIntegrator(), 0.05);
    write([&](Channel& out) { ASSERT_EQ(motion.sendSelf(0, out), 0); });
    ByteReader r{bytes()};
    EXPECT_EQ(r.u64(), 8u);
    // The class tags files hold: path series 4, trapezoidal integrator 1.
    const int parts[8] = {4, 0, -1, 0, -1, 0, 1, 0};
    for (int p : parts) EXPECT_EQ(r.i32(), p);

    // From here on the motion holds all three series. The record written by restore differs from
    // the one above, and the restored motion must give back the integrated series as well.
    motion.getDisp(0.2);  // integrates velocity and displacement
    auto back = restore(motion, the_serialize_broker.getNewGroundMotion(GroundMotion::classTag));
    for (double t : {0.0, 0.05, 0.17, 0.33})
        expectVector(back->getDispVelAccel(t), Vector(motion.getDispVelAccel(t)), "motion");
}

// ---------------------------------------------------------------- load patterns

TEST_F(RecordTest, PatternWithEveryKindOfMemberComesBack) {
    LoadPattern pattern(4);
    // With a series factor of 2.0, applying the pattern at 0.75 gives the load factor 2.0 x 0.75 =
    // 1.5 that is checked after the restart.
    pattern.setTimeSeries(new LinearSeries(2.0));
    ASSERT_TRUE(pattern.addNodalLoad(new NodalLoad(1, 1, vec({1.0, 0.0, 0.0}), false)));
    ASSERT_TRUE(pattern.addNodalLoad(new NodalLoad(2, 2, vec({0.0, 3.0, 0.0}), true)));
    ASSERT_TRUE(pattern.addElementalLoad(new ElementSelfWeight(3, ids({1}), vec({0.0, 0.0, -1.0}))));
    ASSERT_TRUE(pattern.addSP_Constraint(new SP_Constraint(0, 2, 1, 0.5, false)));
    testing::internal::CaptureStderr();
    pattern.applyLoad(0.75);  // no Domain: the loads only report that they find no node
    testing::internal::GetCapturedStderr();
    // Called after applyLoad, so that the pattern freezes at a load factor that has really been
    // computed.
    pattern.setLoadConstant();

    std::unique_ptr<LoadPattern> back(the_serialize_broker.getNewLoadPattern(LoadPattern::classTag));
    roundTrip(pattern, *back);
    EXPECT_EQ(back->getTag(), 4);
    EXPECT_TRUE(back->isLoadConstant());
    EXPECT_DOUBLE_EQ(back->getLoadFactor(), 1.5);
    int nodal = 0;
    NodalLoadIter& loads = back->getNodalLoads();
    while (NodalLoad* load = loads()) {
        ++nodal;
        // Loads must be tied to the restored pattern again, so each one reports that pattern's
        // tag.
        EXPECT_EQ(load->getLoadPatternTag(), 4);
    }
    EXPECT_EQ(nodal, 2);
    // 3 is the tag of the load itself; the element it acts on is 1.
    ASSERT_NE(back->getSelfWeightForElementTag(3), nullptr);
    SP_ConstraintIter& sps = back->getSPs();
    SP_Constraint* sp = sps();
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->getNodeTag(), 2);
}

TEST_F(RecordTest, SamePatternThroughTheSameChannelSendsItsTablesOnce) {
    LoadPattern pattern(1);
    ASSERT_TRUE(pattern.addNodalLoad(new NodalLoad(1, 1, vec({1.0}), false)));
    std::vector<unsigned char> once;
    {
        Serialization_output_Channel out(file);
        ASSERT_EQ(pattern.sendSelf(0, out), 0);
        // Closing by hand completes the file while the channel object still exists, so its bytes
        // can be read inside the block.
        out.close();
        once = bytes();
    }
    {
        // A new channel gets the table again even though the same pattern object has already sent
        // it once; only a repeat on one channel leaves it out.
        Serialization_output_Channel out(file);
        ASSERT_EQ(pattern.sendSelf(0, out), 0);
        ASSERT_EQ(pattern.sendSelf(0, out), 0);
    }
    // The table missing from the second record is an ID with one pair: 8 bytes of count plus two
    // 4-byte entries, 16 bytes.
    EXPECT_EQ(bytes().size(), 2 * once.size() - 16);  // the second record has no table of one pair
}

TEST_F(RecordTest, UniformExcitationStaysFrozen) {
    auto* motion = new GroundMotion(nullptr, nullptr, new PathSeries(vec({0.0, 1.0, 0.5}), 0.1, 9.81));
    UniformExcitation excitation(*motion, 2, 8, 0.0);
    excitation.setLoadConstant();
    // The cast is valid because the broker makes a UniformExcitation for this class tag; it gives
    // access to the direction and the motion.
    auto back = restore(excitation, static_cast<UniformExcitation*>(
                                        the_serialize_broker.getNewLoadPattern(UniformExcitation::classTag)));
    EXPECT_TRUE(back->isLoadConstant());
    EXPECT_EQ(back->getDof(), 2);
    EXPECT_EQ(back->getTag(), 8);
    ASSERT_NE(back->getGroundMotion(), nullptr);
    // The original motion is read again here, so it has to stay alive after the excitation has
    // been sent.
    EXPECT_DOUBLE_EQ(back->getGroundMotion()->getAccel(0.15), motion->getAccel(0.15));
}

TEST_F(RecordTest, MultiSupportPatternKeepsItsConstraints) {
    MultiSupportPattern pattern(12);
    // The three series end in different values, so they cannot be confused: at time 0.5 the
    // displacement is 0.05, the velocity 0.1 and the acceleration 0.15.
    auto* motion = new GroundMotion(new PathSeries(vec({0.0, 0.1}), 1.0, 1.0),
                                    new PathSeries(vec({0.0, 0.2}), 1.0, 1.0),
                                    new PathSeries(vec({0.0, 0.3}), 1.0, 1.0));
    ASSERT_EQ(pattern.addMotion(*motion, 12), 0);
    // The constraint refers to its motion by the identifier 12, under which the motion was added
    // just before. Both must come back for the constraint to find its motion again.
    ASSERT_TRUE(pattern.addSP_Constraint(new ImposedMotionSP(0, 3, 1, *motion, 12, false)));
    auto back = restore(pattern, static_cast<MultiSupportPattern*>(
                                     the_serialize_broker.getNewLoadPattern(MultiSupportPattern::classTag)));
    ASSERT_NE(back->getMotion(12), nullptr);
    EXPECT_DOUBLE_EQ(back->getMotion(12)->getVel(0.5), 0.1);
    SP_ConstraintIter& sps = back->getSPs();
    SP_Constraint* sp = sps();
    ASSERT_NE(sp, nullptr);
    EXPECT_EQ(sp->getClassTag(), ImposedMotionSP::classTag);
    EXPECT_EQ(sp->getNodeTag(), 3);
    EXPECT_EQ(static_cast<ImposedMotionSP*>(sp)->getGroundMotionId(), 12);
    EXPECT_TRUE(static_cast<ImposedMotionSP*>(sp)->isMotionOn());
    // The iterator gives null when it is exhausted, so exactly one constraint came back and none
    // was doubled.
    EXPECT_EQ(sps(), nullptr);
}

TEST_F(RecordTest, ForceHistoriesGiveTheSameForces) {
    const std::string pairs = path("pairs.txt");
    // The unnamed stream is destroyed at the end of this statement, which closes the file before a
    // history is built from it.
    std::ofstream(pairs) << "0 0\n1 2\n3 -1\n";
    std::vector<std::unique_ptr<ForceTimeHistory>> histories;
    histories.emplace_back(new Linear_Force_TimeHistory(1, 4, 2, 3.0));
    histories.emplace_back(new PathSeries_Force_TimeHistory(2, 4, 1, 0.5, 2.0, std::vector<double>{0.0, 1.0, 3.0}));
    histories.emplace_back(new PathTimeSeries_Force_TimeHistory(3, 4, 3, 1.5, pairs));
    for (auto& h : histories) {
        h->getFactor(0.6);  // moves the lookup state that travels in the record
        // The broker returns histories as load patterns, so the pointer is cast to their common
        // base to reach node, DOF and factor.
        auto back = restore(*h, static_cast<ForceTimeHistory*>(the_serialize_broker.getNewLoadPattern(h->getClassTag())));
        EXPECT_EQ(back->getTag(), h->getTag());
        EXPECT_EQ(back->getNodeTag(), 4);
        EXPECT_EQ(back->getDofNumber(), h->getDofNumber());
        for (double t : {0.7, 1.0, 1.2, 2.5})
            EXPECT_DOUBLE_EQ(back->getFactor(t), h->getFactor(t)) << "class " << h->getClassTag() << " t " << t;
    }
    // A step-based history writes no times.
    write([&](Channel& out) { ASSERT_EQ(histories[1]->sendSelf(0, out), 0); });
    ByteReader r{bytes()};
    EXPECT_EQ(r.u64(), 7u);
    // Skips six of the seven header entries. The last one is the number of stored times, which is
    // 0 because this history works with a fixed step.
    r.pos += 6 * 4;
    EXPECT_EQ(r.i32(), 0);
}

TEST_F(RecordTest, DrmPatternKeepsItsFileFactorAndFrozenState) {
    // No file of this name is created by the test. Building, sending and receiving the pattern
    // must work from the name alone.
    Domain_Reduction_Method_HDF5_input drm(6, "motion.h5drm", 0.5);
    drm.setLoadConstant();
    auto back = restore(drm, static_cast<Domain_Reduction_Method_HDF5_input*>(the_serialize_broker.getNewLoadPattern(
                                 Domain_Reduction_Method_HDF5_input::classTag)));
    EXPECT_EQ(back->getFileName(), "motion.h5drm");
    EXPECT_EQ(back->getFactor(), 0.5);
    EXPECT_EQ(back->getTag(), 6);
    EXPECT_TRUE(back->isLoadConstant());
    // The restored pattern has the name, factor and frozen state but has not been initialized by
    // the receive.
    EXPECT_FALSE(back->isInitialized());
}

}  // namespace
