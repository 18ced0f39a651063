#pragma once

// Every text a window, menu or dialog shows, gathered with where it was seen, and the check
// that each came through a translation.

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

class QMenu;
class QWidget;

namespace i18ntest {

struct SeenText {
    QString where;
    QString text;
};

class TextWalk {
public:
    // Everything `top` shows: its title, every visible widget's texts, tooltips and accessible
    // texts, tab names, combo items, column headers and items; each tab of a tab widget in turn.
    void walkWindow(QWidget* top, const QString& where);
    // A menu's title and items, and its submenus.
    void walkMenu(QMenu* menu, const QString& where);
    void add(const QString& where, const QString& text);

    const QList<SeenText>& texts() const { return m_texts; }

private:
    void walkWidget(QWidget* widget, const QString& where);

    QList<SeenText> m_texts;
    QSet<QString> m_seen;
};

// The texts a translation gives: each one a pattern in which a placeholder stands for anything.
class TranslatedTexts {
public:
    void addTranslation(const QString& text);
    // Names and data that are no words of the program: the world's own texts, file names.
    void allow(const QString& text);
    void finish();

    // Whether `text`, split at its sentences and lines where it is put together of several,
    // is made of translations and allowed names only.
    bool covers(const QString& text) const;

private:
    bool coversPiece(const QString& piece) const;

    QStringList m_patterns;
    QSet<QString> m_allowed;
    QRegularExpression m_any;
};

// A text as compared: without its mnemonic marks and a trailing ellipsis.
QString withoutMarks(const QString& text);

}  // namespace i18ntest
