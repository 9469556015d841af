/*
 * Joins an optional section and a list of uniaxial materials into one section whose entries are
 * the section's first and then one per material. Trial deformations are split along that line, and
 * resultants, matrices and codes are put together along it again, with no coupling between the
 * parts. The create functions and getCopy go through assemble, and record rebuilds a section from
 * its record; both call wrapStorage, which makes the vectors and matrices views into one array and
 * has to run again whenever the order changes. Results are returned by reference and overwritten
 * by later calls.
 */
#include "materials/sections/SectionAggregator.h"

#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "domain/ClassRegistry.h"
#include "domain/FEM_ObjectBroker.h"

VESK_REGISTER(SectionForceDeformation, SectionAggregator, 7);

namespace {
// Offsets into storage, in doubles: deformations at 0, then resultants, tangent and flexibility.
// With a maxOrder of 10 these are 0, 10, 20 and 120, and the last matrix ends at 220.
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

SectionAggregator::SectionAggregator(int tag) : Recorded(tag, classTag) {}

SectionAggregator::SectionAggregator() : Recorded(0, classTag) {}

SectionAggregator::~SectionAggregator() = default;

// Each view covers only the entries the order needs: for order 3 the tangent takes 9 doubles from
// tangentAt on. The section must already be in place, since sectionOrder() sizes sectionPart.
void SectionAggregator::wrapStorage(int order) {
    wrap(deformations, storage, order);
    wrap(resultants, storage + resultantsAt, order);
    wrap(tangent, storage + tangentAt, order);
    wrap(flexibility, storage + flexibilityAt, order);
    // Lies over the head of deformations, so filling one fills the other.
    wrap(sectionPart, storage, sectionOrder());
    codeList = ID(order);
}

// Copies the parts into this object and sets up the views. An answer of false, after a message,
// leaves the object half built, so the callers drop it. codes needs an entry for each of the n
// materials, because getType and record read one per material.
bool SectionAggregator::assemble(SectionForceDeformation* given, int n, UniaxialMaterial* const* array,
                                 const ID& codes) {
    if (given != nullptr) {
        section.reset(given->getCopy());
        if (!section) {
            std::cerr << "SectionAggregator::SectionAggregator -- failed to get copy of section\n";
            return false;
        }
    }
    // Refused even for n = 0, so a caller without materials still has to pass an array.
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
    // getOrder() gives the final order only after the parts are copied. The test has to come
    // before wrapStorage: with a maxOrder of 10, an eleventh deformation would lie on the first
    // resultant.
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
    // v holds the section's entries first: with a section of order 2 and two materials, v(0) and
    // v(1) go to the section, v(2) and v(3) to the materials. The answer is the sum of the parts'
    // answers, and each part is set whatever an earlier one answered.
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
    // The entries that would couple the section to a material, or two materials, are not written
    // below and need this zero; the matrix may also still hold values from an earlier call.
    target.Zero();
    const int n = sectionOrder();
    if (section) {
        const Matrix& k = sectionBlock(*section);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) target(i, j) = k(i, j);
    }
    // After a section of order 2, material 0 goes to (2, 2) and material 1 to (3, 3).
    for (int i = 0; i < materials.size(); ++i) target(n + i, n + i) = diagonal(materials[i]);
    return target;
}

const Matrix& SectionAggregator::getSectionTangent() {
    // The return type is spelled out because the lambda would otherwise deduce Matrix and return a
    // copy.
    return fill(
        tangent, [](SectionForceDeformation& s) -> const Matrix& { return s.getSectionTangent(); },
        [](UniaxialMaterial& m) { return m.getTangent(); });
}

const Matrix& SectionAggregator::getInitialTangent() {
    return fill(
        tangent, [](SectionForceDeformation& s) -> const Matrix& { return s.getInitialTangent(); },
        [](UniaxialMaterial& m) { return m.getInitialTangent(); });
}

// With nothing coupled, the inverse of the whole is the inverse of each part in its own place, so
// the blocks are simply put together. A material tangent of 4 gives 0.25; a zero one gives 1e14
// and a message, and the remaining materials are still filled in.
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

// Keeps the order of the deformations, so that codes(i) belongs to e(i) in getVariable.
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
    // The section goes first, and a nonzero answer does not stop the rest; the answers are added
    // up. operation has to accept both a section and a material, hence the generic lambdas of the
    // callers.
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

// Builds the copy from the current parts by the same route as create; null, after assemble's
// message, when a part gives no copy.
SectionForceDeformation* SectionAggregator::getCopy() {
    std::unique_ptr<SectionAggregator> copy(new SectionAggregator(getTag()));
    // One spare entry keeps data() from being null when there are no materials, which assemble
    // would refuse.
    std::vector<UniaxialMaterial*> pointers(materials.size() + 1, nullptr);
    for (int i = 0; i < materials.size(); ++i) pointers[i] = &materials[i];
    if (!copy->assemble(section.get(), materials.size(), pointers.data(), matCodes)) return nullptr;
    return copy.release();
}

// ---------------------------------------------------------------- variables and print

