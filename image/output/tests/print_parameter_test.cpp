// The print and export settings of the image documents: their defaults,
// names and ids, the copy-on-write sharing, and their round trips through
// an evaluation file (each parameter under its id) and an extension's ini
// group (key = collection name + "." + parameter name). The print area is
// kept in the evaluation file only.

#include "base/param/parameter_collection.h"
#include "base/persist/load_data.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "framework/data/parameter_config.h"
#include "framework/extension/x_app_extension.h"
#include "image/output/print/image_print_parameter.h"
#include "platform/sv/config.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Rect = SV::T_RECTANGLE<int32_t>;

// The ini tests find their keys in group "Single Image", the name given with SetName, not under
// the "Ext" passed to the base constructor. Changing that name means changing the SetGroup and
// DeleteGroup calls in the tests too.
struct Ext : XAppExtension
{
    Ext() : XAppExtension(DynamicLibrary(), "", "Ext") { SetName(SV::String("Single Image")); }
    short XId() const override { return 10; }
};

// One collection under tag 40 of a file.
class Holder : public XLoadData
{
public:
    // Only a reference is kept, so the parameter must outlive the holder. A read therefore lands
    // directly in the test's own object.
    explicit Holder(Parameter& p) : m_p(p) {}
    // The mode is handed on unchanged, so this one registration serves both saving and loading.
    // Tag 40 must match the one in Probe, or Probe would not find what Holder wrote.
    void Registrate(XLoadList* list, short mode, void*) override { m_p.Registrate(40, list, mode); }

private:
    Parameter& m_p;
};

// Reads tag 40 of a file with a registration of its own: what is really
// stored under which id.
class Probe : public XLoadData
{
public:
    // The callbacks passed in capture test locals by reference, so a probe may only be used while
    // those locals are alive. It works for writing as well: the older-file test uses one to build
    // its file.
    explicit Probe(std::function<void(XLoadList*)> inner) : m_inner(std::move(inner)) {}
    void Registrate(XLoadList* list, short, void*) override
    {
        // The link gives the ids inside tag 40 a list of their own. The callback must register on
        // that inner list l; ids put on the outer list would stand beside tag 40 instead of within
        // it.
        list->Registrate(
            40, XLoadList::RegisterLink([this](XLoadList* l, short, void*) { m_inner(l); }));
    }

private:
    std::function<void(XLoadList*)> m_inner;
};

// The result of Write is saved first, because the loader is closed before returning so that the
// tests can open the same path again with ReadFrom.
XERROR WriteTo(const std::string& path, Parameter& p)
{
    Holder h(p);
    XLoader loader(path.c_str(), XLOAD_SAVE);
    XERROR e = loader.Write(&h);
    loader.Close();
    return e;
}

// Taking any XLoadData lets a test read the same file twice: through a Holder into a real
// collection, and through a Probe into plain variables.
XERROR ReadFrom(const std::string& path, XLoadData& h)
{
    XLoader loader(path.c_str(), XLOAD_LOAD);
    XERROR e = loader.Read(&h);
    loader.Close();
    return e;
}

// Names and ids of the slots in order.
std::vector<std::pair<std::string, short>> Slots(const ParameterCollection& c)
{
    std::vector<std::pair<std::string, short>> out;
    // HasData is asked before the name and id are fetched, so a free slot comes out as "<empty>"
    // with id 0. The result keeps slot order, which makes a comparison with an expected list check
    // the positions too.
    for (const Parameter& p : c)
        out.emplace_back(p.HasData() ? p.GetName().StdString() : std::string("<empty>"),
                         p.HasData() ? p.GetId() : short(0));
    return out;
}

// Every value of an ImagePrintParameter changed away from its default.
ImagePrintParameter Changed()
{
    // Each flag is the opposite of its default, so a value lost on the way shows up as the default
    // and fails ExpectChanged. 37.25 is exact in binary and short in decimal, so neither the file
    // nor the ini text has to round it.
    ImagePrintParameter p;
    p.SetPrintParameter(false);
    p.SetPrintImage(false);
    p.SetNewPage(false);
    p.SetLandscape(true);
    p.SetDoAutoSize(false);
    p.SetMagnification(37.25);
    p.SetPrintOverlays(false);
    p.SetDoBinning(false);
    p.SetPrintGradBars(false);
    p.SetPrintScaleBars(false);
    p.SetSelectedArea(true);
    p.SetShowOverexposed(false);
    p.SetDoInvert(true);
    p.SetPrintComment(false);
    p.SetCenterOversized(true);
    p.SetPrintArea(Rect(10, 20, 300, 400));
    return p;
}

