#include "domain/BrickSurfaceLoad.h"

#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/Element.h"

VESK_REGISTER(ElementalLoad, BrickSurfaceLoad, 80000);
VESK_REGISTER(ElementalLoad, BrickSurfaceLoad_from_Contact_Pore_Pressure, 90000);

namespace {
BrickFaceLoad::SharedData makeShared() { return {Vector(8), Vector(16), Vector(18)}; }

int sharedIndex(int faceSize) { return faceSize == 4 ? 0 : faceSize == 8 ? 1 : 2; }
}  // namespace

Vector BrickFaceLoad::noData;
BrickFaceLoad::SharedData BrickSurfaceLoad::shared = makeShared();
BrickFaceLoad::SharedData BrickSurfaceLoad_from_Contact_Pore_Pressure::shared = makeShared();

BrickFaceLoad::BrickFaceLoad(int tag, int classTag, const ID& elementTags, int size,
                             const int* nodes, const double* nodeValues, SharedData& sharedData)
    : ElementalLoad(tag, classTag, elementTags), faceSize(size),
      data(&sharedData[sharedIndex(size)]) {
    for (int i = 0; i < size; ++i) {
        nodeTags[i] = nodes[i];
        values[i] = nodeValues[i];
    }
}

BrickFaceLoad::BrickFaceLoad(int classTag) : ElementalLoad(0, classTag) {}

const Vector& BrickFaceLoad::fill(const double* nodeValues) {
    if (data == nullptr) return noData;
    for (int i = 0; i < faceSize; ++i) {
        (*data)(i) = nodeTags[i];
        (*data)(faceSize + i) = nodeValues[i];
    }
    return *data;
}

void BrickFaceLoad::printHeader(std::ostream& s, const char* name) {
    s << name << "Elements acted on: " << getElementTags();
}

BrickSurfaceLoad::BrickSurfaceLoad(int tag, const ID& eles, int n1, int n2, int n3, int n4,
                                   double p1, double p2, double p3, double p4)
    : BrickFaceLoad(tag, classTag, eles, 4, std::array<int, 4>{n1, n2, n3, n4}.data(),
                    std::array<double, 4>{p1, p2, p3, p4}.data(), shared) {}

BrickSurfaceLoad::BrickSurfaceLoad(int tag, const ID& eles, int n1, int n2, int n3, int n4, int n5,
                                   int n6, int n7, int n8, double p1, double p2, double p3,
                                   double p4, double p5, double p6, double p7, double p8)
    : BrickFaceLoad(tag, classTag, eles, 8,
                    std::array<int, 8>{n1, n2, n3, n4, n5, n6, n7, n8}.data(),
                    std::array<double, 8>{p1, p2, p3, p4, p5, p6, p7, p8}.data(), shared) {}

BrickSurfaceLoad::BrickSurfaceLoad(int tag, const ID& eles, int n1, int n2, int n3, int n4, int n5,
                                   int n6, int n7, int n8, int n9, double p1, double p2, double p3,
                                   double p4, double p5, double p6, double p7, double p8, double p9)
    : BrickFaceLoad(tag, classTag, eles, 9,
                    std::array<int, 9>{n1, n2, n3, n4, n5, n6, n7, n8, n9}.data(),
                    std::array<double, 9>{p1, p2, p3, p4, p5, p6, p7, p8, p9}.data(), shared) {}

BrickSurfaceLoad::BrickSurfaceLoad() : BrickFaceLoad(classTag) {}

const Vector& BrickSurfaceLoad::getData(int& type, double) {
    type = classTag;
    return fill(values.data());
}

void BrickSurfaceLoad::Print(std::ostream& s, int) { printHeader(s, "BrickSurfaceLoad..."); }

int BrickFaceLoad::sendFace(int commitTag, Channel& channel, const char* name) {
    ElementalLoad::sendSelf(commitTag, channel);
    ID nodes(9);
    Vector magnitudes(9);
    for (int i = 0; i < 9; ++i) {
        nodes(i) = nodeTags[i];
        magnitudes(i) = values[i];
    }
    int result = channel.sendID(0, commitTag, nodes);
    if (result < 0) {
        std::cerr << name << "::sendSelf() - failed to nodes\n";
        return result;
    }
    result = channel.sendVector(0, commitTag, magnitudes);
    if (result < 0) {
        std::cerr << name << "::sendSelf() - magnitudes\n";
        return result;
    }
    ID size(1);
    size(0) = faceSize;
    result = channel.sendID(0, commitTag, size);
    if (result < 0) {
        std::cerr << name << "::sendSelf() - failed to send the face size\n";
        return result;
    }
    return 0;
}

