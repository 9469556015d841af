#include "materials/sections/SectionAggregator.h"

#include <cstring>
#include <iostream>
#include <vector>

#include "domain/Channel.h"
#include "domain/ClassRegistry.h"
#include "domain/FEM_ObjectBroker.h"

VESK_REGISTER(SectionForceDeformation, SectionAggregator, 7);

namespace {
constexpr int resultantsAt = SectionAggregator::maxOrder;
constexpr int tangentAt = 2 * SectionAggregator::maxOrder;
constexpr int flexibilityAt = tangentAt + SectionAggregator::maxOrder * SectionAggregator::maxOrder;

// A vector over n entries of storage (empty for n = 0).
void wrap(Vector& v, double* at, int n) {
    if (n > 0)
        v.setData(at, n);
    else
        v = Vector();
}
void wrap(Matrix& m, double* at, int n) {
    if (n > 0)
        m.setData(at, n, n);
    else
        m = Matrix();
}
}  // namespace

SectionAggregator::SectionAggregator(int tag) : SectionForceDeformation(tag, classTag) {}

SectionAggregator::SectionAggregator() : SectionForceDeformation(0, classTag) {}

SectionAggregator::~SectionAggregator() = default;

void SectionAggregator::wrapStorage(int order) {
    wrap(deformations, storage, order);
    wrap(resultants, storage + resultantsAt, order);
    wrap(tangent, storage + tangentAt, order);
    wrap(flexibility, storage + flexibilityAt, order);
    wrap(sectionPart, storage, sectionOrder());
    codeList = ID(order);
}

bool SectionAggregator::assemble(SectionForceDeformation* given, int n, UniaxialMaterial* const* array,
                                 const ID& codes) {
    if (given != nullptr) {
        section.reset(given->getCopy());
        if (!section) {
            std::cerr << "SectionAggregator::SectionAggregator -- failed to get copy of section\n";
            return false;
        }
    }
    if (array == nullptr) {
        std::cerr << "SectionAggregator::SectionAggregator -- null uniaxial material array passed\n";
        return false;
    }
    if (n < 0) {
        std::cerr << "SectionAggregator::SectionAggregator -- negative number of uniaxial materials " << n << "\n";
        return false;
    }
    for (int i = 0; i < n; ++i)
        if (array[i] == nullptr) {
            std::cerr << "SectionAggregator::SectionAggregator -- null uniaxial material pointer passed\n";
            return false;
        }
    int failed = 0;
    if (!materials.copyFrom(n, array, [this](UniaxialMaterial& m) { return m.getCopy(this); }, failed)) {
        std::cerr << "SectionAggregator::SectionAggregator -- failed to copy uniaxial material\n";
        return false;
    }
    const int order = getOrder();
    if (order > maxOrder) {
        std::cerr << "SectionAggregator::SectionAggregator -- order too big, need to modify the #define in "
                     "SectionAggregator to "
                  << order << "\n";
        return false;
    }
    wrapStorage(order);
    matCodes = codes;
    return true;
}

std::unique_ptr<SectionAggregator> SectionAggregator::create(int tag, SectionForceDeformation& section, int n,
                                                             UniaxialMaterial* const* materials, const ID& codes) {
    std::unique_ptr<SectionAggregator> made(new SectionAggregator(tag));
    if (!made->assemble(&section, n, materials, codes)) return nullptr;
    return made;
}

std::unique_ptr<SectionAggregator> SectionAggregator::create(int tag, int n, UniaxialMaterial* const* materials,
                                                             const ID& codes) {
    std::unique_ptr<SectionAggregator> made(new SectionAggregator(tag));
    if (!made->assemble(nullptr, n, materials, codes)) return nullptr;
    return made;
}

std::unique_ptr<SectionAggregator> SectionAggregator::create(int tag, SectionForceDeformation& section,
                                                             UniaxialMaterial& material, int code) {
    UniaxialMaterial* const one[1] = {&material};
    ID codes(1);
    codes(0) = code;
    return create(tag, section, 1, one, codes);
}

