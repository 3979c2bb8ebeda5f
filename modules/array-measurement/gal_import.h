#pragma once
// The GenePix array list import ("GenePix Array List", "*.gal"): the
// spotter's list of blocks becomes an array template (one spotting matrix
// per block, the blocks arranged into field matrices and these into the
// template's root field, slide settings for the quantification), which the
// user then places on the image with the template editor; the same file
// read again names the placed template's spots (gal_names.cpp).
//
// The file: "ATF" and its version, the header record and column counts
// (tab-separated), the header records ("Key=Value"), then the column
// header line and one line per spot. Positions, diameters and spacings are
// micrometres; the template keeps them as such (unit mm, resolution 0.001).
//
// Decisions kept in this file:
// - Lines are read whole, however long (a line of more than 16 MiB is bad
//   data), so that no tail of a long line is read as a line of its own.
// - A block definition's seven values must be numbers above 0, the spot
//   and row counts whole: anything else is bad data (17) and nothing is
//   imported. Positions, diameter and spacings are rounded half away from
//   zero to whole micrometres for the outline arithmetic; the spot radius
//   (d - 1) / 2 stays real. Blocks of more than 1,000,000 spots together,
//   a block of more than 32,767 rows or spots a row, or an outline beyond
//   2^30 micrometres, a spot diameter beyond the largest spot shape
//   (32,767), or spot shapes of more than 2^22 lines over all blocks, are
//   refused with 37 (the field cannot be built) before anything is
//   allocated. The local inflate and background widths (a third of the
//   smaller spacing) are cut so that the background shape stays within
//   the largest spot shape.
// - A header cut short by the end of the file is bad data (17); a second
//   line without two numbers is a bad format (18).
// - Blocks that the grouping leaves in no field matrix make the import fail
//   with 17 rather than vanish from the template.
// - The slide alignment's diameters are micrometres, as the template's
//   unit says.
// - A block's field matrix names the block by its number in its label
//   pattern as well as its spotting description in its repeat pattern, so
//   that the blocks are labelled with their numbers (label code 5) and the
//   name pass finds them by the file's "Block" column; the root of several
//   field matrices has no label pattern, so a block's label is its number
//   alone.

#include "array/grid/array_description_parameter.h"
#include "array/grid/grid_field.h"
#include "base/persist/xerror.h"
#include "framework/data/x_command.h"
#include "platform/sv/button.h"
#include "platform/sv/dialog.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/sv_string.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FileLineReader;
class GridArray;
class GridTemplateData;
class MessageDigest;
class XData;

// The base of the commands that load an array template and start its
// placement on the evaluation's master window. Not undoable.
class LoadArrayTemplateCommand : public XCommand
{
public:
    explicit LoadArrayTemplateCommand(XData& data) : XCommand(data) {}
    LoadArrayTemplateCommand(const LoadArrayTemplateCommand& other) = default;
    ~LoadArrayTemplateCommand() override;

    // The template loaded and its placement started.
    bool DoAction() override;
    // A new template, or null (the reason shown).
    virtual std::unique_ptr<GridTemplateData> LoadTemplate() = 0;

protected:
    // The template editor started on the master window's output, linked to
    // the array part's overlay handler; false without the array part, the
    // master part or the master window.
    // With a pixel size (millimetres), the placement takes it as the
    // image's, as if typed into Image Res.
    bool PlaceTemplate(GridTemplateData& data, double pixelSize = 0);
    // The definition control opened unless it or the measurement control
    // (which show the placement's fields) is shown.
    static void ShowPlacementPanels();
};

// Asks for the pixel size of an image that has none (micrometres, one
// decimal, 1.0 to 1000.0).
class DlgImagePixelSize : public SV::ModalDialog
{
public:
    enum : uint16_t
    {
        RES_ID = 266
    };

    explicit DlgImagePixelSize(SV::Window* parent);
    ~DlgImagePixelSize() override;

    // The pixel size given, in millimetres.
    double GetMillimetres() const;
    SV::NumericField& GetField() { return m_field; }

private:
    SV::FixedText m_text;
    SV::FixedText m_label;
    SV::NumericField m_field;
    SV::FixedText m_unit;
    SV::OKButton m_ok;
    SV::CancelButton m_cancel;
};

class ImportGenePixArrayListCommand : public LoadArrayTemplateCommand
{
public:
    ImportGenePixArrayListCommand(XData& data, const SV::String& fileName);
    ImportGenePixArrayListCommand(const ImportGenePixArrayListCommand& other) = default;
    ~ImportGenePixArrayListCommand() override;
    XCommand* clone() const override { return new ImportGenePixArrayListCommand(*this); }

    // The template read and placed, then the names read into the placed
    // template; true when the placement started (whatever the names did).
    // An image without a pixel size is asked for one first (Cancel
    // imports nothing).
    bool DoAction() override;
    std::unique_ptr<GridTemplateData> LoadTemplate() override;

