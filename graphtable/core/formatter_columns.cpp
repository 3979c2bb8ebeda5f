/*
 * Keeps a column's unit and precision in step with the formatter that it owns, once for angles and
 * once for physical quantities. Constructors, loading, text parsing, pasting and SetFormatter
 * change the formatter first and then call MakeConsistent(CHANGE_COLUMN), which copies its unit
 * and precision into the base column. Persistence runs on two paths: Registrate for tagged lists,
 * and ToColString with FromColString for settings texts. GetParameter stays empty in both classes,
 * so the formatter travels only on those two paths.
 */
#include "graphtable/core/formatter_columns.h"

#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "graphtable/core/x_load_column.h"

namespace {

constexpr AngleFormatter::FMT kPlusMinus180 = AngleFormatter::FMT(6);

bool Writes(short access)
{
    return access == XLOAD_SAVE || access == XLOAD_EXPORT;
}

// The ";"-fields of a settings text that begin with the name.
template <class F> void ForFieldsNamed(const SV::String& text, const SV::String& name, F f)
{
    const uint16_t n = text.GetTokenCount(';');
    // The callback runs for each match in text order, so with two matching fields the later one
    // overwrites the earlier. Only the beginning is compared: for the name "B", the text "a;B1;c"
    // yields the single call f("B1").
    for (uint16_t i = 0; i < n; ++i) {
        const SV::String field = text.GetToken(i, ';');
        if (field.Copy(0, name.Len()) == name) f(field);
    }
}

} // namespace

// AngleColumn.

AngleColumn::AngleColumn() : m_formatter(kPlusMinus180, 0)
{
    SetCellType(CellValue::TYPE_DOUBLE);
    MakeConsistent(CHANGE_COLUMN);
}

AngleColumn::AngleColumn(const XColumn& column) : XColumn(column), m_formatter(kPlusMinus180, 0)
{
    // The base part comes from the given column, but its unit and precision are replaced by those
    // of the new formatter, so a column with precision 3 ends with 0.
    MakeConsistent(CHANGE_COLUMN);
}

AngleColumn::AngleColumn(unsigned short id, const SV::String& name, short precision, short index,
                         int width, unsigned short flags)
    : XColumn(id, CellValue::TYPE_DOUBLE, name, precision, index, width, flags),
      m_formatter(kPlusMinus180, 0)
{
    // Has to precede MakeConsistent: the formatter starts with precision 0, which would otherwise
    // overwrite the precision just given to the base column.
    m_formatter.SetPrecision(precision);
    MakeConsistent(CHANGE_COLUMN);
}

AngleColumn::AngleColumn(const AngleColumn& other) : SV::LinkHdl(other), XColumn(other)
{
    m_formatter = other.m_formatter;
    MakeConsistent(CHANGE_COLUMN);
}

void AngleColumn::Registrate(XLoadList* list, short access, void* user)
{
    XColumn::Registrate(list, access, user);
    const bool write = Writes(access);
    // The callback captures this and runs when the list is processed, so the column has to stay
    // alive and in place until then. The access mode is captured by value because the parameter is
    // gone by that time.
    list->Registrate(TAG_ANGLE, XLoadList::LoaderLink([this, write](XLoader* loader, void*) {
                         if (write) {
                             const SV::String param = m_formatter.GetParam();
                             loader->WriteStringItem(&param);
                             return;
                         }
                         SV::String param;
                         // A failed read leaves formatter, unit and precision as they were.
                         if (!loader->ReadStringItem(&param)) return;
                         m_formatter.SetParam(param);
                         MakeConsistent(CHANGE_COLUMN);
                     }));
}

SV::String AngleColumn::Name() const
{
    return ClassName();
}

std::unique_ptr<XColumn> AngleColumn::Clone() const
{
    return std::make_unique<AngleColumn>(*this);
}

SV::String AngleColumn::GetParameter() const
{
    return SV::String();
}

void AngleColumn::SetParameter(const SV::String&) {}

SV::String AngleColumn::ToColString() const
{
    return XColumn::ToColString() + m_formatter.GetParam() + ";";
}

void AngleColumn::FromColString(const SV::String& text)
{
    XColumn::FromColString(text);
    ForFieldsNamed(text, AngleFormatter::ClassName(), [this](const SV::String& field) {
        // The field is parsed into a temporary, and only precision and format are taken over from
        // it; whatever else the column's own formatter holds is kept.
        AngleFormatter f;
        f.SetParam(field);
        m_formatter.SetPrecision(f.GetPrecision());
        m_formatter.SetFormat(f.GetFormat());
        MakeConsistent(CHANGE_COLUMN);
    });
}

void AngleColumn::Paste(const XColumn& src)
{
    XColumn::Paste(src);
    if (const auto* angle = dynamic_cast<const AngleColumn*>(&src)) {
        m_formatter = angle->m_formatter;
        MakeConsistent(CHANGE_COLUMN);
    } else if (const auto* loaded = dynamic_cast<const XLoadColumn*>(&src)) {
        if (const AngleFormatter* f = loaded->GetAngleFormatter()) SetFormatter(*f);
    }
}

void AngleColumn::SetFormatter(const AngleFormatter& formatter)
{
    m_formatter.SetPrecision(formatter.GetPrecision());
    m_formatter.SetFormat(formatter.GetFormat());
    MakeConsistent(CHANGE_COLUMN);
}

