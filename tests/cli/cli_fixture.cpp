/*
 * Gives a test its own folder with a small scene and build, and runs the built command line there
 * as a child process. The constructor writes the two files first, so scenarios can name the build
 * by a relative path. Each run sends its output to files in that folder, waits for the child to
 * end and only then reads them back.
 */
#include "cli/cli_fixture.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

extern char** environ;

namespace gv::cli_test {

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

Cli::Cli() {
  write("s.json",
        R"({"name": "S", "objects": [{"name": "Lab", "components": [{"type": "Label", "fields": {"text": "hi"}}]}]})");
  write("build.json", R"({"name": "b", "scenes": ["s.json"]})");
}

std::string Cli::write(const std::string& name, const std::string& text) {
  const std::string path = folder_.path() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string Cli::scenario(const std::string& name, const std::string& steps) {
  return write(name, R"({"build": "build.json", "scene": "S", "steps": [{"do": "frames", "count": 1})" +
                         (steps.empty() ? "" : ", " + steps) + "]}");
}

Ran Cli::run(const std::vector<std::string>& args, const std::string& out_to, const std::string& err_to) {
  const std::string out_file = folder_.path() + "/.stdout", err_file = folder_.path() + "/.stderr";
  std::vector<std::string> all{GLINTVALE_CLI};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `all`, which must be complete by now and stay
  // unchanged until the spawn: another insertion could move them.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (out_to.empty() ? out_file : out_to).c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, (err_to.empty() ? err_file : err_to).c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string here = folder_.path();
  // File actions are carried out in the order added, so the redirections are opened before the
  // folder changes and a relative `out_to` or `err_to` is resolved from the test's own folder.
  posix_spawn_file_actions_addchdir_np(&actions, here.c_str());
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number directly; -1 is a code that no finished child can give.
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    return {-1, "", ""};
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return {code, out_to.empty() ? slurp(out_file) : "", err_to.empty() ? slurp(err_file) : ""};
}

}  // namespace gv::cli_test
