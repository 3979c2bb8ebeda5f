// The run-length calibration of three standard lanes against R: the
// combined standard table (one mean position per value, lanes lacking a
// value placed by their own curves), the grid values where the combined
// curve reaches each grid position, and where each lane puts the combined
// values and the grid values, for linear interpolation (approx), linear
// regression (lm) and the natural, monotone and FMM splines (splinefun).
// The reference is data/runlen_reference.R's output, stored as
// data/runlen_reference.txt; when R is installed, FixtureIsCurrent runs the
// script and checks the fixture against it.
//
// Tolerances: table positions 1e-9 relative; grid values (R's uniroot
// against the library's inversion) 1e-7 relative; lane positions 1e-6.
#include "data1d/tests/runlen_test_util.h"

#include "testing/run_program.h"
#include "testing/source_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

struct RLane
{
    std::vector<double> x, y;
};

struct RCase
{
    short equation = 0;
    std::vector<std::pair<double, double>> table;
    std::map<int, double> grid;
    // (lane, index) to position.
    std::map<std::pair<int, int>, double> std, gpos;
};

struct RReference
{
    int32_t height = 0;
    std::vector<RLane> lanes;
    std::vector<RCase> cases;
    size_t values = 0;
};

bool Parse(const std::string& text, RReference& ref, std::string& error)
{
    std::istringstream in(text);
    std::string line;
    RCase* open = nullptr;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string word;
        if (!(ls >> word)) continue;
        bool ok = true;
        if (word == "height") {
            ok = bool(ls >> ref.height);
        } else if (word == "lane") {
            int index = 0;
            size_t n = 0;
            ls >> index >> n;
            RLane l;
            l.x.resize(n);
            l.y.resize(n);
            for (double& v : l.x)
                ls >> v;
            for (double& v : l.y)
                ls >> v;
            ok = bool(ls) && index == int(ref.lanes.size());
            ref.lanes.push_back(l);
        } else if (word == "case") {
            ref.cases.emplace_back();
            open = &ref.cases.back();
            ok = bool(ls >> open->equation);
        } else if (word == "end") {
            open = nullptr;
        } else if (open && word == "table") {
            double v = 0, p = 0;
            ok = bool(ls >> v >> p);
            open->table.emplace_back(v, p);
        } else if (open && word == "grid") {
            int k = 0;
            double v = 0;
            ok = bool(ls >> k >> v);
            open->grid[k] = v;
        } else if (open && (word == "std" || word == "gpos")) {
            int lane = 0, k = 0;
            double p = 0;
            ok = bool(ls >> lane >> k >> p);
            (word == "std" ? open->std : open->gpos)[{lane, k}] = p;
        } else {
            return error = "unknown line: " + line, false;
        }
        if (!ok) return error = "bad line: " + line, false;
        ++ref.values;
    }
    return true;
}

const std::string kDataDir = VexaTest::SourceDir() + "/data1d/tests/data";

const RReference& Stored()
{
    static const RReference ref = [] {
        std::ifstream in(kDataDir + "/runlen_reference.txt");
        std::stringstream s;
        s << in.rdbuf();
        RReference r;
        std::string error;
        if (!Parse(s.str(), r, error)) ADD_FAILURE() << error;
        return r;
    }();
    return ref;
}

double Relative(double reference, double tolerance)
{
    return tolerance * std::max(1.0, std::fabs(reference));
}

