#pragma once
// What the replicate plot's tests share: the analysis application with the
// replicate document beside the schematic display, evaluations whose
// replicate part follows the schematic display's values, and grids whose
// probes are numbered per spot (one field; the spots of one number form a
// probe, a spot of number 0 a probe of its own).

#include "array/display/elemental_data.h"
#include "array/grid/grid_data.h"
#include "array/grid/grid_dot.h"
#include "array/grid/grid_spotting_matrix.h"
#include "array/quantify/array_feature.h"
#include "array/tests/grid_test_util.h"
#include "framework/data/x_data.h"
#include "image/tests/image_test_util.h"
#include "modules/array-analysis/replicate_doc.h"
#include "modules/array-analysis/replicate_drawing.h"
#include "modules/array-analysis/tests/grid_stand_in.h"
#include "testing/source_dir.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace replicatetest {

using analysistest::Spots;

class ReplicateApp : public analysistest::AnalysisApp
{
public:
    ReplicateApp()
    {
        replicates = new DuplicateCorrelationDoc(DynamicLibrary(), "zidi2510test",
                                                 DuplicateCorrelationDoc::NAME);
        GetXDocList()->Append(replicates);
    }
    // The evaluation with the replicate part; the schematic display shows
    // the kind (operation 0, channel 0 on a filter) and announces it, so
    // the replicate part takes its snapshot and statistics.
    XData* NewReplicateEvaluation(std::unique_ptr<GridArray> grid, short kind = 0)
    {
        XData* data = NewEvaluation(std::move(grid));
        replicates->CreateMissingDocData(*data);
        replicates->InitData(*data, INITDATA_NEW);
        ShowKind(data, kind);
        return data;
    }
    void ShowKind(XData* data, short kind, short operation = -1)
    {
        ElementalDocData* part = ElementalDoc::GetElementalData(data);
        ElementalParameter p = part->GetElementalData().GetElementalParameter();
        p.SetElemental(kind);
        if (operation >= 0) p.SetOperation(operation);
        part->GetElementalData().SetElementalParameter(p);
        part->UpdateData(ElementalDocData::UPDATE_STATISTIC);
    }
    static DuplicateCorrelationDocData* Replicates(XData* data)
    {
        return DuplicateCorrelationDoc::GetReplicateData(data);
    }
    static GridData& Grid(XData* data) { return Part(data)->grid; }

    DuplicateCorrelationDoc* replicates = nullptr;
};

// One field of rows x cols spots, the spot (r, c) of probe number
// numbers[r * cols + c]; every spot integrated with its background.
inline std::unique_ptr<GridArray>
NumberedGrid(short rows, short cols, const std::vector<int32_t>& numbers, short channels = 1)
{
    auto grid = gridtest::OneLevel(
        gridtest::Fields(1, 1),
        [&](short, short) {
            auto info = gridtest::Spotting(rows, cols, 2);
            info->InitRepeatPattern(true);
            for (short r = 0; r < rows; ++r)
                for (short c = 0; c < cols; ++c)
                    info->SetRepeatPatternEntry(
                        r, c, PatternEntry(0, numbers[size_t(r * cols + c)], -1), true);
            return info;
        },
        gridtest::LRect(0, 0, 20 * cols - 1, 20 * rows - 1));
    grid->SetChannels(channels);
    grid->InitGrid(15);
    for (GridDot* dot : Spots(*grid))
        for (short ch = 0; ch < channels; ++ch) {
            GridDotValues& v = dot->GetValues(ch);
            v.SetArea(10);
            v.SetIntegral(0);
            v.SetBackground(0);
        }
    return grid;
}

// The spot's integral in the channel (its other values follow).
inline void SetIntegral(GridDot& dot, double integral, short channel = 0)
{
    GridDotValues& v = dot.GetValues(channel);
    v.SetIntegral(integral);
    v.SetBackground(0);
    v.SetNormalized(integral);
}

