
/*
 * Runs a live game session behind a small web server until a stop signal arrives. The runner
 * settles the data folder, installs the signal handlers, then creates the session and the server
 * that drives it. Log lines go to standard output, while the address, warnings and closing notes
 * go to standard error, so the log can be redirected on its own.
 */
#include <atomic>
#include <csignal>
#include <filesystem>
#include <iostream>

#include "cli/commands.hpp"
#include "game/registry.hpp"
#include "live/server.hpp"
#include "live/session.hpp"
#include "platform/engine/data_folder.hpp"
#include "platform/engine/log.hpp"
#include "scenario/steps.hpp"

namespace gv::cli {

namespace {

// Links the signal handler to the server loop. Nothing here sets it back to false, so it serves
// one session per process.
std::atomic<bool> g_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// Does nothing but store the flag, since little else is allowed inside a signal handler; the
// actual shutdown happens in normal code after server.run returns.
extern "C" void on_stop_signal(int) { g_stop = true; }

// Compares exact spellings without resolving names. The answer only decides whether the warning is
// printed; serving goes ahead either way.
bool loopback(const std::string& host) { return host == "127.0.0.1" || host == "localhost" || host == "::1"; }

}  // namespace

Runner add_play_command(CLI::App& app) {
  auto* cmd = app.add_subcommand("play",
                                 "play the game in real time in a browser: serves a page on 127.0.0.1 that shows "
                                 "the game and sends the keyboard, mouse and touch to it; --record writes the session "
                                 "as a scenario");
  auto build = std::make_shared<std::string>("game/build.json");
  auto scene = std::make_shared<std::string>();
  auto data = std::make_shared<std::string>();
  auto record = std::make_shared<std::string>();
  auto host = std::make_shared<std::string>("127.0.0.1");
  auto port = std::make_shared<int>(8080);
  auto quiet = std::make_shared<bool>(false);
  cmd->add_option("build", *build, "the build file (default game/build.json)");
  cmd->add_option("--scene", *scene, "the first scene (default: the build's first)");
  cmd->add_option("--data", *data, "the data folder (default: a fresh one under the temp folder)");
  cmd->add_option("--port", *port, "the port to serve on (default 8080; 0 for any free one)")
      ->check(CLI::Range(0, 65535));
  cmd->add_option("--host", *host, "the address to serve on (default 127.0.0.1: this machine only)");
  cmd->add_option("--record", *record, "write the session as a scenario to this file");
  cmd->add_flag("--quiet", *quiet, "no log lines");
  return [=] {
    namespace fs = std::filesystem;
    live::SessionOptions o;
    o.build_file = *build;
    o.scene = *scene;
    o.data = *data;
    // Left unset without --record, which is also what suppresses the closing message about
    // recorded frames.
    if (!record->empty()) o.record = *record;
    if (o.data.empty()) {
      try {
        // Has its own try block because it runs before the session's; a failure ends the command
        // with code 2.
        o.data = make_fresh_folder("play");
      } catch (const std::runtime_error& e) {
        std::cerr << "glintvale play: " << e.what() << "\n";
        return 2;
      }
    }
    if (!loopback(*host))
      std::cerr << "glintvale play: warning: serving on " << *host
                << ", so other machines that reach it can watch and steer the game\n";
    // Before the address is printed: whoever reads it may end the session at once.
    struct sigaction action {};
    // The other fields are zero, so SA_RESTART is off and a blocking call that a signal interrupts
    // can return instead of resuming.
    action.sa_handler = on_stop_signal;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    try {
      // Declared before the server, which refers to it, so that the server is destroyed first.
      live::Session session(game_registry(), o);
      if (!*quiet) session.game().log().set_sink([](const LogEntry& e) { std::cout << scenario::log_line(e) << '\n'; });
      live::Server server(session, {*host, *port});
      // An IPv6 address needs brackets in a URL, or its colons would run into the port: ::1 on
      // port 8080 becomes [::1]:8080.
      const std::string shown = host->find(':') != std::string::npos ? "[" + *host + "]" : *host;
      // Asks the server for the port, since with --port 0 the requested number is not the one in
      // use.
      std::cerr << "glintvale play: open http://" << shown << ":" << server.port() << "/ (Ctrl-C ends the session)\n"
                << "data folder: " << escape_controls(o.data) << "\n";
      server.run(g_stop);
      std::cout.flush();
      if (o.record)
        std::cerr << "glintvale play: recorded " << session.game().frame_count() << " frames in "
                  << escape_controls(*o.record) << "\n";
      return 0;
    } catch (const std::exception& e) {
      std::cerr << "glintvale play: " << escape_controls(e.what()) << "\n";
      return 2;
    }
  };
}

}  // namespace gv::cli
