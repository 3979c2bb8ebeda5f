// A command line becomes one application event "Open" with its file names;
// the program name and switches are no files.

#include "platform/sv/application.h"
#include "platform/sv/sv_string.h"

#include <gtest/gtest.h>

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

} // namespace
