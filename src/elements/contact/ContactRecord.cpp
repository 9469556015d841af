#include "elements/contact/ContactRecord.h"

#include <string>

#include "domain/RecordIO.h"
#include "numerics/Matrix.h"
#include "numerics/Vector.h"

namespace {

// The 3-vector a record field names, or null.
Vec3* vectorField(ContactData& d, RecordField field) {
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

// A 3 x 3 block of a matrix item, read back only from a matrix of the shape
// the record gives (rows x cols); the item is refused otherwise. The frame
// travels as B = [-L | L] (its right block is L), the tangent as C itself.
void matrixItem(RecordIO& r, Mat3& block, int cols, const std::string& fault) {
    Matrix m(3, cols);
    if (r.sending())
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                if (cols == 6) m(i, j) = -block[i][j];
                m(i, j + cols - 3) = block[i][j];
            }
    r.matrix(m);
    if (!r.receiving() || !r.ok()) return;
    if (m.rowCount() != 3 || m.columnCount() != cols) {
        r.refuse(fault.c_str());
        return;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) block[i][j] = m(i, j + cols - 3);
}

// The class's record constants: numbers, and flags as 1.0 or 0.0 (any value
// but 0.0 reads back as true).
void constantsItem(RecordIO& r, ContactData& d, std::span<const RecordSlot> constants) {
    Vector floatData(static_cast<int>(constants.size()));
    if (r.sending())
        for (std::size_t i = 0; i < constants.size(); ++i) {
            const RecordSlot& slot = constants[i];
            floatData(static_cast<int>(i)) = slot.real != nullptr ? d.*slot.real : (d.*slot.flag ? 1.0 : 0.0);
        }
    r.vector(floatData);
    if (!r.receiving() || !r.ok()) return;
    for (std::size_t i = 0; i < constants.size(); ++i) {
        const RecordSlot& slot = constants[i];
        const double value = floatData(static_cast<int>(i));
        if (slot.real != nullptr)
            d.*slot.real = value;
        else
            d.*slot.flag = value != 0.0;
    }
}

}  // namespace

void recordContact(RecordIO& r, ContactRecordState& s, std::span<const RecordItem> items,
                   std::span<const RecordSlot> constants, const char* name) {
    ContactData& d = s.d;
    auto& e = d.energy_cumu;
    for (const RecordItem& item : items) {
        if (!r.ok()) return;
        // The tag in the message is the one known when the item is reached.
        const std::string fault = "WARNING " + std::string(item.className ? item.className : name) +
                                  (r.sending() ? "::sendSelf() - " : "::receiveSelf() - ") + std::to_string(s.tag) +
                                  (r.sending() ? item.sendFailure : item.receiveFailure);
        r.failingWith(fault);
        if (Vec3* v = vectorField(d, item.field)) {
            r.doubles(Wrap::no, *v);
            // The trial force and the gap of the last update start at the committed ones.
            if (r.receiving() && r.ok()) {
                if (item.field == RecordField::CommittedForce) d.tC = d.tA;
                if (item.field == RecordField::CommittedGap) d.g_prev = d.g_commit;
            }
            continue;
        }
        switch (item.field) {
            case RecordField::TagAndStatus: r.ints(s.tag, d.committed_in_contact); break;
            case RecordField::Tag: r.ints(s.tag); break;
            case RecordField::Constants: constantsItem(r, d, constants); break;
            case RecordField::Frame: matrixItem(r, d.L, 6, fault); break;
            case RecordField::Tangent:
                matrixItem(r, d.C, 3, fault);
                if (r.receiving() && r.ok()) d.C_commit = d.C;
                break;
            case RecordField::StiffnessType: r.string(s.stiffnessType); break;
            case RecordField::DampingType: r.string(s.dampingType); break;
            case RecordField::Nodes: r.ints(d.node1, d.node2); break;
            case RecordField::FrictionWork: r.doubles(Wrap::no, d.dissipation_cumu); break;
            case RecordField::StickWork: r.doubles(Wrap::no, e[0], e[1], e[2], e[3], e[4]); break;
            // A stress-based contact's energy densities: elastic, hardening,
            // plastic work, dissipation, (the spare sum,) input work.
            case RecordField::StressWork:
                r.doubles(Wrap::no, e[ElasticEnergy], e[HardeningEnergy], e[PlasticWork], e[Dissipation],
                          e[InputWork]);
                break;
            case RecordField::StressWorkWithSpare:
                r.doubles(Wrap::no, e[ElasticEnergy], e[HardeningEnergy], e[PlasticWork], e[Dissipation],
                          e[SpareEnergy], e[InputWork]);
                break;
            default: break;  // the 3-vectors, walked above
        }
    }
}
