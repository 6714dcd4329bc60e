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

struct Counts {
    int64_t damage = 0;
    bool ignoreMissingReferences = false;  // see damageLogIgnoreMissingReferences
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<const void*, Counts> counts;
};

// What a decoder says when a picture refers to one it does not hold: after a seek to a key frame
// the pictures that follow it in an open group refer to pictures before it, and an intact stream
// says so too.
bool isMissingReference(const char* format)
{
    static const char* const kMessages[] = {
        "mmco: unref short failure",           // H.264: a picture to unmark is not held
        "co located POCs unavailable",          // H.264: the direct prediction's picture
        "Missing reference picture",            // H.264
        "reference picture missing during reorder",
        "Could not find ref with POC",          // HEVC
    };
    for (const char* m : kMessages)
        if (strncmp(format, m, strlen(m)) == 0)
            return true;
    return false;
}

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
            if (it != r.counts.end()) {
                if (it->second.ignoreMissingReferences && isMissingReference(format))
                    return;  // neither damage nor anything to print
                it->second.damage += 1;
            }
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
    r.counts[key] = Counts{};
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
    const int64_t n = it->second.damage;
    it->second.damage = 0;
    return n;
}

void damageLogIgnoreMissingReferences(const void* key, bool ignore)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.counts.find(key);
    if (it != r.counts.end())
        it->second.ignoreMissingReferences = ignore;
}
