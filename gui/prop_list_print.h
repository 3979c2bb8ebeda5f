#pragma once
// Property lists printed as name/value tables: one or more columns across
// the page, long values wrapped, groups of entries kept together in a
// column, the comment below; and the collector that splits a list over as
// many pages as it needs.

#include "base/persist/property_list.h"
#include "gui/print_item.h"
#include "platform/sv/font.h"

#include <cstdint>

class XPrintList;

class ParameterPrintItem : public XPrintItem
{
public:
    static constexpr int NO_COMMENT = 1;
    static constexpr int SINGLE_COLUMN = 2;

    ParameterPrintItem(bool landscape, int flags);

    void SetParameterList(const PropertyList& list);
    const PropertyList& GetParameterList() const { return m_list; }
    void AddSeparator() { m_list.AddSeparator(); }
    void SetFlags(int mask, bool on);
    void AddFlags(int mask) { m_flags |= static_cast<uint32_t>(mask); }
    void ClearFlags(int mask) { m_flags &= ~static_cast<uint32_t>(mask); }
    bool HasAllFlags(int mask) const
    {
        return (m_flags & static_cast<uint32_t>(mask)) == static_cast<uint32_t>(mask);
    }

    void CalcPageArea(SV::OutputDevice* device, SV::T_RECTANGLE<short>& area) override;
    bool Build(XPrinter* printer, bool preview) override;
    ParameterPrintItem* Clone() const;
    void InitPageArea(XPrintList* list);
    // Keeps the entries that fit the area (whole groups; at least the first)
    // and moves the others, with the comment, to rest.
    void FitInPageArea(SV::Printer* printer, const SV::T_RECTANGLE<short>& area,
                       PropertyList& rest);
    void Draw(SV::OutputDevice* device, const SV::T_RECTANGLE<short>& area);

    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    short GetLineHeight() const { return m_lineHeight; }

private:
    int32_t m_nameWidth = 0;
    int32_t m_valueWidth = 0;
    int32_t m_columnWidth = 0;
    int32_t m_rows = 0;
    int32_t m_columns = 0;
    PropertyList m_list;
    uint32_t m_flags;
    SV::Font m_font;
    short m_fontHeight = 8;
    short m_charWidth = 0;
    short m_lineHeight = 0;
};

class ParameterPageCollector
{
public:
    ParameterPageCollector(const PropertyList& list, const SV::String& title)
        : m_title(title), m_list(list)
    {
    }
    void SetParameterList(PropertyList& list) { m_list = list; }
    void SetTitle(const SV::String& title) { m_title = title; }
    // Appends the title and one item per page the list needs.
    bool CollectPages(XPrintList* list);

private:
    SV::String m_title;
    PropertyList m_list;
};
