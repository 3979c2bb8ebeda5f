#pragma once
// The program's in-memory picture: one memory block laid out as a Windows
// packed device-independent bitmap (a 40-byte bitmap header, for
// 8-bit pictures a colour table of 256 entries, then the pixel lines
// bottom-up, each padded to 4 bytes, and one spare line), so that it is
// painted, put on the clipboard and written to a bitmap file without
// conversion. PackedDIB is a cheap handle: copies share one representation
// by reference count; each handle has its own line cursor. All pixel
// positions are image coordinates with line 0 at the top.

#include "base/persist/xerror.h"
#include "platform/sv/geometry.h"

#include <cstddef>
#include <cstdint>

namespace SV {
class Bitmap;
class OutputDevice;
class Palette;
class String;
class VirtualDevice;
} // namespace SV

class ImpPackedDIB;

class PackedDIB
{
public:
    enum DIBType
    {
        DIB_NONE = 0,
        DIB_RGB24 = 1,  // 3 bytes: blue, green, red
        DIB_PAL8 = 2,   // 1 byte: colour-table index
        DIB_RGB48 = 4,  // three 16-bit samples: blue, green, red
        DIB_GRAY16 = 5, // one 16-bit grey sample
    };
    enum DIBFileFormat
    {
        DIB_FILE_BMP = 0,
        DIB_FILE_GIF = 1, // GIF87a, 8-bit pictures only
    };

    // The base of per-pixel operations: Process gets the address of one
    // pixel and says whether the walk goes on.
    class PixelTool
    {
    public:
        virtual ~PixelTool();
        virtual void Start();
        virtual bool Process(unsigned char* pixel) = 0;
        // Process on count pixels step bytes apart, from the first, until
        // it stops; the number of pixels done. Tools that work on whole
        // lines replace it to spare a call per pixel.
        virtual int32_t ProcessRun(unsigned char* first, int32_t count, std::ptrdiff_t step);
    };
    // A tool that reads its values from an input range, set by the caller
    // before each line; it goes on while the range is not used up.
    class BytePixelTool : public PixelTool
    {
    public:
        void SetInput(const void* from, const void* to)
        {
            m_current = static_cast<const unsigned char*>(from);
            m_end = static_cast<const unsigned char*>(to);
        }
        const unsigned char* GetCurrent() const { return m_current; }

    protected:
        const unsigned char* m_current = nullptr;
        const unsigned char* m_end = nullptr;
    };
    // Red, green, blue bytes into a 24-bit pixel.
    class SetRGB : public BytePixelTool
    {
    public:
        bool Process(unsigned char* pixel) override;
    };

    // No picture.
    PackedDIB();
    // An 8-bit picture whose colour table takes the palette's first 256
    // entries at most (the rest black).
    PackedDIB(const SV::T_SIZE<int32_t>& size, const SV::Palette& palette);
    PackedDIB(const SV::T_SIZE<short>& size, const SV::Palette& palette);
    // A picture of the type (1, 2, 4 or 5; other types give no picture); an
    // 8-bit picture gets the grey ramp.
    PackedDIB(const SV::T_SIZE<int32_t>& size, DIBType type);
    PackedDIB(const SV::T_SIZE<short>& size, DIBType type);
    // The current picture of a virtual device: 24-bit unless the palette is
    // to be used; an 8-bit capture maps every colour to its nearest entry.
    PackedDIB(SV::VirtualDevice& device, const SV::Palette& palette, bool usePalette);
    // The rectangle of the source (inclusive), same type and colour table.
    PackedDIB(const PackedDIB& source, const SV::T_RECTANGLE<int32_t>& rect);
    // Same type and colour table, a new size, zero pixels.
    PackedDIB(const PackedDIB& source, const SV::T_SIZE<int32_t>& size);
    // A 24-bit picture whose blue, green and red bytes are the bytes of the
    // given 8-bit pictures (a null one leaves its channel 0); the size is
    // that of the first given picture.
    PackedDIB(const PackedDIB* blue, const PackedDIB* green, const PackedDIB* red);
    // A picture over a block of this layout that the caller keeps alive and
    // that is trusted to hold the lines its header announces.
    explicit PackedDIB(void* block);
    // The same for a block from outside: refused (no picture) unless its
    // header is sound and size bytes hold the header, the colour table and
    // every line.
    PackedDIB(void* block, uint32_t size);
    PackedDIB(const PackedDIB& other);
    PackedDIB& operator=(const PackedDIB& other);
    ~PackedDIB();

