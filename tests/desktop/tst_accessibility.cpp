// What a screen reader and a keyboard user meet: every control that takes the keyboard focus in
// every window, on the demo world, has an accessible name, and the editor's tab order reaches
// every one of them.

#include "DesktopTestSupport.h"
#include "app/AppShell.h"
#include "audio/AudioEngine.h"
#include "ui/about/AboutWindow.h"
#include "ui/info/GetInfoWindow.h"
#include "ui/Globals.h"
#include "ui/liveview/LiveViewWindow.h"
#include "ui/editor/WorldEditorWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {


QString describe(const QWidget* w)
{
    QString path;
    for (const QWidget* p = w; p; p = p->parentWidget())
        path.prepend(QStringLiteral("/%1(%2)").arg(QString::fromLatin1(p->metaObject()->className()), p->objectName()));
    return path;
}

// The tab page a widget is on, or the window.
const QWidget* pageOf(const QWidget* w, const QWidget* root)
{
    for (const QWidget* p = w; p && p != root; p = p->parentWidget()) {
        if (qobject_cast<const QStackedWidget*>(p->parentWidget()))
            return p;
    }
    return root;
}

// The focusable widgets under root, the hidden ones of other tabs included: a control is
// named whether or not its tab is the current one.
QList<QWidget*> focusableControls(QWidget* root)
{
    QList<QWidget*> out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (w->focusPolicy() == Qt::NoFocus)
            continue;
        // The pieces that make up one control (a spin box's line edit, a scroll area's
        // viewport) are named through the control itself.
        if (w->focusProxy())
            continue;
        out << w;
    }
    return out;
}

}  // namespace

class TestAccessibility final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyFocusableControlIsNamed_data();
    void everyFocusableControlIsNamed();
    void tabOrderReachesEveryEditorControl();
    void editorAtTwiceTheTextSize();

private:
    QTemporaryDir m_dir;
    desktoptest::SilentDialogs m_dialogs;
    AlertRecorder m_alerts;
    std::unique_ptr<AppShell> m_shell;
};

void TestAccessibility::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCOMPARE(AudioEngine::useOfflineOutput(12000), status::kOK);
    m_shell = desktoptest::startQuietShell(m_dir.filePath(QStringLiteral("preferences.plist")), &m_dialogs, &m_alerts);
    QCOMPARE(m_shell->doOpenDocsEvent({QStringLiteral(VELLISCA_DEMO_WORLD)}), status::kOK);
    gWorldEditorWindow->startEditing();
    gAboutWindow->show();
    QAccessible::setActive(true);
}

void TestAccessibility::cleanupTestCase()
{
    m_shell.reset();
}

void TestAccessibility::everyFocusableControlIsNamed_data()
{
    QTest::addColumn<int>("window");
    QTest::newRow("World Editor") << 0;
    QTest::newRow("World Info") << 1;
    QTest::newRow("About") << 2;
    QTest::newRow("Live View") << 3;
}

void TestAccessibility::everyFocusableControlIsNamed()
{
    QFETCH(int, window);
    MyCarbonWindow* windows[] = {gWorldEditorWindow, gGetInfoWindow, gAboutWindow, gLiveViewWindow};
    QWidget* root = windows[window]->widget();
    QStringList unnamed;
    QStringList undescribed;
    QStringList alike;
    QHash<QString, QWidget*> seen;
    int controls = 0;
    for (QWidget* w : focusableControls(root)) {
        ++controls;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        const QString name = a ? a->text(QAccessible::Name).trimmed() : QString();
        if (name.isEmpty()) {
            unnamed << describe(w);
            continue;
        }
        // Our own controls also say what they do (Qt's tab bar speaks for itself).
        if (!w->objectName().startsWith(QLatin1String("qt_")) && !w->objectName().startsWith(QLatin1String("Scroll"))
            && a->text(QAccessible::Description).trimmed().isEmpty())
            undescribed << describe(w);
        // Two controls of one kind on one page must not sound the same.
        const QString key = QStringLiteral("%1/%2/%3").arg(quintptr(pageOf(w, root))).arg(int(a->role())).arg(name);
        if (seen.contains(key))
            alike << describe(w) + QStringLiteral(" and ") + describe(seen.value(key)) + QStringLiteral(": ") + name;
        seen.insert(key, w);
    }
    QVERIFY(controls > 0 || window == 1);
    QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("without an accessible name:\n") + unnamed.join(QLatin1Char('\n'))));
    QVERIFY2(undescribed.isEmpty(), qPrintable(QStringLiteral("without a description:\n") + undescribed.join(QLatin1Char('\n'))));
    QVERIFY2(alike.isEmpty(), qPrintable(QStringLiteral("named alike:\n") + alike.join(QLatin1Char('\n'))));
}

