#pragma once
// A user database of a test: quick key derivation and small signing keys
// while the test runs (the defaults and no registrar afterwards), and a new
// database in the home folder.

#include "app/login_dialog.h"
#include "app/user_database.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace testdb {

struct QuickKeys
{
    QuickKeys()
    {
        EncodedPassword::SetIterations(1000);
        XUserDatabase::SetKeyBits(1024);
    }
    ~QuickKeys()
    {
        XUserDatabase::ClearRegistrar();
        EncodedPassword::SetIterations(EncodedPassword::DEFAULT_ITERATIONS);
        XUserDatabase::SetKeyBits(XUserDatabase::DEFAULT_KEY_BITS);
    }
    QuickKeys(const QuickKeys&) = delete;
    QuickKeys& operator=(const QuickKeys&) = delete;
};

// A new database `file` in the home folder (an older one and its key
// removed), made with the administrator's password and open as made; its
// path in `path`.
inline std::unique_ptr<XUserDatabase> NewDatabase(const char* registration, const char* file,
                                                  const char* adminPassword, std::string& path)
{
    const char* home = std::getenv("HOME");
    path = std::string(home ? home : "/tmp") + "/" + file;
    std::remove(path.c_str());
    std::remove((path + ".key").c_str());
    auto db = std::make_unique<XUserDatabase>(registration, path.c_str());
    EXPECT_EQ(db->Create(adminPassword), 0);
    return db;
}

} // namespace testdb
