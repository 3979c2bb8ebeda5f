// Standard methods and value lists and the standard methods file.
#include "base/persist/tests/persist_test_util.h"
#include "base/persist/text_loader.h"
#include "base/tests/comma_locale.h"
#include "calcurves/equation_pool.h"
#include "calibration/cali_std_method.h"
#include "platform/sv/list_box.h"
#include "platform/sv/test_support.h"
#include "platform/sv/window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The worked example: method Quantity, equations 1 and 2, one list Std A.
CaliStdMethodList Example()
{
    // The two-argument constructor already enables equation 1 and sets flags 5, so only equation 2
    // is switched on here. That gives the two curve names and the FLAGS=5 line of the text below.
    CaliStdMethod m("Quantity", "Quantity");
    m.EnableEquation(2, true);
    CaliStdValueList l("Std A", "ng", 2);
    l.Add(0.5);
    l.Add(1.0);
    // The two current indexes differ on purpose of the check: 1 picks the value 1.0 inside Std A,
    // 0 picks Std A inside the method. In the file they are the INDEX lines of the STANDARD and
    // the METHOD block, so a mix-up of the two would show.
    l.SetCurrentIndex(1);
    m.AddEntry(l);
    m.SetCurrentIndex(0);
    CaliStdMethodList list;
    list.AddEntry(m);
    return list;
}

// The exact bytes WriteList() must give for Example(). Equations stand by name, not by id, and
// values carry the list's two digits, so 0.5 becomes 0.50. Each value ends with a comma and a
// newline, and an empty line precedes the brace that closes a CALIBRATION or VALUES block. Tests
// compare the whole string, so a change in order or blanks breaks them.
const char kExample[] = "METHOD\n"
                        "{\n"
                        "NAME=\"Quantity\";\n"
                        "ALIAS=\"Quantity\";\n"
                        "FLAGS=5;\n"
                        "INDEX=0;\n"
                        "CALIBRATION\n"
                        "{\n"
                        "\"Linear Interpolation\";\n"
                        "\"Linear Regression\";\n"
                        "\n"
                        "}\n"
                        "STANDARD\n"
                        "{\n"
                        "NAME=\"Std A\";\n"
                        "UNIT=\"ng\";\n"
                        "DIGITS=2;\n"
                        "INDEX=1;\n"
                        "VALUES\n"
                        "{\n"
                        "0.50,\n"
                        "1.00,\n"
                        "\n"
                        "}\n"
                        "}\n"
                        "}\n";

// The loader is a local object, so it is destroyed before the caller opens the same path again to
// compare or read it.
XERROR WriteList(const std::string& path, CaliStdMethodList& list)
{
    TLoader w(path.c_str(), TLOADER_WRITE, nullptr, nullptr, nullptr, TLOADER_TEMPFILE);
    return w.Write(&list);
}

// Reads into the list as the caller passes it. The methods already in it decide what is taken from
// the file, so it must hold them beforehand; methods found only in the file are not added.
XERROR ReadList(const std::string& path, CaliStdMethodList& list)
{
    TLoader r(path.c_str(), TLOADER_READ);
    return r.Read(&list);
}

// A module's list before the file is read: editable Quantity, a fixed
// "RF Value" and "pI Value" found also by its alias.
CaliStdMethodList ModuleMethods()
{
    // The tests address these methods by position: 0 is Quantity, 1 is RF Value, 2 is pI Value.
    // Adding or moving an entry here shifts those indexes.
    CaliStdMethodList list;
    list.AddEntry(CaliStdMethod("Quantity", "Quantity"));
    CaliStdMethod rf("RF Value", "");
    // Flags 2 lacks both bits of the default 5, and a method with these flags keeps its own list
    // when a file is read. The 7 of pI Value is 5 plus 2, and that method does take the file's
    // lists.
    rf.SetFlags(2);
    CaliStdValueList fixed("RF Value", "", 1);
    fixed.Add(0.0);
    fixed.Add(1.0);
    rf.AddEntry(fixed);
    rf.SetCurrentIndex(0);
    list.AddEntry(rf);
    CaliStdMethod pi("pI Value", "Isoelectric Focusing");
    pi.SetFlags(7);
    // It is added without any list, so a list found in it after reading can only come from the
    // file.
    list.AddEntry(pi);
    return list;
}

