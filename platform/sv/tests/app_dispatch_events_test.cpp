// A command line becomes one application event "Open" with its file names;
// the program name and switches are no files.

#include "platform/sv/application.h"
#include "platform/sv/sv_string.h"

#include "platform/win/path.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <string>
#include <vector>

namespace {

using namespace SV;

class RecordingApp : public Application
{
public:
    void Main(int, char**) override {}
    void AppEvent(const String& rEvent, const String& rData) override
    {
        events.push_back(std::string(rEvent.GetStr()) + "|" + rData.GetStr());
    }
    std::vector<std::string> events;
};

TEST(ApplicationDispatchAppEvents, FileNamesOfTheCommandLineBecomeOneOpenEvent)
{
    struct Case
    {
        std::vector<const char*> argv;
        uint16_t count;
        const char* event; // null: no event
    } cases[] = {
        {{"vexa510", "-d", "/data/a.vdx", "b.tif"}, 2, "Open|/data/a.vdx\nb.tif"},
        {{"vexa510", "/d"}, 1, "Open|/d"}, // a path here, though it skips the splash
        {{"vexa510", "-dde", ""}, 0, nullptr},
        {{"vexa510"}, 0, nullptr},
        {{}, 0, nullptr},
    };
    for (Case& c : cases) {
        RecordingApp app;
        EXPECT_EQ(app.DispatchAppEvents(static_cast<int>(c.argv.size()),
                                        const_cast<char**>(c.argv.data())),
                  c.count);
        if (c.event) {
            ASSERT_EQ(app.events.size(), 1u);
            EXPECT_EQ(app.events[0], c.event);
        } else {
            EXPECT_TRUE(app.events.empty());
        }
    }
}

// Regression: the arguments' UTF-8 bytes were read as Windows-1252, so
// "caf\u00e9.tif" arrived as "caf\u00c3\u00a9.tif" and names beyond
// Windows-1252 could not be named at all. Each name of the event gives its
// file: its system form is the argument, and the file opens.
TEST(ApplicationDispatchAppEvents, NamesOfEveryScriptReachTheirFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<std::string> names = {
        "caf\xC3\xA9.tif", // Latin-1
        "pr\xC3\xB3"
        "ba_\xC5\x82.tif",                      // Polish
        "\xD0\xB3\xD0\xB5\xD0\xBB\xD1\x8C.tif", // Cyrillic
        "\xCE\xB1\xCE\xB2\xCE\xB3.tif",         // Greek
        "\xE6\x9D\xBF\xE5\x83\x8F.tif",         // CJK
    };
    std::vector<std::string> paths;
    std::vector<const char*> argv = {"vexa510", "-d"};
    for (const std::string& name : names) {
        paths.push_back(dir.path().toStdString() + "/" + name);
        std::FILE* f = std::fopen(paths.back().c_str(), "wb");
        ASSERT_NE(f, nullptr) << paths.back();
        std::fputs(name.c_str(), f);
        std::fclose(f);
    }
    for (const std::string& p : paths)
        argv.push_back(p.c_str());
    RecordingApp app;
    ASSERT_EQ(app.DispatchAppEvents(int(argv.size()), const_cast<char**>(argv.data())),
              names.size());
    ASSERT_EQ(app.events.size(), 1u);
    const std::string data = app.events[0].substr(std::string("Open|").size());
    std::vector<std::string> texts;
    for (size_t at = 0; at <= data.size();) {
        const size_t end = std::min(data.find('\n', at), data.size());
        texts.push_back(data.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(texts.size(), paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        const String text{std::string_view(texts[i])};
        EXPECT_EQ(text.ToUtf8(), paths[i]);
        EXPECT_EQ(Win::SystemPath(text.View()), paths[i]);
        EXPECT_EQ(text.ToQString(), QString::fromStdString(paths[i]));
        QFile file(text.ToQString());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << paths[i];
        EXPECT_EQ(file.readAll().toStdString(), names[i]);
    }
}

} // namespace
