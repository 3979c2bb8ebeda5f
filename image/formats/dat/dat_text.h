#pragma once
// The line interfaces through which the DAT text of a Duerr image is read
// and written, and their forms on a file handle.

#include "platform/sv/sv_string.h"

class DatReader
{
public:
    virtual ~DatReader();
    // The next line as key and value (blanks at both ends removed; a line
    // without "=" has an empty value); false at the end of the text.
    virtual bool ReadEntry(SV::String& key, SV::String& value) = 0;
};

class DatWriter
{
public:
    virtual ~DatWriter();
    // One line and a line feed; true when every byte was written.
    virtual bool WriteLine(const SV::String& line) = 0;
};

// Lines of at most 199 characters (the rest of a longer line is the next
// line), ended by a line feed, a carriage return or both.
class DatFileReader : public DatReader
{
public:
    explicit DatFileReader(int handle) : m_handle(handle) {}
    bool ReadEntry(SV::String& key, SV::String& value) override;

private:
    int m_handle;
};

class DatFileWriter : public DatWriter
{
public:
    explicit DatFileWriter(int handle) : m_handle(handle) {}
    bool WriteLine(const SV::String& line) override;

private:
    int m_handle;
};
