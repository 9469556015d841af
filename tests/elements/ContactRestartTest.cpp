// Restart records of the contact classes: a record written mid-slide and
// read into an empty element of the class gives an element that takes the
// same next step; a failed item is reported by its text.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "ContactModel.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Serialization_Channel.h"

namespace {

// Drives a pair through two committed steps (closing, then sliding), writes
// the record, restores it into a broker-made element on a second pair of
// nodes at the same place, and compares the next step of both.
template <class Contact, class... Numbers>
void restartContinuesTheSameStep(const char* name, Numbers... numbers) {
    const Vec3 steps[] = {{0, 0, -1e-3}, {6e-3, 1e-3, -1.1e-3}};
    const Vec3 next{9e-3, 3e-3, -1.2e-3};
    ContactPair<Contact> original({0, 0, 0}, numbers...);
    for (const Vec3& u : steps) {
        original.move(u);
        original.commit();
    }
    std::unique_ptr<Element> made = throughARecord(*original.contact, std::string("vesk_contact_restart_") + name);
    ASSERT_NE(made, nullptr) << name;
    EXPECT_EQ(made->getTag(), 7);
    EXPECT_EQ(made->getClassTag(), Contact::classTag);
    EXPECT_EQ(made->getElementName(), name);

    // The restored model: the same nodes at the committed displacements.
    Domain domain;
    domain.addNode(new Node(1, 3, 0.0, 0.0, 0.0));
    domain.addNode(new Node(2, 3, 0.0, 0.0, 0.0));
    Vector u(3);
    for (int k = 0; k < 3; ++k) u(k) = steps[1][k];
    domain.getNode(2)->setTrialDisp(u);
    domain.getNode(2)->commitState();
    Contact* restored = static_cast<Contact*>(made.release());
    ASSERT_TRUE(domain.addElement(restored)) << name;
    EXPECT_EQ(restored->data().dissipation_cumu, original.contact->data().dissipation_cumu);
    EXPECT_EQ(restored->data().energy_cumu, original.contact->data().energy_cumu);

    original.move(next);
    for (int k = 0; k < 3; ++k) u(k) = next[k];
    domain.getNode(2)->setTrialDisp(u);
    restored->update();
    const Vector a = original.force(), b = restored->getResistingForce();
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(a(i), b(i)) << name << " force " << i;
    const Matrix Ka = original.contact->getTangentStiff();
    const Matrix& Kb = restored->getTangentStiff();
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) EXPECT_DOUBLE_EQ(Ka(i, j), Kb(i, j)) << name << " K " << i << j;
    for (int k = 0; k < 3; ++k)
        EXPECT_DOUBLE_EQ(original.contact->data().g_plastic_incr[k], restored->data().g_plastic_incr[k]) << name;
}

TEST(ContactRestart, EachClassContinuesMidSlideWithTheSameNextStep) {
    restartContinuesTheSameStep<HardContact>("HardContact", 1e6, 1e5, 0.0, 0.0, 0.4, 1.0, 2.0, 2.0);
    restartContinuesTheSameStep<SoftContact>("SoftContact", 1e6, 100.0, 1e9, 1e5, 0.0, 0.0, 0.4, 1.0, 2.0, 2.0);
    restartContinuesTheSameStep<ContactStick>("ContactStick", 1e6);
    restartContinuesTheSameStep<ForceBasedElasticContact>("ForceBasedElasticContact", 1e6, 1e5, 1.0, 2.0, 2.0);
}

// Fails the n-th Vector it is asked to send.
class FailingChannel : public Serialization_output_Channel {
public:
    FailingChannel(const std::string& file, int failAt) : Serialization_output_Channel(file), failAt(failAt) {}
    int sendVector(int dbTag, int commitTag, const Vector& v, ChannelAddress* address = nullptr) override {
        if (count++ == failAt) return -1;
        return Serialization_output_Channel::sendVector(dbTag, commitTag, v, address);
    }

private:
    int failAt, count = 0;
};

TEST(ContactRestart, TheFirstFailedItemIsNamedAndEndsTheRecord) {
    struct Case {
        int vector;
        const char* message;
    } cases[] = {
        {0, "WARNING HardContact::sendSelf() - 7 failed to send Vector floatData\n"},
        {5, "WARNING HardContact::sendSelf() - 7 failed to send Vector t_avg\n"},
        {6, "WARNING HardContact::sendSelf() - 7 failed to send Vector energyData\n"},
    };
    for (const Case& c : cases) {
        ContactPair<HardContact> pair({0, 0, 0}, 1e6, 1e5, 0.0, 0.0, 0.4, 0.0, 0.0, 1.0);
        const std::string file = scratchFile("vesk_contact_failing_");
        testing::internal::CaptureStderr();
        int result = 0;
        {
            FailingChannel channel(file, c.vector);
            result = pair.contact->sendSelf(0, channel);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_EQ(result, -1);
        std::filesystem::remove(file);
    }
}

}  // namespace
