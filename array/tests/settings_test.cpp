// The array settings collections: every key, id, type and default as one
// table, round trips in both formats, equality by shared identity and by
// value, the older stored forms, keys that two members share, and the
// background regions of templates and evaluation files.
#include "array/grid/alignment_parameter.h"
#include "array/grid/array_description_parameter.h"
#include "array/grid/background_parameter.h"
#include "array/grid/draw_label_parameter.h"
#include "array/grid/normalisation_parameter.h"
#include "array/grid/quality_parameter.h"
#include "array/grid/ratio_parameter.h"
#include "array/grid/reference_parameter.h"
#include "array/grid/report_parameter.h"
#include "array/grid/scatter_plot_parameter.h"
#include "array/grid/spotting_matrix_info.h"
#include "array/tests/array_test_util.h"
#include "base/param/typed_parameter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

using namespace arraytest;
using Regions = BackgroundParameter::BkgByRegionsParameter;

// Prints 17 significant digits, enough to tell two different finite doubles apart, so equal texts
// in Describe mean equal values. Short decimals such as 0.25 stay short, while 0.1 would come out
// as "0.10000000000000001".
std::string Number(double v)
{
    // The longest finite text has 24 characters: a sign, 17 digits, the point and an exponent such
    // as e-308.
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// Gives the data as that of a single value of type T, or null when it is of another kind. Describe
// and Perturb find the kind of a member by trying one type after the other.
template <class T> const typename SingleParameter<T>::SingleData* As(const Parameter::Data* d)
{
    return dynamic_cast<const typename SingleParameter<T>::SingleData*>(d);
}

// One line per member: path, id, kind and value; collections give their
// members after them.
void Describe(const Parameter& p, const std::string& path, std::string& out)
{
    // The handle converts to a pointer to the data behind it. The kind of a member shows only in
    // the dynamic type of that data, hence the casts below.
    const Parameter::Data* d = static_cast<Parameter::Data*>(p);
    std::string line = path + " " + std::to_string(p.GetId()) + " ";
    if (auto* c = dynamic_cast<const ParameterCollection::CollectionData*>(d)) {
        // A flat collection passes the collection test above too, so its members are walked in the
        // same way and only the word in its line differs.
        const bool flat = dynamic_cast<const FlatParameterCollection::FlatCollectionData*>(d);
        out += line + (flat ? "flat" : "nested") + "\n";
        for (const Parameter& m : c->m_parameters)
            Describe(m, path + "/" + m.GetName().StdString(), out);
        return;
    }
    // Only the value mode and the number of regions enter the text, so RoundTrip does not notice
    // changed bounds. BackgroundRegionsOfTemplatesAndFiles compares those.
    if (auto* r = dynamic_cast<const Regions::BkgByRegionsData*>(d)) {
        out += line + "regions " + std::to_string(r->m_valueMode) + " " +
               std::to_string(r->m_regions.size()) + "\n";
        return;
    }
    // The types are tried in turn and the first match writes the value. A kind that none of them
    // matches ends as "?", so a new type of member shows up as a difference from the table instead
    // of dropping out of it.
    if (auto* v = As<bool>(d))
        line += std::string("bool ") + (v->m_value ? "1" : "0");
    else if (auto* v = As<short>(d))
        line += "short " + std::to_string(v->m_value);
    else if (auto* v = As<int32_t>(d))
        line += "long " + std::to_string(v->m_value);
    else if (auto* v = As<double>(d))
        line += "double " + Number(v->m_value);
    else if (auto* v = As<SV::Color>(d))
        line += "colour " + std::to_string(v->m_value.GetColorName());
    else if (auto* v = As<SV::Font>(d))
        line += "font " + v->m_value.GetName().StdString() + " " +
                std::to_string(v->m_value.GetSize().Width()) + "x" +
                std::to_string(v->m_value.GetSize().Height()) +
                (v->m_value.IsTransparent() ? " transparent" : "");
    else if (auto* v = As<SV::String>(d))
        line += "string \"" + v->m_value.StdString() + "\"";
    else
        line += "?";
    out += line + "\n";
}

// Starts the path with the collection's own name, so the texts of several sets can be joined into
// one and each line still tells which set it belongs to.
std::string Describe(const ParameterCollection& p)
{
    std::string out;
    Describe(p, p.GetName().StdString(), out);
    return out;
}

// Compares everything as one text, so the order of the members counts as much as their names, ids,
// kinds and defaults. The order has a meaning of its own: members that share a key in a text file
// are filled by order of occurrence, such as the two Range members of BackgroundParameter. A new
// member needs its line at the matching place in the table.
TEST(ArraySettings, EveryKeyIdTypeAndDefault)
{
    // The settings as the files hold them: names, ids, member kinds and
    // defaults of every collection.
    const std::string expected = R"(FilterAlignmentParameter -1 nested
FilterAlignmentParameter/Diameter 10 double 1
FilterAlignmentParameter/Threshold 1 double 0
FilterAlignmentParameter/Mobility 3 double 0
FilterAlignmentParameter/NeighbourThreshold 2 double 0
FilterAlignmentParameter/NeighbourVariance 6 double 0.5
FilterAlignmentParameter/UsePattern 5 bool 1
FilterAlignmentParameter/AlignAll 4 bool 1
FilterAlignmentParameter/ApplyGrids 11 bool 1
FilterAlignmentParameter/ApplyDots 12 bool 1
FilterAlignmentParameter/UseBkgThres 13 bool 1
FilterAlignmentParameter/BkgThreshold 14 double 3
SlideAlignmentParameter -1 nested
SlideAlignmentParameter/DoAlignAll 1 bool 1
SlideAlignmentParameter/DoPositioning 3 bool 1
SlideAlignmentParameter/DoSegmentation 4 bool 1
SlideAlignmentParameter/GlobalPositioning 9 bool 0
SlideAlignmentParameter/LocalPositioning 5 bool 1
SlideAlignmentParameter/Segmentation 6 short 1
SlideAlignmentParameter/MinDiameter 7 long 40
SlideAlignmentParameter/SkipAligned 8 bool 0
SlideAlignmentParameter/SpotDiameter 10 long 200
SlideAlignmentParameter/MaxDiameter 11 long 300
SlideAlignmentParameter/Mobility 12 long 0
BackgroundParameter -1 nested
BackgroundParameter/Mode 1 short 0
BackgroundParameter/BkgByDotsParameter -1 flat
BackgroundParameter/BkgByDotsParameter/UseEmpty 8 short 0
BackgroundParameter/BkgByDotsParameter/MarkMode 10 short 0
BackgroundParameter/BkgByDotsParameter/MarkColor 11 colour 14
BackgroundParameter/BkgByDotsParameter/ByDotsValueMode 14 short 0
BackgroundParameter/BkgByDotsParameter/Range 16 short 2
BackgroundParameter/BkgByRegionsParameter -1 regions 0 0
BackgroundParameter/BkgByLocalParameter -1 flat
BackgroundParameter/BkgByLocalParameter/Width 3 double 0
BackgroundParameter/BkgByLocalParameter/Inflate 4 double 0
BackgroundParameter/BkgByLocalParameter/ByLocalValueMode 13 short 0
BackgroundParameter/BkgByLowestParameter -1 flat
BackgroundParameter/BkgByLowestParameter/LowestDots 9 short 1
BackgroundParameter/BkgByLowestParameter/ByLowestValueMode 15 short 0
BackgroundParameter/BkgByLowestParameter/Range 17 short 2
BackgroundParameter/ConstBlgValueParameter -1 flat
BackgroundParameter/ConstBlgValueParameter/Value 18 double 0
ReferenceParameter -1 nested
ReferenceParameter/Mode 10 short 1
ReferenceParameter/Flags 1 short 0
ReferenceParameter/Integral 2 double 0
ReferenceParameter/Background 3 double 0
ReferenceParameter/DataRange -1 flat
ReferenceParameter/DataRange/UpperLevel 23 double 0
ReferenceParameter/DataRange/LowerLevel 24 double 0
ReferenceParameter/DataRange/ExcludeGuide 21 bool 1
ReferenceParameter/DataRange/ExcludeEmpty 22 bool 1
ReferenceParameter/DataRange/ExcludeBad 25 bool 0
ReferenceParameter/DataRange/MeanMode 26 short 0
ReferenceParameter/ReferenceDots -1 flat
ReferenceParameter/ReferenceDots/ExcludeBad 35 bool 0
ReferenceParameter/ReferenceDots/MarkMode 31 short 0
ReferenceParameter/ReferenceDots/MarkColor 32 colour 10
ReferenceParameter/ReferenceDots/MeanMode 36 short 0
NormalisationParameter -1 nested
NormalisationParameter/Method 1 short 0
NormalisationParameter/Range 2 short 0
NormalisationParameter/Value 3 short 4
NormalisationParameter/Initialise 4 bool 0
NormalisationParameter/ReferenceDots 100 nested
NormalisationParameter/ReferenceDots/CalcMode 1 short 0
NormalisationParameter/ReferenceDots/ExcludeBad 2 bool 1
NormalisationParameter/ReferenceDots/MarkMode 3 short 0
NormalisationParameter/ReferenceDots/MarkColor 4 colour 10
NormalisationParameter/DataRange 101 nested
NormalisationParameter/DataRange/CalcMode 1 short 0
NormalisationParameter/DataRange/UpperLevel 2 double 0
NormalisationParameter/DataRange/LowerLevel 3 double 0
NormalisationParameter/DataRange/ExcludeGuide 4 bool 1
NormalisationParameter/DataRange/ExcludeEmpty 5 bool 1
NormalisationParameter/DataRange/ExcludeBad 6 bool 1
NormalisationParameter/DataRange/OldCompatible 7 bool 0
NormalisationParameter/VivaZed 102 nested
NormalisationParameter/VivaZed/MeanMode 1 short 1
NormalisationParameter/VivaZed/ExcludeBad 2 bool 0
NormalisationParameter/VivaZed/MarkMode 3 short 0
NormalisationParameter/VivaZed/MarkColor 4 colour 10
NormalisationParameter/VivaZed/Factor1 5 double 1
NormalisationParameter/VivaZed/Factor2 6 double 1
QualityParameter -1 nested
QualityParameter/RepetitionParameter 1 nested
QualityParameter/RepetitionParameter/ApplyAbove 3 bool 1
QualityParameter/RepetitionParameter/ApplyBelow 4 bool 0
QualityParameter/RepetitionParameter/RelError 1 double 0.25
QualityParameter/RepetitionParameter/BkgThres 2 double 5
QualityParameter/RepetitionParameter/MeanMode 5 short 1
QualityParameter/DotDeviationParameter 2 nested
QualityParameter/DotDeviationParameter/Apply 4 bool 1
QualityParameter/DotDeviationParameter/Diameter 3 double 1
QualityParameter/DotDeviationParameter/RelError 1 double 0.25
QualityParameter/DotDeviationParameter/BkgThres 2 double 5
QualityParameter/SaturationParameter 3 nested
QualityParameter/SaturationParameter/Apply 1 bool 1
QualityParameter/SaturationParameter/Percentage 2 double 0
QualityParameter/ManualParameter 4 nested
QualityParameter/ManualParameter/Channel 1 short -1
RatioParameter -1 nested
RatioParameter/MasterIndex 1 short 0
RatioParameter/MaxRatio 2 double 100
RatioParameter/UpperRatio 3 double 2
RatioParameter/LowerRatio 4 double 0.5
RatioParameter/CutOffMethod 5 short 1
RatioParameter/BkgThreshold 6 double 1e-10
RatioParameter/BkgDevThres 7 double 3
RatioParameter/BkgMultiple 8 double 2
ScatterPlotParameter -1 nested
ScatterPlotParameter/Elemental 1 short 0
ScatterPlotParameter/Channel 2 short 1
ScatterPlotParameter/Field 5 short -1
ScatterPlotParameter/Block 6 short -1
ReportParameter -1 nested
ReportParameter/Excluded 1 short 0
ReportParameter/Options 2 short 0
DrawLabelParameter -1 nested
DrawLabelParameter/Mode 1 short 15
DrawLabelParameter/Font 2 font Arial 0x6 transparent
DrawLabelParameter/RotOp 3 short 0
ArrayDescription -1 nested
ArrayDescription/Filename 1 string ""
ArrayDescription/Identifier 2 string ""
ArrayDescription/ArrayName 3 string ""
ArrayDescription/ArrayRevision 4 string ""
ArrayDescription/ArraySupplier 5 string ""
ArrayDescription/ArrayerSoftware 6 string ""
ArrayDescription/ArrayerSoftwareVersion 7 string ""
ArrayDescription/SlideBarCode 8 string ""
ArrayDescription/Watermark 9 string ""
ArrayDescription/Verified 10 bool 0
)";
    // The sets must be joined in the order of their blocks in the table, as the two texts are
    // compared as a whole.
    const std::string got = Describe(FilterAlignmentParameter()) +
                            Describe(SlideAlignmentParameter()) + Describe(BackgroundParameter()) +
                            Describe(ReferenceParameter()) + Describe(NormalisationParameter()) +
                            Describe(QualityParameter()) + Describe(RatioParameter()) +
                            Describe(ScatterPlotParameter()) + Describe(ReportParameter()) +
                            Describe(DrawLabelParameter()) + Describe(ArrayDescriptionParameter());
    EXPECT_EQ(got, expected);
    // In the table each of these sets shows -1, the id of a set made without one; an id given to
    // the constructor takes its place.
    EXPECT_EQ(ReportParameter(7).GetId(), 7) << "the holder gives the id";
}

