#pragma once

#include "platform/Status.h"
#include "ui/MyCarbonWindow.h"

#include <QString>
#include <QUrl>

class QTextBrowser;

namespace Ui {
class HelpWindow;
}

// The help window: one of the application's help pages, shown by the program itself, so that
// help needs no browser or desktop helper. A link within the page moves to its place; a link
// that leaves the page (the web, mail) goes to the user's program for it. Main thread only.
class HelpWindow final : public MyCarbonWindow {
    Q_OBJECT

public:
    HelpWindow();
    ~HelpWindow() override;

    // Shows the page (a plain file name, "CreatingAWorld.html") at `anchor`, the window
    // brought to the front. -43 when there is no such page; the window is then left as it was.
    Status showPage(const QString& page, const QString& anchor = QString());

    // Where the page is read from: the installed copy (share/vellisca/help), else the copy
    // compiled into the program; the one in the user's language (help/<language>/) when there
    // is one. Empty when there is no such page.
    static QUrl pageUrl(const QString& page);

    QTextBrowser* browser() const;
    // The page shown, without its anchor; empty before the first.
    QUrl page() const;

private:
    void linkActivated(const QUrl& link);

    Ui::HelpWindow* ui;
};
