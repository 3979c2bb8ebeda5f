#pragma once
// A child window that shows a property list as a table of names and
// values: titles in bold, multi-line values one row per line, paths wrapped
// at their folder separators to the panel's width, and the list's comment in
// a multi-line edit under the label "Comment:". The information dialogs put
// one panel on each tab page, let each compute its area and then give all
// the same column widths.

#include "base/persist/property_list.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"
#include "platform/sv/window.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace SV {
class MultiLineEdit;
class ResId;
class TabControl;
} // namespace SV

class InfoPanel : public SV::Window
{
public:
    // Property types as the panel treats them.
    enum : unsigned short
    {
        TYPE_SEPARATOR = 1,
        TYPE_TITLE = 2,
        TYPE_MULTILINE = 4,
        TYPE_PATH = 7,
    };
    static constexpr const char* COMMENT_LABEL = "Comment:";
    // Window style of the comment edit.
    static constexpr uint32_t COMMENT_STYLE = 257;

    explicit InfoPanel(SV::Window* parent);
    // With the comment edit from the panel's resource (its control 1).
    InfoPanel(SV::Window* parent, const SV::ResId& resId);
    ~InfoPanel() override;

    // Measures the list, places the comment edit, sizes and places the panel
    // at the area's top left and shows or hides it. The area's bottom and
    // right are set to what the panel takes (bottom = top when it takes
    // nothing). True when the panel has something to show. Without a
    // comment the label goes unless keepLabel.
    bool CalcArea(SV::T_RECTANGLE<short>& area, bool keepLabel);
    // A common size and common column widths for all panels of a dialog.
    void SetWidthPixel(const SV::T_SIZE<short>& size, short nameWidth, short valueWidth);
    void Paint(const SV::T_RECTANGLE<short>& rect) override;

    PropertyList& GetPropertyList() { return m_propertyList; }
    const PropertyList& GetPropertyList() const { return m_propertyList; }
    int32_t GetNameWidth() const { return m_nameWidth; }
    int32_t GetValueWidth() const { return m_valueWidth; }
    const SV::String& GetCommentLabel() const { return m_commentLabel; }
    // The label a comment brings ("Comment:" unless set).
    void SetCommentCaption(const SV::String& caption) { m_commentCaption = caption; }
    SV::MultiLineEdit* GetCommentEdit() const { return m_commentEdit.get(); }

    // One row's height for a text height: 5/4 of it.
    static int32_t RowHeight(int32_t textHeight) { return 5 * textHeight / 4; }
    // The lines of a multi-line value (line ends in any form; one empty line
    // for an empty value).
    static std::vector<SV::String> SplitLines(const SV::String& value);
    // The folder parts of a path, each with its separator ("\" or "/") kept
    // at its end; the last part without one unless the path ends in one.
    static std::vector<SV::String> SplitPath(const SV::String& path);
    // The parts joined into lines no wider than width on the device (a part
    // wider alone makes a line of its own).
    static std::vector<SV::String> WrapPath(const SV::String& path, const SV::OutputDevice& device,
                                            int32_t width);

private:
    void Construct();

    std::unique_ptr<SV::MultiLineEdit> m_commentEdit;
    PropertyList m_propertyList{""};
    int32_t m_nameWidth = 0;
    int32_t m_valueWidth = 0;
    SV::String m_commentLabel;
    SV::String m_commentCaption{COMMENT_LABEL};
};

// The pages of a file information dialog laid out: the tab control at
// (10, 10), its page area width wide and 10 pixels higher than height, each
// page's panel there (hidden) with the common column widths, the button
// centred below and the dialog sized around them.
void LayoutInfoPages(SV::Window& dialog, SV::TabControl& tabs,
                     const std::vector<InfoPanel*>& panels, SV::Window& button, short width,
                     short height, short nameWidth, short valueWidth);