// Every value member changed to a value of its own (by its position), in
// data of this handle alone.
void Perturb(Parameter& p, int& n)
{
    // Walks the members as Describe does, with n counting the values met so far across all nested
    // collections. Since n goes into most new values, two members swapped by a reader usually show
    // up as a difference; a bool can only be flipped.
    Parameter::Data* d = static_cast<Parameter::Data*>(p);
    if (dynamic_cast<ParameterCollection::CollectionData*>(d)) {
        // c is a second handle on the data of p. _uniquedata gives c data of its own before the
        // members are changed, so other handles on the old data keep their values.
        ParameterCollection c(p);
        ParameterCollection::CollectionData* data = c._uniquedata();
        for (Parameter& m : data->m_parameters)
            Perturb(m, n);
        // Puts the changed collection back into the caller's handle; without this p would still
        // refer to the data it had before.
        p = c;
        return;
    }
    if (dynamic_cast<Regions::BkgByRegionsData*>(d)) {
        Regions r(p);
        // A value mode of 1 and one added region turn the default "regions 0 0" into "regions 1
        // 1", the very text that RoundTrip looks for.
        r.SetValueMode(1);
        // The bounds are built from n before it is raised, unlike the single values below, where n
        // is raised first.
        r.GetRegionList().push_back(
            std::make_shared<BkgOverlay>(SV::T_RECTANGLE<int32_t>(n, n + 1, n + 40, n + 30)));
        p = r;
        ++n;
        return;
    }
    // Raised before use, so n is at least 1 and the sums below differ from the old value. The
    // first member of FilterAlignmentParameter, Diameter, goes from 1 to 1 * 1.5 + 0.125 = 1.625,
    // and the seventh of SlideAlignmentParameter, MinDiameter, from 40 to 7040.
    ++n;
    // A kind without a branch here stays unchanged and unnoticed, as there is no final else. A new
    // type of member needs a branch both here and in Describe.
    if (auto* v = As<bool>(d))
        SetHeldParameterValue(p, !v->m_value);
    else if (auto* v = As<short>(d))
        SetHeldParameterValue(p, short(v->m_value + n));
    else if (auto* v = As<int32_t>(d))
        SetHeldParameterValue(p, int32_t(v->m_value + 1000 * n));
    else if (auto* v = As<double>(d))
        SetHeldParameterValue(p, v->m_value * 1.5 + 0.125 * n);
    else if (As<SV::Color>(d))
        SetHeldParameterValue(p, SV::Color(SV::ColorName(n % 16)));
    else if (auto* v = As<SV::Font>(d)) {
        // Works on a copy of the font and changes only name and size, so the transparent flag of
        // the default has to survive the round trip as well.
        SV::Font font = v->m_value;
        font.ChangeName(SV::String("Courier New"));
        font.ChangeSize(SV::T_SIZE<short>(0, 9));
        SetHeldParameterValue(p, font);
    } else if (As<SV::String>(d))
        SetHeldParameterValue(p, SV::String(("text " + std::to_string(n)).c_str()));
}

