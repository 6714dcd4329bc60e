// The theme file reader: a token reader over one open file at a time (blank-separated tokens,
// '#' comments to the end of the line) and the theme loader built on it; and its writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Result of every reading operation.
typedef std::uint8_t TokenResult;
constexpr TokenResult TOKEN_NONE = 0;   // no token here, not an integer, or no blank skipped
constexpr TokenResult TOKEN_OK = 1;     // a token (or a number) was read
constexpr TokenResult TOKEN_EOF = 255;  // end of file

// Blanks: white space and control characters (0x00..0x1F, 0x7F).
bool IsBlankChar(int c);

bool OpenTokenFile(const char* path);
bool CloseTokenFile();
bool IsTokenFileOpen();
TokenResult SkipTokenLine();
TokenResult SkipBlanks();
TokenResult SkipBlanksAndComments();
// On TOKEN_OK *token is a new zero-terminated buffer of exactly length + 1 bytes that the caller
// frees with delete[].
TokenResult ReadToken(char** token, std::size_t* length = nullptr);
// An optional '-' (only when more characters follow) and ASCII digits only; the value wraps
// modulo 2^32.
bool ParseInteger(const char* text, std::size_t length, int* value);
TokenResult ReadInteger(int* value);

// Reads the theme file: "THEME <name>" selects a built-in theme, "<KEY> r g b" sets a colour.
// False when the path is null or the file cannot be opened; true otherwise, whatever it holds.
bool LoadThemeFile(const char* path);
bool IsThemeKeyChar(int c);
TokenResult ReadThemeName();
TokenResult ReadThemeColor(const char* keyName);

// Writes `text` as the theme file at `path` (UTF-8), or after what the file holds when `append`
// is set (a missing file counts as empty). The file is replaced whole (WriteWholeFile): a failed
// write, on a full disk too, leaves it as it was. False when it was not written, also when
// something else than a regular file has the name.
bool WriteThemeText(const std::string& path, const std::string& text, bool append);
