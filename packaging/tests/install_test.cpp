// The installation as a user and a package get it, checked by the tools of
// the system: cmake --install into a fresh DESTDIR, the dynamic loader
// (ldd) and readelf on what it installed, desktop-file-validate on the
// menu entry, xdg-mime on files the installed program wrote, dpkg-deb and
// dpkg on the Debian package cpack makes, and the uninstall by the install
// manifest.

#include "testing/png_image.h"
#include "testing/run_program.h"
#include "testing/scoped_env.h"
#include "testing/source_dir.h"
#include "testing/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {
namespace VEXA_UNITY_ID {

namespace fs = std::filesystem;
using VexaTest::ProgramResult;
using VexaTest::RunProgram;

const char kPrefix[] = "/usr/local";

// The build folder: the test program lies in its bin/.
std::string BuildDir()
{
    return fs::path(VexaTest::SelfPath()).parent_path().parent_path().string();
}

// The cmake and cpack of the build (written at configuration).
std::map<std::string, std::string> BuildTools()
{
    std::map<std::string, std::string> tools;
    std::ifstream in(BuildDir() + "/packaging/tests/install-tools.txt");
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) tools[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return tools;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A list of Debian packages of packaging/: runtime-libraries (what the
// program's files link) or runtime-packages (what it needs without linking).
std::vector<std::string> PackageList(const char* name)
{
    std::vector<std::string> packages;
    for (const std::string& line :
         Lines(VexaTest::ReadFile(VexaTest::SourceDir() + "/packaging/" + name)))
        if (line[0] != '#') packages.push_back(line);
    return packages;
}

// The module files the program's study table names (".dll" there, ".so"
// beside the program).
std::set<std::string> StudyTableModules()
{
    std::set<std::string> modules;
    const std::string table = VexaTest::ReadFile(VexaTest::SourceDir() + "/app/study_table.cpp");
    const std::regex dll("\"([a-z0-9_]+)\\.dll\"");
    for (auto it = std::sregex_iterator(table.begin(), table.end(), dll);
         it != std::sregex_iterator(); ++it)
        modules.insert((*it)[1].str() + ".so");
    return modules;
}

// The plug-ins an installed "VexaImg.ini" names.
std::set<std::string> FormatPlugins(const std::string& ini)
{
    std::set<std::string> plugins;
    const std::regex line("^[a-z]+=([a-z0-9_]+)\\.dll\\s*$");
    for (const std::string& l : Lines(VexaTest::ReadFile(ini))) {
        std::smatch m;
        if (std::regex_match(l, m, line)) plugins.insert(m[1].str() + ".so");
    }
    return plugins;
}

// Regular files and links below a folder, by path from it.
std::vector<std::string> FilesBelow(const std::string& root)
{
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (!it->is_directory(ec) || it->is_symlink(ec))
            files.push_back(fs::relative(it->path(), root).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The build's install into a fresh DESTDIR, as `DESTDIR=... cmake --install
// <build> --prefix /usr/local`, with its manifest. Installs and packaging
// of one build write the same manifest file in the build folder: they take
// turns (a lock beside it).
class Installation
{
public:
    explicit Installation(const std::string& folder) : m_root(folder + "/root")
    {
        const auto tools = BuildTools();
        if (!tools.count("cmake")) {
            m_error = "no packaging/tests/install-tools.txt in " + BuildDir();
            return;
        }
        LockedBuild lock;
        const ProgramResult r =
            RunProgram({tools.at("cmake"), "--install", BuildDir(), "--prefix", kPrefix},
                       {.environment = {"DESTDIR=" + m_root}, .timeoutSeconds = 300});
        if (!r.Succeeded()) {
            m_error = "the install failed:\n" + r.output;
            return;
        }
        // The manifest names the files as installed, without DESTDIR.
        for (const std::string& path :
             Lines(VexaTest::ReadFile(BuildDir() + "/install_manifest.txt")))
            m_manifest.push_back(m_root + path);
    }

    bool Ok(std::string& why) const
    {
        why = m_error;
        return m_error.empty();
    }
    const std::string& Root() const { return m_root; }
    std::string Prefix() const { return m_root + kPrefix; }
    std::string ProgramFolder() const { return Prefix() + "/lib/vexa/bin"; }
    // The manifest's files in the DESTDIR.
    const std::vector<std::string>& Manifest() const { return m_manifest; }

    // Takes the build folder's install lock for as long as it lives.
    class LockedBuild
    {
    public:
        LockedBuild()
        {
            m_fd = ::open((BuildDir() + "/packaging/tests/install.lock").c_str(),
                          O_CREAT | O_RDWR | O_CLOEXEC, 0644);
            if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
        }
        ~LockedBuild()
        {
            if (m_fd >= 0) ::close(m_fd);
        }
        LockedBuild(const LockedBuild&) = delete;
        LockedBuild& operator=(const LockedBuild&) = delete;

    private:
        int m_fd = -1;
    };

private:
    std::string m_root;
    std::string m_error;
    std::vector<std::string> m_manifest;
};

#define ASSERT_INSTALLED(inst)                                                                     \
    do {                                                                                           \
        std::string why_;                                                                          \
        ASSERT_TRUE((inst).Ok(why_)) << why_;                                                      \
    } while (0)

// The libraries an ELF file needs itself (readelf), each with the file the
// dynamic loader takes for it (ldd; "" for not found).
std::map<std::string, std::string> Resolved(const std::string& file, std::string& output)
{
    const ProgramResult dyn = RunProgram({"readelf", "-d", file});
    const ProgramResult r = RunProgram({"ldd", file});
    output = dyn.output + r.output;
    std::map<std::string, std::string> found;
    const std::regex resolved("^\\s*(\\S+) => (/\\S+) \\(0x[0-9a-f]+\\)$");
    // The dynamic loader itself, which a library may need by name, stands
    // with its path alone ("/lib64/ld-linux-x86-64.so.2 (0x...)").
    const std::regex loader("^\\s*(/\\S+) \\(0x[0-9a-f]+\\)$");
    for (const std::string& line : Lines(r.output)) {
        std::smatch m;
        if (std::regex_match(line, m, resolved))
            found[m[1].str()] = m[2].str();
        else if (std::regex_match(line, m, loader))
            found[fs::path(m[1].str()).filename().string()] = m[1].str();
    }
    std::map<std::string, std::string> libs;
    const std::regex needed("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]");
    for (auto it = std::sregex_iterator(dyn.output.begin(), dyn.output.end(), needed);
         it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1].str();
        libs[name] = found.count(name) ? found[name] : std::string();
    }
    return libs;
}

bool IsElf(const std::string& path)
{
    char head[4] = {};
    std::ifstream(path, std::ios::binary).read(head, 4);
    return std::string(head, 4) == "\x7f"
                                   "ELF";
}

TEST(Install, TheProgramFindsItsLibrariesModulesAndConfigurationFromItsOwnFolder)
{
    // Every file the program loads lies in its own folder and is found
    // there by the dynamic loader through the $ORIGIN run path alone: no
    // build folder, no LD_LIBRARY_PATH. Every module of the study table and
    // every plug-in of the format list is there; nothing is there that the
    // program neither loads nor links (no test module or test library).
    VexaTest::TempFolder folder("install");
    Installation inst(folder.Path());
    ASSERT_INSTALLED(inst);
    VexaTest::ScopedEnv noPath("LD_LIBRARY_PATH", nullptr);
    const std::string bin = inst.ProgramFolder();
    ASSERT_TRUE(fs::is_regular_file(bin + "/vexa510"));
    ASSERT_EQ(::access((bin + "/vexa510").c_str(), X_OK), 0);
    ASSERT_EQ(::access((inst.Prefix() + "/bin/vexa").c_str(), X_OK), 0) << "the launcher";

    std::set<std::string> loaded = StudyTableModules();
    ASSERT_GE(loaded.size(), 15u) << "the study table's modules";
    const std::string formats = inst.Prefix() + "/lib/vexa/config/VexaImg.ini";
    const std::set<std::string> plugins = FormatPlugins(formats);
    ASSERT_GE(plugins.size(), 8u) << VexaTest::ReadFile(formats);
    loaded.insert(plugins.begin(), plugins.end());
    loaded.insert("libtwain.so"); // the TWAIN source manager, loaded by name
    for (const std::string& file : loaded)
        EXPECT_TRUE(fs::is_regular_file(bin + "/" + file)) << file << " is loaded by name";

    std::set<std::string> linked;
    for (const auto& entry : fs::directory_iterator(bin)) {
        const std::string path = entry.path().string();
        const std::string name = entry.path().filename().string();
        ASSERT_TRUE(IsElf(path)) << name;
        const ProgramResult dyn = RunProgram({"readelf", "-d", path});
        ASSERT_TRUE(dyn.Succeeded()) << dyn;
        EXPECT_TRUE(Contains(dyn.output, "(RUNPATH)            Library runpath: [$ORIGIN]\n"))
            << name << " runs from its own folder\n"
            << dyn.output;
        EXPECT_FALSE(Contains(dyn.output, BuildDir())) << name << " names the build folder";
        std::string output;
        for (const auto& [library, where] : Resolved(path, output)) {
            EXPECT_FALSE(where.empty()) << name << " needs " << library << ", not found\n"
                                        << output;
            if (fs::exists(bin + "/" + library)) {
                linked.insert(library);
                EXPECT_EQ(fs::path(where).parent_path(), fs::path(bin))
                    << name << " takes " << library << " from elsewhere";
            }
        }
    }
    for (const auto& entry : fs::directory_iterator(bin)) {
        const std::string name = entry.path().filename().string();
        if (name == "vexa510") continue;
        EXPECT_TRUE(loaded.count(name) || linked.count(name))
            << name << " is installed but neither loaded nor linked";
    }

    // The configuration a fresh installation starts with, and nothing that
    // a run of the program wrote into the build's config folder (no user
    // database, no key).
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(inst.Prefix() + "/lib/vexa/config"))
        files.insert(entry.path().filename().string());
    std::set<std::string> shipped;
    {
        std::istringstream in(BuildTools()["config"]);
        for (std::string name; std::getline(in, name, ',');)
            shipped.insert(name);
    }
    for (const char* name : {"VexaImg.ini", "d1-quant.std", "d2-quant.std", "runlngth.std",
                             "1d-evaluation.glp", "2d-densitometry-name.glp", "wba-param.glp"})
        EXPECT_TRUE(shipped.count(name)) << name << " is shipped";
    EXPECT_EQ(files, shipped);

    // The program's folder sees the shared data as it does in the build.
    EXPECT_TRUE(fs::is_symlink(inst.Prefix() + "/lib/vexa/share"));
    EXPECT_EQ(fs::canonical(bin + "/../share"), fs::canonical(inst.Prefix() + "/share"));
}

TEST(Install, TheMenuEntryValidatesAndOpensEvaluationsWithTheLauncher)
{
    // desktop-file-validate accepts the entry; its program and icon are
    // installed; the desktop database made from it names Vexa as the
    // program of evaluations (and not of templates, which the program
    // imports but does not open).
    VexaTest::TempFolder folder("desktop");
    Installation inst(folder.Path());
    ASSERT_INSTALLED(inst);
    const std::string share = inst.Prefix() + "/share";
    const std::string entry = share + "/applications/vexa.desktop";
    const ProgramResult valid = RunProgram({"desktop-file-validate", entry});
    EXPECT_TRUE(valid.Succeeded() && valid.output.empty()) << valid;
    const std::string text = VexaTest::ReadFile(entry);
    EXPECT_TRUE(Contains(text, "\nExec=vexa %F\n")) << text;
    EXPECT_TRUE(Contains(text, "\nMimeType=application/x-vexa-evaluation;\n")) << text;
    EXPECT_TRUE(Contains(text, "\nCategories=Science;")) << text;
    EXPECT_EQ(::access((inst.Prefix() + "/bin/vexa").c_str(), X_OK), 0);

    ASSERT_TRUE(VexaTest::PngImage::ReaderAvailable()) << "python3-pil (scripts/install-deps)";
    for (int size : {48, 128, 256}) {
        const std::string s = std::to_string(size);
        VexaTest::PngImage icon;
        ASSERT_TRUE(icon.Load(share + "/icons/hicolor/" + s + "x" + s + "/apps/vexa.png"))
            << icon.Error();
        EXPECT_EQ(icon.Width(), size);
        EXPECT_EQ(icon.Height(), size);
    }
    EXPECT_TRUE(
        Contains(VexaTest::ReadFile(share + "/icons/hicolor/scalable/apps/vexa.svg"), "<svg "));

    // The desktop's own database over a copy (the installation stays as
    // installed).
    const std::string data = folder / "data";
    fs::create_directories(data);
    fs::copy(share + "/applications", data + "/applications", fs::copy_options::recursive);
    const ProgramResult db = RunProgram({"update-desktop-database", data + "/applications"});
    ASSERT_TRUE(db.Succeeded()) << db;
    VexaTest::ScopedEnv env("XDG_DATA_DIRS", data);
    const ProgramResult evaluation =
        RunProgram({"xdg-mime", "query", "default", "application/x-vexa-evaluation"});
    EXPECT_EQ(evaluation.output, "vexa.desktop\n") << evaluation;
    const ProgramResult tmpl =
        RunProgram({"xdg-mime", "query", "default", "application/x-vexa-template"});
    EXPECT_EQ(tmpl.output, "") << tmpl;
}

// A dark grey image (no question about bright images), written by Pillow.
bool WriteDarkTiff(const std::string& path, std::string& error)
{
    const ProgramResult r = RunProgram(
        {VexaTest::Python3(), "-c",
         "import sys\nfrom PIL import Image, ImageDraw\n"
         "im = Image.new('L', (160, 120), 12)\nd = ImageDraw.Draw(im)\n"
         "for i in range(4): d.rectangle([20 + 35 * i, 30, 40 + 35 * i, 90], fill=60 + 40 * i)\n"
         "im.save(sys.argv[1])\n",
         path});
    error = r.output;
    return r.Succeeded() && fs::exists(path);
}

std::string MimeType(const std::string& file)
{
    const ProgramResult r =
        RunProgram({"xdg-mime", "query", "filetype", file}, {.keepErrors = false});
    return r.Succeeded() ? r.output : "(xdg-mime failed: " + std::to_string(r.exitCode) + ")";
}

TEST(Install, TheInstalledProgramSavesAnEvaluationOfItsOwnTypeAndOpensItAgain)
{
    // The installed program, started by its launcher on an X display with
    // an image on its command line, saves the evaluation (Ctrl+S, Return)
    // and ends cleanly (Alt+F4); started again with that evaluation, it
    // opens it (File > Export > Template... is there only then), exports a
    // template and ends cleanly. Under the installed file types the
    // evaluation and the template are known by their names and by their
    // first bytes. Without VEXA_SHARED_DIR the launcher gives the program
    // a shared configuration folder of the user's own, filled from the
    // installation's; the program writes nothing into its installation.
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "update-mime-database"})
        ASSERT_FALSE(VexaTest::FindProgram(tool).empty())
            << tool << " (scripts/install-deps) is needed to try the program";
    VexaTest::TempFolder folder("program");
    Installation inst(folder.Path());
    ASSERT_INSTALLED(inst);
    const std::string work = folder / "work";
    const std::string out = folder / "trial";
    fs::create_directories(work);
    const std::string image = work + "/plate.tif";
    std::string error;
    ASSERT_TRUE(WriteDarkTiff(image, error)) << error;

    {
        VexaTest::ScopedEnv env("VEXA_SHARED_DIR", nullptr);
        env.Set("DISPLAY", nullptr); // an X server of the trial's own
        // Leaks of the system's plug-ins that the program unloads cannot be
        // told apart at its end; every other finding still ends it.
        env.Set("ASAN_OPTIONS", "detect_leaks=0:halt_on_error=1");
        const ProgramResult trial =
            RunProgram({VexaTest::SourceDir() + "/packaging/tests/program_trial.sh", inst.Prefix(),
                        out, image},
                       {.timeoutSeconds = 300});
        ASSERT_TRUE(trial.Succeeded()) << trial << "\nrun 1:\n"
                                       << VexaTest::ReadFile(out + "/run1.log") << "\nrun 2:\n"
                                       << VexaTest::ReadFile(out + "/run2.log");
    }
    for (const char* run : {"run1", "run2"}) {
        SCOPED_TRACE(run);
        EXPECT_EQ(VexaTest::ReadFile(out + "/" + run + ".rc"), "0\n") << "a clean end";
        const std::string log = VexaTest::ReadFile(out + "/" + run + ".log");
        EXPECT_FALSE(Contains(log, "Vexa: ") && !Contains(log, "Vexa: open request"))
            << "no dialog or message box was left unanswered:\n"
            << log;
        EXPECT_FALSE(Contains(log, "Sanitizer")) << log;
        EXPECT_FALSE(Contains(log, "runtime error")) << log;
    }
    const std::string evaluation = work + "/plate.vdx";
    const std::string tmpl = out + "/template.vtf";
    EXPECT_TRUE(Contains(VexaTest::ReadFile(out + "/run2.log"), "open request: " + evaluation));

    // The shared configuration of the user's own, from the installation's.
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_TRUE(data && *data);
    const std::string shared = std::string(data) + "/vexa/Kolvane/Vexa";
    EXPECT_EQ(VexaTest::ReadFile(shared + "/VexaImg.ini"),
              VexaTest::ReadFile(inst.Prefix() + "/lib/vexa/config/VexaImg.ini"));
    std::vector<std::string> manifest;
    for (const std::string& path : inst.Manifest())
        manifest.push_back(fs::relative(path, inst.Root()).string());
    ASSERT_FALSE(manifest.empty());
    std::sort(manifest.begin(), manifest.end());
    EXPECT_EQ(FilesBelow(inst.Root()), manifest) << "the installation is as installed";

    // The file types, from the installed package of types.
    const std::string mime = folder / "types/mime";
    fs::create_directories(mime + "/packages");
    fs::copy_file(inst.Prefix() + "/share/mime/packages/vexa.xml", mime + "/packages/vexa.xml");
    const ProgramResult update = RunProgram({"update-mime-database", mime});
    ASSERT_TRUE(update.Succeeded()) << update;
    fs::copy_file(evaluation, work + "/evaluation-without-extension");
    fs::copy_file(tmpl, work + "/template-without-extension");
    VexaTest::ScopedEnv env("XDG_DATA_DIRS", (folder / "types") + ":/usr/share");
    EXPECT_EQ(MimeType(evaluation), "application/x-vexa-evaluation\n");
    EXPECT_EQ(MimeType(work + "/evaluation-without-extension"), "application/x-vexa-evaluation\n")
        << "by its first bytes";
    EXPECT_EQ(MimeType(tmpl), "application/x-vexa-template\n");
    EXPECT_EQ(MimeType(work + "/template-without-extension"), "application/x-vexa-template\n")
        << "by its first bytes";
    EXPECT_EQ(MimeType(image), "image/tiff\n") << "other files keep their types";
}

// lintian's warnings of the package that are explained: what Debian's
// rules ask that this package does otherwise on purpose, with the reason.
// None today.
const std::map<std::string, std::string> kExplainedLintianWarnings = {};

TEST(Install, TheDebianPackageHoldsTheProgramDependsOnWhatItLinksAndLintianFindsNoFault)
{
    // cpack's Debian package of the same install, as a packager makes it
    // (compressed, as lintian expects): dpkg-deb lists the launcher, the
    // program, every module and plug-in, the desktop's files and Debian's
    // documents under /usr. Its dependencies are the packages of the
    // libraries its files link, with the versions they need
    // (dpkg-shlibdeps), and the packages the program needs without linking
    // them (runtime-packages); every system library that the packaged
    // files link belongs to one of them (dpkg -S). lintian, Debian's
    // package checker, reports no error and no warning that is not
    // explained above.
    const auto tools = BuildTools();
    ASSERT_TRUE(tools.count("cpack")) << BuildDir();
    VexaTest::TempFolder folder("package");
    {
        Installation::LockedBuild lock;
        const ProgramResult r = RunProgram({tools.at("cpack"), "-G", "DEB", "--config",
                                            BuildDir() + "/CPackConfig.cmake", "-B", folder.Path()},
                                           {.timeoutSeconds = 600});
        ASSERT_TRUE(r.Succeeded()) << r;
    }
    std::string deb;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
        if (entry.path().extension() == ".deb") deb = entry.path().string();
    ASSERT_FALSE(deb.empty()) << ::testing::PrintToString(folder.Files());

    const ProgramResult info = RunProgram({"dpkg-deb", "--info", deb});
    ASSERT_TRUE(info.Succeeded()) << info;
    EXPECT_TRUE(Contains(info.output, "\n Package: vexa\n")) << info.output;
    const ProgramResult arch = RunProgram({"dpkg", "--print-architecture"});
    EXPECT_TRUE(Contains(info.output, "\n Architecture: " + arch.output)) << info.output;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info.output, m, std::regex("\n Depends: ([^\n]*)\n")))
        << info.output;
    std::map<std::string, std::string> depends; // package -> version relation ("" for none)
    {
        std::istringstream in(m[1].str());
        for (std::string p; std::getline(in, p, ',');) {
            p.erase(0, p.find_first_not_of(' '));
            const size_t space = p.find(' ');
            depends[p.substr(0, space)] = space == std::string::npos ? "" : p.substr(space + 1);
        }
    }

    const ProgramResult contents = RunProgram({"dpkg-deb", "--contents", deb});
    ASSERT_TRUE(contents.Succeeded()) << contents;
    std::set<std::string> paths;
    for (const std::string& line : Lines(contents.output)) {
        const size_t at = line.find(" ./");
        ASSERT_NE(at, std::string::npos) << line;
        std::string path = line.substr(at + 1);
        path = path.substr(0, path.find(" -> "));
        if (path != "./") {
            EXPECT_EQ(path.rfind("./usr/", 0), 0u) << path << " lies outside /usr";
        }
        paths.insert(path);
    }
    std::set<std::string> wanted = {"./usr/bin/vexa",
                                    "./usr/lib/vexa/bin/vexa510",
                                    "./usr/lib/vexa/bin/libtwain.so",
                                    "./usr/lib/vexa/config/VexaImg.ini",
                                    "./usr/share/applications/vexa.desktop",
                                    "./usr/share/mime/packages/vexa.xml",
                                    "./usr/share/icons/hicolor/48x48/apps/vexa.png",
                                    "./usr/share/doc/vexa/copyright",
                                    "./usr/share/doc/vexa/changelog.gz",
                                    "./usr/share/man/man1/vexa.1.gz"};
    for (const std::string& module : StudyTableModules())
        wanted.insert("./usr/lib/vexa/bin/" + module);
    for (const std::string& path : wanted)
        EXPECT_TRUE(paths.count(path)) << path << " is not in the package";

    // What the packaged files link, by the package that holds it.
    const std::string tree = folder / "tree";
    const ProgramResult extract = RunProgram({"dpkg-deb", "-x", deb, tree});
    ASSERT_TRUE(extract.Succeeded()) << extract;
    const std::string bin = tree + "/usr/lib/vexa/bin";
    std::map<std::string, std::string> owners; // library path -> package
    for (const auto& entry : fs::directory_iterator(bin)) {
        std::string output;
        for (const auto& [library, where] : Resolved(entry.path().string(), output)) {
            ASSERT_FALSE(where.empty()) << entry.path() << " needs " << library << "\n" << output;
            if (fs::path(where).parent_path() == fs::path(bin)) continue;
            owners[where] = "";
        }
    }
    ASSERT_FALSE(owners.empty());
    std::set<std::string> linked; // the packages of what the files link
    for (auto& [path, package] : owners) {
        ProgramResult owner = RunProgram({"dpkg", "-S", path}, {.keepErrors = false});
        if (!owner.Succeeded()) // a link of the library's name: its file is the package's
            owner = RunProgram({"dpkg", "-S", fs::canonical(path).string()}, {.keepErrors = false});
        ASSERT_TRUE(owner.Succeeded()) << path << " belongs to no package";
        package = owner.output.substr(0, owner.output.find_first_of(":,"));
        linked.insert(package);
        EXPECT_TRUE(depends.count(package))
            << path << " comes with " << package << ", which the package does not depend on";
    }
    std::set<std::string> expected = linked;
    for (const std::string& p : PackageList("runtime-packages"))
        expected.insert(p);
    std::set<std::string> names;
    for (const auto& [name, relation] : depends)
        names.insert(name);
    EXPECT_EQ(names, expected) << "linked, and what the program needs without linking it";
    // The libraries the program is known to link, each with the version
    // its files need, so that the package installs only where they are new
    // enough.
    for (const std::string& p : PackageList("runtime-libraries")) {
        EXPECT_TRUE(linked.count(p)) << p << " (runtime-libraries) is linked by no packaged file";
        EXPECT_EQ(depends[p].rfind("(>= ", 0), 0u) << p << " " << depends[p];
    }

    // Debian's package checker.
    const ProgramResult lintian =
        RunProgram({"lintian", "--tag-display-limit", "0", deb}, {.timeoutSeconds = 600});
    std::vector<std::string> faults;
    for (const std::string& line : Lines(lintian.output)) {
        if (line.rfind("E: ", 0) == 0) faults.push_back(line);
        if (line.rfind("W: ", 0) == 0) {
            // "W: vexa: <tag> [<where>]"
            std::smatch tag;
            if (!std::regex_search(line, tag, std::regex("^W: [^:]+: (\\S+)")) ||
                !kExplainedLintianWarnings.count(tag[1].str()))
                faults.push_back(line);
        }
    }
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults) << "\n" << lintian.output;
    EXPECT_TRUE(lintian.Succeeded()) << lintian;
}

