#pragma once
// Background regions: quadrilaterals drawn over the image in which the
// background of an array is measured. A region is a polygon overlay whose
// four points are the images of the unit square's corners; it keeps the
// sums of its last integration. Regions live in a BkgOverlayList, stored
// with the evaluation (each under tag 10) and moved along when the grid's
// outline is deformed.
//
// A region has one selection, the overlay's selected state, which the
// list's SelCount counts; Select sets it.

#include "overlay/core/img_overlay_list.h"
#include "overlay/shapes/poly_base_overlay.h"

#include <cstdint>
#include <memory>

class EdgeForm;
class GrayScaleData;
class ImageLineList;
class MultiGrayScaleImage;

constexpr OvrType OVRTYPE_BKG_REGION = 510;

class BkgOverlay : public PolyBaseOverlay
{
public:
    // Type 510, label "Bkg", all values 0.
    BkgOverlay();
    // Placed on the rectangle (both edges counting); a rectangle one pixel
    // wide or high collapses that axis onto the pixel.
    explicit BkgOverlay(const SV::T_RECTANGLE<int32_t>& rect);
    BkgOverlay(const BkgOverlay& other);
    BkgOverlay& operator=(const BkgOverlay& other)
    {
        operator=(static_cast<const XOverlayData&>(other));
        return *this;
    }
    ~BkgOverlay() override;

    bool IsA(OvrType type) const override;
    // The polygon part; from another region also its values and selection.
    XOverlayData& operator=(const XOverlayData& other) override;
    std::shared_ptr<XOverlayData> clone(bool forEdit) const override;
    // A plain scaling editor.
    XOverlayEditor* CreateEditor(XOutput& output,
                                 const std::shared_ptr<XOverlayData>& self) override;
    void SetupAfterLoad() override { recalcBounds(); }
    // The points from the transform, the bounds around them.
    void recalcBounds() override;
    SV::String GetFamilyString() const override { return SV::String("background region"); }

    void Select(bool on) { SetSelected(on); }

    // The corners mapped through the outline; the region becomes the
    // parallelogram through the mapped corners 0, 1 and 3.
    void TransformX(const EdgeForm& form);
    // Count, sum, sum of squares and standard deviation of the pixels inside
    // the polygon; false when a line of the image could not be read or the
    // channel does not exist (the values then hold what was seen).
    bool Integrate(const GrayScaleData& image);
    bool Integrate(const MultiGrayScaleImage& image, short channel);
    // The polygon's pixel runs.
    void BuildLineList(ImageLineList& list) const;

    int32_t GetCount() const { return m_count; }
    double GetSum() const { return m_sum; }
    double GetSumOfSquares() const { return m_sumOfSquares; }
    // sqrt((sum of squares - sum² / n) / (n - 1)), 0 for n <= 1 and when the
    // bracket is not positive.
    double GetStdDev() const { return m_stdDev; }

private:
    template <class Run> bool IntegrateWith(Run&& process);

    double m_sum = 0;
    int32_t m_count = 0;
    double m_stdDev = 0;
    double m_sumOfSquares = 0;
};

class BkgOverlayList : public ImgOverlayList
{
public:
    // Stores background regions under tag 10.
    BkgOverlayList();
    BkgOverlayList(const BkgOverlayList& other) = default;
    BkgOverlayList(BkgOverlayList&& other) noexcept = default;
    BkgOverlayList& operator=(const BkgOverlayList& other) = default;
    BkgOverlayList& operator=(BkgOverlayList&& other) noexcept = default;
    ~BkgOverlayList() override;

    // A new region for type 510, none for any other type (the stored entry
    // is then skipped).
    OverlayPtr CreateOverlay(OvrType type) override;
    // TransformX on every region.
    void Transform(const EdgeForm& form);
    using ImgOverlayList::Transform;
};
