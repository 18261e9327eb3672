#include "app/operator_hosts.h"

#include "platform/os.h"

namespace lv {
namespace {

constexpr wchar_t kServersFile[] = L"servers.ini";
constexpr wchar_t kServersSection[] = L"servers";

// An operator's build (CMake's LV_SERVERS_INI) compiles its own addresses in,
// so that a copy without servers.ini still reaches the operator. Any other
// build is the demo's: every service is the local demo operator site, and an
// unconfigured client never reaches outside the machine.
#ifdef LV_OPERATOR_SERVERS
const OperatorHosts kDefaults LV_OPERATOR_SERVERS;
#else
constexpr wchar_t kDemoBase[] = L"http://127.0.0.1:8080";
const OperatorHosts kDefaults{kDemoBase, kDemoBase, kDemoBase, kDemoBase, kDemoBase, kDemoBase};
#endif

// The portal's pages are always reached over plain http, whatever scheme the
// configured base address has.
constexpr wchar_t kPortalScheme[] = L"http://";
constexpr wchar_t kRechargeQuery[] = L"/?g=vy";

OperatorHosts& Hosts() {
  static OperatorHosts hosts = kDefaults;
  return hosts;
}

std::wstring TrimTrailingSlash(std::wstring s) {
  while (!s.empty() && s.back() == L'/') s.pop_back();
  return s;
}

}  // namespace

void LoadOperatorHosts(const std::wstring& module_dir) {
  const std::wstring path = module_dir + kServersFile;
  OperatorHosts& hosts = Hosts();
  hosts = kDefaults;  // a key the file lacks keeps its default, not an earlier file's value
  struct Entry {
    const wchar_t* key;
    std::wstring* field;
  };
  const Entry entries[] = {{L"site", &hosts.site}, {L"pay", &hosts.pay},       {L"kefu", &hosts.kefu},
                           {L"portal", &hosts.portal}, {L"log", &hosts.log}, {L"cs", &hosts.cs}};
  for (const Entry& e : entries) {
    *e.field = TrimTrailingSlash(os::GetProfileString(path, kServersSection, e.key, *e.field));
  }
}

const OperatorHosts& GetOperatorHosts() { return Hosts(); }

std::wstring HostOf(const std::wstring& base_address) {
  const std::size_t scheme = base_address.find(L"://");
  std::wstring rest = scheme == std::wstring::npos ? base_address : base_address.substr(scheme + 3);
  const std::size_t slash = rest.find(L'/');
  if (slash != std::wstring::npos) rest.resize(slash);
  return rest;
}

std::wstring PortalAddress(const std::wstring& path) { return kPortalScheme + HostOf(Hosts().portal) + path; }

std::wstring RechargeCentreAddress() { return Hosts().pay + kRechargeQuery; }

}  // namespace lv
