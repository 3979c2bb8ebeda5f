#pragma once
// SV::Config: a Windows-style ini file ("[Group]" lines, "key=value" lines).
// Group and key names match without regard to case (Windows-1252 table)
// and without blanks at either end, whether they are written or looked
// for, as the file reads them back;
// the file's order, blank lines and comments (';' or '#') are kept, and
// names keep the spelling they were first written with.
//
// Every change is written through at once: the whole file is written beside
// the old one, flushed and renamed over it, so the name always holds a
// complete file. A missing file reads as empty and is made (with its
// folder) on the first write. Before every access the object looks whether
// the file changed on disk (inode, size, modification time) and reads it
// again, so several Config objects on one path (in this process or another)
// see each other's writes.

#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

namespace SV {

class Config
{
public:
    // The program's default settings file: <settings folder>/<program>.ini.
    Config();
    explicit Config(const String& fileName);
    ~Config();
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    const String& GetPathName() const;
    // The default settings file's path.
    static String GetDefaultName();

    // The group that the key operations use; it need not exist yet ("" is
    // the part of the file before the first group line). GetGroup gives the
    // name as the file holds it: without blanks at either end, line breaks
    // as blanks.
    void SetGroup(const String& group);
    const String& GetGroup() const;
    // Groups of the file in file order (the part before the first group line
    // is not counted).
    uint16_t GetGroupCount() const;
    String GetGroupName(uint16_t index) const;
    // Removes the group with all its lines; false when the file could not be
    // written.
    bool DeleteGroup(const String& group);

    // Keys of the current group in file order.
    uint16_t GetKeyCount() const;
    String GetKeyName(uint16_t index) const;
    // The value of the index-th key; empty past the end.
    String ReadKey(uint16_t index) const;
    String ReadKey(const String& key) const;
    String ReadKey(const String& key, const String& defaultValue) const;
    // Sets the key in the current group (created at the end of the group, the
    // group at the end of the file) and writes the file. Line breaks in the
    // value become blanks (a value is one line). False when the file could
    // not be written; the value is then not kept.
    bool WriteKey(const String& key, const String& value);
    bool DeleteKey(const String& key);

private:
    struct Data;
    std::unique_ptr<Data> d;
};

} // namespace SV
