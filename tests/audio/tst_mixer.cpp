// The mixer on its own, fed from memory: its kernels against plain loops, the gain ramp, the
// limiter, streamed voices that underrun or end early, and the lock-free queue and ring under
// two threads.

#include "audio/FrameRing.h"
#include "audio/MixKernels.h"
#include "audio/Mixer.h"
#include "audio/PeakLimiter.h"
#include "audio/SpscQueue.h"
#include "audio/StreamFiller.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace {

// Left counts up by `scale` a frame and right is its negative, so a shifted frame, a swapped
// channel or a repeated block shows in the values. With the default scale, frame 300 holds
// 300/65536 and -300/65536, and both are exact in a float.
std::vector<float> ramp(qint64 frames, float scale = 1.0f / 65536.0f)
{
    std::vector<float> out(size_t(frames) * 2);
    for (qint64 i = 0; i < frames; ++i) {
        out[size_t(2 * i)] = float(i) * scale;
        out[size_t(2 * i + 1)] = -float(i) * scale;
    }
    return out;
}

// The source only points into `frames`, so the vector must outlive it and must not be resized
// meanwhile. A `length` beyond the frames held describes a sound whose rest has to come from a
// stream.
MixSource sourceOf(const std::vector<float>& frames, qint64 length = -1)
{
    MixSource source;
    source.frames = frames.data();
    source.decodedFrames = qint64(frames.size() / 2);
    source.length = length < 0 ? source.decodedFrames : length;
    return source;
}

constexpr qint32 kGlideFrames = 480;

// Every command goes to voice 0. Callers pass rising sequence numbers and fill in the source,
// stream or glide length themselves where the type needs one.
MixCommand command(MixCommand::Type type, quint64 seq, float gain = 0.0f)
{
    MixCommand c;
    c.type = type;
    c.voice = 0;
    c.seq = seq;
    c.gain = gain;
    return c;
}

std::vector<float> renderMixer(Mixer& mixer, qint64 frames)
{
    std::vector<float> out(size_t(frames) * 2);
    mixer.render(out.data(), frames);
    return out;
}

}  // namespace

class TestMixer final : public QObject {
    Q_OBJECT

private slots:
    void kernelsMatchPlainLoops_data();
    void kernelsMatchPlainLoops();
    void limiterPassesQuietSoundUntouched();
    void limiterHoldsTheCeiling();
    void limiterKeepsALoudSineClean_data();
    void limiterKeepsALoudSineClean();
    void sanitize();
    void rampDoesNotDependOnBlocks();
    void streamUnderrunPlaysSilenceAndStaysInStep();
    void streamThatEndsEarlyEndsTheVoice();
    void reportsAreWholeWhileRendering();
    void queueUnderTwoThreads();
    void idleDecoderThreadsSleep();
    void ringUnderTwoThreads();
};

void TestMixer::kernelsMatchPlainLoops_data()
{
    QTest::addColumn<int>("frames");
    // Empty and single-frame runs, then lengths just below, at and above powers of two, so that
    // vector loops end with different numbers of leftover frames.
    for (int frames : {0, 1, 2, 3, 5, 7, 8, 15, 16, 17, 31, 63, 64, 65, 127, 1021})
        QTest::addRow("%d", frames) << frames;
}

void TestMixer::kernelsMatchPlainLoops()
{
    QFETCH(int, frames);
    // Three spare frames let the largest offset still read `frames` whole frames from the input.
    const std::vector<float> in = ramp(frames + 3, 0.001f);
    for (int offset : {0, 1, 3}) {
        // Unaligned starts too: the vector loops must handle their heads and tails.
        std::vector<float> out(size_t(frames) * 2 + 8, 0.25f);
        // The whole buffers are compared, including the 0.25 filling before the offset and after
        // the last frame, so a kernel that writes outside its range fails too.
        std::vector<float> expected = out;
        mixkernels::addScaled(out.data() + offset * 2, in.data() + offset * 2, frames, 0.7f);
        for (int i = 0; i < frames * 2; ++i)
            expected[size_t(offset * 2 + i)] += in[size_t(offset * 2 + i)] * 0.7f;
        // Exact equality: the kernel has to round each product and sum as the plain loop does, and
        // a result off by its last bit fails.
        QVERIFY(out == expected);

        // This adds on top of the first kernel's result, which `expected` holds as well. The 17 is
        // the number of ramp steps already taken, so the first frame here uses step 18, as the `+
        // 1` in the loop below shows.
        mixkernels::addRamp(out.data() + offset * 2, in.data() + offset * 2, frames, 0.2f, 0.6f, 1.0f / 480.0f, 17);
        for (int f = 0; f < frames; ++f) {
            const float g = mixkernels::rampGain(0.2f, 0.6f, 1.0f / 480.0f, 17 + f + 1);
            expected[size_t(offset * 2 + 2 * f)] += in[size_t(offset * 2 + 2 * f)] * g;
            expected[size_t(offset * 2 + 2 * f + 1)] += in[size_t(offset * 2 + 2 * f + 1)] * g;
        }
        QVERIFY(out == expected);
    }
}

