/*
 * Reads and writes a text format of labelled items: LABEL=value; for single values and LABEL { ...
 * } for nested blocks. A caller fills a TLoadList with items that bind labels to variables,
 * objects or callbacks, and the loader gives a variable its reading or writing conversion at
 * registration, by the access mode. Reading takes the file into memory, scans it label by label
 * and recurses into blocks; writing walks the list and holds its text back in a buffer. Errors
 * meet in one status, and a nonzero one stops reading. Close ends the work by flushing, closing
 * and moving a temporary file over the target.
 */
#include "base/persist/text_loader.h"

#include "base/geometry/d_point.h"
#include "base/geometry/d_rectangle.h"
#include "base/persist/file_io.h"
#include "base/time_stamp.h"
#include "base/time_util.h"
#include "platform/sv/color.h"
#include "platform/sv/font.h"
#include "platform/sv/fraction.h"
#include "platform/sv/geometry.h"
#include "platform/win/charset.h"
#include "platform/win/file_ops.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

constexpr size_t kValueSize = 1024; // 1023 characters and a terminator

// Label as stored and compared: blanks removed, at most 127 characters, upper
// case by the fixed Windows-1252 table.
void NormalizeLabel(const char* in, char* out)
{
    size_t n = 0;
    // A null label ends up as an empty one. Characters past the limit are dropped rather than
    // refused, and collectLabel cuts in the same way, so a long label in a file still matches its
    // item; the two must stay in step.
    if (in)
        for (; *in && n < TLoadItem::LABEL_MAX; ++in)
            if (!TLoader::IsWhiteSpace(*in)) out[n++] = *in;
    out[n] = 0;
    Win::CharUpperA(out);
}

// Splits text at sep into fields (no field for an empty text).
std::vector<std::string> Fields(const char* text, char sep)
{
    std::vector<std::string> r;
    if (!text || !*text) return r;
    std::string cur;
    for (const char* p = text; *p; ++p) {
        if (*p == sep) {
            r.push_back(cur);
            cur.clear();
        } else {
            cur += *p;
        }
    }
    // The last field is added even when it is empty, so "1,2," gives three fields and "1,,2" also
    // three. The readers that check for an exact count rely on this to refuse such texts.
    r.push_back(cur);
    return r;
}

// Fields separated by commas, or, in a text without commas (a value handed
// in directly with its blanks), by runs of blanks.
std::vector<std::string> ListFields(const char* text)
{
    if (!text) return {};
    // One comma anywhere settles the choice, and blanks then stay inside the fields: "a, b" gives
    // "a" and " b", while "a b" gives "a" and "b".
    if (std::strchr(text, ',')) return Fields(text, ',');
    std::vector<std::string> r;
    std::string cur;
    for (const char* p = text; *p; ++p) {
        if (TLoader::IsWhiteSpace(*p)) {
            if (!cur.empty()) r.push_back(cur);
            cur.clear();
        } else {
            cur += *p;
        }
    }
    if (!cur.empty()) r.push_back(cur);
    return r;
}

// The text of a quoted value. The format has no escape for a double quote: an
// inner quote would switch the quoted state and swallow the following items,
// so each one is written as a single quote instead.
std::string Quoted(std::string_view text)
{
    std::string r = "\"";
    for (char c : text)
        r += c == '"' ? '\'' : c;
    r += '"';
    return r;
}

// Gives the shortest digits that read back as the same double, with a point as decimal sign
// whatever the locale; a decimal comma would split the values in pairs and rectangles. to_chars
// writes no terminator, so the string is built from the range.
std::string FormatDouble(double v)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

} // namespace

TLoadData::~TLoadData() = default;

// ---------------------------------------------------------------- TLoadItem

TLoadItem::TLoadItem(const char* label, int* result) : m_result(result)
{
    NormalizeLabel(label, m_label);
}

TLoadItem::~TLoadItem() = default;

// Binds a variable to the loader method that converts it. A nonzero capacity marks a character
// buffer, for which ReadProc and WriteProc call the bounded string methods instead of the
// conversion.
void TLoadItem::SetValue(TLoader* target, Conversion conversion, void* value, size_t capacity)
{
    m_kind = KIND_VALUE;
    m_target = target;
    m_conversion = conversion;
    m_value = value;
    m_capacity = capacity;
}

void TLoadItem::SetObject(TLoadData* object)
{
    m_kind = KIND_OBJECT;
    m_object = object;
}

// In a link item m_value holds the argument for the callback, not the address of a variable to
// convert.
void TLoadItem::SetRegisterLink(std::function<void(TLoadList*, int, void*)> link, void* arg)
{
    m_kind = KIND_REGISTERLINK;
    m_registerLink = std::move(link);
    m_value = arg;
}

void TLoadItem::SetLoaderLink(std::function<void(TLoader*, void*)> link, void* arg)
{
    m_kind = KIND_LOADERLINK;
    m_loaderLink = std::move(link);
    m_value = arg;
}

// Converts the scanned text into the bound variable and gives 1 for success, 0 for failure. An
// item without variable, loader or conversion counts as failed. The outcome also goes to the
// caller's result variable, which is where a bad value shows: Read ignores the return value and
// goes on.
int TLoadItem::ReadProc(const char* value)
{
    int r = 0;
    if (m_value && m_target && m_conversion) {
        if (m_capacity)
            r = m_target->ReadSzStringItem(value, m_value, m_capacity);
        else
            r = (m_target->*m_conversion)(value, m_value);
    }
    if (m_result) *m_result = r;
    return r;
}

// Reading and writing conversions share one signature, so the first argument means something else
// here: it is the label to write, where ReadProc passes the text to parse.
int TLoadItem::WriteProc()
{
    int r = 0;
    if (m_value && m_target && m_conversion) {
        if (m_capacity)
            r = m_target->WriteSzStringItem(m_label, m_value, m_capacity);
        else
            r = (m_target->*m_conversion)(m_label, m_value);
    }
    if (m_result) *m_result = r;
    return r;
}

// Hands the loader itself to the callback, which then reads or writes the contents of its item
// directly. Items of another kind do nothing here.
void TLoadItem::LoadProc(TLoader* loader)
{
    if (m_kind == KIND_LOADERLINK && m_loaderLink) m_loaderLink(loader, m_value);
}

// Lets the callback fill a list for the nested block, much as TLoadData::Registrate does for an
// object.
void TLoadItem::Registrate(TLoadList* list, int access, void* arg)
{
    if (m_kind == KIND_REGISTERLINK && m_registerLink) m_registerLink(list, access, arg);
}

// ---------------------------------------------------------------- TLoadList

TLoadList::TLoadList(TLoader* loader) : m_loader(loader) {}
// The items are held by shared pointers, so a copied list refers to the same items; removing one
// from a list does not take it from the copy.
TLoadList::TLoadList(const TLoadList& other) = default;
TLoadList::~TLoadList() = default;

// The list owns the item. Since it is allocated on its own, the returned pointer stays good while
// the list grows, until the item is removed or written. Duplicate labels are accepted here and
// sorted out by the lookups.
TLoadItem* TLoadList::append(const char* label, int* result)
{
    m_items.push_back(std::make_shared<TLoadItem>(label, result));
    return m_items.back().get();
}

// Each overload first appends the item and then has the loader bind the variable, because the
// choice of conversion depends on the loader's access mode.
#define TLOADLIST_TYPED(T)                                                                         \
    void TLoadList::Registrate(const char* label, T* p, int* result)                               \
    {                                                                                              \
        m_loader->Registrate(append(label, result), p);                                            \
    }
