#pragma once
// How numbers and columns are written when a table is exported as text:
// column, decimal and thousands separators and the significant decimal
// digits. In an extension's ini group it is kept as two small codes.

#include "base/param/parameter_collection.h"
#include "platform/sv/sv_string.h"

class XAppExtension;

class AsciiExportParameter : public ParameterCollection
{
public:
    class AsciiData : public ParameterCollection::CollectionData
    {
    public:
        using CollectionData::CollectionData;
        AsciiData(const AsciiData&) = default;
        Parameter::Data* Clone() const override;
        // The ini visitors see only the two codes; every other visitor sees
        // the four elements.
        int32_t Accept(ConstParameterVisitor& visitor) const override;
        int32_t Accept(ParameterVisitor& visitor) override;
    };

    enum CONVERT : unsigned
    {
        CONVERT_DECIMAL = 1,  // '.' becomes the decimal separator
        CONVERT_THOUSAND = 2, // ',' becomes the thousands separator
        CONVERT_LIST = 4,     // '|' becomes the list separator
    };

    explicit AsciiExportParameter(short id = -1);
    AsciiExportParameter(const SV::String& name, short id, int count);
    AsciiExportParameter(const Parameter& other) : ParameterCollection(other) {}
    AsciiExportParameter(const AsciiExportParameter&) = default;
    AsciiExportParameter(AsciiExportParameter&&) noexcept = default;
    AsciiExportParameter& operator=(const AsciiExportParameter&) = default;

    // 0: '.' and ','; 1: ',' and '.'; -1 otherwise.
    short GetDecimalCode() const;
    // 0 tab, 1 ',', 2 ';', -1 otherwise.
    short GetListCode() const;
    void SetDecimalCode(short code);
    void SetListCode(short code);
    void ConvertText(SV::String& text, unsigned flags) const;
    SV::String FormatValue(double value) const;

    void ReadConfig(XAppExtension* extension, const SV::String& prefix);
    void WriteConfig(XAppExtension* extension, const SV::String& prefix) const;

    char GetListSeparator() const { return getCharParameterValue(0, 0); }
    char GetDecimalSeparator() const { return getCharParameterValue(1, 0); }
    char GetThousandSeparator() const { return getCharParameterValue(2, 0); }
    short GetDecimalDigits() const { return getShortParameterValue(3, 6); }
    void SetDecimalDigits(short digits);

    // Element helpers for the data's visits.
    static short DecimalCodeOf(const CollectionData& data);
    static short ListCodeOf(const CollectionData& data);
    static void ApplyDecimalCode(CollectionData& data, short code);
    static void ApplyListCode(CollectionData& data, short code);

private:
    void Fill();
};
