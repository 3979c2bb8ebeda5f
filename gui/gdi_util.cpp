/*
 * Collects the drawing, placement and list helpers that dialogs call directly. Nearly all of them
 * work only on the objects passed in; the one state kept here is the pointer clip, which
 * ClipPointer sets and GetPointerClip reads. Helpers that change a pen, brush, font or raster
 * operation on a caller's device put the old one back before they return. The three placement
 * functions differ only in the point they choose and share PlaceCentredOn for the clamping.
 */
#include "gui/gdi_util.h"

#include "base/persist/xerror.h"
#include "platform/sv/application.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/config.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/font.h"
#include "platform/sv/gdi_metafile.h"
#include "platform/sv/list_box.h"
#include "platform/sv/menu.h"
#include "platform/sv/output_device.h"
#include "platform/sv/pen_brush.h"
#include "platform/sv/pointer.h"
#include "platform/sv/status_bar.h"
#include "platform/sv/tool_box.h"
#include "platform/sv/virtual_device.h"
#include "platform/sv/window.h"

#include <algorithm>
#include <optional>
#include <vector>

using SV::T_POINT;
using SV::T_RECTANGLE;

namespace {

// Copy of the last confinement in screen pixels, with no value while the pointer is free.
// GetPointerClip hands out a pointer into it, so what the caller sees changes with the next
// ClipPointer call.
std::optional<T_RECTANGLE<short>> g_pointerClip;

T_RECTANGLE<short>* ConvertRect(SV::Window* window, T_RECTANGLE<short>* rect, bool toScreen)
{
    // Null arguments pass through, and the caller gets back the pointer it gave.
    if (!window || !rect) return rect;
    T_POINT<short> a(rect->Left(), rect->Top());
    // EMPTY is a marker and not a coordinate; converted like one, it would be shifted by the
    // window's offset and no longer be recognised.
    T_POINT<short> b(rect->Right() == T_RECTANGLE<short>::EMPTY ? rect->Left() : rect->Right(),
                     rect->Bottom() == T_RECTANGLE<short>::EMPTY ? rect->Top() : rect->Bottom());
    a = toScreen ? window->OutputToScreenPixel(a) : window->ScreenToOutputPixel(a);
    b = toScreen ? window->OutputToScreenPixel(b) : window->ScreenToOutputPixel(b);
    *rect = T_RECTANGLE<short>(a, b);
    return rect;
}

} // namespace

