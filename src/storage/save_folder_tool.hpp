#pragma once
// The save-folder tools behind `glintvale saves`: listing, dumping and writing record files of a
// folder outside a running game (QA, and save folders pulled from phones). The command line only
// prints what these return.
#include <string>
#include <string_view>
#include <vector>

#include "storage/save_system.hpp"

namespace gv::saves {

struct Outcome {
  std::vector<std::string> out;  // stdout lines
  std::vector<std::string> err;  // stderr lines
  int exit_code = 0;             // 0 done, 1 a file did not read or write, 2 a usage error
};

// A record file's bytes as the game reads them: the record type of its name's row decides, or, for
// a name that is not a record file's, the record type its class names. What the game would refuse
// comes back without texts and with the game's reason.
Save_System::Reading read(std::string_view name, std::string_view bytes);

// One JSON line per record file present in `folder`, in table order:
//   {"file": "/Level1.fun", "type": "Player_data", "members": {"coins": "150"}}
// A file that the game would refuse (it does not decode, holds another record type than its name
// calls for, or other members than its type) carries an "error" member with the reason and makes
// the exit code 1; the rest is listed all the same.
Outcome list(const std::string& folder);
// The same line for one file given by path; exit code 1 when it does not read.
Outcome dump(const std::string& path);
// Writes the record file `name` with the given member texts and prints its line: through the store
// when every member is its own text, directly in the forms given otherwise (`forms`: none, or one
// per member), to prepare the null members and member references that other writers leave. The
// texts are what the game reads back: a null member's must be empty, a reference's that of the
// member it points at. An unknown name, a wrong number of texts or forms, or texts that do not fit
// their forms are a usage error (exit code 2) and write nothing.
Outcome put(const std::string& folder, std::string_view name, const Record_texts& texts,
            const std::vector<format::MemberForm>& forms = {});

}  // namespace gv::saves
