/*
 * Handles the command-line run that ties a user database to the registration key it holds, and
 * works out where the pin file lies. The run goes in strict order: read the key from the database,
 * write it to the pin file, then open the database again with that pin in force. Each opening has
 * its own block, because a database object keeps its file locked until it is destroyed. The exit
 * code is 0 when pinned, 1 when a step failed and 2 for wrong arguments.
 */
#include "app/registration_pin.h"

#include "app/login_dialog.h"
#include "app/user_database.h"
#include "platform/sv/application.h"
#include "platform/sv/dir_entry.h"
#include "platform/win/path.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char PIN_REGISTRATION[] = "VEXA Registration";

// Whether only root may change the file and its folder.
bool OnlyRootWrites(const std::string& path)
{
    // stat follows links, so the target is judged; a path that cannot be read counts as false.
    // Mode 0644 owned by root passes, 0664 does not.
    struct stat st;
    return stat(path.c_str(), &st) == 0 && st.st_uid == 0 &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string Plain(const SV::String& text)
{
    SV::String copy = text;
    return copy.ConvertLineEnd(SV::LINEEND_LF).StdString();
}

} // namespace

SV::String RegistrationPinFile(const SV::String& programFolder)
{
    // The configuration folder is the sibling of the program folder: ".../vexa/bin" gives
    // ".../vexa/config".
    SV::DirEntry folder(SV::DirEntry(programFolder).GetPath());
    folder += SV::DirEntry("config");
    // Named without "..", as the launcher starts the program through
    // bin/../lib/vexa/bin.
    SV::String path = folder.GetFull();
    // realpath fails when the folder does not exist; the unresolved name is then kept. Its result
    // is allocated with malloc and must be freed here.
    if (char* real = realpath(Win::SystemPath(path.GetStr()).c_str(), nullptr)) {
        path = SV::String(Win::FromSystemPath(real).c_str());
        std::free(real);
    }
    return (SV::DirEntry(path) + SV::DirEntry(XUserDatabase::PIN_FILE)).GetFull();
}

int RunPinRegistration(int argc, char** argv)
{
    // Exactly the program, the option and one non-empty database name.
    if (argc != 3 || !argv[2][0]) {
        std::fprintf(stderr,
                     "Usage: vexa %s DATABASE\n"
                     "Pins the user database DATABASE (vexa.pwd, or the folder that holds it) to "
                     "its registration key\nin the installation's configuration; run it as root.\n",
                     PIN_REGISTRATION_OPTION);
        return 2;
    }
    // The program file as the program itself takes it at start-up.
    const SV::String program =
        argv[0][0] == '/' ? SV::String::FromUtf8(argv[0]) : SV::Application::GetAppFileName();
    const SV::String pinFile = RegistrationPinFile(SV::DirEntry(program).GetPath().GetFull());
    SV::String path = SV::String::FromUtf8(argv[2]);
    if (SV::DirEntry(path).IsDir())
        path = (SV::DirEntry(path) + SV::DirEntry("vexa.pwd")).GetFull();
    const std::string shown = Win::SystemPath(path.GetStr());

    // The registration key the database holds now, whatever is pinned.
    XUserDatabase::SetPinFile(SV::String());
    // Declared outside the block, as the key must outlive the database object.
    SV::String fingerprint;
    {
        XUserDatabase db(PIN_REGISTRATION, path.GetStr());
        if (db.GetProtection() == -1) {
            std::fprintf(stderr, "%s\n",
                         Plain(GetRegistrationErrorText(db.GetError(), &db)).c_str());
            return 1;
        }
        fingerprint = db.GetFingerprint();
    }
    if (fingerprint.IsEmpty()) {
        std::fprintf(stderr,
                     "%s has no registration key yet: create the user registration (Options > "
                     "Create User Registration...) or let an administrator log in once, then "
                     "pin it.\n",
                     shown.c_str());
        return 1;
    }
    SV::String previous;
    std::string problem;
    // On success previous is used for the closing report; on failure problem holds the reason.
    if (!XUserDatabase::WritePin(pinFile, path, fingerprint, previous, problem)) {
        std::fprintf(stderr, "The pin cannot be written: %s%s.\n", problem.c_str(),
                     geteuid() == 0 ? "" : " (run the command as root)");
        return 1;
    }
    // The database opens with the pin in place.
    XUserDatabase::SetPinFile(pinFile);
    {
        // A failure here returns 1 although the pin has already been written, and it is not taken
        // back.
        XUserDatabase db(PIN_REGISTRATION, path.GetStr());
        if (db.GetProtection() == -1) {
            std::fprintf(stderr, "%s\n",
                         Plain(GetRegistrationErrorText(db.GetError(), &db)).c_str());
            return 1;
        }
    }
    const std::string pins = Win::SystemPath(pinFile.GetStr());
    std::printf("The user registration %s is pinned to its registration key\n  %s\nin %s.\n",
                shown.c_str(), fingerprint.GetStr(), pins.c_str());
    // Pinning the same key again prints no such line.
    if (!previous.IsEmpty() && !(previous == fingerprint))
        std::printf("It was pinned to %s before.\n", previous.GetStr());
    // The folder counts too: whoever may write to it can replace the file. This only adds a note;
    // the result stays 0.
    if (!OnlyRootWrites(pins) || !OnlyRootWrites(Win::FolderOf(pins)))
        std::printf("Note: accounts other than root may change %s or its folder; the pin holds "
                    "only where the operators cannot write.\n",
                    pins.c_str());
    std::printf("Check that an administrator's login to it gives no warning about the "
                "registration key.\n");
    return 0;
}
