#include "wholefile.h"

#include "script.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes gathered before they go to the file in one write.
constexpr size_t BufferBytes = size_t(64) << 10;
// Links followed from the name to the file, as the kernel follows them.
constexpr int MaxLinkHops = 40;
// Temporary names tried before giving up, when others are taken.
constexpr int MaxNameTries = 100;
// The file's own name in a temporary name is cut here, which leaves room
// under the usual 255-byte limit of a name for the dot and the suffix.
constexpr size_t MaxBaseBytes = 200;

// ---- Signals that end the run ------------------------------------------------

// While a temporary file exists, a signal that would end the run removes it
// first and says which file was not written; the run then ends with the
// status of a failed write. Only one file is written at a time.
const int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
constexpr size_t SignalCount = sizeof EndingSignals / sizeof EndingSignals[0];
constexpr size_t MaxMessageBytes = PATH_MAX + 64;

struct TGuard {
    volatile sig_atomic_t Armed = 0;
    char Temporary[PATH_MAX] = {};
    char Message[MaxMessageBytes] = {}; // "cannot write NAME: "
    char SignalText[SignalCount][64] = {};
    struct sigaction Previous[SignalCount] = {};
    bool Installed = false;
};
TGuard Guard;

void WriteText(const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= size_t(n);
    }
}

void OnEndingSignal(int signal)
{
    size_t k = 0;
    while (k < SignalCount && EndingSignals[k] != signal)
        ++k;
    if (Guard.Armed && k < SignalCount) {
        ::unlink(Guard.Temporary);
        WriteText(Guard.Message);
        WriteText(Guard.SignalText[k]);
        WriteText("\n");
        ::_exit(ReplayBadScript);
    }
    // No file in the making: the signal does what it did before.
    if (k < SignalCount)
        ::sigaction(signal, &Guard.Previous[k], nullptr);
    ::raise(signal);
}

// Signals the user has set to be ignored (nohup, trap '') stay ignored.
void InstallGuard()
{
    if (Guard.Installed)
        return;
    Guard.Installed = true;
    for (size_t k = 0; k < SignalCount; ++k) {
        std::snprintf(Guard.SignalText[k], sizeof Guard.SignalText[k], "%s", strsignal(EndingSignals[k]));
        ::sigaction(EndingSignals[k], nullptr, &Guard.Previous[k]);
        if (Guard.Previous[k].sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = OnEndingSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(EndingSignals[k], &action, nullptr);
    }
}

void Arm(const std::string& temporary, const std::string& name)
{
    InstallGuard();
    Guard.Armed = 0;
    std::snprintf(Guard.Temporary, sizeof Guard.Temporary, "%s", temporary.c_str());
    std::snprintf(Guard.Message, sizeof Guard.Message, "cannot write %s: ", name.c_str());
    Guard.Armed = 1;
}

void Disarm()
{
    Guard.Armed = 0;
}

// ---- Names ---------------------------------------------------------------------

// The folder part of a path, with its slash; "" for a name alone.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file that writing to `name` reaches: symbolic links followed to the
// last one's target, which need not exist yet. Sets errno and returns ""
// when the links go round.
std::string FollowLinks(const std::string& name)
{
    std::string path = name;
    for (int hops = 0; hops <= MaxLinkHops; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::vector<char> link(size_t(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0)
            return path;
        const std::string to(link.data(), size_t(length));
        path = to[0] == '/' ? to : FolderOf(path) + to;
    }
    errno = ELOOP;
    return std::string();
}

// Calls call(done) until size bytes have moved, each call moving what it
// returns. A call cut short by a signal is made again. False, with errno set,
// when a call fails or moves nothing (EIO: the file ended before size bytes).
template <class Call>
bool MoveAll(size_t size, Call call)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = call(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

} // namespace

// ---- The file ---------------------------------------------------------------------

TWholeFile::TWholeFile(const std::string& target)
    : name_(target)
{
    target_ = FollowLinks(target);
    if (target_.empty())
        FailErrno();
    struct stat existing {};
    const bool exists = ::stat(target_.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        errno = EISDIR;
        FailErrno();
    }
    inPlace_ = exists && !S_ISREG(existing.st_mode);
    // Whatever fails from here on has a file to remove.
    try {
        if (inPlace_)
            OpenScratch();
        else
            OpenBeside(exists ? &existing : nullptr);
        buffer_.reserve(BufferBytes);
    } catch (...) {
        Discard();
        throw;
    }
}

void TWholeFile::OpenScratch()
{
    // Found out now, before the work that would be lost.
    if (::access(target_.c_str(), W_OK) != 0)
        FailErrno();
    std::FILE* scratch = std::tmpfile();
    if (!scratch)
        FailErrno();
    fd_ = ::dup(fileno(scratch));
    std::fclose(scratch);
    if (fd_ < 0)
        FailErrno();
}

void TWholeFile::OpenBeside(const struct stat* existing)
{
    // Created with the mode a new file gets; one that is replaced keeps its own.
    const size_t slash = target_.rfind('/');
    const std::string base = target_.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, MaxBaseBytes);
    for (int k = 0; k < MaxNameTries && fd_ < 0; ++k) {
        temporary_ = FolderOf(target_) + "." + base + "." + std::to_string(::getpid()) + "." + std::to_string(k);
        fd_ = ::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        temporary_.clear();
        FailErrno();
    }
    Arm(temporary_, name_);
    if (existing && ::fchmod(fd_, existing->st_mode & 07777) != 0)
        FailErrno();
}

TWholeFile::~TWholeFile()
{
    Discard();
}

void TWholeFile::Discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
    Disarm();
}

