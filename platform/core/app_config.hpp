#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/result.hpp"

namespace platform {

class App;
struct CommandCall;
using AppHandle = std::shared_ptr<App>;

using SetupHook = std::function<Result<void>(App&)>;
using CommandHandler = std::function<bool(AppHandle, CommandCall)>;
using MenuHandler = std::function<void(AppHandle, const std::string& id)>;
using SecondInstanceHandler =
    std::function<void(AppHandle, std::vector<std::string> args, std::string cwd)>;

// Platform components, registered on the builder in the order given.
namespace component {
struct SingleInstance {
  SecondInstanceHandler on_second_instance;
};
struct ScopedFileAccess {};
struct Dialogs {};
struct Notifications {};
struct DeepLinks {};
struct UrlOpener {};
struct WindowState {
  // Which properties are saved and restored. Visibility never is.
  bool size = true;
  bool position = true;
  bool maximized = true;
  bool decorations = true;
  bool fullscreen = true;
};
struct GlobalShortcuts {};
struct Autostart {
  std::vector<std::string> args;
};
}  // namespace component

using Component =
    std::variant<component::SingleInstance, component::ScopedFileAccess, component::Dialogs,
                 component::Notifications, component::DeepLinks, component::UrlOpener,
                 component::WindowState, component::GlobalShortcuts, component::Autostart>;

// What the builder hands the backend.
struct AppConfig {
  std::vector<Component> components;
  CommandHandler command_handler;
  MenuHandler menu_handler;
  SetupHook setup;
  // Once the last window is gone, nothing can bring one back: exit with 0.
  bool exit_when_last_window_closes = true;
  // Event names that begin so are the application's own: pages may listen
  // to them but never emit them.
  std::vector<std::string> reserved_event_prefixes;
};

}  // namespace platform
