/*
 * Draws the lanes of a playing world on a timeline that moves past a fixed line of now, next to a
 * level meter. The model's signal, the pace timer and the window's expose events lead through
 * followChange to refresh, which takes the snapshot that geometry and painting read. refresh
 * compares keys hashed from it with those last shown and invalidates the whole view, the lanes or
 * the meter. paintEvent then copies a cached backdrop, rebuilt when its own key differs, and draws
 * plays and meter over it. This following starts when the widget is shown and ends when it is
 * hidden.
 */
#include "ui/liveview/LiveTimelineView.h"

#include "audio/Crossfade.h"
#include "ui/QuietText.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSpanSeconds = LiveWorld::PAST_SECONDS + LiveWorld::AHEAD_SECONDS;
constexpr int kLargestLaneHeight = 58;
constexpr int kCurvePoints = 12;
// The timeline moves on in steps of this many pixels: two minutes over a window's width is a
// few pixels a second, and half the repaints cost half as much.
constexpr double kScrollStepPixels = 2.0;

// Qt's raster engine hands a fill of more than about 96 rows to its thread pool; waking the
// pool costs far more than such a fill, so tall fills go in bands of fewer rows.
constexpr int kBandRows = 64;

// The last band takes what remains: an area 150 high is filled as 64, 64 and 22 rows. An area
// without height draws nothing.
void fillInBands(QPainter& painter, const QRectF& area, const QColor& color)
{
    for (double y = area.top(); y < area.bottom(); y += kBandRows)
        painter.fillRect(QRectF(area.left(), y, area.width(), std::min<double>(kBandRows, area.bottom() - y)), color);
}

// One step of a running hash; the unsigned product wraps on overflow. The order of the values
// counts, so two lanes that change places give another key.
quint64 mix(quint64 key, quint64 value)
{
    return (key ^ value) * 0x100000001b3ULL;
}

QString laneKindText(PlayLane::Kind kind)
{
    switch (kind) {
    case PlayLane::Kind::LoopChain:
        return LiveTimelineView::tr("one after another");
    case PlayLane::Kind::Group:
        return LiveTimelineView::tr("group");
    case PlayLane::Kind::LoneSound:
        return LiveTimelineView::tr("sound");
    }
    return QString();
}

}  // namespace

// The colours of one picture, from the palette: readable on light and dark ones alike.
struct LiveTimelineView::Look {
    explicit Look(const QPalette& palette)
    {
        base = palette.color(QPalette::Base);
        alternate = palette.color(QPalette::AlternateBase);
        text = palette.color(QPalette::Text);
        highlight = palette.color(QPalette::Highlight);
        dark = base.lightnessF() < 0.5;
        loop = highlight;
        int h = 0, s = 0, l = 0;
        highlight.getHsl(&h, &s, &l);
        // The hue is turned by 150 degrees to stand apart from the loops: 210 becomes 0. A grey
        // highlight has hue -1 in Qt, which gives 149, and the saturation floor of 120 still makes
        // it a visible colour.
        environment = QColor::fromHsl((h + 150) % 360, std::max(s, 120), dark ? 150 : 110);
        // The quiet texts (the time scale, what a lane is) on the rows' two fills.
        faint = quietTextColour(text, base, alternate);
        grid = text;
        grid.setAlphaF(0.12);
        range = text;
        range.setAlphaF(dark ? 0.10 : 0.08);
        silent = dark ? QColor(255, 140, 120) : QColor(170, 40, 30);
        meter = dark ? QColor(90, 200, 110) : QColor(40, 150, 60);
    }
    QColor base, alternate, text, highlight, loop, environment, faint, grid, range, silent, meter;
    bool dark = false;
};

LiveTimelineView::LiveTimelineView(LiveWorld& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    // Qt does not clear the background for an opaque widget, so paintEvent has to cover each dirty
    // pixel; copying the backdrop does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Live view of the playing world"));
    setAccessibleDescription(tr("The last minute and the next of every lane of the world: what played, what plays next"));
    connect(&m_model, &LiveWorld::observed, this, &LiveTimelineView::followChange);
    m_pace.setTimerType(Qt::CoarseTimer);
    // The interval is set anew at each tick because it depends on the timeline's width, which a
    // resize changes.
    connect(&m_pace, &QTimer::timeout, this, [this] {
        followChange();
        m_pace.setInterval(paceMs());
    });
}

