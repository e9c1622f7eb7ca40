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

  var STYLE_ID = 'vq-connectivity-overlay-style';
  var OFFLINE_ID = 'vq-offline-banner';
  var ERROR_ID = 'vq-server-error-banner';

  var BANNER_STYLE =
    '#' + OFFLINE_ID + ',#' + ERROR_ID + '{position:fixed;top:0;left:0;right:0;' +
    'z-index:2147483000;display:flex;align-items:center;justify-content:center;gap:10px;' +
    'padding:10px 16px;font-weight:600;font-size:13px;' +
    'font-family:-apple-system,BlinkMacSystemFont,"Segoe UI",sans-serif;color:#fff;' +
    'box-shadow:0 2px 12px rgba(0,0,0,.25);transform:translateY(-100%);' +
    'transition:transform .25s ease}' +
    '#' + OFFLINE_ID + '{background:#b45309}' +
    '#' + ERROR_ID + '{background:#991b1b}' +
    '#' + OFFLINE_ID + '.vq-visible,#' + ERROR_ID + '.vq-visible{transform:translateY(0)}' +
    '#' + OFFLINE_ID + ' button,#' + ERROR_ID + ' button{all:unset;cursor:pointer;' +
    'font-weight:700;padding:3px 10px;border-radius:999px;background:rgba(255,255,255,.2)}' +
    '#' + OFFLINE_ID + ' button:hover,#' + ERROR_ID + ' button:hover' +
    '{background:rgba(255,255,255,.32)}';

  function ensureStyle() {
    if (document.getElementById(STYLE_ID)) return;
    var style = document.createElement('style');
    style.id = STYLE_ID;
    style.textContent = BANNER_STYLE;
    (document.head || document.documentElement).appendChild(style);
  }

  function banner(id, text, label) {
    var node = document.createElement('div');
    node.id = id;
    var span = document.createElement('span');
    span.textContent = text;
    var button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.addEventListener('click', function () { window.location.reload(); });
    node.appendChild(span);
    node.appendChild(button);
    (document.body || document.documentElement).appendChild(node);
  }

  function ensureNodes() {
    ensureStyle();
    if (!document.getElementById(OFFLINE_ID))
      banner(OFFLINE_ID, 'You’re offline — reconnecting…', 'Retry now');
    if (!document.getElementById(ERROR_ID))
      banner(ERROR_ID, 'Can’t reach Quorvanta — our servers are having trouble right now', 'Retry');
  }

  function setShown(id, shown) {
    var node = document.getElementById(id);
    if (node) node.classList.toggle('vq-visible', shown);
  }

  function showOffline() { ensureNodes(); setShown(OFFLINE_ID, true); }
  function hideOffline() { setShown(OFFLINE_ID, false); }
  function showServerErrorOverlay() { ensureNodes(); setShown(ERROR_ID, true); }
  function hideServerErrorOverlay() { setShown(ERROR_ID, false); }

  function hasShellMarker() {
    return document.documentElement.getAttribute('data-quorvanta-shell') === '1';
  }

  // The shell's events are the authority; the page's own online and offline
  // events only make the banner react sooner.
  function installConnectivityOverlay(api) {
    if (!api.event || typeof api.event.listen !== 'function') return;
    function start() {
      ensureNodes();
      api.event.listen('vq://network-offline', showOffline);
      api.event.listen('vq://network-online', hideOffline);
      api.event.listen('vq://server-error', showServerErrorOverlay);
      api.event.listen('vq://server-ok', hideServerErrorOverlay);
      window.addEventListener('offline', showOffline);
      window.addEventListener('online', hideOffline);
    }
    if (document.readyState === 'loading')
      document.addEventListener('DOMContentLoaded', start, { once: true });
    else
      start();
  }

  // A page the web application did not render (a gateway's or host's error
  // page) lacks its marker; two looks apart let a slow page finish.
  function installPageCrashDetector() {
    if (location.protocol !== 'http:' && location.protocol !== 'https:') return;
    function test() {
      setTimeout(function () {
        if (hasShellMarker()) return hideServerErrorOverlay();
        setTimeout(function () {
          if (hasShellMarker()) hideServerErrorOverlay();
          else showServerErrorOverlay();
        }, 1500);
      }, 1200);
    }
    if (document.readyState === 'complete') test();
    else window.addEventListener('load', test, { once: true });
  }

  installNativeDialogs(api);
  installCookieConsentDefault();
  installConnectivityOverlay(api);
  installPageCrashDetector();
})();
