/*
 * Turns a master name table into lines of text and back. The writer puts header lines and entries
 * into a temporary file, which takes the target's place only once all is written and closed. The
 * reader works in two passes: it first collects the entry lines and takes the headers, then picks
 * one separator that suits all the lines and splits them into fields. The separator count and the
 * field splitter follow the same toggling rule for quotes, so they must change together.
 */
#include "modules/audit-trail/master_table_text.h"

#include "base/persist/file_io.h"
#include "data2d/names/name_table.h"
#include "platform/win/file_ops.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace MasterTableText {

namespace {

// The next line that is not empty; false at the end of the file or when
// nothing more can be read.
bool NextLine(int handle, SV::String& line)
{
    char buffer[2048];
    for (;;) {
        const unsigned short end = GetFileLine(handle, buffer, int(sizeof buffer));
        buffer[sizeof buffer - 1] = '\0';
        // The text is tested before the end of the file, so a last line without a line end is
        // still delivered.
        if (buffer[0] != '\0') {
            line = SV::String(buffer);
            return true;
        }
        if (end == 0xFFFF || endOfFile(handle)) return false;
    }
}

} // namespace

SV::String ReadTableLine(int handle)
{
    SV::String line;
    // NextLine never delivers an empty line, so an empty result can only mean that nothing is left
    // to read.
    return NextLine(handle, line) ? line : SV::String();
}

bool WriteTableLine(int handle, const SV::String& text)
{
    std::string line = text.StdString();
    line += "\r\n";
    return WriteOK(handle, line.data(), uint32_t(line.size()));
}

SV::String GetTableField(const SV::String& line, int n, char separator)
{
    const std::string_view s = line.View();
    std::string out;
    int field = 0;
    bool inside = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            inside = !inside;
            if (field == n && i > 0 && s[i - 1] == '"') out += c;
        } else if (c == separator && !inside) {
            if (field == n) break;
            ++field;
        } else if (field == n) {
            out += c;
        }
    }
    return SV::String(std::string_view(out));
}

char SeparatorOf(const SV::String& path)
{
    const std::string_view s = path.View();
    const size_t dot = s.rfind('.');
    if (dot == std::string_view::npos) return '\t';
    // Only the part after the last dot counts: "Regions.CSV" gives ';', "regions.csv.txt" a tab.
    return SV::String(s.substr(dot + 1)).Lower() == "csv" ? ';' : '\t';
}

SV::String TrimHeaderValue(const SV::String& text)
{
    SV::String s = text;
    // Each character is stripped in one pass, so the order matters: ": Gel;" becomes "Gel", since
    // the colon has to go before the blank behind it can.
    s.EraseTrailingChars('\t');
    s.EraseTrailingChars(';');
    s.EraseTrailingChars(',');
    s.EraseLeadingChars('=');
    s.EraseLeadingChars(':');
    s.EraseLeadingChars(' ');
    return s;
}

} // namespace MasterTableText

namespace {

using namespace MasterTableText;

bool BeginsWith(const SV::String& line, const char* head)
{
    // substr shortens itself to the text there is, so a line shorter than the head simply compares
    // unequal.
    return line.View().substr(0, std::strlen(head)) == head;
}

// How often the separator stands outside quotes in the line.
int CountOutsideQuotes(const SV::String& line, char separator)
{
    int count = 0;
    bool inside = false;
    for (char c : line.View()) {
        // A doubled quote toggles twice and leaves the state as it was.
        if (c == '"')
            inside = !inside;
        else if (c == separator && !inside)
            ++count;
    }
    return count;
}

} // namespace

XERROR WriteMasterTableText(const SV::String& path, const MasterNameTable& table)
{
    // A target that may not be written is refused as it would be when
    // opened in place.
    const XERROR access = accessFile(path, XFILE_WRITE);
    if (access != XERR_NONE && access != XERR_NOTFOUND) return XERR_OPEN;
    const SV::String temporary = tempFileName(path);
    if (temporary.IsEmpty()) return XERR_OPEN;
    const int handle = createFile(temporary, XFILE_READ | XFILE_WRITE, SV::String(), SV::String());
    if (handle < 0) {
        (void)killFile(temporary);
        return XERR_OPEN;
    }
    const char sep = SeparatorOf(path);
    // The chain stops at the first line that fails, and the loop below then writes no entry.
    bool ok = WriteTableLine(handle, SV::String("#TABLE_NAME: ") + table.GetName() + sep) &&
              WriteTableLine(handle, SV::String("#TABLE_ID: ") + table.GetId() + sep) &&
              WriteTableLine(handle, SV::String("#TABLE_UNIQUEID: ") +
                                         table.GetUniqueStampAsString() + sep);
    for (const NameTable::Entry& e : table) {
        if (!ok) break;
        SV::String line = e.GetId();
        line += sep;
        // Without the quotes the reader would count two separators in the line: for ';' the id 7
        // and the name "a;b" are written as 7;"a;b".
        if (e.GetName().Search(sep) != SV::STRING_NOTFOUND) {
            line += '"';
            line += e.GetName();
            line += '"';
        } else {
            line += e.GetName();
        }
        ok = WriteTableLine(handle, line);
    }
    // closeFile stands on the left of && so that the handle is closed even after a failed write; a
    // failing close counts as a failed write too.
    ok = closeFile(handle) == XERR_NONE && ok;
    if (!ok) {
        (void)killFile(temporary);
        return XERR_WRITE;
    }
    if (!Win::ReplaceFileA(path.GetStr(), temporary.GetStr(), nullptr, 0, nullptr, nullptr)) {
        (void)killFile(temporary);
        return XERR_OPEN;
    }
    return XERR_NONE;
}

