// A small image document for the framework's tests: it stands in for the
// image modules so that open, save, save as, import, export, autosave and
// recovery run end to end. Its "image" is a text file of whole numbers
// ("*.tim": a first line "VEXA TEST IMAGE", then the numbers); its part of
// the evaluation holds an offset and a label (saved in the evaluation file)
// changed through an undoable command; it installs its own open/save
// interface when it is created. Printed, it gives a title line with its
// offset and label, then one line per value ("Value 3: 4 + 7 = 11").
//
// Commands through XData::CmdToXId(10, ...): 1 adds the parameter to the
// offset (undoable), 2 returns the offset, 3 returns the number of values,
// 4 returns the sum of the values, 5 gives the part a companion file: the
// next save names "<evaluation>.cmp" in the evaluation, and reading it
// fails with "not found" for that file's name when it does not exist (as a
// part that keeps a file of its own beside the evaluation).

#include "base/persist/file_io.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "framework/app/x_app.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_document.h"
#include "framework/files/open_save_xdata_interface.h"
#include "framework/window/x_doc_win.h"
#include "gui/print_job.h"
#include "gui/x_file_dialog.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr short kXId = 10;
const char kImageFilter[] = "Test Image";
const char kImageExt[] = "tim";
const char kOffsetFilter[] = "Test Offset";
const char kOffsetExt[] = "tof";
const char kMagic[] = "VEXA TEST IMAGE";

SV::String Extension(const SV::String& file)
{
    uint16_t slash = 0;
    for (uint16_t i = 0; i < file.Len(); ++i)
        if (file[i] == '/') slash = i + 1;
    SV::String name = file.Copy(slash);
    uint16_t dot = SV::STRING_NOTFOUND;
    for (uint16_t i = 0; i < name.Len(); ++i)
        if (name[i] == '.') dot = i;
    return dot == SV::STRING_NOTFOUND ? SV::String() : name.Copy(dot + 1);
}

SV::String WithExtension(const SV::String& file, const char* ext)
{
    SV::String old = Extension(file);
    SV::String base = old.IsEmpty() ? file : file.Copy(0, file.Len() - old.Len() - 1);
    return base + "." + ext;
}

bool ReadImage(const SV::String& file, std::vector<int32_t>& values)
{
    std::ifstream in(file.ToUtf8());
    std::string line;
    if (!in || !std::getline(in, line) || line != kMagic) return false;
    values.clear();
    long long v;
    while (in >> v) {
        if (v < INT32_MIN || v > INT32_MAX) return false;
        values.push_back(int32_t(v));
    }
    return in.eof();
}

bool WriteImage(const SV::String& file, const std::vector<int32_t>& values)
{
    std::ofstream out(file.ToUtf8(), std::ios::trunc);
    out << kMagic << "\n";
    for (int32_t v : values)
        out << v << "\n";
    out.flush();
    return bool(out);
}

// The document's part of an evaluation: the image values (from the image
// file, not stored in the evaluation), the offset and the label (stored).
class TestImageData : public XDocData
{
public:
    TestImageData(XAppExtension* extension, XData* data) : XDocData(extension, kXId, data) {}

    void Registrate(XLoadList* list, short access, void*) override
    {
        list->Registrate(1, &offset_);
        list->Registrate(2, &m_label);
        if (access == XLOAD_LOAD)
            list->Registrate(3, XLoadList::LoaderLink(this, &TestImageData::ReadCompanion));
        else if (access == XLOAD_SAVE && m_companion)
            list->Registrate(3, XLoadList::LoaderLink(this, &TestImageData::WriteCompanion));
    }
    void ReadCompanion(XLoader* loader, void*)
    {
        SV::String name;
        if (!loader->ReadStringItem(&name)) return;
        m_companion = true;
        if (accessFile(name, XFILE_READ) != XERR_NONE) loader->SetError(XERR_NOTFOUND, name);
    }
    void WriteCompanion(XLoader* loader, void*)
    {
        const SV::String name = loader->GetFilename() + ".cmp";
        (void)loader->WriteStringItem(&name);
    }
    void* GetData() override { return this; }
    bool HasData() const override { return true; }
    void ResetData() override
    {
        offset_ = 0;
        m_label = SV::String();
    }
    // A template's part hands over the evaluation data, not the image.
    void ImportData(const XData& other) override
    {
        if (auto* part = dynamic_cast<const TestImageData*>(other.GetDocData(kXId))) {
            offset_ = part->offset_;
            m_label = part->m_label;
            SetDirty();
        }
    }
    XParam ReceiveCommand(int cmd, XParam param, XData* data) override;

