#ifndef VESK_TESTS_ANALYSIS_CONSOLECAPTURE_H
#define VESK_TESTS_ANALYSIS_CONSOLECAPTURE_H

#include <gtest/gtest.h>

#include <string>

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

#endif
