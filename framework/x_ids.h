#pragma once
// The numbers by which the framework, the program and the modules address
// one another: menu items and commands, the shared menus and tool boxes,
// framework messages, the extension ids the framework knows, status bar
// items and the message between two instances. A module's
// own ids live with the module; these are the ones several layers share.

#include <cstdint>

// --- Resources of the main window -------------------------------------------
constexpr uint16_t RID_MAIN_MENU = 1000;      // menu bar with an evaluation open
constexpr uint16_t RID_INIT_MENU = 1001;      // menu bar without one
constexpr uint16_t RID_APP_BOX = 1000;        // the application tool box
constexpr uint16_t RID_MOUSE_TEMPLATE = 1001; // the mouse-mode tool box
constexpr uint16_t RID_EDIT_MENU = 1200;      // the document windows' edit menu
constexpr uint16_t RID_CTL_MENU = 2000;       // a control window's menu

// --- Popups of the menu bar -------------------------------------------------
constexpr uint16_t MENU_FILE = 1100;
constexpr uint16_t MENU_IMPORT = 1107;
constexpr uint16_t MENU_EXPORT = 1108;
constexpr uint16_t MENU_EDIT = 1200;
constexpr uint16_t MENU_OPTIONS = 1400;
constexpr uint16_t MENU_EVALUATION = 1500;
constexpr uint16_t MENU_VIEW = 1600;
constexpr uint16_t MENU_WINDOW = 1700;
constexpr uint16_t MENU_HELP = 1800;

// --- File -------------------------------------------------------------------
constexpr uint16_t ID_OPEN = 1102;
constexpr uint16_t ID_SAVE = 1104;
constexpr uint16_t ID_SAVE_AS = 1105;
constexpr uint16_t ID_CLOSE = 1106;
constexpr uint16_t ID_IMPORT_TEMPLATE = 1107;
constexpr uint16_t ID_EXPORT_TEMPLATE = 1108;
constexpr uint16_t ID_NEW_EVALUATION = 1109;
constexpr uint16_t ID_SAVE_EVALUATION_AS = 1110;
constexpr uint16_t ID_ACQUIRE = 1111;
constexpr uint16_t ID_SELECT_SOURCE = 1112;
constexpr uint16_t ID_CONVERT_DRAVON = 1113;
constexpr uint16_t ID_TRANSFER = 1115;
constexpr uint16_t ID_PRINT = 1116;
constexpr uint16_t ID_PREVIEW = 1118;
constexpr uint16_t ID_PRINTER_SETUP = 1119;
constexpr uint16_t ID_INFORMATION = 1120;
constexpr uint16_t ID_EXIT = 1121;
constexpr uint16_t ID_EXPORT_RESULTS = 1122;
// The recent-files entries are numbered from here.
constexpr uint16_t ID_RECENT_FILES_BASE = 1150;

// --- Edit -------------------------------------------------------------------
constexpr uint16_t ID_UNDO = 1201;
constexpr uint16_t ID_REDO = 1202;
constexpr uint16_t ID_CUT = 1203;
constexpr uint16_t ID_COPY = 1204;
constexpr uint16_t ID_PASTE = 1205;
constexpr uint16_t ID_DELETE = 1206;
constexpr uint16_t ID_SELECT_ALL = 1207;
constexpr uint16_t ID_UNSELECT = 1208;
constexpr uint16_t ID_COPY_CONTENT = 1209;
// The overlay items of the image windows' edit menus.
constexpr uint16_t ID_OVERLAY_PROPERTIES = 1210;
constexpr uint16_t ID_DUPLICATE = 1211;
constexpr uint16_t ID_EDIT_SELECTION = 1214;
constexpr uint16_t ID_ALIGN = 1215; // the popup; the four edges follow
constexpr uint16_t ID_ALIGN_LEFT = 1216;
constexpr uint16_t ID_ALIGN_TOP = 1217;
constexpr uint16_t ID_ALIGN_RIGHT = 1218;
constexpr uint16_t ID_ALIGN_BOTTOM = 1219;

