// The scan-to-pay panel: each amount has its order and QR code, made by the
// site; choosing one shows its code. The panel's close button asks the
// client (window.external) to close it.
(function () {
  'use strict';

  var config = JSON.parse(document.getElementById('config').textContent);
  var QUIET = 2; // light modules around the code, inside its white card

  var client = LvClient.bridge; // null in an ordinary browser
  var toast = LvClient.toast;

  function $(id) { return document.getElementById(id); }

  var buttons = [];
  var deadline = 0;
  var switchTimer = 0;

  function showCode(code) {
    var span = code.size + 2 * QUIET;
    $('qr').setAttribute('viewBox', -QUIET + ' ' + -QUIET + ' ' + span + ' ' + span);
    var ground = $('qr-ground');
    ground.setAttribute('x', -QUIET);
    ground.setAttribute('y', -QUIET);
    ground.setAttribute('width', span);
    ground.setAttribute('height', span);
    $('qr-modules').setAttribute('d', code.path);
  }

  function choose(index, instant) {
    var choice = config.choices[index];
    buttons.forEach(function (button, i) {
      button.classList.toggle('selected', i === index);
      button.setAttribute('aria-checked', i === index ? 'true' : 'false');
    });
    // A short fade, as if the code came from the payment service.
    var box = $('code');
    clearTimeout(switchTimer);
    if (instant) {
      showCode(choice.qr);
    } else {
      box.classList.add('switching');
      switchTimer = setTimeout(function () {
        showCode(choice.qr);
        box.classList.remove('switching');
      }, 120);
    }
    $('qr').setAttribute('data-order', choice.order);
    $('price').textContent = '¥' + choice.yuan.toFixed(2);
    $('expired').hidden = true;
    deadline = Date.now() + config.minutes * 60000;
    tick();
  }

  function tick() {
    var left = Math.max(0, Math.round((deadline - Date.now()) / 1000));
    var timer = $('timer');
    if (left === 0) {
      timer.textContent = '订单已失效';
      $('expired').hidden = false;
      return;
    }
    var text = Math.floor(left / 60) + ':' + ('0' + left % 60).slice(-2);
    timer.innerHTML = '剩余 <b>' + text + '</b>';
  }

  config.choices.forEach(function (choice, index) {
    var button = document.createElement('button');
    button.type = 'button';
    button.className = 'choice';
    button.id = 'choice-' + choice.yuan;
    button.setAttribute('role', 'radio');
    button.innerHTML = '<b>' + choice.yuan + '元</b><small>' + choice.crystals + '晶石</small>';
    button.addEventListener('click', function () { choose(index); });
    $('choices').appendChild(button);
    buttons.push(button);
  });

  // New orders, new codes.
  $('expired').addEventListener('click', function () { location.reload(); });

  $('close').addEventListener('click', function () {
    if (!client) {
      toast('请在 LumioVeyra 客户端中使用');
      return;
    }
    client.WD_JAPI('closedBox', '');
  });

  choose(config.first, true);
  setInterval(tick, 1000);
})();
