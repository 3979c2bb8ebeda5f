/*
 * Stands in for the program around the region commands, so a test can run a command's Do()
 * directly and look at what it left behind. A command works on TestRegionTable through
 * RegionTableHost and reports its changes by Update(mask), which stores the mask and then
 * recalibrates or regroups. The fixture holds the evaluation, the table and a message hook that
 * gives a preset answer and keeps the question. Tests fill the table with Add, and call BindImage
 * or MakeCalibration first when pixels or a calibration are needed. The fixture replaces the
 * resource manager while a test runs and puts the previous one back afterwards.
 */
#pragma once
// What the region command tests share: a detached evaluation whose audit
// trail can be switched on and refused, a region table of the test's own
// that records the update masks it is asked for (groups recomputed for
// 0x100, recalibration for 0x10), region shapes with measured values set
// by the test, and the region calibration's data on the same evaluation.

#include "base/persist/file_io.h"
#include "calcurves/calibration.h"
#include "data2d/list/region_list.h"
#include "data2d/names/name_table.h"
#include "data2d/names/work_name_table.h"
#include "data2d/region/local_bkg_region.h"
#include "data2d/region/region_overlay.h"
#include "framework/tests/files_test_util.h"
#include "graphtable/core/x_report.h"
#include "image/access/image_file_access.h"
#include "image/raw/gray_scale_raw_data.h"
#include "modules/2d-densitometry/d2_cali_doc_data.h"
#include "modules/2d-densitometry/region_table_host.h"
#include "modules/testing/module_test_support.h"
#include "overlay/commands/overlay_commands.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace regioncmdtest {

// The selection of the table's rows as the region report has it: the
// records' own.
class RowSelection : public ReportInterface
{
public:
    bool IsRowSelected(const RowData& row, const int32_t&) const override
    {
        // A row without a record gives null and counts as not selected.
        const RegionData* r = RegionList::GetRecordAtRow(row);
        return r && r->IsSelected();
    }
};

class TestRegionTable : public RegionTableHost, public EventHdl
{
public:
    TestRegionTable() { list.GetReport().SetReportInterface(std::make_shared<RowSelection>()); }
    RegionList& GetRegionList() override { return list; }
    void Update(uint32_t bits) override
    {
        // The mask is stored before it is acted on, so tests see it even when no branch applies.
        // Bit 0x10 wins over 0x100: 0x10010 and 0x10052 recalibrate, while 0x10A00 and 0x10204
        // hold neither bit and are just recorded.
        masks.push_back(bits);
        if (bits & 0x10)
            RecalibrateRegionTable(*this, true, nullptr);
        else if (bits & 0x100)
            list.UpdateGroups(true);
    }
    D2CaliDocData* GetCalibration() const override { return calibration; }
    std::shared_ptr<GrayScaleImageRawData> GetImageData() const override { return raw; }
    bool AddRegion(std::shared_ptr<XOverlayData> overlay) override
    {
        auto region = std::dynamic_pointer_cast<RegionOverlay>(overlay);
        if (!region) return false;
        // The next number is read before the region joins the list: with 3 as the last number the
        // new region becomes 4.
        region->SetRegionNumber(int16_t(list.GetLastRegionNumber() + 1));
        region->Select(true);
        if (raw) (void)region->Integrate(*raw);
        if (!list.AppendRegion(region)) return false;
        list.AddRegion(region.get(), int16_t(region->GetGroupNumber()));
        // The bits are collected here without an update. The next OVREVT_EDITOR_END hands them to
        // Update, where the 0x10 within 0xF011 leads to a recalibration.
        pending |= 0xF011;
        return true;
    }
    void SetNormalized(bool on) override { normalized.push_back(on); }
    EventLink GetOverlayHandler() override { return EventLink(this, &TestRegionTable::OnEvent); }
    // 21: the region integrated again and stamped, 0x10052 pending; 22: the update.
    int32_t OnEvent(OverlayEvent* event)
    {
        events.push_back(int(event->GetType()));
        if (event->GetType() == OVREVT_CHANGED) {
            auto* region = dynamic_cast<RegionOverlay*>(event->GetOverlay().get());
            if (region && raw) (void)region->Integrate(*raw);
            // The stamp comes from the change record, so it needs both a region overlay and a
            // record; an event lacking either still raises the pending bits.
            if (const auto* r = event->GetValueAs<const OverlayChangeRecord>(); region && r)
                region->SetTimeStamp(r->userName, r->userId, TimeStamp(r->date, r->time, r->zone));
            pending |= 0x10052;
        } else if (event->GetType() == OVREVT_EDITOR_END) {
            // The bits are taken and cleared before Update runs, so bits raised during the update
            // stay for the next one. An end event with nothing pending still records a mask of 0.
            const uint32_t bits = pending;
            pending = 0;
            Update(bits);
        }
        return 1;
    }
    WorkNameTable& GetWorkNameTable() override { return names; }
    // The set starts empty, so a column counts as hidden until a test inserts its id.
    bool ShowsColumn(uint16_t id) const override { return columns.count(id) != 0; }
    const LoadableUniqueDescriptor& GetMasterNameTableDescriptor() const override { return master; }
    void SetMasterNameTableDescriptor(const UniqueDescriptor& d) override
    {
        master = LoadableUniqueDescriptor(d);
    }
    const SV::String& GetIntensityName() const override { return intensity; }
    void SetIntensityName(const SV::String& n) override { intensity = n; }
    const SV::String& GetDensityName() const override { return density; }
    void SetDensityName(const SV::String& n) override { density = n; }
    const SV::String& GetConcentrationName() const override { return concentration; }
    void SetConcentrationName(const SV::String& n) override { concentration = n; }
    const SV::String& GetQuantityName() const override { return quantity; }
    void SetQuantityName(const SV::String& n) override { quantity = n; }

