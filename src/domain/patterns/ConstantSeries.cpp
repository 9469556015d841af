/*
 * Registers the two one-factor series by class tag and gives them a shared record routine, which
 * sends or receives the factor, and their printed lines.
 */
#include "domain/patterns/ConstantSeries.h"

#include <ostream>
#include <string>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "numerics/Vector.h"

VESK_REGISTER(TimeSeries, LinearSeries, 1);
VESK_REGISTER(TimeSeries, ConstantSeries, 5);

void FactorSeries::record(RecordIO& r)
{
    // The name serves only the failure text; a tag other than ConstantSeries's is reported as
    // LinearSeries.
    const std::string name = getClassTag() == ConstantSeries::classTag ? "ConstantSeries" : "LinearSeries";
    r.failingWith(name + (r.sending() ? "::sendSelf() - failed to send the factor\n"
                                      : "::receiveSelf() - failed to receive the factor\n"))
        .doubles(Wrap::no, cFactor);
}

void ConstantSeries::Print(std::ostream& s, int)
{
    s << "Constant Series: factor: " << cFactor << "\n";
}

void LinearSeries::Print(std::ostream& s, int)
{
    s << "Linear Series: constant factor: " << cFactor << "\n";
}