// The print area is left out on purpose: the ini round trip does not carry it, so each caller
// checks the rectangle itself. A setting added to Changed needs its line here as well.
void ExpectChanged(const ImagePrintParameter& p)
{
    EXPECT_FALSE(p.GetPrintParameter());
    EXPECT_FALSE(p.GetPrintImage());
    EXPECT_FALSE(p.GetNewPage());
    EXPECT_TRUE(p.GetLandscape());
    EXPECT_FALSE(p.GetDoAutoSize());
    EXPECT_DOUBLE_EQ(p.GetMagnification(), 37.25);
    EXPECT_FALSE(p.GetPrintOverlays());
    EXPECT_FALSE(p.GetDoBinning());
    EXPECT_FALSE(p.GetPrintGradBars());
    EXPECT_FALSE(p.GetPrintScaleBars());
    EXPECT_TRUE(p.GetSelectedArea());
    EXPECT_FALSE(p.GetShowOverexposed());
    EXPECT_TRUE(p.GetDoInvert());
    EXPECT_FALSE(p.GetPrintComment());
    EXPECT_TRUE(p.GetCenterOversized());
}

std::string IniPath()
{
    // The ini tests all open this one path. HOME decides the folder, with /tmp as the fallback
    // when it is not set.
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "/tmp") + "/print.ini";
}

} // namespace

TEST(ImagePrintParameter, FreshCollectionHasItsDefaultsNamesAndIds)
{
    const ImagePrintParameter p;
    EXPECT_EQ(p.GetName(), "Print Parameter");
    EXPECT_EQ(p.GetId(), -1);
    EXPECT_TRUE(p.GetPrintParameter());
    EXPECT_TRUE(p.GetPrintImage());
    EXPECT_TRUE(p.GetNewPage());
    EXPECT_FALSE(p.GetLandscape());
    EXPECT_TRUE(p.GetDoAutoSize());
    EXPECT_DOUBLE_EQ(p.GetMagnification(), 100.0);
    EXPECT_TRUE(p.GetPrintOverlays());
    EXPECT_TRUE(p.GetDoBinning());
    EXPECT_TRUE(p.GetPrintGradBars());
    EXPECT_TRUE(p.GetPrintScaleBars());
    EXPECT_FALSE(p.GetSelectedArea());
    EXPECT_TRUE(p.GetShowOverexposed());
    EXPECT_FALSE(p.GetDoInvert());
    EXPECT_TRUE(p.GetPrintComment());
    EXPECT_FALSE(p.GetCenterOversized());
    const Rect area = p.GetPrintArea();
    EXPECT_EQ(area.Left(), 0);
    EXPECT_EQ(area.Top(), 0);
    // An unset area is recognised by the EMPTY marker in right and bottom; left and top are plain
    // 0, which is also a valid position.
    EXPECT_EQ(area.Right(), Rect::EMPTY);
    EXPECT_EQ(area.Bottom(), Rect::EMPTY);
    // Slot order and ids are independent: slot 0 has id 12 and slot 3 has id 1. The ids are the
    // tags in evaluation files, so renumbering one would lose that setting in files already saved.
    // Id 13 is not used by any slot.
    const std::vector<std::pair<std::string, short>> expected = {
        {"PrintParameter", 12}, {"PrintImage", 11},   {"NewPage", 14},
        {"Landscape", 1},       {"DoAutoSize", 2},    {"Magnification", 3},
        {"PrintOverlays", 4},   {"DoBinning", 5},     {"PrintGradBars", 6},
        {"PrintScaleBars", 7},  {"SelectedArea", 8},  {"ShowOverexposed", 9},
        {"DoInvert", 10},       {"PrintComment", 15}, {"CenterOversized", 16},
        {"PrintArea", 17}};
    EXPECT_EQ(Slots(p), expected);
}

