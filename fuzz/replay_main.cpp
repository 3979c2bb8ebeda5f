// Replays a fuzz target's seed files and damaged copies of them:
// truncations of each seed and a fixed set of single-byte changes. Used as
// a regular test so that the readers are checked without a fuzzing
// compiler.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Positions cut at and changed: every one of a small seed, and of a large
// seed every one in its first kHead bytes (where the headers and counts
// are) and kRest spread evenly over the rest, its last byte included, so
// that a large seed costs a bounded number of runs.
constexpr size_t kHead = 256;
constexpr size_t kRest = 256;

std::vector<size_t> Positions(size_t size)
{
    std::vector<size_t> at;
    if (size <= kHead + kRest) {
        for (size_t i = 0; i < size; ++i)
            at.push_back(i);
        return at;
    }
    for (size_t i = 0; i < kHead; ++i)
        at.push_back(i);
    const size_t rest = size - kHead;
    for (size_t k = 1; k <= kRest; ++k)
        at.push_back(kHead + (k * rest) / kRest - 1);
    return at;
}

void Feed(const std::vector<uint8_t>& bytes)
{
    LLVMFuzzerTestOneInput(bytes.empty() ? nullptr : bytes.data(), bytes.size());
}

void Damage(const std::vector<uint8_t>& seed)
{
    Feed(seed);
    const std::vector<size_t> positions = Positions(seed.size());
    // Truncations: readers must refuse a file cut anywhere.
    for (size_t n : positions)
        Feed(std::vector<uint8_t>(seed.begin(), seed.begin() + std::ptrdiff_t(n)));
    // Byte changes, with values that hit sizes and counts.
    static const uint8_t values[] = {0x00, 0xFF, 0x7F, 0x80};
    std::vector<uint8_t> copy = seed;
    for (size_t i : positions) {
        for (uint8_t v : values) {
            if (seed[i] == v) continue;
            copy[i] = v;
            Feed(copy);
        }
        copy[i] = seed[i];
    }
}

// The files of a folder in name order; with subfolders, the names of those.
void List(const std::string& folder, std::vector<std::string>& files,
          std::vector<std::string>* folders)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        const std::string path = folder + "/" + e->d_name;
        DIR* sub = opendir(path.c_str());
        if (sub) {
            closedir(sub);
            if (folders) folders->push_back(path);
        } else {
            files.push_back(path);
        }
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    if (folders) std::sort(folders->begin(), folders->end());
}

std::vector<uint8_t> Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

} // namespace

// The seeds of each folder named, each with its damaged copies; the inputs
// of its subfolders (what fuzzing found: scripts/fuzz) once each.
int main(int argc, char** argv)
{
    int seeds = 0, found = 0;
    for (int a = 1; a < argc; ++a) {
        DIR* dir = opendir(argv[a]);
        if (!dir) {
            std::fprintf(stderr, "no corpus folder %s\n", argv[a]);
            return 1;
        }
        closedir(dir);
        std::vector<std::string> files, folders;
        List(argv[a], files, &folders);
        for (const std::string& file : files) {
            Damage(Read(file));
            ++seeds;
        }
        for (const std::string& folder : folders) {
            std::vector<std::string> inputs;
            List(folder, inputs, nullptr);
            for (const std::string& input : inputs) {
                Feed(Read(input));
                ++found;
            }
        }
    }
    std::printf("replayed %d seeds and their damaged copies, and %d found inputs\n", seeds,
                found);
    return seeds > 0 ? 0 : 1;
}
