// Every window on the demo world, in a light and in a dark palette, as it renders: each text
// stands out from what is behind it by at least 4.5 to 1, measured on the pixels.

#include "RenderProbe.h"
#include "WindowTour.h"
#include "ui/Globals.h"
#include "ui/info/GetInfoWindow.h"
#include "ui/liveview/LiveTimelineView.h"
#include "world/World.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QtTest>

#include <memory>

namespace {

// A dark palette as dark desktop themes give one: light text on dark greys, a blue highlight.
QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x2d, 0x2f, 0x33), base(0x1f, 0x21, 0x24), button(0x3a, 0x3d, 0x42);
    const QColor text(0xe8, 0xe8, 0xe8), disabled(0x80, 0x82, 0x86);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, QColor(0x29, 0x2b, 0x2f));
    p.setColor(QPalette::ToolTipBase, QColor(0x18, 0x19, 0x1b));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0xa0, 0xa2, 0xa6));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(0xff, 0x55, 0x55));
    // The bevel shades are derived from the button colour so that they follow it. Its brightest
    // channel is 0x42, or 66: lighter(150) raises that to about 99, and darker(170) lowers it to
    // about 39.
    p.setColor(QPalette::Light, button.lighter(150));
    p.setColor(QPalette::Midlight, button.lighter(125));
    p.setColor(QPalette::Mid, button.darker(130));
    p.setColor(QPalette::Dark, button.darker(170));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x6f, 0xb8));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
    p.setColor(QPalette::LinkVisited, QColor(0xc0, 0x9c, 0xff));
    // The calls above name no colour group, so they set a role for the active, inactive and
    // disabled states alike. The greyed text therefore has to be set after them; set earlier, it
    // would be overwritten with the full-strength text colour.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

// One line for each text that is too faint, and an empty string when there is none, which callers
// take as a pass. An empty list of samples gives the same empty string, so a caller must check for
// that itself.
QString failures(const QList<contrast::TextSample>& samples)
{
    QStringList lines;
    for (const contrast::TextSample& s : samples) {
        if (!s.readable())
            lines << s.describe();
    }
    return lines.join(QLatin1Char('\n'));
}

// A label that paints its text in a colour of its own, whatever the palette says.
class FixedPenLabel final : public QWidget {
public:
    using QWidget::QWidget;
    // A plain member that schedules no repaint: set it before the widget is shown.
    QColor pen;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(pen);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Fixed"));
    }
};

}  // namespace


// The rows share one tour, so each has to leave the shell, the world and the palette as it found
// them. cleanup() sees to the windows and the palette, measure() to the world's texts and the
// fonts it changes.
class TestContrast final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void theProbeSeesFixedColours_data();
    void theProbeSeesFixedColours();
    void everyTextStandsOut_data();
    void everyTextStandsOut();

private:
    QList<contrast::TextSample> measure(windowtour::Window window, QWidget* shown);

    std::unique_ptr<windowtour::Tour> m_tour;
    QPalette m_light;
};

void TestContrast::initTestCase()
{
    // Taken from the style and set before the tour is built, so the shell's windows are created
    // under the same palette that cleanup() later restores.
    m_light = QApplication::style()->standardPalette();
    QApplication::setPalette(m_light);
    m_tour = std::make_unique<windowtour::Tour>();
    QString error;
    QVERIFY2(m_tour->start(&error), qPrintable(error));
}

void TestContrast::cleanupTestCase()
{
    m_tour.reset();
}

// Qt Test calls this after every data row, also when a check has returned early, so neither an
// open dialog nor the dark palette reaches the next row.
void TestContrast::cleanup()
{
    if (m_tour)
        m_tour->closeAll();
    QApplication::setPalette(m_light);
}

void TestContrast::theProbeSeesFixedColours_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("style sheet") << "sheet";
    QTest::newRow("widget palette") << "palette";
    QTest::newRow("painter pen") << "pen";
}

// Grey on grey, however the colour got there, is found; the palette's own colours pass.
void TestContrast::theProbeSeesFixedColours()
{
    QFETCH(QString, how);
    QWidget window;
    window.resize(300, 120);
    auto* readable = new QLabel(QStringLiteral("Readable"), &window);
    readable->setGeometry(10, 10, 280, 40);
    QWidget* faint = nullptr;
    if (how == QLatin1String("pen")) {
        auto* label = new FixedPenLabel(&window);
        // By the WCAG formula this grey reaches only about 1.98 to 1 even on pure white (1.05 /
        // 0.529), so it falls short of 4.5 on any lighter or darker light-theme background near
        // it.
        label->pen = QColor(0xb8, 0xb8, 0xb8);
        faint = label;
    } else {
        auto* label = new QLabel(QStringLiteral("Faint"), &window);
        if (how == QLatin1String("sheet")) {
            label->setStyleSheet(QStringLiteral("color: #b8b8b8;"));
        } else {
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, QColor(0xb8, 0xb8, 0xb8));
            label->setPalette(p);
        }
        faint = label;
    }
    faint->setGeometry(10, 60, 280, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QList<contrast::TextSample> samples = contrast::widgetTexts(&window);
    // Exactly one sample for each label: a text overlooked or reported twice fails here, before
    // the colours are judged.
    QCOMPARE(samples.size(), 2);
    for (const contrast::TextSample& s : samples) {
        // The labels are told apart by position: the readable one covers y 10 to 49, the faint one
        // 60 to 99. The check works both ways, so a readable text reported as faint fails too.
        const bool isFaint = s.rect.top() >= 60;
        QVERIFY2(isFaint == !s.readable(), qPrintable(s.describe()));
    }
}