    std::vector<int32_t> values_;
    int32_t offset_ = 0;
    SV::String m_label;
    bool m_companion = false;
};

// Adds to the offset; undo takes it away again.
class AddOffsetCommand : public XCommand
{
public:
    AddOffsetCommand(XData& data, int32_t delta) : XCommand(data), delta_(delta)
    {
        EnableUndo("Add Offset", true, true);
    }
    XCommand* clone() const override { return new AddOffsetCommand(*this); }
    bool DoAction() override { return Apply(delta_); }
    bool Undo() override { return Apply(-delta_); }
    bool Redo() override { return Apply(delta_); }

private:
    bool Apply(int32_t delta)
    {
        auto* part = dynamic_cast<TestImageData*>(GetData().GetDocData(kXId));
        if (!part) return false;
        part->offset_ += delta;
        part->SetDirty();
        GetData().InvalidateAll();
        return true;
    }
    int32_t delta_;
};

XParam TestImageData::ReceiveCommand(int cmd, XParam param, XData* data)
{
    switch (cmd) {
    case 1:
        return data && AddOffsetCommand(*data, param).Do() ? 1 : 0;
    case 2:
        return offset_;
    case 3:
        return int32_t(values_.size());
    case 4: {
        int64_t sum = 0;
        for (int32_t v : values_)
            sum += v;
        return int32_t(sum);
    }
    case 5:
        m_companion = true;
        return 1;
    default:
        return 0;
    }
}

// Shows the values as bars and the offset and label as a line of text.
class TestImageWin : public XDocWin
{
public:
    TestImageWin(XDocument* document, XData& data) : XDocWin(document, data, SV::String("Image")) {}
    void Paint(const SV::T_RECTANGLE<short>&) override
    {
        auto* part = dynamic_cast<TestImageData*>(GetXData()->GetDocData(kXId));
        if (!part) return;
        SV::T_SIZE<short> size = GetOutputSizePixel();
        int32_t top = 1;
        for (int32_t v : part->values_)
            top = std::max(top, v + part->offset_);
        ChangePen(SV::Pen(SV::Color(SV::COL_BLACK)));
        ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_BLUE)));
        const int n = int(part->values_.size());
        const short base = short(size.Height() - 30);
        for (int i = 0; i < n; ++i) {
            short left = short(10 + i * (size.Width() - 20) / std::max(n, 1));
            short right = short(10 + (i + 1) * (size.Width() - 20) / std::max(n, 1) - 4);
            int32_t v = std::max<int32_t>(0, part->values_[i] + part->offset_);
            short height = short(int64_t(v) * (base - 20) / top);
            DrawRect(SV::T_RECTANGLE<short>(left, short(base - height), right, base));
        }
        SV::String text = "Offset " + SV::String(int(part->offset_));
        if (!part->m_label.IsEmpty()) text += ", " + part->m_label;
        DrawText(SV::T_POINT<short>(10, short(base + 6)), text);
    }
};

class TestImageDocument : public XDocument
{
public:
    TestImageDocument(const DynamicLibrary& library, const char* file, const char* name);

    short XId() const override { return kXId; }
    XDocData* NewDocData(short xid, XData* data) override
    {
        return xid == kXId ? new TestImageData(this, data) : nullptr;
    }
    XDocWin* NewWindow(XData& data) override { return new TestImageWin(this, data); }

