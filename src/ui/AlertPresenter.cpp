/*
 * Turns an Alert into a message box and returns without waiting for the user. The kind picks the
 * icon, the parent and the modality; the box then lives on its own, runs the callback when it is
 * finished and deletes itself once closed.
 */
#include "ui/AlertPresenter.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// The object name of a refusal's box, by which the next refusal for its window finds it.
constexpr char REFUSAL_BOX_NAME[] = "refusal";

}  // namespace

void QtAlertPresenter::present(const Alert& alert, std::function<void()> dismissed)
{
    QWidget* parent = nullptr;
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (alert.kind) {
    case Alert::Kind::Failure:
        icon = QMessageBox::Critical;
        parent = QApplication::activeWindow();
        break;
    case Alert::Kind::Notice:
        break;
    case Alert::Kind::Refusal:
        parent = alert.window;
        if (parent) {
            // findChildren returns a list of its own, so deleting the window's children inside the
            // loop does not disturb the walk.
            for (QMessageBox* shown : parent->findChildren<QMessageBox*>(QLatin1String(REFUSAL_BOX_NAME),
                                                                         Qt::FindDirectChildrenOnly))
                delete shown;
        }
        break;
    }
    auto* box = new QMessageBox(icon, copyApplicationNameCFString(), alert.message, QMessageBox::Ok, parent);
    box->setInformativeText(alert.secondaryText);
    if (!alert.details.isEmpty())
        box->setDetailedText(alert.details);
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (alert.kind == Alert::Kind::Refusal)
        box->setObjectName(QLatin1String(REFUSAL_BOX_NAME));
    // The box is also the context of the connection, which therefore ends with it. The callback is
    // tested first because calling an empty std::function throws.
    QObject::connect(box, &QMessageBox::finished, box, [dismissed = std::move(dismissed)](int) {
        if (dismissed)
            dismissed();
    });
    if (alert.kind == Alert::Kind::Notice) {
        box->setModal(false);
        box->show();
        return;
    }
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
}

QString copyApplicationNameCFString()
{
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QString() : name;
}
