// The QRL parameter-file format of ImageFileAccess: a text file of sections
// and "name = value" entries protected by a check sum or an RSA signature.
#include "image/access/image_file_access.h"

#include "base/persist/crc_code.h"
#include "base/persist/file_io.h"
#include "base/persist/message_digest.h"
#include "base/persist/vexa_crypto.h"
#include "base/time_util.h"
#include "base/version.h"
#include "framework/files/signing_keys.h"
#include "image/access/declared_size.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Signing and verifying both read with this size, so an overlong line reaches both digests in the
// same pieces. Different sizes could make a good signature fail.
constexpr int kLineBuffer = 256;

bool StartsWithNoCase(const char* text, const char* prefix)
{
    // A text shorter than the prefix differs at its terminating null, so nothing behind it is
    // read. The casts keep bytes above 127 from reaching tolower as negative numbers.
    for (; *prefix; ++text, ++prefix)
        if (std::tolower(static_cast<unsigned char>(*text)) !=
            std::tolower(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

// Keeps a value on one line and free of double quotes, which the readers take as its limits. A
// quote becomes \042 and the byte 233 becomes \351; decodeQRLString turns both back.
std::string Encode(const char* value)
{
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(value); *p; ++p) {
        const unsigned char c = *p;
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c >= 32 && c <= 127 && c != '"') {
            out += char(c);
        } else {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", unsigned(c));
            out += octal;
        }
    }
    return out;
}

// Blanks off both ends and every double quote removed.
std::string Clean(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != '"') out += c;
    const size_t first = out.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const size_t last = out.find_last_not_of(" \t");
    return out.substr(first, last - first + 1);
}

SV::String Text(const std::string& s)
{
    // Cuts the text to 65534 characters, which keeps its length within 16 bits.
    return SV::String(std::string_view(s).substr(0, std::min<size_t>(s.size(), 0xFFFE)));
}

// The check-sum field of a buffer (line-start "CRC", blanks and "=") set to
// "0" characters: the code over the whole buffer, or false without a field.
bool ZeroedCode(std::vector<char>& buffer, uint32_t& code)
{
    const uint32_t n = uint32_t(buffer.size());
    if (!StampCrcCode(buffer.data(), n)) return false;
    // StampCrcCode has left the computed code in the field, so reading the field gives that code.
    // The buffer is changed by this, and a caller must read the stored code first.
    code = ReadCrcCode(buffer.data(), n);
    return true;
}

} // namespace

// ---------------------------------------------------------------- helpers

char* getQRLEntry(int handle, char* buffer, int size)
{
    if (!buffer || size <= 0) return buffer;
    GetFileLine(handle, buffer, size);
    // Leading blanks are skipped, not removed from the buffer, so callers must use the returned
    // pointer and not the start of their buffer.
    char* p = buffer;
    while (*p == ' ' || *p == '\t')
        ++p;
    const size_t n = std::strlen(p);
    // Lines are written with carriage return and line feed; without this the return character
    // would enter the digests and values.
    if (n > 0 && p[n - 1] == '\r') p[n - 1] = '\0';
    return p;
}

XERROR err_writeFile(int handle, const void* data, unsigned size)
{
    if (size == 0) return XERR_NONE;
    const uint32_t n = writeFile(handle, data, size);
    if (n == XFILE_IOERROR) return XERR_WRITE;
    // Fewer bytes written than asked, without an I/O error, is taken as a full disk: 60 of 100
    // bytes give XERR_DISKFULL.
    return n < size ? XERR_DISKFULL : XERR_NONE;
}

XERROR err_readFile(int handle, void* data, unsigned size)
{
    if (size == 0) return XERR_NONE;
    const uint32_t n = hreadFile(handle, data, size);
    if (n == size) return XERR_NONE;
    // hreadFile gives up at the end of the file: tell a short file from a
    // failed read by what a plain read finds.
    return endOfFile(handle) ? XERR_EOF : XERR_READ;
}

// ---------------------------------------------------------------- writer

bool ImageFileAccess::isQRLToBeSigned() const
{
    // Decides in two places that must agree: writeQRLData leaves out the check-sum line and
    // writeQRL signs the file under this same condition.
    return m_formatInfo.GetIsVerified() && !m_formatInfo.GetImageDigest().IsEmpty();
}

