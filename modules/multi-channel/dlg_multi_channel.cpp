/*
 * Lets the user choose which images become the channels of an evaluation, either out of one data
 * set file or by composing separate files. Both dialogs show one row per image; a row reports
 * clicks to its dialog, which tracks the current row and numbers the ticked ones. The constructors
 * tick the images that share the smallest pixel size and propose colours. OK checks the choice,
 * and the caller then reads it with GetChannels, which does not check again. In the composition,
 * files and rows are parallel lists and must be reordered together.
 */
#include "modules/multi-channel/dlg_multi_channel.h"

#include "base/persist/property_list.h"
#include "base/persist/xerror.h"
#include "framework/app/x_app.h"
#include "image/access/image_format_info.h"
#include "modules/multi-channel/multi_image_open_save.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/button.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/msgbox.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/resource.h"
#include "platform/sv/window_record_scope.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace {

using SPoint = SV::T_POINT<short>;
using SSize = SV::T_SIZE<short>;
using Access = SmartLoadableFromLibrary<ImageFileAccess>;

// Limits the ticked channels in both OK methods and is also the least number of row slots the
// composition dialog creates.
constexpr size_t kMaxChannels = 6;

// The position in this table is the stored interpretation value: 0 is "Emission", 5 is
// "Extinction". Reordering it would change the meaning of stored values, and the two lookup
// methods repeat its length as 6.
const char* const kInterpretations[] = {"Emission",       "Transmission",
                                        "Quantum levels", "Inverted quantum levels",
                                        "Image specific", "Extinction"};

SV::ResId R(uint16_t id)
{
    return SV::ResId(id);
}

// A 10 x 10 swatch of the colour.
SV::Bitmap Swatch(const SV::Color& color)
{
    SV::Bitmap b(SSize(10, 10), 24);
    for (short y = 0; y < 10; ++y)
        for (short x = 0; x < 10; ++x)
            b.SetPixelColor(x, y, color);
    return b;
}

bool SameColor(const SV::Color& a, const SV::Color& b)
{
    return a.GetRed() == b.GetRed() && a.GetGreen() == b.GetGreen() && a.GetBlue() == b.GetBlue();
}

// The name of a file's image (its title, else the file's name).
SV::String ImageName(const ImageFileAccess& access, const SV::String& fallback)
{
    const SV::String& title = access.GetFormatInfo().GetImageTitle();
    return title.IsEmpty() ? fallback : title;
}

// The proposed colour of an image: its wavelength's, else that of its
// emission read as a number (when asked), else the default of the count.
SV::Color ProposedColor(const ImageFileAccess& access, size_t proposed, bool withEmission)
{
    const ImageFormatInfo& info = access.GetFormatInfo();
    // A wavelength of zero or less counts as not given.
    if (info.GetExcitation() > 0)
        return MultiImageOpenSaveInterface::WavelengthColor(info.GetExcitation());
    if (withEmission) {
        // atof reads the leading number and ignores the rest: "525 nm" gives 525, while a text
        // such as "green" gives 0 and falls through to the default colour.
        const double nm = std::atof(info.GetEmission().GetStr());
        if (nm > 0) return MultiImageOpenSaveInterface::WavelengthColor(nm);
    }
    return MultiImageOpenSaveInterface::DefaultColor(proposed);
}

// One handler shared by all these dialogs. It is empty until SetInformationHandler fills it.
DlgMultiChannel::InformationHandler& Handler()
{
    static DlgMultiChannel::InformationHandler handler;
    return handler;
}

} // namespace

// ---------------------------------------------------------------- row

DlgMultiChannel::ChannelWindow::ChannelWindow(DlgMultiChannel* dialog, const SV::ResId& id,
                                              size_t index)
    : SV::Window(dialog, id), m_dialog(dialog), m_index(index)
{
    SV::WindowRecordScope scope(dialog, this, id);
    m_label.reset(new SV::FixedText(this, R(RID_LABEL)));
    m_check.reset(new SV::CheckBox(this, R(RID_CHECK)));
    m_name.reset(new SV::FixedText(this, R(RID_NAME)));
    // A label and its list box carry the same id: ids are told apart per kind of control, as with
    // the buttons numbered 1 in the dialogs below.
    m_interpretationLabel.reset(new SV::FixedText(this, R(RID_INTERPRETATION)));
    m_interpretations.reset(new SV::ListBox(this, R(RID_INTERPRETATION)));
    m_colorLabel.reset(new SV::FixedText(this, R(RID_COLOR)));
    m_colors.reset(new SV::ListBox(this, R(RID_COLOR)));
    for (const char* name : kInterpretations)
        m_interpretations->InsertEntry(SV::String(name));
    // The entries go in by table order, because SetColor and GetColor use the list position as
    // index into the same table.
    for (const auto& entry : MultiImageOpenSaveInterface::ChannelColors())
        m_colors->InsertEntry(entry.first, Swatch(entry.second));
    m_check->ChangeClickHdl(LINK(this, ChannelWindow, CheckHdl));
    m_interpretations->ChangeSelectHdl(LINK(this, ChannelWindow, InterpretationHdl));
    m_colors->ChangeSelectHdl(LINK(this, ChannelWindow, ColorHdl));
}

