// The application's preferences: its own keys in group "XApplication", the
// default parameters' group "Setting", the per-evaluation configuration, the
// key access on the preferences file that the modules use, and the last used
// paths of the file dialogs.

#include "framework/app/x_app.h"

#include "base/geometry/format_util.h"
#include "base/param/parameter_pool.h"
#include "base/param/parameter_set.h"
#include "base/param/parameter_set_file.h"
#include "base/string_util.h"
#include "framework/data/color_ex_vector.h"
#include "framework/data/default_parameter.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "framework/extension/x_ctl_list.h"
#include "framework/x_ids.h"
#include "gui/mru_list.h"
#include "gui/x_palette.h"
#include "gui/x_pen.h"
#include "platform/sv/config.h"
#include "platform/sv/font.h"
#include "platform/sv/menu.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

constexpr const char* kAppGroup = "XApplication";
constexpr const char* kSettingGroup = "Setting";
constexpr const char* kOverlayColors = "OverlayColors";
// The shortest autosave interval; a shorter one means autosave is off.
constexpr uint32_t kMinAutoSaveTimeOut = 60000;
constexpr int kOverlayPenCount = 21;

constexpr int kRememberPath = 0x2000;
constexpr int kAddToRecentFiles = 0x1000;

// Whole milliseconds of a stored time-out, truncating the decimal text as
// written: "59999.999999999999" is 59999, although the nearest double is
// 60000. A text with an exponent goes through the double. What no timer can
// hold (negative, not a number) becomes 0, which leaves autosave off.
uint32_t TimeOutMilliseconds(const SV::String& text)
{
    constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
    const char* p = text.GetStr();
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '-') return 0;
    if (*p == '+') ++p;
    const char* digits = p;
    uint64_t whole = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        whole = std::min<uint64_t>(whole * 10 + (*p - '0'), kMax);
    const char* rest = p;
    if (*rest == '.') {
        ++rest;
        while (*rest >= '0' && *rest <= '9')
            ++rest;
    }
    if (*rest != 'e' && *rest != 'E') return p == digits ? 0 : static_cast<uint32_t>(whole);
    const double value = std::atof(text.GetStr());
    if (!(value >= 0)) return 0;
    if (value >= static_cast<double>(kMax)) return static_cast<uint32_t>(kMax);
    return static_cast<uint32_t>(value);
}

void ShowRecentFiles(MostRecentUsedList& list, SV::MenuBar* mainBar, SV::MenuBar* initBar)
{
    for (SV::MenuBar* bar : {mainBar, initBar}) {
        if (!bar) continue;
        if (SV::PopupMenu* file = bar->GetPopupMenu(MENU_FILE))
            list.SetToMenu(*file, ID_RECENT_FILES_BASE, true);
    }
}

} // namespace

// --- Key access ----------------------------------------------------------

void XApp::SetGroup(const SV::String& group)
{
    if (preferences_) preferences_->SetGroup(group);
}

SV::String XApp::GetGroup() const
{
    return preferences_ ? preferences_->GetGroup() : SV::String();
}

unsigned short XApp::GetKeyCount() const
{
    return preferences_ ? preferences_->GetKeyCount() : 0;
}

SV::String XApp::GetKeyName(unsigned short index) const
{
    return preferences_ ? preferences_->GetKeyName(index) : SV::String();
}

SV::String XApp::ReadKey(unsigned short index) const
{
    return preferences_ ? preferences_->ReadKey(index) : SV::String();
}

void XApp::WriteKey(const SV::String& key, const SV::String& value)
{
    if (!preferences_) return;
    // Every write rewrites the whole file; a key that already holds the text
    // (as the file keeps it, without outer blanks) is left alone.
    SV::String kept = value;
    kept.EraseLeadingAndTrailingChars(' ');
    const SV::String missing("\x01");
    if (preferences_->ReadKey(key, missing) == kept) return;
    preferences_->WriteKey(key, value);
}

// --- Text forms --------------------------------------------------------------

SV::String XApp::KeyText(short value)
{
    return SV::String(value);
}

SV::String XApp::KeyText(int32_t value)
{
    return SV::String(static_cast<int>(value));
}

SV::String XApp::KeyText(double value)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%1.12f", value);
    return SV::String(buffer);
}

SV::String XApp::KeyText(const SV::Font& value)
{
    return FormatUtil::FontToString(value);
}

SV::String XApp::KeyText(const DPoint& value)
{
    return FormatUtil::DPointToString(value);
}

short XApp::KeyValue(const SV::String& text, short defaultValue)
{
    return text.IsEmpty() ? defaultValue : static_cast<short>(text.ToLong());
}

int32_t XApp::KeyValue(const SV::String& text, int32_t defaultValue)
{
    return text.IsEmpty() ? defaultValue : text.ToLong();
}

double XApp::KeyValue(const SV::String& text, double defaultValue)
{
    return text.IsEmpty() ? defaultValue : std::atof(text.GetStr());
}

SV::Font XApp::KeyValue(const SV::String& text, const SV::Font& defaultValue)
{
    return text.IsEmpty() ? defaultValue : FormatUtil::StringToFont(text);
}

