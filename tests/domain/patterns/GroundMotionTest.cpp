#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "domain/patterns/ConstantSeries.h"
#include "domain/patterns/GroundMotion.h"
#include "domain/patterns/PathSeries.h"
#include "domain/patterns/TimeSeriesIntegrator.h"
#include "numerics/Vector.h"

namespace {

// A record of f sampled at step dt over [0, duration].
PathSeries* sampled(const std::function<double(double)>& f, double dt, double duration)
{
    const int n = static_cast<int>(std::lround(duration / dt)) + 1;
    Vector v(n);
    for (int i = 0; i < n; ++i)
        v[i] = f(i * dt);
    return new PathSeries(v, dt, 1.0);
}

TEST(TrapezoidalIntegration, ConstantSeriesStartsAtZero)
{
    // f = 1 on [0, 1] (three values at step 0.5): the integral is t, with no
    // offset at time 0.
    Vector ones(3);
    ones[0] = ones[1] = ones[2] = 1.0;
    PathSeries f(ones, 0.5, 1.0);
    TrapezoidalTimeSeriesIntegrator trapezoid;
    std::unique_ptr<TimeSeries> integral(trapezoid.integrate(&f, 0.5));
    ASSERT_NE(integral, nullptr);
    for (double t : {0.0, 0.25, 0.5, 1.0})
        EXPECT_NEAR(integral->getFactor(t), t, 1e-12) << "t = " << t;
}

TEST(TrapezoidalIntegration, SeriesWithoutDurationGivesOneZeroSample)
{
    ConstantSeries f(3.0);
    TrapezoidalTimeSeriesIntegrator trapezoid;
    std::unique_ptr<TimeSeries> integral(trapezoid.integrate(&f, 0.1));
    ASSERT_NE(integral, nullptr);
    EXPECT_EQ(integral->getFactor(0.0), 0.0);
}

TEST(TrapezoidalIntegration, RefusesAStepThatIsNotPositive)
{
    ConstantSeries f(1.0);
    TrapezoidalTimeSeriesIntegrator trapezoid;
    for (double dt : {0.0, -0.1}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(trapezoid.integrate(&f, dt), nullptr);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("Attempting to integrate time step"),
                  std::string::npos);
    }
}

struct ClosedForm {
    const char* name;
    std::function<double(double)> accel, vel, disp;
    double dispTolerance;  // trapezoid error of the second integration
};

TEST(GroundMotion, IntegratedMotionMatchesClosedForm)
{
    const double dt = 0.01, duration = 2.0;
    const double c = 3.0;
    const ClosedForm cases[] = {
        // a = c: v = c t, u = c t^2 / 2; the trapezoid is exact for both.
        {"constant", [=](double) { return c; }, [=](double t) { return c * t; },
         [=](double t) { return c * t * t / 2; }, 1e-9},
        // a = c t: v = c t^2 / 2 (sampled, so its trapezoid integral errs by c t dt^2 / 12),
        // u = c t^3 / 6.
        {"linear", [=](double t) { return c * t; }, [=](double t) { return c * t * t / 2; },
         [=](double t) { return c * t * t * t / 6; }, c * duration * dt * dt / 12 + 1e-9},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        GroundMotion motion(nullptr, nullptr, sampled(k.accel, dt, duration), nullptr, dt);
        testing::internal::CaptureStderr();
        for (double t : {0.0, 0.005, 0.5, 1.234, 1.99}) {
            const Vector& dva = motion.getDispVelAccel(t);
            EXPECT_NEAR(dva[2], k.accel(t), 1e-9) << "t = " << t;
            EXPECT_NEAR(dva[1], k.vel(t), 1e-9 + c * dt * dt / 4) << "t = " << t;
            EXPECT_NEAR(dva[0], k.disp(t), k.dispTolerance + c * dt * dt) << "t = " << t;
        }
        testing::internal::GetCapturedStderr();
    }
}

