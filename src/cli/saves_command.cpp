/*
 * Registers the saves command with its list, dump and put subcommands and returns the function
 * that runs the chosen one. Parsing fills one shared Options object; the returned function later
 * reads it, calls the matching saves function and turns the Outcome into printed lines and an exit
 * code. For put, --null and --ref are first turned into member forms, and a bad member number ends
 * there with exit code 2, before saves::put is called.
 */
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "platform/engine/log.hpp"
#include "storage/save_folder_tool.hpp"

namespace gv::cli {

namespace {

// "2:1" -> member 2 refers to member 1 (both from 1); nullopt for anything else.
std::optional<std::pair<std::size_t, std::size_t>> reference(const std::string& s) {
  std::size_t n = 0, m = 0;
  char colon = 0;
  std::istringstream in(s);
  // The eof test refuses trailing characters: "2:1" reads to the end and gives {2, 1}, while
  // "2:1x" stops before the x and gives nullopt.
  if (!(in >> n >> colon >> m) || colon != ':' || n == 0 || m == 0 || !in.eof()) return std::nullopt;
  return std::pair{n, m};
}

}  // namespace

Runner add_saves_command(CLI::App& app) {
  auto* cmd = app.add_subcommand("saves", "list, dump and write the record files of a save folder");
  cmd->require_subcommand(1);

  struct Options {
    std::string folder = ".";
    std::string file;
    std::string name;
    std::vector<std::string> texts;
    std::vector<std::size_t> nulls;
    std::vector<std::string> refs;
  };
  // The parser writes into these fields after this function has returned, so the runner holds a
  // copy of the pointer to keep them alive.
  auto o = std::make_shared<Options>();
  auto put_with_forms = [](const Options& o) {
    std::vector<format::MemberForm> forms;
    auto form = [&](std::size_t member) -> format::MemberForm& {
      // The list stays empty when neither option is given, and gets one default form per text on
      // first use. Callers check the member number first, since at() throws beyond the end.
      if (forms.size() < o.texts.size()) forms.resize(o.texts.size());
      return forms.at(member - 1);
    };
    auto refuse = [](std::string why) {
      saves::Outcome usage;
      usage.err.push_back(std::move(why));
      usage.exit_code = 2;
      return usage;
    };
    for (std::size_t n : o.nulls) {
      if (n > o.texts.size())
        return refuse("--null " + std::to_string(n) + ": there is no member " + std::to_string(n));
      form(n).kind = format::MemberForm::Kind::null;
    }
    for (const std::string& r : o.refs) {
      const auto nm = reference(r);
      if (!nm || nm->first > o.texts.size())
        return refuse("--ref " + r + ": give N:M, member N (from 1) referring to an earlier member M");
      // With two texts, "2:1" sets forms[1] to a reference to index 0. This loop runs after the
      // nulls, so a member named in both options ends as a reference.
      form(nm->first) = {format::MemberForm::Kind::reference, nm->second - 1};
    }
    return saves::put(o.folder, o.name, o.texts, forms);
  };

  auto* list = cmd->add_subcommand("list", "one JSON line per record file present, in table order");
  list->add_option("--data", o->folder, "the save folder (default: the current folder)");
  auto* dump = cmd->add_subcommand("dump", "the JSON line of one record file");
  dump->add_option("FILE", o->file, "path of the record file")->required();
  auto* put = cmd->add_subcommand("put", "write a record file through the record store");
  put->add_option("--data", o->folder, "the save folder (default: the current folder)");
  put->add_option("NAME", o->name, "record file name, such as /Level1.fun or /LevelName.fun")->required();
  put->add_option("TEXT", o->texts, "the member texts, in member order (one, or two for /LevelName.fun)")->required();
  put->add_option("--null", o->nulls, "write member N (from 1) as a null member; its TEXT is \"\"")
      ->check(CLI::PositiveNumber);
  put->add_option("--ref", o->refs, "N:M: write member N as a reference to member M's text; its TEXT is that text");

  return [o, list, dump, put, put_with_forms] {
    saves::Outcome r;
    if (*list)
      r = saves::list(o->folder);
    else if (*dump)
      r = saves::dump(o->file);
    else if (*put)
      r = put_with_forms(*o);
    for (const auto& line : r.out) std::cout << line << "\n";
    for (const auto& line : r.err) std::cerr << "glintvale saves: " << escape_controls(line) << "\n";
    return r.exit_code;
  };
}

}  // namespace gv::cli
