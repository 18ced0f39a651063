/*
 * Gathers the texts that a window and its menus show, and judges whether a text is made up of
 * translations. The walk funnels what it finds through add(), which keeps each text with its place
 * and drops blanks and repeats; walkWindow() drives walkWidget(), which hands item views to
 * walkModel() and menus to walkMenu(). On the other side, addTranslation() collects patterns,
 * finish() joins them into one expression, and covers() may be asked only after that. Both sides
 * pass through withoutMarks(), so a label and its translation compare alike despite their
 * ampersands.
 */
#include "TextWalk.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace i18ntest {

namespace {

void walkModel(TextWalk& walk, QAbstractItemModel* model, const QModelIndex& parent, const QString& where)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex index = model->index(row, column, parent);
            for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::StatusTipRole),
                             int(Qt::AccessibleTextRole), int(Qt::AccessibleDescriptionRole)})
                walk.add(where + QLatin1String(" item"), index.data(role).toString());
            // Children hang off the first column by Qt's convention, so descending from the other
            // columns too could visit the same rows again.
            if (column == 0)
                walkModel(walk, model, index, where);
        }
    }
}

// Translations are compared as the reader sees them, so markup is removed, but only where Qt
// itself would guess rich text; plain text with a stray "<" stays as it is.
QString plain(const QString& text)
{
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

}  // namespace

void TextWalk::add(const QString& where, const QString& text)
{
    // The separator keeps place and text apart in the key: without it "ab" + "c" and "a" + "bc"
    // would count as one entry. The same text at two places is kept twice.
    const QString key = where + QLatin1Char('\x1f') + text;
    if (text.trimmed().isEmpty() || m_seen.contains(key))
        return;
    m_seen.insert(key);
    m_texts.append({where, text});
}

void TextWalk::walkWindow(QWidget* top, const QString& where)
{
    add(where + QLatin1String(" title"), top->windowTitle());
    if (auto* box = qobject_cast<QMessageBox*>(top)) {
        add(where, box->text());
        add(where, box->informativeText());
        add(where + QLatin1String(" details"), box->detailedText());
    }
    if (auto* files = qobject_cast<QFileDialog*>(top)) {
        // The rest of a file dialog is Qt's own.
        for (const QString& filter : files->nameFilters())
            add(where + QLatin1String(" filter"), filter);
        // Returning here keeps Qt's own buttons and labels out of the list, since the child
        // widgets are not walked.
        return;
    }
    if (auto* input = qobject_cast<QInputDialog*>(top))
        add(where, input->labelText());
    if (auto* progress = qobject_cast<QProgressDialog*>(top))
        add(where, progress->labelText());
    const QList<QTabWidget*> tabs = top->findChildren<QTabWidget*>();
    walkWidget(top, where);
    // A page that is not current is hidden, and walkWidget() skips hidden widgets, so each page is
    // brought forward in turn. The whole window is walked again each time; add() discards what was
    // already found.
    for (QTabWidget* tab : tabs) {
        const int current = tab->currentIndex();
        for (int i = 0; i < tab->count(); ++i) {
            tab->setCurrentIndex(i);
            walkWidget(top, where);
        }
        // The window is left on the tab it had, since the caller may go on using it.
        tab->setCurrentIndex(current);
    }
}

