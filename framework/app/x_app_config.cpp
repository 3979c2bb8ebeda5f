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

// The preferences object has one current group, and keys are read and written in whichever group
// was selected last. Code that works with keys therefore selects its group first, and selects it
// again after handing the preferences to something else.
constexpr const char* kAppGroup = "XApplication";
constexpr const char* kSettingGroup = "Setting";
constexpr const char* kOverlayColors = "OverlayColors";
// The shortest autosave interval by default, and the least it may be set to.
constexpr uint32_t kMinAutoSaveTimeOut = 60000;
// A stored AutoSaveMinimum is raised to at least this value: "200" gives 1000, and so does text
// that TimeOutMilliseconds turns into 0.
constexpr uint32_t kLeastAutoSaveMinimum = 1000;
// A preferences file that never held the autosave keys (a new installation,
// a new user) starts with autosave on at this interval: a crash then loses
// at most a few minutes of work. The keys' own defaults (off, one minute)
// stay for a file that holds one of them.
constexpr uint32_t kNewInstallationAutoSaveTimeOut = 300000;
// Loading and saving must cover the same run of pens from XPEN_DEFAULT_0, so both take the count
// from here.
constexpr int kOverlayPenCount = 21;

// Bits in the flags of SetLastUsedPath. They are independent: 0x3000 asks for both, while 0x1000
// alone can add a file to the recent list without changing the remembered path.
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
    // The start of the digits is kept so that a text without any, such as "abc" or ".5", can be
    // told apart at the end and gives 0.
    const char* digits = p;
    uint64_t whole = 0;
    // The value is capped at each digit, so the 64-bit product cannot overflow however long the
    // number is. "4294967296" ends as 4294967295.
    for (; *p >= '0' && *p <= '9'; ++p)
        whole = std::min<uint64_t>(whole * 10 + (*p - '0'), kMax);
    const char* rest = p;
    // The fraction is skipped only to see whether an exponent follows. In "1.5e3" the scan stops
    // at the "e" and the whole text is converted as a double, giving 1500.
    if (*rest == '.') {
        ++rest;
        while (*rest >= '0' && *rest <= '9')
            ++rest;
    }
    if (*rest != 'e' && *rest != 'E') return p == digits ? 0 : static_cast<uint32_t>(whole);
    const double value = std::atof(text.GetStr());
    if (!(value >= 0)) return 0;
    // The range is tested before the cast because converting a double that does not fit into
    // uint32_t is undefined. "1e10" gives 4294967295.
    if (value >= static_cast<double>(kMax)) return static_cast<uint32_t>(kMax);
    return static_cast<uint32_t>(value);
}

void ShowRecentFiles(MostRecentUsedList& list, SV::MenuBar* mainBar, SV::MenuBar* initBar)
{
    // Either menu bar may be missing, and a bar may lack the File popup. The list is put into
    // whichever popups exist, so both bars show the same entries.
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
    // Without a preferences file this does nothing, and the readers below return an empty text, 0
    // or the caller's default. Modules can use the key access without testing for the file first.
    if (m_preferences) m_preferences->SetGroup(group);
}

SV::String XApp::GetGroup() const
{
    return m_preferences ? m_preferences->GetGroup() : SV::String();
}

unsigned short XApp::GetKeyCount() const
{
    return m_preferences ? m_preferences->GetKeyCount() : 0;
}

SV::String XApp::GetKeyName(unsigned short index) const
{
    return m_preferences ? m_preferences->GetKeyName(index) : SV::String();
}

SV::String XApp::ReadKey(unsigned short index) const
{
    return m_preferences ? m_preferences->ReadKey(index) : SV::String();
}

