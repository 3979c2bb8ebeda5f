#include "framework/extension/x_module.h"

XModule::XModule(const DynamicLibrary& library, const char* path, const char* identifier)
    : version_(INTERFACE_VERSION), identifier_(identifier), libraryPath_(path), library_(library)
{
}

XModule::XModule(const SV::String& identifier, const SV::String& codeLibrary)
    : version_(0), identifier_(identifier), codeLibrary_(codeLibrary)
{
}

XModule::~XModule() = default;
