// The column sets of the array, compare and slide result tables and the
// helpers that give them link names, units and one sub-column per channel.
#include "array/display/grid_report_interface.h"
#include "array/grid/grid_data.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/core/report_columns.h"

#include <memory>

namespace {

// Appends columns with indexes from the counter on.
class ColumnBuilder
{
public:
    // Both arguments are kept as references, so the caller's counter has moved on by one per added
    // column when the Init functions return, and the caller can go on adding from there.
    ColumnBuilder(ReportColumns& columns, short& counter) : m_columns(columns), m_counter(counter)
    {
    }

    XColumn& Integer(unsigned short id, const char* title, bool shown, unsigned short flags = 0x10,
                     int width = 14)
    {
        return Add(std::make_shared<IntegerColumn>(id, SV::String(title), short(1), m_counter,
                                                   width, flags),
                   shown);
    }
    XColumn& Double(unsigned short id, const char* title, bool shown, short precision = 1,
                    unsigned short flags = 0)
    {
        return Add(
            std::make_shared<DoubleColumn>(id, SV::String(title), precision, m_counter, 14, flags),
            shown);
    }
    XColumn& Text(unsigned short id, const char* title, bool shown, unsigned short flags = 0)
    {
        return Add(std::make_shared<StringColumn>(id, SV::String(title), m_counter, 14, flags),
                   shown);
    }
    // Builds the base XColumn with the given type instead of a derived class. Columns made this
    // way have no switch for visibility and start out shown.
    XColumn& Plain(unsigned short id, short type, const char* title, short precision)
    {
        return Add(
            std::make_shared<XColumn>(id, type, SV::String(title), precision, m_counter, 14, 0),
            true);
    }
    // The link itself is passed empty; InitUrlColumnsHeader later finds the column by its id and
    // sets its name and link.
    XColumn& Url(unsigned short id, const char* title, const char* alias, bool shown)
    {
        XColumn& c = Add(std::make_shared<URLColumn>(short(id), SV::String(title), SV::String(),
                                                     m_counter, 14, 0),
                         shown);
        c.SetAlias(SV::String(alias), -1);
        return c;
    }

private:
    // The column was built with the counter's present value, so the counter may only move on
    // afterwards. The returned reference relies on the column set keeping a share of the column,
    // since the caller's pointer is a temporary.
    XColumn& Add(const std::shared_ptr<XColumn>& column, bool shown)
    {
        m_columns.Add(column, shown);
        ++m_counter;
        return *column;
    }

    ReportColumns& m_columns;
    short& m_counter;
};

void IndexBlock(ColumnBuilder& b)
{
    b.Integer(1, "Index", true, 0x12, 8);
}

// Array and slide tables use the same ids and differ only in the titles of 25 to 27 and in whether
// Type starts out shown. GetDotCellValue can therefore serve both, taking the level of 25 to 27
// from the id.
void LabelBlock(ColumnBuilder& b, bool slide)
{
    b.Text(2, "Label", true, 0x10);
    b.Text(25, slide ? "Field" : "Label 1", false, 0x10);
    b.Text(26, slide ? "Block" : "Label 2", false, 0x10);
    b.Text(27, slide ? "Spot" : "Label 3", false, 0x10);
    b.Integer(23, "Row Index", false);
    b.Integer(24, "Column Index", false);
    b.Text(3, "Type", !slide, 0x12);
}

// These four ids stand in the same order in InitUrlColumnsHeader, which gives them links 1 to 4. A
// change here has to be made there too.
void LinkBlock(ColumnBuilder& b)
{
    b.Url(12, "Name", "UrlLink1", true);
    b.Url(13, "ID", "UrlLink2", true);
    b.Url(35, "<unused>", "UrlLink3", false);
    b.Url(36, "<unused>", "UrlLink4", false);
}

void PositionBlock(ColumnBuilder& b)
{
    b.Integer(20, "x Position", false).SetUnit(SV::String("pixel"), 1.0);
    b.Integer(21, "y Position", false).SetUnit(SV::String("pixel"), 1.0);
    b.Integer(22, "Diameter", false).SetUnit(SV::String("pixel"), 1.0);
}

// The first six titles belong to the index columns 29 to 34, the last six to the label columns 42
// to 47, each as row and column in turn. For i = 2 the first loop adds id 31 as "Row 2" or "Block
// Row", the second id 44 as "Row Label 2" or "Block Row Label". GetDotCellValue reads the ids in
// this order, so the titles must not be rearranged alone.
void GridIndexBlock(ColumnBuilder& b, bool slide)
{
    static const char* const array[] = {"Row 1",          "Column 1",       "Row 2",
                                        "Column 2",       "Row 3",          "Column 3",
                                        "Row Label 1",    "Column Label 1", "Row Label 2",
                                        "Column Label 2", "Row Label 3",    "Column Label 3"};
    static const char* const slides[] = {
        "Field Row",       "Field Column",       "Block Row",       "Block Column",
        "Spot Row",        "Spot Column",        "Field Row Label", "Field Column Label",
        "Block Row Label", "Block Column Label", "Spot Row Label",  "Spot Column Label"};
    const char* const* titles = slide ? slides : array;
    for (int i = 0; i < 6; ++i)
        b.Integer(static_cast<unsigned short>(29 + i), titles[i], false);
    for (int i = 0; i < 6; ++i)
        b.Text(static_cast<unsigned short>(42 + i), titles[6 + i], false, 0x10);
}

} // namespace

