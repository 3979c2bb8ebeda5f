// The schematic display as the user sees it: the symbols in the window,
// the symbol cache, the status bar over a spot, the metafile export read
// by wmf2svg, and the choice of the kind.
#include "array/display/draw_grid_visitor.h"
#include "array/grid/draw_label_parameter.h"
#include "array/tests/grid_test_util.h"
#include "modules/array-analysis/elemental_kinds.h"
#include "modules/array-analysis/schematic_drawing.h"
#include "modules/array-analysis/tests/grid_stand_in.h"
#include "platform/sv/color.h"
#include "platform/sv/status_bar.h"
#include "platform/sv/test_support.h"
#include "platform/sv/virtual_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using analysistest::AnalysisApp;
using analysistest::Spots;
using SPoint = SV::T_POINT<short>;
using SSize = SV::T_SIZE<short>;

bool Same(const SV::Color& a, SV::ColorName b)
{
    const SV::Color c(b);
    return a.GetRed() >> 8 == c.GetRed() >> 8 && a.GetGreen() >> 8 == c.GetGreen() >> 8 &&
           a.GetBlue() >> 8 == c.GetBlue() >> 8;
}

// Text is smoothed: its darkest pixels are near black.
bool Dark(const SV::Color& c)
{
    return c.GetRed() >> 8 < 96 && c.GetGreen() >> 8 < 96 && c.GetBlue() >> 8 < 96;
}

TEST(ElementalSymbolCache, RendersTheClassesOnBothBackgrounds)
{
    SV::TestSupport::EnsureApplication();
    SV::VirtualDevice device;
    ASSERT_TRUE(device.SetOutputSizePixel(SSize(10, 10)));
    ElementalSymbolCache cache;
    ASSERT_TRUE(
        cache.Prepare(device, SSize(15, 15), SSize(11, 11), SV::Brush(SV::Color(SV::COL_GRAY))));
    // 30 = 12 + 18: a red ellipse on white.
    EXPECT_TRUE(Same(cache.Get(30).GetPixelColor(7, 7), SV::COL_RED));
    EXPECT_TRUE(Same(cache.Get(30).GetPixelColor(0, 0), SV::COL_WHITE));
    // 12 on the fill brush.
    EXPECT_TRUE(Same(cache.Get(12).GetPixelColor(0, 0), SV::COL_GRAY));
    // 8, the grey middle class: a dark grey ring, its inside the background
    // (it once was the plus of a spot without class).
    EXPECT_TRUE(Same(cache.Get(8).GetPixelColor(7, 7), SV::COL_GRAY));
    EXPECT_TRUE(Same(cache.Get(8).GetPixelColor(2, 7), SV::COL_DARKGRAY));
    EXPECT_TRUE(Same(cache.Get(8 + 18).GetPixelColor(7, 7), SV::COL_WHITE));
    // 15: the brown plus of a spot without class, nothing at the inner
    // corner; 16 the brown cross.
    EXPECT_TRUE(Same(cache.Get(15).GetPixelColor(7, 7), SV::COL_BROWN));
    EXPECT_TRUE(Same(cache.Get(15).GetPixelColor(3, 3), SV::COL_GRAY));
    EXPECT_TRUE(Same(cache.Get(16).GetPixelColor(3, 3), SV::COL_BROWN));
    EXPECT_TRUE(Same(cache.Get(17).GetPixelColor(7, 7), SV::COL_GRAY));
    // A size within 1 keeps the cache; a larger change builds it anew.
    EXPECT_TRUE(
        cache.Prepare(device, SSize(16, 14), SSize(11, 11), SV::Brush(SV::Color(SV::COL_GRAY))));
    EXPECT_EQ(cache.GetBuildCount(), 1);
    // An inner square of at most 2: the brown centre point for every class.
    ASSERT_TRUE(
        cache.Prepare(device, SSize(5, 5), SSize(1, 1), SV::Brush(SV::Color(SV::COL_GRAY))));
    EXPECT_EQ(cache.GetBuildCount(), 2);
    for (int k : {0, 8, 12, 15, 16}) {
        EXPECT_TRUE(Same(cache.Get(k).GetPixelColor(2, 2), SV::COL_BROWN)) << k;
        EXPECT_TRUE(Same(cache.Get(k).GetPixelColor(0, 0), SV::COL_GRAY)) << k;
    }
}

