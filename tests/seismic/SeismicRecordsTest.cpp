// The restart records of the wave field and of the load pattern that takes
// its motions from wave fields: an object writes a record that an empty one
// of its class reads whole and writes back byte for byte, and a record cut
// short after any item (one of a wave field's included) is refused by an
// object in another state, which keeps what it had.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../domain/record_checks.h"
#include "domain/FEM_ObjectBroker.h"
#include "seismic/DRM_load_from_wave_field.h"
#include "seismic/WaveField.h"

namespace {

// A field of tag `tag` with a motion of n steps at depth 2 of a two-layer
// profile; `k` shifts every value.
std::unique_ptr<WaveField> field(int tag, int k, int n = 6) {
    auto f = std::make_unique<WaveField>(tag);
    std::vector<double> t(n), acc(n), dis(n);
    for (int i = 0; i < n; ++i) {
        t[i] = 0.01 * i;
        acc[i] = (i % 3) - 1.0 + k;
        dis[i] = 0.5 * i * (k + 1);
    }
    EXPECT_EQ(f->set_motions(t, acc, dis), 1);
    EXPECT_EQ(f->set_soil_profile({150.0 + k, 300.0}, {1800.0, 1900.0 + k}, {0.05, 0.02}, {4.0 + k}), 1);
    EXPECT_EQ(f->set_motion_depth(2.0 + k, 1.0), 1);
    return f;
}

TEST(SeismicRecords, AWaveFieldReadsWholeTheSameBytesAndCutShortChangesNothing) {
    auto writer = field(3, 0), reader = field(8, 1, 4);
    WaveField fresh;
    record_checks::expectRecordHolds<WaveField>(*writer, fresh, *reader, "WaveField");
}

TEST(SeismicRecords, APatternOfWaveFieldsReadsWholeTheSameBytesAndCutShortChangesNothing) {
    std::unique_ptr<WaveField> fields[3] = {field(1, 0), field(2, 2), field(3, 1, 5)};
    DRM_load_from_wave_field writer(7, 2, 2.0, "drm.h5drm", 1.5);
    for (int d = 0; d < 3; ++d) ASSERT_EQ(writer.add_wave_field(d, fields[d].get()), 0);
    writer.setLoadConstant();
    auto other = field(9, 3);
    DRM_load_from_wave_field reader(3, 0, 0.5, "other.h5drm", 1.0);
    ASSERT_EQ(reader.add_wave_field(1, other.get()), 0);
    std::unique_ptr<LoadPattern> fresh(the_serialize_broker.getNewLoadPattern(DRM_load_from_wave_field::classTag));
    ASSERT_NE(fresh, nullptr);
    record_checks::expectRecordHolds<LoadPattern>(writer, *fresh, reader, "DRM_load_from_wave_field");
}

}  // namespace
