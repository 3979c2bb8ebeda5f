/*
 * Two parallel vectors hold the entries, index k of one belonging to index k of the other, and
 * both look-ups scan from the front.
 */
#include "base/string_id_map.h"

void StringIdMap::Clear()
{
    ids_.clear();
    texts_.clear();
}

void StringIdMap::Add(const SV::String& text, int id)
{
    ids_.push_back(static_cast<int16_t>(id));
    texts_.push_back(text);
}

void StringIdMap::Add(int id, const SV::String& text)
{
    Add(text, id);
}

bool StringIdMap::GetInt(int* id, const SV::String& text) const
{
    for (size_t k = 0; k < texts_.size(); ++k) {
        if (texts_[k].ICompare(text) == SV::COMPARE_EQUAL) {
            if (id) *id = ids_[k];
            return true;
        }
    }
    return false;
}

bool StringIdMap::GetString(SV::String* text, int id) const
{
    for (size_t k = 0; k < ids_.size(); ++k) {
        // The stored value is sign-extended here, so an id added as 40000 is found only as -25536.
        if (int(ids_[k]) == id) {
            if (text) *text = texts_[k];
            return true;
        }
    }
    return false;
}
