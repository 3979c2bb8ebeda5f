#pragma once
// Pixel tools that turn one line of image values into 24-bit pixels (blue,
// green, red) of a PackedDIB: grey values of 8 or 16 bits, minimum black or
// white, and red-green-blue values of 8 or 16 bits.

#include "image/bitmap/packed_dib.h"

// 1 byte v -> v, v, v.
class StoreMinIsBlack_8 : public PackedDIB::BytePixelTool
{
public:
    bool Process(unsigned char* pixel) override;
};

// 1 byte v -> 255 - v three times.
class StoreMinIsWhite_8 : public PackedDIB::BytePixelTool
{
public:
    bool Process(unsigned char* pixel) override;
};

// A 16-bit value of n significant bits -> its top 8 significant bits.
class StoreMinIsBlack_16 : public PackedDIB::BytePixelTool
{
public:
    // n is taken within 1 to 16.
    explicit StoreMinIsBlack_16(int bits);
    bool Process(unsigned char* pixel) override;

protected:
    int m_shift;
};

// 255 minus the value StoreMinIsBlack_16 stores.
class StoreMinIsWhite_16 : public StoreMinIsBlack_16
{
public:
    explicit StoreMinIsWhite_16(int bits) : StoreMinIsBlack_16(bits) {}
    bool Process(unsigned char* pixel) override;
};

// Red, green, blue bytes.
class StoreRGB_24 : public PackedDIB::SetRGB
{
};

// Three little-endian 16-bit red, green, blue values: their high bytes.
class StoreRGB_48 : public PackedDIB::BytePixelTool
{
public:
    bool Process(unsigned char* pixel) override;
};
