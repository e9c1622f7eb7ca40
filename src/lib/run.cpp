/*
 * Builds and runs the desktop shell. It installs the panic log, registers platform components,
 * managed state and handlers on a builder, builds the app context on a dedicated thread, then runs
 * the event loop and ends the process with the loop's exit code.
 */
#include "lib/run.hpp"

#include <cstdio>
#include <cstdlib>

#include "commands/dispatch.hpp"
#include "commands/menu_events.hpp"
#include "context/app_context.hpp"
#include "context/embedded_assets.hpp"
#include "deep_link/second_instance.hpp"
#include "lib/managed_state.hpp"
#include "lib/panic_log.hpp"
#include "lib/setup.hpp"
#include "platform/base/panic.hpp"
#include "platform/base/thread.hpp"
#include "platform/core/command_call.hpp"
#include "platform/gtk/default_builder.hpp"

namespace shell {
namespace {

// Stack size in bytes for the thread that builds the application context: 8 × 1024 × 1024 =
// 8388608.
constexpr std::size_t CONTEXT_THREAD_STACK = 8 * 1024 * 1024;

}  // namespace

void run() {
  // Installed before anything else, so a panic anywhere later in startup is still recorded in the
  // panic log.
  install_panic_log();

  auto builder = platform::default_builder();
  namespace component = platform::component;
  builder.component(component::SingleInstance{handle_second_instance})
      .component(component::ScopedFileAccess{})
      .component(component::Dialogs{})
      .component(component::Notifications{})
      .component(component::DeepLinks{})
      .component(component::UrlOpener{})
      .component(component::WindowState{})
      .component(component::GlobalShortcuts{})
      .component(component::Autostart{});

  builder.manage(ZoomState(1.0)).manage(PendingDeepLink{}).manage(NetworkState(true));
  builder.invoke_handler(dispatch_command).on_menu_event(handle_menu_event).setup(setup_app);
  builder.reserve_event_prefix(SHELL_EVENT_PREFIX);

  // The context is built on its own thread with the larger stack; the result carries either the
  // context or the spawn error.
  auto context = platform::run_on_thread<platform::AppContext>(
      CONTEXT_THREAD_STACK,
      [assets = EMBEDDED_ASSETS] { return build_app_context(assets, shell_command_names()); });
  if (!context) platform::panic("failed to spawn the context thread: " + context.error().message);

  auto app = builder.build(std::move(context).value());
  if (!app)
    platform::panic("error while running Quorvanta E-Invoice desktop shell: " +
                    app.error().message);
  // std::_Exit skips static destructors and atexit handlers, so the C streams are flushed by hand
  // first; fflush(nullptr) flushes every open output stream.
  const int code = (*app)->run();
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace shell
