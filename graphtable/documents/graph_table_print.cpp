/*
 * Keeps the print settings of a graph and its table in step and moves them to and from storage.
 * Orientation, title and selection have setters that write the shared value and then both parts.
 * Registrate and the two config methods cover the shared values and pass the same list or key
 * prefix on to the parts.
 */
#include "graphtable/documents/graph_table_print.h"

#include "base/persist/load_list.h"
#include "framework/extension/x_app_extension.h"
#include "graphtable/documents/print_keys.h"

using printkeys::Flag;
using printkeys::ReadBool;

GraphTablePrintInfo::GraphTablePrintInfo() : m_font(SV::FAMILY_SWISS, SV::T_SIZE<short>(0, 0))
{
    m_graph.SetCoordMode(CoordinateAxes::MODE_3D);
    m_graph.SetLandscape(false);
    m_table.SetLandscape(false);
}

GraphTablePrintInfo::~GraphTablePrintInfo() = default;

void GraphTablePrintInfo::Registrate(XLoadList* list, short access, void* user)
{
    list->Registrate(TAG_STORED, &m_stored);
    list->Registrate(TAG_LANDSCAPE, &m_landscape);
    list->Registrate(TAG_ALL, &m_all);
    list->Registrate(TAG_SEPARATE, &m_separate);
    list->Registrate(TAG_TO_GRAPHIC, &m_toGraphic);
    list->Registrate(TAG_FONT, &m_font);
    list->Registrate(TAG_FONT_SIZE, &m_fontSize);
    m_graph.Registrate(list, access, user);
    m_table.Registrate(list, access, user);
}

// The parts are read first because SetLandscape then replaces the orientation in both of them with
// the shared one. The whole-data flag is assigned directly and leaves the parts' own flags as they
// were read.
void GraphTablePrintInfo::ReadConfig(XAppExtension* ext, const SV::String& prefix)
{
    if (!ext) return;
    m_graph.ReadConfig(ext, prefix);
    m_table.ReadConfig(ext, prefix);
    SetLandscape(ReadBool(ext, prefix + "PrintLandscape", "0"));
    m_newPage = ReadBool(ext, prefix + "PrintNewPage", "1");
    m_all = ReadBool(ext, prefix + "PrintAll", "1");
    m_separate = ReadBool(ext, prefix + "PrintSeparate", "0");
    m_toGraphic = ReadBool(ext, prefix + "PrintTableToGrafic", "0");
}

void GraphTablePrintInfo::WriteConfig(XAppExtension* ext, const SV::String& prefix) const
{
    if (!ext) return;
    m_graph.WriteConfig(ext, prefix);
    m_table.WriteConfig(ext, prefix);
    ext->WriteKey(prefix + "PrintLandscape", Flag(m_landscape));
    ext->WriteKey(prefix + "PrintNewPage", Flag(m_newPage));
    ext->WriteKey(prefix + "PrintAll", Flag(m_all));
    ext->WriteKey(prefix + "PrintSeparate", Flag(m_separate));
    // The spelling of this key has to match the one in ReadConfig, or the saved choice is no
    // longer found.
    ext->WriteKey(prefix + "PrintTableToGrafic", Flag(m_toGraphic));
    ext->WriteKey(prefix + "PrintFontSize", SV::String(int(m_fontSize)));
}

void GraphTablePrintInfo::SetLandscape(bool on)
{
    m_landscape = on;
    m_graph.SetLandscape(on);
    m_table.SetLandscape(on);
}

// Unlike SetAll, which changes only the shared flag, this keeps three flags equal:
// SetSelected(true) makes all of them false.
void GraphTablePrintInfo::SetSelected(bool selected)
{
    m_all = !selected;
    m_graph.SetAll(!selected);
    m_table.SetAll(!selected);
}

void GraphTablePrintInfo::SetTitle(const SV::String& title)
{
    m_title = title;
    m_graph.SetTitle(title);
    m_table.SetTitle(title);
}
