#pragma once
// Helpers of the 1D data library's tests: round trips of objects through an
// evaluation file, hand-built records of the binary tagged format, and
// SciPy's results kept as fixtures.

#include "base/persist/load_data.h"
#include "base/persist/loader.h"
#include "base/persist/tests/persist_test_util.h"

#include <string>
#include <vector>

namespace d1test {

// Writes the object to a file of its own and reads the file into target.
inline XERROR RoundTrip(XLoadData& object, XLoadData& target, const std::string& name = "eval")
{
    TempDir dir;
    const std::string path = dir / name;
    {
        XLoader w(path.c_str(), XLOAD_SAVE);
        const XERROR e = w.Write(&object);
        if (e != XERR_NONE) return e;
        w.Close();
    }
    XLoader r(path.c_str(), XLOAD_LOAD);
    return r.Read(&target);
}

// Reads hand-made file bytes into the object.
inline XERROR ReadBytes(const std::string& bytes, XLoadData& target)
{
    TempDir dir;
    const std::string path = dir / "bytes";
    WriteBytes(path, bytes);
    XLoader r(path.c_str(), XLOAD_LOAD);
    return r.Read(&target);
}

// A file of the binary tagged format around one top-level entry list.
inline ByteBuilder File(const ByteBuilder& entries)
{
    ByteBuilder b;
    b.Header().Raw(entries.Bytes()).End();
    return b;
}

// The vectors of a fixture file: one vector per line, blank separated.
std::vector<std::vector<double>> ReadFixture(const std::string& name);

} // namespace d1test
