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

#include "data1d/baseline/node_list.h"
#include "data1d/peak/drag_peak.h"
#include "modules/1d-evaluation/vxd1_510_export.h"

#include <cstdint>
#include <memory>
#include <vector>

class LaneDocData;
class LaneDocWindow;
class XKey;
class XEdit;
class XMouse;
class XObserverCommand;
class XOutput;
class XMap;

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
    // The band table's name, "Profile Peak Table" (from the resources).
    SV::String GetTableName() const override;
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

    // --- band editing on the image and band selection in the graph
    // (band_editing.cpp); every handler answers 1 when it took the event.
    int32_t GraphLDown(XMouse* mouse);
    int32_t GraphMove(XMouse* mouse);
    int32_t SelectDown(SV::Window* window, XMouse* mouse);
    int32_t SelectDrag(XMouse* mouse);
    int32_t SelectUp(XMouse* mouse);
    int32_t SelectEnd(XMouse* mouse);
    // The image window's mouse in band mode (the lane control installs them).
    VXD1_510_EXPORT int32_t BandLeft(XMouse* mouse);
    VXD1_510_EXPORT int32_t BandMove(XMouse* mouse);
    VXD1_510_EXPORT int32_t BandRight(XMouse* mouse);
    int32_t ActivateBand(XMouse* mouse);
    int32_t DragBandLeft(XMouse* mouse);
    int32_t DragBandRight(XMouse* mouse);
    int32_t DragBandMove(XMouse* mouse);
    int32_t BandBeginDrag(XMouse* mouse);
    int32_t BandMoveDrag(XMouse* mouse);
    int32_t BandUpDrag(XMouse* mouse);
    int32_t BandOkDrag(XMouse* mouse);
    int32_t BandEndDrag(XMouse* mouse);
    int32_t BandKeyCmd(XKey* key);
    int32_t BandKeyMove(XKey* key);
    void BandDrawDrag();
    // The edited band over the image windows (10, 16).
    void PaintOverlays(short type, XOutput& output, XData& data) override;

    // --- peak editing in the graph (peak_editing.cpp) ---------------------
    int32_t PeakLeft(XMouse* mouse);
    int32_t PeakRight(XMouse* mouse);
    int32_t PeakMove(XMouse* mouse);
    int32_t ActivatePeak(XMouse* mouse);
    VXD1_510_EXPORT int32_t StartPeakEditor();
    int32_t DuplicatePeak();
    int32_t DragPeakLeft(XMouse* mouse);
    int32_t DragPeakRight(XMouse* mouse);
    int32_t DragPeakMove(XMouse* mouse);
    int32_t PeakBeginDrag(XMouse* mouse);
    int32_t PeakMoveDrag(XMouse* mouse);
    int32_t PeakUpDrag(XMouse* mouse);
    int32_t PeakOkDrag(XMouse* mouse);
    int32_t PeakEndDrag(XMouse* mouse);
    int32_t PeakKeyCmd(XKey* key);
    int32_t PeakKeyMove(XKey* key);
    // Commits (true) or drops the edited band.
    int32_t PeakEnter(bool commit);
    void DrawDragPeak();
    void SetPeakMouse(XDocWin* window);
    void ClearDragState(LaneDocWindow* window, LaneDocData* data);

    // --- baseline editing in the graph (baseline_editing.cpp) --------------
    int32_t BaseLeft(XMouse* mouse);
    int32_t BaseRight(XMouse* mouse);
    int32_t BaseMove(XMouse* mouse);
    int32_t ActivateBase(XMouse* mouse, bool allowNew);
    int32_t ReactivateBase();
    int32_t DragBaseLeft(XMouse* mouse);
    int32_t DragBaseRight(XMouse* mouse);
    int32_t DragBaseMove(XMouse* mouse);
    int32_t BaseBeginDrag(XMouse* mouse);
    int32_t BaseMoveDrag(XMouse* mouse);
    int32_t BaseUpDrag(XMouse* mouse);
    int32_t BaseEndDrag(XMouse* mouse);
    int32_t BaseKeyCmd(XKey* key);
    int32_t BaseKeyMove(XKey* key);
    int32_t BaseEnter(bool commit);
    // A node added at, or removed from, a view point of the graph.
    void InsertBaseNode(const SV::T_POINT<int32_t>& point);
    void DeleteBaseNode(const SV::T_POINT<int32_t>& point);
    void BaseActivate(SV::Menu* menu);
    // The edit menu while a baseline is edited: Delete removes the node
    // under the mouse.
    int32_t BaseEditDelete(XEdit* edit);
    int32_t BaseEditActivate(SV::Menu* menu);
    void SetBaseMouse(XDocWin* window);

    // --- edit menu, clipboard and keys (lane_doc_edit.cpp) -----------------
    int32_t EditCut(XEdit* edit);
    int32_t EditCopy(XEdit* edit);
    int32_t EditPaste(XEdit* edit);
    int32_t EditDelete(XEdit* edit);
    int32_t EditSelect(XEdit* edit);
    int32_t EditUnselect(XEdit* edit);
    int32_t EditActivate(SV::Menu* menu);
    int32_t KeyCmd(XKey* key);
    int32_t KeyMove(XKey* key);
    // The opaque token of the copy list on the clipboard and in drags, and
    // the live lane list a token names (null for a token of no live list).
    uint64_t GetCopyToken() const { return m_copyToken; }
    static const LaneList* LaneListOfToken(uint64_t token);
    static const LaneList* LaneListOfBytes(const std::vector<uint8_t>& bytes);

    // --- menus, commands and messages (lane_doc_messages.cpp) --------------
    int32_t MenuSelectHdl(SV::Menu* menu);
    bool InitBackMenu(unsigned short id, SV::Menu* menu) override;
    int32_t Command(int id) override;
    XParam ReceiveCommand(int command, XParam value, XData* data) override;
    void ChangeObserverLinks(const XObserverCommand& command) override;
    XParam ReceiveMessage(short sender, int message, XParam value, XData* data) override;
    // Every profile sampled again after the image's grey-value
    // interpretation changed; false without evaluation, data or master.
    bool MsgLookupChanged(XData* data);

