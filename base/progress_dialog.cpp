/*
 * Draws the progress levels as rows of a text and a bar, and turns a click on the Cancel button
 * into the cancelled flag. ProgressLevels drives the rows through the overrides here; ShowLevel
 * has to come first for a level, since texts and bar values are dropped while it has no controls.
 * Each row takes 60 pixels, and LayoutFor moves the button below the last one.
 */
#include "base/progress_dialog.h"

namespace {
SV::T_POINT<short> Pos(int x, int y)
{
    return SV::T_POINT<short>(static_cast<short>(x), static_cast<short>(y));
}
SV::T_SIZE<short> Size(int w, int h)
{
    return SV::T_SIZE<short>(static_cast<short>(w), static_cast<short>(h));
}
} // namespace

ProgressDialog::ProgressDialog(SV::Window* parent) : SV::ModelessDialog(parent), m_cancel(this, 0)
{
    Init();
}

ProgressDialog::ProgressDialog(SV::Window* parent, const SV::String& text, int32_t maximum,
                               short flags)
    : SV::ModelessDialog(parent), m_cancel(this, 0)
{
    Init();
    // Deletes only the handle; a null handle still reaches the level as the innermost one. The
    // virtual calls made by PushProgress already arrive in this class, since its bases and members
    // are constructed by now.
    delete PushProgress(text, maximum, flags); // the level stays
}

ProgressDialog::~ProgressDialog()
{
    for (ProgressEntry*& e : m_entries) {
        delete e;
        e = nullptr;
    }
}

void ProgressDialog::Init()
{
    m_cancel.SetPosSizePixel(Pos(100, 10), Size(70, 20));
    m_cancel.Show();
    m_cancel.ChangeClickHdl(SV::Link(this, &ProgressDialog::CancelHdl));
    SetOutputSizePixel(Size(270, 40));
    if (GetText().IsEmpty()) SetText("Please wait...");
}

int32_t ProgressDialog::CancelHdl(void*)
{
    ProgressLevels::CancelHdl();
    return 1;
}

void ProgressDialog::ShowLevel(int level, const SV::String&)
{
    delete m_entries[level];
    ProgressEntry* e = m_entries[level] = new ProgressEntry(this);
    e->text.SetPosSizePixel(Pos(10, 60 * level + 10), Size(250, 20));
    e->bar.SetPosSizePixel(Pos(10, 60 * level + 35), Size(250, 20));
    e->text.Show();
    e->bar.Show();
}

void ProgressDialog::HideLevel(int level)
{
    delete m_entries[level];
    m_entries[level] = nullptr;
}

void ProgressDialog::LayoutFor(int levels)
{
    // Two levels put the button at y 130 and make the dialog 160 high.
    m_cancel.SetPosSizePixel(Pos(100, 60 * levels + 10), Size(70, 20));
    SetOutputSizePixel(Size(270, 60 * levels + 40));
}

void ProgressDialog::ShowText(int level, const SV::String& text)
{
    if (m_entries[level]) m_entries[level]->text.SetText(text);
}

void ProgressDialog::ShowBarRange(int level, uint16_t maximum)
{
    if (m_entries[level]) m_entries[level]->bar.SetRange(0, maximum);
}

void ProgressDialog::ShowBarPos(int level, uint16_t position)
{
    if (m_entries[level]) m_entries[level]->bar.SetValue(position);
}

void ProgressDialog::EnableCancel(bool enable)
{
    m_cancel.Enable(enable);
}