namespace {

// Runs `in` through a fresh limiter in blocks of the given sizes, round and round.
std::vector<float> limited(const std::vector<float>& in, const std::vector<qint64>& blocks)
{
    // One limiter serves all the blocks, because its delayed samples and its gain must carry over
    // from one block to the next.
    PeakLimiter limiter(48000);
    std::vector<float> out = in;
    qint64 done = 0;
    const qint64 frames = qint64(in.size() / 2);
    for (size_t b = 0; done < frames; ++b) {
        // The last block is cut to what is left: 192000 frames in blocks of 4096 give 46 full
        // blocks and one of 3584. The list must not be empty, and its sizes must be positive for
        // the loop to advance.
        const qint64 count = std::min(blocks[b % blocks.size()], frames - done);
        limiter.process(out.data() + done * 2, count);
        done += count;
    }
    // The output is as long as the input, so the limiter's delay puts silence at the front and the
    // input's last frames stay inside it.
    return out;
}

// The same sine in both channels at 48 kHz. The phase is computed from the frame number in double
// precision, so no error builds up over long signals.
std::vector<float> sine(qint64 frames, double frequency, double amplitude)
{
    std::vector<float> out(size_t(frames) * 2);
    for (qint64 i = 0; i < frames; ++i)
        out[size_t(2 * i)] = out[size_t(2 * i + 1)] = float(amplitude * std::sin(2.0 * M_PI * frequency * double(i) / 48000.0));
    return out;
}

// Everything but a sine of `frequency` (fitted in amplitude and phase), relative to it, in
// the left channel from frame `from` on: total harmonic distortion plus noise.
double distortion(const std::vector<float>& stereo, qint64 from, double frequency)
{
    // Sums for a least-squares fit of y = a sin(w) + b cos(w). Fitting both parts finds any phase,
    // so the limiter's delay does not count as distortion.
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    const qint64 frames = qint64(stereo.size() / 2);
    for (qint64 i = from; i < frames; ++i) {
        const double w = 2.0 * M_PI * frequency * double(i) / 48000.0;
        const double s = std::sin(w), c = std::cos(w), y = stereo[size_t(2 * i)];
        ss += s * s; sc += s * c; cc += c * c; ys += y * s; yc += y * c;
    }
    // The two normal equations are solved by Cramer's rule. The determinant must not be zero,
    // which rules out an empty range and a frequency of 0, where every sine is zero.
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    double signal = 0, rest = 0;
    for (qint64 i = from; i < frames; ++i) {
        const double w = 2.0 * M_PI * frequency * double(i) / 48000.0;
        const double fit = a * std::sin(w) + b * std::cos(w);
        signal += fit * fit;
        rest += (stereo[size_t(2 * i)] - fit) * (stereo[size_t(2 * i)] - fit);
    }
    // The root of a power ratio is an amplitude ratio: 0.001 means 0.1 percent.
    return std::sqrt(rest / signal);
}

}  // namespace

void TestMixer::limiterPassesQuietSoundUntouched()
{
    // Noise just below the ceiling: delayed by the look-ahead, otherwise bit for bit.
    std::vector<float> in(96000 * 2);
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    quint32 state = 12345;
    for (float& s : in) {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly. They map to 0 up to just under 1, then to -1 up
        // to just under 1, before the scaling.
        s = (float(state >> 8) / float(1u << 24) * 2.0f - 1.0f) * 0.988f;
    }
    const std::vector<float> out = limited(in, {1, 333, 4096, 7, 1024});
    const PeakLimiter reference(48000);
    // Counted in samples, two for each frame: 240 frames are 480 floats.
    const size_t latency = size_t(reference.latencyFrames()) * 2;
    QCOMPARE(reference.latencyFrames(), 240);
    QVERIFY(std::all_of(out.begin(), out.begin() + qsizetype(latency), [](float s) { return s == 0.0f; }));
    // Output from the delay onward is matched with the input from its start. The input's last 240
    // frames have not come out yet and are not compared.
    QVERIFY(std::equal(out.begin() + qsizetype(latency), out.end(), in.begin()));
}

