/*
 * Reads the theme file as blank-separated tokens, with # starting a comment, and writes it back
 * whole. LoadThemeFile opens the file, takes a key token, lets ReadThemeName or ReadThemeColor
 * consume its arguments, and applies each entry at once to the current theme. The readers share
 * g_tokenFile, so one file can be read at a time, and OpenTokenFile has to come first. TOKEN_EOF
 * ends the loading, while TOKEN_NONE marks an entry that was not applied and lets it go on.
 */
#include "controls/theme_file.h"

#include "controls/theme.h"
#include "platform/regular_files.h"
#include "platform/whole_file_write.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
FILE* g_tokenFile = nullptr;
// A theme file is a few hundred bytes; what lies beyond this is not read.
constexpr std::size_t kMaxThemeFileSize = 1 << 20;
}

bool IsBlankChar(int c) {
    // EOF (-1) masked to a byte is 255 and not blank, so callers test for EOF before they call
    // this.
    c &= 0xFF;
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c < 0x20 || c == 0x7F;
}

bool OpenTokenFile(const char* path) {
    if (!path) return false;
    if (g_tokenFile && !CloseTokenFile()) return false;
    // A copy of the first bytes of a regular file: a FIFO or a link to a device is not read.
    g_tokenFile = OpenRegularFileCopy(path, kMaxThemeFileSize);
    return g_tokenFile != nullptr;
}

bool CloseTokenFile() {
    if (!g_tokenFile) return false;
    bool ok = std::fclose(g_tokenFile) == 0;
    // Cleared even when fclose fails, because the stream may not be used again afterwards.
    g_tokenFile = nullptr;
    return ok;
}

bool IsTokenFileOpen() { return g_tokenFile != nullptr; }

TokenResult SkipTokenLine() {
    if (!g_tokenFile) return TOKEN_EOF;
    for (;;) {
        int c = std::fgetc(g_tokenFile);
        if (c == EOF) return TOKEN_EOF;
        if (c == '\n') return TOKEN_OK;
    }
}

TokenResult SkipBlanks() {
    if (!g_tokenFile) return TOKEN_EOF;
    bool skipped = false;
    for (;;) {
        int c = std::fgetc(g_tokenFile);
        if (c == EOF) return TOKEN_EOF;
        if (!IsBlankChar(c)) {
            std::ungetc(c, g_tokenFile);
            return skipped ? TOKEN_OK : TOKEN_NONE;
        }
        skipped = true;
    }
}

TokenResult SkipBlanksAndComments() {
    for (;;) {
        TokenResult r = SkipBlanks();
        if (r == TOKEN_EOF) return r;
        int c = std::fgetc(g_tokenFile);
        if (c == EOF) return TOKEN_EOF;
        if (c != '#') {
            std::ungetc(c, g_tokenFile);
            return r;
        }
        if (SkipTokenLine() == TOKEN_EOF) return TOKEN_EOF;
    }
}

TokenResult ReadToken(char** token, std::size_t* length) {
    if (SkipBlanks() == TOKEN_EOF) return TOKEN_EOF;
    int c = std::fgetc(g_tokenFile);
    while (c == '#') {
        if (SkipTokenLine() == TOKEN_EOF) return TOKEN_EOF;
        if (SkipBlanks() == TOKEN_EOF) return TOKEN_EOF;
        c = std::fgetc(g_tokenFile);
    }
    std::string run;
    // A # ends a token without a blank: "Red#x" gives "Red", and the # pushed back below starts a
    // comment at the next read.
    while (c != EOF && c != '#' && !IsBlankChar(c)) {
        run.push_back(static_cast<char>(c));
        c = std::fgetc(g_tokenFile);
    }
    if (c != EOF) std::ungetc(c, g_tokenFile);
    if (run.empty()) return c == EOF ? TOKEN_EOF : TOKEN_NONE;
    // The caller frees this with delete[]; on any result but TOKEN_OK *token is not set.
    char* buffer = new char[run.size() + 1];
    std::memcpy(buffer, run.data(), run.size());
    buffer[run.size()] = '\0';
    *token = buffer;
    if (length) *length = run.size();
    return TOKEN_OK;
}

bool ParseInteger(const char* text, std::size_t length, int* value) {
    if (!text || length == 0) return false;
    std::size_t i = 0;
    bool negative = false;
    // A lone minus sign is left to the loop, which rejects it as a non-digit.
    if (text[0] == '-' && length > 1) {
        negative = true;
        i = 1;
    }
    // Unsigned, so a long number wraps without undefined behaviour: 4294967297 gives 1. For -12
    // the loop yields 12, and 0 - 12 becomes the bit pattern of -12.
    std::uint32_t v = 0;
    for (; i < length; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        v = v * 10u + static_cast<std::uint32_t>(c - '0');
    }
    if (negative) v = 0u - v;
    *value = static_cast<int>(v);
    return true;
}

TokenResult ReadInteger(int* value) {
    char* token = nullptr;
    std::size_t length = 0;
    TokenResult r = ReadToken(&token, &length);
    if (r != TOKEN_OK) return r;
    bool ok = ParseInteger(token, length, value);
    delete[] token;
    return ok ? TOKEN_OK : TOKEN_NONE;
}

bool IsThemeKeyChar(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

TokenResult ReadThemeName() {
    char* name = nullptr;
    TokenResult r = ReadToken(&name);
    if (r != TOKEN_OK) return r;
    bool selected = SelectTheme(name);
    delete[] name;
    return selected ? TOKEN_OK : TOKEN_NONE;
}

TokenResult ReadThemeColor(const char* keyName) {
    int rgb[3] = {0, 0, 0};
    for (int& channel : rgb) {
        // No colour is set until all three numbers are read. With "1 x 3" the x is consumed and
        // ends the entry, and LoadThemeFile then passes over the 3 as a stray token.
        TokenResult r = ReadInteger(&channel);
        if (r != TOKEN_OK) return r;
    }
    return SetThemeColor(keyName, rgb[0], rgb[1], rgb[2]) ? TOKEN_OK : TOKEN_NONE;
}

bool LoadThemeFile(const char* path) {
    if (!path) return false;
    if (!OpenTokenFile(path)) return false;
    for (;;) {
        char* token = nullptr;
        TokenResult r = ReadToken(&token);
        if (r == TOKEN_EOF) break;
        if (r != TOKEN_OK) continue;
        TokenResult entry = TOKEN_OK;
        // Has to come before the key test, which the T of THEME would pass too.
        if (std::strcmp(token, "THEME") == 0) {
            entry = ReadThemeName();
        } else if (IsThemeKeyChar(static_cast<unsigned char>(token[0]))) {
            entry = ReadThemeColor(token);
        }
        delete[] token;
        if (entry == TOKEN_EOF) break;
    }
    CloseTokenFile();
    return true;
}

bool WriteThemeText(const std::string& path, const std::string& text, bool append) {
    if (path.empty()) return false;
    std::string whole;
    if (append) {
        // Appending reads the old content and rewrites it with the new text behind it, so the file
        // is still replaced in one step.
        const RegularFileRead read = ReadRegularFile(path, kMaxThemeFileSize, &whole);
        if (read == RegularFileRead::NotRegular) return false;
    }
    return WriteWholeFile(path, whole + text).ok();
}