namespace GdiUtil {

T_RECTANGLE<short>* OutputToScreenRect(SV::Window* window, T_RECTANGLE<short>* rect)
{
    return ConvertRect(window, rect, true);
}

T_RECTANGLE<short>* ScreenToOutputRect(SV::Window* window, T_RECTANGLE<short>* rect)
{
    return ConvertRect(window, rect, false);
}

void ClipPointer(const T_RECTANGLE<short>* screenRect)
{
    SV::Pointer::Confine(screenRect);
    if (screenRect)
        g_pointerClip = *screenRect;
    else
        g_pointerClip.reset();
}

void ClipPointer(SV::Window* window, const T_RECTANGLE<short>& rect)
{
    T_RECTANGLE<short> r(rect);
    // The conversion works on the local copy, so the caller's rectangle stays as it was. Without a
    // window the rectangle is taken as screen coordinates already.
    ClipPointer(OutputToScreenRect(window, &r));
}

const T_RECTANGLE<short>* GetPointerClip()
{
    return g_pointerClip ? &*g_pointerClip : nullptr;
}

// Wraps greedily: each existing line is split at the separator, and pieces are gathered until the
// next one would pass width. With pieces 40 wide and a width of 100, "aa bb cc" becomes "aa bb ",
// a line feed and "cc": the separator before a break stays at the end of its line.
SV::String InsertLineBreaks(const SV::String& text, char separator, const SV::OutputDevice& device,
                            int width)
{
    SV::String copy(text);
    // Tokens are cut at a single character, so every kind of line end has to become a line feed
    // first.
    copy.ConvertLineEnd(SV::LINEEND_LF);
    SV::String result;
    const uint16_t lines = copy.GetTokenCount('\n');
    for (uint16_t li = 0; li < lines; ++li) {
        if (li > 0) result += "\n";
        const SV::String line = copy.GetToken(li, '\n');
        SV::String collected;
        int32_t collectedWidth = 0;
        bool collectedText = false; // a piece since the last break
        const uint16_t pieces = line.GetTokenCount(separator);
        for (uint16_t pi = 0; pi < pieces; ++pi) {
            SV::String piece = line.GetToken(pi, separator);
            // GetToken drops the separator. It is put back here, also after the last piece, where
            // the surplus one is erased again once the line is done. The widths compared therefore
            // include it.
            piece += SV::String(&separator, 1);
            // A piece too wide on its own stays on its line: breaking before
            // it would leave an empty line.
            if (collectedText && device.GetTextWidth(piece) + collectedWidth > width) {
                result += collected;
                collected = SV::String("\n");
            }
            collectedText = true;
            collected += piece;
            // Measured over the whole run since the last break, not summed up from the single
            // pieces.
            collectedWidth = device.GetTextWidth(collected);
        }
        if (collected.Len() > 0 && collected[uint16_t(collected.Len() - 1)] == separator)
            collected.Erase(uint16_t(collected.Len() - 1), 1);
        result += collected;
    }
    return result;
}

void OutputDeviceDrawTextMonospaced(SV::OutputDevice& device, const T_POINT<short>& pos,
                                    const SV::String& text, const char* sample)
{
    const SV::String s = (sample && *sample) ? SV::String(sample) : SV::String("X");
    // Average character width of the sample: "00" at 16 pixels gives a cell of 8. The lower bound
    // of 1 keeps the divisor from being zero.
    const int32_t cell = device.GetTextWidth(s) / std::max<int32_t>(1, s.Len());
    // Text beyond the first 100 characters is not drawn.
    const uint16_t n = std::min<uint16_t>(text.Len(), 100);
    if (n == 0) return;
    // Advance table: start of character i + 1 relative to the start point.
    // A decimal point or comma keeps its own width: in a digit's cell it
    // left a gap ("3657984. 0").
    std::vector<int32_t> starts(n);
    int32_t x = 0;
    for (uint16_t i = 0; i < n; ++i) {
        const char c = text[i];
        // With a cell of 8 and a point 4 wide, "1.5" gives 8, 12 and 20; the last value is the end
        // of the text.
        x += c == '.' || c == ',' ? device.GetTextWidth(SV::String(&c, 1)) : cell;
        starts[i] = x;
    }
    T_POINT<short> start = pos;
    // Moves character i within its cell; the others stay where they are
    // (the device takes the first character at the start and every later
    // one at its offset from the start).
    const auto MoveCharacter = [&](uint16_t i, int32_t d) {
        if (i > 0) {
            starts[i - 1] += d;
            return;
        }
        // The first character has no entry in the table, so the start point itself moves and each
        // offset shrinks by the same amount. From start 10 with offsets 8 and 16, a shift of 2
        // gives start 12 with offsets 6 and 14, and the second character still stands at 18.
        start.X() = short(start.X() + d);
        for (int32_t& offset : starts)
            offset -= d;
    };
    // A sign before a digit stands at the right of its cell, against the
    // digit it signs ("-7.0"; at the cell's left it would read "- 7.0").
    for (uint16_t i = 0; i + 1 < n; ++i) {
        const char c = text[i];
        if ((c != '-' && c != '+') || text[i + 1] < '0' || text[i + 1] > '9') continue;
        const int32_t d = cell - device.GetTextWidth(SV::String(&c, 1));
        if (d > 0) MoveCharacter(i, d);
    }
    for (char c : std::string("fijlrtmwFIJLQRTMW")) {
        // Half of the room left in the cell, negative for a letter wider than it: in a cell of 8,
        // a letter 2 wide moves 3 to the right and one 12 wide moves 2 to the left. Characters
        // outside this list, digits among them, stay at the left of their cell.
        const int32_t d = (cell - device.GetTextWidth(SV::String(&c, 1))) / 2;
        for (uint16_t i = 0; i < n; ++i) {
            if (text[i] == c) MoveCharacter(i, d);
        }
    }
    // The device takes the start of every following character, not the
    // distance between neighbours.
    device.DrawKernText(start, text, starts.data(), 0, n);
}

void StatusBarSetItemTextMonospaced(SV::StatusBar* bar, uint16_t item, const SV::String& text,
                                    const char* sample)
{
    if (!bar) return;
    const T_RECTANGLE<short> r = bar->GetItemRect(item);
    // An item without a rectangle leaves nothing to paint on, and the bar's settings are still
    // untouched here.
    if (r.IsEmpty()) return;
    SV::Font font = bar->GetFont();
    font.ChangeTransparent(false);
    const SV::Font oldFont = bar->ChangeFont(font);
    // Without an outline pen the fill alone decides which pixels change. The fill wipes the
    // previous text, which would otherwise show beside a shorter new one.
    const SV::Pen oldPen = bar->ChangePen(SV::Pen(SV::Color(SV::COL_3DFACE), 0, SV::PEN_NULL));
    const SV::Brush oldBrush = bar->ChangeFillInBrush(SV::Brush(SV::Color(SV::COL_3DFACE)));
    bar->DrawRect(T_RECTANGLE<short>(short(r.Left() + 1), short(r.Top() + 1), short(r.Right() - 1),
                                     short(r.Bottom() - 1)));
    OutputDeviceDrawTextMonospaced(*bar, T_POINT<short>(r.Left(), short(r.Top() + 2)), text,
                                   sample);
    bar->ChangeFillInBrush(oldBrush);
    bar->ChangePen(oldPen);
    bar->ChangeFont(oldFont);
}

// Works in place in one pass. Separator, A, separator, separator, B, separator becomes A,
// separator, B, and a menu of separators alone ends up empty.
void RemoveDoubleSeparators(SV::Menu& menu)
{
    uint16_t i = 0;
    bool previousSeparator = true; // a separator at the start goes
    while (i < menu.GetItemCount()) {
        const bool separator = menu.GetItemType(i) == SV::MENUITEM_SEPARATOR;
        if (separator && previousSeparator) {
            menu.RemoveItem(i);
            // The next item has moved into position i, so the index must not advance.
            continue;
        }
        previousSeparator = separator;
        ++i;
    }
    const uint16_t n = menu.GetItemCount();
    // The loop leaves no two separators side by side, so at most one can remain at the end and a
    // single removal is enough.
    if (n > 0 && menu.GetItemType(uint16_t(n - 1)) == SV::MENUITEM_SEPARATOR)
        menu.RemoveItem(uint16_t(n - 1));
}

void ToolBoxDeleteConsecutiveSeparators(SV::ToolBox& toolBox)
{
    uint16_t i = 0;
    while (i + 1 < toolBox.GetItemCount()) {
        if (toolBox.GetItemType(i) == SV::TOOLBOXITEM_SEPARATOR &&
            toolBox.GetItemType(uint16_t(i + 1)) == SV::TOOLBOXITEM_SEPARATOR)
            toolBox.RemoveItem(i);
        else
            ++i;
    }
}

SV::Bitmap CreateColorBitmap(const SV::Color& color, const SV::T_SIZE<short>& size)
{
    SV::VirtualDevice dev;
    dev.SetOutputSizePixel(size);
    // DrawRect outlines with the pen, so pen and brush need the same colour or the bitmap would
    // get a border.
    dev.ChangePen(SV::Pen(color));
    dev.ChangeFillInBrush(SV::Brush(color));
    dev.DrawRect(T_RECTANGLE<short>(T_POINT<short>(0, 0), size));
    return dev.GetBitmap(T_POINT<short>(0, 0), size);
}

} // namespace GdiUtil

