#pragma once
// Every extension's overlays of an image document's evaluation on a
// printer: in colour (flag 2 always, flag 1 on a device of more than two
// colours) with the overlay pen, else in black with a white outline 0.1 mm
// wide (four white copies shifted by it, then the black one in place).

class XData;
class XPrinter;

void PrintImageOverlays(XPrinter& printer, unsigned short flags, short documentXId, XData& data);