TLOADLIST_TYPED(bool)
TLOADLIST_TYPED(float)
TLOADLIST_TYPED(double)
TLOADLIST_TYPED(int32_t)
TLOADLIST_TYPED(uint32_t)
TLOADLIST_TYPED(short)
TLOADLIST_TYPED(unsigned short)
TLOADLIST_TYPED(SV::T_PAIR<short>)
TLOADLIST_TYPED(SV::T_PAIR<int32_t>)
TLOADLIST_TYPED(DPair)
TLOADLIST_TYPED(SV::T_RECTANGLE<short>)
TLOADLIST_TYPED(SV::T_RECTANGLE<int32_t>)
TLOADLIST_TYPED(DRectangle)
TLOADLIST_TYPED(SV::String)
TLOADLIST_TYPED(SV::Color)
TLOADLIST_TYPED(SV::Font)
TLOADLIST_TYPED(TimeStamp)
TLOADLIST_TYPED(UniqueStamp)
#undef TLOADLIST_TYPED

void TLoadList::Registrate(const char* label, char* buffer, size_t capacity, int* result)
{
    m_loader->Registrate(append(label, result), buffer, capacity);
}

void TLoadList::Registrate(const char* label, unsigned char* buffer, size_t capacity, int* result)
{
    m_loader->Registrate(append(label, result), reinterpret_cast<char*>(buffer), capacity);
}

void TLoadList::RegistrateChar(const char* label, char* p, int* result)
{
    m_loader->RegistrateChar(append(label, result), p);
}

void TLoadList::Registrate(const char* label, TLoadData* object)
{
    // A null object leaves no item behind: on reading its block is skipped as unknown, and on
    // writing no block appears.
    if (object) append(label, nullptr)->SetObject(object);
}

void TLoadList::Registrate(const char* label, const LoaderLink& link, void* arg)
{
    append(label, nullptr)->SetLoaderLink(link.Function(), arg);
}

void TLoadList::Registrate(const char* label, const RegisterLink& link, void* arg)
{
    append(label, nullptr)->SetRegisterLink(link.Function(), arg);
}

void TLoadList::RegistrateNotify(std::function<void(TLoader*)> notify)
{
    // An empty function is dropped here, since calling it at the end of Read would throw.
    if (notify) m_notify.push_back(std::move(notify));
}

// Finds the item for the nth entry of a label, counting from 0. Entries beyond the registered
// items go to the last one: with items A, B, A, occurrence 0 gives the first A, 1 the second, and
// 5 the second again.
TLoadItem* TLoadList::ItemForEntry(const char* label, int occurrence) const
{
    if (!label) return nullptr;
    char wanted[TLoadItem::LABEL_MAX + 1];
    NormalizeLabel(label, wanted);
    TLoadItem* found = nullptr;
    int n = 0;
    for (const auto& item : m_items) {
        if (std::strcmp(item->GetLabel(), wanted) != 0) continue;
        found = item.get();
        if (n++ == occurrence) break;
    }
    return found;
}

// With duplicate labels the first registered item wins, so in a list not read by occurrence
// repeated entries in the file go to that same item.
TLoadItem* TLoadList::ItemAtLabel(const char* label) const
{
    if (!label) return nullptr;
    char wanted[TLoadItem::LABEL_MAX + 1];
    NormalizeLabel(label, wanted);
    for (const auto& item : m_items)
        if (std::strcmp(item->GetLabel(), wanted) == 0) return item.get();
    return nullptr;
}

void TLoadList::RemoveAtLabel(const char* label)
{
    Remove(ItemAtLabel(label));
}

void TLoadList::Remove(TLoadItem* item)
{
    if (!item) return;
    // Compared by address, not by label, so that of several items with one label exactly the given
    // one goes. The pointer may dangle afterwards, as the list may have held the last reference.
    auto it = std::find_if(m_items.begin(), m_items.end(),
                           [item](const auto& p) { return p.get() == item; });
    if (it != m_items.end()) m_items.erase(it);
}

TLoadItem* TLoadList::ItemAt(int index) const
{
    if (index < 0 || index >= Count()) return nullptr;
    return m_items[index].get();
}

// ---------------------------------------------------------------- TLoader

TLoader::TLoader() = default;

// Opens the file at once; a failure shows in the status, not as an exception, so callers test the
// loader before using it. Flags are dropped for reading, which needs neither a temporary file nor
// a backup.
TLoader::TLoader(const char* name, int access, const char* type, const char* second,
                 const char* creator, unsigned flags)
    : m_name(name), m_flags(access == TLOADER_READ ? 0 : flags), m_access(access), m_type(type),
      m_second(second), m_creator(creator)
{
    open();
}

// The copy shares nothing that it could close or move: it holds the same
// texts and contents but no file handle, and it never replaces the target
// when it is destroyed.
TLoader::TLoader(const TLoader& other)
    : m_name(other.m_name), m_workName(other.m_workName), m_extra1(other.m_extra1),
      m_extra2(other.m_extra2), m_flags(0), m_handle(-1), m_access(TLOADER_READ),
      m_status(other.m_status), m_eof(other.m_eof), m_lineEnd(other.m_lineEnd),
      m_size(other.m_size), m_block(other.m_block), m_cursor(other.m_cursor), m_end(other.m_end),
      m_type(other.m_type), m_second(other.m_second), m_creator(other.m_creator)
{
}

// The result of Close is lost here. Code that must know whether its file was put in place calls
// Close itself, and this second call then does nothing.
TLoader::~TLoader()
{
    (void)Close();
}

// Finishes the file and returns the status. Only the first call works; later ones repeat the
// status, so a target is not replaced twice.
XERROR TLoader::Close()
{
    if (m_closed) return static_cast<XERROR>(m_status);
    m_closed = true;
    // Held-back text goes out while the handle is still open, and the handle is closed before the
    // replacement below, so a failure in either step still keeps an incomplete file from replacing
    // the target.
    if (!flush() && m_status == 0) m_status = XERR_WRITE;
    closeHandle();
    if (m_access == TLOADER_READ) return static_cast<XERROR>(m_status);
    // With neither flag set, m_workName equals m_name and the text went straight into the target,
    // so nothing remains to be moved.
    const bool temporary = (m_flags & (TLOADER_BACKUP | TLOADER_TEMPFILE)) && m_workName != m_name;
    // A failed write, or one without a target to put in place, leaves no
    // temporary file behind (an empty target name put it in the working
    // folder for good).
    if (m_status != 0 || m_name.IsEmpty()) {
        if (temporary && !m_workName.IsEmpty()) (void)killFile(m_workName);
        return static_cast<XERROR>(m_status);
    }
    if (!temporary) return static_cast<XERROR>(m_status);
    // The new file replaces the target in one step once it is on the
    // storage, the old file becoming the backup, so the name always holds
    // a whole file.
    SV::String backup;
    if (m_flags & TLOADER_BACKUP) {
        backup = m_name;
        // the target's extension replaced by "BAK"
        const char* s = backup.GetStr();
        const char* slash = std::strrchr(s, '/');
        const char* dot = std::strrchr(s, '.');
        // A dot counts only after the last slash: "dir/data.txt" becomes "dir/data.BAK", while
        // "dir.v1/data" keeps its whole name and becomes "dir.v1/data.BAK".
        if (dot && (!slash || dot > slash)) backup = SV::String(s, static_cast<uint16_t>(dot - s));
        backup += ".BAK";
    }
    // A null backup name asks for a replacement without a backup. If the step fails, the temporary
    // file is removed and the caller gets a write error.
    if (!Win::ReplaceFileA(m_name.GetStr(), m_workName.GetStr(),
                           backup.IsEmpty() ? nullptr : backup.GetStr(), 0, nullptr, nullptr)) {
        m_status = XERR_WRITE;
        (void)killFile(m_workName);
    }
    return static_cast<XERROR>(m_status);
}

