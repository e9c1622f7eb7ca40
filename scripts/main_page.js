// Runs at document start of every page of the main window, before the page's
// own scripts. Outside the desktop app it leaves the page alone.
(function () {
  'use strict';

  if (window.__VQ_SHELL_INIT__) return;
  window.__VQ_SHELL_INIT__ = true;

  var api = window.__DESKTOP__;
  if (!api || !api.core) return;

  var TITLE = 'Quorvanta E-Invoice';

  function dialogText(value) {
    return value === null || value === undefined ? '' : String(value);
  }

  // alert and confirm become the native dialogs and answer with promises;
  // prompt has no native counterpart and shows nothing.
  function installNativeDialogs(api) {
    var dialog = api.dialog;
    if (!dialog) return;

    var keptAlert = window.alert;
    window.alert = function (message) {
      try {
        return dialog.message(dialogText(message), { title: TITLE, kind: 'info' });
      } catch (error) {
        return keptAlert.call(window, message);
      }
    };

    var keptConfirm = window.confirm;
    window.confirm = function (message) {
      try {
        return dialog.confirm(dialogText(message), { title: TITLE, kind: 'warning' });
      } catch (error) {
        return keptConfirm.call(window, message);
      }
    };

    var warned = false;
    window.prompt = function () {
      if (!warned) {
        warned = true;
        console.warn('[quorvanta-einvoice] window.prompt() is not supported inside the desktop ' +
                     'shell — build an in-page input instead.');
      }
      return null;
    };
  }

  // The web application shows its consent banner only while this cookie is
  // absent; a consent the user gave is never touched.
  function installCookieConsentDefault() {
    try {
      var entries = document.cookie.split('; ');
      for (var i = 0; i < entries.length; i++) {
        if (entries[i].indexOf('quorvanta.consent=') === 0) return;
      }
      var consent = {
        analytics_storage: 'denied',
        ad_storage: 'denied',
        ad_user_data: 'denied',
        ad_personalization: 'denied',
        functionality_storage: 'denied',
        personalization_storage: 'denied',
        security_storage: 'granted',
      };
      document.cookie = 'quorvanta.consent=' + encodeURIComponent(JSON.stringify(consent)) +
                        '; Max-Age=15552000; Path=/; SameSite=Lax';
    } catch (error) {
      // No cookies on this page: nothing to keep away.
    }
  }

  installNativeDialogs(api);
  installCookieConsentDefault();
})();