void TestMixer::limiterHoldsTheCeiling()
{
    // Bursts far above full scale between quiet stretches, and a single-sample spike.
    std::vector<float> in = sine(192000, 440.0, 0.2);
    // Only the left channel is raised, to a peak of about 8, while the spike below sits in the
    // right one. Each channel must therefore be able to trigger the limiter by itself.
    for (qint64 i = 10000; i < 20000; ++i)
        in[size_t(2 * i)] *= 40.0f;
    in[size_t(2 * 50000 + 1)] = 8.0f;
    const std::vector<float> one = limited(in, {4096});
    const std::vector<float> cut = limited(in, {1, 7, 1021, 64, 333});
    // Cutting the same input differently must not change a single bit, so the gain may depend on
    // the samples alone and not on where a block ends.
    QVERIFY(one == cut);
    float loudest = 0.0f;
    for (float s : one)
        loudest = std::max(loudest, std::fabs(s));
    QVERIFY2(loudest <= PeakLimiter::kCeiling, qPrintable(QString::number(loudest, 'g', 9)));
    // The upper bound alone would also pass for silence or for far too much reduction. This one
    // makes sure the limiter still uses the room below the ceiling.
    QVERIFY(loudest > 0.98f);
    // Long after the spike (a dozen release times), the gain is back at 1 and the sine passes
    // unchanged.
    const qint64 latency = PeakLimiter(48000).latencyFrames();
    for (qint64 i = 168000; i < 192000; ++i)
        QCOMPARE(one[size_t(2 * i)], in[size_t(2 * (i - latency))]);
}

void TestMixer::limiterKeepsALoudSineClean_data()
{
    QTest::addColumn<double>("frequency");
    QTest::newRow("50 Hz") << 50.0;
    QTest::newRow("440 Hz") << 440.0;
    QTest::newRow("5 kHz") << 5000.0;
}

void TestMixer::limiterKeepsALoudSineClean()
{
    QFETCH(double, frequency);
    const std::vector<float> out = limited(sine(96000, frequency, 0.99), {1024});
    float loudest = 0.0f;
    for (float s : out)
        loudest = std::max(loudest, std::fabs(s));
    QVERIFY(loudest <= PeakLimiter::kCeiling);
    // Measuring starts half a second in, so that the delay and the limiter's first reaction to the
    // sine are left out.
    const double thd = distortion(out, 24000, frequency);
    qInfo("distortion of a 0.99 sine at %g Hz: %.5f %%", frequency, thd * 100.0);
    // The limit is a ratio and equals 0.1 percent, while the message above prints percent.
    QVERIFY2(thd < 0.001, qPrintable(QString::number(thd)));
}

void TestMixer::sanitize()
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each offset puts the special values at other places in a vector and changes the total from
    // 13 to 16 samples, so they meet both the wide loop and its tail.
    for (int offset = 0; offset < 4; ++offset) {
        std::vector<float> samples{0.5f, -0.25f, nan, inf, -inf, 1e30f, -1e30f, 7.5f, -8.5f, 0.0f, -nan, 3.0f, 1e-30f};
        // NaN of either sign becomes 0, and infinities and large values are clamped to 8 or -8.
        // What lies within, such as 7.5 or the tiny 1e-30, must stay as it is.
        const std::vector<float> expected{0.5f, -0.25f, 0.0f, 8.0f, -8.0f, 8.0f, -8.0f, 7.5f, -8.0f, 0.0f, 0.0f, 3.0f, 1e-30f};
        samples.insert(samples.begin(), size_t(offset), 0.125f);
        mixkernels::sanitize(samples.data(), qint64(samples.size()));
        for (size_t i = 0; i < expected.size(); ++i)
            QCOMPARE(samples[size_t(offset) + i], expected[i]);
    }
}