namespace GuiUtil {

// Moves entries by removing and reinserting their text, one at a time. With A, B, C, D and the
// first two selected, moving up gives B, C, D, A and then C, D, A, B, with positions 2 and 3
// selected at the end.
void ListBoxMoveSelected(SV::ListBox& listBox, short direction)
{
    const int n = listBox.GetEntryCount();
    const int s = listBox.GetSelectEntryCount();
    if (s == 0 || n == 0 || (direction != -1 && direction != 1)) return;
    std::vector<int> selected;
    for (int k = 0; k < s; ++k)
        selected.push_back(listBox.GetSelectEntryPos(uint16_t(k)));
    // The entry nearest the target end goes first. Otherwise a selected entry would jump over its
    // selected neighbour, and the position stored for that neighbour would be wrong.
    std::sort(selected.begin(), selected.end());
    if (direction > 0) std::reverse(selected.begin(), selected.end());
    int shift = 0; // positions of the entries still to move after a wrap
    std::vector<int> finalPos;
    for (int p : selected) {
        p += shift;
        const SV::String text = listBox.GetEntry(uint16_t(p));
        listBox.RemoveEntry(uint16_t(p));
        int np = p + direction;
        if (np == -1) {
            listBox.InsertEntry(text);
            np = n - 1;
            // Taking an entry from the top and appending it pulls the others up by one, both those
            // still to move and those whose final position is already noted.
            shift -= 1;
            for (int& f : finalPos)
                --f;
        } else {
            if (np == n) {
                np = 0;
                // The mirror case: an entry put in at the top pushes the others down by one.
                shift += 1;
                for (int& f : finalPos)
                    ++f;
            }
            listBox.InsertEntry(text, uint16_t(np));
        }
        finalPos.push_back(np);
    }
    // Selected only now, because later wraps still change the positions noted earlier.
    for (int f : finalPos)
        listBox.SelectEntryPos(uint16_t(f));
}

void WindowArrangeMatrix(SV::Window* window, SV::Window* reference, T_POINT<short> cell,
                         T_POINT<short> step, short flags)
{
    if (!window || !reference || window == reference) return;
    T_POINT<short> pos = window->GetPosPixel();
    const T_POINT<short> ref = reference->GetPosPixel();
    // step is the distance between the origins of neighbouring cells, not the gap between windows.
    // A reference at (10, 20), cell (2, 1) and step (30, 15) give (70, 35); an axis whose bit is
    // not set keeps the window's own coordinate.
    if (flags & 1) pos.X() = short(ref.X() + cell.X() * step.X());
    if (flags & 4) pos.Y() = short(ref.Y() + cell.Y() * step.Y());
    window->SetPosPixel(pos);
    if (flags & 2) window->SetSizePixel(reference->GetSizePixel());
    if (flags & 8) window->ChangeFont(reference->GetFont());
}

void WindowArrangeVertical(SV::Window* window, SV::Window* reference, short row, short step,
                           short flags)
{
    // Column and horizontal step are 0, so flag 1 simply takes over the reference's left edge.
    WindowArrangeMatrix(window, reference, T_POINT<short>(0, row), T_POINT<short>(0, step), flags);
}

T_POINT<short> WindowGetLowerLeftCorner(SV::Window* window, const T_POINT<short>& fallback)
{
    if (!window) return fallback;
    const T_POINT<short> p = window->GetPosPixel();
    // This is the first row below the window: top 10 and height 20 give 30.
    return T_POINT<short>(p.X(), short(p.Y() + window->GetSizePixel().Height()));
}

void OutputDevicePaintShadowLine(SV::OutputDevice& device, T_POINT<short> from, T_POINT<short> to,
                                 T_POINT<short> offset)
{
    // Only this call returns the caller's pen; the second change returns the shadow pen, which is
    // not needed. The light line is drawn last and wins where the two overlap.
    const SV::Pen old = device.ChangePen(SV::Pen(SV::Color(SV::COL_3DSHADOW)));
    device.DrawLine(from, to);
    device.ChangePen(SV::Pen(SV::Color(SV::COL_3DLIGHT)));
    device.DrawLine(from + offset, to + offset);
    device.ChangePen(old);
}

} // namespace GuiUtil

