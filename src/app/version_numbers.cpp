/*
 * Splits a version text at its dots, parses three parts as 32-bit numbers and orders two versions
 * by them. The public comparisons rest on Order, which does not report bad input, so
 * IsValidVersion has to be asked first. A display version such as "1.0.0.beta6" fails that test,
 * and NumericVersion cuts it down to a form that passes.
 */
#include "app/version_numbers.h"

#include <cerrno>
#include <climits>
#include <cwchar>

namespace {

struct VersionParts {
    wxString major, middle, last;
};

VersionParts Split(const wxString& text) {
    VersionParts parts;
    int first = text.Find('.');
    parts.major = first == wxNOT_FOUND ? text : text.Left(first);
    wxString afterFirst = first == wxNOT_FOUND ? wxString() : text.Mid(first + 1);
    int second = afterFirst.Find('.');
    parts.middle = second == wxNOT_FOUND ? afterFirst : afterFirst.Left(second);
    int lastDot = text.Find('.', true);
    parts.last = lastDot == wxNOT_FOUND ? text : text.Mid(lastDot + 1);
    return parts;
}

// The runtime's wide-string conversion, accepted only when digits were read, the whole part was
// used and the value fits 32 bits.
bool ParsePart(const wxString& part, int* value) {
    std::wstring wide = part.ToStdWstring();
    const wchar_t* begin = wide.c_str();
    wchar_t* end = nullptr;
    // wcstoll sets errno on overflow but does not clear it on success, so an older ERANGE would
    // reject a good part.
    errno = 0;
    long long v = std::wcstoll(begin, &end, 10);
    if (end == begin || *end != L'\0' || errno == ERANGE) return false;
    // wcstoll skips white space and a sign: make sure a digit was really read.
    bool digit = false;
    for (const wchar_t* p = begin; p < end; ++p)
        if (*p >= L'0' && *p <= L'9') digit = true;
    if (!digit || v < INT_MIN || v > INT_MAX) return false;
    *value = static_cast<int>(v);
    return true;
}

bool Parse(const wxString& text, int out[3]) {
    VersionParts parts = Split(text);
    return ParsePart(parts.major, &out[0]) && ParsePart(parts.middle, &out[1]) && ParsePart(parts.last, &out[2]);
}

// -1, 0 or 1 as a is older, equal or newer. Invalid parts count as 0.
int Order(const wxString& a, const wxString& b) {
    // Parse stops at the first bad part and writes nothing for it or the parts after it, so these
    // zeros stand: "1.x.3" is ordered as 1.0.0.
    int pa[3] = {0, 0, 0}, pb[3] = {0, 0, 0};
    Parse(a, pa);
    Parse(b, pb);
    // The first part that differs decides, by number: 1.10.0 is newer than 1.9.5 because 10 > 9,
    // though as text it would sort lower.
    for (int i = 0; i < 3; ++i) {
        if (pa[i] > pb[i]) return 1;
        if (pa[i] < pb[i]) return -1;
    }
    return 0;
}

}  // namespace

bool IsValidVersion(const wxString& text) {
    int parts[3];
    return Parse(text, parts);
}

bool CompareVersions(const wxString& a, const wxString& b) { return Order(a, b) > 0; }
bool CompareVersionsOrEqual(const wxString& a, const wxString& b) { return Order(a, b) >= 0; }
bool IsOlderVersion(const wxString& a, const wxString& b) { return !CompareVersionsOrEqual(a, b); }
bool IsNotNewerVersion(const wxString& a, const wxString& b) { return !CompareVersions(a, b); }

wxString NumericVersion(const wxString& displayVersion) {
    wxString result;
    wxString rest = displayVersion;
    while (!rest.empty()) {
        wxString part = rest.BeforeFirst('.');
        bool digits = !part.empty();
        for (wxUniChar c : part)
            if (c < '0' || c > '9') digits = false;
        // An empty or non-digit part ends the result: "1.0.0.beta6" stops here with "1.0.0", and
        // "beta" gives an empty text.
        if (!digits) break;
        if (!result.empty()) result += '.';
        result += part;
        if (rest.Find('.') == wxNOT_FOUND) break;
        rest = rest.AfterFirst('.');
    }
    return result;
}

wxString TrimVersionText(const wxString& fetched) {
    wxString text = fetched;
    text.Trim(true).Trim(false);
    return text;
}
