/*
 * Puts one timeline view in a frameless scroll area that fills the window, with no horizontal
 * scroll bar.
 */
#include "ui/liveview/LiveViewWindow.h"

#include "ui/liveview/LiveTimelineView.h"

#include <QMainWindow>
#include <QScrollArea>

LiveViewWindow::LiveViewWindow(LiveWorld& model) : MyCarbonWindow(QStringLiteral("LiveViewWindow"))
{
    window->setWindowTitle(tr("Live View"));
    auto* scroller = new QScrollArea(window);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setFocusPolicy(Qt::NoFocus);  // the view inside takes it
    m_view = new LiveTimelineView(model, scroller);
    // The scroll area owns the view from here and the window owns the scroll area, so nothing here
    // deletes them.
    scroller->setWidget(m_view);
    window->setCentralWidget(scroller);
    window->resize(1100, 460);
}

LiveViewWindow::~LiveViewWindow() = default;
