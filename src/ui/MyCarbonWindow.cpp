/*
 * Wraps a QMainWindow so that closing hides it and the object can be used again. The event filter
 * set in the constructor turns a close event into close(), the same path Escape takes, which hides
 * the window and emits closedByUser. Each object is in a static list from construction to
 * destruction, so fromWidget() can lead from a top-level widget back to its owner.
 */
#include "ui/MyCarbonWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QMainWindow>
#include <QVariant>

#include <algorithm>

namespace {
constexpr char kControlSignatureProperty[] = "controlSignature";
constexpr char kControlNumberProperty[] = "controlNumber";

// Packs four characters, first one highest, as fourCharCode does: "open" gives 0x6F70656E. Text of
// another length, or with a character that does not fit in one byte, gives 0.
quint32 signatureFromText(const QString& text)
{
    if (text.size() != 4)
        return 0;
    quint32 code = 0;
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return 0;
        code = (code << 8) | quint32(c.unicode());
    }
    return code;
}
}  // namespace

std::vector<MyCarbonWindow*> MyCarbonWindow::MyCarbonWindow_List;

MyCarbonWindow::MyCarbonWindow(const QString& windowName)
    : window(new QMainWindow), m_windowName(windowName)
{
    window->setObjectName(windowName);
    window->installEventFilter(this);
    MyCarbonWindow_List.push_back(this);
}

MyCarbonWindow::~MyCarbonWindow()
{
    // Leaves the list first, so fromWidget() cannot return an object whose window is gone.
    MyCarbonWindow_List.erase(std::remove(MyCarbonWindow_List.begin(), MyCarbonWindow_List.end(), this),
                              MyCarbonWindow_List.end());
    window->removeEventFilter(this);
    delete window;
}

MyCarbonWindow* MyCarbonWindow::fromWidget(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    for (MyCarbonWindow* w : MyCarbonWindow_List) {
        if (w->window == widget)
            return w;
    }
    return nullptr;
}

bool MyCarbonWindow::isVisible() const
{
    return window->isVisible();
}

QWidget* MyCarbonWindow::myGetControlByID(quint32 signature, qint32 id) const
{
    const QList<QWidget*> children = window->findChildren<QWidget*>();
    // The search covers nested children too; with duplicate IDs the first one found wins.
    for (QWidget* child : children) {
        const QVariant sig = child->property(kControlSignatureProperty);
        if (!sig.isValid() || signatureFromText(sig.toString()) != signature)
            continue;
        if (child->property(kControlNumberProperty).toInt() == id)
            return child;
    }
    return nullptr;
}

QWidget* MyCarbonWindow::myGetControlByID(const char (&signature)[5], qint32 id) const
{
    return myGetControlByID(fourCharCode(signature), id);
}

qint32 MyCarbonWindow::myGetControlID(const QWidget* control)
{
    if (!control || !control->property(kControlSignatureProperty).isValid())
        return 0;
    return control->property(kControlNumberProperty).toInt();
}

void MyCarbonWindow::show()
{
    if (!window->isVisible())
        window->show();
    window->raise();
    window->activateWindow();
}

void MyCarbonWindow::hide()
{
    window->hide();
}

void MyCarbonWindow::close()
{
    // Hidden before the signal, so receivers already see isVisible() as false.
    hide();
    emit closedByUser();
}

void MyCarbonWindow::closeOnEscape()
{
    auto* escape = new QAction(window);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    escape->setShortcutContext(Qt::WindowShortcut);
    connect(escape, &QAction::triggered, this, &MyCarbonWindow::close);
    window->addAction(escape);
}

bool MyCarbonWindow::handleCommand(CommandID id)
{
    return false;
}

bool MyCarbonWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The window outlives its closing: the close box hides it instead.
    if (watched == window && event->type() == QEvent::Close) {
        // Ignoring the event makes QWidget::close() return false; returning true keeps it from
        // QMainWindow's own handling.
        event->ignore();
        close();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
