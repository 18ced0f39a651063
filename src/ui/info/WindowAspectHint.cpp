/*
 * Writes one fixed aspect ratio into an X11 window's size hints by reading the property, changing
 * the aspect fields and storing it again.
 */
#include "ui/info/WindowAspectHint.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// WM_NORMAL_HINTS: eighteen 32-bit fields; the first holds the flags, 11 to 14 the aspects.
constexpr int kHintFields = 18;
constexpr quint32 kAspectFlag = 1u << 7;
constexpr int kMinAspectNumerator = 11;
constexpr int kMinAspectDenominator = 12;
constexpr int kMaxAspectNumerator = 13;
constexpr int kMaxAspectDenominator = 14;

}  // namespace

bool setWindowAspectHint(QWidget* window, const QSize& aspect)
{
    // The created state is tested before winId() is called, since winId() would itself create a
    // native window.
    if (!window || aspect.isEmpty() || !window->testAttribute(Qt::WA_WState_Created))
        return false;
    // The interface is null when the application does not run on X11.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t* connection = x11->connection();
    const auto id = xcb_window_t(window->winId());

    // Keep what Qt has set (sizes, limits, gravity) and add the aspect to it.
    std::array<quint32, kHintFields> hints{};
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        connection, 0, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, kHintFields);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
        if (reply->format == 32) {
            // The value's length is in bytes; a property shorter than eighteen fields leaves the
            // rest zero.
            const int fields = std::min(kHintFields, xcb_get_property_value_length(reply) / 4);
            std::memcpy(hints.data(), xcb_get_property_value(reply), size_t(fields) * 4);
        }
        // The caller owns an xcb reply and releases it with free.
        std::free(reply);
    }
    hints[0] |= kAspectFlag;
    // Equal minimum and maximum leave one ratio: 500 x 300 is stored as 500/300 twice.
    hints[kMinAspectNumerator] = hints[kMaxAspectNumerator] = quint32(aspect.width());
    hints[kMinAspectDenominator] = hints[kMaxAspectDenominator] = quint32(aspect.height());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, kHintFields, hints.data());
    // xcb buffers requests, so without the flush the change could wait unsent.
    xcb_flush(connection);
    return true;
}