XERROR ReadMasterTableText(const SV::String& path, MasterNameTable& table)
{
    const int handle = openFile(path, XFILE_READ);
    if (handle < 0) return XERR_OPEN;
    // Cleared only after the file is open, so a file that cannot be opened leaves the table
    // untouched.
    table.clear();
    std::vector<SV::String> lines;
    SV::String line;
    while (NextLine(handle, line)) {
        if (line.GetChar(0) != '#') {
            lines.push_back(line);
        } else if (BeginsWith(line, "#TABLE_NAME")) {
            // 11 is the length of "#TABLE_NAME", 9 below that of "#TABLE_ID". "#TABLE_UNIQUEID"
            // matches neither and is passed over like other '#' lines.
            table.SetName(TrimHeaderValue(line.Copy(11)));
        } else if (BeginsWith(line, "#TABLE_ID")) {
            table.SetId(TrimHeaderValue(line.Copy(9)));
        }
    }
    (void)closeFile(handle);

    char sep = 0;
    for (char candidate : {';', '\t', ','}) {
        bool fits = true;
        // One misfit rules a candidate out. A file without entry lines suits ';' at once and so
        // reads as an empty table without an error.
        for (const SV::String& entry : lines)
            if (CountOutsideQuotes(entry, candidate) != 1) {
                fits = false;
                break;
            }
        if (fits) {
            sep = candidate;
            break;
        }
    }
    if (!sep) return XERR_BADFORMAT;

    // The names and ids taken so far (every name and every id is unique
    // among them), for one look-up per line.
    std::unordered_map<std::string, std::string> idOfName;
    std::unordered_set<std::string> ids;
    bool cut = false;
    for (const SV::String& entry : lines) {
        SV::String id = GetTableField(entry, 0, sep);
        SV::String name = GetTableField(entry, 1, sep);
        if (id.IsEmpty()) return MASTERTABLE_EMPTY_ID;
        const auto same = idOfName.find(name.StdString());
        // The same name with the same id is a repeat and is skipped. "1;A" followed by "1;B" or
        // "2;A" ends the reading in the next line.
        if (same != idOfName.end() && same->second == id.StdString()) continue;
        if (same != idOfName.end() || ids.count(id.StdString())) return MASTERTABLE_NOT_UNIQUE;
        if (id.Len() > MASTERTABLE_MAX_TEXT) {
            id = id.Copy(0, MASTERTABLE_MAX_TEXT);
            cut = true;
        }
        if (name.Len() > MASTERTABLE_MAX_TEXT) {
            name = name.Copy(0, MASTERTABLE_MAX_TEXT);
            cut = true;
        }
        // Cut texts that meet a name or id taken would give two entries of
        // one name or id.
        if (idOfName.count(name.StdString()) || ids.count(id.StdString()))
            return MASTERTABLE_NOT_UNIQUE;
        idOfName.emplace(name.StdString(), id.StdString());
        ids.insert(id.StdString());
        table.push_back(NameTable::Entry(name, id));
    }
    // Every entry is in the table here, so a cut is a notice to the caller and not an abandoned
    // import.
    return cut ? MASTERTABLE_CUT : XERR_NONE;
}

void ShowMasterTableError(XERROR code, const SV::String& path)
{
    const char* why = nullptr;
    switch (int(code)) {
    case MASTERTABLE_EMPTY_ID:
        why = "\ncontains entries with empty identifier.";
        break;
    case MASTERTABLE_NOT_UNIQUE:
        why = "\nnot all entries have unique name or identifier.";
        break;
    case MASTERTABLE_CUT:
        why = "\ncontains too long entries for name or identifier.";
        break;
    default:
        // Returning here ensures that the text below is built only with a reason set.
        ShowXErrorMessage(code, path.GetStr());
        return;
    }
    const SV::String text = SV::String("Master nametable file\n") + path + why;
    ShowErrorMessage(text.GetStr());
}