LiveTimelineView::~LiveTimelineView()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

QSize LiveTimelineView::sizeHint() const
{
    // A world without lanes counts as one lane, which keeps room for the text shown in its place.
    const int lanes = std::max<int>(1, int(m_snapshot.lanes.size()));
    return QSize(LABEL_WIDTH + 720 + METER_WIDTH, HEADER_HEIGHT + lanes * kLargestLaneHeight);
}

QSize LiveTimelineView::minimumSizeHint() const
{
    const int lanes = std::max<int>(1, int(m_snapshot.lanes.size()));
    return QSize(LABEL_WIDTH + 240 + METER_WIDTH, HEADER_HEIGHT + lanes * LANE_HEIGHT);
}

void LiveTimelineView::setSelectedLane(const std::optional<PlayLane>& lane)
{
    // The selection is part of backdropKey, so a new one makes the next paint rebuild the
    // backdrop. No signal is sent from here: the mouse and key handlers emit laneClicked
    // themselves, so a caller that sets the selection gets no echo.
    if (m_selected == lane)
        return;
    m_selected = lane;
    update();
}

// Frames

void LiveTimelineView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window's handle is looked up at each show, since the widget may have moved to another
    // window while hidden.
    followFrames();
}

void LiveTimelineView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_following = false;
    m_pace.stop();
    if (m_window)
        m_window->removeEventFilter(this);
    // Cleared so that the next show installs the filter again: followFrames skips the installation
    // when the handle equals m_window.
    m_window = nullptr;
}

void LiveTimelineView::followFrames()
{
    QWindow* handle = window()->windowHandle();
    if (m_window != handle) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = handle;
        if (m_window)
            m_window->installEventFilter(this);
    }
    // Without a window handle the view does not follow, and the pace timer is not started here.
    // The refresh below still takes one snapshot, so that the lanes are known.
    m_following = m_window != nullptr;
    if (m_following)
        m_pace.start(paceMs());
    refresh();
}

int LiveTimelineView::paceMs() const
{
    // The time the picture takes to move one scroll step, and no more often than the ticks came.
    const double stepSeconds = kSpanSeconds / std::max(1.0, timelineRect().width()) * kScrollStepPixels;
    // Over two minutes and 800 pixels, a step of two pixels takes 0.3 s, so the timer waits 300
    // ms. At that span, widths under 240 pixels reach the upper limit of one second.
    return std::clamp(int(std::lround(stepSeconds * 1000.0)), 67, 1000);
}

void LiveTimelineView::followChange()
{
    // Hidden, covered or minimised: nothing is taken and nothing drawn.
    if (m_following && m_window && m_window->isExposed() && isVisible())
        refresh();
}

bool LiveTimelineView::eventFilter(QObject* watched, QEvent* event)
{
    // A window back on screen shows the playback as it is now, not as it was when it went.
    if (watched == m_window && m_following && event->type() == QEvent::Expose && m_window->isExposed())
        followChange();
    // The event is just observed; the base class returns false, so the window still handles it.
    return QWidget::eventFilter(watched, event);
}

quint64 LiveTimelineView::meterKey() const
{
    // The level takes the bits from 16 up and the volume the bits below: level 0.5 and volume 0.8
    // give 50 and 160. Level changes too small to alter the rounded percentage cause no repaint.
    return quint64(std::lround(m_snapshot.masterLevel * 100.0)) << 16 | quint64(std::lround(m_snapshot.masterVolume * 200.0));
}

quint64 LiveTimelineView::pictureKey() const
{
    quint64 key = 0xcbf29ce484222325ULL;
    const QRectF area = timelineRect();
    const int rate = std::max(1, m_snapshot.sampleRate);
    const double pixelSeconds = kSpanSeconds / std::max(1.0, area.width());
    // The playback position enters in whole scroll steps, so the key holds still between them.
    // With 0.15 s per pixel a step is 0.3 s: at 10 s the value is 33, and it turns 34 at 10.2 s.
    key = mix(key, quint64(std::floor(double(m_snapshot.nowFrame) / rate / pixelSeconds / kScrollStepPixels)));
    key = mix(key, m_snapshot.playing);
    for (const LiveWorld::Lane& lane : m_snapshot.lanes) {
        key = mix(key, quint64(lane.id.kind) << 32 | lane.id.itemID);
        key = mix(key, qHash(lane.label) ^ qHash(lane.silentReason) ^ quint64(lane.notes.size()));
        for (const LiveWorld::Play& play : lane.plays) {
            key = mix(key, quint64(play.play.startFrame));
            key = mix(key, quint64(play.play.endFrame));
            // Volumes are compared in thousandths; a smaller difference may leave the key as it
            // was.
            key = mix(key, quint64(std::lround(play.play.volume * 1000.0)));
        }
        if (lane.pending) {
            key = mix(key, quint64(lane.pending->frame));
            key = mix(key, quint64(lane.pending->earliestFrame) ^ quint64(lane.pending->latestFrame) << 1);
        }
    }
    return key;
}