// Writes a complete file from a callback that registers the items. Because it goes through a
// temporary file, an error in opening or writing leaves the target as it was; Close is called
// explicitly so that its status, including the replacement, reaches the caller.
XERROR TLoader::WriteWhole(const char* name, const TLoadList::RegisterLink& link, void* arg,
                           const char* type)
{
    TLoader writer(name, TLOADER_WRITE, type, nullptr, nullptr, TLOADER_TEMPFILE);
    if (writer.IsOK()) (void)writer.Write(link, arg);
    return writer.Close();
}

// The same sequence for an object that registers its own items.
XERROR TLoader::WriteWhole(const char* name, TLoadData* object, const char* type)
{
    TLoader writer(name, TLOADER_WRITE, type, nullptr, nullptr, TLOADER_TEMPFILE);
    if (writer.IsOK()) (void)writer.Write(object);
    return writer.Close();
}

// Opens or creates the file for the access mode and, unless it is written anew, loads its
// contents. On failure the status is set, and with no handle m_eof makes IsEOF report the end at
// once.
void TLoader::open()
{
    // By default the work is done on the named file itself; only the temporary name below changes
    // that.
    m_workName = m_name;
    if (m_access != TLOADER_READ && m_name.IsEmpty()) {
        // Nothing to write to: no temporary file in the working folder.
        m_status = XERR_OPEN;
        m_eof = 1;
        return;
    }
    if (m_access != TLOADER_READ && (m_flags & (TLOADER_BACKUP | TLOADER_TEMPFILE))) {
        // Never in place instead: without a temporary name beside the
        // target there is no file to write.
        SV::String temp = tempFileName(m_name);
        if (temp.IsEmpty()) {
            m_status = XERR_OPEN;
            m_eof = 1;
            return;
        }
        m_workName = temp;
    }
    if (m_access == TLOADER_READ) {
        m_handle = openFile(m_name, XFILE_READ);
    } else if (m_access == TLOADER_WRITE) {
        m_handle = createFile(m_workName, XFILE_READ | XFILE_WRITE, m_type, m_creator);
        if (m_handle != -1) {
            // A newly created file has no contents to load, so readAll is not needed.
            m_status = 0;
            return;
        }
    } else {
        // Any other access mode keeps what is there: an existing file is opened, and one is
        // created only when that fails.
        m_handle = openFile(m_workName, XFILE_READ | XFILE_WRITE);
        if (m_handle == -1)
            m_handle = createFile(m_workName, XFILE_READ | XFILE_WRITE, m_type, m_creator);
    }
    // Adding through a temporary file needs the old contents in it first. If the copy fails, the
    // error status makes Close delete the temporary file and leave the target alone.
    if (m_handle != -1 && m_access != TLOADER_READ && m_access != TLOADER_WRITE &&
        m_workName != m_name && !copyTarget()) {
        m_status = XERR_READ;
        return;
    }
    if (m_handle == -1) {
        m_status = XERR_OPEN;
        m_eof = 1;
        m_block.clear();
        m_cursor = m_end = 0;
        return;
    }
    // Besides filling m_block, reading the whole file leaves the file position at its end, so text
    // written afterwards is added behind the old contents.
    readAll();
}

// Appending through a temporary file: the temporary file starts as a copy of
// the target, so that moving it into place keeps what the target held.
bool TLoader::copyTarget()
{
    const int source = openFile(m_name, XFILE_READ);
    if (source == -1) return true; // no target yet: nothing to keep
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const uint32_t n = readFile(source, buffer, sizeof buffer);
        if (n == XFILE_IOERROR) {
            ok = false;
            break;
        }
        if (n == 0) break;
        // A short write counts as failure, because a truncated copy would later take the place of
        // the complete target.
        if (writeFile(m_handle, buffer, n) != n) {
            ok = false;
            break;
        }
    }
    (void)closeFile(source);
    return ok;
}

// Loads the file from its start into m_block and puts the cursor at the beginning. The scanning
// methods work on this block, not on the file. seek calls it again for each search, so that a path
// is looked up from the top.
bool TLoader::readAll()
{
    const int32_t size = seekFile(m_handle, 0, SEEK_END);
    seekFile(m_handle, 0, SEEK_SET);
    m_size = size < 0 ? 0 : static_cast<uint32_t>(size);
    try {
        // The block is longer than the file, and the extra bytes are zero. The scanners stop at
        // m_end, which is set to the bytes really read, so the padding is not taken for data.
        m_block.assign(m_size + 128, 0);
    } catch (...) {
        m_status = XERR_MEMORY;
        m_eof = 1;
        return false;
    }
    uint32_t got = m_size ? readFile(m_handle, m_block.data(), m_size) : 0;
    if (got == XFILE_IOERROR) got = 0;
    m_cursor = 0;
    m_end = got;
    // The line counter is a cache tied to a position in the block, so it starts over together with
    // the cursor.
    m_line = 1;
    m_lineAt = 0;
    return true;
}

void TLoader::closeHandle()
{
    m_block.clear();
    // clear alone would keep the memory allocated; this asks for its release, as the loader may
    // live on after Close.
    m_block.shrink_to_fit();
    m_cursor = m_end = 0;
    m_line = 1;
    m_lineAt = 0;
    if (m_handle != -1) {
        // An error in closing is recorded only if none came before, so the status keeps naming the
        // first cause.
        if (closeFile(m_handle) != XERR_NONE && m_status == 0) m_status = XERR_CLOSE;
        m_handle = -1;
    }
}

// Writes out the held-back text. The buffer is emptied even when the write fails, so the text is
// not tried again, and the caller has to record the failure in the status.
bool TLoader::flush()
{
    if (m_out.empty()) return true;
    const bool ok =
        m_handle != -1 &&
        writeFile(m_handle, m_out.data(), static_cast<uint32_t>(m_out.size())) == m_out.size();
    m_out.clear();
    return ok;
}

// Gives the line of the cursor, counting from 1. The count goes on from the last position asked
// for, so repeated calls during a forward scan pass over each byte once; if the cursor moved back,
// it starts again. In "A=1;\nB=2;" with the cursor behind "B=", one line end has been passed and
// the result is 2.
int TLoader::GetLine() const
{
    const size_t to = std::min(m_cursor, m_end);
    if (to < m_lineAt) {
        m_line = 1;
        m_lineAt = 0;
    }
    for (; m_lineAt < to; ++m_lineAt)
        if (m_block[m_lineAt] == '\n') ++m_line;
    return m_line;
}

// Overwrites an earlier error, so a caller that wants to keep the first one tests m_status
// beforehand. Status 0 clears the error line as well.
void TLoader::fail(int32_t status)
{
    m_status = status;
    m_errorLine = status ? GetLine() : 0;
}

// A callback that sets an error here while Read is running ends that Read and the ones around it,
// since their loops go on only with status 0.
void TLoader::SetError(XERROR error, const char*)
{
    fail(error);
}

