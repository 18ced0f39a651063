#pragma once

// Outside programs the tests use to make their fixtures (ffmpeg, sox, python3, script).
// ./scripts/run-tests sets VELLISCA_REQUIRE_TOOLS=1: a missing tool is then a failure that names
// the Debian package to install, so that a run cannot pass with nothing tested. A test binary
// run by hand without it skips instead.

#include <QString>
#include <QtTest>

namespace testtools {

// True when VELLISCA_REQUIRE_TOOLS is set to anything but 0.
bool toolsRequired();

// "<what> is missing: install the Debian package <package> (scripts/install-deps.sh does)".
QByteArray missingMessage(const QString& what, const char* package);

}  // namespace testtools

// Skips, or fails under run-tests, unless `available`; `what` names the tool or encoder.
#define VELLISCA_REQUIRE_TOOL(available, what, package)                                      \
    do {                                                                                     \
        if (!(available)) {                                                                  \
            const QByteArray missing_ = testtools::missingMessage((what), (package));       \
            if (testtools::toolsRequired())                                                  \
                QFAIL(missing_.constData());                                                 \
            else                                                                             \
                QSKIP(missing_.constData());                                                 \
        }                                                                                    \
    } while (false)
