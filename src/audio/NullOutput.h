#pragma once

#include "audio/AudioOutput.h"

#include <atomic>
#include <memory>
#include <thread>

// No sound device: a thread that renders and drops blocks at real-time pace, so that movies
// advance, end and report as they would on a device.
class NullOutput final : public AudioOutput {
public:
    explicit NullOutput(int rate);
    ~NullOutput() override;  // stops and joins the thread
    NullOutput(const NullOutput&) = delete;
    NullOutput& operator=(const NullOutput&) = delete;

    int sampleRate() const override { return m_rate; }
    QString description() const override;
    bool isDevice() const override { return false; }
    void start(Mixer* mixer) override;

private:
    void run(Mixer* mixer);

    const int m_rate;
    std::unique_ptr<float[]> m_block;
    long long m_blockFrames;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};
