/*
 * Gives tests an application object that answers the framework's questions from plain fields and
 * records what it was asked. Its constructor prepares the toolkit, version data and shared drawing
 * objects, after which a test adds studies built from small tables of module entries.
 */
#include "framework/tests/support/test_app.h"

#include "base/version.h"
#include "framework/data/default_parameter.h"
#include "framework/extension/x_module.h"
#include "gui/x_palette.h"
#include "gui/x_pen.h"
#include "gui/x_pointer.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/test_support.h"
#include "testing/run_program.h"

namespace {

void Fill(Study::ModuleList& list, std::initializer_list<TestXApp::Entry> entries)
{
    for (const TestXApp::Entry& e : entries)
        list.Add(SV::String(e.name), SV::String(e.file ? e.file : ""));
}

} // namespace

TestXApp::TestXApp()
{
    SV::TestSupport::EnsureApplication();
    if (GetAppName().IsEmpty()) SetAppName(SV::String("vexatest"));
    // The version data outlives the application object, so a second one in the same process finds
    // the ini name set and skips this.
    if (XVersion::DefaultIniName().IsEmpty()) {
        XVersionData version;
        version.internalName = "VexaTest";
        version.versionNumber = 0x50001;
        version.title = "Vexa Test";
        version.dataFilter = "*.vdx";
        version.defaultIniName = "vexatest.ini";
        XVersion::Init(version);
    }
    DefaultParameter::Init();
    XPointer::Init();
    XPen::Init();
    XPalette::Init();
}

TestXApp::~TestXApp() = default;

bool TestXApp::QueryCloseData(XData* data)
{
    closeAsked.push_back(data);
    return allowClose;
}

bool TestXApp::SearchImageData(XDocument*, SV::String& imagePath, SV::String&, const SV::String&,
                               const SV::String&)
{
    // Noted before the path may be replaced below, so the record holds what was asked for, not the
    // answer.
    searched.push_back(imagePath.StdString());
    if (imageFound) {
        if (!foundImage.empty()) imagePath = SV::String(foundImage.c_str());
        return true;
    }
    // Without imageFound the disk decides: an empty path, a missing file or a folder counts as not
    // found.
    const SV::DirEntry entry(imagePath);
    return !imagePath.IsEmpty() && entry.Exists() && !entry.IsDir();
}

bool TestXApp::AppCommand(int command)
{
    commands.push_back(command);
    return false;
}

Study* TestXApp::AddStudy(const char* name, uint16_t uniqueId, uint16_t familyId, uint16_t menuId,
                          uint16_t flags, std::initializer_list<Entry> docs,
                          std::initializer_list<Entry> ctls, std::initializer_list<Entry> exts)
{
    auto* study = new Study;
    study->SetName(SV::String(name));
    study->SetUniqueId(uniqueId);
    study->SetFamilyId(familyId);
    study->SetMenuId(menuId);
    study->SetFlags(flags);
    study->SetVersionLong(1);
    study->SetMenuText(SV::String(name));
    Fill(study->GetDocList(), docs);
    Fill(study->GetCtlList(), ctls);
    Fill(study->GetExtList(), exts);
    // The ids are set before this call because the list orders its entries by unique id.
    GetStudyList()->AddEntry(study);
    return study;
}

std::string TestXApp::BinFolder()
{
    const std::string self = VexaTest::SelfPath();
    // The result has no trailing slash: /a/b/prog gives /a/b.
    return self.substr(0, self.find_last_of('/'));
}
