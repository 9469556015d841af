#ifndef VESK_DOMAIN_GRAVITY_H
#define VESK_DOMAIN_GRAVITY_H

// The acceleration of gravity that the language's unit g stands for, in
// m/s^2 (not the standard 9.80665). The checks that judge an acceleration in
// g measure it in this unit, so that 3*g is 3 g and -9.81*g is 9.81 g.
inline constexpr double unitOfG = 9.81;

#endif
