// The row, column and field labels of the schematic diagram in the window:
// the margin the label font gives the layout, label text in that margin
// beside the outer rows and columns, nothing over the spots, nothing at
// all with the labels off.
#include "array/display/draw_grid_visitor.h"
#include "array/grid/draw_label_parameter.h"
#include "array/tests/grid_test_util.h"
#include "gui/x_output.h"
#include "modules/array-analysis/schematic_layout.h"
#include "modules/array-analysis/tests/grid_stand_in.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using analysistest::AnalysisApp;
using analysistest::Spots;
using LPoint = SV::T_POINT<int32_t>;
using LRect = SV::T_RECTANGLE<int32_t>;
using SPoint = SV::T_POINT<short>;
using SSize = SV::T_SIZE<short>;

TEST(SchematicLayout, TheMarginIsTheLabelFontsHeight)
{
    // Stored height in tenths; without a pixel size raw units are logical.
    const struct
    {
        short height;
        int32_t margin;
    } cases[] = {{0, 0}, {60, 6}, {125, 13}};
    for (const auto& c : cases) {
        auto array = gridtest::OneLevel(gridtest::Fields(1, 1),
                                        [](short, short) { return gridtest::Spotting(2, 3, 2); });
        DrawLabelParameter label = array->GetDrawLabelParameter();
        label.SetFontSize(SSize(0, c.height));
        array->SetDrawLabelParameter(label);
        XOutput output;
        LPoint corners[4];
        Schematic::LayoutDiagram(*array, output, corners);
        const int32_t m = c.margin;
        EXPECT_EQ(corners[0], LPoint(2 * m, 2 * m)) << c.height;
        EXPECT_EQ(corners[2], LPoint(23 + 2 * m, 16 + 2 * m)) << c.height;
        EXPECT_EQ(output.GetFullDataRect(), LRect(0, 0, 22 + 4 * m, 15 + 4 * m)) << c.height;
    }
}

// Regression: field-matrix tabs far out (as a file may hold them, up to
// 2^28 pixels) laid the diagram out through casts of doubles beyond any
// integer and a signed overflow of the frame's corners. The layout keeps
// every place in range: the diagram is as large as the range allows.
TEST(SchematicLayout, TabsAtTheLimitOfCoordinatesStayInRange)
{
    const double far = 268435456.0; // 2^28
    const struct
    {
        double position, spacing;
    } cases[] = {{far, 0}, {-far, 0}, {0.5, far}, {0.5, -far}, {far, far}, {40000, -3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + ", " + std::to_string(c.spacing));
        auto frame = gridtest::Fields(3, 3);
        for (bool rows : {false, true}) {
            FieldMatrixInfo::FieldTips tips = rows ? frame->GetRowTips() : frame->GetColTips();
            for (int k = 0; k < tips.GetCount(); ++k)
                tips.SetAt(k, FieldMatrixInfo::Tip(k == 1 ? c.position : tips[k].GetPosition(),
                                                   c.spacing));
            rows ? frame->SetRowTips(tips) : frame->SetColTips(tips);
        }
        auto array =
            gridtest::OneLevel(frame, [](short, short) { return gridtest::Spotting(2, 2); });
        XOutput output;
        LPoint corners[4];
        Schematic::LayoutDiagram(*array, output, corners);
        EXPECT_GE(corners[2].X(), corners[0].X());
        EXPECT_GE(corners[2].Y(), corners[0].Y());
    }
}

// Dark, neutral pixels: label text in black, never a class colour, the
// brown markers or the grey cells.
bool IsText(const SV::Color& c)
{
    const int r = c.GetRed() >> 8, g = c.GetGreen() >> 8, b = c.GetBlue() >> 8;
    return std::max({r, g, b}) < 80;
}

