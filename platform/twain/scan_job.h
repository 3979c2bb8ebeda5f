#pragma once
// One scan of a SANE device on a worker thread, so that the windows stay
// responsive while the scanner delivers: the job reads every frame of the
// image into a ScannedImage and tells its progress; Cancel stops it at the
// next block of data. The job owns the SANE calls of its handle while it
// runs; the caller touches the handle again only after Wait.

#include "platform/twain/scanned_image.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class ScanJob
{
public:
    enum State : int
    {
        RUNNING,
        DONE,
        CANCELLED,
        FAILED,
    };

    // handle is the SANE_Handle of an open device.
    explicit ScanJob(void* handle);
    ~ScanJob(); // cancels and waits

    ScanJob(const ScanJob&) = delete;
    ScanJob& operator=(const ScanJob&) = delete;

    void Start();
    // Asks the job to stop; it ends with CANCELLED.
    void Cancel();
    // Waits for the worker to end.
    void Wait();

    State GetState() const { return State(m_state.load()); }
    bool IsRunning() const { return m_state.load() == RUNNING; }
    // Per mille of the expected bytes read so far (0 while unknown).
    int GetProgress() const { return m_progress.load(); }
    // What went wrong (FAILED), for the user.
    const std::string& GetError() const { return m_error; }
    // The image, once the job is DONE; the caller takes it.
    std::unique_ptr<ScannedImage> TakeImage();

private:
    void Run();
    bool ReadFrame(int frame);

    void* m_handle;
    std::thread m_thread;
    std::atomic<int> m_state{DONE};
    std::atomic<bool> m_cancel{false};
    std::atomic<int> m_progress{0};
    std::string m_error;
    std::unique_ptr<ScannedImage> m_image;
};
