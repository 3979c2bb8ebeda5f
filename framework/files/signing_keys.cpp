/*
 * Keeps an installation's RSA signing keys in a folder, picks the key that signs a save, and
 * checks who signed a loaded file. The private key and the trusted public keys share one ini file,
 * while the installation's own public key lies beside it in a file of its own. Saving goes through
 * ForSave, which prefers the signer held in the session state and otherwise falls back to the
 * installation key, generating it if needed. Checking runs the other way: the signer name stored
 * in the file yields a login, and the login decides which public keys may verify it. Whoever
 * rewrites the ini file parses it into entries, changes them and replaces the file as a whole, so
 * that the private key and the trusted keys survive each other's updates.
 */
#include "framework/files/signing_keys.h"

#include "base/persist/loader.h"
#include "base/version.h"
#include "platform/sv/application.h"
#include "platform/sv/dir_entry.h"

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const char kPrivateGroup[] = "Signing";
const char kPrivateKey[] = "Private Key";
const char kTrustedGroup[] = "Trusted Keys";

// A function-local static exists from the first call on, so code run during static initialization
// can use it too. An empty string means that no override is set.
SV::String& FolderOverride()
{
    static SV::String folder;
    return folder;
}

std::string Path(const SV::String& name)
{
    return name.ToUtf8();
}

// One line-oriented ini file: groups of key=value pairs in file order.
struct IniEntry
{
    std::string group, key, value;
};

// Group and key names are compared through this, so [signing] and [Signing] are the same group.
bool SameText(const std::string& a, const std::string& b)
{
    return SV::String(std::string_view(a)).IEquals(SV::String(std::string_view(b)));
}

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Lines before the first header get an empty group. Comment lines and lines without '=' yield no
// entry, so a file written back through FormatIni no longer has them.
std::vector<IniEntry> ParseIni(const std::string& text)
{
    std::vector<IniEntry> entries;
    std::string group;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            group = Trim(line.substr(1, line.size() - 2));
            continue;
        }
        // Splits at the first '=', so a value may itself contain one: "a=b=c" gives key "a" and
        // value "b=c".
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        entries.push_back({group, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))});
    }
    return entries;
}

// Gathers the entries of a group under one header, even if they were scattered over the parsed
// file. The spelling of the group's first entry becomes the header, and entries keep their
// relative order.
std::string FormatIni(const std::vector<IniEntry>& entries)
{
    std::string out;
    std::string group;
    bool first = true;
    // Groups in the order of their first entry.
    std::vector<std::string> groups;
    for (const IniEntry& e : entries) {
        bool known = false;
        for (const std::string& g : groups)
            known = known || SameText(g, e.group);
        if (!known) groups.push_back(e.group);
    }
    for (const std::string& g : groups) {
        if (!first) out += "\n";
        first = false;
        out += "[" + g + "]\n";
        for (const IniEntry& e : entries)
            if (SameText(e.group, g)) out += e.key + "=" + e.value + "\n";
    }
    return out;
}

// Reads what an open file holds, at most about a megabyte (no key file is
// this large), and closes it.
void ReadAndClose(int fd, std::string& text)
{
    text.clear();
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal can interrupt a read before any data arrives, which is not the end of the file,
        // so the read is repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, size_t(n));
        // The limit is tested after appending, so the text can exceed 1048576 bytes by up to one
        // buffer of 4096. Longer content is cut off there, not reported.
        if (text.size() > (1u << 20)) break;
    }
    ::close(fd);
}

// Reads a whole file that must belong to the user and be closed to everyone
// else; `problem` says why not.
bool ReadPrivateFile(const std::string& path, std::string& text, SV::String& problem)
{
    // O_NOFOLLOW makes the open fail if the last path component is a symbolic link, so the key
    // file has to be a regular file at this very path.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        problem = errno == ENOENT ? "No signing key is configured in "
                                  : "The signing key file cannot be read: ";
        problem += SV::String::FromUtf8(path);
        return false;
    }
    struct stat st;
    // The check uses the open descriptor, not the path, so it applies to the same file that is
    // read afterwards even if the name is replaced meanwhile. The mask 077 covers all group and
    // other bits: 0640 & 077 is 040 and is refused, 0600 & 077 is 0 and passes.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 077) != 0) {
        ::close(fd);
        problem = "The signing key file " + SV::String::FromUtf8(path) +
                  " may be read or changed by other users (it must be the user's own, mode 0600).";
        return false;
    }
    ReadAndClose(fd, text);
    return true;
}