DlgMultiChannel::ChannelWindow::~ChannelWindow() = default;

void DlgMultiChannel::ChannelWindow::MouseButtonDown(const SV::MouseEvent&)
{
    // A click on the free area of the row makes it current; the row's controls do the same from
    // their own handlers.
    m_dialog->SelectRow(this);
}

// Takes a number from zero, so 0 shows "Channel 1" and ticks the row. A negative number empties
// the row: no label, no tick and, unlike Tick(false), no selected colour or interpretation either.
void DlgMultiChannel::ChannelWindow::SetChannelNumber(long n)
{
    const bool on = n >= 0;
    m_label->SetText(on ? SV::String("Channel ") + SV::String(int(n + 1)) : SV::String());
    m_check->Check(on);
    if (!on) {
        m_colors->SetNoSelection();
        m_interpretations->SetNoSelection();
    }
    m_name->Enable(on);
    m_colors->Enable(on);
    m_interpretations->Enable(on);
}

void DlgMultiChannel::ChannelWindow::SetName(const SV::String& name)
{
    // The full name is kept apart because the control may show a shortened one; GetName returns
    // this one.
    m_fullName = name;
    // About seven pixels a character, never fewer than ten characters.
    const size_t room =
        std::max<size_t>(10, size_t(std::max<int>(0, m_name->GetSizePixel().Width())) / 7);
    const std::string text = name.StdString();
    if (text.size() <= room) {
        m_name->SetText(name);
        return;
    }
    // The end of the name stays visible, since that is where a path holds the file name. A width
    // of 140 pixels gives room for 20 characters, so a name of 30 appears as "..." and its last
    // 17. The minimum of ten keeps room - 3 from going below zero.
    m_name->SetText(SV::String("...") + SV::String(text.substr(text.size() - (room - 3)).c_str()));
}

SV::String DlgMultiChannel::ChannelWindow::GetName() const
{
    return m_fullName;
}

void DlgMultiChannel::ChannelWindow::SetColor(const SV::Color& color)
{
    const auto& table = MultiImageOpenSaveInterface::ChannelColors();
    // The old selection goes first, so a colour that is not in the table leaves nothing selected
    // instead of the previous entry.
    m_colors->SetNoSelection();
    for (size_t i = 0; i < table.size(); ++i)
        if (SameColor(table[i].second, color)) {
            m_colors->SelectEntryPos(uint16_t(i));
            return;
        }
}

SV::Color DlgMultiChannel::ChannelWindow::GetColor() const
{
    const auto& table = MultiImageOpenSaveInterface::ChannelColors();
    // With no selection the first table colour is used, so the table must hold at least one entry.
    if (m_colors->GetSelectEntryCount() == 0) return table[0].second;
    const uint16_t pos = m_colors->GetSelectEntryPos();
    return pos < table.size() ? table[pos].second : table[0].second;
}

void DlgMultiChannel::ChannelWindow::SetInterpretation(short value)
{
    // Stored before the name is looked up, so a value without a name, such as -1, is remembered
    // while the list is hidden.
    m_interpretation = value;
    const char* name = InterpretationName(value);
    if (!name) {
        HideInterpretation();
        return;
    }
    m_interpretations->SelectEntry(SV::String(name));
}

short DlgMultiChannel::ChannelWindow::GetInterpretation() const
{
    // An empty selection means the list is hidden or cleared; the stored value then counts.
    if (m_interpretations->GetSelectEntryCount() == 0) return m_interpretation;
    return InterpretationValue(m_interpretations->GetSelectEntry(), m_interpretation);
}

void DlgMultiChannel::ChannelWindow::HideInterpretation()
{
    // Clearing the selection matters as much as hiding: GetInterpretation would otherwise read the
    // entry left in the hidden list.
    m_interpretations->SetNoSelection();
    m_interpretations->Hide();
    m_interpretationLabel->Hide();
}

// Leaves the label and the selections alone, so a row that is unticked and ticked again keeps its
// colour. Numbering is the dialog's task, as it depends on the other rows.
void DlgMultiChannel::ChannelWindow::Tick(bool ticked)
{
    m_check->Check(ticked);
    m_name->Enable(ticked);
    m_colors->Enable(ticked);
    m_interpretations->Enable(ticked);
}

