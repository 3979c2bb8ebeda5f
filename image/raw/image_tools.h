#pragma once
// Image tools: operations described by a descriptor object and run over a
// rectangle of grey-scale raw data. The global maximum finder reports the
// brightest pixel, the local extremum finder every pixel whose values do
// not rise (or, for minima, fall) along the four arms of a cross of a given
// reach. Mask filter descriptors (and the predefined binomial and box
// kernels) describe a convolution that no tool carries out: applying one
// leaves the image as it is.

#include "platform/sv/geometry.h"

#include <cstdint>
#include <vector>

class ImageToolDescriptor
{
public:
    ImageToolDescriptor() = default;
    ImageToolDescriptor(const ImageToolDescriptor&) = default;
    ImageToolDescriptor& operator=(const ImageToolDescriptor&) = default;
    virtual ~ImageToolDescriptor();
};

class ImageMaskFilterDesc : public ImageToolDescriptor
{
public:
    ImageMaskFilterDesc() = default;
    ImageMaskFilterDesc(int width, int height, const int* coefficients, bool lookUp);
    ImageMaskFilterDesc(int width, int height, std::vector<int32_t>& coefficients, bool lookUp);

    // Appends width x height coefficients; meant for a descriptor without
    // any.
    void SetSizeAndCoefficients(int width, int height, const int* coefficients, bool lookUp);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool GetLookUp() const { return m_lookUp; }
    void GetCoefficients(std::vector<int32_t>& out) const { out = m_coefficients; }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<int32_t> m_coefficients; // row by row, unnormalised
    bool m_lookUp = false;
};

class ImageStdFilter : public ImageMaskFilterDesc
{
public:
    enum Type
    {
        Binomial3x3 = 0,
        Binomial5x5 = 1,
        Binomial3x1 = 2,
        Binomial5x1 = 3,
        Box3x3 = 4,
        Box3x1 = 6,
    };
    // A type without a kernel (5, or outside 0 to 6) leaves the descriptor
    // empty.
    ImageStdFilter(Type type, bool lookUp);
};

class ImagePointsFinderDesc : public ImageToolDescriptor
{
public:
    ImagePointsFinderDesc() = default;
    // Appended by the finders, never cleared by them.
    std::vector<SV::T_POINT<int32_t>>& GetResultPoints() { return m_points; }
    const std::vector<SV::T_POINT<int32_t>>& GetResultPoints() const { return m_points; }

private:
    std::vector<SV::T_POINT<int32_t>> m_points;
};

class ImageLocalMaxFinderDesc : public ImagePointsFinderDesc
{
public:
    enum Type
    {
        Maximum = 1,           // read by no tool
        UseActivity = 2,       // global finder: compare activities
        Minimum = 4,           // local finder: minima
        ActivityDirection = 8, // local finder: extrema of activity
    };
    ImageLocalMaxFinderDesc(Type type, int reach) : m_type(type), m_reach(reach) {}
    Type GetType() const { return m_type; }
    int GetReach() const { return m_reach; }

private:
    Type m_type;
    int m_reach;
};

// Callers build it with the type they want; the library only needs its
// run-time type.
class ImageGlobalMaxFinderDesc : public ImagePointsFinderDesc
{
public:
    explicit ImageGlobalMaxFinderDesc(int type = ImageLocalMaxFinderDesc::Maximum) : m_type(type) {}
    ~ImageGlobalMaxFinderDesc() override {}
    int GetType() const { return m_type; }

private:
    int m_type;
};

// A tool over raw data of one kind R: runs once and is destroyed.
template <class R> class ImageTool
{
public:
    ImageTool() = default;
    ImageTool(const ImageTool&) = delete;
    ImageTool& operator=(const ImageTool&) = delete;
    virtual ~ImageTool() = default;
    virtual void Execute(R& target, const R& source, const SV::T_RECTANGLE<int32_t>& rect) = 0;
};

template <class T> class GrayScaleImageRawData2;

// The one brightest pixel of the rectangle (the first in row order among
// equals), or (-1, -1) for an empty rectangle.
template <class T> class ImageGlobalMaxFinder : public ImageTool<GrayScaleImageRawData2<T>>
{
public:
    explicit ImageGlobalMaxFinder(ImageGlobalMaxFinderDesc& desc) : m_desc(&desc) {}
    void Execute(GrayScaleImageRawData2<T>& target, const GrayScaleImageRawData2<T>& source,
                 const SV::T_RECTANGLE<int32_t>& rect) override;

private:
    ImageGlobalMaxFinderDesc* m_desc;
};

// The mask filter of a descriptor over the rectangle of the source, written
// into the target, which holds that part of the source from its own origin
// (a cut): each pixel the kernel's weighted sum of the source's levels
// around it, divided by the sum of the weights and rounded half up.
// Neighbours beyond the source's edges repeat its edge pixels, so that the
// filter reads the source only around the rectangle, each line once; the
// target may be the source. An empty kernel or
// weights that add up to 0 or less leave the target as it is.
template <class T> class ImageMaskFilter : public ImageTool<GrayScaleImageRawData2<T>>
{
public:
    explicit ImageMaskFilter(ImageMaskFilterDesc& desc) : m_desc(&desc) {}
    void Execute(GrayScaleImageRawData2<T>& target, const GrayScaleImageRawData2<T>& source,
                 const SV::T_RECTANGLE<int32_t>& rect) override;

private:
    ImageMaskFilterDesc* m_desc;
};

// Every pixel of the rectangle shrunk by the reach whose arms of that
// length do not rise outwards (maxima) or do not fall (minima), in row
// order. Each source row is read once: the arm tests are kept as running
// counts across rows and columns. A line the access cannot deliver ends the
// search.
template <class T> class ImageLocalMaxFinder : public ImageTool<GrayScaleImageRawData2<T>>
{
public:
    explicit ImageLocalMaxFinder(ImageLocalMaxFinderDesc& desc) : m_desc(&desc) {}
    void Execute(GrayScaleImageRawData2<T>& target, const GrayScaleImageRawData2<T>& source,
                 const SV::T_RECTANGLE<int32_t>& rect) override;

private:
    ImageLocalMaxFinderDesc* m_desc;
};