struct Grab
{
    SV::Bitmap bitmap;
    SSize size;
    // Text pixels in the device rectangle (clipped to the grab).
    int TextIn(int left, int top, int right, int bottom) const
    {
        int n = 0;
        for (int y = std::max(top, 0); y <= std::min(bottom, size.Height() - 1); ++y)
            for (int x = std::max(left, 0); x <= std::min(right, size.Width() - 1); ++x)
                n += IsText(bitmap.GetPixelColor(short(x), short(y))) ? 1 : 0;
        return n;
    }
};

// A 2 x 2 matrix of fields, each with 2 x 3 spots of radius 6, integrals
// 1 ... 24, shown in the window with the label mode given.
struct LabelledDiagram
{
    explicit LabelledDiagram(short mode)
    {
        auto grid = gridtest::OneLevel(gridtest::Fields(2, 2),
                                       [](short, short) { return gridtest::Spotting(2, 3, 6); });
        DrawLabelParameter label = grid->GetDrawLabelParameter();
        label.SetMode(mode);
        label.SetFontSize(SSize(0, 80));
        grid->SetDrawLabelParameter(label);
        double v = 1;
        for (GridDot* dot : Spots(*grid))
            dot->GetValues(0).SetIntegral(v++);
        data = app.NewEvaluation(std::move(grid));
        part = ElementalDoc::GetElementalData(data);
        ElementalParameter p = part->GetElementalData().GetElementalParameter();
        p.SetElemental(0);
        part->GetElementalData().SetElementalParameter(p);
        part->UpdateData(ElementalDocData::UPDATE_STATISTIC);
        window = dynamic_cast<ElementalDocWindow*>(app.elemental->NewDocWin(data));
    }
    Grab Paint(const std::string& name)
    {
        window->Show();
        SV::TestSupport::ProcessEvents();
        window->Invalidate();
        SV::TestSupport::ProcessEvents();
        (void)SV::TestSupport::GrabOutputToPng(*window, (testing::TempDir() + name).c_str());
        // Only the view's own area, without the scroll bars.
        const SV::T_RECTANGLE<short> work = part->GetOutput().GetDeviceWorkRect();
        const SSize whole = window->GetOutputSizePixel();
        const SSize size(std::min<short>(whole.Width(), short(work.Right() + 1)),
                         std::min<short>(whole.Height(), short(work.Bottom() + 1)));
        return Grab{window->GetBitmap(SPoint(0, 0), size), size};
    }
    SPoint At(const LPoint& p) const { return part->GetOutput().toDevice(p); }

    AnalysisApp app;
    XData* data = nullptr;
    ElementalDocData* part = nullptr;
    ElementalDocWindow* window = nullptr;
};

TEST(SchematicLabels, SpotLabelsStandInTheMarginBesideTheOuterRowsAndColumns)
{
    LabelledDiagram d(15 | DrawLabelInfo::LEVEL_3);
    ASSERT_NE(d.window, nullptr);
    const Grab grab = d.Paint("/labels-spots.png");
    ASSERT_GT(grab.size.Width(), 0);
    const GridFieldMatrix& fields = *d.part->GetCompareMaster().GetFieldMatrix();
    const LRect frame = d.part->GetOutput().GetFullDataRect();
    // The diagram's corners: the margin lies between them and the frame.
    const LPoint top = fields.begin(0)->GetDiagramRect().TopLeft();
    const SPoint frameTl = d.At(frame.TopLeft());
    const SPoint diagramTl = d.At(top);
    ASSERT_GT(diagramTl.Y() - frameTl.Y(), 4) << "a margin of some pixels";
    const auto half = short(std::max(2, (d.At(LPoint(13, 0)).X() - d.At(LPoint(0, 0)).X()) / 2));
    for (const GridField* f = fields.begin(); f != fields.end(); ++f) {
        const auto& spots = static_cast<const GridSpottingMatrix&>(*f->GetEntry());
        const auto cell = fields.index(f);
        // Column labels above the top fields, one over every column.
        if (cell.A() == 0)
            for (short c = 0; c < 3; ++c) {
                const SPoint p = d.At(spots.Dot(0, c)->GetDiagramPos());
                EXPECT_GT(grab.TextIn(p.X() - half, frameTl.Y(), p.X() + half, diagramTl.Y()), 0)
                    << "column " << c << " of field " << cell.B();
            }
        // Row labels left of the left fields, one beside every row.
        if (cell.B() == 0)
            for (short r = 0; r < 2; ++r) {
                const SPoint p = d.At(spots.Dot(r, 0)->GetDiagramPos());
                EXPECT_GT(grab.TextIn(frameTl.X(), p.Y() - half, diagramTl.X(), p.Y() + half), 0)
                    << "row " << r << " of field " << cell.A();
            }
    }
    // Inner sides have no labels: nothing between the fields, nothing over
    // a spot.
    for (const GridDot* dot : Spots(d.part->GetCompareMaster())) {
        const SPoint p = d.At(dot->GetDiagramPos());
        EXPECT_EQ(grab.TextIn(p.X() - half, p.Y() - half, p.X() + half, p.Y() + half), 0)
            << dot->GetLabel().StdString();
    }
    const SPoint dbr = d.At(fields.begin(3)->GetDiagramRect().BottomRight());
    EXPECT_EQ(grab.TextIn(diagramTl.X(), diagramTl.Y(), dbr.X(), dbr.Y()), 0)
        << "nothing inside the diagram";
}

