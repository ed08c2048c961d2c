// Runs the two halves of a job on both cores: half 0 on the calling thread,
// half 1 on a helper thread that sleeps between jobs. Both the neighbour grid
// and the edge drawing split their work this way. No Qt.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class TTwoCores {
public:
    TTwoCores() = default;
    TTwoCores(const TTwoCores&) = delete; // owns a thread
    TTwoCores& operator=(const TTwoCores&) = delete;
    ~TTwoCores();

    // Runs job(0) here and job(1) on the helper, and returns when both have
    // ended, whatever either of them throws. An exception of either half is
    // then rethrown here (half 0's first), so the caller sees a failed job as
    // one error and the helper is idle again for the next job. Where the
    // program is built without threads, the halves run in turn.
    void Run(const std::function<void(int part)>& job);

private:
#ifndef __EMSCRIPTEN__
    void HelperLoop();

    std::thread helper_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* job_ = nullptr; // set while the helper has work
    std::exception_ptr helperError_;                // what the helper's half threw
    bool quit_ = false;
#endif
};
