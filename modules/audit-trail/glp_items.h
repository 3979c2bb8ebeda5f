#pragma once
// The trail items of the GxP settings types as data: one table per family
// (1D and 2D) with each item's short name, listing text, default and
// storage tag, and per settings type the order in which it stores and lists
// its items. The settings types read these tables to register, list and
// filter their items; the settings dialogs and printouts read them too.
//
// An item is one byte holding two phase bits: 2 = record this kind of
// change during the evaluation ('Evaluation'), 1 = record it after the
// evaluation is finished ('Changes Afterwards').

#include <cstddef>
#include <cstdint>
#include <span>

// Every item, by the short names the settings types use: c common to all,
// l lanes, peaks and background, q quantity calibration, r run-length
// calibration, t TLC samples of 1D plates (the 1D family); d underlying
// picture, regions and region calibration, s TLC samples of 2D plates (the
// 2D family).
// clang-format off
enum GlpItem : uint8_t
{
    GLP_C0, GLP_C1, GLP_C2, GLP_C3, GLP_C4, GLP_C5,
    GLP_L0, GLP_L1, GLP_L2, GLP_L3, GLP_L4, GLP_L5, GLP_L6, GLP_L7, GLP_L8, GLP_L9, GLP_L10,
    GLP_L11, GLP_L12,
    GLP_Q0, GLP_Q1, GLP_Q2, GLP_Q3, GLP_Q4,
    GLP_R0, GLP_R1, GLP_R2, GLP_R3, GLP_R4,
    GLP_T0, GLP_T1, GLP_T2,
    GLP_D0, GLP_D1, GLP_D2, GLP_D3, GLP_D4, GLP_D5, GLP_D6, GLP_D7, GLP_D8, GLP_D9, GLP_D10,
    GLP_D11, GLP_D12, GLP_D13,
    GLP_S0, GLP_S1, GLP_S2,
    GLP_ITEM_COUNT
};
// clang-format on

// The texts shown for an item's value 0 to 3 ('Evaluation' first).
extern const char* const GLP_VALUE_PREFIX[4];

// One item of a family.
struct GlpItemRow
{
    GlpItem item;
    const char* name;     // "c0", "l4", ...
    const char* text;     // its line of the settings listing; null: not listed
    uint8_t defaultValue; // both phase bits
    uint16_t tag;         // its storage tag in the family
};

// A family of settings types: its items and the tags of its other fields.
struct GlpFamily
{
    // Every item of the family; the first commonCount rows, in this order,
    // are stored by every type of the family before its texts and stamp.
    std::span<const GlpItemRow> rows;
    size_t commonCount;
    uint16_t flagsTag;
    uint16_t textsTag;
    uint16_t stampTag;

    // The row of an item, or null when the family has none.
    const GlpItemRow* Row(GlpItem item) const;
};

// A line of a settings listing.
struct GlpListLine
{
    enum : uint8_t
    {
        ALWAYS = 0,
        FROM_VERSION_3 = 1 // only when the study version's major part is 3 or more
    };
    GlpItem item;
    uint8_t when;
    const char* text; // null: the row's text
};

// What one settings type has of its family.
struct GlpLayout
{
    const GlpFamily& family;
    // The type's own items, stored after the family's common ones, the
    // texts and the stamp, in this order.
    std::span<const GlpItem> own;
    std::span<const GlpListLine> listing;

    // Whether the type has the item.
    bool Has(GlpItem item) const;
};

extern const GlpFamily GLP_FAMILY_1D;
extern const GlpFamily GLP_FAMILY_2D;

extern const GlpLayout GLP_LAYOUT_D1_DENSITOMETRY;
extern const GlpLayout GLP_LAYOUT_D1_TLC;
extern const GlpLayout GLP_LAYOUT_D1_RUNLENGTH;
extern const GlpLayout GLP_LAYOUT_D1_EVALUATION;
// D2DensitometryGlpInfo and WbaGlpInfo.
extern const GlpLayout GLP_LAYOUT_D2;
extern const GlpLayout GLP_LAYOUT_D2_TLC;
