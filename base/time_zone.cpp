/*
 * Turns zone codes, abbreviations and the system's settings into one packed word, and that word
 * back into text. A static table links each code to a name and two offsets; lookups scan it from
 * the top and the first match wins, so row order decides between zones that share offsets. The
 * local zone is read from Windows, reduced to offsets and matched against the table. Shifts
 * between local time and UTC use the offset half of the word, while the standard offset and any
 * abbreviation come from the code half.
 */
#include "base/time_zone.h"

#include "platform/sv/date_time.h"
#include "platform/sv/sv_string.h"
#include "platform/win/time_zone.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace {

// The usual code is standard offset / 30 * 256, plus 16 for standard or 32 for daylight time, plus
// a running number: CET is 2 * 256 + 16 + 1 = 529, EDT is -10 * 256 + 32 = -2528. Reordering rows
// changes results: offsets 60/60 give MET because it stands before CET.
const CivilianZone g_zones[TimeZone::TABLE_SIZE] = {
    {"UTC", "Universal Co-ordinated", 0, 0, 0},
    {"GMT", "Greenwich Mean", 0, 0, 16},
    {"WET", "West European", 0, 0, 17},
    {"MET", "Middle European", 60, 60, 528},
    {"CET", "Central European", 60, 60, 529},
    {"MEZ", "Mittel European", 60, 60, 530},
    {"FWT", "Frensh Winter", 60, 60, 531},
    {"SWT", "Swedish Winter", 60, 60, 532},
    {"EET", "Eastern European", 120, 120, 1040},
    {"BT", "Baghdad", 180, 180, 1552},
    {"WAST", "West Australian Std", 420, 420, 3600},
    {"CCT", "China Coast", 480, 480, 4112},
    {"JST", "Japan Std", 540, 540, 4624},
    {"EAST", "East Australian Std", 600, 600, 5136},
    {"GST", "Guam Std", 600, 600, 5137},
    {"NZST", "New Zealand", 720, 720, 6160},
    {"IDLE", "International Date Line East", 720, 720, 6161},
    {"WAT", "West African", -60, -60, -496},
    {"AT", "Azores", -120, -120, -1008},
    {"AST", "Atlantic Std", -240, -240, -2032},
    {"EST", "Eastern Std", -300, -300, -2544},
    {"CST", "Central Std", -360, -360, -3056},
    {"MST", "Mountain Std", -420, -420, -3568},
    {"PST", "Pacific Std", -480, -480, -4080},
    {"YST", "Yukon Std", -540, -540, -4592},
    {"AHST", "Alaska-Hawai Std", -600, -600, -5104},
    {"HST", "Hawai Std", -600, -600, -5102},
    {"CAT", "Central Alaska", -600, -600, -3056},
    {"NT", "Nome", -660, -660, -5616},
    {"IDLW", "International Date Line West", -720, -720, -6128},
    {"BST", "British Summer", 0, 60, 32},
    {"MEST", "Middle European Summer", 60, 120, 544},
    {"MESZ", "Middle European Summer", 60, 120, 546},
    {"FST", "French Summer", 60, 120, 547},
    {"SST", "Schwedish Summer", 60, 120, 548},
    {"WADT", "West Australian Daylight", 420, 480, 3616},
    {"EADT", "East Australian Daylight", 600, 660, 5152},
    {"ADT", "Atlantic Daylight", -240, -180, -2016},
    {"EDT", "Eastern Daylight", -300, -240, -2528},
    {"CDT", "Central Daylight", -360, -300, -3040},
    {"MDT", "Mountain Daylight", -420, -360, -3552},
    {"PDT", "Pacific Daylight", -480, -420, -4064},
    {"YDT", "Yukon Daylight", -540, -480, -4576},
    {"HDT", "Hawai Daylight", -600, -540, -5102},
};

// No code in the table has this bit set, so clearing it never turns one listed zone into another.
constexpr int32_t kCodeMask = ~0x40; // the uncertain mark inside the code

} // namespace

int32_t TimeZone::MakeValue(int code, int offset)
{
    // The 16-bit cast stops a negative offset from spreading its sign bits over the code half:
    // -2544 and -300 become 0xF610 and 0xFED4, together 0xF610FED4.
    const uint32_t v =
        (static_cast<uint32_t>(static_cast<uint16_t>(code)) << 16) | static_cast<uint16_t>(offset);
    return static_cast<int32_t>(v);
}

TimeZone::TimeZone() : m_value(getLocal().m_value) {}

TimeZone::TimeZone(CIVILIAN_CODE code)
{
    if (const CivilianZone* z = FindCode(code)) {
        m_value = MakeValue(z->code, z->currentOffset);
    } else {
        m_value = getLocal().m_value;
        SetUncertain(true);
    }
}

TimeZone TimeZone::FromOffsets(int standardOffset, int currentOffset, int daylight)
{
    // This code stays when no row fits: 330 minutes of standard time give 11 * 256 + 16 = 2832,
    // from which GetStdBias gets 330 again.
    int code = (standardOffset / 30) * 256;
    if (daylight == 0)
        code += 16;
    else if (daylight > 0)
        code += 32;
    // The search skips the UTC row, so a local zone with offsets 0/0 becomes GMT, code 16. The
    // daylight argument plays no part in the match.
    for (int i = 1; i < TABLE_SIZE; ++i) {
        if (g_zones[i].standardOffset == standardOffset &&
            g_zones[i].currentOffset == currentOffset) {
            code = g_zones[i].code;
            break;
        }
    }
    return TimeZone(MakeValue(code, currentOffset));
}