void XApp::WriteKey(const SV::String& key, const SV::String& value)
{
    if (!m_preferences) return;
    // Every write rewrites the whole file; a key that already holds the text
    // (as the file keeps it, without outer blanks) is left alone.
    SV::String kept = value;
    // Only the copy used for the comparison is trimmed; the text passed on for writing is the
    // caller's own.
    kept.EraseLeadingAndTrailingChars(' ');
    // An absent key must not look like one that holds an empty text. With this marker as the
    // default, writing "" to an absent key still reaches the file, while writing "" to a key
    // already empty is skipped.
    const SV::String missing("\x01");
    if (m_preferences->ReadKey(key, missing) == kept) return;
    m_preferences->WriteKey(key, value);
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
    // Fixed notation of the largest double needs 309 digits before the point, plus sign, point and
    // 12 decimals, so 512 characters hold any finite value. 60000 becomes "60000.000000000000".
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
    // Empty text stands for "not stored" in all KeyValue overloads, so a key that exists but is
    // empty also yields the default.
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
    return m_preferences ? m_preferences->ReadKey(key, defaultValue) : defaultValue;
}

short XApp::ReadKey(const SV::String& key, short defaultValue) const
{
    // The key is read with an empty default, which lets KeyValue decide: absent and empty keys
    // both end in defaultValue. The other typed readers work the same way.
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
    // The group stays selected afterwards. A caller that goes on with keys of another group has to
    // select that group again.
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
    if (!m_preferences) return defaultValue;
    // Although the method is const, it changes the current group of the shared preferences object
    // and does not restore it.
    m_preferences->SetGroup(group);
    return KeyValue(ReadKey(key, SV::String()), defaultValue);
}

DPoint XApp::ReadKey(const SV::String& group, const SV::String& key,
                     const DPoint& defaultValue) const
{
    if (!m_preferences) return defaultValue;
    m_preferences->SetGroup(group);
    return KeyValue(ReadKey(key, SV::String()), defaultValue);
}

// --- The application's settings -------------------------------------------

void XApp::LoadConfig()
{
    SetGroup(kAppGroup);
    // Each member is passed as its own default, so a key missing from the file leaves the present
    // path or filter unchanged.
    m_openPath = ReadKey("OpenPath", m_openPath);
    m_openFilter = ReadKey("OpenFilter", m_openFilter);
    m_saveAsPath = ReadKey("SaveAsPath", m_saveAsPath);
    m_saveAsFilter = ReadKey("SaveAsFilter", m_saveAsFilter);
    m_importPath = ReadKey("ImportPath", m_importPath);
    m_importFilter = ReadKey("ImportFilter", m_importFilter);
    m_exportPath = ReadKey("ExportPath", m_exportPath);
    m_exportFilter = ReadKey("ExportFilter", m_exportFilter);

    // The timer is stopped before its interval is replaced and is started again below only if
    // autosave turns out to be on. Loading a second time therefore cannot leave an old interval
    // running.
    m_autoSaveTimer.Stop();
    // The shortest interval is a setting of its own (tests and trials set
    // it short); it is never written back.
    const SV::String minimumText = ReadKey("AutoSaveMinimum", SV::String());
    m_autoSaveMinimum = minimumText.IsEmpty()
                            ? kMinAutoSaveTimeOut
                            : std::max(kLeastAutoSaveMinimum, TimeOutMilliseconds(minimumText));
    // Both keys are read as text because an absent key has to be told apart from a stored 0. Only
    // when both are empty does the new-installation rule apply.
    const SV::String timeOutText = ReadKey("AutoSaveTimeOut", SV::String());
    const SV::String autoSaveText = ReadKey("AutoSave", SV::String());
    const bool neverStored = timeOutText.IsEmpty() && autoSaveText.IsEmpty();
    // With neither key the interval is 300000. With AutoSave "1" but no time-out it is the
    // minimum, normally 60000, which just passes the test below. With a time-out of "30000" it is
    // 30000, and autosave stays off.
    const uint32_t timeOut = neverStored             ? kNewInstallationAutoSaveTimeOut
                             : timeOutText.IsEmpty() ? m_autoSaveMinimum
                                                     : TimeOutMilliseconds(timeOutText);
    // The interval is set even if autosave stays off, since SaveConfig takes the value it writes
    // from the timer.
    m_autoSaveTimer.SetTimeout(timeOut);
    // Autosave runs only with an interval of at least the minimum (a
    // minute); a shorter one leaves it off even when the key says on.
    m_autoSaveOn = (neverStored || autoSaveText.ToLong() != 0) && timeOut >= m_autoSaveMinimum;
    if (m_autoSaveOn) m_autoSaveTimer.Start();

    XPalette::SetXOrDrag(ReadKey("XOrDrag", SV::String("0")).ToLong() != 0);

    if (XPen::IsInitialised()) {
        // The vector is built from the current pens, takes in the stored colours, and only ToXPen
        // hands the result back to the pens. This needs initialised pens, hence the test.
        ColorExVectorEx colors(XPen::GetPens(XPEN_DEFAULT_0), kOverlayPenCount);
        colors.ReadKeys(this, kOverlayColors);
        colors.ToXPen();
    }

    if (m_recentFiles) {
        // The list needs its file and group before HasValidCfg is asked. The menus are filled even
        // when nothing could be read, so they match the list as it stands.
        m_recentFiles->SetConfig(m_preferences);
        m_recentFiles->SetConfigGroup(kAppGroup);
        if (m_recentFiles->HasValidCfg()) m_recentFiles->ReadConfig();
        ShowRecentFiles(*m_recentFiles, m_mainMenu, m_initMenu);
    }

    if (m_preferences) {
        // DefaultParameter gets the preferences object itself and works in its current group, so
        // "Setting" must be selected immediately before the call.
        m_preferences->SetGroup(kSettingGroup);
        DefaultParameter::LoadConfig(*m_preferences);
    }
}

