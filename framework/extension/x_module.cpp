/*
 * Sets up the two forms of a module record: one with a loaded library, one with names alone and
 * version 0.
 */
#include "framework/extension/x_module.h"

XModule::XModule(const DynamicLibrary& library, const char* path, const char* identifier)
    : m_version(INTERFACE_VERSION), m_identifier(identifier), m_libraryPath(path),
      m_library(library)
{
}

XModule::XModule(const SV::String& identifier, const SV::String& codeLibrary)
    : m_version(0), m_identifier(identifier), m_codeLibrary(codeLibrary)
{
}

XModule::~XModule() = default;
