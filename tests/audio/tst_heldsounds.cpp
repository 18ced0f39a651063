// Sounds held whole keep their frames in the form that costs least without changing what plays:
// 16-bit and one channel where the source allows it. Each kind of source is loaded, its held form
// checked, and the same play (a fade-in, a glide, a stop with its fade, a play to the end with
// the ring after it) mixed from the held frames and from the decoder's stereo float frames.

#include "AudioTestSupport.h"
#include "TestTools.h"

#include "audio/Mixer.h"
#include "audio/SoundData.h"
#include "audio/SoundDecoder.h"
#include "platform/FileIO.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <vector>

using namespace audiotest;
using mixkernels::SampleForm;

// Loads one generated sound per data row and checks that holding its frames more cheaply does not
// change what the mixer puts out. Each row's file goes through the real loader; the frames it kept
// are then swapped, in a copy of the same source, for the stereo float ones a fresh decoder gives.
// Both sources go through an identical script of mixer commands, and the two outputs are compared
// bit for bit, or within a rounding bound where the held form is rounded. The metatype declaration
// lets the expected form travel in a test data column.
Q_DECLARE_METATYPE(mixkernels::SampleForm)

namespace {

constexpr int kEngineRate = 48000;
// Not a multiple of kBlock (58 blocks and 315 frames), so the sound ends inside a block.
constexpr qint64 kFrames = 30011;
constexpr qint64 kBlock = 512;

// The decoder's frames for the whole sound, as loading reads them, in stereo float.
std::vector<float> decodeAsFloat(const QByteArray& path, const SoundData& data)
{
    // The skip and the length are taken from the loaded data so that frame n here is frame n of
    // the held sound. An open that fails gives an empty vector, which the caller's check against
    // decodedFrames turns up.
    std::unique_ptr<SoundDecoder> decoder;
    if (SoundDecoder::open(path, kEngineRate, &decoder) != status::kOK)
        return {};
    decoder->setLeadingSkip(data.leadingSkip);
    decoder->setOutputLength(data.source.length);
    std::vector<float> frames(size_t(data.source.length) * 2);
    // Cuts the buffer to what was really read; a short read must not leave zeros that pass for
    // sound.
    frames.resize(size_t(decoder->read(frames.data(), data.source.length)) * 2);
    return frames;
}

MixCommand command(MixCommand::Type type, quint16 voice, quint64 seq)
{
    MixCommand c;
    c.type = type;
    c.voice = voice;
    c.seq = seq;
    return c;
}

// Two voices of the source: one fades in, glides down and is stopped half way; the other plays
// to the end and on past it.
std::vector<float> play(const MixSource& source)
{
    // A new mixer for each call, so that both runs start from the same state and differ only in
    // the source.
    Mixer mixer(kEngineRate, false);
    quint64 seq = 0;
    for (quint16 voice : {quint16(0), quint16(1)}) {
        MixCommand attach = command(MixCommand::Attach, voice, ++seq);
        attach.source = &source;
        // The bound for rounded rows in heldForm() is the sum of these two gains, so change them
        // together.
        attach.gain = voice == 0 ? 0.7f : 0.45f;
        mixer.post(attach);
    }
    MixCommand fades = command(MixCommand::SetFades, 0, ++seq);
    fades.frames = 4000;
    fades.fadeIn = true;
    mixer.post(fades);
    mixer.post(command(MixCommand::Play, 0, ++seq));
    mixer.post(command(MixCommand::Play, 1, ++seq));
    // Four blocks past the end bring in the ring after the sound. With 30011 frames the total is
    // 32059, and the last render call gets 315 frames.
    const qint64 total = source.length + 4 * kBlock;
    std::vector<float> out(size_t(total) * 2);
    for (qint64 at = 0; at < total; at += kBlock) {
        // Frame 4096, just past the 4000 frames of the fade-in. `at` moves in whole blocks, so a
        // command's place must be a multiple of kBlock or the comparison never matches.
        if (at == 8 * kBlock) {
            MixCommand glide = command(MixCommand::SetGain, 0, ++seq);
            glide.gain = 0.2f;
            glide.frames = 3000;
            mixer.post(glide);
        }
        // Frame 15360, about half way; voice 1 plays on alone from there.
        if (at == 30 * kBlock)
            mixer.post(command(MixCommand::Stop, 0, ++seq));
        mixer.render(out.data() + at * 2, std::min(kBlock, total - at));
    }
    return out;
}

}  // namespace

