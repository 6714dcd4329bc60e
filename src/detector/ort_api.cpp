/*
 * Finds ONNX Runtime at run time and copies the needed functions out of its versioned table. The
 * first call of GetApi or RuntimeError runs LoadGlobal, which tries candidate paths through
 * LoadApi until one works; the outcome, good or bad, is kept and the search is not repeated. Later
 * calls read that shared result. ThrowOnError turns a status returned by the runtime's functions
 * into a C++ exception.
 */
#include "detector/ort_api.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>
#include <vector>

namespace Ort {
namespace {

// The runtime's entry point: two function pointers, GetApi and GetVersionString.
struct ApiBase {
    // The member order is the library's binary layout and must not change. GetApi returns null for
    // a version the library does not offer.
    const void* (*GetApi)(uint32_t version);
    const char* (*GetVersionString)();
};

using AnyFunction = void (*)();

// The cast checks nothing: the slot number and the field's declared signature must both match the
// runtime's table, or a call goes to the wrong function.
template <typename Fn>
void Take(const AnyFunction* table, size_t slot, Fn& out) {
    out = reinterpret_cast<Fn>(table[slot]);
}

struct Global {
    Api api;
    bool ok = false;
    std::string error;
};

// The folders the dynamic linker searches for the program's own libraries (its run path,
// LD_LIBRARY_PATH, the system folders).
std::vector<std::string> ProgramSearchFolders() {
    std::vector<std::string> folders;
    void* self = dlopen(nullptr, RTLD_NOW);
    if (!self) return folders;
    Dl_serinfo size;
    // dlinfo is asked twice: first for the size and count, then for the paths. The header from the
    // first call must be copied into the buffer before the second.
    if (dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
        std::vector<unsigned char> storage(size.dls_size);
        auto* info = reinterpret_cast<Dl_serinfo*>(storage.data());
        *info = size;
        if (dlinfo(self, RTLD_DI_SERINFO, info) == 0)
            for (unsigned i = 0; i < info->dls_cnt; ++i)
                if (info->dls_serpath[i].dls_name) folders.emplace_back(info->dls_serpath[i].dls_name);
    }
    dlclose(self);
    return folders;
}

Global& LoadGlobal() {
    static Global global;
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string name = "libonnxruntime.so.1";
        std::vector<std::string> candidates;
        // The program's own folder comes first, so a copy beside the executable wins over an
        // installed one.
        const std::string folder = ProgramFolder();
        if (!folder.empty()) candidates.push_back(folder + "/" + name);
        // The default search; then the same folders by full path, for when the search is made on
        // behalf of another library (an interposed dlopen does not see the program's run path).
        candidates.push_back(name);
        for (const std::string& dir : ProgramSearchFolders()) candidates.push_back(dir + "/" + name);
        std::string reasons;
        for (size_t i = 0; i < candidates.size(); ++i) {
            const std::string& path = candidates[i];
            // A full path without a file is skipped silently, but the bare name goes straight to
            // dlopen, which does its own search; a failed search therefore has at least one
            // reason.
            const bool byName = path == name;
            if (!byName && access(path.c_str(), F_OK) != 0) continue;
            std::string error;
            // A failing LoadApi returns before it writes to api, so the next candidate starts from
            // an unfilled table.
            if (LoadApi(path, global.api, error)) {
                global.ok = true;
                return;
            }
            if (!reasons.empty()) reasons += "; ";
            reasons += error;
        }
        global.error = reasons;
    });
    return global;
}

}  // namespace

std::string ProgramFolder() {
    char buffer[PATH_MAX];
    // readlink adds no terminator, so the string is built from the returned length. /usr/bin/app
    // gives /usr/bin.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) return std::string();
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return path.substr(0, slash);
}

