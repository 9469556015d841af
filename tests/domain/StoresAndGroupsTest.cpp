/*
 * Checks how a Domain stores things by tag and how named groups of tags behave. Wave fields go in
 * through an owning pointer that a successful add empties, random variables as plain pointers that
 * come back to the caller, and vectors as copies. The group tests use a Physical_Group_Container
 * alone first and then reach groups through the Domain. Refusals and lookups of absent tags may
 * print, so such calls sit between a gtest capture and its release, which either compares the text
 * or drops it.
 */
#include <gtest/gtest.h>

#include "domain/Domain.h"
#include "domain/Node.h"
#include "domain/Physical_Group_Container.h"

// The stores hold objects of other libraries by pointer only; the wave-field
// store owns them through the deleter each one comes with.
class WaveField {};
class InclinePlaneWaveField {};
class RandomVariable {};

namespace {

// Kept at namespace scope because a deleter that is a plain function has no state of its own to
// count in; the test that reads it resets it first.
int destroyedFields = 0;
void countedDelete(WaveField* field) {
    ++destroyedFields;
    delete field;
}

TEST(DomainStores, WaveFieldStoreOwnsWhatItTakes) {
    destroyedFields = 0;
    Domain domain;
    Domain::Owned<WaveField> first(new WaveField, countedDelete), second(new WaveField, countedDelete);
    // The address is taken before the add, since a successful add leaves first null.
    WaveField* const stored = first.get();
    EXPECT_EQ(domain.addWaveField(5, first), 1);
    EXPECT_EQ(first, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(domain.addWaveField(5, second), -1);
    // The whole text is compared, with its leading space and line ends, so a change of wording or
    // spacing in the message fails here.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              " ERROR!!! Domain::addWaveField - failed to add waveField # 5\n the wave field tag already exists!! \n");
    EXPECT_NE(second, nullptr);  // the refused field stays with the caller
    EXPECT_EQ(domain.getWaveField(5), stored);

    // The stamp is compared by difference, so the check does not depend on what the adds before it
    // did to the number.
    const int stamp = domain.hasDomainChanged();
    {
        // The block bounds the life of the returned owner: the field is still alive at the checks
        // inside, and the closing brace destroys it, which takes the count from 0 to 1.
        auto removed = domain.removeWaveField(5);
        EXPECT_EQ(removed.get(), stored);
        EXPECT_EQ(destroyedFields, 0);
    }
    EXPECT_EQ(destroyedFields, 1);  // destroyed when the remover drops it
    EXPECT_EQ(domain.hasDomainChanged(), stamp + 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(domain.removeWaveField(5), nullptr);
    testing::internal::GetCapturedStderr();

    // The field refused above is still owned by second, so it can be stored under the free tag 6;
    // clearAll then takes the count from 1 to 2.
    ASSERT_EQ(domain.addWaveField(6, second), 1);
    domain.clearAll();
    EXPECT_EQ(destroyedFields, 2);  // clearing the model destroys the stored fields
    testing::internal::CaptureStderr();
    EXPECT_EQ(domain.getWaveField(6), nullptr);
    testing::internal::GetCapturedStderr();
}

// The plural getters show every stored field under its tag, whatever was
// refused or removed, and leave the fields with the Domain.
TEST(DomainStores, WaveFieldMapsListWhatIsStored) {
    Domain domain;
    auto drop = [](WaveField* f) { delete f; };
    auto dropIncline = [](InclinePlaneWaveField* f) { delete f; };
    // An empty store still gives a map to look at, not a null pointer.
    EXPECT_TRUE(domain.getWaveFields()->empty());
    EXPECT_TRUE(domain.getInclineWaveFields()->empty());
    Domain::Owned<WaveField> a(new WaveField, drop), b(new WaveField, drop), c(new WaveField, drop);
    WaveField* const fieldA = a.get();
    WaveField* const fieldC = c.get();
    ASSERT_EQ(domain.addWaveField(1, a), 1);
    ASSERT_EQ(domain.addWaveField(3, c), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(domain.addWaveField(1, b), -1);
    testing::internal::GetCapturedStderr();
    const auto* fields = domain.getWaveFields();
    ASSERT_EQ(fields->size(), 2u);
    // Comparing addresses shows that tag 1 still holds the first field after the refused add of b.
    EXPECT_EQ(fields->at(1).get(), fieldA);
    EXPECT_EQ(fields->at(3).get(), fieldC);
    // The returned owner is dropped at once, so field A is destroyed by the end of this statement
    // and fieldA must not be dereferenced after it.
    domain.removeWaveField(1);
    ASSERT_EQ(fields->size(), 1u);  // the same map, seen live
    EXPECT_EQ(fields->count(1), 0u);

    Domain::Owned<InclinePlaneWaveField> inclined(new InclinePlaneWaveField, dropIncline);
    InclinePlaneWaveField* const stored = inclined.get();
    ASSERT_EQ(domain.addInclineWaveField(8, inclined), 1);
    ASSERT_EQ(domain.getInclineWaveFields()->size(), 1u);
    EXPECT_EQ(domain.getInclineWaveFields()->at(8).get(), stored);
    EXPECT_EQ(domain.getWaveFields()->size(), 1u);  // the stores are apart
    domain.clearAll();
    EXPECT_TRUE(domain.getWaveFields()->empty());
    EXPECT_TRUE(domain.getInclineWaveFields()->empty());
}

TEST(DomainStores, PointerStoresRefuseTakenTagsAndReportAbsentOnes) {
    Domain domain;
    RandomVariable variable;
    // The variable lives on the stack, so this store must never delete what it holds; the removal
    // below hands back the same address.
    ASSERT_EQ(domain.addRandomVariable(7, &variable), 1);
    const int stamp = domain.hasDomainChanged();
    EXPECT_EQ(domain.removeRandomVariable(7), &variable);
    EXPECT_EQ(domain.hasDomainChanged(), stamp + 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(domain.getRandomVariable(7), nullptr);
    EXPECT_EQ(domain.removeRandomVariable(7), nullptr);
    testing::internal::GetCapturedStderr();
    // The failed lookup and removal leave the stamp where the one successful removal put it.
    EXPECT_EQ(domain.hasDomainChanged(), stamp + 1);
}

TEST(DomainStores, VectorStoresKeepCopiesAndSurviveAbsentTags) {
    Domain domain;
    std::vector<int> sizes{3, 4};
    EXPECT_EQ(domain.addTripleProduct_basesize(1, sizes), 1);
    // A change to the caller's vector must not reach the store, which still gives {3, 4} and not
    // {99, 4}.
    sizes[0] = 99;
    EXPECT_EQ(domain.getTripleProduct_basesize(1), (std::vector<int>{3, 4}));
    testing::internal::CaptureStderr();
    EXPECT_TRUE(domain.getTripleProduct_basesize(3).empty());  // reported; the run goes on
    EXPECT_TRUE(domain.removeTripleProduct_PC1Variance(3).empty());
    // Tag 1 is taken, so {99, 4} is refused and the removal below still returns the first value.
    EXPECT_EQ(domain.addTripleProduct_basesize(1, sizes), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(domain.removeTripleProduct_basesize(1), (std::vector<int>{3, 4}));
}

TEST(PhysicalGroups, GroupsAreSortedSetsByExactName) {
    // The kind given here appears in the printed headings, as in PHYSICAL_NODE_GROUP.
    Physical_Group_Container groups("NODE");
    groups.definePhysicalGroup("base");
    // The names differ by case alone, yet they are two groups: tags added to the first leave this
    // one empty.
    groups.definePhysicalGroup("Base");
    // 5 comes twice and out of order; with the 7 added from a set below, the group reads 3, 5, 7.
    groups.addToPhysicalGroup("base", std::vector<int>{5, 3, 5});
    groups.addToPhysicalGroup("base", std::set<int>{7});
    EXPECT_EQ(groups.getPhysicalGroupSet("base"), (std::set<int>{3, 5, 7}));
    EXPECT_TRUE(groups.getPhysicalGroupSet("Base").empty());

    testing::internal::CaptureStdout();
    groups.printPhysicalGroup("base");
    groups.printPhysicalGroup("Base");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "PHYSICAL_NODE_GROUP base\n[ 3 5 7 ]\nPHYSICAL_NODE_GROUP Base\n[ ]\n");

    testing::internal::CaptureStdout();
    // Adding to an undefined name and reading it each print the same pair of warnings, hence the
    // doubled text below. Neither call creates the group, as the count of 0 in the map shows.
    groups.addToPhysicalGroup("missing", std::vector<int>{1});
    EXPECT_TRUE(groups.getPhysicalGroupSet("missing").empty());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING:: Physical Group \"missing\" not found \n"
              "WARNING: the physical node group \"missing\" is not defined: define it first (define "
              "physical_node_group \"missing\";); the statement does nothing with it.\n"
              "WARNING:: Physical Group \"missing\" not found \n"
              "WARNING: the physical node group \"missing\" is not defined: define it first (define "
              "physical_node_group \"missing\";); the statement does nothing with it.\n");
    EXPECT_EQ(groups.getPhysicalGroupMap().count("missing"), 0u);

    // Defining a removed name again starts from nothing: 3, 5 and 7 do not come back.
    groups.removePhysicalGroup("base");
    groups.definePhysicalGroup("base");
    EXPECT_TRUE(groups.getPhysicalGroupSet("base").empty());
}

TEST(PhysicalGroups, TheDomainRoutesByKind) {
    Domain domain;
    // Only node 1 is in the model, yet the group below takes tags 1 and 2: a tag may join a group
    // without its node existing.
    ASSERT_TRUE(domain.addNode(new Node(1, 3, 0, 0, 0)));
    domain.define_physical_group("top", "node");
    domain.add_item_to_physical_group("top", "node", std::vector<int>{1, 2});
    std::set<int> copy = domain.get_physical_group("top", "node");
    // The 9 goes into the local set alone; the group read again still holds 1 and 2.
    copy.insert(9);
    EXPECT_EQ(domain.get_physical_group("top", "node"), (std::set<int>{1, 2}));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(domain.get_physical_group("top", "element").empty());  // no such element group
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(domain.get_physical_group("top", "face").empty());

    // 0 means found and -1 absent. Each miss writes one line with the kind and the tag, so the
    // capture below holds two.
    EXPECT_EQ(domain.check_physical_group_item("node", 1), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(domain.check_physical_group_item("node", 12), -1);
    EXPECT_EQ(domain.check_physical_group_item("element", 3), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), " Node Tag 12 Not Found \n Element Tag 3 Not Found \n");
}

}  // namespace
