// The activation panel: binds the trial account to an account the player
// has, or registers one, then tells the client (window.external) the
// account's name and, when the player is done, to close the panel.
(function () {
  'use strict';

  var config = JSON.parse(document.getElementById('config').textContent);
  var SUBMIT_TEXT = { bind: '立即绑定', register: '注册并绑定' };
  var PLACEHOLDER = { bind: '账号 / 手机号', register: '6-16 位，字母开头' };
  var LEAST_WAIT = 700; // the "正在提交" moment, however fast the answer

  var tell = LvClient.tell;
  var toast = LvClient.toast;

  function $(id) { return document.getElementById(id); }
  var form = $('form');
  var account = $('account');
  var password = $('password');
  var confirm = $('confirm');
  var submit = $('submit');
  var message = $('message');
  var mode = 'bind';
  var busy = false;

  function fieldOf(input) { return input.parentNode; }

  function clearError() {
    message.textContent = '';
    [account, password, confirm].forEach(function (input) { fieldOf(input).classList.remove('invalid'); });
  }

  function showError(input, text) {
    clearError();
    message.textContent = text;
    if (input) {
      fieldOf(input).classList.add('invalid');
      input.focus();
    }
  }

  function setMode(next) {
    if (busy || next === mode) return;
    mode = next;
    var register = mode === 'register';
    document.querySelectorAll('.tab').forEach(function (tab) {
      var on = tab.getAttribute('data-mode') === mode;
      tab.classList.toggle('active', on);
      tab.setAttribute('aria-selected', on ? 'true' : 'false');
    });
    document.querySelector('.tabs').classList.toggle('register', register);
    $('confirm-row').hidden = !register;
    $('bind-note').hidden = register;
    account.placeholder = PLACEHOLDER[mode];
    account.maxLength = register ? 16 : 32;
    password.placeholder = register ? '6-16 位，区分大小写' : '请输入密码';
    submit.textContent = SUBMIT_TEXT[mode];
    confirm.value = '';
    clearError();
    account.focus();
  }

  // The first mistake, as [field, message], or null.
  function mistake() {
    var name = account.value.trim();
    var secret = password.value;
    if (!name) return [account, mode === 'bind' ? '请输入要绑定的账号' : '请输入账号'];
    if (mode === 'bind') {
      if (!/^[A-Za-z0-9_@.]{4,32}$/.test(name)) return [account, '请输入正确的账号或手机号'];
    } else {
      if (!/^[A-Za-z]/.test(name)) return [account, '账号需以字母开头'];
      if (!/^[A-Za-z0-9_]+$/.test(name)) return [account, '账号只能包含字母、数字和下划线'];
      if (name.length < 6 || name.length > 16) return [account, '账号长度为 6-16 位'];
    }
    if (!secret) return [password, '请输入密码'];
    if (/\s/.test(secret)) return [password, '密码不能包含空格'];
    if (secret.length < 6 || secret.length > 16) return [password, '密码长度为 6-16 位'];
    if (mode === 'register') {
      if (secret.toLowerCase() === name.toLowerCase()) return [password, '密码不能与账号相同'];
      if (!confirm.value) return [confirm, '请再次输入密码'];
      if (confirm.value !== secret) return [confirm, '两次输入的密码不一致'];
    }
    return null;
  }

  function setBusy(on) {
    busy = on;
    [account, password, confirm].forEach(function (input) { input.disabled = on; });
    submit.disabled = on;
    if (on) {
      submit.innerHTML = '<i class="spinner"></i>正在提交...';
    } else {
      submit.textContent = SUBMIT_TEXT[mode];
    }
  }

  // Asks the site; the answer comes no sooner than LEAST_WAIT.
  function send(name, done) {
    var started = Date.now();
    var query = 'game=' + encodeURIComponent(config.game) + '&mode=' + mode + '&account=' + encodeURIComponent(name);
    var request = new XMLHttpRequest();
    request.open('GET', config.bindUrl + '?' + query);
    request.onloadend = function () {
      var answer = null;
      try {
        if (request.status === 200) answer = JSON.parse(request.responseText);
      } catch (e) {
        answer = null;
      }
      setTimeout(function () { done(answer); }, Math.max(0, LEAST_WAIT - (Date.now() - started)));
    };
    request.send(null);
  }

  function succeed(name) {
    tell('AccountBindSuccess', name);
    $('done-account').textContent = name;
    $('done-kind').textContent = mode === 'register' ? '新账号' : '账号';
    $('form-panel').hidden = true;
    $('done-panel').hidden = false;
    $('done').focus();
  }

  form.addEventListener('submit', function (event) {
    event.preventDefault();
    if (busy) return;
    var found = mistake();
    if (found) {
      showError(found[0], found[1]);
      return;
    }
    clearError();
    var name = account.value.trim();
    setBusy(true);
    send(name, function (answer) {
      setBusy(false);
      if (answer && answer.ok) {
        succeed(name);
      } else {
        showError(answer ? account : null, answer ? answer.message : '网络异常，请稍后重试');
      }
    });
  });

  [account, password, confirm].forEach(function (input) {
    input.addEventListener('input', function () {
      if (fieldOf(input).classList.contains('invalid')) clearError();
    });
  });

  document.querySelectorAll('.tab').forEach(function (tab) {
    tab.addEventListener('click', function () { setMode(tab.getAttribute('data-mode')); });
  });

  function closePanel() {
    if (!tell('CloseBindPage', '')) toast('请在 LumioVeyra 客户端中继续');
  }
  $('close').addEventListener('click', closePanel);
  $('done').addEventListener('click', closePanel);

  $('forgot').href = config.helpUrl;
  account.focus();
})();
