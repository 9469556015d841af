// The restart records of the component-assembled elastoplastic materials
// (the template models and the hand-derived ones): a record written after a
// few plastic steps, read into the empty material the broker makes, writes
// the same bytes again, and a record cut after any of its items is refused
// by a material of other constants and state, which keeps what it had.
//
// A template model's record holds its components' records after its own
// items; a cut inside the internal variables' records (which a reader used
// to let pass, keeping half the variables it had) is refused like any other.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../LawRecords.h"
#include "MaterialPoint.h"
#include "materials/elastoplastic/CamClayLT.h"
#include "materials/elastoplastic/DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent.h"
#include "materials/elastoplastic/DruckerPragerAssociateArmstrongFrederickIndependent.h"
#include "materials/elastoplastic/DruckerPragerAssociateLinearHardeningIndependent.h"
#include "materials/elastoplastic/DruckerPragerModels.h"
#include "materials/elastoplastic/DruckerPragerNonAssociateArmstrongFrederickIndependent.h"
#include "materials/elastoplastic/DruckerPragerNonAssociateLinearHardeningIndependent.h"
#include "materials/elastoplastic/HyperbolicDruckerPragerModels.h"
#include "materials/elastoplastic/HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent.h"
#include "materials/elastoplastic/RoundedMohrCoulombIndependent.h"
#include "materials/elastoplastic/RoundedMohrCoulombModel.h"
#include "materials/elastoplastic/Sanisand2004Model.h"
#include "materials/elastoplastic/VonMisesArmstrongFrederick.h"
#include "materials/elastoplastic/VonMisesArmstrongFrederickIndependent.h"
#include "materials/elastoplastic/VonMisesLinearHardening.h"
#include "materials/elastoplastic/VonMisesLinearHardeningIndependent.h"

