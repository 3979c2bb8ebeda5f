#pragma once
// One open evaluation: the information that describes its file, the studies
// that wrote it, its undo history and one part per taking-part extension.
// It is the root object of the evaluation file: an information block, then
// one block per study; blocks of studies this program does not load are
// copied unread when the file is saved again.

#include "base/param/parameter_pool.h"
#include "base/persist/load_data.h"
#include "base/time_stamp.h"
#include "base/time_stamp_loadable.h"
#include "framework/app/x_app_types.h"
#include "framework/data/study.h"
#include "framework/data/x_command.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

class AuditTrailInfo;
class ParameterSet;
class PropertyList;
class Study;
class XApp;
class XAppExtList;
class XDocData;
class XDocWin;
class XEditor;
class XFileDialog;
struct XWindowPos;

namespace SV {
class Dialog;
class Window;
} // namespace SV

class XData : public SV::LinkHdl, public XLoadData
{
public:
    enum : uint32_t
    {
        FLAG_NEW = 0x01,
        FLAG_NEWMASTER = 0x02,
        FLAG_DIRTY = 0x04,
        FLAG_CHANGED = 0x08,
        FLAG_LOADED = 0x10,
        FLAG_SIGNED = 0x20,
        FLAG_VERIFIED = 0x40,
    };

    // Kinds of properties an evaluation lists (AddProperties).
    enum PROPERTY : int
    {
        PROP_SUMMARY = 0,
        PROP_IMAGE = 1,
        PROP_EXPOSURE = 2,
        PROP_SIGNATURE = 3,
        PROP_AUDITTRAIL = 4,
        PROP_PRINT = 6,
        PROP_EXPORT = 7,
        PROP_CALIBRATION = 8,
    };

    // A detached evaluation: no application, no temporary file.
    XData();
    // The application's evaluation: new data with the current software
    // title and its own empty temporary file in the user's temporary folder;
    // `noName`: created without a file name.
    XData(XApp* app, int channels, bool noName);
    XData(const XData&) = delete;
    XData& operator=(const XData&) = delete;
    ~XData() override;

    // The evaluation file: information block (tag 1) and the current study's
    // block under its load tag.
    void Registrate(XLoadList* list, short access, void* user) override;

    UndoBuffer& GetUndoBuffer() { return undo_; }
    StudyInfoList& GetStudyInfo() { return studyInfo_; }
    const StudyInfoList& GetStudyInfo() const { return studyInfo_; }

    // The extension lists whose parts make up the study block (documents,
    // controls, other extensions) and the application's active study; given
    // by the application.
    void SetExtensionLists(const XAppExtList* docs, const XAppExtList* ctls,
                           const XAppExtList* exts);
    void SetActiveStudy(const Study* study) { activeStudy_ = study; }

    bool HasDocData(short xid) const { return GetDocData(xid) != nullptr; }
    XDocData* GetDocData(short xid) const;
    // Takes ownership; a part of an XId already present replaces it. With
    // `master` the part's XId becomes the master id. The part receives every
    // parameter set of the pool.
    void AddDocData(XDocData* part, bool master = false);
    // The part's payload, null without a part.
    void* GetData(short xid) const;
    bool HasData(short xid) const;
    void DeleteData(short xid);
    const std::vector<XDocData*>& GetDocDataList() const { return parts_; }

    // Initialises every part and then the evaluation itself: new data (0)
    // and data from a file (1, 6) start clean.
    void InitData(INITDATA_ACCESS access);
    void ImportData(const XData& other);
    // Makes the study current: its entry in the study record (added when
    // missing) becomes the active entry.
    void ApplyStudy(const Study* study);
    // True when a part wrote the trail text of the change.
    bool TrailChanges(AuditTrailInfo& info, SV::Window* parent);
    void AddProperties(PropertyList& list, PROPERTY kind) const;
    ParameterSet GetParameterSet(const SV::String& name) const;
    void SetParameterSet(const ParameterSet& set);
    ParameterPool& GetParameterPool() { return pool_; }

    XParam CmdToXId(short xid, int cmd, XParam param);
    XParam MsgToXId(short xid, short from, int msg, XParam param);

