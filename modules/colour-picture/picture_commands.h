#pragma once
// The commands of the underlying picture: view mode and mixture (undoable),
// choosing the picture file and turning or mirroring the picture while its
// placement is edited (not undoable). The display settings of the grey
// image are changed by the image library's display commands.

#include "framework/data/x_command.h"
#include "gui/x_file_dialog.h"

#include <cstdint>

class DualImageDocData;
class XData;

// Switches between the overlaid display (0) and the two tiled ones (1 grey
// image above the picture, 2 side by side).
class DisplayModeCommand : public XCommand
{
public:
    DisplayModeCommand(XData& data, DualImageDocData& document, short mode);
    DisplayModeCommand(const DisplayModeCommand&) = default;
    ~DisplayModeCommand() override;

    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new DisplayModeCommand(*this); }
    bool DoAction() override;

    short GetOldMode() const { return m_old; }
    short GetNewMode() const { return m_new; }

    // The view mode into the document's parameter, with the windows told.
    static void ApplyMode(XData& data, DualImageDocData& document, short mode);

private:
    DualImageDocData* m_document;
    short m_old = 0;
    short m_new;
};

// The weight of the picture in the overlaid display, 0 to 256.
class OverlaidBalanceCommand : public XCommand
{
public:
    OverlaidBalanceCommand(XData& data, DualImageDocData& document, short mixture);
    OverlaidBalanceCommand(const OverlaidBalanceCommand&) = default;
    ~OverlaidBalanceCommand() override;

    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new OverlaidBalanceCommand(*this); }
    bool DoAction() override;

    short GetOldMixture() const { return m_old; }
    short GetNewMixture() const { return m_new; }

    static void ApplyMixture(XData& data, DualImageDocData& document, short mixture);

private:
    DualImageDocData* m_document;
    short m_old = 0;
    short m_new;
};

// Lets the user choose the underlying picture and starts its placement.
class BrowseColorImageCommand : public XCommand
{
public:
    BrowseColorImageCommand(XData& data, DualImageDocData& document);
    BrowseColorImageCommand(const BrowseColorImageCommand&) = default;
    ~BrowseColorImageCommand() override;

    XCommand* clone() const override { return new BrowseColorImageCommand(*this); }
    bool DoAction() override;

private:
    DualImageDocData* m_document;
};

// Mirrors (0 left-right, 1 top-bottom) or turns (2 by +90 degrees, 3 by
// -90 degrees) the picture in the running registration frame.
class SetOrientationCommand : public XCommand
{
public:
    SetOrientationCommand(XData& data, DualImageDocData& document, int kind);
    SetOrientationCommand(const SetOrientationCommand&) = default;
    ~SetOrientationCommand() override;

    XCommand* clone() const override { return new SetOrientationCommand(*this); }
    bool DoAction() override;

private:
    DualImageDocData* m_document;
    int m_kind;
};

// The open dialog of the underlying picture: every loadable image format
// (and all of them together), starting at the stored picture or in the grey
// image's folder.
class DlgBrowseImage : public XFileDialog
{
public:
    DlgBrowseImage(SV::Window* parent, const DualImageDocData& document);
    ~DlgBrowseImage() override;

    // "*.ext;" for every loadable format of the format list.
    static SV::String LoadablePatterns();
};
