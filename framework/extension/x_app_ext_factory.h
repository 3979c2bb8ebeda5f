#pragma once
// The factory every module exports, declared once: the framework finds it by
// name in each module it loads (XAppExtList), so a definition whose
// signature differs from this declaration must fail to compile, not crash
// when the module is loaded. Define it with the macro:
//
//     VX_APP_EXT_FACTORY(library, file, name)
//     {
//         if (name && strcasecmp(name, "Densitometry") == 0)
//             return new Densitometry(*library, file, name);
//         return nullptr;
//     }

class DynamicLibrary;
class XAppExtension;

extern "C" {
// Builds the extension of that name on the library that loaded the module
// file, or returns null.
using XCreateAppExtProc = XAppExtension* (*)(DynamicLibrary* library, const char* moduleFile,
                                             const char* name);
__attribute__((visibility("default"))) XAppExtension*
XCreateAppExt(DynamicLibrary* library, const char* moduleFile, const char* name);
}

// The exported definition of a module's factory, with the declared
// signature; the arguments name its parameters.
#define VX_APP_EXT_FACTORY(library, file, name)                                                    \
    extern "C" __attribute__((visibility("default"))) XAppExtension* XCreateAppExt(                \
        DynamicLibrary* library, const char* file, const char* name)
