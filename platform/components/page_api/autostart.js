(function () {
  var api = window.__DESKTOP__;
  if (!api || !api.core) return;
  var invoke = api.core.invoke;
  api.autostart = Object.freeze({
    enable: function () { return invoke('autostart.enable'); },
    disable: function () { return invoke('autostart.disable'); },
    isEnabled: function () { return invoke('autostart.is_enabled'); },
  });
})();
