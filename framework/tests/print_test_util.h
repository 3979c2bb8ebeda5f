#pragma once
// Helpers of the printing tests: the PDF that the "PDF File" printer writes
// read back with pdfinfo and pdftotext, settings of their own per test, an
// application with its main window, the preview and one study, and a
// script of answers to the print dialogs.

#include "framework/app/x_app_win.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/print/preview_doc.h"
#include "framework/tests/support/test_app.h"
#include "gui/x_printer.h"
#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/field.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/printer.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/resource.h"
#include "platform/sv/test_support.h"
#include "testing/run_program.h"
#include "testing/scoped_env.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace printtest {

// The number of pages pdfinfo finds, -1 when it reads no PDF.
inline int PdfPages(const std::string& file)
{
    const VexaTest::ProgramResult info =
        VexaTest::RunProgram({"pdfinfo", file}, {.keepErrors = false});
    const size_t at = info.output.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.output.c_str() + at + 6);
}

// The text of every page as pdftotext lays it out (pages end with a form
// feed).
inline std::vector<std::string> PdfPagesText(const std::string& file)
{
    const std::string all =
        VexaTest::RunProgram({"pdftotext", "-layout", file, "-"}, {.keepErrors = false}).output;
    std::vector<std::string> pages;
    size_t start = 0;
    for (size_t ff; (ff = all.find('\f', start)) != std::string::npos; start = ff + 1)
        pages.push_back(all.substr(start, ff - start));
    return pages;
}

inline std::string PdfText(const std::string& file, int page)
{
    const std::vector<std::string> pages = PdfPagesText(file);
    return page >= 1 && size_t(page) <= pages.size() ? pages[size_t(page - 1)] : std::string();
}

inline std::string Folder()
{
    const char* home = std::getenv("HOME");
    std::string dir = std::string(home && *home ? home : "/tmp") + "/print-test";
    std::filesystem::create_directories(dir);
    return dir;
}

// Settings of their own for each test (the preferences live under HOME and
// the configuration folder), so that one test's page setup is not the next
// one's.
class FreshSettings
{
public:
    FreshSettings()
    {
        static int count = 0;
        m_dir = Folder() + "/settings-" + std::to_string(getpid()) + "-" + std::to_string(++count);
        std::filesystem::create_directories(m_dir + "/config");
        m_env.Set("HOME", m_dir.c_str());
        m_env.Set("XDG_CONFIG_HOME", (m_dir + "/config").c_str());
    }
    ~FreshSettings()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    FreshSettings(const FreshSettings&) = delete;
    FreshSettings& operator=(const FreshSettings&) = delete;

private:
    std::string m_dir;
    VexaTest::ScopedEnv m_env;
};

inline const char kPrintStudy[] = "Print Study";

// The application with its main window and a study (1000) of the given
// documents, the test print document unless told.
class PrintApp : public TestXApp
{
public:
    explicit PrintApp(const char* study = kPrintStudy,
                      std::initializer_list<Entry> docs = {{"Preview", nullptr},
                                                           {"Test Print", "xtestprn510.dll"}})
        : resources("xapptest"), previousResources(SV::Resource::SetResManager(&resources))
    {
        window = new XAppWin();
        SetAppWindow(window);
        window->SetPosSizePixel(SV::T_POINT<short>(0, 0), SV::T_SIZE<short>(1000, 760));
        window->Show();
        m_study = AddStudy(study, 1000, 1000, 3001, 0, docs);
        SetDefaultStudyId(1000);
        Start();
        // Tests never reach a real printer.
        ChangePrinterA(SV::String(SV::Printer::PDF_PRINTER_NAME), SV::ORIENTATION_PORTRAIT);
    }
    ~PrintApp() override
    {
        if (PreviewDoc* doc = Preview()) doc->CloseDoc();
        for (XData* data : std::vector<XData*>(GetXDataList()))
            delete data;
        Stop();
        SetAppWindow(nullptr);
        delete window;
        SV::Resource::SetResManager(previousResources);
    }
    PrintApp(const PrintApp&) = delete;
    PrintApp& operator=(const PrintApp&) = delete;

    PreviewDoc* Preview() const { return dynamic_cast<PreviewDoc*>(XDocAtXId(PREVIEW_XID)); }
    SV::Printer* Printer() const { return GetPrinterA() ? GetPrinterA()->GetPrinterA() : nullptr; }
    // A new evaluation of the test print document with its lines.
    XData* NewEvaluation(int32_t lines, int32_t landscapeLines = 0)
    {
        constexpr short kPrintXId = 11;
        XData* data = NewDoc(kPrintXId, nullptr, nullptr);
        if (!data) return nullptr;
        data->CmdToXId(kPrintXId, 1, lines);
        data->CmdToXId(kPrintXId, 2, landscapeLines);
        ActivateData(data);
        return data;
    }
    // The PDF printer writes the next print to this file of the test folder.
    std::string PrintTo(const std::string& name)
    {
        const std::string file = Folder() + "/" + name;
        std::filesystem::remove(file);
        Printer()->SetPrintFile(SV::String(file.c_str()));
        return file;
    }

    Study* GetStudy() const { return m_study; }

    // The test program's resources stand in for the program's.
    SV::ResMgr resources;
    SV::ResMgr* previousResources;
    XAppWin* window = nullptr;

private:
    Study* m_study = nullptr;
};

// Answers the next dialogs in order; each answerer presses its button.
struct DialogScript
{
    DialogScript()
    {
        answers.OnDialog([this](SV::ModalDialog& d) {
            titles.push_back(d.GetText().StdString());
            if (next < steps.size()) steps[next++](d);
        });
        answers.OnUnanswered([this](const std::string& what) { unanswered.push_back(what); });
        answers.OnMessage([this](const SV::MessageInfo& m) {
            messages.push_back(m.aText.StdString());
            return short(SV::RET_OK);
        });
    }
    std::vector<std::function<void(SV::ModalDialog&)>> steps;
    size_t next = 0;
    std::vector<std::string> titles;
    std::vector<std::string> messages;
    std::vector<std::string> unanswered;
    SV::DialogTestHook::Answers answers;
};

inline void PressOK(SV::ModalDialog& d)
{
    d.PressButton(SV::RSC_OKBUTTON, 1);
}

// The answer to the preview's print dialog that prints pages from..to.
inline std::function<void(SV::ModalDialog&)> ChoosePages(int32_t from, int32_t to)
{
    return [from, to](SV::ModalDialog& d) {
        d.GetControl<SV::NumericField>(SV::RSC_NUMERICFIELD, 10)->SetValue(from);
        d.GetControl<SV::NumericField>(SV::RSC_NUMERICFIELD, 11)->SetValue(to);
        PressOK(d);
    };
}

// A left click of the mouse at a point of a window.
inline void ClickAt(SV::Window& window, const SV::T_POINT<short>& at)
{
    SV::TestSupport::MouseDown(window, at, SV::MOUSE_LEFT);
    SV::TestSupport::MouseUp(window, at, SV::MOUSE_LEFT);
}

} // namespace printtest
