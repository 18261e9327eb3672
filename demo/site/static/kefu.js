// The VIP customer-service chat: tells the client (window.external) who
// serves the player and whether the agent is online, keeps the conversation
// and lets the agent answer from the site's canned replies.
(function () {
  'use strict';

  var config = JSON.parse(document.getElementById('config').textContent);
  var agent = config.agent;
  var MAX_LENGTH = 200;

  var tell = LvClient.tell;
  var toast = LvClient.toast;

  function $(id) { return document.getElementById(id); }
  var messages = $('messages');
  var input = $('input');
  var online = true;
  var pending = []; // replies the agent is typing
  var fallback = 0;

  function clock(date) {
    return ('0' + date.getHours()).slice(-2) + ':' + ('0' + date.getMinutes()).slice(-2);
  }

  function element(tag, className, text) {
    var node = document.createElement(tag);
    if (className) node.className = className;
    if (text !== undefined) node.textContent = text;
    return node;
  }

  function scrollDown() { messages.scrollTop = messages.scrollHeight; }

  // A message: who is 'agent' or 'player'.
  function addMessage(who, text, time, old) {
    var row = element('div', 'msg ' + who + (old ? ' old' : ''));
    var face = element('div', 'face', who === 'agent' ? agent.name.charAt(0) : '我');
    var body = element('div', 'body');
    var head = element('div', 'who');
    head.appendChild(document.createTextNode(who === 'agent' ? agent.name : (config.name || '我')));
    head.appendChild(element('time', '', time || clock(new Date())));
    body.appendChild(head);
    body.appendChild(element('div', 'bubble', text));
    row.appendChild(face);
    row.appendChild(body);
    messages.appendChild(row);
    scrollDown();
    return row;
  }

  function addNote(text, className) {
    messages.appendChild(element('div', className || 'note', text));
    scrollDown();
  }

  function replyTo(text) {
    var lower = text.toLowerCase();
    for (var i = 0; i < config.replies.length; i++) {
      var rule = config.replies[i];
      for (var k = 0; k < rule.keywords.length; k++) {
        if (lower.indexOf(rule.keywords[k].toLowerCase()) >= 0) return rule.text;
      }
    }
    return config.fallbacks[fallback++ % config.fallbacks.length];
  }

  function showTyping() { $('typing').hidden = pending.length === 0; }

  function answer(text) {
    var timer = setTimeout(function () {
      pending.splice(pending.indexOf(timer), 1);
      showTyping();
      addMessage('agent', replyTo(text));
    }, 900 + Math.round(Math.random() * 900));
    pending.push(timer);
    showTyping();
  }

  function send(text) {
    text = text.replace(/^\s+|\s+$/g, '');
    if (!text) {
      toast('请输入您要咨询的内容');
      input.focus();
      return;
    }
    addMessage('player', text.slice(0, MAX_LENGTH));
    if (online) {
      answer(text);
    } else {
      addNote('客服暂时离线，您的留言已记录，客服上线后将第一时间回复您');
    }
  }

  // The client shows the agent's state in its chat window's title.
  function setOnline(on) {
    online = on;
    tell('DialogBoxTopInfo', agent.name + '|' + (on ? '在线' : '离线') + '|');
    ['agent-status', 'agent-avatar'].forEach(function (id) {
      $(id).classList.toggle('online', on);
      $(id).classList.toggle('offline', !on);
    });
    $('status-text').textContent = on ? '在线' : '离线';
    $('offline').textContent = on ? '客服离线' : '客服上线';
    if (!on) {
      pending.forEach(clearTimeout);
      pending = [];
      showTyping();
    }
  }

  function updateCount() {
    $('count').textContent = input.value.length + '/' + MAX_LENGTH;
  }

  function showPage() {
    var name = config.name || 'VIP 玩家';
    $('agent-initial').textContent = agent.name.charAt(0);
    $('agent-name').textContent = agent.name;
    $('agent-number').textContent = agent.number;
    $('chat-with').textContent = '客服 ' + agent.name;
    $('player-name').textContent = name;
    $('player-uid').textContent = config.uid || '—';
    config.topics.forEach(function (topic) {
      var chip = element('button', 'topic', topic);
      chip.type = 'button';
      chip.addEventListener('click', function () { send(topic); });
      $('topics').appendChild(chip);
    });
    config.history.forEach(function (old, i) {
      if (i === 0 || old.time !== config.history[i - 1].time) addNote(old.time, 'stamp');
      addMessage(old.who, old.text, old.time.split(' ').pop(), true);
    });
    if (config.history.length) addNote('以上为历史消息', 'divider');
    addNote('今天 ' + clock(new Date()), 'stamp');
    addMessage('agent', config.greeting);
  }

  $('composer').addEventListener('submit', function (event) {
    event.preventDefault();
    send(input.value);
    input.value = '';
    updateCount();
    input.focus();
  });
  input.addEventListener('keydown', function (event) {
    // Enter while an input method is composing picks its candidate.
    if (event.key === 'Enter' && !event.shiftKey && !event.isComposing && event.keyCode !== 229) {
      event.preventDefault();
      $('send').click();
    }
  });
  input.addEventListener('input', updateCount);

  $('offline').addEventListener('click', function (event) {
    event.preventDefault();
    setOnline(!online);
    addNote('客服 ' + agent.name + (online ? ' 已上线，继续为您服务' : ' 已离线'));
  });

  $('close').addEventListener('click', function () {
    try {
      window.external.API_close();
    } catch (e) {
      toast('请在 LumioVeyra 客户端中使用');
    }
  });

  showPage();
  setOnline(true);
  input.focus();
})();
