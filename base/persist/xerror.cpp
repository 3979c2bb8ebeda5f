/*
 * Builds the English message for an error or warning code from two tables private to these
 * functions. A row holds the text before and after the name; Find picks the row by code and the
 * two functions join the parts around the name. They differ when no row matches: an error still
 * gets a text with its number, a warning gets an empty one. Line feeds stay plain in the tables
 * and are converted once, as the last step.
 */
#include "base/persist/xerror.h"

#include "platform/sv/sv_string.h"

namespace {

// The text of a code with NAME marked by its position: before + name + after.
struct ErrorText
{
    // A plain int, so that one struct and one Find serve both XERROR and XWARNING.
    int code;
    const char* before;
    // When false, GetXErrorMessage leaves the name out even if the caller gives one.
    // GetXWarningMessage does not read this and goes by whether the name is null.
    bool hasName;
    const char* after;
};

// Codes must be unique, since Find returns the first match. A code without a row gets the
// unknown-number text, so a new XERROR value needs its row here.
const ErrorText kErrors[] = {
    {2, "ERR_ABBORTED: ", true, ""},
    {3, "ERR_NOTPROCESSED: ", true, ""},
    {7, "Error opening file ", true, ""},
    {8, "Error closing file ", true, ""},
    {9, "Error reading file ", true, ""},
    {10, "Error writing file ", true, ""},
    {11, "Unexpected end of file ", true, ""},
    {13, "Out of disk space", false, ""},
    {14, "Access denied for file ", true, ""},
    {15, "Access denied for file ", true,
     "\nThe file is currently used by this or another application."},
    {16, "Cannot find ", true, ""},
    {17, "Bad data in file ", true, ""},
    {18, "Bad format of file ", true, ""},
    {19, "Unknown format of file ", true, ""},
    {21, "Checksum validation failed for file\n", true, ""},
    {22, "Evaluation ", true,
     "\nhas to be opened under GxP conditions.\n\nAccess to evaluation file is denied."},
    {23, "Signature verification failed for file\n", true, ""},
    {24, "Digest verification failed for file\n", true, ""},
    {25, "Error opening file\n", true, "\n\nData integrity is violated. Evaluation is corrupted."},
    {26, "Evaluation ", true,
     "\nhas to be opened under 21 CFR part 11 conditions.\n\nAccess to evaluation file is "
     "denied."},
    {32, "Cannot find image to evaluation\n", true, ""},
    {33, "The color format of the image is not supported.", false, ""},
    {34, "This image does not fit to the other ones. ", true, ""},
    {35, "Evaluation ", true, "\nhas higher version. Some data can be ignored."},
    {36, "Evaluation ", true, "\nhas higher version. Cannot open file."},
    {37, "", true, ":\nOut of memory"},
    {38, "Error starting print job.", false, ""},
    {39, "Error: no printer is installed or selected.", false, ""},
    {40, "The printer is busy with another print job.", false, ""},
    {41, "Error starting print page.\nPrint job terminated.\n", false, ""},
    {42, "Print error:\nPrint job terminated.\n", false, ""},
    {43, "Error ending print page.\nPrint job terminated.\n", false, ""},
    {44, "Error ending print job.", false, ""},
    {45, "Open TWAIN Manager failed.", false, ""},
    {46, "Open TWAIN Source failed.", false, ""},
    {47, "Enable TWAIN Source failed.", false, ""},
    {48, "Chosen TWAIN Transfer is not supported.", false, ""},
    {49, "Cannot open more than one TWAIN Source.", false, ""},
    {50, "Operation error during ", true, ""},
    {51, "Out of memory. Can't copy to clipboard.", false, ""},
    {52, "The selected region was too small so that the desired action couldn't be performed.",
     false, ""},
    {54, "Input value too small.", false, ""},
    {55, "Input value too large.", false, ""},
    {56, "No intersection point could be found so that the desired action couldn't be performed.",
     false, ""},
};

// These codes are numbered apart from the errors: 3 is a checksum warning here but
// ERR_NOTPROCESSED in kErrors, so a code must be looked up in its own table.
const ErrorText kWarnings[] = {
    {1, "Evaluation in ", true,
     "\nhas been created by a higher software version.\nSome data might be ignored and get lost "
     "when this file is saved again.\n\nPlease call your vendor for an update of the software."},
    {2, "Some data in evaluation ", true,
     "\nare ignored during the loading process and get lost when this file is saved again."},
    {3, "Checksum validation failed for file\n", true, "\nGxP mode is not applied to evaluation."},
    {4, "Signature verification failed for file\n", true,
     "\n\nGxP mode is not applied to evaluation."},
    {5, "Digest verification failed for file\n", true,
     "\n\nGxP mode is not applied to evaluation."},
    {6, "The data in evaluation\n", true,
     "\nhas been created by a different VEXA application.\n\nWhen the data are saved again, the "
     "former application might not load the complete data set again.\nUse the 'Save Evaluation "
     "As' file menu to store this data set beside this loaded data file."},
    {7, "The data selection of '", true,
     "' is not completely copied into clipboard.\nOnly the first part of the selection area is "
     "copied."},
    {8, "The name table is converted to master name table '", true, "'."},
    {9, "The data in evaluation\n", true,
     "\nare not signed by Vexa.\n\nWhen the data are saved again, the former Vexa version can "
     "not load the data anymore.\nUse the 'Save Evaluation As' file menu to store this data set "
     "beside this loaded data file."},
};

// Taking the array by reference keeps its length N, so rows can be added without adjusting a
// count. The result points into the static table and stays valid; null means no row.
template <size_t N> const ErrorText* Find(const ErrorText (&table)[N], int code)
{
    for (const ErrorText& t : table)
        if (t.code == code) return &t;
    return nullptr;
}

} // namespace

SV::String GetXErrorMessage(XERROR code, const char* name)
{
    SV::String text;
    // Success has no row, so without this exit it would be reported as unknown error number 0.
    if (code == XERR_NONE) return text;
    const char* shown = name ? name : "(NULL)";
    if (const ErrorText* t = Find(kErrors, code)) {
        // Code 15 with "a.tif" gives "Error opening"-style order: the start of the row, then the
        // name, then the line about the file being in use. For code 37 the start is empty, so the
        // text begins with the name.
        text = t->before;
        if (t->hasName) text += shown;
        text += t->after;
    } else {
        // XERROR(12) with "a.tif" becomes "a.tif: Unknown error number 12", so that the number
        // reaches the user even without a text of its own.
        text = shown;
        text += ": Unknown error number ";
        text += SV::String(int(code));
    }
    // Done after joining, so line feeds inside the name are converted together with those of the
    // table.
    text.ConvertLineEnd();
    return text;
}

SV::String GetXWarningMessage(XWARNING code, const char* name, const char* extra)
{
    SV::String text;
    const ErrorText* t = Find(kWarnings, code);
    // XWARN_NONE has no row either and leaves here. ShowXWarningMessage takes the empty text as a
    // sign to show no box.
    if (!t) return text;
    text = t->before;
    // A null name adds nothing here, while an error text would show "(NULL)" in its place.
    if (name) text += name;
    text += t->after;
    // The IDs follow the colon directly, so a separator has to come at the start of extra. They
    // are added before the conversion below, which therefore covers their line feeds too.
    if (code == XWARN_DATAIGNORED && extra) {
        text += "\nLacking data IDs:";
        text += extra;
    }
    text.ConvertLineEnd();
    return text;
}
