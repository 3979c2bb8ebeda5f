#pragma once
// The interface through which the application opens files as evaluations,
// saves evaluations and their images, and imports and exports a document's
// data. An image document module derives from it (with its own file
// dialogs) and installs it in the application; this base holds everything
// that does not depend on a dialog.

#include "base/persist/dynamic_library.h"
#include "base/persist/xerror.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

class Study;
class XCommand;
class XData;
class XDocument;

class OpenSaveXDataInterface : public LoadableFromLibrary
{
public:
    enum : uint32_t
    {
        CAN_OPEN = 0x1,
        CAN_SAVEAS = 0x2,
        CAN_IMPORT = 0x4,
        CAN_EXPORT = 0x8,
        CAN_CUT = 0x10,
        CAN_INFO = 0x20,
    };

    // Loads the library and asks its factory (library file, argument) for
    // an interface; null when any of them is missing.
    static OpenSaveXDataInterface* Create(const SV::String& library, const char* argument,
                                          const char* factory);

    bool CanOpen() const { return (m_abilities & CAN_OPEN) != 0; }
    bool CanSaveAs() const { return (m_abilities & CAN_SAVEAS) != 0; }
    bool CanImport() const { return (m_abilities & CAN_IMPORT) != 0; }
    bool CanExport() const { return (m_abilities & CAN_EXPORT) != 0; }
    bool CanCut() const { return (m_abilities & CAN_CUT) != 0; }
    bool CanInfo() const { return (m_abilities & CAN_INFO) != 0; }
    uint32_t GetAbilities() const { return m_abilities; }

    virtual bool Open() = 0;
    virtual bool OpenOneFile(const SV::String& file, const SV::String& filter,
                             unsigned short access) = 0;
    virtual bool SaveAs(XData& data) = 0;
    virtual bool SaveEvaluationAs(XData& data) = 0;
    virtual bool SaveEvaluation(XData& data) = 0;
    virtual XERROR LoadEvaluation(XData* data, const SV::String& file, unsigned short studyId,
                                  unsigned flags) = 0;
    // Never-saved image: SaveAs; never-saved evaluation: SaveEvaluationAs;
    // unsigned evaluation: asks first; otherwise SaveEvaluation.
    virtual bool Save(XData& data);
    virtual XERROR Load(const SV::String& file, const SV::String& filter, unsigned short access,
                        unsigned short studyId, unsigned flags) = 0;
    virtual bool Import(XDocument* document, XData* data, XCommand* command);
    virtual bool Export(XDocument* document, XData* data, XCommand* command);

    // Brings the window of the evaluation open from this file, or of the
    // new evaluation open on this image, to the front; false when neither
    // is open.
    static bool ShowIfOpen(const SV::String& file);

    // Loads an image as the master of a new evaluation (flag bit 0: do not
    // offer existing evaluations of the image).
    XERROR LoadMaster(XData* data, const SV::String& file, const SV::String& filter,
                      unsigned short access, unsigned flags);

    static bool LocalImageDataPath(XDocument* document, XData* data);

    // File types by filter name, else by extension (both without case).
    static bool IsFormat(const SV::String& filter, const SV::String& file,
                         const SV::String& filterName, const SV::String& extension);
    static bool IsVexaEvaluation(const SV::String& filter, const SV::String& file);
    static bool IsVexaBackup(const SV::String& filter, const SV::String& file);
    static bool IsArrayEvaluation(const SV::String& filter, const SV::String& file);
    static bool IsArrayBackup(const SV::String& filter, const SV::String& file);

    // How a file chosen with a filter opens. The filter or the extension
    // names the evaluation types, but a file that only the filter names one
    // is an image when a document takes its extension and it does not read
    // as an evaluation: the open dialog starts on the evaluation filter.
    enum DATA_KIND
    {
        DATA_IMAGE,
        DATA_EVALUATION,
        DATA_BACKUP,
    };
    static DATA_KIND DataKindOf(const SV::String& filter, const SV::String& file);
    // The filter an image is opened with: none in place of an evaluation
    // filter, so that its format follows from its extension.
    static SV::String ImageFilterOf(const SV::String& filter);

    // Overwrite questions of the save dialogs: a message-box style (0 = no
    // question) and the text to show.
    static unsigned short LocalSaveAsOverwriteMsg(SV::String& text, const SV::String& chosen,
                                                  const SV::String& imageFile,
                                                  const SV::String& evaluationFile);
    static unsigned short LocalExportOverwriteMsg(SV::String& text, const SV::String& chosen,
                                                  const SV::String& imageFile);
    static unsigned short LocalEvaluationOverwriteMsg(SV::String& text,
                                                      const SV::String& evaluationFile);

    // Whether an existing file is of the evaluation file format (a newer
    // version's included): an evaluation is never saved over any other
    // file, an image least of all; the refusal says so.
    static bool IsEvaluationFormatFile(const SV::String& file);
    static void ShowNotAnEvaluation(const SV::String& file);

    // Tells the user that the document (by its name as the menu shows it)
    // cannot be exported in that format, or in none when the filter is
    // empty: an export the program cannot make never ends without a word.
    static void ShowUnknownExportFormat(const SV::String& document, const SV::String& filter);

    // Evaluation files (vdx) in the image's folder whose stored image name
    // is the image's long or short name, in folder order; with a study
    // (unique id, family id; 0 = any) only those holding its data.
    static std::vector<SV::String>
    FindEvaluationFiles(const SV::String& image, unsigned short uniqueId, unsigned short familyId);

protected:
    explicit OpenSaveXDataInterface(const DynamicLibrary& library);
    ~OpenSaveXDataInterface() override;

    // Opening from a dialog or the command line: retries read only when the
    // file is in use or write-protected and the user agrees.
    bool LocalOpenOneFile(const SV::String& file, const SV::String& filter, unsigned short access);
    XERROR LoadVexaData(const SV::String& file, const SV::String& filter, unsigned short access,
                        unsigned short studyId, unsigned flags);
    XERROR LoadArrayData(const SV::String& file, const SV::String& filter, unsigned short access,
                         unsigned short studyId, unsigned flags);

    // The steps of LoadEvaluation in the derived interfaces.
    static XERROR LocalLoadEvaluation(XData* data, XDocument* master);
    static XERROR LocalLoadMaster(XData* data, XDocument* document);
    static XERROR ShowMasterWindow(XData* data, XDocument* document);
    static XERROR SetDefStudyIdToXData(XData* data, unsigned short studyId);
    static XERROR CheckGlpMode(XData* data);
    // The sequence a derived LoadEvaluation runs: information block, name,
    // GxP check, study, then the evaluation and its image.
    XERROR LocalLoadEvaluationFile(XData* data, const SV::String& file, unsigned short studyId,
                                   unsigned flags);

    bool LocalSaveEvaluation(XData& data);
    static bool LocalSaveEvaluationAs(XData& data, const SV::String& evaluationFile);
    static bool LocalSaveAs(XData& data, const SV::String& imageFile, const SV::String& imageFormat,
                            const SV::String& evaluationFile);
    static bool LocalExportAs(XData& data, const SV::String& imageFile,
                              const SV::String& imageFormat);

    // Existing evaluations of an image: 1 go on with the image, 2 open
    // `chosen` instead, 0 cancelled.
    static short FindEvaluationsOfImage(const SV::String& image, SV::String& chosen,
                                        const Study* study);

    uint32_t m_abilities = 0xFFFFFFFFu;

private:
    // The evaluation the user chose in place of the image being opened
    // (LoadMaster), while LocalOpenOneFile opens it; empty otherwise.
    SV::String m_chosenEvaluation;
};
