// What every page the client shows needs: the client's bridge
// (window.external), and a passing note for the player, such as when the
// page is open in an ordinary browser and there is no client to ask.
// Loaded, deferred, before the page's own script, which finds it as LvClient.
var LvClient = (function () {
  'use strict';

  // The client's bridge, or null in an ordinary browser.
  function findBridge() {
    try {
      var external = window.external;
      return external && typeof external.WD_JAPI === 'function' ? external : null;
    } catch (e) {
      return null;
    }
  }
  var bridge = findBridge();

  // Asks the client; false when there is no client or the call failed.
  function tell(name, argument) {
    if (!bridge) return false;
    try {
      bridge.WD_JAPI(name, argument);
      return true;
    } catch (e) {
      return false;
    }
  }

  // Shows text in the page's #toast for a moment; a newer note replaces it.
  var toastTimer = 0;
  function toast(text) {
    var box = document.getElementById('toast');
    box.textContent = text;
    box.classList.add('shown');
    clearTimeout(toastTimer);
    toastTimer = setTimeout(function () { box.classList.remove('shown'); }, 2200);
  }

  return { bridge: bridge, tell: tell, toast: toast };
})();
