#include "domain/BeamLoads.h"

#include <ostream>

#include "domain/RestartPending.h"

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

int BeamLoad::sendSelf(int, Channel&) { return restartRecordPending(name); }

int BeamLoad::receiveSelf(int, Channel&, FEM_ObjectBroker&) { return restartRecordPending(name); }

Beam3dUniformLoad::Beam3dUniformLoad(int tag, double wy, double wz, double wx, const ID& elementTags)
    : BeamLoad(tag, classTagBeam3dUniformLoad, elementTags, "Beam3dUniformLoad", data, {wy, wz, wx, 0.0}) {}

Beam3dUniformLoad::Beam3dUniformLoad() : BeamLoad(classTagBeam3dUniformLoad, "Beam3dUniformLoad", data) {}

Beam3dPointLoad::Beam3dPointLoad(int tag, double Py, double Pz, double x, const ID& elementTags, double Px)
    : BeamLoad(tag, classTagBeam3dPointLoad, elementTags, "Beam3dPointLoad", data, {Py, Pz, Px, x}) {}

Beam3dPointLoad::Beam3dPointLoad() : BeamLoad(classTagBeam3dPointLoad, "Beam3dPointLoad", data) {}
