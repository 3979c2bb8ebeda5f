#pragma once
// What the whole array definition and measurement module (dezev510) shares:
// the extension and data ids it addresses, the choice between the filter,
// slide and compare variants, the active grid editor of an evaluation's
// image window, and the four configuration tables of the array module with
// their paths.
//
// Decisions kept in this file:
// - The variant is asked each time it matters and never kept: a compare
//   document loaded later, or a study changed, takes effect at once.
// - The URL link table is written back only when it was read, or when the
//   list changed after a failed read: a table that could not be read is
//   never replaced by an empty or partial list. A failed write is shown
//   with the table's path.

#include "base/persist/xerror.h"
#include "platform/sv/sv_string.h"

namespace SV {
class ResMgr;
}

class FieldMatrixInfoList;
class GridData;
class GridEntryEditor;
class GridTemplateData;
class GridTemplateList;
class ImgOverlayManager;
class SpottingMatrixInfoList;
class XData;
class XDocWin;

// Extension and data ids the array module works with.
enum : short
{
    XID_ARRAY_IMAGE = 10,
    XID_ARRAY_MULTI_IMAGE = 16,
    XID_ARRAY_RESULTS = 70,
    XID_ARRAY_COMPARE = 71,
    XID_ARRAY_ELEMENTAL = 72,
    XID_ARRAY_COMPARE_IMAGE = 74,
    XID_ARRAY_DEFINITION = 170,
    XID_ARRAY_MEASUREMENT = 175,
};

// Unique ids of the array studies.
enum : unsigned short
{
    STUDY_ARRAY_QUORIX = 4000,
    STUDY_ZEVIV_OZIR = 4010,
    STUDY_MICROARRAY = 4200,
};

enum class ArrayVariant
{
    FILTER,
    SLIDE,
    COMPARE,
};

// Compare when a document with id 71 is loaded, slide in the microarray
// study, filter otherwise.
ArrayVariant GetArrayVariant();
bool IsCompareVariant();
bool IsSlideStudy();
// The image window's id: 16 in the slide variant, 10 otherwise.
short GetArrayImageWindowId();

// The current editor of the evaluation's image window when it is a grid
// entry editor, else null.
GridEntryEditor* GetActiveGridEntryEditor(const XData* data);

// True for the grey (10) and the multi-channel (16) image windows.
bool IsArrayImageWindow(const XDocWin* window);
// The overlay manager of the image an array image window shows, or null
// (no window, another window, or no image behind it).
ImgOverlayManager* GetArrayImageOverlayManager(const XDocWin* window);

// The module's dialogs are built with the resources of the result table
// document (70): the scope makes them current while it lives and puts the
// previous ones back; IsValid is false (build no dialog) without that
// document.
class ArrayDialogResources
{
public:
    ArrayDialogResources();
    ~ArrayDialogResources();
    ArrayDialogResources(const ArrayDialogResources&) = delete;
    ArrayDialogResources& operator=(const ArrayDialogResources&) = delete;
    bool IsValid() const { return m_valid; }

private:
    SV::ResMgr* m_previous = nullptr;
    bool m_valid = false;
};

// The four tables made sure of in the configuration folder, their paths
// stored, the URL links read.
void InitArrayConfigTables(const SV::String& configFolder);
// The URL links written back to their table (see above); the error of the
// write, XERR_NONE when nothing was to be written.
XERROR SaveArrayUrlLinks();
// The paths empty again and the link state forgotten (module unload, tests).
void ResetArrayConfigTables();

// The table's path, with ", line <n>" when the last read of the table was
// refused at that line: what an error message names.
SV::String TablePlace(const SV::String& path);

const SV::String& GetSpotTablePath();
const SV::String& GetFieldTablePath();
const SV::String& GetGridTablePath();
const SV::String& GetUrlLinkTablePath();

XERROR ReadSpottingPatterns(SpottingMatrixInfoList& list);
XERROR WriteSpottingPatterns(SpottingMatrixInfoList& list);
XERROR ReadFieldPatterns(FieldMatrixInfoList& list);
XERROR WriteFieldPatterns(FieldMatrixInfoList& list);
XERROR ReadTemplateNames(GridTemplateList& list);
// The list written back as the template table's "ArrayTemplates" block,
// the table's other blocks kept (GridTemplateList::WriteNameList).
XERROR WriteTemplateNames(GridTemplateList& list);
// The name a template read from a file gets: the file's name (with its
// extension), " (", the file's date in the application's date format, ")".
SV::String TemplateNameOfFile(const SV::String& file);

XERROR ReadInternTemplate(GridTemplateData& data, const SV::String& identifier);
// The array of a template file (an evaluation file written by the template
// export) read into the grid; the reader's error otherwise.
XERROR ReadTemplateFile(GridData& grid, const SV::String& file);