// For errors found after the cursor has moved on: the caller gives the line, for example the one
// that Read stored in the item.
void TLoader::SetErrorAt(XERROR error, int line)
{
    m_status = error;
    m_errorLine = error ? line : 0;
}

// Zero counts as a blank too, so loops over terminated text must test for the end separately, or
// they would run past it.
int TLoader::IsWhiteSpace(char c)
{
    return c == 0 || c == 9 || c == 10 || c == 13 || c == 32;
}

// True at the end of the loaded data, and also when opening or allocation failed and there is
// nothing to scan.
int TLoader::IsEOF() const
{
    return (m_cursor >= m_end || m_eof) ? 1 : 0;
}

// Returns 0 with the next byte of the block, or -1 at the end, where c is left as it was.
int TLoader::GetChar(char* c)
{
    if (m_cursor >= m_end) return -1;
    *c = m_block[m_cursor++];
    return 0;
}

// Moves the cursor past an unwanted value or block whose opening character is already consumed,
// hence the depth of 1. For braces, the rest "B=1;C{D=2;}}" takes the depth from 1 to 2, back to 1
// and to 0 at the last brace. Characters in quotes do not count. Returns -1 if the data ends
// first.
int TLoader::Skip(char open, char close)
{
    int depth = 1;
    bool quoted = false;
    char c;
    while (GetChar(&c) == 0) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == open)
            ++depth;
        else if (!quoted && c == close && --depth == 0)
            return 0;
    }
    return -1;
}

// Collects small pieces of text and writes them in blocks. True therefore means accepted, not yet
// stored: a failure may show only at a later call or in Close.
bool TLoader::WriteOK(const void* bytes, uint32_t length)
{
    if (m_handle == -1) return false;
    if (length == 0) return true;
    constexpr size_t kHeldBack = 1 << 16;
    // With 65000 bytes held and 1000 to come, the held ones are written first and the 1000 start a
    // new block.
    if (m_out.size() + length > kHeldBack && !flush()) {
        if (m_status == 0) m_status = XERR_WRITE;
        return false;
    }
    // A large piece goes straight to the file. This keeps the order, because any held text plus a
    // piece of this size exceeds the limit and was flushed just above.
    if (length >= kHeldBack) {
        if (writeFile(m_handle, bytes, length) != length) {
            if (m_status == 0) m_status = XERR_WRITE;
            return false;
        }
        return true;
    }
    m_out.append(static_cast<const char*>(bytes), length);
    return true;
}

bool TLoader::ReadOK(void* buffer, uint32_t length)
{
    if (m_handle == -1) return false;
    // Held-back text must reach the file before reading, or the read would start at a position
    // that does not yet include it. This reads from the file itself and leaves m_block and its
    // cursor alone.
    if (!flush() && m_status == 0) m_status = XERR_WRITE;
    if (readFile(m_handle, buffer, length) != length) {
        if (m_status == 0) m_status = XERR_READ;
        return false;
    }
    return true;
}

bool TLoader::writeText(const char* text)
{
    return WriteOK(text, static_cast<uint32_t>(std::strlen(text)));
}

int TLoader::writeLabel(const char* label)
{
    return writeText(label) && writeText("=") ? 1 : 0;
}

// Writes one line such as "N=5;". The value goes out as it is, so a text that may hold blanks or a
// semicolon must come already quoted, or collectValue would drop the blanks and stop early.
bool TLoader::writeItem(const char* label, const char* value)
{
    bool ok = writeLabel(label);
    // The write stands before "&& ok" so that it is attempted even if the part before it failed;
    // the failure still shows in the result.
    ok = writeText(value) && ok;
    ok = writeText(";\n") && ok;
    return ok;
}

// Reads a label and consumes the character that ends it, which it returns: '=' for a value, '{'
// for a block, '}' for the end of the enclosing block. At the end of the data it returns 0 and
// label has no terminator, so callers check for 0 before they look at it. The buffer needs
// LABEL_MAX + 1 bytes.
char TLoader::collectLabel(char* label)
{
    size_t n = 0;
    char c;
    while (GetChar(&c) == 0) {
        if (c == '=' || c == '{' || c == '}') {
            label[n] = 0;
            Win::CharUpperA(label);
            return c;
        }
        if (!IsWhiteSpace(c) && n < TLoadItem::LABEL_MAX) label[n++] = c;
    }
    return 0;
}

// Reads a value up to its semicolon, dropping blanks outside quotes. The quotes themselves are
// kept, as StrToStr needs them to recognise a string: "a; b" in quotes, followed by a blank and a
// semicolon, arrives with quotes and inner blank intact. On false the buffer has no terminator.
bool TLoader::collectValue(char* value, size_t size)
{
    size_t n = 0;
    bool quoted = false;
    char c;
    while (GetChar(&c) == 0) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == ';') {
            value[n] = 0;
            return true;
        } else if (!quoted && IsWhiteSpace(c))
            continue;
        // One byte is kept for the terminator. With the buffer of Read that allows 1023
        // characters, quotes included; a longer value is reported like one cut by the end of the
        // file.
        if (n + 1 >= size) return false;
        value[n++] = c;
    }
    return false;
}

// Reads items into the list until the closing brace of the block, the end of the data or an error.
// Nested blocks call this method again with a list of their own, and the shared cursor then stands
// behind their brace. Values read before an error stay in their variables.
XERROR TLoader::Read(TLoadList* list)
{
    char label[TLoadItem::LABEL_MAX + 1];
    char value[kValueSize];
    // Entries per label so far, for a list read by order of occurrence.
    std::map<std::string, int> seen;
    // A block inside another ends at its brace: the end of the file before
    // it cuts the block (read on as far as it goes, noted, and an error).
    const bool inner = m_depth > 0;
    bool closed = false;
    // Counts the nesting for as long as one item is handled; the destructor restores the count on
    // break or exception as well.
    struct Depth
    {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    };
    // Limits the recursion, which costs stack for the label and value buffers at each level. With
    // the error set, the loop below does not start.
    if (m_depth > MAX_DEPTH && m_status == 0) fail(XERR_EOF);
    while (m_status == 0 && !IsEOF()) {
        // Blanks are passed first so that line ends after the last item are not taken for the
        // start of a cut label.
        while (m_cursor < m_end && IsWhiteSpace(m_block[m_cursor]))
            ++m_cursor;
        if (m_cursor >= m_end) break;
        const char c = collectLabel(label);
        if (c == 0) {
            fail(XERR_EOF);
            break;
        }
        if (c == '}') {
            // At the top of a file a brace closes no block: the text after
            // it would be left unread, so the file is of no known form.
            if (!inner && !m_inBlock && m_access == TLOADER_READ) fail(XERR_BADFORMAT);
            closed = true;
            break;
        }
        // Every item the format writes has its label: a value or block
        // without one has lost its label line (a record that would be
        // skipped whole).
        if (!label[0]) {
            fail(XERR_BADFORMAT);
            break;
        }
        const Depth depth(m_depth);
        // Only a list read by occurrence counts the entries of a label; otherwise the first item
        // with the label takes them all.
        TLoadItem* item = list->m_byOccurrence ? list->ItemForEntry(label, seen[label]++)
                                               : list->ItemAtLabel(label);
        // -1 stands for a label without an item, which falls through to the skipping branch below.
        const short kind = item ? item->GetType() : -1;
        // Kept so that an error found later can be reported at this entry. For a block it is the
        // line of its opening brace.
        if (item) item->SetLine(GetLine());
        // The kind of the item must fit the character after the label. A value item met as a
        // block, or an object met as a value, is skipped whole instead of being misread.
        if (kind == TLoadItem::KIND_VALUE && c == '=') {
            if (!collectValue(value, sizeof value)) {
                fail(XERR_EOF);
                break;
            }
            item->ReadProc(value);
        } else if (kind == TLoadItem::KIND_OBJECT && c == '{') {
            // The object names its fields in a fresh list, and the recursive call consumes the
            // block up to and including its brace.
            TLoadList nested(this);
            item->GetObject()->Registrate(&nested, m_access, nullptr);
            // The loader keeps the first error in its status.
            (void)Read(&nested);
        } else if (kind == TLoadItem::KIND_LOADERLINK) {
            // The callback starts right behind the '=' or '{' and must itself consume the rest of
            // the item, since nothing is skipped after it returns.
            item->LoadProc(this);
        } else if (kind == TLoadItem::KIND_REGISTERLINK && c == '{') {
            TLoadList nested(this);
            item->Registrate(&nested, m_access, item->GetArgument());
            // The loader keeps the first error in its status.
            (void)Read(&nested);
        } else {
            // Unknown entries are passed over without an error, so a file may hold items that this
            // list does not name.
            const int r = c == '=' ? Skip('=', ';') : Skip('{', '}');
            if (r != 0) {
                fail(XERR_EOF);
                break;
            }
        }
    }
    // A block that the end of the data cuts is damage, and an error: what
    // the file held after the cut is not known, so the block is not taken
    // as whole (its readers keep what they read up to the cut).
    if (inner && !closed && m_access == TLOADER_READ) {
        m_damaged = true;
        if (m_status == 0) fail(XERR_EOF);
    }
    // A copy, so that a notification may register further ones safely.
    const std::vector<std::function<void(TLoader*)>> notify = list->m_notify;
    // Notifications run after an error too, in the order they were registered; one that cares must
    // look at the loader's status.
    for (const auto& n : notify)
        n(this);
    return static_cast<XERROR>(m_status);
}