bool DlgMultiChannel::ChannelWindow::IsTicked() const
{
    return m_check->IsChecked();
}

// Affects this row alone. SelectRow and the layout of the dialogs see to it that the previous row
// loses its highlight.
void DlgMultiChannel::ChannelWindow::Highlight(bool on)
{
    m_highlighted = on;
    // A light blue under the current row keeps its dark texts readable.
    ChangeBackgroundBrush(
        SV::Brush(on ? SV::Color(0xCCCC, 0xDDDD, 0xFFFF) : SV::Color(SV::COL_3DFACE)));
    Invalidate();
}

int32_t DlgMultiChannel::ChannelWindow::CheckHdl(SV::CheckBox*)
{
    // The row becomes current before RowTicked runs, so the renumbering and the button states work
    // with the right row.
    m_dialog->SelectRow(this);
    m_dialog->RowTicked(this);
    return 1;
}

int32_t DlgMultiChannel::ChannelWindow::InterpretationHdl(SV::ListBox*)
{
    const short value = GetInterpretation();
    // Picking the same entry again does not mark the row as changed.
    if (value != m_interpretation) {
        m_interpretation = value;
        m_changed = true;
    }
    m_dialog->SelectRow(this);
    return 1;
}

int32_t DlgMultiChannel::ChannelWindow::ColorHdl(SV::ListBox*)
{
    // The colour itself needs no storing, since GetColor reads it from the list when asked.
    m_dialog->SelectRow(this);
    return 1;
}

// ---------------------------------------------------------------- base

DlgMultiChannel::DlgMultiChannel(SV::Window* parent, const SV::ResId& id)
    : SV::ModalDialog(parent, id)
{
}

DlgMultiChannel::~DlgMultiChannel()
{
    // The rows hold a pointer to the dialog and are its child windows, so they go while the dialog
    // still exists.
    m_rows.clear();
}

// Applies to all dialogs of this kind from now on. Passing an empty handler brings back the plain
// message box of ShowInformation.
void DlgMultiChannel::SetInformationHandler(InformationHandler handler)
{
    Handler() = std::move(handler);
}

void DlgMultiChannel::ShowInformation(SV::Window* parent, const ImageFileAccess& access,
                                      const SV::String& title)
{
    if (Handler()) {
        Handler()(parent, access, title);
        return;
    }
    // Without a handler the summary properties are written out as text and shown in a simple box.
    PropertyList list;
    access.AddProperties(list, ImageFileAccess::PROPERTY_SUMMARY);
    SV::String text = list.GetString();
    text.ConvertLineEnd();
    SV::InfoBox box(parent, text);
    box.SetText(title);
    box.Execute();
}

const char* DlgMultiChannel::InterpretationName(short value)
{
    // Values outside 0 to 5 have no name; SetInterpretation takes the null pointer as the sign to
    // hide the list.
    return value >= 0 && value < 6 ? kInterpretations[value] : nullptr;
}

// The inverse of InterpretationName: "Quantum levels" gives 2. A text that matches no entry gives
// the caller's fallback.
short DlgMultiChannel::InterpretationValue(const SV::String& name, short otherwise)
{
    for (short i = 0; i < 6; ++i)
        if (name == SV::String(kInterpretations[i])) return i;
    return otherwise;
}

bool DlgMultiChannel::SamePixelSize(const ImageFileAccess& a, const ImageFileAccess& b)
{
    const DSize pa = a.GetFormatInfo().GetPixelSize(), pb = b.GetFormatInfo().GetPixelSize();
    // Both directions must be exactly equal; no tolerance is applied.
    return pa.Width() == pb.Width() && pa.Height() == pb.Height();
}

// Appends a row and returns a pointer that m_rows owns. It stays valid when the list grows or is
// reordered, since the list holds pointers and not the windows themselves.
DlgMultiChannel::ChannelWindow* DlgMultiChannel::AddRow()
{
    const size_t index = m_rows.size();
    auto row = std::make_unique<ChannelWindow>(this, R(RID_ROW), index);
    // The rows come from one resource and would lie on top of each other, so later ones are placed
    // below the first: with the first at 60 and a height of 40, index 2 goes to 60 + 2 * 40 = 140.
    if (index > 0) {
        const ChannelWindow* first = m_rows.front().get();
        const SPoint at(first->GetPosPixel().X(),
                        short(first->GetPosPixel().Y() + index * first->GetSizePixel().Height()));
        row->SetPosSizePixel(at, first->GetSizePixel());
    }
    row->SetChannelNumber(-1);
    m_rows.push_back(std::move(row));
    return m_rows.back().get();
}