    bool isValid() const;
    DIBType GetDIBType() const;
    int32_t Width() const;
    int32_t Height() const;
    uint16_t BitsPerPixel() const;
    int BytesPerPixel() const;
    // Bytes from one line to the next.
    uint32_t GetStride() const;
    SV::T_RECTANGLE<int32_t> getRect() const;
    SV::T_SIZE<int32_t> getSize() const;
    // 256 colours of an 8-bit picture; an empty palette otherwise.
    SV::Palette GetColorTable() const;
    // The header (followed by the colour table) for the window system's DIB
    // calls; null without a picture.
    static const void* GetDIBitmapInfo(const PackedDIB& dib);
    // A copy of header, colour table and pixels, allocated with malloc and
    // owned by the caller (free); null on failure.
    static void* CreatehDIB(const PackedDIB& dib);
    // The bytes of header, colour table and pixels (without the spare line).
    uint32_t GetBlockSize() const;

    // Millimetres per pixel (0 when not set); stored as pixels per metre.
    double XResolution() const;
    double YResolution() const;
    void SetResolution(double x, double y);

    // First byte of image line y (0 at the top).
    unsigned char* getLine(int32_t y) const;
    // The line cursor: each returns the new line pointer; nextLine at the
    // bottom line and prevLine at line 0 give null and keep the cursor.
    unsigned char* firstLine();
    unsigned char* lastLine();
    unsigned char* gotoLine(int32_t y);
    unsigned char* stepLine(int32_t n);
    unsigned char* nextLine();
    unsigned char* prevLine();
    int32_t GetCurrentLine() const { return m_line; }

    // Copies one line of pixels into lines y .. y + count - 1.
    void SetLine(int32_t y, const void* data, int32_t count = 1);
    // data holds one pixel per line, top line first, each pixel's bytes in
    // the reverse of the picture's order (red, green, blue for 24 bits; the
    // high byte first for 16 bits); written into columns x .. x + count - 1.
    void SetColumn(int32_t x, const void* data, int32_t count = 1);
    // 24-bit pictures: the tool on (x, y) and the pixels to its right (or
    // below it) until it stops or the line (column) ends.
    void ProcessPixelLine(int32_t x, int32_t y, PixelTool& tool);
    void ProcessPixelColumn(int32_t x, int32_t y, PixelTool& tool);
    // The tool on every pixel, lines from the top, pixels from the left.
    void ProcessDIB(PixelTool& tool);

    // 8 and 16 bits: every sample complemented; 24 and 48 bits: lightness
    // inverted, hue kept.
    void Invert();
    bool shiftRightData(short bits);
    // Moves the pixels dx to the right and dy down as one byte stream; the
    // bytes left uncovered keep their values.
    void ScrollBy(int32_t dx, int32_t dy);
    // Copies a rectangle of a source with the same bit count to a point.
    void Copy(const PackedDIB& source, const SV::T_POINT<int32_t>& point,
              const SV::T_RECTANGLE<int32_t>& rect);

    // Stretch-blits through the device's raster operation; false without a
    // picture, a drawing surface, or when the blit fails.
    bool paint(SV::OutputDevice& device, const SV::T_POINT<short>& point) const;
    bool paint(SV::OutputDevice& device, const SV::T_RECTANGLE<short>& dest) const;
    // The source's top is counted from the bottom line, as the window
    // system's stretch-blit of bottom-up pictures does; the device's clip
    // region is removed first.
    bool paint(SV::OutputDevice& device, const SV::T_RECTANGLE<short>& dest,
               const SV::T_RECTANGLE<short>& source) const;
    // Hands a copy of the picture to the bitmap (16- and 48-bit pictures as
    // 24 bits of their high bytes); nothing when memory cannot be had.
    void SetBitmapBits(SV::Bitmap& bitmap) const;
    bool CopyToClipboard() const;
    XERROR WriteToFile(const SV::String& path, DIBFileFormat format) const;

private:
    void adopt(ImpPackedDIB* rep);
    void release();

    ImpPackedDIB* m_rep = nullptr;
    int32_t m_line = 0;
    unsigned char* m_linePtr = nullptr;
};
