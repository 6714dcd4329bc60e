// The program runs once per per-user folder: the folder holds what every run shares (settings,
// the stream copies of the media open, the exports' temporaries), so its own lock file decides,
// whatever the environment says about the session (a runtime folder set or not, read-only or
// missing). The session's runtime folder holds a lock of the same name as well where it can, so
// that one user's runs still refuse each other there as before. Used on the GUI thread at
// start-up and at the end.
#pragma once

#include <string>

#include "platform/instance_lock.h"

class SingleInstance {
public:
    SingleInstance() = default;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock file `name` in `userFolder`, then the one in `runtimeFolder` (none when it is
    // empty or the same folder), always in this order, so that two starts never refuse each other.
    //   Taken: this run holds the per-user folder's lock (and the runtime one where it can be
    //     made): no other run uses the folder.
    //   HeldElsewhere: another run holds one of them; NotALockFile: something that is not a
    //     regular file has one of the names. Nothing is held; Path() names that file.
    //   Unavailable: the per-user folder's lock cannot be made (Path() and Error() say which and
    //     why). Another run may be using the folder: nothing in it may be removed.
    InstanceLock::Result Take(const std::string& userFolder, const std::string& runtimeFolder,
                              const std::string& name);
    // Gives both locks up; harmless when none is held.
    void Release();
    // Whether any of the two locks is held.
    bool Held() const { return folderLock_.Held() || runtimeLock_.Held(); }
    // Whether this run alone uses the per-user folder.
    bool GuardsUserFolder() const { return folderLock_.Held(); }
    // The lock file the last result is about: the one that refused the start, else the per-user
    // folder's.
    const std::string& Path() const { return about_->Path(); }
    // Why that lock could not be made (an errno value), for Unavailable.
    int Error() const { return about_->Error(); }

private:
    InstanceLock folderLock_;
    InstanceLock runtimeLock_;
    const InstanceLock* about_ = &folderLock_;
};
