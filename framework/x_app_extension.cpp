/*
 * Supplies an extension's default behaviour: settings kept under its name, menu ids, the tie to
 * the current evaluation and the parts it adds there. The XIds given to AddUniqueXID drive both
 * the creation and the registration of parts, so they must be added before an evaluation is loaded
 * or saved. The preferences and the user level are static, hence shared by all extensions.
 */
#include "framework/x_app_extension.h"

#include "base/persist/load_list.h"
#include "framework/study.h"
#include "framework/x_data.h"
#include "framework/x_doc_data.h"

#include "platform/sv/config.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

short XAppExtension::userLevel_ = -1;
SV::Config* XAppExtension::preferences_ = nullptr;

SV::String XAppExtension::ReadKey(const SV::String& key, const SV::String& defaultValue) const
{
    if (!preferences_) return defaultValue;
    // The preferences object is shared, so the group selected before is put back once the key is
    // read.
    SV::String group = preferences_->GetGroup();
    preferences_->SetGroup(name_);
    SV::String value = preferences_->ReadKey(key, defaultValue);
    preferences_->SetGroup(group);
    return value;
}

void XAppExtension::WriteKey(const SV::String& key, const SV::String& value) const
{
    if (!preferences_) return;
    SV::String group = preferences_->GetGroup();
    preferences_->SetGroup(name_);
    preferences_->WriteKey(key, value);
    preferences_->SetGroup(group);
}

double XAppExtension::ReadKey(const SV::String& key, double defaultValue) const
{
    // Goes through the text overload, where an empty text stands for a missing key.
    SV::String text = ReadKey(key, SV::String());
    if (text.IsEmpty()) return defaultValue;
    char* end = nullptr;
    double v = std::strtod(text.GetStr(), &end);
    // Only a text that does not start with a number counts as unreadable: "abc" gives the default,
    // "1.5abc" gives 1.5.
    return end == text.GetStr() ? defaultValue : v;
}

void XAppExtension::WriteKey(const SV::String& key, double value) const
{
    // The largest double needs 323 characters in this format (sign, 309 digits, point, 12
    // decimals), so 400 suffice. Very small values are lost: 1e-13 is stored as zero.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.12f", value);
    WriteKey(key, SV::String(buffer));
}

XAppExtension::XAppExtension(const DynamicLibrary& library, const char* moduleFile,
                             const char* name)
    : XModule(library, moduleFile, name), XResMgr(moduleFile, 0)
{
}

XAppExtension::XAppExtension() : XModule(SV::String("SEPARATOR"), SV::String()) {}

XAppExtension::~XAppExtension() = default;

void XAppExtension::Acquire(SV::Window*) {}

void XAppExtension::Terminate() {}

unsigned short XAppExtension::InitMenuIds(unsigned short first)
{
    // With first = 100 the list becomes {100} and 101 is returned.
    menuIds_.assign(1, first);
    return uint16_t(first + 1);
}

void XAppExtension::InitDocDataXIds() {}

bool XAppExtension::InitGlp(const Study* study)
{
    if (userLevel_ == 1) return true;
    if (userLevel_ <= 0) return false;
    return study && study->HasAllFlags(0x7);
}

void XAppExtension::ActivateData(XData* data)
{
    if (data == data_) return;
    // The old evaluation is detached while data_ still names it; passing null only detaches.
    if (data_) ChangeObserverLinks(XObserverCommand(data_, this, XObserverCommand::DETACH));
    data_ = data;
    if (data_) ChangeObserverLinks(XObserverCommand(data_, this, XObserverCommand::ATTACH));
}

void XAppExtension::LoadConfig(XData&, short) {}

void XAppExtension::SaveConfig(const XData&, short) {}

XDocData* XAppExtension::NewDocData(short, XData*)
{
    return nullptr;
}

int XAppExtension::CreateMissingDocData(XData& data)
{
    for (short xid : xids_)
        if (!data.HasDocData(xid))
            if (XDocData* part = NewDocData(xid, &data)) {
                // The part knows its extension and evaluation before AddDocData hands it
                // parameters.
                part->SetExtension(this);
                part->SetXData(&data);
                data.AddDocData(part);
            }
    return 0;
}

void XAppExtension::RegistrateData(XLoadList* list, XData* data, short)
{
    if (!data) return;
    // A load needs existing parts to read into, so missing ones are made first.
    CreateMissingDocData(*data);
    for (short xid : xids_)
        if (XDocData* part = data->GetDocData(xid)) list->Registrate(xid, part, nullptr);
}

unsigned short XAppExtension::GetNthMenuId(int n) const
{
    // 0xFFFF means there is no such id.
    return n >= 0 && size_t(n) < menuIds_.size() ? menuIds_[size_t(n)] : 0xFFFF;
}

bool XAppExtension::HasMenuId(unsigned short id) const
{
    return std::find(menuIds_.begin(), menuIds_.end(), id) != menuIds_.end();
}

void XAppExtension::AddUniqueXID(short xid)
{
    if (std::find(xids_.begin(), xids_.end(), xid) == xids_.end()) xids_.push_back(xid);
}

void XAppExtension::ReceiveDeleteMessage(XData* data)
{
    // Unlike ActivateData, this sends no DETACH command.
    if (data == data_) data_ = nullptr;
}