TEST(ImagePrintParameter, CountsAndOtherNames)
{
    // A derived module's settings: own name and id, free slots behind 15.
    const ImagePrintParameter derived(SV::String("RGB Print Parameter"), 7, 20);
    EXPECT_EQ(derived.GetName(), "RGB Print Parameter");
    EXPECT_EQ(derived.GetId(), 7);
    EXPECT_EQ(derived.GetParameterCount(), 20);
    EXPECT_TRUE(derived.GetDoAutoSize());
    // The settings fill slots 0 to 15, so slot 16 is the first of the four free ones in a
    // collection of 20.
    EXPECT_EQ(Slots(derived)[16].first, "<empty>");
    // Too small a count still keeps every setting.
    const ImagePrintParameter small(3);
    EXPECT_EQ(small.GetParameterCount(), 16);
    EXPECT_DOUBLE_EQ(small.GetMagnification(), 100.0);
    // The print area sits in the last slot, 15, so reading it shows that the requested count of 3
    // was raised far enough.
    EXPECT_EQ(small.GetPrintArea().Right(), Rect::EMPTY);
}

TEST(ImagePrintParameter, CopiesShareUntilOneIsWritten)
{
    ImagePrintParameter a;
    ImagePrintParameter b = a;
    // Both a flag and the rectangle are written, since each slot's data has to be separated from a
    // before it changes.
    b.SetLandscape(true);
    b.SetPrintArea(Rect(1, 2, 3, 4));
    EXPECT_FALSE(a.GetLandscape());
    EXPECT_EQ(a.GetPrintArea().Right(), Rect::EMPTY);
    EXPECT_TRUE(b.GetLandscape());
    EXPECT_EQ(b.GetPrintArea().Right(), 3);
    ImagePrintParameter c(std::move(b));
    EXPECT_TRUE(c.GetLandscape());
    // The assignment makes a and c share again, so the initPrintArea call below must separate
    // them: a ends with bottom 8 while c keeps the 4 it got from b.
    a = c;
    EXPECT_TRUE(a.GetLandscape());
    // initPrintArea puts a fresh rectangle also into a slot of another kind.
    a.initPrintArea(Rect(5, 6, 7, 8));
    EXPECT_EQ(a.GetPrintArea().Bottom(), 8);
    EXPECT_EQ(c.GetPrintArea().Bottom(), 4);
}

TEST(ImagePrintParameter, EvaluationFileRoundTripStoresEachValueUnderItsId)
{
    VexaTest::TempFolder dir;
    const std::string path = dir / "print.vdx";
    ImagePrintParameter saved = Changed();
    ASSERT_EQ(WriteTo(path, saved), XERR_NONE);

    ImagePrintParameter loaded;
    // This copy has to be taken before the read. It shares its data with loaded, so a read that
    // wrote into the shared data instead of a private copy would turn its Landscape to true.
    const ImagePrintParameter untouched = loaded;
    Holder h(loaded);
    ASSERT_EQ(ReadFrom(path, h), XERR_NONE);
    ExpectChanged(loaded);
    const Rect area = loaded.GetPrintArea();
    EXPECT_EQ(area.Left(), 10);
    EXPECT_EQ(area.Top(), 20);
    EXPECT_EQ(area.Right(), 300);
    EXPECT_EQ(area.Bottom(), 400);
    EXPECT_FALSE(untouched.GetLandscape()) << "reading never reaches shared data";

    // The ids are the stored tags.
    bool landscape = false, autoSize = true;
    // The probe variables start at values other than the stored ones (0 here against 37.25), so a
    // tag that is missing from the file cannot pass the checks by chance.
    double magnification = 0;
    Rect stored;
    Probe probe([&](XLoadList* l) {
        l->Registrate(1, &landscape);
        l->Registrate(2, &autoSize);
        l->Registrate(3, &magnification);
        // Id 17 is the print area, which shows that the file holds the rectangle that the ini
        // group leaves out.
        l->Registrate(17, &stored);
    });
    ASSERT_EQ(ReadFrom(path, probe), XERR_NONE);
    EXPECT_TRUE(landscape);
    EXPECT_FALSE(autoSize);
    EXPECT_DOUBLE_EQ(magnification, 37.25);
    EXPECT_EQ(stored.Right(), 300);
}

