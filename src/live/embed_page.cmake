# Writes the page as a C++ byte array: no quoting of the HTML, whatever it holds.
file(READ ${IN} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUT} "// Made from page.html at build time.\n#include \"live/server.hpp\"\nnamespace {\nconst unsigned char kBytes[] = {${bytes} 0};\n}\nconst char* const gv::live::kPageHtml = reinterpret_cast<const char*>(kBytes);\n")
