(function () {
  var api = window.__DESKTOP__;
  if (!api || !api.core) return;
  var invoke = api.core.invoke;
  api.globalShortcut = Object.freeze({
    isRegistered: function (shortcut) {
      return invoke('global-shortcut.is_registered', { shortcut: String(shortcut) });
    },
  });
})();
