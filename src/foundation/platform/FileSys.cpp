#include "foundation/platform/FileSys.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

namespace zplat {

namespace {

std::string replaced(std::string s, char from, char to) {
    for (char& c : s)
        if (c == from)
            c = to;
    return s;
}

std::string errnoText(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Missing or a writable regular file (links followed): a rename may put a new file there. A file
// without any write permission bit is read-only for root too, whom access() lets through.
bool replaceableTarget(const std::string& nativePath, std::string& error) {
    struct stat st;
    if (::stat(nativePath.c_str(), &st) != 0)
        return true;
    if (S_ISREG(st.st_mode)) {
        if ((st.st_mode & 0222) != 0 && ::access(nativePath.c_str(), W_OK) == 0)
            return true;
        error = "the file is read-only";
        return false;
    }
    error = S_ISDIR(st.st_mode) ? "the target is a folder"
                                : "the target is not a regular file (a device, pipe or socket); it was left as it is";
    return false;
}

// Saving through a symbolic link replaces the file it points to, not the link; a link to nothing
// (or a loop of links) is left as it is. nativePath becomes the file the link resolves to.
bool followLink(std::string& nativePath, std::string& error) {
    struct stat lst;
    if (::lstat(nativePath.c_str(), &lst) != 0 || !S_ISLNK(lst.st_mode))
        return true;
    char* real = ::realpath(nativePath.c_str(), nullptr);
    if (!real) {
        error = errno == ELOOP ? "the target is a loop of symbolic links; it was left as it is"
                               : "the target is a symbolic link to a file that does not exist; it was left as it is";
        return false;
    }
    nativePath = real;
    std::free(real);
    return true;
}

// The new file takes the owner, group and permission bits of the file it replaces, as far as
// the process may set them (a user who is not root keeps the owner, and the group when not a
// member of it); a new file gets the usual bits less the umask.
void takeOwnerAndMode(int fd, const std::string& target) {
    struct stat st;
    if (::stat(target.c_str(), &st) != 0) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        return;
    }
    if (::fchown(fd, st.st_uid, st.st_gid) != 0 && ::fchown(fd, uid_t(-1), st.st_gid) != 0) {
        // not allowed: the saving user's owner and group stay
    }
    ::fchmod(fd, st.st_mode & 07777);
}

// The temporary name beside a target called name: "." name ".tmp-XXXXXX", the name cut (at a
// UTF-8 character start) so that the whole stays within the folder's longest file name.
std::string temporaryName(const std::string& folder, const std::string& name) {
    static const char suffix[] = ".tmp-XXXXXX";
    long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (longest <= 0)
        longest = NAME_MAX;
    const size_t room = size_t(longest) - 1 - (sizeof suffix - 1);
    size_t keep = std::min(name.size(), room);
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
        --keep;
    return "." + name.substr(0, keep) + suffix;
}

}  // namespace

std::string toNativePath(const std::string& internalUtf8) { return replaced(internalUtf8, '\\', '/'); }
std::string fromNativePath(const std::string& nativeUtf8) { return replaced(nativeUtf8, '/', '\\'); }

FILE* fileOpen(const std::string& path, const char* mode) {
    return std::fopen(toNativePath(path).c_str(), mode);
}

ReadOutcome readWholeFile(const std::string& path, size_t maxBytes, std::string& bytes) {
    FILE* f = fileOpen(path, "rb");
    if (!f)
        return ReadOutcome::notOpened;
    bytes.clear();
    char buffer[65536];
    size_t got;
    bool ok = true;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        if (bytes.size() + got > maxBytes) {
            ok = false;
            break;
        }
        bytes.append(buffer, got);
    }
    if (std::ferror(f))
        ok = false;
    std::fclose(f);
    return ok ? ReadOutcome::ok : ReadOutcome::failed;
}

FileInfo fileInfo(const std::string& path) {
    FileInfo info;
    std::string native = toNativePath(path);
    struct stat st;
    if (::lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        info.isSymlink = true;
    if (::stat(native.c_str(), &st) != 0)
        return info;
    info.exists = true;
    info.isDir = S_ISDIR(st.st_mode);
    info.isFile = S_ISREG(st.st_mode);
    info.size = static_cast<int64_t>(st.st_size);
    info.mtime = static_cast<int64_t>(st.st_mtim.tv_sec);
    info.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_nsec);
    info.mode = st.st_mode & 07777;
    return info;
}

