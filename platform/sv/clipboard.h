#pragma once
// SV::Clipboard and SV::Exchange: the system clipboard with numbered
// formats. Texts, bitmaps and metafiles have fixed formats; any other format
// is registered by name and travels as the MIME type
// "application/x-vexa-<name>". Copying adds a format to what the clipboard
// holds since the last Clear, so one copy can offer several formats.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sv/exchange_format.h"
#include "platform/sv/sv_string.h"

namespace SV {

class Bitmap;
class GDIMetaFile;

class Exchange
{
public:
    // The format number of a name; the same name always gives the same
    // number within the process. An empty name gives 0.
    static uint32_t RegisterFormatName(const String& name);
    // The name of a registered format (empty for others).
    static String GetFormatName(uint32_t format);
    // The MIME type a format travels as (empty for an unknown number).
    static String GetMimeType(uint32_t format);
};

class Clipboard
{
public:
    static bool Clear();
    static bool HasFormat(uint32_t format);
    static uint16_t GetFormatCount();
    static uint32_t GetFormat(uint16_t index);

    static bool CopyString(const String& text);
    static String PasteString();
    // The same for a Windows-1252 text of any length (a String holds at
    // most STRING_MAXLEN characters).
    static bool CopyText(std::string_view text);
    static std::string PasteText();
    static bool CopyBitmap(const Bitmap& bitmap);
    static Bitmap PasteBitmap();
    // The enhanced and the 16-bit metafile, and a PNG picture of it.
    static bool CopyGDIMetaFile(const GDIMetaFile& metaFile);
    // The bytes of the 16-bit metafile form on the clipboard (empty without).
    static std::vector<uint8_t> PasteWMFData();
    static std::vector<uint8_t> PasteEMFData();
    // Bytes of any format (FORMAT_PRIVATE or a registered one).
    static bool CopyData(const void* data, uint32_t size, uint32_t format);
    static std::vector<uint8_t> PasteData(uint32_t format);
    static uint32_t GetDataSize(uint32_t format);
    // File names (FORMAT_FILE), each a path in the host's style.
    static bool CopyFiles(const std::vector<String>& paths);
    static std::vector<String> PasteFiles();
};

} // namespace SV