// Changes every member of a set, writes it, reads it into a set with the defaults and compares the
// descriptions. All members are written whatever the mode of the set says: the perturbed
// BackgroundParameter has mode 1, for example, yet its local widths must come back too.
template <class P> void RoundTrip(const char* what)
{
    // Every member changed reads back from both formats into a new set.
    TempDir dir;
    P changed;
    int n = 0;
    // The cast hands Perturb the plain handle, so the collection it assigns at its end lands in
    // changed itself.
    Perturb(static_cast<Parameter&>(changed), n);
    const std::string want = Describe(changed);
    // Guards against an empty test: if Perturb changed nothing, a reader that does nothing would
    // pass the comparison below.
    ASSERT_NE(want, Describe(P())) << what;
    for (bool text : {false, true}) {
        const std::string file = dir / (text ? "s.txt" : "s.bin");
        // in starts with the defaults, so a member that is not stored or not read shows its
        // default and fails the comparison.
        P out(changed), in;
        if (text) {
            ASSERT_EQ(
                WriteText(file, [&](TLoadList* l, int a) { out.TRegistrate("Settings", l, a); }),
                XERR_NONE);
            ASSERT_EQ(
                ReadText(file, [&](TLoadList* l, int a) { in.TRegistrate("Settings", l, a); }),
                XERR_NONE);
        } else {
            // Reading must use the same tag as writing, here 7, or the entry is not found. The
            // text format uses the name "Settings" in the same way.
            ASSERT_EQ(WriteBinary(file, [&](XLoadList* l, short m) { out.Registrate(7, l, m); }),
                      XERR_NONE);
            ASSERT_EQ(ReadBinary(file, [&](XLoadList* l, short m) { in.Registrate(7, l, m); }),
                      XERR_NONE);
        }
        std::string expected = want;
        if (text) {
            // Templates never hold background regions or their value mode.
            const std::string stored = "BkgByRegionsParameter -1 regions 1 1";
            // Only the text of the background settings contains this line. For the other sets find
            // gives npos and the expected text stays as it is.
            const size_t at = expected.find(stored);
            if (at != std::string::npos)
                expected.replace(at, stored.size(), "BkgByRegionsParameter -1 regions 0 0");
        }
        EXPECT_EQ(Describe(in), expected) << what << (text ? " in the text format" : " binary");
    }
}

