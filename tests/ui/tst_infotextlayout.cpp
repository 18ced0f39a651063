/*
 * Checks where the info window's name, author and description go and how they are drawn. The early
 * tests ask InfoTextLayout for sizes, baselines and shadow values, using exact made-up metrics, so
 * the expected numbers can be worked out by hand. The later ones draw with drawInfoTexts or
 * renderInfoTextLayer in a real face and look at the pixels, counting bright ones as text and dark
 * ones as shadow. Most of the pixel tests use a 500 x 300 picture, so the positions worked out for
 * height 300 hold there too.
 */
#include "ui/info/InfoTextLayer.h"
#include "ui/info/InfoTextLayout.h"

#include <QApplication>
#include <QPainter>
#include <QtTest>

namespace {

// Metrics of a made-up face, so that the numbers below are exact.
InfoFontMetrics testMetrics()
{
    // The values are fractions of the font size, and the descent is negative, as it lies below the
    // baseline. A line is ascent - descent + leading high: 0.75 + 0.25 + 0.125 = 1.125 times the
    // size.
    InfoFontMetrics m;
    m.ascent = 0.75;
    m.descent = -0.25;
    m.leading = 0.125;
    return m;
}

// The rows and columns of a layer that hold text (bright pixels).
QRect brightBounds(const QImage& image, const QRect& within)
{
    // Starts as a null rectangle. Uniting that with the first pixel gives just the pixel, and a
    // picture without text comes back empty, which callers test with isEmpty().
    QRect bounds;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = within.left(); x <= within.right(); ++x) {
            // Both limits are high so that soft glyph edges and the shadow stay out of the bounds.
            // The rows are read as QRgb, so the image must have 32 bits a pixel.
            if (qAlpha(line[x]) > 200 && qGray(line[x]) > 200)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// Counts pixels that are visible but nearly black, which is how the shadow shows on a transparent
// layer. The alpha limit leaves out the transparent background, whose colour value is black as
// well.
int countDarkPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) > 40 && qGray(line[x]) < 60)
                ++count;
        }
    }
    return count;
}

// Gives "word1 word2 ... word40", 270 characters once the trailing space is trimmed: enough to
// need more than six lines at the width and size used below.
QString longDescription()
{
    QString text;
    for (int i = 1; i <= 40; ++i)
        text += QStringLiteral("word%1 ").arg(i);
    return text.trimmed();
}

}  // namespace

// Qt Test calls a slot ending in _data before the test of the same name and then runs that test
// once per row, so the two names must be changed together.
class TestInfoTextLayout final : public QObject {
    Q_OBJECT

private slots:
    void sizesAndBaselinesForHeight300();
    void descriptionBlockIsCentredOnItsCentre_data();
    void descriptionBlockIsCentredOnItsCentre();
    void doublingTheHeightDoublesEverything();
    void metricsOfARealFace();
    void atMostSixDescriptionLines();
    void shortDescriptionIsOneCentredLine();
    void lineEndsInTheDescriptionBreakIt_data();
    void lineEndsInTheDescriptionBreakIt();
    void emptyAuthorMovesNothing();
    void layerHasTheShadowBelowRight();
    void layerIsDrawnAtTheDevicePixelRatio();
};

void TestInfoTextLayout::sizesAndBaselinesForHeight300()
{
    // At height 300 the name's size is 45, or 0.15 of the height. Its baseline is 21 + 0.75 * 45 =
    // 54.75 below the top, and the author's is 75 + 0.75 * 27 = 95.25.
    const InfoFontMetrics m = testMetrics();
    const InfoTextLayout layout(300.0, m);
    QCOMPARE(layout.nameSize(), 45.0);
    QCOMPARE(layout.authorSize(), 27.0);
    QVERIFY(qFuzzyCompare(layout.descriptionSize(), 26.4));
    QVERIFY(qFuzzyCompare(layout.descriptionLineHeight(), 26.4 * 1.125));
    // The name's and the author's ascents end 21 and 75 below the top.
    QCOMPARE(layout.nameBaseline() - m.ascent * 45.0, 21.0);
    QCOMPARE(layout.authorBaseline() - m.ascent * 27.0, 75.0);
    // The description block is centred 99 above the bottom.
    QVERIFY(qFuzzyCompare(layout.descriptionBlockCentre(), 99.0));
    // Single precision, as the offsets are given.
    QVERIFY(qAbs(layout.shadowOffset().x() - 1.8) < 1e-5);
    QVERIFY(qAbs(layout.shadowOffset().y() - 1.8) < 1e-5);  // downward
    QVERIFY(qFuzzyCompare(layout.shadowBlur(), 2.4));
}

