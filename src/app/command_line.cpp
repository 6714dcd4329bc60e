/*
 * Turns the raw argument bytes into a file, a frame and an effect, and builds the argument list
 * that the same parser reads back after a restart. KeepRawCommandLine stores main's pointers in
 * two globals, and CommandLineMediaFile later parses them through MediaFileFromArguments.
 * SequenceLength is the one UTF-8 scanner: IsValidUtf8 and PrintableName both walk a string with
 * it, so they agree on which bytes are bad.
 */
#include "app/command_line.h"

#include <cstdio>
#include <string>

#include <wx/intl.h>

namespace {

int g_argc = 0;
char** g_argv = nullptr;

// The length of the valid UTF-8 sequence at text[i], 0 when there is none.
size_t SequenceLength(const std::string& text, size_t i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) return 1;
    size_t length;
    unsigned int value;
    // C0 and C1 are left out because they could only start overlong forms, so the two-byte case
    // needs no range check further down.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        value = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        value = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        value = c & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        // E2 82 AC goes from 0x2 to 0x82 to 0x20AC, which passes the three-byte checks below.
        value = (value << 6) | (next & 0x3F);
    }
    if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
        (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

bool IsValidUtf8(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = SequenceLength(bytes, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

wxString PrintableName(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = SequenceLength(bytes, i);
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Control characters and DEL are escaped too, although they are valid, so a newline in a
        // name shows as \x0A. After a bad byte the scan moves on by one, giving the next byte its
        // own chance to start a sequence.
        if (n == 0 || (n == 1 && (c < 0x20 || c == 0x7F))) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
            i += 1;
        } else {
            out.append(bytes, i, n);
            i += n;
        }
    }
    return wxString::FromUTF8(out);
}

const char* const kFrameOption = "--frame";
const char* const kEffectOption = "--effect";

namespace {

// A frame number: decimal digits only, at most 2^31 - 1.
bool ParseFrameNumber(const char* text, int* frame) {
    long long value = 0;
    if (!text || !*text) return false;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
        // Testing after each digit stops a long string before value can overflow; *frame is
        // written only on success.
        if (value > 0x7FFFFFFF) return false;
    }
    *frame = static_cast<int>(value);
    return true;
}

}  // namespace

std::vector<std::string> RestartArguments(const wxString& mediaPath, int frame, int effect) {
    std::vector<std::string> arguments;
    // The effect goes first because MediaFileFromArguments looks for it only at argv[1]: frame 41
    // with effect 1 gives --effect 1 --frame 41 and the path.
    if (effect >= 1 && effect <= 2) arguments = {kEffectOption, std::to_string(effect)};
    if (mediaPath.empty()) return arguments;
    const std::string path = mediaPath.utf8_string();
    if (frame > 0) arguments.insert(arguments.end(), {kFrameOption, std::to_string(frame)});
    arguments.push_back(path);
    return arguments;
}

CommandLineFile MediaFileFromArguments(int argc, const char* const* argv) {
    CommandLineFile file;
    if (!argv) return file;
    // The effect option first: then the rest is read as a command line of its own.
    int first = 1, effect = 0;
    if (argc >= 3 && argv[1] && std::string(argv[1]) == kEffectOption && ParseFrameNumber(argv[2], &effect) &&
        effect <= 2)
        first = 3;
    const int rest = argc - first;
    const char* named = nullptr;
    if (rest == 1) {
        named = argv[first];
    } else if (rest == 3 && argv[first] && std::string(argv[first]) == kFrameOption &&
               ParseFrameNumber(argv[first + 1], &file.frame)) {
        named = argv[first + 2];
    }
    // For --effect 1 --frame 41 a.mp4, argc is 6, first is 3 and rest is 3. The effect counts only
    // when what follows it is empty or names a file.
    if (first == 3 && (rest == 0 || named)) file.effect = effect;
    if (!named) {
        file.frame = 0;
        return file;
    }
    const std::string name = named;
    if (IsValidUtf8(name)) {
        file.path = wxString::FromUTF8(name);
        return file;
    }
    file.frame = 0;
    file.unreadable = true;
    file.message = _("A file name on the command line is not valid UTF-8 and cannot be opened.") + "\n" +
                   PrintableName(name);
    return file;
}

void KeepRawCommandLine(int argc, char** argv) {
    g_argc = argc;
    g_argv = argv;
}

CommandLineFile CommandLineMediaFile(const wxString& toolkitName) {
    if (!g_argv) {
        CommandLineFile file;
        file.path = toolkitName;
        return file;
    }
    return MediaFileFromArguments(g_argc, g_argv);
}