// Builds one METHOD block with a single list L of unit u and two digits. The values go in
// unchanged, so the caller supplies the separators and can put damaged text there. The index is
// the method's current list; the list's own index stays 0. Aliases, flags and equations are left
// out, and blocks can be joined to make a file of several methods.
std::string Method(const std::string& name, const std::string& values, int index = 0)
{
    return "METHOD\n{\nNAME=\"" + name + "\";\nINDEX=" + std::to_string(index) +
           ";\nSTANDARD\n{\nNAME=\"L\";\nUNIT=\"u\";\nDIGITS=2;\nINDEX=0;\nVALUES\n{\n" + values +
           "\n}\n}\n}\n";
}

} // namespace

TEST(StdMethodsFile, WorkedExampleWritesAndReadsByteForByte)
{
    // The written file is the worked example exactly; reading it into an
    // editable Quantity gives that method exactly the list Std A.
    TempDir dir;
    CaliStdMethodList list = Example();
    ASSERT_EQ(WriteList(dir / "default.std", list), XERR_NONE);
    EXPECT_EQ(ReadBytes(dir / "default.std"), std::string(kExample));

    // This method starts without lists, so the single list checked below is the one from the file.
    CaliStdMethodList module;
    module.AddEntry(CaliStdMethod("Quantity", "Quantity"));
    ASSERT_EQ(ReadList(dir / "default.std", module), XERR_NONE);
    const CaliStdMethod& q = module[0];
    ASSERT_EQ(q.GetCount(), 1);
    EXPECT_EQ(q.GetCurrentIndex(), 0) << "Std A becomes the current list";
    const CaliStdValueList& l = q[0];
    EXPECT_EQ(l.GetName(), "Std A");
    EXPECT_EQ(l.GetUnit(), "ng");
    EXPECT_EQ(l.GetDigits(), 2);
    ASSERT_EQ(l.GetCount(), 2);
    EXPECT_EQ(l[0].value, 0.5);
    EXPECT_EQ(l[1].value, 1.0);
    EXPECT_EQ(l.GetCurrentIndex(), 1);
    EXPECT_FALSE(q.HasEquation(2)) << "the equations come from the module, not the file";

    // Written again from what was read, the file is the same bytes.
    module[0].EnableEquation(2, true);
    // Equal bytes here need the name, unit, digits, values and both indexes to have survived
    // reading. Equation 2 had to be enabled again first, or the Linear Regression line would be
    // missing.
    ASSERT_EQ(WriteList(dir / "again.std", module), XERR_NONE);
    EXPECT_EQ(ReadBytes(dir / "again.std"), std::string(kExample));
}

TEST(StdMethodsFile, NumbersInTheCLocale)
{
    // A decimal comma locale changes nothing in the file.
    ScopedCommaLocale comma;
    // Without a comma locale in force the checks would pass without testing anything, so the test
    // is skipped instead.
    if (!comma.Active()) GTEST_SKIP() << "no comma locale can be made here";
    TempDir dir;
    CaliStdMethodList list = Example();
    ASSERT_EQ(WriteList(dir / "a.std", list), XERR_NONE);
    EXPECT_EQ(ReadBytes(dir / "a.std"), std::string(kExample));
    // A reader that followed the locale would stop at the point in 2.5. The list declares two
    // digits, yet 0.125 comes back whole: reading does not round to the list's digits. Both
    // numbers are exact in binary, so they can be compared with plain equality.
    WriteBytes(dir / "b.std", Method("Quantity", "2.5,\n0.125,"));
    CaliStdMethodList module = ModuleMethods();
    ASSERT_EQ(ReadList(dir / "b.std", module), XERR_NONE);
    ASSERT_EQ(module[0][0].GetCount(), 2);
    EXPECT_EQ(module[0][0][0].value, 2.5);
    EXPECT_EQ(module[0][0][1].value, 0.125);
}

