/*
 * Changes a grey image's display settings or orientation as commands that can be undone. DoAction
 * of a settings command first saves the current settings, gives up with false when nothing would
 * change, and otherwise applies the new ones; Undo and Redo apply the saved or the new settings
 * again. The changes go through Apply, which sets the image and then tells all extensions. The
 * orientation command works the same way with two orientation codes and an Apply of its own. The
 * image is looked up in the document for each step, not kept by the command.
 */
#include "image/display/display_commands.h"

#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "image/display/gray_scale_image.h"

namespace {

// The grey image document's extension and part id.
constexpr short kImageXId = 10;
// Messages to all extensions: display settings changed, orientation changed.
constexpr int kMsgDisplay = 5;
constexpr int kMsgOrientation = 1000;

// Without an application object no message is sent, and the change to the image still stands.
void SendToAll(int message, XData& data)
{
    if (XApp* app = XApp::Get()) app->MsgToAll(kImageXId, message, 0, &data);
}

} // namespace

// ---------------------------------------------------------------- DisplayCommand

DisplayCommand::DisplayCommand(XData& data, const SV::String& name,
                               const ImageDisplayData& newSettings)
    : XCommand(data), m_new(newSettings)
{
    EnableUndo(name, true, true);
}

DisplayCommand::~DisplayCommand() = default;

// The cast is unchecked and relies on this part of the document being a grey image. A missing part
// gives null, which the callers test.
GrayScaleImage* DisplayCommand::ImageOf(XData& data)
{
    return static_cast<GrayScaleImage*>(data.GetData(kImageXId));
}

// Undo and Redo come through here too, so views hear of a step taken back just as of a new one.
// Without an image no message goes out.
void DisplayCommand::Apply(const ImageDisplayData& settings)
{
    GrayScaleImage* image = ImageOf(GetData());
    if (!image) return;
    image->SetDisplayData(settings);
    SendToAll(kMsgDisplay, GetData());
}

bool DisplayCommand::Undo()
{
    Apply(m_old);
    return true;
}

bool DisplayCommand::Redo()
{
    Apply(m_new);
    return true;
}

// Gives -1 when there is no palette for the combination. Kind 3 with photometric 1 gives 8 when
// inverted and 14 when not.
short DisplayCommand::PaletteIndex(short kind, short photometric, bool inverted)
{
    // Per kind and photometric: the index when inverted, and when not.
    struct Pair
    {
        short inverted, plain;
    };
    // Rows are the kinds 3 to 5 and columns the photometric values. Photometric 0 and 1 hold the
    // same pair swapped, and so do 2 and 3.
    static const Pair kColour[3][4] = {
        {{14, 8}, {8, 14}, {11, 5}, {5, 11}},  // red
        {{15, 9}, {9, 15}, {12, 6}, {6, 12}},  // green
        {{16, 10}, {10, 16}, {13, 7}, {7, 13}} // blue
    };
    // Kinds 1 and 2 do not depend on the photometric value, so they are answered before it is
    // checked and work for -1 as well.
    switch (kind) {
    case 1:
        return inverted ? 3 : 2;
    case 2:
        return inverted ? 19 : 20;
    default:
        break;
    }
    // After this check and the branch for kind 0 only kinds 3 to 5 are left, which keeps both
    // table indexes in range.
    if (kind < 0 || kind > 5 || photometric < 0 || photometric > 3) return -1;
    if (kind == 0) {
        // Photometric 0 and 3 show white for low levels.
        const bool whiteLow = photometric == 0 || photometric == 3;
        return whiteLow ? (inverted ? 0 : 1) : (inverted ? 1 : 0);
    }
    const Pair& p = kColour[kind - 3][photometric];
    return inverted ? p.inverted : p.plain;
}

// ---------------------------------------------------------------- range

DisplayRangeCommand::DisplayRangeCommand(XData& data, const ImageDisplayData& newSettings)
    : DisplayCommand(data, SV::String("Change display range"), newSettings)
{
}

