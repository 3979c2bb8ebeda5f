/*
 * Carries out the user's changes to a colour picture document as commands. The view mode and
 * mixture commands note the old value in DoAction, and their action, undo and redo all go through
 * one shared apply function that stores the value, refreshes the display and messages the
 * application. DoAction must therefore run before Undo. Loading a picture and changing the
 * orientation are handed to PictureRegistration, and neither enables undo here. The file dialog
 * builds its filters from the formats that can load and starts at the stored picture or near the
 * grey image.
 */
#include "modules/colour-picture/picture_commands.h"

#include "base/persist/xerror.h"
#include "base/string_util.h"
#include "framework/app/x_app.h"
#include "framework/app/x_app_win.h"
#include "framework/data/x_data.h"
#include "image/access/image_file_access.h"
#include "image/access/image_format_list.h"
#include "modules/colour-picture/dual_image_doc_data.h"
#include "modules/colour-picture/dual_image_doc_win.h"
#include "modules/colour-picture/picture_local.h"
#include "modules/colour-picture/picture_registration.h"
#include "platform/sv/dir_entry.h"

#include <memory>

namespace {

using rgblocal::kDocXId;
using rgblocal::kMsgDisplay;

// Reading mode of an image file access.
constexpr uint16_t kReadMode = 0x201;
// Open dialog, centred on its parent.
constexpr unsigned short kBrowseStyle = 0x1120;

void TellAll(XData& data)
{
    // Without an application object the message is dropped, and the change itself still stands.
    if (XApp* app = XApp::Get()) app->MsgToAll(kDocXId, kMsgDisplay, 0, &data);
}

// One view (the overlaid display or the grey image alone) shows the mixture.
bool IsSingleView(const DualImageDocData& document)
{
    return !document.HasColorData() || document.GetDualViewParameter().GetViewMode() == 0;
}

} // namespace

// ---------------------------------------------------------------- view mode

DisplayModeCommand::DisplayModeCommand(XData& data, DualImageDocData& document, short mode)
    : XCommand(data), m_document(&document), m_new(mode)
{
    EnableUndo(SV::String("Change display mode"), true, true);
}

DisplayModeCommand::~DisplayModeCommand() = default;

void DisplayModeCommand::ApplyMode(XData& data, DualImageDocData& document, short mode)
{
    // The mode is changed in a copy that is set back whole, so the mixture and the transformation
    // survive. Storing comes before the refresh, so the window and the message's receivers find
    // the new mode.
    DualViewParameter p = document.GetDualViewParameter();
    p.SetViewMode(mode);
    document.SetDualViewParameter(p);
    document.InvalidateDIB();
    if (DualImageDocWin* window = PictureRegistration::DocWinOf(&data))
        window->UpdateChanges(12, -1);
    TellAll(data);
}

bool DisplayModeCommand::DoAction()
{
    m_old = m_document->GetDualViewParameter().GetViewMode();
    // Choosing the current mode again ends here, before the document is marked dirty or anything
    // is redrawn.
    if (m_old == m_new) return false;
    m_document->SetDirty();
    ApplyMode(GetData(), *m_document, m_new);
    return true;
}

bool DisplayModeCommand::Undo()
{
    ApplyMode(GetData(), *m_document, m_old);
    return true;
}

bool DisplayModeCommand::Redo()
{
    // m_new is fixed at construction and m_old is written only by DoAction, so undo and redo can
    // alternate any number of times.
    ApplyMode(GetData(), *m_document, m_new);
    return true;
}

// ---------------------------------------------------------------- mixture

OverlaidBalanceCommand::OverlaidBalanceCommand(XData& data, DualImageDocData& document,
                                               short mixture)
    : XCommand(data), m_document(&document), m_new(mixture)
{
    EnableUndo(SV::String("Change mixture"), true, true);
}

OverlaidBalanceCommand::~OverlaidBalanceCommand() = default;

void OverlaidBalanceCommand::ApplyMixture(XData& data, DualImageDocData& document, short mixture)
{
    DualViewParameter p = document.GetDualViewParameter();
    p.SetMixture(mixture);
    document.SetDualViewParameter(p);
    // With picture data and a view mode other than 0, the mixture is only stored and announced;
    // the document's picture and window are left as they are.
    if (IsSingleView(document)) {
        document.InvalidateDIB();
        if (DualImageDocWin* window = PictureRegistration::DocWinOf(&data)) {
            window->InvalidateDocWin();
            window->UpdateDocWin();
        }
    }
    TellAll(data);
}