void TestMixer::rampDoesNotDependOnBlocks()
{
    const std::vector<float> frames = ramp(20000);
    const MixSource source = sourceOf(frames);
    std::vector<float> outputs[2];
    for (int run = 0; run < 2; ++run) {
        Mixer mixer(48000, false);
        mixer.post([&] {
            MixCommand c = command(MixCommand::Attach, 1, 1.0f);
            // The command carries a pointer, so `source` and the samples behind it are declared
            // outside the loop and outlive both mixers.
            c.source = &source;
            return c;
        }());
        mixer.post(command(MixCommand::Play, 2));
        std::vector<float>& out = outputs[run];
        qint64 done = 0;
        int block = 0;
        const qint64 sizes[] = {1, 13, 480, 7, 1024, 3};
        while (done < 20000) {
            // This is met exactly once in each run, because the block size below is cut so that a
            // block ends at frame 2000.
            if (done == 2000) {  // both runs stop there: the change lands on the same frame
                MixCommand glide = command(MixCommand::SetGain, 3, 0.25f);
                glide.frames = kGlideFrames;
                mixer.post(glide);
            }
            const qint64 size = run == 0 ? 1000 : sizes[block++ % 6];
            // In the second run the sizes add up to 1528 after one round and to 1542 after two
            // more blocks. The next block of 480 is then cut to 458, which ends at 2000.
            const qint64 count = std::min({size, 20000 - done, done < 2000 ? 2000 - done : size});
            const std::vector<float> part = renderMixer(mixer, count);
            out.insert(out.end(), part.begin(), part.end());
            done += count;
        }
    }
    QVERIFY(outputs[0] == outputs[1]);
    // The gain glides from 1 to 0.25 over the ramp, frame by frame.
    const qint32 steps = kGlideFrames;
    // The first frame after the change already has step 1, so the target is reached at k = 479.
    // Ten further frames check that the gain stays there.
    for (qint32 k = 0; k < steps + 10; ++k) {
        const size_t i = size_t(2000 + k);
        const float g = k + 1 >= steps ? 0.25f : mixkernels::rampGain(1.0f, -0.75f, 1.0f / float(steps), k + 1);
        QCOMPARE(outputs[0][2 * i], frames[2 * i] * g);
    }
}

void TestMixer::streamUnderrunPlaysSilenceAndStaysInStep()
{
    // The voice holds 100 frames of beginning, the rest comes from a stream that is late.
    const std::vector<float> all = ramp(5000);
    const std::vector<float> beginning(all.begin(), all.begin() + 200);
    const MixSource source = sourceOf(beginning, 5000);
    // The 100 matches the length of the beginning: the first frame put into the ring is frame 100
    // of the sound.
    StreamFeed feed(1024, 100);
    Mixer mixer(48000, false);
    MixCommand attach = command(MixCommand::Attach, 1, 1.0f);
    attach.source = &source;
    mixer.post(attach);
    MixCommand stream = command(MixCommand::SetStream, 2);
    stream.stream = &feed;
    mixer.post(stream);
    mixer.post(command(MixCommand::Play, 3));

    // The first 100 frames come from memory and the other 200 are missing. They count as one
    // underrun, not one for each frame, and the position still moves on to 300.
    std::vector<float> out = renderMixer(mixer, 300);
    QVERIFY(std::equal(out.begin(), out.begin() + 200, all.begin()));
    QVERIFY(std::all_of(out.begin() + 200, out.end(), [](float s) { return s == 0.0f; }));
    QCOMPARE(mixer.report(0).underruns, quint32(1));
    QCOMPARE(mixer.report(0).position, qint64(300));
    QVERIFY(mixer.report(0).playing);

    // The stream catches up: frames whose time has passed are dropped, the rest play in step.
    float* first;
    float* second;
    qint64 firstFrames;
    qint64 secondFrames;
    feed.ring.writeSpans(&first, &firstFrames, &second, &secondFrames);
    // The copy below fills only the first span, so it needs room for all 900 frames. A failed
    // check leaves the test before anything is written past the span.
    QVERIFY(firstFrames >= 900);
    std::copy(all.begin() + 200, all.begin() + 200 + 900 * 2, first);
    feed.ring.commitWrite(900);
    // The ring now holds frames 100 to 999 while the voice stands at 300. Frames 100 to 299 are
    // dropped and 300 to 699 play, which start at float 600 of `all`.
    out = renderMixer(mixer, 400);
    QVERIFY(std::equal(out.begin(), out.end(), all.begin() + 600));
    QCOMPARE(mixer.report(0).underruns, quint32(1));
    QCOMPARE(mixer.report(0).position, qint64(700));
}

