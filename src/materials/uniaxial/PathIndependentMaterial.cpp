#include "materials/uniaxial/PathIndependentMaterial.h"

#include "domain/ClassRegistry.h"

VESK_REGISTER(UniaxialMaterial, PathIndependentMaterial, 11);

PathIndependentMaterial::PathIndependentMaterial(int tag, std::unique_ptr<UniaxialMaterial> wrapped)
    : Recorded(tag, classTag, std::move(wrapped)) {}

PathIndependentMaterial::PathIndependentMaterial() : Recorded(0, classTag, nullptr) {}

std::unique_ptr<PathIndependentMaterial> PathIndependentMaterial::create(int tag, UniaxialMaterial& material) {
    auto copy = copyOf(material, "PathIndependentMaterial::PathIndependentMaterial -- failed to get copy of material\n");
    if (!copy) return nullptr;
    return std::unique_ptr<PathIndependentMaterial>(new PathIndependentMaterial(tag, std::move(copy)));
}

UniaxialMaterial* PathIndependentMaterial::getCopy() { return create(getTag(), *wrapped).release(); }

void PathIndependentMaterial::Print(std::ostream& s, int) {
    s << "PathIndependentMaterial tag: " << getTag() << "\n";
    s << "\tmaterial: " << wrapped->getTag() << "\n";
}

// ---------------------------------------------------------------- restart record

// The wrapped material is read into a new copy; a class the broker does not
// know fails the read, and a record refused or cut short changes nothing.
void PathIndependentMaterial::record(RecordIO& r) {
    const bool out = r.sending();
    int wrappedClass = 0, wrappedDb = 0, tag = getTag();
    if (out) wrappedTags(r.channel(), wrappedClass, wrappedDb);
    r.failingWith(out ? "PathIndependentMaterial::sendSelf -- could not send ID\n"
                      : "PathIndependentMaterial::receiveSelf -- could not receive ID\n")
        .ints(wrappedClass, wrappedDb, tag);
    // (sic: a reader without a material has always said it with a space first)
    const char* notMade = wrapped ? "PathIndependentMaterial::receiveSelf -- could not get a UniaxialMaterial\n"
                                  : " PathIndependentMaterial::receiveSelf -- could not get a UniaxialMaterial\n";
    std::unique_ptr<UniaxialMaterial> read;
    r.failingWith(out ? "PathIndependentMaterial::sendSelf -- could not send UniaxialMaterial\n"
                      : "PathIndependentMaterial::receiveSelf -- could not receive UniaxialMaterial\n")
        .part(out ? wrapped : read, wrappedClass, wrappedDb, made, notMade);
    if (out || !r.ok()) return;
    setTag(tag);
    wrapped = std::move(read);
}
