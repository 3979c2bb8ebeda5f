// Links: set and unset, calls reach the right object, copies compare equal.
#include "platform/sv/link.h"

#include <gtest/gtest.h>

namespace {

struct Other
{
    virtual ~Other() = default;
    int pad = 7;
};

// LinkHdl is not the first base, so calls must adjust the object pointer.
struct Handler : Other, SV::LinkHdl
{
    int32_t seen = 0;
    int32_t Add(void* p)
    {
        seen += *static_cast<int32_t*>(p);
        return seen;
    }
    int32_t Twice(void* p) { return 2 * *static_cast<int32_t*>(p); }
};

} // namespace

TEST(ValuesLink, CallSetUnsetCopyCompare)
{
    Handler h;
    SV::Link add = LINK(&h, Handler, Add);
    SV::Link twice(&h, &Handler::Twice);
    int32_t v = 5;
    EXPECT_TRUE(add.IsSet());
    EXPECT_EQ(add.Call(&v), 5);
    EXPECT_EQ(add.Call(&v), 10) << "the call must reach the handler object itself";
    EXPECT_EQ(h.seen, 10);
    EXPECT_EQ(twice.Call(&v), 10);

    SV::Link copy = add;
    EXPECT_EQ(copy, add);
    EXPECT_NE(copy, twice);
    Handler other;
    EXPECT_NE(SV::Link(&other, &Handler::Add), add) << "same function, other object";

    SV::Link none;
    SV::Link noObject(static_cast<SV::LinkHdl*>(nullptr), add.GetFunction());
    SV::Link noFunction(&h, SV::PSTUB(nullptr));
    for (const SV::Link& l : {none, noObject, noFunction}) {
        EXPECT_FALSE(l.IsSet());
        EXPECT_EQ(l.Call(&v), 0);
    }
    EXPECT_EQ(h.seen, 10);
}

namespace {
struct Source
{
    int32_t id = 0;
};

struct TypedHandler : SV::LinkHdl
{
    const Source* last = nullptr;
    // Handlers name the type they are called with and may return a wider type.
    long Clicked(Source* s)
    {
        last = s;
        return s->id;
    }
    int32_t Other(Source*) { return -1; }
};
} // namespace

// LINK must accept handlers with typed pointer parameters, hand them the
// caller's object, and tell two members of one object apart.
TEST(ValuesLink, TypedHandlersThroughLink)
{
    TypedHandler h;
    Source s{42};
    SV::Link clicked = LINK(&h, TypedHandler, Clicked);
    SV::Link other = LINK(&h, TypedHandler, Other);
    EXPECT_TRUE(clicked.IsSet());
    EXPECT_EQ(clicked.Call(&s), 42);
    EXPECT_EQ(h.last, &s);
    EXPECT_EQ(other.Call(&s), -1);
    EXPECT_NE(clicked, other);
    EXPECT_EQ(clicked, LINK(&h, TypedHandler, Clicked));
    TypedHandler h2;
    EXPECT_NE(clicked, LINK(&h2, TypedHandler, Clicked));
}
