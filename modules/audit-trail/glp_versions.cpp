/*
 * Keeps two kinds of sealed files beside the GxP settings: a book of evaluation versions and a
 * seal of the settings themselves. Lookups in the book go through one loading step that checks key
 * file, signature and MAC and hands back the very text it checked. Recording a version uses that
 * step too, then writes key file, book and key file again, in an order that lets the next load
 * finish a cut write. The settings seal reaches the same end with a staged second file. Without a
 * key registry in the session, signatures are not asked for.
 */
#include "modules/audit-trail/glp_versions.h"

#include "base/persist/file_io.h"
#include "base/persist/message_digest.h"
#include "base/persist/vexa_crypto.h"
#include "framework/files/signing_keys.h"
#include "platform/sv/dir_entry.h"
#include "platform/win/file_ops.h"
#include "platform/win/group_folder.h"
#include "platform/win/path.h"

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const char GROUP[] = "[Evaluations]\n";
const char SEAL[] = "[Seal]\nMAC=";
const char CONFIRMATION[] = "VEXA version book";

// The last field takes the rest of the text, separators included: "a;b;c" in 2 parts gives "a" and
// "b;c". Fewer separators give fewer fields, and an empty text gives one empty field.
std::vector<std::string> Split(const std::string& text, char separator, size_t parts)
{
    std::vector<std::string> out;
    size_t from = 0;
    while (out.size() + 1 < parts) {
        const size_t at = text.find(separator, from);
        if (at == std::string::npos) break;
        out.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    out.push_back(text.substr(from));
    return out;
}

bool ToNumber(const std::string& text, long long& value)
{
    // An empty text needs its own test: strtoll would stop at once on the closing zero, and it
    // would pass as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return end && *end == 0;
}

std::string Unhex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
    return out;
}

std::string Mac(const std::string& key, const std::string& body)
{
    return VexaCrypto::HmacSha256Hex(key, body);
}

