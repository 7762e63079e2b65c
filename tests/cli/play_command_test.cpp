// `glintvale play` in its own process: the address it prints, a signal that ends the session with
// the recording finished, a port in use, and the warning for a wider host.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "cli/cli_fixture.hpp"

namespace gv::cli_test {
namespace {

using namespace std::chrono_literals;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A play session in the background, its standard error in a file.
struct Playing {
  pid_t pid = -1;
  std::string err;
  Playing(const std::string& folder, const std::vector<std::string>& args, const std::string& err_file)
      : err(err_file) {
    pid = ::fork();
    if (pid == 0) {
      if (::chdir(folder.c_str()) != 0) ::_exit(127);
      const int e = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int n = ::open("/dev/null", O_WRONLY);
      ::dup2(e, 2);
      ::dup2(n, 1);
      std::vector<char*> argv{const_cast<char*>(GLINTVALE_CLI), const_cast<char*>("play")};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(GLINTVALE_CLI, argv.data());
      ::_exit(127);
    }
  }
  // The port from "open http://127.0.0.1:PORT/", once printed; 0 when it never is.
  int port() const {
    const std::regex address(R"(open http://[^ ]+:([0-9]+)/)");
    for (int i = 0; i < 300; ++i) {
      std::smatch m;
      const std::string text = read_file(err);
      if (std::regex_search(text, m, address)) return std::stoi(m[1]);
      std::this_thread::sleep_for(20ms);
    }
    return 0;
  }
  int end(int signal) {
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  ~Playing() {
    if (pid > 0) end(SIGKILL);
  }
};

TEST_F(Cli, PlayEndsCleanlyOnASignalWithTheRecordingFinished) {
  for (int signal : {SIGINT, SIGTERM}) {
    const std::string record = folder() + "/session.json";
    std::remove(record.c_str());
    Playing play(folder(), {"build.json", "--port", "0", "--data", folder() + "/data", "--record", record},
                 folder() + "/err.txt");
    ASSERT_GT(play.port(), 0) << read_file(play.err);
    // Frames recorded reach the file within a second; a slow machine (a sanitizer build under
    // load) may take a while for the first.
    for (int i = 0; i < 500 && read_file(record).find(R"("do":"frames")") == std::string::npos; ++i)
      std::this_thread::sleep_for(20ms);
    EXPECT_EQ(play.end(signal), 0) << read_file(play.err);
    const std::string scenario = read_file(record);
    EXPECT_NE(scenario.find(R"({"do":"expect_scene","scene":"S"})"), std::string::npos) << scenario;
    EXPECT_EQ(run({"run", record, "--quiet"}).code, 0) << scenario;
  }
}

TEST_F(Cli, PlayOnAPortInUseIsAClearErrorAndAWiderHostIsWarnedOf) {
  Playing first(folder(), {"build.json", "--port", "0", "--data", folder() + "/data"}, folder() + "/err1.txt");
  const int port = first.port();
  ASSERT_GT(port, 0) << read_file(first.err);
  const Ran second = run({"play", "build.json", "--port", std::to_string(port), "--data", folder() + "/data2"});
  EXPECT_EQ(second.code, 2);
  EXPECT_NE(second.err.find("cannot listen on 127.0.0.1:" + std::to_string(port) + ": the port is in use"),
            std::string::npos)
      << second.err;
  Playing wide(folder(), {"build.json", "--port", "0", "--host", "0.0.0.0", "--data", folder() + "/data3"},
               folder() + "/err2.txt");
  ASSERT_GT(wide.port(), 0) << read_file(wide.err);
  EXPECT_NE(read_file(wide.err).find("warning: serving on 0.0.0.0"), std::string::npos);
  EXPECT_EQ(wide.end(SIGTERM), 0);
  EXPECT_EQ(first.end(SIGTERM), 0);
}

}  // namespace
}  // namespace gv::cli_test
