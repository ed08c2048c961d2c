// The files that snapshot and record lines save are whole or untouched: the
// bytes go to a temporary file beside the target, and only when every write,
// the sync and the close have succeeded is it renamed over the target. A
// failure of any kind (a full disk, the file-size limit, a folder that is not
// writable, memory, a signal that ends the run) leaves the file that was
// there byte for byte and no temporary file behind.
//
// Nothing is replaced that a shell's `>` could not write: an existing target
// is first opened for writing as the kernel opens it for `>` (so its mode,
// and the kernel's protection of links planted in shared folders, apply),
// and only a target that this open reaches is replaced. A symbolic link is
// written through: the link stays and the file it leads to is replaced.
//
// A target that is no regular file cannot be replaced in one step: the bytes
// gather in a scratch file in $TMPDIR and are written onto it at the end,
// through the descriptor that open gave. A name for a stream the program
// already has open (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N)
// is written through that descriptor, at its offset, after what it holds.
// A pipe that nobody reads is refused at once rather than waited for.
//
// No Qt: the GIF writer and the PNG writer share it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct stat;

class TWholeFile {
public:
    // Creates the temporary file. Throws TBadLine "cannot write FILE: REASON".
    explicit TWholeFile(const std::string& target);
    // Without a Commit, removes the temporary file; the target stays as it was.
    ~TWholeFile();
    TWholeFile(const TWholeFile&) = delete;
    TWholeFile& operator=(const TWholeFile&) = delete;

    // Appends bytes. Throws TBadLine.
    void Write(const void* data, size_t size);
    // Bytes written so far.
    uint64_t Size() const { return size_; }
    // Replaces bytes already written, from `offset` on. Throws TBadLine.
    void Overwrite(uint64_t offset, const void* data, size_t size);
    // Drops the bytes [begin, end): those after them move down. Throws TBadLine.
    void Erase(uint64_t begin, uint64_t end);
    // Puts the file in the target's place. Throws TBadLine.
    void Commit();

    // The "cannot write FILE: REASON" error of this file, for what it meets
    // on the way that is not a failed write (no memory, a picture it cannot
    // code).
    [[noreturn]] void Fail(const std::string& reason) const;

private:
    void FailErrno() const;
    void OpenExisting();
    void OpenScratch();
    void OpenBeside(const struct stat* existing); // null for a new file
    void Flush();
    void PutAt(uint64_t offset, const char* data, size_t size) const;
    void WriteOut(int fd, const char* data, size_t size) const;
    void ReadIn(uint64_t offset, char* data, size_t size) const;
    void CopyOntoTarget();
    void Discard();

    std::string name_;      // as the script gave it: the messages name it
    std::string target_;    // the file replaced, the links followed
    std::string temporary_; // beside target_, or the scratch file in $TMPDIR
    std::string created_;   // a file that opening the target made (through a link that led nowhere)
    int fd_ = -1;           // the temporary file
    int out_ = -1;          // the target as opened for writing; kept for one that is written in place
    bool inPlace_ = false;  // the target is no regular file, or a stream
    uint64_t size_ = 0;
    uint64_t flushed_ = 0;  // bytes of size_ already in the file
    std::vector<char> buffer_;
};
