// Matching of stored entries to registered fields: conversions, unknown
// tags, the notification, repeated tags, and damaged lists.
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "base/persist/tests/persist_test_util.h"
#include "platform/sv/geometry.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using Body = std::function<void(ByteBuilder&)>;
using Fields = std::function<void(XLoadList*)>;

std::string File(const Body& body, bool end = true)
{
    ByteBuilder b;
    b.Header();
    body(b);
    if (end) b.End();
    return b.Bytes();
}

// Reads a file through the fields; returns the loader's error.
XERROR ReadWith(const std::string& bytes, const Fields& fields, XWARNING* warning = nullptr,
                SV::String* warningText = nullptr)
{
    TempDir dir;
    WriteBytes(dir / "f", bytes);
    XLoader loader((dir / "f").c_str(), XLOAD_LOAD);
    XERROR e = loader.Read(XLoadList::RegisterLink([&](XLoadList* l, short, void*) { fields(l); }),
                           nullptr);
    if (warning) *warning = loader.GetLastWarning();
    if (warningText) *warningText = loader.GetWarningText();
    return e;
}

ByteBuilder P()
{
    return ByteBuilder();
}

} // namespace

TEST(LoadList, StoredTypesConvertIntoRegisteredFields)
{
    // Count-1 fields take a narrower stored type; other combinations leave the
    // field alone with outcome 1.
    short s = 0;
    int32_t l = 0, l2[2] = {11, 12};
    double d = 0;
    SV::String text;
    SV::T_RECTANGLE<int32_t> r;
    int okS = -1, okL = -1, okL2 = -1, okD = -1, okT = -1, okR = -1;
    XERROR e = ReadWith(File([](ByteBuilder& b) {
                            b.Entry(1, 2, P().U8(200));
                            b.Entry(2, 4, P().U16(0xFFFE));
                            b.Entry(3, 4, P().U16(0xFFFE));
                            b.Entry(4, 5, P().U32(5));
                            b.Entry(5, 2, P().Raw("hello"));
                            b.Entry(6, 10, P().U16(0xFFFF).U16(2).U16(3).U16(0x8000));
                        }),
                        [&](XLoadList* list) {
                            list->Registrate(1, &s, 1, &okS);
                            list->Registrate(2, &l, 1, &okL);
                            list->Registrate(3, l2, 2, &okL2);
                            list->Registrate(4, &d, 1, &okD);
                            list->Registrate(5, &text, &okT);
                            list->Registrate(6, &r, 1, &okR);
                        });
    EXPECT_EQ(e, XERR_NONE);
    EXPECT_EQ(s, 200) << "a byte is zero-extended";
    EXPECT_EQ(okS, 1);
    EXPECT_EQ(l, -2) << "a short is sign-extended";
    EXPECT_EQ(l2[0], 11) << "no conversion with count 2";
    EXPECT_EQ(okL2, 1);
    EXPECT_EQ(d, 5.0);
    EXPECT_EQ(text, "hello");
    EXPECT_EQ(okT, 1);
    EXPECT_EQ(r.Left(), -1);
    EXPECT_EQ(r.Bottom(), -32768);
}

TEST(LoadList, ShortEntryIsReadAsFarAsItGoes)
{
    // A field of four shorts meets an entry holding two: two are read, the
    // rest stay, and nothing past the entry is consumed.
    short v[4] = {9, 9, 9, 9};
    short after = 0;
    EXPECT_EQ(ReadWith(File([](ByteBuilder& b) {
                           b.Entry(1, 4, P().U16(1).U16(2));
                           b.Entry(2, 4, P().U16(77));
                       }),
                       [&](XLoadList* l) {
                           l->Registrate(1, v, 4);
                           l->Registrate(2, &after);
                       }),
              XERR_NONE);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(v[2], 9);
    EXPECT_EQ(after, 77);
}

