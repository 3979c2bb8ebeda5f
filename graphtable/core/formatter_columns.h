#pragma once
// Columns whose values are shown by a formatter: angles in an angle format,
// physical quantities with their unit and power-of-ten prefix. The column's
// unit and precision follow its formatter.

#include "base/geometry/angle_formatter.h"
#include "base/phys_quantity.h"
#include "graphtable/core/x_column.h"
#include "platform/sv/link.h"

class XLoader;

class AngleColumn : public SV::LinkHdl, public XColumn
{
public:
    enum CHANGE
    {
        CHANGE_COLUMN = 1,    // the column takes unit and precision of the formatter
        CHANGE_FORMATTER = 2, // the formatter takes the column's precision
    };

    // -180° to +180° with precision 0 (the argument form: the given precision).
    AngleColumn();
    explicit AngleColumn(const XColumn& column);
    AngleColumn(unsigned short id, const SV::String& name, short precision, short index, int width,
                unsigned short flags);
    AngleColumn(const AngleColumn& other);

    // Tag 18: the formatter's parameter text.
    void Registrate(XLoadList* list, short access, void* user) override;
    static SV::String ClassName() { return "XColumnWithAngle"; }
    SV::String Name() const override;
    std::unique_ptr<XColumn> Clone() const override;
    // Empty; the parameter text does not describe this kind.
    SV::String GetParameter() const override;
    void SetParameter(const SV::String& text) override;
    // The base text with the formatter's parameter text as fifth field.
    SV::String ToColString() const override;
    void FromColString(const SV::String& text) override;
    void Paste(const XColumn& src) override;

    const AngleFormatter& GetFormatter() const { return m_formatter; }
    void SetFormatter(const AngleFormatter& formatter);
    // The angle as the column's formatter shows it; empty for other kinds.
    static SV::String GetAngleString(const XColumn* column, const XAngle& angle);

protected:
    void MakeConsistent(CHANGE change);

private:
    AngleFormatter m_formatter;
};

class PhysQuanColumn : public XColumn
{
public:
    enum CHANGE
    {
        CHANGE_COLUMN = 1,
        CHANGE_FORMATTER = 2,
    };

    // No unit, exponent 0, precision 0 (the argument form: the given precision).
    PhysQuanColumn();
    explicit PhysQuanColumn(const XColumn& column);
    PhysQuanColumn(unsigned short id, const SV::String& name, short precision, short index,
                   int width, unsigned short flags);
    PhysQuanColumn(const PhysQuanColumn& other);

    // Tag 19: the formatter as a nested object.
    void Registrate(XLoadList* list, short access, void* user) override;
    static SV::String ClassName() { return "XColumnWithPhysQuan"; }
    SV::String Name() const override;
    std::unique_ptr<XColumn> Clone() const override;
    SV::String GetParameter() const override;
    void SetParameter(const SV::String& text) override;
    SV::String ToColString() const override;
    void FromColString(const SV::String& text) override;
    void Paste(const XColumn& src) override;

    const PhysQuanFormatter& GetFormatter() const { return m_formatter; }
    void SetFormatter(const PhysQuanFormatter& formatter);
    static SV::String GetPhysQuanString(const XColumn* column, const RPhysicalQuantity& q);

protected:
    void MakeConsistent(CHANGE change);

private:
    void ReadFormatter(XLoader* loader, void*);

    PhysQuanFormatter m_formatter;
};
