#pragma once
// The run-time error of the input language: ends one statement, which the
// statement loop reports through what().
#include <exception>
#include <string>

class RunTimeException : public std::exception
{
public:
    explicit RunTimeException(std::string message);
    ~RunTimeException() override;
    // "[ZuvRunTimeError]: " followed by the message.
    const char* what() const noexcept override;
    const std::string& message() const { return message_; }

private:
    std::string message_;
    std::string what_;
};
