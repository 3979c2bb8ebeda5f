#pragma once
// What the tests of every result table check of its columns: that each
// cell's text fits its column as the table draws it on a device (a
// window's or a printer's), so that no number loses digits.

#include <string>
#include <vector>

class XReport;
namespace SV {
class OutputDevice;
} // namespace SV

namespace tablefit {

// The cells of the shown columns (of one sub-column) whose text, in the
// device's current font, does not fit its column: a cell draws its text
// half a character in from either edge, so the text needs one character
// less than the column's width. Title and empty rows do not count. One
// line per cut cell: the column's header, the row index and the text.
std::vector<std::string> CutCells(const XReport& report, const SV::OutputDevice& device,
                                  int charWidth);

} // namespace tablefit