TEST(LoadList, UnknownTagsAreCountedAndReported)
{
    // Two entries with the unregistered tag 40 leave one type-19 item of
    // count 2; with a notification the warning is 2 and its text "40".
    int notified = 0;
    int unknownCount = 0;
    bool hasUnrecognized = false;
    short known = 0;
    XWARNING warning = XWARN_NONE;
    SV::String text;
    XERROR e = ReadWith(
        File([](ByteBuilder& b) {
            b.Entry(40, 4, P().U16(1));
            b.Entry(7, 4, P().U16(3));
            b.Entry(40, 5, P().U32(2));
            b.Entry(0xFFFF, 18, P());
        }),
        [&](XLoadList* l) {
            l->Registrate(7, &known);
            l->RegistrateNotify(XLoadList::RegisterLink([&](XLoadList* list, short mode, void*) {
                ++notified;
                EXPECT_EQ(mode, XLOAD_LOAD);
                hasUnrecognized = list->HasUnrecognized();
                if (XLoadItem* u = list->ItemAtTag(40)) unknownCount = u->GetCount();
            }));
        },
        &warning, &text);
    EXPECT_EQ(e, XERR_NONE);
    EXPECT_EQ(known, 3);
    EXPECT_EQ(notified, 1);
    EXPECT_TRUE(hasUnrecognized);
    EXPECT_EQ(unknownCount, 2);
    EXPECT_EQ(warning, XWARN_DATAIGNORED);
    EXPECT_EQ(text, "40") << "the stored notification entry (tag 0xFFFF) is not unknown";
}