// Expects `shown` to be exposed already. Texts that belong to widgets come from the probe
// directly; those painted into a picture are found by comparing two renderings that differ only in
// the text.
QList<contrast::TextSample> TestContrast::measure(windowtour::Window window, QWidget* shown)
{
    QList<contrast::TextSample> samples = contrast::widgetTexts(shown);
    if (window == windowtour::Window::Info) {
        // The world's texts are drawn into the picture: found by drawing it without them, once
        // they have come in.
        QTest::qWaitFor([] { return !gGetInfoWindow->textState().scrolling(); }, 5000);
        const QImage with = contrast::renderWindow(shown);
        // Kept because the world itself is emptied for the second picture, and later rows show the
        // same world. Nothing between here and the restoring may return early.
        const QString name = gCurrentWorld->getName();
        const QString author = gCurrentWorld->getAuthor();
        const QString description = gCurrentWorld->getDescription();
        gCurrentWorld->setName(QString());
        gCurrentWorld->setAuthor(QString());
        gCurrentWorld->setDescription(QString());
        gGetInfoWindow->updateDisplay();
        QApplication::processEvents();
        const QImage without = contrast::renderWindow(shown);
        gCurrentWorld->setName(name);
        gCurrentWorld->setAuthor(author);
        gCurrentWorld->setDescription(description);
        gGetInfoWindow->updateDisplay();
        samples += contrast::paintedTexts(with, without, QStringLiteral("the world's texts"));
    }
    // The timelines keep their lanes' labels in a picture: found by drawing it in another font.
    for (LiveTimelineView* view : shown->findChildren<LiveTimelineView*>()) {
        // findChildren() also returns views on pages that are not showing, whose texts nobody sees
        // at this stop.
        if (!view->isVisibleTo(shown))
            continue;
        const QImage first = contrast::renderWindow(view);
        const QFont font = view->font();
        QFont other = font;
        // Size and slant both change so that the glyphs land on different pixels: a 10 point
        // upright font becomes 12.5 point italic.
        other.setPointSizeF(font.pointSizeF() * 1.25);
        other.setItalic(!font.italic());
        view->setFont(other);
        const QImage second = contrast::renderWindow(view);
        view->setFont(font);
        // The two pictures hold the view alone and start at its own corner, so the view's position
        // within `shown` is passed along to place the samples in the window.
        samples += contrast::paintedTexts(first, second, QStringLiteral("the timeline"), view->mapTo(shown, QPoint(0, 0)));
    }
    return samples;
}

void TestContrast::everyTextStandsOut_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("stop");
    const QList<windowtour::Stop> stops = windowtour::stops();
    for (bool dark : {false, true}) {
        // A row carries the index into stops(), which the test looks up in a fresh list, so
        // stops() must give the same order on each call.
        for (int i = 0; i < stops.size(); ++i)
            QTest::addRow("%s: %s", dark ? "dark" : "light", stops[i].name) << dark << i;
    }
}

void TestContrast::everyTextStandsOut()
{
    QFETCH(bool, dark);
    QFETCH(int, stop);
    const windowtour::Stop where = windowtour::stops().at(stop);
    // Set before the window is opened, so that dialogs created by open() start with this palette;
    // the events processed next let windows that already exist take it up.
    QApplication::setPalette(dark ? darkPalette() : m_light);
    QApplication::processEvents();
    const QList<QWidget*> shown = m_tour->open(where);
    QVERIFY(!shown.isEmpty());
    QList<contrast::TextSample> samples;
    // A stop can show several top-level widgets, such as the menus of a menu bar. Their samples
    // are pooled, so one without text is accepted as long as another has some.
    for (QWidget* w : shown) {
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QApplication::processEvents();
        samples += measure(where.window, w);
    }
    // Something was found to measure: the probe looked where the texts are.
    QVERIFY(!samples.isEmpty());
    QVERIFY2(failures(samples).isEmpty(), qPrintable(QStringLiteral("texts below %1:1:\n").arg(contrast::READABLE) + failures(samples)));
}

QTEST_MAIN(TestContrast)
#include "tst_contrast.moc"
