#include "framework/tests/test_app.h"

#include <gtest/gtest.h>

namespace {

TEST(AppObject, SeveralApplicationObjectsOneAfterTheOther)
{
    for (int i = 0; i < 3; ++i) {
        TestXApp app;
        EXPECT_EQ(XApp::Get(), &app);
        ASSERT_NE(app.GetStudyList(), nullptr);
        app.AddStudy("One", 1000, 1000, 3000, 0, {{"Test Document", "xtestmod510.dll"}});
        EXPECT_EQ(app.GetStudyList()->size(), 1u);
    }
    EXPECT_EQ(XApp::Get(), nullptr);
}

} // namespace
