#pragma once
// The master name table as a text file that administrators exchange with
// other programs (the table's own storage is MasterNameTable::Write and
// Read, a file of the tagged format):
//
//   #TABLE_NAME: <name><sep>
//   #TABLE_ID: <id><sep>
//   #TABLE_UNIQUEID: <unique stamp as text><sep>
//   <id><sep><name>            one line per entry, in the table's order
//
// The separator is ";" for a file whose extension is "csv" (in any case),
// a tab for every other file. A name that holds the separator is enclosed
// in double quotes; nothing else is escaped. Texts are the 8-bit bytes as
// they stand; every line ends in CR LF.
//
// The reader takes more: any of ";", tab and "," (the first that every
// entry line holds exactly once outside quotes), header lines anywhere,
// other lines beginning with "#", empty lines, lines ending in LF, CR LF or
// CR alone, quoted fields (two double quotes in a row inside them give
// one). Ids and names are at most 256 characters, ids not empty, no two
// entries share a name or an id (a repeated identical line is taken once).
//
// A table reads back as written when every id is non-empty, no id or name
// is longer than 256 characters or holds a line end, no two entries share
// a name or an id, no id holds the separator or a double quote, no name a
// double quote, the table's name and id neither begin with a blank, ":" or
// "=" nor end with a tab, ";" or ",", and, for a file written with tabs,
// not every entry line holds exactly one semicolon. The unique stamp is
// not read back.
//
// The writer writes a new file beside the target and renames it over the
// target only when it is complete, so a failed export leaves the old file.
// The reader opens the file for reading only (a read-only file imports).

#include "base/persist/xerror.h"
#include "platform/sv/sv_string.h"

class MasterNameTable;

// The codes of reader and writer beyond the base library's.
constexpr XERROR MASTERTABLE_EMPTY_ID = XERROR(58);   // an entry line has an empty id
constexpr XERROR MASTERTABLE_NOT_UNIQUE = XERROR(59); // a name or id is taken
constexpr XERROR MASTERTABLE_CUT = XERROR(60);        // read, but an id or name was cut to 256

// The longest id or name of an entry.
constexpr uint16_t MASTERTABLE_MAX_TEXT = 256;

// Writes the table: 0, 7 the file cannot be created, 10 a write failed.
XERROR WriteMasterTableText(const SV::String& path, const MasterNameTable& table);

// Replaces the table's entries by the file's and sets its name and id from
// the header lines; its unique stamp stays. 0, 7 the file cannot be opened,
// 18 no separator fits every entry line, 58, 59 (the entries read until
// then stay in the table, to be discarded), 60.
XERROR ReadMasterTableText(const SV::String& path, MasterNameTable& table);

// Shows the message of a reader's or writer's code for the file (nothing
// for 0, 2 and 3).
void ShowMasterTableError(XERROR code, const SV::String& path);

// The parts of the reader and writer.
namespace MasterTableText {

// The next line that is not empty, at most 2047 characters (the rest of a
// longer line is the next line); an empty text at the end of the file.
SV::String ReadTableLine(int handle);
// The text and CR LF in one write.
bool WriteTableLine(int handle, const SV::String& text);
// Field n (from 0) of a line, quotes taken off (see above).
SV::String GetTableField(const SV::String& line, int n, char separator);
// The separator of a file name: ';' for the extension "csv", else a tab.
char SeparatorOf(const SV::String& path);
// Takes off tabs, then ';', then ',' at the end, then '=', then ':', then
// blanks at the beginning.
SV::String TrimHeaderValue(const SV::String& text);

} // namespace MasterTableText