TEST(RunlenRReference, FixtureIsCurrent)
{
    // The stored fixture is what the script gives with the installed R.
    if (VexaTest::FindProgram("Rscript").empty())
        GTEST_SKIP() << "R is not installed; the stored fixture is the reference";
    const VexaTest::ProgramResult r = VexaTest::RunProgram(
        {"Rscript", "--vanilla", kDataDir + "/runlen_reference.R"}, {.keepErrors = false});
    ASSERT_EQ(r.exitCode, 0) << r;
    RReference fresh;
    std::string error;
    ASSERT_TRUE(Parse(r.output, fresh, error)) << error;
    const RReference& stored = Stored();
    ASSERT_EQ(fresh.cases.size(), stored.cases.size()) << "rerun runlen_reference.R";
    ASSERT_EQ(fresh.values, stored.values) << "rerun runlen_reference.R";
    for (size_t c = 0; c < fresh.cases.size(); ++c) {
        const RCase& a = fresh.cases[c];
        const RCase& b = stored.cases[c];
        ASSERT_EQ(a.equation, b.equation);
        for (size_t i = 0; i < a.table.size(); ++i)
            EXPECT_NEAR(a.table[i].second, b.table[i].second, Relative(b.table[i].second, 1e-12));
        for (const auto& [k, v] : a.grid)
            EXPECT_NEAR(v, b.grid.at(k), Relative(v, 1e-10)) << a.equation << " grid " << k;
        for (const auto& [key, p] : a.gpos)
            EXPECT_NEAR(p, b.gpos.at(key), Relative(p, 1e-10)) << a.equation;
    }
}

TEST(RunlenRReference, CalibrationMatchesR)
{
    // Three vertical standard lanes with R's standards, calibrated with each
    // equation, give R's combined table, grid values and lane positions.
    const RReference& ref = Stored();
    ASSERT_EQ(ref.lanes.size(), 3u);
    ASSERT_EQ(ref.cases.size(), 5u) << "the reference lost its cases";
    int compared = 0;
    for (const RCase& c : ref.cases) {
        rltest::Gel gel(600, ref.height);
        std::vector<std::shared_ptr<LineLane>> lanes;
        for (size_t i = 0; i < ref.lanes.size(); ++i) {
            std::vector<rltest::Band> bands;
            for (size_t j = 0; j < ref.lanes[i].x.size(); ++j)
                bands.push_back(rltest::Band{int32_t(ref.lanes[i].y[j]), ref.lanes[i].x[j]});
            lanes.push_back(gel.AddLane(100 + 200 * int32_t(i), bands));
        }
        ASSERT_EQ(gel.Calibrate(c.equation), XERR_NONE) << c.equation;
        ASSERT_EQ(gel.graph.StdLaneCount(RLEN_VERTICAL), 3) << c.equation;

        const XYArray& table = gel.graph.GetStd(RLEN_VERTICAL);
        ASSERT_EQ(table.GetCount(), c.table.size()) << c.equation;
        for (uint32_t j = 0; j < table.GetCount(); ++j) {
            EXPECT_EQ(table.X(j), c.table[j].first) << c.equation << " value " << j;
            EXPECT_NEAR(table.Y(j), c.table[j].second, Relative(c.table[j].second, 1e-9))
                << c.equation << " mean position of " << table.X(j);
            ++compared;
        }
        const std::vector<double>& grid = gel.graph.GetGridValues(RLEN_VERTICAL);
        ASSERT_GT(c.grid.size(), 30u);
        for (const auto& [k, v] : c.grid) {
            ASSERT_LT(size_t(k), grid.size());
            EXPECT_NEAR(grid[size_t(k)], v, Relative(v, 1e-7)) << c.equation << " grid " << k;
            ++compared;
        }
        for (size_t i = 0; i < lanes.size(); ++i) {
            const RLenLane& r = gel.Record(lanes[i]->GetId());
            for (const auto& [key, p] : c.std) {
                if (key.first != int(i)) continue;
                ASSERT_LT(size_t(key.second), r.GetStdPositions().size());
                EXPECT_NEAR(r.GetStdPositions()[size_t(key.second)], p, 1e-6)
                    << c.equation << " lane " << i << " value " << key.second;
                ++compared;
            }
            for (const auto& [key, p] : c.gpos) {
                if (key.first != int(i)) continue;
                ASSERT_LT(size_t(key.second), r.GetGridPositions().size());
                EXPECT_NEAR(r.GetGridPositions()[size_t(key.second)], p, 1e-6)
                    << c.equation << " lane " << i << " grid " << key.second;
                ++compared;
            }
        }
    }
    RecordProperty("compared", compared);
}

} // namespace VEXA_UNITY_ID
} // namespace