TimeZone TimeZone::getLocal()
{
    // Biases are minutes to add to local time to get UTC.
    Win::TIME_ZONE_INFORMATION info;
    const Win::DWORD id = Win::GetTimeZoneInformation(&info);
    // Windows counts the bias from local time to UTC, hence the minus sign. Central Europe in
    // summer has Bias -60 and DaylightBias -60: standard 60, current 60 + 60 = 120, found as MEST.
    const int standard = -static_cast<int>(info.Bias);
    switch (id) {
    case Win::TIME_ZONE_ID_STANDARD:
        return FromOffsets(standard, standard - static_cast<int>(info.StandardBias), 0);
    case Win::TIME_ZONE_ID_DAYLIGHT:
        return FromOffsets(standard, standard - static_cast<int>(info.DaylightBias), 1);
    default:
        return FromOffsets(standard, standard, -1);
    }
}

int32_t TimeZone::ShiftPackedTime(int32_t packed, int minutes)
{
    if (minutes == 0) return packed;
    // Widened before the negation, because the smallest int32_t has no positive counterpart.
    const int64_t mag = packed < 0 ? -static_cast<int64_t>(packed) : packed;
    int64_t h = mag / 1000000, m = (mag / 10000) % 100, s = (mag / 100) % 100, c = mag % 100;
    // Packed fields are decimal but carry at 60, so the sum is done in hundredths: 23300000 plus
    // 60 minutes is 8460000 + 360000 = 8820000, repacked as 24300000.
    int64_t total = ((h * 60 + m) * 60 + s) * 100 + c;
    if (packed < 0) total = -total;
    total += static_cast<int64_t>(minutes) * 6000;
    // The sign belongs to the whole span, not to single fields: 300000 shifted by -60 minutes
    // leaves -180000 hundredths, packed as -300000.
    const bool neg = total < 0;
    if (neg) total = -total;
    c = total % 100;
    total /= 100;
    s = total % 60;
    total /= 60;
    m = total % 60;
    h = total / 60;
    const int64_t r = h * 1000000 + m * 10000 + s * 100 + c;
    return static_cast<int32_t>(neg ? -r : r);
}

SV::Time TimeZone::GetUTCTime(const SV::Time& time) const
{
    return SV::Time(ShiftPackedTime(time.GetTime(), -GetLocalBias()));
}

SV::Time TimeZone::GetLocalTime(const SV::Time& time) const
{
    return SV::Time(ShiftPackedTime(time.GetTime(), GetLocalBias()));
}

short TimeZone::GetStdBias() const
{
    const int code = static_cast<int16_t>(static_cast<uint32_t>(m_value) >> 16);
    // EST shows why a division won't do: -2544 >> 8 is -10 and gives -300, while -2544 / 256 is -9
    // and would give -270. The uncertain mark lies below the shift and has no effect.
    return static_cast<short>((code >> 8) * 30); // arithmetic shift: toward minus infinity
}

short TimeZone::GetCode() const
{
    const int code = static_cast<int16_t>(static_cast<uint32_t>(m_value) >> 16);
    return static_cast<short>(code & kCodeMask);
}

int32_t TimeZone::ChangeTimeZone(int32_t value)
{
    const int32_t old = m_value;
    m_value = value;
    return old;
}

void TimeZone::SetUncertain(bool uncertain)
{
    // operator== compares the whole word, so a marked zone differs from the same zone unmarked.
    m_value = static_cast<int32_t>(uncertain ? (static_cast<uint32_t>(m_value) | UNCERTAIN)
                                             : (static_cast<uint32_t>(m_value) & ~UNCERTAIN));
}

SV::String TimeZone::GetCivilianString() const
{
    const int code = GetCode();
    // Zero and negative codes skip the table: EST reads GMT-5 and UTC reads GMT. A positive code
    // without a row ends there too, so 2832 with offset 330 reads GMT+5:30.
    if (code > 0)
        if (const CivilianZone* z = FindCode(code)) return SV::String(z->abbreviation);
    SV::String text("GMT");
    const int offset = GetLocalBias();
    if (offset != 0) {
        const int a = std::abs(offset);
        char buf[32];
        if (a % 60)
            std::snprintf(buf, sizeof buf, "%c%d:%d", offset < 0 ? '-' : '+', a / 60, a % 60);
        else
            std::snprintf(buf, sizeof buf, "%c%d", offset < 0 ? '-' : '+', a / 60);
        text += buf;
    }
    return text;
}

SV::String TimeZone::GetISO8601String() const
{
    const int offset = GetLocalBias();
    if (offset == 0) return SV::String("Z");
    // The sign is printed apart because % keeps it: -210 becomes 210, then 3 and 30, giving
    // -03:30.
    const int a = std::abs(offset);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", offset < 0 ? '-' : '+', a / 60, a % 60);
    return SV::String(buf);
}

const CivilianZone* TimeZone::Table()
{
    return g_zones;
}

const CivilianZone* TimeZone::FindAbbreviation(const char* text)
{
    if (!text) return nullptr;
    for (const CivilianZone& z : g_zones)
        if (strcasecmp(z.abbreviation, text) == 0) return &z;
    return nullptr;
}

const CivilianZone* TimeZone::FindCode(int code)
{
    // The code must come without the uncertain mark: 529 with it is 593 and matches no row.
    for (const CivilianZone& z : g_zones)
        if (z.code == code) return &z;
    return nullptr;
}
