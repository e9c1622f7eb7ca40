// Run in the main window's page by "Clear Cache & Reload": clearing the web
// view's data also deletes the sales recorded offline and not yet uploaded,
// so the user is asked first. Anything that goes wrong before the answer
// counts as nothing at risk; only a refusal stops the clearing.
(async function () {
  'use strict';
  try {
    var pos = window.__VQ_OFFLINE_POS__;
    if (pos && typeof pos.pending === 'function') {
      var pending = await pos.pending();
      var failed = typeof pos.listFailed === 'function' ? (await pos.listFailed()).length : 0;
      var count = pending + failed;
      if (count > 0) {
        var one = count === 1;
        var question = 'There ' + (one ? 'is' : 'are') + ' ' + count + ' unsynced offline sale' +
            (one ? '' : 's') + ' that have not been uploaded to the server yet. Clearing the ' +
            'cache will permanently delete ' + (one ? 'it' : 'them') + '. Continue anyway?';
        if ((await window.confirm(question)) !== true) return;
      }
    }
  } catch (error) {
    // Nothing at risk, as far as can be told.
  }
  try {
    await window.__DESKTOP__.core.invoke('vq_clear_cache');
  } catch (error) {
    // The command's failure, or no page API: nothing to do.
  }
})();