int SectionAggregator::getOrder() const { return materials.size() + sectionOrder(); }

// ---------------------------------------------------------------- evaluation

int SectionAggregator::setTrialSectionDeformation(const Vector& v) {
    const int n = sectionOrder();
    int result = 0;
    if (section) {
        for (int i = 0; i < n; ++i) sectionPart(i) = v(i);
        result = section->setTrialSectionDeformation(sectionPart);
    }
    for (int i = 0; i < materials.size(); ++i) result += materials[i].setTrialStrain(v(n + i), 0.0);
    return result;
}

const Vector& SectionAggregator::getSectionDeformation() {
    const int n = sectionOrder();
    if (section) {
        const Vector& d = section->getSectionDeformation();
        for (int i = 0; i < n; ++i) deformations(i) = d(i);
    }
    for (int i = 0; i < materials.size(); ++i) deformations(n + i) = materials[i].getStrain();
    return deformations;
}

const Vector& SectionAggregator::getStressResultant() {
    const int n = sectionOrder();
    if (section) {
        const Vector& s = section->getStressResultant();
        for (int i = 0; i < n; ++i) resultants(i) = s(i);
    }
    for (int i = 0; i < materials.size(); ++i) resultants(n + i) = materials[i].getStress();
    return resultants;
}

// Zeros, the section's block, then each material's entry on the diagonal.
template <class SectionBlock, class Diagonal>
const Matrix& SectionAggregator::fill(Matrix& target, SectionBlock sectionBlock, Diagonal diagonal) {
    target.Zero();
    const int n = sectionOrder();
    if (section) {
        const Matrix& k = sectionBlock(*section);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) target(i, j) = k(i, j);
    }
    for (int i = 0; i < materials.size(); ++i) target(n + i, n + i) = diagonal(materials[i]);
    return target;
}

const Matrix& SectionAggregator::getSectionTangent() {
    return fill(
        tangent, [](SectionForceDeformation& s) -> const Matrix& { return s.getSectionTangent(); },
        [](UniaxialMaterial& m) { return m.getTangent(); });
}

const Matrix& SectionAggregator::getInitialTangent() {
    return fill(
        tangent, [](SectionForceDeformation& s) -> const Matrix& { return s.getInitialTangent(); },
        [](UniaxialMaterial& m) { return m.getInitialTangent(); });
}

const Matrix& SectionAggregator::getSectionFlexibility() {
    return fill(
        flexibility, [](SectionForceDeformation& s) -> const Matrix& { return s.getSectionFlexibility(); },
        [](UniaxialMaterial& m) {
            const double t = m.getTangent();
            if (t != 0.0) return 1.0 / t;
            std::cerr << "SectionAggregator::getSectionFlexibility -- singular section stiffness\n";
            return 1.0e14;
        });
}

// No test for a zero initial tangent.
const Matrix& SectionAggregator::getInitialFlexibility() {
    return fill(
        flexibility, [](SectionForceDeformation& s) -> const Matrix& { return s.getInitialFlexibility(); },
        [](UniaxialMaterial& m) { return 1.0 / m.getInitialTangent(); });
}

const ID& SectionAggregator::getType() {
    const int n = sectionOrder();
    if (section) {
        const ID& c = section->getType();
        for (int i = 0; i < n; ++i) codeList(i) = c(i);
    }
    for (int i = 0; i < materials.size(); ++i) codeList(n + i) = matCodes(i);
    return codeList;
}

// ---------------------------------------------------------------- state

template <class Operation>
int SectionAggregator::each(Operation operation) {
    int result = section ? operation(*section) : 0;
    for (int i = 0; i < materials.size(); ++i) result += operation(materials[i]);
    return result;
}

