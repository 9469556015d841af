/*
 * Each evaluation appends the probe's tag to the caller's string, so the string shows which
 * operands ran and in what order.
 */
#pragma once
// A test expression that records when it is evaluated and destroyed.
#include <string>

#include "language/expressions.h"

class Probe : public Expression
{
public:
    Probe(std::string& log, char tag, Quantity q, int* destroyed = nullptr)
        : log_(&log), tag_(tag), q_(q), destroyed_(destroyed)
    {
    }
    ~Probe() override
    {
        if (destroyed_)
            ++*destroyed_;
    }
    // The copy shares the log and the counter, so both must outlive it.
    Expression* clone() const override { return new Probe(*log_, tag_, q_, destroyed_); }
    Quantity value() override
    {
        *log_ += tag_;
        return q_;
    }

private:
    std::string* log_;
    char tag_;
    Quantity q_;
    int* destroyed_;
};
