/*
 * Writes generated stereo sound through WavWriter and judges it by what is left on disk. One test
 * fills its blocks from a single running sample count, commits, reads the file back and compares
 * the length, the size field and samples at the offsets the count predicts. The other destroys the
 * writer without a commit and looks for leftover files. Their rows vary the format, the block size
 * or the amount of data.
 */
#include "audio/WavWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <vector>

// The writer hands large pieces to a thread of its own: what arrives must be every block, in
// order, whatever their sizes, with the sizes in the header, while the file is synced on the
// way; nothing may appear without commit.
class TestWavWriter final : public QObject {
    Q_OBJECT

private slots:
    void manyBlocksArriveInOrder_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("blockFrames");
        QTest::addColumn<int>("blocks");
        QTest::newRow("float, one short block") << int(WavWriter::Format::Float32) << 100 << 1;
        QTest::newRow("float, uneven blocks past several pieces") << int(WavWriter::Format::Float32) << 1021 << 3000;
        QTest::newRow("16-bit, blocks past several pieces") << int(WavWriter::Format::Int16) << 4096 << 1000;
        QTest::newRow("16-bit, past several syncs") << int(WavWriter::Format::Int16) << 8192 << 3000;  // 94 MB
    }
    void manyBlocksArriveInOrder()
    {
        QFETCH(int, format);
        QFETCH(int, blockFrames);
        QFETCH(int, blocks);
        const auto kind = WavWriter::Format(format);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.wav"));
        WavWriter writer(path, 48000, kind);
        QCOMPARE(writer.open(), status::kOK);
        std::vector<float> block(size_t(blockFrames) * 2);
        qint64 sample = 0;
        for (int b = 0; b < blocks; ++b) {
            // The count runs on across blocks, so a lost or swapped block shifts the pattern that
            // is read back: in the rows with many blocks, no block length (2042, 8192 or 16384
            // samples) divides the period of 20000. The values are whole 32768ths, which a float
            // holds exactly.
            for (float& x : block)
                x = float(sample++ % 20000) / 32768.0f;
            QCOMPARE(writer.write(block.data(), blockFrames), status::kOK);
        }
        QCOMPARE(writer.commit(), status::kOK);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const bool isFloat = kind == WavWriter::Format::Float32;
        const qsizetype header = isFloat ? WavWriter::kFloatHeaderBytes : WavWriter::kIntHeaderBytes;
        const qsizetype width = isFloat ? 4 : 2;
        QCOMPARE(bytes.size(), header + sample * width);
        // The last four bytes before the samples hold the data size: 100 stereo frames of float
        // make 200 * 4 = 800.
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + header - 4), quint32(sample * width));
        // Every thousandth sample, and the last, where they were written.
        std::vector<qint64> checked;
        for (qint64 i = 0; i < sample; i += 1000)
            checked.push_back(i);
        // In the 200-sample row the loop picks index 0 alone, so this adds 199.
        checked.push_back(sample - 1);
        for (qint64 i : checked) {
            const char* at = bytes.constData() + header + i * width;
            // In 16 bits the scale is 32767, not 32768, so 19000 comes back as lrint(18999.42) =
            // 18999.
            const float expected = float(i % 20000) / 32768.0f;
            if (isFloat)
                QCOMPARE(qFromLittleEndian<float>(at), expected);
            else
                QCOMPARE(qFromLittleEndian<qint16>(at), qint16(std::lrint(expected * 32767.0f)));
        }
    }

    void withoutCommitNothingAppears_data()
    {
        QTest::addColumn<int>("blocks");
        QTest::newRow("before the first sync") << 200;
        QTest::newRow("after several syncs") << 1000;  // 64 MB
    }
    void withoutCommitNothingAppears()
    {
        QFETCH(int, blocks);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.wav"));
        {
            // The inner scope ends the writer's life before the folder is checked, so whatever its
            // destructor does has happened by then.
            WavWriter writer(path, 48000, WavWriter::Format::Float32);
            QCOMPARE(writer.open(), status::kOK);
            std::vector<float> block(size_t(8192) * 2, 0.25f);
            for (int b = 0; b < blocks; ++b)
                QCOMPARE(writer.write(block.data(), 8192), status::kOK);
        }
        QVERIFY(!QFile::exists(path));
        // Hidden files count too, so a leftover working file under a dot name would fail here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestWavWriter)
#include "tst_wavwriter.moc"