DPoint XApp::KeyValue(const SV::String& text, const DPoint& defaultValue)
{
    return text.IsEmpty() ? defaultValue : FormatUtil::StringToDPoint(text);
}

void XApp::WriteKey(const SV::String& key, short value)
{
    WriteKey(key, KeyText(value));
}

void XApp::WriteKey(const SV::String& key, int32_t value)
{
    WriteKey(key, KeyText(value));
}

void XApp::WriteKey(const SV::String& key, double value)
{
    WriteKey(key, KeyText(value));
}

SV::String XApp::ReadKey(const SV::String& key, const SV::String& defaultValue) const
{
    return preferences_ ? preferences_->ReadKey(key, defaultValue) : defaultValue;
}

short XApp::ReadKey(const SV::String& key, short defaultValue) const
{
    return KeyValue(ReadKey(key, SV::String()), defaultValue);
}

int32_t XApp::ReadKey(const SV::String& key, int32_t defaultValue) const
{
    return KeyValue(ReadKey(key, SV::String()), defaultValue);
}

double XApp::ReadKey(const SV::String& key, double defaultValue) const
{
    return KeyValue(ReadKey(key, SV::String()), defaultValue);
}

void XApp::WriteKey(const SV::String& group, const SV::String& key, const SV::Font& value)
{
    SetGroup(group);
    WriteKey(key, KeyText(value));
}

void XApp::WriteKey(const SV::String& group, const SV::String& key, const DPoint& value)
{
    SetGroup(group);
    WriteKey(key, KeyText(value));
}

SV::Font XApp::ReadKey(const SV::String& group, const SV::String& key,
                       const SV::Font& defaultValue) const
{
    if (!preferences_) return defaultValue;
    preferences_->SetGroup(group);
    return KeyValue(ReadKey(key, SV::String()), defaultValue);
}

DPoint XApp::ReadKey(const SV::String& group, const SV::String& key,
                     const DPoint& defaultValue) const
{
    if (!preferences_) return defaultValue;
    preferences_->SetGroup(group);
    return KeyValue(ReadKey(key, SV::String()), defaultValue);
}

// --- The application's settings -------------------------------------------

void XApp::LoadConfig()
{
    SetGroup(kAppGroup);
    openPath_ = ReadKey("OpenPath", openPath_);
    openFilter_ = ReadKey("OpenFilter", openFilter_);
    saveAsPath_ = ReadKey("SaveAsPath", saveAsPath_);
    saveAsFilter_ = ReadKey("SaveAsFilter", saveAsFilter_);
    importPath_ = ReadKey("ImportPath", importPath_);
    importFilter_ = ReadKey("ImportFilter", importFilter_);
    exportPath_ = ReadKey("ExportPath", exportPath_);
    exportFilter_ = ReadKey("ExportFilter", exportFilter_);

    autoSaveTimer_.Stop();
    const SV::String timeOutText = ReadKey("AutoSaveTimeOut", SV::String());
    const uint32_t timeOut =
        timeOutText.IsEmpty() ? kMinAutoSaveTimeOut : TimeOutMilliseconds(timeOutText);
    autoSaveTimer_.SetTimeout(timeOut);
    // Autosave runs only with an interval of at least a minute; a shorter
    // one leaves it off even when the key says on.
    autoSaveOn_ =
        ReadKey("AutoSave", SV::String("0")).ToLong() != 0 && timeOut >= kMinAutoSaveTimeOut;
    if (autoSaveOn_) autoSaveTimer_.Start();

    XPalette::SetXOrDrag(ReadKey("XOrDrag", SV::String("0")).ToLong() != 0);

    if (XPen::IsInitialised()) {
        ColorExVectorEx colors(XPen::GetPens(XPEN_DEFAULT_0), kOverlayPenCount);
        colors.ReadKeys(this, kOverlayColors);
        colors.ToXPen();
    }

    if (recentFiles_) {
        recentFiles_->SetConfig(preferences_);
        recentFiles_->SetConfigGroup(kAppGroup);
        if (recentFiles_->HasValidCfg()) recentFiles_->ReadConfig();
        ShowRecentFiles(*recentFiles_, mainMenu_, initMenu_);
    }

    if (preferences_) {
        preferences_->SetGroup(kSettingGroup);
        DefaultParameter::LoadConfig(*preferences_);
    }
}

void XApp::SaveConfig()
{
    if (!preferences_) return;
    SetGroup(kAppGroup);
    WriteKey("OpenPath", openPath_);
    WriteKey("OpenFilter", openFilter_);
    WriteKey("SaveAsPath", saveAsPath_);
    WriteKey("SaveAsFilter", saveAsFilter_);
    WriteKey("ImportPath", importPath_);
    WriteKey("ImportFilter", importFilter_);
    WriteKey("ExportPath", exportPath_);
    WriteKey("ExportFilter", exportFilter_);
    WriteKey("AutoSave", SV::String(autoSaveOn_ ? "1" : "0"));
    WriteKey("AutoSaveTimeOut", static_cast<double>(autoSaveTimer_.GetTimeout()));
    WriteKey("XOrDrag", SV::String(XPalette::isXOrDrag() ? "1" : "0"));

    if (XPen::IsInitialised())
        ColorExVectorEx(XPen::GetPens(XPEN_DEFAULT_0), kOverlayPenCount)
            .WriteKeys(this, kOverlayColors);

    if (recentFiles_ && recentFiles_->HasValidCfg()) recentFiles_->WriteConfig();

    preferences_->SetGroup(kSettingGroup);
    DefaultParameter::SaveConfig(*preferences_);
}

