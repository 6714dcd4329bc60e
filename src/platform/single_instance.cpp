/*
 * Combines two file locks into one answer, the per-user folder's lock being the one that decides.
 * about_ follows the lock that the result concerns, for Path() and Error().
 */
#include "platform/single_instance.h"

#include <sys/stat.h>

namespace {

// Compares device and inode, so two spellings of one folder match. Locking the same file twice
// would make this run refuse itself.
bool SameFolder(const std::string& a, const std::string& b) {
    struct stat first, second;
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace

InstanceLock::Result SingleInstance::Take(const std::string& userFolder, const std::string& runtimeFolder,
                                          const std::string& name) {
    Release();
    about_ = &folderLock_;
    const InstanceLock::Result folder = folderLock_.Take(userFolder, name);
    // Unavailable does not return here: the runtime lock is still tried, and can still refuse the
    // start.
    if (folder == InstanceLock::Result::HeldElsewhere || folder == InstanceLock::Result::NotALockFile) return folder;
    if (!runtimeFolder.empty() && !SameFolder(runtimeFolder, userFolder)) {
        const InstanceLock::Result runtime = runtimeLock_.Take(runtimeFolder, name);
        if (runtime == InstanceLock::Result::HeldElsewhere || runtime == InstanceLock::Result::NotALockFile) {
            Release();
            // Release keeps the stored path, so Path() can still name the refusing file.
            about_ = &runtimeLock_;
            return runtime;
        }
        // A runtime folder that cannot hold the lock (read-only, full) changes nothing: the
        // per-user folder's lock decides.
    }
    return folder;
}

void SingleInstance::Release() {
    runtimeLock_.Release();
    folderLock_.Release();
}
