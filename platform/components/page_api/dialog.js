(function () {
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
})();
