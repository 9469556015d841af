#ifndef VESK_DOMAIN_PATTERNS_LINEARSERIES_H
#define VESK_DOMAIN_PATTERNS_LINEARSERIES_H

// LinearSeries lives beside ConstantSeries: both are one-factor series.
#include "domain/patterns/ConstantSeries.h"

#endif
