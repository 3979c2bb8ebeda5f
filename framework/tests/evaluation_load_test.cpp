#include "base/persist/file_io.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "framework/data/study.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_app_ext_list.h"
#include "framework/extension/x_app_extension.h"
#include "platform/sv/dialog_test_hook.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

std::string TestPath(const char* name)
{
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "/tmp") + "/" + name;
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct CountPart : XDocData
{
    using XDocData::XDocData;
    void* GetData() override { return this; }
    bool HasData() const override { return true; }
    int32_t value = 0;
    int32_t inner = 0;
    bool reset = false;
    void Registrate(XLoadList* list, short, void*) override
    {
        list->Registrate(1, &value);
        list->Registrate(2, XLoadList::RegisterLink(
                                [this](XLoadList* l, short, void*) { l->Registrate(1, &inner); }));
    }
    void ResetData() override { reset = true; }
};

struct CountExtension : XAppExtension
{
    CountExtension() : XAppExtension(DynamicLibrary(), "", "Count") { AddUniqueXID(7); }
    short XId() const override { return 7; }
    XDocData* NewDocData(short xid, XData* data) override { return new CountPart(this, data, xid); }
};

// An evaluation of study 40 with one part under XId 7.
struct Evaluation
{
    Evaluation()
    {
        study.SetUniqueId(40);
        study.SetFamilyId(40);
        study.SetLoadTag(40);
        study.SetName(SV::String("Counting"));
        docs.Append(extension);
        data.SetExtensionLists(&docs, nullptr, nullptr);
        data.SetActiveStudy(&study);
        data.GetStudyInfo().SetCurrentStudy(&study);
    }
    CountPart* Part() { return static_cast<CountPart*>(data.GetDocData(7)); }
    XERROR Save(const std::string& path)
    {
        if (!data.GetStudyInfo().SearchByStudyId(40, 40)) {
            auto* entry = new StudyInfo(study);
            data.GetStudyInfo().AddEntry(entry);
            data.GetStudyInfo().SetActiveStudy(entry);
        }
        XLoader w(path.c_str(), XLOAD_SAVE);
        XERROR e = w.Write(&data);
        XERROR c = XERROR(w.Close());
        return e != XERR_NONE ? e : c;
    }
    Study study;
    CountExtension* extension = new CountExtension;
    XAppExtList docs;
    XData data;
};

// The offset of the entry the tags lead to, level by level from the top
// of the file; npos when there is none.
size_t EntryAt(const std::string& bytes, std::initializer_list<uint16_t> path)
{
    const auto u16 = [&](size_t at) {
        return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
    };
    const auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    size_t pos = 12, end = bytes.size();
    for (auto want = path.begin(); want != path.end();) {
        if (pos + 12 > end || u16(pos + 2) == XLT_END || u32(pos + 4) < 12)
            return std::string::npos;
        if (u16(pos) != *want) {
            pos += u32(pos + 4);
            continue;
        }
        if (++want == path.end()) return pos;
        end = pos + u32(pos + 4);
        pos += 12;
    }
    return std::string::npos;
}

std::string SavedEvaluation(const char* name)
{
    std::string path = TestPath(name);
    Evaluation e;
    e.data.ChangeDescription(SV::String("well plate 3"));
    e.data.SetRawDataName(SV::String("/lab/plate3.tif"));
    e.data.AddDocData(e.extension->NewDocData(7, &e.data));
    e.Part()->value = 1234;
    e.Part()->inner = 56;
    EXPECT_EQ(e.Save(path), XERR_NONE);
    return path;
}

// The information block and the study block come back from a real file,
// each by its own reader.
TEST(EvaluationLoad, InfoAndStudyBlockRoundTrip)
{
    std::string path = SavedEvaluation("round.vxe");

    Evaluation info;
    ASSERT_EQ(info.data.LoadInfo(SV::String(path.c_str())), XERR_NONE);
    EXPECT_STREQ(info.data.GetDescription().GetStr(), "well plate 3");
    EXPECT_STREQ(info.data.GetRawDataName().GetStr(), "/lab/plate3.tif");
    ASSERT_NE(info.data.GetStudyInfo().GetActiveStudy(), nullptr);
    EXPECT_EQ(info.data.GetStudyInfo().GetActiveStudy()->GetUniqueId(), 40);
    EXPECT_EQ(info.data.GetDocData(7), nullptr); // the study block is not read here

    Evaluation block;
    ASSERT_EQ(block.data.LoadData(SV::String(path.c_str()), 40), XERR_NONE);
    EXPECT_STREQ(block.data.GetFullName().GetStr(), path.c_str());
    EXPECT_TRUE(block.data.IsLoaded());
    ASSERT_NE(block.Part(), nullptr);
    EXPECT_EQ(block.Part()->value, 1234);
    EXPECT_STREQ(block.data.GetDescription().GetStr(), ""); // only the study block

    Evaluation other;
    ASSERT_EQ(other.data.LoadData(SV::String(path.c_str()), 41), XERR_NONE);
    EXPECT_FALSE(other.data.IsLoaded());
}

