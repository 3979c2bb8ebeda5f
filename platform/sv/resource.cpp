/*
 * Turns resource text into a checked tree of entries and answers lookups in it. ResFile::Parse
 * runs Parser over the whole text to build the entries, then has Checker test each top-level
 * record and indexes it by type and id; the first failure ends the load with a message carrying
 * name and line. Parser knows only the shape of lines and blocks, while Checker knows which ids,
 * values and attributes a type takes. The ResEntry accessors read the finished tree, and MakeImage
 * turns a picture record into ARGB pixels.
 */
#include "platform/sv/resource.h"

#include "platform/win/charset.h"

#include <cctype>
#include <cstring>

namespace SV {

namespace {

// Pairs a type number with a keyword. ResTypeOf and ResTypeName both take the first match, so
// where two keywords share a type, as String and StringList do, the upper row is the name given
// back.
struct TypeName
{
    uint16_t type;
    const char* name;
};

// Keywords of records and controls. "Popup" and "Menu" are both menus.
const TypeName kTypeNames[] = {
    {RSC_STRING, "String"},
    {RSC_STRING, "StringList"},
    {RSC_ICON, "Icon"},
    {RSC_BITMAP, "Bitmap"},
    {RSC_POINTER, "Pointer"},
    {RSC_MENU, "Menu"},
    {RSC_PANEL, "Panel"},
    {RSC_TOOLBOX, "ToolBox"},
    {RSC_DIALOG, "Dialog"},
    {RSC_MODALDIALOG, "ModalDialog"},
    {RSC_MODELESSDIALOG, "ModelessDialog"},
    {RSC_WORKWINDOW, "WorkWindow"},
    {RSC_WINDOW, "Window"},
    {RSC_CONTROL, "Control"},
    {RSC_PUSHBUTTON, "PushButton"},
    {RSC_OKBUTTON, "OKButton"},
    {RSC_CANCELBUTTON, "CancelButton"},
    {RSC_HELPBUTTON, "HelpButton"},
    {RSC_RADIOBUTTON, "RadioButton"},
    {RSC_CHECKBOX, "CheckBox"},
    {RSC_TRISTATEBOX, "TriStateBox"},
    {RSC_EDIT, "Edit"},
    {RSC_MULTILINEEDIT, "MultiLineEdit"},
    {RSC_LISTBOX, "ListBox"},
    {RSC_MULTILISTBOX, "MultiListBox"},
    {RSC_COMBOBOX, "ComboBox"},
    {RSC_FIXEDTEXT, "FixedText"},
    {RSC_FIXEDBITMAP, "FixedBitmap"},
    {RSC_FIXEDLINE, "FixedLine"},
    {RSC_GROUPBOX, "GroupBox"},
    {RSC_SPINBUTTON, "SpinButton"},
    {RSC_NUMERICFIELD, "NumericField"},
    {RSC_METRICFIELD, "MetricField"},
    {RSC_PROGRESSBAR, "ProgressBar"},
    {RSC_MENUBUTTON, "MenuButton"},
    {RSC_SCROLLBAR, "ScrollBar"},
    {RSC_SPLITTER, "Splitter"},
    {RSC_STATUSBAR, "StatusBar"},
};

// Text and AttrText return a reference, so the empty result needs an object that outlives the
// call.
const std::string kEmpty;

bool IsDialogType(uint16_t t)
{
    // The range here and in IsControlType rests on the numeric order of the RSC_ constants: a type
    // placed between the ends joins the group.
    return t == RSC_PANEL || (t >= RSC_DIALOG && t <= RSC_WORKWINDOW);
}
bool IsControlType(uint16_t t)
{
    return t >= RSC_WINDOW && t <= RSC_STATUSBAR;
}
bool IsPictureType(uint16_t t)
{
    return t == RSC_ICON || t == RSC_BITMAP || t == RSC_POINTER;
}

// Named attributes each kind of entry knows, with the least number of
// values each takes (a flag takes none).
struct AttrSpec
{
    const char* name;
    int values;
};
const AttrSpec kControlAttrs[] = {{"style", 1},   {"help", 1},   {"helpid", 1}, {"bitmap", 1},
                                  {"min", 1},     {"max", 1},    {"first", 1},  {"last", 1},
                                  {"value", 1},   {"digits", 1}, {"unit", 1},   {"maxlen", 1},
                                  {"disable", 0}, {"hide", 0},   {"check", 0},  {"default", 0}};
const AttrSpec kDialogAttrs[] = {{"size", 2}, {"pos", 2}, {"style", 1}, {"help", 1}, {"helpid", 1}};
const AttrSpec kItemAttrs[] = {{"help", 1},   {"helpid", 1},   {"accel", 1}, {"bits", 1},
                               {"bitmap", 1}, {"disabled", 1}, {"check", 0}, {"disable", 0},
                               {"radio", 0},  {"checkable", 0}};
const AttrSpec kPictureAttrs[] = {{"hotspot", 2}};

template <size_t N> const AttrSpec* FindAttr(const AttrSpec (&specs)[N], const std::string& name)
{
    for (const AttrSpec& s : specs)
        if (name == s.name) return &s;
    return nullptr;
}

// Tokens of one line: words, integers, texts, braces.
enum class Tok
{
    Word,
    Number,
    Text,
    Open,
    Close,
    End
};

// Recursive descent over one text: Next yields tokens, ParseBlock collects entries and ParseLine
// fills one entry, calling ParseBlock again for a nested block. text_ is a reference, so the text
// must outlive the parser. An entry ends at the newline, so its opening brace has to stand on the
// same line as its keyword.
class Parser
{
public:
    Parser(const std::string& name, const std::string& text) : name_(name), text_(text) {}

