#pragma once
// What is wrong with a file that a reader refused, told from the file
// itself, so that the same bad file gets the same text whichever reader
// (whichever filter of the open dialog) met it.

#include "platform/sv/sv_string.h"

// The file is empty; it is cut short before the data its header declares
// (TIFF strips and tiles and their tables, a BMP's size and pixel offset, a
// JPEG without its end mark, an evaluation's first entry); or it starts
// with none of the marks of the images and evaluations the program reads
// (and is no text, as the headers of some formats are). Each a text with
// the file's name; empty when the file cannot be looked at (the reader's
// own text says so: missing, no access) or nothing is found wrong this way.
SV::String DescribeFileProblem(const char* file);

// A layer above that knows why files of some kind cannot be read at all
// here (the image-format list or a plug-in missing) registers what it has
// to say about a file; DescribeFileProblem asks it first. Null removes it.
using SetupProblemDescriber = SV::String (*)(const char* file);
void SetSetupProblemDescriber(SetupProblemDescriber describer);

// A reader that has shown the user what is wrong with a file (in a box of
// its own) notes it, so that the error message of its refusal does not say
// it a second time. One file is noted at a time.
void NoteFileProblemShown(const char* file);
// Whether the problem of the file was shown since the last error message,
// and forgets what was noted either way.
bool TakeFileProblemShown(const char* file);
