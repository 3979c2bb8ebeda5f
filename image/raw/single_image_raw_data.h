#pragma once
// The pixel data of one image: the access path to its lines (memory or the
// line cache, decided once from the size), the file access it came from or
// goes to, its size and levels, and a histogram interface that sees every
// line as it passes in (the grey and colour kinds count levels and digest
// the lines). Filled by loading, by copying from another access path, or
// line by line; saved or exported to another file access. Pixels that are
// not square are made square while the image loads.
//
// A load, copy, save or export shows a progress display when the program
// has one; without one it runs to the end (nothing can cancel it).

#include "base/persist/xerror.h"
#include "framework/extension/smart_loadable.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>

class DSize;
class ImageFileAccess;
class ImageRawAccess;
class ImageToolDescriptor;
class MessageDigest;
class ResUnit;

class SingleImageRawData
{
public:
    class HistogramInterface
    {
    public:
        HistogramInterface() = default;
        HistogramInterface(const HistogramInterface&) = delete;
        HistogramInterface& operator=(const HistogramInterface&) = delete;
        virtual ~HistogramInterface();
        // Prepares for the data's number of levels.
        virtual void InitHistogram(const SingleImageRawData& data);
        // Completes the statistics and hands results (the image digest) to
        // the file access.
        virtual void FinishHistogram(ImageFileAccess& access);
        // Counts one line of the data's width.
        virtual void AddHistogramLine(const void* line, const SingleImageRawData& data);
        // The digest that AddHistogramLine adds the lines to, taken out so
        // that the caller adds them itself (the load does so on a thread of
        // its own) while AddHistogramLine only counts; null where the kind
        // keeps none. It is given back before FinishHistogram.
        virtual std::unique_ptr<MessageDigest> TakeDigest();
        virtual void ReturnDigest(std::unique_ptr<MessageDigest> digest);
    };

    SingleImageRawData(const SingleImageRawData&) = delete;
    SingleImageRawData& operator=(const SingleImageRawData&) = delete;
    virtual ~SingleImageRawData();

protected:
    // Size, levels and the access path; derived classes add their tables.
    virtual bool initData();

public:
    virtual void ApplyTool(const SingleImageRawData& source, ImageToolDescriptor& tool,
                           const SV::T_RECTANGLE<int32_t>& area) = 0;
    // One line of sourceWidth pixels stretched to width pixels.
    virtual void ExpandRawLine(void* target, const void* source, int32_t width,
                               int32_t sourceWidth) const = 0;
    // Two lines of width pixels mixed: first x (1 - f) + second x f.
    virtual void InterpolateRawLine(void* target, const void* first, const void* second,
                                    int32_t width, double f) const = 0;

    // All return 0 on success.
    XERROR LoadRawData(SmartLoadableFromLibrary<ImageFileAccess>& access);
    XERROR CopyRawData(SmartLoadableFromLibrary<ImageFileAccess>& access,
                       const ImageRawAccess& source);
    XERROR CreateRawData(SmartLoadableFromLibrary<ImageFileAccess>& access);
    // Lines must come in order 0, 1, 2 ... when the data is cached.
    XERROR CopyLine(const void* line, int32_t index);
    XERROR FinalizeRawData();
    XERROR SaveRawData(SmartLoadableFromLibrary<ImageFileAccess>& access);
    XERROR ExportRawData(SmartLoadableFromLibrary<ImageFileAccess>& access,
                         const ImageRawAccess& source);
    XERROR SetFileAccess(const SmartLoadableFromLibrary<ImageFileAccess>& access);

    std::shared_ptr<ImageRawAccess> GetRawAccess() const { return m_rawAccess; }
    const void* getRawLine(int32_t line) const;
    // The line where the access has it at hand (ImageRawAccess::peekLine).
    const void* peekRawLine(int32_t line) const;
    bool IsValid() const { return m_rawAccess != nullptr; }
    bool IsInMemory() const;

    int32_t GetDataWidth() const { return m_width; }
    int32_t GetDataHeight() const { return m_height; }
    SV::T_SIZE<int32_t> GetDataSize() const { return SV::T_SIZE<int32_t>(m_width, m_height); }
    SV::T_RECTANGLE<int32_t> GetDataRect() const;
    uint32_t GetLevels() const { return m_levels; }
    int GetBitsPerSample() const { return m_bitsPerSample; }
    const SmartLoadableFromLibrary<ImageFileAccess>& GetFileAccess() const { return m_fileAccess; }
    DSize GetPixelSize() const;
    ResUnit GetResolution() const;
    bool Rehash(int step, int32_t first, int32_t last) const;

    // The progress texts' form of a file name: without its folder.
    static SV::String ShortName(const SV::String& file);

protected:
    SingleImageRawData();

    bool allocMemory(ImageFileAccess& access);
    void freeMemory();
    XERROR startCopy();
    XERROR copyLine(const void* line, int32_t index);
    XERROR finalCopy();
    XERROR loadRawData();
    XERROR copyRawData(const ImageRawAccess& source);
    XERROR createRawData();
    XERROR saveRawData(ImageFileAccess& access);
    static XERROR exportRawData(ImageFileAccess& access, const ImageRawAccess& source);
    bool _rehash(int step, int32_t first, int32_t last) const { return Rehash(step, first, last); }
    void bindFileAccess(const SmartLoadableFromLibrary<ImageFileAccess>& access);

    std::unique_ptr<HistogramInterface> m_histogramInterface;
    std::shared_ptr<ImageRawAccess> m_rawAccess;
    SmartLoadableFromLibrary<ImageFileAccess> m_fileAccess;
    int32_t m_width = 0;
    int32_t m_height = 0;
    uint32_t m_levels = 0;
    int32_t m_bitsPerSample = 0;
};
