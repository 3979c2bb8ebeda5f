#pragma once
// What the colony module's tests share: an application with the colony
// table document made in the test program (its resources under their own
// name), evaluations of a plate image read through the TIFF plug-in as the
// program reads it, plates drawn in the test (16-bit grey TIFFs of discs on
// a background), the placing of unit-square shapes, and the seeded plate
// generator kept beside the tests (make_plates.py) with its truth table.

#include "base/persist/tests/persist_test_util.h"
#include "base/progress.h"
#include "data2d/region/local_bkg_region.h"
#include "data2d/region/polygon_overlay.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/tests/support/test_app.h"
#include "image/display/gray_scale_image.h"
#include "image/lines/image_line_list.h"
#include "image/tests/grey_tiff.h"
#include "modules/colonies/colony_commands.h"
#include "modules/colonies/colony_doc.h"
#include "modules/colonies/colony_doc_data.h"
#include "modules/colonies/search_area_overlays.h"
#include "modules/testing/module_test_support.h"
#include "overlay/tests/overlay_test_util.h"
#include "platform/sv/config.h"
#include "testing/run_program.h"
#include "testing/source_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace colonytest {

using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;

inline SV::String S(const std::string& s)
{
    return SV::String(std::string_view(s));
}

// The image of an evaluation (data part 10): a grey image read from a file.
class PlateImage : public GrayScaleImage, public XDocData
{
public:
    explicit PlateImage(XData* data) : XDocData(nullptr, 10, data) {}
    void* GetData() override { return static_cast<GrayScaleImage*>(this); }
    bool HasData() const override { return isValid(); }
};

// Places a unit-square shape on the rectangle (l, t) to (r, b).
inline void Place(LinXOverlayData& shape, const LRect& r)
{
    shape.SetTransformator(LinXForm(double(r.Right() - r.Left()), 0, double(r.Left()), 0,
                                    double(r.Bottom() - r.Top()), double(r.Top())));
    shape.recalcBounds();
}

// A circular dish of the centre and radius (pixels).
inline std::shared_ptr<CircularSearchAreaOverlay> Dish(double cx, double cy, double radius)
{
    auto dish = std::make_shared<CircularSearchAreaOverlay>();
    dish->SetTransformator(LinXForm(2 * radius, 0, cx - radius, 0, 2 * radius, cy - radius));
    dish->recalcBounds();
    return dish;
}

// A plate placed by scale (pixels per plate unit) and offset.
template <class Plate> std::shared_ptr<Plate> PlacedPlate(double scale, double x, double y)
{
    auto plate = std::make_shared<Plate>();
    plate->SetTransformator(LinXForm(scale, 0, x, 0, scale, y));
    plate->recalcBounds();
    return plate;
}

// A disc of colony levels: a plateau with a low dome and a one-pixel edge.
struct Disc
{
    double x, y, r;
    double height;
};

// The level of a plate of discs on a background with a gradient.
struct PlateLevels
{
    double background = 8000;
    double gradient = 0; // added per pixel to the right
    std::vector<Disc> discs;
    // Noise of this amplitude, repeatable by position.
    double noise = 0;

    uint16_t operator()(int x, int y) const
    {
        double v = background + gradient * x;
        double colony = 0;
        for (const Disc& d : discs) {
            const double dist = std::hypot(x - d.x, y - d.y);
            if (dist > d.r + 0.5) continue;
            const double edge = std::min(1.0, d.r + 0.5 - dist);
            const double dome = 1 + 0.25 * (1 - (dist / d.r) * (dist / d.r));
            colony = std::max(colony, d.height * edge * dome);
        }
        v += colony;
        if (noise > 0) {
            uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            h ^= h >> 15;
            v += noise * (double(h % 2001) / 1000.0 - 1.0);
        }
        return uint16_t(std::clamp(v, 0.0, 65535.0));
    }
};

// Progress entries without a window (the search opens one a segment and
// lets the event loop run at every step).
class QuietProgress : public ProgressFactory
{
public:
    XProgress* BeginProgress(const SV::String& text, int32_t maximum, unsigned int flags) override
    {
        return m_levels.PushProgress(text, maximum, short(flags));
    }
    bool EndProgress(XProgress* p) override
    {
        m_levels.PopProgress(p);
        return true;
    }
    void SetStatusText(const SV::String&) override {}

private:
    ProgressLevels m_levels;
};

