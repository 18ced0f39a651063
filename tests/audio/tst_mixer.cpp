// The mixer on its own, fed from memory: its kernels against plain loops, the gain ramp,
// streamed voices that underrun or end early, and the lock-free queue and ring under two
// threads. The output's limiter has tests of its own (tst_peaklimiter).

#include "audio/FrameRing.h"
#include "audio/MixKernels.h"
#include "audio/Mixer.h"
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

// Drives the mixer by posting commands and rendering into plain buffers, then compares samples and
// voice reports with values worked out by hand or by a simple loop. Sources are interleaved stereo
// kept in vectors, and commands take effect when the mixer next renders or applies them. A second
// group runs a producer and a consumer at full speed on the mixer, the queue and the ring, with
// deadlines so that lost data fails a test instead of hanging it. Each test builds its own
// objects, so no state passes between them.
std::vector<float> ramp(qint64 frames, float scale = 1.0f / 65536.0f)
{
    std::vector<float> out(size_t(frames) * 2);
    for (qint64 i = 0; i < frames; ++i) {
        out[size_t(2 * i)] = float(i) * scale;
        out[size_t(2 * i + 1)] = -float(i) * scale;
    }
    return out;
}

// The source only points into the vector, which must therefore outlive it and any mixer it is
// attached to. A length beyond the decoded frames, such as 5000 with 100 decoded, declares that
// the rest will come from a stream.
MixSource sourceOf(const std::vector<float>& frames, qint64 length = -1)
{
    MixSource source;
    source.frames = frames.data();
    source.decodedFrames = qint64(frames.size() / 2);
    source.length = length < 0 ? source.decodedFrames : length;
    return source;
}

constexpr qint32 kGlideFrames = 480;

// Builds a command for voice 0; a test sets the voice, source, stream or glide length afterwards
// where it needs them. Sequence numbers rise within a voice, and the mixer reports the last one it
// applied.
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
    void sanitize();
    void rampDoesNotDependOnBlocks();
    void duckLowersTheWorldAloneUnderItsFade();
    void streamUnderrunPlaysSilenceAndStaysInStep();
    void streamThatEndsEarlyEndsTheVoice();
    void reportsAreWholeWhileRendering();
    void queueUnderTwoThreads();
    void idleDecoderThreadsSleep();
    void ringUnderTwoThreads();
};

void TestMixer::kernelsMatchPlainLoops_data()
{
    // The counts lie on and around powers of two, so a vector loop meets no work at all, only a
    // tail, whole blocks, and whole blocks with samples left over.
    QTest::addColumn<int>("frames");
    for (int frames : {0, 1, 2, 3, 5, 7, 8, 15, 16, 17, 31, 63, 64, 65, 127, 1021})
        QTest::addRow("%d", frames) << frames;
}

void TestMixer::kernelsMatchPlainLoops()
{
    QFETCH(int, frames);
    // Three extra frames leave room for the largest offset, which shifts the start by 24 bytes.
    const std::vector<float> in = ramp(frames + 3, 0.001f);
    for (int offset : {0, 1, 3}) {
        // Unaligned starts too: the vector loops must handle their heads and tails.
        std::vector<float> out(size_t(frames) * 2 + 8, 0.25f);
        // Starting from 0.25 shows that the kernels add to the output and do not replace it. The
        // whole buffer is compared, so a write before the offset or past the last frame fails too.
        std::vector<float> expected = out;
        mixkernels::addScaled(out.data() + offset * 2, in.data() + offset * 2, frames, 0.7f);
        for (int i = 0; i < frames * 2; ++i)
            expected[size_t(offset * 2 + i)] += in[size_t(offset * 2 + i)] * 0.7f;
        QVERIFY(out == expected);

        // The ramp starts at 0.2 and changes by 0.6 over 480 frames, of which 17 are already done.
        // Frame 0 here therefore takes step 18, the same f + 1 counting the expected values use.
        mixkernels::addRamp(out.data() + offset * 2, in.data() + offset * 2, frames, 0.2f, 0.6f, 1.0f / 480.0f, 17);
        for (int f = 0; f < frames; ++f) {
            const float g = mixkernels::rampGain(0.2f, 0.6f, 1.0f / 480.0f, 17 + f + 1);
            expected[size_t(offset * 2 + 2 * f)] += in[size_t(offset * 2 + 2 * f)] * g;
            expected[size_t(offset * 2 + 2 * f + 1)] += in[size_t(offset * 2 + 2 * f + 1)] * g;
        }
        QVERIFY(out == expected);
    }
}

