#include "domain/BeamLoads.h"

#include <iostream>
#include <string>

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
void BeamLoad::record(RecordIO& r) {
    const bool sending = r.sending();
    const std::string label = std::string(name) + (sending ? "::sendSelf - failed to send " : "::receiveSelf - failed to receive ");
    std::array<double, 4> read = values;
    ID tags = getElementTags();
    int count = tags.size(), tag = getTag();
    // 3 values for the uniform load, 4 for the point load
    r.failingWith(label + "data\n");
    if (data.size() == 4)
        r.doubles(Wrap::no, read[2], read[0], read[1], read[3], count, tag);
    else
        r.doubles(Wrap::no, read[2], read[0], read[1], count, tag);
    r.failingWith(label + "element tags\n").id(tags);
    if (!sending && r.ok() && tags.size() != count) r.refuse((label + "element tags\n").c_str());
    if (sending || !r.ok()) return;
    values = read;
    setTag(tag);
    setElementTags(tags);
}

Beam3dUniformLoad::Beam3dUniformLoad(int tag, double wy, double wz, double wx, const ID& elementTags)
    : BeamLoad(tag, classTag, elementTags, "Beam3dUniformLoad", data, {wy, wz, wx, 0.0}) {}

Beam3dUniformLoad::Beam3dUniformLoad() : BeamLoad(classTag, "Beam3dUniformLoad", data) {}

Beam3dPointLoad::Beam3dPointLoad(int tag, double Py, double Pz, double x, const ID& elementTags, double Px)
    : BeamLoad(tag, classTag, elementTags, "Beam3dPointLoad", data, {Py, Pz, Px, x}) {}

Beam3dPointLoad::Beam3dPointLoad() : BeamLoad(classTag, "Beam3dPointLoad", data) {}