// Covers the same sets as the table in EveryKeyIdTypeAndDefault; a new collection belongs in both
// tests.
TEST(ArraySettings, RoundTripsInBothFormats)
{
    RoundTrip<FilterAlignmentParameter>("filter alignment");
    RoundTrip<SlideAlignmentParameter>("slide alignment");
    RoundTrip<BackgroundParameter>("background");
    RoundTrip<ReferenceParameter>("reference");
    RoundTrip<NormalisationParameter>("normalisation");
    RoundTrip<QualityParameter>("quality");
    RoundTrip<RatioParameter>("ratio");
    RoundTrip<ScatterPlotParameter>("scatter plot");
    RoundTrip<ReportParameter>("report");
    RoundTrip<DrawLabelParameter>("label");
    RoundTrip<ArrayDescriptionParameter>("array description");
}

// These comparisons ask whether two handles share the same member data, not whether the values
// agree. A setter gives the member new data, so assigning the old value already makes the sets
// differ.
TEST(ArraySettings, EqualByIdentity)
{
    // A copy is equal until a member is assigned, even with its own value;
    // the members each test leaves out do not count.
    FilterAlignmentParameter filter;
    FilterAlignmentParameter copy(filter);
    EXPECT_TRUE(copy.IsEqual(filter, true));
    // 1.0 is the default of Diameter, so the value does not change here, only the identity of the
    // member.
    copy.SetDiameter(1.0);
    EXPECT_FALSE(copy.IsEqual(filter, true)) << "assigned with the value it had";
    FilterAlignmentParameter selection(filter);
    // Turning on the selection clears AlignAll. With false as its second argument IsEqual leaves
    // that member out, with true it counts.
    selection.SetAlignSelected(true);
    EXPECT_FALSE(selection.GetAlignAll());
    EXPECT_TRUE(selection.IsEqual(filter, false)) << "AlignAll counts only with process";
    EXPECT_FALSE(selection.IsEqual(filter, true));

    SlideAlignmentParameter slide;
    SlideAlignmentParameter skip(slide);
    skip.SetSkipAligned(true);
    EXPECT_TRUE(skip.IsEqual(slide, true)) << "SkipAligned is never compared";
    SlideAlignmentParameter all(slide);
    all.SetAlignSelected(true);
    EXPECT_FALSE(all.GetDoAlignAll());
    EXPECT_TRUE(all.IsEqual(slide, false));
    EXPECT_FALSE(all.IsEqual(slide, true));
    // Both sets hold the same defaults, but each was built with members of its own, so not even
    // the looser comparison finds them equal.
    EXPECT_FALSE(SlideAlignmentParameter().IsEqual(slide, false))
        << "two sets made apart share nothing";

    QualityParameter quality;
    QualityParameter::RepetitionParameter rep = quality.GetRepetitionParameter();
    QualityParameter::RepetitionParameter repCopy(rep);
    // A real change of value, from 1 to 3, goes unnoticed, while the next setter writes the 0.25
    // that is already there and does count.
    repCopy.SetMeanMode(3);
    EXPECT_TRUE(repCopy == rep) << "MeanMode is not considered";
    repCopy.SetRelativeError(0.25);
    EXPECT_TRUE(repCopy != rep);
    QualityParameter::DotDeviationParameter dev = quality.GetDotDeviationParameter();
    QualityParameter::DotDeviationParameter devCopy(dev);
    EXPECT_TRUE(devCopy == dev);
    // Apply is true by default, so this again assigns the value the member had.
    devCopy.SetApply(true);
    EXPECT_FALSE(devCopy.IsEqual(dev));

    // Mobility counts as used only above zero: 0 and -2 give false, 0.5 gives true.
    FilterAlignmentParameter mobile;
    EXPECT_FALSE(mobile.UseMobility());
    mobile.SetMobility(0.5);
    EXPECT_TRUE(mobile.UseMobility());
    mobile.SetMobility(-2);
    EXPECT_FALSE(mobile.UseMobility());
}

