#pragma once

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

// Typing as the user does: one key at a time, each notice handled before the next key.
namespace typingtest {

inline void typeKeys(QWidget* target, const QString& text)
{
    for (QChar c : text) {
        QTest::keyClicks(target, QString(c));
        QCoreApplication::processEvents();
    }
}

// Selects the field's text, deletes it, then types `text` into it.
inline void replaceText(QLineEdit* target, const QString& text)
{
    target->setFocus();
    target->selectAll();
    QTest::keyClick(target, Qt::Key_Backspace);
    QCoreApplication::processEvents();
    typeKeys(target, text);
}

}  // namespace typingtest
