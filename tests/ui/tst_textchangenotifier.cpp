/*
 * Checks that key presses in a watched text field reach the field's window as posted
 * TextChangedEvents. RecordingWindow catches them in event() and notes the field and its text at
 * that moment. Since the events are posted, the tests press keys first and then call
 * processEvents() to have the notices delivered, by which time the field holds the new text.
 */
#include "ui/TextChangeNotifier.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <vector>

namespace {

// A window that records every notice it gets, with the field's text when it arrives.
class RecordingWindow final : public QMainWindow {
public:
    // The text is a copy taken on arrival, so later typing or the field's destruction cannot
    // change what was noted.
    struct Notice {
        QWidget* field;
        QString text;
    };
    std::vector<Notice> notices;

protected:
    bool event(QEvent* event) override
    {
        // The type is checked before the static_cast. All other events go on to QMainWindow, which
        // needs them to show and lay out the window.
        if (event->type() == TextChangedEvent::eventType()) {
            QWidget* field = static_cast<TextChangedEvent*>(event)->field();
            QString text;
            // For a null field both casts give null and the text stays empty.
            if (auto* line = qobject_cast<QLineEdit*>(field))
                text = line->text();
            else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
                text = plain->toPlainText();
            notices.push_back({field, text});
            return true;
        }
        return QMainWindow::event(event);
    }
};

}  // namespace

class TestTextChangeNotifier final : public QObject {
    Q_OBJECT

private slots:
    void everyKeyPostsANoticeThatSeesTheNewText()
    {
        RecordingWindow window;
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        auto* field = new QLineEdit;
        layout->addWidget(field);
        window.setCentralWidget(central);
        TextChangeNotifier::installTextChangeNotifier(field);
        window.show();

        QTest::keyClick(field, Qt::Key_4);
        QVERIFY(window.notices.empty());  // posted, not sent
        QCoreApplication::processEvents();
        QVERIFY(!window.notices.empty());
        QCOMPARE(window.notices.back().field, field);
        QCOMPARE(window.notices.back().text, QStringLiteral("4"));

        window.notices.clear();
        QTest::keyClick(field, Qt::Key_Left);  // changes no text, still a notice
        QCoreApplication::processEvents();
        // One click is a press and a release, yet exactly one notice comes of it.
        QCOMPARE(window.notices.size(), size_t(1));
        QCOMPARE(window.notices.back().text, QStringLiteral("4"));

        window.notices.clear();
        // No key is involved, so a program can fill a field without being notified of its own
        // change.
        field->setText(QStringLiteral("set by the program"));
        QCoreApplication::processEvents();
        QVERIFY(window.notices.empty());
    }

    void noticesKeepTheTypingOrderAndNameTheirField()
    {
        RecordingWindow window;
        auto* central = new QWidget;
        auto* layout = new QVBoxLayout(central);
        auto* first = new QLineEdit;
        auto* second = new QPlainTextEdit;
        layout->addWidget(first);
        layout->addWidget(second);
        window.setCentralWidget(central);
        TextChangeNotifier::installTextChangeNotifier(first);
        TextChangeNotifier::installTextChangeNotifier(second);
        window.show();

        QTest::keyClick(first, Qt::Key_A);
        QTest::keyClick(second, Qt::Key_B);
        QTest::keyClick(first, Qt::Key_C);
        QCoreApplication::processEvents();
        std::vector<QWidget*> order;
        for (const auto& notice : window.notices) {
            // Runs of notices from one field are folded into one entry, so the check is about
            // order and not about the count for each key.
            if (order.empty() || order.back() != notice.field)
                order.push_back(notice.field);
        }
        QCOMPARE(order, (std::vector<QWidget*>{first, second, first}));
        // All three keys are in before the first notice is delivered, so the text is already
        // complete. Without Shift the letters are lower case.
        QCOMPARE(window.notices.back().text, QStringLiteral("ac"));
    }

    void aFieldWithoutAWindowPostsNothing()
    {
        RecordingWindow window;
        QLineEdit lonely;  // its own window
        TextChangeNotifier::installTextChangeNotifier(&lonely);
        QTest::keyClick(&lonely, Qt::Key_X);
        QCoreApplication::processEvents();
        QVERIFY(window.notices.empty());
        QCOMPARE(lonely.text(), QStringLiteral("x"));
    }

    void aNoticeForADestroyedFieldNamesNone()
    {
        RecordingWindow window;
        auto* central = new QWidget;
        auto* field = new QLineEdit(central);
        window.setCentralWidget(central);
        TextChangeNotifier::installTextChangeNotifier(field);
        QTest::keyClick(field, Qt::Key_Z);
        // The event is queued for the window, so Qt does not discard it with the field; it has to
        // report null instead of a dangling pointer.
        delete field;
        QCoreApplication::processEvents();
        QVERIFY(!window.notices.empty());
        QCOMPARE(window.notices.back().field, nullptr);
    }
};

QTEST_MAIN(TestTextChangeNotifier)
#include "tst_textchangenotifier.moc"