// Here a and b are built apart and still compare as equal, since the values are compared. Each
// pair is given the same mode or method first where that selects the group to compare.
TEST(ArraySettings, EqualByValue)
{
    // The value comparisons and the members each leaves out.
    BackgroundParameter a, b;
    a.SetMode(BackgroundParameter::BKGMODE_GLOBAL_REGIONS);
    b.SetMode(BackgroundParameter::BKGMODE_GLOBAL_REGIONS);
    // The region is added through a handle taken from b and is not set back, which is enough
    // because the list is shared. The other groups below are changed in a local copy and need
    // their setter to reach the settings.
    Regions regions = b.GetBkgByRegionsParameter();
    regions.GetRegionList().push_back(std::make_shared<BkgOverlay>());
    EXPECT_TRUE(a.IsEqual(b)) << "region lists are not compared";
    a.SetMode(BackgroundParameter::BKGMODE_LOWEST_GRID_DOTS);
    b.SetMode(BackgroundParameter::BKGMODE_LOWEST_GRID_DOTS);
    auto lowest = b.GetBkgByLowestParameter();
    // The default Range is 2, so the sets do differ in this member.
    lowest.SetRange(0);
    b.SetBkgByLowestParameter(lowest);
    EXPECT_TRUE(a.IsEqual(b)) << "the lowest dots' Range is not compared";
    lowest.SetLowestDots(4);
    b.SetBkgByLowestParameter(lowest);
    EXPECT_FALSE(a.IsEqual(b));
    a.SetMode(BackgroundParameter::BKGMODE_GLOBAL_DOTS);
    b.SetMode(BackgroundParameter::BKGMODE_GLOBAL_DOTS);
    auto dotsA = a.GetBkgByDotsParameter(), dotsB = b.GetBkgByDotsParameter();
    dotsA.SetUseEmptyDots(1);
    dotsB.SetUseEmptyDots(2);
    a.SetBkgByDotsParameter(dotsA);
    b.SetBkgByDotsParameter(dotsB);
    // b still has LowestDots 4 from above while a has 1, so this also shows that the group of a
    // mode not in use does not count.
    EXPECT_TRUE(a.IsEqual(b)) << "UseEmpty 1 and 2 are both true";
    dotsB.SetMarkColor(SV::Color(SV::COL_RED));
    b.SetBkgByDotsParameter(dotsB);
    EXPECT_FALSE(a.IsEqual(b));
    b.SetMode(BackgroundParameter::BKGMODE_CONST_VALUE);
    EXPECT_FALSE(a.IsEqual(b));

    ReferenceParameter r1, r2;
    // This call sets the value and its flag, so r2 differs from r1 in two members and still
    // compares as equal.
    r2.SetGlobalReference(5);
    EXPECT_TRUE(r1.IsEqual(r2)) << "Flags and Integral are not compared";
    r2.SetMode(ReferenceParameter::REFMODE_DATA_RANGE);
    r1.SetMode(ReferenceParameter::REFMODE_DATA_RANGE);
    // The getter gives a handle to change; the new LowerLevel counts only after it is set back. It
    // is compared because both sets use the data range mode.
    auto range = r2.GetDataRangeParameter();
    range.SetLowerLevel(0.1);
    r2.SetDataRangeParameter(range);
    EXPECT_FALSE(r1.IsEqual(r2));

    NormalisationParameter n1, n2;
    n1.SetMethod(NormalisationParameter::METHOD_VIVA_ZED);
    n2.SetMethod(NormalisationParameter::METHOD_VIVA_ZED);
    auto viva = n2.GetVivaZedParameter();
    // Factor1 goes from 1 to 7 in the group that the chosen method uses, so it is the comparison
    // that leaves it out, not the method.
    viva.SetFactor1(7);
    n2.SetVivaZedParameter(viva);
    n2.SetInitialise(true);
    EXPECT_TRUE(n1.IsEqual(n2)) << "Factor1 and Initialise are not compared";
    n2.SetElemental(1);
    EXPECT_FALSE(n1.IsEqual(n2));

    ScatterPlotParameter s1, s2;
    s2.SetField(7);
    EXPECT_EQ(s2.GetField(), 7);
    EXPECT_EQ(s1.GetField(), -1);
    EXPECT_TRUE(s1.IsEqual(s2));
    s2.SetChannel(3);
    EXPECT_FALSE(s1.IsEqual(s2));

    DrawLabelParameter l1, l2;
    l2.SetRotOp(4);
    EXPECT_TRUE(l1.IsEqual(l2)) << "RotOp is not compared";
    l2.SetFontSize(SV::T_SIZE<short>(0, 8));
    EXPECT_EQ(l2.GetFontSize(), (SV::T_SIZE<short>(0, 8)));
    EXPECT_EQ(l2.GetFont().GetName(), "Arial");
    EXPECT_FALSE(l1.IsEqual(l2));
    // The default mode is 15, binary 1111, and holds both bits of 5, binary 0101.
    EXPECT_TRUE(l1.HasMode(5));
}

