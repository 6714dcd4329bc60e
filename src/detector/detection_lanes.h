// How many face detections run at once: from the cores the process may use and the measured time
// of one detection, never a count fixed for one machine. Playback keeps as many detections in
// flight as the clip's rate needs; the export as many as the cores allow beside its own threads.
// Plain functions of their arguments, so that every machine's answer can be tested on any machine.
#pragma once

// The cores this process may run on: its affinity mask (so that taskset and a container's
// cpuset count), at least 1.
int UsableCores();

// The most detections at once the detector makes sessions for. Each lane holds a session of the
// model, a frame and a masker (about 30 MiB at 1080p, see DetectionLaneBytes): beyond this the
// memory grows and no machine detects faster, as the frames are fetched and rendered one at a time.
constexpr int kMostDetectionLanes = 16;

// The lanes playback keeps for a clip of `framesPerSecond` when one detection takes
// `detectionSeconds` on one thread alone: L detections in flight show L frames per detection time,
// so L >= rate x time, with half as much again, because a detection beside others takes longer
// than alone (shared caches and memory) and a frame's time varies with its content. A lane in
// flight that is not needed costs memory only: the worker detects no frame before its turn comes
// at the clip's pace. At least 2 (the frame prepared and the one after it), at most one core fewer
// than usable (the decoding and the painting threads) and kMostDetectionLanes. An unknown rate or
// time (0 or below) counts as needing two.
int PlaybackDetectionLanes(double framesPerSecond, double detectionSeconds, int cores);

// The threads an export renders its frames on (the effect and the conversion for the encoder):
// one for each five usable cores, to the nearest, at least one. A frame's render and conversion
// take about a fifth of the processor time its detection and its encoding take together, so the
// renders keep up with the lanes and the encoder on the same cores (cut down to a whole five, the
// one render thread of eight cores held the export below the pace of its lanes).
int ExportRenderThreads(int cores);

// The lanes of an export: one per usable core beside the thread that fetches the frames, the
// writer that hands them to the encoder and the render threads (the encoder's threads take their
// share of the same cores when the lanes wait for them); at least 2, at most kMostDetectionLanes.
int ExportDetectionLanes(int cores);

// The memory one lane holds for frames of width x height: the session's share (measured: the
// model's weights and the runtime's arena for one inference at the 640 x 640 input), the network
// input (letterboxed picture and its float blob), the masker's face mask, and the frame the lane
// detects on held with its mask (RGB, and one byte a pixel).
long long DetectionLaneBytes(int width, int height);