void DlgMultiChannel::SelectRow(ChannelWindow* row)
{
    if (!row) return;
    // The row's own index is trusted here, so it has to be renewed whenever rows change places, as
    // LayoutRows does.
    const long index = long(row->GetIndex());
    if (m_current >= 0 && size_t(m_current) < m_rows.size() && m_current != index)
        m_rows[size_t(m_current)]->Highlight(false);
    m_current = index;
    row->Highlight(true);
    UpdateDialog();
}

void DlgMultiChannel::RowTicked(ChannelWindow*)
{
    NumberTickedRows();
}

// Numbers the ticked rows without gaps: ticked, unticked, ticked gives "Channel 1", an empty label
// and "Channel 2".
void DlgMultiChannel::NumberTickedRows()
{
    long n = 0;
    for (const auto& row : m_rows) {
        // Empty slots are hidden and unticked and need no update.
        if (!row->IsVisible() && !row->IsTicked()) continue;
        if (row->IsTicked()) {
            row->Label().SetText(SV::String("Channel ") + SV::String(int(++n)));
            row->Tick(true);
        } else {
            row->Label().SetText(SV::String());
            row->Tick(false);
        }
    }
}

// ---------------------------------------------------------------- data set

DlgOpenMultiChannelDataSet::DlgOpenMultiChannelDataSet(SV::Window* parent, const Access& access)
    : DlgMultiChannel(parent, SV::ResId(RID_DIALOG)), m_access(access)
{
    m_heading.reset(new SV::FixedText(this, R(1)));
    m_dataSet.reset(new SV::FixedText(this, R(2)));
    m_open.reset(new SV::OKButton(this, R(1)));
    m_cancel.reset(new SV::CancelButton(this, R(1)));
    m_info.reset(new SV::PushButton(this, R(1)));
    m_info->ChangeClickHdl(LINK(this, DlgOpenMultiChannelDataSet, InfoHdl));
    // Without a file the dialog has its buttons but no rows, and GetChannels returns an empty
    // collection.
    if (!m_access) return;
    m_dataSet->SetText(m_access->GetFileName());
    const short n = m_access->GetImageFileAccessCount();
    // The reference: the smallest pixel size of all images, each way.
    double rx = 0, ry = 0;
    bool first = true;
    for (short i = 0; i < n; ++i)
        if (const ImageFileAccess* image = m_access->GetImageFileAccess(i)) {
            const DSize p = image->GetFormatInfo().GetPixelSize();
            // The first image sets the value outright, as the initial 0 would win the comparison.
            // Width and height are minimised separately, so they may come from different images;
            // if then no image has both, none is ticked beforehand.
            rx = first ? p.Width() : std::min(rx, p.Width());
            ry = first ? p.Height() : std::min(ry, p.Height());
            first = false;
        }
    size_t proposed = 0;
    long number = 0;
    for (short i = 0; i < n; ++i) {
        const ImageFileAccess* image = m_access->GetImageFileAccess(i);
        // The row is added even when the image is missing, so that row index and image index stay
        // equal. InfoHdl, OK and GetChannels depend on that.
        ChannelWindow* row = AddRow();
        if (!image) continue;
        row->SetName(ImageName(*image, SV::String("Image ") + SV::String(int(i + 1))));
        // The count goes up with the ticked images alone, so the default colours follow one
        // another without gaps among them. The emission text is not used for a data set.
        row->SetColor(ProposedColor(*image, proposed, false));
        row->HideInterpretation();
        const DSize p = image->GetFormatInfo().GetPixelSize();
        // Images of another pixel size stay unticked. The user can still tick them, and OK then
        // compares the sizes.
        if (p.Width() == rx && p.Height() == ry) {
            row->SetChannelNumber(number++);
            ++proposed;
        }
    }
    // The rows take the room of one; the buttons and the dialog follow.
    if (m_rows.size() > 1) {
        // The resource leaves space for one row. Four rows of height 40 push the buttons down by
        // 120 and make the dialog taller by the same amount.
        const short grow = short((m_rows.size() - 1) * m_rows.front()->GetSizePixel().Height());
        for (SV::Window* w :
             {static_cast<SV::Window*>(m_open.get()), static_cast<SV::Window*>(m_cancel.get()),
              static_cast<SV::Window*>(m_info.get())})
            w->SetPosSizePixel(SPoint(w->GetPosPixel().X(), short(w->GetPosPixel().Y() + grow)),
                               w->GetSizePixel());
        const SSize size = GetOutputSizePixel();
        SetOutputSizePixel(SSize(size.Width(), short(size.Height() + grow)));
    }
    if (!m_rows.empty()) SelectRow(m_rows.front().get());
}