XERROR ImageFileAccess::writeQRLLine(int handle, const char* text)
{
    std::string line = text ? text : "";
    line += "\r\n";
    return err_writeFile(handle, line.data(), unsigned(line.size()));
}

XERROR ImageFileAccess::writeQRLEntry(int handle, const char* name, const char* value)
{
    std::string line;
    try {
        // The name is written as it stands and the value is encoded and quoted: Unit and mm give
        // Unit = "mm". Null pointers count as empty text.
        line = std::string(name ? name : "") + " = \"" + Encode(value ? value : "") + "\"";
    } catch (const std::bad_alloc&) {
        return XERR_MEMORY;
    }
    return writeQRLLine(handle, line.c_str());
}

XERROR ImageFileAccess::writeQRLEntryNumber(int handle, const char* name, int32_t value)
{
    char line[300];
    // Numbers are written without quotes. Readers of the entry therefore have to accept both
    // forms, as decodeQRLString does.
    std::snprintf(line, sizeof line, "%s = %d", name ? name : "", int(value));
    return writeQRLLine(handle, line);
}

XERROR ImageFileAccess::writeQRLData(int handle)
{
    const ImageFormatInfo& f = m_formatInfo;
    SV::String format = f.GetFormatName().IsEmpty() ? m_description.GetName() : f.GetFormatName();
    // The file carries the older short name; QRLFormatName maps it back when the file is opened.
    if (format == "Fuji INF+IMG") format = "Fuji BAS";
    // Width and height are stored as they were before the rotation, which has its own entry. An
    // image of 300 by 200 at 90 degrees is written as Width 200 and Height 300; at 180 degrees
    // nothing is swapped.
    const bool turned = f.GetRotation() % 180 != 0;
    std::string date = TimeUtil::ConvertToCTime(f.GetCreationTimeStamp());
    // C time text ends in a line feed, which Encode would otherwise write into the value as an
    // escape.
    if (!date.empty() && date.back() == '\n') date.pop_back();
    char line[128];
    XERROR e = writeQRLLine(handle, "[Raw Data]");
    if (!e) e = writeQRLEntry(handle, "Format", format);
    if (!e) {
        std::snprintf(
            line, sizeof line, "lDate = %lld",
            static_cast<long long>(TimeUtil::ConvertToUnixTime(f.GetCreationTimeStamp())));
        e = writeQRLLine(handle, line);
    }
    if (!e) e = writeQRLEntry(handle, "Date", date.c_str());
    if (!e) e = writeQRLEntry(handle, "comment", f.GetComment());
    if (!e) e = writeQRLEntry(handle, "Unit", f.GetUnit());
    if (!e) e = writeQRLEntryNumber(handle, "Width", turned ? f.GetHeight() : f.GetWidth());
    if (!e) e = writeQRLEntryNumber(handle, "Height", turned ? f.GetWidth() : f.GetHeight());
    if (!e) {
        std::snprintf(line, sizeof line, "xResolution = %lg", f.GetXResolution());
        e = writeQRLLine(handle, line);
    }
    if (!e) {
        std::snprintf(line, sizeof line, "yResolution = %lg", f.GetYResolution());
        e = writeQRLLine(handle, line);
    }
    if (!e) {
        if (f.GetPhotometric() == 8)
            e = writeQRLLine(handle, "DataValues = float");
        else
            e = writeQRLEntryNumber(handle, "GradLevels", f.GetLevels());
    }
    if (!e) e = writeQRLEntryNumber(handle, "Rotation", f.GetRotation());
    if (!e) e = writeQRLEntryNumber(handle, "Flipped", f.GetFlipped() ? 1 : 0);
    // Reserves the field that writeQRLChecksum fills in later. Without this line StampCrcCode
    // finds nothing to stamp and the save ends with XERR_CHECKSUM.
    if (!e && !isQRLToBeSigned()) e = writeQRLLine(handle, "CRC = 00000000");
    // As part of the signed text, the image's digest is covered by the signature too.
    if (!e) e = writeQRLEntry(handle, "Digest", f.GetImageDigest());
    return e;
}

