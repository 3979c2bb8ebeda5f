/*
 * Turns the program's numeric error codes into message texts and shows them in a modal box. The
 * text comes from a plain switch that keeps no state; the display function asks it first and takes
 * an empty text as the sign to open no box. Which codes stay silent is therefore decided in the
 * switch alone.
 */
#include "app/error_texts.h"

#include "platform/sv/msgbox.h"

SV::String GetProgramErrorText(int code, const char* fileName)
{
    // A null name becomes an empty string here, so the cases below can join it without a test of
    // their own.
    const SV::String name(fileName ? fileName : "");
    switch (code) {
    case 0:
    case 2:
    case 3:
        return SV::String();
    case 7:
        return "Error opening file " + name;
    case 8:
        return "Error closing file " + name;
    case 9:
        return "Error reading file " + name;
    case 10:
        return "Error writing file " + name;
    case 11:
        return "Unexpected end of file " + name;
    case 13:
        return "Out of disk space";
    case 14:
        return "Access denied for file " + name;
    case 15:
        return "Access denied for file " + name +
               "\nThe file is currently used by this or another application.";
    case 16:
        return "Cannot find " + name;
    case 17:
        return "Bad data in file " + name;
    case 18:
        return "Bad format of file " + name;
    case 19:
        return "Unknown format of file " + name;
    case 32:
        return "Cannot find image to evaluation\r\n" + name;
    case 33:
        return "The color format of the image is not supported.";
    case 35:
        return "Evaluation " + name + "\r\nhas higher version. Some data can be ignored.";
    case 36:
        return "Evaluation " + name + "\r\nhas higher version. Cannot open file.";
    case 37:
        return name + ":\nOut of memory";
    case 38:
        return "Error starting printjob.";
    case 42:
        return "Print error:\nPrintjob terminated.\n";
    case 44:
        return "Error ending printjob.";
    case 45:
        return "Open TWAIN Manager failed.";
    case 46:
        return "Open TWAIN Source failed.";
    case 47:
        return "Enable TWAIN Source failed.";
    case 48:
        return "Chosen TWAIN Transfer is not supported.";
    case 49:
        return "Cannot open more than one TWAIN Source.";
    // A code without a case still gives a message: 12 with "a.img" reads "a.img: Unknown error".
    default:
        return name + ": Unknown error";
    }
}

void ShowProgramError(SV::Window* parent, int code, const char* fileName)
{
    SV::String text = GetProgramErrorText(code, fileName);
    if (text.IsEmpty()) return;
    // The table mixes "\n" and "\r\n", as in codes 15 and 35, so the breaks are converted before
    // the box gets the text.
    text.ConvertLineEnd();
    SV::ErrorBox(parent, SV::WB_OK, text).Execute();
}