void AngleColumn::MakeConsistent(CHANGE change)
{
    // The direction matters: CHANGE_COLUMN overwrites the column's unit and precision, while
    // CHANGE_FORMATTER passes only the precision back and leaves the unit alone. With formatter
    // precision 2 and column precision 4, the first gives 2 on both sides, the second 4. The
    // factor 1.0 leaves values unscaled, as the formatter does the conversion for display.
    if (change == CHANGE_COLUMN) {
        SetUnit(m_formatter.GetUnitString(), 1.0);
        SetPrecisionField(m_formatter.GetPrecision());
    } else if (change == CHANGE_FORMATTER) {
        m_formatter.SetPrecision(static_cast<short>(GetPrecision()));
    }
}

SV::String AngleColumn::GetAngleString(const XColumn* column, const XAngle& angle)
{
    // The cast yields null for a null column as well as for another kind, so both give the empty
    // text.
    const auto* c = dynamic_cast<const AngleColumn*>(column);
    return c ? c->m_formatter.GetFormattedValueString(angle) : SV::String();
}

// PhysQuanColumn.

PhysQuanColumn::PhysQuanColumn() : m_formatter(0, 1, 1, 0)
{
    SetCellType(CellValue::TYPE_DOUBLE);
    MakeConsistent(CHANGE_COLUMN);
}

PhysQuanColumn::PhysQuanColumn(const XColumn& column) : XColumn(column), m_formatter(0, 1, 1, 0)
{
    MakeConsistent(CHANGE_COLUMN);
}

PhysQuanColumn::PhysQuanColumn(unsigned short id, const SV::String& name, short precision,
                               short index, int width, unsigned short flags)
    : XColumn(id, CellValue::TYPE_DOUBLE, name, precision, index, width, flags),
      m_formatter(0, 1, 1, precision)
{
    MakeConsistent(CHANGE_COLUMN);
}

PhysQuanColumn::PhysQuanColumn(const PhysQuanColumn& other)
    : XColumn(other), m_formatter(other.m_formatter)
{
    MakeConsistent(CHANGE_COLUMN);
}

void PhysQuanColumn::Registrate(XLoadList* list, short access, void* user)
{
    XColumn::Registrate(list, access, user);
    // Writing can hand over the formatter itself, as nothing in the column changes. Reading goes
    // through ReadFormatter, because filling the member directly would leave the column's unit and
    // precision at their old values.
    if (Writes(access))
        list->Registrate(TAG_PHYSQUAN, &m_formatter);
    else
        list->Registrate(TAG_PHYSQUAN, XLoadList::LoaderLink(this, &PhysQuanColumn::ReadFormatter));
}

void PhysQuanColumn::ReadFormatter(XLoader* loader, void*)
{
    // Reading into a temporary keeps a failed or partial read from touching the column's
    // formatter.
    PhysQuanFormatter f;
    if (loader->Read(&f) != XERR_NONE) return;
    SetFormatter(f);
}

SV::String PhysQuanColumn::Name() const
{
    return ClassName();
}

std::unique_ptr<XColumn> PhysQuanColumn::Clone() const
{
    return std::make_unique<PhysQuanColumn>(*this);
}

SV::String PhysQuanColumn::GetParameter() const
{
    return SV::String();
}

void PhysQuanColumn::SetParameter(const SV::String&) {}

SV::String PhysQuanColumn::ToColString() const
{
    return XColumn::ToColString() + m_formatter.GetParam() + ";";
}

void PhysQuanColumn::FromColString(const SV::String& text)
{
    XColumn::FromColString(text);
    ForFieldsNamed(text, PhysQuanFormatter::ClassName(), [this](const SV::String& field) {
        // Unlike in AngleColumn, the field is parsed straight into the member, so MakeConsistent
        // has to follow to carry the result into the column.
        m_formatter.SetParam(field);
        MakeConsistent(CHANGE_COLUMN);
    });
}

void PhysQuanColumn::Paste(const XColumn& src)
{
    XColumn::Paste(src);
    if (const auto* pq = dynamic_cast<const PhysQuanColumn*>(&src)) {
        m_formatter = pq->m_formatter;
    } else if (const auto* loaded = dynamic_cast<const XLoadColumn*>(&src)) {
        if (const PhysQuanFormatter* f = loaded->GetPhysQuanFormatter()) m_formatter = *f;
    }
    // Runs for any source kind: after a paste from a plain column the formatter is unchanged, and
    // its unit and precision replace whatever the base Paste brought in.
    MakeConsistent(CHANGE_COLUMN);
}

void PhysQuanColumn::SetFormatter(const PhysQuanFormatter& formatter)
{
    // Dimension, exponent and precision are set one by one, and the unit text is derived from them
    // afterwards, so MakeConsistent has to come last.
    m_formatter.SetDimension(formatter.GetDimension());
    m_formatter.SetExponent(formatter.GetExponent());
    m_formatter.SetPrecision(formatter.GetPrecision());
    MakeConsistent(CHANGE_COLUMN);
}

void PhysQuanColumn::MakeConsistent(CHANGE change)
{
    if (change == CHANGE_COLUMN) {
        SetUnit(m_formatter.GetUnitString(), 1.0);
        SetPrecisionField(m_formatter.GetPrecision());
    } else if (change == CHANGE_FORMATTER) {
        m_formatter.SetPrecision(static_cast<short>(GetPrecision()));
    }
}

SV::String PhysQuanColumn::GetPhysQuanString(const XColumn* column, const RPhysicalQuantity& q)
{
    const auto* c = dynamic_cast<const PhysQuanColumn*>(column);
    return c ? c->m_formatter.GetFormattedValueString(q) : SV::String();
}
