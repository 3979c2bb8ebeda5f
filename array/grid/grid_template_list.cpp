#include "array/grid/grid_template_list.h"

#include "base/persist/file_io.h"
#include "platform/win/file_ops.h"

#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char* kNameListLabel = "ArrayTemplates";

bool IsBlank(char c)
{
    return c == 0 || c == 9 || c == 10 || c == 13 || c == 32;
}

// Upper case of the ASCII letters, as labels compare.
char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// The end of an item whose opening character stood before at, read as the
// text format skips an item it does not know: to the matching close
// character outside double quotes (a value counts '=' as opening again);
// npos when the text ends first.
size_t SkipItem(const std::string& text, size_t at, char open, char close)
{
    int depth = 1;
    bool quoted = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == open)
            ++depth;
        else if (!quoted && c == close && --depth == 0)
            return at + 1;
    }
    return std::string::npos;
}

// The byte ranges of the top-level blocks labelled as the name list, found
// as the text format reads the file's top level; false when an item runs
// past the end of the text. A stray '}' ends the top level, as it ends the
// reading.
bool FindNameListBlocks(const std::string& text, std::vector<std::pair<size_t, size_t>>& blocks)
{
    size_t at = 0;
    for (;;) {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        if (at >= text.size()) return true;
        const size_t start = at;
        std::string label;
        char c = 0;
        for (; at < text.size(); ++at) {
            c = text[at];
            if (c == '=' || c == '{' || c == '}') break;
            if (!IsBlank(c)) label += Upper(c);
        }
        if (at >= text.size()) return false;
        ++at;
        if (c == '}') return true;
        const size_t end = c == '=' ? SkipItem(text, at, '=', ';') : SkipItem(text, at, '{', '}');
        if (end == std::string::npos) return false;
        std::string wanted;
        for (const char* p = kNameListLabel; *p; ++p)
            wanted += Upper(*p);
        if (c == '{' && label == wanted) blocks.emplace_back(start, end);
        at = end;
    }
}

// The whole file; false when it exists and cannot be read. A missing file
// reads as empty.
bool ReadWholeFile(const SV::String& path, std::string& text)
{
    text.clear();
    const int handle = openFile(path, XFILE_READ);
    if (handle < 0) return accessFile(path, 0) == XERR_NOTFOUND;
    char piece[65536];
    bool ok = true;
    for (;;) {
        const uint32_t got = readFile(handle, piece, sizeof piece);
        if (got == XFILE_IOERROR) {
            ok = false;
            break;
        }
        if (got == 0) break;
        text.append(piece, got);
    }
    (void)closeFile(handle);
    return ok;
}

bool WriteWholeFile(int handle, const std::string& text)
{
    return text.empty() || writeFile(handle, text.data(), uint32_t(text.size())) == text.size();
}

} // namespace

GridTemplate::~GridTemplate() = default;

void GridTemplate::Registrate(TLoadList* list, int, void*)
{
    list->Registrate("Name", &m_name);
    list->Registrate("Identifier", &m_identifier);
    list->Registrate("File", &m_file);
}

GridTemplateList::~GridTemplateList() = default;

GridTemplateList::Entry GridTemplateList::GetEntry(int i) const
{
    return i >= 0 && i < GetCount() ? m_entries[size_t(i)] : nullptr;
}

GridTemplateList::Entry GridTemplateList::GetEntryWithName(const SV::String& name) const
{
    for (const Entry& e : m_entries)
        if (e && e->GetName() == name) return e;
    return nullptr;
}

void GridTemplateList::InsertEntry(const Entry& entry, int position)
{
    if (!entry) return;
    if (position < 0 || position >= GetCount())
        m_entries.push_back(entry);
    else
        m_entries.insert(m_entries.begin() + position, entry);
}

bool GridTemplateList::RemoveEntry(int position)
{
    if (position < 0 || position >= GetCount()) return false;
    m_entries.erase(m_entries.begin() + position);
    return true;
}

XERROR GridTemplateList::WriteNameList(const SV::String& path)
{
    std::string text;
    if (!ReadWholeFile(path, text)) return XERR_READ;
    std::vector<std::pair<size_t, size_t>> blocks;
    if (!FindNameListBlocks(text, blocks)) return XERR_BADDATA;

    // The block as the text format writes it, through a file of its own.
    std::string block;
    {
        const SV::String scratch = tempFileName(path);
        if (scratch.IsEmpty()) return XERR_OPEN;
        XERROR e = XERR_NONE;
        {
            TLoader writer(scratch.GetStr(), TLOADER_WRITE);
            e = writer.IsOK() ? writer.Write(TLoadList::RegisterLink(
                                                 this, &GridTemplateList::RegistrateNameList),
                                             nullptr)
                              : writer.GetError();
        }
        if (e == XERR_NONE && !ReadWholeFile(scratch, block)) e = XERR_READ;
        (void)killFile(scratch);
        if (e != XERR_NONE) return e;
    }

    std::string out;
    if (blocks.empty()) {
        out = block + text;
    } else {
        // In place of the first block: the new one without its last line
        // end, so the bytes around it stay as they were.
        if (!block.empty() && block.back() == '\n') block.pop_back();
        out = text.substr(0, blocks[0].first) + block;
        for (size_t i = 0; i < blocks.size(); ++i) {
            const size_t from = blocks[i].second;
            const size_t to = i + 1 < blocks.size() ? blocks[i + 1].first : text.size();
            out += text.substr(from, to - from);
        }
    }

    const SV::String temporary = tempFileName(path);
    if (temporary.IsEmpty()) return XERR_OPEN;
    const int handle = createFile(temporary, XFILE_READ | XFILE_WRITE, SV::String(), SV::String());
    if (handle < 0) {
        (void)killFile(temporary);
        return XERR_OPEN;
    }
    bool ok = WriteWholeFile(handle, out);
    ok = closeFile(handle) == XERR_NONE && ok;
    if (!ok) {
        (void)killFile(temporary);
        return XERR_WRITE;
    }
    if (!Win::ReplaceFileA(path.GetStr(), temporary.GetStr(), nullptr, 0, nullptr, nullptr)) {
        (void)killFile(temporary);
        return XERR_WRITE;
    }
    return XERR_NONE;
}

void GridTemplateList::RegistrateNameList(TLoadList* list, int, void*)
{
    list->Registrate("ArrayTemplates",
                     TLoadList::RegisterLink(this, &GridTemplateList::Registrate));
}

void GridTemplateList::Registrate(TLoadList* list, int access, void*)
{
    if (access != TLOADER_READ) {
        for (const Entry& e : m_entries)
            if (e) list->Registrate("Template", e.get());
        return;
    }
    list->Registrate("Template", TLoadList::RegisterLink([this](TLoadList* l, int a, void* d) {
                         auto entry = std::make_shared<GridTemplate>();
                         entry->Registrate(l, a, d);
                         // Kept only when its block was read without error.
                         l->RegistrateNotify([this, entry](TLoader* loader) {
                             if (loader->IsOK()) m_entries.push_back(entry);
                         });
                     }));
}
