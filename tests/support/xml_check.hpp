#pragma once
// Whether a text is well-formed XML, as a real parser (libxml2) reads it: what a CI tool or a
// browser that opens a JUnit file or an SVG picture would do.
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <string>

namespace gv::testing {

inline ::testing::AssertionResult well_formed_xml(const std::string& text) {
  xmlParserCtxtPtr context = xmlNewParserCtxt();
  xmlDocPtr doc = xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), "in-memory.xml", nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  const bool ok = doc != nullptr && context->wellFormed;
  const xmlError* e = xmlCtxtGetLastError(context);
  const std::string why = e && e->message ? "line " + std::to_string(e->line) + ": " + e->message : "no document";
  xmlFreeDoc(doc);
  xmlFreeParserCtxt(context);
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not well-formed XML, " << why << "in:\n" << text;
}

}  // namespace gv::testing