bool makeDir(const std::string& path) { return ::mkdir(toNativePath(path).c_str(), 0777) == 0; }
bool removeDir(const std::string& path) { return ::rmdir(toNativePath(path).c_str()) == 0; }
bool isWritable(const std::string& path) { return ::access(toNativePath(path).c_str(), W_OK) == 0; }

bool removeFile(const std::string& path) { return ::unlink(toNativePath(path).c_str()) == 0; }

bool renamePath(const std::string& from, const std::string& to) {
    return std::rename(toNativePath(from).c_str(), toNativePath(to).c_str()) == 0;
}

bool setFileTime(const std::string& path, int64_t mtime, int64_t mtimeNs) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(mtime);
    times[1].tv_nsec = static_cast<long>(mtimeNs);
    return ::utimensat(AT_FDCWD, toNativePath(path).c_str(), times, 0) == 0;
}

bool setFileAccessTime(const std::string& path, int64_t atime, int64_t atimeNs) {
    struct timespec times[2];
    times[0].tv_sec = static_cast<time_t>(atime);
    times[0].tv_nsec = static_cast<long>(atimeNs);
    times[1].tv_sec = 0;
    times[1].tv_nsec = UTIME_OMIT;
    return ::utimensat(AT_FDCWD, toNativePath(path).c_str(), times, 0) == 0;
}

bool dirId(const std::string& path, DirId& out) {
    struct stat st;
    if (::stat(toNativePath(path).c_str(), &st) != 0)
        return false;
    out.dev = static_cast<uint64_t>(st.st_dev);
    out.ino = static_cast<uint64_t>(st.st_ino);
    return true;
}

namespace {

// Calls visit(entry, full path) for every entry of a folder but "." and "..".
bool forEachDirEntry(const std::string& path, const std::function<void(const dirent&, const std::string&)>& visit) {
    std::string native = toNativePath(path);
    if (native.empty())
        native = ".";
    DIR* dir = ::opendir(native.c_str());
    if (!dir)
        return false;
    std::string base = native;
    if (base.back() != '/')
        base += '/';
    while (struct dirent* e = ::readdir(dir)) {
        const char* n = e->d_name;
        if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0)
            continue;
        visit(*e, base + n);
    }
    ::closedir(dir);
    return true;
}

}  // namespace

