#pragma once
// Colour choices for logical pens: a list entry of one basic colour, one
// dialog row (a label and a list box of colours tied to a pen number) and
// the modal dialog that shows up to 40 such rows.

#include "platform/sv/bitmap.h"
#include "platform/sv/button.h"
#include "platform/sv/color.h"
#include "platform/sv/dialog.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/link.h"
#include "platform/sv/list_box.h"
#include "platform/sv/sv_string.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// A colour with a 10 x 10 square filled with it and its name in lower case.
class ColorBitmapString
{
public:
    ColorBitmapString() = default;
    explicit ColorBitmapString(unsigned short index);
    ColorBitmapString(const ColorBitmapString&) = default;
    ColorBitmapString& operator=(const ColorBitmapString&) = default;

    bool operator==(const ColorBitmapString& other) const;
    const SV::Color& GetColor() const { return m_color; }
    const SV::String& GetName() const { return m_name; }
    const SV::Bitmap& GetBitmap() const { return m_bitmap; }

private:
    SV::String m_name;
    SV::Bitmap m_bitmap;
    SV::Color m_color;
};

// One row of a colour dialog: the label is this fixed text, the list box
// offers the dialog's colours (not owned; they must outlive the row).
class OneColorLine : public SV::FixedText
{
public:
    // Rows other than first are placed below first, row rows down, at 1.5
    // label heights each, with first's sizes and fonts.
    OneColorLine(SV::Window* parent, unsigned short labelId, unsigned short listId, short row,
                 const std::vector<ColorBitmapString>& colours, short pen, OneColorLine* first);

    // Selects the first entry of that colour; nothing when none has it.
    void SetColor(const SV::Color& color);
    // The colour of the selected entry; dark red (index 4) without colours
    // or without a selection.
    SV::Color GetColor() const;
    void Set(short pen, const SV::Color& color, const SV::String& label);
    void SetLogicPen(short pen) { m_pen = pen; }
    short GetLogicPen() const { return m_pen; }
    using SV::FixedText::SetText;
    SV::ListBox& GetListBox() { return m_listBox; }
    const SV::ListBox& GetListBox() const { return m_listBox; }
    void SetPosition(OneColorLine* first, short row, double factor);

private:
    SV::ListBox m_listBox;
    short m_pen;
    const std::vector<ColorBitmapString>* m_colors;
    uint16_t m_firstEntry; // list position of the first colour entry
};

// A modal dialog of colour rows built from one dialog resource: FixedText 1
// and ListBox 1 make every row (row 0 at its resource position), OKButton 1
// and CancelButton 1 end it. OK writes every row's colour back to its pen.
// Derived dialogs fill the rows (InitColorLines, usually through
// InitOneColorLine) after this constructor.
class DlgColors : public SV::ModalDialog, public SV::LinkHdl
{
public:
    static constexpr int kMaxRows = 40;

    DlgColors(SV::Window* parent, const SV::String& title, int rows, unsigned short dialogId,
              bool popContext);
    ~DlgColors() override;

    virtual void InitColorLines() = 0;
    // The choices: red, green, blue, cyan, magenta, yellow, the dark colours,
    // brown, black, the greys and white. Called by the constructor, where a
    // derived override is not reached yet.
    virtual void InitColorList();
    virtual SV::Color GetLogicPenColor(short pen) = 0;
    virtual void SetLogicPenColor(short pen, const SV::Color& color) = 0;

    // Nothing for a row that was not made.
    void InitOneColorLine(int row, short pen, const SV::String& label);
    int32_t OkHdl(SV::Control* control);

    int GetNoColsInDlg() const;
    // Null for a row that was not made.
    OneColorLine* GetColorLine(int row) const;
    const std::vector<ColorBitmapString>& GetColorList() const { return m_colors; }

protected:
    std::vector<ColorBitmapString> m_colors;

private:
    std::array<std::unique_ptr<OneColorLine>, kMaxRows> m_rows;
    SV::OKButton m_ok;
    SV::CancelButton m_cancel;
    int32_t m_rowCount;
};