bool OverlaidBalanceCommand::DoAction()
{
    m_old = m_document->GetDualViewParameter().GetMixture();
    // An unchanged mixture, say 128 set to 128, returns false without dirtying the document.
    if (m_old == m_new) return false;
    m_document->SetDirty();
    ApplyMixture(GetData(), *m_document, m_new);
    return true;
}

bool OverlaidBalanceCommand::Undo()
{
    ApplyMixture(GetData(), *m_document, m_old);
    return true;
}

bool OverlaidBalanceCommand::Redo()
{
    ApplyMixture(GetData(), *m_document, m_new);
    return true;
}

// ---------------------------------------------------------------- picture file

BrowseColorImageCommand::BrowseColorImageCommand(XData& data, DualImageDocData& document)
    : XCommand(data), m_document(&document)
{
}

BrowseColorImageCommand::~BrowseColorImageCommand() = default;

bool BrowseColorImageCommand::DoAction()
{
    XApp* app = XApp::Get();
    SV::Window* parent = PictureRegistration::DocWinOf(&GetData());
    // Without a document window the dialog falls back to the application's window, or to no parent
    // at all.
    if (!parent && app) parent = app->GetAppWin();
    DlgBrowseImage dialog(parent, *m_document);
    // Any result but 1 leaves the document untouched.
    if (dialog.Execute() != 1) return false;
    const SV::String file = dialog.GetPath();
    const SV::String filter = dialog.GetCurFilter();
    XERROR error = XERR_NONE;
    SmartLoadableFromLibrary<ImageFileAccess> access(
        ImageFileAccess::Make(file, filter, &error, false));
    if (!access) {
        // A null access may come with error still at XERR_NONE; the user then sees the unknown
        // format message instead of an empty one.
        ShowXErrorMessage(error ? error : XERR_UNKNOWNFORMAT, file.GetStr());
        return false;
    }
    error = access->Open(SV::DirEntry(file), kReadMode, false);
    if (error) {
        ShowXErrorMessage(error, file.GetStr());
        return false;
    }
    // Reached only with an access that was both made and opened, so the import starts from an open
    // file.
    PictureRegistration::ImportUnderlyingPicture(&GetData(), access);
    return true;
}

// ---------------------------------------------------------------- frame orientation

SetOrientationCommand::SetOrientationCommand(XData& data, DualImageDocData& document, int kind)
    : XCommand(data), m_document(&document), m_kind(kind)
{
}

SetOrientationCommand::~SetOrientationCommand() = default;

bool SetOrientationCommand::DoAction()
{
    return PictureRegistration::ChangeFrameOrientation(&GetData(), m_kind);
}

// ---------------------------------------------------------------- dialog

SV::String DlgBrowseImage::LoadablePatterns()
{
    SV::String patterns;
    // Each format's patterns end in a semicolon, so two formats with patterns A and B give "A;B;",
    // and no loadable format gives an empty string.
    for (auto it = ImageFormatList::begin(); it != ImageFormatList::end(); ++it)
        if (it->CanLoad()) patterns += ImageFormatList::FilePatterns(*it) + ";";
    return patterns;
}

DlgBrowseImage::DlgBrowseImage(SV::Window* parent, const DualImageDocData& document)
    : XFileDialog(parent, kBrowseStyle)
{
    SetText(SV::String("Open Underlying Picture"));
    const SV::String all = LoadablePatterns();
    if (!all.IsEmpty()) AddFilter(SV::String("Image Files"), all, SV::String("****"));
    for (auto it = ImageFormatList::begin(); it != ImageFormatList::end(); ++it)
        if (it->CanLoad())
            AddFilter(it->GetName(), ImageFormatList::FilePatterns(*it), it->GetMacType());
    AddFilter(SV::String("All Files (*.*)"), SV::String("*.*"), SV::String());

    const ColorImageData::Parameter& stored = document.GetColorImageData().GetImageParameter();
    if (!stored.m_parameterFile.IsEmpty()) {
        // A picture file already named in the document wins: its path and format are preset, and
        // the grey image's folder is not consulted.
        SetPath(stored.m_parameterFile);
        SetCurFilter(stored.m_formatName);
        return;
    }
    const auto& grey = document.GetFileAccess();
    SV::String folder = grey ? XGetPath(grey->GetFileInfo().GetActiveFileName()) : SV::String();
    // The slash is added only where it is missing, so "/data" and "/data/" both lead to "/data/"
    // before the patterns. An empty folder stays empty, as a lone slash would point at the root.
    if (!folder.IsEmpty() && !folder.StdString().ends_with("/")) folder += "/";
    SetPath(folder + all);
    SetCurFilter(SV::String("Image Files"));
}

DlgBrowseImage::~DlgBrowseImage() = default;
