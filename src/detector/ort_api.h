// Our own declarations of the few ONNX Runtime C API entries the detector uses, the loader that
// finds libonnxruntime.so.1 at run time, and Ort::Exception.
//
// The runtime is reached only through its API table of version 15 (OrtGetApiBase()->GetApi(15));
// every entry below is taken from the table by its slot index. The library is opened with dlopen, so
// a missing or foreign library leaves the table unavailable with a readable reason instead of
// stopping the program at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

// Opaque runtime objects.
struct OrtEnv;
struct OrtStatus;
struct OrtSessionOptions;
struct OrtSession;
struct OrtMemoryInfo;
struct OrtValue;
struct OrtTypeInfo;
struct OrtTensorTypeAndShapeInfo;
struct OrtAllocator;
struct OrtRunOptions;

namespace Ort {

// Numeric values of the runtime's C enums (all passed as int).
enum : int {
    kLoggingLevelWarning = 2,
    kLoggingLevelError = 3,
    kProjectionCplusplus = 1,
    kDeviceAllocator = 0,
    kArenaAllocator = 1,
    kMemTypeCpuOutput = -1,
    kMemTypeDefault = 0,
    kEnableExtended = 2,
    kEnableAll = 99,
    kElementFloat = 1,
    kErrorFail = 1,
};

// The API version the detector asks for.
constexpr uint32_t kApiVersion = 15;

// A failed runtime call: the runtime's message and error code.
class Exception : public std::exception {
public:
    Exception(std::string message, int code) : message_(std::move(message)), code_(code) {}
    const char* what() const noexcept override { return message_.c_str(); }
    int GetOrtErrorCode() const { return code_; }

private:
    std::string message_;
    int code_;
};

// The table entries we call, typed. Filled from the runtime's table by slot index.
struct Api {
    OrtStatus* (*CreateStatus)(int code, const char* message);                          // 0
    int (*GetErrorCode)(const OrtStatus* status);                                       // 1
    const char* (*GetErrorMessage)(const OrtStatus* status);                            // 2
    OrtStatus* (*CreateEnv)(int level, const char* logId, OrtEnv** out);                 // 3
    OrtStatus* (*DisableTelemetryEvents)(const OrtEnv* env);                            // 6
    OrtStatus* (*CreateSession)(const OrtEnv* env, const char* path,
                                const OrtSessionOptions* options, OrtSession** out);     // 7
    OrtStatus* (*Run)(OrtSession* session, const OrtRunOptions* runOptions,
                      const char* const* inputNames, const OrtValue* const* inputs,
                      size_t inputCount, const char* const* outputNames, size_t outputCount,
                      OrtValue** outputs);                                              // 9
    OrtStatus* (*CreateSessionOptions)(OrtSessionOptions** out);                        // 10
    OrtStatus* (*DisableMemPattern)(OrtSessionOptions* options);                        // 17
    OrtStatus* (*SetSessionGraphOptimizationLevel)(OrtSessionOptions* options, int level);  // 23
    OrtStatus* (*SetIntraOpNumThreads)(OrtSessionOptions* options, int threads);        // 24
    OrtStatus* (*SessionGetInputCount)(const OrtSession* session, size_t* out);         // 30
    OrtStatus* (*SessionGetOutputCount)(const OrtSession* session, size_t* out);        // 31
    OrtStatus* (*SessionGetInputTypeInfo)(const OrtSession* session, size_t index,
                                          OrtTypeInfo** out);                           // 33
    OrtStatus* (*SessionGetOutputTypeInfo)(const OrtSession* session, size_t index,
                                           OrtTypeInfo** out);                          // 34
    OrtStatus* (*SessionGetInputName)(const OrtSession* session, size_t index,
                                      OrtAllocator* allocator, char** out);             // 36
    OrtStatus* (*SessionGetOutputName)(const OrtSession* session, size_t index,
                                       OrtAllocator* allocator, char** out);            // 37
    OrtStatus* (*CreateTensorWithDataAsOrtValue)(const OrtMemoryInfo* info, void* data,
                                                 size_t byteCount, const int64_t* shape,
                                                 size_t rank, int elementType,
                                                 OrtValue** out);                       // 49
    OrtStatus* (*GetTensorMutableData)(OrtValue* value, void** out);                    // 51
    OrtStatus* (*CastTypeInfoToTensorInfo)(const OrtTypeInfo* info,
                                           const OrtTensorTypeAndShapeInfo** out);      // 55
    OrtStatus* (*GetTensorElementType)(const OrtTensorTypeAndShapeInfo* info, int* out); // 60
    OrtStatus* (*GetDimensionsCount)(const OrtTensorTypeAndShapeInfo* info, size_t* out);  // 61
    OrtStatus* (*GetDimensions)(const OrtTensorTypeAndShapeInfo* info, int64_t* out,
                                size_t count);                                          // 62
    OrtStatus* (*GetTensorTypeAndShape)(const OrtValue* value,
                                        OrtTensorTypeAndShapeInfo** out);               // 65
    OrtStatus* (*CreateCpuMemoryInfo)(int allocatorType, int memType,
                                      OrtMemoryInfo** out);                             // 69
    OrtStatus* (*AllocatorFree)(OrtAllocator* allocator, void* block);                  // 76
    OrtStatus* (*GetAllocatorWithDefaultOptions)(OrtAllocator** out);                   // 78
    void (*ReleaseEnv)(OrtEnv* env);                                                    // 92
    void (*ReleaseStatus)(OrtStatus* status);                                           // 93
    void (*ReleaseMemoryInfo)(OrtMemoryInfo* info);                                     // 94
    void (*ReleaseSession)(OrtSession* session);                                        // 95
    void (*ReleaseValue)(OrtValue* value);                                              // 96
    void (*ReleaseTypeInfo)(OrtTypeInfo* info);                                         // 98
    void (*ReleaseTensorTypeAndShapeInfo)(OrtTensorTypeAndShapeInfo* info);             // 99
    void (*ReleaseSessionOptions)(OrtSessionOptions* options);                          // 100
    OrtStatus* (*GetAvailableProviders)(char*** out, int* count);                       // 125
    OrtStatus* (*ReleaseAvailableProviders)(char** providers, int count);               // 126
    OrtStatus* (*AddSessionConfigEntry)(OrtSessionOptions* options, const char* key,
                                        const char* value);                             // 130
    OrtStatus* (*SetLanguageProjection)(const OrtEnv* env, int projection);             // 145

