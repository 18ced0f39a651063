// The end of the desktop session, as the session manager announces it.

#include "app/AppShell.h"

#include "ui/Globals.h"
#include "world/World.h"

#include <QEventLoop>

bool AppShell::commitDataForSessionEnd(bool interactionAllowed)
{
    if (!m_started || !gCurrentWorld->getModified())
        return true;
    // Whatever the user answers, or if the session ends us without asking, the changes are
    // on disk first.
    if (m_recovery)
        m_recovery->writeNow();
    if (!interactionAllowed)
        return true;
    bool quitting = false;
    QEventLoop wait;
    const auto ended = connect(this, &AppShell::endEventLoop, &wait, [&] {
        quitting = true;
        wait.quit();
    });
    const auto dropped = connect(this, &AppShell::pendingActionDropped, &wait, &QEventLoop::quit);
    // The quit's own flow: Save (with Save As for a world never saved), Don't Save or Cancel.
    if (m_askSaveChangesAction != ASK_SAVE_CHANGES_QUIT)
        doAskSaveChanges(ASK_SAVE_CHANGES_QUIT, FileAlias());
    if (m_askSaveChangesAction == ASK_SAVE_CHANGES_QUIT)
        wait.exec();
    disconnect(ended);
    disconnect(dropped);
    return quitting;
}