DlgOpenMultiChannelDataSet::~DlgOpenMultiChannelDataSet()
{
    // Releases the rows while this dialog's own part is still whole; the base destructor then
    // finds the list empty.
    m_rows.clear();
}

void DlgOpenMultiChannelDataSet::RowTicked(ChannelWindow*)
{
    NumberTickedRows();
}

int32_t DlgOpenMultiChannelDataSet::InfoHdl(SV::PushButton*)
{
    if (!m_access || m_current < 0) return 1;
    // The current row's index serves directly as the image index.
    if (const ImageFileAccess* image = m_access->GetImageFileAccess(short(m_current)))
        ShowInformation(this, *image, SV::String("Channel Information"));
    return 1;
}

// Returns 0 after an error message and 1 when the choice can be used. Comparing each image with
// the first ticked one is enough to make them all alike. The sizes are tested before the count, so
// seven images of mixed sizes bring up the pixel size message.
long DlgOpenMultiChannelDataSet::OK()
{
    if (!m_access || m_rows.empty()) return 1;
    const ImageFileAccess* reference = nullptr;
    size_t ticked = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i]->IsTicked()) continue;
        ++ticked;
        const ImageFileAccess* image = m_access->GetImageFileAccess(short(i));
        if (!image) continue;
        if (!reference) {
            reference = image;
        } else if (!SamePixelSize(*reference, *image)) {
            ShowErrorMessage("Selected images have different pixel size.");
            return 0;
        }
    }
    if (ticked > kMaxChannels) {
        ShowErrorMessage("Maximal 6 channels can be opened in an Vexa Multi-Channel evaluation.");
        return 0;
    }
    // Nothing ticked opens nothing: an evaluation needs a channel.
    if (ticked == 0) {
        ShowErrorMessage("Select at least one image as a channel.");
        return 0;
    }
    return 1;
}

MultiGrayScaleImage::ChannelParameterCollection DlgOpenMultiChannelDataSet::GetChannels() const
{
    MultiGrayScaleImage::ChannelParameterCollection channels;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i]->IsTicked()) continue;
        MultiGrayScaleImage::ChannelParameter p;
        // The image index is the row's position and not the channel number: with rows 0 and 2
        // ticked, channel 1 refers to image 2.
        p.SetImageFileIndex(short(i));
        p.SetIsVisible(true);
        p.SetColor(m_rows[i]->GetColor());
        p.SetExcitation(0);
        p.SetEmission(SV::String());
        // The count before AddChannel is this channel's own number, starting at 0, so the
        // description has to be made before the channel is added.
        p.MakeDescription(uint32_t(channels.GetCount()));
        channels.AddChannel(p);
    }
    return channels;
}

// ---------------------------------------------------------------- composition

