#include "image/raw/line_digest.h"

#include "base/persist/message_digest.h"

#include <algorithm>
#include <exception>

namespace {

// Published as the count when the loader gives up: the worker ends.
constexpr int32_t kStopped = -1;
// At most this many bytes a call of the digest.
constexpr size_t kMostBytes = size_t(1) << 30;

} // namespace

LineDigest::LineDigest(MessageDigest& digest, unsigned char* base, size_t stride, size_t lineBytes,
                       int32_t lines, int32_t slots)
    : m_digest(digest), m_base(base), m_stride(stride), m_lineBytes(lineBytes),
      m_lines(std::max(lines, 0)), m_slots(std::clamp(slots, 1, std::max(lines, 1)))
{
    if (m_lines == 0) return;
    try {
        m_worker = std::thread([this] { Run(); });
    } catch (const std::exception&) {
        // No thread: Publish digests each line at once.
    }
}

LineDigest::~LineDigest()
{
    Stop();
}

unsigned char* LineDigest::Slot(int32_t i)
{
    if (i >= m_slots) {
        int32_t taken = m_taken.load(std::memory_order_acquire);
        while (taken <= i - m_slots) {
            m_taken.wait(taken, std::memory_order_acquire);
            taken = m_taken.load(std::memory_order_acquire);
        }
    }
    return m_base + size_t(i % m_slots) * m_stride;
}

void LineDigest::Publish(int32_t i)
{
    if (!m_worker.joinable()) {
        Add(i, i + 1);
        m_taken.store(i + 1, std::memory_order_release);
        return;
    }
    // The worker is woken when the lines it waits for are there, not for
    // every line: a worker that has caught up with the loader would else be
    // woken and put to sleep again line by line.
    m_published.store(i + 1, std::memory_order_seq_cst);
    if (i + 1 >= m_wanted.load(std::memory_order_seq_cst)) m_published.notify_one();
}

void LineDigest::Finish()
{
    End(m_published.load(std::memory_order_relaxed) == m_lines);
}

void LineDigest::Stop()
{
    End(false);
}

void LineDigest::End(bool all)
{
    if (!m_worker.joinable()) return;
    if (!all) {
        m_published.store(kStopped, std::memory_order_release);
        m_published.notify_one();
    }
    // With every line published the worker ends after the last one.
    m_worker.join();
}

void LineDigest::Add(int32_t first, int32_t end)
{
    if (m_stride == m_lineBytes && m_slots == m_lines) {
        // Lines one after the other: large pieces at once.
        const unsigned char* p = m_base + size_t(first) * m_stride;
        size_t bytes = size_t(end - first) * m_lineBytes;
        for (; bytes > 0;) {
            const size_t n = std::min(bytes, kMostBytes);
            m_digest.Update(p, uint32_t(n));
            p += n;
            bytes -= n;
        }
        return;
    }
    for (int32_t i = first; i < end; ++i)
        m_digest.Update(m_base + size_t(i % m_slots) * m_stride, uint32_t(m_lineBytes));
}

void LineDigest::Run()
{
    // Pieces small enough that a ring's slots come back while the loader
    // still has lines to read.
    const int32_t piece = std::clamp(m_slots / 2, 1, 256);
    // Having caught up, the worker sleeps until this many more lines are
    // there (or the last).
    const int32_t batch = std::clamp(m_slots / 4, 1, 64);
    int32_t taken = 0;
    while (taken < m_lines) {
        int32_t ready = m_published.load(std::memory_order_acquire);
        if (ready == taken) {
            m_wanted.store(std::min(taken + batch, m_lines), std::memory_order_seq_cst);
            ready = m_published.load(std::memory_order_seq_cst);
            while (ready != kStopped && ready < m_wanted.load(std::memory_order_relaxed)) {
                m_published.wait(ready, std::memory_order_acquire);
                ready = m_published.load(std::memory_order_acquire);
            }
        }
        if (ready == kStopped) return;
        while (taken < ready) {
            // A piece does not run past the end of the ring.
            const int32_t ringEnd = taken - taken % m_slots + m_slots;
            const int32_t end = std::min({ready, taken + piece, ringEnd});
            Add(taken, end);
            taken = end;
            m_taken.store(taken, std::memory_order_release);
            m_taken.notify_one();
            if (m_published.load(std::memory_order_acquire) == kStopped) return;
        }
    }
}
