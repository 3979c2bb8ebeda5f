// The column sets of a new region report: the region columns, the channel
// columns of the multi-labelling study and the polar columns of the
// crystallography study.
#include "graphtable/core/calculated_column.h"
#include "graphtable/core/column_kinds.h"
#include "graphtable/core/foreign_column.h"
#include "graphtable/core/formatter_columns.h"
#include "graphtable/core/percent_column.h"
#include "graphtable/core/report_columns.h"
#include "modules/2d-densitometry/normalizer_doc_data.h"
#include "modules/2d-densitometry/region_doc_data.h"
#include "modules/2d-densitometry/region_report_interface.h"
#include "modules/2d-densitometry/region_texts.h"

#include <memory>

namespace {

using ColumnPtr = std::shared_ptr<XColumn>;

int Len(const SV::String& s)
{
    return int(s.Len());
}

// Appends columns with the indices of one counter.
class ColumnMaker
{
public:
    // next is the first free index: 0 for a new set, or the value an earlier maker's Next gave.
    ColumnMaker(ReportColumns& columns, short next) : m_columns(columns), m_next(next) {}

    const ColumnPtr& Add(ColumnPtr column, bool shown, const char* alias = nullptr)
    {
        if (alias) column->SetAlias(SV::String(alias), -1);
        m_columns.Add(column, shown);
        return m_columns.GetEntry(m_columns.GetCount() - 1);
    }
    const ColumnPtr& Integer(unsigned short id, const SV::String& title, short precision, int width,
                             unsigned short flags, bool shown)
    {
        // Each column takes its index at the moment it is made, so the order of the calls fixes
        // the indices, and moving a call renumbers the columns around it.
        return Add(std::make_shared<IntegerColumn>(id, title, precision, m_next++, width, flags),
                   shown);
    }
    const ColumnPtr& Text(unsigned short id, const SV::String& title, int width,
                          unsigned short flags, bool shown)
    {
        return Add(std::make_shared<StringColumn>(id, title, m_next++, width, flags), shown);
    }
    // Fitted to their headers, value columns keep room for their widest
    // values (XColumn::RecalcWidth).
    const ColumnPtr& Double(unsigned short id, const SV::String& title, short precision, int width,
                            unsigned short flags, bool shown, const char* alias = nullptr)
    {
        return Add(std::make_shared<DoubleColumn>(id, title, precision, m_next++, width, flags),
                   shown, alias);
    }
    // The percent twin; a fixed index does not advance the counter.
    void Percent(const XColumn& base, short precision, int width, bool shown, const char* alias,
                 short fixedIndex = -1)
    {
        const short index = fixedIndex >= 0 ? fixedIndex : m_next++;
        Add(std::make_shared<PercentColumn>(base, precision, index, width, 0), shown, alias);
    }
    short Next() const { return m_next; }
    // For columns the caller builds itself, such as ForeignColumn or AngleColumn, so that they
    // draw on the same counter.
    short Take() { return m_next++; }

private:
    ReportColumns& m_columns;
    short m_next;
};

} // namespace

// Fills the set in a fixed order and returns the first free index, from which further columns can
// go on. Without the study extras this is 24; the four name, user and date columns make it 28, the
// two RF columns 26.
short RegionListReportInterface::CreateRegionColumns(ReportColumns& columns, unsigned short study)
{
    ColumnMaker make(columns, 0);
    const SV::String quantity(GetQuantityText());
    make.Integer(RCOL_NUMBER, SV::String(GetNoText()), 3, 4, 0x10, true);
    make.Integer(RCOL_GROUP, SV::String(GetGrpText()), 3, 4, 0x12, true);
    make.Text(RCOL_GROUP_NAME, SV::String(GetGrpNameText()), 10, 0x10, true);
    make.Text(RCOL_NAME, SV::String(GetNameText()), 14, 0x30, true);
    make.Text(RCOL_DESCRIPTION, SV::String(GetDescriptionText()), 14, 0x30, false);
    // These four columns move every later counted index up by four: Type has 5 without them and 9
    // with them.
    if (study == STUDY_2D_PLUS || study == STUDY_WHOLE_BODY || study == STUDY_WHOLE_BODY_PRO) {
        make.Text(RCOL_NAME_ID, SV::String(GetNameIdText()), 14, 0x30, true);
        make.Text(RCOL_USER_NAME, SV::String(GetUserNameText()), 14, 0x30, true);
        make.Text(RCOL_USER_ID, SV::String(GetUserIdText()), 14, 0x30, true);
        make.Text(RCOL_DATE, SV::String(GetDateTimeText()), 26, 0x30, true);
    }
    // Wide enough for the longest type, "Standard", which 7 characters cut.
    make.Text(RCOL_TYPE, SV::String("Type"), 8, 0x32, true);
    const ColumnPtr& area = make.Double(RCOL_AREA, SV::String("Area"), 1, 10, 0, true);
    // The fixed index leaves the counter alone: when Area has 6, Position gets 7.
    make.Percent(*area, 2, 10, false, "%Area", 5);
    make.Integer(RCOL_POSITION, SV::String("Position"), 1, 12, 0, false);
    make.Double(RCOL_POS_X, SV::String("Position X"), 1, 12, 0, false);
    make.Double(RCOL_POS_Y, SV::String("Position Y"), 1, 12, 0, false);
    if (study == STUDY_TLC2D) {
        make.Double(RCOL_RF1, SV::String("RF-1"), 2, 10, 0, true);
        make.Double(RCOL_RF2, SV::String("RF-2"), 2, 10, 0, true);
    }
    make.Integer(RCOL_LIMITS, SV::String("Int. Limits"), 1, 12, 0, false);

    // The quantity columns, each with its percent twin.
    struct Quantity
    {
        unsigned short id;
        // A suffix for the common title, not a whole title; null adds nothing.
        const char* title;
        short precision;
        int extra; // width beyond the title
        bool shown;
        const char* alias;
        bool percentShown;
        const char* percentAlias;
    };
    const SV::String intensity(GetIntensityText());
    const SV::String density(GetDensityText());
    // The aliases are literals, while the titles are built from texts fetched at run time, so the
    // two do not follow each other.
    const Quantity quantities[] = {
        {RCOL_INTEGRAL, nullptr, 1, 0, true, "Integral", false, "%Integral"},
        {RCOL_INTEGRAL_BKG, "-Bkg", 1, 0, true, "Integral-Bkg", true, "%Integral-Bkg"},
        {RCOL_DENSITY, nullptr, 2, 4, false, "Integral/Area", false, "%Integral/Area"},
        {RCOL_DENSITY_BKG, "-Bkg", 2, 4, false, "Integral/Area-Bkg", false, "%Integral/Area-Bkg"},
    };
    // The width follows the title: with an intensity text of 9 characters, the -Bkg column is 13
    // wide and its percent twin 15. A density text of the same length gives 17, through the 4
    // extra characters, and again 15 for the twin.
    for (const Quantity& q : quantities) {
        SV::String title = q.id == RCOL_INTEGRAL || q.id == RCOL_INTEGRAL_BKG ? intensity : density;
        if (q.title) title += q.title;
        const ColumnPtr& c =
            make.Double(q.id, title, q.precision, Len(title) + q.extra, 0, q.shown, q.alias);
        make.Percent(*c, 2, Len(title) + 2, q.percentShown, q.percentAlias);
    }
    make.Double(RCOL_STD, SV::String("Std. ") + quantity, 1, 14, 0, true, "Standard");
    const ColumnPtr& recalc =
        make.Double(RCOL_RECALC, SV::String("Recalc. ") + quantity, 2, 14, 0, true, "Recalculate");
    make.Percent(*recalc, 2, 12, false, "%Recalculate");
    const ColumnPtr& perArea = make.Double(RCOL_RECALC_AREA, SV::String("Recalc. ") + density, 2,
                                           14, 0, true, "Recalculate/Area");
    make.Percent(*perArea, 2, 12, false, "%Recalculate/Area");
    return make.Next();
}

