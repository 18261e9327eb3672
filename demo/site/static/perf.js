// Marks for the desktop benchmark: the page's load event and, on an animated
// game page, the frames it drew in five seconds after a second's warm-up.
(function () {
  'use strict';

  var WARM_UP_MS = 1000, COUNT_MS = 5000;

  function mark(event, fields) {
    fields.page = location.pathname + location.search;
    var query = 'event=' + encodeURIComponent(event);
    Object.keys(fields).forEach(function (key) { query += '&' + key + '=' + encodeURIComponent(fields[key]); });
    var request = new XMLHttpRequest();
    request.open('GET', '/demo/perf?' + query);
    request.send(null);
  }

  function countFrames() {
    var start = performance.now() + WARM_UP_MS, frames = 0;
    function frame(now) {
      if (now - start >= COUNT_MS) {
        mark('fps', { fps: (frames * 1000 / (now - start)).toFixed(2), width: innerWidth, height: innerHeight });
        return;
      }
      if (now >= start) ++frames;
      requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);
  }

  window.addEventListener('load', function () {
    mark('load', {});
    if (document.getElementById('world') && !document.body.dataset.still) countFrames();
  });
})();