namespace {

// Pressed and sheared: every model yields within three steps.
constexpr std::array<double, 9> kSoil = {-1e-4, 0.0, 2e-4, 0.0, -1e-4, 0.0, 2e-4, 0.0, -4e-4};

const IntegrationSettings kImplicit = testing_ep::settingsFor(2);
// SANISAND 2004 integrates only explicitly.
const IntegrationSettings kExplicit = testing_ep::settingsFor(4, 20);

const LawRecordCase kModels[] = {
    {"DruckerPragerLinearHardening",
     [](int t, double s) { return new DruckerPragerLinearHardening(t, 0.5, 1e6, 1e6, s * 100e6, 0.3, 2000, 50e3); },
     kSoil, kImplicit},
    {"VonMisesLinearHardening",
     [](int t, double s) { return new VonMisesLinearHardening(t, 20e3, 1e6, 1e6, s * 100e6, 0.3, 2000); }, kSoil,
     kImplicit},
    {"DruckerPragerVonMisesLinearHardening",
     [](int t, double s) {
         return new DruckerPragerVonMisesLinearHardening(t, 0.5, 1e6, 1e6, s * 100e6, 0.3, 2000, 50e3);
     },
     kSoil, kImplicit},
    {"DruckerPragerArmstrongFrederickLE",
     [](int t, double s) {
         return new DruckerPragerArmstrongFrederickLE(t, 0.5, 10e6, 100, 0, s * 100e6, 0.3, 2000, 100e3);
     },
     kSoil, kImplicit},
    {"DruckerPragerNonAssociateLinearHardening",
     [](int t, double s) {
         return new DruckerPragerNonAssociateLinearHardening(t, 0.5, 1e6, 1e6, s * 100e6, 0.3, 2000, 50e3, 1, 0.6);
     },
     kSoil, kImplicit},
    {"DruckerPragerNonAssociateArmstrongFrederick",
     [](int t, double s) {
         return new DruckerPragerNonAssociateArmstrongFrederick(t, 0.5, 10e6, 100, 0, s * 100e6, 0.3, 2000, 100e3, 1,
                                                                0.6);
     },
     kSoil, kImplicit},
    {"VonMisesArmstrongFrederick",
     [](int t, double s) { return new VonMisesArmstrongFrederick(t, 20e3, 10e6, 100, 0, s * 100e6, 0.3, 2000); },
     kSoil, kImplicit},
    {"CamClayLT",
     [](int t, double s) { return new CamClayLT(t, 1.0, 0.2, 0.04 / s, 1.2, 100e3, 0.3, 100e3, 1800); }, kSoil,
     kImplicit},
    {"RoundedMohrCoulomb",
     [](int t, double s) {
         return new RoundedMohrCoulomb(t, 2000, s * 100e6, 0.3, 0, 50e3, -10e3, 0.7, 1e6, 0.8, 100e3);
     },
     kSoil, kImplicit},
    {"DruckerPragerArmstrongFrederickNE",
     [](int t, double s) {
         return new DruckerPragerArmstrongFrederickNE(t, 0.5, 10e6, 100, 0, s * 1000, 100e3, 0.5, -10e3, 0.3, 2000,
                                                      100e3);
     },
     kSoil, kImplicit},
    {"sanisand2004",
     [](int t, double s) {
         return new sanisand2004(t, 2000, 100e3, s * 125, 101e3, 0.05, 7.05, 0.968, 1.25 * 0.712, 1.25, 0.934, 0.019,
                                 0.7, 1.1, 0.704, 600, 4, 3.5, 0.01, 0.8);
     },
     {0.0, 0.0, 2e-5, 0.0, 0.0, 0.0, 2e-5, 0.0, -2e-5}, kExplicit},
    {"HyperbolicDruckerPragerLinearHardening",
     [](int t, double s) {
         return new HyperbolicDruckerPragerLinearHardening(t, 2000, s * 100e6, 0.3, 0.5, 5e3, 1e3, 1e6, 1e6, 50e3);
     },
     kSoil, kImplicit},
    {"HyperbolicDruckerPragerArmstrongFrederick",
     [](int t, double s) {
         return new HyperbolicDruckerPragerArmstrongFrederick(t, 2000, s * 100e6, 0.3, 0.5, 5e3, 1e3, 10e6, 100, 0,
                                                              100e3);
     },
     kSoil, kImplicit},
    {"HyperbolicDruckerPragerNonAssociateLinearHardening",
     [](int t, double s) {
         return new HyperbolicDruckerPragerNonAssociateLinearHardening(t, 2000, s * 100e6, 0.3, 0.5, 5e3, 1e3, 0.2,
                                                                       1e6, 1e6, 50e3);
     },
     kSoil, kImplicit},
    {"HyperbolicDruckerPragerNonAssociateArmstrongFrederick",
     [](int t, double s) {
         return new HyperbolicDruckerPragerNonAssociateArmstrongFrederick(t, 2000, s * 100e6, 0.3, 0.5, 5e3, 1e3, 0.2,
                                                                          10e6, 100, 0, 100e3);
     },
     kSoil, kImplicit},
    // The hand-derived models: one Vector of parameters and committed state.
    {"VonMisesLinearHardeningIndependent",
     [](int t, double s) { return new VonMisesLinearHardeningIndependent(t, 7800.0, s * 2e8, 0.3, 2e4, 2e6, 3e6); },
     kSoil, kImplicit},
    {"VonMisesArmstrongFrederickIndependent",
     [](int t, double s) {
         return new VonMisesArmstrongFrederickIndependent(t, 7800.0, s * 2e8, 0.3, 2e4, 2e7, 300.0, 3e6);
     },
     kSoil, kImplicit},
    {"DruckerPragerAssociateLinearHardeningIndependent",
     [](int t, double s) {
         return new DruckerPragerAssociateLinearHardeningIndependent(t, 1900.0, s * 1e8, 0.3, 0.8, 2e5, 1e4, 1e5);
     },
     kSoil, kImplicit},
    {"DruckerPragerAssociateArmstrongFrederickIndependent",
     [](int t, double s) {
         return new DruckerPragerAssociateArmstrongFrederickIndependent(t, 1900.0, s * 1e8, 0.3, 0.8, 2e6, 20.0, 1e4,
                                                                        1e5);
     },
     kSoil, kImplicit},
    {"DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent",
     [](int t, double s) {
         return new DruckerPragerAssociateArmstrongFrederickDuncanChangIndependent(t, 1900.0, s * 1000.0, 1e5, 0.5,
                                                                                   -1e4, 0.3, 0.8, 2e6, 20.0, 1e4, 1e5);
     },
     kSoil, kImplicit},
    {"DruckerPragerNonAssociateArmstrongFrederickIndependent",
     [](int t, double s) {
         return new DruckerPragerNonAssociateArmstrongFrederickIndependent(t, 1900.0, s * 1e8, 0.3, 0.8, 2e6, 20.0, 1e4,
                                                                           1e5, 0.8, 0.6);
     },
     kSoil, kImplicit},
    {"DruckerPragerNonAssociateLinearHardeningIndependent",
     [](int t, double s) {
         return new DruckerPragerNonAssociateLinearHardeningIndependent(t, 1900.0, s * 1e8, 0.3, 0.8, 2e5, 1e4, 1e5, 0.8,
                                                                        0.6);
     },
     kSoil, kImplicit},
    {"HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent",
     [](int t, double s) {
         return new HyperbolicDruckerPragerNonAssociateArmstrongFrederickIndependent(t, 1900.0, s * 1e8, 0.3, 0.5, 1e4,
                                                                                     5e3, 2e6, 20.0, 1e4, 1e5, 0.8, 0.6);
     },
     kSoil, kImplicit},
    {"RoundedMohrCoulombIndependent",
     [](int t, double s) {
         return new RoundedMohrCoulombIndependent(t, 1900.0, s * 1e8, 0.3, 0.3, 2e5, -1e4, 0.7, 1.0, 5.0, 1e5);
     },
     kSoil, kImplicit},
};

class TemplateRecords : public testing::TestWithParam<LawRecordCase> {};

}  // namespace

