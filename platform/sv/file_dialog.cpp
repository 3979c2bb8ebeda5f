/*
 * Runs a modal file chooser built on the toolkit's widget dialog and keeps its settings and
 * results in one FileDialogData, shared by the owner object and the dialog on screen. Execute
 * copies the stored title, filters and start path into a dialog local to that call, shows it, and
 * lets either the test hook or a user answer. Closing goes through done, which stores the chosen
 * paths and asks OK before it lets the dialog go. The driving methods, such as SelectFile and
 * Accept, have an effect only while Execute has its dialog registered in pDialog.
 */
#include "platform/sv/file_dialog.h"

#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/modal_scope.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/window.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>

namespace SV {

namespace {

struct Filter
{
    String aName;
    String aWildcard;
    String aType;
};

// "*.tif;*.tiff" -> "Name (*.tif *.tiff)", the toolkit's form.
QString QtFilter(const Filter& f)
{
    // Execute fills the dialog's list with these strings, and SetCurFilter and SelectFilter pick
    // entries by the same text, so all of them have to build it here.
    QString patterns = f.aWildcard.ToQString();
    patterns.replace(';', ' ');
    const QString shown = " (" + patterns.simplified() + ")";
    // A name that already shows its patterns ("All Files (*.*)") keeps them once.
    const QString name = f.aName.ToQString();
    // Dropping the leading blank with mid(1) also catches a name that consists of nothing but its
    // patterns, such as "(*.*)".
    return name.endsWith(shown) || name.endsWith(shown.mid(1)) ? name : name + shown;
}

bool HasWildcard(const QString& s)
{
    return s.contains('*') || s.contains('?');
}

} // namespace

// The toolkit dialog: a choice it would accept goes through OK first.
class SvFileDialog : public QFileDialog
{
public:
    SvFileDialog(QWidget* pParent, FileDialog& rOwner, FileDialogData& rData)
        : QFileDialog(pParent), mrOwner(rOwner), mrData(rData)
    {
    }
    void done(int nResult) override;
    // QFileDialog keeps accept protected; this opens it to FileDialog::Accept.
    void DoAccept() { accept(); }

private:
    FileDialog& mrOwner;
    FileDialogData& mrData;
};

struct FileDialogData
{
    Window* pParent = nullptr;
    uint32_t nStyle = 0;
    String aTitle;
    // The start path before Execute; done overwrites it with the first chosen file.
    String aPath;
    String aDefaultExt;
    std::vector<Filter> aFilters;
    // Index into aFilters, 0 when the list is empty.
    uint16_t nCurFilter = 0;
    std::vector<String> aChosen;
    Link aOKHdl;
    Link aFilterSelectHdl;
    SvFileDialog* pDialog = nullptr; // while Execute runs
    // A refused choice sets neither flag, a cancel sets only bFinished, and a choice that OK took
    // sets both.
    bool bAccepted = false;
    bool bFinished = false;
};

// Both accept and reject end here. Returning before QFileDialog::done keeps the dialog open, so
// the base is reached only for a cancel or for a choice that OK took.
void SvFileDialog::done(int nResult)
{
    if (nResult == QDialog::Accepted) {
        std::vector<String> aChosen;
        for (const QString& s : selectedFiles())
            aChosen.push_back(String::FromQString(s));
        if (aChosen.empty()) return;
        // Stored before OK runs, so that its handler can read the choice through GetPath and
        // GetPathList.
        mrData.aChosen = aChosen;
        mrData.aPath = aChosen.front();
        if (!mrOwner.OK()) return; // refused: the dialog stays open
        mrData.bAccepted = true;
    }
    mrData.bFinished = true;
    QFileDialog::done(nResult);
}

FileDialog::FileDialog(Window* pParent, uint32_t nStyle)
    : mpData(std::make_unique<FileDialogData>())
{
    mpData->pParent = pParent;
    mpData->nStyle = nStyle;
}

// Without a manager or a matching record the title stays empty and the style stays WB_OPEN from
// the delegated constructor.
FileDialog::FileDialog(Window* pParent, const ResId& rResId) : FileDialog(pParent, WB_OPEN)
{
    rResId.SetRT(RSC_DIALOG);
    if (ResMgr* pMgr = rResId.GetManager())
        if (const ResEntry* e = pMgr->Lookup(rResId.GetRT(), rResId.GetId())) {
            mpData->aTitle = String(std::string_view(e->Text()));
            mpData->nStyle = static_cast<uint32_t>(e->Attr("style", 0, WB_OPEN));
        }
}

// Defined here because unique_ptr needs the complete FileDialogData to delete it, and the header
// only declares that type.
FileDialog::~FileDialog() = default;

namespace {

// The toolkit's own size of a file dialog leaves its list so narrow that
// sizes, types and dates are cut ("340…KiB"): the dialog gets room for
// long names beside the other columns, within the screen, and the columns
// other than the name take what their texts need.
void ImplFitToContents(QFileDialog& rDlg)
{
    const QFontMetrics aMetrics(rDlg.font());
    // With characters 7 wide and 16 high this asks for 840 x 544. The screen limit comes last and
    // so wins over the size hint: an available area of 1000 x 600 allows 900 x 540, which leaves
    // 840 x 540.
    QSize aSize(aMetrics.averageCharWidth() * 120, aMetrics.height() * 34);
    aSize = aSize.expandedTo(rDlg.sizeHint());
    if (const QScreen* pScreen = rDlg.screen())
        aSize = aSize.boundedTo(pScreen->availableGeometry().size() * 9 / 10);
    rDlg.resize(aSize);
    // The list is found by the object name the toolkit gives it; if there is no such child, the
    // columns stay as they are.
    if (auto* pTree = rDlg.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* pHeader = pTree->header();
        // Stretching the last section would override the resize mode set for that column below.
        pHeader->setStretchLastSection(false);
        pHeader->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < pHeader->count(); ++c)
            pHeader->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
}

} // namespace

short FileDialog::Execute()
{
    FileDialogData& d = *mpData;
    // This test comes before the resets, so that a nested call from a handler does not wipe the
    // choice of the dialog already running.
    if (d.pDialog) return 0; // already running
    d.bAccepted = false;
    d.aChosen.clear();
    if (!qApp) return 0;

    QWidget* pOwner = d.pParent && d.pParent->ImplGetFrame() ? d.pParent->ImplGetFrame()->window()
                                                             : QApplication::activeWindow();
    SvFileDialog aDlg(pOwner, *this, d);
    // The widget dialog is also what gives ImplFitToContents a tree view to adjust.
    aDlg.setOption(QFileDialog::DontUseNativeDialog, true);
    aDlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    const bool bSave = (d.nStyle & WB_SAVEAS) != 0;
    aDlg.setAcceptMode(bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving wins over WB_MULTISELECTION: it takes one name, which need not exist yet.
    aDlg.setFileMode(bSave                            ? QFileDialog::AnyFile
                     : (d.nStyle & WB_MULTISELECTION) ? QFileDialog::ExistingFiles
                                                      : QFileDialog::ExistingFile);
    if (!d.aTitle.IsEmpty()) aDlg.setWindowTitle(d.aTitle.ToQString());
    if (!d.aDefaultExt.IsEmpty()) aDlg.setDefaultSuffix(d.aDefaultExt.ToQString());

    // Entry i here is d.aFilters[i] in the toolkit's form, so an index found in one list serves
    // the other.
    QStringList aFilters;
    for (const Filter& f : d.aFilters)
        aFilters << QtFilter(f);
    if (!aFilters.isEmpty()) {
        aDlg.setNameFilters(aFilters);
        aDlg.selectNameFilter(aFilters.value(d.nCurFilter));
    }

    // The start path: a folder, a folder and a file, or a folder and a
    // wildcard (which selects the filter of that wildcard when there is one).
    QString aPath = d.aPath.ToQString();
    // With forward slashes QFileInfo can split the path: "img\*.tif" becomes folder "img" and name
    // "*.tif".
    aPath.replace('\\', '/');
    QFileInfo aInfo(aPath);
    if (!aPath.isEmpty()) {
        if (aInfo.isDir()) {
            aDlg.setDirectory(aPath);
        } else {
            if (!aInfo.path().isEmpty() && QDir(aInfo.path()).exists())
                aDlg.setDirectory(aInfo.path());
            const QString aName = aInfo.fileName();
            if (HasWildcard(aName)) {
                // The name must equal one whole pattern, case included: "*.tif" selects a filter
                // with "*.tif;*.tiff", while "*.t*" matches nothing there and leaves the current
                // filter alone.
                for (size_t i = 0; i < d.aFilters.size(); ++i)
                    if (d.aFilters[i].aWildcard.ToQString().split(';').contains(aName)) {
                        aDlg.selectNameFilter(aFilters.value(static_cast<int>(i)));
                        d.nCurFilter = static_cast<uint16_t>(i);
                        break;
                    }
            } else if (!aName.isEmpty()) {
                aDlg.selectFile(aName);
            }
        }
    }
    // Connected only after the start filter is set. The handler searches its own copy of the
    // strings, and picking the filter that is already current does not call FilterSelect again.
    QObject::connect(&aDlg, &QFileDialog::filterSelected, &aDlg,
                     [this, aFilters](const QString& s) {
                         int i = aFilters.indexOf(s);
                         if (i >= 0 && mpData->nCurFilter != i) {
                             mpData->nCurFilter = static_cast<uint16_t>(i);
                             FilterSelect();
                         }
                     });

    ImplFitToContents(aDlg);
    // From here until the reset below, handlers and the test hook can reach the dialog through the
    // owner.
    d.pDialog = &aDlg;
    d.bFinished = false;
    // show does not block as exec does, so modality is set explicitly for a dialog that the hook
    // answers.
    aDlg.setModal(true);
    const std::string aWhat = "file dialog '" + aDlg.windowTitle().toStdString() + "'";
    // Afterwards the window that was active takes the keys again.
    ImplModalScope aScope(&aDlg, false);
    aDlg.show();
    // A hook that took the dialog but did not close it is reported, and the result counts as a
    // cancel.
    if (DialogTestHook::AnswerFileDialog(*this)) {
        if (!d.bFinished) {
            DialogTestHook::ReportUnanswered(aWhat + " was left open");
            d.bAccepted = false;
        }
    } else if (DialogTestHook::NoUserToAnswer()) {
        // exec would wait forever here, since nobody is there to close the dialog.
        DialogTestHook::ReportUnanswered(aWhat + " was not answered");
        d.bAccepted = false;
    } else if (!d.bFinished) {
        // Skipped for a dialog that has already finished, because exec would show it again.
        aDlg.exec();
    }
    aDlg.hide();
    aScope.End();
    d.pDialog = nullptr;
    // done stores the paths before asking OK, so a refused choice followed by a cancel would
    // otherwise remain in the list.
    if (!d.bAccepted) d.aChosen.clear();
    return d.bAccepted ? 1 : 0;
}

void FileDialog::SetPath(const String& rPath)
{
    mpData->aPath = rPath;
    mpData->aChosen.clear();
}

String FileDialog::GetPath() const
{
    return mpData->aPath;
}
const std::vector<String>& FileDialog::GetPathList() const
{
    return mpData->aChosen;
}

void FileDialog::AddFilter(const String& rName, const String& rWildcard, const String& rType)
{
    mpData->aFilters.push_back({rName, rWildcard, rType});
}

void FileDialog::RemoveFilter(const String& rName)
{
    // The current filter stays current when another one goes; when it goes
    // itself, the one before it becomes current.
    auto& f = mpData->aFilters;
    size_t nCur = mpData->nCurFilter;
    // Removes every filter of that name, going backwards so that erasing does not shift entries
    // still to be checked. With A, B, C and C current (2), removing B gives 1, still C; removing C
    // instead gives 1, now B.
    for (size_t i = f.size(); i-- > 0;)
        if (f[i].aName.Equals(rName)) {
            f.erase(f.begin() + static_cast<std::ptrdiff_t>(i));
            if (i < nCur || (i == nCur && nCur > 0)) --nCur;
        }
    // Covers the list that has become empty, where the index goes back to 0.
    mpData->nCurFilter = static_cast<uint16_t>(nCur < f.size() ? nCur : 0);
}

void FileDialog::RemoveAllFilter()
{
    mpData->aFilters.clear();
    mpData->nCurFilter = 0;
}

void FileDialog::SetCurFilter(const String& rName)
{
    for (size_t i = 0; i < mpData->aFilters.size(); ++i)
        if (mpData->aFilters[i].aName.Equals(rName)) {
            mpData->nCurFilter = static_cast<uint16_t>(i);
            // Selecting from code does not emit filterSelected, so FilterSelect is not called for
            // this change.
            if (mpData->pDialog) mpData->pDialog->selectNameFilter(QtFilter(mpData->aFilters[i]));
            return;
        }
}

String FileDialog::GetCurFilter() const
{
    return mpData->nCurFilter < mpData->aFilters.size() ? mpData->aFilters[mpData->nCurFilter].aName
                                                        : String();
}

uint16_t FileDialog::GetFilterCount() const
{
    return static_cast<uint16_t>(mpData->aFilters.size());
}

String FileDialog::GetFilterName(uint16_t n) const
{
    return n < mpData->aFilters.size() ? mpData->aFilters[n].aName : String();
}

String FileDialog::GetFilterWildcard(uint16_t n) const
{
    return n < mpData->aFilters.size() ? mpData->aFilters[n].aWildcard : String();
}

String FileDialog::GetFilterType(uint16_t n) const
{
    return n < mpData->aFilters.size() ? mpData->aFilters[n].aType : String();
}

void FileDialog::SetDefaultExt(const String& rExt)
{
    mpData->aDefaultExt = rExt;
}
const String& FileDialog::GetDefaultExt() const
{
    return mpData->aDefaultExt;
}
void FileDialog::SetText(const String& rTitle)
{
    mpData->aTitle = rTitle;
    if (mpData->pDialog) mpData->pDialog->setWindowTitle(rTitle.ToQString());
}
const String& FileDialog::GetText() const
{
    return mpData->aTitle;
}
uint32_t FileDialog::GetStyle() const
{
    return mpData->nStyle;
}
Window* FileDialog::GetParent() const
{
    return mpData->pParent;
}

long FileDialog::OK()
{
    // The handler receives this dialog as its argument, and its result decides in done whether the
    // dialog may close.
    return mpData->aOKHdl.IsSet() ? mpData->aOKHdl.Call(this) : 1;
}

void FileDialog::FilterSelect()
{
    mpData->aFilterSelectHdl.Call(this);
}

Link FileDialog::ChangeOKHdl(const Link& rLink)
{
    Link aOld = mpData->aOKHdl;
    mpData->aOKHdl = rLink;
    return aOld;
}

Link FileDialog::ChangeFilterSelectHdl(const Link& rLink)
{
    Link aOld = mpData->aFilterSelectHdl;
    mpData->aFilterSelectHdl = rLink;
    return aOld;
}

const Link& FileDialog::GetOKHdl() const
{
    return mpData->aOKHdl;
}
const Link& FileDialog::GetFilterSelectHdl() const
{
    return mpData->aFilterSelectHdl;
}

void FileDialog::SelectFile(const String& rPath)
{
    if (!mpData->pDialog) return;
    QString aPath = rPath.ToQString();
    QFileInfo aInfo(aPath);
    // An absolute path is split, "/data/a.tif" into folder "/data" and name "a.tif"; a relative
    // one is left to the dialog's current folder.
    if (aInfo.isAbsolute()) mpData->pDialog->setDirectory(aInfo.path());
    mpData->pDialog->selectFile(aInfo.isAbsolute() ? aInfo.fileName() : aPath);
}

bool FileDialog::SelectFilter(const String& rName)
{
    if (!mpData->pDialog) return false;
    for (size_t i = 0; i < mpData->aFilters.size(); ++i)
        if (mpData->aFilters[i].aName.Equals(rName)) {
            const QString f = QtFilter(mpData->aFilters[i]);
            mpData->pDialog->selectNameFilter(f);
            // A user's pick announces itself; selecting from code does not.
            emit mpData->pDialog->filterSelected(f);
            return true;
        }
    return false;
}

bool FileDialog::Accept()
{
    SvFileDialog* pDlg = mpData->pDialog;
    if (!pDlg) return false;
    // The toolkit would answer a missing file with a message box of its
    // own; refuse it here instead, as that box would say.
    if (pDlg->acceptMode() == QFileDialog::AcceptOpen) {
        const QStringList aFiles = pDlg->selectedFiles();
        if (aFiles.isEmpty()) return false;
        for (const QString& f : aFiles)
            if (!QFileInfo(f).isFile()) return false;
    }
    pDlg->DoAccept();
    // accept has run done and OK by now, so a refusal by OK shows as bFinished still false.
    return mpData->bFinished;
}

void FileDialog::Cancel()
{
    // reject leads to done without asking OK.
    if (mpData->pDialog) mpData->pDialog->reject();
}

bool FileDialog::IsRunning() const
{
    // Still true inside the OK handler, since done sets bFinished only after OK has agreed.
    return mpData->pDialog && !mpData->bFinished;
}

} // namespace SV
