#pragma once
// Resource files: one declarative text per library, parsed into records keyed
// by (type, id).
//
// The text form, one entry per line:
//
//     # a comment runs to the end of the line
//     ModalDialog 1027 "Open Image" size 320 180 {
//         FixedText 1 10 10 300 20 "Image |" style 0x100
//         OKButton 1 10 150 80 24 "OK"
//         CancelButton 1 100 150 80 24 "Cancel" help "Close without opening"
//     }
//     String 1080 "Create User ~Registration..."
//     Menu 1000 {
//         Popup 1100 "~File" {
//             Item 1101 "~Open..." help "Open a file" accel "Ctrl+O"
//             Separator
//         }
//     }
//
// An entry is a keyword, positional values (integers in decimal or 0x hex,
// texts in double quotes with \" \\ \n \t \xHH escapes), then named
// attributes (a word followed by its values, none for a flag), then an
// optional block in braces holding further entries. The keyword of a record
// names its type (or is the type number itself); its first positional value
// is its id. Files are UTF-8; texts are held in Windows-1252 as every text
// in memory is.
//
// Children of dialogs and panels are controls: id x y width height [text],
// in pixels relative to the dialog's client area. Ids are unique per type
// within one record, not per record: an OK and a Cancel button may share 1.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace SV {

// Resource types. The numbers of strings, icons, bitmaps, menus, panels and
// tool boxes are the ones the callers pass to IsAvailable.
enum : uint16_t
{
    RSC_STRING = 273,
    RSC_ICON = 274,
    RSC_BITMAP = 275,
    RSC_POINTER = 276,
    RSC_MENU = 284,
    RSC_POPUPMENU = 284,
    RSC_PANEL = 309,
    RSC_TOOLBOX = 362,

    RSC_DIALOG = 390,
    RSC_MODALDIALOG = 391,
    RSC_MODELESSDIALOG = 392,
    RSC_WORKWINDOW = 393,

    RSC_WINDOW = 400,
    RSC_CONTROL = 401,
    RSC_PUSHBUTTON = 402,
    RSC_OKBUTTON = 403,
    RSC_CANCELBUTTON = 404,
    RSC_HELPBUTTON = 405,
    RSC_RADIOBUTTON = 406,
    RSC_CHECKBOX = 407,
    RSC_TRISTATEBOX = 408,
    RSC_EDIT = 409,
    RSC_MULTILINEEDIT = 410,
    RSC_LISTBOX = 411,
    RSC_MULTILISTBOX = 412,
    RSC_COMBOBOX = 413,
    RSC_FIXEDTEXT = 414,
    RSC_FIXEDBITMAP = 415,
    RSC_FIXEDLINE = 416,
    RSC_GROUPBOX = 417,
    RSC_SPINBUTTON = 418,
    RSC_NUMERICFIELD = 419,
    RSC_METRICFIELD = 420,
    RSC_PROGRESSBAR = 421,
    RSC_MENUBUTTON = 422,
    RSC_SCROLLBAR = 423,
    RSC_SPLITTER = 424,
    RSC_STATUSBAR = 425,
};

// Keyword of a type ("PushButton"), or an empty text for a type without one.
const char* ResTypeName(uint16_t type);
// Type of a keyword, 0 when the keyword names no type.
uint16_t ResTypeOf(const std::string& keyword);

// One value of an entry: an integer or a text.
struct ResValue
{
    bool isText = false;
    int32_t number = 0;
    std::string text;
};

// One entry of a resource text: a record, a control of a dialog, an item of
// a menu or a tool box, a row of a picture.
class ResEntry
{
public:
    std::string keyword;
    uint16_t type = 0;          // ResTypeOf(keyword), or the number keyword
    int line = 0;               // line in the file, for messages
    std::vector<ResValue> args; // positional values
    std::vector<std::pair<std::string, std::vector<ResValue>>> attrs;
    std::vector<ResEntry> children;

    // Positional integer i (after the id for records and controls count
    // from 0 = id), or the default when absent or a text.
    int32_t Number(size_t i, int32_t def = 0) const;
    // The first positional text, or empty.
    const std::string& Text() const;
    bool HasText() const;
    uint16_t Id() const { return static_cast<uint16_t>(Number(0)); }

    bool Has(const char* name) const;
    // Value i of the named attribute, or the default.
    int32_t Attr(const char* name, size_t i = 0, int32_t def = 0) const;
    // The text of the named attribute, or empty.
    const std::string& AttrText(const char* name) const;

    // A control child of this record: type and id match.
    const ResEntry* FindChild(uint16_t type, uint16_t id) const;
};

// A picture described by rows of characters: '.' or ' ' transparent, '#'
// black, 'o' white, '0'-'9' and 'a'-'f' the sixteen basic colours.
struct ResImage
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> argb; // row by row, 0xAARRGGBB
    int32_t hotX = 0;           // pointer hot spot
    int32_t hotY = 0;
};

// The parsed records of one resource text.
class ResFile
{
public:
    // Parses a text. On failure returns null and sets error to
    // "<name>:<line>: <what is wrong>".
    static std::unique_ptr<ResFile> Parse(const std::string& name, const std::string& text,
                                          std::string& error);

    const std::string& GetName() const { return name_; }
    const ResEntry* Find(uint16_t type, uint16_t id) const;
    size_t Count() const { return records_.size(); }
    // The ids of the records of a type, in increasing order.
    std::vector<uint16_t> GetIds(uint16_t type) const;

    // Converts a Bitmap, Icon or Pointer record into pixels; false when the
    // entry is no picture.
    static bool MakeImage(const ResEntry& entry, ResImage& image);

private:
    std::string name_;
    std::vector<ResEntry> entries_;
    std::map<std::pair<uint16_t, uint16_t>, const ResEntry*> records_;
};

} // namespace SV