void TestMixer::streamThatEndsEarlyEndsTheVoice()
{
    const std::vector<float> all = ramp(5000);
    const std::vector<float> beginning(all.begin(), all.begin() + 200);
    const MixSource source = sourceOf(beginning, 5000);
    StreamFeed feed(1024, 100);
    float* first;
    float* second;
    qint64 firstFrames;
    qint64 secondFrames;
    feed.ring.writeSpans(&first, &firstFrames, &second, &secondFrames);
    std::copy(all.begin() + 200, all.begin() + 200 + 50 * 2, first);
    feed.ring.commitWrite(50);
    // The file gave out: 150 frames in all.
    feed.endFrame.store(150);
    // Set last, after the frames and the end position, so that whoever sees the flag finds both in
    // place.
    feed.ended.store(true);

    Mixer mixer(48000, false);
    MixCommand attach = command(MixCommand::Attach, 1, 1.0f);
    attach.source = &source;
    mixer.post(attach);
    MixCommand stream = command(MixCommand::SetStream, 2);
    stream.stream = &feed;
    mixer.post(stream);
    mixer.post(command(MixCommand::Play, 3));
    // The source claims 5000 frames, but the stream's end at 150 wins: 100 frames from memory, 50
    // from the ring, then silence.
    const std::vector<float> out = renderMixer(mixer, 1000);
    QVERIFY(std::equal(out.begin(), out.begin() + 300, all.begin()));
    QVERIFY(std::all_of(out.begin() + 300, out.end(), [](float s) { return s == 0.0f; }));
    const VoiceReport report = mixer.report(0);
    QVERIFY(report.done);
    QVERIFY(!report.playing);
    // The position stops at the true end and does not count the silence rendered after it.
    QCOMPARE(report.position, qint64(150));
    // Played again at its end, it stays done; rewound, it plays its beginning.
    mixer.post(command(MixCommand::Play, 4));
    // Applies the command without rendering, so the report can be checked with the position
    // unmoved.
    mixer.applyCommands();
    QVERIFY(!mixer.report(0).playing);
    QVERIFY(mixer.report(0).done);
    mixer.post(command(MixCommand::Rewind, 5));
    mixer.post(command(MixCommand::Play, 6));
    // These 50 frames lie within the 100 kept in memory, so the rewound voice plays without new
    // data in the ring.
    const std::vector<float> again = renderMixer(mixer, 50);
    QVERIFY(std::equal(again.begin(), again.end(), all.begin()));
    QVERIFY(mixer.report(0).playing);
    QVERIFY(!mixer.report(0).done);
}

void TestMixer::reportsAreWholeWhileRendering()
{
    // The audio thread renders and publishes without pause while this thread posts and reads;
    // no read may mix two publications.
    const std::vector<float> frames = ramp(1 << 22);
    const MixSource source = sourceOf(frames);
    Mixer mixer(48000, false);
    MixCommand attach = command(MixCommand::Attach, 1, 1.0f);
    attach.source = &source;
    mixer.post(attach);
    mixer.post(command(MixCommand::Play, 2));
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<float> block(64 * 2);
        while (!stop.load())
            mixer.render(block.data(), 64);
    });
    quint64 seq = 2;
    qint64 lastPosition = 0;
    quint64 lastSeq = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    // A failure is only noted here. QVERIFY would return from the test at once and destroy a
    // thread that has not been joined, which ends the program.
    bool ok = true;
    while (std::chrono::steady_clock::now() < deadline && ok) {
        // The number advances only when the mixer accepts the command, so `seq` is the highest one
        // posted and no report may show a higher one.
        if (mixer.post(command(MixCommand::SetGain, seq + 1, float(seq % 7) / 7.0f)))
            ++seq;
        const VoiceReport report = mixer.report(0);
        // Both only grow, and the position is always a whole number of blocks.
        ok = report.position >= lastPosition && report.appliedSeq >= lastSeq && report.appliedSeq <= seq &&
             report.position % 64 == 0;
        lastPosition = report.position;
        lastSeq = report.appliedSeq;
    }
    stop.store(true);
    audio.join();
    QVERIFY(ok);
    QVERIFY(lastPosition > 0);
}

