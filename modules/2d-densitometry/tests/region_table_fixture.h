#pragma once
// What the region table's tests share: an application with its main window
// and the "Region Table" document made in the test program (its resources
// embedded under their own name), studies of the 2D module, evaluations
// with a grey image part of the test's own values (written through the
// test plug-in and loaded), regions placed on it, an extension and an
// evaluation part that record the messages and commands they receive, and
// the outside readers (Python's csv, configparser, numpy) run as programs.

#include "base/persist/loader.h"
#include "data2d/region/local_bkg_region.h"
#include "data2d/tests/region_test_util.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_document.h"
#include "framework/tests/support/documents_fixture.h"
#include "image/display/gray_scale_image.h"
#include "image/tests/image_test_util.h"
#include "modules/2d-densitometry/legend_overlay_list.h"
#include "modules/2d-densitometry/normalizer_doc_data.h"
#include "modules/2d-densitometry/region_config.h"
#include "modules/2d-densitometry/region_doc.h"
#include "modules/2d-densitometry/region_doc_data.h"
#include "modules/2d-densitometry/region_report_export.h"
#include "modules/2d-densitometry/region_report_interface.h"
#include "modules/testing/module_test_support.h"
#include "platform/sv/config.h"
#include "platform/sv/dialog_test_hook.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace regiontabletest {

using regiontest::GreyValues;
using regiontest::LRect;

inline SV::String S(const std::string& s)
{
    return SV::String(s.c_str());
}

// The evaluation's image part: a grey image that the region table binds.
class ImagePart : public GrayScaleImage, public XDocData
{
public:
    explicit ImagePart(XData* data) : XDocData(nullptr, XID_IMAGE, data) {}
    void Registrate(XLoadList*, short, void*) override {}
    void* GetData() override { return static_cast<GrayScaleImage*>(this); }
    bool HasData() const override { return true; }
};

// An evaluation part that records the commands it receives (XId 90).
class CommandPart : public XDocData
{
public:
    CommandPart(XData* data, short xid) : XDocData(nullptr, xid, data) {}
    void Registrate(XLoadList*, short, void*) override {}
    void* GetData() override { return nullptr; }
    bool HasData() const override { return false; }
    XParam ReceiveCommand(int cmd, XParam, XData*) override
    {
        commands.push_back(cmd);
        return 1;
    }
    std::vector<int> commands;
};

// A document that records the messages every extension hears.
struct Heard
{
    short from;
    int msg;
    XParam param;
    bool operator==(const Heard& o) const
    {
        return from == o.from && msg == o.msg && param == o.param;
    }
};

class ListeningDocument : public XDocument
{
public:
    ListeningDocument() : XDocument(DynamicLibrary(), nullptr, "Listener", 0)
    {
        SetName(SV::String("Listener"));
    }
    short XId() const override { return 77; }
    XParam ReceiveMessage(short from, int msg, XParam param, XData*) override
    {
        heard.push_back({from, msg, param});
        return 0;
    }
    bool Heard(short from, int msg) const
    {
        for (const auto& h : heard)
            if (h.from == from && h.msg == msg) return true;
        return false;
    }
    std::vector<struct Heard> heard;
};

// A region shape placed on the rectangle of pixels, numbered and grouped.
inline std::shared_ptr<RectangleOverlay> Box(const LRect& r, int16_t number = 0, uint16_t group = 0)
{
    auto shape = std::make_shared<RectangleOverlay>(false);
    regiontest::Place(*shape, r);
    shape->SetRegionNumber(number);
    shape->SetGroupNumber(group);
    return shape;
}

