/*
 * Reads and writes JPEG files line by line through libjpeg, with source and destination managers
 * that work on the program's file handles. Open builds a JpgState holding either a decompressor or
 * a compressor, readLine and writeLine move pixels through its single line buffer, and Close
 * finishes a complete file and frees the state. Decoding runs forward only, so a request for an
 * earlier line starts again at the top of the file. WriteDIB goes through the whole write path for
 * one bitmap. Fatal libjpeg errors come back by longjmp and leave the helpers as plain error
 * codes.
 */
#include "image/formats/jpeg/jpg_file_access.h"

#include "base/persist/file_io.h"
#include "base/time_util.h"
#include "image/bitmap/packed_dib.h"
#include "platform/sv/color.h"
#include "platform/sv/dir_entry.h"
#include "platform/sv/msgbox.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

// Every routine here that calls libjpeg sets the jump point of the access's
// error manager first; a fatal libjpeg error shows its box and jumps back
// there. Those routines keep only plain C values in their frames (nothing
// with a destructor lives across setjmp), and the libjpeg objects stay
// valid for Close to destroy.

namespace {

constexpr size_t kIoBufferSize = 4096;
// Most memory one libjpeg object may take (progressive files hold the
// whole image's coefficients); beyond it libjpeg fails instead of
// allocating.
constexpr long kMaxMemory = 1L << 30;

// libjpeg's message codes raised by the managers.
constexpr int kErrEmptyInput = 43;     // "Empty input file"
constexpr int kErrFileWrite = 38;      // "Output file write error --- out of disk space?"
constexpr int kWarnPrematureEnd = 123; // "Premature end of JPEG file"

// The libjpeg part must stay the first member: ErrorExit gets only a pointer to it and casts that
// back to JpgError to find the jump point.
struct JpgError
{
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// As with JpgError, pub has to come first, since the callbacks cast cinfo->src back to this type.
struct JpgSource
{
    jpeg_source_mgr pub;
    int handle;
    bool started; // something was read since the last rewind
    JOCTET buffer[kIoBufferSize];
};

// WriteOut and the other callbacks cast cinfo->dest to this type, so pub stays first here too.
struct JpgDest
{
    jpeg_destination_mgr pub;
    int handle;
    JOCTET buffer[kIoBufferSize];
};

} // namespace

// Both libjpeg objects share the one error manager. They hold pointers into this struct (err, src,
// dest), so it must not be moved or copied once they are created.
struct JpgState
{
    JpgError error;
    jpeg_decompress_struct decompress;
    jpeg_compress_struct compress;
    // Set only after the matching create call has succeeded; DestroyObjects relies on these two
    // flags to know what exists.
    bool hasDecompress;
    bool hasCompress;
    JpgSource source;
    JpgDest dest;
    // Belongs to libjpeg's image pool, not to this struct: it goes away with an abort or destroy,
    // and is null whenever there is no usable buffer.
    JSAMPLE* line;
    uint32_t lineSize;
    // Index of the line now held in the buffer while reading, -1 before the first one.
    int32_t lastLine;
};

namespace {

void ShowBox(const char* title, const char* text)
{
    SV::MessBox box(nullptr, SV::WB_OK, title, text);
    box.Execute();
}

void OutputMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    ShowBox("JPG Message", text);
}

// libjpeg requires that this handler does not return. The jump lands in whichever helper set the
// jump point last, so that helper must still be running.
[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    ShowBox("Fatal JPEG Error", text);
    std::longjmp(reinterpret_cast<JpgError*>(cinfo->err)->jump, 1);
}

// ---- input manager over a file handle ----

void InitSource(j_decompress_ptr) {}

// Returns TRUE in every case, so libjpeg does not see a suspended source. It leaves at least two
// bytes in the buffer unless the error exit is taken.
boolean FillInput(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<JpgSource*>(cinfo->src);
    uint32_t n = readFile(src->handle, src->buffer, kIoBufferSize);
    // A failed read is treated like the end of the file.
    if (n == XFILE_IOERROR) n = 0;
    if (n == 0) {
        // Nothing read since the rewind means an empty file, which is fatal. Later on, missing
        // data is only a warning.
        if (!src->started) {
            cinfo->err->msg_code = kErrEmptyInput;
            (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
        }
        cinfo->err->msg_code = kWarnPrematureEnd;
        (*cinfo->err->emit_message)(reinterpret_cast<j_common_ptr>(cinfo), -1);
        // A made-up end-of-image marker lets libjpeg finish a truncated file with the data it
        // already has, instead of asking for more forever.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->started = true;
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count)
{
    auto* src = reinterpret_cast<JpgSource*>(cinfo->src);
    if (count <= 0) return;
    // Skipping 10000 bytes with 4000 buffered uses those up, refills with 4096, uses these too,
    // refills again and steps over the last 1904. Past the end of the file the loop still ends,
    // because each refill delivers the two marker bytes.
    while (count > long(src->pub.bytes_in_buffer)) {
        count -= long(src->pub.bytes_in_buffer);
        FillInput(cinfo);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

// An empty buffer makes libjpeg call FillInput for its next byte, so old data from before the seek
// is not used. Clearing started makes an empty read fatal again.
void RewindSource(JpgSource* src)
{
    seekFile(src->handle, 0, 0);
    src->started = false;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
}

void AttachSource(JpgState* s, int handle)
{
    JpgSource* src = &s->source;
    src->pub.init_source = InitSource;
    src->pub.fill_input_buffer = FillInput;
    src->pub.skip_input_data = SkipInput;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = TermSource;
    src->handle = handle;
    RewindSource(src);
    s->decompress.src = &src->pub;
}

// ---- output manager over a file handle ----

void InitDest(j_compress_ptr cinfo)
{
    auto* dst = reinterpret_cast<JpgDest*>(cinfo->dest);
    dst->pub.next_output_byte = dst->buffer;
    dst->pub.free_in_buffer = kIoBufferSize;
}

void WriteOut(j_compress_ptr cinfo, size_t count)
{
    auto* dst = reinterpret_cast<JpgDest*>(cinfo->dest);
    // A short write counts as a failure as well. The error exit does not return, so callers may go
    // on as if all bytes were written.
    if (count && writeFile(dst->handle, dst->buffer, uint32_t(count)) != count) {
        cinfo->err->msg_code = kErrFileWrite;
        (*cinfo->err->error_exit)(reinterpret_cast<j_common_ptr>(cinfo));
    }
}

boolean EmptyOutput(j_compress_ptr cinfo)
{
    auto* dst = reinterpret_cast<JpgDest*>(cinfo->dest);
    // The full buffer size is written without looking at free_in_buffer, because libjpeg calls
    // this when the buffer is full and does not promise that the counter is current.
    WriteOut(cinfo, kIoBufferSize);
    dst->pub.next_output_byte = dst->buffer;
    dst->pub.free_in_buffer = kIoBufferSize;
    return TRUE;
}

void TermDest(j_compress_ptr cinfo)
{
    auto* dst = reinterpret_cast<JpgDest*>(cinfo->dest);
    // Writes only the filled part: with 3000 of the 4096 bytes still free, 1096 go out.
    WriteOut(cinfo, kIoBufferSize - dst->pub.free_in_buffer);
    dst->pub.free_in_buffer = kIoBufferSize;
}

void AttachDest(JpgState* s, int handle)
{
    JpgDest* dst = &s->dest;
    dst->pub.init_destination = InitDest;
    dst->pub.empty_output_buffer = EmptyOutput;
    dst->pub.term_destination = TermDest;
    dst->handle = handle;
    s->compress.dest = &dst->pub;
}

// ---- libjpeg calls, each behind its own jump point ----

JpgState* NewState()
{
    auto* s = new (std::nothrow) JpgState;
    if (!s) return nullptr;
    // Clearing everything gives null pointers and false flags, so DestroyObjects can run at any
    // later point. It also means that JpgState may hold only plain data, nothing with a
    // constructor.
    std::memset(static_cast<void*>(s), 0, sizeof *s);
    jpeg_std_error(&s->error.pub);
    s->error.pub.error_exit = ErrorExit;
    s->error.pub.output_message = OutputMessage;
    s->lastLine = -1;
    return s;
}

// 0, or 37 when the object cannot be made.
int CreateDecompress(JpgState* s, int handle)
{
    if (setjmp(s->error.jump)) return XERR_MEMORY;
    // The error manager must be in place before the create call, which already reports its own
    // failures through it.
    s->decompress.err = &s->error.pub;
    jpeg_create_decompress(&s->decompress);
    s->hasDecompress = true;
    // The memory manager exists only after creation, so the limit cannot be set earlier.
    s->decompress.mem->max_memory_to_use = kMaxMemory;
    AttachSource(s, handle);
    return 0;
}

int CreateCompress(JpgState* s, int handle)
{
    if (setjmp(s->error.jump)) return XERR_MEMORY;
    s->compress.err = &s->error.pub;
    jpeg_create_compress(&s->compress);
    s->hasCompress = true;
    s->compress.mem->max_memory_to_use = kMaxMemory;
    AttachDest(s, handle);
    return 0;
}

// Header read and decompression started from the start of the file, the
// line buffer allocated from the image pool; 0, or 18 after a fatal error.
int StartDecompress(JpgState* s)
{
    if (setjmp(s->error.jump)) {
        s->line = nullptr;
        return XERR_BADFORMAT;
    }
    j_decompress_ptr d = &s->decompress;
    // TRUE makes a file that holds only tables and no image a fatal error.
    jpeg_read_header(d, TRUE);
    jpeg_start_decompress(d);
    s->lastLine = -1;
    s->lineSize = uint32_t(d->output_width) * uint32_t(d->output_components);
    s->line = static_cast<JSAMPLE*>(
        (*d->mem->alloc_large)(reinterpret_cast<j_common_ptr>(d), JPOOL_IMAGE, s->lineSize));
    return 0;
}

// Decoding restarted at the start of the file (the abort releases the
// image pool with the line buffer); 0 or 9.
int RestartDecompress(JpgState* s)
{
    if (setjmp(s->error.jump)) {
        s->line = nullptr;
        return XERR_READ;
    }
    // The abort keeps the object and its source manager, so only the image has to be set up again.
    jpeg_abort_decompress(&s->decompress);
    s->line = nullptr;
    RewindSource(&s->source);
    // StartDecompress replaces the jump point set above with its own, so no libjpeg call may
    // follow it in this function.
    return StartDecompress(s) ? XERR_READ : 0;
}

// Lines up to and including line decoded, the last one kept; 0 or 9.
int DecodeTo(JpgState* s, int32_t line)
{
    if (setjmp(s->error.jump)) return XERR_READ;
    j_decompress_ptr d = &s->decompress;
    // Lines in between are decoded into the same buffer and overwritten: with lastLine at 4, a
    // request for 7 decodes 5, 6 and 7. If line is already reached, nothing happens, so readLine
    // restarts first when it needs an earlier one.
    while (s->lastLine < line) {
        JSAMPROW row = s->line;
        if (jpeg_read_scanlines(d, &row, 1) != 1) return XERR_READ;
        ++s->lastLine;
    }
    return 0;
}

// Defaults, density, quality 100 and the start of compression; 0 or 18.
int StartCompress(JpgState* s, uint32_t width, uint32_t height, int components, J_COLOR_SPACE space,
                  int densityUnit, unsigned xDensity, unsigned yDensity)
{
    if (setjmp(s->error.jump)) {
        s->line = nullptr;
        return XERR_BADFORMAT;
    }
    j_compress_ptr c = &s->compress;
    c->image_width = width;
    c->image_height = height;
    c->input_components = components;
    c->in_color_space = space;
    // The defaults depend on in_color_space, which must be set before. Density and quality come
    // after, or this call would overwrite them.
    jpeg_set_defaults(c);
    c->density_unit = UINT8(densityUnit);
    if (densityUnit) {
        // A zero density leaves the value from jpeg_set_defaults in place.
        if (xDensity) c->X_density = UINT16(xDensity);
        if (yDensity) c->Y_density = UINT16(yDensity);
    }
    jpeg_set_quality(c, 100, TRUE);
    // TRUE writes all tables, which makes the file complete in itself.
    jpeg_start_compress(c, TRUE);
    s->lineSize = width * uint32_t(components);
    s->line = static_cast<JSAMPLE*>(
        (*c->mem->alloc_large)(reinterpret_cast<j_common_ptr>(c), JPOOL_IMAGE, s->lineSize));
    return 0;
}

// The line buffer written as the next line; 0 or 10.
int WriteScanline(JpgState* s)
{
    if (setjmp(s->error.jump)) return XERR_WRITE;
    JSAMPROW row = s->line;
    return jpeg_write_scanlines(&s->compress, &row, 1) == 1 ? 0 : XERR_WRITE;
}

// 0, or 10 when the last bytes could not be written.
int FinishCompress(JpgState* s)
{
    // Finishing flushes the last buffer through TermDest, so a full disk may show up only here.
    if (setjmp(s->error.jump)) return XERR_WRITE;
    jpeg_finish_compress(&s->compress);
    return 0;
}

void DestroyObjects(JpgState* s)
{
    // Destroying an object frees its pools, including the line buffer, hence the null pointer
    // below. With the flags cleared, a second call does nothing.
    if (s->hasDecompress) jpeg_destroy_decompress(&s->decompress);
    if (s->hasCompress) jpeg_destroy_compress(&s->compress);
    s->hasDecompress = s->hasCompress = false;
    s->line = nullptr;
}

// A density of a pixel size, truncated; 0 (not set) for sizes that give
// no density libjpeg can store.
unsigned Density(double perUnit, double size)
{
    // Written as a negation so that a NaN is turned away too.
    if (!(size > 0)) return 0;
    // With 10 units to the centimetre, a pixel size of 0.3 gives 33.3 and is stored as 33, while a
    // size of 20 gives 0.5 and counts as not set. The upper limit is that of libjpeg's 16-bit
    // density fields.
    const double v = perUnit / size;
    return v >= 1 && v <= 65535 ? unsigned(v) : 0;
}

} // namespace

JPGFileAccess::JPGFileAccess()
{
    ImageFormatInfo& f = GetFormatInfo();
    f.SetFormatName("JPEG");
    f.SetFlags(0x32);
    f.SetUnit("QL");
    f.SetResolutionUnit(3);
    f.SetPaletteIndex(0);
}

JPGFileAccess::~JPGFileAccess()
{
    (void)Close(false);
}

void JPGFileAccess::destroyState()
{
    // The libjpeg objects live inside the state, so they are destroyed before its memory is
    // released. Calling this without a state is allowed.
    if (!m_state) return;
    DestroyObjects(m_state);
    delete m_state;
    m_state = nullptr;
}

XERROR JPGFileAccess::Open(const SV::DirEntry& file, uint16_t mode, bool flag)
{
    const SV::String full = SV::DirEntry(file).GetFull();
    ImageFileInfo& info = GetFileInfo();
    info.SetParameterFileName(full);
    info.SetImageFileName(full);
    info.SetFlags(ImageFileInfo::HAS_IMAGE_FILE);
    XERROR e = ImageFileAccess::Open(file, mode, flag);
    if (e) return e;
    info.SetActiveFileName(full);
    // A state left from an earlier Open is dropped before the new one is made, since openRead and
    // openWrite simply overwrite the pointer.
    destroyState();
    e = (mode & XFILE_WRITE) ? openWrite() : openRead();
    // The open helpers return early without cleaning up; their half-built state is released here.
    // The line methods then find no state and report an error.
    if (e) destroyState();
    SetLastError(e);
    return e;
}

XERROR JPGFileAccess::openRead()
{
    m_state = NewState();
    if (!m_state) return XERR_MEMORY;
    ImageFileInfo& info = GetFileInfo();
    if (int e = CreateDecompress(m_state, info.GetImageFileHandle())) return XERROR(e);
    if (StartDecompress(m_state)) return XERR_BADFORMAT;
    const jpeg_decompress_struct& d = m_state->decompress;
    short photometric, components;
    // The code follows the colour space libjpeg chose for its output, not the one stored in the
    // file. openWrite holds the reverse table, so the two must agree.
    switch (d.out_color_space) {
    case JCS_GRAYSCALE:
        photometric = 0, components = 1;
        break;
    case JCS_RGB:
        photometric = 2, components = 3;
        break;
    case JCS_YCbCr:
        photometric = 4, components = 3;
        break;
    case JCS_CMYK:
        photometric = 5, components = 4;
        break;
    case JCS_YCCK:
        photometric = 6, components = 4;
        break;
    default:
        return XERR_BADFORMAT;
    }
    if (d.output_components != components || d.output_width > uint32_t(INT32_MAX) ||
        d.output_height > uint32_t(INT32_MAX))
        return XERR_BADFORMAT;
    ImageFormatInfo& f = GetFormatInfo();
    f.SetWidth(int32_t(d.output_width));
    f.SetHeight(int32_t(d.output_height));
    f.SetPhotometric(photometric);
    f.SetBitsPerPixel(short(8 * components));
    f.SetBitsPerSample(8);
    f.SetSamplesPerPixel(components);
    // JPEG density unit 1 is dots per inch and 2 is dots per centimetre. Anything else gives only
    // an aspect ratio, so no resolution is set.
    short unit = d.density_unit == 1 ? 2 : d.density_unit == 2 ? 4 : 0;
    if (unit && d.X_density && d.Y_density) {
        // The format info keeps the size of a pixel, not a density: 300 dots per inch become 1/300
        // inch.
        f.SetXResolution(1.0 / d.X_density);
        f.SetYResolution(1.0 / d.Y_density);
    } else {
        f.SetXResolution(0);
        f.SetYResolution(0);
        unit = 0;
    }
    f.SetResolutionUnit(unit);
    f.SetPaletteIndex(0);
    // The file's own time fills in only when no creation date is known yet.
    if (f.GetCreationTimeStamp().GetDate() == 0) f.SetCreationTimeStamp(info.GetImageTimeStamp());
    return XERR_NONE;
}

XERROR JPGFileAccess::openWrite()
{
    const ImageFormatInfo& f = GetFormatInfo();
    int components;
    J_COLOR_SPACE space;
    switch (f.GetPhotometric()) {
    case 0:
    case 1:
        components = 1, space = JCS_GRAYSCALE;
        break;
    case 2:
        components = 3, space = JCS_RGB;
        break;
    case 4:
        components = 3, space = JCS_YCbCr;
        break;
    case 5:
        components = 4, space = JCS_CMYK;
        break;
    case 6:
        components = 4, space = JCS_YCCK;
        break;
    default:
        return XERR_BADFORMAT;
    }
    // libjpeg takes one byte per component: an image line must be exactly
    // that, or the line copy would read past the caller's buffer.
    if (f.GetBytesPerPixel() != components || f.GetWidth() <= 0 || f.GetHeight() <= 0 ||
        f.GetWidth() > JPEG_MAX_DIMENSION || f.GetHeight() > JPEG_MAX_DIMENSION)
        return XERR_BADFORMAT;
    // JPEG knows only inches and centimetres, so perUnit converts the finer units: 10 for unit 3
    // and 10000 for unit 5, both to the centimetre. Unit 3 with a pixel size of 0.25 gives 40 dots
    // per centimetre.
    int densityUnit = 0;
    double perUnit = 0;
    switch (f.GetResolutionUnit()) {
    case 2:
        densityUnit = 1, perUnit = 1;
        break;
    case 3:
        densityUnit = 2, perUnit = 10;
        break;
    case 4:
        densityUnit = 2, perUnit = 1;
        break;
    case 5:
        densityUnit = 2, perUnit = 10000;
        break;
    default:
        break;
    }
    m_state = NewState();
    if (!m_state) return XERR_MEMORY;
    if (int e = CreateCompress(m_state, GetFileInfo().GetImageFileHandle())) return XERROR(e);
    const unsigned xd = densityUnit ? Density(perUnit, f.GetXResolution()) : 0;
    const unsigned yd = densityUnit ? Density(perUnit, f.GetYResolution()) : 0;
    if (StartCompress(m_state, uint32_t(f.GetWidth()), uint32_t(f.GetHeight()), components, space,
                      densityUnit, xd, yd))
        return XERR_BADFORMAT;
    return XERR_NONE;
}

XERROR JPGFileAccess::Close(bool discard)
{
    // An error recorded by an earlier line makes the file be discarded, whatever the caller asked
    // for.
    if (GetLastError() != XERR_NONE) discard = true;
    if (m_state && m_state->hasCompress) {
        // Only a file with every line is finished; one left short is
        // discarded and reported.
        if (!discard && m_state->compress.next_scanline != m_state->compress.image_height) {
            SetLastError(XERR_WRITE);
            discard = true;
        }
        if (!discard && FinishCompress(m_state)) {
            SetLastError(XERR_WRITE);
            discard = true;
        }
    }
    // FinishCompress has to come before this, and both before the base class closes, because
    // finishing still writes through the file handle.
    destroyState();
    const XERROR e = ImageFileAccess::Close(discard);
    // A recorded error wins over the result of the base class.
    return GetLastError() ? GetLastError() : e;
}

XERROR JPGFileAccess::readLine(int32_t line, void* buffer)
{
    const ImageFormatInfo& f = GetFormatInfo();
    XERROR e = XERR_NONE;
    if (!m_state || !m_state->hasDecompress || line < 0 || line >= f.GetHeight()) {
        e = XERR_READ;
    } else {
        if (line <= m_state->lastLine || !m_state->line) e = XERROR(RestartDecompress(m_state));
        // The copy below uses libjpeg's line size, so it must equal the size the format info
        // promises to the caller.
        if (!e && m_state->lineSize != f.GetLineSize()) e = XERR_READ;
        if (!e) e = XERROR(DecodeTo(m_state, line));
        if (!e) std::memcpy(buffer, m_state->line, m_state->lineSize);
    }
    SetLastError(e);
    return e;
}

XERROR JPGFileAccess::writeLine(const void* buffer)
{
    XERROR e = XERR_NONE;
    // Lines carry no number here: they must arrive from top to bottom, and one more than the image
    // height is an error.
    if (!m_state || !m_state->hasCompress || !m_state->line ||
        m_state->compress.next_scanline >= m_state->compress.image_height) {
        e = XERR_WRITE;
    } else {
        std::memcpy(m_state->line, buffer, m_state->lineSize);
        e = XERROR(WriteScanline(m_state));
    }
    // Only failures are recorded, so a later good line does not wipe out an earlier error that
    // Close must see.
    if (e) SetLastError(e);
    return e;
}

XERROR JPGFileAccess::WriteDIB(const SV::String& file, const PackedDIB& dib)
{
    ImageFileInfo& info = GetFileInfo();
    info.SetParameterFileName(file);
    info.SetImageFileName(file);
    info.SetFlags(ImageFileInfo::HAS_IMAGE_FILE);
    // The base class opens the file directly, because openWrite would take size and colours from
    // the format info, while here they come from the bitmap.
    XERROR e = ImageFileAccess::Open(SV::DirEntry(file), XFILE_READ | XFILE_WRITE, false);
    if (e) return e;
    destroyState();
    const int32_t width = dib.Width(), height = dib.Height();
    const bool palette = dib.BitsPerPixel() == 8 && dib.GetDIBType() == PackedDIB::DIB_PAL8;
    int components = 0;
    J_COLOR_SPACE space = JCS_UNKNOWN;
    SV::Palette colors;
    if (palette) {
        colors = dib.GetColorTable();
        // JPEG has no palette, so indexed pixels are written as RGB. A table with fewer than 256
        // entries leaves components at 0 and is rejected below, which lets the pixel loop look up
        // any byte value.
        if (colors.GetEntryCount() >= 256) components = 3, space = JCS_RGB;
    } else if (dib.BitsPerPixel() == 8) {
        components = 1, space = JCS_GRAYSCALE;
    } else if (dib.BitsPerPixel() == 24) {
        components = 3, space = JCS_RGB;
    }
    if (!components || width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION ||
        height > JPEG_MAX_DIMENSION)
        e = XERR_BADFORMAT;
    if (!e) {
        m_state = NewState();
        e = !m_state ? XERR_MEMORY : XERROR(CreateCompress(m_state, info.GetImageFileHandle()));
    }
    if (!e) {
        const double xr = dib.XResolution(), yr = dib.YResolution();
        // Both sizes must be positive, otherwise no density is written. The factor 10 is the one
        // openWrite uses for unit 3.
        const bool density = xr > 0 && yr > 0;
        if (StartCompress(m_state, uint32_t(width), uint32_t(height), components, space,
                          density ? 2 : 0, density ? Density(10, xr) : 0,
                          density ? Density(10, yr) : 0))
            e = XERR_BADFORMAT;
    }
    uint8_t red[256], green[256], blue[256];
    if (!e && palette)
        for (uint16_t i = 0; i < 256; ++i) {
            const SV::Color c = colors.GetColor(i);
            // Keeps the high byte of a 16-bit colour value: 0xFFFF becomes 255.
            red[i] = uint8_t(c.GetRed() >> 8);
            green[i] = uint8_t(c.GetGreen() >> 8);
            blue[i] = uint8_t(c.GetBlue() >> 8);
        }
    // The test of e keeps the body from running without a state and its line buffer, and stops at
    // the first failed line.
    for (int32_t y = 0; y < height && !e; ++y) {
        const unsigned char* from = dib.getLine(y);
        JSAMPLE* to = m_state->line;
        if (palette) {
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t i = from[x];
                to[3 * x] = red[i];
                to[3 * x + 1] = green[i];
                to[3 * x + 2] = blue[i];
            }
        } else if (components == 3) {
            for (int32_t x = 0; x < width; ++x) {
                // A 24-bit DIB stores blue, green, red, and JCS_RGB expects the opposite order, so
                // the outer bytes change places.
                to[3 * x] = from[3 * x + 2];
                to[3 * x + 1] = from[3 * x + 1];
                to[3 * x + 2] = from[3 * x];
            }
        } else {
            std::memcpy(to, from, size_t(width));
        }
        e = XERROR(WriteScanline(m_state));
    }
    // Recorded before Close, which reads the last error to decide between finishing and
    // discarding.
    SetLastError(e);
    const XERROR c = Close(e != XERR_NONE);
    // The first failure is returned; the result of Close counts only when all lines were written.
    return e ? e : c;
}

void JPGFileAccess::AddProperties(PropertyList& list, PROPERTY kind) const
{
    if (kind == PROPERTY_IMAGE || kind == PROPERTY_SUMMARY) {
        if (GetFileInfo().GetImageFileName().IsEmpty())
            list.AddProperty("Image file", "not saved", 0, PropertyList::ADD_APPEND);
        else
            list.AddProperty("Image file", GetDisplayImageName(), 7, PropertyList::ADD_APPEND);
        if (kind == PROPERTY_SUMMARY) {
            list.AddProperty(
                "Image file date",
                TimeUtil::MakeDateString(SV::DateTime(GetFormatInfo().GetCreationTimeStamp())), 0,
                PropertyList::ADD_APPEND);
            Add21CFRPart11Properties(list, false, SUMMARY_SIGNATURE);
            list.AddSeparator();
        }
    }
    // The base class adds its properties for every kind, after the image entries above.
    ImageFileAccess::AddProperties(list, kind);
}
