#pragma once
// The options of an open SANE device that a source sets: scan mode, bit
// depth, resolution and scan area, read and written by name. Numbers are
// doubles whatever the option's own type (integer or fixed point).

#include <string>
#include <vector>

class SaneOptions
{
public:
    explicit SaneOptions(void* handle) : m_handle(handle) {}

    // The option's number, -1 when the device has none of that name or it
    // is inactive.
    int Find(const char* name) const;
    bool IsSettable(const char* name) const;

    bool GetNumber(const char* name, double& value) const;
    // Sets the value (the nearest one the device takes) and reads back what
    // it took.
    bool SetNumber(const char* name, double& value);
    bool GetString(const char* name, std::string& value) const;
    bool SetString(const char* name, const std::string& value);

    // The values a numeric option takes: its word list, or its range
    // (min and max in the first two entries, range true).
    bool GetChoices(const char* name, std::vector<double>& values, bool& range) const;
    std::vector<std::string> GetStringChoices(const char* name) const;
    // Whether the option's values are millimetres (false: pixels or none).
    bool IsMillimetres(const char* name) const;

    // The device's words for grey and colour scans, empty when it has none.
    std::string GreyMode() const;
    std::string ColourMode() const;

private:
    void* m_handle;
};

// SANE's option names.
extern const char* const kOptMode;
extern const char* const kOptDepth;
extern const char* const kOptResolution;
extern const char* const kOptLeft;
extern const char* const kOptTop;
extern const char* const kOptRight;
extern const char* const kOptBottom;
