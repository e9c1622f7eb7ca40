(function () {
  var api = window.__DESKTOP__;
  if (!api || !api.core) return;
  var invoke = api.core.invoke;
  api.windowState = Object.freeze({
    saveWindowState: function () { return invoke('window-state.save_window_state'); },
  });
})();
