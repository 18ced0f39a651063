#pragma once

// What the benchmark programs share: their inputs (made by bench/run), clocks, memory figures
// and the one output format, "name: value unit".

#include "platform/FileRef.h"

#include <QString>
#include <QStringList>

namespace bench {

// The item at `path`, or an empty ref when there is none.
FileRef refOf(const QString& path);

// The folder bench/run fills with inputs ($VELLISCA_BENCH_INPUTS); exits when it is not set.
QString inputsFolder();
// The sorted files of one kind of input ("mp3", "wav"), at least `count` of them (exits if not).
QStringList inputs(const QString& kind, int count);

double wallSeconds();
double threadCpuSeconds();
double residentMegabytes();
double peakResidentMegabytes();

// A 16-bit WAV file of a sawtooth: sample i is (i x step) mod 2 x amplitude, minus amplitude,
// the same on every channel.
bool writeSawtoothWav(const QString& path, int rate, int channels, int frames, int step, int amplitude);

// Prints one figure line.
void figure(const char* name, double value, const char* unit);

// Runs a program to its end; false when it could not run or failed.
bool runProgram(const QString& program, const QStringList& arguments);

}  // namespace bench