int SectionAggregator::commitState() {
    return each([](auto& part) { return part.commitState(); });
}
int SectionAggregator::revertToLastCommit() {
    return each([](auto& part) { return part.revertToLastCommit(); });
}
int SectionAggregator::revertToStart() {
    return each([](auto& part) { return part.revertToStart(); });
}

SectionForceDeformation* SectionAggregator::getCopy() {
    std::unique_ptr<SectionAggregator> copy(new SectionAggregator(getTag()));
    std::vector<UniaxialMaterial*> pointers(materials.size() + 1, nullptr);
    for (int i = 0; i < materials.size(); ++i) pointers[i] = &materials[i];
    if (!copy->assemble(section.get(), materials.size(), pointers.data(), matCodes)) return nullptr;
    return copy.release();
}

// ---------------------------------------------------------------- variables and print

int SectionAggregator::setVariable(const char* name) {
    if (std::strcmp(name, "axialStrain") == 0) return 1;
    if (std::strcmp(name, "curvatureZ") == 0) return 2;
    if (std::strcmp(name, "curvatureY") == 0) return 3;
    return -1;
}

int SectionAggregator::getVariable(int id, double& value) {
    value = 0.0;
    int wanted = 0;
    switch (id) {
    case 1: wanted = SectionCode::P; break;
    case 2: wanted = SectionCode::MZ; break;
    case 3: wanted = SectionCode::MY; break;
    default: return -1;
    }
    const Vector& e = getSectionDeformation();
    const ID& codes = getType();
    for (int i = 0; i < getOrder(); ++i)
        if (codes(i) == wanted) value += e(i);
    return 0;
}

void SectionAggregator::Print(std::ostream& s, int flag) {
    if (flag == 2) {
        if (section) section->Print(s, 2);
        return;
    }
    s << "\nSection Aggregator, tag: " << getTag() << "\n";
    if (section) {
        s << "\tSection, tag: " << section->getTag() << "\n";
        section->Print(s, flag);
    }
    s << "\tUniaxial Additions" << "\n";
    for (int i = 0; i < materials.size(); ++i) s << "\t\tUniaxial Material, tag: " << materials[i].getTag() << "\n";
    s << "\tUniaxial codes " << matCodes << "\n";
}

// ---------------------------------------------------------------- restart record
// The data ID (tag, database tag of the second record, order, order of the
// section or 0, number m of added materials); the tag ID of m + 2T entries
// under the second database tag (T = m, plus 1 with a section): the class
// tags of the materials, the section's, the database tags in the same order,
// then the m added codes; then every material's record in order, and the
// section's last.

namespace {
ID& sendData() {
    thread_local ID data(5);
    return data;
}
ID& receiveData() {
    thread_local ID data(5);
    return data;
}
}  // namespace

int SectionAggregator::sendSelf(int commitTag, Channel& channel) {
    if (secondDbTag == 0) secondDbTag = channel.getDbTag();
    const int m = materials.size();
    ID& data = sendData();
    data.resize(5);
    data(0) = getTag();
    data(1) = secondDbTag;
    data(2) = getOrder();
    data(3) = sectionOrder();
    data(4) = m;
    int result = channel.sendID(getDbTag(), commitTag, data);
    if (result < 0) {
        std::cerr << "SectionAggregator::sendSelf -- could not send data ID\n";
        return result;
    }

    const int T = section ? m + 1 : m;
    ID table(m + 2 * T);
    materials.enterTags(channel, table, 0, T);
    if (section) part_records::enterTags(channel, *section, table, T - 1, 2 * T - 1);
    for (int i = 0; i < m; ++i) table(2 * T + i) = matCodes(i);
    result += channel.sendID(secondDbTag, commitTag, table);
    if (result < 0) {
        std::cerr << "SectionAggregator::sendSelf -- could not send classTags ID\n";
        return result;
    }

    for (int i = 0; i < m; ++i) {
        result += materials[i].sendSelf(commitTag, channel);
        if (result < 0) {
            std::cerr << "SectionAggregator::sendSelf -- could not send UniaxialMaterial, i = " << i << "\n";
            return result;
        }
    }
    if (section) {
        result += section->sendSelf(commitTag, channel);
        if (result < 0) std::cerr << "SectionAggregator::sendSelf -- could not send SectionForceDeformation\n";
    }
    return result;
}

