#pragma once
// One image directory of a TIFF file, read through a libtiff handle of its
// own on the file's handle: the header fields, the six text tags, the
// parameter list kept in the image description (signed lists are verified)
// and the pixel scale of converted measurement images. The file access
// (TIFFFileAccess) hands these objects to the image library as its images.

#include "image/access/image_file_access.h"

#include <cstdint>
#include <vector>

struct tiff;

class TIFFImageAccess : public ImageFileAccess
{
public:
    enum TEXT
    {
        TEXT_DATETIME = 0,
        TEXT_SOFTWARE = 1,
        TEXT_ARTIST = 2,
        TEXT_MODEL = 3,
        TEXT_MAKE = 4,
        TEXT_DESCRIPTION = 5,
        TEXT_COUNT = 6
    };
    // The TIFF tag of each text, in index order.
    static const uint32_t kTextTags[TEXT_COUNT];

    // An image on the file and header of its file access (library, header
    // and file information shared), with a libtiff handle of its own opened
    // on the file without reading a directory. Not valid when the handle
    // could not be opened.
    explicit TIFFImageAccess(const ImageFileAccess& file);
    // Same directory, a handle of its own.
    TIFFImageAccess(const TIFFImageAccess& other);

    bool IsValid() const override;
    XERROR Close(bool discard) override;
    void AddProperties(PropertyList& list, PROPERTY kind) const override;
    short BuildActivityTable(SmartActivityLookUp& table, short type) override;
    SV::String GetActivityUnit(short type) const override;

    // Reads the directory at the file offset into the header; the offset of
    // the next directory (0 at the end) goes to next. 0, 18 for a directory
    // that cannot be read or is not supported (with its message), 9 when
    // the file cannot be read.
    XERROR ReadDirectory(uint64_t offset, uint64_t& next);
    // Fills the empty text tags from another image's.
    void SetTiffProperties(const SV::String* texts);
    void SetMultiImageChannel(short index, short count);

    double GetPixelScale() const { return m_pixelScale; }
    const SV::String* GetTiffProperties() const { return m_texts; }
    const PropertyList& GetFormatProperties() const { return GetPropertyList(); }
    uint16_t GetValueMask() const { return m_valueMask; }

protected:
    ~TIFFImageAccess() override;
    XERROR readLine(int32_t line, void* buffer) override;
    // Images of a file are read only: 10.
    XERROR writeLine(const void* buffer) override;

private:
    XERROR readTiffDir();
    void deriveProperties();
    void closeHandle();
    // One line of a colour image stored in separate planes, its samples
    // put side by side as the image line holds them.
    XERROR readSeparateLine(int32_t line, void* buffer);
    // Tiled images: the tile size is taken when its lines hold whole
    // pixels and a band of tiles fits in memory, else the refusal's text.
    SV::String checkTiles(uint16_t samples);
    // One line of a tiled image from the band of tiles it lies in, which is
    // decoded into m_bandLines when the line is in another band.
    XERROR readTiledLine(int32_t line, void* buffer);

    struct tiff* m_tiff = nullptr;
    int m_handle = -1; // the file handle m_tiff reads through; -1 while closed
    uint64_t m_offset = 0;
    SV::String m_texts[TEXT_COUNT];
    uint16_t m_valueMask = 255;
    double m_pixelScale = 0;
    // Separate planes (PlanarConfiguration 2): each further plane is read
    // through a libtiff handle of its own, so that every handle reads its
    // plane's strips in order; the bytes of one plane's line.
    bool m_separate = false;
    std::vector<struct tiff*> m_planes;
    std::vector<unsigned char> m_planeLine;
    // The page's PageName, the channel's title when not empty.
    SV::String m_pageName;
    // Tiles (0 for strips): their size, the band of tiles decoded (-1:
    // none), its lines as the image holds them, one tile's bytes.
    uint32_t m_tileWidth = 0;
    uint32_t m_tileHeight = 0;
    int32_t m_band = -1;
    std::vector<unsigned char> m_bandLines;
    std::vector<unsigned char> m_tile;
};

// Shows the plug-in's message box over the application window ("TIFF
// Error"); the tests answer it through the dialog test hook.
void ShowTiffError(const SV::String& text);
// The same for a file, which is noted as told: the error message of the
// refusal that follows does not say it again.
void ShowTiffError(const SV::String& text, const SV::String& file);