void TextWalk::walkWidget(QWidget* top, const QString& where)
{
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* widget : std::as_const(widgets)) {
        // Asks whether the widget would show if top were shown, so the walk also works on a window
        // that is not on screen.
        if (widget != top && !widget->isVisibleTo(top))
            continue;
        // findChildren() also returns dialogs and menus that merely have a parent in here; those
        // are windows of their own, and menus are reached through their actions below.
        if (widget->isWindow() && widget != top)
            continue;
        // Two unnamed widgets of one class share this place, so equal texts in them are recorded
        // once.
        const QString at = where + QLatin1Char(' ') + QString::fromLatin1(widget->metaObject()->className()) +
                           QLatin1Char(' ') + widget->objectName();
        add(at + QLatin1String(" tooltip"), plain(widget->toolTip()));
        add(at + QLatin1String(" status tip"), widget->statusTip());
        add(at + QLatin1String(" what's this"), plain(widget->whatsThis()));
        add(at + QLatin1String(" accessible name"), widget->accessibleName());
        add(at + QLatin1String(" accessible description"), widget->accessibleDescription());
        if (auto* label = qobject_cast<QLabel*>(widget))
            add(at, plain(label->text()));
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            add(at, button->text());
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            add(at, group->title());
        if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            add(at + QLatin1String(" placeholder"), line->placeholderText());
            // What the user types is theirs; a read-only field shows the program's.
            if (line->isReadOnly() && !qobject_cast<QAbstractSpinBox*>(widget->parentWidget()))
                add(at, line->text());
        }
        if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
            add(at + QLatin1String(" placeholder"), edit->placeholderText());
        if (auto* edit = qobject_cast<QTextEdit*>(widget))
            add(at + QLatin1String(" placeholder"), edit->placeholderText());
        if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
            add(at + QLatin1String(" suffix"), spin->suffix());
            add(at + QLatin1String(" prefix"), spin->prefix());
        }
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(widget)) {
            add(at + QLatin1String(" suffix"), spin->suffix());
            add(at + QLatin1String(" prefix"), spin->prefix());
        }
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget))
            add(at + QLatin1String(" special value"), spin->specialValueText());
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                add(at + QLatin1String(" item"), combo->itemText(i));
        }
        if (auto* tab = qobject_cast<QTabWidget*>(widget)) {
            for (int i = 0; i < tab->count(); ++i) {
                add(at + QLatin1String(" tab"), tab->tabText(i));
                add(at + QLatin1String(" tab tooltip"), tab->tabToolTip(i));
            }
        }
        if (auto* bar = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < bar->count(); ++i)
                add(at + QLatin1String(" tab"), bar->tabText(i));
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && view->model()) {
            QAbstractItemModel* model = view->model();
            for (int column = 0; column < model->columnCount(); ++column) {
                add(at + QLatin1String(" header"), model->headerData(column, Qt::Horizontal).toString());
                add(at + QLatin1String(" header tooltip"),
                    model->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString());
            }
            // Starts at the view's root index, so a view that shows only a branch of its model
            // yields only that branch's items.
            walkModel(*this, model, view->rootIndex(), at);
        }
        for (QAction* action : widget->actions()) {
            if (action->menu())
                walkMenu(action->menu(), at);
        }
    }
}

void TextWalk::walkMenu(QMenu* menu, const QString& where)
{
    // A menu that is filled or relabelled as it opens does so in slots on this signal, so it must
    // come before the title and the actions are read.
    emit menu->aboutToShow();
    const QString at = where + QLatin1String(" menu ") + withoutMarks(menu->title());
    add(at + QLatin1String(" title"), menu->title());
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        add(at, action->text());
        add(at + QLatin1String(" tooltip"), action->toolTip());
        add(at + QLatin1String(" status tip"), action->statusTip());
        add(at + QLatin1String(" what's this"), action->whatsThis());
        // A submenu is walked under the path of its parent menu; the comparison stops a menu whose
        // action leads back to itself from recursing without end.
        if (action->menu() && action->menu() != menu)
            walkMenu(action->menu(), at);
    }
}

// Reduces a label to its bare wording, for example "Save && &Quit..." to "Save & Quit". An
// ampersand at the very end has nothing to mark and is kept.
QString withoutMarks(const QString& text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;  // "&&" is one ampersand; "&x" is x underlined
        }
        result.append(text.at(i));
    }
    result = result.trimmed();
    for (const QLatin1String ellipsis : {QLatin1String("..."), QLatin1String("…")}) {
        if (result.endsWith(ellipsis))
            result = result.chopped(ellipsis.size()).trimmed();
    }
    return result;
}