int SectionAggregator::setVariable(const char* name) {
    // These numbers are the ids that getVariable switches on, so the two have to change together.
    if (std::strcmp(name, "axialStrain") == 0) return 1;
    if (std::strcmp(name, "curvatureZ") == 0) return 2;
    if (std::strcmp(name, "curvatureY") == 0) return 3;
    return -1;
}

// Adds up the deformations of the entries that carry the wanted code: a section entry of 0.001 and
// an added material of the same code at 0.002 give 0.003. When no entry matches, value is 0 and
// the answer 0; for an unknown id, value is 0 and the answer -1.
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
    // Flag 2 passes straight on to the section; without a section nothing is printed.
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

// The record is checked before anything is sized from it: counts that are
// negative or disagree with each other, an order above 10, a tag ID of
// another length and a section whose order is not the recorded one are
// refused with a message and a negative answer, as is a part that the
// broker cannot make or that fails to read. The parts are read into new
// copies, and a record refused or cut short changes nothing.
void SectionAggregator::record(RecordIO& r) {
    const bool out = r.sending();
    // Asked for while it is zero and then kept, so later sends write the same number; a reader
    // takes over the record's.
    if (out && secondDbTag == 0) secondDbTag = r.channel().getDbTag();
    int tag = getTag(), tableDbTag = secondDbTag, order = getOrder(), secOrder = sectionOrder(), m = materials.size();
    r.failingWith(out ? "SectionAggregator::sendSelf -- could not send data ID\n"
                      : "SectionAggregator::receiveSelf -- could not receive data ID\n")
        .ints(tag, tableDbTag, order, secOrder, m);
    if (!r.ok()) return;
    if (!out) {
        // Counts that are not negative and add up to an order within maxOrder are themselves
        // within it, so the table sized from m below stays small.
        std::ostringstream why;
        if (m < 0 || secOrder < 0 || order != m + secOrder)
            why << "SectionAggregator::receiveSelf -- the record's order " << order << " is not its section order "
                << secOrder << " plus its " << m << " uniaxial materials\n";
        else if (order > maxOrder)
            why << "SectionAggregator::receiveSelf -- the record's order " << order << " is above " << maxOrder
                << "\n";
        if (!why.str().empty()) {
            r.refuse(why.str().c_str());
            return;
        }
    }
    // A writer has its section's part when it has a section, a reader when
    // the record gives a section order.
    const bool withSection = out ? section != nullptr : secOrder != 0;
    const int T = withSection ? m + 1 : m;
    const char* badTable = out ? "SectionAggregator::sendSelf -- could not send classTags ID\n"
                               : "SectionAggregator::receiveSelf -- could not receive classTags ID\n";
    // With two materials and a section, m = 2 and T = 3 give 8 entries: class tags at 0 to 2,
    // database tags at 3 to 5, codes at 6 and 7. The section's own tags are thus at T - 1 = 2 and
    // 2T - 1 = 5.
    ID table(m + 2 * T);
    if (out) {
        materials.enterTags(r.channel(), table, 0, T);
        if (section) part_records::enterTags(r.channel(), *section, table, T - 1, 2 * T - 1);
        for (int i = 0; i < m; ++i) table(2 * T + i) = matCodes(i);
    }
    r.failingWith(badTable).id(table);
    if (!r.ok()) return;
    if (table.size() != m + 2 * T) {
        r.refuse(badTable);
        return;
    }
    OwnedParts<UniaxialMaterial> readMaterials;
    materials.record(
        r, readMaterials, m, table, 0, T,
        [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewUniaxialMaterial(classTag); },
        [out](int i) {
            return std::string(out ? "SectionAggregator::sendSelf -- could not send UniaxialMaterial, i = "
                                   : "SectionAggregator::receiveSelf -- could not receive UniaxialMaterial, i = ") +
                   std::to_string(i) + "\n";
        },
        [](int i) {
            return "SectionAggregator::receiveSelf -- could not get UniaxialMaterial, i = " + std::to_string(i) + "\n";
        });
    std::unique_ptr<SectionForceDeformation> readSection;
    if (withSection) {
        r.failingWith(out ? "SectionAggregator::sendSelf -- could not send SectionForceDeformation\n"
                          : "SectionAggregator::receiveSelf -- could not receive SectionForceDeformation\n")
            .part(out ? section : readSection, table(T - 1), table(2 * T - 1),
                  [](FEM_ObjectBroker& broker, int classTag) { return broker.getNewSection(classTag); },
                  "SectionAggregator::receiveSelf -- could not get a SectionForceDeformation\n");
        // The views are sized from the recorded order, which has to match the section that was
        // really read. r.ok() is tested first, because readSection may still be null after a
        // failure.
        if (!out && r.ok() && readSection->getOrder() != secOrder) {
            const std::string why = "SectionAggregator::receiveSelf -- the section's order " +
                                    std::to_string(readSection->getOrder()) + " is not the record's " +
                                    std::to_string(secOrder) + "\n";
            r.refuse(why.c_str());
        }
    }
    if (out || !r.ok()) return;
    setTag(tag);
    secondDbTag = tableDbTag;
    // Both parts are moved in before wrapStorage, which asks for the section's order.
    materials = std::move(readMaterials);
    section = std::move(readSection);
    wrapStorage(order);
    matCodes = ID(m);
    for (int i = 0; i < m; ++i) matCodes(i) = table(2 * T + i);
}