    const SV::String& GetFileName() const { return m_fileName; }
    // The blocks' spot diameters of the last template read, each once.
    const std::vector<double>& GetBlockDiameters() const { return m_diameters; }
    // What the user is told of a list whose blocks' spots differ in
    // diameter (the last block's, given, sets the slide's); empty for one
    // diameter.
    static SV::String MixedDiametersText(const SV::String& fileName,
                                         const std::vector<double>& diameters, double last);

private:
    SV::String m_fileName;
    std::vector<double> m_diameters;
    double m_lastDiameter = 0;
};

// A group of block fields standing in one regular raster, and the field
// matrix made of it.
class BlockGroup
{
public:
    using Block = std::shared_ptr<GridField>;

    // Accepts the block when it continues the raster's rows or columns at
    // the group's gaps (the first two blocks set them).
    bool TryAdd(const Block& block);
    // The field matrix of the group's blocks, laid out on their common
    // outline; null when it cannot be built.
    std::shared_ptr<GridField> MakeField() const;

    const std::vector<Block>& GetBlocks() const { return m_blocks; }
    int32_t GetHorizontalGap() const { return m_hGap; }
    int32_t GetVerticalGap() const { return m_vGap; }

private:
    std::vector<Block> m_blocks;
    int32_t m_hGap = -1;
    int32_t m_vGap = -1;
    int32_t m_minHGap = 0x7FFFFFF;
    int32_t m_minVGap = 0x7FFFFFF;
};

// One pass over a GenePix array list.
class GenePixArrayListReader
{
public:
    // The longest line read whole.
    static constexpr size_t MAX_LINE = size_t(1) << 24;

    GenePixArrayListReader();
    ~GenePixArrayListReader();
    GenePixArrayListReader(const GenePixArrayListReader&) = delete;
    GenePixArrayListReader& operator=(const GenePixArrayListReader&) = delete;

    // Opens the file and reads its first two lines; with the digest set,
    // every line read from here on is digested. 7, 18, 36 or 0.
    XERROR Open(const SV::String& fileName, bool withDigest);
    // The next line that is not empty, without its line end; false at the
    // end of the file or on a read error (GetReadError). Digested first
    // (every line, empty ones too) when there is a digest.
    bool ReadLine(std::string& line);
    // The header records into the description and the template's blocks.
    XERROR ReadHeader(GridTemplateData& data);
    // One "BlockN" value.
    XERROR ReadBlock(short block, const std::string& value, GridTemplateData& data);
    // The blocks arranged, the settings and the name given.
    XERROR BuildTemplate(const SV::String& fileName, GridTemplateData& data);
    // The whole template pass; null (the error shown with the file's name)
    // on failure.
    std::unique_ptr<GridTemplateData> ReadTemplate(const SV::String& fileName);
    // The same into the template, the error returned and not shown.
    XERROR ReadTemplate(const SV::String& fileName, GridTemplateData& data);
    // Closes the file; with the check flag the watermark is compared with
    // the digest (24 when it differs).
    XERROR Close(bool check);

    // The name pass into the template being placed on the evaluation's
    // master window (gal_names.cpp); the watermark summary shown.
    bool ImportNames(const SV::String& fileName, XData& data);
    // The names into the array of the placed template: 0, 3 (no spot line
    // matched) or 18 (no Block, Column or Row column).
    XERROR ReadNames(GridArray& array);

    const ArrayDescriptionParameter& GetDescription() const { return m_description; }
    const SV::String& GetWatermark() const { return m_watermark; }
    unsigned short GetRecordCount() const { return m_recordCount; }
    unsigned short GetColumnCount() const { return m_columnCount; }
    // The error that ended ReadLine early (17 for a line too long), else 0.
    XERROR GetReadError() const { return m_readError; }
    // The spot diameters of the blocks read (micrometres, as the template
    // takes them), each once, in the order first met.
    const std::vector<double>& GetBlockDiameters() const { return m_diameters; }

private:
    // The descriptive keys shared by both passes; false for another key.
    bool ReadDescriptiveKey(const std::string& key, const std::string& value);

    int m_file = -1;
    std::unique_ptr<FileLineReader> m_lines; // the lines of m_file
    unsigned short m_recordCount = 0;
    unsigned short m_columnCount = 0;
    SV::String m_watermark;
    std::unique_ptr<MessageDigest> m_digest;
    ArrayDescriptionParameter m_description;
    XERROR m_readError = XERR_NONE;
    std::string m_raw;
    int64_t m_spots = 0;
    double m_shapeLines = 0;
    std::vector<double> m_diameters;
};

// Line helpers of the list's text, shared with the name pass.
namespace GenePixText {
// The text without double quotes.
std::string WithoutQuotes(const std::string& text);
// The text without leading and trailing blanks and tabs.
std::string Trimmed(const std::string& text);
// The text with every blank and tab removed.
std::string WithoutBlanks(const std::string& text);
// The fields between the separator characters; an empty text gives one
// empty field.
std::vector<std::string> Split(const std::string& text, char separator);
bool EqualsNoCase(const std::string& a, const std::string& b);
} // namespace GenePixText
