/*
 * Saves a time stamp to a file and loads it into another object, comparing date, time and zone.
 * Holder registers the three parts as separate entries, and the same registration serves both
 * directions.
 */
#include "base/time_stamp_loadable.h"

#include "base/persist/load_data.h"
#include "base/persist/load_list.h"
#include "base/persist/loader.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class Holder : public XLoadData
{
public:
    TimeStampOldLoadable stamp;
    void Registrate(XLoadList* list, short mode, void*) override
    {
        // The numbers 1 to 3 identify the entries, so they must differ from each other and stay
        // the same between saving and loading.
        stamp.RegistrateDate(1, list, mode);
        stamp.RegistrateTime(2, list, mode);
        stamp.RegistrateTimeZone(3, list, mode);
    }
};

TEST(TimeStampOldLoadable, ThreeEntriesRoundTrip)
{
    VexaTest::TempFolder dir("tsol");
    ASSERT_TRUE(dir.IsValid());
    const std::string path = dir / "stamp.vdx";

    Holder saved;
    saved.stamp = TimeStamp(SV::Date(20240131), SV::Time(14050900),
                            TimeZone(TimeZone::MakeValue(-2544, -300)));
    {
        XLoader loader(path.c_str(), XLOAD_SAVE);
        ASSERT_EQ(loader.Write(&saved), XERR_NONE);
        loader.Close();
    }
    Holder loaded;
    // Starts from zeros so that matching values can only come from the file.
    loaded.stamp = TimeStamp(SV::Date(0), SV::Time(0), TimeZone(0));
    {
        XLoader loader(path.c_str(), XLOAD_LOAD);
        ASSERT_EQ(loader.Read(&loaded), XERR_NONE);
        loader.Close();
    }
    EXPECT_EQ(loaded.stamp.GetDate(), 20240131);
    EXPECT_EQ(loaded.stamp.GetTime(), 14050900);
    EXPECT_EQ(loaded.stamp.GetTimeZone(), TimeZone::MakeValue(-2544, -300));
}

} // namespace