XERROR ImageFileAccess::writeQRLVariables(int handle)
{
    if (m_properties.GetCount() == 0) return XERR_NONE;
    XERROR e = writeQRLLine(handle, "");
    if (!e) e = writeQRLLine(handle, "[Variables]");
    for (int i = 0; i < m_properties.GetCount() && !e; ++i)
        e = writeQRLEntry(handle, m_properties[i].GetName(), m_properties[i].GetValue());
    if (!e) {
        // Line ends at the close of the comment are dropped, so "scan\r\n" is written as "scan".
        // Breaks inside the text stay and are written as escapes.
        std::string comment = m_properties.GetComment().StdString();
        while (!comment.empty() && comment.back() == '\n')
            comment.pop_back();
        while (!comment.empty() && comment.back() == '\r')
            comment.pop_back();
        e = writeQRLEntry(handle, "Comment", comment.c_str());
    }
    return e;
}

XERROR ImageFileAccess::writeQRLSoftware(int handle)
{
    XERROR e = writeQRLLine(handle, "");
    if (!e) e = writeQRLLine(handle, "[Software]");
    if (!e) e = writeQRLEntry(handle, "Progname", XVersion::SoftwareTitle());
    if (!e) e = writeQRLEntry(handle, "Version", XVersion::SoftwareVersionString());
    if (!e) e = writeQRLEntry(handle, "Date of Version", XVersion::SoftwareVersionDate());
    if (!e)
        e = writeQRLEntry(
            handle, "Operator Name",
            NameUtil::FormatNameStamp(XVersion::SoftwareUserName(), XVersion::SoftwareUserId()));
    return e;
}

XERROR ImageFileAccess::writeQRL(int handle)
{
    XERROR e = writeQRLData(handle);
    if (!e) e = writeQRLVariables(handle);
    if (!e) e = writeQRLSoftware(handle);
    // This must be the last step, because the check sum or signature covers everything written
    // before it.
    if (!e) e = isQRLToBeSigned() ? signQRLFile(handle) : writeQRLChecksum(handle);
    if (e) m_lastError = e;
    // An error kept from an earlier call is returned as well, even if each step here succeeded.
    return m_lastError;
}

XERROR ImageFileAccess::writeQRLChecksum(int handle)
{
    const uint32_t size = sizeOfFile(handle);
    if (size == XFILE_IOERROR) return XERR_WRITE;
    std::vector<char> buffer;
    try {
        buffer.resize(size);
    } catch (const std::bad_alloc&) {
        return XERR_MEMORY;
    }
    // Reads back the whole file just written, so the handle must allow reading as well as writing.
    if (!SeekOK(handle, 0) || !ReadOK(handle, buffer.data(), size)) return XERR_WRITE;
    if (!StampCrcCode(buffer.data(), size)) return XERR_CHECKSUM;
    // Stamping changes the buffer in place and keeps its size, so writing from the start replaces
    // the file's content exactly.
    if (!SeekOK(handle, 0) || !WriteOK(handle, buffer.data(), size)) return XERR_WRITE;
    return XERR_NONE;
}

XERROR ImageFileAccess::signQRLFile(int handle)
{
    if (!SeekOK(handle, 0)) return XERR_WRITE;
    std::unique_ptr<MessageDigest> digest(MessageDigest::CreateSHA256());
    if (!digest) return XERR_MEMORY;
    char buffer[kLineBuffer];
    while (!endOfFile(handle)) {
        const char* line = getQRLEntry(handle, buffer, kLineBuffer);
        // Hashes each line as getQRLEntry gives it, without leading blanks and line end.
        // verifyQRLFile does the same, and a change to one must be made in the other.
        digest->Update(line, uint32_t(std::strlen(line)));
    }
    const SV::String text = digest->GetDigest();
    m_fileInfo.SetParameterDigest(text);
    // A file to be signed without a signature would carry neither check sum
    // nor signature, and later edits would go unseen: a new installation
    // gets its key pair here, and without a usable key the save fails.
    SigningKeys keys;
    (void)keys.EnsureKeyPair(); // a failure shows as no signer below
    SV::String problem;
    std::unique_ptr<MessageSigner> signer = keys.CreateSigner(&problem);
    SV::String signature = signer ? signer->Sign(text) : SV::String();
    // Leaves one unbroken text to cut into lines; verifyQRLFile joins those lines again with
    // nothing between them.
    signature.EraseAllChars(' ');
    if (signature.IsEmpty()) {
        if (problem.IsEmpty()) problem = "The signing key gave no signature.";
        ShowErrorMessage(("The parameter file cannot be saved signed.\n" + problem).GetStr());
        return XERR_WRITE;
    }
    // Moves to the end of the file, so the signature is added behind the text that was hashed.
    if (seekFile(handle, 0, 2) < 0) return XERR_WRITE;
    // This blank line comes after the digest was taken. In verifyQRLFile it adds zero bytes to the
    // digest and so does not alter it.
    XERROR e = writeQRLLine(handle, "");
    if (!e) e = writeQRLLine(handle, "[Signature]");
    // A signature of 344 characters takes six lines, five of 64 and one of 24.
    for (uint16_t at = 0; at < signature.Len() && !e; at = uint16_t(at + 64))
        e = writeQRLLine(handle, signature.Copy(at, 64));
    return e;
}