    bool HasFileFormat(const SV::String& file, const SV::String& filter) const override
    {
        return OpenSaveXDataInterface::IsFormat(filter, file, kImageFilter, kImageExt);
    }
    void AddFilter(FileDialogInterface& dialog, int purpose, XCommand*) const override
    {
        if (purpose == 2 || purpose == 3)
            dialog.AddFilter(kOffsetFilter, SV::String("*.") + kOffsetExt, SV::String());
        else
            dialog.AddFilter(kImageFilter, SV::String("*.") + kImageExt, SV::String());
    }
    bool LoadDoc(XData& data, const SV::String& file, const SV::String&) override
    {
        std::vector<int32_t> values;
        if (!ReadImage(file, values)) return false;
        CreateMissingDocData(data);
        auto* part = dynamic_cast<TestImageData*>(data.GetDocData(kXId));
        if (!part) return false;
        part->values_ = std::move(values);
        return true;
    }
    bool SaveDoc(XData& data, const SV::String& file, const SV::String&, bool) override
    {
        auto* part = dynamic_cast<TestImageData*>(data.GetDocData(kXId));
        return part && WriteImage(file, part->values_);
    }
    bool CollectPages(XPrintList* list, XData& data, COLLECT_PAGES) override;
    bool ImportDoc(XData& data, const SV::String& file, const SV::String& filter) override
    {
        if (!OpenSaveXDataInterface::IsFormat(filter, file, kOffsetFilter, kOffsetExt))
            return false;
        std::ifstream in(file.ToUtf8());
        long long v;
        if (!(in >> v) || v < INT32_MIN || v > INT32_MAX) return false;
        auto* part = dynamic_cast<TestImageData*>(data.GetDocData(kXId));
        return part && AddOffsetCommand(data, int32_t(v - part->offset_)).Do();
    }
    bool ExportDoc(const XData& data, const SV::String& file, const SV::String& filter) override
    {
        auto* part = dynamic_cast<TestImageData*>(data.GetDocData(kXId));
        if (!part) return false;
        SV::String target;
        if (OpenSaveXDataInterface::IsFormat(filter, file, kOffsetFilter, kOffsetExt))
            target = file;
        else if (filter.IEquals("VEXA Data Format"))
            target = WithExtension(file, "txt"); // the automatic export of a save
        else
            return false;
        std::ofstream out(target.ToUtf8(), std::ios::trunc);
        out << part->offset_ << "\n";
        out.flush();
        return bool(out);
    }
};

// One text item per line, each a line high at the top of the page space:
// the print list moves them down and breaks the pages.
bool TestImageDocument::CollectPages(XPrintList* list, XData& data, COLLECT_PAGES)
{
    auto* part = dynamic_cast<TestImageData*>(data.GetDocData(kXId));
    SV::OutputDevice* device = list ? list->GetOutput() : nullptr;
    if (!part || !device) return false;
    // 11 points in the printer's pixels.
    const short height = device->LogicToPixel(SV::T_SIZE<short>(0, 11), SV::MAP_POINT).Height();
    const SV::Font font(SV::String("Arial"), SV::T_SIZE<short>(0, height));
    const SV::Font old = device->ChangeFont(font);
    const short lineHeight = static_cast<short>(device->GetTextHeight() * 3 / 2);
    device->ChangeFont(old);
    list->SetOrientation(false);
    auto addLine = [&](const SV::String& text) {
        SV::T_RECTANGLE<short> space = list->GetPageSpace(false);
        space.Bottom() = static_cast<short>(space.Top() + lineHeight - 1);
        list->AddItem(new TextPrintItem(text, font, space, false));
    };
    SV::String title = "Test image, offset " + SV::String(int(part->offset_));
    if (!part->m_label.IsEmpty()) title += ", " + part->m_label;
    addLine(title);
    for (size_t i = 0; i < part->values_.size(); ++i) {
        const int64_t shown = int64_t(part->values_[i]) + part->offset_;
        addLine("Value " + SV::String(int(i + 1)) + ": " + SV::String(int(part->values_[i])) +
                " + " + SV::String(int(part->offset_)) + " = " +
                SV::String(std::to_string(shown).c_str()));
    }
    return true;
}

// The open/save interface of the test document: the open and save dialogs
// are plain file dialogs with the document's filters.
class TestOpenSave : public OpenSaveXDataInterface
{
public:
    explicit TestOpenSave(const DynamicLibrary& library) : OpenSaveXDataInterface(library) {}

