#pragma once
// Helpers of the table document tests: a table over the band report of the
// core's tests, a table document made in the test program with its part
// and window state, an application with main window, print preview and the
// PDF printer, and the outside readers (Python's csv, xlrd, ssconvert) run
// as programs.

#include "framework/app/x_app_win.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/tests/print_test_util.h"
#include "graphtable/core/tests/report_test_util.h"
#include "graphtable/documents/table_commands.h"
#include "graphtable/documents/table_data.h"
#include "graphtable/documents/table_doc.h"
#include "graphtable/documents/table_doc_window.h"
#include "platform/sv/dialog_test_hook.h"
#include "testing/source_dir.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace tabletest {

using gttest::Band;
using gttest::BandReport;

// n bands "band 1" ... with counts, volumes and areas derived from the number.
inline std::vector<Band> ManyBands(int n)
{
    std::vector<Band> bands;
    for (int i = 1; i <= n; ++i)
        bands.push_back({"band " + std::to_string(i), i * 10, i * 1.5, double(i)});
    return bands;
}

// The band columns keep their widths (as a module's columns do); their
// small values need no more room than the widths give.
inline void FixWidths(ReportColumns& columns)
{
    for (const auto& c : columns)
        if (c) {
            c->AddFlags(XColumn::COL_FIXED_WIDTH);
            c->SetWidestValue(short(0));
        }
}

// A table over the band report whose commands work on an evaluation of its
// own; the ids asked for are recorded.
class TestTable : public TableData
{
public:
    explicit TestTable(std::vector<Band> bands = gttest::SampleBands())
        : iface(std::make_shared<BandReport>(std::move(bands)))
    {
        SetReportInterface(iface);
        InitColumns();
        FixWidths(GetColumns());
        InitReport();
    }
    XCommand* CreateTableCommand(unsigned short id) override
    {
        asked.push_back(id);
        return CreateReportTableCommand(id, data, SV::String("Bands"), nullptr, this,
                                        GetColumns().GetActive());
    }
    std::string Order() const
    {
        std::string s;
        for (int32_t i = 0; i < GetRowCount(); ++i) {
            const Band* b = iface->At(RowDataAtIndex(i));
            s += b ? b->name : "?";
        }
        return s;
    }
    XData data;
    std::shared_ptr<BandReport> iface;
    std::vector<unsigned short> asked;
};

constexpr short kTableXId = 30;

// The table part of an evaluation of the band table document.
class BandTableData : public TableDocData
{
public:
    BandTableData(TableDoc* doc, short xid, XData* data, std::vector<Band> bands)
        : TableDocData(doc, xid, data), iface(std::make_shared<BandReport>(std::move(bands)))
    {
        SetReportInterface(iface);
        InitColumns();
        FixWidths(GetColumns());
        GetTableExportParameter().GetColumnList().Copy(GetColumns(), true);
        InitReport();
    }
    void* GetData() override { return this; }
    bool HasData() const override { return GetRowCount() > 0; }
    void AddProperties(PropertyList& list, XData::PROPERTY kind) const override
    {
        if (kind == XData::PROP_CALIBRATION && !tableProperty.empty())
            list.AddProperty(SV::String("Table"), SV::String(tableProperty.c_str()), 0,
                             PropertyList::ADD_APPEND);
    }
    std::shared_ptr<BandReport> iface;
    std::string tableProperty;
};

