/*
 * Checks how evaluation files behave when programs with different studies share them. A Program
 * bundles one study, one extension with a single part, and the evaluation that ties them together;
 * Save and Read pass that evaluation through an XLoader. The tests write a file with one Program
 * and read it with a fresh one, so a value found there can only come from the file. Blocks of a
 * foreign study survive a save only if the earlier file is handed to Save as the old file.
 */
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/version.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {
namespace VEXA_UNITY_ID {

// Falls back to /tmp when HOME is not set, as a std::string must not be made from a null pointer.
std::string Home()
{
    const char* home = std::getenv("HOME");
    return home ? home : "/tmp";
}

// Always claims to have data, so a part whose value is still 0 counts as filled too. The same two
// tags serve for writing and reading.
struct ValuePart : XDocData
{
    using XDocData::XDocData;
    void* GetData() override { return this; }
    bool HasData() const override { return true; }
    int32_t value = 0;
    SV::String text;
    void Registrate(XLoadList* list, short, void*) override
    {
        list->Registrate(1, &value);
        list->Registrate(2, &text);
    }
};

// An extension keeping one part under its XId.
struct PartExtension : XAppExtension
{
    explicit PartExtension(short xid) : XAppExtension(DynamicLibrary(), "", "Part"), m_xid(xid)
    {
        AddUniqueXID(xid);
    }
    short XId() const override { return m_xid; }
    XDocData* NewDocData(short xid, XData* data) override { return new ValuePart(this, data, xid); }
    short m_xid;
};

// Uses one number as unique id, family id and load tag, so the tests can look for a study's entry
// and for its block in the file by the same value. The caller owns the result.
Study* MakeStudy(uint16_t id, const char* name)
{
    auto* s = new Study();
    s->SetUniqueId(id);
    s->SetFamilyId(id);
    s->SetLoadTag(short(id));
    s->SetName(SV::String(name));
    s->SetVersionLong(0x30000);
    return s;
}

// One program: one study and one extension with its part.
struct Program
{
    Program(uint16_t studyId, const char* name, short xid)
        : study(MakeStudy(studyId, name)), extension(new PartExtension(xid))
    {
        docs.Append(extension);
        data.SetExtensionLists(&docs, nullptr, nullptr);
        data.SetActiveStudy(study.get());
    }
    ValuePart* Part() { return static_cast<ValuePart*>(data.GetDocData(extension->m_xid)); }
    // The program's own study becomes the current one before reading.
    XERROR Read(const std::string& path)
    {
        // Save does not do this; a Program that only saves works with the active study set in the
        // constructor.
        data.GetStudyInfo().SetCurrentStudy(study.get());
        XLoader r(path.c_str(), XLOAD_LOAD);
        return r.Read(&data);
    }
    XERROR Save(const std::string& path, const std::string& old = std::string())
    {
        // Adds the program's own entry only if the record lacks it, so saving twice gives no
        // duplicate. After reading another program's file, the entry read stays beside the new
        // one.
        if (!data.GetStudyInfo().SearchByStudyId(study->GetUniqueId(), study->GetFamilyId())) {
            auto* entry = new StudyInfo(*study);
            data.GetStudyInfo().AddEntry(entry);
            data.GetStudyInfo().SetActiveStudy(entry);
        }
        XLoader w(path.c_str(), XLOAD_SAVE);
        if (!old.empty() && w.SetOldFile(SV::String(old.c_str())) != XERR_NONE) return XERR_OPEN;
        XERROR e = w.Write(&data);
        // Closes the file even after a failed write. The write error is returned first, and an
        // error of Close counts only when the write went well.
        XERROR c = XERROR(w.Close());
        return e != XERR_NONE ? e : c;
    }
    // Declared before data and so destroyed after it, since data is given a plain pointer to this
    // study.
    std::unique_ptr<Study> study;
    PartExtension* extension;
    XAppExtList docs;
    XData data;
};

// A file written by one study and saved again by a program that knows only
// another study keeps the first study's block, which reads back intact.
TEST(EvaluationFile, UnknownStudyBlockSurvivesAnotherProgramsSave)
{
    std::string first = Home() + "/first.eva", second = Home() + "/second.eva";
    {
        Program a(3000, "1D Evaluation", 20);
        a.data.ChangeDescription(SV::String("gel 7"));
        a.extension->CreateMissingDocData(a.data);
        a.Part()->value = 1234;
        a.Part()->text = SV::String("lane data");
        ASSERT_EQ(a.Save(first), XERR_NONE);
    }
    {
        Program b(5100, "2D Densitometry", 30);
        ASSERT_EQ(b.Read(first), XERR_NONE);
        EXPECT_FALSE(b.data.IsLoaded()) << "no block of its own study";
        EXPECT_EQ(b.data.GetDescription(), "gel 7");
        // The foreign study is known by its entry although its block was not loaded.
        ASSERT_EQ(b.data.GetStudyInfo().size(), 1u);
        b.extension->CreateMissingDocData(b.data);
        b.Part()->value = 55;
        // The old file is the source of the block of study 3000, which this program never loaded.
        ASSERT_EQ(b.Save(second, first), XERR_NONE);
    }
    Program a(3000, "1D Evaluation", 20);
    ASSERT_EQ(a.Read(second), XERR_NONE);
    EXPECT_TRUE(a.data.IsLoaded());
    ASSERT_NE(a.Part(), nullptr);
    EXPECT_EQ(a.Part()->value, 1234);
    EXPECT_EQ(a.Part()->text, "lane data");
    EXPECT_EQ(a.data.GetStudyInfo().size(), 2u) << "both studies are recorded";
    EXPECT_NE(a.data.GetStudyInfo().SearchByStudyId(5100, 5100), nullptr);

    Program b(5100, "2D Densitometry", 30);
    ASSERT_EQ(b.Read(second), XERR_NONE);
    EXPECT_TRUE(b.data.IsLoaded());
    EXPECT_EQ(b.Part()->value, 55);
}

// A file of two studies in which the block of the study read is gone (its
// tag changed to the other study's) is bad data, not an evaluation without
// data of that study.
TEST(EvaluationFile, AStudyTheFileNamesWithoutItsBlockIsRefused)
{
    std::string first = Home() + "/named-first.eva", second = Home() + "/named-second.eva";
    {
        Program a(3000, "1D Evaluation", 20);
        a.extension->CreateMissingDocData(a.data);
        ASSERT_EQ(a.Save(first), XERR_NONE);
        Program b(5100, "2D Densitometry", 30);
        ASSERT_EQ(b.Read(first), XERR_NONE);
        b.extension->CreateMissingDocData(b.data);
        ASSERT_EQ(b.Save(second, first), XERR_NONE);
    }
    std::string bytes;
    {
        // The inner scope closes the file before it is written again below.
        std::ifstream in(second, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The top-level blocks: the information block, then those of the studies.
    size_t at = 12;
    const auto u32 = [&](size_t p) {
        // Low byte first. The casts to uint8_t keep bytes above 0x7F from turning negative where
        // char is signed.
        return uint32_t(uint8_t(bytes[p])) | uint32_t(uint8_t(bytes[p + 1])) << 8 |
               uint32_t(uint8_t(bytes[p + 2])) << 16 | uint32_t(uint8_t(bytes[p + 3])) << 24;
    };
    // Tag 3000 is 0x0BB8, so the loop stops at an entry starting with the bytes B8 0B.
    while (at + 12 <= bytes.size() &&
           !(uint8_t(bytes[at]) == (3000 & 0xFF) && uint8_t(bytes[at + 1]) == (3000 >> 8)))
        at += u32(at + 4);
    // Fails if the walk ran to the end without finding the block, before anything is overwritten.
    ASSERT_LT(at + 12, bytes.size());
    // Only the tag changes, to EC 13 for 5100. The sizes stay right, so the file is refused for
    // the absent block and not for a broken layout.
    bytes[at] = char(5100 & 0xFF);
    bytes[at + 1] = char(5100 >> 8);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is read.
    std::ofstream(second, std::ios::binary | std::ios::trunc) << bytes;
    Program a(3000, "1D Evaluation", 20);
    EXPECT_EQ(a.Read(second), XERR_BADDATA);
}

// Without an old file nothing of other studies can be kept: only the
// current study's entry is written.
TEST(EvaluationFile, WithoutOldFileOnlyTheCurrentEntry)
{
    std::string path = Home() + "/plain.eva";
    Program a(3000, "1D Evaluation", 20);
    auto* other = new StudyInfo();
    other->SetUniqueId(5100);
    other->SetFamilyId(5100);
    other->SetLoadTag(5100);
    a.data.GetStudyInfo().AddEntry(other);
    // Save adds the entry of study 3000 next to that of 5100, so two are in memory and just one
    // may reach the file.
    ASSERT_EQ(a.Save(path), XERR_NONE);
    Program r(3000, "1D Evaluation", 20);
    ASSERT_EQ(r.Read(path), XERR_NONE);
    EXPECT_EQ(r.data.GetStudyInfo().size(), 1u);
    EXPECT_EQ(r.data.GetStudyInfo().GetCurrentUniqueId(), 3000);
    EXPECT_EQ(r.data.GetSoftwareVersionLong(), XVersion::SoftwareVersionLong());
}

} // namespace VEXA_UNITY_ID
} // namespace