TEST(ArraySettings, DefaultsAndTheirAccessors)
{
    BackgroundParameter bkg;
    EXPECT_EQ(bkg.GetMode(), BackgroundParameter::BKGMODE_NONE);
    // In the default mode none of the parameter groups is in use.
    EXPECT_FALSE(bkg.UseBkgByDotsParameter() || bkg.UseBkgByRegionsParameter() ||
                 bkg.UseBkgByLocalParameter() || bkg.UseBkgByLowestParameter() ||
                 bkg.UseConstBkgValueParameter());
    // Indexed by the mode number: regions are used by modes 3 and 8. The loop below checks the
    // dots for 1, 2 and 10 and the local widths for 4, 5 and 7, so no mode appears in two of these
    // groups.
    const bool regionModes[13] = {false, false, false, true,  false, false, false,
                                  false, true,  false, false, false, false};
    for (short m = 0; m <= 12; ++m) {
        bkg.SetMode(BackgroundParameter::Mode(m));
        EXPECT_EQ(bkg.UseBkgByRegionsParameter(), regionModes[m]) << m;
        EXPECT_EQ(bkg.UseBkgByDotsParameter(), m == 1 || m == 2 || m == 10) << m;
        EXPECT_EQ(bkg.UseBkgByLocalParameter(), m == 4 || m == 5 || m == 7) << m;
    }

    // The local modes shape the dot outlines of the descriptions.
    SpottingMatrixInfoList list;
    // The list keeps a pointer to this same object, so what InitSpottingInfoList changes through
    // the list can be read from info.
    auto info = std::make_shared<SpottingMatrixInfo>(2, 2);
    list.AddEntry(info);
    BackgroundParameter local;
    auto widths = local.GetBkgByLocalParameter();
    // Inflate and Width get different numbers, 2 and 3, so that a mix-up of the two shows.
    widths.SetInflate(2);
    widths.SetWidth(3);
    local.SetBkgByLocalParameter(widths);
    local.SetMode(BackgroundParameter::BKGMODE_LOCAL_DOT_RING);
    local.InitSpottingInfoList(list);
    EXPECT_EQ(info->GetLocalInflateWidth(), 2) << "Inflate first";
    EXPECT_EQ(info->GetLocalBkgWidth(), 3) << "Width second";
    local.SetMode(BackgroundParameter::BKGMODE_LOCAL_GRID_RING);
    local.InitSpottingInfoList(list);
    EXPECT_EQ(info->GetLocalRingWidth(), 3);
    local.SetMode(BackgroundParameter::BKGMODE_NON_SPOT);
    local.InitSpottingInfoList(list);
    // The ring width was 3 after the grid ring mode, so the call must reset it to -1 rather than
    // leave it alone.
    EXPECT_EQ(info->GetLocalRingWidth(), -1);
    EXPECT_EQ(info->GetLocalInflateWidth(), 2);

    ReferenceParameter ref;
    EXPECT_EQ(ref.GetMode(), ReferenceParameter::REFMODE_GLOBAL_DOTS);
    EXPECT_TRUE(ref.UseReferenceDotsParameter());
    // As long as no reference is set the getter gives 1e100, although the stored Integral is 0 in
    // the table. The flag decides, not the number.
    EXPECT_EQ(ref.GetGlobalReference(), 1e100);
    EXPECT_EQ(ref.GetGlobalBackground(), 0.0);
    EXPECT_FALSE(ref.IsDetermed());
    ref.SetGlobalReference(5);
    EXPECT_EQ(ref.GetGlobalReferenceMinusBkg(), 5) << "without a background the reference";
    ref.SetGlobalBackground(2);
    // 5 - 2 = 3, now that both the reference and the background are set.
    EXPECT_EQ(ref.GetGlobalReferenceMinusBkg(), 3);
    EXPECT_TRUE(ref.IsDetermed());
    // Clears one flag only: the reference reads as not set again, while the background keeps its
    // flag.
    ref.ClearFlags(ReferenceParameter::FLAG_REFERENCE);
    EXPECT_EQ(ref.GetGlobalReference(), 1e100);
    EXPECT_TRUE(ref.HasAllFlags(ReferenceParameter::FLAG_BACKGROUND));
    ASSERT_NE(ref.data(), nullptr);

    QualityParameter quality;
    // The step before a read takes MeanMode from the constructor's 1 to 0, so a read starts from
    // another value than the default in the table.
    quality.BeforeRegistrateRead();
    EXPECT_EQ(quality.GetRepetitionParameter().GetMeanMode(), 0);

    ReportParameter report;
    report.SetOptions(0x0103);
    EXPECT_TRUE(report.HasOptions(ReportParameter::OPTION_ORIENTATION_ORDER));
    // 0x0103 without the bits of 0x00FF leaves 0x0100.
    report.ClearOptions(0x00FF);
    EXPECT_EQ(report.GetOptions(), 0x0100);
    // The cast picks the constructor that takes a plain Parameter, the way a holder hands over a
    // member whose type it knows.
    ReportParameter shared(static_cast<const Parameter&>(report));
    EXPECT_EQ(shared.SharedData(), report.SharedData()) << "made from a plain parameter it shares";
}

