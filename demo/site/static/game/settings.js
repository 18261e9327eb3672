// The player's settings, kept in the browser as games keep them: the sound
// volume in local storage and the key layout as an IndexedDB record. A
// first visit stores the defaults; every visit tells the site what it found
// (GET /game/settings?volume=...&keys=..., empty for what was missing).
(function () {
  'use strict';

  var VOLUME_KEY = 'lv-volume', DEFAULT_VOLUME = '7';
  var DATABASE = 'lv-game', STORE = 'settings', KEYS_RECORD = 'keys', DEFAULT_KEYS = 'wasd';

  function report(volume, keys) {
    var request = new XMLHttpRequest();
    request.open('GET', '/game/settings?volume=' + encodeURIComponent(volume || '') +
                 '&keys=' + encodeURIComponent(keys || ''));
    request.send(null);
  }

  var volume = localStorage.getItem(VOLUME_KEY);
  if (volume === null) localStorage.setItem(VOLUME_KEY, DEFAULT_VOLUME);

  var open = indexedDB.open(DATABASE, 1);
  open.onupgradeneeded = function () { open.result.createObjectStore(STORE); };
  open.onerror = function () { report(volume, ''); };
  open.onsuccess = function () {
    var transaction = open.result.transaction(STORE, 'readwrite');
    var store = transaction.objectStore(STORE);
    var keys;
    store.get(KEYS_RECORD).onsuccess = function (event) {
      keys = event.target.result;
      if (keys === undefined) store.put(DEFAULT_KEYS, KEYS_RECORD);
    };
    // Told once the record is written, so that a reload finds it.
    transaction.oncomplete = function () { report(volume, keys); };
  };
})();