TEST(GroundMotion, IntegratesOnceAndWarnsOnce)
{
    GroundMotion motion(nullptr, nullptr, new ConstantSeries(1.0));
    testing::internal::CaptureStderr();
    motion.getVel(0.0);
    const std::string first = testing::internal::GetCapturedStderr();
    EXPECT_NE(first.find("integration is required to get the ground velocities"), std::string::npos);
    // The trapezoidal rule, the one rule there is, is taken without a word.
    EXPECT_EQ(first.find("TimeSeriesIntegrator"), std::string::npos) << first;
    testing::internal::CaptureStderr();
    motion.getVel(0.0);
    motion.getPeakVel();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(GroundMotion, NegativeTimeAndMissingSeriesGiveZero)
{
    GroundMotion empty;
    testing::internal::CaptureStderr();
    EXPECT_EQ(empty.getAccel(1.0), 0.0);
    EXPECT_EQ(empty.getVel(1.0), 0.0);
    EXPECT_EQ(empty.getDisp(1.0), 0.0);
    EXPECT_EQ(empty.getPeakDisp(), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    GroundMotion motion(nullptr, nullptr, new ConstantSeries(2.0));
    testing::internal::CaptureStderr();
    const Vector& dva = motion.getDispVelAccel(-0.5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // nothing integrated
    EXPECT_EQ(dva[0], 0.0);
    EXPECT_EQ(dva[1], 0.0);
    EXPECT_EQ(dva[2], 0.0);
}

TEST(GroundMotion, CopyOwnsItsOwnSeries)
{
    Vector v(3);
    v[0] = 0.0;
    v[1] = 2.0;
    v[2] = 4.0;
    auto original = std::make_unique<GroundMotion>(nullptr, nullptr, new PathSeries(v, 1.0, 1.0));
    std::unique_ptr<GroundMotion> copy(original->getCopy());
    original.reset();
    EXPECT_DOUBLE_EQ(copy->getAccel(1.5), 3.0);
}

}  // namespace

// Whether a motion has anything left from a time on: a pulse of
// acceleration 1, 2, 1 at 0.01 to 0.03 s, zeros to its last value at 0.1
// s. From 0.02 s the pulse has a part left; from 0.035 s too (the
// acceleration falls linearly from 1 at 0.03 s to 0 at 0.04 s); from 0.04 s
// on only zeros, and from 0.1 s nothing. As the position of an imposed
// motion (displacement 0 to 0.04 s, then a ramp to 1 mm at 0.06 s, then
// held; no acceleration given between), the ground still moves until 0.06
// s and rests at 1 mm after it.
TEST(GroundMotionLeft, MovesOnlyWhereTheRecordHasMotionLeft)
{
    auto pulse = [](double t) {
        const double samples[] = {0, 1, 2, 1, 0, 0, 0, 0, 0, 0, 0};
        return samples[std::lround(t / 0.01)];
    };
    GroundMotion uniform(nullptr, nullptr, sampled(pulse, 0.01, 0.1));
    for (double t : {0.0, 0.02, 0.035}) EXPECT_TRUE(uniform.movesAfter(t, false)) << t;
    for (double t : {0.04, 0.06, 0.1, 0.2}) EXPECT_FALSE(uniform.movesAfter(t, false)) << t;

    auto position = [](double t) { return t <= 0.04 ? 0.0 : std::min(1e-3, 1e-3 * (t - 0.04) / 0.02); };
    auto speed = [](double t) { return t > 0.04 && t < 0.06 ? 0.05 : 0.0; };
    auto none = [](double) { return 0.0; };
    GroundMotion imposed(sampled(position, 0.01, 0.1), sampled(speed, 0.01, 0.1), sampled(none, 0.01, 0.1));
    for (double t : {0.0, 0.04, 0.05}) EXPECT_TRUE(imposed.movesAfter(t, true)) << t;
    for (double t : {0.06, 0.08, 0.1}) EXPECT_FALSE(imposed.movesAfter(t, true)) << t;
}