void LiveTimelineView::refresh()
{
    m_snapshot = m_model.snapshot();
    ++m_frames;
    // Both size hints depend on the number of lanes, so the layout has to ask for them again.
    if (int(m_snapshot.lanes.size()) != m_shownLanes) {
        m_shownLanes = int(m_snapshot.lanes.size());
        updateGeometry();
    }
    const quint64 key = pictureKey();
    const quint64 meter = meterKey();
    // The new snapshot is kept even when nothing visible changed; just the repaint is spared.
    if (key == m_shownKey && meter == m_shownMeterKey)
        return;
    // A stale backdrop can differ anywhere, labels and header included, so the whole widget is
    // repainted instead of the parts below.
    if (m_backdropKey != backdropKey()) {
        m_shownKey = key;
        m_shownMeterKey = meter;
        update();
        return;
    }
    // Only what moves: the lanes right of their labels, and the meter.
    if (key != m_shownKey) {
        m_shownKey = key;
        // The bottom is rounded up to take in a last row that ends within a pixel. The space under
        // the lanes can stay as it is, because the grid and the line of now keep their places
        // while the plays move.
        const int lanesBottom =
            m_snapshot.lanes.empty() ? height() : int(std::ceil(laneRect(int(m_snapshot.lanes.size()) - 1).bottom()));
        update(QRect(LABEL_WIDTH, HEADER_HEIGHT, width() - LABEL_WIDTH - METER_WIDTH, lanesBottom - HEADER_HEIGHT));
    }
    if (meter != m_shownMeterKey) {
        m_shownMeterKey = meter;
        update(meterRect().toAlignedRect());
    }
}

// Geometry

QRectF LiveTimelineView::timelineRect() const
{
    // Both dimensions are at least 1, even in a widget narrower than its label and meter columns.
    return QRectF(LABEL_WIDTH, HEADER_HEIGHT, std::max(1, width() - LABEL_WIDTH - METER_WIDTH),
                  std::max(1, height() - HEADER_HEIGHT));
}

double LiveTimelineView::xOfFrame(qint64 frame, const QRectF& area) const
{
    const int rate = std::max(1, m_snapshot.sampleRate);
    const double seconds = double(frame - m_snapshot.nowFrame) / rate;
    // The frame of now falls at the past's share of the width. With a minute on either side, a
    // frame 15 s ahead lies at (15 + 60) / 120, or 0.625 of the width. Frames outside the span
    // give positions outside the area, which callers must clip or skip.
    return area.left() + (seconds + LiveWorld::PAST_SECONDS) / kSpanSeconds * area.width();
}

QRectF LiveTimelineView::laneRect(int index) const
{
    const int lanes = std::max<int>(1, int(m_snapshot.lanes.size()));
    // The lanes share the height within limits: three lanes in 290 pixels would get 96.7 each and
    // are held to 58, leaving space below. Many lanes stop shrinking at LANE_HEIGHT and may run
    // past the bottom edge.
    const double height = std::clamp(double(this->height() - HEADER_HEIGHT) / lanes, double(LANE_HEIGHT),
                                     double(kLargestLaneHeight));
    return QRectF(0, HEADER_HEIGHT + index * height, width() - METER_WIDTH, height);
}

std::optional<PlayLane> LiveTimelineView::laneAt(const QPoint& point) const
{
    for (int i = 0; i < int(m_snapshot.lanes.size()); ++i) {
        // QRectF counts its edges as inside, so a point on the border of two rows goes to the
        // upper one. The row includes the label column but not the meter.
        if (laneRect(i).contains(point))
            return m_snapshot.lanes[size_t(i)].id;
    }
    return std::nullopt;
}

