#pragma once
// What the "Histogram" documents of the image modules (extension and part
// 11) do alike, whether their data shows one channel or one per channel:
// the part they own with its axes and settings, the text export of the
// counts offered with the graph exports, the drag of the range markers as
// the window's mouse in the select mode, and their window. Derived is the
// module's document, Data its part (made from the document and the
// evaluation, writing its counts with WriteAscii), Window its window (made
// from the document and the evaluation).

#include "base/persist/xerror.h"
#include "framework/data/x_command.h"
#include "framework/data/x_data.h"
#include "framework/window/x_doc_win.h"
#include "graphtable/documents/graph_doc.h"
#include "gui/x_file_dialog.h"
#include "platform/sv/sv_string.h"

// Writes the counts of an evaluation's histogram part to a text file; a
// file that cannot be made is said with its name.
template <class Data> class HistogramTextExportCommand : public XCommand
{
public:
    HistogramTextExportCommand(XData& data, const SV::String& file) : XCommand(data), m_file(file)
    {
    }
    XCommand* clone() const override { return new HistogramTextExportCommand(*this); }
    bool DoAction() override
    {
        const auto* part = dynamic_cast<const Data*>(GetData().GetDocData(11));
        if (!part) return false;
        const XERROR e = part->WriteAscii(m_file);
        if (e == XERR_OPEN) {
            XErrorMessage(XERR_OPEN, m_file.GetStr());
            return false;
        }
        return e == XERR_NONE;
    }

private:
    SV::String m_file;
};

template <class Derived, class Data, class Window> class HistogramDocBase : public GraphDoc
{
public:
    static constexpr short XID = 11;
    static constexpr const char* FILTER_ASCII = "Histogram ASCII File";

    HistogramDocBase(const DynamicLibrary& library, const char* moduleFile, const char* name,
                     unsigned short idOffset)
        : GraphDoc(library, moduleFile, name, idOffset)
    {
        // The export-menu flag (0x20000) stays: the File > Export entry is
        // the only way to the text export of the counts.
        SetFlags(0x80000, false);
        SetFlags(0x40000000, true);
    }

    static Data* GetHistogramData(const XData* data)
    {
        return data ? dynamic_cast<Data*>(data->GetDocData(XID)) : nullptr;
    }

    XDocData* NewDocData(short, XData* data) override
    {
        auto* part = new Data(static_cast<Derived*>(this), data);
        InitData(*part, -1);
        return part;
    }
    // The axes' names for setting id -1 or 110, then the graph settings;
    // false for the print settings (150).
    bool InitData(Data& data, short id)
    {
        if (id == -1 || id == 110) {
            data.SetXAxis(SV::String("Quantum Level"), SV::String(), 0, 1.0);
            data.SetYAxis(SV::String("Count"), SV::String(), 0, 1.0);
        }
        ReadConfig(&data, id);
        ConfigTaken(data);
        return id != 150;
    }

    void InitDocDataXIds() override { AddUniqueXID(XID); }
    void AddFilter(FileDialogInterface& dialog, int kind, XCommand* command) const override
    {
        GraphDoc::AddFilter(dialog, kind, command);
        if (kind == 3)
            dialog.AddFilter(SV::String(FILTER_ASCII), SV::String("*.txt"), SV::String("TEXT"));
    }
    bool ExportDoc(const XData& data, const SV::String& file, const SV::String& filter) override
    {
        if (filter.IEquals(SV::String(FILTER_ASCII)))
            return HistogramTextExportCommand<Data>(const_cast<XData&>(data), file).Do();
        return GraphDoc::ExportDoc(data, file, filter);
    }
    // The drag of the markers stands in for the select and zoom modes.
    void ChangeMouse(unsigned short mode, XDocWin* window) override
    {
        auto* histogram = dynamic_cast<Window*>(window);
        if (!histogram || window->XId() != XID) return;
        GraphDoc::ChangeMouse(mode == 1902 || mode == 1903 ? 1901 : mode, window);
        histogram->InstallMouse();
    }
    XDocWin* NewWindow(XData& data) override
    {
        return new Window(static_cast<Derived*>(this), data);
    }
    void DestroyXDocument() override {}
    short XId() const override { return XID; }

protected:
    // What a module does to its part once the settings are taken.
    virtual void ConfigTaken(Data&) {}
};
