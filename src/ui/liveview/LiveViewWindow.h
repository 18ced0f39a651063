#pragma once

#include "ui/MyCarbonWindow.h"

class LiveTimelineView;
class LiveWorld;

// The live view of the playing world in a window of its own (World > Live View): the same
// timeline as the editor's Playing tab, over the same LiveWorld. Made once at start-up; closing
// hides it, and a hidden view costs nothing. Main thread only.
class LiveViewWindow final : public MyCarbonWindow {
    Q_OBJECT

public:
    explicit LiveViewWindow(LiveWorld& model);
    ~LiveViewWindow() override;

    LiveTimelineView* view() const { return m_view; }

private:
    LiveTimelineView* m_view = nullptr;
};
