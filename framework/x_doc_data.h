#pragma once
// One extension's part of an evaluation, stored in the study block of the
// evaluation file under the extension's part XId.

#include "base/persist/load_data.h"
#include "framework/x_message.h"

class XAppExtension;
class XData;

class XDocData : public XLoadData, public XMessageReceiver
{
public:
    XDocData(XAppExtension* extension, XData* data, short xid)
        : extension_(extension), data_(data), xid_(xid)
    {
    }
    ~XDocData() override;

    virtual bool IsDirty() const { return dirty_; }
    virtual void ClearDirty() { dirty_ = false; }
    virtual void SetDirty();
    // Deletes the part.
    virtual void Destroy() { delete this; }
    virtual void ResetData() {}

    short XId() const override { return xid_; }
    XData* GetXData() const override { return data_; }
    XAppExtension* GetExtension() const { return extension_; }
    void SetExtension(XAppExtension* extension) { extension_ = extension; }
    void SetXData(XData* data) { data_ = data; }

private:
    XAppExtension* extension_;
    XData* data_;
    bool dirty_ = false;
    short xid_;
};
