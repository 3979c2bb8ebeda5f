// Replays a fuzz target's seed files and damaged copies of them:
// truncations of each seed and a fixed set of single-byte changes. Used as
// a regular test so that the readers are checked without a fuzzing
// compiler.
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

} // namespace

int main(int argc, char** argv)
{
    int seeds = 0;
    for (int a = 1; a < argc; ++a) {
        DIR* dir = opendir(argv[a]);
        if (!dir) {
            std::fprintf(stderr, "no corpus folder %s\n", argv[a]);
            return 1;
        }
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            std::string path = std::string(argv[a]) + "/" + e->d_name;
            std::ifstream in(path, std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
            Damage(bytes);
            ++seeds;
        }
        closedir(dir);
    }
    std::printf("replayed %d seeds and their damaged copies\n", seeds);
    return seeds > 0 ? 0 : 1;
}
