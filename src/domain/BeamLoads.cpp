#include "domain/BeamLoads.h"

#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "numerics/ID.h"

VESK_REGISTER(ElementalLoad, Beam3dUniformLoad, 50000);
VESK_REGISTER(ElementalLoad, Beam3dPointLoad, 60000);

Vector Beam3dUniformLoad::data(3);
Vector Beam3dPointLoad::data(4);

BeamLoad::BeamLoad(int tag, int classTag, const ID& elementTags, const char* name, Vector& shared,
                   std::array<double, 4> values)
    : ElementalLoad(tag, classTag, elementTags), name(name), data(shared), values(values) {}

BeamLoad::BeamLoad(int classTag, const char* name, Vector& shared)
    : ElementalLoad(classTag), name(name), data(shared) {}

const Vector& BeamLoad::getData(int& type, double) {
    type = getClassTag();
    for (int i = 0; i < data.size(); ++i) data(i) = values[i];
    return data;
}

void BeamLoad::Print(std::ostream& s, int) {
    s << name << " - Reference load" << "\n";
    s << "  Transverse (y): " << values[0] << "\n";
    s << "  Transverse (z): " << values[1] << "\n";
    s << "  Axial (x):      " << values[2] << "\n";
    s << "  Elements acted on: " << getElementTags();
}

// Record: a Vector of the axial value, the two transverse values, (the
// point load's position,) the element count and the load's tag, then the
// element tags. The tag travels so that several beam loads of one pattern
// come back under their own tags.
int BeamLoad::sendSelf(int commitTag, Channel& channel) {
    const int n = data.size();  // 3 values for the uniform load, 4 for the point load
    const ID& tags = getElementTags();
    Vector record(n + 2);
    record(0) = values[2];
    record(1) = values[0];
    record(2) = values[1];
    if (n == 4) record(3) = values[3];
    record(n) = tags.size();
    record(n + 1) = getTag();
    int result = channel.sendVector(getDbTag(), commitTag, record);
    if (result < 0) {
        std::cerr << name << "::sendSelf - failed to send data\n";
        return result;
    }
    result = channel.sendID(getDbTag(), commitTag, tags);
    if (result < 0) {
        std::cerr << name << "::sendSelf - failed to send element tags\n";
        return result;
    }
    return 0;
}

int BeamLoad::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker&) {
    const int n = data.size();
    Vector record(n + 2);
    int result = channel.receiveVector(getDbTag(), commitTag, record);
    if (result < 0) {
        std::cerr << name << "::receiveSelf - failed to receive data\n";
        return result;
    }
    ID tags;
    result = channel.receiveID(getDbTag(), commitTag, tags);
    if (result < 0 || tags.size() != static_cast<int>(record(n))) {
        std::cerr << name << "::receiveSelf - failed to receive element tags\n";
        return result < 0 ? result : -1;
    }
    values[2] = record(0);
    values[0] = record(1);
    values[1] = record(2);
    if (n == 4) values[3] = record(3);
    setTag(static_cast<int>(record(n + 1)));
    setElementTags(tags);
    return 0;
}

Beam3dUniformLoad::Beam3dUniformLoad(int tag, double wy, double wz, double wx, const ID& elementTags)
    : BeamLoad(tag, classTag, elementTags, "Beam3dUniformLoad", data, {wy, wz, wx, 0.0}) {}

Beam3dUniformLoad::Beam3dUniformLoad() : BeamLoad(classTag, "Beam3dUniformLoad", data) {}

Beam3dPointLoad::Beam3dPointLoad(int tag, double Py, double Pz, double x, const ID& elementTags, double Px)
    : BeamLoad(tag, classTag, elementTags, "Beam3dPointLoad", data, {Py, Pz, Px, x}) {}

Beam3dPointLoad::Beam3dPointLoad() : BeamLoad(classTag, "Beam3dPointLoad", data) {}
