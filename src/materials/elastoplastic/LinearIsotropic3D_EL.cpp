/*
 * Sends and receives an elasticity's constants as one record, putting the component's class name
 * into the message for a failure.
 */
#include "materials/elastoplastic/LinearIsotropic3D_EL.h"

#include <string>

#include "materials/elastoplastic/ComponentRecord.h"

namespace elastoplastic {

int sendConstants(Channel& channel, int commitTag, const double* values, int n, const char* name) {
    // The named string keeps the text alive while sendRecord reads it through c_str().
    const std::string failure = std::string(name) + "::sendSelf() - Failed to send data. ";
    return sendRecord(channel, commitTag, values, n, failure.c_str());
}

int receiveConstants(Channel& channel, int commitTag, double* values, int n, const char* name) {
    const std::string failure = std::string(name) + "::receiveSelf() - Failed to receive data. ";
    return receiveRecord(channel, commitTag, values, n, failure.c_str());
}

}  // namespace elastoplastic
