/*
 * Reads and sets the options of an open SANE device by name. Each call goes through Find, which
 * turns the name into an option number, and then through the descriptor, whose type and size
 * decide how values are converted and how large the buffers are. Nothing is cached between calls,
 * since setting one option can switch others on or off. The handle is only borrowed: it must stay
 * open while the object is used, and is not closed here.
 */
#include "platform/twain/sane_options.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

const char* const kOptMode = SANE_NAME_SCAN_MODE;
const char* const kOptDepth = SANE_NAME_BIT_DEPTH;
const char* const kOptResolution = SANE_NAME_SCAN_RESOLUTION;
const char* const kOptLeft = SANE_NAME_SCAN_TL_X;
const char* const kOptTop = SANE_NAME_SCAN_TL_Y;
const char* const kOptRight = SANE_NAME_SCAN_BR_X;
const char* const kOptBottom = SANE_NAME_SCAN_BR_Y;

namespace {

std::string Lower(std::string s)
{
    // tolower is undefined for negative values, which a plain char can hold, hence the cast.
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const SANE_Option_Descriptor* Descriptor(void* handle, int option)
{
    // Find's -1 becomes a null descriptor, so callers have one pointer to test for a missing or
    // inactive option.
    return option < 0 ? nullptr
                      : sane_get_option_descriptor(static_cast<SANE_Handle>(handle), option);
}

double FromWord(const SANE_Option_Descriptor* d, SANE_Word w)
{
    // Fixed point keeps 16 bits after the point: the word 98304 is 1.5.
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
}

SANE_Word ToWord(const SANE_Option_Descriptor* d, double v)
{
    // Integer options are rounded, not cut off: 299.6 becomes 300.
    return d->type == SANE_TYPE_FIXED ? SANE_FIX(v) : SANE_Word(std::lround(v));
}

bool IsNumeric(const SANE_Option_Descriptor* d)
{
    // The size check ensures at least one word, which GetNumber relies on when it reads words[0].
    return d && (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) &&
           d->size >= SANE_Int(sizeof(SANE_Word));
}

} // namespace

int SaneOptions::Find(const char* name) const
{
    auto handle = static_cast<SANE_Handle>(m_handle);
    SANE_Int count = 0;
    // Option 0 holds the number of options, itself included, so the search begins at 1.
    const SANE_Option_Descriptor* first = sane_get_option_descriptor(handle, 0);
    if (!first ||
        sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
        // Options may come without a name, so that is tested first. The first match decides: if it
        // is inactive, the search ends with -1.
        if (d && d->name && std::strcmp(d->name, name) == 0)
            return SANE_OPTION_IS_ACTIVE(d->cap) ? i : -1;
    }
    return -1;
}

bool SaneOptions::IsSettable(const char* name) const
{
    const SANE_Option_Descriptor* d = Descriptor(m_handle, Find(name));
    return d && SANE_OPTION_IS_SETTABLE(d->cap);
}

bool SaneOptions::GetNumber(const char* name, double& value) const
{
    const int option = Find(name);
    const SANE_Option_Descriptor* d = Descriptor(m_handle, option);
    if (!IsNumeric(d)) return false;
    // SANE fills the option's full size, which can be several words, so the buffer is sized from
    // the descriptor; only the first word is returned.
    std::vector<SANE_Word> words(size_t(d->size) / sizeof(SANE_Word));
    if (sane_control_option(static_cast<SANE_Handle>(m_handle), option, SANE_ACTION_GET_VALUE,
                            words.data(), nullptr) != SANE_STATUS_GOOD)
        return false;
    value = FromWord(d, words[0]);
    return true;
}

bool SaneOptions::SetNumber(const char* name, double& value)
{
    const int option = Find(name);
    const SANE_Option_Descriptor* d = Descriptor(m_handle, option);
    if (!IsNumeric(d) || !SANE_OPTION_IS_SETTABLE(d->cap)) return false;
    // An option with several words gets the same value in each of them.
    std::vector<SANE_Word> words(size_t(d->size) / sizeof(SANE_Word), ToWord(d, value));
    SANE_Int info = 0;
    if (sane_control_option(static_cast<SANE_Handle>(m_handle), option, SANE_ACTION_SET_VALUE,
                            words.data(), &info) != SANE_STATUS_GOOD)
        return false;
    // The device may have rounded the value, so it is read back instead of judging by info. On
    // failure value keeps what the caller passed, though the device may already have taken the
    // setting.
    return GetNumber(name, value);
}

bool SaneOptions::GetString(const char* name, std::string& value) const
{
    const int option = Find(name);
    const SANE_Option_Descriptor* d = Descriptor(m_handle, option);
    if (!d || d->type != SANE_TYPE_STRING || d->size <= 0) return false;
    // The extra zero byte ends the text even if the device fills its whole size.
    std::vector<char> text(size_t(d->size) + 1, 0);
    if (sane_control_option(static_cast<SANE_Handle>(m_handle), option, SANE_ACTION_GET_VALUE,
                            text.data(), nullptr) != SANE_STATUS_GOOD)
        return false;
    value = text.data();
    return true;
}

bool SaneOptions::SetString(const char* name, const std::string& value)
{
    const int option = Find(name);
    const SANE_Option_Descriptor* d = Descriptor(m_handle, option);
    if (!d || d->type != SANE_TYPE_STRING || !SANE_OPTION_IS_SETTABLE(d->cap)) return false;
    // The option's size includes the ending zero, so a size of 8 takes at most 7 characters.
    // Longer text is refused, not shortened.
    if (value.size() + 1 > size_t(d->size)) return false;
    std::vector<char> text(size_t(d->size), 0);
    std::memcpy(text.data(), value.data(), value.size());
    SANE_Int info = 0;
    return sane_control_option(static_cast<SANE_Handle>(m_handle), option, SANE_ACTION_SET_VALUE,
                               text.data(), &info) == SANE_STATUS_GOOD;
}

bool SaneOptions::GetChoices(const char* name, std::vector<double>& values, bool& range) const
{
    // Cleared first, so a false result leaves no values from an earlier call.
    values.clear();
    range = false;
    const SANE_Option_Descriptor* d = Descriptor(m_handle, Find(name));
    if (!IsNumeric(d)) return false;
    if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
        // Only the limits are returned; a step size in the range is not passed on.
        range = true;
        values.push_back(FromWord(d, d->constraint.range->min));
        values.push_back(FromWord(d, d->constraint.range->max));
        return true;
    }
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
        // The first word is the count: {3, 100, 200, 300} gives 100, 200 and 300.
        const SANE_Word* list = d->constraint.word_list;
        for (SANE_Word i = 1; i <= list[0]; ++i)
            values.push_back(FromWord(d, list[i]));
        return true;
    }
    return false;
}

