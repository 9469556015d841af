#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "materials/nd/KeptPointStates.h"

// A holder keeps its points' symmetric tensors in six values while each of
// them is symmetric to the bit, and gives every state back whole, bit for
// bit; the first state that is not symmetric makes the block whole without
// changing a bit of the states kept before it.

namespace {

// A law of 19 committed values: a tensor, a scalar, a tensor (the places its
// tensors start: 0 and 10, or none for its twin that names no tensors), and
// a trial stress; no side records. It hands out the state it is set to and
// records the one it is loaded with.
class PlainLaw : public KeptStateLaw {
public:
    explicit PlainLaw(bool namesTensors) : namesTensors(namesTensors) {}
    std::vector<double> committed = std::vector<double>(19), stress = std::vector<double>(9);

    int committedValueCount() const override { return 19; }
    int committedTensorPlaces(int* places) const override {
        if (!namesTensors) return 0;
        places[0] = 0;
        places[1] = 10;
        return 2;
    }
    int sideValueCount(std::uint8_t) const override { return 0; }
    bool sameKeptLaw(const NDMaterialLT&) const override { return false; }
    void storeCommitted(double* c) const override { std::memcpy(c, committed.data(), 19 * sizeof(double)); }
    std::uint8_t trialFlags() const override { return 0; }
    void storeTrial(double* s, double*, std::uint8_t) const override {
        std::memcpy(s, stress.data(), 9 * sizeof(double));
    }
    void loadState(const double* c, const double* s, const double*, std::uint8_t, const DTensor2*) override {
        std::memcpy(committed.data(), c, 19 * sizeof(double));
        std::memcpy(stress.data(), s, 9 * sizeof(double));
    }

    // A symmetric state of its own for a seed.
    void setSymmetric(double seed) {
        for (int i = 0; i < 19; ++i) committed[i] = seed * (1.0 + i) / 7.0;
        for (int i = 0; i < 9; ++i) stress[i] = -seed * (3.0 + i) / 11.0;
        for (int base : {0, 10}) symmetrise(&committed[base]);
        symmetrise(stress.data());
    }

private:
    static void symmetrise(double* t) {
        t[3] = t[1];
        t[7] = t[5];
        t[6] = t[2];
    }
    bool namesTensors;
};

bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Point g's state as the holder gives it back.
std::pair<std::vector<double>, std::vector<double>> loaded(const KeptPointStates& states, int g) {
    PlainLaw law(true);
    states.load(g, law, nullptr);
    return {law.committed, law.stress};
}

}  // namespace

TEST(KeptPointStates, SymmetricTensorsTakeSixValuesAndComeBackBitForBit) {
    PlainLaw law(true), twin(false);
    KeptPointStates states(3, law), whole(3, twin);
    EXPECT_TRUE(states.packed());
    EXPECT_FALSE(whole.packed());
    // Three tensors of nine values kept in six: 9 values a point fewer.
    EXPECT_EQ(whole.heldBytes() - states.heldBytes(), 3L * 9 * sizeof(double));
    std::vector<std::vector<double>> committed, stress;
    for (int g = 0; g < 3; ++g) {
        law.setSymmetric(1.5 + g);
        states.keep(g, law);
        committed.push_back(law.committed);
        stress.push_back(law.stress);
    }
    for (int g = 0; g < 3; ++g) {
        const auto [c, s] = loaded(states, g);
        EXPECT_TRUE(sameBits(c, committed[g])) << g;
        EXPECT_TRUE(sameBits(s, stress[g])) << g;
    }
    EXPECT_TRUE(states.packed());
}

TEST(KeptPointStates, AStateNotSymmetricToTheBitMakesTheBlockWholeAndKeepsEveryState) {
    const struct {
        const char* name;
        bool trial;  // the trial stress, else the committed values
        int place;   // the value changed
        double value;
    } cases[] = {
        {"a committed tensor not symmetric", false, 10 + 5, 0.125},
        {"a zero of the other sign across a committed tensor's diagonal", false, 3, -0.0},
        {"a trial stress not symmetric", true, 6, 2.0},
    };
    for (const auto& c : cases) {
        PlainLaw law(true);
        KeptPointStates states(3, law);
        std::vector<std::vector<double>> committed(3), stress(3);
        for (int g = 0; g < 3; ++g) {
            law.setSymmetric(0.5 + g);
            if (c.place == 3) law.committed[1] = law.committed[3] = 0.0;
            if (g == 1) {
                if (c.trial)
                    law.stress[c.place] = c.value;
                else
                    law.committed[c.place] = c.value;
            }
            states.keep(g, law);
            committed[g] = law.committed;
            stress[g] = law.stress;
            EXPECT_EQ(states.packed(), g < 1) << c.name << ", point " << g;
        }
        for (int g = 0; g < 3; ++g) {
            const auto [cv, sv] = loaded(states, g);
            EXPECT_TRUE(sameBits(cv, committed[g])) << c.name << ", point " << g;
            EXPECT_TRUE(sameBits(sv, stress[g])) << c.name << ", point " << g;
        }
        // A trial state kept later goes into the whole block as it is.
        law.setSymmetric(4.0);
        law.stress[1] = 9.0;
        states.keepTrial(2, law);
        EXPECT_TRUE(sameBits(loaded(states, 2).second, law.stress)) << c.name;
    }
}