DlgComposeMultiChannelDataSet::DlgComposeMultiChannelDataSet(SV::Window* parent,
                                                             const Accesses& files)
    : DlgMultiChannel(parent, SV::ResId(RID_DIALOG))
{
    m_up.reset(new SV::PushButton(this, R(1)));
    m_down.reset(new SV::PushButton(this, R(2)));
    m_info.reset(new SV::PushButton(this, R(3)));
    m_remove.reset(new SV::PushButton(this, R(4)));
    m_add.reset(new SV::PushButton(this, R(5)));
    m_open.reset(new SV::OKButton(this, R(1)));
    m_cancel.reset(new SV::CancelButton(this, R(1)));
    m_up->ChangeClickHdl(LINK(this, DlgComposeMultiChannelDataSet, UpHdl));
    m_down->ChangeClickHdl(LINK(this, DlgComposeMultiChannelDataSet, DownHdl));
    m_info->ChangeClickHdl(LINK(this, DlgComposeMultiChannelDataSet, InfoHdl));
    m_remove->ChangeClickHdl(LINK(this, DlgComposeMultiChannelDataSet, RemoveHdl));
    m_add->ChangeClickHdl(LINK(this, DlgComposeMultiChannelDataSet, AddHdl));
    // The resource position of the buttons, read before any layout moves them. LayoutRows measures
    // from it.
    m_controlsTop = m_open->GetPosPixel().Y();

    // All slots are made here and no more are added later: two files give six slots, ten files
    // give ten. AddFile refuses once they are used up.
    const size_t slots = std::max(files.size(), kMaxChannels);
    for (size_t i = 0; i < slots; ++i)
        AddRow()->Hide();
    if (!m_rows.empty()) {
        // Kept separately because rows trade places later, and the first one in the list need not
        // be the one that was created at the top.
        m_rowOrigin = m_rows.front()->GetPosPixel();
        m_rowHeight = m_rows.front()->GetSizePixel().Height();
    }
    // By horizontal pixel size, the larger wavelength first among equal
    // pixel sizes.
    m_files = files;
    std::stable_sort(m_files.begin(), m_files.end(), [](const Access& a, const Access& b) {
        // Missing files go to the end; two missing ones count as equal.
        if (!a || !b) return bool(a) && !b;
        const DSize pa = a->GetFormatInfo().GetPixelSize(), pb = b->GetFormatInfo().GetPixelSize();
        if (pa.Width() != pb.Width()) return pa.Width() < pb.Width();
        if (pa.Height() == pb.Height())
            return a->GetFormatInfo().GetExcitation() > b->GetFormatInfo().GetExcitation();
        return false;
    });
    double rx = 0, ry = 0;
    bool first = true;
    for (const Access& a : m_files) {
        if (!a) continue;
        const DSize p = a->GetFormatInfo().GetPixelSize();
        rx = first ? p.Width() : std::min(rx, p.Width());
        ry = first ? p.Height() : std::min(ry, p.Height());
        first = false;
    }
    size_t proposed = 0;
    long number = 0;
    for (size_t i = 0; i < m_files.size(); ++i) {
        ChannelWindow* row = m_rows[i].get();
        // A missing file keeps an empty, unticked row, and OK, GetChosenFiles and GetChannels pass
        // over it.
        if (!m_files[i]) continue;
        ProposeRow(i, m_files[i], proposed);
        const DSize p = m_files[i]->GetFormatInfo().GetPixelSize();
        // Files that have the smallest pixel size are ticked and numbered in sorted order; the
        // others wait unticked with their proposed colour.
        if (p.Width() == rx && p.Height() == ry) {
            row->SetChannelNumber(number++);
            ++proposed;
        }
    }
    // Comes after the files are in place, as their number decides which slots are shown and where
    // the buttons go.
    LayoutRows();
    if (!m_files.empty()) SelectRow(m_rows.front().get());
    UpdateDialog();
}

DlgComposeMultiChannelDataSet::~DlgComposeMultiChannelDataSet()
{
    m_rows.clear();
}

// Fills in the name, colour and interpretation of a slot but does not tick it; the callers decide
// that. The access must not be null.
void DlgComposeMultiChannelDataSet::ProposeRow(size_t row, const Access& access, size_t proposed)
{
    ChannelWindow* r = m_rows[row].get();
    r->SetName(access->GetFileName());
    r->SetColor(ProposedColor(*access, proposed, true));
    r->HideInterpretation();
    // -1 has no entry in the list, so it remains the stored value, and GetChannels hands it on as
    // the channel's interpretation.
    r->SetInterpretation(-1);
}

// Brings the windows in line with the order of m_rows and the number of files. It has to run after
// each change to either list, and running it again without a change moves nothing.
void DlgComposeMultiChannelDataSet::LayoutRows()
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        ChannelWindow* row = m_rows[i].get();
        row->SetIndex(i);
        if (i < m_files.size()) {
            row->SetPosSizePixel(SPoint(m_rowOrigin.X(), short(m_rowOrigin.Y() + i * m_rowHeight)),
                                 row->GetSizePixel());
            row->Show();
        } else {
            row->Hide();
        }
    }
    // Happens when the last file was current and has been removed: with two files left, current
    // row 2 becomes 1 and the highlight moves along. With no file left, the current row becomes
    // -1.
    if (m_current >= long(m_files.size())) {
        const long last = long(m_files.size()) - 1;
        if (m_current < long(m_rows.size())) m_rows[size_t(m_current)]->Highlight(false);
        m_current = last;
        if (last >= 0) m_rows[size_t(last)]->Highlight(true);
    }
    // No files count as one row, so the buttons do not rise above their position in the resource.
    const short used = short(std::max<size_t>(m_files.size(), 1) - 1);
    // The difference between the wanted and the present position. With a top of 100 and a height
    // of 40, three files want 180; buttons still at 140 move by 40. After a removal the value is
    // negative, and the dialog shrinks.
    const short shift = short(m_controlsTop + used * m_rowHeight - m_open->GetPosPixel().Y());
    if (shift != 0) {
        for (SV::Window* w :
             {static_cast<SV::Window*>(m_up.get()), static_cast<SV::Window*>(m_down.get()),
              static_cast<SV::Window*>(m_info.get()), static_cast<SV::Window*>(m_remove.get()),
              static_cast<SV::Window*>(m_add.get()), static_cast<SV::Window*>(m_open.get()),
              static_cast<SV::Window*>(m_cancel.get())})
            w->SetPosSizePixel(SPoint(w->GetPosPixel().X(), short(w->GetPosPixel().Y() + shift)),
                               w->GetSizePixel());
        const SSize size = GetOutputSizePixel();
        SetOutputSizePixel(SSize(size.Width(), short(size.Height() + shift)));
    }
}