class TestHeldSounds : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void heldForm_data();
    void heldForm();

private:
    QTemporaryDir m_dir;
};

void TestHeldSounds::initTestCase()
{
    // A failure here keeps the rows from running without a place for their files.
    QVERIFY(m_dir.isValid());
}

void TestHeldSounds::heldForm_data()
{
    QTest::addColumn<QString>("kind");       // wav16, wav16same, wav24, wavfloat, vorbis
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<double>("amplitude");
    QTest::addColumn<SampleForm>("expected");
    QTest::addColumn<bool>("exact");         // the mix equals the float one, bit for bit

    QTest::newRow("16-bit mono") << "wav16" << kEngineRate << 1 << 0.5 << SampleForm::Int16Mono << true;
    QTest::newRow("16-bit stereo") << "wav16" << kEngineRate << 2 << 0.5 << SampleForm::Int16Stereo << true;
    QTest::newRow("16-bit stereo, both sides the same") << "wav16same" << kEngineRate << 2 << 0.5 << SampleForm::Int16Mono << true;
    QTest::newRow("16-bit stereo at full scale") << "wav16" << kEngineRate << 2 << 1.0 << SampleForm::Int16Stereo << true;
    QTest::newRow("16-bit five channels") << "wav16" << kEngineRate << 5 << 0.3 << SampleForm::FloatStereo << true;
    // Resampling gives values between the 16-bit steps, so these rows stay float; one channel is
    // still enough for a mono source.
    QTest::newRow("16-bit resampled") << "wav16" << 44100 << 2 << 0.5 << SampleForm::FloatStereo << true;
    QTest::newRow("16-bit mono resampled") << "wav16" << 44100 << 1 << 0.5 << SampleForm::FloatMono << true;
    QTest::newRow("24-bit stereo") << "wav24" << kEngineRate << 2 << 0.5 << SampleForm::FloatStereo << true;
    QTest::newRow("float mono") << "wavfloat" << kEngineRate << 1 << 0.5 << SampleForm::FloatMono << true;
    QTest::newRow("float stereo beyond full scale") << "wavfloat" << kEngineRate << 2 << 1.5 << SampleForm::FloatStereo << true;
    // The decoder's values also lie between 16-bit steps, but here they are rounded to them, hence
    // the comparison within a bound instead of an exact one.
    QTest::newRow("Vorbis stereo within full scale") << "vorbis" << kEngineRate << 2 << 0.5 << SampleForm::Int16Stereo << false;
    QTest::newRow("Vorbis mono within full scale") << "vorbis" << kEngineRate << 1 << 0.5 << SampleForm::Int16Mono << false;
    // Peaks above 1.0 do not fit in 16 bits, so the frames stay float and the mix is exact again.
    QTest::newRow("Vorbis beyond full scale") << "vorbis" << kEngineRate << 2 << 1.5 << SampleForm::FloatStereo << true;
}

