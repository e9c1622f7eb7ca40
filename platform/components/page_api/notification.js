(function () {
  var api = window.__DESKTOP__;
  if (!api || !api.core) return;
  var invoke = api.core.invoke;
  api.notification = Object.freeze({
    isPermissionGranted: function () { return invoke('notification.is_permission_granted'); },
    requestPermission: function () { return invoke('notification.request_permission'); },
    notify: function (options) { return invoke('notification.notify', { options: options }); },
  });
})();
