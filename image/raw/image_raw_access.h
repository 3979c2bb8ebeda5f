#pragma once
// Access paths to image lines. Every algorithm that touches pixels gets one
// line at a time as raw bytes (width x bytes per pixel, pixels in file
// order, no padding) from an ImageRawAccess: the whole image in memory
// (MemoryAccess), the lines of a packed bitmap (DIBAccess), a rectangle of
// another access (AreaAccess), a turned or mirrored view of another access
// (RotOpAccess), or the line cache over an image file (CachedAccess, in
// cached_access.h).
//
// End-of-line contract: a line pointer holds exactly getLineSize() bytes.
// It stays valid until the next getLine of the same access for the kinds
// that build lines in a buffer (RotOpAccess with operations 2 to 7) and
// until the line is evicted for the cache; for memory and bitmaps as long as
// the access lives.

#include "framework/extension/smart_loadable.h"
#include "platform/sv/geometry.h"

#include <cstdint>
#include <memory>

class ImageFileAccess;
class PackedDIB;

class ImageRawAccess
{
public:
    // One block of bytes, freed with the object (image/raw/image_memory.h:
    // large blocks with huge pages, those of freed images kept for the
    // next).
    class ByteMemory
    {
    public:
        ByteMemory() = default;
        ~ByteMemory() { Free(); }
        ByteMemory(const ByteMemory&) = delete;
        ByteMemory& operator=(const ByteMemory&) = delete;
        // Zero-filled; false when the memory cannot be had.
        bool Allocate(size_t size);
        operator unsigned char*() const { return m_bytes; }
        unsigned char* get() const { return m_bytes; }

    private:
        void Free();
        unsigned char* m_bytes = nullptr;
        size_t m_size = 0; // the block's capacity
    };

    ImageRawAccess(int bytesPerPixel, int32_t width, int32_t height, bool inMemory,
                   ImageFileAccess* file);
    virtual ~ImageRawAccess();
    ImageRawAccess(const ImageRawAccess&) = delete;
    ImageRawAccess& operator=(const ImageRawAccess&) = delete;

    // Line y (0 at the top), null when it cannot be had.
    virtual const void* getLine(int32_t y) const = 0;
    virtual void setLine(int32_t y, const void* line) = 0;
    // Line-size bytes of line y into the buffer; false when it cannot be had.
    virtual bool copyLine(int32_t y, void* buffer) const;
    // Pixel x of every line, top line first; false when a line cannot be had.
    virtual bool copyColumn(int32_t x, void* buffer) const;
    virtual bool shiftRightData(short bits);
    virtual bool valid() const;
    // Prepares a run over every step-th line from first to last.
    virtual bool rehash(int step, int32_t first, int32_t last);
    virtual int32_t getFreeLines() const;
    // Line y for writing in place (line-size bytes), for the kinds that hold
    // their lines as bytes of their own (memory, bitmaps); null for the
    // others and outside the image. What is written there is the line.
    virtual unsigned char* lineForWriting(int32_t y);
    // Line y where it is at hand without reading or making anything (a line
    // the cache holds); null otherwise. For looking ahead: it changes nothing
    // the access holds.
    virtual const void* peekLine(int32_t y) const;

    int getBytesPerPixel() const { return m_bytesPerPixel; }
    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    uint32_t getLineSize() const { return m_lineSize; }
    SV::T_SIZE<int32_t> getSize() const { return SV::T_SIZE<int32_t>(m_width, m_height); }
    bool inMemory() const { return m_inMemory; }
    const SmartLoadableFromLibrary<ImageFileAccess>& GetFileAccess() const { return m_fileAccess; }
    void SetFileAccess(const SmartLoadableFromLibrary<ImageFileAccess>& access);
    // Reverses the order of the pixels in size bytes; the bytes inside a
    // pixel keep their order.
    void reverseBuffer(unsigned char* buffer, uint32_t size) const;

protected:
    int m_bytesPerPixel;
    int32_t m_width;
    int32_t m_height;
    uint32_t m_lineSize;
    bool m_inMemory;
    SmartLoadableFromLibrary<ImageFileAccess> m_fileAccess;
};

// The whole image in one heap block.
class MemoryAccess : public ImageRawAccess
{
public:
    MemoryAccess(int bytesPerPixel, int32_t width, int32_t height, ImageFileAccess* file);

    const void* getLine(int32_t y) const override;
    void setLine(int32_t y, const void* line) override;
    unsigned char* lineForWriting(int32_t y) override;
    // Every sample shifted right, for 1 or 2 bytes per pixel.
    bool shiftRightData(short bits) override;
    bool valid() const override;

private:
    ByteMemory m_block;
};

// The lines of a packed bitmap (top line 0).
class DIBAccess : public ImageRawAccess
{
public:
    DIBAccess(PackedDIB& dib, ImageFileAccess* file);
    ~DIBAccess() override;

    const void* getLine(int32_t y) const override;
    void setLine(int32_t y, const void* line) override;
    unsigned char* lineForWriting(int32_t y) override;
    bool shiftRightData(short bits) override;
    bool valid() const override;

private:
    std::unique_ptr<PackedDIB> m_dib;
};

// A rectangle (both edges included) of another access, which must outlive
// it. The rectangle is clipped to the source.
class AreaAccess : public ImageRawAccess
{
public:
    AreaAccess(ImageRawAccess& source, const SV::T_RECTANGLE<int32_t>& rect);

    const void* getLine(int32_t y) const override;
    // The source line with this line laid over the area's part.
    void setLine(int32_t y, const void* line) override;
    bool copyLine(int32_t y, void* buffer) const override;
    bool valid() const override;

private:
    ImageRawAccess* m_source;
    ByteMemory m_buffer;
    uint32_t m_xOffset = 0; // bytes
    int32_t m_yOffset = 0;
};

// The source turned clockwise by operation / 2 quarter turns and mirrored
// top to bottom after turning when the operation is odd. Operations 2, 3, 6
// and 7 exchange width and height; their lines are source columns, made a
// band of columns at a time from one pass over the source rows, turned in
// tiles that stay in the processor's cache, so that a whole pass costs one
// read of the source per band rather than one per line. The source must
// outlive the access.
class RotOpAccess : public ImageRawAccess
{
public:
    RotOpAccess(int bytesPerPixel, const ImageRawAccess& source, short operation);

    const void* getLine(int32_t y) const override;
    // Does nothing: the view is read-only.
    void setLine(int32_t y, const void* line) override;
    bool valid() const override;

    // Every line of the view into the target (of the view's size and pixel
    // size): turned tile by tile straight into the target's lines where it
    // holds them in memory, else line by line through setLine. False when a
    // source line cannot be had or the target does not fit.
    bool copyTo(ImageRawAccess& target) const;

    short GetOperation() const { return m_operation; }

private:
    bool makeBand() const;
    bool buildBand(int32_t first) const;
    // Turned lines first .. first + n - 1 into the given line buffers.
    bool turnLines(int32_t first, int32_t n, unsigned char* const* lines) const;

    const ImageRawAccess* m_source;
    short m_operation;
    ByteMemory m_buffer;
    // Columns of the band, each one result line; made on first use.
    mutable std::unique_ptr<unsigned char[]> m_band;
    mutable int32_t m_bandLines = 0;
    mutable int32_t m_bandFirst = -1;
};
