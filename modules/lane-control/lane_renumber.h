#pragma once
// Renumbering lanes by clicking them on the image: the click editor of the
// "Renumber Lanes" tool. A small modeless dialog shows the next number;
// each clicked lane takes it, and the lane that held it takes the clicked
// lane's old one. Ending the tool makes the whole renumbering one undoable
// command. While it runs the image labels of the lanes show the number
// alone; the label format comes back when the editor ends.

#include "framework/window/click_editor.h"
#include "graphtable/core/region_label_format.h"
#include "platform/sv/dialog.h"

#include <cstdint>
#include <memory>
#include <vector>

class Lane;
class LaneControlBase;
class LaneDocData;
class LaneRenumberEditor;
class XData;
class XOutput;

namespace SV {
class NumericField;
class OKButton;
} // namespace SV

// A click editor that hands the lane under each click to its done handler.
class LaneClickEditor : public ClickEditor
{
public:
    LaneClickEditor(uint16_t id, XOutput& output, LaneDocData* data);
    ~LaneClickEditor() override;

    // The click: the lane at the position (5 device pixels of tolerance)
    // becomes the one selected lane and goes to the done handler; a click
    // beside every lane beeps.
    int32_t ClickHdl(XMouse* mouse);

protected:
    XOutput& m_output;
    LaneDocData* m_lanes;
    SV::Link m_done;
};

class RenumberDialog : public SV::ModelessDialog, public SV::LinkHdl
{
public:
    static constexpr unsigned short RID = 258;

    RenumberDialog(SV::Window* parent, LaneRenumberEditor* editor);
    ~RenumberDialog() override;

    int32_t GetNextNumber() const;
    void SetNextNumber(int32_t n);
    void SetMaxNumber(int32_t n);
    int32_t GetMaxNumber() const;
    bool Close() override;
    // The editor has ended: closing no longer reaches it.
    void Detach();
    int32_t DoneHdl(SV::OKButton* button);

private:
    LaneRenumberEditor* m_editor;
    std::vector<std::unique_ptr<SV::Window>> m_children;
    SV::NumericField* m_number = nullptr;
    SV::OKButton* m_done = nullptr;
};

class LaneRenumberEditor : public LaneClickEditor
{
public:
    struct Numbering
    {
        short before;
        short current;
        int32_t laneId;
    };

    LaneRenumberEditor(uint16_t id, XOutput& output, LaneDocData* data, XData* evaluation);
    ~LaneRenumberEditor() override;

    // Prepares, then takes the window's clicks; false when it cannot start.
    bool Start(XDocWin* window);
    // The records of the lanes' numbers, the label showing the number alone
    // and the dialog shown; false with fewer than two lanes.
    bool Prepare();
    // The renumbering becomes a command; the editor is gone afterwards.
    bool End(bool resetMouse) override;

    // Number n to the lane of that id; false when nothing was assigned.
    bool Assign(short n, int32_t laneId);
    int32_t LaneHdl(Lane* lane);
    const std::vector<Numbering>& GetNumbering() const { return m_numbering; }
    RenumberDialog* GetDialog() const { return m_dialog.get(); }
    // The control that started the editor; it learns of the end.
    void SetControl(LaneControlBase* control) { m_control = control; }

private:
    XData* m_data;
    LaneControlBase* m_control = nullptr;
    std::unique_ptr<RenumberDialog> m_dialog;
    RegionLabelFormat m_format;
    std::vector<Numbering> m_numbering;
    bool m_ended = false;
};
