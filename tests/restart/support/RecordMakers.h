#ifndef VESK_TESTS_RESTART_SUPPORT_RECORDMAKERS_H
#define VESK_TESTS_RESTART_SUPPORT_RECORDMAKERS_H

// The records of the classes that no statement builds but a restart file may
// name (fixtures/records/KIND_TAG[_VARIANT].rec): how each object is made and
// taken through a few committed steps before its record is written. The
// tool write_record_fixtures writes them; the restart tests read them back.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "materials/nd/IntegrationSettings.h"
#include "numerics/MovableObject.h"

namespace restart_fixtures {

using KindTag = std::pair<std::string, int>;

struct WrittenRecord {
    KindTag kindTag;
    // Makes the object in the state its record holds; throws
    // std::runtime_error when it cannot.
    std::function<std::unique_ptr<MovableObject>()> make;
    std::string variant = {};  // for a class with several records

    // The record's file, relative to the fixtures' folder.
    std::string file() const {
        return "records/" + kindTag.first + "_" + std::to_string(kindTag.second) +
               (variant.empty() ? "" : "_" + variant) + ".rec";
    }
};

std::vector<WrittenRecord> writtenRecords();

// The process's integration settings while a record is written and while it
// is read back: a material's record carries them, but reading a record
// leaves the settings of the reading process as they are. SANISAND 2004
// integrates only explicitly.
const IntegrationSettings& settingsFor(const KindTag& kt);

}  // namespace restart_fixtures

#endif