TEST(LoadList, OnlyANotificationEntryReachesTheNotification)
{
    // The notification item has tag -1, stored as 0xFFFF: an entry of
    // another type under that tag is data no field registered, not the
    // notification.
    struct Case
    {
        const char* what;
        unsigned type;
        ByteBuilder payload;
        bool unknown;
    } cases[] = {
        {"the notification as written", 18, P(), false},
        {"a short", 4, P().U16(7), true},
        {"a nested list", 15, P().Entry(1, 4, P().U16(1)).End(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int notified = 0;
        XWARNING warning = XWARN_NONE;
        SV::String text;
        EXPECT_EQ(ReadWith(
                      File([&](ByteBuilder& b) { b.Entry(0xFFFF, c.type, c.payload); }),
                      [&](XLoadList* l) {
                          l->RegistrateNotify(XLoadList::RegisterLink(
                              [&](XLoadList*, short, void*) { ++notified; }));
                      },
                      &warning, &text),
                  XERR_NONE);
        EXPECT_EQ(notified, 1);
        EXPECT_EQ(warning, c.unknown ? XWARN_DATAIGNORED : XWARN_NONE);
        EXPECT_EQ(text, c.unknown ? "65535" : "");
    }
}

TEST(LoadList, NotificationCountsWhatNestedListsIgnored)
{
    // While a list's notification runs, the loader says how many entries
    // with a payload the lists nested in it (at any depth) left unread;
    // its own unknown entries are its type-19 items, and entries without a
    // payload hold nothing that is lost.
    uint32_t outerInside = 99, innerInside = 99;
    short value = 0;
    XLoader* reading = nullptr;
    EXPECT_EQ(ReadWith(
                  File([](ByteBuilder& b) {
                      b.Entry(40, 4, P().U16(1)); // the outer list's own
                      b.Open(2, 15);
                      b.Entry(41, 4, P().U16(2));
                      b.Entry(42, 4, P());      // no payload
                      b.Entry(0xFFFF, 18, P()); // no notification registered here
                      b.Open(3, 15);
                      b.Entry(43, 5, P().U32(3));
                      b.Entry(44, 5, P().U32(4));
                      b.End();
                      b.Close();
                      b.End();
                      b.Close();
                      b.Entry(5, 4, P().U16(9));
                  }),
                  [&](XLoadList* l) {
                      reading = l->GetLoader();
                      l->Registrate(5, &value);
                      l->Registrate(
                          2, XLoadList::RegisterLink([&](XLoadList* m, short, void*) {
                              m->Registrate(
                                  3, XLoadList::RegisterLink([&](XLoadList* n, short, void*) {
                                      n->RegistrateNotify(
                                          XLoadList::RegisterLink([&](XLoadList*, short, void*) {
                                              innerInside = reading->GetIgnoredInside();
                                          }));
                                  }));
                          }));
                      l->RegistrateNotify(XLoadList::RegisterLink([&](XLoadList*, short, void*) {
                          outerInside = reading->GetIgnoredInside();
                      }));
                  },
                  nullptr, nullptr),
              XERR_NONE);
    EXPECT_EQ(value, 9);
    EXPECT_EQ(innerInside, 0u) << "its own unknown entries are not nested ones";
    EXPECT_EQ(outerInside, 3u) << "41 in the list below, 43 and 44 two levels down";
}

TEST(LoadList, NoWarningWithoutNotification)
{
    XWARNING warning = XWARN_NONE;
    EXPECT_EQ(
        ReadWith(
            File([](ByteBuilder& b) { b.Entry(40, 4, P().U16(1)); }), [](XLoadList*) {}, &warning),
        XERR_NONE);
    EXPECT_EQ(warning, XWARN_NONE);
}

TEST(LoadList, RepeatedTagReachesTheMatchingField)
{
    // The k-th entry with a tag goes to the k-th field registered with it;
    // entries beyond the last field go to the last one.
    short a = 0, b = 0;
    EXPECT_EQ(ReadWith(File([](ByteBuilder& f) {
                           f.Entry(101, 4, P().U16(1));
                           f.Entry(101, 4, P().U16(2));
                           f.Entry(101, 4, P().U16(3));
                       }),
                       [&](XLoadList* l) {
                           l->Registrate(101, &a);
                           l->Registrate(101, &b);
                       }),
              XERR_NONE);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);

    short only = 0;
    EXPECT_EQ(ReadWith(File([](ByteBuilder& f) {
                           f.Entry(5, 4, P().U16(1));
                           f.Entry(5, 4, P().U16(2));
                       }),
                       [&](XLoadList* l) { l->Registrate(5, &only); }),
              XERR_NONE);
    EXPECT_EQ(only, 2) << "a tag registered once: the last entry read decides";
}

TEST(LoadList, LongListsMatchEntriesAsShortOnes)
{
    // Short lists and lists of more fields than the walk counts tags for in
    // place: the k-th entry with a tag reaches the k-th field with it (the
    // last field takes any further), in any order of the entries; a removed
    // field takes none; unknown entries are counted.
    for (int n : {6, 16, 17, 32, 33, 40, 100, 200}) {
        SCOPED_TRACE(n);
        std::vector<short> fields(size_t(n), 0);
        auto tagOf = [](int i) { return 100 + i / 2 + (i % 5 == 4 ? 1000 : 0); };
        const int removedTag = tagOf(2);
        // The entries: every tag three times and the unknown tag 50 twice,
        // in a scrambled order; entry k carries the value k + 1.
        std::vector<int> entries;
        for (int round = 0; round < 3; ++round)
            for (int i = 0; i < n; ++i)
                if (i % 2 == 0 || tagOf(i) != tagOf(i - 1)) entries.push_back(tagOf(i));
        entries.push_back(50);
        entries.push_back(50);
        uint32_t seed = uint32_t(n);
        for (size_t i = entries.size(); i > 1; --i) {
            seed = seed * 1103515245u + 12345u;
            std::swap(entries[i - 1], entries[(seed >> 8) % i]);
        }
        // The expected field of each entry, by counting.
        std::vector<short> expected(size_t(n), 0);
        std::map<int, int> met;
        int unknown = 0;
        bool removedOnce = false;
        std::vector<int> live;
        for (int i = 0; i < n; ++i) {
            if (tagOf(i) == removedTag && !removedOnce) {
                removedOnce = true;
                continue;
            }
            live.push_back(i);
        }
        for (size_t k = 0; k < entries.size(); ++k) {
            std::vector<int> with;
            for (int i : live)
                if (tagOf(i) == entries[k]) with.push_back(i);
            const int seen = met[entries[k]]++;
            if (with.empty())
                ++unknown;
            else
                expected[size_t(with[size_t(std::min<int>(seen, int(with.size()) - 1))])] =
                    short(k + 1);
        }
        int unknownCount = 0;
        EXPECT_EQ(ReadWith(File([&](ByteBuilder& b) {
                               for (size_t k = 0; k < entries.size(); ++k)
                                   b.Entry(unsigned(entries[k]), 4, P().U16(unsigned(k + 1)));
                           }),
                           [&](XLoadList* l) {
                               for (int i = 0; i < n; ++i)
                                   l->Registrate(tagOf(i), &fields[size_t(i)]);
                               l->RemoveTag(removedTag);
                               l->RegistrateNotify(
                                   XLoadList::RegisterLink([&](XLoadList* list, short, void*) {
                                       if (XLoadItem* u = list->ItemAtTag(50))
                                           unknownCount = u->GetCount();
                                   }));
                           }),
                  XERR_NONE);
        EXPECT_EQ(fields, expected);
        EXPECT_EQ(unknownCount, unknown);
    }
}

TEST(LoadList, DamagedListsAreRejected)
{
    // Truncated or broken entries end the walk with error 11 (or 9 for a
    // payload that overruns its entry); nothing is read past the damage.
    struct Case
    {
        const char* what;
        std::string bytes;
        XERROR expected;
    };
    ByteBuilder zeroSize;
    zeroSize.Header().U16(1).U16(4).U32(0).U32(0);
    ByteBuilder smallSize;
    smallSize.Header().U16(1).U16(4).U32(5).U32(0).End();
    ByteBuilder pastEnd;
    pastEnd.Header().U16(1).U16(4).U32(200).U32(0).U16(1);
    ByteBuilder nestedNoEnd;
    nestedNoEnd.Header().Open(2, 13).Entry(1, 4, P().U16(5)).Close().End();
    ByteBuilder textOverrun;
    textOverrun.Header().Entry(3, 3, P().U16(50).Raw("abc")).End();
    ByteBuilder vectorCount;
    vectorCount.Header().Entry(4, 26, P().U32(0x10000000).F64(1)).End();
    ByteBuilder halfHeader;
    halfHeader.Header().U16(1).U16(4);
    const Case cases[] = {
        {"no end entry", File([](ByteBuilder& b) { b.Entry(1, 4, P().U16(5)); }, false), XERR_EOF},
        {"size 0", zeroSize.Bytes(), XERR_EOF},
        {"size below 12", smallSize.Bytes(), XERR_EOF},
        {"size past the end", pastEnd.Bytes(), XERR_EOF},
        {"nested list without end entry", nestedNoEnd.Bytes(), XERR_EOF},
        {"text longer than its entry", textOverrun.Bytes(), XERR_READ},
        {"vector count beyond the entry", vectorCount.Bytes(), XERR_READ},
        {"header cut", halfHeader.Bytes(), XERR_EOF},
    };
    struct Nested : XLoadData
    {
        short v = 0;
        void Registrate(XLoadList* l, short, void*) override { l->Registrate(1, &v); }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        short s = 0;
        SV::String text;
        std::vector<double> vec;
        Nested nested;
        EXPECT_EQ(ReadWith(c.bytes,
                           [&](XLoadList* l) {
                               l->Registrate(1, &s);
                               l->Registrate(2, &nested);
                               l->Registrate(3, &text);
                               l->Registrate(4, &vec);
                           }),
                  c.expected);
        EXPECT_TRUE(vec.empty()) << "nothing allocated for a count the entry cannot hold";
    }
}

TEST(LoadList, WritingConsumesTheList)
{
    // A written list is empty afterwards: writing it again gives the end
    // entry alone.
    struct OpenLoader : XLoader
    {
        using XLoader::Write;
        using XLoader::XLoader;
    };
    TempDir dir;
    short v = 1;
    {
        OpenLoader loader((dir / "f").c_str(), XLOAD_SAVE);
        XLoadList list(&loader);
        list.Registrate(1, &v);
        EXPECT_EQ(loader.Write(&list), XERR_NONE);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(loader.Write(&list), XERR_NONE);
    }
    ByteBuilder expected;
    expected.Header().Entry(1, 4, P().U16(1)).End().End();
    EXPECT_EQ(ReadBytes(dir / "f"), expected.Bytes());
}

TEST(LoadList, ItemQueries)
{
    XLoadList list(nullptr);
    short v = 0;
    list.Registrate(2, &v);
    list.AddKeepAlive(3);
    list.AddKeepAlive(3);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.ItemAtTag(3)->GetType(), XLT_KEEPALIVE);
    EXPECT_EQ(list.ItemAtTag(9), nullptr);
    list.RemoveTag(3);
    EXPECT_EQ(list.Count(), 2) << "only the first item with the tag goes";
    list.Remove(list.ItemAt(0));
    EXPECT_FALSE(list.IsInside(2));
    EXPECT_FALSE(list.HasUnrecognized());
    list.AddUnrecognized(8);
    EXPECT_TRUE(list.HasUnrecognized());
    EXPECT_FALSE(list.CanKeepAlive());
}