void TWholeFile::Fail(const std::string& reason) const
{
    throw TBadLine{"cannot write " + name_ + ": " + reason};
}

void TWholeFile::FailErrno() const
{
    Fail(std::strerror(errno));
}

void TWholeFile::Write(const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        if (buffer_.size() == BufferBytes)
            Flush();
        const size_t n = std::min(size, BufferBytes - buffer_.size());
        buffer_.insert(buffer_.end(), bytes, bytes + n);
        bytes += n;
        size -= n;
        size_ += n;
    }
}

void TWholeFile::Flush()
{
    PutAt(flushed_, buffer_.data(), buffer_.size());
    flushed_ += buffer_.size();
    buffer_.clear();
}

void TWholeFile::PutAt(uint64_t offset, const char* data, size_t size) const
{
    if (!MoveAll(size, [&](size_t done) { return ::pwrite(fd_, data + done, size - done, off_t(offset + done)); }))
        FailErrno();
}

void TWholeFile::WriteOut(int fd, const char* data, size_t size) const
{
    if (!MoveAll(size, [&](size_t done) { return ::write(fd, data + done, size - done); }))
        FailErrno();
}

void TWholeFile::ReadIn(uint64_t offset, char* data, size_t size) const
{
    if (!MoveAll(size, [&](size_t done) { return ::pread(fd_, data + done, size - done, off_t(offset + done)); }))
        FailErrno();
}

void TWholeFile::Overwrite(uint64_t offset, const void* data, size_t size)
{
    Flush();
    PutAt(offset, static_cast<const char*>(data), size);
}

void TWholeFile::Erase(uint64_t begin, uint64_t end)
{
    Flush();
    // Front to back: each piece moves down onto bytes already moved or dropped.
    buffer_.resize(BufferBytes);
    uint64_t to = begin;
    for (uint64_t from = end; from < size_;) {
        const size_t n = size_t(std::min<uint64_t>(BufferBytes, size_ - from));
        ReadIn(from, buffer_.data(), n);
        PutAt(to, buffer_.data(), n);
        from += n;
        to += n;
    }
    buffer_.clear();
    size_ = flushed_ = size_ - (end - begin);
    if (::ftruncate(fd_, off_t(size_)) != 0)
        FailErrno();
}

void TWholeFile::CopyOntoTarget()
{
    const int out = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
    if (out < 0)
        FailErrno();
    buffer_.resize(BufferBytes);
    try {
        for (uint64_t at = 0; at < size_;) {
            const size_t n = size_t(std::min<uint64_t>(BufferBytes, size_ - at));
            ReadIn(at, buffer_.data(), n);
            WriteOut(out, buffer_.data(), n);
            at += n;
        }
    } catch (...) {
        ::close(out);
        throw;
    }
    buffer_.clear();
    if (::close(out) != 0)
        FailErrno();
}

void TWholeFile::Commit()
{
    Flush();
    if (inPlace_) {
        CopyOntoTarget();
        Discard();
        return;
    }
    // On the disk before its name: after a crash the target is the old file or the new one.
    if (::fsync(fd_) != 0)
        FailErrno();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        FailErrno();
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        FailErrno();
    temporary_.clear();
    Disarm();
    // The rename itself reaches the disk with the folder; a folder that
    // cannot be synced has still taken it.
    const std::string folder = FolderOf(target_);
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}
