// Small helpers of the decoder benchmarks: clips made with ffmpeg, clocks, child processes.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace codecbench {

double NowSeconds();
// A program and its arguments, run directly (never through a shell).
using Command = std::vector<std::string>;
// Runs the command with its output discarded; true when it exited with 0.
bool Run(const Command& command);
// Runs the command and keeps its standard output in *output (its errors discarded); true when it
// exited with 0.
bool RunOutput(const Command& command, std::string* output);
// The command as one line, for the report.
std::string Describe(const Command& command);
// The value of "--name N" on the command line (at least 1), else `fallback`.
int OptionValue(int argc, char** argv, const char* name, int fallback);
// A fresh temporary folder (removed by RemoveFolder).
std::string MakeTempFolder();
void RemoveFolder(const std::string& path);
// Makes an H.264 clip of ffmpeg's test source: size "WxH", seconds at 25 fps, GOP 50 with B-frames.
bool MakeH264Clip(const std::string& path, const std::string& size, int seconds);
// MakeH264Clip into a fresh temporary folder (*dir, for RemoveFolder): the clip's path, or empty
// when it could not be made (said on stderr; nothing is left behind).
std::string MakeClipInTempFolder(const std::string& name, const std::string& size, int seconds, std::string* dir);

}  // namespace codecbench
