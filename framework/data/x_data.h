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
class XLoader;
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

    UndoBuffer& GetUndoBuffer() { return m_undo; }
    StudyInfoList& GetStudyInfo() { return m_studyInfo; }
    const StudyInfoList& GetStudyInfo() const { return m_studyInfo; }

    // The extension lists whose parts make up the study block (documents,
    // controls, other extensions) and the application's active study; given
    // by the application.
    void SetExtensionLists(const XAppExtList* docs, const XAppExtList* ctls,
                           const XAppExtList* exts);
    void SetActiveStudy(const Study* study) { m_activeStudy = study; }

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
    const std::vector<XDocData*>& GetDocDataList() const { return m_parts; }

    // Initialises every part and then the evaluation itself: new data (0)
    // and data from a file (1, 6) start clean.
    void InitData(INITDATA_ACCESS access);
    // What an evaluation read from its file keeps while its parts are set
    // up for it (XApp::InitData): its operator and whether it changed since
    // its last temporary copy. What the parts do then is no change of the
    // user's; the last-changed stamp comes back through InitData itself.
    struct FileState
    {
        SV::String userFullName;
        SV::String userId;
        bool changedSinceTemp = false;
    };
    FileState GetFileState() const
    {
        return FileState{m_userFullName, m_userId, HasChangedSinceTemp()};
    }
    void RestoreFileState(const FileState& state)
    {
        m_userFullName = state.userFullName;
        m_userId = state.userId;
        SetFlag(FLAG_CHANGED, state.changedSinceTemp);
    }
    // While the evaluation is read from a file (XApp::LoadXData) what a part
    // does to what it reads is no change: XDocData::SetDirty leaves the
    // evaluation's changed state and operator alone, for every part alike.
    class ReadingScope
    {
    public:
        explicit ReadingScope(XData& data) : m_data(data) { ++m_data.m_reading; }
        ~ReadingScope() { --m_data.m_reading; }
        ReadingScope(const ReadingScope&) = delete;
        ReadingScope& operator=(const ReadingScope&) = delete;

    private:
        XData& m_data;
    };
    bool IsReading() const { return m_reading > 0; }
    // Whether InitData ran on the evaluation (a document that makes a new
    // evaluation initialises it once, itself or through its base).
    bool IsInitialised() const { return m_initialised; }
    void ImportData(const XData& other);
    // Makes the study current: its entry in the study record (added when
    // missing) becomes the active entry.
    void ApplyStudy(const Study* study);
    // True when a part wrote the trail text of the change.
    bool TrailChanges(AuditTrailInfo& info, SV::Window* parent);
    // Once the loader writing the evaluation (a save or the autosave) has
    // written every part, before it signs the file: every part may bind what
    // it writes to the content as written (XDocData::ContentWritten); the
    // first error, with the loader's error set.
    XERROR ContentWritten(XLoader& loader);
    // Tells every part that the loader writing the evaluation to `file`
    // (saving or the autosave) has closed it with that result
    // (XDocData::FileWritten).
    void FileWritten(const SV::String& file, XERROR result);
    void AddProperties(PropertyList& list, PROPERTY kind) const;
    // What an evaluation without a signature is told by, at its opening and
    // in its information.
    static constexpr const char* NOT_SIGNED_TEXT =
        "The evaluation is not signed: changes made to it outside the program cannot be "
        "detected.";
    // The same told of a named evaluation file, the name on a line of its
    // own after "The evaluation".
    static SV::String NotSignedText(const SV::String& file);
    // The state of the evaluation's own signature as the properties show it:
    // "not saved", "modified", "not present", "verified" or "violated".
    const char* GetSignatureState() const;
    ParameterSet GetParameterSet(const SV::String& name) const;
    void SetParameterSet(const ParameterSet& set);
    ParameterPool& GetParameterPool() { return m_pool; }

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
    const std::vector<XDocWin*>& GetWindowList() const { return m_windows; }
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
    const std::vector<XWindowPos*>& GetWindowPositions() const { return m_positions; }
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
    unsigned short GetFileAccess() const { return m_fileAccess; }
    bool HasFileAccess(unsigned short mask) const { return (m_fileAccess & mask) != 0; }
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

    const SV::String& GetTempName() const { return m_tempName; }
    // What an autosave copy keeps of the evaluation it was made of, so that
    // a recovered copy opens as that evaluation: its file (for one never
    // saved, the image it was made from) and its new, new-image, signed and
    // verified flags. Read from a copy's information block; `present` is
    // false for a file that is not such a copy.
    struct CopyOrigin
    {
        SV::String fullName;
        uint32_t flags = 0;
        bool present = false;
    };
    const CopyOrigin& GetCopyOrigin() const { return m_copyOrigin; }
    // This evaluation, just opened from the autosave copy `copy`, becomes
    // the evaluation the copy was made of: its name and state come back,
    // it counts as changed (the copy holds what was never saved), and the
    // copy stays as its temporary copy until the evaluation is saved or
    // closed. An evaluation file that can no longer be locked for writing
    // (gone, moved, opened elsewhere) makes it new data, saved under a name.
    void TakeOverCopy(const SV::String& copy);
    // After a save: the temporary copy holds nothing the file does not and
    // is deleted; the next change is copied again.
    void DropTempCopy();
    // The temporary copy is held open, others denied writing, while this
    // evaluation lives: a program started beside this one (another session
    // of the user) sees that it is in use and neither offers nor deletes
    // it. Released around every write of the copy and when it goes.
    void HoldTempCopy();
    void ReleaseTempCopy();
    XApp* GetApp() const { return app_; }
    bool IsNewMaster() const { return (m_flags & FLAG_NEWMASTER) != 0; }
    const SV::String& GetFullName() const { return m_fullName; }
    void SetFullName(const SV::String& name) { m_fullName = name; }
    // The file name of the full name without its folder.
    SV::String GetName() const;
    // The full name becomes `name`; the window titles follow.
    void SetDataName(const SV::String& name);
    void SetRawDataName(const SV::String& name, bool updateWindow);
    SV::String GetSoftwareTitleWithVersion() const;
    bool IsSigned() const { return (m_flags & FLAG_SIGNED) != 0; }
    void SetIsSigned(bool on) { SetFlag(FLAG_SIGNED, on); }
    bool IsVerified() const { return (m_flags & FLAG_VERIFIED) != 0; }
    void SetIsVerified(bool on) { SetFlag(FLAG_VERIFIED, on); }
    // The key whose signature the file verified with when it was read: a
    // user's login, SigningKeys::INSTALLATION for the installation's key,
    // empty when it was not verified.
    const SV::String& GetSignedBy() const { return m_signedBy; }
    void SetSignedBy(const SV::String& signer) { m_signedBy = signer; }
    // The key the save in progress signs with (the same values), known to
    // the parts while they are written.
    const SV::String& GetSigningBy() const { return m_signingBy; }
    void SetSigningBy(const SV::String& signer) { m_signingBy = signer; }
    // Whether a part asks for the signature of the logged-in user's own key
    // rather than the installation's (an evaluation under GxP rules).
    bool WantsUserSignature() const;
    void SetNewData() { m_flags |= FLAG_NEW; }
    void ClearNewMaster() { m_flags &= ~FLAG_NEWMASTER; }
    void ClearLoaded() { m_flags &= ~FLAG_LOADED; }
    bool HasChangedSinceTemp() const { return (m_flags & FLAG_CHANGED) != 0; }
    void ClearChangedSinceTemp() { m_flags &= ~FLAG_CHANGED; }
    uint32_t GetFlags() const { return m_flags; }
    bool IsMaster(short xid) const { return m_masterId == xid; }
    bool IsMaster(const XDocWin* window) const;
    // GxP state of the active study entry (flag bits 0x7, 0xF, 0x2007).
    bool IsGlp() const;
    bool CheckQRL() const { return m_studyInfo.CheckQRL(); }
    bool ApplyMasterNameTable() const { return m_studyInfo.ApplyMasterNameTable(); }
    int32_t GetStudyVersion() const { return m_studyInfo.GetVersionLong(); }
    // A never-saved evaluation with at most one part leaves GxP (bit 0x2 of
    // its active study entry); false for any other.
    bool ClearGlp();
    void SaveLastChanged() { m_savedLastChanged = m_lastChanged; }
    void RestoreLastChanged() { m_lastChanged = m_savedLastChanged; }
    void SetLastChanged(const TimeStamp& stamp) { m_lastChanged = stamp; }
    const TimeStamp& GetSavedLastChanged() const { return m_savedLastChanged; }

    bool IsLoaded() const { return (m_flags & FLAG_LOADED) != 0; }
    void ClearNew() { m_flags &= ~(FLAG_NEW | FLAG_NEWMASTER); }
    bool IsNewData() const { return (m_flags & FLAG_NEW) != 0; }
    // Last changed now, by the logged-in user; changed since the last
    // temporary copy.
    void SetChanged();
    void SetDirty()
    {
        m_flags |= FLAG_DIRTY;
        SetChanged();
    }
    bool IsDirty() const;

    const SV::String& GetDescription() const { return m_description; }
    // Stores a different text and marks the evaluation changed; an equal
    // text changes nothing. Returns the previous description.
    SV::String ChangeDescription(const SV::String& text)
    {
        SV::String previous = m_description;
        if (!(text == m_description)) {
            SetDirty();
            m_description = text;
        }
        return previous;
    }
    void ClearDirty();
    const SV::String& GetRawDataName() const { return m_rawDataName; }
    void SetRawDataName(const SV::String& name) { m_rawDataName = name; }
    const SV::String& GetSoftwareTitle() const { return m_softwareTitle; }
    int32_t GetSoftwareVersionLong() const { return m_softwareVersion; }
    const SV::String& GetRawDataFormat() const { return m_rawDataFormat; }
    void SetRawDataFormat(const SV::String& format) { m_rawDataFormat = format; }
    const SV::String& GetRawDataDigest() const { return m_rawDataDigest; }
    void SetRawDataDigest(const SV::String& digest) { m_rawDataDigest = digest; }
    const TimeStamp& GetRawDataTimeStamp() const { return m_rawDataTimeStamp; }
    void SetRawDataTimeStamp(const TimeStamp& stamp) { m_rawDataTimeStamp = stamp; }
    const SV::String& GetUserFullName() const { return m_userFullName; }
    const SV::String& GetUserId() const { return m_userId; }
    short GetMasterId() const { return m_masterId; }
    // Returns the previous master id.
    short SetMasterId(short id)
    {
        short previous = m_masterId;
        m_masterId = id;
        return previous;
    }
    void SetChannelCount(unsigned short count) { m_channels = count; }
    unsigned short GetChannelCount() const { return m_channels; }
    const TimeStamp& GetLastChanged() const { return m_lastChanged; }

