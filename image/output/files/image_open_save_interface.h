#pragma once
// The open/save interface of the single grey image study: the image document
// makes it when its module starts and hands it to the application. It
// supplies the open dialog (evaluation files, the image formats of the
// document, all files, backups; several files at once), the "Save As"
// dialog (an evaluation together with its image, or the image alone), the
// "Save Evaluation As" dialog, and the check that an evaluation file being
// opened belongs to the single grey image document.
//
// This platform's file dialog asks nothing about a chosen file that exists
// already, so the save dialogs' overwrite questions look at every file a
// save will write, the chosen one included.

#include "framework/files/open_save_xdata_interface.h"
#include "gui/x_file_dialog.h"
#include "platform/sv/sv_string.h"

class XData;
class XDocument;

namespace SV {
class Window;
}

class ImageOpenSaveInterface : public OpenSaveXDataInterface
{
public:
    // The evaluation file types.
    static constexpr const char* DATA_FILTER = "VEXA Data Format";
    static constexpr const char* DATA_PATTERN = "*.vdx";
    static constexpr const char* DATA_TYPE = "VVDX";
    static constexpr const char* DATA_EXT = "vdx";
    static constexpr const char* BACKUP_FILTER = "VEXA Backup Files";
    static constexpr const char* BACKUP_PATTERN = "*.vd~";
    static constexpr const char* BACKUP_TYPE = "VVD_";
    static constexpr const char* BACKUP_EXT = "vd~";
    static constexpr const char* ALL_FILTER = "All Files (*.*)";
    static constexpr const char* ALL_PATTERN = "*.*";

    // The open dialog: several files; evaluation files, the filters of the
    // document with the given id, all files, backups; the last used open
    // path and filter.
    class DlgOpen : public MultiFileDialog
    {
    public:
        DlgOpen(SV::Window* parent, short documentXId);
        DlgOpen(const DlgOpen&) = default;
        DlgOpen& operator=(const DlgOpen&) = default;
    };

    // "Save As": the evaluation with its image (evaluation filter) or the
    // image alone in an image format (IsExportRaw).
    class DlgSaveAs : public XFileDialog
    {
    public:
        DlgSaveAs(SV::Window* parent, XData* data);

        long OK() override;
        // Follows the chosen filter with the default extension.
        int32_t FilterSelectHdl(void*);

        SV::String GetRawPath() const { return rawPath_; }
        SV::String GetDataPath() const { return dataPath_; }
        SV::String GetRawFormat() const { return rawFormat_; }
        bool IsExportRaw() const { return dataPath_.IsEmpty(); }
        XDocument* GetMasterDoc() const { return masterDoc_; }

    private:
        SV::String title_;
        XDocument* masterDoc_ = nullptr;
        XData* xdata_ = nullptr;
        SV::String rawPath_;
        SV::String dataPath_;
        SV::String rawFormat_;
    };

    // "Save Evaluation As: " + the evaluation's file name.
    class DlgSaveEvaluationAs : public XFileDialog
    {
    public:
        DlgSaveEvaluationAs(SV::Window* parent, XData* data);
        long OK() override;
        // The chosen name with the evaluation extension.
        SV::String GetEvaluationPath() const;

    private:
        XData* xdata_ = nullptr;
    };

    ImageOpenSaveInterface(const DynamicLibrary& library, short documentXId);
    ~ImageOpenSaveInterface() override;

    // Opens every chosen file into its own evaluation; always false.
    bool Open() override;
    bool OpenOneFile(const SV::String& file, const SV::String& filter,
                     unsigned short access) override;
    bool SaveAs(XData& data) override;
    bool SaveEvaluationAs(XData& data) override;
    bool SaveEvaluation(XData& data) override;
    // 2 when the user declines a new evaluation, 3 for an evaluation of
    // another image document, 17 without the grey image document; errors of
    // the information block, the GxP check and the study are passed on.
    XERROR LoadEvaluation(XData* data, const SV::String& file, unsigned short studyId,
                          unsigned flags) override;
    XERROR Load(const SV::String& file, const SV::String& filter, unsigned short access,
                unsigned short studyId, unsigned flags) override;

    short GetDocumentXId() const { return documentXId_; }

    // The name an evaluation is saved under: the chosen one with the
    // evaluation extension in place of any other ("plate.tif" gives
    // "plate.vdx").
    static SV::String EvaluationPathOf(const SV::String& chosen);

    // The message refusing an evaluation made by another master document.
    static SV::String OtherMasterText(short masterId);

private:
    short documentXId_;
};