void TestInfoTextLayout::descriptionBlockIsCentredOnItsCentre_data()
{
    QTest::addColumn<int>("lines");
    // The rows follow the constant, so a new maximum is covered here by itself. The drawing tests
    // below have six written into them and would need changing by hand.
    for (int n = 1; n <= InfoTextLayout::MAX_DESCRIPTION_LINES; ++n)
        QTest::addRow("%d lines", n) << n;
}

void TestInfoTextLayout::descriptionBlockIsCentredOnItsCentre()
{
    QFETCH(int, lines);
    const InfoFontMetrics m = testMetrics();
    const double h = 300.0;
    const InfoTextLayout layout(h, m);
    // At this height the size is 26.4 and a line is 29.7 high. Six lines make a block of 178.2,
    // which runs from 111.9 to 290.1 around the centre at 201.
    const double size = layout.descriptionSize();
    const double lineHeight = layout.descriptionLineHeight();
    // A line's box reaches an ascent above its baseline and descent plus leading below it.
    const double top = layout.descriptionBaseline(0, lines) - m.ascent * size;
    // The descent is negative, so subtracting it adds to the distance: 0.125 + 0.25 = 0.375 of the
    // size below the last baseline.
    const double bottom = layout.descriptionBaseline(lines - 1, lines) + (m.leading - m.descent) * size;
    QVERIFY(qFuzzyCompare(bottom - top, lines * lineHeight));
    QVERIFY(qFuzzyCompare((top + bottom) / 2.0, h - 99.0));
    for (int i = 1; i < lines; ++i)
        QVERIFY(qFuzzyCompare(layout.descriptionBaseline(i, lines) - layout.descriptionBaseline(i - 1, lines), lineHeight));
}

void TestInfoTextLayout::doublingTheHeightDoublesEverything()
{
    // An odd height shows up any rounding to whole pixels. The name's size is 32.55 here and 65.1
    // at double height; rounded, they would be 33 and 65, which is not double.
    const InfoTextLayout single(217.0, testMetrics());
    const InfoTextLayout twice(434.0, testMetrics());
    QVERIFY(qFuzzyCompare(twice.nameSize(), 2 * single.nameSize()));
    QVERIFY(qFuzzyCompare(twice.authorSize(), 2 * single.authorSize()));
    QVERIFY(qFuzzyCompare(twice.descriptionSize(), 2 * single.descriptionSize()));
    QVERIFY(qFuzzyCompare(twice.nameBaseline(), 2 * single.nameBaseline()));
    QVERIFY(qFuzzyCompare(twice.authorBaseline(), 2 * single.authorBaseline()));
    QVERIFY(qFuzzyCompare(twice.descriptionBaseline(2, 4), 2 * single.descriptionBaseline(2, 4)));
    QVERIFY(qFuzzyCompare(twice.shadowOffset().x(), 2 * single.shadowOffset().x()));
    QVERIFY(qFuzzyCompare(twice.shadowOffset().y(), 2 * single.shadowOffset().y()));
    QVERIFY(qFuzzyCompare(twice.shadowBlur(), 2 * single.shadowBlur()));
}

void TestInfoTextLayout::metricsOfARealFace()
{
    // The face depends on the machine, so ranges are checked instead of values. They also pin down
    // the convention the layout relies on: fractions of the size, with a negative descent.
    const InfoFontMetrics m = InfoFontMetrics::of(getGetInfoWindowFontRef());
    QVERIFY(m.ascent > 0.5 && m.ascent < 1.5);
    QVERIFY(m.descent < 0.0 && m.descent > -0.6);
    QVERIFY(m.leading >= 0.0);

    // A size in pixels is kept to the fraction on any device.
    QImage device(10, 10, QImage::Format_ARGB32_Premultiplied);
    // QFont takes a pixel size only as a whole number, so the fraction has to be carried by the
    // point size. At 96 dots per inch 26.4 pixels are 19.8 points, and the check converts back
    // with the device's own resolution.
    const QFont font = infoFontOfSize(getGetInfoWindowFontRef(), 26.4, &device);
    QVERIFY(qAbs(font.pointSizeF() * device.logicalDpiY() / 72.0 - 26.4) < 1e-9);
}

