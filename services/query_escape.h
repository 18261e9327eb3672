// Values the client puts into the query of its own requests travel as they
// are, as the operator's servers expect, except for the few characters that
// would break the request or change what the server reads.
#pragma once

#include <string>

namespace lv {

// Blanks and control characters (a broken or injected request line), "&"
// and "#" (another parameter, a cut-off query), "%" and "+" (read back as
// escapes and spaces) become %XX; everything else stays as it is.
std::wstring EscapeForQuery(const std::wstring& value);

}  // namespace lv