// ------------------------------------------------------------ older forms

TEST(ArraySettings, OldReferenceThresholdAndReportItems)
{
    // The old threshold item of the reference settings, and the old report
    // item and "Options" position, in hand-made files; "Excluded" reads as 0
    // when the file lacks it.
    TempDir dir;
    // The lower level becomes 1 minus the old threshold, held between 0 and 1: 0.25 gives 0.75,
    // 1.5 would give -0.5 and becomes 0, -1 would give 2 and becomes 1.
    const struct
    {
        double threshold;
        double lower;
    } thresholds[] = {{0.25, 0.75}, {1.5, 0}, {-1, 1}};
    for (const auto& t : thresholds) {
        ByteBuilder b;
        b.Header();
        b.Open(7, XLT_LIST);
        ByteBuilder mode, upper, value;
        mode.U16(3);
        upper.F64(0.4);
        value.F64(t.threshold);
        // The order of the entries matters: the upper level 0.4 at tag 23 comes first, so the old
        // threshold at tag 20 has to set it back to 0.
        b.Entry(10, XLT_SHORT, mode).Entry(23, XLT_DOUBLE, upper).Entry(20, XLT_DOUBLE, value);
        b.End();
        b.Close();
        b.End();
        WriteBytes(dir / "ref.bin", b.Bytes());
        ReferenceParameter ref;
        ASSERT_EQ(
            ReadBinary(dir / "ref.bin", [&](XLoadList* l, short m) { ref.Registrate(7, l, m); }),
            XERR_NONE);
        EXPECT_EQ(ref.GetMode(), ReferenceParameter::REFMODE_DATA_RANGE);
        EXPECT_EQ(ref.GetDataRangeParameter().GetUpperLevel(), 0) << "the threshold after it wins";
        // Compares with a small tolerance, as the level is a calculated value.
        EXPECT_DOUBLE_EQ(ref.GetDataRangeParameter().GetLowerLevel(), t.lower) << t.threshold;
    }

    ByteBuilder b;
    b.Header();
    ByteBuilder old, options;
    old.U16(0x0103);
    options.U16(0x0044);
    // The old item at tag 10 stands before the list of the report settings and the options at tag
    // 30 after it, both outside the list, which is itself empty.
    b.Entry(10, XLT_SHORT, old);
    b.Open(32, XLT_LIST);
    b.End();
    b.Close();
    b.Entry(30, XLT_SHORT, options);
    b.End();
    WriteBytes(dir / "rep.bin", b.Bytes());
    ReportParameter report;
    // Both members get other values first, so that the results below can only come from the file.
    report.SetExcludedFlags(0x0077);
    report.SetOptions(0x0001);
    ASSERT_EQ(
        ReadBinary(dir / "rep.bin", [&](XLoadList* l, short m) { report.Registrate(32, l, m); }),
        XERR_NONE);
    // The old value 0x0103 comes back with bit 0x8000 added. The member is held as a short, so the
    // getter has to give it unsigned, or the comparison would see a negative number.
    EXPECT_EQ(report.GetExcludedFlags(), 0x8103);
    EXPECT_EQ(report.GetOptions(), 0x0044) << "the later Options entry at tag 30";

    ByteBuilder plain;
    plain.Header();
    plain.Open(32, XLT_LIST);
    plain.End();
    plain.Close();
    plain.End();
    WriteBytes(dir / "plain.bin", plain.Bytes());
    ReportParameter without;
    // Without this value the 0 expected below could simply be the default of a new set.
    without.SetExcludedFlags(0x0077);
    ASSERT_EQ(
        ReadBinary(dir / "plain.bin", [&](XLoadList* l, short m) { without.Registrate(32, l, m); }),
        XERR_NONE);
    EXPECT_EQ(without.GetExcludedFlags(), 0) << "a file without Excluded reads as 0";
}

