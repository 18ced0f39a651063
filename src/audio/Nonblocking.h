#pragma once

// VELLISCA_NONBLOCKING marks a function that may run on the audio thread (the output callback,
// or the thread that renders offline). Such a function never takes a lock, allocates or frees
// memory, logs, touches a file, calls FFmpeg or emits a Qt signal; it only reads and writes
// memory that was prepared for it and atomics. It may call only other VELLISCA_NONBLOCKING
// functions. The mark is for readers and reviewers: it expands to nothing.
#define VELLISCA_NONBLOCKING
