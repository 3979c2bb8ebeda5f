/*
 * Checks how UrlLink fills its link template and decides whether it is set, and the exact text
 * TLoader stores for it.
 */
#include "base/persist/url_link.h"

#include "base/persist/tests/persist_test_util.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlLink, Expansion)
{
    const UrlLink web("Gel", "http://host/q?id=%1&x=%1");
    EXPECT_EQ(web.GetExpandedLink("42"), "http://host/q?id=42&x=%1") << "only the first %1";
    EXPECT_EQ(UrlLink("n", "file.txt").GetExpandedLink("42"), "file.txt");
    EXPECT_EQ(UrlLink("n", "").GetExpandedHypertext("plain"), "plain");
    EXPECT_EQ(UrlLink("n", "http://h/%1").GetExpandedHypertext("t"), "<a href=http://h/t>t</a>");
    EXPECT_TRUE(web.IsLink());
    EXPECT_TRUE(web.IsSet());
    // A name of "<not used>" counts as unset, just like an empty one, even with a link present.
    EXPECT_FALSE(UrlLink("<not used>", "x").IsSet());
    EXPECT_FALSE(UrlLink("", "x").IsSet());
}

TEST(UrlLink, TextFormRoundTrip)
{
    TempDir dir;
    // The semicolon inside the quoted link must not end the field early on reading.
    UrlLink saved("Data base", "http://host/a b?%1;x");
    {
        // The inner scope destroys the writer before the file is compared and reopened.
        TLoader loader((dir / "u.txt").c_str(), TLOADER_WRITE);
        ASSERT_EQ(loader.Write(static_cast<TLoadData*>(&saved)), XERR_NONE);
    }
    EXPECT_EQ(ReadBytes(dir / "u.txt"), "NAME=\"Data base\";\nLINK=\"http://host/a b?%1;x\";\n");
    UrlLink loaded;
    TLoader loader((dir / "u.txt").c_str(), TLOADER_READ);
    ASSERT_EQ(loader.Read(static_cast<TLoadData*>(&loaded)), XERR_NONE);
    EXPECT_EQ(loaded, saved);
}

} // namespace
