/*
 * Copies the three components into a vector of size 3, in order.
 */
#include "domain/AccelerationField.h"

AccelerationField::AccelerationField(int tag, double ax, double ay, double az)
    : DomainComponent(tag, classTagAccelerationField), acceleration(3) {
    acceleration(0) = ax;
    acceleration(1) = ay;
    acceleration(2) = az;
}