    // --- Windows --------------------------------------------------------
    // Registers the window under the XId; a window already registered for
    // that XId is returned instead and `window` is not registered.
    XDocWin* SetWindow(short xid, XDocWin* window, bool master);
    XDocWin* GetDocWindow(short xid) const;
    const XDocWin* GetWindow(short xid) const { return GetDocWindow(xid); }
    XEditor* GetXEditor(short xid) const;
    bool HasWindow(short xid) const { return GetDocWindow(xid) != nullptr; }
    bool IsVisible(short xid) const;
    const std::vector<XDocWin*>& GetWindowList() const { return windows_; }
    // The window becomes the top one (z-order 0), those above it move down.
    void ZOrder(short xid);
    void InvalidateWindow(short xid);
    void InvalidateAll();
    void UpdateWindow(short xid);
    void UpdateAll();
    void PaintWindowOverlays(short xid);
    // Restores a minimized window, brings any other to the top; false
    // without the window.
    bool ShowWindow(short xid);
    void ShowAll();
    bool HideWindow(short xid);
    void HideAll();
    // Mask 0x1 restores minimized windows, 0x2 maximized ones.
    void RestoreAll(unsigned short mask);
    void SaveWindowPos();
    void RestoreWindowPos();
    // Remembers the place of one window (closing it, saving all).
    void SaveWindowPos(const XDocWin* window);
    // Applies the remembered (or the control's default) place and shows it.
    void RestoreWindowPos(XDocWin* window);
    const std::vector<XWindowPos*>& GetWindowPositions() const { return positions_; }
    // The master window asks the application and, when allowed, deletes the
    // evaluation (true). Another window is remembered, closed and removed.
    bool Close(XDocWin* window);
    void CloseAllWindow(bool withMaster);
    void SetTitle(XFileDialog* dialog, bool raw) const;
    void InitDialog(SV::Dialog& dialog, unsigned short flags) const;

    // Reads the information block (and the old one-dimensional marker) of
    // an evaluation file; the file's access error or the container's error.
    XERROR LoadInfo(const SV::String& file);
    // Writes the information block alone, without the study record.
    XERROR WriteInfo(const SV::String& file);
    // Reads only the block under `tag` as this evaluation's study block.
    XERROR LoadData(const SV::String& file, unsigned short tag);
    // Keeps the evaluation file open with the given share mode (0: the
    // stored one) so that no other program can change it; 1 means unlocked.
    XERROR LockDataFile(unsigned short access);
    XERROR UnlockDataFile();
    unsigned short GetFileAccess() const { return fileAccess_; }
    bool HasFileAccess(unsigned short mask) const { return (fileAccess_ & mask) != 0; }
    // A GxP evaluation becomes new data; the study record is emptied and
    // every part resets.
    void ResetData();
    // Ends the evaluation's content: the undo history, and every part but
    // the master's with its parameters. With `withMaster` the master part
    // goes too; without it, the master part stays and the study record keeps
    // only its active entry.
    void CloseAll(bool withMaster);
    // Destroys a part that is not the master's; false otherwise.
    bool Close(XDocData* part);

    const SV::String& GetTempName() const { return tempName_; }
    XApp* GetApp() const { return app_; }
    bool IsNewMaster() const { return (flags_ & FLAG_NEWMASTER) != 0; }
    const SV::String& GetFullName() const { return fullName_; }
    void SetFullName(const SV::String& name) { fullName_ = name; }
    // The file name of the full name without its folder.
    SV::String GetName() const;
    // The full name becomes `name`; the window titles follow.
    void SetDataName(const SV::String& name);
    void SetRawDataName(const SV::String& name, bool updateWindow);
    SV::String GetSoftwareTitleWithVersion() const;
    bool IsSigned() const { return (flags_ & FLAG_SIGNED) != 0; }
    void SetIsSigned(bool on) { SetFlag(FLAG_SIGNED, on); }
    bool IsVerified() const { return (flags_ & FLAG_VERIFIED) != 0; }
    void SetIsVerified(bool on) { SetFlag(FLAG_VERIFIED, on); }
    void SetNewData() { flags_ |= FLAG_NEW; }
    void ClearNewMaster() { flags_ &= ~FLAG_NEWMASTER; }
    void ClearLoaded() { flags_ &= ~FLAG_LOADED; }
    bool HasChangedSinceTemp() const { return (flags_ & FLAG_CHANGED) != 0; }
    void ClearChangedSinceTemp() { flags_ &= ~FLAG_CHANGED; }
    uint32_t GetFlags() const { return flags_; }
    bool IsMaster(short xid) const { return masterId_ == xid; }
    bool IsMaster(const XDocWin* window) const;
    // GxP state of the active study entry (flag bits 0x7, 0xF, 0x2007).
    bool IsGlp() const;
    bool CheckQRL() const { return studyInfo_.CheckQRL(); }
    bool ApplyMasterNameTable() const { return studyInfo_.ApplyMasterNameTable(); }
    int32_t GetStudyVersion() const { return studyInfo_.GetVersionLong(); }
    // A never-saved evaluation with at most one part leaves GxP (bit 0x2 of
    // its active study entry); false for any other.
    bool ClearGlp();
    void SaveLastChanged() { savedLastChanged_ = lastChanged_; }
    void RestoreLastChanged() { lastChanged_ = savedLastChanged_; }
    void SetLastChanged(const TimeStamp& stamp) { lastChanged_ = stamp; }
    const TimeStamp& GetSavedLastChanged() const { return savedLastChanged_; }