// ---------------------------------------------------------------- reader

XERROR ImageFileAccess::readQRL(int handle)
{
    // Each check rewinds the file when it is done, so the next step starts at the beginning. A
    // signature that does not verify does not stop the reading, it only leaves IsVerified false; a
    // wrong check sum does stop it.
    XERROR e = verifyQRLFile(handle);
    if (!e) e = verifyQRLChecksum(handle);
    if (!e) e = readQRLData(handle);
    if (!e) {
        // Loading makes square pixels: pixels far from square would ask for
        // an image many times the file's.
        const SV::String refusal = DeclaredSize::CheckPixelProportion(m_formatInfo);
        if (!refusal.IsEmpty()) {
            DeclaredSize::ShowRefusal(m_formatInfo.GetFormatName().IsEmpty()
                                          ? m_description.GetName()
                                          : m_formatInfo.GetFormatName(),
                                      refusal);
            e = XERR_BADDATA;
        }
    }
    if (!e) e = readQRLVariables(handle);
    if (e) {
        m_lastError = e;
        return e;
    }
    return m_lastError;
}

XERROR ImageFileAccess::verifyQRLFile(int handle)
{
    SeekOK(handle, 0);
    std::unique_ptr<MessageDigest> digest(MessageDigest::CreateSHA256());
    std::string signature;
    bool inSignature = false;
    char buffer[kLineBuffer];
    while (!endOfFile(handle)) {
        const char* line = getQRLEntry(handle, buffer, kLineBuffer);
        // The header line is not hashed, since it was added after the digest had been taken.
        if (StartsWithNoCase(line, "[Signature]")) {
            m_formatInfo.SetIsSigned(true);
            inSignature = true;
            continue;
        }
        if (inSignature) {
            // A blank line (leading blanks are gone) or a section ends the
            // signature; that line is not part of the signed text either.
            if (*line == '\0' || *line == ' ' || *line == '[') {
                inSignature = false;
                continue;
            }
            // Limits what a malformed file can pile up: once 8192 characters are reached, further
            // signature lines are passed over.
            if (signature.size() < 8192) signature += line;
            continue;
        }
        // Lines that follow the end of a signature block are hashed again, so text added there
        // changes the digest.
        if (digest) digest->Update(line, uint32_t(std::strlen(line)));
    }
    const SV::String text = digest ? digest->GetDigest() : SV::String();
    m_fileInfo.SetParameterDigest(text);
    if (m_formatInfo.GetIsSigned()) {
        bool verified = false;
        if (!signature.empty() && !text.IsEmpty()) {
            const SV::String sig = Text(signature);
            // The signature counts as verified as soon as one of the verifiers accepts it.
            for (const auto& verifier : SigningKeys().CreateVerifiers())
                if (verifier && verifier->Verify(text, sig)) {
                    verified = true;
                    break;
                }
        }
        m_formatInfo.SetIsVerified(verified);
    }
    SeekOK(handle, 0);
    return XERR_NONE;
}