// Turns a translation into a pattern where each placeholder stands for one or more characters:
// "Copy %1 of %2" matches "Copy 3 of 10". The pattern takes effect only once finish() has run.
void TranslatedTexts::addTranslation(const QString& text)
{
    // The expression looks for a backslash before the percent sign because escape() has already
    // run and turned "%1" into "\%1". Escaping after the replacement would destroy the inserted
    // ".+?".
    static const QRegularExpression placeholder(QStringLiteral("\\\\%L?(\\d+|n)"));
    QString pattern = QRegularExpression::escape(withoutMarks(text));
    pattern.replace(placeholder, QStringLiteral(".+?"));
    m_patterns.append(pattern);
}

// Allowed texts are looked up whole, not as patterns, and do not depend on finish(). They are
// stored without marks because coversPiece() strips its piece the same way.
void TranslatedTexts::allow(const QString& text)
{
    if (!text.trimmed().isEmpty())
        m_allowed.insert(withoutMarks(text));
}

void TranslatedTexts::finish()
{
    // The anchors enclose the whole group, so a translation must match a piece from end to end,
    // not just occur inside it. The dot option lets a placeholder's value contain line breaks.
    m_any = QRegularExpression(QStringLiteral("\\A(?:") + m_patterns.join(QLatin1Char('|')) + QStringLiteral(")\\z"),
                               QRegularExpression::DotMatchesEverythingOption);
    Q_ASSERT(m_any.isValid());
}

bool TranslatedTexts::coversPiece(const QString& piece) const
{
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    static const QRegularExpression fileName(QStringLiteral("\\A[^\\s/]+\\.\\w{2,5}\\z"));
    static const QRegularExpression address(QStringLiteral("\\A(\\w+://\\S+|[^\\s@]+@\\S+)\\z"));
    const QString text = withoutMarks(piece);
    // A piece without a letter in any script, such as "12:30" or an empty one, has nothing to
    // translate.
    if (!text.contains(letter) || m_any.match(text).hasMatch())
        return true;
    // A name may head what is said of it ("rain.ogg: ...").
    QString name = text;
    // The colon goes only after the translations were tried with it, so a translation that ends in
    // a colon still matches.
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    // What is no translation may still be an allowed name, a path (a slash anywhere is enough), a
    // file name without spaces and with an extension of two to five characters, or an address.
    return m_allowed.contains(name) || name.contains(QLatin1Char('/')) || fileName.match(name).hasMatch() ||
           address.match(name).hasMatch();
}

// Cuts the text at possible boundaries and looks for a way to join neighbouring pieces into
// covered runs. "Ready. Stop now?" gives starts {0, 7} and ends {6, 16}; it passes with one
// translation for the whole or with one for each sentence.
bool TranslatedTexts::covers(const QString& text) const
{
    // Where a sentence or a line may end and another text begin.
    static const QRegularExpression boundary(QStringLiteral("\\n|(?<=[.:;!?)])\\s+"));
    QList<qsizetype> starts{0};
    QList<qsizetype> ends;
    for (const QRegularExpressionMatch& match : boundary.globalMatch(text)) {
        ends.append(match.capturedStart());
        starts.append(match.capturedEnd());
    }
    ends.append(text.size());
    // Whether the pieces before start i are covered, piece by piece.
    QList<bool> covered(starts.size() + 1, false);
    covered[0] = true;
    for (qsizetype last = 0; last < ends.size(); ++last) {
        // Tries each run that ends at piece last, longest first, and accepts it only if everything
        // before it is covered. A translation with several sentences thus counts even when its
        // first sentence alone matches nothing.
        for (qsizetype first = 0; first <= last && !covered[last + 1]; ++first) {
            if (covered[first] && coversPiece(text.mid(starts[first], ends[last] - starts[first])))
                covered[last + 1] = true;
        }
    }
    return covered[ends.size()];
}

}  // namespace i18ntest
