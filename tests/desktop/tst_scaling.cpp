// Every window at the scale QT_SCALE_FACTOR sets (a fraction such as 1.25 or 1.5, or 2): its
// texts fit their widgets, its art and icons are drawn from pictures of the screen's
// resolution, and the info window's texts keep their proportions to its picture.

#include "RenderProbe.h"
#include "WindowTour.h"
#include "ui/Globals.h"
#include "ui/about/AboutWindow.h"
#include "ui/info/GetInfoWindow.h"
#include "ui/info/InfoImageView.h"
#include "ui/info/InfoTextLayout.h"
#include "world/World.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QtTest>

#include <memory>

namespace {

QString describe(const QWidget* w)
{
    QString path;
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        path.prepend(QStringLiteral("/%1(%2)").arg(QString::fromLatin1(p->metaObject()->className()), p->objectName()));
        if (p->isWindow())
            break;
    }
    return path;
}

// The texts' ink, top to bottom, as fractions of the picture's height.
struct Ink {
    double top = 0.0;
    double bottom = 0.0;
};

// The name, the author and the description: the rows where the texts put ink, by the band of
// the height each falls in (the name's descenders may touch the author's letters).
QList<Ink> inkBands(const QImage& with, const QImage& without)
{
    const int height = with.height();
    const double authorTop = InfoTextLayout::AUTHOR_DISTANCE_FROM_TOP;
    // Below the author's descenders and shadow.
    const double descriptionTop = authorTop + InfoTextLayout::AUTHOR_FONT_SIZE_PERCENTAGE * 1.6;
    QList<Ink> bands(3, Ink{1.0, 0.0});
    for (int y = 0; y < height; ++y) {
        bool ink = false;
        for (int x = 0; x < with.width() && !ink; ++x)
            ink = with.pixel(x, y) != without.pixel(x, y);
        if (!ink)
            continue;
        const double at = double(y) / height;
        Ink& band = bands[at < authorTop ? 0 : at < descriptionTop ? 1 : 2];
        band.top = std::min(band.top, at);
        band.bottom = std::max(band.bottom, double(y + 1) / height);
    }
    return bands;
}

}  // namespace

class TestScaling final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void textsFit_data();
    void textsFit();
    void picturesAreDrawnAtTheScreensResolution_data();
    void picturesAreDrawnAtTheScreensResolution();
    void infoTextsKeepTheirProportions();

private:
    QList<Ink> infoInk(const QSize& size);

    std::unique_ptr<windowtour::Tour> m_tour;
};

void TestScaling::initTestCase()
{
    m_tour = std::make_unique<windowtour::Tour>();
    QString error;
    QVERIFY2(m_tour->start(&error), qPrintable(error));
    gAboutWindow->show();
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        QCOMPARE(gAboutWindow->widget()->devicePixelRatioF(), qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
}

void TestScaling::cleanupTestCase()
{
    m_tour.reset();
}

void TestScaling::cleanup()
{
    if (m_tour)
        m_tour->closeAll();
}

void TestScaling::textsFit_data()
{
    QTest::addColumn<int>("stop");
    const QList<windowtour::Stop> stops = windowtour::stops();
    for (int i = 0; i < stops.size(); ++i)
        QTest::addRow("%s", stops[i].name) << i;
}

// No label, button or field is smaller than its text needs: nothing is cut off.
void TestScaling::textsFit()
{
    QFETCH(int, stop);
    const QList<QWidget*> shown = m_tour->open(windowtour::stops().at(stop));
    QVERIFY(!shown.isEmpty());
    QStringList squeezed;
    int looked = 0;
    for (QWidget* window : shown) {
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::processEvents();
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(window) || !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                                             qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                                             qobject_cast<QComboBox*>(w)))
                continue;
            // The pieces of a control (a spin box's field) are the control's; a button with
            // no text has nothing to cut.
            if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
                continue;
            if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->text().isEmpty())
                continue;
            ++looked;
            QSize need = w->minimumSizeHint();
            // A text that wraps needs its lines' height at the width it has.
            if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap())
                need = QSize(0, label->heightForWidth(label->width()));
            if (w->width() < need.width() || w->height() < need.height())
                squeezed << QStringLiteral("%1: %2 x %3, needs %4 x %5")
                                .arg(describe(w))
                                .arg(w->width())
                                .arg(w->height())
                                .arg(need.width())
                                .arg(need.height());
        }
    }
    if (looked == 0)
        QSKIP("no labels, buttons or fields in this window");
    QVERIFY2(squeezed.isEmpty(), qPrintable(squeezed.join(QLatin1Char('\n'))));
}

