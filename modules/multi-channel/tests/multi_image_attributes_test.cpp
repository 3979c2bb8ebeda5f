// The attribute and information commands of a multi-channel evaluation as
// the user answers their dialogs: the texts the dialog shows, a colour
// change as one undoable step that keeps excitation and emission, OK
// without a change, and the file information's pages and description.
#include "modules/multi-channel/multi_image_attributes.h"
#include "modules/multi-channel/tests/adjust_fixture.h"

#include "framework/data/x_command.h"
#include "platform/sv/button.h"
#include "platform/sv/edit.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/tab_control.h"

#include <functional>

namespace {

using namespace adjusttest;

class AttributesTest : public AdjustTest
{
protected:
    AttributesTest()
    {
        answers.OnDialog([this](SV::ModalDialog& d) {
            dialogs.push_back(d.GetText().StdString());
            if (onDialog)
                onDialog(d);
            else
                d.EndDialog(0);
        });
    }
    // Runs the part's command of the id as the menu does; whether it
    // recorded a step.
    bool Run(XData* data, int id)
    {
        std::unique_ptr<XCommand> c(Part(data)->CreateCommand(id, 0));
        return c && c->Do();
    }

    std::vector<std::string> dialogs;
    std::function<void(SV::ModalDialog&)> onDialog;
};

TEST_F(AttributesTest, DialogShowsDataSetUnitsAndOneRowPerChannel)
{
    // Channels composed from single files: "composed", only "pixel" without
    // a resolution; rows "Channel 1" ... with the descriptions.
    XData* data = NewEvaluation(WriteTextured(30, 20, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    std::vector<std::string> rows, units;
    std::string dataSet;
    onDialog = [&](SV::ModalDialog& d) {
        auto* a = dynamic_cast<DlgMultiChannelAttributes*>(&d);
        ASSERT_NE(a, nullptr) << d.GetText().StdString();
        dataSet = a->DataSetName().GetText().StdString();
        for (uint16_t i = 0; i < a->UnitList().GetEntryCount(); ++i)
            units.push_back(a->UnitList().GetEntry(i).StdString());
        for (size_t i = 0; i < a->GetRowCount(); ++i)
            rows.push_back(a->GetRow(i)->Label().GetText().StdString() + "|" +
                           a->GetRow(i)->GetName().StdString());
        EXPECT_FALSE(a->GetRow(0)->Check().IsVisible()) << "no check box in this dialog";
        d.EndDialog(0);
    };
    EXPECT_FALSE(Run(data, 2)) << "cancelled";
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].rfind("Image Attributes", 0), 0u) << dialogs[0];
    EXPECT_EQ(dataSet, "composed");
    EXPECT_EQ(units, std::vector<std::string>{"pixel"});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "Channel 1|Ch 1");
    EXPECT_EQ(rows[3], "Channel 4|Ch 4");

    // With a resolution: six units, one fewer than the grey dialog.
    MultiGrayScaleImage::CommonParameter common = Part(data)->GetCommonParameter();
    common.SetDistanceUnit(ResUnit(XUNIT_PIXEL, 0.01, 0.01));
    Part(data)->SetCommonParameter(common);
    units.clear();
    rows.clear();
    Run(data, 2);
    EXPECT_EQ(units, (std::vector<std::string>{"pixel", "inch", "mm", "cm", "\xB5m", "nm"}));
}

