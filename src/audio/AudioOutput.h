#pragma once

#include <QString>

class Mixer;

// Where real-time playback goes: a sound device, or nowhere at real-time pace. An output calls
// Mixer::render from its own audio thread between start() and its destruction.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual int sampleRate() const = 0;
    virtual QString description() const = 0;
    virtual bool isDevice() const = 0;  // false for the null output
    virtual void start(Mixer* mixer) = 0;
    virtual bool isLost() const { return false; }
};
