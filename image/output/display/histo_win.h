#pragma once
// The histogram of an image as a bar chart over the grey levels, with two
// draggable markers at the lower and upper level of the display range, the
// display curve between them and the display palette as a colour bar below.
// The chart is rendered once into a bitmap when the window is sized or the
// histogram or its scale changes; a drag only copies it back and redraws
// markers and curve. Every range change by the mouse calls the range link.
// TransferWin is the same window under a type of its own (the transfer
// window's range handler takes one).

#include "image/display/transfer_function.h"
#include "platform/sv/bitmap.h"
#include "platform/sv/link.h"
#include "platform/sv/window.h"

#include <cstdint>

class Histogram;

namespace SV {
class ResId;
}

enum TransferWinType : int
{
    TRANSFERWIN_HISTO = 1,
};

class HistoWin : public SV::Window
{
public:
    HistoWin(SV::Window* parent, const SV::ResId& resId);
    ~HistoWin() override;

    void MouseMove(const SV::MouseEvent& event) override;
    void MouseButtonDown(const SV::MouseEvent& event) override;
    void MouseButtonUp(const SV::MouseEvent& event) override;
    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    void Resize() override;

    virtual int GetType() const { return TRANSFERWIN_HISTO; }

    // The histogram (not owned; null: none), the vertical magnification
    // (1 to 0x8000) and whether the axis covers only the occupied levels.
    void SetHistogram(const Histogram* histogram, int scale, bool zoomToData);
    // The display range, clamped to the levels; markers at the truncated
    // columns; the range link is not called.
    void SetRange(long lower, long upper);
    void SetCurve(const TransferFunction& curve);
    void SetColorBitmap(const SV::Bitmap& bitmap);
    SV::Link ChangeRangeHdl(const SV::Link& link);
    const SV::Link& GetRangeHdl() const { return rangeLink; }
    long GetLowerLevel() const { return lowerLevel; }
    long GetUpperLevel() const { return upperLevel; }

    // What a deriving window and the tests read.
    long GetLowerX() const { return lowerX; }
    long GetUpperX() const { return upperX; }
    long GetFirstLevel() const { return firstLevel; }
    long GetLastLevel() const { return lastLevel; }
    long GetHistoHeight() const { return histoHeight; }
    unsigned short GetHistoScale() const { return histoScale; }
    const SV::Bitmap& GetHistoBitmap() const { return histoBitmap; }

    // The column of a level and the level of a column.
    double ColumnOf(double level) const;
    double LevelOf(double column) const;
    // The number of levels (1 without a histogram).
    long Levels() const;
    // The count the bars are scaled by (0 for a histogram without counts).
    static int64_t MaxCount(const Histogram& histogram);

protected:
    virtual void init();
    virtual void reset();
    virtual void drawLines();
    void drawColors();
    void buildHistoBitmap();
    // Clamps and stores the range, moves the markers to the nearest columns,
    // redraws and calls the range link.
    void changeRange(long lower, long upper);
    // 1 the lower marker, 2 the upper one, 3 both (with the offsets).
    void MoveMarker(unsigned short which, int x);
    // The marker column of a level, within the window.
    long MarkerColumn(long level, bool truncate) const;
    void ClampRange(long& lower, long& upper) const;
    // Confines the pointer to a rectangle of the output area and captures
    // the mouse; Release undoes both.
    void Confine(const SV::T_RECTANGLE<short>& rect);
    void Release();

    SV::Bitmap colorBitmap;
    SV::Bitmap histoBitmap;
    long lowerX = 0;
    long upperX = 0;
    bool nearLower = false;
    long winWidth = 0;
    long winHeight = 0;
    long histoHeight = 0;
    long dragMode = 0;
    long lowerOffset = 0;
    long upperOffset = 0;
    long lowerLevel = 0;
    long upperLevel = 1;
    unsigned short histoScale = 1;
    bool zoomToData = false;
    long firstLevel = 0;
    long lastLevel = 1;
    const Histogram* histogram = nullptr;
    TransferFunction curve;
    SV::Link rangeLink;
    bool captured = false;
};

class TransferWin : public HistoWin
{
public:
    TransferWin(SV::Window* parent, const SV::ResId& resId);
    ~TransferWin() override;
};