// A damaged or cut file is refused with an error by both readers and is
// left as it was; a missing file gives the access error.
TEST(EvaluationLoad, DamagedFileRefusedAndLeftIntact)
{
    std::string good = Bytes(SavedEvaluation("good.vxe"));
    ASSERT_GT(good.size(), 40u);
    std::string badMark = good;
    badMark[0] = 'X';
    std::string bigEntry = good;
    bigEntry[12 + 4] = char(0xFF); // size of the first entry far past the end
    bigEntry[12 + 7] = char(0x7F);
    const std::string cases[] = {good.substr(0, 6), good.substr(0, 20),
                                 good.substr(0, good.size() - 3), badMark, bigEntry};
    std::string path = TestPath("damaged.vxe");
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        WriteBytes(path, bytes);
        Evaluation e;
        EXPECT_NE(e.data.LoadInfo(SV::String(path.c_str())), XERR_NONE);
        EXPECT_NE(e.data.LoadData(SV::String(path.c_str()), 40), XERR_NONE);
        EXPECT_EQ(Bytes(path), bytes);
    }
    Evaluation e;
    SV::String missing(TestPath("missing.vxe").c_str());
    XERROR access = accessFile(missing, XFILE_READ);
    EXPECT_NE(access, XERR_NONE);
    EXPECT_EQ(e.data.LoadInfo(missing), access);
    EXPECT_EQ(e.data.LoadData(missing, 40), access);
}

// A locked evaluation file cannot be written by a second opener until it is
// unlocked; new data and an unlocked evaluation open nothing.
TEST(EvaluationLoad, LockRefusesSecondWriter)
{
    std::string path = SavedEvaluation("locked.vxe");
    std::string before = Bytes(path);
    SV::String name(path.c_str());

    Evaluation first;
    first.data.SetFullName(name);
    EXPECT_EQ(first.data.UnlockDataFile(), XERR_FAILED); // no lock, access not 1
    EXPECT_EQ(first.data.LockDataFile(0), XERR_NONE);    // new data: nothing opened
    EXPECT_EQ(first.data.GetFileAccess(), 0);
    first.data.ClearNew();
    ASSERT_EQ(first.data.LockDataFile(0x203), XERR_NONE);
    EXPECT_EQ(first.data.GetFileAccess(), 0x203);

    Evaluation second;
    second.data.SetFullName(name);
    second.data.ClearNew();
    EXPECT_NE(second.data.LockDataFile(XFILE_READ | XFILE_WRITE | XFILE_DENYWRITE), XERR_NONE);
    EXPECT_LT(openFile(name, XFILE_READ | XFILE_WRITE), 0);
    EXPECT_NE(second.Save(path), XERR_NONE);
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(second.data.LoadInfo(name), XERR_NONE); // reading stays allowed

    EXPECT_EQ(first.data.UnlockDataFile(), XERR_NONE);
    EXPECT_EQ(second.data.LockDataFile(XFILE_READ | XFILE_WRITE | XFILE_DENYWRITE), XERR_NONE);
    EXPECT_EQ(first.data.LockDataFile(1), XERR_NONE);
    EXPECT_EQ(first.data.UnlockDataFile(), XERR_NONE); // access 1: unlocked by choice
}