int BrickFaceLoad::receiveFace(int commitTag, Channel& channel, FEM_ObjectBroker& broker, const char* name,
                               SharedData& sharedData) {
    if (ElementalLoad::receiveSelf(commitTag, channel, broker) < 0) return -1;
    ID nodes;
    int result = channel.receiveID(0, commitTag, nodes);
    if (result < 0 || nodes.size() != 9) {
        std::cerr << name << "::receiveSelf() - failed to nodes\n";
        return result < 0 ? result : -1;
    }
    Vector magnitudes(9);
    result = channel.receiveVector(0, commitTag, magnitudes);
    if (result < 0) {
        std::cerr << name << "::receiveSelf() - magnitudes\n";
        return result;
    }
    ID size;
    result = channel.receiveID(0, commitTag, size);
    if (result < 0 || size.size() != 1 || (size(0) != 4 && size(0) != 8 && size(0) != 9)) {
        std::cerr << name << "::receiveSelf() - failed to receive a face size of 4, 8 or 9 nodes\n";
        return result < 0 ? result : -1;
    }
    for (int i = 0; i < 9; ++i) {
        nodeTags[i] = nodes(i);
        values[i] = magnitudes(i);
    }
    faceSize = size(0);
    data = &sharedData[sharedIndex(faceSize)];
    return 0;
}

int BrickSurfaceLoad::sendSelf(int commitTag, Channel& channel) {
    return sendFace(commitTag, channel, "BrickSurfaceLoad");
}

int BrickSurfaceLoad::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) {
    return receiveFace(commitTag, channel, broker, "BrickSurfaceLoad", shared);
}

using ContactLoad = BrickSurfaceLoad_from_Contact_Pore_Pressure;

ContactLoad::BrickSurfaceLoad_from_Contact_Pore_Pressure(int tag, const ID& eles, int n1, int n2,
                                                         int n3, int n4, double e1, double e2,
                                                         double e3, double e4)
    : BrickFaceLoad(tag, classTag, eles, 4,
                    std::array<int, 4>{n1, n2, n3, n4}.data(),
                    std::array<double, 4>{e1, e2, e3, e4}.data(), shared) {}

ContactLoad::BrickSurfaceLoad_from_Contact_Pore_Pressure(int tag, const ID& eles, int n1, int n2,
                                                         int n3, int n4, int n5, int n6, int n7,
                                                         int n8, double e1, double e2, double e3,
                                                         double e4, double e5, double e6,
                                                         double e7, double e8)
    : BrickFaceLoad(tag, classTag, eles, 8,
                    std::array<int, 8>{n1, n2, n3, n4, n5, n6, n7, n8}.data(),
                    std::array<double, 8>{e1, e2, e3, e4, e5, e6, e7, e8}.data(), shared) {}

ContactLoad::BrickSurfaceLoad_from_Contact_Pore_Pressure(
    int tag, const ID& eles, int n1, int n2, int n3, int n4, int n5, int n6, int n7, int n8, int n9,
    double e1, double e2, double e3, double e4, double e5, double e6, double e7, double e8,
    double e9)
    : BrickFaceLoad(tag, classTag, eles, 9,
                    std::array<int, 9>{n1, n2, n3, n4, n5, n6, n7, n8, n9}.data(),
                    std::array<double, 9>{e1, e2, e3, e4, e5, e6, e7, e8, e9}.data(), shared) {}

ContactLoad::BrickSurfaceLoad_from_Contact_Pore_Pressure()
    : BrickFaceLoad(classTag) {}

const Vector& ContactLoad::getData(int& type, double) {
    type = classTag;
    Domain* domain = getDomain();
    if (domain == nullptr)
        std::cerr << "BrickSurfaceLoad_from_Contact_Pore_Pressure::getData pointer to domain is empty!\n";

    // A missing Domain or contact element contributes no pressure.
    std::array<double, 9> pressures{};
    for (int i = 0; i < faceSize; ++i) {
        Element* contact = domain != nullptr ? domain->getElement(static_cast<int>(values[i])) : nullptr;
        if (contact != nullptr) {
            pressures[i] = contact->returnPressure();
        } else if (domain != nullptr) {
            std::cerr << "BrickSurfaceLoad_from_Contact_Pore_Pressure::getData - no contact element "
                      << static_cast<int>(values[i]) << "\n";
        }
    }
    if (faceSize == 4) {
        std::cout << "\nPressures: " << pressures[0] << "   " << pressures[1] << "   "
                  << pressures[2] << "   " << pressures[3] << std::endl;
    }
    return fill(pressures.data());
}

void ContactLoad::Print(std::ostream& s, int) {
    printHeader(s, "BrickSurfaceLoad_from_Contact_Pore_Pressure...");
}

int ContactLoad::sendSelf(int commitTag, Channel& channel) {
    return sendFace(commitTag, channel, "BrickSurfaceLoad_from_Contact_Pore_Pressure");
}

int ContactLoad::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) {
    return receiveFace(commitTag, channel, broker, "BrickSurfaceLoad_from_Contact_Pore_Pressure", shared);
}