    bool Run(std::vector<ResEntry>& top)
    {
        if (!ParseBlock(top, 0)) return false;
        return true;
    }

    const std::string& Error() const { return error_; }

private:
    bool Fail(const std::string& what, int line = -1)
    {
        if (error_.empty())
            error_ = name_ + ":" + std::to_string(line < 0 ? line_ : line) + ": " + what;
        return false;
    }

    // Next token; a newline ends the line (reported as End with eol_ set).
    bool Next(Tok& tok, std::string& word, ResValue& value)
    {
        eol_ = false;
        for (;;) {
            // The end of the text is also Tok::End, told apart by eof_, which stays set; a last
            // line without a newline thus ends normally.
            if (pos_ >= text_.size()) {
                tok = Tok::End;
                eof_ = true;
                return true;
            }
            char c = text_[pos_];
            if (c == '\n') {
                ++pos_;
                ++line_;
                tok = Tok::End;
                eol_ = true;
                return true;
            }
            if (c == ' ' || c == '\t' || c == '\r' || c == ';') {
                ++pos_;
                continue;
            }
            if (c == '#') {
                // Stops at the newline without taking it, so a comment after an entry still lets
                // that entry end.
                while (pos_ < text_.size() && text_[pos_] != '\n')
                    ++pos_;
                continue;
            }
            break;
        }
        char c = text_[pos_];
        if (c == '{') {
            ++pos_;
            tok = Tok::Open;
            return true;
        }
        if (c == '}') {
            ++pos_;
            tok = Tok::Close;
            return true;
        }
        if (c == '"') return ReadText(tok, value);
        if (c == '-' || c == '+' || (c >= '0' && c <= '9')) return ReadNumber(tok, value);
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            size_t b = pos_;
            while (pos_ < text_.size() &&
                   (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
                ++pos_;
            word = text_.substr(b, pos_ - b);
            tok = Tok::Word;
            return true;
        }
        return Fail(std::string("unexpected character '") + c + "'");
    }

    // Starts at the opening quote and leaves pos_ behind the closing one. The text is gathered as
    // UTF-8 and converted once at the end, so a character of several bytes stays whole. A line
    // break inside the quotes is an error; the escape \n is the way to write one.
    bool ReadText(Tok& tok, ResValue& value)
    {
        std::string utf8;
        ++pos_;
        for (;;) {
            if (pos_ >= text_.size() || text_[pos_] == '\n') return Fail("unterminated text");
            char c = text_[pos_++];
            if (c == '"') break;
            if (c != '\\') {
                utf8 += c;
                continue;
            }
            if (pos_ >= text_.size()) return Fail("unterminated text");
            char e = text_[pos_++];
            switch (e) {
            case 'n':
                utf8 += '\n';
                break;
            case 't':
                utf8 += '\t';
                break;
            case '"':
                utf8 += '"';
                break;
            case '\\':
                utf8 += '\\';
                break;
            // Takes exactly two hex digits: for \x4F, v is 4 and then 4 * 16 + 15 = 79. A byte
            // such as \x80, the euro sign, is added as its three UTF-8 bytes, since the raw byte
            // would make utf8 malformed for the conversion at the end.
            case 'x': {
                int v = 0;
                for (int k = 0; k < 2; ++k) {
                    char h = pos_ < text_.size() ? text_[pos_] : 0;
                    if (!std::isxdigit(static_cast<unsigned char>(h)))
                        return Fail("\\x needs two hex digits");
                    v = v * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                    ++pos_;
                }
                // \xHH is a Windows-1252 byte: carry it through the UTF-8
                // conversion as its code point.
                utf8 += Win::ToUtf8(std::string(1, static_cast<char>(v)));
                break;
            }
            default:
                return Fail(std::string("unknown escape \\") + e);
            }
        }
        value.isText = true;
        value.number = 0;
        value.text = Win::FromUtf8(utf8);
        tok = Tok::Text;
        return true;
    }

    // Reads an optional sign, then decimal digits or 0x and hex digits, into 32 bits. 0xFFFFFFFF
    // is stored as -1, and -5 goes through 0xFFFFFFFB back to -5; 2147483648 is refused, while
    // -2147483648 fits.
    bool ReadNumber(Tok& tok, ResValue& value)
    {
        size_t b = pos_;
        bool neg = false;
        if (text_[pos_] == '-' || text_[pos_] == '+') neg = text_[pos_++] == '-';
        int base = 10;
        if (pos_ + 1 < text_.size() && text_[pos_] == '0' && (text_[pos_ + 1] | 0x20) == 'x') {
            base = 16;
            pos_ += 2;
        }
        int64_t v = 0;
        size_t digits = 0;
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c)))
                d = (c | 0x20) - 'a' + 10;
            else
                break;
            v = v * base + d;
            // Tested after each digit: v is at most 0xFFFFFFFF before the next one, so v * 16 + 15
            // stays far inside int64_t.
            if (v > 0xFFFFFFFFLL) return Fail("number out of range: " + text_.substr(b, 20));
            ++digits;
            ++pos_;
        }
        // Catches "0x" without digits and a number that runs into letters: "12ab" is reported as
        // '12a'.
        if (digits == 0 ||
            (pos_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[pos_]))))
            return Fail("bad number '" + text_.substr(b, pos_ - b + 1) + "'");
        // Hex values up to 0xFFFFFFFF are bit patterns; decimals must fit.
        if (base == 10 && v > (neg ? 0x80000000LL : 0x7FFFFFFFLL))
            return Fail("number out of range: " + text_.substr(b, pos_ - b));
        value.isText = false;
        value.text.clear();
        value.number = static_cast<int32_t>(static_cast<uint32_t>(neg ? -v : v));
        tok = Tok::Number;
        return true;
    }

    // Entries until '}' (depth > 0) or the end of the text (depth 0).
    bool ParseBlock(std::vector<ResEntry>& out, int depth)
    {
        // Kept for the message: at the end of the text, line_ may be far from the brace that was
        // left open.
        const int openLine = line_;
        for (;;) {
            Tok tok;
            std::string word;
            ResValue value;
            if (!Next(tok, word, value)) return false;
            if (tok == Tok::End) {
                if (eof_) {
                    if (depth > 0) return Fail("missing '}' for the block opened here", openLine);
                    return true;
                }
                continue;
            }
            if (tok == Tok::Close) {
                if (depth == 0) return Fail("'}' without an open block");
                return true;
            }
            ResEntry entry;
            // Taken right after the first token, before ParseLine reads the newline or a nested
            // block and moves line_ on.
            entry.line = line_;
            if (tok == Tok::Word) {
                entry.keyword = word;
                // An unknown keyword gives type 0 and no error here; Checker decides, since words
                // such as Item and Row are valid only inside certain records.
                entry.type = ResTypeOf(word);
            } else if (tok == Tok::Number && depth == 0) {
                // A record may start with its type as a number, at the top level only: 300 7 is
                // type 300 with id 7. 0 is kept out, as it stands for an unknown type.
                if (value.number <= 0 || value.number > 0xFFFF)
                    return Fail("resource type out of range");
                entry.keyword = std::to_string(value.number);
                entry.type = static_cast<uint16_t>(value.number);
            } else {
                return Fail("an entry must start with a keyword");
            }
            if (!ParseLine(entry, depth)) return false;
            out.push_back(std::move(entry));
        }
    }

    // Sorts the values of one line: those before the first word go to args, later ones to the
    // attribute named last. PushButton 1 10 20 50 14 "OK" style 3 hide gives six args, style with
    // 3 and hide with nothing. A nested block ends the entry.
    bool ParseLine(ResEntry& entry, int depth)
    {
        std::vector<ResValue>* target = &entry.args;
        for (;;) {
            Tok tok;
            std::string word;
            ResValue value;
            if (!Next(tok, word, value)) return false;
            switch (tok) {
            case Tok::Number:
            case Tok::Text:
                target->push_back(std::move(value));
                break;
            case Tok::Word:
                entry.attrs.emplace_back(word, std::vector<ResValue>());
                // emplace_back may move the earlier attributes, so the pointer is taken anew after
                // each one.
                target = &entry.attrs.back().second;
                break;
            case Tok::Open:
                // Bounds the recursion, here and in Checker, which descends the same tree: sixteen
                // blocks may nest and a seventeenth is refused.
                if (depth >= 16) return Fail("blocks nested too deeply");
                // The rest of the line after the closing brace starts a new entry.
                return ParseBlock(entry.children, depth + 1);
            // Next moved pos_ by one for the brace, so stepping back one lets ParseBlock read it
            // again and end the block.
            case Tok::Close:
                // "}" on the same line closes the enclosing block.
                --pos_;
                return true;
            case Tok::End:
                return true;
            }
        }
    }

    std::string name_;
    const std::string& text_;
    size_t pos_ = 0;
    int line_ = 1;
    bool eol_ = false;
    bool eof_ = false;
    std::string error_;
};