// Reads a file that may be world-readable (public keys).
bool ReadPlainFile(const std::string& path, std::string& text)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ReadAndClose(fd, text);
    return true;
}

// Writes a file through a temporary file in its folder, flushed before it
// takes the name.
bool WriteFileAtomic(const std::string& path, const std::string& text, mode_t mode)
{
    // The temporary file has to be in the target's folder because rename replaces a file in one
    // step only within a file system. Readers see either the old content or the complete new one.
    std::string temp = path + ".XXXXXX";
    // mkstemp writes the chosen name over the X characters, so it needs a writable,
    // null-terminated buffer. The later rename and unlink use that filled-in name.
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    bool ok = fchmod(fd, mode) == 0;
    size_t done = 0;
    while (ok && done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += size_t(n);
    }
    ok = ok && fsync(fd) == 0;
    // close stands on the left of && so that the descriptor is closed even when an earlier step
    // failed.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(name.data(), path.c_str()) == 0;
    if (!ok) ::unlink(name.data());
    return ok;
}

// Creates the folder and its missing parents, new ones with mode 0700.
bool MakeFolder(const std::string& folder)
{
    if (folder.empty()) return false;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // The search starts one past the last separator, which also skips a leading slash. For
        // "/a/b" the first pass finds position 2 and makes "/a", the second finds nothing and
        // makes "/a/b", then the loop ends.
        pos = folder.find('/', pos + 1);
        partial = folder.substr(0, pos);
        if (partial.empty()) continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    // mkdir also reports EEXIST when the name belongs to something other than a folder, so the
    // result is checked here. Write and search permission are both needed to create files in it.
    struct stat st;
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string ReadConfig(const std::string& path)
{
    std::string text;
    ReadPlainFile(path, text);
    return text;
}

SV::String ToHex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The bytes are taken as unsigned, since a negative char would index outside the digit table.
    // 0xAF becomes index 10 and then 15, giving "AF".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return SV::String(std::string_view(out));
}

} // namespace

namespace VexaCrypto {

// Failure is reported by an empty key together with a problem text, so callers test the first
// character of GetKey(). If the entry occurs more than once, the last one counts.
PrivateKey::PrivateKey(const SV::String& folder)
{
    SigningKeys keys(folder);
    std::string text;
    if (!ReadPrivateFile(Path(keys.GetConfigFile()), text, m_problem)) return;
    for (const IniEntry& e : ParseIni(text))
        if (SameText(e.group, kPrivateGroup) && SameText(e.key, kPrivateKey))
            m_key = SV::String(std::string_view(e.value));
    if (m_key.IsEmpty()) m_problem = "No signing key is configured in " + keys.GetConfigFile();
}

// A file that cannot be read simply leaves the key empty. The trim removes the newline that
// EnsureKeyPair writes after the key.
PublicKey::PublicKey(const SV::String& folder)
{
    SigningKeys keys(folder);
    std::string text;
    if (ReadPlainFile(Path(keys.GetPublicFile()), text))
        m_key = SV::String(std::string_view(Trim(text)));
}

} // namespace VexaCrypto

namespace {

struct Session
{
    std::unique_ptr<SigningKeys::UserSigner> signer;
    SigningKeys::UserKeyLookup lookup;
    std::shared_ptr<const SigningKeys::Registry> registry;
    SV::String registrar;
    std::shared_ptr<const MessageSigner> registrarSigner;
};

Session& TheSession()
{
    static Session session;
    return session;
}

// Separates title and login in a stored signer name. UserSignerName writes it and SignerLogin
// searches for it, so changing it would make user signatures in existing files look like
// installation signatures.
const char kUserMarker[] = " / user ";

} // namespace

void SigningKeys::SetUserSigner(const SV::String& login, const SV::String& fullName,
                                std::shared_ptr<const MessageSigner> signer,
                                const SV::String& fingerprint)
{
    if (!signer || login.IsEmpty()) {
        ClearUserSigner();
        return;
    }
    // Replacing or clearing the signer destroys the previous UserSigner, so a pointer obtained
    // from GetUserSigner must not be kept across either.
    TheSession().signer.reset(new UserSigner{login, fullName, std::move(signer), fingerprint});
}

