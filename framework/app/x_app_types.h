#pragma once
// The kinds that the application object and the extensions pass each other
// (page collection, menu popups, evaluation initialisation), apart from the
// application object so that evaluations, documents and controls can name
// them without including it.

#include <cstdint>

// The value a message or command carries and returns: wide enough for a
// pointer, as some commands hand over records or objects.
using XParam = std::intptr_t;

// The kind of page collection asked of every document when printing: print
// and preview use the preview document's program-wide page settings, the
// protocol kinds the settings stored in the evaluation.
enum COLLECT_PAGES
{
    COLLECT_PRINT = 0,
    COLLECT_PREVIEW = 1,
    COLLECT_PROTOCOL_PRINT = 2,
    COLLECT_PROTOCOL_PREVIEW = 3,
};

// The popup an extension inserts its items into (XApp::GetAppSubMenu).
enum APPMENUTYPE
{
    APPMENU_EXPORT = 0,
    APPMENU_IMPORT = 1,
    APPMENU_VIEW = 2,
    APPMENU_NONE = 3,
    APPMENU_EVALUATION = 4,
    APPMENU_INIT_EVALUATION = 5,
    APPMENU_OPTIONS = 6,
    APPMENU_INIT_OPTIONS = 7,
};

// How an evaluation is being initialised (XApp::InitData).
enum INITDATA_ACCESS
{
    INITDATA_NEW = 0,
    INITDATA_LOADED = 1,
    INITDATA_IMPORTED = 2,
    INITDATA_RESET = 3,
    INITDATA_NEWCOMMAND = 4,
};
