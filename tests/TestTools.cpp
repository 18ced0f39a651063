/*
 * Decides whether a missing tool fails a test, and words the message.
 */
#include "TestTools.h"

namespace testtools {

bool toolsRequired()
{
    const QByteArray value = qgetenv("VELLISCA_REQUIRE_TOOLS");
    // Unset and empty both give false; "no" or "00" gives true.
    return !value.isEmpty() && value != "0";
}

QByteArray missingMessage(const QString& what, const char* package)
{
    return (what.trimmed() + QStringLiteral(" is missing: install the Debian package %1 (scripts/install-deps.sh does)")
                       .arg(QLatin1String(package)))
        .toUtf8();
}

}  // namespace testtools