// The order of the calls fixes the column indexes, because each call takes the next value of the
// counter.
void GridDotReportInterface::InitArrayColumns(ReportColumns& columns, short& counter)
{
    ColumnBuilder b(columns, counter);
    IndexBlock(b);
    LabelBlock(b, false);
    LinkBlock(b);
    PositionBlock(b);
    // The area keeps this unit: id 7 is not among the ids whose unit InitArrayColumnsUnit
    // replaces.
    b.Double(7, "Area", true).SetUnit(SV::String("pixel"), 1.0);
    b.Double(4, "Integral", true).SetAlias(SV::String(), 4);
    b.Double(6, "Bkg", true);
    b.Double(8, "Integral-Bkg", true).SetAlias(SV::String(), 8);
    b.Double(5, "Integral/Area", false).SetAlias(SV::String(), 5);
    b.Double(9, "Integral/Area-Bkg", false).SetAlias(SV::String(), 9);
    b.Double(54, "Mean", true).SetAlias(SV::String(), 54);
    b.Double(56, "Mean-Bkg", true).SetAlias(SV::String(), 56);
    b.Double(51, "Median", true);
    b.Double(52, "Median-Bkg", true);
    b.Double(50, "Homogeneity", true).SetUnit(SV::String("%"), 1.0);
    b.Double(53, "Saturated", true).SetUnit(SV::String("pixel"), 1.0);
    b.Double(15, "Average", true);
    // Shares its title with id 15, but shows the feature's mean of the normalized values times
    // 100, which GetDotCellValue forms. Hence the percent unit and an alias of its own.
    XColumn& average = b.Double(41, "Average", true);
    average.SetAlias(SV::String("%Average-Bkg"), -1);
    average.SetUnit(SV::String("%"), 1.0);
    b.Double(17, "Deviation", true);
    // GetProbeCellValue forms id 19 as a share of the feature's mean, without sign, while id 17 is
    // the plain distance from that mean.
    XColumn& deviation = b.Double(19, "Deviation", true);
    deviation.SetAlias(SV::String("%Deviation-Bkg"), -1);
    deviation.SetUnit(SV::String("%"), 1.0);
    b.Text(39, "Quality", true);
    b.Double(38, "Reference", true);
    // Id 11 is the percent form of the normalized value and starts out hidden; id 61 below shows
    // the value itself.
    XColumn& percent = b.Double(11, "Normalized", false);
    percent.SetAlias(SV::String("%Normalized"), -1);
    percent.SetUnit(SV::String("%"), 1.0);
    b.Double(61, "Normalized", true, 4);
    b.Double(62, "Bkg Normalized", false, 4);
    b.Double(63, "Log Normalized", false, 4);
    GridIndexBlock(b, false);
}

void GridDotReportInterface::InitCompareColumns(ReportColumns& columns, short& counter)
{
    ColumnBuilder b(columns, counter);
    IndexBlock(b);
    LabelBlock(b, false);
    LinkBlock(b);
    b.Plain(39, 0, "Quality", 1);
    b.Plain(61, 2, "Normalized", 1);
    b.Plain(62, 2, "Bkg Normalized", 1);
    b.Plain(63, 2, "Log Normalized", 1);
    b.Plain(57, 2, "Ratio", 2);
    b.Plain(59, 2, "Log Ratio", 2);
    // The low twelve bits of this id are 0, and GetDotCellValue has no case for 0, so it leaves
    // such a cell as it is.
    b.Plain(0x7000, 2, "Expression", 1);
    GridIndexBlock(b, false);
}

