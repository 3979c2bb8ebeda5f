// The module file loads and its factory makes the control and the document
// by name in any letter case, and nothing for any other name.
#include "framework/extension/x_app_extension.h"
#include "modules/run-length/runlen_control.h"
#include "modules/run-length/runlen_doc.h"

#include <gtest/gtest.h>

#include <memory>

TEST(RunlenModule, FactoryNamesWithoutRegardToCase)
{
    struct Case
    {
        const char* name;
        short xid;
    };
    for (const Case& c : {Case{"Runlength Calibration Control", 130},
                          Case{"runlength calibration control", 130},
                          Case{"Runlength Calibration", 30}, Case{"RUNLENGTH CALIBRATION", 30},
                          Case{"Runlength", -2}, Case{"", -2}}) {
        std::unique_ptr<XAppExtension> e(
            CreateRunlenExtension(DynamicLibrary(), "vxrln510test", c.name));
        if (c.xid == -2) {
            EXPECT_EQ(e, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->XId(), c.xid) << c.name;
    }
}