// An old file marked as a one-dimensional evaluation gets that study entry,
// active; a file already recording it gets no second one.
TEST(EvaluationLoad, OneDimensionalMarkerAddsActiveEntry)
{
    std::string path = TestPath("oned.vxe");
    {
        Evaluation e;
        e.data.ChangeDescription(SV::String("lane scan"));
        XLoader w(path.c_str(), XLOAD_SAVE);
        ASSERT_EQ(w.Write(XLoadList::RegisterLink([&](XLoadList* list, short access, void*) {
                              e.data.Registrate(list, access, nullptr);
                              list->Registrate(
                                  3000, XLoadList::RegisterLink([](XLoadList* l, short, void*) {
                                      static int32_t v = 1;
                                      l->Registrate(1, &v);
                                  }));
                          }),
                          nullptr),
                  XERR_NONE);
        ASSERT_EQ(w.Close(), XERR_NONE);
    }
    Evaluation e;
    ASSERT_EQ(e.data.LoadInfo(SV::String(path.c_str())), XERR_NONE);
    const StudyInfo* active = e.data.GetStudyInfo().GetActiveStudy();
    ASSERT_NE(active, nullptr);
    EXPECT_STREQ(active->GetName().GetStr(), "1D Evaluation");
    EXPECT_EQ(active->GetUniqueId(), 3000);
    EXPECT_EQ(active->GetLoadTag(), 3000);
    EXPECT_EQ(active->GetVersionLong(), 0x10000);
    size_t count = e.data.GetStudyInfo().size();
    ASSERT_EQ(e.data.LoadInfo(SV::String(path.c_str())), XERR_NONE);
    EXPECT_EQ(e.data.GetStudyInfo().size(), count);
}

// Resetting empties the study record, makes a GxP evaluation new data and
// resets every part.
TEST(EvaluationLoad, ResetData)
{
    Evaluation e;
    e.data.AddDocData(e.extension->NewDocData(7, &e.data));
    auto* entry = new StudyInfo(e.study);
    entry->SetFlags(0x7);
    e.data.GetStudyInfo().AddEntry(entry);
    e.data.GetStudyInfo().SetActiveStudy(entry);
    e.data.ClearNew();
    e.data.ResetData();
    EXPECT_TRUE(e.data.IsNewData());
    EXPECT_EQ(e.data.GetStudyInfo().size(), 0u);
    EXPECT_TRUE(e.Part()->reset);
}

// Each evaluation of the application owns the name of a temporary copy in
// the user's private folder; no empty file stands under it (a crash must not
// leave an empty copy behind), and the copy goes with the evaluation.
TEST(EvaluationLoad, TemporaryFilePrivateAndRemoved)
{
    std::string firstName;
    {
        XData first(nullptr, 3, true);
        XData second(nullptr, 1, false);
        firstName = first.GetTempName().GetStr();
        ASSERT_FALSE(firstName.empty());
        EXPECT_NE(firstName, second.GetTempName().GetStr());
        struct stat st;
        EXPECT_NE(stat(firstName.c_str(), &st), 0) << "no copy before the first autosave";
        std::string folder = firstName.substr(0, firstName.rfind('/'));
        ASSERT_EQ(stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_NE(firstName.find("vexa"), std::string::npos);

        EXPECT_TRUE(first.IsNewData());
        EXPECT_TRUE(first.IsNewMaster());
        EXPECT_STREQ(first.GetFullName().GetStr(), "\\noname");
        EXPECT_EQ(first.GetChannelCount(), 3);
        EXPECT_FALSE(second.IsNewMaster());
        EXPECT_STREQ(second.GetFullName().GetStr(), "");
        EXPECT_EQ(second.LockDataFile(0), XERR_NONE); // new data opens nothing
        std::ofstream(firstName) << "copy";
    }
    struct stat st;
    EXPECT_NE(stat(firstName.c_str(), &st), 0);
    EXPECT_TRUE(XData().GetTempName().IsEmpty());
}

// Unknown entries of the study block warn once that data was ignored,
// except the tags known to be obsolete; tag 43 counts only for study 5500.
TEST(EvaluationLoad, IgnoredEntriesWarnOnce)
{
    struct Case
    {
        int tag;
        uint16_t study;
        bool warns;
    } cases[] = {{55, 40, true},   {700, 40, true},   {701, 40, false}, {999, 40, false},
                 {1000, 40, true}, {1703, 40, false}, {43, 40, false},  {43, 5500, true}};
    std::string path = TestPath("unknown.vxe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        {
            XLoader w(path.c_str(), XLOAD_SAVE);
            ASSERT_EQ(w.Write(XLoadList::RegisterLink([&](XLoadList* list, short, void*) {
                                  list->Registrate(
                                      40, XLoadList::RegisterLink([&](XLoadList* l, short, void*) {
                                          static int32_t v = 5;
                                          l->Registrate(c.tag, &v);
                                          l->Registrate(c.tag, &v);
                                      }));
                              }),
                              nullptr),
                      XERR_NONE);
            ASSERT_EQ(w.Close(), XERR_NONE);
        }
        Evaluation e;
        auto* entry = new StudyInfo(e.study);
        entry->SetUniqueId(c.study);
        e.data.GetStudyInfo().AddEntry(entry);
        e.data.GetStudyInfo().SetActiveStudy(entry);
        e.data.GetStudyInfo().SetCurrentStudy(&e.study);
        std::vector<std::string> shown;
        SV::DialogTestHook::Answers answers;
        answers.OnMessage([&](const SV::MessageInfo& m) {
            shown.push_back(m.aText.GetStr());
            return short(SV::RET_OK);
        });
        XLoader r(path.c_str(), XLOAD_LOAD);
        EXPECT_EQ(r.Read(&e.data), XERR_NONE);
        EXPECT_TRUE(e.data.IsLoaded());
        ASSERT_EQ(shown.size(), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_NE(shown[0].find("unknown.vxe"), std::string::npos) << shown[0];
        }
    }
}