XERROR ImageFileAccess::verifyQRLChecksum(int handle)
{
    if (!m_formatInfo.GetIsQRL()) return XERR_NONE;
    const uint32_t size = sizeOfFile(handle);
    std::vector<char> buffer;
    try {
        buffer.resize(size == XFILE_IOERROR ? 0 : size);
    } catch (const std::bad_alloc&) {
        return XERR_MEMORY;
    }
    if (!SeekOK(handle, 0) || !ReadOK(handle, buffer.data(), uint32_t(buffer.size()))) {
        SeekOK(handle, 0);
        return XERR_READ;
    }
    XERROR result = XERR_NONE;
    // Must be read before ZeroedCode runs, which overwrites the field in this buffer.
    const uint32_t stored = ReadCrcCode(buffer.data(), uint32_t(buffer.size()));
    // A code of 0, as in the unfilled line "CRC = 00000000", counts as no check sum and is not an
    // error.
    if (stored != 0) {
        m_formatInfo.SetHasCRC(true);
        char text[16];
        std::snprintf(text, sizeof text, "%X", unsigned(stored));
        // Replaces the digest text that verifyQRLFile stored just before. The code is written in
        // hexadecimal without leading zeros, so 0x00AB12CD becomes "AB12CD".
        m_fileInfo.SetParameterDigest(text);
        uint32_t code = 0;
        const bool proofed = ZeroedCode(buffer, code) && code == stored;
        m_formatInfo.SetProofedCRC(proofed);
        if (!proofed) result = XERR_CHECKSUM;
    } else {
        m_formatInfo.SetHasCRC(false);
    }
    SeekOK(handle, 0);
    return result;
}

// A file without a "[Variables]" section is no error and adds no properties. The section ends at
// the next line that starts with a bracket.
XERROR ImageFileAccess::readQRLVariables(int handle)
{
    SeekOK(handle, 0);
    char buffer[kLineBuffer];
    bool found = false;
    while (!endOfFile(handle)) {
        if (StartsWithNoCase(getQRLEntry(handle, buffer, kLineBuffer), "[Variables]")) {
            found = true;
            break;
        }
    }
    while (found && !endOfFile(handle)) {
        const std::string line = getQRLEntry(handle, buffer, kLineBuffer);
        if (!line.empty() && line[0] == '[') break;
        // Splits at the first "=", so later ones belong to the value: a = b = c gives the name "a"
        // and the value "b = c".
        const size_t at = line.find('=');
        if (at == std::string::npos) continue;
        const std::string name = Clean(line.substr(0, at));
        const std::string value = Clean(line.substr(at + 1));
        if (SV::String(Text(name)).IEquals("Comment"))
            m_properties.AddComment(Text(value), PropertyList::ADD_APPEND);
        else
            m_properties.AddProperty(Text(name), Text(value), 0, PropertyList::ADD_APPEND);
    }
    SeekOK(handle, 0);
    return XERR_NONE;
}

SV::String ImageFileAccess::decodeQRLString(char* text, bool decode) const
{
    if (!text) return SV::String();
    char* value = text;
    if (char* quote = std::strchr(text, '"')) {
        value = quote + 1;
        // The closing quote is overwritten in the caller's text, so that text must be writable and
        // is shortened by the call.
        if (char* close = std::strchr(value, '"')) *close = '\0';
    } else {
        while (*value == ' ' || *value == '\t')
            ++value;
    }
    if (!decode) return SV::String(value);
    std::string out;
    for (const char* p = value; *p;) {
        if (*p != '\\') {
            out += *p++;
            continue;
        }
        ++p;
        if (*p == '\\') {
            out += '\\';
            ++p;
        } else if (*p == 'n') {
            out += '\n';
            ++p;
        } else if (*p == 'r') {
            out += '\r';
            ++p;
        } else if (*p == 't') {
            out += '\t';
            ++p;
        } else {
            // Three octal digits, consumed whatever they are.
            int code = 0;
            bool octal = true;
            int taken = 0;
            for (; taken < 3 && p[taken]; ++taken) {
                if (p[taken] < '0' || p[taken] > '7') octal = false;
                code = code * 8 + (p[taken] - '0');
            }
            // Fewer than three characters are left after the backslash, so the escape is
            // incomplete: it becomes one "?" and decoding ends there.
            if (taken < 3) {
                out += '?';
                break;
            }
            // \042 gives 4 * 8 + 2 = 34, the double quote. \777 gives 511 and \007 gives 7, both
            // outside the range, so each becomes "?", as does an escape with a character that is
            // no octal digit.
            out += (octal && code >= 32 && code <= 255) ? char(code) : '?';
            p += 3;
        }
    }
    return Text(out);
}
