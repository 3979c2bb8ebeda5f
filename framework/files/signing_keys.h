#pragma once
// The keys that sign and verify evaluation files. They are settings of the
// installation, never part of the program:
//
//   <folder>/signing.ini   (mode 0600, owned by the user)
//       [Signing]
//       Private Key=<hex of the RSA private key, PKCS#8 DER>
//       [Trusted Keys]
//       <any name>=<hex of a public key (X.509 DER) of another installation>
//   <folder>/signing.pub   the hex of this installation's public key
//
// The folder is the per-user settings folder (never one shared between
// users). A new installation without a private key gets a fresh key pair
// there. A key file that others may read or write, or that belongs to
// another user, gives no signer: saving then fails rather than signing with
// a key that may have been seen or swapped.

#include "base/persist/vexa_crypto.h"
#include "base/persist/xerror.h"
#include "platform/sv/sv_string.h"

#include <functional>
#include <memory>
#include <vector>

class XLoader;

namespace VexaCrypto {

// The key server of the signing key: the private key text of the
// installation's configuration (empty when there is none).
class PrivateKey : public KeyServer
{
public:
    explicit PrivateKey(const SV::String& folder);
    const char* GetKey() const override { return m_key.GetStr(); }
    // Why there is no key text, or an empty text.
    const SV::String& GetProblem() const { return m_problem; }

private:
    SV::String m_key;
    SV::String m_problem;
};

// The key server of this installation's public key (signing.pub).
class PublicKey : public KeyServer
{
public:
    explicit PublicKey(const SV::String& folder);
    const char* GetKey() const override { return m_key.GetStr(); }

private:
    SV::String m_key;
};

} // namespace VexaCrypto

class SigningKeys
{
public:
    // The signer login of the installation's key (a login never holds "*").
    static constexpr const char* INSTALLATION = "*";

    // The logged-in user's own key, unlocked with the password at login:
    // evaluations under GxP rules are signed with it. None while the login
    // is off or the user has no key.
    struct UserSigner
    {
        SV::String login;
        SV::String fullName;
        std::shared_ptr<const MessageSigner> signer;
        // The fingerprint of the registration key that certified it (empty
        // where the user database certifies nobody).
        SV::String fingerprint;
    };
    static void SetUserSigner(const SV::String& login, const SV::String& fullName,
                              std::shared_ptr<const MessageSigner> signer,
                              const SV::String& fingerprint = SV::String());
    static void ClearUserSigner();
    // The user signer of the session, or null.
    static const UserSigner* GetUserSigner();
    // The users a registration key certifies (the user database of a
    // login, once it has such a key): each login's full name, level and
    // every public key it had with the moments (seconds since 1970 UTC) it
    // was issued and retired (0: the current key). While a registry is set
    // it alone says whose signature is whose.
    struct CertifiedKey
    {
        SV::String publicHex;
        int64_t issued = 0;
        int64_t retired = 0;
    };
    struct CertifiedUser
    {
        bool certified = false;
        SV::String fullName;
        short level = 3;
        std::vector<CertifiedKey> keys;
    };
    class Registry
    {
    public:
        virtual ~Registry();
        virtual CertifiedUser Lookup(const SV::String& login) const = 0;
        // The registration key's public half (hex of X.509 DER).
        virtual SV::String GetKey() const = 0;
        SV::String GetFingerprint() const { return FingerprintOf(GetKey()); }
    };
    static void SetRegistry(std::shared_ptr<const Registry> registry);
    static const Registry* GetRegistry();
    // The registration key's signer in an administrator's session (it
    // confirms what only an administrator may), none otherwise.
    static void SetRegistrarSigner(const SV::String& login,
                                   std::shared_ptr<const MessageSigner> signer);
    static const MessageSigner* GetRegistrarSigner(SV::String* login = nullptr);
    // SHA-256 of a public key's DER (given as hex), lower-case hex; empty
    // for a text that is not hex.
    static SV::String FingerprintOf(const SV::String& publicHex);
    // The version book of GxP evaluations and its key, kept beside the
    // studies' GxP settings; the user database's folder holding them says
    // that GxP evaluations are kept there.
    static constexpr const char* VERSION_BOOK = "glp-versions.ini";
    static constexpr const char* VERSION_BOOK_KEY = "glp-versions.key";

