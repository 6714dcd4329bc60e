#include "app/export_pipeline.h"

#include <algorithm>
#include <utility>

ExportPipeline::ExportPipeline(int workers, int capacity, RenderFunction render, WriteFunction write)
    : render_(std::move(render)), write_(std::move(write)), capacity_(std::max(1, capacity)) {
    for (int i = 0; i < std::max(1, workers); ++i) workers_.emplace_back([this] { WorkerLoop(); });
    writer_ = std::thread([this] { WriterLoop(); });
}

ExportPipeline::~ExportPipeline() { Stop(true); }

bool ExportPipeline::Push(ExportFrame frame) {
    std::unique_lock<std::mutex> guard(mutex_);
    changed_.wait(guard, [&] { return dropping_ || closing_ || static_cast<int>(slots_.size()) < capacity_; });
    if (dropping_ || closing_) return false;
    auto slot = std::make_shared<Slot>();
    slot->frame = std::move(frame);
    slots_.push_back(std::move(slot));
    mostHeld_ = std::max(mostHeld_, static_cast<int>(slots_.size()));
    changed_.notify_all();
    return true;
}

bool ExportPipeline::Finish() {
    Stop(false);
    std::lock_guard<std::mutex> guard(mutex_);
    return failure_ == NONE && !dropping_;
}

void ExportPipeline::Abort() { Stop(true); }

void ExportPipeline::Stop(bool drop) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (joined_) return;
        closing_ = true;
        if (drop) dropping_ = true;
        changed_.notify_all();
    }
    for (std::thread& t : workers_) t.join();
    writer_.join();
    std::lock_guard<std::mutex> guard(mutex_);
    joined_ = true;
    slots_.clear();
}

void ExportPipeline::WorkerLoop() {
    std::unique_lock<std::mutex> guard(mutex_);
    for (;;) {
        std::shared_ptr<Slot> slot;
        changed_.wait(guard, [&] {
            if (dropping_) return true;
            for (const auto& s : slots_)
                if (!s->taken) return true;
            return closing_;
        });
        if (dropping_) return;
        for (const auto& s : slots_)
            if (!s->taken) {
                slot = s;
                break;
            }
        if (!slot) return;  // closing and nothing left to take
        slot->taken = true;
        guard.unlock();
        bool ok = false;
        try {
            ok = render_(slot->frame, slot->bytes);
        } catch (...) {
            ok = false;
        }
        // The inputs are not needed any more: free them before the frame waits for its turn.
        slot->frame.picture.release();
        slot->frame.mask.release();
        guard.lock();
        slot->ok = ok;
        slot->done = true;
        changed_.notify_all();
    }
}

void ExportPipeline::WriterLoop() {
    std::unique_lock<std::mutex> guard(mutex_);
    for (;;) {
        changed_.wait(guard, [&] { return dropping_ || (!slots_.empty() && slots_.front()->done) || (closing_ && slots_.empty()); });
        if (dropping_ || slots_.empty()) return;
        std::shared_ptr<Slot> slot = slots_.front();
        guard.unlock();
        bool ok = slot->ok;
        Failure failure = ok ? NONE : RENDER_FAILED;
        if (ok) {
            try {
                ok = write_(slot->frame, slot->bytes);
            } catch (...) {
                ok = false;
            }
            if (!ok) failure = WRITE_FAILED;
        }
        guard.lock();
        slots_.pop_front();
        if (!ok && failure_ == NONE) {
            failure_ = failure;
            failedIndex_ = slot->frame.index;
            dropping_ = true;
        }
        changed_.notify_all();
    }
}

ExportPipeline::Failure ExportPipeline::Failed() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return failure_;
}

int ExportPipeline::FailedIndex() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return failedIndex_;
}

int ExportPipeline::Held() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return static_cast<int>(slots_.size());
}

int ExportPipeline::MostHeld() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return mostHeld_;
}
