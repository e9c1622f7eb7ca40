(function () {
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
})();