TEST(ImagePrintParameter, OlderFileWithoutSomeIdsKeepsTheirDefaults)
{
    // A file holding only Landscape (1) and Magnification (3).
    VexaTest::TempFolder dir;
    const std::string path = dir / "old.vdx";
    {
        bool landscape = true;
        double magnification = 50.0;
        // Here the probe is the writer: the registered variables are the source, and only ids 1
        // and 3 get into tag 40. The surrounding block ends them before the file is read back.
        Probe writer([&](XLoadList* l) {
            l->Registrate(1, &landscape);
            l->Registrate(3, &magnification);
        });
        XLoader loader(path.c_str(), XLOAD_SAVE);
        ASSERT_EQ(loader.Write(&writer), XERR_NONE);
        loader.Close();
    }
    ImagePrintParameter loaded;
    Holder h(loaded);
    ASSERT_EQ(ReadFrom(path, h), XERR_NONE);
    EXPECT_TRUE(loaded.GetLandscape());
    EXPECT_DOUBLE_EQ(loaded.GetMagnification(), 50.0);
    // Ids 2, 15 and 17 are absent from the file, so these three must still hold what the
    // constructor set, not false or zero.
    EXPECT_TRUE(loaded.GetDoAutoSize());
    EXPECT_TRUE(loaded.GetPrintComment());
    EXPECT_EQ(loaded.GetPrintArea().Right(), Rect::EMPTY);
}

TEST(ImagePrintParameter, IniRoundTripWithCollectionKeysAndNoRectangle)
{
    SV::Config ini(SV::String(IniPath().c_str()));
    // The extension class keeps a pointer to this local object, so it has to be reset to null
    // before ini goes out of scope. The inner block ends ext, the writer and the reader while the
    // preferences are still set.
    XAppExtension::SetPreferences(&ini);
    {
        Ext ext;
        ImagePrintParameter saved = Changed();
        // With an empty prefix the key starts directly with the collection name, as in "Print
        // Parameter.DoAutoSize".
        ParameterWriteConfig writer(&ext, SV::String());
        saved.Accept(writer);

        ini.SetGroup(SV::String("Single Image"));
        EXPECT_EQ(ini.ReadKey(SV::String("Print Parameter.DoAutoSize")), "0");
        EXPECT_EQ(ini.ReadKey(SV::String("Print Parameter.Landscape")), "1");
        // Floating point values are written with twelve decimals, flags as 0 or 1.
        EXPECT_EQ(ini.ReadKey(SV::String("Print Parameter.Magnification")), "37.250000000000");
        EXPECT_EQ(ini.ReadKey(SV::String("Print Parameter.CenterOversized")), "1");
        // The fallback text tells a missing key from one stored with an empty value.
        EXPECT_EQ(ini.ReadKey(SV::String("Print Parameter.PrintArea"), SV::String("<none>")),
                  "<none>")
            << "the print area stays in evaluation files";

        ImagePrintParameter loaded;
        // Right is 9 here, neither the default marker nor the 300 in saved, so finding 9 after the
        // read proves that the reader did not touch the area.
        loaded.SetPrintArea(Rect(1, 1, 9, 9));
        ParameterReadConfig reader(&ext, SV::String());
        loaded.Accept(reader);
        ExpectChanged(loaded);
        EXPECT_EQ(loaded.GetPrintArea().Right(), 9) << "reading settings leaves the area alone";

        // A missing group keeps every default.
        ini.DeleteGroup(SV::String("Single Image"));
        ImagePrintParameter fresh;
        // The same reader is used again after the group was deleted, so it must look the keys up
        // on every Accept and not keep values from the first pass.
        fresh.Accept(reader);
        EXPECT_TRUE(fresh.GetDoAutoSize());
        EXPECT_DOUBLE_EQ(fresh.GetMagnification(), 100.0);
    }
    XAppExtension::SetPreferences(nullptr);
}

