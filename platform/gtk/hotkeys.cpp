// System-wide hot keys. On X11 through keybinder, which grabs the key on the
// root window: another X client holding the same combination makes the grab,
// and so the registration, fail. In a Wayland session an Xwayland grab only
// sees keys while a client window has the focus, so there the desktop portal
// is asked to bind the key too; the grab holds it until the portal does,
// which may take the user's answer to a question of the desktop's, and
// again whenever the portal stops holding it.
#include <keybinder.h>

#include <climits>

#include "platform/gtk/gdk_keys.h"
#include "platform/gtk/global_shortcuts.h"
#include "platform/gtk/gtk_platform.h"

namespace lv::gtk {
namespace {

// The portal lists the shortcuts it holds to the user by name: the client's
// hot key 1224 is its boss key.
constexpr int kBossHotKeyId = 1224;

std::string Accelerator(unsigned modifiers, guint keyval) {
  std::string out;
  if (modifiers & mod::CONTROL) out += "<Ctrl>";
  if (modifiers & mod::ALT) out += "<Alt>";
  if (modifiers & mod::SHIFT) out += "<Shift>";
  return out + gdk_keyval_name(keyval);
}

}  // namespace

void GtkPlatform::OnHotKey(const char*, void* binding) {
  const auto* k = static_cast<const HotKey*>(binding);
  Instance().PostMessage(k->h, wm::HOTKEY, static_cast<WPARAM>(k->id), 0);
}

bool GtkPlatform::RegisterHotKey(Handle h, int id, unsigned modifiers, unsigned vk) {
  // Refused as on Windows: an id in use, or a key another registration holds.
  if (!IsWindow(h) || hotkeys_.count({h, id})) return false;
  for (const auto& [key, k] : hotkeys_) {
    if (k.modifiers == modifiers && k.vk == vk) return false;
  }
  const guint keyval = KeyvalFromVirtualKey(vk);
  if (keyval == GDK_KEY_VoidSymbol) return false;
  // The map's node stays where it is until it is erased: keybinder keeps its
  // address, and the portal's callbacks, which end with the portal, use it.
  HotKey& k = hotkeys_[{h, id}] = HotKey{h, id, modifiers, vk, Accelerator(modifiers, keyval), false, nullptr};
  static const bool initialised = (keybinder_init(), true);
  (void)initialised;
  Grab(k, true);
  if (!k.grabbed) {
    hotkeys_.erase({h, id});
    return false;
  }
  if (IsWaylandSession()) {
    const bool boss = id == kBossHotKeyId;
    // The grab goes while the portal holds the key, so that a press does not
    // act twice, and comes back when the portal lets go of it.
    k.portal = PortalShortcut::Bind(
        boss ? "boss-key" : "hotkey-" + std::to_string(id), boss ? "老板键" : "热键 " + std::to_string(id),
        PortalTrigger(modifiers, vk), [h, id] { Instance().PostMessage(h, wm::HOTKEY, static_cast<WPARAM>(id), 0); },
        [&k](bool portal_holds) { Grab(k, !portal_holds); });
  }
  return true;
}

void GtkPlatform::Grab(HotKey& k, bool grab) {
  if (grab == k.grabbed) return;
  if (grab) {
    k.grabbed = keybinder_bind(k.accelerator.c_str(), OnHotKey, &k);
  } else {
    // Accelerators are unique here, so this drops exactly this binding.
    keybinder_unbind(k.accelerator.c_str(), OnHotKey);
    k.grabbed = false;
  }
}

void GtkPlatform::ReleaseHotKey(HotKey& k) {
  k.portal.reset();  // closes its session
  Grab(k, false);
}

void GtkPlatform::UnregisterHotKey(Handle h, int id) {
  auto it = hotkeys_.find({h, id});
  if (it == hotkeys_.end()) return;
  ReleaseHotKey(it->second);
  hotkeys_.erase(it);
}

void GtkPlatform::DropHotKeys(Handle h) {
  for (auto it = hotkeys_.lower_bound({h, INT_MIN}); it != hotkeys_.end() && it->first.first == h;) {
    ReleaseHotKey(it->second);
    it = hotkeys_.erase(it);
  }
}

}  // namespace lv::gtk
