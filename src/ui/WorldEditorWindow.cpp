/*
 * Ties the editor window's four tabs to the WorldEditorTabs numbers and starts the current world,
 * when there is one, on both showing and hiding.
 */
#include "ui/WorldEditorWindow.h"

#include "ui/Globals.h"
#include "ui_WorldEditorWindow.h"
#include "world/World.h"

#include <QTabWidget>

WorldEditorWindow::WorldEditorWindow()
    : MyCarbonWindow(QStringLiteral("WorldEditorWindow")), ui(new Ui::WorldEditorWindow)
{
    ui->setupUi(window);
    connect(ui->tabs, &QTabWidget::currentChanged, this,
            [this](int index) { showTab(WorldEditorTabs(index + 1)); });
}

WorldEditorWindow::~WorldEditorWindow()
{
    delete ui;
}

void WorldEditorWindow::startEditing()
{
    show();
}

void WorldEditorWindow::showTab(WorldEditorTabs tab)
{
    // Tab numbers are one above the widget's indexes: PICTURE_TAB, 3, is index 2. An index of -1,
    // meaning no tab, arrives as 0 and is turned away.
    if (tab < LOOP_SOUNDS_TAB || tab > WORLD_INFO_TAB)
        return;
    ui->tabs->setCurrentIndex(int(tab) - 1);
}

void WorldEditorWindow::show()
{
    if (gCurrentWorld)
        gCurrentWorld->start();
    MyCarbonWindow::show();
}

void WorldEditorWindow::hide()
{
    killSound();
    if (gCurrentWorld)
        gCurrentWorld->start();
    MyCarbonWindow::hide();
}

bool WorldEditorWindow::handleCommand(CommandID id)
{
    return false;
}

void WorldEditorWindow::killSound()
{
}
