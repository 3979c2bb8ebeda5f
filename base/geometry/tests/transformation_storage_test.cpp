/*
 * Saves transformations through XLoader into a temporary file, reads them back and compares type,
 * parameter text and effect on a point. The loader asks a document for its entries through
 * Registrate; for Holder it then calls Rw, which writes on a save and builds a new object on a
 * load. RoundTrip runs both passes for one Holder. AffineOwner takes the other way and registers
 * its LinXForm as a nested object, with no callback.
 */
#include "base/geometry/transformation.h"

#include "base/geometry/tests/geometry_test_util.h"
#include "base/persist/load_data.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// A document holding one transformation as a loader link (type 14).
struct Holder : XLoadData
{
    std::unique_ptr<RTransformation> t;
    unsigned short rawType = 0; // when set, written instead of a transformation
    int result = -1;
    // No tag is needed beside the data: on a save ReadWrite puts the type word first, and on a
    // load makeTransformation reads that word to choose the class. A load replaces t, with null if
    // nothing could be built.
    void Rw(XLoader* loader, void*)
    {
        if (loader->GetAccess() == XLOAD_SAVE) {
            result = rawType ? loader->WriteWordItem(&rawType, 1) : t->ReadWrite(loader);
        } else {
            t.reset(RTransformation::makeTransformation(loader));
            result = t ? 1 : 0;
        }
    }
    void Registrate(XLoadList* l, short, void*) override
    {
        l->Registrate(1, XLoadList::LoaderLink(this, &Holder::Rw));
    }
};

using geomtest::TempFile;

std::unique_ptr<RTransformation> RoundTrip(Holder& out)
{
    const std::string path = TempFile("trafo");
    {
        XLoader w(path.c_str(), XLOAD_SAVE);
        EXPECT_EQ(w.Write(&out), XERR_NONE);
        EXPECT_EQ(w.Close(), XERR_NONE);
    }
    // Only the write is checked here. The read is judged by the caller through the returned
    // pointer, since null is the expected outcome for a bad type word.
    EXPECT_EQ(out.result, 1);
    Holder in;
    {
        XLoader r(path.c_str(), XLOAD_LOAD);
        (void)r.Read(&in);
    }
    std::filesystem::remove(path);
    return std::move(in.t);
}

TEST(RTransformationStorage, EveryKindReadsBack)
{
    LinXForm l(2, 0.5, -3, 0, 4, 1.25);
    std::unique_ptr<RTransformation> kinds[] = {
        std::make_unique<ROffsetTrafo>(SV::T_POINT<int32_t>(-70000, 12)),
        std::make_unique<ROrientationTrafo>(6),
        std::make_unique<RLinXFormTrafo>(l),
        std::make_unique<RUnityTrafo>(),
    };
    for (auto& k : kinds) {
        Holder out;
        out.t.reset(k->Clone());
        std::unique_ptr<RTransformation> back = RoundTrip(out);
        ASSERT_TRUE(back) << k->Name().GetStr();
        EXPECT_EQ(back->GetType(), k->GetType());
        EXPECT_EQ(back->GetParam(), k->GetParam());
        DPoint p(3, -4), q(3, -4);
        back->Transform(p);
        k->Transform(q);
        EXPECT_EQ(p, q);
    }
}

TEST(RTransformationStorage, UnknownTypeAndOtherAccessModes)
{
    Holder bad;
    // The word itself is written and read without trouble; the null result comes from MakeDefault,
    // which has no class for 4.
    bad.rawType = 4;
    EXPECT_FALSE(RoundTrip(bad)) << "a stored type 4 is no transformation";

    EXPECT_EQ(RTransformation::makeTransformation(nullptr), nullptr);
    ROffsetTrafo o(SV::T_POINT<int32_t>(1, 2));
    EXPECT_EQ(o.ReadWrite(nullptr), 0);
    const std::string path = TempFile("trafo-export");
    {
        // Export is neither load nor save, so ReadWrite ends at its final return 0 before a type
        // word is written.
        XLoader e(path.c_str(), XLOAD_EXPORT);
        EXPECT_EQ(o.ReadWrite(&e), 0);
        EXPECT_EQ(RUnityTrafo().ReadWrite(&e), 0);
    }
    std::filesystem::remove(path);
}

// A document owning an affine transform as a nested object.
struct AffineOwner : XLoadData
{
    LinXForm form;
    void Registrate(XLoadList* l, short, void*) override { l->Registrate(5, &form); }
};

TEST(RTransformationStorage, AffineTransformAsNestedObject)
{
    const std::string path = TempFile("linxform");
    AffineOwner out;
    // One third and 1e-300 would lose digits in a short decimal text, so the equality below holds
    // only if the full doubles are kept.
    out.form = LinXForm(1.0 / 3, -2, 1e-300, 7, 0, -1);
    out.form.ScaleBy(1, 1, false, true);
    {
        XLoader w(path.c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(&out), XERR_NONE);
        ASSERT_EQ(w.Close(), XERR_NONE);
    }
    AffineOwner in;
    {
        XLoader r(path.c_str(), XLOAD_LOAD);
        ASSERT_EQ(r.Read(&in), XERR_NONE);
    }
    EXPECT_EQ(in.form, out.form) << "coefficients are stored exactly, flags kept";
    std::filesystem::remove(path);
}

} // namespace