// Pressing Tab from the tab bar visits every enabled control of each editor tab that takes
// the focus by Tab, and nothing keeps the focus to itself (a text field that eats Tab).
void TestAccessibility::tabOrderReachesEveryEditorControl()
{
    QWidget* root = gWorldEditorWindow->widget();
    root->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(root));
    auto* tabs = root->findChild<QTabWidget*>();
    QVERIFY(tabs);
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        QSet<QWidget*> expected;
        for (QWidget* w : root->findChildren<QWidget*>()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(root) && w->isEnabled() && !w->focusProxy()
                && !w->inherits("QToolButton"))
                expected.insert(w);
        }
        QVERIFY(expected.size() > 2);
        tabs->tabBar()->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), tabs->tabBar());
        QSet<QWidget*> reached;
        for (int step = 0; step < 2 * expected.size(); ++step) {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            QTest::keyClick(focus, Qt::Key_Tab);
            QWidget* next = QApplication::focusWidget();
            while (next && next->focusProxy())
                next = next->focusProxy();
            if (next)
                reached.insert(next);
        }
        QStringList missed;
        for (QWidget* e : expected) {
            if (!reached.contains(e))
                missed << describe(e);
        }
        QVERIFY2(missed.isEmpty(),
                 qPrintable(tabs->tabText(page) + QStringLiteral(": not reached by Tab:\n") + missed.join(QLatin1Char('\n'))));
    }
}

// With the desktop's text at 200 %, the editor grows to fit: on every tab no label, button or
// field is squeezed below the size its text needs, and the window still fits a screen of
// twice the usual size (2560 x 1600).
void TestAccessibility::editorAtTwiceTheTextSize()
{
    const QFont normal = QApplication::font();
    QFont big = normal;
    big.setPointSizeF(normal.pointSizeF() * 2.0);
    QApplication::setFont(big);
    QWidget* root = gWorldEditorWindow->widget();
    auto* tabs = root->findChild<QTabWidget*>();
    QVERIFY(tabs);
    QStringList squeezed;
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        QApplication::processEvents();
        root->resize(root->sizeHint().expandedTo(root->minimumSizeHint()));
        QApplication::processEvents();
        QVERIFY2(root->width() <= 2560 && root->height() <= 1600,
                 qPrintable(QStringLiteral("%1 x %2").arg(root->width()).arg(root->height())));
        for (QWidget* w : root->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(root) || !(w->inherits("QLabel") || w->inherits("QAbstractButton") || w->inherits("QLineEdit")
                                              || w->inherits("QAbstractSpinBox")))
                continue;
            const QSize need = w->minimumSizeHint();
            if (w->width() < need.width() || w->height() < need.height())
                squeezed << QStringLiteral("%1: %2 x %3, needs %4 x %5")
                                .arg(describe(w))
                                .arg(w->width())
                                .arg(w->height())
                                .arg(need.width())
                                .arg(need.height());
        }
    }
    QApplication::setFont(normal);
    QVERIFY2(squeezed.isEmpty(), qPrintable(squeezed.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
