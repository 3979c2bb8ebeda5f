/*
 * Turns one chosen file name into two paths, one for the image and one for the evaluation beside
 * it, and settles what may be overwritten. GetSaveName builds the dialog, calls SetUp before
 * Execute and takes the result back into the document's current path and filter. OK does the real
 * work: it derives both paths from the chosen one, looks at the disk and lets Decide pick the
 * question.
 */
#include "app/vexa_save_as_dialog.h"

#include "app/vexa_app.h"
#include "framework/data/x_data.h"
#include "framework/extension/x_document.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/window.h"

namespace {

const char kDataFilter[] = "VEXA Data Format";
const char kBackupFilter[] = "VEXA Backup Files";
const char kDataExt[] = "vdx";
const char kBackupExt[] = "vd~";

SV::String WithExtension(const SV::String& path, const SV::String& ext)
{
    SV::DirEntry entry(path);
    entry.ChangeExtension(ext);
    return entry.GetFull();
}

// A folder of that name, like an empty or invalid path, counts as no file and raises no overwrite
// question.
bool FileExists(const SV::String& path)
{
    if (path.IsEmpty()) return false;
    const SV::DirEntry entry(path);
    return entry.IsValid() && entry.Exists() && !entry.IsDir();
}

} // namespace

VexaSaveAsDialog::VexaSaveAsDialog(SV::Window* parent, XDocument* document, XData* data)
    : XFileDialog(parent, SV::WB_SAVEAS), document_(document), data_(data)
{
    // Without data, as when a TWAIN transfer asks for a name, the evaluation path stays empty and
    // SetUp leaves the name out of the title.
    if (data) {
        if (data->IsNewData()) {
            // New data may have no full name yet; the raw image's name then stands in, so that
            // scan.tif proposes scan.vdx.
            const SV::String full =
                data->GetFullName().IsEmpty() ? data->GetRawDataName() : data->GetFullName();
            evaluationPath_ = WithExtension(full, SV::String(kDataExt));
        } else {
            evaluationPath_ = data->GetName();
        }
    }
    ChangeFilterSelectHdl(LINK(this, VexaSaveAsDialog, FilterSelectHdl));
}

void VexaSaveAsDialog::SetUp(const SV::String& proposed, int kind)
{
    if (!document_) return;
    document_->AddFilter(*this, kind, nullptr);
    // The filters are added before one is made current. The handler is then called by hand, so
    // that GetDefaultExt below already gives this filter's extension.
    SetCurFilter(document_->GetCurrentFilter(kind));
    // The evaluation and backup formats have their own extensions.
    FilterSelectHdl(nullptr);
    const SV::String ext = GetDefaultExt();

    const SV::DirEntry entry(proposed);
    const SV::String name = proposed.IsEmpty() ? SV::String() : entry.GetName();
    if (name.IsEmpty() && evaluationPath_.IsEmpty()) {
        SetPath("*." + ext);
    } else {
        SV::DirEntry start = entry.IsDir() ? entry : entry.GetPath();
        start += SV::DirEntry("*." + ext);
        SetPath(start.GetFull());
    }

    title_ = "Save " + document_->GetName() + " As";
    if (!evaluationPath_.IsEmpty()) title_ += ": " + name;
    SetText(title_);
}

int32_t VexaSaveAsDialog::FilterSelectHdl(void*)
{
    const SV::String filter = GetCurFilter();
    if (filter.Equals(kDataFilter))
        SetDefaultExt(SV::String(kDataExt));
    else if (filter.Equals(kBackupFilter))
        SetDefaultExt(SV::String(kBackupExt));
    else
        SetDefaultExt(document_ ? document_->GetFileExtension(filter) : SV::String());
    return 1;
}

// An evaluation save writes both files, so a Yes may replace either. An image save replaces the
// image alone, and an evaluation of the same name would then refer to changed raw data. So false,
// true, true gives REFUSE_EXPORT_BOTH_EXIST, which leaves no Yes to choose.
VexaSaveAsDialog::Question VexaSaveAsDialog::Decide(bool evaluationMode, bool imageExists,
                                                    bool evaluationExists)
{
    if (evaluationMode) {
        if (imageExists && evaluationExists) return QUESTION_BOTH_EXIST;
        if (imageExists) return QUESTION_IMAGE_EXISTS;
        if (evaluationExists) return QUESTION_EVALUATION_EXISTS;
        return QUESTION_NONE;
    }
    if (imageExists && evaluationExists) return REFUSE_EXPORT_BOTH_EXIST;
    if (imageExists) return QUESTION_EXPORT_IMAGE_EXISTS;
    if (evaluationExists) return QUESTION_EXPORT_EVALUATION_EXISTS;
    return QUESTION_NONE;
}

