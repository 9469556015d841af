// Restart records of the stress-based contacts: a record written mid-slide
// (mid-softening for the hardening-softening classes) and read into an empty
// element of the class gives an element that takes the same next steps; the
// record's shape and the texts of a failed item.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "ContactModel.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Serialization_Channel.h"

namespace {

// A hard or soft contact pressed by 1e5 Pa at a normal gap strain of -1e-3
// (shear zone 1 m, area 0.5 m^2); the hardening-softening ones peak at 0.6
// and soften to 0.4 (rate 100, plateau exponent 2).
template <class Contact>
std::vector<double> constantsOf() {
    // The class tags tell the families apart: this needs the hard classes' tags to be no greater
    // than that of HardContact_NLHSPSM and the soft classes' tags to be greater.
    const bool hard = Contact::classTag <= HardContact_NLHSPSM::classTag;
    std::vector<double> c = hard ? std::vector<double>{1e8, 1e7} : std::vector<double>{1e8, 0.0, 1e9, 1e7};
    // The hardening-softening classes are known by their count: 2 + 8 = 10 constants for the hard
    // one, 4 + 8 = 12 for the soft one.
    if (Contact::numConstants == (hard ? 10 : 12)) c.insert(c.end(), {100.0, 2.0, 0.0, 0.0, 0.6, 0.1, 0.4, 1.0});
    else c.insert(c.end(), {0.0, 0.0, 0.4, 1.0});
    // Three closing numbers go to every class, so a list has 9 or 13 numbers (hard) or 11 or 15
    // (soft).
    c.insert(c.end(), {0.0, 0.0, 1.0});
    return c;
}

template <class Contact>
struct Restartable {
    Restartable() {
        const std::vector<double> c = constantsOf<Contact>();
        // The copy is bounded by the list and not by this array, so constantsOf must give exactly
        // numArguments numbers, in the order the constructor reads them.
        double numbers[Contact::numArguments];
        std::copy(c.begin(), c.end(), numbers);
        pair = std::make_unique<ContactPair<Contact>>(Vec3{}, numbers);
        pair->contact->setSurfaceArea(0.5);
    }
    std::unique_ptr<ContactPair<Contact>> pair;
};

// Total displacement at a step, not an increment: step 3 gives (6e-3, 6e-4, -1e-3). A restored
// node can thus be put at any step directly, and the constant third component keeps the pressure
// at 1e8 x 1e-3 = 1e5 Pa while the contact slides.
Vec3 slid(int step) { return {2e-3 * step, 2e-4 * step, -1e-3}; }

template <class Contact>
void restartContinuesTheSameSteps(const char* name, int committedSteps) {
    Restartable<Contact> original;
    ContactPair<Contact>& pair = *original.pair;
    // Pressed and committed before any sliding, so that the first slide starts from a closed
    // contact.
    pair.move({0, 0, -1e-3});
    pair.commit();
    for (int s = 1; s <= committedSteps; ++s) {
        pair.move(slid(s));
        pair.commit();
    }
    const ContactData& before = pair.contact->data();
    if constexpr (Contact::numConstants >= 10) {
        // Past the peak and softening.
        ASSERT_FALSE(before.pre_peak_commit) << name;
        // Strictly between the residual 0.4 and the peak 0.6, the coefficient still changes in the
        // steps after the restart; at either end a lost softening state could go unnoticed.
        ASSERT_LT(before.mu_p_commit, 0.6) << name;
        ASSERT_GT(before.mu_p_commit, 0.4) << name;
    }
    std::unique_ptr<Element> made = throughARecord(*pair.contact, std::string("vesk_stress_contact_") + name);
    ASSERT_NE(made, nullptr) << name;
    EXPECT_EQ(made->getTag(), 7);
    EXPECT_EQ(made->getElementName(), name);

    // The restored model: the same nodes at the committed displacements. Its
    // first commit (when it joins the model) keeps the back stress and peak.
    Domain domain;
    domain.addNode(new Node(1, 3, 0.0, 0.0, 0.0));
    domain.addNode(new Node(2, 3, 0.0, 0.0, 0.0));
    auto place = [&](Vec3 u) {
        Vector v(3);
        for (int k = 0; k < 3; ++k) v(k) = u[k];
        domain.getNode(2)->setTrialDisp(v);
    };
    // The node must be at its committed place before addElement, because joining the model commits
    // the element at whatever displacement the node then has.
    place(slid(committedSteps));
    domain.getNode(2)->commitState();
    auto* restored = static_cast<Contact*>(made.release());
    ASSERT_TRUE(domain.addElement(restored)) << name;
    // Compared before the original takes another step, while its state is still the one that was
    // recorded.
    EXPECT_EQ(restored->data().Alpha, before.Alpha) << name;
    EXPECT_EQ(restored->data().mu_p_commit, before.mu_p_commit) << name;
    EXPECT_EQ(restored->data().energy_cumu, before.energy_cumu) << name;
    EXPECT_EQ(restored->data().area, 0.5) << name;

    for (int s = committedSteps + 1; s <= committedSteps + 3; ++s) {
        pair.move(slid(s));
        place(slid(s));
        // Placing the node only sets its trial displacement; the element takes it up here, before
        // its force and tangent are asked for.
        restored->update();
        const Vector a = pair.force(), b = restored->getResistingForce();
        for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(a(i), b(i)) << name << " step " << s << " force " << i;
        // Ka is a copy, so the comparison holds even if both elements hand out the same storage;
        // two references could then compare a matrix with itself.
        const Matrix Ka = pair.contact->getTangentStiff();
        const Matrix& Kb = restored->getTangentStiff();
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) EXPECT_DOUBLE_EQ(Ka(i, j), Kb(i, j)) << name << " step " << s;
        // Both commit after every step, so a difference in the history would carry into the next
        // step's forces.
        pair.commit();
        restored->commitState();
        EXPECT_EQ(restored->data().mu_p_commit, pair.contact->data().mu_p_commit) << name << " step " << s;
    }
}

