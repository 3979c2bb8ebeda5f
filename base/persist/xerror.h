#pragma once
// Result codes of every fallible operation (XERROR, 0 = success)
// and warning codes (XWARNING, 0 = none), with the English texts the user sees
// and the functions that show them in message boxes.
//
// Both enumerations are plain integers underneath: codes without a name of
// their own (1, 4, 5, 6, 12, 20, 27..31, 53, above 56) are valid values,
// made with XERROR(n).

namespace SV {
class String;
}

enum [[nodiscard]] XERROR : int{
    XERR_NONE = 0,
    XERR_FAILED = 1,       // generic failure of killFile, renameFile, copyFile, createDirectory
    XERR_ABORTED = 2,      // aborted by the user
    XERR_NOTPROCESSED = 3, // nothing to do
    XERR_OPEN = 7,         // open failed
    XERR_CLOSE = 8,        // close failed
    XERR_READ = 9,         // read failed
    XERR_WRITE = 10,       // write failed
    XERR_EOF = 11,         // unexpected end of file
    XERR_DISKFULL = 13,    // disk full
    XERR_ACCESS = 14,      // access denied
    XERR_INUSE = 15,       // file in use
    XERR_NOTFOUND = 16,    // not found
    XERR_BADDATA = 17,     // bad data
    XERR_BADFORMAT = 18,   // bad format
    XERR_UNKNOWNFORMAT = 19,
    XERR_CHECKSUM = 21,
    XERR_GXP = 22, // GxP evaluation refused
    XERR_SIGNATURE = 23,
    XERR_DIGEST = 24,
    XERR_INTEGRITY = 25,
    XERR_CFR11 = 26, // regulated evaluation refused
    XERR_NOIMAGE = 32,
    XERR_COLORFORMAT = 33,
    XERR_IMAGEMISMATCH = 34,
    XERR_NEWERDATA = 35,    // newer file, data may be ignored
    XERR_NEWERVERSION = 36, // newer file, cannot open
    XERR_MEMORY = 37,
    XERR_PRINTSTART = 38,
    XERR_NOPRINTER = 39,
    XERR_PRINTBUSY = 40, // the printer runs another job
    XERR_PRINTPAGESTART = 41,
    XERR_PRINT = 42,
    XERR_PRINTPAGEEND = 43,
    XERR_PRINTEND = 44,
    XERR_TWAINMANAGER = 45,
    XERR_TWAINSOURCE = 46,
    XERR_TWAINENABLE = 47,
    XERR_TWAINTRANSFER = 48,
    XERR_TWAINSECOND = 49,
    XERR_OPERATION = 50,
    XERR_CLIPBOARDMEMORY = 51,
    XERR_REGIONSMALL = 52,
    XERR_INPUTSMALL = 54,
    XERR_INPUTLARGE = 55,
    XERR_NOINTERSECTION = 56,
};

enum XWARNING : int
{
    XWARN_NONE = 0,
    XWARN_HIGHERVERSION = 1, // file of a higher software version
    XWARN_DATAIGNORED = 2,   // data ignored while loading
    XWARN_CHECKSUM = 3,
    XWARN_SIGNATURE = 4,
    XWARN_DIGEST = 5,
    XWARN_OTHERAPP = 6,  // data of another application
    XWARN_CLIPBOARD = 7, // clipboard copy incomplete
    XWARN_NAMETABLE = 8, // name table converted
    XWARN_UNSIGNED = 9,  // unsigned data
};

// The text of an error code; NAME is replaced by name, or "(NULL)" when name is
// null. Code 0 gives an empty text. Line feeds become the platform's line ends.
SV::String GetXErrorMessage(XERROR code, const char* name);

// The text of a warning code; NAME is the name (empty when null); extra is
// appended to warning 2 only. Unknown codes give an empty text.
SV::String GetXWarningMessage(XWARNING code, const char* name, const char* extra = nullptr);

// Shows text in the modal error box and waits for it to close.
void ShowErrorMessage(const char* text);

// A layer above may add a paragraph to the shown text of an error about a
// file (how to trust the key of a signature, say): the hint gets the code
// and the file's name and gives an empty text when it has nothing to add.
// Null removes it.
using XErrorHint = SV::String (*)(XERROR code, const char* name);
void SetXErrorHint(XErrorHint hint);

// Shows the text of code; codes 0, 2 and 3 show nothing. The two are the same.
void ShowXErrorMessage(XERROR code, const char* name);
void XErrorMessage(XERROR code, const char* name);

// Shows the text of a warning in the modal warning box unless it is empty.
void ShowXWarningMessage(XWARNING code, const char* name, const char* extra);
void XWarningMessage(XWARNING code, const char* name);
