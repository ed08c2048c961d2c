#include "wholefile.h"

#include "script.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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
// first and says which file was not written. Those the user sends to stop
// the program (and the file-size limit's) then end it with the status of a
// failed write; the rest end it as they would have, by the signal itself, so
// that a parent sees it and SIGQUIT still leaves its core. Only one file is
// written at a time.
struct TEnding {
    int Signal;
    bool AsFailedWrite; // else: by the signal, with its default action
};
const TEnding EndingSignals[] = {
    {SIGINT, true},  {SIGTERM, true}, {SIGHUP, true},    {SIGXFSZ, true}, {SIGQUIT, false},
    {SIGUSR1, false}, {SIGUSR2, false}, {SIGALRM, false}, {SIGPIPE, false}, {SIGVTALRM, false},
    {SIGPROF, false},
};
constexpr size_t SignalCount = sizeof EndingSignals / sizeof EndingSignals[0];
constexpr size_t MaxMessageBytes = PATH_MAX + 64;

struct TGuard {
    volatile sig_atomic_t Armed = 0;
    char Temporary[PATH_MAX] = {};
    char Created[PATH_MAX] = {};        // "" unless opening the target made it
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
    while (k < SignalCount && EndingSignals[k].Signal != signal)
        ++k;
    if (k == SignalCount)
        return;
    if (Guard.Armed) {
        ::unlink(Guard.Temporary);
        if (Guard.Created[0] != '\0')
            ::unlink(Guard.Created);
        WriteText(Guard.Message);
        WriteText(Guard.SignalText[k]);
        WriteText("\n");
        if (EndingSignals[k].AsFailedWrite)
            ::_exit(ReplayBadScript);
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        ::sigaction(signal, &byDefault, nullptr);
    } else {
        // No file in the making: the signal does what it did before.
        ::sigaction(signal, &Guard.Previous[k], nullptr);
    }
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
}

