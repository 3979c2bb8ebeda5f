// Arbitrary bytes as an evaluation file whose top level holds the
// audit-trail block (tag 51): read through the audit-trail data of an
// evaluation, its settings (tag 1) and its trail link (tag 2) checked
// against a trail of fixed bytes beside the input, then the settings
// listed and the trail's text made. A damaged block must give an error
// code, never crash; a link that does not fit the trail must be refused.
#include "base/persist/file_io.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/time_stamp.h"
#include "framework/data/x_data.h"
#include "fuzz/fuzz_input.h"
#include "modules/audit-trail/audit_trail_export_info.h"
#include "modules/audit-trail/glp_doc_data.h"
#include "modules/audit-trail/glp_info_types.h"
#include "platform/sv/date_time.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// The trail beside the input: one entry of a fixed user and time, and the
// link stamp 20240102 | 10203040, so that its digest is the same in every
// run (the seeds hold it).
bool WriteFixedTrail(const std::string& path)
{
    AuditTrailInfo first(0xFFFF);
    first.SetUserName(SV::String("Fuzz User"));
    first.SetUserId(SV::String("fuzz"));
    first.SetTimeStamp(TimeStamp(SV::Date(2, 1, 2024), SV::Time(10, 20, 30, 40), TimeZone(60)));
    first.AddChange(0xFFFF, SV::String("2D Densitometry evaluation started"), true);
    AuditTrailFile trail;
    if (trail.Create(SV::String(std::string_view(path)), first) != XERR_NONE) return false;
    (void)trail.Close();
    FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f) return false;
    const uint32_t stamp = 20240102u | 10203040u;
    const unsigned char bytes[4] = {uint8_t(stamp), uint8_t(stamp >> 8), uint8_t(stamp >> 16),
                                    uint8_t(stamp >> 24)};
    const bool ok = std::fseek(f, 28, SEEK_SET) == 0 && std::fwrite(bytes, 1, 4, f) == 4;
    return std::fclose(f) == 0 && ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("glp_block_fuzz", ".vdx");
    static const SV::String trailPath = GlpDocData::TrailPathOf(SV::String(std::string_view(path)));
    static const bool fixed = WriteFixedTrail(trailPath.StdString());
    if (!fixed || !WriteFuzzInput(path, data, size)) return 0;
    static D2DensitometryGlpInfo settings = [] {
        D2DensitometryGlpInfo s;
        s.SetFlag(GlpInfo::GLP_APPLIED, true);
        return s;
    }();
    XData evaluation;
    GlpDocData part(nullptr, GlpDocData::XID, &evaluation, &settings);
    XERROR e = XERR_NONE;
    {
        XLoader reader(path.c_str(), XLOAD_LOAD);
        e = reader.Read(XLoadList::RegisterLink([&part](XLoadList* list, short, void*) {
                            list->Registrate(GlpDocData::XID, static_cast<XLoadData*>(&part));
                        }),
                        nullptr);
        (void)reader.Close();
    }
    if (GlpInfo* read = part.GetSettings()) {
        (void)read->GetSettingsText();
        const std::unique_ptr<GlpInfo> copy(read->Clone());
        (void)copy->GetPhaseMask();
    }
    // A link that was taken names the trail beside the input.
    if (e == XERR_NONE && !part.GetTrailPath().IsEmpty() && !(part.GetTrailPath() == trailPath))
        __builtin_trap();
    (void)part.GetTrail().GetTrailText(AuditTrailExportInfo());
    return 0;
}