TEST(LoadList, ItemsStayWhereTheyWereMadeAsTheListGrows)
{
    // Items handed out stay valid and in their place while more are
    // registered, fields removed and unknown entries added; a cleared list
    // starts again.
    XLoadList list(nullptr);
    std::vector<int32_t> v(60, 0);
    std::vector<XLoadItem*> made;
    for (int i = 0; i < 60; ++i) {
        list.Registrate(200 + i, &v[size_t(i)]);
        made.push_back(list.ItemAt(i));
    }
    list.Remove(made[3]);
    list.RemoveTag(200 + 40);
    list.AddUnrecognized(7);
    ASSERT_EQ(list.Count(), 59);
    int at = 0;
    for (XLoadItem* item : list) {
        if (item->GetType() == XLT_UNRECOGNIZED) continue;
        const int i = at < 3 ? at : at < 39 ? at + 1 : at + 2;
        EXPECT_EQ(item, made[size_t(i)]) << at;
        EXPECT_EQ(item->GetTag(), 200 + i);
        ++at;
    }
    EXPECT_EQ(at, 58);
    EXPECT_EQ(list.ItemAtTag(7)->GetType(), XLT_UNRECOGNIZED);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    list.Registrate(5, &v[0]);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.ItemAt(0)->GetTag(), 5);
}

