(function () {
  var api = window.__DESKTOP__;
  if (!api || !api.core) return;
  var invoke = api.core.invoke;
  api.deepLink = Object.freeze({
    getCurrent: function () { return invoke('deep-link.get_current'); },
  });
})();
