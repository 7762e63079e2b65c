#pragma once
#include <string>
#include <string_view>

namespace gv::scenario {

// Text for XML and HTML, in content and in attributes: the five special characters as entities,
// control characters other than tab and line breaks (which XML 1.0 cannot hold) as "?".
std::string xml_escape(std::string_view s);

}  // namespace gv::scenario