int SectionAggregator::refuse(int code) {
    materials.clear();
    section.reset();
    wrapStorage(0);
    return code;
}

// The record is checked before anything is sized from it: counts that are
// negative or disagree with each other, an order above 10, a tag ID of
// another length and a section whose order is not the recorded one are
// refused with a message and a negative answer, as is a part that the
// broker cannot make or that fails to read; the aggregator is then left
// without parts.
int SectionAggregator::receiveSelf(int commitTag, Channel& channel, FEM_ObjectBroker& broker) {
    ID& data = receiveData();
    int result = channel.receiveID(getDbTag(), commitTag, data);
    if (result < 0 || data.size() != 5) {
        std::cerr << "SectionAggregator::receiveSelf -- could not receive data ID\n";
        return result < 0 ? result : -1;
    }
    setTag(data(0));
    secondDbTag = data(1);
    const int order = data(2), secOrder = data(3), m = data(4);
    if (m < 0 || secOrder < 0 || order != m + secOrder) {
        std::cerr << "SectionAggregator::receiveSelf -- the record's order " << order << " is not its section order "
                  << secOrder << " plus its " << m << " uniaxial materials\n";
        return refuse(-1);
    }
    if (order > maxOrder) {
        std::cerr << "SectionAggregator::receiveSelf -- the record's order " << order << " is above " << maxOrder
                  << "\n";
        return refuse(-1);
    }

    const int T = secOrder != 0 ? m + 1 : m;
    ID table(m + 2 * T);
    result += channel.receiveID(secondDbTag, commitTag, table);
    if (result < 0 || table.size() != m + 2 * T) {
        std::cerr << "SectionAggregator::receiveSelf -- could not receive classTags ID\n";
        return refuse(result < 0 ? result : -1);
    }

    auto makeMaterial = [&broker](int tag) { return broker.getNewUniaxialMaterial(tag); };
    int read = 0, failed = 0;
    switch (materials.readAll(m, table, 0, T, commitTag, channel, broker, makeMaterial, read, failed)) {
    case part_records::PartRead::NotMade:
        std::cerr << "SectionAggregator::receiveSelf -- could not get UniaxialMaterial, i = " << failed << "\n";
        return refuse(-1);
    case part_records::PartRead::Failed:
        std::cerr << "SectionAggregator::receiveSelf -- could not receive UniaxialMaterial, i = " << failed << "\n";
        return refuse(read);
    case part_records::PartRead::Read: result += read; break;
    }

    if (secOrder != 0) {
        switch (part_records::readPart(section, table(T - 1), table(2 * T - 1), commitTag, channel, broker,
                                       [&broker](int tag) { return broker.getNewSection(tag); }, read)) {
        case part_records::PartRead::NotMade:
            std::cerr << "SectionAggregator::receiveSelf -- could not get a SectionForceDeformation\n";
            return refuse(-1);
        case part_records::PartRead::Failed:
            std::cerr << "SectionAggregator::receiveSelf -- could not receive SectionForceDeformation\n";
            return refuse(read);
        case part_records::PartRead::Read: result += read; break;
        }
        if (section->getOrder() != secOrder) {
            std::cerr << "SectionAggregator::receiveSelf -- the section's order " << section->getOrder()
                      << " is not the record's " << secOrder << "\n";
            return refuse(-1);
        }
    } else {
        section.reset();
    }

    wrapStorage(order);
    matCodes = ID(m);
    for (int i = 0; i < m; ++i) matCodes(i) = table(2 * T + i);
    return result;
}