// An application with the colony table document of the test program and
// evaluations of plate images.
class ColonyTest : public ::testing::Test
{
protected:
    ColonyTest() : config(S(dir / "prefs.ini"))
    {
        XAppExtension::SetPreferences(&config);
        moduletest::InitFormats(dir.Path(), "tif=vmtif510.dll\n");
        doc = new ColonyDoc(DynamicLibrary(), "vxcol510test", "Colony Table");
        app.GetXDocList()->Append(doc);
        doc->InitDocDataXIds();
        doc->CreateXDocument();
        XProgress::SetFactory(new QuietProgress);
    }
    ~ColonyTest() override
    {
        XProgress::SetFactory(nullptr);
        for (XData* data : std::vector<XData*>(app.GetXDataList()))
            delete data;
        doc->DestroyXDocument();
        XAppExtension::SetPreferences(nullptr);
        moduletest::TerminateFormats();
    }

    // A plate written as a 16-bit grey TIFF.
    template <class Level>
    std::string WritePlate(const std::string& name, int w, int h, const Level& level)
    {
        const std::string file = dir / name;
        EXPECT_TRUE(imagetest::WriteGreyTiff(file, uint32_t(w), uint32_t(h), 16, level)) << file;
        return file;
    }

    // An evaluation of the image file with the colony part, set up as a new
    // evaluation is.
    XData* Open(const std::string& file)
    {
        auto* data = new XData(&app, 1, false);
        auto* image = new PlateImage(data);
        const XERROR e = image->LoadImage(S(file), SV::String(), false);
        EXPECT_EQ(e, XERR_NONE) << file;
        data->AddDocData(image, true);
        data->AddDocData(doc->NewDocData(ColonyDocData::XID, data));
        Colonies(data)->InitData(*data, INITDATA_NEW);
        return data;
    }

    static ColonyDocData* Colonies(XData* data) { return ColonyDoc::GetColonyData(data); }
    static PlateImage* Image(XData* data)
    {
        return data ? dynamic_cast<PlateImage*>(data->GetDocData(10)) : nullptr;
    }

    // The search area accepted and its segments made, as drawing it does.
    static void LayArea(XData* data, const OverlayPtr& area, const char* shape)
    {
        ColonyDocData* c = Colonies(data);
        c->GetShapeParam().SetShape(SV::String(shape));
        OverlayEvent accept(area, OVREVT_ACCEPT, 0);
        EXPECT_EQ(c->SearchAreaEventHdl(&accept), 1);
        OverlayEvent changed(area, OVREVT_CHANGED, 0);
        EXPECT_EQ(c->SearchAreaEventHdl(&changed), 1);
    }

    // Runs the search as the detection panel does.
    static bool Detect(XData* data, bool recursive = false)
    {
        DetectColoniesCommand command(*data, &Colonies(data)->GetSearchParam());
        command.SetRecursive(recursive);
        return command.Do();
    }

    TempDir dir;
    SV::Config config;
    TestXApp app;
    ColonyDoc* doc = nullptr;
};

// The runs of a region.
inline ImageLineList Lines(RegionOverlay& region)
{
    ImageLineList list;
    region.BuildLineList(list);
    list.Sort();
    return list;
}

// The centroids of the colonies of a list.
inline std::vector<DPair> Centres(const ColonyList& list)
{
    std::vector<DPair> out;
    for (const OverlayPtr& o : list)
        if (auto* r = dynamic_cast<const RegionOverlay*>(o.get())) out.push_back(r->GetPosition());
    return out;
}

// Runs the generator of synthetic plates: make_plates.py kind seed folder.
inline VexaTest::ProgramResult MakePlates(const std::string& kind, int seed,
                                          const std::string& folder)
{
    return VexaTest::RunProgram({"/usr/bin/python3",
                                 VexaTest::SourceDir() + "/modules/colonies/tests/make_plates.py",
                                 kind, std::to_string(seed), folder});
}

// One row of a truth table: the fields by column name.
using TruthRow = std::map<std::string, std::string>;

inline std::vector<TruthRow> ReadCsv(const std::string& file)
{
    std::ifstream in(file);
    std::vector<TruthRow> rows;
    std::string line;
    std::vector<std::string> names;
    auto split = [](const std::string& s) {
        std::vector<std::string> out;
        std::stringstream ss(s);
        std::string f;
        while (std::getline(ss, f, ','))
            out.push_back(f);
        return out;
    };
    if (std::getline(in, line)) names = split(line);
    while (std::getline(in, line)) {
        const std::vector<std::string> f = split(line);
        TruthRow row;
        for (size_t i = 0; i < names.size() && i < f.size(); ++i)
            row[names[i]] = f[i];
        rows.push_back(row);
    }
    return rows;
}

inline double Num(const TruthRow& row, const char* key)
{
    auto it = row.find(key);
    return it == row.end() ? 0.0 : std::stod(it->second);
}

} // namespace colonytest
