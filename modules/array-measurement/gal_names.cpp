// The name pass over a GenePix array list: the spots of the template being
// placed named from the list's spot lines, the URL links set from its
// "URL" header, and the list's watermark checked against the digest of
// its lines (every line whole, with its line end as written).
#include "array/display/grid_template_overlay.h"
#include "array/grid/grid_array.h"
#include "base/persist/file_io.h"
#include "base/persist/url_link.h"
#include "base/progress.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "framework/window/x_editor.h"
#include "modules/array-measurement/gal_import.h"
#include "modules/array-measurement/name_table_import.h"
#include "platform/sv/application.h"
#include "platform/sv/msgbox.h"

using namespace GenePixText;

namespace {

// The text slots of a spot: name, identifier, link 3, link 4.
constexpr int kSlots = 4;

// The array of the template being placed on the evaluation's master
// window, null without one.
GridArray* PlacedTemplate(XData& data)
{
    XDocWin* window = data.GetDocWindow(data.GetMasterId());
    auto* editor = window ? dynamic_cast<GridTemplateEditor*>(window->GetXEditor()) : nullptr;
    GridTemplateOverlay* overlay = editor ? editor->GetTemplateOverlay() : nullptr;
    return overlay ? overlay->GetArray().get() : nullptr;
}

// The summary of the list's description and watermark check.
SV::String Summary(const SV::String& fileName, const ArrayDescriptionParameter& description)
{
    SV::String text = fileName;
    auto add = [&text](const char* label, const SV::String& value) {
        if (value.IsEmpty()) return;
        text += label;
        text += value;
    };
    add("\r\nSupplier:\t\t", description.GetArraySupplier());
    add("\r\nArray Name:\t", description.GetArrayName());
    add("\r\nArray Revision:\t", description.GetArrayRevision());
    if (!description.GetArrayerSoftware().IsEmpty())
        add("\r\nArrayer Software:\t",
            description.GetArrayerSoftware() + " " + description.GetArrayerSoftwareVersion());
    text += "\r\n\r\nWatermark:\t";
    text += description.GetWatermark();
    text += "\r\n\t\t";
    text += description.GetVerified() ? "verfied" : "violated";
    text.ConvertLineEnd(SV::GetSystemLineEnd());
    return text;
}

} // namespace

bool GenePixArrayListReader::ImportNames(const SV::String& fileName, XData& data)
{
    GridArray* array = PlacedTemplate(data);
    if (!array) return false;
    XERROR error = Open(fileName, true);
    if (error == XERR_NONE) error = ReadNames(*array);
    (void)Close(true);
    if (!m_description.GetWatermark().IsEmpty()) {
        const SV::String text = Summary(fileName, m_description);
        SV::Window* parent = SV::Application::GetAppWindow();
        if (m_description.GetVerified()) {
            SV::InfoBox box(parent, SV::WB_OK, text);
            box.SetText(SV::String("GAL-File Template Import"));
            (void)box.Execute();
        } else {
            SV::ErrorBox box(parent, SV::WB_OK, text);
            box.SetText(SV::String("GAL-File Template Import"));
            (void)box.Execute();
        }
    }
    if (error == XERR_NONE) return true;
    XErrorMessage(error, fileName.GetStr());
    return false;
}

