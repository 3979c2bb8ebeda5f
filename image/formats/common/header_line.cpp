/*
 * Fetches the file in 256-byte blocks and gathers characters up to the first line end, then seeks
 * to the byte behind it, so that successive calls on one handle walk through the header line by
 * line.
 */
#include "image/formats/common/header_line.h"

#include "base/persist/file_io.h"

bool ReadHeaderLine(int handle, char* buffer, int capacity)
{
    if (!buffer || capacity < 1) return false;
    buffer[0] = '\0';
    // Read in blocks; the position is put back behind the line at the end.
    char block[256];
    int n = 0;
    bool any = false;
    for (;;) {
        const int32_t start = tellFile(handle);
        if (start < 0) break;
        const uint32_t got = readFile(handle, block, sizeof block);
        if (got == 0 || got == XFILE_IOERROR) break;
        any = true;
        for (uint32_t i = 0; i < got; ++i) {
            const char c = block[i];
            if (c == '\n' || c == '\r') {
                uint32_t next = i + 1;
                if (c == '\r') {
                    if (next < got) {
                        if (block[next] == '\n') ++next;
                    } else {
                        // The LF of a CR LF may start the next block.
                        char peek;
                        seekFile(handle, start + int32_t(next), 0);
                        if (readFile(handle, &peek, 1) == 1 && peek == '\n') ++next;
                    }
                }
                // The block read has moved the position past the line, so it is set back from the
                // block's start: with start 100 and an LF at i = 9 the next call begins at 110.
                seekFile(handle, start + int32_t(next), 0);
                buffer[n] = '\0';
                return true;
            }
            if (n < capacity - 1) buffer[n++] = c;
        }
    }
    buffer[n] = '\0';
    // A last line without a line end still counts as a line.
    return any;
}