// Checks what the records need, so that a damaged file is refused when it is
// opened rather than when a dialog is built from it.
class Checker
{
public:
    explicit Checker(const std::string& name) : name_(name) {}

    bool Fail(const ResEntry& e, const std::string& what)
    {
        error_ = name_ + ":" + std::to_string(e.line) + ": " + what;
        return false;
    }
    const std::string& Error() const { return error_; }

    template <size_t N> bool CheckAttrs(const ResEntry& e, const AttrSpec (&specs)[N])
    {
        for (const auto& [name, values] : e.attrs) {
            const AttrSpec* spec = FindAttr(specs, name);
            if (!spec) return Fail(e, "unknown attribute '" + name + "' of " + e.keyword);
            if (static_cast<int>(values.size()) < spec->values)
                return Fail(e, "attribute '" + name + "' needs " + std::to_string(spec->values) +
                                   " value(s)");
        }
        return true;
    }

    // Must pass before other checks rely on the id: it makes sure the first value is a number that
    // fits uint16_t. 0 is allowed here and refused by Items for its own entries.
    bool Id(const ResEntry& e)
    {
        if (e.args.empty() || e.args[0].isText) return Fail(e, e.keyword + " needs an id");
        if (e.args[0].number < 0 || e.args[0].number > 0xFFFF)
            return Fail(e, "id out of range: " + std::to_string(e.args[0].number));
        return true;
    }

