/*
 * Runs one set of behavioural tests on both tagged-object containers through their common storage
 * interface, then tests the array container alone where its slots and growth matter. Items mostly
 * come from a Pool declared before the container, so they are still alive when the container is
 * destroyed. The walk helper drains an iterator into a list of tags, which the checks compare with
 * the expected ascending order. Calls expected to warn run between a start and an end of stderr
 * capture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "numerics/ArrayOfTaggedObjects.h"
#include "numerics/MapOfTaggedObjects.h"

namespace {

// Raised by each Item constructor and lowered by each destructor. The count runs on across tests,
// so a test compares it with a value it took itself, not with zero.
int liveObjects = 0;

class Item : public TaggedObject {
public:
    explicit Item(int tag) : TaggedObject(tag) { liveObjects++; }
    ~Item() override { liveObjects--; }
    // Ignores the flag and ends each tag with a semicolon, so printing a whole container gives one
    // string that shows content and order.
    void Print(std::ostream& s, int) override { s << getTag() << ";"; }
};

// Leaves the iterator exhausted. Passing the shared iterator from getComponents therefore also
// ends any outer loop that is using it.
std::vector<int> walk(TaggedObjectIter& it) {
    std::vector<int> tags;
    while (TaggedObject* obj = it()) tags.push_back(obj->getTag());
    return tags;
}

// Owns the items of one test and hands them to a container.
struct Pool {
    // Held by pointer, so growth of the vector never moves an Item and the raw pointers given to
    // containers stay valid.
    std::vector<std::unique_ptr<Item>> items;
    // The returned pointer does not own the Item. Do not let clearAll(true) reach it, or the Item
    // would be deleted a second time by the Pool.
    Item* make(int tag) {
        items.push_back(std::make_unique<Item>(tag));
        return items.back().get();
    }
};

// Has no general definition, so a further container type added to the list below also needs its
// own specialisation.
template <class C>
std::unique_ptr<TaggedObjectStorage> makeContainer();
template <>
std::unique_ptr<TaggedObjectStorage> makeContainer<ArrayOfTaggedObjects>() {
    // Eight slots are fewer than some typed tests need: tags 12 and 30 lie past the initial array.
    return std::make_unique<ArrayOfTaggedObjects>(8);
}
template <>
std::unique_ptr<TaggedObjectStorage> makeContainer<MapOfTaggedObjects>() {
    return std::make_unique<MapOfTaggedObjects>();
}

template <class C>
class TaggedStorage : public testing::Test {};
using Containers = testing::Types<ArrayOfTaggedObjects, MapOfTaggedObjects>;
TYPED_TEST_SUITE(TaggedStorage, Containers);

}  // namespace

TYPED_TEST(TaggedStorage, AddFindRemoveAndWalkInTagOrder) {
    Pool pool;
    auto c = makeContainer<TypeParam>();
    // Added out of order, so the ascending walk below cannot be mere insertion order.
    for (int tag : {7, 3, 12, 0, 5}) EXPECT_TRUE(c->addComponent(pool.make(tag)));
    EXPECT_EQ(c->getNumComponents(), 5);
    EXPECT_EQ(walk(c->getComponents()), (std::vector<int>{0, 3, 5, 7, 12}));
    EXPECT_EQ(c->getComponentPtr(12)->getTag(), 12);
    // Tag 4 lies within the array's first eight slots but is unoccupied, while -3 could not be a
    // slot index at all. Both must give null.
    EXPECT_EQ(c->getComponentPtr(4), nullptr);
    EXPECT_EQ(c->getComponentPtr(-3), nullptr);

    TaggedObject* removed = c->removeComponent(3);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->getTag(), 3);
    EXPECT_EQ(c->removeComponent(3), nullptr);
    EXPECT_EQ(c->getNumComponents(), 4);
    EXPECT_EQ(walk(c->getComponents()), (std::vector<int>{0, 5, 7, 12}));

    std::ostringstream s;
    c->Print(s, 0);
    EXPECT_EQ(s.str(), "0;5;7;12;");
}

TYPED_TEST(TaggedStorage, DuplicateTagIsRefusedAndFirstKept) {
    Pool pool;
    auto c = makeContainer<TypeParam>();
    Item* first = pool.make(4);
    ASSERT_TRUE(c->addComponent(first));
    testing::internal::CaptureStderr();
    // The refused Item still belongs to the Pool, so a failed add leaks nothing.
    EXPECT_FALSE(c->addComponent(pool.make(4)));
    // Looks only for the tag followed by a line end, which leaves each container free to word its
    // warning.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("4\n"), std::string::npos);
    EXPECT_EQ(c->getComponentPtr(4), first);
    EXPECT_EQ(c->getNumComponents(), 1);
}

TYPED_TEST(TaggedStorage, SharedIteratorVersusOwnIterator) {
    Pool pool;
    auto c = makeContainer<TypeParam>();
    for (int tag : {1, 2, 3}) c->addComponent(pool.make(tag));
    // Nested walks through getComponents share one iterator: the inner walk
    // exhausts the outer one after its first object.
    int outerSteps = 0;
    TaggedObjectIter& outer = c->getComponents();
    while (outer()) {
        outerSteps++;
        walk(c->getComponents());
    }
    EXPECT_EQ(outerSteps, 1);
    // getIter is called on the concrete type; the cast is valid because makeContainer built
    // exactly a TypeParam.
    auto* typed = static_cast<TypeParam*>(c.get());
    auto independent = typed->getIter();
    int pairs = 0;
    while (independent()) pairs += static_cast<int>(walk(c->getComponents()).size());
    // The independent iterator keeps its own position, so each of its 3 steps meets a full inner
    // walk of 3 objects: 3 * 3 = 9.
    EXPECT_EQ(pairs, 9);
}

TYPED_TEST(TaggedStorage, RemovalDuringWalkIsSafe) {
    Pool pool;
    auto c = makeContainer<TypeParam>();
    for (int tag : {1, 2, 3, 4}) c->addComponent(pool.make(tag));
    std::vector<int> seen;
    TaggedObjectIter& it = c->getComponents();
    while (TaggedObject* obj = it()) {
        seen.push_back(obj->getTag());
        // Removes an object ahead of the walk, so 2 must not be returned. The next line removes
        // the object the walk stands on, and the walk must still go on to 4.
        if (obj->getTag() == 1) c->removeComponent(2);
        if (obj->getTag() == 3) c->removeComponent(3);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 4}));
    c->clearAll(false);
    // Calls the iterator obtained before the clearing without restarting it; it must give null,
    // not a removed object.
    EXPECT_EQ(it(), nullptr);
}

TYPED_TEST(TaggedStorage, ClearAllDeletesOnlyWhenAsked) {
    auto c = makeContainer<TypeParam>();
    // Taken before `keep` is built, which is why one more than this is expected at the end.
    const int before = liveObjects;
    Item keep(1);
    c->addComponent(&keep);
    // `keep` lives on the stack, so it must leave the container undeleted before clearAll(true) is
    // called below.
    c->clearAll(false);
    EXPECT_EQ(c->getNumComponents(), 0);
    EXPECT_EQ(c->getComponentPtr(1), nullptr);
    // Allocated with new and not by a Pool, because here the container does the deleting.
    for (int tag : {2, 9, 30}) c->addComponent(new Item(tag));
    c->clearAll(true);
    EXPECT_EQ(liveObjects, before + 1);  // only `keep` remains
    EXPECT_EQ(walk(c->getComponents()), std::vector<int>{});
    std::unique_ptr<TaggedObjectStorage> copy(c->getEmptyCopy());
    EXPECT_EQ(copy->getNumComponents(), 0);
}

TYPED_TEST(TaggedStorage, NegativeTagRefusedSilently) {
    auto c = makeContainer<TypeParam>();
    Item negative(-2);
    testing::internal::CaptureStderr();
    const bool added = c->addComponent(&negative);
    const std::string err = testing::internal::GetCapturedStderr();
    if (std::is_same_v<TypeParam, ArrayOfTaggedObjects>) {
        EXPECT_FALSE(added);
        EXPECT_EQ(err, "");
    } else {
        EXPECT_TRUE(added);  // a map takes any key
        // `negative` is destroyed before the container, being declared after it, so the map must
        // drop its pointer first.
        c->clearAll(false);
    }
}

TEST(ArrayOfTaggedObjects, GrowsToTwiceTheTag) {
    Pool pool;
    ArrayOfTaggedObjects a(256);
    a.addComponent(pool.make(500));
    // Tag 500 does not fit in 256 slots, and the new length is 2 * 500.
    EXPECT_EQ(a.getArrayLength(), 1000);
    // A lone object of a tag far beyond the few it holds (a load pattern's
    // imposed motion, numbered after the model's supports) waits in the side
    // map: the array does not grow to 24,000 empty slots for it.
    ArrayOfTaggedObjects lone(32);
    lone.addComponent(pool.make(12000));
    EXPECT_EQ(lone.getArrayLength(), 32);
    EXPECT_EQ(lone.getComponentPtr(12000)->getTag(), 12000);
    EXPECT_EQ(walk(lone.getComponents()), std::vector<int>{12000});
    // Filled densely up to past it, the array takes it in.
    for (int tag = 1; tag <= 8192; ++tag) lone.addComponent(pool.make(tag));
    // Under the twice-the-tag rule the array doubles at 32, 64 and so on; tag 8192 then brings it
    // to 16384 slots, enough for 12000.
    EXPECT_GT(lone.getArrayLength(), 12000);
    EXPECT_EQ(lone.getComponentPtr(12000)->getTag(), 12000);
    const std::vector<int> order = walk(lone.getComponents());
    ASSERT_EQ(order.size(), 8193u);
    // The dense tags start at 1, so index 8191 holds tag 8192 and the far tag comes last.
    EXPECT_EQ(order[8191], 8192);
    EXPECT_EQ(order[8192], 12000);
    ArrayOfTaggedObjects empty(0);
    empty.addComponent(pool.make(0));
    // Twice tag 0 would be no slots at all, so the expected length shows a minimum of 2.
    EXPECT_EQ(empty.getArrayLength(), 2);
    EXPECT_EQ(empty.getComponentPtr(0)->getTag(), 0);
}

TEST(ArrayOfTaggedObjects, SetSizeShrinkRebuildsWithoutLoss) {
    Pool pool;
    ArrayOfTaggedObjects a(16);
    for (int tag : {3, 7, 9}) a.addComponent(pool.make(tag));
    ArrayOfTaggedObjects b(0);
    EXPECT_EQ(b.setSize(1), 0);
    EXPECT_EQ(b.getArrayLength(), 2);
    // Five slots cannot hold tags 7 and 9, so the requested size is where the rebuild starts, not
    // a limit on the result.
    EXPECT_EQ(a.setSize(5), 0);
    EXPECT_EQ(a.getArrayLength(), 14);  // tag 7 doubled the array, tag 9 then fit
    EXPECT_EQ(a.getNumComponents(), 3);
    EXPECT_EQ(walk(a.getComponents()), (std::vector<int>{3, 7, 9}));
}

TEST(ArrayOfTaggedObjects, HighestSlotFollowsRemovals) {
    Pool pool;
    ArrayOfTaggedObjects a(16);
    for (int tag : {3, 7, 9}) a.addComponent(pool.make(tag));
    a.removeComponent(9);
    // A later add above the old highest slot is still found by a walk.
    a.addComponent(pool.make(11));
    EXPECT_EQ(walk(a.getComponents()), (std::vector<int>{3, 7, 11}));
    ArrayOfTaggedObjects single(4);
    single.addComponent(pool.make(2));
    // Removing the only object leaves no lower occupied slot for the highest-slot mark to fall
    // back to.
    single.removeComponent(2);
    EXPECT_EQ(single.getNumComponents(), 0);
    EXPECT_EQ(walk(single.getComponents()), std::vector<int>{});
}

TEST(ArrayOfTaggedObjects, WalkSeesObjectsAddedAheadOfIt) {
    Pool pool;
    ArrayOfTaggedObjects a(4);
    a.addComponent(pool.make(1));
    a.addComponent(pool.make(3));
    std::vector<int> seen;
    TaggedObjectIter& it = a.getComponents();
    while (TaggedObject* obj = it()) {
        seen.push_back(obj->getTag());
        if (obj->getTag() == 1) {
            a.addComponent(pool.make(0));   // behind the walk: not returned
            // A walk that held on to the four old slots, or to the old highest tag, would stop
            // after 3.
            a.addComponent(pool.make(40));  // grows the array during the walk
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 40}));
}

TEST(ArrayOfTaggedObjects, HugeTagsDoNotAllocateASlotPerTag) {
    Pool pool;
    ArrayOfTaggedObjects a(1024);
    // Twice 2000000000 does not fit in a 32-bit int, and 2147483647 is the largest such value, so
    // growth by doubling cannot serve these tags.
    for (int tag : {2000000000, 5, 1999999999, 2147483647}) EXPECT_TRUE(a.addComponent(pool.make(tag)));
    EXPECT_LE(a.getArrayLength(), 1 << 22);
    EXPECT_EQ(a.getNumComponents(), 4);
    EXPECT_EQ(a.getComponentPtr(2000000000)->getTag(), 2000000000);
    EXPECT_EQ(a.getComponentPtr(2147483647)->getTag(), 2147483647);
    // Tag 5 fits in the slots and the others do not, yet one walk must return them all in
    // ascending order.
    EXPECT_EQ(walk(a.getComponents()), (std::vector<int>{5, 1999999999, 2000000000, 2147483647}));
    testing::internal::CaptureStderr();
    // Duplicates must be noticed among far tags too; the capture only keeps the warning out of the
    // test output.
    EXPECT_FALSE(a.addComponent(pool.make(2000000000)));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(a.removeComponent(1999999999)->getTag(), 1999999999);
    EXPECT_EQ(a.getComponentPtr(1999999999), nullptr);
    EXPECT_EQ(a.getNumComponents(), 3);
    // Growing the array later takes far tags that now fit into the slots.
    a.addComponent(pool.make(3000));
    EXPECT_EQ(walk(a.getComponents()), (std::vector<int>{5, 3000, 2000000000, 2147483647}));
    a.clearAll(false);
    EXPECT_EQ(a.getComponentPtr(2000000000), nullptr);
}

TEST(ArrayOfTaggedObjects, GraphInsertionGrowsAndRefusesDuplicates) {
    Pool pool;
    ArrayOfTaggedObjects a(2);
    for (int tag = 0; tag < 1000; tag++) ASSERT_TRUE(a.addComponent_graph(pool.make(tag)));
    EXPECT_GE(a.getArrayLength(), 1000);
    // Doubling from 2 slots reaches 1024, which holds tags up to 999, so a longer array would mean
    // wasteful growth.
    EXPECT_LT(a.getArrayLength(), 2048);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(a.addComponent_graph(pool.make(10)));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "WARNING ArrayOfTaggedObjects::addComponent_graph() - component with tag already "
              "exists, not adding component with tag: 10\n");
}

TEST(ArrayOfTaggedObjects, RetaggedObjectIsFoundByItsNewTag) {
    Pool pool;
    ArrayOfTaggedObjects a(8);
    Item* obj = pool.make(2);
    a.addComponent(obj);
    // The object was stored under tag 2, and 100 is past the eight slots, so looking only at the
    // slot of the new tag would miss it.
    obj->setTag(100);
    EXPECT_EQ(a.getComponentPtr(100), obj);
    EXPECT_EQ(a.removeComponent(100), obj);
    EXPECT_EQ(a.getNumComponents(), 0);
}

TEST(TaggedObject, BaseBehaviour) {
    Item a(3), b(3), c(4);
    // Two distinct objects are equal when their tags are.
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    testing::internal::CaptureStderr();
    EXPECT_EQ(a.getObjectSize(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "TaggedObject::getObjectSize(). Derived class must provide overload for this "
              "function. \n");
    std::ostringstream s;
    // Streaming goes through the overridden Print, hence the semicolon.
    s << a;
    EXPECT_EQ(s.str(), "3;");
}