TEST(OutputViewPrintParameter, DefaultsRoundTripsAndKeys)
{
    const OutputViewPrintParameter fresh;
    EXPECT_EQ(fresh.GetName(), "Print Parameter");
    EXPECT_EQ(fresh.GetId(), -1);
    EXPECT_TRUE(fresh.GetPrint());
    EXPECT_TRUE(fresh.GetNewPage());
    EXPECT_FALSE(fresh.GetLandscape());
    EXPECT_TRUE(fresh.GetAutoSize());
    EXPECT_DOUBLE_EQ(fresh.GetMagnification(), 100.0);
    // These ids follow the slot order, unlike those of ImagePrintParameter. Landscape is 3 here
    // and 1 there, so although both kinds are called "Print Parameter", a file written by one
    // cannot be read as the other.
    const std::vector<std::pair<std::string, short>> expected = {
        {"Print", 1}, {"NewPage", 2}, {"Landscape", 3}, {"AutoSize", 4}, {"Magnification", 5}};
    EXPECT_EQ(Slots(fresh), expected);
    const OutputViewPrintParameter named(SV::String("Scatter Print"), 4, 6);
    EXPECT_EQ(named.GetName(), "Scatter Print");
    EXPECT_EQ(named.GetParameterCount(), 6);

    OutputViewPrintParameter saved;
    saved.SetPrint(false);
    saved.SetNewPage(false);
    saved.SetLandscape(true);
    saved.SetAutoSize(false);
    saved.SetMagnification(250.5);
    VexaTest::TempFolder dir;
    ASSERT_EQ(WriteTo(dir / "view.vdx", saved), XERR_NONE);
    OutputViewPrintParameter loaded;
    Holder h(loaded);
    ASSERT_EQ(ReadFrom(dir / "view.vdx", h), XERR_NONE);
    EXPECT_FALSE(loaded.GetPrint());
    EXPECT_FALSE(loaded.GetNewPage());
    EXPECT_TRUE(loaded.GetLandscape());
    EXPECT_FALSE(loaded.GetAutoSize());
    EXPECT_DOUBLE_EQ(loaded.GetMagnification(), 250.5);

    SV::Config ini(SV::String(IniPath().c_str()));
    XAppExtension::SetPreferences(&ini);
    {
        Ext ext;
        // The prefix is put before the collection name without a separator, giving "ViewPrint
        // Parameter.AutoSize". This keeps the keys apart from those of ImagePrintParameter, which
        // has the same collection name and group.
        ParameterWriteConfig writer(&ext, SV::String("View"));
        saved.Accept(writer);
        ini.SetGroup(SV::String("Single Image"));
        EXPECT_EQ(ini.ReadKey(SV::String("ViewPrint Parameter.AutoSize")), "0");
        OutputViewPrintParameter back;
        ParameterReadConfig reader(&ext, SV::String("View"));
        // The reader needs the same prefix as the writer. With another one the keys would not be
        // found and back would keep its defaults, Landscape false and magnification 100.
        back.Accept(reader);
        EXPECT_TRUE(back.GetLandscape());
        EXPECT_DOUBLE_EQ(back.GetMagnification(), 250.5);
    }
    XAppExtension::SetPreferences(nullptr);
}

