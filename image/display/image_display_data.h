#pragma once
// How one grey image (or one channel) is shown: the display range of grey
// levels and whether it follows the histogram, four display curves with the
// active one and its gamma, the palette kind and the marking of saturated
// and zero pixels, and the view's units. Fills look-up tables and builds the
// palettes of bitmaps; registered in evaluation files in a nested and a flat
// layout. A handle on shared data: copies share, every change first makes
// the data this handle's own.

#include "image/display/transfer_function.h"
#include "platform/sv/color.h"
#include "platform/sv/link.h"
#include "platform/sv/sv_string.h"

#include <array>
#include <cstdint>
#include <memory>

class Histogram;
class TransferLookUp;
class XLoadList;

class ImageDisplayData : public SV::LinkHdl
{
public:
    // Bits of SetDisplayData's result.
    enum Change : unsigned
    {
        CHANGE_LOOKUP = 1,
        CHANGE_BITMAP = 2,
        CHANGE_PALETTE = 4,
        CHANGE_UNITS = 8,
    };

    struct Data
    {
        Data();

        const Histogram* m_histogram = nullptr;
        unsigned short m_histoScale = 1;
        short m_activeIndex = 0;
        double m_loadedGamma = 1.0;
        std::array<TransferFunction, 4> m_curves;
        short m_paletteIndex = 0;
        bool m_paletteInverted = false;
        SV::String m_text;
        bool m_showOverExposed = true;
        bool m_showUnderExposed = false;
        bool m_unitKnown = false;
        short m_distanceUnit = 0;
        short m_angleUnit = 8;
        int32_t m_lowerLevel = 0;
        int32_t m_upperLevel = 0;
        double m_relativeLow = 0.0;
        double m_relativeHigh = 1.0;
        short m_autoContrast = 0;
        bool m_autoRange = true;

        int32_t getLevels() const;
        TransferFunction& activeTransfer() { return m_curves[size_t(m_activeIndex & 3)]; }
        const TransferFunction& activeTransfer() const
        {
            return m_curves[size_t(m_activeIndex & 3)];
        }
        void setGamma(double g);
        // Both levels from the histogram's automatic range (0 and 1 without).
        void autoLevels();
        // Relative values from the levels, each only with two levels or more.
        void relativeFromLevels();
        void registrate(XLoadList* list, short mode);
        void registrate340(XLoadList* list, short mode);
    };

    ImageDisplayData();
    ImageDisplayData(const ImageDisplayData& other) = default;
    ImageDisplayData(ImageDisplayData&& other) = default;
    ImageDisplayData& operator=(const ImageDisplayData& other) = default;
    ImageDisplayData& operator=(ImageDisplayData&& other) = default;
    ~ImageDisplayData() override;

    // Drops the data; afterwards only assignment and destruction.
    void Clear() { m_data.reset(); }
    bool Shares(const ImageDisplayData& other) const { return m_data == other.m_data; }

    const Histogram* GetHistogram() const { return m_data->m_histogram; }
    void SetHistogram(const Histogram* histogram);
    unsigned short GetHistoScale() const { return m_data->m_histoScale; }
    void SetHistoScale(int scale);

    short GetActiveTransferIndex() const { return m_data->m_activeIndex; }
    void SetActiveTransferIndex(short index);
    double GetLoadedGamma() const { return m_data->m_loadedGamma; }
    const TransferFunction& GetTransferFunction(short index) const
    {
        return m_data->m_curves[size_t(index & 3)];
    }
    void SetTransferFunction(const TransferFunction& curve, short index);
    const TransferFunction& GetActiveTransferFunction() const { return m_data->activeTransfer(); }
    // Whether the active index names one of the four curves and that curve
    // exists: settings read from a file may name none, and are then bad
    // data wherever they are to be applied as they stand.
    bool HasActiveTransferFunction() const;
    TransferFunction& GetActiveTransferFunction();
    double GetGamma() const;
    void SetGamma(double gamma);

    short GetPaletteIndex() const { return m_data->m_paletteIndex; }
    void SetPaletteIndex(short index);
    bool IsPaletteInverted() const { return m_data->m_paletteInverted; }
    void SetPaletteInverted(bool inverted);
    bool GetShowOverExposed() const { return m_data->m_showOverExposed; }
    void SetShowOverExposed(bool show);
    bool GetShowUnderExposed() const { return m_data->m_showUnderExposed; }
    void SetShowUnderExposed(bool show);
    const SV::String& GetText() const { return m_data->m_text; }

    bool IsUnitKnown() const { return m_data->m_unitKnown; }
    void SetUnitKnown(bool known);
    short GetDistanceUnit() const { return m_data->m_distanceUnit; }
    void SetDistanceUnit(short unit);
    short GetAngleUnit() const { return m_data->m_angleUnit; }
    void SetAngleUnit(short unit);

    int32_t GetLowerLevel() const { return m_data->m_lowerLevel; }
    int32_t GetUpperLevel() const { return m_data->m_upperLevel; }
    void SetLowerLevel(int32_t level);
    void SetUpperLevel(int32_t level);
    double GetRelativeRangeLow() const { return m_data->m_relativeLow; }
    void SetRelativeRangeLow(double value);
    double GetRelativeRangeHigh() const { return m_data->m_relativeHigh; }
    void SetRelativeRangeHigh(double value);
    short GetAutoContrast() const { return m_data->m_autoContrast; }
    void SetAutoContrast(short permille);
    bool IsAutoRange() const { return m_data->m_autoRange; }
    void ClearAutoRange();
    void SetAutoRange();
    void DoAutoContrast();
    void SetFullRange();
    bool IsFullRange() const;

    // Equal in what decides the picture (curves themselves, relative values,
    // text and auto contrast are not compared).
    bool operator==(const ImageDisplayData& other) const;
    bool operator!=(const ImageDisplayData& other) const { return !(*this == other); }
    // Takes over another's settings; the Change bits of what differed.
    unsigned SetDisplayData(const ImageDisplayData& other);
    // The settings a user pastes from another image.
    void Paste(const ImageDisplayData& other);

    void BuildTransferLookUp(TransferLookUp& table);
    SV::Palette BuildPalette(bool exposure, const SV::Color& overflow,
                             const SV::Color& underflow) const;
    // Overflow magenta, underflow dark green; the export flag keeps the last
    // 16 entries for the standard colours.
    SV::Palette BuildExportPalette(bool exposure, bool exportFlag) const;
    // A ramp from black to the colour (from white when inverted).
    SV::Palette BuildColorPalette(const SV::Color& color, bool exposure, const SV::Color& overflow,
                                  const SV::Color& underflow) const;

    // The colours that mark saturated and zero pixels.
    static SV::Color OverflowColor() { return SV::Color(65535, 0, 65535); }
    static SV::Color UnderflowColor() { return SV::Color(0, 32768, 0); }

    // Nested layout as an object of its own (mode 0 reads); a read that
    // leaves no active curve is bad data (17).
    void Registrate(XLoadList* list, short mode, void* user);
    void RegistrateWrite(XLoadList* list, short mode);
    void RegistrateRead(XLoadList* list, short mode);
    // Flat layout, into the list of the object that holds the settings.
    void RegistrateWrite340(XLoadList* list, short mode);
    void RegistrateRead340(XLoadList* list, short mode);
    // For the holder's notification after a read: error 17 on the list's
    // loader when the settings read name no curve (HasActiveTransferFunction).
    void RefuseWithoutCurve(const XLoadList& list) const;

private:
    short GetPaletteType(bool exposure) const;
    Data& uniquedata();

    std::shared_ptr<Data> m_data;
};
