// The converter library offers no evaluation extension: its module factory
// answers every name with null.
#include "framework/extension/x_app_extension.h"

extern "C" __attribute__((visibility("default"))) XAppExtension*
XCreateAppExt(DynamicLibrary*, const char*, const char*)
{
    return nullptr;
}