bool listDir(const std::string& path,
             const std::function<void(const std::string&, bool, bool)>& visit) {
    return forEachDirEntry(path, [&](const dirent& e, const std::string& full) {
        bool isDir = false;
        bool isLink = false;
        if (e.d_type == DT_DIR) {
            isDir = true;
        } else if (e.d_type == DT_LNK || e.d_type == DT_UNKNOWN) {
            struct stat st;
            if (::lstat(full.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
                isLink = true;
            if (::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                isDir = true;
        }
        visit(e.d_name, isDir, isLink);
    });
}

bool listDirKinds(const std::string& path, const std::function<void(const std::string&, EntryKind)>& visit) {
    return forEachDirEntry(path, [&](const dirent& e, const std::string& full) {
        EntryKind kind = EntryKind::other;
        if (e.d_type == DT_REG) {
            kind = EntryKind::file;
        } else if (e.d_type == DT_DIR) {
            kind = EntryKind::folder;
        } else if (e.d_type == DT_LNK || e.d_type == DT_UNKNOWN) {
            struct stat st;
            if (::stat(full.c_str(), &st) == 0)
                kind = S_ISREG(st.st_mode) ? EntryKind::file : S_ISDIR(st.st_mode) ? EntryKind::folder : EntryKind::other;
        }
        visit(e.d_name, kind);
    });
}

namespace {
std::atomic<bool> atomicSync{true};
std::atomic<int> atomicFailures{0};
std::atomic<int> syncCount{0};
thread_local AtomicWriteBatch* openBatch = nullptr;
constexpr size_t kSyncThreads = 8;
}  // namespace

int atomicSyncCount() { return syncCount; }

void setAtomicWriteSync(bool on) { atomicSync = on; }
void failNextAtomicWrites(int count) { atomicFailures = count; }

AtomicFileWriter::AtomicFileWriter(const std::string& path) : target_(toNativePath(path)) {
    if (!followLink(target_, error_))
        return;
    // A device, pipe or socket is never replaced by a regular file: the node stays as it is.
    if (!replaceableTarget(target_, error_))
        return;
    std::string folder = ".";
    std::string name = target_;
    size_t slash = target_.rfind('/');
    if (slash != std::string::npos) {
        folder = slash == 0 ? "/" : target_.substr(0, slash);
        name = target_.substr(slash + 1);
    }
    std::string tmpl = (folder == "/" ? "/" : folder + "/") + temporaryName(folder, name);
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        error_ = errnoText("cannot create a temporary file");
        return;
    }
    temp_ = tmpl;
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        error_ = errnoText("cannot open the temporary file");
        ::close(fd);
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

AtomicFileWriter::~AtomicFileWriter() { abandon(); }

bool AtomicFileWriter::write(const void* data, size_t size) {
    if (!file_ || failed_)
        return false;
    if (size && std::fwrite(data, 1, size, file_) != size) {
        failed_ = true;
        error_ = errnoText("write failed");
    }
    return !failed_;
}

bool AtomicFileWriter::commit() {
    if (!file_)
        return false;
    bool ok = !failed_;
    if (ok && atomicFailures.load() > 0 && atomicFailures.fetch_sub(1) > 0) {
        ok = false;
        error_ = "write failed: No space left on device";
    }
    if (ok && std::fflush(file_) != 0) {
        ok = false;
        error_ = errnoText("flush failed");
    }
    AtomicWriteBatch* const batch = openBatch;
    if (ok && atomicSync && !batch) {
        ++syncCount;
        if (::fsync(::fileno(file_)) != 0) {
            ok = false;
            error_ = errnoText("sync failed");
        }
    }
    // The target may have become something else while the file was written: the name itself
    // is looked at again with the rule applied when the writer opened.
    if (ok && !(followLink(target_, error_) && replaceableTarget(target_, error_)))
        ok = false;
    if (ok)
        takeOwnerAndMode(::fileno(file_), target_);
    if (std::fclose(file_) != 0 && ok) {
        ok = false;
        error_ = errnoText("close failed");
    }
    file_ = nullptr;
    if (ok && batch) {
        batch->take(temp_, target_);  // synced and renamed by the batch
        temp_.clear();
        return true;
    }
    if (ok && std::rename(temp_.c_str(), target_.c_str()) != 0) {
        ok = false;
        error_ = errnoText("cannot replace the target");
    }
    if (!ok)
        ::unlink(temp_.c_str());
    temp_.clear();
    return ok;
}

void AtomicFileWriter::abandon() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

AtomicWriteBatch::AtomicWriteBatch() {
    if (!openBatch) {
        openBatch = this;
        active_ = true;
    }
}

AtomicWriteBatch::~AtomicWriteBatch() { finish(); }

bool AtomicWriteBatch::finish() {
    if (active_) {
        openBatch = nullptr;
        active_ = false;
    }
    if (finished_)
        return std::all_of(pending_.begin(), pending_.end(), [](const Pending& p) { return p.done; });
    finished_ = true;
    // The files are synced side by side, before any of them replaces a target: the file system
    // commits them together, where one after the other each waits for its own commit.
    std::vector<char> synced(pending_.size(), 1);
    if (atomicSync && !pending_.empty()) {
        ++syncCount;
        std::atomic<size_t> next{0};
        auto work = [&] {
            for (size_t i; (i = next++) < pending_.size();) {
                const int fd = ::open(pending_[i].temp.c_str(), O_RDONLY | O_CLOEXEC);
                synced[i] = fd >= 0 && ::fsync(fd) == 0;
                if (fd >= 0)
                    ::close(fd);
            }
        };
        std::vector<std::thread> helpers;
        const size_t count = std::min<size_t>(kSyncThreads, pending_.size());
        try {
            for (size_t i = 1; i < count; ++i)
                helpers.emplace_back(work);
        } catch (const std::system_error&) {
            // fewer helpers: the rest is synced here
        }
        work();
        for (std::thread& t : helpers)
            t.join();
    }
    bool ok = true;
    for (size_t i = 0; i < pending_.size(); ++i) {
        Pending& p = pending_[i];
        std::string error;
        p.done = synced[i] && followLink(p.target, error) && replaceableTarget(p.target, error) &&
                 std::rename(p.temp.c_str(), p.target.c_str()) == 0;
        if (!p.done) {
            ::unlink(p.temp.c_str());
            ok = false;
        }
    }
    return ok;
}

}  // namespace zplat
