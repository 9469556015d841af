#include "domain/patterns/ConstantSeries.h"

#include <ostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "numerics/Vector.h"

VESK_REGISTER(TimeSeries, LinearSeries, 1);
VESK_REGISTER(TimeSeries, ConstantSeries, 5);

// Record: a Vector of 1, the factor.
int FactorSeries::sendSelf(int commitTag, Channel& channel)
{
    Vector data(1);
    data(0) = cFactor;
    return channel.sendVector(getDbTag(), commitTag, data) < 0 ? -1 : 0;
}

int FactorSeries::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&)
{
    Vector data(1);
    const int result = channel.receiveVector(getDbTag(), commitTag, data);
    if (result < 0)
        return result;
    cFactor = data(0);
    return 0;
}

void ConstantSeries::Print(std::ostream& s, int)
{
    s << "Constant Series: factor: " << cFactor << "\n";
}

void LinearSeries::Print(std::ostream& s, int)
{
    s << "Linear Series: constant factor: " << cFactor << "\n";
}