bool DisplayRangeCommand::DoAction()
{
    GrayScaleImage* image = ImageOf(GetData());
    if (!image) return false;
    m_old = image->GetDisplayData();
    const int32_t newLow = m_new.GetLowerLevel(), newHigh = m_new.GetUpperLevel();
    const bool sameLow = newLow == m_old.GetLowerLevel();
    const bool sameHigh = newHigh == m_old.GetUpperLevel();
    // 0 means that only the lower bound moves, 1 only the upper, 2 both. An unchanged range would
    // also give 0, but it leaves on the next line.
    m_rangeMode = sameHigh ? 0 : (sameLow ? 1 : 2);
    if (sameLow && sameHigh) return false;

    // Dragging one bound (or both) in many steps is one undo step: the step
    // before takes the new range, and undoing it restores the range from
    // before the whole drag.
    auto* previous = dynamic_cast<DisplayRangeCommand*>(GetCurrentUndoCommand());
    // The cast gives null when there is no previous step or it is another kind of command.
    bool merge = previous && previous->m_rangeMode == m_rangeMode;
    // The bound that stays must also be the one the previous step left; if it was changed in
    // between, a new step begins. From 0..255, dragging to 10..255 and then 20..255 makes one step
    // from 0..255 to 20..255.
    if (merge && m_rangeMode == 0) merge = previous->m_new.GetUpperLevel() == newHigh;
    if (merge && m_rangeMode == 1) merge = previous->m_new.GetLowerLevel() == newLow;
    if (merge) {
        // Only the target is replaced; the previous step's m_old still holds the range from before
        // the drag.
        previous->m_new = m_new;
        ClearUndoFuture();
        Apply(m_new);
        // False although the range was applied: the previous step now covers it, and a second one
        // would split the drag.
        return false;
    }
    Apply(m_new);
    return true;
}

DisplayAutoRangeCommand::DisplayAutoRangeCommand(XData& data, const ImageDisplayData& newSettings)
    : DisplayCommand(data, SV::String("Automatic display range"), newSettings)
{
}

bool DisplayAutoRangeCommand::DoAction()
{
    GrayScaleImage* image = ImageOf(GetData());
    if (!image) return false;
    m_old = image->GetDisplayData();
    // An image already in automatic range is still changed when the contrast differs.
    if (m_old.IsAutoRange() && m_old.GetAutoContrast() == m_new.GetAutoContrast()) return false;
    m_new.SetAutoRange();
    Apply(m_new);
    return true;
}

DisplayFullRangeCommand::DisplayFullRangeCommand(XData& data, const ImageDisplayData& newSettings)
    : DisplayCommand(data, SV::String("Full display range"), newSettings)
{
}

bool DisplayFullRangeCommand::DoAction()
{
    GrayScaleImage* image = ImageOf(GetData());
    if (!image) return false;
    m_old = image->GetDisplayData();
    if (m_old.IsFullRange()) return false;
    // Set here, so the caller's settings need not have the full range switched on already.
    m_new.SetFullRange();
    Apply(m_new);
    return true;
}

// ---------------------------------------------------------------- curve

DisplayGammaCommand::DisplayGammaCommand(XData& data, const ImageDisplayData& newSettings)
    : DisplayCommand(data, SV::String("Change gamma value of display transfer"), newSettings)
{
}

bool DisplayGammaCommand::DoAction()
{
    GrayScaleImage* image = ImageOf(GetData());
    if (!image) return false;
    m_old = image->GetDisplayData();
    const TransferFunction& before = m_old.GetActiveTransferFunction();
    // A gamma can be changed only where the current curve has one; a missing curve on either side
    // also ends the command.
    if (!before || !before.HasGamma()) return false;
    const TransferFunction& after = m_new.GetActiveTransferFunction();
    if (!after || after.GetGamma() == before.GetGamma()) return false;
    Apply(m_new);
    return true;
}

DisplayTransferCurveCommand::DisplayTransferCurveCommand(XData& data,
                                                         const ImageDisplayData& newSettings)
    : DisplayCommand(data, SV::String("Change display transfer curve"), newSettings)
{
}

bool DisplayTransferCurveCommand::DoAction()
{
    GrayScaleImage* image = ImageOf(GetData());
    if (!image) return false;
    m_old = image->GetDisplayData();
    // Only the index decides whether anything changed, but the whole of the new settings is
    // applied.
    if (m_new.GetActiveTransferIndex() == m_old.GetActiveTransferIndex()) return false;
    Apply(m_new);
    return true;
}

// ---------------------------------------------------------------- palette and marking

DisplayPaletteCommand::DisplayPaletteCommand(XData& data, short kind, bool inverted)
    : DisplayCommand(data, SV::String("Change display palette"), ImageDisplayData()), m_kind(kind),
      m_inverted(inverted)
{
}