void TestScaling::picturesAreDrawnAtTheScreensResolution_data()
{
    textsFit_data();
}

// Art, icons and the pieces of the controls are made for the screen's pixels, not stretched
// from pictures of a smaller one. The world's own picture is the one exception: it has the
// pixels it has.
void TestScaling::picturesAreDrawnAtTheScreensResolution()
{
    QFETCH(int, stop);
    const QList<QWidget*> shown = m_tour->open(windowtour::stops().at(stop));
    QVERIFY(!shown.isEmpty());
    QStringList stretched;
    for (QWidget* window : shown) {
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::processEvents();
        for (const contrast::Stretched& s : contrast::stretchedPictures(window, window->findChild<InfoImageView*>()))
            stretched << s.describe();
    }
    QVERIFY2(stretched.isEmpty(), qPrintable(stretched.join(QLatin1Char('\n'))));
}

QList<Ink> TestScaling::infoInk(const QSize& size)
{
    QWidget* window = gGetInfoWindow->widget();
    window->resize(size);
    QApplication::processEvents();
    QTest::qWait(50);
    const QImage with = contrast::renderWindow(window);
    const QString name = gCurrentWorld->getName();
    const QString author = gCurrentWorld->getAuthor();
    const QString description = gCurrentWorld->getDescription();
    gCurrentWorld->setName(QString());
    gCurrentWorld->setAuthor(QString());
    gCurrentWorld->setDescription(QString());
    gGetInfoWindow->updateDisplay();
    QApplication::processEvents();
    const QImage without = contrast::renderWindow(window);
    gCurrentWorld->setName(name);
    gCurrentWorld->setAuthor(author);
    gCurrentWorld->setDescription(description);
    gGetInfoWindow->updateDisplay();
    QApplication::processEvents();
    return inkBands(with, without);
}

// The name and the author sit in their bands of the picture's height, at every size of the
// window: the same fractions of it at its full size and at two thirds of it.
void TestScaling::infoTextsKeepTheirProportions()
{
    gGetInfoWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(gGetInfoWindow->widget()));
    QApplication::processEvents();
    const QSize full = gGetInfoWindow->contentSize();
    const QList<Ink> large = infoInk(full);
    const QList<Ink> small = infoInk(full * 2 / 3);
    // Each of the three is there.
    for (const QList<Ink>* bands : {&large, &small}) {
        for (const Ink& ink : *bands)
            QVERIFY(ink.bottom > ink.top);
    }
    // Where the letters of the name and the author begin.
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(std::abs(large[i].top - small[i].top) < 0.02,
                 qPrintable(QStringLiteral("text %1 begins %2 down the height at full size, %3 at two thirds")
                                .arg(i)
                                .arg(large[i].top)
                                .arg(small[i].top)));
    }
    // The description's lines may break elsewhere at another size; their block stays where
    // it was, near the middle of the space below the author (the ink of letters sits above
    // their lines' middle).
    const double centre = 1.0 - InfoTextLayout(1.0, InfoFontMetrics()).descriptionBlockCentre();
    const double largeMiddle = (large[2].top + large[2].bottom) / 2.0;
    const double smallMiddle = (small[2].top + small[2].bottom) / 2.0;
    QVERIFY2(std::abs(largeMiddle - smallMiddle) < 0.03, qPrintable(QStringLiteral("%1 and %2").arg(largeMiddle).arg(smallMiddle)));
    QVERIFY2(std::abs(largeMiddle - centre) < 0.1, qPrintable(QStringLiteral("%1, not near %2").arg(largeMiddle).arg(centre)));
    // The name's letters rise from its distance from the top.
    const double nameTop = InfoTextLayout::NAME_DISTANCE_FROM_TOP;
    const double nameSize = InfoTextLayout::NAME_FONT_SIZE_PERCENTAGE;
    QVERIFY2(large[0].top > nameTop - 0.01 && large[0].top < nameTop + nameSize * 0.5,
             qPrintable(QString::number(large[0].top)));
    // The author's band follows at its own distance.
    QVERIFY2(large[1].top > InfoTextLayout::AUTHOR_DISTANCE_FROM_TOP - 0.01 &&
                 large[1].top < InfoTextLayout::AUTHOR_DISTANCE_FROM_TOP + InfoTextLayout::AUTHOR_FONT_SIZE_PERCENTAGE * 0.5,
             qPrintable(QString::number(large[1].top)));
}

QTEST_MAIN(TestScaling)
#include "tst_scaling.moc"
