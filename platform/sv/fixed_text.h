#pragma once
// Fixed texts, pictures, lines and group frames of dialogs.

#include "platform/sv/control.h"
#include "platform/sv/sv_string.h"

class QLabel;

namespace SV {

class Bitmap;

// A label; "~" marks are shown without the tilde.
class FixedText : public Control
{
public:
    FixedText(Window* pParent, uint32_t nStyle = 0);
    FixedText(Window* pParent, const ResId& rResId);
    ~FixedText() override;

    void SetText(const String& rText);
    String GetText() const;
    QLabel* ImplGetLabel() const;

private:
    void ImplInit();
};

class FixedBitmap : public Control
{
public:
    FixedBitmap(Window* pParent, uint32_t nStyle = 0);
    // The record's "bitmap" attribute names a bitmap resource.
    FixedBitmap(Window* pParent, const ResId& rResId);
    ~FixedBitmap() override;

    void SetBitmap(const Bitmap& rBitmap);
    QLabel* ImplGetLabel() const;
};

// A horizontal line, or a vertical one with WB_VERT.
class FixedLine : public Control
{
public:
    FixedLine(Window* pParent, uint32_t nStyle = 0);
    FixedLine(Window* pParent, const ResId& rResId);
    ~FixedLine() override;
};

class GroupBox : public Control
{
public:
    GroupBox(Window* pParent, uint32_t nStyle = 0);
    GroupBox(Window* pParent, const ResId& rResId);
    ~GroupBox() override;

    void SetText(const String& rText);
    String GetText() const;
};

} // namespace SV