    // Exported by the library itself (not a table entry); null when the library lacks it.
    OrtStatus* (*AppendExecutionProviderCuda)(OrtSessionOptions* options, int device);

    // Version text of the loaded library, e.g. "1.30.0".
    const char* version = "";

    // The folder of the loaded runtime library (no trailing separator); empty when unknown.
    std::string folder;
};

// Whether the runtime's GPU provider can be tried: its provider libraries
// (libonnxruntime_providers_shared.so and libonnxruntime_providers_cuda.so) lie in the runtime's
// folder. Without them the runtime would only log an error on trying.
bool GpuProviderLibrariesPresent(const std::string& runtimeFolder);

// Opens the runtime library at `path` (a file path, or a bare name for the dynamic linker's
// search) and fills `api` from its version-15 table. On failure returns false and puts a readable
// reason into `error`; nothing is called through a missing table.
bool LoadApi(const std::string& path, Api& api, std::string& error);

// The process-wide table, loaded on first use: libonnxruntime.so.1 from the program's folder
// first, then through the default library search. Null when no usable runtime was found; the
// reason is then in RuntimeError().
const Api* GetApi();
const std::string& RuntimeError();

// Folder of the running program (from /proc/self/exe), without a trailing slash.
std::string ProgramFolder();

// Turns a non-null status into an Ort::Exception (releasing the status). Null means success.
void ThrowOnError(const Api& api, OrtStatus* status);

}  // namespace Ort