XERROR GenePixArrayListReader::ReadNames(GridArray& array)
{
    uint16_t flags = uint16_t(SetNameVisitor::MODE_LABELS_AND_POSITION |
                              (array.HasLevel(2, true) ? SetNameVisitor::MANY_BLOCKS
                                                       : SetNameVisitor::MANY_FIELDS));
    auto failed = [this] { return m_readError != XERR_NONE ? m_readError : XERR_BADFORMAT; };

    // The header records again: the URL and the descriptive keys.
    std::string line, url;
    for (unsigned short k = 0; k < m_recordCount; ++k) {
        if (!ReadLine(line)) return failed();
        line = WithoutQuotes(line);
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = Trimmed(line.substr(0, equals));
        const std::string value = line.substr(equals + 1);
        if (EqualsNoCase(key, "URL")) {
            url.clear();
            for (char c : value)
                if (c != '\t') url += c;
            url = Trimmed(url);
        } else {
            (void)ReadDescriptiveKey(key, Trimmed(value));
        }
    }

    // The column header: Block, Column and Row, and the text slots.
    if (!ReadLine(line)) return failed();
    const std::vector<std::string> titles = Split(WithoutQuotes(line), '\t');
    auto title = [&titles](int i) {
        return i >= 0 && size_t(i) < titles.size() ? Trimmed(titles[size_t(i)]) : std::string();
    };
    int block = -1, column = -1, row = -1, name = -1, id = -1;
    std::vector<int> further;
    for (int i = 0; i < int(m_columnCount); ++i) {
        const std::string t = title(i);
        if (EqualsNoCase(t, "Block"))
            block = block < 0 ? i : block;
        else if (EqualsNoCase(t, "Column"))
            column = column < 0 ? i : column;
        else if (EqualsNoCase(t, "Row"))
            row = row < 0 ? i : row;
        else if (EqualsNoCase(t, "Name") && name < 0)
            name = i;
        else if (EqualsNoCase(t, "ID") && id < 0)
            id = i;
        else
            further.push_back(i);
    }
    // Slots 3 and 4 take the first further columns; a missing name or
    // identifier the next ones.
    int slots[kSlots] = {name, id, -1, -1};
    size_t next = 0;
    for (int s : {2, 3})
        if (next < further.size()) slots[s] = further[next++];
    for (int s : {0, 1})
        if (slots[s] < 0 && next < further.size()) slots[s] = further[next++];
    if (block < 0 || column < 0 || row < 0) return XERR_BADFORMAT;

    // Each slot's link: the URL up to its column's place holder, then "%1";
    // the URL stays cut there.
    SV::String values[kSlots];
    for (int s = 0; s < kSlots; ++s) {
        if (slots[s] < 0) continue;
        const std::string t = title(slots[s]);
        std::string link;
        const size_t at = url.find("%22[" + t + "]%22");
        if (at != std::string::npos) {
            url.resize(at);
            link = url + "%1";
        }
        flags |= uint16_t(1u << s);
        array.SetUrlLink(s + 1, UrlLink(SV::String(t), SV::String(link)));
        values[s] = SV::String("not spotted");
    }

    // Every spot cleared first.
    SetNameVisitor clear(uint16_t(SetNameVisitor::MODE_EVERY_SPOT | SetNameVisitor::SET_MASK));
    for (int s = 0; s < kSlots; ++s)
        clear.SetValue(s, values[s]);
    (void)array.Accept(clear);

    XApp* app = XApp::Get();
    XProgress* progress =
        app ? app->BeginProgress(SV::String("Importing name table..."), array.GetEntryCount(3, 0), 7)
            : nullptr;
    const NameTableIndex index(array, flags);
    SetNameVisitor visitor(flags);
    int32_t hits = 0;
    while (ReadLine(line)) {
        if (progress && !progress->IncrProgress(1)) break;
        const std::vector<std::string> tokens = Split(line, '\t');
        auto token = [&tokens](int i) {
            return i >= 0 && size_t(i) < tokens.size() ? tokens[size_t(i)] : std::string();
        };
        for (int s = 0; s < kSlots; ++s)
            if (slots[s] >= 0) visitor.SetValue(s, SV::String(WithoutQuotes(token(slots[s]))));
        const SV::String label(WithoutBlanks(WithoutQuotes(token(block))));
        visitor.SetLabel(0, label);
        visitor.SetLabel(1, label);
        int32_t r = 0, c = 0;
        if (!NameTableText::LeadingNumber(WithoutQuotes(token(row)), r) ||
            !NameTableText::LeadingNumber(WithoutQuotes(token(column)), c))
            continue;
        visitor.SetPosition(2, SetNameVisitor::Position(r - 1, c - 1));
        if (index.Apply(visitor) > 0) ++hits;
    }
    if (app && progress) app->EndProgress(progress);
    if (m_readError != XERR_NONE) return m_readError;
    return hits > 0 ? XERR_NONE : XERR_NOTPROCESSED;
}
