// The check for a newer version: a small text file holding the latest version number is fetched
// over HTTPS (libcurl, certificate checks on, redirects only to HTTPS, bounded time, at most 255
// bytes), compared with the program's version, and a newer one is offered once; on acceptance the
// download page opens in the browser.
//
// The endpoint and the download page are build settings (VEILPIX_UPDATE_URL and
// VEILPIX_DOWNLOAD_PAGE, both empty by default); an empty endpoint means no request at all.
#pragma once

#include <functional>
#include <string>

#include <wx/string.h>

enum UpdateCheckCode {
    UPDATE_ACCEPTED = 0,        // a newer version was offered and accepted: the page was opened
    UPDATE_NOT_NEWER = 1,       // not newer than this program, or the one offered last time
    UPDATE_NO_CONNECTION = 2,   // the resource cannot be fetched (also: no endpoint configured)
    UPDATE_INVALID_VERSION = 3, // this program's or the fetched version is not a valid version
    UPDATE_DECLINED = 4,        // a newer version was offered and declined
};

struct UpdateCheckConfig {
    std::string endpoint;      // https URL of the latest-version text; empty: no request
    std::string downloadPage;  // https URL opened on acceptance
    std::string caFile;        // extra certificate authorities (tests); empty: the system's
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 10000;
};

// The build's endpoint and download page with the standard time-outs.
UpdateCheckConfig DefaultUpdateCheckConfig();

// The most bytes of the answer that are read.
constexpr size_t kMaxVersionTextBytes = 255;

// Fetches the text (read to the end of the body, capped at kMaxVersionTextBytes; a longer body is
// cut there). Returns the number of bytes read, or -1 when the resource cannot be fetched: no
// endpoint, not an https URL, no connection, a certificate that does not verify, an HTTP error
// status, a redirect to another scheme, or a time-out.
long FetchLastVersionText(const UpdateCheckConfig& config, std::string* text);

// A version text as this program accepts it: digits and dots only, at least three dot-separated
// parts, each part a number that fits 32 bits (no blanks, signs or line breaks).
bool IsAcceptableVersionText(const std::string& text);

// What the check needs of the user and the browser (tests answer them).
struct UpdateCheckHooks {
    // Shows the offer; true when the user answers yes.
    std::function<bool(const wxString& message)> askUser;
    // Opens the download page.
    std::function<void(const std::string& url)> openBrowser;
};

// The whole check. builtInVersion is the numeric version of this program ("1.0.0");
// lastVersionProposed is the last version offered (updated when a new one is offered).
int RunUpdateCheck(const UpdateCheckConfig& config, const wxString& builtInVersion,
                   wxString* lastVersionProposed, const UpdateCheckHooks& hooks);

// The message the update command shows for a code ("" for codes 0 and 4), translated.
wxString UpdateCheckMessage(int code);
// The offer's text for a version, translated.
wxString UpdateOfferMessage(const wxString& version);
