// Arbitrary bytes read as a QRL parameter file: the format name the format
// list looks for, then the whole reader (signature, check sum, variables)
// and the value decoding of every entry. Damaged text must end with an error
// code or a cleared flag, never a crash or a read past a buffer.
#include "base/persist/file_io.h"
#include "fuzz/fuzz_input.h"
#include "image/access/image_file_access.h"
#include "platform/sv/dir_entry.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Reads a QRL file the way a plug-in whose parameter file is QRL does.
class QrlProbe : public ImageFileAccess
{
public:
    explicit QrlProbe(const std::string& path)
    {
        GetFileInfo().SetFlags(ImageFileInfo::HAS_PARAMETER_FILE);
        GetFileInfo().SetParameterFileName(SV::String(std::string_view(path)));
        GetFileInfo().SetImageFileName(SV::String(std::string_view(path)));
    }
    void Probe()
    {
        if (Open(SV::DirEntry(GetFileName()), XFILE_READ, false) != XERR_NONE) return;
        const int handle = GetFileInfo().GetParameterFileHandle();
        (void)readQRL(handle);
        // Every entry's value through the decoder.
        SeekOK(handle, 0);
        char buffer[256];
        while (!endOfFile(handle)) {
            char* line = getQRLEntry(handle, buffer, sizeof buffer);
            if (char* eq = std::strchr(line, '=')) {
                std::string copy = eq + 1;
                decodeQRLString(copy.data(), true);
                copy = eq + 1;
                decodeQRLString(copy.data(), false);
            }
        }
        PropertyList list;
        AddProperties(list, PROPERTY_RECORD);
        (void)Close(false);
    }

protected:
    XERROR readLine(int32_t, void*) override { return XERR_READ; }
    XERROR writeLine(const void*) override { return XERR_WRITE; }
};

std::string TempPath()
{
    return FuzzInputPath("qrl_reader_fuzz", ".qrl");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = TempPath();
    if (!WriteFuzzInput(path, data, size)) return 0;
    {
        XERROR e = XERR_NONE;
        // No formats are registered: the name is found and refused.
        ImageFileAccess::MakeQRL(SV::String(std::string_view(path)), &e);
        SmartImageFileAccess probe(new QrlProbe(path));
        static_cast<QrlProbe*>(probe.get())->Probe();
    }
    std::remove(path.c_str());
    return 0;
}