void GridDotReportInterface::InitSlideColumns(ReportColumns& columns, short& counter)
{
    ColumnBuilder b(columns, counter);
    IndexBlock(b);
    LabelBlock(b, true);
    LinkBlock(b);
    PositionBlock(b);
    b.Double(7, "Area", true).SetUnit(SV::String("pixel"), 1.0);
    b.Double(4, "Integral", true).SetAlias(SV::String(), 4);
    b.Double(54, "Mean", true).SetAlias(SV::String(), 54);
    b.Double(51, "Median", true);
    // The slide background is id 55, read with GetBackground, whereas the array table shows id 6,
    // read with GetIntegralBkg. Code that looks for the background column by id must know the
    // table.
    b.Double(55, "Bkg", true);
    b.Double(8, "Integral-Bkg", true).SetAlias(SV::String(), 8);
    b.Double(56, "Mean-Bkg", true).SetAlias(SV::String(), 56);
    b.Double(52, "Median-Bkg", true);
    b.Double(74, "Integral SD", true, 2);
    b.Double(75, "Bkg SD", true, 2);
    b.Integer(53, "Saturated", true).SetUnit(SV::String("pixel"), 1.0);
    b.Double(50, "Homogeneity", true).SetUnit(SV::String("%"), 1.0);
    b.Double(64, "Probe Median", true);
    b.Double(65, "Difference", true);
    // Unlike the array's deviation this one keeps its sign: a spot below its feature's median
    // gives a negative percentage.
    XColumn& relative = b.Double(66, "Rel. Difference", true);
    relative.SetAlias(SV::String("%Deviation"), -1);
    relative.SetUnit(SV::String("%"), 1.0);
    b.Text(39, "Quality", true);
    b.Double(60, "Reference", true);
    b.Double(61, "Normalized", true, 4);
    b.Double(62, "Bkg Normalized", true, 4);
    b.Double(63, "Log Normalized", true, 4);
    // FormValuesEntry has no case for 57, 58 and 59. Ratios, log ratios and expressions need two
    // channels and are formed by GetSlideRatioValue instead.
    b.Double(57, "Ratio", true, 4);
    b.Double(59, "Log Ratio", true, 4);
    b.Double(58, "Expression", true, 2);
    GridIndexBlock(b, true);
}

void GridReportInterface::InitUrlColumnsHeader(ReportColumns& columns, const GridData* data)
{
    if (!data) return;
    static const unsigned short ids[] = {12, 13, 35, 36};
    for (int i = 0; i < 4; ++i) {
        // A column set without the id, or with a column of another class under it, yields null
        // here and is passed over.
        auto* column = dynamic_cast<URLColumn*>(columns.ColumnById(ids[i]));
        if (!column) continue;
        const UrlLink& link = data->GetUrlLink(i + 1);
        column->SetName(link.GetName());
        column->SetUrlLink(link.GetLink());
    }
}

// Sets the measuring unit on the intensity columns; ids that the set does not hold are skipped.
// areaFactor must not be 0, because its reciprocal becomes the factor of the two per-area columns:
// 0.25 gives a factor of 4.
void GridReportInterface::InitArrayColumnsUnit(ReportColumns& columns, const SV::String& unit,
                                               const SV::String& areaUnit, double areaFactor)
{
    static const unsigned short ids[] = {4, 6, 8, 54, 56, 51, 52, 14, 15, 37, 38, 16, 17};
    for (const unsigned short id : ids)
        if (XColumn* c = columns.ColumnById(id)) c->SetUnit(unit, 1.0);
    // With no area unit the per-area columns carry the plain unit, so that no slash is left at the
    // end.
    const SV::String perArea = areaUnit.IsEmpty() ? unit : unit + "/" + areaUnit;
    for (const unsigned short id : {5, 9})
        if (XColumn* c = columns.ColumnById(id)) c->SetUnit(perArea, 1 / areaFactor);
}

void GridReportInterface::InitSlideColumnsUnit(ReportColumns& columns, const SV::String& unit)
{
    static const unsigned short ids[] = {4, 54, 51, 55, 8, 56, 52, 64, 65, 60};
    for (const unsigned short id : ids)
        if (XColumn* c = columns.ColumnById(id)) c->SetUnit(unit, 1.0);
}

// Gives each per-channel column n sub-columns, whose sub id the cell functions read as the
// channel. The list is wider than what InitSlideColumns adds, for instance 49 and 67 to 73; an id
// without a column has no effect.
void GridReportInterface::InitSlideColumnsChannelCount(ReportColumns& columns, short n)
{
    static const unsigned short ids[] = {49, 4,  55, 8,  54, 56, 51, 52, 53, 74,
                                         75, 50, 64, 65, 66, 39, 60, 61, 62, 63,
                                         67, 68, 69, 70, 57, 59, 72, 73, 71, 58};
    for (const unsigned short id : ids) {
        // By id alone: an alias id must not make another column take the
        // channels.
        for (const auto& c : columns)
            if (c && c->Id() == id) {
                // The full width becomes n sub-column widths.
                c->SetSubCount(n);
                // Only the first column with the id is changed, then the next id is looked up.
                break;
            }
    }
}
