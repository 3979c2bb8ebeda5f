/*
 * Turns a fixture text file from the source tree into rows of doubles; a file that cannot be
 * opened gives no rows.
 */
#include "data1d/tests/data1d_test_util.h"

#include "testing/run_program.h"
#include "testing/source_dir.h"

#include <fstream>
#include <sstream>

namespace d1test {

std::vector<std::vector<double>> ReadFixture(const std::string& name)
{
    std::vector<std::vector<double>> out;
    std::ifstream in(VexaTest::SourceDir() + "/data1d/tests/data/" + name);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string label;
        // The first word is dropped: "a 1 2" gives {1, 2}.
        fields >> label;
        std::vector<double> values;
        double v;
        // Stops at the first non-number; a blank line still adds an empty row, so row indices
        // follow the file's lines.
        while (fields >> v)
            values.push_back(v);
        out.push_back(std::move(values));
    }
    return out;
}

} // namespace d1test
