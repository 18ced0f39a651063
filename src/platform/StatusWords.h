#pragma once

#include "platform/Status.h"

#include <QString>

namespace status {

// The plain words for a status, as an alert or a tool shows them: "not found", "permission
// denied". Translated through the "Status" table, whose keys are the English texts; a code
// without words of its own reads "unexpected error".
QString plainWords(Status s);

// The plain words with the number kept for reference, for tools and logs:
// "not found (status -43)".
QString describe(Status s);

}  // namespace status
