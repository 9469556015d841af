/*
 * Builds, evaluates and records pressure loads on brick faces of 4, 8 or 9 nodes. Both load
 * classes keep the face's node tags and one number per node: one takes that number as the pressure
 * itself, the other as the tag of an element it asks for the pressure at each getData. Either way
 * fill writes the result into a static vector chosen by face size, so the next getData of the same
 * class and size overwrites it. A default-constructed load has no such vector until record has
 * read a face size.
 */
#include "domain/BrickSurfaceLoad.h"

#include <iostream>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/Domain.h"
#include "domain/Element.h"

VESK_REGISTER(ElementalLoad, BrickSurfaceLoad, 80000);
VESK_REGISTER(ElementalLoad, BrickSurfaceLoad_from_Contact_Pore_Pressure, 90000);

namespace {
// Each vector has two entries per face node, a tag and a value: 2 x 4 = 8, 2 x 8 = 16, 2 x 9 = 18.
BrickFaceLoad::SharedData makeShared() { return {Vector(8), Vector(16), Vector(18)}; }

// Any size other than 4 or 8 lands on the 18-entry vector, so callers must pass only 4, 8 or 9.
int sharedIndex(int faceSize) { return faceSize == 4 ? 0 : faceSize == 8 ? 1 : 2; }
}  // namespace

// What fill returns for a load that has no face size yet.
Vector BrickFaceLoad::noData;
BrickFaceLoad::SharedData BrickSurfaceLoad::shared = makeShared();
// A set apart from the one above, so that the two classes do not overwrite each other's data.
BrickFaceLoad::SharedData BrickSurfaceLoad_from_Contact_Pore_Pressure::shared = makeShared();

// Copies the first size entries of both arrays; entries beyond them stay zero. The load points
// into sharedData and does not own it.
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

// Tags come first, then values: with 4 nodes, tags go to entries 0 to 3 and values to 4 to 7. The
// tags are stored as doubles.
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

// The temporary arrays live until the base constructor returns, and it has copied them by then.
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

// The stored values go out as they are; the load factor is not applied here.
const Vector& BrickSurfaceLoad::getData(int& type, double) {
    type = classTag;
    return fill(values.data());
}

void BrickSurfaceLoad::Print(std::ostream& s, int) { printHeader(s, "BrickSurfaceLoad..."); }

// One routine serves both directions, so items are written and read in the same order. It works on
// local copies, and a failed read leaves the load's own fields as they were.
void BrickFaceLoad::recordFace(RecordIO& r, const char* name, SharedData& sharedData) {
    const bool sending = r.sending();
    const std::string label = name + std::string(sending ? "::sendSelf() - " : "::receiveSelf() - ");
    ElementsRead elements;
    recordElements(r, elements);
    std::array<int, 9> nodes = nodeTags;
    std::array<double, 9> magnitudes = values;
    int size = faceSize;
    // All nine tags and values travel whatever the face size, since the size comes only after
    // them.
    r.failingWith(label + "failed to nodes\n").ints(nodes);
    r.failingWith(label + "magnitudes\n").doubles(Wrap::no, magnitudes);
    const std::string sizeFailure =
        label + (sending ? "failed to send the face size\n" : "failed to receive a face size of 4, 8 or 9 nodes\n");
    r.failingWith(sizeFailure).ints(size);
    if (sending || !r.ok()) return;
    // Without this check a size of 20, say, would pick the 18-entry vector and fill would write
    // past its end.
    if (size != 4 && size != 8 && size != 9) {
        r.refuse(sizeFailure.c_str());
        return;
    }
    takeElements(elements);
    nodeTags = nodes;
    values = magnitudes;
    faceSize = size;
    // The pointer must follow the size just read; in a default-constructed load it is still null.
    data = &sharedData[sharedIndex(faceSize)];
}

void BrickSurfaceLoad::record(RecordIO& r) { recordFace(r, "BrickSurfaceLoad", shared); }
using ContactLoad = BrickSurfaceLoad_from_Contact_Pore_Pressure;

// e1 to e4 are element tags kept as doubles in values. A double holds every 32-bit integer
// exactly, so the cast back to int in getData restores them.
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
    // With a null domain the loop leaves every pressure at zero and prints nothing more, as the
    // message above has already reported it.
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
    // Passes the looked-up pressures and leaves values untouched, so the element tags are still
    // there for the next call.
    return fill(pressures.data());
}

void ContactLoad::Print(std::ostream& s, int) {
    printHeader(s, "BrickSurfaceLoad_from_Contact_Pore_Pressure...");
}

void ContactLoad::record(RecordIO& r) { recordFace(r, "BrickSurfaceLoad_from_Contact_Pore_Pressure", shared); }