// --- Evaluation and options -------------------------------------------------
constexpr uint16_t ID_EVALUATION_MODE = 1300;
constexpr uint16_t ID_IMAGE_SEARCH_PATH = 1401;
constexpr uint16_t ID_PREFERENCES = 1402;
constexpr uint16_t ID_AUTOSAVING = 1403;
constexpr uint16_t ID_OVERLAYS = 1404;
constexpr uint16_t ID_IMAGE_ATTRIBUTES = 1405;
constexpr uint16_t ID_OPTIONS_RESERVED = 1406;
constexpr uint16_t ID_DRAG_MODE = 1407;
constexpr uint16_t ID_OVERLAY_COLORS = 1408;
constexpr uint16_t ID_AUTO_EXPORT = 1411;
constexpr uint16_t ID_DEFAULT_AUTO_EXPORT = 1412;
constexpr uint16_t ID_REGISTRATION = 1415;
// The controls' and the documents' own items are numbered from here.
constexpr uint16_t ID_FIRST_CONTROL = 1501;
constexpr uint16_t ID_FIRST_DOCUMENT = 3001;
// The image documents' own item for the overlay setup (as ID_OVERLAYS).
constexpr uint16_t ID_DOC_OVERLAYS = 3009;

// --- View, window, help -----------------------------------------------------
constexpr uint16_t ID_STATUS_BAR = 1601;
constexpr uint16_t ID_VIEW_RESULTS = 1611;
constexpr uint16_t ID_CASCADE = 1701;
constexpr uint16_t ID_TILE = 1702;
constexpr uint16_t ID_HORIZONTAL = 1703;
constexpr uint16_t ID_VERTICAL = 1704;
constexpr uint16_t ID_ARRANGE = 1705;
constexpr uint16_t ID_CLOSE_ALL = 1706;
constexpr uint16_t ID_CLOSE_WINDOW = 1707;
constexpr uint16_t ID_ZOOM_ALL = 1708;
constexpr uint16_t ID_FIT_WINDOW = 1709;
constexpr uint16_t ID_HELP_CONTENTS = 1801;
constexpr uint16_t ID_HELP_INDEX = 1802;
constexpr uint16_t ID_ABOUT = 1803;
constexpr uint16_t ID_BALLOON_HELP = 1804;
constexpr uint16_t ID_FIRST_MANUAL = 1810;

// --- Mouse modes ------------------------------------------------------------
constexpr uint16_t ID_MOUSE_SELECT = 1901;
constexpr uint16_t ID_MOUSE_ZOOM = 1902;
constexpr uint16_t ID_MOUSE_MOVE = 1903;
constexpr uint16_t ID_MOUSE_PIPETTE = 1904;
constexpr uint16_t ID_MOUSE_CUT = 1905;

// --- Framework messages (XApp::MsgToAll, XAppExtension::ReceiveMessage) ------
// What each means is set by its sender; these are the framework's own uses.
constexpr int MSG_CONFIG_LOADED = 3;       // a control's configuration was loaded
constexpr int MSG_REDRAW = 1000;           // redraw: palette or orientation changed
constexpr int MSG_NAME_CHANGED = 1001;     // an evaluation's name changed
constexpr int MSG_CHANGED = 1002;          // mouse mode, display or click editing changed
constexpr int MSG_DATA_INITIALISED = 1003; // XApp::InitData ran (parameter: the access)
constexpr int MSG_COLORS_CHANGED = 1005;   // overlay colours or the raw data replaced
constexpr int MSG_UNLINK_ALL = 1010;       // the extensions are about to be unlinked
constexpr int MSG_BEFORE_PRINT = 1012;     // an evaluation is about to print

// --- Extension ids the framework knows --------------------------------------
constexpr short IMAGE_DOC_XID = 10; // the grey image document
constexpr short PREVIEW_XID = 50;   // the print preview

// --- Status bar items -------------------------------------------------------
constexpr uint16_t STATUS_ITEM_POSITION = 100;
constexpr uint16_t STATUS_ITEM_VALUE = 101;

// --- Window messages the main window's hook answers -------------------------
constexpr uint32_t WM_WININICHANGE = 0x001A;    // the system settings changed
constexpr uint32_t WM_DEVMODECHANGE = 0x001B;   // the printer settings changed
constexpr uint32_t WM_QUERYNEWPALETTE = 0x030F; // the window may realise its palette
constexpr uint32_t WM_PALETTECHANGED = 0x0311;  // another window changed the palette
// Posted by the autosave timer, so that saving runs outside the timer.
constexpr uint32_t WM_AUTOSAVE = 0x0500;
// From a later start of the program: open the files it was given.
constexpr uint32_t WM_INSTANCE_OPEN = 0x0501;
