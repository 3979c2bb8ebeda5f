#pragma once
// One extension's part of an evaluation, stored in the study block of the
// evaluation file under the extension's part XId.

#include "base/persist/load_data.h"
#include "framework/app/x_app_types.h"
#include "framework/data/x_data.h"
#include "framework/data/x_message.h"

class AuditTrailInfo;
class ParameterSet;
class PropertyList;
class XAppExtension;
class XLoader;

namespace SV {
class Window;
}

class XDocData : public XLoadData, public XMessageReceiver
{
public:
    XDocData(XAppExtension* extension, short xid, XData* data)
        : m_extension(extension), m_data(data), m_xid(xid)
    {
    }
    // The same with the evaluation first, for older callers.
    XDocData(XAppExtension* extension, XData* data, short xid) : XDocData(extension, xid, data) {}
    ~XDocData() override;

    virtual bool IsDirty() const { return m_dirty; }
    virtual void ClearDirty() { m_dirty = false; }
    // Marks the part changed and, with it, its evaluation.
    virtual void SetDirty();
    // Deletes the part.
    virtual void Destroy() { delete this; }
    virtual void InitData(XData& data, INITDATA_ACCESS access);
    virtual void ResetData() {}
    virtual void ImportData(const XData& other);
    virtual void SetParameter(const ParameterSet& set);
    virtual void GetParameter(ParameterSet& set) const;
    // True when this part wrote the trail text of the change.
    virtual bool TrailChanges(AuditTrailInfo& info, SV::Window* parent);
    // Once the loader writing the evaluation (a save or an automatic copy)
    // has written every part, before it signs the file: a part that binds
    // what it wrote to the content of the whole file reads it through the
    // loader here and may write over bytes of its own it wrote before
    // (keeping their length). The error, with the loader's error set; none
    // in the base.
    virtual XERROR ContentWritten(XLoader& loader);
    // Once the loader that wrote the evaluation (a save or an automatic
    // copy) has closed its file: `file` is the file written, `result` the
    // writing's result, 0 when the file now holds what was written. A part
    // that staged files of its own beside it while it was written puts them
    // in place here, or removes them. Nothing in the base.
    virtual void FileWritten(const SV::String& file, XERROR result);
    // True when the evaluation is to be signed with the logged-in user's
    // own key (SigningKeys::GetUserSigner) rather than the installation's.
    virtual bool WantsUserSignature() const { return false; }
    // The part's payload.
    virtual void* GetData() = 0;
    virtual bool HasData() const = 0;
    virtual void AddProperties(PropertyList& list, XData::PROPERTY kind) const;

    short XId() const override { return m_xid; }
    XData* GetXData() const override { return m_data; }
    XAppExtension* GetExtension() const { return m_extension; }
    void SetExtension(XAppExtension* extension) { m_extension = extension; }
    void SetXData(XData* data) { m_data = data; }

private:
    XAppExtension* m_extension;
    XData* m_data;
    bool m_dirty = false;
    short m_xid;
};