// --- Configuration of one evaluation --------------------------------------

namespace {
// Documents, controls, other extensions.
std::array<const XAppExtList*, 3> ConfigOrder(const XApp& app)
{
    return {app.GetXDocList(), app.GetXCtlList(), app.GetXExtList()};
}
} // namespace

void XApp::LoadConfig(XData& data, short access)
{
    for (const XAppExtList* list : ConfigOrder(*this))
        if (list) list->LoadConfigAll(data, access);

    if (preferences_) {
        preferences_->SetGroup(kSettingGroup);
        const ParameterPool pool = data.GetParameterPool();
        for (const ParameterSet& set : pool) {
            const SV::String name = set.GetName();
            const SV::String setting =
                preferences_->ReadKey(name, set.GetUniqueDescriptor().GetDescriptorName());
            ParameterSet read = set;
            // A setting that cannot be read leaves the evaluation's set as it was.
            if (ParameterSetFile(configPath_, name).Read(setting, read) == 0)
                data.SetParameterSet(read);
        }
    }

    MsgToAll(0, MSG_DATA_INITIALISED, access, &data);
    SetStatusText(SV::String("Configuration from ") + GetPreferencesName() + " loaded to " +
                  data.GetName());
}

void XApp::SaveConfig(const XData& data, short access)
{
    for (const XAppExtList* list : ConfigOrder(*this))
        if (list) list->SaveConfigAll(data, access);

    // Reading only: the evaluation's pool is shared copy-on-write.
    const ParameterPool pool = const_cast<XData&>(data).GetParameterPool();
    if (preferences_) {
        preferences_->SetGroup(kSettingGroup);
        for (const ParameterSet& set : pool)
            preferences_->WriteKey(set.GetName(), set.GetUniqueDescriptor().GetDescriptorName());
    }
    if (DefaultParameter* defaults = DefaultParameter::Instance())
        static_cast<ParameterPool&>(*defaults) = pool;

    SetStatusText(SV::String("Configuration from ") + data.GetName() + " saved in " +
                  GetPreferencesName());
}

void XApp::LoadConfig(short xid, XData& data, short access)
{
    if (XAppExtension* document = documents_ ? documents_->XExtAtXId(xid) : nullptr)
        document->LoadConfig(data, access);
}

void XApp::SaveConfig(short xid, const XData& data, short access)
{
    if (XAppExtension* document = documents_ ? documents_->XExtAtXId(xid) : nullptr)
        document->SaveConfig(data, access);
}

// --- Last used paths -------------------------------------------------------

void XApp::SetLastUsedPath(const SV::String& path, const SV::String& filter, USEDPATHFOR kind,
                           int flags)
{
    const bool remember = (flags & kRememberPath) != 0;
    bool addToRecent = false;
    switch (static_cast<int>(kind)) {
    case USEDPATH_OPEN:
        if (remember && !filter.IsEmpty()) {
            openPath_ = path;
            openFilter_ = filter;
        }
        addToRecent = true;
        break;
    case USEDPATH_SAVEAS:
    case USEDPATH_SAVEAS_DATA:
        if (remember) {
            saveAsPath_ = XGetPath(path);
            saveAsFilter_ = filter;
        }
        addToRecent = true;
        break;
    case USEDPATH_IMPORT:
        if (remember) {
            importPath_ = path;
            importFilter_ = filter;
        }
        break;
    case USEDPATH_EXPORT:
        if (remember) {
            exportPath_ = path;
            exportFilter_ = filter;
        }
        break;
    default:
        break;
    }
    if (addToRecent && (flags & kAddToRecentFiles) && recentFiles_) {
        recentFiles_->FileWasUsed(path);
        ShowRecentFiles(*recentFiles_, mainMenu_, initMenu_);
        recentFiles_->SetFlag(MostRecentUsedList::MRU_CHANGED, false);
    }
}

bool XApp::GetLastUsedPath(SV::String& path, SV::String& filter, USEDPATHFOR kind) const
{
    switch (static_cast<int>(kind)) {
    case USEDPATH_OPEN:
        path = openPath_;
        filter = openFilter_;
        return true;
    case USEDPATH_SAVEAS:
    case USEDPATH_SAVEAS_DATA:
        path = saveAsPath_;
        filter = saveAsFilter_;
        return true;
    case USEDPATH_IMPORT:
        path = importPath_;
        filter = importFilter_;
        return true;
    case USEDPATH_EXPORT:
        path = exportPath_;
        filter = exportFilter_;
        return true;
    default:
        return false;
    }
}