// A tag changed anywhere in a part leaves data no field reads: the reader
// warns, as for an unknown part, that they are lost with the next save (a
// part under tag 0xFFFF too, which is no notification). A block of no study
// of the evaluation in place of its own is bad data.
TEST(EvaluationLoad, DataNoFieldTakesWarnAndABlockOfNoStudyIsRefused)
{
    const std::string good = Bytes(SavedEvaluation("placed.vxe"));
    struct Case
    {
        const char* what;
        std::initializer_list<uint16_t> path;
        uint16_t tag;
        XERROR error;
        bool warns;
        int32_t value;
        int32_t inner;
    } cases[] = {
        {"nothing changed", {40}, 40, XERR_NONE, false, 1234, 56},
        {"a part's nested list", {40, 7, 2}, 0x1234, XERR_NONE, true, 1234, 0},
        {"a field of the nested list", {40, 7, 2, 1}, 702, XERR_NONE, true, 1234, 0},
        {"the part under 0xFFFF", {40, 7}, 0xFFFF, XERR_NONE, true, 0, 0},
        {"the part's field under 0xFFFF", {40, 7, 1}, 0xFFFF, XERR_NONE, true, 0, 56},
        {"the study block of another study", {40}, 41, XERR_BADDATA, false, 0, 0},
    };
    const std::string path = TestPath("placed-damaged.vxe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        const size_t at = EntryAt(bytes, c.path);
        ASSERT_NE(at, std::string::npos);
        bytes[at] = char(c.tag & 0xFF);
        bytes[at + 1] = char(c.tag >> 8);
        WriteBytes(path, bytes);
        Evaluation e;
        std::vector<std::string> shown;
        SV::DialogTestHook::Answers answers;
        answers.OnMessage([&](const SV::MessageInfo& m) {
            shown.push_back(m.aText.GetStr());
            return short(SV::RET_OK);
        });
        XLoader r(path.c_str(), XLOAD_LOAD);
        EXPECT_EQ(r.Read(&e.data), c.error);
        ASSERT_EQ(shown.size(), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_EQ(shown[0].rfind("Some data in evaluation ", 0), 0u) << shown[0];
            EXPECT_NE(shown[0].find("placed-damaged.vxe"), std::string::npos) << shown[0];
        }
        EXPECT_EQ(e.Part() ? e.Part()->value : 0, c.value);
        EXPECT_EQ(e.Part() ? e.Part()->inner : 0, c.inner);
    }
}

