// The files that snapshot and record lines save are whole or untouched: the
// bytes go to a temporary file beside the target, and only when every write,
// the sync and the close have succeeded is it renamed over the target. A
// failure of any kind (a full disk, the file-size limit, a folder that is not
// writable, memory, a signal that ends the run) leaves the file that was
// there byte for byte and no temporary file behind.
//
// A target that is a symbolic link is written through: the link stays and
// the file it leads to is replaced. A target that is no regular file (a
// device, a pipe) cannot be replaced in one step: the bytes gather in an
// unnamed scratch file and are copied onto it at the end.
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
    std::string temporary_; // beside target_; empty for a scratch file
    int fd_ = -1;
    bool inPlace_ = false;  // target_ is no regular file
    uint64_t size_ = 0;
    uint64_t flushed_ = 0;  // bytes of size_ already in the file
    std::vector<char> buffer_;
};
