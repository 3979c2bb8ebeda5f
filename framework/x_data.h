#pragma once
// One open evaluation: the information that describes its file, the studies
// that wrote it, its undo history and one part per taking-part extension.
// It is the root object of the evaluation file: an information block, then
// one block per study; blocks of studies this program does not load are
// copied unread when the file is saved again.

#include "base/param/parameter_pool.h"
#include "base/persist/load_data.h"
#include "base/time_stamp_loadable.h"
#include "framework/study.h"
#include "framework/x_command.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

class Study;
class XApp;
class XAppExtList;
class XDocData;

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
    // Takes ownership; a part of an XId already present replaces it.
    void AddDocData(XDocData* part);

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

    bool IsLoaded() const { return (flags_ & FLAG_LOADED) != 0; }
    void ClearNew() { flags_ &= ~(FLAG_NEW | FLAG_NEWMASTER); }
    bool IsNewData() const { return (flags_ & FLAG_NEW) != 0; }
    void SetChanged() { flags_ |= FLAG_CHANGED; }
    void SetDirty() { flags_ |= FLAG_DIRTY | FLAG_CHANGED; }
    bool IsDirty() const;

    const SV::String& GetDescription() const { return description_; }
    // Stores a different text and marks the evaluation changed; an equal
    // text changes nothing. Returns the previous description.
    SV::String ChangeDescription(const SV::String& text)
    {
        SV::String previous = description_;
        if (!(text == description_)) {
            description_ = text;
            SetDirty();
        }
        return previous;
    }
    void ClearDirty();
    const SV::String& GetRawDataName() const { return rawDataName_; }
    void SetRawDataName(const SV::String& name) { rawDataName_ = name; }
    const SV::String& GetSoftwareTitle() const { return softwareTitle_; }
    int32_t GetSoftwareVersionLong() const { return softwareVersion_; }
    short GetMasterId() const { return masterId_; }
    void SetMasterId(short id) { masterId_ = id; }
    unsigned short GetChannelCount() const { return channels_; }
    const TimeStamp& GetLastChanged() const { return lastChanged_; }

private:
    void RegistrateInfo(XLoadList* list, short access, void* user);
    void RegistrateStudy(XLoadList* list, short access, void* user);
    // Unrecognised entries of the study block other than those known to be
    // obsolete: the user is warned once that data was ignored.
    bool HasIgnoredEntries(const XLoadList& list) const;
    void WarnIgnoredEntries(const XLoadList* list) const;

    SV::String fullName_;
    TimeStamp lastChanged_;
    SV::String rawDataName_;
    SV::String rawDataFormat_;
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
    uint32_t flags_ = FLAG_NEW;
    const XAppExtList* lists_[3] = {};
    SV::String tempName_;
    XApp* app_ = nullptr;
    int lockHandle_ = -1;
    unsigned short fileAccess_ = 0x203;
    const Study* activeStudy_ = nullptr;
};