SigningKeys::Registry::~Registry() = default;

void SigningKeys::SetRegistry(std::shared_ptr<const Registry> registry)
{
    TheSession().registry = std::move(registry);
}

const SigningKeys::Registry* SigningKeys::GetRegistry()
{
    return TheSession().registry.get();
}

void SigningKeys::SetRegistrarSigner(const SV::String& login,
                                     std::shared_ptr<const MessageSigner> signer)
{
    // The login has to be set before the next line moves the signer away, because the test would
    // otherwise see null. Without a signer the login is emptied too, so the two never disagree.
    TheSession().registrar = signer ? login : SV::String();
    TheSession().registrarSigner = std::move(signer);
}

const MessageSigner* SigningKeys::GetRegistrarSigner(SV::String* login)
{
    if (login) *login = TheSession().registrar;
    return TheSession().registrarSigner.get();
}

// The SHA-256 digest is taken over the decoded key bytes, not the hex text, so upper and lower
// case digits give the same fingerprint. Text that decodes to nothing gives an empty result.
SV::String SigningKeys::FingerprintOf(const SV::String& publicHex)
{
    if (publicHex.IsEmpty()) return SV::String();
    std::string der;
    // The source takes ownership of the attached decoder and sink, which is why they are created
    // with new and never deleted here. The argument true pumps all data through at once.
    CryptoPP::StringSource(publicHex.StdString(), true,
                           new CryptoPP::HexDecoder(new CryptoPP::StringSink(der)));
    if (der.empty()) return SV::String();
    return SV::String(VexaCrypto::Sha256Hex(der));
}

void SigningKeys::ClearUserSigner()
{
    TheSession().signer.reset();
}

const SigningKeys::UserSigner* SigningKeys::GetUserSigner()
{
    return TheSession().signer.get();
}

void SigningKeys::SetUserKeyLookup(UserKeyLookup lookup)
{
    TheSession().lookup = std::move(lookup);
}

SV::String SigningKeys::UserSignerName(const SV::String& title, const SV::String& login)
{
    return title + kUserMarker + login;
}

SV::String SigningKeys::SignerLogin(const SV::String& signerName)
{
    const std::string_view name = signerName.View();
    // Searches from the end, so a marker inside the title does no harm. For "Vexa / user anna" the
    // marker is at 4 and 8 characters long, so the login starts at 12. A name without a marker, or
    // with nothing after it, counts as the installation's.
    const size_t at = name.rfind(kUserMarker);
    if (at == std::string_view::npos || at + sizeof kUserMarker - 1 >= name.size())
        return SV::String(INSTALLATION);
    return SV::String(name.substr(at + sizeof kUserMarker - 1));
}

// An installed registry takes precedence over the lookup function, which is then not asked even if
// the registry has no key for the login. Null means that there is no usable key, which
// VerifySigner treats as a failed check.
std::unique_ptr<MessageVerifier> SigningKeys::CreateVerifierOf(const SV::String& login) const
{
    std::vector<std::unique_ptr<MessageVerifier>> list;
    if (login.IsEmpty() || login == SV::String(INSTALLATION)) {
        list = CreateVerifiers();
    } else if (TheSession().registry) {
        for (const CertifiedKey& key : TheSession().registry->Lookup(login).keys)
            if (auto v = VexaCrypto::CreateVerifier(key.publicHex.GetStr()))
                list.push_back(std::move(v));
    } else if (TheSession().lookup) {
        for (const SV::String& key : TheSession().lookup(login))
            if (auto v = VexaCrypto::CreateVerifier(key.GetStr())) list.push_back(std::move(v));
    }
    if (list.empty()) return nullptr;
    return std::make_unique<VexaCrypto::AnyVerifier>(std::move(list));
}

SV::String SigningKeys::TrustHint(const SV::String& file)
{
    XLoader reader(file.GetStr(), XLOAD_LOAD, nullptr, nullptr, nullptr, XLOADER_SIGNABLE);
    SV::String name;
    if (!reader.IsOK() || !reader.HasSignature() || !reader.ReadSignerName(name)) return {};
    // The advice concerns installation keys only; a user's keys do not come from the ini file, so
    // listing one there would not help.
    if (SignerLogin(name) != SV::String(INSTALLATION)) return {};
    return "If another installation signed it, this one trusts that installation's key once the "
           "key is listed under [Trusted Keys] in " +
           SigningKeys().GetConfigFile() +
           " (a line <any name>=<the text of that installation's signing.pub>). Otherwise the "
           "file was changed after it was signed.";
}