const char* VexaSaveAsDialog::QuestionText(Question question)
{
    switch (question) {
    case QUESTION_EVALUATION_EXISTS:
        return "VDX file already exists.\nIt maybe refers to another image file.\n\nOverwrite "
               "existing file?";
    case QUESTION_IMAGE_EXISTS:
        return "Image file already exists.\n\nOverwrite existing file?";
    case QUESTION_BOTH_EXIST:
        return "Both VDX and image files already exist.\n\nOverwrite existing files?";
    case QUESTION_EXPORT_EVALUATION_EXISTS:
        return "There is already an VDX file with same name!\nIt maybe refers to another image. "
               "You could get into name conflicts if you save with this name!\n\nOverwrite "
               "existing image file?";
    case QUESTION_EXPORT_IMAGE_EXISTS:
        return "Image file already exists.\n\nOverwrite existing image file?";
    case REFUSE_EXPORT_BOTH_EXIST:
        return "Both VDX and image files already exist.\nSaving would corrupt that VDX file "
               "because of changed raw data!\n\nPlease choose a different file name!";
    case QUESTION_NONE:
        break;
    }
    return "";
}

long VexaSaveAsDialog::OK()
{
    const SV::String chosen = GetPath();
    // A typed extension counts as much as the filter: scan.VDX under an image filter is still an
    // evaluation save.
    const bool evaluationMode =
        GetCurFilter().Equals(kDataFilter) || SV::DirEntry(chosen).GetExtension().IEquals(kDataExt);
    // Read before the filter is switched below; in evaluation mode the image keeps the format of
    // its raw data.
    imageFilter_ = evaluationMode && data_ ? data_->GetRawDataFormat() : GetCurFilter();
    const SV::String imageExt =
        document_ ? document_->GetFileExtension(imageFilter_) : SV::String();
    imagePath_ = WithExtension(chosen, imageExt);
    bool imageExists = false, evaluationExists = false;
    if (evaluationMode) {
        evaluationPath_ = WithExtension(chosen, SV::String(kDataExt));
        // Brings the filter into line with a typed extension, since GetSaveName hands the current
        // filter to the document.
        SetCurFilter(SV::String(kDataFilter));
        imageExists = FileExists(imagePath_);
        evaluationExists = FileExists(evaluationPath_);
    } else {
        evaluationPath_ = SV::String();
        imageExists = FileExists(imagePath_);
        evaluationExists = FileExists(WithExtension(imagePath_, SV::String(kDataExt)));
    }
    const Question question = Decide(evaluationMode, imageExists, evaluationExists);
    if (question == QUESTION_NONE) return 1;
    SV::String text(QuestionText(question));
    text.ConvertLineEnd();
    if (question == REFUSE_EXPORT_BOTH_EXIST) {
        SV::WarningBox box(GetParent(), SV::WB_OK, text);
        box.SetText(GetText());
        box.Execute();
        return 0;
    }
    SV::WarningBox box(GetParent(), SV::WB_YES_NO | SV::WB_DEF_NO, text);
    box.SetText(GetText());
    return box.Execute() == SV::RET_YES ? 1 : 0;
}

bool VexaApp::GetSaveName(SV::String& name, XDocument* document, XData* data, int kind)
{
    if (!document) return false;
    VexaSaveAsDialog dialog(GetAppWindow(), document, data);
    dialog.SetUp(name, kind);
    if (dialog.Execute() != 1) return false;
    // The name is the image's path even when the evaluation format was chosen, while the filter
    // stored below is then the evaluation's. A cancelled dialog changes neither.
    name = dialog.GetImagePath();
    document->ChangeCurrentPath(name, kind);
    document->ChangeCurrentFilter(dialog.GetCurFilter(), kind);
    return true;
}