// Writes a label and its contents in braces. m_lineEnd tells whether the contents ended with a
// line end: after a value item only "}" is needed, while an empty block first gets a line end of
// its own.
XERROR TLoader::writeBlock(const char* label, TLoadItem* item)
{
    writeText(label);
    writeText("\n{\n");
    m_lineEnd = 0;
    if (item->GetType() == TLoadItem::KIND_OBJECT) {
        if (TLoadData* object = item->GetObject()) {
            TLoadList nested(this);
            object->Registrate(&nested, m_access, nullptr);
            // The loader keeps the first error in its status.
            (void)Write(&nested);
        }
    } else if (item->GetType() == TLoadItem::KIND_LOADERLINK) {
        item->LoadProc(this);
    } else {
        TLoadList nested(this);
        item->Registrate(&nested, m_access, item->GetArgument());
        // The loader keeps the first error in its status.
        (void)Write(&nested);
    }
    writeText(m_lineEnd ? "}\n" : "\n}\n");
    m_lineEnd = 1;
    return static_cast<XERROR>(m_status);
}

// Uses the list up: each item is taken out before it is written, so a list can be written once and
// is empty afterwards. An error does not stop the loop, but it stays in the status and makes Close
// discard a temporary file.
XERROR TLoader::Write(TLoadList* list)
{
    while (!list->m_items.empty()) {
        // This reference keeps the item alive once the list has let go of it in the next step.
        std::shared_ptr<TLoadItem> item = list->m_items.front();
        list->m_items.erase(list->m_items.begin());
        if (item->GetType() == TLoadItem::KIND_VALUE) {
            item->WriteProc();
            m_lineEnd = 1;
        } else {
            // The loader keeps the first error in its status.
            (void)writeBlock(item->GetLabel(), item.get());
        }
    }
    return static_cast<XERROR>(m_status);
}

XERROR TLoader::Read(TLoadData* object)
{
    TLoadList list(this);
    // With a null object the list stays empty, so the entries are skipped but the form of the text
    // is still checked.
    if (object) object->Registrate(&list, m_access, nullptr);
    return Read(&list);
}

XERROR TLoader::Write(TLoadData* object)
{
    TLoadList list(this);
    if (object) object->Registrate(&list, m_access, nullptr);
    return Write(&list);
}

XERROR TLoader::Read(const TLoadList::RegisterLink& link, void* arg)
{
    TLoadList list(this);
    link.Call(&list, m_access, arg);
    return Read(&list);
}

XERROR TLoader::Write(const TLoadList::RegisterLink& link, void* arg)
{
    TLoadList list(this);
    link.Call(&list, m_access, arg);
    return Write(&list);
}

// Writes a single block for an object without needing a list around it, at the current end of the
// output. The extra line end before the brace only makes an empty line, which the scanner passes
// over.
XERROR TLoader::Merge(const char* label, TLoadData* object)
{
    char l[TLoadItem::LABEL_MAX + 1];
    NormalizeLabel(label, l);
    writeText(l);
    writeText("\n{\n");
    TLoadList list(this);
    if (object) object->Registrate(&list, m_access, nullptr);
    const XERROR r = Write(&list);
    writeText("\n}\n");
    m_lineEnd = 1;
    return m_status ? static_cast<XERROR>(m_status) : r;
}

// Reads one block out of a file, named by a path of labels separated by semicolons; a null path
// reads from the top. A path that is not found stays in the status, and until that is cleared
// further reads end at once.
XERROR TLoader::Extract(const char* path, TLoadData* object)
{
    if (!seek(path)) {
        if (m_status == 0) m_status = 12; // path not found
        return static_cast<XERROR>(m_status);
    }
    // Read from inside the block of the path: its brace ends the read.
    const bool outer = m_inBlock;
    // The block was entered by seek and not by a nested Read, so m_depth does not show it. Without
    // this mark its closing brace would be reported as bad format.
    m_inBlock = path != nullptr;
    const XERROR e = Read(object);
    m_inBlock = outer;
    return e;
}

// Puts the cursor just inside the block named by the path. For "A;B" it finds block A from the top
// and then looks for B only within A. It needs an open file for reading, so a copied loader, which
// has no handle, cannot seek.
bool TLoader::seek(const char* path)
{
    if (m_access != TLOADER_READ || m_handle == -1) return false;
    if (!readAll()) return false;
    if (!path) return true;
    for (const std::string& label : Fields(path, ';'))
        if (!seekLabel(label.c_str())) return false;
    return true;
}

// Searches the current level only: other entries are skipped whole, and the closing brace of the
// enclosing block ends the search.
bool TLoader::seekLabel(const char* wanted)
{
    char want[TLoadItem::LABEL_MAX + 1];
    NormalizeLabel(wanted, want);
    char label[TLoadItem::LABEL_MAX + 1];
    for (;;) {
        while (m_cursor < m_end && IsWhiteSpace(m_block[m_cursor]))
            ++m_cursor;
        if (m_cursor >= m_end) return false;
        const char c = collectLabel(label);
        if (c == 0 || c == '}') return false;
        // The first entry with the label decides. If it is a value and not a block, the search
        // fails even if a block with that label follows.
        if (std::strcmp(label, want) == 0) return c == '{';
        const int r = c == '=' ? Skip('=', ';') : Skip('{', '}');
        if (r != 0) return false;
    }
}

