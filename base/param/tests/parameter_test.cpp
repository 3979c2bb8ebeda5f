/*
 * Checks the parameter handles through their public calls: sharing and cloning of the data object,
 * defaults, visiting, and what the handles put on binary and text load lists. Sharing is observed
 * in two ways, by comparing the data pointers of two handles and by UseCount. KindVisitor turns a
 * walk over handles into a string, so the dynamic type of the data can be compared before and
 * after cloning. OpenSingleData and ExpectSameRegistrations reach past the handles to the
 * protected registrations and hold them against those of the typed parameters.
 */
#include "base/param/parameter_visitor.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/tests/persist_test_util.h"
#include "base/persist/text_loader.h"

#include <gtest/gtest.h>

namespace {

TEST(Parameter, CopiesShareUntilOneWrites)
{
    // Two handles share one data object; a write gives the writer its own.
    LongParameter a("Width", 3, 10);
    // The default constructor already makes a data object of its own; the assignment then replaces
    // it with a share of the one in a.
    LongParameter b;
    b = a;
    // The conversion yields the pointer to the data object, so equality here means one shared
    // object and not merely equal values.
    EXPECT_EQ(static_cast<Parameter::Data*>(a), static_cast<Parameter::Data*>(b));
    EXPECT_EQ(b.GetName(), "Width");
    EXPECT_EQ(b.GetId(), 3);
    EXPECT_EQ(b.GetValue(), 10);

    // With two shares the write first clones, then puts 20 into the clone, so a still reads 10.
    b.SetValue(20);
    EXPECT_NE(static_cast<Parameter::Data*>(a), static_cast<Parameter::Data*>(b));
    EXPECT_EQ(a.GetValue(), 10) << "the other handle keeps its value";
    EXPECT_EQ(b.GetValue(), 20);
    EXPECT_EQ(b.GetName(), "Width") << "the clone copies name and id";

    // The pointer is only borrowed, as b goes on owning the object. It is compared after three
    // more writes to show that none of them cloned.
    Parameter::Data* own = b;
    b.SetValue(30);
    b.SetName("W");
    b.SetId(4);
    EXPECT_EQ(static_cast<Parameter::Data*>(b), own) << "data with one share changes in place";
}

TEST(Parameter, BareHandleGetsPlainDataOnFirstChange)
{
    // A Parameter without a kind starts with no data object at all, so the id of -1 below is the
    // answer of an empty handle. The setter has to create the object before it can store the 5.
    Parameter p;
    EXPECT_FALSE(p.HasData());
    EXPECT_EQ(p.GetId(), -1);
    p.SetId(5);
    ASSERT_TRUE(p.HasData());
    EXPECT_EQ(p.GetId(), 5);
    EXPECT_TRUE(p.GetName().IsEmpty());
    // typeid on the dereferenced pointer gives the dynamic type, so this would fail if the setter
    // had created one of the derived typed data classes.
    EXPECT_EQ(typeid(*static_cast<Parameter::Data*>(p)), typeid(Parameter::Data));

    // The move hands over the data object itself and leaves p empty again, back in the state it
    // had before SetId.
    Parameter moved(std::move(p));
    EXPECT_FALSE(p.HasData());
    EXPECT_EQ(moved.GetId(), 5);
}

TEST(Parameter, DefaultsOfTheTypedKinds)
{
    const LRectangleParameter r;
    EXPECT_EQ(r.GetValue().Left(), 0);
    EXPECT_EQ(r.GetValue().Top(), 0);
    // The default rectangle is not all zero: left and top are 0 while right and bottom are
    // INT32_MIN, so it differs from a rectangle built from four zeros.
    EXPECT_EQ(r.GetValue().Right(), INT32_MIN);
    EXPECT_EQ(r.GetValue().Bottom(), INT32_MIN);
    const BoolParameter b;
    EXPECT_FALSE(b.GetValue());
    // Unlike the bare handle above, this one does hold data; the -1 and the empty name come from
    // the defaults of that data object.
    EXPECT_EQ(b.GetId(), -1);
    EXPECT_TRUE(b.GetName().IsEmpty());
    EXPECT_EQ(DoubleParameter().GetValue(), 0.0);
    EXPECT_TRUE(StringParameter().GetValue().IsEmpty());
    EXPECT_EQ(ColorParameter().GetValue().GetColorName(), 0);
    const UniqueStampParameter u;
    // The number in a default stamp is not fixed, so only its range can be checked, with both 0
    // and 10000 allowed.
    EXPECT_GE(u.GetValue().GetRandom(), 0);
    EXPECT_LE(u.GetValue().GetRandom(), 10000);
}

// Counts the kinds it meets; every visit returns 1 for the kind it names.
class KindVisitor : public ConstParameterVisitor
{
public:
    std::string seen;
    int32_t VisitParameter(const Parameter::Data*) override { return note("plain"); }
    int32_t VisitBoolParameter(const BoolParameter::BoolData*) override { return note("bool"); }
    int32_t VisitCharParameter(const CharParameter::CharData*) override { return note("char"); }
    int32_t VisitShortParameter(const ShortParameter::ShortData*) override { return note("short"); }
    int32_t VisitLongParameter(const LongParameter::LongData*) override { return note("long"); }
    int32_t VisitDoubleParameter(const DoubleParameter::DoubleData*) override
    {
        return note("double");
    }
    int32_t VisitStringParameter(const StringParameter::StringData*) override
    {
        return note("string");
    }
    int32_t VisitColorParameter(const ColorParameter::ColorData*) override { return note("color"); }
    int32_t VisitFontParameter(const FontParameter::FontData*) override { return note("font"); }
    int32_t VisitTimeStampParameter(const TimeStampParameter::TimeStampData*) override
    {
        return note("time");
    }
    int32_t VisitUniqueStampParameter(const UniqueStampParameter::UniqueStampData*) override
    {
        return note("unique");
    }
    int32_t VisitLRectangleParameter(const LRectangleParameter::LRectangleData*) override
    {
        return note("rect");
    }

private:
    // Appends the kind with a comma in front unless it is the first: after "bool" and "char" the
    // string is "bool,char". The order of the visits is therefore part of what the tests compare.
    int32_t note(const char* k)
    {
        seen += std::string(seen.empty() ? "" : ",") + k;
        return 1;
    }
};

TEST(Parameter, ClonesKeepTheirKind)
{
    // Copy on write clones through Clone, so each kind still visits as itself.
    std::vector<Parameter> all = {
        BoolParameter(),      CharParameter(),        ShortParameter(),      LongParameter(),
        DoubleParameter(),    StringParameter(),      ColorParameter(),      FontParameter(),
        TimeStampParameter(), UniqueStampParameter(), LRectangleParameter(), Parameter()};
    // The list stores plain Parameter handles, but the data behind them keeps its derived class.
    // The last entry has no data until this change, and the cloning loop below needs an object to
    // call Clone on.
    all.back().SetId(1);
    KindVisitor before;
    for (const Parameter& p : all)
        p.Accept(before);
    EXPECT_EQ(before.seen, "bool,char,short,long,double,string,color,font,time,unique,rect,plain");

    KindVisitor after;
    for (const Parameter& p : all) {
        // Clone returns an object made with new that belongs to the caller, hence the unique_ptr.
        std::unique_ptr<Parameter::Data> clone(static_cast<Parameter::Data*>(p)->Clone());
        clone->Accept(after);
    }
    EXPECT_EQ(after.seen, before.seen);
}

// Takes every visit from the base class, whose defaults return 0. Being a ParameterVisitor, it
// selects the modifying Accept.
class Nothing : public ParameterVisitor
{
};

TEST(Parameter, ModifyingVisitUnsharesConstantVisitDoesNot)
{
    ColorParameter a("c", 1, SV::Color(1, 2, 3));
    ColorParameter b(a);
    KindVisitor look;
    // The base class of the visitor selects the overload: a ConstParameterVisitor gets a pointer
    // to constant data, so b has no need of its own copy. The 1 is the visitor's result passed
    // through.
    EXPECT_EQ(b.Accept(look), 1);
    EXPECT_EQ(a.UseCount(), 2) << "a constant visit leaves the data shared";
    Nothing nothing;
    // A modifying visitor receives a pointer it may write through, so b is given its own data
    // before the call, when nobody can know yet whether the visitor will write. The count of a
    // drops from 2 to 1.
    EXPECT_EQ(b.Accept(nothing), 0) << "a visitor that overrides nothing returns 0";
    EXPECT_EQ(a.UseCount(), 1) << "a modifying visit unshares even when it changes nothing";
    EXPECT_EQ(b.GetValue(), SV::Color(1, 2, 3));
}

TEST(Parameter, SettingAHeldValue)
{
    Parameter empty;
    SetHeldParameterValue<int32_t>(empty, 5);
    EXPECT_FALSE(empty.HasData()) << "a held parameter without data stays without data";

    Parameter held = LongParameter("n", 1, 1);
    Parameter copy = held;
    SetHeldParameterValue<int32_t>(held, 9);
    // Wrapping the plain handle in a LongParameter gives typed access to the data it already
    // holds. The write cloned for held, so held reads 9 and copy still reads 1.
    EXPECT_EQ(LongParameter(held).GetValue(), 9);
    EXPECT_EQ(LongParameter(copy).GetValue(), 1) << "a sharer keeps the old value";
}

TEST(Parameter, RegistrationFollowsTheAccessMode)
{
    // Reading modes (0, 3) unshare before registering; writing modes keep sharing.
    TempDir dir;
    // One loader opened for saving serves all four modes, so the unsharing seen below follows from
    // the mode argument and not from the direction of the loader.
    XLoader loader((dir / "r.vdx").c_str(), XLOAD_SAVE);
    for (short mode : {0, 1, 2, 3}) {
        // Fresh handles in each round put the count back to 2. Reading will store into the
        // registered address, so b must own its data by then, or a would change with it; writing
        // only looks at the value.
        DoubleParameter a("d", 7, 2.5);
        DoubleParameter b(a);
        XLoadList list(&loader);
        b.Registrate(7, &list, mode);
        EXPECT_EQ(list.Count(), 1) << mode;
        const bool read = mode == 0 || mode == 3;
        EXPECT_EQ(a.UseCount(), read ? 1 : 2) << mode;
        ASSERT_NE(list.ItemAtTag(7), nullptr);
        EXPECT_EQ(list.ItemAtTag(7)->GetCount(), 1);
        // The entry holds the address of the value inside b's data, not a copy, so that data must
        // outlive the use of the list.
        EXPECT_EQ(list.ItemAtTag(7)->GetContents(), static_cast<const void*>(&b.GetValue()));
    }
    XLoadList list(&loader);
    UniqueStampParameter u;
    u.RegistrateWrite(3, &list);
    EXPECT_EQ(list.Count(), 1);
    TLoader tloader;
    TLoadList tlist(&tloader);
    u.TRegistrateWrite("U", &tlist);
    EXPECT_EQ(tlist.Count(), 0) << "a unique stamp has no text form";
    LongParameter l("n", 2, 4);
    l.TRegistrate("N", &tlist, 1);
    EXPECT_EQ(tlist.Count(), 1);
    // A handle without data has nothing to register, so the count stays at the 1 left by the
    // LongParameter.
    Parameter().TRegistrateWrite("X", &tlist);
    EXPECT_EQ(tlist.Count(), 1);
}

// SingleData with its protected registrations opened for the test.
template <class T> struct OpenSingleData : SingleParameter<T>::SingleData
{
    using SingleParameter<T>::SingleData::SingleData;
    using SingleParameter<T>::SingleData::_registrateRead;
    using SingleParameter<T>::SingleData::_registrateWrite;
};

// Asks whether the text registration can be called for T. A deleted specialisation makes the
// requires expression false instead of stopping the compilation, which lets the unique stamp be
// tested at all.
template <class T>
concept HasTextRegistration = requires(OpenSingleData<T>& d, TLoadList* list)
{
    // A string literal does not convert to int, so the binary overload cannot satisfy this by
    // accident.
    d._registrateRead("x", list);
};

// The binary entry and the text a typed parameter registers, and the same
// through SingleData's own registrations.
template <class Typed, class T> void ExpectSameRegistrations(const Typed& typed, const T& value)
{
    TempDir dir;
    XLoader loader((dir / "r.vdx").c_str(), XLOAD_SAVE);
    OpenSingleData<T> data(SV::String("p"), 1, value);
    for (bool write : {false, true}) {
        // Both lists are new in each round, so a count of exactly 1 shows that one registration
        // adds one entry. The tag 4 differs from the id 1 on purpose visible below: the entry is
        // found under the tag passed in.
        XLoadList fromTyped(&loader), fromSingle(&loader);
        if (write) {
            typed.RegistrateWrite(4, &fromTyped);
            data._registrateWrite(4, &fromSingle);
        } else {
            // The read goes through a copy because typed is constant. The entry made here refers
            // to the data of that copy, which ends with this block, so the checks below take only
            // its type and count.
            Typed copy(typed);
            copy.RegistrateRead(4, &fromTyped);
            data._registrateRead(4, &fromSingle);
        }
        ASSERT_EQ(fromSingle.Count(), 1);
        ASSERT_EQ(fromTyped.Count(), 1);
        const XLoadItem* a = fromTyped.ItemAtTag(4);
        const XLoadItem* b = fromSingle.ItemAtTag(4);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(b->GetType(), a->GetType()) << "the entry type of the typed parameter";
        EXPECT_EQ(b->GetCount(), a->GetCount());
        EXPECT_EQ(b->GetContents(), static_cast<const void*>(&data.m_value));
    }
    // This must be if constexpr: with a plain if the branch would still be compiled for
    // UniqueStamp and would name the deleted registration.
    if constexpr (HasTextRegistration<T>) {
        auto text = [&](auto reg) {
            const std::string path = dir / "t.txt";
            {
                // The inner block ends the writer before the file is read back.
                TLoader writer(path.c_str(), TLOADER_WRITE);
                TLoadList list(&writer);
                reg(&list);
                EXPECT_EQ(writer.Write(&list), XERR_NONE);
            }
            return ReadBytes(path);
        };
        const std::string typedText = text([&](TLoadList* l) { typed.TRegistrateWrite("V", l); });
        EXPECT_EQ(text([&](TLoadList* l) { data._registrateWrite("V", l); }), typedText);
        // Two empty texts would also be equal, so the comparison above proves something only
        // together with this line.
        EXPECT_NE(typedText, "") << "the value is written";
    }
}

TEST(Parameter, SingleDataRegistersItsValueAsTheTypedKindsDo)
{
    // SingleData's protected registrations give the binary entry and the
    // text of the typed parameter of its value type; a unique stamp has no
    // text registration.
    static_assert(!HasTextRegistration<UniqueStamp>, "no text form for a unique stamp");
    // Shows that the concept can be true, so the assertion before it does not hold merely because
    // the concept rejects everything.
    static_assert(HasTextRegistration<SV::String>);
    ExpectSameRegistrations(BoolParameter("b", 1, true), true);
    ExpectSameRegistrations(CharParameter("c", 1, 'x'), 'x');
    // The value type is deduced from the second argument. A plain -3 would be an int and would
    // compare the short parameter with the registration of another type.
    ExpectSameRegistrations(ShortParameter("s", 1, -3), short(-3));
    ExpectSameRegistrations(LongParameter("l", 1, 70000), int32_t(70000));
    ExpectSameRegistrations(DoubleParameter("d", 1, 0.25), 0.25);
    ExpectSameRegistrations(StringParameter("t", 1, SV::String("text")), SV::String("text"));
    ExpectSameRegistrations(ColorParameter("k", 1, SV::Color(1, 2, 3)), SV::Color(1, 2, 3));
    ExpectSameRegistrations(FontParameter("f", 1, SV::Font()), SV::Font());
    // One stamp is built and passed to both sides, so the two texts are made from the same value.
    const TimeStamp stamp(SV::Date(20240131), SV::Time(14050900), TimeZone(0));
    ExpectSameRegistrations(TimeStampParameter("ts", 1, stamp), stamp);
    const UniqueStamp unique(stamp, 7);
    ExpectSameRegistrations(UniqueStampParameter("u", 1, unique), unique);
    const SV::T_RECTANGLE<int32_t> rect(1, 2, 3, 4);
    ExpectSameRegistrations(LRectangleParameter("r", 1, rect), rect);
}

} // namespace
