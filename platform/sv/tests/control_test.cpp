// Controls: edit fields, lists, numeric fields, buttons, tool boxes and the
// status bar, built by code and from resources.

#include "platform/sv/bitmap.h"
#include "platform/sv/button.h"
#include "platform/sv/combo_box.h"
#include "platform/sv/dialog.h"
#include "platform/sv/dialog_test_hook.h"
#include "platform/sv/edit.h"
#include "platform/sv/field.h"
#include "platform/sv/fixed_text.h"
#include "platform/sv/list_box.h"
#include "platform/sv/menu.h"
#include "platform/sv/print_dialog.h"
#include "platform/sv/progress_bar.h"
#include "platform/sv/res_mgr.h"
#include "platform/sv/status_bar.h"
#include "platform/sv/test_support.h"
#include "platform/sv/tool_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QToolBar>

namespace {

using namespace SV;

// Works the SV controls from both sides: a user's part is played on the Qt widget beneath (key
// presses, click(), an emitted signal), the program's part through the control's own methods, and
// the tests compare text, state and handler calls. ControlTest supplies the resource manager and a
// modal dialog as parent. Small LinkHdl classes note what a handler saw at the moment it ran.
// Dialogs and popup menus block their caller, so their answers are registered with DialogTestHook
// before Execute or the click. Type sends one key press for each character of the text.
void Type(QWidget* w, const char* text)
{
    for (const char* p = text; *p; ++p) {
        QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*p)));
        QCoreApplication::sendEvent(w, &e);
    }
}

struct ControlTest : ::testing::Test
{
    void SetUp() override
    {
        TestSupport::EnsureApplication();
        // Makes svtest the current resource file, which a ResId without a manager refers to; the
        // manager set before is kept so that TearDown can put it back.
        pOld = Resource::SetResManager(&mgr);
        pDlg = std::make_unique<ModalDialog>(nullptr, WB_STDMODAL);
    }
    void TearDown() override
    {
        // The controls of a test are locals of its body and so are gone by now; the dialog that is
        // their parent goes after them, while the test's resources are still current.
        pDlg.reset();
        Resource::SetResManager(pOld);
    }
    ResMgr mgr{"svtest"};
    ResMgr* pOld = nullptr;
    std::unique_ptr<ModalDialog> pDlg;
};

// A field that takes digits only, by not passing other keys on.
class DigitsEdit : public Edit
{
public:
    using Edit::Edit;
    void KeyInput(const KeyEvent& rKEvt) override
    {
        const char c = rKEvt.GetCharCode();
        // Leaving out the base call is what drops a key. Code 0 is passed on, so keys that bring
        // no character still reach Edit.
        if (c == 0 || (c >= '0' && c <= '9')) Edit::KeyInput(rKEvt);
    }
    void Modify() override { ++nModified; }
    int nModified = 0;
};

