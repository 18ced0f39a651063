/*
 * Passes beeps to one replaceable handler, kept in a function-local static so that it is built on
 * first use.
 */
#include "platform/SystemBeep.h"

namespace {

std::function<void()>& beepHandler()
{
    static std::function<void()> handler;
    return handler;
}

}  // namespace

void systemBeep()
{
    if (beepHandler())
        beepHandler()();
}

void setSystemBeepHandler(std::function<void()> handler)
{
    beepHandler() = std::move(handler);
}
