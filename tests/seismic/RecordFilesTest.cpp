// The record files of the wave fields: forms that are not one record of one
// time step, refused with the file and the line; records that read; the
// warnings of rare records, with values checked against closed forms; and
// a displacement record that is not its acceleration integrated twice.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "seismic/Signal.h"
#include "seismic/WaveField.h"

namespace {

const double pi = std::acos(-1.0);

class RecordFiles : public ScratchFolder {
protected:
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name)) << text;
        return path(name);
    }
    std::string pairs(const std::string& name, const std::vector<double>& t, const std::vector<double>& v) const {
        std::ostringstream s;
        s.precision(17);
        for (std::size_t i = 0; i < t.size(); ++i) s << t[i] << " " << v[i] << "\n";
        return write(name, s.str());
    }
    // read_motion_files with its messages.
    int read(const std::string& acc, const std::string& dis, double factor, std::string& said) {
        testing::internal::CaptureStderr();
        const int result = seismic::read_motion_files(acc, dis, factor, 1.0, "WaveField", times, a, d);
        said = testing::internal::GetCapturedStderr();
        return result;
    }
    std::vector<double> times, a, d;
};

// The number after `key` in `text`, or NaN when the key is not there.
double numberAfter(const std::string& text, const std::string& key) {
    const std::size_t at = text.find(key);
    return at == std::string::npos ? std::nan("") : std::stod(text.substr(at + key.size()));
}

std::vector<double> axis(int n, double dt) {
    std::vector<double> t(n);
    for (int i = 0; i < n; ++i) t[i] = i * dt;
    return t;
}

}  // namespace

TEST_F(RecordFiles, FormsThatAreNotOneRecordOfOneStepAreRefusedNamingTheFileAndTheLine) {
    const std::string good = write("good.txt", "0 0\n0.01 1\n0.02 0\n0.03 -1\n");
    struct Case {
        const char* acc;
        const char* dis;  // the good record when empty
        const char* message;
        bool namesDis;
    };
    const Case cases[] = {
        // The step doubles from line 6 on: the wave field would play the rest at half speed.
        {"// time, acceleration\n0 0\n0.01 1\n0.02 0\n0.03 -1\n0.05 0\n0.07 1\n", "",
         "the time step changes at line 6: 0.02 s from time 0.03 to 0.05, where the record begins with a step of "
         "0.01 s (lines 2 and 3). The wave field takes one time step from the first two times",
         false},
        {"0\n1\n0\n-1\n", "",
         "holds one number a line (4 lines), the accelerations without their times: (time, value) pairs are "
         "expected",
         false},
        {"0 0\n0.01 1\n0.02 0\n0.03 -1\n", "0\n0.001\n0\n-0.001\n",
         "holds one number a line (4 lines), the displacements without their times: (time, value) pairs", true},
        {"0 0\n0.01 1\n0.005 2\n0.02 0\n", "", "the times (the first number of each pair) do not grow at line 3: 0.005 "
                                               "after 0.01 (line 2)",
         false},
        {"0 0\n0.01 1\n0.02\n", "", "holds 5 numbers, an odd count: the time of line 3 has no acceleration", false},
        // A time and two values a line (t, a, 0) is told by its first line,
        // whether its lines make an odd count of numbers or an even one.
        {"0 0 0\n0.01 1 0\n0.02 0 0\n", "", "acc.txt\", line 1 holds 3 numbers, an odd count, where each line holds a "
                                              "time and its acceleration", false},
        {"0 0 0\n0.01 1 0\n0.02 0 0\n0.03 -1 0\n", "", "acc.txt\", line 1 holds 3 numbers, an odd count", false},
        // The odd number is the count line above the pairs, not the last line.
        {"3\n0 0\n0.01 1\n0.02 0\n", "",
         "acc.txt\": line 1 holds one number, 3 (the count of the pairs below it), above 3 (time, value) pairs: a line "
         "of its own (a count line), which (time, value) pairs do not take; delete it; (time, value) pairs are "
         "expected",
         false},
        {"0 0\n0.01 1\n0.02 0\n0.03 -1\n", "0 0\n0.01 1\n0.02 0\n", "holds 3 (time, value) pairs and the acceleration file", true},
        {"0 0\n0.01 1\n0.02 0\n0.03 -1\n", "0.01 0\n0.02 1\n0.03 0\n0.04 -1\n",
         "its time at line 1 is 0.01 s, where the acceleration file", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acc);
        const std::string acc = write("acc.txt", c.acc);
        const std::string dis = *c.dis == '\0' ? good : write("dis.txt", c.dis);
        std::string said;
        EXPECT_EQ(read(acc, dis, 1.0, said), -1);
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_NE(said.find("\"" + (c.namesDis ? dis : acc) + "\""), std::string::npos) << said;
    }
}

TEST_F(RecordFiles, RecordsThatReadKeepTheirTimesAndValues) {
    // A step of 1/300 s written with six decimals (steps of 0.003333 and
    // 0.003334), four pairs a line, a comment across two lines.
    const std::string acc = write("acc.txt",
                                  "0.000000 1 0.003333 2 0.006667 3 0.010000 4\n/* a note\n over two lines */ "
                                  "0.013333 5 // the last\n");
    const std::string dis = write("dis.txt", "0 0\n0.003333 0\n0.006667 0\n0.01 0\n0.013333 0\n");
    std::string said;
    ASSERT_EQ(read(acc, dis, 2.0, said), 1) << said;
    EXPECT_EQ(times, (std::vector<double>{0.0, 0.003333, 0.006667, 0.01, 0.013333}));
    EXPECT_EQ(a, (std::vector<double>{2, 4, 6, 8, 10}));
    EXPECT_EQ(d, std::vector<double>(5, 0.0));
}

