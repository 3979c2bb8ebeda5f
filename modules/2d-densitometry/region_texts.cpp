/*
 * Hands out the fixed label strings used for columns and builds two short audit texts. The label
 * getters return string literals, so a caller never frees them. One label depends on the running
 * application's study id, which is looked up afresh at each call.
 */
#include "modules/2d-densitometry/region_texts.h"

#include "base/geometry/format_util.h"
#include "base/x_unit.h"
#include "framework/app/x_app.h"

unsigned short CurrentStudyId()
{
    const XApp* app = XApp::Get();
    return app ? app->GetUniqueStudyId() : 0;
}

const char* GetIntensityText()
{
    return "Intensity";
}

const char* GetQuantityText()
{
    const XApp* app = XApp::Get();
    // Without an application the id is 0, which matches neither study, so the label falls back to
    // "Quantity".
    const unsigned short study = app ? app->GetUniqueStudyId() : 0;
    return study == 5210 || study == 5200 ? "Activity" : "Quantity";
}

const char* GetDensityText()
{
    return "Intensity/Area";
}

const char* GetConcShortText()
{
    return "Conc.";
}

const char* GetConcentrationText()
{
    return "Concentration";
}

const char* GetNoText()
{
    return "No";
}

const char* GetNameText()
{
    return "Name";
}

const char* GetDescriptionText()
{
    return "Description";
}

const char* GetNameIdText()
{
    return "Name ID";
}

const char* GetDateTimeText()
{
    return "Date and Time";
}

const char* GetGrpText()
{
    return "Grp";
}

const char* GetGrpNameText()
{
    return "Grp Name";
}

const char* GetUserNameText()
{
    return "User Name";
}

const char* GetUserIdText()
{
    return "User ID";
}

SV::String LocalBkgShapeText(short kind, double size, short unit)
{
    SV::String s;
    if (kind == 1)
        s = "rectangle ";
    else if (kind == 2)
        s = "ellipse ";
    else
        return s;
    // The shape word already ends in a blank, so kind 2 gives "ellipse ", then the size, a blank
    // and the unit's name.
    s += FormatUtil::MakeDoubleString(size);
    s += " ";
    s += XUnit::GetUnitString(unit, false);
    return s;
}

SV::String IntegrationLimitsText(const SV::T_RANGE<int32_t>& limits)
{
    // Limits of 10 and 200 give "10-200 QL".
    SV::String s(limits.Min());
    s += "-";
    s += SV::String(limits.Max());
    s += " QL";
    return s;
}