private:
    void SetFlag(uint32_t flag, bool on) { m_flags = on ? (m_flags | flag) : (m_flags & ~flag); }
    void ApplyPosition(XDocWin* window, const XWindowPos& position) const;
    void RegistrateInfo(XLoadList* list, short access, void* user);
    void RegistrateStudy(XLoadList* list, short access, void* user);
    void RegistrateCopyOrigin(XLoadList* list, short access, void* user);
    // Unrecognised entries of the study block other than those known to be
    // obsolete: the user is warned once that data was ignored.
    bool HasIgnoredEntries(const XLoadList& list) const;
    // After a whole evaluation file was read with the block of load tag
    // `tag` as the current study's (-1: none): a top-level block that is no
    // study's of the evaluation, or no block of a study its list names, is
    // bad data (17).
    void CheckBlocks(const XLoadList& list, int tag) const;
    void WarnIgnoredEntries(const XLoadList* list) const;

    SV::String m_fullName;
    TimeStamp m_lastChanged{SV::Date(0), SV::Time(0), TimeZone(0)};
    SV::String m_rawDataName;
    SV::String m_rawDataFormat;
    TimeStamp m_rawDataTimeStamp;
    SV::String m_rawDataDigest;
    short m_masterId = -1;
    unsigned short m_channels = 1;
    SV::String m_userFullName;
    SV::String m_userId;
    SV::String m_description;
    SV::String m_softwareTitle;
    int32_t m_softwareVersion = 0;
    ParameterPool m_pool;
    StudyInfoList m_studyInfo;
    UndoBuffer m_undo{10};
    TimeStampOldLoadable m_savedLastChanged;
    std::vector<XDocData*> m_parts;
    std::vector<XDocWin*> m_windows;
    std::vector<XWindowPos*> m_positions;
    uint32_t m_flags = FLAG_NEW;
    bool m_initialised = false;
    int m_reading = 0;
    const XAppExtList* m_lists[3] = {};
    SV::String m_tempName;
    SV::String m_signedBy;
    SV::String m_signingBy;
    int m_tempHold = -1;
    CopyOrigin m_copyOrigin;
    XApp* app_ = nullptr;
    int m_lockHandle = -1;
    unsigned short m_fileAccess = 0x203;
    const Study* m_activeStudy = nullptr;
};
