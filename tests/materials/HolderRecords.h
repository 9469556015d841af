#ifndef VESK_TESTS_MATERIALS_HOLDERRECORDS_H
#define VESK_TESTS_MATERIALS_HOLDERRECORDS_H

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>

#include "../domain/restart_files.h"
#include "materials/sections/SectionForceDeformation.h"
#include "materials/uniaxial/UniaxialMaterial.h"
#include "numerics/ID.h"

// What the run printed on the error stream.
inline std::string errorsOf(const std::function<void()>& run) {
    testing::internal::CaptureStderr();
    run();
    return testing::internal::GetCapturedStderr();
}

inline ID ids(std::initializer_list<int> values) {
    ID id(static_cast<int>(values.size()));
    int i = 0;
    for (int v : values) id(i++) = v;
    return id;
}

// A hand-made record that a reader refuses: the items written, the class
// whose empty object reads them, and a part of the message expected.
struct RefusedRecord {
    const char* name;
    int classTag;
    std::function<void(Channel&)> items;
    const char* message;
};

// Records of materials or sections (Family) that hold parts, read into the
// empty objects the broker makes for their class tags, as a restart does.
template <class Family>
class HolderRecords : public RestartFileTest {
protected:
    static Family* make(int classTag) {
        if constexpr (std::is_same_v<Family, UniaxialMaterial>)
            return the_serialize_broker.getNewUniaxialMaterial(classTag);
        else
            return the_serialize_broker.getNewSection(classTag);
    }

    // The record of object read into a new empty object of its class.
    std::unique_ptr<Family> restored(Family& object) {
        write([&](Channel& out) { EXPECT_EQ(object.sendSelf(0, out), 0); });
        std::unique_ptr<Family> back(make(object.getClassTag()));
        EXPECT_NE(back, nullptr);
        if (back) read([&](Channel& in) { EXPECT_EQ(back->receiveSelf(0, in, the_serialize_broker), 0); });
        return back;
    }

    // A hand-made record of the given items read into a new empty object of
    // classTag: its answer, its messages in `messages`, the object in `back`.
    int readHandMade(int classTag, const std::function<void(Channel&)>& items, std::string& messages,
                     std::unique_ptr<Family>& back) {
        write(items);
        back.reset(make(classTag));
        int answer = 0;
        Serialization_input_Channel in(file);
        messages = errorsOf([&] { answer = back->receiveSelf(0, in, the_serialize_broker); });
        return answer;
    }
};

#endif