TEST(SchematicLabels, FieldLabelsOnTheOuterSidesAndNoneWithTheLabelsOff)
{
    const struct
    {
        short mode;
        bool labels;
    } cases[] = {{15 | DrawLabelInfo::LEVEL_1, true}, {15, false}};
    for (const auto& c : cases) {
        LabelledDiagram d(c.mode);
        ASSERT_NE(d.window, nullptr);
        const Grab grab = d.Paint("/labels-fields-" + std::to_string(c.mode) + ".png");
        const GridFieldMatrix& fields = *d.part->GetCompareMaster().GetFieldMatrix();
        const LRect frame = d.part->GetOutput().GetFullDataRect();
        const SPoint tl = d.At(frame.TopLeft());
        const SPoint dtl = d.At(fields.begin(0)->GetDiagramRect().TopLeft());
        const SPoint dbr = d.At(fields.begin(3)->GetDiagramRect().BottomRight());
        // Over each top field, left of each left field.
        for (int j = 0; j < 2; ++j) {
            const LRect r = fields.begin(j)->GetDiagramRect();
            const int n =
                grab.TextIn(d.At(r.TopLeft()).X(), tl.Y(), d.At(r.BottomRight()).X(), dtl.Y());
            EXPECT_EQ(n > 0, c.labels) << "over field column " << j << ", mode " << c.mode;
        }
        for (int i = 0; i < 2; ++i) {
            const LRect r = fields.begin(2 * i)->GetDiagramRect();
            const int n =
                grab.TextIn(tl.X(), d.At(r.TopLeft()).Y(), dtl.X(), d.At(r.BottomRight()).Y());
            EXPECT_EQ(n > 0, c.labels) << "beside field row " << i << ", mode " << c.mode;
        }
        // The four margins, each as wide as the top-left one.
        const int mw = dtl.X() - tl.X(), mh = dtl.Y() - tl.Y();
        const int bands[4][4] = {{dtl.X(), tl.Y(), dbr.X(), dtl.Y() - 1},
                                 {dtl.X(), dbr.Y() + 1, dbr.X(), dbr.Y() + mh},
                                 {tl.X(), dtl.Y(), dtl.X() - 1, dbr.Y()},
                                 {dbr.X() + 1, dtl.Y(), dbr.X() + mw, dbr.Y()}};
        for (const auto& band : bands)
            EXPECT_EQ(grab.TextIn(band[0], band[1], band[2], band[3]) > 0, c.labels)
                << "margin " << (&band - bands) << ", mode " << c.mode;
        // The spot labels are off: nothing inside the diagram.
        EXPECT_EQ(grab.TextIn(dtl.X(), dtl.Y(), dbr.X(), dbr.Y()), 0) << c.mode;
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