private:
    // The export dialog; true when it was confirmed.
    bool CheckProfileExportInfo();
    // The data of the evaluation's master extension and its window.
    void TakeMaster(XData* data);
    // The registry of live copy lists behind the clipboard tokens.
    static uint64_t RegisterCopyList(const LaneList* list);
    static void UnregisterCopyList(uint64_t token);
    // The graph pane's window and the master's (image) window of the current
    // evaluation, and the image output; null without them.
    LaneDocWindow* CurrentLaneWindow() const;
    XDocWin* ImageWindow() const;
    XOutput* ImageOutput() const;
    // The hit tolerance on the image: 5 x 5 device pixels in raw units.
    SV::T_SIZE<int32_t> ImageTolerance() const;
    // Overlay actions of both windows for an edited band; cleared with false.
    void InstallBandOverlays(bool on);
    void InstallBaseOverlays(XDocWin* window);
    // The evaluation of the current data.
    XData* CurrentEvaluation() const;
    // A drag opens one gesture of the evaluation's undo buffer, so that the
    // commands it commits merge into one undo step.
    void BeginDragGesture();
    void EndDragGesture();
    // The map of the coordinate system that shows the edited band's profile.
    const XMap* EditedBandMap() const;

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
    uint64_t m_copyToken;
    bool m_baseDrag = false;
    // The band editor's pointer to the window the drag happens in and the
    // previous mouse point of a whole-band drag on the image.
    SV::Window* m_selectWindow = nullptr;
    SV::T_POINT<short> m_selectDown;
    SV::T_POINT<short> m_selectLast;
    SV::T_POINT<short> m_bandLast;
    // The down point of a band drag in the graph.
    SV::T_POINT<short> m_peakDown;
    // The evaluation whose undo buffer holds the open gesture of a drag.
    XData* m_gestureData = nullptr;
    // The node dragged and the redraw region of a baseline drag.
    NodeDragParam m_baseNode;
    SV::T_RECTANGLE<short> m_baseRedraw;
    // The last graph point under the mouse while a baseline is edited (the
    // Insert and Delete keys add and remove nodes there).
    SV::T_POINT<short> m_baseLast;
};
