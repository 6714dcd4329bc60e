// Objects made once and used again by the export's threads (the converters, each with its scaler,
// of its render threads): a thread takes one, made when none is free, and gives it back when it is
// done, so that each is used by one thread at a time and no more are made than are in use at
// once.
//
// Ownership: the store owns the objects given back; a taken object belongs to its taker until it
// is given back (or dropped). Errors: Take passes on what `make` throws. Threads: Take and Give from
// any threads at once.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

template <class T>
class ExportReuse {
public:
    explicit ExportReuse(std::function<std::unique_ptr<T>()> make) : make_(std::move(make)) {}

    std::unique_ptr<T> Take() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (!free_.empty()) {
                std::unique_ptr<T> taken = std::move(free_.back());
                free_.pop_back();
                return taken;
            }
        }
        return make_();
    }

    void Give(std::unique_ptr<T> given) {
        if (!given) return;
        std::lock_guard<std::mutex> guard(mutex_);
        free_.push_back(std::move(given));
    }

private:
    std::function<std::unique_ptr<T>()> make_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<T>> free_;
};