// The window shown and painted once it has its size.
void ShowPainted(SV::Window& window)
{
    window.Show();
    SV::TestSupport::ProcessEvents();
    window.Invalidate();
    SV::TestSupport::ProcessEvents();
}

// Six spots, integrals 1 ... 6 (none when not valued), shown by their
// integral in three classes; the labels drawn by the label mode given.
XData* Evaluation(AnalysisApp& app, short labelMode = 15, bool valued = true)
{
    auto grid = gridtest::OneLevel(gridtest::Fields(1, 1),
                                   [](short, short) { return gridtest::Spotting(2, 3, 6); });
    DrawLabelParameter labels = grid->GetDrawLabelParameter();
    labels.SetMode(labelMode);
    labels.SetFontSize(SSize(0, 80));
    grid->SetDrawLabelParameter(labels);
    double v = 1;
    if (valued)
        for (GridDot* dot : Spots(*grid))
            dot->GetValues(0).SetIntegral(v++);
    XData* data = app.NewEvaluation(std::move(grid));
    ElementalDocData* part = ElementalDoc::GetElementalData(data);
    ElementalParameter p = part->GetElementalData().GetElementalParameter();
    p.SetElemental(0);
    part->GetElementalData().SetElementalParameter(p);
    part->UpdateData(ElementalDocData::UPDATE_STATISTIC);
    return data;
}

TEST(ElementalDocWindow, ShowsTheClassesAndNamesTheSpotUnderThePointer)
{
    AnalysisApp app;
    XData* data = Evaluation(app);
    ElementalDocData* part = ElementalDoc::GetElementalData(data);
    ASSERT_NE(part, nullptr);
    std::vector<GridDot*> dots = Spots(part->GetCompareMaster());
    dots[5]->SetSelected(true);
    dots[1]->SetFlags(GridEntry::GUIDE, true);
    part->GetElementalData().SetExcludeDots(GridDotFilter(GridEntry::GUIDE, 0));
    auto* window = dynamic_cast<ElementalDocWindow*>(app.elemental->NewDocWin(data));
    ASSERT_NE(window, nullptr);
    ShowPainted(*window);
    const std::string folder = testing::TempDir();
    EXPECT_TRUE(SV::TestSupport::GrabOutputToPng(*window, (folder + "/schematic.png").c_str()));

    const auto at = [&](const GridDot* dot) {
        return part->GetOutput().toDevice(dot->GetDiagramPos());
    };
    const auto pixel = [&](SPoint p) {
        return window->GetBitmap(p, SSize(1, 1)).GetPixelColor(0, 0);
    };
    EXPECT_TRUE(Same(pixel(at(dots[5])), SV::COL_RED)) << "the top class, selected";
    EXPECT_TRUE(Same(pixel(at(dots[0])), SV::COL_BLUE)) << "the bottom class";
    EXPECT_TRUE(Same(pixel(at(dots[1])), SV::COL_BROWN)) << "the excluded spot's cross";
    // The middle class is a dark grey ring round the grey of its square, not
    // the brown plus of a spot without class.
    for (size_t i : {size_t(2), size_t(3)}) {
        const SPoint c = at(dots[i]);
        EXPECT_TRUE(Same(pixel(c), SV::COL_GRAY)) << "inside the middle class's ring " << i;
        bool ring = false, brown = false;
        // Within half the spacing of the spots (the ring lies inside it).
        const short reach = short(std::abs(at(dots[1]).X() - at(dots[0]).X()) / 2);
        for (short dx = short(-reach); dx <= reach; ++dx) {
            const SV::Color seen = pixel(SPoint(short(c.X() + dx), c.Y()));
            ring = ring || Same(seen, SV::COL_DARKGRAY);
            brown = brown || Same(seen, SV::COL_BROWN);
        }
        EXPECT_TRUE(ring) << "the ring of the middle class " << i;
        EXPECT_FALSE(brown) << "no plus in the middle class " << i;
    }

    // The status bar: label, ", " and the value; the name beside it.
    SV::StatusBar* bar = app.GetStatusBar();
    ASSERT_NE(bar, nullptr);
    if (!bar->HasItem(100)) bar->InsertItem(100, 200);
    if (!bar->HasItem(101)) bar->InsertItem(101, 200);
    dots[5]->SetName(SV::String("probe six"));
    window->SetMousePositionStatus(window, at(dots[5]));
    const std::string text = bar->GetItemText(100).StdString();
    EXPECT_EQ(text, dots[5]->GetLabel().StdString() + ", " +
                        part->GetElementalData().GetDotDataString(dots[5]).StdString());
    EXPECT_EQ(bar->GetItemText(101).StdString(), "probe six");
    // Outside every cell both items are cleared.
    window->SetMousePositionStatus(window, SPoint(1, 1));
    EXPECT_EQ(bar->GetItemText(100).StdString(), "");
    EXPECT_EQ(bar->GetItemText(101).StdString(), "");
}

