/*
 * Tests the parameter containers from single slots up to whole pools: sharing between copies,
 * look-ups by id and by name, visitor walks, and storage in the text and binary formats. Settings
 * plays the part of a module's collection, and MakeSet and MakePool nest it into larger fixtures
 * with chosen values. The round-trip tests save one fixture and load it into a second one built
 * with other values, so a load that did nothing would fail. Several tests also keep an earlier
 * copy and check that it does not change.
 */
#include "base/param/parameter_visitor.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/tests/persist_test_util.h"
#include "base/persist/text_loader.h"

#include <gtest/gtest.h>

namespace {

// A module's settings: fixed slots read and written by index.
class Settings : public ParameterCollection
{
public:
    // The values are slot positions, not ids: FLAG is slot 0 but holds the parameter with id 1.
    // COUNT has to stay last, because it is passed to the base as the number of slots, here 6.
    enum
    {
        FLAG,
        WIDTH,
        FACTOR,
        TITLE,
        COLOUR,
        // The constructor leaves this slot unfilled, so the tests can see how reads and writes
        // treat a slot without a parameter.
        EMPTY,
        COUNT
    };
    // The default id 12 is the one under which MakeSet stores the collection and the tests look it
    // up. Other ids allow several Settings in one set.
    explicit Settings(short id = 12, const char* name = "Export")
        : ParameterCollection(name, id, COUNT)
    {
        setParameterAtIndex(FLAG, BoolParameter("Flag", 1, true));
        setParameterAtIndex(WIDTH, ShortParameter("Width", 2, 3));
        setParameterAtIndex(FACTOR, DoubleParameter("Factor", 3, 0.1));
        setParameterAtIndex(TITLE, StringParameter("Title", 4, "a b"));
        setParameterAtIndex(COLOUR, ColorParameter("Colour", 5, SV::Color(1, 2, 3)));
    }
    // Implicit, so the result of GetParameterForId can be assigned to a Settings directly. It
    // fills no slots; the getters see what p holds.
    Settings(const Parameter& p) : ParameterCollection(p) {}