bool LoadApi(const std::string& path, Api& api, std::string& error) {
    // Clears an older error so that the message below belongs to this dlopen.
    dlerror();
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        error = "ONNX Runtime library " + path + " cannot be loaded: " +
                (reason ? reason : "unknown reason");
        return false;
    }
    // The library stays loaded for the life of the process once it served a table.
    auto getBase = reinterpret_cast<const ApiBase* (*)()>(dlsym(library, "OrtGetApiBase"));
    if (!getBase) {
        error = "Library " + path + " is not ONNX Runtime (it has no OrtGetApiBase)";
        dlclose(library);
        return false;
    }
    const ApiBase* base = getBase();
    const void* tablePointer = base && base->GetApi ? base->GetApi(kApiVersion) : nullptr;
    if (!tablePointer) {
        // The version text lives in the library, so the message is built before dlclose.
        const char* version = base && base->GetVersionString ? base->GetVersionString() : "?";
        error = "ONNX Runtime " + std::string(version ? version : "?") + " in " + path +
                " does not offer API version " + std::to_string(kApiVersion);
        dlclose(library);
        return false;
    }
    // The table is a struct of function pointers read as an array: slot 9 is the pointer at byte
    // 72.
    const AnyFunction* t = static_cast<const AnyFunction*>(tablePointer);
    // Every slot taken below lies within the slots 0 to 254 that version 15 promises.
    static_assert(sizeof(AnyFunction) == 8, "the table holds 8-byte function pointers");
    Take(t, 0, api.CreateStatus);
    Take(t, 1, api.GetErrorCode);
    Take(t, 2, api.GetErrorMessage);
    Take(t, 3, api.CreateEnv);
    Take(t, 6, api.DisableTelemetryEvents);
    Take(t, 7, api.CreateSession);
    Take(t, 9, api.Run);
    Take(t, 10, api.CreateSessionOptions);
    Take(t, 17, api.DisableMemPattern);
    Take(t, 23, api.SetSessionGraphOptimizationLevel);
    Take(t, 24, api.SetIntraOpNumThreads);
    Take(t, 30, api.SessionGetInputCount);
    Take(t, 31, api.SessionGetOutputCount);
    Take(t, 33, api.SessionGetInputTypeInfo);
    Take(t, 34, api.SessionGetOutputTypeInfo);
    Take(t, 36, api.SessionGetInputName);
    Take(t, 37, api.SessionGetOutputName);
    Take(t, 49, api.CreateTensorWithDataAsOrtValue);
    Take(t, 51, api.GetTensorMutableData);
    Take(t, 55, api.CastTypeInfoToTensorInfo);
    Take(t, 60, api.GetTensorElementType);
    Take(t, 61, api.GetDimensionsCount);
    Take(t, 62, api.GetDimensions);
    Take(t, 65, api.GetTensorTypeAndShape);
    Take(t, 69, api.CreateCpuMemoryInfo);
    Take(t, 76, api.AllocatorFree);
    Take(t, 78, api.GetAllocatorWithDefaultOptions);
    Take(t, 92, api.ReleaseEnv);
    Take(t, 93, api.ReleaseStatus);
    Take(t, 94, api.ReleaseMemoryInfo);
    Take(t, 95, api.ReleaseSession);
    Take(t, 96, api.ReleaseValue);
    Take(t, 98, api.ReleaseTypeInfo);
    Take(t, 99, api.ReleaseTensorTypeAndShapeInfo);
    Take(t, 100, api.ReleaseSessionOptions);
    Take(t, 125, api.GetAvailableProviders);
    Take(t, 126, api.ReleaseAvailableProviders);
    Take(t, 130, api.AddSessionConfigEntry);
    Take(t, 145, api.SetLanguageProjection);
    // This function is an exported symbol, not a table slot; it is null when the library does not
    // export it, so callers must test it.
    api.AppendExecutionProviderCuda = reinterpret_cast<OrtStatus* (*)(OrtSessionOptions*, int)>(
        dlsym(library, "OrtSessionOptionsAppendExecutionProvider_CUDA"));
    const char* version = base->GetVersionString ? base->GetVersionString() : nullptr;
    api.version = version ? version : "";
    Dl_info where;
    api.folder.clear();
    // dladdr names the file that was really loaded, which matters when it was found by bare name.
    // The folder stays empty if that name has no slash.
    if (dladdr(reinterpret_cast<void*>(getBase), &where) != 0 && where.dli_fname) {
        const std::string file = where.dli_fname;
        const size_t slash = file.rfind('/');
        if (slash != std::string::npos) api.folder = file.substr(0, slash);
    }
    error.clear();
    return true;
}

bool GpuProviderLibrariesPresent(const std::string& runtimeFolder) {
    // An empty folder would turn the test into a look at the root directory. access checks
    // existence, not whether the libraries load.
    if (runtimeFolder.empty()) return false;
    for (const char* name : {"libonnxruntime_providers_shared.so", "libonnxruntime_providers_cuda.so"})
        if (access((runtimeFolder + "/" + name).c_str(), F_OK) != 0) return false;
    return true;
}

// The pointer refers to static storage, so callers may keep it; on null, RuntimeError has the
// reasons.
const Api* GetApi() {
    Global& global = LoadGlobal();
    return global.ok ? &global.api : nullptr;
}

const std::string& RuntimeError() { return LoadGlobal().error; }

void ThrowOnError(const Api& api, OrtStatus* status) {
    if (!status) return;
    // The text belongs to the status, so text and code are taken before the release, and the
    // release comes before the throw to avoid a leak.
    const char* message = api.GetErrorMessage(status);
    std::string text = message ? message : "";
    int code = api.GetErrorCode(status);
    api.ReleaseStatus(status);
    throw Exception(std::move(text), code);
}

}  // namespace Ort
