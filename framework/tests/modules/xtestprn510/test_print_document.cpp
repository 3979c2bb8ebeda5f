// A small document for the printing tests: its part of an evaluation holds
// a number of text lines, which it hands to the print list as one text item
// each ("Body line 1", "Body line 2", ...), portrait lines first, then the
// landscape lines on pages of their own.
//
// Commands through XApp::CmdToXId(11, ...): 1 sets the number of portrait
// lines, 2 the number of landscape lines, 3 with a nonzero parameter makes
// the collection fail; 4 returns how often pages were collected.

#include "base/persist/load_list.h"
#include "framework/app/x_app.h"
#include "framework/data/x_data.h"
#include "framework/data/x_doc_data.h"
#include "framework/extension/x_document.h"
#include "framework/print/print_dialogs.h"
#include "framework/window/x_doc_win.h"
#include "gui/print_job.h"
#include "platform/sv/font.h"
#include "platform/sv/map_mode.h"
#include "platform/sv/output_device.h"
#include "platform/sv/res_mgr.h"

#include <strings.h>

namespace {

constexpr short kXId = 11;

class PrintLinesPart : public XDocData
{
public:
    PrintLinesPart(XAppExtension* extension, XData* data) : XDocData(extension, data, kXId) {}

    void Registrate(XLoadList* list, short, void*) override
    {
        list->Registrate(1, &lines);
        list->Registrate(2, &landscapeLines);
    }
    void* GetData() override { return this; }
    bool HasData() const override { return true; }
    XParam ReceiveCommand(int cmd, XParam param, XData*) override
    {
        switch (cmd) {
        case 1:
            lines = param;
            return 1;
        case 2:
            landscapeLines = param;
            return 1;
        case 3:
            fail = param != 0;
            return 1;
        case 4:
            return collected;
        default:
            return 0;
        }
    }

    int32_t lines = 60;
    int32_t landscapeLines = 0;
    bool fail = false;
    int32_t collected = 0;
};

class PrintLinesDocument : public XDocument
{
public:
    PrintLinesDocument(const DynamicLibrary& library, const char* file, const char* name)
        : XDocument(library, file, name, 0)
    {
        if (GetName().IsEmpty()) SetName(SV::String(name));
        SetVersion(0x10005);
        AddUniqueXID(kXId);
    }

    short XId() const override { return kXId; }
    XDocData* NewDocData(short xid, XData* data) override
    {
        return xid == kXId ? new PrintLinesPart(this, data) : nullptr;
    }
    XDocWin* NewWindow(XData& data) override { return new XDocWin(this, data); }
    // Its reduced print panel for the print dialog (owner 50, panel 1010).
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short owner,
                                      unsigned short panel) override
    {
        if (owner != 50 || panel != 1010) return nullptr;
        return new ReducedPrintSetup(parent, MakeResId(1010), true);
    }

    bool CollectPages(XPrintList* list, XData& data, COLLECT_PAGES) override
    {
        auto* part = dynamic_cast<PrintLinesPart*>(data.GetDocData(kXId));
        if (!list || !part || part->fail) return false;
        ++part->collected;
        SV::OutputDevice* device = list->GetOutput();
        if (!device) return false;
        // 12 points in the printer's pixels.
        const short height = device->LogicToPixel(SV::T_SIZE<short>(0, 12), SV::MAP_POINT).Height();
        const SV::Font font(SV::String("Arial"), SV::T_SIZE<short>(0, height));
        const SV::Font old = device->ChangeFont(font);
        const short lineHeight = static_cast<short>(device->GetTextHeight() * 3 / 2);
        device->ChangeFont(old);
        int32_t n = 0;
        for (int landscape = 0; landscape < 2; ++landscape) {
            const int32_t count = landscape ? part->landscapeLines : part->lines;
            if (count > 0) list->SetOrientation(landscape != 0);
            for (int32_t i = 0; i < count; ++i) {
                SV::T_RECTANGLE<short> space = list->GetPageSpace(landscape != 0);
                space.Bottom() = static_cast<short>(space.Top() + lineHeight - 1);
                list->AddItem(new TextPrintItem(SV::String("Body line ") + SV::String(int(++n)),
                                                font, space, landscape != 0));
            }
        }
        return true;
    }
};

} // namespace

VX_APP_EXT_FACTORY(library, file, name)
{
    if (library && name && strcasecmp(name, "Test Print") == 0)
        return new PrintLinesDocument(*library, file, name);
    return nullptr;
}
