// The image attributes of a colour picture evaluation: the shared dialog
// on the document's grey image, and the audit-trail text of an
// interpretation change named from the name table rather than by the
// entry at the interpretation's number in the shown list.
#include "image/output/info/image_attributes.h"
#include "modules/colour-picture/tests/picture_command_fixture.h"

#include "base/audit_trail_info.h"
#include "platform/sv/list_box.h"

namespace picturetest {
namespace {

// Records what an evaluation hands to its audit trail.
class TrailPart : public XDocData
{
public:
    explicit TrailPart(XData* data) : XDocData(nullptr, 500, data) {}
    void* GetData() override { return nullptr; }
    bool HasData() const override { return false; }
    bool TrailChanges(AuditTrailInfo& info, SV::Window*) override
    {
        changes.clear();
        for (const TrailChange& c : info)
            changes.push_back(c.text.StdString());
        return false;
    }
    std::vector<std::string> changes;
};

// Regression: the trail text took the list entry at the position of the
// interpretation's number; with "Emission" and "Quantum levels" shown,
// interpretation 2 has no entry 2.
TEST_F(PictureCommandTest, AnInterpretationChangeIsRecordedWithItsNames)
{
    XData* data = OpenGrey(WriteTiff("grey.tif", 20, 10), 0x7);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->IsGlp());
    auto* trail = new TrailPart(data);
    data->AddDocData(trail);
    DualImageDocData* part = Part(data);
    part->GetFileAccess()->GetFormatInfo().SetFlags(0);
    part->SetImageInterpretation(2);
    std::string shown;
    answers.OnDialog([&](SV::ModalDialog& d) {
        auto& dialog = dynamic_cast<DlgAttributes&>(d);
        for (uint16_t i = 0; i < dialog.GetInterpretationList()->GetEntryCount(); ++i)
            shown += dialog.GetInterpretationList()->GetEntry(i).StdString() + "|";
        dialog.GetInterpretationList()->SelectEntry(SV::String("Emission"));
        d.PressButton(SV::RSC_OKBUTTON, 1);
    });
    ImageAttributesCommand command(*data, doc);
    ASSERT_TRUE(command.Do());
    EXPECT_EQ(shown, "Emission|Quantum levels|");
    EXPECT_EQ(trail->changes, (std::vector<std::string>{
                                  "Data interpretation 'Quantum levels' changed to 'Emission'"}));
    EXPECT_EQ(part->GetDataInterpretation(), 0);
    EXPECT_TRUE(command.Undo());
    EXPECT_EQ(part->GetDataInterpretation(), 2);
}

} // namespace
} // namespace picturetest