// A whole file, when it is there and one of those the program shares.
bool ReadShared(const SV::String& file, std::string& text)
{
    const std::string path = Win::SystemPath(file.GetStr());
    // Binary, because MAC and digest are made over the bytes on disk; text mode would turn CR LF
    // into LF on Windows and give another digest.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

bool Exists(const SV::String& file)
{
    // Any answer but "not found" counts as there, so a file that exists but cannot be read is not
    // taken for a missing one.
    return accessFile(file, XFILE_READ) != XERR_NOTFOUND;
}

// Written through a file beside it, for the group of a folder that
// carries one.
bool WriteShared(const SV::String& file, const std::string& text)
{
    if (GlpReplaceFile(file, text) != XERR_NONE) return false;
    (void)Win::ShareAsFolder(file.GetStr());
    return true;
}

// What the registration key of the administrator's session signs: the
// SHA-256 of the text; empty when it cannot sign.
std::string RegistrarSignature(const MessageSigner& registrar, const std::string& text)
{
    // The signature is over the hex text of the digest, not the text itself;
    // VerifiesWithRegistry() has to hash the same way.
    return registrar.Sign(SV::String(VexaCrypto::Sha256Hex(text))).StdString();
}

// Whether the signature of the text verifies with the registration key of
// the session's registry (none needed without one).
bool VerifiesWithRegistry(const std::string& text, const std::string& signature)
{
    const SigningKeys::Registry* registry = SigningKeys::GetRegistry();
    if (!registry) return true;
    const std::unique_ptr<MessageVerifier> verifier =
        VexaCrypto::CreateVerifier(registry->GetKey().GetStr());
    return verifier && !signature.empty() &&
           verifier->Verify(SV::String(VexaCrypto::Sha256Hex(text)), SV::String(signature));
}

// The key file: "name=value" lines.
struct BookKey
{
    std::string key; // the HMAC key's bytes
    // The first is the MAC of the last finished book, the second the MAC of one being written,
    // empty when no write is under way.
    std::string book, next;
    std::string login, moment, signature;

    static bool Parse(const std::string& text, BookKey& out)
    {
        size_t from = 0;
        while (from < text.size()) {
            size_t end = text.find('\n', from);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(from, end - from);
            from = end + 1;
            const size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            // The line is cut at its first '=', so a value may contain more of them. Unknown names
            // are passed over, and of a repeated name the last value counts.
            const std::string name = line.substr(0, eq), value = line.substr(eq + 1);
            if (name == "Key") out.key = Unhex(value);
            if (name == "Book") out.book = value;
            if (name == "Next") out.next = value;
            if (name == "Confirmed") out.login = value;
            if (name == "At") out.moment = value;
            if (name == "Signature") out.signature = value;
        }
        return out.key.size() == 32;
    }
    std::string Format() const
    {
        std::string text =
            "Key=" + VexaCrypto::ToHex(key.data(), key.size()) + "\nBook=" + book + "\n";
        if (!next.empty()) text += "Next=" + next + "\n";
        if (!login.empty())
            text += "Confirmed=" + login + "\nAt=" + moment + "\nSignature=" + signature + "\n";
        return text;
    }
    std::string Confirmed() const
    {
        // Book and Next are left out of the signed text, so recording a version can change them
        // without the administrator signing again. A new key, login or moment needs a new
        // signature.
        return std::string(CONFIRMATION) + "\n" + VexaCrypto::ToHex(key.data(), key.size()) + "\n" +
               login + "\n" + moment;
    }
    // The administrator's confirmation verifies with the registration key
    // of the session's registry (none needed without one).
    bool IsConfirmed() const { return VerifiesWithRegistry(Confirmed(), signature); }
};

// The book's text: its body (the group of versions) and the MAC it ends
// in; false for a text that is not sealed.
bool SplitBook(const std::string& text, std::string& body, std::string& mac)
{
    const size_t at = text.rfind(SEAL);
    // The seal has to start a line. A text with nothing before it (at is 0) has an empty body and
    // is accepted.
    if (at == std::string::npos || (at > 0 && text[at - 1] != '\n')) return false;
    body = text.substr(0, at);
    mac = text.substr(at + sizeof SEAL - 1);
    while (!mac.empty() && (mac.back() == '\n' || mac.back() == '\r'))
        mac.pop_back();
    return mac.size() == 64;
}

std::map<std::string, std::string> Versions(const std::string& body)
{
    std::map<std::string, std::string> versions;
    bool inGroup = false;
    size_t from = 0;
    while (from < body.size()) {
        size_t end = body.find('\n', from);
        if (end == std::string::npos) end = body.size();
        std::string line = body.substr(from, end - from);
        from = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // Another heading closes the group. Start() passes the whole file, and without this
            // the "MAC=" line after "[Seal]" would be read as a version.
            inGroup = line == "[Evaluations]";
            continue;
        }
        const size_t eq = line.find('=');
        if (inGroup && eq != std::string::npos) versions[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return versions;
}

bool WriteBook(const SV::String& file, const SV::String& keyFile, BookKey key,
               const std::map<std::string, std::string>& versions)
{
    std::string body = GROUP;
    for (const auto& [name, value] : versions)
        body += name + "=" + value + "\n";
    const std::string mac = Mac(key.key, body);
    // The key file says what comes first: a kill after the book took its
    // name leaves the MAC to come there, which the next check takes.
    key.next = mac;
    // Take a book with MAC A, the same key and a new MAC B. The key file first says Book=A and
    // Next=B, then the book is replaced, then the key file says Book=B. Cut after the first step,
    // the old book still matches A; cut after the second, the new one matches Next. Writing the
    // book first would let a cut leave a MAC the key file does not know.
    if (!WriteShared(keyFile, key.Format())) return false;
    if (!WriteShared(file, body + SEAL + mac + "\n")) return false;
    key.book = mac;
    key.next.clear();
    return WriteShared(keyFile, key.Format());
}

} // namespace

XERROR GlpReplaceFile(const SV::String& file, const std::string& text, const SV::String& type)
{
    const SV::String temporary = tempFileName(file);
    const int handle = temporary.IsEmpty()
                           ? -1
                           : createFile(temporary, XFILE_READ | XFILE_WRITE, type, SV::String());
    if (handle < 0) {
        if (!temporary.IsEmpty()) (void)killFile(temporary);
        return XERR_OPEN;
    }
    const bool written = WriteOK(handle, text.data(), uint32_t(text.size()));
    // Closed whether or not the write worked: the handle should be gone before the temporary is
    // moved or removed, and a failing close counts as a failed write.
    const bool closed = closeFile(handle) == XERR_NONE;
    if (!written || !closed ||
        !Win::ReplaceFileA(file.GetStr(), temporary.GetStr(), nullptr, 0, nullptr, nullptr)) {
        (void)killFile(temporary);
        return XERR_WRITE;
    }
    return XERR_NONE;
}

namespace {

bool IsHex(const std::string& text)
{
    // An empty text passes, so a field that must not be empty needs its own length test. The cast
    // is needed because isxdigit does not take negative character values.
    for (const char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

} // namespace

SV::String GlpVersion::MarkOf(const SV::String& chainSignature)
{
    return SV::String(VexaCrypto::Sha256Hex(chainSignature.StdString()).substr(0, 32));
}

SV::String GlpVersion::Format() const
{
    // The date goes last because Split() gives the last field the rest of the line, so semicolons
    // in it survive.
    std::string text = std::to_string(stamp) + ';' + digest.StdString() + ';' +
                       std::to_string(count) + ';' + std::to_string(moment) + ';' +
                       std::to_string(entries) + ';';
    if (HasTail()) {
        text += tail.StdString() + ';' + first.StdString() + ';' + std::to_string(study) + ';';
        // With two saves more than SAVES_KEPT, from is 2 and the first two are left out.
        const size_t from = saves.size() > SAVES_KEPT ? saves.size() - SAVES_KEPT : 0;
        for (size_t i = from; i < saves.size(); ++i) {
            const Save& v = saves[i];
            if (i > from) text += ' ';
            // The signer is written in hex so that a space, comma or semicolon in it cannot be
            // taken for a separator.
            text += std::to_string(v.number) + ',' + std::to_string(v.moment) + ',' +
                    v.mark.StdString() + ',' + VexaCrypto::ToHex(v.signer.GetStr(), v.signer.Len());
        }
        text += ';';
    }
    return SV::String(text + date.StdString());
}

bool GlpVersion::Parse(const SV::String& text)
{
    // A line of this version has ten fields; one of an earlier book six,
    // whose date may hold anything.
    std::vector<std::string> parts = Split(text.StdString(), ';', 10);
    // An old date with four or more semicolons also splits into ten, so the shape of fields 5 to 7
    // decides: 64 hex digits, hex digits or nothing, decimal digits.
    const bool full = parts.size() == 10 && parts[5].size() == 64 && IsHex(parts[5]) &&
                      IsHex(parts[6]) && !parts[7].empty() &&
                      parts[7].find_first_not_of("0123456789") == std::string::npos;
    if (!full) parts = Split(text.StdString(), ';', 6);
    if (parts.size() < 6) return false;
    long long s = 0, c = 0, m = 0, e = 0;
    if (!ToNumber(parts[0], s) || !ToNumber(parts[2], c) || !ToNumber(parts[3], m) ||
        !ToNumber(parts[4], e))
        return false;
    // The object changes from here on. The refusals above leave it untouched, but a bad save below
    // returns false with it partly filled, so the result has to be tested before use.
    stamp = uint32_t(s);
    digest = SV::String(parts[1]);
    count = int32_t(c);
    moment = m;
    entries = int32_t(e);
    tail = first = SV::String();
    study = 0;
    saves.clear();
    if (!full) {
        date = SV::String(parts[5]);
        return true;
    }
    tail = SV::String(parts[5]);
    first = SV::String(parts[6]);
    study = uint16_t(std::strtoul(parts[7].c_str(), nullptr, 10));
    size_t from = 0;
    const std::string& list = parts[8];
    while (from < list.size()) {
        size_t end = list.find(' ', from);
        if (end == std::string::npos) end = list.size();
        const std::vector<std::string> f = Split(list.substr(from, end - from), ',', 4);
        long long number = 0, at = 0;
        // The size is tested first, as f[3] need not exist otherwise. For example,
        // "3,1700,ab,4142" gives save 3 at moment 1700 with the mark ab and the signer AB.
        if (f.size() != 4 || !ToNumber(f[0], number) || !ToNumber(f[1], at) || !IsHex(f[3]))
            return false;
        saves.push_back({int32_t(number), at, SV::String(f[2]), SV::String(Unhex(f[3]))});
        from = end + 1;
    }
    date = SV::String(parts[9]);
    return true;
}

GlpVersionBook::GlpVersionBook(const SV::String& settingsFile)
{
    if (settingsFile.IsEmpty()) return;
    SV::DirEntry entry(settingsFile);
    entry.ChangeName(SV::String(SigningKeys::VERSION_BOOK));
    m_file = entry.GetFull();
}

SV::String GlpVersionBook::GetKeyFile() const
{
    SV::DirEntry entry(m_file);
    entry.ChangeName(SV::String(SigningKeys::VERSION_BOOK_KEY));
    return entry.GetFull();
}

SV::String GlpVersionBook::KeyOf(const SV::String& evaluation)
{
    std::unique_ptr<MessageDigest> digest(MessageDigest::CreateSHA256());
    if (!digest) return SV::String();
    // The bytes are hashed as given, so another spelling of the same name gives another key.
    // Without a digest the key is empty, which Record() refuses.
    digest->Update(evaluation.GetStr(), evaluation.Len());
    return digest->GetDigest().Copy(0, 16);
}

namespace {

// The book's state, with its key and its body (the group of versions) as
// checked, so that what is used is what was read once and checked.
GlpVersionBook::State LoadBook(const SV::String& file, const SV::String& keyFile, BookKey& key,
                               std::string& body)
{
    const bool book = Exists(file), hasKey = Exists(keyFile);
    if (!book && !hasKey) return GlpVersionBook::BOOK_NONE;
    std::string keyText, text, mac;
    // An earlier version wrote the book without seal or key.
    if (book && !hasKey && ReadShared(file, text) && !SplitBook(text, body, mac) &&
        text.find("\n[Seal]") == std::string::npos && text.rfind("[Seal]", 0) != 0) {
        // There is no seal to strip, so the whole text is the body, and the key stays unset.
        // MayKeep() reads such a book; Find() does not accept it.
        body = text;
        return GlpVersionBook::BOOK_OLDER;
    }
    if (!hasKey || !Win::IsSharedFileTrusted(keyFile.GetStr()) || !ReadShared(keyFile, keyText) ||
        !BookKey::Parse(keyText, key))
        return book ? GlpVersionBook::BOOK_CHANGED : GlpVersionBook::BOOK_MISSING;
    if (!key.IsConfirmed()) return GlpVersionBook::BOOK_UNCONFIRMED;
    if (!book) return GlpVersionBook::BOOK_MISSING;
    if (!ReadShared(file, text) || !SplitBook(text, body, mac) || Mac(key.key, body) != mac)
        return GlpVersionBook::BOOK_CHANGED;
    // A fitting MAC shows that the body was sealed with this key; comparing it with the key file
    // also shows that it is the latest book. An older copy put back has a fitting MAC too, but not
    // the recorded one, and ends as changed.
    if (mac == key.book) return GlpVersionBook::BOOK_OK;
    if (mac != key.next) return GlpVersionBook::BOOK_CHANGED;
    // A write cut after the book took its name: finished now.
    key.book = mac;
    // The result of the write below is not needed: if it fails, Next still stands in the key file
    // and a later load tries again.
    key.next.clear();
    (void)WriteShared(keyFile, key.Format());
    return GlpVersionBook::BOOK_OK;
}

} // namespace

GlpVersionBook::State GlpVersionBook::Check() const
{
    if (!IsValid()) return BOOK_NONE;
    BookKey key;
    std::string body;
    return LoadBook(m_file, GetKeyFile(), key, body);
}

// The texts complete a sentence about the book. No book at all and a lost one read the same; a
// good one gives an empty text.
SV::String GlpVersionBook::StateText(State state)
{
    switch (state) {
    case BOOK_NONE:
    case BOOK_MISSING:
        return "is missing";
    case BOOK_CHANGED:
        return "has been changed outside the program";
    case BOOK_UNCONFIRMED:
        return "is not confirmed by an administrator";
    case BOOK_OLDER:
        return "was written by an earlier version of the program, which did not seal it";
    default:
        return SV::String();
    }
}

bool GlpVersionBook::Find(const SV::String& key, GlpVersion& out) const
{
    BookKey bookKey;
    std::string body;
    if (!IsValid() || LoadBook(m_file, GetKeyFile(), bookKey, body) != BOOK_OK) return false;
    const std::map<std::string, std::string> versions = Versions(body);
    const auto it = versions.find(key.StdString());
    return it != versions.end() && out.Parse(SV::String(it->second));
}

bool GlpVersionBook::FindByFirst(const SV::String& first, GlpVersion& out, SV::String& key) const
{
    BookKey bookKey;
    std::string body;
    // An empty value is refused because lines of six fields have an empty one as well and would
    // compare equal.
    if (first.IsEmpty() || !IsValid() || LoadBook(m_file, GetKeyFile(), bookKey, body) != BOOK_OK)
        return false;
    bool found = false;
    for (const auto& [name, value] : Versions(body)) {
        GlpVersion v;
        if (!v.Parse(SV::String(value)) || !(v.first == first) || v.saves.empty()) continue;
        // The latest moment wins, and on a tie the first in key order stays. With the moments 100,
        // 300 and 300 the second is returned.
        if (found && v.moment <= out.moment) continue;
        out = v;
        key = SV::String(name);
        found = true;
    }
    return found;
}

bool GlpVersionBook::MayKeep(uint16_t study) const
{
    BookKey bookKey;
    std::string body;
    if (!IsValid()) return false;
    const State state = LoadBook(m_file, GetKeyFile(), bookKey, body);
    if (state == BOOK_NONE) return false;
    // Doubt counts as yes: a changed, lost or unconfirmed book answers true for any study. Where
    // there is a readable book, false needs all its versions to parse and to name other studies.
    if (state != BOOK_OK && state != BOOK_OLDER) return true;
    for (const auto& [name, value] : Versions(body)) {
        GlpVersion v;
        // Parse() sets study 0 for lines of six fields, which name none. With studies 3 and 5 in
        // the book, asking for 7 gives false; one line with 0 makes it true.
        if (!v.Parse(SV::String(value)) || v.study == 0 || v.study == study) return true;
    }
    return false;
}

bool GlpVersionBook::Record(const SV::String& key, const GlpVersion& version) const
{
    if (!IsValid() || key.IsEmpty()) return false;
    const SV::String keyFile = GetKeyFile();
    BookKey bookKey;
    std::string body;
    // The order of the terms is the flow. A book that does not load is started anew when the
    // session has no registry, since otherwise an administrator has to do it; then it is loaded
    // again to get the new key and body.
    if (LoadBook(m_file, keyFile, bookKey, body) != BOOK_OK &&
        (SigningKeys::GetRegistry() || !Start(nullptr, SV::String()) ||
         LoadBook(m_file, keyFile, bookKey, body) != BOOK_OK))
        return false;
    std::map<std::string, std::string> versions = Versions(body);
    versions[key.StdString()] = version.Format().StdString();
    return WriteBook(m_file, keyFile, bookKey, versions);
}

bool GlpVersionBook::Start(const MessageSigner* registrar, const SV::String& login) const
{
    if (!IsValid()) return false;
    if (SigningKeys::GetRegistry() && !registrar) return false;
    // The versions the book holds now, whether its seal fits or not: the
    // administrator confirms them as they are.
    std::string text;
    const std::map<std::string, std::string> versions =
        ReadShared(m_file, text) ? Versions(text) : std::map<std::string, std::string>();
    BookKey key;
    unsigned char bytes[32];
    // A start makes a fresh key, which the old MAC does not fit, so WriteBook() has to seal the
    // versions again.
    VexaCrypto::RandomBytes(bytes, sizeof bytes);
    key.key.assign(reinterpret_cast<const char*>(bytes), sizeof bytes);
    if (registrar) {
        key.login = login.StdString();
        key.moment = std::to_string(int64_t(std::time(nullptr)));
        // Has to follow the key, login and moment, which Confirmed() puts into the signed text. A
        // failed signing returns before anything is written.
        key.signature = RegistrarSignature(*registrar, key.Confirmed());
        if (key.signature.empty()) return false;
    }
    return WriteBook(m_file, GetKeyFile(), key, versions);
}

// --- the seal of the GxP settings -------------------------------------------

namespace {

// This opening line differs from the version book's, so a signature made for one text does not
// verify for the other.
const char SETTINGS_SEAL[] = "VEXA GxP settings";

// The sealed lines of a settings file: its name and the SHA-256 of the
// bytes of `bytes` (the file itself, or the one it is about to become;
// empty for a file that cannot be read).
std::string SealedLines(const SV::String& settings, const SV::String& bytes,
                        const std::string& login, const std::string& moment)
{
    std::string read;
    const std::string digest =
        ReadShared(bytes, read) ? VexaCrypto::Sha256Hex(read) : std::string();
    // The name goes in without its folder, so the pair still fits after the folder is moved, while
    // a seal copied to settings of another name does not.
    return std::string(SETTINGS_SEAL) + "\n" + SV::DirEntry(settings).GetName().StdString() + "\n" +
           digest + "\n" + login + "\n" + moment;
}

} // namespace

GlpSettingsSeal::GlpSettingsSeal(const SV::String& settingsFile)
    : m_settings(settingsFile), m_file(settingsFile + ".seal"), m_staged(settingsFile + ".seal+")
{
}

bool GlpSettingsSeal::Fits(const std::string& text) const
{
    // The five sealed lines, then the signature.
    const std::vector<std::string> lines = Split(text, '\n', 7);
    // The split is into seven because SealText() ends in a line feed: the seventh field takes what
    // follows the signature, which would otherwise stay in lines[5].
    if (lines.size() < 6) return false;
    // Rebuilt from the settings as they are now, with login and moment taken from the seal. A
    // changed settings file gives another digest and the comparison fails; a changed login or
    // moment passes it but breaks the signature.
    const std::string sealed = SealedLines(m_settings, m_settings, lines[3], lines[4]);
    std::string given = lines[0];
    for (size_t i = 1; i < 5; ++i)
        given += "\n" + lines[i];
    return given == sealed && VerifiesWithRegistry(sealed, lines[5]);
}

GlpSettingsSeal::State GlpSettingsSeal::Check() const
{
    if (!SigningKeys::GetRegistry()) return SEAL_OK;
    std::string text, staged;
    const bool sealed = Exists(m_file) && ReadShared(m_file, text) && Fits(text);
    // A staged seal that fits nothing was left by a write cut before the
    // settings took their name (or is being written now): it is ignored.
    if (!sealed && Exists(m_staged)) {
        if (ReadShared(m_staged, staged) && Fits(staged)) {
            // Cut after the settings took their name: the pair is finished.
            if (Win::ReplaceFileA(m_file.GetStr(), m_staged.GetStr(), nullptr, 0, nullptr, nullptr))
                (void)Win::ShareAsFolder(m_file.GetStr());
            // This holds even when the replacement failed: the staged seal still fits the
            // settings, and a later check can try the move again.
            return SEAL_OK;
        }
    }
    if (sealed) return SEAL_OK;
    return Exists(m_file) ? SEAL_CHANGED : SEAL_NONE;
}

std::string GlpSettingsSeal::SealText(const MessageSigner& registrar, const SV::String& login,
                                      const SV::String& bytes) const
{
    // The name comes from m_settings but the digest from the other file, so WritePair() can seal
    // new contents before they take that name.
    const std::string sealed = SealedLines(m_settings, bytes, login.StdString(),
                                           std::to_string(int64_t(std::time(nullptr))));
    const std::string signature = RegistrarSignature(registrar, sealed);
    return signature.empty() ? std::string() : sealed + "\n" + signature + "\n";
}

bool GlpSettingsSeal::Write(const MessageSigner* registrar, const SV::String& login) const
{
    if (!registrar || !Exists(m_settings)) return false;
    const std::string text = SealText(*registrar, login, m_settings);
    return !text.empty() && WriteShared(m_file, text);
}

// The order is new settings beside, staged seal, settings in place, seal in place. Cut before the
// third step, the old settings still go with the old seal; cut after it, the staged seal fits and
// Check() moves it into place.
XERROR GlpSettingsSeal::WritePair(const MessageSigner* registrar, const SV::String& login,
                                  const std::function<XERROR(const SV::String& file)>& write) const
{
    if (!registrar) return XERR_NOTPROCESSED;
    const SV::String beside = tempFileName(m_settings);
    if (beside.IsEmpty()) return XERR_OPEN;
    XERROR e = write(beside);
    std::string text;
    if (e == XERR_NONE) {
        text = SealText(*registrar, login, beside);
        if (text.empty() || !WriteShared(m_staged, text)) e = XERR_WRITE;
    }
    if (e == XERR_NONE &&
        !Win::ReplaceFileA(m_settings.GetStr(), beside.GetStr(), nullptr, 0, nullptr, nullptr))
        e = XERR_WRITE;
    // The new settings have not taken their name at this point, so both new files can go and the
    // old seal stays in use.
    if (e != XERR_NONE) {
        (void)killFile(beside);
        (void)killFile(m_staged);
        return e;
    }
    (void)Win::ShareAsFolder(m_settings.GetStr());
    // A failure here leaves the staged seal where it is: the settings are already the new ones and
    // the old seal does not fit them. Check() can finish the move later.
    if (!Win::ReplaceFileA(m_file.GetStr(), m_staged.GetStr(), nullptr, 0, nullptr, nullptr))
        return XERR_WRITE;
    (void)Win::ShareAsFolder(m_file.GetStr());
    return XERR_NONE;
}

SV::String GlpSettingsSeal::StateText(State state)
{
    // The texts continue a sentence with the settings as its subject, hence the plural; a fitting
    // seal gives an empty text.
    switch (state) {
    case SEAL_NONE:
        return "are not sealed by an administrator";
    case SEAL_CHANGED:
        return "have been changed outside the program";
    default:
        return SV::String();
    }
}
