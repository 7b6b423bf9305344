// The operating-system boundary for files and folders.
//
// Inside the program paths use "\" as the separator; every function here takes such an
// internal path as UTF-8 bytes and turns it into the native "/" form before calling POSIX.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace zplat {

// "\" to "/" (internal to native) and back.
std::string toNativePath(const std::string& internalUtf8);
std::string fromNativePath(const std::string& nativeUtf8);

// fopen with an internal path ("rb", "wb", "ab", ...).
FILE* fileOpen(const std::string& path, const char* mode);

// Reads a whole file into bytes. notOpened when the file cannot be opened; failed when a read
// fails or the file holds more than maxBytes.
enum class ReadOutcome { ok, notOpened, failed };
ReadOutcome readWholeFile(const std::string& path, size_t maxBytes, std::string& bytes);

struct FileInfo {
    bool exists = false;
    bool isDir = false;
    bool isFile = false;      // a regular file
    bool isSymlink = false;   // the path itself is a symbolic link
    int64_t size = 0;
    int64_t mtime = 0;        // seconds since 1970
    int64_t mtimeNs = 0;      // nanoseconds within the second
    uint32_t mode = 0;        // permission bits
};
// Follows symbolic links for everything but isSymlink.
FileInfo fileInfo(const std::string& path);

// True when the file or folder exists and this process may write to it.
bool isWritable(const std::string& path);

bool makeDir(const std::string& path);           // one level, mode 0777 & umask
bool removeDir(const std::string& path);         // empty folders only
bool removeFile(const std::string& path);
bool renamePath(const std::string& from, const std::string& to);
bool setFileTime(const std::string& path, int64_t mtime, int64_t mtimeNs);
// Sets the access time only; the modification time stays.
bool setFileAccessTime(const std::string& path, int64_t atime, int64_t atimeNs);

// Identity of a folder on disk (device and inode), used to stop walks at link loops.
struct DirId {
    uint64_t dev = 0;
    uint64_t ino = 0;
    bool operator==(const DirId& o) const { return dev == o.dev && ino == o.ino; }
};
bool dirId(const std::string& path, DirId& out);

// Calls visit(name, isDir, isSymlink) for every entry but "." and "..", names as UTF-8.
// False when the folder cannot be opened.
bool listDir(const std::string& path,
             const std::function<void(const std::string& name, bool isDir, bool isSymlink)>& visit);

// What a folder entry is, symbolic links followed: a regular file, a folder, or anything else
// (socket, pipe, device, dangling link).
enum class EntryKind { file, folder, other };
// Calls visit(name, kind) for every entry but "." and "..", names as UTF-8; asks the file
// system about an entry only when the folder listing does not tell its kind. False when the
// folder cannot be opened.
bool listDirKinds(const std::string& path, const std::function<void(const std::string& name, EntryKind kind)>& visit);

// Writes a file through a temporary file in the same folder that is renamed over the target
// on commit(), so an interrupted save never destroys the old file. The target's owner, group
// and permission bits are kept where the process may set them. A second hard link to the
// target keeps the old bytes: the name gets a new file, the other name still has the old one.
// A target that exists and is not a regular file (a folder, device, pipe or socket), a
// read-only file (no write permission bit, or not writable for the user) and a symbolic link
// to nothing are refused: the writer does not open, and error() says why; commit() applies the
// same rule to the name again. The temporary name stays within the folder's longest file name.
// Destroying an uncommitted writer removes the temporary file.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    bool write(const void* data, size_t size);  // false once any write fell short
    bool commit();                              // flush, sync, close and rename
    void abandon();                             // close and remove the temporary file
    const std::string& error() const { return error_; }  // why open, write or commit failed

private:
    std::string target_;   // native path
    std::string temp_;     // native path
    FILE* file_ = nullptr;
    bool failed_ = false;
    std::string error_;
};

// Commits made on the constructing thread while a batch is open are finished together by
// finish(): the written files are synced to disk side by side (on a few threads, so the file
// system commits them together), then each is renamed over its target, in the order of the
// commits. Until then such a commit() answers
// whether the file was written, and the target still holds the old bytes. A batch destroyed
// unfinished finishes. Batches do not nest: an inner one is inactive.
class AtomicWriteBatch {
public:
    AtomicWriteBatch();
    ~AtomicWriteBatch();
    AtomicWriteBatch(const AtomicWriteBatch&) = delete;
    AtomicWriteBatch& operator=(const AtomicWriteBatch&) = delete;

    // The commits taken so far; the index of the next one.
    int count() const { return static_cast<int>(pending_.size()); }
    // False when any file could not be put in place; replaced(i) tells which.
    bool finish();
    bool replaced(int index) const { return index >= 0 && index < count() && pending_[size_t(index)].done; }

private:
    friend class AtomicFileWriter;
    struct Pending {
        std::string temp, target;
        bool done = false;
    };
    void take(const std::string& temp, const std::string& target) { pending_.push_back({temp, target}); }
    std::vector<Pending> pending_;
    bool active_ = false;
    bool finished_ = false;
};

// How many times commits waited for data to reach the disk so far (a batch waits once).
int atomicSyncCount();

// Whether commit() syncs the data to disk first (on by default; benchmarks measure without).
void setAtomicWriteSync(bool on);
// The next count commits fail as a full disk would (tests of failed saves).
void failNextAtomicWrites(int count);

}  // namespace zplat
