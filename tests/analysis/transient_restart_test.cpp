#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TransientRig.h"
#include "analysis/AdjointNewmark.h"
#include "analysis/ConvergenceTests.h"
#include "analysis/NewtonLineSearch.h"
#include "analysis/StaticIntegrators.h"
#include "analysis/TransientIntegrators.h"
#include "domain/FEM_ObjectBroker.h"
#include "domain/Serialization_Channel.h"
#include "restart/RestartTrailer.h"

namespace {

// Writes an object's restart record to a scratch file and reads it into the
// object the broker makes for the same class tag.
template <class Family, class Make>
std::unique_ptr<Family> throughRestartFile(Family& sent, Make make) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vesk_transient_restart_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                      "_" + std::to_string(sent.getClassTag()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "record.bin").string();
    {
        Serialization_output_Channel out(file);
        EXPECT_EQ(sent.sendSelf(0, out), 0);
    }
    std::unique_ptr<Family> received(make(sent.getClassTag()));
    if (received != nullptr) {
        Serialization_input_Channel in(file);
        EXPECT_EQ(received->receiveSelf(0, in, the_serialize_broker), 0);
    }
    std::filesystem::remove_all(dir);
    return received;
}

// The displacement after two steps of a damped oscillator with a load.
double twoSteps(TransientIntegrator* integrator) {
    OscillatorSpec spec;
    spec.k = 40.0;
    spec.damping = 0.5;
    spec.load = 1.0;
    spec.u0 = 0.01;
    Oscillator osc(spec);
    TransientRig<> rig(osc.domain, new NewtonRaphson(), integrator, new CTestNormDispIncr(1e-13, 20, 0));
    EXPECT_EQ(quietly([&] { return rig.analysis.analyze(2, 0.05); }), 0);
    return osc.u();
}

// A restart file reads a scheme history only of the schemes whose runs leave
// one, by their class tags: those of TR-BDF2 and of arc-length control, the
// two that write it.
TEST(TransientRestart, TheFileTakesTheHistoriesOfTheSchemesThatWriteThem) {
    EXPECT_EQ(restart_trailer::trbdf2SchemeTag, TRBDF2::classTag);
    EXPECT_EQ(restart_trailer::arcLengthSchemeTag, ArcLength::classTag);
}

TEST(TransientRestart, IntegratorsComeBackWithTheirParameters) {
    using Make = std::function<TransientIntegrator*()>;
    const std::vector<Make> makers = {
        [] { return new Newmark(0.6, 0.3025); },
        [] { return new HHT_alpha_method(-0.2); },
        [] { return new HHT_alpha_method(-0.1, 0.3, 0.65); },
        [] { return new HHT(0.9); },
        [] { return new TRBDF2(); },
    };
    for (const Make& make : makers) {
        std::unique_ptr<TransientIntegrator> original(make());
        SCOPED_TRACE(original->getClassTag());
        auto received = throughRestartFile<TransientIntegrator>(
            *original, [](int tag) { return the_serialize_broker.getNewTransientIntegrator(tag); });
        ASSERT_NE(received, nullptr);
        EXPECT_DOUBLE_EQ(twoSteps(received.release()), twoSteps(make()));
    }
}

// The adjoint integrator's record keeps its Newmark parameters and its
// displacement flag, and the broker makes it from its class tag.
TEST(TransientRestart, AdjointIntegratorComesBackWithItsParametersAndFlag) {
    for (const bool flag : {true, false}) {
        AdjointNewmark sent(0.6, 0.3025, flag);
        auto received = throughRestartFile<TransientIntegrator>(
            sent, [](int tag) { return the_serialize_broker.getNewTransientIntegrator(tag); });
        auto* adjoint = dynamic_cast<AdjointNewmark*>(received.get());
        ASSERT_NE(adjoint, nullptr);
        EXPECT_EQ(adjoint->getGamma(), 0.6);
        EXPECT_EQ(adjoint->getBeta(), 0.3025);
        EXPECT_EQ(adjoint->getDispFlag(), flag);
    }
}

TEST(TransientRestart, NewtonLineSearchKeepsTheKindOfItsSearch) {
    CTestNormUnbalance test(1e-8, 10, 0);
    for (int tag = 1; tag <= 4; ++tag) {
        SCOPED_TRACE(tag);
        NewtonLineSearch sent(test, the_serialize_broker.getNewLineSearch(tag));
        auto received = throughRestartFile<EquiSolnAlgo>(
            sent, [](int classTag) { return the_serialize_broker.getNewEquiSolnAlgo(classTag); });
        ASSERT_NE(received, nullptr);
        auto* algorithm = dynamic_cast<NewtonLineSearch*>(received.get());
        ASSERT_NE(algorithm, nullptr);
        ASSERT_NE(algorithm->getLineSearch(), nullptr);
        EXPECT_EQ(algorithm->getLineSearch()->getClassTag(), tag);
    }
}

}  // namespace
