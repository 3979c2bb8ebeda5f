// Test library with the lib prefix, loaded as "winlibtest.dll".
extern "C" int which_library()
{
    return 2;
}