void TestHeldSounds::heldForm()
{
    QFETCH(QString, kind);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(double, amplitude);
    QFETCH(SampleForm, expected);
    QFETCH(bool, exact);

    // The row's name makes the file name, so rows sharing the directory do not overwrite each
    // other's files.
    const QString base = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    QString path = base + QStringLiteral(".wav");
    if (kind == QLatin1String("wav16")) {
        QVERIFY(writeWav16(path, rate, channels, sine16(kFrames, channels, rate, amplitude)));
    } else if (kind == QLatin1String("wav16same")) {
        const QVector<float> mono = sine16(kFrames, 1, rate, amplitude);
        QVector<float> stereo;
        for (float x : mono)
            stereo << x << x;
        QVERIFY(writeWav16(path, rate, 2, stereo));
    } else {
        // Float WAV is written straight to its final path. The other two kinds are encoded from a
        // separate source file, so ffmpeg never reads and writes the same one, and only they need
        // the tool.
        const QString source = base + QStringLiteral(".source.wav");
        QVERIFY(writeWavFloat(kind == QLatin1String("wavfloat") ? path : source, rate, channels,
                              sine(kFrames, channels, rate, amplitude)));
        if (kind != QLatin1String("wavfloat")) {
            VELLISCA_REQUIRE_TOOL(!ffmpegPath().isEmpty(), "ffmpeg not found", "ffmpeg");
            const bool vorbis = kind == QLatin1String("vorbis");
            if (vorbis)
                path = base + QStringLiteral(".ogg");
            QString error;
            const QStringList codec = vorbis ? QStringList{"-c:a", "libvorbis", "-q:a", "4"} : QStringList{"-c:a", "pcm_s24le"};
            VELLISCA_VERIFY_ENCODED(ffmpeg(QStringList{"-i", source} + codec + QStringList{path}, &error), error);
        }
    }

    const QByteArray native = QFile::encodeName(path);
    FileIdentity identity;
    QCOMPARE(int(identifyFile(native, &identity)), int(status::kOK));
    std::shared_ptr<SoundData> data;
    QCOMPARE(int(soundloading::load(native, identity, kEngineRate, soundloading::Limits(), &data)), int(status::kOK));
    QVERIFY(!data->streamed);
    QCOMPARE(data->source.form, expected);
    // The rings are counted as float whatever the form. For 30011 frames, 16-bit mono takes 60022
    // bytes where stereo float would take 240088.
    const qint64 samples = data->source.decodedFrames * mixkernels::channelsOf(expected);
    const bool int16 = expected == SampleForm::Int16Mono || expected == SampleForm::Int16Stereo;
    QCOMPARE(data->bytesHeld(), qint64((data->ringBefore.size() + data->ringAfter.size()) * sizeof(float)) +
                                    samples * qint64(int16 ? sizeof(qint16) : sizeof(float)));

    const std::vector<float> decoded = decodeAsFloat(native, *data);
    QCOMPARE(qint64(decoded.size() / 2), data->source.decodedFrames);
    // Only the frames and their form are replaced; length and the rest stay those of the held
    // source. The copy points into `decoded`, which must outlive the play.
    MixSource asFloat = data->source;
    asFloat.frames = decoded.data();
    asFloat.form = SampleForm::FloatStereo;
    const std::vector<float> held = play(data->source);
    const std::vector<float> reference = play(asFloat);
    QCOMPARE(held.size(), reference.size());
    if (exact) {
        // Comparing bytes is stricter than comparing values: 0.0 and -0.0 would count as
        // different.
        QVERIFY(std::memcmp(held.data(), reference.data(), held.size() * sizeof(float)) == 0);
    } else {
        // Rounded to 16 bits: each voice is off by at most half a step, times its gain.
        double worst = 0.0;
        for (size_t i = 0; i < held.size(); ++i)
            worst = std::max(worst, double(std::abs(held[i] - reference[i])));
        // The bound comes to about 1.76e-5: half a 16-bit step for each voice at its highest gain,
        // plus a little for float arithmetic.
        QVERIFY2(worst <= (0.7 + 0.45) * 0.5 / 32768.0 + 1e-7, qPrintable(QString::number(worst)));
        // Some difference must show, else nothing was rounded and the row belongs with the exact
        // ones.
        QVERIFY(worst > 0.0);
    }
}

QTEST_GUILESS_MAIN(TestHeldSounds)
#include "tst_heldsounds.moc"