TEST(StdMethodsFile, OnlyEditableMethodsOfTheListTakeTheFile)
{
    // Matching by name or alias; fixed methods and unknown methods keep
    // nothing of the file.
    TempDir dir;
    // Four methods, one for each outcome: a name in other case, a fixed method, a match by alias
    // only, and a name the module lacks. The third asks for current list 7 although it brings just
    // one list, whose only valid index is 0.
    WriteBytes(dir / "m.std", Method("quantity", "1,\n2,") + Method("RF Value", "5,") +
                                  Method("Isoelectric Focusing", "3,\n4,\n5,", 7) +
                                  Method("Unknown", "9,"));
    CaliStdMethodList module = ModuleMethods();
    ASSERT_EQ(ReadList(dir / "m.std", module), XERR_NONE);
    ASSERT_EQ(module.GetCount(), 3) << "a method the list does not hold is dropped";
    ASSERT_EQ(module[0].GetCount(), 1) << "names without regard to case";
    EXPECT_EQ(module[0][0].GetCount(), 2);
    ASSERT_EQ(module[1].GetCount(), 1);
    EXPECT_EQ(module[1][0].GetCount(), 2) << "RF Value keeps its built-in list";
    EXPECT_EQ(module[1][0][1].value, 1.0);
    ASSERT_EQ(module[2].GetCount(), 1) << "found by its alias";
    EXPECT_EQ(module[2][0].GetCount(), 3);
    EXPECT_EQ(module[2].GetCurrentIndex(), -1) << "an index beyond the lists means none";
    EXPECT_EQ(module[2].GetName(), "pI Value") << "names come from the module";
}

