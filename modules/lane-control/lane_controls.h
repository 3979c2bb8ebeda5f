#pragma once
// The three lane controls: D1LaneControl ("1D Lane Control") for 1D
// profile evaluations, TlcLaneControl ("TLC Lane Control") for thin-layer
// plates and CryLaneControl ("Crystallography Lane Control") for lanes on
// X-ray image plates. They differ in the finder kinds they install, their
// panels, mouse tools and menus; the TLC and crystallography controls show
// their option panels in place of the normal ones while the user edits
// the options.

#include "modules/lane-control/lane_control_base.h"

#include <cstdint>
#include <vector>

class CtlPanelWindow;

class LaneControl : public LaneControlBase
{
public:
    enum Kind : int
    {
        KIND_1D = 0,
        KIND_TLC = 1,
        KIND_CRY = 2,
    };
    // Commands of the tool boxes and menus.
    enum : unsigned short
    {
        CMD_DELETE_LANES = 1251,
        CMD_CHANGE_NAME = 1252,
        CMD_SET_WIDTH = 1253,
        CMD_FLIP = 1254,
        CMD_EXPAND = 1255,
        CMD_EDIT_PEAK = 1256,
        CMD_IMAGE_OVERLAYS = 3009,
        CMD_SEARCH_BASE = 3154,
        CMD_DELETE_BASE = 3155,
        CMD_SEARCH_PEAKS = 3156,
        CMD_DELETE_PEAKS = 3157,
        CMD_SHOW_PROFILES = 3174,
    };
    static constexpr const char* KEY_REGION_INFO = "D1RegionInfoPanel";

    LaneControl(const DynamicLibrary& library, const char* moduleFile, const char* name, Kind kind);
    ~LaneControl() override;

    Kind GetKind() const { return m_kind; }

    int CreateMissingDocData(XData& data) override;
    // 1D: a lane a twentieth of the image across the lanes (at least three
    // pixels) where the finder's is under two, and bands searched over a
    // profile smoothed over 7 samples, each at least 21 per mille of the
    // profile's band area; TLC: spots above five times the local noise,
    // smoothed at a width of 6 pixels.
    void SetStartingFinders(XData& data) override;
    // The lane width (pixels) a new 1D evaluation starts from on an image
    // the given number of pixels across its lanes.
    static int32_t StartingLaneWidth(int32_t across);
    void ActivateData(XData* data) override;
    void ChangeMouse(unsigned short mode, XDocWin* window) override;
    bool BackMouse(unsigned short id, const SV::T_POINT<short>& point) override;
    bool InitBackMenu(unsigned short id, SV::Menu* menu) override;
    void LoadConfig(XData& data, short id) override;
    void SaveConfig(const XData& data, short id) override;
    void CreateControl() override;
    void DestroyControl() override;
    void ActivateControl(XDocWin* window, bool activate) override;
    void UpdatePanels() override;
    void UpdateLaneView() override;
    int32_t Command(int command) override;
    // The status line after a TLC band search on lanes without a baseline
    // (their bands' background is 0 while it is to come from the
    // baseline); empty when every searched lane has one.
    static SV::String NoBaselineHint(XData& data);
    XParam ReceiveMessage(short sender, int message, XParam value, XData* data) override;

    // Crystallography: a radial (2022) or ring (2023) lane from the press.
    int32_t RingLaneDown(XMouse* mouse);

    // The column selection of the band read-out (TLC, crystallography).
    const std::vector<uint16_t>& GetColumnSelection() const { return m_columns; }
    void SetColumnSelection(const std::vector<uint16_t>& columns) { m_columns = columns; }
    // The list the band read-out shows and changes.
    std::vector<uint16_t>& ColumnSelection() { return m_columns; }
    static std::vector<uint16_t> ColumnSelectionFromString(const SV::String& text);
    static SV::String ColumnSelectionToString(const std::vector<uint16_t>& columns);

    // The options view of the TLC and crystallography controls.
    void ShowNormalView();
    void ShowOptionsView();
    bool IsOptionsView() const { return m_optionsView; }
    // OK of the options panel: the options into the evaluation as one command.
    void ApplyOptions(short integrationMode, int32_t laneFlags, int32_t bandMode);
    // OK of the options view: the choices of the two options panels applied.
    void CloseOptions();
    // The separators under panels 0 to 4 (TLC, crystallography).
    void SetSeparators(const std::vector<SV::Window*>& separators) { m_separators = separators; }
    const std::vector<SV::Window*>& GetSeparators() const { return m_separators; }

    // The menu's new-lane and search-direction choices (lane_menus.cpp).
    bool MenuSelect(unsigned short id);

private:
    // The image windows this control serves.
    bool ServesImage(short xid) const;
    // Flags the TLC and crystallography search and new-lane tools set.
    void SetModeFlags(unsigned short mode);

    Kind m_kind;
    std::vector<SV::Window*> m_separators;
    std::vector<uint16_t> m_columns;
    bool m_optionsView = false;
};

class D1LaneControl : public LaneControl
{
public:
    static constexpr const char* NAME = "1D Lane Control";
    D1LaneControl(const DynamicLibrary& library, const char* file, const char* name)
        : LaneControl(library, file, name, KIND_1D)
    {
    }
};

class TlcLaneControl : public LaneControl
{
public:
    static constexpr const char* NAME = "TLC Lane Control";
    TlcLaneControl(const DynamicLibrary& library, const char* file, const char* name)
        : LaneControl(library, file, name, KIND_TLC)
    {
    }
};

class CryLaneControl : public LaneControl
{
public:
    static constexpr const char* NAME = "Crystallography Lane Control";
    CryLaneControl(const DynamicLibrary& library, const char* file, const char* name)
        : LaneControl(library, file, name, KIND_CRY)
    {
    }
};

// The module's factory by extension name (any letter case); null for others.
XAppExtension* CreateLaneControl(const DynamicLibrary& library, const char* file, const char* name);
