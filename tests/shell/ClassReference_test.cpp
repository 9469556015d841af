// The check of class registrations against the fixed class tags: a small
// reference, a sound set of registrations, and one fault at a time that the
// check must name.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "shell/ClassReference.h"

namespace {

using class_reference::Registrations;

const char* const referenceText = R"(# a comment, then the element table's fixed rows
ELE 0 - 235789180
ELE 1 - 100000000

ELE 2 Brick 308300800
ELE 3 Truss 102300002
MAT 1 Elastic
MAT 2 Plastic
)";

// EXPECT_TRUE does not stop the test, so a parse error is reported here and the rows read so far
// are still returned.
std::vector<class_reference::Row> reference() {
    std::istringstream in(referenceText);
    const class_reference::Reference read = class_reference::read(in);
    EXPECT_TRUE(read.errors.empty());
    return read.rows;
}

// Brick and Elastic registered as the reference says; Truss and Plastic not yet.
Registrations sound() {
    Registrations r;
    // The order matters: the fault cases reach Elastic as classes[1] and Brick's code as
    // elementCodes[0].
    r.classes = {{"ELE", 2, "Brick"}, {"MAT", 1, "Elastic"}};
    r.elementCodes = {{2, 308300800}};
    r.fileTable[0] = 235789180;
    r.fileTable[1] = 100000000;
    // fileTable is indexed by class tag, and this entry has to agree with Brick's pair in
    // elementCodes. Entry 3 is left unset for Truss.
    r.fileTable[2] = 308300800;
    return r;
}

// Ends each text with a newline, so one find() searches all the errors and a failed expectation
// prints them one per line.
std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& t : texts) all += t + "\n";
    return all;
}

}  // namespace

TEST(ClassReference, ReadsRowsAndNamesEachBadLine) {
    std::istringstream in("ELE 2 Brick 308300800\n"
                          "ELE x Brick\n"
                          "ELE 2\n"
                          "  # indented comment\n"
                          "ELE 2 Brick 3 extra\n"
                          "ELE 2 Brick code\n"
                          "MAT 40001 Stochastic\n");
    const class_reference::Reference read = class_reference::read(in);
    // ASSERT, because the indexing below would run past the end of a shorter vector.
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0].kind, "ELE");
    EXPECT_EQ(read.rows[0].tag, 2);
    EXPECT_EQ(read.rows[0].name, "Brick");
    EXPECT_EQ(read.rows[0].code, 308300800);
    EXPECT_EQ(read.rows[1].tag, 40001);
    EXPECT_EQ(read.rows[1].code, 0);
    EXPECT_EQ(read.rows[1].line, 7);
    ASSERT_EQ(read.errors.size(), 4u);
    const char* lines[] = {"2: ", "3: ", "5: ", "6: "};
    // rfind with position 0 can match only at the start, so this tests that the error begins with
    // its line number.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(read.errors[i].rfind(lines[i], 0), 0u) << read.errors[i];
}

TEST(ClassReference, SoundRegistrationsPassAndUnregisteredRowsAreListed) {
    const auto rows = reference();
    const auto found = class_reference::check(rows, sound(), false);
    EXPECT_TRUE(found.errors.empty()) << joined(found.errors);
    // The two rows named "-" are not listed although no class is registered for them.
    ASSERT_EQ(found.notRegistered.size(), 2u);
    EXPECT_EQ(found.notRegistered[0]->name, "Truss");
    EXPECT_EQ(found.notRegistered[1]->name, "Plastic");

    // A class the reference does not know, on a free tag, needs no row.
    Registrations withNew = sound();
    withNew.classes.push_back({"MAT", 9, "Rubber"});
    withNew.classes.push_back({"ELE", 2024, "Shell"});
    // No fileTable entry is set for tag 2024, and the check still accepts the code.
    withNew.elementCodes.push_back({2024, 104600000});
    EXPECT_TRUE(class_reference::check(rows, withNew, false).errors.empty());
}

