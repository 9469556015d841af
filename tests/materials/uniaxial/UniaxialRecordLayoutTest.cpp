// The restart record of each uniaxial class, entry by entry, as restart
// files written by other runs hold it: one Vector of fixed size, integers as
// doubles, the tag first except in Steel02 and Concrete02.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../domain/restart_files.h"
#include "materials/uniaxial/CableMaterial.h"
#include "materials/uniaxial/Concrete02.h"
#include "materials/uniaxial/ENTMaterial.h"
#include "materials/uniaxial/EPPGapMaterial.h"
#include "materials/uniaxial/ElasticMaterial.h"
#include "materials/uniaxial/ElasticPPMaterial.h"
#include "materials/uniaxial/HardeningMaterial.h"
#include "materials/uniaxial/HystereticMaterial.h"
#include "materials/uniaxial/Steel01.h"
#include "materials/uniaxial/Steel02.h"
#include "materials/uniaxial/ViscousMaterial.h"

namespace {

// One row of the table: a factory and the record its material must write. The expected numbers are
// worked out by hand from the constructor arguments, so a changed entry order or a changed derived
// value shows up at its own index.
struct Layout {
    std::string name;
    // The caller owns what this returns; the test loop puts it in a unique_ptr at once.
    std::function<UniaxialMaterial*()> make;  // in a state whose record is worked out below
    std::vector<double> entries;
};

// Through the class itself, as its own type.
template <class M>
M* committedAt(M* m, double strain, double rate = 0.0) {
    // The strain is set before the commit, so that the commit takes over this step and not the
    // state before it.
    m->setTrialStrain(strain, rate);
    m->commitState();
    return m;
}

class UniaxialRecordLayout : public RestartFileTest {};

}  // namespace

TEST_F(UniaxialRecordLayout, EntriesInTheOrderOfEachClassTable) {
    // Some entries are derived or reordered. Elastic writes its fourth argument, 1.0, before its
    // third, 3.0. ElasticPP yields at 100 * 0.01 = 1, so a strain of 0.03 leaves a plastic strain
    // of 0.03 - 0.01 = 0.02. EPPGap yields at 0.01 + 1 / 100 = 0.02, and Steel02 starts with
    // strain limits of -+2 / 100 = -+0.02.
    const Layout layouts[] = {
        {"Elastic", [] { return committedAt(new ElasticMaterial(7, 2.0, 3.0, 1.0), 0.5, 0.1); },
         {7, 2.0, 1.0, 3.0, 0.5, 0.1}},
        {"ElasticPP", [] { return committedAt(new ElasticPPMaterial(7, 100.0, 0.01), 0.03); },
         {7, 0.02, 100.0, 0.0, 1.0, -1.0}},
        {"Steel01", [] { return new Steel01(7, 2.0, 100.0, 0.1, 0.5, 2.0, 0.5, 2.0); },
         {7, 2.0, 100.0, 0.1, 0.5, 2.0, 0.5, 2.0, 0, 0, 1, 1, 0, 0, 0, 100.0}},
        {"Hardening", [] { return new HardeningMaterial(7, 100.0, 1.0, 10.0, 5.0, 0.2); },
         {7, 100.0, 1.0, 10.0, 5.0, 0.2, 0, 0, 0, 0, 0, 100.0}},
        {"Hysteretic",
         [] {
             // The closing 100.0 of this record is the initial slope, 1.0 / 0.01.
             return new HystereticMaterial(7, 1.0, 0.01, 1.5, 0.03, 1.6, 0.08, -1.0, -0.01, -1.5, -0.03, -1.6, -0.08,
                                           0.5, 0.4, 0.1, 0.05, 0.3);
         },
         {7, 1.0, 0.01, 1.5, 0.03, 1.6, 0.08, -1.0, -0.01, -1.5, -0.03, -1.6, -0.08, 0.5, 0.4, 0.1, 0.05, 0.3, 0, 0, 0,
          0, 0, 0, 0, 0, 100.0}},
        {"EPPGap", [] { return new EPPGapMaterial(7, 100.0, 1.0, 0.01, 0.1, 1); },
         {7, 0, 100.0, 1.0, 0.01, 0.1, 0.02, 0.01, 1}},
        {"Viscous", [] { return committedAt(new ViscousMaterial(7, 3.0, 0.5), 0.0, 0.2); }, {7, 3.0, 0.5, 0.2}},
        {"Cable", [] { return new CableMaterial(7, 10.0, 1000.0, 0.5, 4.0); }, {7, 10.0, 1000.0, 0.5, 4.0}},
        {"ENT", [] { return new ENTMaterial(7, 50.0); }, {7, 50.0}},
        {"Steel02", [] { return new Steel02(7, 2.0, 100.0, 0.05, 15.0, 0.925, 0.15, 0.1, 1.0, 0.2, 3.0); },
         {2.0, 100.0, 0.05, 15.0, 0.925, 0.15, 0.1, 1.0, 0.2, 3.0, -0.02, 0.02, 0, 0, 0, 0, 0, 0, 0, 0, 100.0, 7}},
        {"Concrete02", [] { return new Concrete02(7, -1.0, -1.0, -0.5, -2.0, 0.5, 0.2, 1.0); },
         {-1.0, -1.0, -0.5, -2.0, 0.5, 0.2, 1.0, 0, 0, 0, 0, 2.0, 7}},
    };
    for (const Layout& layout : layouts) {
        std::unique_ptr<UniaxialMaterial> m(layout.make());
        write([&](Channel& out) { ASSERT_EQ(m->sendSelf(0, out), 0) << layout.name; });
        const auto content = bytes();
        ByteReader r{content};
        // Two 4-byte integers, then 8 bytes an entry: the six entries of Elastic make 56 bytes. A
        // wrong length ends the test here, before the reads below could run past the content.
        ASSERT_EQ(content.size(), 8 + 8 * layout.entries.size()) << layout.name;
        EXPECT_EQ(r.i32(), static_cast<int>(layout.entries.size())) << layout.name;
        EXPECT_EQ(r.i32(), 0) << layout.name;  // the wrap flag of an owned Vector, as files hold it
        // Each read moves the reader on, so the entries must be taken in order.
        for (std::size_t i = 0; i < layout.entries.size(); ++i)
            EXPECT_NEAR(r.f64(), layout.entries[i], 1e-15) << layout.name << " entry " << i;
    }
}

// Integers come back truncated: the tag and the branch or direction flags.
TEST_F(UniaxialRecordLayout, IntegersAreReadBackTruncated) {
    Vector record(22);
    // The tag is last, as 7.9: truncation gives 7 where rounding would give 8.
    const double values[22] = {2.0, 100.0, 0.05, 15.0, 0.925, 0.15, 0.0, 1.0, 0.0, 1.0, -0.02,
                               0.05, 0.05, -0.03, -2.1, 0.05, 2.2, 2.0, 0.05, 2.2, 100.0, 7.9};
    for (int i = 0; i < 22; ++i) record(i) = values[i];
    // The Vector is sent directly because sendSelf of a material with an integer tag could not
    // produce the 7.9.
    write([&](Channel& out) { ASSERT_EQ(out.sendVector(0, 0, record), 0); });
    Steel02 m;
    read([&](Channel& in) { ASSERT_EQ(m.receiveSelf(0, in, the_serialize_broker), 0); });
    EXPECT_EQ(m.getTag(), 7);
    EXPECT_EQ(m.committedState().branch, 2);
    // The stress is compared exactly, since 2.2 stands in the record and needs no arithmetic.
    EXPECT_EQ(m.getStress(), 2.2);
}