short RegionReportInterface::AddChannelColumns(ReportColumns& columns, short next) const
{
    // Without a normalizer there is no second channel to read: nothing is added and next comes
    // back unchanged, so the caller can go on with it.
    NormalizerDocData* normalizer = m_data.GetNormalizer();
    if (!normalizer) return next;
    ColumnMaker make(columns, next);
    // The name is cut to three characters, which keeps the titles short: "Integral" gives "Int.".
    const SV::String n = m_data.GetIntensityName().Copy(0, 3) + ".";
    // The values come from the normalizer's column foreignId, while id names the column in this
    // report. These columns start hidden.
    auto foreign = [&](unsigned short id, const SV::String& title, unsigned short foreignId,
                       const char* alias) {
        make.Add(std::make_shared<ForeignColumn>(id, CellValue::TYPE_DOUBLE, title, 1, make.Take(),
                                                 Len(title), normalizer, foreignId, 0),
                 false, alias);
    };
    foreign(RCOL_CHANNEL2, n + " Chan. 2", RCOL_INTEGRAL, "Channel2");
    foreign(RCOL_CHANNEL2_BKG, n + "-Bkg Chan. 2", RCOL_INTEGRAL_BKG, "Channel2-Bkg");
    auto calculated = [&](unsigned short id, const SV::String& title, unsigned short dividend,
                          unsigned short divisor, const char* alias, bool percentShown,
                          const char* percentAlias) {
        // The formula puts the operator last: ids 7 and 30 give "$7 $30 /", the first column
        // divided by the second. Two 5-digit ids take 16 bytes with the end mark, so the buffer
        // always holds the text.
        char text[32];
        std::snprintf(text, sizeof text, "$%d $%d /", int(dividend), int(divisor));
        const ColumnPtr& c =
            make.Add(std::make_shared<CalculatedColumn>(id, title, 1, make.Take(), Len(title),
                                                        &m_data, SV::String(text), 0),
                     true, alias);
        make.Percent(*c, 2, Len(title) + 2, percentShown, percentAlias);
    };
    // The divisor is the id under which the channel column was added above, not the id of the
    // normalizer's own column.
    calculated(RCOL_NORM, n + " Norm.", RCOL_INTEGRAL, RCOL_CHANNEL2, "Normalized", false,
               "%Normalized");
    calculated(RCOL_NORM_BKG, n + "-Bkg Norm.", RCOL_INTEGRAL_BKG, RCOL_CHANNEL2_BKG,
               "Normalized-Bkg", true, "%Normalized-Bkg");
    // Two channel columns and two ratios with a percent twin each use six indices, so a start at
    // 24 returns 30.
    return make.Next();
}

void RegionListReportInterface::AddPolarColumns(ReportColumns& columns, short next)
{
    // Nothing is returned, so a caller adding more columns has to count the two used indices
    // itself: next for the radial and next + 1 for the angular column. Both start hidden.
    ColumnMaker make(columns, next);
    const SV::String radial("Radial Position");
    make.Double(RCOL_RADIAL, radial, 1, Len(radial) + 4, 0, false);
    const SV::String angular("Angular Position");
    // The four characters beyond the title make this column 20 wide and the radial one 19.
    make.Add(
        std::make_shared<AngleColumn>(RCOL_ANGULAR, angular, 1, make.Take(), Len(angular) + 4, 0),
        false);
}