void DlgComposeMultiChannelDataSet::RowTicked(ChannelWindow*)
{
    UpdateDialog();
}

void DlgComposeMultiChannelDataSet::UpdateDialog()
{
    const long n = long(m_files.size());
    // The first file cannot go up and the last cannot go down. With no current row all four
    // buttons are off.
    m_up->Enable(m_current > 0 && m_current < n);
    m_down->Enable(m_current >= 0 && m_current < n - 1);
    m_info->Enable(m_current >= 0 && m_current < n);
    m_remove->Enable(m_current >= 0 && m_current < n);
    long number = 0;
    // Covers the rows that hold a file and leaves the spare slots alone. The numbers follow the
    // present order, so moving a file renumbers its channel.
    for (long i = 0; i < n; ++i) {
        ChannelWindow* row = m_rows[size_t(i)].get();
        if (row->IsTicked()) {
            row->Label().SetText(SV::String("Channel ") + SV::String(int(++number)));
            row->Tick(true);
        } else {
            row->Label().SetText(SV::String());
            row->Tick(false);
        }
    }
}

int32_t DlgComposeMultiChannelDataSet::UpHdl(SV::PushButton*)
{
    if (m_current <= 0 || m_current >= long(m_files.size())) return 1;
    const size_t a = size_t(m_current), b = a - 1;
    // File and row window are swapped together, so tick, colour and highlight travel with the
    // file. That is why setting m_current to the new place is enough and no highlight has to
    // change.
    std::swap(m_files[a], m_files[b]);
    std::swap(m_rows[a], m_rows[b]);
    LayoutRows();
    m_current = long(b);
    UpdateDialog();
    return 1;
}

int32_t DlgComposeMultiChannelDataSet::DownHdl(SV::PushButton*)
{
    // The mirror image of UpHdl: the last file has no neighbour below to trade with.
    if (m_current < 0 || m_current + 1 >= long(m_files.size())) return 1;
    const size_t a = size_t(m_current), b = a + 1;
    std::swap(m_files[a], m_files[b]);
    std::swap(m_rows[a], m_rows[b]);
    LayoutRows();
    m_current = long(b);
    UpdateDialog();
    return 1;
}

int32_t DlgComposeMultiChannelDataSet::InfoHdl(SV::PushButton*)
{
    if (m_current < 0 || m_current >= long(m_files.size()) || !m_files[size_t(m_current)]) return 1;
    ShowInformation(this, *m_files[size_t(m_current)], SV::String("File Information"));
    return 1;
}

int32_t DlgComposeMultiChannelDataSet::RemoveHdl(SV::PushButton*)
{
    if (m_current < 0 || m_current >= long(m_files.size())) return 1;
    const size_t at = size_t(m_current);
    const SV::String name = m_files[at] ? m_files[at]->GetFileName() : SV::String();
    SV::String text = "Remove image file\n'" + name + "'\nform data set composition?";
    text.ConvertLineEnd();
    SV::QueryBox box(this, SV::WB_YES_NO | SV::WB_DEF_YES, text);
    // Any answer other than yes leaves the composition as it is.
    if (box.Execute() != SV::RET_YES) return 1;
    m_files.erase(m_files.begin() + long(at));
    // The row goes to the end of the slots, cleared.
    std::unique_ptr<ChannelWindow> row = std::move(m_rows[at]);
    m_rows.erase(m_rows.begin() + long(at));
    row->Highlight(false);
    row->SetChannelNumber(-1);
    row->SetName(SV::String());
    // The number of slots stays the same, so the row can take a file that is added later.
    m_rows.push_back(std::move(row));
    LayoutRows();
    // The index now belongs to the file that moved up: after removing file 1 of 0 to 2, the former
    // file 2 is current. LayoutRows has already dealt with the removal of the last file.
    if (m_current >= 0 && m_current < long(m_rows.size()) && m_current < long(m_files.size()))
        m_rows[size_t(m_current)]->Highlight(true);
    UpdateDialog();
    return 1;
}

// Puts the file into the first free slot. False means a null access or no slot left, and then
// nothing has changed.
bool DlgComposeMultiChannelDataSet::AddFile(const Access& access)
{
    if (!access || m_files.size() >= m_rows.size()) return false;
    const size_t row = m_files.size();
    m_files.push_back(access);
    ProposeRow(row, access, row);
    // Replaces the colour from ProposeRow: the emission text is left out here, so without a
    // wavelength the default for this slot applies.
    m_rows[row]->SetColor(ProposedColor(*access, row, false));
    // Ticked whatever its pixel size; a mismatch is reported by OK.
    m_rows[row]->Tick(true);
    LayoutRows();
    UpdateDialog();
    return true;
}

