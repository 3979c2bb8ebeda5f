#pragma once
// The image window's overlay commands: select and unselect all, copy, cut
// and paste through the clipboard, import from another image, edit the
// selection, restyle it (properties) and align it. They work through the
// window's overlay manager or a link to it; those that change overlays do so
// through the undo commands, so that every change can be undone.
//
// A view of the image is seen through OverlayViewAccess: its output, the
// pixel size of its image, its rotation operation and its full data
// rectangle.

#include "base/x_unit.h"
#include "overlay/commands/overlay_commands.h"
#include "overlay/core/img_overlay_manager.h"
#include "overlay/core/overlay_data.h"
#include "overlay/core/overlay_event.h"

#include <cstdint>

class XMouse;
class XOutput;
class XOverlayEditor;

class OverlayViewAccess
{
public:
    OverlayViewAccess() = default;
    OverlayViewAccess(const OverlayViewAccess&) = default;
    OverlayViewAccess& operator=(const OverlayViewAccess&) = default;
    virtual ~OverlayViewAccess();
    virtual XOutput& GetViewOutput() = 0;
    virtual ResUnit GetViewResolution() const = 0;
    virtual short GetViewRotOp() const = 0;
    virtual SV::T_RECTANGLE<int32_t> GetViewFullDataRect() const = 0;
};

// The overlays copied or cut from an image, with what is needed to place
// them on another: the source's pixel size, data size and view rotation.
// The clipboard carries only an opaque token naming a live record of this
// program, never an address.
class OverlayClipboardData
{
public:
    OverlayClipboardData();
    OverlayClipboardData(const OverlayClipboardData& other);
    OverlayClipboardData& operator=(const OverlayClipboardData& other);
    ~OverlayClipboardData();

    const ResUnit& GetResolution() const { return m_resolution; }
    void SetResolution(const ResUnit& r) { m_resolution = r; }
    SV::T_SIZE<int32_t> GetDataSize() const { return m_size; }
    void SetDataSize(const SV::T_SIZE<int32_t>& s) { m_size = s; }
    short GetRotOp() const { return m_rotOp; }
    void SetRotOp(short op) { m_rotOp = op; }
    OverlayVector& GetOverlays() { return m_overlays; }
    const OverlayVector& GetOverlays() const { return m_overlays; }
    void Clear() { m_overlays.clear(); }

    // Puts this record's token on the clipboard under the format.
    bool PutOnClipboard(uint32_t format) const;
    // The live record whose token the clipboard holds under the format;
    // null for an empty clipboard or a token that names no live record.
    static OverlayClipboardData* FromClipboard(uint32_t format);
    uint64_t GetToken() const { return m_token; }

private:
    ResUnit m_resolution{1, 0.0, 0.0};
    SV::T_SIZE<int32_t> m_size{0, 0};
    short m_rotOp = 0;
    OverlayVector m_overlays;
    uint64_t m_token;
};

// Scales every overlay so that it keeps its physical size from the source
// pixel size to the target's; nothing when either is unset or not positive.
void ScaleOverlaysToResolution(OverlayVector& list, const ResUnit& source, const ResUnit& target);
// Turns overlays placed under view rotation a into view rotation b.
void RotateOverlaysToView(OverlayVector& list, short a, short b, const SV::T_SIZE<int32_t>& size);

class CopyOverlaysCommand : public OvrEditCommand
{
public:
    CopyOverlaysCommand(XData& data, OverlayViewAccess* view, const EventLink& link,
                        OverlayClipboardData& record, unsigned long format);
    CopyOverlaysCommand(const CopyOverlaysCommand&) = default;
    ~CopyOverlaysCommand() override;
    bool DoAction() override;
    XCommand* clone() const override { return new CopyOverlaysCommand(*this); }

private:
    OverlayViewAccess* m_view;
    uint32_t m_format;
    OverlayClipboardData* m_record;
};

class CutOverlaysCommand : public DeleteOvrlistCommand
{
public:
    CutOverlaysCommand(XData& data, OverlayViewAccess* view, const EventLink& link,
                       OverlayClipboardData& record, unsigned long format);
    CutOverlaysCommand(const CutOverlaysCommand&) = default;
    ~CutOverlaysCommand() override;
    bool DoAction() override;
    XCommand* clone() const override { return new CutOverlaysCommand(*this); }

private:
    bool SetClipboardData();

    OverlayViewAccess* m_view;
    uint32_t m_format;
    OverlayClipboardData* m_record;
};

class SelectOverlaysCommand : public XCommand
{
public:
    SelectOverlaysCommand(XData& data, ImgOverlayManager& manager);
    SelectOverlaysCommand(const SelectOverlaysCommand&) = default;
    ~SelectOverlaysCommand() override;
    bool DoAction() override;
    XCommand* clone() const override { return new SelectOverlaysCommand(*this); }

protected:
    bool SelectWith(OverlayEventType kind);
    ImgOverlayManager* m_manager;
};

