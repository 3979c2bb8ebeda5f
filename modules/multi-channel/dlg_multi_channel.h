#pragma once
// The channel dialogs: a base with one row per image (a channel label, a
// check box to take the image as a channel, its name, its data
// interpretation and its colour) and the current row, the dialog that
// picks channels from a data-set file ("Open Multi-Channel Data Set") and
// the one that composes a channel set from single-image files ("Compose
// Multi-Channel Data Set").

#include "framework/extension/smart_loadable.h"
#include "image/access/image_file_access.h"
#include "image/display/multi_gray_scale_image.h"
#include "platform/sv/color.h"
#include "platform/sv/dialog.h"
#include "platform/sv/link.h"
#include "platform/sv/window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace SV {
class CancelButton;
class CheckBox;
class FixedText;
class ListBox;
class OKButton;
class PushButton;
class ResId;
} // namespace SV

class DlgMultiChannel : public SV::ModalDialog, public SV::LinkHdl
{
public:
    // Ids inside the row's window resource.
    enum : uint16_t
    {
        RID_ROW = 1,
        RID_LABEL = 1,  // fixed text: "Channel n"
        RID_CHECK = 1,  // check box: take the image
        RID_NAME = 2,   // fixed text: the image's name
        RID_COLOR = 24, // list box and its fixed-text heading
        RID_INTERPRETATION = 25,
    };

    // One row: one image of the dialog.
    class ChannelWindow : public SV::Window, public SV::LinkHdl
    {
    public:
        ChannelWindow(DlgMultiChannel* dialog, const SV::ResId& id, size_t index);
        ~ChannelWindow() override;

        void MouseButtonDown(const SV::MouseEvent& event) override;

        // n of 0 or more: "Channel n + 1", ticked, name and lists enabled; a
        // negative n: no label, unticked, no selection, all disabled.
        void SetChannelNumber(long n);
        // The path shortened to the row (never below 10 characters).
        void SetName(const SV::String& name);
        SV::String GetName() const;
        void SetColor(const SV::Color& color);
        // The chosen colour, the first of the table when none is chosen.
        SV::Color GetColor() const;
        // Any value outside the table hides the list and its heading.
        void SetInterpretation(short value);
        short GetInterpretation() const;
        void HideInterpretation();
        bool IsChanged() const { return m_changed; }
        void Tick(bool ticked);
        bool IsTicked() const;
        void Highlight(bool on);
        bool IsHighlighted() const { return m_highlighted; }
        size_t GetIndex() const { return m_index; }
        void SetIndex(size_t index) { m_index = index; }

        SV::CheckBox& Check() { return *m_check; }
        SV::ListBox& Colors() { return *m_colors; }
        SV::ListBox& Interpretations() { return *m_interpretations; }
        SV::FixedText& Label() { return *m_label; }

        int32_t CheckHdl(SV::CheckBox* box);
        int32_t InterpretationHdl(SV::ListBox* box);
        int32_t ColorHdl(SV::ListBox* box);

    private:
        DlgMultiChannel* m_dialog;
        size_t m_index;
        std::unique_ptr<SV::FixedText> m_label;
        std::unique_ptr<SV::CheckBox> m_check;
        std::unique_ptr<SV::FixedText> m_name;
        std::unique_ptr<SV::FixedText> m_colorLabel;
        std::unique_ptr<SV::ListBox> m_colors;
        std::unique_ptr<SV::FixedText> m_interpretationLabel;
        std::unique_ptr<SV::ListBox> m_interpretations;
        SV::String m_fullName;
        short m_interpretation = -1;
        bool m_changed = false;
        bool m_highlighted = false;
    };

    explicit DlgMultiChannel(SV::Window* parent, const SV::ResId& id);
    ~DlgMultiChannel() override;

    // Makes the row current (the previous one loses its highlight), then
    // the dialog's update runs.
    void SelectRow(ChannelWindow* row);
    long GetCurrentRow() const { return m_current; }
    size_t GetRowCount() const { return m_rows.size(); }
    ChannelWindow* GetRow(size_t i) const { return i < m_rows.size() ? m_rows[i].get() : nullptr; }

    // A row ticked or unticked by the user.
    virtual void RowTicked(ChannelWindow* row);
    // After the current row changed.
    virtual void UpdateDialog() {}