TEST(StressContactRestart, EachClassContinuesWithTheSameNextSteps) {
    restartContinuesTheSameSteps<HardContact_LEPPSM>("HardContact_LEPPSM", 3);
    restartContinuesTheSameSteps<HardContact_NLHPSM>("HardContact_NLHPSM", 3);
    restartContinuesTheSameSteps<SoftContact_LEPPSM>("SoftContact_LEPPSM", 3);
    restartContinuesTheSameSteps<SoftContact_NLHPSM>("SoftContact_NLHPSM", 3);
}

// Twenty steps instead of three, since the slide must go past the peak before the record is
// written.
TEST(StressContactRestart, HardeningSofteningContinuesMidSoftening) {
    restartContinuesTheSameSteps<HardContact_NLHSPSM>("HardContact_NLHSPSM", 20);
    restartContinuesTheSameSteps<SoftContact_NLHSPSM>("SoftContact_NLHSPSM", 20);
}

template <class Contact>
void expectShape(int items, int floatData) {
    Restartable<Contact> r;
    const std::string file = scratchFile("vesk_stress_contact_count");
    {
        // The inner block ends the channel's life before its file is removed.
        CountingChannel channel(file);
        ASSERT_EQ(r.pair->contact->sendSelf(0, channel), 0);
        EXPECT_EQ(channel.items, items) << Contact::ClassTraits::name;
        EXPECT_EQ(channel.floatData, floatData) << Contact::ClassTraits::name;
    }
    std::filesystem::remove(file);
}

TEST(StressContactRestart, RecordsOfEachClass) {
    expectShape<HardContact_LEPPSM>(11, 8);
    expectShape<HardContact_NLHPSM>(12, 8);
    // In both families softening lengthens floatData by seven (8 to 15, 12 to 19) and adds no item
    // over the NLHPSM class.
    expectShape<HardContact_NLHSPSM>(12, 15);
    expectShape<SoftContact_LEPPSM>(18, 12);
    expectShape<SoftContact_NLHPSM>(18, 12);
    expectShape<SoftContact_NLHSPSM>(18, 19);
}

// Fails the n-th Vector it is asked to read.
class FailingInput : public Serialization_input_Channel {
public:
    FailingInput(const std::string& file, int failAt) : Serialization_input_Channel(file), failAt(failAt) {}
    int receiveVector(int db, int commit, Vector& v, ChannelAddress* a = nullptr) override {
        // Counted from zero and for Vectors only: failAt 5 fails the sixth Vector, and items of
        // other types pass through uncounted.
        if (count++ == failAt) return -1;
        return Serialization_input_Channel::receiveVector(db, commit, v, a);
    }

private:
    int failAt, count = 0;
};

// Writes a good record, reads it with the given Vector failing, and returns what was printed to
// stderr. A result other than -1 gives a marker text that matches none of the expected messages.
template <class Contact>
std::string failedReceive(int vector) {
    Restartable<Contact> r;
    const std::string file = scratchFile("vesk_stress_contact_failing");
    {
        // The output channel must be gone before the file is opened for reading, so that the
        // record is complete on disk.
        Serialization_output_Channel out(file);
        r.pair->contact->sendSelf(0, out);
    }
    Contact empty;
    testing::internal::CaptureStderr();
    int result = 0;
    {
        FailingInput in(file, vector);
        result = empty.receiveSelf(0, in, the_serialize_broker);
    }
    std::filesystem::remove(file);
    const std::string said = testing::internal::GetCapturedStderr();
    return result == -1 ? said : "(no failure)";
}

// The texts are compared character by character, spelling and spaces before the line end included.
// The 7 in them is the written element's tag, so the empty element must have read its tag before
// the Vector that fails.
TEST(StressContactRestart, AFailedItemIsNamedInItsClassSpelling) {
    // Vectors in record order: floatData, Vec_normal, tA, g_commit,
    // g_plastic_incr, Alpha, then the soft classes' step vectors.
    EXPECT_EQ(failedReceive<HardContact_NLHSPSM>(5),
              "WARNING HardContact_NLHSPSM::receiveSelf() - 7 failed to receive Vector *Alpha\n");
    EXPECT_EQ(failedReceive<SoftContact_LEPPSM>(4),
              "WARNING SoftContact_LEPPSM::receiveSelf() - 7 failed to receive Vector *g_plastic_incr \n");
    EXPECT_EQ(failedReceive<SoftContact_LEPPSM>(5),
              "WARNING SoftContact_LEPPSM::receiveSelf() - 7 failed to recieve Vector *Alpha\n");
    EXPECT_EQ(failedReceive<SoftContact_NLHPSM>(1),
              "WARNING SoftContact_NLHPSM::receiveSelf() - 7 failed to receive Vector Vec_normal\n");
    // Alpha is Vector 5, so the soft classes' step vectors start at 6 and t_avg is the second of
    // them.
    EXPECT_EQ(failedReceive<SoftContact_NLHPSM>(7),
              "WARNING SoftContact_NLHPSM::receiveSelf() - 7 failed to recieve Vector t_avg\n");
    EXPECT_EQ(failedReceive<SoftContact_NLHSPSM>(11),
              "WARNING SoftContact_NLHSPSM::receiveSelf() - 7 failed to recieve Vector energyData\n");
}

}  // namespace
