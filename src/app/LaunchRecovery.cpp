// The launch's first world, after the changes an earlier run kept and never saved have been
// offered back.

#include "app/AppShell.h"

#include "app/ShellDialogs.h"
#include "prefs/Preferences.h"
#include "ui/AlertPresenter.h"
#include "ui/AlertTexts.h"

void AppShell::launch(const QStringList& paths)
{
    if (!m_recovery) {
        openAtLaunch(paths);
        return;
    }
    const std::optional<WorldRecovery::Offer> offer = m_recovery->findOffer();
    if (!offer) {
        m_recovery->watch();
        openAtLaunch(paths);
        return;
    }
    m_navRecoveryDialog = true;
    m_dialogs->offerRecovery(offer->worldName, offer->writtenAt, [this, paths, offer = *offer](ShellDialogs::RecoveryAnswer answer) {
        m_navRecoveryDialog = false;
        if (!m_recovery)
            return;
        if (answer == ShellDialogs::RecoveryAnswer::Restore && restoreRecoveredWorld(offer)) {
            // Paths of the launch come after, through the ask-save-changes dialog.
            if (!paths.isEmpty())
                doOpenDocsEvent(paths);
            return;
        }
        if (answer == ShellDialogs::RecoveryAnswer::Restore) {
            // Told; the launch goes on as without a copy, which the next copy replaces.
            m_recovery->watch();
            openAtLaunch(paths);
            return;
        }
        m_recovery->discard();
        m_recovery->watch();
        openAtLaunch(paths);
    });
}

void AppShell::openAtLaunch(const QStringList& paths)
{
    if (paths.isEmpty()) {
        doOpenAppEvent();
        return;
    }
    // Started with a world (from a file manager, say), the user sees it start, known or not,
    // unless the preferences say otherwise.
    m_launchShowsInfo = gPrefs->getShowInfoAtLaunch();
    doOpenDocsEvent(paths);
    m_launchShowsInfo = false;
}

bool AppShell::restoreRecoveredWorld(const WorldRecovery::Offer& offer)
{
    // A fresh history whose clean state is the package on disk: the restored changes stay
    // unsaved. The user was editing: the editor shows the changes, and the world plays as it did.
    Opening opening;
    opening.load = [this, offer] { return m_recovery->restore(offer); };
    opening.failed = [this](Status err) { m_alerts->present(alerttext::keptChangesNotRestored(err)); };
    opening.opened = [this] { m_recovery->watch(); };
    opening.intoEditor = true;
    // Nothing plays yet at a launch, so the open comes at once, and with it its status.
    return openWorld(opening) == status::kOK;
}