    // Shows the file properties of a channel's image under a title; the
    // channel information dialog of the attribute commands takes this over
    // where it is built (SetInformationHandler).
    using InformationHandler = std::function<void(SV::Window* parent, const ImageFileAccess& access,
                                                  const SV::String& title)>;
    static void SetInformationHandler(InformationHandler handler);
    static void ShowInformation(SV::Window* parent, const ImageFileAccess& access,
                                const SV::String& title);

    // The interpretation entries and values of the rows.
    static const char* InterpretationName(short value);
    static short InterpretationValue(const SV::String& name, short otherwise);

protected:
    // A new row built from the row resource, placed under the previous one.
    ChannelWindow* AddRow();
    // The pixel size (mm) of an access and whether two are the same.
    static bool SamePixelSize(const ImageFileAccess& a, const ImageFileAccess& b);
    // Renumbers the ticked rows "Channel 1" onwards in row order.
    void NumberTickedRows();

    std::vector<std::unique_ptr<ChannelWindow>> m_rows;
    long m_current = -1;
};

// The images of one data-set file: each may be taken as a channel.
class DlgOpenMultiChannelDataSet : public DlgMultiChannel
{
public:
    static constexpr uint16_t RID_DIALOG = 261;
    using Access = SmartLoadableFromLibrary<ImageFileAccess>;

    DlgOpenMultiChannelDataSet(SV::Window* parent, const Access& access);
    ~DlgOpenMultiChannelDataSet() override;

    void RowTicked(ChannelWindow* row) override;
    // "Open": closes when the ticked images can form one evaluation.
    long OK() override;
    int32_t InfoHdl(SV::PushButton* button);

    // One record per ticked row in row order.
    MultiGrayScaleImage::ChannelParameterCollection GetChannels() const;
    SV::PushButton& InfoButton() { return *m_info; }
    SV::FixedText& DataSetName() { return *m_dataSet; }

private:
    Access m_access;
    std::unique_ptr<SV::FixedText> m_heading;
    std::unique_ptr<SV::FixedText> m_dataSet;
    std::unique_ptr<SV::OKButton> m_open;
    std::unique_ptr<SV::CancelButton> m_cancel;
    std::unique_ptr<SV::PushButton> m_info;
};

// Single-image files composed into one channel set.
class DlgComposeMultiChannelDataSet : public DlgMultiChannel
{
public:
    static constexpr uint16_t RID_DIALOG = 262;
    using Access = SmartLoadableFromLibrary<ImageFileAccess>;
    using Accesses = std::vector<Access>;

    // As many row slots as files, at least six.
    DlgComposeMultiChannelDataSet(SV::Window* parent, const Accesses& files);
    ~DlgComposeMultiChannelDataSet() override;

    void RowTicked(ChannelWindow* row) override;
    void UpdateDialog() override;
    int32_t UpHdl(SV::PushButton* button);
    int32_t DownHdl(SV::PushButton* button);
    int32_t InfoHdl(SV::PushButton* button);
    int32_t RemoveHdl(SV::PushButton* button);
    int32_t AddHdl(SV::PushButton* button);
    // "Open": closes when at least one ticked image and they can form one
    // evaluation.
    long OK() override;

    // Appends an open single image as a ticked row; false when every slot
    // is in use.
    bool AddFile(const Access& access);
    // The files of the ticked rows in row order, and one record for each.
    Accesses GetChosenFiles() const;
    MultiGrayScaleImage::ChannelParameterCollection GetChannels() const;
    const Accesses& GetFiles() const { return m_files; }

    SV::PushButton& Up() { return *m_up; }
    SV::PushButton& Down() { return *m_down; }
    SV::PushButton& Info() { return *m_info; }
    SV::PushButton& Remove() { return *m_remove; }
    SV::PushButton& Add() { return *m_add; }

private:
    // Shows the rows in use one under the other, hides the rest and fits
    // the dialog round them.
    void LayoutRows();
    void ProposeRow(size_t row, const Access& access, size_t proposed);

    Accesses m_files;
    std::unique_ptr<SV::PushButton> m_up;
    std::unique_ptr<SV::PushButton> m_down;
    std::unique_ptr<SV::PushButton> m_info;
    std::unique_ptr<SV::PushButton> m_remove;
    std::unique_ptr<SV::PushButton> m_add;
    std::unique_ptr<SV::OKButton> m_open;
    std::unique_ptr<SV::CancelButton> m_cancel;
    SV::T_POINT<short> m_rowOrigin{0, 0};
    short m_rowHeight = 0;
    short m_controlsTop = 0;
};
