// The audit trail as the user sees it: entries drawn one below the other
// (the trail window, the printout) and the trail as text (the export and
// the clipboard).
#include "modules/audit-trail/audit_trail_export_info.h"
#include "modules/audit-trail/audit_trail_file.h"

#include "base/time_util.h"
#include "platform/sv/output_device.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using SPoint = SV::T_POINT<short>;
using SSize = SV::T_SIZE<short>;

// Coordinates are summed in int32_t and narrowed only here. A y of 40000 becomes 32767, while a
// plain cast would wrap it to -25536 and put the text above the area.
short Clamp(int32_t v)
{
    return short(std::clamp<int32_t>(v, -32768, 32767));
}

// Every line end (CR LF, CR, LF) becomes CR LF.
std::string WithCrLf(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            // Skipping the LF of a CR LF pair makes the pair one line end. Text that is already
            // converted passes unchanged, so GetTrailText can convert the entries' text a second
            // time.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "\r\n";
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

// The text split at the separator; consecutive separators give empty parts.
std::vector<SV::String> Split(const SV::String& text, char separator)
{
    std::vector<SV::String> parts;
    const std::string_view view = text.View();
    size_t start = 0;
    for (;;) {
        const size_t at = view.find(separator, start);
        // After the last separator the count is npos and substr takes the rest. An empty text
        // still gives one empty part, so the result is never empty; DrawWrapped relies on that for
        // words.front().
        parts.emplace_back(view.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

} // namespace

std::string AuditTrailEntry::GetEntryText() const
{
    std::string text = std::to_string(GetEntryNumber());
    text += '\t';
    text += NameUtil::FormatNameStamp(GetUserName(), GetUserId()).StdString();
    text += '\t';
    text += TimeUtil::ConvertToLongDateISO8601TimeString(GetTimeStamp()).StdString();
    text += GetMarkText().View();
    text += "\n\tChange: ";
    bool first = true;
    for (const TrailChange& change : Changes()) {
        if (!first) text += "\n\t\t";
        first = false;
        text += change.text.View();
    }
    text += "\n\tReason: ";
    text += GetReason().View();
    // Converting last also covers line ends inside the changes and the reason, not just those
    // added here.
    return WithCrLf(text);
}

short AuditTrailEntry::DrawEntry(SV::OutputDevice& device, const SPoint& origin,
                                 const SSize& size) const
{
    const SSize digit = device.GetTextSize(SV::String("0"));
    const short cw = digit.Width(), ch = digit.Height();
    const int32_t x0 = origin.X();
    int32_t y = origin.Y();
    const SV::String number{int(GetEntryNumber())};
    // The number is right-aligned to end four digit widths from the left. With x0 = 0 and cw = 8,
    // a number 16 wide runs from 16 to 32, the time starts at 40 and the user at 360.
    device.DrawText(SPoint(Clamp(x0 + 4 * cw - device.GetTextWidth(number)), Clamp(y)), number);
    device.DrawText(SPoint(Clamp(x0 + 5 * cw), Clamp(y)),
                    TimeUtil::ConvertToLongDateISO8601TimeString(GetTimeStamp()));
    SV::String user = NameUtil::FormatNameStamp(GetUserName(), GetUserId());
    user += GetMarkText();
    if (IsContinued()) user += " continued ";
    device.DrawText(SPoint(Clamp(x0 + 45 * cw), Clamp(y)), user);
    y += ch;
    const SSize charSize(cw, ch);
    const int32_t column = x0 + 5 * cw;
    for (const TrailChange& change : Changes())
        y += DrawChange(device, SPoint(Clamp(x0), Clamp(y)), size, change.text, charSize);
    y += ch / 4;
    y += AuditTrailFile::DrawWrapped(device, SPoint(Clamp(column), Clamp(y)), size, GetReason(),
                                     charSize);
    // The height excludes a gap to the next entry; DrawEntries adds that itself.
    return Clamp(y - origin.Y());
}

short AuditTrailEntry::DrawChange(SV::OutputDevice& device, const SPoint& origin, const SSize& size,
                                  const SV::String& change, const SSize& charSize, bool draw)
{
    SV::String text = change;
    // The split below looks for LF only, so a CR left in place would end up in the drawn parts.
    text.ConvertLineEnd(SV::LINEEND_LF);
    const int32_t column = origin.X() + 5 * charSize.Width();
    const std::vector<SV::String> lines = Split(text, '\n');
    if (lines.size() <= 1)
        return AuditTrailFile::DrawWrapped(device, SPoint(Clamp(column), origin.Y()), size, text,
                                           charSize, draw);
    // A label and a column: the second line on the label's row, the others
    // below it.
    if (draw) device.DrawText(SPoint(Clamp(column), origin.Y()), lines[0]);
    // The later lines share one left edge, a character width after the label: column 40, a label
    // 48 wide and cw = 8 give 96. The label adds no height because lines[1] is on its row, so
    // three lines take two rows if nothing wraps.
    const int32_t right = column + device.GetTextWidth(lines[0]) + charSize.Width();
    int32_t y = origin.Y();
    for (size_t i = 1; i < lines.size(); ++i)
        y += AuditTrailFile::DrawWrapped(device, SPoint(Clamp(right), Clamp(y)), size, lines[i],
                                         charSize, draw);
    return Clamp(y - origin.Y());
}

short AuditTrailFile::DrawWrapped(SV::OutputDevice& device, const SPoint& origin, const SSize& size,
                                  const SV::String& text, const SSize& charSize, bool draw)
{
    const std::vector<SV::String> words = Split(text, ' ');
    const int32_t x0 = origin.X(), width = size.Width(), cw = charSize.Width();
    int32_t y = origin.Y();
    SV::String line = words.front();
    // x is where the next word would start, one character width after the last. The first word is
    // placed without a width check.
    int32_t x = x0 + device.GetTextWidth(line) + cw;
    for (size_t i = 1; i < words.size(); ++i) {
        const int32_t w = device.GetTextWidth(words[i]);
        // A word that ends exactly at the width still fits. With x0 = 0, width 100, cw = 8 and a
        // first word of 40, x is 48: a word of 52 stays on the line, one of 53 starts a new one. A
        // word wider than the area is not broken.
        if (width < w + x) {
            if (draw) device.DrawText(SPoint(Clamp(x0), Clamp(y)), line);
            x = x0;
            y += charSize.Height();
            // Measuring needs only x and y, so the line's text is built for drawing alone; the
            // breaks are the same either way.
            if (draw) line = words[i];
        } else if (draw) {
            line += ' ';
            line += words[i];
        }
        x += w + cw;
    }
    if (draw) device.DrawText(SPoint(Clamp(x0), Clamp(y)), line);
    // The last line is added here, so even an empty text is one line high.
    return Clamp(y - origin.Y() + charSize.Height());
}

long AuditTrailFile::DrawEntries(SV::OutputDevice& device)
{
    if (m_handle < 0 || m_currentEntry.GetEntryNumber() < 1) return 0;
    const SSize size = device.GetOutputSize();
    const short ch = device.GetTextSize(SV::String("A")).Height();
    int32_t y = m_currentEntry.DrawEntry(device, SPoint(0, 0), size) + ch;
    // The current entry counts as whole even if it is taller than the window, so the result is 0
    // only when no trail is open or there is no current entry.
    long whole = 1;
    // The entries below, read by the index, until the window is full.
    AuditTrailEntry entry;
    for (long n = m_currentEntry.GetEntryNumber() + 1; y < size.Height() && n <= GetEntryCount();
         ++n) {
        // Entry numbers start at 1 and the offsets at 0. The marks are set before drawing because
        // DrawEntry appends their text to the user.
        if (ReadEntryAt(m_offsets[size_t(n - 1)], entry) != XERR_NONE) break;
        entry.SetMarks(GetEntryMarks(n));
        y += entry.DrawEntry(device, SPoint(0, Clamp(y)), size);
        // Tested before the gap is added: in a height of 100, an entry ending at 95 counts,
        // although the gap then takes y past the window and ends the loop.
        if (y <= size.Height()) ++whole;
        y += ch;
    }
    return whole;
}

std::string AuditTrailFile::GetTrailText(const AuditTrailExportInfo& info)
{
    // strnlen bounds the read to the field, so a title that fills it needs no terminating zero.
    std::string text(m_header.title, strnlen(m_header.title, AuditTrailHeader::TITLE_SIZE));
    text += ": ";
    text += info.GetHeading().View();
    text += '\n';
    if (m_handle >= 0)
        (void)Walk(nullptr, nullptr, [&text](const AuditTrailEntry& e) {
            // One line end before and one after each entry leave a blank line between entries and
            // below the heading.
            text += '\n';
            text += e.GetEntryText();
            text += '\n';
        });
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return WithCrLf(text);
}
