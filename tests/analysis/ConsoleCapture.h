#ifndef VESK_TESTS_ANALYSIS_CONSOLECAPTURE_H
#define VESK_TESTS_ANALYSIS_CONSOLECAPTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

// Keeps the drivers' reports off the test log and hands them to the test.
struct ConsoleCapture {
    ConsoleCapture() {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
    }
    ~ConsoleCapture() { finish(); }
    void finish() {
        if (done) return;
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        done = true;
    }
    std::string out, err;
    bool done = false;
};

// Runs a call with its console output kept off the log and returns its
// result; assertions on the result then report normally.
template <class Call>
auto quietly(Call&& call) {
    ConsoleCapture capture;
    return std::forward<Call>(call)();
}

// Runs run with its console output captured; hands back what standard
// output and then standard error received.
inline std::string capturedOutput(const std::function<void()>& run) {
    ConsoleCapture capture;
    run();
    capture.finish();
    return capture.out + capture.err;
}

#endif