    // Sends a top-level record to the check for its type; a type that no group claims needs only a
    // valid id. Nested entries are checked by the method of the record that holds them, as their
    // keywords may have type 0.
    bool Record(const ResEntry& e)
    {
        if (e.type == 0) return Fail(e, "unknown resource type '" + e.keyword + "'");
        if (!Id(e)) return false;
        if (IsDialogType(e.type)) return Dialog(e);
        if (e.type == RSC_MENU) return Menu(e);
        if (e.type == RSC_TOOLBOX) return Items(e, false);
        if (IsPictureType(e.type)) return Picture(e);
        if (e.type == RSC_STRING) return Strings(e);
        if (IsControlType(e.type)) return Dialog(e); // a window record holding controls
        return true;                                 // a numbered type of its own: kept as written
    }

    // Checks a window record and the controls it holds, calling Control for each; Control comes
    // back here for a window that holds controls itself. Ids have to differ per type and level
    // only: PushButton 1 and Edit 1 may stand side by side, as FindChild asks for both type and
    // id.
    bool Dialog(const ResEntry& e)
    {
        if (!CheckAttrs(e, kDialogAttrs)) return false;
        if (e.Attr("size", 0) < 0 || e.Attr("size", 1) < 0) return Fail(e, "negative size");
        std::map<std::pair<uint16_t, uint16_t>, int> seen;
        for (const ResEntry& c : e.children) {
            if (!IsControlType(c.type) && c.type != RSC_TOOLBOX)
                return Fail(c, "unknown control type '" + c.keyword + "' in " + e.keyword);
            if (!Control(c)) return false;
            auto [it, fresh] = seen.emplace(std::make_pair(c.type, c.Id()), c.line);
            if (!fresh)
                return Fail(c, c.keyword + " " + std::to_string(c.Id()) +
                                   " appears twice in this dialog (first on line " +
                                   std::to_string(it->second) + ")");
        }
        return true;
    }