TEST_F(ControlTest, EditKeysLengthSelectionAndModify)
{
    DigitsEdit e(pDlg.get());
    e.SetMaxTextLen(4);
    // KeyInput drops a and b, which leaves 1, 2, 3, 4, 5; the limit of four refuses the 5. Modify
    // runs for accepted characters only, hence four calls for seven keys.
    Type(e.ImplGetLineEdit(), "1a2b345");
    EXPECT_EQ(e.GetText().StdString(), "1234") << "letters dropped, length limited";
    EXPECT_TRUE(e.IsModified());
    EXPECT_EQ(e.nModified, 4);

    e.SetText("abcdef"); // the limit holds for the user, the program's text is cut as well
    e.SetSelection(Selection(0, 32767));
    EXPECT_EQ(e.GetSelected().StdString(), e.GetText().StdString()) << "0..32767 selects all";
    e.SetSelection(Selection(1, 3));
    EXPECT_EQ(e.GetSelection(), Selection(1, 3));
    // Shows that the program's text was cut: abcd with b and c replaced by one X is aXd, three
    // characters, while an uncut abcdef would leave five.
    e.ReplaceSelected("X");
    EXPECT_EQ(e.GetText().Len(), 3);

    e.SetEchoChar('*');
    EXPECT_EQ(e.ImplGetLineEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(e.GetEchoChar(), '*');
}

TEST_F(ControlTest, MultiLineEditSelectsItsWholeText)
{
    // SelectAll selects every line; the selection reads back with line feeds.
    MultiLineEdit e(pDlg.get());
    e.SetText("first\nsecond");
    EXPECT_TRUE(e.GetSelected().IsEmpty()) << "nothing is selected at first";
    e.SelectAll();
    EXPECT_EQ(e.GetSelected().StdString(), "first\nsecond");
}

TEST_F(ControlTest, ListBoxEntriesAndSelection)
{
    class Sel : public LinkHdl
    {
    public:
        int32_t Hdl(void*) { return ++n; }
        int n = 0;
    } sel;
    ListBox l(pDlg.get());
    l.ChangeSelectHdl(LINK(&sel, Sel, Hdl));
    EXPECT_EQ(l.InsertEntry("b"), 0);
    EXPECT_EQ(l.InsertEntry("d"), 1);
    // The list grows from b, d to a, b, d and then a, b, c, d; the positions used below count on
    // this order.
    EXPECT_EQ(l.InsertEntry("a", 0), 0);
    EXPECT_EQ(l.InsertEntry("c", 2), 2);
    EXPECT_EQ(l.GetEntryCount(), 4);
    EXPECT_EQ(l.GetEntryPos("c"), 2);
    EXPECT_EQ(l.GetEntryPos("x"), LISTBOX_ENTRY_NOTFOUND);
    EXPECT_EQ(l.GetEntry(99).StdString(), "");
    EXPECT_EQ(l.GetSelectEntryPos(), LISTBOX_ENTRY_NOTFOUND);
    l.SelectEntry("d");
    l.SelectEntryPos(1);
    EXPECT_EQ(l.GetSelectEntryCount(), 1) << "one selection at a time";
    EXPECT_EQ(l.GetSelectEntry().StdString(), "b");
    EXPECT_EQ(sel.n, 0) << "the program's selection calls no handler";
    l.ImplGetList()->item(3)->setSelected(true); // as a user's click would
    EXPECT_EQ(sel.n, 1);
    class Dbl : public LinkHdl
    {
    public:
        int32_t Hdl(void* p)
        {
            nPos = static_cast<ListBox*>(p)->GetSelectEntryPos();
            return 0;
        }
        uint16_t nPos = 0;
    } dbl;
    l.ChangeDoubleClickHdl(LINK(&dbl, Dbl, Hdl));
    emit l.ImplGetList()->itemDoubleClicked(l.ImplGetList()->item(3));
    EXPECT_EQ(dbl.nPos, 3) << "a double click reports the entry under it";
    l.RemoveEntry("a");
    // A position past the end removes nothing: of four entries only a is gone, which leaves three.
    l.RemoveEntry(uint16_t(99));
    EXPECT_EQ(l.GetEntryCount(), 3);

    MultiListBox m(pDlg.get());
    for (const char* t : {"x", "y", "z"})
        m.InsertEntry(t);
    m.SelectEntryPos(0);
    m.SelectEntryPos(2);
    EXPECT_EQ(m.GetSelectEntryCount(), 2);
    // The argument counts selected entries, not list positions: number 1 is the second selected
    // one, z at position 2.
    EXPECT_EQ(m.GetSelectEntryPos(1), 2);

    ListBox sorted(pDlg.get(), WB_SORT);
    for (const char* t : {"Pear", "apple", "Banana", "apple"})
        sorted.InsertEntry(t);
    // Sorting ignores case and keeps duplicates: apple, apple, Banana, Pear. By character code
    // Banana would come first.
    EXPECT_EQ(sorted.GetEntry(0).StdString(), "apple");
    EXPECT_EQ(sorted.GetEntry(2).StdString(), "Banana");
}

// Regression: with a pause between two letters the search started again at
// the second one, so a long name typed slowly (Change Evaluation Mode) was
// not found. The letters go on while they still begin an entry; one that
// begins none with them starts a new search after the current entry.
TEST_F(ControlTest, TypedLettersFindTheEntryTheyBeginWhateverThePauses)
{
    ListBox l(pDlg.get());
    for (const char* t : {"2D Densitometry", "2D Densitometry+", "Whole Body Autoradiography",
                          "Whole Body Autoradiography Professional", "2D Thin Layer Chromatography",
                          "dev. Crystallography"})
        l.InsertEntry(t);
    // The interval holds for the whole application, so it is kept here and put back at the end for
    // the tests that follow.
    const int interval = QApplication::keyboardInputInterval();
    QApplication::setKeyboardInputInterval(0); // every letter comes after a pause
    const struct
    {
        const char* typed;
        const char* found;
    } cases[] = {
        {"2D Th", "2D Thin Layer Chromatography"},
        {"Whole Body Autoradiography P", "Whole Body Autoradiography Professional"},
        {"DEV", "dev. Crystallography"},
        {"22", "2D Densitometry+"}, // the same first letter again: the next entry
        {"x", "2D Densitometry+"},  // none: the selection stays
    };
    for (const auto& c : cases) {
        // The cases share one list, and a search goes on from the selection the case before left.
        // After DEV the last entry is current, so the first 2 wraps round to 2D Densitometry; no
        // entry begins with 22, so the second 2 searches anew behind that one and finds 2D
        // Densitometry+. The x row expects this same entry, so the order of the rows matters.
        Type(l.ImplGetList(), c.typed);
        EXPECT_EQ(l.GetSelectEntry().StdString(), c.found) << c.typed;
    }
    QApplication::setKeyboardInputInterval(interval);
}

TEST_F(ControlTest, NumericFieldScaledValueLimitsAndSpin)
{
    NumericField f(pDlg.get());
    // Values are whole numbers of the last decimal place: with two digits 150 stands for 1.50, and
    // the limits of 1000 for 10.00 either way.
    f.SetDecimalDigits(2);
    f.SetMin(-1000);
    f.SetMax(1000);
    f.SetValue(150);
    EXPECT_EQ(f.GetText().StdString(), "1.50");
    struct Case
    {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {
        {"2.5", 250}, {"-3", -300}, {"0.125", 13}, {"-0.125", -13}, {"99", 1000}, // clamped
        {"abc", 150}, {"", 150},                                                  // last value
    };
    for (const Case& c : cases) {
        // 0.125 is 12.5 hundredths and rounds away from zero, to 13 or -13; 99 would be 9900 and
        // is held at the maximum of 1000.
        f.ImplGetLineEdit()->setText(c.text);
        EXPECT_EQ(f.GetValue(), c.value) << c.text;
        // Sets a known last value again, since text that is no number is answered with it: the
        // rows with abc and with empty text expect this 150.
        f.SetValue(150);
    }
    f.SetFirst(100);
    f.SetLast(200);
    f.SetSpinSize(40);
    // One step adds 40: 150 becomes 190, and the next would be 230 but ends at Last, 200.
    f.Up();
    EXPECT_EQ(f.GetValue(), 190);
    f.Up();
    EXPECT_EQ(f.GetValue(), 200) << "the arrows stop at Last";
    // 7 means 700, above Last but below the maximum; First and Last bound the arrows, not what is
    // typed.
    f.ImplGetLineEdit()->setText("7");
    f.LoseFocus();
    EXPECT_EQ(f.GetText().StdString(), "7.00") << "reformatted on focus loss";
}

TEST_F(ControlTest, NumericAndMetricFieldsFromResource)
{
    NumericField n(pDlg.get(), ResId(1));
    (void)n;
    ModalDialog dlg(nullptr, ResId(101));
    // The children are read from the dialog's own record, so they are made before FreeResource
    // lets go of it. The id 1 is used three times because ids are counted for each kind of
    // control.
    NumericField num(&dlg, ResId(1));
    MetricField metric(&dlg, ResId(1));
    ComboBox combo(&dlg, ResId(1));
    dlg.FreeResource();
    EXPECT_EQ(num.GetDecimalDigits(), 2);
    EXPECT_EQ(num.GetValue(), 150);
    EXPECT_EQ(num.GetText().StdString(), "1.50");
    EXPECT_EQ(num.GetMin(), -100);
    EXPECT_EQ(num.GetFirst(), -100);
    EXPECT_EQ(metric.GetUnit(), FUNIT_CM);
    EXPECT_EQ(metric.GetText().StdString(), "0 cm");
    metric.ImplGetLineEdit()->setText("12 cm");
    EXPECT_EQ(metric.GetValue(), 12);
    // A new unit changes the suffix and converts nothing: 12 cm becomes 12", with the number as it
    // was.
    metric.SetUnit(FUNIT_INCH);
    EXPECT_EQ(metric.GetText().StdString(), "12\"");
    metric.SetUnit(FUNIT_CUSTOM);
    metric.SetCustomUnitText("px");
    EXPECT_EQ(metric.GetText().StdString(), "12 px");
    EXPECT_EQ(combo.GetEntryCount(), 2);
    EXPECT_EQ(combo.GetText().StdString(), "b");
    EXPECT_EQ(combo.GetEntryPos("a"), 0);
    EXPECT_EQ(combo.GetEntryPos("zz"), COMBOBOX_ENTRY_NOTFOUND);
}

TEST_F(ControlTest, DropDownBoxesShowTheirClosedFieldWhateverHeightTheyAreGiven)
{
    // Dialog records give a drop-down box the height of its field with the
    // list open (100 and 76 in dialog 101); the box shows its closed field,
    // one line high, and its list still opens with every entry. A height
    // below twice the field's is the box's own; a program that gives a box
    // a tall height later gets the closed field too.
    ModalDialog dlg(nullptr, ResId(101));
    ComboBox combo(&dlg, ResId(1));
    ListBox list(&dlg, ResId(2));
    dlg.FreeResource();
    ASSERT_NE(list.ImplGetDropDown(), nullptr) << "style 0x400000 drops down";
    const short field = 40;
    for (const Window* box :
         {static_cast<const Window*>(&combo), static_cast<const Window*>(&list)}) {
        EXPECT_LT(box->GetSizePixel().Height(), field);
        EXPECT_GT(box->GetSizePixel().Height(), 12);
        EXPECT_EQ(box->GetSizePixel().Width(), 120) << "the width is the record's";
    }
    EXPECT_EQ(list.GetEntryCount(), 2);
    combo.SetSizePixel(T_SIZE<short>(100, 200));
    EXPECT_LT(combo.GetSizePixel().Height(), field);
    const short closed = combo.GetSizePixel().Height();
    // With a closed height above 4, closed + 4 is less than twice the field, so it is taken as
    // given; a field of 20, for instance, would allow heights below 40.
    combo.SetSizePixel(T_SIZE<short>(100, short(closed + 4)));
    EXPECT_EQ(combo.GetSizePixel().Height(), closed + 4) << "a little more is the box's own";
}

TEST_F(ControlTest, ButtonsAndProgressBar)
{
    // WB_GROUP opens a group and the buttons made after it join it, so the order of creation
    // counts: a, b and c belong together, d begins the next group.
    RadioButton a(pDlg.get(), WB_GROUP), b(pDlg.get()), c(pDlg.get());
    RadioButton d(pDlg.get(), WB_GROUP); // another group
    a.Check();
    d.Check();
    b.ImplGetButton()->click();
    EXPECT_FALSE(a.IsChecked());
    EXPECT_TRUE(b.IsChecked());
    EXPECT_TRUE(d.IsChecked()) << "another group keeps its check";
    b.ImplGetButton()->click();
    EXPECT_TRUE(b.IsChecked()) << "a second click keeps a radio button checked";

    // A check box shows a caption set later (a panel switches its option's
    // caption).
    CheckBox box(pDlg.get());
    box.SetText(String("~linear fit"));
    EXPECT_EQ(box.ImplGetButton()->text().toStdString(), "&linear fit");
    EXPECT_EQ(box.GetText().StdString(), "~linear fit");

    TriStateBox t(pDlg.get());
    t.SetState(STATE_DONTKNOW);
    EXPECT_EQ(t.GetState(), STATE_DONTKNOW);
    // In two states a click from unchecked checks the box; the third state
    // set again offers it once more.
    t.EnableTriState(false);
    t.SetState(STATE_NOCHECK);
    t.ImplGetButton()->click();
    EXPECT_EQ(t.GetState(), STATE_CHECK);
    EXPECT_FALSE(t.IsTriStateEnabled());
    t.SetState(STATE_DONTKNOW);
    EXPECT_TRUE(t.IsTriStateEnabled());
    t.ImplGetButton()->click();
    EXPECT_EQ(t.GetState(), STATE_CHECK) << "from the third state a click checks";

    ProgressBar p(pDlg.get());
    p.SetValue(150);
    EXPECT_EQ(p.ImplGetBar()->value(), 100) << "values beyond the range show as its end";
    p.SetRange(0, 65535);
    p.SetValue(40000);
    EXPECT_EQ(p.ImplGetBar()->value(), 40000);
}

TEST_F(ControlTest, RadioButtonsInSwitchModeAreIndependent)
{
    // Three level switches in one group: each click turns one on or off,
    // checking one leaves the others, and a plain radio button of the group
    // does not clear them either.
    RadioButton a(pDlg.get(), WB_GROUP), b(pDlg.get()), c(pDlg.get());
    // Switch mode is set button by button and before the first check, since a plain radio button
    // would clear its neighbours.
    for (RadioButton* r : {&a, &b, &c})
        r->SetSwitchMode(true);
    a.Check();
    b.Check();
    EXPECT_TRUE(a.IsChecked());
    EXPECT_TRUE(b.IsChecked());
    c.ImplGetButton()->click();
    EXPECT_TRUE(c.IsChecked());
    EXPECT_TRUE(a.IsChecked()) << "a click on one switch leaves the others";
    a.ImplGetButton()->click();
    EXPECT_FALSE(a.IsChecked()) << "a second click turns a switch off";
    EXPECT_TRUE(b.IsChecked());
    a.ImplGetButton()->click();
    EXPECT_TRUE(a.IsChecked());
    b.Check(false);
    EXPECT_FALSE(b.IsChecked());

    // Made without WB_GROUP, so it joins the group of a, b and c while staying an ordinary radio
    // button.
    RadioButton plain(pDlg.get());
    plain.ImplGetButton()->click();
    EXPECT_TRUE(plain.IsChecked());
    EXPECT_TRUE(a.IsChecked()) << "a plain button of the group clears no switch";
    EXPECT_FALSE(b.IsSwitchMode() && plain.IsSwitchMode());
}

TEST_F(ControlTest, ButtonsMadeInCodeShowTheirLabels)
{
    // SetText on push buttons, radio buttons and check boxes made without a
    // resource reaches the button the user sees, with "~" as the mnemonic.
    PushButton p(pDlg.get());
    RadioButton r(pDlg.get());
    CheckBox c(pDlg.get());
    p.SetText("Select ~All");
    r.SetText("Grey");
    c.SetText("Fixed counts scaling");
    EXPECT_EQ(p.ImplGetButton()->text().toStdString(), "Select &All");
    EXPECT_STREQ(p.GetText().GetStr(), "Select ~All");
    EXPECT_EQ(r.ImplGetButton()->text().toStdString(), "Grey");
    EXPECT_EQ(c.ImplGetButton()->text().toStdString(), "Fixed counts scaling");
}

TEST_F(ControlTest, ADoubledTildeIsShownAsOne)
{
    // A file name with a tilde (an autosave copy "*.vd~") shows it whole on
    // a label and a button; a single "~" stays a mark.
    FixedText t(pDlg.get());
    PushButton p(pDlg.get());
    const String copy("/tmp/vexa1a2b.vd~");
    // LiteralText is applied to the path alone: it doubles the tilde there, which then shows as
    // one, while the ~ before Open below remains a mnemonic mark.
    t.SetText(String("Copy: ") + Control::LiteralText(copy));
    p.SetText(String("~Open ") + Control::LiteralText(copy));
    EXPECT_EQ(t.ImplGetLabel()->text().toStdString(), "Copy: /tmp/vexa1a2b.vd~");
    EXPECT_EQ(p.ImplGetButton()->text().toStdString(), "&Open /tmp/vexa1a2b.vd~");
    // The mark before N is dropped, ~~ gives one tilde, and the last ~, with nothing after it to
    // mark, is dropped too: Name: a~b.
    t.SetText("~Name: a~~b~");
    EXPECT_EQ(t.ImplGetLabel()->text().toStdString(), "Name: a~b");
}

// Notes what a ToolBox reports. Select gets the box, not the item, so the id is asked for while
// the handler runs; Activate and Deactivate write to one list, which keeps the order between them.
class Recorder : public LinkHdl
{
public:
    int32_t Select(void* p)
    {
        aIds.push_back(static_cast<ToolBox*>(p)->GetCurItemId());
        return 0;
    }
    int32_t Activate(void*)
    {
        aEvents.push_back("activate");
        return 0;
    }
    int32_t Deactivate(void*)
    {
        aEvents.push_back("deactivate");
        return 0;
    }
    std::vector<uint16_t> aIds;
    std::vector<std::string> aEvents;
};

TEST_F(ControlTest, ToolBoxFromResourceClicked)
{
    WorkWindow w(nullptr);
    ToolBox box(&w, ResId(1001));
    Recorder r;
    box.ChangeSelectHdl(LINK(&r, Recorder, Select));
    box.ChangeActivateHdl(LINK(&r, Recorder, Activate));
    box.ChangeDeactivateHdl(LINK(&r, Recorder, Deactivate));
    // The separator counts as an item: 1901, 1902, separator, 1903, so 1903 stands at position 3.
    ASSERT_EQ(box.GetItemCount(), 4);
    EXPECT_EQ(box.GetItemType(2), TOOLBOXITEM_SEPARATOR);
    EXPECT_EQ(box.GetItemPos(1903), 3);
    EXPECT_EQ(box.GetHelpText(1901).StdString(), "Select objects");
    EXPECT_FALSE(box.IsItemEnabled(1903));

    EXPECT_TRUE(box.ClickItem(1902));
    EXPECT_FALSE(box.ClickItem(1903)) << "disabled";
    box.EnableItem(1903);
    EXPECT_TRUE(box.ClickItem(1903));
    // The refused click on 1903 has left no id and no events; the two accepted ones brought one
    // activate and deactivate pair each.
    EXPECT_EQ(r.aIds, (std::vector<uint16_t>{1902, 1903}));
    EXPECT_EQ(r.aEvents,
              (std::vector<std::string>{"activate", "deactivate", "activate", "deactivate"}));
    box.CheckItem(1901);
    EXPECT_TRUE(box.IsItemChecked(1901));
    // A click reports the item but does not flip its check, so a program that wants a toggle has
    // to call CheckItem itself.
    box.ClickItem(1901);
    EXPECT_TRUE(box.IsItemChecked(1901)) << "the program decides about checks";

    const T_SIZE<short> size = box.CalcWindowSizePixel();
    EXPECT_GT(size.Width(), 0);
    EXPECT_GT(size.Height(), 0);
    box.SetSizePixel(size);
    // Item rectangles are read from the laid out box, so it needs a size, has to be shown and gets
    // its pending events first.
    box.Show();
    QCoreApplication::processEvents();
    const T_RECTANGLE<short> r1 = box.GetItemRect(1901), r2 = box.GetItemRect(1902);
    EXPECT_GT(r1.GetWidth(), 0);
    EXPECT_LT(r1.Right(), r2.Left()) << "items side by side";

    // One below the other: the box needs less width and more height, and
    // every item shows in that size.
    EXPECT_FALSE(box.IsVertical());
    box.SetVertical(true);
    EXPECT_TRUE(box.IsVertical());
    const T_SIZE<short> column = box.CalcWindowSizePixel();
    EXPECT_LT(column.Width(), size.Width());
    EXPECT_GT(column.Height(), size.Height());
    box.SetSizePixel(column);
    QCoreApplication::processEvents();
    const T_RECTANGLE<short> v1 = box.GetItemRect(1901), v2 = box.GetItemRect(1902);
    EXPECT_GT(v1.GetWidth(), 0);
    EXPECT_LT(v1.Bottom(), v2.Top()) << "items one below the other";
    EXPECT_GT(box.GetItemRect(1903).GetHeight(), 0) << "the last item shows too";

    ToolBox copy(&w);
    copy.CopyItem(box, 1902);
    copy.InsertSeparator();
    // The last argument is the position: at 0 the text item goes ahead of the copied 1902 and the
    // separator.
    copy.InsertItem(7, "Text", 0, 0);
    EXPECT_EQ(copy.GetItemId(0), 7);
    EXPECT_EQ(copy.GetItemId(1), 1902);
    copy.RemoveItem(0);
    copy.Clear();
    EXPECT_EQ(copy.GetItemCount(), 0);
}

TEST_F(ControlTest, StatusBarItemsAndText)
{
    WorkWindow w(nullptr);
    StatusBar bar(&w);
    bar.InsertItem(101, 240);
    bar.InsertItem(100, 167, SIB_CENTER | SIB_IN, 0);
    EXPECT_EQ(bar.GetItemId(0), 100);
    EXPECT_TRUE(bar.HasItem(101));
    bar.SetItemText(101, "x: 10");
    EXPECT_EQ(bar.GetItemText(101).StdString(), "x: 10");
    bar.SetText("Evaluation a.vdx loaded");
    EXPECT_EQ(bar.GetText().StdString(), "Evaluation a.vdx loaded");
    bar.SetSizePixel(T_SIZE<short>(800, bar.CalcWindowSizePixel().Height()));
    bar.Show();
    EXPECT_GT(bar.GetItemRect(101).GetWidth(), 200);
    bar.HideItems();
    EXPECT_FALSE(bar.AreItemsVisible());
    // Hidden items stay in the bar with an empty rectangle; the count below is still one after 100
    // is removed.
    EXPECT_EQ(bar.GetItemRect(101).GetWidth(), 0);
    bar.ShowItems();
    bar.RemoveItem(100);
    EXPECT_FALSE(bar.HasItem(100));
    EXPECT_EQ(bar.GetItemCount(), 1);
}

} // namespace

namespace {

using namespace SV;

// The print dialogs are modal dialogs answered through their controls;
// their results reach the printer.
TEST_F(ControlTest, PrintDialogsAnswered)
{
    DialogTestHook::Answers answers;
    Printer printer(Printer::PDF_PRINTER_NAME);
    PrintDialog print(nullptr);
    print.SetPrinter(&printer);
    print.SetMinPage(1);
    print.SetMaxPage(9);
    print.SetFirstPage(1);
    print.SetLastPage(9);
    // Execute returns only when the dialog is closed, so the answer is set beforehand and runs
    // while the dialog is open. Numeric field 1 holds the copies, 2 and 3 the first and last page;
    // the second radio button chooses a range of pages.
    answers.OnDialog([](ModalDialog& d) {
        d.GetControl<NumericField>(RSC_NUMERICFIELD, 1)->SetValue(3);
        EXPECT_TRUE(d.PressButton(RSC_RADIOBUTTON, 2));
        d.GetControl<NumericField>(RSC_NUMERICFIELD, 2)->SetValue(5);
        d.GetControl<NumericField>(RSC_NUMERICFIELD, 3)->SetValue(2);
        EXPECT_FALSE(d.PressButton(RSC_RADIOBUTTON, 3)) << "no selection to print";
        d.PressButton(RSC_OKBUTTON, 1);
    });
    ASSERT_EQ(print.Execute(), 1);
    EXPECT_EQ(print.GetCopyCount(), 3);
    EXPECT_EQ(printer.GetCopyCount(), 3);
    EXPECT_EQ(print.GetCheckedRange(), PRINTRANGE_PAGES);
    EXPECT_EQ(print.GetFirstPage(), 2) << "a range given backwards prints forwards";
    EXPECT_EQ(print.GetLastPage(), 5);

    answers.OnDialog([](ModalDialog& d) {
        // Cancel returns 0 and drops the 7: the printer is written on OK, so its 3 from the first
        // run remains.
        d.GetControl<NumericField>(RSC_NUMERICFIELD, 1)->SetValue(7);
        d.PressButton(RSC_CANCELBUTTON, 1);
    });
    EXPECT_EQ(print.Execute(), 0);
    EXPECT_EQ(printer.GetCopyCount(), 3) << "Cancel changes nothing";

    PrinterSetupDialog setup(nullptr);
    setup.SetPrinter(&printer);
    answers.OnDialog([](ModalDialog& d) {
        ListBox* l = d.GetControl<ListBox>(RSC_LISTBOX, 1);
        ASSERT_NE(l->GetEntryPos(Printer::PDF_PRINTER_NAME), LISTBOX_ENTRY_NOTFOUND);
        EXPECT_EQ(l->GetSelectEntry().StdString(), Printer::PDF_PRINTER_NAME);
        d.PressButton(RSC_RADIOBUTTON, 2);
        d.PressButton(RSC_OKBUTTON, 1);
    });
    ASSERT_EQ(setup.Execute(), 1);
    EXPECT_EQ(setup.GetPrinterName().StdString(), Printer::PDF_PRINTER_NAME);
    EXPECT_EQ(printer.GetOrientation(), ORIENTATION_LANDSCAPE);
}

TEST_F(ControlTest, MenuButtonRunsItsPopup)
{
    class Sel : public LinkHdl
    {
    public:
        int32_t Hdl(void* p)
        {
            nId = static_cast<MenuButton*>(p)->GetCurItemId();
            return 0;
        }
        uint16_t nId = 0;
    } sel;
    PopupMenu menu(ResId(2000));
    MenuButton button(pDlg.get());
    button.SetPopupMenu(&menu);
    button.ChangeSelectHdl(LINK(&sel, Sel, Hdl));
    DialogTestHook::Answers answers;
    // Takes the place of the user's pick: the menu is not left open waiting, and 2001 becomes the
    // current item the handler reads.
    answers.OnPopupMenu([](PopupMenu&) { return uint16_t(2001); });
    // Runs the popup and the select handler before it returns, so the result can be checked on the
    // next line.
    button.ImplGetButton()->click();
    EXPECT_EQ(sel.nId, 2001);
}

} // namespace

namespace {

// Pictures on push buttons and list entries: set, told, and taken off.
TEST_F(ControlTest, PicturesOnButtonsAndListEntries)
{
    // Width and height differ, so an icon size with the two exchanged would be noticed.
    Bitmap picture(T_SIZE<short>(8, 6), 24);
    PushButton b(pDlg.get());
    EXPECT_FALSE(b.HasBitmap());
    b.SetBitmap(picture);
    EXPECT_TRUE(b.HasBitmap());
    EXPECT_EQ(b.ImplGetButton()->iconSize(), QSize(8, 6));
    b.SetBitmap(Bitmap());
    EXPECT_FALSE(b.HasBitmap());

    ListBox l(pDlg.get());
    l.InsertEntry("plain");
    l.InsertEntry("marked", picture);
    EXPECT_FALSE(l.HasEntryBitmap(0));
    EXPECT_TRUE(l.HasEntryBitmap(1));
    EXPECT_FALSE(l.HasEntryBitmap(2)) << "no entry there";
}

} // namespace
