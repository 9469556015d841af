#include "domain/patterns/ConstantSeries.h"

#include <ostream>

#include "domain/RestartPending.h"

int FactorSeries::sendSelf(int, Channel&)
{
    return restartRecordPending(getClassTag() == ConstantSeries::classTagConstantSeries
                                    ? "ConstantSeries" : "LinearSeries");
}

int FactorSeries::receiveSelf(int, Channel&, FEM_ObjectBroker&)
{
    return restartRecordPending(getClassTag() == ConstantSeries::classTagConstantSeries
                                    ? "ConstantSeries" : "LinearSeries");
}

void ConstantSeries::Print(std::ostream& s, int)
{
    s << "Constant Series: factor: " << cFactor << "\n";
}

void LinearSeries::Print(std::ostream& s, int)
{
    s << "Linear Series: constant factor: " << cFactor << "\n";
}
