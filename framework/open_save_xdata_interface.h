#pragma once
// The interface through which the application opens files as evaluations,
// saves evaluations and their images, and imports and exports a document's
// data. An image document module derives from it (with its own file
// dialogs) and installs it in the application; this base holds everything
// that does not depend on a dialog.

#include "base/persist/dynamic_library.h"
#include "base/persist/xerror.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

class XCommand;
class XData;
class XDocument;

class OpenSaveXDataInterface : public LoadableFromLibrary
{
public:
    enum : uint32_t
    {
        CAN_OPEN = 0x1,
        CAN_SAVEAS = 0x2,
        CAN_IMPORT = 0x4,
        CAN_EXPORT = 0x8,
        CAN_CUT = 0x10,
        CAN_INFO = 0x20,
    };

    // Loads the library and asks its factory (library file, argument) for
    // an interface; null when any of them is missing.
    static OpenSaveXDataInterface* Create(const SV::String& library, const char* argument,
                                          const char* factory);

    bool CanOpen() const { return (abilities_ & CAN_OPEN) != 0; }
    bool CanSaveAs() const { return (abilities_ & CAN_SAVEAS) != 0; }
    bool CanImport() const { return (abilities_ & CAN_IMPORT) != 0; }
    bool CanExport() const { return (abilities_ & CAN_EXPORT) != 0; }
    bool CanCut() const { return (abilities_ & CAN_CUT) != 0; }
    bool CanInfo() const { return (abilities_ & CAN_INFO) != 0; }
    uint32_t GetAbilities() const { return abilities_; }

    virtual bool Open() = 0;
    virtual bool OpenOneFile(const SV::String& file, const SV::String& filter,
                             unsigned short access) = 0;
    virtual bool SaveAs(XData& data) = 0;
    virtual bool SaveEvaluationAs(XData& data) = 0;
    virtual bool SaveEvaluation(XData& data) = 0;
    virtual XERROR LoadEvaluation(XData* data, const SV::String& file, unsigned short studyId,
                                  unsigned flags) = 0;
    virtual bool Save(XData& data);
    virtual XERROR Load(const SV::String& file, const SV::String& filter, unsigned short access,
                        unsigned short studyId, unsigned flags) = 0;
    virtual bool Import(XDocument* document, XData* data, XCommand* command);
    virtual bool Export(XDocument* document, XData* data, XCommand* command);

protected:
    explicit OpenSaveXDataInterface(const DynamicLibrary& library);
    ~OpenSaveXDataInterface() override;

    uint32_t abilities_ = 0xFFFFFFFFu;
};
