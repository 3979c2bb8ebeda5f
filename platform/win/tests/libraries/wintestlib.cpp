// Test library loaded as "wintestlib.dll".
extern "C" int which_library()
{
    return 1;
}

extern "C" int add_numbers(int a, int b)
{
    return a + b;
}
