#pragma once
// What the elemental histogram's tests share: the spots of an array as
// tests/scripts/histogram_check.py reads them, the class counts and the
// selected spots in the script's forms.

#include "array/display/elemental_data.h"
#include "array/display/elemental_value.h"
#include "array/grid/grid_dot.h"
#include "modules/array-analysis/elemental_histogram.h"
#include "modules/array-analysis/tests/grid_stand_in.h"

#include <cstdio>
#include <string>
#include <vector>

namespace histogramtest {

// "<lower> <upper> <classes>", then one line per spot in walk order:
// "<code> <value> <excluded>" with the filter variant's value getter.
inline std::string SpotLines(const GridHistogramDocData& part, GridArray& grid)
{
    const HistogramInfo& h = part.GetHistogramInfo();
    char line[120];
    std::snprintf(line, sizeof line, "%.17g %.17g %d\n", h.GetMinData(), h.GetMaxData(),
                  h.GetClassCount());
    std::string out = line;
    const ElementalData* elemental = part.GetElementalData();
    if (!elemental) return out;
    const auto value = elemental->BuildGetElementalValue(0);
    const GridDotFilter& filter = elemental->GetExcludeDots();
    for (GridDot* dot : analysistest::Spots(grid)) {
        double v = 0;
        const int code = value->GetValue(v, dot, dot->GetCompareDot());
        std::snprintf(line, sizeof line, "%d %.17g %d\n", code, code == 0 ? v : 0.0,
                      filter.ExcludeDot(*dot) ? 1 : 0);
        out += line;
    }
    return out;
}

inline std::string Counts(const HistogramInfo& h)
{
    std::string out;
    for (int32_t i = 0; i < h.GetClassCount(); ++i)
        out += (i ? " " : "") + std::to_string(h.GetCount(i));
    return out + "\n";
}

// The indices of the selected spots in walk order, as the script prints them.
inline std::string SelectedIndices(GridArray& grid)
{
    std::string out;
    const std::vector<GridDot*> dots = analysistest::Spots(grid);
    for (size_t i = 0; i < dots.size(); ++i)
        if (dots[i]->IsSelected()) out += (out.empty() ? "" : " ") + std::to_string(i);
    return out + "\n";
}

} // namespace histogramtest