void XApp::SaveConfig()
{
    if (!m_preferences) return;
    // The plain WriteKey calls that follow name no group and depend on this selection. Keys whose
    // text has not changed are not written again.
    SetGroup(kAppGroup);
    WriteKey("OpenPath", m_openPath);
    WriteKey("OpenFilter", m_openFilter);
    WriteKey("SaveAsPath", m_saveAsPath);
    WriteKey("SaveAsFilter", m_saveAsFilter);
    WriteKey("ImportPath", m_importPath);
    WriteKey("ImportFilter", m_importFilter);
    WriteKey("ExportPath", m_exportPath);
    WriteKey("ExportFilter", m_exportFilter);
    // Writing "0" as well as "1" matters: once the key exists, LoadConfig no longer treats the
    // file as new, so autosave that was off stays off at the next start.
    WriteKey("AutoSave", SV::String(m_autoSaveOn ? "1" : "0"));
    // The time-out is written as a decimal text, 300000 as "300000.000000000000", and
    // TimeOutMilliseconds cuts it back to 300000 on loading.
    WriteKey("AutoSaveTimeOut", static_cast<double>(m_autoSaveTimer.GetTimeout()));
    WriteKey("XOrDrag", SV::String(XPalette::isXOrDrag() ? "1" : "0"));

    if (XPen::IsInitialised())
        ColorExVectorEx(XPen::GetPens(XPEN_DEFAULT_0), kOverlayPenCount)
            .WriteKeys(this, kOverlayColors);

    if (m_recentFiles && m_recentFiles->HasValidCfg()) m_recentFiles->WriteConfig();

    m_preferences->SetGroup(kSettingGroup);
    DefaultParameter::SaveConfig(*m_preferences);
}

// --- Configuration of one evaluation --------------------------------------

namespace {
// Documents, controls, other extensions.
std::array<const XAppExtList*, 3> ConfigOrder(const XApp& app)
{
    // Any of the three lists may be null, so callers test each pointer before using it.
    return {app.GetXDocList(), app.GetXCtlList(), app.GetXExtList()};
}
} // namespace

