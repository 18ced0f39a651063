/*
 * Builds the secondary text of an error alert from a status and a detail, then hands message, text
 * and callback to the installed presenter or, when there is none, to a message box. The presenter
 * is global, so a change applies from the next alert on.
 */
#include "ui/ErrorAlert.h"

#include "platform/StatusWords.h"

#include <QApplication>
#include <QMessageBox>

namespace {

AlertPresenter gAlertPresenter;

void presentInMessageBox(const QString& message, const QString& secondaryText, std::function<void()> dismissed)
{
    auto* box = new QMessageBox(QMessageBox::Critical, copyApplicationNameCFString(), message, QMessageBox::Ok,
                                QApplication::activeWindow());
    box->setInformativeText(secondaryText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(box->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    // An empty std::function throws when called, hence the test.
    QObject::connect(box, &QMessageBox::finished, box, [dismissed = std::move(dismissed)](int) {
        if (dismissed)
            dismissed();
    });
    box->open();
}

}  // namespace

QString errorAlertSecondaryText(Status error, const QString& detail)
{
    QString text;
    if (error != status::kOK) {
        QString words = status::plainWords(error);
        if (!words.isEmpty())
            words[0] = words[0].toUpper();
        // If the words for status 5 were "disk full", this gives "Disk full (5)"; a detail then
        // follows after a blank line. With status 0 the detail stands alone.
        text = QStringLiteral("%1 (%2)").arg(words).arg(error);
    }
    if (!detail.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + detail;
    return text;
}

void showErrorAlert(const QString& message, Status error, const QString& detail, std::function<void()> dismissed)
{
    const QString secondary = errorAlertSecondaryText(error, detail);
    if (gAlertPresenter)
        gAlertPresenter(message, secondary, std::move(dismissed));
    else
        presentInMessageBox(message, secondary, std::move(dismissed));
}

void setAlertPresenter(AlertPresenter presenter)
{
    gAlertPresenter = std::move(presenter);
}

QString copyApplicationNameCFString()
{
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QString() : name;
}
