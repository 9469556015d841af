#ifndef VESK_DOMAIN_INFORMATION_H
#define VESK_DOMAIN_INFORMATION_H

// The record that the parameter and response hooks of materials exchange
// with their caller: a type code and, for type 2, one double value.
class Information {
public:
    static constexpr int DoubleType = 2;

    int theType = 0;
    double theDouble = 0.0;
};

#endif
