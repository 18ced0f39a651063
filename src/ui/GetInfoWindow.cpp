/*
 * Shows the current world's picture, or its name when there is no picture, as copied at the last
 * updateDisplay(). show() refreshes that copy before the base class brings the window forward.
 */
#include "ui/GetInfoWindow.h"

#include "platform/LocalizedStrings.h"
#include "ui/Globals.h"
#include "ui_GetInfoWindow.h"
#include "world/World.h"

#include <QMainWindow>
#include <QPixmap>

GetInfoWindow::GetInfoWindow()
    : MyCarbonWindow(QStringLiteral("GetInfoWindow")), ui(new Ui::GetInfoWindow)
{
    ui->setupUi(window);
}

GetInfoWindow::~GetInfoWindow()
{
    // Frees only the form's set of pointers; the widgets belong to `window`, which the base
    // destructor deletes afterwards.
    delete ui;
}

void GetInfoWindow::show()
{
    updateDisplay();
    MyCarbonWindow::show();
}

void GetInfoWindow::hide()
{
    MyCarbonWindow::hide();
}

void GetInfoWindow::updateDisplay()
{
    // Without a world the previous contents and title stay.
    if (!gCurrentWorld)
        return;
    picture = gCurrentWorld->getPicture();
    name = gCurrentWorld->getName();
    author = gCurrentWorld->getAuthor();
    description = gCurrentWorld->getDescription();
    if (!picture.isNull()) {
        ui->imageView->setPixmap(QPixmap::fromImage(picture));
        window->resize(picture.size());
    } else {
        ui->imageView->setPixmap(QPixmap());
        ui->imageView->setText(name);
    }
    window->setWindowTitle(name.isEmpty() ? localizedString(MISC_STRINGS_FILE, UNTITLED_WORLD_INFO_KEY)
                                          : localizedString(MISC_STRINGS_FILE, WORLD_INFO_KEY).arg(name));
}
