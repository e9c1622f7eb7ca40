// Runs at document start of every page of the main window, before the page's
// own scripts. Outside the desktop app it leaves the page alone.
(function () {
  'use strict';

  if (window.__VQ_SHELL_INIT__) return;
  window.__VQ_SHELL_INIT__ = true;

  var api = window.__DESKTOP__;
  if (!api || !api.core) return;

  var TITLE = 'Quorvanta E-Invoice';
  // The web application's origin, filled in by the shell. A page of another
  // origin (one that a redirect brought into the window) is not the
  // application, whatever it says of itself.
  var WEB_APP_ORIGIN = "__VQ_WEB_APP_ORIGIN__";
  var ON_WEB_APP = window.location.origin === WEB_APP_ORIGIN;

  function ignore() {}

  // A promise whose outcome nobody waits for must not surface as an
  // unhandled rejection.
  function unawaited(result) {
    if (result && typeof result.then === 'function') result.then(undefined, ignore);
  }

  // A page outside the access lists is refused its listeners; one refusal
  // keeps none of the following listeners from being asked for.
  function listen(api, name, handler) {
    try {
      unawaited(api.event.listen(name, handler));
    } catch (error) {
      // Refused at once: the same.
    }
  }

  function hasListen(api) {
    return !!api.event && typeof api.event.listen === 'function';
  }

  function hasInvoke(api) {
    return !!api.core && typeof api.core.invoke === 'function';
  }

  // A command call whose answer nobody waits for.
  function invokeAndForget(api, command) {
    try {
      unawaited(api.core.invoke(command));
    } catch (error) {
      // Refused at once: nothing to do.
    }
  }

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

  var POLL_INTERVAL_MS = 50;
  var MAX_ATTEMPTS = 12;

  // Only paths of the page's own origin are followed; "//host/x" names
  // another host and is refused.
  function navigateToDeepLinkPath(path) {
    if (typeof path !== 'string' || path === '') return false;
    if (path.charAt(0) !== '/') path = '/' + path;
    var target;
    try {
      target = new URL(path, window.location.origin);
    } catch (error) {
      return false;
    }
    if (target.origin !== window.location.origin) return false;
    window.location.assign(target.href);
    return true;
  }

  // The live event serves links that arrive while a page is open; the poll
  // serves the link that launched the program, which the system may deliver
  // a little after the first page has started.
  function installDeepLinkBridge(api) {
    if (!hasListen(api)) return;
    listen(api, 'vq://deep-link', function (event) {
      navigateToDeepLinkPath(event ? event.payload : undefined);
    });
    if (!hasInvoke(api)) return;

    var core = api.core;
    var attempts = 0;
    function attempt() {
      if (attempts >= MAX_ATTEMPTS) return;
      attempts++;
      var answer;
      try {
        answer = Promise.resolve(core.invoke('vq_take_pending_deep_link'));
      } catch (error) {
        return;
      }
      unawaited(answer.then(function (path) {
        if (path && navigateToDeepLinkPath(path)) return;
        setTimeout(attempt, POLL_INTERVAL_MS);
      }, ignore));
    }
    attempt();
  }

  function installAndroidBackBridge(api) {
    if (!hasListen(api)) return;
    listen(api, 'vq://android-back', function () {
      if (history.length > 1) history.back();
      else invokeAndForget(api, 'vq_request_exit');
    });
  }

  var SHELL_EVENTS = [
    ['vq://theme-change', 'vq:theme'],
    ['vq://file-drop', 'vq:file-drop'],
    ['vq://network-online', 'vq:network-online'],
    ['vq://network-offline', 'vq:network-offline'],
  ];

  // The web application subscribes with the page's ordinary event functions.
  function installShellEventBridge(api) {
    if (!hasListen(api)) return;
    SHELL_EVENTS.forEach(function (names) {
      listen(api, names[0], function (event) {
        window.dispatchEvent(new CustomEvent(names[1], {
          bubbles: false,
          cancelable: false,
          detail: event ? event.payload : undefined,
        }));
      });
    });
  }

  function keepsOwnContextMenu(target) {
    var node = target;
    while (node && node.nodeType !== 1) node = node.parentNode;
    return !!node && typeof node.closest === 'function' &&
           !!node.closest('[data-vq-context-menu="off"]');
  }

  // Captured on window, so that it runs before any handler of the page.
  function installContextMenu(api) {
    if (!hasInvoke(api)) return;
    window.addEventListener('contextmenu', function (event) {
      if (keepsOwnContextMenu(event.target)) return;
      event.preventDefault();
      invokeAndForget(api, 'vq_show_context_menu');
    }, true);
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
    if (!hasListen(api)) return;
    function start() {
      ensureNodes();
      listen(api, 'vq://network-offline', showOffline);
      listen(api, 'vq://network-online', hideOffline);
      listen(api, 'vq://server-error', showServerErrorOverlay);
      listen(api, 'vq://server-ok', hideServerErrorOverlay);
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


  // The web application's own worker keeps its static files on disk; the
  // page works the same without it.
  function installAssetCacheServiceWorker() {
    if (!ON_WEB_APP) return;
    var workers = navigator.serviceWorker;
    if (!workers || typeof workers.register !== 'function') return;
    try {
      unawaited(workers.register('/desktop-sw.js'));
    } catch (error) {
      // No cache, nothing else lost.
    }
  }

  // Matched against a URL's path only, case-sensitively.
  var DENIED_PATTERNS = [
    '^/(?:en|ar)/?$',
    '^/(?:en|ar)/marketing(?:/|$)',
    '^/(?:en|ar)/e-invoicing-',
    '^/(?:en|ar)/uae-e-invoicing-',
    '^/(?:en|ar)/pint-ae-guide(?:/|$)',
    '^/(?:en|ar)/accredited-asp-partners(?:/|$)',
    '^/(?:en|ar)/free-zone-e-invoicing-uae(?:/|$)',
    '^/(?:en|ar)/white-label-e-invoicing-uae(?:/|$)',
    '^/(?:en|ar)/consultancies(?:/|$)',
    '^/(?:en|ar)/download(?:/|$)',
    '^/(?:en|ar)/blog(?:/|$)',
    '^/(?:en|ar)/contact(?:/|$)',
    '^/(?:en|ar)/pricing(?:/|$)',
    '^/(?:en|ar)/vs/(?:$)',
    '^/(?:en|ar)/tools/(?:$)',
    '^/(?:en|ar)/integrations/(?:$)',
    '^/(?:en|ar)/erp(?:/|$)',
    '^/(?:en|ar)/documentation(?:/|$)',
    '^/(?:en|ar)/privacy(?:/|$)',
    '^/(?:en|ar)/terms(?:/|$)',
    '^/(?:en|ar)/support(?:/|$)',
  ];

  // The web application shares its host with its public site, whose pages
  // must not open inside the window; other origins go to the system browser.
  // On a page of another origin the shell's check of the window's
  // navigations sends its links elsewhere: the guard keeps only the public
  // site out and lets links back to the application pass.
  function installDesktopNavigationGuard(api) {
    var APP_ORIGIN = WEB_APP_ORIGIN;
    var root = document.documentElement;
    var LOCALE = (root && root.getAttribute('lang')) || 'en';
    var FALLBACK = '/' + LOCALE + '/sign-in';
    var LOG = '[vq-shell-guard]';
    var DENIED = DENIED_PATTERNS.map(function (source) { return new RegExp(source); });
    var opener = api.opener;

    function isDisallowed(url) {
      if (!url) return true;
      if (url.origin !== APP_ORIGIN) return false;
      return DENIED.some(function (pattern) { return pattern.test(url.pathname); });
    }

    function openWith(component, href) {
      if (!component || typeof component.openUrl !== 'function') return false;
      unawaited(component.openUrl(href, null));
      return true;
    }

    function openExternal(href) {
      try {
        if (openWith(opener, href)) return;
        var global = window.__DESKTOP__;
        if (openWith(global && global.opener, href)) return;
        window.open(href, '_blank', 'noopener,noreferrer');
      } catch (error) {
        // An opener that refuses leaves the navigation blocked.
      }
    }

    function resolve(url) {
      try {
        return new URL(url, window.location.href);
      } catch (error) {
        return null;
      }
    }

    function block(event) {
      event.preventDefault();
      event.stopImmediatePropagation();
    }

    // Another origin, seen from a page of the application.
    function leavesApp(url) {
      return url.origin !== APP_ORIGIN && ON_WEB_APP;
    }

    function maybeBlockClick(event, url) {
      if (leavesApp(url)) {
        block(event);
        openExternal(url.href);
        return true;
      }
      if (isDisallowed(url)) {
        block(event);
        if (ON_WEB_APP && window.location.pathname === url.pathname)
          window.location.replace(FALLBACK);
        console.warn(LOG, 'blocked desktop navigation to', url.pathname);
        return true;
      }
      return false;
    }

    document.addEventListener('click', function (event) {
      var target = event.target;
      if (!target || typeof target.closest !== 'function') return;
      var link = target.closest('a');
      if (!link) return;
      var href = link.getAttribute('href');
      if (!href) return;
      var url = resolve(href);
      if (url) maybeBlockClick(event, url);
    }, true);

    // Where the engine keeps a function read-only, the assignment throws and
    // that navigation stays native.
    function guardLocationMethod(name) {
      try {
        var native = window.location[name];
        if (typeof native !== 'function') return;
        window.location[name] = function (url) {
          var target = resolve(url);
          if (!target) return native.call(window.location, url);
          if (leavesApp(target)) {
            openExternal(target.href);
            return;
          }
          if (isDisallowed(target)) {
            console.warn(LOG, 'blocked desktop location.' + name + ' to', target.pathname);
            return;
          }
          try {
            return native.call(window.location, target.href);
          } catch (error) {
            return native.call(window.location, url);
          }
        };
      } catch (error) {
        // Read-only here.
      }
    }

    function guardHistoryMethod(name, logged) {
      try {
        var native = history[name];
        if (typeof native !== 'function') return;
        history[name] = function (state, title, url) {
          if (url !== null && url !== undefined) {
            var target = resolve(url);
            if (target && leavesApp(target)) {
              openExternal(target.href);
              return;
            }
            if (target && isDisallowed(target)) {
              if (logged) console.warn(LOG, 'blocked desktop history.' + name + ' to', target.pathname);
              return;
            }
          }
          return native.apply(history, arguments);
        };
      } catch (error) {
        // Read-only here.
      }
    }

    // Some pages navigate by plain assignment to location.href (a payment
    // provider's hosted checkout): those must open in the system browser.
    function guardHrefSetter() {
      try {
        var prototype = Object.getPrototypeOf(window.location);
        var native = Object.getOwnPropertyDescriptor(prototype, 'href');
        if (!native || typeof native.get !== 'function' || typeof native.set !== 'function') return;
        Object.defineProperty(prototype, 'href', {
          configurable: true,
          enumerable: native.enumerable,
          get: function () { return native.get.call(this); },
          set: function (value) {
            var target = resolve(value);
            if (target && leavesApp(target)) {
              openExternal(target.href);
              return;
            }
            if (target && isDisallowed(target)) {
              console.warn(LOG, 'blocked desktop location.href assignment to', target.pathname);
              return;
            }
            native.set.call(this, value);
          },
        });
      } catch (error) {
        // Not redefinable here.
      }
    }

    guardLocationMethod('assign');
    guardLocationMethod('replace');
    guardHistoryMethod('pushState', true);
    guardHistoryMethod('replaceState', false);
    guardHrefSetter();
  }

  // Each step on its own: one that fails keeps none of the others away.
  [
    installNativeDialogs,
    installCookieConsentDefault,
    installDeepLinkBridge,
    installAndroidBackBridge,
    installShellEventBridge,
    installContextMenu,
    installConnectivityOverlay,
    installPageCrashDetector,
    installAssetCacheServiceWorker,
    installDesktopNavigationGuard,
  ].forEach(function (step) {
    try {
      step(api);
    } catch (error) {
      // Swallowed: the page goes on without this step.
    }
  });
})();
