#pragma once
// The contents of a "Transfer" panel of the display controls: the
// histogram with the range markers and the curve, the list of display
// curves, the fields of the display range, the automatic and full range
// boxes and the gamma slider and field. It edits a copy of the display
// settings of its grey-scale data and hands the copy to its owner with a
// command id saying what changed; the owner runs the undoable display
// command and gives the window the new settings back (UpdatePanel).

#include "image/display/image_display_data.h"
#include "image/output/display/histo_win.h"
#include "platform/sv/geometry.h"
#include "platform/sv/link.h"
#include "platform/sv/window.h"

#include <memory>

class CtlMenuWindow;
class GrayScaleData;
class NumericField2;

namespace SV {
class Button;
class CheckBox;
class FixedText;
class GroupBox;
class ListBox;
class Menu;
class NumericField;
class PopupMenu;
class ResId;
class ScrollBar;
} // namespace SV

class GrayScaleTransferWindow : public SV::Window, public SV::LinkHdl
{
public:
    enum CmdId : int
    {
        CMD_NONE = 0,
        CMD_RANGE = 1,
        CMD_AUTO_RANGE = 2,
        CMD_FULL_RANGE = 3,
        CMD_CURVE = 4,
        CMD_GAMMA = 5,
        CMD_SHOW_HISTOGRAM = 6,
    };
    // Bits of UpdateChanges.
    enum : unsigned
    {
        CHANGE_FIELDS = 0x0001,
        CHANGE_GAMMA = 0x0002,
        CHANGE_CURVE = 0x0008,
        CHANGE_MARKERS = 0x0010,
        CHANGE_NOTIFY = 0x1000,
    };

    // The view: drag the lower, the upper or both markers; right click for
    // the histogram scale menu; double click asks for the histogram.
    class TransferView : public TransferWin
    {
    public:
        TransferView(GrayScaleTransferWindow* owner, const SV::ResId& resId);
        ~TransferView() override;

        void MouseMove(const SV::MouseEvent& event) override;
        void MouseButtonDown(const SV::MouseEvent& event) override;
        void MouseButtonUp(const SV::MouseEvent& event) override;
        long GetDragMode() const { return dragMode; }

    private:
        void SetIdlePointer(long x);

        GrayScaleTransferWindow* m_owner;
    };

    GrayScaleTransferWindow(SV::Window* parent, const SV::ResId& resId);
    ~GrayScaleTransferWindow() override;

    SV::Link ChangeModifyHdl(const SV::Link& link);
    CmdId GetCmdId() const { return cmdId; }
    void SetGrayScaleData(const GrayScaleData* data);
    const GrayScaleData* GetGrayScaleData() const { return grayScaleData; }
    const ImageDisplayData& GetDisplayData() const { return displayData; }
    void UpdatePanel();
    void AddItems(CtlMenuWindow* menuWindow, const SV::T_POINT<short>& position);
    void RemoveItems(CtlMenuWindow* menuWindow);
    void HistoBackMenu(const SV::T_POINT<short>& screenPoint);
    void ShowHistogram();

    // The children, for the panels and the tests.
    TransferView* GetView() const { return transferView.get(); }
    SV::ListBox* GetCurveList() const { return curveList.get(); }
    NumericField2* GetLowerField() const { return lowerField.get(); }
    NumericField2* GetUpperField() const { return upperField.get(); }
    NumericField2* GetAutoLevelField() const { return autoLevelField.get(); }
    NumericField2* GetGammaField() const { return gammaField.get(); }
    SV::CheckBox* GetAutoCheck() const { return autoCheck.get(); }
    SV::CheckBox* GetFullCheck() const { return fullCheck.get(); }
    SV::ScrollBar* GetGammaSlider() const { return gammaSlider.get(); }
    SV::PopupMenu* GetHistoMenu() const { return histoMenu.get(); }
    // Runs a histogram menu item as the menu's select handler does.
    long SelectHistoItem(unsigned short item);

protected:
    void UpdateChanges(unsigned bits);
    void UpdateGamma(const TransferFunction& curve);
    void UpdateColors();
    bool HistoCanEnlarge() const;
    bool HistoCanReduce() const;
    long HistoGetMaxVal() const;

    int32_t TransferWinHdl(TransferWin* window);
    int32_t RangeHdl(SV::CheckBox* box);
    int32_t NumericModifyHdl(SV::NumericField* field);
    int32_t CurveSelectHdl(SV::ListBox* list);
    int32_t GammaScrollHdl(SV::ScrollBar* slider);
    int32_t HistoSelectHdl(SV::Menu* menu);

private:
    std::unique_ptr<SV::FixedText> titleText;
    std::unique_ptr<TransferView> transferView;
    std::unique_ptr<SV::PopupMenu> histoMenu;
    std::unique_ptr<SV::ListBox> curveList;
    std::unique_ptr<NumericField2> lowerField;
    std::unique_ptr<SV::FixedText> rangeDots;
    std::unique_ptr<NumericField2> upperField;
    std::unique_ptr<SV::CheckBox> autoCheck;
    std::unique_ptr<NumericField2> autoLevelField;
    std::unique_ptr<SV::CheckBox> fullCheck;
    std::unique_ptr<SV::GroupBox> rangeGroup;
    std::unique_ptr<SV::ScrollBar> gammaSlider;
    std::unique_ptr<NumericField2> gammaField;
    std::unique_ptr<SV::GroupBox> gammaGroup;

    ImageDisplayData displayData;
    SV::Link modifyLink;
    unsigned pendingChanges = 0;
    const GrayScaleData* grayScaleData = nullptr;
    CmdId cmdId = CMD_NONE;
    // Set while the window fills its own controls, so that their handlers
    // do not take the program's changes for the user's.
    bool filling = false;
};