    // The second argument is what the getter returns when the slot has no value. Width gives 3
    // from the filled slot, for example, and -1 would show that the slot was not found.
    bool Flag() const { return getBoolParameterValue(FLAG, false); }
    short Width() const { return getShortParameterValue(WIDTH, -1); }
    double Factor() const { return getDoubleParameterValue(FACTOR, -1.0); }
    SV::String Title() const { return getStringParameterValue(TITLE, "none"); }
    SV::Color Colour() const { return getColorParameterValue(COLOUR, SV::Color()); }
    int32_t Empty() const { return getLongParameterValue(EMPTY, 7); }
    void SetFlag(bool v) { setBoolParameterValue(FLAG, v); }
    void SetWidth(short v) { setShortParameterValue(WIDTH, v); }
    void SetFactor(double v) { setDoubleParameterValue(FACTOR, v); }
    void SetTitle(const SV::String& v) { setStringParameterValue(TITLE, v); }
    void SetEmpty(int32_t v) { setLongParameterValue(EMPTY, v); }
    const Parameter& At(int i) const { return getParameterAtIndex(i); }
};

TEST(ParameterCollection, TypedSlots)
{
    Settings s;
    EXPECT_EQ(s.GetParameterCount(), Settings::COUNT);
    EXPECT_EQ(s.Width(), 3);
    EXPECT_EQ(s.Empty(), 7) << "an empty slot reads as the default";
    // The slot has no parameter to take the value, so the write is dropped without an error.
    s.SetEmpty(5);
    EXPECT_FALSE(s.At(Settings::EMPTY).HasData()) << "an empty slot stays empty";

    Settings copy = s;
    // Writing gives s a WIDTH parameter of its own. The other slots of s and copy still point to
    // the same data, which the address comparison below checks for FACTOR.
    s.SetWidth(9);
    EXPECT_EQ(s.Width(), 9);
    EXPECT_EQ(copy.Width(), 3) << "the copy keeps its value";
    EXPECT_EQ(static_cast<Parameter::Data*>(copy.At(Settings::FACTOR)),
              static_cast<Parameter::Data*>(s.At(Settings::FACTOR)))
        << "untouched slots stay shared";
}

// Returns 1 for every bool and nothing else.
class BoolCounter : public ConstParameterVisitor
{
public:
    int32_t VisitBoolParameter(const BoolParameter::BoolData*) override { return 1; }
};

// Sets every bool to true.
class BoolSetter : public ParameterVisitor
{
public:
    // Returns 1 like BoolCounter, so both walks over the same container have to give the same
    // total.
    int32_t VisitBoolParameter(BoolParameter::BoolData* d) override
    {
        d->m_value = true;
        return 1;
    }
};

// Starts with no slots and grows with each Add, unlike Settings, whose number of slots is fixed.
class Builder : public ParameterCollection
{
public:
    Builder() : ParameterCollection("b", 1, 0) {}
    void Add(const Parameter& p) { addParameter(p); }
};

TEST(ParameterVisitor, WalksSumNestedContainers)
{
    Builder inner;
    inner.Add(BoolParameter("x", 1, false));
    inner.Add(BoolParameter("y", 2, false));
    Builder outer;
    BoolParameter shared("a", 1, false);
    outer.Add(shared);
    outer.Add(BoolParameter("b", 2, false));
    outer.Add(BoolParameter("c", 3, false));
    outer.Add(LongParameter("d", 4, 0));
    outer.Add(inner);

    BoolCounter counter;
    EXPECT_EQ(outer.Accept(counter), 5) << "3 at the top, 0 for the long, 2 nested";
    // The two users are the variable shared and the first slot of outer.
    EXPECT_EQ(shared.UseCount(), 2) << "a constant walk copies nothing";

    BoolSetter setter;
    // The first slot of outer gets its own data before the visitor writes, so outer changes to
    // true while the variable shared keeps false.
    EXPECT_EQ(outer.Accept(setter), 5);
    EXPECT_FALSE(shared.GetValue()) << "a modifying walk never changes shared data";
    EXPECT_TRUE(BoolParameter(*outer.begin()).GetValue());

    // Overrides nothing, so its total of 0 over the pool shows that no level adds a count of its
    // own.
    class Nothing : public ConstParameterVisitor
    {
    } nothing;
    ParameterPool pool;
    ParameterSet set("s", 1);
    set.SetParameterForId(1, outer);
    pool.SetParameterForId(1, set);
    EXPECT_EQ(pool.Accept(nothing), 0);
    // The walk passes pool, set, outer and inner and still finds 5. The setter has changed the
    // bools to true by now, but the counter does not look at their values.
    EXPECT_EQ(pool.Accept(counter), 5);

    // The set's descriptor is not walked: its GLP flag is a bool.
    ParameterSet only("s", 2);
    EXPECT_EQ(only.Accept(counter), 0);
}

TEST(ParameterSet, LookupsAndReplacement)
{
    ParameterSet set("Export", 1);
    // A failed look-up by id returns an empty collection that carries the requested id. By name,
    // as checked further down, it returns a parameter without data.
    const ParameterCollection missing = set.GetParameterForId(12);
    EXPECT_EQ(missing.GetId(), 12);
    EXPECT_TRUE(missing.GetName().IsEmpty());
    EXPECT_EQ(missing.GetParameterCount(), 0);
    EXPECT_EQ(set.GetParameterCount(), 0) << "the look-up adds nothing";
    EXPECT_FALSE(set.GetParameter("x").HasData());
    EXPECT_TRUE(set.IsSetCategory("Export"));
    EXPECT_FALSE(set.IsSetCategory("export"));

    set.SetParameterForId(4, Settings(4, "four"));
    // The first argument only picks which collection is replaced; the new one keeps its own id.
    // After this call the set knows id 9 and no longer id 4.
    set.SetParameterForId(4, Settings(9, "nine"));
    EXPECT_EQ(set.GetParameterCount(), 1) << "the collection with id 4 was replaced";
    EXPECT_EQ(set.GetParameterForId(9).GetName(), "nine");
    EXPECT_EQ(set.GetParameterForId(4).GetParameterCount(), 0);
    // SetParameter matches by name, so this replaces the collection with id 9 by one with id 5.
    // The count of 0 after the removal proves that the old one did not stay beside it.
    set.SetParameter(Settings(5, "nine"));
    EXPECT_EQ(set.GetParameterForId(5).GetName(), "nine");
    set.RemoveParameterForId(5);
    EXPECT_EQ(set.GetParameterCount(), 0);

    const ParameterPool emptyPool;
    // A set missing from a pool comes back with id -1 and no name, so callers can tell it from a
    // stored one by its id.
    const ParameterSet none = emptyPool.GetParameter("x");
    EXPECT_EQ(none.GetId(), -1);
    EXPECT_TRUE(none.GetName().IsEmpty());
}

TEST(ParameterPool, RemovingAnIdRemovesItFromEverySet)
{
    ParameterPool pool("pool", 1);
    for (short i = 1; i <= 3; ++i) {
        // The set is named after its number, which the later access by the name "2" relies on.
        ParameterSet s(SV::String(i), i);
        s.SetParameterForId(7, Settings(7, "seven"));
        s.SetParameterForId(8, Settings(8, "eight"));
        pool.SetParameterForId(i, s);
    }
    const ParameterPool before = pool;
    // The id here means a collection inside the sets, whereas in SetParameterForId of the pool it
    // means a set.
    pool.RemoveParameterForId(7);
    int sets = 0;
    for (const ParameterSet& s : std::as_const(pool)) {
        ++sets;
        // An assertion, because the next line reads index 0 and needs the element to exist.
        ASSERT_EQ(s.GetParameterCount(), 1);
        EXPECT_EQ(s.GetParameterAtIndex(0).GetId(), 8);
    }
    EXPECT_EQ(sets, 3);
    EXPECT_EQ(before.GetParameterForId(2).GetParameterCount(), 2) << "the copy is unchanged";

    // The match is by name, not by id: "eight-b" is added beside "eight" although both have id 8,
    // so set 2 goes from 1 collection to 2.
    pool.SetParameter("2", Settings(8, "eight-b"));
    EXPECT_EQ(pool.GetParameterForId(2).GetParameterCount(), 2);
    // A set name the pool does not know is ignored; no set is created for it.
    pool.SetParameter("absent", Settings(1, "x"));
    EXPECT_EQ(pool.GetParameter("absent").GetId(), -1);
}

TEST(UniqueDescriptor, DefaultsAndSlots)
{
    UniqueDescriptorParameter d;
    EXPECT_EQ(d.GetName(), "UniqueDescriptor");
    EXPECT_EQ(d.GetId(), -1);
    EXPECT_TRUE(d.GetDescriptorName().IsEmpty());
    EXPECT_TRUE(d.GetDescriptorId().IsEmpty());
    EXPECT_FALSE(d.GetDescriptorGlp());
    EXPECT_TRUE(d.GetDescriptorStamp().GetTimeStamp().IsSet());

    // Taken before the changes, to show that the setters on d leave copies alone.
    UniqueDescriptorParameter copy = d;
    d.SetDescriptorName("abc");
    d.SetDescriptorGlp(true);
    EXPECT_EQ(d.GetDescriptorName(), "abc");
    EXPECT_TRUE(copy.GetDescriptorName().IsEmpty());
    const UniqueDescriptor value = d;
    EXPECT_EQ(value.name, "abc");

    ParameterDescriptorList list("sets");
    // Both entries have the data name "UniqueDescriptor" and differ only in their Name slot, which
    // is what the look-up compares.
    list.AddDescriptorParameter(copy);
    list.AddDescriptorParameter(d);
    EXPECT_EQ(list.GetDescriptorParameter("abc").GetDescriptorName(), "abc");
    EXPECT_FALSE(list.GetDescriptorParameter("UniqueDescriptor").HasData())
        << "found by the Name slot, not by the data name";
}

TEST(FlatParameterCollection, RegistersWithoutALevel)
{
    FlatParameterCollection flat("flat", 20, 2);
    XLoadList list(nullptr);
    flat.RegistrateWrite(20, &list);
    EXPECT_EQ(list.Count(), 0) << "empty slots register nothing";

    class Flat : public FlatParameterCollection
    {
    public:
        Flat() : FlatParameterCollection("flat", 20, 2)
        {
            setParameterAtIndex(0, LongParameter("a", 5, 1));
            setParameterAtIndex(1, LongParameter("b", 6, 2));
        }
    } filled;
    // The 20 passed in is not used as a tag. The parameters register under their own ids 5 and 6
    // directly in the caller's list, so these ids must not clash with other tags there.
    filled.RegistrateWrite(20, &list);
    EXPECT_FALSE(list.IsInside(20));
    EXPECT_TRUE(list.IsInside(5));
    EXPECT_TRUE(list.IsInside(6));

    // An ordinary collection opens a level of its own: its filled slots all go into one list under
    // tag 20, so the top level counts 1 item.
    ParameterCollection levelled = Settings();
    XLoadList nested(nullptr);
    levelled.RegistrateWrite(20, &nested);
    EXPECT_EQ(nested.Count(), 1);
    EXPECT_EQ(nested.ItemAtTag(20)->GetType(), XLT_LIST);
}

// A set in the labelled text format, written and read into fresh collections.
class SetText : public TLoadData
{
public:
    // Holds a reference, so a read changes the caller's set, which has to outlive this object.
    explicit SetText(ParameterSet& set) : m_set(set) {}
    void Registrate(TLoadList* list, int access, void*) override
    {
        // The same call serves both directions, with access choosing between them, so the label
        // written is also the label looked for.
        m_set.TRegistrate("Set", list, access);
    }

private:
    ParameterSet& m_set;
};

ParameterSet MakeSet(short width, double factor, const char* title)
{
    ParameterSet set("Export", 1);
    Settings s;
    s.SetWidth(width);
    s.SetFactor(factor);
    s.SetTitle(title);
    set.SetParameterForId(12, s);
    // GetUniqueDescriptor returns a const reference, so the descriptor is copied, changed and put
    // back.
    UniqueDescriptorParameter d = set.GetUniqueDescriptor();
    d.SetDescriptorName("named");
    d.SetDescriptorGlp(true);
    set.SetUniqueDescriptor(d);
    return set;
}

TEST(ParameterSet, RoundTripThroughTheTextFormat)
{
    TempDir dir;
    // The factor has many digits and the title contains a semicolon, to check that the text format
    // neither rounds the one nor cuts the other.
    ParameterSet saved = MakeSet(42, 0.1234567890123, "with; semicolon");
    {
        SetText t(saved);
        TLoader loader((dir / "s.txt").c_str(), TLOADER_WRITE);
        ASSERT_EQ(loader.Write(&t), XERR_NONE);
    }
    ParameterSet loaded = MakeSet(1, 1.0, "x");
    // MakeSet gives both sets the same descriptor name and flag. They are changed here, as
    // otherwise the checks at the end would pass without anything having been read.
    UniqueDescriptorParameter d = loaded.GetUniqueDescriptor();
    d.SetDescriptorName("other");
    d.SetDescriptorGlp(false);
    loaded.SetUniqueDescriptor(d);
    {
        SetText t(loaded);
        TLoader loader((dir / "s.txt").c_str(), TLOADER_READ);
        ASSERT_EQ(loader.Read(&t), XERR_NONE);
    }
    const Settings s = loaded.GetParameterForId(12);
    EXPECT_EQ(s.Width(), 42);
    EXPECT_EQ(s.Factor(), 0.1234567890123);
    EXPECT_EQ(s.Title(), "with; semicolon");
    EXPECT_EQ(s.Colour(), SV::Color(1, 2, 3));
    EXPECT_EQ(loaded.GetUniqueDescriptor().GetDescriptorName(), "named");
    EXPECT_TRUE(loaded.GetUniqueDescriptor().GetDescriptorGlp());
}

TEST(ParameterSet, RoundTripThroughASetFile)
{
    TempDir dir;
    const SV::String path((dir / "a.Export.set").c_str());
    ParameterSet saved = MakeSet(42, 2.5, "title");
    // Noted before writing, so the loaded stamp can be compared with that of the saved set.
    const UniqueStamp stamp = saved.GetUniqueDescriptor().GetDescriptorStamp();
    ASSERT_EQ(saved.WriteToFile(path), 0);

    ParameterSet loaded = MakeSet(1, 1.0, "x");
    // Id 13 does not occur in the file. Reading goes by the collections the set already holds,
    // each under its id, so this one finds nothing and has to keep its 77.
    Settings extra(13, "Extra");
    extra.SetWidth(77);
    loaded.SetParameterForId(13, extra);
    ASSERT_EQ(loaded.ReadFromFile(path), 0);
    const Settings s = loaded.GetParameterForId(12);
    EXPECT_EQ(s.Width(), 42);
    EXPECT_EQ(s.Factor(), 2.5);
    EXPECT_EQ(s.Title(), "title");
    EXPECT_EQ(Settings(loaded.GetParameterForId(13)).Width(), 77)
        << "collections missing in the file keep their values";
    EXPECT_EQ(loaded.GetUniqueDescriptor().GetDescriptorName(), "named");
    EXPECT_EQ(loaded.GetUniqueDescriptor().GetDescriptorStamp(), stamp);

    ParameterSet none;
    EXPECT_NE(none.ReadFromFile(SV::String((dir / "missing.set").c_str())), 0);
}

// A document's pool of settings stored under one tag of an evaluation file.
class PoolHolder : public XLoadData
{
public:
    explicit PoolHolder(ParameterPool& pool) : m_pool(pool) {}
    void Registrate(XLoadList* list, short mode, void*) override
    {
        // Saving and loading have to use the same tag, or the pool would not be found again.
        m_pool.Registrate(40, list, mode);
    }

private:
    ParameterPool& m_pool;
};

ParameterPool MakePool(short width, const char* title)
{
    ParameterPool pool("pool", 1);
    for (short id = 1; id <= 2; ++id) {
        // The values depend on the id, so mixed-up sets would be noticed: with width 40, set 1
        // gets 41 and 0.5, and set 2 gets 42 and 1.0.
        ParameterSet set = MakeSet(static_cast<short>(width + id), 0.5 * id, title);
        // MakeSet gives each set the id 1, so the second one needs its id changed before the pool
        // can find it under 2.
        set.SetId(id);
        pool.SetParameterForId(id, set);
    }
    return pool;
}

TEST(ParameterPool, RoundTripThroughTheBinaryFormat)
{
    TempDir dir;
    const std::string path = dir / "doc.vdx";
    ParameterPool saved = MakePool(40, "saved");
    {
        PoolHolder h(saved);
        XLoader loader(path.c_str(), XLOAD_SAVE);
        ASSERT_EQ(loader.Write(&h), XERR_NONE);
        // Closed before the next block opens the same path for reading.
        loader.Close();
    }
    ParameterPool loaded = MakePool(0, "other");
    // Shares its data with loaded until the read, which has to give loaded its own data first. The
    // title "other" is checked in this copy at the end.
    const ParameterPool untouched = loaded;
    {
        PoolHolder h(loaded);
        XLoader loader(path.c_str(), XLOAD_LOAD);
        ASSERT_EQ(loader.Read(&h), XERR_NONE);
        loader.Close();
    }
    for (short id = 1; id <= 2; ++id) {
        const Settings s = loaded.GetParameterForId(id).GetParameterForId(12);
        EXPECT_EQ(s.Width(), 40 + id);
        EXPECT_EQ(s.Factor(), 0.5 * id);
        EXPECT_EQ(s.Title(), "saved");
        EXPECT_EQ(Settings(untouched.GetParameterForId(id).GetParameterForId(12)).Title(), "other")
            << "values read never reach data shared outside the pool";
    }
}

} // namespace
