#include "twocores.h"

bool THandOff::AwaitRelease() const
{
    TState now;
    while ((now = state_.load()) == TState::Held)
        std::this_thread::yield();
    return now == TState::Released;
}

#ifdef __EMSCRIPTEN__

TTwoCores::~TTwoCores() = default;

void TTwoCores::Start(const std::function<void(int part)>& job)
{
    started_ = &job;
}

void TTwoCores::Join()
{
    const std::function<void(int)>* job = started_;
    started_ = nullptr;
    if (job)
        (*job)(1);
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