namespace GdiUtil {

bool WriteWMFToFile(SV::GDIMetaFile& metaFile, const SV::String& path)
{
    // Recorded actions or raw WMF data count as content; the export goes ahead when either is
    // present.
    if (metaFile.GetActionCount() == 0 && metaFile.GetWMFData().empty()) {
        ShowXErrorMessage(XERR_MEMORY, "Export windows metafile");
        return false;
    }
    if (!metaFile.WriteWMF(path)) {
        ShowXErrorMessage(XERR_WRITE, path.GetStr());
        return false;
    }
    return true;
}

bool WriteEMFToFile(SV::GDIMetaFile& metaFile, const SV::String& path)
{
    if (!metaFile.WriteEMF(path)) {
        ShowXErrorMessage(XERR_WRITE, path.GetStr());
        return false;
    }
    return true;
}

} // namespace GdiUtil

// Builds a path below the common data folder from two directory levels and the program's file name
// with the extension ini, so "tool.exe" leads to "tool.ini". Asking for the path also creates
// missing directories.
SV::String GetLibraryIniPath()
{
    const SV::String folder = SV::System::FindFolder(SV::System::FOLDER_COMMONDATA);
    // Without a common data folder the path of a default Config is used, and no directory is
    // created.
    if (folder.Len() == 0) {
        SV::Config config;
        return config.GetPathName();
    }
    SV::DirEntry dir(folder);
    dir += SV::DirEntry("Kolvane");
    // Each level is created before the next is appended, since a directory needs its parent to
    // exist.
    if (!dir.Exists()) dir.CreateDir();
    dir += SV::DirEntry(SV::Application::GetAppName());
    if (!dir.Exists()) dir.CreateDir();
    SV::DirEntry file(SV::DirEntry(SV::Application::GetAppFileName()).GetName());
    file.ChangeExtension("ini");
    dir += file;
    return dir.GetFull();
}

