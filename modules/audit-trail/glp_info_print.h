#pragma once
// The printout of the GxP settings of an evaluation type, before the
// entries of an audit-trail printout: "complete lists" (every item with
// "yes" or "no" for 'Evaluation' and 'Changes Afterwards', in two blocks
// with a legend) or "positive lists" (per phase a heading and the items
// that are on in that phase, in print groups split over two columns).
//
// Every settings type prints from the tables here, which name its rows by
// the items of glp_items.h, with their texts, the word a "modify" or
// "delete" row is indented by, the study version from which a row is
// printed, and the print groups of the positive lists. Texts are printed
// byte for byte as they always were, the misspellings of the positive
// lists ("Runlenght Std. ", "Integration limts") included; the complete
// table spells them right.

#include "modules/audit-trail/glp_items.h"

#include <cstddef>
#include <cstdint>
#include <span>

// One printed row.
struct GlpPrintRow
{
    GlpItem item;
    const char* text;
    const char* indent;    // the group word the row is indented by, or null
    uint8_t fromMajor = 0; // printed only from this major study version on
};

using GlpPrintRows = std::span<const GlpPrintRow>;

// A print group of the positive lists: an `always` group takes its rows
// whether or not any item is on; another is left out when none is.
struct GlpPrintGroup
{
    GlpPrintRows rows;
    bool always;
};

struct GlpPrintLayout
{
    // The complete table's left and right blocks, each of runs of rows.
    std::span<const GlpPrintRows> left;
    std::span<const GlpPrintRows> right;
    std::span<const GlpPrintGroup> groups;
    bool family2d;
};

// The printout of a settings type, by its layout of glp_items.h.
const GlpPrintLayout& GlpPrintLayoutOf(const GlpLayout& layout);
