/*
 * Picks the settings class for a study by its unique id and fills each new object with the
 * defaults of its type's layout.
 */
#include "modules/audit-trail/glp_info_types.h"

#include "framework/data/study.h"

GlpInfo* CreateGlpInfo(const StudyBase& study)
{
    switch (study.GetUniqueId()) {
    case 2110:
        return new D1DensitometryGlpInfo;
    case 2210:
        return new D1RunlengthGlpInfo;
    case 2300:
        return new D1TlcGlpInfo;
    case 3010:
        return new D1EvaluationGlpInfo;
    case 5110:
        return new D2DensitometryGlpInfo;
    case 5300:
        return new D2TlcGlpInfo;
    default:
        return new WbaGlpInfo;
    }
}

D1DensitometryGlpInfo::D1DensitometryGlpInfo()
{
    SetDefaults(GLP_LAYOUT_D1_DENSITOMETRY);
}

D1TlcGlpInfo::D1TlcGlpInfo()
{
    // The D1DensitometryGlpInfo constructor has already run SetDefaults with its own layout; this
    // second call passes the layout that also has GLP_T0 to GLP_T2.
    SetDefaults(GLP_LAYOUT_D1_TLC);
}

D1RunlengthGlpInfo::D1RunlengthGlpInfo()
{
    SetDefaults(GLP_LAYOUT_D1_RUNLENGTH);
}

D1EvaluationGlpInfo::D1EvaluationGlpInfo()
{
    SetDefaults(GLP_LAYOUT_D1_EVALUATION);
}

D2GlpInfo::D2GlpInfo()
{
    SetDefaults(GLP_LAYOUT_D2);
}

D2TlcGlpInfo::D2TlcGlpInfo()
{
    SetDefaults(GLP_LAYOUT_D2_TLC);
}