    // A control line is id, x, y, width, height and an optional text: FixedText 3 5 5 60 10 "Name"
    // has five leading numbers and six values. A sixth number fails even though six values are
    // allowed, since ints then exceeds 5.
    bool Control(const ResEntry& c)
    {
        if (!Id(c)) return false;
        size_t ints = 0;
        while (ints < c.args.size() && !c.args[ints].isText)
            ++ints;
        if (ints < 5)
            return Fail(c, c.keyword + " " + std::to_string(c.Id()) +
                               " needs id, x, y, width and height");
        if (c.args[3].number < 0 || c.args[4].number < 0)
            return Fail(c, c.keyword + " " + std::to_string(c.Id()) + " has a negative size");
        if (c.args.size() > 6 || ints > 5)
            return Fail(c, "too many values for " + c.keyword + " " + std::to_string(c.Id()));
        if (c.type == RSC_TOOLBOX) return Items(c, false);
        // A window inside a dialog may hold controls of its own (a framed
        // area with a panel in it).
        if ((c.type == RSC_WINDOW || c.type == RSC_CONTROL) && !c.children.empty())
            return Dialog(c);
        // A window or control entry with children has returned above, and was checked against the
        // dialog attributes instead of kControlAttrs.
        if (!c.children.empty()) {
            // Entries of a list box or combo box.
            for (const ResEntry& i : c.children)
                if (i.keyword != "Item" || !i.HasText() || i.args.size() != 1)
                    return Fail(i, "a list entry is: Item \"text\"");
        }
        return CheckAttrs(c, kControlAttrs);
    }

    bool Menu(const ResEntry& e)
    {
        if (!e.attrs.empty()) return Fail(e, "a menu takes no attributes");
        return Items(e, true);
    }

    // Checks the entries of a menu (menu is true) or of a tool box. Popup and Menu entries recurse
    // with their own seen map, so ids have to be unique within one menu level and not across the
    // whole menu.
    bool Items(const ResEntry& e, bool menu)
    {
        // A menu's own attributes are dealt with by Menu, and those of a popup by the kItemAttrs
        // check in the loop before the recursion.
        if (!menu && !CheckAttrs(e, kControlAttrs)) return false;
        std::map<uint16_t, int> seen;
        for (const ResEntry& i : e.children) {
            if (i.keyword == "Separator") {
                if (!i.args.empty() || !i.attrs.empty() || !i.children.empty())
                    return Fail(i, "a separator takes no values");
                continue;
            }
            const bool popup = menu && (i.keyword == "Popup" || i.keyword == "Menu");
            if (i.keyword != "Item" && !popup)
                return Fail(i, "unknown " + std::string(menu ? "menu" : "tool box") + " entry '" +
                                   i.keyword + "'");
            if (!Id(i)) return false;
            if (i.Id() == 0) return Fail(i, "item id 0 is not allowed");
            if (i.args.size() > 2 || (i.args.size() == 2 && !i.args[1].isText))
                return Fail(i, "an item is: Item id \"text\"");
            if (!CheckAttrs(i, kItemAttrs)) return false;
            auto [it, fresh] = seen.emplace(i.Id(), i.line);
            if (!fresh)
                return Fail(i, "item " + std::to_string(i.Id()) + " appears twice (first on line " +
                                   std::to_string(it->second) + ")");
            if (popup) {
                if (!Items(i, true)) return false;
            } else if (!i.children.empty()) {
                return Fail(i, "only a Popup holds items");
            }
        }
        return true;
    }