std::vector<std::string> SaneOptions::GetStringChoices(const char* name) const
{
    std::vector<std::string> out;
    const SANE_Option_Descriptor* d = Descriptor(m_handle, Find(name));
    if (d && d->type == SANE_TYPE_STRING && d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
        for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s)
            out.emplace_back(*s);
    return out;
}

bool SaneOptions::IsMillimetres(const char* name) const
{
    const SANE_Option_Descriptor* d = Descriptor(m_handle, Find(name));
    // A missing or inactive option also gives false.
    return d && d->unit == SANE_UNIT_MM;
}

std::string SaneOptions::GreyMode() const
{
    for (const std::string& mode : GetStringChoices(kOptMode)) {
        // Lower case serves the comparison only; the device's own spelling is returned, ready for
        // SetString. The first match wins.
        const std::string l = Lower(mode);
        if (l.find("gray") != std::string::npos || l.find("grey") != std::string::npos) return mode;
    }
    return std::string();
}

std::string SaneOptions::ColourMode() const
{
    for (const std::string& mode : GetStringChoices(kOptMode)) {
        const std::string l = Lower(mode);
        // Colour modes that are line art, such as "Color Lineart", are passed over.
        if ((l.find("color") != std::string::npos || l.find("colour") != std::string::npos) &&
            l.find("lineart") == std::string::npos)
            return mode;
    }
    return std::string();
}
