// The application's installed open/save interface.

#include "framework/open_save_xdata_interface.h"
#include "framework/x_app.h"

void XApp::SetOpenSaveXDataInterface(const SmartLoadableFromLibrary<OpenSaveXDataInterface>& iface)
{
    // Installing the interface already held changes nothing; a different one replaces it.
    if (openSave_ == iface) return;
    openSave_ = iface;
}