void TestInfoTextLayout::atMostSixDescriptionLines()
{
    QImage image(500, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QString text = longDescription();
    // The result has one entry per line drawn: the offset in the text just after that line's last
    // character. An entry smaller than the text's size at the end therefore means that text was
    // left out.
    const QList<int> ends = drawInfoTexts(painter, InfoTexts{QString(), QString(), text},
                                          getGetInfoWindowFontRef(), 500.0, 300.0);
    painter.end();
    QCOMPARE(ends.size(), 6);
    QVERIFY2(ends.last() < text.size(), "the text beyond the sixth line is not shown");
    for (int i = 1; i < ends.size(); ++i)
        QVERIFY(ends[i] > ends[i - 1]);

    // Nothing is drawn below the block of six lines.
    const InfoTextLayout layout(300.0, InfoFontMetrics::of(getGetInfoWindowFontRef()));
    // Half of six lines lies below the centre, hence three line heights. With a line height of
    // 29.7 this is 201 + 89.1 = 290.1, rounded up to 291, and rows 292 to 299 must be empty. A
    // taller face can fill the picture to its bottom, which leaves no rows to check.
    const int blockBottom = int(std::ceil(300.0 - 99.0 + 3.0 * layout.descriptionLineHeight()));
    if (blockBottom < image.height() - 1)
        QVERIFY(brightBounds(image, QRect(0, blockBottom + 1, 500, 300 - blockBottom - 1)).isEmpty());
}

void TestInfoTextLayout::shortDescriptionIsOneCentredLine()
{
    QImage image(500, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Letters of equal side bearings, so that the ink is as centred as the line.
    const QString text = QStringLiteral("HOH HOH");
    const QList<int> ends = drawInfoTexts(painter, InfoTexts{QString(), QString(), text},
                                          getGetInfoWindowFontRef(), 500.0, 300.0);
    painter.end();
    QCOMPARE(ends, QList<int>{int(text.size())});

    // QRect::right() is the last column inside, so in a picture 500 wide the right margin is 499 -
    // right. Ink from 200 to 299 has 200 free columns on both sides.
    const QRect ink = brightBounds(image, image.rect());
    QVERIFY(!ink.isEmpty());
    // Centred horizontally, and its ink around the block centre 99 above the bottom.
    QVERIFY2(qAbs(ink.left() - (499 - ink.right())) <= 2, qPrintable(QStringLiteral("%1..%2").arg(ink.left()).arg(ink.right())));
    // Row 201 is the block's centre, 300 - 99. Capitals stand on the baseline and leave the
    // descent's part of the line free, so their ink may sit a little high; the lower limit is
    // relaxed by 13, about half the font size.
    QVERIFY2(ink.top() < 201 && ink.bottom() > 201 - 13, qPrintable(QStringLiteral("%1..%2").arg(ink.top()).arg(ink.bottom())));
}

void TestInfoTextLayout::lineEndsInTheDescriptionBreakIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("ends");

    // A line end counts as part of the line it closes: "Gulls" takes offsets 0 to 4 and the
    // newline 5, so the first line ends at 6. CR LF is one break of two characters, which makes it
    // 7.
    QTest::newRow("newline") << QStringLiteral("Gulls\nRopes") << QList<int>{6, 11};
    QTest::newRow("CR LF") << QStringLiteral("Gulls\r\nRopes") << QList<int>{7, 12};
    QTest::newRow("CR") << QStringLiteral("Gulls\rRopes\rFog") << QList<int>{6, 12, 15};
    // The text has 15 characters, and the sixth line ends at 12, so the last two lines are cut off
    // without an error.
    QTest::newRow("eight lines, six shown") << QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8") << QList<int>{2, 4, 6, 8, 10, 12};
}

void TestInfoTextLayout::lineEndsInTheDescriptionBreakIt()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, ends);
    QImage image(500, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QCOMPARE(drawInfoTexts(painter, InfoTexts{QString(), QString(), text}, getGetInfoWindowFontRef(), 500.0, 300.0),
             ends);
    // A line end in the name is not a break: one line, drawn.
    image.fill(Qt::transparent);
    drawInfoTexts(painter, InfoTexts{QStringLiteral("HO\nOH"), QString(), QString()}, getGetInfoWindowFontRef(), 500.0, 300.0);
    painter.end();
    const QRect name = brightBounds(image, image.rect());
    QVERIFY(!name.isEmpty());
    // The author's ascent ends at 75. A second line of text 45 pixels in size would put ink below
    // that row.
    QVERIFY(name.bottom() < 75);
}