namespace {

// Centres the window on a screen point, kept inside the work area of its
// monitor. The bounds are the work area's own edges, so a monitor whose
// origin is not (0, 0) keeps the window on it.
void PlaceCentredOn(SV::Window& window, const T_POINT<short>& point)
{
    const T_RECTANGLE<short> work = window.GetDesktopRectPixel();
    const SV::T_SIZE<short> size = window.GetSizePixel();
    // The sums are done in int, so that intermediate values outside the range of short do not
    // wrap.
    const int w = size.Width(), h = size.Height();
    int x = point.X() - w / 2;
    int y = point.Y() - h / 2;
    if (!work.IsEmpty()) {
        const int left = work.Left(), top = work.Top();
        const int right = left + work.GetWidth(), bottom = top + work.GetHeight();
        // With a work area from 0 to 1000, a window 400 wide centred on 900 would start at 700 and
        // is moved back to 600.
        if (x + w > right) x = right - w;
        if (y + h > bottom) y = bottom - h;
        // Left and top are applied last, so a window larger than the work area keeps its upper
        // left corner visible.
        x = std::max(x, left);
        y = std::max(y, top);
    }
    window.SetPosPixel(T_POINT<short>(static_cast<short>(x), static_cast<short>(y)));
}

} // namespace

namespace GdiUtil {

void CenterOnParent(SV::Window& window)
{
    // A dialog is owned by a top-level window: one given a child window as
    // its parent (a control panel, whose position counts inside its own
    // parent) is centred on the top-level window that holds that child.
    SV::Window* parent = window.GetParent();
    // Stops at a system window that is not an MDI window, or at the topmost window. The loop moves
    // on only to a parent that exists, so parent is null afterwards only if the window had none.
    while (parent && parent->GetParent() &&
           (!dynamic_cast<SV::SystemWindow*>(parent) || dynamic_cast<SV::MDIWindow*>(parent)))
        parent = parent->GetParent();
    if (!parent) {
        MoveToScreenCenter(window);
        return;
    }
    const T_POINT<short> pos = parent->GetPosPixel();
    const SV::T_SIZE<short> size = parent->GetSizePixel();
    PlaceCentredOn(window, T_POINT<short>(static_cast<short>(pos.X() + size.Width() / 2),
                                          static_cast<short>(pos.Y() + size.Height() / 2)));
}

void MoveToScreenCenter(SV::Window& window)
{
    const T_RECTANGLE<short> work = window.GetDesktopRectPixel();
    PlaceCentredOn(window, T_POINT<short>(static_cast<short>(work.Left() + work.GetWidth() / 2),
                                          static_cast<short>(work.Top() + work.GetHeight() / 2)));
}

void PlaceWindowAtMousePos(SV::Window& window)
{
    // The pointer ends up over the window's middle, unless the work area's edge pushes the window
    // aside.
    PlaceCentredOn(window, SV::Pointer::GetPosPixel());
}

} // namespace GdiUtil