TEST(LoadList, LinksReachTheirOwner)
{
    // A nested list (type 15) and an owner-coded payload (type 14) round-trip
    // through their callbacks, which see the entry's tag.
    struct Owner : XLoadData, SV::LinkHdl
    {
        short inner = 0;
        int32_t raw = 0;
        unsigned short tagSeen = 0;
        void Fill(XLoadList* l, short, void*) { l->Registrate(1, &inner); }
        void Raw(XLoader* loader, void*)
        {
            tagSeen = loader->GetCurrentTag();
            if (loader->GetAccess() == XLOAD_SAVE)
                loader->WriteLongItem(&raw, 1);
            else
                loader->ReadLongItem(&raw, 1);
        }
        void Registrate(XLoadList* l, short, void*) override
        {
            l->Registrate(10, XLoadList::RegisterLink(this, &Owner::Fill));
            l->Registrate(11, XLoadList::LoaderLink(this, &Owner::Raw));
        }
    };
    TempDir dir;
    Owner out;
    out.inner = 5;
    out.raw = -77;
    {
        XLoader w((dir / "f").c_str(), XLOAD_SAVE);
        EXPECT_EQ(w.Write(&out), XERR_NONE);
    }
    ByteBuilder expected;
    expected.Header().Open(10, 15).Entry(1, 4, P().U16(5)).End().Close();
    expected.Entry(11, 14, P().U32(uint32_t(-77))).End();
    EXPECT_EQ(ReadBytes(dir / "f"), expected.Bytes());
    Owner in;
    XLoader r((dir / "f").c_str(), XLOAD_LOAD);
    EXPECT_EQ(r.Read(&in), XERR_NONE);
    EXPECT_EQ(in.inner, 5);
    EXPECT_EQ(in.raw, -77);
    EXPECT_EQ(in.tagSeen, 11);
}