bool HaveTool(const char* tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The window shows the colour legend in a strip right of the diagram,
// bottom-aligned: the class boxes in the colours of the table, the lowest
// class at the bottom, every spot left of it (the legend once appeared only
// in exports and on paper). A window too low for it gets a smaller legend
// that still fits.
TEST(ElementalDocWindow, ShowsTheColourLegendBesideTheDiagram)
{
    AnalysisApp app;
    XData* data = Evaluation(app);
    ElementalDocData* part = ElementalDoc::GetElementalData(data);
    ASSERT_NE(part, nullptr);
    const ElementalData& elemental = part->GetElementalData();
    ASSERT_TRUE(elemental.IsValid());
    auto* window = dynamic_cast<ElementalDocWindow*>(app.elemental->NewDocWin(data));
    ASSERT_NE(window, nullptr);
    window->SetOutputSizePixel(SSize(420, 320));
    ShowPainted(*window);
    EXPECT_TRUE(SV::TestSupport::GrabOutputToPng(
        *window, (testing::TempDir() + "/schematic-legend.png").c_str()));
    const SV::T_SIZE<short> out = window->GetScroller().GetOutputSizePixel();
    const SV::T_RECTANGLE<short> legend = window->GetLegendRect();
    ASSERT_FALSE(legend.IsEmpty());
    EXPECT_GE(legend.Left(), out.Width()) << "right of the diagram's area";
    EXPECT_LE(legend.Right(), window->GetOutputSizePixel().Width() - 1);
    EXPECT_LE(legend.Bottom(), out.Height() - 1);
    EXPECT_GE(legend.Top(), 0);
    for (const GridDot* dot : Spots(part->GetCompareMaster()))
        EXPECT_LT(part->GetOutput().toDevice(dot->GetDiagramPos()).X(), legend.Left());
    const auto pixel = [&](short x, short y) {
        return window->GetBitmap(SPoint(x, y), SSize(1, 1)).GetPixelColor(0, 0);
    };
    // The boxes' column: the lowest class at the bottom, the highest at the
    // top, each in its colour.
    const int n = elemental.GetColorCount();
    ASSERT_GE(n, 3);
    window->Push();
    window->ChangeFont(window->GetLegendFont());
    const short hX = window->GetTextSize(SV::String("X")).Height();
    window->Pop();
    const short x = short(legend.Left() + hX / 2);
    EXPECT_TRUE(Same(pixel(x, short(legend.Bottom() - 3)), SV::ColorName(elemental.GetColor(0))))
        << "the lowest class at the bottom";
    EXPECT_TRUE(
        Same(pixel(x, short(legend.Top() + 3)), SV::ColorName(elemental.GetColor(short(n - 1)))))
        << "the highest class at the top";
    // Labels: dark text right of the boxes.
    bool text = false;
    for (short y = legend.Top(); y <= legend.Bottom() && !text; ++y)
        for (short px = short(legend.Left() + 3 * hX / 2 + 1); px <= legend.Right() && !text; ++px)
            text = Dark(pixel(px, y));
    EXPECT_TRUE(text) << "the boundary labels";

    // A tall window: the legend is drawn where the window says it is,
    // bottom-aligned with the strip's ground above it, and each boundary
    // label stands beside its line inside the strip.
    window->SetOutputSizePixel(SSize(420, 700));
    SV::TestSupport::ProcessEvents();
    window->Invalidate();
    SV::TestSupport::ProcessEvents();
    EXPECT_TRUE(SV::TestSupport::GrabOutputToPng(
        *window, (testing::TempDir() + "/schematic-legend-tall.png").c_str()));
    const SV::T_RECTANGLE<short> tall = window->GetLegendRect();
    ASSERT_FALSE(tall.IsEmpty());
    ASSERT_GT(tall.Top(), 20) << "room above the legend";
    EXPECT_LE(tall.Right(), window->GetScroller().GetOutputSizePixel().Width() +
                                window->GetScroller().GetReserveWidthPixel() - 1)
        << "inside the strip";
    window->Push();
    window->ChangeFont(window->GetLegendFont());
    const short tallX = window->GetTextSize(SV::String("X")).Height();
    window->Pop();
    const short column = short(tall.Left() + tallX / 2);
    EXPECT_TRUE(Same(pixel(column, short(tall.Top() + 3)),
                     SV::ColorName(elemental.GetColor(short(n - 1)))));
    EXPECT_TRUE(Same(pixel(column, short(tall.Top() - 4)), SV::COL_WHITE))
        << "nothing drawn above the legend";
    for (int i = 0; i + 1 < n; ++i) {
        const short at = short(tall.Bottom() + (tall.Top() - tall.Bottom()) * (i + 1) / n);
        // Text covers several rows right of the line's end, a line one or two.
        int rows = 0;
        for (short y = short(at - tallX / 2); y <= at + tallX / 2; ++y) {
            bool dark = false;
            for (short px = short(tall.Left() + 3 * tallX / 2 + 2); px <= tall.Right() && !dark;
                 ++px)
                dark = Dark(pixel(px, y));
            rows += dark ? 1 : 0;
        }
        EXPECT_GE(rows, 3) << "label " << i;
    }

    // A low window: the legend shrinks to fit it.
    window->SetOutputSizePixel(SSize(420, 120));
    SV::TestSupport::ProcessEvents();
    const SV::T_RECTANGLE<short> low = window->GetLegendRect();
    ASSERT_FALSE(low.IsEmpty());
    EXPECT_GE(low.Top(), 0);
    EXPECT_LT(low.GetHeight(), legend.GetHeight());
    EXPECT_GE(low.Left(), window->GetScroller().GetOutputSizePixel().Width());
}

// Spots that no colouring classes (no values, so no statistics) show the
// brown plus, the legend's strip stays empty.
TEST(ElementalDocWindow, SpotsWithoutClassShowTheBrownPlus)
{
    AnalysisApp app;
    XData* data = Evaluation(app, 15, false);
    ElementalDocData* part = ElementalDoc::GetElementalData(data);
    ASSERT_NE(part, nullptr);
    ASSERT_FALSE(part->GetElementalData().IsValid());
    auto* window = dynamic_cast<ElementalDocWindow*>(app.elemental->NewDocWin(data));
    ASSERT_NE(window, nullptr);
    ShowPainted(*window);
    for (const GridDot* dot : Spots(part->GetCompareMaster())) {
        const SPoint c = part->GetOutput().toDevice(dot->GetDiagramPos());
        EXPECT_TRUE(Same(window->GetBitmap(c, SSize(1, 1)).GetPixelColor(0, 0), SV::COL_BROWN))
            << dot->GetLabel().StdString();
    }
}

TEST(ElementalDoc, ExportsTheDiagramWithItsLegendAsWindowsMetafiles)
{
    AnalysisApp app;
    XData* data = Evaluation(app);
    const std::string folder = testing::TempDir();
    const std::string wmf = folder + "/schematic.wmf";
    const std::string emf = folder + "/schematic.emf";
    std::remove(wmf.c_str());
    std::remove(emf.c_str());
    EXPECT_TRUE(
        app.elemental->ExportDoc(*data, SV::String(wmf.c_str()), SV::String("windows METAFILE")));
    EXPECT_TRUE(app.elemental->ExportDoc(*data, SV::String(emf.c_str()),
                                         SV::String("Windows Enhanced Metafile")));
    EXPECT_FALSE(app.elemental->ExportDoc(*data, SV::String(wmf.c_str()), SV::String("Bitmap")));
    const std::string w = Read(wmf), e = Read(emf);
    ASSERT_GE(w.size(), 4u);
    EXPECT_EQ(w.substr(0, 4), std::string("\x01\x00\x09\x00", 4)) << "a WMF header";
    ASSERT_GE(e.size(), 44u);
    EXPECT_EQ(e.substr(40, 4), " EMF");
    if (!HaveTool("wmf2svg")) GTEST_SKIP() << "wmf2svg not installed";
    const std::string svg = folder + "/schematic.svg";
    ASSERT_EQ(std::system(("wmf2svg -o " + svg + " " + wmf + " >/dev/null 2>&1").c_str()), 0);
    const std::string text = Read(svg);
    // The spots are ellipses; the legend's labels stand right of all of them.
    double rightmost = -1, leftLabel = 1e9;
    const std::regex ellipse(R"re(<ellipse[^>]*cx="([0-9.]+)"[^>]*rx="([0-9.]+)")re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), ellipse);
         it != std::sregex_iterator(); ++it)
        rightmost = std::max(rightmost, std::stod((*it)[1]) + std::stod((*it)[2]));
    const std::regex label(
        R"re(<text[^>]*matrix\([-0-9.]+ [-0-9.]+ [-0-9.]+ [-0-9.]+ ([-0-9.]+) )re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), label);
         it != std::sregex_iterator(); ++it)
        leftLabel = std::min(leftLabel, std::stod((*it)[1]));
    EXPECT_GT(rightmost, 0) << "ellipses in the export";
    EXPECT_LT(leftLabel, 1e9) << "labels in the export";
    EXPECT_GT(leftLabel, rightmost);
    if (!HaveTool("emf2svg-conv")) GTEST_SKIP() << "emf2svg not installed";
    const std::string esvg = folder + "/schematic-emf.svg";
    ASSERT_EQ(std::system(("emf2svg-conv -i " + emf + " -o " + esvg + " >/dev/null 2>&1").c_str()),
              0);
    EXPECT_NE(Read(esvg).find("<svg"), std::string::npos);
    EXPECT_NE(Read(esvg).find("ellipse"), std::string::npos);
}

// The texts of an SVG with their translation (baseline start).
struct SvgText
{
    std::string text;
    double x, y;
};

std::vector<SvgText> Texts(const std::string& svg)
{
    std::vector<SvgText> texts;
    const std::regex text(
        R"re(<text[^>]*matrix\([-0-9.]+ [-0-9.]+ [-0-9.]+ [-0-9.]+ ([-0-9.]+) ([-0-9.]+)\)"\s*>\s*([^<]*?)\s*</text>)re");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), text); it != std::sregex_iterator();
         ++it)
        texts.push_back({(*it)[3], std::stod((*it)[1]), std::stod((*it)[2])});
    return texts;
}

