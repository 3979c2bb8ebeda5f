#pragma once
// Printing a report table: its print settings, the print item that prints
// one page's share of the rows, and the collector that cuts the rows into
// pages, repeating the column header on every page.

#include "base/persist/load_data.h"
#include "base/persist/property_list.h"
#include "graphtable/core/x_report.h"
#include "gui/print_item.h"
#include "platform/sv/font.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class XAppExtension;
class XPrintList;
class XPrinter;

class TablePrintInfo : public XLoadData
{
public:
    enum : int
    {
        TAG_PRINT = 20,
        TAG_LANDSCAPE = 21,
        TAG_FONT = 22,
        TAG_FONT_SIZE = 23,
        TAG_SEPARATE = 24,
        TAG_ALL = 25,
        TAG_ALL_ROWS = 26,
        TAG_START = 27,
        TAG_END = 28,
        TAG_SEPARATE_PAGE = 29,
    };

    TablePrintInfo();
    TablePrintInfo(const TablePrintInfo& other) = default;
    TablePrintInfo& operator=(const TablePrintInfo& other) = default;
    ~TablePrintInfo() override;

    // Print, landscape, print again, all, separate, font, font size, all
    // rows, start, end, separate page. Title, parameter, oversize answer and
    // index are not stored.
    void Registrate(XLoadList* list, short access, void* user) override;
    // Keys prefix + "PrintTable..." of the extension's group.
    void ReadConfig(XAppExtension* ext, const SV::String& prefix);
    void WriteConfig(XAppExtension* ext, const SV::String& prefix) const;

    bool GetPrint() const { return m_print; }
    void SetPrint(bool on) { m_print = on; }
    bool GetParameter() const { return m_parameter; }
    void SetParameter(bool on) { m_parameter = on; }
    bool GetAllRows() const { return m_allRows; }
    void SetAllRows(bool on) { m_allRows = on; }
    bool GetLandscape() const { return m_landscape; }
    void SetLandscape(bool on) { m_landscape = on; }
    bool GetAll() const { return m_all; }
    void SetAll(bool on) { m_all = on; }
    bool GetSeparate() const { return m_separate; }
    void SetSeparate(bool on) { m_separate = on; }
    bool GetSeparatePage() const { return m_separatePage; }
    void SetSeparatePage(bool on) { m_separatePage = on; }
    const SV::String& GetTitle() const { return m_title; }
    void SetTitle(const SV::String& title) { m_title = title; }
    const SV::Font& GetFont() const { return m_font; }
    void SetFont(const SV::Font& font) { m_font = font; }
    // Points.
    short GetFontSize() const { return m_fontSize; }
    void SetFontSize(short size) { m_fontSize = size; }
    int32_t GetStart() const { return m_start; }
    void SetStart(int32_t row) { m_start = row; }
    // The last row to print; -1 to the end.
    int32_t GetEnd() const { return m_end; }
    void SetEnd(int32_t row) { m_end = row; }
    bool GetAllowOversize() const { return m_allowOversize; }
    void SetAllowOversize(bool on) { m_allowOversize = on; }
    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }

private:
    SV::String m_title;
    bool m_landscape = false;
    bool m_print = true;
    bool m_parameter = false;
    bool m_all = true;
    bool m_separate = false;
    bool m_separatePage = false;
    SV::Font m_font;
    short m_fontSize = 8;
    bool m_allRows = true;
    int32_t m_start = 0;
    int32_t m_end = -1;
    bool m_allowOversize = false;
    int32_t m_index = -1;
};

// A copy of a report restricted to the rows of one page, printed with its
// own font into the item's used space.
class TablePrintItem : public XReport, public XPrintItem
{
public:
    // Print items of this kind carry this type.
    static constexpr int TYPE_TABLE = 6;

    explicit TablePrintItem(const XReport& report);
    ~TablePrintItem() override;

    void SetFont(const SV::Font& font) { m_font = font; }
    const SV::Font& GetFont() const { return m_font; }
    bool Build(XPrinter* printer, bool preview) override;

private:
    SV::Font m_font;
};

class TablePageCollector
{
public:
    TablePageCollector(const XReport& report, TablePrintInfo& info);

    // A parameter block printed ahead of the table.
    void SetParameterList(const PropertyList& list) { m_parameters = list; }
    // False when the user cancelled or an item could not be made.
    bool CollectPages(XPrintList* list);

protected:
    // Asks whether a table wider than the page is printed anyway (its
    // columns continued on following pages); once for all the tables of a
    // print list.
    virtual bool QueryAllowOversize();

public:
    virtual ~TablePageCollector() = default;

private:
    TablePrintInfo& m_info;
    const XReport& m_report;
    PropertyList m_parameters;
};