void TestInfoTextLayout::emptyAuthorMovesNothing()
{
    const QFont face = getGetInfoWindowFontRef();
    // Draws the same name and description with the given author, so that two pictures can differ
    // through the author alone.
    auto render = [&face](const QString& author) {
        QImage image(500, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        drawInfoTexts(painter, InfoTexts{QStringLiteral("HOOH"), author, QStringLiteral("Gulls and ropes")},
                      face, 500.0, 300.0);
        return image;
    };
    const QImage with = render(QStringLiteral("Someone"));
    const QImage without = render(QString());
    // The name's band (above the author's) and the description's band (below it) are the same.
    const QRect nameBand(0, 0, 500, 70);
    // Covers rows 110 to 299, and the name's band covers 0 to 69. The rows between are left out
    // because the author's text may touch them.
    const QRect descriptionBand(0, 110, 500, 190);
    QCOMPARE(with.copy(nameBand), without.copy(nameBand));
    QCOMPARE(with.copy(descriptionBand), without.copy(descriptionBand));
    // Shows that the author really was drawn in the first picture and not in the second; without
    // this, equal bands would prove nothing.
    QVERIFY(!brightBounds(with, QRect(0, 75, 500, 30)).isEmpty());
    QVERIFY(brightBounds(without, QRect(0, 75, 500, 30)).isEmpty());

    // The name's ink sits below 21 (where its ascent ends) and is centred.
    const QRect name = brightBounds(without, nameBand);
    QVERIFY(name.top() >= 21);
    QVERIFY2(qAbs(name.left() - (499 - name.right())) <= 2, qPrintable(QStringLiteral("%1..%2").arg(name.left()).arg(name.right())));
}

void TestInfoTextLayout::layerHasTheShadowBelowRight()
{
    const QImage layer = renderInfoTextLayer(InfoTexts{QStringLiteral("Harbour"), QString(), QString()},
                                             getGetInfoWindowFontRef(), QSize(500, 300), 1.0);
    QCOMPARE(layer.size(), QSize(500, 300));
    QVERIFY(countDarkPixels(layer) > 50);
    // Where the white ink ends, the shadow goes on a little further right and down.
    const QRect ink = brightBounds(layer, layer.rect());
    // Gathers the bounds of the dark pixels with the same limits as countDarkPixels. At height 300
    // the shadow is moved by 1.8 both ways and blurred by 2.4, so it has to reach past the white
    // ink.
    QRect shadow;
    for (int y = 0; y < layer.height(); ++y) {
        for (int x = 0; x < layer.width(); ++x) {
            const QRgb p = layer.pixel(x, y);
            if (qAlpha(p) > 40 && qGray(p) < 60)
                shadow |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY(shadow.right() > ink.right());
    QVERIFY(shadow.bottom() > ink.bottom());
    QCOMPARE(qAlpha(layer.pixel(5, 295)), 0);  // the rest stays transparent
}

void TestInfoTextLayout::layerIsDrawnAtTheDevicePixelRatio()
{
    const InfoTexts texts{QStringLiteral("Harbour"), QStringLiteral("Someone"), QStringLiteral("Gulls")};
    // The size passed in is in device-independent pixels, and the ratio multiplies the image: 400
    // x 240 at 2.0 gives 800 x 480.
    const QImage single = renderInfoTextLayer(texts, getGetInfoWindowFontRef(), QSize(400, 240), 1.0);
    const QImage twice = renderInfoTextLayer(texts, getGetInfoWindowFontRef(), QSize(400, 240), 2.0);
    QCOMPARE(twice.size(), QSize(800, 480));
    QCOMPARE(twice.devicePixelRatio(), 2.0);
    QCOMPARE(twice.deviceIndependentSize(), QSizeF(400, 240));
    // The same text in the same places, with four times the pixels.
    const QRect a = brightBounds(single, single.rect());
    // Both bounds are in image pixels, so positions in the second picture are about twice those in
    // the first. Ink starting at row 20 may start anywhere from 37 to 43 in the larger one, as
    // smoothed edges do not double exactly.
    const QRect b = brightBounds(twice, twice.rect());
    QVERIFY2(qAbs(b.top() - 2 * a.top()) <= 3 && qAbs(b.left() - 2 * a.left()) <= 4,
             qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(a.left()).arg(a.top()).arg(b.left()).arg(b.top())));
    // A size without area gives a null image, so a caller must be ready for one.
    QVERIFY(renderInfoTextLayer(texts, getGetInfoWindowFontRef(), QSize(0, 240), 1.0).isNull());
}

// Creates the application object that fonts and painting need. The moc file is included at the end
// because the class is declared in this source file and must be known before it.
QTEST_MAIN(TestInfoTextLayout)
#include "tst_infotextlayout.moc"