class RegionTableTest : public regiontest::RegionRawTest
{
protected:
    RegionTableTest() : config(S(m_dir / "prefs.ini"))
    {
        XAppExtension::SetPreferences(&config);
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return reply;
        });
        study = app.AddStudy("2D Densitometry", STUDY_2D, STUDY_2D, 3001, 0, {});
        study->SetLoadTag(5100);
        app.GetStudyList()->SetActiveStudy(study);
        listener = new ListeningDocument();
        app.GetXDocList()->Append(listener);
        doc = new RegionDoc(DynamicLibrary(), "vxd2_510test", "Region Table");
        app.GetXDocList()->Append(doc);
        doc->InitDocDataXIds();
        doc->CreateXDocument();
    }
    ~RegionTableTest() override
    {
        for (XData* data : std::vector<XData*>(app.GetXDataList()))
            delete data;
        doc->DestroyXDocument();
        GetNameTableFilePath() = SV::String();
        RegionMasterNameTable::Instance() = MasterNameTable();
        XAppExtension::SetPreferences(nullptr);
    }

    // The active study becomes one of that id (made when new).
    Study* UseStudy(uint16_t id, uint16_t flags = 0)
    {
        Study* s = nullptr;
        for (Study* known : studies)
            if (known->GetUniqueId() == id) s = known;
        if (!s && id == STUDY_2D) s = study;
        if (!s) {
            s = app.AddStudy("Study", id, id, uint16_t(3001 + studies.size() + 1), 0, {});
            s->SetLoadTag(id);
            studies.push_back(s);
        }
        s->SetFlags(flags);
        app.GetStudyList()->SetActiveStudy(s);
        return s;
    }

    // A grey image of the values, loaded through the test plug-in.
    std::unique_ptr<ImagePart> Image(XData* data, const GreyValues& g)
    {
        auto part = std::make_unique<ImagePart>(data);
        SmartImageFileAccess access = Image("img" + std::to_string(++images) + ".raw",
                                            Header(g.w, g.h, 16), imagetest::Words(g.v));
        EXPECT_EQ(part->LoadImage(access, false), XERR_NONE);
        return part;
    }
    using regiontest::RegionRawTest::Image;

    // A new evaluation of the active study: an image part of the values
    // (none for an empty image), the region document's parts, initialised.
    XData* NewData(const GreyValues& g = regiontest::ConstantImage(64, 48, 100),
                   const ResUnit* resolution = nullptr)
    {
        auto* data = new XData(&app, 1, false);
        data->SetExtensionLists(app.GetXDocList(), app.GetXCtlList(), app.GetXExtList());
        data->ApplyStudy(app.GetStudyList()->GetActiveStudy());
        if (g.w > 0) {
            std::unique_ptr<ImagePart> image = Image(data, g);
            if (resolution) image->SetViewResolution(*resolution);
            data->AddDocData(image.release(), true);
        }
        EXPECT_EQ(doc->CreateMissingDocData(*data), 0);
        data->InitData(INITDATA_NEW);
        doc->InitData(*data, INITDATA_NEW);
        return data;
    }

    static RegionDocData* Table(XData* data) { return RegionDoc::GetRegionDocData(data); }
    static ImagePart* ImageOf(XData* data)
    {
        return dynamic_cast<ImagePart*>(data->GetDocData(XID_IMAGE));
    }

    // Accepted as the image's overlay manager hands a drawn region over.
    static void Accept(RegionDocData& table, const std::shared_ptr<RegionOverlay>& r,
                       intptr_t keepSelection = 1)
    {
        OverlayEvent event(r, OVREVT_ACCEPT, keepSelection);
        EXPECT_EQ(table.OverlayEventHandler(&event), 1);
    }

    // The text of a cell, as the table shows it.
    static std::string Cell(RegionDocData& table, unsigned short id, const RegionData* r)
    {
        const XColumn* c = table.GetColumns().ColumnById(id);
        if (!c || !r) return "<none>";
        CellValue cell(c->GetCellType(), c->GetPrecision(), 0);
        c->GetCellValue(r->GetId(), table.GetReportInterface(), cell);
        return cell.GetText().StdString();
    }
    static double Value(RegionDocData& table, unsigned short id, const RegionData* r)
    {
        const XColumn* c = table.GetColumns().ColumnById(id);
        if (!c || !r) return -1;
        CellValue cell(c->GetCellType(), c->GetPrecision(), 0);
        c->GetCellValue(r->GetId(), table.GetReportInterface(), cell);
        return double(cell);
    }

    // The regions' numbers in report order ("S" for a Sum row, "R" a
    // remainder, "T" a total, "H" a header, "A" an average).
    static std::string Order(RegionDocData& table)
    {
        std::string s;
        for (int32_t i = 0; i < table.GetRowCount(); ++i) {
            const RegionData* r = RegionList::GetRecordAtRow(table.GetRowDataAtIndex(i));
            if (!s.empty()) s += ' ';
            if (!r)
                s += '?';
            else if (r->HasSomeFlags(REGFLAG_HEADER1 | REGFLAG_HEADER2))
                s += "H" + std::to_string(r->GetGroupNumber());
            else if (r->HasSomeFlags(REGFLAG_SUM))
                s += "S" + std::to_string(r->GetGroupNumber());
            else if (r->HasSomeFlags(REGFLAG_REMAINDER))
                s += "R" + std::to_string(r->GetGroupNumber());
            else if (r->HasSomeFlags(REGFLAG_TOTAL))
                s += "T" + std::to_string(r->GetGroupNumber());
            else if (r->HasSomeFlags(REGFLAG_AVERAGE))
                s += "A";
            else
                s += std::to_string(r->GetRegionNumber());
        }
        return s;
    }

    std::string Python(const std::string& script, const std::string& args = std::string())
    {
        return imagetest::Python(m_dir, script, args);
    }

    SV::Config config;
    SV::DialogTestHook::Answers answers;
    std::vector<std::string> messages;
    short reply = SV::RET_OK;
    DocumentsApp app;
    Study* study = nullptr;
    std::vector<Study*> studies;
    ListeningDocument* listener = nullptr;
    RegionDoc* doc = nullptr;
    int images = 0;
};

} // namespace regiontabletest
