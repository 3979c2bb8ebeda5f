// Windows inside dialog records that hold controls of their own.

#include "platform/sv/resource.h"

#include <gtest/gtest.h>

TEST(ResFile, WindowsInDialogsHoldTheirOwnControls)
{
    // A framed area (window 1) with a panel (window 2) and its check box,
    // and a control record with a tool box; a list box still takes only
    // entries.
    const std::string text = "ModalDialog 10 \"Print\" size 300 200 {\n"
                             "    Window 1 10 10 280 150 {\n"
                             "        Window 2 100 50 179 99 {\n"
                             "            CheckBox 1 5 70 80 20 \"Print\"\n"
                             "        }\n"
                             "    }\n"
                             "    ListBox 1 10 165 80 30 {\n"
                             "        Item \"cm\"\n"
                             "    }\n"
                             "}\n"
                             "Control 11 0 0 200 26 {\n"
                             "    PushButton 1 2 0 70 25 \"Close\"\n"
                             "    ToolBox 1 0 0 120 26 {\n"
                             "        Item 5 \"Next\"\n"
                             "    }\n"
                             "}\n";
    std::string error;
    auto file = SV::ResFile::Parse("t.res", text, error);
    ASSERT_TRUE(file) << error;
    const SV::ResEntry* dialog = file->Find(SV::RSC_MODALDIALOG, 10);
    ASSERT_TRUE(dialog);
    const SV::ResEntry* area = dialog->FindChild(SV::RSC_WINDOW, 1);
    ASSERT_TRUE(area);
    const SV::ResEntry* panel = area->FindChild(SV::RSC_WINDOW, 2);
    ASSERT_TRUE(panel);
    const SV::ResEntry* box = panel->FindChild(SV::RSC_CHECKBOX, 1);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Text(), "Print");
    EXPECT_TRUE(file->Find(SV::RSC_CONTROL, 11));

    // Controls inside a window are checked as those of a dialog.
    EXPECT_FALSE(SV::ResFile::Parse("t.res",
                                    "ModalDialog 1 {\n Window 1 0 0 10 10 {\n"
                                    "  CheckBox 1 0 0 5\n }\n}\n",
                                    error));
    EXPECT_FALSE(SV::ResFile::Parse(
        "t.res", "ModalDialog 1 {\n ListBox 1 0 0 10 10 {\n  CheckBox 1 0 0 5 5\n }\n}\n", error));
}
