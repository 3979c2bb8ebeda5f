#pragma once
// Free helpers that the windows and dialogs of every module share: window
// placement, window/screen rectangles, aligned digit output, line wrapping,
// metafile export and the settings file of this library.

#include "platform/sv/color.h"
#include "platform/sv/geometry.h"
#include "platform/sv/sv_string.h"

#include <cstdint>

namespace SV {
class Bitmap;
class Font;
class ListBox;
class StatusBar;
class Menu;
class ToolBox;
class GDIMetaFile;
class OutputDevice;
class Window;
} // namespace SV

namespace GdiUtil {

void CenterOnParent(SV::Window& window);
void MoveToScreenCenter(SV::Window& window);
void PlaceWindowAtMousePos(SV::Window& window);

// Both corners converted in place; an empty right or bottom edge is taken
// from the left or top first.
SV::T_RECTANGLE<short>* OutputToScreenRect(SV::Window* window, SV::T_RECTANGLE<short>* rect);
SV::T_RECTANGLE<short>* ScreenToOutputRect(SV::Window* window, SV::T_RECTANGLE<short>* rect);

// Confines the mouse to a screen rectangle (null releases it): the window
// layer clamps the positions that mouse events report into it.
void ClipPointer(const SV::T_RECTANGLE<short>* screenRect);
void ClipPointer(SV::Window* window, const SV::T_RECTANGLE<short>& rect);
const SV::T_RECTANGLE<short>* GetPointerClip();

// The focus frame one pixel inside rect's left and top and on its right and
// bottom edges: every other pixel inverted, so drawing it twice removes it.
void DrawFocusRect(SV::OutputDevice* device, SV::T_RECTANGLE<short>& rect);

// Copies to result the first device font with the best score (one point each
// for the family, the pitch and the name part, 0 or empty matching any) and
// returns the score; 0 for a device without fonts.
uint16_t GetFontWithCertainProperties(SV::Font* result, const SV::OutputDevice& device,
                                      uint16_t family, uint16_t pitch, const SV::String& namePart,
                                      uint32_t unused);

SV::String InsertLineBreaks(const SV::String& text, char separator, const SV::OutputDevice& device,
                            int width);
// Every character in a cell as wide as the average character of sample ("X"
// when null or empty); narrow and wide letters are centred in their cell.
void OutputDeviceDrawTextMonospaced(SV::OutputDevice& device, const SV::T_POINT<short>& pos,
                                    const SV::String& text, const char* sample);
// The item's face (shrunk by 1) filled in the 3D face colour and the text
// drawn aligned over it in the bar's font, opaque; nothing without a bar.
void StatusBarSetItemTextMonospaced(SV::StatusBar* bar, uint16_t item, const SV::String& text,
                                    const char* sample);

// Separators (item type 3): RemoveDoubleSeparators drops leading, repeated
// and trailing ones; the tool-box form keeps only the last of every run.
void RemoveDoubleSeparators(SV::Menu& menu);
void ToolBoxDeleteConsecutiveSeparators(SV::ToolBox& toolBox);

SV::Bitmap CreateColorBitmap(const SV::Color& color, const SV::T_SIZE<short>& size);

// Metafile export; failures show error 37 or 10 and return false.
bool WriteWMFToFile(SV::GDIMetaFile& metaFile, const SV::String& path);
bool WriteEMFToFile(SV::GDIMetaFile& metaFile, const SV::String& path);
// The enhanced and the 16-bit form on the clipboard; false (after error 37)
// for a metafile without content.
bool WriteWMFToClipboard(SV::GDIMetaFile& metaFile);

} // namespace GdiUtil

namespace GuiUtil {

// Moves every selected entry one place up (-1) or down (+1), wrapping at the
// ends; the entries keep their order and stay selected.
void ListBoxMoveSelected(SV::ListBox& listBox, short direction);
void OutputDevicePaintShadowLine(SV::OutputDevice& device, SV::T_POINT<short> from,
                                 SV::T_POINT<short> to, SV::T_POINT<short> offset);
// flags 1: x from the reference and cell; 4: y likewise; 2: the reference's
// size; 8: the reference's font.
void WindowArrangeMatrix(SV::Window* window, SV::Window* reference, SV::T_POINT<short> cell,
                         SV::T_POINT<short> step, short flags);
void WindowArrangeVertical(SV::Window* window, SV::Window* reference, short row, short step,
                           short flags);
SV::T_POINT<short> WindowGetLowerLeftCorner(SV::Window* window, const SV::T_POINT<short>& fallback);

} // namespace GuiUtil

// Full path of this library's ini file (printer corrections and the like).
SV::String GetLibraryIniPath();

namespace GdiUtil {
using ::GetLibraryIniPath;
}