class UnselectOverlaysCommand : public SelectOverlaysCommand
{
public:
    using SelectOverlaysCommand::SelectOverlaysCommand;
    bool DoAction() override;
    XCommand* clone() const override { return new UnselectOverlaysCommand(*this); }
};

class OverlayEditorCommand : public XCommand
{
public:
    OverlayEditorCommand(XData& data, OverlayViewAccess* view, ImgOverlayManager& manager);
    OverlayEditorCommand(const OverlayEditorCommand&) = default;
    ~OverlayEditorCommand() override;

protected:
    // Starts the editor of one overlay, or a multi editor for several, on
    // the evaluation's master window; null when none could be started.
    XOverlayEditor* StartEditor(const OverlayVector& list, OvrEditMode mode);

    OverlayViewAccess* m_view;
    ImgOverlayManager* m_manager;
};

class EditOverlaysCommand : public OverlayEditorCommand
{
public:
    EditOverlaysCommand(XData& data, OverlayViewAccess* view, ImgOverlayManager& manager,
                        OverlayEventType kind, long value, OvrEditMode mode, XMouse* mouse);
    EditOverlaysCommand(const EditOverlaysCommand&) = default;
    ~EditOverlaysCommand() override;
    bool DoAction() override;
    XCommand* clone() const override { return new EditOverlaysCommand(*this); }

private:
    OverlayEventType m_kind;
    long m_value;
    OvrEditMode m_mode;
    XMouse* m_mouse;
};

class PasteOverlaysCommand : public OverlayEditorCommand
{
public:
    PasteOverlaysCommand(XData& data, OverlayViewAccess* view, ImgOverlayManager& manager,
                         unsigned long format);
    PasteOverlaysCommand(const PasteOverlaysCommand&) = default;
    ~PasteOverlaysCommand() override;
    bool DoAction() override;
    XCommand* clone() const override { return new PasteOverlaysCommand(*this); }

    // The record of event 41: the counters of the lists and the permission
    // to paste, which a client may withdraw.
    struct CountRecord
    {
        int32_t counts[5] = {0, 0, 0, 0, 0};
        int32_t extra = 0;
        bool permission = true;
    };

private:
    uint32_t m_format;
};

class ImportOverlaysCommand : public OverlayEditorCommand
{
public:
    ImportOverlaysCommand(XData& data, OverlayViewAccess* view, ImgOverlayManager& target,
                          const ImgOverlayManager& source, const ResUnit& sourceResolution,
                          short sourceRotation);
    ImportOverlaysCommand(const ImportOverlaysCommand&) = default;
    ~ImportOverlaysCommand() override;
    bool DoAction() override;
    XCommand* clone() const override { return new ImportOverlaysCommand(*this); }

    // The value of event 6: the clients may skip the scaling or rotation.
    struct ImportRecord
    {
        XOutput* output = nullptr;
        bool skipScaling = false;
        bool skipRotation = false;
    };

private:
    ImgOverlayManager* m_source;
    ResUnit m_sourceResolution;
    short m_sourceRotation;
};

class OverlaysPropertiesCommand : public ChangeOvrlistCommand
{
public:
    OverlaysPropertiesCommand(XData& data, ImgOverlayManager& manager, XOutput& output);
    OverlaysPropertiesCommand(const OverlaysPropertiesCommand&) = default;
    ~OverlaysPropertiesCommand() override;
    bool DoAction() override;
    XCommand* clone() const override { return new OverlaysPropertiesCommand(*this); }

private:
    ImgOverlayManager* m_manager;
    XOutput* m_output;
};

class AlignOverlaysCommand : public ChangeOvrlistCommand
{
public:
    // Mode: 1 left, 2 top, 3 right, 4 bottom edges, as seen on the screen.
    AlignOverlaysCommand(XData& data, const EventLink& link, XOutput& output, short mode);
    AlignOverlaysCommand(const AlignOverlaysCommand&) = default;
    ~AlignOverlaysCommand() override;
    bool DoAction() override;
    XCommand* clone() const override { return new AlignOverlaysCommand(*this); }

    // The screen edge of mode turned into the raw edge under rotation op.
    static short RawAlignMode(short mode, short rotOp);
    short GetMode() const { return m_mode; }

private:
    // True when the audit trail refuses the change.
    bool TrailChanges(const SV::T_RECTANGLE<int32_t>& target);
    int32_t EdgeOf(const SV::T_RECTANGLE<int32_t>& r) const;

    XOutput* m_output;
    short m_mode;
};