namespace {

// The error box of a signature that verifies with no key says how to trust
// the key of the installation that signed it.
SV::String SignatureHint(XERROR code, const char* name)
{
    if (code != XERR_SIGNATURE || !name || !*name) return {};
    return SigningKeys::TrustHint(SV::String(name));
}

// The comma expression registers the hint during static initialization; the constant exists only
// to make that call happen.
[[maybe_unused]] const bool kHintInstalled = (SetXErrorHint(&SignatureHint), true);

} // namespace

// The signature must verify with a key of the very login it names, so one user's key cannot vouch
// for another's name. The output is written only on success.
bool SigningKeys::VerifySigner(XLoader& loader, SV::String* signer) const
{
    SV::String name;
    if (!loader.ReadSignerName(name)) return false;
    const SV::String login = SignerLogin(name);
    const std::unique_ptr<MessageVerifier> verifier = CreateVerifierOf(login);
    if (!verifier || loader.Verify(*verifier) != 1) return false;
    if (signer) *signer = login;
    return true;
}

SigningKeys::SaveKey SigningKeys::ForSave(bool userSignature)
{
    SaveKey key;
    // When a user signature is wanted but no user signer is set, the save falls through to the
    // installation key.
    if (const UserSigner* user = userSignature ? GetUserSigner() : nullptr) {
        key.signer = user->signer;
        key.login = user->login;
        key.name = UserSignerName(XVersion::SoftwareTitle(), user->login);
        return key;
    }
    // A new installation gets its key pair on its first save.
    SigningKeys keys;
    (void)keys.EnsureKeyPair();
    // The result of EnsureKeyPair can be ignored because a missing or unreadable key shows up here
    // as a null signer, with the reason in key.problem.
    key.signer = keys.CreateSigner(&key.problem);
    key.login = INSTALLATION;
    key.name = XVersion::SoftwareTitle();
    return key;
}

// The folder is resolved once, so a later SetFolder affects only objects constructed after it.
SigningKeys::SigningKeys(const SV::String& folder)
    : m_folder(folder.IsEmpty() ? DefaultFolder() : folder)
{
}

SV::String SigningKeys::DefaultFolder()
{
    if (!FolderOverride().IsEmpty()) return FolderOverride();
    SV::String base = SV::System::FindFolder(SV::System::FOLDER_APPDATA);
    SV::String name = SV::Application::GetAppName();
    if (name.IsEmpty()) name = "Vexa";
    return base + "/Kolvane/" + name;
}

void SigningKeys::SetFolder(const SV::String& folder)
{
    FolderOverride() = folder;
}

SV::String SigningKeys::GetConfigFile() const
{
    return m_folder + "/signing.ini";
}

SV::String SigningKeys::GetPublicFile() const
{
    return m_folder + "/signing.pub";
}

// Does nothing when a private key is already there, so it can be called before each save. A new
// pair is made only if the ini file is absent or is private to the user but holds no key.
XERROR SigningKeys::EnsureKeyPair() const
{
    VexaCrypto::PrivateKey existing(m_folder);
    if (*existing.GetKey()) return XERR_NONE;
    std::string config = Path(GetConfigFile());
    struct stat st;
    if (::lstat(config.c_str(), &st) == 0) {
        // A file that is not private to the user is not taken over: the
        // user (or the administrator) has to settle it.
        if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0)
            return XERR_ACCESS;
    }
    if (!MakeFolder(Path(m_folder))) return XERR_ACCESS;
    SV::String privateHex, publicHex;
    if (!GenerateKeyPair(privateHex, publicHex)) return XERR_FAILED;
    std::vector<IniEntry> entries = ParseIni(ReadConfig(config));
    // Removes a leftover entry with an empty value, since PrivateKey takes the last match and
    // would otherwise read that one instead of the new key. Trusted keys stay in the list.
    std::erase_if(entries, [](const IniEntry& e) {
        return SameText(e.group, kPrivateGroup) && SameText(e.key, kPrivateKey);
    });
    entries.insert(entries.begin(), {kPrivateGroup, kPrivateKey, privateHex.StdString()});
    // The public key first: a crash in between leaves no private key without
    // its public half, and the next start makes a new pair.
    if (!WriteFileAtomic(Path(GetPublicFile()), publicHex.StdString() + "\n", 0644))
        return XERR_ACCESS;
    if (!WriteFileAtomic(config, FormatIni(entries), 0600)) return XERR_ACCESS;
    return XERR_NONE;
}