TEST(ElementalDoc, TheMetafileCarriesTheRowAndColumnLabelsBesideTheSpots)
{
    AnalysisApp app;
    XData* data = Evaluation(app, 15 | DrawLabelInfo::LEVEL_3);
    ElementalDocData* part = ElementalDoc::GetElementalData(data);
    ASSERT_NE(part, nullptr);
    const std::string folder = testing::TempDir();
    const std::string wmf = folder + "/labelled.wmf";
    std::remove(wmf.c_str());
    ASSERT_TRUE(
        app.elemental->ExportDoc(*data, SV::String(wmf.c_str()), SV::String("Windows Metafile")));
    if (!HaveTool("wmf2svg")) GTEST_SKIP() << "wmf2svg not installed";
    const std::string svg = folder + "/labelled.svg";
    ASSERT_EQ(std::system(("wmf2svg -o " + svg + " " + wmf + " >/dev/null 2>&1").c_str()), 0);
    const std::string content = Read(svg);
    // The spots in two classes are ellipses: they give the three columns
    // and two rows.
    std::vector<double> xs, ys;
    double radius = 0;
    const std::regex ellipse(
        R"re(<ellipse[^>]*cx="([0-9.]+)"[^>]*cy="([0-9.]+)"[^>]*rx="([0-9.]+)")re");
    for (auto it = std::sregex_iterator(content.begin(), content.end(), ellipse);
         it != std::sregex_iterator(); ++it) {
        xs.push_back(std::stod((*it)[1]));
        ys.push_back(std::stod((*it)[2]));
        radius = std::max(radius, std::stod((*it)[3]));
    }
    const auto distinct = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        v.erase(
            std::unique(v.begin(), v.end(), [](double a, double b) { return std::abs(a - b) < 1; }),
            v.end());
    };
    distinct(xs);
    distinct(ys);
    ASSERT_EQ(xs.size(), 3u);
    ASSERT_EQ(ys.size(), 2u);
    const double left = *std::min_element(xs.begin(), xs.end()) - radius;
    const double right = *std::max_element(xs.begin(), xs.end()) + radius;
    const double top = *std::min_element(ys.begin(), ys.end()) - radius;
    const double bottom = *std::max_element(ys.begin(), ys.end()) + radius;
    const std::vector<SvgText> texts = Texts(content);
    const auto& spots = static_cast<const GridSpottingMatrix&>(
        *part->GetCompareMaster().GetFieldMatrix()->begin(0)->GetEntry());
    // A label of the column over its spots (centred on it: it starts left
    // of the centre and within a spot's width) above the top row, and
    // below the bottom row; the row labels left and right of the spots.
    // The label texts are spaced (" 1 "); wmf2svg writes the blanks apart.
    const auto count = [&](const SV::String& label, auto where) {
        std::string word = label.StdString();
        word.erase(0, word.find_first_not_of(' '));
        word.erase(word.find_last_not_of(' ') + 1);
        EXPECT_FALSE(word.empty());
        return std::count_if(texts.begin(), texts.end(),
                             [&](const SvgText& t) { return t.text == word && where(t); });
    };
    for (short c = 0; c < 3; ++c) {
        const double cx = xs[size_t(c)];
        const auto over = [&](const SvgText& t) { return t.x < cx && t.x > cx - 2 * radius; };
        EXPECT_EQ(count(spots.GetTopLabelText(0, c, nullptr),
                        [&](const SvgText& t) { return over(t) && t.y < top; }),
                  1)
            << "column " << c;
        EXPECT_EQ(count(spots.GetBottomLabelText(1, c, nullptr),
                        [&](const SvgText& t) { return over(t) && t.y > bottom; }),
                  1)
            << "column " << c;
    }
    for (short r = 0; r < 2; ++r) {
        const double cy = ys[size_t(r)];
        const auto beside = [&](const SvgText& t) { return std::abs(t.y - cy) < 2 * radius; };
        EXPECT_EQ(count(spots.GetLeftLabelText(r, 0, nullptr),
                        [&](const SvgText& t) { return beside(t) && t.x < left; }),
                  1)
            << "row " << r;
        EXPECT_EQ(count(spots.GetRightLabelText(r, 2, nullptr),
                        [&](const SvgText& t) { return beside(t) && t.x > right; }),
                  1)
            << "row " << r;
    }
}

TEST(ElementalDoc, TheFilterKindOutsideTheSlideStudy)
{
    AnalysisApp app;
    XData* data = Evaluation(app);
    EXPECT_NE(dynamic_cast<ArrayElementalDocData*>(ElementalDoc::GetElementalData(data)), nullptr);
    EXPECT_EQ(app.elemental->NewDocData(71, data), nullptr);
}

} // namespace VEXA_UNITY_ID
} // namespace