TEST(ArraySettings, SharedKeysAreReadByOrderOfOccurrence)
{
    // Two members of one group under one key: the first entry goes to the
    // first member, the second to the second.
    TempDir dir;
    // RANGE stands directly in the settings group because the dots and lowest groups are flat and
    // have no braces of their own. The first one goes to the dots, which come earlier in the
    // collection, the second to the lowest dots. Both defaults are 2, so 0 and 1 prove that each
    // was read.
    WriteBytes(dir / "bkg.txt", "SETTINGS\n{\nMODE=9;\nRANGE=0;\nLOWESTDOTS=3;\nRANGE=1;\n}\n");
    BackgroundParameter bkg;
    ASSERT_EQ(
        ReadText(dir / "bkg.txt", [&](TLoadList* l, int a) { bkg.TRegistrate("Settings", l, a); }),
        XERR_NONE);
    EXPECT_EQ(bkg.GetMode(), BackgroundParameter::BKGMODE_LOWEST_GRID_DOTS);
    EXPECT_EQ(bkg.GetBkgByDotsParameter().GetRange(), 0);
    EXPECT_EQ(bkg.GetBkgByLowestParameter().GetRange(), 1);
    EXPECT_EQ(bkg.GetBkgByLowestParameter().GetLowestDots(), 3);

    WriteBytes(dir / "ref.txt",
               "SETTINGS{EXCLUDEBAD=1;MEANMODE=1;EXCLUDEBAD=0;MEANMODE=0;MARKMODE=1;}");
    ReferenceParameter ref;
    auto dots = ref.GetReferenceDotsParameter();
    // ExcludeBad of the reference dots is false by default; set to true first, it shows that the
    // second EXCLUDEBAD=0 really arrives there.
    dots.SetExcludeBad(true);
    ref.SetReferenceDotsParameter(dots);
    ASSERT_EQ(
        ReadText(dir / "ref.txt", [&](TLoadList* l, int a) { ref.TRegistrate("Settings", l, a); }),
        XERR_NONE);
    // The data range comes before the reference dots in the collection and so takes the first
    // EXCLUDEBAD and the first MEANMODE.
    EXPECT_TRUE(ref.GetDataRangeParameter().GetExcludeBad());
    EXPECT_EQ(ref.GetDataRangeParameter().GetMeanMode(), 1);
    EXPECT_FALSE(ref.GetReferenceDotsParameter().GetExcludeBad());
    EXPECT_EQ(ref.GetReferenceDotsParameter().GetMarkMode(), 1);
}

TEST(ArraySettings, BackgroundRegionsOfTemplatesAndFiles)
{
    // A template's "Region" groups become regions (one that fails to read
    // adds none); regions and their list's font survive an evaluation file;
    // the list is shared by every copy of the settings.
    TempDir dir;
    WriteBytes(dir / "t.txt", "SETTINGS{MODE=3;BYREGIONSVALUEMODE=1;"
                              "REGION{LEFT=10;TOP=20;RIGHT=49;BOTTOM=39;}"
                              "REGION{LEFT=5;TOP=5;RIGHT=15;BOTTOM=25;}}");
    BackgroundParameter bkg;
    ASSERT_EQ(
        ReadText(dir / "t.txt", [&](TLoadList* l, int a) { bkg.TRegistrate("Settings", l, a); }),
        XERR_NONE);
    Regions regions = bkg.GetBkgByRegionsParameter();
    ASSERT_EQ(regions.GetRegionCount(), 2);
    EXPECT_EQ(regions.GetValueMode(), 1);
    EXPECT_EQ(regions.GetRegionList()[0]->GetBounds(false),
              SV::T_RECTANGLE<int32_t>(10, 20, 49, 39));
    // The text breaks off inside the number of RIGHT. The read reports the end of the file, and
    // the half-read region must not appear in the list.
    WriteBytes(dir / "cut.txt", "SETTINGS{MODE=3;REGION{LEFT=10;TOP=20;RIGHT=4");
    BackgroundParameter cut;
    EXPECT_EQ(
        ReadText(dir / "cut.txt", [&](TLoadList* l, int a) { cut.TRegistrate("Settings", l, a); }),
        XERR_EOF);
    EXPECT_EQ(cut.GetBkgByRegionsParameter().GetRegionCount(), 0);

    BackgroundParameter copy(bkg);
    // Selects the second region through bkg and counts it through copy, which was made before the
    // selection.
    bkg.GetBkgByRegionsParameter().GetRegionList()[1]->SetSelected(true);
    EXPECT_EQ(copy.GetBkgByRegionsParameter().GetRegionSelCount(), 1) << "copies share the regions";

    // The binary format of evaluation files stores the regions, unlike the text format written in
    // RoundTrip.
    ASSERT_EQ(WriteBinary(dir / "r.bin", [&](XLoadList* l, short m) { bkg.Registrate(6, l, m); }),
              XERR_NONE);
    BackgroundParameter back;
    ASSERT_EQ(ReadBinary(dir / "r.bin", [&](XLoadList* l, short m) { back.Registrate(6, l, m); }),
              XERR_NONE);
    ASSERT_EQ(back.GetBkgByRegionsParameter().GetRegionCount(), 2);
    EXPECT_EQ(back.GetBkgByRegionsParameter().GetRegionList()[1]->GetBounds(false),
              SV::T_RECTANGLE<int32_t>(5, 5, 15, 25));
    // Reads the same file again into settings that already hold its two regions; if the read
    // appended, there would be four.
    ASSERT_EQ(ReadBinary(dir / "r.bin", [&](XLoadList* l, short m) { back.Registrate(6, l, m); }),
              XERR_NONE);
    EXPECT_EQ(back.GetBkgByRegionsParameter().GetRegionCount(), 2)
        << "a region list read replaces the present one";
}

} // namespace VEXA_UNITY_ID
} // namespace