    // Each row is one line of pixels, one character per pixel. The first row sets the width, and
    // an empty first row fails at once because width is still 0 in the test. The hot spot counts
    // from 0: in a picture of 16 by 16, 15 and 15 are the highest values allowed.
    bool Picture(const ResEntry& e)
    {
        if (!CheckAttrs(e, kPictureAttrs)) return false;
        if (e.args.size() != 1) return Fail(e, e.keyword + " takes only an id");
        size_t width = 0;
        for (const ResEntry& r : e.children) {
            if (r.keyword != "Row" || r.args.size() != 1 || !r.args[0].isText)
                return Fail(r, "a picture row is: Row \"...\"");
            const std::string& t = r.args[0].text;
            if (width == 0) width = t.size();
            if (t.size() != width || width == 0)
                return Fail(r, "picture rows must all have the same width");
            for (char ch : t)
                if (!std::strchr(". #o0123456789abcdefABCDEF", ch))
                    return Fail(r, std::string("unknown picture character '") + ch + "'");
        }
        if (e.children.empty()) return Fail(e, e.keyword + " has no rows");
        if (e.Has("hotspot")) {
            int32_t x = e.Attr("hotspot", 0), y = e.Attr("hotspot", 1);
            if (x < 0 || y < 0 || x >= static_cast<int32_t>(width) ||
                y >= static_cast<int32_t>(e.children.size()))
                return Fail(e, "hot spot outside the picture");
        }
        return true;
    }

    bool Strings(const ResEntry& e)
    {
        if (!e.attrs.empty()) return Fail(e, "a string takes no attributes");
        // Starts at 1 because args[0] is the id, already tested by Record.
        for (size_t i = 1; i < e.args.size(); ++i)
            if (!e.args[i].isText) return Fail(e, "a string list holds only texts");
        for (const ResEntry& i : e.children)
            if (i.keyword != "Item" || i.args.size() != 1 || !i.args[0].isText)
                return Fail(i, "a string list entry is: Item \"text\"");
        return true;
    }

private:
    std::string name_;
    std::string error_;
};

// Only the first attribute of that name counts: if it has fewer than i + 1 values the answer is
// null, even when a later one has more.
const ResValue* AttrValue(const ResEntry& e, const char* name, size_t i)
{
    for (const auto& [n, values] : e.attrs)
        if (n == name) return i < values.size() ? &values[i] : nullptr;
    return nullptr;
}

// The sixteen basic colours as 0xRRGGBB.
const uint32_t kBasicColours[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                    0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                    0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

} // namespace

const char* ResTypeName(uint16_t type)
{
    for (const TypeName& t : kTypeNames)
        if (t.type == type) return t.name;
    return "";
}

uint16_t ResTypeOf(const std::string& keyword)
{
    for (const TypeName& t : kTypeNames)
        if (keyword == t.name) return t.type;
    return 0;
}

int32_t ResEntry::Number(size_t i, int32_t def) const
{
    return i < args.size() && !args[i].isText ? args[i].number : def;
}

// The first text wherever it stands among the values, so numbers in front do not matter: for Item
// 4 "Open" it is "Open".
const std::string& ResEntry::Text() const
{
    for (const ResValue& v : args)
        if (v.isText) return v.text;
    return kEmpty;
}

bool ResEntry::HasText() const
{
    for (const ResValue& v : args)
        if (v.isText) return true;
    return false;
}

bool ResEntry::Has(const char* name) const
{
    for (const auto& a : attrs)
        if (a.first == name) return true;
    return false;
}

