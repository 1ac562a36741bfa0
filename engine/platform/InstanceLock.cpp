/*
 * Holds an exclusive flock on a file named after the lock, with the open descriptor in fd_ as the
 * only state.
 */
#include "engine/platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

std::string InstanceLock::LockFolder() {
    if (const char* d = std::getenv("QUORVEL_LOCK_DIR"); d && *d) return d;
    if (const char* d = std::getenv("XDG_RUNTIME_DIR"); d && *d) return d;
    return "/tmp";
}

InstanceLock::Result InstanceLock::Acquire(const std::string& name) {
    // A lock already held is given up first, so a failed call leaves none.
    Release();
    const std::string path = LockFolder() + "/quorvel-" + name + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return Result::Failed;
    // LOCK_NB makes a held lock fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Read before close, which may change errno.
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? Result::AlreadyHeld : Result::Failed;
    }
    fd_ = fd;
    return Result::Acquired;
}

void InstanceLock::Release() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace platform
