#pragma once
// What the headers of the Fuji-style scanner formats share: the type code,
// 42 header texts, sensitivity and latitude, the level-to-PSL conversion,
// the scanner-name forms and the rules about the formats an image may be
// saved in. Compiled into the INF and TEM plug-ins; not exported.

#include "image/formats/common/img_file_access.h"

#include <cstdint>

class SmartActivityLookUp;

class BASLikeFileAccess : public IMGFileAccess
{
public:
    static constexpr int kHeaderTexts = 42;

    BASLikeFileAccess() = default;

    // A copy of header text index (empty for an index of 42 or more).
    virtual SV::String GetHeaderText(uint16_t index) const;

    bool IsCompatibleFormat(const ImageFormatDescription& description) const override;
    bool IsConvertableFormat(const ImageFormatDescription& description) const override;

    void SetHeaderText(uint16_t index, const SV::String& text);
    double GetSensitivity() const { return m_sensitivity; }
    void SetSensitivity(double s) { m_sensitivity = s; }
    double GetLatitude() const { return m_latitude; }
    void SetLatitude(double l) { m_latitude = l; }

    // "Fuji " and the model text with a "-" after its leading letters:
    // "BAS2500" gives "Fuji BAS-2500", "FLA 5000" "Fuji FLA-5000".
    static SV::String MakeFujiName(const SV::String& text);
    // Back to the header's form: a leading "Fuji" dropped, then letters and
    // digits kept (or, with keepPunctuation, every non-blank character).
    static SV::String StripFujiName(const SV::String& name, bool keepPunctuation);

protected:
    ~BASLikeFileAccess() override;

    // The level conversions of the header's depth: PSL (factor 400000) and
    // LAU (10000) are factor / S * rx * ry * 10^(L q / G - L / 2); the
    // square-root form is A (1 + q H / (G - 1))^2. Level 0 is 0. False
    // when the table has no entry.
    enum class Levels
    {
        Psl,
        Lau,
        SquareRoot
    };
    bool fillLevelTable(SmartActivityLookUp& table, Levels kind) const;
    // Whether a parameter file written by that program carries a reliable
    // time zone.
    static bool IsTimeZoneTrusted(const SV::String& program, const SV::String& version);
    // The header's rotation code: 0, 2, 4, 6 for 0, 90, 180, 270 degrees,
    // plus 1 when flipped.
    static short RotOpFromRotation(int rotation, bool flipped);
    // The parameter-file entries of the file names for kinds 1 and 6.
    void addFileProperties(PropertyList& list, PROPERTY kind) const;
    void clearHeaderTexts();
    // The text's leading integer (0 without one), as C's atoi reads it but
    // without overflow.
    static int32_t LeadingInt(const char* text);
    // The text's leading real number (0 without one).
    static double LeadingReal(const char* text);

    SV::String m_headerTexts[kHeaderTexts];
    double m_sensitivity = 0;
    double m_latitude = 0;
};
