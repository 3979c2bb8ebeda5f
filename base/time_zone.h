#pragma once
// A time zone packed into one 32-bit word: the signed zone code in the high
// half, the signed offset from UTC in minutes in the low half (local time =
// UTC + offset). Bit 0x400000 (bit 6 of the code) marks a zone that is not
// known for sure. Codes are stored in files and are part of the file format.

#include <cstdint>

namespace SV {
class String;
class Time;
} // namespace SV

struct CivilianZone
{
    const char* abbreviation;
    const char* longName;
    short standardOffset; // minutes
    short currentOffset;  // minutes
    short code;
};

class TimeZone
{
public:
    // Codes of the civilian zone table; any short is a valid code value.
    enum CIVILIAN_CODE : short
    {
        CODE_UTC = 0,
        CODE_GMT = 16,
        CODE_WET = 17,
        CODE_MET = 528,
        CODE_CET = 529,
        CODE_MEZ = 530,
        CODE_EET = 1040,
        CODE_JST = 4624,
        CODE_EST = -2544,
        CODE_CST = -3056,
        CODE_PST = -4080,
        CODE_BST = 32,
        CODE_MEST = 544,
        CODE_MESZ = 546,
        CODE_EDT = -2528,
        CODE_PDT = -4064
    };

    static constexpr int32_t UNCERTAIN = 0x400000;
    static constexpr int TABLE_SIZE = 44;

    // The local zone.
    TimeZone();
    TimeZone(int32_t value) : m_value(value) {}
    // The first table row with that code; an unknown code gives the local zone
    // marked uncertain.
    TimeZone(CIVILIAN_CODE code);

    static TimeZone getLocal();
    // The local zone for given standard and current offsets and whether daylight
    // time is in force (1), standard time (0) or unknown (-1).
    static TimeZone FromOffsets(int standardOffset, int currentOffset, int daylight);

    // code * 65536 + (uint16) offset, built in unsigned arithmetic.
    static int32_t MakeValue(int code, int offset);

    // Only the time part is shifted, so the result may leave 0..24 hours.
    SV::Time GetUTCTime(const SV::Time& time) const;
    SV::Time GetLocalTime(const SV::Time& time) const;
    // The same on packed times (hours*1000000 + minutes*10000 + seconds*100 +
    // hundredths, negative for a negative span).
    static int32_t ShiftPackedTime(int32_t packed, int minutes);

    short GetLocalBias() const { return static_cast<short>(static_cast<uint16_t>(m_value)); }
    // The standard offset encoded in the code. The code over 256 is rounded
    // toward minus infinity, which gives every zone of the table its offset.
    short GetStdBias() const;
    // The zone code without the uncertain mark.
    short GetCode() const;
    int32_t GetTimeZone() const { return m_value; }
    int32_t ChangeTimeZone(int32_t value);

    bool IsUncertain() const { return (m_value & UNCERTAIN) != 0; }
    void SetUncertain(bool uncertain);

    SV::String GetCivilianString() const;
    SV::String GetISO8601String() const;

    static const CivilianZone* Table(); // TABLE_SIZE rows
    // First row with that abbreviation (compared without case), or null.
    static const CivilianZone* FindAbbreviation(const char* text);
    // First row with that code, or null.
    static const CivilianZone* FindCode(int code);

    bool operator==(const TimeZone& other) const { return m_value == other.m_value; }
    bool operator!=(const TimeZone& other) const { return m_value != other.m_value; }

private:
    int32_t m_value;
};
