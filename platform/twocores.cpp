#include "twocores.h"

#include <cstdlib>

namespace {
#ifdef __EMSCRIPTEN__
std::atomic<bool> oneCore{true};
#else
std::atomic<bool> oneCore{std::getenv("PLATE_ONE_CORE") != nullptr};
#endif
} // namespace

void TTwoCores::SetOneCore(bool on)
{
#ifndef __EMSCRIPTEN__
    oneCore.store(on);
#else
    (void)on;
#endif
}

bool TTwoCores::OneCore()
{
    return oneCore.load(std::memory_order_relaxed);
}

bool THandOff::AwaitRelease() const
{
    TState now;
    while ((now = state_.load()) == TState::Held)
        std::this_thread::yield();
    return now == TState::Released;
}

// In turn: the second half waits for Join.
static void StartInTurn(const std::function<void(int)>*& started, const std::function<void(int part)>& job)
{
    started = &job;
}

static void JoinInTurn(const std::function<void(int)>*& started)
{
    const std::function<void(int)>* job = started;
    started = nullptr;
    if (job)
        (*job)(1);
}

#ifdef __EMSCRIPTEN__

TTwoCores::~TTwoCores() = default;

void TTwoCores::Start(const std::function<void(int part)>& job)
{
    StartInTurn(started_, job);
}

void TTwoCores::Join()
{
    JoinInTurn(started_);
}

#else

TTwoCores::~TTwoCores()
{
    if (!helper_.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_one();
    helper_.join();
}

void TTwoCores::HelperLoop()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || job_ != nullptr; });
        if (quit_)
            return;
        const std::function<void(int)>* work = job_;
        lock.unlock();
        std::exception_ptr error;
        try {
            (*work)(1);
        } catch (...) {
            // An exception must not end the thread (that would end the
            // program): it goes back to the caller of Run.
            error = std::current_exception();
        }
        lock.lock();
        helperError_ = error;
        job_ = nullptr;
        done_.notify_one();
    }
}

void TTwoCores::Start(const std::function<void(int part)>& job)
{
    if (OneCore())
        return StartInTurn(started_, job);
    if (!helper_.joinable())
        helper_ = std::thread([this] { HelperLoop(); }); // a failure to start throws before any half runs
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &job;
        helperError_ = nullptr;
    }
    wake_.notify_one();
}

void TTwoCores::Join()
{
    if (started_)
        return JoinInTurn(started_);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return job_ == nullptr; });
    std::exception_ptr error = helperError_;
    helperError_ = nullptr;
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
}

#endif

// Both halves, the first on this thread. Join even when our half failed: the
// job and what it refers to live on our stack, and the next Run must find the
// helper idle (with one thread, the second half still runs, so that a half
// never sees work left undone by its partner's error only).
void TTwoCores::Run(const std::function<void(int part)>& job)
{
    Start(job);
    std::exception_ptr error;
    try {
        job(0);
    } catch (...) {
        error = std::current_exception();
    }
    try {
        Join();
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
    if (error)
        std::rethrow_exception(error);
}
