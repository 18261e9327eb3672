// The wire form of window.external calls where a page's script reaches the
// client through requests to a URI scheme (WebKit): each argument travels in
// the query as a type letter and its text, and the client hands them on as
// the control would, last-first.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/com.h"

namespace lv {

// The query of an address as name/value pairs, percent-decoded.
std::map<std::string, std::string> QueryOf(const std::string& uri);

// One argument: "s<text>", "i<integer>", "r<real>", "b1"/"b0", "z" (null);
// anything else (undefined, objects, functions) is an empty VARIANT.
VARIANT FromWire(const std::string& wire);

// The arguments "a0", "a1", ... of a query, last-first; the caller clears
// them. Linear in their number: a call with tens of thousands of arguments
// must not stall the GUI thread.
std::vector<VARIANT> ArgumentsOf(const std::map<std::string, std::string>& query);

}  // namespace lv
