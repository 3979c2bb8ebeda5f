#pragma once
// A fresh folder under TMPDIR for one test, removed with everything in it
// at the end of the test (testing/temp_folder.h), with the whole-file
// helpers the tests of this folder use.

#include "testing/temp_folder.h"

#include <string>

class TempFolder : public VexaTest::TempFolder
{
public:
    TempFolder() : VexaTest::TempFolder("win-test") {}

    static void Write(const std::string& path, const std::string& data)
    {
        VexaTest::WriteFile(path, data);
    }
    static std::string Read(const std::string& path) { return VexaTest::ReadFile(path); }
    static bool Exists(const std::string& path) { return VexaTest::Exists(path); }
};
