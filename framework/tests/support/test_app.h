#pragma once
// A concrete application object for the framework's tests and the tests of
// every module: answers the questions the main program answers (may an
// evaluation close, where is its image), fills its study list from small
// tables of module entries and runs start-up and shut-down over the
// head-less toolkit application. Several may be made and destroyed one
// after the other in one test process; while one lives it is XApp::Get()
// and SV::GetpApp().

#include "base/version.h"
#include "framework/app/x_app.h"
#include "framework/data/default_parameter.h"
#include "framework/data/study.h"
#include "framework/extension/x_module.h"
#include "gui/x_palette.h"
#include "gui/x_pen.h"
#include "gui/x_pointer.h"
#include "platform/sv/test_support.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class TestXApp : public XApp
{
public:
    // One entry of a study: the extension name and its module file as the
    // study table writes it ("xtestmod510.dll"; "Separator" needs no file).
    struct Entry
    {
        const char* name;
        const char* file;
    };

    // Sets up what the main program sets up before its application object
    // starts: the shared pens, pointers and palette and the default
    // parameters (the test-end hook takes the parameters down again).
    TestXApp();
    ~TestXApp() override;

    void Main(int, char**) override {}

    bool QueryCloseData(XData* data) override;
    // Records the stored image path; true when the image exists there, or
    // when imageFound is set (then foundImage, when given, is the answer).
    bool SearchImageData(XDocument* document, SV::String& imagePath, SV::String& imageFilter,
                         const SV::String& evaluationPath, const SV::String& title) override;
    // The application commands that reached the application object.
    bool AppCommand(int command) override;
    // Records the application events ("Open" with its file names).
    void AppEvent(const SV::String& event, const SV::String& data) override
    {
        appEvents.push_back(event.StdString() + ":" + data.StdString());
    }
    // The window library's message hook, for tests that call it directly.
    using XApp::XAppSystemHook;

    // Adds a study with its documents, controls and extensions in menu
    // order; the list owns it.
    Study* AddStudy(const char* name, uint16_t uniqueId, uint16_t familyId, uint16_t menuId,
                    uint16_t flags, std::initializer_list<Entry> docs,
                    std::initializer_list<Entry> ctls = {}, std::initializer_list<Entry> exts = {});

    // Start-up with the test program's own file (its folder holds the test
    // modules) and shut-down.
    void Start() { InitXApp(nullptr); }
    void Stop() { ShutDown(); }

    // The folder of the test program, where the build puts the modules.
    static std::string BinFolder();

    bool allowClose = true;
    bool imageFound = false;
    std::vector<XData*> closeAsked;
    std::string foundImage;
    std::vector<std::string> searched;
    std::vector<int> commands;
    std::vector<std::string> appEvents;
};
