/*
 * Finds the guide page that fits a study's or manual's name, and the file that holds it. PageFor
 * reduces the name to lower case and searches it for the words of an ordered table; FindPage takes
 * a page name such as PageFor returns and tries the folders from Folders in turn. Nothing is kept
 * between calls, so a changed environment or a newly installed guide counts at the next call.
 */
#include "user_guide.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace UserGuide {

namespace {

// The words must be lower case and without "~", since they are compared with a name that Simple
// has reduced.
struct Subject
{
    const char* page;
    std::vector<const char*> words;
};

// Tried in this order: "1D TLC" is chromatography before it is 1D, "2D
// Multi Labeling" is 2D before it is labelling.
const Subject kSubjects[] = {
    {"gxp", {"gxp", "audit trail"}},
    {"arrays", {"array", "quorix", "zeviv", "slide"}},
    {"tlc", {"tlc", "thin layer", "chromatograph"}},
    {"colonies", {"colony", "colonies"}},
    {"measurement", {"crystal", "material", "matsci", "measurement"}},
    {"2d-densitometry", {"2d", "whole body", "wba", "autoradiograph"}},
    {"1d-evaluation", {"1d", "runlength", "run length", "lane", "quantity calibration"}},
    {"files", {"file", "print", "export"}},
    {"images", {"image", "basic", "annotation", "display", "picture", "colour", "color"}},
};

// "Vexa ~Array" becomes "vexa array". The cast to unsigned char is needed because tolower is
// undefined for negative values, which bytes above 127 have where char is signed.
std::string Simple(const std::string& name)
{
    std::string s;
    for (char c : name)
        if (c != '~') s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

std::string PageFor(const std::string& name)
{
    const std::string s = Simple(name);
    for (const Subject& subject : kSubjects)
        for (const char* word : subject.words)
            if (s.find(word) != std::string::npos) return subject.page;
    return "index";
}

std::vector<std::string> Folders(const std::string& programFolder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> folders;
    // An empty variable counts as not set.
    if (const char* env = std::getenv("VEXA_GUIDE_DIR"); env && *env)
        folders.push_back(fs::path(env).lexically_normal().string());
    const fs::path program(programFolder);
    for (const char* up : {"..", "../.."})
        folders.push_back((program / up / "share/doc/vexa/guide").lexically_normal().string());
    // A folder given with a closing slash keeps it through lexically_normal. It is cut because
    // FindPage adds its own; the length test spares the root folder "/".
    for (std::string& f : folders)
        if (f.size() > 1 && f.back() == '/') f.pop_back();
    return folders;
}

std::string FindPage(const std::string& programFolder, const std::string& page)
{
    for (const std::string& folder : Folders(programFolder)) {
        const std::string file = folder + "/" + page + ".html";
        std::error_code error;
        // With an error code a missing or unreadable folder does not throw, and the search goes on
        // with the next one.
        if (std::filesystem::is_regular_file(file, error)) return file;
    }
    return std::string();
}

} // namespace UserGuide