void XApp::LoadConfig(XData& data, short access)
{
    for (const XAppExtList* list : ConfigOrder(*this))
        if (list) list->LoadConfigAll(data, access);

    if (m_preferences) {
        m_preferences->SetGroup(kSettingGroup);
        // The loop runs over its own pool object, so SetParameterSet can change the evaluation's
        // sets without disturbing the iteration.
        const ParameterPool pool = data.GetParameterPool();
        for (const ParameterSet& set : pool) {
            const SV::String name = set.GetName();
            // The key is the set's name and its value names the setting to load. If the key is
            // absent, the name of the set's present descriptor is used instead.
            const SV::String setting =
                m_preferences->ReadKey(name, set.GetUniqueDescriptor().GetDescriptorName());
            // Reading goes into a copy, and the evaluation receives it only when Read reports
            // success with 0.
            ParameterSet read = set;
            // A setting that cannot be read leaves the evaluation's set as it was.
            if (ParameterSetFile(m_configPath, name).Read(setting, read) == 0)
                data.SetParameterSet(read);
        }
    }

    // Sent last, so that receivers find the extension configurations and the parameter sets
    // already in place. It is sent without a preferences file too.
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
    if (m_preferences) {
        m_preferences->SetGroup(kSettingGroup);
        // Only the name of each set's descriptor is stored here, not the parameter values;
        // LoadConfig uses that name to find the setting again.
        for (const ParameterSet& set : pool)
            m_preferences->WriteKey(set.GetName(), set.GetUniqueDescriptor().GetDescriptorName());
    }
    // Only the pool part of the defaults is assigned, so the rest of the DefaultParameter object
    // keeps its state. This happens even without a preferences file.
    if (DefaultParameter* defaults = DefaultParameter::Instance())
        static_cast<ParameterPool&>(*defaults) = pool;

    SetStatusText(SV::String("Configuration from ") + data.GetName() + " saved in " +
                  GetPreferencesName());
}

void XApp::LoadConfig(short xid, XData& data, short access)
{
    // Only the document with this id takes part; parameter sets, messages and status text are not
    // touched. If there is no document list or no such id, nothing happens.
    if (XAppExtension* document = m_documents ? m_documents->XExtAtXId(xid) : nullptr)
        document->LoadConfig(data, access);
}

void XApp::SaveConfig(short xid, const XData& data, short access)
{
    if (XAppExtension* document = m_documents ? m_documents->XExtAtXId(xid) : nullptr)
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
        // An open path is remembered only together with a filter. A call with an empty filter
        // keeps the earlier pair, yet the file can still enter the recent list.
        if (remember && !filter.IsEmpty()) {
            m_openPath = path;
            m_openFilter = filter;
        }
        addToRecent = true;
        break;
    case USEDPATH_SAVEAS:
    case USEDPATH_SAVEAS_DATA:
        if (remember) {
            // Save As keeps what XGetPath returns for the path, whereas the other kinds keep the
            // path as passed. The recent list below still receives the full argument.
            m_saveAsPath = XGetPath(path);
            m_saveAsFilter = filter;
        }
        addToRecent = true;
        break;
    // Imported and exported files never enter the recent list, even if the caller sets that flag.
    case USEDPATH_IMPORT:
        if (remember) {
            m_importPath = path;
            m_importFilter = filter;
        }
        break;
    case USEDPATH_EXPORT:
        if (remember) {
            m_exportPath = path;
            m_exportFilter = filter;
        }
        break;
    default:
        break;
    }
    if (addToRecent && (flags & kAddToRecentFiles) && m_recentFiles) {
        m_recentFiles->FileWasUsed(path);
        ShowRecentFiles(*m_recentFiles, m_mainMenu, m_initMenu);
        // The menus have just been refilled from the list, so its change mark is cleared
        // afterwards.
        m_recentFiles->SetFlag(MostRecentUsedList::MRU_CHANGED, false);
    }
}

bool XApp::GetLastUsedPath(SV::String& path, SV::String& filter, USEDPATHFOR kind) const
{
    switch (static_cast<int>(kind)) {
    case USEDPATH_OPEN:
        path = m_openPath;
        filter = m_openFilter;
        return true;
    case USEDPATH_SAVEAS:
    case USEDPATH_SAVEAS_DATA:
        path = m_saveAsPath;
        filter = m_saveAsFilter;
        return true;
    case USEDPATH_IMPORT:
        path = m_importPath;
        filter = m_importFilter;
        return true;
    case USEDPATH_EXPORT:
        path = m_exportPath;
        filter = m_exportFilter;
        return true;
    default:
        // For an unknown kind, path and filter keep the caller's values. True only means that the
        // kind is known; the texts returned may be empty.
        return false;
    }
}
