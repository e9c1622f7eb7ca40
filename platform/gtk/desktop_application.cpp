#include "platform/gtk/desktop_application.hpp"

#include <fstream>
#include <iostream>
#include <iterator>

#include "platform/gtk/main_thread.hpp"

namespace platform::gtk {
namespace {

int on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
  return guarded([&] {
    auto& hooks = *static_cast<DesktopApplication::Hooks*>(data);
    if (!g_application_command_line_get_is_remote(command_line)) {
      hooks.activate();
      return 0;
    }
    int argc = 0;
    gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
    std::vector<std::string> args(argv, argv + argc);
    g_strfreev(argv);
    const gchar* cwd = g_application_command_line_get_cwd(command_line);
    hooks.second_instance(std::move(args), cwd ? cwd : "");
    // Returning ends the later launch with this status.
    return 0;
  });
}

}  // namespace

std::vector<std::string> process_arguments() {
  // A process's arguments never change: read once, not on every call that
  // asks for them (a page may ask for the launch's deep links often). Never
  // destroyed: work still running on a worker as the process exits may read
  // them after the static destructors have run.
  static const auto& args = *new const std::vector<std::string>([] {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> read;
    for (std::size_t start = 0; start < all.size();) {
      auto end = all.find('\0', start);
      if (end == std::string::npos) end = all.size();
      read.emplace_back(all, start, end - start);
      start = end + 1;
    }
    return read;
  }());
  return args;
}

DesktopApplication::DesktopApplication(const std::string& id, bool unique, Hooks hooks)
    : unique_(unique), hooks_(std::move(hooks)) {
  assert_main_thread();
  auto flags = G_APPLICATION_HANDLES_COMMAND_LINE;
  if (!unique) flags = static_cast<GApplicationFlags>(flags | G_APPLICATION_NON_UNIQUE);
  application_.reset(gtk_application_new(id.empty() ? nullptr : id.c_str(), flags));
  g_signal_connect(application_.get(), "startup",
                   G_CALLBACK(+[](GApplication* application, gpointer data) {
                     guarded([&] {
                       // gtk_init has just named the window class after the program; docks
                       // match windows to the desktop entry, which is named after the id.
                       if (const gchar* app_id = g_application_get_application_id(application))
                         gdk_set_program_class(app_id);
                       static_cast<Hooks*>(data)->startup();
                     });
                   }),
                   &hooks_);
  g_signal_connect(application_.get(), "command-line", G_CALLBACK(on_command_line), &hooks_);
}

int DesktopApplication::run() {
  assert_main_thread();
  GApplication* application = G_APPLICATION(application_.get());
  GError* raw_error = nullptr;
  if (!g_application_register(application, nullptr, &raw_error)) {
    GErrorPtr error(raw_error);
    std::cerr << "the application could not register: " << error->message << '\n';
    return 1;
  }
  const bool first = !g_application_get_is_remote(application);
  // Without a session bus GLib goes on as a first instance of its own.
  if (unique_ && first && !g_application_get_dbus_connection(application))
    std::cerr << "no D-Bus session bus: this launch does not check for a running instance\n";
  // The loop runs until quit(), with or without windows.
  if (first && !held_) {
    g_application_hold(application);
    held_ = true;
  }
  auto args = process_arguments();
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return g_application_run(application, static_cast<int>(args.size()), argv.data());
}

void DesktopApplication::quit() {
  assert_main_thread();
  if (held_) {
    held_ = false;
    g_application_release(G_APPLICATION(application_.get()));
  }
  g_application_quit(G_APPLICATION(application_.get()));
}

}  // namespace platform::gtk
