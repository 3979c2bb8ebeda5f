#pragma once
// A two-way map between texts and small integer ids, in the order added.
// Ids are kept in 16 bits; neither ids nor texts need be unique (look-ups take
// the first match).

#include "platform/sv/sv_string.h"

#include <cstdint>
#include <vector>

class StringIdMap
{
public:
    StringIdMap() = default;
    ~StringIdMap() = default;

    void Clear();
    // The id is stored in its low 16 bits.
    void Add(const SV::String& text, int id);
    void Add(int id, const SV::String& text);
    // The id of the first entry whose text equals text without regard to
    // case, sign-extended; false when none matches (id left untouched).
    bool GetInt(int* id, const SV::String& text) const;
    // The text of the first entry whose id equals id; false when none.
    bool GetString(SV::String* text, int id) const;
    int GetCount() const { return int(ids_.size()); }

private:
    std::vector<int16_t> ids_;
    std::vector<SV::String> texts_;
};
