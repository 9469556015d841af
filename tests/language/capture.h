#pragma once
// Collects what the code under test writes to std::cout.
#include <iostream>
#include <sstream>
#include <string>

class CoutCapture
{
public:
    CoutCapture() : old_(std::cout.rdbuf(buffer_.rdbuf())) {}
    ~CoutCapture() { std::cout.rdbuf(old_); }
    std::string text() const { return buffer_.str(); }

private:
    std::ostringstream buffer_;
    std::streambuf* old_;
};