void TestMixer::sanitize()
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Shifting the samples by 0 to 3 places moves each special value to another position within a
    // vector. NaN of either sign becomes 0 and values beyond 8 are held at 8 with their sign,
    // while 7.5 and the tiny 1e-30 must pass unchanged.
    for (int offset = 0; offset < 4; ++offset) {
        std::vector<float> samples{0.5f, -0.25f, nan, inf, -inf, 1e30f, -1e30f, 7.5f, -8.5f, 0.0f, -nan, 3.0f, 1e-30f};
        const std::vector<float> expected{0.5f, -0.25f, 0.0f, 8.0f, -8.0f, 8.0f, -8.0f, 7.5f, -8.0f, 0.0f, 0.0f, 3.0f, 1e-30f};
        samples.insert(samples.begin(), size_t(offset), 0.125f);
        mixkernels::sanitize(samples.data(), qint64(samples.size()));
        for (size_t i = 0; i < expected.size(); ++i)
            QCOMPARE(samples[size_t(offset) + i], expected[i]);
    }
}

// The world's duck scales the world's voices and their stop tails, not a voice apart from the
// world; the world fade scales both, and the two gains multiply.
void TestMixer::duckLowersTheWorldAloneUnderItsFade()
{
    // Constant levels make each mix easy to read: 0.5 for the world and 0.125 for the voice apart.
    // The renders below use 532 of the 4000 frames, so neither voice reaches its end.
    const std::vector<float> world(4000 * 2, 0.5f);
    const std::vector<float> apart(4000 * 2, 0.125f);
    const MixSource worldSource = sourceOf(world);
    const MixSource apartSource = sourceOf(apart);
    Mixer mixer(48000, false);
    for (quint16 voice : {0, 1}) {
        MixCommand attach = command(MixCommand::Attach, 1, 1.0f);
        attach.voice = voice;
        attach.source = voice == 0 ? &worldSource : &apartSource;
        mixer.post(attach);
        MixCommand play = command(MixCommand::Play, 2);
        play.voice = voice;
        mixer.post(play);
    }
    MixCommand setApart = command(MixCommand::SetApart, 3);
    setApart.voice = 1;
    setApart.apart = true;
    mixer.post(setApart);
    // Both voices sound at full gain from the very first frame: 0.5 + 0.125.
    QCOMPARE(renderMixer(mixer, 16)[0], 0.625f);

    MixCommand duck = command(MixCommand::WorldDuck, 0, 0.25f);
    mixer.post(duck);
    std::vector<float> out = renderMixer(mixer, 16);
    // With no glide length set, the new gain holds from the first frame. Only the world is scaled:
    // 0.125 + 0.125 = 0.25.
    QCOMPARE(out[0], 0.5f * 0.25f + 0.125f);
    QCOMPARE(mixer.worldDuckGain(), 0.25f);
    QCOMPARE(mixer.worldFadeGain(), 1.0f);

    MixCommand fade = command(MixCommand::WorldFade, 0, 0.5f);
    mixer.post(fade);
    out = renderMixer(mixer, 16);
    // The fade halves the whole sum, giving 0.125; had it replaced the duck, the result would be
    // 0.3125.
    QCOMPARE(out[0], (0.5f * 0.25f + 0.125f) * 0.5f);

    // The duck glides back up on the fade's curve, and never past what the fade allows.
    duck.gain = 1.0f;
    // From here the duck climbs from 0.25 to 1 over 480 frames, the length of the next render, so
    // frame 479 must land on the target, 0.625 * 0.5 = 0.3125.
    duck.frames = 480;
    mixer.post(duck);
    out = renderMixer(mixer, 480);
    for (qint64 i = 1; i < 480; ++i) {
        QVERIFY(out[size_t(2 * i)] >= out[size_t(2 * i - 2)]);
        QVERIFY(out[size_t(2 * i)] <= (0.5f + 0.125f) * 0.5f + 1e-6f);
    }
    QCOMPARE(out[size_t(2 * 479)], (0.5f + 0.125f) * 0.5f);

    // A stop's tail goes with its voice: the world's under the duck, the one apart beside it.
    duck.frames = 0;
    duck.gain = 0.0f;
    mixer.post(duck);
    MixCommand stop = command(MixCommand::Stop, 4);
    stop.voice = 1;
    mixer.post(stop);
    out = renderMixer(mixer, 4);
    // The duck is now 0, so the world adds nothing and what is left is the tail of the voice
    // apart. Its first frame is already one step down the stop ramp, and the fade still halves it.
    // A tail wrongly put under the duck would give 0.
    QCOMPARE(out[0], 0.125f * (1.0f - 1.0f / float(mixer.stopRampFrames())) * 0.5f);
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
            c.source = &source;
            return c;
        }());
        mixer.post(command(MixCommand::Play, 2));
        std::vector<float>& out = outputs[run];
        qint64 done = 0;
        int block = 0;
        // These sizes add up to 1528 a round and share no rhythm with the 1000-frame blocks of the
        // first run.
        const qint64 sizes[] = {1, 13, 480, 7, 1024, 3};
        while (done < 20000) {
            // The gain change is posted only when the count is exactly 2000, so no block may step
            // over that frame.
            if (done == 2000) {  // both runs stop there: the change lands on the same frame
                MixCommand glide = command(MixCommand::SetGain, 3, 0.25f);
                glide.frames = kGlideFrames;
                mixer.post(glide);
            }
            const qint64 size = run == 0 ? 1000 : sizes[block++ % 6];
            // Cuts a block at frame 2000 and at the end. In the second run 1528 + 1 + 13 = 1542
            // frames are done when the 480 block comes up, so it is cut to 458. The glide then
            // starts with a block of 7 frames and goes on in one of 1024, while the first run
            // renders it within a single block.
            const qint64 count = std::min({size, 20000 - done, done < 2000 ? 2000 - done : size});
            const std::vector<float> part = renderMixer(mixer, count);
            out.insert(out.end(), part.begin(), part.end());
            done += count;
        }
    }
    QVERIFY(outputs[0] == outputs[1]);
    // The gain glides from 1 to 0.25 over the ramp, frame by frame.
    const qint32 steps = kGlideFrames;
    // The first frame after the change already takes step 1. From k = 479 on the gain must be 0.25
    // itself, and the ten frames past the ramp show that it stays there.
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
    // 200 floats are 100 stereo frames, and the feed is told that its first frame is number 100,
    // so the stream takes over where the memory ends.
    const std::vector<float> beginning(all.begin(), all.begin() + 200);
    const MixSource source = sourceOf(beginning, 5000);
    StreamFeed feed(1024, 100);
    Mixer mixer(48000, false);
    MixCommand attach = command(MixCommand::Attach, 1, 1.0f);
    attach.source = &source;
    mixer.post(attach);
    MixCommand stream = command(MixCommand::SetStream, 2);
    stream.stream = &feed;
    mixer.post(stream);
    mixer.post(command(MixCommand::Play, 3));

    std::vector<float> out = renderMixer(mixer, 300);
    QVERIFY(std::equal(out.begin(), out.begin() + 200, all.begin()));
    QVERIFY(std::all_of(out.begin() + 200, out.end(), [](float s) { return s == 0.0f; }));
    // The 200 missing frames fall in one render and count as one underrun. The position still
    // moves on to 300, which is what keeps the voice in step with time.
    QCOMPARE(mixer.report(0).underruns, quint32(1));
    QCOMPARE(mixer.report(0).position, qint64(300));
    QVERIFY(mixer.report(0).playing);

    // The stream catches up: frames whose time has passed are dropped, the rest play in step.
    float* first;
    float* second;
    qint64 firstFrames;
    qint64 secondFrames;
    // The ring is still empty, so its first span can take all 900 frames and the second is not
    // needed.
    feed.ring.writeSpans(&first, &firstFrames, &second, &secondFrames);
    QVERIFY(firstFrames >= 900);
    std::copy(all.begin() + 200, all.begin() + 200 + 900 * 2, first);
    feed.ring.commitWrite(900);
    out = renderMixer(mixer, 400);
    // The ring holds frames 100 to 999, but the voice is at 300. The first 200 are thrown away and
    // playback resumes at frame 300, which is float 600 of the interleaved data.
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
    feed.ended.store(true);

    Mixer mixer(48000, false);
    MixCommand attach = command(MixCommand::Attach, 1, 1.0f);
    attach.source = &source;
    mixer.post(attach);
    MixCommand stream = command(MixCommand::SetStream, 2);
    stream.stream = &feed;
    mixer.post(stream);
    mixer.post(command(MixCommand::Play, 3));
    const std::vector<float> out = renderMixer(mixer, 1000);
    // 150 frames are 300 floats; after that the voice must be silent although the source declared
    // 5000 frames.
    QVERIFY(std::equal(out.begin(), out.begin() + 300, all.begin()));
    QVERIFY(std::all_of(out.begin() + 300, out.end(), [](float s) { return s == 0.0f; }));
    const VoiceReport report = mixer.report(0);
    QVERIFY(report.done);
    QVERIFY(!report.playing);
    QCOMPARE(report.position, qint64(150));
    // Played again at its end, it stays done; rewound, it plays its beginning.
    mixer.post(command(MixCommand::Play, 4));
    // Applies the command without rendering, so the report can be read with no frames played in
    // between.
    mixer.applyCommands();
    QVERIFY(!mixer.report(0).playing);
    QVERIFY(mixer.report(0).done);
    mixer.post(command(MixCommand::Rewind, 5));
    mixer.post(command(MixCommand::Play, 6));
    // 50 frames lie within the 100 held in memory, so the replay does not depend on the stream,
    // which is already used up.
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
    // The outcome is kept in a flag and verified only after the join. QVERIFY returns on failure,
    // and leaving the function with the thread still joinable would end the program.
    bool ok = true;
    while (std::chrono::steady_clock::now() < deadline && ok) {
        // The number moves on only when the mixer accepted the command, so the applied sequence
        // may never be higher than it. A refused command is tried again under the same number.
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
    // The second field is the complement of the first, so an item put together from two different
    // pushes is caught even when its value looks right.
    struct Item {
        quint64 value;
        quint64 check;
    };
    SpscQueue<Item> queue(64);
    // With room for about 64 items, two million of them go round the queue some 31000 times.
    constexpr quint64 kItems = 2000000;
    std::atomic<bool> failed{false};
    std::thread consumer([&] {
        quint64 expected = 0;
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
    // A push that fails because the queue is full repeats the same value. Watching the flag
    // matters: once the consumer has given up, nobody would empty the queue and this loop would
    // spin until its deadline.
    for (quint64 i = 0; i < kItems && std::chrono::steady_clock::now() < deadline && !failed.load();) {
        if (queue.push(Item{i, ~i}))
            ++i;
    }
    consumer.join();
    QVERIFY(!failed.load());
    Item item;
    // Nothing may be left once each item has been taken, so an item handed out twice or invented
    // would show here.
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
            // Reads of up to 333 frames and writes of up to 517 do not divide 1024, so the point
            // where the ring wraps falls at changing places in both spans.
            ring.readSpans(333, &first, &firstFrames, &second, &secondFrames);
            for (qint64 i = 0; i < firstFrames + secondFrames; ++i) {
                const float* frame = i < firstFrames ? first + 2 * i : second + 2 * (i - firstFrames);
                // Values stay below 2^24, so a float holds them exactly. They repeat only after
                // 1000003 frames, so a frame left over from an earlier lap of the ring does not
                // pass for the right one.
                const float value = float(expected % 1000003);
                if (frame[0] != value || frame[1] != -value) {
                    failed.store(true);
                    return;
                }
                ++expected;
            }
            // The frames are released only after they have been checked, since the writer may
            // overwrite them from this point on.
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
        // The count runs on across both spans. With 100 frames free in the first span and plenty
        // in the second, 100 go into the first and 417 into the second.
        for (int s = 0; s < 2; ++s) {
            for (qint64 i = 0; i < counts[s] && written + count < kFrames && count < 517; ++i) {
                const float value = float((written + count) % 1000003);
                spans[s][2 * i] = value;
                spans[s][2 * i + 1] = -value;
                ++count;
            }
            // The second span follows the first in time, so it may be used only when the first is
            // full; otherwise the frames would not be contiguous when committed.
            if (count < counts[s])
                break;
        }
        // Publishes the frames only after they are written, so the reader cannot meet half-filled
        // ones.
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
    // The filler gets no stream at all, so a thread polling on a timer shorter than the 100 ms
    // wait would show up in the count.
    StreamFiller filler(4, 48000, 12288);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    QCOMPARE(filler.wakeups(), 0LL);
}

QTEST_GUILESS_MAIN(TestMixer)
#include "tst_mixer.moc"
