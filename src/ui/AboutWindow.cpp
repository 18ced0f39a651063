/*
 * Builds the widgets at construction but leaves the graphic and the version line to the first
 * show, so a window that is never opened does not load the image.
 */
#include "ui/AboutWindow.h"

#include "platform/ImageLoading.h"
#include "ui_AboutWindow.h"

#include <QCoreApplication>
#include <QPixmap>

AboutWindow::AboutWindow()
    : MyCarbonWindow(QStringLiteral("AboutWindow")), ui(new Ui::AboutWindow)
{
    ui->setupUi(window);
}

AboutWindow::~AboutWindow()
{
    delete ui;
}

void AboutWindow::show()
{
    if (!contentLoaded) {
        const QImage graphic = makeCGImageFromImageResource(QStringLiteral("AboutWindowGraphic.jpg"));
        // Without a readable graphic the label keeps what setupUi gave it.
        if (!graphic.isNull())
            ui->titleGraphic->setPixmap(QPixmap::fromImage(graphic));
        ui->versionText->setText(QCoreApplication::applicationName() + QLatin1Char(' ')
                                 + QCoreApplication::applicationVersion());
        contentLoaded = true;
    }
    MyCarbonWindow::show();
}
