(function () {
  "use strict";

  var api = window.__DESKTOP__;
  if (!api || !api.event || typeof api.event.listen !== "function") {
    return;
  }

  var status = document.getElementById("status");
  var retry = document.getElementById("retry");

  // Dims the line, swaps the text while it is faint, then brings it back.
  function updateStatus(text) {
    if (!status || typeof text !== "string" || text === "" || text === status.textContent) {
      return;
    }
    status.classList.add("updating");
    setTimeout(function () {
      status.textContent = text;
      status.classList.remove("updating");
    }, 180);
  }

  function showRetry() {
    if (retry) {
      retry.hidden = false;
    }
  }

  function showErrorState() {
    document.body.classList.add("vq-error");
    showRetry();
  }

  if (retry && api.core && typeof api.core.invoke === "function") {
    retry.addEventListener("click", function () {
      retry.disabled = true;
      updateStatus("Retrying…");
      new Promise(function (resolve) {
        resolve(api.core.invoke("vq_reload_main"));
      })
        .catch(function () {})
        .then(function () {
          setTimeout(function () {
            retry.disabled = false;
          }, 1500);
        });
    });
  }

  function listen(name, handler) {
    try {
      Promise.resolve(api.event.listen(name, handler)).catch(function () {});
    } catch (e) {
      // Refused at once: the splash goes on without that event.
    }
  }

  listen("vq://splash-progress", function (event) {
    var payload = event ? event.payload : undefined;
    if (payload === undefined || payload === null || payload === "") {
      return;
    }
    // The shell used to send the message alone.
    if (typeof payload === "string") {
      updateStatus(payload);
      return;
    }
    updateStatus(payload.message);
    if (payload.stage === "waiting_offline") {
      showRetry();
    } else if (payload.stage === "error") {
      showErrorState();
    }
  });

  listen("vq://network-offline", showRetry);
})();
