#include "ui/DialogLooks.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QProxyStyle>
#include <QScreen>
#include <QTreeView>

#include <algorithm>

namespace {

// What a window manager takes of a title bar beside the title: its buttons and the window's
// icon, on the common desktops.
constexpr int kTitleBarChrome = 160;
constexpr int kFileDialogWidth = 860;
constexpr int kFileDialogHeight = 520;

class NoDialogButtonIconsStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

void useDialogButtonsWithoutIcons()
{
    if (dynamic_cast<NoDialogButtonIconsStyle*>(QApplication::style()))
        return;
    // The proxy takes over the style in use (the desktop's, or one asked for with -style) and
    // the application takes the proxy: the old style, now the proxy's, is not deleted.
    QApplication::setStyle(new NoDialogButtonIconsStyle(QApplication::style()));
}

void makeRoomForTitle(QWidget* dialog)
{
    // As the window system shows it: the application's name after a title of another name.
    QString title = dialog->windowTitle();
    const QString application = QGuiApplication::applicationDisplayName();
    if (!application.isEmpty() && title != application)
        title += QStringLiteral(" — ") + application;
    // A title bar's font is often bold and a little larger than the dialog's.
    QFont font = dialog->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.1);
    const int needed = QFontMetrics(font).horizontalAdvance(title) + kTitleBarChrome;
    // Some dialogs make their layout when first asked for a size (QInputDialog).
    dialog->minimumSizeHint();
    dialog->setMinimumWidth(std::max(dialog->minimumWidth(), needed));
    // A layout that sets the dialog's sizes itself (QInputDialog's) would take that back; the
    // default one keeps a minimum the dialog has of its own.
    if (QLayout* layout = dialog->layout(); layout && layout->sizeConstraint() != QLayout::SetFixedSize)
        layout->setSizeConstraint(QLayout::SetDefaultConstraint);
}

void fitFileDialog(QFileDialog* dialog)
{
    // Wider with a larger font, so that the name keeps its room beside the other columns.
    const int charWidth = dialog->fontMetrics().averageCharWidth();
    QSize size(std::max(kFileDialogWidth, 110 * charWidth), std::max(kFileDialogHeight, 64 * charWidth));
    if (const QScreen* screen = dialog->screen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    dialog->resize(size.expandedTo(dialog->sizeHint()));
    // Size, kind and date as wide as what they show; the name stretches.
    if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}