    RegionList list;
    std::shared_ptr<GrayScaleImageRawData> raw;
    std::vector<int> events;
    std::vector<bool> normalized;
    uint32_t pending = 0;
    std::vector<uint32_t> masks;
    // A plain pointer the table does not delete. MakeCalibration sets it to data it has passed to
    // the evaluation; null means no calibration is bound.
    D2CaliDocData* calibration = nullptr;
    WorkNameTable names;
    LoadableUniqueDescriptor master;
    std::set<uint16_t> columns;
    SV::String intensity{"Intensity"}, density{"Intensity/Area"}, concentration{"Conc."},
        quantity{"Quantity"};
};

// A rectangle region whose measured values the test gives.
class Measured : public RectangleOverlay
{
public:
    Measured(int16_t number, uint16_t group, double integral, double area) : RectangleOverlay(false)
    {
        SetRegionNumber(number);
        SetGroupNumber(group);
        // The integral goes in as the first value and the area as the fourth, the rest are zero.
        // They last as long as the table has no raw image, because its handlers integrate a region
        // again once one is bound.
        SetMeasured(integral, 0, 0, area, 0, DPair(0, 0));
    }
};

class RegionCommandTest : public ::testing::Test
{
protected:
    // GxP flags 0x7 switch the audit trail on.
    explicit RegionCommandTest(uint16_t studyFlags = 0)
        : eval(5100, studyFlags), resources(SV::ResMgr::CreateResMgr("vxd2_510test"))
    {
        SV::TestSupport::EnsureApplication();
        previousResources = SV::Resource::GetResManager();
        SV::Resource::SetResManager(resources.get());
        // The hook reads the answer when a question comes up, so a test can change it between two
        // commands. The texts add up in the order asked.
        answers.OnMessage([this](const SV::MessageInfo& m) {
            asked.push_back(m.aText.StdString());
            return answer;
        });
    }
    ~RegionCommandTest() override
    {
        // The image is released before the formats are terminated. Left to the member's own
        // destruction it would outlive them, since members go after this body has run.
        table.raw.reset();
        if (formats) moduletest::TerminateFormats();
        SV::Resource::SetResManager(previousResources);
    }
    // A 16-bit grey image of the values (row by row) bound to the table,
    // written and loaded through the test raw format.
    void BindImage(int32_t w, int32_t h, const std::vector<uint16_t>& values)
    {
        // The formats are set up once per test however many images are bound; the flag also tells
        // the destructor to terminate them.
        if (!formats) {
            moduletest::InitFormats(folder.Path(), "raw=vmtst510.dll\n");
            formats = true;
        }
        const SV::String file(std::string_view(folder.Path() + "/image.raw"));
        ImageFormatInfo f;
        f.SetWidth(w);
        f.SetHeight(h);
        f.SetBitsPerPixel(16);
        f.SetSamplesPerPixel(1);
        f.SetBitsPerSample(16);
        f.SetPhotometric(0);
        XERROR e = XERR_NONE;
        {
            // The writer lives in its own block, so it is closed and released before the same file
            // is opened for reading. A failed ASSERT leaves BindImage but not the calling test,
            // which goes on without a loaded image.
            SmartImageFileAccess out(ImageFileAccess::Make(file, "", &e, true));
            ASSERT_TRUE(out) << e;
            out->SetFormatInfo(f);
            ASSERT_EQ(out->Open(SV::DirEntry(file), XFILE_WRITE, false), XERR_NONE);
            std::vector<uint8_t> line(size_t(w) * 2);
            for (int32_t y = 0; y < h; ++y) {
                for (int32_t x = 0; x < w; ++x) {
                    // The values must hold at least w * h entries: with w = 3, the pixel x = 2 of
                    // row y = 1 is entry 5.
                    const uint16_t v = values[size_t(y) * size_t(w) + size_t(x)];
                    // The low byte goes first, so 0x1234 is written as 0x34, 0x12.
                    line[size_t(x) * 2] = uint8_t(v);
                    line[size_t(x) * 2 + 1] = uint8_t(v >> 8);
                }
                ASSERT_EQ(out->WriteLine(line.data()), XERR_NONE);
            }
            ASSERT_EQ(out->Close(false), XERR_NONE);
        }
        SmartImageFileAccess in(ImageFileAccess::Make(file, "", &e, false));
        ASSERT_TRUE(in) << e;
        ASSERT_EQ(in->Open(SV::DirEntry(file), XFILE_READ, false), XERR_NONE);
        table.raw = GrayScaleImageRawData::Create(in.get());
        ASSERT_TRUE(table.raw);
        ASSERT_EQ(table.raw->LoadRawData(in), XERR_NONE);
    }
    void SetStudyFlags(uint16_t flags)
    {
        // The flags are set on the fixture's study and then copied to the evaluation's active
        // study, so both agree. Without an active study the copy is skipped.
        eval.study.SetFlags(flags);
        SyncStudy();
    }
    void SyncStudy()
    {
        StudyInfo* active = eval.data.GetStudyInfo().GetActiveStudy();
        if (active) active->SetFlags(eval.study.GetFlags());
    }