TEST(StdMethodsFile, DamagedValuesEndTheirBlockOnly)
{
    // A bad value ends its own block; the values before it stay and the
    // file is read on after the block.
    struct Case
    {
        const char* what;
        std::string values;
        std::vector<double> expected;
    };
    // Each row gives the raw text of a VALUES block and the values that must remain. The length
    // limit lies between two rows: 1 followed by 254 zeros has 255 characters and is read as
    // 1e254, while 256 ones are refused for length alone, since about 1.1e255 still fits a double.
    // In the brace row 1.0 is lost because the brace touches it.
    const Case cases[] = {
        {"a value too large for a double", "0.5,\n1e999,\n2,", {0.5}},
        {"not a number", "0.5,\nnan,\n2,", {0.5}},
        {"trailing characters", "0.5,\n1.5kg,\n2,", {0.5}},
        {"a token of 256 characters", "0.5,\n" + std::string(256, '1') + ",\n2,", {0.5}},
        {"a token of 255 characters", "0.5,\n1" + std::string(254, '0') + ",", {0.5, 1e254}},
        {"a semicolon ends the list", "0.5,\n;\n2,", {0.5}},
        {"blanks separate values too", "0.5 0.75\t1.0", {0.5, 0.75, 1.0}},
        {"an empty token is no value", "0.5,,1.0,", {0.5, 1.0}},
        {"a brace right after a number", "0.5,\n1.0}", {0.5}},
        {"a quoted text", "0.5,\n\"1.0\",", {0.5}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // In the brace row, 1.0} is followed by three more closing braces from Method(). Erasing
        // the two characters after it, a newline and a brace, lets the brace in the values close
        // VALUES and leaves two for STANDARD and METHOD.
        std::string file = Method("Quantity", c.values);
        // A brace in the values is the block's own: drop the one Method() adds.
        if (c.values.back() == '}') file.erase(file.find("1.0}") + 4, 2);
        // The second method is a marker: its 7 arrives only if the reader finds the end of the
        // damaged block and goes on from there.
        WriteBytes(dir / "m.std", file + Method("pI Value", "7,"));
        CaliStdMethodList module = ModuleMethods();
        // A damaged value is not reported through the result: the read still returns XERR_NONE,
        // and the shorter list is the only sign.
        EXPECT_EQ(ReadList(dir / "m.std", module), XERR_NONE) << c.what;
        ASSERT_EQ(module[0].GetCount(), 1) << c.what;
        const CaliStdValueList& l = module[0][0];
        // Stops the test on a wrong count, so the loop below cannot index past the end of the
        // list.
        ASSERT_EQ(l.GetCount(), int(c.expected.size())) << c.what;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_DOUBLE_EQ(l[int(i)].value, c.expected[i]) << c.what;
        ASSERT_EQ(module[2].GetCount(), 1) << c.what << ": the next method is still read";
        EXPECT_EQ(module[2][0][0].value, 7.0) << c.what;
    }
}

TEST(StdMethodsFile, TruncatedFilesKeepWhatWasRead)
{
    // A file that ends inside a block keeps the values read before.
    TempDir dir;
    const std::string full = Method("Quantity", "0.5,\n1.5,\n2.5,");
    // Tries each proper prefix, from the empty file to the one that lacks just the last newline,
    // with a fresh module list each time. A cut can fall inside a number, as 1.5 cut to 1, so the
    // checks bound only the counts: at most one list with at most three values.
    for (size_t n = 0; n < full.size(); ++n) {
        WriteBytes(dir / "t.std", full.substr(0, n));
        CaliStdMethodList module = ModuleMethods();
        (void)ReadList(dir / "t.std", module);
        ASSERT_LE(module[0].GetCount(), 1) << n;
        if (module[0].GetCount() == 1) {
            EXPECT_LE(module[0][0].GetCount(), 3) << n;
        }
    }
}

TEST(StdMethodsFile, ZeroDigitsRoundToWholeNumbers)
{
    // Values are stored with the list's digits.
    TempDir dir;
    CaliStdMethodList list = Example();
    list[0][0].SetDigits(0);
    // The indexes run method, list, value. With 0 digits 2.6 is written as 3 and 1.0 as 1, so the
    // fraction is lost in the file and reading cannot restore it.
    list[0][0][0].value = 2.6;
    ASSERT_EQ(WriteList(dir / "z.std", list), XERR_NONE);
    CaliStdMethodList module;
    module.AddEntry(CaliStdMethod("Quantity", ""));
    ASSERT_EQ(ReadList(dir / "z.std", module), XERR_NONE);
    ASSERT_EQ(module[0][0].GetCount(), 2);
    EXPECT_EQ(module[0][0][0].value, 3.0);
    EXPECT_EQ(module[0][0][1].value, 1.0);
}

TEST(CaliStdValueList, ValuesAndTexts)
{
    // Exact look-up and texts with the list's digits.
    CaliStdValueList l("L", "ng", 3);
    l.Add(0.1);
    l.Add(0.25);
    EXPECT_EQ(l.GetIndexByValue(0.25), 1u);
    // A failed look-up by value gives the largest 32-bit unsigned number, unlike the look-ups by
    // name, which give -1.
    EXPECT_EQ(l.GetIndexByValue(0.2500001), 0xFFFFFFFFu) << "only on exact equality";
    EXPECT_EQ(l.GetValueText(0u), "0.100");
    // An index past the end gives an empty text. The same holds for the current value while none
    // is selected, where the pointer is null, so callers must test it before use.
    EXPECT_EQ(l.GetValueText(5u), "");
    EXPECT_EQ(l.GetCurrentValueText(), "");
    EXPECT_EQ(l.GetCurrentStdValue(), nullptr);
    l.SetCurrentIndex(1);
    EXPECT_EQ(l.GetCurrentValueText(), "0.250");
    ASSERT_NE(l.GetCurrentStdValue(), nullptr);
    EXPECT_EQ(l.GetCurrentStdValue()->value, 0.25);
    CaliStdValueList copy = l;
    EXPECT_EQ(copy.GetName(), "L");
    EXPECT_EQ(copy.GetCurrentIndex(), 1);
    CaliStdValueList empty;
    EXPECT_EQ(empty.GetDigits(), 0);
    EXPECT_EQ(empty.GetCurrentIndex(), -1);
}

TEST(CaliStdMethod, Construction)
{
    // Defaults of both constructors.
    CaliStdMethod d;
    EXPECT_EQ(d.GetFlags(), 5);
    EXPECT_TRUE(d.HasUserDefined());
    EXPECT_TRUE(d.CanEdit());
    EXPECT_FALSE(d.WithNoEquation());
    EXPECT_EQ(d.GetCurrentIndex(), -1);
    EXPECT_EQ(d.GetEquationId(), 0);
    // Ids 0 to 11 are asked here. Id 12 lies beyond the range the method stores: further down,
    // enabling it is ignored and it still reads as absent.
    for (short id = 0; id < 12; ++id)
        EXPECT_FALSE(d.HasEquation(id));
    CaliStdMethod n("Quantity", "Q");
    EXPECT_TRUE(n.HasEquation(1));
    EXPECT_EQ(n.GetEquationId(), 1);
    EXPECT_EQ(n.GetEquationName(), "Linear Interpolation");
    // The name is matched without regard to case, and nothing enables equation 2 beforehand:
    // selecting an equation is separate from enabling it.
    n.SetEquationByName("linear regression");
    EXPECT_EQ(n.GetEquationId(), 2);
    n.SetEquationByName("no such curve");
    EXPECT_EQ(n.GetEquationId(), 0) << "an unknown name gives the pool's id for none";
    EXPECT_FALSE(n.HasEquation(12));
    n.EnableEquation(12, true);
    EXPECT_FALSE(n.HasEquation(12));
    // The value for not found equals the one for no current entry, so a failed look-up used as
    // current index clears the selection.
    EXPECT_EQ(CaliStdMethod::npos, -1);
    EXPECT_EQ(CaliStdMethodList::npos, -1);
}

TEST(CaliStdMethod, ListsByNameAndPaste)
{
    // Look-ups by name without case; Paste takes lists and current list only.
    CaliStdMethod m("Quantity", "");
    m.AddEntry(CaliStdValueList("Std A", "ng", 2));
    m.AddEntry(CaliStdValueList("Std B", "ng", 2));
    EXPECT_EQ(m.GetIndexByName("std b"), 1);
    // The unit and digits differ from the stored list and it is still found: the name alone
    // decides, here and in Remove() below.
    EXPECT_EQ(m.Find(CaliStdValueList("STD A", "", 0)), 0);
    EXPECT_EQ(m.GetStdValueListByName("C"), nullptr);
    m.SetCurrentStdValueList("Std B");
    ASSERT_NE(m.GetCurrentStdValueList(), nullptr);
    EXPECT_EQ(m.GetCurrentStdValueList()->GetName(), "Std B");
    // An unknown name does not keep Std B selected; it leaves no current list.
    m.SetCurrentStdValueList("none");
    EXPECT_EQ(m.GetCurrentIndex(), -1);
    EXPECT_EQ(m.GetCurrentStdValueList(), nullptr);
    CaliStdMethod other("Other", "O");
    other.SetFlags(2);
    // The target has flags 2, which would keep a file's lists out, but Paste() copies them all the
    // same.
    other.Paste(m);
    EXPECT_EQ(other.GetCount(), 2);
    EXPECT_EQ(other.GetName(), "Other");
    EXPECT_EQ(other.GetFlags(), 2);
    m.Remove(CaliStdValueList("std a", "", 0));
    EXPECT_EQ(m.GetCount(), 1);
    // An index past the end removes nothing, so the count stays at 1.
    m.RemoveAt(5);
    EXPECT_EQ(m.GetCount(), 1);
}

TEST(CaliStdMethodList, NameThenAliasAndCurrentSelection)
{
    // Methods are found by name first, then alias, method by method.
    CaliStdMethodList l = ModuleMethods();
    EXPECT_EQ(l.GetIndexByName("isoelectric focusing"), 2);
    EXPECT_EQ(l.GetCurrentStdMethod(), nullptr);
    // The list answers for its current method. With none selected, even a mask of 0 gives false.
    EXPECT_FALSE(l.HasFlags(0));
    l.SetCurrentStdMethod("RF VALUE");
    ASSERT_NE(l.GetCurrentStdMethod(), nullptr);
    EXPECT_TRUE(l.HasFlags(2));
    EXPECT_FALSE(l.HasFlags(4));
    // Two selections are followed in turn: the list's current method, then that method's current
    // list, which ModuleMethods() set to 0. If either is missing the result is null, as after the
    // index 9 below.
    ASSERT_NE(l.GetCurrentStdValueList(), nullptr);
    EXPECT_EQ(l.GetCurrentStdValueList()->GetName(), "RF Value");
    l.SetCurrentIndex(9);
    EXPECT_EQ(l.GetCurrentStdMethod(), nullptr);
    EXPECT_EQ(l.GetCurrentStdValueList(), nullptr);
    EXPECT_EQ(l.Find(CaliStdMethod("pi value", "")), 2);
}

TEST(CaliStdMethod, ListBoxes)
{
    // What the panels' list boxes show and select.
    SV::TestSupport::EnsureApplication();
    // The parent is declared before the box, so the box is destroyed first.
    SV::WorkWindow parent(nullptr);
    SV::ListBox box(&parent);
    CaliStdMethod m("Quantity", "");
    m.AddEntry(CaliStdValueList("Std A", "ng", 2));
    m.AddEntry(CaliStdValueList("Std B", "ng", 2));
    // With true, the user-defined entry comes first and the lists follow: one plus two makes
    // three. List 1 then stands at box position 2, so box positions must not be used as list
    // indexes.
    m.FillStdBox(&box, true);
    ASSERT_EQ(box.GetEntryCount(), 3);
    EXPECT_EQ(box.GetEntry(0), CALI_USER_DEFINED_TEXT);
    EXPECT_EQ(box.GetSelectEntry(), "user defined") << "no current list: the first entry";
    m.SetCurrentIndex(1);
    m.FillStdBox(&box, true);
    EXPECT_EQ(box.GetSelectEntry(), "Std B");
    // Each fill replaces the former entries: the count is two now, not five.
    m.FillStdBox(&box, false);
    EXPECT_EQ(box.GetEntryCount(), 2);
    EXPECT_EQ(box.GetSelectEntry(), "Std B");

    m[1].Add(1.5);
    m[1].Add(3.0);
    m[1].SetCurrentIndex(1);
    m.FillValueBox(&box);
    ASSERT_EQ(box.GetEntryCount(), 2);
    EXPECT_EQ(box.GetEntry(0), "1.50");
    EXPECT_EQ(box.GetSelectEntry(), "3.00");
    m.SetCurrentIndex(-1);
    m.FillValueBox(&box);
    EXPECT_EQ(box.GetEntryCount(), 0);

    // Equation 9 is enabled before 2, and 1 is on from the constructor. The box goes by id, not by
    // order of enabling, so 9 is the last of the three.
    m.EnableEquation(9, true);
    m.EnableEquation(2, true);
    m.SetEquationId(2);
    m.FillEquationBox(&box, false);
    ASSERT_EQ(box.GetEntryCount(), 3);
    EXPECT_EQ(box.GetEntry(0), "Linear Interpolation");
    EXPECT_EQ(box.GetEntry(2), "Spline Interpolation Monotone");
    EXPECT_EQ(box.GetSelectEntryCount(), 0) << "without the none entry nothing is selected";
    m.FillEquationBox(&box, true);
    ASSERT_EQ(box.GetEntryCount(), 4);
    EXPECT_EQ(box.GetEntry(0), "None");
    EXPECT_EQ(box.GetSelectEntry(), "Linear Regression");

    CaliStdMethodList l = ModuleMethods();
    l.FillMethodBox(&box);
    EXPECT_EQ(box.GetEntryCount(), 3);
    EXPECT_EQ(box.GetSelectEntryCount(), 0);
    l.SetCurrentIndex(1);
    l.FillMethodBox(&box);
    EXPECT_EQ(box.GetSelectEntry(), "RF Value");
    // The one entry is the name of RF Value's built-in list, which happens to equal the method's
    // name.
    l.FillStdBox(&box, false);
    EXPECT_EQ(box.GetSelectEntry(), "RF Value");
    l.SetCurrentIndex(-1);
    l.FillStdBox(&box, true);
    EXPECT_EQ(box.GetEntryCount(), 0) << "no current method: an empty box";
}
