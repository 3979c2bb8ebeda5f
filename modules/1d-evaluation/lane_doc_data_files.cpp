// The 1D document data's own text files: a text profile read as a new lane,
// and the profiles written as delimited text.
#include "modules/1d-evaluation/lane_doc_data.h"

#include "base/persist/file_io.h"
#include "base/persist/xerror.h"
#include "base/x_unit.h"
#include "data1d/lane/line_lane.h"
#include "data1d/profile/line_img_profile.h"
#include "modules/1d-evaluation/profile_settings.h"
#include "platform/win/file_ops.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The values of a text profile's data lines up to its first empty line,
// each line read whole however long it is: XERR_OPEN when the file cannot
// be opened, XERR_BADFORMAT for a line too long to hold or a value that is
// no finite number.
XERROR ReadProfileValues(const SV::String& file, std::vector<double>& values)
{
    const int handle = openFile(file, XFILE_READ);
    if (handle < 0) return XERR_OPEN;
    XERROR result = XERR_NONE;
    std::string line;
    FileLineReader lines(handle);
    for (;;) {
        const unsigned short end = lines.Next(line);
        if (end == XFILE_LINE_TOO_LONG) {
            result = XERR_BADFORMAT;
            break;
        }
        if (line.empty()) break; // the file ends at the first empty line
        if (std::isdigit(static_cast<unsigned char>(line[0]))) {
            // Fields at runs of tabs: the first is the position, the second the value.
            const size_t tab = line.find('\t');
            double value = 0.0;
            if (tab != std::string::npos) {
                const size_t field = line.find_first_not_of('\t', tab);
                if (field != std::string::npos) value = std::atof(line.c_str() + field);
            }
            if (!std::isfinite(value)) {
                result = XERR_BADFORMAT;
                break;
            }
            values.push_back(value);
        }
        if (end == 0xFFFF) break;
    }
    (void)closeFile(handle);
    return result;
}

} // namespace

bool LaneDocData::Import(const SV::String& file, int)
{
    std::vector<double> values;
    if (const XERROR e = ReadProfileValues(file, values); e != XERR_NONE) {
        XErrorMessage(e, file.GetStr());
        return false;
    }
    auto lane = std::make_shared<LineLane>(1);
    lane->SetId(1);
    lane->SetImgProfile(0, std::make_shared<LineImgProfile>(lane.get(), values));
    m_lanes.AddLane(lane);
    const int32_t n = int32_t(values.size());
    m_lanes.SetRawSize(SV::T_SIZE<int32_t>(n, n), DEllipse());
    return true;
}

bool LaneDocData::Load(const SV::String& file, int kind)
{
    if (!Import(file, kind)) return false;
    CoordInit();
    SetXAxis(SV::String("Position"), SV::String("pixel"), 0, 1.0);
    SetYAxis(SV::String("Profile Data"), SV::String(), 0, 1.0);
    if (ReportInterface* iface = GetReportInterface()) iface->InitColumns(GetColumns());
    Resort();
    return true;
}

bool LaneDocData::Export(const SV::String& file, const ProfileExportInfo& settings)
{
    struct Column
    {
        const ImgProfile* profile;
        int32_t start;
    };
    std::vector<Column> columns;
    SV::String header("Position");
    const bool multi = GetXData() && GetXData()->GetMasterId() == D1XID_MULTI_IMAGE;
    int32_t first = 0, last = 0;
    bool any = false;
    for (auto it = m_lanes.begin(); it != m_lanes.end(); ++it) {
        const LaneList::LanePtr& lane = *it;
        if (!lane) continue;
        for (int c = 0; c < lane->GetChannelCount(); ++c) {
            const std::shared_ptr<ImgProfile>& profile = lane->GetImgProfile(c);
            if (!profile || !(settings.allProfiles || lane->IsSelected(c))) continue;
            const ProfileData& raw = profile->GetRawData();
            const int32_t start = int32_t(std::trunc(raw.GetXMin()));
            const int32_t end = start + int32_t(raw.GetCount()) - 1;
            columns.push_back({profile.get(), start});
            first = any ? std::min(first, start) : start;
            last = any ? std::max(last, end) : end;
            any = true;
            header += SV::String("|") + m_lanes.GetNameAt(m_lanes.indexOf(it), true);
            if (multi) header += SV::String(", ") + m_lanes.GetChannelInfo(c).name;
        }
    }
    const auto finish = [&settings](SV::String line, unsigned mode) {
        std::string text = line.StdString();
        while (!text.empty() && text.back() == '|')
            text.pop_back();
        SV::String out(text.c_str());
        settings.ConvertText(out, mode);
        return out.StdString() + "\r\n";
    };

    // Written beside the file and renamed to it when complete: a short
    // write never leaves a truncated export under the name.
    const SV::String temporary = file + SV::String(".tmp");
    const int handle = createFile(temporary, 3, SV::String("TEXT"), SV::String());
    if (handle < 0) {
        XErrorMessage(XERR_OPEN, file.GetStr());
        return false;
    }
    bool ok = true;
    const auto write = [&](const std::string& line) {
        if (ok && writeFile(handle, line.data(), uint32_t(line.size())) != uint32_t(line.size()))
            ok = false;
    };
    if (settings.withHeader) write(finish(header, 4));
    const D1LengthUnit& unit = GetLengthUnit();
    for (int32_t x = first; ok && x <= last; ++x) {
        SV::String row = settings.FormatValue(XUnit::ToUnit(unit.unit, double(x), unit.pixelSize));
        for (const Column& column : columns) {
            row += SV::String("|");
            const std::vector<double>& y = column.profile->GetRawData().Y();
            const int64_t i = int64_t(x) - column.start;
            if (i >= 0 && i < int64_t(y.size())) row += settings.FormatValue(y[size_t(i)]);
        }
        write(finish(row, 7));
    }
    if (closeFile(handle) != XERR_NONE) ok = false;
    if (ok && !Win::ReplaceFileA(file.GetStr(), temporary.GetStr(), nullptr, 0, nullptr, nullptr))
        ok = false;
    if (!ok) {
        (void)killFile(temporary);
        XErrorMessage(XERR_WRITE, file.GetStr());
    }
    return ok;
}