void LiveTimelineView::mousePressEvent(QMouseEvent* event)
{
    const std::optional<PlayLane> lane = laneAt(event->position().toPoint());
    if (!lane || event->button() != Qt::LeftButton) {
        // The base class ignores the press, which lets it go on to the parent widget.
        QWidget::mousePressEvent(event);
        return;
    }
    // Selected before the signal goes out, so that receivers already find the new selection in
    // place.
    setSelectedLane(lane);
    emit laneClicked(*lane);
}

void LiveTimelineView::keyPressEvent(QKeyEvent* event)
{
    const int step = event->key() == Qt::Key_Up ? -1 : event->key() == Qt::Key_Down ? 1 : 0;
    const int count = int(m_snapshot.lanes.size());
    if (step == 0 || count == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Starts just outside the list, so that without a selection, or with one whose lane is gone,
    // Down picks the first lane and Up the last: with three lanes, 3 - 1 = 2. At either end the
    // clamp keeps the lane instead of wrapping round.
    int index = step > 0 ? -1 : count;
    for (int i = 0; i < count; ++i) {
        if (m_selected && m_snapshot.lanes[size_t(i)].id == *m_selected)
            index = i;
    }
    const PlayLane lane = m_snapshot.lanes[size_t(std::clamp(index + step, 0, count - 1))].id;
    setSelectedLane(lane);
    emit laneClicked(lane);
}

// Painting

quint64 LiveTimelineView::backdropKey() const
{
    // Covers what paintBackdrop draws from: size, pixel ratio, palette, font, playing state,
    // selection and the lanes' texts. Anything new drawn there must be mixed in here too, or the
    // old image stays on screen.
    quint64 key = 0xcbf29ce484222325ULL;
    key = mix(key, quint64(width()) << 32 | quint64(height()));
    key = mix(key, quint64(std::lround(devicePixelRatioF() * 100.0)));
    key = mix(key, palette().cacheKey());
    key = mix(key, qHash(font().key()));
    key = mix(key, m_snapshot.playing);
    // The added 1 keeps a selected lane whose kind and id are both 0 apart from no selection.
    key = mix(key, m_selected ? (quint64(m_selected->kind) << 32 | m_selected->itemID) + 1 : 0);
    for (const LiveWorld::Lane& lane : m_snapshot.lanes) {
        key = mix(key, quint64(lane.id.kind) << 32 | lane.id.itemID);
        key = mix(key, qHash(lane.label));
        key = mix(key, qHash(lane.silentReason));
        // The separator keeps the notes "a" and "b" from hashing like a single note "ab".
        key = mix(key, qHash(lane.notes.join(QLatin1Char('\n'))));
    }
    return key;
}

// What stays while the playback moves on: the lanes' rows and labels, the time scale, the
// meter's frame. Drawn once into an image, until a lane, the selection or the size changes.
void LiveTimelineView::paintBackdrop()
{
    const qreal ratio = devicePixelRatioF();
    // Opaque and in the screen's usual format, so that putting it back is a plain copy.
    m_backdrop = QImage(size() * ratio, QImage::Format_RGB32);
    // Set before the painter opens, so that all drawing below uses logical coordinates.
    m_backdrop.setDevicePixelRatio(ratio);
    QPainter painter(&m_backdrop);
    const Look look(palette());
    // A new QImage holds undefined pixels, so the whole area is filled before anything else.
    fillInBands(painter, QRectF(rect()), look.base);
    const QRectF area = timelineRect();
    for (int i = 0; i < int(m_snapshot.lanes.size()); ++i)
        paintLaneBackdrop(painter, m_snapshot.lanes[size_t(i)], i, area, look);
    // Drawn after the rows, whose fills would otherwise hide the grid lines.
    paintHeader(painter, area, look);
    if (m_snapshot.lanes.empty()) {
        painter.setPen(look.faint);
        painter.drawText(area.adjusted(12, 8, -12, -8), Qt::AlignLeft | Qt::AlignTop,
                         tr("The world has no sounds to play."));
    }
    const QRectF column(width() - METER_WIDTH, 0, METER_WIDTH, height());
    // Drawn after the header, whose fill spans the full width and would cover the top of this
    // column.
    fillInBands(painter, column, look.alternate);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    painter.setFont(small);
    painter.setPen(look.faint);
    painter.drawText(QRectF(column.left(), 0, column.width(), HEADER_HEIGHT), Qt::AlignCenter, tr("Level"));
    m_backdropKey = backdropKey();
}

void LiveTimelineView::paintEvent(QPaintEvent* event)
{
    ++m_paints;
    if (m_backdrop.isNull() || m_backdropKey != backdropKey())
        paintBackdrop();
    QPainter painter(this);
    // The backdrop is opaque: copied, not blended.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const qreal ratio = m_backdrop.devicePixelRatio();
    for (const QRect& dirty : event->region()) {
        // At ratio 1 logical and image pixels coincide. Otherwise the source is scaled: at ratio
        // 2, a dirty 30 x 40 rectangle at (10, 20) is read as 60 x 80 from (20, 40).
        if (ratio == 1.0)
            painter.drawImage(dirty.topLeft(), m_backdrop, dirty);
        else
            painter.drawImage(QRectF(dirty), m_backdrop, QRectF(QPointF(dirty.topLeft()) * ratio, QSizeF(dirty.size()) * ratio));
    }
    // Back to blending, which the translucent plays and ranges need.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const Look look(palette());
    const QRectF area = timelineRect();
    // The painter is clipped to the dirty region, where the backdrop has just been restored.
    // Drawing all the plays again therefore does not darken translucent ones outside it.
    if (event->region().intersects(area.toAlignedRect())) {
        for (int i = 0; i < int(m_snapshot.lanes.size()); ++i)
            paintLanePlays(painter, m_snapshot.lanes[size_t(i)], i, area, look);
        // The line of now, over every lane.
        const double nowX = std::round(xOfFrame(m_snapshot.nowFrame, area));
        fillInBands(painter, QRectF(nowX, HEADER_HEIGHT - 4, 1, height() - HEADER_HEIGHT + 4), look.text);
    }
    if (event->region().intersects(meterRect().toAlignedRect()))
        paintMeter(painter, look);
}

void LiveTimelineView::paintHeader(QPainter& painter, const QRectF& area, const Look& look) const
{
    painter.fillRect(QRectF(0, 0, width(), HEADER_HEIGHT), look.alternate);
    painter.setPen(look.faint);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    painter.setFont(small);
    painter.drawText(QRectF(8, 0, LABEL_WIDTH - 16, HEADER_HEIGHT), Qt::AlignLeft | Qt::AlignVCenter,
                     m_snapshot.playing ? tr("Playing") : tr("Stopped"));
    const int rate = std::max(1, m_snapshot.sampleRate);
    for (int s = -int(LiveWorld::PAST_SECONDS); s <= int(LiveWorld::AHEAD_SECONDS); s += 10) {
        // The marks are placed relative to now, so they stand still while the playback advances.
        // That is what allows them to be part of the cached backdrop.
        const double x = std::round(xOfFrame(m_snapshot.nowFrame + qint64(s) * rate, area));
        fillInBands(painter, QRectF(x, HEADER_HEIGHT, 1, height() - HEADER_HEIGHT), look.grid);
        // The outermost marks get a line but no text: a box 80 pixels wide centred there would
        // reach into the neighbouring columns.
        if (s == -int(LiveWorld::PAST_SECONDS) || s == int(LiveWorld::AHEAD_SECONDS))
            continue;
        // Negative numbers bring their own sign, so just the later marks need a plus: "-30 s" and
        // "+30 s".
        const QString label = s == 0 ? tr("now") : s < 0 ? tr("%1 s").arg(s) : tr("+%1 s").arg(s);
        painter.setPen(s == 0 ? look.text : look.faint);
        painter.drawText(QRectF(x - 40, 0, 80, HEADER_HEIGHT), Qt::AlignCenter, label);
    }
}

void LiveTimelineView::paintLaneBackdrop(QPainter& painter, const LiveWorld::Lane& lane, int index, const QRectF& area,
                                         const Look& look) const
{
    const QRectF row = laneRect(index);
    painter.fillRect(row, index % 2 ? look.alternate : look.base);
    const bool selected = m_selected && *m_selected == lane.id;
    // The quiet text on the row's own fill: a selected row is tinted.
    QColor quiet = look.faint;
    if (selected) {
        QColor tint = look.highlight;
        tint.setAlphaF(0.22);
        painter.fillRect(row, tint);
        painter.fillRect(QRectF(row.left(), row.top(), 4, row.height()), look.highlight);
        const QColor fill = index % 2 ? look.alternate : look.base;
        // The opaque result of laying the tint over the row, needed because the quiet text's
        // colour is chosen against a solid fill. A channel of 1.0 under a highlight of 0.2 becomes
        // 1.0 - 0.8 x 0.22 = 0.824. The factor must match the tint's alpha above.
        const QColor tinted = QColor::fromRgbF(fill.redF() + (look.highlight.redF() - fill.redF()) * 0.22f,
                                               fill.greenF() + (look.highlight.greenF() - fill.greenF()) * 0.22f,
                                               fill.blueF() + (look.highlight.blueF() - fill.blueF()) * 0.22f);
        quiet = quietTextColour(look.text, tinted);
    }

    // The label: the lane's name, and under it what it is or what of it cannot play.
    const QRectF label(row.left() + 10, row.top() + 2, LABEL_WIDTH - 16, row.height() - 4);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(look.text);
    const QFontMetrics boldMetrics(bold);
    const double lineHeight = boldMetrics.height();
    // The name's box ends one pixel below the label's centre, exactly where the second line's box
    // begins.
    const QRectF nameLine(label.left(), label.center().y() - lineHeight + 1, label.width(), lineHeight);
    painter.drawText(nameLine, Qt::AlignLeft | Qt::AlignVCenter,
                     boldMetrics.elidedText(lane.label, Qt::ElideMiddle, int(label.width())));
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    painter.setFont(small);
    const QFontMetrics smallMetrics(small);
    // Notes take the place of the lane's kind, and the colour below changes with them.
    const QString second = !lane.notes.isEmpty() ? lane.notes.join(QStringLiteral(", ")) : laneKindText(lane.id.kind);
    painter.setPen(lane.notes.isEmpty() ? quiet : look.silent);
    painter.drawText(QRectF(label.left(), label.center().y() + 1, label.width(), smallMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, smallMetrics.elidedText(second, Qt::ElideRight, int(label.width())));

    if (!lane.silentReason.isEmpty()) {
        const QRectF lanes(area.left(), row.top(), area.width(), row.height());
        QFont italic = font();
        italic.setItalic(true);
        painter.setFont(italic);
        painter.setPen(look.silent);
        painter.drawText(lanes.adjusted(12, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(italic).elidedText(lane.silentReason, Qt::ElideRight, int(lanes.width() - 24)));
    }
    // Lies inside the row's own last pixel, so that the next row's fill does not cover it.
    painter.fillRect(QRectF(0, row.bottom() - 1, row.width(), 1), look.grid);
}

void LiveTimelineView::paintLanePlays(QPainter& painter, const LiveWorld::Lane& lane, int index, const QRectF& area,
                                      const Look& look) const
{
    const QRectF row = laneRect(index);
    painter.save();
    // Plays that cross the timeline's edges would otherwise run over the labels or the meter. The
    // restore at the end lifts the clip for the next lane and the line of now.
    painter.setClipRect(QRectF(area.left(), row.top(), area.width(), row.height()));
    const double bottom = row.bottom() - 3;
    // In a row 58 high the bottom lies at 55 and the full height is 50, so a play at full volume
    // stops 5 pixels below the row's top.
    const double tallest = row.height() - 8;
    const QColor color = lane.id.kind == PlayLane::Kind::LoopChain ? look.loop : look.environment;

    // Drawn first, so that actual plays lie over the dashed outline of the pending one.
    if (lane.pending) {
        const LiveWorld::Pending& pending = *lane.pending;
        const double from = xOfFrame(pending.earliestFrame, area);
        const double to = xOfFrame(pending.latestFrame, area);
        // A range of a pixel or less is left out: the start is then as good as fixed, and the
        // outline shows it.
        if (to > from + 1.0)
            painter.fillRect(QRectF(from, row.top() + 3, to - from, row.height() - 6), look.range);
        const double x = xOfFrame(pending.frame, area);
        const double w = std::max(3.0, xOfFrame(pending.frame + pending.lengthFrames, area) - x);
        const double h = std::max(3.0, std::clamp(pending.volume, 0.0, 1.0) * tallest);
        QPen outline(color, 1.5, Qt::DashLine);
        painter.setPen(outline);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(x, bottom - h, w, h));
    }

    QColor fill = color;
    fill.setAlphaF(0.75);
    // In Qt a factor below 100 makes darker() lighten, so the outline is slightly lighter than the
    // fill on dark palettes and darker on light ones.
    painter.setPen(QPen(color.darker(look.dark ? 90 : 130), 1.0));
    painter.setBrush(fill);
    for (const LiveWorld::Play& play : lane.plays) {
        const double x0 = xOfFrame(play.play.startFrame, area);
        // At least two pixels wide, so that a very short sound remains visible.
        const double x1 = std::max(x0 + 2.0, xOfFrame(play.play.endFrame, area));
        if (x1 < area.left() || x0 > area.right())
            continue;
        const double h = std::max(2.0, std::clamp(play.play.volume, 0.0, 1.0) * tallest);
        if (play.fadeInFrames <= 0 && play.fadeOutFrames <= 0) {
            painter.drawRect(QRectF(x0, bottom - h, x1 - x0, h));
            continue;
        }
        // The loop's gain along its cross-fades, as the mixer plays it.
        const qint64 length = play.play.endFrame - play.play.startFrame;
        // The outline starts at the bottom left, climbs along the fade-in, crosses to the
        // fade-out, descends along it and closes at the bottom. A side without a fade gets a
        // straight edge instead.
        QPainterPath path(QPointF(x0, bottom));
        for (int k = 0; k <= kCurvePoints && play.fadeInFrames > 0; ++k) {
            // Thirteen points from the play's start to the fade's end: with 24000 fade frames, k =
            // 6 gives frame 12000.
            const qint64 at = play.fadeInFrames * k / kCurvePoints;
            path.lineTo(xOfFrame(play.play.startFrame + at, area),
                        bottom - h * crossfadeGainAt(at, length, play.fadeInFrames, true));
        }
        if (play.fadeInFrames <= 0)
            path.lineTo(x0, bottom - h);
        for (int k = 0; k <= kCurvePoints && play.fadeOutFrames > 0; ++k) {
            // Counted from the play's start, as the gain function is given it: length 96000 with a
            // fade of 24000 runs from 72000 to 96000.
            const qint64 at = length - play.fadeOutFrames + play.fadeOutFrames * k / kCurvePoints;
            path.lineTo(xOfFrame(play.play.startFrame + at, area),
                        bottom - h * crossfadeGainAt(at, length, play.fadeOutFrames, false));
        }
        if (play.fadeOutFrames <= 0)
            path.lineTo(x1, bottom - h);
        path.lineTo(x1, bottom);
        path.closeSubpath();
        painter.drawPath(path);
    }
    painter.restore();
}

QRectF LiveTimelineView::meterRect() const
{
    return QRectF(width() - METER_WIDTH, HEADER_HEIGHT, METER_WIDTH, std::max(1, height() - HEADER_HEIGHT));
}

void LiveTimelineView::paintMeter(QPainter& painter, const Look& look) const
{
    const QRectF column(width() - METER_WIDTH, 0, METER_WIDTH, height());
    // The bar leaves 28 pixels below for the percentage, and its height stays between 20 and 320
    // whatever the widget's height.
    const QRectF bar(column.left() + 13, HEADER_HEIGHT + 6, column.width() - 26,
                     std::max(20.0, std::min(column.height() - HEADER_HEIGHT - 28, 320.0)));
    // Two fills, the second one pixel smaller on each side, leave a one-pixel frame.
    fillInBands(painter, bar, look.faint);
    fillInBands(painter, bar.adjusted(1, 1, -1, -1), look.base);
    const double level = std::clamp(m_snapshot.masterLevel, 0.0, 1.0);
    // Grows upward from the inner bottom edge: in a bar 202 high, a level of 0.25 fills 50 of the
    // 200 inner pixels.
    fillInBands(painter, QRectF(bar.left() + 1, bar.bottom() - 1 - level * (bar.height() - 2), bar.width() - 2,
                                level * (bar.height() - 2)), look.meter);
    // The world's volume: the level no play goes beyond.
    const double volumeY = std::round(bar.bottom() - m_snapshot.masterVolume * bar.height());
    painter.fillRect(QRectF(bar.left() - 5, volumeY - 1, bar.width() + 10, 2), look.text);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    painter.setFont(small);
    painter.setPen(look.text);
    painter.fillRect(QRectF(column.left(), bar.bottom() + 2, column.width(), 20), look.alternate);
    painter.drawText(QRectF(column.left(), bar.bottom() + 2, column.width(), 20), Qt::AlignCenter,
                     tr("%1%").arg(std::lround(level * 100.0)));
}
