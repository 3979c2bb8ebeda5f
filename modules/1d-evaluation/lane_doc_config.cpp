// The 1D profile document's settings: the document's own (print settings,
// parameter set, profile export and band matrix) and those of the
// evaluation's document data.
#include "framework/data/parameter_config.h"
#include "modules/1d-evaluation/lane_doc.h"
#include "modules/1d-evaluation/lane_doc_data.h"

void LaneDoc::LoadConfig(XData& data, short id)
{
    if (id == -1) {
        GetPrintInfo().ReadConfig(this, SV::String("Doc"));
        ParameterReadConfig reader(this, SV::String());
        GetExportParameter().Accept(reader);
        m_exportInfo.ReadConfig(this, SV::String());
        m_matrixInfo.ReadConfig(this, SV::String());
    }
    LaneDocData* lanes = GetLaneDocData(&data);
    if (!lanes) return;
    lanes->ReadLabelFormats(this);
    const int flags = id == -1 ? 0x100C : id == CONFIG_PRINT ? 0x8 : 0x1004;
    lanes->initData(this, flags);
    lanes->InitData(data, LaneDocData::INIT_IDLE);
    data.InvalidateWindow(XID);
}

void LaneDoc::SaveConfig(const XData& data, short id)
{
    GraphTableDoc::SaveConfig(data, id);
    if (id == -1) {
        m_exportInfo.WriteConfig(this, SV::String());
        m_matrixInfo.WriteConfig(this, SV::String());
    }
    if (id == CONFIG_PRINT) return;
    if (LaneDocData* lanes = GetLaneDocData(&data)) lanes->WriteSettings(this);
}