// 10 x 12 spots: probes of one to four spots (number 0: a probe of its
// own), with integrals from a fixed sequence; one pair of two zeros, whose
// probe value is 0.
inline std::unique_ptr<GridArray> MixedGrid()
{
    std::vector<int32_t> numbers(120);
    uint32_t x = 12345u;
    int32_t next = 1;
    for (size_t i = 0; i < numbers.size();) {
        x = x * 1103515245u + 12345u;
        const size_t size = 1 + (x >> 16) % 4;
        const int32_t number = (x >> 8) % 7 == 0 ? 0 : next++;
        for (size_t k = 0; k < size && i < numbers.size(); ++k)
            numbers[i++] = number;
    }
    numbers[118] = numbers[119] = 999;
    auto grid = NumberedGrid(10, 12, numbers);
    grid->GetChannelInfo(0).SetName(SV::String("Cy3"));
    grid->SetDataUnit(DataUnit(SV::String("cpm"), 0, 65535, 0));
    std::vector<GridDot*> dots = Spots(*grid);
    for (size_t i = 0; i < dots.size(); ++i) {
        x = x * 1103515245u + 12345u;
        SetIntegral(*dots[i], i >= 118 ? 0.0 : 50.0 + double((x >> 8) % 50000) / 10.0);
    }
    return grid;
}

inline void SetMeanMode(GridArray& grid, short mode)
{
    QualityParameter quality = grid.GetQualityParameter();
    QualityParameter::RepetitionParameter repetition = quality.GetRepetitionParameter();
    repetition.SetMeanMode(mode);
    quality.SetRepetitionParameter(repetition);
    grid.SetQualityParameter(quality);
}

inline std::string Number(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// The probes as the reference scripts read them: one line per spot in the
// order of the walk, "<probe> <value>", the probe a number of the order in
// which the walk meets it.
inline std::string ProbeLines(GridArray& grid, const GetElementalValue& value)
{
    std::unordered_map<const ArrayFeature*, size_t> seen;
    std::string out;
    for (GridDot* dot : Spots(grid)) {
        const size_t i = seen.emplace(dot->GetFeature().get(), seen.size()).first->second;
        double v = 0;
        const int code = value.GetValue(v, dot, dot->GetCompareDot());
        char line[80];
        std::snprintf(line, sizeof line, "%zu %.17g\n", i, Replicates::HasValue(code) ? v : 1e100);
        out += line;
    }
    return out;
}

// What the part computed, as replicates_check.py reads it.
inline std::string Computed(DuplicateCorrelationDocData& part, GridArray& grid)
{
    std::string out;
    const RepetitionVisitor points(
        nullptr, part.GetMap(), part.GetRepetitionParameter(), part.GetValueGetter(),
        part.GetBaseGetter(), part.GetProbeGetter(), part.GetQualityGetter(), part.IsRelative());
    for (GridDot* dot : Spots(grid)) {
        double x = 0, y = 0;
        out += points.Point(*dot, x, y) ? "point " + Number(x) + " " + Number(y) + "\n"
                                        : std::string("point -\n");
    }
    const SimpleStatisticInfo& b = part.GetProbeStatistic();
    out += "probe " + std::to_string(b.Count()) + " " + Number(b.GetMin()) + " " +
           Number(b.GetMax()) + " " + Number(b.GetMean()) + "\n";
    const SimpleStatisticInfo& d = part.GetDeviationStatistic();
    out += "deviation " + std::to_string(d.Count()) + " " + Number(d.GetMin()) + " " +
           Number(d.GetMax()) + " " + Number(d.GetMean()) + " " + Number(d.GetStdDev()) + "\n";
    const CorrelationStatisticInfo& p = part.GetPairStatistic();
    const double k = p.GetRegressionXY();
    out += "pairs " + std::to_string(p.Count()) + " " + Number(k) + " " +
           Number(p.GetYMean() - k * p.GetXMean()) + " " + Number(p.GetDeviationXY()) + "\n";
    return out;
}

// The pairs "x y" as the R script reads them: the values of the first and
// the second spot of each probe of two.
inline std::string PairLines(GridArray& grid, const GetElementalValue& value)
{
    std::string out;
    for (GridDot* dot : Spots(grid)) {
        bool first = false;
        GridDot* second = Replicates::PairPartner(*dot, first);
        double a = 0, b = 0;
        if (!second || !first || value.GetValue(a, dot, nullptr) != 0 ||
            value.GetValue(b, second, nullptr) != 0)
            continue;
        out += Number(a) + " " + Number(b) + "\n";
    }
    return out;
}

// The output of a reference script of the tests' folder: Python scripts
// with Debian's interpreter (numpy), R scripts with Rscript.
inline std::string RunScript(const std::string& name, const std::string& args)
{
    const std::string path =
        VexaTest::SourceDir() + "/modules/array-analysis/tests/scripts/" + name;
    const bool r = name.size() > 2 && name.compare(name.size() - 2, 2, ".R") == 0;
    return imagetest::RunCommand((r ? "Rscript --vanilla '" : "/usr/bin/python3 '") + path + "' " +
                                 args);
}

} // namespace replicatetest
