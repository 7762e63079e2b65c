#pragma once
#include <string>
#include <string_view>

namespace gv::scenario {

// Text for XML and HTML, in content and in attributes, well-formed whatever `s` holds: the five
// special characters as entities, control characters other than tab and line breaks as "?",
// bytes that are not UTF-8 and U+FFFE, U+FFFF as U+FFFD (XML 1.0 can hold none of them).
std::string xml_escape(std::string_view s);

}  // namespace gv::scenario