TEST_P(TemplateRecords, ReadWholeTheSameBytesAndCutShortChangesNothing) { expectLawRecordHolds(GetParam()); }

// Set back to its start after yielding (an elastic load case after one that
// yielded the model), straight and through its record (read back from a
// restart file before the case), every model is the material it was built
// as: its record (its whole state: stress, strain, plastic strain, internal
// variables, tangent) is the bytes of a copy made before it was strained,
// and so is its record after the same step from there. Before, the template
// models kept their state and their plastic variables.
TEST_P(TemplateRecords, SetBackToTheStartIsTheMaterialAsBuiltStraightAndThroughItsRecord) {
    const LawRecordCase& c = GetParam();
    struct KeptSettings {
        IntegrationSettings saved = IntegrationSettings::processDefault();
        ~KeptSettings() { IntegrationSettings::processDefault() = saved; }
    } kept;
    IntegrationSettings::processDefault() = c.settings;
    const std::string file = record_checks::scratch(std::string(c.name) + "_start");
    std::unique_ptr<NDMaterialLT> built(c.make(7, 1.0));
    std::unique_ptr<NDMaterialLT> asBuilt(built->getCopy());
    const std::string start = record_checks::recordOf(*asBuilt, file);
    ASSERT_FALSE(start.empty());
    for (int k = 1; k <= 3; ++k) ASSERT_NO_FATAL_FAILURE(strainedBy(*built, c.increment, k));
    ASSERT_NE(record_checks::recordOf(*built, file), start) << "the steps must change the state for the check to tell";

    const std::string yielded = record_checks::recordOf(*built, file);
    std::unique_ptr<NDMaterialLT> read(the_serialize_broker.getNewNDMaterialLT(built->getClassTag()));
    ASSERT_NE(read, nullptr);
    {
        std::ofstream(file, std::ios::binary) << yielded;
        Serialization_input_Channel in(file);
        ASSERT_EQ(read->receiveSelf(3, in, the_serialize_broker), 0);
    }
    std::filesystem::remove(file);
    ASSERT_EQ(built->revertToStart(), 0);
    ASSERT_EQ(read->revertToStart(), 0);
    EXPECT_EQ(record_checks::recordOf(*built, file), start) << "set back straight";
    EXPECT_EQ(record_checks::recordOf(*read, file), start) << "set back after its record was read";
    ASSERT_NO_FATAL_FAILURE(strainedBy(*asBuilt, c.increment, 1));
    const std::string stepped = record_checks::recordOf(*asBuilt, file);
    for (NDMaterialLT* m : {built.get(), read.get()}) {
        ASSERT_NO_FATAL_FAILURE(strainedBy(*m, c.increment, 1));
        EXPECT_EQ(record_checks::recordOf(*m, file), stepped) << "the first step after the set-back";
    }
}

INSTANTIATE_TEST_SUITE_P(Models, TemplateRecords, testing::ValuesIn(kModels),
                         [](const testing::TestParamInfo<LawRecordCase>& info) { return std::string(info.param.name); });
