(function () {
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
})();