namespace GdiUtil {

void DrawFocusRect(SV::OutputDevice* device, T_RECTANGLE<short>& rect)
{
    if (!device || rect.IsEmpty()) return;
    // The frame covers left + 1 .. right - 1 and top + 1 .. bottom - 1, as the
    // host's focus rectangle does on (left + 1, top + 1, right, bottom).
    const int l = rect.Left() + 1, t = rect.Top() + 1;
    const int r = rect.Right() - 1, b = rect.Bottom() - 1;
    // Too small for a frame; leaving here means no device setting has been changed yet.
    if (r < l || b < t) return;
    const uint16_t oldOp = device->ChangeRasterOp(SV::ROP_INVERT);
    const SV::Pen oldPen = device->ChangePen(SV::Pen(SV::Color::FromRGB8(0, 0, 0)));
    auto dot = [device](int x, int y) {
        const T_POINT<short> p(static_cast<short>(x), static_cast<short>(y));
        device->DrawLine(p, p);
    };
    // Walk the perimeter once, each pixel visited once, inverting every
    // other one; corners are never inverted twice.
    int i = 0;
    // For a rectangle from (0, 0) to (4, 4) the frame is 3 by 3 and i runs from 0 to 7. The even
    // values fall on its four corners. The count carries on from side to side, so the pattern does
    // not restart at a corner.
    for (int x = l; x <= r; ++x, ++i)
        if (i % 2 == 0) dot(x, t);
    for (int y = t + 1; y <= b; ++y, ++i)
        if (i % 2 == 0) dot(r, y);
    // In a frame of one row the way back would meet the top side's pixels again and undo their
    // inversion. The test for the left side does the same for a frame of one column.
    if (b > t)
        for (int x = r - 1; x >= l; --x, ++i)
            if (i % 2 == 0) dot(x, b);
    if (r > l)
        for (int y = b - 1; y > t; --y, ++i)
            if (i % 2 == 0) dot(l, y);
    device->ChangePen(oldPen);
    device->ChangeRasterOp(oldOp);
}

uint16_t GetFontWithCertainProperties(SV::Font* result, const SV::OutputDevice& device,
                                      uint16_t family, uint16_t pitch, const SV::String& namePart,
                                      uint32_t /*unused*/)
{
    const uint16_t count = device.GetDevFontCount();
    uint16_t best = 0;
    bool found = false;
    for (uint16_t i = 0; i < count; ++i) {
        const SV::Font font = device.GetDevFont(i);
        uint16_t score = 0;
        if (family == 0 || family == static_cast<uint16_t>(font.GetFamily())) ++score;
        if (pitch == 0 || pitch == static_cast<uint16_t>(font.GetPitch())) ++score;
        if (namePart.Len() == 0 || font.GetName().Search(namePart) != SV::STRING_NOTFOUND) ++score;
        // The strict comparison keeps the first of equally good fonts. found makes the first font
        // count even with a score of 0, so result is filled whenever the device has a font and
        // left alone when it has none.
        if (!found || score > best) {
            found = true;
            best = score;
            if (result) *result = font;
        }
    }
    return best;
}

} // namespace GdiUtil