TEST_F(AttributesTest, ColourChangeIsOneStepAndKeepsExcitationAndEmission)
{
    // Green to red on channel 1: one "Change Image Attributes" step; the
    // channels' excitation and emission, which the dialog does not show,
    // survive OK; undo brings green back.
    XData* data = NewEvaluation(WriteTextured(30, 20, {{0, 0}, {1, 0}}));
    MultiGrayScaleImageDocData* image = Part(data);
    for (uint32_t i = 0; i < 2; ++i) {
        MultiGrayScaleImage::ChannelParameter p = image->GetChannelParameter(i);
        p.SetExcitation(488 + int32_t(i) * 100);
        p.SetEmission(SV::String(i ? "Cy5" : "FITC"));
        image->SetChannelParameter(i, p);
    }
    const SV::Color green = image->GetChannelParameter(1).GetColor();
    const SV::Color red(65535, 0, 0);
    onDialog = [&](SV::ModalDialog& d) {
        auto* a = dynamic_cast<DlgMultiChannelAttributes*>(&d);
        ASSERT_NE(a, nullptr);
        a->GetRow(1)->SetColor(red);
        d.PressButton(SV::RSC_OKBUTTON, 1);
    };
    EXPECT_TRUE(Run(data, 2));
    EXPECT_EQ(image->GetChannelParameter(1).GetColor(), red);
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Change Image Attributes");
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 1u);
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(image->GetChannelParameter(i).GetExcitation(), 488 + int32_t(i) * 100) << i;
        EXPECT_EQ(image->GetChannelParameter(i).GetEmission().StdString(), i ? "Cy5" : "FITC");
    }
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(image->GetChannelParameter(1).GetColor(), green);
    EXPECT_EQ(image->GetChannelParameter(0).GetExcitation(), 488);

    // OK without a change: no step, excitation still there.
    onDialog = [](SV::ModalDialog& d) { d.PressButton(SV::RSC_OKBUTTON, 1); };
    EXPECT_FALSE(Run(data, 2));
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), 0u);
    EXPECT_EQ(image->GetChannelParameter(1).GetEmission().StdString(), "Cy5");
}

TEST_F(AttributesTest, InterpretationRowsFollowTheFormatAndTheTable)
{
    // A TIFF channel allows both signal directions: the four entries of
    // that case; unknown texts read back as the remembered value.
    XData* data = NewEvaluation(WriteTextured(30, 20, {{0, 0}}));
    std::vector<std::string> entries;
    short back = -2;
    onDialog = [&](SV::ModalDialog& d) {
        auto* a = dynamic_cast<DlgMultiChannelAttributes*>(&d);
        ASSERT_NE(a, nullptr);
        SV::ListBox& list = a->GetRow(0)->Interpretations();
        for (uint16_t i = 0; i < list.GetEntryCount(); ++i)
            entries.push_back(list.GetEntry(i).StdString());
        back = a->GetRow(0)->GetInterpretation();
        d.EndDialog(0);
    };
    Run(data, 2);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front(), "Emission");
    EXPECT_EQ(back, Part(data)->GetChannel(0)->GetDataInterpretation());
    EXPECT_EQ(Part(data)->GetChannelParameter(0).GetImageDataInterpret(), back)
        << "the parameters carry the grey data's interpretation, also on Cancel";
    EXPECT_EQ(DlgMultiChannel::InterpretationValue(SV::String("Densitometer"), 3), 3);
    EXPECT_EQ(DlgMultiChannel::InterpretationValue(SV::String("Extinction"), 3), 5);
}

TEST_F(AttributesTest, FileInformationShowsChannelPagesAndEditsTheDescription)
{
    XData* data = NewEvaluation(WriteTextured(30, 20, {{0, 0}, {1, 0}}));
    std::vector<std::string> tabs;
    uint16_t shown = 0;
    onDialog = [&](SV::ModalDialog& d) {
        auto* f = dynamic_cast<DlgFileInformation*>(&d);
        ASSERT_NE(f, nullptr) << d.GetText().StdString();
        for (const SV::String& t : f->GetTabTexts())
            tabs.push_back(t.StdString());
        shown = f->GetShownPage();
        if (SV::MultiLineEdit* edit = f->GetEvaluationPanel()->GetCommentEdit())
            edit->SetText(SV::String("Gel 7, three dyes"));
        d.PressButton(SV::RSC_OKBUTTON, 1);
    };
    EXPECT_TRUE(Run(data, 1120));
    EXPECT_EQ(tabs, (std::vector<std::string>{"Channel 1", "Channel 2", "Evaluation"}));
    EXPECT_EQ(shown, 1) << "the evaluation's page first";
    EXPECT_EQ(data->GetDescription().StdString(), "Gel 7, three dyes");
    EXPECT_EQ(data->GetUndoBuffer().GetUndoGUIName().StdString(), "Change Evaluation Description");
    data->GetUndoBuffer().Undo();
    EXPECT_EQ(data->GetDescription().StdString(), "");

    // OK without an edit: no step.
    onDialog = [](SV::ModalDialog& d) { d.PressButton(SV::RSC_OKBUTTON, 1); };
    const size_t steps = data->GetUndoBuffer().PastSize();
    EXPECT_FALSE(Run(data, 1120));
    EXPECT_EQ(data->GetUndoBuffer().PastSize(), steps);
}

} // namespace