// Signals the user has set to be ignored (nohup, trap '') stay ignored.
void InstallGuard()
{
    if (Guard.Installed)
        return;
    Guard.Installed = true;
    // One at a time: a second signal waits until the first has cleaned up.
    sigset_t all;
    sigemptyset(&all);
    for (const TEnding& ending : EndingSignals)
        sigaddset(&all, ending.Signal);
    for (size_t k = 0; k < SignalCount; ++k) {
        const int signal = EndingSignals[k].Signal;
        std::snprintf(Guard.SignalText[k], sizeof Guard.SignalText[k], "%s", strsignal(signal));
        ::sigaction(signal, nullptr, &Guard.Previous[k]);
        if (Guard.Previous[k].sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = OnEndingSignal;
        action.sa_flags = SA_RESTART;
        action.sa_mask = all;
        ::sigaction(signal, &action, nullptr);
    }
}

// Says which files a signal must remove, and for which name.
void Arm(const std::string& temporary, const std::string& created, const std::string& name)
{
    InstallGuard();
    Guard.Armed = 0;
    std::snprintf(Guard.Temporary, sizeof Guard.Temporary, "%s", temporary.c_str());
    std::snprintf(Guard.Created, sizeof Guard.Created, "%s", created.c_str());
    std::snprintf(Guard.Message, sizeof Guard.Message, "cannot write %s: ", name.c_str());
    Guard.Armed = 1;
}

void Disarm()
{
    Guard.Armed = 0;
}

// Holds the ending signals back while a file is made and named to the guard,
// so that none ends the run between the two and leaves the file behind.
class TSignalsHeld {
public:
    TSignalsHeld()
    {
        InstallGuard();
        sigset_t ending;
        sigemptyset(&ending);
        for (const TEnding& e : EndingSignals)
            sigaddset(&ending, e.Signal);
        ::sigprocmask(SIG_BLOCK, &ending, &before_);
    }
    ~TSignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
    TSignalsHeld(const TSignalsHeld&) = delete;
    TSignalsHeld& operator=(const TSignalsHeld&) = delete;

private:
    sigset_t before_;
};

// ---- Names ---------------------------------------------------------------------

// The folder part of a path, with its slash; "" for a name alone.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The descriptor that a name for an open stream stands for (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N and the like), or -1 for any other name.
int StreamOf(const std::string& path)
{
    if (path == "/dev/stdin")
        return STDIN_FILENO;
    if (path == "/dev/stdout")
        return STDOUT_FILENO;
    if (path == "/dev/stderr")
        return STDERR_FILENO;
    const std::string folders[] = {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/",
                                   "/proc/" + std::to_string(::getpid()) + "/fd/"};
    for (const std::string& folder : folders) {
        if (path.compare(0, folder.size(), folder) != 0 || path.size() == folder.size())
            continue;
        int fd = 0;
        for (size_t i = folder.size(); i < path.size(); ++i) {
            if (path[i] < '0' || path[i] > '9' || fd > (INT_MAX - 9) / 10)
                return -1;
            fd = fd * 10 + (path[i] - '0');
        }
        return fd;
    }
    return -1;
}

struct TReached {
    std::string Path; // "" when the links go round (errno is ELOOP)
    int Stream = -1;  // the open descriptor a link on the way stands for, or -1
};

// The file that writing to `name` reaches: symbolic links followed to the
// last one's target, which need not exist yet, or to a name that stands for
// an open stream, whose own link the system would resolve to the file
// behind the stream.
TReached FollowLinks(const std::string& name)
{
    std::string path = name;
    for (int hops = 0; hops <= MaxLinkHops; ++hops) {
        if (const int stream = StreamOf(path); stream >= 0)
            return {path, stream};
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return {path};
        std::vector<char> link(size_t(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0)
            return {path};
        const std::string to(link.data(), size_t(length));
        path = to[0] == '/' ? to : FolderOf(path) + to;
    }
    errno = ELOOP;
    return {};
}

// The folder for scratch files: $TMPDIR when it names a folder by its full
// path, else /tmp.
std::string ScratchFolder()
{
    const char* set = std::getenv("TMPDIR");
    struct stat info {};
    if (set != nullptr && set[0] == '/' && ::stat(set, &info) == 0 && S_ISDIR(info.st_mode))
        return set;
    return "/tmp";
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
    // The system would read the name only up to a NUL: another file.
    if (target.find('\0') != std::string::npos) {
        errno = EINVAL;
        FailErrno();
    }
    // Whatever fails from here on has a file to remove or close.
    try {
        const TReached reached = FollowLinks(target);
        if (reached.Path.empty())
            FailErrno();
        struct stat existing {};
        if (reached.Stream >= 0) {
            // Written through the stream itself, where it stands.
            out_ = ::fcntl(reached.Stream, F_DUPFD_CLOEXEC, 3);
            if (out_ < 0 || (::fcntl(out_, F_GETFL) & O_ACCMODE) == O_RDONLY) {
                errno = EBADF;
                FailErrno();
            }
            inPlace_ = true;
            OpenScratch();
        } else if (::lstat(target.c_str(), &existing) == 0) {
            OpenExisting();
        } else if (errno == ENOENT) {
            target_ = target;
            OpenBeside(nullptr);
        } else {
            FailErrno();
        }
        buffer_.reserve(BufferBytes);
    } catch (...) {
        Discard();
        throw;
    }
}

// Opens a name that is there (a file, a link, a device, a pipe) for writing
// as `>` would, without cutting it short: what refuses `>` refuses this.
void TWholeFile::OpenExisting()
{
    struct stat reached {};
    const bool leadsNowhere = ::stat(name_.c_str(), &reached) != 0 && errno == ENOENT;
    // A link that leads nowhere: `>` makes the file it names.
    const int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (leadsNowhere ? O_CREAT : 0);
    {
        const TSignalsHeld held;
        out_ = ::open(name_.c_str(), flags, 0666);
        if (out_ >= 0 && leadsNowhere) {
            created_ = FollowLinks(name_).Path;
            Arm(temporary_, created_, name_);
        }
    }
    if (out_ < 0)
        FailErrno();
    if (::fstat(out_, &reached) != 0)
        FailErrno();
    if (!S_ISREG(reached.st_mode)) {
        // Written in place: the pipe, now known to have a reader, may block.
        if (::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) & ~O_NONBLOCK) != 0)
            FailErrno();
        inPlace_ = true;
        OpenScratch();
        return;
    }
    // A file: replaced by its name, which must still be the file just opened.
    target_ = FollowLinks(name_).Path;
    struct stat named {};
    if (target_.empty() || ::stat(target_.c_str(), &named) != 0)
        FailErrno();
    if (named.st_dev != reached.st_dev || named.st_ino != reached.st_ino)
        Fail("the file changed while it was opened");
    ::close(out_);
    out_ = -1;
    OpenBeside(&reached);
}

void TWholeFile::OpenScratch()
{
    std::string pattern = ScratchFolder() + "/.plate-replay.XXXXXX";
    const TSignalsHeld held;
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0)
        FailErrno();
    temporary_ = pattern;
    Arm(temporary_, created_, name_);
}

void TWholeFile::OpenBeside(const struct stat* existing)
{
    // Created with the mode a new file gets; one that is replaced keeps its own.
    const size_t slash = target_.rfind('/');
    const std::string base = target_.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, MaxBaseBytes);
    const TSignalsHeld held;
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
    Arm(temporary_, created_, name_);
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
    if (out_ >= 0)
        ::close(out_);
    out_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
    if (!created_.empty())
        ::unlink(created_.c_str());
    created_.clear();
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
    buffer_.resize(BufferBytes);
    for (uint64_t at = 0; at < size_;) {
        const size_t n = size_t(std::min<uint64_t>(BufferBytes, size_ - at));
        ReadIn(at, buffer_.data(), n);
        WriteOut(out_, buffer_.data(), n);
        at += n;
    }
    buffer_.clear();
    const int out = out_;
    out_ = -1;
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
    created_.clear();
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
