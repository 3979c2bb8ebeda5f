/*
 * Supplies the neutral defaults for saving, importing and exporting: each ignores its arguments
 * and returns false, so a deriving interface overrides what it supports.
 */
#include "framework/open_save_xdata_interface.h"

OpenSaveXDataInterface::OpenSaveXDataInterface(const DynamicLibrary& library)
    : LoadableFromLibrary(library)
{
}

OpenSaveXDataInterface::~OpenSaveXDataInterface() = default;

bool OpenSaveXDataInterface::Save(XData&)
{
    return false;
}

bool OpenSaveXDataInterface::Import(XDocument*, XData*, XCommand*)
{
    return false;
}

bool OpenSaveXDataInterface::Export(XDocument*, XData*, XCommand*)
{
    return false;
}
