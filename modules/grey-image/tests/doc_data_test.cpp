// The image part of an evaluation: its stream tags through a real
// evaluation file (saved, closed, opened again), files written without
// some tags, the settings keys of the document's group, the command
// factory, and strips of a memory transfer checked against the image.
#include "modules/grey-image/tests/grey_image_fixture.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "framework/data/x_command.h"
#include "framework/data/x_doc_data.h"
#include "image/raw/cached_access.h"
#include "modules/grey-image/twain_transfer.h"

#include <algorithm>
#include <cstring>

namespace greyimagetest {
namespace {

using LRect = SV::T_RECTANGLE<int32_t>;
using LPoint = SV::T_POINT<int32_t>;

// Takes image parts through saved evaluations, templates, settings and scanner strips, and checks
// what is kept, dropped or refused. In a round trip Save and Read carry the stored values, then
// LoadDoc brings the pixels and InitData applies those values to the image, so the part is
// examined before and after that step. The settings tests go through SetKey, ReadConfig,
// WriteConfig and Keys, with Has searching the key names. The strip tests start from an empty
// image, which SetMemoryData fills and FinalizeImage completes.
bool Has(const std::vector<std::string>& keys, const std::string& key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

TEST_F(GreyImageTest, EvaluationFileKeepsViewInterpretationPrintAndDisplay)
{
    const std::string image = WriteTiff("plate.tif", 64, 40);
    const std::string evaluation = dir / "plate.vdx";
    {
        XData* data = NewData();
        ASSERT_TRUE(doc->LoadDoc(*data, S(image), SV::String()));
        app.InitData(*data, INITDATA_NEW);
        ImageDocData* part = Part(data);
        ASSERT_TRUE(part && part->HasData());
        part->ChangeRotOpView(3);
        part->SetImageInterpretation(1);
        part->SetViewResolution(ResUnit(3, 0.05, 0.1));
        part->GetPrintParameter().SetPrintArea(LRect(2, 3, 40, 30));
        ImageDisplayData d = part->GetDisplayData();
        d.SetPaletteIndex(5);
        d.SetShowUnderExposed(true);
        d.SetShowOverExposed(false);
        d.SetActiveTransferIndex(1);
        d.SetGamma(1.7);
        d.SetLowerLevel(100);
        d.SetUpperLevel(4000);
        d.SetAutoContrast(300);
        // The display data was changed in a local copy, so nothing reaches the part until it is
        // set back here.
        part->SetDisplayData(d);
        ASSERT_EQ(Save(*data, *study, evaluation), XERR_NONE);
        // A normal save leaves the live part alone, unlike the template export tested further
        // down, which sets this value to 0.
        EXPECT_EQ(part->GetDisplayData().GetAutoContrast(), 300)
            << "an evaluation keeps its automatic contrast";
        // The original is gone before the file is read, so the values found in the copy come from
        // the file.
        delete data;
    }
    XData* copy = NewData();
    ASSERT_EQ(Read(*copy, *study, evaluation), XERR_NONE);
    ImageDocData* part = Part(copy);
    ASSERT_NE(part, nullptr);
    // No image is loaded yet. The stored values wait in the part under their own getters and show
    // up as GetRotOp and GetDataInterpretation only after the image has been loaded and
    // initialised below.
    EXPECT_EQ(part->GetOverlayRotation(), 3) << "tag 11";
    EXPECT_EQ(part->GetInterpretationRead(), 1) << "tag 13";
    EXPECT_EQ(part->GetStoredResolution().GetUnit(), 3) << "tag 16";
    EXPECT_DOUBLE_EQ(part->GetStoredResolution().GetWidth(), 0.05);
    EXPECT_DOUBLE_EQ(part->GetStoredResolution().GetHeight(), 0.1);
    EXPECT_EQ(part->GetPrintParameter().GetPrintArea(), LRect(2, 3, 40, 30)) << "tag 40";
    // The cleared flag and INITDATA_LOADED play the reopening of a saved evaluation, where the
    // stored view has to win over the defaults of a new image.
    copy->ClearNew();
    ASSERT_TRUE(doc->LoadDoc(*copy, S(image), SV::String()));
    app.InitData(*copy, INITDATA_LOADED);
    EXPECT_EQ(part->GetRotOp(), 3) << "the view turns as stored";
    EXPECT_EQ(part->GetDataInterpretation(), 1);
    const ImageDisplayData& d = part->GetDisplayData();
    EXPECT_EQ(d.GetPaletteIndex(), 5);
    EXPECT_TRUE(d.GetShowUnderExposed());
    EXPECT_FALSE(d.GetShowOverExposed());
    EXPECT_EQ(d.GetActiveTransferIndex(), 1);
    EXPECT_NEAR(d.GetGamma(), 1.7, 1e-9);
    // The levels 100 and 4000 were set by hand. The automatic range must come back switched off,
    // or it would put its own levels in their place.
    EXPECT_FALSE(d.IsAutoRange());
    EXPECT_EQ(d.GetLowerLevel(), 100);
    EXPECT_EQ(d.GetUpperLevel(), 4000);
    EXPECT_EQ(d.GetAutoContrast(), 300);
}

// A part 10 as another program writes it: some of the display tags, no
// interpretation (13) and no automatic contrast (17).
class OldImagePart : public XDocData
{
public:
    // The id 10 is the one the real image part uses, so that part finds these tags when it reads
    // the file.
    OldImagePart(XAppExtension* e, XData* d) : XDocData(e, 10, d) {}
    // The list gets the addresses of the two fields, not their values, so the part has to stay
    // alive as long as the list is in use.
    void Registrate(XLoadList* list, short, void*) override
    {
        list->Registrate(8, &palette);
        list->Registrate(11, &rotOp);
    }
    void* GetData() override { return this; }
    bool HasData() const override { return true; }
    // These two values are looked for again at the end of the test, as palette 3 and rotation 2 in
    // the real image part.
    short palette = 3;
    short rotOp = 2;
};

// Takes the place of the grey image document while the file is written: it answers to id 10 as
// well, but makes the reduced part.
class OldImageExtension : public XAppExtension
{
public:
    OldImageExtension() : XAppExtension(DynamicLibrary(), "", "Old Image") { AddUniqueXID(10); }
    short XId() const override { return 10; }
    XDocData* NewDocData(short, XData* data) override { return new OldImagePart(this, data); }
};

TEST_F(GreyImageTest, MissingTagsLeaveNoInterpretationAndNoAutomaticContrast)
{
    const std::string evaluation = dir / "old.vdx";
    {
        auto* old = new OldImageExtension;
        XAppExtList docs;
        docs.Append(old);
        XData data;
        // The data gets a private list holding only the old extension. With the application's own
        // list the real image part would write the file, with all its tags.
        data.SetExtensionLists(&docs, nullptr, nullptr);
        data.SetActiveStudy(study);
        // Creates part 10 through the extension's NewDocData, so the lists must have been set
        // before this call.
        old->CreateMissingDocData(data);
        ASSERT_EQ(Save(data, *study, evaluation), XERR_NONE);
    }
    // Set after the file was written and before it is read: if a missing tag were filled from the
    // settings, the part would show 2 instead of -1.
    SetKey("Interpretation", "2");
    XData* data = NewData();
    ASSERT_EQ(Read(*data, *study, evaluation), XERR_NONE);
    ImageDocData* part = Part(data);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetInterpretationRead(), -1) << "no tag 13, whatever the settings say";
    EXPECT_EQ(part->GetDisplayData().GetAutoContrast(), 0)
        << "no tag 17: off, although the settings default is 1";
    EXPECT_EQ(part->GetDisplayData().GetPaletteIndex(), 3);
    EXPECT_EQ(part->GetOverlayRotation(), 2);
}

TEST_F(GreyImageTest, TemplateCarriesNoAutomaticContrast)
{
    XData* data = NewData();
    ASSERT_TRUE(doc->LoadDoc(*data, S(WriteTiff("t.tif", 8, 8)), SV::String()));
    ImageDocData* part = Part(data);
    ImageDisplayData d = part->GetDisplayData();
    // Any value other than 0 will do; it makes the 0 at the end a result of the writing.
    d.SetAutoContrast(250);
    part->SetDisplayData(d);
    const std::string path = dir / "t.vtf";
    // The study has to be listed in the data and be the active one before the write. It is
    // searched by both ids first, so that it is not entered twice.
    if (!data->GetStudyInfo().SearchByStudyId(study->GetUniqueId(), study->GetFamilyId())) {
        auto* entry = new StudyInfo(*study);
        data->GetStudyInfo().AddEntry(entry);
        data->GetStudyInfo().SetActiveStudy(entry);
    }
    {
        // XLOAD_EXPORT makes this a template instead of a normal evaluation. Writing in this mode
        // switches the contrast off in the live part too, which is what the last line looks at.
        XLoader w(path.c_str(), XLOAD_EXPORT);
        ASSERT_EQ(w.Write(data), XERR_NONE);
        w.Close();
    }
    EXPECT_EQ(part->GetDisplayData().GetAutoContrast(), 0) << "writing a template switches it off";
}

TEST_F(GreyImageTest, ImportTakesDisplayInterpretationAndPrintSettings)
{
    // A template's image part hands over its display settings (not its
    // range), its interpretation and its print settings.
    XData* source = NewData();
    ASSERT_TRUE(doc->LoadDoc(*source, S(WriteTiff("a.tif", 16, 16)), SV::String()));
    ImageDocData* from = Part(source);
    ImageDisplayData d = from->GetDisplayData();
    d.SetPaletteIndex(7);
    // The target must not take over these two levels: they belong to the source's pixels and mean
    // nothing for another image.
    d.SetLowerLevel(10);
    d.SetUpperLevel(20);
    from->SetDisplayData(d);
    from->GetPrintParameter().SetLandscape(true);
    from->SetInterpretationRead(1);

    XData* target = NewData();
    ASSERT_TRUE(doc->LoadDoc(*target, S(WriteTiff("b.tif", 32, 8)), SV::String()));
    ImageDocData* to = Part(target);
    // Remembered before the import, because the expectation is that the flag does not change,
    // whichever way it was set.
    const bool autoRange = to->GetDisplayData().IsAutoRange();
    to->ImportData(*source);
    EXPECT_EQ(to->GetDisplayData().GetPaletteIndex(), 7);
    EXPECT_EQ(to->GetDisplayData().IsAutoRange(), autoRange) << "the range stays this image's";
    EXPECT_NE(to->GetDisplayData().GetUpperLevel(), 20);
    EXPECT_EQ(to->GetInterpretationRead(), 1);
    // The import changes the interpretation in force and not just the stored number checked in the
    // line before.
    EXPECT_EQ(to->GetDataInterpretation(), 1);
    EXPECT_TRUE(to->GetPrintParameter().GetLandscape());

    // Without image data in the source nothing but the interpretation
    // changes.
    XData* empty = NewData();
    // This creates an image part without loading an image, which is the case of a source that has
    // no image data.
    doc->CreateMissingDocData(*empty);
    to->ImportData(*empty);
    // The 1 from the first import is overwritten by -1, which stands for no stored interpretation,
    // while palette 7 from that import stays.
    EXPECT_EQ(to->GetInterpretationRead(), -1);
    EXPECT_EQ(to->GetDisplayData().GetPaletteIndex(), 7);
}

// ---------------------------------------------------------------- settings

TEST_F(GreyImageTest, SettingsKeysAreReadAsTheTableSays)
{
    XData* data = NewData();
    ASSERT_TRUE(doc->LoadDoc(*data, S(WriteTiff("k.tif", 16, 16)), SV::String()));
    ImageDocData* part = Part(data);
    struct Case
    {
        // The low and high values are compared only in the case with the automatic range off; in
        // the other case they are not used.
        const char* autoRange;
        bool autoOn;
        double low, high;
    };
    // The automatic case runs first. The keys for the range are set in both passes, so only the
    // value of AutoRange decides whether they are read.
    for (const Case c : {Case{"1", true, 0.0, 1.0}, Case{"0", false, 0.25, 0.75}}) {
        SetKey("DisplayParameter.AutoRange", c.autoRange);
        SetKey("DisplayParameter.RangeLow", "0.25");
        SetKey("DisplayParameter.RangeHigh", "0.75");
        SetKey("DisplayParameter.DistanceUnit", "mm");
        SetKey("DisplayParameter.AngleUnit", "degree");
        SetKey("DisplayParameter.Palette", "6");
        SetKey("DisplayParameter.TransferCurve", "1");
        SetKey("DisplayParameter.TransferGamma", "2.000000000000");
        // The argument selects a group of keys: -1 covers the display settings and the
        // interpretation, while the next test uses 150 for the protocol keys.
        part->ReadConfig(-1);
        const ImageDisplayData& d = part->GetDisplayData();
        EXPECT_EQ(d.IsAutoRange(), c.autoOn) << c.autoRange;
        if (!c.autoOn) {
            EXPECT_DOUBLE_EQ(d.GetRelativeRangeLow(), c.low) << c.autoRange;
            EXPECT_DOUBLE_EQ(d.GetRelativeRangeHigh(), c.high) << c.autoRange;
        } else {
            EXPECT_NE(d.GetRelativeRangeLow(), 0.25) << "RangeLow is not read with AutoRange 1";
        }
        EXPECT_EQ(d.GetDistanceUnit(), 3);
        EXPECT_EQ(d.GetAngleUnit(), 8) << "degrees";
        EXPECT_EQ(d.GetPaletteIndex(), 6);
        EXPECT_EQ(d.GetActiveTransferIndex(), 1);
        EXPECT_DOUBLE_EQ(d.GetGamma(), 2.0);
        if (!c.autoOn) {
            // The fractions are taken of 65535, the highest level, and rounded: 0.25 gives
            // 16383.75 and so 16384, 0.75 gives 49151.25 and so 49151.
            EXPECT_EQ(d.GetLowerLevel(), 16384) << "a quarter of the 16-bit levels";
            EXPECT_EQ(d.GetUpperLevel(), 49151);
        }
    }
}

TEST_F(GreyImageTest, WriteConfigWritesByIdAndLeavesAFormatsInterpretation)
{
    XData* data = NewData();
    ASSERT_TRUE(doc->LoadDoc(*data, S(WriteTiff("w.tif", 16, 16)), SV::String()));
    ImageDocData* part = Part(data);

    // The protocol keys are written first, while the display keys are not there yet, so the loop
    // can ask that each key starts with Protocol.
    part->WriteConfig(150);
    std::vector<std::string> keys = Keys();
    // With an empty list the loop below would pass without having checked anything.
    ASSERT_FALSE(keys.empty());
    for (const std::string& k : keys)
        EXPECT_EQ(k.rfind("Protocol", 0), 0u) << k;
    EXPECT_TRUE(Has(keys, "ProtocolPrint Parameter.DoAutoSize"));

    part->WriteConfig(-1);
    keys = Keys();
    for (const char* k :
         {"DisplayParameter.DistanceUnit", "DisplayParameter.AngleUnit",
          "DisplayParameter.ShowOverexposed", "DisplayParameter.ShowUnderExposed",
          "DisplayParameter.Palette", "DisplayParameter.PaletteInverted",
          "DisplayParameter.AutoLevel", "DisplayParameter.AutoRange", "DisplayParameter.RangeLow",
          "DisplayParameter.RangeHigh", "DisplayParameter.TransferCurve",
          "DisplayParameter.TransferGamma", "Interpretation"})
        EXPECT_TRUE(Has(keys, k)) << k;
    // The group has to be selected before single keys are read; otherwise ReadKey would look
    // wherever the configuration was last pointed.
    config.SetGroup(doc->GetName());
    // The gamma is written with twelve decimals, the same form that the reading test above feeds
    // in.
    EXPECT_STREQ(config.ReadKey(SV::String("DisplayParameter.TransferGamma")).GetStr(),
                 "1.000000000000");
    EXPECT_STREQ(config.ReadKey(SV::String("DisplayParameter.DistanceUnit")).GetStr(), "pixel");

    // A GEL image's values are the format's own (interpretation 4): not a
    // setting to carry to other images.
    config.DeleteGroup(doc->GetName());
    // The group was emptied just before. Otherwise the Interpretation key written for the TIFF
    // would still be there and spoil the last check.
    XData* gel = NewData();
    ASSERT_TRUE(doc->LoadDoc(*gel, S(WriteGel("g.gel")), SV::String()));
    ASSERT_EQ(Part(gel)->GetDataInterpretation(), 4);
    Part(gel)->WriteConfig(-1);
    keys = Keys();
    // The palette key shows that the settings were written at all, so the missing interpretation
    // is a deliberate omission and not a write that did nothing.
    EXPECT_TRUE(Has(keys, "DisplayParameter.Palette"));
    EXPECT_FALSE(Has(keys, "Interpretation"));
}

// ---------------------------------------------------------------- commands

TEST_F(GreyImageTest, CommandFactoryGivesTheOverlayCommands)
{
    XData* data = NewData();
    ASSERT_TRUE(doc->LoadDoc(*data, S(WriteTiff("c.tif", 8, 8)), SV::String()));
    ImageDocData* part = Part(data);
    for (int id : {1203, 1204, 1205, 1206, 1207, 1208, 1210, 1216, 1217, 1218, 1219}) {
        // The created command belongs to the caller, so it is held in a unique_ptr and freed at
        // the end of each pass.
        std::unique_ptr<XCommand> command(part->CreateImageCommand(id, 0));
        EXPECT_NE(command, nullptr) << id;
    }
    // Numbers in the gaps of the known range, the one just above it and 0 have to give null, not
    // some default command.
    for (int id : {1209, 1211, 1215, 1220, 0}) {
        std::unique_ptr<XCommand> command(part->CreateImageCommand(id, 0));
        EXPECT_EQ(command, nullptr) << id;
    }
    std::unique_ptr<XCommand> select(part->CreateImageCommand(1207, 0));
    EXPECT_TRUE(select->Do());
}

TEST_F(GreyImageTest, MenuCommandWithoutAnActiveEvaluationDoesNothing)
{
    ASSERT_EQ(app.GetActiveData(), nullptr);
    // The factory knows 1207, as the test above shows, so the 0 here comes from the missing
    // evaluation and not from an unknown number.
    EXPECT_EQ(doc->Command(1207), 0);
    EXPECT_EQ(doc->Command(1120), 0);
}

// ---------------------------------------------------------------- memory strips

class GreyImageStripTest : public GreyImageTest
{
protected:
    // An empty 8 x 4 image of 16 bits made for a transfer.
    ImageDocData* NewImage()
    {
        XData* data = NewData();
        doc->CreateMissingDocData(*data);
        ImageDocData* part = Part(data);
        XERROR e = XERR_NONE;
        const std::string file = dir / "acquired.raw";
        SmartLoadableFromLibrary<ImageFileAccess> access(
            ImageFileAccess::Make(S(file), "Test Raw", &e, false));
        EXPECT_TRUE(access) << e;
        access->SetFileName(S(file));
        // The header gives the image its size of 8 by 4 pixels, so it has to be set before
        // CreateImage. At 16 bits a row then takes 16 bytes.
        access->SetFormatInfo(GreyHeader(8, 4));
        EXPECT_EQ(part->CreateImage(access), XERR_NONE);
        return part;
    }
    // The strip points into the caller's vector, which must outlive it. Length covers the whole
    // vector and can be more than rows times row size. The fields not set here, such as XOffset
    // and Compression, are zero.
    static TW_IMAGEMEMXFER Strip(std::vector<uint16_t>& pixels, uint32_t rowBytes, uint32_t rows,
                                 uint32_t y)
    {
        TW_IMAGEMEMXFER s{};
        s.BytesPerRow = rowBytes;
        s.Columns = rowBytes / 2;
        s.Rows = rows;
        s.YOffset = y;
        s.BytesWritten = rowBytes * rows;
        s.Memory.Length = uint32_t(pixels.size() * 2);
        s.Memory.TheMem = pixels.data();
        return s;
    }
};

TEST_F(GreyImageStripTest, StripsOutsideTheImageOrTheirMemoryAreRefused)
{
    ImageDocData* part = NewImage();
    std::vector<uint16_t> pixels(64, 7);
    struct Case
    {
        const char* what;
        TW_IMAGEMEMXFER strip;
        XERROR error;
    };
    // Starts from an acceptable strip, two full rows of 16 bytes at the top, and changes one
    // field, so the result of a case can be put down to that field.
    auto with = [&](auto change) {
        TW_IMAGEMEMXFER s = Strip(pixels, 16, 2, 0);
        change(s);
        return s;
    };
    // The limits are tight. Two rows from offset 3 end below row 3, the last one, while offset 2
    // just fits. 31 bytes are one short of 2 * 16 = 32. Two values aim at 32-bit arithmetic:
    // 0xFFFFFFFF + 2 would wrap to 1 and 0x80000000 * 2 to 0, and both would then look harmless.
    const Case cases[] = {
        {"horizontal offset", with([](TW_IMAGEMEMXFER& s) { s.XOffset = 16; }), XERR_FAILED},
        {"compressed", with([](TW_IMAGEMEMXFER& s) { s.Compression = 1; }), XERR_BADFORMAT},
        {"rows below the image", with([](TW_IMAGEMEMXFER& s) { s.YOffset = 3; }), XERR_BADFORMAT},
        {"offset far below", with([](TW_IMAGEMEMXFER& s) { s.YOffset = 0xFFFFFFFFu; }),
         XERR_BADFORMAT},
        {"rows beyond the memory", with([](TW_IMAGEMEMXFER& s) { s.Memory.Length = 31; }),
         XERR_BADFORMAT},
        {"huge row size", with([](TW_IMAGEMEMXFER& s) { s.BytesPerRow = 0x80000000u; }),
         XERR_BADFORMAT},
        {"no memory", with([](TW_IMAGEMEMXFER& s) { s.Memory.TheMem = nullptr; }), XERR_BADFORMAT},
        {"no rows", with([](TW_IMAGEMEMXFER& s) { s.Rows = 0; }), XERR_NONE},
        {"last two rows", with([](TW_IMAGEMEMXFER& s) { s.YOffset = 2; }), XERR_NONE},
    };
    for (const Case& c : cases) {
        // SetMemoryData takes a pointer to a strip it could modify, and the cases are const, so
        // each call gets a copy.
        TW_IMAGEMEMXFER s = c.strip;
        EXPECT_EQ(part->SetMemoryData(&s), c.error) << c.what;
    }
    EXPECT_EQ(part->SetMemoryData(nullptr), XERR_OPERATION);
}

TEST_F(GreyImageStripTest, ShortRowsAreZeroFilledAndLongRowsCut)
{
    ImageDocData* part = NewImage();
    // Row 0: 4 pixels of a short row; rows 1 to 3: 12-pixel rows cut to 8.
    std::vector<uint16_t> shortRow = {11, 12, 13, 14};
    TW_IMAGEMEMXFER a = Strip(shortRow, 8, 1, 0);
    ASSERT_EQ(part->SetMemoryData(&a), XERR_NONE);
    std::vector<uint16_t> longRows(36);
    for (size_t i = 0; i < longRows.size(); ++i)
        longRows[i] = uint16_t(100 + i);
    // Three rows of 24 bytes use up the 36 pixels. Pixel c of strip row r holds 100 + 12 * r + c,
    // and columns 8 to 11 of each row fall outside the image.
    TW_IMAGEMEMXFER b = Strip(longRows, 24, 3, 1);
    ASSERT_EQ(part->SetMemoryData(&b), XERR_NONE);
    TW_IDENTITY source{};
    std::strcpy(source.Manufacturer, "Scan Corp");
    std::strcpy(source.ProductName, "Plate Reader");
    // Completes the image once its strips are in. The source's maker and product name pass into
    // the format information checked at the end.
    ASSERT_EQ(part->FinalizeImage(&source), XERR_NONE);
    auto raw = part->GetImageRawData();
    EXPECT_EQ(raw->GetPixelLevel(LPoint(3, 0)), 14);
    EXPECT_EQ(raw->GetPixelLevel(LPoint(4, 0)), 0) << "beyond the short row";
    EXPECT_EQ(raw->GetPixelLevel(LPoint(7, 0)), 0);
    EXPECT_EQ(raw->GetPixelLevel(LPoint(0, 1)), 100);
    EXPECT_EQ(raw->GetPixelLevel(LPoint(7, 1)), 107);
    EXPECT_EQ(raw->GetPixelLevel(LPoint(0, 2)), 112) << "rows follow at BytesPerRow";
    // Image row 3 is strip row 2, so the value is 100 + 24 + 7 = 131. A reader that stepped by the
    // image's 8 pixels would find 123 here.
    EXPECT_EQ(raw->GetPixelLevel(LPoint(7, 3)), 131);
    const ImageFormatInfo& f = part->GetFileAccess()->GetFormatInfo();
    EXPECT_TRUE(f.GetIsVerified());
    EXPECT_STREQ(f.GetManufactor().GetStr(), "Scan Corp");
    EXPECT_STREQ(f.GetDevice().GetStr(), "Plate Reader");
}

TEST_F(GreyImageStripTest, PicasGiveInchesPerPixel)
{
    ImageDocData* part = NewImage();
    ImageFormatInfo f = part->GetFileAccess()->GetFormatInfo();
    // A pica is a sixth of an inch, so 1/50 pica per pixel is 1/300 inch per pixel, the value
    // expected below.
    f.SetXResolution(1.0 / 50.0);
    f.SetYResolution(1.0 / 50.0);
    part->GetFileAccess()->SetFormatInfo(f);
    TwainImageSummary summary;
    // The 2 here stands for picas in the scanner's numbering, while the resolution unit 2 read
    // back below stands for inches.
    summary.units = 2;
    summary.pixelType = 1;
    summary.pixelFlavour = 1;
    EXPECT_EQ(part->SetImageInfo(&summary), XERR_NONE);
    const ImageFormatInfo& r = part->GetFileAccess()->GetFormatInfo();
    EXPECT_EQ(r.GetResolutionUnit(), 2);
    EXPECT_DOUBLE_EQ(r.GetXResolution(), 1.0 / 300.0);
    EXPECT_EQ(r.GetPhotometric(), 1);
    EXPECT_EQ(r.GetFlags(), 50);
}

} // namespace
} // namespace greyimagetest