void TestMixer::queueUnderTwoThreads()
{
    // The second field is the complement of the first, so an item read while half written does not
    // match itself.
    struct Item {
        quint64 value;
        quint64 check;
    };
    // Far smaller than the number of items, so the queue wraps many times and both sides meet it
    // full and empty.
    SpscQueue<Item> queue(64);
    constexpr quint64 kItems = 2000000;
    std::atomic<bool> failed{false};
    std::thread consumer([&] {
        quint64 expected = 0;
        // A lost item would keep the loop waiting for good. The deadline turns that into a
        // failure.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (expected < kItems && std::chrono::steady_clock::now() < deadline) {
            Item item;
            if (!queue.pop(&item))
                continue;
            if (item.value != expected || item.check != ~expected) {
                failed.store(true);
                return;
            }
            ++expected;
        }
        if (expected != kItems)
            failed.store(true);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // A full queue refuses the item, and the same one is tried again. The loop also ends once the
    // consumer has failed, since nobody would make room any more.
    for (quint64 i = 0; i < kItems && std::chrono::steady_clock::now() < deadline && !failed.load();) {
        if (queue.push(Item{i, ~i}))
            ++i;
    }
    consumer.join();
    QVERIFY(!failed.load());
    Item item;
    // Popping from this thread is allowed only after the join, because the queue takes a single
    // consumer. Nothing may be left over or delivered twice.
    QVERIFY(!queue.pop(&item));
}

void TestMixer::ringUnderTwoThreads()
{
    FrameRing ring(1000);  // 1024
    constexpr qint64 kFrames = 3000000;
    std::atomic<bool> failed{false};
    std::thread consumer([&] {
        qint64 expected = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (expected < kFrames && std::chrono::steady_clock::now() < deadline) {
            const float* first;
            const float* second;
            qint64 firstFrames;
            qint64 secondFrames;
            ring.readSpans(333, &first, &firstFrames, &second, &secondFrames);
            for (qint64 i = 0; i < firstFrames + secondFrames; ++i) {
                // The spans are read as one run: with 100 frames in the first, index 100 is frame
                // 0 of the second.
                const float* frame = i < firstFrames ? first + 2 * i : second + 2 * (i - firstFrames);
                // The modulus keeps the values exact in a float. It is no multiple of the ring's
                // 1024 frames, so a stale frame from the lap before has a different value.
                const float value = float(expected % 1000003);
                if (frame[0] != value || frame[1] != -value) {
                    failed.store(true);
                    return;
                }
                ++expected;
            }
            // The frames are given back only after they have been checked, since the producer may
            // overwrite them from then on.
            ring.commitRead(firstFrames + secondFrames);
        }
        if (expected != kFrames)
            failed.store(true);
    });
    qint64 written = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (written < kFrames && std::chrono::steady_clock::now() < deadline && !failed.load()) {
        float* spans[2];
        qint64 counts[2];
        ring.writeSpans(&spans[0], &counts[0], &spans[1], &counts[1]);
        qint64 count = 0;
        for (int s = 0; s < 2; ++s) {
            // The limit of 517 covers both spans together: with 100 free frames in the first, at
            // most 417 go into the second.
            for (qint64 i = 0; i < counts[s] && written + count < kFrames && count < 517; ++i) {
                const float value = float((written + count) % 1000003);
                spans[s][2 * i] = value;
                spans[s][2 * i + 1] = -value;
                ++count;
            }
            // The second span may be used only when the first is full. Otherwise the committed
            // count would take in frames that were never written.
            if (count < counts[s])
                break;
        }
        // Committed after the samples are stored, because this is what lets the consumer read
        // them. With a full ring the count is 0 and the loop tries again.
        ring.commitWrite(count);
        written += count;
    }
    consumer.join();
    QVERIFY(!failed.load());
    QCOMPARE(ring.readable(), qint64(0));
}

// Without streams the decoder threads wait to be told, not on a timer.
void TestMixer::idleDecoderThreadsSleep()
{
    StreamFiller filler(4, 48000, 12288);
    // Long enough for the threads to start and for a short polling timer to show up in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QCOMPARE(filler.wakeups(), 0LL);
}

QTEST_GUILESS_MAIN(TestMixer)
#include "tst_mixer.moc"