int32_t ResEntry::Attr(const char* name, size_t i, int32_t def) const
{
    const ResValue* v = AttrValue(*this, name, i);
    return v && !v->isText ? v->number : def;
}

const std::string& ResEntry::AttrText(const char* name) const
{
    const ResValue* v = AttrValue(*this, name, 0);
    return v && v->isText ? v->text : kEmpty;
}

const ResEntry* ResEntry::FindChild(uint16_t t, uint16_t id) const
{
    for (const ResEntry& c : children)
        if (c.type == t && c.Id() == id) return &c;
    return nullptr;
}

// error is cleared on success and set on failure, so a null result comes with a reason. The index
// holds pointers into entries_, which is complete once Run returns; adding to that vector later
// could leave them dangling.
std::unique_ptr<ResFile> ResFile::Parse(const std::string& name, const std::string& text,
                                        std::string& error)
{
    auto file = std::make_unique<ResFile>();
    file->name_ = name;
    Parser parser(name, text);
    if (!parser.Run(file->entries_)) {
        error = parser.Error();
        return nullptr;
    }
    Checker checker(name);
    for (const ResEntry& e : file->entries_) {
        if (!checker.Record(e)) {
            error = checker.Error();
            return nullptr;
        }
        // The key is type and id, so String 5 and StringList 5 clash, both being RSC_STRING.
        auto [it, fresh] = file->records_.emplace(std::make_pair(e.type, e.Id()), &e);
        if (!fresh) {
            error = name + ":" + std::to_string(e.line) + ": " + e.keyword + " " +
                    std::to_string(e.Id()) + " is defined twice (first on line " +
                    std::to_string(it->second->line) + ")";
            return nullptr;
        }
    }
    error.clear();
    return file;
}

const ResEntry* ResFile::Find(uint16_t type, uint16_t id) const
{
    auto it = records_.find(std::make_pair(type, id));
    return it == records_.end() ? nullptr : it->second;
}

// records_ is sorted by type, then id, so the walk starts at (type, 0) and stops at the next type.
// With (2, 3), (2, 9) and (3, 1) held, type 2 gives 3 and 9.
std::vector<uint16_t> ResFile::GetIds(uint16_t type) const
{
    std::vector<uint16_t> ids;
    for (auto it = records_.lower_bound(std::make_pair(type, uint16_t(0)));
         it != records_.end() && it->first.first == type; ++it)
        ids.push_back(it->first.second);
    return ids;
}

// Fills image with one ARGB value per pixel, row after row from the top, and returns false with
// image untouched for a record that is no picture or has no rows.
bool ResFile::MakeImage(const ResEntry& entry, ResImage& image)
{
    if (!IsPictureType(entry.type) || entry.children.empty()) return false;
    image.height = static_cast<int32_t>(entry.children.size());
    image.width = static_cast<int32_t>(entry.children[0].Text().size());
    image.hotX = entry.Attr("hotspot", 0);
    image.hotY = entry.Attr("hotspot", 1);
    image.argb.assign(static_cast<size_t>(image.width) * image.height, 0);
    size_t k = 0;
    for (const ResEntry& row : entry.children) {
        const std::string& t = row.Text();
        for (int32_t x = 0; x < image.width; ++x, ++k) {
            // The first row gives the width: a shorter row is filled up with transparent pixels
            // and a longer one is cut.
            char c = x < static_cast<int32_t>(t.size()) ? t[x] : '.';
            // 0 is fully transparent and stays for '.' and ' '; the characters tested below set
            // alpha to 0xFF. '1' gives 0xFF000080, and 'a' or 'A' leads to index 10, so
            // 0xFF00FF00.
            uint32_t argb = 0;
            if (c == '#')
                argb = 0xFF000000u;
            else if (c == 'o')
                argb = 0xFFFFFFFFu;
            else if (c >= '0' && c <= '9')
                argb = 0xFF000000u | kBasicColours[c - '0'];
            else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
                argb = 0xFF000000u | kBasicColours[(c | 0x20) - 'a' + 10];
            image.argb[k] = argb;
        }
    }
    return true;
}

} // namespace SV
