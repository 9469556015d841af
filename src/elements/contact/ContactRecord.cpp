#include "elements/contact/ContactRecord.h"

#include <iostream>
#include <string>

#include "domain/Channel.h"
#include "domain/Element.h"
#include "numerics/ID.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

namespace {

Vector vectorOf(const Vec3& v) {
    Vector out(3);
    for (int i = 0; i < 3; ++i) out(i) = v[i];
    return out;
}

void take(const Vector& in, Vec3& v) {
    for (int i = 0; i < 3; ++i) v[i] = in(i);
}

// The frame travels as B = [-L | L].
Matrix frameMatrix(const Mat3& L) {
    Matrix B(3, 6);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            B(r, c) = -L[r][c];
            B(r, c + 3) = L[r][c];
        }
    return B;
}

Matrix tangentMatrix(const Mat3& C) {
    Matrix M(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) M(r, c) = C[r][c];
    return M;
}

// The vectors of a stress-based contact's energy record, in record order.
constexpr int stressWork[] = {ElasticEnergy, HardeningEnergy, PlasticWork, Dissipation, InputWork};
constexpr int stressWorkWithSpare[] = {ElasticEnergy, HardeningEnergy, PlasticWork, Dissipation, SpareEnergy, InputWork};

std::span<const int> energyTerms(RecordField field) {
    if (field == RecordField::StressWork) return stressWork;
    return stressWorkWithSpare;
}

// The 3-vector a record field names, or null (Data: ContactData, const or not).
template <class Data>
auto vectorField(Data& d, RecordField field) -> decltype(&d.tA) {
    switch (field) {
        case RecordField::NormalVector: return &d.normal_vector;
        case RecordField::CommittedForce: return &d.tA;
        case RecordField::CommittedGap: return &d.g_commit;
        case RecordField::Slip: return &d.g_plastic_incr;
        case RecordField::BackStress: return &d.Alpha;
        case RecordField::StepGapIncrement: return &d.g_incr;
        case RecordField::StepMeanForce: return &d.t_avg;
        case RecordField::StepBackStressIncrement: return &d.Alpha_incr;
        case RecordField::StepBackStressMean: return &d.Alpha_avg;
        case RecordField::StepElasticIncrement: return &d.g_elastic_incr;
        default: return nullptr;
    }
}

}  // namespace

int sendContactRecord(Element& element, const ContactData& d, std::span<const RecordItem> items,
                      std::span<const RecordSlot> constants, const char* name, int commitTag, Channel& channel) {
    for (const RecordItem& item : items) {
        int result = 0;
        if (const Vec3* v = vectorField(d, item.field)) result = channel.sendVector(0, commitTag, vectorOf(*v));
        switch (item.field) {
            case RecordField::TagAndStatus: {
                ID idData(2);
                idData(0) = element.getTag();
                idData(1) = d.committed_in_contact ? 1 : 0;
                result = channel.sendID(0, commitTag, idData);
                break;
            }
            case RecordField::Tag: {
                ID idData(1);
                idData(0) = element.getTag();
                result = channel.sendID(0, commitTag, idData);
                break;
            }
            case RecordField::Constants: {
                Vector floatData(static_cast<int>(constants.size()));
                for (std::size_t i = 0; i < constants.size(); ++i) {
                    const RecordSlot& slot = constants[i];
                    floatData(static_cast<int>(i)) = slot.real != nullptr ? d.*slot.real : (d.*slot.flag ? 1.0 : 0.0);
                }
                result = channel.sendVector(0, commitTag, floatData);
                break;
            }
            case RecordField::Frame: result = channel.sendMatrix(0, commitTag, frameMatrix(d.L)); break;
            case RecordField::Tangent: result = channel.sendMatrix(0, commitTag, tangentMatrix(d.C)); break;
            case RecordField::StiffnessType:
                result = channel.sendString(0, commitTag, element.getDamping_stiffnesstype());
                break;
            case RecordField::DampingType: result = channel.sendString(0, commitTag, element.getDamping_type()); break;
            case RecordField::Nodes: {
                ID nodes(2);
                nodes(0) = d.node1;
                nodes(1) = d.node2;
                result = channel.sendID(0, commitTag, nodes);
                break;
            }
            case RecordField::StressWork:
            case RecordField::StressWorkWithSpare: {
                const std::span<const int> terms = energyTerms(item.field);
                Vector energyData(static_cast<int>(terms.size()));
                for (std::size_t i = 0; i < terms.size(); ++i) energyData(static_cast<int>(i)) = d.energy_cumu[terms[i]];
                result = channel.sendVector(0, commitTag, energyData);
                break;
            }
            case RecordField::FrictionWork: {
                Vector energyData(1);
                energyData(0) = d.dissipation_cumu;
                result = channel.sendVector(0, commitTag, energyData);
                break;
            }
            case RecordField::StickWork: {
                Vector energyData(5);
                for (int i = 0; i < 5; ++i) energyData(i) = d.energy_cumu[i];
                result = channel.sendVector(0, commitTag, energyData);
                break;
            }
            default: break;  // the 3-vectors, sent above
        }
        if (result < 0) {
            std::cerr << "WARNING " << (item.className ? item.className : name) << "::sendSelf() - " << element.getTag()
                      << item.sendFailure;
            return -1;
        }
    }
    return 0;
}