// Python's HTML parser over the pages of a folder: for each page its
// title, then every link and picture that does not leave the folder, one a
// line ("page<TAB>title|link|picture<TAB>target").
const char kGuideReader[] = R"(
import os, sys
from html.parser import HTMLParser
class Page(HTMLParser):
    def __init__(self):
        super().__init__(); self.rows = []; self.in_title = False; self.title = ''
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'title': self.in_title = True
        if tag == 'a' and 'href' in a and ':' not in a['href']: self.rows.append(('link', a['href']))
        if tag == 'img': self.rows.append(('picture', a.get('src', '')))
        if 'id' in a: self.rows.append(('id', a['id']))
    def handle_endtag(self, tag):
        if tag == 'title': self.in_title = False
    def handle_data(self, data):
        if self.in_title: self.title += data
for name in sorted(os.listdir(sys.argv[1])):
    if not name.endswith('.html'): continue
    p = Page(); p.feed(open(os.path.join(sys.argv[1], name), encoding='utf-8').read()); p.close()
    print('%s\ttitle\t%s' % (name, p.title))
    for kind, target in p.rows: print('%s\t%s\t%s' % (name, kind, target))
)";

TEST(Guide, TheInstalledGuideIsWhereTheProgramLooksAndEveryLinkAndPictureResolves)
{
    // Every page of the guide is installed as HTML where the program's
    // folder finds it (bin/../share/doc/vexa/guide); read by Python's HTML
    // parser, each has its title, each link to a page or a picture leads
    // to a file that is there, and each link to a part of a page (#part) to
    // an element of that page with that id.
    VexaTest::TempFolder folder("guide");
    Installation inst(folder.Path());
    ASSERT_INSTALLED(inst);
    const std::string guide = inst.ProgramFolder() + "/../share/doc/vexa/guide";
    const ProgramResult read = RunProgram({VexaTest::Python3(), "-c", kGuideReader, guide});
    ASSERT_TRUE(read.Succeeded()) << read;
    std::set<std::string> pages, ids;
    std::vector<std::string> parts; // page.html#part, with the line naming it
    int links = 0;
    for (const std::string& line : Lines(read.output)) {
        const size_t a = line.find('\t'), b = line.find('\t', a + 1);
        ASSERT_NE(b, std::string::npos) << line;
        const std::string page = line.substr(0, a), kind = line.substr(a + 1, b - a - 1),
                          target = line.substr(b + 1);
        if (kind == "title") {
            pages.insert(page.substr(0, page.size() - 5));
            EXPECT_TRUE(target.ends_with(" - Vexa guide") && target.size() > 13) << line;
            continue;
        }
        if (kind == "id") {
            ids.insert(page + "#" + target);
            continue;
        }
        ++links;
        // A link to a place on the same page ("#...") leads to that page.
        const size_t hash = target.find('#');
        const std::string file = hash == 0 ? page : target.substr(0, hash);
        EXPECT_TRUE(fs::is_regular_file(guide + "/" + file))
            << page << ": " << kind << " " << target;
        if (hash != std::string::npos) parts.push_back(file + target.substr(hash) + "\t" + line);
    }
    for (const std::string& part : parts)
        EXPECT_TRUE(ids.count(part.substr(0, part.find('\t'))))
            << "no such part: " << part.substr(part.find('\t') + 1);
    for (const char* page : {"index", "images", "1d-evaluation", "2d-densitometry", "tlc",
                             "colonies", "arrays", "measurement", "gxp", "files"})
        EXPECT_TRUE(pages.count(page)) << page << ".html";
    EXPECT_GE(links, 100) << "every page lists every page";
}

