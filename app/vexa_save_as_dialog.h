#pragma once
// The program's save dialog (VexaApp::GetSaveName): a file-save dialog with
// the document's filters. With the evaluation format chosen it saves two
// files, the image in its own format and the evaluation (".vdx") beside it,
// and asks before either is overwritten; in an image format it saves the
// image alone and warns when an evaluation of that name would be damaged.
//
// This platform's file dialog asks nothing about a chosen file that exists
// already, so the questions look at the chosen file too.

#include "gui/x_file_dialog.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class XData;
class XDocument;

namespace SV {
class Window;
}

class VexaSaveAsDialog : public XFileDialog
{
public:
    // Which question OK asks (the decision table of the two files).
    enum Question : int
    {
        QUESTION_NONE = 0,
        QUESTION_EVALUATION_EXISTS,
        QUESTION_IMAGE_EXISTS,
        QUESTION_BOTH_EXIST,
        QUESTION_EXPORT_EVALUATION_EXISTS,
        QUESTION_EXPORT_IMAGE_EXISTS,
        REFUSE_EXPORT_BOTH_EXIST,
    };

    VexaSaveAsDialog(SV::Window* parent, XDocument* document, XData* data);

    // Filters, current filter, default extension, start path and title for
    // a proposed name and a path kind of the document.
    void SetUp(const SV::String& proposed, int kind);

    long OK() override;
    int32_t FilterSelectHdl(void*);

    const SV::String& GetImagePath() const { return imagePath_; }
    const SV::String& GetEvaluationPath() const { return evaluationPath_; }
    const SV::String& GetImageFilter() const { return imageFilter_; }

    // The question for the mode and the two files' existence, its text and
    // whether it is a Yes/No question (else a warning with OK only).
    static Question Decide(bool evaluationMode, bool imageExists, bool evaluationExists);
    static const char* QuestionText(Question question);

private:
    XDocument* document_;
    XData* data_;
    SV::String imagePath_;
    SV::String evaluationPath_;
    SV::String imageFilter_;
    SV::String title_;
};
