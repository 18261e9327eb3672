// The part of the game window that its worker threads reach. A worker holds it
// by shared ownership, so it stays valid when the window closes under the
// worker; the worker names the window by handle and draws through
// DrawOnWindow, which drops the drawing once the window is gone.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include "platform/geometry.h"

namespace lv {

// A manual-reset gate: a worker draws only while its gate is open, and the
// window closes it first thing when it closes.
class Gate {
 public:
  void Open() { open_.store(true); }
  void Close() { open_.store(false); }
  bool IsOpen() const { return open_.load(); }

 private:
  std::atomic<bool> open_{false};
};

// Where the game window's one heartbeat sends. A new parameter string
// re-aims it; a heartbeat starts only when none runs.
class HeartbeatTarget {
 public:
  // True when no heartbeat runs and the caller is to start one.
  bool Aim(std::wstring url) {
    std::lock_guard lock(mutex_);
    url_ = std::move(url);
    fresh_ = true;
    return !std::exchange(running_, true);
  }
  // The address of the next beat.
  std::wstring Take() {
    std::lock_guard lock(mutex_);
    fresh_ = false;
    return url_;
  }
  // The heartbeat would end: true when it does, false when an address came
  // since its last beat, which then goes out at once.
  bool End() {
    std::lock_guard lock(mutex_);
    running_ = fresh_;
    return !fresh_;
  }
  // The heartbeat could not be started: the next address tries again.
  void Abandon() {
    std::lock_guard lock(mutex_);
    running_ = false;
  }

 private:
  std::mutex mutex_;
  std::wstring url_;
  bool fresh_ = false;    // not sent yet
  bool running_ = false;
};

struct GameThreadState {
  Gate m_hBlinkGate;                  // the activation button's blink
  Gate m_hVipBlinkGate;               // the VIP button's blinks
  std::atomic<int> m_bCleaning{0};    // a cache-cleaning run is under way
  std::atomic<int> m_bVipPending{0};  // a customer-service message waits: the VIP button blinks
  std::atomic<int> m_bHeartbeatOn{1};  // the heartbeat may send; cleared for good with the chat or the window
  std::atomic<int> m_bChatLinked{0};   // the chat page's address was asked for since the chat last closed
  HeartbeatTarget m_heartbeat;
  bool m_bLeaveAsked = false;          // the question before leaving is up (GUI thread)
  // The activation, clear-cache and VIP buttons; the activation and VIP
  // buttons' are empty when hidden. GUI thread only: the window's layout and
  // the drawing that workers hand to DrawOnWindow use them.
  Rect m_rcBind;
  Rect m_rcClean;
  Rect m_rcVip;

  // The chat page's address. The chat library's callback and its "setlnk",
  // on the threads they run on, replace it: the last one wins.
  void SetChatUrl(std::wstring url) {
    std::lock_guard lock(chat_url_mutex_);
    chat_url_ = std::move(url);
  }
  std::wstring ChatUrl() const {
    std::lock_guard lock(chat_url_mutex_);
    return chat_url_;
  }

 private:
  mutable std::mutex chat_url_mutex_;
  std::wstring chat_url_;
};

}  // namespace lv