// A table document of the test program, with its menu 3200 from the
// fixture's resources (read from disk).
class BandTableDoc : public TableDoc
{
public:
    explicit BandTableDoc(short xid = kTableXId)
        : TableDoc(DynamicLibrary(), ResourceFile(), "Band Table", 0), m_xid(xid)
    {
        SetName(SV::String("Band Table"));
        AddUniqueXID(xid);
        AddUniqueXID(short(xid + TableDocWinData::XID_OFFSET));
    }
    short XId() const override { return m_xid; }
    XDocData* NewDocData(short xid, XData* data) override
    {
        if (xid == m_xid) return new BandTableData(this, xid, data, bands);
        if (xid == m_xid + TableDocWinData::XID_OFFSET) return new TableDocWinData(this, xid, data);
        return nullptr;
    }
    // The parts come first, so that the window finds its table.
    bool NewDoc(XData* data, void* a, void* b) override
    {
        if (data) CreateMissingDocData(*data);
        return XDocument::NewDoc(data, a, b);
    }
    XDocWin* NewWindow(XData& data) override
    {
        auto* window = new TableDocWindow(this, data, true);
        window->Init(&data);
        return window;
    }
    static const char* ResourceFile()
    {
        static const std::string file =
            VexaTest::SourceDir() + "/graphtable/documents/tests/table_fixture.res";
        return file.c_str();
    }
    std::vector<Band> bands = gttest::SampleBands();

private:
    short m_xid;
};

// The application with its main window, the print preview, the PDF
// printer and the band table document.
class TableApp : public printtest::PrintApp
{
public:
    TableApp() : printtest::PrintApp("Table Study", {{"Preview", nullptr}})
    {
        document = new BandTableDoc();
        GetXDocList()->Append(document);
        document->InitMenuIds(4100);
        document->CreateXDocument();
    }
    ~TableApp() override
    {
        for (XData* data : std::vector<XData*>(GetXDataList()))
            delete data;
        if (document) document->DestroyXDocument();
    }
    // A new evaluation of the band table document, active, with its window.
    XData* NewTable(std::vector<Band> bands = gttest::SampleBands())
    {
        document->bands = std::move(bands);
        XData* data = NewDoc(kTableXId, nullptr, nullptr);
        if (data) ActivateData(data);
        return data;
    }
    BandTableData* Table(XData* data) const
    {
        return data ? dynamic_cast<BandTableData*>(data->GetDocData(kTableXId)) : nullptr;
    }
    TableDocWindow* Window(XData* data) const
    {
        return data ? dynamic_cast<TableDocWindow*>(data->GetDocWindow(kTableXId)) : nullptr;
    }
    BandTableDoc* document = nullptr;
};

// A folder of its own under the test's HOME.
struct Folder
{
    Folder()
    {
        static int n = 0;
        const char* home = std::getenv("HOME");
        path = std::string(home && *home ? home : "/tmp") + "/tables-" + std::to_string(getpid()) +
               "-" + std::to_string(++n);
        std::filesystem::create_directories(path);
    }
    ~Folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

inline SV::String S(const std::string& s)
{
    return SV::String(s.c_str());
}

inline std::string ReadFile(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool FileExists(const std::string& file)
{
    return std::filesystem::exists(file);
}

// Runs Debian's Python (the one with the distribution's modules) on a
// script; its output.
inline std::string Python(const std::string& script, const std::string& folder)
{
    const std::string file = folder + "/script.py";
    std::ofstream(file) << script;
    return VexaTest::RunProgram({"/usr/bin/python3", file}).output;
}

inline bool HasProgram(const char* name)
{
    return !VexaTest::FindProgram(name).empty();
}

inline bool HasPythonModule(const char* module)
{
    return VexaTest::RunProgram({"/usr/bin/python3", "-c", std::string("import ") + module},
                                {.keepErrors = false})
        .Succeeded();
}

// Answers dialogs and message boxes in order, recording what they showed.
struct Answers
{
    Answers()
    {
        hook.OnDialog([this](SV::ModalDialog& d) {
            titles.push_back(d.GetText().StdString());
            if (next < dialogs.size())
                dialogs[next++](d);
            else
                d.EndDialog(0);
        });
        hook.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            const size_t i = messages.size() - 1;
            if (replies.empty()) return short(SV::RET_OK);
            return replies[i < replies.size() ? i : replies.size() - 1];
        });
        hook.OnUnanswered([this](const std::string& what) { unanswered.push_back(what); });
    }
    std::vector<std::function<void(SV::ModalDialog&)>> dialogs;
    size_t next = 0;
    std::vector<short> replies;
    std::vector<std::string> titles;
    std::vector<std::string> messages;
    std::vector<std::string> unanswered;
    SV::DialogTestHook::Answers hook;
};

} // namespace tabletest