TEST(ImageExportParameter, DefaultsBytesPerPixelAndRoundTrips)
{
    const ImageExportParameter fresh;
    EXPECT_EQ(fresh.GetName(), "Raw Image Export Parameter");
    EXPECT_EQ(fresh.GetId(), -1);
    EXPECT_EQ(fresh.GetSignal(), 0);
    EXPECT_EQ(fresh.GetBitsPerPixel(), 16);
    EXPECT_EQ(fresh.GetCompression(), 0);
    EXPECT_EQ(fresh.GetConversion(), 1);
    EXPECT_FALSE(fresh.GetRespectOrientation());
    EXPECT_EQ(fresh.GetLowerLevel(), 0);
    EXPECT_EQ(fresh.GetUpperLevel(), 0);
    EXPECT_DOUBLE_EQ(fresh.GetLowerActivity(), 0.0);
    EXPECT_DOUBLE_EQ(fresh.GetUpperActivity(), 0.0);
    const std::vector<std::pair<std::string, short>> expected = {
        {"Signal", 1},     {"BitsPerPixel", 2},       {"Compression", 3},
        {"Conversion", 4}, {"RespectOrientation", 5}, {"LowerLevel", 6},
        {"UpperLevel", 7}, {"LowerActivity", 8},      {"UpperActivity", 9}};
    EXPECT_EQ(Slots(fresh), expected);

    // Bits are rounded up to whole bytes: 12 bits need 2 bytes and a single bit needs 1, while 0
    // bits give 0.
    const std::pair<short, int> bytes[] = {{8, 1}, {16, 2}, {12, 2}, {0, 0}, {1, 1}, {24, 3}};
    for (const auto& [bits, n] : bytes) {
        ImageExportParameter p;
        p.SetBitsPerPixel(bits);
        EXPECT_EQ(p.GetBytesPerPixel(), n) << bits;
    }

    ImageExportParameter saved;
    saved.SetSignal(1);
    saved.SetBitsPerPixel(8);
    saved.SetCompression(1);
    saved.SetConversion(3);
    saved.SetRespectOrientation(true);
    // A negative level together with 65535 needs more than 16 bits: a signed short cannot hold the
    // upper value, and an unsigned one cannot hold -12.
    saved.SetLowerLevel(-12);
    saved.SetUpperLevel(65535);
    // 0.125 and 1.5e6 are both exact in binary, so a difference after the round trip comes from
    // storing and not from the literals.
    saved.SetLowerActivity(0.125);
    saved.SetUpperActivity(1.5e6);
    VexaTest::TempFolder dir;
    ASSERT_EQ(WriteTo(dir / "export.vdx", saved), XERR_NONE);
    ImageExportParameter loaded;
    Holder h(loaded);
    ASSERT_EQ(ReadFrom(dir / "export.vdx", h), XERR_NONE);
    EXPECT_EQ(loaded.GetSignal(), 1);
    EXPECT_EQ(loaded.GetBitsPerPixel(), 8);
    EXPECT_EQ(loaded.GetCompression(), 1);
    EXPECT_EQ(loaded.GetConversion(), 3);
    EXPECT_TRUE(loaded.GetRespectOrientation());
    EXPECT_EQ(loaded.GetLowerLevel(), -12);
    EXPECT_EQ(loaded.GetUpperLevel(), 65535);
    EXPECT_DOUBLE_EQ(loaded.GetLowerActivity(), 0.125);
    EXPECT_DOUBLE_EQ(loaded.GetUpperActivity(), 1.5e6);

    SV::Config ini(SV::String(IniPath().c_str()));
    XAppExtension::SetPreferences(&ini);
    {
        Ext ext;
        ParameterWriteConfig writer(&ext, SV::String());
        saved.Accept(writer);
        ini.SetGroup(SV::String("Single Image"));
        EXPECT_EQ(ini.ReadKey(SV::String("Raw Image Export Parameter.BitsPerPixel")), "8");
        // The level has to appear as 65535; passing through a signed 16-bit value would turn it
        // into -1.
        EXPECT_EQ(ini.ReadKey(SV::String("Raw Image Export Parameter.UpperLevel")), "65535");
        EXPECT_EQ(ini.ReadKey(SV::String("Raw Image Export Parameter.RespectOrientation")), "1");
        ImageExportParameter back;
        ParameterReadConfig reader(&ext, SV::String());
        back.Accept(reader);
        EXPECT_EQ(back.GetSignal(), 1);
        EXPECT_EQ(back.GetLowerLevel(), -12);
        EXPECT_DOUBLE_EQ(back.GetUpperActivity(), 1.5e6);
    }
    XAppExtension::SetPreferences(nullptr);
}

// The wrapped collections have 16 and 9 slots, as many as the two kinds need, so each getter finds
// its slot but no value in it. It must then return zero or false and not the default a fresh
// collection would have.
TEST(ImagePrintParameter, GettersGiveZeroForASlotOfAnotherKind)
{
    // A collection read from elsewhere whose slots are empty.
    const ImagePrintParameter empty{Parameter(ParameterCollection(SV::String("x"), -1, 16))};
    // False shows that no default was filled in, since a fresh collection has DoAutoSize on.
    EXPECT_FALSE(empty.GetDoAutoSize());
    EXPECT_DOUBLE_EQ(empty.GetMagnification(), 0.0);
    EXPECT_EQ(empty.GetPrintArea().Right(), Rect::EMPTY);
    const ImageExportParameter none{Parameter(ParameterCollection(SV::String("y"), -1, 9))};
    EXPECT_EQ(none.GetBitsPerPixel(), 0);
    // This follows from the line above: 0 bits per pixel make 0 bytes, where a fresh collection
    // has 16 bits and so 2 bytes.
    EXPECT_EQ(none.GetBytesPerPixel(), 0);
}
