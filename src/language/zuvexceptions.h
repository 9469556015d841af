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

// An argument refused by its unit check, whose line ("Error: elastic_modulus
// should have unit of Pressure ...") has said what is wrong: the statement
// loop adds only the statement that failed.
class ArgumentRefused : public RunTimeException
{
public:
    ArgumentRefused() : RunTimeException(" Argument error.") {}
};
