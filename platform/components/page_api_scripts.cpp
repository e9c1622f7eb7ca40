#include "platform/components/page_api_scripts.hpp"

#include <array>

namespace platform {
namespace {

// Each text adds one frozen part to window.__DESKTOP__; a part's calls are
// commands of its component, checked like any other.
constexpr std::array<std::string_view, 9> SCRIPTS = {
    // The framework's own part: the object and its core stay as the web
    // process made them.
    R"js((function () {
  var api = window.__DESKTOP__;
  if (!api) return;
  Object.freeze(api.core);
  Object.freeze(api.event);
})();)js",

    R"js((function () {
  var api = window.__DESKTOP__;
  if (!api || !api.core) return;
  var invoke = api.core.invoke;
  api.autostart = Object.freeze({
    enable: function () { return invoke('autostart.enable'); },
    disable: function () { return invoke('autostart.disable'); },
    isEnabled: function () { return invoke('autostart.is_enabled'); },
  });
})();)js",

    R"js((function () {
  var api = window.__DESKTOP__;
  if (!api || !api.core) return;
  var invoke = api.core.invoke;
  api.deepLink = Object.freeze({
    getCurrent: function () { return invoke('deep-link.get_current'); },
  });
})();)js",

    R"js((function () {
  var api = window.__DESKTOP__;
  if (!api || !api.core) return;
  var invoke = api.core.invoke;
  function box(message, options, buttons) {
    var o = options || {};
    return invoke('dialog.message', {
      message: String(message),
      title: o.title === undefined ? null : String(o.title),
      kind: o.kind === undefined ? null : String(o.kind),
      buttons: buttons,
    });
  }
  api.dialog = Object.freeze({
    message: function (message, options) {
      return box(message, options, 'ok').then(function () {});
    },
    ask: function (message, options) { return box(message, options, 'yes_no'); },
    confirm: function (message, options) { return box(message, options, 'ok_cancel'); },
    open: function (options) { return invoke('dialog.open', options || {}); },
    save: function (options) { return invoke('dialog.save', options || {}); },
  });
})();)js",

    R"js((function () {
  var api = window.__DESKTOP__;
  if (!api || !api.core) return;
  var invoke = api.core.invoke;
  function call(command) {
    return function (path, options) {
      return invoke('fs.' + command, { path: String(path), options: options || null });
    };
  }
  api.fs = Object.freeze({
    mkdir: call('mkdir'),
    readDir: call('read_dir'),
    readFile: call('read_file'),
    readTextFile: call('read_text_file'),
    exists: call('exists'),
  });
})();)js",

    R"js((function () {
  var api = window.__DESKTOP__;
  if (!api || !api.core) return;
  var invoke = api.core.invoke;
  api.globalShortcut = Object.freeze({
    isRegistered: function (shortcut) {
      return invoke('global-shortcut.is_registered', { shortcut: String(shortcut) });
    },
  });
})();)js",

    R"js((function () {
  var api = window.__DESKTOP__;
  if (!api || !api.core) return;
  var invoke = api.core.invoke;
  api.notification = Object.freeze({
    isPermissionGranted: function () { return invoke('notification.is_permission_granted'); },
    requestPermission: function () { return invoke('notification.request_permission'); },
    notify: function (options) { return invoke('notification.notify', { options: options }); },
  });
})();)js",

    R"js((function () {
  var api = window.__DESKTOP__;
  if (!api || !api.core) return;
  var invoke = api.core.invoke;
  api.opener = Object.freeze({
    openUrl: function (url, openWith) {
      return invoke('opener.open_url', {
        url: String(url),
        with: openWith === undefined ? null : openWith,
      });
    },
  });
})();)js",

    R"js((function () {
  var api = window.__DESKTOP__;
  if (!api || !api.core) return;
  var invoke = api.core.invoke;
  api.windowState = Object.freeze({
    saveWindowState: function () { return invoke('window-state.save_window_state'); },
  });
})();)js",
};

}  // namespace

std::span<const std::string_view> page_api_scripts() { return SCRIPTS; }

}  // namespace platform