    // UpdateGroups is not run here. A test that looks up a group by number calls it after its last
    // Add and before GetGroup.
    std::shared_ptr<Measured> Add(int16_t number, uint16_t group, double integral = 100,
                                  double area = 10, bool selected = false)
    {
        auto r = std::make_shared<Measured>(number, group, integral, area);
        EXPECT_TRUE(table.list.AppendRegion(r));
        table.list.AddRegion(r.get(), int16_t(group));
        r->Select(selected);
        return r;
    }
    // The change texts of the newest trail record.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        auto& trails = const_cast<filestest::Evaluation&>(eval).Part()->trails;
        // Without a record the result is empty, so a comparison fails normally instead of reaching
        // back() on an empty vector.
        if (trails.empty()) return out;
        for (const TrailChange& c : trails.back())
            out.push_back(c.text.StdString());
        return out;
    }
    // Counts records, not texts: a command that moves two regions adds one record with two lines.
    size_t Trails() { return eval.Part()->trails.size(); }
    void Refuse(bool on) { eval.Part()->refuse = on; }

    // The calibration data on the evaluation, bound to the table, with a
    // linear equation (through the origin, weighted 1/x when asked).
    D2CaliDocData& MakeCalibration(const char* method = "Quantity", int flags = 0)
    {
        auto* c = new D2CaliDocData(nullptr, 41, &eval.data, 1);
        eval.data.AddDocData(c);
        Calibration& first = *c->GetCalibration(0);
        // The parameters are a copy, so they take effect only once they are set back.
        StdParam p = first.GetStdParam();
        p.SetMethodName(SV::String(method));
        p.SetUnit(SV::String("ng"));
        first.SetStdParam(p);
        first.SetEquationParam(EquationParam(2, flags, EQUATION_WEIGHT_1_X));
        // The link is made in both directions: the calibration learns the table it reads, and the
        // table can return the calibration to a command or a recalibration.
        c->SetRegionTable(&table);
        table.calibration = c;
        return *c;
    }

    VexaTest::TempFolder folder{"regioncmd"};
    bool formats = false;
    filestest::Evaluation eval;
    std::unique_ptr<SV::ResMgr> resources;
    SV::ResMgr* previousResources = nullptr;
    TestRegionTable table;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> asked;
    short answer = SV::RET_OK;
};

class TrailedRegionCommandTest : public RegionCommandTest
{
protected:
    TrailedRegionCommandTest() : RegionCommandTest(0x7) {}
};

} // namespace regioncmdtest
