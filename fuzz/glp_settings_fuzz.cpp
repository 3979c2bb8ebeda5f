// Arbitrary bytes as the GxP settings file of every settings type, read as
// the audit-trail document reads it, then listed, cloned and asked about a
// report of every trail tag the types handle. Damaged input must read as
// whatever it holds or give an error code, never crash.
#include "base/audit_trail_info.h"
#include "base/persist/loader.h"
#include "fuzz/fuzz_input.h"
#include "modules/audit-trail/glp_info_types.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzInputPath("glp_settings_fuzz", ".glp");
    if (!WriteFuzzInput(path, data, size)) return 0;
    const std::unique_ptr<GlpInfo> types[] = {
        std::make_unique<D1DensitometryGlpInfo>(), std::make_unique<D1TlcGlpInfo>(),
        std::make_unique<D1RunlengthGlpInfo>(),    std::make_unique<D1EvaluationGlpInfo>(),
        std::make_unique<D2DensitometryGlpInfo>(), std::make_unique<WbaGlpInfo>(),
        std::make_unique<D2TlcGlpInfo>()};
    // Reports of every tag the types handle with changes of several data
    // ids, made once.
    static const std::vector<AuditTrailInfo> reports = [] {
        std::vector<AuditTrailInfo> r;
        for (uint16_t tag : {1, 3, 5, 10, 102, 200, 303, 309, 402, 405, 1001, 1002, 1003, 1004}) {
            r.emplace_back(tag);
            for (uint16_t id : {0, 1, 3, 303, 1000, 2000, 3000, 0xFFFF})
                r.back().AddChange(id, SV::String("c"), true);
        }
        return r;
    }();
    for (const std::unique_ptr<GlpInfo>& glp : types) {
        {
            XLoader reader(path.c_str(), XLOAD_LOAD);
            (void)reader.Read(glp.get());
            (void)reader.Close();
        }
        (void)glp->GetSettingsText();
        const std::unique_ptr<GlpInfo> copy(glp->Clone());
        for (AuditTrailInfo info : reports)
            (void)copy->CheckTrail(info);
    }
    std::remove(path.c_str());
    return 0;
}
