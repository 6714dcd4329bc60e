#include "codec/damage_log.h"

#include <stdarg.h>
#include <string.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<const void*, int64_t> counts;
};

Registry& registry()
{
    static Registry* r = new Registry;  // never destroyed: decoder threads may log at exit
    return *r;
}

void countDamage(void* avcl, int level, const char* format, va_list args)
{
    if (avcl && format && damageLogIsDamage(level, format)) {
        const AVClass* const* cls = static_cast<const AVClass* const*>(avcl);
        if (*cls == avcodec_get_class()) {
            const void* key = static_cast<const AVCodecContext*>(avcl)->opaque;
            Registry& r = registry();
            std::lock_guard<std::mutex> lock(r.mutex);
            auto it = r.counts.find(key);
            if (it != r.counts.end())
                it->second += 1;
        }
    }
    av_log_default_callback(avcl, level, format, args);
}

}  // namespace

bool damageLogIsDamage(int level, const char* format)
{
    // The error concealment's note ("concealing %d DC, %d AC, %d MV errors in %c frame") is
    // written at the information level; some damage shows in nothing else.
    return level <= AV_LOG_ERROR || (level == AV_LOG_INFO && strncmp(format, "concealing ", 11) == 0);
}

void damageLogWatch(const void* key)
{
    static std::once_flag installed;
    std::call_once(installed, [] { av_log_set_callback(countDamage); });
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.counts[key] = 0;
}

void damageLogForget(const void* key)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.counts.erase(key);
}

int64_t damageLogTake(const void* key)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.counts.find(key);
    if (it == r.counts.end())
        return 0;
    const int64_t n = it->second;
    it->second = 0;
    return n;
}
