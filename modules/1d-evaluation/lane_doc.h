#pragma once
// LaneDoc: the 1D profile document ("1D Profile", extension 20). For each
// evaluation it makes the 1D document data, binds it to the evaluation's
// image (the grey image, part 10, or the multi-channel image, part 16) and
// to the quantity and run-length calibrations (parts 21 and 30), follows
// the user's switching between windows and evaluations, and keeps the
// document's settings (lane_doc_config.cpp).
//
// The document's graph-and-table window, its band table, files, editing and
// calibration come with their own parts of the module; until then the
// document opens no window of its own and offers no panels, files or
// editing modes: its evaluations are lanes on the image window.

#include "data1d/lane/lane_list.h"
#include "graphtable/documents/graph_table_doc.h"
#include "modules/1d-evaluation/profile_settings.h"

#include <cstdint>
#include <memory>

class LaneDocData;

namespace SV {
class Pointer;
}

class LaneDoc : public GraphTableDoc
{
public:
    static constexpr short XID = 20;
    static constexpr const char* NAME = "1D Profile";
    static constexpr const char* STANDARD_FILE = "d1-quant.std";
    static constexpr const char* LANE_FORMAT = "VexaLane";
    // The band table's name in the export and automatic-export commands.
    static constexpr unsigned short RES_TABLE_NAME = 3042;
    enum : unsigned short
    {
        RES_MOVE_POINTER = 2002,
        RES_COPY_POINTER = 2003,
    };
    // Mouse modes the document acts on.
    enum : unsigned short
    {
        MOUSE_MARK = 1901,
        MOUSE_PEAK = 1906,
        MOUSE_BASE = 1907,
        MOUSE_BACKGROUND_BAND = 2021,
    };

    LaneDoc(const DynamicLibrary& library, const char* moduleFile, const char* name);
    LaneDoc(const LaneDoc&) = delete;
    LaneDoc& operator=(const LaneDoc&) = delete;
    ~LaneDoc() override;

    short XId() const override { return XID; }

    // The view-menu entry, then the band table's id; first + 2.
    unsigned short InitMenuIds(unsigned short first) override;
    void InitDocDataXIds() override;
    // The view entry; in the view menu (type 0) the band table's entry too.
    void InsertMenuItems(SV::Menu* menu, APPMENUTYPE type, unsigned short position) override;
    // "Profile Peak Table" for the export commands of the band table.
    SV::String GetGUINameFor(XCommand* command, bool undo) override;
    // Part 20 the document data, 720 the window settings.
    XDocData* NewDocData(short xid, XData* data) override;
    void InitData(XData& data, INITDATA_ACCESS access) override;
    void ActivateData(XData* data) override;
    void ActivateXDoc(XDocWin* window, XData* data) override;
    // None yet: the document's window comes with its own part.
    XDocWin* NewWindow(XData& data) override;
    void ChangeMouse(unsigned short mode, XDocWin* window) override;
    void LoadConfig(XData& data, short id) override;
    void SaveConfig(const XData& data, short id) override;
    DlgPanelWindow* CreatePanelWindow(SV::Window* parent, short context,
                                      unsigned short id) override;
    void CreateXDocument() override;
    void DestroyXDocument() override;
    void PrintOverlays(short, XPrinter&, XData&) override {}

    // --- profile files (lane_doc_files.cpp) ---------------------------------
    static constexpr const char* FILTER_PROFILE = "VEXA Profile Format";
    static constexpr const char* FILTER_PROFILE_TEXT = "Profile ASCII File";
    // The extension "txt" or "vpf" in any case.
    bool HasFileFormat(const SV::String& file, const SV::String& filter) const override;
    void AddFilter(FileDialogInterface& dialog, int kind, XCommand* command) const override;
    bool LoadDoc(XData& data, const SV::String& file, const SV::String& filter) override;
    // False without 1D data or when the file could not be written.
    bool SaveDoc(XData& data, const SV::String& file, const SV::String& filter, bool flag) override;
    bool ExportDoc(const XData& data, const SV::String& file, const SV::String& filter) override;
    // The kind of a profile file by its extension: 0 none, 1 and 3 text, 2 native.
    static int ProfileFileKind(const SV::String& file);
    // Writes the document data as a native profile file; the loader's error.
    static XERROR WriteProfileFile(LaneDocData& data, const SV::String& file);

    // The evaluation's 1D document data, or null.
    static LaneDocData* GetLaneDocData(const XData* data);

    LaneDocData* GetCurrentData() const { return m_currentData; }
    LaneList* GetCurrentLaneList() const { return m_currentLanes; }
    XDocWin* GetCurrentWindow() const { return m_currentWindow; }
    XDocData* GetMasterData() const { return m_masterData; }
    XDocWin* GetMasterWindow() const { return m_masterWindow; }
    // The graph pane of the current window; null without one.
    SV::Window* GetGraphWindow() const;
    // Repaints the current window's graph (and its lane panel).
    void UpdateGraphWindow();
    void SetBaseDrag(bool on) { m_baseDrag = on; }
    bool GetBaseDrag() const { return m_baseDrag; }

    ProfileExportInfo& GetProfileExportInfo() { return m_exportInfo; }
    PeakMatrixInfo& GetPeakMatrixInfo() { return m_matrixInfo; }
    uint32_t GetLaneFormat() const { return m_laneFormat; }
    LaneList& GetCopyList() { return m_copyList; }
    const SV::Pointer* GetMovePointer() const { return m_movePointer.get(); }
    const SV::Pointer* GetCopyPointer() const { return m_copyPointer.get(); }

    // The band finder's manual add mode in the current evaluation's data.
    void SetManualPeakAddMode(int32_t mode);
    int32_t GetManualPeakAddMode() const;

    // The mouse handlers of the graph and the editing modes come with the
    // document's window; until then they take nothing.
    int32_t GraphLDown(XMouse* mouse);
    int32_t GraphMove(XMouse* mouse);

private:
    // The export dialog; true when it was confirmed.
    bool CheckProfileExportInfo();
    // The data of the evaluation's master extension and its window.
    void TakeMaster(XData* data);

    ProfileExportInfo m_exportInfo;
    PeakMatrixInfo m_matrixInfo;
    LaneDocData* m_currentData = nullptr;
    XDocWin* m_currentWindow = nullptr;
    LaneList* m_currentLanes = nullptr;
    XDocData* m_masterData = nullptr;
    XDocWin* m_masterWindow = nullptr;
    std::unique_ptr<SV::Pointer> m_movePointer;
    std::unique_ptr<SV::Pointer> m_copyPointer;
    uint32_t m_laneFormat = 0;
    LaneList m_copyList;
    bool m_baseDrag = false;
};
