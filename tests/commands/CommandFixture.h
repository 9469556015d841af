#ifndef VESK_TESTS_COMMANDS_COMMANDFIXTURE_H
#define VESK_TESTS_COMMANDS_COMMANDFIXTURE_H

// Every test starts from an empty model (the sections and fibre layouts,
// which a wipe keeps, are taken out as well), no stage, a clean result flag and no
// constitutive integration algorithm chosen (a material refuses an algorithm
// it cannot take; the wipe clears the choice, and a test that sets the
// settings without it is put back here too), and
// runs in a scratch folder of its own so that result files stay there.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "../analysis/ConsoleCapture.h"
#include "commands/analysis.h"
#include "commands/control.h"
#include "commands/session.h"
#include "domain/Domain.h"
#include "materials/nd/IntegrationSettings.h"
#include "materials/sections/SectionForceDeformation.h"
#include "materials/sections/repres/FiberSectionRepr.h"

// Deletes every section and fibre layout of the model: a wipe keeps them, so
// that a test repeated in one process would meet its own sections again.
inline void removeSectionsAndLayouts() {
    for (int tag = theDomain.getMaxSectionsTag(); tag >= 0; --tag) delete theDomain.removeSection(tag);
    for (int tag = theDomain.getMaxSectionRepresentsTag(); tag >= 0; --tag) delete theDomain.removeSectionRepres(tag);
}

class CommandTest : public testing::Test {
protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        scratch = std::filesystem::current_path() / "scratch" / (std::string(info->test_suite_name()) + "_" + info->name());
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(scratch);
        wipe_model();
        removeSectionsAndLayouts();
        IntegrationSettings::processDefault() = IntegrationSettings{};
        note_output_switches_used();  // no output switch left by the test before
        VESKGLOBAL_SIMULATE_RETURN_FLAG = 0;
        ModelName = "model";
        StageName.clear();
    }
    void TearDown() override {
        wipe_model();
        removeSectionsAndLayouts();
        IntegrationSettings::processDefault() = IntegrationSettings{};
        VESKGLOBAL_SIMULATE_RETURN_FLAG = 0;
        std::filesystem::current_path(previous);
    }

    std::filesystem::path scratch;
    std::filesystem::path previous;
};

// Runs run with standard output and standard error captured; hands back
// what both received, output first.
inline std::string quiet(const std::function<void()>& run) { return capturedOutput(run); }

// A command that must be refused, with (a part of) what it must say.
struct RefusedCommand {
    std::function<int()> command;
    std::string message;
};

// Each command returns -1, says its message and leaves the model without
// what it was to make (`made` answers false).
template <class Cases>
void expectEachRefusedLeaving(const Cases& cases, const std::function<bool()>& made)
{
    for (const RefusedCommand& c : cases) {
        int result = 0;
        const std::string out = quiet([&] { result = c.command(); });
        EXPECT_EQ(result, -1) << c.message;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_FALSE(made()) << c.message;
    }
}

// Each command returns -1, says its message and leaves the material it was
// to make (number `tag`) unmade.
template <class Cases>
void expectEachRefused(const Cases& cases, int tag = 1)
{
    expectEachRefusedLeaving(cases, [tag] { return theDomain.getNDMaterialLT(tag) != nullptr; });
}

#endif
