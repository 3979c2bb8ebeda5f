#pragma once
// The undoable changes of how a single grey image is shown: display range
// (dragging one bound merges into one undo step), automatic and full range,
// gamma and choice of the transfer curve, palette, the marking of over- and
// under-exposed pixels, and the orientation. Each acts on the grey image of
// the evaluation's part 10, looked up again at every step, and tells every
// extension (message 5, or 1000 for the orientation, from sender 10) so
// that panels and histograms follow.

#include "framework/data/x_command.h"
#include "image/display/image_display_data.h"

#include <cstdint>

class GrayScaleImage;
class XData;

class DisplayCommand : public XCommand
{
public:
    DisplayCommand(XData& data, const SV::String& name, const ImageDisplayData& newSettings);
    DisplayCommand(const DisplayCommand& other) = default;
    ~DisplayCommand() override;

    bool Undo() override;
    bool Redo() override;

    const ImageDisplayData& GetOldSettings() const { return m_old; }
    const ImageDisplayData& GetNewSettings() const { return m_new; }

    // The grey image of the evaluation's part 10, or null.
    static GrayScaleImage* ImageOf(XData& data);
    // The palette index of a palette kind (0 to 5) for a photometric
    // interpretation (0 to 3) and the inverted flag; -1 where none fits.
    static short PaletteIndex(short kind, short photometric, bool inverted);

protected:
    // Sets the settings on the image of part 10 and sends message 5.
    void Apply(const ImageDisplayData& settings);

    ImageDisplayData m_old;
    ImageDisplayData m_new;
};

class DisplayRangeCommand : public DisplayCommand
{
public:
    DisplayRangeCommand(XData& data, const ImageDisplayData& newSettings);
    DisplayRangeCommand(const DisplayRangeCommand& other) = default;
    XCommand* clone() const override { return new DisplayRangeCommand(*this); }
    bool DoAction() override;
    // 0 the lower bound moved, 1 the upper bound, 2 both.
    int32_t GetRangeMode() const { return m_rangeMode; }

private:
    int32_t m_rangeMode = 0;
};

class DisplayAutoRangeCommand : public DisplayCommand
{
public:
    DisplayAutoRangeCommand(XData& data, const ImageDisplayData& newSettings);
    DisplayAutoRangeCommand(const DisplayAutoRangeCommand& other) = default;
    XCommand* clone() const override { return new DisplayAutoRangeCommand(*this); }
    bool DoAction() override;
};

class DisplayFullRangeCommand : public DisplayCommand
{
public:
    DisplayFullRangeCommand(XData& data, const ImageDisplayData& newSettings);
    DisplayFullRangeCommand(const DisplayFullRangeCommand& other) = default;
    XCommand* clone() const override { return new DisplayFullRangeCommand(*this); }
    bool DoAction() override;
};

class DisplayGammaCommand : public DisplayCommand
{
public:
    DisplayGammaCommand(XData& data, const ImageDisplayData& newSettings);
    DisplayGammaCommand(const DisplayGammaCommand& other) = default;
    XCommand* clone() const override { return new DisplayGammaCommand(*this); }
    bool DoAction() override;
};

class DisplayTransferCurveCommand : public DisplayCommand
{
public:
    DisplayTransferCurveCommand(XData& data, const ImageDisplayData& newSettings);
    DisplayTransferCurveCommand(const DisplayTransferCurveCommand& other) = default;
    XCommand* clone() const override { return new DisplayTransferCurveCommand(*this); }
    bool DoAction() override;
};

class DisplayPaletteCommand : public DisplayCommand
{
public:
    DisplayPaletteCommand(XData& data, short kind, bool inverted);
    DisplayPaletteCommand(const DisplayPaletteCommand& other) = default;
    XCommand* clone() const override { return new DisplayPaletteCommand(*this); }
    bool DoAction() override;

private:
    short m_kind;
    bool m_inverted;
};

class DisplayOverexposedCommand : public DisplayCommand
{
public:
    DisplayOverexposedCommand(XData& data, bool show);
    DisplayOverexposedCommand(const DisplayOverexposedCommand& other) = default;
    XCommand* clone() const override { return new DisplayOverexposedCommand(*this); }
    bool DoAction() override;

private:
    bool m_show;
};

class DisplayUnderexposedCommand : public DisplayCommand
{
public:
    DisplayUnderexposedCommand(XData& data, bool show);
    DisplayUnderexposedCommand(const DisplayUnderexposedCommand& other) = default;
    XCommand* clone() const override { return new DisplayUnderexposedCommand(*this); }
    bool DoAction() override;

private:
    bool m_show;
};

class SingleImageOrientationCommand : public XCommand
{
public:
    // Operations: 0 restore the stored orientation, 1 horizontal flip,
    // 2 vertical flip, 3 rotate counter-clockwise, 4 rotate clockwise.
    SingleImageOrientationCommand(XData& data, int32_t operation);
    SingleImageOrientationCommand(const SingleImageOrientationCommand& other) = default;
    ~SingleImageOrientationCommand() override;

    bool Undo() override;
    bool Redo() override;
    XCommand* clone() const override { return new SingleImageOrientationCommand(*this); }
    bool DoAction() override;

    // The orientation code an operation gives from old (0 to 7); operation 0
    // is not computed here (it asks the image).
    static short NewCode(short old, int32_t operation);
    short GetOldCode() const { return m_oldCode; }
    short GetNewCode() const { return m_newCode; }

private:
    void Apply(short code);

    short m_oldCode = 0;
    short m_newCode = 0;
    int32_t m_operation;
};
