// The framework's own part: the object and its core stay as the web process
// made them.
(function () {
  var api = window.__DESKTOP__;
  if (!api) return;
  Object.freeze(api.core);
  Object.freeze(api.event);
})();
