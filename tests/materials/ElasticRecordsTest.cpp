// The restart records of the elastic 3-D materials of the three interfaces
// (the laws on the index-notation tensors, the single-precision material and
// the material of the older interface): a record written after a few steps,
// read into the empty material the broker makes, writes the same bytes
// again, and a record cut after any of its items is refused by a material of
// other constants and state, which keeps what it had (the older material
// keeps tag 0 and no stiffness instead, as it always did).

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "../domain/record_checks.h"
#include "LawRecords.h"
#include "domain/FEM_ObjectBroker.h"
#include "materials/nd/Duncan_Chang_Nonlinear_ElasticIsotropic3DLT.h"
#include "materials/nd/ElasticCrossAnisotropic.h"
#include "materials/nd/ElasticIsotropic3D.h"
#include "materials/nd/ElasticIsotropic3DLT.h"
#include "materials/nd/ElasticIsotropic3DST.h"
#include "materials/nd/NonlinearIsotropic3DLT.h"
#include "numerics/Vector.h"

namespace {

// Pressed and sheared, row by row.
constexpr std::array<double, 9> kStep = {-1e-4, 3e-5, 2e-4, 3e-5, -1e-4, -5e-5, 2e-4, -5e-5, -4e-4};

struct ElasticCase {
    const char* name;
    // The material of a tag, its constants scaled by `scale`, after `steps`
    // committed steps (the writer's three, the reader's one).
    std::function<std::unique_ptr<MovableObject>(int tag, double scale, int steps)> made;
    // The broker's empty material of the class.
    std::function<MovableObject*()> empty;
    record_checks::Refused refused = record_checks::Refused::keepsObject;
};

void PrintTo(const ElasticCase& c, std::ostream* os) { *os << c.name; }

// A law on the index-notation tensors, strained.
template <class Make>
ElasticCase law(const char* name, Make make) {
    return {name,
            [make](int tag, double scale, int steps) {
                std::unique_ptr<NDMaterialLT> m(make(tag, scale));
                for (int k = 1; k <= steps; ++k) strainedBy(*m, kStep, k);
                return std::unique_ptr<MovableObject>(std::move(m));
            },
            [make] {
                const std::unique_ptr<NDMaterialLT> probe(make(1, 1.0));
                return the_serialize_broker.getNewNDMaterialLT(probe->getClassTag());
            }};
}

std::vector<ElasticCase> cases() {
    return {
        law("ElasticIsotropic3DLT", [](int t, double s) { return new ElasticIsotropic3DLT(t, s * 100e6, 0.3, 2000); }),
        law("ElasticCrossAnisotropic",
            [](int t, double s) { return new ElasticCrossAnisotropic(t, s * 80e6, 120e6, 0.25, 0.2, 40e6, 1900); }),
        law("Duncan_Chang_Nonlinear_ElasticIsotropic3DLT",
            [](int t, double s) {
                return new Duncan_Chang_Nonlinear_ElasticIsotropic3DLT(t, 1800.0, 5000.0, 0.25, s * 300, 100, 0.5);
            }),
        law("NonlinearIsotropic3DLT",
            [](int t, double s) {
                NonlinearIsotropic3DLT::Constants c{};
                c[0] = 2000;     // mass density
                c[1] = s * 500;  // KE
                c[3] = 0.5;      // n
                c[9] = 300;      // KB
                c[11] = 101e3;   // pa
                return new NonlinearIsotropic3DLT(t, c);
            }),
        {"ElasticIsotropic3DST",
         [](int tag, double scale, int steps) {
             auto m = std::make_unique<ElasticIsotropic3DST>(tag, scale * 100e6, 0.3, 2000);
             NDMaterialST::Strain d;
             for (int k = 1; k <= steps; ++k) {
                 for (int i = 0; i < 9; ++i) d(i / 3, i % 3) = static_cast<float>(k * kStep[i]);
                 EXPECT_EQ(m->setTrialStrainIncr(d), 0);
                 m->commitState();
             }
             return std::unique_ptr<MovableObject>(std::move(m));
         },
         [] { return the_serialize_broker.getNewNDMaterialST(ElasticIsotropic3DST::classTag); }},
        {"ElasticIsotropic3D",
         [](int tag, double scale, int steps) {
             auto m = std::make_unique<ElasticIsotropic3D>(tag, scale * 100e6, 0.3, 2000);
             Vector strain(6);
             for (int k = 1; k <= steps; ++k) {
                 strain(2) = -4e-4 * k;
                 strain(4) = 4e-4 * k;
                 EXPECT_EQ(m->setTrialStrain(strain), 0);
                 m->commitState();
             }
             return std::unique_ptr<MovableObject>(std::move(m));
         },
         [] { return the_serialize_broker.getNewNDMaterial(ElasticIsotropic3D::classTag); },
         record_checks::Refused::clearsObject},
    };
}

class ElasticRecords : public testing::TestWithParam<ElasticCase> {};

}  // namespace

TEST_P(ElasticRecords, ReadWholeTheSameBytesAndCutShortIsRefused) {
    const ElasticCase& c = GetParam();
    std::unique_ptr<MovableObject> writer = c.made(7, 1.0, 3), reader = c.made(9, 1.25, 1);
    std::unique_ptr<MovableObject> fresh(c.empty());
    ASSERT_NE(fresh, nullptr) << "no broker entry for " << c.name;
    record_checks::expectRecordHolds<MovableObject>(*writer, *fresh, *reader, c.name, c.refused);
}

INSTANTIATE_TEST_SUITE_P(Materials, ElasticRecords, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<ElasticCase>& info) { return std::string(info.param.name); });