    bool IsLoaded() const { return (flags_ & FLAG_LOADED) != 0; }
    void ClearNew() { flags_ &= ~(FLAG_NEW | FLAG_NEWMASTER); }
    bool IsNewData() const { return (flags_ & FLAG_NEW) != 0; }
    // Last changed now, by the logged-in user; changed since the last
    // temporary copy.
    void SetChanged();
    void SetDirty()
    {
        flags_ |= FLAG_DIRTY;
        SetChanged();
    }
    bool IsDirty() const;

    const SV::String& GetDescription() const { return description_; }
    // Stores a different text and marks the evaluation changed; an equal
    // text changes nothing. Returns the previous description.
    SV::String ChangeDescription(const SV::String& text)
    {
        SV::String previous = description_;
        if (!(text == description_)) {
            SetDirty();
            description_ = text;
        }
        return previous;
    }
    void ClearDirty();
    const SV::String& GetRawDataName() const { return rawDataName_; }
    void SetRawDataName(const SV::String& name) { rawDataName_ = name; }
    const SV::String& GetSoftwareTitle() const { return softwareTitle_; }
    int32_t GetSoftwareVersionLong() const { return softwareVersion_; }
    const SV::String& GetRawDataFormat() const { return rawDataFormat_; }
    void SetRawDataFormat(const SV::String& format) { rawDataFormat_ = format; }
    const SV::String& GetRawDataDigest() const { return rawDataDigest_; }
    void SetRawDataDigest(const SV::String& digest) { rawDataDigest_ = digest; }
    const TimeStamp& GetRawDataTimeStamp() const { return rawDataTimeStamp_; }
    void SetRawDataTimeStamp(const TimeStamp& stamp) { rawDataTimeStamp_ = stamp; }
    const SV::String& GetUserFullName() const { return userFullName_; }
    const SV::String& GetUserId() const { return userId_; }
    short GetMasterId() const { return masterId_; }
    // Returns the previous master id.
    short SetMasterId(short id)
    {
        short previous = masterId_;
        masterId_ = id;
        return previous;
    }
    void SetChannelCount(unsigned short count) { channels_ = count; }
    unsigned short GetChannelCount() const { return channels_; }
    const TimeStamp& GetLastChanged() const { return lastChanged_; }

private:
    void SetFlag(uint32_t flag, bool on) { flags_ = on ? (flags_ | flag) : (flags_ & ~flag); }
    void ApplyPosition(XDocWin* window, const XWindowPos& position) const;
    void RegistrateInfo(XLoadList* list, short access, void* user);
    void RegistrateStudy(XLoadList* list, short access, void* user);
    // Unrecognised entries of the study block other than those known to be
    // obsolete: the user is warned once that data was ignored.
    bool HasIgnoredEntries(const XLoadList& list) const;
    void WarnIgnoredEntries(const XLoadList* list) const;

    SV::String fullName_;
    TimeStamp lastChanged_{SV::Date(0), SV::Time(0), TimeZone(0)};
    SV::String rawDataName_;
    SV::String rawDataFormat_;
    TimeStamp rawDataTimeStamp_;
    SV::String rawDataDigest_;
    short masterId_ = -1;
    unsigned short channels_ = 1;
    SV::String userFullName_;
    SV::String userId_;
    SV::String description_;
    SV::String softwareTitle_;
    int32_t softwareVersion_ = 0;
    ParameterPool pool_;
    StudyInfoList studyInfo_;
    UndoBuffer undo_{10};
    TimeStampOldLoadable savedLastChanged_;
    std::vector<XDocData*> parts_;
    std::vector<XDocWin*> windows_;
    std::vector<XWindowPos*> positions_;
    uint32_t flags_ = FLAG_NEW;
    const XAppExtList* lists_[3] = {};
    SV::String tempName_;
    XApp* app_ = nullptr;
    int lockHandle_ = -1;
    unsigned short fileAccess_ = 0x203;
    const Study* activeStudy_ = nullptr;
};
