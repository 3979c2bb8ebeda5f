#pragma once
// Region finders place regions on an image automatically. RegionFinder is
// the base with the finder's settings and a parameter text that begins with
// the finder's name; PointRegionFinder0900 finds the brightest pixel of the
// filtered image inside a rectangle and appends a measured point region
// there.

#include "base/persist/xerror.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class GrayScaleImage;
class RegionList;
class XLoader;

class RegionFinder
{
public:
    explicit RegionFinder(uint32_t flags = 0) : m_flags(flags) {}
    RegionFinder(const RegionFinder&) = default;
    RegionFinder& operator=(const RegionFinder&) = default;
    virtual ~RegionFinder();

    virtual RegionFinder* Clone() const = 0;
    virtual XERROR FindRegions(RegionList& list, const GrayScaleImage* image,
                               const SV::T_RECTANGLE<int32_t>& rect) = 0;
    virtual SV::String Name() const = 0;
    virtual void SetParam(const SV::String& text) = 0;
    virtual SV::String GetParam() const = 0;

    // The parameter text as one string item; the loader's result.
    int Write(XLoader* loader) const;

    // Deletes an image that a finder filtered (GrayScaleImage::CreateAndApply)
    // and the temporary file it was written to.
    static void DeleteFilteredImage(GrayScaleImage* image);

    int16_t GetMode() const { return m_mode; }
    double GetValue() const { return m_value; }
    uint32_t GetFlags() const { return m_flags; }
    double GetSmoothPixel() const { return m_smoothPixel; }
    void SetSmoothPixel(double pixels) { m_smoothPixel = pixels; }

protected:
    int16_t m_mode = 1;
    double m_value = 0;
    uint32_t m_flags = 0;
    double m_smoothPixel = 0;
};

class PointRegionFinder0900 : public RegionFinder
{
public:
    static constexpr int ParamCount = 6;

    PointRegionFinder0900(double value, int16_t mode);
    // The defaults, then SetParam.
    explicit PointRegionFinder0900(const SV::String& parameters);
    PointRegionFinder0900(const PointRegionFinder0900& other) = default;
    PointRegionFinder0900& operator=(const PointRegionFinder0900&) = default;
    ~PointRegionFinder0900() override;

    static SV::String ClassName() { return SV::String("PointRegionFinder0900"); }

    RegionFinder* Clone() const override;
    // Filters the image inside the rectangle into a new image (the standard
    // filter of type 0), takes the first brightest pixel of it, and appends
    // a point region there, integrated on the unfiltered image. The
    // filtering's error (nothing added), else 0. The six parameters, mode,
    // value, flags and smooth pixel are not used by the search.
    XERROR FindRegions(RegionList& list, const GrayScaleImage* image,
                       const SV::T_RECTANGLE<int32_t>& rect) override;
    SV::String Name() const override { return ClassName(); }
    // Taken only from at least seven words (upper-cased, blanks collapsed)
    // whose first is the name in any case: words 2 to 7 as decimal numbers
    // (0 for a word that is none). Anything else changes nothing.
    void SetParam(const SV::String& text) override;
    // The name, a blank, then each parameter as "%.12g ".
    SV::String GetParam() const override;

    double GetParamValue(int i) const { return m_params[i]; }

protected:
    // For finders of the same name and parameter text with parameters of
    // their own.
    PointRegionFinder0900(double value, int16_t mode, const double (&params)[ParamCount]);

private:
    void SetDefaults();

    double m_params[ParamCount];
};
