#pragma once
// A named lock held by one running process at a time (the single-instance
// rule). The lock is a file in the user's runtime folder, held with flock, so
// it is released by the system when the process ends however it ends.
#include <string>

namespace platform {

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock() { Release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    enum class Result { Acquired, AlreadyHeld, Failed };
    // Takes the lock of that name; AlreadyHeld when another holder has it.
    Result Acquire(const std::string& name);
    void Release();
    bool IsHeld() const { return fd_ >= 0; }

    // The folder of the lock files: QUORVEL_LOCK_DIR, else XDG_RUNTIME_DIR, else /tmp.
    static std::string LockFolder();

private:
    int fd_ = -1;
};

}  // namespace platform