    // Where the users' public keys come from (the user database): the keys
    // (hex of X.509 DER) a login has signed with, its current one first.
    using UserKeyLookup = std::function<std::vector<SV::String>(const SV::String& login)>;
    static void SetUserKeyLookup(UserKeyLookup lookup);
    // For an evaluation file whose newest signature names the installation
    // as its signer (no user): how to trust another installation's key,
    // for the message of a signature that verified with no key here; empty
    // for other files.
    static SV::String TrustHint(const SV::String& file);
    // The verifier of a signer login's keys: the user's keys (with a
    // registry the certified ones, current and retired), or for
    // INSTALLATION (or an empty login) this installation's and the trusted
    // ones; null when there is none.
    std::unique_ptr<MessageVerifier> CreateVerifierOf(const SV::String& login) const;

    // The key a save (or an autosave copy) of an evaluation signs with:
    // the logged-in user's own key where a part asks for it (GxP), else
    // the installation's, made on its first use. No signer, and the reason
    // in `problem`, when there is none.
    struct SaveKey
    {
        std::shared_ptr<const MessageSigner> signer;
        SV::String login; // the user's login, or INSTALLATION
        SV::String name;  // the signer name of the signature block
        SV::String problem;
    };
    static SaveKey ForSave(bool userSignature);

    // The signer name a signature block of a user's key carries: the
    // software title, " / user ", the login. SignerLogin gives the login of
    // such a name and INSTALLATION for any other.
    static SV::String UserSignerName(const SV::String& title, const SV::String& login);
    static SV::String SignerLogin(const SV::String& signerName);

    // The keys of the given folder; an empty folder means DefaultFolder().
    explicit SigningKeys(const SV::String& folder = SV::String());

    // The per-user settings folder of the program: $XDG_CONFIG_HOME (or
    // ~/.config) + "/Kolvane/" + the application name ("Vexa" when unset).
    static SV::String DefaultFolder();
    // A process-wide folder in place of DefaultFolder() (tests, installers);
    // an empty text goes back to the default.
    static void SetFolder(const SV::String& folder);

    const SV::String& GetFolder() const { return m_folder; }
    SV::String GetConfigFile() const; // signing.ini
    SV::String GetPublicFile() const; // signing.pub

    // Makes sure that the installation has a key pair: when signing.ini
    // holds no private key, a new 2048-bit pair is made and written (the
    // folder with mode 0700, the ini with 0600). 0 on success, else an
    // XERROR (14 when the folder or file cannot be written).
    XERROR EnsureKeyPair() const;

    // The signer of the configured private key; null when there is no key,
    // it cannot be decoded or its file is not private to the user.
    // `problem` (optional) receives a text saying why.
    std::unique_ptr<MessageSigner> CreateSigner(SV::String* problem = nullptr) const;

    // The verifiers of this installation's public key and of every trusted
    // key; keys that cannot be decoded are left out.
    std::vector<std::unique_ptr<MessageVerifier>> CreateVerifiers() const;

    // True when the newest signature block of the file read by `loader`
    // verifies with one of the verifiers. No verifier: false (fail closed).
    bool Verify(XLoader& loader) const;
    // The same with the keys of the signer the block names (a user's own
    // keys, or the installation's); `signer` receives that signer's login
    // (INSTALLATION for the installation's key) when it verifies.
    bool VerifySigner(XLoader& loader, SV::String* signer) const;

    // Adds (or replaces) a trusted public key of another installation.
    XERROR AddTrustedKey(const SV::String& name, const SV::String& publicKeyHex) const;

    // A fresh RSA key pair as upper-case hex of the DER forms (private key
    // PKCS#8, public key X.509). False when the library fails.
    static bool GenerateKeyPair(SV::String& privateHex, SV::String& publicHex,
                                unsigned bits = 2048);

private:
    SV::String m_folder;
};
