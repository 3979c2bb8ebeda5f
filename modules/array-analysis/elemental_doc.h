#pragma once
// The "Array Elemental Display" document (extension and data part 72): the
// schematic view of an evaluated array. It makes the right kind of display
// data for each evaluation, opens its window, turns the messages of the
// image, array, comparison and analysis documents into updates of that
// data, binds the mouse tools, exports the diagram as a Windows metafile,
// keeps its settings in its ini group and hands out its printed pages and
// print panels (elemental_print.cpp). Its window names the spot under the
// mouse in the status bar.

#include "image/output/print/image_print_parameter.h"
#include "image/output/window/output_doc.h"
#include "image/output/window/output_doc_window.h"

class ElementalDocData;

class ElementalDoc : public OutputDoc
{
public:
    static constexpr short XID = 72;
    static constexpr unsigned short RESOURCE_INDEX = 1;
    static constexpr const char* NAME = "Array Elemental Display";
    // Print panels: kind, and the panel ids (their resources are these
    // plus the resource index).
    static constexpr short PANEL_PRINT = 50;
    static constexpr unsigned short PANEL_PRINT_SETUP = 1000;
    static constexpr unsigned short PANEL_PRINT_REDUCED = 1010;
    // Settings ids of LoadConfig and SaveConfig.
    static constexpr short CONFIG_ALL = -1;
    static constexpr short CONFIG_PROTOCOL = 150;

    ElementalDoc(const DynamicLibrary& library, const char* moduleFile, const char* name);
    ~ElementalDoc() override;

    // The evaluation's elemental display data, or null.
    static ElementalDocData* GetElementalData(const XData* data);

    XDocData* NewDocData(short xid, XData* data) override;
    void AddFilter(FileDialogInterface& dialog, int kind, XCommand* command) const override;
    bool ExportDoc(const XData& data, const SV::String& file, const SV::String& filter) override;
    void ChangeMouse(unsigned short mode, XDocWin* window) override;
    void LoadConfig(XData& data, short xid) override;
    void SaveConfig(const XData& data, short xid) override;
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short panel,
                                      unsigned short owner) override;
    void CreateXDocument() override;
    XDocWin* NewWindow(XData& data) override;
    bool CollectPages(XPrintList* list, XData& data, COLLECT_PAGES kind) override;
    XParam ReceiveMessage(short sender, int message, XParam value, XData* data) override;
    short XId() const override { return XID; }

    OutputViewPrintParameter& GetPrintParameter() { return m_print; }
    const OutputViewPrintParameter& GetPrintParameter() const { return m_print; }

private:
    OutputViewPrintParameter m_print;
};

// Beside the diagram, right of its output area, the window keeps a white
// strip with the colour legend, bottom-aligned as in an exported metafile;
// the legend's labels take the window's font (the legend halves the font
// it is drawn with), smaller when the window is too low for it.
class ElementalDocWindow : public OutputDocWindow
{
public:
    ElementalDocWindow(ElementalDoc* document, XData& data);
    ~ElementalDocWindow() override;

    void Paint(const SV::T_RECTANGLE<short>& rect) override;
    void Resize() override;
    // A change of the display can change the legend's width: the strip
    // follows before the window is painted again.
    void InvalidateDocWin() override;
    // Where the legend stands in the window (empty without the display's
    // data) and the font it is drawn with.
    SV::T_RECTANGLE<short> GetLegendRect();
    SV::Font GetLegendFont();

    // Item 100 the spot's label, ", " and its value; item 101 its name;
    // both cleared outside the spots.
    void SetMousePositionStatus(SV::Window* source, const SV::T_POINT<short>& pos) override;
    virtual short GetElementalXId() const { return ElementalDoc::XID; }

private:
    // The strip's width for the legend in its font, margins included.
    short LegendReserve();
};
