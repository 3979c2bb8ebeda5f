#pragma once
// The image digest of a load, taken on a worker thread of its own while the
// loading thread reads and counts the next lines: the digest costs as much
// as everything else of a load together, and the two halves overlap.
//
// Line i lives at base + (i % slots) x stride. With as many slots as lines
// the lines stay where they are (an image held in memory); with fewer, the
// slots are a ring that the loader fills again only after the worker has
// taken the line that was there. The loader writes a line, then publishes
// it; the worker reads published lines and touches nothing else (no other
// object of the program), and Finish or Stop waits for it, so that the
// digest is the loader's again when they return. Where no thread can be
// started, Publish digests the line itself.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

class MessageDigest;

class LineDigest
{
public:
    LineDigest(MessageDigest& digest, unsigned char* base, size_t stride, size_t lineBytes,
               int32_t lines, int32_t slots);
    // Stops the worker (as Stop does).
    ~LineDigest();
    LineDigest(const LineDigest&) = delete;
    LineDigest& operator=(const LineDigest&) = delete;

    // The place of line i for the loader to fill: waits until the worker has
    // taken line i - slots.
    unsigned char* Slot(int32_t i);
    // Lines 0 .. i are written; i counts up from 0 by one.
    void Publish(int32_t i);
    // Waits until every published line is in the digest and ends the worker.
    void Finish();
    // Ends the worker after the line it is adding (a failed or cancelled
    // load); the digest then holds some of the lines.
    void Stop();

private:
    void Run();
    void Add(int32_t first, int32_t end);
    void End(bool all);

    MessageDigest& m_digest;
    unsigned char* m_base;
    size_t m_stride;
    size_t m_lineBytes;
    int32_t m_lines;
    int32_t m_slots;
    std::atomic<int32_t> m_published{0}; // lines written by the loader
    std::atomic<int32_t> m_wanted{1};    // the count the waiting worker wakes for
    std::atomic<int32_t> m_taken{0};     // lines in the digest
    std::atomic<bool> m_stop{false};
    std::thread m_worker;
};
