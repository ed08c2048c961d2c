// Runs the two halves of a job on both cores: half 0 on the calling thread,
// half 1 on a helper thread that sleeps between jobs. Both the neighbour grid
// and the edge drawing split their work this way; the edges start their
// second half early in the frame and join it at the end. No Qt.
#pragma once

#include <atomic>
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

    // The same in two steps, for a caller with other work before its own
    // half: Start hands job(1) to the helper and returns at once; Join waits
    // until it has ended and rethrows what it threw. The job must live until
    // Join has returned, and no other job may run in between. Where the
    // program is built without threads, job(1) runs in Join.
    void Start(const std::function<void(int part)>& job);
    void Join();

    // Set, every TTwoCores of the process runs its halves in turn on the
    // calling thread, as the browser edition does: job(0) first, job(1) in
    // Join. It starts set when the environment holds PLATE_ONE_CORE, so a
    // run can be held against a one-core run of the same script; the
    // pictures and lists are the same either way. Change it only while no
    // job runs.
    static void SetOneCore(bool oneCore);
    static bool OneCore();

private:
    const std::function<void(int)>* started_ = nullptr; // the half that Join runs, in turn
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

// Whose turn a shared surface is while the two halves of a job run: the
// helper's half prepares its work while the caller still draws, and waits
// for the caller's word before it writes. A caller that failed abandons the
// surface, and the helper's half then writes nothing.
class THandOff {
public:
    enum class TState { Held, Released, Abandoned };

    void Hold() { state_.store(TState::Held); }
    void Release() { state_.store(TState::Released); }
    void Abandon() { state_.store(TState::Abandoned); }
    // Waits while the caller holds the surface; true once it is released,
    // false when abandoned. The wait is short (the rest of one frame), so it
    // yields rather than sleeps.
    bool AwaitRelease() const;

private:
    std::atomic<TState> state_{TState::Released};
};
