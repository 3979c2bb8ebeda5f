#pragma once
// The dialogs of a region's integration: IntLimitsDialog chooses the
// lowest and highest level that count, over the histogram of the region's
// levels with the limits as markers; LocalBkgDlg chooses the shape and the
// width of a local background frame.
//
// The caller makes the module's resources current while a dialog is built.

#include "image/display/histogram.h"
#include "image/lines/image_line_list.h"
#include "image/output/display/histo_win.h"
#include "platform/sv/dialog.h"
#include "platform/sv/link.h"

#include <cstdint>
#include <vector>

class DIBViewInterface;
class FloatField;
class GrayScaleImage;
class XOutput;

namespace SV {
class CancelButton;
class FixedText;
class GroupBox;
class NumericField;
class OKButton;
class PushButton;
class RadioButton;
} // namespace SV

enum : uint16_t
{
    RID_DLG_INT_LIMITS = 314,
    RID_DLG_LOCAL_BKG = 315,
};

class IntLimitsDialog : public SV::ModalDialog, public SV::LinkHdl
{
public:
    // The histogram window with the band between the limits shown.
    class LimitsWin : public HistoWin
    {
    public:
        using HistoWin::HistoWin;

    protected:
        void drawLines() override;
    };

    explicit IntLimitsDialog(SV::Window* parent);
    ~IntLimitsDialog() override;

    void SetLowerLimit(long level) { m_lower = level; }
    void SetUpperLimit(long level) { m_upper = level; }
    long GetLowerLimit() const { return m_lower; }
    long GetUpperLimit() const { return m_upper; }
    // Copies the histogram, clamps the upper limit to the highest level,
    // fills the look-up table, chooses the scale and shows it all.
    void SetHistogram(const Histogram& histogram);
    // The scale of a histogram window of that height for a highest count.
    static int ScaleFactor(int64_t highestCount, long height);
    int GetScaleFactor() const { return m_scale; }
    // 1 for the levels inside the limits, else 0.
    const std::vector<uint8_t>& GetLookUp() const { return m_lookUp; }
    // Whether the integrated area is coloured (remembered between runs).
    static bool ColorsIntegrated();

    // The preview on the image: the region's pixels that the limits take
    // (or leave, when the other area is coloured) are marked in green (or
    // red) on the image's view for as long as the dialog lives; the image
    // and the region's runs are the caller's.
    void SetPreview(GrayScaleImage* image, const ImageLineList& lines);
    // The marked runs as of the last update, in image pixels, within the
    // view's visible area (found when asked for).
    const std::vector<ImageLineSegment>& GetPreviewRuns() const;
    // Recomputes the preview mask for the limits.
    void BuildPreview();
    // The image view's paint handler: paints the marked pixels of the
    // view's picture in one blit.
    int32_t PaintPreview(XOutput* output);

    int32_t RangeChanged(HistoWin* window);
    int32_t LowerModified(SV::NumericField* field);
    int32_t UpperModified(SV::NumericField* field);
    int32_t FullRange(SV::PushButton* button);
    int32_t ColorClicked(SV::RadioButton* button);

    SV::NumericField* GetLowerField() const { return m_lowerField; }
    SV::NumericField* GetUpperField() const { return m_upperField; }
    LimitsWin* GetHistoWin() const { return m_histoWin; }
    SV::RadioButton* GetIntegratedButton() const { return m_integrated; }

private:
    void Update(bool rewriteFields);
    void FillLookUp();
    // Takes the level and region membership of the source pixel behind
    // every pixel of the view's picture, when the view shows another area
    // than at the last call; false when there is no picture.
    bool SamplePreview(const XOutput& output);
    // The preview mask of the sampled picture for the limits.
    void BuildMask();

    LimitsWin* m_histoWin;
    SV::FixedText* m_lowerLabel;
    SV::NumericField* m_lowerField;
    SV::FixedText* m_upperLabel;
    SV::NumericField* m_upperField;
    SV::GroupBox* m_colorGroup;
    SV::RadioButton* m_integrated;
    SV::RadioButton* m_notIntegrated;
    SV::PushButton* m_fullRange;
    SV::OKButton* m_ok;
    SV::CancelButton* m_cancel;
    Histogram m_histogram;
    std::vector<uint8_t> m_lookUp;
    GrayScaleImage* m_image = nullptr;
    DIBViewInterface* m_view = nullptr;
    ImageLineList m_lines;
    // The view's picture as last sampled: the output's work, data and
    // picture rectangles, orientation, the raw data, and per picture pixel
    // (rows from the top) the level of its source pixel and whether that
    // pixel is the region's.
    SV::T_RECTANGLE<int32_t> m_sampledWork;
    SV::T_RECTANGLE<short> m_sampledData;
    SV::T_RECTANGLE<short> m_picture;
    short m_sampledRotOp = -1;
    const void* m_sampledRaw = nullptr;
    bool m_sampled = false;
    std::vector<uint16_t> m_levels;
    std::vector<uint8_t> m_inRegion;
    // Per picture pixel 1 where it is marked; valid for the current limits
    // while m_maskValid.
    std::vector<uint8_t> m_mask;
    bool m_maskValid = false;
    bool m_anyMarked = false;
    mutable std::vector<ImageLineSegment> m_marked;
    mutable bool m_markedValid = false;
    long m_lower = 0;
    long m_upper = 0xFFFF;
    int m_scale = 1;
    bool m_updating = false;
};

class LocalBkgDlg : public SV::ModalDialog, public SV::LinkHdl
{
public:
    explicit LocalBkgDlg(SV::Window* parent);
    ~LocalBkgDlg() override;

    // 0 none (width disabled), 1 rectangle, 2 ellipse.
    void SetShape(int shape);
    int GetShape() const;
    // Refused: a checked "Ellipse" becomes "Rectangle" and is disabled.
    void AllowEllipse(bool allow);
    // The width in the length unit, and the unit's text.
    void SetWidth(double width, const SV::String& unit);
    double GetWidth() const;

    int32_t ShapeClicked(SV::RadioButton* button);

    SV::RadioButton* GetShapeButton(int shape) const { return m_shapes[shape]; }
    FloatField* GetWidthField() const { return m_width; }
    SV::FixedText* GetUnitText() const { return m_unit; }

private:
    void EnableWidth(bool on);

    SV::GroupBox* m_shapeGroup;
    SV::RadioButton* m_shapes[3];
    SV::GroupBox* m_widthGroup;
    FloatField* m_width;
    SV::FixedText* m_unit;
    SV::OKButton* m_ok;
    SV::CancelButton* m_cancel;
};