// ---------------------------------------------------------------- numbers

int TLoader::StrToDouble(const char* text, double& out)
{
    // Set first, so that out holds 0 for a null, unreadable or out-of-range text.
    out = 0;
    if (!text) return 0;
    const char* p = text;
    while (*p && IsWhiteSpace(*p))
        ++p;
    // from_chars does not accept a plus sign, so it is passed over here.
    if (*p == '+') ++p;
    const char* end = p + std::strlen(p);
    auto res = std::from_chars(p, end, out);
    if (res.ec == std::errc::invalid_argument) {
        out = 0;
        return 0;
    }
    if (res.ec == std::errc::result_out_of_range) return 0;
    // The number must reach the end or a blank: "1.5x" leaves 1.5 in out but returns 0. Infinity
    // and NaN are parsed but also reported as failures.
    return (*res.ptr == 0 || IsWhiteSpace(*res.ptr)) && std::isfinite(out) ? 1 : 0;
}

// Goes through the unsigned conversion and reinterprets the bits: "-5" becomes 4294967291 and then
// -5, while "3000000000" is accepted and gives -1294967296.
int TLoader::StrToLong(const char* text, int32_t& out)
{
    uint32_t u = 0;
    const int r = StrToDWord(text, u);
    out = static_cast<int32_t>(u);
    return r;
}

int TLoader::StrToDWord(const char* text, uint32_t& out)
{
    // An unsigned 32-bit conversion: a minus sign negates modulo 2^32, and a
    // number beyond 32 bits gives the largest value rather than wrapping.
    out = 0;
    if (!text) return 0;
    const char* p = text;
    while (*p && IsWhiteSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return 0;
    uint64_t value = 0;
    bool beyond = false;
    // After an overflow the digits are still consumed, so that the final check sees what follows
    // the number. "4294967296" thus gives 0xFFFFFFFF and counts as success. Stopping the sum there
    // also keeps it well inside 64 bits.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (!beyond) {
            value = value * 10 + uint64_t(*p - '0');
            beyond = value > 0xFFFFFFFFu;
        }
    if (beyond)
        out = 0xFFFFFFFFu;
    else
        out = negative ? uint32_t(0u - uint32_t(value)) : uint32_t(value);
    // "12a" stores 12 but returns 0.
    return (*p == 0 || IsWhiteSpace(*p)) ? 1 : 0;
}

// Returns 1 only for a text with quotes at both ends, which it removes. Otherwise out still
// receives the text, without a leading quote if there is one, and the result is 0.
int TLoader::StrToStr(const char* text, SV::String& out)
{
    if (!text || text[0] != '"') {
        out = SV::String(text);
        return 0;
    }
    const size_t n = std::strlen(text);
    // The length test keeps a lone quote from serving as both the opening and the closing one,
    // which would make the length negative.
    if (n >= 2 && text[n - 1] == '"') {
        out = SV::String(text + 1, static_cast<uint16_t>(n - 2));
        return 1;
    }
    out = SV::String(text + 1);
    return 0;
}

// ---------------------------------------------------------------- conversions

int TLoader::ReadBoolItem(const char* text, void* var)
{
    if (!var) return 0;
    int32_t v;
    const int r = StrToLong(text, v);
    *static_cast<bool*>(var) = v != 0;
    return r;
}

int TLoader::ReadUCharItem(const char* text, void* var)
{
    if (!var) return 0;
    int32_t v;
    const int r = StrToLong(text, v);
    *static_cast<unsigned char*>(var) = static_cast<unsigned char>(v);
    return r;
}

// An unquoted text is stored but reported as 0, unlike in ReadSzStringItem, which then leaves its
// buffer alone.
int TLoader::ReadStringItem(const char* text, void* var)
{
    if (!var) return 0;
    return StrToStr(text, *static_cast<SV::String*>(var));
}

int TLoader::ReadSzStringItem(const char* text, void* var, size_t capacity)
{
    if (!var || capacity == 0) return 0;
    SV::String s;
    if (!StrToStr(text, s)) return 0;
    // The terminator needs room too: a buffer of 4 takes "abc" but not "abcd".
    if (s.Len() + 1u > capacity) return 0; // does not fit: the buffer keeps its text
    std::memcpy(var, s.GetStr(), s.Len() + 1u);
    return 1;
}

int TLoader::ReadCharItem(const char* text, void* var)
{
    if (!var) return 0;
    SV::String s;
    const int r = StrToStr(text, s);
    // A longer string still stores its first character, yet the result is 0. An empty one is
    // accepted, since WriteCharItem writes the zero character that way.
    if (r) *static_cast<char*>(var) = s.GetChar(0);
    return r && s.Len() <= 1 ? 1 : 0;
}

// The 32-bit value is narrowed without a range check: 40000 is stored as -25536 and still returns
// 1.
int TLoader::ReadShortItem(const char* text, void* var)
{
    if (!var) return 0;
    int32_t v;
    const int r = StrToLong(text, v);
    *static_cast<short*>(var) = static_cast<short>(v);
    return r;
}

int TLoader::ReadWordItem(const char* text, void* var)
{
    if (!var) return 0;
    int32_t v;
    const int r = StrToLong(text, v);
    *static_cast<unsigned short*>(var) = static_cast<unsigned short>(v);
    return r;
}

int TLoader::ReadLongItem(const char* text, void* var)
{
    if (!var) return 0;
    return StrToLong(text, *static_cast<int32_t*>(var));
}

int TLoader::ReadDWordItem(const char* text, void* var)
{
    if (!var) return 0;
    return StrToDWord(text, *static_cast<uint32_t*>(var));
}

int TLoader::ReadFloatItem(const char* text, void* var)
{
    if (!var) return 0;
    double d;
    const int r = StrToDouble(text, d);
    *static_cast<float*>(var) = static_cast<float>(d);
    // A number such as 1e39 fits a double but not a float, so the check is made again after
    // narrowing.
    return r && std::isfinite(static_cast<float>(d)) ? 1 : 0;
}

int TLoader::ReadDoubleItem(const char* text, void* var)
{
    if (!var) return 0;
    return StrToDouble(text, *static_cast<double*>(var));
}

namespace {
// Splits at commas and converts each field by the size of T. The count must be exact, so callers
// leave their variable alone when a field is missing or one too many; the result reflects this
// count.
template <class T> int ReadIntFields(const char* text, T* out, size_t count)
{
    const auto f = Fields(text, ',');
    if (f.size() != count) return 0;
    for (size_t i = 0; i < count; ++i) {
        const SV::String s(f[i].c_str());
        if constexpr (sizeof(T) == 2)
            out[i] = s.ToShort();
        else
            out[i] = s.ToLong();
    }
    return 1;
}
} // namespace

int TLoader::ReadPairItem(const char* text, void* var)
{
    if (!var) return 0;
    short v[2];
    if (!ReadIntFields(text, v, 2)) return 0;
    *static_cast<SV::T_PAIR<short>*>(var) = SV::T_PAIR<short>(v[0], v[1]);
    return 1;
}

int TLoader::ReadLPairItem(const char* text, void* var)
{
    if (!var) return 0;
    int32_t v[2];
    if (!ReadIntFields(text, v, 2)) return 0;
    *static_cast<SV::T_PAIR<int32_t>*>(var) = SV::T_PAIR<int32_t>(v[0], v[1]);
    return 1;
}

