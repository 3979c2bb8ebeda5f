#pragma once
// The module's shared column and label texts, and the study they depend on.

#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

// The application's unique study id; 0 without an application.
unsigned short CurrentStudyId();

const char* GetIntensityText();
// "Activity" in the whole body autoradiography studies (5200, 5210), else
// "Quantity".
const char* GetQuantityText();
const char* GetDensityText();
const char* GetConcShortText();
const char* GetConcentrationText();
const char* GetNoText();
const char* GetNameText();
const char* GetDescriptionText();
const char* GetNameIdText();
const char* GetDateTimeText();
const char* GetGrpText();
const char* GetGrpNameText();
const char* GetUserNameText();
const char* GetUserIdText();

// Audit texts of region settings: "rectangle " or "ellipse " (kinds 1 and 2)
// with the size and the unit's name, empty for other kinds; and the level
// limits as "low-high QL".
SV::String LocalBkgShapeText(short kind, double size, short unit);
SV::String IntegrationLimitsText(const SV::T_RANGE<int32_t>& limits);
