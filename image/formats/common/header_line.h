#pragma once
// One line of a scanner's text header: ended by CR, LF or CR LF; at most
// capacity - 1 characters are kept and the rest of a longer line is
// skipped. False at the end of the file, with an empty buffer.

bool ReadHeaderLine(int handle, char* buffer, int capacity);