// The four fields come in the order in which RectText writes them; a change on one side needs the
// same on the other.
int TLoader::ReadRectangleItem(const char* text, void* var)
{
    if (!var) return 0;
    short v[4];
    if (!ReadIntFields(text, v, 4)) return 0;
    *static_cast<SV::T_RECTANGLE<short>*>(var) = SV::T_RECTANGLE<short>(v[0], v[1], v[2], v[3]);
    return 1;
}

int TLoader::ReadLRectangleItem(const char* text, void* var)
{
    if (!var) return 0;
    int32_t v[4];
    if (!ReadIntFields(text, v, 4)) return 0;
    *static_cast<SV::T_RECTANGLE<int32_t>*>(var) = SV::T_RECTANGLE<int32_t>(v[0], v[1], v[2], v[3]);
    return 1;
}

int TLoader::WriteBoolItem(const char* label, void* var)
{
    if (!var) return 0;
    return writeItem(label, *static_cast<bool*>(var) ? "1" : "0") ? 1 : 0;
}

// to_string takes the byte as a number, so 65 is written as the digits 65 and not as a letter.
int TLoader::WriteUCharItem(const char* label, void* var)
{
    if (!var) return 0;
    return writeItem(label, std::to_string(*static_cast<unsigned char*>(var)).c_str()) ? 1 : 0;
}

// Inner double quotes are stored as single ones, so such a text does not read back exactly as it
// was.
int TLoader::WriteStringItem(const char* label, void* var)
{
    if (!var) return 0;
    const SV::String& s = *static_cast<SV::String*>(var);
    return writeItem(label, Quoted(s.View()).c_str()) ? 1 : 0;
}

int TLoader::WriteSzStringItem(const char* label, void* var, size_t capacity)
{
    if (!var || capacity == 0) return 0;
    const char* s = static_cast<const char*>(var);
    // strnlen stops at the capacity, so a completely filled buffer without a terminator is not
    // read beyond its end.
    return writeItem(label, Quoted(std::string_view(s, strnlen(s, capacity))).c_str()) ? 1 : 0;
}

int TLoader::WriteCharItem(const char* label, void* var)
{
    if (!var) return 0;
    const char c = *static_cast<char*>(var);
    return writeItem(label, Quoted(std::string_view(&c, c ? 1 : 0)).c_str()) ? 1 : 0;
}

int TLoader::WriteShortItem(const char* label, void* var)
{
    if (!var) return 0;
    return writeItem(label, std::to_string(*static_cast<short*>(var)).c_str()) ? 1 : 0;
}

int TLoader::WriteWordItem(const char* label, void* var)
{
    if (!var) return 0;
    return writeItem(label, std::to_string(*static_cast<unsigned short*>(var)).c_str()) ? 1 : 0;
}

int TLoader::WriteLongItem(const char* label, void* var)
{
    if (!var) return 0;
    return writeItem(label, std::to_string(*static_cast<int32_t*>(var)).c_str()) ? 1 : 0;
}

int TLoader::WriteDWordItem(const char* label, void* var)
{
    if (!var) return 0;
    return writeItem(label, std::to_string(*static_cast<uint32_t*>(var)).c_str()) ? 1 : 0;
}

// Formats the float itself instead of a double made from it: 0.1f is written as 0.1 and not as
// 0.10000000149011612. One byte of the buffer is left free for the terminator.
int TLoader::WriteFloatItem(const char* label, void* var)
{
    if (!var) return 0;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf - 1, *static_cast<float*>(var));
    *res.ptr = 0;
    return writeItem(label, buf) ? 1 : 0;
}

int TLoader::WriteDoubleItem(const char* label, void* var)
{
    if (!var) return 0;
    return writeItem(label, FormatDouble(*static_cast<double*>(var)).c_str()) ? 1 : 0;
}

int TLoader::WritePairItem(const char* label, void* var)
{
    if (!var) return 0;
    const auto& p = *static_cast<SV::T_PAIR<short>*>(var);
    return writeItem(label, (std::to_string(p.A()) + "," + std::to_string(p.B())).c_str()) ? 1 : 0;
}

int TLoader::WriteLPairItem(const char* label, void* var)
{
    if (!var) return 0;
    const auto& p = *static_cast<SV::T_PAIR<int32_t>*>(var);
    return writeItem(label, (std::to_string(p.A()) + "," + std::to_string(p.B())).c_str()) ? 1 : 0;
}

namespace {
template <class R> std::string RectText(const R& r)
{
    return std::to_string(r.Left()) + "," + std::to_string(r.Top()) + "," +
           std::to_string(r.Right()) + "," + std::to_string(r.Bottom());
}
} // namespace

int TLoader::WriteRectangleItem(const char* label, void* var)
{
    if (!var) return 0;
    return writeItem(label, RectText(*static_cast<SV::T_RECTANGLE<short>*>(var)).c_str()) ? 1 : 0;
}

int TLoader::WriteLRectangleItem(const char* label, void* var)
{
    if (!var) return 0;
    return writeItem(label, RectText(*static_cast<SV::T_RECTANGLE<int32_t>*>(var)).c_str()) ? 1 : 0;
}

// ---------------------------------------------------------------- registration

TLoadItem* TLoader::Registrate(TLoadItem* item, TLoadData* object)
{
    if (item) item->SetObject(object);
    return item;
}

TLoadItem* TLoader::Registrate(TLoadItem* item, char* buffer, size_t capacity)
{
    // The byte conversion only fills the slot. With a nonzero capacity the item calls
    // ReadSzStringItem or WriteSzStringItem instead, which alone know the size of the buffer.
    if (item)
        item->SetValue(
            this, m_access == TLOADER_READ ? &TLoader::ReadUCharItem : &TLoader::WriteUCharItem,
            buffer, capacity);
    return item;
}

// Fixes the conversion when the variable is registered: the reading one for read access, the
// writing one for any other. A new type needs a Read and a Write method with the given name,
// besides its entry in the list below.
#define TLOADER_REG(T, NAME)                                                                       \
    TLoadItem* TLoader::Registrate(TLoadItem* item, T* p)                                          \
    {                                                                                              \
        if (item)                                                                                  \
            item->SetValue(this,                                                                   \
                           m_access == TLOADER_READ ? &TLoader::Read##NAME##Item                   \
                                                    : &TLoader::Write##NAME##Item,                 \
                           p);                                                                     \
        return item;                                                                               \
    }
TLOADER_REG(bool, Bool)
TLOADER_REG(unsigned char, UChar)
TLOADER_REG(float, Float)
TLOADER_REG(double, Double)
TLOADER_REG(int32_t, Long)
TLOADER_REG(uint32_t, DWord)
TLOADER_REG(short, Short)
TLOADER_REG(unsigned short, Word)
TLOADER_REG(SV::T_PAIR<short>, Pair)
TLOADER_REG(SV::T_PAIR<int32_t>, LPair)
TLOADER_REG(DPair, DPair)
TLOADER_REG(SV::T_RECTANGLE<short>, Rectangle)
TLOADER_REG(SV::T_RECTANGLE<int32_t>, LRectangle)
TLOADER_REG(DRectangle, DRectangle)
TLOADER_REG(SV::String, String)
TLOADER_REG(SV::Color, Color)
TLOADER_REG(SV::Font, Font)
TLOADER_REG(TimeStamp, TimeStamp)
TLOADER_REG(UniqueStamp, UniqueStamp)
#undef TLOADER_REG