int32_t DlgComposeMultiChannelDataSet::AddHdl(SV::PushButton*)
{
    // Tested before the file dialog opens, so the user does not choose a file in vain.
    if (m_files.size() >= m_rows.size()) {
        SV::InfoBox box(this,
                        SV::String("Maximal channel count for data set composition reached."));
        box.SetText(GetText());
        box.Execute();
        return 1;
    }
    SV::String filter;
    const SV::String file = MultiImageOpenSaveInterface::DlgBrowseImage(this, filter);
    // An empty name means that no file was chosen.
    if (file.IsEmpty()) return 1;
    XERROR error = XERR_NONE;
    Access access(ImageFileAccess::Make(file, filter, &error, false));
    if (!access) {
        // When no access was made and no error was reported either, a memory error is shown, so
        // the user gets a message in any case.
        ShowXErrorMessage(error != XERR_NONE ? error : XERR_MEMORY, file.GetStr());
        return 1;
    }
    error = access->Open(SV::DirEntry(file), 513, false);
    if (error != XERR_NONE) {
        ShowXErrorMessage(error, file.GetStr());
        return 1;
    }
    // A composed channel refers to image 0 of its file, as GetChannels sets it, so a file with
    // several images does not fit in here.
    if (access->GetImageFileAccessCount() >= 2) {
        SV::String text = "Image file\n'" + file +
                          "'\ncontains a multi-channel data set and cannot be added to "
                          "composition.";
        text.ConvertLineEnd();
        ShowErrorMessage(text.GetStr());
        return 1;
    }
    AddFile(access);
    return 1;
}

long DlgComposeMultiChannelDataSet::OK()
{
    const ImageFileAccess* reference = nullptr;
    size_t ticked = 0;
    for (size_t i = 0; i < m_files.size(); ++i) {
        // Unticked rows and missing files do not count towards the limit or the pixel size
        // comparison.
        if (!m_rows[i]->IsTicked() || !m_files[i]) continue;
        ++ticked;
        if (!reference) {
            reference = m_files[i].get();
        } else if (!SamePixelSize(*reference, *m_files[i])) {
            ShowErrorMessage("Selected images have different pixel size.");
            return 0;
        }
    }
    if (ticked > kMaxChannels) {
        ShowErrorMessage("Maximal 6 images can be composed in an Vexa Multi-Channel evaluation.");
        return 0;
    }
    // The evaluation takes its name from the first chosen file: without one
    // there is nothing to open.
    if (ticked == 0) {
        ShowErrorMessage("Select at least one image file to compose a data set.");
        return 0;
    }
    return 1;
}

DlgComposeMultiChannelDataSet::Accesses DlgComposeMultiChannelDataSet::GetChosenFiles() const
{
    Accesses chosen;
    // The same test in the same order as in GetChannels, so entry k of this list is the file of
    // channel k.
    for (size_t i = 0; i < m_files.size(); ++i)
        if (m_rows[i]->IsTicked() && m_files[i]) chosen.push_back(m_files[i]);
    return chosen;
}

MultiGrayScaleImage::ChannelParameterCollection DlgComposeMultiChannelDataSet::GetChannels() const
{
    MultiGrayScaleImage::ChannelParameterCollection channels;
    for (size_t i = 0; i < m_files.size(); ++i) {
        if (!m_rows[i]->IsTicked() || !m_files[i]) continue;
        const ImageFileAccess& a = *m_files[i];
        MultiGrayScaleImage::ChannelParameter p;
        p.SetParameterFileName(a.GetFileName());
        p.SetImageFileName(a.GetDisplayImageName());
        p.SetImageFileFormat(a.GetFormatDescription().GetName());
        // The files here hold a single image, so the index is 0 whatever the row.
        p.SetImageFileIndex(0);
        p.SetDescription(SV::DirEntry(a.GetFileName()).GetName());
        p.MakeDescription(uint32_t(channels.GetCount()));
        p.SetIsVisible(true);
        p.SetColor(m_rows[i]->GetColor());
        p.SetImageDataInterpret(m_rows[i]->GetInterpretation());
        // The wavelength and emission of the file serve this dialog for sorting and colours; the
        // channel itself starts without them.
        p.SetExcitation(0);
        p.SetEmission(SV::String());
        channels.AddChannel(p);
    }
    return channels;
}