TEST_F(RecordFiles, RareRecordsAreWarnedAboutOnceNamingTheRecordAndTheValue) {
    // Two periods of a = sin(2 pi t) at rest at both ends: its velocity
    // (1 - cos 2 pi t) / 2 pi ends at 0 and peaks at 1 / pi.
    const std::vector<double> t = axis(201, 0.01);
    std::vector<double> sine(t.size()), offset(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        sine[i] = std::sin(2.0 * pi * t[i]);
        offset[i] = sine[i] + 0.05;  // a mean: the velocity grows by 0.05 t, to 0.1 m/s at 2 s
    }
    const std::string dis = pairs("dis.txt", t, std::vector<double>(t.size(), 0.0));
    std::string said;

    ASSERT_EQ(read(pairs("sine.txt", t, sine), dis, 1.0, said), 1);
    EXPECT_EQ(said, "");

    ASSERT_EQ(read(pairs("offset.txt", t, offset), dis, 1.0, said), 1);
    EXPECT_EQ(said.find("WARNING"), said.rfind("WARNING")) << said;
    EXPECT_NE(said.find("the velocity integrated from the record \"" + path("offset.txt") + "\""), std::string::npos) << said;
    EXPECT_NEAR(numberAfter(said, " ends at "), 0.1, 1e-12) << said;

    // The same sine read with the language's unit g, 9.81 m/s^2, and with 3 g
    // (a peak of 3 g is not above it): nothing to say; with 4 g: 4 g.
    ASSERT_EQ(read(path("sine.txt"), dis, 9.81, said), 1);
    EXPECT_EQ(said, "");
    ASSERT_EQ(read(path("sine.txt"), dis, 3.0 * 9.81, said), 1);
    EXPECT_EQ(said, "");
    ASSERT_EQ(read(path("sine.txt"), dis, 4.0 * 9.81, said), 1);
    EXPECT_NE(said.find("the peak acceleration of the record \"" + path("sine.txt") + "\""), std::string::npos) << said;
    EXPECT_NEAR(numberAfter(said, " m/s^2 ("), 4.0, 1e-12) << said;
    EXPECT_EQ(said.find("WARNING"), said.rfind("WARNING")) << said;

    // A time column in milliseconds: a step of 10 s.
    std::vector<double> ms(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) ms[i] = 1000.0 * t[i];
    ASSERT_EQ(read(pairs("ms.txt", ms, sine), pairs("dis_ms.txt", ms, std::vector<double>(t.size(), 0.0)), 1.0,
                   said),
              1);
    EXPECT_NE(said.find("the time step of the record \"" + path("ms.txt") + "\" is 10 s, above 0.05 s"), std::string::npos)
        << said;
    EXPECT_EQ(said.find("WARNING"), said.rfind("WARNING")) << said;
}

// The displacement of a record against its acceleration integrated twice:
// a 2 Hz Ricker pulse u = A (1 - 2 s^2) e^(-s^2), s = pi f (t - t0), and its
// exact acceleration. The integral is taken up to an initial displacement
// and velocity, so a record that does not start at rest reads as one.
TEST_F(RecordFiles, ADisplacementThatIsNotTheAccelerationIntegratedTwiceIsWarnedAbout) {
    const double dt = 0.005, w = pi * 2.0, A = 0.01;
    const std::vector<double> t = axis(1024, dt);
    std::vector<double> u(t.size()), acc(t.size()), cm(t.size()), moving(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        const double s = w * (t[i] - 2.5), e = std::exp(-s * s);
        u[i] = A * (1.0 - 2.0 * s * s) * e;
        acc[i] = A * w * w * (-6.0 + 24.0 * s * s - 8.0 * s * s * s * s) * e;
        cm[i] = 100.0 * u[i];                   // centimetres read as metres
        moving[i] = u[i] + 0.003 + 0.002 * t[i];  // the same motion from 3 mm and 2 mm/s
    }
    const std::string accFile = pairs("acc.txt", t, acc);
    struct Case {
        const std::vector<double>& dis;
        double ratio;  // 0: no warning
    };
    for (const Case& c : {Case{u, 0.0}, Case{moving, 0.0}, Case{cm, 100.0}}) {
        SCOPED_TRACE(c.ratio);
        const std::string disFile = pairs("dis.txt", t, c.dis);
        WaveField field(1);
        testing::internal::CaptureStderr();
        ASSERT_EQ(field.set_motions(accFile, disFile, 1.0, 1.0), 1);
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.ratio == 0.0) {
            EXPECT_EQ(said, "");
            continue;
        }
        EXPECT_NE(said.find("the displacement record " + disFile + " is not the acceleration record " + accFile +
                            " integrated twice"),
                  std::string::npos)
            << said;
        EXPECT_NEAR(numberAfter(said, "(ratio "), c.ratio, 0.01 * c.ratio) << said;
    }
}
