// Rf pairs against known spots in the 2D TLC study, the modules loaded from
// their files: the synthetic plate of make_tlc_plates.py (developed down,
// then to the left) opened through the open interface, the plate placed
// and its start/front rectangle set with the commands of the panels, a
// region laid on every spot through the region table; the report's "RF-1"
// and "RF-2" columns give every spot its (Rf1, Rf2) within 0.01.
#include "base/persist/tests/persist_test_util.h"
#include "data2d/region/local_bkg_region.h"
#include "data2d/tests/region_test_util.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_control.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/tests/support/test_app.h"
#include "graphtable/core/cell_value.h"
#include "graphtable/core/report_columns.h"
#include "graphtable/core/report_interface.h"
#include "graphtable/core/x_report.h"
#include "image/access/image_format_list.h"
#include "modules/2d-densitometry/region_table_host.h"
#include "modules/testing/module_test_support.h"
#include "modules/tlc-1d/tests/tlc_study.h"
#include "modules/tlc-2d/d2_tlc_commands.h"
#include "modules/tlc-2d/d2_tlc_doc_data.h"
#include "modules/tlc-2d/d2_tlc_overlays.h"
#include "modules/tlc-common/tlc_common.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace tlcworld;

constexpr uint16_t kTlc2DStudy = 5300;
constexpr uint16_t kColumnRf1 = 22;
constexpr uint16_t kColumnRf2 = 23;

class Tlc2DStudy : public TlcStudyBase
{
protected:
    Tlc2DStudy()
    {
        UseStudy(app.AddStudy(
                     "2D Thin Layer Chromatography", kTlc2DStudy, kTlc2DStudy, 3102, 0,
                     {{"Single Grayscale Image", "vximg510.dll"}, {"Region Table", "vxd2_510.dll"}},
                     {{"2D TLC Control", "vxd2t510.dll"}, {"NI Region Control", "vxd2_510.dll"}}),
                 kTlc2DStudy, "NI Region Control");
    }

    XData* OpenPlate() { return TlcStudyBase::OpenPlate("plate2d"); }
};

TEST_F(Tlc2DStudy, RegionsOnTheSpotsReportTheirRfPairs)
{
    if (!CanMakePlates()) GTEST_SKIP() << "no Python with numpy and tifffile";
    XData* data = OpenPlate();
    ASSERT_NE(data, nullptr) << (messages.empty() ? "" : messages.front());
    auto* tlc = dynamic_cast<D2TlcDocData*>(data->GetDocData(D2TlcDocData::XID));
    ASSERT_NE(tlc, nullptr) << "the TLC part of the 2D TLC control";
    auto* table = dynamic_cast<RegionTableHost*>(data->GetDocData(40));
    ASSERT_NE(table, nullptr) << "the region table";

    // First run down, second to the left; the plate from (20, 20) with
    // sides of 360, the start/front rectangle of the truth inside it.
    const std::vector<double> rect = truth.First("startfront");
    ASSERT_EQ(rect.size(), 4u);
    const double left = rect[0], top = rect[1], right = rect[2], bottom = rect[3];
    ChangeRunDirectionCommand directions(*data, 8, 1);
    ASSERT_TRUE(directions.Do());
    CreateRoiCommand create(*data);
    ASSERT_TRUE(create.Do()) << "Set Sample";
    ChangeRoiCommand place(*data, 380, 20, 360, 360, TlcCommon::PlateAngle(*tlc->GetPlateParam()));
    ASSERT_TRUE(place.Do());
    const auto plate = tlc->GetPlateOverlay();
    ASSERT_TRUE(plate);
    ChangeStartFrontCommand startFront(*data, top - 20, 380 - right, bottom - top, right - left);
    ASSERT_TRUE(startFront.Do());
    const auto sf = tlc->GetStartFrontParam();
    ASSERT_TRUE(sf);
    // Rf (0, 0) where both runs start, the top right corner P0; the second
    // run's side P0 -> P1 runs to the left, the first run's P0 -> P3 down.
    const DPoint p0 = sf->GetDEdge(0), p1 = sf->GetDEdge(1), p3 = sf->GetDEdge(3);
    EXPECT_NEAR(p0.X(), right, 0.5) << p0.X() << " " << p0.Y();
    EXPECT_NEAR(p0.Y(), top, 0.5);
    EXPECT_NEAR(p1.X(), left, 0.5) << "P1 " << p1.X() << " " << p1.Y();
    EXPECT_NEAR(p1.Y(), top, 0.5);
    EXPECT_NEAR(p3.X(), right, 0.5) << "P3 " << p3.X() << " " << p3.Y();
    EXPECT_NEAR(p3.Y(), bottom, 0.5);

    // A region on every spot, as the region tools lay them.
    const std::vector<std::vector<double>> spots = truth.All("spot2");
    ASSERT_FALSE(spots.empty());
    for (const std::vector<double>& s : spots) {
        auto box = std::make_shared<RectangleOverlay>(false);
        const int32_t x = int32_t(std::lround(s[0])), y = int32_t(std::lround(s[1]));
        regiontest::Place(*box, SV::T_RECTANGLE<int32_t>(x - 7, y - 7, x + 7, y + 7));
        ASSERT_TRUE(table->AddRegion(box));
    }
    table->Update(0);

    auto* report = dynamic_cast<XReport*>(data->GetDocData(40));
    ASSERT_NE(report, nullptr);
    const XColumn* rf1 = report->GetColumns().ColumnById(kColumnRf1);
    const XColumn* rf2 = report->GetColumns().ColumnById(kColumnRf2);
    ASSERT_TRUE(rf1 && rf2) << "the report of the 2D TLC study has both Rf columns";
    EXPECT_EQ(rf1->GetAlias().StdString(), "RF-1");
    EXPECT_EQ(rf2->GetAlias().StdString(), "RF-2");
    std::vector<std::pair<double, double>> rows;
    for (const ReportRow& row : report->GetRowList()) {
        CellValue a, b;
        report->GetReportInterface()->GetCellValue(*rf1, row.GetData(), a);
        report->GetReportInterface()->GetCellValue(*rf2, row.GetData(), b);
        if (a.Is(CellValue::TYPE_DOUBLE) && b.Is(CellValue::TYPE_DOUBLE))
            rows.emplace_back(double(a), double(b));
    }
    ASSERT_EQ(rows.size(), spots.size()) << "one row per region";
    for (const std::vector<double>& s : spots) {
        double best = 1e100;
        std::pair<double, double> nearest;
        for (const auto& r : rows) {
            const double d = std::hypot(r.first - s[2], r.second - s[3]);
            if (d < best) {
                best = d;
                nearest = r;
            }
        }
        EXPECT_NEAR(nearest.first, s[2], 0.01) << "Rf1 of the spot at " << s[0] << ", " << s[1];
        EXPECT_NEAR(nearest.second, s[3], 0.01) << "Rf2 of the spot at " << s[0] << ", " << s[1];
    }
}

} // namespace VEXA_UNITY_ID
} // namespace
