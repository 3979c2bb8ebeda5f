#pragma once
// The module's shared column and label texts.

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