int receiveContactRecord(Element& element, ContactData& d, std::span<const RecordItem> items,
                         std::span<const RecordSlot> constants, const char* name, int commitTag, Channel& channel) {
    std::string stiffnessType, dampingType;
    for (const RecordItem& item : items) {
        bool ok = true;
        if (Vec3* v = vectorField(d, item.field)) {
            Vector in(3);
            ok = channel.receiveVector(0, commitTag, in) >= 0;
            if (ok) {
                take(in, *v);
                // The trial force and the gap of the last update start at the committed ones.
                if (item.field == RecordField::CommittedForce) d.tC = d.tA;
                if (item.field == RecordField::CommittedGap) d.g_prev = d.g_commit;
            }
        }
        switch (item.field) {
            case RecordField::TagAndStatus:
            case RecordField::Tag: {
                const int size = item.field == RecordField::Tag ? 1 : 2;
                ID idData(size);
                ok = channel.receiveID(0, commitTag, idData) >= 0 && idData.size() == size;
                if (ok) {
                    element.setTag(idData(0));
                    if (size == 2) d.committed_in_contact = idData(1) != 0;
                }
                break;
            }
            case RecordField::Constants: {
                Vector floatData(static_cast<int>(constants.size()));
                ok = channel.receiveVector(0, commitTag, floatData) >= 0;
                if (ok)
                    for (std::size_t i = 0; i < constants.size(); ++i) {
                        const RecordSlot& slot = constants[i];
                        const double value = floatData(static_cast<int>(i));
                        if (slot.real != nullptr)
                            d.*slot.real = value;
                        else
                            d.*slot.flag = value != 0.0;
                    }
                break;
            }
            case RecordField::Frame: {
                Matrix B(3, 6);
                ok = channel.receiveMatrix(0, commitTag, B) >= 0 && B.rowCount() == 3 && B.columnCount() == 6;
                if (ok)
                    for (int r = 0; r < 3; ++r)
                        for (int c = 0; c < 3; ++c) d.L[r][c] = B(r, c + 3);
                break;
            }
            case RecordField::Tangent: {
                Matrix C(3, 3);
                ok = channel.receiveMatrix(0, commitTag, C) >= 0 && C.rowCount() == 3 && C.columnCount() == 3;
                if (ok) {
                    for (int r = 0; r < 3; ++r)
                        for (int c = 0; c < 3; ++c) d.C[r][c] = C(r, c);
                    d.C_commit = d.C;
                }
                break;
            }
            case RecordField::StiffnessType: ok = channel.receiveString(0, commitTag, stiffnessType) >= 0; break;
            case RecordField::DampingType: ok = channel.receiveString(0, commitTag, dampingType) >= 0; break;
            case RecordField::Nodes: {
                ID nodes(2);
                ok = channel.receiveID(0, commitTag, nodes) >= 0 && nodes.size() == 2;
                if (ok) {
                    d.node1 = nodes(0);
                    d.node2 = nodes(1);
                }
                break;
            }
            case RecordField::FrictionWork: {
                Vector energyData(1);
                ok = channel.receiveVector(0, commitTag, energyData) >= 0;
                if (ok) d.dissipation_cumu = energyData(0);
                break;
            }
            case RecordField::StickWork: {
                Vector energyData(5);
                ok = channel.receiveVector(0, commitTag, energyData) >= 0;
                if (ok)
                    for (int i = 0; i < 5; ++i) d.energy_cumu[i] = energyData(i);
                break;
            }
            case RecordField::StressWork:
            case RecordField::StressWorkWithSpare: {
                const std::span<const int> terms = energyTerms(item.field);
                Vector energyData(static_cast<int>(terms.size()));
                ok = channel.receiveVector(0, commitTag, energyData) >= 0;
                if (ok)
                    for (std::size_t i = 0; i < terms.size(); ++i) d.energy_cumu[terms[i]] = energyData(static_cast<int>(i));
                break;
            }
            default: break;  // the 3-vectors, read above
        }
        if (!ok) {
            std::cerr << "WARNING " << (item.className ? item.className : name) << "::receiveSelf() - "
                      << element.getTag() << item.receiveFailure;
            return -1;
        }
    }
    // The damping names of the element that wrote the record; its factors
    // are not in the record.
    if (!dampingType.empty())
        element.setDampingFactors(element.getDamping_a0(), element.getDamping_a1(), element.getDamping_a2(),
                                  element.getDamping_a3(), stiffnessType, dampingType);
    return 0;
}
