// The configuration of one evaluation: every extension in turn, then the
// chosen setting of each parameter set from group "Setting" with the values
// of that setting's file, the announcement to all extensions and the status
// text; and saving it back as the remembered settings and the defaults.

#include "framework/tests/support/test_app.h"

#include "base/param/parameter_collection.h"
#include "base/param/parameter_set.h"
#include "base/param/parameter_set_file.h"
#include "base/param/typed_parameter.h"
#include "framework/data/default_parameter.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_ctl_list.h"
#include "platform/sv/config.h"
#include "platform/sv/status_bar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using Log = std::vector<std::string>;
const char* const kSetName = "Eval Print";

// A collection of one short, as modules define their own.
struct DigitsParameter : ParameterCollection
{
    DigitsParameter(const Parameter& p) : ParameterCollection(p) {}
    explicit DigitsParameter(short value) : ParameterCollection(SV::String("Digits"), 7, 0)
    {
        addParameter(ShortParameter(SV::String("Count"), 1, value));
    }
    short Get() const { return getShortParameterValue(0, -1); }
};

short DigitsIn(const ParameterSet& set)
{
    return DigitsParameter(set.GetParameterForId(7)).Get();
}

// Records its configuration calls and the messages it receives.
class Recorder : public XAppExtension
{
public:
    Recorder(const char* name, short xid, Log& log)
        : XAppExtension(DynamicLibrary(), "", name), m_name(name), m_xid(xid), log_(log)
    {
    }
    short XId() const override { return m_xid; }
    void LoadConfig(XData&, short access) override
    {
        log_.push_back("load " + m_name + " " + std::to_string(access));
    }
    void SaveConfig(const XData&, short access) override
    {
        log_.push_back("save " + m_name + " " + std::to_string(access));
    }
    XParam ReceiveMessage(short from, int msg, XParam param, XData* data) override
    {
        if (msg == 1003)
            log_.push_back("message " + m_name + " " + std::to_string(from) + " " +
                           std::to_string(param) + (data ? " with data" : ""));
        return 0;
    }

private:
    std::string m_name;
    short m_xid;
    Log& log_;
};

// The test application with its configuration folder in the test's home.
class ConfigApp : public TestXApp
{
public:
    void SetConfigFolder(const SV::String& folder) { m_configPath = folder; }
};

class EvaluationConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* home = std::getenv("HOME");
        m_folder = home ? home : "/tmp";
        prefs_ = m_folder + "/eval-prefs.ini";
        std::remove(prefs_.c_str());
        app_.SetConfigFolder(SV::String(m_folder.c_str()));
        app_.SetPreferencesName(SV::String(prefs_.c_str()));
        app_.GetXDocList()->Append(new Recorder("doc", 10, log_));
        app_.GetXCtlList()->Append(new Recorder("ctl", 20, log_));
        app_.GetXExtList()->Append(new Recorder("ext", 30, log_));
        statusHost_ = std::make_unique<SV::Window>(nullptr);
        status_ = std::make_unique<SV::StatusBar>(statusHost_.get());
        app_.SetStatus(status_.get());

        ParameterSet set(SV::String(kSetName), 1);
        set.SetParameter(DigitsParameter(1));
        m_data.SetParameterSet(set);
        m_data.SetDataName(SV::String((m_folder + "/gel 4.vxd").c_str()));
    }
    void TearDown() override
    {
        app_.SetStatus(nullptr);
        DefaultParameter::Terminate();
    }
    // A setting file "name" of the set, holding `digits`.
    void WriteSetting(const char* name, short digits)
    {
        ParameterSet stored(SV::String(kSetName), 1);
        stored.SetParameter(DigitsParameter(digits));
        ASSERT_EQ(ParameterSetFile(SV::String(m_folder.c_str()), SV::String(kSetName))
                      .Write(SV::String(name), stored),
                  0);
    }
    void Remember(const char* setting)
    {
        SV::Config ini(SV::String(prefs_.c_str()));
        ini.SetGroup("Setting");
        ini.WriteKey(SV::String(kSetName), SV::String(setting));
    }

    std::string m_folder, prefs_;
    ConfigApp app_;
    Log log_;
    XData m_data;
    std::unique_ptr<SV::Window> statusHost_;
    std::unique_ptr<SV::StatusBar> status_;
};

// Loading runs every extension (documents, controls, others), fills each set
// from the remembered setting's file, announces it and says so.
TEST_F(EvaluationConfigTest, LoadTakesTheRememberedSettingOfEverySet)
{
    WriteSetting("Mine", 42);
    Remember("Mine");
    app_.LoadConfig(m_data, 5);
    EXPECT_EQ(log_, Log({"load doc 5", "load ctl 5", "load ext 5", "message doc 0 5 with data",
                         "message ctl 0 5 with data", "message ext 0 5 with data"}));
    EXPECT_EQ(DigitsIn(m_data.GetParameterSet(SV::String(kSetName))), 42);
    EXPECT_EQ(std::string(status_->GetText().GetStr()),
              "Configuration from " + prefs_ + " loaded to gel 4.vxd");

    // A setting whose file is missing leaves the set as it is.
    Remember("Gone");
    app_.LoadConfig(m_data, 1);
    EXPECT_EQ(DigitsIn(m_data.GetParameterSet(SV::String(kSetName))), 42);
}

// Saving remembers each set's setting, makes the evaluation's sets the
// defaults and says so.
TEST_F(EvaluationConfigTest, SaveRemembersTheSettingsAndMakesThemTheDefaults)
{
    DefaultParameter::Init();
    WriteSetting("Mine", 42);
    Remember("Mine");
    app_.LoadConfig(m_data, 1);
    const SV::String chosen =
        m_data.GetParameterSet(SV::String(kSetName)).GetUniqueDescriptor().GetDescriptorName();
    Remember("Other");
    log_.clear();

    app_.SaveConfig(m_data, 6);
    EXPECT_EQ(log_, Log({"save doc 6", "save ctl 6", "save ext 6"}));
    SV::Config ini(SV::String(prefs_.c_str()));
    ini.SetGroup("Setting");
    EXPECT_EQ(ini.ReadKey(SV::String(kSetName)), chosen);
    EXPECT_EQ(DigitsIn(DefaultParameter::Instance()->GetParameter(SV::String(kSetName))), 42);
    EXPECT_EQ(std::string(status_->GetText().GetStr()),
              "Configuration from gel 4.vxd saved in " + prefs_);
}

// The one-document forms reach only the document with that XId.
TEST_F(EvaluationConfigTest, OneDocumentByXId)
{
    app_.LoadConfig(short(10), m_data, 2);
    app_.SaveConfig(short(10), m_data, 3);
    app_.LoadConfig(short(20), m_data, 4); // a control's XId: no document
    app_.SaveConfig(short(99), m_data, 4);
    EXPECT_EQ(log_, Log({"load doc 2", "save doc 3"}));
}

} // namespace VEXA_UNITY_ID
} // namespace
