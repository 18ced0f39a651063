// The alerts on screen: how each kind stands among the windows, that closing one tells whoever
// waits for it, and that a window's refusals do not pile up.

#include "ui/AlertPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

namespace {

// Message boxes are windows even when they have a parent, so walking the top-level widgets finds
// those with and without one. Hidden boxes are left out: one that was closed but still waits for
// its deletion does not count as shown.
QList<QMessageBox*> shownBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes.append(box);
    }
    return boxes;
}

// Without a window argument the alert's window stays null, as for the failure in the replacement
// test below.
Alert makeAlert(Alert::Kind kind, const QString& message, QWidget* window = nullptr)
{
    Alert alert;
    alert.kind = kind;
    alert.message = message;
    alert.secondaryText = QStringLiteral("What happened, in detail.");
    alert.window = window;
    return alert;
}

}  // namespace

// Lets the kind travel through a QVariant, which addColumn and QFETCH need. It has to stand before
// their first use.
Q_DECLARE_METATYPE(Alert::Kind)

class TestAlertPresenter final : public QObject {
    Q_OBJECT

private slots:
    // The boxes are expected to carry this name as their title.
    void initTestCase() { QApplication::setApplicationDisplayName(QStringLiteral("Vellisca")); }

    // A check that fails leaves its test early with the box still open, and the next test would
    // count it. topLevelWidgets() returns a list of its own, so deleting while looping does not
    // disturb the loop.
    void cleanup()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox*>(widget))
                delete widget;
        }
    }

    void eachKindStandsAsItShould_data()
    {
        QTest::addColumn<Alert::Kind>("kind");
        QTest::addColumn<bool>("windowInFront");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("modality");
        QTest::addColumn<QString>("parent");  // "front", "other" (the alert's window) or "none"
        QTest::newRow("failure") << Alert::Kind::Failure << true << int(QMessageBox::Critical)
                                 << int(Qt::WindowModal) << "front";
        // Window-modal without a window: modal to the application.
        QTest::newRow("failure, no window in front") << Alert::Kind::Failure << false << int(QMessageBox::Critical)
                                                     << int(Qt::WindowModal) << "none";
        QTest::newRow("notice") << Alert::Kind::Notice << true << int(QMessageBox::Information) << int(Qt::NonModal)
                                << "none";
        QTest::newRow("refusal") << Alert::Kind::Refusal << true << int(QMessageBox::Information)
                                 << int(Qt::WindowModal) << "other";
    }

    void eachKindStandsAsItShould()
    {
        QFETCH(Alert::Kind, kind);
        QFETCH(bool, windowInFront);
        QFETCH(int, icon);
        QFETCH(int, modality);
        QFETCH(QString, parent);

        // A refusal belongs to its window, which need not be the one in front.
        QMainWindow front, other;
        // Without this step both windows exist but neither is shown, so a failure finds no window
        // in front and its box has no parent.
        if (windowInFront) {
            other.show();
            front.show();
            front.activateWindow();
            // Activation comes from the window system some time after the request, so the alert
            // must wait for it.
            QVERIFY(QTest::qWaitForWindowActive(&front));
        }
        int dismissed = 0;
        // The presenter is a temporary and gone after this statement. The box and the callback
        // have to outlive it.
        QtAlertPresenter().present(makeAlert(kind, QStringLiteral("The message."), &other), [&] { ++dismissed; });

        const QList<QMessageBox*> boxes = shownBoxes();
        QCOMPARE(boxes.size(), 1);
        // Becomes null when the box is deleted, which the last check waits for.
        QPointer<QMessageBox> box = boxes.first();
        QCOMPARE(int(box->icon()), icon);
        QCOMPARE(box->windowTitle(), QStringLiteral("Vellisca"));
        QCOMPARE(box->text(), QStringLiteral("The message."));
        QCOMPARE(box->informativeText(), QStringLiteral("What happened, in detail."));
        QCOMPARE(int(box->windowModality()), modality);
        // The alert names `other` as its window in all rows, yet just the refusal is expected to
        // take it as parent.
        QWidget* expectedParent = parent == QLatin1String("front") ? &front
                                  : parent == QLatin1String("other") ? &other
                                                                     : nullptr;
        QCOMPARE(box->parentWidget(), expectedParent);

        // present() returns while the box is still open, so nothing may have been reported yet.
        // The click is handled synchronously and the count is compared directly, whereas the
        // deletion may need the event loop.
        QCOMPARE(dismissed, 0);
        box->button(QMessageBox::Ok)->click();
        QCOMPARE(dismissed, 1);
        QTRY_VERIFY(box.isNull());
    }

    void aRefusalTakesThePlaceOfTheOneShown()
    {
        QMainWindow window, another;
        window.show();
        another.show();
        QtAlertPresenter alerts;
        alerts.present(makeAlert(Alert::Kind::Refusal, QStringLiteral("First."), &window));
        alerts.present(makeAlert(Alert::Kind::Refusal, QStringLiteral("For another window."), &another));
        alerts.present(makeAlert(Alert::Kind::Failure, QStringLiteral("A failure.")));
        QCOMPARE(shownBoxes().size(), 3);
        // Finds the box through its parent, which works because a refusal is a child of its
        // window.
        QPointer<QMessageBox> first = window.findChild<QMessageBox*>();
        QVERIFY(first);

        alerts.present(makeAlert(Alert::Kind::Refusal, QStringLiteral("Second."), &window));
        // No event loop has run since present(), so the old box must be deleted within that call,
        // not later.
        QVERIFY(first.isNull());
        QStringList texts;
        for (const QMessageBox* box : shownBoxes())
            texts.append(box->text());
        // The order of the top-level widgets is not fixed, so the texts are sorted before they are
        // compared.
        texts.sort();
        QCOMPARE(texts, (QStringList{"A failure.", "For another window.", "Second."}));
    }
};

QTEST_MAIN(TestAlertPresenter)
#include "tst_alertpresenter.moc"