TEST(ClassReference, EachFaultIsNamed) {
    struct Case {
        const char* what;
        std::function<void(Registrations&)> fault;
        const char* expected;
    };
    const Case cases[] = {
        {"a class on another tag", [](Registrations& r) { r.classes[1].tag = 5; },
         "Elastic (MAT 5) is registered with class tag 5; its fixed tag is 1"},
        {"a new class on a fixed tag", [](Registrations& r) { r.classes.push_back({"MAT", 2, "Rubber"}); },
         "Rubber (MAT 2) takes class tag 2, which is fixed for Plastic"},
        {"a registration the broker refused", [](Registrations& r) { r.clashes.push_back({"MAT", 1, "Rubber"}); },
         "class tag 1 of kind MAT is taken: the registration of Rubber (MAT 1) was refused"},
        {"two classes of one kind on one tag (two broker families)",
         [](Registrations& r) {
             // The reference has no row for MAT 7, so only the two registrations can conflict; the
             // later one is named as the sharer.
             r.classes.push_back({"MAT", 7, "Rubber"});
             r.classes.push_back({"MAT", 7, "Cork"});
         },
         "Cork (MAT 7) shares its class tag with Rubber (MAT 7)"},
        {"an element with another code",
         [](Registrations& r) {
             // The code and the table entry change together, so they still agree with each other
             // and differ only from the reference.
             r.elementCodes[0].second = 308300801;
             r.fileTable[2] = 308300801;
         },
         "Brick (ELE 2) is described by code 308300801; its fixed code is 308300800"},
        {"an element without a description",
         [](Registrations& r) {
             r.elementCodes.clear();
             r.fileTable[2] = 0;
         },
         "Brick (ELE 2) has no result-file description; its fixed code is 308300800"},
        {"a code entered at the wrong row of the file's table",
         [](Registrations& r) {
             // elementCodes stays correct here, which leaves the table as the only thing at fault.
             r.fileTable[2] = 0;
             r.fileTable[3] = 308300800;
         },
         "the result file's element class table holds 0 for class tag 2; the fixed code is 308300800"},
        {"a fixed row changed", [](Registrations& r) { r.fileTable[1] = 0; },
         "holds 0 for class tag 1; the fixed code is 100000000"},
    };
    const auto rows = reference();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps one fault from leaking into the next.
        Registrations r = sound();
        c.fault(r);
        const auto found = class_reference::check(rows, r, false);
        // A substring search, so further errors caused by the same fault do not fail the case.
        EXPECT_NE(joined(found.errors).find(c.expected), std::string::npos) << joined(found.errors);
    }
}

// Two classes the reference lists on one tag may both register with it (the
// second without a broker entry); a third class on that tag may not.
TEST(ClassReference, ClassesTheReferenceGivesOneTagShareIt) {
    std::istringstream in("ELE 11 VariableBrick 327302700\n"
                          "ELE 11 OlderVariableBrick 327302700\n");
    const auto rows = class_reference::read(in).rows;
    Registrations r;
    r.classes = {{"ELE", 11, "VariableBrick"}, {"ELE", 11, "OlderVariableBrick"}};
    // One code entry serves both classes, since codes are held by tag.
    r.elementCodes = {{11, 327302700}};
    r.fileTable[11] = 327302700;
    const auto found = class_reference::check(rows, r, true);
    EXPECT_TRUE(found.errors.empty()) << joined(found.errors);

    r.classes.push_back({"ELE", 11, "Stranger"});
    const std::string errors = joined(class_reference::check(rows, r, true).errors);
    EXPECT_NE(errors.find("Stranger (ELE 11) shares its class tag with VariableBrick (ELE 11)"), std::string::npos)
        << errors;
    // The stranger's error must not spread to the pair that the reference allows.
    EXPECT_EQ(errors.find("OlderVariableBrick (ELE 11) shares"), std::string::npos) << errors;
}

TEST(ClassReference, StrictCheckWantsEveryRowRegistered) {
    const auto found = class_reference::check(reference(), sound(), true);
    const std::string errors = joined(found.errors);
    EXPECT_NE(errors.find("Truss (ELE 3, class_tags.tab line 6) is not registered"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Plastic (MAT 2, class_tags.tab line 8) is not registered"), std::string::npos) << errors;
    // The same zero passes the non-strict check above; strict mode also wants the table entry of
    // an unregistered element.
    EXPECT_NE(errors.find("holds 0 for class tag 3; the fixed code is 102300002"), std::string::npos) << errors;
    // In strict mode the missing rows become errors instead of entries in this list.
    EXPECT_TRUE(found.notRegistered.empty());
}