TLoadItem* TLoader::RegistrateChar(TLoadItem* item, char* p)
{
    // A single character has its own method because it is stored as a quoted string, whereas an
    // unsigned char registers as a number.
    if (item)
        item->SetValue(
            this, m_access == TLOADER_READ ? &TLoader::ReadCharItem : &TLoader::WriteCharItem, p);
    return item;
}

// ---------------------------------------------------------------- value types

namespace {
int ReadDoubleFields(const char* text, double* out, size_t count)
{
    const auto f = Fields(text, ',');
    if (f.size() != count) return 0;
    int ok = 1;
    // The fields after a bad one are converted as well, so out is filled completely: "1,x" gives 1
    // and 0 with result 0.
    for (size_t i = 0; i < count; ++i)
        ok &= TLoader::StrToDouble(f[i].c_str(), out[i]);
    return ok;
}
} // namespace

int TLoader::ReadDPairItem(const char* text, void* var)
{
    if (!var) return 0;
    double v[2];
    const auto f = Fields(text, ',');
    // The count is checked before anything is stored, since v would be unset otherwise. A bad
    // number, in contrast, is stored as 0 and reported by the result.
    if (f.size() != 2) return 0;
    const int r = ReadDoubleFields(text, v, 2);
    *static_cast<DPair*>(var) = DPair(v[0], v[1]);
    return r;
}

int TLoader::ReadDRectangleItem(const char* text, void* var)
{
    if (!var) return 0;
    double v[4];
    const auto f = Fields(text, ',');
    if (f.size() != 4) return 0;
    const int r = ReadDoubleFields(text, v, 4);
    *static_cast<DRectangle*>(var) = DRectangle(v[0], v[1], v[2], v[3]);
    return r;
}

int TLoader::WriteDPairItem(const char* label, void* var)
{
    if (!var) return 0;
    const DPair& p = *static_cast<DPair*>(var);
    return writeItem(label, (FormatDouble(p.A()) + "," + FormatDouble(p.B())).c_str()) ? 1 : 0;
}

int TLoader::WriteDRectangleItem(const char* label, void* var)
{
    if (!var) return 0;
    const DRectangle& r = *static_cast<DRectangle*>(var);
    const std::string text = FormatDouble(r.Left()) + "," + FormatDouble(r.Top()) + "," +
                             FormatDouble(r.Right()) + "," + FormatDouble(r.Bottom());
    return writeItem(label, text.c_str()) ? 1 : 0;
}

// A colour is written as its name code and channels separated by commas: the
// value scanner drops blanks, so blank-separated fields would run together.
int TLoader::ReadColorItem(const char* text, void* var)
{
    if (!var) return 0;
    const auto f = ListFields(text);
    SV::Color& c = *static_cast<SV::Color*>(var);
    if (f.empty()) return 0;
    // The name code is applied before the field count is checked, so a text with a code alone
    // changes the colour and still returns 0.
    c.ChangeColorName(SV::String(f[0].c_str()).ToUShort());
    if (f.size() != 4) return 0;
    // The channels count only under this name code. For others the text must still have four
    // fields, but the three channel values are not applied.
    if (c.GetColorName() == 29) {
        c.ChangeRed(SV::String(f[1].c_str()).ToUShort());
        c.ChangeGreen(SV::String(f[2].c_str()).ToUShort());
        c.ChangeBlue(SV::String(f[3].c_str()).ToUShort());
    }
    return 1;
}

int TLoader::WriteColorItem(const char* label, void* var)
{
    if (!var) return 0;
    const SV::Color& c = *static_cast<SV::Color*>(var);
    const std::string text = std::to_string(c.GetColorName()) + "," + std::to_string(c.GetRed()) +
                             "," + std::to_string(c.GetGreen()) + "," + std::to_string(c.GetBlue());
    return writeItem(label, text.c_str()) ? 1 : 0;
}

// A font is written as its quoted name (which may hold blanks), then width and
// height separated by commas.
int TLoader::ReadFontItem(const char* text, void* var)
{
    if (!var || !text) return 0;
    std::vector<std::string> f;
    // The name runs to the next quote, so commas and blanks in it do not split it; this works
    // because Quoted leaves no double quote inside.
    if (text[0] == '"') {
        const char* close = std::strchr(text + 1, '"');
        if (!close) return 0;
        f.emplace_back(text + 1, close);
        const char* rest = close + 1;
        // Without this step the rest ",10,12" would start with an empty field, and the height
        // would be taken from the 10.
        if (*rest == ',') ++rest;
        for (auto& s : ListFields(rest))
            f.push_back(s);
    } else {
        f = ListFields(text);
    }
    // Too few fields leave the font unchanged; fields after the third are ignored.
    if (f.size() < 3) return 0;
    SV::Font& font = *static_cast<SV::Font*>(var);
    font.ChangeName(SV::String(f[0].c_str()));
    font.ChangeSize(
        SV::T_SIZE<short>(SV::String(f[1].c_str()).ToShort(), SV::String(f[2].c_str()).ToShort()));
    return 1;
}

int TLoader::WriteFontItem(const char* label, void* var)
{
    if (!var) return 0;
    const SV::Font& font = *static_cast<SV::Font*>(var);
    const auto size = font.GetSize();
    const std::string text = Quoted(font.GetName().View()) + "," + std::to_string(size.Width()) +
                             "," + std::to_string(size.Height());
    return writeItem(label, text.c_str()) ? 1 : 0;
}

// Expects exactly two fields around a slash, as in "3/4"; otherwise the variable keeps its value.
int TLoader::ReadFractionItem(const char* text, void* var)
{
    if (!var) return 0;
    const auto f = Fields(text, '/');
    if (f.size() != 2) return 0;
    *static_cast<SV::Fraction*>(var) =
        SV::Fraction(SV::String(f[0].c_str()).ToLong(), SV::String(f[1].c_str()).ToLong());
    return 1;
}

int TLoader::WriteFractionItem(const char* label, void* var)
{
    if (!var) return 0;
    const SV::Fraction& fr = *static_cast<SV::Fraction*>(var);
    const std::string text =
        std::to_string(fr.GetNumerator()) + "/" + std::to_string(fr.GetDenominator());
    return writeItem(label, text.c_str()) ? 1 : 0;
}

int TLoader::ReadTimeStampItem(const char* text, void* var)
{
    if (!var) return 0;
    // Written in quotes, since the value scanner drops the blank between date
    // and time; an unquoted text is parsed as it stands.
    SV::String unquoted;
    // The result is ignored on purpose, as StrToStr delivers the text with or without quotes.
    StrToStr(text, unquoted);
    *static_cast<TimeStamp*>(var) = TimeUtil::CreateFromString(unquoted.GetStr());
    return 1;
}

int TLoader::WriteTimeStampItem(const char* label, void* var)
{
    if (!var) return 0;
    const SV::String text = TimeUtil::ConvertToISO8601String(*static_cast<TimeStamp*>(var));
    return writeItem(label, ("\"" + text.StdString() + "\"").c_str()) ? 1 : 0;
}

int TLoader::ReadUniqueStampItem(const char*, void*)
{
    return 0; // the text form of a unique stamp is not read
}

// Quoted, so that blanks in the text would survive the value scanner.
int TLoader::WriteUniqueStampItem(const char* label, void* var)
{
    if (!var) return 0;
    const SV::String text = TimeUtil::ConvertToString(*static_cast<UniqueStamp*>(var));
    return writeItem(label, ("\"" + text.StdString() + "\"").c_str()) ? 1 : 0;
}