bool DisplayPaletteCommand::DoAction()
{
    GrayScaleImage* image = ImageOf(GetData());
    if (!image || m_kind < 0 || m_kind > 5) return false;
    m_old = image->GetDisplayData();
    const auto raw = image->GetImageRawData();
    // Without raw data the value is -1, with which only kinds 1 and 2 still yield an index.
    const short photometric = raw ? raw->GetPhotometric() : short(-1);
    const short index = PaletteIndex(m_kind, photometric, m_inverted);
    // No index for the image (no raw data to know its photometric): a
    // stored -1 would read as a type with every flag bit set.
    if (index < 0) return false;
    if (index == m_old.GetPaletteIndex() && m_inverted == m_old.IsPaletteInverted()) return false;
    // The constructor had only default settings to pass on, so the new ones start from the current
    // state; range and curve would otherwise be reset.
    m_new = m_old;
    m_new.SetPaletteIndex(index);
    m_new.SetPaletteInverted(m_inverted);
    Apply(m_new);
    return true;
}

DisplayOverexposedCommand::DisplayOverexposedCommand(XData& data, bool show)
    : DisplayCommand(data, SV::String(show ? "Show overexposed pixel" : "Hide overexposed pixel"),
                     ImageDisplayData()),
      m_show(show)
{
}

bool DisplayOverexposedCommand::DoAction()
{
    GrayScaleImage* image = ImageOf(GetData());
    if (!image) return false;
    m_old = image->GetDisplayData();
    if (m_old.GetShowOverExposed() == m_show) return false;
    // Starts from the current settings, as only this one flag may change.
    m_new = m_old;
    m_new.SetShowOverExposed(m_show);
    Apply(m_new);
    return true;
}

DisplayUnderexposedCommand::DisplayUnderexposedCommand(XData& data, bool show)
    : DisplayCommand(data, SV::String(show ? "Show underexposed pixel" : "Hide underexposed pixel"),
                     ImageDisplayData()),
      m_show(show)
{
}

bool DisplayUnderexposedCommand::DoAction()
{
    GrayScaleImage* image = ImageOf(GetData());
    if (!image) return false;
    m_old = image->GetDisplayData();
    if (m_old.GetShowUnderExposed() == m_show) return false;
    // As with the overexposed pixels, the other settings are carried over from the current state.
    m_new = m_old;
    m_new.SetShowUnderExposed(m_show);
    Apply(m_new);
    return true;
}

// ---------------------------------------------------------------- orientation

SingleImageOrientationCommand::SingleImageOrientationCommand(XData& data, int32_t operation)
    : XCommand(data), m_operation(operation)
{
    EnableUndo(SV::String("Change image orientation"), true, true);
}

SingleImageOrientationCommand::~SingleImageOrientationCommand() = default;

// The code runs from 0 to 7. Bit 0 is the mirroring and the rest counts quarter turns in steps of
// 2.
short SingleImageOrientationCommand::NewCode(short old, int32_t operation)
{
    // A rotation adds 2 (a quarter turn) or 6 steps; in a mirrored view
    // (odd code) the sense of rotation is reversed.
    const bool mirrored = (old & 1) != 0;
    int code = old;
    switch (operation) {
    case 1:
        // Mirrors and adds a half turn: 0 becomes 5, and the same operation leads from 5 back to
        // 0.
        code = (old ^ 1) + 4;
        break;
    case 2:
        code = old ^ 1;
        break;
    case 3:
        code = old + (mirrored ? 2 : 6);
        break;
    case 4:
        code = old + (mirrored ? 6 : 2);
        break;
    default:
        break;
    }
    // The mask wraps full turns: a quarter turn from 6 gives 8 and so 0. An unknown operation
    // returns the old code.
    return short(code & 7);
}

bool SingleImageOrientationCommand::DoAction()
{
    GrayScaleImage* image = DisplayCommand::ImageOf(GetData());
    if (!image || m_operation < 0 || m_operation > 4) return false;
    m_oldCode = image->GetRotOp();
    // Operation 0 lets the image reset itself and reads the resulting code back. Apply then finds
    // that code already set and only sends the message.
    if (m_operation == 0) {
        image->ResetOrientation();
        m_newCode = image->GetRotOp();
    } else {
        m_newCode = NewCode(m_oldCode, m_operation);
    }
    if (m_newCode == m_oldCode) return false;
    Apply(m_newCode);
    return true;
}

void SingleImageOrientationCommand::Apply(short code)
{
    GrayScaleImage* image = DisplayCommand::ImageOf(GetData());
    if (!image) return;
    // The view is changed only when the code differs, but the message goes out in both cases.
    if (image->GetRotOp() != code) image->ChangeRotOpView(code);
    SendToAll(kMsgOrientation, GetData());
}

bool SingleImageOrientationCommand::Undo()
{
    Apply(m_oldCode);
    return true;
}

// A reset is redone by setting the code it led to, without calling ResetOrientation again.
bool SingleImageOrientationCommand::Redo()
{
    Apply(m_newCode);
    return true;
}
