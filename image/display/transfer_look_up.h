#pragma once
// Look-up tables from grey levels to 8-bit indexes into a display palette,
// filled once per level from a display curve so that drawing reads one
// table entry per pixel. Handles on shared data, copied on write.
// RGBTransferLookUp holds one table for each of red, green and blue.

#include "image/raw/pixel_types.h"

#include <cstdint>
#include <memory>
#include <vector>

class TransferFunction;

class TransferLookUp
{
public:
    // Flag bits of Rescale (those of the palette type word): the palette
    // shows overflow in its last and underflow in its first entry.
    static constexpr short SHOW_OVEREXPOSED = 0x1000;
    static constexpr short SHOW_UNDEREXPOSED = 0x2000;

    // An empty table, 256 colours.
    TransferLookUp();
    // size zero entries, 256 colours.
    explicit TransferLookUp(int32_t size);

    void Resize(int32_t size);
    // At most 256 is stored.
    void SetNumColors(int colors);
    int GetNumColors() const { return m_data->m_numColors; }
    int32_t GetSize() const { return int32_t(m_data->m_table.size()); }
    int32_t GetLevels() const { return GetSize(); }
    int32_t GetMaxLevel() const { return GetSize() - 1; }
    bool IsValid() const { return !m_data->m_table.empty(); }
    explicit operator bool() const { return IsValid(); }

    // Fills the table through the curve for the display range [low, high]
    // (high 0: the last entry).
    void Rescale(int32_t low, int32_t high, const TransferFunction& curve, short flags);
    // Every entry e becomes (colours - 1) - e.
    void Invert();

    // No bounds check: the caller keeps the index below GetSize().
    unsigned char operator[](unsigned char level) const { return m_data->m_table[level]; }
    unsigned char operator[](unsigned short level) const { return m_data->m_table[level]; }
    unsigned char operator[](int32_t level) const { return m_data->m_table[size_t(level)]; }
    unsigned char operator[](const BYTE_RGB& p) const { return m_data->m_table[GetGrayValue(p)]; }
    unsigned char operator[](const USHORT_RGB& p) const { return m_data->m_table[GetGrayValue(p)]; }
    unsigned char front() const { return m_data->m_table.front(); }
    unsigned char back() const { return m_data->m_table.back(); }
    const unsigned char* begin() const { return m_data->m_table.data(); }
    const unsigned char* end() const { return m_data->m_table.data() + m_data->m_table.size(); }
    operator const unsigned char*() const { return m_data->m_table.data(); }
    // The writing forms make the data this handle's own first.
    unsigned char* begin();
    unsigned char* end();
    unsigned char& back();

    // Copy entries low..high onto count output bytes (written from the last
    // byte backwards with reverse): Compress for more entries than outputs,
    // Expand for no more; Stretch chooses (a negative high is the last
    // entry).
    void Compress(unsigned char* out, int32_t count, int32_t low, int32_t high, bool reverse) const;
    void Expand(unsigned char* out, int32_t count, int32_t low, int32_t high, bool reverse) const;
    void Stretch(unsigned char* out, int32_t count, int32_t low, int32_t high, bool reverse) const;

    bool Shares(const TransferLookUp& other) const { return m_data == other.m_data; }

private:
    struct Data
    {
        int m_numColors = 256;
        std::vector<unsigned char> m_table;
    };
    void _uniquedata();

    std::shared_ptr<Data> m_data;
};

class RGBTransferLookUp
{
public:
    RGBTransferLookUp() = default;
    explicit RGBTransferLookUp(int32_t size) : m_red(size), m_green(size), m_blue(size) {}

    TransferLookUp& GetRed() { return m_red; }
    TransferLookUp& GetGreen() { return m_green; }
    TransferLookUp& GetBlue() { return m_blue; }
    const TransferLookUp& GetRed() const { return m_red; }
    const TransferLookUp& GetGreen() const { return m_green; }
    const TransferLookUp& GetBlue() const { return m_blue; }

    void Resize(int32_t size);
    void Rescale(int32_t low, int32_t high, const TransferFunction& curve, short flags);
    void Invert();
    int32_t GetLevels() const { return m_red.GetSize(); }
    bool IsValid() const { return m_red.IsValid() && m_green.IsValid() && m_blue.IsValid(); }
    explicit operator bool() const { return IsValid(); }

    BYTE_RGB operator[](const BYTE_RGB& p) const
    {
        return {m_red[p.red], m_green[p.green], m_blue[p.blue]};
    }
    BYTE_RGB operator[](const USHORT_RGB& p) const
    {
        return {m_red[p.red], m_green[p.green], m_blue[p.blue]};
    }
    BYTE_RGB operator[](unsigned char level) const
    {
        return {m_red[level], m_green[level], m_blue[level]};
    }
    BYTE_RGB operator[](unsigned short level) const
    {
        return {m_red[level], m_green[level], m_blue[level]};
    }

private:
    TransferLookUp m_red;
    TransferLookUp m_green;
    TransferLookUp m_blue;
};