std::unique_ptr<MessageSigner> SigningKeys::CreateSigner(SV::String* problem) const
{
    VexaCrypto::PrivateKey key(m_folder);
    if (!*key.GetKey()) {
        if (problem) *problem = key.GetProblem();
        return nullptr;
    }
    auto signer = VexaCrypto::CreateSigner(key);
    if (!signer && problem)
        *problem = "The signing key in " + GetConfigFile() + " is not an RSA private key.";
    return signer;
}

// The own public key comes first, then those under the trusted group. The names given to trusted
// keys play no part, and entries that do not form a key are skipped.
std::vector<std::unique_ptr<MessageVerifier>> SigningKeys::CreateVerifiers() const
{
    std::vector<std::unique_ptr<MessageVerifier>> list;
    VexaCrypto::PublicKey own(m_folder);
    if (*own.GetKey())
        if (auto v = VexaCrypto::CreateVerifier(own)) list.push_back(std::move(v));
    for (const IniEntry& e : ParseIni(ReadConfig(Path(GetConfigFile()))))
        if (SameText(e.group, kTrustedGroup))
            if (auto v = VexaCrypto::CreateVerifier(e.value.c_str())) list.push_back(std::move(v));
    return list;
}

bool SigningKeys::Verify(XLoader& loader) const
{
    auto list = CreateVerifiers();
    if (list.empty()) return false;
    const VexaCrypto::AnyVerifier any(std::move(list));
    return loader.Verify(any) == 1;
}

XERROR SigningKeys::AddTrustedKey(const SV::String& name, const SV::String& publicKeyHex) const
{
    // An '=' in the name would move the split on reading back: name "a=b" with key "k" would
    // return as name "a" and value "b=k". A newline would break the entry in two.
    if (name.IsEmpty() || name.Search('=') != SV::STRING_NOTFOUND ||
        name.Search('\n') != SV::STRING_NOTFOUND || !VexaCrypto::CreateVerifier(publicKeyHex))
        return XERR_BADDATA;
    std::string config = Path(GetConfigFile());
    std::string text;
    SV::String problem;
    std::vector<IniEntry> entries;
    struct stat st;
    if (::lstat(config.c_str(), &st) == 0) {
        // An existing file that cannot be read ends the call here, because writing a list built
        // without its entries would erase the private key stored in it.
        if (!ReadPrivateFile(config, text, problem)) return XERR_ACCESS;
        entries = ParseIni(text);
    } else if (!MakeFolder(Path(m_folder))) {
        return XERR_ACCESS;
    }
    std::string key = name.StdString();
    // A key added under a name already in use, in whatever case, replaces the earlier one.
    std::erase_if(entries, [&](const IniEntry& e) {
        return SameText(e.group, kTrustedGroup) && SameText(e.key, key);
    });
    entries.push_back({kTrustedGroup, key, publicKeyHex.StdString()});
    return WriteFileAtomic(config, FormatIni(entries), 0600) ? XERR_NONE : XERR_ACCESS;
}

// Both keys are returned as hex of their DER encoding, the form that the key files hold. Crypto++
// reports errors by exceptions, which are turned into false here so that callers need only test
// the result.
bool SigningKeys::GenerateKeyPair(SV::String& privateHex, SV::String& publicHex, unsigned bits)
{
    try {
        CryptoPP::AutoSeededRandomPool rng;
        CryptoPP::RSA::PrivateKey key;
        key.GenerateRandomWithKeySize(rng, bits);
        CryptoPP::RSA::PublicKey pub(key);
        std::string der, pubDer;
        CryptoPP::StringSink sink(der);
        key.Save(sink); // PKCS#8
        CryptoPP::StringSink pubSink(pubDer);
        pub.Save(pubSink); // X.509 SubjectPublicKeyInfo
        privateHex = ToHex(der);
        publicHex = ToHex(pubDer);
        return !der.empty() && !pubDer.empty();
    } catch (...) {
        return false;
    }
}