TEST(Install, TheExamplesLieInTheDataFolderAsTheCheckoutHoldsThem)
{
    // Every file of examples/ (images, array list, sources, licences) is
    // installed unchanged into share/vexa/examples, which the program's
    // folder sees through its share link.
    VexaTest::TempFolder folder("examples");
    Installation inst(folder.Path());
    ASSERT_INSTALLED(inst);
    const std::string installed = inst.ProgramFolder() + "/../share/vexa/examples";
    std::set<std::string> expected, found;
    for (const auto& e : fs::directory_iterator(VexaTest::SourceDir() + "/examples"))
        expected.insert(e.path().filename().string());
    for (const auto& e : fs::directory_iterator(installed))
        found.insert(e.path().filename().string());
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(expected.count("gel-1d.tif") && expected.count("dot-blot-8bit.LICENSE.txt"));
    for (const std::string& name : expected)
        EXPECT_TRUE(VexaTest::ReadFile(installed + "/" + name) ==
                    VexaTest::ReadFile(VexaTest::SourceDir() + "/examples/" + name))
            << name;
}

TEST(Guide, ABrokenLinkOrPictureStopsTheBuildAndPagesLinkTheirHtml)
{
    // scripts/build-guide makes a page's links to other pages lead to their
    // HTML, gives every heading an id for links to that part, and copies
    // the pictures it shows; a link to a page, a part of a page or a
    // picture that is not there fails the build instead of installing a
    // broken guide.
    VexaTest::TempFolder folder("guide-build");
    const std::string source = folder / "source", out = folder / "out";
    fs::create_directories(source + "/shots");
    VexaTest::WriteFile(
        source + "/index.md",
        "# Start\n\nSee [the bands](bands.md#the-table).\n\n![gel](shots/gel.png)\n");
    VexaTest::WriteFile(source + "/bands.md", "# Bands\n\n[below](#the-table)\n\n## The table\n\n"
                                              "| a | b |\n|---|---|\n| 1 | 2 |\n");
    VexaTest::WriteFile(source + "/shots/gel.png", "not looked at");
    const std::string script = VexaTest::SourceDir() + "/scripts/build-guide";
    const ProgramResult built = RunProgram({VexaTest::Python3(), script, source, out});
    ASSERT_TRUE(built.Succeeded()) << built;
    const std::string index = VexaTest::ReadFile(out + "/index.html");
    EXPECT_TRUE(Contains(index, "<title>Start - Vexa guide</title>")) << index;
    EXPECT_TRUE(Contains(index, "href=\"bands.html#the-table\"")) << index;
    EXPECT_TRUE(Contains(index, "<img alt=\"gel\" src=\"shots/gel.png\"")) << index;
    const std::string bands = VexaTest::ReadFile(out + "/bands.html");
    EXPECT_TRUE(Contains(bands, "<td>1</td>")) << bands;
    EXPECT_TRUE(Contains(bands, "<h2 id=\"the-table\">The table</h2>")) << bands;
    EXPECT_TRUE(Contains(bands, "href=\"#the-table\"")) << bands;
    EXPECT_EQ(VexaTest::ReadFile(out + "/shots/gel.png"), "not looked at");

    struct Case
    {
        const char* page;
        const char* says;
    } cases[] = {
        {"# Lost\n\n[gone](gone.md)\n", "gone.md, which is no page"},
        {"# Lost\n\n![shot](shots/none.png)\n", "shots/none.png, which is not there"},
        {"No heading at all.\n", "lost.md has no heading"},
        {"# Lost\n\n[here](#nowhere)\n", "lost.md#nowhere, a part that page does not have"},
        {"# Lost\n\n[there](bands.md#nowhere)\n",
         "bands.md#nowhere, a part that page does not have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        VexaTest::WriteFile(source + "/lost.md", c.page);
        const ProgramResult r = RunProgram({VexaTest::Python3(), script, source, out});
        EXPECT_NE(r.exitCode, 0) << r;
        EXPECT_TRUE(Contains(r.output, c.says)) << r;
    }
    // A page taken away takes its HTML with it.
    fs::remove(source + "/lost.md");
    fs::remove(source + "/bands.md");
    VexaTest::WriteFile(source + "/index.md", "# Start\n");
    ASSERT_TRUE(RunProgram({VexaTest::Python3(), script, source, out}).Succeeded());
    EXPECT_FALSE(fs::exists(out + "/bands.html"));
    EXPECT_FALSE(fs::exists(out + "/lost.html"));
}

TEST(Install, RemovingWhatTheManifestListsLeavesNoFileOfVexa)
{
    // `xargs rm < install_manifest.txt` takes every file and link the
    // install made: nothing is left but empty folders.
    VexaTest::TempFolder folder("uninstall");
    Installation inst(folder.Path());
    ASSERT_INSTALLED(inst);
    ASSERT_GE(inst.Manifest().size(), 60u);
    EXPECT_EQ(inst.Manifest().size(), FilesBelow(inst.Root()).size())
        << "the manifest lists everything installed";
    std::string list;
    for (const std::string& path : inst.Manifest())
        list += path + "\n";
    const ProgramResult rm = RunProgram({"xargs", "rm"}, {.input = list});
    ASSERT_TRUE(rm.Succeeded()) << rm;
    EXPECT_EQ(FilesBelow(inst.Root()), std::vector<std::string>{});
}

TEST(Install, TheProgramsSetUpInstallsNoTestToolAndTheTestsSetUpInstallsBoth)
{
    // ./scripts/start installs what the program's build and the program
    // need; ./scripts/test that and every test tool. The program's list
    // holds no test tool and every package the installed program depends on.
    const std::string script = VexaTest::SourceDir() + "/scripts/install-deps";
    const ProgramResult program = RunProgram({script, "--list"});
    const ProgramResult all = RunProgram({script, "--list", "--tests"});
    ASSERT_TRUE(program.Succeeded()) << program;
    ASSERT_TRUE(all.Succeeded()) << all;
    const std::vector<std::string> programList = Lines(program.output);
    const std::set<std::string> programSet(programList.begin(), programList.end());
    const std::vector<std::string> allList = Lines(all.output);
    const std::set<std::string> allSet(allList.begin(), allList.end());
    for (const std::string& p : programSet)
        EXPECT_TRUE(allSet.count(p)) << p << " is the program's but not the tests'";
    for (const char* list : {"runtime-libraries", "runtime-packages"})
        for (const std::string& p : PackageList(list))
            EXPECT_TRUE(programSet.count(p)) << p << " (" << list << ") is not installed by start";
    for (const char* tool :
         {"clang", "libclang-rt-dev", "libgtest-dev", "libgmock-dev", "libbenchmark-dev",
          "r-base-core", "r-bioc-limma", "imagej", "opencfu", "gnumeric", "python3-scipy",
          "python3-opencv", "python3-skimage", "xvfb", "xdotool", "openbox", "poppler-utils"}) {
        EXPECT_FALSE(programSet.count(tool)) << tool << " is a test tool in the program's list";
        EXPECT_TRUE(allSet.count(tool)) << tool << " is not installed for the tests";
    }
    EXPECT_TRUE(Contains(VexaTest::ReadFile(VexaTest::SourceDir() + "/scripts/start"),
                         "scripts/install-deps\n"));
    EXPECT_TRUE(Contains(VexaTest::ReadFile(VexaTest::SourceDir() + "/scripts/test"),
                         "scripts/install-deps --tests\n"));
}

TEST(Install, AnInstallIntoAPrefixMakesEveryDesktopCacheAndTheReadmesRemovalLeavesNoTrace)
{
    // Installed without DESTDIR (as `sudo cmake --install build/release`
    // does), the install tells the desktop: the file types' database, the
    // programs' database of file types and the icon cache are made, each
    // naming Vexa. Removed as the README says (the manifest, then the three
    // caches made anew), no file names Vexa any more: what stays is the
    // caches and empty folders.
    VexaTest::TempFolder folder("prefix");
    const std::string prefix = folder.Path() + "/usr";
    const auto tools = BuildTools();
    ASSERT_TRUE(tools.count("cmake"));
    std::vector<std::string> manifest;
    {
        Installation::LockedBuild lock;
        const ProgramResult r =
            RunProgram({tools.at("cmake"), "--install", BuildDir(), "--prefix", prefix},
                       {.environment = {"DESTDIR="}, .timeoutSeconds = 300});
        ASSERT_TRUE(r.Succeeded()) << r;
        manifest = Lines(VexaTest::ReadFile(BuildDir() + "/install_manifest.txt"));
    }
    const std::string mime = prefix + "/share/mime/mime.cache";
    const std::string apps = prefix + "/share/applications/mimeinfo.cache";
    const std::string icons = prefix + "/share/icons/hicolor/icon-theme.cache";
    for (const std::string& cache : {mime, apps, icons})
        ASSERT_TRUE(fs::is_regular_file(cache)) << cache << " was not made";
    EXPECT_TRUE(Contains(VexaTest::ReadFile(mime), "application/x-vexa-evaluation"));
    EXPECT_TRUE(Contains(VexaTest::ReadFile(apps), "vexa.desktop"));
    EXPECT_TRUE(Contains(VexaTest::ReadFile(icons), "vexa"));

    std::string list;
    for (const std::string& path : manifest)
        list += path + "\n";
    ASSERT_TRUE(RunProgram({"xargs", "rm"}, {.input = list}).Succeeded());
    for (const std::vector<std::string>& update :
         {std::vector<std::string>{"update-mime-database", prefix + "/share/mime"},
          std::vector<std::string>{"update-desktop-database", prefix + "/share/applications"},
          std::vector<std::string>{"gtk-update-icon-cache", "-q", "-t", "-f",
                                   prefix + "/share/icons/hicolor"}}) {
        const ProgramResult r = RunProgram(update);
        EXPECT_TRUE(r.Succeeded()) << update[0] << "\n" << r;
    }
    // What stays is what the README says: the file-type databases the
    // updates write; the icon cache goes with the last icon.
    for (const std::string& file : FilesBelow(prefix)) {
        const std::string text = VexaTest::ReadFile(prefix + "/" + file);
        EXPECT_FALSE(Contains(text, "vexa") || Contains(text, "Vexa")) << file << " names Vexa";
        EXPECT_TRUE(file.rfind("share/mime/", 0) == 0 ||
                    file == "share/applications/mimeinfo.cache")
            << file << " stays";
    }
    EXPECT_TRUE(fs::exists(prefix + "/share/mime/mime.cache"));
    EXPECT_FALSE(fs::exists(icons)) << "the icon cache goes with the last icon";
}

} // namespace VEXA_UNITY_ID
} // namespace
