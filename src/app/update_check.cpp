/*
 * Fetches a short version text over HTTPS, vets it, compares it with the running version and
 * offers a newer one through hooks the caller supplies. RunUpdateCheck leads the sequence and
 * turns each outcome into a code, which UpdateCheckMessage turns into text. The transfer blocks
 * the calling thread until it ends or times out. The memory of the last offer belongs to the
 * caller; what stays here between runs is curl's one-time initialisation.
 */
#include "app/update_check.h"

#include "app/version_numbers.h"

#include <cctype>
#include <climits>
#include <mutex>

#include <curl/curl.h>
#include <wx/intl.h>

#ifndef VEILPIX_UPDATE_URL
#define VEILPIX_UPDATE_URL ""
#endif
#ifndef VEILPIX_DOWNLOAD_PAGE
#define VEILPIX_DOWNLOAD_PAGE ""
#endif

UpdateCheckConfig DefaultUpdateCheckConfig() {
    UpdateCheckConfig config;
    config.endpoint = VEILPIX_UPDATE_URL;
    config.downloadPage = VEILPIX_DOWNLOAD_PAGE;
    return config;
}

namespace {

bool IsHttpsUrl(const std::string& url) {
    static const char kScheme[] = "https://";
    // sizeof counts the terminating zero, so the scheme is 9 - 1 = 8 characters. A URL of just
    // those 8 names no host and is refused.
    if (url.size() <= sizeof kScheme - 1) return false;
    for (size_t i = 0; i < sizeof kScheme - 1; ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
    return true;
}

struct Body {
    std::string text;
    // Tells a body cut at the limit from a real write error, since curl reports both with the same
    // code.
    bool full = false;
};

// Curl calls this once per chunk and treats a return value other than the chunk's size as an
// error. With 200 bytes held and 100 arriving, room is 55: those 55 are kept, full is set and 0
// ends the transfer.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    Body* body = static_cast<Body*>(user);
    size_t bytes = size * count;
    // Cannot wrap below zero, because the text never grows past the limit.
    size_t room = kMaxVersionTextBytes - body->text.size();
    if (bytes > room) {
        body->text.append(data, room);
        body->full = true;
        return 0;  // stops the transfer: the rest is not wanted
    }
    body->text.append(data, bytes);
    return bytes;
}

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

long FetchLastVersionText(const UpdateCheckConfig& config, std::string* text) {
    // Cleared first, so a failed fetch leaves an empty text and not an old one.
    text->clear();
    if (!IsHttpsUrl(config.endpoint)) return -1;
    InitCurlOnce();
    CURL* curl = curl_easy_init();
    if (!curl) return -1;
    Body body;
    curl_easy_setopt(curl, CURLOPT_URL, config.endpoint.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!config.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, config.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, config.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, config.totalTimeoutMs);
    // Keeps curl from using signals for its time-outs, which matters in a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Without this, the page sent with a 404 would be read as the version text.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    // A body cut at the limit ends the transfer with a write error: what was read counts.
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && body.full)) return -1;
    *text = body.text;
    return static_cast<long>(body.text.size());
}

bool IsAcceptableVersionText(const std::string& text) {
    int parts = 0;
    size_t i = 0;
    while (true) {
        long long value = 0;
        size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + (text[i] - '0');
            // Tested after each digit, so value stays far below the limit of long long however
            // long the part is.
            if (value > INT_MAX) return false;
            ++i;
        }
        // Refuses an empty part, as in "1..2", "1.2." or an empty text.
        if (i == start) return false;
        ++parts;
        if (i == text.size()) break;
        if (text[i] != '.') return false;
        ++i;
    }
    return parts >= 3;
}

int RunUpdateCheck(const UpdateCheckConfig& config, const wxString& builtInVersion, wxString* lastVersionProposed,
                   const UpdateCheckHooks& hooks) {
    std::string fetched;
    if (FetchLastVersionText(config, &fetched) < 0) return UPDATE_NO_CONNECTION;
    if (!IsValidVersion(builtInVersion)) return UPDATE_INVALID_VERSION;
    if (!IsAcceptableVersionText(fetched)) return UPDATE_INVALID_VERSION;
    wxString version = wxString::FromUTF8(fetched.data(), fetched.size());
    if (!IsValidVersion(version)) return UPDATE_INVALID_VERSION;
    if (!CompareVersions(version, builtInVersion)) return UPDATE_NOT_NEWER;
    if (lastVersionProposed && version == *lastVersionProposed) return UPDATE_NOT_NEWER;
    // Stored before the question is put, so a declined version is not offered again. With a null
    // pointer nothing is remembered and each run asks.
    if (lastVersionProposed) *lastVersionProposed = version;
    bool yes = hooks.askUser && hooks.askUser(UpdateOfferMessage(version));
    if (!yes) return UPDATE_DECLINED;
    // A download page that is not an https URL is not opened; the result is the same code.
    if (hooks.openBrowser && IsHttpsUrl(config.downloadPage)) hooks.openBrowser(config.downloadPage);
    return UPDATE_ACCEPTED;
}

wxString UpdateCheckMessage(int code) {
    switch (code) {
        case UPDATE_NOT_NEWER: return _("You are using the last version of Veilpix");
        case UPDATE_NO_CONNECTION: return _("Cannot connect to download server. Please check your internet connection");
        case UPDATE_INVALID_VERSION: return _("Problem with the version number");
        default: return wxString();
    }
}

wxString UpdateOfferMessage(const wxString& version) {
    // A translation must keep the single %s, as the version is the one argument passed.
    return wxString::Format(_("A more recent version (%s) is available.\nDo you want to download it?"), version);
}
