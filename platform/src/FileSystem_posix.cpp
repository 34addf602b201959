/*
 * File operations for POSIX systems: existence tests, folder creation, deletion, whole-file
 * reading and two replacing writes. WriteFileAtomically and CopyFileReplacing both write a
 * temporary file made by mkstemp in the destination's folder, fsync it and rename it over the
 * destination, so the destination holds either its old or its complete new content; on failure the
 * temporary file is unlinked. Most functions report failure as false with errno set, while
 * CopyFileReplacing throws an Error naming both files and the system's message.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "lumivane/Error.h"
#include "lumivane/FileSystem.h"

namespace lumivane {

namespace {

// One write may take only part of the bytes, so it repeats until all are out; an interrupted call
// is retried, and any other failure returns false with errno left from write.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The folder part of a path: "a/b" gives "a", "/b" gives "/", and "b" without a slash gives ".".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

[[noreturn]] void FailCopy(const std::string& source, const std::string& destination, int error) {
    throw Error("ファイル " + source + " を " + destination + " にコピーできません (" + std::strerror(error) + ")");
}

// Closes the descriptor on destruction unless release handed it out; a negative value means none
// is held.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    int release() {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

} // namespace

bool FileExists(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file counts as a file.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateFolder(const std::string& path) {
    // Fails when the folder already exists or its parent is missing; the umask trims the 0777.
    return !path.empty() && ::mkdir(path.c_str(), 0777) == 0;
}

bool DeleteFileAt(const std::string& path) {
    struct stat info {};
    // lstat judges a symbolic link itself, not its target, so a link to a folder is unlinked while
    // a real folder is refused.
    if (path.empty() || ::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        return false;
    }
    return ::unlink(path.c_str()) == 0;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
    if (path.empty() || DirectoryExists(path)) {
        return false;
    }
    const std::string folder = FolderOf(path);
    // mkstemp replaces the six X with a unique name and creates the file; keeping it in the
    // target's folder keeps the later rename within one file system.
    std::string temporary = folder + "/.lumivane-write-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    // The replacement keeps the permissions of the file it replaces; a new file gets the usual ones.
    mode_t mode = 0;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is set to 0 and restored at once; with
        // mask 022 a new file gets 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // fsync before the rename makes the bytes reach the disk before the name points to them.
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    // close runs even after a failed write so the descriptor never leaks, and its own failure also
    // counts.
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    // A folder can be opened read-only but not read as a file, so it is refused; a failed fstat
    // also reports EISDIR.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return false;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            // errno is saved before close, which may change it, so the caller sees the read's own
            // failure.
            const int error = errno;
            ::close(fd);
            bytes.clear();
            errno = error;
            return false;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return true;
}

// Copies source over destination through a temporary file, calling progress after each chunk; any
// failure, or progress returning false, throws an Error and leaves the destination as it was.
void CopyFileReplacing(const std::string& source, const std::string& destination, const CopyProgress& progress) {
    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        FailCopy(source, destination, errno);
    }
    struct stat sourceInfo {};
    if (::fstat(in.get(), &sourceInfo) != 0) {
        FailCopy(source, destination, errno);
    }
    if (!S_ISREG(sourceInfo.st_mode)) {
        // A folder or any other non-regular source is refused as EISDIR.
        FailCopy(source, destination, EISDIR);
    }

    // A file copied onto itself (the same name, a hard link or a symbolic link to it) stays as it is:
    // writing the destination would otherwise destroy the only copy of the bytes.
    struct stat destinationInfo {};
    if (::stat(destination.c_str(), &destinationInfo) == 0 && destinationInfo.st_dev == sourceInfo.st_dev &&
        destinationInfo.st_ino == sourceInfo.st_ino) {
        return;
    }

    const std::string folder = FolderOf(destination);
    // Only the last folder level is created; a folder made by someone else in the meantime
    // (EEXIST) is accepted.
    if (!DirectoryExists(folder) && ::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        FailCopy(source, destination, errno);
    }

    std::string temporary = folder + "/.lumivane-copy-XXXXXX";
    FileDescriptor out(::mkstemp(temporary.data()));
    if (out.get() < 0) {
        FailCopy(source, destination, errno);
    }
    // discard closes and deletes the temporary file before throwing; release keeps the guard from
    // closing the descriptor a second time.
    auto discard = [&](int error) {
        ::close(out.release());
        ::unlink(temporary.c_str());
        FailCopy(source, destination, error);
    };

    // total is the size at open; a file that grows or shrinks during the copy makes done end above
    // or below it.
    const uint64_t total = static_cast<uint64_t>(sourceInfo.st_size);
    uint64_t done = 0;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            discard(errno);
        }
        if (got == 0) {
            break;
        }
        if (!WriteAll(out.get(), buffer.data(), static_cast<std::size_t>(got))) {
            discard(errno);
        }
        done += static_cast<uint64_t>(got);
        // A callback returning false cancels the copy as ECANCELED.
        if (progress && !progress(done, total)) {
            discard(ECANCELED);
        }
    }

    // The copy gets the default permissions of a new file, not the source's.
    mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(out.get(), 0666 & ~mask) != 0 || ::fsync(out.get()) != 0) {
        discard(errno);
    }
    // close is checked on its own because some file systems report write errors only there.
    if (::close(out.release()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        FailCopy(source, destination, error);
    }
    if (::rename(temporary.c_str(), destination.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        FailCopy(source, destination, error);
    }
}

} // namespace lumivane
