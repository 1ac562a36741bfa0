/*
 * Checks how nodes are saved, loaded, listed, cloned, created by class name and allocated from
 * pools. A stream writes an object in full the first time, as a 32-byte class name, an identifier
 * and the object's data, and later writes just name and identifier. On reading, each object can
 * have one owner, and the stream deletes those that nobody took. The ObjectModel tests share a
 * count of live TestItems, which has to be back at zero when each ends.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/ClassRegistry.h"
#include "engine/core/MemoryPool.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Stream.h"
#include "support/StreamBytes.h"

using Bytes = std::vector<unsigned char>;

namespace {

// Each TestItem constructor, the copy constructor included, adds one and the destructor takes one
// away. The other node classes here are not counted.
int liveItems = 0;
int loads = 0;

// One u32 of data and an optional reference to another object.
class TestItem : public node {
    KEL_DECLARE_CLASS(TestItem)
public:
    TestItem() { ++liveItems; }
    explicit TestItem(std::uint32_t v) : value(v) { ++liveItems; }
    // The link is left out, so a copy starts with a null link.
    TestItem(const TestItem& o) : node(o), value(o.value) { ++liveItems; }
    ~TestItem() override { --liveItems; }
    node* Clone() const override { return new TestItem(*this); }
    // Load must read these fields in the same order. With a null link the data is eight bytes: the
    // value and a zero.
    void Save(Stream& s) const override {
        s.WriteU32(value);
        s.WriteObject(link);
    }
    void Load(Stream& s) override {
        ++loads;
        s.ReadU32(&value);
        // Borrowing makes no claim on the object, so something else has to own it or the stream
        // will delete it.
        s.ReadObject(&link, Stream::kBorrowed);
    }
    std::uint32_t value = 0;
    node* link = nullptr;  // not owned
};
KEL_DEFINE_CLASS(TestItem, "TestItem")

class OtherItem : public node {
    // Has no data of its own; it serves as the wrong class in the type checks.
    KEL_DECLARE_CLASS(OtherItem)
};
KEL_DEFINE_CLASS(OtherItem, "OtherItem")

// Owns the one object it refers to.
class OwningItem : public node {
    KEL_DECLARE_CLASS(OwningItem)
public:
    ~OwningItem() override { delete owned; }
    void Save(Stream& s) const override { s.WriteObject(owned); }
    // Reading as owned claims the object for this one, matching the delete in the destructor.
    void Load(Stream& s) override { s.ReadObject(&owned, Stream::kOwned); }
    node* owned = nullptr;
};
KEL_DEFINE_CLASS(OwningItem, "OwningItem")

Bytes Name32(const char* name) {
    // Class names fill a fixed 32-byte field padded with zeros. A name of 32 characters or more
    // would leave no room for a terminator.
    Bytes b(32, 0);
    std::memcpy(b.data(), name, std::min<std::size_t>(32, std::strlen(name)));
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Lowest byte first: 0x01020304 becomes 04 03 02 01.
Bytes U32(std::uint32_t v) { return {Bytes::value_type(v), Bytes::value_type(v >> 8), Bytes::value_type(v >> 16), Bytes::value_type(v >> 24)}; }

class ObjectModel : public testing::Test {
protected:
    void SetUp() override {
        liveItems = 0;
        loads = 0;
    }
    // Runs after the test body's locals are gone, so objects on the stack, lists and streams have
    // already been destroyed.
    void TearDown() override { EXPECT_EQ(liveItems, 0) << "objects leaked or deleted twice"; }
};

std::vector<std::uint32_t> Values(const NodeList& list) {
    std::vector<std::uint32_t> v;
    // The list is a ring closed by an end element, so the walk stops at IsEnd rather than at null.
    // The cast is unchecked and needs a list of TestItems only.
    for (node* n = list.First(); !n->IsEnd(); n = n->Next()) v.push_back(static_cast<TestItem*>(n)->value);
    return v;
}

}  // namespace

TEST_F(ObjectModel, ListSavesLastToFirstAndLoadsInOrder) {
    NodeList list;
    list.InsertBefore(new TestItem(1), list.End());
    list.InsertBefore(new TestItem(2), list.End());
    list.InsertBefore(new TestItem(3), list.End());
    const Bytes bytes = WrittenBytes([&](Stream& s) { list.Save(s); });
    // The count comes first, then the elements from the tail: value 3 gets identifier 1 and value
    // 1 gets identifier 3. Loading restores the order by putting each element in front of those
    // already read.
    const Bytes want = Cat({U32(3), Name32("TestItem"), U32(1), U32(3), U32(0), Name32("TestItem"), U32(2), U32(2),
                            U32(0), Name32("TestItem"), U32(3), U32(1), U32(0)});
    EXPECT_EQ(bytes, want);

    NodeList loaded;
    auto r = ReaderOver(bytes);
    loaded.Load(*r);
    EXPECT_FALSE(r->Failed());
    EXPECT_EQ(Values(loaded), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(loaded.GetCount(), 3u);
}

TEST_F(ObjectModel, ListEditing) {
    NodeList list;
    node* only = list.InsertBefore(new TestItem(7), list.End());
    EXPECT_EQ(list.First(), only);
    EXPECT_EQ(list.Last(), only);
    EXPECT_EQ(only->Prev(), list.End());
    list.PushFront(new TestItem(6));
    EXPECT_EQ(Values(list), (std::vector<std::uint32_t>{6, 7}));

    // After Unlink the caller owns the element and must delete it; Erase below unlinks and deletes
    // in one step.
    list.Unlink(only);
    EXPECT_EQ(liveItems, 2) << "Unlink hands the element back";
    EXPECT_EQ(list.GetCount(), 1u);
    delete only;
    list.Erase(list.First());
    EXPECT_EQ(liveItems, 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(list.First()->IsEnd());
}

TEST_F(ObjectModel, ListCopiesKeepOrderAndSelfAssignmentDoesNothing) {
    NodeList list;
    for (std::uint32_t v : {4u, 5u, 6u}) list.InsertBefore(new TestItem(v), list.End());
    NodeList copy(list);
    EXPECT_EQ(Values(copy), (std::vector<std::uint32_t>{4, 5, 6}));
    EXPECT_NE(copy.First(), list.First());
    // An assignment that cleared the target before copying would empty the list here.
    copy = copy;
    EXPECT_EQ(Values(copy), (std::vector<std::uint32_t>{4, 5, 6}));
}

TEST_F(ObjectModel, SharedObjectIsWrittenOnceAndReadBackAsOnePointer) {
    TestItem target(9);
    TestItem a(1), b(2);
    a.link = &target;
    b.link = &target;
    const Bytes bytes = WrittenBytes([&](Stream& s) {
        s.WriteObject(&a);
        s.WriteObject(&b);
    });
    // a: name, id 1, value 1, target in full (name, id 2, 9, null); b: name, id 3, 2, back-reference to id 2.
    const Bytes want = Cat({Name32("TestItem"), U32(1), U32(1), Name32("TestItem"), U32(2), U32(9), U32(0),
                            Name32("TestItem"), U32(3), U32(2), Name32("TestItem"), U32(2)});
    EXPECT_EQ(bytes, want);

    auto r = ReaderOver(bytes);
    TestItem *ra = nullptr, *rb = nullptr;
    ASSERT_TRUE(r->ReadObject(&ra, Stream::kOwned));
    ASSERT_TRUE(r->ReadObject(&rb, Stream::kOwned));
    ASSERT_NE(ra->link, nullptr);
    EXPECT_EQ(ra->link, rb->link);
    EXPECT_EQ(static_cast<TestItem*>(ra->link)->value, 9u);
    EXPECT_EQ(loads, 3) << "the shared object is loaded once";
    // Only borrowed, the shared object has no owner: the stream keeps it.
    EXPECT_FALSE(r->EveryObjectOwned());
    r.reset();
    // The five are the three originals on the stack plus ra and rb. The shared object is gone, so
    // neither link may be followed from here on.
    EXPECT_EQ(liveItems, 5) << "the stream deleted the one no owner took";
    delete ra;
    delete rb;
}

TEST_F(ObjectModel, SelfReferenceAndNull) {
    TestItem self(5);
    self.link = &self;
    const Bytes bytes = WrittenBytes([&](Stream& s) {
        s.WriteObject(&self);
        s.WriteObject(nullptr);
    });
    // The object takes 36 bytes of name and identifier plus 4 of value, its link is a 36-byte
    // back-reference, and the null reference is 4 bytes.
    EXPECT_EQ(bytes.size(), 36u + 4 + 36 + 4);
    auto r = ReaderOver(bytes);
    TestItem* item = nullptr;
    ASSERT_TRUE(r->ReadObject(&item, Stream::kOwned));
    // This works only if the object is known under its identifier before its own data is loaded.
    EXPECT_EQ(item->link, item);
    // Starts as a non-null value, so the null seen afterwards must have been written by
    // ReadObject.
    node* none = reinterpret_cast<node*>(1);
    EXPECT_TRUE(r->ReadObject(&none, Stream::kOwned));
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(r->AtEnd());
    delete item;
}

TEST_F(ObjectModel, EachStreamNumbersFromOne) {
    TestItem item(1);
    for (int i = 0; i < 2; ++i) {
        const Bytes bytes = WrittenBytes([&](Stream& s) { s.WriteObject(&item); });
        // The identifier follows the 32-byte name. The second stream gives the same object number
        // 1 again, so numbering belongs to the stream and not to the object.
        EXPECT_EQ(Bytes(bytes.begin() + 32, bytes.begin() + 36), U32(1));
    }
}

TEST_F(ObjectModel, BadReferencesFailTheStream) {
    // Fills the whole name field, leaving no terminating zero inside it.
    Bytes full32(32, 'A');
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"unregistered class", Cat({Name32("NoSuchClass"), U32(1), U32(0)})},
        {"node is not registered", Cat({Name32("node"), U32(1)})},
        {"name without terminator", Cat({full32, U32(1)})},
        {"truncated identifier", Cat({Name32("TestItem"), Bytes{1, 0}})},
    };
    for (const Case& c : cases) {
        auto r = ReaderOver(c.bytes);
        node* n = reinterpret_cast<node*>(1);
        EXPECT_FALSE(r->ReadObject(&n, Stream::kOwned)) << c.what;
        EXPECT_EQ(n, nullptr) << c.what;
        EXPECT_TRUE(r->Failed()) << c.what;
    }
    // The base class has a name but cannot be created from it, which is why a stream naming it
    // fails.
    EXPECT_STREQ(node().GetClassName(), "node");
    EXPECT_EQ(CreateObjectByClassName("node"), nullptr);
}

TEST_F(ObjectModel, ReadsRejectAnotherClassAndTheStreamFreesIt) {
    const Bytes bytes = Cat({Name32("TestItem"), U32(1), U32(3), U32(0)});
    // The expected class is given in two ways: as a name passed with a plain node pointer, and
    // through the type of the pointer itself.
    for (const char* name : {"OtherItem", static_cast<const char*>(nullptr)}) {
        auto r = ReaderOver(bytes);
        if (name) {
            node* other = reinterpret_cast<node*>(1);
            EXPECT_FALSE(r->ReadObject(&other, Stream::kBorrowed, name));
            EXPECT_EQ(other, nullptr);
        } else {
            OtherItem* other = reinterpret_cast<OtherItem*>(1);
            EXPECT_FALSE(r->ReadObject(&other, Stream::kOwned));
            EXPECT_EQ(other, nullptr);
        }
        EXPECT_TRUE(r->Failed());
        r.reset();
        // The object was already built when its class was found to be wrong, so the stream has to
        // delete it.
        EXPECT_EQ(liveItems, 0) << "the mismatched object went with the stream";
    }
}

TEST_F(ObjectModel, ListLoadStopsAtFailureAndRefusesDoubleLinks) {
    // A huge count at the end of the data: no four-billion-step loop.
    {
        auto r = ReaderOver(U32(0xFFFFFFFF));
        NodeList list;
        list.Load(*r);
        EXPECT_TRUE(list.IsEmpty());
        EXPECT_TRUE(r->Failed());
    }
    // The same object twice in one list would be linked twice.
    {
        // The second element is a back-reference to identifier 1, the element just linked. The
        // list refuses it and keeps the one it has.
        const Bytes bytes = Cat({U32(2), Name32("TestItem"), U32(1), U32(1), U32(0), Name32("TestItem"), U32(1)});
        auto r = ReaderOver(bytes);
        NodeList list;
        list.Load(*r);
        EXPECT_TRUE(r->Failed());
        EXPECT_EQ(list.GetCount(), 1u);
    }
}

TEST_F(ObjectModel, DeepNestingFailsInsteadOfOverflowingTheStack) {
    Bytes bytes;
    // No link is ever null; each is the next item in full, so reading one object means loading 300
    // inside each other.
    for (std::uint32_t i = 1; i <= 300; ++i) bytes = Cat({bytes, Name32("TestItem"), U32(i), U32(i)});
    auto r = ReaderOver(bytes);
    node* top = nullptr;
    EXPECT_FALSE(r->ReadObject(&top, Stream::kOwned));
    EXPECT_TRUE(r->Failed());
    r.reset();
    // A TestItem does not delete its link, so the stream must free each item of the chain
    // separately.
    EXPECT_EQ(liveItems, 0) << "the chain built before the limit went with the stream";
}

TEST_F(ObjectModel, CloneNeverSharesUserDataOrLinks) {
    TestItem original(1);
    // The original takes ownership of its user data, so the clone needs its own copy or both would
    // delete the same object.
    original.SetUserData(new TestItem(99));
    NodeList list;
    list.InsertBefore(new TestItem(2), list.End());
    // Sets the links by hand without inserting the original in the list; they are cleared again
    // below, before it is destroyed.
    original.next = list.First();
    original.prev = list.First();

    TestItem* copy = static_cast<TestItem*>(original.Clone());
    EXPECT_EQ(copy->next, nullptr);
    EXPECT_EQ(copy->prev, nullptr);
    ASSERT_NE(copy->GetUserData(), nullptr);
    EXPECT_NE(copy->GetUserData(), original.GetUserData());
    EXPECT_EQ(static_cast<TestItem*>(copy->GetUserData())->value, 99u);
    delete copy;
    original.next = original.prev = nullptr;

    node* plain = node().Clone();
    EXPECT_STREQ(plain->GetClassName(), "node");
    delete plain;
}

TEST(ClassRegistry, CreatesRegisteredClassesByExactName) {
    node* r = CreateObjectByClassName("Random");
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->GetClassName(), "Random");
    // The name alone does not prove the type, so the cast checks that a real Random was built.
    EXPECT_NE(dynamic_cast<Random*>(r), nullptr);
    delete r;
    EXPECT_EQ(CreateObjectByClassName("random"), nullptr);
    EXPECT_EQ(CreateObjectByClassName(nullptr), nullptr);
}

TEST(MemoryPool, ReusesLastFreedFirstAndGrowsByChunks) {
    // Blocks of 24 bytes, four to a chunk.
    MemoryPool pool(24, 4);
    void* a = pool.Alloc();
    void* b = pool.Alloc();
    pool.Free(a);
    pool.Free(b);
    // Freed blocks come back in reverse order: b was freed last, so it is handed out first.
    EXPECT_EQ(pool.Alloc(), b);
    EXPECT_EQ(pool.Alloc(), a);
    EXPECT_EQ(pool.ChunkCount(), 1u);
    // These two bring the blocks in use to four, which fills the first chunk; the fifth needs a
    // second one.
    pool.Alloc();
    pool.Alloc();
    EXPECT_EQ(pool.ChunkCount(), 1u);
    pool.Alloc();
    EXPECT_EQ(pool.ChunkCount(), 2u);
}

TEST(MemoryPool, BlocksHoldAPointerAndKeepAlignment) {
    // Small sizes are raised to hold a pointer and then rounded up to the strictest alignment.
    // Where that is 16, a request for 17 bytes needs blocks of at least 32.
    for (std::uint32_t size : {0u, 1u, 2u, 4u, 17u}) {
        MemoryPool pool(size, 8);
        EXPECT_GE(pool.BlockSize(), sizeof(void*));
        EXPECT_EQ(pool.BlockSize() % alignof(std::max_align_t), 0u);
        void* x = pool.Alloc();
        void* y = pool.Alloc();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(x) % alignof(std::max_align_t), 0u);
        EXPECT_GE(static_cast<unsigned char*>(y) - static_cast<unsigned char*>(x),
                  static_cast<std::ptrdiff_t>(sizeof(void*)));
    }
}

TEST(MemoryPool, NoGrowthPoolRunsOut) {
    // The third argument forbids growth, so two blocks are all this pool ever gives and the next
    // request returns null.
    MemoryPool pool(8, 2, true);
    EXPECT_NE(pool.Alloc(), nullptr);
    EXPECT_NE(pool.Alloc(), nullptr);
    EXPECT_EQ(pool.Alloc(), nullptr);
}

namespace {
// The virtual destructor matters: deleting a Bigger through a Pooled pointer must pass its real
// size to operator delete, so that the block goes back to where it came from.
struct Pooled {
    KEL_POOLED_CLASS(Pooled)
    virtual ~Pooled() = default;
    std::uint32_t a = 1;
};
KEL_DEFINE_POOL(Pooled)
struct Bigger : Pooled {
    unsigned char extra[256] = {};
};
}  // namespace

TEST(MemoryPool, PooledClassAndOversizedDerivedClass) {
    Pooled* p = new Pooled();
    delete p;
    Pooled* q = new Pooled();
    EXPECT_EQ(p, q) << "a destroyed object's block is the next one handed out";
    delete q;
    // A derived class larger than the block goes to the general allocator.
    Pooled* big = new Bigger();
    // Writes the last byte of the larger object, which would lie outside a block sized for Pooled.
    static_cast<Bigger*>(big)->extra[255] = 1;
    delete big;
}

TEST_F(ObjectModel, TypedListLoadRejectsOtherClasses) {
    const Bytes good = Cat({U32(1), Name32("TestItem"), U32(1), U32(4), U32(0)});
    {
        auto r = ReaderOver(good);
        NodeList list;
        LoadListOf<TestItem>(list, *r);
        EXPECT_FALSE(r->Failed());
        EXPECT_EQ(Values(list), (std::vector<std::uint32_t>{4}));
    }
    {
        auto r = ReaderOver(good);
        NodeList list;
        // The same bytes now hold the wrong class: the element is not linked and the stream fails.
        LoadListOf<OtherItem>(list, *r);
        EXPECT_TRUE(r->Failed());
        EXPECT_TRUE(list.IsEmpty());
    }
}

TEST_F(ObjectModel, AnObjectHasOneOwnerPerStream) {
    // Met first where it is only referred to, then taken by its list: fine.
    {
        // A complete item with value 8 and a null link, then a list of one element that is a
        // back-reference to it.
        const Bytes bytes = Cat({Name32("TestItem"), U32(1), U32(8), U32(0), U32(1), Name32("TestItem"), U32(1)});
        auto r = ReaderOver(bytes);
        node* reference = nullptr;
        ASSERT_TRUE(r->ReadObject(&reference, Stream::kBorrowed));
        NodeList list;
        list.Load(*r);
        EXPECT_FALSE(r->Failed());
        EXPECT_TRUE(r->EveryObjectOwned());
        // The list took over the object read earlier instead of building a second one, and now
        // deletes it.
        EXPECT_EQ(list.First(), reference);
    }
    // Taken by one owner, then claimed again by a list: refused.
    {
        // The same bytes as before; only the way the first reference is read decides whether the
        // list may have the object.
        const Bytes bytes = Cat({Name32("TestItem"), U32(1), U32(8), U32(0), U32(1), Name32("TestItem"), U32(1)});
        auto r = ReaderOver(bytes);
        TestItem* owned = nullptr;
        ASSERT_TRUE(r->ReadObject(&owned, Stream::kOwned));
        NodeList list;
        list.Load(*r);
        EXPECT_TRUE(r->Failed());
        EXPECT_TRUE(list.IsEmpty()) << "two owners would delete it twice";
        // The refused claim leaves the first owner in charge, so the test still has to delete the
        // object.
        delete owned;
    }
    // An object cannot own itself: its data is still being read.
    {
        // The outer object's owned field is a back-reference to identifier 1, the object itself.
        const Bytes bytes = Cat({Name32("OwningItem"), U32(1), Name32("OwningItem"), U32(1)});
        auto r = ReaderOver(bytes);
        node* top = nullptr;
        EXPECT_FALSE(r->ReadObject(&top, Stream::kOwned));
        EXPECT_TRUE(r->Failed());
    }
    // Two typed lists cannot share an element either.
    {
        // The first list holds the item in full and the second refers back to it, so the first
        // keeps the element and the second stays empty.
        const Bytes bytes = Cat({U32(1), Name32("TestItem"), U32(1), U32(8), U32(0), U32(1), Name32("TestItem"), U32(1)});
        auto r = ReaderOver(bytes);
        NodeList a, b;
        LoadListOf<TestItem>(a, *r);
        LoadListOf<TestItem>(b, *r);
        EXPECT_TRUE(r->Failed());
        EXPECT_EQ(a.GetCount(), 1u);
        EXPECT_TRUE(b.IsEmpty());
    }
}