// Closing all parts keeps the master part and the active study entry unless
// the master goes too; a master part cannot be closed on its own.
TEST(EvaluationLoad, CloseAllKeepsOrDropsMaster)
{
    for (bool withMaster : {false, true}) {
        SCOPED_TRACE(withMaster);
        Evaluation e;
        e.data.AddDocData(new CountPart(e.extension, &e.data, 7));
        e.data.SetMasterId(7);
        auto* other = new CountPart(e.extension, &e.data, 8);
        e.data.AddDocData(other);
        e.data.AddDocData(new CountPart(e.extension, &e.data, 9));
        for (uint16_t id : {40, 41}) {
            auto* entry = new StudyInfo(e.study);
            entry->SetUniqueId(id);
            entry->SetLoadTag(short(id));
            e.data.GetStudyInfo().AddEntry(entry);
        }
        e.data.GetStudyInfo().SetActiveStudy(e.data.GetStudyInfo().SearchByStudyId(41, 40));
        EXPECT_FALSE(e.data.Close(e.data.GetDocData(7)));
        EXPECT_TRUE(e.data.Close(other));
        EXPECT_FALSE(e.data.HasDocData(8));

        e.data.CloseAll(withMaster);
        EXPECT_FALSE(e.data.HasDocData(9));
        EXPECT_EQ(e.data.HasDocData(7), !withMaster);
        if (!withMaster) {
            ASSERT_EQ(e.data.GetStudyInfo().size(), 1u);
            ASSERT_NE(e.data.GetStudyInfo().GetActiveStudy(), nullptr);
            EXPECT_EQ(e.data.GetStudyInfo().GetActiveStudy()->GetUniqueId(), 41);
        }
    }
}

// A part that looks for the other parts while it goes, as parts do that
// detach themselves from the image part.
struct LookingPart : CountPart
{
    LookingPart(XAppExtension* e, XData* d, short xid, std::vector<std::string>& seen)
        : CountPart(e, d, xid), m_seen(seen)
    {
    }
    ~LookingPart() override
    {
        std::string found;
        for (short xid : {7, 8, 9})
            if (XDocData* p = GetXData()->GetDocData(xid)) found += std::to_string(p->XId());
        m_seen.push_back(std::to_string(XId()) + ":" + found);
    }
    std::vector<std::string>& m_seen;
};

// Regression: parts closed earlier stayed in the list while the later ones
// went, and a later part's look-up read the freed ones.
TEST(EvaluationLoad, APartGoingFindsOnlyThePartsStillThere)
{
    for (bool withMaster : {false, true}) {
        SCOPED_TRACE(withMaster);
        std::vector<std::string> seen;
        {
            Evaluation e;
            e.data.AddDocData(new LookingPart(e.extension, &e.data, 7, seen));
            e.data.SetMasterId(7);
            e.data.AddDocData(new LookingPart(e.extension, &e.data, 8, seen));
            e.data.AddDocData(new LookingPart(e.extension, &e.data, 9, seen));
            e.data.CloseAll(withMaster);
            EXPECT_EQ(seen, withMaster ? (std::vector<std::string>{"8:79", "9:7", "7:"})
                                       : (std::vector<std::string>{"8:79", "9:7"}));
            seen.clear();
        }
        EXPECT_EQ(seen, withMaster ? std::vector<std::string>{} : std::vector<std::string>{"7:"});
    }
}

// Only a different description marks the evaluation changed.
TEST(EvaluationLoad, ChangeDescriptionOnlyWhenDifferent)
{
    XData data;
    EXPECT_STREQ(data.ChangeDescription(SV::String("a")).GetStr(), "");
    EXPECT_TRUE(data.IsDirty());
    data.ClearDirty();
    EXPECT_STREQ(data.ChangeDescription(SV::String("a")).GetStr(), "a");
    EXPECT_FALSE(data.IsDirty());
    EXPECT_STREQ(data.ChangeDescription(SV::String("A")).GetStr(), "a");
    EXPECT_TRUE(data.IsDirty());
    EXPECT_STREQ(data.GetDescription().GetStr(), "A");
}

// The information block written alone reads back without any study entry.
TEST(EvaluationLoad, WriteInfoLeavesOutStudies)
{
    std::string path = TestPath("info.vxe");
    Evaluation e;
    e.data.ChangeDescription(SV::String("summary"));
    auto* entry = new StudyInfo(e.study);
    e.data.GetStudyInfo().AddEntry(entry);
    e.data.GetStudyInfo().SetActiveStudy(entry);
    ASSERT_EQ(e.data.WriteInfo(SV::String(path.c_str())), XERR_NONE);

    Evaluation back;
    ASSERT_EQ(back.data.LoadInfo(SV::String(path.c_str())), XERR_NONE);
    EXPECT_STREQ(back.data.GetDescription().GetStr(), "summary");
    EXPECT_EQ(back.data.GetStudyInfo().size(), 0u);
}

} // namespace VEXA_UNITY_ID
} // namespace