    bool Open() override
    {
        XFileDialog dialog(nullptr, SV::WB_OPEN | SV::WB_MULTISELECTION);
        dialog.SetText("Open");
        dialog.AddFilter("VEXA Data Format", "*.vdx", SV::String());
        dialog.AddFilter("VEXA Backup Files", "*.vd~", SV::String());
        dialog.AddFilter(kImageFilter, SV::String("*.") + kImageExt, SV::String());
        if (!dialog.Execute()) return false;
        bool any = false;
        for (const SV::String& file : dialog.GetPathList())
            any = LocalOpenOneFile(file, dialog.GetCurFilter(), 515) || any;
        return any;
    }
    bool OpenOneFile(const SV::String& file, const SV::String& filter,
                     unsigned short access) override
    {
        return LocalOpenOneFile(file, filter, access);
    }
    bool SaveAs(XData& data) override
    {
        SV::String image;
        if (!AskName(image, kImageFilter, SV::String("*.") + kImageExt, data.GetRawDataName()))
            return false;
        SV::String evaluation = WithExtension(image, "vdx");
        SV::String text;
        unsigned short style =
            LocalSaveAsOverwriteMsg(text, image, data.GetRawDataName(), evaluation);
        if (style && !Confirm(style, text)) return false;
        return LocalSaveAs(data, image, kImageFilter, evaluation);
    }
    bool SaveEvaluationAs(XData& data) override
    {
        if (data.IsNewMaster()) return SaveAs(data);
        SV::String file;
        SV::String start =
            data.GetFullName().IsEmpty() ? data.GetRawDataName() : data.GetFullName();
        if (!AskName(file, "VEXA Data Format", "*.vdx", WithExtension(start, "vdx"))) return false;
        if (!file.IEquals(data.GetFullName())) {
            SV::String text;
            unsigned short style = LocalEvaluationOverwriteMsg(text, file);
            if (style && !Confirm(style, text)) return false;
        }
        return LocalSaveEvaluationAs(data, file);
    }
    bool SaveEvaluation(XData& data) override { return LocalSaveEvaluation(data); }
    void ClearAbilities(uint32_t mask) { m_abilities &= ~mask; }
    XERROR LoadEvaluation(XData* data, const SV::String& file, unsigned short studyId,
                          unsigned flags) override
    {
        return LocalLoadEvaluationFile(data, file, studyId, flags);
    }
    XERROR Load(const SV::String& file, const SV::String& filter, unsigned short access,
                unsigned short studyId, unsigned flags) override
    {
        return LoadVexaData(file, filter, access, studyId, flags);
    }

private:
    static bool AskName(SV::String& file, const SV::String& filter, const SV::String& pattern,
                        const SV::String& start)
    {
        XFileDialog dialog(nullptr, SV::WB_SAVEAS);
        dialog.SetText("Save As");
        dialog.AddFilter(filter, pattern, SV::String());
        if (!start.IsEmpty()) dialog.SetPath(start);
        if (!dialog.Execute()) return false;
        file = dialog.GetPath();
        return !file.IsEmpty();
    }
    static bool Confirm(unsigned short style, const SV::String& text)
    {
        SV::MessBox box(nullptr, style, SV::String("Save As"), text);
        return box.Execute() == SV::RET_YES;
    }
};

TestImageDocument::TestImageDocument(const DynamicLibrary& library, const char* file,
                                     const char* name)
    : XDocument(library, file, name, 0)
{
    SetName(name);
    SetVersion(0x10005);
    AddUniqueXID(kXId);
    // An image document installs its open/save interface when it is made.
    if (XApp* app = XApp::Get())
        app->SetOpenSaveXDataInterface(
            SmartLoadableFromLibrary<OpenSaveXDataInterface>(new TestOpenSave(library)));
}

} // namespace

VX_APP_EXT_FACTORY(library, file, name)
{
    if (library && name && strcasecmp(name, "Test Image") == 0)
        return new TestImageDocument(*library, file, name);
    return nullptr;
}

// The open/save interface alone, as a library factory makes it: the
// argument "no save as" takes that ability away.
extern "C" __attribute__((visibility("default"))) LoadableFromLibrary*
XCreateTestOpenSave(const char*, const char* argument)
{
    auto* iface = new TestOpenSave(DynamicLibrary());
    if (argument && strcmp(argument, "no save as") == 0)
        iface->ClearAbilities(OpenSaveXDataInterface::CAN_SAVEAS);
    return iface;
}
